#pragma once
// builtin_table.h: the 21 built-in operations, their fixed order, and what each does to values.
//
// A call of a built-in is compiled (eval/compile.cpp): the compiler checks its argument count, has its arguments
// evaluated from the first to the last, and then hands the values to the operation below. An operation checks the
// kinds of the values it is given, takes them (each value is one reference, which the operation releases or makes
// part of its result) and returns a fresh value owned by the caller; an error ends the run through fail. if, cond,
// eval, lambda and quote are compiled into steps of their own and have no operation here.

#include <cstdint>

#include "cell/cell.h"
#include "driver/fail.h"

namespace cellisp {

// The built-ins in their fixed order, which is the order of the names below and of the builtin table. Every use
// of an entry goes by its name here, never by a number.
// The ids and the names are laid out alike, so that each name is found beside its id.
// clang-format off
enum class BuiltinId : int {
    Plus, Minus, Times, Divide, Greater, Less, GreaterEqual, LessEqual, NotEqual, Equal, Lambda,
    Cond, If, Cons, Car, Cdr, Null, List, Quote, Spy, Eval,
};

constexpr int builtin_count = 21;

// The names, in the order of BuiltinId; the cells and the messages refer to these very texts.
inline constexpr const char* builtin_names[builtin_count] = {
    "+", "-", "*", "/", ">", "<", ">=", "<=", "!=", "=", "lambda",
    "cond", "if", "cons", "car", "cdr", "null?", "list", "quote", "spy", "eval",
};
// clang-format on
static_assert(static_cast<int>(BuiltinId::Eval) + 1 == builtin_count, "one name for each BuiltinId");

// The entry's name.
inline const char* builtin_name_of(BuiltinId id) { return builtin_names[static_cast<int>(id)]; }

inline bool is_comparison(BuiltinId id) { return id >= BuiltinId::Greater && id <= BuiltinId::Equal; }

// The builtin table: one Builtin cell per operation, made by register_builtins before the source text is read and
// permanent from then on. nullptr before that.
Cell* builtin_cell(BuiltinId id);

// Fills the builtin table. Called once, first thing in a run.
void register_builtins();

// What + - * or / (`id`) makes of two numbers, wrapping around; / by zero ends the run with "Divided by zero\n",
// status 7. Arithmetic is done on unsigned 32-bit values, which wrap by definition, and read back as signed.
inline std::int32_t combine(BuiltinId id, std::int32_t x, std::int32_t y) {
    const auto a = static_cast<std::uint32_t>(x), b = static_cast<std::uint32_t>(y);
    switch (id) {
        case BuiltinId::Plus: return static_cast<std::int32_t>(a + b);
        case BuiltinId::Minus: return static_cast<std::int32_t>(a - b);
        case BuiltinId::Times: return static_cast<std::int32_t>(a * b);
        default: break;
    }
    if (y == 0) fail(msg::divided_by_zero, 7);
    // Division truncates toward zero. Dividing by -1 is negation, which wraps: -2147483648 / -1 is -2147483648.
    return y == -1 ? static_cast<std::int32_t>(0u - a) : x / y;
}

// Whether the comparison `id` holds of two numbers.
inline bool holds(BuiltinId id, std::int32_t x, std::int32_t y) {
    switch (id) {
        case BuiltinId::Greater: return x > y;
        case BuiltinId::Less: return x < y;
        case BuiltinId::GreaterEqual: return x >= y;
        case BuiltinId::LessEqual: return x <= y;
        case BuiltinId::NotEqual: return x != y;
        default: return x == y;
    }
}
// + - * / of two Integers (`id` says which), wrapping around; either value of another kind ends the run with the
// operation's "Wrong type of argument" message, status 6, and / by zero with "Divided by zero\n", status 7.
Cell* arithmetic(BuiltinId id, Cell* a, Cell* b);
// (- a): the negation of an Integer, wrapping around.
Cell* negate(Cell* a);
// Whether the comparison `id` holds of two Integers; another kind ends the run with "Wrong type of arguments in "
// and the comparison's name, status 6.
bool compare(BuiltinId id, Cell* a, Cell* b);
// The Integer 1 or 0.
inline Cell* truth(bool value) { return new_integer(value ? 1 : 0); }

Cell* car_of(Cell* value);
Cell* cdr_of(Cell* value);
// 1 for Nil, 0 for a Pair; any other kind ends the run.
Cell* null_test(Cell* value);
// A new list of the `count` values at `values`, in order.
Cell* list_of(Cell** values, long count);
// Prints the value and a line break; returns it.
Cell* spy(Cell* value);

}  // namespace cellisp
