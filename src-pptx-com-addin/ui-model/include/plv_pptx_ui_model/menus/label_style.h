// Text styles of data labels and total labels: where one label's overrides
// live and how they are made, and the writes of one style key for the
// selected labels that keep the overrides minimal.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/commands.h"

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

// ---- Style writes -------------------------------------------------------------

enum class Scope { One, Several, All };

struct Targets {
  Scope scope = Scope::One;
  std::vector<Target> targets;  // in selection order
};

// The labels of the family among the selected ids ("dataLabel-{point}-{series}",
// "totalLabel-{i}[-{j}]"), and how much of the family they cover.
std::optional<Targets> scope_of(Family family, std::span<const std::string> ids,
                                std::uint64_t category_count, std::uint64_t series_count);

// Every label of the family: data labels series by series, point by point.
std::vector<Target> all_labels(Family family, std::uint64_t category_count,
                               std::uint64_t series_count);

// The canonical text of a style value, by which values compare; nothing for
// a key that is no label style key.
std::optional<std::string> normalize(std::string_view key, const plv_json::Value* value);

const plv_json::Value* override_of(Family family, const plv_json::Value& doc, const Target& target);
plv_json::Value* override_mut(Family family, plv_json::Value& doc, const Target& target);

// The document with `key` set for the targets and its overrides kept
// minimal; nothing when the key is no style key or the family's group
// object is missing.
std::optional<plv_json::Value> apply(const plv_json::Value& doc, Family family,
                                     std::string_view key, const plv_json::Value& value,
                                     Scope scope, const std::vector<Target>& targets,
                                     const std::vector<Target>& all);

// One command setting each changed container of the family.
std::optional<commands::Command> command(const plv_json::Value& doc, Family family,
                                         std::string_view key, const plv_json::Value& value,
                                         std::span<const std::string> ids,
                                         std::uint64_t category_count, std::uint64_t series_count);

}  // namespace plv_pptx_ui_model::menus::label_style
