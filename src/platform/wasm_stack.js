// wasm_stack.js: the end of a run whose engine stack ran out, in the WebAssembly build (put before the module's own
// JavaScript with --pre-js, in Node and in the browser alike).
//
// The engine runs the module's calls on a stack of its own, whose size the module cannot see. When a deep
// recursion exhausts it, the engine throws an exception out of the module (V8: a RangeError, "Maximum call stack
// size exceeded"; Firefox: an InternalError, "too much recursion"), which would end the run as a script error. It
// reaches the module's `quit` instead; there the module's stack pointer is put back at its base and
// cellisp_engine_stack_exhausted ends the run as the stack check does: "Recursion too deep", the current expression,
// status 2. Should the report itself exhaust the stack again (printing a very deep current expression), the next
// call cuts it short with the failure's status, as the stack check does there too.
// Every other way out keeps the module's usual behaviour: in Node the process (or its thread) ends with the status;
// elsewhere the status is thrown back to the module, which hands it to Module.onExit.

function cellispIsEngineStackExhausted(thrown) {
  return (thrown instanceof RangeError && /stack/i.test(String(thrown.message))) ||
         (thrown !== null && typeof thrown === 'object' && thrown.name === 'InternalError');
}

Module['quit'] = function (status, thrown) {
  if (cellispIsEngineStackExhausted(thrown)) {
    for (;;) {
      try {
        stackRestore(_cellisp_stack_base());
        _cellisp_engine_stack_exhausted();  // ends the run: does not come back
      } catch (again) {
        if (!cellispIsEngineStackExhausted(again)) throw again;
      }
    }
  }
  if (ENVIRONMENT_IS_NODE) {
    if (!(thrown instanceof ExitStatus)) err('exiting due to exception: ' + thrown);
    process.exit(status);
  }
  throw thrown;
};
