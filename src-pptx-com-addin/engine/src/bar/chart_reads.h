// Small reads of the chart and its document that several bar passes share.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include <plv_json/json.h>

#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::bar {

// The value of one series at one category; 0 where either is missing.
inline double value_at(const model::Chart& chart, std::size_t series, std::size_t category) {
  if (series >= chart.values.size()) return 0;
  const std::vector<double>& row = chart.values[series];
  return category < row.size() ? row[category] : 0;
}

// An element is shown when it is visible and holds a non-empty text.
inline bool shown(const plv_json::Value& document, std::string_view element) {
  namespace doc = plv_pptx_engine::document;
  const plv_json::Value* e = doc::member(&document, element);
  if (!doc::is_true(doc::member(e, "visible"))) return false;
  const auto text = doc::string(doc::member(e, "text"));
  return text && !text->empty();
}

}  // namespace plv_pptx_engine::bar
