#pragma once
// The ribbon and the custom title bar: the tab row with its contextual tabs and collapse, the
// body of the current tab, the shared pieces every tab is built from (group separators, menu
// lists, key tip badges, combo boxes) and the command shortcuts.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cellwright_model/style.h"

namespace cellwright_ui {
class SheetApp;
}
namespace cellwright_model::workbook {
class Workbook;
}
namespace cellwright_ui::tk {
class Ui;
struct Rect;
struct Response;
enum class Key : std::uint8_t;
}  // namespace cellwright_ui::tk

namespace cellwright_ui::ribbon {

// ---- the frame

void show(SheetApp& app, tk::Ui& ui);
void title_bar(SheetApp& app, tk::Ui& ui);
// The standard tabs, always shown in this order.
inline constexpr std::array<std::string_view, 6> kStandardTabs = {"Home", "Insert", "Formulas",
                                                                  "Data", "Review", "View"};
// "Table Design", "Chart Design", "Header & Footer", as far as their subject is there now.
std::vector<std::string> contextual_tabs(const SheetApp& app);
void file_menu(SheetApp& app, tk::Ui& ui);
// Panel heights: collapsed to the tab row, expanded, and expanded without a tab row.
inline constexpr float kCollapsedHeight = 34;
inline constexpr float kExpandedHeight = 126;
inline constexpr float kNoTabRowHeight = 98;
// The window's own title bar above the ribbon.
inline constexpr float kTitleBarHeight = 28;
float panel_height(const SheetApp& app);

// ---- shared controls

// One entry of a menu list: a command id, "dialog:" and a dialog id, or "edit.paste"; the
// label "-" is a separator. `params` is the JSON text passed when the entry is chosen.
struct MenuItem {
  std::string_view label;
  std::string_view id;
  std::string_view params = "{}";
};

// A group separator: 13 × 72 with a vertical line inset 6 at both ends.
void sep(tk::Ui& ui);
// The entries inside an open pop-up menu; the chosen one runs in the frame it is clicked.
void menu_items(SheetApp& app, tk::Ui& ui, std::span<const MenuItem> items);
// Runs one entry as a menu would.
void run_item(SheetApp& app, const MenuItem& item);
// A key tip badge centred on (x, y), showing the keys of `sequence` still to type.
void keytip(SheetApp& app, tk::Ui& ui, std::string_view sequence, float x, float y);
// The badge of the control with this id, at its bottom centre.
void control_keytip(SheetApp& app, tk::Ui& ui, const tk::Response& r, std::string_view id);
// The badge of a button opening a menu whose entries have these ids.
void anchor_keytip(SheetApp& app, tk::Ui& ui, const tk::Response& r,
                   const std::vector<std::string_view>& ids);
// One badge per group level under a button (the entries of its drop-down).
void group_keytips(SheetApp& app, tk::Ui& ui, const tk::Response& r,
                   const std::vector<std::string_view>& ids);
// The active workbook's theme colours (the default theme's without one).
std::array<std::uint32_t, 12> theme_colors(const SheetApp& app);
// The remembered colour text as a swatch colour; none when it does not parse or resolve.
std::optional<std::array<std::uint8_t, 3>> swatch_of(std::string_view text);
// A drop-down's open state this frame: forced open (by its key tip), toggled by a click on
// its button, else as the toolkit remembers it.
void toggle_popup(tk::Ui& ui, const std::string& id, bool clicked, bool forced);
// Whether the pending drop-down target names this control; consumes it when it does.
bool take_dropdown(SheetApp& app, std::string_view id);

// ---- combo boxes

// The active cell's style (the default style without a workbook or sheet).
cellwright_model::style::Style active_style(const SheetApp& app);

struct ComboResult {
  enum class Kind : std::uint8_t { None, Picked, Typed };
  Kind kind = Kind::None;
  std::string text;  // Picked: the item's value; Typed: the trimmed filter text
};
// The drop-down of a combo box under `anchor`: a filter field over the entries (value,
// label), Up, Down and Enter to walk and pick. `open_now` forces it open this frame.
ComboResult editable_combo(tk::Ui& ui, const tk::Response& anchor, const std::string& salt,
                           const std::string& current,
                           const std::vector<std::pair<std::string, std::string>>& entries,
                           bool open_now = false);
void font_combo(SheetApp& app, tk::Ui& ui, const std::string& font_name);
void size_combo(SheetApp& app, tk::Ui& ui, float size);
void number_combo(SheetApp& app, tk::Ui& ui, const cellwright_model::style::Style& style);
// The box's text for a size: "11", "10.5".
std::string size_text(float size);
// The parameters of "home.fontSize" for a typed or picked size; none when it is no number.
std::optional<std::string> size_params(std::string_view text);

// ---- tabs

void home(SheetApp& app, tk::Ui& ui);
void insert(SheetApp& app, tk::Ui& ui);
// Inserts the first recommended chart for the selection and selects it, as the Recommended
// Charts button and its key tip both do.
void recommended_chart(SheetApp& app);
void formulas(SheetApp& app, tk::Ui& ui);
// The functions of one category of the engine's list, as a menu's content.
void function_menu(SheetApp& app, tk::Ui& ui, std::string_view category);
// The content of the Conditional Formatting drop-down, drawn every frame while it is open.
void cf_menu(SheetApp& app, tk::Ui& ui);
// The table style gallery; a choice runs `command` with {"style": name}.
void table_gallery(SheetApp& app, tk::Ui& ui, std::string_view command);
// One table style's preview: header, stripes and rules from the workbook's theme.
void paint_table_swatch(tk::Ui& ui, tk::Rect rect,
                        const cellwright_model::workbook::Workbook& workbook,
                        std::string_view name);
// The cell style gallery; a choice runs "home.cellStyle" with {"name": name}.
void cell_style_gallery(SheetApp& app, tk::Ui& ui);
void data(SheetApp& app, tk::Ui& ui);
void review(SheetApp& app, tk::Ui& ui);
void view(SheetApp& app, tk::Ui& ui);
// The contextual tabs; each draws nothing while its chart or table is gone.
void chart_design(SheetApp& app, tk::Ui& ui);
void table_design(SheetApp& app, tk::Ui& ui);

// ---- shortcuts

// The command shortcuts (a key held with the command key that nothing else took).
void shortcut(SheetApp& app, tk::Key key, bool shift);
// 0 when every range of the selection is whole columns, 1 when every range is whole rows (or
// there is none), 2 otherwise.
int whole_lines(const SheetApp& app);

}  // namespace cellwright_ui::ribbon
