// Where the style overrides of one data label live, and how they are made.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "plv_json/json.h"

namespace plv_pptx_ui_model::menus::label_style {

// The series index of a category's total label.
inline constexpr std::uint64_t kTotal = std::numeric_limits<std::uint64_t>::max();

enum class Family { TotalLabels = 0, DataLabels = 1 };

// One label: a first index, and a second one when present. Data labels are
// (point, series) and always have the second.
struct Target {
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  bool has_second = true;
};

// The keys of the style override object of one data label.
std::vector<std::string> data_label_keys(const plv_json::Value& doc, std::uint64_t category,
                                         std::uint64_t series);

// Element i of an array, or the member named by i in decimal of an object.
const plv_json::Value* child(const plv_json::Value& value, std::uint64_t i);
plv_json::Value* child_mut(plv_json::Value& value, std::uint64_t i);

// Makes the target's override object exist in `doc`. Arrays grow only up to
// the chart's own index bound (`path::index_bound`); a target past it leaves
// the document as it is.
void initialize(Family family, plv_json::Value& doc, const Target& target);

}  // namespace plv_pptx_ui_model::menus::label_style
