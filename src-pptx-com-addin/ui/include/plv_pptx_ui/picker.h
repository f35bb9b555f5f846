// The natively drawn "New chart" window without a platform: its lists (the
// chart-default sets, the chart types, the templates), its state, layout,
// paint operations, hit tests, keys and clicks. Points at scale 1, origin at
// the window's top-left corner; only `ops` scales.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plv_json/value.h"

namespace plv_pptx_ui::picker {

// Where a chart-default set or template comes from.
struct Group {
  enum class Kind { Personal, Organization, Project };
  Kind kind = Kind::Personal;
  std::string project;  // the project's name, for Project
  std::string title() const;
  friend bool operator==(const Group&, const Group&) = default;
};

struct SetEntry {
  std::string label;
  std::optional<std::string> id;  // none only for "Plain chart"
  std::optional<Group> group;     // none only for "Plain chart"
  friend bool operator==(const SetEntry&, const SetEntry&) = default;
};

// The chart-default sets of the boot settings, then "Plain chart".
std::vector<SetEntry> sets(const plv_json::Value* boot);
// The "style" object of the set of this id.
std::optional<plv_json::Value> set_style(const plv_json::Value& boot, const std::string& id);

}  // namespace plv_pptx_ui::picker
