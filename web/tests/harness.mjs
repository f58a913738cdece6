// What the browser tests and the web benchmark share: the page's static
// server on a free port of 127.0.0.1, Debian's chromium (found on PATH, or
// CHROMIUM) in headless mode through puppeteer-core, and a phone's viewport
// with touch. The page folder is RUNNER_WEB_DIR or build-web/web.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repo = path.resolve(here, '../..');
export const pageDir = process.env.RUNNER_WEB_DIR || path.join(repo, 'build-web/web');

// A phone in portrait: 390 x 844 CSS pixels at 3 device pixels each would
// be a real phone; a device scale of 1 keeps software rendering quick.
export const phone = { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true };

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {}
  }
  throw new Error('no chromium on PATH (scripts/setup --web installs Debian\'s), or set CHROMIUM');
}

// Starts web/serve.py on a free port; resolves to { url, stop, log }, where
// `log` gets the server's request lines when `withLog` is set.
export function startServer({ withLog = false } = {}) {
  if (!existsSync(path.join(pageDir, 'index.html'))) throw new Error(`${pageDir} has no page: run scripts/web --build-only`);
  const server = spawn('python3', [path.join(repo, 'web/serve.py'), '--port', '0', pageDir], {
    env: withLog ? process.env : { ...process.env, RUNNER_WEB_QUIET: '1' },
    stdio: ['ignore', 'pipe', withLog ? 'pipe' : 'inherit'],
  });
  const log = [];
  if (withLog) {
    let partial = '';
    server.stderr.on('data', (chunk) => {
      const lines = (partial + chunk).split('\n');
      partial = lines.pop();
      log.push(...lines);
    });
  }
  return new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', (chunk) => {
      text += chunk;
      const match = /the game is at (http:\/\/\S+)/.exec(text);
      if (match) resolve({ url: match[1], stop: () => server.kill(), log });
    });
    server.on('exit', (code) => reject(new Error(`the server ended (${code}) before serving`)));
  });
}

export async function launchBrowser() {
  const profile = mkdtempSync(path.join(tmpdir(), 'runner-web-chromium-'));
  const args = [
    '--headless=new', '--no-first-run', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--disable-quic', '--disable-default-apps', '--mute-audio',
    // Software WebGL: the machines have no GPU.
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    // Timers and frames keep their pace in a background (headless) tab.
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows', '--autoplay-policy=user-gesture-required',
  ];
  // Chromium refuses to start as root with its sandbox; users are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  // A wait for the page (waitForEnd's minutes) is one protocol call:
  // puppeteer's own limit of 180 s would cut it short of what it asks for.
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, userDataDir: profile, args, protocolTimeout: 15 * 60 * 1000 });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// Opens the page with `query` in a phone's viewport; `page.lines` collects
// the console's lines ({type, text}), `page.errors` the page's exceptions.
export async function openGame(browser, url, query = '', options) {
  const page = await browser.newPage();
  return loadGame(page, url, query, options);
}

// A browser context of its own: storage (the save's IndexedDB), caches and
// service workers apart from every other test's.
export async function openGameInNewContext(browser, url, query = '', options) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  return loadGame(page, url, query, options);
}

export async function loadGame(page, url, query = '', { timeout = 30000, viewport = phone } = {}) {
  await page.emulate({ viewport, userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile runner-web-test' });
  page.lines = [];
  page.errors = [];
  if (!page.listening) {
    page.listening = true;
    page.on('console', (m) => page.lines.push({ type: m.type(), text: m.text() }));
    page.on('pageerror', (e) => page.errors.push(String(e)));
  }
  await page.goto(url + query, { waitUntil: 'load', timeout });
  return page;
}

// Fingers through the browser's own touch events (as a phone's screen
// sends them): `points` are all the fingers down after the event, in CSS
// pixels of the page, each {x, y, id}.
export async function touch(page, type, points) {
  if (!page.cdp) page.cdp = await page.createCDPSession();
  await page.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Waits for the end of the run; returns its exit status.
export async function waitForEnd(page, timeout = 120000) {
  await page.waitForFunction(() => window.runnerPage && window.runnerPage.ended !== null, { timeout, polling: 100 });
  return page.evaluate(() => window.runnerPage.ended);
}

export async function waitForFirstFrame(page, timeout = 30000) {
  await page.waitForFunction(() => window.runnerPage && (window.runnerPage.firstFrameMs !== null || window.runnerPage.errors.length), { timeout });
  const errors = await page.evaluate(() => window.runnerPage.errors);
  if (errors.length) throw new Error('the page shows an error: ' + errors.join('\n'));
}

export function linesMatching(page, pattern) {
  return page.lines.filter((l) => pattern.test(l.text)).map((l) => l.text);
}

// Waits until a console line matches `pattern`; returns it.
export async function waitForLine(page, pattern, timeout = 30000) {
  const start = Date.now();
  for (;;) {
    const hit = page.lines.find((l) => pattern.test(l.text));
    if (hit) return hit.text;
    if (Date.now() - start > timeout) throw new Error(`no console line matched ${pattern} in ${timeout} ms; last lines:\n` + page.lines.slice(-15).map((l) => l.text).join('\n'));
    await new Promise((r) => setTimeout(r, 50));
  }
}
