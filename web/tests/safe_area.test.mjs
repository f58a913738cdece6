// The page's safe area: a phone's notch and home bar, as the browser gives
// them to CSS (env(safe-area-inset-*), which the DevTools protocol can set),
// keep the HUD inside what they leave of the canvas.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as h from './harness.mjs';
import { withServerAndBrowser } from './suite.mjs';

let server;
let browser;
withServerAndBrowser((s, b) => {
  server = s;
  browser = b;
});

// The first screen after 60 frames (the HUD has settled) with the given
// insets (CSS pixels), or none: the page's measure of them and the top edge
// of the coins bar, the first row from the top, near the left edge, darker
// than the sky.
async function firstScreen(insets) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  if (insets) {
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
  }
  await h.loadGame(page, server.url, '?seed=3&unpaced&frames=60');
  assert.equal(await h.waitForEnd(page, 60000), 0);
  const measured = await page.evaluate(() => window.runnerSafeArea());
  const shot = await page.screenshot({ type: 'png', encoding: 'base64' });
  const coinsTop = await page.evaluate(async (png) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + png;
    await image.decode();
    const c = document.createElement('canvas');
    c.width = image.width;
    c.height = image.height;
    const g = c.getContext('2d');
    g.drawImage(image, 0, 0);
    const x = Math.floor(image.width * 0.06);
    for (let y = 0; y < image.height / 4; y++) if (g.getImageData(x, y, 1, 1).data[0] < 150) return y;
    return -1;
  }, shot);
  await context.close();
  return { measured, coinsTop };
}

test('a notch and a home bar keep the HUD inside the safe area', async () => {
  const whole = await firstScreen(null);
  assert.deepEqual(whole.measured, [0, 0, 0, 0]);
  assert.ok(whole.coinsTop >= 0, 'no coins bar at the top');
  const notched = await firstScreen({ top: 47, bottom: 34 });
  assert.deepEqual(notched.measured, [0, 47, 0, 34]);
  assert.ok(Math.abs(notched.coinsTop - whole.coinsTop - 47) <= 1, `the coins bar's top moved from ${whole.coinsTop} to ${notched.coinsTop}, not by the notch's 47`);
});
