#pragma once
// source_positions.h: where the lists of the program tree stand in the source text, for a host that shows a failure
// at its place in the program (the browser playground).
//
// Only the WebAssembly build keeps these positions (platform_wasm.cpp). Everywhere else the functions below are
// empty and inlined away, so the command-line program neither stores nor looks up anything.
// On failure the WebAssembly build hands the host the offset, in bytes from the start of the text, of the first
// byte of the current expression: a list's '(' or the quote mark of 'x, a name's or a string literal's first byte.
// The host learns it apart from standard output, which stays exactly what the program prints.

namespace cellisp {

struct Cell;

#if defined(__EMSCRIPTEN__)
// The reader calls these: `text` is the source text, read once per run and kept for the whole run; `list` is a
// Pair of the tree whose element begins at `start`, a position in that text.
void note_source_text(const char* text);
void note_list_start(const Cell* list, const char* start);
// For the reader's reset (forget_reading).
void forget_list_starts();
// Called by fail before the report: tells the host where `expression` (the current expression, or nullptr) stands.
void note_failure(const Cell* expression);
#else
inline void note_source_text(const char*) {}
inline void note_list_start(const Cell*, const char*) {}
inline void forget_list_starts() {}
inline void note_failure(const Cell*) {}
#endif

}  // namespace cellisp
