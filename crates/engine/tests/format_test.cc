/*
 * Runs the home.* formatting commands through a session and checks the styles, merges, sizes and
 * undo steps they leave in the workbook. A successful command puts a new workbook in the document,
 * so an unchanged workbook pointer shows that a refused command wrote nothing. Tests name their
 * target with a `range`, `rows` or `cols` parameter, while toggles and stepping commands also look
 * at the active cell, which has to be set first. The helpers for colours, decimals, JSON patches,
 * text widths and built-in styles are also called directly, without a session.
 */
#include <gtest/gtest.h>

#include "cellwright_core/number_text.h"
#include "cellwright_engine/display.h"
#include "cmd/format/format.h"
#include "cmd/hooks.h"
#include "engine_fixture.h"

namespace format_test {

using namespace cellwright_engine;
using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_core::value::Value;
using cellwright_model::style::BorderStyle;
using cellwright_model::style::Color;
using cellwright_model::style::HAlign;
using cellwright_model::style::PatternType;
using cellwright_model::style::Style;
using cellwright_model::style::Underline;
using cellwright_model::style::VertAlign;
using cellwright_model::workbook::Workbook;
using engine_fixture::Book;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;
namespace fmt = cellwright_engine::cmd::format;

// The commands act on the first sheet of a fresh book; the helpers below read a style back and
// place the active cell.
struct Format : Book {
  // Resolves the style a cell shows, including one it gets from its row or column, so it also
  // answers for cells that were never stored. The reference points into the current workbook's
  // style table: fetch it again after a command.
  const Style& style(const char* a1) {
    const auto c = *CellRef::parse(a1);
    return doc().workbook->styles.get(sheet().style_id(c.row, c.col));
  }
  // Sets the active cell directly in the document, without a command, so no undo step or journal
  // entry comes of it. Toggles take their starting state from here, not from the `range` they are
  // given.
  void at(const char* a1) {
    const auto c = *CellRef::parse(a1);
    doc().selection = selection::Selection::at(c.row, c.col);
  }
  // Runs a command given its parameters as a JSON text of a `range` and more.
  Json run(std::string_view id, std::string_view params) { return ok(s, id, params); }
};

// ---------------------------------------------------------------------------------------
// The command table

TEST_F(Format, TheFortyEightRowsRunInOrderWithTheirTexts) {
  // Order is part of the check: the rows are compared with this list index by index, so a new
  // command must be added here at the same place as in the table.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"home.bold", "Bold"},
      {"home.italic", "Italic"},
      {"home.underline", "Underline"},
      {"home.doubleUnderline", "Double Underline"},
      {"home.strikethrough", "Strikethrough"},
      {"home.superscript", "Superscript"},
      {"home.subscript", "Subscript"},
      {"home.fontName", "Font"},
      {"home.fontSize", "Font Size"},
      {"home.increaseFontSize", "Increase Font Size"},
      {"home.decreaseFontSize", "Decrease Font Size"},
      {"home.fontColor", "Font Color"},
      {"home.fillColor", "Fill Color"},
      {"home.borders", "Borders"},
      {"home.formatCells", "Format Cells…"},
      {"home.alignLeft", "Align Left"},
      {"home.alignCenter", "Center"},
      {"home.alignRight", "Align Right"},
      {"home.justify", "Justify"},
      {"home.alignTop", "Top Align"},
      {"home.alignMiddle", "Middle Align"},
      {"home.alignBottom", "Bottom Align"},
      {"home.wrapText", "Wrap Text"},
      {"home.shrinkToFit", "Shrink to Fit"},
      {"home.increaseIndent", "Increase Indent"},
      {"home.decreaseIndent", "Decrease Indent"},
      {"home.orientation", "Orientation"},
      {"home.mergeCenter", "Merge & Center"},
      {"home.mergeAcross", "Merge Across"},
      {"home.mergeCells", "Merge Cells"},
      {"home.unmergeCells", "Unmerge Cells"},
      {"home.numberFormat", "Number Format"},
      {"home.accounting", "Accounting Number Format"},
      {"home.percent", "Percent Style"},
      {"home.comma", "Comma Style"},
      {"home.increaseDecimal", "Increase Decimal"},
      {"home.decreaseDecimal", "Decrease Decimal"},
      {"home.cellStyle", "Cell Styles"},
      {"home.rowHeight", "Row Height…"},
      {"home.columnWidth", "Column Width…"},
      {"home.autofitRowHeight", "AutoFit Row Height"},
      {"home.autofitColumnWidth", "AutoFit Column Width"},
      {"home.defaultWidth", "Default Width…"},
      {"home.hideRows", "Hide Rows"},
      {"home.hideColumns", "Hide Columns"},
      {"home.unhideRows", "Unhide Rows"},
      {"home.unhideColumns", "Unhide Columns"},
      {"home.lockCell", "Lock Cell"}};
  const auto rows = cmd::format::specs();
  // Stops the test on a different length, as the loop below indexes the expected list by the row
  // number.
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].id, expected[i].first) << i;
    EXPECT_EQ(rows[i].label, expected[i].second) << i;
    EXPECT_NE(rows[i].handler, nullptr) << rows[i].id;
    // Both flags must be set on each row: formatting is journaled and can be undone.
    EXPECT_TRUE(rows[i].journal && rows[i].history) << rows[i].id;
    // Compares function addresses, so a row with a check of its own fails here even if that check
    // would give the same answer.
    EXPECT_EQ(rows[i].check, &cmd::has_doc) << rows[i].id;
  }
  EXPECT_EQ(rows[0].shortcut, std::optional<std::string_view>("Cmd+B"));
  // Row 23 is home.shrinkToFit, which has no menu entry.
  EXPECT_TRUE(rows[23].menu.empty());
}

TEST_F(Format, EveryCommandIsOneUndoStepAndRecalculatesNothing) {
  set("A1", "1");
  set("B1", "=A1+1");
  // One command from each family: font, colour, border, number format, cell style, merge and size.
  // Each must change something, or the new workbook and the extra undo step below would not be
  // there.
  const std::vector<std::pair<const char*, const char*>> commands = {
      {"home.bold", R"({"range":"A1:B1"})"},
      {"home.fontColor", R"({"range":"A1","color":"#FF0000"})"},
      {"home.borders", R"({"range":"A1:B2","preset":"all"})"},
      {"home.numberFormat", R"({"range":"A1","format":"Percentage"})"},
      {"home.cellStyle", R"({"range":"A1","name":"Good"})"},
      {"home.mergeCenter", R"({"range":"C1:D1"})"},
      {"home.columnWidth", R"({"cols":"C:C","width":80})"},
  };
  std::size_t steps = doc().undo.size();
  for (const auto& [id, params] : commands) {
    // Holding the old workbook keeps it alive, so the new one can't be given the same address and
    // the pointer comparison below is reliable.
    const auto before = doc().workbook;
    ok(s, id, params);
    EXPECT_NE(doc().workbook, before) << id;
    // The expected count rises with each command, so a command that records two steps or none
    // fails at its own name.
    EXPECT_EQ(doc().undo.size(), ++steps) << id;
    // The formula keeps its stored value: nothing was recalculated.
    EXPECT_EQ(sheet().cells.get(0, 1)->value, Value::number(2)) << id;
  }
}

TEST_F(Format, FormatCellsWithoutValuesOpensTheDialogEvenWithoutAWorkbook) {
  Session empty;
  const auto* row = cmd::find_command("home.formatCells");
  ASSERT_NE(row, nullptr);
  // Calling the handler directly skips the table's has_doc check. That is how the dialog request
  // can be seen in a session without a workbook.
  auto r = row->handler(empty, Json::object());
  ASSERT_TRUE(std::holds_alternative<Json>(r));
  EXPECT_TRUE(std::get<Json>(r).is_null());
  ASSERT_EQ(empty.ui_requests.size(), 1u);
  EXPECT_EQ(empty.ui_requests[0].text, "formatCells");
  // The request carries the parameters as JSON text, here the empty object.
  EXPECT_EQ(empty.ui_requests[0].payload, std::optional<std::string>("{}"));
  // Through the table the row still needs a document.
  EXPECT_EQ(fails(empty, "home.formatCells"),
            "command `home.formatCells` is not available right now: no workbook open");
}

// ---------------------------------------------------------------------------------------
// The per-cell loop

TEST_F(Format, WholeColumnsAndRowsWriteLineStylesAndStoredCellsOnly) {
  set("B5", "x");
  // A whole column gets one style on its column entry. B5 is stored and needs its own style as
  // well, while B900 is read through the column and no cell is created for it.
  run("home.bold", R"({"range":"B:B","on":true})");
  ASSERT_TRUE(sheet().cols.at(1).style);
  EXPECT_TRUE(style("B5").font.bold);
  EXPECT_TRUE(style("B900").font.bold);
  EXPECT_EQ(sheet().cells.get(899, 1), nullptr);
  // A row style of its own wins over the column's.
  run("home.italic", R"({"range":"7:7","on":true})");
  // The row style was derived from the row's own old style, which was plain. B7 therefore turns
  // italic and loses the bold it got from column B; the two styles are not combined.
  EXPECT_TRUE(style("B7").font.italic);
  EXPECT_FALSE(style("B7").font.bold);
  // No cell is created where the row crosses the styled column.
  EXPECT_EQ(sheet().cells.get(6, 1), nullptr);
}

TEST_F(Format, TheWholeSheetWritesEveryColumnEntry) {
  set("C3", "1");
  // A range over the full sheet is written as columns, giving 16384 entries and no cell for the
  // far corner. The stored cell C3 is restyled as well.
  run("home.fillColor", R"({"range":"A1:XFD1048576","color":"#00FF00"})");
  EXPECT_EQ(sheet().cols.size(), 16384u);
  EXPECT_EQ(style("C3").fill.fg, Color::rgb(0x00FF00));
  EXPECT_EQ(style("XFD1048576").fill.fg, Color::rgb(0x00FF00));
}

TEST_F(Format, RectanglesAreLimitedOverTheWholeCommand) {
  // Column BXX is number 2 × 676 + 24 × 26 + 24 = 2000, so this rectangle has 4,000,000 cells and
  // still passes.
  run("home.bold", R"({"range":"A1:BXX2000","on":true})");  // 2,000 x 2,000
  EXPECT_TRUE(style("BXX2000").font.bold);
  const auto before = doc().workbook;
  // BXY is column 2001, so the second rectangle alone has 4,002,000 cells. The small range before
  // it must not be formatted either, which the unchanged pointer shows.
  EXPECT_EQ(fails(s, "home.italic", R"({"range":"A1:A1,A1:BXY2000","on":true})"),
            "invalid parameters for `format`: selection too large to format cell by cell");
  EXPECT_EQ(doc().workbook, before);
  // Two rectangles that each pass still count together.
  EXPECT_EQ(fails(s, "home.italic", R"({"range":"A1:BXX1000,A2001:BXX3001","on":true})"),
            "invalid parameters for `format`: selection too large to format cell by cell");
  EXPECT_EQ(doc().workbook, before);
}

TEST_F(Format, DerivesOneStylePerOldStyleAndReusesEqualStyles) {
  set("A1", "1");
  set("A2", "2");
  // Both cells start from the same style, so the bold version is derived once and they share its
  // id.
  run("home.bold", R"({"range":"A1:A2","on":true})");
  EXPECT_EQ(sheet().style_id(0, 0), sheet().style_id(1, 0));
  const auto size = doc().workbook->styles.size();
  run("home.bold", R"({"range":"A3","on":true})");
  // The bold style A3 needs is already in the table, so the table doesn't grow.
  EXPECT_EQ(doc().workbook->styles.size(), size);
  // Overlapping ranges step the indent twice.
  run("home.increaseIndent", R"({"range":"C1:C2,C2"})");
  // Ranges are not merged before the loop: C2 is visited twice and goes from 0 to 1 to 2, while C1
  // is visited once.
  EXPECT_EQ(style("C1").align.indent, 1);
  EXPECT_EQ(style("C2").align.indent, 2);
}

TEST_F(Format, ProtectedSheetsRefuseFormattingUnlessAllowed) {
  // The document's workbook is const and shared, so the test changes a copy and puts it in place.
  // No command runs, and so no undo step is added.
  Workbook wb = *doc().workbook;
  // Protection with its default options doesn't allow cell formatting.
  wb.sheet_mut(0)->protection.emplace();
  doc().workbook = std::make_shared<const Workbook>(wb);
  EXPECT_EQ(fails(s, "home.bold", R"({"range":"A1"})"),
            "The cell or chart you're trying to change is on a protected sheet.");
  // Borders are checked on their own because they don't go through the per-cell loop that bold
  // uses.
  EXPECT_EQ(fails(s, "home.borders", R"({"range":"A1"})"),
            "The cell or chart you're trying to change is on a protected sheet.");
  // The format_cells option alone lifts the refusal, although A1 is still a locked cell.
  wb.sheet_mut(0)->protection->format_cells = true;
  doc().workbook = std::make_shared<const Workbook>(wb);
  run("home.bold", R"({"range":"A1","on":true})");
  EXPECT_TRUE(style("A1").font.bold);
}

// ---------------------------------------------------------------------------------------
// Fonts

TEST_F(Format, TogglesDecideOnceFromTheActiveCell) {
  run("home.bold", R"({"range":"A1","on":true})");
  at("A1");
  // A1 is bold and B1 is not. The active cell A1 decides for the whole range, so both are switched
  // off and not each one flipped.
  EXPECT_EQ(run("home.bold", R"({"range":"A1:B1"})"), Json::parse(R"({"on":false})"));
  EXPECT_FALSE(style("B1").font.bold);
  // A number is not a boolean `on`: refused, and nothing changes.
  EXPECT_EQ(fails(s, "home.bold", R"({"range":"B1","on":1})"),
            "invalid parameters for `home.bold`: `on` must be true or false, not 1");
  EXPECT_FALSE(style("B1").font.bold);
  EXPECT_EQ(run("home.bold", R"({"range":"B1"})"), Json::parse(R"({"on":true})"));
  run("home.subscript", R"({"range":"A1:B1","on":true})");
  // Subscript and superscript share one field. The active cell is subscript, which counts as
  // superscript being off, so the command switches on and replaces it.
  EXPECT_EQ(run("home.superscript", R"({"range":"A1:B1"})"), Json::parse(R"({"on":true})"));
  EXPECT_EQ(style("B1").font.vert, VertAlign::Superscript);
  run("home.superscript", R"({"range":"A1:B1"})");
  // Switching superscript off leads to the baseline and doesn't bring the earlier subscript back.
  EXPECT_EQ(style("B1").font.vert, VertAlign::Baseline);
  // Cells are locked by default, so the first toggle unlocks.
  EXPECT_EQ(run("home.lockCell", R"({"range":"A1"})"), Json::parse(R"({"on":false})"));
  EXPECT_FALSE(style("A1").protection.locked);
}

TEST_F(Format, UnderlineKinds) {
  at("A1");
  struct Case {
    const char* params;
    bool on;
    Underline result;
  };
  // The cases run in order on one cell, each starting from the last result. A kind equal to the
  // current one switches off: double after double gives none. "Double" in another letter case is
  // read as single. "none" reports on while a line is being removed, and off when there was none.
  const Case cases[] = {
      {R"({"range":"A1"})", true, Underline::Single},
      {R"({"range":"A1","style":"double"})", true, Underline::Double},
      {R"({"range":"A1","style":"double"})", false, Underline::None},
      {R"({"range":"A1","style":"Double"})", true, Underline::Single},
      {R"({"range":"A1","style":"none"})", true, Underline::None},
      {R"({"range":"A1","style":"none"})", false, Underline::None},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run("home.underline", c.params)["on"], c.on) << c.params;
    EXPECT_EQ(style("A1").font.underline, c.result) << c.params;
  }
  // This command sets its own kind, so the `style` parameter given here has no effect.
  EXPECT_EQ(run("home.doubleUnderline", R"({"range":"A1","style":"single"})")["on"], true);
  EXPECT_EQ(style("A1").font.underline, Underline::Double);
}

TEST_F(Format, FontNamesAndSizes) {
  run("home.fontName", R"({"range":"A1","name":""})");
  // An empty font name is accepted and stored as it is.
  EXPECT_EQ(style("A1").font.name, "");
  EXPECT_EQ(fails(s, "home.fontName", R"({"range":"A1","name":3})"),
            "invalid parameters for `home.fontName`: `name` must be a string, not 3");
  EXPECT_EQ(fails(s, "home.fontName", R"({"range":"A1"})"),
            "invalid parameters for `home.fontName`: missing `name`");
  // Sizes are stored in half points, with a quarter rounded up: 10.25 becomes 10.5 and 10.24
  // becomes 10. The two others are the ends of the accepted range.
  const std::pair<double, float> stored[] = {
      {10.25, 10.5f}, {10.24, 10.0f}, {1, 1.0f}, {409, 409.0f}};
  for (auto [given, size] : stored) {
    Json p = {{"range", "A1"}, {"size", given}};
    run("home.fontSize", p.dump());
    EXPECT_EQ(style("A1").font.size, size) << given;
  }
  // The range is checked on the given number before rounding: 0.9 would round to 1.0 and is
  // refused all the same.
  for (double bad : {0.9, 409.5}) {
    Json p = {{"range", "A1"}, {"size", bad}};
    EXPECT_EQ(fails(s, "home.fontSize", p.dump()), "The number must be between 1 and 409.") << bad;
  }
  // A number written as text is refused, not converted.
  EXPECT_EQ(fails(s, "home.fontSize", R"({"size":"12"})"),
            "invalid parameters for `home.fontSize`: `size` must be a number, not \"12\"");
  EXPECT_EQ(fails(s, "home.fontSize"), "invalid parameters for `home.fontSize`: missing `size`");
}

TEST_F(Format, FontSizeLadder) {
  at("A1");
  struct Case {
    float from;
    bool up;
    float to;
  };
  // A size between two steps goes to the nearest step in the direction asked for, as 10.5 goes
  // down to 10. At the ends of the ladder the step is large: 96 jumps up to 409 and 8 drops to 1.
  // At 409 a further increase changes nothing.
  const Case cases[] = {{11, true, 12}, {12, true, 14},    {96, true, 409}, {409, true, 409},
                        {8, false, 1},  {10.5, false, 10}, {9, false, 8}};
  for (const auto& c : cases) {
    Json p = {{"range", "A1"}, {"size", c.from}};
    run("home.fontSize", p.dump());
    // The new size is worked out once from A1 and written to both cells. In the third case B1
    // holds 14 from the case before, yet gets 409 like A1 and not the step after 14.
    const Json r =
        run(c.up ? "home.increaseFontSize" : "home.decreaseFontSize", R"({"range":"A1:B1"})");
    EXPECT_EQ(r["size"].get<double>(), c.to) << c.from;
    EXPECT_EQ(style("B1").font.size, c.to) << c.from;
  }
}

// ---------------------------------------------------------------------------------------
// Colours

TEST(ColorParam, ReadsHexWordsAndThemeColours) {
  struct Case {
    const char* json;
    std::optional<Color> color;
  };
  // Hex text is trimmed, takes six digits or eight, and loses the first two of eight: 80112233
  // gives 112233. A tint is stored in thousandths, cut toward zero and held within 1000 either
  // way, so -0.25 is -250 and -0.0019 is -1. A theme index above 11 becomes 11, but a negative or
  // fractional one gives no colour, and neither does a bare number.
  const Case cases[] = {
      {R"("#c00000")", Color::rgb(0xC00000)},
      {R"("  FF00aa ")", Color::rgb(0xFF00AA)},
      {R"("80112233")", Color::rgb(0x112233)},
      {R"("#FFF")", std::nullopt},
      {R"("GG0000")", std::nullopt},
      {R"("AUTO")", Color::automatic()},
      {R"("Automatic")", Color::automatic()},
      {R"("nOnE")", Color::automatic()},
      {R"({"theme":4,"tint":-0.25})", Color::theme(4, -250)},
      {R"({"theme":4})", Color::theme(4, 0)},
      {R"({"theme":4,"tint":-3})", Color::theme(4, -1000)},
      {R"({"theme":4,"tint":"0.5"})", Color::theme(4, 0)},
      {R"({"theme":25})", Color::theme(11, 0)},
      {R"({"theme":4,"tint":0.0005})", Color::theme(4, 0)},
      {R"({"theme":4,"tint":-0.0019})", Color::theme(4, -1)},
      {R"({"theme":-1})", std::nullopt},
      {R"({"theme":4.5})", std::nullopt},
      {R"({"tint":0.5})", std::nullopt},
      {R"(16711680)", std::nullopt},
      {R"(true)", std::nullopt},
      {R"(null)", std::nullopt},
  };
  for (const auto& c : cases) {
    const Json v = Json::parse(c.json);
    EXPECT_EQ(fmt::color_param(&v), c.color) << c.json;
  }
  // A null pointer stands for a parameter that wasn't given, and is answered like an unreadable
  // one.
  EXPECT_EQ(fmt::color_param(nullptr), std::nullopt);
}

TEST_F(Format, FillAndFontColours) {
  // Starts from a pattern with two colours, to show that a plain fill colour replaces the whole
  // fill and leaves no pattern or background behind.
  Json patterned = Json::parse(
      R"({"range":"A1","style":{"fill":{"pattern":"Gray50","fg":{"Rgb":1},"bg":{"Rgb":2}}}})");
  run("home.formatCells", patterned.dump());
  run("home.fillColor", R"({"range":"A1","color":"#FFFF00"})");
  EXPECT_EQ(style("A1").fill.pattern, PatternType::Solid);
  EXPECT_EQ(style("A1").fill.fg, Color::rgb(0xFFFF00));
  EXPECT_TRUE(style("A1").fill.bg.is_auto());
  run("home.fillColor", R"({"range":"A1","color":"None"})");
  // For a fill, "None" takes the pattern away; for a font, the same word further down gives the
  // automatic colour.
  EXPECT_EQ(style("A1").fill.pattern, PatternType::None);
  run("home.fontColor", R"({"range":"A1","color":{"theme":4,"tint":-0.25}})");
  EXPECT_EQ(style("A1").font.color, Color::theme(4, -250));
  run("home.fontColor", R"({"range":"A1","color":"none"})");
  EXPECT_TRUE(style("A1").font.color.is_auto());
  // A number is no colour, and a wrong type gets the same message as a missing parameter.
  EXPECT_EQ(fails(s, "home.fillColor", R"({"range":"A1","color":255})"),
            "invalid parameters for `home.fillColor`: missing or invalid `color`");
  EXPECT_EQ(fails(s, "home.fontColor", R"({"range":"A1"})"),
            "invalid parameters for `home.fontColor`: missing or invalid `color`");
}

// ---------------------------------------------------------------------------------------
// Alignment

TEST_F(Format, HorizontalAlignmentSwitchesOffUnlessOnIsGiven) {
  at("A1");
  run("home.alignLeft", R"({"range":"A1:B1"})");
  EXPECT_EQ(style("B1").align.h, HAlign::Left);
  // The active cell is already aligned left, so the same command returns the range to General.
  run("home.alignLeft", R"({"range":"A1:B1"})");
  EXPECT_EQ(style("B1").align.h, HAlign::General);
  run("home.alignLeft", R"({"range":"A1:B1"})");
  // Giving `on` at all stops the toggle, whatever its value: even with false the cells keep the
  // left alignment.
  run("home.alignLeft", R"({"range":"A1:B1","on":false})");
  EXPECT_EQ(style("B1").align.h, HAlign::Left);
  run("home.alignMiddle", R"({"range":"B1"})");
  run("home.alignCenter", R"({"range":"B1"})");
  // Vertical and horizontal alignment are separate fields, so centring one leaves the other alone.
  EXPECT_EQ(style("B1").align.v, cellwright_model::style::VAlign::Center);
  EXPECT_EQ(style("B1").align.h, HAlign::Center);
}

TEST_F(Format, IndentSteps) {
  run("home.alignCenter", R"({"range":"A1","on":true})");
  // A centred cell turns to left alignment when it is indented, while a right-aligned one, as B1
  // below, keeps its side.
  run("home.increaseIndent", R"({"range":"A1"})");
  EXPECT_EQ(style("A1").align.indent, 1);
  EXPECT_EQ(style("A1").align.h, HAlign::Left);
  run("home.decreaseIndent", R"({"range":"A1"})");
  EXPECT_EQ(style("A1").align.indent, 0);
  // Stepping back to no indent doesn't bring the centring back.
  EXPECT_EQ(style("A1").align.h, HAlign::Left);
  run("home.alignRight", R"({"range":"B1","on":true})");
  run("home.increaseIndent", R"({"range":"B1"})");
  EXPECT_EQ(style("B1").align.h, HAlign::Right);
  // Format Cells can set the indent straight to 250, the highest value the step command gives; a
  // further step stays there.
  Json p = {{"range", "C1"}, {"style", {{"align", {{"indent", 250}}}}}};
  run("home.formatCells", p.dump());
  run("home.increaseIndent", R"({"range":"C1"})");
  EXPECT_EQ(style("C1").align.indent, 250);
}

TEST_F(Format, OrientationAngles) {
  // Numbers are cut to whole degrees toward zero and held within 90 either way, so -120 becomes
  // -90. The words count letter case: "Up" is unknown and gives 0, as does a value that is neither
  // a number nor a text. "vertical" is stored as 255, which is not an angle.
  const std::pair<const char*, int> cases[] = {
      {R"(45.7)", 45}, {R"(-45.7)", -45},  {R"(-120)", -90}, {R"("vertical")", 255}, {R"("Up")", 0},
      {R"("up")", 90}, {R"("down")", -90}, {R"(true)", 0},   {R"("clockwise")", -45}};
  for (auto [angle, r] : cases) {
    run("home.orientation", std::string(R"({"range":"A1","angle":)") + angle + "}");
    EXPECT_EQ(style("A1").align.rotation, r) << angle;
  }
  run("home.orientation", R"({"range":"A1","angle":30})");
  // Without an angle the text is set level again.
  run("home.orientation", R"({"range":"A1"})");
  EXPECT_EQ(style("A1").align.rotation, 0);
}

// ---------------------------------------------------------------------------------------
// Number formats

TEST(AdjustDecimals, StepsEverySectionByItsOwnRule) {
  struct Case {
    const char* code;
    int step;
    const char* result;
  };
  // A new decimal goes after the last digit placeholder, and `?` counts as one, so "# ?/?" becomes
  // "# ?/?.0". Quoted text, colours in brackets and the exponent are passed over. Taking away the
  // last decimal also drops the point. Sections are stepped separately, and one without a digit
  // placeholder, such as "@", stays as it is.
  const Case cases[] = {
      {"0.00", 1, "0.000"},
      {"0", 1, "0.0"},
      {"0%", 1, "0.0%"},
      {"0.00E+00", 1, "0.000E+00"},
      {"# ?/?", 1, "# ?/?.0"},
      {R"("$"#,##0.00)", 1, R"("$"#,##0.000)"},
      {"0.00", -1, "0.0"},
      {"0.0", -1, "0"},
      {"0.0%", -1, "0%"},
      {"#,##0", -1, "#,##0"},
      {"@", -1, "@"},
      {"general", 1, "general"},
      {"[Red]0.0", 1, "[Red]0.00"},
      {R"("0.0"0)", 1, R"("0.0"0.0)"},
      {R"(_("$"* #,##0.00_);_("$"* \(#,##0.00\);_("$"* "-"??_);_(@_))", 1,
       R"(_("$"* #,##0.000_);_("$"* \(#,##0.000\);_("$"* "-"??.0_);_(@_))"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fmt::adjust_decimals(c.code, Value(), c.step), c.result) << c.code << " " << c.step;
}

TEST(AdjustDecimals, GeneralCountsTheDigitsOfTheValue) {
  struct Case {
    Value value;
    int step;
    const char* result;
  };
  // General has no decimals to count, so they are taken from the value: 3.14159 shows five, and a
  // step gives six or four. A whole number, a text and an empty cell start from none, and none is
  // also the lowest count.
  const Case cases[] = {
      {Value::number(3.14159), 1, "0.000000"},
      {Value::number(3.14159), -1, "0.0000"},
      {Value::number(5), 1, "0.0"},
      {Value::number(5), -1, "0"},
      {Value::text("x"), 1, "0.0"},
      {Value(), -1, "0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fmt::adjust_decimals("General", c.value, c.step), c.result) << c.value.display();
}

TEST_F(Format, NumberFormatCommands) {
  // A known name is turned into its code, with letter case counting: "percentage" matches no name
  // and is stored as a code itself. If both are given, `code` wins over `format`.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"range":"A1","format":"Percentage"})", "0.00%"},
      {R"({"range":"A1","format":"percentage"})", "percentage"},
      {R"({"range":"A1","format":"Number","code":"0.000"})", "0.000"},
  };
  for (auto [params, code] : cases) {
    run("home.numberFormat", params);
    EXPECT_EQ(style("A1").num_fmt.text(), code) << params;
  }
  run("home.accounting", R"({"range":"A1","symbol":"€"})");
  // The symbol has no effect on the stored code, which is the one the name "Accounting" gives.
  EXPECT_EQ(style("A1").num_fmt.text(), fmt::format_code_for("Accounting"));
  run("home.percent", R"({"range":"A1"})");
  EXPECT_EQ(style("A1").num_fmt.text(), "0%");
  EXPECT_EQ(fails(s, "home.numberFormat", R"({"range":"A1","format":5})"),
            "invalid parameters for `home.numberFormat`: `format` must be a string, not 5");
  EXPECT_EQ(fails(s, "home.numberFormat", R"({"range":"A1"})"),
            "invalid parameters for `home.numberFormat`: missing `format` or `code`");
  // One code from the active cell for every target.
  run("home.numberFormat", R"({"range":"A1","code":"0.0"})");
  run("home.numberFormat", R"({"range":"B1","code":"#,##0"})");
  at("A1");
  run("home.increaseDecimal", R"({"range":"A1:B1"})");
  // B1 had "#,##0" and would have become "#,##0.0" by itself. It gets "0.00", worked out from the
  // code of the active cell A1.
  EXPECT_EQ(style("B1").num_fmt.text(), "0.00");
  set("C1", "3.14159");
  at("C1");
  run("home.increaseDecimal", R"({"range":"C1"})");
  // C1 is still General, so its value 3.14159 decides: five decimals and one more.
  EXPECT_EQ(style("C1").num_fmt.text(), "0.000000");
}

// ---------------------------------------------------------------------------------------
// Format Cells

TEST(MergeJson, PatchesObjectsAndReplacesEverythingElse) {
  const Json base = Json::parse(R"({"a":{"b":1,"c":2},"d":[1,2],"e":3})");
  // Objects are merged key by key and an array is replaced whole. A null is stored as a value; it
  // doesn't remove the key as it would in a JSON merge patch.
  EXPECT_EQ(fmt::merge_json(base, Json::parse(R"({"a":{"b":5},"d":[9],"e":null})")),
            Json::parse(R"({"a":{"b":5,"c":2},"d":[9],"e":null})"));
  // A patch that is no object replaces the base entirely, and below a base that is no object gives
  // way to an object patch.
  EXPECT_EQ(fmt::merge_json(base, Json::parse("7")), Json::parse("7"));
  EXPECT_EQ(fmt::merge_json(Json::parse("1"), Json::parse(R"({"x":{"y":1}})")),
            Json::parse(R"({"x":{"y":1}})"));
}

TEST_F(Format, FormatCellsMergesIntoEachCellsOwnStyle) {
  run("home.fontName", R"({"range":"A1","name":"Arial"})");
  run("home.fontSize", R"({"range":"B1","size":20})");
  // One patch meets two different styles. It is merged into each separately, so A1 keeps its font
  // name and B1 its size.
  run("home.formatCells", R"({"range":"A1:B1","style":{"font":{"bold":true}}})");
  EXPECT_TRUE(style("A1").font.bold);
  EXPECT_EQ(style("A1").font.name, "Arial");
  EXPECT_TRUE(style("B1").font.bold);
  EXPECT_EQ(style("B1").font.size, 20);
  run("home.formatCells", R"({"range":"A1","style":{"num_fmt":"0.0%"}})");
  EXPECT_EQ(style("A1").num_fmt.text(), "0.0%");
  // The key must be spelled `num_fmt`. An unknown key such as `numFmt` is passed over without an
  // error, and the format stays.
  run("home.formatCells", R"({"range":"A1","style":{"numFmt":"0%"}})");
  EXPECT_EQ(style("A1").num_fmt.text(), "0.0%");
  run("home.formatCells", R"({"range":"A1","style":{"font":{"color":{"Rgb":16711680}}}})");
  // 16711680 is 0xFF0000, as the patch takes colours in the form the style is stored in.
  EXPECT_EQ(style("A1").font.color, Color::rgb(0xFF0000));
  const auto before = doc().workbook;
  run("home.formatCells", R"({"range":"A1","style":{}})");
  // An empty patch yields an equal style, which is found again under the same id.
  EXPECT_EQ(doc().workbook->sheet(0)->style_id(0, 0), before->sheet(0)->style_id(0, 0));
}

TEST_F(Format, FormatCellsRefusesValuesThatAreNoStyle) {
  // The merge itself accepts these patches; they are refused when the merged JSON is read as a
  // style. A null fill, a hex text for a colour and an unknown alignment name all fail there,
  // before the workbook is touched.
  const char* refused[] = {
      R"({"range":"A1","style":{"align":{"h":"Middle"}}})",
      R"({"range":"A1","style":{"font":{"color":"#FF0000"}}})",
      R"({"range":"A1","style":{"fill":null}})",
      R"({"range":"A1","style":{"font":{"size":"big"}}})",
      R"({"range":"A1","style":[1,2]})",
  };
  const auto before = doc().workbook;
  for (const char* p : refused) {
    const std::string e = fails(s, "home.formatCells", p);
    // rfind with position 0 tests only the start of the message, as the rest depends on the value
    // refused.
    EXPECT_EQ(e.rfind("invalid parameters for `home.formatCells`: ", 0), 0u) << p << ": " << e;
    EXPECT_EQ(doc().workbook, before) << p;
  }
  // A deep patch ends in a clear error, not a crash.
  std::string deep = R"({"range":"A1","style":{"font":)";
  // Builds 200 nested objects under `font`, then closes them and the two outer objects, so the
  // text is valid JSON and only its depth is unusual.
  for (int i = 0; i < 200; ++i) deep += R"({"a":)";
  deep += "1";
  for (int i = 0; i < 200; ++i) deep += "}";
  deep += "}}";
  EXPECT_FALSE(fails(s, "home.formatCells", deep).empty());
}

// ---------------------------------------------------------------------------------------
// Borders

TEST_F(Format, OutsideAndInsidePresets) {
  // On a block of two by two each cell has two outer edges: A1 gets top and left, B2 bottom and
  // right.
  run("home.borders", R"({"range":"A1:B2","preset":"outside"})");
  const auto& a1 = style("A1").borders;
  EXPECT_EQ(a1.top.style, BorderStyle::Thin);
  EXPECT_EQ(a1.left.style, BorderStyle::Thin);
  EXPECT_EQ(a1.right.style, BorderStyle::None);
  EXPECT_EQ(a1.bottom.style, BorderStyle::None);
  const auto& b2 = style("B2").borders;
  EXPECT_EQ(b2.bottom.style, BorderStyle::Thin);
  EXPECT_EQ(b2.right.style, BorderStyle::Thin);
  EXPECT_EQ(b2.top.style, BorderStyle::None);
  // The cells just outside, A3 and C1, are not created: an outline is stored on the inner side
  // only.
  EXPECT_EQ(sheet().cells.get(2, 0), nullptr);
  EXPECT_EQ(sheet().cells.get(0, 2), nullptr);
  run("home.borders", R"({"range":"D1","preset":"inside"})");
  // A single cell has no inner edges, so it keeps the default style.
  EXPECT_EQ(sheet().style_id(0, 3), 0u);
  run("home.borders", R"({"range":"E1:E2","preset":"inside"})");
  // An inner line is stored on both cells that share it, as the bottom of E1 and the top of E2.
  EXPECT_EQ(style("E1").borders.bottom.style, BorderStyle::Thin);
  EXPECT_EQ(style("E2").borders.top.style, BorderStyle::Thin);
  EXPECT_EQ(style("E1").borders.top.style, BorderStyle::None);
}

TEST_F(Format, NoneClearsTheFacingEdgesOfTheNeighbours) {
  run("home.borders", R"({"range":"A1:C3","preset":"all"})");
  run("home.borders", R"({"range":"B2","preset":"none"})");
  EXPECT_EQ(style("B2").borders, cellwright_model::style::Borders{});
  // The neighbours hold the same lines from their side. If only B2 were cleared, those would still
  // be drawn, so the four facing edges are cleared too.
  EXPECT_EQ(style("B1").borders.bottom.style, BorderStyle::None);
  EXPECT_EQ(style("B3").borders.top.style, BorderStyle::None);
  EXPECT_EQ(style("A2").borders.right.style, BorderStyle::None);
  EXPECT_EQ(style("C2").borders.left.style, BorderStyle::None);
  // Only the facing edge is cleared; the neighbours keep their other lines.
  EXPECT_EQ(style("B1").borders.top.style, BorderStyle::Thin);
  EXPECT_EQ(style("A2").borders.left.style, BorderStyle::Thin);
  // At the sheet's corner only the neighbours inside the sheet are touched.
  run("home.borders", R"({"range":"A1","preset":"none"})");
  // A1 has no neighbour above or to the left, so only B1 and A2 are changed.
  EXPECT_EQ(style("B1").borders.left.style, BorderStyle::None);
  EXPECT_EQ(style("A2").borders.top.style, BorderStyle::None);
}

TEST_F(Format, LineStylesColoursAndDefaults) {
  run("home.borders",
      R"({"range":"A1","preset":"thickBottom","style":"dashed","color":"#FF0000"})");
  // A preset with a line of its own ignores `style`: thickBottom stays thick although dashed was
  // asked for. The colour still applies.
  EXPECT_EQ(style("A1").borders.bottom.style, BorderStyle::Thick);
  EXPECT_EQ(style("A1").borders.bottom.color, Color::rgb(0xFF0000));
  // Names that are not known, which includes one in another letter case, fall back to a thin line.
  for (const char* name : {"Thin", "mediumDashDotDot"}) {
    run("home.borders", std::string(R"({"range":"B1","preset":"top","style":")") + name + "\"}");
    EXPECT_EQ(style("B1").borders.top.style, BorderStyle::Thin) << name;
  }
  at("C3");
  // Without parameters the command works on the selection and draws a thin bottom line in the
  // automatic colour.
  ok(s, "home.borders");
  EXPECT_EQ(style("C3").borders.bottom.style, BorderStyle::Thin);
  EXPECT_TRUE(style("C3").borders.bottom.color.is_auto());
  const auto before = doc().workbook;
  // An unknown preset draws nothing, and is no error.
  run("home.borders", R"({"range":"D1","preset":"zigzag"})");
  EXPECT_EQ(style("D1").borders, cellwright_model::style::Borders{});
}

TEST_F(Format, BordersAreLimitedOverAllRanges) {
  // A whole row passes; 2,000,001 cells do not, also as several ranges.
  run("home.borders", R"({"range":"1:1","preset":"top"})");
  EXPECT_EQ(style("XFD1").borders.top.style, BorderStyle::Thin);
  // Two columns of 1,000,000 rows are exactly the 2,000,000 cells allowed. Without a preset the
  // bottom line is drawn, so the last row is the one to look at.
  run("home.borders", R"({"range":"A1:B1000000"})");
  EXPECT_EQ(style("B1000000").borders.bottom.style, BorderStyle::Thin);
  const auto before = doc().workbook;
  // Three columns of 666,667 rows make 2,000,001 cells, one too many.
  EXPECT_EQ(fails(s, "home.borders", R"({"range":"A1:C666667"})"),
            "invalid parameters for `home.borders`: selection too large");
  // Each column has 1,048,576 cells and would pass alone; together they are 2,097,152. Unlike
  // bold, borders count a whole column cell by cell.
  EXPECT_EQ(fails(s, "home.borders", R"({"range":"A:A,B:B"})"),
            "invalid parameters for `home.borders`: selection too large");
  EXPECT_EQ(doc().workbook, before);
}

// ---------------------------------------------------------------------------------------
// Merges

TEST_F(Format, MergeCellsKeepsTheTopLeftContent) {
  set("A1", "a");
  set("B1", "b");
  set("C1", "c");
  run("home.fillColor", R"({"range":"B1","color":"#00FF00"})");
  run("home.mergeCells", R"({"range":"A1:C1"})");
  ASSERT_EQ(sheet().merges.size(), 1u);
  EXPECT_EQ(value("A1"), "a");
  // Merging removes the content of the covered cells but not their style, so B1 still has its
  // fill.
  EXPECT_TRUE(sheet().value(0, 1).is_empty());
  EXPECT_EQ(style("B1").fill.fg, Color::rgb(0x00FF00));
  run("home.mergeCells", R"({"range":"E5"})");
  // One cell can't form a merge, so nothing is added.
  EXPECT_EQ(sheet().merges.size(), 1u);
  run("home.mergeCells", R"({"range":"B1"})");
  // B1 lies inside A1:C1. That merge is removed first, and a single cell then makes no new one.
  EXPECT_TRUE(sheet().merges.empty());
}

TEST_F(Format, MergeAcrossAndOverlaps) {
  run("home.mergeAcross", R"({"range":"A1:C3"})");
  const std::vector<RangeRef> rows = {*RangeRef::parse("A1:C1"), *RangeRef::parse("A2:C2"),
                                      *RangeRef::parse("A3:C3")};
  EXPECT_EQ(sheet().merges, rows);
  run("home.unmergeCells", R"({"range":"A1:C3"})");
  run("home.mergeAcross", R"({"range":"E1:E3"})");
  // Merging across one column would give merges of one cell each, so none are made.
  EXPECT_TRUE(sheet().merges.empty());
  run("home.mergeCells", R"({"range":"A1:B2"})");
  run("home.mergeCells", R"({"range":"B2:C3"})");
  // The new range touches the older merge at B2. The older one is dropped whole, neither joined
  // nor cut.
  EXPECT_EQ(sheet().merges, std::vector<RangeRef>{*RangeRef::parse("B2:C3")});
}

TEST_F(Format, MergeAndCenterIsOneStepAndTogglesOnAnExactMerge) {
  set("B2", "x");
  const std::size_t steps = doc().undo.size();
  run("home.mergeCenter", R"({"range":"B2:D2"})");
  EXPECT_EQ(style("B2").align.h, HAlign::Center);
  // Merging and centring are recorded together, so one undo takes back both.
  EXPECT_EQ(doc().undo.size(), steps + 1);
  ok(s, "edit.undo");
  EXPECT_TRUE(sheet().merges.empty());
  EXPECT_EQ(style("B2").align.h, HAlign::General);
  ok(s, "edit.redo");
  run("home.alignLeft", R"({"range":"B2","on":true})");
  // The range is exactly the existing merge, so the command unmerges. It leaves the alignment
  // alone, and the left alignment set just before stays.
  run("home.mergeCenter", R"({"range":"B2:D2"})");
  EXPECT_TRUE(sheet().merges.empty());
  EXPECT_EQ(style("B2").align.h, HAlign::Left);
  run("home.mergeCells", R"({"range":"B2:D2"})");
  // This range contains the merge but isn't equal to it, so it replaces the merge and doesn't
  // toggle.
  run("home.mergeCenter", R"({"range":"B2:D3"})");
  EXPECT_EQ(sheet().merges, std::vector<RangeRef>{*RangeRef::parse("B2:D3")});
  // The centring is written to all cells of the range, not only to the one that stays visible.
  EXPECT_EQ(style("D3").align.h, HAlign::Center);
}

TEST_F(Format, AHugeMergeStillClearsItsOtherCells) {
  set("A1", "keep");
  set("B1000000", "gone");
  set("C2", "=B1000000");
  // The range has 2,000,000 cells, and the content to clear is in its very last one.
  run("home.mergeCells", R"({"range":"A1:B1000000"})");
  EXPECT_TRUE(sheet().value(999999, 1).is_empty());
  EXPECT_EQ(value("A1"), "keep");
  // The cleared cell was recorded as changed, so its reader is recalculated.
  EXPECT_EQ(sheet().value(1, 2), Value::number(0));
}

// ---------------------------------------------------------------------------------------
// Sizes and visibility

TEST_F(Format, RowHeightsAndColumnWidths) {
  run("home.rowHeight", R"({"rows":"2:3","height":0})");
  // Height 0 hides the rows, and the next positive height shows them again. Index 1 is row 2.
  EXPECT_TRUE(sheet().rows.at(1).hidden);
  // Heights are given in pixels: 546 × 72 / 96 is 409.5 points, the most that is accepted.
  run("home.rowHeight", R"({"rows":"2:3","height":546})");
  EXPECT_FALSE(sheet().rows.at(1).hidden);
  EXPECT_TRUE(sheet().rows.at(2).custom);
  EXPECT_EQ(fails(s, "home.rowHeight", R"({"height":546.5})"),
            "Row height must be between 0 and 409 points.");
  EXPECT_EQ(fails(s, "home.rowHeight", R"({"height":"20"})"),
            "invalid parameters for `home.rowHeight`: `height` must be a number, not \"20\"");
  EXPECT_EQ(fails(s, "home.rowHeight"),
            "invalid parameters for `home.rowHeight`: missing `height`");
  // At 7 pixels a character plus 5, 8.43 characters are 64 pixels. Below one character the width
  // shrinks in proportion, so 0.5 gives 6, and a negative count gives 0. If both are given,
  // `width` wins over `chars`.
  const std::pair<const char*, float> widths[] = {{R"({"cols":"B:B","chars":8.43})", 64},
                                                  {R"({"cols":"B:B","chars":0.5})", 6},
                                                  {R"({"cols":"B:B","chars":-3})", 0},
                                                  {R"({"cols":"B:B","width":1800})", 1800},
                                                  {R"({"cols":"B:B","width":70,"chars":1})", 70}};
  for (auto [p, w] : widths) {
    run("home.columnWidth", p);
    EXPECT_EQ(*sheet().cols.at(1).size, w) << p;
  }
  EXPECT_EQ(fails(s, "home.columnWidth", R"({"width":1800.5})"),
            "Column width must be between 0 and 255 characters.");
  // Each part of the list must be a range with a colon: a lone F is refused, while F:F is accepted
  // below.
  EXPECT_EQ(fails(s, "home.columnWidth", R"({"cols":"B:D,F","width":9})"),
            "invalid parameters for `cols`: not a range: F");
  run("home.columnWidth", R"({"cols":"B:D,F:F","width":9})");
  EXPECT_EQ(*sheet().cols.at(5).size, 9);
  // Column E lies between the two ranges and gets no entry.
  EXPECT_EQ(sheet().cols.count(4), 0u);
  run("home.defaultWidth", R"({"width":5000})");
  // Too large a default width is lowered to 1800, where home.columnWidth refuses it.
  EXPECT_EQ(sheet().default_col_width, 1800);
}

TEST_F(Format, AutofitMeasuresWithTheWidthClasses) {
  set("A1", "Hello");
  run("home.autofitColumnWidth", R"({"cols":"A:A"})");
  // The five letters count 2.25 font sizes together: 2.25 × 11 × 96 / 72 is 33 pixels, and 6 of
  // padding make 39. Bold is 1.07 times as wide, 35.3 and 6, rounded up to 42.
  EXPECT_EQ(*sheet().cols.at(0).size, 39);
  run("home.bold", R"({"range":"A1","on":true})");
  run("home.autofitColumnWidth", R"({"cols":"A:A"})");
  EXPECT_EQ(*sheet().cols.at(0).size, 42);
  set("B1", ".");
  run("home.fontSize", R"({"range":"B1","size":5})");
  run("home.autofitColumnWidth", R"({"cols":"B:C"})");
  // A dot in 5-point type would need less, so the least width of 8 applies. Column C is empty and
  // gets no entry.
  EXPECT_EQ(*sheet().cols.at(1).size, 8);
  EXPECT_EQ(sheet().cols.count(2), 0u);
  // A long heading merged across columns does not widen its first column.
  set("D1", "A rather long heading text");
  run("home.mergeCells", R"({"range":"D1:F1"})");
  run("home.autofitColumnWidth", R"({"cols":"D:D"})");
  EXPECT_EQ(sheet().cols.count(3), 0u);
  EXPECT_NEAR(fmt::approx_text_width("Hello", true, 11), 2.25 * 11 * 1.07 * 96 / 72, 1e-3);
}

// A number typed into a column of the default width widens the column when the column would
// show it in the scientific form or as "#", and only then: eight digits fit the 8.43
// characters of the default width, General rounds decimals to fit, text overflows, and a
// formula, a value sent as a value or a column whose width was set keeps its width.
TEST_F(Format, TypedNumbersWidenAColumnOfTheDefaultWidth) {
  struct Case {
    const char* cell;
    const char* input;
    bool widens;
  };
  // Each case has a column of its own, so a width set by one can't hide the result of the next.
  const std::vector<Case> cases = {
      {"A1", "12345678", false},      {"B1", "123456789", true},
      {"C1", "0.123456789", false},   {"D1", "3/15/2026", true},
      {"E1", "123456789012", true},   {"F1", "A text much longer than the cell", false},
      {"G1", "=123456789*10", false}, {"H1", "$1,234,567.00", true},
      {"I1", "2026-03-15", true},     {"J1", "-1234567", false},
      {"K1", "15-Mar-2026", true},    {"L1", "12:30", false},
  };
  for (const auto& c : cases) {
    set(c.cell, c.input);
    const auto at = *CellRef::parse(c.cell);
    const auto it = sheet().cols.find(at.col);
    // A column can have an entry without a size, so the size is checked as well as the entry.
    const bool widened = it != sheet().cols.end() && it->second.size;
    EXPECT_EQ(widened, c.widens) << c.input;
    if (!widened) continue;
    // Wide enough that the shown text fits the measure AutoFit uses.
    const std::string shown = display::cell_text(*doc().workbook, sheet(), at.row, at.col);
    // AutoFit's measure is the shown text at 11 points plus 6 pixels of padding.
    EXPECT_GE(*it->second.size, fmt::approx_text_width(shown, false, 11) + 6) << c.input;
    EXPECT_EQ(shown.find('#'), std::string::npos) << c.input << " " << shown;
  }
  // The widening is part of the entry's one undo step.
  set("O1", "3/15/2026");
  EXPECT_EQ(sheet().cols.count(14), 1u);
  run("edit.undo", "{}");
  // Undo takes away the column's entry, not just its size, along with the date.
  EXPECT_EQ(sheet().cols.count(14), 0u);
  EXPECT_TRUE(sheet().value(0, 14).is_empty());
  // A width set by hand stays, and a number sent as a value is not typed.
  run("home.columnWidth", R"({"cols":"M:M","width":64})");
  set("M1", "3/15/2026");
  // The date would need more than 64 pixels, but a width set by the user is kept even when it
  // equals the default.
  EXPECT_EQ(*sheet().cols.at(12).size, 64);
  ok(s, "cell.set", R"({"cell":"N1","value":123456789012})");
  EXPECT_EQ(sheet().cols.count(13), 0u);
  // A widened column keeps its width for the next number.
  set("B2", "1");
  // B1 widened the column earlier. A short number typed below it doesn't make it narrower.
  EXPECT_GT(*sheet().cols.at(1).size, 64);
  // On a protected sheet a date typed into an unlocked cell is taken; the column keeps its
  // width, as the sheet's columns may not be formatted.
  run("home.lockCell", R"({"range":"Q1"})");
  ok(s, "review.protectSheet", "{}");
  set("Q1", "3/15/2026");
  EXPECT_EQ(sheet().value(0, 16).as_number(), 46096);
  EXPECT_EQ(sheet().cols.count(16), 0u);
  ok(s, "review.unprotectSheet", "{}");
  // Eight digits in a 20-point font are wider than the column's 8.43 characters of 11 points.
  run("home.fontSize", R"({"range":"P1","size":20})");
  set("P1", "12345678");
  // Stops here if the column was not widened, as at() below would throw without an entry.
  ASSERT_EQ(sheet().cols.count(15), 1u);
  EXPECT_GE(*sheet().cols.at(15).size, fmt::approx_text_width("12345678", false, 20) + 6);
}

// Turning a cell's text raises its row to hold the turned text, as one undo step; turning it
// back level gives the row its default height again.
TEST_F(Format, TurningTextRaisesItsRow) {
  set("C9", "up 90");
  run("home.orientation", R"({"range":"C9","angle":90})");
  ASSERT_TRUE(sheet().rows.count(8) && sheet().rows.at(8).size);
  // The turned text needs its width as height, plus 5 pixels.
  EXPECT_GE(*sheet().rows.at(8).size, fmt::approx_text_width("up 90", false, 11) + 5);
  run("edit.undo", "{}");
  // The row had no entry before the turn, and undo leaves none behind.
  EXPECT_EQ(sheet().rows.count(8), 0u);
  run("home.orientation", R"({"range":"C9","angle":-90})");
  EXPECT_TRUE(sheet().rows.count(8) && sheet().rows.at(8).size);
  run("home.orientation", R"({"range":"C9","angle":0})");
  EXPECT_EQ(sheet().rows.count(8), 0u);
}

// AutoFit gives each column the width of the widest text its cells show, whether that text is
// measured from the value as it stands (texts and whole numbers under General) or formatted
// (fractions, large numbers, other formats, several lines), and one number under two styles is
// measured in each.
TEST_F(Format, AutofitFitsTheShownTexts) {
  // Each inner list fills one column from row 1. The columns mix digit counts, minus signs,
  // fractions and other formats, so that the widest text is not always the one with the largest
  // value.
  const std::vector<std::vector<std::string>> columns = {
      {"0", "-5", "7"},
      {"123456789", "-999999999", "12"},
      {"999999999", "1000000000"},
      {"-1000000000", "3"},
      {"12.5", "1.5", "12.5"},
      {"abc", "TRUE", "#N/A"},
      {"1.5E+20", "5%", "$1,234.50"},
      {"2024-03-05", "12:30"},
      {"Wide text here", "1"},
  };
  for (std::size_t c = 0; c < columns.size(); ++c)
    for (std::size_t r = 0; r < columns[c].size(); ++r)
      set(CellRef(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)).a1(),
          columns[c][r]);
  // The same number bold below itself, and a text of two lines.
  set("E4", "12.5");
  run("home.bold", R"({"range":"E4","on":true})");
  set("J1", "short");
  set("J2", "a much longer line\nx");
  set("K1", "Bold heading");
  run("home.bold", R"({"range":"K1","on":true})");
  // Whole numbers of one length with and without a minus, and the same length bold, with no
  // other style between them.
  set("L20", "-5");
  set("M20", "12");
  set("L21", "12");
  set("M21", "34");
  run("home.bold", R"({"range":"M21","on":true})");
  run("home.autofitColumnWidth", R"({"cols":"A:M"})");
  const auto& wb = *doc().workbook;
  // Works out the expected width the slow way, from the shown text and style of each stored cell
  // in columns A to M, and compares it with the stored width exactly.
  for (std::uint32_t c = 0; c <= 12; ++c) {
    float widest = 0;
    for (auto pc : sheet().cells.iter_range(*RangeRef::parse(CellRef(0, c).a1() + ":" +
                                                            CellRef(99, c).a1()))) {
      const Style& st = wb.styles.get(sheet().style_id(pc.pos.row, pc.pos.col));
      const std::string text = display::cell_text(wb, sheet(), pc.pos.row, pc.pos.col);
      // Measures line by line. For "a much longer line\nx" the break is at 18, the second line
      // starts at 19 and ends at 20, and 21 ends the loop. With no break left, find returns npos
      // and min turns it into the text's end.
      for (std::size_t start = 0; start <= text.size();) {
        const std::size_t nl = std::min(text.find('\n', start), text.size());
        widest = std::max(widest, fmt::approx_text_width(std::string_view(text).substr(start, nl - start),
                                                         st.font.bold, st.font.size) + 6);
        start = nl + 1;
      }
    }
    ASSERT_TRUE(sheet().cols.count(c)) << c;
    // The widest line is rounded up to a whole pixel and is never below 8.
    EXPECT_EQ(*sheet().cols.at(c).size, std::ceil(std::max(widest, 8.0f))) << "column " << c;
  }
}

TEST_F(Format, HideAndShowKeepSizes) {
  run("home.rowHeight", R"({"rows":"3:5","height":30})");
  run("home.hideRows", R"({"rows":"3:5"})");
  // Hiding only sets a flag, so the height of 30 is still there when the row is shown again.
  EXPECT_EQ(sheet().row_height(3), 0);
  run("home.unhideRows", R"({"rows":"3:5"})");
  EXPECT_EQ(sheet().row_height(3), 30);
  run("home.rowHeight", R"({"rows":"4:4","height":0})");
  run("home.unhideRows", R"({"rows":"4:4"})");
  // Height 0 is different from hiding: it drops the stored size, so the row comes back at the
  // default height.
  EXPECT_FALSE(sheet().rows.at(3).size.has_value());
  EXPECT_EQ(sheet().row_height(3), sheet().default_row_height);
  run("home.hideColumns", R"({"cols":"C:C"})");
  EXPECT_EQ(sheet().col_width(2), 0);
  at("D1");
  // Only D1 is selected, yet the hidden column C next to it is shown.
  ok(s, "home.unhideColumns");
  EXPECT_GT(sheet().col_width(2), 0);
  run("home.hideRows", R"({"rows":"8:8"})");
  run("home.autofitRowHeight", R"({"rows":"8:8"})");
  // Fitting a hidden row also shows it. The row may have no entry at all afterwards, which is
  // accepted too.
  EXPECT_FALSE(sheet().rows.count(7) && sheet().rows.at(7).hidden);
}

TEST_F(Format, WholeColumnsOfALargeSheetCostOnlyTheirStoredCells) {
  Workbook wb = *doc().workbook;
  auto* sh = wb.sheet_mut(0);
  // One cell in 4096 rows gives 1048576 / 4096 = 256 stored cells, spread over the full height of
  // the sheet.
  for (std::uint32_t r = 0; r < 1048576; r += 4096)
    sh->cells.set(r, 1, cellwright_model::cell::Cell(Value::number(r)));
  doc().workbook = std::make_shared<const Workbook>(wb);
  run("home.bold", R"({"range":"B:D","on":true})");
  // The count stays at 256, so bold created no cells. B1048576 is not stored and gets its style
  // from the column.
  EXPECT_EQ(sheet().cells.len(), 256u);
  EXPECT_TRUE(style("B1048576").font.bold);
  run("home.autofitColumnWidth", R"({"cols":"B:D"})");
  EXPECT_TRUE(sheet().cols.at(1).size.has_value());
  // Column C has an entry from the bold command, so at() finds it, but with no cells to measure it
  // gets no size.
  EXPECT_FALSE(sheet().cols.at(2).size.has_value());
}

// ---------------------------------------------------------------------------------------
// Cell styles

TEST(BuiltinCellStyle, NamesAndAccentShades) {
  const cellwright_model::style::Theme theme;
  struct Case {
    const char* name;
    std::optional<Color> fill;
    std::optional<Color> font;
  };
  // The tint is what is missing to 100 percent, in thousandths: 20% gives 800 and 60% gives 400.
  // Percentages outside 0 to 100 are moved to the nearer end, and one that can't be read gives the
  // plain accent. Accent1 is theme colour 4 and Accent6 is 9. The font changes from theme colour 1
  // to 0 for the stronger shades.
  const Case cases[] = {
      {"20% - Accent1", Color::theme(4, 800), Color::theme(1)},
      {"60% - Accent1", Color::theme(4, 400), Color::theme(0)},
      {"0% - Accent1", Color::theme(4, 1000), Color::theme(1)},
      {"150% - Accent1", Color::theme(4, 0), Color::theme(0)},
      {"-20% - Accent1", Color::theme(4, 1000), Color::theme(1)},
      {"x% - Accent2", Color::theme(5, 0), Color::theme(0)},
      {"% - Accent2", Color::theme(5, 0), Color::theme(0)},
      {"Accent6", Color::theme(9, 0), Color::theme(0)},
      {"Good", Color::rgb(0xC6EFCE), Color::rgb(0x006100)},
  };
  for (const auto& c : cases) {
    const auto st = fmt::builtin_cell_style(c.name, theme);
    ASSERT_TRUE(st) << c.name;
    EXPECT_EQ(st->fill.fg, *c.fill) << c.name;
    EXPECT_EQ(st->fill.pattern, PatternType::Solid) << c.name;
    EXPECT_EQ(st->font.color, *c.font) << c.name;
  }
  // Accents run from 1 to 6, the number is required, and letter case counts.
  for (const char* bad : {"Accent7", "Accent0", "Accent", "good", "Heading 5"})
    EXPECT_FALSE(fmt::builtin_cell_style(bad, theme)) << bad;
  cellwright_model::style::Theme other;
  other.major_font = "Cambria";
  const auto title = fmt::builtin_cell_style("Title", other);
  // The title font comes from the theme passed in, not from a fixed name.
  EXPECT_EQ(title->font.name, "Cambria");
  EXPECT_EQ(title->font.size, 18);
}

TEST_F(Format, CellStylesApplyByName) {
  // Built-in names count letter case (once applied, a built-in style is the workbook's own,
  // whose names do not).
  EXPECT_EQ(fails(s, "home.cellStyle", R"({"range":"A1","name":"good"})"),
            "invalid parameters for `home.cellStyle`: unknown cell style `good`");
  run("home.numberFormat", R"({"range":"A1","code":"m/d/yyyy"})");
  run("home.cellStyle", R"({"range":"A1","name":"Good"})");
  // A style changes only the parts it covers: Good sets colours and leaves the date format, while
  // Percent below sets the number format and leaves the bold.
  EXPECT_EQ(style("A1").num_fmt.text(), "m/d/yyyy");
  EXPECT_EQ(style("A1").fill.fg, Color::rgb(0xC6EFCE));
  run("home.bold", R"({"range":"B1","on":true})");
  run("home.fontColor", R"({"range":"B1","color":"#FF0000"})");
  run("home.cellStyle", R"({"range":"B1","name":"Percent"})");
  EXPECT_TRUE(style("B1").font.bold);
  EXPECT_EQ(style("B1").num_fmt.text(), "0%");
  run("home.cellStyle", R"({"range":"A1"})");
  // Without a name the fill is cleared, but the date format of A1 stays.
  EXPECT_EQ(style("A1").fill.pattern, PatternType::None);
  EXPECT_EQ(style("A1").num_fmt.text(), "m/d/yyyy");
  // The applied built-ins are the workbook's own now, once each.
  ASSERT_EQ(doc().workbook->cell_styles.size(), 2u);
  EXPECT_EQ(doc().workbook->cell_styles[0].first, "Good");
  EXPECT_EQ(doc().workbook->cell_styles[1].first, "Percent");
  run("home.cellStyle", R"({"range":"D1","name":"Good"})");
  // Good is already in the workbook's list and is not added a second time.
  EXPECT_EQ(doc().workbook->cell_styles.size(), 2u);
  Workbook wb = *doc().workbook;
  Style custom;
  custom.font.italic = true;
  // Replaces the workbook's list with one style that has a built-in's name but other contents.
  wb.cell_styles.assign(1, {"Good", custom});
  doc().workbook = std::make_shared<const Workbook>(wb);
  run("home.cellStyle", R"({"range":"C1","name":"good"})");
  // The workbook's own styles are searched first and without regard to letter case, so "good"
  // finds the italic one, and the built-in green fill is not applied.
  EXPECT_TRUE(style("C1").font.italic);
  EXPECT_EQ(style("C1").fill.pattern, PatternType::None);
}

}  // namespace format_test
