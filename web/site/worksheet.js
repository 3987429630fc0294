'use strict';
// The worksheet page: a form for each calculation of `korvanex calc`, read
// by the calculations' own core (korvanex.wasm) as it is typed, with
// the results of every method as they come in. The core reads each field
// and the whole form; the range, the GUM and Monte Carlo are worked out in a
// worker (worksheet-worker.js), so that the page never waits for them. A
// worker still busy with inputs that have changed since is ended and another
// takes over. #worksheet carries the state of the form (data-state) and,
// once everything is in, the JSON `korvanex calc --json` prints for it
// (data-result-json).

(() => {
  // The fields of each kind of value, in the order the core reads them.
  const kindFields = {
    fixed: ['value'],
    range: ['low', 'high'],
    uniform: ['low', 'high'],
    normal: ['mean', 'SD'],
    triangular: ['low', 'mode', 'high'],
  };
  const kinds = Object.keys(kindFields);
  // Between two reports of Monte Carlo's progress: 16 chunks of 4096 trials.
  const chunksPerReport = 16;
  const placeholder = '…';
  const partialNote = 'The calculation has no result for part of the inputs\' range.';
  const normalNote = 'For the range method a normal spans MEAN ± 3 SD.';
  // Notes of 1 MB leave a keystroke elsewhere well within a frame and take
  // a fraction of a second to lay out when a case is opened; a case file
  // holds them with room to spare (a line break takes two bytes there).
  const megabyte = 1048576;
  const notesLimit = megabyte;
  const caseFileLimit = 2 * megabyte;

  const worksheet = document.getElementById('worksheet');
  const form = document.getElementById('form');
  const calculationSelect = document.getElementById('calculation');
  const rowsBox = document.getElementById('rows');
  const formStatus = document.getElementById('form-status');
  const caseStatus = document.getElementById('case-status');
  const caseReference = document.getElementById('case-reference');
  const caseReferenceNote = document.getElementById('case-reference-note');
  const notes = document.getElementById('notes');
  const notesNote = document.getElementById('notes-note');
  const settings = ['trials', 'seed', 'coverage'].map((id) => document.getElementById(id));
  const progress = document.getElementById('progress');
  const cancelButton = document.getElementById('cancel');
  const runAgainButton = document.getElementById('run-again');
  const resultsHeading = document.getElementById('results-heading');
  const resultList = document.getElementById('result-list');
  const stepsSection = document.getElementById('steps-section');
  const stepsList = document.getElementById('steps');
  const printView = document.getElementById('print-view');

  let core = null;
  let wasmModule = null;
  let catalogue = [];
  // What each input's row holds, kept by name across calculations.
  const rowValues = new Map();
  // The chained inputs given by what they are worked out from.
  const chainedFrom = new Set();
  const choices = new Map();
  let checked = null;
  let shown = null;
  let histograms = [];
  let charts = [];

  function element(tag, properties = {}, ...children) {
    const made = document.createElement(tag);
    for (const [name, value] of Object.entries(properties)) {
      if (name === 'text') made.textContent = value;
      else if (name === 'className') made.className = value;
      else made.setAttribute(name, value);
    }
    made.append(...children);
    return made;
  }

  // The core's calls take and give UTF-8 text in its memory; what they give
  // stays valid until the next call.
  function callCore(name, bytes) {
    const pointer = core._malloc(bytes.length + 1);
    core.HEAPU8.set(bytes, pointer);
    try {
      return JSON.parse(core.UTF8ToString(core[`_${name}`](pointer, bytes.length)));
    } finally {
      core._free(pointer);
    }
  }

  function callCoreWithText(name, text) {
    return callCore(name, new TextEncoder().encode(text));
  }

  function currentCalculation() {
    return catalogue.find((calculation) => calculation.calculation === calculationSelect.value);
  }

  // A row keeps the numbers of each kind, so that going back to a kind
  // finds them again.
  function rowValue(name) {
    if (!rowValues.has(name)) {
      const numbers = Object.fromEntries(kinds.map((kind) => [kind, kindFields[kind].map(() => '')]));
      rowValues.set(name, { kind: 'fixed', unit: null, numbers });
    }
    return rowValues.get(name);
  }

  // ---- The form ----

  function chainOf(calculation, name) {
    return calculation.chains.find((chain) => chain.input === name || chain.from.includes(name)) ?? null;
  }

  // The inputs in the order the rows stand: what a chained input is worked
  // out from right after it.
  function rowOrder(calculation) {
    const order = [];
    for (const input of calculation.inputs) {
      const chain = chainOf(calculation, input.name);
      if (chain !== null && chain.from.includes(input.name)) continue;
      order.push(input);
      if (chain !== null) order.push(...chain.from.map((name) => calculation.inputs.find((other) => other.name === name)));
    }
    return order;
  }

  // Each row's controls are named for its input, so that a screen reader
  // tells the nine kinds of energy-speed apart; the name begins with the
  // label that stands beside them.
  function kindControl(input) {
    const select = element('select', { id: `kind-${input.name}`, className: 'kind', 'aria-label': `kind of ${input.name}` },
      ...kinds.map((kind) => element('option', { value: kind, text: kind })));
    select.value = rowValue(input.name).kind;
    select.addEventListener('change', () => {
      rowValue(input.name).kind = select.value;
      renderNumbers(input);
      update();
    });
    return element('div', { className: 'control' }, element('label', { for: select.id, text: 'kind' }), select);
  }

  function unitControl(input) {
    const value = rowValue(input.name);
    if (value.unit === null || !input.units.some((unit) => unit.name === value.unit)) value.unit = input.units[0]?.name ?? '';
    if (input.units.length === 0) return null;
    const select = element('select', { id: `unit-${input.name}`, className: 'unit', 'aria-label': `unit of ${input.name}` },
      ...input.units.map((unit) => element('option', { value: unit.name, text: unit.shown })));
    select.value = value.unit;
    select.addEventListener('change', () => {
      value.unit = select.value;
      update();
    });
    return element('div', { className: 'control' }, element('label', { for: select.id, text: 'unit' }), select);
  }

  function chainControl(calculation, input) {
    const chain = chainOf(calculation, input.name);
    if (chain === null || chain.input !== input.name) return null;
    const select = element('select', { id: `chain-${input.name}`, className: 'chain', 'aria-label': `${input.name} given as` },
      element('option', { value: 'given', text: `${input.name} itself` }),
      element('option', { value: 'from', text: `worked out from ${chain.from.join(' and ')}` }));
    select.value = chainedFrom.has(input.name) ? 'from' : 'given';
    select.addEventListener('change', () => {
      if (select.value === 'from') chainedFrom.add(input.name);
      else chainedFrom.delete(input.name);
      showChains(calculation);
      update();
    });
    return element('div', { className: 'control' }, element('label', { for: select.id, text: 'given as' }), select);
  }

  // A normal's fields say how the range method takes it.
  function renderNumbers(input) {
    const value = rowValue(input.name);
    const box = document.getElementById(`numbers-${input.name}`);
    const noteId = `note-${input.name}`;
    const normal = value.kind === 'normal';
    box.replaceChildren(...kindFields[value.kind].map((label, i) => {
      const id = `${input.name}-${i}`;
      const field = element('input', {
        id, type: 'text', inputmode: 'decimal', autocomplete: 'off', spellcheck: 'false',
        'aria-labelledby': `name-${input.name} label-${id}`,
        'aria-describedby': `reason-${id} warning-${input.name}${normal ? ` ${noteId}` : ''}`,
      });
      field.value = value.numbers[value.kind][i];
      field.addEventListener('input', () => {
        value.numbers[value.kind][i] = field.value;
        update();
      });
      return element('div', { className: 'number' },
        element('label', { for: id, id: `label-${id}`, text: label }), field,
        element('span', { className: 'reason', id: `reason-${id}` }));
    }));
    if (normal) box.append(element('p', { className: 'kind-note', id: noteId, text: normalNote }));
  }

  function inputRow(calculation, input) {
    const chain = chainOf(calculation, input.name);
    const row = element('div', { className: 'row', id: `row-${input.name}` });
    if (chain !== null && chain.from.includes(input.name)) row.classList.add('chained');
    const head = element('div', { className: 'row-head' },
      element('span', { className: 'input-name', id: `name-${input.name}`, text: input.name }),
      element('span', { className: 'meaning', text: input.meaning + (input.optional ? ' (optional)' : '') }));
    const value = element('div', { className: 'row-value', id: `value-${input.name}` },
      element('div', { className: 'controls' }, ...[kindControl(input), unitControl(input)].filter(Boolean)),
      element('div', { className: 'numbers', id: `numbers-${input.name}` }));
    row.append(head, ...[chainControl(calculation, input)].filter(Boolean), value,
      element('p', { className: 'reason row-reason', id: `reason-${input.name}` }),
      element('p', { className: 'row-warning', id: `warning-${input.name}` }));
    return row;
  }

  function choiceRow(choice) {
    const select = element('select', { id: `choice-${choice.name}` },
      element('option', { value: 'no', text: 'no' }), element('option', { value: 'yes', text: 'yes' }));
    select.value = choices.get(choice.name) ?? choice.default;
    select.addEventListener('change', () => {
      choices.set(choice.name, select.value);
      update();
    });
    return element('div', { className: 'row', id: `row-${choice.name}` },
      element('div', { className: 'row-head' },
        element('label', { className: 'input-name', for: select.id, text: choice.name }),
        element('span', { className: 'meaning', text: choice.meaning })),
      element('div', { className: 'controls' }, select));
  }

  // A chained input's own row, or the rows it is worked out from.
  function showChains(calculation) {
    for (const chain of calculation.chains) {
      const from = chainedFrom.has(chain.input);
      document.getElementById(`value-${chain.input}`).hidden = from;
      document.getElementById(`reason-${chain.input}`).hidden = from;
      for (const name of chain.from) document.getElementById(`row-${name}`).hidden = !from;
    }
  }

  function renderForm() {
    const calculation = currentCalculation();
    const inputs = rowOrder(calculation).filter((input) => input.name !== calculation.choice?.name);
    rowsBox.replaceChildren(...inputs.map((input) => inputRow(calculation, input)));
    if (calculation.choice !== null) rowsBox.append(choiceRow(calculation.choice));
    for (const input of inputs) renderNumbers(input);
    showChains(calculation);
  }

  function inUse(calculation, input) {
    const chain = chainOf(calculation, input.name);
    if (chain === null) return true;
    return chain.input === input.name ? !chainedFrom.has(chain.input) : chainedFrom.has(chain.input);
  }

  // The form as the core reads it: the rows in use, in the order they stand.
  // The notes, which only a saved case holds, go in when it is saved: a
  // keystroke elsewhere never carries them.
  function formData(withNotes = false) {
    const calculation = currentCalculation();
    const inputs = {};
    for (const input of rowOrder(calculation)) {
      if (input.name === calculation.choice?.name) continue;
      if (!inUse(calculation, input)) continue;
      const value = rowValue(input.name);
      inputs[input.name] = { kind: value.kind, unit: value.unit, numbers: value.numbers[value.kind] };
    }
    if (calculation.choice !== null) {
      const { name } = calculation.choice;
      inputs[name] = { kind: 'choice', value: choices.get(name) ?? calculation.choice.default };
    }
    const [trials, seed, coverage] = settings.map((field) => field.value);
    return {
      calculation: calculation.calculation, inputs, trials, seed, coverage, case: caseReferenceText(), notes: withNotes ? notes.value : '',
    };
  }

  function showReason(id, reason, field = null) {
    const refused = reason !== '' && reason !== 'missing';
    document.getElementById(id).textContent = refused ? reason : '';
    if (field !== null) field.setAttribute('aria-invalid', String(refused));
  }

  function showVerdicts() {
    for (const [name, verdicts] of Object.entries(checked.fields ?? {})) {
      verdicts.forEach((verdict, i) => showReason(`reason-${name}-${i}`, verdict, document.getElementById(`${name}-${i}`)));
    }
    for (const row of rowsBox.querySelectorAll('.row-reason')) {
      row.textContent = checked.rows?.[row.id.slice('reason-'.length)] ?? '';
    }
    // What the plausibility rules doubt stands beside the field, never in the way.
    for (const note of rowsBox.querySelectorAll('.row-warning')) {
      const warnings = checked.warnings?.[note.id.slice('warning-'.length)] ?? [];
      note.textContent = warnings.map((warning) => `Warning: ${warning}`).join('\n');
    }
    for (const field of settings) showReason(`${field.id}-reason`, checked.settings?.[field.id] ?? '', field);
  }

  // ---- The states and the results ----

  function setState(state, resultJson = null) {
    worksheet.dataset.state = state;
    if (resultJson === null) delete worksheet.dataset.resultJson;
    else worksheet.dataset.resultJson = resultJson;
  }

  function statusText() {
    if (checked.state === 'editing') return 'Fill in every input to see the results.';
    if (checked.problem) return `No result: ${checked.problem}.`;
    return 'No result: a value is refused, as it says beside it.';
  }

  function figure(className, label) {
    return element('div', { className: `figure ${className}` },
      element('dt', { text: label }), element('dd', { text: placeholder }));
  }

  function inputNames() {
    return shown.inputs.map((input) => input.name);
  }

  // A cell holds its text, and in the budget the bar of its share, from
  // the start.
  function cell(withBar) {
    const text = element('span', { className: 'cell-text', text: placeholder });
    return withBar ? element('td', {}, text, shareBar(0)) : element('td', {}, text);
  }

  function table(className, caption, headings, rowNames, withBar = false) {
    return element('div', { className: 'table-box' }, element('table', { className },
      element('caption', { text: caption }),
      element('thead', {}, element('tr', {}, ...headings.map((heading) => element('th', { scope: 'col', text: heading })))),
      element('tbody', {}, ...rowNames.map((name) => element('tr', {},
        element('th', { scope: 'row', text: name }),
        ...headings.slice(1).map((_, i) => cell(withBar && i === headings.length - 2)))))));
  }

  // Every place a result will take, made at once, so that nothing moves as
  // the figures come in.
  function resultArticle(result, index, uncertain) {
    const id = `result-${index}`;
    const article = element('article', { className: 'result', id, 'aria-labelledby': `${id}-heading` },
      element('h3', { id: `${id}-heading`, text: result.unit === '' ? result.name : `${result.name} (${result.unit})` }));
    const figures = element('dl', { className: 'figures' }, figure('point', 'Point'));
    figures.querySelector('.point dd').textContent = result.point;
    article.append(figures);
    if (!uncertain) return article;
    figures.append(figure('range', 'Range'), figure('gum', 'GUM'));
    article.append(
      element('p', { className: 'note' }),
      table('where', 'Where the range ends are reached', ['input', 'lowest at', 'highest at'], inputNames()),
      table('budget', 'Uncertainty budget (GUM)', ['input', 'u', 'sensitivity', 'share'], inputNames(), true),
      element('figure', { className: 'tornado' }, element('div', { className: 'tornado-box' }),
        element('figcaption', { text: 'One input at a time: each at the ends of its range, the others at their nominal values' })),
      element('dl', { className: 'figures monte-carlo' }, figure('trials', 'Monte Carlo'), figure('mean', 'Mean'),
        figure('sd', 'Standard deviation'), figure('interval', 'Coverage interval'), figure('shortest', 'Shortest interval')),
      element('figure', { className: 'histogram' }, element('div', { className: 'histogram-box' }),
        element('figcaption', {
          text: 'Monte Carlo histogram: the point (solid), the coverage interval (dashed) and the range (dotted)',
        })));
    return article;
  }

  function renderSteps() {
    stepsList.replaceChildren(...shown.steps.map((step) => element('li', {},
      element('p', { className: 'formula', text: step.formula }),
      element('p', { className: 'where', text: `where ${step.where}` }),
      element('p', { className: 'with-values', text: step.with_values }))));
    stepsSection.hidden = false;
  }

  // What the places of the results depend on: a new value of the same
  // inputs only clears their figures.
  function layoutOf(uncertain) {
    return JSON.stringify([uncertain, shown.results.map((result) => result.name), inputNames()]);
  }

  function clearFigures() {
    for (const text of resultList.querySelectorAll('.figure:not(.point) dd, .cell-text')) text.textContent = placeholder;
    for (const bar of resultList.querySelectorAll('.share-bar')) setShare(bar, 0);
    for (const box of resultList.querySelectorAll('.histogram-box, .tornado-box')) box.replaceChildren();
    for (const note of resultList.querySelectorAll('.note')) note.textContent = '';
    shown.results.forEach((result, index) => {
      document.querySelector(`#result-${index} .point dd`).textContent = result.point;
    });
  }

  function renderResults(uncertain) {
    const layout = layoutOf(uncertain);
    if (resultList.dataset.layout === layout) clearFigures();
    else resultList.replaceChildren(...shown.results.map((result, index) => resultArticle(result, index, uncertain)));
    resultList.dataset.layout = layout;
    renderSteps();
  }

  function clearResults() {
    shown = null;
    histograms = [];
    charts = [];
    resultList.replaceChildren();
    delete resultList.dataset.layout;
    stepsList.replaceChildren();
    stepsSection.hidden = true;
  }

  function setCells(row, texts) {
    Array.from(row.querySelectorAll('.cell-text')).forEach((text, i) => { text.textContent = texts[i]; });
  }

  // The page's policy allows no style in its markup: the width is set here.
  function setShare(bar, fraction) {
    bar.style.width = `${Math.max(0, Math.min(1, fraction)) * 100}%`;
  }

  function shareBar(fraction) {
    const bar = element('span', { className: 'share-bar', 'aria-hidden': 'true' });
    setShare(bar, fraction);
    return bar;
  }

  function gumText(gum) {
    return gum === null ? 'no sensitivities at the nominal values' : `u = ${gum.u}, U = ${gum.U} (k = 2)`;
  }

  function fillBudget(article, gum) {
    const rows = article.querySelectorAll('.budget tbody tr');
    article.querySelector('.gum dd').textContent = gumText(gum);
    rows.forEach((row, i) => {
      const line = gum?.budget[i];
      setCells(row, line === undefined ? ['–', '–', '–'] : [line.u, line.sensitivity, line.share]);
      setShare(row.querySelector('.share-bar'), line?.fraction ?? 0);
    });
  }

  function fillRange(article, range) {
    article.querySelector('.range dd').textContent = range.text;
    article.querySelector('.note').textContent = range.partial ? partialNote : '';
    article.querySelectorAll('.where tbody tr').forEach((row, i) => {
      setCells(row, [range.lowest[i] ?? '–', range.highest[i] ?? '–']);
    });
  }

  // A figure from the core, its footer naming the case reference as it
  // stands in the field.
  function showPicture(box, svg) {
    box.innerHTML = svg ?? '';
    nameCaseInFigures(box);
  }

  function nameCaseInFigures(root) {
    const reference = caseReferenceText() || 'none given';
    for (const part of root.querySelectorAll('svg .case-reference')) part.textContent = reference;
  }

  function fillCharts() {
    charts.forEach((svg, index) => {
      const box = document.querySelector(`#result-${index} .tornado-box`);
      if (box !== null) showPicture(box, svg);
    });
  }

  function fillMethods() {
    shown.results.forEach((result, index) => {
      const article = document.getElementById(`result-${index}`);
      fillRange(article, result.range);
      fillBudget(article, result.gum);
    });
  }

  function fillMonteCarlo() {
    shown.results.forEach((result, index) => {
      const article = document.getElementById(`result-${index}`);
      const monteCarlo = result.monte_carlo;
      const set = (className, text) => { article.querySelector(`.monte-carlo .${className} dd`).textContent = text; };
      set('trials', monteCarlo.heading);
      set('mean', monteCarlo.mean ?? 'no trial had a result');
      set('sd', monteCarlo.sd ?? '–');
      set('interval', monteCarlo.interval === undefined ? '–' : `${monteCarlo.coverage}: ${monteCarlo.interval}`);
      set('shortest', monteCarlo.shortest === undefined ? '–' : `${monteCarlo.coverage}: ${monteCarlo.shortest}`);
      showPicture(article.querySelector('.histogram-box'), histograms[index]);
    });
  }

  // ---- The workers ----

  // Wide ranges of many inputs take the range method far longer than the
  // page may wait: their range and GUM are worked out in a worker of their
  // own, beside the one that runs Monte Carlo. Each kind of job has one
  // worker at work and one standing ready, its core made, to take over at
  // once from one ended while still at work; a worker that has finished its
  // job takes the next one itself, already warm.
  function jobWorker(work, onMessage) {
    return {
      worker: null,
      spare: null,
      busy: false,
      job: 0,

      made() {
        const worker = new Worker('worksheet-worker.js');
        worker.postMessage({ module: wasmModule });
        worker.addEventListener('message', (event) => {
          if (worker !== this.worker || event.data.job !== this.job) return;
          if (event.data.kind === 'failed') this.failed(event.data.message);
          else onMessage(event.data);
        });
        worker.addEventListener('error', (event) => {
          if (worker === this.worker) this.failed(event.message);
        });
        return worker;
      },

      makeSpare() {
        this.spare = this.made();
      },

      take() {
        const worker = this.spare ?? this.made();
        this.spare = this.made();
        return worker;
      },

      stop() {
        this.job += 1;
        if (!this.busy) return;
        this.worker.terminate();
        this.worker = null;
        this.busy = false;
      },

      start(request) {
        this.stop();
        if (this.worker === null) this.worker = this.take();
        this.busy = true;
        this.worker.postMessage({ job: this.job, work, request, chunksPerReport });
      },

      done() {
        this.busy = false;
      },

      failed(text) {
        stopWork();
        formStatus.textContent = `The calculation failed: ${text}`;
        setState('error');
      },
    };
  }

  let monteCarloFinished = false;

  // Monte Carlo's whole result holds the range and the GUM as well: they
  // may come after it.
  const methodsWorker = jobWorker('methods', (message) => {
    methodsWorker.done();
    if (monteCarloFinished) return;
    shown = message.shown;
    fillMethods();
  });

  const monteCarloWorker = jobWorker('monte-carlo', (message) => {
    if (message.kind === 'progress') {
      progress.max = message.chunks;
      progress.value = message.done;
      return;
    }
    monteCarloWorker.done();
    monteCarloFinished = true;
    shown = message.shown;
    histograms = message.histograms;
    charts = message.charts;
    fillMethods();
    fillCharts();
    fillMonteCarlo();
    finish(message.result);
  });

  // A control that goes with the focus on it hands the focus on, so that
  // it stays in the results: to the control that takes its place, or to
  // their heading.
  function handOnFocus(from, to = resultsHeading) {
    if (document.activeElement === from) to.focus();
  }

  function stopWork() {
    methodsWorker.stop();
    monteCarloWorker.stop();
    handOnFocus(cancelButton);
    cancelButton.disabled = true;
  }

  // ---- The whole ----

  function finish(resultJson) {
    handOnFocus(cancelButton);
    cancelButton.disabled = true;
    runAgainButton.hidden = true;
    progress.value = progress.max;
    formStatus.textContent = 'Every result is in.';
    setState('done', resultJson);
    renderPrintView();
  }

  // Monte Carlo starts first. The range and the GUM are in at once where
  // they are quick, as they are for most inputs, or come from a worker.
  function startRun() {
    monteCarloFinished = false;
    monteCarloWorker.start(checked.request);
    const atOnce = callCoreWithText('worksheet_methods_at_once', checked.request);
    if (atOnce.later) methodsWorker.start(checked.request);
    else methodsWorker.stop();
    renderResults(true);
    charts = atOnce.charts;
    fillCharts();
    if (!atOnce.later) {
      shown = atOnce.shown;
      fillMethods();
    }
    progress.max = 1;
    progress.value = 0;
    cancelButton.disabled = false;
    runAgainButton.hidden = true;
    formStatus.textContent = 'Working out the range, the GUM and Monte Carlo…';
    setState('running');
    renderPrintView();
  }

  let runningRequest = null;

  function update() {
    checked = callCoreWithText('worksheet_check', JSON.stringify(formData()));
    showVerdicts();
    if (checked.state !== 'ready') {
      stopWork();
      runningRequest = null;
      runAgainButton.hidden = true;
      progress.value = 0;
      clearResults();
      formStatus.textContent = statusText();
      setState(checked.state);
      renderPrintView();
      return;
    }
    if (checked.request === runningRequest) return;
    runningRequest = checked.request;
    shown = checked.shown;
    if (!checked.uncertain) {
      stopWork();
      renderResults(false);
      finish(checked.result);
      return;
    }
    startRun();
  }

  function cancel() {
    monteCarloWorker.stop();
    runAgainButton.hidden = false;
    handOnFocus(cancelButton, runAgainButton);
    cancelButton.disabled = true;
    formStatus.textContent = 'Monte Carlo was cancelled: the range and the GUM stand, Run again works it out.';
    setState('editing');
  }

  // ---- The case ----

  function localDate(date) {
    const two = (number) => String(number).padStart(2, '0');
    const day = `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}`;
    return `${day} ${two(date.getHours())}:${two(date.getMinutes())}`;
  }

  const tooLarge = `larger than a case file may be, ${caseFileLimit / megabyte} MB (${caseFileLimit} bytes)`;

  // Nothing is stored in the browser: the page asks before it is left with
  // work that would be lost, a form changed since the page was opened or
  // the case last saved or opened, or Monte Carlo under way.
  let unsavedChanges = false;

  // The line is made afresh with the notes, which the form's check leaves out.
  function saveCase() {
    if (checked?.line === undefined) {
      caseStatus.textContent = 'The case can be saved once every input is filled in and read.';
      return;
    }
    const { line } = callCoreWithText('worksheet_check', JSON.stringify(formData(true)));
    const bytes = new TextEncoder().encode(`${line}\n`);
    if (bytes.length > caseFileLimit) {
      caseStatus.textContent = `The case was not saved: it would be ${bytes.length} bytes, ${tooLarge}.`;
      return;
    }
    const file = new Blob([bytes], { type: 'application/json' });
    const link = document.createElement('a');
    link.href = URL.createObjectURL(file);
    const name = caseReferenceText().replace(/[^A-Za-z0-9._-]+/g, '-').replace(/^-+|-+$/g, '');
    link.download = `korvanex-case-${name || localDate(new Date()).replace(/[ :]/g, '-')}.json`;
    link.click();
    URL.revokeObjectURL(link.href);
    unsavedChanges = false;
    caseStatus.textContent = `Saved as ${link.download}.`;
  }

  // Nothing of the form before stays, not even what other calculations
  // would take up again.
  function loadForm(opened) {
    calculationSelect.value = opened.calculation;
    const calculation = currentCalculation();
    rowValues.clear();
    choices.clear();
    chainedFrom.clear();
    for (const chain of calculation.chains) {
      if (chain.from.some((name) => name in opened.inputs)) chainedFrom.add(chain.input);
    }
    for (const [name, row] of Object.entries(opened.inputs)) {
      if (row.kind === 'choice') {
        choices.set(name, row.value);
        continue;
      }
      const value = rowValue(name);
      value.kind = row.kind;
      value.unit = row.unit;
      value.numbers[row.kind] = row.numbers;
    }
    settings[0].value = opened.trials;
    settings[1].value = opened.seed;
    settings[2].value = opened.coverage;
    caseReference.value = opened.case;
    notes.value = opened.notes;
    checkCaseReference();
    checkNotes();
    renderForm();
  }

  // A file too large is refused before it is read.
  async function openCase(file) {
    if (file.size > caseFileLimit) {
      caseStatus.textContent = `${file.name} was not opened: it is ${tooLarge}. The form is as it was.`;
      return;
    }
    const opened = callCore('worksheet_open', new Uint8Array(await file.arrayBuffer()));
    if (opened.error !== undefined) {
      caseStatus.textContent = `${file.name} was not opened: ${opened.error}. The form is as it was.`;
      return;
    }
    loadForm(opened.form);
    unsavedChanges = false;
    caseStatus.textContent = `${file.name} opened.`;
    update();
  }

  function listed(names) {
    return names.length === 1 ? names[0] : `${names.slice(0, -1).join(', ')} and ${names.at(-1)}`;
  }

  // Several files dropped at once: which of them was meant is not known.
  function openDropped(files) {
    if (files.length === 1) openCase(files[0]);
    else if (files.length > 1) {
      caseStatus.textContent =
        `${listed(files.map((file) => file.name))} were not opened: one case file opens at a time. The form is as it was.`;
    }
  }

  // ---- The case reference and the notes ----

  // The case-reference rule of both editions, run by the core.
  function caseReferenceCheck(text) {
    return callCoreWithText('worksheet_case_reference', text);
  }

  // Whatever the field holds, only what the rule keeps is saved or printed.
  function caseReferenceText() {
    return caseReferenceCheck(caseReference.value).kept;
  }

  // What the rule leaves out goes from the field at once, with a note that
  // says why, as on the calculator page.
  function checkCaseReference() {
    const { kept, problem } = caseReferenceCheck(caseReference.value);
    if (kept !== caseReference.value) caseReference.value = kept;
    caseReferenceNote.textContent = problem === '' ? '' : `Left out: the case reference ${problem}.`;
    renderPrintHead();
    nameCaseInFigures(document);
  }

  let notesBytes = null;

  // Notes beyond the limit are cut after the last whole character that
  // fits, with a note that says so. A UTF-16 unit takes at most three bytes.
  function checkNotes() {
    const text = notes.value;
    let cut = false;
    if (text.length * 3 > notesLimit) {
      notesBytes ??= new Uint8Array(notesLimit);
      const { read } = new TextEncoder().encodeInto(text, notesBytes);
      cut = read < text.length;
      if (cut) notes.value = text.slice(0, read);
    }
    notesNote.textContent = cut ? `Left out: the notes may hold at most ${notesLimit / megabyte} MB (${notesLimit} bytes).` : '';
    renderPrintNotes();
  }

  // ---- Printing ----

  function definitions(pairs) {
    return element('dl', {}, ...pairs.map(([term, text]) => element('div', {},
      element('dt', { text: term }), element('dd', { text }))));
  }

  function printSection(title, ...children) {
    return element('section', {}, element('h2', { text: title }), ...children);
  }

  function printedResult(result, index) {
    const lines = [['Point', result.point]];
    if (result.range !== undefined) {
      lines.push(['Range', result.range.text], ['lowest at', result.range.lowest_at], ['highest at', result.range.highest_at]);
      if (result.range.partial) lines.push(['', partialNote]);
      lines.push(['GUM', gumText(result.gum)]);
    }
    if (result.monte_carlo !== undefined) {
      const monteCarlo = result.monte_carlo;
      lines.push(['Monte Carlo', monteCarlo.heading], ['mean', monteCarlo.mean ?? '–'], ['sd', monteCarlo.sd ?? '–'],
        [`${monteCarlo.coverage} interval`, monteCarlo.interval ?? '–'], ['shortest', monteCarlo.shortest ?? '–']);
    }
    const section = printSection(result.unit === '' ? result.name : `${result.name} (${result.unit})`,
      definitions(lines));
    section.className = 'printed-result';
    if (result.gum) {
      section.append(element('table', {}, element('caption', { text: 'Uncertainty budget' }),
        element('tr', {}, ...['input', 'u', 'sensitivity', 'share'].map((text) => element('th', { text }))),
        ...result.gum.budget.map((line) => element('tr', {},
          ...[line.input, line.u, line.sensitivity, line.share].map((text) => element('td', { text }))))));
    }
    for (const [svg, className] of [[charts[index], 'tornado-box'], [histograms[index], 'histogram-box']]) {
      if (!svg) continue;
      const picture = element('div', { className });
      showPicture(picture, svg);
      section.append(picture);
    }
    return section;
  }

  // The printed head, kept from one drawing of the view to the next: the
  // notes are set only when they change.
  const printHead = element('section', { id: 'print-head' }, element('h2'),
    definitions([['Date', ''], ['Case', ''], ['Notes', '']]));
  const [printedDate, printedCase, printedNotes] = printHead.querySelectorAll('dd');

  function renderPrintHead() {
    printHead.querySelector('h2').textContent = shown?.heading ?? `korvanex calc ${calculationSelect.value}`;
    printedDate.textContent = localDate(new Date());
    printedCase.textContent = caseReferenceText();
  }

  function renderPrintNotes() {
    printedNotes.textContent = notes.value;
  }

  // The worksheet as printed: the form's results when every one is in.
  function renderPrintView() {
    renderPrintHead();
    const parts = [printHead];
    if (worksheet.dataset.state !== 'done') {
      parts.push(element('p', { text: formStatus.textContent }));
    } else {
      parts.push(printSection('Inputs', definitions(shown.inputs.map((input) => [input.name, input.text]))));
      parts.push(printSection('Formulas, with the nominal values put in', ...shown.steps.map((step) =>
        element('p', {}, `${step.formula}, where ${step.where}`, element('br'), step.with_values))));
      parts.push(...shown.results.map(printedResult));
    }
    printView.replaceChildren(...parts);
  }

  // ---- Start ----

  function fillCalculations() {
    calculationSelect.replaceChildren(...catalogue.map((calculation) => element('option', {
      value: calculation.calculation,
      text: `${calculation.calculation} (${calculation.items.length === 1 ? 'menu item' : 'menu items'} ${calculation.items.join(', ')})`,
    })));
  }

  function listen() {
    form.addEventListener('submit', (event) => event.preventDefault());
    calculationSelect.addEventListener('change', () => {
      renderForm();
      update();
    });
    for (const field of settings) field.addEventListener('input', update);
    caseReference.addEventListener('input', checkCaseReference);
    notes.addEventListener('input', checkNotes);
    cancelButton.addEventListener('click', cancel);
    runAgainButton.addEventListener('click', () => {
      const focusHere = document.activeElement === runAgainButton;
      runningRequest = null;
      update();
      if (focusHere) (cancelButton.disabled ? resultsHeading : cancelButton).focus();
    });
    document.getElementById('save-case').addEventListener('click', saveCase);
    document.getElementById('print').addEventListener('click', () => window.print());
    window.addEventListener('beforeprint', renderPrintHead);
    const fileField = document.getElementById('open-case');
    document.getElementById('open-case-button').addEventListener('click', () => fileField.click());
    fileField.addEventListener('change', () => {
      if (fileField.files.length > 0) openCase(fileField.files[0]).finally(() => { fileField.value = ''; });
    });
    document.addEventListener('dragover', (event) => event.preventDefault());
    document.addEventListener('drop', (event) => {
      event.preventDefault();
      openDropped(Array.from(event.dataTransfer.files));
    });
    form.addEventListener('input', (event) => {
      if (event.target !== fileField) unsavedChanges = true;
    });
    window.addEventListener('beforeunload', (event) => {
      if (!unsavedChanges && worksheet.dataset.state !== 'running') return;
      event.preventDefault();
      event.returnValue = '';
    });
  }

  async function compiledCore() {
    try {
      return await WebAssembly.compileStreaming(fetch('korvanex.wasm'));
    } catch {
      // A server that sends the module with another type.
      return WebAssembly.compile(await (await fetch('korvanex.wasm')).arrayBuffer());
    }
  }

  async function start() {
    wasmModule = await compiledCore();
    core = await korvanexCore({
      noInitialRun: true,
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(wasmModule, imports).then((instance) => receive(instance));
        return {};
      },
    });
    catalogue = JSON.parse(core.UTF8ToString(core._worksheet_catalogue())).calculations;
    fillCalculations();
    renderForm();
    checkCaseReference();
    checkNotes();
    listen();
    methodsWorker.makeSpare();
    monteCarloWorker.makeSpare();
    update();
    worksheet.dataset.ready = 'true';
  }

  if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js');
  start().catch((error) => {
    formStatus.textContent = `The worksheet could not start: ${error.message}`;
    setState('error');
  });
})();
