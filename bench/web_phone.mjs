// The browser page on a phone's budget, in headless Chromium: a 390x844 screen at a device
// scale of 3, touch, the CPU slowed 4x through the DevTools protocol (as mobile audits slow
// it). For each page given, in interleaved runs (page A, page B, page A, ...; a fresh browser
// profile each time, nothing cached), and reported as medians:
//   - first download: what the menu needs (index.html, rappel.js, .wasm, .data), gzip -9;
//   - time to an interactive menu: navigation to the first presented frame (from then on
//     the game reads every touch);
//   - the game's step per frame in play, held down the wall from the menu: main-thread time
//     in the wasm frame (SwiftShader rasterises afterwards, in the GPU process);
//   - memory in play: the JS heap plus the wasm memory;
//   - Lighthouse 12.2.3 (bench/web's npm package) in its mobile configuration, with the same
//     Chromium: performance, accessibility and best-practices scores.
// Needs tests/web's and bench/web's npm packages (npm ci in each).
//   node bench/web_phone.mjs [--runs N] [--frames N] [--no-lighthouse] [PAGE_DIR ...]
// (default PAGE_DIR: build/web). Not part of CI: timings depend on the machine.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { Finger, findChromium, frameStats, launchChromium, openGame, pageDir, repoRoot, servePage, waitForFrames }
  from '../tests/web/harness.mjs';

const args = process.argv.slice(2);
function option(name, fallback) {
  const at = args.indexOf(`--${name}`);
  if (at < 0) return fallback;
  const [value] = args.splice(at, 2).slice(1);
  return Number(value);
}
const runs = option('runs', 5);
const frames = option('frames', 120);
const lighthouseAt = args.indexOf('--no-lighthouse');
const withLighthouse = lighthouseAt < 0;
if (!withLighthouse) args.splice(lighthouseAt, 1);
const pages = (args.length ? args : [pageDir]).map((dir) => path.resolve(dir));

const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const cpuSlowdown = 4;
const holdPoint = [195, 686]; // the menu's hold button on this screen (CSS pixels)
const lighthouseCli = path.join(repoRoot, 'bench/web/node_modules/lighthouse/cli/index.js');

const median = (values) => {
  const known = values.filter((v) => v !== null && !Number.isNaN(v)).sort((a, b) => a - b);
  return known.length ? known[Math.floor(known.length / 2)] : null;
};

function firstDownload(dir) {
  let total = 0;
  for (const name of ['index.html', 'rappel.js', 'rappel.wasm', 'rappel.data'])
    total += zlib.gzipSync(fs.readFileSync(path.join(dir, name)), { level: 9 }).length;
  return total;
}

// The wasm memory of whichever build: the instance's exported memory, caught as it is made.
function catchWasmMemory() {
  const keep = (result) => {
    const instance = result.instance || result;
    // Emscripten may shorten the export's name.
    const memory = Object.values(instance.exports || {}).find((value) => value instanceof WebAssembly.Memory);
    if (memory) window.rappelWasmMemory = memory;
    return result;
  };
  const instantiate = WebAssembly.instantiate;
  WebAssembly.instantiate = (...a) => instantiate(...a).then(keep);
  const streaming = WebAssembly.instantiateStreaming;
  if (streaming) WebAssembly.instantiateStreaming = (...a) => streaming(...a).then(keep);
}

async function measureOnce(browser, url) {
  const context = await browser.newContext(phone);
  try {
    await context.addInitScript(catchWasmMemory);
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: cpuSlowdown });
    page.errors = [];
    await page.goto(`${url}?seed=7`);
    await waitForFrames(page, 1, 300_000);
    const interactiveMs = (await frameStats(page)).firstFrameAt;
    await waitForFrames(page, 60, 300_000);
    const finger = await Finger.down(page, holdPoint);
    await page.waitForTimeout(1000);
    const start = await frameStats(page);
    await waitForFrames(page, start.frames + frames, 300_000);
    const end = await frameStats(page);
    if (process.env.RAPPEL_BENCH_SHOTS)
      await page.screenshot({ path: path.join(process.env.RAPPEL_BENCH_SHOTS, `play-${path.basename(url)}-${Date.now()}.png`), scale: 'css' });
    const { usedSize } = await cdp.send('Runtime.getHeapUsage');
    const wasmBytes = await page.evaluate(() => (window.rappelWasmMemory ? window.rappelWasmMemory.buffer.byteLength : null));
    await finger.up();
    return {
      interactiveMs,
      stepMs: (end.stepMs - start.stepMs) / (end.frames - start.frames),
      frameMs: (end.now - start.now) / (end.frames - start.frames),
      memoryMiB: wasmBytes === null ? null : (usedSize + wasmBytes) / 2 ** 20,
    };
  } finally {
    await context.close();
  }
}

// Lighthouse in a process of its own (the page's server runs in this one, so it must not be
// blocked while Lighthouse loads the page).
async function lighthouseOnce(url) {
  const chromiumPath = findChromium();
  const child = spawn(process.execPath, [lighthouseCli, url, '--quiet', '--output=json', '--output-path=stdout',
    '--form-factor=mobile', '--only-categories=performance,accessibility,best-practices', `--chrome-path=${chromiumPath}`,
    // As root, Chromium runs only without its sandbox (Playwright adds the same flag itself).
    '--chrome-flags=--headless=new --use-angle=swiftshader --enable-unsafe-swiftshader --no-first-run --no-sandbox'],
  { env: { ...process.env, CHROME_PATH: chromiumPath } });
  let stdout = '';
  let stderr = '';
  child.stdout.on('data', (data) => { stdout += data; });
  child.stderr.on('data', (data) => { stderr += data; });
  const status = await new Promise((resolve) => child.on('close', resolve));
  if (status !== 0) throw new Error(`lighthouse failed:\n${stderr}`);
  const report = JSON.parse(stdout);
  const score = (name) => Math.round(report.categories[name].score * 100);
  const counted = (audit) => audit.score !== null && !['informative', 'manual', 'notApplicable'].includes(audit.scoreDisplayMode);
  return {
    performance: score('performance'),
    accessibility: score('accessibility'),
    bestPractices: score('best-practices'),
    failed: Object.values(report.audits).filter((audit) => counted(audit) && audit.score < 0.9).map((audit) => audit.id),
  };
}

const servers = await Promise.all(pages.map((dir) => servePage(dir)));
const browser = await launchChromium();
const results = pages.map(() => ({ runs: [], lighthouse: [] }));
try {
  for (let run = 0; run < runs; ++run) {
    for (let i = 0; i < pages.length; ++i) {
      results[i].runs.push(await measureOnce(browser, servers[i].url));
      if (withLighthouse) results[i].lighthouse.push(await lighthouseOnce(servers[i].url));
      const last = results[i].runs.at(-1);
      console.error(`run ${run + 1} ${pages[i]}: ${JSON.stringify(last)} ${JSON.stringify(results[i].lighthouse.at(-1) ?? {})}`);
    }
  }
} finally {
  await browser.close();
  await Promise.all(servers.map((server) => server.close()));
}

const fixed = (v, digits) => (v === null ? 'n/a' : v.toFixed(digits));
console.log(`phone budget: 390x844 at scale 3, touch, CPU ${cpuSlowdown}x slower; medians of ${runs} interleaved runs`);
pages.forEach((dir, i) => {
  const pick = (key) => median(results[i].runs.map((r) => r[key]));
  console.log(`${path.relative(process.cwd(), dir) || '.'}:`);
  console.log(`  first download (gzip -9)       ${(firstDownload(dir) / 2 ** 20).toFixed(3)} MiB`);
  console.log(`  time to interactive menu       ${fixed(pick('interactiveMs'), 0)} ms`);
  console.log(`  step per frame in play         ${fixed(pick('stepMs'), 2)} ms (${fixed(pick('frameMs'), 1)} ms between frames)`);
  console.log(`  memory in play (JS + wasm)     ${fixed(pick('memoryMiB'), 1)} MiB`);
  if (withLighthouse) {
    const lh = (key) => median(results[i].lighthouse.map((r) => r[key]));
    console.log(`  Lighthouse mobile              performance ${lh('performance')}, accessibility ${lh('accessibility')}, ` +
                `best practices ${lh('bestPractices')}`);
    const failed = [...new Set(results[i].lighthouse.flatMap((r) => r.failed))];
    if (failed.length) console.log(`  audits below 90 in some run    ${failed.join(', ')}`);
  }
});
