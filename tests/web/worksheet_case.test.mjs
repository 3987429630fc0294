// A case on the worksheet page: saved as one batch line that `korvanex calc
// --batch` runs to the same results, opened again from the file picker or
// by dropping it on the page; a file the batch would refuse is refused with
// its reason and the form stays as it was; printed on A4 and Letter with
// every result and the case reference.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, describe, it } from 'node:test';
import { useBrowser } from './support.mjs';
import { calc, fillForm, openWorksheet, state, waitForState } from './worksheet_support.mjs';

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

async function dropFile(page, name, text) {
  await page.evaluate(([fileName, content]) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([content], fileName, { type: 'application/json' }));
    document.getElementById('rows').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, [name, text]);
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
    await dropFile(dropped, 'case.json', text);
    await waitForState(dropped, 'done');
    assert.equal((await state(dropped)).result, result);
    await dropped.context().close();
  });

  // Each line --batch answers with an error, the same error beside the
  // picker; a second line the batch would run, the page does not take.
  const refused = [
    { name: 'two lines', text: '{"calculation": "mph-to-fps", "inputs": {"speed": "30"}}\n{"calculation": "mph-to-fps", "inputs": {"speed": "31"}}\n',
      error: 'the file holds more than one line' },
    { name: 'a number for an input', text: '{"calculation": "mph-to-fps", "inputs": {"speed": 30}}\n' },
    { name: 'a value the screens refuse', text: '{"calculation": "mph-to-fps", "inputs": {"speed": "12a"}}\n' },
    { name: 'no result at the nominal values', text: '{"calculation": "skid-distance", "inputs": {"speed": "30", "drag": "0"}}\n' },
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

function pdfText(file) {
  return execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });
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
    assert.equal(pictures.length, 3);
    assert.ok(pictures.every((height) => height > 100), JSON.stringify(pictures));
    assert.equal(await page.isVisible('#form'), false);
    await page.context().close();
  });
});
