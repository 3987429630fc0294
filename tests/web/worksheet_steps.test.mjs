// A whole case on the worksheet page against `korvanex case`: built field by
// field, worked out to the very JSON the command prints for the saved file,
// and opened again to the same page; each refusal of the command at its
// field, typed or opened; what the form cannot hold not opened, with the
// command's own error; nothing a step uses removed; trials until the
// figures are stable and the warnings as the command gives them; and the
// whole case printed.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, describe, it } from 'node:test';
import { useBrowser } from './support.mjs';
import {
  calc, caseCommand, fillCase, formControls, openWorksheet, state, waitForState,
} from './worksheet_support.mjs';

const shared = useBrowser();
const folder = mkdtempSync(join(tmpdir(), 'korvanex-steps-'));
after(() => rmSync(folder, { recursive: true }));

// Two stretches of one skid sharing their drag factor, their distances
// correlated, and the speed they combine into.
const twoStretches = {
  trials: 1000000,
  measurements: [
    { name: 'f', kind: 'uniform', numbers: ['0.65', '0.80'], source: 'friction table, travelled asphalt' },
    { name: 'd1', kind: 'normal', unit: 'ft', numbers: ['60', '0.5'], source: 'tape, first stretch' },
    { name: 'd2', kind: 'normal', unit: 'ft', numbers: ['40', '0.5'] },
  ],
  correlations: [{ between: ['d1', 'd2'], r: '0.5' }],
  steps: [
    { name: 'first', calculation: 'skid-speed', inputs: { distance: '@d1', drag: '@f' } },
    { name: 'second', calculation: 'skid-speed', inputs: { distance: '@d2', drag: '@f' } },
    { name: 'impact', calculation: 'combined-speed', inputs: { speed1: '@first.speed', speed2: '@second.speed' } },
  ],
  caseReference: 'CR 2027-001',
  notes: 'two stretches of one skid,\none road surface',
};

// The second stretch on a surface of its own, in metres, the distances
// correlated the other way, and a third speed of the impact step's own.
const threeSteps = {
  trials: 20000, seed: 5,
  measurements: [
    { name: 'f', kind: 'uniform', numbers: ['.65', '.8'], source: 'friction table' },
    { name: 'd1', kind: 'normal', unit: 'ft', numbers: ['60', '2'], source: 'tape' },
    { name: 'd2', kind: 'normal', unit: 'm', numbers: ['12.2', '.6'], source: 'wheel' },
  ],
  correlations: [{ between: ['d1', 'd2'], r: '-.3' }],
  steps: [
    { name: 'first', calculation: 'skid-speed', inputs: { distance: '@d1', drag: '@f' } },
    { name: 'second', calculation: 'skid-speed', inputs: { distance: '@d2', drag: { kind: 'triangular', numbers: ['.5', '.6', '.7'] } } },
    {
      name: 'impact', calculation: 'combined-speed',
      inputs: { speed1: '@first.speed', speed2: '@second.speed', speed3: { kind: 'range', unit: 'kmh', numbers: ['10', '15'] } },
    },
  ],
};

async function savedCase(page, name) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-case')]);
  const file = join(folder, name ?? download.suggestedFilename());
  await download.saveAs(file);
  return file;
}

// Each in a folder of its own: tests run side by side.
async function openFile(page, name, text) {
  const file = join(mkdtempSync(join(folder, 'file-')), name);
  writeFileSync(file, text);
  await page.setInputFiles('#open-case', file);
  await page.waitForFunction((wanted) => document.getElementById('case-status').textContent.startsWith(wanted), name);
}

// What the command says after its name, and the place it names.
function commandRefusal(text) {
  const { status, stderr } = caseCommand(['-'], text);
  assert.equal(status, 2, stderr);
  const message = stderr.replace(/^korvanex case: ('-': )?/, '');
  const [, place, why] = /^([^ :]+): (.*)$/.exec(message) ?? [null, '', message];
  return { message, place, why };
}

describe('a case built on the page', () => {
  it('the two stretches: worked out as korvanex case works out the saved file, which opens again to the same page', async () => {
    const page = await openWorksheet(shared);
    await fillCase(page, twoStretches);
    await waitForState(page, 'done');
    const { result } = await state(page);
    const file = await savedCase(page);
    const saved = readFileSync(file, 'utf8');
    assert.match(saved, /^[^\n]+\n$/);
    assert.deepEqual(JSON.parse(saved), {
      case: 'CR 2027-001', notes: twoStretches.notes,
      measurements: {
        f: { value: 'uniform(0.65,0.80)', source: 'friction table, travelled asphalt' },
        d1: { value: 'normal(60ft,0.5ft)', source: 'tape, first stretch' },
        d2: { value: 'normal(40ft,0.5ft)' },
      },
      correlations: [{ between: ['d1', 'd2'], r: 0.5 }],
      steps: twoStretches.steps.map(({ name, calculation, inputs }) => ({ name, calculation, inputs })),
      trials: 1000000, seed: 1, coverage: 0.95,
    });
    assert.equal(result, caseCommand([file, '--json']).stdout);
    const built = await formControls(page);
    assert.deepEqual(await page.$$eval('[data-step]', (parts) => parts.map((part) => part.dataset.step)),
      ['first', 'second', 'impact', 'first', 'second', 'impact']);
    assert.deepEqual(await page.$$eval('[data-measurement]', (rows) => rows.map((row) => row.dataset.measurement)), ['f', 'd1', 'd2']);
    await page.context().close();

    const again = await openWorksheet(shared);
    await again.setInputFiles('#open-case', file);
    await waitForState(again, 'done');
    assert.equal((await state(again)).result, result);
    assert.deepEqual(await formControls(again), built);
    assert.deepEqual(again.errors, []);
    await again.context().close();
  });

  it('three steps with a correlation and a value of a step\'s own, and the notes typed once every result is in', async () => {
    const page = await openWorksheet(shared);
    await fillCase(page, threeSteps);
    await waitForState(page, 'done');
    assert.equal(await page.textContent('#matrix-note'), 'The correlations hold together: their matrix is positive definite.');
    await page.fill('#notes', 'typed last');
    await page.fill('#case-reference', 'K-9');
    const file = await savedCase(page);
    assert.equal((await state(page)).result, caseCommand([file, '--json']).stdout);
    assert.equal(JSON.parse((await state(page)).result).notes, 'typed last');
    await page.context().close();
  });
});

describe('Monte Carlo of a case', () => {
  it('stops at Cancel with every step\'s range and GUM standing, and Run again works it out', async () => {
    const page = await openWorksheet(shared);
    await fillCase(page, { ...threeSteps, trials: 20000000 });
    await waitForState(page, 'running');
    await page.waitForFunction(() => document.getElementById('progress').value > 0);
    await page.click('#cancel');
    await waitForState(page, 'editing');
    const methods = await page.$$eval('#result-list .result :is(.range, .gum) dd', (figures) => figures.map((dd) => dd.textContent));
    assert.equal(methods.length, 6);
    assert.ok(methods.every((text) => text !== '…'), JSON.stringify(methods));
    await page.fill('#trials', '3000');
    await waitForState(page, 'done');
    assert.equal((await state(page)).result, caseCommand([await savedCase(page), '--json']).stdout);
    await page.context().close();
  });
});

describe('removing what the case uses', () => {
  it('is refused with the reason, and nothing of the case changes', async () => {
    const page = await openWorksheet(shared);
    await fillCase(page, threeSteps);
    await waitForState(page, 'done');
    const before = await state(page);
    const refusals = [
      ['#measurement1-remove', '#measurement1-note', 'f is not removed: drag of first takes it.'],
      ['#measurement3-remove', '#measurement3-note', 'd2 is not removed: distance of second takes it, and a correlation names it.'],
      ['#remove-step', '#step-problem', 'first is not removed: speed1 of impact takes its results.'],
    ];
    for (const [button, note, reason] of refusals) {
      await page.click(button);
      assert.equal(await page.textContent(note), reason);
    }
    assert.deepEqual(await state(page), before);
    assert.equal(await page.$$eval('[data-measurement]', (rows) => rows.length), 3);
    assert.equal(await page.$$eval('.step', (sections) => sections.length), 3);

    // What nothing uses goes, and the case is worked out without it.
    await page.click('#add-measurement');
    await page.click('#measurement4-remove');
    await page.click('#step3-remove-step');
    await waitForState(page, 'done');
    const file = await savedCase(page);
    assert.deepEqual(JSON.parse(readFileSync(file, 'utf8')).steps.map((step) => step.name), ['first', 'second']);
    assert.equal((await state(page)).result, caseCommand([file, '--json']).stdout);
    await page.context().close();
  });
});

describe('the correlations', () => {
  it('that cannot hold together are refused beside them, as the command refuses them', async () => {
    const page = await openWorksheet(shared);
    await fillCase(page, {
      ...threeSteps,
      measurements: [...threeSteps.measurements, { name: 'd3', kind: 'normal', numbers: ['5', '1'] }],
      correlations: [{ between: ['d1', 'd2'], r: '.9' }, { between: ['d2', 'd3'], r: '.9' }, { between: ['d1', 'd3'], r: '-.9' }],
    });
    await waitForState(page, 'error');
    const file = {
      measurements: { f: { value: 'uniform(.65,.8)' }, d1: { value: 'normal(60ft,2ft)' }, d2: { value: 'normal(12.2m,.6m)' },
        d3: { value: 'normal(5,1)' } },
      correlations: [{ between: ['d1', 'd2'], r: 0.9 }, { between: ['d2', 'd3'], r: 0.9 }, { between: ['d1', 'd3'], r: -0.9 }],
      steps: [{ name: 'first', calculation: 'skid-speed', inputs: { distance: '@d1', drag: '@f' } }],
    };
    const { place, why } = commandRefusal(JSON.stringify(file));
    assert.equal(place, 'correlations');
    assert.equal(await page.textContent('#matrix-note'), `Refused: ${why}.`);
    assert.equal((await state(page)).result, undefined);
    await page.fill('#correlation3-r', '.7');
    await waitForState(page, 'done');
    assert.equal(await page.textContent('#matrix-note'), 'The correlations hold together: their matrix is positive definite.');
    await page.context().close();
  });
});

// A file the form holds but that cannot be worked out as it stands: it
// opens, and the command's reason stands at the field it names.
const twoStretchesFile = {
  measurements: { f: { value: 'uniform(0.65,0.80)' }, d1: { value: 'normal(60ft,0.5ft)' }, d2: { value: 'normal(40ft,0.5ft)' } },
  correlations: [{ between: ['d1', 'd2'], r: 0.5 }],
  steps: twoStretches.steps.map(({ name, calculation, inputs }) => ({ name, calculation, inputs })),
  trials: 1000,
};

function changed(change) {
  const file = structuredClone(twoStretchesFile);
  change(file);
  return JSON.stringify(file);
}

const heldButRefused = [
  { name: 'a coefficient of one', text: changed((file) => { file.correlations[0].r = 1; }), at: '#correlation1-r-reason' },
  {
    name: 'a correlation of a uniform', text: changed((file) => { file.correlations[0].between[1] = 'f'; }),
    at: '#correlation1-between-reason',
  },
  { name: 'a value refused', text: changed((file) => { file.measurements.d1.value = 'normal(60ft,0ft)'; }), at: '#measurement2-reason' },
  { name: 'a name of no letter', text: changed((file) => { file.measurements = { '2f': { value: '.7' } }; file.steps = [{ name: 'a', calculation: 'mph-to-fps', inputs: { speed: '30' } }]; file.correlations = []; }), at: '#measurement1-name-reason' },
  { name: 'a step named as a measurement', text: changed((file) => { file.steps[1].name = 'f'; file.steps[2].inputs.speed2 = '@f.speed'; }), at: '#step2-step-name-reason' },
  { name: 'a length into a drag factor', text: changed((file) => { file.steps[1].inputs.drag = '@d1'; }), at: '#step2-reason-drag' },
  { name: 'a speed into a length', text: changed((file) => { file.steps[1].inputs.distance = '@first.speed'; }), at: '#step2-reason-distance' },
  { name: 'a result its step no longer has', text: changed((file) => { file.steps[2].inputs.speed1 = '@first.drag'; }), at: '#step3-reason-speed1' },
];

describe('a case file the form holds but the command refuses', { concurrency: 4 }, () => {
  for (const file of heldButRefused) {
    it(`with ${file.name} opens, the command's reason at its field`, async () => {
      const { why } = commandRefusal(file.text);
      const page = await openWorksheet(shared);
      await openFile(page, 'held.json', file.text);
      await waitForState(page, 'error');
      assert.equal(await page.textContent('#case-status'), 'held.json opened.');
      assert.equal(await page.textContent(file.at), why);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }

  // A single calculation's line too, as --batch answers it.
  const lines = [
    { name: 'a value the screens refuse', text: '{"calculation": "mph-to-fps", "inputs": {"speed": "12a"}}', at: '#reason-speed-0' },
    { name: 'no result at the nominal values', text: '{"calculation": "skid-distance", "inputs": {"speed": "30", "drag": "0"}}', at: '#form-status' },
  ];
  for (const line of lines) {
    it(`a line with ${line.name} opens, the batch's reason at its field`, async () => {
      const { error } = JSON.parse(calc(['--batch', '-'], line.text));
      const page = await openWorksheet(shared);
      await openFile(page, 'line.json', `${line.text}\n`);
      await waitForState(page, 'error');
      assert.ok((await page.textContent(line.at)).includes(error.replace(/^speed '12a': /, '')), await page.textContent(line.at));
      await page.context().close();
    });
  }
});

// A file the form cannot hold is not opened, with the command's own error,
// and the form stays as it was.
const notHeld = [
  { name: 'no JSON', text: 'steps: first, second' },
  { name: 'no object', text: '[{"steps": []}]' },
  { name: 'a key twice', text: changed(() => {}).replace('"trials":1000', '"trials":1000,"trials":2000') },
  { name: 'a reference to nothing', text: changed((file) => { file.steps[2].inputs.speed2 = '@third.speed'; }) },
  { name: 'a measurement of no name', text: changed((file) => { file.steps[0].inputs.drag = '@g'; }) },
  { name: 'a later step', text: changed((file) => { file.steps[0].inputs.drag = '@impact.speed'; }) },
  { name: 'an unknown key', text: changed((file) => { file.correlation = []; }) },
];

describe('a case file the form cannot hold', { concurrency: 4 }, () => {
  for (const file of notHeld) {
    it(`with ${file.name} is not opened, with the command's error, and the form stays as it was`, async () => {
      const { message } = commandRefusal(file.text);
      const page = await openWorksheet(shared);
      await fillCase(page, threeSteps);
      await waitForState(page, 'done');
      const before = { state: await state(page), controls: await formControls(page) };
      await openFile(page, 'unheld.json', file.text);
      assert.equal(await page.textContent('#case-status'), `unheld.json was not opened: ${message}. The form is as it was.`);
      assert.deepEqual({ state: await state(page), controls: await formControls(page) }, before);
      await page.context().close();
    });
  }
});

// Trials until the figures are stable: the trials used, the GUM's verdict
// and the result as a report states it, each as the command's worksheet
// writes it, and the JSON the command prints.
describe('trials until the figures are stable', { concurrency: 2 }, () => {
  const runs = [
    { name: 'a case, one significant digit', spec: { ...twoStretches, trials: 'auto', digits: '1' }, command: 'case' },
    {
      name: 'a calculation whose GUM does not hold, two significant digits',
      spec: { trials: 'auto', steps: [{ calculation: 'curve-radius', inputs: { chord: { numbers: ['100'] },
        ordinate: { kind: 'range', numbers: ['40', '60'] } } }] },
      command: 'calc', text: ['curve-radius', 'chord=100', 'ordinate=40..60', '--trials', 'auto'],
    },
  ];
  for (const run of runs) {
    it(`${run.name}: as korvanex ${run.command} gives them`, async () => {
      const page = await openWorksheet(shared);
      await fillCase(page, run.spec);
      if (run.spec.digits !== undefined) await page.selectOption('#digits', run.spec.digits);
      await waitForState(page, 'done');
      const file = await savedCase(page);
      const { result } = await state(page);
      const text = run.command === 'case' ? caseCommand([file]).stdout : calc(run.text);
      assert.equal(result, run.command === 'case' ? caseCommand([file, '--json']).stdout : calc(['--batch', file]));
      assert.ok(JSON.parse(result).adaptive.trials > 0);
      const shownLines = await page.$$eval('#result-list .result', (articles) => articles.flatMap((article) =>
        ['.trials', '.stability', '.validation', '.reported'].map((figure) => article.querySelector(`${figure} dd`).textContent)));
      assert.equal(shownLines.length, run.command === 'case' ? 12 : 4);
      for (const line of shownLines) assert.ok(text.includes(line), `${line}\n${text}`);
      await page.context().close();
    });
  }
});

// What the plausibility rules doubt, and a measurement no step uses,
// beside the field, as the command's JSON says it.
describe('the warnings of a case', () => {
  it('stand beside the measurement or value they are about', async () => {
    const page = await openWorksheet(shared);
    await fillCase(page, {
      measurements: [{ name: 'f', numbers: ['65'] }, { name: 'u', numbers: ['3'] }, { name: 'd', unit: 'ft', numbers: ['2000'] }],
      steps: [
        { name: 'a', calculation: 'skid-speed', inputs: { distance: '@d', drag: '@f' } },
        { name: 'b', calculation: 'mph-to-fps', inputs: { speed: { numbers: ['300'] } } },
      ],
    });
    await waitForState(page, 'done');
    const file = await savedCase(page);
    const { warnings } = JSON.parse(caseCommand([file, '--json']).stdout);
    assert.equal(warnings.length, 4);
    const places = { f: '#measurement1-warning', u: '#measurement2-warning', d: '#measurement3-warning', 'b.speed': '#step2-warning-speed' };
    for (const { input, text } of warnings) assert.equal(await page.textContent(places[input]), `Warning: ${text}`, input);
    await page.context().close();
  });
});

function pdfText(file) {
  return execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });
}

describe('the printed case', () => {
  it('holds the measurements with their sources, the correlations and every step\'s results, on A4 and on Letter', async () => {
    const page = await openWorksheet(shared);
    await fillCase(page, { ...threeSteps, caseReference: 'K-7/2026' });
    await waitForState(page, 'done');
    const result = JSON.parse((await state(page)).result);
    const points = result.steps.flatMap((step) => Object.values(step.results).map((found) => `${found.point} ${found.unit}`));
    // Each result as a report states it, and the GUM's verdict.
    const stated = await page.$$eval('#result-list :is(.reported, .validation) dd', (figures) => figures.map((dd) => dd.textContent));
    assert.equal(stated.length, 6);
    for (const format of ['A4', 'Letter']) {
      const file = join(folder, `case-${format}.pdf`);
      writeFileSync(file, await page.pdf({ format }));
      const text = pdfText(file).replace(/\s+/g, ' ');
      for (const expected of ['K-7/2026', 'friction table', 'tape', 'wheel', 'd1 and d2 r = -.3', 'Step first: skid-speed',
        'Step second: skid-speed', 'Step impact: combined-speed', 'Uncertainty budget', ...points, ...stated]) {
        assert.ok(text.includes(expected), `${format}: ${expected}`);
      }
    }
    await page.emulateMedia({ media: 'print' });
    // Each result's histogram and one-at-a-time chart.
    for (const box of ['histogram-box', 'tornado-box']) assert.equal(await page.$$eval(`#print-view .${box} svg`, (svgs) => svgs.length), 3);
    await page.context().close();
  });
});
