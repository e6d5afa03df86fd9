// Carvex's service worker: after the first visit the game starts without a network. It keeps one
// cache per deployment (the files below are the ones this page names; scripts/web/site.py fills
// them in). The game's files carry a content hash in their names and never change, so they are
// answered from the cache; the page itself is asked from the network first (a new deployment is
// picked up at once) and answered from the cache when the network fails.
const VERSION = "CARVEX_VERSION";
const CACHE = 'carvex-' + VERSION;
const FILES = CARVEX_CACHED_FILES;

// The sizes of the game's files: a copy of another size (a deployment half done) is not cached.
const SIZES = CARVEX_FILE_SIZES;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => Promise.all(FILES.map(async (file) => {
    const response = await fetch(file, { cache: 'no-cache' });
    if (!response.ok) throw new Error(file + ': ' + response.status);
    if (SIZES[file] !== undefined && (await response.clone().arrayBuffer()).byteLength !== SIZES[file]) {
      throw new Error(file + ' is not the file of this deployment');
    }
    await cache.put(file, response);
  }))).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  // Older deployments' caches go; this worker serves the open pages at once.
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('carvex-') && n !== CACHE)
                                      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

const hashed = (url) => /\/carvex\.[0-9a-f]{12}\.(js|wasm|data)$/.test(url.pathname);

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  if (hashed(url)) {
    event.respondWith(caches.match(request, { cacheName: CACHE })
      .then((hit) => hit || fetch(request)));
    return;
  }
  // The page and its small files: the network's answer when there is one, else the cached copy.
  // (Anything else, such as downloaded resource updates, goes to the network as it is.)
  const mine = request.mode === 'navigate' || FILES.some((f) => new URL(f, self.location).pathname === url.pathname);
  if (!mine) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok && request.mode === 'navigate') {
      const copy = response.clone();
      caches.open(CACHE).then((cache) => cache.put('./', copy));
    }
    return response;
  }).catch(() => caches.match(request.mode === 'navigate' ? './' : request, { cacheName: CACHE })
    .then((hit) => hit || Response.error())));
});
