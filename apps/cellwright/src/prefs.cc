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

namespace plotvane_data {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> read_small(const fs::path& p, std::size_t limit) {
  std::error_code ec;
  const auto size = fs::file_size(p, ec);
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

bool prefs_enabled() { return std::getenv("CELLWRIGHT_NO_PREFS") == nullptr; }

void read_prefs(cellwright_ui::SheetApp& app) {
  using cellwright_ui::i18n::Language;
  const Language system = Language::system();
  app.ui_state.language = system;
  app.ui_state.system_theme = true;
  const auto dir = config_dir();
  if (!dir) return;
  if (auto text = read_small(*dir / "ui.json", cellwright_ui::kMaxUiJsonBytes)) {
    auto read = cellwright_ui::read_ui_state(*text);
    if (auto* st = std::get_if<cellwright_ui::UiState>(&read)) {
      st->language = cellwright_ui::i18n::saved_language(*text).value_or(system);
      app.ui_state = std::move(*st);
    }
  }
  if (auto text = read_small(*dir / "prefs.json", cellwright_engine::kMaxPrefsBytes)) {
    auto read = cellwright_engine::read_prefs(*text);
    if (auto* p = std::get_if<cellwright_engine::Prefs>(&read)) app.session().prefs = std::move(*p);
  }
}

bool replace_file(const fs::path& target, std::string_view bytes) {
  fs::path tmp = target;
  tmp += ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = std::rename(tmp.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

void save_prefs(const cellwright_ui::SheetApp& app) {
  if (!prefs_enabled()) return;
  const auto dir = config_dir();
  if (!dir) return;
  std::error_code ec;
  fs::create_directories(*dir, ec);
  (void)replace_file(*dir / "ui.json", pretty(app.ui_state.to_json()));
  (void)replace_file(*dir / "prefs.json", pretty(app.session().prefs.serialize()));
}

}  // namespace plotvane_data
