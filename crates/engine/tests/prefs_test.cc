/*
 * Checks how preferences are written as JSON and read back, and which input is refused.
 * `read_prefs` gives either a `Prefs` or an error text, and two helpers unwrap the side a test
 * expects, recording a failure when it gets the other.
 */
#include <gtest/gtest.h>

#include "cellwright_engine/prefs.h"

namespace prefs_test {

using namespace cellwright_engine;

// The defaults returned after an error may equal what the caller expects, so the recorded failure
// is what fails the test.
Prefs read_ok(std::string_view text) {
  auto r = read_prefs(text);
  if (auto* e = std::get_if<std::string>(&r)) {
    ADD_FAILURE() << text << ": " << *e;
    return {};
  }
  return std::get<Prefs>(r);
}

std::string read_err(std::string_view text) {
  auto r = read_prefs(text);
  if (auto* e = std::get_if<std::string>(&r)) return *e;
  ADD_FAILURE() << text << " was read";
  return {};
}

TEST(Prefs, DefaultsWriteInDeclaredOrder) {
  EXPECT_EQ(
      Prefs().serialize(),
      R"({"enterDirection":"down","autocomplete":true,"userName":"Cellwright User","defaultFont":"Calibri",)"
      R"("defaultFontSize":11.0,"sheetsInNewWorkbook":1,"r1c1":false,"userDictionary":[],"formulaBar":true})");
}

TEST(Prefs, ReadsWhatItWritesAndSkipsUnknownKeys) {
  EXPECT_EQ(read_ok("{}"), Prefs());
  Prefs want;
  want.r1c1 = true;
  EXPECT_EQ(read_ok(R"({"r1c1": true, "theme": "dark", "extra": {"a": [1, {"b": null}]}})"), want);
  Prefs p;
  p.user_dictionary = {"colour", "grey"};
  p.sheets_in_new_workbook = 3;
  // 12.5 is exact in binary, so the round trip can be compared for equality.
  p.default_font_size = 12.5f;
  p.user_name = "A";
  EXPECT_EQ(read_ok(p.serialize()), p);
}

TEST(Prefs, RefusesDuplicatesWrongTypesAndBadInput) {
  EXPECT_EQ(read_err(R"({"r1c1": true, "r1c1": false})"), "duplicate field `r1c1`");
  // Unknown keys are skipped but still may not repeat.
  EXPECT_EQ(read_err(R"({"theme": 1, "theme": 2})"), "duplicate field `theme`");
  EXPECT_NE(read_err(R"({"r1c1": "yes"})").find("r1c1"), std::string::npos);
  EXPECT_NE(read_err(R"({"sheetsInNewWorkbook": -1})").find("sheetsInNewWorkbook"),
            std::string::npos);
  EXPECT_NE(read_err(R"({"userDictionary": [1]})").find("userDictionary"), std::string::npos);
  // From here on only the refusal is checked, not its wording.
  EXPECT_NE(read_err(R"([])"), "");
  EXPECT_NE(read_err(R"({"a": )"), "");
  EXPECT_NE(read_err(std::string(100, '[')), "");
  EXPECT_NE(read_err(std::string(kMaxPrefsBytes + 1, ' ')), "");
}

TEST(Prefs, ModeNames) {
  EXPECT_EQ(mode_name(Mode::Ready), "Ready");
  EXPECT_EQ(mode_name(Mode::Point), "Point");
}

}  // namespace prefs_test
