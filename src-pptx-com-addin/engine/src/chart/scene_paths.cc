/*
 * Reads and replaces values inside a JSON tree by dotted paths such as "a.0.b". Both entry points
 * split the path and walk down with the same child step, which takes an object key or an array
 * index. Nothing is ever created: a missing step gives null when reading and an error text when
 * writing.
 */
#include "plv_pptx_engine/chart/scene_paths.h"

#include <cstdint>
#include <vector>

#include "plv_pptx_engine/schema/schema.h"

namespace plv_pptx_engine::chart {
namespace {

std::string quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

std::string bad_path(std::string_view path) { return "bad property path " + quoted(path); }

std::string no_property(std::string_view piece, std::string_view path) {
  return "no property " + quoted(piece) + " in path " + quoted(path);
}

std::string no_index(std::string_view piece, std::string_view path) {
  return "no index " + quoted(piece) + " in path " + quoted(path);
}

// Empty pieces are kept: "a..b" gives "a", "", "b", and an empty path gives one empty piece. The
// result therefore has at least one entry, which set_path relies on when it calls back(). The
// pieces are views into `path`.
std::vector<std::string_view> split_dots(std::string_view path) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = path.find('.', start);
    if (dot == std::string_view::npos) {
      pieces.push_back(path.substr(start));
      return pieces;
    }
    pieces.push_back(path.substr(start, dot - start));
    start = dot + 1;
  }
}

template <typename V>
V* child(V& current, std::string_view piece) {
  if (current.is_object()) {
    auto it = current.find(piece);
    return it == current.end() ? nullptr : &*it;
  }
  if (current.is_array()) {
    const auto index = schema::index_of(piece);
    if (!index || *index >= current.size()) return nullptr;
    return &current[static_cast<std::size_t>(*index)];
  }
  return nullptr;
}

}  // namespace

const plv_json::Value* get_path(const plv_json::Value& root, std::string_view path) {
  const plv_json::Value* current = &root;
  for (std::string_view piece : split_dots(path)) {
    current = child(*current, piece);
    if (current == nullptr) return nullptr;
  }
  return current;
}

plv_base::Status set_path(plv_json::Value& root, std::string_view path, plv_json::Value value) {
  const std::vector<std::string_view> pieces = split_dots(path);
  // Checked before the walk, so an empty piece is reported as a bad path and not as a missing
  // property.
  for (std::string_view piece : pieces) {
    if (piece.empty()) return bad_path(path);
  }
  plv_json::Value* current = &root;
  // Stops one piece short, because the last one needs its container: arrays and objects report a
  // miss with different texts.
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    plv_json::Value* next = child(*current, pieces[i]);
    if (next == nullptr) return no_property(pieces[i], path);
    current = next;
  }
  const std::string_view last = pieces.back();
  if (current->is_array()) {
    const auto index = schema::index_of(last);
    if (!index || *index >= current->size()) {
      return no_index(last, path);
    }
    (*current)[static_cast<std::size_t>(*index)] = std::move(value);
    return {};
  }
  if (current->is_object()) {
    auto it = current->find(last);
    if (it == current->end()) return no_property(last, path);
    *it = std::move(value);
    return {};
  }
  return no_property(last, path);
}

}  // namespace plv_pptx_engine::chart
