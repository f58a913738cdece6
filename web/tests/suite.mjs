// What every browser test file starts with: one page server and one browser,
// started before its first test and closed after its last; `use(server,
// browser)` receives them once they are up.
import { before, after } from 'node:test';
import * as h from './harness.mjs';

export function withServerAndBrowser(use) {
  let server;
  let browser;
  before(async () => {
    server = await h.startServer();
    browser = await h.launchBrowser();
    use(server, browser);
  });
  after(async () => {
    await browser?.close();
    server?.stop();
  });
}
