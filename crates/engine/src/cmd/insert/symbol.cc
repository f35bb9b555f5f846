// Symbols are typed, not stored: the active cell's editor text with the symbol appended goes
// through cell entry, so "%" after 12 makes a percentage as typing it would.

#include "cmd/insert/insert.h"

namespace cellwright_engine::cmd::insert {

Result insert_symbol(Session& session, const Json& params) {
  auto doc_r = active(session);
  if (auto* e = error_of(doc_r)) return *e;
  const DocState* doc = std::get<const DocState*>(doc_r);
  const auto at = doc->selection.active;
  const auto* sheet = doc->workbook->sheet(doc->workbook->active_sheet);
  const auto* cell = sheet != nullptr ? sheet->cells.get(at.row, at.col) : nullptr;
  std::string input = cell != nullptr ? cell->input_text() : std::string();
  input += str_param(params, "char").value_or("");
  return execute(session, "cell.set", Json{{"cell", at.a1()}, {"input", input}});
}

}  // namespace cellwright_engine::cmd::insert
