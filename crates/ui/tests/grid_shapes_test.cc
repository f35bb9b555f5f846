// The grid's recorded shapes compared with kept records, at one and two pixels per point in
// both themes: four panes with their dividers, a right-to-left sheet, overflowing and wrapped
// text, the selection with its fill handle, the copy marquee and the coloured references of a
// formula being typed. A record is plain text, so a change shows up as a readable diff;
// CW_UPDATE_SHAPES=1 writes the records afresh.

#include <gtest/gtest.h>

#include "cellwright_model/features.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/grid.h"
#include "headless.h"
#include "shape_record.h"

namespace cellwright_ui {
namespace grid_shapes {

using nlohmann::json;
using testing::Headless;

// One line per shape the grid painted (its layer is the central panel's).
std::string record(const tk::Context& ctx) {
  return testing::shape_record(ctx, [](const tk::Shape& s) { return s.layer == "central"; });
}

struct Scene {
  const char* name;
  std::function<void(Headless&)> build;
  // Checks that hold whatever the kept record says.
  std::function<void(const Headless&)> check;
};

void run_ok(Headless& h, std::string_view name, const json& params) {
  auto r = h.app.session_run(name, params.dump());
  ASSERT_TRUE(std::holds_alternative<JsonText>(r)) << name << ": " << std::get<std::string>(r);
}

void set_cells(Headless& h, std::initializer_list<std::pair<const char*, const char*>> cells) {
  for (const auto& [cell, input] : cells) run_ok(h, "cell.set", {{"cell", cell}, {"input", input}});
}

void edit_sheet(Headless& h, const std::function<void(cellwright_model::sheet::Sheet&)>& edit) {
  testing::edit_active_sheet(h.app, edit);
}

void texts(Headless& h) {
  run_ok(h, "cell.set", {{"cell", "A1"}, {"input", "Region"}});
  run_ok(h, "cell.set", {{"cell", "B2"}, {"input", "1234.5"}});
  run_ok(h, "cell.set", {{"cell", "C3"}, {"input", "A note that runs on into the empty cells"}});
  run_ok(h, "cell.set", {{"cell", "B6"}, {"input", "Wrapped text in a narrow cell"}});
  run_ok(h, "home.wrapText", {{"range", "B6"}});
}

std::size_t count_lines(const tk::Context& ctx, tk::Color c) {
  std::size_t n = 0;
  for (const auto& s : ctx.shapes())
    if (s.layer == "central" && s.kind == tk::Shape::Kind::Polyline && s.stroke == c) ++n;
  return n;
}

const Scene kScenes[] = {
    {"panes",
     [](Headless& h) {
       texts(h);
       run_ok(h, "edit.copy", {{"range", "A1:B2"}});
       edit_sheet(h, [](cellwright_model::sheet::Sheet& s) {
         s.freeze = cellwright_core::addr::CellRef{3, 2};
       });
       run_ok(h, "selection.set", {{"range", "B2:E8"}});
     },
     [](const Headless& h) {
       // Both dividers, in their fixed grey, each in two pieces: one along the frozen corner
       // and one along the frozen rows (columns).
       EXPECT_EQ(count_lines(h.ctx, tk::Color::rgb(0x96, 0x96, 0x96)), 4u);
     }},
    {"rtl",
     [](Headless& h) {
       texts(h);
       edit_sheet(h, [](cellwright_model::sheet::Sheet& s) { s.right_to_left = true; });
       run_ok(h, "selection.set", {{"range", "B2:C3"}});
     },
     [](const Headless& h) {
       // The row headers sit at the right: row 1's number is right of column A's letter.
       auto one = h.text_rect("1", "central"), a = h.text_rect("A", "central");
       ASSERT_TRUE(one && a);
       EXPECT_GT(one->left, a->left);
       EXPECT_TRUE(h.text_rect("Region", "central"));
     }},
    {"references",
     [](Headless& h) {
       run_ok(h, "selection.set", {{"cell", "D8"}});
       h.settle({tk::Event::typed("=A1+B2:C3+$D$4")});
     },
     [](const Headless& h) {
       ASSERT_TRUE(h.app.edit);
       EXPECT_EQ(h.app.edit->text, "=A1+B2:C3+$D$4");
     }},
};

TEST(GridShapes, RecordsMatchTheKeptOnesAtBothScalesInBothThemes) {
  for (const Scene& scene : kScenes) {
    testing::in_each_look({640, 420}, scene.name, [&](Headless& h, const std::string& name) {
      scene.build(h);
      h.settle();
      h.settle();
      scene.check(h);
      testing::compare_with_kept_shapes(record(h.ctx), name);
    });
  }
}

// A sparkline read with its group's options shows them in the grid: the high point in the
// group's high colour, as a bar of a column sparkline and as a marker on a line without
// markers of its own.
TEST(GridShapes, SparklinesShowTheirGroupsHighPointInItsColour) {
  using cellwright_model::features::SparklineKind;
  const tk::Color high = tk::Color::rgb(0xE0, 0x10, 0x20);
  for (const SparklineKind kind : {SparklineKind::Column, SparklineKind::Line}) {
    SCOPED_TRACE(kind == SparklineKind::Column ? "column" : "line");
    Headless h;
    run_ok(h, "cell.set", {{"cell", "A1"}, {"input", "1"}});
    run_ok(h, "cell.set", {{"cell", "B1"}, {"input", "5"}});
    run_ok(h, "cell.set", {{"cell", "C1"}, {"input", "2"}});
    edit_sheet(h, [&](cellwright_model::sheet::Sheet& sheet) {
      cellwright_model::features::SparklineGroup g;
      g.attrs = R"( high="1")";
      g.elements = R"(<x14:colorHigh rgb="FFE01020"/>)";
      g.kind = kind;
      cellwright_model::features::Sparkline sp;
      sp.cell = {0, 4};
      sp.source = "A1:C1";
      sp.kind = kind;
      sp.group = std::make_shared<const cellwright_model::features::SparklineGroup>(g);
      sheet.sparklines.push_back(sp);
    });
    h.settle();
    std::size_t marked = 0;
    for (const auto& s : h.ctx.shapes())
      if (s.layer == "central" && s.fill == high) ++marked;
    EXPECT_EQ(marked, 1u) << record(h.ctx);
  }
}

// Column sparklines of one group read with one axis for all, right to left and with column B
// hidden: the grid leaves B's value out, starts each at the cell's right edge and draws the
// small row on the big row's scale.
TEST(GridShapes, SparklineGroupsShareTheirAxisRunRightToLeftAndSkipHiddenData) {
  using cellwright_model::features::SparklineKind;
  const tk::Color ink = tk::Color::rgb(0x10, 0x80, 0x30);
  Headless h;
  for (const auto& [cell, input] : std::vector<std::pair<std::string, std::string>>{
           {"A1", "1"}, {"B1", "7"}, {"C1", "2"}, {"A2", "10"}, {"B2", "70"}, {"C2", "20"}})
    run_ok(h, "cell.set", {{"cell", cell}, {"input", input}});
  edit_sheet(h, [&](cellwright_model::sheet::Sheet& sheet) {
    cellwright_model::features::SparklineGroup g;
    g.attrs = R"( minAxisType="group" maxAxisType="group" rightToLeft="1")";
    g.kind = SparklineKind::Column;
    const auto group = std::make_shared<const cellwright_model::features::SparklineGroup>(g);
    for (std::uint32_t r = 0; r < 2; ++r) {
      cellwright_model::features::Sparkline sp;
      sp.cell = {r, 4};
      sp.source = r == 0 ? "A1:C1" : "A2:C2";
      sp.kind = SparklineKind::Column;
      sp.color = cellwright_model::style::Color::rgb(0x108030);
      sp.group = group;
      sheet.sparklines.push_back(sp);
    }
    sheet.cols[1].hidden = true;
  });
  h.settle();
  std::vector<tk::Rect> bars[2];
  const auto* geo = h.app.grid.last_geo ? &*h.app.grid.last_geo : nullptr;
  ASSERT_TRUE(geo);
  const auto& sheet = *h.app.active_sheet();
  for (const auto& s : h.ctx.shapes()) {
    if (s.layer != "central" || s.kind != tk::Shape::Kind::FillRect || s.fill != ink) continue;
    const tk::Rect r{s.points[0].x, s.points[0].y, s.points[1].x, s.points[1].y};
    for (std::uint32_t row = 0; row < 2; ++row)
      if (geo->cell_rect(sheet, row, 4).contains({r.left + 0.1f, r.top + 0.1f}))
        bars[row].push_back(r);
  }
  ASSERT_EQ(bars[0].size(), 2u) << record(h.ctx);
  ASSERT_EQ(bars[1].size(), 2u) << record(h.ctx);
  for (const auto& row : bars) EXPECT_GT(row[0].left, row[1].left);  // A's bar on the right
  // On the shared 0 .. 20 axis the 2 bar is a tenth of the 20 bar's height.
  EXPECT_NEAR(bars[0][1].height() * 10, bars[1][1].height(), 0.5f);
}

// An indented text that no longer fits beside its indent runs on into the empty cell before it
// instead of being cut at its own edge, and Fill alignment repeats the text across its cell.
TEST(GridShapes, IndentedTextOverflowsAndFillRepeats) {
  Headless h;
  run_ok(h, "cell.set", {{"cell", "B2"}, {"input", "right indent two"}});
  run_ok(h, "cell.set", {{"cell", "B4"}, {"input", "ab-"}});
  run_ok(h, "home.formatCells",
         {{"range", "B2"}, {"style", {{"align", {{"h", "Right"}, {"indent", 3}}}}}});
  run_ok(h, "home.formatCells", {{"range", "B4"}, {"style", {{"align", {{"h", "Fill"}}}}}});
  run_ok(h, "home.columnWidth", {{"cols", "B:B"}, {"width", 104}});
  const auto& sheet = *h.app.active_sheet();
  h.settle();
  h.settle();
  const auto* geo = h.app.grid.last_geo ? &*h.app.grid.last_geo : nullptr;
  ASSERT_TRUE(geo);
  const tk::Rect b2 = geo->cell_rect(sheet, 1, 1);
  const tk::Shape* shown = nullptr;
  for (const auto& sh : h.ctx.shapes())
    if (sh.kind == tk::Shape::Kind::Text && sh.text == "right indent two") shown = &sh;
  ASSERT_TRUE(shown);
  const auto r = h.text_rect("right indent two", "central");
  ASSERT_TRUE(r);
  // Wider than the cell less its indent, but narrower than the cell.
  ASSERT_LT(r->width(), b2.width());
  ASSERT_LT(r->left, b2.left);
  EXPECT_LE(shown->clip.left, r->left) << "the text is cut at its cell's left edge";
  const tk::Rect b4 = geo->cell_rect(sheet, 3, 1);
  bool repeated = false;
  for (const auto& sh : h.ctx.shapes())
    if (sh.kind == tk::Shape::Kind::Text && sh.text.starts_with("ab-ab-ab-")) {
      repeated = true;
      const auto fr = h.text_rect(sh.text, "central");
      ASSERT_TRUE(fr);
      EXPECT_LE(fr->right, b4.right);
      EXPECT_GT(fr->right, b4.right - fr->width() / static_cast<float>(sh.text.size() / 3) - 6);
    }
  EXPECT_TRUE(repeated) << "Fill shows its text once";
}

// A number beside an indent is fitted to the room the indent leaves: a fixed format that does
// not fit shows "#", a General one is shortened, and neither is cut at the cell's edge. They
// were fitted to the whole cell and then cut, showing ".2345" for 12345.
TEST(GridShapes, NumbersFitTheRoomTheirIndentLeaves) {
  const struct {
    const char* cell;
    std::uint32_t row;  // its row, in column B
    const char* input;
    const char* code;
    const char* h;
    bool hashes;  // shown as a run of "#"
  } cases[] = {
      {"B2", 1, "12345678901", "0", "Right", true},
      {"B4", 3, "12345678901", "0", "Left", true},
      {"B6", 5, "1234567890123", "General", "Right", false},
      {"B8", 7, "0.123456789", "General", "Left", false},
  };
  Headless h;
  for (const auto& c : cases) {
    run_ok(h, "cell.set", {{"cell", c.cell}, {"input", c.input}});
    run_ok(h, "home.formatCells",
           {{"range", c.cell},
            {"style", {{"num_fmt", c.code}, {"align", {{"h", c.h}, {"indent", 3}}}}}});
  }
  run_ok(h, "home.columnWidth", {{"cols", "B:B"}, {"width", 100}});
  h.settle();
  h.settle();
  const auto& sheet = *h.app.active_sheet();
  const auto* geo = h.app.grid.last_geo ? &*h.app.grid.last_geo : nullptr;
  ASSERT_TRUE(geo);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    const tk::Rect b = geo->cell_rect(sheet, c.row, 1);
    const float indent = 9 * geo->scale * 3;
    const tk::Shape* shown = nullptr;
    for (const auto& sh : h.ctx.shapes())
      if (sh.layer == "central" && sh.kind == tk::Shape::Kind::Text &&
          std::abs(sh.clip.left - b.left) < 1 && std::abs(sh.clip.right - b.right) < 1 &&
          std::abs(sh.clip.top - b.top) < 1)
        shown = &sh;
    ASSERT_TRUE(shown);
    const auto r = tk::Rect::from_size(shown->points[0], h.ctx.text_size(shown->text, shown->font));
    const bool all_hashes = shown->text.find_first_not_of('#') == std::string::npos;
    EXPECT_EQ(all_hashes, c.hashes) << shown->text;
    if (!c.hashes) {
      // The shortened form, still the number.
      EXPECT_NE(shown->text, c.input);
      EXPECT_NEAR(std::stod(shown->text), std::stod(c.input), std::stod(c.input) * 1e-2)
          << shown->text;
    }
    // Within the cell, beside the indent, on whichever side the text is aligned to.
    EXPECT_GE(r.left, b.left) << shown->text;
    EXPECT_LE(r.right, b.right) << shown->text;
    if (std::string_view(c.h) == "Right") {
      EXPECT_LE(r.right, b.right - indent + 0.5f) << shown->text;
    } else {
      EXPECT_GE(r.left, b.left + indent - 0.5f) << shown->text;
    }
  }
}

// The text shapes the grid painted that are exactly `text`.
std::vector<const tk::Shape*> texts_of(const Headless& h, std::string_view text) {
  std::vector<const tk::Shape*> out;
  for (const auto& sh : h.ctx.shapes())
    if (sh.layer == "central" && sh.kind == tk::Shape::Kind::Text && sh.text == text)
      out.push_back(&sh);
  return out;
}

// The texts the grid painted from a point inside one cell (its top edge a little above).
std::vector<std::string> texts_in_cell(Headless& h, std::uint32_t row, std::uint32_t col) {
  const auto* geo = h.app.grid.last_geo ? &*h.app.grid.last_geo : nullptr;
  if (!geo) return {};
  const tk::Rect b = geo->cell_rect(*h.app.active_sheet(), row, col);
  std::vector<std::string> out;
  for (const auto& sh : h.ctx.shapes())
    if (sh.layer == "central" && sh.kind == tk::Shape::Kind::Text &&
        sh.points[0].x >= b.left - 1 && sh.points[0].x < b.right &&
        sh.points[0].y >= b.top - 2 && sh.points[0].y < b.bottom)
      out.push_back(sh.text);
  return out;
}

// Wrapping breaks texts, never numbers: a number, a date or a number with words of its format
// that does not fit a wrapped cell shows "#" as it would unwrapped, and one that fits keeps its
// format's fill. Laid out as a wrapped text, 123,456,789.25 stood as "123,456," over "789.25",
// two numbers to the eye, and an accounting figure lost the room between "$" and its digits.
TEST(GridShapes, WrappedCellsShowNumbersWhole) {
  const struct {
    const char* cell;
    const char* input;
    const char* code;
    const char* piece;  // a piece a wrapped layout of the text shows on its own line
  } cases[] = {
      {"B2", "123456789.25", "#,##0.00", "789.25"},
      {"B4", "45292.5", "dddd, mmmm d, yyyy h:mm", "12:00"},
      {"B6", "5", "0 \"units per hour\"", "hour"},
  };
  Headless h;
  for (const auto& c : cases) {
    run_ok(h, "cell.set", {{"cell", c.cell}, {"input", c.input}});
    run_ok(h, "home.formatCells",
           {{"range", c.cell}, {"style", {{"num_fmt", c.code}, {"align", {{"wrap", true}}}}}});
  }
  run_ok(h, "cell.set", {{"cell", "D2"}, {"input", "1234.5"}});
  run_ok(h, "home.formatCells",
         {{"range", "D2"},
          {"style",
           {{"num_fmt", "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)"},
            {"align", {{"wrap", true}}}}}});
  run_ok(h, "cell.set", {{"cell", "B8"}, {"input", "words that wrap in a narrow cell"}});
  run_ok(h, "home.wrapText", {{"range", "B8"}});
  run_ok(h, "home.columnWidth", {{"cols", "B:B"}, {"width", 60}});
  run_ok(h, "home.columnWidth", {{"cols", "D:D"}, {"width", 160}});
  run_ok(h, "home.rowHeight", {{"rows", "1:8"}, {"height", 90}});
  h.settle();
  h.settle();
  ASSERT_TRUE(h.app.grid.last_geo);
  const auto inside = [&h](std::uint32_t row, std::uint32_t col) {
    return texts_in_cell(h, row, col);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    const std::uint32_t row = static_cast<std::uint32_t>(c.cell[1] - '1');
    const auto shown = inside(row, 1);
    ASSERT_EQ(shown.size(), 1u) << (shown.empty() ? "" : shown[0] + " | " + shown.back());
    EXPECT_EQ(shown[0].find_first_not_of('#'), std::string::npos) << shown[0];
    EXPECT_TRUE(texts_of(h, c.piece).empty());
  }
  const auto money = inside(1, 3);
  ASSERT_EQ(money.size(), 1u);
  EXPECT_TRUE(money[0].starts_with(" $   ")) << "[" << money[0] << "]";
  EXPECT_TRUE(money[0].ends_with("1,234.50 ")) << "[" << money[0] << "]";
  EXPECT_GT(inside(7, 1).size(), 1u) << "a text still wraps";
}

// A number whose format is General written in another way ("general" as some writers spell
// it, or with spaces) is shortened to fit a narrow column as one of "General" is: it was shown
// as "#", the General form of eleven places being wider than the column.
TEST(GridShapes, GeneralInAnyLetterCaseIsFittedToTheColumn) {
  const char* codes[] = {"General", "general", " General ", "GENERAL"};
  Headless h;
  for (std::uint32_t i = 0; i < 4; ++i) {
    const std::string cell = "B" + std::to_string(2 + 2 * i);
    run_ok(h, "cell.set", {{"cell", cell}, {"input", "3.14159265358979"}});
    run_ok(h, "home.formatCells", {{"range", cell}, {"style", {{"num_fmt", codes[i]}}}});
  }
  run_ok(h, "home.columnWidth", {{"cols", "B:B"}, {"width", 40}});
  h.settle();
  h.settle();
  ASSERT_TRUE(h.app.grid.last_geo);
  const auto general = texts_in_cell(h, 1, 1);
  ASSERT_EQ(general.size(), 1u);
  EXPECT_TRUE(general[0].starts_with("3.1")) << general[0];
  EXPECT_LT(general[0].size(), std::string("3.14159265358979").size()) << general[0];
  for (std::uint32_t i = 1; i < 4; ++i) {
    SCOPED_TRACE(codes[i]);
    EXPECT_EQ(texts_in_cell(h, 1 + 2 * i, 1), general);
  }
}

// A turned number is shown whole on one line however its cell wraps, and it fits a narrow
// column when its turned line does: upright it takes a line's height across the cell, stacked
// its widest figure, and a General number is fitted to the cell's height it runs down. Turned
// a right angle in a low row it was wrapped into pieces, and a narrow column showed it as "#"
// or shortened it by its level width.
TEST(GridShapes, TurnedNumbersStandWholeOnOneLine) {
  const struct {
    const char* cell;
    int rotation;
    bool wrap;
    const char* code;
    const char* shown;
  } cases[] = {
      {"B2", 90, true, "#,##0.00", "123,456,789.25"},
      {"D2", -90, true, "#,##0.00", "123,456,789.25"},
      {"F2", 90, false, "#,##0.00", "123,456,789.25"},
      {"H2", 255, true, "#,##0.00", "123,456,789.25"},
      {"J4", 90, true, "#,##0.00", "123,456,789.25"},
      {"J6", -90, true, "#,##0.00", "123,456,789.25"},
      {"L2", 90, false, "General", "123456789.3"},
      {"N2", 255, false, "General", "123456789.3"},
  };
  Headless h;
  for (const auto& c : cases) {
    run_ok(h, "cell.set", {{"cell", c.cell}, {"input", "123456789.25"}});
    run_ok(h, "home.formatCells",
           {{"range", c.cell},
            {"style",
             {{"num_fmt", c.code}, {"align", {{"wrap", c.wrap}, {"rotation", c.rotation}}}}}});
  }
  run_ok(h, "home.columnWidth", {{"cols", "B:N"}, {"width", 40}});
  run_ok(h, "home.columnWidth", {{"cols", "J:J"}, {"width", 140}});
  run_ok(h, "home.rowHeight", {{"rows", "2:2"}, {"height", 300}});
  run_ok(h, "home.rowHeight", {{"rows", "4:6"}, {"height", 50}});
  h.settle();
  h.settle();
  ASSERT_TRUE(h.app.grid.last_geo);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    const auto shown = texts_in_cell(h, static_cast<std::uint32_t>(c.cell[1] - '1'),
                                     static_cast<std::uint32_t>(c.cell[0] - 'A'));
    std::string joined;
    for (const auto& t : shown) joined += t;
    EXPECT_EQ(joined, c.shown);
    if (c.rotation != 255) {
      EXPECT_EQ(shown.size(), 1u) << joined;
    }
  }
}

// A text with line breaks that is not wrapped shows all its lines on one, its breaks as
// spaces, as the printed page does; one turned a right angle and wrapped shows each line. Only
// the text before the first break was shown.
TEST(GridShapes, LineBreaksOfATextThatIsNotWrappedStandAsSpaces) {
  const struct {
    const char* cell;
    bool wrap;
    int rotation;
    std::vector<std::string> shown;
  } cases[] = {
      {"B2", false, 0, {"north south"}},
      {"B4", false, 255, {"e", "a", "s", "t", "w"}},
      {"D6", true, 90, {"up", "down"}},
  };
  Headless h;
  run_ok(h, "cell.set", {{"cell", "B2"}, {"input", "north\nsouth"}});
  run_ok(h, "cell.set", {{"cell", "B4"}, {"input", "east\nwest"}});
  run_ok(h, "cell.set", {{"cell", "D6"}, {"input", "up\ndown"}});
  for (const auto& c : cases)
    run_ok(
        h, "home.formatCells",
        {{"range", c.cell}, {"style", {{"align", {{"wrap", c.wrap}, {"rotation", c.rotation}}}}}});
  run_ok(h, "home.rowHeight", {{"rows", "4:6"}, {"height", 120}});
  h.settle();
  h.settle();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    for (const auto& line : c.shown) EXPECT_FALSE(texts_of(h, line).empty()) << "[" << line << "]";
  }
  EXPECT_TRUE(texts_of(h, "north").empty());
}

// Vertical text (rotation 255) stands one letter under another, each centred in the column; a
// wrapped one too, and a column taller than the cell runs from its top, the letters past the
// cell's foot left out.
TEST(GridShapes, StackedTextStandsLetterUnderLetter) {
  for (const bool wrap : {false, true}) {
    SCOPED_TRACE(wrap ? "wrapped" : "one line");
    Headless h;
    run_ok(h, "cell.set", {{"cell", "B2"}, {"input", "qrs"}});
    run_ok(h, "cell.set", {{"cell", "B3"}, {"input", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}});
    run_ok(h, "home.formatCells",
           {{"range", "B2:B3"}, {"style", {{"align", {{"rotation", 255}, {"wrap", wrap}}}}}});
    run_ok(h, "home.rowHeight", {{"rows", "2:2"}, {"height", 60}});
    run_ok(h, "home.rowHeight", {{"rows", "3:3"}, {"height", 60}});
    h.settle();
    h.settle();
    const auto* geo = h.app.grid.last_geo ? &*h.app.grid.last_geo : nullptr;
    ASSERT_TRUE(geo);
    const auto& sheet = *h.app.active_sheet();
    const tk::Rect b2 = geo->cell_rect(sheet, 1, 1);
    EXPECT_TRUE(texts_of(h, "qrs").empty()) << "the text is drawn across the cell";
    float last_top = -1e9f;
    for (const char* letter : {"q", "r", "s"}) {
      const auto shown = texts_of(h, letter);
      ASSERT_EQ(shown.size(), 1u) << letter;
      const auto r = h.text_rect(letter, "central");
      ASSERT_TRUE(r);
      EXPECT_NEAR(r->center().x, b2.center().x, 1.0f) << letter;
      EXPECT_GT(r->top, last_top + r->height() * 0.8f) << letter << " is not below the last";
      EXPECT_GE(r->top, b2.top - r->height() * 0.3f) << letter;
      last_top = r->top;
    }
    // A column of 26 letters is taller than a 60-point row: its foot is cut.
    const tk::Rect b3 = geo->cell_rect(sheet, 2, 1);
    std::string column;
    for (const auto& sh : h.ctx.shapes()) {
      if (sh.layer == "central" && sh.kind == tk::Shape::Kind::Text && sh.text.size() == 1 &&
          sh.points[0].x > b3.left && sh.points[0].x < b3.right && sh.points[0].y > b3.top - 8) {
        column += sh.text;
        EXPECT_LT(sh.points[0].y, b3.bottom) << sh.text;
      }
    }
    EXPECT_GE(column.size(), 3u);
    EXPECT_LT(column.size(), 26u) << "letters far below the cell are drawn";
    EXPECT_TRUE(std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ").starts_with(column)) << column;
  }
}

// A column of vertical text stands at the top, the middle or the foot of its cell as its
// vertical alignment says, as a line of text does. It stood at the top whatever the alignment.
TEST(GridShapes, StackedTextKeepsItsVerticalAlignment) {
  for (const char* v : {"Top", "Center", "Bottom"}) {
    SCOPED_TRACE(v);
    Headless h;
    set_cells(h, {{"B2", "qrs"}, {"C2", "x"}});
    run_ok(h, "home.formatCells",
           {{"range", "B2"}, {"style", {{"align", {{"rotation", 255}, {"v", v}}}}}});
    run_ok(h, "home.formatCells", {{"range", "C2"}, {"style", {{"align", {{"v", v}}}}}});
    run_ok(h, "home.rowHeight", {{"rows", "2:2"}, {"height", 120}});
    h.settle();
    h.settle();
    // The plain line beside it, in the same font, shows where the alignment puts one line.
    const auto first = h.text_rect("q", "central"), last = h.text_rect("s", "central"),
               line = h.text_rect("x", "central");
    ASSERT_TRUE(first && last && line);
    ASSERT_GT(last->top - first->top, first->height());
    const std::string_view how(v);
    const float at = how == "Top" ? first->top
                     : how == "Bottom" ? last->top
                                       : (first->top + last->top) / 2;
    EXPECT_NEAR(at, line->top, 1.5f);
  }
}

// The frozen panes' dividers show when every frozen row and column is hidden, beside the
// headings, as when the frozen part shows.
TEST(GridShapes, DividersOfHiddenFrozenPanesStillShow) {
  Headless h;
  edit_sheet(h, [](cellwright_model::sheet::Sheet& s) {
    s.freeze = cellwright_core::addr::CellRef{1, 2};
    s.rows[0].hidden = true;
    s.cols[0].hidden = true;
    s.cols[1].hidden = true;
  });
  h.settle();
  h.settle();
  ASSERT_TRUE(h.app.grid.last_geo);
  const auto& geo = *h.app.grid.last_geo;
  ASSERT_EQ(geo.frozen_width, 0.0f);
  bool across = false, down = false;
  for (const auto& s : h.ctx.shapes()) {
    if (s.layer != "central" || s.kind != tk::Shape::Kind::Polyline ||
        s.stroke != tk::Color::rgb(0x96, 0x96, 0x96) || s.points.size() != 2)
      continue;
    const tk::Vec2 a = s.points[0], b = s.points[1];
    across |= a.y == b.y && b.x - a.x > 100 && std::abs(a.y - geo.cells_top) < 2;
    down |= a.x == b.x && b.y - a.y > 100 && std::abs(a.x - geo.cells_left) < 2;
  }
  EXPECT_TRUE(across) << "no divider below the hidden frozen row";
  EXPECT_TRUE(down) << "no divider beside the hidden frozen columns";
}

// A superscript cell draws smaller glyphs whose baseline stands above that of a plain cell of
// the same row and font; a subscript cell's below it.
TEST(GridShapes, SuperscriptAndSubscriptCellsAreSmallAndRaisedOrLowered) {
  for (const char* v : {"Top", "Center", "Bottom"}) {
    SCOPED_TRACE(v);
    Headless h;
    set_cells(h, {{"B2", "plain"}, {"C2", "upper"}, {"D2", "lower"}});
    run_ok(h, "home.rowHeight", {{"rows", "2:2"}, {"height", 40}});
    run_ok(h, "home.formatCells", {{"range", "B2:D2"}, {"style", {{"align", {{"v", v}}}}}});
    run_ok(h, "home.superscript", {{"range", "C2"}});
    run_ok(h, "home.subscript", {{"range", "D2"}});
    h.settle();
    h.settle();
    const auto plain = texts_of(h, "plain"), upper = texts_of(h, "upper"),
               lower = texts_of(h, "lower");
    ASSERT_EQ(plain.size(), 1u);
    ASSERT_EQ(upper.size(), 1u);
    ASSERT_EQ(lower.size(), 1u);
    const float size = plain[0]->font.size;
    EXPECT_LT(upper[0]->font.size, 0.75f * size);
    EXPECT_GT(upper[0]->font.size, 0.5f * size);
    EXPECT_EQ(lower[0]->font.size, upper[0]->font.size);
    const auto baseline = [&h](const tk::Shape* sh) {
      return sh->points[0].y + const_cast<tk::Context&>(h.ctx).ascent(sh->font);
    };
    EXPECT_LT(baseline(upper[0]), baseline(plain[0]) - 0.25f * size) << "superscript not raised";
    EXPECT_GT(baseline(lower[0]), baseline(plain[0]) + 0.05f * size) << "subscript not lowered";
  }
}

// Two lines on the edge two cells share draw as one: the heavier wins, and of two of the same
// weight the one of the cell to the right or below. Both were drawn, the loser showing beside
// or through the winner.
TEST(GridShapes, ASharedEdgeDrawsOnlyTheLineThatWins) {
  struct Case {
    const char* what;
    const char* first;   // the cell on the left or above, with its line on the shared edge
    const char* second;  // its neighbour across that edge
    const char* first_preset;
    const char* first_style;
    const char* second_preset;
    const char* second_style;
    bool first_wins;
  };
  const Case cases[] = {
      {"thick beats thin across columns", "B2", "C2", "right", "thin", "left", "thick", false},
      {"thick beats thin across rows", "B4", "B5", "bottom", "thick", "top", "thin", true},
      {"double beats medium", "D2", "E2", "right", "double", "left", "medium", true},
      {"solid beats dashed", "D4", "D5", "bottom", "dashed", "top", "thin", false},
      {"equal lines: the second cell's", "F2", "G2", "right", "thin", "left", "thin", false},
      {"a merged range's edge", "B8", "D8", "right", "thick", "left", "dotted", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Headless h;
    run_ok(h, "home.mergeCells", {{"range", "B8:C9"}});
    const std::string first = std::string(c.first) == "B8" ? "C8" : c.first;
    run_ok(h, "home.borders",
           {{"range", first}, {"preset", c.first_preset}, {"style", c.first_style},
            {"color", "#FF0000"}});
    run_ok(h, "home.borders",
           {{"range", c.second}, {"preset", c.second_preset}, {"style", c.second_style},
            {"color", "#0000FF"}});
    h.settle();
    h.settle();
    std::size_t red = 0, blue = 0;
    for (const auto& s : h.ctx.shapes()) {
      if (s.layer != "central") continue;
      const tk::Color ink = s.kind == tk::Shape::Kind::Polyline ? s.stroke : s.fill;
      red += ink == tk::Color::rgb(255, 0, 0);
      blue += ink == tk::Color::rgb(0, 0, 255);
    }
    EXPECT_EQ(red > 0, c.first_wins) << red << " red shapes";
    EXPECT_EQ(blue > 0, !c.first_wins) << blue << " blue shapes";
  }
}

}  // namespace grid_shapes
}  // namespace cellwright_ui
