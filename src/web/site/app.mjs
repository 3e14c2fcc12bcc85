// The page: the window's controls in a browser, every rule of the records and the parser left
// to the core (WebAssembly), which keeps the ROM in its in-memory file system.
import ZelvanoCore from './zelvano_core.mjs';

const $ = (id) => document.getElementById(id);

const fields = [];   // the 20 inputs, record order
const portraits = [];  // the 5 images
const pictures = new Map();  // "team/0N" -> object URL of the portrait, fetched once at load
let core;
let names;  // the core's vocabulary: { teams, stats, members }
let romName = 'rom.nes';
let shownTeam = null;  // the team whose values the fields were last read from

function say(text) { $('alert').textContent = text; }

// Files are read asynchronously; actions on them run one after another, in the order the user
// asked, and body[data-pending] says how many are still to run.
let queue = Promise.resolve();
let pending = 0;
function inTurn(work) {
  document.body.dataset.pending = String(++pending);
  queue = queue.then(work).catch((error) => say(String(error))).finally(() => {
    document.body.dataset.pending = String(--pending);
  });
}

function buildForm() {
  const rows = $('members');
  for (let member = 1; member <= names.members; ++member) {
    const row = document.createElement('tr');
    const cell = document.createElement('td');
    const img = document.createElement('img');
    img.alt = `Member ${member} portrait`;
    img.setAttribute('aria-label', `Member ${member} portrait`);
    cell.append(img);
    row.append(cell);
    portraits.push(img);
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
  const count = core.changedValues();
  $('changed').textContent = count < 0 ? '' : count === 1 ? '1 value changed' : `${count} values changed`;
}

function enableControls() {
  for (const id of ['team', 'save', 'download-rom', 'download-ips', 'download-bps', 'apply-patch']) $(id).disabled = false;
  $('apply-patch-label').classList.remove('disabled');
  for (const input of fields) input.disabled = false;
}

// Reads the selected team; on failure the fields keep what they showed and saving is refused.
function loadCurrentTeam() {
  const team = $('team').selectedIndex;
  shownTeam = null;
  const read = core.readTeam(team);
  if (!read.ok) {
    say(read.error);
    return false;
  }
  read.values.forEach((value, k) => { fields[k].value = String(value); });
  shownTeam = team;
  const folder = names.teams[team].toLowerCase();
  portraits.forEach((img, m) => { img.src = pictures.get(`${folder}/0${m + 1}`) ?? ''; });
  return true;
}

async function openRom(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  say('');
  romName = file.name;
  core.openRom(bytes);
  enableControls();
  loadCurrentTeam();
  showChanged();
}

function saveTeam() {
  const team = $('team').selectedIndex;
  if (shownTeam !== team) {
    say(core.notShownTeam(team));
    return;
  }
  const written = core.writeTeam(team, fields.map((input) => input.value));
  if (!written.ok) {
    say(written.error);
    return;
  }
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
}

function stem(name) { return name.replace(/\.[^.]*$/, '') || name; }

function downloadPatch(format) {
  const made = core.makePatch(format);
  if (!made.ok) {
    say(made.error);
    return;
  }
  say('');
  download(made.bytes, `${stem(romName)}.${format}`);
}

async function applyPatch(file) {
  const applied = core.applyPatch(new Uint8Array(await file.arrayBuffer()));
  if (!applied.ok) {
    say(`${file.name}: ${applied.error}`);
    return;
  }
  say('');
  loadCurrentTeam();
  showChanged();
}

// Every portrait is fetched once, now, so that the page makes no request after it has loaded.
async function fetchPortraits() {
  const jobs = [];
  for (const team of names.teams)
    for (let m = 1; m <= names.members; ++m) {
      const key = `${team.toLowerCase()}/0${m}`;
      jobs.push(fetch(`img/${key}.bmp`).then((r) => (r.ok ? r.blob() : null))
        .then((blob) => { if (blob) pictures.set(key, URL.createObjectURL(blob)); }));
    }
  await Promise.all(jobs);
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
    if (files.length === 1) inTurn(() => openRom(files[0]));
  });
}

async function start() {
  // The names come from the core, so the form and the portraits wait for it.
  core = await ZelvanoCore();
  names = core.vocabulary();
  buildForm();
  await fetchPortraits();
  $('open-rom').addEventListener('change', (event) => {
    const [file] = event.target.files;
    if (file) inTurn(() => openRom(file));
    event.target.value = '';
  });
  $('team').addEventListener('change', () => { say(''); loadCurrentTeam(); });
  $('save').addEventListener('click', saveTeam);
  $('download-rom').addEventListener('click', () => download(core.romBytes(), romName));
  $('download-ips').addEventListener('click', () => downloadPatch('ips'));
  $('download-bps').addEventListener('click', () => downloadPatch('bps'));
  $('apply-patch').addEventListener('change', (event) => {
    const [file] = event.target.files;
    if (file) inTurn(() => applyPatch(file));
    event.target.value = '';
  });
  $('apply-patch-label').classList.add('disabled');
  watchDrops();
  document.body.dataset.pending = '0';
  document.body.dataset.ready = 'true';
}

start();
