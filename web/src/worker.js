// worker.js: runs the playground's programs, one at a time, off the page's thread.
//
// The page makes this worker from one string: the interpreter module's JavaScript (createCellisp), the module's
// WebAssembly as base64 (CELLISP_WASM), the programs to warm up with (CELLISP_WARM_UP), then this file. A page opened from the disk can start a worker only from
// such a string, and can fetch nothing beside it.
//
// Messages in: {program: string}. Messages out, for each run: {output: Uint8Array} as standard output is written,
// then {done: true, status, failureAt, cut}. status is the exit status (null, with `error`, if the module failed
// in a way of its own); failureAt is the offset in bytes (UTF-8) of the failed expression in the program, or -1;
// cut says that output past outputLimit was dropped.
//
// Each run has a fresh instance of the module, as each run of the command-line program is a fresh process. The
// compiled module is kept, and the instance for the next run is made while the worker waits for it.
/* global createCellisp, CELLISP_WASM, CELLISP_WARM_UP */
'use strict';

const outputLimit = 16 * 1024 * 1024;  // what the page shows of a run that never stops printing
const postEvery = 100;  // milliseconds between the pieces of output sent while a run goes on

let compiled = null;

function compiledModule() {
  if (compiled === null) {
    const text = atob(CELLISP_WASM);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    compiled = new WebAssembly.Module(bytes);
  }
  return compiled;
}

// Standard output, passed on through send in pieces: every 64 KiB, and every postEvery milliseconds while a long
// run prints.
function makeOutput(send) {
  const output = {buffer: new Uint8Array(65536), used: 0, total: 0, cut: false, posted: performance.now()};
  output.flush = () => {
    if (output.used > 0) send({output: output.buffer.slice(0, output.used)});
    output.used = 0;
    output.posted = performance.now();
  };
  output.write = (byte) => {
    if (output.total >= outputLimit) {
      output.cut = true;
      return;
    }
    output.buffer[output.used++] = byte;
    ++output.total;
    if (output.used === output.buffer.length ||
        ((output.used & 1023) === 0 && performance.now() - output.posted > postEvery)) {
      output.flush();
    }
  };
  return output;
}

// A fresh instance of the module, ready to run: a promise of {module, run}, where run is filled in by runProgram.
function prepareInstance() {
  const instance = {module: null, run: null};
  const settings = {
    instantiateWasm(imports, receive) {
      const made = new WebAssembly.Instance(compiledModule(), imports);
      receive(made, compiledModule());
      return made.exports;
    },
    stdin: () => null,  // the final wait reads one character: input has ended
    stdout: (byte) => instance.run.output.write(byte),
    stderr: () => {},
    print: () => {},
    printErr: () => {},
    onFailureAt: (offset) => { instance.run.failureAt = offset; },
    onExit: (code) => { instance.run.status = code; },
  };
  return createCellisp(settings).then((module) => {
    instance.module = module;
    return instance;
  });
}

let next = prepareInstance();

// Runs `program` in the next instance and sends what the page is to see through send(message); then makes the
// instance for the run after it.
function runProgram(program, send) {
  next.then((instance) => {
    const run = {output: makeOutput(send), status: null, failureAt: -1};
    instance.run = run;
    let trouble = null;
    try {
      instance.module.FS.writeFile('/program.lsp', new TextEncoder().encode(program));
      instance.module.callMain(['/program.lsp']);
    } catch (thrown) {
      // A run that ends after the engine's stack ran out hands back its status as a thrown ExitStatus.
      if (run.status === null) trouble = thrown;
    }
    run.output.flush();
    if (run.status === null) {
      send({done: true, status: null, error: String(trouble), failureAt: -1, cut: run.output.cut});
    } else {
      send({done: true, status: run.status, failureAt: run.failureAt, cut: run.output.cut});
    }
  }, (reason) => {
    send({done: true, status: null, error: String(reason), failureAt: -1, cut: false});
  });
  next = next.then(prepareInstance, prepareInstance);
}

self.onmessage = (event) => runProgram(event.data.program, (message) => self.postMessage(message));

// The engine first runs the module's code unoptimised and optimises a function once it has run for a while, so the
// first program would run at half speed. While the page opens, the worker runs the example programs outside
// examples/errors/ (CELLISP_WARM_UP, put in by the build), whose output goes nowhere, so that the engine has
// optimised the interpreter before the first real run: the programs that the native profile-guided build is
// trained on.
for (const program of CELLISP_WARM_UP) runProgram(program, () => {});
