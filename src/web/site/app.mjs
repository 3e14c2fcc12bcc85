// The page: the window's controls in a browser, every rule of the records, the parser, the
// checks and the texts left to the core (WebAssembly), which keeps the ROM in its in-memory file
// system. The page keeps only what it shows and whether the work has been downloaded.

const $ = (id) => document.getElementById(id);

const fields = [];  // the 20 inputs, record order
const portraits = [];  // the 5 canvases
let pictures = [];  // 25 decoded portraits, team by team
let core;
let names;  // the core's vocabulary: { teams, stats, members }
let rom = null;  // the ROM in memory: { name, headerless }, or null before one is opened
let shownTeam = null;  // the team whose values the fields were last read from
let undownloaded = false;  // the ROM in memory holds changes no download has carried away

function say(text) { $('alert').textContent = text; }

// A file of the site that could not be fetched: the page cannot work without it.
class LoadError extends Error {}

async function fetchOk(name) {
  let response;
  try {
    response = await fetch(name);
  } catch {
    throw new LoadError(`${name} could not be fetched`);
  }
  if (!response.ok) throw new LoadError(`${name} could not be fetched (HTTP ${response.status})`);
  return response;
}

// The core. Its module is compiled as it downloads, while emscripten's loader is fetched and
// read; a failure names the file.
async function loadCore() {
  const compiled = fetchOk('zelvano_core.wasm').then((response) => WebAssembly.compileStreaming(response).catch((error) => {
    throw new LoadError(`zelvano_core.wasm could not be started (${error.message})`);
  }));
  compiled.catch(() => {});  // reported below, once the loader asks for it
  let ZelvanoCore;
  try {
    ({ default: ZelvanoCore } = await import('./zelvano_core.mjs'));
  } catch {
    throw new LoadError('zelvano_core.mjs could not be fetched');
  }
  let failed;
  const failure = new Promise((_, reject) => { failed = reject; });
  return Promise.race([failure, ZelvanoCore({
    instantiateWasm(imports, done) {
      compiled.then(async (module) => done(await WebAssembly.instantiate(module, imports), module)).catch(failed);
      return {};
    },
  })]);
}

// The portraits travel as one file: the bitmaps one after another, team by team, each saying
// its size. They are decoded once the core has started, and counted by its vocabulary.
async function decodePortraits() {
  const all = new Uint8Array(await (await fetchOk('portraits.bin')).arrayBuffer());
  const decoded = [];
  for (let at = 0; at + 6 <= all.length;) {
    const size = (all[at + 2] | all[at + 3] << 8 | all[at + 4] << 16 | all[at + 5] << 24) >>> 0;
    if (size < 6 || at + size > all.length) throw new LoadError('portraits.bin is damaged');
    decoded.push(createImageBitmap(new Blob([all.subarray(at, at + size)], { type: 'image/bmp' })));
    at += size;
  }
  try {
    return await Promise.all(decoded);
  } catch {
    throw new LoadError('portraits.bin is damaged');
  }
}

// The page is ready once the core is: the portraits are first drawn when a ROM is opened, so
// they finish decoding meanwhile, and whatever acts on a ROM waits for them (`loaded`).
const starting = loadCore().then((loadedCore) => {
  core = loadedCore;
  names = core.vocabulary();
  buildForm();  // the names come from the core, so the form waits for it
});
const portraitsDecoded = starting.then(decodePortraits).then((decoded) => {
  if (decoded.length !== names.teams.length * names.members) throw new LoadError('portraits.bin is damaged');
  pictures = decoded;
});
const loaded = Promise.all([starting, portraitsDecoded]);
loaded.catch(() => {});  // a failure is shown by start() and by each action that waited

function loadFailure(error) {
  return error instanceof LoadError ? `The editor could not be loaded: ${error.message}. Reload the page to try again.` : String(error);
}

// Files are read asynchronously; actions on them run one after another, in the order the user
// asked, once the core has loaded (a file dropped early waits for it), and body[data-pending]
// says how many are still to run.
let queue = Promise.resolve();
let pending = 0;
function inTurn(work) {
  document.body.dataset.pending = String(++pending);
  queue = queue.then(() => loaded).then(work).catch((error) => say(loadFailure(error))).finally(() => {
    document.body.dataset.pending = String(--pending);
  });
}

function buildForm() {
  const rows = $('members');
  for (let member = 1; member <= names.members; ++member) {
    const row = document.createElement('tr');
    const cell = document.createElement('td');
    const canvas = document.createElement('canvas');
    canvas.width = 26;
    canvas.height = 31;
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', `Member ${member} portrait`);
    cell.append(canvas);
    row.append(cell);
    portraits.push(canvas);
    for (const stat of names.stats) {
      const td = document.createElement('td');
      const input = document.createElement('input');
      input.type = 'text';
      input.value = '0';
      input.disabled = true;
      input.inputMode = 'numeric';
      input.setAttribute('aria-label', `Member ${member} ${stat}`);
      input.addEventListener('blur', () => clampField(input));
      td.append(input);
      row.append(td);
      fields.push(input);
    }
    rows.append(row);
  }
  for (const team of names.teams) $('team').append(new Option(team, team));
}

// As the window's field, by the core's rule: on leaving it, a number outside 0 to 255 becomes
// the nearer bound; a text that is no number stays as it is.
function clampField(input) {
  const left = core.leaveField(input.value);
  if (left !== input.value) input.value = left;
}

function showChanged() {
  const count = core.changedValues(rom.headerless);
  $('changed').textContent = count < 0 ? '' : count === 1 ? '1 value changed' : `${count} values changed`;
}

function enableControls() {
  for (const id of ['team', 'save', 'download-rom', 'download-ips', 'download-bps', 'apply-patch']) $(id).disabled = false;
  for (const input of fields) input.disabled = false;
}

function showTeam(team, values) {
  values.forEach((value, k) => { fields[k].value = String(value); });
  shownTeam = team;
  portraits.forEach((canvas, m) => {
    const picture = pictures[team * names.members + m];
    canvas.width = picture.width;
    canvas.height = picture.height;
    canvas.getContext('2d').drawImage(picture, 0, 0);
  });
}

// Reads the selected team; on failure the fields keep what they showed and saving is refused.
function loadCurrentTeam() {
  const team = $('team').selectedIndex;
  shownTeam = null;
  const read = core.readTeam(team, rom.headerless);
  if (!read.ok) {
    say(read.error);
    return;
  }
  showTeam(team, read.values);
}

function showSums(row, sums) {
  $(row).hidden = !sums;
  if (!sums) return;
  const [size, crc, sha] = $(row).querySelectorAll('td');
  size.textContent = `${sums.size.toLocaleString('en')} bytes`;
  crc.textContent = sums.crc32;
  sha.textContent = sums.sha1;
}

// Opens `file` as the ROM when the core takes it for the selected team; otherwise the ROM in
// memory, its name, the fields and the count stay as they were.
async function openRom(file) {
  const size = core.checkSize(file.size);
  if (!size.ok) {
    say(`${file.name}: ${size.error}`);
    return;
  }
  if (undownloaded && !window.confirm(`The changes to ${rom.name} have not been downloaded. Open ${file.name} and lose them?`)) return;
  const team = $('team').selectedIndex;
  const headerless = $('headerless').checked;  // read at each open: the layout this file is opened in
  const opened = core.openRom(new Uint8Array(await file.arrayBuffer()), file.name, team, headerless);
  if (!opened.ok) {
    say(opened.error);
    return;
  }
  say('');
  rom = { name: file.name, headerless };
  undownloaded = false;
  enableControls();
  showTeam(team, opened.values);
  $('sums').hidden = false;
  $('sums-caption').textContent = `${file.name} as opened`;
  $('layout').textContent = opened.layout;
  showSums('sums-file', opened.file);
  showSums('sums-data', opened.data);
  showChanged();
}

function saveTeam() {
  const team = $('team').selectedIndex;
  if (shownTeam !== team) {
    say(core.notShownTeam(team));
    return;
  }
  const before = core.readTeam(team, rom.headerless);
  const written = core.writeTeam(team, fields.map((input) => input.value), rom.headerless);
  if (!written.ok) {
    say(written.error);
    return;
  }
  const after = core.readTeam(team, rom.headerless);
  if (!before.ok || !after.ok || before.values.some((value, k) => value !== after.values[k])) undownloaded = true;
  say('');
  showChanged();
}

function download(bytes, name) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
  undownloaded = false;
}

function stem(name) { return name.replace(/\.[^.]*$/, '') || name; }

function downloadPatch(format) {
  const made = core.makePatch(format);
  if (!made.ok) {
    say(made.error);
    return;
  }
  say('');
  download(made.bytes, `${stem(rom.name)}.${format}`);
}

async function applyPatch(file) {
  if (!rom) {
    say(`${file.name}: open a ROM first; the patch is applied to it.`);
    return;
  }
  const applied = core.applyPatch(new Uint8Array(await file.arrayBuffer()));
  if (!applied.ok) {
    say(`${file.name}: ${applied.error}`);
    return;
  }
  undownloaded = true;
  say('');
  loadCurrentTeam();
  showChanged();
}

// A dropped file is a patch when the core knows its signature, and a ROM to open otherwise.
async function openDropped(file) {
  if (core.isPatch(new Uint8Array(await file.slice(0, 8).arrayBuffer()))) await applyPatch(file);
  else await openRom(file);
}

function watchDrops() {
  const body = document.body;
  body.addEventListener('dragover', (event) => {
    const one = event.dataTransfer && event.dataTransfer.items.length === 1 && event.dataTransfer.items[0].kind === 'file';
    event.preventDefault();
    event.dataTransfer.dropEffect = one ? 'copy' : 'none';
    body.classList.toggle('dragging', one);
  });
  body.addEventListener('dragleave', () => body.classList.remove('dragging'));
  body.addEventListener('drop', (event) => {
    event.preventDefault();
    body.classList.remove('dragging');
    const files = event.dataTransfer ? event.dataTransfer.files : [];
    if (files.length === 1) {
      const [file] = files;
      inTurn(() => openDropped(file));
    }
  });
}

function whenChosen(id, action) {
  $(id).addEventListener('change', (event) => {
    const [file] = event.target.files;
    if (file) inTurn(() => action(file));
    event.target.value = '';
  });
}

async function start() {
  document.body.dataset.pending = '0';
  watchDrops();
  whenChosen('open-rom', openRom);
  whenChosen('apply-patch', applyPatch);
  $('team').addEventListener('change', () => { say(''); loadCurrentTeam(); });
  $('save').addEventListener('click', saveTeam);
  $('download-rom').addEventListener('click', () => download(core.romBytes(), rom.name));
  $('download-ips').addEventListener('click', () => downloadPatch('ips'));
  $('download-bps').addEventListener('click', () => downloadPatch('bps'));
  // The browser's own question when the tab is closed or reloaded with work not downloaded.
  window.addEventListener('beforeunload', (event) => {
    if (!undownloaded) return;
    event.preventDefault();
    event.returnValue = '';
  });
  try {
    await starting;
  } catch (error) {
    say(loadFailure(error));
    document.body.dataset.ready = 'failed';
    return;
  }
  $('open-rom').disabled = false;
  performance.mark('zelvano-ready');
  document.body.dataset.ready = 'true';
  portraitsDecoded.catch((error) => {
    $('open-rom').disabled = true;
    say(loadFailure(error));
    document.body.dataset.ready = 'failed';
  });
  // Kept for offline use once the page works; a browser without service workers just goes on.
  navigator.serviceWorker?.register('service_worker.js').catch(() => {});
}

start();
