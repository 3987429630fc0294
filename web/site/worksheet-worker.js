'use strict';
// The worksheet's work off the page's thread: the range and the GUM, or
// Monte Carlo (whose whole result holds the range and the GUM again). The
// page sends the compiled core once, { module }, then a job at a time,
// { job, work: 'methods' or 'monte-carlo', request, chunksPerReport }, and
// hears back, each message with its job: for the methods { kind: 'methods',
// shown, charts }; for Monte Carlo { kind: 'progress', done, chunks } every
// chunksPerReport chunks, or { kind: 'progress', trials } as a run until the
// figures are stable goes, and { kind: 'finished', result, shown,
// histograms, charts } at the end. A job runs to its end: the page ends a worker whose job is no
// longer wanted.
importScripts('korvanex.js');

let core = null;

function instantiated(module) {
  return korvanexCore({
    noInitialRun: true,
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance));
      return {};
    },
  });
}

// The request's text in the core's memory for one call.
function withRequest(request, call) {
  const bytes = new TextEncoder().encode(request);
  const pointer = core._malloc(bytes.length + 1);
  core.HEAPU8.set(bytes, pointer);
  try {
    return call(pointer, bytes.length);
  } finally {
    core._free(pointer);
  }
}

function methods({ job, request }) {
  const { shown, charts } = JSON.parse(core.UTF8ToString(withRequest(request, core._worksheet_methods)));
  postMessage({ job, kind: 'methods', shown, charts });
}

// A run of so many trials in chunks, with its progress; a run until the
// figures are stable at once, the core telling the trials so far.
function monteCarlo({ job, request, chunksPerReport }) {
  withRequest(request, core._worksheet_start);
  const chunks = core._worksheet_chunks();
  if (chunks === 0) {
    core.adaptiveProgress = (trials) => postMessage({ job, kind: 'progress', trials });
    core._worksheet_run_adaptive();
  }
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
    (data.work === 'methods' ? methods : monteCarlo)(data);
  } catch (error) {
    postMessage({ job: data.job, kind: 'failed', message: String(error.message ?? error) });
  }
});
