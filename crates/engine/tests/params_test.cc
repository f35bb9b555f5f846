/*
 * Checks how a command's JSON parameters become typed values: first the plain readers on literals,
 * then the ones that resolve against a Session holding a new workbook, and last whole commands run
 * by id. The plain readers give an empty optional for a value they can't use, while the resolving
 * ones return either a value or an EngineError whose text is compared word for word. The last
 * fixture also checks that a refused command leaves the document as it was.
 */
#include <gtest/gtest.h>

#include "cmd/params.h"
#include "engine_fixture.h"

namespace params_test {

using namespace cellwright_engine;
using cellwright_core::addr::CellRef;
using engine_fixture::Json;
using engine_fixture::ok;

std::string err_text(const EngineError& e) { return e.text(); }

TEST(Params, TypedReaders) {
  const Json p = Json::parse(R"({"u":7,"f":7.0,"n":-1,"big":5000000000,"s":"3","b":true})");
  EXPECT_EQ(cmd::u32_param(p, "u"), 7u);
  // A JSON float is refused even when its value is whole.
  EXPECT_EQ(cmd::u32_param(p, "f"), std::nullopt);
  EXPECT_EQ(cmd::u32_param(p, "n"), std::nullopt);
  // Too large a number is clamped, not refused or wrapped: 5000000000 gives 4294967295, where
  // wrapping would give 705032704.
  EXPECT_EQ(cmd::u32_param(p, "big"), 4294967295u);
  EXPECT_EQ(cmd::f64_param(p, "u"), 7.0);
  EXPECT_EQ(cmd::f64_param(p, "s"), std::nullopt);
  EXPECT_EQ(cmd::str_param(p, "s"), "3");
  EXPECT_EQ(cmd::bool_param(p, "b"), true);
  EXPECT_EQ(cmd::bool_param(p, "s"), std::nullopt);
  // Parameters that aren't an object read as if the key were absent.
  EXPECT_EQ(cmd::u32_param(Json::array(), "u"), std::nullopt);
}

TEST(Params, SplitSheet) {
  // Inside a quoted sheet name two apostrophes stand for one, and the enclosing quotes are
  // dropped.
  auto a = cmd::split_sheet("'O''Brien'!B2");
  EXPECT_EQ(a.sheet, "O'Brien");
  EXPECT_EQ(a.rest, "B2");
  auto b = cmd::split_sheet("Sheet1!A1");
  EXPECT_EQ(b.sheet, "Sheet1");
  EXPECT_EQ(b.rest, "A1");
  auto c = cmd::split_sheet("A1:B2");
  EXPECT_FALSE(c.sheet);
  EXPECT_EQ(c.rest, "A1:B2");
}

struct Resolve : ::testing::Test {
  Session s;
  void SetUp() override { s.new_workbook(); }
  // Turns success into "(ok)", so an unexpected value fails the comparison with readable text
  // instead of std::get throwing.
  template <class T>
  std::string error(const cmd::Or<T>& r) {
    return std::holds_alternative<EngineError>(r) ? std::get<EngineError>(r).text()
                                                  : std::string("(ok)");
  }
};

TEST_F(Resolve, TargetSheet) {
  EXPECT_EQ(error(cmd::target_sheet(s, Json::parse(R"({"sheet":1})"))),
            "invalid parameters for `sheet`: no such sheet");
  EXPECT_EQ(error(cmd::target_sheet(s, Json::parse(R"({"sheet":"Data"})"))),
            "invalid parameters for `sheet`: no sheet named `Data`; the sheets are Sheet1");
  EXPECT_EQ(error(cmd::target_sheet(s, Json::parse(R"({"range":"Data!A1"})"))),
            "invalid parameters for `range`: no sheet named `Data`; the sheets are Sheet1");
  // A sheet prefix in `cell` is resolved too, but its error is reported under `range`.
  EXPECT_EQ(error(cmd::target_sheet(s, Json::parse(R"({"cell":"Data!A1"})"))),
            "invalid parameters for `range`: no sheet named `Data`; the sheets are Sheet1");
  // -1 is no sheet index, so the result is sheet 0 and not an error.
  EXPECT_EQ(std::get<std::size_t>(cmd::target_sheet(s, Json::parse(R"({"sheet":-1})"))), 0u);
  Session none;
  EXPECT_EQ(error(cmd::target_sheet(none, Json::object())), "no workbook open");
}

TEST_F(Resolve, TargetRanges) {
  auto two = cmd::target_ranges(s, Json::parse(R"({"range":"A1:B2,D4"})"));
  ASSERT_EQ(std::get<std::vector<RangeRef>>(two).size(), 2u);
  // The trailing comma leaves an empty second part, which is refused rather than skipped.
  EXPECT_EQ(error(cmd::target_ranges(s, Json::parse(R"({"range":"A1,"})"))),
            "invalid parameters for `range`: not a range: ``");
  // With no selection to fall back on, the list form gives no ranges and the single form a default
  // RangeRef.
  s.active_doc()->selection.ranges.clear();
  EXPECT_TRUE(std::get<std::vector<RangeRef>>(cmd::target_ranges(s, Json::object())).empty());
  EXPECT_EQ(std::get<RangeRef>(cmd::target_range(s, Json::object())), RangeRef());
}

TEST_F(Resolve, CellParameter) {
  // Must be set before new_workbook, since the workbook made in SetUp has Sheet1 alone.
  s.prefs.sheets_in_new_workbook = 2;
  s.new_workbook();
  auto b2 = cmd::cell_param_on(s, Json::parse(R"({"cell":"B2"})"), "cell", 0);
  EXPECT_EQ(std::get<std::optional<CellRef>>(b2), CellRef(1, 1));
  // Sheet2 exists here; it is refused because the last argument fixes the command to sheet 0.
  EXPECT_EQ(error(cmd::cell_param_on(s, Json::parse(R"({"cell":"Sheet2!B2"})"), "cell", 0)),
            "invalid parameters for `cell`: `Sheet2!B2` for `cell` names a sheet other than the "
            "one this command works on");
  EXPECT_EQ(error(cmd::cell_param_on(s, Json::parse(R"({"cell":5})"), "cell", 0)),
            "invalid parameters for `cell`: invalid cell reference `5` for `cell`");
  EXPECT_EQ(error(cmd::cell_param_on(s, Json::parse(R"({"at":"B2x"})"), "at", 0)),
            "invalid parameters for `cell`: invalid cell reference `B2x` for `at`");
  // A null counts as absent: an empty optional, not an error.
  EXPECT_FALSE(std::get<std::optional<CellRef>>(
      cmd::cell_param_on(s, Json::parse(R"({"cell":null})"), "cell", 0)));
}

TEST(Params, AnchorModes) {
  // The text goes into the JSON unescaped, so it must hold no double quote or backslash.
  const auto mode = [](const char* text) {
    return cmd::anchor_mode_param(Json::parse(std::string(R"({"mode":")") + text + "\"}"));
  };
  EXPECT_EQ(mode("Move and size"), cmd::AnchorMode::MoveAndSize);
  EXPECT_EQ(mode("two-cell"), cmd::AnchorMode::MoveAndSize);
  EXPECT_EQ(mode("Move and size with cells"), cmd::AnchorMode::MoveAndSize);
  EXPECT_EQ(mode("Move but don't size with cells"), cmd::AnchorMode::MoveOnly);
  EXPECT_EQ(mode("absolute"), cmd::AnchorMode::Absolute);
  EXPECT_EQ(mode("sideways"), std::nullopt);
  EXPECT_EQ(cmd::anchor_mode_param(Json::parse(R"({"anchorMode":"oneCell"})")),
            cmd::AnchorMode::MoveOnly);
}

// A present parameter of the wrong type refuses the command and leaves the workbook, its
// selection and its history alone; the same parameter absent keeps its default.
struct WrongTypes : engine_fixture::Book {};

TEST_F(WrongTypes, AreRefusedWithTheParameterAndTheTypeItNeeds) {
  struct Case {
    const char* id;
    const char* params;
    const char* error;
  };
  // Messages print the offending value as JSON, so the string "2" keeps its quotes and differs
  // from the number 2.
  const Case cases[] = {
      {"home.insertRows", R"({"rows":5})",
       "invalid parameters for `home.insertRows`: `rows` must be a string, not 5"},
      {"edit.fillDown", R"({"range":7})",
       "invalid parameters for `edit.fillDown`: `range` must be a string, not 7"},
      {"home.insertRows", R"({"count":"2"})",
       "invalid parameters for `home.insertRows`: `count` must be a whole number from 0, not "
       "\"2\""},
      {"home.bold", R"({"range":"A1:B2","on":"yes"})",
       "invalid parameters for `home.bold`: `on` must be true or false, not \"yes\""},
      {"home.deleteRows", R"({"rows":["2:3"]})",
       "invalid parameters for `home.deleteRows`: `rows` must be a string, not [\"2:3\"]"},
      {"edit.clearContents", R"({"sheet":true})",
       "invalid parameters for `edit.clearContents`: `sheet` must be a sheet name or a sheet index "
       "from 0, not true"},
  };
  for (const Case& c : cases) {
    s.new_workbook();
    set("A1", "1");
    set("A2", "2");
    set("B1", "x");
    // A command that ignored its bad parameter could fall back on this selection and change cells,
    // which the checks below would catch.
    ok(s, "selection.set", R"({"range":"A1:B2"})");
    // Holds the shared pointer, so the later comparison is by identity: even an equal copy put in
    // its place would fail.
    const auto before = doc().workbook;
    const std::size_t history = doc().undo.size();
    EXPECT_EQ(engine_fixture::fails(s, c.id, c.params), c.error) << c.id << " " << c.params;
    EXPECT_EQ(doc().workbook, before) << c.id << " " << c.params;
    EXPECT_EQ(doc().undo.size(), history) << c.id;
    EXPECT_EQ(value("A2"), 2) << c.id;
  }
}

TEST_F(WrongTypes, AbsentOrNullOptionalParametersKeepTheirDefaults) {
  set("A1", "1");
  set("A2", "2");
  ok(s, "selection.set", R"({"range":"A2"})");
  // Null rows fall back on the selected A2: one row goes in above it and its 2 moves to A3.
  ok(s, "home.insertRows", R"({"rows":null})");
  EXPECT_EQ(value("A3"), 2);
  ok(s, "selection.set", R"({"range":"A1:A3"})");
  ok(s, "edit.fillDown");
  EXPECT_EQ(value("A3"), 1);
}

}  // namespace params_test
