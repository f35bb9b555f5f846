// The ribbon's recorded shapes compared with kept records, at one and two pixels per point in
// both themes: the tab row with a contextual tab and a hovered tab, the key tip badges of the
// tab row and of the Home tab, and the Format as Table and Cell Styles galleries.

#include <gtest/gtest.h>

#include "cellwright_ui/theme.h"
#include "headless.h"
#include "shape_record.h"

namespace cellwright_ui {
namespace ribbon_shapes {

using testing::Headless;
using tk::Event;

using testing::show_keytips;
using testing::texts_on;
using testing::type_keys;

// A table under the active cell, so the row shows its contextual tab.
void add_table(Headless& h) {
  testing::edit_active_sheet(h.app, [](cellwright_model::sheet::Sheet& sheet) {
    cellwright_model::features::Table t;
    t.id = 1;
    t.name = "Sales";
    t.range = cellwright_core::addr::RangeRef({0, 0}, {4, 2});
    sheet.tables.push_back(t);
  });
}

// The tab row is what the ribbon paints before the card of the current tab.
std::string tab_row(const tk::Context& ctx, const theme::Tokens& t) {
  bool card = false;
  return testing::shape_record(ctx, [&](const tk::Shape& s) {
    if (s.layer != "ribbon" || card) return false;
    card = s.kind == tk::Shape::Kind::FillRect && s.fill == t.surface && s.radius == 10;
    return !card;
  });
}

std::string on_layer(const tk::Context& ctx, std::string_view prefix) {
  return testing::shape_record(
      ctx, [&](const tk::Shape& s) { return std::string_view(s.layer).starts_with(prefix); });
}

struct Scene {
  const char* name;
  std::function<void(Headless&)> build;
  std::function<std::string(const Headless&, const theme::Tokens&)> record;
  // Checks that hold whatever the kept record says.
  std::function<void(const Headless&)> check;
};

const Scene kScenes[] = {
    {"ribbon_tab_row",
     [](Headless& h) {
       add_table(h);
       h.settle();
       h.settle({Event::moved(h.text_rect("Data", "ribbon")->center())});
     },
     [](const Headless& h, const theme::Tokens& t) { return tab_row(h.ctx, t); },
     [](const Headless& h) {
       const auto home = h.text_rect("Home", "ribbon"),
                  design = h.text_rect("Table Design", "ribbon");
       ASSERT_TRUE(home && design);
       EXPECT_GT(design->left, home->left) << "contextual tabs follow the standard ones";
     }},
    {"ribbon_keytips_tabs", [](Headless& h) { show_keytips(h); },
     [](const Headless& h, const theme::Tokens&) { return on_layer(h.ctx, "ribbon_keytips"); },
     [](const Headless& h) {
       EXPECT_EQ(texts_on(h, "ribbon_keytips"),
                 (std::vector<std::string>{"H", "N", "M", "A", "R", "W"}));
     }},
    {"ribbon_keytips_home",
     [](Headless& h) {
       show_keytips(h);
       type_keys(h, "H");
     },
     [](const Headless& h, const theme::Tokens&) { return on_layer(h.ctx, "ribbon_keytips"); },
     [](const Headless& h) {
       const auto badges = texts_on(h, "ribbon_keytips");
       EXPECT_NE(std::find(badges.begin(), badges.end(), "FP"), badges.end());
       EXPECT_EQ(std::find(badges.begin(), badges.end(), "W"), badges.end()) << "tab badges go";
     }},
    {"ribbon_table_gallery", [](Headless& h) { h.click_text("as Table"); },
     [](const Headless& h, const theme::Tokens&) { return on_layer(h.ctx, "popup"); },
     [](const Headless& h) { EXPECT_TRUE(h.text_rect("Medium")); }},
    {"ribbon_cell_styles", [](Headless& h) { h.click_text("Styles"); },
     [](const Headless& h, const theme::Tokens&) { return on_layer(h.ctx, "popup"); },
     [](const Headless& h) { EXPECT_TRUE(h.text_rect("Heading 1")); }},
};

TEST(RibbonShapes, RecordsMatchTheKeptOnesAtBothScalesInBothThemes) {
  for (const Scene& scene : kScenes) {
    testing::in_each_look({1280, 800}, scene.name, [&](Headless& h, const std::string& name) {
      scene.build(h);
      h.settle();
      scene.check(h);
      const bool dark = h.app.ui_state.dark;
      const std::string got =
          scene.record(h, dark ? theme::Tokens::dark() : theme::Tokens::light());
      ASSERT_FALSE(got.empty());
      testing::compare_with_kept_shapes(got, name);
    });
  }
}

}  // namespace ribbon_shapes
}  // namespace cellwright_ui
