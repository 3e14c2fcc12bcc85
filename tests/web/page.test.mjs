// The page in a real browser: Debian's Chromium, headless, driven by playwright-core, against the
// site that scripts/web builds and serves. Run by scripts/test-web.
import { test, before, after, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import { readFile, writeFile, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { crc32, applyIps, applyBps } from './patchers.mjs';

const require = createRequire(new URL('../../web/package.json', import.meta.url));
const { chromium } = require('playwright-core');

const SITE = process.env.ZELVANO_SITE ?? 'http://127.0.0.1:8037/';
const DEMO_ROM = new URL('../../build/bin/demo.nes', import.meta.url);
const TEAMS = ['Nekketsu', 'Hanazono', 'Reihou', 'Rengou', 'Oklahoma'];
const STATS = ['HP', 'SPEED', 'POWER', 'DEFENSE'];
const TABLE = 0x1ac85;

let browser;
let context;
let page;
let folder;
let demo;
let lateRequests;  // requests made after the page said it was ready

function browserPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome'])
    try { return execFileSync('which', [name]).toString().trim(); } catch { /* try the next */ }
  throw new Error('no Chromium on PATH (set CHROMIUM)');
}

before(async () => {
  browser = await chromium.launch({
    executablePath: browserPath(),
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  demo = new Uint8Array(await readFile(DEMO_ROM));
});

after(async () => { await browser?.close(); });

beforeEach(async () => {
  folder = await mkdtemp(join(tmpdir(), 'zelvano-web-'));
  context = await browser.newContext({ acceptDownloads: true });
  page = await context.newPage();
  lateRequests = null;
  page.on('request', (request) => {
    const url = request.url();
    if (lateRequests && !url.startsWith('blob:') && !url.startsWith('data:')) lateRequests.push(url);
  });
  await page.goto(SITE);
  await page.waitForSelector('body[data-ready="true"]');
  lateRequests = [];
});

afterEach(async () => {
  assert.deepEqual(lateRequests, [], 'the page made a request after it had loaded');
  await context.close();
  await rm(folder, { recursive: true, force: true });
});

const field = (member, stat) => page.getByLabel(`Member ${member} ${stat}`, { exact: true });
// The alert is read by its role's attribute: while empty it is hidden, so not in the accessibility tree.
const alertText = () => page.locator('[role="alert"]').textContent();

// Waits until the page has run every action asked of it (files are read asynchronously).
const settled = () => page.waitForSelector('body[data-pending="0"]', { state: 'attached' });

async function openRom(bytes, name = 'game.nes') {
  const path = join(folder, name);
  await writeFile(path, bytes);
  await page.getByLabel('Open ROM').setInputFiles(path);
  await settled();
}

async function applyPatchFile(path) {
  await page.getByLabel('Apply patch').setInputFiles(path);
  await settled();
}

async function shownValues() {
  const values = [];
  for (let member = 1; member <= 5; ++member)
    for (const stat of STATS) values.push(Number(await field(member, stat).inputValue()));
  return values;
}

const recordOf = (rom, team) => Array.from(rom.slice(TABLE + 20 * team, TABLE + 20 * team + 20));

async function downloaded(buttonName) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: buttonName }).click()]);
  return { name: download.suggestedFilename(), bytes: new Uint8Array(await readFile(await download.path())) };
}

function differences(a, b) {
  const at = [];
  for (let i = 0; i < Math.max(a.length, b.length); ++i) if (a[i] !== b[i]) at.push(i);
  return at;
}

test('before a ROM is opened only Open ROM is enabled', async () => {
  assert.equal(await page.title(), 'Zelvano Editor');
  assert.ok(await page.getByLabel('Open ROM').isEnabled());
  for (const name of ['Select Team', 'Member 1 HP', 'Member 5 DEFENSE', 'Apply patch'])
    assert.ok(await page.getByLabel(name, { exact: true }).isDisabled(), name);
  for (const name of ['Save Team', 'Download ROM', 'Download IPS patch', 'Download BPS patch'])
    assert.ok(await page.getByRole('button', { name }).isDisabled(), name);
});

test('an opened ROM shows each team with its portraits', async () => {
  await openRom(demo);
  for (let team = 0; team < TEAMS.length; ++team) {
    await page.getByLabel('Select Team').selectOption(TEAMS[team]);
    assert.deepEqual(await shownValues(), recordOf(demo, team), TEAMS[team]);
    for (let member = 1; member <= 5; ++member) {
      const portrait = page.getByLabel(`Member ${member} portrait`);
      await page.waitForFunction((img) => img.complete && img.naturalWidth > 0, await portrait.elementHandle());
      assert.equal(await portrait.evaluate((img) => img.naturalWidth), 26);
    }
  }
  assert.equal(await alertText(), '');
});

test('edit, save and download: exactly the edited bytes differ', async () => {
  await openRom(demo, 'my game.nes');
  await page.getByLabel('Select Team').selectOption('Reihou');
  await field(2, 'SPEED').fill('$28');
  await field(5, 'DEFENSE').fill('300');  // clamped to 255 on leaving the field
  await page.getByRole('button', { name: 'Save Team' }).click();
  assert.equal(await field(5, 'DEFENSE').inputValue(), '255');
  assert.equal(await page.locator('#changed').textContent(), '2 values changed');

  const rom = await downloaded('Download ROM');
  assert.equal(rom.name, 'my game.nes');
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

test('a text the parser refuses changes nothing at all', async () => {
  await openRom(demo);
  await field(1, 'HP').fill('7');
  await field(3, 'POWER').fill('abc');
  await page.getByRole('button', { name: 'Save Team' }).click();
  assert.equal(await alertText(), "'abc' is not a valid integer value.");
  assert.equal(await field(3, 'POWER').inputValue(), 'abc');
  const rom = await downloaded('Download ROM');
  assert.deepEqual(differences(demo, rom.bytes), []);
});

// A value that reaches the save without the field's clamp (set by a script, never left) is
// refused as the command line refuses it, never wrapped to its low-order byte.
test('a value out of 0 to 255 that skips the clamp is refused, not wrapped', async () => {
  await openRom(demo);
  await field(2, 'SPEED').evaluate((input) => { input.value = '300'; });
  await page.getByRole('button', { name: 'Save Team' }).click();
  assert.equal(await alertText(), '300 is not in 0 to 255.');
  const rom = await downloaded('Download ROM');
  assert.deepEqual(differences(demo, rom.bytes), []);
});

test('a ROM too short for the team enables the controls, says so and refuses to save', async () => {
  await openRom(demo.slice(0, TABLE + 30));  // holds Nekketsu, not Hanazono
  assert.equal(await alertText(), '');
  const nekketsu = await shownValues();
  await page.getByLabel('Select Team').selectOption('Hanazono');
  assert.equal(await alertText(), 'Read beyond end of file.');
  assert.ok(await page.getByRole('button', { name: 'Save Team' }).isEnabled());
  assert.deepEqual(await shownValues(), nekketsu, 'the fields keep what they showed');
  assert.equal(await page.getByLabel('Select Team').inputValue(), 'Hanazono');
  await page.getByRole('button', { name: 'Save Team' }).click();
  assert.equal(await alertText(), 'Nothing saved: the values shown were not read from Hanazono in this ROM.');
  const rom = await downloaded('Download ROM');
  assert.deepEqual(differences(demo.slice(0, TABLE + 30), rom.bytes), []);
});

test('a patch is applied to the ROM in memory; one made for another file is refused', async () => {
  const edited = demo.slice();
  edited[TABLE] = 1;  // Nekketsu member 1 HP
  const ipsPath = join(folder, 'one.ips');
  await writeFile(ipsPath, Uint8Array.from([...Buffer.from('PATCH'), 0x01, 0xac, 0x85, 0x00, 0x01, 0x01, ...Buffer.from('EOF')]));
  await openRom(demo);
  await applyPatchFile(ipsPath);
  assert.equal(await field(1, 'HP').inputValue(), '1');
  assert.equal(await page.locator('#changed').textContent(), '1 value changed');
  assert.deepEqual((await downloaded('Download ROM')).bytes, edited);

  // A BPS patch made for the ROM as it now stands no longer fits the original.
  const bps = await downloaded('Download BPS patch');
  const bpsPath = join(folder, 'other.bps');
  await writeFile(bpsPath, bps.bytes);
  await openRom(demo);
  await openRom(edited);
  await applyPatchFile(bpsPath);
  const expected = crc32(demo).toString(16).toUpperCase().padStart(8, '0');
  const has = crc32(edited).toString(16).toUpperCase().padStart(8, '0');
  assert.equal(await alertText(),
    `other.bps: the patch was made for another file: CRC-32 ${expected} expected, this file has ${has}.`);
});

test('dropping one file on the page opens it', async () => {
  const bytes = Array.from(demo);
  await page.evaluate((data) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(data)], 'dropped.nes'));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, bytes);
  await settled();
  assert.deepEqual(await shownValues(), recordOf(demo, 0));
});
