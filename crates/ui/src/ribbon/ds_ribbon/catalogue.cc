// The data-sheet ribbon's catalogue: its 39 controls, seven groups, the collapse steps and the
// widths they are measured by, and the lists its drop-downs offer. Pure data and arithmetic,
// so the collapse can be computed (and tested) without drawing.

#include <charconv>
#include <cmath>

#include "cellwright_ui/ribbon/ds_ribbon.h"
#include "plv_base/number_text.h"
#include "plv_base/utf8.h"

namespace cellwright_ui::ribbon::ds_ribbon {

namespace {

using K = Shape::Kind;

// The initialisers here follow the order kind, label, menu, full, compact, icon. big leaves both
// widths at 0 because ctl_w measures its label instead.
Shape big(std::string_view label, Icon icon) { return {K::Big, label, false, 0, 0, icon}; }
Shape labeled(std::string_view label, bool menu, Icon icon) {
  return {K::Labeled, label, menu, 0, 0, icon};
}
Shape icon_only(Icon icon, bool menu = false) { return {K::Icon, {}, menu, 0, 0, icon}; }
Shape split(Icon icon) { return {K::Split, {}, false, 0, 0, icon}; }
// The one kind with fixed widths of its own and no icon: full applies at Level::Full and compact
// at the other levels.
Shape combo(float full, float compact) {
  return {K::Combo, {}, false, full, compact, std::nullopt};
}

// Rounds up, never down, so a control is not narrower than its measured text: 61.2 becomes 62.
float ceil_points(float v) { return std::ceil(v); }

}  // namespace

// ctl_w takes its widths from here, so a changed kind, label or menu flag also moves the point at
// which the ribbon collapses. A value outside the cases gets a default Shape.
Shape shape(Ctl c) {
  switch (c) {
    case Ctl::Transpose:
      return big("Transpose", Icon::Transpose);
    case Ctl::Undo:
      return labeled("Undo", false, Icon::Undo);
    case Ctl::Redo:
      return labeled("Redo", false, Icon::Redo);
    case Ctl::Paste:
      return big("Paste", Icon::Paste);
    case Ctl::Cut:
      return labeled("Cut", false, Icon::Cut);
    case Ctl::Copy:
      return labeled("Copy", false, Icon::Copy);
    case Ctl::FontName:
      return combo(132, 92);
    case Ctl::FontSize:
      return combo(50, 50);
    case Ctl::GrowFont:
      return icon_only(Icon::GrowFont);
    case Ctl::ShrinkFont:
      return icon_only(Icon::ShrinkFont);
    case Ctl::Bold:
      return icon_only(Icon::Bold);
    case Ctl::Italic:
      return icon_only(Icon::Italic);
    case Ctl::Underline:
      return split(Icon::Underline);
    case Ctl::Strikethrough:
      return icon_only(Icon::Strikethrough);
    case Ctl::Borders:
      return split(Icon::Borders);
    case Ctl::FillColor:
      return split(Icon::FillColor);
    case Ctl::FontColor:
      return split(Icon::FontColor);
    case Ctl::AlignTop:
      return icon_only(Icon::AlignTop);
    case Ctl::AlignMiddle:
      return icon_only(Icon::AlignMiddle);
    case Ctl::AlignBottom:
      return icon_only(Icon::AlignBottom);
    case Ctl::WrapText:
      return labeled("Wrap Text", false, Icon::WrapText);
    case Ctl::AlignLeft:
      return icon_only(Icon::AlignLeft);
    case Ctl::AlignCenter:
      return icon_only(Icon::AlignCenter);
    case Ctl::AlignRight:
      return icon_only(Icon::AlignRight);
    case Ctl::NumberFormat:
      return combo(120, 92);
    case Ctl::ConditionalFormat:
      return icon_only(Icon::ConditionalFormat, true);
    case Ctl::Accounting:
      return split(Icon::Accounting);
    case Ctl::Percent:
      return icon_only(Icon::Percent);
    case Ctl::Comma:
      return icon_only(Icon::Comma);
    case Ctl::MoreDecimals:
      return icon_only(Icon::MoreDecimals);
    case Ctl::FewerDecimals:
      return icon_only(Icon::FewerDecimals);
    case Ctl::Insert:
      return labeled("Insert", true, Icon::InsertCells);
    case Ctl::Delete:
      return labeled("Delete", true, Icon::DeleteCells);
    case Ctl::Format:
      return labeled("Format", true, Icon::FormatCells);
    case Ctl::AutoSum:
      return labeled("AutoSum", true, Icon::AutoSum);
    case Ctl::Fill:
      return labeled("Fill", true, Icon::FillDown);
    case Ctl::Clear:
      return labeled("Clear", true, Icon::Clear);
    case Ctl::SortFilter:
      return labeled("Sort & Filter", true, Icon::SortFilter);
    case Ctl::FindSelect:
      return labeled("Find", true, Icon::Find);
  }
  return {};
}

// A group's position is its identity: collapse_steps names groups by index, and row_w pairs each
// with the level at the same index. Data is 0 and Editing is 6, so inserting or reordering groups
// means renumbering the steps. A column holds either one control or stacked rows.
const std::vector<GroupDef>& groups() {
  using C = Ctl;
  static const std::vector<GroupDef> kGroups = {
      {"Data", {{C::Transpose, {}}, {std::nullopt, {{C::Undo}, {C::Redo}}}}, Icon::Transpose},
      {"Clipboard", {{C::Paste, {}}, {std::nullopt, {{C::Cut}, {C::Copy}}}}, Icon::Paste},
      {"Font",
       {{std::nullopt,
         {{C::FontName, C::FontSize, C::GrowFont, C::ShrinkFont},
          {C::Bold, C::Italic, C::Underline, C::Strikethrough, C::Borders, C::FillColor,
           C::FontColor}}}},
       Icon::FontGroup},
      {"Alignment",
       {{std::nullopt,
         {{C::AlignTop, C::AlignMiddle, C::AlignBottom, C::WrapText},
          {C::AlignLeft, C::AlignCenter, C::AlignRight}}}},
       Icon::AlignLeft},
      {"Number",
       {{std::nullopt,
         {{C::NumberFormat, C::ConditionalFormat},
          {C::Accounting, C::Percent, C::Comma, C::MoreDecimals, C::FewerDecimals}}}},
       Icon::Percent},
      {"Cells", {{std::nullopt, {{C::Insert, C::Delete}, {C::Format}}}}, Icon::CellsGroup},
      {"Editing",
       {{std::nullopt, {{C::AutoSum, C::Fill, C::Clear}, {C::SortFilter, C::FindSelect}}}},
       Icon::Find},
  };
  return kGroups;
}

// levels_for applies these from the front, and a later step for the same group replaces the
// earlier one: Clipboard, index 1, goes from Compact to Small to Folded. Small differs from
// Compact only for Big controls, so just Data and Clipboard, which hold Transpose and Paste, have
// a Small step.
const std::vector<std::pair<int, Level>>& collapse_steps() {
  // Editing and Cells give way first; Data never folds and Font folds last.
  static const std::vector<std::pair<int, Level>> kSteps = {
      {6, Level::Compact}, {5, Level::Compact}, {3, Level::Compact}, {2, Level::Compact},
      {4, Level::Compact}, {1, Level::Compact}, {0, Level::Compact}, {6, Level::Folded},
      {5, Level::Folded},  {4, Level::Folded},  {3, Level::Folded},  {1, Level::Small},
      {0, Level::Small},   {1, Level::Folded},  {2, Level::Folded}};
  return kSteps;
}

// A Labeled control loses its text at any level but Full. With a label measuring 30, it takes 30 +
// 28 + 7 = 65 at Full, or 77 with a menu, and then 26 or 36. A Big one keeps its label through
// Compact and drops to 26 at Small. Icon and Split widths do not depend on the level.
float ctl_w(const Measure& m, Ctl c, Level level) {
  const Shape s = shape(c);
  switch (s.kind) {
    case K::Big:
      if (level == Level::Full || level == Level::Compact)
        return ceil_points(std::max(m(s.label, 11.5f) + 14, 44.0f));
      return 26;
    case K::Labeled:
      if (level == Level::Full) return ceil_points(m(s.label, 12) + 28 + 7 + (s.menu ? 12 : 0));
      return s.menu ? 36 : 26;
    case K::Icon:
      return s.menu ? 36 : 26;
    case K::Split:
      return 36;
    case K::Combo:
      return level == Level::Full ? s.full : s.compact;
  }
  return 26;
}

// The widest row sets the width, with a gap of 2 between controls. Font at Full has rows of 132 +
// 50 + 26 + 26 + 6 = 240 and 234. At Compact the first shrinks to 200, so the second now decides,
// and the column gives up only 6.
float col_w(const Measure& m, const Column& col, Level level) {
  if (col.one) return ctl_w(m, *col.one, level);
  float widest = 0;
  for (const auto& row : col.rows) {
    float w = 0;
    for (std::size_t i = 0; i < row.size(); ++i) w += ctl_w(m, row[i], level) + (i ? 2 : 0);
    widest = std::max(widest, w);
  }
  return widest;
}

namespace {
// Adds a gap of 6 between columns, none before the first. Not meant for Folded, which group_w
// answers before calling this.
float content_w(const Measure& m, const GroupDef& def, Level level) {
  float w = 0;
  for (std::size_t i = 0; i < def.columns.size(); ++i)
    w += col_w(m, def.columns[i], level) + (i ? 6 : 0);
  return w;
}
}  // namespace

// A folded group is one button, as wide as its name plus 14 but at least 44. Otherwise the group
// takes the larger of its contents and its caption plus 8, so a long name can stop a narrower
// level from saving anything.
float group_w(const Measure& m, const GroupDef& def, Level level) {
  if (level == Level::Folded) return ceil_points(std::max(m(def.name, 11.5f) + 14, 44.0f));
  return std::max(content_w(m, def, level), m(def.name, 10.5f) + 8);
}

// levels must have an entry for each group, as it is indexed without a check.
float row_w(const Measure& m, const std::vector<Level>& levels) {
  float w = 0;
  const auto& gs = groups();
  for (std::size_t i = 0; i < gs.size(); ++i) {
    // The gap belongs to the group on its right: 9 before a folded one, 17 before any other. Seven
    // unfolded groups have six gaps, 102 in all.
    if (i) w += levels[i] == Level::Folded ? 9 : 17;
    w += group_w(m, gs[i], levels[i]);
  }
  return w;
}

// Starts with everything at Full and takes steps until the row fits, so the result is the shortest
// run of steps that does. If the row is still too wide after the last step, the most collapsed
// layout is returned anyway; the caller cannot tell from the levels alone.
std::vector<Level> levels_for(const Measure& m, float available) {
  std::vector<Level> levels(groups().size(), Level::Full);
  for (const auto& [group, level] : collapse_steps()) {
    // The width is measured anew before each step, so a row that already fits is left untouched
    // and an exact fit counts as fitting.
    if (row_w(m, levels) <= available) break;
    levels[group] = level;
  }
  return levels;
}

// The lists are static, so the returned references stay valid for the rest of the run. A control
// without a list gets the empty kNone. That includes AutoSum and ConditionalFormat, although their
// shapes set the menu flag, so an empty list does not mean a control has no menu.
const std::vector<MenuItem>& menu_of(Ctl c) {
  static const std::vector<MenuItem> kNone;
  static const std::vector<MenuItem> kInsert = {{"Insert Cells…", "dialog:insertCells"},
                                                {"Insert Sheet Rows", "home.insertRows"},
                                                {"Insert Sheet Columns", "home.insertColumns"}};
  static const std::vector<MenuItem> kDelete = {{"Delete Cells…", "dialog:deleteCells"},
                                                {"Delete Sheet Rows", "home.deleteRows"},
                                                {"Delete Sheet Columns", "home.deleteColumns"}};
  // A label of "-" marks a separator, which menu_items draws as a line before it looks at the id
  // or the parameters.
  static const std::vector<MenuItem> kFormat = {{"Row Height…", "dialog:rowHeight"},
                                                {"AutoFit Row Height", "home.autofitRowHeight"},
                                                {"Column Width…", "dialog:columnWidth"},
                                                {"AutoFit Column Width", "home.autofitColumnWidth"},
                                                {"-", "", "null"},
                                                {"Format Cells…", "dialog:formatCells"}};
  static const std::vector<MenuItem> kFill = {{"Down", "edit.fillDown"},
                                              {"Right", "edit.fillRight"},
                                              {"Up", "edit.fillUp"},
                                              {"Left", "edit.fillLeft"},
                                              {"Series…", "dialog:series"}};
  static const std::vector<MenuItem> kClear = {{"Clear All", "edit.clearAll"},
                                               {"Clear Formats", "edit.clearFormats"},
                                               {"Clear Contents", "edit.clearContents"}};
  static const std::vector<MenuItem> kSort = {{"Sort A to Z", "data.sortAscending"},
                                              {"Sort Z to A", "data.sortDescending"},
                                              {"Custom Sort…", "dialog:sort"},
                                              {"-", "", "null"},
                                              {"Filter", "data.filter"},
                                              {"Clear", "data.clearFilter"},
                                              {"Reapply", "data.reapply"}};
  // Find and Replace open the same dialog and differ only in the replace parameter.
  static const std::vector<MenuItem> kFind = {{"Find…", "dialog:find"},
                                              {"Replace…", "dialog:find", R"({"replace":true})"},
                                              {"Go To…", "dialog:goTo"}};
  // Both entries run one command; the style parameter tells single from double.
  static const std::vector<MenuItem> kUnderline = {
      {"Underline", "home.underline", R"({"style":"single"})"},
      {"Double Underline", "home.underline", R"({"style":"double"})"}};
  // The accounting codes, each with its own quotes and backslashes.
  static const std::vector<MenuItem> kAccounting = {
      {"$ English (United States)", "home.numberFormat",
       R"J({"code":"_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)"})J"},
      {"£ English (United Kingdom)", "home.numberFormat",
       R"J({"code":"_-[$£-809]* #,##0.00_-;-[$£-809]* #,##0.00_-;_-[$£-809]* \"-\"??_-;_-@_-"})J"},
      {"€ Euro", "home.numberFormat",
       R"J({"code":"_-[$€-x-euro2] * #,##0.00_-;-[$€-x-euro2] * #,##0.00_-;_-[$€-x-euro2] * \"-\"??_-;_-@_-"})J"},
      {"¥ Japanese", "home.numberFormat",
       R"J({"code":"_-[$¥-411]* #,##0_-;-[$¥-411]* #,##0_-;_-[$¥-411]* \"-\"_-;_-@_-"})J"},
      {"-", "", "null"},
      {"More Accounting Formats…", "dialog:formatCells", R"({"tab":"Number"})"}};
  switch (c) {
    case Ctl::Insert:
      return kInsert;
    case Ctl::Delete:
      return kDelete;
    case Ctl::Format:
      return kFormat;
    case Ctl::Fill:
      return kFill;
    case Ctl::Clear:
      return kClear;
    case Ctl::SortFilter:
      return kSort;
    case Ctl::FindSelect:
      return kFind;
    case Ctl::Underline:
      return kUnderline;
    // These entries hold JSON in raw strings with J as delimiter, because the dollar code itself
    // contains a closing parenthesis followed by a quote, which would end a plain raw string
    // early.
    case Ctl::Accounting:
      return kAccounting;
    default:
      return kNone;
  }
}

const std::vector<BorderPreset>& border_presets() {
  static const std::vector<BorderPreset> kPresets = {
      {"Bottom Border", "bottom"},
      {"Top Border", "top"},
      {"Left Border", "left"},
      {"Right Border", "right"},
      {"No Border", "none"},
      {"All Borders", "all"},
      {"Outside Borders", "outside"},
      {"Thick Outside Borders", "thickOutside"},
      {"Bottom Double Border", "doubleBottom"},
      {"Thick Bottom Border", "thickBottom"},
      {"Top and Bottom Border", "topBottom"},
      {"Top and Thick Bottom Border", "topThickBottom"},
      {"Top and Double Bottom Border", "topDoubleBottom"},
      {"Inside Borders", "inside"}};
  return kPresets;
}

const std::vector<std::string_view>& font_names() {
  static const std::vector<std::string_view> kFonts = {
      "Aptos",    "Aptos Narrow", "Arial",           "Calibri",      "Cambria",   "Candara",
      "Consolas", "Courier New",  "Garamond",        "Georgia",      "Helvetica", "Helvetica Neue",
      "Segoe UI", "Tahoma",       "Times New Roman", "Trebuchet MS", "Verdana"};
  return kFonts;
}

// Written exactly as size_text prints them, because the combo finds the current size by comparing
// strings: "11" matches a size of 11, "11.0" would not.
const std::vector<std::string_view>& font_sizes() {
  static const std::vector<std::string_view> kSizes = {
      "8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"};
  return kSizes;
}

// number_combo passes each name to format_code_for and sends it as the format of
// home.numberFormat; translation happens only for display. The names are also compared with
// format_kind_name to find the current row, so they must stay untranslated here.
const std::vector<std::string_view>& format_categories() {
  static const std::vector<std::string_view> kCategories = {
      "General", "Number",     "Currency", "Accounting", "Short Date", "Long Date",
      "Time",    "Percentage", "Fraction", "Scientific", "Text"};
  return kCategories;
}

// Unlike size_params, this trims white space itself, takes plain decimal notation only and skips
// no leading plus: " 12 " is accepted, while "1e2" stops at the e and "+12" fails at once. Both
// give nullopt.
std::optional<std::string> font_size_params(std::string_view text) {
  text = plv_base::utf8::trim_white_space(text);
  float v = 0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
  // Rejects a failed parse, a number too large for a float and trailing characters, as in "12pt".
  // Comparing end with the end of the text is what catches the last case.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  // The 32-bit size widened and written as a float: a typed 12 goes out as 12.0.
  const double size = static_cast<double>(v);
  // inf and nan pass the parse, but JSON cannot write them as numbers.
  if (!std::isfinite(size)) return std::string(R"({"size":null})");
  return "{\"size\":" + plv_base::number_text::serde(size) + "}";
}

// The same rule as size_text: 11 gives "11", while 10.5 is left to shortest. NaN fails the
// comparison with its own trunc and infinity fails the 1e9 bound, so neither reaches the cast to
// long long, which could not hold them.
std::string font_size_text(float size) {
  if (std::trunc(size) == size && std::fabs(size) < 1e9f)
    return std::to_string(static_cast<long long>(size));
  return plv_base::number_text::shortest(size);
}

}  // namespace cellwright_ui::ribbon::ds_ribbon
