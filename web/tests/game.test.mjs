// The web build in Debian's headless chromium, with a phone's viewport and
// real touch events: the page loads and draws, fingers play the game, the
// built-in player finishes levels as the native runner does, progress stays
// across a reload. Each test has a browser context of its own (its own
// IndexedDB), so none sees another's save.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import * as h from './harness.mjs';
import { withServerAndBrowser } from './suite.mjs';

// Generous: the goal of 1.5 s is the benchmark's (web/bench); this catches
// a page that never draws.
const kFirstFrameBudgetMs = 20000;
// Middle of the screen, low: where a thumb holds the game.
const thumb = { x: h.phone.width / 2, y: h.phone.height * 0.7 };

let server;
let browser;
withServerAndBrowser((s, b) => {
  server = s;
  browser = b;
});

// The trace lines of the run (standard error, as console.warn), without the frame.
function trace(page, pattern) {
  return h.linesMatching(page, /^\[frame \d+\] /).map((l) => l.replace(/^\[frame \d+\] /, '')).filter((l) => pattern.test(l));
}

function consoleErrors(page) {
  return page.lines.filter((l) => l.type === 'error').map((l) => l.text).concat(page.errors);
}

test('the page loads, draws within its budget and logs no error; the screenshot shows the course, runner and UI', async () => {
  const page = await h.openGameInNewContext(browser, server.url, '?trace');
  await h.waitForFirstFrame(page, kFirstFrameBudgetMs);
  const first = await page.evaluate(() => window.runnerPage.firstFrameMs);
  assert.ok(first < kFirstFrameBudgetMs, `first frame after ${first} ms`);
  await h.waitForLine(page, /screen Gameplay opened/);
  await h.sleep(500);
  // The canvas fills the phone's viewport, in device pixels.
  const size = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { width: c.width, height: c.height, overlayGone: document.getElementById('overlay').classList.contains('done') };
  });
  assert.deepEqual(size, { width: h.phone.width, height: h.phone.height, overlayGone: true });
  const shot = await page.screenshot({ type: 'png' });
  const file = path.join(h.pageDir, '..', 'web-screenshot.png');
  writeFileSync(file, shot);
  // A blank or one-colour canvas compresses to almost nothing.
  assert.ok(shot.length > 8000, `the screenshot (${file}) is ${shot.length} bytes: is the canvas blank?`);
  // The course's colours: the sand of the track, the sky, the grass.
  const colours = await page.evaluate(async (png) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + png;
    await image.decode();
    const c = document.createElement('canvas');
    c.width = image.width;
    c.height = image.height;
    const g = c.getContext('2d');
    g.drawImage(image, 0, 0);
    const at = (x, y) => Array.from(g.getImageData(Math.floor(x * c.width), Math.floor(y * c.height), 1, 1).data.slice(0, 3));
    return { top: at(0.5, 0.02), track: at(0.5, 0.9), side: at(0.02, 0.45) };
  }, shot.toString('base64'));
  const differ = (a, b) => a.some((v, i) => Math.abs(v - b[i]) > 30);
  assert.ok(differ(colours.top, colours.track) && differ(colours.track, colours.side), JSON.stringify(colours));
  assert.deepEqual(consoleErrors(page), []);
  await page.browserContext().close();
});

test('a tap starts the level: the runner moves and shoots; a held finger runs and a drag steers', async () => {
  const page = await h.openGameInNewContext(browser, server.url, '?trace');
  await h.waitForFirstFrame(page);
  await h.waitForLine(page, /screen Gameplay opened/);
  // A tap: the runner takes its first steps and starts shooting at the targets.
  await h.touch(page, 'touchStart', [{ ...thumb, id: 1 }]);
  await h.touch(page, 'touchEnd', []);
  await h.waitForLine(page, /input: release \d+ \d+ touches 0/);
  await h.waitForLine(page, /hit Target/, 20000);
  // Held: the runner runs on and hits the next target.
  const hitsBefore = trace(page, /^hit Target/).length;
  await h.touch(page, 'touchStart', [{ ...thumb, id: 1 }]);
  await h.waitForLine(page, /input: press \d+ \d+ touches 1/);
  const start = Date.now();
  while (trace(page, /^hit Target/).length === hitsBefore && Date.now() - start < 20000) await h.sleep(50);
  assert.ok(trace(page, /^hit Target/).length > hitsBefore, 'no hit while the finger was held');
  for (let x = thumb.x; x <= thumb.x + 100; x += 10) {
    await h.touch(page, 'touchMove', [{ x, y: thumb.y, id: 1 }]);
    await h.sleep(40);
  }
  await h.waitForLine(page, /input: drag start/);
  await h.touch(page, 'touchEnd', []);
  await h.waitForLine(page, /input: drag end/);
  const drags = trace(page, /^input: drag \d+/).map((l) => Number(/drag (\d+)/.exec(l)[1]));
  assert.ok(drags.length >= 3, 'drag lines: ' + drags.join(' '));
  assert.ok(drags[drags.length - 1] > drags[0], 'the drag went right: ' + drags.join(' '));
  assert.deepEqual(consoleErrors(page), []);
  await page.browserContext().close();
});

test('two fingers give a touch count of two, and lifting both gives zero', async () => {
  const page = await h.openGameInNewContext(browser, server.url, '?trace');
  await h.waitForFirstFrame(page);
  await h.waitForLine(page, /screen Gameplay opened/);
  await h.touch(page, 'touchStart', [{ ...thumb, id: 1 }]);
  await h.waitForLine(page, /input: press .* touches 1/);
  await h.touch(page, 'touchStart', [{ ...thumb, id: 1 }, { x: thumb.x - 100, y: thumb.y - 100, id: 2 }]);
  await h.waitForLine(page, /touches 2/);
  await h.touch(page, 'touchEnd', [{ x: thumb.x - 100, y: thumb.y - 100, id: 2 }]);
  await h.touch(page, 'touchEnd', []);
  await h.waitForLine(page, /up .* touches 0|release .* touches 0/);
  assert.deepEqual(trace(page, /touches \d/).map((l) => Number(/touches (\d)/.exec(l)[1])).slice(0, 2), [1, 2]);
  await page.browserContext().close();
});

test('progress survives a reload, and lifting the finger fails the level that has the fail check', async () => {
  // The built-in player finishes the first level; its completion is saved
  // to IndexedDB before the run ends.
  const page = await h.openGameInNewContext(browser, server.url, '?autoplay&levels=1&seed=1&unpaced&trace');
  await h.waitForFirstFrame(page);
  assert.equal(await h.waitForEnd(page), 0);
  await h.waitForLine(page, /runner: 1 levels completed, 0 failed/);
  await page.waitForFunction(() => window.runnerPage.persisted > 0 && !document.hidden, { timeout: 10000 });
  const persistedAtEnd = await page.evaluate(() => window.runnerPage.persisted);
  await page.waitForFunction((n) => window.runnerPage.persisted > n - 1, {}, persistedAtEnd);
  await h.sleep(300); // the last copy, asked for at the end, completes

  // A reload plays on from the second level, which fails when the finger lifts.
  await h.loadGame(page, server.url, '?trace');
  await h.waitForFirstFrame(page);
  await h.waitForLine(page, /level 1 spawned \(Level2\)/);
  await h.touch(page, 'touchStart', [{ ...thumb, id: 1 }]);
  await h.waitForLine(page, /input: press/);
  await h.sleep(600);
  await h.touch(page, 'touchEnd', []);
  await h.waitForLine(page, /event LevelFailedEvent/);
  assert.deepEqual(consoleErrors(page), []);
  await page.browserContext().close();
});

// The native runner, when its build is there, to compare the lines with.
function nativeRunner() {
  const candidates = [process.env.RUNNER_BIN, path.join(h.repo, 'build-ci/bin/runner'), path.join(h.repo, 'build/bin/runner')];
  return candidates.find((c) => c && existsSync(c));
}

// The lines of a run that say how its levels went.
function levelLines(lines) {
  return lines.filter((l) => /^\[frame \d+\] (level \d+ spawned|event Level(Complete|Failed)Event)|^runner: (level|\d+ levels)/.test(l));
}

test('autoplay completes three levels with the same per-level lines as the native runner, and repeats itself', async () => {
  const query = '?autoplay&levels=3&seed=1&unpaced&trace';
  const runs = [];
  const webTraces = [];
  for (let i = 0; i < 2; i++) {
    const page = await h.openGameInNewContext(browser, server.url, query);
    await h.waitForFirstFrame(page);
    // Unpaced, yet every frame is drawn by software GL: on two busy cores a run
    // has taken over three minutes.
    assert.equal(await h.waitForEnd(page, 600000), 0);
    runs.push(levelLines(page.lines.map((l) => l.text)));
    webTraces.push(page.lines.map((l) => l.text).filter((l) => l.startsWith('[frame ')));
    assert.deepEqual(consoleErrors(page), []);
    await page.browserContext().close();
  }
  assert.ok(runs[0].includes('runner: 3 levels completed, 0 failed'), runs[0].join('\n'));
  assert.deepEqual(runs[1], runs[0], 'two browser runs of the same seed differ');
  assert.deepEqual(webTraces[1], webTraces[0], 'two browser runs of the same seed differ');

  const runner = nativeRunner();
  if (!runner) {
    // Said, not hidden: CI builds the native runner before these tests.
    console.log('# no native runner built (build-ci/bin/runner): the browser runs were compared among themselves only');
    return;
  }
  const data = mkdtempSync(path.join(tmpdir(), 'runner-native-'));
  try {
    const native = spawnSync(runner, ['--headless', '--autoplay', '--levels', '3', '--seed', '1', '--trace', '--data-dir', data], {
      encoding: 'utf8', maxBuffer: 64 << 20,
    });
    assert.equal(native.status, 0, native.stderr);
    // Standard output and the trace (standard error) each in their own
    // order: natively, a pipe buffers the first and not the second.
    const nativeLines = native.stdout.split('\n').concat(native.stderr.split('\n'));
    const sorted = (lines) => lines.filter((l) => l.startsWith('runner: ')).concat(lines.filter((l) => l.startsWith('[frame ')));
    assert.deepEqual(sorted(runs[0]), sorted(levelLines(nativeLines)));
    // The rest of the game's trace, said rather than checked: the builds'
    // maths libraries (glibc natively, musl in the browser) round some
    // functions differently in the last bit, which can move a hit by a
    // frame. (The input hub's lines give display pixels, and the phone's
    // display is not the native runner's headless one.)
    const game = (lines) => lines.filter((l) => l.startsWith('[frame ') && !/\] (input|autoplay): /.test(l));
    const web = game(webTraces[0]);
    const ours = game(nativeLines);
    const count = (lines) => lines.reduce((m, l) => m.set(l, (m.get(l) || 0) + 1), new Map());
    const only = (a, b) => [...count(a)].flatMap(([l, n]) => Array(Math.max(0, n - (count(b).get(l) || 0))).fill(l));
    const webOnly = only(web, ours);
    const nativeOnly = only(ours, web);
    console.log(`# game trace: ${web.length} lines in the browser, ${ours.length} natively; only in the browser: ${webOnly.length}, only natively: ${nativeOnly.length}`);
    for (const l of webOnly.slice(0, 5)) console.log('#   browser: ' + l);
    for (const l of nativeOnly.slice(0, 5)) console.log('#   native:  ' + l);
  } finally {
    rmSync(data, { recursive: true, force: true });
  }
});

test('after the first visit the game plays offline from the service worker', async () => {
  const page = await h.openGameInNewContext(browser, server.url, '');
  await h.waitForFirstFrame(page);
  await page.waitForFunction(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return !!(registration && registration.active && navigator.serviceWorker.controller);
  }, { timeout: 20000, polling: 200 });
  await page.setOfflineMode(true);
  await h.loadGame(page, server.url, '?trace');
  await h.waitForFirstFrame(page);
  await h.waitForLine(page, /screen Gameplay opened/);
  assert.deepEqual(consoleErrors(page), []);
  await page.setOfflineMode(false);
  await page.browserContext().close();
});

test('the game pauses when the page loses the focus and resumes when it comes back', async () => {
  const page = await h.openGameInNewContext(browser, server.url, '?trace');
  await h.waitForFirstFrame(page);
  await h.waitForLine(page, /screen Gameplay opened/);
  await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
  await h.waitForLine(page, /event AppPaused/);
  await page.evaluate(() => window.dispatchEvent(new FocusEvent('focus')));
  await h.waitForLine(page, /event AppResumed/);
  assert.deepEqual(consoleErrors(page), []);
  await page.browserContext().close();
});

test('the canvas follows a rotation and the device pixel ratio', async () => {
  const page = await h.openGameInNewContext(browser, server.url, '?trace');
  await h.waitForFirstFrame(page);
  await h.waitForLine(page, /screen Gameplay opened/);
  const canvasSize = () => page.evaluate(() => {
    const c = document.getElementById('canvas');
    const box = c.getBoundingClientRect();
    return { width: c.width, height: c.height, cssWidth: Math.round(box.width), cssHeight: Math.round(box.height) };
  });
  const waitFor = (expected) => page.waitForFunction((e) => {
    const c = document.getElementById('canvas');
    return Math.abs(c.width - e.width) <= 1 && c.height === e.height;
  }, { timeout: 10000 }, expected).catch(async () => assert.fail('canvas ' + JSON.stringify(await canvasSize())));
  // Landscape: the canvas fills the screen in its new shape.
  await page.setViewport({ ...h.phone, width: 844, height: 390, isLandscape: true });
  await waitFor({ width: 844, height: 390 });
  // Back to portrait on a screen of 2 device pixels per CSS pixel.
  await page.setViewport({ ...h.phone, deviceScaleFactor: 2 });
  await waitFor({ width: 2 * h.phone.width, height: 2 * h.phone.height });
  await h.sleep(300);
  const shot = await page.screenshot({ type: 'png' });
  assert.ok(shot.length > 8000, 'the canvas is blank after the resize');
  assert.deepEqual(consoleErrors(page), []);
  await page.browserContext().close();
});

test('a bad option is shown on the page, not a blank canvas', async () => {
  for (const [query, message] of [['?levels=many', /levels/], ['?data-dir=/tmp', /for the desktop runner/]]) {
    const page = await h.openGameInNewContext(browser, server.url, query);
    await page.waitForFunction(() => !document.getElementById('error').hidden, { timeout: 30000 });
    const text = await page.evaluate(() => document.getElementById('error-text').textContent);
    assert.match(text, message);
    await page.browserContext().close();
  }
});

test('a hidden page pauses the game at once and saves; showing it again resumes', async () => {
  const page = await h.openGameInNewContext(browser, server.url, '?trace');
  await h.waitForFirstFrame(page);
  await h.waitForLine(page, /screen Gameplay opened/);
  const setHidden = (hidden) => page.evaluate((value) => {
    Object.defineProperty(document, 'hidden', { value, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  const persisted = await page.evaluate(() => window.runnerPage.persisted);
  await setHidden(true);
  await h.waitForLine(page, /event AppPaused/);
  await h.waitForLine(page, /saved data\.pv/);
  await page.waitForFunction((n) => window.runnerPage.persisted > n, { timeout: 10000 }, persisted);
  await setHidden(false);
  await h.waitForLine(page, /event AppResumed/);
  assert.deepEqual(consoleErrors(page), []);
  await page.browserContext().close();
});

test('an unusable save in the browser is kept aside and the game starts afresh', async () => {
  const page = await h.openGameInNewContext(browser, server.url, '');
  await h.waitForFirstFrame(page);
  const persisted = await page.evaluate(() => {
    window.FS.writeFile('/save/data.pv', 'not a save file');
    window.Module.runnerPersist();
    return window.runnerPage.persisted;
  });
  await page.waitForFunction((n) => window.runnerPage.persisted > n, { timeout: 10000 }, persisted);
  await h.loadGame(page, server.url, '?trace');
  await h.waitForFirstFrame(page);
  await h.waitForLine(page, /level 0 spawned \(Level1\)/);
  const files = await page.evaluate(() => window.FS.readdir('/save'));
  const aside = files.filter((f) => /^data\.pv\.corrupt/.test(f));
  assert.equal(aside.length, 1, files.join(' '));
  assert.equal(await page.evaluate((f) => window.FS.readFile('/save/' + f, { encoding: 'utf8' }), aside[0]), 'not a save file');
  await page.browserContext().close();
});

test('sound starts with the first touch, as browsers require', async () => {
  const page = await h.openGameInNewContext(browser, server.url, '');
  await h.waitForFirstFrame(page);
  const states = () => page.evaluate(() => Object.values(window.AL.contexts || {}).map((c) => c.audioCtx.state));
  assert.ok((await states()).length > 0, 'no audio context');
  // Headless chromium lets pages play sound without a gesture; a phone's
  // browser holds the context suspended, as here.
  await page.evaluate(() => Promise.all(Object.values(window.AL.contexts).map((c) => c.audioCtx.suspend())));
  assert.ok((await states()).every((s) => s === 'suspended'));
  await h.touch(page, 'touchStart', [{ ...thumb, id: 1 }]);
  await h.touch(page, 'touchEnd', []);
  await page.waitForFunction(() => Object.values(window.AL.contexts).every((c) => c.audioCtx.state === 'running'), { timeout: 10000 })
    .catch(async () => assert.fail('after a touch: ' + (await states()).join(' ')));
  await page.browserContext().close();
});
