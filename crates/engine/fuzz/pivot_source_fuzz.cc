// A PivotTable over a small sheet built from the input: the first line is the source text, the
// second the row, column and value field numbers, the rest cells of a 6-column block. Reading
// the source and computing the report end in an Output or a message, and a grid never passes
// its bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cellwright_engine/pivot.h"
#include "cellwright_model/cell.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  namespace pv = cellwright_engine::pivot;
  using cellwright_core::value::Value;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const auto nl = in.find('\n');
  const std::string_view source = in.substr(0, nl);
  // Without the npos test, nl + 1 would wrap to 0 and the source line would be read again as
  // fields.
  std::string_view rest = nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);
  const auto nl2 = rest.find('\n');
  const std::string_view fields = rest.substr(0, nl2);
  rest = nl2 == std::string_view::npos ? std::string_view() : rest.substr(nl2 + 1);

  cellwright_model::workbook::Workbook wb;
  auto* sh = wb.sheet_mut(0);
  std::uint32_t cell = 0;
  std::size_t i = 0;
  // At most 600 cells, which is 100 rows of six.
  while (i < rest.size() && cell < 600) {
    // A lead byte gives the kind (modulo 5) and the payload length (bits 3 to 5, cut to what is
    // left). Byte 26 is kind 1 with length 3; if the payload starts with byte 2, the cell holds 2
    // * 997.25 = 1994.5.
    const unsigned char kind = static_cast<unsigned char>(rest[i]) % 5;
    const std::size_t len = std::min<std::size_t>(rest.size() - i - 1, (rest[i] >> 3) & 7);
    const std::string_view piece = rest.substr(i + 1, len);
    Value v;
    switch (kind) {
      case 0:
        v = Value::text(std::string(piece));
        break;
      case 1:
        v = Value::number(
            static_cast<double>(piece.size() ? static_cast<signed char>(piece[0]) : 0) * 997.25);
        break;
      case 2:
        // Only the length decides the value; the payload bytes are skipped.
        v = Value::boolean(len % 2 == 1);
        break;
      case 3:
        v = Value::error(cellwright_core::value::CellError(
            static_cast<cellwright_core::value::CellError::Code>(len % 11)));
        break;
      default:
        break;
    }
    // An empty value writes nothing, but the counter still moves on, so blanks keep their place in
    // the block. Cell 8 is row 1, column 2, counted from zero.
    if (!v.is_empty()) sh->set_cell(cell / 6, cell % 6, cellwright_model::cell::Cell(v));
    ++cell;
    // Moves at least one byte, so the loop ends even when every length is 0.
    i += 1 + len;
  }
  auto src = pv::read_source(wb, source, 0);
  auto* s = std::get_if<pv::Source>(&src);
  // The names must not be empty, since their count is the divisor when fields are picked below.
  if (!s || s->names.empty()) return 0;
  cellwright_model::features::PivotTable pt;
  pt.source = std::string(source);
  // Each byte places one field, and a field may recur in several areas. Byte 65 with six names
  // takes names[5]; bits 4 and 5 are 0, so it becomes a row field with sort 2 and date group 0.
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const unsigned char b = static_cast<unsigned char>(fields[k]);
    const std::string& name = s->names[b % s->names.size()];
    switch ((b >> 4) % 4) {
      case 0:
        pt.rows.emplace_back();
        pt.rows.back().source_col = name;
        pt.rows.back().sort = static_cast<cellwright_model::features::PivotSort>(b % 3);
        pt.rows.back().date_group = static_cast<cellwright_model::features::PivotDateGroup>(b % 5);
        break;
      case 1:
        pt.columns.emplace_back();
        pt.columns.back().source_col = name;
        break;
      case 2:
        pt.values.push_back({name, static_cast<cellwright_model::features::PivotFunc>(b % 11),
                             "v" + std::to_string(k),
                             static_cast<cellwright_model::features::PivotShowAs>(b % 6),
                             std::nullopt});
        break;
      default:
        pt.filters.push_back({name, std::vector<std::string>{"x"}});
        break;
    }
    // The last byte at such a position decides the layout, while the flag below flips each time:
    // ten field bytes flip it twice, back to its start.
    if (k % 3 == 2) pt.layout = static_cast<cellwright_model::features::PivotLayout>(b % 3);
    if (k % 5 == 4) pt.values_on_rows = !pt.values_on_rows;
  }
  auto out = pv::compute(wb, pt, 0);
  if (auto* o = std::get_if<pv::Output>(&out)) {
    // Width counts as at least 1, so a grid of many rows and no columns is still held to the
    // bound.
    if (o->grid.rows.size() * std::max<std::size_t>(o->grid.width, 1) > pv::kMaxGridCells)
      std::abort();
    // Data rows are indexes into the grid's rows, so each must lie inside it.
    for (auto r : o->data_rows)
      if (r >= o->grid.rows.size()) std::abort();
  }
  return 0;
}
