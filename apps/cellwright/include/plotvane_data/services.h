#pragma once
// The host services of the desktop application: file panels (zenity, started with an
// argument list, never through a shell), the link opener (xdg-open with the link as its one
// argument), the system clipboard (an X11 selection owner of our own with plain text and
// HTML) and the printing hooks.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cellwright_ui/app.h"
#include "plv_base/result.h"

namespace plotvane_data {

cellwright_ui::Services services();

// A file-type filter of a panel: its label and extensions.
struct PanelFilter {
  std::string label;
  std::vector<std::string> extensions;
  friend bool operator==(const PanelFilter&, const PanelFilter&) = default;
};

// The save panel's suggested file name and filters for a document's display title.
struct SaveSuggestion {
  std::string file_name;
  std::vector<PanelFilter> filters;
};
SaveSuggestion save_suggestion(std::string_view title);
std::vector<PanelFilter> open_filters();
PanelFilter picture_filter();

// zenity's arguments for an open panel, or a save panel with a suggested name.
std::vector<std::string> panel_args(const std::vector<PanelFilter>& filters,
                                    const std::optional<std::string>& save_as);

// Runs a panel program and gives the chosen path; none when cancelled, when the program is
// missing, or when the application is asked to quit meanwhile (the panel is then killed).
// WHILE_OPEN, when given and set, is called every 50 ms of the wait; its true asks to quit.
std::optional<std::string> run_panel(const std::string& program,
                                     const std::vector<std::string>& args,
                                     const std::function<bool()>* while_open = nullptr);

// Opens a web or mail link with the system's opener; logs and ignores anything else.
void open_link(const std::string& text);

// Starts a program with these arguments, not waited for by the caller (a thread reaps it);
// the system's error text when it cannot start. (Not plv_base::Status: Xlib
// defines "Status" as a macro.)
plv_base::Result<void, std::string> spawn_detached(const std::string& program,
                                                   const std::vector<std::string>& args);

}  // namespace plotvane_data
