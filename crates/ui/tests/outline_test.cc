// The outline bar: where its buttons and brackets lie, what each button runs, and a click on a
// level button collapsing rows through the real session.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cellwright_model/sheet.h"
#include "cellwright_ui/grid.h"
#include "cellwright_ui/outline.h"
#include "headless.h"

namespace cellwright_ui {
namespace {

using cellwright_model::sheet::Sheet;
using grid::Geo;
using nlohmann::json;
using outline::Action;

// Rows 4 to 11 (counted from 1) at level 1, rows 5 to 9 inside them at level 2.
Sheet grouped() {
  Sheet s("S");
  for (std::uint32_t r = 3; r <= 10; ++r) s.rows[r].outline = 1;
  for (std::uint32_t r = 4; r <= 8; ++r) s.rows[r].outline = 2;
  return s;
}

std::vector<outline::Button> groups_of(const outline::Layout& l) {
  std::vector<outline::Button> out;
  for (const auto& b : l.buttons)
    if (b.action.kind == Action::Kind::Group) out.push_back(b);
  return out;
}

TEST(Outline, RowGroupsGiveLevelButtonsBesideTheColumnHeadersAndOneButtonPerSummaryRow) {
  const Sheet s = grouped();
  const Geo g = Geo::make(s, {0, 0, 800, 600}, 0, 0);
  ASSERT_GT(g.row_gutter, 0);
  EXPECT_EQ(g.col_gutter, 0);
  const outline::Layout l = outline::layout(g, s);
  // Levels 1 to 3 in the row gutter at mid-height of the column-header band; none for columns.
  ASSERT_EQ(l.buttons.size(), 3u + 2u);
  for (int k = 0; k < 3; ++k) {
    const auto& b = l.buttons[k];
    EXPECT_EQ(b.action.kind, Action::Kind::Level);
    EXPECT_TRUE(b.action.rows);
    EXPECT_EQ(b.action.label(), std::to_string(k + 1));
    EXPECT_FLOAT_EQ(b.rect.center().y, g.cells_top - g.col_header_height / 2);
    EXPECT_FLOAT_EQ(b.rect.center().x, 2 + 15 * (k + 0.5f));
    EXPECT_FLOAT_EQ(b.rect.width(), 11);
  }
  // Each group's button sits on the row after its last, in its level's column.
  const auto gs = groups_of(l);
  ASSERT_EQ(gs.size(), 2u);
  for (const auto& b : gs) {
    const std::uint32_t summary = b.action.last + 1;
    const float mid = g.y(summary) + g.scale * 20 / 2;
    EXPECT_FLOAT_EQ(b.rect.center().y, mid) << b.action.level;
    EXPECT_FLOAT_EQ(b.rect.center().x, 2 + 15 * (b.action.level - 0.5f));
    EXPECT_EQ(b.action.label(), "\xE2\x88\x92");
  }
  // Both groups are open and start on screen: a bracket with a tick each, ending at the button.
  ASSERT_EQ(l.brackets.size(), 2u);
  for (const auto& br : l.brackets) {
    EXPECT_TRUE(br.tick);
    EXPECT_LT(br.from.y, br.to.y);
  }
}

TEST(Outline, ButtonsRunTheirCommands) {
  Action level;
  level.level = 2;
  EXPECT_EQ(level.command(),
            std::make_pair(std::string("data.showLevels"), json{{"rows", 2}}.dump()));
  level.rows = false;
  EXPECT_EQ(level.command().second, json({{"cols", 2}}).dump());
  Action grp;
  grp.kind = Action::Kind::Group;
  grp.level = 2;
  grp.first = 4;
  grp.last = 8;
  EXPECT_EQ(grp.command(), std::make_pair(std::string("data.hideDetail"),
                                          json{{"level", 2}, {"rows", "5:9"}}.dump()));
  grp.rows = false;
  grp.first = 1;
  grp.last = 3;
  grp.collapsed = true;
  EXPECT_EQ(grp.label(), "+");
  EXPECT_EQ(grp.command(), std::make_pair(std::string("data.showDetail"),
                                          json{{"cols", "B:D"}, {"level", 2}}.dump()));
}

TEST(Outline, HitsGrowOnePointAndAHalfAndStayInsideTheGutters) {
  const Sheet s = grouped();
  const Geo g = Geo::make(s, {0, 0, 800, 600}, 0, 0);
  const auto gs = groups_of(outline::layout(g, s));
  const auto inner =
      std::find_if(gs.begin(), gs.end(), [](const auto& b) { return b.action.level == 2; });
  ASSERT_NE(inner, gs.end());
  // One point outside the square still hits; two points outside does not.
  const tk::Rect r = inner->rect;
  auto got = outline::hit(g, s, r.right + 1, r.center().y);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->command().second, json({{"level", 2}, {"rows", "5:9"}}).dump());
  EXPECT_FALSE(outline::hit(g, s, r.center().x, r.bottom + 2));
  // Cells are never the bar's, even in line with a button.
  EXPECT_FALSE(outline::hit(g, s, g.cells_left + 5, r.center().y));
}

TEST(Outline, CollapsedAndScrolledGroups) {
  struct Case {
    const char* what;
    float scroll_y;
    bool collapse_inner;
    std::size_t group_buttons, brackets;
    bool first_tick;
  };
  const Case cases[] = {
      // Collapsed: only its "+" shows, and no bracket of its own.
      {"collapsed inner group", 0, true, 2, 1, true},
      // Rows 1 to 5 scrolled above the pane: both brackets start at the pane's top, no tick.
      {"scrolled past the groups' start", 5 * 20, false, 2, 2, false},
  };
  for (const Case& c : cases) {
    Sheet s = grouped();
    if (c.collapse_inner)
      for (std::uint32_t r = 4; r <= 8; ++r) s.rows[r].hidden = true;
    const Geo g = Geo::make(s, {0, 0, 800, 600}, 0, c.scroll_y);
    const outline::Layout l = outline::layout(g, s);
    const auto gs = groups_of(l);
    EXPECT_EQ(gs.size(), c.group_buttons) << c.what;
    ASSERT_EQ(l.brackets.size(), c.brackets) << c.what;
    EXPECT_EQ(l.brackets[0].tick.has_value(), c.first_tick) << c.what;
    if (c.collapse_inner) {
      const auto inner =
          std::find_if(gs.begin(), gs.end(), [](const auto& b) { return b.action.level == 2; });
      ASSERT_NE(inner, gs.end());
      EXPECT_EQ(inner->action.label(), "+");
    } else {
      for (const auto& br : l.brackets) EXPECT_FLOAT_EQ(br.from.y, g.cells_top + 0.5f);
    }
  }
  // The summary row below the pane: no button, and the bracket runs to the pane's end.
  Sheet s("S");
  for (std::uint32_t r = 3; r <= 200; ++r) s.rows[r].outline = 1;
  const Geo g = Geo::make(s, {0, 0, 800, 600}, 0, 0);
  const outline::Layout l = outline::layout(g, s);
  EXPECT_TRUE(groups_of(l).empty());
  ASSERT_EQ(l.brackets.size(), 1u);
  EXPECT_FLOAT_EQ(l.brackets[0].to.y, g.bottom);
}

TEST(Outline, ColumnGroupsHaveTheirGutterAboveTheHeaders) {
  Sheet s("S");
  for (std::uint32_t c = 1; c <= 3; ++c) s.cols[c].outline = 1;
  const Geo g = Geo::make(s, {0, 0, 800, 600}, 0, 0);
  EXPECT_EQ(g.row_gutter, 0);
  const outline::Layout l = outline::layout(g, s);
  ASSERT_EQ(l.buttons.size(), 3u);
  EXPECT_FALSE(l.buttons[0].action.rows);
  EXPECT_FLOAT_EQ(l.buttons[0].rect.center().x, g.cells_left - g.row_header_width / 2);
  EXPECT_FLOAT_EQ(l.buttons[0].rect.center().y, 2 + 7.5f);
  const auto& grp = l.buttons[2];
  EXPECT_EQ(grp.action.command().second, json({{"cols", "B:D"}, {"level", 1}}).dump());
  EXPECT_FLOAT_EQ(grp.rect.center().x, g.x(4) + g.scale * 64 / 2);
}

TEST(Outline, ClickingALevelButtonCollapsesTheRowsAndTheBarIsPainted) {
  testing::Headless h;
  h.settle();
  for (std::uint32_t r = 4; r <= 8; ++r)
    (void)h.app.session_run("cell.set",
                            json{{"cell", "A" + std::to_string(r + 1)}, {"input", "1"}}.dump());
  auto r = h.app.session_run("data.group", json{{"rows", "5:9"}}.dump());
  ASSERT_TRUE(std::holds_alternative<JsonText>(r)) << std::get<std::string>(r);
  h.settle();
  const Geo g = *h.app.grid.last_geo;
  ASSERT_GT(g.row_gutter, 0);
  const outline::Layout l = outline::layout(g, *h.app.active_sheet());
  ASSERT_GE(l.buttons.size(), 1u);
  // The bar is painted: each level's label and the group's "−" are on screen.
  EXPECT_TRUE(h.text_rect("1"));
  EXPECT_TRUE(h.text_rect("\xE2\x88\x92"));
  h.sent.clear();
  h.click(l.buttons[0].rect.center());
  const auto sent = h.sent_named("data.showLevels");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, json({{"rows", 1}}));
  EXPECT_TRUE(h.app.active_sheet()->rows.at(4).hidden);
  // Nothing else happened to the selection.
  EXPECT_TRUE(h.sent_named("selection.set").empty());
}

}  // namespace
}  // namespace cellwright_ui
