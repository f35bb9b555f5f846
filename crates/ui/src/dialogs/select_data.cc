// Select Data Source: the chart's data range, its series (dropped or kept) and its category
// labels, edited in the dialog's values; OK sends only what changed.

#include <algorithm>

#include "cellwright_ui/app.h"
#include "cellwright_ui/theme.h"
#include "dialogs/json_value.h"
#include "dialogs/page_parts.h"

namespace cellwright_ui::dialogs {

namespace {

// Reads the marked series back as zero-based positions in the "names" list. A missing or non-array
// "remove" gives an empty list, and entries that are not unsigned integers are skipped.
std::vector<std::uint64_t> removals(const Json& v) {
  std::vector<std::uint64_t> out;
  const Json& r = member(v, "remove");
  if (!r.is_array()) return out;
  for (const Json& i : r) {
    if (i.is_number_unsigned()) out.push_back(i.get<std::uint64_t>());
  }
  return out;
}

// Edits one string of the dialog's values in place. The text is read anew on each call and written
// back only on a change, so an untouched box adds no key.
void range_box(tk::Ui& ui, Dialog& d, const char* key, const char* label) {
  ui.label(label);
  std::string text = text_of(json(d.values), key).value_or("");
  if (ui.text_edit(std::string("selectData/") + key, &text, 420, 1, false).changed)
    json(d.values)[key] = text;
}

}  // namespace

// Compares the edited texts with their "range0" and "categories0" counterparts and builds the
// command's parameters from the differences.
std::optional<std::string> select_data_params(const Dialog& d) {
  const Json& v = json(d.values);
  const auto text = [&](const char* key) { return text_of(v, key).value_or(""); };
  Json p = Json::object();
  p["chart"] = member(v, "chart");
  const bool range_changed = text("range") != text("range0");
  // The marks are positions in the old range's series list, so a changed range drops them instead
  // of sending both.
  if (range_changed) {
    p["range"] = text("range");
  } else if (const auto marked = removals(v); !marked.empty()) {
    p["removeSeries"] = marked;
  }
  // A new data range would take the category labels with it unless they are sent again.
  if (text("categories") != text("categories0") || (range_changed && !text("categories").empty()))
    p["categories"] = text("categories");
  // Only "chart" is present, so nothing was edited and there is no command to run.
  if (p.size() == 1) return std::nullopt;
  return dump(p);
}

void select_data(SheetApp& app, tk::Ui& ui, Dialog& d, bool& ok, bool& open) {
  range_box(ui, d, "range", "Chart data range:");
  ui.space(6);
  ui.strong("Legend Entries (Series)");
  const Json& names_json = member(json(d.values), "names");
  std::vector<std::string> names;
  if (names_json.is_array()) {
    for (const Json& n : names_json) names.push_back(n.is_string() ? n.get<std::string>() : "");
  }
  std::vector<std::uint64_t> marked = removals(json(d.values));
  // Keeps the unsigned subtraction from wrapping. With three names and one marked, two remain and
  // Remove is enabled; with two marked, one remains and it is disabled, so the last series stays.
  const std::size_t remaining = names.size() > marked.size() ? names.size() - marked.size() : 0;
  const theme::Tokens t = theme::Tokens::get(ui.ctx());
  ui.scroll_area("series", 160, false, [&](tk::Ui& list) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string shown = names[i].empty() ? "Series" + std::to_string(i + 1) : names[i];
      const bool removed = std::find(marked.begin(), marked.end(), i) != marked.end();
      list.push_id(std::to_string(i));
      list.horizontal([&](tk::Ui& row) {
        if (!removed) {
          row.label(shown);
          if (gated_button(row, "Remove", remaining > 1).clicked) marked.push_back(i);
          return;
        }
        const tk::Response r = row.label(shown, t.text_faint);
        const float y = r.rect.center().y;
        row.painter().line({r.rect.left, y}, {r.rect.right, y}, 1, t.text_faint);
        if (row.button("Keep").clicked) std::erase(marked, i);
      });
      list.pop_id();
    }
  });
  // The marks live in the dialog's values between calls, and this must precede select_data_params,
  // which reads them from there.
  json(d.values)["remove"] = marked;
  ui.space(6);
  range_box(ui, d, "categories", "Horizontal (Category) Axis Labels:");
  ok_cancel(ui, ok, open);
  if (!ok) return;
  // Cleared before the command runs, so after an error the page stays open with its edits and OK
  // must be pressed again.
  ok = false;
  const auto params = select_data_params(d);
  if (!params) {
    open = false;
    return;
  }
  const RunResult r = app.run_command("chart.selectData", *params);
  if (const auto* e = std::get_if<std::string>(&r)) {
    app.message = std::make_pair(d.title, clean_error(*e));
    return;
  }
  open = false;
}

}  // namespace cellwright_ui::dialogs
