// The chart-data JSON Schema carried by the engine, and property writes at
// dotted paths that are checked against it before the document changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_base/result.h"
#include "plv_json/json.h"

namespace plv_pptx_engine::schema {

// The embedded schema, parsed once on first use (thread-safe) and shared
// read-only for the life of the process.
const plv_json::Value& root();

// The schema of `key` below `node`: its `properties` entry, else an object
// `additionalProperties`, else `items` for an index key, else the first match
// among the `anyOf` alternatives. Null when none applies.
const plv_json::Value* child(const plv_json::Value& node, std::string_view key);

// The type names the node allows, in order; empty means any type.
std::vector<std::string> types(const plv_json::Value& node);

// Whether the node leaves its contents open (an empty schema, or an object
// schema whose additionalProperties is true and that lists nothing).
bool unchecked(const plv_json::Value& node);

// Levenshtein distance over Unicode scalar values after lower-casing both.
std::size_t distance(std::string_view a, std::string_view b);

// The type name of a JSON value as the messages use it: "null", "boolean",
// "integer" (also a float without fraction part), "number", "string",
// "array" or "object".
std::string_view type_name(const plv_json::Value& value);

// A path segment that addresses an array element: decimal digits that fit
// 64 bits, optionally after one "+".
std::optional<std::uint64_t> index_of(std::string_view segment);

struct PathError {
  std::string message;
};

// Whether `value` may be written at the dotted `path` of `document`: the
// path's keys and the value's type, enumeration and range as the schema
// gives them. Parts of the document the schema leaves open pass unchecked.
plv_base::Result<void, PathError> check_path(const plv_json::Value& document,
                                             std::string_view path, const plv_json::Value& value);

// Writes `value` at the dotted `path` of `document` once the path and the
// value pass the schema (check_path). On error the document is left exactly
// as it was.
plv_base::Result<void, PathError> put_path(plv_json::Value& document, std::string_view path,
                                           plv_json::Value value);

}  // namespace plv_pptx_engine::schema
