// Keeps the site for use offline, one build at a time: the build's files are kept when the worker
// is installed, and every request is answered from them at once, so a network that never
// answers costs nothing. A new build has a new worker (its version differs): it keeps the new
// files beside the old ones and waits; the page announces it and, when the user agrees, it takes
// over and the page reloads.
const VERSION = '@SITE_VERSION@';  // the build's files' digest, written in by the build
const CACHE = `zelvano-site-${VERSION}`;
const FILES = [
  './', 'app.mjs', 'core_worker.mjs', 'zelvano_web.mjs', 'zelvano_web.wasm',
  'portraits.bin.gz', 'manifest.webmanifest', 'icons/32.png', 'icons/256.png', 'icons/icon.svg',
];

// The files are asked for with their validators, so those the page has just fetched come from
// the browser's own cache (the server answers "not modified") rather than over again.
self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'no-cache' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) if (name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The page is kept as './'; asked for by its own name it is the same file.
  const page = new URL('index.html', self.registration.scope).href;
  const asked = request.url.split(/[?#]/)[0] === page ? new URL('./', self.registration.scope).href : request;
  event.respondWith((async () => {
    const kept = await (await caches.open(CACHE)).match(asked, { ignoreSearch: true });
    return kept ?? fetch(request);
  })());
});
