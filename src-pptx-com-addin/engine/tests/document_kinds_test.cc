/*
 * Checks the option values that set a donut apart from a pie and a bubble chart from a scatter
 * chart. The templates from document_for hold the plain value; new_document applies seed_alias on
 * top, which writes the alias's own value. seed_alias also takes the caller's document and leaves
 * the template alone where that document already has the option.
 */
#include <gtest/gtest.h>

#include "plv_pptx_engine/document/document.h"

namespace document_kinds_test {

namespace doc = plv_pptx_engine::document;
using plv_json::Value;

// -1 stands for a missing or non-numeric value. No case expects it, so a lost key shows up as a
// failed comparison and not as a null dereference.
double at(const Value& v, std::string_view a, std::string_view b) {
  const Value* x = plv_json::find_path(v, {a, b});
  return x != nullptr && x->is_number() ? plv_json::as_double(*x) : -1;
}

// std::get throws if parsing gave the error alternative, so a mistyped literal in a case cannot
// pass unnoticed.
Value parsed(std::string_view text) { return std::get<Value>(plv_json::parse(text)); }

TEST(DocumentKinds, NewDocumentsSeedTheAliases) {
  struct Case {
    std::string_view kind;
    std::string_view group, key;
    double want;
  };
  const Case cases[] = {
      {"donut", "pie", "innerRadiusRatio", doc::kDonutInnerRadiusRatio},
      {"pie", "pie", "innerRadiusRatio", 0},
      {"bubble", "scatter", "diameter", doc::kBubbleDiameter},
      {"scatter", "scatter", "diameter", 10},
  };
  for (const Case& c : cases) {
    auto made = doc::new_document(c.kind);
    ASSERT_TRUE(made) << c.kind;
    EXPECT_EQ(at(*made, c.group, c.key), c.want) << c.kind;
    // Apart from the seed, the document is the template.
    Value templ = *doc::document_for(c.kind);
    // A null value as the last argument means that the caller gave nothing, so the seed applies.
    doc::seed_alias(c.kind, templ, Value());
    EXPECT_TRUE(plv_json::equal(*made, templ)) << c.kind;
  }
  // Unknown kinds give an empty result, not a default document.
  EXPECT_FALSE(doc::new_document("area"));
  // The templates themselves stay as they are.
  EXPECT_EQ(at(*doc::document_for("donut"), "pie", "innerRadiusRatio"), 0);
  EXPECT_EQ(at(*doc::document_for("bubble"), "scatter", "diameter"), 10);
}

// Only a given value for the very option stops the seed: {"pie": {"scaleFactor": 0.8}} still gets
// 0.5, and a null "scatter" still gets 40. A kind that is no alias, such as stackedBar, is left
// unchanged.
TEST(DocumentKinds, ACallersOwnValueIsKept) {
  struct Case {
    std::string_view kind;
    std::string_view given;
    std::string_view group, key;
    double want;
  };
  const Case cases[] = {
      {"donut", R"({"pie": {"innerRadiusRatio": 0.3}})", "pie", "innerRadiusRatio", 0},
      {"donut", R"({"pie": {"scaleFactor": 0.8}})", "pie", "innerRadiusRatio", 0.5},
      {"bubble", R"({"scatter": {"diameter": 12}})", "scatter", "diameter", 10},
      {"bubble", R"({"scatter": null})", "scatter", "diameter", 40},
      {"stackedBar", R"({})", "pie", "innerRadiusRatio", 0},
  };
  for (const Case& c : cases) {
    Value document = *doc::document_for(c.kind);
    doc::seed_alias(c.kind, document, parsed(c.given));
    // Where the caller gave a value, the seed leaves the template's (which
    // the caller's value then replaces).
    EXPECT_EQ(at(document, c.group, c.key), c.want) << c.kind << " " << c.given;
  }
  // A document without the option bag gets one.
  Value bare = parsed(R"({"chartType": "pie"})");
  // bare has no "pie" object, so the seed has to create it before it can set the ratio.
  doc::seed_alias("donut", bare, Value());
  EXPECT_EQ(at(bare, "pie", "innerRadiusRatio"), 0.5);
}

}  // namespace document_kinds_test
