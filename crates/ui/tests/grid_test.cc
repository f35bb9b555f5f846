// The sheet grid: geometry, zoom steps, fill targets, resize toasts, and the grid driven with
// pointer and keys on a real session.

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "cellwright_engine/cf.h"
#include "cellwright_model/sheet.h"
#include "cellwright_ui/formula_bar.h"
#include "cellwright_ui/grid.h"
#include "cellwright_ui/keymap.h"
#include "cellwright_ui/selection_glide.h"
#include "cellwright_ui/theme.h"
#include "headless.h"

namespace cellwright_ui {
namespace {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_model::sheet::Sheet;
using grid::Geo;
using nlohmann::json;
using testing::Headless;

RangeRef rr(std::string_view a1) { return *RangeRef::parse(a1); }

TEST(GridGeo, HeadersScaleAndColumnEdgesFollowTheZoom) {
  Sheet s("S");
  const Geo g = Geo::make(s, {0, 0, 800, 600}, 0, 0);
  EXPECT_FLOAT_EQ(g.scale, 0.8f);
  EXPECT_EQ(g.col_header_height, 21);
  EXPECT_EQ(g.row_header_width, 28);
  EXPECT_EQ(g.cells_left, 28);
  EXPECT_EQ(g.cells_top, 21);
  EXPECT_FLOAT_EQ(g.x(1), 79.2f);
  EXPECT_EQ(g.col_at(79.3f), 1u);
  EXPECT_EQ(g.col_at(79.1f), 0u);
  EXPECT_EQ(g.col_at(-50), 0u);
  EXPECT_EQ(g.col_at(1e9f), 16383u);
  // Zoom 400 % and 10 %: the header factor is at most 4 and at least 0.75.
  for (auto [zoom, header] : {std::pair<std::uint16_t, float>{400, 84}, {10, 16}}) {
    s.zoom = zoom;
    EXPECT_EQ(Geo::make(s, {0, 0, 800, 600}, 0, 0).col_header_height, header) << zoom;
  }
}

TEST(GridGeo, RowHeadersWidenAsLargerRowNumbersComeIntoView) {
  Sheet s("S");
  // Row 100,000 starts at 99,999 × 20; the estimate reaches 200 points below the view.
  const float near = 99999 * 20.0f - 600 / 0.8f - 200 + 40;
  EXPECT_EQ(Geo::make(s, {0, 0, 800, 600}, 0, near).row_header_width, 56);
  EXPECT_EQ(Geo::make(s, {0, 0, 800, 600}, 0, near - 200).row_header_width, 49);
  s.show_headings = false;
  const Geo hidden = Geo::make(s, {0, 0, 800, 600}, 0, 0);
  EXPECT_EQ(hidden.row_header_width, 0);
  EXPECT_EQ(hidden.col_header_height, 0);
}

TEST(GridGeo, OutlineGuttersKeepTheirCorner) {
  Sheet s("S");
  s.rows[3].outline = 1;
  s.rows[4].outline = 2;
  const Geo g = Geo::make(s, {0, 0, 800, 600}, 0, 0);
  EXPECT_EQ(g.row_gutter, 15 * 3 + 3);
  EXPECT_EQ(g.col_gutter, 0);
  s.show_headings = false;
  EXPECT_EQ(Geo::make(s, {0, 0, 800, 600}, 0, 0).col_gutter, 15 + 3);
}

TEST(GridGeo, FrozenPanesStayWhileTheRestScrolls) {
  Sheet s("S");
  s.freeze = CellRef{2, 1};
  const Geo g = Geo::make(s, {0, 0, 800, 600}, 0, 200);
  EXPECT_EQ(g.row_at(g.cells_top + 5), 0u);
  EXPECT_EQ(g.row_at(g.cells_top + g.frozen_height - 1), 1u);
  // Just below the band: the row at rows.start(2) + scroll_y.
  EXPECT_EQ(g.row_at(g.cells_top + g.frozen_height + 0.5f), g.rows().at(40 + 200));
  EXPECT_EQ(g.range_panes(rr("C5:D9")).size(), 1u);
  EXPECT_EQ(g.range_panes(rr("A5:D9")).size(), 2u);
  EXPECT_EQ(g.range_panes(rr("A1:D9")).size(), 4u);
  // Rows 3 to 12 scrolled by 200 points lie under the frozen rows.
  EXPECT_TRUE(g.hidden_under_frozen(s, 5, 3));
  EXPECT_FALSE(g.hidden_under_frozen(s, 30, 3));
  Sheet plain("P");
  const Geo p = Geo::make(plain, {0, 0, 800, 600}, 100, 300);
  for (std::uint32_t r : {0u, 5u, 100u}) EXPECT_FALSE(p.hidden_under_frozen(plain, r, 0));
  EXPECT_EQ(grid::panes(p).size(), 1u);
  EXPECT_EQ(grid::panes(g).size(), 4u);
}

TEST(GridGeo, RightToLeftMirrorsScreenRectsAndSheetPoints) {
  Sheet s("S");
  s.right_to_left = true;
  const Geo g = Geo::make(s, {100, 0, 900, 600}, 0, 0);
  const tk::Rect a = g.cell_rect(s, 0, 0), m = g.screen_cell_rect(s, 0, 0);
  EXPECT_FLOAT_EQ(m.left, 1000 - a.right);
  EXPECT_FLOAT_EQ(m.right, 1000 - a.left);
  const auto pts = grid::sheet_point_to_screen(g, s, {{64, 20}});
  EXPECT_FLOAT_EQ(pts[0].x, 1000 - g.x(1));
  EXPECT_FLOAT_EQ(pts[0].y, g.y(1));
}

TEST(GridGeo, SharedLineIndexesAnswerAMillionCustomRows) {
  Sheet s("S");
  for (std::uint32_t r = 0; r < 1048576; r += 1) s.rows[r].size = 10 + static_cast<float>(r % 3);
  auto lines = grid::Lines::of(s);
  const Geo g = Geo::make(s, {0, 0, 800, 600}, 0, 5000000, lines);
  const Geo h = Geo::make(s, {0, 0, 800, 600}, 0, 5000010, lines);
  EXPECT_EQ(g.lines.get(), h.lines.get());
  const std::uint32_t r = g.row_at(g.cells_top + 1);
  EXPECT_NEAR(s.row_top(r), 5000000, 12);
}

TEST(GridZoom, WheelStepsFollowTheLadder) {
  const std::tuple<std::uint16_t, bool, std::uint16_t> cases[] = {
      {98, true, 100}, {102, true, 120}, {101, false, 100}, {100, true, 120},
      {41, true, 50},  {400, true, 400}, {10, false, 10},   {5, false, 10},
  };
  for (auto [z, up, want] : cases) EXPECT_EQ(grid::wheel_zoom_step(z, up), want) << z << " " << up;
  EXPECT_EQ(grid::zoom_glide_step(100, 400, 0.5f), 200);
  EXPECT_EQ(grid::zoom_glide_step(100, 101, 0.01f), 101);
  EXPECT_EQ(grid::zoom_glide_step(100, 50, 1.0f), 50);
}

TEST(GridZoom, ThreeQuickNotchesGlideTo170AndALateNotchStartsAfresh) {
  Headless h;
  h.app.ui_state.animations = false;
  grid::wheel_zoom_input(h.app, 1, 10.0);
  grid::wheel_zoom_input(h.app, 1, 10.2);
  grid::wheel_zoom_input(h.app, 1, 10.4);
  ASSERT_TRUE(h.app.grid.wheel_zoom);
  EXPECT_EQ(h.app.grid.wheel_zoom->target, 170);
  // A pinch of 0.4 does nothing; 0.3 more within 0.75 s makes one step from the target.
  grid::wheel_zoom_input(h.app, 0.4f, 10.5);
  EXPECT_EQ(h.app.grid.wheel_zoom->target, 170);
  grid::wheel_zoom_input(h.app, 0.3f, 10.6);
  EXPECT_EQ(h.app.grid.wheel_zoom->target, 200);
  // With animations off the zoom jumps to the target in one frame.
  h.settle();
  EXPECT_EQ(h.app.active_sheet()->zoom, 200);
  EXPECT_FALSE(h.app.grid.wheel_zoom->gliding);
}

// A table read without a style name is painted plain: no header fill or bold, no stripes;
// naming a style brings its look.
TEST(GridCells, ATableWithoutAStyleNamePaintsPlain) {
  cellwright_model::workbook::Workbook wb;
  Sheet& sh = *wb.sheet_mut(0);
  cellwright_model::features::Table t;
  t.name = "Sales";
  t.range = rr("A1:B3");
  t.header_row = true;
  t.banded_rows = true;
  t.first_col = true;
  sh.tables.push_back(t);
  cellwright_engine::cf::CfCache cf;
  for (std::uint32_t r = 0; r < 3; ++r) {
    for (std::uint32_t c = 0; c < 2; ++c) {
      const auto [l, rule] = grid::look(wb, 0, sh, r, c, cf);
      EXPECT_FALSE(l.fill) << r << "," << c;
      EXPECT_FALSE(l.style().font.bold) << r << "," << c;
      EXPECT_EQ(l.style(), wb.styles.get(sh.style_id(r, c))) << r << "," << c;
    }
  }
  sh.tables[0].style = "TableStyleMedium2";
  const auto [header, rule] = grid::look(wb, 0, sh, 0, 1, cf);
  EXPECT_TRUE(header.fill);
  EXPECT_TRUE(header.style().font.bold);
}

TEST(GridSelect, FillTargetsGrowOneWay) {
  const std::tuple<const char*, CellRef, const char*> cases[] = {
      {"A1:B2", {2, 2}, "A1:B3"}, {"A1:B2", {2, 3}, "A1:D2"}, {"A1:B2", {1, 1}, "A1:B2"},
      {"B2:C3", {0, 2}, "B1:C3"}, {"B2:C3", {2, 0}, "A2:C3"},
  };
  for (auto [range, at, want] : cases)
    EXPECT_EQ(grid::fill_target(rr(range), at.row, at.col).a1(), want) << range;
}

TEST(GridResize, ToastsGiveCharactersPointsAndPixels) {
  EXPECT_EQ(grid::width_toast(64), "Width: 8.43 (64 pixels)");
  EXPECT_EQ(grid::width_toast(6), "Width: 0.50 (6 pixels)");
  EXPECT_EQ(grid::height_toast(20), "Height: 15.00 (20 pixels)");
}

TEST(GridResize, EdgesAreFoundFourPointsAcrossColumnsAndThreeAcrossRows) {
  Sheet s("S");
  const Geo g = Geo::make(s, {0, 0, 800, 600}, 0, 0);
  const float edge = g.x(2);  // right edge of B
  EXPECT_EQ(grid::col_edge(g, s, edge + 4)->first, 1u);
  EXPECT_EQ(grid::col_edge(g, s, edge - 4)->first, 1u);
  EXPECT_FALSE(grid::col_edge(g, s, edge + 5));
  const float redge = g.y(3);
  EXPECT_EQ(grid::row_edge(g, s, redge + 3)->first, 2u);
  EXPECT_FALSE(grid::row_edge(g, s, redge + 4));
}

TEST(GridGlide, OneStepGlidesAndAFarJumpMovesAtOnce) {
  selection_glide::SelectionGlide gl;
  selection_glide::Params p;
  p.area = {0, 0, 800, 600};
  p.target = rr("A1");
  p.target_rect = {28, 21, 79, 37};
  p.time = 1.0;
  p.frame_number = 1;
  selection_glide::frame(gl, p);
  p.target = rr("A2");
  p.target_rect = {28, 37, 79, 53};
  p.frame_number = 2;
  selection_glide::frame(gl, p);
  p.frame_number = 3;
  p.time = 1.06;  // half way: (1 − 0.5)³ of the offset is left
  const tk::Rect mid = selection_glide::frame(gl, p);
  EXPECT_TRUE(gl.animating);
  EXPECT_NEAR(mid.top, 37 - 16 * 0.125f, 0.2f);
  p.time = 1.2;
  p.frame_number = 4;
  EXPECT_EQ(selection_glide::frame(gl, p).top, 37);
  EXPECT_FALSE(gl.animating);
  p.target = rr("A500");
  p.target_rect = {28, 8000, 79, 8016};
  p.frame_number = 5;
  EXPECT_EQ(selection_glide::frame(gl, p).top, 8000);
  EXPECT_FALSE(gl.animating);
}

TEST(GridMirror, ShapesMirrorTextMovesWholeAndRectsSwapEdges) {
  grid::Canvas cv({0, 0, 100, 50});
  cv.fill_rect({10, 0, 30, 10}, 0, tk::Color::rgb(1, 2, 3));
  cv.text({10, 20}, "abc", tk::Font{"ui", 10}, tk::Color::rgb(0, 0, 0), 20);
  cv.polygon({{0, 0}, {10, 0}, {0, 10}}, tk::Color::rgb(0, 0, 0));
  cv.mirror(0, cv.size(), 100);
  const auto& s = cv.shapes();
  EXPECT_EQ(s[0].points[0].x, 70);
  EXPECT_EQ(s[0].points[1].x, 90);
  EXPECT_EQ(s[1].points[0].x, 70);  // moved by its box, still reading left to right
  EXPECT_EQ(s[2].points.front().x, 100);
  EXPECT_EQ(s[2].points[1].x, 90);  // reversed order
  EXPECT_EQ(s[0].clip.left, 0);
}

// ---- the grid on a real session

struct GridFixture : ::testing::Test {
  // The panels above the grid take their heights in the first frames.
  GridFixture() { h.settle(); }
  Headless h;
  const Geo& geo() { return *h.app.grid.last_geo; }
  tk::Vec2 center(std::string_view a1) {
    const auto c = CellRef::parse(a1);
    return geo().screen_cell_rect(*h.app.active_sheet(), c->row, c->col).center();
  }
  void run_ok(std::string_view name, const json& params) {
    auto r = h.app.session_run(name, params.dump());
    ASSERT_TRUE(std::holds_alternative<JsonText>(r)) << name << ": " << std::get<std::string>(r);
  }
  std::string input_at(std::string_view a1) {
    const auto c = CellRef::parse(a1);
    const auto* cell = h.app.active_sheet()->cells.get(c->row, c->col);
    return cell ? cell->input_text() : std::string();
  }
  std::string selection() { return h.app.active_doc()->selection.a1(); }
  void key(tk::Key k, tk::Modifiers m = {}) { h.settle(tk::key_tap(k, m)); }
  // The text the last frame drew starting inside the cell, if any.
  std::optional<std::string> drawn_in(std::string_view a1) {
    const auto at = CellRef::parse(a1);
    const tk::Rect r = geo().screen_cell_rect(*h.app.active_sheet(), at->row, at->col);
    std::optional<std::string> shown;
    for (const auto& s : h.ctx.shapes())
      if (s.kind == tk::Shape::Kind::Text && s.layer == "central" && !s.points.empty() &&
          r.contains(s.points[0]))
        shown = s.text;
    return shown;
  }
};

// The grid handles its input before it paints, so the frame a click ends in already shows the
// new selection, and a key that moves the selection shows in the frame that reads it. A quick
// drag, whose moves and release all arrive before one frame, selects its range.
TEST_F(GridFixture, TheFrameThatTakesAGestureShowsIt) {
  h.app.ui_state.animations = false;
  const tk::Color border = theme::Tokens::get(h.ctx).selection_border;
  // The fill handle painted at the cell's bottom-right corner.
  auto outlined = [&](std::string_view a1) {
    const auto c = CellRef::parse(a1);
    const tk::Rect r = geo().screen_cell_rect(*h.app.active_sheet(), c->row, c->col);
    for (const auto& s : h.ctx.shapes())
      if (s.kind == tk::Shape::Kind::FillRect && s.fill == border && s.points.size() == 2 &&
          std::abs(s.points[0].x + 3 - r.right) < 1.5f &&
          std::abs(s.points[0].y + 3 - r.bottom) < 1.5f)
        return true;
    return false;
  };
  const tk::Vec2 b2 = center("B2");
  h.settle({tk::Event::moved(b2)});
  ASSERT_FALSE(h.ctx.repaint_requested());
  h.frame({tk::Event::press(b2)});
  h.frame({tk::Event::release(b2)});
  ASSERT_EQ(selection(), "B2");
  EXPECT_TRUE(outlined("B2"));
  EXPECT_FALSE(outlined("A1"));
  // A key read in a frame moves the outline in that frame.
  h.frame(tk::key_tap(tk::Key::Down));
  EXPECT_EQ(selection(), "B3");
  EXPECT_TRUE(outlined("B3"));
  EXPECT_FALSE(outlined("B2"));
  // A quick drag handed over in one batch.
  h.settle({tk::Event::moved(center("C3")), tk::Event::press(center("C3")),
            tk::Event::moved(center("D4")), tk::Event::moved(center("E6")),
            tk::Event::release(center("E6"))});
  EXPECT_EQ(selection(), "C3:E6");
  EXPECT_TRUE(outlined("E6"));
  h.settle();
  EXPECT_FALSE(h.ctx.repaint_requested());
}

// A table column filtered by the table's own criteria shows the funnel on its header button,
// as a column of the sheet's AutoFilter does; the other column keeps the plain arrow.
TEST_F(GridFixture, ATableColumnFilteredShowsItOnItsButton) {
  run_ok("range.setValues", {{"range", "A1"}, {"values", json::parse(R"([["Fruit","Qty"],["apple",1],["pear",2]])")}});
  run_ok("selection.set", {{"range", "A1:B3"}});
  run_ok("insert.table", json::object());
  run_ok("selection.set", {{"cell", "A2"}});
  run_ok("data.filterBy", {{"column", "A"}, {"values", json::array({"apple"})}});
  h.settle();
  const auto funnel = [&](std::uint32_t col) {
    const tk::Rect b = grid::filter_button_rect(geo(), *h.app.active_sheet(), 0, col);
    for (const auto& s : h.ctx.shapes())
      if (s.kind == tk::Shape::Kind::Polygon && s.points.size() == 6 && s.points[0].x >= b.left &&
          s.points[0].x <= b.right && s.points[0].y >= b.top && s.points[0].y <= b.bottom)
        return true;
    return false;
  };
  EXPECT_TRUE(funnel(0));
  EXPECT_FALSE(funnel(1));
}

// A long text shows its first 1,024 characters in its cell and its first 16,384 in the formula
// bar: a file may bring a text of megabytes, and laying all of it out took seconds a frame.
TEST_F(GridFixture, AHugeTextShowsOnlyItsStart) {
  std::string big;
  for (int i = 0; big.size() < 32000; ++i) big += "w" + std::to_string(i) + " ";
  run_ok("cell.set", {{"cell", "A1"}, {"input", big}});
  run_ok("selection.set", {{"cell", "A1"}});
  h.settle();
  std::size_t longest = 0;
  bool cell_start = false;
  for (const auto& s : h.ctx.shapes()) {
    if (s.kind != tk::Shape::Kind::Text) continue;
    longest = std::max(longest, s.text.size());
    cell_start = cell_start || (s.text.size() == 1024 && big.starts_with(s.text));
  }
  EXPECT_TRUE(cell_start);
  EXPECT_LE(longest, 16384u);
  EXPECT_EQ(formula_bar::content_text(h.app), big.substr(0, 16384));
  EXPECT_EQ(formula_bar::content_text(h.app, 5), "w0 w1");
  // Editing the cell still holds all of it.
  EXPECT_EQ(input_at("A1"), big);
}

// A number format's colour paints the cell's text: the named ones and the palette's [ColorN].
TEST_F(GridFixture, FormatColoursPaintTheText) {
  struct Case {
    const char* cell;
    const char* code;
    const char* input;
    const char* shown;
    tk::Color ink;
  };
  const Case cases[] = {
      {"A1", "[Red]0", "7011", "7011", tk::Color::rgb(255, 0, 0)},
      {"A2", "[Color3]0", "7012", "7012", tk::Color::rgb(255, 0, 0)},
      {"A3", "[Color10]0", "7013", "7013", tk::Color::rgb(0, 128, 0)},
      {"A4", "0;[Color53]-0", "-7014", "-7014", tk::Color::rgb(0x99, 0x33, 0x00)},
      {"A5", "[Color56]0", "7015", "7015", tk::Color::rgb(0x33, 0x33, 0x33)},
  };
  for (const auto& c : cases) {
    run_ok("cell.set", {{"cell", c.cell}, {"input", c.input}});
    run_ok("home.numberFormat", {{"range", c.cell}, {"code", c.code}});
  }
  h.settle();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    std::optional<tk::Color> ink;
    for (const auto& s : h.ctx.shapes())
      if (s.kind == tk::Shape::Kind::Text && s.layer == "central" && s.text == c.shown) ink = s.stroke;
    ASSERT_TRUE(ink);
    EXPECT_EQ(*ink, c.ink);
  }
}

// A General number is shortened to what its column holds at every zoom: it turns into "#"
// only when no shorter form fits, never because the zoom changed the room it was fitted to.
TEST_F(GridFixture, GeneralNumbersFitTheirColumnAtEveryZoom) {
  const char* cells[][2] = {
      {"A1", "12345678"}, {"A2", "123456789"}, {"A3", "=1/3"}, {"A4", "-1234567"},
      {"A5", "0.000123456"}, {"A6", "98765.4321"},
  };
  for (const auto& c : cells) run_ok("cell.set", {{"cell", c[0]}, {"input", c[1]}});
  run_ok("selection.set", {{"cell", "D9"}});
  for (int zoom : {50, 75, 100, 120, 150, 175, 200, 300}) {
    run_ok("view.zoom", {{"percent", zoom}});
    h.settle();
    for (const auto& c : cells) {
      SCOPED_TRACE(std::to_string(zoom) + "% " + c[1]);
      const std::optional<std::string> shown = drawn_in(c[0]);
      ASSERT_TRUE(shown);
      EXPECT_EQ(shown->find('#'), std::string::npos) << *shown;
    }
  }
}

// A date or time its format cannot show fills its cell with "#" however wide the column is,
// as a number too wide for its cell does, not with a run of eight that a wider column would
// seem to cure; a date that fits shows as itself.
TEST_F(GridFixture, DatesAFormatCannotShowFillTheirCellWithHashes) {
  struct Case {
    const char* cell;
    const char* input;
    const char* code;
    bool hashes;
  };
  const Case cases[] = {
      // Too wide at any width: the run of "#" a full cell holds.
      {"A1", "1E+60", "0", true},
      {"A2", "-1", "yyyy-mm-dd", true},
      {"A3", "3000000", "yyyy-mm-dd", true},
      {"A4", "-0.5", "[h]:mm", true},
      {"A5", "-0.5", "h:mm;-h:mm", false},
      {"A6", "45292", "yyyy-mm-dd", false},
      {"A7", "1", "\\#\\#", false},
  };
  for (const auto& c : cases) {
    run_ok("cell.set", {{"cell", c.cell}, {"input", c.input}});
    run_ok("home.numberFormat", {{"range", c.cell}, {"code", c.code}});
  }
  run_ok("home.columnWidth", {{"cols", "A:A"}, {"width", 260}});
  run_ok("selection.set", {{"cell", "D9"}});
  h.settle();
  std::map<std::string, std::string> shown;
  for (const auto& c : cases) shown[c.cell] = drawn_in(c.cell).value_or("");
  const std::string full = shown["A1"];
  ASSERT_GT(full.size(), 20u);
  ASSERT_EQ(full.find_first_not_of('#'), std::string::npos) << full;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    if (c.hashes) {
      EXPECT_EQ(shown[c.cell], full);
    } else {
      EXPECT_NE(shown[c.cell], full);
    }
  }
  EXPECT_EQ(shown["A6"], "2024-01-01");
  EXPECT_EQ(shown["A5"], "-12:00");
  EXPECT_EQ(shown["A7"], "##");
}

// A merged range whose first row or column is hidden still shows its fill and its text over
// the part left in view, as it does when a middle line is hidden.
TEST_F(GridFixture, AMergedRangeShowsWhenItsFirstLineIsHidden) {
  const tk::Color fill = tk::Color::rgb(0xFF, 0xC0, 0x00);
  run_ok("cell.set", {{"cell", "B2"}, {"input", "joined"}});
  run_ok("home.mergeCells", {{"range", "B2:D4"}});
  run_ok("home.fillColor", {{"range", "B2"}, {"color", "#FFC000"}});
  run_ok("selection.set", {{"cell", "F8"}});
  struct Case {
    const char* rows;  // hidden, or null
    const char* cols;
    const char* seen;  // a cell of the range still in view
  };
  const Case cases[] = {
      {nullptr, "C1", "B2"},
      {nullptr, "B1", "C3"},
      {"B2", nullptr, "C3"},
      {"B2", "B1", "C3"},
      {"B2:B3", "B1:C1", "D4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.rows ? c.rows : "-") + " " + (c.cols ? c.cols : "-"));
    if (c.rows) run_ok("home.hideRows", {{"rows", c.rows}});
    if (c.cols) run_ok("home.hideColumns", {{"cols", c.cols}});
    h.settle();
    const tk::Vec2 at = center(c.seen);
    bool filled = false, text = false;
    for (const auto& s : h.ctx.shapes()) {
      if (s.layer != "central") continue;
      if (s.kind == tk::Shape::Kind::FillRect && s.fill == fill && s.points.size() == 2 &&
          s.points[0].x <= at.x && at.x <= s.points[1].x && s.points[0].y <= at.y &&
          at.y <= s.points[1].y)
        filled = true;
      if (s.kind == tk::Shape::Kind::Text && s.text == "joined") text = true;
    }
    EXPECT_TRUE(filled);
    EXPECT_TRUE(text);
    run_ok("home.unhideRows", {{"rows", "A1:A9"}});
    run_ok("home.unhideColumns", {{"cols", "A1:I1"}});
  }
}

// With formulas shown, a formula reads as text from its cell's left edge on, whatever it
// results in: a number's formula too long for its column is not a run of "#", and neither a
// number's nor a truth value's formula takes its result's alignment. Constants keep theirs.
TEST_F(GridFixture, ShownFormulasLineUpAsText) {
  struct Case {
    const char* cell;
    const char* input;
    const char* shown;
    bool from_left;
  };
  const Case cases[] = {
      {"B1", "=SUM(A1:A3)*1000+A1", "=SUM(A1:A3)*1000+A1", true},  // wider than its column
      {"B2", "=A1", "=A1", true},
      {"B3", "=A1=1", "=A1=1", true},
      {"B4", "=\"a\"&A1", "=\"a\"&A1", true},
      {"B5", "42", "42", false},
  };
  run_ok("cell.set", {{"cell", "A1"}, {"input", "1"}});
  for (const auto& c : cases) run_ok("cell.set", {{"cell", c.cell}, {"input", c.input}});
  run_ok("formulas.showFormulas", {{"on", true}});
  h.settle();
  for (const auto& s : h.ctx.shapes()) {
    if (s.kind == tk::Shape::Kind::Text && s.layer == "central") {
      EXPECT_NE(s.text.find_first_not_of('#'), std::string::npos) << "a run of # is shown";
    }
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    const auto at = CellRef::parse(c.cell);
    const tk::Rect cell = geo().screen_cell_rect(*h.app.active_sheet(), at->row, at->col);
    const auto text = h.text_rect(c.shown, "central");
    EXPECT_TRUE(text);
    if (text) {
      EXPECT_EQ(text->left < cell.left + 6, c.from_left);
    }
  }
}

// Circle Invalid Data rings each cell whose content its rule refuses, and only those; a ring
// stays while the cell is still refused and goes once the cell holds what its rule allows.
TEST_F(GridFixture, CircleInvalidDataRingsTheRefusedCellsUntilTheyAreSetRight) {
  run_ok("data.validation", {{"range", "B2:B4"}, {"type", "list"}, {"formula1", "4,9"}});
  const std::pair<const char*, const char*> entries[] = {
      {"B2", "4"}, {"B3", "25"}, {"B4", "7"}, {"B5", "30"}};
  for (const auto& [cell, input] : entries) run_ok("cell.set", {{"cell", cell}, {"input", input}});
  // A closed curve of many points around the cell's middle, past its edges.
  auto ringed = [&](std::string_view a1) {
    const auto c = CellRef::parse(a1);
    const tk::Rect r = geo().screen_cell_rect(*h.app.active_sheet(), c->row, c->col);
    for (const auto& s : h.ctx.shapes()) {
      if (s.kind != tk::Shape::Kind::Polyline || !s.closed || s.points.size() < 12) continue;
      float left = s.points[0].x, right = left, top = s.points[0].y, bottom = top;
      for (const auto& p : s.points) {
        left = std::min(left, p.x), right = std::max(right, p.x);
        top = std::min(top, p.y), bottom = std::max(bottom, p.y);
      }
      if (left < r.left && right > r.right && top < r.top && bottom > r.bottom &&
          std::abs((left + right) / 2 - r.center().x) < 2 &&
          std::abs((top + bottom) / 2 - r.center().y) < 2)
        return true;
    }
    return false;
  };
  h.app.run_or_alert("data.circleInvalid");
  h.settle();
  EXPECT_FALSE(ringed("B2"));
  EXPECT_TRUE(ringed("B3"));
  EXPECT_TRUE(ringed("B4"));
  EXPECT_FALSE(ringed("B5"));  // no rule
  // Setting one right takes its ring away; the other stays.
  run_ok("cell.set", {{"cell", "B3"}, {"input", "9"}});
  h.settle();
  EXPECT_FALSE(ringed("B3"));
  EXPECT_TRUE(ringed("B4"));
}

// The scrollbar's extent follows the used range, which the grid keeps between frames: an
// entry far down the sheet lengthens the track's reach at once, and clearing it shortens it.
TEST_F(GridFixture, TheScrollbarFollowsTheUsedRangeAfterEachEdit) {
  const tk::Color faint = theme::Tokens::get(h.ctx).text_faint;
  auto thumb = [&] {
    h.settle();
    float best = -1;
    for (const auto& s : h.ctx.shapes())
      if (s.kind == tk::Shape::Kind::FillRect && s.fill == faint && s.radius == 4 &&
          s.points.size() == 2)
        best = std::max(best, s.points[1].y - s.points[0].y);
    return best;
  };
  const float empty = thumb();
  ASSERT_GT(empty, 0);
  run_ok("cell.set", {{"cell", "A5000"}, {"input", "1"}});
  run_ok("selection.set", {{"cell", "A5000"}});
  const float far = thumb();
  EXPECT_LT(far, empty / 4);
  run_ok("edit.clearContents", json::object());
  EXPECT_FLOAT_EQ(thumb(), empty);
}

// A wheel turned with Ctrl held zooms even when Ctrl goes up in the same frame's input, after
// the wheel: the turn is seen with the modifiers held with it.
TEST_F(GridFixture, CtrlWheelZoomsWhenCtrlIsReleasedInTheSameFrame) {
  const tk::Modifiers ctrl{true, false, false, false};
  h.app.ui_state.animations = false;
  h.settle({tk::Event::moved(center("F10"))});
  const auto zoom = h.app.active_sheet()->zoom;
  h.frame({tk::Event::key_down(tk::Key::LeftCtrl, ctrl)});
  h.settle({tk::Event::scroll({0, 1}), tk::Event::key_up(tk::Key::LeftCtrl)});
  EXPECT_GT(h.app.active_sheet()->zoom, zoom);
  EXPECT_EQ(h.app.view().second, 0);
}

TEST_F(GridFixture, ClickingSelectsAndTypingEntersAValue) {
  h.click(center("B2"));
  EXPECT_EQ(h.app.active_doc()->selection.active, (CellRef{1, 1}));
  h.settle({tk::Event::typed("12")});
  ASSERT_TRUE(h.app.edit);
  EXPECT_EQ(h.app.edit->text, "12");
  key(tk::Key::Enter);
  EXPECT_FALSE(h.app.edit);
  EXPECT_EQ(input_at("B2"), "12");
  EXPECT_EQ(h.app.active_doc()->selection.active, (CellRef{2, 1}));
}

// A merged area is one cell wherever it is clicked: the name box and the formula bar show its
// first cell, typing goes there, and the keys leave the area or grow from it as a whole.
TEST_F(GridFixture, AMergedCellIsOneCellWhereverItIsClicked) {
  run_ok("cell.set", {{"cell", "D2"}, {"input", "merged"}});
  run_ok("home.mergeCells", {{"range", "D2:E3"}});
  h.settle();
  tk::Modifiers shift;
  shift.shift = true;
  struct Case {
    const char* keys;
    tk::Key key;
    tk::Modifiers mods;
    const char* selection;  // after the key
    const char* active;
  };
  const Case cases[] = {
      {"Down", tk::Key::Down, {}, "D4", "D4"},
      {"Right", tk::Key::Right, {}, "F2", "F2"},
      {"Up", tk::Key::Up, {}, "D1", "D1"},
      {"Left", tk::Key::Left, {}, "C2", "C2"},
      {"Enter", tk::Key::Enter, {}, "D4", "D4"},
      {"Tab", tk::Key::Tab, {}, "F2", "F2"},
      {"Shift+Enter", tk::Key::Enter, shift, "D1", "D1"},
      {"Shift+Tab", tk::Key::Tab, shift, "C2", "C2"},
      {"Shift+Down", tk::Key::Down, shift, "D2:E4", "D2"},
      {"Shift+Right", tk::Key::Right, shift, "D2:F3", "D2"},
      {"Shift+Up", tk::Key::Up, shift, "D1:E3", "D2"},
      {"Shift+Left", tk::Key::Left, shift, "C2:E3", "D2"},
  };
  for (const char* part : {"D2", "E2", "D3", "E3"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(part) + " then " + c.keys);
      h.clock += 1000;  // a click of its own, not the second of a double click
      h.click(center(part));
      ASSERT_EQ(selection(), "D2:E3");
      EXPECT_EQ(h.app.name_box_text(), "D2");
      EXPECT_EQ(formula_bar::content_text(h.app), "merged");
      key(c.key, c.mods);
      EXPECT_EQ(selection(), c.selection);
      EXPECT_EQ(h.app.active_doc()->selection.active.a1(), c.active);
    }
  }
  // While a drag stays inside the merged cell, the name box names it, not its size.
  h.clock += 1000;
  const tk::Vec2 e3 = center("E3"), nearby{e3.x + 16, e3.y};
  h.settle({tk::Event::moved(e3)});
  h.frame({tk::Event::press(e3)});
  h.frame({tk::Event::moved(nearby)});
  h.frame();
  ASSERT_TRUE(h.app.selection_dragging);
  EXPECT_EQ(selection(), "D2:E3");
  EXPECT_EQ(h.app.name_box_text(), "D2");
  h.settle({tk::Event::release(nearby)});
  h.settle({tk::Event::typed("x")});
  key(tk::Key::Enter);
  EXPECT_EQ(input_at("D2"), "x");
  EXPECT_EQ(selection(), "D4");
  // Backspace empties the merged cell and opens it for typing, as it does a single cell.
  h.clock += 1000;
  h.click(center("E3"));
  key(tk::Key::Backspace);
  EXPECT_EQ(input_at("D2"), "");
  ASSERT_TRUE(h.app.edit);
  EXPECT_EQ(CellRef(h.app.edit->row, h.app.edit->col).a1(), "D2");
}

TEST_F(GridFixture, ClicksWithin449msEditAndFrom450msSelect) {
  for (auto [gap, edits] : {std::pair<double, bool>{449, true}, {450, false}}) {
    Headless hh;
    hh.settle();
    const Geo g = *hh.app.grid.last_geo;
    const tk::Vec2 c = g.screen_cell_rect(*hh.app.active_sheet(), 2, 2).center();
    hh.settle(tk::click_at(c));
    ASSERT_TRUE(hh.app.grid.last_click);
    // The second click's release frame comes `gap` after the first one's.
    hh.clock = hh.app.grid.last_click->time_ms + gap - 16;
    hh.frame({tk::Event::press(c)});
    hh.frame({tk::Event::release(c)});
    hh.settle();
    EXPECT_EQ(hh.app.edit.has_value(), edits) << gap;
  }
}

// Letters typed at once after the double-click that opens a cell's edit go into that edit,
// whether they come in the batch of the second release or in the frame after it.
TEST_F(GridFixture, KeysTypedRightAfterADoubleClickGoIntoTheCellsEdit) {
  for (const bool same_batch : {true, false}) {
    Headless hh;
    hh.settle();
    const Geo g = *hh.app.grid.last_geo;
    const tk::Vec2 c = g.screen_cell_rect(*hh.app.active_sheet(), 2, 2).center();
    std::vector<tk::Event> events{tk::Event::moved(c), tk::Event::press(c), tk::Event::release(c),
                                  tk::Event::press(c), tk::Event::release(c)};
    const std::vector<tk::Event> keys{tk::Event::key_down(tk::Key::X), tk::Event::typed("x"),
                                      tk::Event::key_up(tk::Key::X), tk::Event::key_down(tk::Key::Y),
                                      tk::Event::typed("y"), tk::Event::key_up(tk::Key::Y)};
    if (same_batch) events.insert(events.end(), keys.begin(), keys.end());
    hh.frame(std::move(events));
    while (hh.ctx.pending_events() > 0) hh.frame();
    if (!same_batch) hh.frame(keys);
    for (int i = 0; i < 12; ++i) hh.frame();
    ASSERT_TRUE(hh.app.edit) << same_batch;
    EXPECT_EQ(CellRef(hh.app.edit->row, hh.app.edit->col).a1(), "C3") << same_batch;
    EXPECT_EQ(hh.app.edit->text, "xy") << same_batch;
  }
}

TEST_F(GridFixture, CommandDragAddsTheDraggedRangeLast) {
  h.click(center("A1"));
  // A Command-press on B2 adds it to A1; dragging to D5 then replaces only that last range.
  tk::Event press = tk::Event::press(center("B2"));
  press.mods.ctrl = true;
  tk::Event release = tk::Event::release(center("D5"));
  release.mods.ctrl = true;
  h.sent.clear();
  h.settle({tk::Event::moved(center("B2")), press, tk::Event::moved(center("C3")),
            tk::Event::moved(center("D5")), release});
  const auto sets = h.sent_named("selection.set");
  ASSERT_FALSE(sets.empty());
  EXPECT_EQ(sets.back().params["range"], "A1,B2:D5");
}

// Double-clicking the fill handle fills every selected column down as far as the data
// beside the selection runs: the column to its left, or to its right from column A.
TEST_F(GridFixture, FillHandleDoubleClickFillsEverySelectedColumnDownBesideTheGuide) {
  struct Case {
    const char* guide;      // the column whose rows 1 to 10 hold data
    const char* selection;  // the filled block, rows 1 to 3
    const char* target;
    std::vector<std::pair<const char*, const char*>> filled;  // cell, input afterwards
  };
  const Case cases[] = {
      {"A", "B1:B3", "B1:B10", {{"B10", "10"}}},
      {"A", "B1:C3", "B1:C10", {{"B10", "10"}, {"C10", "=B10*2"}}},
      {"D", "A1:C3", "A1:C10", {{"A10", "10"}, {"B10", "=A10*2"}, {"C10", "c"}}},
  };
  for (const auto& c : cases) {
    auto& f = *this;
    f.run_ok("edit.clearAll", {{"range", "A1:E20"}});
    for (int r = 1; r <= 10; ++r)
      f.run_ok("cell.set", {{"cell", c.guide + std::to_string(r)}, {"input", "g"}});
    const auto sel = rr(c.selection);
    for (std::uint32_t r = 0; r < 3; ++r) {
      for (std::uint32_t col = sel.start.col; col <= sel.end.col; ++col) {
        const std::string at = CellRef(r, col).a1();
        const std::uint32_t k = col - sel.start.col;
        const std::string input = k == 0   ? std::to_string(r + 1)
                                  : k == 1 ? "=" + CellRef(r, col - 1).a1() + "*2"
                                           : std::string("c");
        f.run_ok("cell.set", {{"cell", at}, {"input", input}});
      }
    }
    f.run_ok("selection.set", {{"range", c.selection}});
    f.h.settle();
    const tk::Rect r = f.geo().range_rect(*f.h.app.active_sheet(), sel);
    const tk::Vec2 handle{r.right, r.bottom};
    f.h.sent.clear();
    f.h.settle({tk::Event::moved(handle), tk::Event::press(handle), tk::Event::release(handle)});
    // The second press and its release in frames of their own, as a hand makes them: the
    // release ends the double-click and selects nothing.
    f.h.frame({tk::Event::press(handle)});
    f.h.frame({tk::Event::release(handle)});
    f.h.settle();
    const auto fills = f.h.sent_named("edit.autoFill");
    ASSERT_EQ(fills.size(), 1u) << c.selection;
    EXPECT_EQ(fills[0].params["source"], c.selection);
    EXPECT_EQ(fills[0].params["target"], c.target);
    // The filled block stays selected, as the fill leaves it.
    EXPECT_EQ(f.selection(), c.target);
    for (const auto& [cell, input] : c.filled)
      EXPECT_EQ(f.input_at(cell), input) << c.selection << " " << cell;
    // Nothing lands below the guide's last row.
    EXPECT_EQ(f.input_at(std::string(1, static_cast<char>('A' + sel.start.col)) + "11"), "");
  }
}

TEST_F(GridFixture, KeysMoveFormatAndDeleteByTheTables) {
  // Alt+Page Down moves a screen of columns right.
  const keymap::Mods alt{true, false, false, false, false};
  ASSERT_TRUE(keymap::lookup(tk::Key::PageDown, alt, false));
  EXPECT_EQ(keymap::lookup(tk::Key::PageDown, alt, false)->kind,
            keymap::KeyAction::Kind::ScreenRight);
  // Ctrl+Shift+2 is the time format on both systems; Ctrl+2 is bold only elsewhere.
  const keymap::Mods cs{false, true, true, false, true};
  for (bool mac : {false, true}) {
    auto a = keymap::lookup(tk::Key::Num2, cs, mac);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->id, "home.numberFormat");
    EXPECT_EQ(json::parse(a->params)["code"], "h:mm AM/PM");
  }
  const keymap::Mods c{false, true, false, false, true};
  EXPECT_EQ(keymap::lookup(tk::Key::Num2, c, false)->id, "home.bold");
  EXPECT_FALSE(keymap::lookup(tk::Key::Num2, c, true));
}

TEST_F(GridFixture, CommandMinusDeletesWholeColumnsOrAsksForCells) {
  tk::Modifiers ctrl;
  ctrl.ctrl = true;
  run_ok("selection.set", {{"range", "B:C"}});
  h.sent.clear();
  key(tk::Key::Minus, ctrl);
  EXPECT_EQ(h.sent_named("home.deleteColumns").size(), 1u);
  run_ok("selection.set", {{"range", "B2:C3"}});
  key(tk::Key::Minus, ctrl);
  ASSERT_TRUE(h.app.dialog);
  EXPECT_EQ(h.app.dialog->id, "deleteCells");
}

TEST_F(GridFixture, AltPageDownMovesElevenColumnsOnASixHundredPointArea) {
  // A cell area 600 points wide at scale 0.8 holds 750 sheet points: 11 default columns.
  Headless small({600 + 28 + 14, 500});
  small.settle();
  small.settle();
  const Geo& g = *small.app.grid.last_geo;
  ASSERT_NEAR(g.right - g.cells_left, 600, 0.01);
  tk::Modifiers alt;
  alt.alt = true;
  small.sent.clear();
  small.settle(tk::key_tap(tk::Key::PageDown, alt));
  const auto moves = small.sent_named("selection.move");
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].params["dc"], 11);
}

}  // namespace
}  // namespace cellwright_ui

namespace cellwright_ui {
namespace {

// A live drag runs its width command every frame and merges the steps it made, so one drag is
// one undo step; a second drag of the same column right after it merges into that step too,
// as both bear the same label, and undo then goes back to before the first. A step of another
// label between them keeps them apart.
TEST_F(GridFixture, WidthDragsInARowAreOneUndoStep) {
  auto gesture = [&](const char* cols, std::initializer_list<int> widths) {
    for (int w : widths) {
      run_ok("home.columnWidth", {{"cols", cols}, {"width", w}});
      grid::coalesce_last_undo(h.app);
    }
  };
  const std::size_t start = h.app.active_doc()->undo.size();
  gesture("A:A", {70, 80, 90});
  ASSERT_EQ(h.app.active_doc()->undo.size(), start + 1);
  EXPECT_EQ(h.app.active_doc()->undo.back().label, "Column Width");
  gesture("A:A", {100, 110});
  ASSERT_EQ(h.app.active_doc()->undo.size(), start + 1);
  run_ok("edit.undo", json::object());
  EXPECT_FLOAT_EQ(h.app.active_sheet()->col_width(0), 64);
  run_ok("edit.redo", json::object());
  EXPECT_FLOAT_EQ(h.app.active_sheet()->col_width(0), 110);
  // Bold between two drags: three steps, each undone in turn.
  run_ok("home.bold", json::object());
  gesture("A:A", {120});
  ASSERT_EQ(h.app.active_doc()->undo.size(), start + 3);
  run_ok("edit.undo", json::object());
  EXPECT_FLOAT_EQ(h.app.active_sheet()->col_width(0), 110);
}

// Dragging a column's edge with the pointer, one move a frame: the width follows the pointer
// while the button is held, with its toast, and the whole drag is one undo step.
TEST_F(GridFixture, ThePointerTakesTheShapeOfWhatItIsOver) {
  run_ok("selection.set", {{"range", "B2:C3"}});
  h.settle();
  const Geo& g = geo();
  const tk::Rect sel = g.range_rect(*h.app.active_sheet(), rr("B2:C3"));
  const tk::Rect a = g.screen_cell_rect(*h.app.active_sheet(), 0, 0);
  struct Case {
    const char* where;
    tk::Vec2 at;
    tk::Cursor cursor;
  } cases[] = {
      {"a column edge", {g.x(1), g.cells_top - 5}, tk::Cursor::ResizeColumn},
      {"a row edge", {g.cells_left - 5, a.bottom}, tk::Cursor::ResizeRow},
      {"the fill handle", {sel.right, sel.bottom}, tk::Cursor::Crosshair},
      {"the selection's border", {sel.left + 20, sel.top}, tk::Cursor::Move},
      {"inside the cells", center("E7"), tk::Cursor::Cell},
      {"a column header", {center("E7").x, g.cells_top - 5}, tk::Cursor::Arrow},
  };
  for (const auto& c : cases) {
    h.settle({tk::Event::moved(c.at)});
    EXPECT_EQ(h.ctx.cursor(), c.cursor) << c.where;
  }
  // Over the header of a selected whole column, the pointer can move the column.
  run_ok("selection.set", {{"range", "E:E"}});
  h.settle({tk::Event::moved({center("E7").x, g.cells_top - 5})});
  EXPECT_EQ(h.ctx.cursor(), tk::Cursor::Move);
  // While a cell is edited its fill handle is only a cell.
  run_ok("selection.set", {{"range", "B2:C3"}});
  h.settle({tk::Event::typed("1"), tk::Event::moved({sel.right, sel.bottom})});
  ASSERT_TRUE(h.app.edit);
  EXPECT_EQ(h.ctx.cursor(), tk::Cursor::Cell);
}

// An object over the cells takes the pointer there: over it the pointer is the plain arrow,
// not the fill handle's cross or the selection border's move of the cells hidden under it.
TEST_F(GridFixture, OverAnObjectThePointerIsThePlainArrow) {
  run_ok("insert.shape", {{"kind", "rectangle"}, {"at", "A1"}, {"width", 400}, {"height", 200}});
  run_ok("selection.set", {{"range", "B2:C3"}});
  h.app.selected_object.reset();
  h.settle();
  const Geo& g = geo();
  const tk::Rect sel = g.range_rect(*h.app.active_sheet(), rr("B2:C3"));
  struct Case {
    const char* where;
    tk::Vec2 at;
    tk::Cursor cursor;
  } cases[] = {
      {"the fill handle under the shape", {sel.right, sel.bottom}, tk::Cursor::Arrow},
      {"the selection's border under the shape", {sel.left + 20, sel.top}, tk::Cursor::Arrow},
      {"a cell under the shape", center("D4"), tk::Cursor::Arrow},
      {"a cell beside the shape", center("H20"), tk::Cursor::Cell},
  };
  for (const auto& c : cases) {
    h.settle({tk::Event::moved(c.at)});
    EXPECT_EQ(h.ctx.cursor(), c.cursor) << c.where;
  }
}

TEST_F(GridFixture, AColumnEdgeDraggedFrameByFrameResizesAsItGoes) {
  const std::size_t start = h.app.active_doc()->undo.size();
  const Geo& g = geo();
  const tk::Vec2 edge{g.x(1), g.cells_top - 5};
  h.settle({tk::Event::moved(edge)});
  h.frame({tk::Event::press(edge)});
  float last = h.app.active_sheet()->col_width(0);
  for (int i = 1; i <= 5; ++i) {
    h.frame({tk::Event::moved({edge.x + 8.0f * i, edge.y})});
    if (i >= 3) {
      // From the frame after the drag began, each move widens the column.
      EXPECT_GT(h.app.active_sheet()->col_width(0), last) << i;
      ASSERT_TRUE(h.app.toast);
      EXPECT_TRUE(h.app.toast->first.starts_with("Width: ")) << h.app.toast->first;
    }
    last = h.app.active_sheet()->col_width(0);
  }
  h.frame({tk::Event::release({edge.x + 40, edge.y})});
  h.settle();
  // 40 screen points at scale 0.8 are 50 sheet points.
  EXPECT_FLOAT_EQ(h.app.active_sheet()->col_width(0), 64 + 50);
  EXPECT_EQ(h.app.active_doc()->undo.size(), start + 1);
}

}  // namespace
}  // namespace cellwright_ui
