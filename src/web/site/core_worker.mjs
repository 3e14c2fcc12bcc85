// The core's home: every piece of work on a file (opening it, its sums, making and applying
// patches) runs here, off the page's thread, so the page answers input throughout. The page
// hands over the compiled module, then asks by message: { id, op, ...arguments }; each answer is
// { id, result } or { id, failed }, and a long read sends { id, progress: [done, total] } first.
// A worker holds one core, and in it one editing session for as long as it lives; the page gives
// it up (to cancel, or to return the memory a large file made the core grow to) and starts
// another, putting the ROM back.

let core;
let session;  // the core's WorkerSession, made once the core has started

// Reads `file` whole, saying how far it has got every so often.
async function readFile(file, id) {
  const bytes = new Uint8Array(file.size);
  const reader = file.stream().getReader();
  let at = 0;
  let said = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    if (at + value.length > bytes.length) throw new Error(`${file.name} changed while it was read`);
    bytes.set(value, at);
    at += value.length;
    const now = performance.now();
    if (now - said > 50) {
      said = now;
      postMessage({ id, progress: [at, bytes.length] });
    }
  }
  return at === bytes.length ? bytes : bytes.subarray(0, at);
}

const bytesOf = async (blob) => new Uint8Array(await blob.arrayBuffer());

// Each operation the page may ask for; what it returns is the answer's result.
const operations = {
  // `name` is the file's name as the page shows it; `member` names the ROM to take out of an
  // archive, "" letting its content tell.
  async open({ file, name, team, headerless, member = '' }, id) {
    return session.open(await readFile(file, id), name, team, headerless, member);
  },
  readTeam: ({ team }) => session.readTeam(team),
  // Save Team's rule, into the team shown; says too whether any byte changed, and the count.
  save: ({ team, texts }) => session.saveTeam(team, texts),
  // What the patch would change, under each way of reading it the user may choose; nothing written.
  async previewPatch({ file, name }, id) { return session.previewPatch(await readFile(file, id), name); },
  // `placement` is the chosen reading's, "" for the core's own; `romName` names the ROM in the
  // layout line the answer carries.
  async applyPatch({ file, name, placement, romName }, id) {
    return session.applyPatch(await readFile(file, id), name, placement, romName);
  },
  makePatch: ({ format }) => session.makePatch(format),
  romBytes: () => session.romBytes(),
  // The ROM as edited, kept outside the core, so that a new core can be given it back.
  keep: () => new Blob([session.romBytes()]),
  // `openedHeaderless` is the layout the ROM was opened in, `headerless` the one it is read in now.
  async restore({ opened, edited, openedHeaderless, headerless, team }) {
    session.restore(await bytesOf(opened), await bytesOf(edited), openedHeaderless, headerless, team);
    return true;
  },
};

// Byte arrays in an answer are handed over, not copied.
function transferables(result) {
  if (result instanceof Uint8Array) return [result.buffer];
  if (result?.bytes instanceof Uint8Array) return [result.bytes.buffer];
  return [];
}

async function answer({ data: { id, op, ...args } }) {
  try {
    const result = await operations[op](args, id);
    postMessage({ id, result, memory: core.memoryBytes() }, transferables(result));
  } catch (error) {
    postMessage({ id, failed: String(error?.message ?? error), memory: core.memoryBytes() });
  }
}

// The core's loader is fetched at once, while the page hands over the compiled module in the
// first message; the answer to it says the core is ready, or why it could not be started.
// Later messages wait for the core.
const loader = import('./zelvano_web.mjs').then(({ default: ZelvanoCore }) => ZelvanoCore, () => {
  throw new Error('zelvano_web.mjs could not be fetched');
});
let started;

async function start({ module }) {
  let ZelvanoCore;
  try {
    ZelvanoCore = await loader;
  } catch (error) {
    postMessage({ loadFailed: error.message });
    throw error;
  }
  try {
    core = await new Promise((resolve, reject) => {
      ZelvanoCore({
        instantiateWasm(imports, done) {
          WebAssembly.instantiate(module, imports).then((instance) => done(instance, module), reject);
          return {};
        },
      }).then(resolve, reject);
    });
  } catch (error) {
    postMessage({ loadFailed: `zelvano_web.wasm could not be started (${error.message})` });
    throw error;
  }
  session = new core.WorkerSession();
  postMessage({ ready: true });
}

addEventListener('message', (message) => {
  if (!started) {
    started = start(message.data);
    started.catch(() => {});
    return;
  }
  started.then(() => answer(message));
});
