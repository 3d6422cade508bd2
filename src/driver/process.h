#pragma once
// process.h: the one reset between runs, for a harness that runs many programs in one process (the fuzzer).
//
// The interpreter runs one program per process, so each module keeps what a run holds in state of its own. This
// reset brings every module back to where a new process starts, but for the exit routine and the wait.

namespace cellisp {

// Makes the process ready for another run: gives back the memory the run held (all of it in a build that tracks
// memory, the pools' chunks otherwise) and forgets everything else it held. Cells that the last run left alive
// must never be touched again.
void reset_process();

}  // namespace cellisp
