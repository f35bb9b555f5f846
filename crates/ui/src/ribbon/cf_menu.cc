// The Conditional Formatting drop-down: preset rules in five submenus, the rule dialogs, and
// clearing. Every entry ends in one command or one dialog; the menu keeps no state, which
// submenu is open is the toolkit's menu behaviour.

#include <array>

#include "app/json_util.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/ribbon.h"
#include "cellwright_ui/widgets.h"

namespace cellwright_ui::ribbon {

// Parameters keep their keys in the order written, so what is sent reads as the table does.
using OrderedJson = nlohmann::ordered_json;

namespace {

constexpr std::string_view kCfRule = "home.conditionalFormat";

// A menu entry drawn by this menu; true in the frame it is chosen (the pop-up then closes).
bool cf_entry(tk::Ui& ui, std::string_view label) {
  const bool chosen =
      ui.button(widgets::tr(ui.ctx(), label), std::nullopt, tk::Vec2{220, 22}).clicked;
  if (chosen) ui.close_popup();
  return chosen;
}

void add_cf_rule(SheetApp& app, OrderedJson rule) {
  app.run_or_alert(kCfRule, OrderedJson{{"rule", std::move(rule)}}.dump());
}

struct CfChoice {
  std::string_view label;
  std::string_view value;
};

// The comparisons pass their own label, ellipsis included, as the dialog's title.
constexpr CfChoice kCfComparisons[] = {{"Greater Than…", "greater"},
                                       {"Less Than…", "less"},
                                       {"Between…", "between"},
                                       {"Equal To…", "equal"}};

// "rank" is an integer and the flags are present only where they hold.
constexpr MenuItem kCfTopBottom[] = {
    {"Top 10 Items", kCfRule, R"({"rule":{"type":"top10","rank":10}})"},
    {"Top 10%", kCfRule, R"({"rule":{"type":"top10","rank":10,"percent":true}})"},
    {"Bottom 10 Items", kCfRule, R"({"rule":{"type":"top10","rank":10,"bottom":true}})"},
    {"Bottom 10%", kCfRule, R"({"rule":{"type":"top10","rank":10,"bottom":true,"percent":true}})"},
    {"Above Average", kCfRule, R"({"rule":{"type":"aboveAverage"}})"},
    {"Below Average", kCfRule, R"({"rule":{"type":"aboveAverage","below":true}})"}};

constexpr CfChoice kCfDataBars[] = {{"Blue", "#638EC6"},       {"Green", "#63BE7B"},
                                    {"Red", "#F8696B"},        {"Orange", "#FFB628"},
                                    {"Light Blue", "#008AEF"}, {"Purple", "#D6007B"}};

// The colours run from the lowest value to the highest, as the labels read; the number of
// colours is what makes a scale two- or three-coloured.
struct CfScale {
  std::string_view label;
  std::array<std::string_view, 3> colors;
  std::size_t count;
};
constexpr CfScale kCfScales[] = {{"Green - Yellow - Red", {"#63BE7B", "#FFEB84", "#F8696B"}, 3},
                                 {"Red - Yellow - Green", {"#F8696B", "#FFEB84", "#63BE7B"}, 3},
                                 {"Green - White - Red", {"#63BE7B", "#FCFCFF", "#F8696B"}, 3},
                                 {"Blue - White - Red", {"#5A8AC6", "#FCFCFF", "#F8696B"}, 3},
                                 {"White - Green", {"#FCFCFF", "#63BE7B", ""}, 2},
                                 {"White - Red", {"#FCFCFF", "#F8696B", ""}, 2}};

// The icon set names as spreadsheet files know them.
constexpr CfChoice kCfIconSets[] = {
    {"3 Arrows", "3Arrows"},   {"3 Traffic Lights", "3TrafficLights1"},
    {"3 Symbols", "3Symbols"}, {"4 Ratings", "4Rating"},
    {"5 Arrows", "5Arrows"},   {"5 Quarters", "5Quarters"}};

constexpr MenuItem kCfClear[] = {
    {"Clear Rules from Selected Cells", "home.clearRules", "{}"},
    {"Clear Rules from Entire Sheet", "home.clearRules", R"({"sheet":true})"}};

void cf_highlight_rules(SheetApp& app, tk::Ui& ui) {
  for (const CfChoice& c : kCfComparisons) {
    if (cf_entry(ui, c.label))
      app.open_dialog(
          "cfQuick",
          OrderedJson{{"type", "cellIs"}, {"operator", c.value}, {"title", c.label}}.dump());
  }
  if (cf_entry(ui, "Text that Contains…"))
    app.open_dialog("cfQuick",
                    OrderedJson{{"type", "containsText"}, {"title", "Text that Contains"}}.dump());
  if (cf_entry(ui, "A Date Occurring…"))
    app.open_dialog("cfQuick",
                    OrderedJson{{"type", "timePeriod"}, {"title", "A Date Occurring"}}.dump());
  // Duplicates need no value: the rule is added at once.
  if (cf_entry(ui, "Duplicate Values…")) add_cf_rule(app, OrderedJson{{"type", "duplicate"}});
}

}  // namespace

void cf_menu(SheetApp& app, tk::Ui& ui) {
  ui.submenu(widgets::tr(ui.ctx(), "Highlight Cells Rules"),
             [&](tk::Ui& sub) { cf_highlight_rules(app, sub); });
  ui.submenu(widgets::tr(ui.ctx(), "Top/Bottom Rules"),
             [&](tk::Ui& sub) { menu_items(app, sub, kCfTopBottom); });
  ui.submenu(widgets::tr(ui.ctx(), "Data Bars"), [&](tk::Ui& sub) {
    for (const CfChoice& b : kCfDataBars)
      if (cf_entry(sub, b.label))
        add_cf_rule(app, OrderedJson{{"type", "dataBar"}, {"color", b.value}});
  });
  ui.submenu(widgets::tr(ui.ctx(), "Color Scales"), [&](tk::Ui& sub) {
    for (const CfScale& s : kCfScales) {
      if (!cf_entry(sub, s.label)) continue;
      OrderedJson colors = OrderedJson::array();
      for (std::size_t i = 0; i < s.count; ++i) colors.push_back(s.colors[i]);
      add_cf_rule(app, OrderedJson{{"type", "colorScale"}, {"colors", std::move(colors)}});
    }
  });
  ui.submenu(widgets::tr(ui.ctx(), "Icon Sets"), [&](tk::Ui& sub) {
    for (const CfChoice& s : kCfIconSets)
      if (cf_entry(sub, s.label))
        add_cf_rule(app, OrderedJson{{"type", "iconSet"}, {"set", s.value}});
  });
  ui.separator();
  if (cf_entry(ui, "New Rule…"))
    app.open_dialog("cfQuick",
                    OrderedJson{{"type", "expression"}, {"title", "New Formatting Rule"}}.dump());
  ui.submenu(widgets::tr(ui.ctx(), "Clear Rules"),
             [&](tk::Ui& sub) { menu_items(app, sub, kCfClear); });
  if (cf_entry(ui, "Manage Rules…")) app.open_dialog("manageRules", "{}");
}

}  // namespace cellwright_ui::ribbon
