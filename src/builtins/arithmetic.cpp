// arithmetic.cpp: + - * / and the six comparisons, on 32-bit integers that wrap around.

#include <cstdint>

#include "builtins/builtin_table.h"
#include "driver/fail.h"

namespace cellisp {
namespace {

// Arithmetic is done on unsigned 32-bit values, which wrap by definition, and read back as signed.
std::int32_t wrap(std::uint32_t value) { return static_cast<std::int32_t>(value); }
std::uint32_t bits(std::int32_t value) { return static_cast<std::uint32_t>(value); }

const char* type_message(BuiltinId id) {
    switch (id) {
        case BuiltinId::Plus: return msg::plus_type;
        case BuiltinId::Minus: return msg::minus_type;
        case BuiltinId::Times: return msg::times_type;
        default: return msg::divide_type;
    }
}

}  // namespace

Cell* arithmetic(BuiltinId id, Cell* a, Cell* b) {
    if (a->kind != CellKind::Integer || b->kind != CellKind::Integer) fail(type_message(id), 6);
    const std::int32_t x = integer_value(a), y = integer_value(b);
    release_value(a);
    release_value(b);
    switch (id) {
        case BuiltinId::Plus: return new_integer(wrap(bits(x) + bits(y)));
        case BuiltinId::Minus: return new_integer(wrap(bits(x) - bits(y)));
        case BuiltinId::Times: return new_integer(wrap(bits(x) * bits(y)));
        default: break;
    }
    if (y == 0) fail(msg::divided_by_zero, 7);
    // Division truncates toward zero. Dividing by -1 is negation, which wraps: -2147483648 / -1 is -2147483648.
    return new_integer(y == -1 ? wrap(0u - bits(x)) : x / y);
}

Cell* negate(Cell* a) {
    if (a->kind != CellKind::Integer) fail(msg::minus_type, 6);
    const std::int32_t x = integer_value(a);
    release_value(a);
    return new_integer(wrap(0u - bits(x)));  // the negation of -2147483648 is itself
}

bool compare(BuiltinId id, Cell* a, Cell* b) {
    if (a->kind != CellKind::Integer || b->kind != CellKind::Integer) {
        fail_named(msg::named_type, builtin_name_of(id), 6);
    }
    const std::int32_t x = integer_value(a), y = integer_value(b);
    release_value(a);
    release_value(b);
    switch (id) {
        case BuiltinId::Greater: return x > y;
        case BuiltinId::Less: return x < y;
        case BuiltinId::GreaterEqual: return x >= y;
        case BuiltinId::LessEqual: return x <= y;
        case BuiltinId::NotEqual: return x != y;
        default: return x == y;
    }
}

}  // namespace cellisp
