/*
 * Checks the functions that create, join, flatten, wrap, cut and extend arrays, comparing printed
 * results in which a semicolon ends a row and an underscore is an empty cell. Most cases go
 * through run. RANDARRAY goes through its own helper, whose context replays chosen random draws so
 * that the outcome is exact.
 */
#include <gtest/gtest.h>

#include "cellwright_functions/dynamic.h"
#include "lookup_test_util.h"

namespace dynamic_shape_test {

using namespace cellwright_functions;
using namespace cellwright_functions::testing;

struct Case {
  const char* name;
  const char* fn;
  std::vector<Arg> args;
  const char* expected;
};

void run(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(show_value(call_named(c.fn, c.args)), c.expected) << c.name;
}

Value a5() { return colv({1, 2, 3, 4, 5}); }
// Filled row by row, so the last column is 3, 6, 9, 12, 15.
Value a15() { return arr(5, 3, nums({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})); }
Value b5() { return arr(5, 2, nums({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})); }

// An empty typed slot takes the default of one column, but a reference to a blank cell reads as 0
// and gives #CALC!. Zero rows are #CALC!, negative ones #VALUE!. Sizes are limited per side and in
// total: 10,000 x 1,001 fits both sides and is still #NUM!. An element that overflows becomes
// #NUM! by itself and leaves its neighbours intact.
TEST(DynamicShape, Sequence) {
  run({
      {"column", "SEQUENCE", {typed(num(3))}, "{1;2;3}"},
      {"stepped", "SEQUENCE", {typed(num(2)), typed(num(3)), typed(num(10)), typed(num(-1))}, "{10,9,8;7,6,5}"},
      {"zero rows", "SEQUENCE", {typed(num(0))}, "#CALC!"},
      {"negative rows", "SEQUENCE", {typed(num(-1))}, "#VALUE!"},
      {"too many rows", "SEQUENCE", {typed(num(1048577))}, "#NUM!"},
      {"too many columns", "SEQUENCE", {typed(num(1)), typed(num(16385))}, "#NUM!"},
      {"too many elements", "SEQUENCE", {typed(num(10000)), typed(num(1001))}, "#NUM!"},
      {"truncated rows", "SEQUENCE", {typed(num(2.9))}, "{1;2}"},
      {"empty columns slot", "SEQUENCE", {typed(num(1)), typed(Value()), typed(num(5))}, "{5}"},
      {"blank cell columns is 0", "SEQUENCE", {typed(num(1)), ref(Value())}, "#CALC!"},
      {"not a running sum", "SEQUENCE", {typed(num(1)), typed(num(4)), typed(num(0)), typed(num(0.1))},
       "{0,0.1,0.2,0.3}"},
      {"overflowing element", "SEQUENCE", {typed(num(2)), typed(num(1)), typed(num(1e308)), typed(num(1e308))},
       "{1e+308;#NUM!}"},
      {"negative zero cleared", "SEQUENCE", {typed(num(1)), typed(num(2)), typed(num(-0.0)), typed(num(-0.0))},
       "{0,0}"},
  });
}

// Replays a fixed list of draws.
class Draws : public FixedCtx {
 public:
  explicit Draws(std::vector<double> d) : d_(std::move(d)) {}
  // Starts again from the front when the list runs out, so one draw can fill an array of any size.
  // The list must not be empty, as its size is the divisor.
  double random() override { return d_[i_++ % d_.size()]; }

 private:
  std::vector<double> d_;
  std::size_t i_ = 0;
};

// Each call gets a new context, so the replay starts at the first draw.
Value randarray(std::vector<Arg> args, std::vector<double> draws) {
  Draws ctx(std::move(draws));
  return call(*lookup("RANDARRAY"), args, ctx);
}

TEST(DynamicShape, Randarray) {
  // A minimum of 5 with no maximum given lies above the default maximum of 1.
  EXPECT_EQ(show_value(randarray({typed(num(2)), typed(num(2)), typed(num(5))}, {0.5})), "#VALUE!");
  // Whole numbers from 1 to 3 split the draw into three equal parts: 0 gives 1, 0.5 gives 1 +
  // floor(1.5) = 2, and 0.999999 gives 3 without going past the maximum.
  EXPECT_EQ(show_value(randarray({typed(num(1)), typed(num(3)), typed(num(1)), typed(num(3)), typed(kT)}, {0, 0.5, 0.999999})),
            "{1,2,3}");
  // No whole number lies between 1.2 and 1.8, so there is nothing to draw.
  EXPECT_EQ(show_value(randarray({typed(num(1)), typed(num(1)), typed(num(1.2)), typed(num(1.8)), typed(kT)}, {0.5})),
            "#VALUE!");
  EXPECT_EQ(show_value(randarray({}, {0.25})), "{0.25}");
  // A draw scales the span of 10: 10 + 0.5 x 10 = 15 and 10 + 0.1 x 10 = 11.
  EXPECT_EQ(show_value(randarray({typed(num(2)), typed(num(1)), typed(num(10)), typed(num(20))}, {0.5, 0.1})), "{15;11}");
}

// Shorter parts are filled with #N/A, whereas an argument that is itself an error replaces the
// whole result. Empty cells in the input stay empty and are not treated as padding.
TEST(DynamicShape, Stacks) {
  run({
      {"vstack pads", "VSTACK", {typed(rowv({1, 2})), typed(num(3))}, "{1,2;3,#N/A}"},
      {"hstack pads", "HSTACK", {typed(colv({1, 2})), typed(num(3))}, "{1,3;2,#N/A}"},
      {"vstack error arg", "VSTACK", {ref(arr(2, 2, nums({1, 2, 3, 4}))), typed(kRef)}, "#REF!"},
      {"hstack keeps empties", "HSTACK", {ref(col({Value(), num(1)})), typed(num(3))}, "{_,3;1,#N/A}"},
  });
}

TEST(DynamicShape, Flatten) {
  // One cell of each kind that the ignore modes must tell apart. Mode 1 drops blanks, 2 drops
  // errors and 3 drops both, but the empty text survives them all because it is not a blank.
  Value mix = arr(2, 2, {num(1), txt(""), kNA, Value()});
  run({
      {"keeps all", "TOCOL", {ref(mix)}, "{1;\"\";#N/A;_}"},
      {"skip blanks", "TOCOL", {ref(mix), typed(num(1))}, "{1;\"\";#N/A}"},
      {"skip errors", "TOCOL", {ref(mix), typed(num(2))}, "{1;\"\";_}"},
      {"skip both", "TOCOL", {ref(mix), typed(num(3))}, "{1;\"\"}"},
      {"ignore 4", "TOCOL", {ref(mix), typed(num(4))}, "#VALUE!"},
      {"ignore -1", "TOCOL", {ref(mix), typed(num(-1))}, "#VALUE!"},
      {"all blanks skipped", "TOROW", {ref(arr(1, 2, {Value(), Value()})), typed(num(1))}, "#CALC!"},
      {"by column", "TOROW", {ref(arr(2, 2, nums({1, 2, 3, 4}))), typed(Value()), typed(kT)}, "{1,3,2,4}"},
  });
}

// The input must be a single row or column. A count of 0.5 truncates to 0 and an empty slot also
// reads as 0, so both are #NUM!. A count beyond the length adds no padding, while a last line cut
// short is filled with #N/A or the given value.
TEST(DynamicShape, Wrap) {
  run({
      {"rows padded", "WRAPROWS", {typed(rowv({1, 2, 3, 4, 5})), typed(num(2))}, "{1,2;3,4;5,#N/A}"},
      {"count above length", "WRAPROWS", {typed(rowv({1, 2, 3})), typed(num(5))}, "{1,2,3}"},
      {"cols with pad", "WRAPCOLS", {typed(rowv({1, 2, 3})), typed(num(2)), typed(num(0))}, "{1,3;2,0}"},
      {"2-D input", "WRAPROWS", {ref(arr(2, 2, nums({1, 2, 3, 4}))), typed(num(2))}, "#VALUE!"},
      {"half count", "WRAPROWS", {typed(rowv({1, 2, 3})), typed(num(0.5))}, "#NUM!"},
      {"empty count slot", "WRAPROWS", {typed(rowv({1, 2, 3})), typed(Value())}, "#NUM!"},
  });
}

// A negative count works from the end. TAKE stops at what is there, but a result with no cells,
// from taking 0 or dropping everything, is #CALC!. An empty row slot keeps all rows, so a column
// count can be given alone.
TEST(DynamicShape, TakeDrop) {
  run({
      {"take first two", "TAKE", {ref(a5()), typed(num(2))}, "{1;2}"},
      {"take last two", "TAKE", {ref(a5()), typed(num(-2))}, "{4;5}"},
      {"take zero", "TAKE", {ref(a5()), typed(num(0))}, "#CALC!"},
      {"take more than there are", "TAKE", {ref(a5()), typed(num(10))}, "{1;2;3;4;5}"},
      {"drop all", "DROP", {ref(a5()), typed(num(5))}, "#CALC!"},
      {"drop last", "DROP", {ref(a5()), typed(num(-1))}, "{1;2;3;4}"},
      {"drop none", "DROP", {ref(a5()), typed(num(0))}, "{1;2;3;4;5}"},
      {"take last column", "TAKE", {ref(a15()), typed(Value()), typed(num(-1))}, "{3;6;9;12;15}"},
      {"drop rows and columns", "DROP", {ref(a15()), typed(num(3)), typed(num(1))}, "{11,12;14,15}"},
      {"huge count", "TAKE", {ref(a5()), typed(num(1e16))}, "#NUM!"},
  });
}

// Positions start at 1, or at -1 from the end, and 0 or a position past the end is #VALUE!. The
// output follows the order asked for and may repeat a line.
TEST(DynamicShape, ChooseLines) {
  run({
      {"last then first", "CHOOSEROWS", {ref(b5()), typed(num(-1)), typed(num(1))}, "{9,10;1,2}"},
      {"repeat", "CHOOSEROWS", {ref(b5()), typed(rowv({2, 2}))}, "{3,4;3,4}"},
      {"zero", "CHOOSEROWS", {ref(b5()), typed(num(0))}, "#VALUE!"},
      {"past end", "CHOOSEROWS", {ref(b5()), typed(num(6))}, "#VALUE!"},
      {"third column", "CHOOSECOLS", {ref(arr(2, 3, nums({1, 2, 3, 4, 5, 6}))), typed(num(3))}, "{3;6}"},
      {"text number", "CHOOSECOLS", {ref(arr(2, 3, nums({1, 2, 3, 4, 5, 6}))), typed(txt("2"))}, "{2;5}"},
  });
}

// Growing is allowed and shrinking is #VALUE!. An empty column slot keeps the current width. The
// total size limit applies here as well: 10,000 x 1,001 is #NUM! although neither side is too
// long.
TEST(DynamicShape, Expand) {
  run({
      {"more rows", "EXPAND", {typed(rowv({1, 2})), typed(num(2))}, "{1,2;#N/A,#N/A}"},
      {"with pad", "EXPAND", {typed(rowv({1, 2})), typed(num(2)), typed(num(3)), typed(num(0))}, "{1,2,0;0,0,0}"},
      {"smaller", "EXPAND", {typed(rowv({1, 2})), typed(num(1)), typed(num(1))}, "#VALUE!"},
      {"one column kept", "EXPAND", {ref(num(4)), typed(num(2)), typed(Value()), typed(num(0))}, "{4;0}"},
      {"too many rows", "EXPAND", {typed(rowv({1, 2})), typed(num(1048577))}, "#NUM!"},
      {"too many elements", "EXPAND", {typed(rowv({1, 2})), typed(num(10000)), typed(num(1001))}, "#NUM!"},
  });
}

}  // namespace
