// The sheet template on a real workbook: painted looks, refused edits of locked cells, and
// the fills and conditional formats that travel with the chart.
#include "plotvane_data/pptx_template.h"

#include <gtest/gtest.h>

#include "cellwright_core/json.h"
#include "cellwright_model/features.h"
#include "cellwright_model/features_json.h"
#include "cellwright_ui/datasheet.h"
#include "plv_json/json.h"

namespace plotvane_data::pptx_template {
namespace {

using cellwright_core::value::Value;
using cellwright_model::workbook::Workbook;

// A two by three grid whose empty corner cell matters: the tests below expect that cell to be
// locked, and use the size as the limit of the data.
Rows bar_rows() {
  return {{Cell::empty(), Cell::of_text("A"), Cell::of_text("B")},
          {Cell::of_text("S1"), Cell::of_number(1), Cell::of_number(2)}};
}

// A cell stores only a style id, so its look takes two steps: the id from the first sheet, then
// the style from the workbook's table.
const cellwright_model::style::Style& style_at(const Workbook& wb, std::uint32_t r,
                                               std::uint32_t c) {
  return wb.styles.get(wb.sheets[0]->style_id(r, c));
}

TEST(PptxTemplate, ApplyPaintsLooksAndShadesTheGrid) {
  Workbook wb;
  Template t = Template::apply(wb, "bar", false, bar_rows());
  EXPECT_TRUE(style_at(wb, 0, 0).font.bold);
  EXPECT_EQ(style_at(wb, 0, 1).font.color, cellwright_model::style::Color::rgb(0x0369A1));
  EXPECT_EQ(style_at(wb, 1, 0).font.color, cellwright_model::style::Color::rgb(0x92400E));
  EXPECT_FALSE(style_at(wb, 1, 1).font.bold);
  // A number cell that needs no look stays on id 0, the style the last test starts from as a plain
  // one.
  EXPECT_EQ(wb.sheets[0]->style_id(1, 1), 0u);

  // Taken once and called again after set_transposed, so the function has to follow the template's
  // current state, not a snapshot from this moment.
  const ShadeFn shade = t.shade();
  const Shade corner = shade(0, 0);
  EXPECT_EQ(corner.fill,
            cellwright_ui::datasheet::shade_of(cellwright_ui::tk::Color::rgb(0xF8, 0xFA, 0xFC)));
  EXPECT_EQ(corner.row_line, cellwright_ui::tk::Color::rgb(0x0E, 0xA5, 0xE9));
  // Stops the test here on a wrong count, because the next line indexes the captions.
  ASSERT_EQ(corner.captions.size(), 2u);
  EXPECT_EQ(corner.captions[0].text, "X-labels");
  EXPECT_FALSE(shade(1, 1).fill);
  // Turning the data changes what the same function shades.
  t.set_transposed(wb, bar_rows(), true);
  EXPECT_EQ(shade(0, 0).captions[0].text, "Series");
  // This colour belonged to the first column before the turn: header colours follow the role of
  // the labels, not their position.
  EXPECT_EQ(style_at(wb, 0, 1).font.color, cellwright_model::style::Color::rgb(0x92400E));
}

TEST(PptxTemplate, AfterEditRefusesLockedCellsAndFlagsText) {
  Workbook wb;
  Template t = Template::apply(wb, "bar", false, bar_rows());
  Rows rows = bar_rows();
  rows[1][1] = Cell::of_text("n/a");
  // False means the edit stands. Text in a number cell is accepted but marked, with italics and a
  // fill of its own.
  EXPECT_FALSE(t.after_edit(wb, rows));
  EXPECT_TRUE(style_at(wb, 1, 1).font.italic);
  EXPECT_EQ(t.shade()(1, 1).fill,
            cellwright_ui::datasheet::shade_of(cellwright_ui::tk::Color::rgb(0xFF, 0xFB, 0xEB)));
  // A number in the same cell must take the mark away again, so the style is worked out anew after
  // each edit.
  rows[1][1] = Cell::of_number(3);
  EXPECT_FALSE(t.after_edit(wb, rows));
  EXPECT_FALSE(style_at(wb, 1, 1).font.italic);
  rows[0][0] = Cell::of_text("x");
  EXPECT_TRUE(t.after_edit(wb, rows));

  // Scatter: typing into an empty locked cell (F3) is refused too.
  Workbook sc;
  const Rows data = {{Cell::of_text("x"), Cell::of_text("y")},
                     {Cell::of_number(1), Cell::of_number(2)}};
  // The scatter data has no empty corner: its first cell holds a heading, and the last lines show
  // that it may be changed.
  Template s = Template::apply(sc, "scatter", true, data);
  Rows typed = data;
  // The data is two by two, so it grows to three rows of six cells before index [2][5], which is
  // F3, exists.
  typed.resize(3);
  for (auto& r : typed) r.resize(6);
  typed[2][5] = Cell::of_number(9);
  EXPECT_TRUE(s.after_edit(sc, typed));
  // Starts again from the original data, so the refused 9 plays no part in this edit.
  Rows first = data;
  first[0][0] = Cell::of_text("X");
  EXPECT_FALSE(s.after_edit(sc, first));
}

// A conditional format in the form "sheetCells" keeps it, with its ranges as given.
plv_json::Value cf_json(std::vector<std::string> ranges) {
  cellwright_model::features::CondFormat cf;
  cf.rule.kind = cellwright_model::features::cf_rule::CellIs{
      cellwright_model::features::CfOperator::Equal, "1", std::nullopt, {}};
  cf.priority = 3;
  std::string text;
  // Going through the model's own writer and back through the parser gives the field names the
  // loader expects, without spelling them out here.
  cellwright_core::json::Writer w(text);
  cellwright_model::features::write(w, cf);
  plv_json::Value v = plv_json::must_parse(text);
  plv_json::Array r;
  for (auto& s : ranges) r.emplace_back(s);
  // Set as plain strings after parsing, so a test can pass ranges that do not read.
  v["ranges"] = std::move(r);
  return v;
}

TEST(PptxTemplate, FormattingReadAndLoadedBack) {
  Workbook wb;
  Formatting in;
  in.fills = {{1, 1, 10, 11, 12}};
  // Absolute signs and swapped corners on purpose: "$B$2:A1" has to load as "A1:B2".
  in.conditional_formats = {cf_json({"$B$2:A1"})};
  load_formatting(wb, in);
  ASSERT_EQ(wb.sheets[0]->cond_formats.size(), 1u);
  EXPECT_EQ(wb.sheets[0]->cond_formats[0].ranges[0].a1(), "A1:B2");
  // Outside the data: a fill and a format that reach past it are left out.
  auto* sheet = wb.sheet_mut(0);
  cellwright_model::style::Style far = wb.styles.get(0);
  far.fill.pattern = cellwright_model::style::PatternType::Solid;
  far.fill.fg = cellwright_model::style::Color::rgb(0x123456);
  // The sheet takes an id, so the changed copy of style 0 is first interned in the workbook's
  // table.
  sheet->set_style(5, 5, wb.styles.intern(far));
  cellwright_model::features::CondFormat wide = sheet->cond_formats[0];
  // Begins inside the data but ends at index 9, past it. The format is then left out whole, not
  // cut to fit.
  wide.ranges = {{{0, 0}, {9, 0}}};
  sheet->cond_formats.push_back(wide);

  const Formatting out = read_formatting(wb, bar_rows());
  ASSERT_EQ(out.fills.size(), 1u);
  EXPECT_EQ(out.fills[0], (plv_pptx_sheet_link::formulas::Fill{1, 1, 10, 11, 12}));
  ASSERT_EQ(out.conditional_formats.size(), 1u);
  EXPECT_EQ(plv_json::dump(out.conditional_formats[0]["ranges"]), R"(["A1:B2"])");
  // What was read loads into a fresh sheet as the same record.
  Workbook again;
  load_formatting(again, out);
  ASSERT_EQ(again.sheets[0]->cond_formats.size(), 1u);
  // The wide format was pushed behind the loaded one, so index 0 is still the record that was read
  // out.
  EXPECT_EQ(again.sheets[0]->cond_formats[0], wb.sheets[0]->cond_formats[0]);
  // Ranges that do not read are skipped.
  Formatting bad;
  // Three kinds of bad input: a range of three parts, a misspelt range beside a good one, and a
  // number where the rule should be. The sheet already holds one format before this load.
  bad.conditional_formats = {cf_json({"A1:B2:C3"}), cf_json({"A1", "1A"}),
                             plv_json::must_parse(R"({"ranges":["A1"],"rule":7})")};
  load_formatting(again, bad);
  EXPECT_EQ(again.sheets[0]->cond_formats.size(), 1u);
}

}  // namespace
}  // namespace plotvane_data::pptx_template
