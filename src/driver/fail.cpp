// fail.cpp: the end of a failed run.

#include "driver/fail.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cell/cell.h"
#include "platform/source_positions.h"
#include "platform/stack.h"
#include "printer/printer.h"

namespace cellisp {

namespace {

[[noreturn]] void exit_process(int status) { std::exit(status); }

// The state of failure reporting, written only here.
struct FailureState {
    Cell* current_expression;  // one reference held, or nullptr
    int failure_status;        // the failure being reported, 0 when none
    ExitRoutine exit_routine;  // the way out after the wait
    bool waits_for_key;
};
FailureState failure = {nullptr, 0, exit_process, true};

// True for the bytes that end a name in a message: tab and '(' do not.
bool ends_message_name(unsigned char byte) {
    return byte == ' ' || byte == '\r' || byte == '\n' || byte == ')' || byte == '\0';
}

}  // namespace

void set_current_expression(Cell* expression) {
    if (expression == failure.current_expression) return;  // a loop's body sets the same one at every turn
    // Take the new reference before dropping the old: the two may be the same cell.
    if (expression != nullptr) copy_value(expression);
    if (failure.current_expression != nullptr) release_value(failure.current_expression);
    failure.current_expression = expression;
}

void end_run(int status) {
    // A run whose output could not be written (a full disk, a reader gone away) has not succeeded: it ends with the
    // status of the file errors, 1. A failing run keeps its own status.
    const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (!written && status == 0) status = 1;
    if (failure.waits_for_key) std::getchar();
    failure.exit_routine(status);
    std::abort();  // an exit routine must not return
}

void set_exit_routine(ExitRoutine routine, bool wait_for_key) {
    failure.exit_routine = routine;
    failure.waits_for_key = wait_for_key;
}

void fail(const char* message, int status) {
    if (failure.failure_status != 0) stack_exhausted();
    failure.failure_status = status;
    use_stack_reserve();
    note_failure(failure.current_expression);
    std::fputs(message, stdout);
    if (failure.current_expression != nullptr) {
        std::fputs("--> ", stdout);
        print_value(failure.current_expression);
        std::fputs("\n", stdout);
    }
    end_run(status);
}

void stack_exhausted() {
    if (failure.failure_status != 0) {
        std::fputs("\n", stdout);
        end_run(failure.failure_status);
    }
    fail(msg::too_deep, 2);
}

void append_name(char* buffer, const char* name) {
    std::size_t length = std::strlen(buffer);
    const std::size_t room = message_buffer_size - 2;  // the line break and the NUL always fit
    if (length > room) length = room;
    while (length < room && !ends_message_name(static_cast<unsigned char>(*name))) buffer[length++] = *name++;
    buffer[length++] = '\n';
    buffer[length] = '\0';
}

void fail_with_name(const char* prefix, const char* name, int status) {
    char buffer[message_buffer_size];
    std::snprintf(buffer, sizeof buffer, "%s", prefix);
    append_name(buffer, name);
    fail(buffer, status);
}

void fail_named(const char* format, const char* name, int status) {
    char buffer[message_buffer_size];
    std::snprintf(buffer, sizeof buffer, format, name);
    fail(buffer, status);
}

bool has_current_expression() { return failure.current_expression != nullptr; }

void forget_failure() {
    failure.current_expression = nullptr;
    failure.failure_status = 0;
}

}  // namespace cellisp
