// Search Commands: the enabled commands whose label or id holds the query, with their ribbon
// paths; Enter or a click runs the highlighted one.

#include <algorithm>

#include "cellwright_ui/app.h"
#include "cellwright_ui/theme.h"
#include "dialogs/json_value.h"
#include "dialogs/page_parts.h"

namespace cellwright_ui::dialogs {

namespace {

// Counts entries kept, not commands examined. Matches after the fortieth are dropped in the
// session's order, and a narrower query brings them up.
constexpr std::size_t kMaxEntries = 40;

// Changes only A to Z and leaves the bytes of other UTF-8 characters alone, so accented letters
// match only in the same case.
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

std::vector<CommandEntry> command_entries(const SheetApp& app, std::string_view query) {
  const std::string q = ascii_lower(query);
  std::vector<CommandEntry> out;
  for (const auto& c : app.session().commands()) {
    if (out.size() >= kMaxEntries) break;
    if (!c.enabled) continue;
    // An empty query keeps each enabled command.
    if (!q.empty() && ascii_lower(c.label).find(q) == std::string::npos &&
        ascii_lower(c.id).find(q) == std::string::npos)
      continue;
    std::string path;
    // The separator goes between parts only: Home and Font become "Home › Font", and an empty menu
    // gives an empty path.
    for (std::size_t i = 0; i < c.menu.size(); ++i) {
      if (i) path += " \u203a ";
      path += c.menu[i];
    }
    out.push_back({c.id, c.label, std::move(path)});
  }
  return out;
}

void command_search(SheetApp& app, tk::Ui& ui, Dialog& d, bool& ok) {
  ui.text_edit("query", &d.search, 480, 1, false, "Type a command, e.g. freeze, chart, bold…",
               true);
  const std::vector<CommandEntry> entries = command_entries(app, d.search);
  tk::Context& ctx = ui.ctx();
  // The empty case is split off because size() - 1 would wrap around. If typing shrank the list to
  // 3 while d.selected was 12, Down gives min(13, 2) = 2.
  if (ctx.key_pressed(tk::Key::Down))
    d.selected = entries.empty() ? 0 : std::min(d.selected + 1, entries.size() - 1);
  if (ctx.key_pressed(tk::Key::Up) && d.selected > 0) --d.selected;
  ui.scroll_area("commands", 320, false, [&](tk::Ui& list) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      list.push_id(entries[i].id);
      const std::string text = entries[i].label + "    " + entries[i].path;
      const tk::Response r = row_button(list, text, i == d.selected);
      list.tooltip(r, entries[i].id);
      if (r.clicked) {
        d.selected = i;
        ok = true;
      }
      list.pop_id();
    }
  });
  if (ctx.key_pressed(tk::Key::Enter)) ok = true;
  // Runs after the loop, so a click and Enter share one path. The bound covers an empty list or an
  // outdated index, where nothing runs.
  if (ok && d.selected < entries.size()) app.run_or_alert(entries[d.selected].id, "{}");
}

}  // namespace cellwright_ui::dialogs
