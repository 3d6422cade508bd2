// wasm_node.js: the Node program's start (put before the module's own JavaScript with --pre-js, in the Node build).
//
// Node's main thread gives the engine a stack of about a megabyte, a few thousand levels of recursion. So the main
// thread only starts this same file again on a thread whose stack is as large as the command-line program's, waits
// for it and ends with its status; that thread runs the interpreter. The largest stack that can be had is taken.
// Standard input and output are the process's own (NODERAWFS), read and written directly from either thread.

// The module's own ENVIRONMENT_IS_NODE is not set yet where this runs.
if (typeof process === 'object' && typeof require === 'function') {
  var cellispThreads = require('worker_threads');
  if (cellispThreads.isMainThread) {
    // The main thread runs nothing: the module is never instantiated here.
    Module['noInitialRun'] = true;
    Module['instantiateWasm'] = function () { return {}; };
    var cellispStackSizes = [1024, 512, 256, 64];  // MiB, largest first
    var cellispStart = function (attempt) {
      var worker;
      try {
        worker = new cellispThreads.Worker(__filename, {
          workerData: process.argv.slice(2),
          resourceLimits: { stackSizeMb: cellispStackSizes[attempt] },
        });
      } catch (e) {
        if (attempt + 1 < cellispStackSizes.length) return cellispStart(attempt + 1);
        throw e;
      }
      worker.on('exit', function (status) { process.exitCode = status; });
      worker.on('error', function (e) {
        process.stderr.write('cellisp: ' + e + '\n');
        process.exitCode = 1;
      });
    };
    cellispStart(0);
  } else {
    Module['arguments'] = cellispThreads.workerData;
    // The module's file system reads every file at an offset of its own, which a pipe refuses: a file that is
    // not a regular one (a pipe, /dev/stdin) is read where it stands, as the C library reads it natively.
    Module['preRun'] = [function () {
      var open = FS.open;
      FS.open = function () {
        var stream = open.apply(this, arguments);
        if (stream.nfd !== undefined && !require('fs').fstatSync(stream.nfd).isFile()) stream.seekable = false;
        return stream;
      };
    }];
  }
}
