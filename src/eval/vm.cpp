// vm.cpp: the loop that runs compiled code.
//
// The value stack holds, for each frame, from its base: its slots (a body's parameters and defined names), then
// the values its instructions are working on. The cell below the base (base[-1]) is the frame's own: the Function
// being run in a body's frame, the value that eval is running (or nullptr) in an expression's. Every value on the
// stack, slots included, is one owned reference; an empty slot is nullptr.
//
// A call pushes the function and its arguments; the arguments become the callee's first slots in place, and the
// caller's frame is saved on the frame stack. A return leaves the value where the function was. A tail call
// releases what its frame held and moves the function and arguments down to the frame's base, so a loop written
// as a tail call runs in constant space.

#include "eval/vm.h"

#include "builtins/builtin_table.h"
#include "cell/memory.h"
#include "driver/fail.h"
#include "env/binding_table.h"
#include "eval/function.h"
#include "platform/stack.h"

namespace cellisp {
namespace {

struct Frame {
    const Instruction* resume;  // where a saved frame goes on
    Code* code;
    std::size_t base;  // the index of the frame's first slot on the value stack
    union {
        const Cell* call_name;  // a body's: the canonical Symbol that headed the call, or nullptr
        BindingTable* table;    // an expression's: where its names are (one reference), or nullptr
    };
};

struct Machine {
    Cell** values;
    std::size_t value_room;
    Frame* frames;
    std::size_t frame_room;
    std::size_t frame_count;
};

constexpr std::size_t first_value_room = 256;
constexpr std::size_t first_frame_room = 64;

const Instruction halt = {Op::Halt, 0, 0, 0, {nullptr}};

// Room on the value stack for `needed` values from its bottom. Moves the stack: positions in it must be taken
// again from their indexes.
void reserve_values(Machine& m, std::size_t needed) {
    if (needed <= m.value_room) return;
    std::size_t room = m.value_room * 2;
    if (room < needed) room = needed;
    m.values = static_cast<Cell**>(resize_memory(m.values, m.value_room * sizeof(Cell*), room * sizeof(Cell*)));
    m.value_room = room;
}

void push_frame(Machine& m, const Frame& frame) {
    if (m.frame_count == frame_limit) fail(msg::too_deep, 2);
    if (m.frame_count == m.frame_room) {
        const std::size_t room = m.frame_room * 2;
        m.frames = static_cast<Frame*>(resize_memory(m.frames, m.frame_room * sizeof(Frame), room * sizeof(Frame)));
        m.frame_room = room;
    }
    m.frames[m.frame_count++] = frame;
}

// The parameters of a call whose names are not distinct (or include an empty one): the arguments at base[0..n)
// are moved to their slots in order, so that a later argument replaces an earlier one of the same name.
void arrange_parameters(const Code* code, Cell** base) {
    const std::int32_t n = code->param_count;
    Cell** arguments = static_cast<Cell**>(take_memory(sizeof(Cell*) * static_cast<std::size_t>(n)));
    for (std::int32_t i = 0; i < n; ++i) arguments[i] = base[i];
    for (std::int32_t slot = 0; slot < code->slot_count; ++slot) base[slot] = nullptr;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t slot = code->param_slots[i];
        if (slot < 0) {
            release_value(arguments[i]);  // bound under an empty name, which no name matches
            continue;
        }
        if (base[slot] != nullptr) release_value(base[slot]);
        base[slot] = arguments[i];
    }
    give_memory(arguments, sizeof(Cell*) * static_cast<std::size_t>(n));
}

// The call name of a call of `function` where a slot has that name: it hides what the slot held.
void bind_call_name(const Code* code, Cell* function, Cell** base, const Cell* call_name) {
    for (std::int32_t slot = 0; slot < code->slot_count; ++slot) {
        if (code->slot_names[slot] != call_name) continue;
        if (base[slot] != nullptr) release_value(base[slot]);
        base[slot] = copy_value(function);
    }
}

// Binds a call of `function` whose arguments are at base[0..param_count): the parameters, then the call name
// (hiding a parameter of the same name); the other slots start empty.
inline void bind_call(const Code* code, Cell* function, Cell** base, const Cell* call_name) {
    if (code->params_in_place) {
        for (std::int32_t slot = code->param_count; slot < code->slot_count; ++slot) base[slot] = nullptr;
    } else {
        arrange_parameters(code, base);
    }
    if (call_name != nullptr && (code->slot_buckets >> (symbol_bucket(call_name) & 31) & 1) != 0) {
        bind_call_name(code, function, base, call_name);
    }
}

// The bindings of a body's frame by name, as a snapshot: its bound slots and its call name, seeing the Function's
// snapshot behind them. Owned by the caller.
BindingTable* view_of(const Frame& frame, Cell** base) {
    const Code* code = frame.code;
    Cell* function = base[-1];
    long count = 0;
    bool name_has_slot = false;
    for (std::int32_t slot = 0; slot < code->slot_count; ++slot) {
        if (base[slot] != nullptr) ++count;
        if (code->slot_names[slot] == frame.call_name) name_has_slot = true;
    }
    const bool name_bound = frame.call_name != nullptr && !name_has_slot;
    if (count == 0 && !name_bound) return table_share(function_table(function));
    BindingTable* view = table_for_call(function_table(function), count + (name_bound ? 1 : 0));
    for (std::int32_t slot = 0; slot < code->slot_count; ++slot) {
        if (base[slot] != nullptr) table_insert(view, code->slot_names[slot], copy_value(base[slot]));
    }
    if (name_bound) table_insert(view, const_cast<Cell*>(frame.call_name), copy_value(function));
    return view;
}

// Lets go of what a frame holds: its values from its base up to `end` (slots and temporaries), its own cell, and
// for an expression its table and Code. A body's Code belongs to its Function, and may go with it.
inline void release_frame(const Frame& frame, Cell** base, Cell** end) {
    const bool body = frame.code->is_body;
    for (Cell** value = base; value < end; ++value) {
        if (*value != nullptr) release_value(*value);
    }
    if (base[-1] != nullptr) release_value(base[-1]);
    if (!body) {
        table_release(frame.table);
        code_release(frame.code);
    }
}

// The value bound to `symbol` in `table` (borrowed); an unbound name ends the run with `unknown` and the name,
// status 3.
Cell* bound_value(const Cell* symbol, const BindingTable* table, const char* unknown) {
    Cell* value = lookup(symbol, table);
    if (value == nullptr) fail_with_name(unknown, symbol_name(symbol), 3);
    return value;
}

// The value a name refers to in a body's frame when no slot holds it: the Function itself under its call name,
// else the snapshot's binding. Borrowed.
Cell* free_name(const Frame& frame, Cell** base, const Cell* symbol, const char* unknown) {
    if (symbol_canonical(symbol) == frame.call_name) return base[-1];
    return bound_value(symbol, function_table(base[-1]), unknown);
}

// A slot's value, or when it is empty (a name the body has not defined yet, nor the call name: bind_call) the
// snapshot's binding of `symbol`. Borrowed.
Cell* slot_or_name(Cell** base, std::int32_t slot, const Cell* symbol, const char* unknown) {
    if (base[slot] != nullptr) return base[slot];
    return bound_value(symbol, function_table(base[-1]), unknown);
}

BuiltinId builtin_of(const Instruction& in) { return static_cast<BuiltinId>(in.builtin); }

// The operands read in place (Op::PlusSlotNumber and its kin): an operand of another kind fails as the operation
// would on the values.
template <BuiltinId id>
Cell* slot_and_number(const Instruction& in, Cell** base) {
    Cell* first = base[in.b];
    if (first->kind != CellKind::Integer) arithmetic(id, first, first);
    return new_integer(combine(id, integer_value(first), static_cast<std::int32_t>(in.number)));
}

template <BuiltinId id>
Cell* slot_and_slot(const Instruction& in, Cell** base) {
    Cell* first = base[in.b];
    Cell* second = base[in.number];
    if (first->kind != CellKind::Integer || second->kind != CellKind::Integer) arithmetic(id, first, second);
    return new_integer(combine(id, integer_value(first), integer_value(second)));
}

template <BuiltinId id>
bool slot_and_number_hold(const Instruction& in, Cell** base) {
    Cell* first = base[in.b];
    if (first->kind != CellKind::Integer) compare(id, first, first);
    return holds(id, integer_value(first), static_cast<std::int32_t>(in.number));
}

template <BuiltinId id>
bool slot_and_slot_hold(const Instruction& in, Cell** base) {
    Cell* first = base[in.b];
    Cell* second = base[in.number];
    if (first->kind != CellKind::Integer || second->kind != CellKind::Integer) compare(id, first, second);
    return holds(id, integer_value(first), integer_value(second));
}

Cell* name_in_table(const Frame& frame, const Cell* symbol, const char* unknown) {
    return bound_value(symbol, frame.table, unknown);
}

// The steps of a call that cannot bind its arguments to `callee`'s parameters: the arguments that would be
// evaluated before the failure was found, then the failure. `count` is the call's argument count, -1 - count when
// its list does not end in Nil.
Code* failing_steps(const Code* context, const Code* callee, Cell* args, std::int32_t count) {
    const bool proper = count >= 0;
    const long given = proper ? count : -1 - count;
    for (long i = 0; i < callee->param_count; ++i) {
        if (i == given) {  // the arguments ran out first
            return compile_failing_call(context, args, i, proper ? msg::user_call_arity : msg::must_be_cons,
                                        proper ? 5 : 8);
        }
        if (i == callee->good_params) return compile_failing_call(context, args, i + 1, msg::cannot_bind, 8);
    }
    return compile_failing_call(context, args, callee->param_count, msg::user_call_arity, 5);
}

}  // namespace

Cell* execute(Code* code, BindingTable* table) {
    Machine m{};
    m.value_room = first_value_room + static_cast<std::size_t>(code->stack_needed);
    m.values = static_cast<Cell**>(take_memory(m.value_room * sizeof(Cell*)));
    m.frame_room = first_frame_room;
    m.frames = static_cast<Frame*>(take_memory(m.frame_room * sizeof(Frame)));
    m.values[0] = nullptr;  // the frame's own cell: no value made by eval
    push_frame(m, Frame{&halt, nullptr, 0, {nullptr}});
    Frame now{nullptr, code_share(code), 1, {nullptr}};
    now.table = table_share(table);
    Cell** base = m.values + 1;
    Cell** sp = base;
    const Instruction* pc = code->instructions;

    // A test's jump: taken when the test fails.
    const auto jump_unless = [&](bool test) {
        if (!test) pc += pc[-1].a - 1;
    };

    // Makes room for `code`'s frame, whose base index is now.base; re-reads the stack's positions.
    const auto enter = [&](const Code* entered) {
        const std::size_t top = static_cast<std::size_t>(sp - m.values);
        reserve_values(m, top + static_cast<std::size_t>(entered->stack_needed));
        base = m.values + now.base;
        sp = m.values + top;
    };

    // Starts running `callee` in the frame whose base is now.base, its function below the base and its arguments
    // from the base up to sp.
    const auto start_call = [&](Code* callee, const Cell* call_name) {
        now.code = callee;
        now.call_name = call_name;
        enter(callee);
        bind_call(callee, base[-1], base, call_name);
        sp = base + callee->slot_count;
        pc = callee->instructions;
    };

    // Checks the head of a call, the value on top, against its arguments `args` (see Op::CheckCall).
    const auto check_call = [&](const Instruction& in, Cell* args) {
        const Cell* function = sp[-1];
        if (function->kind != CellKind::Function) fail(msg::not_a_function, 6);
        if (in.b == function_code(function)->accepted) return;
        // The call fails once some of its arguments are evaluated: the frame goes on with those steps alone, and
        // never returns.
        now.code = failing_steps(now.code, function_code(function), args, in.b);
        enter(now.code);
        pc = now.code->instructions;
    };

    for (;;) {
        const Instruction& in = *pc++;
        switch (in.op) {
            case Op::Constant: *sp++ = copy_value(in.cell); break;
            case Op::NewNil: *sp++ = new_cell(CellKind::Nil); break;
            case Op::Slot: *sp++ = copy_value(base[in.a]); break;
            case Op::SlotOrName: *sp++ = copy_value(slot_or_name(base, in.a, in.cell, msg::unknown_identifier)); break;
            case Op::Name: *sp++ = copy_value(free_name(now, base, in.cell, msg::unknown_identifier)); break;
            case Op::TableName: *sp++ = copy_value(name_in_table(now, in.cell, msg::unknown_identifier)); break;

            case Op::FunctionSlot:
                *sp++ = copy_value(base[in.a]);
                check_call(in, pair_tail(in.cell));
                break;
            case Op::FunctionOrName:
                *sp++ = copy_value(slot_or_name(base, in.a, pair_head(in.cell), msg::unknown_function));
                check_call(in, pair_tail(in.cell));
                break;
            case Op::FunctionName:
                *sp++ = copy_value(free_name(now, base, pair_head(in.cell), msg::unknown_function));
                check_call(in, pair_tail(in.cell));
                break;
            case Op::FunctionInTable:
                *sp++ = copy_value(name_in_table(now, pair_head(in.cell), msg::unknown_function));
                check_call(in, pair_tail(in.cell));
                break;
            case Op::CheckCall: check_call(in, in.cell); break;
            case Op::Call: {
                count_work();
                const std::int32_t n = in.a;
                Cell** args = sp - n;
                push_frame(m, Frame{pc, now.code, now.base, {now.call_name}});
                now.base = static_cast<std::size_t>(args - m.values);
                sp = args;
                start_call(function_code(args[-1]), in.cell);
                break;
            }
            case Op::TailCall: {
                count_work();
                const std::int32_t n = in.a;
                Cell* call_name = in.cell;
                Cell** moving = sp - n - 1;        // the function, then its arguments
                release_frame(now, base, moving);  // may end the Code being run: `in` is done with
                Cell** to = base - 1;
                for (Cell** from = moving; from < sp; ++from) *to++ = *from;
                sp = base + n;
                start_call(function_code(base[-1]), call_name);
                break;
            }
            case Op::ReturnSlot: *sp++ = copy_value(base[in.a]); [[fallthrough]];
            case Op::Return: {
                Cell* result = *--sp;
                release_frame(now, base, sp);
                base[-1] = result;
                sp = base;
                now = m.frames[--m.frame_count];
                pc = now.resume;
                base = m.values + now.base;
                break;
            }
            case Op::Eval:
            case Op::TailEval: {
                count_work();
                Cell* value = *--sp;
                BindingTable* table_of_value = now.code->is_body ? view_of(now, base) : table_share(now.table);
                Code* compiled = compile_expression(value);
                if (in.op == Op::Eval) {
                    push_frame(m, Frame{pc, now.code, now.base, {now.call_name}});
                    *sp++ = value;
                    now.base = static_cast<std::size_t>(sp - m.values);
                } else {
                    release_frame(now, base, sp);
                    base[-1] = value;
                    sp = base;
                }
                now.code = compiled;
                now.table = table_of_value;
                enter(compiled);
                pc = compiled->instructions;
                break;
            }

            case Op::Arithmetic: {
                Cell* second = *--sp;
                Cell* first = sp[-1];
                if (first->kind == CellKind::Integer && second->kind == CellKind::Integer) {
                    sp[-1] = new_integer(combine(builtin_of(in), integer_value(first), integer_value(second)));
                    release_value(first);
                    release_value(second);
                } else {
                    arithmetic(builtin_of(in), first, second);  // fails
                }
                break;
            }
            case Op::PlusSlotNumber: *sp++ = slot_and_number<BuiltinId::Plus>(in, base); break;
            case Op::MinusSlotNumber: *sp++ = slot_and_number<BuiltinId::Minus>(in, base); break;
            case Op::TimesSlotNumber: *sp++ = slot_and_number<BuiltinId::Times>(in, base); break;
            case Op::DivideSlotNumber: *sp++ = slot_and_number<BuiltinId::Divide>(in, base); break;
            case Op::PlusSlotSlot: *sp++ = slot_and_slot<BuiltinId::Plus>(in, base); break;
            case Op::MinusSlotSlot: *sp++ = slot_and_slot<BuiltinId::Minus>(in, base); break;
            case Op::TimesSlotSlot: *sp++ = slot_and_slot<BuiltinId::Times>(in, base); break;
            case Op::DivideSlotSlot: *sp++ = slot_and_slot<BuiltinId::Divide>(in, base); break;
            case Op::Negate: sp[-1] = negate(sp[-1]); break;
            case Op::Compare: {
                Cell* second = *--sp;
                sp[-1] = truth(compare(builtin_of(in), sp[-1], second));
                break;
            }
            case Op::JumpUnless: {
                Cell* test = *--sp;
                if (test->kind != CellKind::Integer) fail(msg::condition_type, 6);
                const bool holds = integer_value(test) != 0;
                release_value(test);
                if (!holds) pc = &in + in.a;
                break;
            }
            case Op::CompareJumpUnless: {
                Cell* second = *--sp;
                Cell* first = *--sp;
                if (!compare(builtin_of(in), first, second)) pc = &in + in.a;
                break;
            }
            case Op::UnlessGreaterSlotNumber: jump_unless(slot_and_number_hold<BuiltinId::Greater>(in, base)); break;
            case Op::UnlessLessSlotNumber: jump_unless(slot_and_number_hold<BuiltinId::Less>(in, base)); break;
            case Op::UnlessGreaterEqualSlotNumber:
                jump_unless(slot_and_number_hold<BuiltinId::GreaterEqual>(in, base));
                break;
            case Op::UnlessLessEqualSlotNumber:
                jump_unless(slot_and_number_hold<BuiltinId::LessEqual>(in, base));
                break;
            case Op::UnlessNotEqualSlotNumber: jump_unless(slot_and_number_hold<BuiltinId::NotEqual>(in, base)); break;
            case Op::UnlessEqualSlotNumber: jump_unless(slot_and_number_hold<BuiltinId::Equal>(in, base)); break;
            case Op::UnlessGreaterSlotSlot: jump_unless(slot_and_slot_hold<BuiltinId::Greater>(in, base)); break;
            case Op::UnlessLessSlotSlot: jump_unless(slot_and_slot_hold<BuiltinId::Less>(in, base)); break;
            case Op::UnlessGreaterEqualSlotSlot:
                jump_unless(slot_and_slot_hold<BuiltinId::GreaterEqual>(in, base));
                break;
            case Op::UnlessLessEqualSlotSlot: jump_unless(slot_and_slot_hold<BuiltinId::LessEqual>(in, base)); break;
            case Op::UnlessNotEqualSlotSlot: jump_unless(slot_and_slot_hold<BuiltinId::NotEqual>(in, base)); break;
            case Op::UnlessEqualSlotSlot: jump_unless(slot_and_slot_hold<BuiltinId::Equal>(in, base)); break;
            case Op::Jump: pc = &in + in.a; break;
            case Op::Cons: {
                Cell* tail = *--sp;
                sp[-1] = new_pair(sp[-1], tail);
                break;
            }
            case Op::Car: sp[-1] = car_of(sp[-1]); break;
            case Op::Cdr: sp[-1] = cdr_of(sp[-1]); break;
            case Op::IsNull: sp[-1] = null_test(sp[-1]); break;
            case Op::List: {
                sp -= in.a;
                *sp = list_of(sp, in.a);
                ++sp;
                break;
            }
            case Op::Spy: spy(sp[-1]); break;
            case Op::Lambda: {
                BindingTable* snapshot = now.code->is_body ? view_of(now, base) : table_copy(now.table);
                *sp++ = make_function(in.code, snapshot);
                break;
            }

            case Op::SetCurrent: set_current_expression(in.cell); break;
            case Op::Define: {
                Cell* old = base[in.a];
                base[in.a] = *--sp;
                if (old != nullptr) release_value(old);
                break;
            }
            case Op::Pop: release_value(*--sp); break;
            case Op::Fail: fail(in.text, in.a);
            case Op::FailNamed: fail_named(in.text, builtin_name_of(static_cast<BuiltinId>(in.b)), in.a);
            case Op::FailName:
                fail_with_name(in.b != 0 ? msg::unknown_function : msg::unknown_identifier, symbol_name(in.cell), in.a);
            case Op::Halt: {
                Cell* result = m.values[0];
                give_memory(m.values, m.value_room * sizeof(Cell*));
                give_memory(m.frames, m.frame_room * sizeof(Frame));
                return result;
            }
        }
    }
}

}  // namespace cellisp
