// The web edition's figures, measured on the built site in Debian's headless
// chromium (not a test: it reports, it does not judge):
//   - the transfer size of every file of the site, gzip-compressed;
//   - the time from navigation to the first frame that shows the title,
//     on a first visit and on a visit served by the service worker;
//   - the time from a key's keydown to the grid's change in the page, over
//     200 keys at a prompt, and whether the change is in before the next frame;
//   - the renderer's CPU time while the program idles at a prompt for 10 s,
//     in five runs;
//   - on the worksheet page, the time from a keydown in a field of
//     energy-speed to its point, range and GUM on the page, over 100 keys
//     that take the drag factor's upper end from .8 to .85 and back;
//   - 10^6 Monte Carlo trials of energy-speed in the worksheet's worker, and
//     the longest task of the page's own thread meanwhile;
//   - a case of four steps on the worksheet (two stretches of a skid sharing
//     their drag factor, the speed they combine into, and that speed in
//     ft/s): from a keydown in a measurement's field to the point, range and
//     GUM of every step's results on the page, over 100 keys; and 10^6
//     Monte Carlo trials of the case of the two stretches in the worker;
//   - a worksheet case at the size limits, a file of 2 MB and notes of 1 MB:
//     from the drop to the form filled in, the longest task meanwhile, and,
//     with the notes at 1 MB, of one calculation and of a case, the longest
//     task of a keystroke in another field and in the notes themselves.
// node bench/web/bench.mjs SITE_DIR
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { chromium } from 'playwright-core';
import { serveSite } from '../../web/serve.mjs';

const site = process.argv[2];
const loads = 10;
const keyCount = 200;
const idleSeconds = 10;
const idleRuns = 5;
const worksheetKeyCount = 100;
const monteCarloRuns = 5;
// The inputs of the native benchmark's energy-speed, every one uncertain.
const energyInputs = {
  weight1: ['normal', '3000', '50'], weight2: ['normal', '2000', '50'], drag: ['range', '.65', '.8'],
  'left-front': ['normal', '50', '1'], 'right-front': ['normal', '50', '1'], 'right-rear': ['normal', '40', '1'],
  'left-rear': ['normal', '40', '1'], sideways: ['triangular', '8', '10', '12'], incline: ['uniform', '0', '6'],
};

function median(values) {
  return percentile(values, 50);
}

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

function transferSizes() {
  const files = readdirSync(site).map((name) => {
    const body = readFileSync(join(site, name));
    return { name, raw: body.length, gzip: gzipSync(body, { level: 9 }).length };
  });
  const total = files.reduce((sum, file) => sum + file.gzip, 0);
  return { files, total };
}

// Records, in the page, when the title first stands in the grid and the frame
// after it; the whole document is watched from before the page's own scripts.
function watchTitle() {
  const observer = new MutationObserver(() => {
    if (!document.getElementById('screen')?.textContent.includes('KORVANEX')) return;
    observer.disconnect();
    requestAnimationFrame(() => { window.titlePainted = performance.now(); });
  });
  observer.observe(document, { childList: true, subtree: true, characterData: true });
}

async function titleTime(context, url) {
  const page = await context.newPage();
  await page.addInitScript(watchTitle);
  await page.goto(url);
  const time = await (await page.waitForFunction(() => window.titlePainted)).jsonValue();
  await page.close();
  return time;
}

async function loadTimes(browser, url) {
  const first = [];
  const cached = [];
  for (let i = 0; i < loads; ++i) {
    const context = await browser.newContext();
    first.push(await titleTime(context, url));
    const warm = await context.newPage();
    await warm.goto(url);
    // Once the worker is active, a page loaded afresh is served by it.
    await warm.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await warm.reload();
    await warm.waitForFunction(() => navigator.serviceWorker.controller?.state === 'activated');
    await warm.close();
    cached.push(await titleTime(context, url));
    await context.close();
  }
  return { first: median(first), cached: median(cached) };
}

// Each key's keydown and the first change of the grid after it, both in the page.
function watchKeys() {
  window.latencies = [];
  window.beforeNextFrame = 0;
  let pressed = null;
  window.addEventListener('keydown', () => { pressed = performance.now(); }, true);
  new MutationObserver(() => {
    if (pressed === null) return;
    window.latencies.push(performance.now() - pressed);
    const changed = pressed;
    pressed = null;
    requestAnimationFrame(() => { if (changed !== null) window.beforeNextFrame += 1; });
  }).observe(document.getElementById('screen'), { childList: true, subtree: true, characterData: true });
}

async function keyLatency(browser, url) {
  const page = await (await browser.newContext()).newPage();
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById('screen').dataset.cursorRow === '19');
  await page.evaluate(watchKeys);
  for (let i = 0; i < keyCount; ++i) {
    await page.keyboard.press(i % 2 === 0 ? '7' : 'Backspace');
    await page.waitForFunction((count) => window.latencies.length >= count, i + 1);
  }
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const { latencies, beforeNextFrame } = await page.evaluate(() => ({
    latencies: window.latencies, beforeNextFrame: window.beforeNextFrame,
  }));
  await page.context().close();
  return { median: median(latencies), p95: percentile(latencies, 95), beforeNextFrame, keys: latencies.length };
}

async function rendererCpuSeconds(cdp) {
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  return processInfo.filter((process) => process.type === 'renderer').reduce((sum, process) => sum + process.cpuTime, 0);
}

// At the menu's prompt the cursor blinks; after F10 nothing runs at all,
// which shows what the blink costs over an idle renderer.
async function idleCpu(browser, url, afterTheEnd) {
  const page = await (await browser.newContext()).newPage();
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById('screen').dataset.cursorRow === '19');
  if (afterTheEnd) {
    await page.keyboard.press('F10');
    await page.waitForFunction(() => document.getElementById('screen').dataset.exitStatus);
  }
  const cdp = await browser.newBrowserCDPSession();
  const before = await rendererCpuSeconds(cdp);
  await new Promise((resolve) => setTimeout(resolve, idleSeconds * 1000));
  const after = await rendererCpuSeconds(cdp);
  await page.context().close();
  return ((after - before) / idleSeconds) * 100;
}

async function openWorksheetWithEnergySpeed(browser, url, trials) {
  const page = await (await browser.newContext()).newPage();
  await page.goto(`${url}worksheet.html`);
  await page.waitForFunction(() => document.getElementById('worksheet').dataset.ready === 'true');
  await page.selectOption('#calculation', 'energy-speed');
  await page.fill('#trials', String(trials));
  for (const [name, [kind, ...numbers]] of Object.entries(energyInputs)) {
    await page.selectOption(`#kind-${name}`, kind);
    for (const [i, number] of numbers.entries()) await page.fill(`#${name}-${i}`, number);
  }
  return page;
}

// Each key's keydown and the first moment after it that every result's
// point, range and GUM stand on the page for the field's new value.
function watchWorksheetKeys() {
  window.latencies = [];
  let pressed = null;
  window.addEventListener('keydown', () => { pressed = performance.now(); }, true);
  const shownIn = (selector) => Array.from(document.querySelectorAll(selector))
    .every((element) => element.textContent !== '' && element.textContent !== '…');
  new MutationObserver(() => {
    if (pressed === null || document.querySelectorAll('#result-list .result').length === 0) return;
    if (!shownIn('#result-list .point dd') || !shownIn('#result-list .range dd') || !shownIn('#result-list .gum dd')) return;
    window.latencies.push(performance.now() - pressed);
    pressed = null;
  }).observe(document.getElementById('result-list'), { childList: true, subtree: true, characterData: true });
}

async function worksheetKeyLatency(browser, url) {
  const page = await openWorksheetWithEnergySpeed(browser, url, 1000000);
  await page.waitForFunction(() => document.getElementById('worksheet').dataset.state === 'running');
  await page.evaluate(watchWorksheetKeys);
  await page.focus('#drag-1');
  await page.keyboard.press('End');
  for (let i = 0; i < worksheetKeyCount; ++i) {
    await page.keyboard.press(i % 2 === 0 ? '5' : 'Backspace');
    await page.waitForFunction((count) => window.latencies.length >= count, i + 1);
  }
  const latencies = await page.evaluate(() => window.latencies);
  await page.context().close();
  return { median: median(latencies), p95: percentile(latencies, 95), keys: latencies.length };
}

// From the keystroke that completes the form to every result on the page,
// with the page's long tasks (over 50 ms) meanwhile.
async function monteCarloRun(browser, url) {
  const page = await openWorksheetWithEnergySpeed(browser, url, 1000000);
  await page.waitForFunction(() => document.getElementById('worksheet').dataset.state === 'done');
  await page.evaluate(() => {
    window.longTasks = [];
    new PerformanceObserver((list) => window.longTasks.push(...list.getEntries().map((task) => task.duration)))
      .observe({ type: 'longtask' });
    window.addEventListener('keydown', () => { window.pressed = performance.now(); }, true);
  });
  const times = [];
  for (let run = 0; run < monteCarloRuns; ++run) {
    await page.focus('#seed');
    await page.keyboard.press('End');
    await page.keyboard.press(run % 10 === 9 ? 'Backspace' : String((run + 2) % 10));
    await page.waitForFunction(() => document.getElementById('worksheet').dataset.state === 'done');
    times.push(await page.evaluate(() => performance.now() - window.pressed));
  }
  const longTasks = await page.evaluate(() => window.longTasks);
  await page.context().close();
  return { median: median(times), longest: Math.max(0, ...longTasks), longTasks: longTasks.length };
}

// The longest task of the page's main thread while action runs, from
// chromium's own trace: tasks under 50 ms count too.
async function longestTask(browser, page, action) {
  await browser.startTracing(page, { categories: ['toplevel', 'disabled-by-default-devtools.timeline'] });
  await action();
  const events = JSON.parse((await browser.stopTracing()).toString()).traceEvents;
  const mainThreads = new Set(events
    .filter((event) => event.ph === 'M' && event.name === 'thread_name' && event.args.name === 'CrRendererMain')
    .map((event) => `${event.pid}:${event.tid}`));
  const tasks = events.filter((event) => event.ph === 'X' && mainThreads.has(`${event.pid}:${event.tid}`) &&
    (event.name === 'RunTask' || event.name === 'ThreadControllerImpl::RunTask'));
  return Math.max(0, ...tasks.map((task) => task.dur / 1000));
}

// The case of two stretches, and a fourth step after it.
const twoStretches = {
  measurements: {
    f: { value: 'uniform(0.65,0.80)', source: 'friction table' },
    d1: { value: 'normal(60ft,0.5ft)', source: 'tape' },
    d2: { value: 'normal(40ft,0.5ft)', source: 'tape' },
  },
  correlations: [{ between: ['d1', 'd2'], r: 0.5 }],
  steps: [
    { name: 'first', calculation: 'skid-speed', inputs: { distance: '@d1', drag: '@f' } },
    { name: 'second', calculation: 'skid-speed', inputs: { distance: '@d2', drag: '@f' } },
    { name: 'impact', calculation: 'combined-speed', inputs: { speed1: '@first.speed', speed2: '@second.speed' } },
  ],
  trials: 1000000, seed: 1, coverage: 0.95,
};
const fourSteps = {
  ...twoStretches,
  steps: [...twoStretches.steps, { name: 'fps', calculation: 'mph-to-fps', inputs: { speed: '@impact.speed' } }],
};

// The worksheet with a case dropped on it, worked out to the end.
async function openWorksheetWithCase(browser, url, spec) {
  const page = await (await browser.newContext()).newPage();
  await page.goto(`${url}worksheet.html`);
  await page.waitForFunction(() => document.getElementById('worksheet').dataset.ready === 'true');
  await page.evaluate((text) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([text], 'case.json', { type: 'application/json' }));
    document.getElementById('rows').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, JSON.stringify(spec));
  await page.waitForFunction(() => document.getElementById('worksheet').dataset.state === 'done', null, { timeout: 120000 });
  return page;
}

// The keys go into the upper end of the drag factor, .80 to .805 and back.
async function caseKeyLatency(browser, url) {
  const page = await openWorksheetWithCase(browser, url, fourSteps);
  await page.evaluate(watchWorksheetKeys);
  await page.focus('#measurement1-1');
  await page.keyboard.press('End');
  for (let i = 0; i < worksheetKeyCount; ++i) {
    await page.keyboard.press(i % 2 === 0 ? '5' : 'Backspace');
    await page.waitForFunction((count) => window.latencies.length >= count, i + 1);
  }
  const latencies = await page.evaluate(() => window.latencies);
  const results = await page.$$eval('#result-list .result', (articles) => articles.length);
  await page.context().close();
  return { median: median(latencies), p95: percentile(latencies, 95), keys: latencies.length, results };
}

// From the keydown that changes the seed to every result of the case.
async function caseMonteCarlo(browser, url) {
  const page = await openWorksheetWithCase(browser, url, twoStretches);
  await page.evaluate(() => window.addEventListener('keydown', () => { window.pressed = performance.now(); }, true));
  const times = [];
  for (let run = 0; run < monteCarloRuns; ++run) {
    await page.focus('#seed');
    await page.keyboard.press('End');
    await page.keyboard.press(String(run + 2));
    await page.waitForFunction(() => document.getElementById('worksheet').dataset.state === 'done');
    times.push(await page.evaluate(() => performance.now() - window.pressed));
  }
  await page.context().close();
  return { median: median(times) };
}

const caseNotesLine = 'Wet asphalt, skid marks measured twice, 30.5 m and 30.7 m.\n';

// A case of skid-speed with lines of notes.
function bigCase(lines) {
  const notes = caseNotesLine.repeat(lines);
  return `${JSON.stringify({ calculation: 'skid-speed', inputs: { distance: '100', drag: '.65..0.8' }, trials: 1000, seed: 1,
    coverage: 0.95, case: 'K-7', notes })}\n`;
}

async function openedWorksheet(browser, url) {
  const page = await (await browser.newContext()).newPage();
  await page.goto(`${url}worksheet.html`);
  await page.waitForFunction(() => document.getElementById('worksheet').dataset.ready === 'true');
  return page;
}

// From the drop of the file to its form filled in and worked out.
async function caseOpening(browser, url, lines) {
  const page = await openedWorksheet(browser, url);
  let milliseconds = 0;
  const longest = await longestTask(browser, page, async () => {
    milliseconds = await page.evaluate(async (text) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([text], 'case.json', { type: 'application/json' }));
      const status = document.getElementById('case-status');
      const start = performance.now();
      document.getElementById('rows').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      await new Promise((resolve) => {
        const check = () => (status.textContent.includes('opened') ? resolve() : requestAnimationFrame(check));
        check();
      });
      return performance.now() - start;
    }, bigCase(lines));
    await page.waitForFunction(() => document.getElementById('worksheet').dataset.state === 'done');
  });
  const bytes = Buffer.byteLength(bigCase(lines));
  await page.context().close();
  return { milliseconds, longest, bytes };
}

// One calculation, skid-speed, and the keys in its distance.
async function skidWorksheet(browser, url) {
  const page = await openedWorksheet(browser, url);
  await page.selectOption('#calculation', 'skid-speed');
  await page.fill('#distance-0', '100');
  await page.selectOption('#kind-drag', 'range');
  await page.fill('#drag-0', '.65');
  await page.fill('#drag-1', '.8');
  await page.fill('#trials', '1000');
  return { page, field: '#distance-0' };
}

// The case of four steps, and the keys in the drag factor's upper end.
async function caseWorksheet(browser, url) {
  return { page: await openWorksheetWithCase(browser, url, { ...fourSteps, trials: 1000 }), field: '#measurement1-1' };
}

// With notes of 1 MB, the longest task of keystrokes in a field (each
// worked out to the end) and in the notes.
async function keysBesideBigNotes(browser, url, worksheet) {
  const { page, field } = await worksheet(browser, url);
  await page.$eval('#notes', (notes, text) => {
    notes.value = text;
    notes.dispatchEvent(new Event('input', { bubbles: true }));
  }, caseNotesLine.repeat(Math.floor(1048576 / caseNotesLine.length)));
  await page.waitForFunction(() => document.getElementById('worksheet').dataset.state === 'done');
  const keys = 20;
  const elsewhere = await longestTask(browser, page, async () => {
    await page.focus(field);
    await page.keyboard.press('End');
    for (let i = 0; i < keys; ++i) {
      await page.keyboard.press(i % 2 === 0 ? '5' : 'Backspace');
      await page.waitForFunction(() => document.getElementById('worksheet').dataset.state === 'done');
    }
  });
  const inNotes = await longestTask(browser, page, async () => {
    await page.focus('#notes');
    await page.keyboard.press('Control+End');
    for (let i = 0; i < keys; ++i) await page.keyboard.press(i % 2 === 0 ? 'x' : 'Backspace');
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve))));
  });
  await page.context().close();
  return { keys, elsewhere, inNotes };
}

const sizes = transferSizes();
const server = await serveSite(site, 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch({ executablePath: process.env.KORVANEX_CHROMIUM || '/usr/bin/chromium', args: ['--no-sandbox'] });
try {
  for (const file of sizes.files) console.log(`${file.name.padEnd(22)} ${String(file.raw).padStart(8)} B, gzip ${String(file.gzip).padStart(7)} B`);
  console.log(`site with both pages, gzip-compressed: ${(sizes.total / 1024).toFixed(1)} KB (goal 150 KB)`);
  const load = await loadTimes(browser, url);
  console.log(`navigation to the title's first frame, median of ${loads}: first visit ${load.first.toFixed(1)} ms, ` +
    `from the service worker ${load.cached.toFixed(1)} ms (goal 200 ms)`);
  const keys = await keyLatency(browser, url);
  console.log(`keydown to the grid's change over ${keys.keys} keys: median ${keys.median.toFixed(3)} ms, ` +
    `95th percentile ${keys.p95.toFixed(3)} ms (goal: median 2 ms); in before the next frame: ${keys.beforeNextFrame}`);
  const cpu = [];
  for (let run = 0; run < idleRuns; ++run) cpu.push(await idleCpu(browser, url, false));
  const floor = await idleCpu(browser, url, true);
  console.log(`renderer CPU idle for ${idleSeconds} s: at a prompt ${cpu.map((run) => run.toFixed(2)).join(', ')} % ` +
    `in ${idleRuns} runs (goal 0.5 % in every one), after the end of the run ${floor.toFixed(2)} %`);
  const worksheetKeys = await worksheetKeyLatency(browser, url);
  console.log(`worksheet, keydown to the point, range and GUM of energy-speed over ${worksheetKeys.keys} keys: ` +
    `median ${worksheetKeys.median.toFixed(2)} ms, 95th percentile ${worksheetKeys.p95.toFixed(2)} ms (goal: median 16 ms)`);
  const caseKeys = await caseKeyLatency(browser, url);
  console.log(`worksheet, keydown to the point, range and GUM of every step of a case of four steps (${caseKeys.results} ` +
    `results) over ${caseKeys.keys} keys: median ${caseKeys.median.toFixed(2)} ms, 95th percentile ${caseKeys.p95.toFixed(2)} ms ` +
    '(goal 16 ms)');
  const caseRun = await caseMonteCarlo(browser, url);
  console.log(`worksheet, 10^6 Monte Carlo trials of the case of two stretches in the worker, keydown to every result, ` +
    `median of ${monteCarloRuns}: ${(caseRun.median / 1000).toFixed(3)} s (goal 1 s)`);
  const monteCarlo = await monteCarloRun(browser, url);
  console.log(`worksheet, 10^6 Monte Carlo trials of energy-speed in the worker, keydown to every result, median of ` +
    `${monteCarloRuns}: ${(monteCarlo.median / 1000).toFixed(3)} s (goal 1.5 s); the page's tasks over 50 ms meanwhile: ` +
    `${monteCarlo.longTasks}, the longest ${monteCarlo.longest.toFixed(1)} ms (goal: none)`);
  // A line of notes takes one byte more in the file: its line break is \\n there.
  const limits = [['notes of 1 MB', Math.floor(1048576 / caseNotesLine.length)],
    ['a file of 2 MB', Math.floor((2097152 - 200) / (caseNotesLine.length + 1))]];
  for (const [what, lines] of limits) {
    const opening = await caseOpening(browser, url, lines);
    console.log(`worksheet, a case with ${what} (${opening.bytes} B) from the drop to its form filled in: ` +
      `${opening.milliseconds.toFixed(1)} ms, the longest task ${opening.longest.toFixed(1)} ms`);
  }
  for (const [what, worksheet] of [['one calculation', skidWorksheet], ['a case of four steps', caseWorksheet]]) {
    const bigNotes = await keysBesideBigNotes(browser, url, worksheet);
    console.log(`worksheet, ${what} with notes of 1 MB, the longest task of ${bigNotes.keys} keys: in another field ` +
      `${bigNotes.elsewhere.toFixed(1)} ms (goal 50 ms), in the notes ${bigNotes.inNotes.toFixed(1)} ms`);
  }
} finally {
  await browser.close();
  server.close();
}
