// Keeps the whole build for offline play. Each build stamps its own cache name: a new build is
// fetched into a fresh cache when it is served, takes over, and the old cache is deleted.
const CACHE = "rollpaint-@BUILD@";
const FILES = [
  "./", "index.html", "rollpaint.js", "rollpaint.wasm", "rollpaint.data", "manifest.webmanifest",
  "icons/rollpaint-64.png", "icons/rollpaint-128.png", "icons/rollpaint-256.png",
  "icons/rollpaint-512.png",
];

// Each file is checked with the server rather than taken from the browser's HTTP cache unseen, so
// a new build never caches an old file; one the page is fetching or has just fetched comes back as
// "not modified", so a first visit downloads the build once, not again for the worker.
self.addEventListener("install", (event) => {
  event.waitUntil(
    caches.open(CACHE)
      .then((cache) => cache.addAll(FILES.map((f) => new Request(f, {cache: "no-cache"}))))
      .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(
        names.filter((n) => n.startsWith("rollpaint-") && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

// The build's own files come from the cache (the whole build is one version); anything else goes
// to the network.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  const url = new URL(event.request.url);
  if (url.origin !== self.location.origin) return;
  const key = url.pathname.endsWith("/") ? new Request("./") : new Request(url.pathname);
  event.respondWith(
    caches.open(CACHE)
      .then((cache) => cache.match(key, {ignoreSearch: true}))
      .then((hit) => hit || fetch(event.request)));
});
