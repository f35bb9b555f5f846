// A rule formula of any text, anchored at a cell of the input's choosing: evaluated at the
// cells around it from its parsed form moved by each cell's offset, it must match exactly
// where the formula re-printed for that cell and evaluated from its text matches.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cellwright_calc/recalc.h"
#include "cellwright_engine/cf.h"
#include "plv_base/ascii.h"

namespace {

cellwright_model::workbook::Workbook relative_sheet() {
  cellwright_model::workbook::Workbook wb;
  auto* sh = wb.sheet_mut(0);
  using cellwright_core::value::Value;
  for (std::uint32_t r = 0; r < 8; ++r) {
    sh->set_value(r, 0, Value::number(r * 3.5 - 6));
    sh->set_value(r, 1, Value::text(r % 3 ? "pear" : "Apple"));
    sh->set_value(r, 2, Value::boolean(r % 2 == 0));
  }
  return wb;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Two bytes place the anchor; the rest is the formula.
  if (size < 2 || size > 512) return 0;
  const std::uint32_t anchor_row = data[0] % 6, anchor_col = data[1] % 4;
  const std::string formula(reinterpret_cast<const char*>(data + 2), size - 2);
  cellwright_model::workbook::Workbook wb = relative_sheet();
  cellwright_model::features::CondFormat f;
  f.ranges = {
      cellwright_core::addr::RangeRef(cellwright_core::addr::CellRef(anchor_row, anchor_col),
                                      cellwright_core::addr::CellRef(7, 4))};
  cellwright_model::style::Style bold;
  bold.font.bold = true;
  f.rule.kind = cellwright_model::features::cf_rule::Expression{formula, bold};
  wb.sheet_mut(0)->cond_formats.push_back(f);
  cellwright_engine::cf::CfCache cache(46305.5);
  // Functions of the clock and of chance may differ between two evaluations.
  std::string upper = formula;
  for (char& c : upper) c = plv_base::ascii::upper(c);
  const bool volatile_text =
      upper.find("RAND") != std::string::npos || upper.find("NOW") != std::string::npos ||
      upper.find("TODAY") != std::string::npos || upper.find("INFO") != std::string::npos;
  for (std::uint32_t row = anchor_row; row < anchor_row + 3; ++row) {
    for (std::uint32_t col = anchor_col; col < anchor_col + 2; ++col) {
      const bool moved = cache.look(wb, 0, row, col).has_value();
      const auto v = cellwright_calc::recalc::evaluate(
          wb, 0, row, col,
          cellwright_engine::cf::relative(formula, anchor_row, anchor_col, row, col), 46305.5);
      bool printed = false;
      if (!v.is_error()) {
        const auto b = v.to_bool();
        printed = b && *b;
      }
      if (moved != printed && !volatile_text) std::abort();
    }
  }
  return 0;
}
