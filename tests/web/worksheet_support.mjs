// What the worksheet's browser tests share: the page opened with its core
// ready, a form filled through its controls as a person fills it, the
// state and result read back, and `korvanex calc` itself for the same
// request, the oracle of every number.
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { openPage } from './support.mjs';

const program = process.env.KORVANEX_PROGRAM;

export async function openWorksheet(shared, options = {}) {
  const page = await openPage(shared, options, null, 'worksheet.html');
  await page.waitForFunction(() => document.getElementById('worksheet').dataset.ready === 'true');
  return page;
}

export function waitForState(page, state) {
  return page.waitForFunction((wanted) => document.getElementById('worksheet').dataset.state === wanted, state);
}

export function state(page) {
  return page.$eval('#worksheet', (worksheet) => ({ state: worksheet.dataset.state, result: worksheet.dataset.resultJson }));
}

// A form: { calculation, rows: { name: { kind, unit, numbers } }, chains:
// [input given by what it is worked out from], choices: { name: 'yes' },
// trials, seed, coverage, caseReference, notes }; what it leaves out stays
// as the page has it.
export async function fillForm(page, form) {
  if (form.calculation !== undefined) await page.selectOption('#calculation', form.calculation);
  for (const input of form.chains ?? []) await page.selectOption(`#chain-${input}`, 'from');
  for (const [name, value] of Object.entries(form.choices ?? {})) await page.selectOption(`#choice-${name}`, value);
  for (const [name, row] of Object.entries(form.rows ?? {})) {
    if (row.kind !== undefined) await page.selectOption(`#kind-${name}`, row.kind);
    if (row.unit !== undefined) await page.selectOption(`#unit-${name}`, row.unit);
    for (const [i, number] of (row.numbers ?? []).entries()) await page.fill(`#${name}-${i}`, number);
  }
  for (const setting of ['trials', 'seed', 'coverage']) {
    if (form[setting] !== undefined) await page.fill(`#${setting}`, String(form[setting]));
  }
  if (form.caseReference !== undefined) await page.fill('#case-reference', form.caseReference);
  if (form.notes !== undefined) await page.fill('#notes', form.notes);
}

// The ids of a step's controls: the first step's as a single calculation
// has them, the others' after the step's place.
export function stepPrefix(index) {
  return index === 0 ? '' : `step${index + 1}-`;
}

// A case: { measurements: [{ name, kind, unit, numbers, source }],
// correlations: [{ between: [A, B], r }], steps: [{ name, calculation,
// chains, inputs: { NAME: '@d1' or '@first.speed', or { kind, unit, numbers } } }],
// trials, seed, coverage, caseReference, notes }, filled in through the
// page's controls, the trials first, so that no run is long.
export async function fillCase(page, spec) {
  for (const setting of ['trials', 'seed', 'coverage']) {
    if (spec[setting] !== undefined) await page.fill(`#${setting}`, String(spec[setting]));
  }
  for (const [i, measurement] of (spec.measurements ?? []).entries()) {
    const id = `measurement${i + 1}`;
    await page.click('#add-measurement');
    await page.fill(`#${id}-name`, measurement.name);
    if (measurement.kind !== undefined) await page.selectOption(`#${id}-kind`, measurement.kind);
    if (measurement.unit !== undefined) await page.selectOption(`#${id}-unit`, measurement.unit);
    for (const [k, number] of measurement.numbers.entries()) await page.fill(`#${id}-${k}`, number);
    if (measurement.source !== undefined) await page.fill(`#${id}-source`, measurement.source);
  }
  for (const [i, correlation] of (spec.correlations ?? []).entries()) {
    const id = `correlation${i + 1}`;
    await page.click('#add-correlation');
    await page.selectOption(`#${id}-first`, { label: correlation.between[0] });
    await page.selectOption(`#${id}-second`, { label: correlation.between[1] });
    await page.fill(`#${id}-r`, correlation.r);
  }
  for (const [i, step] of (spec.steps ?? []).entries()) {
    const p = stepPrefix(i);
    if (i > 0) await page.click('#add-step');
    if (step.name !== undefined) await page.fill(`#${p}step-name`, step.name);
    await page.selectOption(`#${p}calculation`, step.calculation);
    for (const input of step.chains ?? []) await page.selectOption(`#${p}chain-${input}`, 'from');
    for (const [name, value] of Object.entries(step.inputs)) {
      if (typeof value === 'string') {
        await page.selectOption(`#${p}from-${name}`, { label: value });
        continue;
      }
      if (value.kind !== undefined) await page.selectOption(`#${p}kind-${name}`, value.kind);
      if (value.unit !== undefined) await page.selectOption(`#${p}unit-${name}`, value.unit);
      for (const [k, number] of value.numbers.entries()) await page.fill(`#${p}${name}-${k}`, number);
    }
  }
  if (spec.caseReference !== undefined) await page.fill('#case-reference', spec.caseReference);
  if (spec.notes !== undefined) await page.fill('#notes', spec.notes);
}

// Every control of the form and what it holds, by its id.
export function formControls(page) {
  return page.$$eval('#form :is(input:not([type="file"]), select, textarea)',
    (controls) => Object.fromEntries(controls.map((control) => [control.id, control.value])));
}

// What `korvanex calc` prints on standard output, without its line break;
// the run must end with status 0, or, for a batch, answer every line.
export function calc(args, input = undefined) {
  if (!program) throw new Error('KORVANEX_PROGRAM must name the korvanex program');
  const run = spawnSync(program, ['calc', ...args], { input, encoding: 'utf8' });
  if (run.status !== 0 && !(args.includes('--batch') && (run.status === 1 || run.status === 2))) {
    throw new Error(`korvanex calc ${args.join(' ')}: status ${run.status}: ${run.stderr}`);
  }
  return run.stdout.replace(/\n$/, '');
}

// `korvanex case` itself: its status, standard output without its line
// break, and standard error.
export function caseCommand(args, input = undefined) {
  if (!program) throw new Error('KORVANEX_PROGRAM must name the korvanex program');
  const run = spawnSync(program, ['case', ...args], { input, encoding: 'utf8' });
  return { status: run.status, stdout: run.stdout.replace(/\n$/, ''), stderr: run.stderr.replace(/\n$/, '') };
}

// axe-core's script, run in the page: the page's own policy does not apply
// to what the test runs there.
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

export async function accessibilityViolations(page) {
  await page.evaluate(axeSource);
  return page.evaluate(async () => (await window.axe.run(document)).violations.map((violation) => ({
    id: violation.id, nodes: violation.nodes.map((node) => node.target.join(' ')),
  })));
}
