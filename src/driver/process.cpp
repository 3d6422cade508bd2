// process.cpp: the reset between runs.

#include "driver/process.h"

#include "cell/memory.h"
#include "driver/fail.h"
#include "reader/reader.h"

namespace cellisp {

void reset_process() {
    forget_reading();
    forget_failure();
    reclaim_all_memory();
    fail_memory_after(-1);
}

}  // namespace cellisp
