#pragma once
// code.h: the compiled form of an expression or a function body, and the compiler that makes it.
//
// A Code is an array of instructions for the loop in vm.cpp, decided once from the tree: which built-in a call
// makes, where each name is found, which checks a form fails, which calls are in tail position. Its instructions
// push values on the evaluator's stack and pop them; every value there is one owned reference.
//
// Two kinds of Code, by where their names live:
// - A body (of a lambda form) keeps its names in slots of its frame: the parameters first, one slot for each,
//   then one for each other name the body defines. The frame also holds the call name, the Symbol that headed
//   the call (or none), and the Function, whose snapshot holds every other name.
// - An expression (a top-level element, or a value that eval runs) looks every name up in a table by name.
//
// Ownership. A Code is counted: each Function made by a lambda form holds a reference to its body's Code, and a
// Code holds one to the Code of each lambda form inside it. Instructions refer to cells of the tree they were
// compiled from without holding them: that tree outlives the Code (the program tree lives for the whole run; a
// value that eval runs is kept by the frame that runs it, and a Function keeps the body of its lambda form).
//
// Compiling evaluates nothing and fails only as any allocation or deep recursion may: a malformed form becomes a
// step that fails with its own message when it is run, at the moment the walk of the tree would have found it.

#include <cstdint>

#include "cell/cell.h"

namespace cellisp {

enum class Op : std::uint8_t {
    // Values. Each pushes one value.
    Constant,    // cell: a copy of it (a literal, or the argument of quote)
    NewNil,      // a new empty list
    Slot,        // a: a copy of the value in slot a, which is bound
    SlotOrName,  // a, cell: slot a if it is bound yet, else the name `cell` as Name finds it
    Name,        // cell: a Symbol: the call name's Function, or the snapshot's value
    TableName,   // cell: a Symbol: its value in the frame's table
    // Calls of user functions: the head's value is pushed and checked, then the arguments are pushed.
    CheckCall,        // b: the argument count (-1 - count when the list does not end in Nil), cell: the argument list:
                      // fails unless the value on top is a Function; runs the call's failing steps instead unless the
                      // Function takes exactly these arguments
    FunctionSlot,     // as Slot then CheckCall, for a name at the head of a call; cell: the call form
    FunctionOrName,   // as SlotOrName then CheckCall; an unknown name fails with "Unknown function call"
    FunctionName,     // as Name then CheckCall
    FunctionInTable,  // as TableName then CheckCall
    Call,             // a: the argument count, cell: the call name or nullptr
    TailCall,         // as Call, in tail position: the frame is reused
    Return,           // the value on top is the frame's value
    // Built-ins, on values already evaluated; `builtin` is the BuiltinId of an arithmetic or comparison.
    Arithmetic,  // pops two Integers, pushes their sum, difference, product or quotient
    Negate,
    Compare,            // pops two Integers, pushes 1 or 0
    JumpUnless,         // a: the jump; pops the test's value (an Integer) and jumps when it is 0
    CompareJumpUnless,  // a: the jump; pops two Integers and jumps when the comparison fails
    Jump,               // a: the jump, counted in instructions from this one
    // The commonest of the above on operands that are a bound slot and a literal Integer or another bound slot,
    // read in place: reading them has no effect, so the order of events is the same. b: the first operand's slot,
    // number: the second's value or slot. One instruction for each operation, in the order of BuiltinId, so that
    // the step is chosen by one dispatch.
    PlusSlotNumber,
    MinusSlotNumber,
    TimesSlotNumber,
    DivideSlotNumber,
    PlusSlotSlot,
    MinusSlotSlot,
    TimesSlotSlot,
    DivideSlotSlot,
    // a: the jump, taken when the comparison fails
    UnlessGreaterSlotNumber,
    UnlessLessSlotNumber,
    UnlessGreaterEqualSlotNumber,
    UnlessLessEqualSlotNumber,
    UnlessNotEqualSlotNumber,
    UnlessEqualSlotNumber,
    UnlessGreaterSlotSlot,
    UnlessLessSlotSlot,
    UnlessGreaterEqualSlotSlot,
    UnlessLessEqualSlotSlot,
    UnlessNotEqualSlotSlot,
    UnlessEqualSlotSlot,
    ReturnSlot,  // a: the slot whose value is the frame's
    Cons,
    Car,
    Cdr,
    IsNull,
    List,  // a: element count
    Spy,
    Lambda,    // code: the body's Code, which knows its lambda form
    Eval,      // pops the value and runs it as an expression; pushes its value
    TailEval,  // as Eval, in tail position
    // Sequences.
    SetCurrent,  // cell: the element about to run (or nullptr), for the failure report
    Define,      // a: slot; pops the value and binds it there
    Pop,         // releases the value on top
    Fail,        // text: the message, a: the status
    FailNamed,   // text: a format with one %s, b: the BuiltinId whose name fills it in, a: the status
    FailName,    // cell: a Symbol with an empty name, which is never bound; b: 1 at the head of a call
    Halt,        // the end of a run of the loop (vm.cpp)
};

struct Instruction {
    Op op;
    std::uint8_t builtin;  // a BuiltinId
    std::int32_t a;
    std::int32_t b;
    union {
        Cell* cell;
        const char* text;
        Code* code;
        std::intptr_t number;
    };
};

struct Code {
    std::uint32_t refs;
    bool is_body;                // a body (slots) or an expression (a table)
    bool params_in_place;        // the parameters are distinct names: argument i is slot i
    Cell* lambda_args;           // a body's lambda form, after the word lambda: its parameter list, then its body
    std::int32_t param_count;    // the parameter list's length
    std::int32_t good_params;    // how many parameters, from the first, are Symbols
    std::int32_t accepted;       // the argument count a call binds without failing: param_count, or INT32_MIN
                                 // (none) when a parameter is not a Symbol
    std::int32_t slot_count;     // the frame's slots: parameters and the names the body defines
    std::int32_t stack_needed;   // slots and temporaries at their most
    std::int32_t* param_slots;   // the slot of each parameter, -1 for none (an empty name); param_count of them
    Cell** slot_names;           // the canonical Symbol of each slot's name
    std::uint32_t slot_buckets;  // a bit for the bucket (symbol_bucket, modulo 32) of each slot's name, so that
                                 // a call name that no slot can have is known at once
    Instruction* instructions;
    std::int32_t instruction_count;
    Code** children;  // the Code of each lambda form inside, one reference each
    std::int32_t child_count;
};

// The body of a lambda form whose arguments are `lambda_args` (the parameter list, then the body), compiled.
// REQUIRES: the parameter list is Nil or a proper list.
// Owned by the caller (one reference).
Code* compile_body(Cell* lambda_args);

// `expression` compiled to run in a table, its value the frame's value; owned by the caller.
Code* compile_expression(Cell* expression);

// The steps of a call of a user function that fails: the first `evaluated` arguments of `args`, in order, then the
// failure (`message`, `status`). Compiled in the frame of `context`, the Code that holds the call; owned by the
// caller.
Code* compile_failing_call(const Code* context, Cell* args, long evaluated, const char* message, int status);

// Another reference to `code`.
inline Code* code_share(Code* code) {
    ++code->refs;
    return code;
}

// Drops one reference; the last one frees the Code and drops its references to its children.
void code_release(Code* code);

}  // namespace cellisp
