/*
 * Checks how values are validated against the settings bound to document paths. ui() sends a
 * single write through check_write as if it came from the user interface, and messages() joins the
 * resulting texts for comparison. The surface matters: an out-of-range number is reported for Ui
 * and passed over for the other surfaces, whereas a value of the wrong type is reported there too.
 * validate_one works on one setting and also returns the adjusted value. check_writes_on
 * additionally looks inside written containers and compares them with the current document.
 */
#include <gtest/gtest.h>

#include "plv_pptx_ui_model/settings.h"

namespace checks_test {

using plv_json::Value;
using namespace plv_pptx_ui_model::settings;

// The optional type is the chart type. Without one, settings that apply only to some chart types
// are checked as well.
std::vector<Violation> ui(const char* path, Value v,
                          std::optional<std::string> type = std::nullopt) {
  return check_write({path, std::move(v)}, type, Surface::Ui);
}

// Order is kept, so a joined text also pins the sequence in which the violations are reported.
std::string messages(const std::vector<Violation>& list) {
  std::string out;
  for (const Violation& v : list) out += (out.empty() ? "" : " | ") + v.message;
  return out;
}

TEST(Checks, IntegerSettings) {
  // 60 lies above the range 8 to 48, so the message names the nearest bound, 48, as the adjusted
  // value.
  auto v = ui("title.fontSize", 60);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].setting_id, "title.size");
  EXPECT_EQ(v[0].path, "title.fontSize");
  EXPECT_EQ(v[0].code, ViolationCode::OutOfRange);
  // The three escaped bytes are an en dash in UTF-8. The literal is split after them because a hex
  // escape takes in every hex digit that follows, and "48" would otherwise become part of it.
  EXPECT_EQ(v[0].message,
            "Title size: 60 adjusted to 48 (allowed 8\xE2\x80\x93"
            "48).");
  // 12.4 is within the range but not whole, which is reported as an adjustment to 12.
  EXPECT_EQ(messages(ui("title.fontSize", 12.4)),
            "Title size: 12.4 adjusted to 12 (allowed 8\xE2\x80\x93"
            "48).");
  // Numeric text is accepted when it gives a whole number in range: "0x10" is 16, "1.4e1" is 14,
  // and surrounding spaces are ignored.
  for (Value ok : {Value("14"), Value("0x10"), Value(14.0), Value(" 14 "), Value("1.4e1")})
    EXPECT_TRUE(ui("title.fontSize", ok).empty()) << plv_json::dump(ok);
  // A boolean is not taken as 0 or 1, "0x" and "1e" are incomplete numbers, and the three bytes
  // after 14 are a byte order mark, which is not stripped as a space would be.
  for (Value bad : {Value("abc"), Value(""), Value(true), Value("0x"), Value("Infinity"),
                    Value("14\xEF\xBB\xBF"), Value("1e")}) {
    auto r = ui("title.fontSize", bad);
    ASSERT_EQ(r.size(), 1u) << plv_json::dump(bad);
    EXPECT_EQ(r[0].message, "Title size: must be a number.");
    EXPECT_EQ(r[0].code, ViolationCode::WrongType);
  }
  EXPECT_TRUE(check_write({"title.fontSize", 60}, std::nullopt, Surface::Mcp).empty());
  EXPECT_TRUE(check_write({"title.fontSize", 60}, std::nullopt, Surface::Template).empty());
  EXPECT_TRUE(check_write({"title.fontSize", 60}, std::nullopt, Surface::Load).empty());
  // Leaving the range unchecked on this surface does not extend to the type: text that is no
  // number is still reported.
  EXPECT_EQ(check_write({"title.fontSize", "abc"}, std::nullopt, Surface::Mcp).size(), 1u);
}

TEST(Checks, EnumsColorsAndBooleans) {
  EXPECT_TRUE(ui("legend.position", "top").empty());
  EXPECT_EQ(
      messages(ui("legend.position", "middle")),
      "Legend position: \"middle\" is not allowed. Use topLeft, topCenter, topRight, bottomLeft, "
      "bottomCenter, bottomRight, leftTop, leftCenter, leftBottom, rightTop, rightCenter, "
      "rightBottom, "
      "free, top, bottom, left, right.");
  // Unlike numeric text, an enum value is not trimmed, so the leading space makes it a value that
  // is not allowed.
  EXPECT_EQ(ui("legend.position", " top").size(), 1u);
  // A palette entry may omit the "#", and the word "spreadsheet" is accepted in place of a colour.
  EXPECT_TRUE(ui("legend.colors.2", "ff0000").empty());
  EXPECT_TRUE(ui("legend.colors.2", "spreadsheet").empty());
  auto red = ui("legend.colors.2", "red");
  ASSERT_EQ(red.size(), 1u);
  EXPECT_EQ(red[0].code, ViolationCode::NotAllowed);
  EXPECT_EQ(red[0].message, "Color palette: \"red\" is not a six-digit hex color.");
  // The palette is bound to the single entries below legend.colors, so this check finds nothing
  // when the whole array is written.
  EXPECT_TRUE(ui("legend.colors", plv_json::must_parse(R"(["red"])")).empty());

  // Two settings, one for the range axis and one for the category axis, are bound to this path.
  // Each reports the bad value, so one write yields two violations.
  auto ticks = ui("axes.left.tickMarks.visible", "yes");
  ASSERT_EQ(ticks.size(), 2u);
  EXPECT_EQ(messages(ticks),
            "Range axis tick marks: must be true or false. | Category axis tick marks: must be "
            "true or false.");
  // A missing, an empty and a "bar" chart type all leave the gridline setting in force. Pie and
  // donut take it out, so the same bad value passes for them below.
  for (auto type : {std::optional<std::string>(), std::optional<std::string>(""),
                    std::optional<std::string>("bar")})
    EXPECT_EQ(messages(ui("axes.left.gridlines.visible", "x", type)),
              "Gridlines: must be true or false.");
  EXPECT_TRUE(ui("axes.left.gridlines.visible", "x", "pie").empty());
  EXPECT_TRUE(ui("axes.left.gridlines.visible", "x", "donut").empty());

  // A list is accepted if its items are booleans, and a bad item gives one violation for the
  // write.
  EXPECT_TRUE(ui("annotations.dataLabels.visible", plv_json::must_parse("[true,false]")).empty());
  EXPECT_TRUE(ui("annotations.dataLabels.visible", true).empty());
  EXPECT_EQ(messages(ui("annotations.dataLabels.visible", plv_json::must_parse(R"([true,"x"])"))),
            "Data labels: must be true or false.");
}

TEST(Checks, ContainersStringsAndBackground) {
  // Writing one side of the axes checks the settings inside it. A font of spaces counts as empty,
  // and the path reported is the one written, "axes.left", not the inner font path. One level
  // higher, a write of "axes" is not looked into.
  Value left = plv_json::must_parse(R"({"labels":{"fontFamily":"   "}})");
  auto v = ui("axes.left", left);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].path, "axes.left");
  EXPECT_EQ(v[0].code, ViolationCode::Empty);
  EXPECT_EQ(v[0].message, "Font: cannot be empty.");
  Value axes = Value::object();
  axes["left"] = left;
  EXPECT_TRUE(ui("axes", axes).empty());

  // Case and surrounding spaces do not matter, the "#" is optional, and the shortened "TRANSPA"
  // passes as well. "#abcde" has five digits and fails.
  for (const char* ok : {"transparent", "TRANSPA", " #aBc123 ", "abcdef"})
    EXPECT_TRUE(ui("backgroundColor", ok).empty()) << ok;
  EXPECT_EQ(messages(ui("backgroundColor", "#abcde")),
            "Background: must be a six-digit hex color or transparent.");
  EXPECT_EQ(ui("backgroundColor", "")[0].code, ViolationCode::Empty);

  auto long_font = ui("legend.text.fontFamily", std::string(81, 'f'));
  ASSERT_EQ(long_font.size(), 1u);
  EXPECT_EQ(long_font[0].code, ViolationCode::TooLong);
  EXPECT_EQ(long_font[0].message, "Font: shortened to 80 characters.");
  // Seventy-nine letters and one emoji are 80 code points, yet the text counts as too long, so
  // length is not measured in code points. In UTF-16 units the emoji takes two, which makes 81.
  EXPECT_EQ(messages(ui("legend.text.fontFamily", std::string(79, 'f') + "\xF0\x9F\x98\x80")),
            "Font: shortened to 80 characters.");
  EXPECT_TRUE(ui("legend.text.fontFamily", std::string(80, 'f')).empty());
  // A number prefix may be empty, unlike a font, and may have up to eight characters.
  EXPECT_TRUE(ui("axes.left.labels.numberFormat.customFormat.prefix", "").empty());
  EXPECT_EQ(messages(ui("axes.left.labels.numberFormat.customFormat.prefix", "123456789")),
            "Number prefix: shortened to 8 characters.");
  // A path that goes on below a setting does not match it, and chartType is bound to no checked
  // setting, so neither write is judged.
  EXPECT_TRUE(ui("title.fontSize.extra", 5).empty());
  EXPECT_TRUE(ui("chartType", "pie").empty());
}

TEST(Checks, NumberFormatAndColorLists) {
  Value prefix("\xE2\x82\xAC"), decimals(12), bad("x");
  // A null pointer means that part is not being changed and is skipped. There is no document path
  // here, so the violation repeats the setting id as its path.
  auto v = check_number_format(&prefix, nullptr, &decimals, Surface::Ui);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].setting_id, "number.decimals");
  EXPECT_EQ(v[0].path, "number.decimals");
  EXPECT_EQ(v[0].message,
            "Decimals: 12 adjusted to 10 (allowed 0\xE2\x80\x93"
            "10).");
  EXPECT_TRUE(check_number_format(&prefix, nullptr, &decimals, Surface::Mcp).empty());
  for (Surface s : {Surface::Ui, Surface::Mcp, Surface::Template, Surface::Load})
    EXPECT_EQ(messages(check_number_format(nullptr, nullptr, &bad, s)),
              "Decimals: must be a number.");

  const SettingDef& palette = *Registry::embedded().find("palette");
  Value thirteen = Value::array();
  // The remainder keeps the last digit single for i from 10 to 12, so each entry stays six digits
  // long and only the count of 13 is at fault.
  for (int i = 0; i < 13; ++i) thirteen.push_back("00000" + std::to_string(i % 10));
  Outcome o = validate_one(palette, thirteen, false);
  EXPECT_EQ(o.kind, Outcome::Kind::Adjusted);
  EXPECT_EQ(o.message, "Color palette: only the first 12 colors are used.");
  ASSERT_EQ(o.value.size(), 12u);
  // The kept colours are normalised, with "#" put in front.
  EXPECT_EQ(o.value[0].get<std::string>(), "#000000");
  Outcome empty = validate_one(palette, Value::array(), true);
  EXPECT_EQ(empty.kind, Outcome::Kind::Refused);
  EXPECT_EQ(empty.message, "Color palette: needs at least 1 color.");
  Outcome bad_item = validate_one(palette, plv_json::must_parse(R"(["ffffff", 3])"), false);
  EXPECT_EQ(bad_item.message, "Color palette: \"3\" is not a six-digit hex color.");
}

// Quotes, backslashes and newlines inside paths and messages are escaped, so each violation stays
// on one line.
TEST(Checks, DebugText) {
  std::vector<Violation> list = {{"a", "p\"q", ViolationCode::Empty, "A: x\\y\n"},
                                 {"b", "r", ViolationCode::TooLong, "B"}};
  EXPECT_EQ(
      debug_text(list),
      "[Violation { setting_id: \"a\", path: \"p\\\"q\", code: Empty, message: \"A: x\\\\y\\n\" }, "
      "Violation { setting_id: \"b\", path: \"r\", code: TooLong, message: \"B\" }]");
}

}  // namespace checks_test

namespace checks_test_containers {

using plv_json::Value;
using namespace plv_pptx_ui_model::settings;

// A write of a whole container checks the bound values inside it, but only
// those that differ from the document it is written into.
TEST(CheckWritesOn, WholeContainersAreCheckedInsideAgainstTheDocument) {
  const Value legend = plv_json::must_parse(R"({"colors":["#112233","red"],"visible":true})");
  const Value empty = Value::object();
  auto found = check_writes_on({{"legend", legend}}, std::nullopt, Surface::Ui, empty);
  // "#112233" is a valid colour and "red" is not, so exactly one violation is expected.
  ASSERT_EQ(found.size(), 1u) << debug_text(found);
  // rfind with position 0 can match only at the start, so it tests for a prefix. The rest of the
  // path is left open.
  EXPECT_EQ(found[0].path.rfind("legend.colors", 0), 0u) << found[0].path;
  EXPECT_EQ(found[0].message.rfind("Color palette: ", 0), 0u) << found[0].message;
  // The literal check of the same write looks for a member named "*".
  EXPECT_TRUE(check_writes({{"legend", legend}}, std::nullopt, Surface::Ui).empty());
  // The document already holds the same colours: an old document blocks nothing.
  const Value current = plv_json::must_parse(R"({"legend":{"colors":["#112233","red"]}})");
  EXPECT_TRUE(check_writes_on({{"legend", legend}}, std::nullopt, Surface::Ui, current).empty());
  // Wildcard sides inside a written "axes" object.
  const Value axes =
      plv_json::must_parse(R"({"left":{"tickMarks":{"visible":"yes"}},"bottom":{}})");
  auto sides = check_writes_on({{"axes", axes}}, std::nullopt, Surface::Ui, empty);
  // The count is left open because more than one setting can be bound to the tick marks of a side.
  // The path reported is the inner one, with the wildcard replaced by "left".
  ASSERT_FALSE(sides.empty());
  EXPECT_EQ(sides[0].path, "axes.left.tickMarks.visible");
  // A direct write is checked as before, whatever the document holds.
  EXPECT_EQ(
      check_writes_on({{"legend.colors.2", "red"}}, std::nullopt, Surface::Ui, current).size(), 1u);
}

}  // namespace checks_test_containers
