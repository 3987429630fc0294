// A single calculation on the worksheet page: saved as one batch line that
// `korvanex calc --batch` runs to the same results, opened again from the
// file picker or by dropping it on the page; a file that the batch refuses
// and the form cannot hold is refused with its reason and the form stays as
// it was, as are several files dropped at once and a file too large; the case reference under the rule of both
// editions and the notes within their size, typed or opened; printed on A4
// and Letter with every result, the case reference and the notes as typed;
// and a question before the page is left with work that would be lost.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, describe, it } from 'node:test';
import { isDeepStrictEqual } from 'node:util';
import { useBrowser } from './support.mjs';
import { calc, fillForm, formControls, openWorksheet, state, waitForState } from './worksheet_support.mjs';

const shared = useBrowser();
const folder = mkdtempSync(join(tmpdir(), 'korvanex-case-'));
after(() => rmSync(folder, { recursive: true }));

const skidCase = {
  calculation: 'skid-speed',
  rows: { distance: { kind: 'range', unit: 'm', numbers: ['30', '40'] }, drag: { kind: 'normal', numbers: ['.7', '.03'] } },
  trials: 5000, seed: '18446744073709551615', coverage: '0.9', caseReference: 'K-7/2026 "north"', notes: 'wet asphalt\nsecond line',
};

async function savedCase(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-case')]);
  const file = join(folder, download.suggestedFilename());
  await download.saveAs(file);
  return file;
}

// files: [name, text] pairs, dropped together.
async function dropFiles(page, files) {
  await page.evaluate((dropped) => {
    const transfer = new DataTransfer();
    for (const [name, text] of dropped) transfer.items.add(new File([text], name, { type: 'application/json' }));
    document.getElementById('rows').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, files);
}

function caseStatus(page, including) {
  return page.waitForFunction((text) => document.getElementById('case-status').textContent.includes(text), including);
}

describe('a saved case', () => {
  it('is one batch line that korvanex calc --batch runs to the same result, and opens again', async () => {
    const page = await openWorksheet(shared);
    await fillForm(page, skidCase);
    await waitForState(page, 'done');
    const { result } = await state(page);
    const file = await savedCase(page);
    const text = readFileSync(file, 'utf8');
    assert.match(text, /^[^\n]+\n$/);
    const line = JSON.parse(text);
    assert.deepEqual(Object.keys(line), ['calculation', 'inputs', 'trials', 'seed', 'coverage', 'case', 'notes']);
    assert.deepEqual(line.inputs, { distance: '30m..40m', drag: 'normal(.7,.03)' });
    assert.equal(line.case, skidCase.caseReference);
    assert.equal(line.notes, skidCase.notes);
    assert.equal(calc(['--batch', file]), result);
    await page.context().close();

    const again = await openWorksheet(shared);
    await again.setInputFiles('#open-case', file);
    await waitForState(again, 'done');
    assert.equal((await state(again)).result, result);
    assert.equal(await again.inputValue('#case-reference'), skidCase.caseReference);
    assert.equal(await again.inputValue('#notes'), skidCase.notes);
    assert.equal(await again.inputValue('#unit-distance'), 'm');
    assert.equal(await again.inputValue('#seed'), skidCase.seed);
    await again.context().close();

    const dropped = await openWorksheet(shared);
    await dropFiles(dropped, [['case.json', text]]);
    await waitForState(dropped, 'done');
    assert.equal((await state(dropped)).result, result);
    await dropped.context().close();
  });

  // Each line that --batch answers with an error and the form cannot hold,
  // the same error beside the picker; a second line the batch would run,
  // the page does not take. (What the form holds opens, with the reason at
  // its field: worksheet_steps.test.mjs.)
  const refused = [
    { name: 'two lines', text: '{"calculation": "mph-to-fps", "inputs": {"speed": "30"}}\n{"calculation": "mph-to-fps", "inputs": {"speed": "31"}}\n',
      error: 'the file holds more than one line' },
    { name: 'a number for an input', text: '{"calculation": "mph-to-fps", "inputs": {"speed": 30}}\n' },
    { name: 'a seed that is no whole number', text: '{"calculation": "mph-to-fps", "inputs": {"speed": "1..2"}, "seed": 1.5}\n' },
    { name: 'no JSON', text: 'speed=30\n' },
  ];
  for (const file of refused) {
    it(`with ${file.name} is refused and the form stays as it was`, async () => {
      const error = file.error ?? JSON.parse(calc(['--batch', '-'], file.text)).error;
      const page = await openWorksheet(shared);
      await fillForm(page, skidCase);
      await waitForState(page, 'done');
      const before = await state(page);
      const path = join(folder, `${file.name}.json`);
      writeFileSync(path, file.text);
      await page.setInputFiles('#open-case', path);
      await page.waitForFunction(() => document.getElementById('case-status').textContent.includes('was not opened'));
      assert.equal(await page.textContent('#case-status'), `${file.name}.json was not opened: ${error}. The form is as it was.`);
      assert.deepEqual(await state(page), before);
      assert.equal(await page.inputValue('#distance-0'), '30');
      await page.context().close();
    });
  }
});

describe('several files dropped at once', () => {
  it('open none of them, each named, and the form stays as it was', async () => {
    const page = await openWorksheet(shared);
    await fillForm(page, skidCase);
    await waitForState(page, 'done');
    const before = await state(page);
    const line = `${JSON.stringify({ calculation: 'mph-to-fps', inputs: { speed: '30' } })}\n`;
    await dropFiles(page, [['a.json', line], ['b.json', line], ['c.json', line]]);
    await caseStatus(page, 'opened');
    assert.equal(await page.textContent('#case-status'),
      'a.json, b.json and c.json were not opened: one case file opens at a time. The form is as it was.');
    assert.deepEqual(await state(page), before);
    await page.context().close();
  });
});

// The rule of both editions, the calculator page's: what it keeps, and the
// note beside the field.
const refusedCharacter = ', a control, line-break or direction character.';
const references = [
  { given: 'CR \u202e2026/118\u202c', kept: 'CR 2026/118', note: `may not hold U+202E${refusedCharacter}` },
  { given: 'K-7\u2028Case: forged', kept: 'K-7Case: forged', note: `may not hold U+2028${refusedCharacter}` },
  { given: 'x'.repeat(81), kept: 'x'.repeat(80), note: 'may hold at most 80 characters.' },
  { given: '  K-7/2026 "north" ', kept: '  K-7/2026 "north" ', note: '' },
];

function noteOf(note) {
  return note === '' ? '' : `Left out: the case reference ${note}`;
}

// What the printed worksheet's head gives for a term.
function printed(page, term) {
  return page.$eval('#print-head', (head, wanted) => Array.from(head.querySelectorAll('dt'))
    .find((dt) => dt.textContent === wanted).nextElementSibling.textContent, term);
}

describe('the case reference', () => {
  it('keeps what the rule keeps as it is typed, and saves and prints only that', async () => {
    const page = await openWorksheet(shared);
    await fillForm(page, { ...skidCase, caseReference: undefined });
    await waitForState(page, 'done');
    for (const { given, kept, note } of references) {
      await page.fill('#case-reference', given);
      assert.equal(await page.inputValue('#case-reference'), kept, given);
      assert.equal(await page.textContent('#case-reference-note'), noteOf(note), given);
      assert.equal(await printed(page, 'Case'), kept, given);
      assert.equal(JSON.parse(readFileSync(await savedCase(page), 'utf8')).case, kept, given);
    }
    assert.equal(await page.getAttribute('#case-reference', 'aria-describedby'), 'case-reference-note');
    // Set without an input event, the field's text still goes through the rule.
    await page.$eval('#case-reference', (field) => { field.value = '\u202eCR 118\u2029'; });
    assert.equal(JSON.parse(readFileSync(await savedCase(page), 'utf8')).case, 'CR 118');
    await page.context().close();
  });

  it('keeps what the rule keeps of an opened case\'s, with the same note', async () => {
    const page = await openWorksheet(shared);
    for (const [i, { given, kept, note }] of references.entries()) {
      const path = join(folder, `reference-${i}.json`);
      writeFileSync(path, `${JSON.stringify({ calculation: 'mph-to-fps', inputs: { speed: '30' }, case: given })}\n`);
      await page.setInputFiles('#open-case', path);
      await caseStatus(page, `reference-${i}.json opened`);
      assert.equal(await page.inputValue('#case-reference'), kept, given);
      assert.equal(await page.textContent('#case-reference-note'), noteOf(note), given);
      assert.equal(await printed(page, 'Case'), kept, given);
    }
    await page.context().close();
  });
});

const megabyte = 1048576;

// A saved case of the form, its notes as given.
function caseWithNotes(notes) {
  return `${JSON.stringify({ calculation: 'mph-to-fps', inputs: { speed: '30' }, trials: 1000, seed: 1, coverage: 0.95, case: 'K-7', notes })}\n`;
}

describe('a big case file or big notes', () => {
  it('refuses a case file over 2 MB before reading it, and the form stays as it was', async () => {
    const page = await openWorksheet(shared);
    await fillForm(page, skidCase);
    await waitForState(page, 'done');
    const before = await state(page);
    const empty = caseWithNotes('');
    const path = join(folder, 'big.json');
    writeFileSync(path, caseWithNotes('n'.repeat(2 * megabyte + 1 - Buffer.byteLength(empty))));
    await page.setInputFiles('#open-case', path);
    await caseStatus(page, 'opened');
    assert.equal(await page.textContent('#case-status'),
      'big.json was not opened: it is larger than a case file may be, 2 MB (2097152 bytes). The form is as it was.');
    assert.deepEqual(await state(page), before);
    await page.context().close();
  });

  // Cut where a whole character no longer fits: é takes two bytes.
  const notes = [
    { name: 'at the limit', given: 'é'.repeat(megabyte / 2), kept: megabyte / 2, left: false },
    { name: 'one byte over', given: `x${'é'.repeat(megabyte / 2)}`, kept: megabyte / 2, left: true },
  ];
  it('keep notes to 1 MB, typed or opened, and say what was left out', async () => {
    const page = await openWorksheet(shared);
    await fillForm(page, skidCase);
    await waitForState(page, 'done');
    const note = 'Left out: the notes may hold at most 1 MB (1048576 bytes).';
    for (const { name, given, kept, left } of notes) {
      await page.fill('#notes', given);
      assert.equal(await page.$eval('#notes', (field) => field.value.length), kept, name);
      assert.equal(await page.textContent('#notes-note'), left ? note : '', name);
      assert.equal((await state(page)).state, 'done', name);
    }
    const path = join(folder, 'long-notes.json');
    writeFileSync(path, caseWithNotes(notes[1].given));
    await page.setInputFiles('#open-case', path);
    await caseStatus(page, 'long-notes.json opened');
    assert.equal(await page.$eval('#notes', (field) => field.value.length), megabyte / 2);
    assert.equal(await page.textContent('#notes-note'), note);
    assert.equal(await page.getAttribute('#notes', 'aria-describedby'), 'notes-note');
    await page.context().close();
  });

  it('saves no case that would be larger than a case file may be, and says why', async () => {
    const page = await openWorksheet(shared);
    await fillForm(page, { calculation: 'mph-to-fps', rows: { speed: { numbers: ['30'] } } });
    await waitForState(page, 'done');
    // A control character takes six bytes in the file: \u0001.
    await page.fill('#notes', '\u0001'.repeat(megabyte / 2));
    await page.click('#save-case');
    await caseStatus(page, 'aved');
    assert.match(await page.textContent('#case-status'),
      /^The case was not saved: it would be \d+ bytes, larger than a case file may be, 2 MB \(2097152 bytes\)\.$/);
    await page.context().close();
  });
});

// The text of the whole file, or of one page.
function pdfText(file, page = null) {
  const pages = page === null ? [] : ['-f', String(page), '-l', String(page)];
  return execFileSync('pdftotext', ['-layout', ...pages, file, '-'], { encoding: 'utf8' });
}

function pdfPageSize(file) {
  return /Page size:\s+([\d.]+ x [\d.]+) pts/.exec(execFileSync('pdfinfo', [file], { encoding: 'utf8' }))[1];
}

describe('the printed worksheet', () => {
  const formats = [{ format: 'A4', size: '595.92 x 842.88' }, { format: 'Letter', size: '612 x 792' }];
  it('holds the case, every point value and its histogram on A4 and on Letter', async () => {
    const page = await openWorksheet(shared);
    await fillForm(page, {
      calculation: 'damage-speed', rows: { weight: { kind: 'range', numbers: ['3000', '3400'] }, factor: { numbers: ['6000'] } },
      trials: 4000, caseReference: 'K-7/2026',
    });
    await waitForState(page, 'done');
    const points = Object.values(JSON.parse((await state(page)).result).results).map((result) => result.point);
    assert.equal(points.length, 3);
    for (const { format, size } of formats) {
      const file = join(folder, `worksheet-${format}.pdf`);
      writeFileSync(file, await page.pdf({ format }));
      assert.equal(pdfPageSize(file), size, format);
      const text = pdfText(file);
      for (const expected of ['K-7/2026', 'korvanex calc damage-speed', 'Uncertainty budget', ...points.map((point) => `${point} mph`)]) {
        assert.ok(text.includes(expected), `${format}: ${expected}`);
      }
    }
    await page.emulateMedia({ media: 'print' });
    const pictures = await page.$$eval('#print-view svg', (svgs) => svgs.map((svg) => svg.getBoundingClientRect().height));
    // Each result's one-at-a-time chart and its histogram.
    assert.equal(pictures.length, 6);
    assert.equal(await page.$$eval('#print-view .histogram-box svg', (svgs) => svgs.length), 3);
    assert.ok(pictures.every((height) => height > 100), JSON.stringify(pictures));
    assert.equal(await page.isVisible('#form'), false);
    await page.context().close();
  });

  it('prints the notes line by line as typed, and a case head longer than a page from page 1 on', async () => {
    const page = await openWorksheet(shared);
    const lines = Array.from({ length: 60 }, (_, i) => `line ${i + 1} of the notes`);
    const paragraph = 'The driver said that the road was wet. '.repeat(120);
    await fillForm(page, {
      calculation: 'mph-to-fps', rows: { speed: { numbers: ['30'] } }, caseReference: 'K-7/2026', notes: [...lines, paragraph].join('\n'),
    });
    await waitForState(page, 'done');
    const file = join(folder, 'long-notes.pdf');
    writeFileSync(file, await page.pdf({ format: 'A4' }));
    const first = pdfText(file, 1);
    for (const expected of ['K-7/2026', 'Notes', 'line 1 of the notes']) assert.ok(first.includes(expected), expected);
    assert.ok(pdfText(file, 2).includes('the road was wet'));
    const printedLines = pdfText(file).split('\n').filter((line) => line.includes('of the notes'));
    assert.deepEqual(printedLines.map((line) => line.trim().replace(/^Notes\s+/, '')), lines);
    await page.context().close();
  });
});

// How the worksheet is left, and whether the browser asks first.
const leavings = [
  { name: 'untouched', before: async () => {}, asks: false },
  {
    name: 'with a calculation filled in',
    before: (page) => fillForm(page, { calculation: 'mph-to-fps', rows: { speed: { numbers: ['30'] } } }),
    asks: true,
  },
  { name: 'with notes alone', before: (page) => fillForm(page, { notes: 'wet' }), asks: true },
  {
    name: 'with the case just saved',
    before: async (page) => {
      await fillForm(page, skidCase);
      await waitForState(page, 'done');
      await savedCase(page);
    },
    asks: false,
  },
  {
    name: 'with a case just opened, worked out',
    before: async (page) => {
      await dropFiles(page, [['case.json', caseWithNotes('')]]);
      await waitForState(page, 'done');
    },
    asks: false,
  },
  {
    name: 'while Monte Carlo runs on a case just opened',
    before: async (page) => {
      await dropFiles(page, [['case.json', `${JSON.stringify({ calculation: 'mph-to-fps', inputs: { speed: '30..31' }, trials: 20000000 })}\n`]]);
      await waitForState(page, 'running');
    },
    asks: true,
  },
];

// One page at a time: in headless chromium a question answered on one page
// has closed pages of others open beside it.
describe('leaving the worksheet', () => {
  for (const leaving of leavings) {
    it(`${leaving.asks ? 'asks' : 'does not ask'} before the page is left ${leaving.name}`, async () => {
      const page = await openWorksheet(shared);
      // A browser asks only on a page that the user has used.
      await page.click('h1');
      await leaving.before(page);
      // Asked, the page is let go: a question dismissed may still close it
      // in headless chromium, and has closed the browser with it.
      const [event] = await Promise.all([page.waitForEvent(leaving.asks ? 'dialog' : 'close'),
        page.close({ runBeforeUnload: true })]);
      if (leaving.asks) {
        assert.equal(event.type(), 'beforeunload');
        await Promise.all([page.waitForEvent('close'), event.accept()]);
      }
      await page.context().close();
    });
  }

  it('by the Calculator link asks first, and Back brings the whole form as it was or none of it', async () => {
    const page = await openWorksheet(shared);
    const fresh = await formControls(page);
    await fillForm(page, skidCase);
    await waitForState(page, 'done');
    const filled = await formControls(page);
    let asked = null;
    page.once('dialog', (dialog) => {
      asked = dialog.type();
      dialog.accept();
    });
    await page.click('text=Calculator');
    await page.waitForURL(shared.url);
    assert.equal(asked, 'beforeunload');
    await page.goBack();
    await page.waitForFunction(() => document.getElementById('worksheet')?.dataset.ready === 'true');
    const back = await formControls(page);
    assert.ok(isDeepStrictEqual(back, filled) || isDeepStrictEqual(back, fresh), JSON.stringify(back));
    await page.context().close();
  });
});
