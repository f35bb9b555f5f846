#pragma once
// The shape of a translation catalogue: constant (key, translation) pairs, sorted while the
// program is compiled by the key's byte length and then its bytes, and looked up by a binary
// search that compares lengths before bytes. Nothing is allocated at run time.

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace cellwright_ui::i18n {

struct Entry {
  std::string_view key;
  std::string_view text;
};

constexpr bool key_less(std::string_view a, std::string_view b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

template <std::size_t N>
constexpr std::array<Entry, N> sorted(const Entry (&raw)[N]) {
  std::array<Entry, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = raw[i];
  std::sort(out.begin(), out.end(),
            [](const Entry& a, const Entry& b) { return key_less(a.key, b.key); });
  return out;
}

template <std::size_t N>
constexpr bool keys_unique(const std::array<Entry, N>& t) {
  for (std::size_t i = 1; i < N; ++i)
    if (t[i - 1].key == t[i].key) return false;
  return true;
}

template <std::size_t N>
constexpr std::optional<std::string_view> find(const std::array<Entry, N>& t,
                                               std::string_view key) {
  const auto it = std::lower_bound(t.begin(), t.end(), key, [](const Entry& e, std::string_view k) {
    return key_less(e.key, k);
  });
  if (it != t.end() && it->key == key) return it->text;
  return std::nullopt;
}

// The catalogues of the languages that have one; only `tr` asks them. `entries` lists a
// catalogue's pairs in lookup order, for the checks of the translation rules.
#define CELLWRIGHT_CATALOGUE(ns)                                   \
  namespace ns {                                                   \
  std::optional<std::string_view> translate(std::string_view key); \
  std::span<const Entry> entries();                                \
  }
CELLWRIGHT_CATALOGUE(es)
CELLWRIGHT_CATALOGUE(de)
CELLWRIGHT_CATALOGUE(cs)
CELLWRIGHT_CATALOGUE(fr)
CELLWRIGHT_CATALOGUE(sr)
CELLWRIGHT_CATALOGUE(ko)
CELLWRIGHT_CATALOGUE(zh)
CELLWRIGHT_CATALOGUE(ru)
CELLWRIGHT_CATALOGUE(pt)
#undef CELLWRIGHT_CATALOGUE
// The Japanese table also lists its pairs in their written order.
namespace ja {
std::optional<std::string_view> translate(std::string_view key);
std::size_t size();
const Entry* entries();
}  // namespace ja

}  // namespace cellwright_ui::i18n
