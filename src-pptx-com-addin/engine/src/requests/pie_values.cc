// Slice values of a pie chart as its series-label layout reads them.
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/requests/pie.h"
#include "plv_pptx_engine/text/unicode.h"
#include "plv_base/utf8.h"

namespace plv_pptx_engine::requests {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The number read from the longest leading part of `s` that is a decimal
// floating-point number; NaN when there is none.
double leading_number(std::string_view s) {
  return document::decimal(s.substr(0, document::decimal_prefix(s))).value_or(kNaN);
}

// The truthiness of a first cell: true, a non-empty string, a non-zero number.
bool truthy(const plv_json::Value& cell) {
  if (cell.is_boolean()) return cell.get<bool>();
  if (cell.is_string()) return !cell.get_ref<const std::string&>().empty();
  if (cell.is_number()) return cell.get<double>() != 0;
  return false;
}

bool blank(const plv_json::Value& cell) {
  return cell.is_null() || (cell.is_string() && cell.get_ref<const std::string&>().empty());
}

}  // namespace

double pie_cell_number(const plv_json::Value& cell) {
  if (cell.is_number()) return cell.get<double>();
  if (!cell.is_string()) return kNaN;
  return leading_number(plv_base::utf8::trim_white_space_start(cell.get_ref<const std::string&>()));
}

std::vector<double> pie_slice_values(const plv_json::Value& document) {
  std::vector<double> out;
  const plv_json::Value* rows = document::member(document, "seriesData");
  if (!rows || !rows->is_array()) return out;
  for (std::size_t r = 1; r < rows->size(); ++r) {
    const plv_json::Value& row = (*rows)[r];
    const plv_json::Value& label = row.is_array() && !row.empty() ? row[0] : document::null_value();
    const plv_json::Value& value =
        row.is_array() && row.size() > 1 ? row[1] : document::null_value();
    if (!truthy(label) && blank(value)) continue;
    const double v = pie_cell_number(value);
    // An infinite slice would turn every angle into NaN.
    out.push_back(std::isfinite(v) ? v : kNaN);
  }
  return out;
}

}  // namespace plv_pptx_engine::requests
