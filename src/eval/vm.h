#pragma once
// vm.h: the loop that runs compiled code.
//
// The loop keeps its own stack of values and its own stack of frames, so that a call of a user function, and the
// evaluation of a built-in's arguments, take no level of the machine's stack: recursion is as deep as memory
// allows, up to frame_limit calls, whatever the platform.

#include <cstddef>

#include "cell/cell.h"
#include "eval/code.h"

namespace cellisp {

// The most frames the loop holds at once. Each frame is a call still to return (or an eval still to finish); past
// this the run ends with "Recursion too deep\n", status 2. It bounds the memory a runaway recursion takes (a
// frame, its slots and its caller's temporaries are a few dozen bytes) well inside what every platform that the
// interpreter runs on can give, 32-bit ones included, while a recursion ten million calls deep still runs.
constexpr std::size_t frame_limit = std::size_t{1} << 24;

// Runs `code` (an expression, borrowed) with its names in `table` (borrowed, or nullptr) and returns its value,
// owned by the caller. An error ends the run through fail.
Cell* execute(Code* code, BindingTable* table);

}  // namespace cellisp
