// After the first visit the page loads and runs with the server gone: the
// service worker's cache serves every file.
import assert from 'node:assert/strict';
import { it } from 'node:test';
import { answer, openPage, useBrowser, waitForMenu, waitForText } from './support.mjs';

const shared = useBrowser();

it('reloads and runs with the server stopped', async () => {
  const page = await openPage(shared);
  // Polled, so that a worker that fails to install fails the test in time.
  await page.waitForFunction(async () => (await navigator.serviceWorker.getRegistration())?.active?.state === 'activated');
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
