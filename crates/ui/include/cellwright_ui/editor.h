#pragma once
// The in-cell editor's state. The grid work builds the editor widget on it; the shell opens,
// commits and cancels edits.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cellwright_model::sheet {
class Sheet;
}

namespace cellwright_ui::editor {

struct EditState {
  std::size_t sheet = 0;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  std::string text;
  bool typing = false;  // began by typing, replacing the content
  bool caret = false;
  std::size_t caret_pos = 0;
  std::optional<std::string> completion;  // the candidate the editor offers now
  std::vector<std::string> candidates;
  bool spanish = false;

  static EditState make(std::size_t sheet, std::uint32_t row, std::uint32_t col, std::string text,
                        bool typing, bool caret);
  bool is_formula() const { return !text.empty() && text.front() == '='; }
  // Whether a clicked cell would go into the formula at the caret: after "=", an operator, "(",
  // "," or ";".
  bool can_point() const;
  // The candidate the typed text leads to, from `candidates`.
  void update_completion();
};

// The distinct texts of the column above and below the cell that begin with `typed`
// (ignoring case), nearest first.
std::vector<std::string> column_completion(const cellwright_model::sheet::Sheet& sheet,
                                           std::uint32_t row, std::uint32_t col,
                                           std::string_view typed);

}  // namespace cellwright_ui::editor
