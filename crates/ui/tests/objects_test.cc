// The sheet's floating objects, drawing tools, text boxes, annotations and pictures: the
// examples of their rules as tables, and round trips through the real session (an object
// that is dragged really moves; one whose move is refused stays where it was).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "cellwright_model/features.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/cell_pictures.h"
#include "cellwright_ui/chartview.h"
#include "cellwright_ui/grid.h"
#include "cellwright_ui/ribbon.h"
#include "cellwright_ui/text_box.h"
#include "grid/internal.h"
#include "headless.h"

namespace cellwright_ui {
namespace objects {

namespace f = cellwright_model::features;
using cellwright_model::sheet::Sheet;
using nlohmann::json;
using testing::Headless;

f::Anchor anchor(std::uint32_t row, std::uint32_t col, float w, float h, float dx = 0,
                 float dy = 0) {
  f::Anchor a;
  a.cell = {row, col};
  a.dx = dx;
  a.dy = dy;
  a.width = w;
  a.height = h;
  return a;
}

grid::Geo geo_of(const Sheet& sheet) {
  return grid::Geo::make(sheet, {0, 0, 800, 600}, 0, 0);
}

void run_ok(Headless& h, std::string_view name, const json& params) {
  auto r = h.app.session_run(name, params.dump());
  ASSERT_TRUE(std::holds_alternative<JsonText>(r)) << name << ": " << std::get<std::string>(r);
}

const Sheet& active(const Headless& h) { return *h.app.active_sheet(); }

// ---- hit testing

// The selected chart and shape are met a few points around them, where their handles are; an
// object not selected, and a picture always, only on itself, so that a press just beside it is
// the cell's.
TEST(ObjectHit, GrowsTheSelectedChartOrShapeAlone) {
  Sheet sheet("S");
  f::Chart chart;
  chart.id = 1;
  chart.anchor = anchor(2, 1, 150, 100);
  sheet.charts.push_back(chart);
  f::Image image;
  image.id = 2;
  image.anchor = anchor(2, 6, 100, 80);
  sheet.images.push_back(image);
  f::Shape a, b;
  a.id = 3;
  a.anchor = anchor(12, 1, 100, 60);
  b.id = 4;
  b.anchor = anchor(12, 1, 100, 60, 40, 20);
  sheet.shapes = {a, b};
  const grid::Geo geo = geo_of(sheet);
  const tk::Rect cr = chartview::anchor_rect(geo, sheet, sheet.charts[0].anchor);
  const tk::Rect ir = chartview::anchor_rect(geo, sheet, sheet.images[0].anchor);
  const tk::Rect sr = chartview::anchor_rect(geo, sheet, sheet.shapes[1].anchor);
  struct Case {
    const char* what;
    tk::Vec2 at;
    std::optional<std::uint32_t> selected, id;
  };
  const std::optional<std::uint32_t> none;
  const Case cases[] = {
      {"3 points right of the selected chart", {cr.right + 3, cr.center().y}, 1, 1},
      {"3 points right of the chart", {cr.right + 3, cr.center().y}, none, none},
      {"3 points right of the chart, the picture selected", {cr.right + 3, cr.center().y}, 2, none},
      {"5 points right of the selected chart", {cr.right + 5, cr.center().y}, 1, none},
      {"3 points left of the selected picture, between its handles",
       {ir.left - 3, ir.top + ir.height() / 4}, 2, none},
      {"on the selected picture's middle-left handle, outside it", {ir.left - 3, ir.center().y}, 2, 2},
      {"on the selected picture's corner handle, outside it", {ir.right + 2.5f, ir.bottom + 2.5f}, 2, 2},
      {"on the selected picture's outline", {ir.center().x, ir.top - 1}, 2, 2},
      {"3 points left of the picture", {ir.left - 3, ir.center().y}, none, none},
      {"inside the picture", ir.center(), none, 2},
      {"inside the picture, the chart selected", ir.center(), 1, 2},
      {"the overlap of two shapes", {sr.left + 5, sr.top + 5}, none, 4},
      {"the overlap of two shapes, the lower selected", {sr.left + 5, sr.top + 5}, 3, 4},
      {"3 points above the later shape, selected", {sr.right - 2, sr.top - 3}, 4, 4},
      {"3 points above the later shape", {sr.right - 2, sr.top - 3}, none, none},
      {"the header band", {cr.center().x, geo.cells_top - 2}, 1, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto hit = chartview::hit(geo, sheet, c.at.x, c.at.y, c.selected);
    ASSERT_EQ(hit.has_value(), c.id.has_value());
    if (hit) {
      EXPECT_EQ(hit->id, *c.id);
    }
  }
  // The rectangle reported is the object's own, not the grown one.
  EXPECT_EQ(chartview::hit(geo, sheet, cr.right + 3, cr.center().y, 1)->rect, cr);
}

// On a sheet with frozen rows and columns scrolled on, an object anchored in the scrolling part
// is covered by the frozen ones and met only where it shows; one anchored in the frozen rows is
// met on its part in them.
TEST(ObjectHit, FrozenPanesCoverWhatScrollsUnderThem) {
  Sheet sheet("S");
  sheet.freeze = cellwright_core::addr::CellRef{2, 2};
  f::Chart below;
  below.id = 1;
  below.anchor = anchor(4, 3, 300, 200);
  f::Chart frozen;
  frozen.id = 2;
  frozen.anchor = anchor(0, 8, 150, 200);
  sheet.charts = {below, frozen};
  const grid::Geo geo = grid::Geo::make(sheet, {0, 0, 800, 600}, 0, 60);
  const tk::Rect r = chartview::anchor_rect(geo, sheet, below.anchor);
  const float frozen_bottom = geo.cells_top + geo.frozen_height;
  ASSERT_LT(r.top, frozen_bottom - 4);
  const float x = r.left + 20;
  EXPECT_FALSE(chartview::hit(geo, sheet, x, (std::max(r.top, geo.cells_top) + frozen_bottom) / 2));
  const auto shown = chartview::hit(geo, sheet, x, frozen_bottom + 4);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->id, 1u);
  const tk::Rect f = chartview::anchor_rect(geo, sheet, frozen.anchor);
  const auto across = chartview::hit(geo, sheet, f.center().x, f.top + 4);
  ASSERT_TRUE(across);
  EXPECT_EQ(across->id, 2u);
}

// An object that moves and sizes with its cells shrinks by the hidden rows and columns it
// covers and is neither drawn nor met when it covers hidden ones only; one that only moves
// with its cells, or stays put, keeps its size over hidden rows.
TEST(ObjectHit, HiddenCellsHideOrShrinkWhatMovesAndSizesWithThem) {
  using f::AnchorMode;
  Sheet sheet("S");
  for (std::uint32_t r : {2u, 3u, 4u, 11u, 12u}) sheet.rows[r].hidden = true;
  sheet.cols[9].hidden = true;
  struct Case {
    const char* what;
    f::Anchor anchor;
    AnchorMode mode;
    bool hidden;
    float height, width;  // in sheet units, as it shows
  };
  const Case cases[] = {
      {"rows 3 to 5 all hidden", anchor(2, 1, 100, 60), AnchorMode::MoveAndSize, true, 0, 100},
      {"rows 3 to 5 all hidden, move only", anchor(2, 1, 100, 60), AnchorMode::MoveOnly, false,
       60, 100},
      {"rows 3 to 5 all hidden, absolute", anchor(2, 1, 100, 60), AnchorMode::Absolute, false, 60,
       100},
      {"rows 11 to 15, two of them hidden", anchor(10, 1, 100, 100), AnchorMode::MoveAndSize,
       false, 60, 100},
      {"from inside hidden row 5 into shown row 6", anchor(4, 1, 100, 30, 0, 10),
       AnchorMode::MoveAndSize, false, 20, 100},
      {"column J alone, hidden", anchor(20, 9, 40, 40, 10, 0), AnchorMode::MoveAndSize, true, 40,
       0},
      {"columns I to K, J hidden", anchor(20, 8, 192, 40), AnchorMode::MoveAndSize, false, 40,
       128},
      {"nothing hidden under it", anchor(20, 1, 100, 40, 5, 5), AnchorMode::MoveAndSize, false,
       40, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sheet one = sheet;
    f::Chart chart;
    chart.id = 7;
    chart.anchor = c.anchor;
    chart.anchor.mode = c.mode;
    one.charts.push_back(chart);
    const grid::Geo geo = geo_of(one);
    EXPECT_EQ(chartview::hidden_with_cells(one, chart.anchor), c.hidden);
    const tk::Rect r = chartview::anchor_rect(geo, one, chart.anchor);
    EXPECT_FLOAT_EQ(r.height(), c.height * geo.scale);
    EXPECT_FLOAT_EQ(r.width(), c.width * geo.scale);
    // Where the record puts its top-left corner with every line shown, a click meets the
    // object only while it shows there.
    const tk::Vec2 inside{r.left + 1, r.top + 1};
    const auto met = chartview::hit(geo, one, inside.x, inside.y);
    EXPECT_EQ(met.has_value(), !c.hidden && c.height > 1 && c.width > 1);
  }
}

// ---- slicers

TEST(Slicer, FiveItemsInTwoColumnsMakeThreeRowsAndHiddenOnesTakeNoClick) {
  const float s = 1;
  const tk::Rect r{100, 100, 300, 180};  // room for the header and one row of items
  const auto lay = chartview::slicer_layout(r, 5, 2, s);
  ASSERT_EQ(lay.items.size(), 5u);
  EXPECT_EQ(lay.items[0].top, lay.items[1].top);
  EXPECT_FLOAT_EQ(lay.items[2].top, lay.items[0].top + 25);
  EXPECT_FLOAT_EQ(lay.items[4].top, lay.items[0].top + 50);  // the third row
  EXPECT_FLOAT_EQ(lay.items[1].left, lay.items[0].right + 3);
  EXPECT_FLOAT_EQ(lay.clear.right, r.right - 6);
  EXPECT_FLOAT_EQ(lay.clear.width(), 16);

  Headless h;
  run_ok(h, "cell.set", {{"cell", "A1"}, {"input", "Region"}});
  const char* regions[] = {"East", "North", "South", "West", "Centre"};
  for (int i = 0; i < 5; ++i)
    run_ok(h, "cell.set", {{"cell", "A" + std::to_string(i + 2)}, {"input", regions[i]}});
  run_ok(h, "insert.table", {{"range", "A1:A6"}});
  run_ok(h, "insert.slicer", {{"column", "Region"}, {"columns", 2}, {"at", "D2"}, {"width", 200},
                              {"height", 80}});
  h.settle();
  const Sheet& sheet = active(h);
  ASSERT_EQ(sheet.slicers.size(), 1u);
  const auto id = sheet.slicers[0].id;
  const grid::Geo geo = *h.app.grid.last_geo;
  const tk::Rect sr = chartview::anchor_rect(geo, sheet, sheet.slicers[0].anchor);
  const auto l = chartview::slicer_layout(sr, 5, 2, geo.scale);
  const auto& wb = *h.app.active_doc()->workbook;
  // The funnel clears; a visible item toggles its value; a hidden one (below the bottom edge)
  // and the empty space beside the items answer nothing.
  EXPECT_EQ(chartview::slicer_click(geo, sheet, wb, 0, l.clear.center().x, l.clear.center().y),
            (chartview::SlicerClick{id, std::nullopt}));
  const auto first = chartview::slicer_click(geo, sheet, wb, 0, l.items[0].center().x,
                                             l.items[0].center().y);
  ASSERT_TRUE(first && first->item);
  ASSERT_GT(l.items[4].top, sr.bottom);
  EXPECT_FALSE(chartview::slicer_click(geo, sheet, wb, 0, l.items[4].center().x,
                                       l.items[4].center().y));
  // A click on the funnel through the window sends "slicer.clear"; on an item "slicer.toggle".
  h.sent.clear();
  h.click(l.clear.center());
  ASSERT_EQ(h.sent_named("slicer.clear").size(), 1u);
  EXPECT_EQ(h.sent_named("slicer.clear")[0].params, (json{{"slicer", id}}));
  EXPECT_EQ(h.app.selected_object, id);
  h.click(l.items[0].center());
  ASSERT_EQ(h.sent_named("slicer.toggle").size(), 1u);
  EXPECT_EQ(h.sent_named("slicer.toggle")[0].params,
            (json{{"slicer", id}, {"value", *first->item}, {"multi", false}}));
  // Backspace with a slicer selected neither deletes it nor clears the cells it hides.
  h.sent.clear();
  h.settle(tk::key_tap(tk::Key::Backspace));
  EXPECT_TRUE(h.sent_named("object.delete").empty());
  EXPECT_TRUE(h.sent_named("edit.clearContents").empty());
}

// ---- ink

TEST(Ink, PointsParseLeniently) {
  struct Case {
    const char* text;
    std::vector<tk::Vec2> points;
  };
  const Case cases[] = {
      {"0,0;10,10;20,0", {{0, 0}, {10, 10}, {20, 0}}},
      {"1.5,2; x,3 ;4,5;;6", {{1.5f, 2}, {4, 5}}},
      {"nan,1;inf,2;1e40,3;7,-1", {{7, -1}}},
      {"", {}},
      {";;;,", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(chartview::ink_points(c.text), c.points);
  }
}

TEST(Ink, TwoSegmentsAndAWideStrokeAtFortyFivePercent) {
  for (const int width : {2, 10}) {
    Sheet sheet("S");
    f::Shape ink;
    ink.id = 1;
    ink.kind = f::ShapeKind::Ink;
    ink.anchor = anchor(1, 1, 20, 10);
    ink.text = "0,0;10,10;20,0";
    ink.fill = cellwright_model::style::Color::rgb(static_cast<std::uint32_t>(width) << 16);
    ink.line = cellwright_model::style::Color::rgb(0x204080);
    sheet.shapes.push_back(ink);
    cellwright_model::workbook::Workbook wb;
    grid::Geo geo = geo_of(sheet);
    geo.scale = 1;
    Headless h;
    grid::Canvas cv({0, 0, 800, 600}, &h.ctx);
    (void)chartview::paint_objects(h.app, cv, geo, wb, 0, sheet);
    std::vector<tk::Shape> lines;
    for (const auto& s : cv.shapes())
      if (s.kind == tk::Shape::Kind::Polyline) lines.push_back(s);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points.size(), 3u);  // two segments
    EXPECT_FLOAT_EQ(lines[0].width, static_cast<float>(width));
    const tk::Color full = tk::Color::rgb(0x20, 0x40, 0x80);
    EXPECT_EQ(lines[0].stroke, width > 8 ? full.scaled(0.45f) : full);
  }
}

// ---- selection frames

TEST(SelectionFrame, OnlyTextBoxesPicturesChartsAndSlicersShowIt) {
  for (const auto kind : {f::ShapeKind::Rectangle, f::ShapeKind::TextBox, f::ShapeKind::Ellipse}) {
    Sheet sheet("S");
    f::Shape sh;
    sh.id = 7;
    sh.kind = kind;
    sh.anchor = anchor(1, 1, 80, 40);
    sheet.shapes.push_back(sh);
    cellwright_model::workbook::Workbook wb;
    Headless h;
    h.app.selected_object = 7;
    grid::Canvas cv({0, 0, 800, 600}, &h.ctx);
    (void)chartview::paint_objects(h.app, cv, geo_of(sheet), wb, 0, sheet);
    std::size_t handles = 0;
    for (const auto& s : cv.shapes())
      if (s.kind == tk::Shape::Kind::FillCircle && s.radius == 4) ++handles;
    EXPECT_EQ(handles, kind == f::ShapeKind::TextBox ? 8u : 0u);
  }
}

TEST(ObjectPanes, AnObjectOfTheScrollingPaneNeverCoversTheFrozenOne) {
  Sheet sheet("S");
  sheet.freeze = cellwright_core::addr::CellRef{3, 2};
  for (const auto& [row, col] : {std::pair<std::uint32_t, std::uint32_t>{10, 5}, {1, 1}}) {
    f::Image im;
    im.id = row;
    im.anchor = anchor(row, col, 200, 150);
    im.data = std::vector<std::uint8_t>{'G', 'I', 'F'};  // the grey placeholder is enough
    sheet.images.push_back(im);
  }
  // Scrolled so that row 11 and column F sit under the frozen rows and columns.
  const grid::Geo geo = grid::Geo::make(sheet, {0, 0, 800, 600}, 200, 150);
  Headless h;
  grid::Canvas cv(geo.cells_rect(), &h.ctx);
  cellwright_model::workbook::Workbook wb;
  const auto painted = chartview::paint_objects(h.app, cv, geo, wb, 0, sheet);
  ASSERT_EQ(painted.size(), 2u);
  // Painted in the order they were made (by id): the one anchored at row 11 has id 10.
  const bool first_scrolled = painted[0].id == 10;
  const tk::Shape& scrolled = cv.shapes()[painted[first_scrolled ? 0 : 1].from];
  const tk::Shape& frozen = cv.shapes()[painted[first_scrolled ? 1 : 0].from];
  EXPECT_FLOAT_EQ(scrolled.clip.left, geo.cells_left + geo.frozen_width);
  EXPECT_FLOAT_EQ(scrolled.clip.top, geo.cells_top + geo.frozen_height);
  EXPECT_FLOAT_EQ(frozen.clip.left, geo.cells_left);
  EXPECT_FLOAT_EQ(frozen.clip.top, geo.cells_top);
  EXPECT_EQ(cv.clip(), geo.cells_rect());
}

// Each pane shows an object anchored in the frozen rows and columns as its own scroll places
// it, like the cells under it: unscrolled the four parts meet into the whole picture, scrolled
// on the parts beyond the split slide under the frozen panes, and a press meets the picture
// only where one of its parts is seen. The sheet: 3 frozen rows, 2 frozen columns, a picture
// at B2 of 200 x 150, at 100 %: on screen from (79.2, 37) to (239.2, 157) unscrolled, the
// split at x 130.4 and y 69.
TEST(ObjectPanes, EachPaneShowsTheFrozenObjectWhereItsScrollPutsIt) {
  Sheet sheet("S");
  sheet.freeze = cellwright_core::addr::CellRef{3, 2};
  f::Image im;
  im.id = 7;
  im.anchor = anchor(1, 1, 200, 150);
  im.data = std::vector<std::uint8_t>{'G', 'I', 'F'};
  sheet.images.push_back(im);
  struct Case {
    float scroll;                  // both ways, sheet points
    std::vector<tk::Rect> pieces;  // as painted, corner pane first
    std::vector<std::pair<tk::Vec2, bool>> presses;
  };
  const std::vector<Case> cases = {
      {0,
       {{79.2f, 37, 239.2f, 157}, {79.2f, 37, 239.2f, 157}, {79.2f, 37, 239.2f, 157},
        {79.2f, 37, 239.2f, 157}},
       {{{100, 40}, true}, {{200, 50}, true}, {{100, 140}, true}, {{200, 140}, true},
        {{245, 140}, false}}},
      // Scrolled 100 points on, the parts that scroll move 80 screen points up and left.
      {100,
       {{79.2f, 37, 239.2f, 157}, {-0.8f, 37, 159.2f, 157}, {79.2f, -43, 239.2f, 77},
        {-0.8f, -43, 159.2f, 77}},
       {{{100, 60}, true},     // corner pane: the part that stays
        {{150, 50}, true},     // frozen rows, scrolled columns: what is left of it
        {{200, 50}, false},    // where it stood before the columns scrolled
        {{100, 73}, true},     // frozen columns, scrolled rows
        {{100, 100}, false},   // slid up under the frozen rows
        {{150, 73}, true},     // the scrolling pane
        {{200, 140}, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scroll);
    const grid::Geo geo = grid::Geo::make(sheet, {0, 0, 800, 600}, c.scroll, c.scroll);
    ASSERT_FLOAT_EQ(geo.cells_left + geo.frozen_width, 130.4f);
    ASSERT_FLOAT_EQ(geo.cells_top + geo.frozen_height, 69);
    Headless h;
    grid::Canvas cv(geo.cells_rect(), &h.ctx);
    cellwright_model::workbook::Workbook wb;
    const auto painted = chartview::paint_objects(h.app, cv, geo, wb, 0, sheet);
    ASSERT_EQ(painted.size(), c.pieces.size());
    for (std::size_t i = 0; i < painted.size(); ++i) {
      EXPECT_EQ(painted[i].id, 7u);
      EXPECT_NEAR(painted[i].rect.left, c.pieces[i].left, 0.01);
      EXPECT_NEAR(painted[i].rect.top, c.pieces[i].top, 0.01);
      EXPECT_NEAR(painted[i].rect.right, c.pieces[i].right, 0.01);
      EXPECT_NEAR(painted[i].rect.bottom, c.pieces[i].bottom, 0.01);
    }
    for (const auto& [at, met] : c.presses) {
      SCOPED_TRACE(::testing::Message() << at.x << "," << at.y);
      const auto got = chartview::hit(geo, sheet, at.x, at.y);
      EXPECT_EQ(got.has_value(), met);
      // The part met is the one seen there: its corner is the resize handle dragged.
      if (got) {
        EXPECT_TRUE(at.x >= got->rect.left && at.x <= got->rect.right &&
                    at.y >= got->rect.top && at.y <= got->rect.bottom);
      }
    }
  }
}

// ---- object drags

TEST(ObjectDrag, ParametersOfResizeAndMove) {
  Sheet sheet("S");
  grid::GridDrag::ObjectGrab g;
  g.kind = "chart";
  g.id = 5;
  g.press = {400, 300};
  g.row = 3;
  g.col = 2;
  g.dx = 4;
  g.dy = 6;
  g.width = 150;
  g.height = 90;
  g.resize = true;
  // A resize handle dragged 200 points left at scale 1 stops at 20.
  EXPECT_EQ(grid::object_drag_params(sheet, g, {200, 310}, 1),
            (json{{"kind", "chart"}, {"id", 5}, {"width", 20.0}, {"height", 100.0}}));
  // At scale 2 the same pointer move is half as far in sheet units.
  EXPECT_EQ(grid::object_drag_params(sheet, g, {500, 300}, 2),
            (json{{"kind", "chart"}, {"id", 5}, {"width", 200.0}, {"height", 90.0}}));
  g.resize = false;
  // Up past the sheet's top edge: row 1, dy 0; across one default column (64) to the right.
  EXPECT_EQ(grid::object_drag_params(sheet, g, {464, -1000}, 1),
            (json{{"kind", "chart"}, {"id", 5}, {"at", "D1"}, {"dx", 4.0}, {"dy", 0.0}}));
  // A pointer that is no number sends null rather than a bogus size.
  g.resize = true;
  const json p = grid::object_drag_params(sheet, g, {NAN, 300}, 1);
  EXPECT_TRUE(p["width"].is_null());
}

TEST(ObjectDrag, APicturesCornerKeepsItsProportionsAndASideStretches) {
  Sheet sheet("S");
  struct Case {
    const char* name;
    const char* kind;
    char side;
    tk::Vec2 pointer;  // pressed at (400, 300) on a 120 x 80 object
    double width, height;
  } cases[] = {
      {"a picture's corner, wider", "image", 0, {460, 310}, 180, 120},
      {"a picture's corner, taller", "image", 0, {410, 340}, 180, 120},
      {"a picture's corner, smaller", "image", 0, {340, 300}, 60, 40},
      {"a picture's corner, past the smallest", "image", 0, {0, 0}, 30, 20},
      {"a chart's corner stretches", "chart", 0, {460, 310}, 180, 90},
      {"a picture's right side", "image", 'r', {460, 350}, 180, 80},
      {"a picture's bottom side", "image", 'b', {460, 340}, 120, 120},
      {"a text box's bottom side", "shape", 'b', {300, 280}, 120, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    grid::GridDrag::ObjectGrab g;
    g.kind = c.kind;
    g.id = 3;
    g.press = {400, 300};
    g.width = 120;
    g.height = 80;
    g.resize = true;
    g.side = c.side;
    const json p = grid::object_drag_params(sheet, g, c.pointer, 1);
    EXPECT_DOUBLE_EQ(p["width"].get<double>(), c.width);
    EXPECT_DOUBLE_EQ(p["height"].get<double>(), c.height);
  }
}

// A picture over the cells, placed the way a file would have placed it.
std::uint32_t add_picture(Headless& h, f::Anchor a, int w = 8, int hh = 8) {
  std::uint32_t id = 0;
  testing::edit_active_sheet(h.app, [&](Sheet& s) {
    f::Image im;
    id = h.app.active_doc()->workbook->next_object_id();
    im.id = id;
    im.anchor = a;
    im.data = tk::encode_png(w, hh, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * hh * 4, 200));
    im.mime = "image/png";
    s.images.push_back(im);
  });
  h.settle();
  return id;
}

std::vector<tk::Event> drag_events(tk::Vec2 from, tk::Vec2 to) {
  return {tk::Event::moved(from), tk::Event::press(from), tk::Event::moved({from.x + 4, from.y + 4}),
          tk::Event::moved({(from.x + to.x) / 2, (from.y + to.y) / 2}), tk::Event::moved(to),
          tk::Event::release(to)};
}

void run_drag(Headless& h, tk::Vec2 from, tk::Vec2 to) {
  for (auto& e : drag_events(from, to)) h.settle({e});
}

TEST(ObjectDrag, APictureMovesWhenTheMoveLandsAndStaysWhenItIsRefused) {
  for (const bool refuse : {true, false}) {
    SCOPED_TRACE(refuse ? "refused" : "landed");
    Headless h;
    const auto id = add_picture(h, anchor(2, 2, 100, 60));
    if (refuse)
      h.answer = [](std::string_view name, const std::string&) -> std::optional<RunResult> {
        if (name == "object.move") return RunResult(std::string("the sheet is protected"));
        return std::nullopt;
      };
    const grid::Geo geo = *h.app.grid.last_geo;
    const tk::Rect r = chartview::anchor_rect(geo, active(h), active(h).images[0].anchor);
    const f::Anchor before = active(h).images[0].anchor;
    run_drag(h, r.center(), {r.center().x + 130, r.center().y + 45});
    const auto moves = h.sent_named("object.move");
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().params["kind"], "image");
    EXPECT_EQ(moves.back().params["id"], id);
    EXPECT_TRUE(moves.back().params.contains("at"));
    EXPECT_EQ(h.app.selected_object, id);
    const f::Anchor after = active(h).images[0].anchor;
    if (refuse) {
      EXPECT_EQ(after, before);
    } else {
      // 130 and 45 screen points at the window's scale, in sheet units.
      const double x0 = active(h).col_left(before.cell.col) + before.dx;
      const double x1 = active(h).col_left(after.cell.col) + after.dx;
      const double y0 = active(h).row_top(before.cell.row) + before.dy;
      const double y1 = active(h).row_top(after.cell.row) + after.dy;
      EXPECT_NEAR(x1 - x0, 130 / geo.scale, 0.6);
      EXPECT_NEAR(y1 - y0, 45 / geo.scale, 0.6);
      EXPECT_EQ(after.width, before.width);
      // One undo step for the whole drag.
      const auto& undo = h.app.active_doc()->undo;
      ASSERT_FALSE(undo.empty());
      EXPECT_NE(undo.size() >= 2 ? undo[undo.size() - 2].label : "", undo.back().label);
    }
  }
}

TEST(ObjectDrag, TheCornerResizesAndDeleteRemovesOnlyThePicture) {
  Headless h;
  run_ok(h, "cell.set", {{"cell", "C3"}, {"input", "kept"}});
  run_ok(h, "selection.set", {{"cell", "C3"}});
  const auto id = add_picture(h, anchor(2, 2, 100, 60));
  const grid::Geo geo = *h.app.grid.last_geo;
  const tk::Rect r = chartview::anchor_rect(geo, active(h), active(h).images[0].anchor);
  run_drag(h, {r.right - 2, r.bottom - 2}, {r.right + 38, r.bottom + 18});
  const auto moves = h.sent_named("object.move");
  ASSERT_FALSE(moves.empty());
  EXPECT_TRUE(moves.back().params.contains("width"));
  EXPECT_FALSE(moves.back().params.contains("at"));
  // The corner keeps the picture's proportions, following the edge that moved further.
  EXPECT_NEAR(active(h).images[0].anchor.width, 100 + 40 / geo.scale, 0.6);
  EXPECT_NEAR(active(h).images[0].anchor.height, 0.6 * (100 + 40 / geo.scale), 0.6);
  // Delete with the picture selected deletes it and leaves the cells alone.
  ASSERT_EQ(h.app.selected_object, id);
  h.sent.clear();
  h.settle(tk::key_tap(tk::Key::Delete));
  EXPECT_EQ(h.sent_named("object.delete").size(), 1u);
  EXPECT_TRUE(h.sent_named("edit.clearContents").empty());
  EXPECT_TRUE(active(h).images.empty());
  EXPECT_FALSE(h.app.selected_object);
  EXPECT_EQ(active(h).value_ref(2, 2)->as_text(), "kept");
}

TEST(ObjectDrag, ARefusedDeleteClearsNothing) {
  Headless h;
  run_ok(h, "cell.set", {{"cell", "C3"}, {"input", "kept"}});
  const auto id = add_picture(h, anchor(2, 2, 100, 60));
  h.app.selected_object = id;
  h.answer = [](std::string_view name, const std::string&) -> std::optional<RunResult> {
    if (name == "object.delete") return RunResult(std::string("refused"));
    return std::nullopt;
  };
  h.settle(tk::key_tap(tk::Key::Backspace));
  EXPECT_EQ(h.sent_named("object.delete").size(), 1u);
  EXPECT_TRUE(h.sent_named("edit.clearContents").empty());
  EXPECT_EQ(active(h).images.size(), 1u);
  EXPECT_EQ(active(h).value_ref(2, 2)->as_text(), "kept");
}

// A chart left for the cells by each road a person or a script takes: the chart is no longer
// drawn selected, its contextual tab goes, and what is typed next lands in the cell chosen.
// A1:A4 holding 3, 6, 9 and 12, a column chart of them at D2, and A1 selected.
void column_chart_at_d2(Headless& h) {
  for (int i = 1; i <= 4; ++i)
    run_ok(h, "cell.set", {{"cell", "A" + std::to_string(i)}, {"input", std::to_string(i * 3)}});
  run_ok(h, "selection.set", {{"cell", "A1"}});
  run_ok(h, "insert.chart", {{"type", "column"}, {"range", "A1:A4"}, {"at", "D2"}});
  run_ok(h, "selection.set", {{"cell", "A1"}});
}

TEST(ObjectSelection, CellsChosenByAnyRoadTakeTheSelectionFromAChart) {
  struct Road {
    const char* name;
    std::function<void(Headless&)> take;
    const char* cell;  // where the typed text lands
  };
  const Road roads[] = {
      {"a script's selection.set",
       [](Headless& h) { (void)h.app.run("selection.set", json{{"cell", "B9"}}.dump()); }, "B9"},
      {"Escape, then an arrow key",
       [](Headless& h) {
         h.settle(tk::key_tap(tk::Key::Escape));
         h.settle(tk::key_tap(tk::Key::Down));
       },
       "A2"},
      {"Escape", [](Headless& h) { h.settle(tk::key_tap(tk::Key::Escape)); }, "A1"},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    Headless h;
    column_chart_at_d2(h);
    h.settle();
    const Sheet& sheet = active(h);
    ASSERT_EQ(sheet.charts.size(), 1u);
    const grid::Geo geo = *h.app.grid.last_geo;
    h.click(chartview::anchor_rect(geo, sheet, sheet.charts[0].anchor).center());
    ASSERT_EQ(h.app.selected_object, sheet.charts[0].id);
    ASSERT_EQ(ribbon::contextual_tabs(h.app), std::vector<std::string>{"Chart Design"});
    road.take(h);
    h.settle();
    EXPECT_FALSE(h.app.selected_object);
    EXPECT_TRUE(ribbon::contextual_tabs(h.app).empty());
    EXPECT_EQ(h.app.active_doc()->selection.active.a1(), road.cell);
    testing::type_keys(h, "77");
    h.settle(tk::key_tap(tk::Key::Enter));
    const auto got = h.app.session().run("cell.get", json{{"cell", road.cell}}.dump());
    ASSERT_TRUE(std::holds_alternative<JsonText>(got));
    EXPECT_EQ(json::parse(std::get<JsonText>(got).text)["value"], 77);
  }
}

// ---- the pen and the eraser

TEST(Pen, ADragSendsOneStrokeAndAClickNone) {
  Headless h;
  h.app.session().ink_tool = "pen";
  h.settle();
  const grid::Geo geo = *h.app.grid.last_geo;
  const tk::Vec2 a{geo.cells_left + 100, geo.cells_top + 100};
  h.click(a);
  EXPECT_TRUE(h.sent_named("draw.stroke").empty());
  run_drag(h, a, {a.x + 80, a.y + 30});
  const auto strokes = h.sent_named("draw.stroke");
  ASSERT_EQ(strokes.size(), 1u);
  const json& pts = strokes[0].params["points"];
  ASSERT_GE(pts.size(), 2u);
  // The last point is the release's position in sheet units from the sheet's corner.
  EXPECT_NEAR(pts.back()[0].get<double>(), (a.x + 80 - geo.cells_left) / geo.scale, 0.6);
  EXPECT_NEAR(pts.back()[1].get<double>(), (a.y + 30 - geo.cells_top) / geo.scale, 0.6);
  // The stroke landed as an ink shape; the eraser dragged across it deletes it.
  ASSERT_EQ(active(h).shapes.size(), 1u);
  EXPECT_EQ(active(h).shapes[0].kind, f::ShapeKind::Ink);
  EXPECT_TRUE(h.app.grid.pen_stroke.empty());
  h.app.session().ink_tool = "eraser";
  const tk::Rect ir = chartview::anchor_rect(*h.app.grid.last_geo, active(h), active(h).shapes[0].anchor);
  h.click(ir.center());
  EXPECT_EQ(h.sent_named("object.delete").size(), 1u);
  EXPECT_TRUE(active(h).shapes.empty());
}

// ---- text boxes

TEST(TextBox, DoubleClickTypeAndClickAwayStoresTheText) {
  Headless h;
  run_ok(h, "insert.textBox", {{"at", "C3"}, {"width", 200}, {"height", 80}, {"text", "Hello"}});
  h.settle();
  const auto id = active(h).shapes.at(0).id;
  const tk::Rect r = chartview::anchor_rect(*h.app.grid.last_geo, active(h), active(h).shapes[0].anchor);
  h.settle({tk::Event::moved(r.center()), tk::Event::press(r.center()), tk::Event::release(r.center()),
            tk::Event::press(r.center()), tk::Event::release(r.center())});
  h.settle();
  ASSERT_TRUE(h.app.editing_text_box(id));
  EXPECT_EQ(h.app.session().mode, cellwright_engine::Mode::Edit);
  // The shape's own text is left out while the editor shows it (in the editor's font).
  std::size_t painted = 0;
  for (const auto& s : h.ctx.shapes())
    painted += s.kind == tk::Shape::Kind::Text && s.text == "Hello" && s.font.family != "cell";
  EXPECT_EQ(painted, 0u);
  h.settle({tk::Event::key_down(tk::Key::End), tk::Event::key_up(tk::Key::End)});
  h.settle({tk::Event::typed(" world")});
  // A click inside the editor keeps it open; one elsewhere commits.
  h.click({r.center().x, r.center().y});
  ASSERT_TRUE(h.app.text_box_edit);
  EXPECT_TRUE(h.sent_named("shape.setText").empty());
  h.click({r.right + 150, r.bottom + 100});
  EXPECT_FALSE(h.app.text_box_edit);
  const auto sets = h.sent_named("shape.setText");
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].params["id"], id);
  EXPECT_EQ(active(h).shapes[0].text, sets[0].params["text"].get<std::string>());
  EXPECT_NE(active(h).shapes[0].text, "Hello");
  EXPECT_EQ(h.app.session().mode, cellwright_engine::Mode::Ready);
}

// Typing with a floating object selected is the object's: a chart takes nothing and the cell
// behind it keeps its value; a text box takes the typed text as its new text, with what is
// typed next after it; Delete then deletes the selected chart.
TEST(TextBox, TypingWithAnObjectSelectedGoesToTheObject) {
  Headless h;
  column_chart_at_d2(h);
  run_ok(h, "insert.textBox", {{"at", "D20"}, {"width", 200}, {"height", 80}, {"text", "Hello"}});
  run_ok(h, "selection.set", {{"cell", "A1"}});
  h.settle();
  const auto value_a1 = [&] {
    const auto got = h.app.session().run("cell.get", json{{"cell", "A1"}}.dump());
    return json::parse(std::get<JsonText>(got).text)["value"];
  };
  const std::uint32_t chart = active(h).charts.at(0).id;
  const std::uint32_t box = active(h).shapes.at(0).id;
  const grid::Geo geo = *h.app.grid.last_geo;
  h.click(chartview::anchor_rect(geo, active(h), active(h).charts[0].anchor).center());
  ASSERT_EQ(h.app.selected_object, chart);
  testing::type_keys(h, "77");
  h.settle();
  EXPECT_FALSE(h.app.edit) << "typing over a selected chart started a cell entry";
  EXPECT_FALSE(h.app.text_box_edit);
  EXPECT_EQ(h.app.selected_object, chart);
  EXPECT_EQ(value_a1(), 3);
  h.settle(tk::key_tap(tk::Key::Delete));
  EXPECT_TRUE(active(h).charts.empty());
  EXPECT_EQ(value_a1(), 3);

  const tk::Rect r = chartview::anchor_rect(*h.app.grid.last_geo, active(h), active(h).shapes[0].anchor);
  h.click(r.center());
  ASSERT_EQ(h.app.selected_object, box);
  ASSERT_FALSE(h.app.text_box_edit);
  testing::type_keys(h, "HI");
  ASSERT_TRUE(h.app.editing_text_box(box));
  EXPECT_EQ(h.app.text_box_edit->text, "hi");
  EXPECT_FALSE(h.app.edit);
  h.click({r.right + 150, r.bottom + 100});
  EXPECT_FALSE(h.app.text_box_edit);
  EXPECT_EQ(active(h).shapes.at(0).text, "hi");
  EXPECT_EQ(value_a1(), 3);
  // Undo gives the box its text back.
  run_ok(h, "edit.undo", json::object());
  EXPECT_EQ(active(h).shapes.at(0).text, "Hello");
}

// With a chart selected over cells, no key that acts on cells reaches them: the cut, copy and
// paste keys, the arrows and the other cursor keys, the keys that start an entry, fill, type the
// date or format. E3 holds 5 and E4, the active cell under the chart, 9; E3 was copied before
// the chart was selected. After each key the workbook, the cell selection and the copied cells
// are as they were, no entry or dialog is open and the chart is still the selection.
TEST(ObjectSelection, KeysWithAChartSelectedLeaveTheCellsBehindIt) {
  using K = tk::Key;
  const tk::Modifiers none{}, ctrl{true, false, false, false}, shift{false, true, false, false},
      ctrl_shift{true, true, false, false}, alt{false, false, true, false};
  struct Press {
    const char* name;
    K key;
    tk::Modifiers mods;
  };
  const Press presses[] = {
      {"Ctrl+X", K::X, ctrl},           {"Ctrl+C", K::C, ctrl},
      {"Ctrl+V", K::V, ctrl},           {"Up", K::Up, none},
      {"Down", K::Down, none},          {"Left", K::Left, none},
      {"Right", K::Right, none},        {"Shift+Down", K::Down, shift},
      {"Ctrl+Down", K::Down, ctrl},     {"Home", K::Home, none},
      {"Ctrl+End", K::End, ctrl},       {"Page Down", K::PageDown, none},
      {"Tab", K::Tab, none},            {"Enter", K::Enter, none},
      {"Ctrl+Enter", K::Enter, ctrl},   {"F2", K::F2, none},
      {"Ctrl+D", K::D, ctrl},           {"Ctrl+R", K::R, ctrl},
      {"Ctrl+;", K::Semicolon, ctrl},   {"Ctrl+Shift+;", K::Semicolon, ctrl_shift},
      {"Ctrl+'", K::Quote, ctrl},       {"Ctrl+Shift+'", K::Quote, ctrl_shift},
      {"Ctrl+Shift+1", K::Num1, ctrl_shift}, {"Ctrl+Shift+4", K::Num4, ctrl_shift},
      {"Ctrl+Shift+5", K::Num5, ctrl_shift}, {"Ctrl+Shift+7", K::Num7, ctrl_shift},
      {"Ctrl+Shift+-", K::Minus, ctrl_shift}, {"Ctrl+B", K::B, ctrl},
      {"Ctrl+I", K::I, ctrl},           {"Ctrl+U", K::U, ctrl},
      {"Ctrl+5", K::Num5, ctrl},        {"Ctrl+1", K::Num1, ctrl},
      {"Ctrl+9", K::Num9, ctrl},        {"Ctrl+0", K::Num0, ctrl},
      {"Ctrl+-", K::Minus, ctrl},       {"Ctrl+Shift+=", K::Equals, ctrl_shift},
      {"Ctrl+E", K::E, ctrl},           {"Ctrl+A", K::A, ctrl},
      {"Ctrl+T", K::T, ctrl},           {"Alt+=", K::Equals, alt},
      {"Ctrl+Shift+.", K::Period, ctrl_shift}, {"Alt+Down", K::Down, alt},
  };
  // Each key in a window of its own, every key checked even when one fails.
  const auto check = [&](const Press& p) {
    SCOPED_TRACE(p.name);
    Headless h;
    column_chart_at_d2(h);
    run_ok(h, "cell.set", {{"cell", "E3"}, {"input", "5"}});
    run_ok(h, "cell.set", {{"cell", "E4"}, {"input", "9"}});
    run_ok(h, "selection.set", {{"cell", "E3"}});
    h.settle(tk::key_tap(K::C, ctrl));
    ASSERT_TRUE(h.app.session().clipboard);
    const std::string copied = h.app.session().clipboard->text;
    run_ok(h, "selection.set", {{"cell", "E4"}});
    h.settle();
    const grid::Geo geo = *h.app.grid.last_geo;
    const tk::Rect chart = chartview::anchor_rect(geo, active(h), active(h).charts.at(0).anchor);
    ASSERT_TRUE(chart.contains(geo.screen_cell_rect(active(h), 3, 4).center()))
        << "E4 is not under the chart";
    h.click(chart.center());
    ASSERT_EQ(h.app.selected_object, active(h).charts.at(0).id);
    const std::string before = h.app.active_doc()->workbook->serialize();
    const auto selection = h.app.active_doc()->selection;
    h.settle(tk::key_tap(p.key, p.mods));
    h.settle();
    EXPECT_EQ(h.app.active_doc()->workbook->serialize(), before);
    EXPECT_EQ(h.app.active_doc()->selection.active.a1(), "E4");
    EXPECT_TRUE(h.app.active_doc()->selection == selection) << "the cell selection moved";
    EXPECT_EQ(h.app.selected_object, active(h).charts.at(0).id);
    EXPECT_FALSE(h.app.edit);
    EXPECT_FALSE(h.app.dialog);
    ASSERT_TRUE(h.app.session().clipboard) << "the copied cells were dropped";
    EXPECT_EQ(h.app.session().clipboard->text, copied);
    EXPECT_FALSE(h.app.session().clipboard->cut);
    EXPECT_FALSE(h.app.cut_text);
    // The window's clipboard commands, as the Edit menu and the ribbon run them, do the same.
    h.app.copy_to_clipboard(h.ctx, "edit.cut");
    h.app.paste_from_clipboard();
    h.settle();
    EXPECT_EQ(h.app.active_doc()->workbook->serialize(), before);
    ASSERT_TRUE(h.app.session().clipboard);
    EXPECT_EQ(h.app.session().clipboard->text, copied);
  };
  for (const Press& p : presses) check(p);
}

// A window with a chart selected over E4, the active cell, which holds 9 (E3 holds 5).
struct ChartOverActiveCell {
  ChartOverActiveCell() {
    column_chart_at_d2(h);
    run_ok(h, "cell.set", {{"cell", "E3"}, {"input", "5"}});
    run_ok(h, "cell.set", {{"cell", "E4"}, {"input", "9"}});
    run_ok(h, "selection.set", {{"cell", "E4"}});
    h.settle();
    const grid::Geo geo = *h.app.grid.last_geo;
    chart = chartview::anchor_rect(geo, active(h), active(h).charts.at(0).anchor);
    EXPECT_TRUE(chart.contains(geo.screen_cell_rect(active(h), 3, 4).center()))
        << "E4 is not under the chart";
    h.click(chart.center());
    EXPECT_EQ(h.app.selected_object, active(h).charts.at(0).id);
    before = h.app.active_doc()->workbook->serialize();
    undo = h.app.active_doc()->undo.size();
  }
  // The cells, the workbook and the history are as they were, and no page about the cells
  // is open.
  void unchanged() const {
    EXPECT_EQ(h.app.active_doc()->workbook->serialize(), before);
    EXPECT_EQ(h.app.active_doc()->undo.size(), undo);
    EXPECT_EQ(h.app.active_doc()->selection.active.a1(), "E4");
    // The pages that act on the selected cells or at the active cell.
    static const std::set<std::string, std::less<>> kCellPages = {
        "formatCells", "insertCells", "deleteCells",   "pasteSpecial",    "insertPaste",
        "series",      "rowHeight",   "columnWidth",   "comment",         "pickList",
        "insertLink",  "sort",        "subtotal",      "textToColumns",   "removeDuplicates",
        "dataValidation", "insertFunction", "sparkline", "defineName",    "evaluateFormula",
        "recommendedCharts"};
    if (h.app.dialog) {
      EXPECT_FALSE(kCellPages.contains(h.app.dialog->id)) << h.app.dialog->id;
    }
    EXPECT_FALSE(h.app.edit);
  }
  Headless h{{1900, 900}};  // wide enough for every Home button to show
  tk::Rect chart;
  std::string before;
  std::size_t undo = 0;
};

// With a chart selected the ribbon's cell buttons, clicked or reached by their key tips, and
// the cell menu's entries leave the cells behind it, and the history, as they were.
TEST(ObjectSelection, RibbonButtonsKeyTipsAndMenusWithAChartSelectedLeaveTheCellsBehindIt) {
  // Buttons clicked where they are drawn.
  for (const std::string_view name :
       {"Bold (⌘B)", "Italic (⌘I)", "Strikethrough", "Wrap Text", "Align Left", "Center",
        "Top Align", "Fill Color", "Font Color", "Accounting Number Format"}) {
    SCOPED_TRACE(name);
    ChartOverActiveCell w;
    std::optional<tk::Rect> at;
    for (const auto& n : w.h.ctx.access_nodes())
      if (n.label == name && !at) at = n.rect;
    ASSERT_TRUE(at) << "no button named so";
    w.h.click(at->center());
    w.h.settle();
    w.unchanged();
    EXPECT_EQ(w.h.app.selected_object, active(w.h).charts.at(0).id);
    // The same click with the cell selected formats it.
    w.h.app.selected_object.reset();
    w.h.settle();
    w.h.click(at->center());
    w.h.settle();
    EXPECT_EQ(w.h.app.active_doc()->undo.size(), w.undo + 1) << "the click missed the button";
  }
  // Every key tip of the Home tab that runs a command or opens a page, and the cell commands
  // of the other tabs.
  namespace kt = keytips::keytip_table;
  std::vector<std::string> sequences;
  for (const kt::Entry& e : kt::entries())
    if (e.keys.starts_with("H") && (e.kind == kt::Kind::Command || e.kind == kt::Kind::Dialog) &&
        e.payload != "home.insertSheet" && e.payload != "home.deleteSheet" &&
        e.payload != "sheet.tabColor" && e.payload != "sheet.hide")
      sequences.emplace_back(e.keys);
  for (const char* keys : {"ASA", "ASD", "AT", "AVV", "AGG", "AE", "AM", "AB", "NT", "NV", "NCB",
                           "NI2", "NC2", "NZKSL", "NI1", "NR", "NM2", "PRS", "PBI", "MM", "MV"})
    sequences.emplace_back(keys);
  for (const std::string& keys : sequences) {
    SCOPED_TRACE(keys);
    ChartOverActiveCell w;
    testing::show_keytips(w.h);
    testing::type_keys(w.h, keys);
    w.h.settle();
    w.unchanged();
  }
  // A right click on the chart opens no cell menu; the cell menu's entries, as a click on them
  // runs them, leave the cells alone while the chart is selected.
  {
    ChartOverActiveCell w;
    w.h.settle(tk::click_at(w.chart.center(), tk::Button::Secondary));
    EXPECT_FALSE(w.h.app.grid.cell_menu);
    EXPECT_EQ(w.h.app.selected_object, active(w.h).charts.at(0).id);
    for (const auto& e : grid::cell_menu_items(w.h.app)) {
      if (e.separator()) continue;
      SCOPED_TRACE(e.id);
      grid::run_menu_entry(w.h.app, w.h.ctx, e.id);
      w.h.settle();
      w.unchanged();
      w.h.app.dialog.reset();
    }
  }
}

// A selected slicer is not deleted by Backspace or Delete, and the cells it hides keep their
// values.
TEST(ObjectSelection, DeleteKeysWithASlicerSelectedClearNoCells) {
  for (const tk::Key key : {tk::Key::Backspace, tk::Key::Delete}) {
    Headless h;
    run_ok(h, "cell.set", {{"cell", "A1"}, {"input", "Region"}});
    run_ok(h, "cell.set", {{"cell", "A2"}, {"input", "East"}});
    run_ok(h, "cell.set", {{"cell", "A3"}, {"input", "West"}});
    run_ok(h, "insert.table", {{"range", "A1:A3"}});
    run_ok(h, "cell.set", {{"cell", "E4"}, {"input", "9"}});
    run_ok(h, "insert.slicer", {{"column", "Region"}, {"at", "D2"}, {"width", 200},
                                {"height", 120}});
    run_ok(h, "selection.set", {{"cell", "E4"}});
    h.settle();
    const grid::Geo geo = *h.app.grid.last_geo;
    const tk::Rect sr = chartview::anchor_rect(geo, active(h), active(h).slicers.at(0).anchor);
    // The slicer's header, where no item or clear button lies.
    h.click({sr.left + 8, sr.top + 4});
    ASSERT_EQ(h.app.selected_object, active(h).slicers.at(0).id);
    h.settle(tk::key_tap(key));
    EXPECT_EQ(active(h).slicers.size(), 1u);
    const auto got = h.app.session().run("cell.get", json{{"cell", "E4"}}.dump());
    ASSERT_TRUE(std::holds_alternative<JsonText>(got));
    EXPECT_EQ(json::parse(std::get<JsonText>(got).text)["value"], 9);
    EXPECT_FALSE(h.app.edit);
  }
}

// A right click on a slicer, on its header or on one of its items, selects the slicer; the
// cell menu, which would act on the cell hidden under it, does not open, and the cell selection
// stays where it was.
TEST(ObjectSelection, RightClickOnASlicerSelectsItAndOpensNoCellMenu) {
  Headless h;
  run_ok(h, "cell.set", {{"cell", "A1"}, {"input", "Region"}});
  run_ok(h, "cell.set", {{"cell", "A2"}, {"input", "East"}});
  run_ok(h, "cell.set", {{"cell", "A3"}, {"input", "West"}});
  run_ok(h, "insert.table", {{"range", "A1:A3"}});
  run_ok(h, "insert.slicer", {{"column", "Region"}, {"at", "D2"}, {"width", 200},
                              {"height", 120}});
  h.settle();
  const grid::Geo geo = *h.app.grid.last_geo;
  const tk::Rect sr = chartview::anchor_rect(geo, active(h), active(h).slicers.at(0).anchor);
  const auto lay = chartview::slicer_layout(sr, 2, 1, geo.scale);
  for (const tk::Vec2 at : {tk::Vec2{sr.left + 8, sr.top + 4}, lay.items.at(0).center()}) {
    SCOPED_TRACE(at.y);
    run_ok(h, "selection.set", {{"cell", "A5"}});
    h.app.selected_object.reset();
    h.app.grid.cell_menu.reset();
    h.settle();
    h.settle(tk::click_at(at, tk::Button::Secondary));
    EXPECT_EQ(h.app.selected_object, active(h).slicers.at(0).id);
    EXPECT_FALSE(h.app.grid.cell_menu);
    EXPECT_EQ(h.app.active_doc()->selection.active, (cellwright_core::addr::CellRef{4, 0}));
    EXPECT_FALSE(active(h).slicers.at(0).selected);  // a right click filters nothing
  }
}

TEST(TextBox, AlertsEscapeAndUnchangedText) {
  Headless h;
  run_ok(h, "insert.textBox", {{"at", "C3"}, {"text", "Hello"}});
  h.settle();
  const auto id = active(h).shapes.at(0).id;
  // Unchanged text commits without a command; Escape drops what was typed.
  ASSERT_TRUE(h.app.begin_text_box_edit(id));
  ASSERT_TRUE(h.app.commit_text_box_edit().ok());
  EXPECT_TRUE(h.sent_named("shape.setText").empty());
  ASSERT_TRUE(h.app.begin_text_box_edit(id));
  h.app.text_box_edit->text = "typed";
  h.settle(tk::key_tap(tk::Key::Escape));
  EXPECT_FALSE(h.app.text_box_edit);
  EXPECT_EQ(active(h).shapes[0].text, "Hello");
  // Another sheet active: the commit fails with the sheet message and the edit stays open.
  ASSERT_TRUE(h.app.begin_text_box_edit(id));
  h.app.text_box_edit->text = "typed";
  run_ok(h, "home.insertSheet", json::object());
  const auto err = h.app.commit_text_box_edit();
  ASSERT_FALSE(err.ok());
  EXPECT_EQ(err.error(), text_box::kNotActive);
  EXPECT_TRUE(h.app.text_box_edit);
  h.app.cancel_text_box_edit();
  // A protected sheet refuses to begin, with its alert.
  run_ok(h, "sheet.previous", json::object());
  testing::edit_active_sheet(h.app, [](Sheet& s) { s.protection = f::SheetProtection{}; });
  EXPECT_FALSE(h.app.begin_text_box_edit(id));
  ASSERT_TRUE(h.app.message);
  EXPECT_EQ(h.app.message->first, "Text Box");
  EXPECT_EQ(h.app.message->second, text_box::kProtected);
  // A cell entry whose formula does not parse keeps the text box from starting.
  h.app.message.reset();
  testing::edit_active_sheet(h.app, [](Sheet& s) { s.protection.reset(); });
  h.app.begin_edit(std::string("=1+"), true);
  ASSERT_TRUE(h.app.edit);
  EXPECT_FALSE(h.app.begin_text_box_edit(id));
  EXPECT_FALSE(h.app.text_box_edit);
}

// ---- annotations

std::size_t count_kind(const grid::Canvas& cv, tk::Shape::Kind k) {
  std::size_t n = 0;
  for (const auto& s : cv.shapes()) n += s.kind == k;
  return n;
}

TEST(TraceArrows, OutlinesOnlyRangesAndSkipsOtherSheets) {
  Sheet sheet("Data");
  const grid::Geo geo = geo_of(sheet);
  struct Case {
    const char* arrows;
    std::size_t outlines, heads;
  };
  const Case cases[] = {
      {R"([{"sheet":"Data","range":"A1"}])", 0, 1},
      {R"([{"sheet":"data","range":"A1:B4"}])", 1, 1},
      {R"([{"sheet":"Other","range":"A1:B4"}])", 0, 0},
      {R"([{"cell":"E9"}])", 0, 1},
      {R"([{"range":"nonsense"}, 3, "x", {"cell":7}])", 0, 0},
      {R"({"range":"A1"})", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arrows);
    grid::Canvas cv({0, 0, 800, 600});
    grid::paint_trace_arrows(cv, geo, sheet, c.arrows, 5, 3);
    EXPECT_EQ(count_kind(cv, tk::Shape::Kind::StrokeRect), c.outlines);
    EXPECT_EQ(count_kind(cv, tk::Shape::Kind::Polygon), c.heads);
  }
  // A dependent's arrow runs from the active cell outwards: its head is at the other cell.
  grid::Canvas cv({0, 0, 800, 600});
  grid::paint_trace_arrows(cv, geo, sheet, R"([{"cell":"E9"}])", 0, 0);
  const tk::Vec2 e9 = geo.cell_rect(sheet, 8, 4).center();
  for (const auto& s : cv.shapes())
    if (s.kind == tk::Shape::Kind::Polygon) {
      EXPECT_EQ(s.points[0], e9);
    }
}

TEST(PageBreakPreview, DarkensOutsideThePagesAndNumbersThem) {
  Sheet sheet("S");
  const grid::Geo geo = geo_of(sheet);
  Headless h;
  grid::Canvas cv(geo.cells_rect(), &h.ctx);
  const auto a = *RangeRef::parse("A1:H40"), b = *RangeRef::parse("A41:H80");
  grid::paint_page_marks(cv, geo, sheet, {{1, a}, {2, b}});
  const tk::Rect area = geo.range_rect(sheet, *RangeRef::parse("A1:H80"));
  std::vector<tk::Rect> shades;
  std::vector<std::string> labels;
  for (const auto& s : cv.shapes()) {
    if (s.kind == tk::Shape::Kind::FillRect && s.fill == tk::Color::straight(0, 0, 0, 70))
      shades.push_back({s.points[0].x, s.points[0].y, s.points[1].x, s.points[1].y});
    if (s.kind == tk::Shape::Kind::Text) labels.push_back(s.text);
  }
  // At 800 × 600 the 80 rows run past the bottom: only the band right of column H shows, and
  // only the first page.
  ASSERT_EQ(shades.size(), 1u);
  EXPECT_FLOAT_EQ(shades[0].left, area.right);
  EXPECT_EQ(labels, (std::vector<std::string>{"Page 1"}));
  // Zoomed out far enough, the band below row 80 is there too.
  grid::Geo small = geo;
  small.scale = 0.1f;
  grid::Canvas cv2(small.cells_rect(), &h.ctx);
  grid::paint_page_marks(cv2, small, sheet, {{1, a}, {2, b}});
  const tk::Rect area2 = small.range_rect(sheet, *RangeRef::parse("A1:H80"));
  bool below = false, right = false;
  std::vector<std::string> labels2;
  std::size_t dashes = 0;
  for (const auto& s : cv2.shapes()) {
    if (s.kind == tk::Shape::Kind::FillRect && s.fill == tk::Color::straight(0, 0, 0, 70)) {
      below = below || s.points[0].y == area2.bottom;
      right = right || s.points[0].x == area2.right;
    }
    if (s.kind == tk::Shape::Kind::Text) labels2.push_back(s.text);
    dashes += s.kind == tk::Shape::Kind::Polyline && s.width == 2;
  }
  EXPECT_TRUE(below && right);
  EXPECT_EQ(labels2, (std::vector<std::string>{"Page 1", "Page 2"}));
  EXPECT_GT(dashes, 8u);
  grid::Canvas none(geo.cells_rect(), &h.ctx);
  grid::paint_page_marks(none, geo, sheet, {});
  EXPECT_TRUE(none.shapes().empty());
}

TEST(PageBreakPreview, AsksForThePagesOncePerDocumentState) {
  Headless h;
  h.answer = [](std::string_view name, const std::string&) -> std::optional<RunResult> {
    if (name == "file.printPreview")
      return RunResult(JsonText{R"({"pageList":[{"page":1,"range":"A1:C10"},{"page":-1,"range":"A1"},{"page":2,"range":"bad"}]})"});
    return std::nullopt;
  };
  testing::edit_active_sheet(h.app, [](Sheet& s) {
    s.view = cellwright_model::sheet::SheetViewMode::PageBreakPreview;
  });
  h.settle();
  h.settle();
  EXPECT_EQ(h.sent_named("file.printPreview").size(), 1u);
  EXPECT_TRUE(h.text_rect("Page 1", "central"));
  EXPECT_FALSE(h.has_text_starting("Page 2"));
}

TEST(Notes, HoverShowsTheNoteButNotUnderAFrozenPane) {
  for (const bool frozen : {false, true}) {
    SCOPED_TRACE(frozen ? "scrolled under the frozen rows" : "plain");
    Headless h;
    run_ok(h, "review.newNote", {{"cell", "B9"}, {"text", "Check this"}, {"author", "Ann"}});
    if (frozen) {
      // Rows 1 to 5 frozen and the rest scrolled up by five rows: row 9 lies under them.
      testing::edit_active_sheet(h.app, [](Sheet& s) { s.freeze = cellwright_core::addr::CellRef{5, 0}; });
      h.settle();
      if (auto* v = h.app.view_mut()) v->second = 100;
    }
    h.settle();
    h.app.grid.hover_cell = std::make_pair(8u, 1u);
    h.settle();
    h.app.grid.hover_cell = std::make_pair(8u, 1u);
    h.frame();
    EXPECT_EQ(h.has_text_starting("Check this"), !frozen);
    EXPECT_EQ(h.has_text_starting("Ann:"), !frozen);
  }
}

// A shown note whose cell's row or column is hidden, by hand or by folding an outline group,
// shows no box, and a press where the box stood is the cell's under it, not the hidden one's.
// Shown again, the box is back and a press on it selects the note's cell.
TEST(Notes, APinnedNoteOfAHiddenCellShowsNoBoxAndTakesNoPress) {
  struct Case {
    const char* what;
    const char* command;
    json params;
  };
  const std::vector<Case> cases = {
      {"row hidden", "home.hideRows", {{"rows", "9:9"}}},
      {"column hidden", "home.hideColumns", {{"cols", "B:B"}}},
      {"rows folded", "data.group", {{"rows", "8:10"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Headless h;
    run_ok(h, "review.newNote", {{"cell", "B9"}, {"text", "Pinned beside B9"}, {"author", "Ann"}});
    run_ok(h, "review.showNote", {{"cell", "B9"}});
    h.settle();
    const auto box = h.text_rect("Pinned beside B9");
    ASSERT_TRUE(box);
    h.click(box->center());
    EXPECT_EQ(h.app.active_doc()->selection.active.a1(), "B9");
    run_ok(h, "selection.set", {{"cell", "H30"}});
    run_ok(h, c.command, c.params);
    if (std::string_view(c.command) == "data.group")
      run_ok(h, "data.hideDetail", {{"rows", "8:10"}});
    h.settle();
    ASSERT_TRUE(active(h).row_height(8) == 0 || active(h).col_width(1) == 0);
    EXPECT_FALSE(h.has_text_starting("Pinned beside B9"));
    EXPECT_FALSE(h.has_text_starting("Ann:"));
    h.click(box->center());
    EXPECT_NE(h.app.active_doc()->selection.active.a1(), "B9");
  }
}

// A pinned note whose cell is half scrolled up under the column headings has its box cut at the
// cells' top edge: the headings stay seen there, and a press on them selects the column, not the
// note's cell.
TEST(Notes, APinnedNoteIsCutAtTheCellsEdgeAndLeavesTheHeadingsThePress) {
  Headless h;
  run_ok(h, "review.newNote", {{"cell", "B5"}, {"text", "Half scrolled away"}, {"author", "Ann"}});
  run_ok(h, "review.showNote", {{"cell", "B5"}});
  h.settle();
  if (auto* v = h.app.view_mut()) v->second = 90;  // row 5 starts 10 points above the cells
  h.settle();
  const grid::Geo& geo = *h.app.grid.last_geo;
  const tk::Rect cell = geo.cell_rect(active(h), 4, 1);
  ASSERT_LT(cell.top, geo.cells_top);
  ASSERT_GT(cell.bottom, geo.cells_top);
  ASSERT_TRUE(h.has_text_starting("Half scrolled away"));
  // Nothing of the box is painted above the cells.
  for (const auto& shape : h.ctx.shapes()) {
    if (shape.layer != "tooltip") continue;
    EXPECT_GE(shape.clip.top, geo.cells_top) << shape.text;
  }
  const tk::Vec2 on_heading{cell.right + 40, geo.cells_top - 3};
  h.click(on_heading);
  const auto& sel = h.app.active_doc()->selection;
  ASSERT_EQ(sel.ranges.size(), 1u);
  EXPECT_TRUE(sel.ranges[0].is_whole_cols()) << sel.ranges[0].a1();
  EXPECT_NE(sel.active.a1(), "B5");
}

// A note pinned over the active cell's drop-down arrow is drawn over it at every zoom: a press
// there selects the note's cell and opens no list; with the note hidden again the same press
// opens the list.
TEST(Notes, APinnedNoteOverADropDownArrowTakesThePressAtEveryZoom) {
  for (const int zoom : {50, 100, 200}) {
    SCOPED_TRACE(zoom);
    Headless h;
    run_ok(h, "view.zoom", {{"percent", zoom}});
    run_ok(h, "data.validation", {{"range", "C14"}, {"type", "list"}, {"formula1", "Yes,No"}});
    run_ok(h, "review.newNote",
           {{"cell", "B13"},
            {"text", "A pinned note, wide enough to lie over the arrow of the cell below it at "
                     "every zoom"}});
    run_ok(h, "review.showNote", {{"cell", "B13"}});
    run_ok(h, "selection.set", {{"cell", "C14"}});
    h.settle();
    const grid::Geo& geo = *h.app.grid.last_geo;
    const auto arrow = grid::validation_arrow(active(h), geo, 13, 2);
    ASSERT_TRUE(arrow);
    const tk::Rect cell = geo.cell_rect(active(h), 12, 1);
    const auto box = h.ctx.area_size("note:12:1", true);
    ASSERT_TRUE(box);
    const tk::Vec2 at = arrow->center();
    ASSERT_TRUE(at.x > cell.right + 10 && at.x < cell.right + 10 + box->x &&
                at.y > cell.top && at.y < cell.top + box->y)
        << "the box " << box->x << " x " << box->y << " at " << cell.right + 10 << ","
        << cell.top << " lies over the arrow at " << at.x << "," << at.y;
    h.click(at);
    EXPECT_EQ(h.app.active_doc()->selection.active.a1(), "B13");
    EXPECT_FALSE(h.app.grid.validation_list);
    run_ok(h, "review.showNote", {{"cell", "B13"}});
    run_ok(h, "selection.set", {{"cell", "C14"}});
    h.settle();
    h.click(at);
    EXPECT_TRUE(h.app.grid.validation_list);
  }
}

TEST(Notes, ShowAllNotesLeavesThreadedCommentsToHover) {
  Headless h;
  run_ok(h, "review.newNote", {{"cell", "B3"}, {"text", "A note"}, {"author", "Ann"}});
  run_ok(h, "review.newComment", {{"cell", "D3"}, {"text", "A thread"}, {"author", "Bo"}});
  h.app.session().show_all_notes = true;
  h.settle();
  h.frame();
  EXPECT_TRUE(h.has_text_starting("A note"));
  EXPECT_FALSE(h.has_text_starting("A thread"));
}

TEST(LinkTip, TheTargetWithHowToFollowIt) {
  EXPECT_EQ(grid::link_tip("https://example.com", std::nullopt),
            "https://example.com:\nClick once to follow. Click and hold to select this cell.");
  EXPECT_EQ(grid::link_tip("https://example.com", std::string("Docs")), "Docs");
}

TEST(InputMessage, ShownForTheActiveCellUnlessEmptyOrEditing) {
  for (const bool empty : {false, true}) {
    Headless h;
    testing::edit_active_sheet(h.app, [&](Sheet& s) {
      f::Validation v;
      v.ranges = {*RangeRef::parse("B2:B9")};
      v.kind = f::ValidationKind::List;
      v.f1 = "\"a,b\"";
      if (!empty) {
        v.input_title = "Pick one";
        v.input_message = "From the list";
      }
      s.validations.push_back(v);
    });
    run_ok(h, "selection.set", {{"cell", "B4"}});
    h.settle();
    h.frame();
    EXPECT_EQ(h.has_text_starting("From the list"), !empty);
    EXPECT_EQ(h.has_layer("dv_input") || h.has_text_starting("Pick one"), !empty);
    if (empty) continue;
    h.app.begin_edit(std::string("x"), true);
    h.frame();
    h.frame();
    EXPECT_FALSE(h.has_text_starting("From the list"));
  }
}

// ---- pictures

// A PNG header alone: the signature and an IHDR chunk for the size (its CRC computed), which
// is all the probe reads.
std::vector<std::uint8_t> png_header(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13};
  std::vector<std::uint8_t> chunk = {'I', 'H', 'D', 'R'};
  for (const std::uint32_t v : {w, h})
    for (int s = 24; s >= 0; s -= 8) chunk.push_back(static_cast<std::uint8_t>(v >> s));
  chunk.insert(chunk.end(), {8, 6, 0, 0, 0});
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const std::uint8_t b : chunk) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  crc ^= 0xFFFFFFFFu;
  out.insert(out.end(), chunk.begin(), chunk.end());
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(crc >> s));
  return out;
}

TEST(PictureProbe, SizesAndFormatsWithinTheLimits) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool ok;
  };
  std::vector<std::uint8_t> big = tk::encode_png(2, 2, std::vector<std::uint8_t>(16, 9));
  big.resize(cell_pictures::kMaxEncodedBytes + 1, 0);
  const std::vector<Case> cases = {
      {"10,000 x 10", png_header(10000, 10), false},
      {"4,001 x 4,000", png_header(4001, 4000), false},
      {"4,000 x 4,000", png_header(4000, 4000), true},
      {"8,192 x 1", png_header(8192, 1), true},
      {"0 x 5", png_header(0, 5), false},
      {"GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}, false},
      {"TIFF", {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0}, false},
      {"16 MiB + 1 byte", big, false},
      {"empty", {}, false},
      {"truncated signature", {0x89, 'P', 'N'}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(cell_pictures::probe(c.bytes).has_value(), c.ok);
  }
}

TEST(PictureCache, HostilePicturesShowThePlaceholderOnceWithoutRetries) {
  Headless h;
  const auto good = tk::encode_png(4, 2, std::vector<std::uint8_t>(32, 120));
  auto truncated = good;
  truncated.resize(truncated.size() - 20);
  const std::vector<std::vector<std::uint8_t>> hostile = {
      truncated, png_header(6000, 6000), {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}};
  std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> keep;
  for (const auto& b : hostile) keep.push_back(std::make_shared<const std::vector<std::uint8_t>>(b));
  auto& cache = cell_pictures::cache(h.ctx);
  const std::size_t misses = cache.misses;
  for (int frame = 0; frame < 3; ++frame) {
    h.frame();
    for (const auto& k : keep) EXPECT_FALSE(cell_pictures::texture(h.ctx, k, *k));
  }
  EXPECT_EQ(cache.misses - misses, hostile.size());
  // A good one is decoded once and kept; a dropped picture's entry goes at the next miss.
  auto shared = std::make_shared<const std::vector<std::uint8_t>>(good);
  auto t = cell_pictures::texture(h.ctx, shared, *shared);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width(), 4);
  EXPECT_EQ(t->height(), 2);
  EXPECT_EQ(cell_pictures::texture(h.ctx, shared, *shared), t);
  EXPECT_EQ(cache.total, 4u * 2 * 4);
  t.reset();
  shared.reset();
  auto other = std::make_shared<const std::vector<std::uint8_t>>(tk::encode_png(1, 1, {1, 2, 3, 4}));
  EXPECT_TRUE(cell_pictures::texture(h.ctx, other, *other));
  EXPECT_EQ(cache.total, 4u);
}

TEST(PictureCache, AFourThousandSquarePictureIsShown) {
  Headless h;
  const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(
      tk::encode_png(4000, 4000, std::vector<std::uint8_t>(4000u * 4000 * 4, 255)));
  const auto t = cell_pictures::texture(h.ctx, bytes, *bytes);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->bytes(), 64'000'000u);
}

TEST(PictureCache, TheBudgetEvictsTheLeastRecentlyUsedButNothingOnScreen) {
  Headless h;
  // 2,000 × 2,000 pictures take 16,000,000 bytes each: four fit in 64 MiB, a fifth does not.
  std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> pics;
  for (int i = 0; i < 5; ++i)
    pics.push_back(std::make_shared<const std::vector<std::uint8_t>>(tk::encode_png(
        2000, 2000, std::vector<std::uint8_t>(2000u * 2000 * 4, static_cast<std::uint8_t>(i)))));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(cell_pictures::texture(h.ctx, pics[i], *pics[i]));
  // All four were used in this frame: the fifth finds no room yet.
  EXPECT_FALSE(cell_pictures::texture(h.ctx, pics[4], *pics[4]));
  h.frame();
  for (int i : {2, 3}) EXPECT_TRUE(cell_pictures::texture(h.ctx, pics[i], *pics[i]));
  h.frame();
  h.frame();
  EXPECT_TRUE(cell_pictures::texture(h.ctx, pics[1], *pics[1]));
  EXPECT_TRUE(cell_pictures::texture(h.ctx, pics[4], *pics[4]));
  auto& cache = cell_pictures::cache(h.ctx);
  EXPECT_LE(cache.total, cell_pictures::kMaxTextureBytes);
  EXPECT_EQ(cache.entries.count(pics[0].get()), 0u);  // the least recently used went
  EXPECT_EQ(cache.entries.count(pics[1].get()), 1u);
}

TEST(CellPictures, LetterBoxedInTheCellOrThePlaceholder) {
  Headless h;
  auto tall = std::make_shared<cellwright_model::cell::CellPicture>();
  tall->data = tk::encode_png(10, 40, std::vector<std::uint8_t>(1600, 80));
  grid::Canvas cv({0, 0, 800, 600}, &h.ctx);
  cell_pictures::paint(cv, {100, 100, 300, 140}, tall);
  ASSERT_EQ(cv.shapes().size(), 1u);
  const tk::Shape& s = cv.shapes()[0];
  EXPECT_EQ(s.kind, tk::Shape::Kind::Picture);
  EXPECT_EQ(s.points[0], (tk::Vec2{195, 100}));
  EXPECT_EQ(s.points[1], (tk::Vec2{205, 140}));
  auto gif = std::make_shared<cellwright_model::cell::CellPicture>();
  gif->data = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
  grid::Canvas cv2({0, 0, 800, 600}, &h.ctx);
  cell_pictures::paint(cv2, {100, 100, 300, 140}, gif);
  ASSERT_FALSE(cv2.shapes().empty());
  for (const auto& sh : cv2.shapes()) EXPECT_NE(sh.kind, tk::Shape::Kind::Picture);
  grid::Canvas cv3({0, 0, 800, 600}, &h.ctx);
  cell_pictures::paint(cv3, {900, 100, 1000, 140}, tall);  // outside the clip
  cell_pictures::paint(cv3, {100, 100, 100, 140}, tall);   // no area
  EXPECT_TRUE(cv3.shapes().empty());
}

}  // namespace objects
}  // namespace cellwright_ui
