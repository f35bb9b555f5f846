/*
 * Checks number formats from end to end: rounding and printing a value, cloning a stored format,
 * raising decimals to suit an axis interval, reading a format from typed text, and following links
 * between label formats. A format is a loose JSON object, so much of the work is fixing what
 * missing, mistyped or extreme entries do. The Resolver tests at the end combine these pieces: a
 * label's record may point to another label or to the axis, and the axis adds the decimals its
 * ticks need.
 */
#include "plv_pptx_ui_model/menus/numfmt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>

namespace numfmt_test {

using plv_json::Value;
using namespace plv_pptx_ui_model::menus::numfmt;

Value doc(std::string_view text) { return plv_json::must_parse(text); }

// The base is taken by value, so the shared default format stays unchanged and calls can be nested
// to set several keys.
Value with(Value base, std::string_view key, Value v) {
  base[key] = std::move(v);
  return base;
}

TEST(NumfmtToFixed, RoundsAsEcmaScript) {
  struct Case {
    std::uint32_t digits;
    double x;
    std::string text;
  };
  // Rounding works on the exact value of the double, so 1.005 prints as 1.00, and exact ties go
  // away from zero. The sign comes from the input before rounding: -0.001 gives -0.00, while
  // negative zero gives 0.00. The value just below 0.5 must print as 0, which adding 0.5 and
  // taking the floor would get wrong, because that sum rounds up to 1. From 1e21 on the digits are
  // written out, where JavaScript's toFixed changes to exponent form.
  const Case cases[] = {
      {2, 1.005, "1.00"},  // the double lies below the tie
      {0, 0.5, "1"},
      {0, 2.5, "3"},
      {0, -2.5, "-3"},
      {2, 0.125, "0.13"},
      {2, 9.995, "9.99"},
      {0, 99.5, "100"},
      {2, -0.0, "0.00"},
      {2, -0.001, "-0.00"},
      {0, 1e21, "1" + std::string(21, '0')},
      {2, -1e21, "-1" + std::string(21, '0')},
      {0, 1.5e22, "15" + std::string(21, '0')},
      {3, 999999999999999900000.0, "999999999999999868928.000"},
      {20, 0.1, "0.10000000000000000555"},
      {0, std::nan(""), "NaN"},
      {1, INFINITY, "Infinity"},
      {1, -INFINITY, "-Infinity"},
      {0, 0.49999999999999994, "0"},
      {1, 0.05, "0.1"},  // 0.05 lies above its tie
      {1, 0.25, "0.3"},  // an exact tie goes away from zero
      {1, -0.25, "-0.3"},
  };
  for (const Case& c : cases) EXPECT_EQ(js_to_fixed(c.digits, c.x), c.text) << c.x;
  // More than 100 digits print 100.
  EXPECT_EQ(js_to_fixed(500, 1.5), js_to_fixed(100, 1.5));
  // 102 characters are one digit, the point and 100 decimals.
  EXPECT_EQ(js_to_fixed(100, 1.5).size(), 102u);
}

// The value is divided by ten to the power scaleDown, then rounded, then grouped, and the prefix
// goes before the minus sign. With scaleDown 3 and one decimal, 1234567 becomes 1234.567 and
// prints as 1,234.6.
TEST(NumfmtFormat, LabelTexts) {
  const Value base = default_format();
  struct Case {
    Value format;
    double x;
    std::string text;
  };
  // Entries of the wrong type are converted where they can be. For scaleDown, true counts as 1 and
  // " 2 " as 2, but an array makes the result NaN. For decimalPlaces, "2" is 2, 1.9 is cut to 1,
  // 250 is held at 100, and -1 or "two" means 0. A null thousandSeparator means the default comma,
  // while an empty one turns grouping off. The number 0 is used as text, so 1234567 prints as 1,
  // 0, 234, 0, 567 run together.
  const Case cases[] = {
      {base, 1234567.891, "1,234,568"},
      {with(base, "decimalPlaces", 1), -1234.5, "-1,234.5"},
      {with(with(base, "decimalPlaces", 1), "prefix", "$"), -1234.5, "$-1,234.5"},
      {with(with(base, "decimalPlaces", 1), "scaleDown", 3), 1234567, "1,234.6"},
      {with(base, "scaleDown", true), 1234, "123"},
      {with(base, "scaleDown", Value::array()), 1234, "NaN"},
      {with(base, "scaleDown", " 2 "), 123456, "1,235"},
      {with(base, "decimalPlaces", "2"), 1.5, "1.50"},
      {with(base, "decimalPlaces", 250), 1.5, "1.5" + std::string(99, '0')},
      {with(base, "decimalPlaces", -1), 1.5, "2"},
      {with(base, "decimalPlaces", "two"), 1.5, "2"},
      {with(base, "decimalPlaces", 1.9), 1.25, "1.3"},
      {with(base, "thousandSeparator", ""), 1234567, "1234567"},
      {with(base, "thousandSeparator", nullptr), 1234567, "1,234,567"},
      {with(base, "thousandSeparator", 0), 1234567, "102340567"},
      {with(base, "thousandSeparator", "'"), -999, "-999"},
      {with(base, "decimalSeparator", ","), 2.5, "3"},
      {with(with(base, "decimalSeparator", ","), "decimalPlaces", 2), 2.5, "2,50"},
      {with(with(base, "postfix", "%"), "prefix", true), 7, "true7%"},
      {Value::object(), 1234.5, "1,235"},
      {Value(), 1234.5, "1,235"},
      {Value("not a format"), 1234.5, "1,235"},
      {with(base, "postfix", "k"), std::nan(""), "NaNk"},
      {base, INFINITY, "Infinity"},
      {base, 1e21, "1,000,000,000,000,000,000,000"},
      {base, -0.4, "-0"},
  };
  // The minus sign is not counted as a digit when grouping, so -999 gets no separator. A format
  // that is not an object prints with the defaults.
  for (const Case& c : cases)
    EXPECT_EQ(format_data_label(c.format, c.x), c.text) << plv_json::dump(c.format) << " " << c.x;
}

TEST(NumfmtFormat, DefaultsAndClones) {
  EXPECT_EQ(
      plv_json::dump(default_format()),
      R"({"decimalPlaces":0,"decimalSeparator":".","postfix":"","prefix":"","scaleDown":0,"thousandSeparator":","})");
  // The number must be stored as unsigned, a difference that the dumped text above cannot show.
  EXPECT_TRUE(default_format()["decimalPlaces"].is_number_unsigned());
  EXPECT_EQ(default_percentage_format()["postfix"], "%");

  // These are the values JavaScript treats as false. Like a null pointer, they count as no format
  // and give the default.
  for (const char* falsy : {"null", "false", "0", "\"\""}) {
    const Value v = doc(falsy);
    EXPECT_EQ(clone_format(&v), default_format()) << falsy;
  }
  EXPECT_EQ(clone_format(nullptr), default_format());
  // Other values that are not objects count as a format without settings, so the result is an
  // empty object and not the default.
  for (const char* other : {"true", "\"x\"", "[1]", "3"}) {
    const Value v = doc(other);
    EXPECT_EQ(clone_format(&v), Value::object()) << other;
  }
  const Value empty = Value::object();
  EXPECT_EQ(clone_format(&empty), Value::object());
  const Value own = doc(R"({"prefix":"$","forceDecimals":false})");
  // A real object is copied as it stands: unknown keys stay and missing keys are not filled in.
  EXPECT_EQ(clone_format(&own), own);
}

TEST(NumfmtIntervals, DecimalsOfAnInterval) {
  struct Case {
    double interval;
    double scale;
    std::uint32_t decimals;
  };
  // The interval is scaled first: 250 with scale 3 is 0.25 and needs 2 decimals, while 0.5 with
  // scale -1 is 5 and needs none. Tiny remainders are ignored, so 0.1 + 0.2 needs 1 and 2.0000001
  // needs 0. The count stops at 6, as 1234.5678901 shows. Zero, NaN and infinity give 0, and so
  // does 1e300 with scale -30, which overflows.
  const Case cases[] = {
      {0.25, 0, 2},      {0.00000025, 0, 0}, {1234.5678901, 0, 6},
      {250, 3, 2},       {5, 0, 0},          {-0.25, 0, 2},
      {0, 0, 0},         {INFINITY, 0, 0},   {std::nan(""), 0, 0},
      {0.1 + 0.2, 0, 1}, {2.0000001, 0, 0},  {0.5, -1, 0},
      {1e300, -30, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(interval_decimals(c.interval, c.scale), c.decimals) << c.interval << " " << c.scale;
}

TEST(NumfmtIntervals, RaisesDecimalsOnly) {
  // A custom interval of 0 counts as unset, so the preferred 0.5 is used and calls for one
  // decimal.
  const Value labels = doc(R"({"customTickInterval":0,"preferredTickInterval":0.5})");
  Value f = default_format();
  with_interval_decimals(f, labels);
  EXPECT_EQ(f["decimalPlaces"], 1);
  EXPECT_TRUE(f["decimalPlaces"].is_number_unsigned());
  f["decimalPlaces"] = 2;
  // Two decimals already cover an interval of 0.5, so the higher setting stays.
  with_interval_decimals(f, labels);
  EXPECT_EQ(f["decimalPlaces"], 2);

  // "scaleDown" counts only as a number here.
  Value scaled = doc(R"({"scaleDown":"3"})");
  // With the string ignored, 250 is a whole number, needs no decimals, and no key is added. The
  // numeric 3 below turns it into 0.25 and gives 2.
  with_interval_decimals(scaled, doc(R"({"customTickInterval":250})"));
  EXPECT_EQ(plv_json::dump(scaled), R"({"scaleDown":"3"})");
  Value numeric = doc(R"({"scaleDown":3})");
  with_interval_decimals(numeric, doc(R"({"customTickInterval":250})"));
  EXPECT_EQ(numeric["decimalPlaces"], 2);

  Value not_object = Value("x");
  // A value that is not an object is replaced by one holding just the decimals.
  with_interval_decimals(not_object, doc(R"({"customTickInterval":0.25})"));
  EXPECT_EQ(plv_json::dump(not_object), R"({"decimalPlaces":2})");
  Value untouched = default_format();
  // An interval given as a string is ignored, and labels that are null change nothing.
  with_interval_decimals(untouched, doc(R"({"customTickInterval":"0.25"})"));
  with_interval_decimals(untouched, Value());
  EXPECT_EQ(untouched, default_format());
}

TEST(NumfmtParse, TypedExamples) {
  struct Case {
    std::string text;
    double x;
    std::string format;
  };
  // The number is a sample that shows whether grouping could have been visible. "1234" typed for
  // 1234.5 has no separator where one was due, so grouping is turned off, while "0.0%" for 45.3
  // says nothing about it and keeps the base's comma. In "1.234,56 €" the comma is the decimal
  // separator and the point groups, and the space before the sign belongs to the postfix. The
  // literal with USD is split because a hex escape would otherwise take the following digits.
  const Case cases[] = {
      {"$1,234.5", 1234.5,
       R"({"decimalPlaces":1,"decimalSeparator":".","postfix":"","prefix":"$","scaleDown":0,"thousandSeparator":","})"},
      {"1.234,56 €", 1234.5,
       R"({"decimalPlaces":2,"decimalSeparator":",","postfix":" €","prefix":"","scaleDown":0,"thousandSeparator":"."})"},
      {"1234", 1234.5,
       R"({"decimalPlaces":0,"decimalSeparator":".","postfix":"","prefix":"","scaleDown":0,"thousandSeparator":""})"},
      {"0.0%", 45.3,
       R"({"decimalPlaces":1,"decimalSeparator":".","postfix":"%","prefix":"","scaleDown":0,"thousandSeparator":","})"},
      // The sign of a negative sample counts in its width, and a typed minus
      // sign is no prefix.
      {"-1,234.5", -1234.5,
       R"({"decimalPlaces":0,"decimalSeparator":".","postfix":"","prefix":"","scaleDown":0,"thousandSeparator":","})"},
      {"USD\xE2\x88\x92"
       "12",
       12,
       R"({"decimalPlaces":0,"decimalSeparator":".","postfix":"","prefix":"USD","scaleDown":0,"thousandSeparator":","})"},
      {"1 234 567", 1234567,
       R"({"decimalPlaces":0,"decimalSeparator":".","postfix":"","prefix":"","scaleDown":0,"thousandSeparator":" "})"},
      // Decimal separator equal to the base's thousand separator: no grouping.
      {"1,5", 1.5,
       R"({"decimalPlaces":1,"decimalSeparator":",","postfix":"","prefix":"","scaleDown":0,"thousandSeparator":""})"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plv_json::dump(parse_format_string(c.text, default_format(), c.x)), c.format)
        << c.text;

  // No digit: the base as it is; other keys of the base are not carried.
  const Value base = doc(R"({"prefix":"x","forceDecimals":false})");
  EXPECT_EQ(parse_format_string("$%", base, 1), base);
  // The typed text replaces prefix and postfix even when it has none. Keys the base lacks, such as
  // scaleDown, are not added.
  EXPECT_EQ(plv_json::dump(parse_format_string("7", base, 1)),
            R"({"decimalPlaces":0,"postfix":"","prefix":"","thousandSeparator":""})");
  // The sample is scaled by the base's scaleDown before its width counts.
  const Value thousands = doc(R"({"scaleDown":3})");
  EXPECT_EQ(parse_format_string("1.2k", thousands, 1234)["decimalPlaces"], 1);
  // Bytes that are no UTF-8 are kept as they came.
  EXPECT_EQ(parse_format_string("\xFF"
                                "5\xFE",
                                default_format(), 5)["prefix"],
            "\xFF");
}

TEST(NumfmtTyped, Errors) {
  const Value base = default_format();
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"", "a format is 1 to 29 characters"},
      {std::string(30, '1'), "a format is 1 to 29 characters"},
      {"1!", "'!' is not allowed in a format"},
      {"$%", "a format needs a digit"},
      {"1'", "'\\'' is not allowed in a format"},
      {"1\\", "'\\\\' is not allowed in a format"},
      {std::string("1\0", 2), "'\\0' is not allowed in a format"},
      {"1\x7F", "'\\u{7f}' is not allowed in a format"},
      {"1\xC2\xAD", "'\\u{ad}' is not allowed in a format"},  // soft hyphen, a format character
      {"1\xEE\x80\x80", "'\\u{e000}' is not allowed in a format"},  // private use
      {"1\xF3\xA0\x80\x81", "'\\u{e0001}' is not allowed in a format"},
      {"1\xC3\xA9", "'\xC3\xA9' is not allowed in a format"},  // é prints as itself
      {"1\xFF", "a format must be UTF-8 text"},
      {"1\xED\xA0\x80", "a format must be UTF-8 text"},  // a surrogate
  };
  for (const Case& c : cases) {
    auto r = typed_format(c.text, base, 0, 1234.5);
    // A rejected text comes back as a FormatError value, and the kind is asserted first because
    // std::get throws on the wrong one.
    ASSERT_TRUE(std::holds_alternative<FormatError>(r)) << c.text;
    EXPECT_EQ(std::get<FormatError>(r).message, c.message) << c.text;
  }
  // Characters are counted, not bytes: 29 characters of 83 bytes pass.
  std::string spaced = "1";
  // Each round adds one ideographic space of three bytes. With the two digits that makes 27 + 2 =
  // 29 characters and 27 * 3 + 2 = 83 bytes.
  for (int i = 0; i < 27; ++i) spaced += "\xE3\x80\x80";
  EXPECT_TRUE(std::holds_alternative<Value>(typed_format(spaced + "1", base, 0, 1)));
  // One more digit makes 30 characters, one over the limit.
  EXPECT_TRUE(std::holds_alternative<FormatError>(typed_format(spaced + "11", base, 0, 1)));
}

TEST(NumfmtTyped, HouseStyleLimits) {
  // A prefix of nine characters and eleven decimals pass the character
  // checks but not the house style: the message is the settings check's.
  for (const char* text : {"ABCDEFGHI1", "0.00000000001"}) {
    auto r = typed_format(text, default_format(), 0, 1);
    ASSERT_TRUE(std::holds_alternative<FormatError>(r)) << text;
    // The text is parsed again and given to the settings check directly. The expected message is
    // thus read from that check, and a change of its wording does not break this test.
    const Value parsed = parse_format_string(text, default_format(), 1);
    const auto violations = plv_pptx_ui_model::settings::check_number_format(
        &parsed["prefix"], &parsed["postfix"], &parsed["decimalPlaces"],
        plv_pptx_ui_model::settings::Surface::Ui);
    // front() on an empty list is undefined, so this has to stop the test.
    ASSERT_FALSE(violations.empty());
    // When a format breaks several limits, the first violation supplies the message.
    EXPECT_EQ(std::get<FormatError>(r).message, violations.front().message);
  }
}

TEST(NumfmtTyped, Accepted) {
  struct Case {
    std::string text;
    Value scale_down;
    std::string format;
  };
  // Letters and a currency sign may stand on either side of the digits, and spaces are kept as
  // part of the prefix or postfix.
  const Case cases[] = {
      {"\xE2\x82\xAC 12", 0,
       R"({"decimalPlaces":0,"decimalSeparator":".","postfix":"","prefix":"€ ","scaleDown":0,"thousandSeparator":","})"},
      {"a1b", 0,
       R"({"decimalPlaces":0,"decimalSeparator":".","postfix":"b","prefix":"a","scaleDown":0,"thousandSeparator":","})"},
      {"1\xE3\x80\x80", 0,  // an ideographic space is white space
       "{\"decimalPlaces\":0,\"decimalSeparator\":\".\",\"postfix\":\"\xE3\x80\x80\",\"prefix\":"
       "\"\","
       "\"scaleDown\":0,\"thousandSeparator\":\",\"}"},
  };
  for (const Case& c : cases) {
    auto r = typed_format(c.text, default_format(), c.scale_down, 1.5);
    // The message after the assertion is evaluated on failure alone, when the result does hold a
    // FormatError. On success that std::get would throw.
    ASSERT_TRUE(std::holds_alternative<Value>(r))
        << c.text << " " << std::get<FormatError>(r).message;
    EXPECT_EQ(plv_json::dump(std::get<Value>(r)), c.format) << c.text;
  }
  // A base without "scaleDown" takes the given one; a base's own one stays.
  auto filled = typed_format("1", Value::object(), 3, 1500);
  EXPECT_EQ(std::get<Value>(filled)["scaleDown"], 3);
  auto kept = typed_format("1", doc(R"({"scaleDown":6})"), 3, 1500);
  EXPECT_EQ(std::get<Value>(kept)["scaleDown"], 6);
}

}  // namespace numfmt_test

namespace numfmt_test {

// A bar chart whose left axis is the primary value axis.
Value chart(std::string_view data_labels, std::string_view totals, std::string_view axis_labels) {
  // The arguments are pasted in as JSON text, so they must be valid JSON. Passing "null" leaves
  // the numberFormat key in place with a null value. The axis argument is the whole labels object,
  // because tick intervals sit next to its numberFormat.
  std::string text = R"({"annotations":{"dataLabels":{"numberFormat":)";
  text += data_labels;
  text += R"(},"totals":{"numberFormat":)";
  text += totals;
  text += R"(}},"axes":{"bottom":{"id":"category"},"left":{"id":"primaryRange","labels":)";
  text += axis_labels;
  text += "}}}";
  return doc(text);
}

constexpr const char* kCustomTwo =
    R"({"mode":"custom","customFormat":{"decimalPlaces":2,"prefix":"T"}})";
// The stored format asks for 0 decimals but ticks of 0.25 need 2, so a label following this axis
// shows whether the interval was applied.
constexpr const char* kAxisQuarter =
    R"({"customTickInterval":0.25,"numberFormat":{"mode":"custom","customFormat":{"decimalPlaces":0}}})";

TEST(NumfmtResolver, FollowsLinks) {
  struct Case {
    const char* name;
    Value document;
    std::string source;
    std::string label;
    bool linked;
    std::string format;
  };
  // The source and label name the first step of a chain, even when the format comes from further
  // on. In the last case data labels report the axis, while the prefix "T" comes from total labels
  // and the ticks of 0.125 raise their 2 decimals to 3. Ticks of 5 need none, so that case stays
  // at 0. The sizeKey case has no record in the document and follows data labels by default.
  const Case cases[] = {
      {"dataLabels", chart(R"({"mode":"linked","source":"totalLabels"})", kCustomTwo, "{}"),
       "totalLabels", "Total labels", true, R"({"decimalPlaces":2,"prefix":"T"})"},
      {"dataLabels",
       chart(R"({"mode":"linked","source":"primaryRangeAxis"})", "null", kAxisQuarter),
       "primaryRangeAxis", "Y-axis", true, R"({"decimalPlaces":2})"},
      {"dataLabels",
       chart(
           R"({"mode":"linked","source":"primaryRangeAxis"})", "null",
           R"({"preferredTickInterval":5,"numberFormat":{"mode":"custom","customFormat":{"decimalPlaces":0}}})"),
       "primaryRangeAxis", "Y-axis", true, R"({"decimalPlaces":0})"},
      // A circle resolves as the record's own format.
      {"dataLabels",
       chart(R"({"mode":"linked","source":"totalLabels","customFormat":{"prefix":"D"}})",
             R"({"mode":"linked","source":"dataLabels","customFormat":{"prefix":"T"}})", "{}"),
       "custom", "Custom", false, R"({"prefix":"D"})"},
      // Data labels follow the axis, which sits on a circle with the totals:
      // the axis's own format, with the decimals its ticks need (the chart
      // engine draws the same).
      {"dataLabels",
       chart(
           R"({"mode":"linked","source":"primaryRangeAxis"})",
           R"({"mode":"linked","source":"primaryRangeAxis","customFormat":{"prefix":"T"}})",
           R"({"customTickInterval":0.25,"numberFormat":{"mode":"linked","source":"totalLabels","customFormat":{"prefix":"A"}}})"),
       "primaryRangeAxis", "Y-axis", true, R"({"decimalPlaces":2,"prefix":"A"})"},
      // A link to a source not in the list is ignored.
      {"totalLabels",
       chart("null", R"({"mode":"linked","source":"totalLabels","customFormat":{"prefix":"T"}})",
             "{}"),
       "custom", "Custom", false, R"({"prefix":"T"})"},
      {"sizeKey", chart(kCustomTwo, "null", "{}"), "dataLabels", "Data labels", true,
       R"({"decimalPlaces":2,"prefix":"T"})"},
      // Linked without a source reads as custom with the default format.
      {"dataLabels",
       chart(R"({"mode":"linked","source":"","customFormat":{"prefix":"x"}})", "null", "{}"),
       "custom", "Custom", false, plv_json::dump(default_format())},
      {"arrowPercentage", chart("null", "null", "{}"), "custom", "Custom", false,
       plv_json::dump(default_percentage_format())},
      // Through the axis and on: data labels follow the axis, which follows
      // total labels.
      {"dataLabels",
       chart(
           R"({"mode":"linked","source":"primaryRangeAxis"})", kCustomTwo,
           R"({"customTickInterval":0.125,"numberFormat":{"mode":"linked","source":"totalLabels"}})"),
       "primaryRangeAxis", "Y-axis", true, R"({"decimalPlaces":3,"prefix":"T"})"},
  };
  for (const Case& c : cases) {
    const Resolver resolver(c.document);
    // A null first argument means the caller brings no record of its own, so the stored or default
    // one for the name is used.
    const Resolved r = resolver.resolve(nullptr, c.name);
    EXPECT_EQ(r.source, c.source) << c.name << " " << plv_json::dump(c.document);
    EXPECT_EQ(r.label, c.label) << c.name;
    EXPECT_EQ(r.linked, c.linked) << c.name;
    EXPECT_EQ(plv_json::dump(r.format), c.format) << c.name << " " << plv_json::dump(c.document);
  }
}

TEST(NumfmtResolver, GivenRecordsAndNoAxis) {
  // Without a primary range axis the axis has no record and adds no decimals.
  const Value no_axis =
      doc(R"({"axes":{"left":{"id":"other","labels":{"customTickInterval":0.25}}}})");
  const Resolver r(no_axis);
  // The left axis has a tick interval but the wrong id, so neither the axis nor a stored record
  // for it is found.
  EXPECT_FALSE(r.primary_range_axis());
  EXPECT_FALSE(r.stored_spec("primaryRangeAxis"));
  const Value given = doc(R"({"mode":"linked","source":"primaryRangeAxis"})");
  // The link still counts as linked when the axis is missing. The format is then the plain
  // default, without the 2 decimals that 0.25 would ask for.
  const Resolved linked = r.resolve(&given, "arrowAbsolute");
  EXPECT_TRUE(linked.linked);
  EXPECT_EQ(linked.format, default_format());
  // An arrow's own record wins over the default; a falsy one does not.
  const Value own = doc(R"({"mode":"custom","customFormat":{"postfix":" pp"}})");
  EXPECT_EQ(r.resolve(&own, "arrowPercentage").format["postfix"], " pp");
  const Value falsy = Value("");
  EXPECT_EQ(r.resolve(&falsy, "arrowPercentage").format, default_percentage_format());

  // The first of left, right, bottom, top with the right id.
  const Value sides = doc(
      R"({"axes":{"left":{"id":"x"},"top":{"id":"primaryRange"},"right":{"id":"primaryRange"}}})");
  // The search order is fixed and does not follow the document, where "top" is written before
  // "right". The left axis is passed over because its id differs.
  EXPECT_EQ(Resolver(sides).primary_range_axis()->side, "right");
}

TEST(NumfmtResolver, SpecsAndStatus) {
  const Value document = chart(R"({"mode":"linked","source":"totalLabels","customFormat":7})",
                               R"({"mode":"custom","customFormat":true})", "{}");
  const Resolver r(document);
  // A customFormat that is neither an object nor a falsy value reads as an empty object, the same
  // result clone_format gives for 7 or true. The link itself is kept.
  EXPECT_EQ(plv_json::dump(r.spec("dataLabels")),
            R"({"customFormat":{},"mode":"linked","source":"totalLabels"})");
  EXPECT_EQ(plv_json::dump(r.spec("totalLabels")), R"({"customFormat":{},"mode":"custom"})");
  // The document has no record for sizeKey, yet one comes back: its default link to data labels.
  EXPECT_EQ(plv_json::dump(*r.stored_spec("sizeKey")),
            R"({"mode":"linked","source":"dataLabels"})");
  // An axis without a numberFormat reads as custom with the default format.
  EXPECT_EQ(r.spec("primaryRangeAxis"),
            Value::object({{"customFormat", default_format()}, {"mode", "custom"}}));

  struct Case {
    const char* name;
    const char* target;
    bool available;
    std::string message;
  };
  // The order of the two names matters. The document links data labels to total labels, which
  // makes totalLabels with dataLabels unavailable, while the same pair the other way round is
  // available. A name paired with itself is refused with its own message.
  const Case cases[] = {
      {"dataLabels", "dataLabels", false, "Unavailable: Data labels already is Data labels"},
      {"totalLabels", "dataLabels", false,
       "Unavailable: Data labels already points to Total labels"},
      {"dataLabels", "totalLabels", true, ""},
      {"dataLabels", "sizeKey", true, ""},
      {"primaryRangeAxis", "dataLabels", true, ""},
  };
  for (const Case& c : cases) {
    const LinkStatus s = r.link_status(c.name, c.target);
    EXPECT_EQ(s.available, c.available) << c.name << " " << c.target;
    EXPECT_EQ(s.message, c.message) << c.name << " " << c.target;
  }
  // The order of this list is part of the expectation, not just its contents.
  EXPECT_EQ(sources_for("levelLineLabel"),
            (std::vector<std::string_view>{"primaryRangeAxis", "dataLabels", "totalLabels"}));
  // Names are matched with their exact case, and an unknown name gives an empty list instead of an
  // error.
  EXPECT_TRUE(sources_for("DataLabels").empty());
  // This name has no separate display text, so it comes back unchanged, whereas dataLabels reads
  // "Data labels".
  EXPECT_EQ(label_of("sizeKey"), "sizeKey");
}

}  // namespace numfmt_test
