// After the first visit the page loads and runs with the server gone: the
// service worker's cache serves every file. A new build brings a new cache
// that replaces the old one, and the page it takes over says so, once.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { it } from 'node:test';
import { chromium } from 'playwright-core';
import { serveSite } from '../../web/serve.mjs';
import { answer, openPage, site, useBrowser, waitForMenu, waitForText } from './support.mjs';

const shared = useBrowser();

// The worker has cached every file before it takes the page over, and has
// dropped the caches of earlier builds once it is activated.
function workerActive(page) {
  return page.waitForFunction(() => navigator.serviceWorker.controller?.state === 'activated');
}

function cacheNames(page) {
  return page.evaluate(() => caches.keys());
}

function updateNotice(page) {
  return page.textContent('#update-status');
}

it('reloads and runs with the server stopped', async () => {
  const page = await openPage(shared);
  await workerActive(page);
  await waitForMenu(page);
  await new Promise((resolve) => {
    shared.server.close(resolve);
    shared.server.closeAllConnections();
  });
  shared.server = null;
  await page.reload();
  await waitForMenu(page);
  await answer(page, '10');
  await waitForText(page, 'WHAT IS THE SPEED IN F.P.S.?');
  await answer(page, '147');
  await waitForText(page, 'THE SPEED OF THE CAR WAS ---------> 100 M.P.H.');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

// The worksheet, its core and its worker come from the cache as well: a
// first visit to the worksheet alone is enough.
it('reloads the worksheet and works a case out with the server stopped', async () => {
  const server = await serveSite(site, 0);
  const browser = await chromium.launch({ executablePath: process.env.KORVANEX_CHROMIUM || '/usr/bin/chromium', args: ['--no-sandbox'] });
  try {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/worksheet.html`);
    await workerActive(page);
    await new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    });
    await page.reload();
    await page.waitForFunction(() => document.getElementById('worksheet').dataset.ready === 'true');
    await page.fill('#distance-0', '100');
    await page.selectOption('#kind-drag', 'range');
    await page.fill('#drag-0', '.7');
    await page.fill('#drag-1', '.8');
    await page.fill('#trials', '1000');
    await page.waitForFunction(() => document.getElementById('worksheet').dataset.state === 'done');
    assert.match(await page.getAttribute('#worksheet', 'data-result-json'), /"monte_carlo"/);
  } finally {
    await browser.close();
  }
});

// The build's own step writes the worker again over a changed copy of the site.
function rebuildWorker(folder) {
  appendFileSync(join(folder, 'page.css'), '\n/* a new build */\n');
  const files = readdirSync(folder).filter((name) => name !== 'sw.js').join(';');
  execFileSync('cmake', [`-DSITE=${folder}`, `-DFILES=${files}`,
    `-DTEMPLATE=${new URL('../../web/sw.js.in', import.meta.url).pathname}`,
    '-P', new URL('../../web/service_worker.cmake', import.meta.url).pathname]);
}

it('replaces the old cache when a new build is served, and says so once', async () => {
  const folder = mkdtempSync(join(tmpdir(), 'korvanex-site-'));
  cpSync(site, folder, { recursive: true });
  const server = await serveSite(folder, 0);
  const browser = await chromium.launch({ executablePath: process.env.KORVANEX_CHROMIUM || '/usr/bin/chromium', args: ['--no-sandbox'] });
  try {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await workerActive(page);
    const [before] = await cacheNames(page);
    assert.equal(await updateNotice(page), '', 'the first visit is no update');
    rebuildWorker(folder);
    await page.evaluate(async () => {
      window.takenOver = false;
      navigator.serviceWorker.addEventListener('controllerchange', () => { window.takenOver = true; });
      await (await navigator.serviceWorker.getRegistration()).update();
    });
    await page.waitForFunction(() => window.takenOver);
    await workerActive(page);
    assert.match(await updateNotice(page), /updated/);
    const after = await cacheNames(page);
    assert.equal(after.length, 1);
    assert.notEqual(after[0], before);
    await page.reload();
    await waitForMenu(page);
    assert.match(await page.evaluate(() => fetch('page.css').then((response) => response.text())), /a new build/);
    assert.equal(await updateNotice(page), '', 'a reload is no update');
  } finally {
    await browser.close();
    server.close();
    rmSync(folder, { recursive: true });
  }
});
