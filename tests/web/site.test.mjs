// The site as a whole, each test with a server of its own: loading (slow, failing), the page's
// policy, use offline after one visit, and the server's answers to bad requests.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { createServer as createNetServer } from 'node:net';
import { cp, mkdtemp, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gunzipSync } from 'node:zlib';
import { launch, startServer, DEMO_ROM, SITE_FOLDER, TABLE } from './browser.mjs';

let browser;
let demo;

before(async () => {
  browser = await launch();
  demo = new Uint8Array(await readFile(DEMO_ROM));
});

after(async () => { await browser?.close(); });

// A page of its own context on `url`; `setup` runs before the page is loaded.
async function withPage(url, work, setup = async () => {}) {
  const context = await browser.newContext({ acceptDownloads: true });
  try {
    const page = await context.newPage();
    await setup(page, context);
    await page.goto(url, { waitUntil: 'commit' });
    await work(page, context);
  } finally {
    await context.close();
  }
}

// Runs `work` with a server of the site of its own, stopped afterwards whatever happens.
async function withServer(work) {
  const server = await startServer();
  try {
    await work(server);
  } finally {
    await server.stop();
  }
}

// Opens the demo ROM with Open ROM, as chosen in the file dialog.
async function openDemo(page) {
  await page.getByLabel('Open ROM').setInputFiles({ name: 'game.nes', mimeType: 'application/octet-stream', buffer: Buffer.from(demo) });
  await settled(page);
}

const alertText = (page) => page.locator('[role="alert"]').textContent();
const settled = (page) => page.waitForSelector('body[data-pending="0"]', { state: 'attached' });

async function dropDemo(page) {
  await page.evaluate((data) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(data)], 'early.nes'));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, Array.from(demo));
}

// The raw answer to a GET of `path`, sent as it stands (no client-side normalising).
const get = (base, path) => getWith(base, path);

function getWith(base, path, headers = {}) {
  return new Promise((resolve, reject) => {
    const { hostname, port } = new URL(base);
    const call = request({ hostname, port, path, method: 'GET', headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks).toString() }));
    });
    call.on('error', reject);
    call.end();
  });
}

test('a file dropped while the core is still loading is opened once it has loaded', async () => {
  const server = await startServer();
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  try {
    await withPage(server.url, async (page) => {
      await page.waitForSelector('body[data-pending="0"]', { state: 'attached' });  // the script runs, the core is held
      assert.ok(await page.getByLabel('Open ROM').isDisabled(), 'Open ROM waits for the core');
      await dropDemo(page);
      assert.equal(await page.locator('body').getAttribute('data-pending'), '1');
      release();
      await page.waitForSelector('body[data-ready="true"]');
      await settled(page);
      assert.equal(await alertText(page), '');
      assert.equal(await page.getByLabel('Member 1 HP').inputValue(), String(demo[TABLE]));
      assert.ok(await page.getByLabel('Open ROM').isEnabled());
    }, async (page) => {
      await page.route('**/zelvano_web.wasm', async (route) => { await held; await route.continue(); });
    });
  } finally {
    release();
    await server.stop();
  }
});

test('a site file that cannot be fetched is named in the alert and nothing can be opened', async () => {
  await withServer(async (server) => {
    for (const [file, how, said] of [
      ['zelvano_web.wasm', 404, 'zelvano_web.wasm could not be fetched (HTTP 404)'],
      ['zelvano_web.wasm', 'abort', 'zelvano_web.wasm could not be fetched'],
      ['portraits.bin.gz', 404, 'portraits.bin.gz could not be fetched (HTTP 404)'],
      ['portraits.bin.gz', 'damaged', 'portraits.bin.gz is damaged'],
      ['zelvano_web.mjs', 404, 'zelvano_web.mjs could not be fetched'],
      ['core_worker.mjs', 404, 'core_worker.mjs could not be fetched'],
      ['portraits.bin.gz', 'damaged gzip', 'portraits.bin.gz is damaged'],
    ]) {
      await withPage(server.url, async (page) => {
        await dropDemo(page);
        await page.waitForSelector('body[data-ready="failed"]');
        await settled(page);
        assert.equal(await alertText(page), `The editor could not be loaded: ${said}. Reload the page to try again.`, `${file} ${how}`);
        assert.ok(await page.getByLabel('Open ROM').isDisabled(), `${file} ${how}`);
        assert.ok(await page.getByRole('button', { name: 'Download ROM' }).isDisabled(), `${file} ${how}`);
      }, async (page) => {
        await page.route(`**/${file}`, (route) => {
          if (how === 'abort') return route.abort();
          if (how === 'damaged') return route.fulfill({ status: 200, body: Buffer.from('BM\x10\0\0\0 not a bitmap at all') });
          if (how === 'damaged gzip') return route.fulfill({ status: 200, body: Buffer.from('\x1f\x8b\x08\0 cut short', 'latin1') });
          return route.fulfill({ status: how, body: 'not found' });
        });
      });
    }
  });
});

test('the page runs under its content security policy with no violation', async () => {
  await withServer(async (server) => {
    await withPage(server.url, async (page) => {
      await page.waitForSelector('body[data-ready="true"]');
      // The page's own style sheet is in the page, admitted by its digest alone.
      assert.match(await page.locator('meta[http-equiv="Content-Security-Policy"]').getAttribute('content'),
        /^default-src 'self'; style-src 'self' 'sha256-[A-Za-z0-9+/]{43}='; script-src 'self' 'wasm-unsafe-eval'; object-src 'none'$/);
      assert.equal(await page.locator('body').evaluate((body) => getComputedStyle(body).fontSize), '13px', 'the style applies');
      await openDemo(page);
      await page.getByLabel('Select Team').selectOption('Rengou');
      await page.getByLabel('Member 1 HP').fill('12');
      await page.getByRole('button', { name: 'Save Team' }).click();
      const [patch] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Download BPS patch' }).click()]);
      await page.getByLabel('Apply patch').setInputFiles(await patch.path());
      await settled(page);
      const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Download ROM' }).click()]);
      assert.equal((await readFile(await download.path())).length, demo.length);
      assert.deepEqual(await page.evaluate(() => window.violations), [], 'nothing the page did was refused');
      // The listener does hear a refusal: an inline script is one, and so is a style not the page's own.
      await page.evaluate(() => {
        const script = document.createElement('script');
        script.textContent = 'window.ran = true;';
        document.body.append(script);
        const style = document.createElement('style');
        style.textContent = 'body { font-size: 40px; }';
        document.head.append(style);
      });
      await page.waitForFunction(() => window.violations.length > 1);
      // Each is refused by the policy the server sends and by the page's own, alike.
      assert.deepEqual(await page.evaluate(() => [window.ran, [...new Set(window.violations)].sort()]), [undefined, ['script-src-elem', 'style-src-elem']]);
      assert.equal(await page.locator('body').evaluate((body) => getComputedStyle(body).fontSize), '13px');
    }, async (page) => {
      await page.addInitScript(() => {
        window.violations = [];
        document.addEventListener('securitypolicyviolation', (event) => window.violations.push(event.effectiveDirective));
      });
    });
  });
});

test('after one visit the page loads and works with the server stopped, as / and as /index.html', async () => {
  await withServer(async (server) => {
    await withPage(server.url, async (page) => {
      await page.waitForSelector('body[data-ready="true"]');
      await page.evaluate(async () => { await navigator.serviceWorker.ready; });
      await server.stop();
      await assert.rejects(get(server.url, '/'), { code: 'ECONNREFUSED' }, 'the server is gone');
      await page.goto(new URL('index.html', server.url).href);
      await page.waitForSelector('body[data-ready="true"]');
      assert.equal(await page.getByRole('heading', { level: 1 }).textContent(), 'Zelvano Editor');
      await page.reload();
      await page.waitForSelector('body[data-ready="true"]');
      assert.equal(await alertText(page), '');
      await openDemo(page);
      await page.getByLabel('Member 2 SPEED').fill('77');
      await page.getByRole('button', { name: 'Save Team' }).click();
      const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Download ROM' }).click()]);
      const bytes = await readFile(await download.path());
      assert.equal(bytes[TABLE + 5], 77);
      // The portraits came from the cache too.
      assert.ok(await page.getByLabel('Member 1 portrait').evaluate((canvas) =>
        canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data.some((v, i) => i % 4 !== 3 && v !== 255)));
      const manifest = await page.evaluate(async () => (await fetch(document.querySelector('link[rel=manifest]').href)).json());
      assert.equal(manifest.name, 'Zelvano Editor');
      assert.ok(manifest.icons.some((icon) => icon.sizes === '256x256'), 'an icon large enough to install');
    });
  });
});

test('the server sends the page policy with every file, no other site may frame the page, and the worker runs under it', async () => {
  await withServer(async (server) => {
    const page = await get(server.url, '/');
    const meta = page.body.match(/<meta http-equiv="Content-Security-Policy" content="([^"]*)">/)[1];
    const policy = `${meta}; frame-ancestors 'none'`;
    for (const path of ['/', '/index.html', '/core_worker.mjs', '/app.mjs', '/zelvano_web.mjs', '/service_worker.js'])
      assert.equal((await get(server.url, path)).headers['content-security-policy'], policy, path);
    // A worker whose script the server answers, with the server's own headers, cannot make code
    // from a string (it could under the page's meta policy alone).
    const context = await browser.newContext({ serviceWorkers: 'block' });
    try {
      const tab = await context.newPage();
      await tab.route('**/probe.mjs', async (route) => {
        const answer = await route.fetch({ url: new URL('core_worker.mjs', server.url).href });
        await route.fulfill({ response: answer, body: "try { eval('1'); postMessage('eval ran'); } catch (error) { postMessage(error.name); }" });
      });
      await tab.goto(server.url);
      await tab.waitForSelector('body[data-ready="true"]');
      const said = await tab.evaluate(() => new Promise((resolve) => {
        new Worker('probe.mjs', { type: 'module' }).addEventListener('message', ({ data }) => resolve(data));
      }));
      assert.equal(said, 'EvalError');
      // Framed by another site, the page is not loaded.
      await tab.route('http://framing.test/', (route) => route.fulfill({ status: 200, contentType: 'text/html', body: `<iframe src="${server.url}"></iframe>` }));
      await tab.goto('http://framing.test/');
      const frame = tab.frames().find((f) => f !== tab.mainFrame());
      await frame.waitForURL(/^chrome-error:/);  // the browser's page for a refused load
      assert.equal(await frame.locator('body[data-ready]').count(), 0);
    } finally {
      await context.close();
    }
  });
});

test('the server answers a malformed or escaping path and keeps serving', async () => {
  await withServer(async (server) => {
    const cases = [
      ['/%E0%A4%A', 400],
      ['/%', 400],
      ['/a%00b', 400],
      ['/../../../etc/passwd', 404],  // the URL parser takes it back to the root
      ['/..%2f..%2f..%2fetc%2fpasswd', 403],
      ['/%2e%2e/%2e%2e/etc/passwd', 404],
      ['/nothing-here', 404],
    ];
    for (const [path, status] of cases) {
      const answer = await get(server.url, path);
      assert.equal(answer.status, status, path);
      assert.doesNotMatch(answer.body, /root:/, path);
      assert.equal((await get(server.url, '/')).status, 200, `still serving after ${path}`);
    }
    assert.equal(server.child.exitCode, null, 'the server is still running');
  });
});

// Waits until the service worker has kept the site and answers the page's requests.
async function keptOffline(page) {
  await page.waitForSelector('body[data-ready="true"]');
  await page.evaluate(async () => { await navigator.serviceWorker.ready; });
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
}

test('with the server gone and a listener on its port that never answers, the page is ready from its cache within 2 s', async () => {
  const server = await startServer();
  const { port } = new URL(server.url);
  const held = new Set();
  const silent = createNetServer((socket) => held.add(socket));  // accepts, and never answers
  try {
    await withPage(server.url, async (page) => {
      await keptOffline(page);
      await server.stop();
      await new Promise((resolve, reject) => silent.once('error', reject).listen(Number(port), '127.0.0.1', resolve));
      const started = Date.now();
      await page.reload({ waitUntil: 'commit' });
      await page.waitForSelector('body[data-ready="true"]', { timeout: 2000 });
      const took = Date.now() - started;
      assert.ok(took < 2000, `ready after ${took} ms`);
      await openDemo(page);
      assert.equal(await alertText(page), '');
      assert.equal(await page.getByLabel('Member 1 HP').inputValue(), String(demo[TABLE]));
    });
  } finally {
    for (const socket of held) socket.destroy();
    silent.close();
    await server.stop();
  }
});

test('each file of the site travels once: the service worker keeps what the page fetched, and a reload fetches nothing', async () => {
  await withServer(async (server) => {
    await withPage(server.url, async (page) => {
      await keptOffline(page);
      const sent = server.requests.filter(({ status }) => status === 200);
      const paths = sent.map(({ path }) => path);
      assert.deepEqual(paths.filter((path, k) => paths.indexOf(path) !== k), [], 'a file sent twice');
      for (const path of ['/', '/app.mjs', '/core_worker.mjs', '/zelvano_web.mjs', '/zelvano_web.wasm', '/portraits.bin.gz'])
        assert.ok(paths.includes(path), `${path} was sent`);
      // Whatever was asked again was answered "not modified", with no body.
      assert.ok(server.requests.every(({ status, bytes }) => status === 200 || (status === 304 && bytes === 0)),
        JSON.stringify(server.requests.filter(({ status }) => status !== 200)));
      const site = (await Promise.all(paths.map(async (path) => (await stat(new URL(`.${path === '/' ? '/index.html' : path}`, SITE_FOLDER))).size))).reduce((a, b) => a + b, 0);
      assert.equal(sent.reduce((sum, { bytes }) => sum + bytes, 0), site);

      const before = server.requests.length;
      await page.reload();
      await page.waitForSelector('body[data-ready="true"]');
      const again = server.requests.slice(before).filter(({ status }) => status === 200);
      assert.deepEqual(again.map(({ path }) => path).filter((path) => path !== '/service_worker.js'), [], 'fetched again on a reload');
    });
  });
});

test('the server sends validators and answers "not modified" to a copy that is current', async () => {
  await withServer(async (server) => {
    const first = await getWith(server.url, '/app.mjs');
    assert.equal(first.status, 200);
    const etag = first.headers.etag;
    const modified = first.headers['last-modified'];
    assert.match(etag, /^"[^"]+"$/);
    assert.ok(!Number.isNaN(Date.parse(modified)), modified);
    assert.equal(first.headers['cache-control'], 'no-cache', 'a new build is seen at once');
    for (const [headers, status] of [
      [{ 'If-None-Match': etag }, 304],
      [{ 'If-None-Match': `"other", W/${etag}` }, 304],
      [{ 'If-None-Match': '"other"' }, 200],
      [{ 'If-Modified-Since': modified }, 304],
      [{ 'If-Modified-Since': new Date(Date.parse(modified) - 1000).toUTCString() }, 200],
      [{ 'If-None-Match': '"other"', 'If-Modified-Since': modified }, 200],  // the tag decides
    ]) {
      const answer = await getWith(server.url, '/app.mjs', headers);
      assert.equal(answer.status, status, JSON.stringify(headers));
      assert.equal(answer.body.length, status === 304 ? 0 : first.body.length, JSON.stringify(headers));
    }
  });
});

test('the portraits travel small whether or not the host compresses, and are drawn either way', async () => {
  const packed = await readFile(new URL('portraits.bin.gz', SITE_FOLDER));
  const bitmaps = gunzipSync(packed);
  assert.ok(packed.length * 10 < bitmaps.length, `${packed.length} bytes for ${bitmaps.length} of bitmaps`);
  await withServer(async (server) => {
    // A host that undoes the compression on the way (as one that marks .gz files as gzip-encoded does).
    await withPage(server.url, async (page) => {
      await page.waitForSelector('body[data-ready="true"]');
      await openDemo(page);
      assert.equal(await alertText(page), '');
      assert.ok(await page.getByLabel('Member 1 portrait').evaluate((canvas) =>
        canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data.some((v, i) => i % 4 !== 3 && v !== 255)));
    }, async (page) => {
      await page.route('**/portraits.bin.gz', (route) => route.fulfill({ status: 200, body: bitmaps }));
    });
  });
});

test('a new build is kept beside the old one, announced, and taken when the user asks', async () => {
  const folder = await mkdtemp(join(tmpdir(), 'zelvano-site-'));
  await cp(SITE_FOLDER, folder, { recursive: true });
  const server = await startServer(`file://${folder}/`);
  try {
    await withPage(server.url, async (page) => {
      await keptOffline(page);
      assert.ok(await page.locator('#update').isHidden(), 'nothing new yet');
      // A new build: another page, and so another version in the service worker.
      const index = join(folder, 'index.html');
      await writeFile(index, (await readFile(index, 'utf8')).replace('<h1>Zelvano Editor</h1>', '<h1>Zelvano Editor, next</h1>'));
      const worker = join(folder, 'service_worker.js');
      await writeFile(worker, (await readFile(worker, 'utf8')).replace(/const VERSION = '[^']*'/, "const VERSION = 'next'"));
      await page.reload();
      await page.waitForSelector('body[data-ready="true"]');
      const heading = () => page.getByRole('heading', { level: 1 }).textContent();
      assert.equal(await heading(), 'Zelvano Editor', 'the page goes on with the build it has');
      await page.locator('#update').waitFor({ state: 'visible' });
      assert.equal((await page.locator('#update').textContent()).replace(/\s+/g, ' '), 'A newer version of the editor is ready. Reload to use it');
      await Promise.all([page.waitForEvent('load'), page.getByRole('button', { name: 'Reload to use it' }).click()]);
      await page.waitForSelector('body[data-ready="true"]');
      assert.equal(await heading(), 'Zelvano Editor, next', 'the new build');
      assert.ok(await page.locator('#update').isHidden());
      assert.deepEqual(await page.evaluate(() => caches.keys()), ['zelvano-site-next'], 'the old build is let go');
    });
  } finally {
    await server.stop();
    await rm(folder, { recursive: true, force: true });
  }
});
