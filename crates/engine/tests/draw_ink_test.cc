// Ink through the command table: the tool switches, strokes stored as ink shapes, and the
// recogniser that turns a stroke into a shape.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cmd/draw/draw.h"
#include "engine_fixture.h"

namespace draw_ink_test {

using cellwright_core::addr::CellRef;
using cellwright_model::features::ShapeKind;
using cellwright_model::style::Color;
using engine_fixture::Book;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;
namespace draw = cellwright_engine::cmd::draw;

// Adds the stroke commands to the session fixture. The extra parameters are taken by value, so
// adding the points never changes the caller's object.
struct Ink : Book {
  Json stroke(const Json& points, Json extra = Json::object()) {
    extra["points"] = points;
    return ok(s, "draw.stroke", extra.dump());
  }
};

TEST_F(Ink, ToolSwitches) {
  // Without a Boolean "on" the command flips the pen, so the second call puts it away. With "on"
  // true it stays out however often it is called.
  EXPECT_EQ(ok(s, "draw.pen")["tool"], "pen");
  EXPECT_EQ(ok(s, "draw.pen")["tool"], "");
  ok(s, "draw.pen", R"({"on":true})");
  EXPECT_EQ(ok(s, "draw.pen", R"({"on":true})")["tool"], "pen");
  // A text is no Boolean, so this counts as a plain flip, and the pen that was out goes away.
  EXPECT_EQ(ok(s, "draw.pen", R"({"on":"yes"})")["tool"], "");
  // Widths are held between 0.5 and 40: 100 becomes 40 here and 0.1 becomes 0.5 below.
  EXPECT_EQ(ok(s, "draw.pen", R"({"width":100,"color":"red"})"),
            (Json{{"color", "red"}, {"tool", "pen"}, {"width", 40.0}}));
  EXPECT_EQ(ok(s, "draw.pen", R"({"width":0.1})")["width"], 0.5);
  EXPECT_EQ(ok(s, "draw.eraser")["tool"], "eraser");
  EXPECT_EQ(ok(s, "draw.eraser")["tool"], "");
  ok(s, "draw.pen");
  ok(s, "draw.lasso");
  EXPECT_EQ(s.ink_tool, "");
  // Tool changes belong to the session and not to the workbook, so none of them leaves an undo
  // step.
  EXPECT_TRUE(doc().undo.empty());
}

TEST_F(Ink, StrokesAreStoredRelativeToTheirBox) {
  const Json r = stroke(Json::array({{10, 10}, {20, 20}}));
  const auto& ink = sheet().shapes.back();
  EXPECT_EQ(r, (Json{{"shape", ink.id}}));
  EXPECT_EQ(ink.kind, ShapeKind::Ink);
  EXPECT_EQ(ink.line, Color::rgb(0x1F5FC9));
  // An ink shape keeps its pen width in the red byte of its fill: 2 gives 0x020000, and the later
  // width 7 gives 0x070000. Code that draws or recolours ink must not take this fill for a colour.
  EXPECT_EQ(ink.fill, Color::rgb(0x020000));
  // Points are offsets from the box's top left corner, so (20,20) in a box starting at (10,10) is
  // stored as 10.0,10.0.
  EXPECT_EQ(ink.text, "0.0,0.0;10.0,10.0");
  EXPECT_EQ(ink.anchor.cell, CellRef(0, 0));
  EXPECT_EQ(ink.anchor.dx, 10);
  EXPECT_EQ(ink.anchor.width, 10);
  EXPECT_EQ(ink.anchor.mode, cellwright_model::features::AnchorMode::Absolute);

  // Into B3 (columns 64 wide, rows 20 high), a flat line, the thinnest pen, junk skipped.
  stroke(Json::array({{100, 50}, "junk", {1}, {150, 50}}),
         Json{{"width", 0.4}, {"color", "#00FF00"}});
  const auto& flat = sheet().shapes.back();
  // x = 100 is 64 + 36, which is column 1 with 36 left over; y = 50 is 2 * 20 + 10, which is row 2
  // with 10 left over.
  EXPECT_EQ(flat.anchor.cell, CellRef(2, 1));
  EXPECT_EQ(flat.anchor.dx, 36);
  EXPECT_EQ(flat.anchor.dy, 10);
  // The stroke has no height of its own, but its box is given 1 so that it never collapses.
  EXPECT_EQ(flat.anchor.height, 1);
  EXPECT_EQ(flat.fill, Color::rgb(0x010000));
  EXPECT_EQ(flat.line, Color::rgb(0x00FF00));
  // The session's pen colour and width are the defaults of later strokes.
  ok(s, "draw.pen", R"({"color":"#FF0000","width":7})");
  stroke(Json::array({{0, 0}, {5, 5}}));
  EXPECT_EQ(sheet().shapes.back().line, Color::rgb(0xFF0000));
  EXPECT_EQ(sheet().shapes.back().fill, Color::rgb(0x070000));

  // The count is checked before anything is stored, so the refused strokes add no shape; the count
  // of three at the end relies on that.
  EXPECT_EQ(fails(s, "draw.stroke", R"({"points":[[1,1]]})"),
            "invalid parameters for `draw.stroke`: a stroke needs at least two points");
  EXPECT_EQ(fails(s, "draw.stroke"),
            "invalid parameters for `draw.stroke`: a stroke needs at least two points");
  Json many = Json::array();
  for (int i = 0; i < 20005; ++i) many.push_back({i, i % 7});
  stroke(many);
  const auto& long_ink = sheet().shapes.back();
  // A stroke with too many points is accepted and cut to the limit, not refused.
  EXPECT_EQ(draw::stroke_points(long_ink.text).size(), draw::kMaxStrokePoints);
  ok(s, "edit.undo");
  // One undo removes the whole long stroke and leaves the three drawn before it.
  EXPECT_EQ(sheet().shapes.size(), 3u);
}

TEST_F(Ink, StrokesAreRecognised) {
  // Runs round the four sides with the corners doubled and stops at (0,10), so the recogniser has
  // to accept an outline that is not quite closed.
  const auto square = [] {
    Json p = Json::array();
    for (int i = 0; i <= 10; ++i) p.push_back({i * 10, 0});
    for (int i = 0; i <= 10; ++i) p.push_back({100, i * 10});
    for (int i = 10; i >= 0; --i) p.push_back({i * 10, 100});
    for (int i = 10; i >= 1; --i) p.push_back({0, i * 10});
    return p;
  };
  // 37 points, 10 degrees apart, on a radius of 50 around (50,50); the last falls back on the
  // first.
  const auto circle = [] {
    Json p = Json::array();
    for (int i = 0; i <= 36; ++i)
      p.push_back({50 + 50 * std::cos(i * M_PI / 18), 50 + 50 * std::sin(i * M_PI / 18)});
    return p;
  };
  // Ends at (48,2), just short of its start at (50,0). The points halfway along the sides must not
  // be taken for corners.
  const Json triangle =
      Json::array({{50, 0}, {75, 50}, {100, 100}, {50, 100}, {0, 100}, {25, 50}, {48, 2}});
  // All three points lie on y = 0.8x and the ends are far apart, which makes it a line and not an
  // outline.
  const Json open = Json::array({{0, 0}, {50, 40}, {100, 80}});
  struct Case {
    Json points;
    const char* kind;
  } cases[] = {
      {square(), "Rectangle"}, {circle(), "Ellipse"}, {triangle, "Triangle"}, {open, "Line"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    stroke(c.points);
    // No id is given, so the command picks the stroke just drawn. Converting changes its kind,
    // which is why the next round finds its own stroke.
    EXPECT_EQ(ok(s, "draw.inkToShape"), (Json{{"kind", c.kind}}));
    const auto& shape = sheet().shapes.back();
    EXPECT_TRUE(shape.text.empty());
    // The fill no longer holds a pen width: a line takes its line colour there, the closed shapes
    // go back to automatic.
    EXPECT_EQ(shape.fill, std::string_view(c.kind) == "Line" ? shape.line : Color::automatic());
  }
  // All four strokes have become shapes by now, so none is left to pick.
  EXPECT_EQ(fails(s, "draw.inkToShape"),
            "invalid parameters for `draw.inkToShape`: no ink stroke to convert");
  // Naming a shape by id does not get round the rule: one that is not ink is refused with the same
  // message.
  const auto rect = ok(s, "insert.shape")["shape"];
  EXPECT_EQ(fails(s, "draw.inkToShape", Json{{"id", rect}}.dump()),
            "invalid parameters for `draw.inkToShape`: no ink stroke to convert");
}

TEST(InkPoints, PiecesThatDoNotReadAreSkipped) {
  // A piece counts when it is exactly two numbers. "x,3" has a word, "4" is one number, "5,6,7" is
  // three and the empty piece has none, which leaves the first and the last.
  const auto pts = draw::stroke_points("1.5,2;x,3;4;5,6,7;;8,9");
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_EQ(pts[0], std::make_pair(1.5f, 2.0f));
  EXPECT_EQ(pts[1], std::make_pair(8.0f, 9.0f));
}

}  // namespace draw_ink_test
