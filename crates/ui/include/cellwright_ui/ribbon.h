#pragma once
// The ribbon and the custom title bar. The ribbon work fills them in; the shell gives them
// their place in the frame.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cellwright_ui {
class SheetApp;
}
namespace cellwright_ui::tk {
class Ui;
struct Response;
enum class Key : std::uint8_t;
}  // namespace cellwright_ui::tk

namespace cellwright_ui::ribbon {

void show(SheetApp& app, tk::Ui& ui);
void title_bar(SheetApp& app, tk::Ui& ui);
// What a combo box's drop-down gave this frame: an item picked (its key; typing an item's
// whole label, in any case, and Enter picks it too), or other text typed into its field and
// committed with Enter (trimmed, never empty).
struct ComboChoice {
  enum class Kind : std::uint8_t { Chosen, Typed };
  Kind kind = Kind::Chosen;
  std::string text;
  friend bool operator==(const ComboChoice&, const ComboChoice&) = default;
};
// The drop-down of a combo box under its face `anchor`: a text field that filters the
// entries (key, label), then the entries with the current key highlighted. A click on the
// face opens it, and so does `open_now`.
std::optional<ComboChoice> editable_combo(
    tk::Ui& ui, const tk::Response& anchor, const std::string& salt, const std::string& current,
    const std::vector<std::pair<std::string, std::string>>& entries, bool open_now = false);

// The command shortcuts (a key held with the command key that nothing else took).
void shortcut(SheetApp& app, tk::Key key, bool shift);
// 0 when every range of the selection is whole columns, 1 when every range is whole rows (or
// there is none), 2 otherwise.
int whole_lines(const SheetApp& app);

}  // namespace cellwright_ui::ribbon
