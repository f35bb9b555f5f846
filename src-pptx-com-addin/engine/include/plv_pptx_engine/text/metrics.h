// Recorded text sizes as a lookup table: the first source of every text width.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "plv_pptx_engine/text/sample.h"

namespace plv_pptx_engine::text {

class TextMetrics {
 public:
  TextMetrics() = default;

  // Keeps per (text, family folded to ASCII lower case, size x 100 rounded half
  // away from zero) the size of the best sample: a one-line unbounded
  // "pretext.layoutWithLines" before "measureText" before "getBBox"; on equal
  // rank the earlier sample stays.
  static TextMetrics from_samples(const std::vector<Sample>& samples);

  // The recorded (width, height) in px of `text` in `family` at `size` px.
  // Counts a hit or a miss; the counters are the only state a lookup changes.
  std::optional<std::pair<double, double>> size(std::string_view text, std::string_view family,
                                                double size) const;

  std::uint64_t hits() const { return hits_; }
  std::uint64_t misses() const { return misses_; }
  std::size_t entries() const { return table_.size(); }

 private:
  struct Key {
    std::string text;
    std::string family;  // folded
    std::int64_t size_key = 0;
  };
  struct KeyView {
    std::string_view text;
    std::string_view family;  // compared and hashed with ASCII case folded
    std::int64_t size_key = 0;
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(const KeyView& k) const;
    std::size_t operator()(const Key& k) const {
      return (*this)(KeyView{k.text, k.family, k.size_key});
    }
  };
  struct Eq {
    using is_transparent = void;
    static bool same(const KeyView& a, const KeyView& b);
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return same(view(a), view(b));
    }
    static KeyView view(const Key& k) { return {k.text, k.family, k.size_key}; }
    static KeyView view(const KeyView& k) { return k; }
  };

  std::unordered_map<Key, std::pair<double, double>, Hash, Eq> table_;
  mutable std::uint64_t hits_ = 0;
  mutable std::uint64_t misses_ = 0;
};

// x rounded half away from zero to a signed 64-bit integer, saturating (NaN
// gives 0). Size keys of recorded texts and label boxes are built with it.
std::int64_t round_key(double x);

}  // namespace plv_pptx_engine::text
