// platform_wasm.cpp: the platform layer in WebAssembly (Emscripten), for the Node program and the browser
// playground: the stack the module was linked with, memory that grows up to the module's maximum, and the positions
// of the program's lists for the playground (source_positions.h).
//
// A WebAssembly program has two stacks. Its own, in linear memory, holds the frames' addressed locals: the floor is
// set from its bounds and check_stack guards it as on any system. The engine's stack holds the calls themselves; the
// program cannot see how much of it is left, so when the engine reports it exhausted, the JavaScript around the
// module (wasm_stack.js) calls cellisp_engine_stack_exhausted, which reports it as the stack check would.

#include <emscripten/emscripten.h>
#include <emscripten/stack.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "cell/cell.h"
#include "cell/memory.h"
#include "platform/platform.h"
#include "platform/source_positions.h"
#include "platform/stack.h"

namespace cellisp {
namespace {

// The start of every list of the tree that the reader noted: an open-addressing map from the list's first Pair to
// the offset of its first byte in the text. Written only here, by the reader's calls.
struct ListStarts {
    const char* text;
    const Cell** lists;      // nullptr in an empty slot
    std::uint32_t* offsets;  // the offset beside each list
    std::size_t capacity;    // a power of two, or 0
    std::size_t count;
};
ListStarts starts = {};

std::size_t slot_of_list(const Cell* const* lists, std::size_t capacity, const Cell* list) {
    // The low bits of a cell's address are the same for every cell: mix the rest.
    std::size_t i = (reinterpret_cast<std::uintptr_t>(list) >> 3) * 2654435761u & (capacity - 1);
    while (lists[i] != nullptr && lists[i] != list) i = (i + 1) & (capacity - 1);
    return i;
}

void grow_list_starts() {
    const std::size_t capacity = starts.capacity == 0 ? 1024 : starts.capacity * 2;
    const Cell** lists = static_cast<const Cell**>(take_memory(capacity * sizeof(Cell*)));
    std::uint32_t* offsets = static_cast<std::uint32_t*>(take_memory(capacity * sizeof(std::uint32_t)));
    for (std::size_t i = 0; i < capacity; ++i) lists[i] = nullptr;
    for (std::size_t i = 0; i < starts.capacity; ++i) {
        if (starts.lists[i] == nullptr) continue;
        const std::size_t slot = slot_of_list(lists, capacity, starts.lists[i]);
        lists[slot] = starts.lists[i];
        offsets[slot] = starts.offsets[i];
    }
    if (starts.capacity != 0) {
        give_memory(starts.lists, starts.capacity * sizeof(Cell*));
        give_memory(starts.offsets, starts.capacity * sizeof(std::uint32_t));
    }
    starts.lists = lists;
    starts.offsets = offsets;
    starts.capacity = capacity;
}

// The offset of the first byte of `expression` in the text, or -1 when it has none there.
long offset_of(const Cell* expression) {
    if (expression == nullptr || starts.text == nullptr) return -1;
    switch (expression->kind) {
        case CellKind::Symbol: return symbol_name(expression) - starts.text;
        case CellKind::String: return string_start(expression) - starts.text;
        case CellKind::Pair: {
            if (starts.capacity == 0) return -1;
            const std::size_t slot = slot_of_list(starts.lists, starts.capacity, expression);
            return starts.lists[slot] == nullptr ? -1 : static_cast<long>(starts.offsets[slot]);
        }
        default: return -1;  // no failure shows one of the other kinds as its expression
    }
}

}  // namespace

// The host learns where a failure stands through Module.onFailureAt, when it has set one.
EM_JS(void, tell_failure_offset, (long offset), {
    if (Module['onFailureAt']) Module['onFailureAt'](offset);
});

// The output is bytes, and no signal ends a run.
void prepare_standard_streams() {}

// The module's stack is as large as it was linked with: there is no larger one to be had.
int run_with_large_stack(int (*body)(void*), void* argument) { return run_on_current_stack(body, argument); }

int run_on_current_stack(int (*body)(void*), void* argument) {
    // The module's stack grows down from its base to its end.
    set_stack_bounds(emscripten_stack_get_end(), reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)));
    return body(argument);
}

// Linear memory grows on demand up to the module's maximum; past it the C library has nothing more to give.
void* take_pages(std::size_t size) { return std::malloc(size); }

void give_pages(void* block, std::size_t) { std::free(block); }

void note_source_text(const char* text) { starts.text = text; }

void note_list_start(const Cell* list, const char* start) {
    if (2 * (starts.count + 1) > starts.capacity) grow_list_starts();
    const std::size_t slot = slot_of_list(starts.lists, starts.capacity, list);
    if (starts.lists[slot] == nullptr) ++starts.count;
    starts.lists[slot] = list;
    starts.offsets[slot] = static_cast<std::uint32_t>(start - starts.text);
}

void forget_list_starts() {
    if (starts.capacity != 0) {
        give_memory(starts.lists, starts.capacity * sizeof(Cell*));
        give_memory(starts.offsets, starts.capacity * sizeof(std::uint32_t));
    }
    starts = ListStarts{};
}

void note_failure(const Cell* expression) {
    const long offset = offset_of(expression);
    if (offset >= 0) tell_failure_offset(offset);
}

}  // namespace cellisp

// Called by the JavaScript around the module when the engine's stack ran out (see above), on a fresh stack: ends
// the run as the stack check does. Never returns.
extern "C" EMSCRIPTEN_KEEPALIVE void cellisp_engine_stack_exhausted() { cellisp::stack_exhausted(); }

// The base of the module's stack, where the JavaScript puts the stack pointer back before that call.
extern "C" EMSCRIPTEN_KEEPALIVE std::uintptr_t cellisp_stack_base() { return emscripten_stack_get_base(); }
