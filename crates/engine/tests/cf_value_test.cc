/*
 * Checks the JSON form of a conditional format in both directions: `to_value` writes a record and
 * `cond_format_from_value` reads one back or gives an error. The tests either round-trip a record
 * built in C++ or read JSON put together by hand, where `style_record` supplies the style and
 * `record` the keys around a rule. `read_ok` and `error_of` unwrap the two outcomes of a read, and
 * each reports the other outcome as a test failure.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cf/cf_value.h"

namespace cf_value_test {

using cellwright_engine::cf_value::cond_format_from_value;
using cellwright_engine::cf_value::to_value;
using cellwright_model::features::CfOperator;
using cellwright_model::features::CfValueKind;
using cellwright_model::features::CondFormat;
using Json = nlohmann::json;
namespace rule = cellwright_model::features::cf_rule;

// A complete style record in its JSON form.
Json style_record() {
  // The style comes from the writer's own output rather than a literal, so the hand-built rules
  // below stay complete when a style gains a field.
  CondFormat f;
  f.rule.kind = rule::Blanks{};
  return to_value(f)["rule"]["Blanks"]["style"];
}

// A record around a rule value.
Json record(Json rule) {
  // The keys around the rule are valid here, so a refusal points at the rule itself. The empty
  // array is spelled out because an empty braced list would become null.
  return Json{{"ranges", Json::array()},
              {"rule", std::move(rule)},
              {"priority", 1},
              {"stop_if_true", false}};
}

// A value that reads without error is recorded as a failure and gives an empty string, which also
// fails the caller's check for a non-empty message.
std::string error_of(const Json& v) {
  auto r = cond_format_from_value(v);
  if (std::holds_alternative<CondFormat>(r)) {
    ADD_FAILURE() << "read " << v.dump();
    return {};
  }
  const auto& e = std::get<cellwright_core::json::Error>(r);
  // The input is a value already in memory, not text, so the error has no place in a source to
  // point at.
  EXPECT_FALSE(e.has_position);
  return e.text();
}

// After a failed read the default record is returned, so the test goes on and its remaining
// comparisons still run.
CondFormat read_ok(const Json& v) {
  auto r = cond_format_from_value(v);
  if (auto* e = std::get_if<cellwright_core::json::Error>(&r)) {
    ADD_FAILURE() << v.dump() << ": " << e->text();
    return {};
  }
  return std::get<CondFormat>(r);
}

TEST(CondFormatValue, WritesKeysInByteOrderAndReadsBack) {
  CondFormat f;
  f.ranges = {*cellwright_core::addr::RangeRef::parse("B2:C9")};
  rule::CellIs c;
  c.op = CfOperator::Greater;
  c.a = "10";
  f.rule.kind = c;
  f.priority = 3;
  f.stop_if_true = true;
  const Json v = to_value(f);
  std::vector<std::string> keys;
  // The JSON library keeps object keys in a sorted map, so walking the object gives them in byte
  // order, whatever order the writer used.
  for (auto it = v.begin(); it != v.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"priority", "ranges", "rule", "stop_if_true"}));
  // An unset second operand is written as null and not left out; the reader has to take both
  // forms.
  EXPECT_TRUE(v["rule"]["CellIs"]["b"].is_null());
  EXPECT_EQ(read_ok(v), f);
  // Without `b` it reads the same.
  Json no_b = v;
  no_b["rule"]["CellIs"].erase("b");
  EXPECT_EQ(read_ok(no_b), f);
  // The four-element array form of the record.
  EXPECT_EQ(read_ok(Json::array({v["ranges"], v["rule"], 3, true})), f);
  // Every rule kind round-trips.
  const std::vector<cellwright_model::features::CfRule::Kind> kinds = {
      rule::Expression{"A1>1", {}},
      rule::Top10{true, false, 5, {}},
      rule::AboveAverage{true, true, 2, {}},
      rule::TimePeriod{"thisWeek", {}},
      rule::ColorScale{
          {{CfValueKind::min(), {}}, {CfValueKind::of(CfValueKind::Kind::Percentile, 50), {}}}},
      rule::DataBar{},
      rule::IconSet{"3Arrows", {}, true, false, {}}};
  // Ranges, priority and the stop flag keep their defaults here, so a mismatch comes down to the
  // rule kind, and the printed JSON shows which one.
  for (const auto& k : kinds) {
    CondFormat g;
    g.rule.kind = k;
    EXPECT_EQ(read_ok(to_value(g)), g) << to_value(g).dump();
  }
}

TEST(CondFormatValue, RefusalsOfTheInMemoryForm) {
  const Json st = style_record();
  // An empty `message` means that the value must be refused but the wording is left open, as for a
  // rank of -1 or of 10.0, which is a float in JSON although it is whole.
  struct Case {
    Json value;
    std::string message;
  };
  const std::vector<Case> cases = {
      {record(Json{{"Cell", {{"style", st}}}}),
       "unknown variant `Cell`, expected one of `CellIs`, `Expression`, `ContainsText`, "
       "`NotContainsText`, `BeginsWith`, `EndsWith`, `Blanks`, `NoBlanks`, `Errors`, "
       "`NoErrors`, `Duplicate`, `Unique`, `Top10`, `AboveAverage`, `TimePeriod`, "
       "`ColorScale`, `DataBar`, `IconSet`"},
      {record("Blanks"), "invalid type: unit variant, expected struct variant"},
      {record(Json{{"Blanks", Json::object()}}), "missing field `style`"},
      {record(Json{{"Top10", Json::array({false, true, 10, st})}}),
       "invalid type: sequence, expected struct variant"},
      {record(Json{{"Blanks", {{"style", st}}}, {"Errors", {{"style", st}}}}),
       "invalid value: map, expected map with a single key"},
      {record(Json::object()), "invalid value: map, expected map with a single key"},
      {record(5), "invalid type: integer `5`, expected string or map"},
      {record(Json{{"AboveAverage",
                    {{"below", false}, {"equal", false}, {"std_dev", 256}, {"style", st}}}}),
       ""},
      {record(
           Json{{"Top10", {{"bottom", false}, {"percent", false}, {"rank", -1}, {"style", st}}}}),
       ""},
      {record(
           Json{{"Top10", {{"bottom", false}, {"percent", false}, {"rank", 10.0}, {"style", st}}}}),
       ""},
      {record(Json{{"ColorScale", {{"stops", Json::array({Json::array({"Min"})})}}}}),
       "invalid length 1, expected a tuple of size 2"},
      {record(Json{{"ColorScale", {{"stops", Json::array({Json::array({"Min", "Auto", 1})})}}}}),
       "invalid length 3, expected fewer elements in array"},
      {record(Json{{"DataBar",
                    {{"min", "Number"},
                     {"max", "Max"},
                     {"color", "Auto"},
                     {"gradient", true},
                     {"show_value", true}}}}),
       "invalid type: unit variant, expected newtype variant"},
      {record(Json{{"DataBar",
                    {{"min", true},
                     {"max", "Max"},
                     {"color", "Auto"},
                     {"gradient", true},
                     {"show_value", true}}}}),
       "invalid type: boolean `true`, expected string or map"},
      {Json{{"ranges", Json::array()}, {"rule", {{"Blanks", {{"style", st}}}}}},
       "missing field `priority`"},
      {Json("x"), ""},
  };
  for (const auto& c : cases) {
    const std::string e = error_of(c.value);
    if (c.message.empty()) {
      EXPECT_FALSE(e.empty()) << c.value.dump();
    } else {
      EXPECT_EQ(e, c.message) << c.value.dump();
    }
  }
}

TEST(CondFormatValue, AcceptedForms) {
  const Json st = style_record();
  // A style key on a colour scale is skipped; thresholds as names or one-key objects.
  const auto scale = read_ok(record(
      Json{{"ColorScale",
            {{"style", st},
             {"stops", Json::array({Json::array({Json{{"Min", nullptr}}, "Auto"}),
                                    Json::array({Json{{"Number", 50}}, {{"Rgb", 255}}})})}}}}));
  const auto& stops = std::get<rule::ColorScale>(scale.rule.kind).stops;
  ASSERT_EQ(stops.size(), 2u);
  // The one-key object with null reads as the same threshold as the bare name "Min".
  EXPECT_EQ(stops[0].first, CfValueKind::min());
  EXPECT_EQ(stops[1].first, CfValueKind::of(CfValueKind::Kind::Number, 50));
  const auto icons = read_ok(record(Json{{"IconSet",
                                          {{"set", "3Arrows"},
                                           {"thresholds", Json::array()},
                                           {"reverse", false},
                                           {"show_value", true}}}}));
  EXPECT_TRUE(std::get<rule::IconSet>(icons.rule.kind).thresholds.empty());
  // An empty list has to be written as an array: a JSON value that is default-built and never
  // appended to would come out as null.
  EXPECT_TRUE(to_value(icons)["rule"]["IconSet"]["thresholds"].is_array());
}

}  // namespace cf_value_test
