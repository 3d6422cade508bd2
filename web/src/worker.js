// worker.js: runs the playground's programs, one at a time, off the page's thread.
//
// The page makes this worker from one string: the interpreter module's JavaScript (createCellisp), the module's
// WebAssembly as base64 (CELLISP_WASM), then this file. A page opened from the disk can start a worker only from
// such a string, and can fetch nothing beside it.
//
// Messages in: {program: string}. Messages out, for each run: {output: Uint8Array} as standard output is written,
// then {done: true, status, failureAt, cut, milliseconds}. status is the exit status; failureAt is the offset in
// bytes (UTF-8) of the failed expression in the program, or -1; cut says that output past outputLimit was dropped.
// Each run has a fresh instance of the module, as each run of the command-line program is a fresh process; the
// compiled module is kept, so that only the first run pays for compiling it.
/* global createCellisp, CELLISP_WASM */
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

// Standard output, passed on in pieces: every 64 KiB, and while a long run prints, every postEvery milliseconds.
function makeOutput() {
  const output = {buffer: new Uint8Array(65536), used: 0, total: 0, cut: false, posted: performance.now()};
  output.flush = () => {
    if (output.used > 0) self.postMessage({output: output.buffer.slice(0, output.used)});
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

function run(program) {
  const output = makeOutput();
  let status = null;
  let failureAt = -1;
  const started = performance.now();
  const settings = {
    instantiateWasm(imports, receive) {
      const instance = new WebAssembly.Instance(compiledModule(), imports);
      receive(instance, compiledModule());
      return instance.exports;
    },
    stdin: () => null,  // the final wait reads one character: input has ended
    stdout: output.write,
    stderr: () => {},
    print: () => {},
    printErr: () => {},
    onFailureAt: (offset) => { failureAt = offset; },
    onExit: (code) => { status = code; },
  };
  createCellisp(settings).then((module) => {
    module.FS.writeFile('/program.lsp', new TextEncoder().encode(program));
    let trouble = null;
    try {
      module.callMain(['/program.lsp']);
    } catch (thrown) {
      // The status of a run that ends after the engine's stack ran out comes back as a thrown ExitStatus.
      if (status === null) trouble = thrown;
    }
    output.flush();
    const milliseconds = performance.now() - started;
    if (status === null) {
      self.postMessage({done: true, status: null, error: String(trouble), failureAt: -1, cut: output.cut, milliseconds});
    } else {
      self.postMessage({done: true, status, failureAt, cut: output.cut, milliseconds});
    }
  }, (reason) => {
    self.postMessage({done: true, status: null, error: String(reason), failureAt: -1, cut: false, milliseconds: 0});
  });
}

self.onmessage = (event) => run(event.data.program);
