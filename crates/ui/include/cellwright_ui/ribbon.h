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
// A drop-down list under `anchor`: entries (value, label); the chosen entry's value.
std::optional<std::string> editable_combo(
    tk::Ui& ui, const tk::Response& anchor, const std::string& salt, const std::string& current,
    const std::vector<std::pair<std::string, std::string>>& entries);

// The command shortcuts (a key held with the command key that nothing else took).
void shortcut(SheetApp& app, tk::Key key, bool shift);
// 0 when every range of the selection is whole columns, 1 when every range is whole rows (or
// there is none), 2 otherwise.
int whole_lines(const SheetApp& app);

}  // namespace cellwright_ui::ribbon
