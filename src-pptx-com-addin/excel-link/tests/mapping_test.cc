/*
 * Follows a block of sheet cells on its way into a chart document: the shape check, the conversion
 * of single cells and colours, and then apply, which writes data, colours, number format and link
 * in one go. The block is indexed by sheet row and column, while the document keeps one row per
 * series, so the orientation decides whether it is transposed. The fingerprint is computed from
 * the converted content, and its exact text is pinned because stored links depend on it. The
 * preview line names series by the same orientation rule.
 */
#include "plv_pptx_excel_link/mapping.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

#include "plv_base/hash.h"
#include "plv_json/json.h"

namespace plv_pptx_excel_link::mapping {
namespace {

using plv_json::must_parse;
using range::RangeData;
using range::XValue;
using Orientation = link::Orientation;

XValue n(double x) { return XValue::of_number(x); }
XValue t(std::string s) { return XValue::of_text(std::move(s)); }

// Series down the columns: names in row 0, categories in column 0.
RangeData sales() {
  RangeData d = RangeData::from_values({{XValue::empty(), t("North"), t("South")},
                                        {t("Q1"), n(10), n(5)},
                                        {t("Q2"), n(20.5), n(15)}});
  // Formats and colours use the sheet's row and column, like the values: this is North's number
  // for Q1.
  d.formats[1][1] = "#,##0.0";
  d.colours[0][2] = "#AABBCC";
  // White on the Q2 header is there to be ignored; it must not show up among the colours written.
  d.colours[2][0] = "#FFFFFF";
  return d;
}

// The left axis has no labels, the right one has null labels, and both must still receive a number
// format. The bottom axis is the domain and must stay without one.
constexpr const char* kBarDoc =
    R"({"chartType":"clusteredBar","legend":{"colors":["#111111","#222222","#333333"]},
    "axes":{"left":{"id":"primaryRange"},"bottom":{"id":"domain"},"right":{"id":"primaryRange","labels":null}}})";

TEST(RangeMapping, ShapeCellsAndColours) {
  EXPECT_EQ(
      plv_base::error_of(check_shape({{n(1), n(2)}})),
      "Select at least two rows and two columns: names along one edge and numbers next to them.");
  EXPECT_EQ(
      plv_base::error_of(check_shape({{n(1)}, {n(2)}})),
      "Select at least two rows and two columns: names along one edge and numbers next to them.");
  EXPECT_EQ(plv_base::error_of(
                check_shape(std::vector<std::vector<XValue>>(201, std::vector<XValue>(3)))),
            "The range is 201 \u00d7 3 cells; a chart takes at most 200 \u00d7 200.");
  // The limit is inclusive: exactly 200 × 200 passes.
  EXPECT_EQ(plv_base::error_of(
                check_shape(std::vector<std::vector<XValue>>(200, std::vector<XValue>(200)))),
            std::nullopt);

  using plv_pptx_datasheet::grid::Cell;
  EXPECT_EQ(cell(n(12.0)), Cell::of_number(12));
  // What a chart cell can't show becomes empty: infinity, error values and blank text. Text with
  // something visible in it keeps its outer blanks.
  EXPECT_EQ(cell(n(std::numeric_limits<double>::infinity())), Cell::empty());
  EXPECT_EQ(cell(t("  ")), Cell::empty());
  EXPECT_EQ(cell(t("  x ")), Cell::of_text("  x "));
  EXPECT_EQ(cell(XValue::of_bool(true)), Cell::of_text("TRUE"));
  EXPECT_EQ(cell(XValue::error()), Cell::empty());

  // Pure white counts as no fill, yet one step away from it is kept as it is.
  EXPECT_EQ(colour(std::string("#FFFFFF")), std::nullopt);
  EXPECT_EQ(colour(std::string("#fffffe")), "#fffffe");
  EXPECT_EQ(colour(std::string("red")), "red");
}

TEST(RangeMapping, ApplyWritesDataColoursFormatsAndTheLink) {
  plv_json::Value doc = must_parse(kBarDoc);
  auto l = link::Link::make("k1", "wb", "/d/Sales.xlsx", "S", "$A$1:$C$3", Orientation::Columns);
  // Both the document and the link are changed by this call, so the order of the checks below
  // matters: they look at the state it leaves behind.
  const Applied a = apply(doc, sales(), l, std::string("2026-12-19T12:00:00Z"));
  EXPECT_TRUE(a.changed);
  EXPECT_EQ(a.format, "#,##0.0");
  EXPECT_EQ(a.colours_set, 1u);
  // The columns turn into rows: South's column with 5 and 15 becomes the row ["South",5,15], and
  // the empty corner becomes "".
  EXPECT_EQ(plv_json::dump(*plv_json::find(doc, "seriesData")),
            R"([["","Q1","Q2"],["North",10,20.5],["South",5,15]])");
  EXPECT_EQ(plv_json::dump(*plv_json::find(doc, "seriesDataColors")),
            R"([[null,null,null],[null,null,null],["#AABBCC",null,null]])");
  // South is the second series, so its header fill replaces the second legend colour; the colours
  // around it stay.
  EXPECT_EQ(plv_json::dump(*plv_json::find(*plv_json::find(doc, "legend"), "colors")),
            R"(["#111111","#AABBCC","#333333"])");
  const std::string fmt =
      R"({"customFormat":{"decimalPlaces":1,"decimalSeparator":".","forceDecimals":true,"postfix":"","prefix":"","scaleDown":0,"thousandSeparator":","},"mode":"custom"})";
  const plv_json::Value* axes = plv_json::find(doc, "axes");
  EXPECT_EQ(plv_json::dump(*plv_json::find(
                *plv_json::find(*plv_json::find(*axes, "left"), "labels"), "numberFormat")),
            fmt);
  EXPECT_EQ(plv_json::dump(*plv_json::find(
                *plv_json::find(*plv_json::find(*axes, "right"), "labels"), "numberFormat")),
            fmt);
  EXPECT_EQ(plv_json::find(*plv_json::find(*axes, "bottom"), "labels"), nullptr);
  // The document had no annotations, so the path down to the totals is created to hold the format.
  EXPECT_EQ(plv_json::dump(*plv_json::find(
                *plv_json::find(*plv_json::find(doc, "annotations"), "totals"), "numberFormat")),
            fmt);
  EXPECT_EQ(l.fingerprint, a.fingerprint);
  EXPECT_EQ(l.last_updated, "2026-12-19T12:00:00Z");
  // This holds only because the fingerprint and the time are set on the link before its record is
  // written into the document.
  EXPECT_EQ(link::Link::of(doc), l);

  // The same block again changes nothing; a header fill does change the fingerprint.
  const Applied again = apply(doc, sales(), l, std::nullopt);
  EXPECT_FALSE(again.changed);
  EXPECT_EQ(again.fingerprint, a.fingerprint);
  RangeData refilled = sales();
  refilled.colours[0][1] = "#010203";
  EXPECT_NE(fingerprint_of(doc, refilled, Orientation::Columns), a.fingerprint);
  // A rows link reads the transpose of the same block the same way.
  EXPECT_EQ(fingerprint_of(doc, sales().transposed(), Orientation::Rows), a.fingerprint);
}

TEST(RangeMapping, FingerprintTextIsPinned) {
  // The fingerprint hashes this exact text, so the JSON writer's number form is part of
  // every stored link: 0.1 as "0.1", 1e21 as "1e+21", whole values as integers.
  RangeData d =
      RangeData::from_values({{XValue::empty(), t("A")}, {t("x"), n(0.1)}, {t("y"), n(1e21)}});
  plv_json::Value doc = must_parse(R"({"chartType":"line"})");
  auto l = link::Link::make("k", "", "", "", "", Orientation::Columns);
  const Applied a = apply(doc, d, l, std::nullopt);
  EXPECT_EQ(plv_json::dump(*plv_json::find(doc, "seriesData")),
            R"([["","x","y"],["A",0.1,1e+21]])");
  const std::string text =
      R"({"colours":[[null,null,null],[null,null,null]],"data":[["","x","y"],["A",0.1,1e+21]],"format":"General"})";
  // Sixteen digits and the closing zero byte. The padding keeps the length fixed when a hash
  // starts with zeros.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx",
                static_cast<unsigned long long>(plv_base::hash::fnv1a64(text)));
  EXPECT_EQ(a.fingerprint, "fnv64:" + std::string(hex));
  // The check above uses the same hash function on both sides; this literal also catches a change
  // in the function itself.
  EXPECT_EQ(a.fingerprint, "fnv64:13cd3adbacbd8f2e");
  EXPECT_EQ(a.format, std::nullopt);  // "General" is no chart format
  // Without any fill the key is left out, not written as a grid of nulls.
  EXPECT_EQ(plv_json::find(doc, "seriesDataColors"), nullptr);
}

TEST(RangeMapping, Preview) {
  const RangeData d =
      RangeData::from_values({{XValue::empty(), t("North"), t("South"), t("East"), t("West")},
                              {t("Q1"), n(1), n(2), n(3), n(4)}});
  EXPECT_EQ(preview(d, Orientation::Columns), "4 series: North, South, East and 1 more");
  RangeData blank = d;
  blank.values[0][1] = XValue::empty();
  // The first 29 bytes end inside "East", enough to see that a blank header gets a placeholder and
  // still counts as a series.
  EXPECT_EQ(preview(blank, Orientation::Columns).substr(0, 29), "4 series: (empty), South, Eas");
  EXPECT_EQ(preview(d.transposed(), Orientation::Rows), "4 series: North, South, East and 1 more");
  // With rows, the first row holds the categories, so 2024 is no series and only "b" is left.
  EXPECT_EQ(
      preview(RangeData::from_values({{t("a"), n(2024)}, {t("b"), n(0.5)}}), Orientation::Rows),
      "1 series: b");
  // With columns, the names stand in the first row after the corner, so numbers serve as names
  // too.
  EXPECT_EQ(preview(RangeData::from_values({{t("a"), n(2024), n(0.5)}}), Orientation::Columns),
            "2 series: 2024, 0.5");
  EXPECT_EQ(preview(RangeData{}, Orientation::Columns), "0 series: ");
}

}  // namespace
}  // namespace plv_pptx_excel_link::mapping
