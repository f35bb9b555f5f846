// Conditional-format records read from the input (a JSON array of records) are laid on a
// small sheet and evaluated over a viewport: every cell gets a look or none, in bounded work.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cellwright_core/json.h"
#include "cellwright_engine/cf.h"
#include "cellwright_model/features_json.h"

namespace {

cellwright_model::workbook::Workbook seeded() {
  cellwright_model::workbook::Workbook wb;
  auto* sh = wb.sheet_mut(0);
  using cellwright_core::value::Value;
  for (std::uint32_t r = 0; r < 6; ++r) {
    sh->set_value(r, 0, Value::number(r * 7.5 - 10));
    sh->set_value(r, 1, Value::text(r % 2 ? "Apple" : "apple "));
  }
  sh->set_value(6, 0, Value::error(cellwright_core::value::CellError::Div0));
  sh->set_value(7, 0, Value::number(46305.5));
  return wb;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 16384) return 0;
  static const cellwright_model::workbook::Workbook base = seeded();
  cellwright_core::json::Reader r(std::string_view(reinterpret_cast<const char*>(data), size));
  if (r.peek() != cellwright_core::json::Tok::Array || !r.enter_array()) return 0;
  cellwright_model::workbook::Workbook wb = base;
  auto* sh = wb.sheet_mut(0);
  while (sh->cond_formats.size() < 64 && r.next_element() == 1) {
    cellwright_model::features::CondFormat f;
    if (!cellwright_model::features::read(r, f)) return 0;
    sh->cond_formats.push_back(std::move(f));
  }
  cellwright_engine::cf::CfCache cache(46305.5, 2000);
  for (std::uint32_t row = 0; row < 10; ++row) {
    for (std::uint32_t col = 0; col < 4; ++col) (void)cache.look(wb, 0, row, col);
  }
  return 0;
}
