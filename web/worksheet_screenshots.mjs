// The README's pictures of the worksheet page: a skid from a test skid worked
// out on a phone, a tablet and a laptop, in headless chromium; where the
// form and the results stand one above the other, scrolled to the results.
//   node web/worksheet_screenshots.mjs SITE_DIR OUTPUT_FOLDER
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { serveSite } from './serve.mjs';

const [site, folder] = process.argv.slice(2);
const screens = [
  { name: 'worksheet-phone.png', viewport: { width: 390, height: 844 }, scrollTo: '#results' },
  { name: 'worksheet-tablet.png', viewport: { width: 800, height: 1280 }, scrollTo: '#settings' },
  { name: 'worksheet-laptop.png', viewport: { width: 1366, height: 768 }, scrollTo: '#top' },
];

async function fillCase(page) {
  await page.fill('#case-reference', 'K-7/2026');
  await page.fill('#notes', 'Dry asphalt, test skid by the same car');
  await page.fill('#distance-0', '100');
  await page.selectOption('#chain-drag', 'from');
  await page.selectOption('#kind-test-speed', 'range');
  await page.fill('#test-speed-0', '28');
  await page.fill('#test-speed-1', '32');
  await page.selectOption('#kind-test-skid', 'normal');
  await page.fill('#test-skid-0', '40');
  await page.fill('#test-skid-1', '.5');
  await page.fill('#trials', '100000');
}

const server = await serveSite(site, 0);
const browser = await chromium.launch({ executablePath: process.env.KORVANEX_CHROMIUM || '/usr/bin/chromium', args: ['--no-sandbox'] });
try {
  for (const screen of screens) {
    const page = await browser.newPage({ viewport: screen.viewport });
    await page.goto(`http://127.0.0.1:${server.address().port}/worksheet.html`);
    await page.waitForFunction(() => document.getElementById('worksheet').dataset.ready === 'true');
    await fillCase(page);
    await page.waitForFunction(() => document.getElementById('worksheet').dataset.state === 'done');
    await page.evaluate(() => document.activeElement.blur());
    await page.$eval(screen.scrollTo, (element) => element.scrollIntoView());
    await page.screenshot({ path: join(folder, screen.name) });
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
}
