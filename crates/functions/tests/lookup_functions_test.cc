/*
 * Checks the lookup functions, the quoting of sheet names in addresses and the table that declares
 * these functions. Most tests hand a list of cases to run, which calls each function by name,
 * turns the result into text with show_value and compares that text, so scalars, arrays, errors
 * and empty values share one notation. Small builders supply the tables, and their contents are
 * chosen so that the result shows which row or column was hit. The table test comes last and
 * checks order, category, registration and which arguments are applied per element.
 */
#include <gtest/gtest.h>

#include "cellwright_functions/lookup.h"
#include "lookup_test_util.h"

namespace lookup_functions_test {

using namespace cellwright_functions;
using namespace cellwright_functions::testing;

// One call with its expected result; name is the label printed when the row fails, so it should
// tell apart rows that use the same function.
struct Case {
  const char* name;
  const char* fn;
  std::vector<Arg> args;
  // Written in the notation of show_value: commas separate columns, semicolons separate rows, text
  // stands in double quotes and an underscore is an empty value. Text therefore needs escaped
  // quotes here, and an empty result cannot be confused with 0 or empty text.
  const char* expected;
};

void run(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    // A mismatch is recorded without leaving the loop, so the remaining rows still run.
    EXPECT_EQ(show_value(call_named(c.fn, c.args)), c.expected) << c.name;
  }
}

// A two-column table with the given keys and the row number (1-based) beside each.
Value keyed(std::vector<Value> keys) {
  std::vector<Value> data;
  // Cells are laid out row by row, so each key is followed at once by its number: keys 5 and 7
  // give 5, 1, 7, 2.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    data.push_back(keys[i]);
    data.push_back(num(static_cast<double>(i + 1)));
  }
  return arr(keys.size(), 2, std::move(data));
}

// The cell in row r and column c holds 3 * (r - 1) + c, so a result tells where it was read.
Value grid3() { return arr(3, 3, nums({1, 2, 3, 4, 5, 6, 7, 8, 9})); }

TEST(LookupFunctions, VlookupAndHlookup) {
  Value t123 = keyed(nums({1, 2, 3}));
  Value fruits = arr(3, 2, {txt("apple"), num(1), txt("Banana"), num(2), txt("berry"), num(3)});
  // Without a fourth argument the search is approximate and takes the last key not above the
  // needle: among 1, 2, 2, 2, 3 the needle 2 ends on row 4. Texts between numeric keys do not
  // disturb it, so 2.5 finds the 2 in row 3. An exact search takes the first match instead, so b*
  // stops at Banana and not at berry. Column 0 is #VALUE!, but a column past the table is #REF!.
  run({
      {"approx between keys", "VLOOKUP", {typed(num(2.5)), ref(t123), typed(num(2))}, "2"},
      {"exact misses", "VLOOKUP", {typed(num(2.5)), ref(t123), typed(num(2)), typed(kF)}, "#N/A"},
      {"below first key", "VLOOKUP", {typed(num(0.5)), ref(t123), typed(num(2))}, "#N/A"},
      {"last of equal run", "VLOOKUP", {typed(num(2)), ref(keyed(nums({1, 2, 2, 2, 3}))), typed(num(2))}, "4"},
      {"texts stepped over", "VLOOKUP",
       {typed(num(2.5)), ref(keyed({num(1), txt("x"), num(2), txt("y"), num(3)})), typed(num(2))}, "3"},
      {"column 0", "VLOOKUP", {typed(num(2)), ref(t123), typed(num(0))}, "#VALUE!"},
      {"column past table", "VLOOKUP", {typed(num(2)), ref(t123), typed(num(3))}, "#REF!"},
      {"column truncated", "VLOOKUP", {typed(num(2)), ref(t123), typed(num(2.9))}, "2"},
      {"wildcard ignores case", "VLOOKUP", {typed(txt("b*")), ref(fruits), typed(num(2)), typed(kF)}, "2"},
      {"error needle", "VLOOKUP", {typed(kDiv0), ref(t123), typed(num(2))}, "#DIV/0!"},
      {"an empty result stays empty", "VLOOKUP", {typed(num(1)), ref(arr(1, 2, {num(1), Value()})), typed(num(2))}, "_"},
      {"hlookup", "HLOOKUP", {typed(num(3)), ref(arr(2, 3, nums({1, 2, 3, 10, 20, 30}))), typed(num(2))}, "30"},
      {"hlookup row past table", "HLOOKUP", {typed(num(3)), ref(arr(2, 3, nums({1, 2, 3, 10, 20, 30}))), typed(num(3))},
       "#REF!"},
  });
}

TEST(LookupFunctions, VlookupLiftsOnlyItsValue) {
  Value t123 = keyed(nums({1, 2, 3}));
  // The needle is a column of two values and gives a column of two results, while the table is
  // still used whole for each of them. Keys equal their row numbers here, so the result repeats
  // the needle.
  run({{"per element", "VLOOKUP", {typed(colv({3, 1})), ref(t123), typed(num(2))}, "{3;1}"}});
}

TEST(LookupFunctions, LookupForms) {
  // The shape of the array picks the direction: 2x3 is wider than tall, so 2 is found in the first
  // row and 20 is read from the last. In the vector form the two vectors may run in different
  // directions, because only the position is carried over; a position past the end of the result
  // vector gives #N/A.
  run({
      {"array form, wide searches first row", "LOOKUP", {typed(num(2)), ref(arr(2, 3, nums({1, 2, 3, 10, 20, 30})))},
       "20"},
      {"array form, tall searches first column", "LOOKUP", {typed(num(2.5)), ref(keyed(nums({1, 2, 3})))}, "2"},
      {"vector form", "LOOKUP", {typed(num(3)), ref(colv({1, 2, 3})), ref(rowv({7, 8, 9}))}, "9"},
      {"vector form miss", "LOOKUP", {typed(num(0)), ref(colv({1, 2, 3})), ref(rowv({7, 8, 9}))}, "#N/A"},
      {"short result vector", "LOOKUP", {typed(num(3)), ref(colv({1, 2, 3})), ref(rowv({7, 8}))}, "#N/A"},
      {"2-D result too short", "LOOKUP", {typed(num(3)), ref(colv({1, 2, 3})), ref(arr(2, 2, nums({1, 2, 3, 4})))},
       "#N/A"},
      {"error result vector", "LOOKUP", {typed(num(3)), ref(colv({1, 2, 3})), typed(kRef)}, "#REF!"},
  });
}

TEST(LookupFunctions, Match) {
  // Type -1 expects descending data and finds the smallest value not below the needle, so 25 in
  // 30, 20, 10 stops at 30. A type of 0.5 behaves like 1, not like an exact search. A
  // two-dimensional array is #N/A here but #VALUE! for XMATCH.
  run({
      {"2-D array", "MATCH", {typed(num(5)), ref(arr(2, 2, nums({1, 5, 3, 4})))}, "#N/A"},
      {"ascending default", "MATCH", {typed(num(25)), typed(rowv({10, 20, 30}))}, "2"},
      {"descending", "MATCH", {typed(num(25)), typed(rowv({30, 20, 10})), typed(num(-1))}, "1"},
      {"exact", "MATCH", {typed(num(20)), typed(rowv({30, 20, 10})), typed(num(0))}, "2"},
      {"exact wildcard", "MATCH", {typed(txt("?e*")), typed(row({txt("apple"), txt("Berry")})), typed(num(0))}, "2"},
      {"half counts ascending", "MATCH", {typed(num(25)), typed(rowv({10, 20, 30})), typed(num(0.5))}, "2"},
      {"needle below all", "MATCH", {typed(num(5)), typed(rowv({10, 20, 30}))}, "#N/A"},
      {"text needle among numbers", "MATCH", {typed(txt("a")), typed(rowv({10, 20, 30}))}, "#N/A"},
  });
}

TEST(LookupFunctions, Xmatch) {
  Value r = rowv({10, 20, 30});
  // The third argument selects the match (0 exact, -1 next smaller, 1 next larger, 2 wildcards)
  // and the fourth the search (-1 from the end, 2 and -2 binary). Next larger in a linear search
  // needs no sorted data: for 15 in 10, 20, 10, 30 the closest larger value is 20 at position 2.
  // The binary rows use data sorted in the direction their mode names, and next smaller and next
  // larger keep their meaning in descending data: around 25 they find 20 at position 2 and 30 at
  // position 1.
  run({
      {"2-D array", "XMATCH", {typed(num(5)), ref(arr(2, 2, nums({1, 5, 3, 4})))}, "#VALUE!"},
      {"next smaller", "XMATCH", {typed(num(25)), typed(r), typed(num(-1))}, "2"},
      {"next larger", "XMATCH", {typed(num(25)), typed(r), typed(num(1))}, "3"},
      {"bad search mode", "XMATCH", {typed(num(25)), typed(r), typed(num(0)), typed(num(3))}, "#VALUE!"},
      {"bad match mode", "XMATCH", {typed(num(25)), typed(r), typed(num(3))}, "#VALUE!"},
      {"last to first", "XMATCH", {typed(num(20)), typed(rowv({10, 20, 20, 30})), typed(num(0)), typed(num(-1))}, "3"},
      {"next larger unsorted", "XMATCH", {typed(num(15)), typed(rowv({10, 20, 10, 30})), typed(num(1))}, "2"},
      {"exact miss", "XMATCH", {typed(num(25)), typed(r)}, "#N/A"},
      {"typed empty mode is 0", "XMATCH", {typed(num(20)), typed(r), typed(Value())}, "2"},
      {"wildcards only in mode 2", "XMATCH", {typed(txt("b*")), typed(row({txt("a"), txt("bc")}))}, "#N/A"},
      {"wildcard mode", "XMATCH", {typed(txt("b*")), typed(row({txt("a"), txt("bc")})), typed(num(2))}, "2"},
      {"binary ascending", "XMATCH", {typed(num(30)), typed(r), typed(num(0)), typed(num(2))}, "3"},
      {"binary next smaller", "XMATCH", {typed(num(25)), typed(r), typed(num(-1)), typed(num(2))}, "2"},
      {"binary next larger", "XMATCH", {typed(num(25)), typed(r), typed(num(1)), typed(num(2))}, "3"},
      {"binary descending", "XMATCH", {typed(num(20)), typed(rowv({30, 20, 10})), typed(num(0)), typed(num(-2))}, "2"},
      {"binary desc next smaller", "XMATCH", {typed(num(25)), typed(rowv({30, 20, 10})), typed(num(-1)), typed(num(-2))},
       "2"},
      {"binary desc next larger", "XMATCH", {typed(num(25)), typed(rowv({30, 20, 10})), typed(num(1)), typed(num(-2))},
       "1"},
      {"binary past end", "XMATCH", {typed(num(35)), typed(r), typed(num(1)), typed(num(2))}, "#N/A"},
  });
}

TEST(LookupFunctions, Xlookup) {
  Value keys = colv({1, 2, 3});
  // Row k holds 10k and 10k + 1, so a returned pair shows both the row found and that all its
  // columns came along.
  Value ret = arr(3, 2, nums({10, 11, 20, 21, 30, 31}));
  // The direction of the lookup vector decides what is returned: a column returns a row of the
  // result range, and a row returns a column, so 2 in {1,2} gives {6;8}. The matching side must
  // have the same length, otherwise the result is #VALUE!. A 1x1 lookup can pair with a row, but a
  // 2x2 range fits neither direction. A typed empty fourth argument counts as absent, so a miss is
  // still #N/A.
  run({
      {"row of return range", "XLOOKUP", {typed(num(2)), ref(keys), ref(ret)}, "{20,21}"},
      {"if not found", "XLOOKUP", {typed(num(9)), ref(keys), ref(ret), typed(txt("none"))}, "\"none\""},
      {"not found", "XLOOKUP", {typed(num(9)), ref(keys), ref(ret)}, "#N/A"},
      {"typed empty if_not_found", "XLOOKUP", {typed(num(9)), ref(keys), ref(ret), typed(Value())}, "#N/A"},
      {"height mismatch", "XLOOKUP", {typed(num(2)), ref(keys), ref(arr(2, 2, nums({1, 2, 3, 4})))}, "#VALUE!"},
      {"column pairing", "XLOOKUP", {typed(num(2)), ref(rowv({1, 2})), ref(arr(2, 2, nums({5, 6, 7, 8})))}, "{6;8}"},
      {"single value scalar", "XLOOKUP", {typed(num(3)), ref(keys), ref(colv({7, 8, 9}))}, "9"},
      {"an empty single value stays empty", "XLOOKUP", {typed(num(1)), ref(keys), ref(col({Value(), num(1), num(2)}))}, "_"},
      {"empty stays in a row", "XLOOKUP", {typed(num(1)), ref(keys), ref(arr(3, 2, {Value(), num(1), num(2), num(3), num(4), num(5)}))}, "{_,1}"},
      {"next smaller", "XLOOKUP", {typed(num(2.5)), ref(keys), ref(colv({7, 8, 9})), typed(Value()), typed(num(-1))}, "8"},
      {"1x1 lookup, row return", "XLOOKUP", {typed(num(1)), ref(num(1)), ref(rowv({4, 5}))}, "{4,5}"},
      {"1x1 lookup, bad return", "XLOOKUP", {typed(num(1)), ref(num(1)), ref(arr(2, 2, nums({1, 2, 3, 4})))}, "#VALUE!"},
      {"2-D lookup array", "XLOOKUP", {typed(num(1)), ref(arr(2, 2, nums({1, 2, 3, 4}))), ref(keys)}, "#VALUE!"},
      {"error return array", "XLOOKUP", {typed(num(1)), ref(keys), typed(kRef)}, "#REF!"},
  });
}

TEST(LookupFunctions, IndexRowsColumnsTranspose) {
  // With a single row and two arguments the number selects the column. A zero stands for the whole
  // row or column, and two zeros return the full array. Indexes are truncated, so row 3 and column
  // 2.7 read 3 * 2 + 2 = 8. Negative indexes are #VALUE!, while those past the end, and an area
  // other than 1, are #REF!.
  run({
      {"one row, two args", "INDEX", {typed(rowv({1, 2, 3})), typed(num(2))}, "2"},
      {"whole column", "INDEX", {ref(grid3()), typed(num(0)), typed(num(2))}, "{2;5;8}"},
      {"whole row", "INDEX", {ref(grid3()), typed(num(2)), typed(num(0))}, "{4,5,6}"},
      {"element", "INDEX", {ref(grid3()), typed(num(3)), typed(num(2.7))}, "8"},
      {"row past end", "INDEX", {ref(grid3()), typed(num(4)), typed(num(1))}, "#REF!"},
      {"area 2", "INDEX", {ref(grid3()), typed(num(1)), typed(num(1)), typed(num(2))}, "#REF!"},
      {"negative row", "INDEX", {ref(grid3()), typed(num(-1)), typed(num(1))}, "#VALUE!"},
      {"column past one-row", "INDEX", {typed(rowv({1, 2, 3})), typed(num(4))}, "#REF!"},
      {"single cell keeps row", "INDEX", {typed(num(7)), typed(num(1))}, "7"},
      {"both zero", "INDEX", {ref(grid3()), typed(num(0)), typed(num(0))}, "{1,2,3;4,5,6;7,8,9}"},
      {"empty element stays", "INDEX", {ref(arr(1, 2, {num(1), Value()})), typed(num(1)), typed(num(2))}, "_"},
      {"rows of value", "ROWS", {typed(num(5))}, "1"},
      {"rows of array", "ROWS", {ref(arr(2, 3, nums({1, 2, 3, 4, 5, 6})))}, "2"},
      {"columns of array", "COLUMNS", {ref(arr(2, 3, nums({1, 2, 3, 4, 5, 6})))}, "3"},
      {"rows of error", "ROWS", {typed(kRef)}, "#REF!"},
      {"transpose", "TRANSPOSE", {ref(arr(2, 3, nums({1, 2, 3, 4, 5, 6})))}, "{1,4;2,5;3,6}"},
      {"transpose scalar", "TRANSPOSE", {typed(num(4))}, "4"},
  });
}

TEST(LookupFunctions, Address) {
  // The sheet ends at row 1048576 and column 16384, which is XFD, so column 16385 is refused. Mode
  // 2 fixes only the row, mode 3 only the column and mode 4 neither; in R1C1 style the relative
  // parts stand in brackets. An empty sheet name still counts as given and leaves the exclamation
  // mark.
  run({
      {"column past sheet", "ADDRESS", {typed(num(1)), typed(num(16385))}, "#VALUE!"},
      {"absolute default", "ADDRESS", {typed(num(1)), typed(num(1))}, "\"$A$1\""},
      {"abs 2", "ADDRESS", {typed(num(2)), typed(num(3)), typed(num(2))}, "\"C$2\""},
      {"abs 3", "ADDRESS", {typed(num(2)), typed(num(3)), typed(num(3))}, "\"$C2\""},
      {"abs 4", "ADDRESS", {typed(num(2)), typed(num(3)), typed(num(4))}, "\"C2\""},
      {"abs 5", "ADDRESS", {typed(num(2)), typed(num(3)), typed(num(5))}, "#VALUE!"},
      {"r1c1", "ADDRESS", {typed(num(2)), typed(num(3)), typed(num(1)), typed(kF)}, "\"R2C3\""},
      {"r1c1 relative", "ADDRESS", {typed(num(2)), typed(num(3)), typed(num(4)), typed(kF)}, "\"R[2]C[3]\""},
      {"quoted sheet", "ADDRESS", {typed(num(1)), typed(num(1)), typed(num(1)), typed(kT), typed(txt("My Sheet"))},
       "\"'My Sheet'!$A$1\""},
      {"empty sheet", "ADDRESS", {typed(num(1)), typed(num(1)), typed(num(1)), typed(kT), typed(txt(""))},
       "\"!$A$1\""},
      {"last cell", "ADDRESS", {typed(num(1048576)), typed(num(16384))}, "\"$XFD$1048576\""},
      {"row 0", "ADDRESS", {typed(num(0)), typed(num(1))}, "#VALUE!"},
  });
}

TEST(LookupFunctions, QuoteSheet) {
  // A space, a hyphen, an apostrophe or a name made of digits forces quotes, and an inner
  // apostrophe is doubled. Letters outside ASCII do not. A workbook prefix in brackets stays
  // unquoted only when both the workbook and the sheet name are non-empty.
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Sheet1", "Sheet1"},     {"My Sheet", "'My Sheet'"},       {"Bob's", "'Bob''s'"},
      {"2024", "'2024'"},       {"a.b_c", "a.b_c"},               {"Übersicht", "Übersicht"},
      {"[Book]Data", "[Book]Data"}, {"[]Data", "'[]Data'"},       {"[Book]", "'[Book]'"},
      {"a-b", "'a-b'"},
  };
  for (const auto& c : cases) EXPECT_EQ(lookups::quote_sheet(c.in), c.out) << c.in;
}

TEST(LookupFunctions, TableRows) {
  auto rows = lookups::specs();
  // Must stop the test on a mismatch, because the loop uses the same index for the eleven names
  // below.
  ASSERT_EQ(rows.size(), 11u);
  const char* names[] = {"VLOOKUP", "HLOOKUP", "LOOKUP", "MATCH",   "XLOOKUP", "XMATCH",
                         "INDEX",   "ROWS",    "COLUMNS", "TRANSPOSE", "ADDRESS"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].name, names[i]);
    EXPECT_EQ(rows[i].category, Category::Lookup);
    // Compares addresses, not contents: lookup has to return the first registry row with this name
    // itself, so a copy with equal fields would fail.
    EXPECT_EQ(lookup(rows[i].name), &*std::find_if(registry::rows().begin(), registry::rows().end(),
                                                   [&](const FunctionSpec& s) { return s.name == rows[i].name; }));
  }
  // Index 4 is XLOOKUP and index 6 is INDEX, in the order checked above. The lookup value of
  // XLOOKUP is applied per element but its search mode is not; INDEX takes its array whole and
  // applies its area number per element.
  EXPECT_TRUE(rows[4].lifts(0));
  EXPECT_FALSE(rows[4].lifts(5));
  EXPECT_FALSE(rows[6].lifts(0));
  EXPECT_TRUE(rows[6].lifts(3));
}

}  // namespace
