#include <optional>

#include "cellwright_core/compare.h"
#include "cellwright_functions/criteria.h"
#include "cellwright_functions/lookup.h"

namespace cellwright_functions::lookups {
namespace {

using cellwright_core::value::compare;
using cellwright_core::value::Kind;

bool searchable(Kind k) { return k == Kind::Number || k == Kind::Text || k == Kind::Bool; }

bool is_eq(std::weak_ordering o) { return o == std::weak_ordering::equivalent; }

// The count of leading values for which `pred` holds, by halving; assumes the
// condition holds for a prefix.
template <class Pred>
std::size_t partition_point(std::span<const Value> values, Pred pred) {
  std::size_t lo = 0, count = values.size();
  while (count > 0) {
    std::size_t half = count / 2;
    if (pred(values[lo + half])) {
      lo += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return lo;
}

// P1: leading values ordering strictly before the needle in the data's direction.
std::size_t p1(const Value& needle, std::span<const Value> values, bool descending) {
  auto before = descending ? std::weak_ordering::greater : std::weak_ordering::less;
  return partition_point(values, [&](const Value& v) { return !v.is_empty() && compare(v, needle) == before; });
}

// P2: leading values not ordering after the needle.
std::size_t p2(const Value& needle, std::span<const Value> values, bool descending) {
  auto after = descending ? std::weak_ordering::less : std::weak_ordering::greater;
  return partition_point(values, [&](const Value& v) { return !v.is_empty() && compare(v, needle) != after; });
}

}  // namespace

util::Res<Value> needle(Args args) {
  if (args.empty()) return CellError::Value;
  Value v = args[0].value.scalar();
  if (v.is_error()) return v.as_error();
  if (v.is_empty()) return Value::number(0);
  return v;
}

Found find_exact(const Value& needle, std::span<const Value> values, bool allow_wildcards, bool reverse) {
  bool wild = allow_wildcards && needle.is_text() && criteria::has_wildcards(needle.as_text());
  const std::size_t n = values.size();
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t i = reverse ? n - 1 - k : k;
    if (criteria::lookup_equal(needle, values[i], wild)) return {true, i};
  }
  return {};
}

// Excel's approximate search, also on unsorted data: a plain halving search
// that keeps the last position whose value does not order after the needle
// and goes right from it, left otherwise. A value of another type at the
// midpoint gives way to the nearest one of the needle's type before it; a
// stretch from the low end to the midpoint holding none sends the search on
// to the right, as Excel's does (MATCH(5,{"a",2.1,"c",4.1}) is 4), except
// once a value equal to the needle is kept: then such a stretch ends the
// search there (MATCH(4.1,{"c",4.1,"a",1.1}) is 2).
Found bsearch_last(const Value& needle, std::span<const Value> values, bool descending) {
  const Kind kind = needle.kind();
  if (!searchable(kind) || values.empty()) return {};
  const auto after = descending ? std::weak_ordering::less : std::weak_ordering::greater;
  std::size_t lo = 0, hi = values.size() - 1;
  std::optional<std::size_t> candidate;
  bool kept_equal = false;
  while (lo <= hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    std::optional<std::size_t> at;
    bool other_type = false;
    for (std::size_t j = mid + 1; j-- > lo;) {
      if (values[j].kind() == kind) {
        at = j;
        break;
      }
      other_type = other_type || !values[j].is_empty();
    }
    if (!at) {
      if (other_type && kept_equal) break;
      if (mid == hi) break;
      lo = mid + 1;
      continue;
    }
    const auto order = compare(values[*at], needle);
    if (order != after) {
      candidate = *at;
      kept_equal = is_eq(order);
      if (mid == hi) break;
      lo = mid + 1;
    } else {
      if (*at == 0) break;
      hi = *at - 1;
    }
  }
  if (candidate) return {true, *candidate};
  return {};
}

Found bsearch_exact(const Value& needle, std::span<const Value> values, bool descending) {
  std::size_t p = p1(needle, values, descending);
  if (p < values.size() && !values[p].is_empty() && is_eq(compare(values[p], needle))) return {true, p};
  return {};
}

util::Res<Found> xsearch(const Value& needle, std::span<const Value> values, std::int64_t match_mode,
                         std::int64_t search_mode) {
  if (match_mode < -1 || match_mode > 2) return CellError::Value;
  if (search_mode != -2 && search_mode != -1 && search_mode != 1 && search_mode != 2) return CellError::Value;
  const std::size_t n = values.size();
  if (search_mode == 2 || search_mode == -2) {
    bool desc = search_mode == -2;
    if (match_mode == 0 || match_mode == 2) return bsearch_exact(needle, values, desc);
    // Next smaller on ascending data sits just before P2; on descending data
    // it is the first value past the larger ones, P1. Next larger mirrors it.
    // Sorted data keeps each type in a block of its own (numbers, texts,
    // booleans), so the neighbour found can be of another type than the
    // needle: that is no match.
    auto same_kind = [&](std::size_t i) {
      return values[i].kind() == needle.kind() ? Found{true, i} : Found{};
    };
    bool last_not_after = (match_mode == -1) != desc;
    if (last_not_after) {
      std::size_t p = p2(needle, values, desc);
      if (p > 0) return same_kind(p - 1);
      return Found{};
    }
    std::size_t p = p1(needle, values, desc);
    if (p < n) return same_kind(p);
    return Found{};
  }
  bool reverse = search_mode == -1;
  Found hit = find_exact(needle, values, match_mode == 2, reverse);
  if (hit.found || match_mode == 0 || match_mode == 2) return hit;
  if (!searchable(needle.kind())) return Found{};
  auto want = match_mode == -1 ? std::weak_ordering::less : std::weak_ordering::greater;
  std::optional<std::size_t> best;
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t i = reverse ? n - 1 - k : k;
    const Value& v = values[i];
    if (v.kind() != needle.kind() || compare(v, needle) != want) continue;
    // A later value replaces the kept one only when strictly closer.
    if (!best || compare(v, values[*best]) == (match_mode == -1 ? std::weak_ordering::greater
                                                                   : std::weak_ordering::less)) {
      best = i;
    }
  }
  if (best) return Found{true, *best};
  return Found{};
}

}  // namespace cellwright_functions::lookups
