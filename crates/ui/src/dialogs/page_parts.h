#pragma once
// Pieces several dialog pages draw alike: the fonts of the toolkit's text styles, a button
// that can be shown unavailable, and a value of the map as the text a box edits.

#include <optional>
#include <string>
#include <string_view>

#include "cellwright_ui/tk.h"
#include "dialogs/json_value.h"

namespace cellwright_ui::dialogs {

// The toolkit's named text style ("Monospace", "Small", "Body" …), or `fallback`.
tk::Font text_style(tk::Context& ctx, std::string_view name, tk::Font fallback);
inline tk::Font mono_font(tk::Context& ctx) { return text_style(ctx, "Monospace", {"mono", 12}); }
inline tk::Font small_font(tk::Context& ctx) { return text_style(ctx, "Small", {"ui", 11.5f}); }
// The body text in the bold family, as strong labels draw it.
tk::Font bold_font(tk::Context& ctx);

// Names a button of a page to assistive technology (and so to the control channel's
// "ui.controls"), its caption without the spaces that pad it.
void describe_button(tk::Ui& ui, const tk::Response& r, std::string_view caption);
// A button that, while `enabled` is false, is drawn faded and ignores clicks.
tk::Response gated_button(tk::Ui& ui, std::string_view text, bool enabled);

// A row of a list: a button at least 480 by 20 points, filled while it is the highlighted one.
tk::Response row_button(tk::Ui& ui, const std::string& text, bool selected);

// A value as a text box shows it: a string as it is, the compact JSON of any other value,
// and the empty text for a missing one.
std::string value_text(const Json& map, std::string_view key);

// A single-line box over the value text of `key`; an edit stores the whole text as a string.
tk::Response value_box(tk::Ui& ui, Json& map, std::string_view key, float width);

// A button row laid out like OK and Cancel: `accent` (may be empty) in the place of OK, in
// white on the accent colour, and `plain` in the place of Cancel. Answers (accent clicked,
// plain clicked).
std::pair<bool, bool> button_row(tk::Ui& ui, std::string_view accent, std::string_view plain);

}  // namespace cellwright_ui::dialogs
