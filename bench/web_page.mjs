// The browser build's figures, in headless Chromium under SwiftShader (WebGL 2 drawn by the
// CPU, like the desktop figures under Mesa llvmpipe):
//   - the page's size: each file as served and compressed with gzip -9;
//   - time from navigation to the first presented frame (fresh profile, nothing cached);
//   - frame cost once warm, on the menu and in a run (held down from the menu): main-thread
//     time stepping a frame (the wasm game loop and its WebGL calls; SwiftShader rasterises
//     afterwards in the GPU process) and the time between presented frames
//     (requestAnimationFrame caps it at the display's 60 Hz).
// Needs build/web (scripts/build-web.sh) and tests/web's npm package (scripts/test-web.sh
// installs it). bench/web_vs_desktop.sh runs it beside the desktop benchmark.
//   node bench/web_page.mjs [--loads N] [--frames N]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import {
  Finger,
  frameStats,
  launchChromium,
  openGame,
  pageDir,
  servePage,
  viewport,
  waitForFrames,
} from '../tests/web/harness.mjs';

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 ? Number(process.argv[at + 1]) : fallback;
}
const loads = option('loads', 5);
const frames = option('frames', 300);

async function measure(page, what) {
  const start = await frameStats(page);
  await waitForFrames(page, start.frames + frames, 300_000);
  const end = await frameStats(page);
  const count = end.frames - start.frames;
  console.log(`${what} frame (${count} frames): step ${((end.stepMs - start.stepMs) / count).toFixed(2)} ms on the ` +
              `main thread, ${((end.now - start.now) / count).toFixed(2)} ms between presented frames`);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kib = (bytes) => `${(bytes / 1024).toFixed(0).padStart(6)} KiB`;

let totalRaw = 0;
let totalGzip = 0;
console.log('page size (as served / gzip -9):');
for (const name of fs.readdirSync(pageDir).sort()) {
  const data = fs.readFileSync(path.join(pageDir, name));
  const gzip = zlib.gzipSync(data, { level: 9 }).length;
  totalRaw += data.length;
  totalGzip += gzip;
  console.log(`  ${name.padEnd(12)} ${kib(data.length)} / ${kib(gzip)}`);
}
console.log(`  ${'total'.padEnd(12)} ${kib(totalRaw)} / ${kib(totalGzip)}`);

const server = await servePage();
const browser = await launchChromium();
try {
  const firstFrames = [];
  for (let i = 0; i < loads; ++i) {
    const context = await browser.newContext({ viewport });
    const page = await openGame(context, server.url);
    firstFrames.push((await frameStats(page)).firstFrameAt);
    await context.close();
  }
  console.log(`navigation to first frame: median ${median(firstFrames).toFixed(0)} ms over ${loads} loads ` +
              `(${firstFrames.map((t) => t.toFixed(0)).join(', ')})`);

  const context = await browser.newContext({ viewport, hasTouch: true });
  const page = await openGame(context, `${server.url}?seed=7`);
  await waitForFrames(page, 120);
  await measure(page, 'menu');
  // Held on the menu's hold button: the run starts and the robber descends.
  const finger = await Finger.down(page, [270, 760]);
  await page.waitForTimeout(1000);
  await measure(page, 'run ');
  await finger.up();
  await context.close();
} finally {
  await browser.close();
  await server.close();
}
