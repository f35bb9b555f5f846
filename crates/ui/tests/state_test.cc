// The preferences file "ui.json": lenient readers, strict types, repeated keys, order.

#include <gtest/gtest.h>

#include "cellwright_ui/app.h"

namespace cellwright_ui {
namespace {

// Checks how saved preferences are read and written, and how error text is shortened for the user.
// read_ui_state yields either a UiState or an error string, and what to_json writes must read back
// as an equal state. Interface scale and language replace unusable values with defaults, while a
// wrong type in dark, ribbonTab or recent makes the whole read fail.
TEST(InterfaceScale, ReadsNumbersLeniently) {
  // Numbers are rounded and held to 75–200, even 1e300, which no int could hold; anything that is
  // not a number gives 100.
  const std::pair<const char*, int> cases[] = {
      {"74.5", 75},  {"199.5", 200}, {"137.5", 138}, {"-10", 75}, {"1e300", 200}, {"\"auto\"", 100},
      {"null", 100}, {"true", 100},  {"[150]", 100}, {"{}", 100}, {"100", 100},   {"125", 125}};
  for (auto [text, want] : cases) EXPECT_EQ(lenient_interface_scale(text), want) << text;
}

TEST(UiJson, MissingKeysTakeDefaultsAndUnknownKeysAreSkipped) {
  auto r = read_ui_state(R"({"dark": true, "whatever": [1, 2], "interfaceScale": 137.5})");
  ASSERT_TRUE(std::holds_alternative<UiState>(r));
  const UiState& s = std::get<UiState>(r);
  EXPECT_TRUE(s.dark);
  EXPECT_FALSE(s.system_theme);  // absent reads as false
  EXPECT_EQ(s.ribbon_tab, "Home");
  // Defaults differ by key: an absent status bar setting reads as true.
  EXPECT_TRUE(s.status_bar);
  EXPECT_EQ(s.interface_scale, 138);
  EXPECT_EQ(s.language.tag(), "en");
}

TEST(UiJson, RefusesWrongTypesRepeatedKeysAndNonObjects) {
  // A repeated key is an error rather than the last one winning, and empty text is refused instead
  // of giving defaults.
  for (const char* bad :
       {R"({"dark": "true"})", R"({"ribbonTab": 7})", R"({"recent": ["a", 3]})",
        R"({"recent": "a"})", R"({"dark": true, "dark": false})", "[]", "not json", ""}) {
    EXPECT_TRUE(std::holds_alternative<std::string>(read_ui_state(bad))) << bad;
  }
}

TEST(UiJson, LanguageIsLenient) {
  for (const char* text : {R"({"language": "xx"})", R"({"language": 5})"}) {
    auto r = read_ui_state(text);
    ASSERT_TRUE(std::holds_alternative<UiState>(r)) << text;
    EXPECT_EQ(std::get<UiState>(r).language.tag(), "en");
  }
  auto r = read_ui_state(R"({"language": "pt-BR"})");
  EXPECT_EQ(std::get<UiState>(r).language.tag(), "pt");
}

TEST(UiJson, KeepsTwentyFiveRecentPathsAndWritesKeysInOrder) {
  std::string recent;
  for (int i = 0; i < 25; ++i) recent += (i ? ",\"/f" : "\"/f") + std::to_string(i) + ".xlsx\"";
  auto r = read_ui_state("{\"recent\": [" + recent + "]}");
  ASSERT_TRUE(std::holds_alternative<UiState>(r));
  EXPECT_EQ(std::get<UiState>(r).recent.size(), 25u);
  UiState s;
  // The whole text is compared, so key order and the lack of spaces matter, and a new preference
  // must be added here.
  EXPECT_EQ(s.to_json(),
            R"({"dark":false,"systemTheme":false,"ribbonTab":"Home","ribbonCollapsed":false,)"
            R"("formulaBarExpanded":false,"statusBar":true,"animations":true,"autocomplete":true,)"
            R"("recent":[],"language":"en","interfaceScale":100})");
  // What is written reads back the same.
  s.dark = true;
  s.recent = {"/a.xlsx"};
  s.language = *i18n::Language::from_tag("ja");
  auto back = read_ui_state(s.to_json());
  ASSERT_TRUE(std::holds_alternative<UiState>(back));
  EXPECT_EQ(std::get<UiState>(back), s);
}

TEST(CleanError, KeepsTheReasonAfterTheFirstQuotedName) {
  EXPECT_EQ(clean_error("invalid cell reference `Q0`: out of range"), "out of range");
  EXPECT_EQ(clean_error("plain message"), "plain message");
  // Only the first quoted name and its colon are cut; the later `c` stays.
  EXPECT_EQ(clean_error("`a`: b `c`: d"), "b `c`: d");
}

}  // namespace
}  // namespace cellwright_ui
