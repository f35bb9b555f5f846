// The add-in's stored switches: a small JSON object in "pptx-mac-addin.json"
// in the state folder (`connect_ai::state_dir`), which is also the add-in's
// folder, so the overlay's card and the sign-in read the same file. The add-in's on/off switch
// ("enabled") and the offer to convert another add-in's charts ("suggest_tc_convert") are written
// here; every other member ("backend", "toolbar_layout" …) is kept as it is.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_base/result.h"

namespace plv_pptx_mac_helper::settings {

inline constexpr std::string_view kFileName = "pptx-mac-addin.json";
inline constexpr std::string_view kEnabledKey = "enabled";
inline constexpr std::string_view kSuggestKey = "suggest_tc_convert";

// The state file, when the state folder is known.
std::optional<std::filesystem::path> file();
// The state file's text, or none when it is missing, unreadable or too
// large to be ours.
std::optional<std::string> read_text();

// The boolean `key` of a settings text; true for anything but a boolean.
bool read_bool(const std::optional<std::string>& text, std::string_view key);
// Sets `key` to `value` in the file at `path`, keeping its other members.
// A file that exists but cannot be read as a JSON object is refused and
// kept: writing over it would lose what it held.
plv_base::Status save_bool(const std::filesystem::path& path, std::string_view key, bool value);
// save_bool on the state file; a failure is reported on standard error as
// "settings: {}". False when the folder is not known or the write failed.
bool store(std::string_view key, bool value);

// The add-in's on/off switch: read from the file once per process, then
// held in the process-wide flag.
bool enabled();
void set_enabled(bool on);

// Whether the convert button is offered on another add-in's chart (read
// from the file every time), and its store (false when it could not be kept).
bool suggest();
bool set_suggest(bool on);

// A row of the Settings window's General section.
struct Row {
  std::string title, description;
  std::function<bool()> get;
  std::function<void(bool)> set;
};
std::vector<Row> rows();

}  // namespace plv_pptx_mac_helper::settings
