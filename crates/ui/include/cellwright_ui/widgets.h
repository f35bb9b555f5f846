#pragma once
// The window's shared hand-drawn widgets: ribbon buttons, the committed text field, the
// colour palette, the notice bar, the message box and the toast.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cellwright_ui/tk.h"

namespace cellwright_ui {
class SheetApp;
}

namespace cellwright_ui::widgets {

tk::Response big_button(tk::Ui& ui, int icon, std::string_view label, std::string_view tooltip,
                        bool drop_down);
tk::Response small_button(tk::Ui& ui, int icon, std::string_view label, std::string_view tooltip,
                          bool drop_down);
tk::Response icon_button(tk::Ui& ui, int icon, tk::Color color, std::string_view tooltip,
                         float width, float height);
// (main part clicked, the arrow part's response)
std::pair<bool, tk::Response> split_button(tk::Ui& ui, int icon, std::optional<tk::Color> bar,
                                           std::string_view tooltip);
tk::Response toggle_button(tk::Ui& ui, int icon, bool on, std::string_view tooltip);
// A single-line field that gives its text only when editing ends (Enter or leaving it).
std::optional<std::string> committed_text(tk::Ui& ui, const std::string& id,
                                          const std::string& current,
                                          std::optional<float> width = {});

// The interface language kept in the context's memory, English when none.
std::string tr(tk::Context& ctx, std::string_view key);

// The palette of a colour drop-down: "#RRGGBB" or "none".
std::optional<std::string> color_palette(tk::Ui& ui,
                                         const std::array<std::uint32_t, 12>& theme_colors,
                                         std::string_view none_label);
void notice_bar(SheetApp& app, tk::Context& ctx);
void message_box(SheetApp& app, tk::Context& ctx);
void toast(SheetApp& app, tk::Context& ctx);
// The question before a link from a file opens.
void link_prompt(SheetApp& app, tk::Context& ctx);

}  // namespace cellwright_ui::widgets
