#pragma once
// One cell entry in progress and the pure text rules around it: whether it is a formula, where
// a click may point a reference into it, which function the caret is in, the function names and
// the earlier column entry to offer, and the references it contains with their colours.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cellwright_core/range_ref.h"
#include "cellwright_ui/tk.h"

namespace cellwright_model::sheet {
class Sheet;
}

namespace cellwright_ui::editor {

// The colours of the references of a formula, shared by the editor's text and the grid's
// outlines, by colour slot.
inline constexpr tk::Color kRefColors[8] = {
    tk::Color::rgb(0x2E, 0x6F, 0xD8), tk::Color::rgb(0xD0, 0x3C, 0x3C),
    tk::Color::rgb(0x7A, 0x4F, 0xC9), tk::Color::rgb(0x2B, 0x9A, 0x4A),
    tk::Color::rgb(0xC2, 0x5E, 0x1E), tk::Color::rgb(0x1D, 0x92, 0xA6),
    tk::Color::rgb(0xB8, 0x3B, 0x8E), tk::Color::rgb(0x8A, 0x7A, 0x1F)};

inline constexpr std::size_t kMaxCandidates = 12;

struct EditState {
  std::optional<std::pair<std::size_t, std::size_t>> point_span;  // bytes
  std::string text;
  std::vector<std::string> candidates;
  std::optional<std::string> column_hint;
  std::size_t sheet = 0;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  std::size_t caret = 0;  // in characters
  std::size_t selected = 0;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> point_cell;
  bool spanish = false;
  bool typed = false;
  bool in_formula_bar = false;
  bool want_focus = true;
  bool caret_dirty = true;
  // The other end of the selected text, in characters like `caret`; nothing is selected when
  // it is absent or equals the caret.
  std::optional<std::size_t> anchor;
  // The entry's earlier texts with their carets, newest last: what Ctrl+Z goes back to.
  std::vector<std::pair<std::string, std::size_t>> undo;
  // The texts Ctrl+Z took back, newest last: what Ctrl+Y brings again until the next change.
  std::vector<std::pair<std::string, std::size_t>> redo;
  // The newest earlier text began a run of typing that further typed characters join.
  bool typing = false;
  // A click on the in-cell editor, in window coordinates: the grid beneath takes the pointer
  // first and hands the click on, for the editor to place the caret by in the same frame.
  std::optional<tk::Vec2> click;

  static EditState make(std::size_t sheet, std::uint32_t row, std::uint32_t col, std::string text,
                        bool typed, bool in_formula_bar);
  std::size_t byte_caret() const;
  // Places the caret at a byte offset (rounded down to a character boundary).
  void set_byte_caret(std::size_t byte);
  bool is_formula() const;
  // Whether a click on a cell (or an arrow key while typing) inserts a reference now.
  bool can_point() const;
  void insert_ref(std::string_view reference);
  // The selected text as byte offsets (first, end); none when nothing is selected.
  std::optional<std::pair<std::size_t, std::size_t>> selection() const;
  // Deletes the selected text and leaves the caret where it was; false when none was selected.
  bool erase_selection();
  // Keeps the text and caret as they are now as the step Ctrl+Z returns to.
  void remember();
  // Ctrl+Z: back to the newest earlier text, kept for Ctrl+Y; false when there is none.
  bool step_back();
  // Ctrl+Y: the newest text Ctrl+Z took back, again; false when there is none.
  bool step_forward();
  // (function name in upper case, argument index) of the innermost open call at the caret.
  std::optional<std::pair<std::string, std::size_t>> current_function() const;
  void update_autocomplete(const std::vector<std::string>& names);
  bool accept_autocomplete();
};

struct RefSpan {
  std::size_t start = 0, end = 0;  // bytes in the whole entry text
  cellwright_core::addr::RangeRef range;
  std::optional<std::string> sheet;
  std::size_t slot = 0;
  friend bool operator==(const RefSpan&, const RefSpan&) = default;
};

// Entry texts longer than this are not scanned for references.
inline constexpr std::size_t kMaxScanBytes = 64 * 1024;

// The text lower-cased over all of Unicode (completion and list filters compare so).
std::string unicode_lower(std::string_view s);
std::vector<RefSpan> formula_refs(std::string_view text);
// The text lower-cased over all of Unicode, as completion and list searches compare texts.
std::string unicode_lower(std::string_view s);
std::optional<std::string> completion_rest(std::string_view suggestion, std::string_view typed);
// The one earlier (or later) entry of the column that the typed text leads to.
std::optional<std::string> column_completion(const cellwright_model::sheet::Sheet& sheet,
                                             std::uint32_t row, std::uint32_t col,
                                             std::string_view typed);
// The reference at the caret with its anchoring cycled (A1, $A$1, A$1, $A1, A1); none when no
// reference surrounds the byte caret. Returns the new text and the new byte caret.
std::optional<std::pair<std::string, std::size_t>> cycle_reference(std::string_view text,
                                                                   std::size_t byte_caret);

}  // namespace cellwright_ui::editor
