// The page's languages: the first screen in Arabic and in Chinese, from
// the fonts the page packs, shaped as on the desktop (joined letters, right
// to left) and without boxes for the Chinese characters. Each run is the
// same frames on the hand-driven clock (unpaced, a fixed seed), so its last
// frame is compared with a reference picture in web/tests/reference within
// a tolerance (at most 3% of the pixels differ by more than 48 in a
// channel). UPDATE_REFERENCE_IMAGES=1 writes new references; look at them
// before committing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import * as h from './harness.mjs';
import { withServerAndBrowser } from './suite.mjs';

const referenceDir = path.join(h.repo, 'web/tests/reference');

let server;
let browser;
withServerAndBrowser((s, b) => {
  server = s;
  browser = b;
});

// The first screen after 60 frames (the HUD has popped in), as a PNG.
async function menuIn(language) {
  const page = await h.openGameInNewContext(browser, server.url, `?lang=${language}&seed=3&unpaced&frames=60`);
  assert.equal(await h.waitForEnd(page, 60000), 0, page.lines.slice(-10).map((l) => l.text).join('\n'));
  const shot = await page.screenshot({ type: 'png' });
  await page.browserContext().close();
  return shot;
}

// Decodes PNGs in a page of their own: {width, height, differing} of `a`
// against `b` (pixels whose channels differ by more than `threshold`), and
// the ink (near-white text pixels) in each band of `bands` ([top, bottom]
// fractions of the height) of `a`.
async function compare(a, b, { threshold = 48, bands = [] } = {}) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async (a64, b64, threshold, bands) => {
      const pixels = async (base64) => {
        const image = new Image();
        image.src = 'data:image/png;base64,' + base64;
        await image.decode();
        const c = document.createElement('canvas');
        c.width = image.width;
        c.height = image.height;
        const g = c.getContext('2d');
        g.drawImage(image, 0, 0);
        return g.getImageData(0, 0, c.width, c.height);
      };
      const pa = await pixels(a64);
      const pb = b64 ? await pixels(b64) : null;
      const same = pb && pb.width === pa.width && pb.height === pa.height;
      const differs = (i) => Math.max(Math.abs(pa.data[i] - pb.data[i]), Math.abs(pa.data[i + 1] - pb.data[i + 1]), Math.abs(pa.data[i + 2] - pb.data[i + 2])) > threshold;
      let differing = 0;
      if (same) for (let i = 0; i < pa.data.length; i += 4) if (differs(i)) differing++;
      const inBand = ([top, bottom], count) => {
        let n = 0;
        for (let y = Math.floor(top * pa.height); y < Math.floor(bottom * pa.height); y++)
          for (let x = 0; x < pa.width; x++) if (count((y * pa.width + x) * 4)) n++;
        return n;
      };
      const ink = bands.map((band) => inBand(band, (i) => pa.data[i] > 220 && pa.data[i + 1] > 220 && pa.data[i + 2] > 220));
      const differingIn = bands.map((band) => (same ? inBand(band, differs) : -1));
      return { width: pa.width, height: pa.height, other: pb && { width: pb.width, height: pb.height }, differing, ink, differingIn };
    }, a.toString('base64'), b ? b.toString('base64') : null, threshold, bands);
  } finally {
    await page.close();
  }
}

function expectLikeReference(name, shot) {
  const file = path.join(referenceDir, name + '.png');
  if (process.env.UPDATE_REFERENCE_IMAGES) {
    mkdirSync(referenceDir, { recursive: true });
    writeFileSync(file, shot);
    return null;
  }
  assert.ok(existsSync(file), `no ${file}: run with UPDATE_REFERENCE_IMAGES=1`);
  return readFileSync(file);
}

// The hint's two lines ("hold to run", "drag to steer") in the lower part
// of the screen.
const hintBand = [0.7, 0.8];
// The HUD's texts (coins, pause, level) along the top, and the hint.
const textBands = [[0.02, 0.1], hintBand];

test('Arabic and Chinese menus draw from the packed fonts and look like their references', async () => {
  const english = await menuIn('en');
  for (const language of ['ar', 'zh']) {
    const shot = await menuIn(language);
    // The language was taken: the hint is not the English one.
    const against = await compare(shot, english, { bands: [hintBand] });
    assert.ok(against.differing > 500, `${language}: the menu looks English (${against.differing} pixels differ)`);
    assert.ok(against.ink[0] > 300, `${language}: no text in the hint (${against.ink[0]} ink pixels)`);
    const reference = expectLikeReference('menu-' + language, shot);
    if (!reference) continue;
    const result = await compare(shot, reference, { bands: textBands });
    assert.deepEqual(result.other, { width: result.width, height: result.height }, `${language}: the reference has another size`);
    const allowed = Math.floor((result.width * result.height) / 33);
    assert.ok(result.differing < allowed, `${language}: ${result.differing} pixels differ from web/tests/reference/menu-${language}.png (at most ${allowed})`);
    // Where the texts are, closer: a box in place of a character, or
    // letters drawn apart or left to right, change a few hundred pixels.
    textBands.forEach(([top, bottom], i) => {
      const band = Math.floor((bottom - top) * result.height) * result.width;
      assert.ok(result.differingIn[i] < band / 100, `${language}: ${result.differingIn[i]} pixels of the texts between ${top} and ${bottom} of the height differ from the reference`);
    });
  }
});
