#pragma once
// function.h: lambda, the built-in that makes a Function.
//
// A Function holds references to its parameter list and body (cells of the tree, or of a value that `eval` ran)
// and a snapshot of the bindings in force where the lambda was evaluated. The evaluator calls it (eval.h).

#include "cell/cell.h"

namespace cellisp {

// (lambda params body...): a new Function, owned by the caller. At least two arguments, or "Wrong number of
// arguments in lambda\n", status 5; params Nil or a Pair, or "Second argument of lambda must be list of formal
// parameters\n", status 9. Nothing in params or body is evaluated or checked yet.
Cell* builtin_lambda(Cell* args, BindingTable* table);

}  // namespace cellisp
