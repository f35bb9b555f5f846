/*
 * Builds and transposes the three parallel grids of a RangeData (values, formats and colours),
 * which are meant to share one shape.
 */
#include "plv_pptx_excel_link/range.h"

namespace plv_pptx_excel_link::range {

namespace {

template <class T>
std::vector<std::vector<T>> turned(const std::vector<std::vector<T>>& rows, std::size_t width) {
  // Cells that a short row lacks keep T's default, and cells past width are dropped.
  std::vector<std::vector<T>> out(width, std::vector<T>(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < width && c < rows[r].size(); ++c) out[c][r] = rows[r][c];
  return out;
}

}  // namespace

RangeData RangeData::from_values(std::vector<std::vector<XValue>> values) {
  RangeData d;
  for (const auto& row : values) {
    d.formats.emplace_back(row.size(), "General");
    d.colours.emplace_back(row.size());
  }
  // Moved only here, since the loop above still reads the row sizes.
  d.values = std::move(values);
  return d;
}

RangeData RangeData::transposed() const {
  if (values.empty()) return {};
  const std::size_t width = values.front().size();
  return RangeData{turned(values, width), turned(formats, width), turned(colours, width)};
}

}  // namespace plv_pptx_excel_link::range
