// What the browser tests share: the site served on a port of its own, Debian's
// chromium driven headless by playwright-core, and the page contract read
// back (the rows of #screen, their colours, the cursor and the exit status).
// Every wait is for a state of the page, never for a time.
import { readFileSync } from 'node:fs';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';
import { serveSite } from '../../web/serve.mjs';

export const site = process.env.KORVANEX_SITE;
const chromiumPath = process.env.KORVANEX_CHROMIUM || '/usr/bin/chromium';

export const menuPromptRow = 19;
export const menuPrompt = '                ENTER NUMBER CORRESPONDING FORMULA DESIRED?';
export const workedExamples = JSON.parse(
  readFileSync(new URL('../scenarios/worked_examples.json', import.meta.url), 'utf8')).runs;

// One server and one browser for each test file; a fresh context per test.
export function useBrowser() {
  const shared = {};
  before(async () => {
    if (!site) throw new Error('KORVANEX_SITE must name the built site folder');
    shared.server = await serveSite(site, 0);
    shared.url = `http://127.0.0.1:${shared.server.address().port}/`;
    shared.browser = await chromium.launch({ executablePath: chromiumPath, args: ['--no-sandbox'] });
  });
  after(async () => {
    await shared.browser?.close();
    shared.server?.close();
  });
  return shared;
}

// initScript, if given, runs in the page before its own scripts; file is
// the page of the site, the calculator's unless named.
export async function openPage(shared, options = {}, initScript = null, file = '') {
  const context = await shared.browser.newContext(options);
  if (initScript !== null) await context.addInitScript(initScript);
  const page = await context.newPage();
  const errors = [];
  // A script error, or anything the page's security policy refused.
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.errors = errors;
  await page.goto(`${shared.url}${file}`);
  return page;
}

// Where the focus is, and whether it shows.
export function focused(page) {
  return page.evaluate(() => {
    const element = document.activeElement;
    const { outlineStyle, outlineWidth } = getComputedStyle(element);
    const { top, bottom } = element.getBoundingClientRect();
    return {
      id: element.id || element.tagName,
      ring: outlineStyle !== 'none' && parseFloat(outlineWidth) >= 2,
      inSight: top >= 0 && bottom <= window.innerHeight,
    };
  });
}

export function rows(page) {
  return page.$$eval('#screen > div', (elements) => elements.map((row) => row.textContent));
}

// Rows without their trailing blanks, as the terminal tests compare them.
export async function trimmedRows(page) {
  return (await rows(page)).map((row) => row.trimEnd());
}

export function waitForText(page, text) {
  return page.waitForFunction((wanted) => document.getElementById('screen').textContent.includes(wanted), text);
}

export function waitForRow(page, row, text) {
  return page.waitForFunction(
    ([index, wanted]) => document.getElementById('screen').children[index - 1].textContent.trimEnd() === wanted,
    [row, text]);
}

// The cursor stands behind a question: the program waits for its answer.
export function waitForAnswerAt(page, row) {
  return page.waitForFunction(
    (wanted) => {
      const screen = document.getElementById('screen');
      return screen.dataset.cursor !== 'hidden' && Number(screen.dataset.cursorRow) === wanted;
    },
    row);
}

export async function waitForMenu(page) {
  await waitForRow(page, menuPromptRow, menuPrompt);
  await waitForAnswerAt(page, menuPromptRow);
}

export async function waitForEnd(page) {
  const handle = await page.waitForFunction(() => document.getElementById('screen').dataset.exitStatus);
  return Number(await handle.jsonValue());
}

export async function answer(page, text) {
  if (text !== '') await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

export function cursor(page) {
  return page.$eval('#screen', (screen) => ({
    row: Number(screen.dataset.cursorRow),
    column: Number(screen.dataset.cursorCol),
    shape: screen.dataset.cursor,
  }));
}

// The colour classes of every cell of a row, as "fgN bgM" strings.
export function rowColours(page, row) {
  return page.$eval(`#screen > div:nth-child(${row})`, (element) =>
    Array.from(element.children).flatMap((run) => Array.from(run.textContent, () => run.className)));
}
