// The editor state's completion and pointing rules.

#include <algorithm>
#include <cctype>
#include <set>

#include "cellwright_engine/display.h"
#include "cellwright_model/sheet.h"
#include "cellwright_ui/editor.h"

namespace cellwright_ui::editor {

namespace {
// Builds the state of a cell edit and answers two questions about it: whether a reference can be
// pointed at now, and which longer text would complete the entry. Completions come from text
// already in the same column, and matching ignores case throughout.
std::string lower(std::string_view s) {
  std::string o(s);
  for (char& c : o) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return o;
}
}  // namespace

EditState EditState::make(std::size_t sheet, std::uint32_t row, std::uint32_t col, std::string text,
                          bool typing, bool caret) {
  EditState s;
  s.sheet = sheet;
  s.row = row;
  s.col = col;
  // The caret goes to the end of the text, and its position has to be read before the text is
  // moved away.
  s.caret_pos = text.size();
  s.text = std::move(text);
  s.typing = typing;
  s.caret = caret;
  return s;
}

// Skips spaces before the caret and asks for an operator or opener there: "=A1+ " allows pointing,
// "=A1" does not.
bool EditState::can_point() const {
  if (!is_formula()) return false;
  const std::string_view before =
      std::string_view(text).substr(0, std::min(caret_pos, text.size()));
  std::size_t i = before.size();
  while (i > 0 && before[i - 1] == ' ') --i;
  if (i == 0) return false;
  return std::string_view("=+-*/^&(,;<>:%").find(before[i - 1]) != std::string_view::npos;
}

void EditState::update_completion() {
  completion.reset();
  if (text.empty()) return;
  const std::string t = lower(text);
  for (const auto& c : candidates) {
    // The first match in candidate order wins, and it must be longer than the entry, so a fully
    // typed value offers nothing.
    if (lower(c).starts_with(t) && c.size() > text.size()) {
      completion = c;
      return;
    }
  }
}

std::vector<std::string> column_completion(const cellwright_model::sheet::Sheet& sheet,
                                           std::uint32_t row, std::uint32_t col,
                                           std::string_view typed) {
  std::vector<std::string> out;
  if (typed.empty()) return out;
  const std::string t = lower(typed);
  std::set<std::string> seen;
  auto look = [&](std::uint32_t r) {
    const auto* cell = sheet.cells.get(r, col);
    if (!cell || cell->formula || !cell->value.is_text()) return;
    const std::string s = cell->input_text();
    const std::string l = lower(s);
    // Texts that differ only in case are listed once, in the spelling of the nearest cell.
    if (l.starts_with(t) && seen.insert(l).second) out.push_back(s);
  };
  // Nearest cells first, at most a few thousand rows each way.
  constexpr std::uint32_t kReach = 5000;
  for (std::uint32_t d = 1; d <= kReach; ++d) {
    // The row above is looked at before the one below, and this guard keeps the unsigned
    // subtraction from wrapping near the top.
    if (row >= d) look(row - d);
    if (row + d <= 1048575) look(row + d);
    if (out.size() >= 50) break;
  }
  return out;
}

}  // namespace cellwright_ui::editor
