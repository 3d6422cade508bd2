// arithmetic.cpp: + - * / and the six comparisons, on 32-bit integers that wrap around.

#include <cstdint>

#include "builtins/builtin_table.h"
#include "driver/fail.h"

namespace cellisp {
namespace {

// Gives each of + - and * its own message; every other id gets the message of /.
const char* type_message(BuiltinId id) {
    switch (id) {
        case BuiltinId::Plus: return msg::plus_type;
        case BuiltinId::Minus: return msg::minus_type;
        case BuiltinId::Times: return msg::times_type;
        default: return msg::divide_type;
    }
}

}  // namespace

// Both kinds are checked before either value is read. The integers are copied out first, then both
// arguments are released, so the result holds no reference to them.
Cell* arithmetic(BuiltinId id, Cell* a, Cell* b) {
    if (a->kind != CellKind::Integer || b->kind != CellKind::Integer) fail(type_message(id), 6);
    const std::int32_t x = integer_value(a), y = integer_value(b);
    release_value(a);
    release_value(b);
    return new_integer(combine(id, x, y));
}

// Computed as 0 - x through combine, so it wraps exactly as binary minus does.
Cell* negate(Cell* a) {
    if (a->kind != CellKind::Integer) fail(msg::minus_type, 6);
    const std::int32_t x = integer_value(a);
    release_value(a);
    return new_integer(combine(BuiltinId::Minus, 0, x));  // the negation of -2147483648 is itself
}

// Returns a bool rather than a cell; a caller turns it into 1 or 0 with truth. A type error names
// the comparison, for example ">=".
bool compare(BuiltinId id, Cell* a, Cell* b) {
    if (a->kind != CellKind::Integer || b->kind != CellKind::Integer) {
        fail_named(msg::named_type, builtin_name_of(id), 6);
    }
    const std::int32_t x = integer_value(a), y = integer_value(b);
    release_value(a);
    release_value(b);
    return holds(id, x, y);
}

}  // namespace cellisp
