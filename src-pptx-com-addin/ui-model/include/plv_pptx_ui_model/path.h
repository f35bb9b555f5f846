// Dotted paths on the chart document: "axes.left.labels.customMin",
// "legend.colors.2". Parts are split at every full stop (empty parts count);
// a part names an object member, or an array element when it is an index.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_json/json.h"

namespace plv_pptx_ui_model::path {

// Arrays are never lengthened past this index by `set`: a write that asks for
// more is treated like a write through a non-index part (nothing changes), so
// one request line cannot make the document hold billions of nulls.
inline constexpr std::uint64_t kMaxIndex = 100000;

// The largest array index a writer may create in this chart document: one
// past the chart's own count of rows and of cells of any row of "seriesData"
// (series, categories, points), never past kMaxIndex. An index beyond it is
// handled like a part that is no index.
std::uint64_t index_bound(const plv_json::Value& doc);

std::vector<std::string_view> split(std::string_view path);

// An optional plus sign and one or more decimal digits fitting 64 bits.
std::optional<std::uint64_t> parse_index(std::string_view part);

const plv_json::Value* get(const plv_json::Value& doc, std::string_view path);
plv_json::Value* get_mut(plv_json::Value& doc, std::string_view path);
void set(plv_json::Value& doc, std::string_view path, plv_json::Value value);
// `delete` is a keyword; the operation is `remove`.
void remove(plv_json::Value& doc, std::string_view path);

// The longest prefix of `path` (whole parts) that resolves in `doc`, or
// nothing when not even the first part does. `set` creates or replaces what
// lies below it.
std::optional<std::string> deepest_existing(const plv_json::Value& doc, std::string_view path);

}  // namespace plv_pptx_ui_model::path
