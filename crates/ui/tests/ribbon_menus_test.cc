// The Conditional Formatting menu in a headless window: each entry clicked through its
// submenu, with the command text checked byte for byte as the session receives it, and the
// rule dialogs it opens.

#include <gtest/gtest.h>

#include "cellwright_ui/ribbon.h"
#include "headless.h"

namespace cellwright_ui {
namespace {

using testing::Headless;
using testing::Recording;

// Opens the Conditional Formatting drop-down, then the submenu (when given), then the entry.
void choose(Headless& h, std::string_view submenu, std::string_view entry) {
  h.click_text("Formatting");  // the big button's second line
  ASSERT_TRUE(h.text_rect("Highlight Cells Rules")) << "the menu did not open";
  if (!submenu.empty()) h.click_text(submenu);
  h.click_text(entry);
}

TEST(RibbonCfMenu, PresetRulesAreSentAsWritten) {
  struct Case {
    std::string_view submenu, entry, command, params;
  };
  const Case cases[] = {
      {"Highlight Cells Rules", "Duplicate Values…", "home.conditionalFormat",
       R"({"rule":{"type":"duplicate"}})"},
      {"Top/Bottom Rules", "Top 10 Items", "home.conditionalFormat",
       R"({"rule":{"type":"top10","rank":10}})"},
      {"Top/Bottom Rules", "Bottom 10%", "home.conditionalFormat",
       R"({"rule":{"type":"top10","rank":10,"bottom":true,"percent":true}})"},
      {"Top/Bottom Rules", "Below Average", "home.conditionalFormat",
       R"({"rule":{"type":"aboveAverage","below":true}})"},
      {"Data Bars", "Light Blue", "home.conditionalFormat",
       R"({"rule":{"type":"dataBar","color":"#008AEF"}})"},
      {"Color Scales", "Green - Yellow - Red", "home.conditionalFormat",
       R"({"rule":{"type":"colorScale","colors":["#63BE7B","#FFEB84","#F8696B"]}})"},
      {"Color Scales", "White - Red", "home.conditionalFormat",
       R"({"rule":{"type":"colorScale","colors":["#FCFCFF","#F8696B"]}})"},
      {"Icon Sets", "4 Ratings", "home.conditionalFormat",
       R"({"rule":{"type":"iconSet","set":"4Rating"}})"},
      {"Icon Sets", "3 Traffic Lights", "home.conditionalFormat",
       R"({"rule":{"type":"iconSet","set":"3TrafficLights1"}})"},
      {"Clear Rules", "Clear Rules from Selected Cells", "home.clearRules", "{}"},
      {"Clear Rules", "Clear Rules from Entire Sheet", "home.clearRules", R"({"sheet":true})"},
  };
  for (const Case& c : cases) {
    Recording h;
    choose(h, c.submenu, c.entry);
    ASSERT_EQ(h.raw.size(), 1u) << c.entry;
    EXPECT_EQ(h.raw[0].name, c.command) << c.entry;
    EXPECT_EQ(h.raw[0].params, c.params) << c.entry;
    // The rank stays an integer once parsed.
    const auto parsed = nlohmann::json::parse(h.raw[0].params);
    if (parsed.contains("rule") && parsed["rule"].contains("rank")) {
      EXPECT_TRUE(parsed["rule"]["rank"].is_number_integer()) << c.entry;
    }
    // The choice closes the menu.
    EXPECT_FALSE(h.text_rect("Highlight Cells Rules")) << c.entry;
    EXPECT_FALSE(h.app.dialog) << c.entry;
  }
}

TEST(RibbonCfMenu, RuleDialogsCarryTheirTypeAndTitle) {
  struct Case {
    std::string_view submenu, entry, dialog, title, params;
  };
  const Case cases[] = {
      {"Highlight Cells Rules", "Between…", "cfQuick", "Between…",
       R"({"type":"cellIs","operator":"between","title":"Between…"})"},
      {"Highlight Cells Rules", "Greater Than…", "cfQuick", "Greater Than…",
       R"({"type":"cellIs","operator":"greater","title":"Greater Than…"})"},
      {"Highlight Cells Rules", "Text that Contains…", "cfQuick", "Text that Contains",
       R"({"type":"containsText","title":"Text that Contains"})"},
      {"Highlight Cells Rules", "A Date Occurring…", "cfQuick", "A Date Occurring",
       R"({"type":"timePeriod","title":"A Date Occurring"})"},
      {"", "New Rule…", "cfQuick", "New Formatting Rule",
       R"({"type":"expression","title":"New Formatting Rule"})"},
      {"", "Manage Rules…", "manageRules", "Conditional Formatting Rules Manager", "{}"},
  };
  for (const Case& c : cases) {
    Recording h;
    choose(h, c.submenu, c.entry);
    EXPECT_TRUE(h.raw.empty()) << c.entry << ": a dialog entry runs no command";
    ASSERT_TRUE(h.app.dialog) << c.entry;
    EXPECT_EQ(h.app.dialog->id, c.dialog) << c.entry;
    EXPECT_EQ(h.app.dialog->title, c.title) << c.entry;
    // What the dialog was opened with, as a second opening with the same text shows.
    Headless again;
    again.app.open_dialog(c.dialog, std::string(c.params));
    ASSERT_TRUE(again.app.dialog);
    EXPECT_EQ(again.app.dialog->fields.size(), h.app.dialog->fields.size()) << c.entry;
  }
}

}  // namespace
}  // namespace cellwright_ui
