// eval.cpp: the top level: its sequence and its define forms.

#include "eval/eval.h"

#include "builtins/builtin_table.h"
#include "driver/fail.h"
#include "env/binding_table.h"
#include "eval/code.h"
#include "eval/vm.h"
#include "reader/reader.h"

namespace cellisp {
namespace {

// The program tree, kept for the whole run: values and Functions share its cells. Volatile, so that the store that
// keeps the tree reachable for leak checkers is not optimised away.
Cell* volatile program_tree = nullptr;

// The value of `expression` in `table` (borrowed, or nullptr), owned by the caller.
Cell* evaluate(Cell* expression, BindingTable* table) {
    Code* code = compile_expression(expression);
    Cell* value = execute(code, table);
    code_release(code);
    return value;
}

// The work of a define form whose arguments are `args`: evaluates the second argument in `table` and binds the
// first to it there. The value is evaluated before the name is bound: (define x (+ x 1)) sees the old x.
void define_binding(Cell* args, BindingTable* table) {
    Cell* rest = tail_of(args);  // (define) fails here with "Must be CONS"
    if (!is_pair(rest) || !is_nil(pair_tail(rest))) fail(msg::define_syntax, 9);
    table_insert(table, pair_head(args), evaluate(pair_head(rest), table));
}

}  // namespace

Cell* run_program(const char* text) {
    register_builtins();
    program_tree = read_program(text);
    return eval_sequence(program_tree);
}

Cell* eval_sequence(Cell* list) {
    BindingTable* table = nullptr;  // made by the first define
    Cell* value = nullptr;          // only the last value is kept
    for (;;) {
        Cell* expression = head_of(list);  // a Nil sequence fails here with "Must be CONS"
        set_current_expression(expression);
        Cell* rest = pair_tail(list);
        if (is_define_form(expression)) {
            if (table == nullptr) table = table_new();
            define_binding(pair_tail(expression), table);
        } else {
            if (value != nullptr) release_value(value);
            value = evaluate(expression, table);
        }
        if (is_nil(rest)) break;
        list = rest;
    }
    if (value == nullptr) {
        set_current_expression(nullptr);
        fail(msg::nothing_called, 8);
    }
    table_release(table);
    return value;
}

}  // namespace cellisp
