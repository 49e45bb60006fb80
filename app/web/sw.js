// The page's service worker: keeps one build of the page in the browser, so a second visit
// opens with the network off.
//
// The build stamps this file (scripts/stamp-web-page.py) with the build's name, a hash of
// its content, and the SHA-256 of each of its files. A new build is a new worker: the browser
// installs it beside the running one, into a cache of its own, and it takes over only when
// the page asks (once everything the page needs is loaded, see index.html) or when no page
// of the old build is open. Files are checked against their hashes before they are kept, so
// a cache holds one build's files or none: never two builds' mixed.
'use strict';

const BUILD = '@RAPPEL_BUILD@';
const FILES = '@RAPPEL_FILES@'; // { 'rappel.wasm': 'sha256 in hex', ... }
const PREFIX = 'rappel-build-';
const CACHE = PREFIX + BUILD;
// Other files the page downloads from its own site (a ?replay= or ?script= named by the
// address): the last good copy of each, for a visit without the network.
const FILES_CACHE = 'rappel-files';

const scope = new URL(self.registration.scope);
const addressOf = (name) => new URL(name, scope).href;

async function sha256(buffer) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
  return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

// Downloads every file of the build, revalidated with the server (a file the page has just
// fetched comes back as "not modified" rather than twice), and keeps them only when each is
// the file this build names.
async function installBuild() {
  const responses = await Promise.all(
    Object.keys(FILES).map(async (name) => {
      const response = await fetch(addressOf(name), { cache: 'no-cache' });
      if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
      const hash = await sha256(await response.clone().arrayBuffer());
      if (hash !== FILES[name]) throw new Error(`${name} is not this build's (the server holds another build)`);
      return [name, response];
    }),
  );
  const cache = await caches.open(CACHE);
  await Promise.all(responses.map(([name, response]) => cache.put(addressOf(name), response)));
}

self.addEventListener('install', (event) => event.waitUntil(installBuild()));

self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys()) if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
      await self.clients.claim();
    })(),
  );
});

// The page says when it holds everything it needs from its build (index.html).
self.addEventListener('message', (event) => {
  if (event.data && event.data.type === 'rappel-take-over') self.skipWaiting();
});

// The build's file a request asks for, or null: a navigation to the page's folder (whatever
// its query) is the page itself.
function buildFileOf(request) {
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length);
  if (request.mode === 'navigate' && (name === '' || name === 'index.html')) return 'index.html';
  return Object.prototype.hasOwnProperty.call(FILES, name) && !url.search ? name : null;
}

async function fromBuild(name, request) {
  const kept = await (await caches.open(CACHE)).match(addressOf(name));
  return kept || fetch(request);
}

// The network first, the last good copy without it.
async function fromNetworkOrCopy(request) {
  const cache = await caches.open(FILES_CACHE);
  try {
    const response = await fetch(request);
    if (response.ok && response.type === 'basic') await cache.put(request, response.clone());
    return response;
  } catch (error) {
    const kept = await cache.match(request);
    if (kept) return kept;
    throw error;
  }
}

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET') return;
  const name = buildFileOf(request);
  if (name) {
    event.respondWith(fromBuild(name, request));
    return;
  }
  if (new URL(request.url).origin === scope.origin && request.url !== addressOf('sw.js'))
    event.respondWith(fromNetworkOrCopy(request));
});
