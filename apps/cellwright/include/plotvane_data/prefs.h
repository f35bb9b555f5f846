#pragma once
// The preference folder and its two files: "ui.json" (the window's interface preferences)
// and "prefs.json" (the session's user preferences), read leniently at start-up and written
// when the application quits.

#include <filesystem>
#include <optional>
#include <string>

namespace cellwright_ui {
class SheetApp;
}

namespace plotvane_data {

// $HOME/Library/Application Support/Cellwright; none without HOME.
std::optional<std::filesystem::path> config_dir();
// True unless CELLWRIGHT_NO_PREFS is set (to anything, the empty text too).
bool prefs_enabled();
// Start-up: the system language and theme first, then what the files hold where they are
// usable. Unusable files are ignored without a word.
void read_prefs(cellwright_ui::SheetApp& app);
// Writes both files pretty-printed; failures are ignored.
void save_prefs(const cellwright_ui::SheetApp& app);
// Replaces a file by writing a temporary file beside it and renaming it over the target, so
// a crash never leaves a half-written file; false on failure.
bool replace_file(const std::filesystem::path& target, std::string_view bytes);

}  // namespace plotvane_data
