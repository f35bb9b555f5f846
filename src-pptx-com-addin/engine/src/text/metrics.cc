#include "plv_pptx_engine/text/metrics.h"

#include <cmath>
#include <limits>

#include "plv_pptx_engine/text/unicode.h"
#include "plv_base/ascii.h"
#include "plv_base/hash.h"

namespace plv_pptx_engine::text {
namespace {

char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Lower rank wins: an unbounded one-line line layout is the reference's most
// exact measurement, then measureText, then getBBox. Nothing else qualifies.
std::optional<int> rank_of(const Sample& s) {
  if (s.api == "pretext.layoutWithLines") {
    if (!s.max_width && s.lines == 1) return 0;
    return std::nullopt;
  }
  if (s.api == "measureText") return 1;
  if (s.api == "getBBox") return 2;
  return std::nullopt;
}

}  // namespace

std::int64_t round_key(double x) {
  if (std::isnan(x)) return 0;
  const double r = std::round(x);  // halves away from zero
  if (r >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (r < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

std::size_t TextMetrics::Hash::operator()(const KeyView& k) const {
  // FNV-1a over the text, a separator, the folded family and the size key, from a
  // basis of its own (a digit short of the usual one; a cache's hash needs none).
  std::uint64_t h = plv_base::hash::fnv1a64(k.text, 1469598103934665603ull);
  h = plv_base::hash::fnv1a64_byte(h, 0xFF);
  for (char c : k.family) h = plv_base::hash::fnv1a64_byte(h, static_cast<unsigned char>(fold(c)));
  auto u = static_cast<std::uint64_t>(k.size_key);
  for (int i = 0; i < 8; ++i) h = plv_base::hash::fnv1a64_byte(h, static_cast<unsigned char>(u >> (8 * i)));
  return static_cast<std::size_t>(h);
}

bool TextMetrics::Eq::same(const KeyView& a, const KeyView& b) {
  return a.size_key == b.size_key && a.text == b.text && plv_base::ascii::iequal(a.family, b.family);
}

TextMetrics TextMetrics::from_samples(const std::vector<Sample>& samples) {
  struct Ranked {
    int rank;
    double width;
    double height;
  };
  std::unordered_map<Key, Ranked, Hash, Eq> work;
  for (const Sample& s : samples) {
    if (!s.family) continue;
    const std::optional<int> rank = rank_of(s);
    if (!rank) continue;
    if (!s.width || !s.font_size) continue;
    Key key{s.text, plv_base::ascii::lower(*s.family), round_key(*s.font_size * 100)};
    const Ranked value{*rank, *s.width, s.height.value_or(0)};
    auto it = work.find(key);
    if (it == work.end()) {
      work.emplace(std::move(key), value);
    } else if (value.rank < it->second.rank) {
      it->second = value;
    }
  }
  TextMetrics out;
  out.table_.reserve(work.size());
  for (auto& [key, value] : work)
    out.table_.emplace(key, std::make_pair(value.width, value.height));
  return out;
}

std::optional<std::pair<double, double>> TextMetrics::size(std::string_view text,
                                                           std::string_view family,
                                                           double size) const {
  const auto it = table_.find(KeyView{text, family, round_key(size * 100)});
  if (it == table_.end()) {
    ++misses_;
    return std::nullopt;
  }
  ++hits_;
  return it->second;
}

}  // namespace plv_pptx_engine::text
