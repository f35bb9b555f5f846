// The toolbar modules of a selected bar: label positions and text styles,
// the waterfall column's metadata, fill and stroke, and the bar modules.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/menus/bar_toolbars.h"
#include "plv_pptx_ui_model/menus/context.h"

namespace bar_toolbars_test {

using plv_json::Value;
namespace bt = plv_pptx_ui_model::menus::bar_toolbars;
using bt::StyleProp;
using plv_pptx_ui_model::menus::AttrMap;
using plv_pptx_ui_model::menus::Context;
using plv_pptx_ui_model::menus::SceneFacts;
using plv_pptx_ui_model::menus::Target;

Value json(const char* text) { return plv_json::must_parse(text); }
// A null pointer becomes the bare word absent. It can't be mistaken for a stored JSON null, which
// dumps as null, or for a stored string, which dumps with quotes, so the tables can tell a missing
// value from an empty one.
std::string dump(const Value* v) { return v ? plv_json::dump(*v) : "absent"; }

// A list takes a key when the whole text is a number inside its range: "2", "02" and "+2" all
// reach the third element, while "1.0", " 1", the empty text and "-1" find nothing. An object
// takes the same text as a plain member name, which is why "-1" and "NaN" do find values there.
TEST(BarToolbarTerms, IndexKeysAndLookups) {
  const Value list = json(R"([10, 11, 12])");
  const Value object = json(R"({"total": 1, "NaN": 2, "-1": 3})");
  struct Row {
    const Value* value;
    const char* key;
    const char* want;
  } rows[] = {
      {&list, "2", "12"},       {&list, "02", "12"},      {&list, "+2", "12"},
      {&list, "3", "absent"},   {&list, "-1", "absent"},  {&list, "total", "absent"},
      {&list, "", "absent"},    {&list, "1.0", "absent"}, {&list, " 1", "absent"},
      {&object, "total", "1"},  {&object, "-1", "3"},     {&object, "NaN", "2"},
      {nullptr, "0", "absent"},
  };
  for (const Row& r : rows) EXPECT_EQ(dump(bt::index(r.value, r.key)), r.want) << r.key;
  // A plain number has no elements, so even index 0 must come back as absent instead of returning
  // the number itself.
  const Value number = 5;
  EXPECT_EQ(dump(bt::index(&number, "0")), "absent");

  // Attribute readings: leading digits as JavaScript reads them, "total"
  // only where allowed, a missing attribute as 0.
  struct Read {
    // An empty optional stands for an attribute that isn't there, which reads as 0. That differs
    // from an attribute with unreadable text such as "x", which reads as NaN.
    std::optional<std::string_view> attr;
    bool total;
    const char* key;
    const char* json;
  } reads[] = {
      {"3", false, "3", "3"},
      {"-1", false, "-1", "-1"},
      {"4px", false, "4", "4"},
      {"x", false, "NaN", "null"},
      {"total", true, "total", "\"total\""},
      {"total", false, "NaN", "null"},
      {std::nullopt, true, "0", "0"},
  };
  for (const Read& r : reads) {
    // Both forms of the index are checked because they part ways for NaN: the lookup key is the
    // text "NaN", but JSON has no such number, so json() gives null. For "4px" both forms give 4.
    const bt::Index i = bt::Index::read(r.attr, r.total);
    EXPECT_EQ(i.key(), r.key) << r.attr.value_or("missing");
    EXPECT_EQ(plv_json::dump(i.json()), r.json) << r.attr.value_or("missing");
  }
}

// Weights match by number or exact word: 700, "700" and 700.0 are bold, while 700.5, "Bold" and "
// bold" fall back to normal. Colours are more lenient, since they are trimmed and lower-cased
// first, so "  #FFAA00 " becomes #ffaa00. A colour that is blank after trimming, or isn't text,
// becomes black.
TEST(BarToolbarTerms, StylePropertiesNormalizeResolveAndAgree) {
  struct Row {
    StyleProp prop;
    const char* value;  // JSON, or nullptr for absent
    const char* want;
  } rows[] = {
      {StyleProp::FontWeight, "700", "bold"},
      {StyleProp::FontWeight, "\"700\"", "bold"},
      {StyleProp::FontWeight, "700.0", "bold"},
      {StyleProp::FontWeight, "\"bolder\"", "bold"},
      {StyleProp::FontWeight, "700.5", "normal"},
      {StyleProp::FontWeight, "\" bold\"", "normal"},
      {StyleProp::FontWeight, "\"Bold\"", "normal"},
      {StyleProp::FontWeight, nullptr, "normal"},
      {StyleProp::FontStyle, "\"oblique\"", "italic"},
      {StyleProp::FontStyle, "true", "normal"},
      {StyleProp::TextDecoration, "\"underline line-through\"", "underline"},
      {StyleProp::TextDecoration, "1", "none"},
      {StyleProp::FontColor, "\"  #FFAA00 \"", "#ffaa00"},
      {StyleProp::FontColor, "\"RGBA(0,0,0,1)\"", "rgba(0,0,0,1)"},
      {StyleProp::FontColor, "\"\\u00a0ÄBC\\u2003\"", "äbc"},  // Unicode blanks and capitals
      {StyleProp::FontColor, "\"   \"", "black"},
      {StyleProp::FontColor, "0", "black"},
  };
  for (const Row& r : rows) {
    // The parsed value is held in a local because normalize takes its address. An absent row
    // passes a null pointer, not the address of a null value, so that the missing case is really
    // what gets tested.
    const Value v = r.value ? json(r.value) : Value();
    EXPECT_EQ(bt::normalize(r.prop, r.value ? &v : nullptr), r.want)
        << bt::style_key(r.prop) << " " << dump(r.value ? &v : nullptr);
  }
  const Value f = false, null = nullptr, bold = "bold", bolder = "bolder";
  // A stored false counts as a value, so it wins over the shared bold and then normalizes to
  // normal. A stored null, in the next check, counts as nothing stored and lets the shared bold
  // through.
  EXPECT_EQ(bt::resolve(StyleProp::FontWeight, &f, &bold), "normal");
  EXPECT_EQ(bt::resolve(StyleProp::FontWeight, &null, &bold), "bold");
  EXPECT_EQ(bt::resolve(StyleProp::TextDecoration, nullptr, nullptr), "none");
  EXPECT_EQ(bt::style_for_targets(nullptr, StyleProp::FontWeight, {"bold", "bold"}), "bold");
  // The two targets disagree, so the shared "bolder" decides and is normalized to bold. In the
  // check before, both targets are bold and no shared value is needed.
  EXPECT_EQ(bt::style_for_targets(&bolder, StyleProp::FontWeight, {"bold", "normal"}), "bold");
  // With no targets and no shared value nothing is left to decide, and the property's default
  // comes out.
  EXPECT_EQ(bt::style_for_targets(nullptr, StyleProp::FontColor, {}), "black");
}

// The first column is a start bar with its type control disabled, even when its stored flags are
// all false. Further on, startBar beats isTotal when both are true, and a text "true" doesn't
// count as set. A contribution column, which is also what an index past the end of the list gives,
// has its showSegments control disabled.
TEST(BarToolbarWaterfall, ColumnTypesAndTheirToggles) {
  struct Row {
    const char* columns;  // "waterfall.columns", or nullptr
    const char* attr;
    const char* want;  // currentType, columnType disabled, showSegments disabled, showSegments
  } rows[] = {
      {nullptr, "0", "start 1 0 0"},
      {R"([{"isTotal":false,"startBar":false,"showSegments":true}])", "0", "start 1 0 1"},
      {R"([{},{},{},{"isTotal":true}])", "3", "total 0 0 0"},
      {R"([{},{},{},{"isTotal":true,"startBar":true}])", "3", "start 0 0 0"},
      {R"([{},{},{"isTotal":"true"}])", "2", "contribution 0 1 0"},
      {R"([{}])", "5", "contribution 0 1 0"},
      {R"({"4":{"isTotal":true,"showSegments":true}})", "4abc", "total 0 0 1"},
  };
  for (const Row& r : rows) {
    Value d = Value::object();
    // The row with no columns leaves out the whole waterfall object, which checks that the
    // defaults don't depend on that object being there.
    if (r.columns) d["waterfall"] = Value::object({{"columns", json(r.columns)}});
    const auto c =
        bt::waterfall_column_config(d, AttrMap{{"data-column-index", r.attr}}, "data-column-index");
    // A fatal check is needed here because the lines below dereference the optional. A failed row
    // therefore ends the test and the later rows don't run.
    ASSERT_TRUE(c) << r.attr;
    const Value& controls = (*c)["controls"];
    // The four readings are packed into one text, such as "total 0 0 1" for the object row with
    // key "4", so that a failure shows the column's full state and not just the first flag that
    // differs.
    const std::string got = (*c)["currentType"].get<std::string>() + " " +
                            (controls["columnType"]["disabled"].get<bool>() ? "1" : "0") + " " +
                            (controls["showSegments"]["disabled"].get<bool>() ? "1" : "0") + " " +
                            ((*c)["showSegments"].get<bool>() ? "1" : "0");
    EXPECT_EQ(got, r.want) << r.attr << " " << (r.columns ? r.columns : "");
    EXPECT_EQ(plv_json::dump(controls["keyOrder"]), R"(["columnType","showSegments"])");
    // Comparing the raw attribute with "0" is enough here because no other attribute in the table
    // reads as index 0. A new row with "00" or "0px" would need a numeric comparison.
    EXPECT_EQ((*c)["isFirstColumn"].get<bool>(), std::string(r.attr) == "0");
  }
  EXPECT_FALSE(bt::waterfall_column_config(Value::object(), AttrMap{{"data-column-index", "abc"}},
                                           "data-column-index"));
  // A missing attribute gives no config, although Index::read turns a missing attribute into 0. If
  // it were read as 0 here, an element without an index would be shown as the first column. The
  // attribute's name is a parameter because axis labels carry their index in data-label-index.
  EXPECT_FALSE(bt::waterfall_column_config(Value::object(), AttrMap{}, "data-label-index"));
}

// Fill, stroke and flags of one bar's "Fill & Stroke" config.
std::string fill_stroke(const char* document, AttrMap attrs, const char* chart_type) {
  // The config is flattened into one line: fill, stroke, width, series, column, the control keys
  // in their order, then the stroke style and the word sheet where they apply. The index parts are
  // dumped as JSON, which keeps the number 1 apart from the text "total" and from null.
  const Value c = bt::fill_stroke_config(json(document), attrs, chart_type);
  std::string keys;
  for (const Value& k : c["controls"]["keyOrder"])
    keys += (keys.empty() ? "" : ",") + k.get<std::string>();
  std::string out = plv_json::dump(c["fillColor"]) + " " + plv_json::dump(c["strokeColor"]) + " " +
                    plv_json::dump(c["strokeWidth"]) + " s=" + plv_json::dump(c["seriesIndex"]) +
                    " c=" + plv_json::dump(c["columnIndex"]) + " [" + keys + "]";
  // A line chart's config has no strokeStyle control, so its presence is tested before it is read.
  // The value joins width and dash pattern with a bar: "0.5|" has no dashes, and "0|2,2" has width
  // 0 with the pattern 2,2.
  if (c["controls"].contains("strokeStyle"))
    out += " " + c["controls"]["strokeStyle"]["currentValue"].get<std::string>();
  if (c["controls"]["fillColor"]["isSpreadsheetColorsActive"].get<bool>()) out += " sheet";
  // The identity has to carry the same series index as the config. The dumps are compared because
  // the index can be a number, the text "total" or null.
  EXPECT_EQ(plv_json::dump(c["identity"]["seriesIndex"]), plv_json::dump(c["seriesIndex"]));
  return out;
}

// With no override, the fill is the palette entry of the series. A bar with no palette to read, or
// with an unreadable series index, gets #4a90e2, while the palette word "red" and the waterfall
// total give #808080. In the spreadsheet row, series 1 and column 0 read seriesDataColors[2][1],
// which is #123456. In the mekko row, series 1 and column 2 read overrides["2"]["1"].
TEST(BarToolbarFillStroke, ColoursStrokesAndIndices) {
  // The bar rows share this key list, so a new bar control needs one edit here. The line row
  // spells out its own shorter list because it has no stroke controls.
  const std::string bar_keys = "[fillColor,resetColor,strokeColor,resetStroke,strokeStyle]";
  struct Row {
    const char* document;
    AttrMap attrs;
    const char* type;
    std::string want;
  } rows[] = {
      {R"({"legend":{"colors":["#ff0000","#00ff00"]}})",
       {{"data-series-index", "1"}, {"data-column-index", "0"}},
       "clusteredBar",
       "\"#00ff00\" \"#ffffff\" 0.5 s=1 c=0 " + bar_keys + " 0.5|"},
      // The bar's own colour names the spreadsheet: the cell colour of its
      // row (series + 1) and column (column + 1).
      {R"({"legend":{"colors":["#ff0000","#00ff00"]},"bar":{"series":[{},{"overrides":{"0":{"color":"spreadsheet"}}}]},"seriesDataColors":[[],[],[null,"#123456"]]})",
       {{"data-series-index", "1"}, {"data-column-index", "0"}},
       "clusteredBar",
       "\"#123456\" \"#ffffff\" 0.5 s=1 c=0 " + bar_keys + " 0.5| sheet"},
      {R"({"legend":{"colors":["red"]}})",
       {{"data-series-index", "0"}},
       "stackedBar",
       "\"#808080\" \"#ffffff\" 0.5 s=0 c=0 " + bar_keys + " 0.5|"},
      {R"({})",
       {{"data-series-index", "total"}, {"data-column-index", "3"}},
       "waterfall",
       "\"#808080\" \"#ffffff\" 0.5 s=\"total\" c=3 " + bar_keys + " 0.5|"},
      {R"({})", {}, "bar", "\"#4a90e2\" \"#ffffff\" 0.5 s=0 c=0 " + bar_keys + " 0.5|"},
      {R"({"legend":{"colors":["#111111"]}})",
       {{"data-series-index", "x"}},
       "clusteredBar",
       "\"#4a90e2\" \"#ffffff\" 0.5 s=null c=0 " + bar_keys + " 0.5|"},
      {R"({"legend":{"colors":["#111111"]}})",
       {},
       "line",
       "\"#111111\" \"#ffffff\" 0.5 s=0 c=0 [fillColor,resetColor]"},
      // Waterfalls read their own stroke lists; a stored 0 is taken.
      {R"({"waterfall":{"seriesStrokes":["#000000"],"seriesStrokeWidths":[0],"seriesStrokeDashArrays":["2,2"]},"bar":{"seriesStrokes":["#999999"]}})",
       {{"data-series-index", "0"}},
       "waterfall",
       "\"#4a90e2\" \"#000000\" 0 s=0 c=0 " + bar_keys + " 0|2,2"},
      // A mekko bar's override lives under its column, then its series.
      {R"j({"mekko":{"overrides":{"2":{"1":{"color":"rgb(1,2,3)","stroke":"#abcdef","strokeWidth":2}}}}})j",
       {{"data-series-index", "1"}, {"data-column-index", "2"}},
       "mekko",
       "\"rgb(1,2,3)\" \"#abcdef\" 2 s=1 c=2 " + bar_keys + " 2|"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(fill_stroke(r.document, r.attrs, r.type), r.want) << r.document;

  // Having spreadsheet colours depends on finding a cell that isn't null anywhere in the rows, not
  // on the rows existing: [null,"#1"] is enough, while lists made up of nulls are not. This is
  // separate from the active flag above, which follows the bar's own colour being "spreadsheet".
  const Value with_sheet = json(R"({"seriesDataColors":[[null],[null,"#1"]]})");
  EXPECT_TRUE(
      bt::fill_stroke_config(with_sheet, {}, "bar")["controls"]["fillColor"]["hasSpreadsheetColors"]
          .get<bool>());
  const Value nulls = json(R"({"seriesDataColors":[[null],[null,null]]})");
  EXPECT_FALSE(
      bt::fill_stroke_config(nulls, {}, "bar")["controls"]["fillColor"]["hasSpreadsheetColors"]
          .get<bool>());
}

// The default attributes describe series 0 in column 1, which is all that most rows need. A caller
// that passes its own map replaces both, so a map without data-column-index really tests a bar
// without a column.
std::string module_types(const char* document, SceneFacts facts = {}, bool waterfall = false,
                         AttrMap attrs = {{"data-series-index", "0"}, {"data-column-index", "1"}}) {
  const Value d = json(document);
  const Target t;
  const std::vector<Value> sel;
  std::string out;
  for (const Value& m : bt::bar_modules(Context{d, t, sel, facts}, attrs, waterfall)) {
    out += (out.empty() ? "" : ",") + m["type"].get<std::string>();
    if (m["type"] == "barMekkoOrder") out += "=" + m["config"]["currentValue"].get<std::string>();
    // Reversal is marked only when it is on, so a bare stackOrder in an expected text also asserts
    // that the flag is false.
    if (m["type"] == "stackOrder" && m["config"]["reverseStackOrder"].get<bool>())
      out += "=reversed";
  }
  return out;
}

// The stack order is offered for stacked layouts with at least two series. The first row of
// seriesData is a header, so [["h"],["a"]] holds one series and hides the module even beside two
// legend colours. Those colours count when seriesData is missing, and the scene's own rows
// outweigh both. A combo without a barLayout counts as stacked. Sort orders and the reverse flag
// must match exactly, so "WidthAsc" becomes heightDesc and the text "true" doesn't reverse.
TEST(BarToolbarModules, WhichModulesABarShows) {
  SceneFacts three_rows;
  // Three empty rows are enough, since this case depends on how many series the scene has and not
  // on their values. They make the module appear even though the row's seriesData holds one
  // series.
  three_rows.series_values = std::vector<std::vector<Value>>(3);
  struct Row {
    const char* document;
    SceneFacts facts;
    const char* want;
  } rows[] = {
      {R"({})", {}, "fillAndStroke"},
      {R"({"chartType":"stackedBar","seriesData":[["h"],["a"]],"legend":{"colors":["#1","#2"]}})",
       {},
       "fillAndStroke"},
      {R"({"chartType":"stackedBar","legend":{"colors":["#1","#2"]}})",
       {},
       "fillAndStroke,stackOrder"},
      {R"({"chartType":"stackedBar","seriesData":[["h"],["a"]]})", three_rows,
       "fillAndStroke,stackOrder"},
      {R"({"chartType":"combo","combo":{"barLayout":"clustered"},"seriesData":[["h"],["a"],["b"]]})",
       {},
       "fillAndStroke"},
      {R"({"chartType":"combo","combo":{"barLayout":"stacked"},"seriesData":[["h"],["a"],["b"]]})",
       {},
       "fillAndStroke,stackOrder"},
      {R"({"chartType":"combo","seriesData":[["h"],["a"],["b"]]})", {}, "fillAndStroke,stackOrder"},
      {R"({"chartType":"barMekko","seriesData":[["h"],["a"],["b"]]})",
       {},
       "fillAndStroke,stackOrder,barMekkoOrder=heightDesc"},
      {R"({"chartType":"barMekko","barMekko":{"sort":"asc"},"bar":{"reverseStackOrder":true},"seriesData":[["h"],["a"],["b"]]})",
       {},
       "fillAndStroke,stackOrder=reversed,barMekkoOrder=heightAsc"},
      {R"({"chartType":"barMekko","barMekko":{"sort":"WidthAsc"},"bar":{"reverseStackOrder":"true"},"seriesData":[["h"],["a"],["b"]]})",
       {},
       "fillAndStroke,stackOrder,barMekkoOrder=heightDesc"},
      {R"({"chartType":"waterfall","seriesData":[["h"],["a"],["b"]]})", {}, "fillAndStroke"},
  };
  for (const Row& r : rows) EXPECT_EQ(module_types(r.document, r.facts), r.want) << r.document;
  // A waterfall bar adds its column's metadata when its column reads.
  EXPECT_EQ(module_types(R"({"chartType":"waterfall"})", {}, true),
            "fillAndStroke,waterfallColumn");
  // An unreadable column index takes away the column module but leaves fill and stroke, so a bad
  // attribute never empties the whole toolbar here.
  EXPECT_EQ(module_types(R"({"chartType":"waterfall"})", {}, true, {{"data-column-index", "x"}}),
            "fillAndStroke");
  EXPECT_EQ(module_types(R"({"chartType":"waterfall"})", {}, true, {}), "fillAndStroke");
  // Without a chart type the bar is a plain bar.
  const Value none = Value::object();
  const Target t;
  const std::vector<Value> sel;
  const SceneFacts f;
  EXPECT_EQ(bt::bar_modules(Context{none, t, sel, f}, {}, false)[0]["config"]["chartType"], "bar");
}

// ---- Number format module ----

namespace numfmt = plv_pptx_ui_model::menus::numfmt;

// An empty optional leaves the attribute out altogether, which is not the same case as an
// attribute with unreadable text. The text argument is what the label shows on the chart and
// serves as the preview when no number can be read.
Target valued(std::optional<const char*> value, const char* text = "") {
  Target t;
  if (value) t.attrs["data-value-original"] = *value;
  t.text = text;
  return t;
}

// The same format goes in twice, once inside the resolved result and once beside it, so the two
// can't disagree. Without a scope the module has no link choices, which is why the rows below
// expect an empty linkedSources.
bt::NumberModule custom(const char* format, std::optional<std::string> scope = std::nullopt) {
  return bt::NumberModule{numfmt::Resolved{"custom", "", json(format), false}, "totalLabel",
                          json(format), std::move(scope)};
}

// The number behind the label is read by its leading digits, so "12.5abc" previews as 12.5. Text
// without digits makes the original value null and shows the label's own text, while a missing
// attribute counts as 0 and previews as "0.00" with two decimals.
TEST(BarToolbarNumberFormat, PreviewsModesAndScaleDown) {
  const Value d =
      json(R"({"axes":{"left":{"id":"primaryRange","labels":{"numberFormat":{"mode":"custom",
      "customFormat":{"decimalPlaces":2,"thousandSeparator":","}}}}}})");
  struct Row {
    Target target;
    bt::NumberModule module;
    const char* format_string;
    const char* original;
  } rows[] = {
      {valued("12.5abc"), custom(R"({"decimalPlaces":1})"), "\"12.5\"", "12.5"},
      {valued("n/a", "n/a shown"), custom(R"({"decimalPlaces":1})"), "\"n/a shown\"", "null"},
      {valued(std::nullopt), custom(R"({"decimalPlaces":2})"), "\"0.00\"", "0"},
      {valued("3"), custom(R"({})"), "\"3\"", "3"},
      {valued("2.5"), custom(R"({"decimalPlaces":1})"), "\"2.5\"", "2.5"},
  };
  for (Row& r : rows) {
    // The module is moved out of the row, so each row can be used once and the loop takes a
    // reference that isn't const. The row's target is left intact and can still be named in the
    // failure message.
    const Value c = bt::number_module(d, r.target, std::move(r.module));
    EXPECT_EQ(plv_json::dump(c["formatString"]), r.format_string) << r.target.text;
    EXPECT_EQ(plv_json::dump(c["originalDataValue"]), r.original) << r.format_string;
    EXPECT_EQ(c["currentMode"], "custom");
    EXPECT_EQ(plv_json::dump(c["linkedSources"]), "[]");
    EXPECT_EQ(plv_json::dump(c["scaleDownOptions"]), "[-3,-2,-1,0,1,2,3,4,5,6]");
    EXPECT_EQ(plv_json::dump(c["controls"]), R"({"formatInput":{},"keyOrder":["formatInput"]})");
  }
  // The rows above expect 3 to dump as a whole number. 1e16 lies above 2^53, where a double can no
  // longer hold every integer, and must still be stored as a floating value.
  EXPECT_TRUE(
      bt::number_module(d, valued("1e16"), custom("{}"))["originalDataValue"].is_number_float());

  // A total label linked to the Y-axis; its link choices preview the
  // label's number, 1234.56 when it has none.
  const numfmt::Resolved linked = numfmt::Resolver(d).resolve(
      &static_cast<const Value&>(json(R"({"mode":"linked","source":"primaryRangeAxis"})")),
      "totalLabels");
  // The spec above is a temporary. The cast makes it possible to take its address, and it lives
  // until the end of that statement, long enough for resolve to read it. If the result isn't
  // linked, the checks below have nothing to test, so this one is fatal.
  ASSERT_TRUE(linked.linked);
  const Value l = bt::number_module(
      d, valued("n/a"), bt::NumberModule{linked, "totalLabel", json("{}"), "totalLabels"});
  EXPECT_EQ(l["currentMode"], "linked");
  EXPECT_EQ(l["currentSourceId"], "primaryRangeAxis");
  EXPECT_EQ(l["linkedDisplayLabel"], "Linked: Y-axis");
  // The label's "n/a" gives no number, so the sample 1234.56 is run through the axis format, with
  // two decimals and a comma, giving 1,234.56. With the value 7 below, the same format gives 7.00.
  EXPECT_EQ(l["linkedSources"][0]["optionLabel"], "Follow Y-axis (1,234.56)");
  EXPECT_EQ(l["linkedSources"][0]["tooltip"], "Inherit number format from Y-axis");
  const Value v = bt::number_module(
      d, valued("7"), bt::NumberModule{linked, "totalLabel", json("{}"), "totalLabels"});
  EXPECT_EQ(v["formatString"], "Linked: Y-axis");
  EXPECT_EQ(v["linkedSources"][0]["optionLabel"], "Follow Y-axis (7.00)");

  // A number is passed through as it is, and a missing or empty scale becomes 0. The text "2"
  // keeps its quotes in the expected dump because it stays text and isn't turned into a number.
  struct Scale {
    const char* format;
    const char* want;
  } scales[] = {{R"({"scaleDown":3})", "3"},
                {R"({"scaleDown":0})", "0"},
                {R"({"scaleDown":""})", "0"},
                {R"({})", "0"},
                {R"({"scaleDown":"2"})", "\"2\""}};
  for (const Scale& sc : scales)
    EXPECT_EQ(
        plv_json::dump(bt::number_module(d, valued("1"), custom(sc.format))["currentScaleDown"]),
        sc.want)
        << sc.format;
}

// The data labels already follow the total labels here, so letting the totals follow the data
// labels would close a circle. That choice stays in the list but is disabled, while the axis can
// still be chosen.
TEST(BarToolbarNumberFormat, LinkChoicesRefusedWhenTheyWouldLoop) {
  const Value d = json(
      R"({"annotations":{"dataLabels":{"numberFormat":{"mode":"linked","source":"totalLabels"}}}})");
  const Value options = bt::linked_source_options(d, "totalLabels", 5);
  // The size check is fatal because the second option is read by position just below.
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[0]["id"], "primaryRangeAxis");
  const Value& data = options[1];
  EXPECT_EQ(data["id"], "dataLabels");
  EXPECT_EQ(data["label"], "Data labels");
  EXPECT_TRUE(data["disabled"].get<bool>());
  // The wording of the reason isn't fixed here. It must not be empty, and the option's label must
  // repeat it in brackets, so the message can be reworded without touching this test.
  const std::string reason = data["tooltip"].get<std::string>();
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(data["optionLabel"], "Follow Data labels (" + reason + ")");
  // A scope that isn't one of the known label groups gets an empty list, not an error.
  EXPECT_EQ(plv_json::dump(bt::linked_source_options(d, "elsewhere", 5)), "[]");
}

TEST(BarToolbarNumberFormat, DataLabelPartsAndShares) {
  SceneFacts f;
  // Each inner list is a series and each position in it a category. Category 0 holds 30, 10 and
  // nothing, which sums to 40. Category 1 holds an empty text, "abc" and 4, which sums to 4.
  f.series_values = std::vector<std::vector<Value>>{
      {Value(30), Value("")}, {Value(10), Value("abc")}, {Value(), Value(4)}};
  const Value stacked = json(R"({"chartType":"stackedBar"})");
  // Joins preview, original value, mode, heading and identity into one text. The category defaults
  // to 0, whose sum of 40 the percentages below are measured against.
  auto part = [&](const Value& d, std::initializer_list<std::pair<const char*, const char*>> attrs,
                  const char* id, int category = 0) {
    Target t;
    for (const auto& [k, v] : attrs) t.attrs[k] = v;
    const Value c = bt::part_number_config(d, f, t, bt::Index::of(category), id);
    return c["formatString"].get<std::string>() + " " + plv_json::dump(c["originalDataValue"]) +
           " " + c["currentMode"].get<std::string>() + " " + c["sectionLabel"].get<std::string>() +
           " " + c["identity"].get<std::string>();
  };
  // The value 10 out of the category's 40 gives 25 percent.
  EXPECT_EQ(part(stacked, {{"data-value-original", "10"}}, "percentage"),
            "25% 25 custom Percentage format dataLabel-percentage-format");
  // A percentage stored on the label itself wins over the calculated one: 40 is shown, not the 25
  // that 10 out of 40 would give.
  EXPECT_EQ(part(stacked, {{"data-value-original", "10"}, {"data-value-original-percentage", "40"}},
                 "percentage"),
            "40% 40 custom Percentage format dataLabel-percentage-format");
  // Without a value attribute the preview uses a sample number, 12.3 for percentages and 1234.56
  // for absolute values. The original value keeps its decimals while the preview is rounded, to
  // 12% and to 1,235.
  EXPECT_EQ(part(stacked, {}, "percentage"),
            "12% 12.3 custom Percentage format dataLabel-percentage-format");
  EXPECT_EQ(part(stacked, {}, "absolute"),
            "1,235 1234.56 custom Absolute format dataLabel-absolute-format");
  // The label's own attribute may sit on the text it stands for.
  Target child;
  // The label itself has no attributes, so the 10 is found on its parent text. The id "x" is not a
  // known part and is handled as a percentage, as the result of 25 instead of 10 shows.
  child.parent_text =
      plv_pptx_ui_model::menus::ParentText{"", AttrMap{{"data-value-original", "10"}}};
  EXPECT_EQ(bt::part_number_config(stacked, f, child, bt::Index::of(0), "x")["originalDataValue"],
            25);
  // Nothing stored for the absolute part: the data labels' own format, shown
  // as a custom one.
  const Value own = json(
      R"({"chartType":"stackedBar","annotations":{"dataLabels":{"numberFormat":{"mode":"custom",
      "customFormat":{"decimalPlaces":1,"prefix":"$"}}}}})");
  // The format inherited from the data labels has one decimal and a dollar prefix, so 3 becomes
  // $3.0. The mode must still say custom although nothing is stored for this part, and the data
  // labels remain the first link choice.
  const Value c = bt::part_number_config(own, f, valued("3"), bt::Index::of(0), "absolute");
  EXPECT_EQ(c["currentMode"], "custom");
  EXPECT_EQ(c["formatString"], "$3.0");
  EXPECT_EQ(c["currentFormat"], bt::absolute_format(own));
  EXPECT_EQ(plv_json::dump(c["linkedSources"][0]["id"]), "\"dataLabels\"");

  // A share is the value over its category's sum: 2 out of 4 is 50. A 100 percent chart already
  // holds shares, so -5 comes back unchanged. Chart types without shares, a total index and a
  // category past the end give 0, so no row ends in a division by zero.
  struct Share {
    const char* document;
    bt::Index category;
    double value;
    double want;
  } shares[] = {
      {R"({"chartType":"line"})", bt::Index::of(0), 10, 0},
      {R"({"chartType":"stackedBar100"})", bt::Index::of(0), -5, -5},
      {R"({"chartType":"clusteredBar"})", bt::Index::of(1), 2, 50},  // "" adds 0, "abc" is skipped
      {R"({"chartType":"waterfall"})", bt::Index::total(), 2, 0},
      {R"({"chartType":"mekko"})", bt::Index::of(7), 2, 0},
      {R"({})", bt::Index::of(0), 2, 0},
  };
  // Exact comparison of doubles works because every expected share here, such as 50, has an exact
  // binary form. A row with a share like one third would need a tolerance.
  for (const Share& sh : shares)
    EXPECT_EQ(bt::bar_percentage(json(sh.document), f, sh.category, sh.value), sh.want)
        << sh.document;
  // The same call gives 25 when the series values are there. Without them no sum can be formed,
  // and the share is 0.
  EXPECT_EQ(bt::bar_percentage(stacked, SceneFacts{}, bt::Index::of(0), 10), 0);
}

// ---- Cell texts and label parts ----

std::string parts_of(const char* document, bool cell_text) {
  // Joining the ids with commas checks their order as well as which ones are present.
  std::string out;
  for (const std::string& p : bt::data_label_part_ids(json(document), cell_text))
    out += (out.empty() ? "" : ",") + p;
  return out;
}

// Stored parts keep their order, while repeats, unknown names and values that aren't text are
// dropped. An empty or missing list falls back to displayType, split at the underscore, with text
// put in front when there is cell text. The match is exact, so "Percentage" with a capital isn't
// recognised and gives absolute.
TEST(BarToolbarLabelParts, PartsCellTextsAndPreviews) {
  EXPECT_EQ(
      parts_of(
          R"({"annotations":{"dataLabels":{"labelParts":["percentage","text","percentage",3,"label"]}}})",
          false),
      "percentage,text");
  EXPECT_EQ(
      parts_of(
          R"({"annotations":{"dataLabels":{"labelParts":[],"displayType":"percentage_absolute"}}})",
          true),
      "text,percentage,absolute");
  EXPECT_EQ(
      parts_of(
          R"({"annotations":{"dataLabels":{"labelParts":[],"displayType":"percentage_absolute"}}})",
          false),
      "percentage,absolute");
  EXPECT_EQ(parts_of(R"({"annotations":{"dataLabels":{"displayType":"Percentage"}}})", false),
            "absolute");

  // The indices nest differently for each chart type. Waterfall and bar mekko overrides go by
  // column and then series, area overrides by series and then column, and bar overrides sit under
  // their series, keyed by column. Area entries hold textLabel directly, while the others wrap it
  // in a dataLabel object.
  struct Cell {
    const char* document;
    bt::Index column, series;
    const char* text;  // cell_text_label, "absent" for none
    bool any;          // has_any_cell_text
  } cells[] = {
      {R"({"chartType":"waterfall","waterfall":{"overrides":{"2":{"total":{"dataLabel":{"textLabel":"Hi"}}}}}})",
       bt::Index::of(2), bt::Index::total(), "\"Hi\"", true},
      {R"({"chartType":"stackedArea","area":{"dataLabels":{"overrides":{"1":{"4":{"textLabel":"A"}}}}}})",
       bt::Index::of(4), bt::Index::of(1), "\"A\"", true},
      {R"({"chartType":"clusteredBar","bar":{"series":[{},{"overrides":{"4":{"dataLabel":{"textLabel":"B"}}}}]}})",
       bt::Index::of(4), bt::Index::of(1), "\"B\"", true},
      {R"({"chartType":"barMekko","barMekko":{"overrides":{"3":{"0":{"dataLabel":{"textLabel":"M"}}}}}})",
       bt::Index::of(3), bt::Index::of(0), "\"M\"", false},  // the mekko stores are not searched
      {R"({"bar":{"series":[{"overrides":[{"dataLabel":{"textLabel":0}}]}]}})", bt::Index::of(0),
       bt::Index::of(0), "absent", false},
      {R"({"bar":{"series":[{"overrides":[{"dataLabel":{"textLabel":""}}]}]}})", bt::Index::of(0),
       bt::Index::of(0), "absent", false},
      {R"({"bar":{"series":[{"overrides":[{"dataLabel":{"textLabel":"   "}}]}]}})",
       bt::Index::of(0), bt::Index::of(0), "\"   \"", false},
      {R"({"bar":{"series":[{"overrides":[{"dataLabel":{"textLabel":7}}]}]}})", bt::Index::of(0),
       bt::Index::of(0), "7", false},
      {R"({"bar":{"series":[{"overrides":[{"dataLabel":{"textLabel":"x"}}]}]}})", bt::Index::nan(),
       bt::Index::of(0), "absent", true},
  };
  for (const Cell& c : cells) {
    const Value d = json(c.document);
    // The label is read for one cell: 0 and the empty text count as absent, but blanks and the
    // number 7 are returned as stored. An index of NaN finds nothing even where the document does
    // hold a text.
    EXPECT_EQ(dump(bt::cell_text_label(d, c.column, c.series)), c.text) << c.document;
    // This search covers the whole document and is stricter than the single lookup. Blanks alone
    // and the number 7 don't count, so a cell can return a label while this flag stays false.
    EXPECT_EQ(bt::has_any_cell_text(d), c.any) << c.document;
  }
  // The 100 percent area chart reads the same store as the plain one. Column 4 of series 1 is
  // found under ["1"]["4"], and the whole entry comes back even though it has no text.
  const Value area = json(
      R"({"chartType":"stackedArea100","area":{"dataLabels":{"overrides":{"1":{"4":{"fontSize":9}}}}}})");
  EXPECT_EQ(dump(bt::cell_data_label_override(area, bt::Index::of(4), bt::Index::of(1))),
            R"({"fontSize":9})");

  // Eight characters still fit. Nine are cut to the first three, three dots and the last two,
  // which makes eight again. The euro row shows that characters are counted and not bytes: each
  // sign takes three bytes in UTF-8, so a cut by bytes would split one.
  EXPECT_EQ(bt::truncate_preview("12345678"), "12345678");
  EXPECT_EQ(bt::truncate_preview("123456789"), "123...89");
  EXPECT_EQ(bt::truncate_preview("€€€€€€€€€"), "€€€...€€");
  EXPECT_EQ(bt::escape_html("a<b & 'c'"), "a&lt;b &amp; &#39;c&#39;");
  // An ampersand in the input is escaped even when it already starts an entity, so typed text
  // shows up exactly as typed. The ampersands that the escaping itself adds must not be escaped
  // again, or "<" would turn into "&amp;lt;".
  EXPECT_EQ(bt::escape_html("&lt;"), "&amp;lt;");
  EXPECT_EQ(bt::escape_html("\"x\">"), "&quot;x&quot;&gt;");
  EXPECT_EQ(bt::part_display_name("percentage"), "Percentage");
  EXPECT_EQ(bt::part_display_name("other"), "Text");

  // Builds the expected markup of one preview line. The comparison is by exact text, so a change
  // in the style's spacing or order has to be made here too.
  auto line = [](const char* colour, const char* weight, const char* text) {
    return std::string("<div style=\"font-size:11px; line-height:1.1; color:") + colour +
           "; font-weight:" + weight + ";\">" + text + "</div>";
  };
  // Text is drawn in #444 with weight 500. The other parts step through #444, #666 and #888,
  // counted among themselves, so absolute still gets #444 although it comes second. An empty text
  // is shown as an escaped placeholder.
  EXPECT_EQ(bt::label_parts_preview({"text", "absolute", "percentage"}, "", "1,234", "12%"),
            line("#444", "500", "&lt;text&gt;") + line("#444", "400", "1,234") +
                line("#666", "400", "12%"));
  EXPECT_EQ(bt::label_parts_preview({"percentage", "absolute", "absolute"}, "t", "a", "p"),
            line("#444", "400", "p") + line("#666", "400", "a") + line("#888", "400", "a"));
  // The text is shortened before it is escaped: "Revenue <Q1>" becomes "Rev...1>", and then its
  // last sign is escaped. The other way round, the cut could fall inside an entity and leave
  // broken markup.
  EXPECT_EQ(bt::label_parts_preview({"text"}, "Revenue <Q1>", "", ""),
            line("#444", "500", "Rev...1&gt;"));
}

// ---- Data label modules ----

struct LabelRequest {
  Value document;
  Target target;
  std::vector<Value> selection;
  SceneFacts facts;
  // The context is built anew on each call, so a test can change the document, the target or the
  // facts and ask again without setting up a second request.
  std::vector<Value> modules() const {
    return bt::data_label_modules(Context{document, target, selection, facts}, target);
  }
};

Target label_target(AttrMap attrs, std::string text = "") {
  Target t;
  t.attrs = std::move(attrs);
  t.text = std::move(text);
  return t;
}

// The headings are compared as one text before modules are read by position. Tests that use a
// fatal check on it can't go on to index into a list that is too short.
std::string labels_of(const std::vector<Value>& modules) {
  std::string out;
  for (const Value& m : modules) out += (out.empty() ? "" : ",") + m["label"].get<std::string>();
  return out;
}

// The standard form offers all style buttons and a choice of parts, while the pie form leaves both
// out. In either form the text module comes first, followed by a number format module for each
// part that isn't text.
TEST(BarToolbarDataLabels, StandardAndPieVariants) {
  LabelRequest plain{
      json(R"({"chartType":"clusteredBar"})"), label_target({{"data-series-index", "0"}}), {}, {}};
  auto m = plain.modules();
  ASSERT_EQ(labels_of(m), "Text,Absolute Format");
  const Value& text = m[0]["config"];
  EXPECT_EQ(text["fontFamily"], "Arial");
  EXPECT_EQ(text["fontSize"], 11);
  EXPECT_EQ(text["labelText"], "");
  EXPECT_EQ(text["displayType"], "absolute");
  // The three flags are joined so that one check fails when any of them is set. For a label with
  // nothing stored, all of them must be off.
  EXPECT_FALSE(text["isBold"].get<bool>() || text["isItalic"].get<bool>() ||
               text["isUnderline"].get<bool>());
  EXPECT_EQ(plv_json::dump(text["controls"]["keyOrder"]),
            R"(["labelText","fontFamily","fontSize","bold","italic","underline","displayType"])");
  EXPECT_EQ(text["controls"]["displayType"]["options"].size(), 9u);
  EXPECT_EQ(text["controls"]["displayType"]["options"][3]["value"], "absolute|percentage");

  LabelRequest mixed{
      json(
          R"({"chartType":"stackedBar","annotations":{"dataLabels":{"labelParts":["percentage","text","absolute"]}}})"),
      label_target({}),
      {},
      {}};
  m = mixed.modules();
  EXPECT_EQ(labels_of(m), "Text,Percentage Format,Absolute Format");
  // The stored order of the parts is kept and joined with bars. The text part has no number, so it
  // adds no format module, and the two others keep their order in the list above.
  EXPECT_EQ(m[0]["config"]["displayType"], "percentage|text|absolute");

  // Bold by the selection: an override and the shared weight agree.
  const char* bold_doc =
      R"({"chartType":"waterfall","annotations":{"dataLabels":{"fontWeight":"bold"}},
      "waterfall":{"overrides":{"2":{"total":{"dataLabel":{"fontWeight":"bold","textLabel":" Hi "}}}}}})";
  // The first selected label is bold through its own override. The second, dataLabel-1-0, has no
  // override and takes the shared bold, so both agree and the button shows as pressed.
  LabelRequest bold{json(bold_doc),
                    label_target({{"data-column-index", "2"}, {"data-series-index", "total"}}),
                    {json(R"({"key":"dataLabel-2-total"})"), json(R"({"key":"dataLabel-1-0"})")},
                    {}};
  m = bold.modules();
  EXPECT_TRUE(m[0]["config"]["isBold"].get<bool>());
  // The edit field keeps the blanks around the text as stored, because it shows what is in the
  // document. The trimming applies to the previews alone.
  EXPECT_EQ(m[0]["config"]["labelText"], " Hi ");
  EXPECT_EQ(m[0]["config"]["displayType"], "text|absolute");
  // The previews show the trimmed cell text.
  EXPECT_NE(
      m[0]["config"]["controls"]["displayType"]["options"][2]["label"].get<std::string>().find(
          ">Hi</div>"),
      std::string::npos);
  // Taking away the shared weight leaves the second label normal and the first one bold. They no
  // longer agree and no shared value is left to decide, so the button is off.
  bold.document["annotations"]["dataLabels"] = Value::object();
  EXPECT_FALSE(bold.modules()[0]["config"]["isBold"].get<bool>());

  LabelRequest pie{
      json(R"({"chartType":"pie","annotations":{"dataLabels":{"labelParts":["text","percentage"]}},
      "bar":{"series":[{"overrides":[{"dataLabel":{"textLabel":"x","fontWeight":"bold"}}]}]}})"),
      label_target({}),
      {json(R"({"key":"dataLabel-0-0"})")},
      {}};
  m = pie.modules();
  EXPECT_EQ(labels_of(m), "Text,Percentage Format");
  EXPECT_FALSE(m[0]["config"].contains("displayType"));
  // The selected cell does have a bold override, but it belongs to the bar store and the pie form
  // has no bold button, so the flag must stay off.
  EXPECT_FALSE(m[0]["config"]["isBold"].get<bool>());
  EXPECT_EQ(plv_json::dump(m[0]["config"]["controls"]["keyOrder"]),
            R"(["labelText","fontFamily","fontSize"])");
}

// Line labels look first in the override of the point, then in the settings of the series. The
// unreadable series index "x" falls back to series 0, which is how the entries under "0" are found
// here.
TEST(BarToolbarDataLabels, LineAndScatterVariants) {
  LabelRequest line{
      json(R"({"chartType":"line","line":{"dataLabels":{"overrides":{"0":{"3":{"fontColor":null}}},
      "series":{"0":{"fontColor":"red","fontSize":9}}}}})"),
      label_target({{"data-series-index", "x"}, {"data-column-index", "3"}}, "41"),
      {},
      {}};
  auto m = line.modules();
  ASSERT_EQ(labels_of(m), "Text,Number Format");
  EXPECT_EQ(m[0]["config"]["fontColor"], "rgba(0,0,0,1)");  // the override's null decides
  // The override has no font size at all, so the 9 of the series is used. That differs from the
  // colour above, where a stored null stops the search and leads to the default instead of the red
  // of the series.
  EXPECT_EQ(m[0]["config"]["fontSize"], 9);
  EXPECT_EQ(plv_json::dump(m[0]["config"]["controls"]["keyOrder"]),
            R"(["fontFamily","fontSize","fontColor","resetFontColor"])");
  const Value& number = m[1]["config"];
  EXPECT_EQ(number["formatString"], "41");  // no number: the label's own text
  EXPECT_TRUE(number["originalDataValue"].is_null());
  EXPECT_TRUE(number["currentSourceId"].is_null());
  EXPECT_TRUE(number["linkedDisplayLabel"].is_null());
  EXPECT_EQ(number["currentMode"], "custom");
  EXPECT_EQ(number["linkedSources"][0]["id"], "primaryRangeAxis");
  // The same request gets a readable number, and the preview changes from the label's own text to
  // the formatted 1,500.
  line.target.attrs["data-value-original"] = "1500";
  EXPECT_EQ(line.modules()[1]["config"]["formatString"], "1,500");

  // A combination chart's line series takes the line form, its bars the
  // standard one.
  LabelRequest combo{json(R"({"chartType":"combo"})"), label_target({}), {}, {}};
  // The chart type is the same for both calls, so the kind of the enclosing group alone decides
  // which form a combination chart's label takes.
  combo.target.ancestors.group_kind = "line";
  EXPECT_EQ(labels_of(combo.modules()), "Text,Number Format");
  combo.target.ancestors.group_kind = "bar";
  EXPECT_EQ(labels_of(combo.modules()), "Text,Absolute Format");

  LabelRequest scatter{
      json(R"({"chartType":"scatter","annotations":{"dataLabels":{"fontSize":8}}})"),
      label_target({{"data-column-index", "-2"}}),
      {},
      {}};
  scatter.facts.font_families = {"Arial", "Verdana"};
  m = scatter.modules();
  ASSERT_EQ(labels_of(m), "Data Label");
  const Value& c = m[0]["config"];
  // The point index -2 is raised to 0, and the identity uses the raised index too, so the two
  // can't point at different labels.
  EXPECT_EQ(c["pointIndex"], 0);
  EXPECT_EQ(c["identity"], "scatterDataLabel-0");
  EXPECT_EQ(c["fontSize"], 8);
  EXPECT_EQ(plv_json::dump(c["labelContent"]), R"(["name"])");
  // There is no override for point 0, so there is nothing to reset. Once point 4 gets its own
  // entry below, the same control is enabled and the size of 14 replaces the shared 8.
  EXPECT_TRUE(c["controls"]["resetAll"]["disabled"].get<bool>());
  EXPECT_EQ(plv_json::dump(c["controls"]["fontFamily"]["options"]), R"(["Arial","Verdana"])");
  EXPECT_EQ(c["controls"]["fontSize"]["max"], 48);
  scatter.document["scatter"] =
      json(R"({"dataLabels":{"overrides":{"4":{"fontSize":14}}},"labelContent":["name","x"]})");
  // The attribute has to follow the new document: with the old -2 the label would still read as
  // point 0 and miss the override stored for point 4.
  scatter.target.attrs["data-column-index"] = "4";
  const Value o = scatter.modules()[0]["config"];
  EXPECT_EQ(o["fontSize"], 14);
  EXPECT_FALSE(o["controls"]["resetAll"]["disabled"].get<bool>());
  EXPECT_EQ(plv_json::dump(o["labelContent"]), R"(["name","x"])");
}

// ---- Total and level-line labels ----

std::string total_text(const char* document, std::vector<const char*> keys) {
  // The label carries "n/a" both as its value and as its text, so no number plays a part in these
  // style checks. Each key becomes one selected element, and an empty list means that nothing is
  // selected.
  LabelRequest r{json(document), label_target({{"data-value-original", "n/a"}}, "n/a"), {}, {}};
  for (const char* k : keys) r.selection.push_back(Value::object({{"key", k}}));
  const auto m =
      bt::total_label_modules(Context{r.document, r.target, r.selection, r.facts}, r.target);
  EXPECT_EQ(labels_of(m), "Text,Number Format");
  const Value& c = m[0]["config"];
  return plv_json::dump(c["fontFamily"]) + " " + plv_json::dump(c["fontSize"]) + " " +
         c["fontColor"].get<std::string>() + (c["isBold"].get<bool>() ? " bold" : "") +
         (c["isItalic"].get<bool>() ? " italic" : "") +
         (c["isUnderline"].get<bool>() ? " underline" : "");
}

// A style that all selected labels share wins over the stored common style, as with the two
// underlined labels against "none". When they differ, as with one italic label and one plain one,
// the common style decides. An override of 0 or an empty text isn't an object and is passed over,
// so the common italic shows. In the two-index row, the bold of the inner entry beats the normal
// of its column.
TEST(BarToolbarLabelModules, TotalLabelsShowWhatTheSelectionShares) {
  EXPECT_EQ(total_text(R"({})", {"totalLabel-0"}), "\"Arial\" 11 black");
  EXPECT_EQ(total_text(R"({"annotations":{"totals":{"fontWeight":"700","fontSize":9}}})",
                       {"totalLabel-0"}),
            "\"Arial\" 9 black bold");
  EXPECT_EQ(total_text(R"({"annotations":{"totals":{"fontColor":"#FF0000"}}})", {}),
            "\"Arial\" 11 #ff0000");
  EXPECT_EQ(total_text(R"({"annotations":{"totals":{"overrides":{"1":{"fontStyle":"italic"}}}}})",
                       {"totalLabel-1", "totalLabel-2"}),
            "\"Arial\" 11 black");
  EXPECT_EQ(
      total_text(
          R"({"annotations":{"totals":{"textDecoration":"none","overrides":{"1":{"textDecoration":"underline"},
      "2":{"textDecoration":"underline"}}}}})",
          {"totalLabel-1", "totalLabel-2"}),
      "\"Arial\" 11 black underline");
  EXPECT_EQ(
      total_text(R"({"annotations":{"totals":{"fontStyle":"italic","overrides":{"1":0,"2":""}}}})",
                 {"totalLabel-1", "totalLabel-2"}),
      "\"Arial\" 11 black italic");
  // Two indices: the column's entry, then its series' member.
  EXPECT_EQ(
      total_text(
          R"({"annotations":{"totals":{"overrides":{"2":{"1":{"fontWeight":"bold"},"fontWeight":"normal"}}}}})",
          {"totalLabel-2-1"}),
      "\"Arial\" 11 black bold");
  // The selected key belongs to a data label, so it doesn't count as a selected total, and the
  // common bold is shown.
  EXPECT_EQ(total_text(R"({"annotations":{"totals":{"fontWeight":"bold"}}})", {"dataLabel-0-0"}),
            "\"Arial\" 11 black bold");

  // The number format: the total labels' own, linked to the Y-axis here.
  const Value d = json(
      R"({"annotations":{"totals":{"numberFormat":{"mode":"linked","source":"primaryRangeAxis"}}},
      "axes":{"left":{"id":"primaryRange"}}})");
  const Target t = label_target({{"data-value-original", "n/a"}}, "n/a");
  const std::vector<Value> sel;
  const SceneFacts f;
  const Value n = bt::total_label_modules(Context{d, t, sel, f}, t)[1]["config"];
  EXPECT_EQ(n["currentMode"], "linked");
  EXPECT_EQ(n["linkedDisplayLabel"], "Linked: Y-axis");
  EXPECT_EQ(n["formatString"], "n/a");  // no number: the label's own text
  EXPECT_EQ(n["identity"], "totalLabel");
  // The totals can follow the axis or the data labels. The data labels don't follow the totals in
  // this document, so nothing here would form a circle.
  EXPECT_EQ(n["linkedSources"][1]["id"], "dataLabels");
}

TEST(BarToolbarLabelModules, LevelLineLabels) {
  const std::vector<Value> sel;
  SceneFacts f;
  f.font_families = {"Arial"};
  const Target t;
  // The document is parsed inside the call and gone afterwards, while the modules come back by
  // value and can be read for as long as the caller keeps them.
  auto modules = [&](const char* document, const char* id) {
    const Value d = json(document);
    return bt::level_line_label_modules(Context{d, t, sel, f}, id);
  };
  // A level line needs a stored entry that is an object. An unknown id, a 0 and a null each give
  // an empty list, and no half-filled label form.
  EXPECT_TRUE(modules(R"({"annotations":{"levelLines":{"a":{}}}})", "b").empty());
  EXPECT_TRUE(modules(R"({"annotations":{"levelLines":{"a":0}}})", "a").empty());
  EXPECT_TRUE(modules(R"({"annotations":{"levelLines":{"a":null}}})", "a").empty());

  auto m = modules(
      R"({"axes":{"left":{"id":"primaryRange"}},"annotations":{"levelLines":{"a":{"value":12}}}})",
      "a");
  ASSERT_EQ(labels_of(m), "Label,Number Format");
  EXPECT_EQ(m[0]["config"]["fontFamily"], "Arial");
  EXPECT_EQ(m[0]["config"]["fontSize"], 10);
  EXPECT_EQ(m[0]["config"]["fontColor"], "#000000");
  EXPECT_EQ(m[0]["config"]["identity"], "level-line-label-a");
  // No stored spec: linked to the value axis, its custom format the axis's.
  const Value& n = m[1]["config"];
  EXPECT_EQ(n["currentMode"], "linked");
  EXPECT_EQ(n["formatString"], "Linked: Y-axis");
  EXPECT_EQ(n["linkedDisplayLabel"], "Linked: Y-axis");
  EXPECT_EQ(plv_json::dump(n["originalDataValue"]), "12");
  // With no format stored for this line, the current format must equal the one taken from the
  // axis, so a switch to custom starts from what is on screen.
  EXPECT_EQ(n["currentFormat"], n["effectiveFormat"]);
  EXPECT_EQ(n["linkedSources"].size(), 3u);

  // Assigning to m discards the modules that n refers into, so n must not be read below this
  // point.
  m = modules(
      R"({"annotations":{"levelLines":{"fontFamily":"Verdana","a":{"labelFontSize":0,"labelFontColor":"",
      "value":12.5,"labelNumberFormatSpec":{"mode":"custom","customFormat":{"decimalPlaces":2}}}}}})",
      "a");
  // The line has no font of its own and takes the one stored beside the lines. A size of 0 is kept
  // as a stored value, while an empty colour text counts as missing and gives the default black.
  EXPECT_EQ(m[0]["config"]["fontFamily"], "Verdana");
  EXPECT_EQ(m[0]["config"]["fontSize"], 0);
  EXPECT_EQ(m[0]["config"]["fontColor"], "#000000");
  EXPECT_EQ(m[1]["config"]["currentMode"], "custom");
  EXPECT_TRUE(m[1]["config"]["currentSourceId"].is_null());
  EXPECT_EQ(m[1]["config"]["formatString"], "12.50");
  EXPECT_EQ(plv_json::dump(m[1]["config"]["originalDataValue"]), "12.5");
  m = modules(
      R"({"annotations":{"levelLines":{"a":{"labelNumberFormatSpec":{"mode":"custom","customFormat":{}}}}}})",
      "a");
  // This line stores no value at all, which counts as 0 and is previewed with an empty format.
  EXPECT_EQ(m[1]["config"]["formatString"], "0");
}

// ---- Date formats ----

std::vector<std::string> previews(const char* labels, const char* text,
                                  std::map<std::string, std::string, std::less<>> values,
                                  std::string first = "") {
  // The map leads from a label's displayed text to its stored value, and the first value is used
  // when the text isn't in the map. Leaving both empty tests a label without any date behind it.
  SceneFacts f;
  f.label_values = std::move(values);
  f.first_label_value = std::move(first);
  const Value m = bt::date_format_module(json(labels), "bottom", text, f);
  EXPECT_EQ(m["type"], "dateFormat");
  // The config holds the options in two places, and they must be identical. After this check it is
  // enough to read one of them.
  EXPECT_EQ(m["config"]["dateFormatOptions"], m["config"]["controls"]["dateFormat"]["options"]);
  std::vector<std::string> out;
  for (const Value& o : m["config"]["dateFormatOptions"])
    out.push_back(o["label"].get<std::string>());
  return out;
}

TEST(BarToolbarDateFormat, PatternsPreviewTheLabelsDate) {
  // The label "Dec 23" could be taken for the 23rd of December, but the map says it stands for
  // 2023-12-09. The previews must show day 9 and year 2023, which proves that the stored value is
  // used and not the label.
  const auto dec = previews("{}", "Dec 23", {{"Dec 23", "2023-12-09"}});
  ASSERT_EQ(dec.size(), 21u);
  EXPECT_EQ(dec[0], "Spreadsheet format");
  EXPECT_EQ(dec[1], "Dec 9, 2023");
  EXPECT_EQ(dec[7], "12/09/23");
  EXPECT_EQ(dec[10], "09/12/2023");
  EXPECT_EQ(dec[17], "2023-Q4");
  EXPECT_EQ(dec[19], "Q4 '23");
  EXPECT_EQ(dec[20], "2023");
  // The full list for one date, in menu order. Day 5 and month 3 differ and have one digit each,
  // so mixed-up fields or a missing leading zero would show. March falls in the first quarter.
  const std::vector<std::string> all = {"Spreadsheet format",
                                        "Mar 5, 2024",
                                        "March 5, 2024",
                                        "5 Mar 2024",
                                        "5 March 2024",
                                        "Mar 5",
                                        "03/05/2024",
                                        "03/05/24",
                                        "3/5/2024",
                                        "3/5/24",
                                        "05/03/2024",
                                        "2024-03-05",
                                        "Mar 24",
                                        "Mar '24",
                                        "Mar 2024",
                                        "March 24",
                                        "March 2024",
                                        "2024-Q1",
                                        "Q1 2024",
                                        "Q1 '24",
                                        "2024"};
  EXPECT_EQ(previews("{}", "not mapped", {}, "2024-03-05-extra"),
            all);  // the first value, a fourth piece ignored
  // Years below 1000 lose their leading zero in the long form, giving 999, while the short form
  // takes the last two digits, giving 99.
  EXPECT_EQ(previews("{}", "x", {}, "0999-01-02")[8], "1/2/999");
  EXPECT_EQ(previews("{}", "x", {}, "0999-01-02")[12], "Jan 99");
  // No date: the patterns themselves, or "Invalid Date" for "invalid".
  for (const char* sample :
       {"2024-13-01", "2024-03", "Q1 2024", "2024-03-05T00:00", "-2024-03-05"}) {
    // Each sample fails in a different way: a month of 13, a missing day, a quarter, a time stuck
    // to the day and an empty first piece. The last two differ from "2024-03-05-extra" above,
    // where the first three pieces are good and the rest is ignored.
    const auto p = previews("{}", "x", {}, sample);
    EXPECT_EQ(p[5], "MMM D") << sample;
    EXPECT_EQ(p[20], "YYYY") << sample;
  }
  EXPECT_EQ(previews("{}", "x", {})[1], "MMM D, YYYY");
  // The stored word "invalid" is treated differently from other unreadable values: it gives a
  // fixed notice where they show the pattern.
  EXPECT_EQ(previews("{}", "x", {{"x", "invalid"}})[20], "Invalid Date");

  SceneFacts f;
  // The date flag is read the way JavaScript reads truth, so the text "false" counts as on and 0
  // counts as off. When it is on and the format is empty, the first date pattern is used. When it
  // is off, the stored format is ignored.
  struct Row {
    const char* labels;
    const char* current;
  } rows[] = {{"{}", "Spreadsheet format"},
              {R"({"dateFormat":{"format":"YYYY","treatAsDate":true}})", "YYYY"},
              {R"({"dateFormat":{"format":"","treatAsDate":true}})", "MMM D, YYYY"},
              {R"({"dateFormat":{"format":"YYYY","treatAsDate":"false"}})", "YYYY"},
              {R"({"dateFormat":{"format":"YYYY","treatAsDate":0}})", "Spreadsheet format"}};
  for (const Row& r : rows) {
    const Value m = bt::date_format_module(json(r.labels), "left", "shown", f);
    EXPECT_EQ(m["config"]["currentFormat"], r.current) << r.labels;
    EXPECT_EQ(m["config"]["displayedLabelText"], "shown");
    EXPECT_EQ(m["config"]["identity"], "axisLabel-left");
  }
}

// ---- Axis labels ----

struct AxisRequest {
  // The text is borrowed and not copied, so it must stay alive until modules() has run. The last
  // four fields have defaults, and rows fill them by position, so changing their order would break
  // those rows.
  const char* document;
  const char* side;
  std::vector<const char*> keys = {};
  AttrMap attrs = {};
  std::optional<std::string> scale = std::nullopt;
  std::vector<Value> modules() const {
    Value d = json(document);
    Target t;
    // The side isn't passed as an argument. The code under test has to find it in the class name,
    // which is the same route a real target takes.
    t.classes = {"contextMenu", std::string("contextMenu-axisLabel-") + side};
    t.attrs = attrs;
    std::vector<Value> sel;
    for (const char* k : keys) sel.push_back(Value::object({{"key", k}}));
    SceneFacts f;
    f.category_scale = scale;
    return bt::axis_label_modules(Context{d, t, sel, f}, t);
  }
};

std::string types_of(const std::vector<Value>& modules) {
  std::string out;
  for (const Value& m : modules) out += (out.empty() ? "" : ",") + m["type"].get<std::string>();
  return out;
}

// The axis with the category scale gets the date and overflow modules, and the value axis a number
// format. On a vertical chart the category axis is the bottom one, and the position module appears
// there too.
TEST(BarToolbarAxisLabels, ModulesByAxisAndScale) {
  const char* column =
      R"({"chartType":"clusteredBar","axes":{"left":{"id":"primaryRange"},"right":{"id":"secondaryRange",
      "labels":{"numberFormat":{"customFormat":{"decimalPlaces":1}}}},"bottom":{"id":"domain","scaleType":"band"}}})";
  auto m = AxisRequest{column, "left"}.modules();
  ASSERT_EQ(types_of(m), "text,numberFormat");
  EXPECT_EQ(m[1]["config"]["identity"], "axisLabel-left");
  EXPECT_EQ(plv_json::dump(m[1]["config"]["linkedSources"][0]["id"]), "\"dataLabels\"");
  m = AxisRequest{column, "right"}.modules();
  ASSERT_EQ(types_of(m), "text,numberFormat");
  // The right axis stores a custom format without naming a mode, and the mode must still come out
  // as custom. Unlike the left axis, it has no link choices.
  EXPECT_EQ(m[1]["config"]["currentMode"], "custom");
  EXPECT_EQ(plv_json::dump(m[1]["config"]["linkedSources"]), "[]");
  EXPECT_EQ(plv_json::dump(m[1]["config"]["currentFormat"]), R"({"decimalPlaces":1})");
  m = AxisRequest{column, "bottom"}.modules();
  ASSERT_EQ(types_of(m), "text,dateFormat,overflowStrategy,axisLabelPosition");
  EXPECT_EQ(m[2]["config"]["currentValue"], "Alternating Stacked");
  EXPECT_EQ(m[3]["config"]["currentValue"], "Below Axis Line");

  // Turning the chart swaps the roles: the bottom axis now carries the numbers and the left one
  // the categories. Labels on the left can't be staggered in rows, so their overflow default is
  // Wrap, and the position module is left out.
  const char* horizontal =
      R"({"chartType":"clusteredBar","orientation":"horizontal","axes":{"bottom":{"id":"primaryRange"},
      "left":{"scaleType":"band"}}})";
  EXPECT_EQ(types_of(AxisRequest{horizontal, "bottom"}.modules()), "text,numberFormat");
  m = AxisRequest{horizontal, "left"}.modules();
  ASSERT_EQ(types_of(m), "text,dateFormat,overflowStrategy");
  EXPECT_EQ(m[2]["config"]["controls"]["overflowStrategy"]["options"][0]["value"], "None");
  EXPECT_EQ(m[2]["config"]["currentValue"], "Wrap");

  // Stored names must match exactly, so "WRAP" and the number 1 both fall back to the default
  // overflow. An empty or unknown position such as "middle" falls back to Below Axis Line.
  struct Fit {
    const char* labels;
    const char* overflow;
    const char* position;
  } fits[] = {{R"({"fitMechanism":"WRAP"})", "Alternating Stacked", "Below Axis Line"},
              {R"({"fitMechanism":1})", "Alternating Stacked", "Below Axis Line"},
              {R"({"fitMechanism":"rotation","position":"chart-top"})", "Rotation", "Above Chart"},
              {R"({"fitMechanism":"wrap","position":""})", "Wrap", "Below Axis Line"},
              {R"({"position":"middle"})", "Alternating Stacked", "Below Axis Line"},
              {R"({"position":"bottom"})", "Alternating Stacked", "Chart Bottom"}};
  for (const Fit& f : fits) {
    // The text is built in a named string because the request keeps just a pointer to it. Built
    // inside the request itself, it would be gone before the modules are asked for in a later
    // statement.
    const std::string d =
        std::string(R"({"axes":{"bottom":{"scaleType":"point","labels":)") + f.labels + "}}}";
    m = AxisRequest{d.c_str(), "bottom"}.modules();
    ASSERT_EQ(types_of(m), "text,dateFormat,overflowStrategy,axisLabelPosition") << f.labels;
    EXPECT_EQ(m[2]["config"]["currentValue"], f.overflow) << f.labels;
    EXPECT_EQ(m[3]["config"]["currentValue"], f.position) << f.labels;
  }
  // A linear category axis gets its own number format; not on a mekko.
  EXPECT_EQ(
      types_of(AxisRequest{R"({"chartType":"scatter"})", "bottom", {}, {}, "linear"}.modules()),
      "text,numberFormat,axisLabelPosition");
  EXPECT_EQ(types_of(AxisRequest{R"({"chartType":"mekko"})", "bottom", {}, {}, "linear"}.modules()),
            "text,axisLabelPosition");
  // Nor on a bar mekko: its columns' widths make the scale linear, but its
  // labels are the categories' names, which no number format changes.
  EXPECT_EQ(
      types_of(AxisRequest{R"({"chartType":"barMekko"})", "bottom", {}, {}, "linear"}.modules()),
      "text,axisLabelPosition");
  // A waterfall's bottom label ends with its column's type.
  m = AxisRequest{R"({"chartType":"waterfall"})", "bottom", {}, {{"data-label-index", "0"}}}
          .modules();
  EXPECT_EQ(types_of(m), "text,axisLabelPosition,waterfallColumn");
  EXPECT_EQ(m.back()["label"], "Column Type");
  EXPECT_EQ(m.back()["config"]["currentType"], "start");
  // Without data-label-index no column can be named, so the column type module is left out. It
  // isn't assumed to be the first column.
  EXPECT_EQ(types_of(AxisRequest{R"({"chartType":"waterfall"})", "bottom"}.modules()),
            "text,axisLabelPosition");
  // No side: no module.
  Target none;
  // The class marks an axis label but ends before the side, so no axis can be looked up.
  none.classes = {"contextMenu-axisLabel"};
  const Value d = Value::object();
  const std::vector<Value> sel;
  const SceneFacts f;
  EXPECT_TRUE(bt::axis_label_modules(Context{d, none, sel, f}, none).empty());
}

TEST(BarToolbarAxisLabels, TextStyleOfTheSelection) {
  // Reads one flag of the text module, which comes first in every axis list. The flag is copied
  // out within the return statement, before the temporary modules are destroyed.
  auto bold = [](const char* document, const char* side, std::vector<const char*> keys,
                 const char* prop = "isBold") {
    return AxisRequest{document, side, std::move(keys)}.modules()[0]["config"][prop].get<bool>();
  };
  // Only the exact text "bold" is bold on an axis.
  EXPECT_FALSE(bold(R"({"axes":{"left":{"labels":{"fontWeight":"700"}}}})", "left", {}));
  // This is stricter than for total labels, where a stored "700" shows as bold. A change to the
  // shared normalizing must not reach the axis labels.
  EXPECT_TRUE(bold(R"({"axes":{"left":{"labels":{"fontWeight":"bold"}}}})", "left", {}));
  const char* both =
      R"({"axes":{"bottom":{"labels":{"overrides":{"byIndex":{"0":{"fontWeight":"bold"},
      "1":{"fontWeight":"bold"}}}}}}})";
  // The key holds the side, the index and then the label's text. The category axis looks up by
  // index, so entries 0 and 1 are found whatever Q1 and Q2 say.
  EXPECT_TRUE(bold(both, "bottom", {"axisLabel-bottom-0-Q1", "axisLabel-bottom-1-Q2"}));
  const char* one =
      R"({"axes":{"bottom":{"labels":{"overrides":{"byIndex":{"0":{"fontWeight":"bold"}}}}}}})";
  // The second label has no entry and the axis has no common weight, so the selection is mixed and
  // the button is off.
  EXPECT_FALSE(bold(one, "bottom", {"axisLabel-bottom-0-Q1", "axisLabel-bottom-1-Q2"}));
  // Labels on two sides: the axis-level style.
  EXPECT_FALSE(bold(both, "bottom", {"axisLabel-bottom-0-Q1", "axisLabel-left-1-5"}));
  // A value axis looks its labels up by value, dashes kept.
  const char* by_value =
      R"({"axes":{"left":{"labels":{"overrides":{"byValue":{"1,000":{"fontStyle":"italic"},
      "-5":{"fontStyle":"italic"}}}}}}})";
  // The value is what follows the index, so "1,000" is looked up and the index 3 plays no part.
  // The thousands comma belongs to the stored key and must not be removed.
  EXPECT_TRUE(bold(by_value, "left", {"axisLabel-left-3-1,000"}, "isItalic"));
  // The second of the two dashes is the minus sign. Splitting at every dash would give an empty
  // value and a 5, and the entry "-5" would be missed.
  EXPECT_TRUE(bold(by_value, "left", {"axisLabel-left-0--5"}, "isItalic"));
  // The top axis stores nothing but a colour, so the size of 12 is the axis labels' own default.
  // Data and total labels start from 11.
  const auto m =
      AxisRequest{R"({"axes":{"top":{"labels":{"fontColor":" RED "}}}})", "top"}.modules();
  EXPECT_EQ(m[0]["config"]["fontColor"], " RED ");  // copied, not normalised
  EXPECT_EQ(m[0]["config"]["fontSize"], 12);
  EXPECT_EQ(plv_json::dump(m[0]["config"]["controls"]["keyOrder"]),
            R"(["fontFamily","fontSize","bold","italic","underline","fontColor"])");
}

}  // namespace bar_toolbars_test
