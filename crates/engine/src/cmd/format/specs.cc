// The cell formatting rows of the command table, in table order.
#include "cmd/format/format.h"

namespace cellwright_engine::cmd::format {

namespace {

using cellwright_model::style::HAlign;
using cellwright_model::style::VAlign;
using cellwright_model::style::VertAlign;

// The toggle handlers hand over a reader, which tells whether a style has the attribute, and a
// writer, which sets it to the wanted state. Both must address the same field, or the state read
// would not be the state changed.
Result h_bold(Session& s, const Json& p) {
  return toggle(s, p, [](const Style& st) { return st.font.bold; },
                [](Style& st, bool on) { st.font.bold = on; });
}
Result h_italic(Session& s, const Json& p) {
  return toggle(s, p, [](const Style& st) { return st.font.italic; },
                [](Style& st, bool on) { st.font.italic = on; });
}
Result h_strike(Session& s, const Json& p) {
  return toggle(s, p, [](const Style& st) { return st.font.strike; },
                [](Style& st, bool on) { st.font.strike = on; });
}
// Superscript and subscript are two values of the one field font.vert, so a style can never hold
// both, and turning one on replaces the other.
Result h_super(Session& s, const Json& p) {
  return toggle(s, p, [](const Style& st) { return st.font.vert == VertAlign::Superscript; },
                [](Style& st, bool on) {
                  // Off writes Baseline whatever stood there before, so an explicit off for
                  // superscript also ends a subscript in the style it is applied to.
                  st.font.vert = on ? VertAlign::Superscript : VertAlign::Baseline;
                });
}
// The mirror of h_super on the same field. A superscript style reads as not subscript here, and
// writing on takes it straight from Superscript to Subscript with no step through Baseline.
Result h_sub(Session& s, const Json& p) {
  return toggle(s, p, [](const Style& st) { return st.font.vert == VertAlign::Subscript; },
                [](Style& st, bool on) {
                  st.font.vert = on ? VertAlign::Subscript : VertAlign::Baseline;
                });
}
// Wrap and shrink are separate flags in align. Neither writer clears the other, so a style can
// carry both at once.
Result h_wrap(Session& s, const Json& p) {
  return toggle(s, p, [](const Style& st) { return st.align.wrap; },
                [](Style& st, bool on) { st.align.wrap = on; });
}
Result h_shrink(Session& s, const Json& p) {
  return toggle(s, p, [](const Style& st) { return st.align.shrink; },
                [](Style& st, bool on) { st.align.shrink = on; });
}
// Sets the locked flag in the cell's style, which is a different thing from the protection of the
// sheet: format_protection looks at the sheet's format_cells permission and never at this flag.
Result h_lock(Session& s, const Json& p) {
  return toggle(s, p, [](const Style& st) { return st.protection.locked; },
                [](Style& st, bool on) { st.protection.locked = on; });
}
// One function serves both directions, and the flag is true for larger and false for smaller.
Result h_font_up(Session& s, const Json& p) { return step_font(s, p, true); }
Result h_font_down(Session& s, const Json& p) { return step_font(s, p, false); }
// The horizontal handlers differ only in the value they pass. HAlign and VAlign each have a
// Center, so the enum has to match the function called.
Result h_left(Session& s, const Json& p) { return halign(s, p, HAlign::Left); }
Result h_center(Session& s, const Json& p) { return halign(s, p, HAlign::Center); }
Result h_right(Session& s, const Json& p) { return halign(s, p, HAlign::Right); }
Result h_justify(Session& s, const Json& p) { return halign(s, p, HAlign::Justify); }
Result h_top(Session& s, const Json& p) { return valign(s, p, VAlign::Top); }
// The command is called middle, but the value of the vertical enum is Center.
Result h_middle(Session& s, const Json& p) { return valign(s, p, VAlign::Center); }
Result h_bottom(Session& s, const Json& p) { return valign(s, p, VAlign::Bottom); }
// The last argument is a signed step in indent levels, not a target level. Each level also counts
// when columns are fitted: autofit_cols adds 6 + 9 * indent to the text width, so a cell at level
// 2 asks for 24 more than its text.
Result h_indent_up(Session& s, const Json& p) { return indent(s, p, 1); }
Result h_indent_down(Session& s, const Json& p) { return indent(s, p, -1); }
// The merge commands share one function and pick its mode by a string. A misspelt mode still
// compiles, so a change to one of these words must be made in merge as well.
Result h_merge_center(Session& s, const Json& p) { return merge(s, p, "center"); }
Result h_merge_across(Session& s, const Json& p) { return merge(s, p, "across"); }
Result h_merge_cells(Session& s, const Json& p) { return merge(s, p, "cells"); }
Result h_unmerge(Session& s, const Json& p) { return merge(s, p, "unmerge"); }
// Accounting and comma take their codes by name from format_code_for, so the code text is not
// repeated here; the percent handler gives its code directly.
Result h_accounting(Session& s, const Json& p) { return set_fmt(s, p, format_code_for("Accounting")); }
// This code shows a value times one hundred with no decimals, so 0.25 reads 25%.
Result h_percent(Session& s, const Json& p) { return set_fmt(s, p, "0%"); }
Result h_comma(Session& s, const Json& p) { return set_fmt(s, p, format_code_for("Comma")); }
// A signed step again: 1 for one more decimal place, -1 for one fewer.
Result h_dec_up(Session& s, const Json& p) { return decimals(s, p, 1); }
Result h_dec_down(Session& s, const Json& p) { return decimals(s, p, -1); }
// In the four calls to hide the first flag chooses rows over columns and the second hiding over
// showing. Both are plain bools, so swapped arguments compile and act on the wrong lines. Hiding
// marks every line of the target, making a record for those that have none.
Result h_hide_rows(Session& s, const Json& p) { return hide(s, p, true, true); }
Result h_hide_cols(Session& s, const Json& p) { return hide(s, p, false, true); }
// Showing touches only lines that already have a record. A single line is first widened by one
// neighbour on each side, within the sheet: index 4 alone becomes 3 to 5, so hidden neighbours
// come back too. A stored size of 0, which row_height and col_width leave along with the hidden
// mark, is dropped so that the line does not stay at zero size.
Result h_show_rows(Session& s, const Json& p) { return hide(s, p, true, false); }
Result h_show_cols(Session& s, const Json& p) { return hide(s, p, false, false); }

}  // namespace

// Builds the rows anew on each call and returns them by value. Handlers that need no fixed
// argument, such as underline, borders or row_height, stand in the table directly; the others go
// through the small wrappers above, because an entry takes a function of session and parameters
// only.
std::vector<CommandSpec> specs() {
  // Each row gives the shortcut or kNone, the command id, the label, the menu path, the
  // parameters, the condition, the handler and the flags. The parameter texts are raw strings
  // closed by )~", so the quotes and brackets inside them need no escapes. Some ids are repeated
  // elsewhere: row_height, col_width and default_width name theirs in their error for a missing
  // parameter, so renaming one here means renaming it there. The row and column commands take rows
  // or cols, which line_targets splits at commas, and fall back to the selection when the key is
  // absent.
  return {
      row("Cmd+B", "home.bold", "Bold", {"Home", "Font"}, R"~({range?, on?: bool})~", has_doc,
          h_bold, kJournal | kHistory),
      row("Cmd+I", "home.italic", "Italic", {"Home", "Font"}, R"~({range?, on?})~", has_doc,
          h_italic, kJournal | kHistory),
      row("Cmd+U", "home.underline", "Underline", {"Home", "Font"},
          R"~({range?, on?, style?: single|double|singleAccounting|doubleAccounting})~", has_doc,
          underline, kJournal | kHistory),
      row(kNone, "home.doubleUnderline", "Double Underline", {"Home", "Font"}, R"~({range?})~",
          has_doc, double_underline, kJournal | kHistory),
      row("Cmd+Shift+X", "home.strikethrough", "Strikethrough", {"Home", "Font"},
          R"~({range?, on?})~", has_doc, h_strike, kJournal | kHistory),
      row(kNone, "home.superscript", "Superscript", {"Home", "Font"}, R"~({range?, on?})~", has_doc,
          h_super, kJournal | kHistory),
      row(kNone, "home.subscript", "Subscript", {"Home", "Font"}, R"~({range?, on?})~", has_doc,
          h_sub, kJournal | kHistory),
      row(kNone, "home.fontName", "Font", {"Home", "Font"}, R"~({range?, name: "Calibri"})~",
          has_doc, font_name, kJournal | kHistory),
      row(kNone, "home.fontSize", "Font Size", {"Home", "Font"}, R"~({range?, size: 11})~", has_doc,
          font_size, kJournal | kHistory),
      row("Cmd+Shift+>", "home.increaseFontSize", "Increase Font Size", {"Home", "Font"},
          R"~({range?})~", has_doc, h_font_up, kJournal | kHistory),
      row("Cmd+Shift+<", "home.decreaseFontSize", "Decrease Font Size", {"Home", "Font"},
          R"~({range?})~", has_doc, h_font_down, kJournal | kHistory),
      row(kNone, "home.fontColor", "Font Color", {"Home", "Font"},
          R"~({range?, color: "#C00000" | "auto" | {theme: 4, tint: -0.25}})~", has_doc, font_color,
          kJournal | kHistory),
      row(kNone, "home.fillColor", "Fill Color", {"Home", "Font"},
          R"~({range?, color: "#FFFF00" | "none" | {theme, tint}})~", has_doc, fill_color,
          kJournal | kHistory),
      row(kNone, "home.borders", "Borders", {"Home", "Font"},
          R"~({range?, preset: bottom|top|left|right|none|all|outside|thickOutside|thickBottom|doubleBottom|topBottom|topThickBottom|topDoubleBottom|insideHorizontal|insideVertical|inside|diagonalDown|diagonalUp, style?: thin|medium|thick|dashed|dotted|double|hair…, color?})~",
          has_doc, borders, kJournal | kHistory),
      row("Cmd+1", "home.formatCells", "Format Cells…", {"Home", "Cells", "Format"},
          R"~({range?, style: {font?, fill?, borders?, align?, numFmt?, protection?}} (partial Style JSON merged in))~",
          has_doc, format_cells, kJournal | kHistory),
      row("Cmd+L", "home.alignLeft", "Align Left", {"Home", "Alignment"}, R"~({range?})~", has_doc,
          h_left, kJournal | kHistory),
      row("Cmd+E", "home.alignCenter", "Center", {"Home", "Alignment"}, R"~({range?})~", has_doc,
          h_center, kJournal | kHistory),
      row(kNone, "home.alignRight", "Align Right", {"Home", "Alignment"}, R"~({range?})~", has_doc,
          h_right, kJournal | kHistory),
      row(kNone, "home.justify", "Justify", {"Home", "Alignment"}, R"~({range?})~", has_doc,
          h_justify, kJournal | kHistory),
      row(kNone, "home.alignTop", "Top Align", {"Home", "Alignment"}, R"~({range?})~", has_doc,
          h_top, kJournal | kHistory),
      row(kNone, "home.alignMiddle", "Middle Align", {"Home", "Alignment"}, R"~({range?})~",
          has_doc, h_middle, kJournal | kHistory),
      row(kNone, "home.alignBottom", "Bottom Align", {"Home", "Alignment"}, R"~({range?})~",
          has_doc, h_bottom, kJournal | kHistory),
      row(kNone, "home.wrapText", "Wrap Text", {"Home", "Alignment"}, R"~({range?, on?})~", has_doc,
          h_wrap, kJournal | kHistory),
      row(kNone, "home.shrinkToFit", "Shrink to Fit", {}, R"~({range?, on?})~", has_doc, h_shrink,
          kJournal | kHistory),
      row("Ctrl+Alt+Tab", "home.increaseIndent", "Increase Indent", {"Home", "Alignment"},
          R"~({range?})~", has_doc, h_indent_up, kJournal | kHistory),
      row("Ctrl+Alt+Shift+Tab", "home.decreaseIndent", "Decrease Indent", {"Home", "Alignment"},
          R"~({range?})~", has_doc, h_indent_down, kJournal | kHistory),
      row(kNone, "home.orientation", "Orientation", {"Home", "Alignment"},
          R"~({range?, angle: -90..90 | "vertical" | "counterclockwise" | "clockwise" | "up" | "down" | 0})~",
          has_doc, orientation, kJournal | kHistory),
      row(kNone, "home.mergeCenter", "Merge & Center", {"Home", "Alignment"}, R"~({range?})~",
          has_doc, h_merge_center, kJournal | kHistory),
      row(kNone, "home.mergeAcross", "Merge Across", {"Home", "Alignment"}, R"~({range?})~",
          has_doc, h_merge_across, kJournal | kHistory),
      row(kNone, "home.mergeCells", "Merge Cells", {"Home", "Alignment"}, R"~({range?})~", has_doc,
          h_merge_cells, kJournal | kHistory),
      row(kNone, "home.unmergeCells", "Unmerge Cells", {"Home", "Alignment"}, R"~({range?})~",
          has_doc, h_unmerge, kJournal | kHistory),
      row(kNone, "home.numberFormat", "Number Format", {"Home", "Number"},
          R"~({range?, format: "General"|"Number"|"Currency"|"Accounting"|"Short Date"|"Long Date"|"Time"|"Percentage"|"Fraction"|"Scientific"|"Text" | code: "0.00"})~",
          has_doc, number_format, kJournal | kHistory),
      row(kNone, "home.accounting", "Accounting Number Format", {"Home", "Number"},
          R"~({range?, symbol?: "$"})~", has_doc, h_accounting, kJournal | kHistory),
      row("Ctrl+Shift+%", "home.percent", "Percent Style", {"Home", "Number"}, R"~({range?})~",
          has_doc, h_percent, kJournal | kHistory),
      row(kNone, "home.comma", "Comma Style", {"Home", "Number"}, R"~({range?})~", has_doc, h_comma,
          kJournal | kHistory),
      row(kNone, "home.increaseDecimal", "Increase Decimal", {"Home", "Number"}, R"~({range?})~",
          has_doc, h_dec_up, kJournal | kHistory),
      row(kNone, "home.decreaseDecimal", "Decrease Decimal", {"Home", "Number"}, R"~({range?})~",
          has_doc, h_dec_down, kJournal | kHistory),
      row(kNone, "home.cellStyle", "Cell Styles", {"Home", "Styles"},
          R"~({range?, name: "Good"|"Bad"|"Neutral"|"Heading 1"|"Title"|"Total"|"Accent1"…|"Normal"})~",
          has_doc, cell_style, kJournal | kHistory),
      row(kNone, "home.rowHeight", "Row Height…", {"Home", "Cells", "Format"},
          R"~({rows?: "2:5" | "2:2,4:5", height: 20 (points on screen)})~", has_doc, row_height,
          kJournal | kHistory),
      row(kNone, "home.columnWidth", "Column Width…", {"Home", "Cells", "Format"},
          R"~({cols?: "B:D" | "B:B,D:F", width: 64 (points) | chars: 8.43})~", has_doc, col_width,
          kJournal | kHistory),
      row(kNone, "home.autofitRowHeight", "AutoFit Row Height", {"Home", "Cells", "Format"},
          R"~({rows?})~", has_doc, autofit_rows, kJournal | kHistory),
      row(kNone, "home.autofitColumnWidth", "AutoFit Column Width", {"Home", "Cells", "Format"},
          R"~({cols?})~", has_doc, autofit_cols, kJournal | kHistory),
      row(kNone, "home.defaultWidth", "Default Width…", {"Home", "Cells", "Format"},
          R"~({width: 64})~", has_doc, default_width, kJournal | kHistory),
      row("Cmd+9", "home.hideRows", "Hide Rows", {"Home", "Cells", "Format", "Hide & Unhide"},
          R"~({rows?})~", has_doc, h_hide_rows, kJournal | kHistory),
      row("Cmd+0", "home.hideColumns", "Hide Columns", {"Home", "Cells", "Format", "Hide & Unhide"},
          R"~({cols?})~", has_doc, h_hide_cols, kJournal | kHistory),
      row("Cmd+Shift+9", "home.unhideRows", "Unhide Rows",
          {"Home", "Cells", "Format", "Hide & Unhide"}, R"~({rows?})~", has_doc, h_show_rows,
          kJournal | kHistory),
      row("Cmd+Shift+0", "home.unhideColumns", "Unhide Columns",
          {"Home", "Cells", "Format", "Hide & Unhide"}, R"~({cols?})~", has_doc, h_show_cols,
          kJournal | kHistory),
      row(kNone, "home.lockCell", "Lock Cell", {"Home", "Cells", "Format"}, R"~({range?, on?})~",
          has_doc, h_lock, kJournal | kHistory),
  };
}

}  // namespace cellwright_engine::cmd::format
