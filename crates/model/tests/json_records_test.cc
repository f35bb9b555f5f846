/*
 * Checks that the model's records survive being written as JSON and read back, and that bad text
 * is refused with an exact message and position. Small helpers read one record to "ok" or an
 * error, write one to text and strip the layout; the tests combine them for single records first,
 * then for cell stores and sheets, then for whole workbooks. Two builders fill a sheet and a
 * workbook with many kinds of record, so that one save covers many keys. Expected columns belong
 * to the literal beside them, so editing a text means counting again. One test hands files to
 * python3 and jq, which must be installed for it to pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>

#include <unistd.h>

#include "cellwright_core/json.h"
#include "cellwright_core/json/forms.h"
#include "cellwright_model/features_json.h"
#include "cellwright_model/sheet_json.h"
#include "cellwright_model/style_json.h"
#include "cellwright_model/workbook.h"

namespace json_records_test {

namespace cj = cellwright_core::json;
namespace f = cellwright_model::features;
namespace st = cellwright_model::style;
using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_core::value::Array;
using cellwright_core::value::CellError;
using cellwright_core::value::Value;
using cellwright_model::cell::Cell;
using cellwright_model::cell::CellPicture;
using cellwright_model::cell::Formula;
using cellwright_model::cell::FormulaRef;
using cellwright_model::sheet::Sheet;
using cellwright_model::workbook::Workbook;

// Rows and columns count from zero and both corners belong to the range, so rg(0, 0, 9, 0) is
// A1:A10.
RangeRef rg(std::uint32_t r0, std::uint32_t c0, std::uint32_t r1, std::uint32_t c1) {
  return RangeRef(CellRef(r0, c0), CellRef(r1, c1));
}

// Reads one record of type T from the whole text: "ok" or the error with its position.
template <class T>
std::string rd(std::string_view text, T& out) {
  // The reader is kept in a variable because the error is asked of it after the read has failed.
  cj::Reader r(text);
  using cellwright_model::cellmap::read;
  using cellwright_model::features::read;
  using cellwright_model::sheet::read;
  using cellwright_model::store::read;
  using cellwright_model::style::read;
  // The call is unqualified so that the overloads from the namespaces named above all take part.
  // When the read fails, finish is not run, so the message is the one of the read itself and not
  // of what is left of the text.
  if (read(r, out) && r.finish()) return "ok";
  return r.error().text();
}

// For checks that need just the message. The record is made here and dropped, so T must be default
// constructible.
template <class T>
std::string rd(std::string_view text) {
  T out{};
  return rd(text, out);
}

// The result keeps the writer's layout of line breaks and two-space indents. Expectations written
// on one line therefore pass it through compact first.
template <class T>
std::string wr(const T& rec) {
  std::string out;
  cj::Writer w(out);
  using cellwright_model::cellmap::write;
  using cellwright_model::features::write;
  using cellwright_model::sheet::write;
  using cellwright_model::style::write;
  write(w, rec);
  return out;
}

// Written, read back and written again: the same text, and the record equal.
template <class T>
void expect_round_trip(const T& rec) {
  // Writing a second time covers what the record's equality may not look at, such as the order of
  // keys.
  const std::string text = wr(rec);
  T back{};
  // ASSERT leaves this helper only, so the calling test goes on with its next line after a failed
  // read. The text is printed with each failure, as the record itself may have no readable form.
  ASSERT_EQ(rd(text, back), "ok") << text;
  EXPECT_EQ(back, rec) << text;
  EXPECT_EQ(wr(back), text);
}

std::string compact(std::string_view pretty) {
  // Drops the layout so that expectations read as one line; strings here hold no blanks.
  std::string out;
  // Each quote flips the state, an escaped one too. For "\"Yes,No\"" the state is off during
  // Yes,No and comes out even after the fourth quote. That works while no blank stands between
  // escaped quotes, since such a blank would be dropped.
  bool in_string = false;
  for (char c : pretty) {
    if (c == '"') in_string = !in_string;
    if (!in_string && (c == ' ' || c == '\n')) continue;
    out.push_back(c);
  }
  return out;
}

// The default style as one line of JSON. Tests paste it into larger texts and add its size to the
// expected columns, so a new style key moves those columns without a number being edited.
const std::string kStyle = compact(wr(st::Style{}));

// ---------------------------------------------------------------------------------------
// Style records

TEST(StyleJson, ColorForms) {
  st::Color c;
  // A variant without data reads from its bare name and also from an object whose value is null. A
  // variant with data needs the object.
  const std::pair<const char*, st::Color> ok[] = {
      {R"("Auto")", st::Color::automatic()},
      {R"({"Auto":null})", st::Color::automatic()},
      {R"({"Rgb":16711680})", st::Color::rgb(0xFF0000)},
      {R"({"Theme":[4,-250]})", st::Color::theme(4, -250)},
      {R"({"Theme":[12,0]})", st::Color::theme(12, 0)},
  };
  for (const auto& [text, expected] : ok) {
    ASSERT_EQ(rd(text, c), "ok") << text;
    EXPECT_EQ(c, expected) << text;
  }
  // Columns count from 1 and mark where the reader stood. In {"Theme":[256,0]} the number ends at
  // column 13, so a bad value is reported at its last digit. With one value too many the column is
  // that of the extra value, 15 for the 1 in [4,0,1].
  const std::pair<const char*, const char*> refused[] = {
      {R"("Rgb")", "invalid type: unit variant, expected newtype variant at line 1 column 5"},
      {R"("Theme")", "invalid type: unit variant, expected tuple variant at line 1 column 7"},
      {R"("auto")",
       "unknown variant `auto`, expected one of `Auto`, `Rgb`, `Theme` at line 1 column 6"},
      {R"({"Theme":[4]})",
       "invalid length 1, expected tuple variant Color::Theme with 2 elements at line 1 column 11"},
      {R"({"Theme":[4,0,1]})", "trailing characters at line 1 column 15"},
      {R"({"Theme":[256,0]})", "invalid value: integer `256`, expected u8 at line 1 column 13"},
      {R"({"Theme":[1,40000]})",
       "invalid value: integer `40000`, expected i16 at line 1 column 17"},
      {R"({"Rgb":4294967296})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 17"},
      {R"({"Rgb":1,"Auto":null})", "expected value at line 1 column 8"},
      {R"(null)", "expected value at line 1 column 1"},
  };
  for (const auto& [text, msg] : refused) EXPECT_EQ(rd(text, c), msg) << text;
  EXPECT_EQ(compact(wr(st::Color::theme(4, -250))), R"({"Theme":[4,-250]})");
  EXPECT_EQ(compact(wr(st::Color::rgb(0xFF0000))), R"({"Rgb":16711680})");
  // The bare name has no layout to strip, so it is compared as written.
  EXPECT_EQ(wr(st::Color::automatic()), R"("Auto")");
}

TEST(StyleJson, StrictRecords) {
  // Changes something in each part of the style, so that a part lost on the way shows up as
  // unequal to the original.
  st::Style s;
  s.font.size = 10.5f;
  s.font.underline = st::Underline::DoubleAccounting;
  s.fill.pattern = st::PatternType::LightTrellis;
  s.fill.fg = st::Color::rgb(0x123456);
  s.borders.top.style = st::BorderStyle::SlantDashDot;
  s.align.rotation = -90;
  // 255 is the largest value the field takes; 256 is refused further down.
  s.align.indent = 255;
  s.num_fmt = st::NumFmtCode("0.00%");
  s.protection.hidden = true;
  expect_round_trip(s);

  // Keys in another order and an extra key read the same; the writer puts them back in order.
  const std::string shuffled =
      R"({"protection":{"hidden":true,"locked":true},"comment":[1,{"x":2}],"num_fmt":"0.00%",)" +
      std::string(R"("align":)") + compact(wr(s.align)) + R"(,"borders":)" +
      compact(wr(s.borders)) + R"(,"fill":)" + compact(wr(s.fill)) + R"(,"font":)" +
      compact(wr(s.font)) + "}";
  // The extra key holds a list with an object inside, so skipping it has to pass over a nested
  // value and not just one token.
  st::Style back;
  ASSERT_EQ(rd(shuffled, back), "ok");
  EXPECT_EQ(back, s);
  EXPECT_EQ(wr(back), wr(s));

  st::Font font;
  EXPECT_EQ(
      rd(R"({"name":"A","size":11,"bold":false,"italic":false,"underline":"None","strike":false,"color":"Auto","vert":"Baseline"})",
         font),
      "ok");
  // A whole number in the text fills a float field: 11 reads as 11.0.
  EXPECT_EQ(font.size, 11.0f);
  // A missing key is noticed when the object ends, and the column is the one before the closing
  // brace. The first text is 102 characters long, which gives 101. A wrong variant is reported at
  // its closing quote instead.
  const std::pair<std::string, std::string> refused[] = {
      {R"({"name":"A","size":11,"bold":false,"italic":false,"underline":"None","color":"Auto","vert":"Baseline"})",
       "missing field `strike` at line 1 column 101"},
      {R"({"style":"thin","color":"Auto"})",
       "unknown variant `thin`, expected one of `None`, `Thin`, `Medium`, `Thick`, `Dashed`, "
       "`Dotted`, `Double`, "
       "`Hair`, `MediumDashed`, `DashDot`, `MediumDashDot`, `DashDotDot`, `MediumDashDotDot`, "
       "`SlantDashDot` at "
       "line 1 column 15"},
  };
  EXPECT_EQ(rd<st::Font>(refused[0].first), refused[0].second);
  EXPECT_EQ(rd<st::BorderLine>(refused[1].first), refused[1].second);
  const std::string no_protection =
      R"({"font":)" + compact(wr(s.font)) + R"(,"fill":)" + compact(wr(s.fill)) + R"(,"borders":)" +
      compact(wr(s.borders)) + R"(,"align":)" + compact(wr(s.align)) + R"(,"num_fmt":"General"})";
  // Again the column before the closing brace, counted from the text because the pasted parts may
  // grow.
  EXPECT_EQ(rd<st::Style>(no_protection), "missing field `protection` at line 1 column " +
                                              std::to_string(no_protection.size() - 1));
  st::Borders borders;
  // A null doesn't stand for a default line here: it is refused, and the column is that of its
  // last letter.
  EXPECT_EQ(rd(R"({"left":null})", borders),
            "invalid type: null, expected struct BorderLine at line 1 column 12");
  st::Alignment align;
  EXPECT_EQ(
      rd(R"({"h":"General","v":"Bottom","wrap":false,"shrink":false,"indent":256,"rotation":0})",
         align),
      "invalid value: integer `256`, expected u8 at line 1 column 68");
  // A record also reads from an array of its values in key order: h, v, wrap, shrink, indent,
  // rotation. Five values are one too few, and the column is that of the last one given.
  EXPECT_EQ(rd(R"(["General","Bottom",false,false,0])", align),
            "invalid length 5, expected struct Alignment with 6 elements at line 1 column 33");
  // The same array with a sixth value passes, and the value lands in rotation, which shows the
  // order is the one of the keys.
  EXPECT_EQ(rd(R"(["General","Bottom",false,false,0,-1])", align), "ok");
  EXPECT_EQ(align.rotation, -1);
}

TEST(StyleJson, ThemeAndTable) {
  st::Theme t;
  // Index 11 is the last of the twelve colours, so a loop that stops early would lose it.
  t.colors[11] = 0xABCDEF;
  expect_round_trip(t);
  EXPECT_EQ(rd<st::Theme>(R"({"name":"x","colors":[1,2,3],"major_font":"a","minor_font":"b"})"),
            "invalid length 3, expected an array of length 12 at line 1 column 27");
  st::StyleTable table;
  st::Style bold;
  bold.font.bold = true;
  // A new table already holds one style, so the bold one gets index 1 and the size becomes 2.
  table.intern(bold);
  const std::string text = wr(table);
  st::StyleTable back;
  ASSERT_EQ(rd(text, back), "ok");
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back.get(1), bold);
  // The table is itself a record of one element, the list of its styles. An empty array therefore
  // lacks that element and doesn't mean a table without styles.
  EXPECT_EQ(rd<st::StyleTable>("[]"),
            "invalid length 0, expected struct StyleTable with 1 element at line 1 column 1");
}

// ---------------------------------------------------------------------------------------
// Feature records

f::CfRule::CellIs cell_is() {
  // b and the style stay at their defaults, as the two texts in the next test need: one leaves b
  // out and the other has it null.
  f::CfRule::CellIs k;
  k.op = f::CfOperator::Greater;
  k.a = "10";
  return k;
}

TEST(CondFormatJson, RuleForms) {
  f::CfRule rule;
  const std::string cell_is_b_missing =
      R"({"CellIs":{"op":"Greater","a":"10","style":)" + kStyle + "}}";
  const std::string cell_is_b_null =
      R"({"CellIs":{"op":"Greater","a":"10","b":null,"style":)" + kStyle + "}}";
  ASSERT_EQ(rd(cell_is_b_missing, rule), "ok");
  EXPECT_EQ(rule, f::CfRule{cell_is()});
  ASSERT_EQ(rd(cell_is_b_null, rule), "ok");
  // Whether b was missing or null, it is written as null, so reading and writing a text without b
  // adds the key.
  EXPECT_EQ(compact(wr(rule)), cell_is_b_null);

  // The list of variants in the order the message gives them. A new kind of rule has to be added
  // here as well.
  const std::string tags =
      "one of `CellIs`, `Expression`, `ContainsText`, `NotContainsText`, `BeginsWith`, `EndsWith`, "
      "`Blanks`, "
      "`NoBlanks`, `Errors`, `NoErrors`, `Duplicate`, `Unique`, `Top10`, `AboveAverage`, "
      "`TimePeriod`, "
      "`ColorScale`, `DataBar`, `IconSet`";
  // The last two columns are 20 plus the size of the style: 19 characters stand before it and one
  // brace follows. In the first of them a second variant comes after that brace, in the second the
  // text simply ends there. The number cases show that a whole number written as 10.0 is no
  // integer to the reader.
  const std::pair<std::string, std::string> refused[] = {
      {R"({"Cell":{}})", "unknown variant `Cell`, expected " + tags + " at line 1 column 7"},
      {R"("Blanks")", "invalid type: unit variant, expected struct variant at line 1 column 8"},
      {R"({"Blanks":{}})", "missing field `style` at line 1 column 11"},
      {R"({"Top10":[false,true,10]})",
       "invalid length 3, expected struct variant CfRule::Top10 with 4 elements at line 1 column "
       "23"},
      {R"({"Top10":5})",
       "invalid type: integer `5`, expected struct variant CfRule::Top10 at line 1 column 10"},
      {R"({"AboveAverage":{"below":false,"equal":false,"std_dev":256,"style":)" + kStyle + "}}",
       "invalid value: integer `256`, expected u8 at line 1 column 58"},
      {R"({"Top10":{"bottom":false,"percent":false,"rank":-1,"style":)" + kStyle + "}}",
       "invalid value: integer `-1`, expected u32 at line 1 column 50"},
      {R"({"Top10":{"bottom":false,"percent":false,"rank":10.0,"style":)" + kStyle + "}}",
       "invalid type: floating point `10.0`, expected u32 at line 1 column 52"},
      {R"({"Blanks":{"style":)" + kStyle + R"(},"NoBlanks":{}})",
       "expected value at line 1 column " + std::to_string(20 + kStyle.size())},
      {R"({"Blanks":{"style":)" + kStyle + "}",
       "EOF while parsing an object at line 1 column " + std::to_string(20 + kStyle.size())},
  };
  for (const auto& [text, msg] : refused) EXPECT_EQ(rd(text, rule), msg) << text;

  // A payload key of another kind is skipped.
  ASSERT_EQ(
      rd(R"({"ColorScale":{"style":1,"stops":[["Min","Auto"],[{"Percentile":50},{"Rgb":1}],["Max","Auto"]]}})",
         rule),
      "ok");
  const auto& scale = std::get<f::CfRule::ColorScale>(rule.kind);
  ASSERT_EQ(scale.stops.size(), 3u);
  // The threshold is given as the integer 50 in the text and has to equal one made from 50 in
  // code.
  EXPECT_EQ(scale.stops[1].first, f::CfValueKind::of(f::CfValueKind::Kind::Percentile, 50));

  // Top10 keys in another order, and its array form.
  const std::string top10 =
      R"({"Top10":{"style":)" + kStyle + R"(,"rank":7,"bottom":true,"percent":false}})";
  ASSERT_EQ(rd(top10, rule), "ok");
  EXPECT_EQ(compact(wr(rule)),
            R"({"Top10":{"bottom":true,"percent":false,"rank":7,"style":)" + kStyle + "}}");
  // The array form has no keys, so the order counts: bottom, percent, rank, style.
  ASSERT_EQ(rd(R"({"Top10":[false,true,10,)" + kStyle + "]}", rule), "ok");
}

TEST(CondFormatJson, Thresholds) {
  f::CfValueKind v;
  // Thresholds take the same two forms as colours: the bare name or a null payload where there is
  // no data, an object with a value where there is.
  const std::pair<const char*, f::CfValueKind> ok[] = {
      {R"("Min")", f::CfValueKind::min()},
      {R"({"Min":null})", f::CfValueKind::min()},
      {R"({"Number":50})", f::CfValueKind::of(f::CfValueKind::Kind::Number, 50)},
      {R"({"Formula":"$A$1"})", f::CfValueKind::of_formula("$A$1")},
      {R"("AutoMin")", f::CfValueKind::auto_min()},
      {R"("AutoMax")", f::CfValueKind::auto_max()},
  };
  for (const auto& [text, expected] : ok) {
    ASSERT_EQ(rd(text, v), "ok") << text;
    EXPECT_EQ(v, expected);
  }
  EXPECT_EQ(wr(f::CfValueKind::min()), R"("Min")");
  // A data bar's automatic ends are kept apart from the lowest and highest value.
  EXPECT_EQ(wr(f::CfValueKind::auto_min()), R"("AutoMin")");
  EXPECT_EQ(wr(f::CfValueKind::auto_max()), R"("AutoMax")");
  EXPECT_EQ(rd(R"("Number")", v),
            "invalid type: unit variant, expected newtype variant at line 1 column 8");
  // Null is the one payload a variant without data accepts; a number in its place is refused at
  // that number.
  EXPECT_EQ(rd(R"({"Min":1})", v), "invalid type: integer `1`, expected unit at line 1 column 8");
  f::CfRule rule;
  // Each stop is a pair. With one value the error gives the length, at column 30 where "Min"
  // closes. With three it speaks of trailing characters, at column 39 where the third value opens.
  EXPECT_EQ(rd(R"({"ColorScale":{"stops":[["Min"]]}})", rule),
            "invalid length 1, expected a tuple of size 2 at line 1 column 30");
  EXPECT_EQ(rd(R"({"ColorScale":{"stops":[["Min","Auto","Auto"]]}})", rule),
            "trailing characters at line 1 column 39");
  // A threshold that is not finite is written as 0, so that the file reads back.
  f::CfRule::DataBar bar;
  // Infinity has no form in JSON, so the writer must put a number in its place for the text to
  // read at all.
  bar.min =
      f::CfValueKind::of(f::CfValueKind::Kind::Number, std::numeric_limits<double>::infinity());
  const std::string text = wr(f::CfRule{bar});
  ASSERT_EQ(rd(text, rule), "ok");
  EXPECT_EQ(std::get<f::CfRule::DataBar>(rule.kind).min,
            f::CfValueKind::of(f::CfValueKind::Kind::Number, 0));
}

TEST(CondFormatJson, Record) {
  f::CondFormat cf;
  // 39 characters stand before the style and two braces follow it, which gives 41 plus its size.
  // The brace of the record itself comes after that.
  EXPECT_EQ(rd(R"({"ranges":[],"rule":{"Blanks":{"style":)" + kStyle + "}}}", cf),
            "missing field `priority` at line 1 column " + std::to_string(41 + kStyle.size()));
  f::CondFormat all;
  // The second range has equal corners, so a single cell goes through the same form as a block.
  all.ranges = {rg(0, 0, 9, 0), rg(2, 2, 2, 2)};
  all.priority = 4;
  all.stop_if_true = true;
  // The last field, the list behind the "greater" key, is empty here, and the search below relies
  // on that.
  all.rule.kind = f::CfRule::IconSet{"5Quarters", {}, true, false, {}};
  expect_round_trip(all);
  // Points a value must pass are listed only when a set has them, so a file of sets
  // without them is written as before and such a file reads.
  EXPECT_EQ(compact(wr(all.rule)).find("greater"), std::string::npos);
  all.rule.kind = f::CfRule::IconSet{
      "3Arrows", {f::CfValueKind::of(f::CfValueKind::Kind::Number, 5)}, false, true, {0}};
  expect_round_trip(all);
  EXPECT_NE(compact(wr(all.rule)).find(R"("greater":[0])"), std::string::npos);
  // Something that is no record at all is named by its type and value, together with the struct
  // that was wanted.
  EXPECT_EQ(rd<f::CondFormat>("7"),
            "invalid type: integer `7`, expected struct CondFormat at line 1 column 1");
  // The count comes from a leading digit held between 3 and 5, and a name without one counts as 3.
  // So "2X" gives 3, "4Rating" gives 4 and "9X" gives 5.
  EXPECT_EQ(f::icon_count(""), 3u);
  EXPECT_EQ(f::icon_count("2X"), 3u);
  EXPECT_EQ(f::icon_count("4Rating"), 4u);
  EXPECT_EQ(f::icon_count("9X"), 5u);
  EXPECT_EQ(f::icon_count("Arrows"), 3u);
}

TEST(ValidationJson, Record) {
  // f2 is left out on purpose: the checks below need a text that reads without it. The quotes
  // inside f1 are escaped in the JSON and come off when it is read.
  const std::string full =
      R"({"ranges":[],"kind":"List","op":"Between","f1":"\"Yes,No\"","allow_blank":true,"in_cell_dropdown":true,)"
      R"("input_title":"","input_message":"","show_input":true,"error_title":"","error_message":"",)"
      R"("error_style":"Stop","show_error":true})";
  f::Validation v;
  ASSERT_EQ(rd(full, v), "ok");
  EXPECT_EQ(v.kind, f::ValidationKind::List);
  EXPECT_EQ(v.f1, "\"Yes,No\"");
  EXPECT_FALSE(v.f2.has_value());
  // An absent f2 is still written, as null, so the key is there in each saved validation.
  EXPECT_NE(compact(wr(v)).find(R"("f2":null)"), std::string::npos);
  std::string no_show = full;
  // The number is the length of the piece searched for: 18 characters with its leading comma.
  // Taking the comma along keeps the rest valid JSON. A changed literal needs a changed count.
  no_show.erase(no_show.find(R"(,"show_error":true)"), 18);
  EXPECT_EQ(rd(no_show, v),
            "missing field `show_error` at line 1 column " + std::to_string(no_show.size() - 1));
  // Starts from the text that already lacks show_error, so two keys are missing now. The message
  // names kind, the one that comes earlier in the record.
  std::string no_kind = no_show;
  no_kind.erase(no_kind.find(R"("kind":"List",)"), 14);
  EXPECT_EQ(rd(no_kind, v),
            "missing field `kind` at line 1 column " + std::to_string(no_kind.size() - 1));
  std::string lower = full;
  // Names of variants are matched exactly, so a lower-case first letter is enough to be refused.
  lower.replace(lower.find("List"), 4, "whole");
  EXPECT_EQ(
      rd(lower, v),
      "unknown variant `whole`, expected one of `Any`, `Whole`, `Decimal`, `List`, `Date`, `Time`, "
      "`TextLength`, `Custom` at line 1 column 27");
  std::string object_name = full;
  // The object form with a null payload works for a plain enum inside a record too.
  object_name.replace(object_name.find(R"("List")"), 6, R"({"Whole":null})");
  ASSERT_EQ(rd(object_name, v), "ok");
  EXPECT_EQ(v.kind, f::ValidationKind::Whole);
  // Fills the optional f2 and moves several fields away from what the first text had, for the trip
  // in both directions.
  f::Validation every;
  every.ranges = {rg(1, 1, 2, 2)};
  every.kind = f::ValidationKind::TextLength;
  every.op = f::CfOperator::LessOrEqual;
  every.f1 = "5";
  every.f2 = "A1+1";
  every.error_style = f::ErrorStyle::Information;
  every.show_input = false;
  expect_round_trip(every);
}

TEST(AutoFilterJson, Criteria) {
  f::AutoFilter af;
  ASSERT_EQ(
      rd(R"({"range":{"start":{"row":0,"col":0},"end":{"row":9,"col":3}},"criteria":[]})", af),
      "ok");
  EXPECT_EQ(af.range, rg(0, 0, 9, 3));
  // An empty list of criteria is accepted above, but leaving the key out is not.
  EXPECT_EQ(rd(R"({"range":{"start":{"row":0,"col":0},"end":{"row":9,"col":3}}})", af),
            "missing field `criteria` at line 1 column 60");
  EXPECT_EQ(
      rd(R"({"range":{"start":{"row":0,"col":0},"end":{"row":9,"col":3}},"criteria":[[1]]})", af),
      "invalid length 1, expected a tuple of size 2 at line 1 column 75");
  f::FilterCriterion c;
  ASSERT_EQ(rd(R"({"Custom":{"a":[">","10"],"and":true}})", c), "ok");
  // The missing second condition appears as null between a and and, so the writer's order of keys
  // doesn't depend on what was read.
  EXPECT_EQ(compact(wr(c)), R"({"Custom":{"a":[">","10"],"b":null,"and":true}})");
  EXPECT_EQ(rd(R"({"Top10":{"bottom":false,"percent":false}})", c),
            "missing field `count` at line 1 column 40");
  // The array form gives bottom, percent and count in that order, so 5 ends up in count.
  ASSERT_EQ(rd(R"({"Top10":[false,true,5]})", c), "ok");
  EXPECT_EQ(std::get<f::FilterCriterion::Top10>(c.kind).count, 5u);
  ASSERT_EQ(rd(R"({"AboveAverage":true})", c), "ok");
  // Compared with its layout, which pins the line breaks and the two-space indent of the writer.
  EXPECT_EQ(wr(c), "{\n  \"AboveAverage\": true\n}");
  ASSERT_EQ(rd(R"({"Icon":{"set":"3Arrows"}})", c), "ok");
  EXPECT_EQ(compact(wr(c)), R"({"Icon":{"set":"3Arrows","id":null}})");
  // A bare name is refused for both of these variants, and the message tells which payload was
  // expected: a record for Values, a single value for FillColor.
  EXPECT_EQ(rd(R"("Values")", c),
            "invalid type: unit variant, expected struct variant at line 1 column 8");
  EXPECT_EQ(rd(R"("FillColor")", c),
            "invalid type: unit variant, expected newtype variant at line 1 column 11");
  // An object names one variant only. The first payload is read, and the second key is refused
  // where that payload ends.
  EXPECT_EQ(rd(R"({"Values":{"values":[],"blanks":true},"Top10":[]})", c),
            "expected value at line 1 column 37");
  EXPECT_EQ(rd(R"({"Custom":{"a":[">"],"and":true}})", c),
            "invalid length 1, expected a tuple of size 2 at line 1 column 19");
  // Each criterion is a pair of a number and a filter, which is why the short pair above was
  // refused as a tuple. One of the filters has its second condition set, unlike the Custom text
  // read before.
  af.criteria = {{1, f::FilterCriterion{f::FilterCriterion::Values{{"x", "y"}, true}}},
                 {0, f::FilterCriterion{f::FilterCriterion::FontColor{st::Color::theme(1, 0)}}},
                 {2, f::FilterCriterion{f::FilterCriterion::Custom{
                         {"<", "3"}, f::FilterCondition{">", "1"}, false}}}};
  expect_round_trip(af);
}

TEST(TableJson, Records) {
  // Holds the keys a table can't do without. The filter, table_type, connection_id and the further
  // keys of a column are left out, and the checks below show what stands in for them.
  const std::string minimal =
      R"({"id":3,"name":"T","range":{"start":{"row":0,"col":0},"end":{"row":3,"col":1}},"header_row":true,)"
      R"("totals_row":false,"columns":[{"name":"A","totals":"Sum"}],"style":"TableStyleMedium2","banded_rows":true,)"
      R"("banded_cols":false,"first_col":false,"last_col":false,"filter_button":true})";
  f::Table t;
  ASSERT_EQ(rd(minimal, t), "ok");
  EXPECT_TRUE(t.filter.empty());
  EXPECT_FALSE(t.table_type.has_value());
  ASSERT_EQ(t.columns.size(), 1u);
  EXPECT_EQ(t.columns[0].totals, f::TotalsFn::Sum);
  const std::string written = compact(wr(t));
  // The closing brace belongs to the search text: these three keys have to be the last of the
  // table, in this order.
  EXPECT_NE(written.find(R"("filter":[],"table_type":null,"connection_id":null})"),
            std::string::npos);
  EXPECT_NE(written.find(R"("totals_label":null,"formula":null,"unique_name":null,"xml":null)"),
            std::string::npos);
  // Cuts out the seven characters "id":3, behind the opening brace. The text is then size() - 7
  // long, and the column before its closing brace is size() - 8.
  EXPECT_EQ(rd<f::Table>(minimal.substr(0, 1) + minimal.substr(8)),
            "missing field `id` at line 1 column " + std::to_string(minimal.size() - 8));
  EXPECT_EQ(rd<f::TableColumn>(R"({"name":"A","totals":"sum"})"),
            "unknown variant `sum`, expected one of `None`, `Average`, `Count`, `CountNums`, "
            "`Max`, `Min`, `Sum`, "
            "`StdDev`, `Var`, `Custom` at line 1 column 26");
  // The record under xml may be absent as a whole, but once it is there each key it lacks is an
  // error, reported at the end of that inner record.
  EXPECT_EQ(
      rd<f::TableColumn>(
          R"({"name":"A","totals":"None","xml":{"map_id":1,"xpath":"/a","data_type":"string"}})"),
      "missing field `denormalized` at line 1 column 79");
  // Starts from the table read above and sets the parts that were missing there, so both states of
  // the optional keys are covered.
  f::Table every = t;
  every.columns[0].xml = f::XmlColumnPr{7, "/r/a", "integer", true};
  every.columns[0].totals_label = "Total";
  every.table_type = "xml";
  every.connection_id = 9;
  every.filter = {{0, f::FilterCriterion{f::FilterCriterion::Icon{"3Arrows", 2}}}};
  expect_round_trip(every);
  // Finding a column ignores letter case but not blanks: "a" finds "A", while "A " finds nothing.
  EXPECT_EQ(every.column_index("a"), 0u);
  EXPECT_EQ(every.column_index("A "), std::nullopt);
}

f::Anchor anchor() {
  // MoveOnly is not the mode that a text without one gives, which is MoveAndSize. A mode lost in a
  // round trip would therefore show.
  return f::Anchor{CellRef(2, 3), 1.5f, 0.25f, 120.0f, 80.0f, f::AnchorMode::MoveOnly};
}

TEST(DrawingJson, AnchorShapeImage) {
  f::Anchor a;
  // The mode is left out of this text; the numbers are whole although the fields are floats.
  ASSERT_EQ(rd(R"({"cell":{"row":1,"col":1},"dx":0,"dy":0,"width":10,"height":5})", a), "ok");
  EXPECT_EQ(a.mode, f::AnchorMode::MoveAndSize);
  EXPECT_EQ(rd(R"({"cell":{"row":1,"col":1},"dx":0,"width":10,"height":5})", a),
            "missing field `dy` at line 1 column 54");
  f::Shape s;
  // The cell of the anchor is an array here and an object with row and col above. Both forms are
  // read.
  ASSERT_EQ(
      rd(R"({"id":4,"kind":"TextBox","anchor":{"cell":[0,0],"dx":0,"dy":0,"width":1,"height":1},"fill":"Auto",)"
         R"("line":"Auto","text":"hi"})",
         s),
      "ok");
  // The text has no format at all, and the shape then gets the default one. Writing it puts the
  // key in with its default values.
  EXPECT_EQ(s.format, f::ShapeFormat{});
  EXPECT_NE(compact(wr(s)).find(R"("format":{"no_line":false,"font_size":null,"bold":false)"),
            std::string::npos);
  EXPECT_EQ(rd<f::ShapeKind>(R"("Textbox")"),
            "unknown variant `Textbox`, expected one of `Rectangle`, `RoundedRectangle`, "
            "`Ellipse`, `Triangle`, "
            "`Line`, `Arrow`, `TextBox`, `Icon`, `Ink` at line 1 column 9");
  f::ShapeFormat fmt;
  // In contrast to the shape around it, the format needs none of its keys.
  EXPECT_EQ(rd("{}", fmt), "ok");
  EXPECT_EQ(rd(R"({"text_outline":["Auto"]})", fmt),
            "invalid length 1, expected a tuple of size 2 at line 1 column 23");

  f::Shape ink;
  ink.id = 9;
  ink.kind = f::ShapeKind::Ink;
  ink.anchor = anchor();
  ink.fill = st::Color::rgb(0x020000);
  ink.line = st::Color::theme(3, 100);
  ink.text = "0.0,1.5;2.5,3.0";
  // Filled by position, so a field added in the middle of the struct shifts the values after it.
  // The outline is a pair of a colour and a width.
  ink.format = f::ShapeFormat{true,
                              14.5f,
                              true,
                              false,
                              "Arial",
                              st::Color::rgb(5),
                              std::make_pair(st::Color::automatic(), 0.75f),
                              f::ShapeTextAlign::Right,
                              f::ShapeTextAnchor::Middle,
                              true};
  expect_round_trip(ink);

  f::Image im;
  // The blank and the line break inside the data are passed over, so the bytes come out as if the
  // text were unbroken.
  ASSERT_EQ(
      rd(R"({"id":1,"anchor":{"cell":[0,0],"dx":0,"dy":0,"width":1,"height":1},"data":"YW Jj\n","mime":"x","alt":""})",
         im),
      "ok");
  EXPECT_EQ(im.data, (std::vector<std::uint8_t>{'a', 'b', 'c'}));
  // A dash is not in the alphabet the reader takes. Column 81 is the closing quote of the data,
  // not the dash itself.
  EXPECT_EQ(
      rd<f::Image>(
          R"({"id":1,"anchor":{"cell":[0,0],"dx":0,"dy":0,"width":1,"height":1},"data":"YW-Jj","mime":"x","alt":""})"),
      "invalid base64 at line 1 column 81");
  // 300 is a multiple of three, so these bytes fill 400 characters without padding; the three
  // bytes above fill four.
  im.data = std::vector<std::uint8_t>(300, 0xAB);
  im.mime = "image/png";
  expect_round_trip(im);
}

TEST(ChartJson, Records) {
  f::Chart c;
  c.id = 12;
  c.kind = f::ChartKind::Combo;
  c.anchor = anchor();
  c.title = "Sales";
  c.legend = f::LegendPos::None;
  c.source = "'My Sheet'!A1:C9";
  c.pivot = "Sheet1!PivotTable1";
  f::Series s;
  s.name = "Sheet1!B1";
  s.values = "Sheet1!B2:B9";
  s.kind = f::ChartKind::Line;
  s.color = st::Color::rgb(0xFF);
  f::Trendline t;
  t.kind = f::TrendlineKind::polynomial(3);
  t.forward = 1.5;
  // Zero is a value of its own here, not the absence of one. The trip has to keep it apart from
  // the second trendline, whose intercept isn't set.
  t.intercept = 0.0;
  t.width = 2.25f;
  t.dash = f::LineDash::SysDashDotDot;
  // One filled and one default trendline, and below one filled and one default series, so set and
  // unset optional values pass in one text.
  s.trendlines = {t, f::Trendline{}};
  c.series = {s, f::Series{}};
  expect_round_trip(c);
  // The number that goes with the kind becomes part of the text form, in brackets.
  EXPECT_EQ(f::text(t.kind), "Polynomial(3)");
  EXPECT_EQ(f::text(f::TrendlineKind::moving_average(12)), "MovingAverage(12)");

  f::Series series;
  // Of the two keys given, values is the one that can't be missing, as the next check shows;
  // smooth falls back to false.
  ASSERT_EQ(rd(R"({"values":"A1:A3","secondary":false})", series), "ok");
  EXPECT_FALSE(series.smooth);
  EXPECT_EQ(rd(R"({"secondary":false})", series), "missing field `values` at line 1 column 18");
  EXPECT_EQ(
      rd<f::Trendline>(
          R"({"kind":"Linear","backward":0,"display_equation":false,"display_r_squared":false})"),
      "missing field `forward` at line 1 column 80");
  // The degree is held in eight bits, so 300 is refused while reading and never wrapped.
  EXPECT_EQ(rd<f::TrendlineKind>(R"({"Polynomial":300})"),
            "invalid value: integer `300`, expected u8 at line 1 column 17");
  EXPECT_EQ(rd<f::TrendlineKind>(R"("MovingAverage")"),
            "invalid type: unit variant, expected newtype variant at line 1 column 15");
  f::TrendlineKind k;
  ASSERT_EQ(rd(R"({"Linear":null})", k), "ok");
  EXPECT_EQ(k, f::TrendlineKind::of(f::TrendlineKind::Type::Linear));
  EXPECT_EQ(rd<f::LegendPos>(R"("bottom")"),
            "unknown variant `bottom`, expected one of `None`, `Bottom`, `Top`, `Left`, `Right` at "
            "line 1 column 8");
  const std::string chart_text = compact(wr(c));
  std::string bad_style = chart_text;
  // Relies on a new chart having style 2: the nine characters of that key and value are replaced.
  // The check below looks for the message alone, since the column depends on all that is written
  // before the style.
  bad_style.replace(bad_style.find(R"("style":2)"), 9, R"("style":1.5)");
  EXPECT_NE(rd<f::Chart>(bad_style).find("invalid type: floating point `1.5`, expected u32"),
            std::string::npos);
  // The array form is open to charts as well, but two values are far from enough. The column is
  // the end of the last value given.
  EXPECT_EQ(rd<f::Chart>(R"([1,"Pie"])"),
            "invalid length 2, expected struct Chart with 14 elements at line 1 column 8");
  // A width or intercept that is not finite is written as null and reads back as absent.
  t.width = std::numeric_limits<float>::quiet_NaN();
  t.intercept = std::numeric_limits<double>::infinity();
  // Forward is a plain number and can't be absent, so it takes a different way from the two
  // optional fields set before it.
  t.forward = std::numeric_limits<double>::quiet_NaN();
  f::Trendline back;
  ASSERT_EQ(rd(wr(t), back), "ok");
  EXPECT_FALSE(back.width.has_value());
  EXPECT_FALSE(back.intercept.has_value());
  // The width and the intercept came back as absent; here the value that wasn't finite comes back
  // as 0.
  EXPECT_EQ(back.forward, 0.0);
}

TEST(PivotJson, DefaultsFillEveryMissingKey) {
  f::PivotTable p;
  ASSERT_EQ(rd("{}", p), "ok");
  EXPECT_EQ(p, f::PivotTable{});
  EXPECT_EQ(p.name, "PivotTable1");
  EXPECT_EQ(p.style, "PivotStyleLight16");
  // The same object is read into again, and the keys the text leaves out still have to show their
  // defaults.
  ASSERT_EQ(rd(R"({"name":"P","source":"Data!A1:C9"})", p), "ok");
  EXPECT_EQ(p.layout, f::PivotLayout::Compact);
  // Because each value has a default, the array may stop after any prefix: here the id and the
  // name. The chart above refuses such a short array.
  ASSERT_EQ(rd(R"([7,"Q"])", p), "ok");
  EXPECT_EQ(p.id, 7u);
  EXPECT_EQ(p.name, "Q");
  EXPECT_EQ(rd<f::PivotTable>(R"({"layout":"compact"})"),
            "unknown variant `compact`, expected one of `Compact`, `Outline`, `Tabular` at line 1 "
            "column 19");
  EXPECT_EQ(rd<f::PivotTable>(R"({"values_position":-1})"),
            "invalid value: integer `-1`, expected u64 at line 1 column 21");
  // A number with a fraction part is refused for the id even when the fraction is zero.
  EXPECT_EQ(rd<f::PivotTable>(R"({"id":1.0})"),
            "invalid type: floating point `1.0`, expected u32 at line 1 column 9");
  f::PivotField field;
  ASSERT_EQ(rd(R"({"source_col":"Region"})", field), "ok");
  EXPECT_EQ(field.sort, f::PivotSort::Asc);
  // A date grouping's fixed ends are written only where it has them.
  EXPECT_EQ(compact(wr(field)).find("group_"), std::string::npos);
  field.date_group = f::PivotDateGroup::Months;
  field.group_start = 45323;
  // The start is a whole number and the end isn't. The text below shows the whole one written as
  // 45323.0, so it stays recognisable as a floating point number.
  field.group_end = 45352.5;
  expect_round_trip(field);
  EXPECT_NE(compact(wr(field)).find(R"("group_start":45323.0,"group_end":45352.5)"),
            std::string::npos)
      << compact(wr(field));
  f::PivotFilter filter;
  // A null selection reads as none and is written as null again. An empty list is something else
  // and is tried in the full table below.
  ASSERT_EQ(rd(R"({"source_col":"R","selected":null})", filter), "ok");
  EXPECT_NE(compact(wr(filter)).find(R"("selected":null)"), std::string::npos);

  f::PivotTable every;
  every.rows = {f::PivotField{"Region", f::PivotSort::Desc, f::PivotDateGroup::Quarters, {"East"},
                              std::nullopt, std::nullopt}};
  every.values = {
      f::PivotValue{"Units", f::PivotFunc::VarP, "Sum of Units", f::PivotShowAs::Rank, "0.0"}};
  // A filter with an empty selection, to be kept apart from one without any.
  every.filters = {f::PivotFilter{"Year", std::vector<std::string>{}}};
  every.calculated_fields = {f::PivotCalcField{"Margin", "Price-Cost"}};
  every.last_range = rg(0, 0, 4, 4);
  every.values_position = 1;
  every.values_on_rows = true;
  // A table made here has no form, and its text names none.
  EXPECT_EQ(compact(wr(every)).find("\"form\""), std::string::npos);
  f::PivotForm form;
  form.layout = f::PivotLayout::Tabular;
  form.subtotals = false;
  form.subtotals_top = false;
  form.compact = false;
  form.compact_data = false;
  form.outline = true;
  form.outline_data = true;
  form.data_caption = "Figures";
  form.grand_total_caption = "All";
  form.row_header_caption = "Area";
  form.col_header_caption = "Kind";
  form.data_position = 2;
  form.error_caption = "n/a";
  form.show_error = true;
  form.missing_caption = "-";
  form.show_missing = false;
  form.merge_labels = true;
  form.show_drill = false;
  form.enable_drill = false;
  // Filled by position like the other records, so the order of the fields in the struct matters
  // here.
  form.fields = {
      f::PivotFieldForm{"Rep", false, false, false, false, true, "Seller", true, true}};
  // Every style mark the other way from its default.
  form.style_row_headers = false;
  form.style_col_headers = false;
  form.style_row_stripes = true;
  form.style_col_stripes = true;
  form.style_last_column = false;
  every.form = form;
  expect_round_trip(every);
  const std::string every_text = compact(wr(every));
  // The round trip doesn't show what the keys are called, so the text is searched for them too.
  // Renaming one in both the reader and the writer would pass above and fail here.
  for (const char* key :
       {"\"id\"", "\"calculated_fields\"", "\"values_on_rows\"", "\"values_position\":1",
        "\"row_header_caption\":\"Area\"", "\"blank_row\":true", "\"style_row_stripes\":true",
        "\"error_caption\":\"n/a\"", "\"show_missing\":false", "\"caption\":\"Seller\"",
        "\"repeat_labels\":true", "\"show_all\":true", "\"merge_labels\":true",
        "\"show_drill\":false", "\"enable_drill\":false"}) {
    EXPECT_NE(every_text.find(key), std::string::npos) << key;
  }
}

TEST(SlicerSparklineJson, Records) {
  f::Slicer s;
  ASSERT_EQ(
      rd(R"({"id":1,"table":"T","column":"C","caption":"C","anchor":{"cell":[0,0],"dx":0,"dy":0,"width":1,"height":1},"columns":1})",
         s),
      "ok");
  EXPECT_FALSE(s.selected.has_value());
  EXPECT_NE(compact(wr(s)).find(R"("selected":null)"), std::string::npos);
  // An empty selection must not turn into null on the way; the record read back would be unequal.
  s.selected = std::vector<std::string>{};
  expect_round_trip(s);
  // The number of columns has no default, unlike the selection, which the text above could leave
  // out.
  EXPECT_EQ(
      rd<f::Slicer>(
          R"({"id":1,"table":"T","column":"C","caption":"C","anchor":{"cell":[0,0],"dx":0,"dy":0,"width":1,"height":1}})"),
      "missing field `columns` at line 1 column 105");
  // A null where a colour belongs is refused at its first letter, column 54. The null given for a
  // border line further up was reported at its last letter, since there a record was expected and
  // not a variant.
  EXPECT_EQ(rd<f::Sparkline>(
                R"({"cell":[0,0],"source":"A1:A3","kind":"Line","color":null,"markers":true})"),
            "expected value at line 1 column 54");
  EXPECT_EQ(rd<f::Sparkline>(R"({"cell":[0,0],"source":"A1:A3","kind":"Line","color":"Auto"})"),
            "missing field `markers` at line 1 column 59");
  EXPECT_EQ(
      rd<f::Sparkline>(
          R"({"cell":[0,0],"source":"A","kind":"line","color":"Auto","markers":true})"),
      "unknown variant `line`, expected one of `Line`, `Column`, `WinLoss` at line 1 column 40");
  expect_round_trip(f::Sparkline{CellRef(4, 5), "B1:B9", f::SparklineKind::WinLoss,
                                 st::Color::rgb(3), true, nullptr});
}

TEST(ProtectionJson, RecordsAndHashes) {
  f::SheetProtection p;
  const std::string flags_only = compact(wr(p));
  EXPECT_EQ(flags_only.find("password"), std::string::npos);
  // The first 20 characters end in the middle of true. They show that select_locked is the first
  // key and that it is on by default.
  EXPECT_EQ(flags_only.substr(0, 20), R"({"select_locked":tru)");
  f::SheetProtection back;
  ASSERT_EQ(rd(flags_only, back), "ok");
  EXPECT_EQ(back, p);
  // All 64 bits are set. Such a number lies far above 2^53, so a detour through a double would
  // change it.
  p.password_hash = 0xFFFFFFFFFFFFFFFFull;
  expect_round_trip(p);
  std::string no_sort = flags_only;
  // The 13 characters include the leading comma, which keeps the rest of the object valid.
  no_sort.erase(no_sort.find(R"(,"sort":false)"), 13);
  EXPECT_EQ(rd(no_sort, back),
            "missing field `sort` at line 1 column " + std::to_string(no_sort.size() - 1));

  cellwright_model::password::PasswordHash h;
  // The hash is read with a reader of its own because its function is called by its full name
  // here. 70000 is above 65535, the most that sixteen bits hold.
  cj::Reader legacy(R"({"Legacy":70000})");
  EXPECT_FALSE(cellwright_model::password::read(legacy, h));
  EXPECT_EQ(legacy.error().text(),
            "invalid value: integer `70000`, expected u16 at line 1 column 15");
  cj::Reader bare(R"("Legacy")");
  EXPECT_FALSE(cellwright_model::password::read(bare, h));
  EXPECT_EQ(bare.error().text(),
            "invalid type: unit variant, expected newtype variant at line 1 column 8");
  // With two variants the message says "A or B"; with more it says "one of" and lists them.
  cj::Reader other(R"({"Sha":1})");
  EXPECT_FALSE(cellwright_model::password::read(other, h));
  EXPECT_EQ(other.error().text(),
            "unknown variant `Sha`, expected `Legacy` or `Iterated` at line 1 column 6");
  // Both variants in one object are refused at the end of the first payload, before the second is
  // looked at.
  cj::Reader two(R"({"Legacy":1,"Iterated":{}})");
  EXPECT_FALSE(cellwright_model::password::read(two, h));
  EXPECT_EQ(two.error().text(), "expected value at line 1 column 11");
  // The spin count is the largest 32-bit number and has to arrive unchanged.
  cj::Reader iterated(
      R"({"Iterated":{"algorithm":"sha_512","hash":"","salt":"","spin_count":4294967295}})");
  ASSERT_TRUE(cellwright_model::password::read(iterated, h));
  EXPECT_EQ(std::get<cellwright_model::password::Iterated>(h.form).spin_count, 4294967295u);
  cj::Reader short_form(R"({"Iterated":["SHA-512","a","b"]})");
  EXPECT_FALSE(cellwright_model::password::read(short_form, h));
  EXPECT_EQ(short_form.error().text(),
            "invalid length 3, expected struct variant PasswordHash::Iterated with 4 elements at "
            "line 1 column 30");

  f::EditRange e;
  ASSERT_EQ(rd(R"({"title":"R","ranges":[],"password":null})", e), "ok");
  EXPECT_EQ(compact(wr(e)), R"({"title":"R","ranges":[],"password":null})");
  // The struct has four elements, but three are enough, since the last one may be left out of the
  // array. With two the message still speaks of 4.
  ASSERT_EQ(rd(R"(["R",[],null])", e), "ok");
  EXPECT_EQ(rd<f::EditRange>(R"(["R",[]])"),
            "invalid length 2, expected struct EditRange with 4 elements at line 1 column 7");
  e.password = cellwright_model::password::PasswordHash{cellwright_model::password::Legacy{0xCC1A}};
  // Set for the round trip only. The text compared above shows that an edit range without a
  // descriptor writes no key for it.
  e.security_descriptor = "O:WDG:WDD:(A;;CC;;;WD)";
  e.ranges = {rg(0, 0, 1, 1)};
  expect_round_trip(e);
  // The corner B2 of A1:B2 belongs to the range, and the row below it doesn't.
  EXPECT_TRUE(e.contains(1, 1));
  EXPECT_FALSE(e.contains(2, 1));
}

TEST(CommentLinkJson, RecordsAndCellMaps) {
  std::map<CellRef, f::Comment> comments;
  ASSERT_EQ(
      rd(R"({"A3":{"author":"a","text":"x","replies":[],"threaded":false,"resolved":false,"visible":false},)"
         R"("b2":{"author":"b","text":"y","replies":[["c","z"]],"threaded":true,"resolved":false,"visible":true,"dates":["2024-01-01T10:00:00Z"]}})",
         comments),
      "ok");
  ASSERT_EQ(comments.size(), 2u);
  // The lower-case key b2 names the cell at row 1, column 1. It comes first although A3 stands
  // first in the text, because cells are ordered by row before column.
  EXPECT_EQ(comments.begin()->first, CellRef(1, 1));
  const std::string written = compact(wr(comments));
  // The writer follows the order of the map and spells the keys in capitals.
  EXPECT_LT(written.find("\"B2\""), written.find("\"A3\""));
  EXPECT_EQ(written.find("\"dates\"", 0) < written.find("\"A3\""),
            true);  // only the comment with dates has them
  EXPECT_EQ(written.find("\"dates\"", written.find("\"A3\"")), std::string::npos);

  // Two keys for one cell: the one that sorts later in byte order wins.
  ASSERT_EQ(
      rd(R"({"b2":{"author":"lower","text":"","replies":[],"threaded":false,"resolved":false,"visible":false},)"
         R"("$B$2":{"author":"dollar","text":"","replies":[],"threaded":false,"resolved":false,"visible":false}})",
         comments),
      "ok");
  // Both keys mean B2. A dollar sign sorts before a letter, so "b2" is the later key and wins,
  // although it stands first in the text.
  EXPECT_EQ(comments.at(CellRef(1, 1)).author, "lower");
  // Row numbers start at 1, XFD is the last column of a sheet, and nothing may follow the row
  // number. The columns are those of the last brace, 21 for the first text, so the keys are judged
  // once the whole object has been read.
  const std::pair<const char*, const char*> bad_keys[] = {
      {R"({"B0":{"target":"x"}})", "invalid cell reference `B0` at line 1 column 21"},
      {R"({"XFE1":{"target":"x"}})", "invalid cell reference `XFE1` at line 1 column 23"},
      {R"({"B3x":{"target":"x"}})", "invalid cell reference `B3x` at line 1 column 22"},
  };
  std::map<CellRef, f::Hyperlink> links;
  for (const auto& [text, msg] : bad_keys) EXPECT_EQ(rd(text, links), msg) << text;
  ASSERT_EQ(rd(R"({"$B$3":{"target":"https://example.com"}})", links), "ok");
  // The dollar signs are gone from the key, and the two keys the text left out are written with
  // their defaults.
  EXPECT_EQ(compact(wr(links)),
            R"({"B3":{"target":"https://example.com","tooltip":null,"external":false}})");
  // A display text of the link's own is kept, after the three keys.
  std::map<CellRef, f::Hyperlink> shown;
  ASSERT_EQ(rd(R"({"A1":{"display":"Row five","target":"Data!A5"}})", shown), "ok");
  EXPECT_EQ(shown.at(CellRef(0, 0)).display, std::optional<std::string>("Row five"));
  EXPECT_EQ(compact(wr(shown)),
            R"({"A1":{"target":"Data!A5","tooltip":null,"external":false,"display":"Row five"}})");
  EXPECT_EQ(rd<f::Comment>(
                R"({"author":"a","text":"x","threaded":false,"resolved":false,"visible":false})"),
            "missing field `replies` at line 1 column 74");
  // A reply is a pair of author and text, so one string alone is refused as a short tuple.
  EXPECT_EQ(
      rd<f::Comment>(
          R"({"author":"a","text":"x","replies":[["c"]],"threaded":false,"resolved":false,"visible":false})"),
      "invalid length 1, expected a tuple of size 2 at line 1 column 40");
}

TEST(PageSetupJson, DefaultsAndRefusals) {
  // Holds the keys without a default. The checks after reading it show what the others become when
  // they are missing.
  const std::string required =
      R"({"orientation":"Portrait","paper":"A4","margins":[0.7,0.7,0.75,0.75,0.3,0.3],"scale":90,"gridlines":true,)"
      R"("headings":false,"center_h":false,"center_v":false,"header":"&L&A","footer":"","row_breaks":[],"col_breaks":[5]})";
  f::PrintSettings p;
  ASSERT_EQ(rd(required, p), "ok");
  EXPECT_FALSE(p.print_area.has_value());
  EXPECT_TRUE(p.hf_scale_with_doc);
  EXPECT_TRUE(p.hf_align_with_margins);
  EXPECT_FALSE(p.different_first);
  EXPECT_EQ(p.margins, f::Margins{});
  std::string no_scale = required;
  // Eleven characters, this time with the comma that follows the value.
  no_scale.erase(no_scale.find(R"("scale":90,)"), 11);
  EXPECT_EQ(rd(no_scale, p),
            "missing field `scale` at line 1 column " + std::to_string(no_scale.size() - 1));
  // Nearly all required keys are missing here, and the message names the first of them in the
  // order of the record.
  EXPECT_EQ(rd<f::PrintSettings>(R"({"paper":"A4"})"),
            "missing field `orientation` at line 1 column 13");
  std::string landscape = required;
  landscape.replace(landscape.find("Portrait"), 8, "landscape");
  EXPECT_EQ(rd(landscape, p),
            "unknown variant `landscape`, expected `Portrait` or `Landscape` at line 1 column 26");
  std::string five = required;
  // Turns the end of the margins from ,0.3] into ], which leaves five of the six values. Column 71
  // is the end of the fifth.
  five.replace(five.find(",0.3]"), 5, "]");
  EXPECT_EQ(rd(five, p), "invalid length 5, expected an array of length 6 at line 1 column 71");
  std::string big_scale = required;
  // 65536 is one more than a 16-bit number holds.
  big_scale.replace(big_scale.find("90"), 2, "65536");
  EXPECT_EQ(rd(big_scale, p), "invalid value: integer `65536`, expected u16 at line 1 column 90");

  f::PrintSettings every;
  every.orientation = f::Orientation::Landscape;
  every.print_area = rg(0, 0, 20, 5);
  every.title_rows = std::make_pair(0u, 1u);
  every.title_cols = std::make_pair(0u, 0u);
  every.fit_to = std::make_pair(std::uint16_t{1}, std::uint16_t{0});
  every.row_breaks = {20, 10};
  every.first_header = "&CFirst";
  every.different_first = true;
  every.hf_align_with_margins = false;
  every.margins.top = 1.25f;
  every.over_then_down = true;
  // The number of the first page may be negative, so the field has to stay signed on both ways.
  every.first_page_number = std::int16_t{-2};
  every.black_and_white = true;
  every.draft = true;
  every.errors = f::PrintErrors::NA;
  every.comments = f::PrintComments::AtEnd;
  expect_round_trip(every);
  const std::string more = compact(wr(every));
  for (const char* key :
       {R"("over_then_down":true)", R"("first_page_number":-2)", R"("black_and_white":true)",
        R"("draft":true)", R"("errors":"NA")", R"("comments":"AtEnd")"})
    EXPECT_NE(more.find(key), std::string::npos) << key << " in " << more;
  // A sheet that never set them writes none of their keys: older files and readers see the
  // setup they always had.
  const std::string plain = wr(f::PrintSettings{});
  for (const char* key :
       {"over_then_down", "first_page_number", "black_and_white", "draft", "errors", "comments"})
    EXPECT_EQ(plain.find(key), std::string::npos) << key << " in " << plain;
  // A print area of several ranges, a paper known only by its code and the printer's
  // settings go through the record, and a sheet without them writes none of their keys.
  f::PrintSettings held;
  held.print_area = RangeRef::parse("A1:C5");
  // parse gives an optional, which is taken apart without a check because these texts are known to
  // be ranges. "H2" is a single cell.
  held.more_print_areas = {*RangeRef::parse("E1:F3"), *RangeRef::parse("H2")};
  held.paper_code = std::uint16_t{70};
  held.copies = 3u;
  held.horizontal_dpi = 300u;
  held.vertical_dpi = 600u;
  expect_round_trip(held);
  const std::string kept = compact(wr(held));
  for (const char* key :
       {R"("paper_code":70)", R"("copies":3)", R"("horizontal_dpi":300)", R"("vertical_dpi":600)",
        R"("more_print_areas":[)"})
    EXPECT_NE(kept.find(key), std::string::npos) << key << " in " << kept;
  // The ending _dpi stands for both the horizontal and the vertical key.
  for (const char* key : {"more_print_areas", "paper_code", "copies", "_dpi"})
    EXPECT_EQ(plain.find(key), std::string::npos) << key << " in " << plain;
  // The word "all" stands for the odd pages, and the match is exact, so "All" is not known.
  EXPECT_EQ(f::parse_hf_page("all"), f::HfPage::Odd);
  EXPECT_EQ(f::parse_hf_page("All"), std::nullopt);
  EXPECT_EQ(f::parse_hf_page("first"), f::HfPage::First);
}

TEST(LineJson, Records) {
  f::LineInfo l;
  // The text has no custom key, and the line then counts as not custom. The null style is read as
  // no style.
  ASSERT_EQ(rd(R"({"size":12,"hidden":true,"outline":2,"collapsed":false,"style":null})", l), "ok");
  EXPECT_EQ(l.size, 12.0f);
  EXPECT_FALSE(l.custom);
  // Six elements exist, but the last one, custom, may be missing: four values are refused and the
  // same array with a fifth passes.
  EXPECT_EQ(rd<f::LineInfo>(R"([null,false,0,false])"),
            "invalid length 4, expected struct LineInfo with 6 elements at line 1 column 19");
  EXPECT_EQ(rd<f::LineInfo>(R"([null,false,0,false,null])"), "ok");
  EXPECT_EQ(rd<f::LineInfo>(R"({"hidden":false,"outline":256,"collapsed":false})"),
            "invalid value: integer `256`, expected u8 at line 1 column 29");
  expect_round_trip(f::LineInfo{20.5f, true, 7, true, 3u, true});
}

// ---------------------------------------------------------------------------------------
// Sheets, stores and workbooks

TEST(StoreJson, BandsRowsAndColumns) {
  // Rows are filed in bands of 64: rows 2 and 3 go to band 0, rows 64 and 70 to band 1. The
  // formula is set at row 3, so band 0 holds a plain cell and a formula cell.
  Sheet s("S");
  s.set_cell(2, 1, Cell(Value::number(5), {}, 2));
  s.set_cell(64, 0, Cell(Value::text("x")));
  s.set_cell(70, 2, Cell(Value(CellError::Div0)));
  s.set_cell(3, 3, Cell(Value::number(6), FormulaRef::make(Formula::stored("SUM(A1:A3)"))));
  const std::string text = compact(wr(s.cells));
  // Bands, rows and columns are all keyed by their numbers as strings. The row key is the number
  // in the sheet, 64, and not the one within the band. The count of cells follows the bands.
  EXPECT_EQ(
      text,
      R"({"bands":{"0":{"rows":{"2":{"1":{"value":{"t":"Number","v":5.0},"formula":null,"style":2}},)"
      R"~("3":{"3":{"value":{"t":"Number","v":6.0},"formula":{"text":"SUM(A1:A3)","array":null},"style":0}}}},)~"
      R"("1":{"rows":{"64":{"0":{"value":{"t":"Text","v":"x"},"formula":null,"style":0}},)"
      R"("70":{"2":{"value":{"t":"Error","v":"Div0"},"formula":null,"style":0}}}}},"len":4})");

  // A row filed under the wrong band and a wrong count are repaired.
  cellwright_model::store::CellStore store;
  ASSERT_EQ(
      rd(R"({"bands":{"0":{"rows":{"100":{"1":{"value":{"t":"Bool","v":true},"formula":null,"style":0}}}}},"len":9})",
         store),
      "ok");
  // One cell was read, so the 9 from the text is not used. Row 100 belongs to band 1, since 100 /
  // 64 is 1, and is found there.
  EXPECT_EQ(store.len(), 1u);
  ASSERT_NE(store.get(100, 1), nullptr);
  EXPECT_NE(store.band(1), nullptr);
  EXPECT_EQ(rd<cellwright_model::store::CellStore>(R"({"bands":{"x":{"rows":{}}},"len":0})"),
            "invalid value: expected key to be a number in quotes at line 1 column 13");
  // A key is read as text first and then as a number. The range of 32 bits holds for it on both
  // sides, as the next check shows.
  EXPECT_EQ(rd<cellwright_model::store::CellStore>(R"({"bands":{"-1":{"rows":{}}},"len":0})"),
            "invalid value: integer `-1`, expected u32 at line 1 column 14");
  EXPECT_EQ(
      rd<cellwright_model::store::CellStore>(R"({"bands":{"4294967296":{"rows":{}}},"len":0})"),
      "invalid value: integer `4294967296`, expected u32 at line 1 column 22");
  // The cell has no formula key here, which reads as no formula. Its value can't be left out, as
  // the check after it shows.
  EXPECT_EQ(
      rd<cellwright_model::store::CellStore>(
          R"({"bands":{"0":{"rows":{"1":{"1":{"value":{"t":"Empty"},"style":0}}}}},"len":1})"),
      "ok");
  EXPECT_EQ(rd<Cell>(R"({"formula":null,"style":0})"), "missing field `value` at line 1 column 25");
}

// A store read back knows which of its bands hold formulas (the graph's build passes over
// those that hold none), a row filed under another band's number counting in its own band.
TEST(StoreJson, ReadBandsKnowTheirFormulas) {
  Sheet s("S");
  // 200 rows make four bands, the last one holding rows 192 to 199.
  for (std::uint32_t r = 0; r < 200; ++r) s.set_cell(r, 0, Cell(Value::number(r)));
  const auto f = FormulaRef::make(Formula::stored("A1*2"));
  s.set_cell(3, 1, Cell(Value::number(0), f));
  s.set_cell(130, 1, Cell(Value::number(0), f));
  s.set_cell(131, 2, Cell(Value::number(0), f));
  std::string text = compact(wr(s.cells));
  // Row 70 (band 1) filed under band 0.
  const std::string filed = R"("0":{"rows":{)";
  ASSERT_NE(text.find(filed), std::string::npos);
  // Put in directly behind the opening brace of the rows in band 0, with a comma at its end, so
  // what followed stays valid. Row 70 now stands in the text twice, here with column 5 and under
  // band 1 with column 0.
  text.insert(
      text.find(filed) + filed.size(),
      R"("70":{"5":{"value":{"t":"Number","v":1.0},"formula":{"text":"A1","array":null},"style":0}},)");
  cellwright_model::store::CellStore store;
  ASSERT_EQ(rd(text, store), "ok");
  // Formulas per band: row 3 in band 0, the misfiled row 70 in band 1, rows 130 and 131 in band 2,
  // none in band 3.
  const std::vector<std::uint32_t> want = {1, 1, 2, 0};
  ASSERT_EQ(store.bands().size(), want.size());
  for (std::uint32_t key = 0; key < want.size(); ++key) {
    const auto* band = store.band(key);
    ASSERT_NE(band, nullptr) << key;
    // A count is worth comparing only when the band says that it knows it.
    EXPECT_TRUE(band->formulas_known()) << key;
    EXPECT_EQ(band->formulas, want[key]) << key;
  }
}

Sheet rich_sheet() {
  // Gives a value to many kinds of record at once. The ampersand and the blanks in the name go
  // through the text unescaped by hand, so the writer has to deal with them.
  Sheet s("Data & Notes");
  s.set_cell(0, 0, Cell(Value::text("Region")));
  // Style 1 is the percent style that rich_workbook adds to its table. A sheet taken from here
  // alone refers to a style it doesn't bring along.
  s.set_cell(1, 0, Cell(Value::number(0.1), {}, 1));
  // The value is an array of one row and two columns, and the range given to the formula, B2:C2,
  // has the same shape.
  s.set_cell(1, 1,
             Cell(Value(Array({Value::number(1), Value::boolean(false)}, 1, 2)),
                  FormulaRef::make(Formula::stored("SEQUENCE(1,2)", rg(1, 1, 1, 2)))));
  s.set_picture(
      5, 5, std::make_shared<const CellPicture>(CellPicture{{1, 2, 3, 250}, "image/png", "logo"}));
  s.cols[2] = f::LineInfo{80.5f, false, 1, false, 1u, true};
  s.rows[7] = f::LineInfo{std::nullopt, true, 0, true, std::nullopt, false};
  s.default_col_width = 72.5f;
  s.merges = {rg(10, 0, 11, 3)};
  s.freeze = CellRef(1, 2);
  s.tab_color = st::Color::theme(5, -500);
  s.visibility = cellwright_model::sheet::Visibility::VeryHidden;
  s.show_gridlines = false;
  s.show_formulas = true;
  s.right_to_left = true;
  s.zoom = 150;
  f::CondFormat cf;
  cf.ranges = {rg(1, 0, 9, 0)};
  cf.rule.kind = f::CfRule::DataBar{f::CfValueKind::min(),
                                    f::CfValueKind::of(f::CfValueKind::Kind::Percent, 90),
                                    st::Color::rgb(0x638EC6), false, true};
  s.cond_formats = {cf};
  f::Validation v;
  v.ranges = {rg(1, 2, 9, 2)};
  v.kind = f::ValidationKind::List;
  v.f1 = "\"Yes,No\"";
  s.validations = {v};
  f::Table t;
  t.id = 2;
  t.name = "Sales";
  t.range = rg(0, 0, 9, 1);
  t.header_row = true;
  t.columns = {"Region", "Units"};
  t.style = "TableStyleMedium9";
  s.tables = {t};
  s.autofilter = f::AutoFilter{rg(20, 0, 30, 2), {}};
  s.comments[CellRef(1, 0)] =
      f::Comment{"me", "note", {{"you", "reply"}}, true, true, false, {"2025-01-02T03:04:05Z"}};
  s.hyperlinks[CellRef(0, 0)] = f::Hyperlink{"Sheet2!A1", "go", false};
  f::Chart c;
  c.id = 3;
  c.anchor = anchor();
  c.series = {f::Series{}};
  s.charts = {c};
  s.images = {f::Image{4, anchor(), {9, 9}, "image/jpeg", "alt"}};
  s.shapes = {f::Shape{
      5, f::ShapeKind::Icon, anchor(), st::Color::automatic(), st::Color::rgb(1), "check", {}}};
  s.sparklines = {f::Sparkline{CellRef(1, 4), "B2:D2", f::SparklineKind::Column, st::Color::rgb(2),
                               false, nullptr}};
  s.slicers = {
      f::Slicer{6, "Sales", "Region", "Region", anchor(), std::vector<std::string>{"East"}, 2}};
  f::PivotTable p;
  p.id = 1;
  s.pivots = {p};
  f::SheetProtection prot;
  prot.password = cellwright_model::password::PasswordHash{
      cellwright_model::password::Iterated{"SHA-512", "aGFzaA==", "c2FsdA==", 100000}};
  prot.sort = true;
  s.protection = prot;
  s.edit_ranges = {f::EditRange{"Input", {rg(1, 1, 5, 5)}, std::nullopt, std::nullopt}};
  s.print.scale = 80;
  s.view_active = CellRef(4, 4);
  s.view_top_left = CellRef(2, 0);
  s.view = cellwright_model::sheet::SheetViewMode::PageBreakPreview;
  s.stacking = {6, 3};
  return s;
}

Workbook rich_workbook() {
  Workbook wb;
  // A new workbook already holds one sheet. It is removed so that the two sheets added here get
  // the indexes 0 and 1, which the scoped name and the active sheet below refer to.
  wb.sheets.clear();
  wb.sheets.push_back(std::make_shared<Sheet>(rich_sheet()));
  wb.sheets.push_back(std::make_shared<Sheet>("Empty"));
  st::Style pct;
  pct.num_fmt = st::NumFmtCode("0%");
  // The first style added gets index 1, the one the cells and columns of the sheet use.
  wb.styles.intern(pct);
  wb.names = {{"Rate", std::nullopt, "Data!$B$2", "", false},
              {"Local", 1, "Empty!A1", "a comment", true}};
  wb.date_system = cellwright_core::date::DateSystem::D1904;
  wb.calc.mode = cellwright_model::workbook::CalcMode::Manual;
  wb.calc.max_change = 0.0001;
  wb.active_sheet = 1;
  wb.props.title = "T";
  wb.protected_structure = true;
  wb.structure_password =
      cellwright_model::password::PasswordHash{cellwright_model::password::Legacy{0x1234}};
  wb.custom_lists = {{"Lo", "Mid", "Hi"}};
  wb.cell_styles = {{"Good", pct}};
  wb.vba_project = std::vector<std::uint8_t>{0xD0, 0xCF, 0x11};
  wb.csv_delimiter = ';';
  return wb;
}

Workbook read_workbook(std::string_view text) {
  auto result = Workbook::deserialize(text);
  if (auto* e = std::get_if<cj::Error>(&result)) {
    // A fatal assertion can't be used in a function that returns a value. The failure is recorded
    // with the reader's message and an empty workbook handed back, so the caller goes on and its
    // own checks may fail as well.
    ADD_FAILURE() << e->text();
    return Workbook();
  }
  return std::move(std::get<Workbook>(result));
}

// The counterpart for texts that should be refused: it gives the message and records no failure,
// so "ok" has to be compared by the caller.
std::string workbook_error(std::string_view text) {
  auto result = Workbook::deserialize(text);
  if (auto* e = std::get_if<cj::Error>(&result)) return e->text();
  return "ok";
}

TEST(SheetJson, NewSheetAndItsKeys) {
  Sheet s("Sheet1");
  const std::string text = wr(s);
  // Built with another name than the one written, so the name has to come from the text.
  Sheet back("");
  ASSERT_EQ(rd(text, back), "ok");
  EXPECT_EQ(wr(back), text);
  EXPECT_EQ(text.find("cell_pictures"), std::string::npos);
  EXPECT_EQ(text.find("edit_ranges"), std::string::npos);
  // The drawing's order is written only once a stacking move set it.
  EXPECT_EQ(text.find("stacking"), std::string::npos);
  EXPECT_NE(text.find("\"default_col_width\": 64.0"), std::string::npos);
  EXPECT_NE(text.find("\"view\": \"normal\""), std::string::npos);

  // Only "name": the first missing required key.
  EXPECT_EQ(rd<Sheet>(R"({"name":"x"})", back), "missing field `cells` at line 1 column 11");
  Sheet with_range = rich_sheet();
  const std::string rich = wr(with_range);
  // Edit ranges are written only when there are some, and then between the protection and the
  // print settings.
  EXPECT_LT(rich.find("\"protection\""), rich.find("\"edit_ranges\""));
  EXPECT_LT(rich.find("\"edit_ranges\""), rich.find("\"print\""));
}

// The sheet's values as an array, cut to `n` of them.
std::string sheet_array(std::size_t n) {
  // All 36 values of a sheet in key order, without the keys. The print settings are written by the
  // code, so only the sheet's own list has to be kept up by hand.
  const std::string full =
      R"(["S",{"bands":{},"len":0},[],{},{},64,20,[],null,null,"Visible",true,true,false,true,false,100,)"
      R"([],[],[],null,{},{},[],[],[],[],[],[],null,[],)" +
      compact(wr(f::PrintSettings{})) + R"(,[0,0],[0,0],"normal",[]])";
  // Split at top-level commas.
  std::vector<std::size_t> commas;
  // Depth 1 is the array of the sheet itself. Commas in deeper lists, and those inside strings,
  // don't separate its values.
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < full.size(); ++i) {
    const char c = full[i];
    if (c == '"') in_string = !in_string;
    if (in_string) continue;
    if (c == '[' || c == '{') ++depth;
    if (c == ']' || c == '}') --depth;
    if (c == ',' && depth == 1) commas.push_back(i);
  }
  if (n >= 36) return full;
  // commas[n - 1] stands behind value n, so 35 keeps all but the last one. n must be at least 1.
  return full.substr(0, commas[n - 1]) + "]";
}

TEST(SheetJson, ArrayFormAndDefaults) {
  Sheet s("");
  EXPECT_EQ(rd(sheet_array(36), s), "ok");
  EXPECT_EQ(rd(sheet_array(35), s), "ok");
  // The last two values, the view and the stacking, may be missing; the checks below show what
  // they become.
  EXPECT_EQ(rd(sheet_array(34), s), "ok");
  EXPECT_EQ(s.view, cellwright_model::sheet::SheetViewMode::Normal);
  EXPECT_TRUE(s.stacking.empty());
  // 31 values stop just before the print settings, and that is refused.
  const std::string thirty_one = sheet_array(31);
  EXPECT_EQ(rd(thirty_one, s),
            "invalid length 31, expected struct Sheet with 36 elements at line 1 column " +
                std::to_string(thirty_one.size() - 1));
  // The closing bracket is replaced by one more value. The comma then takes the place of the
  // bracket, and the column is that of the extra 1 behind it.
  EXPECT_EQ(rd(sheet_array(36).substr(0, sheet_array(36).size() - 1) + ",1]", s),
            "trailing characters at line 1 column " + std::to_string(sheet_array(36).size() + 1));

  // Defaulted keys refuse null; nullable keys take it.
  std::string text = compact(wr(Sheet("S")));
  std::string with_null = text;
  with_null.replace(with_null.find(R"("slicers":[])"), 12, R"("slicers":null)");
  // find counts from 0 and columns from 1, so adding the 14 characters of the piece lands on the
  // last letter of null.
  EXPECT_EQ(rd(with_null, s), "invalid type: null, expected a sequence at line 1 column " +
                                  std::to_string(with_null.find(R"("slicers":null)") + 14));
  std::string without = text;
  // Two of these keys have an empty list as default, one has a mode and two may be null. Each
  // piece takes one comma along, so the text stays valid whatever the order of removal.
  for (const char* key : {R"("slicers":[],)", R"("pivots":[],)", R"(,"view":"normal")",
                          R"("freeze":null,)", R"("protection":null,)"}) {
    const auto at = without.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    without.erase(at, std::string_view(key).size());
  }
  ASSERT_EQ(rd(without, s), "ok");
  EXPECT_TRUE(s.slicers.empty());
  EXPECT_FALSE(s.freeze.has_value());
  std::string zoom = text;
  zoom.replace(zoom.find(R"("zoom":100)"), 10, R"("zoom":100.5)");
  EXPECT_EQ(rd(zoom, s), "invalid type: floating point `100.5`, expected u16 at line 1 column " +
                             std::to_string(zoom.find(R"("zoom":100.5)") + 12));
  std::string width = text;
  // The writer gives 64.0, and the test puts 64 in its place: a whole number must do for a float.
  width.replace(width.find(R"("default_col_width":64.0)"), 24, R"("default_col_width":64)");
  ASSERT_EQ(rd(width, s), "ok");
  EXPECT_EQ(s.default_col_width, 64.0f);
  std::string rows = text;
  // The key 7 is fine and x isn't. The error points at the closing quote of the bad key, while a
  // bad cell reference is reported at the end of its map.
  rows.replace(rows.find(R"("rows":{})"), 9,
               R"("rows":{"7":{"hidden":true,"outline":0,"collapsed":false},"x":{}})");
  EXPECT_EQ(rd(rows, s), "invalid value: expected key to be a number in quotes at line 1 column " +
                             std::to_string(rows.find(R"("x":{})") + 3));
  rows.replace(rows.find(R"(,"x":{})"), 7, "");
  ASSERT_EQ(rd(rows, s), "ok");
  EXPECT_TRUE(s.rows.at(7).hidden);
  std::string unknown = text;
  // Goes in behind the opening brace, so an unknown key is met before any known one. Its value is
  // nested three deep and is skipped as a whole.
  unknown.insert(1, R"("future":{"list":[1,[2,{"a":null}]]},)");
  EXPECT_EQ(rd(unknown, s), "ok");
}

// The workbook's own table styles stay with a JSON save, element by element; a workbook
// without any writes no key for them, as files written before them had none.
TEST(WorkbookJson, TheWorkbooksOwnTableStylesRoundTrip) {
  Workbook wb;
  // The search text is part of both the key for the list and the key for the default style, so
  // neither may appear.
  EXPECT_EQ(wb.serialize().find("table_style"), std::string::npos);
  cellwright_model::workbook::CustomTableStyle ledger;
  ledger.name = "Ledger";
  ledger.for_pivots = false;
  cellwright_model::workbook::TableStyleElement whole;
  whole.type = "wholeTable";
  whole.style.emplace();
  whole.style->borders.left = {st::BorderStyle::Thin, st::Color::rgb(0x203864)};
  whole.inner_horizontal = {st::BorderStyle::Hair, st::Color::rgb(0xB4C6E7)};
  cellwright_model::workbook::TableStyleElement stripe;
  stripe.type = "firstRowStripe";
  stripe.style.emplace();
  stripe.style->fill.pattern = st::PatternType::Solid;
  stripe.style->fill.fg = st::Color::theme(4, 800);
  stripe.size = 2;
  // An element with a type and nothing else: its style is absent, which must not come back as a
  // default style.
  cellwright_model::workbook::TableStyleElement empty;
  empty.type = "lastTotalCell";
  ledger.elements = {whole, stripe, empty};
  wb.table_styles.push_back(ledger);
  wb.default_table_style = "Ledger";
  const Workbook back = read_workbook(wb.serialize());
  EXPECT_EQ(back.table_styles, wb.table_styles);
  EXPECT_EQ(back.default_table_style, "Ledger");
  EXPECT_TRUE(back.default_pivot_style.empty());
}

TEST(WorkbookJson, EveryRecordRoundTrips) {
  const Workbook wb = rich_workbook();
  const std::string text = wb.serialize();
  const Workbook back = read_workbook(text);
  // Equal text is the widest check. The ones that follow compare part by part, so a failure names
  // what was lost.
  EXPECT_EQ(back.serialize(), text);
  ASSERT_EQ(back.sheets.size(), 2u);
  const Sheet& a = *wb.sheets[0];
  const Sheet& b = *back.sheets[0];
  EXPECT_EQ(b.name, a.name);
  EXPECT_EQ(b.cell_pictures.size(), 1u);
  // Pictures are held through pointers, so the things pointed to are compared.
  EXPECT_EQ(*b.cell_pictures.at(CellRef(5, 5)), *a.cell_pictures.at(CellRef(5, 5)));
  EXPECT_EQ(b.cols, a.cols);
  EXPECT_EQ(b.rows, a.rows);
  EXPECT_EQ(b.stacking, a.stacking);
  EXPECT_EQ(b.merges, a.merges);
  EXPECT_EQ(b.freeze, a.freeze);
  EXPECT_EQ(b.tab_color, a.tab_color);
  EXPECT_EQ(b.cond_formats, a.cond_formats);
  EXPECT_EQ(b.validations, a.validations);
  EXPECT_EQ(b.tables, a.tables);
  EXPECT_EQ(b.autofilter, a.autofilter);
  EXPECT_EQ(b.comments, a.comments);
  EXPECT_EQ(b.hyperlinks, a.hyperlinks);
  EXPECT_EQ(b.charts, a.charts);
  EXPECT_EQ(b.images, a.images);
  EXPECT_EQ(b.shapes, a.shapes);
  EXPECT_EQ(b.sparklines, a.sparklines);
  EXPECT_EQ(b.slicers, a.slicers);
  EXPECT_EQ(b.pivots, a.pivots);
  EXPECT_EQ(b.protection, a.protection);
  EXPECT_EQ(b.edit_ranges, a.edit_ranges);
  EXPECT_EQ(b.print, a.print);
  EXPECT_EQ(b.view_active, a.view_active);
  EXPECT_EQ(b.view, a.view);
  // The assertion inside leaves only this call of the lambda, so the walk goes on with the next
  // cell. For formulas just their presence is compared; their text is part of the serialized text
  // above.
  a.cells.for_each([&](CellRef at, const Cell& c) {
    const Cell* other = b.cells.get(at.row, at.col);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->value, c.value);
    EXPECT_EQ(other->style, c.style);
    EXPECT_EQ(static_cast<bool>(other->formula), static_cast<bool>(c.formula));
  });
  // The walk goes over the cells of the original, so a cell too many in the copy would be noticed
  // only by this count.
  EXPECT_EQ(b.cells.len(), a.cells.len());
  EXPECT_EQ(back.names, wb.names);
  EXPECT_EQ(back.styles.styles(), wb.styles.styles());
  // The list of styles is the one element the table has in JSON, so the index is built while
  // reading. It needs one entry for each style.
  EXPECT_EQ(back.styles.index_size(), back.styles.size());
  EXPECT_EQ(back.theme, wb.theme);
  EXPECT_EQ(back.date_system, wb.date_system);
  EXPECT_EQ(back.calc, wb.calc);
  EXPECT_EQ(back.active_sheet, wb.active_sheet);
  EXPECT_EQ(back.props, wb.props);
  EXPECT_EQ(back.structure_password, wb.structure_password);
  EXPECT_EQ(back.custom_lists, wb.custom_lists);
  EXPECT_EQ(back.cell_styles, wb.cell_styles);
  EXPECT_EQ(back.vba_project, wb.vba_project);
  EXPECT_EQ(back.csv_delimiter, wb.csv_delimiter);
}

TEST(WorkbookJson, TopLevelKeys) {
  Workbook wb;
  const std::string text = wb.serialize();
  EXPECT_EQ(text.find("structure_password"), std::string::npos);
  EXPECT_EQ(text.find("csv_delimiter"), std::string::npos);
  // Not each absent value is left out: the two keys above are, while this one is written as null.
  EXPECT_NE(text.find("\"vba_project\": null"), std::string::npos);
  EXPECT_EQ(text.substr(0, 15), "{\n  \"sheets\": [");
  std::string no_lists = compact(text);
  no_lists.erase(no_lists.find(R"("custom_lists":[],)"), 18);
  EXPECT_EQ(workbook_error(no_lists),
            "missing field `custom_lists` at line 1 column " + std::to_string(no_lists.size() - 1));
  // Counting the line breaks gives the expected line, so a new key in the workbook doesn't change
  // this test.
  const auto lines = std::count(text.begin(), text.end(), '\n');
  EXPECT_EQ(workbook_error(text + "x"),
            "trailing characters at line " + std::to_string(lines + 1) + " column 1");
  EXPECT_EQ(workbook_error("{}"), "missing field `sheets` at line 1 column 1");
  // An active sheet past the end is kept within the sheets.
  std::string past = compact(text);
  // The workbook has one sheet, so 7 comes back as 0.
  past.replace(past.find(R"("active_sheet":0)"), 16, R"("active_sheet":7)");
  EXPECT_EQ(read_workbook(past).active_sheet, 0u);
}

TEST(WorkbookJson, NonFiniteNumbersSaveAndReopen) {
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  for (double x : bad) {
    Workbook wb;
    // The pointer can be used without a check because a new workbook has a sheet at index 0.
    Sheet& s = *wb.sheet_mut(0);
    const float fx = static_cast<float>(x);
    s.set_cell(0, 0, Cell(Value::number(x)));
    // The number also goes in as a member of an array, where it takes another way through the
    // writer than a plain cell value.
    s.set_cell(0, 1, Cell(Value(Array({Value::number(x)}, 1, 1))));
    s.default_col_width = fx;
    s.default_row_height = fx;
    s.rows[1] = f::LineInfo{fx, false, 0, false, std::nullopt, false};
    s.print.margins.left = fx;
    s.shapes = {f::Shape{
        1,
        f::ShapeKind::Line,
        f::Anchor{CellRef(0, 0), fx, fx, fx, fx, f::AnchorMode::Absolute},
        {},
        {},
        "",
        f::ShapeFormat{
            false, fx, false, false, {}, {}, std::make_pair(st::Color{}, fx), {}, {}, false}}};
    f::Trendline t;
    t.forward = x;
    t.backward = x;
    t.intercept = x;
    t.width = fx;
    f::Chart c;
    c.series = {f::Series{}};
    c.series[0].trendlines = {t};
    s.charts = {c};
    f::CondFormat cf;
    cf.rule.kind = f::CfRule::IconSet{
        "3Arrows", {f::CfValueKind::of(f::CfValueKind::Kind::Number, x)}, false, true, {}};
    s.cond_formats = {cf};
    // The change is made on top of style 0, so the number reaches the table of styles as well.
    wb.styles.derive(0, [&](st::Style& style) { style.font.size = fx; });
    wb.calc.max_change = x;
    const std::string text = wb.serialize();
    const Workbook back = read_workbook(text);
    // Whatever stands in for such a number has to be stable: reading it and saving again gives the
    // same text.
    EXPECT_EQ(back.serialize(), text);
    // In a cell the number comes back as the error value Num, not as zero or an empty cell.
    EXPECT_EQ(back.sheets[0]->cells.get(0, 0)->value, Value(CellError::Num));
  }
}

// ---------------------------------------------------------------------------------------
// Outside peers: python3's json module and jq read what we write, and what python3 writes
// (keys reordered, minified) reads back to the same workbook.

std::string run(const std::string& command) {
  // Collects what the command prints to its standard output; a failure is put into the same
  // string. The caller compares with the expected output, so a missing tool shows up as a
  // difference with the reason in it.
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return "popen failed";
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // pclose gives the wait status and not the bare exit code: on Linux a command that exits with 1
  // shows as 256.
  const int status = pclose(p);
  if (status != 0) out += "\nexit status " + std::to_string(status);
  return out;
}

std::string temp_path(const char* name) {
  // An empty TMPDIR counts as not set. The process id in the name keeps test programs that run
  // side by side from writing to the same file.
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/json_records_test_" +
         std::to_string(getpid()) + "_" + name;
}

TEST(WorkbookJson, OutsidePeersAgree) {
  const std::string text = rich_workbook().serialize();
  const std::string path = temp_path("wb.json");
  {
    // The block ends the stream's life, which writes out and closes the file before another
    // program opens it.
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  // python3 and jq parse it and see the same structure.
  EXPECT_EQ(run("python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); "
                "print(len(d[\"sheets\"]), "
                "d[\"sheets\"][0][\"cells\"][\"bands\"][\"0\"][\"rows\"][\"1\"][\"0\"][\"value\"]["
                "\"v\"])' " +
                path),
            "2 0.1\n");
  // jq prints each of the two results on a line of its own. The margin is the default one, the
  // zoom was set by the builder.
  EXPECT_EQ(run("jq -r '.sheets[0].print.margins[0], .sheets[0].zoom' " + path), "0.7\n150\n");
  // python3 rewrites it minified with the keys sorted; it reads back to the same workbook.
  const std::string sorted =
      run("python3 -c 'import json,sys; print(json.dumps(json.load(open(sys.argv[1])), "
          "sort_keys=True, separators=(\",\",\":\")))' " +
          path);
  // With sorted keys a part may come before one it refers to, so the reader can't depend on the
  // order. The text saved again has the usual order and must equal the first.
  EXPECT_EQ(read_workbook(sorted).serialize(), text);
  // And python3 writes a cell in the array forms.
  const std::string arrays = run(
      "python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); c=d[\"sheets\"][1][\"cells\"]; "
      "c[\"bands\"]={\"0\":[{\"3\":{\"2\":[[\"Number\",2.5],None,0]}}]}; c[\"len\"]=1; "
      "print(json.dumps(d))' " +
      path);
  // The command gave the band as an array of one element, its rows, and the cell as value, formula
  // and style. The value itself is a pair of its type and its content.
  const Workbook from_arrays = read_workbook(arrays);
  ASSERT_EQ(from_arrays.sheets.size(), 2u);
  ASSERT_NE(from_arrays.sheets[1]->cells.get(3, 2), nullptr);
  EXPECT_EQ(from_arrays.sheets[1]->cells.get(3, 2)->value, Value::number(2.5));
  std::remove(path.c_str());
}

TEST(WorkbookJson, HostileText) {
  const std::string text = compact(Workbook().serialize());
  // A shortened text lacks at least its last brace, so it must never read as a workbook. Steps of
  // seven make the cuts fall in the middle of keys, strings and numbers without trying each
  // length.
  for (std::size_t n = 0; n < text.size(); n += 7)
    EXPECT_NE(workbook_error(text.substr(0, n)), "ok") << n;
  // The key is unknown and its value would only be skipped, yet the depth is limited there too.
  // Five characters stand before the brackets, so column 133 is the 128th of them, long before the
  // text ends.
  EXPECT_EQ(workbook_error("{\"x\":" + std::string(10000, '[')),
            "recursion limit exceeded at line 1 column 133");
  EXPECT_EQ(workbook_error(R"({"sheets":"x"})"),
            "invalid type: string \"x\", expected a sequence at line 1 column 13");
}

}  // namespace json_records_test

namespace json_records_test {

TEST(PasswordSalt, FreshRandomBytes) {
  const auto a = cellwright_model::password::random_salt();
  const auto b = cellwright_model::password::random_salt();
  ASSERT_EQ(a.size(), 16u);
  ASSERT_EQ(b.size(), 16u);
  EXPECT_NE(a, b);  // equal 128-bit draws would mean the source is broken
  // verify is given the password alone, so the salt has to be kept in the hash. A salt that was
  // lost would make the right password fail.
  const auto h = cellwright_model::password::PasswordHash::new_sha512("pw", a);
  EXPECT_EQ(h.verify("pw"), cellwright_model::password::Verdict(true));
}

}  // namespace json_records_test
