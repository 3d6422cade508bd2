// The program tree: which cells are shared, which no program can see (what each element becomes is in
// tests/cases/reader.cases).

#include "reader/reader.h"

#include <gtest/gtest.h>

#include "builtins/builtin_table.h"
#include "cell/cell.h"
#include "support.h"

namespace cellisp {
namespace {

using testing::element;
using testing::read_text;

TEST(Reader, BuiltinNamesShareTheTableCellsButQuoteMarksDoNot) {
    Cell* tree = read_text("+ + quote 'x 'y define defined car2");
    EXPECT_EQ(element(tree, 0), builtin_cell(BuiltinId::Plus));
    EXPECT_EQ(element(tree, 1), builtin_cell(BuiltinId::Plus));
    EXPECT_EQ(element(tree, 2), builtin_cell(BuiltinId::Quote));
    // Each quote mark reads as a pair whose head is a cell of its own, not the table's quote cell,
    // yet it carries the Quote index.
    Cell* first_quote = pair_head(element(tree, 3));
    Cell* second_quote = pair_head(element(tree, 4));
    EXPECT_NE(first_quote, builtin_cell(BuiltinId::Quote));
    EXPECT_NE(first_quote, second_quote);
    EXPECT_EQ(builtin_index(first_quote), static_cast<int>(BuiltinId::Quote));
    EXPECT_EQ(element(tree, 5)->kind, CellKind::DefineMark);
    // A name that only begins with a builtin's name, such as defined or car2, reads as a symbol.
    EXPECT_EQ(element(tree, 6)->kind, CellKind::Symbol);
    EXPECT_EQ(element(tree, 7)->kind, CellKind::Symbol);
}

TEST(Reader, SymbolsOfTheSameNameShareACanonicalCell) {
    Cell* tree = read_text("abc (abc) abd");
    const Cell* first = element(tree, 0);
    // The first cell read with a name is its own canonical cell. Later cells of the same name,
    // even inside a list, point to it, while a different name such as abd does not.
    EXPECT_EQ(symbol_canonical(first), first);
    EXPECT_EQ(symbol_canonical(element(element(tree, 1), 0)), first);
    EXPECT_NE(symbol_canonical(element(tree, 2)), first);
}

}  // namespace
}  // namespace cellisp
