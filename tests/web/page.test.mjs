// The page in a real browser: Debian's Chromium, headless, driven by playwright-core, against the
// site that scripts/web builds and serves. Run by scripts/test-web.
import { test, before, after, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { readFile, writeFile, mkdtemp, rm, truncate } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { crc32, applyIps, applyBps } from './patchers.mjs';
import { launch, SITE, DEMO_ROM, PORTRAITS, TEAMS, STATS, TABLE, AXE_SOURCE } from './browser.mjs';

let browser;
let context;
let page;
let folder;
let demo;
let lateRequests;  // requests made after the page said it was ready
let dialogs;  // every dialog the page opened: { type, message }
let answer;  // how the next confirm() is answered

before(async () => {
  browser = await launch();
  demo = new Uint8Array(await readFile(DEMO_ROM));
});

after(async () => { await browser?.close(); });

async function openPage(options = {}) {
  context = await browser.newContext({ acceptDownloads: true, permissions: ['clipboard-read', 'clipboard-write'], ...options });
  page = await context.newPage();
  lateRequests = null;
  dialogs = [];
  answer = true;
  page.on('request', (request) => {
    const url = request.url();
    if (lateRequests && !url.startsWith('blob:') && !url.startsWith('data:')) lateRequests.push(url);
  });
  page.on('dialog', (dialog) => {
    dialogs.push({ type: dialog.type(), message: dialog.message() });
    if (dialog.type() === 'beforeunload') return;  // answered by the test that expects it
    if (answer) dialog.accept(); else dialog.dismiss();
  });
  await page.goto(SITE);
  await page.waitForSelector('body[data-ready="true"]');
  // Ready, the page still fetches its worker's files; after that, nothing.
  await page.waitForSelector('body[data-loaded="true"]', { state: 'attached' });
  lateRequests = [];
}

beforeEach(async () => {
  folder = await mkdtemp(join(tmpdir(), 'zelvano-web-'));
  await openPage();
});

afterEach(async () => {
  assert.deepEqual(lateRequests, [], 'the page made a request after it had loaded');
  await context.close();
  await rm(folder, { recursive: true, force: true });
});

const field = (member, stat) => page.getByLabel(`Member ${member} ${stat}`, { exact: true });
// The alert is read by its role's attribute: while empty it is hidden, so not in the accessibility tree.
const alertText = () => page.locator('[role="alert"]').textContent();
const changedText = () => page.locator('#changed').textContent();
const layoutText = () => page.locator('#layout').textContent();

// Waits until the page has run every action asked of it (files are read asynchronously), or
// until it shows what a patch would change and waits for Apply or Cancel.
const settled = () => page.waitForSelector('body[data-pending="0"], #preview[open]', { state: 'attached' });
const preview = () => page.getByRole('dialog');

// Answers a patch's preview, when one is shown, with its button `answer`; null leaves it open.
async function answerPreview(answer) {
  if (answer === null || !(await page.locator('#preview[open]').count())) return;
  await preview().getByRole('button', { name: answer, exact: true }).click();
  await settled();
}

async function fileOf(bytes, name) {
  const path = join(folder, name);
  await writeFile(path, bytes);
  return path;
}

async function choose(label, path) {
  await page.getByLabel(label, { exact: true }).setInputFiles(path);
  await settled();
}

const openRom = async (bytes, name = 'game.nes') => choose('Open ROM', await fileOf(bytes, name));
async function applyPatchFile(path, answer = 'Apply') {
  await choose('Apply patch', path);
  await answerPreview(answer);
}

// Drops a file on the page as a person's drag would; the bytes go through the page as an array.
// A patch's preview is answered with `answer`.
async function drop(bytes, name, answer = 'Apply') {
  await page.evaluate(([data, fileName]) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(data)], fileName));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, [Array.from(bytes), name]);
  await settled();
  await answerPreview(answer);
}

// Clicks Save Team, or picks a team, and waits for the page to have done it.
async function saveTeam() {
  await page.getByRole('button', { name: 'Save Team' }).click();
  await settled();
}

async function selectTeam(team) {
  await page.getByLabel('Select Team').selectOption(team);
  await settled();
}

// Pastes `text` over a field's text, through the clipboard, as a person's Ctrl+V would.
async function paste(locator, text) {
  await locator.focus();
  await locator.selectText();
  await page.evaluate((copied) => navigator.clipboard.writeText(copied), text);
  await page.keyboard.press('ControlOrMeta+V');
}

async function shownValues() {
  const values = [];
  for (let member = 1; member <= 5; ++member)
    for (const stat of STATS) values.push(Number(await field(member, stat).inputValue()));
  return values;
}

const recordOf = (rom, team, at = TABLE) => Array.from(rom.slice(at + 20 * team, at + 20 * team + 20));

async function downloaded(buttonName) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: buttonName }).click()]);
  await settled();
  return { name: download.suggestedFilename(), bytes: new Uint8Array(await readFile(await download.path())) };
}

// What the common patcher makes of `source` with `patch`, as its users apply it: the program
// scripts/test-web builds from the shared peers folder (ZELVANO_COMMON_PATCHER); null without one.
function commonPatcherApplied(source, patch) {
  const patcher = process.env.ZELVANO_COMMON_PATCHER;
  if (!patcher) return null;
  const [from, with_, to] = ['common-source.nes', 'common-patch', 'common-out.nes'].map((name) => join(folder, name));
  writeFileSync(from, source);
  writeFileSync(with_, patch);
  rmSync(to, { force: true });
  execFileSync(patcher, ['--apply', '--exact', with_, from, to], { stdio: 'ignore' });
  return new Uint8Array(readFileSync(to));
}

function differences(a, b) {
  const at = [];
  for (let i = 0; i < Math.max(a.length, b.length); ++i) if (a[i] !== b[i]) at.push(i);
  return at;
}

const ipsOf = (...records) => Uint8Array.from([...Buffer.from('PATCH'), ...records.flat(), ...Buffer.from('EOF')]);

// Opens the demo, sets Nekketsu member 1 HP to 7 and saves: the edit every "keeps the work" test guards.
async function openAndEdit(name = 'game.nes') {
  await openRom(demo, name);
  await field(1, 'HP').fill('7');
  await saveTeam();
  assert.equal(await changedText(), '1 value changed');
  const edited = demo.slice();
  edited[TABLE] = 7;
  return edited;
}

// From now on, each operation the page asks of its worker is listed in window.asked.
const watchWorkerOps = () => page.evaluate(() => {
  window.asked = [];
  const post = Worker.prototype.postMessage;
  Worker.prototype.postMessage = function postMessage(message, ...rest) {
    if (message?.op) window.asked.push(message.op);
    return post.call(this, message, ...rest);
  };
});

async function axeViolations() {
  await page.addScriptTag({ path: AXE_SOURCE });
  return page.evaluate(async () => (await window.axe.run()).violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(', ')}`));
}

test('before a ROM is opened only Open ROM and Headerless dump are enabled', async () => {
  assert.equal(await page.title(), 'Zelvano Editor');
  assert.equal(await page.getByRole('heading', { level: 1 }).textContent(), 'Zelvano Editor');
  assert.ok(await page.getByLabel('Open ROM').isEnabled());
  assert.ok(await page.getByLabel('Headerless dump').isEnabled());
  for (const name of ['Select Team', 'Member 1 HP', 'Member 5 DEFENSE', 'Apply patch'])
    assert.ok(await page.getByLabel(name, { exact: true }).isDisabled(), name);
  for (const name of ['Save Team', 'Download ROM', 'Download IPS patch', 'Download BPS patch'])
    assert.ok(await page.getByRole('button', { name }).isDisabled(), name);
  assert.ok(await page.locator('#sums').isHidden(), 'no sums before a file is opened');
  // The project's icon is the favicon; fetched here from the server, not by the page.
  const icons = await page.locator('link[rel="icon"]').evaluateAll((links) => links.map((link) => link.href));
  assert.ok(icons.length > 0, 'the page names its icon');
  for (const icon of icons) {
    const response = await fetch(icon);
    assert.equal(response.status, 200, icon);
    assert.match(response.headers.get('content-type'), /^image\//, icon);
  }
});

test('an opened ROM shows each team with its own portraits', async () => {
  await openRom(demo);
  for (let team = 0; team < TEAMS.length; ++team) {
    await selectTeam(TEAMS[team]);
    assert.deepEqual(await shownValues(), recordOf(demo, team), TEAMS[team]);
    for (let member = 1; member <= 5; ++member) {
      const file = new URL(`${TEAMS[team].toLowerCase()}/0${member}.bmp`, PORTRAITS);
      const bitmap = Array.from(await readFile(file));
      // The canvas shows exactly the program's bitmap, pixel for pixel, as the browser decodes it.
      const same = await page.getByLabel(`Member ${member} portrait`).evaluate(async (canvas, bytes) => {
        const picture = await createImageBitmap(new Blob([new Uint8Array(bytes)], { type: 'image/bmp' }));
        const expected = new OffscreenCanvas(picture.width, picture.height).getContext('2d');
        expected.drawImage(picture, 0, 0);
        if (canvas.width !== picture.width || canvas.height !== picture.height) return `size ${canvas.width}x${canvas.height}`;
        const want = expected.getImageData(0, 0, picture.width, picture.height).data;
        const have = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        return want.every((value, i) => value === have[i]) ? 'same' : 'different pixels';
      }, bitmap);
      assert.equal(same, 'same', `${TEAMS[team]} member ${member}`);
    }
  }
  assert.equal(await alertText(), '');
});

test('edit, save and download: exactly the edited bytes differ', async () => {
  await openRom(demo, 'my game.nes');
  await selectTeam('Reihou');
  await paste(field(2, 'SPEED'), '$28');  // a pasted text may be hexadecimal
  await field(5, 'DEFENSE').fill('300');  // clamped to 255 on leaving the field
  await saveTeam();
  assert.equal(await field(5, 'DEFENSE').inputValue(), '255');
  assert.equal(await changedText(), '2 values changed');

  const rom = await downloaded('Download ROM');
  assert.equal(rom.name, 'my game-edited.nes', 'not to be taken for the original');
  const speed = TABLE + 20 * 2 + 4 * 1 + 1;
  const defense = TABLE + 20 * 2 + 4 * 4 + 3;
  assert.deepEqual(differences(demo, rom.bytes), [speed, defense]);
  assert.equal(rom.bytes[speed], 40);
  assert.equal(rom.bytes[defense], 255);

  // Both patches take the ROM as opened to the ROM in memory, by another patcher than ours.
  const ips = await downloaded('Download IPS patch');
  const bps = await downloaded('Download BPS patch');
  assert.equal(ips.name, 'my game.ips');
  assert.ok(ips.bytes.length < 64 && bps.bytes.length < 64, 'the patches carry only the change');
  assert.deepEqual(applyIps(demo, ips.bytes), rom.bytes);
  assert.deepEqual(applyBps(demo, bps.bytes), rom.bytes);
});

// Clicks a download button that must not download: the page refuses with its alert.
async function refusedDownload(buttonName) {
  let started = false;
  const seen = () => { started = true; };
  page.on('download', seen);
  await page.getByRole('button', { name: buttonName }).click();
  await settled();
  await page.waitForTimeout(200);  // a download the page did start is reported by now
  page.off('download', seen);
  assert.equal(started, false, `${buttonName} downloaded`);
}

// Drops the typed values by showing another team (the page asks first; the answer is yes) and
// downloads: what the ROM in memory holds.
async function romAfterDroppingTyped() {
  await selectTeam('Oklahoma');
  assert.equal(dialogs.at(-1)?.type, 'confirm');
  return (await downloaded('Download ROM')).bytes;
}

test('a text the parser refuses changes nothing at all, nor can it be downloaded', async () => {
  await openRom(demo);
  await field(1, 'HP').fill('7');
  await paste(field(3, 'POWER'), 'abc');
  await saveTeam();
  assert.equal(await alertText(), "'abc' is not a valid integer value.");
  assert.equal(await field(3, 'POWER').inputValue(), 'abc');
  for (const button of ['Download ROM', 'Download IPS patch', 'Download BPS patch']) {
    await page.evaluate(() => { document.getElementById('alert').textContent = ''; });
    await refusedDownload(button);
    assert.equal(await alertText(), "'abc' is not a valid integer value.", button);
  }
  assert.deepEqual(differences(demo, await romAfterDroppingTyped()), []);
});

// A value that reaches the save without the field's clamp (set by a script, never left) is
// refused as the command line refuses it, never wrapped to its low-order byte.
test('a value out of 0 to 255 that skips the clamp is refused, not wrapped', async () => {
  await openRom(demo);
  await field(2, 'SPEED').evaluate((input) => { input.value = '300'; });
  await saveTeam();
  assert.equal(await alertText(), '300 is not in 0 to 255.');
  await refusedDownload('Download ROM');
  assert.deepEqual(differences(demo, await romAfterDroppingTyped()), []);
});

test('the downloads carry the values shown: typed values are saved first by Save Team', async () => {
  await openRom(demo, 'demo.nes');
  await field(1, 'HP').fill('123');
  const rom = await downloaded('Download ROM');
  assert.equal(rom.name, 'demo-edited.nes');
  assert.deepEqual(differences(demo, rom.bytes), [TABLE]);
  assert.equal(rom.bytes[TABLE], 123);
  assert.equal(await changedText(), '1 value changed');
  // Each patch too, from the ROM as opened to what is on screen.
  await field(2, 'POWER').fill('201');
  const ips = await downloaded('Download IPS patch');
  await field(2, 'POWER').fill('202');
  const bps = await downloaded('Download BPS patch');
  assert.equal(applyIps(demo, ips.bytes)[TABLE + 6], 201);
  const patched = applyBps(demo, bps.bytes);
  assert.deepEqual(differences(demo, patched), [TABLE, TABLE + 6]);
  assert.equal(patched[TABLE + 6], 202);
  assert.deepEqual(dialogs, [], 'a download asks nothing');
});

test('showing another team, opening a file or applying a patch over typed values asks first', async () => {
  const other = demo.slice();
  other[TABLE] = 42;
  const ipsPath = await fileOf(ipsOf([0x01, 0xac, 0x86, 0x00, 0x01, 0x09]), 'speed.ips');  // member 1 SPEED
  await openRom(demo, 'demo.nes');
  await field(1, 'HP').fill('77');
  const question = (what) => `The values typed for Nekketsu have not been saved. ${what} and lose them?`;
  answer = false;
  await selectTeam('Reihou');
  await openRom(other, 'other.nes');
  await applyPatchFile(ipsPath);
  assert.deepEqual(dialogs.map(({ message }) => message), [question('Show Reihou'), question('Open other.nes'), question('Apply speed.ips')]);
  assert.equal(await page.getByLabel('Select Team').inputValue(), 'Nekketsu', 'declined: the team shown stays');
  assert.equal(await field(1, 'HP').inputValue(), '77', 'declined: the typed value stays');
  assert.equal(await field(1, 'SPEED').inputValue(), String(demo[TABLE + 1]), 'declined: no patch applied');
  assert.equal(await page.locator('#sums-caption').textContent(), 'demo.nes as opened');
  // Typing a value back as it was leaves nothing to ask about.
  await field(1, 'HP').fill(String(demo[TABLE]));
  await selectTeam('Reihou');
  assert.equal(dialogs.length, 3);
  assert.deepEqual(await shownValues(), recordOf(demo, 2));
  await field(1, 'HP').fill('5');
  answer = true;
  await applyPatchFile(ipsPath);
  assert.equal(dialogs.length, 4);
  assert.equal(await field(1, 'HP').inputValue(), String(demo[TABLE + 40]), 'agreed: the typed value went');
});

test('a ROM that holds the selected team opens; another team it is too short for says so, and the list shows the team on screen', async () => {
  const short = demo.slice(0, TABLE + 30);  // holds Nekketsu, not Hanazono
  await openRom(short);
  assert.equal(await alertText(), '');
  const nekketsu = await shownValues();
  await field(1, 'HP').fill('9');
  await saveTeam();
  await selectTeam('Hanazono');
  assert.equal(await alertText(), 'Read beyond end of file.');
  assert.deepEqual(await shownValues(), [9, ...nekketsu.slice(1)], 'the fields keep what they showed');
  assert.equal(await page.getByLabel('Select Team').inputValue(), 'Nekketsu', 'the list names the team whose values are shown');
  await field(1, 'SPEED').fill('8');
  await saveTeam();
  assert.equal(await alertText(), '', 'they are saved where they were read from');
  const edited = short.slice();
  edited.set([9, 8], TABLE);
  assert.deepEqual(differences(edited, (await downloaded('Download ROM')).bytes), []);
  // The core's refusal stays behind it: values saved into a team they were not read from are refused.
  await page.getByLabel('Select Team').evaluate((list) => { list.selectedIndex = 1; });
  await saveTeam();
  assert.equal(await alertText(), 'Nothing saved: the values shown were not read from Hanazono in this ROM.');
  assert.deepEqual(differences(edited, (await downloaded('Download ROM')).bytes), []);
});

test('a patch is applied to the ROM in memory; one made for another file is refused', async () => {
  const edited = demo.slice();
  edited[TABLE] = 1;  // Nekketsu member 1 HP
  const ipsPath = await fileOf(ipsOf([0x01, 0xac, 0x85, 0x00, 0x01, 0x01]), 'one.ips');
  await openRom(demo);
  await applyPatchFile(ipsPath);
  assert.equal(await field(1, 'HP').inputValue(), '1');
  assert.equal(await changedText(), '1 value changed');
  assert.deepEqual((await downloaded('Download ROM')).bytes, edited);

  // A BPS patch made for the ROM as it now stands no longer fits the original.
  const bps = await downloaded('Download BPS patch');
  const bpsPath = await fileOf(bps.bytes, 'other.bps');
  await openRom(demo);
  await openRom(edited);
  await applyPatchFile(bpsPath);
  const expected = crc32(demo).toString(16).toUpperCase().padStart(8, '0');
  const has = crc32(edited).toString(16).toUpperCase().padStart(8, '0');
  assert.equal(await alertText(),
    `other.bps: the patch was made for another file: CRC-32 ${expected} expected, this file has ${has}.`);
});

test('a dropped ROM is opened; a dropped IPS or BPS patch is applied to the ROM in memory', async () => {
  await drop(demo, 'dropped.nes');
  assert.deepEqual(await shownValues(), recordOf(demo, 0));
  await drop(ipsOf([0x01, 0xac, 0x85, 0x00, 0x01, 0x09]), 'nine.ips');
  assert.equal(await alertText(), '');
  assert.equal(await field(1, 'HP').inputValue(), '9');

  // A BPS patch made on the page from the demo to an edit of it, dropped on a fresh copy.
  await field(1, 'SPEED').fill('99');
  await saveTeam();
  const bps = await downloaded('Download BPS patch');
  const rom = await downloaded('Download ROM');
  await drop(demo, 'again.nes');
  await drop(bps.bytes, 'change.bps');
  assert.equal(await alertText(), '');
  assert.deepEqual((await downloaded('Download ROM')).bytes, rom.bytes);
  assert.equal((await downloaded('Download ROM')).name, 'again-edited.nes', 'a patch is not opened as a ROM');
});

test('a file refused by its size or its first bytes is refused before anything is asked, and before it is read', async () => {
  // A ZIP archive or a gzip file is opened for the ROM inside; a 7z archive is refused by its head.
  const sevenZip = demo.slice();
  sevenZip.set([0x37, 0x7a, 0xbc, 0xaf, 0x27, 0x1c], 0);
  const cases = [
    { name: 'demo.7z', bytes: sevenZip, alert: 'demo.7z is a 7z archive, not a ROM: take the .nes out of it first.' },
    { name: 'dump.nes', bytes: demo.slice(16), alert: 'dump.nes has no iNES header, so it is not opened as an NES ROM. If it is a dump without its 16-byte header, tick Headerless dump and open it again.' },
    { name: 'short.nes', bytes: demo.slice(0, TABLE + 10), alert: 'short.nes: Read beyond end of file.' },
  ];
  const edited = await openAndEdit('mine.nes');
  await field(2, 'HP').fill('3');  // typed, not saved
  // The core's worker is never asked to open them.
  await watchWorkerOps();
  for (const { name, bytes, alert } of cases) {
    await openRom(bytes, name);
    assert.equal(await alertText(), alert, name);
  }
  assert.deepEqual(dialogs, [], 'nothing was asked');
  assert.ok(!(await page.evaluate(() => window.asked)).includes('open'), 'the worker was asked to open one');
  assert.equal(await field(2, 'HP').inputValue(), '3');
  assert.equal(await changedText(), '1 value changed');
  // A file that can be opened still asks first.
  answer = false;
  await openRom(demo, 'other.nes');
  assert.equal(dialogs.length, 1);
  assert.match(dialogs[0].message, /^The values typed for Nekketsu have not been saved\. Open other\.nes and lose them\?$/);
  await field(2, 'HP').fill(String(demo[TABLE + 4]));
  assert.deepEqual((await downloaded('Download ROM')).bytes, edited);
});

test('the edited ROM survives every kind of file that cannot be opened', async () => {
  const png = await readFile(new URL('../../build/icons/32x32/apps/org.zelvano.editor.png', import.meta.url));
  const noHeader = (name) => `${name} has no iNES header, so it is not opened as an NES ROM. If it is a dump without its 16-byte header, tick Headerless dump and open it again.`;
  const picture = 'picture.png is a PNG image, not a ROM: open the game\'s .nes file instead.';
  const huge = join(folder, 'huge.nes');
  await writeFile(huge, '');
  await truncate(huge, 2 ** 30);  // sparse: a 1 GiB file, never read
  const limit = join(folder, 'limit.nes');
  await writeFile(limit, '');
  await truncate(limit, 64 * 2 ** 20 + 1);
  const cases = [
    { how: 'open', name: 'empty.nes', bytes: new Uint8Array(0), alert: noHeader('empty.nes') },
    { how: 'open', name: 'ten.nes', bytes: Uint8Array.from([0x4e, 0x45, 0x53, 0x1a, 0, 0, 0, 0, 0, 0]), alert: 'ten.nes: Read beyond end of file.' },
    { how: 'open', name: 'picture.png', bytes: png, alert: picture },
    { how: 'open', name: 'short.nes', bytes: demo.slice(0, TABLE + 10), alert: 'short.nes: Read beyond end of file.' },
    { how: 'open', name: 'huge.nes', path: huge, alert: 'huge.nes: The file is larger than 64 MiB, too large for an NES ROM.' },
    { how: 'open', name: 'limit.nes', path: limit, alert: 'limit.nes: The file is larger than 64 MiB, too large for an NES ROM.' },
    { how: 'drop', name: 'empty.nes', bytes: new Uint8Array(0), alert: noHeader('empty.nes') },
    { how: 'drop', name: 'picture.png', bytes: png, alert: picture },
    { how: 'drop', name: 'cut.ips', bytes: Uint8Array.from(Buffer.from('PATCH\x01\xac')), alert: 'cut.ips: the IPS patch is cut short: it has no EOF.' },
    { how: 'drop', name: 'cut.bps', bytes: Uint8Array.from(Buffer.from('BPS1\x01')), alert: 'cut.bps: the patch is damaged: it is cut short.' },
    { how: 'patch', name: 'picture.png', bytes: png, alert: 'picture.png: not an IPS or BPS patch.' },
  ];
  const edited = await openAndEdit('mine.nes');
  for (const { how, name, bytes, path, alert } of cases) {
    const what = `${how} ${name}`;
    if (how === 'drop') await drop(bytes, name);
    else await choose(how === 'open' ? 'Open ROM' : 'Apply patch', path ?? await fileOf(bytes, name));
    assert.equal(await alertText(), alert, what);
    assert.equal(await field(1, 'HP').inputValue(), '7', what);
    assert.equal(await changedText(), '1 value changed', what);
    assert.equal(await page.locator('#sums-caption').textContent(), 'mine.nes as opened', what);
  }
  // Saving still works on the ROM kept, and the download is the edited ROM under its name.
  await field(1, 'SPEED').fill('8');
  await saveTeam();
  assert.equal(await alertText(), '');
  edited[TABLE + 1] = 8;
  const rom = await downloaded('Download ROM');
  assert.equal(rom.name, 'mine-edited.nes');
  assert.deepEqual(rom.bytes, edited);
});

const littleCrc = (bytes) => { const c = crc32(bytes); return [c & 0xff, (c >>> 8) & 0xff, (c >>> 16) & 0xff, c >>> 24]; };

test('a patch too large for any ROM is refused at once, by its size or by the size it declares', async () => {
  // 38 bytes for the ROM as opened that would make 1 GiB: one byte stored, then copied 2^30 - 1 times.
  const body = [...Buffer.from('BPS1'), ...bpsNumber(demo.length), ...bpsNumber(2 ** 30), ...bpsNumber(5), ...Buffer.from('notes'),
    ...bpsNumber(1 | (0 << 2)), 0x42, ...bpsNumber(3 + (2 ** 30 - 2) * 4), ...bpsNumber(0), ...littleCrc(demo), 0, 0, 0, 0];
  const hostile = Uint8Array.from([...body, ...littleCrc(Uint8Array.from(body))]);
  assert.equal(hostile.length, 38);
  const bigIps = join(folder, 'big.ips');
  await writeFile(bigIps, 'PATCH');
  await truncate(bigIps, 1.5 * 2 ** 30);  // sparse: never read
  const edited = await openAndEdit('mine.nes');
  // The page's timer runs throughout: the longest pause between its ticks shows any freeze.
  await watchTimer();
  const cases = [
    { how: 'patch', name: 'hostile.bps', path: await fileOf(hostile, 'hostile.bps'),
      alert: 'The patch would make a file of 1,073,741,824 bytes, larger than 64 MiB, too large for an NES ROM.' },
    { how: 'drop', name: 'hostile.bps', bytes: hostile,
      alert: 'The patch would make a file of 1,073,741,824 bytes, larger than 64 MiB, too large for an NES ROM.' },
    { how: 'patch', name: 'big.ips', path: bigIps, alert: 'The file is larger than 128 MiB, too large for a patch of an NES ROM.' },
  ];
  for (const { how, name, bytes, path, alert } of cases) {
    const what = `${how} ${name}`;
    if (how === 'drop') await drop(bytes, name);
    else await applyPatchFile(path);
    assert.equal(await alertText(), `${name}: ${alert}`, what);
    assert.equal(await field(1, 'HP').inputValue(), '7', what);
    assert.equal(await changedText(), '1 value changed', what);
  }
  await page.waitForTimeout(200);  // a few more ticks after the last refusal
  const longestGap = await page.evaluate(() => window.longestGap);
  assert.ok(longestGap < 2000, `the page stopped answering for ${Math.round(longestGap)} ms`);
  assert.deepEqual((await downloaded('Download ROM')).bytes, edited);
});

test('another ROM replaces one with undownloaded changes only when the user agrees', async () => {
  const other = demo.slice();
  other[TABLE] = 42;
  await openAndEdit('mine.nes');
  answer = false;
  await openRom(other, 'other.nes');
  assert.deepEqual(dialogs, [{ type: 'confirm', message: 'The changes to mine.nes have not been downloaded. Open other.nes and lose them?' }]);
  assert.equal(await field(1, 'HP').inputValue(), '7', 'declined: the edit stays');
  answer = true;
  await openRom(other, 'other.nes');
  assert.equal(await field(1, 'HP').inputValue(), '42');
  assert.equal(dialogs.length, 2);
  // Nothing changed since: no question.
  await openRom(demo, 'third.nes');
  assert.equal(dialogs.length, 2);
  assert.equal(await field(1, 'HP').inputValue(), String(demo[TABLE]));
});

test('leaving or reloading the page asks only while changes have not been downloaded', async () => {
  // Closes the tab as a person would; true when the browser asked first (the answer: stay).
  const askedOnLeaving = async () => {
    const dialog = page.waitForEvent('dialog', { timeout: 3000 }).catch(() => null);
    await page.close({ runBeforeUnload: true });
    const shown = await dialog;
    if (!shown) return false;
    assert.equal(shown.type(), 'beforeunload');
    await shown.dismiss();
    return true;
  };
  const again = async () => {
    await context.close();
    await openPage();
  };
  // The browser asks only on a page the person has used; every step below clicks or types.
  await openRom(demo);
  await selectTeam('Reihou');
  assert.equal(await askedOnLeaving(), false, 'opened, not edited');

  await again();
  await openAndEdit();
  assert.equal(await askedOnLeaving(), true, 'edited, not downloaded');
  assert.equal(await field(1, 'HP').inputValue(), '7', 'staying keeps the page as it was');
  await downloaded('Download IPS patch');
  assert.equal(await askedOnLeaving(), false, 'the change went out in a patch');

  await again();
  await openAndEdit();
  await downloaded('Download ROM');
  await field(1, 'HP').fill('8');
  await saveTeam();
  lateRequests = null;
  const [prompt] = await Promise.all([page.waitForEvent('dialog'), page.reload({ waitUntil: 'commit' }).catch(() => {})]);
  assert.equal(prompt.type(), 'beforeunload', 'a reload after a new edit asks');
  await prompt.accept();
  await page.waitForSelector('body[data-loaded="true"]', { state: 'attached' });
  lateRequests = [];
  assert.equal(await field(1, 'HP').inputValue(), '0', 'reloaded: a fresh page');
});

test('every control shows where the keyboard focus is', async () => {
  await openRom(demo);
  const order = [];
  for (let member = 1; member <= 5; ++member) for (const stat of STATS) order.push(`Member ${member} ${stat}`);
  order.push('Open ROM', 'Headerless dump', 'Select Team', 'Save Team', 'ROM file name', 'Download ROM',
    'Download IPS patch', 'Download BPS patch', 'Apply patch');
  const seen = [];
  for (let step = 0; step < order.length; ++step) {
    await page.keyboard.press('Tab');
    // A file input is drawn by its label: the ring must be there, on that label.
    seen.push(await page.evaluate(() => {
      const focused = document.activeElement;
      const drawn = focused.classList.contains('file') ? focused.nextElementSibling : focused;
      const label = focused.labels?.[0]?.textContent ?? focused.getAttribute('aria-label') ?? focused.textContent;
      const style = getComputedStyle(drawn);
      const ring = style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0;
      return `${label}${ring ? '' : ' (no focus ring)'}${drawn === focused || drawn.textContent === label ? '' : ` (ring on ${drawn.textContent})`}`;
    }));
  }
  assert.deepEqual(seen, order);
});

test('after a ROM is opened from Open ROM or by a drop, Tab reaches the first field before the actions', async () => {
  const focused = () => page.evaluate(() => document.activeElement.getAttribute('aria-label') ?? document.activeElement.id);
  await page.getByLabel('Open ROM').focus();
  await page.getByLabel('Open ROM').setInputFiles(await fileOf(demo, 'game.nes'));
  await settled();
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'Member 1 HP', 'opened with Open ROM');
  await page.evaluate(() => document.activeElement.blur());
  await drop(demo, 'dropped.nes');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'Member 1 HP', 'opened by a drop');
  // A failed open moves nothing.
  await page.getByLabel('Open ROM').focus();
  await page.getByLabel('Open ROM').setInputFiles(await fileOf(new Uint8Array(3), 'three.nes'));
  await settled();
  assert.equal(await focused(), 'open-rom');
});

test('the fields take what the window takes: typed digits and signs, any pasted text, Up and Down by 1 within 0 to 255', async () => {
  await openRom(demo);
  const hp = field(1, 'HP');
  const typed = async (keys) => {
    await hp.fill('');
    await hp.pressSequentially(keys);
    await settled();
    return hp.inputValue();
  };
  // Letters (hexadecimal digits among them), "$" and "x" are refused as typed; the decimal point
  // of the browser's locale (here ".") is taken, as the window takes its locale's.
  for (const [keys, shown] of [['x$a1f2', '12'], ['0x1F', '01'], ['+-7', '+-7'], ['1.5', '1.5'], ['9 9', '99'], ['ABC', '']])
    assert.equal(await typed(keys), shown, keys);
  // A pasted text goes in whole, as the window's does, and is read by the parser on saving.
  await paste(hp, '0x1F');
  assert.equal(await hp.inputValue(), '0x1F');
  await saveTeam();
  assert.equal(await alertText(), '');
  assert.equal((await downloaded('Download ROM')).bytes[TABLE], 31);

  const stepped = async (text, key) => {
    await hp.evaluate((input, value) => { input.value = value; }, text);
    await hp.focus();
    await page.keyboard.press(key);
    await settled();
    return hp.inputValue();
  };
  for (const [text, key, shown] of [['254', 'ArrowUp', '255'], ['255', 'ArrowUp', '255'], ['0', 'ArrowDown', '0'],
    ['7', 'ArrowDown', '6'], ['abc', 'ArrowUp', '1'], ['', 'ArrowDown', '0'], ['$10', 'ArrowDown', '15'], ['300', 'ArrowDown', '255']])
    assert.equal(await stepped(text, key), shown, `${text} ${key}`);
  // Two presses in a row step twice.
  await hp.fill('10');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowUp');
  await settled();
  assert.equal(await hp.inputValue(), '12');
});

for (const colorScheme of ['light', 'dark']) {
  test(`axe-core finds no violation before and after a ROM is opened, and after an error, in the ${colorScheme} scheme`, async () => {
    // The checker is a script of its own: this page runs without the site's policy, which the CSP test covers.
    await context.close();
    await openPage({ bypassCSP: true, colorScheme });
    assert.deepEqual(await axeViolations(), [], 'before');
    await openRom(demo);
    assert.deepEqual(await axeViolations(), [], 'after opening a ROM');
    await openRom(new Uint8Array(0), 'empty.nes');
    assert.notEqual(await alertText(), '');
    assert.deepEqual(await axeViolations(), [], 'after an error');
    // A long task's progress and Cancel, shown as they are while one runs.
    await page.evaluate(() => { document.getElementById('busy-label').textContent = 'Applying x.bps'; document.getElementById('busy').hidden = false; });
    assert.deepEqual(await axeViolations(), [], 'with a task\'s progress shown');
  });
}

test('a dark system gets a dark page: every colour of text and face differs from the light one', async () => {
  const colours = () => page.evaluate(() => {
    const of = (selector) => { const style = getComputedStyle(document.querySelector(selector)); return [style.color, style.backgroundColor]; };
    return { body: of('body'), field: of('input[aria-label="Member 1 HP"]'), button: of('#save'), alert: of('#alert') };
  });
  await openRom(new Uint8Array(0), 'empty.nes');
  const light = await colours();
  await context.close();
  await openPage({ colorScheme: 'dark' });
  await openRom(new Uint8Array(0), 'empty.nes');
  const dark = await colours();
  for (const part of Object.keys(light))
    for (const k of [0, 1]) assert.notEqual(dark[part][k], light[part][k], `${part} ${k ? 'background' : 'text'}`);
  // Dark means dark: the page's face is darker than its text.
  const luminance = (rgb) => rgb.match(/\d+/g).slice(0, 3).reduce((sum, v) => sum + Number(v), 0);
  assert.ok(luminance(dark.body[1]) < luminance(dark.body[0]), `${dark.body}`);
});

test('on a 375 px phone no sum breaks inside its number and nothing is wider than the screen', async () => {
  await context.close();
  await openPage({ viewport: { width: 375, height: 800 } });
  await openRom(demo, 'demo.nes');
  const lines = await page.locator('#sums tbody td').evaluateAll((cells) => cells.map((cell) => {
    const range = document.createRange();
    range.selectNodeContents(cell);
    const tops = new Set([...range.getClientRects()].map((rect) => Math.round(rect.top)));
    return `${cell.textContent} ${tops.size}`;
  }));
  assert.equal(lines.length, 6);
  for (const line of lines) assert.match(line, / 1$/, `on more than one line: ${line}`);
  assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 375);
  assert.deepEqual(await page.locator('#sums-file td').allTextContents(),
    [`${demo.length.toLocaleString('en')} bytes`, crc32(demo).toString(16).toUpperCase().padStart(8, '0'), createHash('sha1').update(demo).digest('hex')]);
});

test('a long file name is cut with an ellipsis, whole in its tooltip and its accessible name, and widens nothing', async () => {
  const long = `${'a long name '.repeat(25)}.nes`;  // 304 characters
  for (const width of [1280, 375]) {
    await context.close();
    await openPage({ viewport: { width, height: 800 } });
    await page.getByLabel('Open ROM').setInputFiles({ name: long, mimeType: 'application/octet-stream', buffer: Buffer.from(demo) });
    await settled();
    await page.getByLabel('Open ROM').setInputFiles({ name: `x${long}`, mimeType: 'application/octet-stream', buffer: Buffer.from(demo.slice(0, 10)) });
    await settled();
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), width, `${width} px`);
    assert.equal(await page.getByRole('table', { name: `${long} as opened` }).count(), 1, 'the sums are named by the whole name');
    for (const name of [page.locator('#sums-caption .name'), page.locator('#alert .name')]) {
      const shown = await name.evaluate((span) => ({
        cut: span.scrollWidth > span.clientWidth, ellipsis: getComputedStyle(span).textOverflow, tooltip: span.title, text: span.textContent,
      }));
      assert.deepEqual(shown, { cut: true, ellipsis: 'ellipsis', tooltip: shown.text, text: shown.text }, `${width} px`);
      assert.ok(shown.text.endsWith(long), shown.text);
    }
    assert.equal(await alertText(), `x${long}: Read beyond end of file.`);
  }
});

test('many files dropped at once are met with an alert: one file is taken at a time', async () => {
  await openRom(new Uint8Array(0), 'empty.nes');  // an alert already up is replaced
  await page.evaluate(() => {
    const transfer = new DataTransfer();
    for (let k = 0; k < 50; ++k) transfer.items.add(new File([new Uint8Array(16)], `file${k}.nes`));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  });
  await settled();
  assert.equal(await alertText(), '50 files were dropped; the editor takes one file at a time. Drop a single .nes file (or a .zip or .gz holding one), or a single .ips or .bps patch.');
  assert.ok(await page.getByRole('button', { name: 'Download ROM' }).isDisabled(), 'none was opened');
});

test('the downloaded ROM is named apart from the original, and the name can be changed before downloading', async () => {
  await openRom(demo, 'demo.nes');
  assert.equal(await page.getByLabel('ROM file name').inputValue(), 'demo-edited.nes');
  await page.getByLabel('ROM file name').fill('my hack.nes');
  await field(1, 'HP').fill('9');
  const rom = await downloaded('Download ROM');
  assert.equal(rom.name, 'my hack.nes');
  assert.equal(rom.bytes[TABLE], 9);
  // The patches keep the original's name, as patchers look for it; a new ROM brings its own name.
  assert.equal((await downloaded('Download IPS patch')).name, 'demo.ips');
  await openRom(demo, 'game');
  assert.equal(await page.getByLabel('ROM file name').inputValue(), 'game-edited.nes');
  await page.getByLabel('ROM file name').fill('  ');
  assert.equal((await downloaded('Download ROM')).name, 'game-edited.nes', 'an empty name gives the usual one');
});

test('a dump without its header is refused, then edited at the right bytes with Headerless dump ticked', async () => {
  const dump = demo.slice(16);
  await openRom(dump, 'dump.nes');
  assert.match(await alertText(), /^dump\.nes has no iNES header.*tick Headerless dump and open it again\.$/);
  assert.ok(await page.getByRole('button', { name: 'Download ROM' }).isDisabled(), 'nothing was opened');
  await page.getByLabel('Headerless dump').check();
  await openRom(dump, 'dump.nes');
  assert.equal(await alertText(), '');
  assert.equal(await layoutText(), 'dump.nes is read as a dump without its 16-byte header: every record lies 16 bytes earlier.');
  const table = TABLE - 16;
  for (let team = 0; team < TEAMS.length; ++team) {
    await selectTeam(TEAMS[team]);
    assert.deepEqual(await shownValues(), recordOf(dump, team, table), TEAMS[team]);
  }
  await field(3, 'POWER').fill('201');
  await saveTeam();
  assert.equal(await changedText(), '1 value changed');
  const rom = await downloaded('Download ROM');
  const power = table + 20 * 4 + 4 * 2 + 2;
  assert.deepEqual(differences(dump, rom.bytes), [power]);
  assert.equal(rom.bytes[power], 201);
  // The box is read when a file is opened: a ROM with its header is refused while it is ticked,
  // and the dump stays as it was.
  await openRom(demo);
  assert.equal(await alertText(), 'game.nes has an iNES header, so it is not a dump without one. Untick Headerless dump and open it again.');
  assert.deepEqual(await shownValues(), recordOf(rom.bytes, 4, table));
  assert.equal(await layoutText(), 'dump.nes is read as a dump without its 16-byte header: every record lies 16 bytes earlier.');
  await page.getByLabel('Headerless dump').uncheck();
  await openRom(demo);
  assert.deepEqual(await shownValues(), recordOf(demo, 4));
  assert.equal(await layoutText(), 'game.nes is read with its 16-byte iNES header.');
});

test('a ROM whose header declares a trainer is read and edited 512 bytes later, and the layout line says so', async () => {
  // The header's byte 6, bit 2: 512 bytes of trainer between the header and the game's data.
  const rom = new Uint8Array(demo.length + 512);
  rom.set(demo.slice(0, 16));
  rom[6] |= 0x04;
  rom.fill(0xEE, 16, 16 + 512);
  rom.set(demo.slice(16), 16 + 512);
  const table = TABLE + 512;
  await openRom(rom, 'trainer.nes');
  assert.equal(await alertText(), '');
  assert.equal(await layoutText(),
    'trainer.nes is read with its 16-byte iNES header and the 512-byte trainer it declares: every record lies 512 bytes later.');
  for (let team = 0; team < TEAMS.length; ++team) {
    await selectTeam(TEAMS[team]);
    assert.deepEqual(await shownValues(), recordOf(demo, team), TEAMS[team]);
  }
  await field(2, 'SPEED').fill('61');
  await saveTeam();
  assert.equal(await changedText(), '1 value changed');
  const edited = await downloaded('Download ROM');
  const speed = table + 20 * 4 + 4 + 1;
  assert.deepEqual(differences(rom, edited.bytes), [speed]);
  assert.equal(edited.bytes[speed], 61);
});

test('a file of another kind is named as that kind, never sent to Headerless dump, box ticked or not', async () => {
  const kinds = [
    { name: 'demo.rar', head: [...Buffer.from('Rar!\x1a\x07')], is: 'a RAR archive, not a ROM: take the .nes out of it first' },
    { name: 'demo.7z', head: [0x37, 0x7a, 0xbc, 0xaf, 0x27, 0x1c], is: 'a 7z archive, not a ROM: take the .nes out of it first' },
    { name: 'balance.ups', head: [...Buffer.from('UPS1')], is: 'a UPS patch, not a ROM: apply it to the ROM it was made for, then open the result' },
    { name: 'balance.xdelta', head: [0xd6, 0xc3, 0xc4, 0x00], is: 'an xdelta (VCDIFF) patch, not a ROM: apply it to the ROM it was made for, then open the result' },
    { name: 'balance.aps', head: [...Buffer.from('APS10')], is: 'an APS patch, not a ROM: apply it to the ROM it was made for, then open the result' },
    { name: 'balance.ppf', head: [...Buffer.from('PPF30')], is: 'a PPF patch, not a ROM: apply it to the ROM it was made for, then open the result' },
  ];
  for (const { name, head, is } of kinds) {
    // The rest of the file is the demo's, so the records are there to be read if it were opened.
    const bytes = demo.slice();
    bytes.set(head, 0);
    for (const ticked of [false, true]) {
      await page.getByLabel('Headerless dump').setChecked(ticked);
      await openRom(bytes, name);
      assert.equal(await alertText(), `${name} is ${is}.`, `${name}, box ticked: ${ticked}`);
      assert.ok(await page.getByRole('button', { name: 'Download ROM' }).isDisabled(), `${name} was not opened`);
      assert.ok(await field(1, 'HP').isDisabled(), `${name} shows no values`);
    }
    await drop(bytes, name);
    assert.equal(await alertText(), `${name} is ${is}.`, `${name} dropped`);
  }
});

test('an NES 2.0 header is an iNES header', async () => {
  const nes20 = demo.slice();
  nes20[7] = 0x08;
  await page.getByLabel('Headerless dump').check();
  await openRom(nes20, 'new.nes');
  assert.equal(await alertText(), 'new.nes has an iNES header, so it is not a dump without one. Untick Headerless dump and open it again.');
  await page.getByLabel('Headerless dump').uncheck();
  await openRom(nes20, 'new.nes');
  assert.equal(await alertText(), '');
  assert.deepEqual(await shownValues(), recordOf(nes20, 0));
  assert.equal(await layoutText(), 'new.nes is read with its 16-byte iNES header.');
});

test('ticking Headerless dump after opening changes nothing until the next open, and the layout in use stays shown', async () => {
  await openRom(demo);
  assert.equal(await layoutText(), 'game.nes is read with its 16-byte iNES header.');
  await page.getByLabel('Headerless dump').check();
  assert.equal(await layoutText(), 'game.nes is read with its 16-byte iNES header.');
  await selectTeam(TEAMS[1]);  // waits for the values it reads
  assert.deepEqual(await shownValues(), recordOf(demo, 1));
  await field(1, 'HP').fill('9');
  await page.getByRole('button', { name: 'Save Team' }).click();
  const rom = await downloaded('Download ROM');
  assert.deepEqual(differences(demo, rom.bytes), [TABLE + 20]);
});

test('the sums shown are those of the file as opened, and of its data after the header', async () => {
  const sha1 = (bytes) => createHash('sha1').update(bytes).digest('hex');
  const hex = (bytes) => crc32(bytes).toString(16).toUpperCase().padStart(8, '0');
  const row = async (id) => (await page.locator(`#${id} td`).allTextContents());
  const size = (bytes) => `${bytes.length.toLocaleString('en')} bytes`;
  const edited = demo.slice();
  edited[5] = 0x77;  // in the header
  await openRom(edited, 'game.nes');
  assert.equal(await page.locator('#sums-caption').textContent(), 'game.nes as opened');
  assert.deepEqual(await row('sums-file'), [size(edited), hex(edited), sha1(edited)]);
  assert.deepEqual(await row('sums-data'), [size(edited.slice(16)), hex(edited.slice(16)), sha1(edited.slice(16))]);
  // They stay those of the file as opened while it is edited.
  await field(1, 'HP').fill('3');
  await saveTeam();
  assert.deepEqual(await row('sums-file'), [size(edited), hex(edited), sha1(edited)]);

  const dump = demo.slice(16, 16 + 200000);  // longer than one piece of the core's reading
  const longer = Uint8Array.from({ length: 200000 }, (_, i) => (i * 31) & 0xff);
  longer.set(dump.slice(0, 150000));
  await page.getByLabel('Headerless dump').check();
  await openRom(longer, 'dump.bin');
  assert.deepEqual(await row('sums-file'), [size(longer), hex(longer), sha1(longer)]);
  assert.ok(await page.locator('#sums-data').isHidden(), 'a headerless dump has no header to leave out');
});

// An archive made by Python's zipfile or gzip, never by the page's code: `entries` are
// [name, bytes] (`stored` keeps them as they are), or for gzip one [stored name, bytes].
async function archiveOf(kind, entries, { stored = false } = {}) {
  const files = [];
  for (const [k, [name, bytes]] of entries.entries()) files.push(name, await fileOf(bytes, `entry${k}`));
  const out = join(folder, `made.${kind}`);
  const script = kind === 'zip'
    ? 'import sys, zipfile\n'
      + 'with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED if sys.argv[2] == "1" else zipfile.ZIP_DEFLATED) as z:\n'
      + '    for name, path in zip(sys.argv[3::2], sys.argv[4::2]): z.write(path, name)\n'
    : 'import sys, gzip\n'
      + 'with open(sys.argv[4], "rb") as f, open(sys.argv[1], "wb") as out, gzip.GzipFile(sys.argv[3], "wb", fileobj=out) as g: g.write(f.read())\n';
  execFileSync('python3', ['-c', script, out, stored ? '1' : '0', ...files]);
  return new Uint8Array(await readFile(out));
}

const choiceWindow = () => page.getByRole('dialog', { name: /holds \d+ NES ROMs/ });

test('a ROM inside a ZIP or gzip file opens by the picker and by a drop, and downloads as a .nes named after it', async () => {
  const zip = await archiveOf('zip', [['readme.txt', Buffer.from('Dumped by us.')], ['Game (J).nes', demo]]);
  await openRom(zip, 'game.zip');
  assert.equal(await alertText(), '');
  assert.deepEqual(await shownValues(), recordOf(demo, 0));
  assert.equal(await layoutText(), 'game.zip:Game (J).nes is read with its 16-byte iNES header.');
  assert.equal(await page.locator('#sums-caption').textContent(), 'game.zip:Game (J).nes as opened');
  assert.equal(await page.locator('#sums-file td').first().textContent(), `${demo.length.toLocaleString('en')} bytes`);
  assert.equal(await page.getByLabel('ROM file name').inputValue(), 'Game (J)-edited.nes');
  await field(1, 'HP').fill('9');
  const rom = await downloaded('Download ROM');
  assert.equal(rom.name, 'Game (J)-edited.nes');
  assert.deepEqual(differences(demo, rom.bytes), [TABLE]);
  assert.equal((await downloaded('Download IPS patch')).name, 'Game (J).ips');

  // Stored, and gzip's own; a drop opens them as Open ROM does.
  await drop(await archiveOf('zip', [['roms/Game (U).bin', demo]], { stored: true }), 'set.zip');
  assert.equal(await layoutText(), 'set.zip:roms/Game (U).bin is read with its 16-byte iNES header.');
  assert.equal(await page.getByLabel('ROM file name').inputValue(), 'Game (U)-edited.nes');
  await drop(await archiveOf('gz', [['game.nes', demo]]), 'game.nes.gz');
  assert.equal(await alertText(), '');
  assert.equal(await layoutText(), 'game.nes.gz:game.nes is read with its 16-byte iNES header.');
  assert.deepEqual(await shownValues(), recordOf(demo, 0));
  // The picker offers archives beside ROMs.
  assert.equal(await page.locator('#open-rom').getAttribute('accept'), '.nes,.zip,.gz');
});

test('an archive of several ROMs asks which one to open; Cancel keeps the ROM in memory', async () => {
  const other = demo.slice();
  other[TABLE] = 201;
  const zip = await archiveOf('zip', [['Game (J).nes', demo], ['notes.txt', Buffer.from('two dumps')], ['Game (U).nes', other]]);
  await openAndEdit();
  answer = true;  // the question before the edited ROM is given up
  await page.getByLabel('Open ROM', { exact: true }).setInputFiles(await fileOf(zip, 'set.zip'));
  await choiceWindow().waitFor();
  assert.equal(await page.locator('#choose-title').textContent(), 'set.zip holds 2 NES ROMs; pick one to open.');
  assert.deepEqual(await choiceWindow().getByRole('radio').evaluateAll((radios) => radios.map((r) => r.parentElement.textContent.trim())),
    ['Game (J).nes', 'Game (U).nes']);
  assert.ok(await choiceWindow().getByRole('radio', { name: 'Game (J).nes' }).isChecked(), 'the first is chosen at first');
  await choiceWindow().getByRole('button', { name: 'Cancel' }).click();
  await settled();
  assert.equal(await field(1, 'HP').inputValue(), '7', 'the ROM in memory is kept');
  assert.equal(await layoutText(), 'game.nes is read with its 16-byte iNES header.');

  await page.getByLabel('Open ROM', { exact: true }).setInputFiles(await fileOf(zip, 'set.zip'));
  await choiceWindow().waitFor();
  await choiceWindow().getByRole('radio', { name: 'Game (U).nes' }).check();
  await choiceWindow().getByRole('button', { name: 'Open' }).click();
  await settled();
  assert.equal(await field(1, 'HP').inputValue(), '201');
  assert.equal(await layoutText(), 'set.zip:Game (U).nes is read with its 16-byte iNES header.');
  assert.equal(await page.getByLabel('ROM file name').inputValue(), 'Game (U)-edited.nes');
});

test('a hostile or damaged archive is refused with the core\'s words, and the ROM in memory kept', async () => {
  const bomb = await archiveOf('gz', [['Game.nes', new Uint8Array(64 * 2 ** 20 + 1)]]);
  const zip = await archiveOf('zip', [['Game.nes', demo]], { stored: true });
  const flipped = zip.slice();
  flipped[TABLE + 100] ^= 1;
  const cases = [
    [await archiveOf('zip', [['../../Game.nes', demo]]), 'climb.zip',
      'climb.zip holds a file named ../../Game.nes, which climbs out of its folder with ..; nothing is taken from it.'],
    [await archiveOf('zip', [['Game.nes', demo], ['\x1b[31mred.txt', Buffer.from('x')]]), 'escape.zip',
      'escape.zip holds a file named \\x1B[31mred.txt, which has control characters in its name; nothing is taken from it.'],
    [bomb, 'bomb.nes.gz', 'bomb.nes.gz:Game.nes inflates to more than 64 MiB, too large for an NES ROM.'],
    [zip.slice(0, zip.length / 2), 'cut.zip', 'cut.zip is cut short, so nothing is taken from it.'],
    [await archiveOf('zip', [['readme.txt', Buffer.from('no ROM')], ['cover.png', Buffer.from('\x89PNG\r\n\x1a\n....')]]), 'none.zip',
      'none.zip holds no NES ROM: none of its 2 files has an iNES header.'],
  ];
  await openAndEdit();
  for (const [bytes, name, refusal] of cases) {
    await openRom(bytes, name);
    assert.equal(await alertText(), refusal, name);
    assert.equal(await field(1, 'HP').inputValue(), '7', `${name}: the ROM in memory is kept`);
  }
  await openRom(flipped, 'flipped.zip');
  assert.match(await alertText(), /^flipped\.zip:Game\.nes is damaged: its CRC-32 is [0-9A-F]{8}, the archive says [0-9A-F]{8}\.$/);
  // The bomb grew the worker's memory to the limit, so it was given up, and its successor fetched
  // its files from the cache.
  lateRequests = workerFiles();
});

test('the header\'s fields are shown in words beside the sums', async () => {
  // NES 2.0: mapper 257, submapper 2, vertical, battery, PAL.
  const nes20 = demo.slice();
  nes20.set([0x08, 0x00, 0x13, 0x08, 0x21, 0, 0, 0, 1, 0, 0, 0], 4);
  await openRom(nes20, 'new.nes');
  const lines = async () => page.locator('#header-lines tr').evaluateAll((rows) => rows.map((row) => [...row.cells].map((cell) => cell.textContent)));
  assert.equal(await page.locator('#header-caption').textContent(), 'What new.nes is');
  assert.deepEqual(await lines(), [
    ['Kind', 'NES 2.0, read with its 16-byte header'],
    ['PRG ROM', '131,072 bytes (128 KiB)'],
    ['CHR ROM', 'none: the cartridge has CHR RAM'],
    ['Mapper', '257, submapper 2'],
    ['Mirroring', 'vertical'],
    ['Battery', 'yes: saves are kept'],
    ['Trainer', 'no'],
    ['Console', 'NES/Famicom'],
    ['Timing', 'PAL'],
    ['Size', '131,088 bytes, as the header declares'],
    ['Team table', '0x1AC85 to 0x1ACE8 (100 bytes)'],
  ]);
  // An old dump's junk in bytes 7 to 15, inside an archive.
  const old = demo.slice();
  old.set([...Buffer.from('DiskDude!')], 7);
  await openRom(await archiveOf('zip', [['Old (J).nes', old]]), 'old.zip');
  const shown = Object.fromEntries(await lines());
  assert.equal(shown.Inside, 'old.zip, as Old (J).nes');
  assert.equal(shown['Bytes 7-15'], 'junk where zeros belong: 44 69 73 6B 44 75 64 65 21 (DiskDude!); the mapper is read from byte 6 alone');
  // Beside the sums, right after them.
  assert.equal(await page.locator('#sums + #header').count(), 1);
  assert.ok(await page.locator('#header').isVisible());
});

// BPS numbers: seven bits a byte, the last byte marked, each further byte counting one more.
function bpsNumber(n) {
  const out = [];
  for (;;) {
    const x = n % 128;
    n = Math.floor(n / 128);
    if (n === 0) return [...out, 0x80 | x];
    out.push(x);
    n -= 1;
  }
}

// A hostile BPS of 26 bytes for `source`: it builds a target of `size` bytes by copying one
// byte over and over, then proves wrong by its target checksum, so it is refused after all that work.
function repeatingBps(source, size) {
  const word = (v) => [v & 255, (v >>> 8) & 255, (v >>> 16) & 255, v >>> 24];
  const body = [...Buffer.from('BPS1'), ...bpsNumber(source.length), ...bpsNumber(size), ...bpsNumber(0),
    ...bpsNumber(1), 0, ...bpsNumber((size - 2) * 4 + 3), ...bpsNumber(0), ...word(crc32(source)), ...word(0xdeadbeef)];
  return Uint8Array.from([...body, ...word(crc32(Uint8Array.from(body)))]);
}

// Starts the page's longest timer gap watch: a 50 ms interval, its longest wait kept.
const watchTimer = () => page.evaluate(() => {
  window.longestGap = 0;
  let last = performance.now();
  setInterval(() => {
    const now = performance.now();
    window.longestGap = Math.max(window.longestGap, now - last);
    last = now;
  }, 50);
});

// A worker the page starts after loading fetches its two files (from the service worker's
// cache): the only requests a page may make after loading.
const workerFiles = () => lateRequests.filter((url) => !/\/(core_worker|zelvano_web)\.mjs$/.test(url));

test('a hostile patch is refused without freezing the page, which answers input throughout; the memory it took is given back', async () => {
  const edited = await openAndEdit('mine.nes');
  const [first] = page.workers();
  const firstClosed = new Promise((resolve) => first.on('close', resolve));
  const bps = await fileOf(repeatingBps(edited, 64 * 2 ** 20), 'hostile.bps');
  await watchTimer();
  await page.getByLabel('Apply patch').setInputFiles(bps);
  // While the core works, the page shows it and takes typing and the arrows at once.
  await page.locator('#busy').waitFor({ state: 'visible' });
  assert.equal(await page.locator('#busy-label').textContent(), 'Reading hostile.bps');
  await field(2, 'HP').fill('12');
  await field(2, 'HP').press('ArrowUp');
  assert.equal(await field(2, 'HP').inputValue(), '13');
  assert.equal(await page.locator('body').getAttribute('data-pending'), '1', 'the patch is still being applied');
  await settled();
  const gap = await page.evaluate(() => window.longestGap);
  assert.ok(gap < 250, `the page's thread stood still for ${gap.toFixed(0)} ms`);
  assert.match(await alertText(), /^hostile\.bps: the patch gave a wrong result: CRC-32 DEADBEEF expected/);
  assert.ok(await page.locator('#busy').isHidden());
  // The core that grew for it was given up; a new one holds the ROM as it was.
  await firstClosed;
  assert.equal(page.workers().length, 1, 'one new worker');
  assert.notEqual(page.workers()[0], first);
  await field(2, 'HP').fill(String(demo[TABLE + 4]));
  const rom = await downloaded('Download ROM');
  assert.deepEqual(differences(edited, rom.bytes), []);
  lateRequests = workerFiles();
});

test('a long task shows its progress and can be cancelled; the ROM in memory stays as it was', async () => {
  const edited = await openAndEdit('mine.nes');
  const bps = await fileOf(repeatingBps(edited, 64 * 2 ** 20), 'slow.bps');
  await page.getByLabel('Apply patch').setInputFiles(bps);
  await page.locator('#busy').waitFor({ state: 'visible' });
  assert.equal(await page.getByRole('progressbar', { name: 'Reading slow.bps' }).count(), 1);
  await page.getByRole('button', { name: 'Cancel' }).click();
  await settled();
  assert.ok(await page.locator('#busy').isHidden());
  assert.equal(await alertText(), 'Reading slow.bps: cancelled. The ROM in memory is as it was.');
  assert.equal(await field(1, 'HP').inputValue(), '7');
  assert.equal(await changedText(), '1 value changed');
  // The new core goes on from the ROM as it was: a save and every download work on it.
  await field(1, 'SPEED').fill('8');
  await saveTeam();
  edited[TABLE + 1] = 8;
  assert.deepEqual((await downloaded('Download ROM')).bytes, edited);
  assert.deepEqual(applyBps(demo, (await downloaded('Download BPS patch')).bytes), edited);
  lateRequests = workerFiles();
});

// --- A patch shown before it is applied. ---

const word = (v) => [v & 255, (v >>> 8) & 255, (v >>> 16) & 255, v >>> 24];

// A BPS that turns `source` into `target` by writing every byte of the target.
function bpsOf(source, target) {
  const head = Uint8Array.from([...Buffer.from('BPS1'), ...bpsNumber(source.length), ...bpsNumber(target.length), ...bpsNumber(0),
    ...bpsNumber((target.length - 1) * 4 + 1)]);
  const body = Buffer.concat([head, target, Uint8Array.from([...word(crc32(source)), ...word(crc32(target))])]);
  return new Uint8Array(Buffer.concat([body, Uint8Array.from(word(crc32(body)))]));
}

// What the preview shows: its title, then each reading's name (when there is a choice) and lines.
const previewText = () => page.evaluate(() => {
  const dialog = document.getElementById('preview');
  const readings = [...dialog.querySelectorAll('#preview-readings > *')];
  const linesOf = (element) => [...element.querySelectorAll('li, p')].map((line) => line.textContent);
  const choice = dialog.querySelector('fieldset');
  return {
    title: dialog.querySelector('h2').textContent,
    readings: choice
      ? [...choice.querySelectorAll(':scope > div')].map((item) => [item.querySelector('label').textContent.trim(), ...linesOf(item)])
      : [linesOf(readings[0].parentElement)],
  };
});

test('a patch first lists what it changes: team values, bytes outside the records, the size, the file it was made for', async () => {
  const edited = await openAndEdit('mine.nes');
  const power = edited[TABLE + 90];  // Oklahoma member 3 POWER
  const outside = edited.slice();
  outside.set([1, 2, 3, 4], 0x10);
  outside[TABLE + 90] = 60;
  const grown = new Uint8Array(16 * 2 ** 20);
  grown.set(edited);
  const cases = [
    { name: 'outside.bps', bytes: bpsOf(edited, outside),
      readings: [[`Oklahoma member 3 POWER: ${power} -> 60`, 'also changes 0x10-0x13, 4 bytes outside the team records',
        'outside.bps was made for this file']] },
    // Outside the records both ways: one reading, as written.
    { name: 'far.ips', bytes: ipsOf([0x00, 0x80, 0x00, 0x00, 0x01, edited[0x8000] ^ 1]),
      readings: [['also changes 0x8000, 1 byte outside the team records']] },
    { name: 'none.ips', bytes: ipsOf(), readings: [['nothing changes']] },
    { name: 'grow.bps', bytes: bpsOf(edited, grown),
      readings: [[`the file grows from ${edited.length.toLocaleString('en')} to 16,777,216 bytes`, 'grow.bps was made for this file']] },
  ];
  for (const { name, bytes, readings } of cases) {
    await applyPatchFile(await fileOf(bytes, name), null);
    assert.ok(await preview().isVisible(), name);
    assert.deepEqual(await previewText(), { title: `Apply ${name}?`, readings }, name);
    // Cancel leaves the ROM in memory as it was.
    await preview().getByRole('button', { name: 'Cancel', exact: true }).click();
    await settled();
    assert.ok(await preview().isHidden(), name);
    assert.equal(await changedText(), '1 value changed', name);
  }
  assert.deepEqual((await downloaded('Download ROM')).bytes, edited, 'nothing was applied');
  // Applied, the grown file is the ROM in memory.
  await applyPatchFile(await fileOf(cases[3].bytes, 'grow.bps'));
  assert.equal(await alertText(), '');
  const rom = await downloaded('Download ROM');
  assert.equal(rom.bytes.length, 16 * 2 ** 20);
  assert.deepEqual(differences(rom.bytes, grown), []);
});

test('a BPS made on a headerless dump is shown and applied after the header of a headered ROM, as its CRC-32 proves', async () => {
  await openRom(demo);
  const data = demo.slice(16);
  const target = data.slice();
  target[TABLE - 16 + 45] = 60;  // Reihou member 2 SPEED
  await drop(bpsOf(data, target), 'balance.bps', null);
  assert.deepEqual((await previewText()).readings, [[`Reihou member 2 SPEED: ${demo[TABLE + 45]} -> 60`,
    "balance.bps was made for a headerless dump; applied after this ROM's header",
    "balance.bps was made for this ROM's data after its 16-byte header"]]);
  await answerPreview('Apply');
  assert.equal(await alertText(), '');
  const expected = demo.slice();
  expected[TABLE + 45] = 60;
  assert.deepEqual(differences((await downloaded('Download ROM')).bytes, expected), [], 'the header is kept');
});

// An IPS proves nothing of its layout: applied as written, as the common patcher applies it, unless
// the user picks the other reading, which is offered where it changes the team records otherwise.
test('an IPS is applied as written unless the user picks the other reading, shown where the records differ', async () => {
  await openRom(demo);
  const patch = await fileOf(ipsOf([0x01, 0xac, 0xb2, 0x00, 0x01, 60]), 'speed.ips');  // Reihou member 2 SPEED as written
  await applyPatchFile(patch, null);
  assert.deepEqual((await previewText()).readings, [
    ['as written:', `Reihou member 2 SPEED: ${demo[TABLE + 45]} -> 60`],
    ['made on a headerless dump:', `Rengou member 1 SPEED: ${demo[TABLE + 61]} -> 60`],
  ]);
  assert.ok(await preview().getByRole('radio', { name: 'as written:' }).isChecked(), 'as written unless the user says');
  await preview().getByRole('radio', { name: 'made on a headerless dump:' }).check();
  await answerPreview('Apply');
  const expected = demo.slice();
  expected[TABLE + 61] = 60;
  assert.deepEqual(differences((await downloaded('Download ROM')).bytes, expected), []);
  assert.equal(await changedText(), '1 value changed');
  // Applied as written, with nothing chosen: what the common patcher makes of it.
  await openRom(demo);
  await applyPatchFile(patch);
  expected.set(demo);
  expected[TABLE + 45] = 60;
  assert.deepEqual(differences((await downloaded('Download ROM')).bytes, expected), []);
  const common = commonPatcherApplied(demo, await readFile(patch));
  if (common) assert.deepEqual(differences(common, expected), [], 'the common patcher');
  // Nekketsu member 1 HP in a patch made on a headerless dump lands 16 bytes before the records
  // as written, which is what is applied unless the user says.
  await openRom(demo);
  const first = ipsOf([0x01, 0xac, 0x75, 0x00, 0x01, 61]);
  await drop(first, 'first.ips', null);
  assert.deepEqual((await previewText()).readings, [
    ['as written:', 'also changes 0x1AC75, 1 byte outside the team records'],
    ['made on a headerless dump:', `Nekketsu member 1 HP: ${demo[TABLE]} -> 61`],
  ]);
  await answerPreview('Apply');
  expected.set(demo);
  expected[TABLE - 16] = 61;
  assert.deepEqual(differences((await downloaded('Download ROM')).bytes, expected), []);
  const firstCommon = commonPatcherApplied(demo, first);
  if (firstCommon) assert.deepEqual(differences(firstCommon, expected), [], 'the common patcher');
  // Outside the records both ways: no choice to make.
  await drop(ipsOf([0x00, 0x80, 0x00, 0x00, 0x01, 61]), 'far.ips', null);
  assert.equal(await preview().getByRole('radio').count(), 0);
  await answerPreview('Cancel');
});

test('the preview takes the focus, and gives it back on Cancel, Escape and Apply', async () => {
  const focused = () => page.evaluate(() => document.activeElement.getAttribute('aria-label') ?? document.activeElement.id);
  await openRom(demo);
  const patch = await fileOf(ipsOf([0x01, 0xac, 0xdf, 0x00, 0x01, 60]), 'power.ips');
  for (const close of ['Cancel', 'Escape', 'Apply']) {
    await page.getByLabel('Apply patch').focus();
    await applyPatchFile(patch, null);
    assert.equal(await focused(), 'preview-apply', close);
    if (close === 'Escape') await page.keyboard.press('Escape');
    else await preview().getByRole('button', { name: close, exact: true }).click();
    await settled();
    assert.ok(await preview().isHidden(), close);
    assert.equal(await focused(), 'apply-patch', close);
  }
  assert.equal(await changedText(), '1 value changed', 'only Apply applied it');
  // Dropped, the patch's preview takes the focus and leaves it where a drop found it.
  await page.evaluate(() => document.activeElement.blur());
  await drop(ipsOf([0x01, 0xac, 0xdf, 0x00, 0x01, 61]), 'drop.ips', null);
  assert.equal(await focused(), 'preview-apply');
  await answerPreview('Cancel');
  assert.equal(await page.evaluate(() => document.activeElement === document.body), true);
});

for (const colorScheme of ['light', 'dark']) {
  test(`axe-core finds no violation in a patch's preview with a choice, in the ${colorScheme} scheme`, async () => {
    await context.close();
    await openPage({ bypassCSP: true, colorScheme });
    await openRom(demo);
    await applyPatchFile(await fileOf(ipsOf([0x01, 0xac, 0xb2, 0x00, 0x01, 60]), 'speed.ips'), null);
    assert.ok(await preview().isVisible());
    assert.deepEqual(await axeViolations(), []);
  });
}

for (const colorScheme of ['light', 'dark']) {
  test(`axe-core finds no violation in the window choosing a ROM of an archive, nor in the header's lines, in the ${colorScheme} scheme`, async () => {
    await context.close();
    await openPage({ bypassCSP: true, colorScheme });
    await openRom(demo);
    const zip = await archiveOf('zip', [['Game (J).nes', demo], ['Game (U).nes', demo]]);
    await page.getByLabel('Open ROM', { exact: true }).setInputFiles(await fileOf(zip, 'set.zip'));
    await choiceWindow().waitFor();
    assert.ok(await page.evaluate(() => document.activeElement.name === 'rom-choice'), 'the focus is on the list');
    assert.deepEqual(await axeViolations(), []);
    await page.keyboard.press('Escape');
    await settled();
    assert.ok(await page.locator('#choose-rom[open]').count() === 0, 'Escape closes it');
  });
}

test('a patch that leaves the file too short for the team records is refused in its preview', async () => {
  const edited = await openAndEdit('mine.nes');
  const cut = Uint8Array.from([...Buffer.from('PATCH'), ...Buffer.from('EOF'), 0x00, 0x03, 0xe8]);  // cut to 1,000 bytes
  const cases = [
    { name: 'cut.ips', bytes: cut },
    { name: 'cut.bps', bytes: bpsOf(edited, edited.slice(0, 1000)) },
    { name: 'late.bps', bytes: bpsOf(edited, edited.slice(0, TABLE + 50)) },  // Nekketsu and Hanazono only
  ];
  for (const { name, bytes } of cases) {
    await applyPatchFile(await fileOf(bytes, name), null);
    assert.ok(await preview().isHidden(), `${name} is offered`);
    const size = name === 'late.bps' ? (TABLE + 50).toLocaleString('en') : '1,000';
    assert.equal(await alertText(), `${name}: the file has ${size} bytes, too short to hold the team records.`, name);
    assert.equal(await field(1, 'HP').inputValue(), '7', name);
    assert.equal(await changedText(), '1 value changed', name);
  }
  await selectTeam('Oklahoma');
  assert.deepEqual(await shownValues(), recordOf(edited, 4));
  assert.deepEqual((await downloaded('Download ROM')).bytes, edited);
});

test('a patch that changes the iNES header says so, and the layout line follows the header the patched file has', async () => {
  await openRom(demo);
  const mapper = demo.slice();
  mapper[6] ^= 0x10;
  const stripped = demo.slice(16);
  await applyPatchFile(await fileOf(bpsOf(demo, mapper), 'mapper.bps'), null);
  assert.deepEqual((await previewText()).readings, [['changes the iNES header: 0x6, 1 byte', 'mapper.bps was made for this file']]);
  await answerPreview('Apply');
  assert.equal(await layoutText(), 'game.nes is read with its 16-byte iNES header.');

  // Taken away, the records are read 16 bytes earlier from then on: the same values.
  await applyPatchFile(await fileOf(bpsOf(mapper, stripped), 'strip.bps'), null);
  assert.deepEqual((await previewText()).readings, [[
    'changes the iNES header: the patched file has none, so its records lie 16 bytes earlier',
    `the file shrinks from ${demo.length.toLocaleString('en')} to ${stripped.length.toLocaleString('en')} bytes`,
    'strip.bps was made for this file']]);
  await answerPreview('Apply');
  assert.equal(await alertText(), '');
  assert.equal(await layoutText(), 'game.nes is read as a dump without its 16-byte header: every record lies 16 bytes earlier.');
  assert.deepEqual(await shownValues(), recordOf(demo, 0));
  assert.equal(await changedText(), '0 values changed');
  await selectTeam('Rengou');
  await field(1, 'HP').fill('5');
  await saveTeam();
  assert.equal(await changedText(), '1 value changed');
  const saved = stripped.slice();
  saved[TABLE - 16 + 60] = 5;
  assert.deepEqual(differences((await downloaded('Download ROM')).bytes, saved), [], 'saved 16 bytes earlier');

  // Given back, they are read after it again.
  const back = demo.slice();
  back[TABLE + 60] = 5;
  await applyPatchFile(await fileOf(bpsOf(saved, back), 'back.bps'));
  assert.equal(await layoutText(), 'game.nes is read with its 16-byte iNES header.');
  assert.deepEqual(await shownValues(), recordOf(back, 3));
});

test('the whole window takes a dropped file, below the content too, and a drag of two files is told it brings one too many', async () => {
  await context.close();
  await openPage({ viewport: { width: 800, height: 1200 } });
  // A real drag, through the browser's own input, onto the window's last line of pixels.
  const cdp = await context.newCDPSession(page);
  const dragged = async (paths) => {
    const data = { items: [], files: paths, dragOperationsMask: 1 };
    const at = { x: 400, y: 1195 };
    for (const type of ['dragEnter', 'dragOver', 'drop']) await cdp.send('Input.dispatchDragEvent', { type, ...at, data });
    await settled();
  };
  const under = await page.evaluate(() => document.elementFromPoint(400, 1195).tagName);
  assert.ok(await page.evaluate(() => document.querySelector('main').getBoundingClientRect().bottom < 1100), 'the content ends above the drop');
  const rom = await fileOf(demo, 'dropped.nes');
  await dragged([rom]);
  assert.equal(await alertText(), '', under);
  assert.deepEqual(await shownValues(), recordOf(demo, 0));
  assert.equal(await page.locator('#sums-caption').textContent(), 'dropped.nes as opened');
  await dragged([rom, await fileOf(demo, 'second.nes')]);
  assert.equal(await alertText(), '2 files were dropped; the editor takes one file at a time. Drop a single .nes file (or a .zip or .gz holding one), or a single .ips or .bps patch.');
  assert.equal(await page.locator('#sums-caption').textContent(), 'dropped.nes as opened');
});

test('a file name with bidirectional controls is shown as stored, so its extension cannot be disguised', async () => {
  const rlo = '\u202E';
  await openRom(demo, `evil${rlo}gpj.nes`);  // would read "evilsen.jpg"
  const shown = String.raw`evil\xE2\x80\xAEgpj.nes`;
  assert.equal(await page.locator('#sums-caption').textContent(), `${shown} as opened`);
  assert.equal(await layoutText(), `${shown} is read with its 16-byte iNES header.`);
  assert.equal(await page.getByLabel('ROM file name').inputValue(), String.raw`evil\xE2\x80\xAEgpj-edited.nes`);
  const png = await readFile(new URL('../../build/icons/32x32/apps/org.zelvano.editor.png', import.meta.url));
  await openRom(png, `photo${rlo}sen.png`);
  assert.equal(await alertText(), String.raw`photo\xE2\x80\xAEsen.png` + " is a PNG image, not a ROM: open the game's .nes file instead.");
  await applyPatchFile(await fileOf(ipsOf([0x01, 0xac, 0xdf, 0x00, 0x01, 60]), `fix${rlo}spi.ips`), null);
  assert.equal((await previewText()).title, String.raw`Apply fix\xE2\x80\xAEspi.ips?`);
  await answerPreview('Cancel');
  const everything = await page.evaluate(() => document.body.innerText + [...document.querySelectorAll('[title], input')].map((e) => e.title + e.value).join(''));
  assert.ok(!/[\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/.test(everything), 'a control is shown as it is');
});

test('a patch refused for its first record is refused before it is read whole', async () => {
  const big = join(folder, 'big.ips');
  // A record of an empty run, then 120 MiB that are never read (the file is sparse).
  await writeFile(big, Buffer.from([...Buffer.from('PATCH'), 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x07]));
  await truncate(big, 120 * 2 ** 20);
  const edited = await openAndEdit('mine.nes');
  await watchWorkerOps();
  await field(1, 'SPEED').fill('4');  // typed: nothing is asked either
  await applyPatchFile(big);
  assert.equal(await alertText(), 'big.ips: the IPS patch has an empty run at 0x10.');
  assert.deepEqual(await page.evaluate(() => window.asked), [], 'the worker read it');
  assert.deepEqual(dialogs, []);
  await field(1, 'SPEED').fill(String(demo[TABLE + 1]));
  assert.deepEqual((await downloaded('Download ROM')).bytes, edited);
});

// The contrast of two colours, as WCAG computes it from their relative luminance.
function contrast([r1, g1, b1], [r2, g2, b2]) {
  const channel = (v) => { const c = v / 255; return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4; };
  const luminance = (r, g, b) => 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
  const [a, b] = [luminance(r1, g1, b1), luminance(r2, g2, b2)].sort((x, y) => y - x);
  return (a + 0.05) / (b + 0.05);
}

// For each visible control matching `selector`: the lowest contrast, over its four sides, between
// its outline and the face three pixels outside it, read from a screenshot of the page as drawn
// at the side's middle. The outline is the strongest of the pixels around the side's edge, which
// lies on a whole pixel, up to one either side of where the layout's fractions put it.
async function outlineContrasts(selector) {
  const shot = await page.screenshot({ fullPage: true });
  const boxes = await page.locator(selector).evaluateAll((controls) => controls.filter((c) => c.checkVisibility()).map((control) => {
    const box = control.getBoundingClientRect();
    const name = control.getAttribute('aria-label') ?? control.labels?.[0]?.textContent ?? control.textContent;
    return { name: `${control.tagName.toLowerCase()} ${name.trim()}`, x: Math.round(box.x + scrollX), y: Math.round(box.y + scrollY), w: Math.round(box.width), h: Math.round(box.height) };
  }));
  const sides = await page.evaluate(async ({ png, boxes: all }) => {
    const picture = await createImageBitmap(new Blob([Uint8Array.from(atob(png), (c) => c.charCodeAt(0))]));
    const canvas = new OffscreenCanvas(picture.width, picture.height).getContext('2d');
    canvas.drawImage(picture, 0, 0);
    const at = (x, y) => Array.from(canvas.getImageData(x, y, 1, 1).data.slice(0, 3));
    return all.map(({ x, y, w, h }) => {
      const midX = x + Math.floor(w / 2);
      const midY = y + Math.floor(h / 2);
      // Each side: the pixels from two inside its edge to one outside, then the face beyond.
      const side = (point, edge, outward) => ({
        outline: [-2, -1, 0, 1].map((k) => point(edge + k * outward)),
        face: point(edge + 3 * outward),
      });
      return [
        side((v) => at(midX, v), y, -1),
        side((v) => at(midX, v), y + h - 1, 1),
        side((v) => at(v, midY), x, -1),
        side((v) => at(v, midY), x + w - 1, 1),
      ];
    });
  }, { png: shot.toString('base64'), boxes });
  return boxes.map(({ name }, k) => [name, Math.min(...sides[k].map(({ outline, face }) => Math.max(...outline.map((pixel) => contrast(pixel, face)))))]);
}

for (const colorScheme of ['light', 'dark']) {
  test(`every field's and button's outline stands out from the face around it by at least 3:1, in the ${colorScheme} scheme`, async () => {
    await context.close();
    await openPage({ colorScheme });
    await openRom(demo);
    await page.evaluate(() => document.activeElement.blur());
    const controls = 'input[type="text"], input[type="checkbox"], select, button, label.button';
    const weak = (found) => found.filter(([, ratio]) => ratio < 3).map(([name, ratio]) => `${name}: ${ratio.toFixed(2)}`);
    const shown = await outlineContrasts(controls);
    assert.equal(shown.length, 29, 'the 21 text fields, the box, the list, four buttons and the two file labels');
    assert.deepEqual(weak(shown), []);
    // And in a patch's preview, with its choice of readings.
    await applyPatchFile(await fileOf(ipsOf([0x01, 0xac, 0xb2, 0x00, 0x01, 60]), 'speed.ips'), null);
    await page.evaluate(() => document.activeElement.blur());
    const previewed = await outlineContrasts('#preview input[type="radio"], #preview button');
    assert.equal(previewed.length, 4);
    assert.deepEqual(weak(previewed), []);
  });
}
