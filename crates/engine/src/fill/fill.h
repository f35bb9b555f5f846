#pragma once
// The fill engine's writers: each runs as the body of an edit transaction, reads the
// transaction's workbook copy, computes every write first and then applies them, appending
// each written position to the changed cells.

#include <cstddef>
#include <optional>
#include <string_view>

#include "cellwright_engine/fill.h"
#include "cmd/frame.h"
#include "plv_base/result.h"

namespace cellwright_engine::fill {

using cellwright_core::addr::RangeRef;

// Extends `source` into `target` on one sheet (a sheet index past the sheets does nothing).
// With `shown_rows`, the target rows a filter hides keep what they hold, as Fill Down over a
// filtered list leaves the rows the user does not see.
Done fill(cmd::Ctx& ctx, std::size_t sheet, const RangeRef& source, const RangeRef& target,
          Mode mode, bool shown_rows = false);

// The Series dialog: every row (by_rows) or column of `range` stepped from its first cell.
Done series(cmd::Ctx& ctx, std::size_t sheet, const RangeRef& range,
                                  bool by_rows, std::string_view type, double step,
                                  std::optional<double> stop, std::string_view date_unit);

// Flash fill from the anchor's output column; the number of cells written, or the error of
// taking the sheet.
plv_base::Result<std::size_t, EngineError> flash_fill(cmd::Ctx& ctx, std::size_t sheet,
                                                      std::uint32_t row, std::uint32_t col);

}  // namespace cellwright_engine::fill
