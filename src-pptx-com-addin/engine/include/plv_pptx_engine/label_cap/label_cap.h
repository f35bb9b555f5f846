// Caps the data labels of one chart at 200: whole series spread evenly over
// the chart are kept, and within them the points in order. Labels are known
// by their element ids "dataLabel-<series>-<point>"; other labels always stay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace plv_pptx_engine::label_cap {

inline constexpr std::size_t kCap = 200;

struct Key {
  std::uint64_t series = 0;
  std::uint64_t point = 0;

  friend bool operator==(const Key&, const Key&) = default;
};

// The key of a data-label id, or nothing for any other id.
std::optional<Key> key_of(std::string_view id);

// Nothing when there are at most 200 keys; otherwise one flag per key, true
// where the label is kept.
std::optional<std::vector<bool>> kept(const std::vector<Key>& keys);

// Nothing when at most 200 of the ids are data-label ids; otherwise one flag
// per id (ids that are not data-label ids are kept).
std::optional<std::vector<bool>> kept_ids(const std::vector<std::string_view>& ids);

template <class T>
struct Split {
  std::vector<T> kept;
  std::vector<T> left_out;
};

// Splits label records by the cap; `id_of(record)` gives the record's element
// id. Both lists keep the input order.
template <class T, class IdOf>
Split<T> split(std::vector<T> labels, IdOf id_of) {
  std::vector<std::string_view> ids;
  ids.reserve(labels.size());
  for (const T& label : labels) ids.push_back(std::string_view(id_of(label)));
  Split<T> out;
  std::optional<std::vector<bool>> flags = kept_ids(ids);
  if (!flags) {
    out.kept = std::move(labels);
    return out;
  }
  for (std::size_t i = 0; i < labels.size(); ++i) {
    ((*flags)[i] ? out.kept : out.left_out).push_back(std::move(labels[i]));
  }
  return out;
}

}  // namespace plv_pptx_engine::label_cap
