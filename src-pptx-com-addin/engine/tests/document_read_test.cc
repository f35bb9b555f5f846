#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "plv_json/json.h"
#include "plv_pptx_engine/document/read.h"

namespace plv_pptx_engine::document {
namespace document_read_test {

using plv_json::Value;

Value json(const char* text) { return plv_json::parse_or(text); }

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

TEST(Flags, TrueOnlyAndUnlessFalse) {
  const char* values[] = {"true", "false", R"("true")", "1", "null"};
  const bool on_true[] = {true, false, false, false, false};
  const bool on_unless_false[] = {true, false, true, true, true};
  for (int i = 0; i < 5; ++i) {
    Value v = json(values[i]);
    EXPECT_EQ(flag_true(&v), on_true[i]) << values[i];
    EXPECT_EQ(flag_not_false(&v), on_unless_false[i]) << values[i];
  }
  EXPECT_FALSE(flag_true(nullptr));
  EXPECT_TRUE(flag_not_false(nullptr));
}

TEST(Readers, TolerateMissingAndMistypedKeys) {
  Value doc = json(R"({"a": {"n": 2, "f": 2.5, "s": "x"}, "b": 3})");
  EXPECT_EQ(number(member(member(doc, "a"), "n")), 2.0);
  EXPECT_EQ(number(member(member(doc, "a"), "f")), 2.5);
  EXPECT_EQ(number(member(member(doc, "a"), "s")), std::nullopt);
  EXPECT_EQ(member(member(doc, "b"), "n"), nullptr);
  EXPECT_EQ(member(member(doc, "zz"), "n"), nullptr);
  EXPECT_EQ(text(member(member(doc, "a"), "s")), std::optional<std::string_view>("x"));
  EXPECT_EQ(text(member(doc, "b")), std::nullopt);
  EXPECT_EQ(index_key(0), "0");
  EXPECT_EQ(index_key(12), "12");
}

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
