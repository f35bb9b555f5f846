// Cell styles as the window shows them under a real X server: fill patterns and gradients,
// underlines and borders, read back pixel by pixel.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/app.h"
#include "window_fixture.h"

namespace cellwright_ui {
namespace {

using cellwright_model::style::BorderStyle;
using cellwright_model::style::Color;
using cellwright_model::style::PatternType;
using cellwright_model::style::Style;
using cellwright_model::style::Underline;
using Px = std::array<int, 3>;

constexpr int kGridTop = 200;  // below the ribbon, the formula bar and the column headings

class WindowStyles : public WindowTest {
 protected:
  // Gives cells of the active sheet their styles, as a file would have set them.
  static void style_cells(SheetApp& app,
                          const std::vector<std::pair<std::pair<int, int>, Style>>& cells,
                          const std::function<void(cellwright_model::sheet::Sheet&)>& also = {}) {
    auto* doc = app.active_doc();
    auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc->workbook);
    auto sheet = std::make_shared<cellwright_model::sheet::Sheet>(*wb->sheets[wb->active_sheet]);
    for (const auto& [at, st] : cells)
      sheet->set_style(static_cast<std::uint32_t>(at.first), static_cast<std::uint32_t>(at.second),
                       wb->styles.intern(st));
    if (also) also(*sheet);
    wb->sheets[wb->active_sheet] = sheet;
    doc->workbook = wb;
    ++doc->revision;
  }
  static bool near(Px a, Px b, int d) {
    for (int i = 0; i < 3; ++i)
      if (std::abs(a[i] - b[i]) > d) return false;
    return true;
  }
  // The bounding box of the grid's pixels of exactly this colour: left, top, right, bottom
  // (the ribbon above the grid has colour samples of its own).
  static std::array<int, 4> box_of(const tk::Image& img, Px c, int top = kGridTop) {
    std::array<int, 4> b{img.width, img.height, -1, -1};
    for (int y = top; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        if (pixel(img, x, y) == c) {
          b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
        }
    return b;
  }
};

// A style with one line on one side of the cell.
Style bordered(cellwright_model::style::BorderLine cellwright_model::style::Borders::*side,
               BorderStyle b, std::uint32_t rgb) {
  Style st;
  st.borders.*side = {b, Color::rgb(rgb)};
  return st;
}

Style pattern(PatternType p, std::uint32_t fg, std::uint32_t bg) {
  Style st;
  st.fill.pattern = p;
  st.fill.fg = Color::rgb(fg);
  st.fill.bg = Color::rgb(bg);
  return st;
}

// A hatched fill shows its stripes in the two colours, two pixels each, and vertical ones in
// columns; a dark grey shows three parts foreground to one of background. They showed one flat
// tint with a quarter of the foreground whatever the pattern.
TEST_F(WindowStyles, FillPatternsShowTheirStripesAndShares) {
  SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
  app.session().new_workbook();
  style_cells(app, {{{1, 1}, pattern(PatternType::DarkHorizontal, 0x0000FF, 0xFFFF00)},
                    {{1, 3}, pattern(PatternType::LightVertical, 0xFF0000, 0x00FFFF)},
                    {{3, 1}, pattern(PatternType::Gray75, 0x00B050, 0xFFFFFF)}});
  for (int i = 0; i < 6; ++i) frame(app);
  const tk::Image img = window->capture();
  save(img, "fill_patterns.png");

  const auto b = box_of(img, {255, 255, 0});
  ASSERT_GT(b[2] - b[0], 30);
  ASSERT_GT(b[3] - b[1], 10);
  // Down the middle of the cell: runs of blue and yellow, two pixels each, taking turns.
  const int x = (b[0] + b[2]) / 2;
  std::vector<std::pair<char, int>> runs;
  for (int y = b[1]; y <= b[3]; ++y) {
    const Px p = pixel(img, x, y);
    const char c = p == Px{0, 0, 255} ? 'b' : p == Px{255, 255, 0} ? 'y' : '?';
    if (!runs.empty() && runs.back().first == c)
      ++runs.back().second;
    else
      runs.push_back({c, 1});
  }
  ASSERT_GE(runs.size(), 6u);
  for (std::size_t i = 1; i + 1 < runs.size(); ++i) {
    EXPECT_NE(runs[i].first, '?') << i;
    EXPECT_EQ(runs[i].second, 2) << i;
    EXPECT_NE(runs[i].first, runs[i - 1].first) << i;
  }
  // Across the thin vertical stripes: one red column in four.
  const auto v = box_of(img, {0, 255, 255});
  ASSERT_GT(v[2] - v[0], 30);
  const int y = (v[1] + v[3]) / 2;
  int red = 0, cyan = 0;
  for (int xx = v[0] + 4; xx < v[0] + 36; ++xx) {
    const Px p = pixel(img, xx, y);
    red += p == Px{255, 0, 0};
    cyan += p == Px{0, 255, 255};
  }
  EXPECT_EQ(red, 8);
  EXPECT_EQ(cyan, 24);
  // The dark grey: 0.75 × (0, 176, 80) + 0.25 × white.
  int grey = 0;
  for (int yy = kGridTop; yy < img.height; ++yy)
    for (int xx = 0; xx < img.width; ++xx) grey += near(pixel(img, xx, yy), {64, 196, 124}, 2);
  EXPECT_GT(grey, 300);
}

// The longest run of dark pixels in each row of the box, top row first.
std::vector<int> dark_runs(const tk::Image& img, std::array<int, 4> b) {
  std::vector<int> out;
  for (int y = b[1]; y <= b[3]; ++y) {
    int best = 0, run = 0;
    for (int x = b[0]; x <= b[2]; ++x) {
      const auto p = WindowTest::pixel(img, x, y);
      run = p[0] + p[1] + p[2] < 3 * 90 ? run + 1 : 0;
      best = std::max(best, run);
    }
    out.push_back(best);
  }
  return out;
}

// Rows of the box ruled by a line at least `length` pixels long.
int ruled_rows(const std::vector<int>& runs, int length) {
  int n = 0;
  for (int r : runs) n += r >= length;
  return n;
}

// An accounting underline under a number runs the width of the cell, a plain one the width of
// the figures; a double accounting one is two such lines. Underlined or struck text that wraps
// is ruled on every line. Accounting underlines were drawn as plain ones, and wrapped text
// showed no underline and no strike at all.
TEST_F(WindowStyles, UnderlinesOfNumbersAndWrappedText) {
  SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
  app.session().new_workbook();
  for (const char* cell : {"B2", "B4", "B6"})
    ASSERT_TRUE(std::holds_alternative<JsonText>(
        app.session_run("cell.set", std::string(R"({"cell":")") + cell + R"(","input":"7"})")));
  ASSERT_TRUE(std::holds_alternative<JsonText>(
      app.session_run("cell.set", R"({"cell":"D2","input":"wrapped word over word wrapped"})")));
  auto styled = [](std::uint32_t fill, Underline u, bool wrap, bool strike) {
    Style st;
    st.fill.pattern = PatternType::Solid;
    st.fill.fg = Color::rgb(fill);
    st.font.underline = u;
    st.font.strike = strike;
    st.align.wrap = wrap;
    return st;
  };
  style_cells(app,
              {{{1, 1}, styled(0xFFFFCC, Underline::SingleAccounting, false, false)},
               {{3, 1}, styled(0xCCFFFF, Underline::Single, false, false)},
               {{5, 1}, styled(0xFFCCFF, Underline::DoubleAccounting, false, false)},
               {{1, 3}, styled(0xCCFFCC, Underline::Single, true, false)},
               {{1, 5}, styled(0xFFE0C0, Underline::None, false, false)}},
              [](cellwright_model::sheet::Sheet& sh) {
                sh.rows[1].size = 80.0f;
                sh.rows[1].custom = true;
              });
  ASSERT_TRUE(std::holds_alternative<JsonText>(
      app.session_run("cell.set", R"({"cell":"F2","input":"struck words that wrap over lines"})")));
  style_cells(app, {{{1, 5}, styled(0xFFE0C0, Underline::None, true, true)}});
  for (int i = 0; i < 6; ++i) frame(app);
  const tk::Image img = window->capture();
  save(img, "underlines.png");

  const auto acc = box_of(img, {0xFF, 0xFF, 0xCC}), plain = box_of(img, {0xCC, 0xFF, 0xFF}),
             dbl = box_of(img, {0xFF, 0xCC, 0xFF}), wrapped = box_of(img, {0xCC, 0xFF, 0xCC}),
             struck = box_of(img, {0xFF, 0xE0, 0xC0});
  const int width = acc[2] - acc[0];
  ASSERT_GT(width, 40);
  EXPECT_EQ(ruled_rows(dark_runs(img, acc), width - 8), 1);
  EXPECT_EQ(ruled_rows(dark_runs(img, plain), width / 2), 0);
  EXPECT_EQ(ruled_rows(dark_runs(img, plain), 5), 1);
  EXPECT_EQ(ruled_rows(dark_runs(img, dbl), width - 8), 2);
  // The wrapped cells break into three lines or more, each with its rule.
  EXPECT_GE(ruled_rows(dark_runs(img, wrapped), 20), 3);
  EXPECT_GE(ruled_rows(dark_runs(img, struck), 20), 3);
}

// The runs of pixels near `c` along the row (or the column) of the box that has most of them.
std::vector<int> runs_along(const tk::Image& img, std::array<int, 3> c, bool rows) {
  std::vector<int> best;
  int most = 0;
  const int n = rows ? img.height : img.width, m = rows ? img.width : img.height;
  for (int i = kGridTop; i < n; ++i) {
    std::vector<int> runs;
    int count = 0, run = 0;
    for (int j = 0; j < m; ++j) {
      const auto p = rows ? WindowTest::pixel(img, j, i) : WindowTest::pixel(img, i, j);
      const bool on = std::abs(p[0] - c[0]) + std::abs(p[1] - c[1]) + std::abs(p[2] - c[2]) < 60;
      count += on;
      if (on) {
        ++run;
      } else if (run > 0) {
        runs.push_back(run);
        run = 0;
      }
    }
    if (count > most) {
      most = count;
      best = runs;
    }
  }
  return best;
}

// A dash-dot border shows dashes and dots taking turns, a dash-dot-dot one two dots after
// each dash, and a double border two crisp lines with a pixel between. The dash-dots were
// drawn as plain dashes, and every border line fell between two pixel rows and was smeared
// half-lit over both.
TEST_F(WindowStyles, DashDotAndDoubleBordersShowTheirMarks) {
  SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
  app.session().new_workbook();
  auto bottom = [](BorderStyle b, std::uint32_t rgb) {
    return bordered(&cellwright_model::style::Borders::bottom, b, rgb);
  };
  style_cells(app, {{{1, 1}, bottom(BorderStyle::DashDot, 0xFF0000)},
                    {{3, 1}, bottom(BorderStyle::DashDotDot, 0x0000FF)},
                    {{5, 1}, bottom(BorderStyle::Double, 0x008000)}});
  for (int i = 0; i < 6; ++i) frame(app);
  const tk::Image img = window->capture();
  save(img, "dash_dot_borders.png");

  // The pattern of dashes (D, 3 pixels or more) and dots (.) along each line, ends dropped.
  auto marks = [](const std::vector<int>& runs) {
    std::string out;
    for (std::size_t i = 1; i + 1 < runs.size(); ++i) out += runs[i] >= 3 ? 'D' : '.';
    return out;
  };
  const std::string dash_dot = marks(runs_along(img, {255, 0, 0}, true));
  const std::string dash_dot_dot = marks(runs_along(img, {0, 0, 255}, true));
  ASSERT_GE(dash_dot.size(), 10u) << dash_dot;
  ASSERT_GE(dash_dot_dot.size(), 12u) << dash_dot_dot;
  const std::size_t d1 = dash_dot.find('D'), d2 = dash_dot_dot.find('D');
  for (std::size_t i = d1; i + 2 <= dash_dot.size(); i += 2)
    EXPECT_EQ(dash_dot.substr(i, 2), "D.") << dash_dot;
  for (std::size_t i = d2; i + 3 <= dash_dot_dot.size(); i += 3)
    EXPECT_EQ(dash_dot_dot.substr(i, 3), "D..") << dash_dot_dot;
  // Down a column through the double border: two rows of the full green, one pixel apart.
  const auto green = box_of(img, {0, 128, 0});
  ASSERT_GE(green[2] - green[0], 40);
  EXPECT_EQ(green[3] - green[1], 2);
  const int x = (green[0] + green[2]) / 2;
  EXPECT_EQ(pixel(img, x, green[1]), (Px{0, 128, 0}));
  EXPECT_EQ(pixel(img, x, green[3]), (Px{0, 128, 0}));
  EXPECT_NE(pixel(img, x, green[1] + 1), (Px{0, 128, 0}));
}

// A border on the outer side of column A or of row 1 shows its whole width inside the sheet,
// next to the headings, as it does in any other cell. Half of it stood under the headings:
// a thick line showed one pixel, a thin one none.
TEST_F(WindowStyles, BordersAlongTheHeadingsShowTheirWholeWidth) {
  SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
  app.session().new_workbook();
  auto left = [](BorderStyle b, std::uint32_t rgb) {
    return bordered(&cellwright_model::style::Borders::left, b, rgb);
  };
  const Style top = bordered(&cellwright_model::style::Borders::top, BorderStyle::Thick, 0xC000C0);
  const Style inner = left(BorderStyle::Thick, 0x00A0A0);
  style_cells(app, {{{1, 0}, left(BorderStyle::Thick, 0xFF0000)},
                    {{3, 0}, left(BorderStyle::Medium, 0x00A000)},
                    {{5, 0}, left(BorderStyle::Thin, 0x0000FF)},
                    {{7, 0}, left(BorderStyle::Double, 0xA0A000)},
                    {{0, 2}, top},
                    {{1, 2}, inner}});
  for (int i = 0; i < 6; ++i) frame(app);
  const tk::Image img = window->capture();
  save(img, "heading_side_borders.png");

  struct Case {
    const char* what;
    Px colour;
    int width;
  };
  const std::vector<Case> cases = {{"thick", {255, 0, 0}, 3},
                                   {"medium", {0, 160, 0}, 2},
                                   {"thin", {0, 0, 255}, 1},
                                   {"double", {160, 160, 0}, 3}};
  int first_left = -1;
  for (const auto& c : cases) {
    const auto b = box_of(img, c.colour);
    ASSERT_GE(b[2], 0) << c.what << " left border of column A not drawn";
    EXPECT_EQ(b[2] - b[0] + 1, c.width) << c.what;
    EXPECT_GE(b[3] - b[1], 10) << c.what;
    // Every line starts on the sheet's first column of pixels.
    if (first_left < 0) first_left = b[0];
    EXPECT_EQ(b[0], first_left) << c.what;
  }
  // A thick line between two columns still stands across their shared edge.
  const auto between = box_of(img, {0, 160, 160});
  ASSERT_GE(between[2], 0);
  EXPECT_EQ(between[2] - between[0] + 1, 3);
  // The top line of row 1, searched from the window's top so that nothing hides it.
  const auto above = box_of(img, {192, 0, 192}, 0);
  ASSERT_GE(above[2], 0) << "top border of row 1 not drawn";
  EXPECT_EQ(above[3] - above[1] + 1, 3);
  EXPECT_GE(above[2] - above[0], 20);
}

// Lines along the edges of the panes show their whole width wherever the sheet is scrolled
// to: on the first shown column and row of the scrolling part, beside the frozen ones, and on
// the frozen part's last column and row. The frozen panes' edge hid half of each, or all of a
// thin one.
TEST_F(WindowStyles, BordersAlongThePaneEdgesShowTheirWholeWidth) {
  SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
  app.session().new_workbook();
  using B = cellwright_model::style::Borders;
  struct Case {
    const char* what;
    std::pair<int, int> cell;
    cellwright_model::style::BorderLine B::*side;
    BorderStyle style;
    std::uint32_t rgb;
    int width;
    bool across;  // a line running across the screen, whose width is its height
  };
  // Rows 1 to 4 and columns A and B are frozen, with row 1 and column A hidden; the rest is
  // scrolled to G11.
  const std::vector<Case> cases = {
      {"thick left of the first scrolled column", {12, 6}, &B::left, BorderStyle::Thick, 0xFF0000,
       3, false},
      {"thin left of the first scrolled column", {14, 6}, &B::left, BorderStyle::Thin, 0x0000FF, 1,
       false},
      {"medium top of the first scrolled row", {10, 8}, &B::top, BorderStyle::Medium, 0x00A000, 2,
       true},
      {"thick right of the frozen columns", {13, 1}, &B::right, BorderStyle::Thick, 0xC000C0, 3,
       false},
      {"double bottom of the frozen rows", {3, 9}, &B::bottom, BorderStyle::Double, 0xA0A000, 3,
       true},
      {"medium left of the first column shown after a hidden one", {12, 1}, &B::left,
       BorderStyle::Medium, 0x00A0A0, 2, false},
      {"thick top of the first row shown after a hidden one", {1, 8}, &B::top, BorderStyle::Thick,
       0x804000, 3, true}};
  std::vector<std::pair<std::pair<int, int>, Style>> cells;
  for (const auto& c : cases) cells.push_back({c.cell, bordered(c.side, c.style, c.rgb)});
  style_cells(app, cells, [](cellwright_model::sheet::Sheet& sheet) {
    sheet.freeze = cellwright_core::addr::CellRef{4, 2};
    sheet.cols[0].hidden = true;
    sheet.rows[0].hidden = true;
  });
  // Scrolled by whole columns and rows, as the keyboard scrolls.
  const auto* sheet = app.active_sheet();
  *app.view_mut() = {static_cast<float>(sheet->col_left(6) - sheet->col_left(2)),
                     static_cast<float>(sheet->row_top(10) - sheet->row_top(4))};
  for (int i = 0; i < 6; ++i) frame(app);
  ASSERT_TRUE(app.grid.last_geo);
  ASSERT_GT(app.grid.last_geo->scroll_x, 0);
  ASSERT_GT(app.grid.last_geo->scroll_y, 0);
  const tk::Image img = window->capture();
  save(img, "pane_edge_borders.png");
  for (const auto& c : cases) {
    const auto b = box_of(img, {static_cast<int>(c.rgb >> 16), static_cast<int>(c.rgb >> 8 & 255),
                                static_cast<int>(c.rgb & 255)},
                          0);
    if (b[2] < 0) {
      ADD_FAILURE() << c.what << ": not drawn";
      continue;
    }
    EXPECT_EQ(c.across ? b[3] - b[1] + 1 : b[2] - b[0] + 1, c.width) << c.what;
    EXPECT_GE(c.across ? b[2] - b[0] : b[3] - b[1], 10) << c.what;
  }
}

// A gradient fill runs from its first colour to its last across the cell: top to bottom at
// 90 degrees, and for a path from the middle out to the edges. It showed its first colour
// only.
TEST_F(WindowStyles, GradientFillsRunAcrossTheCell) {
  SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
  app.session().new_workbook();
  auto gradient = [](bool path, double degree, std::uint32_t from, std::uint32_t to) {
    cellwright_model::style::Gradient g;
    g.path = path;
    g.degree = degree;
    g.left = g.right = g.top = g.bottom = path ? 0.5 : 0;
    g.stops = {{0, Color::rgb(from)}, {1, Color::rgb(to)}};
    Style st;
    st.fill.pattern = PatternType::Solid;
    st.fill.fg = Color::rgb(from);
    st.fill.gradient = std::make_shared<const cellwright_model::style::Gradient>(g);
    return st;
  };
  style_cells(app,
              {{{1, 1}, gradient(false, 90, 0xFF0000, 0x0000FF)},
               {{1, 3}, gradient(true, 0, 0xFFFFFF, 0x00A050)}},
              [](cellwright_model::sheet::Sheet& sh) {
                sh.rows[1].size = 60.0f;
                sh.rows[1].custom = true;
              });
  for (int i = 0; i < 6; ++i) frame(app);
  const tk::Image img = window->capture();
  save(img, "gradient_fills.png");

  // The linear one: red at the top, blue at the bottom, the two mixed half-way, the same
  // across each row.
  int top = -1, bottom = -1, x = -1;
  for (int y = kGridTop; y < img.height && top < 0; ++y)
    for (int xx = 0; xx < 300 && top < 0; ++xx)
      if (near(pixel(img, xx, y), {255, 0, 0}, 30)) top = y, x = xx + 20;
  ASSERT_GE(top, 0);
  for (int y = top;
       y < img.height && near(pixel(img, x, y), {0, 0, 0}, 255) && pixel(img, x, y)[1] < 60; ++y)
    bottom = y;
  ASSERT_GT(bottom - top, 40);
  EXPECT_TRUE(near(pixel(img, x, bottom), {0, 0, 255}, 30));
  const auto middle = pixel(img, x, (top + bottom) / 2);
  EXPECT_TRUE(near(middle, {128, 0, 128}, 30)) << middle[0] << "," << middle[1] << "," << middle[2];
  EXPECT_EQ(pixel(img, x + 20, (top + bottom) / 2), middle);
  // The path one: white in the middle, green at the edges.
  std::array<int, 4> green{img.width, img.height, -1, -1};
  for (int y = kGridTop; y < img.height; ++y)
    for (int xx = 0; xx < img.width; ++xx)
      if (near(pixel(img, xx, y), {0, 0xA0, 0x50}, 40))
        green = {std::min(green[0], xx), std::min(green[1], y), std::max(green[2], xx),
                 std::max(green[3], y)};
  ASSERT_GT(green[3] - green[1], 40);
  const auto centre = pixel(img, (green[0] + green[2]) / 2, (green[1] + green[3]) / 2);
  EXPECT_TRUE(near(centre, {255, 255, 255}, 40))
      << centre[0] << "," << centre[1] << "," << centre[2];
}

// Text of the automatic colour is drawn in the workbook theme's dark-1 colour, as a file's
// font colour theme="1" (read in as automatic) is; text of its own colour keeps it. Automatic
// text showed black whatever the theme said.
TEST_F(WindowStyles, AutomaticTextTakesTheThemesDarkColour) {
  SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
  app.session().new_workbook();
  for (const char* cell : {"B2", "D2", "F2"})
    ASSERT_TRUE(std::holds_alternative<JsonText>(app.session_run(
        "cell.set", std::string(R"({"cell":")") + cell + R"(","input":"MMMMMM"})")));
  auto text = [](std::uint32_t fill, Color ink) {
    Style st;
    st.fill.pattern = PatternType::Solid;
    st.fill.fg = Color::rgb(fill);
    st.font.bold = true;
    st.font.color = ink;
    return st;
  };
  style_cells(app, {{{1, 1}, text(0xFFFFCC, Color::automatic())},
                    {{1, 3}, text(0xCCFFFF, Color::rgb(0x000000))},
                    {{1, 5}, text(0xFFCCFF, Color::theme(1, 400))}});
  auto* doc = app.active_doc();
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc->workbook);
  wb->theme.colors[1] = 0x102A80;
  doc->workbook = wb;
  ++doc->revision;
  for (int i = 0; i < 6; ++i) frame(app);
  const tk::Image img = window->capture();
  save(img, "automatic_text.png");

  // The darkest pixel of each cell's text, and the colour expected of it.
  const struct {
    Px fill, ink;
  } cases[] = {
      {{0xFF, 0xFF, 0xCC}, {0x10, 0x2A, 0x80}},
      {{0xCC, 0xFF, 0xFF}, {0, 0, 0}},
      {{0xFF, 0xCC, 0xFF}, {0x3C, 0x63, 0xE7}},
  };
  for (const auto& c : cases) {
    const auto b = box_of(img, c.fill);
    ASSERT_GT(b[2] - b[0], 30);
    Px darkest{255, 255, 255};
    for (int y = b[1]; y <= b[3]; ++y)
      for (int x = b[0]; x <= b[2]; ++x) {
        const Px p = pixel(img, x, y);
        if (p[0] + p[1] + p[2] < darkest[0] + darkest[1] + darkest[2]) darkest = p;
      }
    EXPECT_TRUE(near(darkest, c.ink, 24))
        << c.fill[0] << "," << c.fill[1] << "," << c.fill[2] << ": " << darkest[0] << ","
        << darkest[1] << "," << darkest[2];
  }
}

// Text running on into empty neighbours runs over a neighbour's own fill, to the right or to
// the left, and the fill stays under it. The text covered such fills with the sheet's white.
TEST_F(WindowStyles, OverflowingTextRunsOverTheFillsOfItsNeighbours) {
  SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
  app.session().new_workbook();
  ASSERT_TRUE(std::holds_alternative<JsonText>(app.session_run(
      "cell.set", R"({"cell":"B2","input":"Mmmm mmmm mmmm mmmm mmmm mmmm mmmm mmmm"})")));
  ASSERT_TRUE(std::holds_alternative<JsonText>(app.session_run(
      "cell.set", R"({"cell":"H4","input":"Wwww wwww wwww wwww wwww wwww wwww wwww"})")));
  auto filled = [](std::uint32_t rgb) {
    Style st;
    st.fill.pattern = PatternType::Solid;
    st.fill.fg = Color::rgb(rgb);
    return st;
  };
  Style right;
  right.align.h = cellwright_model::style::HAlign::Right;
  ASSERT_TRUE(std::holds_alternative<JsonText>(app.session_run(
      "cell.set", R"({"cell":"B6","input":"Mmmm mmmm mmmm mmmm mmmm mmmm mmmm mmmm"})")));
  style_cells(app, {{{1, 2}, filled(0xFFFF00)},
                    {{1, 3}, filled(0x00FFFF)},
                    {{3, 6}, filled(0xFFC000)},
                    {{3, 7}, right},
                    {{5, 1}, filled(0xC6EFCE)}});
  for (int i = 0; i < 6; ++i) frame(app);
  const tk::Image img = window->capture();
  save(img, "overflow_over_fills.png");

  for (const Px fill : {Px{255, 255, 0}, Px{0, 255, 255}, Px{255, 192, 0}}) {
    SCOPED_TRACE(::testing::Message() << fill[0] << "," << fill[1] << "," << fill[2]);
    const auto b = box_of(img, fill);
    ASSERT_GT(b[2] - b[0], 30);
    ASSERT_GT(b[3] - b[1], 10);
    int kept = 0, ink = 0;
    for (int y = b[1]; y <= b[3]; ++y)
      for (int x = b[0]; x <= b[2]; ++x) {
        const Px p = pixel(img, x, y);
        kept += p == fill;
        ink += p[0] + p[1] + p[2] < 200;
      }
    const int area = (b[2] - b[0] + 1) * (b[3] - b[1] + 1);
    EXPECT_GT(kept, area / 2) << "of " << area;
    EXPECT_GT(ink, 10) << "the text runs over the fill";
  }
  // From a filled cell into empty ones: no gridline stands between those under the text.
  const auto own = box_of(img, {0xC6, 0xEF, 0xCE});
  ASSERT_GT(own[2] - own[0], 30);
  int crossed = 0;
  for (int x = own[2] + 3; x < own[2] + 2 * (own[2] - own[0]); ++x) {
    const Px p = pixel(img, x, own[1] + 1);
    crossed += p != Px{255, 255, 255};
  }
  EXPECT_EQ(crossed, 0);
}

// A serif or fixed-width font keeps its weight and slant: bold Times New Roman is drawn in a
// bold face, darker than the plain one, and italic and bold Courier New in faces of their own.
// They were all drawn in the plain face of their kind.
TEST_F(WindowStyles, SerifAndFixedWidthFontsKeepTheirBoldAndItalic) {
  SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
  app.session().new_workbook();
  const struct {
    std::pair<int, int> at;
    const char* font;
    bool bold, italic;
    std::uint32_t fill;
  } cases[] = {
      {{1, 1}, "Times New Roman", false, false, 0xFFFFCC},
      {{3, 1}, "Times New Roman", true, false, 0xCCFFFF},
      {{5, 1}, "Times New Roman", false, true, 0xFFCCFF},
      {{7, 1}, "Courier New", false, false, 0xCCFFCC},
      {{9, 1}, "Courier New", true, false, 0xFFE0C0},
  };
  std::vector<std::pair<std::pair<int, int>, Style>> styled;
  for (const auto& c : cases) {
    ASSERT_TRUE(std::holds_alternative<JsonText>(app.session_run(
        "cell.set",
        "{\"cell\":\"B" + std::to_string(c.at.first + 1) + "\",\"input\":\"Hamburg\"}")));
    Style st;
    st.font.name = c.font;
    st.font.size = 14;
    st.font.bold = c.bold;
    st.font.italic = c.italic;
    st.fill.pattern = PatternType::Solid;
    st.fill.fg = Color::rgb(c.fill);
    styled.push_back({c.at, st});
  }
  style_cells(app, styled);
  for (int i = 0; i < 6; ++i) frame(app);
  std::set<std::string> families;
  for (const auto& sh : window->ctx().shapes())
    if (sh.kind == tk::Shape::Kind::Text && sh.text == "Hamburg") families.insert(sh.font.family);
  EXPECT_EQ(families.size(), std::size(cases));
  const tk::Image img = window->capture();
  save(img, "serif_and_mono_faces.png");
  // The dark pixels of each cell's text.
  std::vector<int> ink;
  for (const auto& c : cases) {
    const auto b = box_of(img, {int(c.fill >> 16), int((c.fill >> 8) & 0xFF), int(c.fill & 0xFF)});
    ASSERT_GT(b[2] - b[0], 30);
    int n = 0;
    for (int y = b[1]; y <= b[3]; ++y)
      for (int x = b[0]; x <= b[2]; ++x) {
        const Px p = pixel(img, x, y);
        n += p[0] + p[1] + p[2] < 250;
      }
    ink.push_back(n);
  }
  EXPECT_GT(ink[1], ink[0] * 5 / 4) << ink[1] << " against " << ink[0];
  EXPECT_GT(ink[4], ink[3] * 5 / 4) << ink[4] << " against " << ink[3];
}

// A table in the workbook's own style "Ledger", whose first row stripes are two rows deep and
// second stripes one: down the table the window shows the header colour, then red and green
// bands, the red ones twice as tall as the green. Such a table was drawn in the built-in blue
// look with one-row stripes.
TEST_F(WindowStyles, ATableInTheWorkbooksOwnStyleShowsItsStripes) {
  SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
  app.session().new_workbook();
  auto* doc = app.active_doc();
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc->workbook);
  const auto fill = [](std::uint32_t rgb) {
    Style st;
    st.fill.pattern = PatternType::Solid;
    st.fill.fg = Color::rgb(rgb);
    return st;
  };
  cellwright_model::workbook::CustomTableStyle ledger;
  ledger.name = "Ledger";
  for (const auto& [type, rgb, size] : {std::tuple{"headerRow", 0x0000FFu, 1u},
                                        std::tuple{"firstRowStripe", 0xFF0000u, 2u},
                                        std::tuple{"secondRowStripe", 0x00FF00u, 1u}}) {
    cellwright_model::workbook::TableStyleElement e;
    e.type = type;
    e.style = fill(rgb);
    e.size = size;
    ledger.elements.push_back(e);
  }
  wb->table_styles.push_back(ledger);
  auto sheet = std::make_shared<cellwright_model::sheet::Sheet>(*wb->sheets[wb->active_sheet]);
  cellwright_model::features::Table t;
  t.id = 1;
  t.name = "Sales";
  t.range = *cellwright_core::addr::RangeRef::parse("B2:C8");
  t.header_row = true;
  t.banded_rows = true;
  t.style = "Ledger";
  t.columns = {"Region", "Units"};
  sheet->tables.push_back(t);
  wb->sheets[wb->active_sheet] = sheet;
  doc->workbook = wb;
  ++doc->revision;
  for (int i = 0; i < 6; ++i) frame(app);
  const tk::Image img = window->capture();
  save(img, "custom_table_style.png");

  const auto header = box_of(img, {0, 0, 255});
  ASSERT_GT(header[2] - header[0], 60) << "no header in the table's own colour";
  // Down the middle of the table: the colours met, each band's height in pixels (a grid line
  // of another colour between two rows of one band does not split it).
  const int x = (header[0] + header[2]) / 2;
  std::vector<std::pair<char, int>> bands;
  int last_y = 0;
  for (int y = header[1]; y < img.height; ++y) {
    const Px p = pixel(img, x, y);
    const char c = p == Px{0, 0, 255} ? 'h' : p == Px{255, 0, 0} ? 'r' : p == Px{0, 255, 0} ? 'g' : 0;
    if (c == 0) continue;
    if (!bands.empty() && bands.back().first == c && y - last_y <= 3)
      bands.back().second += y - last_y;
    else
      bands.push_back({c, 1});
    last_y = y;
  }
  std::string order;
  for (const auto& b : bands) order += b.first;
  ASSERT_EQ(order, "hrgrg");
  for (int i : {1, 3}) {
    EXPECT_NEAR(bands[i].second, 2 * bands[4].second, 3) << i;
    EXPECT_NEAR(bands[i + 1].second, bands[0].second, 3) << i;
  }
}

}  // namespace
}  // namespace cellwright_ui
