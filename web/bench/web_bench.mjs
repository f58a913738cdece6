// The web build's goals, measured in Debian's headless chromium beside the
// native build in the same run, both drawing with software GL (SwiftShader
// in the browser, Mesa's llvmpipe natively):
//   goal web_transfer_gzip_mb  every byte the server sends on a first visit
//                              (page, script, WebAssembly, font; gzip; the
//                              service worker's own fetches included), in MB
//                              of 10^6 bytes: at most 4
//   goal web_first_frame_s     from the start of the page's load to the first
//                              drawn frame, on a first visit: at most 1.5
//                              (two more visits in new profiles are shown)
//   goal web_frame_vs_native   ms per frame of three autoplayed levels in the
//                              browser, frames one after the other, against
//                              the native runner's in an offscreen window
//                              (its CPU time per frame, llvmpipe on one
//                              thread; its window paces to 60 frames a
//                              second, so its wall time would be the pace):
//                              at most 2.0
// Usage: web/bench/run   (the web build in build-web/web; the
// native runner in build-ci/bin/runner, or RUNNER_BIN)
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import * as h from '../tests/harness.mjs';

const goals = { web_transfer_gzip_mb: 4, web_first_frame_s: 1.5, web_frame_vs_native: 2.0 };
function goal(name, value, detail) {
  const limit = goals[name];
  console.log(`goal ${name}: ${value.toFixed(3)} (limit ${limit}) ${value <= limit ? 'met' : 'missed'}   ${detail}`);
}

// The native window's size (540 x 960), so both draw as many pixels.
const viewport = { width: 540, height: 960, deviceScaleFactor: 1, isMobile: true, hasTouch: true };

const server = await h.startServer({ withLog: true });
const browser = await h.launchBrowser();
try {
  // A first visit: what the server sends until the game draws and the
  // service worker holds its offline copy.
  const firstFrames = [];
  let transfer = 0;
  for (let visit = 0; visit < 3; visit++) {
    const before = server.log.length;
    const page = await h.openGameInNewContext(browser, server.url, '');
    await h.waitForFirstFrame(page);
    firstFrames.push((await page.evaluate(() => window.runnerPage.firstFrameMs)) / 1000);
    await page.evaluate(() => navigator.serviceWorker && navigator.serviceWorker.ready);
    await h.sleep(1000);
    const bytes = server.log.slice(before).map((l) => Number(/" \d{3} (\d+)$/.exec(l)?.[1] || 0)).reduce((a, b) => a + b, 0);
    if (visit === 0) transfer = bytes;
    await page.browserContext().close();
  }
  goal('web_transfer_gzip_mb', transfer / 1e6, `(${transfer} bytes on a first visit)`);
  goal('web_first_frame_s', firstFrames[0], `(first visit; later visits in new profiles: ${firstFrames.slice(1).map((s) => s.toFixed(3)).join(' s, ')} s)`);

  // Autoplay, frames back to back.
  const page = await h.openGameInNewContext(browser, server.url, '?autoplay&levels=3&seed=1&unpaced', { viewport });
  await h.waitForFirstFrame(page);
  if ((await h.waitForEnd(page, 300000)) !== 0) throw new Error('the browser run failed');
  const web = await page.evaluate(() => ({ frames: window.runnerPage.frames, ms: window.runnerPage.runMs }));
  await page.browserContext().close();
  const webMs = web.ms / web.frames;

  const runner = process.env.RUNNER_BIN || path.join(h.repo, 'build-ci/bin/runner');
  if (!existsSync(runner)) throw new Error(`no native runner at ${runner} (build it, or set RUNNER_BIN)`);
  const data = mkdtempSync(path.join(tmpdir(), 'runner-bench-'));
  const native = spawnSync('bash', ['-c', 'TIMEFORMAT="%3U %3S"; { time "$@" >/dev/null 2>"$0.trace"; } 2>&1', data + '/run',
    runner, '--autoplay', '--levels', '3', '--seed', '1', '--trace', '--data-dir', data], {
    encoding: 'utf8', env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy', LP_NUM_THREADS: '0' },
  });
  const [user, system] = native.stdout.trim().split(/\s+/).map(Number);
  const trace = spawnSync('tail', ['-n', '1', data + '/run.trace'], { encoding: 'utf8' }).stdout;
  rmSync(data, { recursive: true, force: true });
  const nativeFrames = Number(/\[frame (\d+)\]/.exec(trace)?.[1]);
  if (native.status !== 0 || !nativeFrames) throw new Error('the native run failed: ' + native.stdout + native.stderr);
  const nativeMs = ((user + system) * 1000) / nativeFrames;
  goal('web_frame_vs_native', webMs / nativeMs,
    `(browser ${webMs.toFixed(2)} ms a frame over ${web.frames} frames, native ${nativeMs.toFixed(2)} ms over ${nativeFrames})`);
} finally {
  await browser.close();
  server.stop();
}
