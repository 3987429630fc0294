// The worksheet page against `korvanex calc`: every calculation filled in
// through the form gives, once done, the very JSON the command prints for
// the same request; a value the command refuses is refused beside its field
// with the reason, and no result stands meanwhile.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { useBrowser } from './support.mjs';
import { calc, fillForm, openWorksheet, state, waitForState } from './worksheet_support.mjs';

const shared = useBrowser();

// Each calculation, its chained variants, every kind of value and every
// unit, and one with no uncertain input.
const cases = [
  {
    name: 'skid-speed, a distance in metres',
    form: { calculation: 'skid-speed', rows: { distance: { kind: 'range', unit: 'm', numbers: ['30', '40'] },
      drag: { kind: 'normal', numbers: ['.7', '.03'] } }, trials: 20000, seed: 3 },
    cli: ['skid-speed', 'distance=30m..40m', 'drag=normal(.7,.03)', '--trials', '20000', '--seed', '3'],
  },
  {
    name: 'skid-speed from a test skid',
    form: { calculation: 'skid-speed', chains: ['drag'], rows: { distance: { numbers: ['100'] },
      'test-speed': { kind: 'triangular', numbers: ['28', '30', '33'] }, 'test-skid': { kind: 'uniform', numbers: ['38', '42'] } },
    trials: 10000 },
    cli: ['skid-speed', 'distance=100', 'test-speed=triangular(28,30,33)', 'test-skid=uniform(38,42)', '--trials', '10000'],
  },
  {
    name: 'drag-factor, a speed in km/h',
    form: { calculation: 'drag-factor', rows: { 'test-speed': { kind: 'range', unit: 'kmh', numbers: ['48', '52'] },
      'test-skid': { unit: 'm', numbers: ['20.5'] } }, trials: 10000, coverage: '0.9' },
    cli: ['drag-factor', 'test-speed=48kmh..52kmh', 'test-skid=20.5m', '--trials', '10000', '--coverage', '0.9'],
  },
  {
    name: 'skid-distance',
    form: { calculation: 'skid-distance', rows: { speed: { kind: 'normal', numbers: ['45', '1.5'] },
      drag: { kind: 'range', numbers: ['.7', '.8'] } }, trials: 10000 },
    cli: ['skid-distance', 'speed=normal(45,1.5)', 'drag=.7..0.8', '--trials', '10000'],
  },
  {
    name: 'curve-radius, with its minimum inside the range',
    form: { calculation: 'curve-radius', rows: { chord: { numbers: ['100'] }, ordinate: { kind: 'range', numbers: ['1', '40'] } },
      trials: 10000 },
    cli: ['curve-radius', 'chord=100', 'ordinate=1..40', '--trials', '10000'],
  },
  {
    name: 'yaw-speed',
    form: { calculation: 'yaw-speed', rows: { radius: { kind: 'range', numbers: ['250', '270'] }, drag: { numbers: ['.8'] } },
      trials: 10000 },
    cli: ['yaw-speed', 'radius=250..270', 'drag=.8', '--trials', '10000'],
  },
  {
    name: 'yaw-speed from a chord',
    form: { calculation: 'yaw-speed', chains: ['radius'], rows: { chord: { kind: 'range', numbers: ['100', '104'] },
      ordinate: { kind: 'range', numbers: ['9', '11'] }, drag: { kind: 'uniform', numbers: ['.7', '.8'] } }, trials: 10000 },
    cli: ['yaw-speed', 'chord=100..104', 'ordinate=9..11', 'drag=uniform(.7,.8)', '--trials', '10000'],
  },
  {
    name: 'flip-vault-speed',
    form: { calculation: 'flip-vault-speed', rows: { distance: { kind: 'range', numbers: ['80', '90'] },
      height: { kind: 'triangular', numbers: ['4', '5', '6'] } }, trials: 10000, seed: 99 },
    cli: ['flip-vault-speed', 'distance=80..90', 'height=triangular(4,5,6)', '--trials', '10000', '--seed', '99'],
  },
  {
    name: 'fall-speed',
    form: { calculation: 'fall-speed', rows: { distance: { kind: 'range', numbers: ['40', '60'] }, height: { numbers: ['10'] },
      grade: { kind: 'range', numbers: ['.4', '.6'] } }, trials: 10000 },
    cli: ['fall-speed', 'distance=40..60', 'height=10', 'grade=.4..0.6', '--trials', '10000'],
  },
  {
    name: 'combined-speed of three',
    form: { calculation: 'combined-speed', rows: { speed1: { numbers: ['30'] }, speed2: { kind: 'normal', numbers: ['40', '2'] },
      speed3: { kind: 'range', numbers: ['20', '25'] } }, trials: 10000 },
    cli: ['combined-speed', 'speed1=30', 'speed2=normal(40,2)', 'speed3=20..25', '--trials', '10000'],
  },
  {
    name: 'mph-to-fps, a speed in km/h',
    form: { calculation: 'mph-to-fps', rows: { speed: { kind: 'range', unit: 'kmh', numbers: ['45', '50'] } }, trials: 10000 },
    cli: ['mph-to-fps', 'speed=45kmh..50kmh', '--trials', '10000'],
  },
  {
    name: 'fps-to-mph, a point in m/s',
    form: { calculation: 'fps-to-mph', rows: { speed: { unit: 'mps', numbers: ['13.4'] } } },
    cli: ['fps-to-mph', 'speed=13.4mps'],
  },
  {
    name: 'damage-speed of a rear collision, a weight in kg',
    form: { calculation: 'damage-speed', choices: { 'rear-or-side': 'yes' }, rows: { weight: { unit: 'kg', numbers: ['1400'] },
      factor: { kind: 'uniform', numbers: ['5000', '6000'] } }, trials: 10000 },
    cli: ['damage-speed', 'weight=1400kg', 'factor=uniform(5000,6000)', 'rear-or-side=yes', '--trials', '10000'],
  },
  {
    name: 'damage-speed',
    form: { calculation: 'damage-speed', rows: { weight: { kind: 'range', numbers: ['3000', '3400'] }, factor: { numbers: ['6000'] } },
      trials: 10000 },
    cli: ['damage-speed', 'weight=3000..3400', 'factor=6000', '--trials', '10000'],
  },
  {
    name: 'energy-speed, every input uncertain',
    form: { calculation: 'energy-speed', rows: {
      weight1: { kind: 'normal', numbers: ['3000', '50'] }, weight2: { kind: 'normal', numbers: ['2000', '50'] },
      drag: { kind: 'range', numbers: ['.65', '.8'] }, 'left-front': { kind: 'normal', numbers: ['50', '1'] },
      'right-front': { kind: 'normal', numbers: ['50', '1'] }, 'right-rear': { kind: 'normal', numbers: ['40', '1'] },
      'left-rear': { kind: 'normal', numbers: ['40', '1'] }, sideways: { kind: 'triangular', numbers: ['8', '10', '12'] },
      incline: { kind: 'uniform', numbers: ['0', '6'] } }, trials: 10000 },
    cli: ['energy-speed', 'weight1=normal(3000,50)', 'weight2=normal(2000,50)', 'drag=.65..0.8', 'left-front=normal(50,1)',
      'right-front=normal(50,1)', 'right-rear=normal(40,1)', 'left-rear=normal(40,1)', 'sideways=triangular(8,10,12)',
      'incline=uniform(0,6)', '--trials', '10000'],
  },
];

describe('every calculation through the form', { concurrency: 4 }, () => {
  for (const { name, form, cli } of cases) {
    it(`${name} gives what korvanex calc --json prints`, async () => {
      const page = await openWorksheet(shared);
      await fillForm(page, form);
      await waitForState(page, 'done');
      assert.equal((await state(page)).result, calc([...cli, '--json']));
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }
});

// A value typed into a field, with what the field then says and the state.
const typed = [
  { text: '12a', reason: "'a' is no unit of a speed (mph, kmh, fps, mps)", state: 'error' },
  { text: '30MPH', reason: "'MPH' is no unit; did you mean '30mph'?", state: 'error' },
  { text: '1,2', reason: 'not a number', state: 'error' },
  { text: '1E39', reason: 'too large: Overflow', state: 'error' },
  { text: '', reason: '', state: 'editing' },
  { text: '5%', reason: '', state: 'done', as: '5%', warning: 'Warning: the % sign is ignored, as on the screens: .05 is 5 %' },
  { text: '1E-39', reason: '', state: 'done', as: '0' },
];

describe('a value as it is typed', { concurrency: 3 }, () => {
  for (const value of typed) {
    it(`"${value.text}" ${value.reason ? `is refused: ${value.reason}` : `is ${value.state}`}`, async () => {
      const page = await openWorksheet(shared);
      await fillForm(page, { calculation: 'mph-to-fps', rows: { speed: { numbers: ['30'] } } });
      await waitForState(page, 'done');
      await page.fill('#speed-0', value.text);
      await waitForState(page, value.state);
      assert.equal(await page.textContent('#reason-speed-0'), value.reason);
      assert.equal(await page.getAttribute('#speed-0', 'aria-invalid'), String(value.reason !== ''));
      assert.equal(await page.textContent('#warning-speed'), value.warning ?? '');
      const { result } = await state(page);
      if (value.as === undefined) {
        // No result of the inputs before stands meanwhile.
        assert.equal(result, undefined);
        assert.equal(await page.$$eval('#result-list > *', (results) => results.length), 0);
      } else {
        assert.equal(result, calc(['mph-to-fps', `speed=${value.as}`, '--json']));
      }
      await page.context().close();
    });
  }

  it('says beside a normal that the range method takes MEAN ± 3 SD, and beside no other kind', async () => {
    const page = await openWorksheet(shared);
    await fillForm(page, { calculation: 'skid-distance', rows: { speed: { kind: 'normal', numbers: ['45', '1.5'] } } });
    const note = 'For the range method a normal spans MEAN ± 3 SD.';
    assert.equal(await page.textContent('#note-speed'), note);
    assert.ok(await page.isVisible('#note-speed'));
    assert.match(await page.getAttribute('#speed-1', 'aria-describedby'), /\bnote-speed\b/);
    for (const kind of ['fixed', 'range', 'uniform', 'triangular']) {
      await page.selectOption('#kind-speed', kind);
      assert.equal(await page.isVisible('#note-speed'), false, kind);
    }
    await page.context().close();
  });

  it('says what is wrong with a whole row, a setting or the whole form', async () => {
    const page = await openWorksheet(shared);
    await fillForm(page, { calculation: 'skid-distance', rows: { speed: { numbers: ['30'] }, drag: { kind: 'range', numbers: ['.8', '.6'] } } });
    await waitForState(page, 'error');
    assert.equal(await page.textContent('#reason-drag'), 'LOW is greater than HIGH');
    await fillForm(page, { rows: { drag: { numbers: ['0', '0'] } }, trials: '0' });
    assert.equal(await page.textContent('#trials-reason'), 'must be a whole number from 1 to 1000000000 or auto');
    await fillForm(page, { trials: '1000' });
    await page.waitForFunction(() => document.getElementById('form-status').textContent.includes("'drag' must not be zero"));
    assert.equal((await state(page)).state, 'error');
    // A blank after the number is refused, as the command line refuses it.
    await fillForm(page, { trials: '1000 ' });
    await page.waitForFunction(() => document.getElementById('trials-reason').textContent !== '');
    assert.equal(await page.textContent('#trials-reason'), 'must be a whole number from 1 to 1000000000 or auto');
    await page.context().close();
  });
});

// energy-speed's inputs, every one uncertain: as measured at a scene, and
// so wide that the range method needs thousands of evaluations.
const energyRows = {
  'as measured': {
    weight1: { kind: 'normal', numbers: ['3000', '50'] }, weight2: { kind: 'normal', numbers: ['2000', '50'] },
    drag: { kind: 'range', numbers: ['.65', '.8'] }, 'left-front': { kind: 'normal', numbers: ['50', '1'] },
    'right-front': { kind: 'normal', numbers: ['50', '1'] }, 'right-rear': { kind: 'normal', numbers: ['40', '1'] },
    'left-rear': { kind: 'normal', numbers: ['40', '1'] }, sideways: { kind: 'triangular', numbers: ['8', '10', '12'] },
    incline: { kind: 'uniform', numbers: ['0', '6'] },
  },
  'very wide': {
    weight1: { kind: 'range', numbers: ['1000', '5000'] }, weight2: { kind: 'range', numbers: ['500', '5000'] },
    drag: { kind: 'range', numbers: ['.1', '1.2'] }, 'left-front': { kind: 'range', numbers: ['1', '200'] },
    'right-front': { kind: 'range', numbers: ['1', '200'] }, 'right-rear': { kind: 'range', numbers: ['1', '200'] },
    'left-rear': { kind: 'range', numbers: ['1', '200'] }, sideways: { kind: 'range', numbers: ['0', '50'] },
    incline: { kind: 'range', numbers: ['0', '20'] },
  },
};

function methodTexts(page) {
  return page.$$eval('#result-0 :is(.range dd, .gum dd, .where td, .budget td)', (cells) => cells.map((cell) => cell.textContent));
}

describe('the range and the GUM while Monte Carlo runs', { concurrency: 2 }, () => {
  for (const [name, rows] of Object.entries(energyRows)) {
    it(`${name}: they stand before it ends, as its whole result has them`, async () => {
      const page = await openWorksheet(shared);
      await fillForm(page, { calculation: 'energy-speed', rows, trials: 20000000 });
      await page.waitForFunction(() => document.getElementById('worksheet').dataset.state === 'running' &&
        Array.from(document.querySelectorAll('#result-0 :is(.range dd, .gum dd)')).every((text) => text.textContent !== '…'));
      const whileRunning = await methodTexts(page);
      await page.click('#cancel');
      await waitForState(page, 'editing');
      await fillForm(page, { trials: 2000 });
      await waitForState(page, 'done');
      assert.deepEqual(await methodTexts(page), whileRunning);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }
});

describe('the work in the worker', () => {
  it('keeps only the result of the inputs as they stand, and stops at Cancel', async () => {
    const page = await openWorksheet(shared);
    await fillForm(page, { calculation: 'skid-speed', rows: { distance: { numbers: ['100'] }, drag: { kind: 'range', numbers: ['.65', '.8'] } },
      trials: 20000000 });
    await waitForState(page, 'running');
    await page.waitForFunction(() => document.getElementById('progress').value > 0);
    // Changed while Monte Carlo runs: the run for the old value never lands.
    await fillForm(page, { rows: { drag: { numbers: ['.65', '.9'] } } });
    await page.waitForFunction(() => document.getElementById('progress').value > 0);
    await page.click('#cancel');
    await waitForState(page, 'editing');
    assert.equal(await page.isVisible('#run-again'), true);
    await fillForm(page, { trials: 2000 });
    await waitForState(page, 'done');
    assert.equal((await state(page)).result,
      calc(['skid-speed', 'distance=100', 'drag=.65..0.9', '--trials', '2000', '--json']));
    await page.context().close();
  });
});
