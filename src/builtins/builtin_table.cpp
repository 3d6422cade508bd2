// builtin_table.cpp: the table of built-in operations.

#include "builtins/builtin_table.h"

namespace cellisp {

namespace {

Cell* builtin_cells[builtin_count] = {};  // in BuiltinId order; written only by register_builtins

}  // namespace

void register_builtins() {
    for (int i = 0; i < builtin_count; ++i) {
        Cell* cell = new_builtin(builtin_names[i], i);
        make_permanent(cell);
        builtin_cells[i] = cell;
    }
}

Cell* builtin_cell(BuiltinId id) { return builtin_cells[static_cast<int>(id)]; }

}  // namespace cellisp
