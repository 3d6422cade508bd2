// compile.cpp: from the tree to instructions.
//
// Each form is compiled to the instructions that do what evaluating it does, in the same order: the checks of a
// built-in that need only the form (its argument count, a parameter list's shape) are made here, and a form that
// fails them compiles to a Fail step in its place. Compiling recurses once for each level of nesting of the tree,
// as reading does, and checks the stack at each.

#include <cstring>

#include "builtins/builtin_table.h"
#include "cell/memory.h"
#include "driver/fail.h"
#include "eval/code.h"
#include "eval/eval.h"
#include "platform/stack.h"

namespace cellisp {
namespace {

// A growing array in memory from take_memory. Its elements are plain records.
template <typename T>
struct Buffer {
    T* items = nullptr;
    std::int32_t count = 0;
    std::int32_t room = 0;
};

template <typename T>
std::int32_t append(Buffer<T>& buffer, const T& item) {
    if (buffer.count == buffer.room) {
        // The first block is small enough to come from a pool: most compiled forms are short.
        const std::int32_t room = buffer.room == 0 ? static_cast<std::int32_t>(256 / sizeof(T)) : buffer.room * 2;
        buffer.items = static_cast<T*>(resize_memory(buffer.items, sizeof(T) * static_cast<std::size_t>(buffer.room),
                                                     sizeof(T) * static_cast<std::size_t>(room)));
        buffer.room = room;
    }
    buffer.items[buffer.count] = item;
    return buffer.count++;
}

template <typename T>
void discard(Buffer<T>& buffer) {
    if (buffer.items != nullptr) give_memory(buffer.items, sizeof(T) * static_cast<std::size_t>(buffer.room));
    buffer = Buffer<T>{};
}

// The array at its final size, owned by the caller (nullptr when empty).
template <typename T>
T* settle(Buffer<T>& buffer) {
    if (buffer.count == 0) {
        discard(buffer);
        return nullptr;
    }
    return static_cast<T*>(resize_memory(buffer.items, sizeof(T) * static_cast<std::size_t>(buffer.room),
                                         sizeof(T) * static_cast<std::size_t>(buffer.count)));
}

struct Compiler {
    bool is_body;
    Buffer<Instruction> code;
    Buffer<Code*> children;
    Buffer<Cell*> slot_names;  // a body's: the canonical Symbol of each slot
    Buffer<bool> bound;        // a body's: whether each slot is surely bound where the code is compiled
    std::int32_t depth = 0;    // values on the stack above the slots where the code is compiled
    std::int32_t deepest = 0;
};

// The number of Pairs in the chain `list`, and whether it ends in Nil (an atom that is not Nil counts as no
// elements, ending properly, as the argument counts of built-ins take it).
struct Count {
    long pairs;
    bool proper;
};

Count count_elements(const Cell* list) {
    if (!is_pair(list)) return {0, true};
    long pairs = 0;
    for (; is_pair(list); list = pair_tail(list)) ++pairs;
    return {pairs, is_nil(list)};
}

void grow(Compiler& c, std::int32_t values) {
    c.depth += values;
    if (c.depth > c.deepest) c.deepest = c.depth;
}

std::int32_t emit(Compiler& c, Op op, std::int32_t a = 0, Cell* cell = nullptr) {
    Instruction instruction{};
    instruction.op = op;
    instruction.a = a;
    instruction.cell = cell;
    return append(c.code, instruction);
}

void emit_text(Compiler& c, Op op, const char* text, std::int32_t a, std::int32_t b = 0) {
    Instruction instruction{};
    instruction.op = op;
    instruction.a = a;
    instruction.b = b;
    instruction.text = text;
    append(c.code, instruction);
}

// A step that ends the run, standing where a value would be: the code after it is never run, but is compiled as
// though the value were there.
void emit_fail(Compiler& c, const char* message, int status) {
    emit_text(c, Op::Fail, message, status);
    grow(c, 1);
}

void emit_fail_named(Compiler& c, const char* format, BuiltinId id, int status) {
    emit_text(c, Op::FailNamed, format, status, static_cast<std::int32_t>(id));
    grow(c, 1);
}

// The next instruction's index, for a jump to it.
std::int32_t here(const Compiler& c) { return c.code.count; }
void land_jump(Compiler& c, std::int32_t jump) { c.code.items[jump].a = here(c) - jump; }

std::int32_t find_slot(const Compiler& c, const Cell* canonical) {
    for (std::int32_t slot = 0; slot < c.slot_names.count; ++slot) {
        if (c.slot_names.items[slot] == canonical) return slot;
    }
    return -1;
}

std::int32_t add_slot(Compiler& c, Cell* canonical, bool bound) {
    const std::int32_t slot = find_slot(c, canonical);
    if (slot >= 0) return slot;
    append(c.bound, bound);
    return append(c.slot_names, canonical);
}

void compile_value(Compiler& c, Cell* expression);
void compile_in_place(Compiler& c, Cell* expression, bool tail);

// A name's value, or at the head of a call (`head`, an instruction of the Function kind) the function it names:
// from a slot, the call name or the snapshot in a body; from the table in an expression. An empty name is bound
// nowhere. `cell` goes with the instruction: the Symbol, or the call form for a head.
void compile_name(Compiler& c, Cell* symbol, bool head, Cell* cell, std::int32_t b) {
    const Cell* canonical = symbol_canonical(symbol);
    Instruction instruction{};
    instruction.b = b;
    instruction.cell = cell;
    if (canonical == nullptr) {
        instruction.op = Op::FailName;
        instruction.a = 3;
        instruction.b = head ? 1 : 0;
        instruction.cell = symbol;
    } else if (!c.is_body) {
        instruction.op = head ? Op::FunctionInTable : Op::TableName;
    } else if (const std::int32_t slot = find_slot(c, canonical); slot < 0) {
        instruction.op = head ? Op::FunctionName : Op::Name;
    } else {
        instruction.op =
            c.bound.items[slot] ? (head ? Op::FunctionSlot : Op::Slot) : (head ? Op::FunctionOrName : Op::SlotOrName);
        instruction.a = slot;
    }
    append(c.code, instruction);
    grow(c, 1);
}

// How a call's arguments are counted for CheckCall: their number, or -1 - number when the list does not end in
// Nil (an atom is no list of arguments at all here).
std::int32_t argument_count(const Cell* args) {
    const Count count = count_elements(args);
    const auto n = static_cast<std::int32_t>(count.pairs);
    return count.proper && (is_pair(args) || is_nil(args)) ? n : -1 - n;
}

// The arguments of a call of user function, whose head is checked; then the call.
void compile_arguments(Compiler& c, Cell* args, Cell* call_name, bool tail) {
    std::int32_t n = 0;
    for (Cell* arg = args; is_pair(arg); arg = pair_tail(arg), ++n) compile_value(c, pair_head(arg));
    emit(c, tail ? Op::TailCall : Op::Call, n, call_name);
    grow(c, -n);  // the function's place takes the value
}

// A call of a user function: its head, checked; its arguments; the call. The callee is known only when the call
// runs: the check then finds whether these arguments bind, and if not, runs the steps of the failure instead.
void compile_call(Compiler& c, Cell* form, bool tail) {
    Cell* head = pair_head(form);
    if (head->kind == CellKind::Symbol) {
        compile_name(c, head, true, form, argument_count(pair_tail(form)));
        return compile_arguments(c, pair_tail(form), const_cast<Cell*>(symbol_canonical(head)), tail);
    }
    // A head that is a call whose head is a call, and so on, as deep as the parentheses nest: the innermost head is
    // compiled first, then each call around it, in a loop rather than a recursion.
    Buffer<Cell*> around;
    append(around, form);
    while (is_pair(pair_head(around.items[around.count - 1])) &&
           is_pair(pair_head(pair_head(around.items[around.count - 1])))) {
        append(around, pair_head(around.items[around.count - 1]));
    }
    compile_value(c, pair_head(around.items[around.count - 1]));
    for (std::int32_t i = around.count - 1; i >= 0; --i) {
        Cell* args = pair_tail(around.items[i]);
        emit(c, Op::CheckCall, 0, args);
        c.code.items[c.code.count - 1].b = argument_count(args);
        compile_arguments(c, args, nullptr, tail && i == 0);
    }
    discard(around);
}

// An operand read in place: a literal Integer (its value) or, in a body, a name bound in a slot (its slot).
enum class Operand { Other, Number, Slot };

Operand classify(const Compiler& c, const Cell* expression, std::intptr_t* value) {
    if (expression->kind == CellKind::Integer) {
        *value = integer_value(expression);
        return Operand::Number;
    }
    if (!c.is_body || expression->kind != CellKind::Symbol || symbol_canonical(expression) == nullptr) {
        return Operand::Other;
    }
    const std::int32_t slot = find_slot(c, symbol_canonical(expression));
    if (slot < 0 || !c.bound.items[slot]) return Operand::Other;
    *value = slot;
    return Operand::Slot;
}

// The two arguments of an arithmetic or a comparison, whose count is checked: read in place by `slot_number` or
// `slot_slot` when the first is a slot and the second a literal or a slot (returns that instruction, to finish),
// or evaluated onto the stack, then `general`.
Instruction compile_operands(Compiler& c, Cell* args, BuiltinId id, Op general, Op slot_number, Op slot_slot) {
    Instruction instruction{};
    instruction.builtin = static_cast<std::uint8_t>(id);
    std::intptr_t first = 0, second = 0;
    Cell* second_arg = pair_head(pair_tail(args));
    if (classify(c, pair_head(args), &first) == Operand::Slot) {
        const Operand kind = classify(c, second_arg, &second);
        if (kind != Operand::Other) {
            // The family's member for this operation: its first member is for the first of these built-ins.
            const int offset = static_cast<int>(id) - (is_comparison(id) ? static_cast<int>(BuiltinId::Greater) : 0);
            instruction.op =
                static_cast<Op>(static_cast<int>(kind == Operand::Number ? slot_number : slot_slot) + offset);
            instruction.b = static_cast<std::int32_t>(first);
            instruction.number = second;
            return instruction;
        }
    }
    compile_value(c, pair_head(args));
    compile_value(c, second_arg);
    grow(c, -2);
    instruction.op = general;
    return instruction;
}

// The test of if or cond: jumps when it is 0. Returns the jump, for its target to be set.
std::int32_t compile_test(Compiler& c, Cell* test) {
    if (test->kind == CellKind::Integer) {  // read where it stands, as a copy of it would be
        return integer_value(test) == 0 ? emit(c, Op::Jump) : -1;
    }
    if (is_pair(test) && pair_head(test)->kind == CellKind::Builtin) {
        const auto id = static_cast<BuiltinId>(builtin_index(pair_head(test)));
        if (is_comparison(id)) {
            Cell* args = pair_tail(test);
            const Count count = count_elements(args);
            if (!count.proper || count.pairs != 2) {
                if (!count.proper) {
                    emit_fail(c, msg::must_be_cons, 8);
                } else {
                    emit_fail_named(c, msg::named_arity, id, 5);
                }
                grow(c, -1);
                return emit(c, Op::Jump);
            }
            return append(c.code, compile_operands(c, args, id, Op::CompareJumpUnless, Op::UnlessGreaterSlotNumber,
                                                   Op::UnlessGreaterSlotSlot));
        }
    }
    compile_value(c, test);
    grow(c, -1);
    return emit(c, Op::JumpUnless);
}

// The end of a form in tail position: its value is the frame's.
void finish(Compiler& c, bool tail) {
    if (tail) emit(c, Op::Return);
}

void compile_if(Compiler& c, Cell* args, bool tail) {
    const Count count = count_elements(args);
    if (!count.proper) return emit_fail(c, msg::must_be_cons, 8), finish(c, tail);
    if (count.pairs != 3) return emit_fail(c, msg::no_return_value, 5), finish(c, tail);
    Cell* branches = pair_tail(args);
    const std::int32_t otherwise = compile_test(c, pair_head(args));
    compile_in_place(c, pair_head(branches), tail);
    const std::int32_t done = tail ? -1 : emit(c, Op::Jump);
    grow(c, -1);
    if (otherwise >= 0) land_jump(c, otherwise);
    compile_in_place(c, pair_head(pair_tail(branches)), tail);
    if (done >= 0) land_jump(c, done);
}

void compile_cond(Compiler& c, Cell* args, bool tail) {
    if (!is_pair(args)) return emit_fail_named(c, msg::named_arity, BuiltinId::Cond, 5), finish(c, tail);
    if (!count_elements(args).proper) return emit_fail(c, msg::must_be_cons, 8), finish(c, tail);
    Buffer<std::int32_t> done;
    for (Cell* clauses = args; is_pair(clauses); clauses = pair_tail(clauses)) {
        Cell* clause = pair_head(clauses);
        if (!is_pair(clause)) {  // reached only when every test before it was 0
            emit_fail(c, msg::must_be_cons, 8);
            finish(c, tail);
            grow(c, -1);
            break;
        }
        const std::int32_t next = compile_test(c, pair_head(clause));
        Cell* rest = pair_tail(clause);
        if (is_pair(rest)) {
            compile_in_place(c, pair_head(rest), tail);
        } else {
            emit_fail(c, msg::no_return_value, 5);
            finish(c, tail);
        }
        if (!tail) append(done, emit(c, Op::Jump));
        grow(c, -1);
        if (next >= 0) land_jump(c, next);
        if (next < 0) break;  // the test is a literal that holds: later clauses are never reached
    }
    emit(c, Op::Constant, 0, new_integer(0));  // no test held
    grow(c, 1);
    finish(c, tail);
    for (std::int32_t i = 0; i < done.count; ++i) land_jump(c, done.items[i]);
    discard(done);
}

void compile_lambda(Compiler& c, Cell* args) {
    const Count count = count_elements(args);
    if (!count.proper) return emit_fail(c, msg::must_be_cons, 8);
    if (count.pairs <= 1) return emit_fail(c, msg::lambda_arity, 5);
    Cell* params = pair_head(args);
    if (!is_nil(params) && !is_pair(params)) return emit_fail(c, msg::bad_parameters, 9);
    if (!count_elements(params).proper) return emit_fail(c, msg::must_be_cons, 8);
    Code* body = compile_body(args);
    append(c.children, body);
    Instruction instruction{};
    instruction.op = Op::Lambda;
    instruction.code = body;
    append(c.code, instruction);
    grow(c, 1);
}

// A built-in of fixed count whose arguments are all evaluated, first to last, and then handed to `op`.
void compile_operation(Compiler& c, Cell* args, long expected, const char* arity_message, Op op, BuiltinId id) {
    const Count count = count_elements(args);
    if (!count.proper) return emit_fail(c, msg::must_be_cons, 8);
    if (count.pairs != expected) {
        if (arity_message == msg::named_arity) return emit_fail_named(c, arity_message, id, 5);
        return emit_fail(c, arity_message, 5);
    }
    if (op == Op::Arithmetic) {
        append(c.code, compile_operands(c, args, id, op, Op::PlusSlotNumber, Op::PlusSlotSlot));
        return grow(c, 1);
    }
    for (Cell* arg = args; is_pair(arg); arg = pair_tail(arg)) compile_value(c, pair_head(arg));
    Instruction instruction{};
    instruction.op = op;
    instruction.builtin = static_cast<std::uint8_t>(id);
    append(c.code, instruction);
    grow(c, 1 - static_cast<std::int32_t>(expected));
}

void compile_list(Compiler& c, Cell* args) {
    if (is_nil(args)) {
        emit(c, Op::NewNil);
        return grow(c, 1);
    }
    if (!is_pair(args)) return emit_fail(c, msg::must_be_cons, 8);
    const Count count = count_elements(args);
    for (Cell* arg = args; is_pair(arg); arg = pair_tail(arg)) compile_value(c, pair_head(arg));
    const auto n = static_cast<std::int32_t>(count.pairs);
    if (!count.proper) {
        emit_fail(c, msg::must_be_cons, 8);  // the element after the last Pair
    } else {
        emit(c, Op::List, n);
        grow(c, 1);
    }
    grow(c, -n);
}

// A call of a built-in. if, cond and eval have a tail form; the others make their value here.
void compile_builtin(Compiler& c, BuiltinId id, Cell* args, bool tail) {
    switch (id) {
        case BuiltinId::If: return compile_if(c, args, tail);
        case BuiltinId::Cond: return compile_cond(c, args, tail);
        case BuiltinId::Eval: {
            const Count count = count_elements(args);
            if (!count.proper) {
                emit_fail(c, msg::must_be_cons, 8);
            } else if (count.pairs != 1) {
                emit_fail(c, msg::eval_arity, 5);
            } else {
                compile_value(c, pair_head(args));
                emit(c, tail ? Op::TailEval : Op::Eval);
                return;
            }
            return finish(c, tail);
        }
        default: break;
    }
    switch (id) {
        case BuiltinId::Plus: compile_operation(c, args, 2, msg::plus_arity, Op::Arithmetic, id); break;
        case BuiltinId::Times: compile_operation(c, args, 2, msg::times_arity, Op::Arithmetic, id); break;
        case BuiltinId::Divide: compile_operation(c, args, 2, msg::divide_arity, Op::Arithmetic, id); break;
        case BuiltinId::Minus:
            if (count_elements(args).proper && count_elements(args).pairs == 1) {
                compile_operation(c, args, 1, msg::minus_arity, Op::Negate, id);
            } else {
                compile_operation(c, args, 2, msg::minus_arity, Op::Arithmetic, id);
            }
            break;
        case BuiltinId::Greater:
        case BuiltinId::Less:
        case BuiltinId::GreaterEqual:
        case BuiltinId::LessEqual:
        case BuiltinId::NotEqual:
        case BuiltinId::Equal: compile_operation(c, args, 2, msg::named_arity, Op::Compare, id); break;
        case BuiltinId::Lambda: compile_lambda(c, args); break;
        case BuiltinId::Cons: compile_operation(c, args, 2, msg::cons_arity, Op::Cons, id); break;
        case BuiltinId::Car: compile_operation(c, args, 1, msg::car_arity, Op::Car, id); break;
        case BuiltinId::Cdr: compile_operation(c, args, 1, msg::cdr_arity, Op::Cdr, id); break;
        case BuiltinId::Null: compile_operation(c, args, 1, msg::null_arity, Op::IsNull, id); break;
        case BuiltinId::List: compile_list(c, args); break;
        case BuiltinId::Quote:
            if (!is_pair(args)) {
                emit_fail(c, msg::must_be_cons, 8);
            } else {
                emit(c, Op::Constant, 0, pair_head(args));
                grow(c, 1);
            }
            break;
        case BuiltinId::Spy: compile_operation(c, args, 1, msg::spy_arity, Op::Spy, id); break;
        default: break;
    }
    finish(c, tail);
}

// An expression whose value becomes the frame's (`tail`) or is left on the stack.
void compile_in_place(Compiler& c, Cell* expression, bool tail) {
    check_stack();
    switch (expression->kind) {
        case CellKind::Nil:
        case CellKind::String:
        case CellKind::Integer:
            emit(c, Op::Constant, 0, expression);
            grow(c, 1);
            return finish(c, tail);
        case CellKind::Symbol: {
            std::intptr_t slot = 0;
            if (tail && classify(c, expression, &slot) == Operand::Slot) {
                emit(c, Op::ReturnSlot, static_cast<std::int32_t>(slot));
                return grow(c, 1);  // as though the value were pushed, as after any tail
            }
            return compile_name(c, expression, false, expression, 0), finish(c, tail);
        }
        case CellKind::Pair: break;
        default: return emit_fail(c, msg::syntax_error, 9), finish(c, tail);  // a Function, Builtin or define
    }
    Cell* head = pair_head(expression);
    Cell* args = pair_tail(expression);
    switch (head->kind) {
        case CellKind::Builtin: return compile_builtin(c, static_cast<BuiltinId>(builtin_index(head)), args, tail);
        case CellKind::Symbol:
        case CellKind::Pair: return compile_call(c, expression, tail);
        default: return emit_fail(c, msg::syntax_error, 9), finish(c, tail);  // Nil, String, Integer, Function, define
    }
}

void compile_value(Compiler& c, Cell* expression) { compile_in_place(c, expression, false); }

// A define form of a body: the value is evaluated before the name is bound, so it sees what the name meant before.
void compile_define(Compiler& c, Cell* args) {
    if (!is_pair(args)) return emit_fail(c, msg::must_be_cons, 8), grow(c, -1);  // (define)
    Cell* rest = pair_tail(args);
    if (!is_pair(rest) || !is_nil(pair_tail(rest))) return emit_fail(c, msg::define_syntax, 9), grow(c, -1);
    compile_value(c, pair_head(rest));
    grow(c, -1);
    Cell* name = pair_head(args);
    if (name->kind != CellKind::Symbol) {
        emit_text(c, Op::Fail, msg::cannot_bind, 8);
    } else if (symbol_canonical(name) == nullptr) {
        emit(c, Op::Pop);  // bound under an empty name, which no name matches
    } else {
        const std::int32_t slot = find_slot(c, symbol_canonical(name));
        emit(c, Op::Define, slot);
        c.bound.items[slot] = true;
    }
}

// A body: its elements in order, each the current expression while it runs; define forms bind slots; the last
// element that is not a define is in tail position.
void compile_sequence(Compiler& c, Cell* list) {
    bool holding = false;  // the value of an earlier element is on the stack
    for (;;) {
        if (!is_pair(list)) return emit_fail(c, msg::must_be_cons, 8);
        Cell* element = pair_head(list);
        Cell* rest = pair_tail(list);
        emit(c, Op::SetCurrent, 0, element);
        if (is_define_form(element)) {
            compile_define(c, pair_tail(element));
            if (is_nil(rest)) break;
        } else {
            if (holding) {
                emit(c, Op::Pop);
                grow(c, -1);
                holding = false;
            }
            if (is_nil(rest)) return compile_in_place(c, element, true);
            compile_value(c, element);
            holding = true;
        }
        list = rest;
    }
    if (holding) {
        emit(c, Op::Return);
    } else {
        emit(c, Op::SetCurrent);
        emit_fail(c, msg::nothing_called, 8);
    }
}

Code* finish_code(Compiler& c, Code* code) {
    code->refs = 1;
    code->is_body = c.is_body;
    code->slot_count = c.slot_names.count;
    code->stack_needed = code->slot_count + c.deepest + 1;
    code->instruction_count = c.code.count;
    code->instructions = settle(c.code);
    code->child_count = c.children.count;
    code->children = settle(c.children);
    code->slot_names = settle(c.slot_names);
    for (std::int32_t slot = 0; slot < code->slot_count; ++slot) {
        code->slot_buckets |= 1u << (symbol_bucket(code->slot_names[slot]) & 31);
    }
    discard(c.bound);
    return code;
}

Code* new_code() {
    Code* code = static_cast<Code*>(take_memory(sizeof(Code)));
    std::memset(static_cast<void*>(code), 0, sizeof(Code));
    return code;
}

}  // namespace

Code* compile_body(Cell* lambda_args) {
    Compiler c{};
    c.is_body = true;
    Code* code = new_code();
    code->lambda_args = lambda_args;
    Cell* params = pair_head(lambda_args);
    Cell* body = pair_tail(lambda_args);
    const auto param_count = static_cast<std::int32_t>(count_elements(params).pairs);
    code->param_count = param_count;
    code->param_slots =
        param_count == 0 ? nullptr : static_cast<std::int32_t*>(take_memory(sizeof(std::int32_t) * param_count));
    bool in_place = true;
    std::int32_t good = param_count;
    std::int32_t i = 0;
    for (Cell* p = params; is_pair(p); p = pair_tail(p), ++i) {
        Cell* name = pair_head(p);
        std::int32_t slot = -1;  // an empty name is bound nowhere that a name can find
        if (name->kind != CellKind::Symbol) {
            if (good == param_count) good = i;
        } else if (symbol_canonical(name) != nullptr) {
            slot = add_slot(c, const_cast<Cell*>(symbol_canonical(name)), true);  // a repeated name: the later
        }                                                                         // argument is the one bound
        if (slot != i) in_place = false;
        code->param_slots[i] = slot;
    }
    code->good_params = good;
    code->accepted = good == param_count ? param_count : INT32_MIN;
    code->params_in_place = in_place;
    // The names the body defines have slots of their own, unbound until their define has run.
    for (Cell* element = body; is_pair(element); element = pair_tail(element)) {
        Cell* form = pair_head(element);
        if (!is_define_form(form) || !is_pair(pair_tail(form))) continue;
        Cell* name = pair_head(pair_tail(form));
        if (name->kind == CellKind::Symbol && symbol_canonical(name) != nullptr) {
            add_slot(c, const_cast<Cell*>(symbol_canonical(name)), false);
        }
    }
    compile_sequence(c, body);
    return finish_code(c, code);
}

Code* compile_expression(Cell* expression) {
    Compiler c{};
    c.is_body = false;
    compile_in_place(c, expression, true);
    return finish_code(c, new_code());
}

Code* compile_failing_call(const Code* context, Cell* args, long evaluated, const char* message, int status) {
    Compiler c{};
    c.is_body = context->is_body;
    for (std::int32_t slot = 0; slot < context->slot_count; ++slot) {
        append(c.slot_names, context->slot_names[slot]);
        append(c.bound, false);  // whether a slot is bound is found when the step runs
    }
    Cell* arg = args;
    for (long i = 0; i < evaluated; ++i, arg = pair_tail(arg)) compile_value(c, pair_head(arg));
    emit_fail(c, message, status);
    return finish_code(c, new_code());
}

void code_release(Code* code) {
    if (--code->refs != 0) return;
    for (std::int32_t i = 0; i < code->child_count; ++i) code_release(code->children[i]);
    const auto bytes = [](std::int32_t count, std::size_t size) { return size * static_cast<std::size_t>(count); };
    if (code->children != nullptr) give_memory(code->children, bytes(code->child_count, sizeof(Code*)));
    if (code->instructions != nullptr) {
        give_memory(code->instructions, bytes(code->instruction_count, sizeof(Instruction)));
    }
    if (code->slot_names != nullptr) give_memory(code->slot_names, bytes(code->slot_count, sizeof(Cell*)));
    if (code->param_slots != nullptr) give_memory(code->param_slots, bytes(code->param_count, sizeof(std::int32_t)));
    give_memory(code, sizeof(Code));
}

}  // namespace cellisp
