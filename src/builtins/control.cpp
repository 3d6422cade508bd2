// control.cpp: spy. The other control forms, cond, if, eval and quote, are steps of the compiled form.

#include <cstdio>

#include "builtins/builtin_table.h"
#include "printer/printer.h"

namespace cellisp {

Cell* spy(Cell* value) {
    print_value(value);
    std::fputc('\n', stdout);
    return value;
}

}  // namespace cellisp
