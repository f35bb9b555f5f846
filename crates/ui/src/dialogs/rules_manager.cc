// The conditional formatting rules manager: the active sheet's rules in priority order, each
// moved up or down or deleted through the engine.

#include <algorithm>

#include "cellwright_core/json.h"
#include "cellwright_model/features_json.h"
#include "cellwright_ui/app.h"
#include "dialogs/json_value.h"

namespace cellwright_ui::dialogs {

std::vector<RuleRow> rule_rows(const SheetApp& app) {
  // Read from the sheet itself rather than by running the listing command every frame: that
  // command is journalled, and the Action Journal would fill with it at the frame rate.
  std::vector<RuleRow> out;
  const auto* sheet = app.active_sheet();
  if (!sheet) return out;
  std::vector<const cellwright_model::features::CondFormat*> rules;
  for (const auto& cf : sheet->cond_formats) rules.push_back(&cf);
  std::stable_sort(rules.begin(), rules.end(),
                   [](const auto* a, const auto* b) { return a->priority < b->priority; });
  for (const auto* cf : rules) {
    std::string text;
    cellwright_core::json::Writer w(text);
    cellwright_model::features::write(w, cf->rule);
    const Json rule = json(JsonValue::parse(text));
    RuleRow row;
    if (rule.is_object() && !rule.empty()) row.kind = rule.begin().key();
    for (const auto& r : cf->ranges) row.ranges.push_back(r.a1());
    out.push_back(std::move(row));
  }
  return out;
}

std::string rule_line(std::size_t index, const RuleRow& row) {
  std::string line = std::to_string(index + 1) + ". " + row.kind + "  applies to ";
  for (std::size_t i = 0; i < row.ranges.size(); ++i) {
    if (i) line += ",";
    line += row.ranges[i];
  }
  return line;
}

void manage_rules(SheetApp& app, tk::Ui& ui) {
  const std::vector<RuleRow> rows = rule_rows(app);
  if (rows.empty()) {
    ui.label("There are no conditional formatting rules on this sheet.");
    return;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ui.push_id(std::to_string(i));
    ui.horizontal([&](tk::Ui& row) {
      row.label(rule_line(i, rows[i]));
      const std::pair<const char*, const char*> actions[] = {
          {"\u25B2", "moveUp"}, {"\u25BC", "moveDown"}, {"Delete", "delete"}};
      for (const auto& [caption, key] : actions) {
        if (row.button(caption).clicked) app.run_or_alert("home.manageRules", dump(Json{{key, i}}));
      }
    });
    ui.pop_id();
  }
}

}  // namespace cellwright_ui::dialogs
