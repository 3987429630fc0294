// The README's picture of the web edition: the page in headless chromium with
// the skid-speed example worked to its result.
//   node web/screenshot.mjs SITE_DIR OUTPUT.png
import { chromium } from 'playwright-core';
import { serveSite } from './serve.mjs';

const [site, output] = process.argv.slice(2);
const answers = ['1', 'N', '.75', '100'];
const result = 'THE SPEED OF THE CAR WAS ---------> 47.6314 M.P.H.';

const server = await serveSite(site, 0);
const browser = await chromium.launch({ executablePath: process.env.KORVANEX_CHROMIUM || '/usr/bin/chromium', args: ['--no-sandbox'] });
try {
  const page = await browser.newPage({ viewport: { width: 1024, height: 700 } });
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => document.getElementById('screen').dataset.cursorRow === '19');
  for (const answer of answers) {
    await page.keyboard.type(answer);
    await page.keyboard.press('Enter');
  }
  await page.waitForFunction((text) => document.getElementById('screen').textContent.includes(text), result);
  await page.waitForFunction(() => document.getElementById('screen').dataset.cursor === 'underline');
  await page.evaluate(() => document.fonts.ready);
  await page.screenshot({ path: output });
} finally {
  await browser.close();
  server.close();
}
