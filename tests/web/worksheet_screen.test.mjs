// The worksheet page on every screen and for every user: a phone from 320
// px, a tablet and a laptop without sideways scrolling and with nothing
// moving as the results come in, for one calculation and for a case; a screen reader's names of each row's
// controls, and the focus kept in the results; the keyboard alone, with the
// focus always in sight;
// axe-core's rules on screen and in print; the page's policy and origin.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, it } from 'node:test';
import { focused, useBrowser } from './support.mjs';
import { accessibilityViolations, fillCase, fillForm, openWorksheet, state, waitForState } from './worksheet_support.mjs';

const shared = useBrowser();

// The longest form, every input uncertain, and all but its last number.
const energyCase = {
  calculation: 'energy-speed', trials: 300000,
  rows: {
    weight1: { kind: 'normal', numbers: ['3000', '50'] }, weight2: { kind: 'normal', numbers: ['2000', '50'] },
    drag: { kind: 'range', numbers: ['.65', '.8'] }, 'left-front': { kind: 'normal', numbers: ['50', '1'] },
    'right-front': { kind: 'normal', numbers: ['50', '1'] }, 'right-rear': { kind: 'normal', numbers: ['40', '1'] },
    'left-rear': { kind: 'normal', numbers: ['40', '1'] }, sideways: { kind: 'triangular', numbers: ['8', '10', '12'] },
    incline: { kind: 'uniform', numbers: ['0'] },
  },
};

// Where every element of the results stands as the form becomes complete,
// taken in the same task that lays out their places.
function watchPlaces() {
  window.placesBefore = null;
  const results = document.getElementById('results');
  const places = () => new Map(Array.from(results.querySelectorAll('*'), (element) => {
    const { left, top } = element.getBoundingClientRect();
    return [element, `${left},${top}`];
  }));
  const observer = new MutationObserver(() => {
    if (document.getElementById('worksheet').dataset.state !== 'running') return;
    window.placesBefore = places();
    window.placesNow = places;
    observer.disconnect();
  });
  observer.observe(results, { childList: true, subtree: true, characterData: true });
}

function movedElements(page) {
  return page.evaluate(() => {
    const now = window.placesNow();
    return Array.from(window.placesBefore)
      .filter(([element, place]) => element.isConnected && now.get(element) !== place)
      .map(([element, place]) => `${element.tagName}.${element.className}: ${place} → ${now.get(element)}`);
  });
}

// From the narrowest phone up. On a phone innerWidth grows to take in what
// scrolls sideways: the layout viewport is the document's clientWidth.
const viewports = [
  { width: 320, height: 568 }, { width: 360, height: 740 }, { width: 390, height: 844 }, { width: 800, height: 1280 },
  { width: 1366, height: 768 },
];

describe('on a phone, a tablet and a laptop', { concurrency: 3 }, () => {
  for (const viewport of viewports) {
    it(`${viewport.width}×${viewport.height}: nothing scrolls sideways and nothing moves as the results come in`, async () => {
      const page = await openWorksheet(shared, { viewport, isMobile: viewport.width < 400 });
      await fillForm(page, energyCase);
      await page.evaluate(watchPlaces);
      await page.fill('#incline-1', '6');
      await waitForState(page, 'done');
      assert.notEqual(await page.evaluate(() => window.placesBefore?.size ?? 0), 0);
      assert.deepEqual(await movedElements(page), []);
      assert.ok(await page.evaluate(() => document.scrollingElement.scrollWidth <= document.documentElement.clientWidth));
      assert.equal(await page.$$eval('#result-list .histogram-box svg', (svgs) => svgs.length), 1);
      await page.context().close();
    });
  }
});

// A case of three steps, a correlation and a value of a step's own, but
// for its last number.
const threeSteps = {
  trials: 300000,
  measurements: [
    { name: 'f', kind: 'uniform', numbers: ['.65', '.8'], source: 'friction table, travelled asphalt, dry' },
    { name: 'd1', kind: 'normal', unit: 'ft', numbers: ['60', '2'], source: 'tape' },
    { name: 'd2', kind: 'normal', unit: 'm', numbers: ['12.2', '.6'] },
  ],
  correlations: [{ between: ['d1', 'd2'], r: '-.3' }],
  steps: [
    { name: 'first', calculation: 'skid-speed', inputs: { distance: '@d1', drag: '@f' } },
    { name: 'second', calculation: 'skid-speed', inputs: { distance: '@d2', drag: '@f' } },
    {
      name: 'impact', calculation: 'combined-speed',
      inputs: { speed1: '@first.speed', speed2: '@second.speed', speed3: { kind: 'range', numbers: ['10'] } },
    },
  ],
};

describe('a case on a phone, a tablet and a laptop', { concurrency: 3 }, () => {
  for (const viewport of viewports.slice(2)) {
    it(`${viewport.width}×${viewport.height}: nothing scrolls sideways and nothing moves as every step's results come in`, async () => {
      const page = await openWorksheet(shared, { viewport, isMobile: viewport.width < 400 });
      await fillCase(page, threeSteps);
      await page.evaluate(watchPlaces);
      await page.fill('#step3-speed3-1', '15');
      await waitForState(page, 'done');
      assert.notEqual(await page.evaluate(() => window.placesBefore?.size ?? 0), 0);
      assert.deepEqual(await movedElements(page), []);
      assert.ok(await page.evaluate(() => document.scrollingElement.scrollWidth <= document.documentElement.clientWidth));
      assert.equal(await page.$$eval('#result-list .histogram-box svg', (svgs) => svgs.length), 3);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }
});

async function tabTo(page, id, key = 'Tab') {
  for (let presses = 0; presses < 80; ++presses) {
    await page.keyboard.press(key);
    const now = await focused(page);
    assert.ok(now.ring && now.inSight, `${key} to ${now.id}: ${JSON.stringify(now)}`);
    if (now.id === id) return;
  }
  assert.fail(`${key} never reached #${id}`);
}

async function chooseByKeys(page, value) {
  for (let presses = 0; presses < 20 && await page.evaluate(() => document.activeElement.value) !== value; ++presses) {
    await page.keyboard.press('ArrowDown');
  }
  assert.equal(await page.evaluate(() => document.activeElement.value), value);
}

describe('the keyboard alone', () => {
  it('fills a form, saves the case, and the focus shows wherever it is', async () => {
    const page = await openWorksheet(shared, { viewport: { width: 800, height: 600 } });
    await tabTo(page, 'calculation');
    await chooseByKeys(page, 'mph-to-fps');
    await tabTo(page, 'kind-speed');
    await chooseByKeys(page, 'range');
    await tabTo(page, 'speed-0');
    await page.keyboard.type('30');
    await tabTo(page, 'speed-1');
    await page.keyboard.type('35');
    await tabTo(page, 'trials');
    await page.keyboard.press('Control+a');
    await page.keyboard.type('5000');
    await waitForState(page, 'done');
    await tabTo(page, 'save-case', 'Shift+Tab');
    const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
    assert.match(download.suggestedFilename(), /^korvanex-case-.+\.json$/);
    await page.context().close();
  });
});

describe('a case by the keyboard alone', () => {
  it('adds a measurement and a step that takes it and an earlier result, and saves the case, the focus in sight', async () => {
    const page = await openWorksheet(shared, { viewport: { width: 800, height: 600 } });
    await tabTo(page, 'trials');
    await page.keyboard.press('Control+a');
    await page.keyboard.type('5000');
    await tabTo(page, 'add-measurement', 'Shift+Tab');
    await page.keyboard.press('Enter');
    assert.equal((await focused(page)).id, 'measurement1-name');
    await page.keyboard.press('Control+a');
    await page.keyboard.type('d');
    await tabTo(page, 'measurement1-kind');
    await chooseByKeys(page, 'range');
    await tabTo(page, 'measurement1-0');
    await page.keyboard.type('90');
    await tabTo(page, 'measurement1-1');
    await page.keyboard.type('110');
    await tabTo(page, 'from-distance');
    await chooseByKeys(page, 'm0');
    await tabTo(page, 'drag-0');
    await page.keyboard.type('.7');
    await tabTo(page, 'add-step');
    await page.keyboard.press('Enter');
    assert.equal((await focused(page)).id, 'step2-step-name');
    await tabTo(page, 'step2-calculation');
    await chooseByKeys(page, 'mph-to-fps');
    await tabTo(page, 'step2-from-speed');
    await chooseByKeys(page, 's0:speed');
    await waitForState(page, 'done');
    await tabTo(page, 'save-case', 'Shift+Tab');
    const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
    const saved = JSON.parse(readFileSync(await download.path(), 'utf8'));
    assert.deepEqual(saved.steps.map((step) => step.inputs), [{ distance: '@d', drag: '.7' }, { speed: '@step1.speed' }]);
    await page.context().close();
  });
});

describe('with a screen reader', () => {
  // Every select of a row, by its id, and the name it must have.
  const nameOf = {
    kind: (input) => `kind of ${input}`, unit: (input) => `unit of ${input}`, chain: (input) => `${input} given as`,
    choice: (input) => input,
  };
  it('names each control of a row for its input', async () => {
    const page = await openWorksheet(shared);
    for (const calculation of ['energy-speed', 'skid-speed', 'damage-speed']) {
      await page.selectOption('#calculation', calculation);
      const ids = await page.$$eval('#rows select', (selects) => selects.filter((select) => select.checkVisibility())
        .map((select) => select.id));
      for (const id of ids) {
        const [, control, input] = /^(kind|unit|chain|choice)-(.+)$/.exec(id);
        const name = nameOf[control](input);
        const named = page.getByRole('combobox', { name, exact: true });
        assert.equal(await named.count(), 1, `${calculation}: ${name}`);
        assert.equal(await named.getAttribute('id'), id, `${calculation}: ${name}`);
      }
    }
    await page.context().close();
  });

  it('keeps the focus in the results at Cancel and Run again, until every result is in', async () => {
    const page = await openWorksheet(shared);
    await fillForm(page, { ...energyCase, trials: 3000000, rows: { ...energyCase.rows, incline: { kind: 'uniform', numbers: ['0', '6'] } } });
    await waitForState(page, 'running');
    await page.focus('#cancel');
    await page.keyboard.press('Enter');
    await waitForState(page, 'editing');
    assert.equal((await focused(page)).id, 'run-again');
    await page.keyboard.press('Enter');
    await waitForState(page, 'running');
    const inResults = () => page.evaluate(() => document.activeElement.closest('#results') !== null);
    assert.ok(await inResults());
    await waitForState(page, 'done');
    assert.ok(await inResults());
    await page.context().close();
  });
});

describe('for every user', { concurrency: 2 }, () => {
  it('breaks no axe-core rule with results, on screen and in print, nor with a refused value', async () => {
    const page = await openWorksheet(shared);
    await fillForm(page, { calculation: 'skid-speed', chains: ['drag'], trials: 2000, caseReference: 'K-7',
      rows: { distance: { numbers: ['100'] }, 'test-speed': { kind: 'range', numbers: ['28', '32'] }, 'test-skid': { numbers: ['40'] } } });
    await waitForState(page, 'done');
    assert.deepEqual(await accessibilityViolations(page), []);
    await page.emulateMedia({ media: 'print' });
    assert.deepEqual(await accessibilityViolations(page), []);
    await page.emulateMedia({ media: 'screen' });
    await page.fill('#test-skid-0', '12a');
    await waitForState(page, 'error');
    assert.deepEqual(await accessibilityViolations(page), []);
    await page.context().close();
  });

  it('breaks no axe-core rule with a case\'s results, on screen and in print, nor with its correlations refused', async () => {
    const page = await openWorksheet(shared);
    await fillCase(page, { ...threeSteps, trials: 2000 });
    await page.fill('#step3-speed3-1', '15');
    await waitForState(page, 'done');
    assert.deepEqual(await accessibilityViolations(page), []);
    await page.emulateMedia({ media: 'print' });
    assert.deepEqual(await accessibilityViolations(page), []);
    await page.emulateMedia({ media: 'screen' });
    await page.fill('#correlation1-r', '1');
    await waitForState(page, 'error');
    assert.deepEqual(await accessibilityViolations(page), []);
    await page.context().close();
  });

  it('loads everything from its own origin under the calculator page\'s policy, and the two pages link to each other', async () => {
    const requested = [];
    const page = await openWorksheet(shared);
    page.on('request', (request) => requested.push(request.url()));
    await page.reload();
    await page.waitForFunction(() => document.getElementById('worksheet').dataset.ready === 'true');
    await fillForm(page, { calculation: 'mph-to-fps', rows: { speed: { kind: 'range', numbers: ['30', '31'] } }, trials: 1000 });
    await waitForState(page, 'done');
    for (const file of ['worksheet.js', 'korvanex.js', 'korvanex.wasm', 'worksheet-worker.js']) {
      assert.ok(requested.some((url) => url.endsWith(file)), file);
    }
    assert.deepEqual(requested.filter((url) => !url.startsWith(shared.url)), []);
    const policy = (await page.$eval('meta[http-equiv="Content-Security-Policy"]', (meta) => meta.content));
    await page.click('text=Calculator');
    await page.waitForURL(shared.url);
    assert.equal(await page.$eval('meta[http-equiv="Content-Security-Policy"]', (meta) => meta.content), policy);
    await page.click('#worksheet-link');
    await page.waitForFunction(() => document.getElementById('worksheet')?.dataset.ready === 'true');
    assert.equal((await state(page)).state, 'editing');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});
