// Stored formulas and formats of any document load within the shown data, and any text
// read as a cell name names itself back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plv_json/json.h"
#include "plv_pptx_sheet_link/formulas.h"
#include "plv_pptx_sheet_link/sheet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plv_pptx_sheet_link;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto at = formulas::parse_a1(text)) {
    if (formulas::parse_a1(formulas::a1(at->first, at->second)) != at) std::abort();
  }
  plv_json::Limits limits;
  limits.max_bytes = 1 << 16;
  limits.max_depth = 32;
  auto parsed = plv_json::parse(text, limits);
  auto* doc = std::get_if<plv_json::Value>(&parsed);
  if (!doc) return 0;
  const auto rows = sheet::cells_of(*doc);
  const auto area = formulas::Area::of(rows);
  const auto loaded = formulas::formulas_to_load(*doc, rows);
  for (const auto& [r, c, f] : loaded.formulas)
    if (f.empty() || f[0] != '=') std::abort();
  const auto fmt = formulas::formatting_to_load(*doc, area);
  for (const auto& fill : fmt.fills)
    if (fill.row >= area.rows || fill.col >= area.cols) std::abort();
  return 0;
}
