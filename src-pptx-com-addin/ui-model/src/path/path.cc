/*
 * Reads and edits a JSON value by dotted paths, where a part names a member of an object or an
 * index of an array. Lookups share one walk that changes nothing and gives nullptr as soon as a
 * part does not resolve. Writing builds the objects it needs on the way and lengthens arrays
 * within a bound. An edit that cannot be applied returns without reporting an error.
 */
#include "plv_pptx_ui_model/path.h"

namespace plv_pptx_ui_model::path {

using plv_json::Value;

// The result has at least one part: "" gives one empty part and "a..b" gives "a", "" and "b", so
// set may call back() on it. The parts are views into path, which must outlive them.
std::vector<std::string_view> split(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t dot = path.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(path.substr(start));
      return parts;
    }
    parts.push_back(path.substr(start, dot - start));
    start = dot + 1;
  }
}

// One leading plus and leading zeros are accepted, so "+07" is 7; "", "+" and "-1" are no index.
std::optional<std::uint64_t> parse_index(std::string_view part) {
  if (!part.empty() && part.front() == '+') part.remove_prefix(1);
  if (part.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, so n * 10 + d cannot wrap round.
    if (n > (UINT64_MAX - d) / 10) return std::nullopt;
    n = n * 10 + d;
  }
  return n;
}

std::uint64_t index_bound(const Value& doc) {
  std::uint64_t count = 0;
  const Value* rows = doc.is_object() ? plv_json::find(doc, "seriesData") : nullptr;
  if (rows && rows->is_array()) {
    count = rows->size();
    for (const Value& row : *rows)
      if (row.is_array() && row.size() > count) count = row.size();
  }
  // Three rows whose longest has five cells give 6, unless kMaxIndex is lower.
  return count + 1 < kMaxIndex ? count + 1 : kMaxIndex;
}

namespace {

template <class V>
V* step(V* cur, std::string_view part) {
  if (cur->is_object()) {
    auto it = cur->find(part);
    return it == cur->end() ? nullptr : &*it;
  }
  if (cur->is_array()) {
    auto index = parse_index(part);
    if (!index || *index >= cur->size()) return nullptr;
    return &(*cur)[static_cast<std::size_t>(*index)];
  }
  return nullptr;
}

template <class V>
V* resolve(V* root, std::string_view path) {
  V* cur = root;
  for (std::string_view part : split(path)) {
    cur = step(cur, part);
    if (!cur) return nullptr;
  }
  return cur;
}

// The array slot for `part`, lengthened with nulls when needed, or nothing
// when the part is no index or lies past the bound.
Value* array_slot(Value& array, std::string_view part) {
  auto index = parse_index(part);
  // Tested before growing, so a huge index in a path cannot fill memory with nulls.
  if (!index || *index > kMaxIndex) return nullptr;
  while (array.size() <= *index) array.push_back(nullptr);
  return &array[static_cast<std::size_t>(*index)];
}

}  // namespace

const Value* get(const Value& doc, std::string_view path) { return resolve(&doc, path); }
Value* get_mut(Value& doc, std::string_view path) { return resolve(&doc, path); }

void set(Value& doc, std::string_view path, Value value) {
  std::vector<std::string_view> parts = split(path);
  Value* cur = &doc;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    Value* next = nullptr;
    if (cur->is_object()) {
      // An absent member is inserted as null here and becomes an object below.
      next = &(*cur)[parts[i]];
    } else if (cur->is_array()) {
      next = array_slot(*cur, parts[i]);
      if (!next) return;
    } else {
      return;
    }
    // A scalar on the way is overwritten. New containers are objects even before a numeric part:
    // setting "a.0" in an empty object gives {"a":{"0":value}}.
    if (!next->is_structured()) *next = Value::object();
    cur = next;
  }
  std::string_view target = parts.back();
  if (cur->is_object()) {
    (*cur)[target] = std::move(value);
  } else if (cur->is_array()) {
    if (Value* slot = array_slot(*cur, target)) *slot = std::move(value);
  }
}

void remove(Value& doc, std::string_view path) {
  std::size_t dot = path.rfind('.');
  Value* parent = &doc;
  std::string_view target = path;
  if (dot != std::string_view::npos) {
    parent = get_mut(doc, path.substr(0, dot));
    if (!parent) return;
    target = path.substr(dot + 1);
  }
  if (parent->is_object()) {
    parent->erase(target);
  } else if (parent->is_array()) {
    auto index = parse_index(target);
    // The element becomes null instead of being erased, so the ones after it keep their indexes.
    if (index && *index < parent->size()) (*parent)[static_cast<std::size_t>(*index)] = nullptr;
  }
}

std::optional<std::string> deepest_existing(const Value& doc, std::string_view path) {
  std::vector<std::string_view> parts = split(path);
  const Value* cur = &doc;
  std::size_t end = 0;
  std::size_t found = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    cur = step(cur, parts[i]);
    if (!cur) break;
    // Parts after the first also count their dot: if only "a.b" of "a.b.c" exists, end goes 1, 3
    // and the result is "a.b".
    end += parts[i].size() + (i ? 1 : 0);
    found = i + 1;
  }
  if (found == 0) return std::nullopt;
  return std::string(path.substr(0, end));
}

}  // namespace plv_pptx_ui_model::path
