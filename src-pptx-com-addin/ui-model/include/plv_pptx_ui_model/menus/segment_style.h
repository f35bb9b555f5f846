// Fill and stroke of single bar, mekko and waterfall segments, kept as small
// as the document allows: a value every drawn segment of a series shares is
// stored once for the series.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/commands.h"

namespace plv_pptx_ui_model::menus::segment_style {

struct SegmentFamily {
  enum class Kind { Bar, Combo, Mekko, Waterfall };
  Kind kind = Kind::Bar;
  std::string key;  // "mekko" or "barMekko" for Mekko
};

struct SegmentRef {
  std::string series;  // as written; "total" is the waterfall's total series
  std::uint64_t category = 0;
};

std::optional<SegmentFamily> family(const plv_json::Value& doc);
// A segment id: series part, hyphen, category part (split at the last hyphen).
std::optional<SegmentRef> parse_segment(std::string_view id);
bool has_override(const plv_json::Value& doc, const std::vector<std::string>& ids, bool stroke);
// Keys "color", "stroke", "resetColor", "resetStroke", "strokeStyle".
std::optional<commands::Command> command(const plv_json::Value& doc, const std::vector<std::string>& ids,
                                         std::uint64_t category_count, std::string_view key,
                                         const plv_json::Value& value);

std::string cell_path(const SegmentFamily& f, const std::string& series, std::uint64_t category);
std::vector<std::uint64_t> actual_indices(const plv_json::Value& doc, const SegmentFamily& f,
                                          const std::string& series, std::uint64_t category_count);

}  // namespace plv_pptx_ui_model::menus::segment_style
