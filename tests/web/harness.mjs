// What the browser test and the browser benchmark share: a static server for build/web on
// 127.0.0.1, headless Chromium (Debian's, or $RAPPEL_CHROMIUM) rendering WebGL 2 with
// SwiftShader, and a few ways to look into the running page.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

import { chromium } from 'playwright-core';

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const pageDir = path.resolve(process.env.RAPPEL_WEB_PAGE || path.join(repoRoot, 'build/web'));
export const viewport = { width: 540, height: 960 };

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  // Browsers compile WebAssembly while it downloads only when it is served as such.
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

// Served compressed, as any web server would (the page's figures count the gzipped bytes).
const compressed = new Set(['.html', '.js', '.wasm', '.data', '.webmanifest']);
const gzipped = new Map(); // file -> { stamp, data }
function gzipOf(file, data) {
  const { mtimeMs, size } = fs.statSync(file);
  const stamp = `${mtimeMs} ${size}`;
  let kept = gzipped.get(file);
  if (!kept || kept.stamp !== stamp) {
    kept = { stamp, data: zlib.gzipSync(data, { level: 6 }) };
    gzipped.set(file, kept);
  }
  return kept.data;
}

// Serves `root` on 127.0.0.1 at a free port until `close()`. `extra` serves more files by
// address ({ '/input/run.rec': '/tmp/run.rec' }). `serve(otherRoot)` serves another build
// from then on; `refuse(true)` drops every request, as a server out of reach.
export async function servePage(root = pageDir, extra = {}) {
  let refusing = false;
  const server = http.createServer((request, response) => {
    if (refusing) {
      request.socket.destroy();
      return;
    }
    let name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    if (name.endsWith('/')) name += 'index.html';
    const file = extra[name] || path.join(root, path.normalize(name));
    if (!extra[name] && !file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      const headers = {
        'Content-Type': contentTypes[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
        Vary: 'Accept-Encoding',
      };
      if (compressed.has(path.extname(file)) && /\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
        headers['Content-Encoding'] = 'gzip';
        data = gzipOf(file, data);
      }
      response.writeHead(200, headers);
      response.end(data);
    });
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    serve: (otherRoot) => {
      root = path.resolve(otherRoot);
    },
    refuse: (on) => {
      refusing = on;
    },
    close: () => new Promise((resolve) => {
      server.closeAllConnections();
      server.close(resolve);
    }),
  };
}

export function findChromium() {
  if (process.env.RAPPEL_CHROMIUM) return process.env.RAPPEL_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    const found = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' });
    if (found.status === 0 && found.stdout.trim()) return found.stdout.trim();
  }
  return null;
}

// Headless Chromium with WebGL 2 on SwiftShader (no GPU here) and none of its own network
// traffic. Playwright gives it a fresh profile and its own sandbox flag.
export async function launchChromium() {
  return chromium.launch(chromiumOptions());
}

// The same Chromium with a profile of its own in `dir`, as a browser a player keeps (a fresh
// context of launchChromium is an incognito one, where nothing installs).
export async function launchChromiumWithProfile(dir, contextOptions = {}) {
  return chromium.launchPersistentContext(dir, { ...chromiumOptions(), ...contextOptions });
}

function chromiumOptions() {
  const executablePath = findChromium();
  if (!executablePath) throw new Error('no Chromium found on PATH (or set RAPPEL_CHROMIUM)');
  return {
    executablePath,
    headless: true,
    args: [
      '--use-angle=swiftshader',
      '--enable-unsafe-swiftshader',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
      '--disable-quic',
    ],
  };
}

// Opens the game and waits for its first presented frame. Collects the page's console
// errors in `page.errors` (the test fails on any).
export async function openGame(context, url, { timeout = 120_000 } = {}) {
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') page.errors.push(message.text());
  });
  await page.goto(url);
  await waitForFrames(page, 1, timeout);
  return page;
}

export async function waitForFrames(page, count, timeout = 60_000) {
  await page.waitForFunction(
    (n) => window.Module && Module.rappelStats && Module.rappelStats.frames >= n,
    count,
    { timeout, polling: 50 },
  );
}

// Waits until the page's service worker controls it and has kept its build.
export async function waitForOfflineCopy(page) {
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller)
      await new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true }));
  });
}

// The build a page runs (the name its stamp gave it), and the builds the browser keeps.
export function pageBuild(page) {
  return page.evaluate(() => document.querySelector('meta[name="rappel-build"]').content);
}
export function keptBuilds(page) {
  return page.evaluate(async () => (await caches.keys()).filter((name) => name.startsWith('rappel-build-')).sort());
}

export function frameStats(page) {
  return page.evaluate(() => ({ ...Module.rappelStats, now: performance.now() }));
}

// Colour statistics of a PNG screenshot, decoded by the page itself.
export function imageStats(page, png) {
  return page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context2d = canvas.getContext('2d');
    context2d.drawImage(bitmap, 0, 0);
    const { data } = context2d.getImageData(0, 0, bitmap.width, bitmap.height);
    const colours = new Map();
    let sum = 0;
    let sumSquares = 0;
    const pixels = data.length / 4;
    for (let i = 0; i < data.length; i += 4) {
      const key = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
      colours.set(key, (colours.get(key) || 0) + 1);
      const luma = 0.299 * data[i] + 0.587 * data[i + 1] + 0.114 * data[i + 2];
      sum += luma;
      sumSquares += luma * luma;
    }
    const mean = sum / pixels;
    const [topColour, topCount] = [...colours.entries()].sort((a, b) => b[1] - a[1])[0];
    return {
      width: bitmap.width,
      height: bitmap.height,
      distinctColours: colours.size,
      lumaDeviation: Math.sqrt(Math.max(sumSquares / pixels - mean * mean, 0)),
      commonestShare: topCount / pixels,
      commonest: '#' + topColour.toString(16).padStart(6, '0'),
    };
  }, png.toString('base64'));
}

// The files of the save folder as they lie in IndexedDB, where the page keeps /save:
// { 'save.json': text, ... }, empty before anything was written.
export function savedFiles(page) {
  return page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open('/save');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result;
          const files = {};
          if (!db.objectStoreNames.contains('FILE_DATA')) {
            db.close();
            resolve(files);
            return;
          }
          const cursor = db.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
          cursor.onerror = () => reject(cursor.error);
          cursor.onsuccess = () => {
            const entry = cursor.result;
            if (!entry) {
              db.close();
              resolve(files);
              return;
            }
            // Folders are entries too; files carry their contents.
            if (entry.value.contents) files[entry.key.replace(/^\/save\//, '')] = new TextDecoder().decode(entry.value.contents);
            entry.continue();
          };
        };
      }),
  );
}

// The save file as it lies in IndexedDB, or null.
export async function saveInIndexedDb(page) {
  return (await savedFiles(page))['save.json'] ?? null;
}

// A finger on the touch screen, as a phone sends it (the first finger is the game's
// pointer). Positions are CSS pixels from the top-left of the page.
export class Finger {
  static async down(page, [x, y]) {
    const finger = new Finger(await page.context().newCDPSession(page), [x, y]);
    await finger.send('touchStart');
    return finger;
  }
  constructor(cdp, at) {
    this.cdp = cdp;
    this.at = at;
  }
  send(type) {
    const [x, y] = this.at;
    return this.cdp.send('Input.dispatchTouchEvent', {
      type,
      touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }],
    });
  }
  // Slides to `to` in `steps` moves spread over `ms`.
  async slide(page, to, { ms = 600, steps = 12 } = {}) {
    const [x0, y0] = this.at;
    for (let i = 1; i <= steps; ++i) {
      this.at = [x0 + ((to[0] - x0) * i) / steps, y0 + ((to[1] - y0) * i) / steps];
      await this.send('touchMove');
      await page.waitForTimeout(ms / steps);
    }
  }
  async up() {
    await this.send('touchEnd');
    await this.cdp.detach();
  }
}

export async function tap(page, at, holdMs = 100) {
  const finger = await Finger.down(page, at);
  await page.waitForTimeout(holdMs);
  await finger.up();
}
