// Each menu item's worked example, run in the page to its result and back to
// the menu: the same table as the real-terminal tests, so both editions must
// show the same digits.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { answer, menuPromptRow, menuPrompt, openPage, trimmedRows, useBrowser, waitForMenu, waitForText,
  workedExamples } from './support.mjs';

const shared = useBrowser();

describe('every menu item in the page', { concurrency: 4 }, () => {
  for (const run of workedExamples) {
    it(`${run.name} runs to its result and back to the menu`, async () => {
      const page = await openPage(shared);
      await waitForMenu(page);
      await answer(page, run.item);
      for (const step of run.answers) {
        await waitForText(page, step.shown);
        await answer(page, step.typed);
      }
      await page.waitForFunction(
        (wanted) => {
          const shown = Array.from(document.querySelectorAll('#screen > div'), (row) => row.textContent.trimEnd());
          return wanted.every((row) => shown.includes(row));
        },
        run.result_rows);
      await waitForText(page, run.ending.shown);
      await answer(page, run.ending.typed);
      await waitForMenu(page);
      const rows = await trimmedRows(page);
      assert.equal(rows[menuPromptRow - 1], menuPrompt);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }
});
