import * as h from './tests/harness.mjs';
const server = await h.startServer();
const browser = await h.launchBrowser();
const sleep = (ms) => new Promise(r => setTimeout(r, ms));
try {
  const page = await h.openGame(browser, server.url, '?trace');
  await h.waitForFirstFrame(page, 30000);
  const cdp = await page.createCDPSession();
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  await sleep(500);
  await touch('touchStart', [{ x: 195, y: 600, id: 1 }]);
  await sleep(800);
  for (let x = 195; x <= 300; x += 15) { await touch('touchMove', [{ x, y: 600, id: 1 }]); await sleep(50); }
  await sleep(500);
  await touch('touchStart', [{ x: 300, y: 600, id: 1 }, { x: 100, y: 500, id: 2 }]);
  await sleep(300);
  await touch('touchEnd', [{ x: 300, y: 600, id: 1 }]);
  await sleep(300);
  await touch('touchEnd', []);
  await sleep(3000);
  console.log(h.linesMatching(page, /^\[frame/).filter(l => !/sound/.test(l)).slice(0, 60).join('\n'));
  console.log(page.lines.filter(l => l.type === 'error').map(l => l.text));
  await page.screenshot({ path: '/tmp/web2.png' });
} finally { await browser.close(); server.stop(); }
