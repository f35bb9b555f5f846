/*
 * Gathers the cells with threaded comments on visible sheets, and gives a reason for refusal when
 * there are none.
 */
#include "cmd/hooks.h"

namespace cellwright_engine::cmd::review {

std::vector<std::pair<std::size_t, cellwright_core::addr::CellRef>> comment_cells(
    const Session& session) {
  std::vector<std::pair<std::size_t, cellwright_core::addr::CellRef>> out;
  const DocState* d = session.active_doc();
  if (d == nullptr) return out;
  const auto& wb = *d->workbook;
  for (std::size_t s = 0; s < wb.sheets.size(); ++s) {
    const auto& sheet = *wb.sheets[s];
    // Hidden sheets are skipped but still counted: with sheet 0 hidden, the next sheet's cells
    // carry index 1.
    if (sheet.visibility != cellwright_model::sheet::Visibility::Visible) continue;
    for (const auto& [cell, comment] : sheet.comments) {
      if (comment.threaded) out.emplace_back(s, cell);
    }
  }
  return out;
}

std::optional<std::string> has_comments(const Session& s) {
  // Checked first, since without a document the list is empty too.
  if (auto r = has_doc(s)) return r;
  if (comment_cells(s).empty()) return std::string("there are no comments in this workbook");
  return std::nullopt;
}

}  // namespace cellwright_engine::cmd::review
