#pragma once
// eval.h: the meaning of the program tree.
//
// The top-level sequence runs here, one element after another, in a table made by its first define (none before).
// Each element other than a define is compiled (code.h) and run by the loop of vm.h; so is the value of a define.
// Every value that comes back is owned by the caller (cell.h); an error ends the run through fail.
//
// Calls in tail position reuse their caller's frame: the chosen branch of if, the result expression of the chosen
// cond clause, the expression that eval evaluates, and the last element of a function body when it is not a define
// form. So a loop written as a tail call runs in constant space, however long it runs.

#include "cell/cell.h"

namespace cellisp {

// Registers the built-ins, reads the whole `text` and evaluates its top-level sequence. Returns the value of the
// last expression that is not a define form, owned by the caller.
// REQUIRES: `text` is NUL-terminated and outlives every cell of the run.
Cell* run_program(const char* text);

// Evaluates the elements of the top-level sequence `list` (borrowed) in order, handling define forms, and returns
// the value of the last element that is not one, owned by the caller. Each element becomes the current expression
// before it is handled.
Cell* eval_sequence(Cell* list);

// True for a define form: a Pair whose head is the word define. Only a sequence gives it its meaning.
inline bool is_define_form(const Cell* expression) {
    return is_pair(expression) && pair_head(expression)->kind == CellKind::DefineMark;
}

}  // namespace cellisp
