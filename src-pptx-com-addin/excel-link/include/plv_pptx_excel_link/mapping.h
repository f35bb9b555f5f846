#pragma once
// A block of cells from Excel or a workbook file as a chart's data: the series data, the
// cells' fill colours, the legend colours of the series, the number format of the first
// numeric cell, and the fingerprint by which the watch sees whether the source changed.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "plv_base/result.h"
#include "plv_json/value.h"
#include "plv_pptx_datasheet/grid.h"
#include "plv_pptx_excel_link/link.h"
#include "plv_pptx_excel_link/range.h"

namespace plv_pptx_excel_link::mapping {

inline constexpr std::size_t kMaxSide = 200;

struct Applied {
  std::string fingerprint;            // "fnv64:" and 16 hex digits
  std::optional<std::string> format;  // the code written as the chart's number format
  bool changed = false;
  std::size_t colours_set = 0;
};

// Why a block cannot make a chart (fewer than two rows or columns, more than 200 of
// either), or done.
plv_base::Status check_shape(const std::vector<std::vector<range::XValue>>& values);
plv_pptx_datasheet::grid::Cell cell(const range::XValue& value);
// White fills count as none.
std::optional<std::string> colour(const std::optional<std::string>& fill);
// Writes the block into the document as the link reads it, updates the link's
// fingerprint (and time, when given) and the document's "origin".
Applied apply(plv_json::Value& document, const range::RangeData& data, link::Link& link,
              const std::optional<std::string>& last_updated);
// The fingerprint `apply` would give, the document left unchanged.
std::string fingerprint_of(const plv_json::Value& document, const range::RangeData& data,
                           link::Orientation orientation);
// "4 series: North, South, East and 1 more".
std::string preview(const range::RangeData& data, link::Orientation orientation);

}  // namespace plv_pptx_excel_link::mapping
