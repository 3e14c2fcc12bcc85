// Keeps the site for use offline: every file is cached when the worker is installed, and each
// request goes to the network first (so a new build is seen at once) and to the cache when the
// network cannot answer.
const CACHE = 'zelvano-site';
const FILES = [
  './', 'index.html', 'app.mjs', 'style.css', 'zelvano_core.mjs', 'zelvano_core.wasm', 'portraits.bin',
  'manifest.webmanifest', 'icons/32.png', 'icons/256.png', 'icons/icon.svg',
];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => { event.waitUntil(self.clients.claim()); });

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    try {
      const response = await fetch(request);
      if (response.ok) await cache.put(request, response.clone());
      return response;
    } catch {
      const kept = await cache.match(request, { ignoreSearch: true });
      if (kept) return kept;
      throw new TypeError(`${request.url} is not kept for offline use`);
    }
  })());
});
