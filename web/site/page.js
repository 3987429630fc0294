// The page's side of the web edition. The program (the module korvanex.js
// makes) calls korvanexPage to show the grid and to ask for the next key or
// for a pause; the page calls back into the module when the key or the time
// comes, and the program goes on from there to its next wait. The page's
// keyboard, its on-screen keys and the system keyboard's text all arrive
// here as key names that the program maps to the PC's keys.

import {
  backgroundMask, backgroundShift, columns, foregroundMask, foregroundShift, glyphMask, rows,
} from './cell_layout.js';

// The blink of a browser's own text caret, so the grid's cursor looks at home.
const blinkMilliseconds = 530;
const cursorShapes = ['hidden', 'underline', 'block'];
// The keys with names that the program knows; other named keys stay the browser's.
const namedKeys = new Set([
  'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10',
  'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'Insert', 'Delete',
  'PageUp', 'PageDown', 'Backspace', 'Tab', 'Enter', 'Escape',
]);
// Ctrl with these stays the browser's: paste, print, and the zoom keys
// (Ctrl+_ is Ctrl+Shift+- on most layouts, which zooms out too).
const browserCtrlKeys = new Set(['v', 'V', 'p', 'P', '=', '+', '-', '_', '0']);
// What the program's questions take (AnswerKind), and the system keyboard
// that fits each: the menu's choice is a number too, END comes from F10.
const answerKinds = ['number', 'menu', 'text'];
const keyboardOfAnswer = { number: 'decimal', menu: 'decimal', text: 'text' };
// The sentinel keeps the hidden text field non-empty, so that a system
// keyboard's Backspace still changes it and is seen.
const sentinel = ' ';

const screen = document.getElementById('screen');
const grid = document.getElementById('grid');
const cursor = document.getElementById('cursor');
const typing = document.getElementById('typing');
const startAgainButton = document.getElementById('start-again');
const pageStatus = document.getElementById('page-status');
const updateStatus = document.getElementById('update-status');
const skipLink = document.getElementById('skip');

const shown = new Uint32Array(rows * columns);
const typedAhead = [];
let breakPressed = false;
let core = null;
let keyWanted = false;
let runEnded = false;
let composing = false;
// A calculation is under way from an item's first question until the
// menu asks again.
let calculating = false;
let blinkTimer = 0;
let cursorForeground = 7;
const cursorColours = new Map();
const cursorWorker = startCursorWorker();
let audio = null;

function cellText(cell) {
  return String.fromCodePoint(cell & glyphMask);
}

// One element for each run of cells in the same colours.
function drawRow(rowElement, cells) {
  const runs = [];
  let start = 0;
  for (let column = 1; column <= columns; ++column) {
    if (column < columns && cells[column] >>> foregroundShift === cells[start] >>> foregroundShift) continue;
    const run = document.createElement('span');
    const cell = cells[start];
    run.className = `fg${(cell >>> foregroundShift) & foregroundMask} bg${(cell >>> backgroundShift) & backgroundMask}`;
    run.textContent = Array.from(cells.subarray(start, column), cellText).join('');
    runs.push(run);
    start = column;
  }
  rowElement.replaceChildren(...runs);
}

function drawCells(cells) {
  for (let row = 0; row < rows; ++row) {
    const from = row * columns;
    const rowCells = cells.subarray(from, from + columns);
    if (screen.children[row].childElementCount > 0 && rowCells.every((cell, i) => cell === shown[from + i])) continue;
    drawRow(screen.children[row], rowCells);
    shown.set(rowCells, from);
  }
}

// A worker draws the cursor's canvas and blinks it, so that a blink asks
// nothing of the page's own threads (an idle prompt costs next to no CPU);
// where a canvas cannot be handed to a worker, a class toggled here blinks it.
function startCursorWorker() {
  if (typeof Worker !== 'function' || !('transferControlToOffscreen' in HTMLCanvasElement.prototype)) return null;
  const canvas = document.createElement('canvas');
  canvas.width = 1;
  canvas.height = 1;
  cursor.appendChild(canvas);
  const worker = new Worker('cursor.js');
  const offscreen = canvas.transferControlToOffscreen();
  worker.postMessage({ canvas: offscreen }, [offscreen]);
  return worker;
}

// The colour of each foreground class, as the page's style gives it.
function cursorColour(foreground) {
  if (!cursorColours.has(foreground)) cursorColours.set(foreground, getComputedStyle(cursor).color);
  return cursorColours.get(foreground);
}

function blink(milliseconds) {
  if (cursorWorker !== null) {
    cursorWorker.postMessage({ colour: cursorColour(cursorForeground), milliseconds });
    return;
  }
  clearInterval(blinkTimer);
  blinkTimer = 0;
  cursor.classList.remove('blink-off');
  if (milliseconds > 0) blinkTimer = setInterval(() => cursor.classList.toggle('blink-off'), milliseconds);
}

function stopBlinking() {
  blink(0);
}

// The blink starts afresh with the cursor shown, as after every key.
function startBlinking() {
  blink(blinkMilliseconds);
}

function placeCursor(row, column, shape) {
  screen.dataset.cursorRow = row;
  screen.dataset.cursorCol = column;
  screen.dataset.cursor = cursorShapes[shape];
  cursor.style.setProperty('--row', row);
  cursor.style.setProperty('--col', column);
  cursorForeground = (shown[(row - 1) * columns + column - 1] >>> foregroundShift) & foregroundMask;
  cursor.className = `${cursorShapes[shape]} fg${cursorForeground}${cursorWorker === null ? '' : ' drawn'}`;
  if (shape === 0) stopBlinking();
  else startBlinking();
}

// Calls the module's function with a text (UTF-8, ending in a zero byte in
// the module's memory for the call), or with none for null.
function callWithText(name, text) {
  if (text === null) {
    core[`_${name}`](0);
    return;
  }
  const bytes = new TextEncoder().encode(text);
  const pointer = core._malloc(bytes.length + 1);
  core.HEAPU8.set(bytes, pointer);
  core.HEAPU8[pointer + bytes.length] = 0;
  try {
    core[`_${name}`](pointer);
  } finally {
    core._free(pointer);
  }
}

// The program asked for a key: it gets the next one typed, or is woken
// without one for the break key, each time from a task of its own, never
// from inside the call that asked.
function wake() {
  if (!keyWanted || (!breakPressed && typedAhead.length === 0)) return;
  keyWanted = false;
  callWithText('korvanex_key', breakPressed ? null : typedAhead.shift());
}

function type(name) {
  if (runEnded) return;
  typedAhead.push(name);
  wake();
}

function pressBreak() {
  if (runEnded) return;
  breakPressed = true;
  wake();
}

function typeText(text) {
  for (const character of text.replace(/\r\n?/g, '\n')) {
    type(character === '\n' ? 'Enter' : character === '\t' ? 'Tab' : character);
  }
}

function textSelected() {
  const selection = window.getSelection();
  return selection !== null && selection.toString() !== '';
}

function isCtrlC(event) {
  return event.ctrlKey && !event.altKey && (event.key === 'c' || event.key === 'C' || event.code === 'KeyC');
}

function isBreak(event) {
  if (event.key === 'Cancel') return true;
  if (event.ctrlKey && !event.altKey && event.key === 'Pause') return true;
  return isCtrlC(event) && !textSelected();
}

function isSingleCharacter(key) {
  return key.length === 1 || (key.length === 2 && key.codePointAt(0) > 0xFFFF);
}

// The key name the program gets, or null for a key that stays the browser's.
// Shift+Tab is the PC's back-tab, which the answer line only refuses, so it
// is left to move the focus out of the grid.
function keyName(event) {
  const key = event.key;
  const altGraph = event.getModifierState('AltGraph');
  if (!namedKeys.has(key) && !isSingleCharacter(key)) return null;
  if (key === 'Tab' && event.shiftKey) return null;
  if (event.metaKey || (event.altKey && !altGraph)) return null;
  if (!event.ctrlKey || altGraph) return key;
  if (browserCtrlKeys.has(key)) return null;
  return `Ctrl+${key}`;
}

// The program takes the keys while the focus is on the page itself, the
// grid, its typing field or the key row; every other control keeps its own.
function isForTheProgram(event) {
  const target = event.target;
  if (target === document.body || target === document.documentElement) return true;
  return target instanceof Element && target.closest('#display, #keys') !== null;
}

function onKeyDown(event) {
  if (runEnded || event.isComposing || !isForTheProgram(event)) return;
  // With text selected, Ctrl+C copies it, so that a result can go into a report.
  if (isCtrlC(event) && textSelected()) return;
  if (isBreak(event)) {
    event.preventDefault();
    pressBreak();
    return;
  }
  const name = keyName(event);
  if (name === null) return;
  event.preventDefault();
  type(name);
}

// What the system keyboard has put into the field since it was last read.
// A keyboard that composes words shows each draft in the field; only the
// text it commits is typed, once, and the field is left alone meanwhile.
function takeTypedText() {
  const text = typing.value;
  if (text === sentinel) return;
  typing.value = sentinel;
  if (text.length < sentinel.length) type('Backspace');
  else typeText(text.slice(sentinel.length));
}

function onTypingInput(event) {
  if (!composing && !event.isComposing) takeTypedText();
}

function onPaste(event) {
  if (runEnded || !isForTheProgram(event)) return;
  event.preventDefault();
  typeText(event.clipboardData.getData('text/plain'));
}

// Rows copied from the grid carry no blanks at their ends, so that a result
// goes into a report as it reads.
function onCopy(event) {
  const selection = window.getSelection();
  if (selection.rangeCount === 0 || !selection.getRangeAt(0).intersectsNode(screen)) return;
  event.preventDefault();
  event.clipboardData.setData('text/plain', selection.toString().replace(/[ \u00a0]+$/gm, ''));
}

// A new build's worker takes the page over after it was loaded by an
// earlier one; the first worker taking over a first visit is no news.
function watchForUpdates() {
  let controlled = navigator.serviceWorker.controller !== null;
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (controlled) updateStatus.textContent = 'KORVANEX has been updated: the new version starts with the next reload.';
    controlled = true;
  });
}

function onScreenKey(event) {
  const name = event.currentTarget.dataset.key;
  if (name === 'Break') pressBreak();
  else type(name);
}

function tone(context, frequency, start, seconds) {
  const oscillator = context.createOscillator();
  const volume = context.createGain();
  oscillator.type = 'square';
  oscillator.frequency.value = frequency;
  volume.gain.value = 0.05;
  oscillator.connect(volume).connect(context.destination);
  oscillator.start(start);
  oscillator.stop(start + seconds);
}

function setUpPage() {
  for (let row = 0; row < rows; ++row) screen.appendChild(document.createElement('div'));
  drawCells(new Uint32Array(rows * columns).fill((7 << foregroundShift) | 0x20));
  typing.value = sentinel;
  document.addEventListener('keydown', onKeyDown);
  document.addEventListener('paste', onPaste);
  document.addEventListener('copy', onCopy);
  typing.addEventListener('input', onTypingInput);
  typing.addEventListener('compositionstart', () => { composing = true; });
  typing.addEventListener('compositionend', () => {
    composing = false;
    takeTypedText();
  });
  skipLink.addEventListener('click', (event) => {
    event.preventDefault();
    document.getElementById('case-reference').focus();
  });
  window.addEventListener('beforeunload', (event) => {
    if (!calculating) return;
    event.preventDefault();
    event.returnValue = '';
  });
  // A touch on the grid brings up the system keyboard; a mouse may select text to copy.
  grid.addEventListener('click', (event) => {
    if (event.pointerType !== 'mouse') typing.focus({ preventScroll: true });
  });
  for (const button of document.querySelectorAll('#keys button')) {
    button.addEventListener('pointerdown', (event) => event.preventDefault());  // keeps the focus where it is
    button.addEventListener('click', onScreenKey);
  }
  if ('serviceWorker' in navigator) {
    watchForUpdates();
    navigator.serviceWorker.register('sw.js');
  }
}

window.korvanexPage = {
  present(cells, cursorRow, cursorColumn, cursorShape, border) {
    drawCells(cells);
    placeCursor(cursorRow, cursorColumn, cursorShape);
    document.body.className = `border${border}`;
  },

  wantKey() {
    keyWanted = true;
    queueMicrotask(wake);
  },

  takeBreak() {
    const pressed = breakPressed;
    breakPressed = false;
    return pressed;
  },

  sleep(milliseconds) {
    setTimeout(() => core._korvanex_pause_ended(), milliseconds);
  },

  // Told before each question is read.
  asking(kind) {
    const answer = answerKinds[kind];
    typing.inputMode = keyboardOfAnswer[answer];
    calculating = answer !== 'menu';
  },

  // Two tones, 1000 Hz and 500 Hz, of 55 ms each.
  beep() {
    audio = audio || new AudioContext();
    if (audio.state === 'suspended') audio.resume();
    const start = audio.currentTime;
    tone(audio, 1000, start, 0.055);
    tone(audio, 500, start + 0.055, 0.055);
  },

  // The focus stays where it was: a stray Enter must not start a new run
  // over the last screen.
  ended(status) {
    runEnded = true;
    calculating = false;
    stopBlinking();
    screen.dataset.exitStatus = status;
    pageStatus.textContent = 'The program has ended.';
    startAgainButton.hidden = false;
  },

};

function startAgain() {
  startAgainButton.hidden = true;
  pageStatus.textContent = '';
  delete screen.dataset.exitStatus;
  typedAhead.length = 0;
  breakPressed = false;
  keyWanted = false;
  runEnded = false;
  startAgainButton.blur();
  core._korvanex_start_again();
}

setUpPage();
startAgainButton.addEventListener('click', startAgain);
// The program starts from the module's main once the module is made.
korvanexCore({ noInitialRun: true }).then((made) => {
  core = made;
  window.korvanexRecord.connect((text) => callWithText('korvanex_check_case_reference', text));
  core._main();
});
