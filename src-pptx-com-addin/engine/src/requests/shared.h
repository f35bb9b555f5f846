// Small readers the request families share: the totals' font, chart padding
// items and series values.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <plv_json/json.h>

#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/bar/stack.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/requests/requests.h"

namespace plv_pptx_engine::requests::detail {

// The font, family and number format of the total labels.
struct TotalsFont {
  std::optional<double> font_size;  // points, when a number
  double size = 13.33;              // pixels
  std::string family = "Arial";
  plv_json::Value format;  // null when missing
};

inline TotalsFont totals_font(const model::Chart& chart) {
  const plv_json::Value* totals = &chart.totals();
  TotalsFont font;
  font.font_size = document::number(document::member(totals, "fontSize"));
  if (font.font_size) font.size = *font.font_size * 1.333;
  if (auto family = document::text(document::member(totals, "fontFamily"))) {
    font.family = std::string(*family);
  }
  if (const plv_json::Value* format = document::member(totals, "numberFormat")) {
    font.format = *format;
  }
  return font;
}

// The span of a named item of a side stack (zeros when absent).
inline bar::Span item(const bar::Stack& stack, std::string_view name) { return stack.get(name); }

// The series value at a category; 0 when the row lacks it.
inline double value_at(const model::Chart& chart, std::size_t series, std::size_t category) {
  if (series >= chart.values.size()) return 0;
  const auto& row = chart.values[series];
  return category < row.size() ? row[category] : 0;
}

inline bool has_value(const model::Chart& chart, std::size_t series, std::size_t category) {
  return series < chart.values.size() && category < chart.values[series].size();
}

// The fraction of the value range at which value `v` of the primary scale
// lies (breaks honoured on horizontal charts).
double value_fraction(const Context& context, double v);

}  // namespace plv_pptx_engine::requests::detail
