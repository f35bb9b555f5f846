/*
 * Pins the behaviour of cell values: error codes, kinds and ranks, the coercions to number,
 * boolean and text, array shape and lookup, and equality. The table-driven tests name the current
 * row with SCOPED_TRACE, and an empty `want` means that the call must give no value: nothing from
 * a parser, an error from a coercion, #N/A from a broadcast lookup. The coercion tests ASSERT that
 * success agrees with `want` before reading the value or the error, so a mismatch ends the test
 * instead of reading the side that isn't there. Tests share nothing but two constants, so their
 * order doesn't matter.
 */
#include "cellwright_core/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "cellwright_core/cell_error.h"

namespace value_test {

using cellwright_core::date::DateSystem;
using cellwright_core::value::Array;
using cellwright_core::value::CellError;
using cellwright_core::value::Kind;
using cellwright_core::value::Value;

// Compares unequal to every number, itself included, which decides its truth value in ToBool and
// its result in StructuralEquality.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(CellErrorTest, LiteralsNamesAndOrderNumbers) {
  struct Row {
    CellError code;
    std::uint8_t byte;
    const char* literal;
    const char* name;
    int order;
  };
  const Row rows[] = {
      {CellError::Null, 0, "#NULL!", "Null", 1},
      {CellError::Div0, 1, "#DIV/0!", "Div0", 2},
      {CellError::Value, 2, "#VALUE!", "Value", 3},
      {CellError::Ref, 3, "#REF!", "Ref", 4},
      {CellError::Name, 4, "#NAME?", "Name", 5},
      {CellError::Num, 5, "#NUM!", "Num", 6},
      {CellError::NA, 6, "#N/A", "NA", 7},
      {CellError::GettingData, 7, "#GETTING_DATA", "GettingData", 8},
      {CellError::Spill, 8, "#SPILL!", "Spill", 9},
      {CellError::Calc, 9, "#CALC!", "Calc", 14},
      {CellError::Circ, 10, "#CIRC!", "Circ", 15},
  };
  // The three readers must undo the three writers: 9, "#CALC!" and "Calc" all lead back to the
  // same code. The order number needs its own column because it is byte + 1 only up to Spill (8
  // gives 9); Calc jumps from byte 9 to order 14.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.literal);
    EXPECT_EQ(r.code.byte(), r.byte);
    EXPECT_EQ(r.code.as_str(), r.literal);
    EXPECT_EQ(r.code.variant_name(), r.name);
    EXPECT_EQ(r.code.order_number(), r.order);
    EXPECT_EQ(CellError::parse(r.literal), r.code);
    EXPECT_EQ(CellError::from_variant_name(r.name), r.code);
    EXPECT_EQ(CellError::from_byte(r.byte), r.code);
  }
  EXPECT_EQ(sizeof(CellError), 1u);
  // Circ holds the last byte, 10, so 11 is the first that must be refused.
  EXPECT_FALSE(CellError::from_byte(11));
}

TEST(CellErrorTest, ParseIsCaseInsensitiveWholeMatchOnly) {
  struct Row {
    const char* text;
    std::optional<CellError> want;
  };
  // Case is ignored but nothing else is: a space on either side, a cut-off literal, a missing
  // final "!" and the variant name each give no code.
  const Row rows[] = {
      {"#n/a", CellError::NA},
      {"#div/0!", CellError::Div0},
      {"#Getting_Data", CellError::GettingData},
      {"#N/A ", std::nullopt},
      {" #N/A", std::nullopt},
      {"#N/", std::nullopt},
      {"#VALUE", std::nullopt},
      {"", std::nullopt},
      {"Div0", std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(CellError::parse(r.text), r.want);
  }
  // Variant names follow the opposite rule to literals: case counts, and the displayed form isn't
  // accepted in their place.
  EXPECT_FALSE(CellError::from_variant_name("div0"));
  EXPECT_FALSE(CellError::from_variant_name("#DIV/0!"));
}

TEST(ValueTest, KindsAndRanks) {
  const Value values[] = {Value(),
                          Value::number(1),
                          Value::text("a"),
                          Value::boolean(true),
                          Value(CellError::Ref),
                          Value(Array::scalar(Value::number(2)))};
  const Kind kinds[] = {Kind::Empty, Kind::Number, Kind::Text,
                        Kind::Bool,  Kind::Error,  Kind::Array};
  // Ranks don't follow the order of the values above: numbers come first, then text, booleans and
  // errors, with Empty after errors at 4 and arrays last at 5.
  const int ranks[] = {4, 0, 1, 2, 3, 5};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(values[i].kind(), kinds[i]) << i;
    EXPECT_EQ(values[i].rank(), ranks[i]) << i;
  }
}

TEST(ValueTest, CopiesShareTextAndArrayStorage) {
  const Value t = Value::text(std::string(1000, 'x'));
  const Value t2 = t;
  // Equal addresses prove that the copy took a share of the string; comparing the contents would
  // pass for a deep copy too.
  EXPECT_EQ(t.text_ptr().get(), t2.text_ptr().get());
  const Value a(Array::row({Value::number(1), Value::number(2)}));
  const Value a2 = a;
  EXPECT_EQ(a.array_ptr().get(), a2.array_ptr().get());
  // For an array, scalar() gives the first element, the 1 of {1, 2}.
  EXPECT_EQ(a.scalar().as_number(), 1);

  // Copies made and dropped on other threads leave the original intact.
  std::vector<std::thread> threads;
  // Four threads make and drop 1,000 copies each, so the owner count of one string is raised and
  // lowered concurrently. They hold `t` by reference, so `t` must outlive them.
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&t] {
      for (int k = 0; k < 1000; ++k) {
        Value c = t;
        (void)c;
      }
    });
  }
  // Joining comes before the count is read: use_count() is exact only once no other thread can be
  // changing it.
  for (auto& th : threads) th.join();
  // The owners left are `t` and `t2`; a lost decrement among the 4,000 copies would show as a
  // higher count. The 2 also relies on text_ptr() giving access without adding an owner.
  EXPECT_EQ(t.text_ptr().use_count(), 2);
  EXPECT_EQ(t.as_text().size(), 1000u);
}

TEST(ValueTest, ToNumber) {
  struct Row {
    const char* name;
    Value v;
    std::optional<double> want;  // nothing: the error below
    // Compared only when `want` is empty; the rows that succeed fill it with `{}`.
    CellError err;
  };
  // Text is read much as typed input: outer spaces, percent, currency, dates with the month first
  // (3/4/2024 is 4 March, serial 45355) and times as a fraction of a day (10.5 / 24 = 0.4375).
  // Lookalikes differ by kind: Empty gives 0 but empty text fails, and boolean TRUE gives 1 but
  // the text "TRUE" fails. An array is coerced through its first element, so the text "7" gives 7.
  const Row rows[] = {
      {"empty", Value(), 0, {}},
      {"number", Value::number(-2.5), -2.5, {}},
      {"true", Value::boolean(true), 1, {}},
      {"false", Value::boolean(false), 0, {}},
      {"text number", Value::text(" 42 "), 42, {}},
      {"percent", Value::text("12%"), 0.12, {}},
      {"currency", Value::text("$1,000"), 1000, {}},
      {"date", Value::text("3/4/2024"), 45355, {}},
      {"time", Value::text("10:30"), 0.4375, {}},
      {"abc", Value::text("abc"), std::nullopt, CellError::Value},
      {"TRUE text", Value::text("TRUE"), std::nullopt, CellError::Value},
      {"empty text", Value::text(""), std::nullopt, CellError::Value},
      {"error", Value(CellError::NA), std::nullopt, CellError::NA},
      {"array", Value(Array::row({Value::text("7"), Value::number(1)})), 7, {}},
      {"array of error", Value(Array::scalar(Value(CellError::Div0))), std::nullopt,
       CellError::Div0},
      {"array without elements", Value(Array({}, 0, 0)), 0, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const auto got = r.v.to_number_in(DateSystem::D1900);
    ASSERT_EQ(got.ok(), r.want.has_value());
    if (r.want) {
      // Allows a few units in the last place, since results such as 12% may carry rounding from
      // the conversion.
      EXPECT_DOUBLE_EQ(got.value(), *r.want);
    } else {
      EXPECT_EQ(got.error(), r.err);
    }
  }
  // The date system reaches the text coercion.
  EXPECT_EQ(*Value::text("1/1/1904").to_number_in(DateSystem::D1904), 0);
  // The same text is day 0 in one system and day 1462 in the other, so a coercion that ignored its
  // argument would fail one of these two checks.
  EXPECT_EQ(*Value::text("1/1/1904").to_number_in(DateSystem::D1900), 1462);
}

TEST(ValueTest, ToBool) {
  struct Row {
    const char* name;
    Value v;
    std::optional<bool> want;
    CellError err;
  };
  // A number is false only when it equals zero, so -0.0 is false and NaN is true. Text must be
  // TRUE or FALSE in any case with no spaces around it, stricter than to_number_in, which accepts
  // " 42 "; even "1" is refused.
  const Row rows[] = {
      {"empty", Value(), false, {}},
      {"zero", Value::number(0), false, {}},
      {"negative zero", Value::number(-0.0), false, {}},
      {"nonzero", Value::number(-3), true, {}},
      {"NaN", Value::number(kNaN), true, {}},
      {"bool", Value::boolean(true), true, {}},
      {"true lower", Value::text("true"), true, {}},
      {"FaLsE", Value::text("FaLsE"), false, {}},
      {"leading space", Value::text(" true"), std::nullopt, CellError::Value},
      {"yes", Value::text("yes"), std::nullopt, CellError::Value},
      {"numeric text", Value::text("1"), std::nullopt, CellError::Value},
      {"error", Value(CellError::Num), std::nullopt, CellError::Num},
      {"array", Value(Array::scalar(Value::text("TRUE"))), true, {}},
      {"array without elements", Value(Array({}, 0, 0)), false, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const auto got = r.v.to_bool();
    ASSERT_EQ(got.ok(), r.want.has_value());
    if (r.want) {
      EXPECT_EQ(got.value(), *r.want);
    } else {
      EXPECT_EQ(got.error(), r.err);
    }
  }
}

TEST(ValueTest, ToTextAndDisplay) {
  struct Row {
    const char* name;
    Value v;
    std::optional<std::string> text;  // nothing: fails with `err`
    CellError err;
    // Checked for each row, as display() gives a string even where to_text() fails. A plain error
    // shows its literal, while an array whose first element is an error shows nothing.
    std::string display;
  };
  // The sum 0.1 + 0.2 is stored as about 0.30000000000000004, so the number row requires the text
  // to be rounded to fewer digits than the double can hold.
  const Row rows[] = {
      {"empty", Value(), "", {}, ""},
      {"number", Value::number(0.1 + 0.2), "0.3", {}, "0.3"},
      {"text", Value::text("Hi"), "Hi", {}, "Hi"},
      {"true", Value::boolean(true), "TRUE", {}, "TRUE"},
      {"false", Value::boolean(false), "FALSE", {}, "FALSE"},
      {"error", Value(CellError::Div0), std::nullopt, CellError::Div0, "#DIV/0!"},
      {"array", Value(Array::row({Value::number(12), Value::text("x")})), "12", {}, "12"},
      {"array of error", Value(Array::scalar(Value(CellError::NA))), std::nullopt, CellError::NA,
       ""},
      {"array without elements", Value(Array({}, 0, 0)), "", {}, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const auto got = r.v.to_text();
    ASSERT_EQ(got.ok(), r.text.has_value());
    if (r.text) {
      EXPECT_EQ(got.value(), *r.text);
    } else {
      EXPECT_EQ(got.error(), r.err);
    }
    EXPECT_EQ(r.v.display(), r.display);
  }
}

TEST(ValueTest, ScalarOfArrayWithoutElementsIsEmpty) {
  // This Empty agrees with the 0, false and "" that the coercion tests expect from a 0 x 0 array.
  EXPECT_TRUE(Value(Array({}, 0, 0)).scalar().is_empty());
  const Value t = Value::text("s");
  // A value that isn't an array comes back with the same string storage, not a rebuilt text.
  EXPECT_EQ(t.scalar().text_ptr().get(), t.text_ptr().get());
}

TEST(ArrayTest, ConstructorsKeepShapeAndLength) {
  const Array s = Array::scalar(Value::number(3));
  EXPECT_EQ(s.rows, 1u);
  EXPECT_EQ(s.cols, 1u);
  ASSERT_EQ(s.data.size(), 1u);

  const Array r = Array::row({Value::number(1), Value::number(2), Value::number(3)});
  EXPECT_EQ(r.rows, 1u);
  EXPECT_EQ(r.cols, 3u);
  const Array c = Array::column({Value::number(1), Value::number(2)});
  EXPECT_EQ(c.rows, 2u);
  EXPECT_EQ(c.cols, 1u);

  // row() and column() don't produce an array without elements: an empty list becomes a 1 x 1
  // array holding #CALC!. The plain constructor does accept 0 x 0, as other tests here use it.
  for (const Array& empty : {Array::row({}), Array::column({})}) {
    EXPECT_EQ(empty.rows, 1u);
    EXPECT_EQ(empty.cols, 1u);
    ASSERT_EQ(empty.data.size(), 1u);
    ASSERT_TRUE(empty.data[0].is_error());
    EXPECT_EQ(empty.data[0].as_error(), CellError::Calc);
  }
}

TEST(ArrayTest, TransposeMovesElementsAndFillsMissingWithEmpty) {
  // 2 x 3 block: 1 2 3 / 4 5 6
  std::vector<Value> d;
  for (int i = 1; i <= 6; ++i) d.push_back(Value::number(i));
  const Array a(d, 2, 3);
  const Array t = a.transpose();
  EXPECT_EQ(t.rows, 3u);
  EXPECT_EQ(t.cols, 2u);
  // Data is stored row by row, so element (1,0) of the source sits at 1 * 3 + 0 = 3, holds 4, and
  // moves to (0,1), index 1 of the result.
  const double want[] = {1, 4, 2, 5, 3, 6};
  ASSERT_EQ(t.data.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(t.data[i].as_number(), want[i]) << i;

  // Data shorter than the shape says: the missing elements become Empty.
  const Array short_a({Value::number(1), Value::number(2), Value::number(3)}, 2, 2);
  // The block 1 2 / 3 _ turns into 1 3 / 2 _, and the result has all four elements although the
  // source has three.
  const Array st = short_a.transpose();
  ASSERT_EQ(st.data.size(), 4u);
  EXPECT_EQ(st.data[0].as_number(), 1);
  EXPECT_EQ(st.data[1].as_number(), 3);
  EXPECT_EQ(st.data[2].as_number(), 2);
  EXPECT_TRUE(st.data[3].is_empty());
}

TEST(ArrayTest, GetBroadcast) {
  const Array row = Array::row({Value::number(10), Value::number(11), Value::number(12)});
  const Array col = Array::column({Value::number(20), Value::number(21)});
  std::vector<Value> d;
  for (int i = 0; i < 4; ++i) d.push_back(Value::number(30 + i));
  const Array block(d, 2, 2);
  const Array broken({Value::number(1)}, 2, 2);  // data shorter than its shape

  struct Row {
    const char* name;
    const Array* a;
    std::size_t r, c;
    std::optional<double> want;  // nothing: #N/A
  };
  // A dimension of length 1 repeats for any index, while a longer one must contain the index.
  // Inside the shape, (1,0) of the 2 x 2 block is element 1 * 2 + 0 = 2, which is 32. A gap in the
  // data gives #N/A here, unlike in transpose(), which fills it with Empty. The huge index must
  // not wrap round into range.
  const Row rows[] = {
      {"1x3 at (5,1) takes row 0", &row, 5, 1, 11},
      {"1x3 at (0,3) is outside", &row, 0, 3, std::nullopt},
      {"2x1 at (1,9) takes col 0", &col, 1, 9, 21},
      {"2x1 at (2,0) is outside", &col, 2, 0, std::nullopt},
      {"2x2 inside", &block, 1, 0, 32},
      {"2x2 outside row", &block, 2, 0, std::nullopt},
      {"2x2 outside col", &block, 0, 2, std::nullopt},
      {"absent from data", &broken, 1, 1, std::nullopt},
      {"huge index", &block, SIZE_MAX, SIZE_MAX, std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Value v = r.a->get_broadcast(r.r, r.c);
    if (r.want) {
      ASSERT_TRUE(v.is_number());
      EXPECT_EQ(v.as_number(), *r.want);
    } else {
      ASSERT_TRUE(v.is_error());
      EXPECT_EQ(v.as_error(), CellError::NA);
    }
  }
}

TEST(ValueTest, StructuralEquality) {
  EXPECT_EQ(Value::text("a"), Value::text("a"));
  EXPECT_NE(Value::text("a"), Value::text("A"));
  // Kinds are compared before contents: these differ although TRUE coerces to 1.
  EXPECT_NE(Value::number(1), Value::boolean(true));
  EXPECT_NE(Value::number(kNaN), Value::number(kNaN));
  EXPECT_EQ(Value::number(kInf), Value::number(kInf));
  EXPECT_EQ(Value(Array::row({Value::number(1), Value::text("x")})),
            Value(Array::row({Value::number(1), Value::text("x")})));
  // The elements match but the shapes, 1 x 2 and 2 x 1, don't, so shape is part of equality.
  EXPECT_NE(Value(Array::row({Value::number(1), Value::number(2)})),
            Value(Array::column({Value::number(1), Value::number(2)})));
}

}  // namespace
