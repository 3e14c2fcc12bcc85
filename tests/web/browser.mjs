// What the browser tests share: Debian's Chromium through playwright-core, the site's address,
// the demo ROM and a server of the site of the tests' own (for stopping it).
import { createRequire } from 'node:module';
import { execFileSync, spawn } from 'node:child_process';
import { once } from 'node:events';

const require = createRequire(new URL('../../web/package.json', import.meta.url));
export const { chromium } = require('playwright-core');
export const AXE_SOURCE = require.resolve('axe-core/axe.min.js');

export const SITE = process.env.ZELVANO_SITE ?? 'http://127.0.0.1:8037/';
export const SITE_FOLDER = new URL('../../build-web/site/', import.meta.url);
export const DEMO_ROM = new URL('../../build/bin/demo.nes', import.meta.url);
export const PORTRAITS = new URL('../../build/bin/img/', import.meta.url);
export const TEAMS = ['Nekketsu', 'Hanazono', 'Reihou', 'Rengou', 'Oklahoma'];
export const STATS = ['HP', 'SPEED', 'POWER', 'DEFENSE'];
export const TABLE = 0x1ac85;  // Nekketsu's record in a ROM with its header

function browserPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome'])
    try { return execFileSync('which', [name]).toString().trim(); } catch { /* try the next */ }
  throw new Error('no Chromium on PATH (set CHROMIUM)');
}

export function launch() {
  return chromium.launch({
    executablePath: browserPath(),
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
}

// Starts src/web/serve.mjs on a free port (the system picks it, so runs side by side never
// meet); resolves to { url, requests, stop() }, where `requests` lists each request answered,
// as { method, path, status, bytes }.
export async function startServer(folder = SITE_FOLDER) {
  const child = spawn(process.execPath, [new URL('../../src/web/serve.mjs', import.meta.url).pathname,
    new URL(folder).pathname, '--port', '0', '--log'], { stdio: ['ignore', 'pipe', 'inherit'] });
  let said = '';
  const requests = [];
  child.stdout.setEncoding('utf8');
  while (!/http:\/\/\S+\//.test(said)) {
    const [chunk] = await Promise.race([once(child.stdout, 'data'), once(child, 'exit').then(() => { throw new Error('the server exited'); })]);
    said += chunk;
  }
  let rest = said.slice(said.indexOf('\n') + 1);
  const heard = (text) => {
    const lines = (rest + text).split('\n');
    rest = lines.pop();
    for (const line of lines) {
      const [method, path, status, bytes] = line.split(' ');
      requests.push({ method, path, status: Number(status), bytes: Number(bytes) });
    }
  };
  heard('');
  child.stdout.on('data', heard);
  return {
    url: said.match(/http:\/\/\S+\//)[0],
    child,
    requests,
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      child.kill();
      await once(child, 'exit');
    },
  };
}
