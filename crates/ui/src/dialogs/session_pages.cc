// Pages about the workbook and the session: the start page, the workbook's scripts, and the
// journal of the commands run so far.

#include <algorithm>

#include "cellwright_ui/app.h"
#include "cellwright_ui/theme.h"
#include "cmd/frame.h"
#include "dialogs/json_value.h"
#include "dialogs/page_parts.h"

namespace cellwright_ui::dialogs {

namespace {

constexpr std::size_t kJournalShown = 500;
// A line is cut here: a whole file opened from base64 is one journal entry of megabytes,
// which no one reads on screen and which would be laid out every frame.
constexpr std::size_t kJournalLineBytes = 2000;

// Secret members anywhere in the parameters show as a mask: the journal keeps none the
// engine recorded, but an entry appended by other means must not put one on screen either.
void mask_secrets(Json& j) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (cellwright_engine::cmd::is_secret_param(it.key())) {
        it.value() = "********";
      } else {
        mask_secrets(it.value());
      }
    }
  } else if (j.is_array()) {
    for (Json& v : j) mask_secrets(v);
  }
}

}  // namespace

void start_page(SheetApp& app, tk::Ui& ui, bool& open) {
  ui.heading("Start a new workbook");
  ui.horizontal(
      [&](tk::Ui& row) {
        if (row.button("Blank workbook").clicked) {
          app.run_or_alert("file.new", "{}");
          open = false;
        }
        const std::pair<const char*, const char*> samples[] = {
            {"budget", "Household Budget"},
            {"sales", "Quarterly Sales Dashboard"},
            {"grades", "Gradebook"}};
        for (const auto& [sample, caption] : samples) {
          if (row.button(caption).clicked) {
            app.run_or_alert("file.new", dump(Json{{"sample", sample}}));
            open = false;
          }
        }
      },
      true);
  ui.separator();
  ui.strong("Recent");
  const std::vector<std::string> recent = app.ui_state.recent;
  for (const std::string& path : recent) {
    ui.push_id(path);
    if (ui.link(path).clicked) {
      app.open_path(path);
      open = false;
    }
    ui.pop_id();
  }
  if (ui.button("Open…").clicked) {
    app.open_dialog("open", "{}");
    open = false;
  }
}

namespace {

std::string macro_line(const Json& item) {
  if (text_of(item, "kind") == "vba") return "\u2014 VBA project (preserved, not run)";
  const Json& steps = member(item, "steps");
  std::uint64_t n = 0;
  if (steps.is_number_unsigned()) {
    n = steps.get<std::uint64_t>();
  } else if (steps.is_number_float()) {
    // 3.0 is a whole number of steps; 2.5 and -1 are none.
    const double x = steps.get<double>();
    if (x >= 0 && x < 1e18 && x == static_cast<double>(static_cast<std::uint64_t>(x)))
      n = static_cast<std::uint64_t>(x);
  }
  return "\u2014 " + std::to_string(n) + " step" + (n == 1 ? "" : "s");
}

}  // namespace

std::string macro_line_text(std::string_view item_json) {
  return macro_line(json(JsonValue::parse(item_json)));
}

void macros(tk::Ui& ui, const Dialog& d) {
  ui.label(
      "Automation in this workbook. Cellwright runs its own scripts; a file's VBA project "
      "is removed when it opens.",
      std::nullopt, std::nullopt, true);
  ui.space(6);
  const tk::Color muted = theme::Tokens::get(ui.ctx()).text_muted;
  const Json* items =
      d.data && json(*d.data).is_array() && !json(*d.data).empty() ? &json(*d.data) : nullptr;
  if (!items) {
    ui.label("This workbook has no scripts or macros.", muted);
    return;
  }
  ui.scroll_area("macros", 300, false, [&](tk::Ui& area) {
    for (std::size_t i = 0; i < items->size(); ++i) {
      const Json& item = (*items)[i];
      area.push_id(std::to_string(i));
      area.horizontal([&](tk::Ui& row) {
        row.label(text_of(item, "name").value_or("(unnamed)"), std::nullopt, bold_font(row.ctx()));
        row.label(macro_line(item), muted);
      });
      area.pop_id();
    }
  });
}

std::string confirm_script_text(const Dialog& d) {
  const std::string name = text_of(json(d.values), "name").value_or("");
  std::uint64_t n = 0;
  if (d.data) {
    const Json& steps = member(json(*d.data), "steps");
    if (steps.is_number_unsigned()) n = steps.get<std::uint64_t>();
  }
  return "The script \"" + name + "\" came with this workbook: it was not written or recorded in " +
         "this session. Its " + std::to_string(n) + " step" + (n == 1 ? "" : "s") +
         " run as if you gave each command yourself, and can change anything in the workbook " +
         "(scripts never open, save or export files). Run it only if you trust where the " +
         "workbook came from.";
}

void confirm_script(tk::Ui& ui, const Dialog& d, bool& ok, bool& open) {
  ui.label(confirm_script_text(d), std::nullopt, std::nullopt, true);
  ok_cancel(ui, ok, open);
}

std::vector<std::string> journal_lines(const cellwright_engine::Session& session) {
  std::vector<std::string> out;
  const auto& journal = session.journal;
  const std::size_t shown = std::min(journal.size(), kJournalShown);
  out.reserve(shown);
  for (std::size_t i = 0; i < shown; ++i) {
    const auto& entry = journal[journal.size() - 1 - i];
    std::string line = entry.id + " ";
    // Only a text that names a secret member needs reading; the rest is already compact JSON.
    if (entry.params.find("assword") == std::string::npos &&
        entry.params.find("\\u") == std::string::npos) {
      line += entry.params;
    } else {
      Json params = json(JsonValue::parse(entry.params));
      mask_secrets(params);
      line += dump(params);
    }
    if (line.size() > kJournalLineBytes) {
      std::size_t cut = kJournalLineBytes;
      while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
      line.resize(cut);
      line += "\u2026";
    }
    out.push_back(std::move(line));
  }
  return out;
}

void journal(SheetApp& app, tk::Ui& ui) {
  const std::vector<std::string> lines = journal_lines(app.session());
  const tk::Font mono = mono_font(ui.ctx());
  ui.scroll_area("journal", 360, false, [&](tk::Ui& area) {
    for (const std::string& line : lines) area.label(line, std::nullopt, mono);
  });
}

}  // namespace cellwright_ui::dialogs
