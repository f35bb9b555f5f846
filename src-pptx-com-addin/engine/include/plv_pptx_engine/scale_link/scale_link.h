// Same-scale links: charts of one slide that share a value scale.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <plv_json/json.h>

namespace plv_pptx_engine::model {
struct Chart;
}  // namespace plv_pptx_engine::model

namespace plv_pptx_engine::scale_link {

struct Range {
  double min = 0;
  double max = 0;
  double interval = 0;
};

enum class Direction { Vertical = 0, Horizontal = 1, None = 2 };

// One open chart: its reference and its current document.
struct OpenChart {
  std::string reference;
  plv_json::Value document;
};

std::optional<std::string> link_id(const plv_json::Value& document);
std::optional<Range> stored_range(const plv_json::Value& document);
// The range a linked chart must use, when its stored range covers its data.
std::optional<Range> linked(const model::Chart& chart);
std::optional<Range> common(const std::vector<Range>& ranges);
void set_link(plv_json::Value& document, std::string_view id, const Range& range);
void unlink(plv_json::Value& document);
plv_json::Value without_range(const plv_json::Value& document);
bool bounds_changed(const plv_json::Value& old_document, const plv_json::Value& new_document);
std::optional<std::string> primary_side(const plv_json::Value& document);
Direction direction(const plv_json::Value& document);
// The direction all referenced charts share; every reference must name one of
// `open` (references that do not are skipped).
Direction shared_direction(const std::vector<std::string>& references,
                           const std::vector<OpenChart>& open);
// The same with the open charts reached through `document_of` (nullptr for a
// reference that names no open chart).
Direction shared_direction(
    const std::vector<std::string>& references,
    const std::function<const plv_json::Value*(const std::string& reference)>& document_of);
std::optional<std::string> blocker(const plv_json::Value& document);

}  // namespace plv_pptx_engine::scale_link
