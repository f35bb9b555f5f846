/*
 * Keeps the add-in's stored switches in one JSON file and mirrors one of them, the ribbon switch,
 * in a process-wide flag. Reading is lenient: whatever keeps a value from being found counts as
 * on. Saving is strict: it merges one key into the object already there, and refuses when the file
 * exists but cannot be read or parsed as an object. The flag is filled from the file once, before
 * its first use through enabled() or set_enabled().
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <system_error>

#include "plv_base/atomic_file.h"
#include "plv_base/read_file.h"
#include "plv_json/json.h"
#include "plv_pptx_mac_helper/connect_ai.h"
#include "plv_pptx_mac_helper/settings.h"
#include "plv_pptx_ui/enabled.h"

namespace plv_pptx_mac_helper::settings {
namespace {

// The settings file is small; anything larger is not ours.
constexpr std::size_t kMaxBytes = 1u << 20;

plv_json::Limits limits() {
  plv_json::Limits l;
  l.max_bytes = kMaxBytes;
  l.max_depth = 64;
  return l;
}

// Missing and failed stay apart because save_bool may start a new object only when there is no
// file to lose.
enum class Read { text, missing, failed };

Read read_settings(const std::filesystem::path& path, std::string& text, std::string& why) {
  auto read = plv_base::read_file(path.string(), kMaxBytes);
  if (read) {
    text = std::move(read).value();
    return Read::text;
  }
  // Only ENOENT means missing; a file that is there but refused, say for its permissions, must not
  // be replaced by a nearly empty one.
  if (read.error().code == ENOENT) return Read::missing;
  why = read.error().message;
  return Read::failed;
}

std::once_flag loaded;

// Copies the stored switch into the process-wide flag, once.
void load_enabled() {
  std::call_once(loaded, [] { plv_pptx_ui::enabled::set(read_bool(read_text(), kEnabledKey)); });
}

}  // namespace

std::optional<std::filesystem::path> file() {
  auto dir = connect_ai::state_dir();
  if (!dir) return std::nullopt;
  return *dir / std::string(kFileName);
}

std::optional<std::string> read_text() {
  auto path = file();
  if (!path) return std::nullopt;
  std::string text, why;
  if (read_settings(*path, text, why) != Read::text) return std::nullopt;
  return text;
}

// Only a stored JSON false gives false: no text, bad JSON, an absent key and a non-boolean such as
// 0 all give true.
bool read_bool(const std::optional<std::string>& text, std::string_view key) {
  if (!text) return true;
  const plv_json::Value v = plv_json::parse_or(*text, nullptr, limits());
  const plv_json::Value* member = v.is_object() ? plv_json::find(v, key) : nullptr;
  return member && member->is_boolean() ? member->get<bool>() : true;
}

plv_base::Status save_bool(const std::filesystem::path& path, std::string_view key, bool value) {
  std::string text, why;
  plv_json::Value base = plv_json::Value::object();
  switch (read_settings(path, text, why)) {
    case Read::missing:
      break;
    case Read::failed:
      return plv_base::fail(path.string() + " cannot be read (" + why + "); left as it is");
    case Read::text: {
      auto parsed = plv_json::parse(text, limits());
      auto* v = std::get_if<plv_json::Value>(&parsed);
      if (v == nullptr || !v->is_object())
        return plv_base::fail(path.string() + " is not a JSON object; left as it is");
      base = std::move(*v);
    }
  }
  // The other members of base are written back with this one, so keys this code does not know
  // survive.
  base[std::string(key)] = value;
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return plv_base::fail(path.parent_path().string() + ": " + ec.message());
  return plv_base::atomic_file::write(path.string(), plv_json::dump_pretty(base));
}

bool store(std::string_view key, bool value) {
  auto path = file();
  if (!path) return false;
  if (auto saved = save_bool(*path, key, value); !saved) {
    std::cerr << "settings: " << saved.error() << "\n";
    return false;
  }
  return true;
}

bool enabled() {
  load_enabled();
  return plv_pptx_ui::enabled::is_on();
}

void set_enabled(bool on) {
  // Loading first uses up the once_flag; otherwise a later enabled() would load the file's value
  // over the one set here.
  load_enabled();
  plv_pptx_ui::enabled::set(on);
  std::cerr << "ribbon switch: " << plv_pptx_ui::enabled::label("Plotvane", on) << "\n";
  (void)store(kEnabledKey, on);
}

// The getter reads the file again at each call, so a switch whose save failed shows its old value.
std::vector<Row> rows() {
  return {Row{"Convert charts from other add-ins",
              "Show a small button on a selected chart from another add-in that converts it. The "
              "Convert button on the ribbon and the right-click item stay either way.",
              [] { return suggest(); }, [](bool on) { set_suggest(on); }}};
}

}  // namespace plv_pptx_mac_helper::settings
