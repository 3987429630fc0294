'use strict';
// The worksheet's Monte Carlo, off the page's thread (the page shows the
// range and GUM itself; the run works them out again for its whole result).
// The page sends the compiled core once, { module }, then a request at a
// time, { job, request, chunksPerReport }, and hears back, each message with
// its job: { kind: 'progress', done, chunks } every chunksPerReport chunks,
// and { kind: 'finished', result, shown, histograms } at the end. A job runs
// to its end: the page ends a worker whose job is no longer wanted.
importScripts('worksheet-core.js');

let core = null;

function instantiated(module) {
  return korvanexWorksheetCore({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance));
      return {};
    },
  });
}

function start(request) {
  const bytes = new TextEncoder().encode(request);
  const pointer = core._malloc(bytes.length + 1);
  core.HEAPU8.set(bytes, pointer);
  try {
    core._worksheet_start(pointer, bytes.length);
  } finally {
    core._free(pointer);
  }
}

function work({ job, request, chunksPerReport }) {
  start(request);
  const chunks = core._worksheet_chunks();
  for (let first = 0; first < chunks; first += chunksPerReport) {
    const last = Math.min(chunks, first + chunksPerReport);
    core._worksheet_run(first, last);
    postMessage({ job, kind: 'progress', done: last, chunks });
  }
  const finished = JSON.parse(core.UTF8ToString(core._worksheet_finish()));
  postMessage({ job, kind: 'finished', ...finished });
}

let ready = null;
self.addEventListener('message', async ({ data }) => {
  if (data.module !== undefined) {
    // The calculations are made once, here, rather than in the first job.
    ready = instantiated(data.module).then((made) => {
      core = made;
      core._worksheet_catalogue();
    });
    return;
  }
  try {
    await ready;
    work(data);
  } catch (error) {
    postMessage({ job: data.job, kind: 'failed', message: String(error.message ?? error) });
  }
});
