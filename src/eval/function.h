#pragma once
// function.h: lambda, the built-in that makes a Function.
//
// (lambda params body...) needs at least two arguments, or fails with "Wrong number of arguments in lambda\n",
// status 5; params must be Nil or a list, or it fails with "Second argument of lambda must be list of formal
// parameters\n", status 9. These checks are compiled with the form (compile.cpp); nothing in params or body is
// evaluated or checked before a call. The Function made sees a snapshot of the bindings in force where the lambda
// was evaluated, and its body is compiled once, for every Function the same form makes.

#include "cell/cell.h"
#include "eval/code.h"

namespace cellisp {

// A new Function of the body `body` (borrowed: it takes a reference of its own), seeing `snapshot` (taken: a
// table that never changes again, or nullptr). Owned by the caller. It holds references to the lambda form's
// parameter list and body, so the cells its Code refers to live as long as it does.
Cell* make_function(Code* body, BindingTable* snapshot);

}  // namespace cellisp
