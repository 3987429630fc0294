'use strict';
// The page's case record: the program hands over each entry (korvanex.js
// calls korvanexRecord), the page keeps them in memory for the session and
// offers them as one text file to download and as a print view, which
// always holds the whole record, however the page is printed. The case
// reference comes from the field beside the buttons when an entry is written;
// the program's own rule (the terminal edition's for --case) checks it as it
// is typed, and what the rule leaves out goes from the field at once.
// Nothing is stored in the browser or sent anywhere, so the page asks before
// it is left while entries have not been downloaded.

(() => {
  const caseField = document.getElementById('case-reference');
  const caseNote = document.getElementById('case-reference-note');
  const downloadButton = document.getElementById('record-download');
  const printButton = document.getElementById('record-print');
  const status = document.getElementById('record-status');
  const printView = document.getElementById('record-print-view');

  const entries = [];
  let downloaded = 0;
  let checkInCore = null;  // the program's own check, once page.js has made its module

  const pad = (number) => String(number).padStart(2, '0');

  function localDate(date) {
    return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
  }

  // ISO 8601 with the UTC offset: 2026-12-22T14:05:09+01:00.
  function localTime(date) {
    const offset = -date.getTimezoneOffset();
    const sign = offset < 0 ? '-' : '+';
    const hours = pad(Math.floor(Math.abs(offset) / 60));
    const minutes = pad(Math.abs(offset) % 60);
    const clock = `${pad(date.getHours())}:${pad(date.getMinutes())}:${pad(date.getSeconds())}`;
    return `${localDate(date)}T${clock}${sign}${hours}:${minutes}`;
  }

  function recordText() {
    return entries.join('');
  }

  function showStatus() {
    const waiting = entries.length - downloaded;
    const count = entries.length === 1 ? '1 entry' : `${entries.length} entries`;
    status.textContent = entries.length === 0 ? 'No entries yet'
      : waiting === 0 ? `${count}, all downloaded` : `${count}, ${waiting} not downloaded`;
    downloadButton.disabled = entries.length === 0;
    printButton.disabled = entries.length === 0;
  }

  function download() {
    const file = new Blob([recordText()], { type: 'text/plain;charset=utf-8' });
    const link = document.createElement('a');
    link.href = URL.createObjectURL(file);
    link.download = `korvanex-record-${localDate(new Date())}.txt`;
    link.click();
    URL.revokeObjectURL(link.href);
    downloaded = entries.length;
    showStatus();
  }

  function showInPrintView() {
    printView.textContent = entries.length === 0 ? 'No entries yet\n' : recordText();
  }

  // A pointer's click leaves the keys to the program, as the key row does; a
  // button pressed from the keyboard keeps the focus, as buttons do.
  function givingKeysBack(action) {
    return (event) => {
      if (event.detail > 0) event.currentTarget.blur();
      action();
    };
  }

  // Before the program has started, the entry's own check is enough.
  function checkCaseReference() {
    checkInCore?.(caseField.value);
  }

  downloadButton.addEventListener('click', givingKeysBack(download));
  printButton.addEventListener('click', givingKeysBack(() => window.print()));
  caseField.addEventListener('input', checkCaseReference);
  window.addEventListener('beforeunload', (event) => {
    if (downloaded === entries.length) return;
    event.preventDefault();
    event.returnValue = '';
  });
  showStatus();
  showInPrintView();

  window.korvanexRecord = {
    // The rule is the program's: its module checks the field from now on.
    connect(check) {
      checkInCore = check;
    },

    localTime() {
      return localTime(new Date());
    },

    caseReference() {
      return caseField.value;
    },

    caseReferenceChecked(kept, problem) {
      if (kept !== caseField.value) caseField.value = kept;
      caseNote.textContent = problem ? `Left out: the case reference ${problem}.` : '';
    },

    add(entry) {
      entries.push(entry);
      showStatus();
      showInPrintView();
    },
  };
})();
