// The page: the window's controls in a browser, every rule of the records, the parser, the
// checks and the texts left to the core (WebAssembly). Work on a file runs in a worker of its
// own (core_worker.mjs), whose core keeps the ROM in its in-memory file system; a second core,
// here, answers at once what needs no file (the names, a field's rules, a size, a signature),
// so the page's own thread is never held up by a file. The page keeps only what it shows,
// whether the work has been downloaded, and the ROM's files to give a new worker.

const $ = (id) => document.getElementById(id);

const fields = [];  // the 20 inputs, record order
const portraits = [];  // the 5 canvases
let pictures = [];  // 25 decoded portraits, team by team
let names;  // the core's vocabulary: { teams, stats, members }
let rules;  // the core on the page's thread, which holds no file
let typedCharacters = null;  // what a field takes as typed, by the core's rule, once asked
// The ROM in memory, or null before one is opened: { name (as shown; "game.zip:Game (J).nes" for
// one taken out of an archive), saveName (the name it is saved under), openedHeaderless and
// headerless (the layout it was opened in, and the one it is read in now, which a patch may have
// changed: for a new worker), file (as opened), kept (a Blob of the ROM as edited, or null while
// it is the file as opened), keptNow (whether `kept` is the ROM as it stands in the core) }.
let rom = null;
let shownTeam = null;  // the team whose values the fields were last read from
let shownTexts = null;  // the fields' texts as read or saved, to tell typed values apart
let undownloaded = false;  // the ROM in memory holds changes no download has carried away

// Past this size of the core's memory, the core is started again once its work is done, so that
// the memory one large file took is given back.
const MEMORY_KEPT = 64 * 2 ** 20;
// A task that takes longer than this shows its progress and can be cancelled.
const MOMENT_MS = 250;

// Says `message`: a text, or the core's sentence about a file, { name, rest }, whose name is
// drawn cut to the width, whole in its tooltip.
function say(message) {
  if (typeof message === 'string') $('alert').textContent = message;
  else $('alert').replaceChildren(...named(message));
}

// The core's sentence about a file, its name drawn as the page shows names.
const named = ({ name, rest }) => [nameOf(name), rest];

// A file name as the page shows it: one line, cut with an ellipsis when too long, the whole name
// in its tooltip and its text.
function nameOf(name) {
  const span = document.createElement('span');
  span.className = 'name';
  span.textContent = name;
  span.title = name;
  return span;
}

// A file of the site that could not be fetched: the page cannot work without it.
class LoadError extends Error {}
// The task the user cancelled.
class Cancelled extends Error {}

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

// The module is compiled once, as it downloads, and given to every core the page starts.
const compiled = fetchOk('zelvano_web.wasm').then((response) => WebAssembly.compileStreaming(response).catch((error) => {
  throw new LoadError(`zelvano_web.wasm could not be started (${error.message})`);
}));
compiled.catch(() => {});  // reported by the core that waits for it

// The core on the page's thread. Its module is the one compiled above; its loader is read
// meanwhile; a failure names the file.
async function loadRules() {
  let ZelvanoCore;
  try {
    ({ default: ZelvanoCore } = await import('./zelvano_web.mjs'));
  } catch {
    throw new LoadError('zelvano_web.mjs could not be fetched');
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

// One core in its worker. `ready` resolves to what the core said on starting; `call` asks it for
// an operation and resolves to the answer's result; `stop` gives the worker up, and every call
// still waiting fails with Cancelled.
class Core {
  constructor() {
    this.calls = new Map();
    this.next = 1;
    this.memory = 0;
    this.worker = new Worker(new URL('core_worker.mjs', import.meta.url), { type: 'module' });
    this.ready = new Promise((resolve, reject) => {
      this.started = resolve;
      this.failed = reject;
    });
    this.worker.addEventListener('error', () => this.failed(new LoadError('core_worker.mjs could not be fetched')));
    this.worker.addEventListener('message', ({ data }) => this.heard(data));
    compiled.then((module) => this.worker.postMessage({ module }), this.failed);
  }

  heard(data) {
    if (data.ready) this.started(data.ready);
    if (data.loadFailed) this.failed(new LoadError(data.loadFailed));
    const call = this.calls.get(data.id);
    if (!call) return;
    if (data.progress) {
      call.progress?.(...data.progress);
      return;
    }
    this.calls.delete(data.id);
    if ('memory' in data) this.memory = data.memory;
    if ('failed' in data) call.reject(new Error(data.failed));
    else call.resolve(data.result);
  }

  call(op, args = {}, progress = null) {
    const id = this.next++;
    return new Promise((resolve, reject) => {
      this.calls.set(id, { resolve, reject, progress });
      this.worker.postMessage({ id, op, ...args });
    });
  }

  stop() {
    this.worker.terminate();
    for (const call of this.calls.values()) call.reject(new Cancelled());
    this.calls.clear();
  }
}

let core;  // the worker's core
let current;  // resolves to the worker's core once it has started and holds the ROM in memory
const ask = async (op, args, progress) => (await current).call(op, args, progress);

// Starts a new core in place of the one there, which is given up at once, and gives it the ROM
// in memory as last kept, with the team shown. The ROM is kept first by the caller (keepRom)
// while the core can answer.
function restartCore() {
  core?.stop();
  const next = new Core();
  core = next;
  current = next.ready.then(async () => {
    if (rom) {
      await next.call('restore', {
        opened: rom.file, edited: rom.kept ?? rom.file, openedHeaderless: rom.openedHeaderless, headerless: rom.headerless, team: shownTeam,
      });
    }
    return next;
  });
  current.catch(() => {});
  return current;
}

// Keeps the ROM as edited outside the core, so a new core can be given it back.
async function keepRom() {
  if (!rom || rom.keptNow) return;
  rom.kept = await ask('keep');
  rom.keptNow = true;
}

// The portraits travel as one small file: the bitmaps one after another, team by team, each
// saying its size, compressed with gzip (a host that already undid the compression sends the
// bitmaps as they are). They are decoded once the core has started, and counted by its
// vocabulary.
async function decodePortraits() {
  let all = new Uint8Array(await (await fetchOk('portraits.bin.gz')).arrayBuffer());
  if (all[0] === 0x1f && all[1] === 0x8b) {
    try {
      all = new Uint8Array(await new Response(new Blob([all]).stream().pipeThrough(new DecompressionStream('gzip'))).arrayBuffer());
    } catch {
      throw new LoadError('portraits.bin.gz is damaged');
    }
  }
  const decoded = [];
  for (let at = 0; at + 6 <= all.length;) {
    const size = (all[at + 2] | all[at + 3] << 8 | all[at + 4] << 16 | all[at + 5] << 24) >>> 0;
    if (size < 6 || at + size > all.length) throw new LoadError('portraits.bin.gz is damaged');
    decoded.push(createImageBitmap(new Blob([all.subarray(at, at + size)], { type: 'image/bmp' })));
    at += size;
  }
  try {
    return await Promise.all(decoded);
  } catch {
    throw new LoadError('portraits.bin.gz is damaged');
  }
}

// The page is ready once the core on its thread is. The worker starts after that (its loader
// comes from the browser's cache by now), and the portraits are decoded then, as they are first
// drawn when a ROM is opened; whatever acts on a ROM waits for both (`loaded`).
// The script runs as soon as it arrives (it is async), so the core starts while the page is
// still parsed; what touches the page waits for it.
const parsed = document.readyState === 'loading'
  ? new Promise((resolve) => document.addEventListener('DOMContentLoaded', resolve, { once: true }))
  : Promise.resolve();
const starting = Promise.all([loadRules(), parsed]).then(([loadedRules]) => {
  rules = loadedRules;
  names = rules.vocabulary();
  buildForm();  // the names come from the core, so the form waits for it
});
let saidReady;
const ready = new Promise((resolve) => { saidReady = resolve; });
const workerStarted = ready.then(restartCore);
const portraitsDecoded = ready.then(decodePortraits).then((decoded) => {
  if (decoded.length !== names.teams.length * names.members) throw new LoadError('portraits.bin.gz is damaged');
  pictures = decoded;
});
const loaded = Promise.all([starting, workerStarted, portraitsDecoded]);
loaded.catch(() => {});  // a failure is shown by start() and by each action that waited

function loadFailure(error) {
  return error instanceof LoadError ? `The editor could not be loaded: ${error.message}. Reload the page to try again.` : String(error);
}

// Files are read asynchronously; actions run one after another, in the order the user asked,
// once the core has loaded (a file dropped early waits for it), and body[data-pending] says how
// many are still to run.
let queue = Promise.resolve();
let pending = 0;
function inTurn(work) {
  document.body.dataset.pending = String(++pending);
  const report = (error) => { if (!(error instanceof Cancelled)) say(loadFailure(error)); };
  queue = queue.then(() => loaded).then(work).catch(report).then(giveBackMemory).catch(report).finally(() => {
    document.body.dataset.pending = String(--pending);
  });
}

// --- Work that may take long: its progress, its cancelling, and the memory it leaves. ---

let cancelTask = null;  // set while a task runs

// Runs the core's operation `op` as a task the user sees: after a moment its progress shows
// (`label`, and how much of the file is read), with Cancel, which gives the core up and starts
// another holding the ROM as it was before the task. Resolves to the operation's result;
// throws Cancelled.
async function task(label, op, args) {
  await keepRom();
  const busy = $('busy');
  const bar = $('progress');
  bar.removeAttribute('value');
  $('busy-label').textContent = label;
  const shown = setTimeout(() => { busy.hidden = false; }, MOMENT_MS);
  let cancelled = false;
  cancelTask = () => {
    cancelled = true;
    restartCore();
    say(rom ? `${label}: cancelled. The ROM in memory is as it was.` : `${label}: cancelled.`);
  };
  try {
    return await ask(op, args, (done, total) => {
      if (done < total) {
        bar.max = total;
        bar.value = done;
      } else {
        bar.removeAttribute('value');  // read: the core's own work, of no known length, follows
      }
    });
  } catch (error) {
    if (cancelled) throw new Cancelled();
    throw error;
  } finally {
    clearTimeout(shown);
    busy.hidden = true;
    cancelTask = null;
  }
}

// Once an action is done, or has failed, a core that grew large for it is started again,
// holding the ROM, so that the tab does not keep the memory one large file took.
async function giveBackMemory() {
  if (!core || core.memory <= MEMORY_KEPT) return;
  await keepRom();
  await restartCore();
}

// --- The form. ---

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
      input.autocomplete = 'off';
      input.setAttribute('aria-label', `Member ${member} ${stat}`);
      watchField(input);
      td.append(input);
      row.append(td);
      fields.push(input);
    }
    rows.append(row);
  }
  for (const team of names.teams) $('team').append(new Option(team, team));
}

// As the window's field, by the core's rules: typed characters are only those it takes (a
// pasted or dropped text goes in whole); Up and Down step the value by 1 within 0 to 255, a
// text that is no number counting as 0; on leaving it, a number outside 0 to 255 becomes the
// nearer bound, and a text that is no number stays as it is.
function watchField(input) {
  input.addEventListener('beforeinput', (event) => {
    if (event.inputType === 'insertText' && event.data && [...event.data].some((c) => !typed().includes(c)))
      event.preventDefault();
  });
  input.addEventListener('keydown', (event) => {
    const steps = { ArrowUp: 1, ArrowDown: -1 }[event.key];
    if (!steps || event.altKey || event.ctrlKey || event.metaKey) return;
    event.preventDefault();
    input.value = rules.stepField(input.value, steps);
  });
  input.addEventListener('blur', () => {
    const left = rules.leaveField(input.value);
    if (left !== input.value) input.value = left;
  });
}

// The characters a field takes as typed, for the browser's locale (whose decimal point the
// window's fields take too); asked once, when first needed.
function typed() {
  if (typedCharacters === null) {
    const point = new Intl.NumberFormat().formatToParts(1.5).find((part) => part.type === 'decimal')?.value ?? '';
    typedCharacters = String.fromCodePoint(...rules.typedFieldCharacters(point.codePointAt(0) ?? 0));
  }
  return typedCharacters;
}

const typedUnsaved = () => shownTexts !== null && fields.some((input, k) => input.value !== shownTexts[k]);

// Whether the user lets the values typed and not saved go, to `what` (asked only when there are some).
function letTypedGo(what) {
  if (!typedUnsaved()) return true;
  return window.confirm(`The values typed for ${names.teams[shownTeam]} have not been saved. ${what} and lose them?`);
}

// The core's count of changed values ("1 value changed"), or "" when it cannot count them.
function showChanged(count) { $('changed').textContent = count; }

function enableControls() {
  for (const id of ['team', 'save', 'rom-name', 'download-rom', 'download-ips', 'download-bps', 'apply-patch']) $(id).disabled = false;
  for (const input of fields) input.disabled = false;
}

function showTeam(team, values) {
  values.forEach((value, k) => { fields[k].value = String(value); });
  shownTeam = team;
  shownTexts = fields.map((input) => input.value);
  portraits.forEach((canvas, m) => {
    const picture = pictures[team * names.members + m];
    canvas.width = picture.width;
    canvas.height = picture.height;
    canvas.getContext('2d').drawImage(picture, 0, 0);
  });
}

// Reads the selected team; on failure the fields keep what they showed and saving is refused.
async function loadCurrentTeam() {
  const team = $('team').selectedIndex;
  const read = await ask('readTeam', { team });
  if (!read.ok) {
    shownTeam = null;
    shownTexts = null;
    say(read.error);
    return false;
  }
  showTeam(team, read.values);
  return true;
}

// The team the user picked, once any typed values may go; otherwise the selection goes back.
// When the team cannot be read, the list goes back to the team shown before, read again (its
// values were let go for the other), so that the list always names the team on screen.
async function selectTeam() {
  const team = $('team').selectedIndex;
  const before = shownTeam;
  if (before !== null && team !== before && !letTypedGo(`Show ${names.teams[team]}`)) {
    $('team').selectedIndex = before;
    return;
  }
  say('');
  if (await loadCurrentTeam() || before === null) return;
  $('team').selectedIndex = before;
  await loadCurrentTeam();  // read, it leaves the alert saying why the other could not be
}

function showSums(row, sums) {
  $(row).hidden = !sums;
  if (!sums) return;
  const [size, crc, sha] = $(row).querySelectorAll('td');
  size.textContent = `${sums.size.toLocaleString('en')} bytes`;
  crc.textContent = sums.crc32;
  sha.textContent = sums.sha1;
}

// The name a downloaded ROM gets unless the user gives another: the opened file's, marked as
// edited, so that it is not taken for the original.
function editedName(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? `${name.slice(0, dot)}-edited${name.slice(dot)}` : `${name}-edited.nes`;
}

// Shows what the ROM is, in the core's words, beside its sums.
function showHeader(name, lines) {
  $('header').hidden = false;
  $('header-caption').replaceChildren('What ', nameOf(name), ' is');
  $('header-lines').replaceChildren(...lines.map(({ label, text }) => {
    const row = document.createElement('tr');
    const head = document.createElement('th');
    head.scope = 'row';
    head.textContent = label;
    const value = document.createElement('td');
    value.textContent = text;
    row.append(head, value);
    return row;
  }));
}

// Shows the modal window `dialog` and waits for the user: resolves to what `answer()` gives on the
// button `yes`, or null on the button `no` or Escape. The focus goes to `focus`, and back to
// `back` (where it was before) once the window closes.
function modal(dialog, yes, no, answer, back, focus) {
  return new Promise((resolve) => {
    const close = (value) => {
      dialog.removeEventListener('cancel', cancelled);
      $(yes).onclick = null;
      $(no).onclick = null;
      dialog.close();
      if (back?.isConnected && back !== document.body) back.focus({ preventScroll: true });
      else document.activeElement?.blur();
      resolve(value);
    };
    const cancelled = (event) => {
      event.preventDefault();
      close(null);
    };
    dialog.addEventListener('cancel', cancelled);
    $(yes).onclick = () => close(answer());
    $(no).onclick = () => close(null);
    dialog.showModal();
    focus.focus();
  });
}

// Asks which of the ROMs `choices` in the archive to open (`message`, the core's, says why): resolves
// to the one chosen on Open, or null on Cancel (or Escape). The focus goes to the list, and back
// to where it was once the window closes.
function askWhichRom(message, choices) {
  const dialog = $('choose-rom');
  const back = document.activeElement;
  $('choose-title').replaceChildren(...named(message));
  const list = $('choose-list');
  list.replaceChildren(list.querySelector('legend'), ...choices.map((choice, k) => {
    const label = document.createElement('label');
    const radio = document.createElement('input');
    radio.type = 'radio';
    radio.name = 'rom-choice';
    radio.value = String(k);
    radio.checked = k === 0;
    label.append(radio, ` ${choice}`);
    return label;
  }));
  return modal(dialog, 'choose-open', 'choose-cancel', () => choices[Number(list.querySelector('input:checked').value)],
    back, list.querySelector('input:checked'));
}

// The first `size` bytes of `file` (all of a shorter one).
async function headOf(file, size) { return new Uint8Array(await file.slice(0, size).arrayBuffer()); }

// Opens `file` as the ROM when the core takes it for the selected team; otherwise the ROM in
// memory, its name, the fields and the count stay as they were. What the file's size and first
// bytes already refuse is refused before anything is asked. A ZIP archive or a gzip file is
// opened for the ROM inside it; where it holds several, the user chooses one.
async function openRom(file) {
  const name = rules.shownName(file.name);
  const team = $('team').selectedIndex;
  const headerless = $('headerless').checked;  // read at each open: the layout this file is opened in
  const refused = rules.checkOpening(await headOf(file, rules.fileHeadSize), name, file.size, team, headerless);
  if (!refused.ok) {
    say(refused.error);
    return;
  }
  if (!letTypedGo(`Open ${name}`)) return;
  if (undownloaded && !window.confirm(`The changes to ${rom.name} have not been downloaded. Open ${name} and lose them?`)) return;
  const focusWasHere = document.activeElement === $('open-rom') || document.activeElement === document.body;
  let opened = await task(`Opening ${name}`, 'open', { file, name, team, headerless });
  if (!opened.ok && opened.choices) {
    const member = await askWhichRom(opened.error, opened.choices);
    if (member === null) return;
    opened = await task(`Opening ${name}`, 'open', { file, name, team, headerless, member });
  }
  if (!opened.ok) {
    say(opened.error);
    return;
  }
  say('');
  const { name: romName, saveName } = opened;
  rom = { name: romName, saveName, openedHeaderless: headerless, headerless, file, kept: null, keptNow: true };
  undownloaded = false;
  enableControls();
  showTeam(team, opened.values);
  $('rom-name').value = editedName(saveName);
  $('sums').hidden = false;
  $('sums-caption').replaceChildren(nameOf(romName), ' as opened');
  $('layout').replaceChildren(...named(opened.layout));
  showSums('sums-file', opened.file);
  showSums('sums-data', opened.data);
  showHeader(romName, opened.info);
  showChanged(opened.count);
  // The next Tab reaches the first field, before the actions.
  if (focusWasHere) $('characters').focus({ preventScroll: true });
}

// Save Team's rule; true when the values shown are in the ROM in memory.
async function saveTeam() {
  const team = $('team').selectedIndex;
  const texts = fields.map((input) => input.value);
  // The core refuses values that were not read from this team.
  const saved = await ask('save', { team, texts });
  if (!saved.ok) {
    say(saved.error);
    return false;
  }
  shownTexts = texts;
  if (saved.changed) {
    undownloaded = true;
    rom.keptNow = false;
  }
  say('');
  showChanged(saved.count);
  return true;
}

// A download carries what is on screen: values typed and not saved are saved first by Save
// Team's rule, and a value it refuses stops the download with its alert.
async function saveTyped() { return !typedUnsaved() || saveTeam(); }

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

async function downloadRom() {
  if (!(await saveTyped())) return;
  const bytes = await task('Preparing the ROM', 'romBytes');
  download(bytes, $('rom-name').value.trim() || editedName(rom.saveName));
}

async function downloadPatch(format) {
  if (!(await saveTyped())) return;
  const made = await task(`Making the ${format.toUpperCase()} patch`, 'makePatch', { format });
  if (!made.ok) {
    say(made.error);
    return;
  }
  say('');
  download(made.bytes, `${stem(rom.saveName)}.${format}`);
}

// One reading of a patch as the preview lists it: what it would change, then what it says of
// the file it was made for; or why it cannot be applied that way.
function readingList(reading) {
  const parts = [];
  if (reading.error) {
    const failed = document.createElement('p');
    failed.className = 'failed';
    failed.textContent = reading.error;
    return [failed];
  }
  const list = document.createElement('ul');
  for (const line of reading.lines) {
    const item = document.createElement('li');
    item.textContent = line;
    list.append(item);
  }
  parts.push(list);
  for (const line of reading.about) {
    const about = document.createElement('p');
    about.textContent = line;
    parts.push(about);
  }
  return parts;
}

// Shows what the patch `name` would do, as the core read it, and waits for the user: resolves
// to the chosen reading's `placement` on Apply, or null on Cancel (or Escape). Where the core
// gives two readings (an IPS, which cannot tell which header it was made for, whose other
// reading changes the team records differently), each is listed to choose from, the first
// (as written) chosen. The focus goes to the preview, and back to where it was once it closes.
function askToApply(name, readings) {
  const dialog = $('preview');
  const back = document.activeElement;  // the body after a drop
  $('preview-title').replaceChildren('Apply ', nameOf(name), '?');
  const shown = $('preview-readings');
  if (readings.length === 1) {
    shown.replaceChildren(...readingList(readings[0]));
  } else {
    const choice = document.createElement('fieldset');
    const legend = document.createElement('legend');
    legend.textContent = 'Which header was the patch made for?';
    choice.append(legend);
    // As written unless that reading cannot be applied; the core refuses a patch with no reading that can.
    const chosen = readings.findIndex((reading) => !reading.error);
    readings.forEach((reading, k) => {
      const label = document.createElement('label');
      const radio = document.createElement('input');
      radio.type = 'radio';
      radio.name = 'reading';
      radio.value = String(k);
      radio.checked = k === chosen;
      radio.disabled = Boolean(reading.error);
      label.append(radio, ` ${reading.name}:`);
      const item = document.createElement('div');
      item.append(label, ...readingList(reading));
      choice.append(item);
    });
    shown.replaceChildren(choice);
  }
  return modal(dialog, 'preview-apply', 'preview-cancel', () => {
    const chosen = shown.querySelector('input[name="reading"]:checked');
    return readings[chosen ? Number(chosen.value) : 0].placement;
  }, back, $('preview-apply'));
}

// Applies the patch in `file` to the ROM in memory: the one way a patch reaches it, chosen or
// dropped. What it would change is shown first, and only what the user applies is applied.
async function applyPatch(file) {
  const name = rules.shownName(file.name);
  if (!rom) {
    say(rules.aboutFile(name, 'open a ROM first; the patch is applied to it'));
    return;
  }
  const start = rules.checkPatchStart(await headOf(file, rules.patchStartSize), file.size, name);
  if (!start.ok) {
    say(start.error);
    return;
  }
  if (!letTypedGo(`Apply ${name}`)) return;
  const previewed = await task(`Reading ${name}`, 'previewPatch', { file, name });
  if (!previewed.ok) {
    say(previewed.error);
    return;
  }
  say('');
  const placement = await askToApply(name, previewed.readings);
  if (placement === null) return;
  const applied = await task(`Applying ${name}`, 'applyPatch', { file, name, placement, romName: rom.name });
  if (!applied.ok) {
    say(applied.error);
    return;
  }
  undownloaded = true;
  rom.keptNow = false;
  // The patched ROM is read as its own header says from now on.
  rom.headerless = applied.headerless;
  $('layout').replaceChildren(...named(applied.layout));
  await loadCurrentTeam();
  showChanged(applied.count);
}

// A dropped file is a patch when the core knows its signature, and a ROM to open otherwise.
async function openDropped(file) {
  if (rules.isPatch(new Uint8Array(await file.slice(0, 8).arrayBuffer()))) await applyPatch(file);
  else await openRom(file);
}

// The whole window takes files: a drag that carries any is let drop anywhere, so that the drop
// can open one or say why it does not; any other drag (a text into a field) goes its own way.
function watchDrops() {
  const body = document.body;
  const carriesFiles = (event) => Boolean(event.dataTransfer && [...event.dataTransfer.types].includes('Files'));
  document.addEventListener('dragover', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
    body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => body.classList.remove('dragging'));
  document.addEventListener('drop', (event) => {
    body.classList.remove('dragging');
    if (!carriesFiles(event)) return;
    event.preventDefault();
    const { files } = event.dataTransfer;
    if (files.length === 1) {
      const [file] = files;
      inTurn(() => openDropped(file));
    } else if (files.length > 1) {
      say(`${files.length} files were dropped; the editor takes one file at a time. Drop a single .nes file (or a .zip or .gz holding one), or a single .ips or .bps patch.`);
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

// Shown once a newer site is kept by the service worker: this page goes on with the one it has
// until the user asks for the new one.
function watchUpdates() {
  const worker = navigator.serviceWorker;
  if (!worker) return;
  worker.addEventListener('controllerchange', () => { if (!$('update').hidden) window.location.reload(); });
  worker.register('service_worker.js').then((registration) => {
    $('update-now').addEventListener('click', () => registration.waiting?.postMessage('take-over'));
    const announce = () => { $('update').hidden = false; };
    const watch = (installing) => installing?.addEventListener('statechange', () => {
      if (installing.state === 'installed' && worker.controller) announce();
    });
    if (registration.waiting && worker.controller) announce();
    watch(registration.installing);
    registration.addEventListener('updatefound', () => watch(registration.installing));
  }).catch(() => {});  // a browser without service workers just goes on
}

async function start() {
  document.body.dataset.pending = '0';
  watchDrops();
  whenChosen('open-rom', openRom);
  whenChosen('apply-patch', applyPatch);
  $('team').addEventListener('change', () => inTurn(selectTeam));
  $('save').addEventListener('click', () => inTurn(saveTeam));
  $('download-rom').addEventListener('click', () => inTurn(downloadRom));
  $('download-ips').addEventListener('click', () => inTurn(() => downloadPatch('ips')));
  $('download-bps').addEventListener('click', () => inTurn(() => downloadPatch('bps')));
  $('cancel').addEventListener('click', () => cancelTask?.());
  // The browser's own question when the tab is closed or reloaded with work not downloaded.
  window.addEventListener('beforeunload', (event) => {
    if (!undownloaded && !typedUnsaved()) return;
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
  saidReady();
  // What loads after the page is ready: once it has, the page makes no more requests; failing,
  // it leaves nothing to be opened.
  loaded.then(() => { document.body.dataset.loaded = 'true'; }, () => {});
  Promise.all([workerStarted, portraitsDecoded]).catch((error) => {
    $('open-rom').disabled = true;
    say(loadFailure(error));
    document.body.dataset.ready = 'failed';
  });
  watchUpdates();
}

parsed.then(start);
