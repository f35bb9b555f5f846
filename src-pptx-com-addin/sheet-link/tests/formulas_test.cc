/*
 * Pins how formulas and formatting pass between a chart document's sheetCells record and the grid
 * of its seriesData. Addresses such as B2 stand for zero-based row and column pairs, a formula
 * loads only while its saved value still matches the grid, and formatting is kept only inside a
 * given area. field_with builds the record, and the last test hands its output to formulas_to_load
 * to show that the two sides agree.
 */
#include "plv_pptx_sheet_link/formulas.h"

#include <gtest/gtest.h>

#include "plv_json/json.h"
#include "plv_pptx_sheet_link/protocol.h"
#include "plv_pptx_sheet_link/sheet.h"

namespace plv_pptx_sheet_link::formulas {
namespace {

using plv_json::must_parse;

// Column letters have no zero digit: AB is 1 * 26 + 2 = 28, hence index 27, and ZZ at 701 is
// followed by AAA at 702. Rows are written one higher than their index.
TEST(FormulasA1, NamesBothWays) {
  const struct {
    std::uint32_t row, col;
    const char* name;
  } cases[] = {{0, 0, "A1"},
               {9, 27, "AB10"},
               {0, 25, "Z1"},
               {0, 26, "AA1"},
               {0, 701, "ZZ1"},
               {0, 702, "AAA1"},
               {4294967294u, 0, "A4294967295"}};
  for (const auto& c : cases) {
    EXPECT_EQ(a1(c.row, c.col), c.name);
    EXPECT_EQ(parse_a1(c.name), std::make_pair(c.row, c.col)) << c.name;
  }
  // The largest column 32 bits hold, and one past it.
  EXPECT_EQ(a1(0, 0xFFFFFFFEu), "MWLQKWU1");
  EXPECT_EQ(parse_a1("MWLQKWU1"), std::make_pair(0u, 0xFFFFFFFEu));
  // The whole string must be an uppercase address without dollar signs, and rows start at 1.
  // A4294967296 is one row past the last that parses above.
  for (const char* bad : {"a1", "$A$1", "A0", "1A", "A", "A1B", "", " A1", "A-1", "A4294967296",
                          "MWLQKWV1", "AAAAAAAAAAAA1"})
    EXPECT_FALSE(parse_a1(bad)) << bad;
}

TEST(FormulasArea, OfRowsAndHoldsRanges) {
  using sheet::Cell;
  const Rows rows = {{Cell::of_text("a"), Cell::empty(), Cell::empty()},
                     {Cell::empty(), Cell::of_number(1), Cell::empty()},
                     {Cell::empty(), Cell::empty(), Cell::empty()}};
  // The area reaches to the last filled row and column. The empty A2 lies inside it, while the
  // empty third row and column are left out, which gives 2 by 2.
  const Area area = Area::of(rows);
  EXPECT_EQ(area, (Area{2, 2}));
  EXPECT_EQ(Area::of({{Cell::empty()}}), (Area{0, 0}));
  // Dollar signs are accepted in ranges, though parse_a1 refuses them.
  EXPECT_TRUE(Area::holds_ranges(area, {"A1", "$A$1:$B$2"}));
  // An empty list holds nothing, and a single range that is outside, incomplete or in lowercase
  // fails the whole list.
  EXPECT_FALSE(Area::holds_ranges(area, {}));
  EXPECT_FALSE(Area::holds_ranges(area, {"A1:C1"}));
  EXPECT_FALSE(Area::holds_ranges(area, {"A1:"}));
  EXPECT_FALSE(Area::holds_ranges(area, {"A1", "b2"}));
  EXPECT_FALSE(Area::holds_ranges({20, 3}, {"B2:C30"}));
}

TEST(FormulasToLoad, StaleValuesAreCountedNotLoaded) {
  // Values as the grid shows them: row 0 labels, (1,1) = 5.000000001, (2,1) = 5.1, (1,2) text.
  const auto doc = must_parse(R"J({"chartType":"bar","isDataTransposed":false,
    "seriesData":[["","A","B"],["S1",5.000000001,"x"],["S2",5.1,null]],
    "sheetCells":{"version":1,"cells":{
      "B2":{"formula":"=2+3.000000001","value":5.0},
      "B3":{"formula":"=5","value":5.0},
      "C2":{"formula":"=\"x\"","value":"x"},
      "C3":{"formula":"SUM(B2:B3)","value":""},
      "A1":{"formula":"=1","value":null},
      "A2":{"formula":"=1","value":null},
      "D9":{"formula":"  ","value":null},
      "d1":{"formula":"=1","value":null},
      "A3":{"formula":7}}}})J");
  const Rows rows = sheet::cells_of(doc);
  const ToLoad l = formulas_to_load(doc, rows);
  using F = std::tuple<std::uint32_t, std::uint32_t, std::string>;
  // B2 loads because 5.0 and 5.000000001 count as equal. C3 gains the = it lacks, and its saved ""
  // matches the null in the grid. The blank formula at D9, the lowercase d1 and the numeric
  // formula at A3 are neither loaded nor counted as stale.
  EXPECT_EQ(l.formulas,
            (std::vector<F>{
                {0, 0, "=1"}, {1, 1, "=2+3.000000001"}, {1, 2, "=\"x\""}, {2, 2, "=SUM(B2:B3)"}}));
  // B3 holds 5.1 against 5.0 and A2 holds text against null.
  EXPECT_EQ(l.stale, 2u);

  // The version has to be the integer 1, so 2 and even 1.0 void the record, as does an array where
  // an object belongs. Nothing is counted as stale then.
  for (const char* other :
       {R"({"sheetCells":{"version":2,"cells":{"A1":{"formula":"=1","value":null}}}})",
        R"({"sheetCells":{"version":1.0,"cells":{"A1":{"formula":"=1","value":null}}}})",
        R"({"sheetCells":{"version":1,"cells":[]}})", R"({"sheetCells":[]})"}) {
    const auto d = must_parse(other);
    const ToLoad none = formulas_to_load(d, sheet::cells_of(d));
    EXPECT_TRUE(none.formulas.empty()) << other;
    EXPECT_EQ(none.stale, 0u);
  }
}

TEST(FormattingToLoad, FillsAndFormatsInsideTheData) {
  // Only a # with six hex digits is a fill: A2 is a digit short, B1 has the right length but no #,
  // and A3 has letters beyond F. Z9 is well formed but outside the area.
  const auto doc = must_parse(R"({"sheetCells":{"version":1,"cells":{
      "B2":{"fill":"#0A0B0C"}, "A1":{"fill":"#ffffff"}, "A2":{"fill":"#0A0B0"}, "B1":{"fill":"0A0B0C1"},
      "Z9":{"fill":"#000000"}, "A3":{"fill":"#GG0000"}},
    "conditionalFormats":[
      {"ranges":["A1:B2"],"rule":{},"priority":1,"stop_if_true":false},
      {"ranges":["B2:C30"]}, {"ranges":[]}, {"ranges":"A1"}, 5, {"ranges":["A1",3]}]}})");
  const Formatting f = formatting_to_load(doc, Area{20, 3});
  EXPECT_EQ(f.fills, (std::vector<Fill>{{0, 0, 255, 255, 255}, {1, 1, 10, 11, 12}}));
  ASSERT_EQ(f.conditional_formats.size(), 1u);
  // Of the six entries only the first has a non-empty array of range strings that all fit. It is
  // kept whole, with its other keys.
  EXPECT_EQ(plv_json::dump(f.conditional_formats[0]),
            R"({"priority":1,"ranges":["A1:B2"],"rule":{},"stop_if_true":false})");
  EXPECT_TRUE(formatting_to_load(
                  must_parse(R"({"sheetCells":{"version":2,"cells":{"A1":{"fill":"#000000"}}}})"),
                  Area{5, 5})
                  .fills.empty());
}

TEST(FieldWith, BuildsSheetCells) {
  // With no formulas and no formatting the field is null, not an empty record.
  EXPECT_TRUE(field_with({}, {}).is_null());
  Formatting fmt;
  fmt.fills = {{1, 1, 10, 11, 255}, {0, 2, 0, 0, 0}};
  fmt.conditional_formats = {must_parse(R"({"ranges":["A1"]})")};
  // B2 has both a formula and a fill, which merge into one cell entry, while C1 has a fill alone.
  // An empty result is saved as null.
  const plv_json::Value v = field_with({{1, 1, "=1+2", sheet::Cell::of_number(3)},
                                        {0, 0, "=\"a\"", sheet::Cell::of_text("a")},
                                        {2, 0, "=1/0", sheet::Cell::empty()}},
                                       fmt);
  // On the wire a formula's number is a float: 3 is written 3.0.
  EXPECT_EQ(
      protocol::wire_text(v),
      R"({"cells":{"A1":{"formula":"=\"a\"","value":"a"},"A3":{"formula":"=1/0","value":null},)"
      R"("B2":{"fill":"#0a0bff","formula":"=1+2","value":3.0},"C1":{"fill":"#000000"}},)"
      R"("conditionalFormats":[{"ranges":["A1"]}],"version":1})");
  // Read back by the loader, what was written loads again.
  plv_json::Value doc =
      must_parse(R"({"isDataTransposed":false,"seriesData":[["a","",""],["",3,""],[null,"",""]]})");
  // The grid has to show the values saved above, "a" at A1, 3 at B2 and null at A3, or the
  // formulas would count as stale.
  doc["sheetCells"] = v;
  const ToLoad l = formulas_to_load(doc, sheet::cells_of(doc));
  EXPECT_EQ(l.formulas.size(), 3u);
  EXPECT_EQ(l.stale, 0u);
}

}  // namespace
}  // namespace plv_pptx_sheet_link::formulas
