/*
 * Loads and saves the window state and the session's preferences as two JSON files in a folder
 * under HOME. Reading starts from the system's language and theme and then takes each file on its
 * own, so a missing, oversized or rejected one does not stop the other. Saving prepares the folder
 * first and then replaces the files one after the other; a failed write is not reported to the
 * caller.
 */
#include "plotvane_data/prefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cellwright_engine/prefs.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/i18n.h"
#include "plotvane_data/logging.h"
#include "plv_base/atomic_file.h"

namespace plotvane_data {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> read_small(const fs::path& p, std::size_t limit) {
  std::error_code ec;
  const auto size = fs::file_size(p, ec);
  // A missing file ends here too, through the error code; a file of exactly limit bytes still
  // passes.
  if (ec || size > limit) return std::nullopt;
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The compact text pretty-printed with two spaces, its key order kept.
std::string pretty(const std::string& compact) {
  return nlohmann::ordered_json::parse(compact).dump(2) + "\n";
}

}  // namespace

std::optional<fs::path> config_dir() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return std::nullopt;
  return fs::path(home) / "Library" / "Application Support" / "Cellwright";
}

// Presence alone counts, so a variable set to empty text switches saving off as well.
bool prefs_enabled() { return std::getenv("CELLWRIGHT_NO_PREFS") == nullptr; }

void read_prefs(cellwright_ui::SheetApp& app) {
  using cellwright_ui::i18n::Language;
  const Language system = Language::system();
  // Set before the folder is looked up, so these values stand when HOME is unset or ui.json is
  // unusable.
  app.ui_state.language = system;
  app.ui_state.system_theme = true;
  const auto dir = config_dir();
  if (!dir) return;
  if (auto text = read_small(*dir / "ui.json", cellwright_ui::kMaxUiJsonBytes)) {
    auto read = cellwright_ui::read_ui_state(*text);
    if (auto* st = std::get_if<cellwright_ui::UiState>(&read)) {
      st->language = cellwright_ui::i18n::saved_language(*text).value_or(system);
      // The whole state is replaced, so an accepted file without systemTheme turns the system
      // theme off.
      app.ui_state = std::move(*st);
    }
  }
  if (auto text = read_small(*dir / "prefs.json", cellwright_engine::kMaxPrefsBytes)) {
    auto read = cellwright_engine::read_prefs(*text);
    if (auto* p = std::get_if<cellwright_engine::Prefs>(&read)) app.session().prefs = std::move(*p);
  }
}

bool replace_file(const fs::path& target, std::string_view bytes) {
  // Flushed before it is renamed over the old file, so a crash leaves one whole file or the
  // other, and the user's alone whatever mode an older file had.
  plv_base::atomic_file::Options options;
  options.infix = ".cwtmp.";
  options.mode = 0600;
  options.keep_mode = false;
  const plv_base::Status written = plv_base::atomic_file::write(target.string(), bytes, options);
  return written.ok();
}

void save_prefs(const cellwright_ui::SheetApp& app) {
  if (!prefs_enabled()) return;
  const auto dir = config_dir();
  if (!dir) return;
  // Must come before both writes: it leaves the folder with mode 0700, and a true result ends the
  // save with neither file touched.
  if (logging::private_folder(*dir)) return;
  (void)replace_file(*dir / "ui.json", pretty(app.ui_state.to_json()));
  (void)replace_file(*dir / "prefs.json", pretty(app.session().prefs.serialize()));
}

}  // namespace plotvane_data
