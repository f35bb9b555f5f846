#pragma once
// The compact ribbon of data-sheet mode: one row of seven command groups that shrink step by
// step, and fold into pop-up buttons, as the window narrows. Its icons are drawn in code on a
// 24 × 24 design grid so they stay crisp at any scale and follow the light and dark themes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cellwright_ui/ribbon.h"
#include "cellwright_ui/tk.h"

namespace cellwright_ui {
class SheetApp;
}

namespace cellwright_ui::ribbon::ds_ribbon {

// ---- icons

enum class Icon : std::uint8_t {
  Transpose,
  Undo,
  Redo,
  Paste,
  Cut,
  Copy,
  GrowFont,
  ShrinkFont,
  Bold,
  Italic,
  Underline,
  Strikethrough,
  Borders,
  FillColor,
  FontColor,
  AlignTop,
  AlignMiddle,
  AlignBottom,
  AlignLeft,
  AlignCenter,
  AlignRight,
  WrapText,
  ConditionalFormat,
  Accounting,
  Percent,
  Comma,
  MoreDecimals,
  FewerDecimals,
  InsertCells,
  DeleteCells,
  FormatCells,
  AutoSum,
  FillDown,
  Clear,
  SortFilter,
  Find,
  FontGroup,
  CellsGroup,
  Chevron
};
inline constexpr int kIconCount = 39;

// The pen of one icon: design units mapped to the screen and snapped to whole pixels.
class Pen {
 public:
  Pen(tk::Painter& painter, tk::Rect rect, float pixels_per_point, tk::Color ink);
  tk::Vec2 pt(float x, float y) const;
  void line(const std::vector<tk::Vec2>& design);
  void closed(const std::vector<tk::Vec2>& design);
  void path(const std::vector<std::vector<tk::Vec2>>& polylines, bool closed);
  static std::vector<tk::Vec2> arc(float cx, float cy, float r, float a0, float a1);
  void stroke_pts(const std::vector<tk::Vec2>& screen, bool closed, tk::Color colour);
  void rrect(std::optional<tk::Color> fill, float x0, float y0, float x1, float y1, float radius);
  void fill_round(tk::Color colour, float x0, float y0, float x1, float y1);
  void fill_rect(tk::Color colour, float y0, float x1, float y1);
  // Circles drawn straight from design units, without snapping.
  void circle(float cx, float cy, float r);
  void dot(float cx, float cy, float r);

  int stroke_px() const { return stroke_px_; }
  float unit() const { return unit_; }
  tk::Vec2 origin() const { return origin_; }
  tk::Color ink() const { return ink_; }
  tk::Color faded() const;
  // The same square with another stroke (the heavy pen of the bold B).
  Pen with_stroke(int px) const;

 private:
  tk::Painter* painter_;
  tk::Vec2 origin_;
  float unit_ = 1;
  float ppp_ = 1;
  int stroke_px_ = 1;
  tk::Color ink_;
};

// Draws one icon centred in `rect`; `surface` fills the clip of Paste and the front sheet of Copy.
void paint(tk::Painter& painter, float pixels_per_point, tk::Rect rect, Icon icon, tk::Color ink,
           tk::Color surface);
// The icon ink of the theme, at 40 % for a disabled control.
tk::Color ink(tk::Theme theme, bool enabled);

}  // namespace cellwright_ui::ribbon::ds_ribbon

namespace cellwright_ui::ribbon::ds_ribbon {

// ---- controls, groups and levels

enum class Ctl : std::uint8_t {
  Transpose,
  Undo,
  Redo,
  Paste,
  Cut,
  Copy,
  FontName,
  FontSize,
  GrowFont,
  ShrinkFont,
  Bold,
  Italic,
  Underline,
  Strikethrough,
  Borders,
  FillColor,
  FontColor,
  AlignTop,
  AlignMiddle,
  AlignBottom,
  WrapText,
  AlignLeft,
  AlignCenter,
  AlignRight,
  NumberFormat,
  ConditionalFormat,
  Accounting,
  Percent,
  Comma,
  MoreDecimals,
  FewerDecimals,
  Insert,
  Delete,
  Format,
  AutoSum,
  Fill,
  Clear,
  SortFilter,
  FindSelect
};
inline constexpr int kCtlCount = 39;

struct Shape {
  enum class Kind : std::uint8_t { Big, Labeled, Icon, Split, Combo };
  Kind kind = Kind::Icon;
  std::string_view label;       // Big, Labeled
  bool menu = false;            // Labeled, Icon
  float full = 0, compact = 0;  // Combo widths
  std::optional<Icon> icon;
};
Shape shape(Ctl ctl);

enum class Level : std::uint8_t { Full, Compact, Small, Folded };

struct Column {
  std::optional<Ctl> one;              // a single control spanning the group's height
  std::vector<std::vector<Ctl>> rows;  // otherwise its rows
};
struct GroupDef {
  std::string_view name;
  std::vector<Column> columns;
  Icon folded;
};
const std::vector<GroupDef>& groups();
// The fifteen (group index, level) steps that shrink the row, in order.
const std::vector<std::pair<int, Level>>& collapse_steps();

// Text width in points of an already translated label at a size.
using Measure = std::function<float(std::string_view text, float size)>;
float ctl_w(const Measure& m, Ctl ctl, Level level);
float col_w(const Measure& m, const Column& col, Level level);
float group_w(const Measure& m, const GroupDef& def, Level level);
float row_w(const Measure& m, const std::vector<Level>& levels);
// The levels of the seven groups for an available width.
std::vector<Level> levels_for(const Measure& m, float available);

// ---- the drop-downs' contents

// The main ribbon's menu entry: label, command or "dialog:" id, JSON parameters.
using MenuItem = ribbon::MenuItem;
// The item list of a control's drop-down (empty for controls without one).
const std::vector<MenuItem>& menu_of(Ctl ctl);
struct BorderPreset {
  std::string_view label, preset;
};
const std::vector<BorderPreset>& border_presets();
const std::vector<std::string_view>& font_names();
const std::vector<std::string_view>& font_sizes();
const std::vector<std::string_view>& format_categories();
// The parameters "home.fontSize" takes for a typed or chosen size; none when it is no number.
std::optional<std::string> font_size_params(std::string_view text);
// The font size as the box shows it: "11", "10.5".
std::string font_size_text(float size);

// ---- drawing

// The style of the active cell that the controls show.
struct ActiveStyle {
  std::string font_name = "Calibri";
  float font_size = 11;
  bool bold = false, italic = false, strike = false, wrap = false;
  int h_align = 0;  // 0 general, 1 left, 2 center, 3 right
  int v_align = 2;  // 0 top, 1 middle, 2 bottom
  std::string number_format = "General";
};
ActiveStyle active_style(const SheetApp& app);

void show(SheetApp& app, tk::Ui& ui);
void ctl(SheetApp& app, tk::Ui& ui, Ctl ctl, Level level, const ActiveStyle& style);

}  // namespace cellwright_ui::ribbon::ds_ribbon
