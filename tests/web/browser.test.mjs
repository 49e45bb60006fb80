// The browser build in headless Chromium at a phone's 540 x 960: the page loads and shows
// the game, fits portrait and wide screens (and a notched phone's safe area), takes touch and
// mouse input, keeps its saves in IndexedDB across a reload (one tab owning them), installs
// as an app, speaks the browser's language, plays a level recorded on the desktop to the same
// outcome with the network off, takes a new build in whole, and stops its sound out of sight.
// Needs build/web (scripts/build-web.sh); run by scripts/test-web.sh.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  Finger,
  frameStats,
  imageStats,
  keptBuilds,
  launchChromium,
  launchChromiumWithProfile,
  openGame,
  pageBuild,
  pageDir,
  repoRoot,
  saveInIndexedDb,
  savedFiles,
  servePage,
  tap,
  viewport,
  waitForFrames,
  waitForOfflineCopy,
} from './harness.mjs';

// Screenshots are kept for people to look at.
const shotsDir = process.env.RAPPEL_WEB_SHOTS || path.join(repoRoot, 'build/web-test');
// The page's own background, shown by its loading cover: a frame that is mostly this colour
// shows no game.
const coverColour = '#10141c';
// The menu's settings: a button top left opens the sound switch and the vibration row (CSS pixels).
const settingsButton = [66, 66];
const soundSwitch = [80, 176];
const vibrationSwitch = [270, 320];
// Where a finger holds to play (on the menu's hold button, then down the wall).
const holdPoint = [270, 760];

// Waits for `count` more frames: game time, however slowly the machine draws them.
async function framesPass(page, count) {
  const { frames } = await frameStats(page);
  await waitForFrames(page, frames + count);
}

// The save in IndexedDB once it differs from `previous`; fails after `timeout`.
async function saveChangedFrom(page, previous, timeout = 20_000) {
  const end = Date.now() + timeout;
  for (;;) {
    const now = await saveInIndexedDb(page);
    if (now !== null && now !== previous) return now;
    assert.ok(Date.now() < end, `no new save reached IndexedDB (still ${previous})`);
    await page.waitForTimeout(100);
  }
}

// The desktop build, for playing the same input on both (CTest names its own build).
const desktop = process.env.RAPPEL_DESKTOP || path.join(repoRoot, 'build/debug/rappel');
// The first level played to its end on the desktop, by script, and recorded: hold to play and
// descend the whole wall into the car (pixels from the bottom-left of the 540 x 960 screen).
const seed = '7';
const script = { events: [{ frame: 30, down: [270, 200] }, { frame: 1000, up: [270, 200] }] };
const scriptFrames = 1150;

// Plays the script headless on the desktop, recording its input; returns the recording and
// what the run left in its save folder, or why it cannot (no desktop build).
function recordOnDesktop(dir) {
  if (!fs.existsSync(desktop)) return { skip: `no desktop build at ${desktop}` };
  const scriptFile = path.join(dir, 'script.json');
  const recording = path.join(dir, 'run.rec');
  const saveDir = path.join(dir, 'save');
  fs.writeFileSync(scriptFile, JSON.stringify(script));
  const run = spawnSync(
    desktop,
    ['--headless', '--seed', seed, '--frames', String(scriptFrames), '--script', scriptFile, '--record', recording,
     '--save-dir', saveDir],
    { encoding: 'utf8', env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } },
  );
  assert.equal(run.status, 0, `desktop run failed:\n${run.stderr}`);
  const files = {};
  for (const name of fs.readdirSync(saveDir)) files[name] = fs.readFileSync(path.join(saveDir, name), 'utf8');
  return { recording, outcome: outcome(files) };
}

// What a run left that says how it went: the save, and the analytics events without their
// wall-clock times. (The folder's lock file names the process that held it.)
function outcome(files) {
  const events = (files['analytics.jsonl'] || '')
    .split('\n')
    .filter((line) => line)
    .map((line) => {
      const { time, ...event } = JSON.parse(line);
      return event;
    });
  return { save: files['save.json'] ?? null, events };
}

// The files a designer's run (the bot, a replay, a chosen level) keeps, by their names.
function designerFiles(files) {
  const own = {};
  for (const [name, text] of Object.entries(files))
    if (name.startsWith('designer/')) own[name.slice('designer/'.length)] = text;
  return own;
}

// Writes `entries` ({ key: value }) into the file system's store in IndexedDB, as if an
// earlier visit had left them (the page must be closed or not yet started).
function putSavedEntries(page, entries) {
  return page.evaluate(
    (list) =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open('/save');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result;
          const transaction = db.transaction('FILE_DATA', 'readwrite');
          for (const [key, value] of list) {
            if (value.contents !== undefined) value.contents = new TextEncoder().encode(value.contents);
            value.timestamp = new Date(value.timestamp);
            transaction.objectStore('FILE_DATA').put(value, key);
          }
          transaction.oncomplete = () => {
            db.close();
            resolve();
          };
          transaction.onerror = () => reject(transaction.error);
        };
      }),
    Object.entries(entries),
  );
}

const level12 = '{"LevelKey":"3132"}';

function assertShowsTheGame(stats, what) {
  assert.equal(stats.width, viewport.width, what);
  assert.equal(stats.height, viewport.height, what);
  // A drawn 3D scene with UI: many colours, light and dark, no one colour covering most of it.
  assert.ok(stats.distinctColours > 500, `${what}: only ${stats.distinctColours} colours`);
  assert.ok(stats.lumaDeviation > 15, `${what}: flat image (deviation ${stats.lumaDeviation})`);
  assert.ok(stats.commonestShare < 0.5, `${what}: ${stats.commonest} covers ${stats.commonestShare}`);
  assert.notEqual(stats.commonest, coverColour, `${what}: the loading cover is still up`);
}

describe('the browser build', () => {
  let server;
  let browser;
  let desktopRun;
  const workDir = fs.mkdtempSync(path.join(os.tmpdir(), 'rappel-web-test-'));

  before(async () => {
    assert.ok(fs.existsSync(path.join(pageDir, 'index.html')), `no page in ${pageDir}: run scripts/build-web.sh`);
    fs.mkdirSync(shotsDir, { recursive: true });
    desktopRun = recordOnDesktop(workDir);
    server = await servePage(pageDir, desktopRun.recording ? { '/input/run.rec': desktopRun.recording } : {});
    browser = await launchChromium();
  });

  after(async () => {
    await browser?.close();
    await server?.close();
    fs.rmSync(workDir, { recursive: true, force: true });
  });

  test('shows the menu, keeps running through a hold-and-drag, and shows the game', async () => {
    const context = await browser.newContext({ viewport, hasTouch: true });
    try {
      const page = await openGame(context, server.url);
      await waitForFrames(page, 30);
      assert.equal(await page.locator('#cover.gone').count(), 1, 'the loading cover is gone');
      const menu = await page.screenshot({ path: path.join(shotsDir, 'menu.png') });
      assertShowsTheGame(await imageStats(page, menu), 'menu');

      // Hold to play, drag to the right, and look while still holding.
      const before = await frameStats(page);
      const finger = await Finger.down(page, holdPoint);
      await page.waitForTimeout(3000);
      await finger.slide(page, [holdPoint[0] + 80, holdPoint[1]]);
      const run = await page.screenshot({ path: path.join(shotsDir, 'run.png') });
      await finger.up();
      assertShowsTheGame(await imageStats(page, run), 'run');
      const afterDrag = await frameStats(page);
      assert.ok(afterDrag.frames - before.frames >= 20, 'frames kept coming during the drag');
      assert.deepEqual(page.errors, []);
    } finally {
      await context.close();
    }
  });

  test('a link\'s render scale draws the scene smaller, stretched over the whole canvas', async () => {
    const context = await browser.newContext({ viewport, hasTouch: true });
    try {
      const page = await openGame(context, `${server.url}?render-scale=0.75`);
      await waitForFrames(page, 30);
      const finger = await Finger.down(page, holdPoint);
      await page.waitForTimeout(3000);
      const run = await page.screenshot({ path: path.join(shotsDir, 'run-scale-0.75.png') });
      await finger.up();
      assertShowsTheGame(await imageStats(page, run), 'run at scale 0.75');
      assert.deepEqual(page.errors, []);
    } finally {
      await context.close();
    }
  });

  test('Escape pauses a run on the pause card and resumes it', async () => {
    const context = await browser.newContext({ viewport, hasTouch: true });
    try {
      const page = await openGame(context, server.url);
      await waitForFrames(page, 30);
      const finger = await Finger.down(page, holdPoint);
      await page.waitForTimeout(2000);
      await finger.up();
      // RESUME, the card's green button (CSS pixels from the top-left).
      const resume = { x: 170, y: 366, width: 200, height: 30 };
      const resumeColour = async () => (await imageStats(page, await page.screenshot({ clip: resume }))).commonest;
      await page.keyboard.press('Escape');
      await framesPass(page, 10);
      await page.screenshot({ path: path.join(shotsDir, 'pause.png') });
      assert.equal(await resumeColour(), '#3dbe6b', 'the pause card is up');
      await page.keyboard.press('Escape');
      await framesPass(page, 10);
      assert.notEqual(await resumeColour(), '#3dbe6b', 'the run goes on');
      assert.deepEqual(page.errors, []);
    } finally {
      await context.close();
    }
  });

  test('speaks the language the browser prefers (navigator.languages), shown in the screenshot', async () => {
    const context = await browser.newContext({ viewport, hasTouch: true, locale: 'ru-RU' });
    try {
      const page = await context.newPage();
      const lines = [];
      page.on('console', (message) => lines.push(message.text()));
      await page.goto(server.url);
      await waitForFrames(page, 30);
      assert.ok(lines.some((line) => line.includes('language: ru')), `no Russian in:\n${lines.join('\n')}`);
      assertShowsTheGame(await imageStats(page, await page.screenshot({ path: path.join(shotsDir, 'menu-ru.png') })), 'menu');
    } finally {
      await context.close();
    }
  });

  test('the canvas fills a portrait screen and stands as a 9:16 column on a wide one', async () => {
    const context = await browser.newContext({ viewport, hasTouch: true });
    try {
      const page = await openGame(context, server.url);
      const screens = [
        { width: 390, height: 844, canvas: { x: 0, width: 390, height: 844 } }, // a phone
        { width: 1280, height: 720, canvas: { x: 437.5, width: 405, height: 720 } }, // a laptop
      ];
      for (const screen of screens) {
        await page.setViewportSize({ width: screen.width, height: screen.height });
        const { frames } = await frameStats(page);
        await waitForFrames(page, frames + 10);
        const box = await page.locator('#canvas').boundingBox();
        assert.deepEqual({ x: box.x, width: box.width, height: box.height }, screen.canvas, `${screen.width}x${screen.height}`);
        // The game draws at the canvas's new size.
        const drawn = await page.evaluate(() => {
          const canvas = document.getElementById('canvas');
          return [canvas.width, canvas.height];
        });
        assert.deepEqual(drawn, [Math.floor(screen.canvas.width), screen.canvas.height]);
        const shot = await page.screenshot({ clip: { x: box.x, y: 0, width: box.width, height: box.height } });
        const stats = await imageStats(page, shot);
        assert.ok(stats.distinctColours > 500 && stats.commonestShare < 0.5, JSON.stringify(stats));
      }
      assert.deepEqual(page.errors, []);
    } finally {
      await context.close();
    }
  });

  test('on a phone that reports a pixel ratio of 3 the game draws at twice the CSS size', async () => {
    const phone = { width: 390, height: 844 };
    const context = await browser.newContext({ viewport: phone, deviceScaleFactor: 3, hasTouch: true });
    try {
      const page = await openGame(context, server.url);
      await waitForFrames(page, 30);
      const drawn = await page.evaluate(() => {
        const canvas = document.getElementById('canvas');
        return [canvas.width, canvas.height];
      });
      assert.deepEqual(drawn, [phone.width * 2, phone.height * 2]);
      const stats = await imageStats(page, await page.screenshot({ scale: 'css' }));
      assert.ok(stats.distinctColours > 500 && stats.commonestShare < 0.5, JSON.stringify(stats));
      assert.notEqual(stats.commonest, coverColour, 'the loading cover is still up');
      assert.deepEqual(page.errors, []);
    } finally {
      await context.close();
    }
  });

  test('settings saved by touch and by mouse come back from IndexedDB after a reload', async () => {
    const context = await browser.newContext({ viewport, hasTouch: true });
    try {
      const page = await openGame(context, server.url);
      await waitForFrames(page, 30);
      // The game may save its defaults at start; each switch must save again.
      const initial = await saveInIndexedDb(page);
      await tap(page, settingsButton); // a finger
      await framesPass(page, 60); // the panel slides in
      await tap(page, soundSwitch);
      const afterTouch = await saveChangedFrom(page, initial);
      await page.mouse.click(...vibrationSwitch); // the mouse
      const saved = await saveChangedFrom(page, afterTouch);
      const entries = JSON.parse(saved);
      assert.ok(Object.keys(entries).length > 0, saved);

      await page.reload();
      await waitForFrames(page, 1, 120_000);
      // The game started from the saved file: every saved value is what it now holds.
      for (const [key, value] of Object.entries(entries)) {
        assert.equal(await page.evaluate((k) => Module.rappelSavedValue(k), key), value, key);
      }
      assert.equal(await saveInIndexedDb(page), saved, 'starting again does not change the save');
      assert.deepEqual(page.errors, []);
    } finally {
      await context.close();
    }
  });

  test('a second tab plays without saving, so it cannot undo the first tab\'s saves', async () => {
    const context = await browser.newContext({ viewport, hasTouch: true });
    try {
      const first = await openGame(context, server.url);
      await waitForFrames(first, 30);
      const second = await openGame(context, server.url);
      await waitForFrames(second, 30);
      assert.deepEqual(first.errors, []);
      // It says so at start, and again at each save it skips.
      assert.match(second.errors[0] ?? '', /in use by another copy of the game \(another tab/);
      for (const error of second.errors) assert.match(error, /another tab or window of this page/);

      const initial = await saveInIndexedDb(first);
      await tap(second, settingsButton);
      await framesPass(second, 60);
      await tap(second, soundSwitch);
      await second.waitForTimeout(1500);
      assert.equal(await saveInIndexedDb(second), initial, 'the second tab saved');
      assert.ok(second.errors.length > 1, 'the second tab tried to save and said why it did not');
      await tap(first, settingsButton);
      await framesPass(first, 60);
      await tap(first, vibrationSwitch);
      const saved = await saveChangedFrom(first, initial);
      // What the first tab saved stays, whatever the second does on its way out.
      await second.close();
      await first.waitForTimeout(500);
      assert.equal(await saveInIndexedDb(first), saved);
    } finally {
      await context.close();
    }
  });

  test('with the network off, a level recorded on the desktop replays in the browser to the same outcome, felt through the Vibration API, and the reached level comes back after a reload', async (t) => {
    if (desktopRun.skip) {
      t.skip(desktopRun.skip);
      return;
    }
    const context = await browser.newContext({ viewport });
    try {
      // The run's haptics, recorded instead of felt.
      await context.addInitScript(() => {
        window.rappelVibrations = [];
        Object.defineProperty(Navigator.prototype, 'vibrate', {
          configurable: true,
          value: (pattern) => {
            window.rappelVibrations.push(pattern);
            return true;
          },
        });
      });
      // A first visit keeps the page for offline visits; the recording is fetched once, as a
      // player opening a link to it would.
      const page = await openGame(context, server.url);
      await waitForOfflineCopy(page);
      assert.equal(await page.evaluate(() => fetch('input/run.rec').then((r) => r.status)), 200);
      await context.setOffline(true);
      server.refuse(true);
      await page.goto(`${server.url}?replay=input/run.rec&seed=${seed}`);
      await waitForFrames(page, 30, 120_000);
      await page.waitForSelector('#cover.gone');
      await page.waitForTimeout(400); // the cover's fade
      await page.screenshot({ path: path.join(shotsDir, 'offline.png') });
      await page.waitForFunction(() => Module.rappelStats.endedWith !== null, null, { timeout: 300_000, polling: 200 });
      assert.equal(await page.evaluate(() => Module.rappelStats.endedWith), 0);
      assert.equal(await page.evaluate(() => Module.rappelStats.frames), scriptFrames);
      // The last save may still be on its way to IndexedDB. A replay is a designer's run: it
      // keeps its own save, beside the player's.
      let played;
      for (const end = Date.now() + 10_000; Date.now() < end; await page.waitForTimeout(100)) {
        played = outcome(designerFiles(await savedFiles(page)));
        if (JSON.stringify(played) === JSON.stringify(desktopRun.outcome)) break;
      }
      assert.deepEqual(played, desktopRun.outcome);
      assert.ok(played.events.length > 0, 'the level ended with an outcome');
      // Push-offs (light ticks) and the getaway vibrate, each a short pattern of whole milliseconds.
      const vibrations = await page.evaluate(() => window.rappelVibrations);
      assert.ok(vibrations.length > 0, 'the run never vibrated');
      for (const pattern of vibrations) {
        assert.ok(Array.isArray(pattern) && pattern.length >= 1 && pattern.length <= 5, JSON.stringify(pattern));
        assert.ok(pattern.every((ms) => Number.isInteger(ms) && ms > 0 && ms <= 100), JSON.stringify(pattern));
      }

      // A new visit plays the player's own save, which the replay left alone.
      await page.goto(server.url);
      await waitForFrames(page, 1, 120_000);
      assert.ok(!(await page.evaluate(() => Module.rappelSavedValue('LevelKey'))), 'the player has no level saved');
      assert.deepEqual(page.errors, []);
    } finally {
      await context.close();
    }
  });

  test('a crafted link cannot touch the saved progress: level 12 stays', async () => {
    server.refuse(false); // an earlier test may have gone offline
    const context = await browser.newContext({ viewport, hasTouch: true });
    try {
      // A player at level 12.
      const player = await openGame(context, server.url);
      await waitForFrames(player, 30);
      await player.close();
      const writer = await context.newPage();
      await writer.goto(`${server.url}manifest.webmanifest`); // a page of the game's origin that runs no game
      await putSavedEntries(writer, {
        '/save/save.json': { timestamp: Date.now(), mode: 0o100644, contents: level12 },
      });
      await writer.close();

      // Options that name files, options no link may give, and a level and bot that would play.
      const crafted =
        '?record=/save/save.json&script=/save/save.json&save-dir=/tmp&assets=/save&frames=1&font=/save/save.json' +
        '&replay=/save/save.json&level=2147483647&bot&seed=x1&lang=../../etc';
      const page = await openGame(context, server.url + crafted);
      await waitForFrames(page, 600, 120_000);
      // The bot plays on its own save; nothing of the player's is read for writing.
      const files = await savedFiles(page);
      assert.equal(files['save.json'], level12);
      assert.ok(files['designer/save.json'], 'the bot keeps its own save');
      assert.deepEqual(page.errors, []);
      await page.close();

      const again = await openGame(context, server.url);
      assert.equal(await again.evaluate(() => Module.rappelSavedValue('LevelKey')), '3132');
      assert.deepEqual(again.errors, []);
    } finally {
      await context.close();
    }
  });

  test('a saved entry of a type the file system cannot make is set aside and the rest loads', async () => {
    server.refuse(false); // an earlier test may have gone offline
    const context = await browser.newContext({ viewport, hasTouch: true });
    try {
      const first = await openGame(context, server.url);
      await waitForFrames(first, 30);
      await first.close();
      const writer = await context.newPage();
      await writer.goto(`${server.url}manifest.webmanifest`); // a page of the game's origin that runs no game
      await putSavedEntries(writer, {
        '/save/save.json': { timestamp: Date.now(), mode: 0o100644, contents: level12 },
        '/save/garbage': { timestamp: Date.now(), mode: 0o777777, contents: 'what is this' },
      });
      await writer.close();

      const page = await openGame(context, server.url);
      await waitForFrames(page, 30);
      assert.equal(await page.evaluate(() => Module.rappelSavedValue('LevelKey')), '3132');
      const keys = await page.evaluate(
        () =>
          new Promise((resolve) => {
            const open = indexedDB.open('/save');
            open.onsuccess = () => {
              const request = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
              request.onsuccess = () => resolve(request.result);
            };
          }),
      );
      assert.ok(!keys.includes('/save/garbage'), JSON.stringify(keys));
      assert.ok(keys.some((key) => key.startsWith('/save/garbage.set-aside-')), JSON.stringify(keys));
      // The game saves its switches at start beside the level it read.
      assert.equal(JSON.parse((await savedFiles(page))['save.json']).LevelKey, '3132');
      assert.deepEqual(page.errors, []);
    } finally {
      server.refuse(false);
      await context.close();
    }
  });

  test('installs as an app: no installability errors, and standalone on a notched phone the game stays in the safe area', async () => {
    const phone = { width: 390, height: 844 };
    const context = await launchChromiumWithProfile(path.join(workDir, 'profile'),
                                                    { viewport: phone, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
    try {
      const page = await openGame(context, server.url);
      await waitForOfflineCopy(page);
      const cdp = await context.newCDPSession(page);
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
      const manifest = await page.evaluate(() => fetch('manifest.webmanifest').then((r) => r.json()));
      assert.equal(manifest.display, 'standalone');
      assert.equal(manifest.orientation, 'portrait');
      assert.deepEqual(manifest.icons.map((icon) => `${icon.sizes} ${icon.purpose}`).sort(),
                       ['192x192 any', '512x512 any', '512x512 maskable']);

      // As the installed app opens it on a phone with a notch and a home bar.
      // (Headless Chromium draws no browser UI around a page, as a standalone app shows it.)
      await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 47, bottom: 34, left: 0, right: 0 } });
      await framesPass(page, 20);
      const box = await page.locator('#canvas').boundingBox();
      assert.deepEqual(box, { x: 0, y: 47, width: 390, height: phone.height - 47 - 34 });
      const shot = await page.screenshot({ path: path.join(shotsDir, 'standalone.png'), scale: 'css' });
      const stats = await imageStats(page, shot);
      assert.ok(stats.distinctColours > 500 && stats.commonestShare < 0.5, JSON.stringify(stats));
      assert.deepEqual(page.errors, []);
    } finally {
      await context.close();
    }
  });

  test('a new build replaces the kept one whole, once the page has loaded, and the next visit says "Updated" once', async () => {
    // Build B: the same page with a changed index.html, stamped as the build stamps it.
    const pageB = path.join(workDir, 'page-b');
    const webB = path.join(workDir, 'web-b');
    fs.cpSync(pageDir, pageB, { recursive: true });
    fs.mkdirSync(webB);
    const template = fs.readFileSync(path.join(repoRoot, 'app/web/index.html'), 'utf8');
    fs.writeFileSync(path.join(webB, 'index.html'), template.replace('</body>', '<!-- build B -->\n</body>'));
    fs.copyFileSync(path.join(repoRoot, 'app/web/sw.js'), path.join(webB, 'sw.js'));
    const stamped = spawnSync('/usr/bin/python3', [path.join(repoRoot, 'scripts/stamp-web-page.py'), pageB, webB,
                                                   path.join(repoRoot, 'assets/strings')],
                              { encoding: 'utf8' });
    assert.equal(stamped.status, 0, stamped.stderr);

    const context = await browser.newContext({ viewport });
    const notice = async (page) => (await page.locator('#notice.shown').count()) ? page.textContent('#notice') : null;
    try {
      const page = await openGame(context, server.url);
      await waitForOfflineCopy(page);
      const buildA = await pageBuild(page);
      assert.deepEqual(await keptBuilds(page), [`rappel-build-${buildA}`]);
      assert.equal(await notice(page), null, 'a first visit is no update');

      // A server caught half-way through putting B up (B's worker beside A's files) offers a
      // worker whose files are not its own: it is refused, and A stays kept whole.
      const halfway = path.join(workDir, 'page-halfway');
      fs.cpSync(pageDir, halfway, { recursive: true });
      fs.copyFileSync(path.join(pageB, 'sw.js'), path.join(halfway, 'sw.js'));
      server.serve(halfway);
      const settled = await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        await registration.update().catch(() => {});
        for (let i = 0; i < 300 && (registration.installing || registration.waiting); ++i)
          await new Promise((resolve) => setTimeout(resolve, 100));
        return !registration.installing && !registration.waiting;
      });
      assert.ok(settled, 'the half-way build neither installed nor failed');
      assert.deepEqual(await keptBuilds(page), [`rappel-build-${buildA}`]);

      server.serve(pageB);
      await page.reload();
      await waitForFrames(page, 1, 120_000);
      // This visit still runs build A, every file of it; B installs beside it and takes over
      // once A has loaded, leaving only B kept.
      assert.equal(await pageBuild(page), buildA);
      const tookOver = () => page.evaluate(async (a) => {
        const registration = await navigator.serviceWorker.getRegistration();
        const builds = (await caches.keys()).filter((k) => k.startsWith('rappel-build-'));
        return registration.active?.state === 'activated' && !registration.waiting && !registration.installing &&
               builds.length === 1 && builds[0] !== `rappel-build-${a}`;
      }, buildA);
      for (const end = Date.now() + 60_000; !(await tookOver()); await page.waitForTimeout(200))
        assert.ok(Date.now() < end, `build B never took over (kept: ${await keptBuilds(page)})`);
      assert.deepEqual(page.errors, []);

      await page.reload();
      await waitForFrames(page, 1, 120_000);
      const buildB = await pageBuild(page);
      assert.notEqual(buildB, buildA);
      assert.deepEqual(await keptBuilds(page), [`rappel-build-${buildB}`]);
      assert.equal(await notice(page), 'Updated');
      await page.waitForTimeout(500); // the cover's fade and the notice's
      await page.screenshot({ path: path.join(shotsDir, 'updated.png') });
      await page.reload();
      await waitForFrames(page, 1, 120_000);
      assert.equal(await notice(page), null, 'said once');
      assert.deepEqual(page.errors, []);
    } finally {
      server.serve(pageDir);
      await context.close();
    }
  });

  test('out of sight the page stops its sound, and brings it back on return', async () => {
    const context = await browser.newContext({ viewport });
    try {
      const page = await openGame(context, server.url);
      await waitForFrames(page, 30);
      const audioState = () => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
      await page.waitForFunction(() => Module.SDL2?.audioContext?.state === 'running', null, { timeout: 10_000 });
      // A tab put out of sight, as the browser tells the page.
      const setHidden = (hidden) => page.evaluate((h) => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
        document.dispatchEvent(new Event('visibilitychange'));
      }, hidden);
      await setHidden(true);
      await page.waitForFunction(() => Module.SDL2.audioContext.state === 'suspended', null, { timeout: 5_000 });
      await setHidden(false);
      await page.waitForFunction(() => Module.SDL2.audioContext.state === 'running', null, { timeout: 5_000 });
      assert.equal(await audioState(), 'running');
      await framesPass(page, 10);
      assert.deepEqual(page.errors, []);
    } finally {
      await context.close();
    }
  });

  test('without WebGL 2 the page says so and downloads nothing more', async () => {
    const context = await browser.newContext({ viewport });
    try {
      await context.addInitScript(() => {
        const getContext = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
          return type === 'webgl2' ? null : getContext.call(this, type, ...rest);
        };
      });
      const page = await context.newPage();
      const requested = [];
      page.on('request', (request) => requested.push(new URL(request.url()).pathname));
      await page.goto(server.url);
      await page.waitForSelector('#cover.failed #message', { state: 'visible' });
      assert.match(await page.textContent('#message'), /WebGL 2/);
      // The browser may ask for the page's icon; nothing of the game, no service worker.
      assert.deepEqual(requested.filter((name) => !name.startsWith('/icons/')), ['/']);
    } finally {
      await context.close();
    }
  });
});
