#pragma once
// The transaction frame: a command body works on a private copy of the active workbook; the
// frame then checks the result against sheet protection and array formulas, recalculates,
// re-measures automatic row heights and installs the copy.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include "cellwright_model/cell.h"
#include "cellwright_model/sheet.h"

#include "cmd/table.h"
#include "plv_base/result.h"

namespace cellwright_engine::cmd {

using cellwright_model::sheet::Sheet;
using cellwright_model::store::ShareOut;
using cellwright_model::workbook::Workbook;

struct Changed {
  std::size_t sheet = 0;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
};

// A rectangle of one sheet whose every cell may have changed.
struct ChangedBlock {
  std::size_t sheet = 0;
  cellwright_core::addr::RangeRef range;
};

struct Ctx {
  Workbook workbook;
  std::vector<Changed> changed;
  std::vector<Changed> rows;
  Selection& selection;
  bool full_recalc = false;
  bool skip_protection = false;
  // Rewritten rectangles (a sort, removed duplicates): one notice each instead of an entry
  // in `changed` per cell.
  std::vector<ChangedBlock> blocks;
  // Shares a large write out over the document's recalculation threads.
  ShareOut share;

  // Mutable access to a sheet of the copy, or Failed "no such sheet".
  plv_base::Result<Sheet*, EngineError> sheet_mut(std::size_t index);
};

using Body = std::function<Result(Ctx&)>;

// Beyond this many changed cells only the explicitly listed rows are re-measured.
inline constexpr std::size_t kRowPassLimit = 200000;
inline constexpr float kMaxAutoHeight = 546.0f;

// (Named apart from the editing module's namespace, which C++ cannot give the same name.)
Result transact(Session& session, const Body& body);
Result commit(DocState& doc, const Body& body);

Done check_protection(const Workbook& before, const Workbook& after,
                      const std::vector<std::pair<std::string, std::string>>& unlocked);
plv_base::Status check_cell_editable(
    const Sheet& sheet, std::uint32_t row, std::uint32_t col,
    const std::vector<std::pair<std::string, std::string>>& unlocked);
Done check_arrays(const Workbook& before, const Workbook& after);
// The merged areas of a sheet that meet `block`, taken before a change writes into it.
std::vector<cellwright_core::addr::RangeRef> merges_meeting(
    const Sheet& sheet, const cellwright_core::addr::RangeRef& block);
// Refuses, with Excel's message, content written at one of the `written` positions inside a cell
// covered by one of the merged areas `before` that the sheet still has after the change: the cell
// would keep it but never show it.
Done check_merged_covers(const std::vector<cellwright_core::addr::RangeRef>& before,
                         const Sheet& after, std::vector<cellwright_core::addr::CellRef> written);
// The same for a change of formats only: a covered cell of a merged area that stays may take no
// format other than the one its first cell shows, unless the area is one of those `carried` from
// the source with the formats, which then brings its own cells' formats.
Done check_merged_formats(const std::vector<cellwright_core::addr::RangeRef>& before,
                          const Sheet& after, std::vector<cellwright_core::addr::CellRef> written,
                          const std::vector<cellwright_core::addr::RangeRef>& carried);
bool same_content(const cellwright_model::cell::Cell* a, const cellwright_model::cell::Cell* b);
void auto_row_height(Workbook& workbook, std::size_t sheet, std::uint32_t row);
Json journal_params(Json params);
bool is_secret_param(std::string_view key);

// Whether the sheet is protected (its protection record is present).
bool sheet_protected(const Sheet& sheet);

}  // namespace cellwright_engine::cmd
