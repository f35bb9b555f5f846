/*
 * Chooses which data labels stay once there are more than kCap. kept_ids() parses the ids with
 * key_of() and hands the keys to kept(), which picks evenly spread series and flags their labels.
 * An empty result means that nothing needs dropping.
 */
#include "plv_pptx_engine/label_cap/label_cap.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <unordered_set>

#include "plv_pptx_engine/schema/schema.h"

namespace plv_pptx_engine::label_cap {
namespace {

constexpr std::string_view kPrefix = "dataLabel-";

}  // namespace

std::optional<Key> key_of(std::string_view id) {
  if (id.size() < 10 || !id.starts_with(kPrefix)) return std::nullopt;
  const std::string_view rest = id.substr(kPrefix.size());
  // Splits at the last dash: "dataLabel-2-15" is series 2, point 15.
  const std::size_t dash = rest.rfind('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto series = schema::index_of(rest.substr(0, dash));
  const auto point = schema::index_of(rest.substr(dash + 1));
  if (!series || !point) return std::nullopt;
  return Key{*series, *point};
}

std::optional<std::vector<bool>> kept(const std::vector<Key>& keys) {
  if (keys.size() <= kCap) return std::nullopt;
  // Labels per series, series in ascending order.
  std::map<std::uint64_t, std::size_t> per_series;
  for (const Key& k : keys) ++per_series[k.series];
  std::vector<std::uint64_t> series;
  series.reserve(per_series.size());
  std::size_t most = 0;
  for (const auto& [s, n] : per_series) {
    series.push_back(s);
    most = std::max(most, n);
  }
  // Takes as many series as fit even if each had as many labels as the fullest one.
  const std::size_t count =
      most > kCap ? 1 : std::min<std::size_t>(kCap / most, series.size());
  std::unordered_set<std::uint64_t> kept_series;
  // With 10 series and a count of 4, positions 0, 2, 5 and 7 are kept.
  for (std::size_t j = 0; j < count; ++j) {
    // Integer arithmetic spreads the kept series evenly; j * |S| < 2^64 since
    // both are bounded by the number of keys.
    kept_series.insert(series[j * series.size() / count]);
  }
  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (kept_series.contains(keys[i].series)) candidates.push_back(i);
  }
  std::stable_sort(candidates.begin(), candidates.end(), [&](std::size_t a, std::size_t b) {
    if (keys[a].series != keys[b].series) return keys[a].series < keys[b].series;
    return keys[a].point < keys[b].point;
  });
  std::vector<bool> flags(keys.size(), false);
  // This trims only when the single kept series alone exceeds the cap; its lowest points then
  // stay.
  const std::size_t take = std::min(candidates.size(), kCap);
  for (std::size_t i = 0; i < take; ++i) flags[candidates[i]] = true;
  return flags;
}

std::optional<std::vector<bool>> kept_ids(const std::vector<std::string_view>& ids) {
  std::vector<std::size_t> positions;
  std::vector<Key> keys;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (auto key = key_of(ids[i])) {
      positions.push_back(i);
      keys.push_back(*key);
    }
  }
  std::optional<std::vector<bool>> key_flags = kept(keys);
  if (!key_flags) return std::nullopt;
  // Ids that are not data labels stay flagged as kept and do not count towards the cap.
  std::vector<bool> flags(ids.size(), true);
  for (std::size_t i = 0; i < positions.size(); ++i) flags[positions[i]] = (*key_flags)[i];
  return flags;
}

}  // namespace plv_pptx_engine::label_cap
