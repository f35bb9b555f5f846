/*
 * Checks the tolerant readers that the document code uses on untyped JSON, and the table of chart
 * kinds. Readers report a missing or mistyped value as an empty result: the pointer forms give
 * nullptr, and the reference forms give one shared null value, so lookups can be chained without
 * checks in between. Numbers are read in two ways, cell_number for table cells and decimal for
 * plain text, which differ on spaces and on infinite results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "plv_json/json.h"
#include "plv_pptx_engine/document/read.h"

namespace plv_pptx_engine::document {
namespace document_read_test {

using plv_json::Value;

Value json(const char* text) { return plv_json::parse_or(text); }

// Blanks around the number are trimmed, among them the no-break space and the ideographic space,
// and the rest must be one whole finite decimal. So "1e400", which overflows, is no number, and
// neither are "inf", "0x10" or "1 2". Booleans and null are not turned into 1 or 0.
TEST(CellNumber, NumbersAndNumericStringsOnly) {
  struct Case {
    const char* cell;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {"7", 7.0},
      {"-2.5", -2.5},
      {R"(" 12.5 ")", 12.5},
      {R"("\u00a012\u3000")", 12.0},
      {R"("\t-2e3\n")", -2000.0},
      {R"("+3")", 3.0},
      {R"(".5")", 0.5},
      {R"("1.")", 1.0},
      {R"("12,5")", std::nullopt},
      {R"("")", std::nullopt},
      {R"("   ")", std::nullopt},
      {R"("n/a")", std::nullopt},
      {R"("0x10")", std::nullopt},
      {R"("1e400")", std::nullopt},
      {R"("inf")", std::nullopt},
      {R"("NaN")", std::nullopt},
      {R"("1e")", std::nullopt},
      {R"("1 2")", std::nullopt},
      {"true", std::nullopt},
      {"null", std::nullopt},
      {"[]", std::nullopt},
      {"{}", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(cell_number(json(c.cell)), c.expected) << c.cell;
}

// Two readings of a flag: is_true serves options that are off by default and wants the literal
// true; !is_false serves options that are on by default and gives way only to the literal false.
// The string "true" and 1 thus fail the first and pass the second.
TEST(Flags, TrueOnlyAndUnlessFalse) {
  const char* values[] = {"true", "false", R"("true")", "1", "null"};
  const bool on_true[] = {true, false, false, false, false};
  const bool on_unless_false[] = {true, false, true, true, true};
  for (int i = 0; i < 5; ++i) {
    Value v = json(values[i]);
    EXPECT_EQ(is_true(&v), on_true[i]) << values[i];
    EXPECT_EQ(!is_false(&v), on_unless_false[i]) << values[i];
  }
  // A missing key arrives as nullptr and is neither true nor false, so each option keeps its
  // default.
  EXPECT_FALSE(is_true(nullptr));
  EXPECT_FALSE(is_false(nullptr));
}

TEST(Readers, TolerateMissingAndMistypedKeys) {
  Value doc = json(R"({"a": {"n": 2, "f": 2.5, "s": "x"}, "b": 3})");
  EXPECT_EQ(number(member(member(doc, "a"), "n")), 2.0);
  EXPECT_EQ(number(member(member(doc, "a"), "f")), 2.5);
  EXPECT_EQ(number(member(member(doc, "a"), "s")), std::nullopt);
  // "b" is a number and has no members; "zz" is missing, so the outer call gets a null pointer.
  // Both must end in nullptr for nested calls to work.
  EXPECT_EQ(member(member(doc, "b"), "n"), nullptr);
  EXPECT_EQ(member(member(doc, "zz"), "n"), nullptr);
  EXPECT_EQ(text(member(member(doc, "a"), "s")), std::optional<std::string_view>("x"));
  EXPECT_EQ(text(member(doc, "b")), std::nullopt);
  EXPECT_EQ(index_key(0), "0");
  EXPECT_EQ(index_key(12), "12");
}

TEST(Readers, ReferenceFormsReadAbsentAsTheSharedNull) {
  Value doc = json(R"({"a": {"b": {"c": true}}, "t": "x", "n": [1]})");
  // The pointers are compared, not the values: path must lead into the document itself, not to a
  // copy.
  EXPECT_EQ(path(&doc, {"a", "b", "c"}), member(member(member(doc, "a"), "b"), "c"));
  EXPECT_EQ(path(&doc, {"a", "zz", "c"}), nullptr);
  EXPECT_EQ(path(nullptr, {"a"}), nullptr);
  EXPECT_TRUE(is_true(at(doc, {"a", "b", "c"})));
  // Comparing addresses shows that the very same null object comes back for each kind of miss: a
  // missing key, a parent that is an array, and a null pointer as the start.
  EXPECT_EQ(&at(doc, {"a", "zz"}), &null_value());
  EXPECT_EQ(&at(doc, "zz"), &null_value());
  EXPECT_EQ(&at(at(doc, "n"), "x"), &null_value());  // an array has no members
  EXPECT_EQ(&at(nullptr, "a"), &null_value());
  EXPECT_EQ(&at(&doc, "t"), member(doc, "t"));
  EXPECT_TRUE(null_value().is_null());
  EXPECT_TRUE(text_is(at(doc, "t"), "x"));
  EXPECT_FALSE(text_is(at(doc, "n"), "x"));
  EXPECT_EQ(string(member(doc, "t")), std::optional<std::string>("x"));
  EXPECT_EQ(string(member(doc, "n")), std::nullopt);
  EXPECT_EQ(number(at(doc, "n")), std::nullopt);
  EXPECT_EQ(cell_text(json("null")), "");
  EXPECT_EQ(cell_text(json(R"("a b")")), "a b");
  EXPECT_EQ(cell_text(json("2.5")), "2.5");
  // Arrays are written as compact JSON, whereas null gives an empty text.
  EXPECT_EQ(cell_text(json("[1,true]")), "[1,true]");
}

// decimal_prefix returns how many leading characters form a number; decimal gives a value only if
// that is the whole text. An exponent without digits is not part of the number, so "1e+" has
// prefix 1, and "infinit" stops after "inf". Unlike cell_number, a leading space is refused, and
// too large a number becomes infinity.
TEST(Decimal, PrefixAndWholeTexts) {
  struct Case {
    const char* text;
    std::size_t prefix;
    std::optional<double> whole;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"12", 2, 12.0},          {"-2.5e3", 6, -2500.0},    {"+.5", 3, 0.5},
      {"5.", 2, 5.0},           {"1e5x", 3, std::nullopt}, {"1e", 1, std::nullopt},
      {"1e+", 1, std::nullopt}, {"0x10", 1, std::nullopt}, {".", 0, std::nullopt},
      {"-", 0, std::nullopt},   {"", 0, std::nullopt},     {" 1", 0, std::nullopt},
      {"INF", 3, inf},          {"-Infinity", 9, -inf},    {"infinit", 3, std::nullopt},
      {"1e400", 5, inf},        {"-1e-400", 7, -0.0},      {"4e-324", 6, 4.9406564584124654e-324},
      {"0.1", 3, 0.1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decimal_prefix(c.text), c.prefix) << c.text;
    EXPECT_EQ(decimal(c.text), c.whole) << c.text;
  }
  // -0.0 compares equal to 0.0, so the table cannot tell whether the sign survived the underflow.
  EXPECT_TRUE(std::signbit(*decimal("-1e-400")));
  // NaN is unequal to itself and therefore cannot stand in the table of cases.
  ASSERT_TRUE(decimal("nan").has_value());
  EXPECT_TRUE(std::isnan(*decimal("-NaN")));
  EXPECT_EQ(decimal("nan(1)"), std::nullopt);
}

// Only the exact text "horizontal" turns a chart, and an id that is missing or no string becomes
// "chart".
TEST(Document, OrientationIdAndRefusal) {
  EXPECT_TRUE(is_horizontal(json(R"({"orientation": "horizontal"})")));
  EXPECT_FALSE(is_horizontal(json(R"({"orientation": "Horizontal"})")));
  EXPECT_FALSE(is_horizontal(json(R"({"orientation": true})")));
  EXPECT_EQ(chart_id(json(R"({"id": "c-1"})")), "c-1");
  EXPECT_EQ(chart_id(json(R"({"id": 5})")), "chart");
  EXPECT_EQ(chart_id(json("{}")), "chart");

  struct Case {
    const char* doc;
    const char* message;
  };
  // The message shows the chart type as JSON, so a string keeps its quotes. A missing type reads
  // the same as an explicit null.
  const Case cases[] = {
      {R"({"chartType": "bubble"})", R"(chart type "bubble" is not drawn yet)"},
      {R"({"chartType": "area100"})", R"(chart type "area100" is not drawn yet)"},
      {R"({})", "chart type null is not drawn yet"},
      {R"({"chartType": null})", "chart type null is not drawn yet"},
      {R"({"chartType": 5})", "chart type 5 is not drawn yet"},
      {R"({"chartType": 0.5})", "chart type 0.5 is not drawn yet"},
      {R"({"chartType": {"k": [1]}})", R"(chart type {"k":[1]} is not drawn yet)"},
  };
  for (const Case& c : cases) EXPECT_EQ(not_drawn_message(json(c.doc)), c.message) << c.doc;
}

// kind_info knows the real kinds only, matched by exact case. An alias such as "donut" has to go
// through alias_target first, which in turn gives nothing for a real kind like "pie". Not every
// alias is deprecated: "area" is, "donut" is not.
TEST(Kinds, TableAndAliases) {
  const KindInfo* bar_mekko = kind_info("barMekko");
  ASSERT_NE(bar_mekko, nullptr);
  EXPECT_EQ(bar_mekko->series_layout, SeriesLayout::WidthRowThenHeightRows);
  EXPECT_EQ(bar_mekko->min_rows, 3);
  EXPECT_EQ(bar_mekko->family, "mekko");
  const KindInfo* scatter = kind_info("scatter");
  ASSERT_NE(scatter, nullptr);
  EXPECT_EQ(scatter->min_columns, 3);
  EXPECT_EQ(kind_info("stackedArea100")->option_bag, "area");
  EXPECT_EQ(kind_info("donut"), nullptr);
  EXPECT_EQ(kind_info("Pie"), nullptr);
  EXPECT_EQ(alias_target("donut"), std::optional<std::string_view>("pie"));
  EXPECT_EQ(alias_target("bubble"), std::optional<std::string_view>("scatter"));
  EXPECT_EQ(alias_target("area100"), std::optional<std::string_view>("stackedArea100"));
  EXPECT_EQ(alias_target("pie"), std::nullopt);
  EXPECT_TRUE(is_deprecated_alias("area"));
  EXPECT_FALSE(is_deprecated_alias("donut"));
}

}  // namespace document_read_test
}  // namespace plv_pptx_engine::document
