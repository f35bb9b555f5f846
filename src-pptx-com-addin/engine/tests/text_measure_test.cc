/*
 * Checks the small helpers around text measuring: the printed form of a measuring error, the
 * refusal of unusable font sizes, the naming of faces, the recognition of theme font tokens and
 * the choice of the font that gets written. Only the last needs a measurer, and the fake one
 * serves there because it records which families it was asked about.
 */
#include "plv_pptx_engine/text/measure.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "text_fake_measurer.h"

namespace plv_pptx_engine::text {
namespace text_measure_test {

// Quotes, backslashes and control characters are escaped, a control character without a short form
// as its hex code in braces. Printable letters outside ASCII, such as é, stay as they are.
TEST(UnmeasurableTest, DebugFormIsVariantWithQuotedEscapedMessage) {
  struct Case {
    Unmeasurable error;
    std::string want;
  };
  const Case cases[] = {
      {Unmeasurable::missing_face("Arial bold"), R"(MissingFace("Arial bold"))"},
      {Unmeasurable::failed("font size 0"), R"(Failed("font size 0"))"},
      {Unmeasurable::failed("say \"hi\"\\now"), R"(Failed("say \"hi\"\\now"))"},
      {Unmeasurable::failed("a\nb\tc"), R"(Failed("a\nb\tc"))"},
      {Unmeasurable::failed(std::string("x\x01y", 3)), R"(Failed("x\u{1}y"))"},
      {Unmeasurable::missing_face("Hélvetica italic"), R"(MissingFace("Hélvetica italic"))"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.error.debug(), c.want);
}

TEST(CheckFontSizeTest, RefusesSizesThatAreNotPositiveAndFinite) {
  struct Case {
    double size;
    const char* message;  // nullptr when the size is accepted
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The message shows the number with as many digits as it takes to read the same double back, and
  // without an exponent even for -1e21. Negative zero is refused too and keeps its sign.
  const Case cases[] = {
      {12, nullptr},
      {0.001, nullptr},
      {0, "font size 0"},
      {-1.5, "font size -1.5"},
      {-0.0, "font size -0"},
      {-(0.1 + 0.2), "font size -0.30000000000000004"},
      {-1e21, "font size -1000000000000000000000"},
      {std::nan(""), "font size NaN"},
      {inf, "font size inf"},
      {-inf, "font size -inf"},
  };
  for (const Case& c : cases) {
    const auto got = plv_base::error_of(check_font_size(c.size));
    if (!c.message) {
      EXPECT_FALSE(got.has_value()) << c.size;
      continue;
    }
    // Ends the test before got is dereferenced.
    ASSERT_TRUE(got.has_value()) << c.message;
    EXPECT_EQ(got->kind, Unmeasurable::Kind::Failed);
    EXPECT_EQ(got->message, c.message);
  }
}

TEST(FaceNameTest, AppendsBoldThenItalic) {
  // The size takes no part in the name.
  EXPECT_EQ(face_name({"Arial", 12, false, false}), "Arial");
  EXPECT_EQ(face_name({"Arial", 12, true, false}), "Arial bold");
  EXPECT_EQ(face_name({"Arial", 12, false, true}), "Arial italic");
  EXPECT_EQ(face_name({"Segoe UI", 12, true, true}), "Segoe UI bold italic");
}

TEST(ThemeTokenTest, PlusPrefixOrThemeInAnyCase) {
  struct Case {
    const char* name;
    bool token;
  };
  // A leading plus is enough on its own, but "theme" must be the whole name: one more letter or a
  // leading space makes it an ordinary family.
  const Case cases[] = {
      {"+mn-lt", true}, {"+", true},       {"theme", true},   {"THEME", true},
      {"Theme", true},  {"themes", false}, {"themex", false}, {"", false},
      {"Arial", false}, {"a+b", false},    {" theme", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_theme_token(c.name), c.token) << c.name;
}

TEST(WrittenFontTest, KeepsAvailableFamiliesOtherwiseArial) {
  struct Case {
    const char* family;
    const char* want;
    bool asks_measurer;
  };
  const Case cases[] = {
      {"Segoe UI", "Segoe UI", true},  // the measurer has it
      {"Futura", "Arial", true},       // the measurer lacks it
      {"", "Arial", false},           {"+mj-lt", "Arial", false}, {"Theme", "Arial", false},
  };
  for (const Case& c : cases) {
    // Made anew for each case so that face_queries starts empty.
    testing::FakeMeasurer m;
    m.faces = {"Arial", "Segoe UI"};
    const Font in{c.family, 9.5, true, true};
    const Font out = written_font(in, m);
    EXPECT_EQ(out.family, c.want) << c.family;
    EXPECT_EQ(out.size, 9.5);
    EXPECT_TRUE(out.bold);
    EXPECT_TRUE(out.italic);
    // An empty name or a theme token goes to Arial without a lookup. Futura costs one query and
    // not two, so the fallback itself is not looked up.
    EXPECT_EQ(m.face_queries.size(), c.asks_measurer ? 1u : 0u) << c.family;
  }
}

}  // namespace text_measure_test
}  // namespace plv_pptx_engine::text
