/*
 * Checks and applies edits to a chart document, each addressed by a dotted path such as
 * "scatter.overrides.3.color". check_path walks the document and the schema side by side, one
 * segment at a time, and finishes with check_value on the new value. put_path runs that check
 * first, then walks the document again, creating missing objects on the way, and stores the value.
 * Once the schema walk has no node left, only the shape of the document is tested for the rest of
 * the path. A refusal is a PathError whose text names the path and, for an unknown key, the
 * nearest valid ones.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/schema/schema.h"
#include "schema/unicode.h"
#include "plv_base/number_text.h"

namespace plv_pptx_engine::schema {
namespace {

using plv_json::Value;

// Guards the anyOf recursion of child and types against hand-made schemas
// that nest alternatives without end.
constexpr int kMaxAnyOfDepth = 64;

// Keys longer than this (in Unicode scalar values) are suggested only when one
// contains the other; no real key comes near it.
constexpr std::size_t kMaxRankedChars = 4096;

using document::member;

// Looks in a fixed order: a named property, the additionalProperties schema, the items schema for
// a numeric key, then the anyOf alternatives, where the first match wins. An additionalProperties
// object answers for every key not named in properties, so items and anyOf beside it are not
// reached. Too deep a nesting looks the same as an unknown key: null.
const Value* child_at(const Value& node, std::string_view key, int depth) {
  if (!node.is_object() || depth > kMaxAnyOfDepth) return nullptr;
  if (const Value* props = member(node, "properties"); props != nullptr && props->is_object()) {
    auto it = props->find(key);
    if (it != props->end()) return &*it;
  }
  if (const Value* extra = member(node, "additionalProperties");
      extra != nullptr && extra->is_object()) {
    return extra;
  }
  // Only the form of the key is tested here; whether the list has such an item is for check_path
  // to find out in the document.
  if (const Value* items = member(node, "items");
      items != nullptr && items->is_object() && index_of(key).has_value()) {
    return items;
  }
  if (const Value* any = member(node, "anyOf"); any != nullptr && any->is_array()) {
    for (const Value& alt : *any) {
      if (const Value* found = child_at(alt, key, depth + 1)) return found;
    }
  }
  return nullptr;
}

// A usable "type" ends the search, so anyOf counts only on a node without one. An anyOf of a
// string type and a null type gives "string", "null". Duplicates are kept, and callers take an
// empty result to mean that no type is prescribed.
void types_into(const Value& node, std::vector<std::string>& out, int depth) {
  if (!node.is_object() || depth > kMaxAnyOfDepth) return;
  if (const Value* t = member(node, "type")) {
    if (t->is_string()) {
      out.push_back(t->get<std::string>());
      return;
    }
    if (t->is_array()) {
      for (const Value& name : *t) {
        if (name.is_string()) out.push_back(name.get<std::string>());
      }
      return;
    }
  }
  if (const Value* any = member(node, "anyOf"); any != nullptr && any->is_array()) {
    for (const Value& alt : *any) types_into(alt, out, depth + 1);
  }
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += sep;
    out += parts[i];
  }
  return out;
}

// Yields at least one segment: "" gives one empty segment and "a..b" gives "a", "" and "b". The
// views point into the path text, which must outlive them.
std::vector<std::string_view> split(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = path.find('.', start);
    if (dot == std::string_view::npos) {
      out.push_back(path.substr(start));
      return out;
    }
    out.push_back(path.substr(start, dot - start));
    start = dot + 1;
  }
}

// Rebuilds the first count segments for messages; 0 gives an empty text, and count must not exceed
// the number of segments.
std::string joined(const std::vector<std::string_view>& segments, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += '.';
    out += segments[i];
  }
  return out;
}

// A key whose value is null still exists. In a list, an index exists only below the current
// length.
bool exists_at(const Value* node, std::string_view key) {
  if (node == nullptr) return false;
  if (node->is_object()) return node->find(key) != node->end();
  if (node->is_array()) {
    auto index = index_of(key);
    return index.has_value() && *index < node->size();
  }
  return false;
}

// The shortest positional decimal text that reads back as `x` (never an
// exponent): "0", "0.5", "6", "1e-7" becomes "0.0000001".
std::string plain_decimal(double x) {
  if (!std::isfinite(x)) return std::isnan(x) ? "NaN" : (x > 0 ? "Infinity" : "-Infinity");
  return plv_base::number_text::positional(x);
}

std::string bound_text(const Value* bound) {
  if (bound == nullptr || !bound->is_number()) return "-";
  return plain_decimal(bound->get<double>());
}

// Suggestions are drawn from the schema's properties, those of its direct anyOf alternatives, and
// the keys the document already has at this place. Matching ignores case, and at most eight names
// are listed, nearest first.
std::string unknown_key_message(std::string_view path, const Value& schema, const Value* node,
                                const std::string& prefix, std::string_view key) {
  std::vector<std::string> candidates;
  auto add_keys = [&candidates](const Value* props) {
    if (props == nullptr || !props->is_object()) return;
    for (auto it = props->begin(); it != props->end(); ++it) candidates.push_back(it.key());
  };
  add_keys(member(schema, "properties"));
  if (const Value* any = member(schema, "anyOf"); any != nullptr && any->is_array()) {
    for (const Value& alt : *any) add_keys(member(alt, "properties"));
  }
  if (node != nullptr && node->is_object()) {
    for (auto it = node->begin(); it != node->end(); ++it) candidates.push_back(it.key());
  }
  // unique removes only neighbouring duplicates, hence the sort before it. The alphabetical order
  // also decides between equal distances later, because the ranking sort is stable.
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

  auto key_lower = unicode::lower(unicode::decode(key));
  std::size_t key_chars = unicode::decode(key).size();
  // Allows one edit per three characters, but at least two: a 4-character key gets 2, a
  // 12-character key gets 4.
  std::size_t limit = std::max<std::size_t>(key_chars / 3, 2);
  std::vector<std::pair<std::size_t, std::string>> kept;
  for (const std::string& c : candidates) {
    auto c_lower = unicode::lower(unicode::decode(c));
    std::size_t longer = std::max(c_lower.size(), key_lower.size());
    std::size_t shorter = std::min(c_lower.size(), key_lower.size());
    // When one lower-cased text contains the other, the edit distance is the
    // difference of their lengths (insertions only); it needs no table.
    if (unicode::contains(c_lower, key_lower) || unicode::contains(key_lower, c_lower)) {
      // Containment is not held to the limit: for the key "size", "fontSize" is kept with distance
      // 8 - 4 = 4 although the limit is 2.
      kept.emplace_back(longer - shorter, c);
      continue;
    }
    // The distance is at least the length difference, so such candidates are
    // out of reach without computing it; very long texts are not ranked at
    // all, which keeps the quadratic table bounded on outside input.
    if (longer - shorter > limit || longer > kMaxRankedChars) continue;
    std::size_t d = distance(c, key);
    if (d <= limit) kept.emplace_back(d, c);
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  if (kept.size() > 8) kept.resize(8);

  std::string container = prefix.empty() ? std::string("the chart document") : prefix;
  std::string message =
      std::string(path) + ": " + container + " has no property " + std::string(key);
  if (!kept.empty()) {
    std::vector<std::string> names;
    for (auto& k : kept) names.push_back(k.second);
    message += "; nearest valid keys: " + join(names, ", ");
  }
  return message;
}

// Tests type, then enum, then range, and reports the first failure only. A constraint that the
// schema lacks, or gives in an unexpected form, is passed over.
plv_base::Result<void, PathError> check_value(std::string_view path, const Value& schema,
                                              const Value& value) {
  std::vector<std::string> allowed = types(schema);
  std::string_view given = type_name(value);
  if (!allowed.empty()) {
    // type_name reports whole numbers as "integer", so a schema that asks for "number" has to
    // admit them too. The reverse does not hold: 2.5 is refused where only "integer" is allowed.
    bool ok = std::find(allowed.begin(), allowed.end(), given) != allowed.end() ||
              (given == "integer" &&
               std::find(allowed.begin(), allowed.end(), "number") != allowed.end());
    if (!ok) {
      return PathError{std::string(path) + " takes " + join(allowed, " or ") + ", not " +
                       std::string(given)};
    }
  }
  if (const Value* options = member(schema, "enum"); options != nullptr && options->is_array()) {
    bool found = std::any_of(options->begin(), options->end(),
                             [&](const Value& option) { return plv_json::equal(option, value); });
    if (!found) {
      std::vector<std::string> texts;
      for (const Value& option : *options) texts.push_back(plv_json::dump(option));
      return PathError{std::string(path) + " takes one of " + join(texts, ", ")};
    }
  }
  if (value.is_number()) {
    double v = value.get<double>();
    const Value* lo = member(schema, "minimum");
    const Value* hi = member(schema, "maximum");
    // Both bounds are inclusive. With minimum 0 and maximum 1, the value 1 passes and 1.5 is
    // refused with "takes 0 to 1".
    bool below = lo != nullptr && lo->is_number() && lo->get<double>() > v;
    bool above = hi != nullptr && hi->is_number() && hi->get<double>() < v;
    if (below || above) {
      // A range open at one end names the end it has: "takes 0 to -" reads
      // as a garbled range.
      const bool has_lo = lo != nullptr && lo->is_number();
      const bool has_hi = hi != nullptr && hi->is_number();
      if (has_lo && has_hi)
        return PathError{std::string(path) + " takes " + bound_text(lo) + " to " + bound_text(hi)};
      if (has_lo) return PathError{std::string(path) + " takes a number of at least " + bound_text(lo)};
      return PathError{std::string(path) + " takes a number of at most " + bound_text(hi)};
    }
  }
  return {};
}

}  // namespace

// Reads a segment as a list index. One leading plus sign and leading zeros are accepted, so "+07"
// is 7; "", "+", "-1" and "1a" give nothing.
std::optional<std::uint64_t> index_of(std::string_view segment) {
  std::string_view digits = segment;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    // Tests for overflow before multiplying, since unsigned arithmetic would wrap silently. At
    // 1844674407370955161 a next digit of 5 just reaches UINT64_MAX and passes, while 6 is
    // refused.
    if (value > (UINT64_MAX - d) / 10) return std::nullopt;
    value = value * 10 + d;
  }
  return value;
}

std::string_view type_name(const Value& value) {
  switch (value.type()) {
    case plv_json::Type::null:
      return "null";
    case plv_json::Type::boolean:
      return "boolean";
    case plv_json::Type::number_integer:
    case plv_json::Type::number_unsigned:
      return "integer";
    case plv_json::Type::number_float: {
      double d = value.get<double>();
      // Judges by value, not by storage: 3.0 is an "integer", while 2.5, NaN and the infinities
      // are a "number".
      return std::isfinite(d) && std::trunc(d) == d ? "integer" : "number";
    }
    case plv_json::Type::string:
      return "string";
    case plv_json::Type::array:
      return "array";
    case plv_json::Type::object:
      return "object";
  }
  return "null";
}

const Value* child(const Value& node, std::string_view key) { return child_at(node, key, 0); }

std::vector<std::string> types(const Value& node) {
  std::vector<std::string> out;
  types_into(node, out, 0);
  return out;
}

// Tells whether the schema leaves the content of this node open: either it has no type and no
// structure at all, or additionalProperties is true. Any properties, anyOf or items makes it
// checked, even beside additionalProperties true. A bare {"type": "object"} is checked too, so new
// keys under it are refused.
bool unchecked(const Value& node) {
  if (!node.is_object()) return false;
  if (node.contains("properties") || node.contains("anyOf") || node.contains("items")) {
    return false;
  }
  const Value* extra = member(node, "additionalProperties");
  if (!node.contains("type") && extra == nullptr) return true;
  return extra != nullptr && extra->is_boolean() && extra->get<bool>();
}

// Edit distance over lower-cased characters, where an insertion, a deletion and a substitution
// cost 1 each: "Colour" to "color" is 1. One row of the table is kept, so memory grows with b
// alone, but time grows with the product of both lengths.
std::size_t distance(std::string_view a, std::string_view b) {
  auto x = unicode::lower(unicode::decode(a));
  auto y = unicode::lower(unicode::decode(b));
  if (x.empty()) return y.size();
  if (y.empty()) return x.size();
  std::vector<std::size_t> row(y.size() + 1);
  for (std::size_t j = 0; j <= y.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= x.size(); ++i) {
    // Holds the upper-left cell of the table, which the single row is about to overwrite. At each
    // step row[j] is still the value from the row above and row[j - 1] is already the new one.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= y.size(); ++j) {
      std::size_t above = row[j];
      std::size_t cost = x[i - 1] == y[j - 1] ? 0 : 1;
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + cost});
      diagonal = above;
    }
  }
  return row[y.size()];
}

// Changes nothing and can be called on its own to test an edit. Missing parents are accepted,
// since put_path creates them.
plv_base::Result<void, PathError> check_path(const Value& document, std::string_view path,
                                             const Value& value) {
  std::vector<std::string_view> segments = split(path);
  for (std::string_view s : segments) {
    if (s.empty()) return PathError{"bad property path '" + std::string(path) + "'"};
  }

  // Every check runs before the first change, so a refusal leaves the
  // document as it was.
  const Value* node = &document;
  const Value* schema = &root();
  for (std::size_t i = 0; i < segments.size(); ++i) {
    std::string_view key = segments[i];
    std::string prefix = joined(segments, i);
    bool exists = exists_at(node, key);

    const Value* next_schema = nullptr;
    if (schema != nullptr && !unchecked(*schema)) {
      next_schema = child(*schema, key);
      // A key unknown to the schema still passes if the document already has it. next_schema is
      // then null, so nothing below that key is held to the schema.
      if (next_schema == nullptr && !exists) {
        return PathError{unknown_key_message(path, *schema, node, prefix, key)};
      }
    }

    const Value* next = nullptr;
    // Below an absent or null node everything counts as absent, which matches put_path turning
    // null into an object.
    if (node == nullptr || node->is_null()) {
      next = nullptr;
    } else if (node->is_object()) {
      auto it = node->find(key);
      next = it == node->end() ? nullptr : &*it;
    } else if (node->is_array()) {
      // A path cannot extend a list: in a list of 3 items, index 3 is refused. Past this test the
      // key is known to be a valid index, so dereferencing index_of below is sound.
      if (!exists) {
        return PathError{std::string(path) + ": " + prefix + " has no item " + std::string(key) +
                         "; set the whole list " + prefix};
      }
      next = &(*node)[static_cast<std::size_t>(*index_of(key))];
    } else {
      return PathError{std::string(path) + ": " + prefix + " is a " +
                       std::string(type_name(*node)) + ", not an object"};
    }

    bool later = i + 1 < segments.size();
    // put_path would create this absent parent as an object, so it is refused when the schema's
    // types leave "object" out. Without this, setting "a.b" could put an object where only a list
    // is allowed.
    if (next == nullptr && later && next_schema != nullptr && !unchecked(*next_schema)) {
      std::vector<std::string> allowed = types(*next_schema);
      if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), "object") == allowed.end()) {
        return PathError{std::string(path) + ": " + joined(segments, i + 1) + " is " +
                         join(allowed, " or ") + ", not an object"};
      }
    }
    node = next;
    schema = next_schema;
  }
  // Without a schema node for the last segment, any value is accepted.
  if (schema != nullptr) {
    PLV_TRY(check_value(path, *schema, value));
  }
  return {};
}

plv_base::Result<void, PathError> put_path(Value& document, std::string_view path, Value value) {
  // Returns here on a refusal, before anything is touched. The walk below relies on this check and
  // does not repeat it.
  PLV_TRY(check_path(document, path, value));
  const std::vector<std::string_view> segments = split(path);
  Value* place = &document;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    std::string key(segments[i]);
    bool last = i + 1 == segments.size();
    // Replaces null by an empty object at any level, including the document itself.
    if (place->is_null()) *place = Value::object();
    if (place->is_object()) {
      if (last) {
        (*place)[key] = std::move(value);
        return {};
      }
      auto it = place->find(key);
      // The parent is missing, so an empty object is inserted and the walk goes on inside it.
      if (it == place->end()) it = place->emplace(key, Value::object()).first;
      place = &*it;
    } else {
      // The place is neither null nor an object, and check_path has refused scalars on the way, so
      // it is a list and the index lies within it.
      Value& slot = (*place)[static_cast<std::size_t>(*index_of(key))];
      if (last) {
        slot = std::move(value);
        return {};
      }
      place = &slot;
    }
  }
  return {};
}

}  // namespace plv_pptx_engine::schema
