/*
 * Builds a fixed two-sheet workbook in memory. sample_workbook interns its styles first because
 * cells carry style ids, then fills the first sheet, adds a second one and ends with the defined
 * names. Formula results are typed in beside their formulas, so changing an input means changing
 * each cached value that depends on it. Row and column numbers count from 0, while range texts use
 * A1 form: row 5 in set_cell is row 6 in a range.
 */
#include "sample.h"

#include "cellwright_formula/model_syntax.h"

namespace xlsx_sample {

using namespace cellwright_model;
using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_core::value::CellError;
using cellwright_core::value::Value;

namespace {

// The text is given without a leading equals sign. The cached value is stored as passed, so the
// caller must work it out.
cell::Cell formula(const char* text, Value cached, style::StyleId s = 0) {
  return cell::Cell(std::move(cached), cell::FormulaRef::make(cell::Formula::create(text)), s);
}

// The parse result is dereferenced directly, so the text must be a valid range; the callers here
// pass literals.
RangeRef range(const char* text) { return *RangeRef::parse(text); }

}  // namespace

workbook::Workbook sample_workbook() {
  cellwright_formula::install_model_syntax();
  workbook::Workbook wb;
  wb.props.title = "Sample";
  wb.props.author = "Ada";
  wb.props.company = "Plotvane";
  wb.calc.iterative = true;
  wb.calc.max_iterations = 50;

  style::Style bold;
  bold.font.bold = true;
  bold.font.color = style::Color::rgb(0x1F4E79);
  style::StyleId s_bold = wb.styles.intern(bold);
  style::Style money;
  money.num_fmt = style::NumFmtCode("#,##0.00");
  money.fill.pattern = style::PatternType::Solid;
  money.fill.fg = style::Color::rgb(0xFFF2CC);
  money.borders.bottom.style = style::BorderStyle::Thin;
  style::StyleId s_money = wb.styles.intern(money);
  style::Style pct;
  pct.num_fmt = style::NumFmtCode("0.0%");
  pct.align.h = style::HAlign::Center;
  pct.align.wrap = true;
  pct.protection.locked = false;
  style::StyleId s_pct = wb.styles.intern(pct);

  // Relies on a new Workbook already having one sheet.
  sheet::Sheet& a = *wb.sheets[0];
  a.name = "Data";
  const char* heads[] = {"Item", "Qty", "Price", "Share"};
  for (std::uint32_t c = 0; c < 4; ++c) a.set_cell(0, c, cell::Cell(Value::text(heads[c]), {}, s_bold));
  const char* items[] = {"Apples", "Pears", "Plums", "Figs"};
  // Fills rows 2 to 5, with items read at r - 1. Quantities are 10, 20, 30 and 40, prices 1.25,
  // 2.5, 3.75 and 5, and shares 0.1 to 0.4; the cached results below rest on these.
  for (std::uint32_t r = 1; r <= 4; ++r) {
    a.set_cell(r, 0, cell::Cell(Value::text(items[r - 1])));
    a.set_cell(r, 1, cell::Cell(Value::number(r * 10.0)));
    a.set_cell(r, 2, cell::Cell(Value::number(r * 1.25), {}, s_money));
    a.set_cell(r, 3, cell::Cell(Value::number(r / 10.0), {}, s_pct));
  }
  a.set_cell(5, 0, cell::Cell(Value::text("Total")));
  a.set_cell(5, 1, formula("SUM(B2:B5)", Value::number(100)));
  // The cached value is 10*1.25 + 20*2.5 + 30*3.75 + 40*5 = 12.5 + 50 + 112.5 + 200 = 375.
  a.set_cell(5, 2, formula("SUMPRODUCT(B2:B5,C2:C5)", Value::number(375), s_money));
  a.set_cell(7, 0, cell::Cell(Value::boolean(true)));
  a.set_cell(7, 1, cell::Cell(Value(CellError::Div0)));
  a.set_cell(7, 2, formula("XLOOKUP(\"Pears\",A2:A5,B2:B5)", Value::number(20)));
  a.set_cell(7, 3, formula("A2&\" & \"&A3", Value::text("Apples & Pears")));
  // A dynamic array spilling down three rows.
  a.set_cell(9, 0, formula("SEQUENCE(3)", Value::number(1)));
  // The spill range includes its anchor A10, whose cell holds the formula and the first value. The
  // 2 and 3 for A11 and A12 go into spill_values and are not set as cells.
  a.spill_ranges[CellRef(9, 0)] = range("A10:A12");
  a.spill_values[CellRef(10, 0)] = Value::number(2);
  a.spill_values[CellRef(11, 0)] = Value::number(3);
  // A legacy array formula.
  a.set_cell(9, 2, cell::Cell(Value::number(20),
                              cell::FormulaRef::make(cell::Formula::create("B2:B3*2").with_array(range("C10:C11")))));
  a.merges.push_back(range("A14:C14"));
  // Goes in the top left cell of the merge. Angle brackets, an ampersand and quotes make the text
  // need escaping in XML.
  a.set_cell(13, 0, cell::Cell(Value::text("Merged <title> & \"quotes\"")));
  a.freeze = CellRef(1, 1);
  a.cols[0].size = 120.0f;
  a.cols[2].size = 90.0f;
  a.cols[3].size = 90.0f;
  a.rows[13].size = 30.0f;
  a.rows[13].custom = true;
  a.tab_color = style::Color::rgb(0x70AD47);
  a.zoom = 120;

  features::Table t;
  t.name = "Fruit";
  // Covers the heading row and four items but not the Total row. The column names below repeat the
  // heading cells and must stay equal to them.
  t.range = range("A1:D5");
  t.header_row = true;
  t.columns = {"Item", "Qty", "Price", "Share"};
  t.style = "TableStyleMedium9";
  t.banded_rows = true;
  t.filter_button = true;
  a.tables.push_back(t);

  features::CondFormat cf1;
  cf1.ranges = {range("B2:B5")};
  features::CfRule::CellIs gt;
  gt.op = features::CfOperator::Greater;
  gt.a = "25";
  gt.style.font.bold = true;
  gt.style.fill.pattern = style::PatternType::Solid;
  gt.style.fill.fg = style::Color::rgb(0xFFC7CE);
  cf1.rule.kind = gt;
  // Priorities run 2, 1, 3, 4 in list order, so a reader that takes the position for the priority
  // shows a difference.
  cf1.priority = 2;
  a.cond_formats.push_back(cf1);
  features::CondFormat cf2;
  cf2.ranges = {range("C2:C5")};
  features::CfRule::DataBar bar;
  bar.color = style::Color::rgb(0x638EC6);
  bar.gradient = false;
  cf2.rule.kind = bar;
  cf2.priority = 1;
  a.cond_formats.push_back(cf2);
  features::CondFormat cf3;
  cf3.ranges = {range("A2:A5")};
  features::CfRule::ContainsText ct;
  ct.text = "P";
  ct.style.font.italic = true;
  cf3.rule.kind = ct;
  cf3.priority = 3;
  a.cond_formats.push_back(cf3);
  features::CondFormat cf4;
  cf4.ranges = {range("D2:D5")};
  features::CfRule::IconSet icons;
  icons.set = "3Arrows";
  // One threshold for each of the three icons. Excel measures percent between the lowest and
  // highest value: over 0.1 to 0.4 the limits are 0.199 and 0.301, so 0.2 and 0.3 share the middle
  // icon.
  icons.thresholds = {features::CfValueKind::of(features::CfValueKind::Kind::Percent, 0),
                      features::CfValueKind::of(features::CfValueKind::Kind::Percent, 33),
                      features::CfValueKind::of(features::CfValueKind::Kind::Percent, 67)};
  cf4.rule.kind = icons;
  cf4.priority = 4;
  a.cond_formats.push_back(cf4);

  features::Validation v;
  v.ranges = {range("E2:E5")};
  v.kind = features::ValidationKind::List;
  // The inner quotes belong to the formula text and mark a literal list, not a reference.
  v.f1 = "\"yes,no\"";
  v.input_title = "Pick";
  v.input_message = "yes or no";
  a.validations.push_back(v);
  features::Validation w;
  w.ranges = {range("B2:B5")};
  w.kind = features::ValidationKind::Whole;
  w.op = features::CfOperator::Greater;
  w.f1 = "0";
  w.error_style = features::ErrorStyle::Warning;
  a.validations.push_back(w);

  features::Comment note;
  note.author = "Ada";
  note.text = "Prices are per kilo";
  a.comments[CellRef(0, 2)] = note;
  features::Comment thread;
  thread.author = "Ada";
  thread.text = "Check the figs";
  thread.threaded = true;
  thread.replies = {{"Bob", "Done"}};
  // One entry more than replies: the opening text and its single reply.
  thread.dates = {"2026-01-02T03:04:05.00", "2026-01-03T10:00:00.00"};
  a.comments[CellRef(4, 0)] = thread;

  features::Hyperlink web;
  web.target = "https://example.com/fruit#figs";
  web.tooltip = "More";
  web.external = true;
  web.display = "Fruit notes";
  a.hyperlinks[CellRef(1, 0)] = web;
  features::Hyperlink inner;
  // The sheet name contains a space, so it needs single quotes. The target is only text here, so
  // the sheet can be added later.
  inner.target = "'My Sheet'!A1";
  inner.display = "Top of My Sheet";
  a.hyperlinks[CellRef(2, 0)] = inner;

  features::Sparkline sp;
  sp.cell = CellRef(1, 5);
  sp.source = "Data!B2:D2";
  sp.color = style::Color::rgb(0x376092);
  sp.markers = true;
  a.sparklines.push_back(sp);

  a.print.orientation = features::Orientation::Landscape;
  a.print.paper = "A4";
  a.print.print_area = range("A1:D6");
  // First and last row, both counted from 0 and inclusive: 0 and 0 repeat row 1 alone. The 0 and 1
  // in title_cols below mean columns A and B.
  a.print.title_rows = std::make_pair(0u, 0u);
  a.print.header = "&CFruit";
  a.print.gridlines = true;

  auto b = std::make_shared<sheet::Sheet>("My Sheet");
  b->set_cell(0, 0, cell::Cell(Value::text("Name")));
  b->set_cell(0, 1, cell::Cell(Value::text("Score")));
  const char* names[] = {"Ann", "Ben", "Cy"};
  for (std::uint32_t r = 1; r <= 3; ++r) {
    b->set_cell(r, 0, cell::Cell(Value::text(names[r - 1])));
    // Scores are 57, 64 and 71, which gives the cached average of 64.
    b->set_cell(r, 1, cell::Cell(Value::number(50.0 + r * 7)));
  }
  b->set_cell(4, 1, formula("AVERAGE(B2:B4)", Value::number(64)));
  b->set_cell(5, 0, formula("Data!A2", Value::text("Apples")));
  features::AutoFilter af;
  af.range = range("A1:B4");
  features::FilterCriterion::Values keep;
  keep.values = {"Ann", "Cy"};
  // The criterion is for column 0, the names, and keeps two of the three. The filter's range stops
  // at row 4, above the average.
  af.criteria.emplace_back(0, features::FilterCriterion{keep});
  b->autofilter = af;
  features::SheetProtection prot;
  prot.sort = true;
  prot.password = password::PasswordHash{password::Legacy{0xCC1A}};
  b->protection = prot;
  b->print.title_cols = std::make_pair(0u, 1u);
  b->rows[6].hidden = true;
  // Makes this sheet index 1, which active_sheet and the scope of Local both use; inserting a
  // sheet before it would shift them.
  wb.sheets.push_back(b);
  wb.active_sheet = 1;

  workbook::DefinedName n1;
  n1.name = "Prices";
  n1.formula = "Data!$C$2:$C$5";
  n1.comment = "unit prices";
  wb.names.push_back(n1);
  workbook::DefinedName n2;
  n2.name = "Local";
  // Limits the name to My Sheet. Prices sets no scope, so dump prints an asterisk for it.
  n2.scope = 1;
  n2.formula = "'My Sheet'!$B$2";
  wb.names.push_back(n2);
  return wb;
}

}  // namespace xlsx_sample
