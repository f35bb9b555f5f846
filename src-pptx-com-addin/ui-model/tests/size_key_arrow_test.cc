// The size key's toolbar modules and the numbers and preview cards of an
// annotation arrow's label choices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/menus/bar_toolbars.h"
#include "plv_pptx_ui_model/menus/context.h"
#include "plv_pptx_ui_model/menus/toolbar.h"

namespace size_key_arrow_test {

using plv_json::Value;
namespace bt = plv_pptx_ui_model::menus::bar_toolbars;
namespace tb = plv_pptx_ui_model::menus::toolbar;
using plv_pptx_ui_model::menus::Context;
using plv_pptx_ui_model::menus::SceneFacts;
using plv_pptx_ui_model::menus::Target;

Value json(const char* text) { return plv_json::must_parse(text); }

// A null part stands for the whole key: it gets the main class and no data-part attribute.
Target part_target(const char* part) {
  Target t;
  t.classes = {"contextMenu", part ? "contextMenu-sizekey-part" : "contextMenu-sizekey-main"};
  if (part) t.attrs["data-part"] = part;
  return t;
}

std::vector<Value> key_modules(const char* document, const char* part,
                               std::vector<double> automatic = {}) {
  const Value doc = json(document);
  SceneFacts facts;
  facts.size_key_values = std::move(automatic);
  const Target target = part_target(part);
  const std::vector<Value> selection;
  // The target is passed twice, once inside the context and once as the element whose modules are
  // wanted.
  return bt::size_key_modules(Context{doc, target, selection, facts}, target);
}

// Values come back as JSON text, so strings keep their quotes, and a missing key reads absent
// while a stored null reads null.
std::string at(const Value& v, const char* key) {
  const Value* m = plv_json::find(v, key);
  return m ? plv_json::dump(*m) : "absent";
}

TEST(SizeKeyModules, KeySettingsAndTheirDefaults) {
  struct Case {
    const char* document;
    const char* key;
    const char* expected;
  };
  // Some defaults hang on other settings: the title sits beside a wide horizontal key but above a
  // compact or vertical one. A compact key shows labels by leader even when below is stored.
  // Unusable values count as missing, so the title 7 becomes empty and the width given as text
  // becomes 1, whereas the number -2 is clamped to 0. Only false hides the title; null doesn't.
  // Stored values are joined as JSON, so the text 20 keeps its quotes.
  const Case cases[] = {
      {"{}", "mode", R"("wide")"},
      {"{}", "orientation", R"("horizontal")"},
      {"{}", "titlePosition", R"("beside")"},
      {"{}", "labelPosition", R"("beside")"},
      {"{}", "titleVisible", "true"},
      {"{}", "title", R"("")"},
      {"{}", "values", R"("")"},
      {"{}", "gap", "0.9"},
      {"{}", "circleFill", R"("none")"},
      {"{}", "circleStroke", R"("#7f7f7f")"},
      {"{}", "circleStrokeWidth", "1"},
      {"{}", "titlePlaceholder", R"("Size")"},
      {R"({"sizeKey":{"mode":"compact","labelPosition":"below"}})", "labelPosition", R"("leader")"},
      {R"({"sizeKey":{"mode":"compact"}})", "titlePosition", R"("above")"},
      {R"({"sizeKey":{"mode":"compact","titlePosition":"beside"}})", "titlePosition",
       R"("beside")"},
      {R"({"sizeKey":{"orientation":"vertical"}})", "titlePosition", R"("above")"},
      {R"({"sizeKey":{"titlePosition":"left"}})", "titlePosition", R"("beside")"},
      {R"({"sizeKey":{"labelPosition":"below"}})", "labelPosition", R"("below")"},
      {R"({"sizeKey":{"values":[10,"20",null]}})", "values", R"("10, \"20\", null")"},
      {R"({"sizeKey":{"circles":{"strokeWidth":-2}}})", "circleStrokeWidth", "0"},
      {R"({"sizeKey":{"circles":{"strokeWidth":"2"}}})", "circleStrokeWidth", "1"},
      {R"({"sizeKey":{"circles":{"fill":"","stroke":null}}})", "circleFill", R"("none")"},
      {R"({"sizeKey":{"circles":{"fill":"#abc"}}})", "circleFill", R"("#abc")"},
      {R"({"sizeKey":{"titleVisible":null}})", "titleVisible", "true"},
      {R"({"sizeKey":{"titleVisible":false}})", "titleVisible", "false"},
      {R"({"sizeKey":{"title":7}})", "title", R"("")"},
      {R"({"sizeKey":"wide"})", "mode", R"("wide")"},
      {R"({"seriesData":[["n","x","y","Population"]]})", "titlePlaceholder", R"("Population")"},
      {R"({"seriesData":[["n","x","y",0]]})", "titlePlaceholder", R"("Size")"},
      {R"({"seriesData":[["n","x","y"]]})", "titlePlaceholder", R"("Size")"},
      {R"({"seriesData":[["n","x","y",42]]})", "titlePlaceholder", R"("42")"},
  };
  // The title placeholder comes from the fourth cell of the header row of seriesData: 42 turns
  // into text, while 0 or a missing cell gives Size.
  for (const Case& c : cases) {
    const auto modules = key_modules(c.document, nullptr);
    // Stops the test before modules[0] is read from an empty vector.
    ASSERT_FALSE(modules.empty());
    EXPECT_EQ(at(modules[0]["config"], c.key), c.expected) << c.document << " " << c.key;
  }
}

TEST(SizeKeyModules, ModulesByPartAndTheirTextStyles) {
  struct Case {
    const char* part;
    const char* labels;
    const char* config_part;
  };
  // The first module depends on the part, and circles gets no text or number format at all. The
  // legend part and no part both mean the whole key, and their config reports the part as key.
  const Case cases[] = {
      {"title", "Title,Text", "title"},
      {"circles", "Circles", "circles"},
      {"labels", "Values,Text,Number Format", "labels"},
      {"legend", "Size key,Text,Number Format", "key"},
      {nullptr, "Size key,Text,Number Format", "key"},
  };
  for (const Case& c : cases) {
    std::string labels;
    for (const Value& m : key_modules("{}", c.part))
      labels += (labels.empty() ? "" : ",") + m["label"].get<std::string>();
    EXPECT_EQ(labels, c.labels) << (c.part ? c.part : "none");
    EXPECT_EQ(key_modules("{}", c.part)[0]["config"]["part"], c.config_part);
  }
  // A part attribute counts only on a part element.
  Target main = part_target(nullptr);
  // The class still says main, so the attribute is ignored and the three modules of the whole key
  // come back instead of the single one for circles.
  main.attrs["data-part"] = "circles";
  const Value empty = json("{}");
  const std::vector<Value> none;
  EXPECT_EQ(bt::size_key_modules(Context{empty, main, none, SceneFacts{}}, main).size(), 3u);

  // Text styles are looked up from the narrowest place outwards: titleText or labelText, then
  // sizeKey.text, then legend.text, then a default. The title thus takes bold from titleText, red
  // from sizeKey.text and Georgia from the legend.
  const char* styled =
      R"({"legend":{"text":{"fontFamily":"Georgia"}},
          "sizeKey":{"text":{"fontColor":"red"},"titleText":{"fontWeight":"bold"},
                     "labelText":{"fontStyle":"italic","fontSize":0}}})";
  const Value title = key_modules(styled, "title")[1]["config"];
  EXPECT_EQ(at(title, "fontColor"), R"("red")");
  EXPECT_EQ(at(title, "isBold"), "true");
  EXPECT_EQ(at(title, "fontFamily"), R"("Georgia")");
  EXPECT_EQ(at(title, "identity"), R"("sizeKey-title")");
  // The whole key doesn't look into titleText or labelText, so the title's bold doesn't show and
  // the size is the default 11.
  const Value whole = key_modules(styled, nullptr)[1]["config"];
  EXPECT_EQ(at(whole, "isBold"), "false");
  EXPECT_EQ(at(whole, "fontSize"), "11");
  const Value labels = key_modules(styled, "labels")[1]["config"];
  EXPECT_EQ(at(labels, "isItalic"), "true");
  EXPECT_EQ(at(labels, "fontSize"), "11");  // a stored 0 is falsy
  EXPECT_EQ(at(labels, "identity"), R"("sizeKey-labels")");
  EXPECT_EQ(at(key_modules("{}", nullptr)[1]["config"], "fontColor"), R"("black")");
}

TEST(SizeKeyModules, NumberFormatPreviewsTheLargestAutomaticValue) {
  // The automatic values serve twice: all are listed in the placeholder, and 100, the largest,
  // becomes the sample number for the format preview.
  const auto automatic = key_modules("{}", "labels", {10, 50, 100});
  EXPECT_EQ(at(automatic[0]["config"], "valuesPlaceholder"), "\"Auto (10, 50, 100)\"");
  const Value& number = automatic[2]["config"];
  EXPECT_EQ(at(number, "originalDataValue"), "100");
  EXPECT_EQ(at(number, "identity"), R"("sizeKey-numberFormat")");
  EXPECT_EQ(at(number, "sectionLabel"), "absent");
  ASSERT_EQ(number["linkedSources"].size(), 1u);
  EXPECT_EQ(number["linkedSources"][0]["id"], "dataLabels");

  // Without automatic values the placeholder is plain Auto and the sample falls back to 1000,
  // which the $ prefix and one decimal place turn into $1,000.0.
  const auto none = key_modules(
      R"({"sizeKey":{"numberFormat":{"mode":"custom","customFormat":{"prefix":"$","decimalPlaces":1}}}})",
      nullptr);
  EXPECT_EQ(at(none[0]["config"], "valuesPlaceholder"), R"("Auto")");
  const Value& custom = none[2]["config"];
  EXPECT_EQ(at(custom, "originalDataValue"), "1000");
  EXPECT_EQ(at(custom, "currentMode"), R"("custom")");
  // A custom format isn't tied to another format, so its source is null.
  EXPECT_EQ(at(custom, "currentSourceId"), "null");
  EXPECT_EQ(at(custom, "formatString"), R"("$1,000.0")");
}

// ---- Arrow previews ----------------------------------------------------------

struct Chart {
  Value doc;
  SceneFacts facts;
  Target target;
  std::vector<Value> selection;
  // Builds from the members as they stand at the call, so a test can change the document, facts or
  // target and ask again.
  Context context() const { return Context{doc, target, selection, facts}; }
};

// rows holds one array per series with one cell per category. It has no header row or name column,
// unlike seriesData in a document.
Chart chart(const char* document, const char* rows) {
  Chart c{json(document), {}, {}, {}};
  std::vector<std::vector<Value>> table;
  for (const Value& row : json(rows)) {
    std::vector<Value> cells;
    for (const Value& cell : row) cells.push_back(cell);
    table.push_back(std::move(cells));
  }
  c.facts.series_values = std::move(table);
  return c;
}

// Six significant digits hide rounding noise from the growth calculation, so a rate a hair off 10
// still prints as 10. An empty optional prints as none, which differs from a computed 0.
std::string raw_text(const tb::ArrowRawValues& raw) {
  auto one = [](const std::optional<double>& v) {
    if (!v) return std::string("none");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", *v);
    return std::string(buf);
  };
  return one(raw.absolute) + " " + one(raw.percentage);
}

TEST(ArrowRawValues, DifferenceGrowthAndLevelArrows) {
  struct Case {
    const char* document;
    const char* rows;
    const char* arrow;
    const char* kind;
    // The absolute value, then the percentage in whole percent: 25 means 25%.
    const char* expected;
  };
  // From 40 to 50 is 10, or 10/40 = 25%. Totals add up a category's cells, with text that isn't a
  // number and null as 0: 30 + 10 = 40 down to 0 gives -40 and -100%. Growth is per period:
  // 121/100 over two periods is 1.21 to the power 1/2, so 10%. It has no rate when there are no
  // periods between the ends, when the start is 0 or when the end is negative.
  const Case cases[] = {
      // Between two bars of a clustered chart.
      {R"({"chartType":"clusteredBar"})", "[[40,1],[2,50]]",
       R"({"start":0,"end":1,"startSeries":0,"endSeries":1})", "difference", "10 25"},
      // Category totals on a stacked chart; a start of 0 has no infinite rate.
      {R"({"chartType":"stackedBar"})", "[[0,3],[0,4]]", R"({"start":0,"end":1})", "difference",
       "7 0"},
      {R"({"chartType":"stackedBar"})", "[[\" 30 \",\"x\"],[10,null]]", R"({"start":0,"end":1})",
       "difference", "-40 -100"},
      {R"({"chartType":"stackedBar"})", "[[100,110,121]]", R"({"start":0,"end":2})", "cagr",
       "none 10"},
      {R"({"chartType":"stackedBar"})", "[[100,121]]", R"({"start":1,"end":1})", "cagr",
       "none none"},
      {R"({"chartType":"stackedBar"})", "[[0,121]]", R"({"start":0,"end":1})", "cagr", "none none"},
      {R"({"chartType":"stackedBar"})", "[[100,-1]]", R"({"start":0,"end":1})", "cagr",
       "none none"},
      // Two series of one category: the periods are the bar positions apart.
      {R"({"chartType":"clusteredBar"})", "[[100],[110],[121]]",
       R"({"start":0,"end":0,"startSeries":0,"endSeries":2})", "cagr", "none 10"},
      // Level arrows: segment tops leave out cells of the other sign.
      {R"({"chartType":"stackedBar"})", "[[5],[-3],[4]]",
       R"({"anchorPoints":[{"columnIndex":0,"seriesIndex":0},{"columnIndex":0,"seriesIndex":2}]})",
       "level", "4 80"},
      {R"({"chartType":"clusteredBar"})", "[[5],[-3],[4]]",
       R"({"anchorPoints":[{"columnIndex":0,"seriesIndex":0},{"columnIndex":0,"seriesIndex":2}]})",
       "level", "-1 -20"},
      {R"({"chartType":"stackedBar100"})", "[[20],[30]]",
       R"({"anchorPoints":[{"columnIndex":0,"seriesIndex":0},{"columnIndex":0,"seriesIndex":1}]})",
       "level", "30 30"},
      {R"({"chartType":"stackedBar","annotations":{"levelLines":{"a":{"value":" 80 "}}}})",
       "[[20],[30]]", R"({"anchorPoints":[{"columnIndex":0},{"kind":"levelLine","lineId":"a"}]})",
       "level", "30 60"},
      // A negative stack is measured when nothing is above zero.
      {R"({"chartType":"stackedBar"})", "[[-2],[-3]]",
       R"({"anchorPoints":[{"columnIndex":0},{"columnIndex":5}]})", "level", "5 100"},
      // Document indices far beyond the table read 0 and loop over the table only.
      {R"({"chartType":"stackedBar"})", "[[5]]",
       R"({"anchorPoints":[{"columnIndex":0,"seriesIndex":9000000000000000000},{"columnIndex":0}]})",
       "level", "0 0"},
      {R"({"chartType":"clusteredBar"})", "[[1]]",
       R"({"start":0,"end":0,"startSeries":-5,"endSeries":9000000000000000000})", "difference",
       "0 0"},
      // Waterfall: a total column holds the running total, a start bar restarts it.
      {R"({"chartType":"waterfall","waterfall":{"columns":{"2":{"isTotal":true},"3":{"startBar":1}}}})",
       "[[10,5,99,7]]", R"({"start":2,"end":3})", "difference", "-8 -53.3333"},
      {R"({"chartType":"waterfall"})", "[[10,5]]", R"({"start":0,"end":40})", "difference",
       "-10 -100"},
      // A combination chart reads only its bar rows.
      {R"({"chartType":"combo"})", "[[1000,1000],[10,20]]", R"({"start":0,"end":1})", "difference",
       "10 100"},
  };
  // Level cases measure between tops: series 0 ends at 5 and series 2 at 5 + 4 = 9, leaving out
  // -3, so 4 or 80%. On the 100% chart both numbers are the plain distance, 50 - 20 = 30. From -5
  // up to 0 is 5, and dividing by the size of the start gives 100%. In the waterfall the total is
  // 10 + 5 = 15, not the stored 99, and the restarted column is 7: -8, or -53.3333%.
  for (const Case& c : cases) {
    Chart ch = chart(c.document, c.rows);
    // Marks row 1 as the only bar row. If row 0 counted too, the totals would be 1010 and 1020,
    // and the percentage would be about 1 instead of 100.
    if (ch.doc["chartType"] == "combo") ch.facts.bar_series_indexes = std::vector<Value>{Value(1)};
    EXPECT_EQ(raw_text(tb::arrow_raw_values(ch.context(), json(c.arrow), c.kind)), c.expected)
        << c.document << " " << c.arrow;
  }
}

TEST(ArrowRawValues, BarPositionsAmongTheDrawnBars) {
  Chart combo = chart(R"({"chartType":"combo"})", "[[1],[2],[3]]");
  // The text entry is dropped before positions are counted, which leaves 2 and 0: series 2 is at
  // position 0 and series 0 at position 1.
  combo.facts.bar_series_indexes = std::vector<Value>{Value(2), Value("x"), Value(0)};
  EXPECT_EQ(tb::bar_filtered_index(combo.doc, combo.facts, 0), 1);
  EXPECT_EQ(tb::bar_filtered_index(combo.doc, combo.facts, 2), 0);
  EXPECT_EQ(tb::bar_filtered_index(combo.doc, combo.facts, 1), 1);  // within the list's length
  // Neither in the list nor within its length, so there is no position.
  EXPECT_EQ(tb::bar_filtered_index(combo.doc, combo.facts, 5), -1);
  Chart other = chart(R"({"chartType":"stackedBar"})", "[[1]]");
  // Outside a combination chart the series index passes through unchanged.
  EXPECT_EQ(tb::bar_filtered_index(other.doc, other.facts, 7), 7);
  Chart clustered = chart(R"({"chartType":"clusteredBar"})", R"([[" 4.5 ", "z", "-Infinity"]])");
  const auto& rows = *clustered.facts.series_values;
  // Padded numeric text is trimmed and read. Other text, an infinity and a row or column past the
  // table all give 0, so callers never meet a value that isn't finite here.
  EXPECT_EQ(tb::bar_value(clustered.doc, clustered.facts, rows, 0, 0), 4.5);
  EXPECT_EQ(tb::bar_value(clustered.doc, clustered.facts, rows, 0, 1), 0);
  EXPECT_EQ(tb::bar_value(clustered.doc, clustered.facts, rows, 0, 2), 0);
  EXPECT_EQ(tb::bar_value(clustered.doc, clustered.facts, rows, 0, 9), 0);
  EXPECT_EQ(tb::bar_value(clustered.doc, clustered.facts, rows, 3, 0), 0);
}

TEST(ArrowPreviews, PreviewLineCutsByUtf16Units) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Seven units pass whole; from eight on, the first two and last two remain around three dots.
  // Each four-byte character counts as two units, so four of them are cut although they are only
  // four characters. The literals with a final c are split because a hex escape takes in every hex
  // digit that follows, and c is one.
  const Case cases[] = {
      {"1234567", "1234567"},
      {"12345678", "12...78"},
      {"+1,234,567", "+1...67"},
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80",  // 8 units
       "\xF0\x9F\x98\x80...\xF0\x9F\x98\x80"},
      // A cut through a surrogate pair leaves a lone half: U+FFFD.
      {"a\xF0\x9F\x98\x80xyzw\xF0\x9F\x98\x80", "a\xEF\xBF\xBD...\xF0\x9F\x98\x80"},
      {"xyzwab\xF0\x9F\x98\x80"
       "c",
       "xy...\xEF\xBF\xBD"
       "c"},
  };
  for (const Case& c : cases) EXPECT_EQ(tb::preview_line(c.text, 7), c.expected) << c.text;
}

TEST(ArrowPreviews, ChoicesInOrderWithTheirCards) {
  const Chart ch = chart(R"({"chartType":"clusteredBar"})", "[[40,1],[2,50]]");
  const Value arrow = json(R"({"start":0,"end":1,"startSeries":0,"endSeries":1})");
  const Value options = tb::arrow_preview_options(ch.context(), arrow, "difference");
  // The three parts give 3 single choices, 6 ordered pairs and 6 ordered triples, 15 in all. The
  // position matters, since the checks below pick choices by index.
  const char* order[] = {"absolute",
                         "percentage",
                         "label",
                         "absolute|percentage",
                         "percentage|absolute",
                         "absolute|label",
                         "percentage|label",
                         "label|absolute",
                         "label|percentage",
                         "absolute|label|percentage",
                         "absolute|percentage|label",
                         "percentage|absolute|label",
                         "percentage|label|absolute",
                         "label|absolute|percentage",
                         "label|percentage|absolute"};
  // Stops the test if the counts differ, because the loop indexes order by the size of options.
  ASSERT_EQ(options.size(), std::size(order));
  for (std::size_t i = 0; i < options.size(); ++i) {
    EXPECT_EQ(options[i]["value"], order[i]) << i;
    EXPECT_EQ(options[i]["gridColumns"], 3);
  }
  EXPECT_EQ(options[13]["triggerLabel"], "Label / Absolute / Percentage");
  // The label line shows the placeholder, the first value line is darkest
  // and the second is bracketed.
  const std::string expected =
      "\n          <div "
      "style=\"display:flex;align-items:center;justify-content:center;padding:1px;\">"
      "\n            <div style=\"display:flex;flex-direction:column;align-items:center;"
      "justify-content:center;gap:1px;min-width:54px;min-height:38px;padding:2px 3px;"
      "border:1px solid #e5e7eb;border-radius:8px;background:#fff;\">"
      "\n              "
      "<div style=\"font-size:11px; line-height:1.1; color:#444; "
      "font-weight:500;\">&lt;text&gt;</div>"
      "<div style=\"font-size:11px; line-height:1.1; color:#444; font-weight:400;\">+10</div>"
      "<div style=\"font-size:11px; line-height:1.1; color:#666; font-weight:400;\">(+25%)</div>"
      "\n            </div>\n          </div>\n        ";
  // The card is compared exactly, line breaks and spaces included. This arrow has no label, so the
  // placeholder appears, with its angle brackets escaped because the card is HTML. The numbers
  // come from 40 to 50: +10 and +25%.
  EXPECT_EQ(options[13]["label"], expected);

  // A growth arrow has no absolute value, so two parts leave four choices. Starting from 0 gives
  // no rate, shown as N/M, and the 11 units of the label are cut to Gr...te. The percentage's own
  // colour applies to its line alone; the label keeps #444.
  const Value cagr = tb::arrow_preview_options(
      chart(R"({"chartType":"stackedBar"})", "[[0,5]]").context(),
      json(R"({"start":0,"end":1,"label":"Growth rate","fontColorPercentage":"#0a0"})"), "cagr");
  ASSERT_EQ(cagr.size(), 4u);
  EXPECT_EQ(cagr[0]["value"], "percentage");
  EXPECT_EQ(cagr[1]["value"], "label");
  EXPECT_EQ(cagr[2]["value"], "percentage|label");
  EXPECT_EQ(cagr[3]["value"], "label|percentage");
  const std::string card = cagr[3]["label"].get<std::string>();
  EXPECT_NE(card.find("color:#444; font-weight:500;\">Gr...te</div>"), std::string::npos) << card;
  EXPECT_NE(card.find("color:#0a0; font-weight:400;\">N/M</div>"), std::string::npos) << card;
}

TEST(ArrowPreviews, OnlyPlainColoursReachTheStyleAttribute) {
  struct Case {
    const char* colour;
    const char* shown;
  };
  // Three or six hex digits, rgb() and rgba() pass unchanged. The whole text has to match, so a
  // good colour with something after it falls back to #444 instead of being trimmed, as do four
  // hex digits. The colour is written into a quoted style attribute of the card, where a quote
  // would end the attribute early.
  const Case cases[] = {
      {"#1a2B3c", "#1a2B3c"},
      {"#abc", "#abc"},
      {"rgb(1, 2, 3)", "rgb(1, 2, 3)"},
      {"rgba(1,2,3,0.5)", "rgba(1,2,3,0.5)"},
      {"red\" onmouseover=\"x", "#444"},
      {"rgb(1,2,3)\"><script>", "#444"},
      {"#abcd", "#444"},
      {"#ggg", "#444"},
      {"", "#444"},
  };
  const Chart ch = chart(R"({"chartType":"stackedBar"})", "[[1,2]]");
  for (const Case& c : cases) {
    Value arrow = json(R"({"start":0,"end":1,"label":"x"})");
    arrow["fontColor"] = Value(c.colour);
    const Value options = tb::arrow_preview_options(ch.context(), arrow, "difference");
    // Choice 2 is the label alone, so the card has a single line to look at.
    const std::string card = options[2]["label"].get<std::string>();
    EXPECT_NE(card.find("color:" + std::string(c.shown) + "; font-weight:500;\">x</div>"),
              std::string::npos)
        << c.colour << card;
    EXPECT_EQ(card.find("script"), std::string::npos);
  }
}

TEST(ArrowModule, KindStrokeAndDefaults) {
  struct Case {
    const char* annotations;
    const char* key;
    const char* expected;
  };
  // The id is looked up in cagrs before levelArrows, and a null entry is passed over. The stroke
  // value is width, bar, dash pattern: a width of 0 or one given as text becomes 1.5, and an
  // unknown style such as wavy gets an empty pattern. Dotted and densely-dashed share 2,2. The
  // display mode joins the stored label parts in their own order.
  const Case cases[] = {
      {R"({"cagrs":{"a":{}},"levelArrows":{"a":{}}})", "isCAGR", "true"},
      {R"({"cagrs":{"a":{}},"levelArrows":{"a":{}}})", "isLevel", "false"},
      {R"({"cagrs":{"a":null},"levelArrows":{"a":{}}})", "isLevel", "true"},
      {R"({"differenceArrows":{"a":{"lineWidth":0}}})", "strokeStyleValue", R"("1.5|")"},
      {R"({"differenceArrows":{"a":{"lineWidth":"2"}}})", "strokeStyleValue", R"("1.5|")"},
      {R"({"differenceArrows":{"a":{"lineWidth":2,"lineStyle":"dash-dot"}}})", "strokeStyleValue",
       R"("2|10,5,2,5")"},
      {R"({"differenceArrows":{"a":{"lineStyle":"dotted"}}})", "strokeStyleValue", R"("1.5|2,2")"},
      {R"({"differenceArrows":{"a":{"lineStyle":"densely-dashed"}}})", "strokeStyleValue",
       R"("1.5|2,2")"},
      {R"({"differenceArrows":{"a":{"lineStyle":"dashed"}}})", "strokeStyleValue", R"("1.5|5,5")"},
      {R"({"differenceArrows":{"a":{"lineStyle":"wavy"}}})", "strokeStyleValue", R"("1.5|")"},
      {R"({"differenceArrows":{"a":{"lineColor":""}}})", "lineColor", R"("#000000")"},
      {R"({"differenceArrows":{"a":{"labelShape":""}}})", "labelShape", R"("pill")"},
      {R"({"differenceArrows":{"a":{"label":" Up ","labelParts":["percentage","label"]}}})",
       "displayMode", R"("percentage|label")"},
      {R"({"differenceArrows":{"a":{}}})", "identity", R"("arrow-a")"},
  };
  Chart ch = chart(R"({"chartType":"stackedBar"})", "[[1,2]]");
  ch.target.classes = {"contextMenu", "contextMenu-arrow"};
  ch.target.attrs["data-arrow-id"] = "a";
  for (const Case& c : cases) {
    // Replaces all annotations, so no arrow of an earlier case remains.
    ch.doc["annotations"] = json(c.annotations);
    const auto config = tb::arrow_config(ch.context(), ch.target);
    ASSERT_TRUE(config) << c.annotations;
    EXPECT_EQ(at(*config, c.key), c.expected) << c.annotations << " " << c.key;
  }
  // The document still holds the last case, an arrow with no settings of its own, which is why the
  // current stroke below is the default 1.5 without dashes.
  const auto config = tb::arrow_config(ch.context(), ch.target);
  const Value& strokes = (*config)["controls"]["strokeStyle"]["options"];
  EXPECT_EQ(strokes.size(), 27u);
  for (const Value& o : strokes) EXPECT_NE(o["value"], "0|");
  EXPECT_EQ((*config)["controls"]["strokeStyle"]["currentValue"], "1.5|");
  EXPECT_EQ((*config)["controls"]["displayType"]["options"].size(), 15u);

  // First the id a is missing from the annotations, then the annotations are gone altogether; both
  // give no config.
  ch.doc["annotations"] = json(R"({"cagrs":{"b":{}}})");
  EXPECT_FALSE(tb::arrow_config(ch.context(), ch.target));
  ch.doc.erase("annotations");
  EXPECT_FALSE(tb::arrow_config(ch.context(), ch.target));

  struct Dash {
    const char* dash;
    const char* style;
  };
  // Turning a pattern back into a style name isn't an exact inverse: 2,2 always comes back as
  // densely-dashed, even if it began as dotted, and both 10,5 and 5,5 become dashed. An unknown
  // pattern counts as solid.
  for (const Dash& d : {Dash{"", "solid"}, Dash{"2,2", "densely-dashed"}, Dash{"10,5", "dashed"},
                        Dash{"5,5", "dashed"}, Dash{"10,5,2,5", "dash-dot"}, Dash{"3,3", "solid"}})
    EXPECT_EQ(tb::arrow_dash_style(d.dash), d.style) << d.dash;
}

TEST(ArrowNumberFormat, OwnInheritedAndLinkedFormats) {
  const Value doc = json(
      R"({"annotations":{"dataLabels":{"numberFormat":{"mode":"custom","customFormat":{"prefix":"$","decimalPlaces":1}}}}})");
  // The arrow has no format, so the custom one of the data labels applies: $ and one decimal place
  // turn 12.3 into $12.3.
  const Value inherited =
      tb::arrow_number_format_module(doc, json("{}"), "a", "absolute", 12.3)["config"];
  EXPECT_EQ(at(inherited, "currentMode"), R"("custom")");
  EXPECT_EQ(at(inherited, "currentSourceId"), "null");
  EXPECT_EQ(at(inherited, "linkedDisplayLabel"), "null");
  EXPECT_EQ(at(inherited, "formatString"), R"("$12.3")");
  EXPECT_EQ(at(inherited, "identity"), R"("arrowLabelPart-a-absolute-format")");
  EXPECT_EQ(at(inherited, "sectionLabel"), R"("Absolute format")");
  EXPECT_EQ(inherited["linkedSources"].size(), 3u);

  // The arrow's own link wins over the custom format of the data labels, and the format text is
  // then the display label of the linked source.
  const Value linked = tb::arrow_number_format_module(
      doc, json(R"({"numberFormatAbsolute":{"mode":"linked","source":"primaryRangeAxis"}})"), "a",
      "absolute", 5)["config"];
  EXPECT_EQ(at(linked, "currentMode"), R"("linked")");
  EXPECT_EQ(at(linked, "currentSourceId"), R"("primaryRangeAxis")");
  EXPECT_EQ(at(linked, "formatString"), at(linked, "linkedDisplayLabel"));

  // A stored false, 0 or empty text counts as no format. The percentage doesn't take over the $
  // format of the data labels as the absolute value does; its default rounds 12.3 to 12%.
  for (const char* arrow :
       {"{}", R"({"numberFormatPercentage":false})", R"({"numberFormatPercentage":0})",
        R"({"numberFormatPercentage":""})"}) {
    const Value m = tb::arrow_number_format_module(doc, json(arrow), "a", "percentage", 12.3);
    EXPECT_EQ(m["label"], "Percentage Format");
    EXPECT_EQ(at(m["config"], "formatString"), R"("12%")") << arrow;
    EXPECT_EQ(at(m["config"], "identity"), R"("arrowLabelPart-a-percentage-format")");
    EXPECT_EQ(at(m["config"], "scaleDownOptions"), "[-3,-2,-1,0,1,2,3,4,5,6]");
  }
}

TEST(ArrowLabelParts, TextModuleAndOneFormatPerShownValue) {
  // The id a also stands in levelArrows, but the difference arrow is the one used, as the values
  // 25 and 10 below show: 50 - 40 = 10, and 10/40 = 25%.
  Chart ch = chart(R"({"chartType":"stackedBar","annotations":{
      "differenceArrows":{"a":{"start":0,"end":1,"label":"Up","labelParts":["percentage","absolute"],
                               "fontSize":10,"fontSizeAbsolute":"14","fontColorAbsolute":"#123"}},
      "levelArrows":{"a":{}},
      "cagrs":{"c":{"start":0,"end":0}}}})",
                   "[[40,50]]");
  ch.target.classes = {"contextMenu", "contextMenu-arrowLabelPart"};
  ch.target.attrs["data-arrow-id"] = "a";
  // Writes the part into the shared target, so each call leaves its part selected for whatever
  // follows.
  auto types = [&](const char* part) {
    ch.target.attrs["data-arrow-label-part-id"] = part;
    std::string out;
    for (const Value& m : tb::arrow_label_part_modules(ch.context(), ch.target))
      out += (out.empty() ? "" : ",") + m["label"].get<std::string>();
    return out;
  };
  // The order follows the arrow's shown parts, whichever part is selected.
  EXPECT_EQ(types("absolute"), "Text,Percentage Format,Absolute Format");
  EXPECT_EQ(types("label"), "Text,Percentage Format,Absolute Format");
  // A part name that isn't known, or an empty one, gives no modules.
  EXPECT_EQ(types("text"), "");
  EXPECT_EQ(types(""), "");

  // Needed again because the last call to types left an empty part behind.
  ch.target.attrs["data-arrow-label-part-id"] = "absolute";
  const auto modules = tb::arrow_label_part_modules(ch.context(), ch.target);
  const Value& text = modules[0]["config"];
  // The size stored for the absolute part beats the arrow's shared 10, and its text form 14 comes
  // out as a number.
  EXPECT_EQ(at(text, "fontSize"), "14");
  EXPECT_EQ(at(text, "fontColor"), R"("#123")");
  EXPECT_EQ(at(text, "fontFamily"), R"("Arial")");
  // Only the label part offers its text for editing.
  EXPECT_EQ(at(text, "labelText"), "absent");
  EXPECT_EQ(at(text, "displayType"), R"("percentage|absolute")");
  // The formats stand in the order of labelParts, so the percentage comes before the absolute
  // value.
  EXPECT_EQ(at(modules[1]["config"], "originalDataValue"), "25");
  EXPECT_EQ(at(modules[2]["config"], "originalDataValue"), "10");

  ch.target.attrs["data-arrow-label-part-id"] = "label";
  const Value label = tb::arrow_label_part_modules(ch.context(), ch.target)[0]["config"];
  EXPECT_EQ(at(label, "labelText"), R"("Up")");
  // No size is stored for the label part itself, so the arrow's shared 10 applies.
  EXPECT_EQ(at(label, "fontSize"), "10");
  EXPECT_EQ(at(label["controls"], "keyOrder"),
            R"(["fontFamily","displayType","labelText","fontColor","fontSize"])");

  // A CAGR arrow without a rate previews the sample percentage.
  ch.target.attrs["data-arrow-id"] = "c";
  ch.target.attrs["data-arrow-label-part-id"] = "percentage";
  const auto cagr = tb::arrow_label_part_modules(ch.context(), ch.target);
  // Text and one percentage format; a growth arrow has no absolute value to format. Its start
  // equals its end, so there is no rate to show.
  ASSERT_EQ(cagr.size(), 2u);
  EXPECT_EQ(at(cagr[1]["config"], "originalDataValue"), "12.3");
}

}  // namespace size_key_arrow_test
