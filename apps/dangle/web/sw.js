// The page's service worker: keeps this build's files so the game starts offline once loaded.
// The cache is named after the build's stamp (written in at build time); a new build fills a new
// cache and removes the old ones. Requests for the game's files are answered from the cache, then
// the network; anything else goes to the network.
var CACHE = "dangle-@BUILD_STAMP@";
var FILES = ["./", "index.html", "dangle.js", "dangle.wasm", "dangle.data", "daily-worker.js", "manifest.webmanifest",
             "icon.svg", "icon-192.png", "icon-512.png"];

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(FILES); })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.indexOf("dangle-") === 0 && n !== CACHE; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener("fetch", function (event) {
  if (event.request.method !== "GET") return;
  var url = new URL(event.request.url);
  if (url.origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    // The address's query (?level=, ?seed=) does not change the file.
    return cache.match(event.request, { ignoreSearch: true }).then(function (hit) {
      return hit || fetch(event.request);
    });
  }));
});
