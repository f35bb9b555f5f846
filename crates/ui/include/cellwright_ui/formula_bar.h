#pragma once
// The formula bar with the name box, and the one text editor of a cell entry, shown over the
// edited cell and inside the formula bar.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cellwright_ui/tk.h"

namespace cellwright_ui {
class SheetApp;
}

namespace cellwright_ui::formula_bar {

inline constexpr std::string_view kBarEditorId = "cellwright.formula_bar";
inline constexpr std::string_view kCellEditorId = "cellwright.cell_editor";
inline constexpr std::string_view kNameBoxId = "cellwright.name_box";

void show(SheetApp& app, tk::Ui& ui);

// The editor of the entry in progress in `ui`'s region; does nothing without an entry.
void editor_widget(SheetApp& app, tk::Ui& ui, std::string_view id, const tk::Font& font,
                   bool expanded, float width);

// The worksheet function catalogue, built once.
struct FunctionInfo {
  std::string name, signature, description;
};
const std::vector<FunctionInfo>& function_list();
const std::vector<std::string>& function_names();
const FunctionInfo* function_info(std::string_view name);
std::optional<std::string> function_signature(std::string_view name);
std::optional<std::string> function_description(std::string_view name);

// What the content box shows for the active cell when no entry is in progress: at most its
// first `max_chars` characters, since the box can show no more than its start.
std::string content_text(const SheetApp& app, std::size_t max_chars = 16384);

// The name box's decision for a typed text: jump ("edit.goTo") or name the selection
// ("formulas.defineName"); none when the text is empty or the current address.
std::optional<std::string> name_box_command(const SheetApp& app, std::string_view typed);

}  // namespace cellwright_ui::formula_bar
