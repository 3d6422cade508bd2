// lists.cpp: car, cdr, null? and list, on values already evaluated.

#include "builtins/builtin_table.h"
#include "driver/fail.h"

namespace cellisp {

Cell* car_of(Cell* value) {
    if (!is_pair(value)) fail(msg::car_type, 6);
    Cell* first = copy_value(pair_head(value));  // taken before value goes: it may hold the only other reference
    release_value(value);
    return first;
}

Cell* cdr_of(Cell* value) {
    if (!is_pair(value)) fail(msg::cdr_type, 6);
    Cell* rest = copy_value(pair_tail(value));
    release_value(value);
    return rest;
}

Cell* null_test(Cell* value) {
    if (!is_nil(value) && !is_pair(value)) fail(msg::null_type, 6);
    const bool empty = is_nil(value);
    release_value(value);
    return truth(empty);
}

// Built from the last value to the first, so that each Pair is complete when it is made.
Cell* list_of(Cell** values, long count) {
    Cell* list = new_cell(CellKind::Nil);
    for (long i = count - 1; i >= 0; --i) list = new_pair(values[i], list);
    return list;
}

}  // namespace cellisp
