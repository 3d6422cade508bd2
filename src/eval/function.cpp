// function.cpp: making a Function.

#include "eval/function.h"

namespace cellisp {

Cell* make_function(Code* body, BindingTable* snapshot) {
    Cell* args = body->lambda_args;
    return new_function(code_share(body), copy_value(pair_head(args)), snapshot, copy_value(pair_tail(args)));
}

}  // namespace cellisp
