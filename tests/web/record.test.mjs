// The case record in the page: the same entries as the terminal edition's,
// with the case reference typed into its field, offered as one download and
// as a print view that always holds the whole record, buttons that leave the
// keys to the program after a click, and a warning before entries that were
// not downloaded, or a calculation under way, are lost with the page.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { describe, it } from 'node:test';
import { answer, menuPrompt, menuPromptRow, openPage, useBrowser, waitForMenu, waitForRow, waitForText }
  from './support.mjs';

const shared = useBrowser();

const returnPrompt = 'TO RETURN TO MENU HIT <ENTER> ?';
const localTime = /Date: \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d\n/g;

// The version the project declares, which every entry names.
const version = readFileSync(new URL('../../CMakeLists.txt', import.meta.url), 'utf8').match(/project\(korvanex VERSION (\S+)/)[1];

function entryOfItem9(caseReference) {
  return '==== KORVANEX record entry ====\n' +
    'Date: <local time>\n' +
    `Case: ${caseReference}\n` +
    `Program: korvanex ${version}\n` +
    'Item: 9 CHANGE MPH TO F.P.S.\n' +
    'Asked: WHAT IS THE SPEED IN M.P.H.? 100\n' +
    'Formula: V = S × 1.47, where V = speed (F.P.S.), S = speed (M.P.H.)\n' +
    'With values: V = 100 × 1.47 = 147 F.P.S.\n' +
    'Result: speed = 147 F.P.S. (44.8056 m/s)\n' +
    '==== end of entry ====\n';
}

async function typeCaseReference(page, text) {
  await page.fill('#case-reference', text);
  await page.$eval('#case-reference', (field) => field.blur());
}

async function convertOneHundredMph(page) {
  await answer(page, '9');
  await answer(page, '100');
  await waitForText(page, returnPrompt);
  await answer(page, '');
  await waitForMenu(page);
}

function recordStatus(page) {
  return page.$eval('#record-status', (status) => status.textContent);
}

describe('the case record', { concurrency: 3 }, () => {
  it('keeps an entry per calculation with the case reference of its field and downloads them as one file', async () => {
    const page = await openPage(shared);
    await waitForMenu(page);
    assert.equal(await recordStatus(page), 'No entries yet');
    await convertOneHundredMph(page);
    await typeCaseReference(page, 'CR 2026/118');
    await convertOneHundredMph(page);
    assert.equal(await recordStatus(page), '2 entries, 2 not downloaded');

    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#record-download')]);
    assert.match(download.suggestedFilename(), /^korvanex-record-\d{4}-\d\d-\d\d\.txt$/);
    const text = await readFile(await download.path(), 'utf8');
    assert.equal(text.replace(localTime, 'Date: <local time>\n'), entryOfItem9('none given') + entryOfItem9('CR 2026/118'));
    assert.equal(await recordStatus(page), '2 entries, all downloaded');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  // The WebAssembly build works the metric figure out as the terminal
  // edition does: 560.4375 ft/s is 170.82135 m/s exactly, a tie that goes to
  // the even digit.
  it('gives the metric figure of the exact value, a tie to the even digit', async () => {
    const page = await openPage(shared);
    await waitForMenu(page);
    await answer(page, '9');
    await answer(page, '381.25');
    await waitForText(page, returnPrompt);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#record-download')]);
    const text = await readFile(await download.path(), 'utf8');
    assert.ok(text.includes('Result: speed = 560.4375 F.P.S. (170.8214 m/s)\n'), text);
    await page.context().close();
  });

  it('keeps the keys typed into the case field from the program', async () => {
    const page = await openPage(shared);
    await waitForMenu(page);
    await page.click('#case-reference');
    await page.keyboard.type('K-7');
    assert.equal(await page.$eval('#case-reference', (field) => field.value), 'K-7');
    const menuAnswer = await page.$eval('#screen', (screen) => screen.children[18].textContent.trimEnd());
    assert.ok(menuAnswer.endsWith('DESIRED?'), menuAnswer);
    await page.context().close();
  });

  // The rule is the terminal edition's --case rule, run by the program itself:
  // what it refuses there is left out here, at once, and never reaches Case:.
  it('follows the terminal edition\'s rule for the case reference as it is typed', async () => {
    const page = await openPage(shared);
    await waitForMenu(page);
    const refused = ', a control, line-break or direction character.';
    const cases = [
      { typed: 'K-7\u0085Case: forged', kept: 'K-7Case: forged', note: `may not hold U+0085${refused}` },
      { typed: 'K\u0007-7', kept: 'K-7', note: `may not hold U+0007${refused}` },
      { typed: 'K-7\u2028==== end of entry ====', kept: 'K-7==== end of entry ====', note: `may not hold U+2028${refused}` },
      { typed: '\u202eCR 118', kept: 'CR 118', note: `may not hold U+202E${refused}` },
      { typed: 'CR\u2066118\u2069\u200f', kept: 'CR118', note: `may not hold U+2066${refused}` },
      { typed: '\u{1F697}'.repeat(81), kept: '\u{1F697}'.repeat(80), note: 'may hold at most 80 characters.' },
      { typed: '  CR 2026/118 ', kept: '  CR 2026/118 ', note: '' },
    ];
    for (const { typed, kept, note } of cases) {
      await page.fill('#case-reference', typed);
      assert.equal(await page.$eval('#case-reference', (field) => field.value), kept, typed);
      const shown = await page.$eval('#case-reference-note', (element) => element.textContent);
      assert.equal(shown, note === '' ? '' : `Left out: the case reference ${note}`, typed);
    }
    await page.$eval('#case-reference', (field) => field.blur());
    await convertOneHundredMph(page);
    // Set without an input event, the field's text still goes through the rule.
    await page.$eval('#case-reference', (field) => { field.value = '\u202eCR 118\u2029'; });
    await convertOneHundredMph(page);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#record-download')]);
    const text = await readFile(await download.path(), 'utf8');
    assert.equal(text.replace(localTime, 'Date: <local time>\n'), entryOfItem9('  CR 2026/118 ') + entryOfItem9('CR 118'));
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('prints the whole record as it stands, black on white, however printing is started', async () => {
    const page = await openPage(shared);
    await waitForMenu(page);
    await convertOneHundredMph(page);
    await convertOneHundredMph(page);
    // The browser's own menu prints without a click on the page's button.
    await page.emulateMedia({ media: 'print' });
    const shown = await page.evaluate(() => {
      const style = (id) => getComputedStyle(id === null ? document.body : document.getElementById(id));
      return {
        border: document.body.className,
        record: style('record-print-view').display,
        grid: style('display').display,
        text: document.getElementById('record-print-view').textContent,
        colours: [style(null).backgroundColor, getComputedStyle(document.documentElement).backgroundColor,
          style('record-print-view').color],
      };
    });
    assert.equal(shown.border, 'border1');
    assert.equal(shown.record, 'block');
    assert.equal(shown.grid, 'none');
    assert.equal(shown.text.replace(localTime, 'Date: <local time>\n'), entryOfItem9('none given').repeat(2));
    assert.deepEqual(shown.colours, ['rgb(255, 255, 255)', 'rgb(255, 255, 255)', 'rgb(0, 0, 0)']);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  // Every press of a button, counted in the page: a download makes the
  // file's address, a print calls the browser's print.
  function countPresses(page) {
    return page.evaluate(() => {
      window.presses = 0;
      const address = URL.createObjectURL;
      URL.createObjectURL = (file) => {
        window.presses += 1;
        return address(file);
      };
      window.print = () => { window.presses += 1; };
    });
  }

  for (const button of ['record-download', 'record-print']) {
    it(`${button}: after a click the keys are the program's again; pressed from the keyboard, it keeps them`,
      async () => {
      const page = await openPage(shared);
      await waitForMenu(page);
      await countPresses(page);
      await answer(page, '9');
      await answer(page, '100');
      await waitForText(page, returnPrompt);
      await page.click(`#${button}`);
      assert.notEqual(await page.evaluate(() => document.activeElement.id), button);
      await answer(page, '');
      await waitForMenu(page);
      await page.keyboard.type('9');
      await waitForRow(page, menuPromptRow, `${menuPrompt} 9`);
      await page.keyboard.press('Escape');
      assert.equal(await page.evaluate(() => window.presses), 1);

      await page.$eval(`#${button}`, (element) => element.focus());
      await page.keyboard.press('Enter');
      assert.equal(await page.evaluate(() => document.activeElement.id), button);
      assert.equal(await page.evaluate(() => window.presses), 2);
      await page.context().close();
    });
  }

  // How the page is left, and whether the browser asks first.
  const leavings = [
    { name: 'at the menu with nothing recorded', before: async () => {}, asks: false },
    {
      name: 'in the middle of a calculation',
      before: async (page) => {
        await answer(page, '9');
        await waitForText(page, 'WHAT IS THE SPEED IN M.P.H.?');
      },
      asks: true,
    },
    { name: 'with an entry not downloaded', before: convertOneHundredMph, asks: true },
    {
      name: 'with every entry downloaded',
      before: async (page) => {
        await convertOneHundredMph(page);
        await Promise.all([page.waitForEvent('download'), page.click('#record-download')]);
      },
      asks: false,
    },
  ];
  for (const leaving of leavings) {
    it(`${leaving.asks ? 'asks' : 'does not ask'} before the page is left ${leaving.name}`, async () => {
      const page = await openPage(shared);
      await waitForMenu(page);
      // A browser asks only on a page that the user has used.
      await page.keyboard.press('Escape');
      await leaving.before(page);
      // Without a question the page closes; a question dismissed keeps it,
      // screen and all. The page answers only once it has told the browser
      // to stay: a context closed before that, as a busy machine's slow page
      // allows, brings the whole headless chromium down.
      const screenBefore = await page.$eval('#screen', (screen) => screen.textContent);
      const [event] = await Promise.all([page.waitForEvent(leaving.asks ? 'dialog' : 'close'),
        page.close({ runBeforeUnload: true })]);
      if (leaving.asks) {
        assert.equal(event.type(), 'beforeunload');
        await event.dismiss();
        assert.equal(await page.$eval('#screen', (screen) => screen.textContent), screenBefore);
      }
      await page.context().close();
    });
  }
});
