'use strict';
// The worksheet page: a case of one or more steps, each a calculation of
// `korvanex calc`, over measurements that steps share, with the
// correlations between them; read by the calculations' own core
// (korvanex.wasm) as it is typed, with the results of every method as they
// come in. The core reads each field and the whole case and says where it
// refuses what; the range, the GUM and Monte Carlo are worked out in a
// worker (worksheet-worker.js), so that the page never waits for them. A
// worker still busy with inputs that have changed since is ended and another
// takes over. #worksheet carries the state of the form (data-state) and,
// once everything is in, the JSON `korvanex calc --json` prints for a single
// calculation, or `korvanex case --json` for the saved case
// (data-result-json); each step's sections carry data-step, each
// measurement's row data-measurement, their names.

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
  const measurementList = document.getElementById('measurements');
  const correlationsSection = document.getElementById('correlations-section');
  const correlationList = document.getElementById('correlations');
  const matrixNote = document.getElementById('matrix-note');
  const stepsHeading = document.getElementById('calculation-heading');
  const stepList = document.getElementById('step-list');
  const formStatus = document.getElementById('form-status');
  const caseStatus = document.getElementById('case-status');
  const caseReference = document.getElementById('case-reference');
  const caseReferenceNote = document.getElementById('case-reference-note');
  const notes = document.getElementById('notes');
  const notesNote = document.getElementById('notes-note');
  const settings = ['trials', 'digits', 'seed', 'coverage'].map((id) => document.getElementById(id));
  const progress = document.getElementById('progress');
  const trialsSoFar = document.getElementById('trials-so-far');
  const cancelButton = document.getElementById('cancel');
  const runAgainButton = document.getElementById('run-again');
  const resultsHeading = document.getElementById('results-heading');
  const resultList = document.getElementById('result-list');
  const printView = document.getElementById('print-view');

  let core = null;
  let wasmModule = null;
  let catalogue = [];
  let measurementUnits = [];
  let checked = null;
  let shown = null;
  let histograms = [];
  let charts = [];
  // The worker's result, without the case reference and notes that a
  // case's result holds.
  let workedResult = null;

  function element(tag, properties = {}, ...children) {
    const made = document.createElement(tag);
    for (const [name, value] of Object.entries(properties)) {
      if (name === 'text') made.textContent = value;
      else if (name === 'className') made.className = value;
      else made.setAttribute(name, value);
    }
    made.append(...children.filter((child) => child !== null));
    return made;
  }

  function labelled(control, text) {
    return element('div', { className: 'control' }, element('label', { for: control.id, text }), control);
  }

  function selectOf(properties, options, value) {
    const select = element('select', properties,
      ...options.map(([optionValue, text]) => element('option', { value: optionValue, text })));
    select.value = value;
    return select;
  }

  // The core's calls take and give UTF-8 text in its memory; what they give
  // stays valid until the next call.
  function coreText(name, ...byteArrays) {
    const pointers = byteArrays.map((bytes) => {
      const pointer = core._malloc(bytes.length + 1);
      core.HEAPU8.set(bytes, pointer);
      return [pointer, bytes.length];
    });
    try {
      return core.UTF8ToString(core[`_${name}`](...pointers.flat()));
    } finally {
      for (const [pointer] of pointers) core._free(pointer);
    }
  }

  function callCore(name, ...byteArrays) {
    return JSON.parse(coreText(name, ...byteArrays));
  }

  function encoded(texts) {
    const encoder = new TextEncoder();
    return texts.map((text) => encoder.encode(text));
  }

  function callCoreWithText(name, ...texts) {
    return callCore(name, ...encoded(texts));
  }

  // ---- The case as the page holds it ----

  // The values a row keeps for each kind, so that going back to a kind
  // finds them again.
  function freshValue() {
    return { kind: 'fixed', unit: null, numbers: Object.fromEntries(kinds.map((kind) => [kind, kindFields[kind].map(() => '')])) };
  }

  // Each part has a key of its own, so that a reference to it follows it
  // when it is renamed.
  let lastKey = 0;
  const measurements = [];
  const correlations = [];
  const steps = [];

  function newMeasurement(name) {
    lastKey += 1;
    return { key: lastKey, name, source: '', ...freshValue(), unit: '' };
  }

  function newStep(name, calculation) {
    lastKey += 1;
    // Each input's row keeps its values by name across calculations;
    // `from` is what it is taken from instead of a value of its own: a
    // measurement's key, or an earlier step's key and result.
    return { key: lastKey, name, calculation, rows: new Map(), chainedFrom: new Set(), choices: new Map() };
  }

  function rowValue(step, name) {
    if (!step.rows.has(name)) step.rows.set(name, { ...freshValue(), from: null });
    return step.rows.get(name);
  }

  // A single calculation, as the page has always had it, until a
  // measurement or a second step makes it a case.
  function isCase() {
    return steps.length !== 1 || measurements.length > 0;
  }

  function usedName(name) {
    return measurements.some((measurement) => measurement.name === name) || steps.some((step) => step.name === name);
  }

  function freshName(stem) {
    let n = 1;
    while (usedName(`${stem}${n}`)) n += 1;
    return `${stem}${n}`;
  }

  function calculationOf(step) {
    return catalogue.find((calculation) => calculation.calculation === step.calculation);
  }

  function measurementByKey(key) {
    return measurements.find((measurement) => measurement.key === key) ?? null;
  }

  function stepByKey(key) {
    return steps.find((step) => step.key === key) ?? null;
  }

  // A reference as the case file writes it.
  function referenceText(from) {
    if (from.measurement !== undefined) return `@${measurementByKey(from.measurement)?.name ?? ''}`;
    return `@${stepByKey(from.step)?.name ?? ''}.${from.result}`;
  }

  // What a select names a reference by, and back: the place of what it
  // refers to, as the page stands.
  function referenceValue(from) {
    if (from === null) return '';
    if (from.measurement !== undefined) return `m${measurements.indexOf(measurementByKey(from.measurement))}`;
    return `s${steps.indexOf(stepByKey(from.step))}:${from.result}`;
  }

  function referenceOf(value) {
    if (value === '') return null;
    if (value.startsWith('m')) return { measurement: measurements[Number(value.slice(1))].key };
    const [step, result] = value.slice(1).split(':');
    return { step: steps[Number(step)].key, result };
  }

  // ---- The ids of a step's controls: the first step's as the page has
  // always had them, the others' after their place ----

  function prefixOf(step) {
    const index = steps.indexOf(step);
    return index === 0 ? '' : `step${index + 1}-`;
  }

  // A screen reader tells the steps' controls apart by their step.
  function inStep(step) {
    return isCase() ? ` in step ${steps.indexOf(step) + 1}` : '';
  }

  // ---- The numbers of a value ----

  // A normal's fields say how the range method takes it.
  function renderNumbers(box, { value, idBase, nameId, warningId, onInput }) {
    const noteId = `note-${idBase}`;
    const normal = value.kind === 'normal';
    box.replaceChildren(...kindFields[value.kind].map((label, i) => {
      const id = `${idBase}-${i}`;
      const field = element('input', {
        id, type: 'text', inputmode: 'decimal', autocomplete: 'off', spellcheck: 'false',
        'aria-labelledby': `${nameId} label-${id}`,
        'aria-describedby': `reason-${id} ${warningId}${normal ? ` ${noteId}` : ''}`,
      });
      field.value = value.numbers[value.kind][i];
      field.addEventListener('input', () => {
        value.numbers[value.kind][i] = field.value;
        onInput();
      });
      return element('div', { className: 'number' },
        element('label', { for: id, id: `label-${id}`, text: label }), field,
        element('span', { className: 'reason', id: `reason-${id}` }));
    }));
    if (normal) box.append(element('p', { className: 'kind-note', id: noteId, text: normalNote }));
  }

  function kindSelect(id, label, value, onChange) {
    const select = selectOf({ id, className: 'kind', 'aria-label': label }, kinds.map((kind) => [kind, kind]), value.kind);
    select.addEventListener('change', () => {
      value.kind = select.value;
      onChange();
    });
    return labelled(select, 'kind');
  }

  // ---- The measurements ----

  function measurementId(measurement) {
    return `measurement${measurements.indexOf(measurement) + 1}`;
  }

  function measurementRow(measurement) {
    const id = measurementId(measurement);
    const name = element('input', {
      id: `${id}-name`, type: 'text', className: 'case-name', autocomplete: 'off', spellcheck: 'false',
      'aria-describedby': `${id}-name-reason`,
    });
    name.value = measurement.name;
    const unit = selectOf({ id: `${id}-unit`, className: 'unit' },
      [['', 'no unit'], ...measurementUnits.map((choice) => [choice.name, choice.shown])], measurement.unit);
    const source = element('input', { id: `${id}-source`, type: 'text', className: 'source', autocomplete: 'off' });
    source.value = measurement.source;
    const remove = element('button', { type: 'button', id: `${id}-remove`, className: 'remove', text: 'Remove' });
    const numbers = element('div', { className: 'numbers', id: `${id}-numbers` });
    const row = element('div', { className: 'row measurement', id, 'data-measurement': measurement.name },
      element('div', { className: 'controls' }, labelled(name, 'name'), remove),
      element('span', { className: 'reason', id: `${id}-name-reason` }),
      element('div', { className: 'controls' }, kindSelect(`${id}-kind`, '', measurement, () => {
        renderMeasurementNumbers(measurement, numbers);
        update();
      }), labelled(unit, 'unit')),
      numbers,
      element('p', { className: 'reason row-reason', id: `${id}-reason` }),
      element('p', { className: 'row-warning', id: `${id}-warning` }),
      element('div', { className: 'field' }, element('label', { for: source.id, text: 'source' }), source),
      element('p', { className: 'reason row-reason', id: `${id}-note`, role: 'status' }));
    name.addEventListener('input', () => {
      measurement.name = name.value;
      row.dataset.measurement = name.value;
      nameMeasurementControls(measurement);
      refreshReferences();
      update();
    });
    unit.addEventListener('change', () => {
      measurement.unit = unit.value;
      update();
    });
    source.addEventListener('input', () => {
      measurement.source = source.value;
      update();
    });
    remove.addEventListener('click', () => removeMeasurement(measurement));
    renderMeasurementNumbers(measurement, numbers);
    return row;
  }

  function renderMeasurementNumbers(measurement, box) {
    const id = measurementId(measurement);
    renderNumbers(box, { value: measurement, idBase: id, nameId: `${id}-name`, warningId: `${id}-warning`, onInput: update });
  }

  // A measurement's controls are named for it.
  function nameMeasurementControls(measurement) {
    const id = measurementId(measurement);
    const name = measurement.name || `measurement ${measurements.indexOf(measurement) + 1}`;
    document.getElementById(`${id}-kind`).setAttribute('aria-label', `kind of ${name}`);
    document.getElementById(`${id}-unit`).setAttribute('aria-label', `unit of ${name}`);
    document.getElementById(`${id}-source`).setAttribute('aria-label', `source of ${name}`);
    document.getElementById(`${id}-remove`).setAttribute('aria-label', `Remove measurement ${name}`);
  }

  function renderMeasurements() {
    measurementList.replaceChildren(...measurements.map(measurementRow));
    measurements.forEach(nameMeasurementControls);
    correlationsSection.hidden = measurements.length < 2 && correlations.length === 0;
  }

  // ---- The correlations ----

  function correlationRow(correlation, index) {
    const id = `correlation${index + 1}`;
    const options = [['', '–'], ...measurements.map((measurement, m) => [String(m), measurement.name])];
    const pick = (side, label) => {
      const chosen = measurementByKey(correlation[side]);
      const select = selectOf({ id: `${id}-${side}`, className: 'between', 'aria-label': `${label} of correlation ${index + 1}`,
        'aria-describedby': `${id}-between-reason` }, options, chosen === null ? '' : String(measurements.indexOf(chosen)));
      select.addEventListener('change', () => {
        correlation[side] = select.value === '' ? null : measurements[Number(select.value)].key;
        update();
      });
      return select;
    };
    const r = element('input', { id: `${id}-r`, type: 'text', inputmode: 'decimal', autocomplete: 'off', spellcheck: 'false',
      'aria-label': `r of correlation ${index + 1}`, 'aria-describedby': `${id}-r-reason` });
    r.value = correlation.r;
    r.addEventListener('input', () => {
      correlation.r = r.value;
      update();
    });
    const remove = element('button', { type: 'button', id: `${id}-remove`, className: 'remove', text: 'Remove',
      'aria-label': `Remove correlation ${index + 1}` });
    remove.addEventListener('click', () => {
      correlations.splice(correlations.indexOf(correlation), 1);
      unsavedChanges = true;
      renderCorrelations();
      document.getElementById('add-correlation').focus();
      update();
    });
    return element('div', { className: 'row correlation', id },
      element('div', { className: 'controls' }, pick('first', 'first'), element('span', { text: 'and' }), pick('second', 'second'),
        labelled(r, 'r'), remove),
      element('span', { className: 'reason', id: `${id}-between-reason` }),
      element('span', { className: 'reason', id: `${id}-r-reason` }));
  }

  function renderCorrelations() {
    correlationList.replaceChildren(...correlations.map(correlationRow));
  }

  // ---- The steps ----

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

  // What an input may be taken from: a measurement, or a result of an
  // earlier step; the one it is taken from now always among them.
  function referenceOptions(step, value) {
    const options = [['', 'its own value']];
    measurements.forEach((measurement, m) => options.push([`m${m}`, `@${measurement.name}`]));
    steps.slice(0, steps.indexOf(step)).forEach((earlier, s) => {
      for (const result of calculationOf(earlier).results) options.push([`s${s}:${result.name}`, `@${earlier.name}.${result.name}`]);
    });
    if (value.from !== null && !options.some(([option]) => option === referenceValue(value.from))) {
      options.push([referenceValue(value.from), referenceText(value.from)]);
    }
    return options;
  }

  function fillReferenceSelect(select, step, value) {
    const options = referenceOptions(step, value);
    select.replaceChildren(...options.map(([optionValue, text]) => element('option', { value: optionValue, text })));
    select.value = referenceValue(value.from);
    // A single calculation has nothing to take an input from.
    select.closest('.controls').hidden = options.length === 1;
  }

  function referenceControl(step, input) {
    const p = prefixOf(step);
    const value = rowValue(step, input.name);
    const select = element('select', { id: `${p}from-${input.name}`, className: 'from', 'aria-label': `${input.name} taken from${inStep(step)}` });
    select.addEventListener('change', () => {
      value.from = referenceOf(select.value);
      showTaken(step, input);
      update();
    });
    const box = element('div', { className: 'controls' }, labelled(select, 'taken from'));
    fillReferenceSelect(select, step, value);
    return box;
  }

  // A value taken from elsewhere has no fields of its own on the page.
  function showTaken(step, input) {
    const p = prefixOf(step);
    const taken = rowValue(step, input.name).from !== null;
    for (const id of [`${p}controls-${input.name}`, `${p}numbers-${input.name}`]) {
      const part = document.getElementById(id);
      if (part !== null) part.hidden = taken;
    }
  }

  // The select of each input that may be taken from elsewhere, after a
  // part was added, removed or renamed.
  function refreshReferences() {
    for (const step of steps) {
      for (const [name, value] of step.rows) {
        const select = document.getElementById(`${prefixOf(step)}from-${name}`);
        if (select !== null) fillReferenceSelect(select, step, value);
      }
    }
    correlations.forEach((correlation, index) => {
      for (const side of ['first', 'second']) {
        const select = document.getElementById(`correlation${index + 1}-${side}`);
        for (const option of select.options) if (option.value !== '') option.textContent = measurements[Number(option.value)].name;
      }
    });
  }

  // Each row's controls are named for its input, so that a screen reader
  // tells the nine kinds of energy-speed apart; the name begins with the
  // label that stands beside them.
  function unitControl(step, input) {
    const value = rowValue(step, input.name);
    if (value.unit === null || !input.units.some((unit) => unit.name === value.unit)) value.unit = input.units[0]?.name ?? '';
    if (input.units.length === 0) return null;
    const select = selectOf({ id: `${prefixOf(step)}unit-${input.name}`, className: 'unit', 'aria-label': `unit of ${input.name}${inStep(step)}` },
      input.units.map((unit) => [unit.name, unit.shown]), value.unit);
    select.addEventListener('change', () => {
      value.unit = select.value;
      update();
    });
    return labelled(select, 'unit');
  }

  function chainControl(step, calculation, input) {
    const chain = chainOf(calculation, input.name);
    if (chain === null || chain.input !== input.name) return null;
    const select = selectOf({ id: `${prefixOf(step)}chain-${input.name}`, className: 'chain', 'aria-label': `${input.name} given as${inStep(step)}` },
      [['given', `${input.name} itself`], ['from', `worked out from ${chain.from.join(' and ')}`]],
      step.chainedFrom.has(input.name) ? 'from' : 'given');
    select.addEventListener('change', () => {
      if (select.value === 'from') step.chainedFrom.add(input.name);
      else step.chainedFrom.delete(input.name);
      showChains(step, calculation);
      update();
    });
    return labelled(select, 'given as');
  }

  function inputRow(step, calculation, input) {
    const p = prefixOf(step);
    const value = rowValue(step, input.name);
    const chain = chainOf(calculation, input.name);
    const row = element('div', { className: 'row', id: `${p}row-${input.name}` });
    if (chain !== null && chain.from.includes(input.name)) row.classList.add('chained');
    const numbers = element('div', { className: 'numbers', id: `${p}numbers-${input.name}` });
    const kind = kindSelect(`${p}kind-${input.name}`, `kind of ${input.name}${inStep(step)}`, value, () => {
      renderStepNumbers(step, input, numbers);
      update();
    });
    const head = element('div', { className: 'row-head' },
      element('span', { className: 'input-name', id: `${p}name-${input.name}`, text: input.name }),
      element('span', { className: 'meaning', text: input.meaning + (input.optional ? ' (optional)' : '') }));
    const valueBox = element('div', { className: 'row-value', id: `${p}value-${input.name}` },
      referenceControl(step, input),
      element('div', { className: 'controls', id: `${p}controls-${input.name}` }, kind, unitControl(step, input)),
      numbers);
    row.append(head, chainControl(step, calculation, input) ?? '', valueBox,
      element('p', { className: 'reason row-reason', id: `${p}reason-${input.name}` }),
      element('p', { className: 'row-warning', id: `${p}warning-${input.name}` }));
    renderStepNumbers(step, input, numbers);
    return row;
  }

  function renderStepNumbers(step, input, box) {
    const p = prefixOf(step);
    renderNumbers(box, {
      value: rowValue(step, input.name), idBase: `${p}${input.name}`, nameId: `${p}name-${input.name}`,
      warningId: `${p}warning-${input.name}`, onInput: update,
    });
  }

  function choiceRow(step, choice) {
    const select = selectOf({ id: `${prefixOf(step)}choice-${choice.name}`, 'aria-label': `${choice.name}${inStep(step)}` },
      [['no', 'no'], ['yes', 'yes']], step.choices.get(choice.name) ?? choice.default);
    select.addEventListener('change', () => {
      step.choices.set(choice.name, select.value);
      update();
    });
    return element('div', { className: 'row', id: `${prefixOf(step)}row-${choice.name}` },
      element('div', { className: 'row-head' },
        element('label', { className: 'input-name', for: select.id, text: choice.name }),
        element('span', { className: 'meaning', text: choice.meaning })),
      element('div', { className: 'controls' }, select));
  }

  // A chained input's own row, or the rows it is worked out from.
  function showChains(step, calculation) {
    const p = prefixOf(step);
    for (const chain of calculation.chains) {
      const from = step.chainedFrom.has(chain.input);
      document.getElementById(`${p}value-${chain.input}`).hidden = from;
      document.getElementById(`${p}reason-${chain.input}`).hidden = from;
      for (const name of chain.from) document.getElementById(`${p}row-${name}`).hidden = !from;
    }
  }

  function renderRows(step) {
    const calculation = calculationOf(step);
    const inputs = rowOrder(calculation).filter((input) => input.name !== calculation.choice?.name);
    const rows = document.getElementById(`${prefixOf(step)}rows`);
    rows.replaceChildren(...inputs.map((input) => inputRow(step, calculation, input)));
    if (calculation.choice !== null) rows.append(choiceRow(step, calculation.choice));
    showChains(step, calculation);
    for (const input of inputs) showTaken(step, input);
  }

  function calculationOptions() {
    return catalogue.map((calculation) => [calculation.calculation,
      `${calculation.calculation} (${calculation.items.length === 1 ? 'menu item' : 'menu items'} ${calculation.items.join(', ')})`]);
  }

  function stepSection(step, index) {
    const p = prefixOf(step);
    const whole = isCase();
    const heading = element('h3', { id: `${p}step-heading`, text: whole ? `Step ${index + 1}` : 'Inputs' });
    const section = element('section', { className: 'step', id: `${p}step`, 'data-step': step.name, 'aria-labelledby': heading.id });
    const calculation = selectOf({ id: `${p}calculation`, className: 'calculation' }, calculationOptions(), step.calculation);
    calculation.addEventListener('change', () => {
      step.calculation = calculation.value;
      renderRows(step);
      refreshReferences();
      update();
    });
    const rows = element('div', { id: `${p}rows` });
    const nameField = element('input', { id: `${p}step-name`, type: 'text', className: 'case-name', autocomplete: 'off', spellcheck: 'false',
      'aria-describedby': `${p}step-name-reason` });
    nameField.value = step.name;
    nameField.addEventListener('input', () => {
      step.name = nameField.value;
      section.dataset.step = nameField.value;
      refreshReferences();
      update();
    });
    const remove = element('button', { type: 'button', id: `${p}remove-step`, className: 'remove', text: 'Remove step',
      'aria-label': `Remove step ${index + 1}` });
    remove.addEventListener('click', () => removeStep(step));
    if (whole) {
      section.append(heading,
        element('div', { className: 'controls' }, labelled(nameField, 'name'), steps.length > 1 ? remove : null),
        element('span', { className: 'reason', id: `${p}step-name-reason` }),
        element('div', { className: 'field' }, element('label', { for: calculation.id, text: 'Calculation' }), calculation),
        element('div', { role: 'group', 'aria-label': `inputs of step ${index + 1}` }, rows));
    } else {
      section.append(element('div', { className: 'field' }, element('label', { for: calculation.id, text: 'Calculation' }), calculation),
        element('div', { id: 'inputs', role: 'group', 'aria-labelledby': heading.id }, heading, rows));
    }
    section.append(element('p', { className: 'reason row-reason', id: `${p}step-problem`, role: 'status' }));
    return section;
  }

  function renderSteps() {
    stepsHeading.textContent = isCase() ? 'Steps' : 'Calculation';
    stepList.replaceChildren(...steps.map(stepSection));
    for (const step of steps) renderRows(step);
  }

  // A part added or removed changes what the steps may take and how they
  // are named: the whole form is drawn again from what it holds.
  function renderCase() {
    renderMeasurements();
    renderCorrelations();
    renderSteps();
  }

  // ---- Adding and removing, with nothing lost without a word ----

  function listed(names) {
    return names.length === 1 ? names[0] : `${names.slice(0, -1).join(', ')} and ${names.at(-1)}`;
  }

  // The rows that the form sends, with what they are taken from.
  function rowsInUse(step) {
    const calculation = calculationOf(step);
    return rowOrder(calculation).filter((input) => input.name !== calculation.choice?.name && inUse(step, calculation, input))
      .map((input) => [input.name, rowValue(step, input.name)]);
  }

  function takers(isTaken) {
    const found = [];
    for (const step of steps) {
      for (const [name, value] of rowsInUse(step)) if (value.from !== null && isTaken(value.from)) found.push(`${name} of ${step.name}`);
    }
    return found;
  }

  // A row that is not in use lets go of what it no longer may take.
  function letGo(isTaken) {
    for (const step of steps) for (const value of step.rows.values()) if (value.from !== null && isTaken(value.from)) value.from = null;
  }

  // The first step of a case needs a name.
  function nameTheFirstStep() {
    if (steps.length === 1 && steps[0].name === '') steps[0].name = freshName('step');
  }

  function addMeasurement() {
    nameTheFirstStep();
    measurements.push(newMeasurement(freshName('m')));
    unsavedChanges = true;
    renderCase();
    document.getElementById(`measurement${measurements.length}-name`).focus();
    update();
  }

  function removeMeasurement(measurement) {
    const isTaken = (from) => from.measurement === measurement.key;
    const users = takers(isTaken);
    const pairs = correlations.filter((correlation) => correlation.first === measurement.key || correlation.second === measurement.key);
    if (users.length > 0 || pairs.length > 0) {
      const reasons = [];
      if (users.length > 0) reasons.push(`${listed(users)} ${users.length === 1 ? 'takes' : 'take'} it`);
      if (pairs.length > 0) reasons.push(`${pairs.length === 1 ? 'a correlation names' : `${pairs.length} correlations name`} it`);
      document.getElementById(`${measurementId(measurement)}-note`).textContent =
        `${measurement.name} is not removed: ${reasons.join(', and ')}.`;
      return;
    }
    letGo(isTaken);
    measurements.splice(measurements.indexOf(measurement), 1);
    unsavedChanges = true;
    renderCase();
    document.getElementById('add-measurement').focus();
    update();
  }

  function addCorrelation() {
    correlations.push({ first: null, second: null, r: '' });
    unsavedChanges = true;
    renderCorrelations();
    document.getElementById(`correlation${correlations.length}-first`).focus();
    update();
  }

  function addStep() {
    nameTheFirstStep();
    steps.push(newStep(freshName('step'), steps.at(-1).calculation));
    unsavedChanges = true;
    renderCase();
    document.getElementById(`${prefixOf(steps.at(-1))}step-name`).focus();
    update();
  }

  function removeStep(step) {
    const isTaken = (from) => from.step === step.key;
    const users = takers(isTaken);
    const index = steps.indexOf(step);
    if (users.length > 0) {
      document.getElementById(`${prefixOf(step)}step-problem`).textContent =
        `${step.name} is not removed: ${listed(users)} ${users.length === 1 ? 'takes' : 'take'} its results.`;
      return;
    }
    letGo(isTaken);
    steps.splice(index, 1);
    unsavedChanges = true;
    renderCase();
    document.getElementById(`${prefixOf(steps[Math.max(0, index - 1)])}calculation`).focus();
    update();
  }

  // ---- The form as the core reads it ----

  function inUse(step, calculation, input) {
    const chain = chainOf(calculation, input.name);
    if (chain === null) return true;
    return chain.input === input.name ? !step.chainedFrom.has(chain.input) : step.chainedFrom.has(chain.input);
  }

  // The rows in use, in the order they stand.
  function stepData(step) {
    const calculation = calculationOf(step);
    const inputs = {};
    for (const [name, value] of rowsInUse(step)) {
      inputs[name] = value.from !== null ? { kind: 'from', from: referenceText(value.from) }
        : { kind: value.kind, unit: value.unit, numbers: value.numbers[value.kind] };
    }
    if (calculation.choice !== null) {
      const { name } = calculation.choice;
      inputs[name] = { kind: 'choice', value: step.choices.get(name) ?? calculation.choice.default };
    }
    return { name: step.name, calculation: step.calculation, inputs };
  }

  // The notes, which only a saved case holds, go in when it is saved: a
  // keystroke elsewhere never carries them.
  function formData(withNotes = false) {
    const [trials, digits, seed, coverage] = settings.map((field) => field.value);
    return {
      measurements: measurements.map((measurement) => ({
        name: measurement.name, kind: measurement.kind, unit: measurement.unit, numbers: measurement.numbers[measurement.kind],
        source: measurement.source,
      })),
      correlations: correlations.map((correlation) => ({
        between: [measurementByKey(correlation.first)?.name ?? '', measurementByKey(correlation.second)?.name ?? ''], r: correlation.r,
      })),
      steps: steps.map(stepData),
      trials, digits, seed, coverage, case: caseReferenceText(), notes: withNotes ? notes.value : '',
    };
  }

  function showReason(id, reason, field = null) {
    const refused = reason !== '' && reason !== 'missing';
    const place = document.getElementById(id);
    if (place !== null) place.textContent = refused ? reason : '';
    if (field !== null) field.setAttribute('aria-invalid', String(refused));
  }

  // What the plausibility rules doubt stands beside the field, never in the way.
  function showWarnings(note, warnings = []) {
    note.textContent = warnings.map((warning) => `Warning: ${warning}`).join('\n');
  }

  function showNumbers(idBase, verdicts) {
    verdicts.forEach((verdict, i) => showReason(`reason-${idBase}-${i}`, verdict, document.getElementById(`${idBase}-${i}`)));
  }

  function showStepVerdict(step, verdict) {
    const p = prefixOf(step);
    for (const [name, verdicts] of Object.entries(verdict.fields)) showNumbers(`${p}${name}`, verdicts);
    const rows = document.getElementById(`${p}rows`);
    for (const row of rows.querySelectorAll('.row-reason')) row.textContent = verdict.rows[row.id.slice(`${p}reason-`.length)] ?? '';
    for (const note of rows.querySelectorAll('.row-warning')) showWarnings(note, verdict.warnings[note.id.slice(`${p}warning-`.length)]);
    showReason(`${p}step-name-reason`, verdict.name, document.getElementById(`${p}step-name`));
    document.getElementById(`${p}step-problem`).textContent = verdict.problem;
  }

  function showVerdicts() {
    checked.measurements.forEach((verdict, i) => {
      const id = `measurement${i + 1}`;
      showReason(`${id}-name-reason`, verdict.name, document.getElementById(`${id}-name`));
      showNumbers(id, verdict.numbers);
      document.getElementById(`${id}-reason`).textContent = verdict.row;
      showWarnings(document.getElementById(`${id}-warning`), verdict.warnings);
    });
    checked.correlations.forEach((verdict, i) => {
      const id = `correlation${i + 1}`;
      showReason(`${id}-between-reason`, verdict.between);
      showReason(`${id}-r-reason`, verdict.r, document.getElementById(`${id}-r`));
    });
    const { matrix } = checked;
    matrixNote.textContent = correlations.length === 0 || matrix === null ? ''
      : matrix === '' ? 'The correlations hold together: their matrix is positive definite.' : `Refused: ${matrix}.`;
    matrixNote.classList.toggle('reason', matrix !== null && matrix !== '');
    checked.steps.forEach((verdict, i) => showStepVerdict(steps[i], verdict));
    for (const field of settings) showReason(`${field.id}-reason`, checked.settings[field.id] ?? '', field);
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

  function resultTitle(result) {
    return result.unit === '' ? result.name : `${result.name} (${result.unit})`;
  }

  // Every place a result will take, made at once, so that nothing moves as
  // the figures come in.
  // The result as a report states it stands first, once Monte Carlo is in.
  function resultArticle(result, uncertain, headingLevel) {
    const id = `result-${result.index}`;
    const article = element('article', { className: 'result', id, 'aria-labelledby': `${id}-heading` },
      element(headingLevel, { id: `${id}-heading`, text: resultTitle(result) }));
    const figures = element('dl', { className: 'figures' }, figure('point', 'Point'));
    figures.querySelector('.point dd').textContent = result.point;
    article.append(figures);
    if (!uncertain) return article;
    figures.append(figure('reported long', 'Reported'), figure('range', 'Range'), figure('gum', 'GUM'));
    const budgetRows = result.correlated ? [...result.values, 'correlations'] : result.values;
    const monteCarlo = element('dl', { className: 'figures monte-carlo' }, figure('trials', 'Monte Carlo'), figure('mean', 'Mean'),
      figure('sd', 'Standard deviation'), figure('interval', 'Coverage interval'), figure('shortest', 'Shortest interval'));
    if (checked.adaptive) monteCarlo.append(figure('stability long', 'Trials until stable'));
    monteCarlo.append(figure('validation long', 'GUM against it'));
    article.append(
      element('p', { className: 'note' }),
      table('where', 'Where the range ends are reached', ['input', 'lowest at', 'highest at'], result.values),
      table('budget', 'Uncertainty budget (GUM)', ['input', 'u', 'sensitivity', 'share'], budgetRows, true),
      element('figure', { className: 'tornado' }, element('div', { className: 'tornado-box' }),
        element('figcaption', { text: 'One input at a time: each at the ends of its range, the others at their nominal values' })),
      monteCarlo,
      element('figure', { className: 'histogram' }, element('div', { className: 'histogram-box' }),
        element('figcaption', {
          text: 'Monte Carlo histogram: the point (solid), the coverage interval (dashed) and the range (dotted)',
        })));
    return article;
  }

  function formulasOf(step, headingLevel) {
    return element('div', { className: 'formulas' }, element(headingLevel, { text: 'Formulas, with the nominal values put in' }),
      element('ol', {}, ...step.steps.map((formula) => element('li', {},
        element('p', { className: 'formula', text: formula.formula }),
        element('p', { className: 'where', text: `where ${formula.where}` }),
        element('p', { className: 'with-values', text: formula.with_values })))));
  }

  // A case's steps each under a heading of its own.
  function stepResults(step, index, uncertain) {
    const whole = checked.given === 'case';
    const level = whole ? 'h4' : 'h3';
    const section = element('section', { className: 'step-results', 'data-step': steps[index]?.name ?? '' });
    if (whole) {
      section.setAttribute('aria-labelledby', `results-step-${index}`);
      section.append(element('h3', { id: `results-step-${index}`, text: step.heading }));
    } else {
      section.setAttribute('aria-label', step.heading);
    }
    section.append(...step.results.map((result) => resultArticle(result, uncertain, level)), formulasOf(step, level));
    return section;
  }

  function everyResult() {
    return shown.flatMap((step) => step.results);
  }

  // What the places of the results depend on: a new value of the same
  // inputs only clears their figures.
  function layoutOf(uncertain) {
    return JSON.stringify([uncertain, checked.given, checked.adaptive, shown.map((step) => [step.heading, step.steps.map((formula) => formula.formula),
      step.results.map((result) => [result.name, result.values, result.correlated])])]);
  }

  function clearFigures() {
    for (const text of resultList.querySelectorAll('.figure:not(.point) dd, .cell-text')) text.textContent = placeholder;
    for (const bar of resultList.querySelectorAll('.share-bar')) setShare(bar, 0);
    for (const box of resultList.querySelectorAll('.histogram-box, .tornado-box')) box.replaceChildren();
    for (const note of resultList.querySelectorAll('.note')) note.textContent = '';
    for (const result of everyResult()) document.querySelector(`#result-${result.index} .point dd`).textContent = result.point;
    const withValues = resultList.querySelectorAll('.with-values');
    shown.flatMap((step) => step.steps).forEach((formula, i) => { withValues[i].textContent = formula.with_values; });
  }

  function renderResults(uncertain) {
    const layout = layoutOf(uncertain);
    if (resultList.dataset.layout === layout) clearFigures();
    else resultList.replaceChildren(...shown.map((step, index) => stepResults(step, index, uncertain)));
    resultList.dataset.layout = layout;
  }

  function clearResults() {
    shown = null;
    histograms = [];
    charts = [];
    resultList.replaceChildren();
    delete resultList.dataset.layout;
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
    article.querySelector('.gum dd').textContent = gumText(gum);
    article.querySelectorAll('.budget tbody tr').forEach((row, i) => {
      const line = gum?.budget[i];
      setCells(row, line === undefined ? ['–', '–', '–'] : [line.u || '–', line.sensitivity || '–', line.share]);
      setShare(row.querySelector('.share-bar'), Math.abs(line?.fraction ?? 0));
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
    for (const result of everyResult()) {
      const article = document.getElementById(`result-${result.index}`);
      fillRange(article, result.range);
      fillBudget(article, result.gum);
    }
  }

  function fillMonteCarlo() {
    for (const result of everyResult()) {
      const article = document.getElementById(`result-${result.index}`);
      const monteCarlo = result.monte_carlo;
      const set = (className, text) => { article.querySelector(`.monte-carlo .${className} dd`).textContent = text; };
      set('trials', monteCarlo.heading);
      set('mean', monteCarlo.mean ?? 'no trial had a result');
      set('sd', monteCarlo.sd ?? '–');
      set('interval', monteCarlo.interval === undefined ? '–' : `${monteCarlo.coverage}: ${monteCarlo.interval}`);
      set('shortest', monteCarlo.shortest === undefined ? '–' : `${monteCarlo.coverage}: ${monteCarlo.shortest}`);
      if (checked.adaptive) set('stability', monteCarlo.stability || '–');
      set('validation', monteCarlo.validation ?? '–');
      article.querySelector('.reported dd').textContent = result.reported ?? '–';
      showPicture(article.querySelector('.histogram-box'), histograms[result.index]);
    }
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
    charts = message.charts;
    fillMethods();
    fillCharts();
  });

  const monteCarloWorker = jobWorker('monte-carlo', (message) => {
    if (message.kind === 'progress') {
      showProgress(message);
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

  // A run of so many trials shows how far it has come; one until the
  // figures are stable, which knows no end, the trials so far.
  function showProgress({ done, chunks, trials }) {
    if (trials === undefined) {
      progress.max = chunks;
      progress.value = done;
    } else {
      trialsSoFar.textContent = `${trials} trials so far`;
    }
  }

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

  // A case's result holds its reference and notes, which the request the
  // result was worked out from leaves out, as `korvanex case --json` prints
  // them for the saved file.
  function resultJson() {
    if (checked.given !== 'case') return workedResult;
    return coreText('worksheet_case_result', ...encoded([workedResult, JSON.stringify({ case: caseReferenceText(), notes: notes.value })]));
  }

  // The case reference or the notes changed once every result is in.
  function headChanged() {
    if (worksheet.dataset.state === 'done' && checked?.given === 'case') setState('done', resultJson());
  }

  function finish(result) {
    handOnFocus(cancelButton);
    cancelButton.disabled = true;
    runAgainButton.hidden = true;
    progress.value = progress.max;
    trialsSoFar.textContent = '';
    formStatus.textContent = 'Every result is in.';
    workedResult = result;
    setState('done', resultJson());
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
    if (checked.adaptive) progress.removeAttribute('value');
    else progress.value = 0;
    trialsSoFar.textContent = '';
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

  // ---- The case file ----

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

  // A step's rows as the form of an opened case gives them; a reference
  // names a measurement or a step before it, as the core has made sure.
  function loadStep(given, index) {
    const step = newStep(given.name, given.calculation);
    const calculation = calculationOf(step);
    for (const chain of calculation.chains) {
      if (chain.from.some((name) => name in given.inputs)) step.chainedFrom.add(chain.input);
    }
    for (const [name, row] of Object.entries(given.inputs)) {
      if (row.kind === 'choice') {
        step.choices.set(name, row.value);
        continue;
      }
      const value = rowValue(step, name);
      if (row.kind === 'from') {
        const [named, result] = row.from.slice(1).split('.');
        value.from = result === undefined ? { measurement: measurements.find((measurement) => measurement.name === named).key }
          : { step: steps.slice(0, index).find((earlier) => earlier.name === named).key, result };
        continue;
      }
      value.kind = row.kind;
      value.unit = row.unit;
      value.numbers[row.kind] = row.numbers;
    }
    return step;
  }

  // Nothing of the form before stays, not even what other calculations
  // would take up again.
  function loadForm(opened) {
    measurements.length = 0;
    correlations.length = 0;
    steps.length = 0;
    for (const given of opened.measurements) {
      const measurement = newMeasurement(given.name);
      measurement.kind = given.kind;
      measurement.unit = given.unit;
      measurement.numbers[given.kind] = given.numbers;
      measurement.source = given.source;
      measurements.push(measurement);
    }
    const keyOf = (name) => measurements.find((measurement) => measurement.name === name).key;
    for (const given of opened.correlations) correlations.push({ first: keyOf(given.between[0]), second: keyOf(given.between[1]), r: given.r });
    opened.steps.forEach((given, index) => steps.push(loadStep(given, index)));
    for (const field of settings) field.value = opened[field.id];
    caseReference.value = opened.case;
    notes.value = opened.notes;
    checkCaseReference();
    checkNotes();
    renderCase();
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

  function printedResult(result) {
    const lines = [['Point', result.point]];
    if (result.reported !== undefined) lines.push(['Reported', result.reported]);
    if (result.range !== undefined) {
      lines.push(['Range', result.range.text], ['lowest at', result.range.lowest_at], ['highest at', result.range.highest_at]);
      if (result.range.partial) lines.push(['', partialNote]);
      lines.push(['GUM', gumText(result.gum)]);
    }
    if (result.monte_carlo !== undefined) {
      const monteCarlo = result.monte_carlo;
      lines.push(['Monte Carlo', monteCarlo.heading], ['mean', monteCarlo.mean ?? '–'], ['sd', monteCarlo.sd ?? '–'],
        [`${monteCarlo.coverage} interval`, monteCarlo.interval ?? '–'], ['shortest', monteCarlo.shortest ?? '–']);
      if (monteCarlo.stability) lines.push(['trials until stable', monteCarlo.stability]);
      if (monteCarlo.validation !== undefined) lines.push(['GUM against it', monteCarlo.validation]);
    }
    const section = printSection(resultTitle(result), definitions(lines));
    section.className = 'printed-result';
    if (result.gum) {
      section.append(element('table', {}, element('caption', { text: 'Uncertainty budget' }),
        element('tr', {}, ...['input', 'u', 'sensitivity', 'share'].map((text) => element('th', { text }))),
        ...result.gum.budget.map((line) => element('tr', {},
          ...[line.input, line.u, line.sensitivity, line.share].map((text) => element('td', { text }))))));
    }
    for (const [svg, className] of [[charts[result.index], 'tornado-box'], [histograms[result.index], 'histogram-box']]) {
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
    const heading = checked?.given === 'case' ? 'korvanex case' : shown?.[0]?.heading ?? `korvanex calc ${steps[0]?.calculation ?? ''}`;
    printHead.querySelector('h2').textContent = heading;
    printedDate.textContent = localDate(new Date());
    printedCase.textContent = caseReferenceText();
  }

  function renderPrintNotes() {
    printedNotes.textContent = notes.value;
  }

  // The measurements with their sources and the correlations, for a case.
  function printedMeasurements() {
    const described = definitions(checked.measurements_shown.map((measurement) => [measurement.name,
      `${measurement.text}\nsource: ${measurement.source || 'none given'}; used by ${measurement.used_by.join(', ') || 'no step'}`]));
    described.className = 'measurements';
    const parts = [printSection('Measurements', described)];
    if (correlations.length > 0) {
      parts.push(printSection('Correlations', definitions(formData().correlations.map((correlation) =>
        [correlation.between.join(' and '), `r = ${correlation.r}`]))));
    }
    return parts;
  }

  function printedStep(step) {
    const parts = [];
    if (checked.given === 'case') parts.push(element('h2', { className: 'printed-step', text: step.heading }));
    parts.push(printSection('Inputs', definitions(step.inputs.map((input) => [input.name, input.text]))));
    parts.push(printSection('Formulas, with the nominal values put in', ...step.steps.map((formula) =>
      element('p', {}, `${formula.formula}, where ${formula.where}`, element('br'), formula.with_values))));
    parts.push(...step.results.map(printedResult));
    return parts;
  }

  // The worksheet as printed: the case's results when every one is in.
  function renderPrintView() {
    renderPrintHead();
    const parts = [printHead];
    if (worksheet.dataset.state !== 'done') {
      parts.push(element('p', { text: formStatus.textContent }));
    } else {
      if (checked.given === 'case') parts.push(...printedMeasurements());
      parts.push(...shown.flatMap(printedStep));
    }
    printView.replaceChildren(...parts);
  }

  // ---- Start ----

  function listen() {
    form.addEventListener('submit', (event) => event.preventDefault());
    for (const field of settings) field.addEventListener(field.tagName === 'SELECT' ? 'change' : 'input', update);
    caseReference.addEventListener('input', () => {
      checkCaseReference();
      headChanged();
    });
    notes.addEventListener('input', () => {
      checkNotes();
      headChanged();
    });
    cancelButton.addEventListener('click', cancel);
    runAgainButton.addEventListener('click', () => {
      const focusHere = document.activeElement === runAgainButton;
      runningRequest = null;
      update();
      if (focusHere) (cancelButton.disabled ? resultsHeading : cancelButton).focus();
    });
    document.getElementById('add-measurement').addEventListener('click', addMeasurement);
    document.getElementById('add-correlation').addEventListener('click', addCorrelation);
    document.getElementById('add-step').addEventListener('click', addStep);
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
    ({ calculations: catalogue, units: measurementUnits } = JSON.parse(core.UTF8ToString(core._worksheet_catalogue())));
    steps.push(newStep('', catalogue[0].calculation));
    renderCase();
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
