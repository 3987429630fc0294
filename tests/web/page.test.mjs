// The page as its user and assistive technology meet it: the title and menu
// in their colours through the page contract, the keys and those left to the
// browser, the break key, the ends of a run and a new run, the way a keyboard
// alone leaves the grid and comes back, the on-screen keys and the system
// keyboard on a tablet, and a grid that scales with the window.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { answer, cursor, focused, menuPrompt, menuPromptRow, openPage, rowColours, rows, trimmedRows, useBrowser,
  waitForEnd, waitForMenu, waitForRow, waitForText } from './support.mjs';

const shared = useBrowser();

const menuRows = new Map([
  [2, '                           M A I N    M E N U'],
  [5, '                   SPEED FROM SKIDS ----------------- 1'],
  [16, '                   FIND SPEED BY KINETIC ENERGY ---- 12'],
  [19, menuPrompt],
  [20, '                           (Type F10 to quit.)'],
  [23, '    (NOTE - All measurements must be entered in FEET or tenths of feet.)'],
]);
const mphQuestion = 'WHAT IS THE SPEED IN M.P.H.?';
const errorReport = /^Illegal function call at address [0-9A-F]{4}:[0-9A-F]{4}$/;

async function closePage(page) {
  assert.deepEqual(page.errors, []);
  await page.context().close();
}

describe('the screen', { concurrency: 3 }, () => {
  // The title stands only for its pause, which a busy machine may pass
  // before a test looks: its row is taken as it is drawn.
  function keepTitleRow() {
    new MutationObserver((_, observer) => {
      const row = document.getElementById('screen')?.children[3];
      if (!row?.textContent.includes('KORVANEX')) return;
      observer.disconnect();
      window.titleRow = {
        text: row.textContent,
        colours: Array.from(row.children).flatMap((run) => Array.from(run.textContent, () => run.className)),
        border: document.body.className,
      };
    }).observe(document, { childList: true, subtree: true, characterData: true, attributes: true });
  }

  it('shows the title white on blue on a black screen in a blue border, then the menu all blue', async () => {
    const page = await openPage(shared, {}, keepTitleRow);
    const title = await (await page.waitForFunction(() => window.titleRow)).jsonValue();
    assert.equal(title.text, `${' '.repeat(32)}KORVANEX`.padEnd(80));
    assert.equal(title.colours[0], 'fg7 bg0');
    assert.deepEqual(new Set(title.colours.slice(32, 40)), new Set(['fg7 bg1']));
    assert.equal(title.border, 'border1');
    await waitForMenu(page);
    for (let row = 1; row <= 25; ++row) assert.deepEqual(new Set(await rowColours(page, row)), new Set(['fg7 bg1']));
    await closePage(page);
  });

  it('draws the menu as 25 rows of 80 characters with the cursor behind its prompt', async () => {
    const page = await openPage(shared);
    await waitForMenu(page);
    const shown = await rows(page);
    assert.equal(shown.length, 25);
    for (const row of shown) assert.equal(row.length, 80);
    for (const [row, text] of menuRows) assert.equal(shown[row - 1].trimEnd(), text);
    assert.deepEqual(await cursor(page), { row: menuPromptRow, column: 61, shape: 'underline' });
    await page.keyboard.press('Insert');
    await page.waitForFunction(() => document.getElementById('screen').dataset.cursor === 'block');
    await closePage(page);
  });

  // The cursor is drawn by a worker where the page can hand it a canvas, by
  // a class otherwise; either way it blinks: its cell, shot again and again,
  // shows two looks.
  const blinkers = [
    { name: 'a worker that draws its canvas', initScript: null },
    {
      name: 'a class, where no canvas can go to a worker',
      initScript: () => { delete HTMLCanvasElement.prototype.transferControlToOffscreen; },
    },
  ];
  for (const { name, initScript } of blinkers) {
    it(`blinks the cursor by ${name}`, async () => {
      const page = await openPage(shared, {}, initScript);
      await waitForMenu(page);
      const clip = await page.$eval('#cursor', (element) => {
        const { x, y, width, height } = element.getBoundingClientRect();
        return { x, y, width, height };
      });
      const looks = new Set();
      for (let shot = 0; shot < 200 && looks.size < 2; ++shot) {
        looks.add((await page.screenshot({ clip })).toString('base64'));
      }
      assert.equal(looks.size, 2);
      await closePage(page);
    });
  }

  it('loads every file from its own origin under a policy that allows nothing else', async () => {
    const context = await shared.browser.newContext();
    const page = await context.newPage();
    const requested = [];
    page.on('request', (request) => requested.push(request.url()));
    const response = await page.goto(shared.url);
    await waitForMenu(page);
    assert.ok(requested.length >= 5);
    assert.deepEqual(requested.filter((url) => !url.startsWith(shared.url)), []);
    const policy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; base-uri 'none'; form-action 'none'";
    assert.equal(await page.$eval('meta[http-equiv="Content-Security-Policy"]', (meta) => meta.content), policy);
    // A frame's parent is named only in a header.
    assert.equal(response.headers()['content-security-policy'], `${policy}; frame-ancestors 'none'`);
    await context.close();
  });

  it('scales the grid with the window and keeps its proportions', async () => {
    const page = await openPage(shared, { viewport: { width: 1280, height: 800 } });
    await waitForMenu(page);
    const box = () => page.$eval('#screen', (screen) => {
      const { width, height } = screen.getBoundingClientRect();
      return { width, height };
    });
    const large = await box();
    await page.setViewportSize({ width: 640, height: 480 });
    await page.waitForFunction((before) => document.getElementById('screen').getBoundingClientRect().width < before,
      large.width);
    const small = await box();
    assert.ok(small.width <= 640, `${small.width} fits in 640`);
    assert.ok(Math.abs(small.width / small.height - large.width / large.height) < 0.02);
    await closePage(page);
  });
});

describe('the keys', { concurrency: 4 }, () => {
  it('keeps the browser\'s own use of the program\'s keys from happening', async () => {
    const page = await openPage(shared);
    await waitForMenu(page);
    await answer(page, '9');
    await waitForText(page, mphQuestion);
    await page.evaluate(() => {
      window.seen = [];
      window.addEventListener('keydown', (event) => {
        if (event.key !== 'Control') window.seen.push([event.key, event.defaultPrevented]);
      });
    });
    const keys = ['F1', 'F3', 'F5', 'F7', 'Backspace', 'Tab', 'Control+h', 'Control+r', 'Escape', 'F10'];
    for (const key of keys) await page.keyboard.press(key);
    const seen = await page.evaluate(() => window.seen);
    assert.deepEqual(seen.filter(([, prevented]) => !prevented), []);
    assert.equal(seen.length, keys.length);
    await closePage(page);
  });

  const editing = [
    { name: 'Ctrl+H deletes left', keys: ['A', 'B', 'Control+h'], line: 'A' },
    { name: 'Ctrl+] moves left', keys: ['A', 'B', 'Control+]', 'X'], line: 'AX' },
    { name: 'Ctrl+R switches to insert', keys: ['A', 'B', 'ArrowLeft', 'Control+r', 'X'], line: 'AXB' },
    { name: 'Ctrl+E cuts at the cursor', keys: ['A', 'B', 'ArrowLeft', 'Control+e'], line: 'A' },
    { name: 'Ctrl+End cuts at the cursor', keys: ['A', 'B', 'ArrowLeft', 'Control+End'], line: 'A' },
    { name: 'Home only beeps', keys: ['A', 'Home', 'B'], line: 'AB' },
    { name: 'Esc erases the line', keys: ['A', 'B', 'Escape', 'C'], line: 'C' },
  ];
  it('edits the answer line with the keys and their control-key twins', async () => {
    const page = await openPage(shared);
    await waitForMenu(page);
    for (const { name, keys, line } of editing) {
      for (const key of keys) await page.keyboard.press(key);
      await waitForRow(page, menuPromptRow, `${menuPrompt} ${line}`).catch(async () => {
        assert.fail(`${name}: ${(await trimmedRows(page))[menuPromptRow - 1]}`);
      });
      await page.keyboard.press('Escape');
      await waitForRow(page, menuPromptRow, menuPrompt);
    }
    await closePage(page);
  });

  it('takes keys typed during the title pause at the menu', async () => {
    const page = await openPage(shared);
    await waitForText(page, 'KORVANEX');
    await answer(page, '9');
    await waitForText(page, mphQuestion);
    await closePage(page);
  });

  // Ctrl+_ is Ctrl+Shift+-, which zooms out as Ctrl+- does.
  const browserKeys = ['Control+Minus', 'Control+Shift+Minus', 'Control+Equal', 'Control+Shift+Equal', 'Control+Digit0',
    'Control+p'];
  it('leaves the zoom keys and Ctrl+P to the browser: nothing typed, no beep', async () => {
    const page = await openPage(shared);
    await waitForMenu(page);
    await page.evaluate(() => {
      window.seen = [];
      window.beeps = 0;
      window.korvanexPage.beep = () => { window.beeps += 1; };
      window.addEventListener('keydown', (event) => {
        if (event.key !== 'Control' && event.key !== 'Shift') window.seen.push([event.key, event.defaultPrevented]);
      });
    });
    for (const key of browserKeys) await page.keyboard.press(key);
    // Keys are read in order: once A stands alone on the line, none before it was typed.
    await page.keyboard.press('A');
    await waitForRow(page, menuPromptRow, `${menuPrompt} A`);
    const seen = await page.evaluate(() => window.seen);
    assert.deepEqual(seen.filter(([, prevented]) => prevented), [['A', true]]);
    assert.equal(seen.length, browserKeys.length + 1);
    assert.equal(await page.evaluate(() => window.beeps), 0);
    await closePage(page);
  });

  it('takes Ctrl+C as a copy, not the break key, while text is selected, and copies no blanks at the rows\' ends',
    async () => {
    const page = await openPage(shared, { permissions: ['clipboard-read', 'clipboard-write'] });
    await waitForMenu(page);
    await page.evaluate(() => {
      const rows = document.querySelectorAll('#screen > div');
      const range = document.createRange();
      range.setStartBefore(rows[1]);
      range.setEnd(rows[4], rows[4].childNodes.length);
      window.getSelection().addRange(range);
    });
    await page.keyboard.press('Control+c');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()),
      `${menuRows.get(2)}\n\n\n${menuRows.get(5)}`);
    await page.evaluate(() => window.getSelection().removeAllRanges());
    await answer(page, '9');
    await waitForText(page, mphQuestion);
    assert.equal(await page.$eval('#screen', (screen) => screen.dataset.exitStatus), undefined);
    await closePage(page);
  });
});

describe('the break key', { concurrency: 3 }, () => {
  it('ends the run before keys typed ahead of it are read', async () => {
    const page = await openPage(shared);
    await waitForText(page, 'KORVANEX');
    await answer(page, '9');
    await page.keyboard.press('Control+Pause');
    assert.equal(await waitForEnd(page), 0);
    const shown = await trimmedRows(page);
    assert.equal(shown[menuPromptRow - 1], menuPrompt);
    assert.match(shown[19], /^\*Break\*/);
    await closePage(page);
  });

  for (const key of ['Control+c', 'Control+Pause']) {
    it(`${key} ends the run at once while a question waits`, async () => {
      const page = await openPage(shared);
      await waitForMenu(page);
      await answer(page, '9');
      await waitForText(page, mphQuestion);
      await page.keyboard.type('12');
      await page.keyboard.press(key);
      assert.equal(await waitForEnd(page), 0);
      assert.ok((await trimmedRows(page)).some((row) => row.startsWith('*Break*')));
      await closePage(page);
    });
  }
});

// Each way a run ends, the screen it leaves and its status; "Start again"
// then runs the program afresh from the title in the same page.
const blankScreen = (final) => assert.deepEqual(final, Array(25).fill(''));
const reportOnRow = (row, report) => (final) => assert.match(final[row - 1], report);
const endings = [
  { name: 'F10', end: (page) => page.keyboard.press('F10'), status: 0, screen: blankScreen },
  { name: 'END typed', end: (page) => answer(page, 'end'), status: 0, screen: blankScreen },
  {
    name: 'the break key',
    end: (page) => page.keyboard.press('Control+c'),
    status: 0,
    screen: reportOnRow(20, /^\*Break\*/),
  },
  {
    name: 'a fatal error',
    end: async (page) => {
      for (const typed of ['1', 'N', '-.7', '100']) await answer(page, typed);
    },
    status: 1,
    screen: reportOnRow(13, errorReport),
  },
];

describe('the end of a run', { concurrency: 4 }, () => {
  for (const ending of endings) {
    it(`after ${ending.name} the screen stays, the status is ${ending.status}, and a new run starts`, async () => {
      const page = await openPage(shared);
      await waitForMenu(page);
      await ending.end(page);
      assert.equal(await waitForEnd(page), ending.status);
      const final = await trimmedRows(page);
      ending.screen(final);
      assert.equal(await page.isVisible('#start-again'), true);
      assert.equal(await page.textContent('#page-status'), 'The program has ended.');
      // Keys typed after the end, Enter among them, change nothing and start nothing.
      assert.notEqual(await page.evaluate(() => document.activeElement.id), 'start-again');
      for (const key of ['Enter', '9', 'Enter']) await page.keyboard.press(key);
      assert.equal(await page.isVisible('#start-again'), true);
      assert.equal(await page.$eval('#screen', (screen) => screen.dataset.exitStatus), String(ending.status));
      assert.deepEqual(await trimmedRows(page), final);
      await page.click('#start-again');
      await waitForText(page, 'KORVANEX');
      assert.equal(await page.$eval('#screen', (screen) => screen.dataset.exitStatus), undefined);
      assert.equal(await page.isVisible('#start-again'), false);
      assert.equal(await page.textContent('#page-status'), '');
      await waitForMenu(page);
      await answer(page, '9');
      await waitForText(page, mphQuestion);
      await closePage(page);
    });
  }
});

async function pressAndExpectFocus(page, key, id) {
  await page.keyboard.press(key);
  assert.deepEqual(await focused(page), { id, ring: true, inSight: true }, `${key} to ${id}`);
}

describe('the keyboard alone', () => {
  it('leaves the grid with Shift+Tab for the record and the skip link, comes back, and starts again', async () => {
    const page = await openPage(shared);
    await waitForMenu(page);
    await answer(page, '9');
    await answer(page, '100');
    await waitForText(page, 'TO RETURN TO MENU HIT <ENTER> ?');
    await answer(page, '');
    await waitForMenu(page);
    // Tab is the answer line's: three blanks to column 64.
    await page.keyboard.press('Tab');
    await page.waitForFunction(() => document.getElementById('screen').dataset.cursorCol === '64');
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => document.activeElement), await page.evaluate(() => document.body));

    for (const id of ['worksheet-link', 'record-print', 'record-download', 'case-reference', 'screen']) {
      await pressAndExpectFocus(page, 'Shift+Tab', id);
    }
    await answer(page, '9');
    await waitForText(page, mphQuestion);
    await pressAndExpectFocus(page, 'Shift+Tab', 'skip');
    await pressAndExpectFocus(page, 'Enter', 'case-reference');
    await page.keyboard.type('K-7');
    assert.equal(await page.inputValue('#case-reference'), 'K-7');
    await pressAndExpectFocus(page, 'Shift+Tab', 'screen');

    await page.keyboard.press('Control+c');
    assert.equal(await waitForEnd(page), 0);
    for (const id of ['case-reference', 'record-download', 'record-print', 'worksheet-link', 'start-again']) {
      await pressAndExpectFocus(page, 'Tab', id);
    }
    await page.keyboard.press('Enter');
    await waitForMenu(page);
    await closePage(page);
  });
});

describe('a tablet', { concurrency: 4 }, () => {
  const tablet = { viewport: { width: 800, height: 1280 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2 };

  it('works with the on-screen keys and the system keyboard\'s text', async () => {
    const page = await openPage(shared, tablet);
    await waitForMenu(page);
    await page.tap('#grid');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
    await page.keyboard.insertText('12');
    await page.tap('[data-key="ArrowLeft"]');
    await page.tap('[data-key="Delete"]');
    await waitForRow(page, menuPromptRow, `${menuPrompt} 1`);
    // A number pad may lack the minus sign; the key row has it.
    await page.tap('[data-key="-"]');
    await waitForRow(page, menuPromptRow, `${menuPrompt} 1-`);
    await page.tap('[data-key="Backspace"]');
    await page.keyboard.insertText('234');
    await page.tap('[data-key="ArrowLeft"]');
    await page.tap('[data-key="ArrowLeft"]');
    await page.tap('[data-key="Ctrl+End"]');
    await waitForRow(page, menuPromptRow, `${menuPrompt} 12`);
    await page.tap('[data-key="Insert"]');
    await page.waitForFunction(() => document.getElementById('screen').dataset.cursor === 'block');
    await page.tap('[data-key="Escape"]');
    // A keyboard that sends only text: a deletion and a line break come as changes of the field.
    await page.keyboard.insertText('99');
    await page.evaluate(() => {
      const typing = document.getElementById('typing');
      typing.value = '';
      typing.dispatchEvent(new InputEvent('input', { inputType: 'deleteContentBackward' }));
    });
    await waitForRow(page, menuPromptRow, `${menuPrompt} 9`);
    await page.keyboard.insertText('\n');
    await waitForText(page, mphQuestion);
    await page.keyboard.insertText('100');
    await page.tap('[data-key="Enter"]');
    await waitForText(page, 'THE SPEED IN F.P.S. IS ----> 147 FEET PER SEC.');
    await page.tap('[data-key="Enter"]');
    await waitForMenu(page);
    await page.tap('[data-key="F10"]');
    assert.equal(await waitForEnd(page), 0);
    await page.tap('#start-again');
    await waitForMenu(page);
    await page.tap('[data-key="Break"]');
    assert.equal(await waitForEnd(page), 0);
    assert.match((await trimmedRows(page))[19], /^\*Break\*/);
    await closePage(page);
  });

  // A keyboard that composes words shows drafts in the field before it commits.
  const compositions = [
    { name: 'a word', drafts: ['N', 'NO'], committed: 'NO' },
    { name: 'digits', drafts: ['3', '34'], committed: '34' },
  ];
  it('types the text a composing keyboard commits, once, and none of its drafts', async () => {
    const page = await openPage(shared, tablet);
    await waitForMenu(page);
    await page.tap('#grid');
    const cdp = await page.context().newCDPSession(page);
    for (const { name, drafts, committed } of compositions) {
      for (const text of drafts) {
        await cdp.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
      }
      await cdp.send('Input.insertText', { text: committed });
      await waitForRow(page, menuPromptRow, `${menuPrompt} ${committed}`).catch(async () => {
        assert.fail(`${name}: ${(await trimmedRows(page))[menuPromptRow - 1]}`);
      });
      await page.tap('[data-key="Escape"]');
      await waitForRow(page, menuPromptRow, menuPrompt);
    }
    await closePage(page);
  });

  // The question on the screen, and the system keyboard its answer gets.
  const keyboards = [
    { typed: null, question: menuPrompt, keyboard: 'decimal' },
    { typed: '1', question: 'DO YOU NEED DRAG FACTOR FIRST? (Y OR N)', keyboard: 'text' },
    { typed: 'N', question: 'WHAT WAS THE DRAG FACTOR?', keyboard: 'decimal' },
  ];
  it('opens a number pad for a number and the menu\'s choice, and letters for a text', async () => {
    const page = await openPage(shared, tablet);
    await waitForMenu(page);
    await page.tap('#grid');
    for (const { typed, question, keyboard } of keyboards) {
      if (typed !== null) await page.keyboard.insertText(`${typed}\n`);
      await waitForText(page, question);
      assert.equal(await page.$eval('#typing', (typing) => typing.inputMode), keyboard, question);
    }
    await closePage(page);
  });

  // Phones on their side too: the whole grid in sight, and the controls.
  const windows = [{ width: 800, height: 1280 }, { width: 1280, height: 800 }, { width: 844, height: 390 },
    { width: 640, height: 360 }];
  it('fits the grid and the controls in the window, standing or on its side', async () => {
    for (const viewport of windows) {
      const page = await openPage(shared, { ...tablet, viewport });
      await waitForMenu(page);
      const boxes = await page.evaluate(() => ['#screen', '#keys', '#record'].map((selector) => {
        const { left, right, top, bottom } = document.querySelector(selector).getBoundingClientRect();
        return { left, right, top, bottom };
      }));
      for (const box of boxes) {
        assert.ok(box.left >= 0 && box.right <= viewport.width && box.top >= 0 && box.bottom <= viewport.height,
          JSON.stringify({ box, viewport }));
      }
      await closePage(page);
    }
  });
});

// Each kind of wait of the program: a number and a text question, a question
// that only waits for Enter (a number and a text one), and the timed pauses.
// A window resized meanwhile leaves the grid as it was and the wait going
// on; the break key then ends the run, at once at a question and at the
// next question after a pause.
const waits = [
  { name: 'a text question (the menu)', keys: [], shows: menuPrompt },
  { name: 'a number question', keys: ['9'], shows: mphQuestion },
  { name: 'a question for Enter', keys: ['9', '60'], shows: 'TO RETURN TO MENU HIT <ENTER> ?' },
  { name: 'a text question for Enter', keys: ['12'], shows: 'PRESS <ENTER> TO CONTINUE...?' },
  { name: 'the delay', keys: ['5', '7'], shows: 'FIND A GOOD CALCULATOR', pause: true },
  { name: 'the title\'s pause', title: true, shows: 'KORVANEX', pause: true },
];

describe('the waits', { concurrency: 3 }, () => {
  for (const wait of waits) {
    it(`keeps ${wait.name} through a resize and ends it with the break key`, async () => {
      const page = await openPage(shared, { viewport: { width: 1280, height: 800 } });
      if (!wait.title) await waitForMenu(page);
      for (const typed of wait.keys ?? []) await answer(page, typed);
      await waitForText(page, wait.shows);
      const before = await trimmedRows(page);
      const row = before.findIndex((shown) => shown.includes(wait.shows)) + 1;
      await page.setViewportSize({ width: 640, height: 480 });
      assert.deepEqual(await trimmedRows(page), before);
      await page.keyboard.press('Control+c');
      assert.equal(await waitForEnd(page), 0);
      const shown = await trimmedRows(page);
      if (wait.pause) {
        assert.equal(shown[menuPromptRow - 1], menuPrompt);
        assert.match(shown[menuPromptRow], /^\*Break\*/);
      } else {
        assert.ok(shown[row - 1].includes(wait.shows), shown.join('\n'));
        assert.match(shown[row], /^\*Break\*/);
      }
      await closePage(page);
    });
  }
});
