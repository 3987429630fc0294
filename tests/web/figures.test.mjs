// The figures for a report as a reader checks them: the SVG pictures that
// `korvanex calc --svg` writes, read back as XML, with the ticks of the value
// axis on the axis where their values lie, every mark and bar end where its
// labelled value lies, every label the value the JSON gives, nothing but
// black, white and greys; and the same figures on the worksheet page and in
// its print, their footers naming the case reference of the field.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, describe, it } from 'node:test';
import { useBrowser } from './support.mjs';
import { calc, fillForm, openWorksheet, waitForState } from './worksheet_support.mjs';

const shared = useBrowser();
const folder = mkdtempSync(join(tmpdir(), 'korvanex-figures-'));
after(() => rmSync(folder, { recursive: true, force: true }));

const version = readFileSync(new URL('../../CMakeLists.txt', import.meta.url), 'utf8').match(/project\(korvanex VERSION (\S+)/)[1];
const skid = ['skid-speed', 'distance=normal(112,2)', 'drag=uniform(0.65,0.8)', '--trials', '20000'];
const caseReference = 'CR 2026/118';

let made = 0;
function pictures(args) {
  const file = join(folder, `figure-${made += 1}.svg`);
  const json = JSON.parse(calc([...args, '--json', '--svg', file]));
  return {
    json, histogram: readFileSync(file, 'utf8'), chart: readFileSync(file.replace(/\.svg$/, '.tornado.svg'), 'utf8'),
  };
}

// What a picture holds, read in the page as XML: a picture that is no
// well-formed XML gives its parser's error.
function readBack(page, svg) {
  return page.evaluate((text) => {
    const root = new DOMParser().parseFromString(text, 'image/svg+xml');
    const error = root.querySelector('parsererror');
    if (error !== null) return { error: error.textContent };
    const number = (element, name) => Number(element.getAttribute(name));
    const all = (selector) => Array.from(root.querySelectorAll(selector));
    const kindOf = (element) => Array.from(element.classList).find((name) => name !== 'mark' && name !== 'mark-label' &&
      name !== 'end-label');
    const colours = new Set();
    for (const element of all('*')) {
      for (const name of ['fill', 'stroke', 'color', 'stop-color']) {
        if (element.hasAttribute(name)) colours.add(element.getAttribute(name).toLowerCase());
      }
      if (element.hasAttribute('style')) colours.add(`style: ${element.getAttribute('style')}`);
    }
    const axis = root.querySelector('.value-axis');
    return {
      title: root.querySelector('.title').textContent,
      footer: root.querySelector('.footer').textContent,
      caseReference: root.querySelector('.footer .case-reference').textContent,
      axis: { y: number(axis, 'y1'), from: number(axis, 'x1'), to: number(axis, 'x2') },
      ticks: all('line.tick').map((tick) => ({ x: number(tick, 'x1'), y: number(tick, 'y1') })),
      tickLabels: all('text.tick-label').map((label) => ({ x: number(label, 'x'), text: label.textContent })),
      frequencyLabels: all('text.frequency-label').map((label) => label.textContent),
      marks: all('line.mark').map((mark) => ({ kind: kindOf(mark), x: number(mark, 'x1') })),
      markLabels: Object.fromEntries(all('text.mark-label').map((label) => [kindOf(label), label.textContent])),
      bars: all('rect.low-bar, rect.high-bar').map((bar) => ({
        kind: bar.classList[0], from: number(bar, 'x'), to: number(bar, 'x') + number(bar, 'width'),
      })),
      endLabels: all('text.end-label').map((label) => ({ kind: kindOf(label), text: label.textContent })),
      inputLabels: all('text.input-label').map((label) => label.textContent),
      colours: Array.from(colours),
    };
  }, svg);
}

function isGrey(colour) {
  const match = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/.exec(colour);
  return colour === 'none' || (match !== null && match[1] === match[2] && match[2] === match[3]);
}

// The value axis: its ticks at round values, a step of 1, 2 or 5 times a
// power of ten apart, each on the axis where its value lies. The scale they
// give places everything else.
function checkedScale(figure) {
  assert.equal(figure.ticks.length, figure.tickLabels.length);
  assert.ok(figure.ticks.length >= 2, JSON.stringify(figure.ticks));
  const values = figure.tickLabels.map((label) => Number(label.text));
  const step = values[1] - values[0];
  const power = 10 ** Math.floor(Math.log10(step) + 1e-9);
  assert.ok([1, 2, 5].some((multiple) => Math.abs(step - multiple * power) < 1e-9 * power), `step ${step}`);
  const perUnit = (figure.ticks.at(-1).x - figure.ticks[0].x) / (values.at(-1) - values[0]);
  const at = (value) => figure.ticks[0].x + (value - values[0]) * perUnit;
  figure.ticks.forEach((tick, i) => {
    assert.ok(Math.abs(values[i] / step - Math.round(values[i] / step)) < 1e-6, `${values[i]} is no multiple of ${step}`);
    assert.ok(Math.abs(tick.x - at(values[i])) <= 0.011, `tick ${values[i]} at ${tick.x}, not ${at(values[i])}`);
    assert.equal(tick.y, figure.axis.y);
    assert.ok(tick.x >= figure.axis.from - 0.01 && tick.x <= figure.axis.to + 0.01);
    assert.ok(Math.abs(figure.tickLabels[i].x - tick.x) < 0.01);
  });
  return at;
}

function labelled(text) {
  return Number(text.match(/(-?[0-9.]+(?:E[+-][0-9]+)?)(?: [a-z/]+)?$/)[1]);
}

function close(shown, exact) {
  return Math.abs(shown - exact) <= 5e-7 * Math.abs(exact) + 1e-12;
}

function checkColours(figure) {
  for (const colour of figure.colours) assert.ok(isGrey(colour), `a colour other than black, white and grey: ${colour}`);
}

describe('the figures of korvanex calc --svg', () => {
  it('mark the point, the interval and the range on a value axis of round ticks, in black, white and greys', async () => {
    const { json, histogram } = pictures([...skid, '--case', caseReference, '--record', '/dev/null']);
    const page = await shared.browser.newPage();
    const figure = await readBack(page, histogram);
    assert.equal(figure.error, undefined);
    const at = checkedScale(figure);
    const speed = json.results.speed;
    const expected = {
      point: Number(speed.point),
      'interval-low': speed.monte_carlo.low,
      'interval-high': speed.monte_carlo.high,
      'range-low': speed.range.low,
      'range-high': speed.range.high,
    };
    assert.deepEqual(figure.marks.map((mark) => mark.kind).sort(), Object.keys(expected).sort());
    for (const mark of figure.marks) {
      const label = figure.markLabels[mark.kind];
      assert.ok(close(labelled(label), expected[mark.kind]), `${mark.kind}: ${label}`);
      assert.ok(Math.abs(mark.x - at(expected[mark.kind])) <= 0.02, `${mark.kind} at ${mark.x}, not ${at(expected[mark.kind])}`);
    }
    assert.equal(figure.markLabels.point, `point ${speed.point}`);
    assert.match(figure.markLabels['interval-low'], /^95 % interval /);
    assert.match(figure.markLabels['range-high'], /^range /);
    assert.ok(figure.frequencyLabels.length >= 2 && figure.frequencyLabels.every((label) => label.endsWith(' %')));
    assert.equal(figure.title, 'skid-speed: speed (mph), Monte Carlo histogram');
    assert.equal(figure.footer, `Case ${caseReference} · 20000 trials, seed 1 · korvanex ${version}`);
    checkColours(figure);
    await page.close();
  });

  it('the one-at-a-time chart: each bar from the point to the result at each end, labelled with it, widest first', async () => {
    const { json, chart } = pictures(['energy-speed', 'weight1=3000..3400', 'weight2=normal(2500,50)', 'drag=.6..0.75',
      'left-front=20..24', 'right-front=20', 'right-rear=18', 'left-rear=18..19', 'sideways=5', 'incline=0',
      '--trials', '1000']);
    const page = await shared.browser.newPage();
    const figure = await readBack(page, chart);
    assert.equal(figure.error, undefined);
    const at = checkedScale(figure);
    const { tornado, point } = json.results.speed;
    assert.deepEqual(figure.inputLabels, tornado.map((row) => row.input));
    const point_x = figure.marks.find((mark) => mark.kind === 'point').x;
    assert.ok(Math.abs(point_x - at(Number(point))) <= 0.02);
    tornado.forEach((row, i) => {
      for (const [end, exact] of [['low', row.result_at_low], ['high', row.result_at_high]]) {
        const label = figure.endLabels.filter((shown) => shown.kind === end)[i].text;
        assert.ok(close(labelled(label), exact), `${row.input} at its ${end} end: ${label}, not ${exact}`);
        const bar = figure.bars.filter((shown) => shown.kind === `${end}-bar`)[i];
        const far = exact < Number(point) ? bar.from : bar.to;
        const near = exact < Number(point) ? bar.to : bar.from;
        assert.ok(Math.abs(far - at(exact)) <= 0.02, `${row.input}'s ${end} bar ends at ${far}, not ${at(exact)}`);
        assert.ok(Math.abs(near - point_x) <= 0.02);
      }
    });
    assert.equal(figure.title, 'energy-speed: speed (mph), one input at a time');
    assert.equal(figure.caseReference, 'none given');
    checkColours(figure);
    await page.close();
  });
});

describe('the figures on the worksheet page', () => {
  it('are the command\'s, in the results and in print, their footers naming the case reference as it stands', async () => {
    const { histogram, chart } = pictures([...skid, '--case', caseReference]);
    const page = await openWorksheet(shared);
    await fillForm(page, {
      calculation: 'skid-speed',
      rows: { distance: { kind: 'normal', numbers: ['112', '2'] }, drag: { kind: 'uniform', numbers: ['0.65', '0.8'] } },
      trials: 20000, caseReference,
    });
    await waitForState(page, 'done');
    const shownOnPage = (selector) => page.$eval(selector, (svg) => new XMLSerializer().serializeToString(svg));
    const texts = async (svg) => {
      const figure = await readBack(page, svg);
      return [figure.title, figure.footer, figure.tickLabels.map((label) => label.text), figure.markLabels,
        figure.endLabels, figure.inputLabels];
    };
    assert.deepEqual(await texts(await shownOnPage('#result-0 .histogram-box svg')), await texts(histogram));
    assert.deepEqual(await texts(await shownOnPage('#result-0 .tornado-box svg')), await texts(chart));
    await page.emulateMedia({ media: 'print' });
    assert.deepEqual(await texts(await shownOnPage('#print-view .histogram-box svg')), await texts(histogram));
    await page.emulateMedia({ media: 'screen' });
    await page.fill('#case-reference', 'CR 2026/119');
    const footers = await page.$$eval('svg .case-reference', (parts) => parts.map((part) => part.textContent));
    assert.ok(footers.length >= 3 && footers.every((text) => text === 'CR 2026/119'), JSON.stringify(footers));
    await page.context().close();
  });
});
