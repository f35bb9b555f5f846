#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "stat_internal.h"

namespace cellwright_functions::stat {

Res<double> median(std::vector<double> values) {
  if (values.empty()) return CellError::Num;
  values = sorted(std::move(values));
  const std::size_t m = values.size() / 2;
  if (values.size() % 2 == 1) return values[m];
  const double a = values[m], b = values[m - 1];
  // Halving first keeps the mean of two huge values from overflowing.
  const double half_max = std::numeric_limits<double>::max() / 2;
  if (std::fabs(a) <= half_max && std::fabs(b) <= half_max) return (a + b) * 0.5;
  return a * 0.5 + b * 0.5;
}

Res<double> kth(std::vector<double> values, double k, bool largest) {
  const double kk = std::ceil(k);
  if (!(kk >= 1) || kk > static_cast<double>(values.size())) return CellError::Num;
  values = sorted(std::move(values));
  const auto i = static_cast<std::size_t>(kk);
  return largest ? values[values.size() - i] : values[i - 1];
}

std::vector<double> modes(const std::vector<double>& values) {
  // Entries in order of first appearance. Equal values (0 and -0 alike) share
  // an entry; the hash index finds it without a scan over all entries, which
  // would be quadratic on large ranges of distinct values.
  std::vector<std::pair<double, std::size_t>> entries;
  std::unordered_map<std::uint64_t, std::size_t> index;
  for (double x : values) {
    if (std::isnan(x)) {  // equal to nothing, so always an entry of its own
      entries.emplace_back(x, 1);
      continue;
    }
    const auto key = std::bit_cast<std::uint64_t>(x == 0 ? 0.0 : x);
    auto [it, fresh] = index.emplace(key, entries.size());
    if (fresh) {
      entries.emplace_back(x, 1);
    } else {
      ++entries[it->second].second;
    }
  }
  std::size_t best = 0;
  for (const auto& e : entries) best = std::max(best, e.second);
  std::vector<double> out;
  if (best <= 1) return out;
  for (const auto& e : entries) {
    if (e.second == best) out.push_back(e.first);
  }
  return out;
}

Res<double> mode_sngl(const std::vector<double>& values) {
  auto m = modes(values);
  if (m.empty()) return CellError::NA;
  return m.front();
}

namespace {

// The element at floor(h), moved the fraction of h toward the next one.
double interpolate(const std::vector<double>& s, double h) {
  const double fl = std::floor(h);
  const auto i = static_cast<std::size_t>(fl);
  const double f = h - fl;
  const double v = s[i];
  if (f > 0 && i + 1 < s.size()) return v + f * (s[i + 1] - v);
  return v;
}

}  // namespace

Res<double> percentile_inc(std::vector<double> values, double k) {
  if (values.empty() || !(k >= 0 && k <= 1)) return CellError::Num;
  values = sorted(std::move(values));
  return interpolate(values, k * static_cast<double>(values.size() - 1));
}

Res<double> percentile_exc(std::vector<double> values, double k) {
  if (values.empty() || !(k > 0 && k < 1)) return CellError::Num;
  const double n = static_cast<double>(values.size());
  const double h = k * (n + 1);
  if (h < 1 || h > n) return CellError::Num;
  values = sorted(std::move(values));
  return interpolate(values, h - 1);
}

Res<double> quartile_inc(std::vector<double> values, double quart) {
  // A negative quart is refused before it is truncated, as Excel does: -0.1
  // is #NUM!, not the minimum.
  const double q = std::trunc(quart);
  if (!(quart >= 0 && q <= 4)) return CellError::Num;
  return percentile_inc(std::move(values), q * 0.25);
}

Res<double> quartile_exc(std::vector<double> values, double quart) {
  const double q = std::trunc(quart);
  if (!(q >= 1 && q <= 3)) return CellError::Num;
  return percentile_exc(std::move(values), q * 0.25);
}

Res<double> percentrank_impl(Args args, bool exclusive) {
  if (args.empty()) return CellError::Value;
  auto data = util::array_numbers(args[0].value);
  if (util::failed(data)) return std::get<1>(data);
  const std::vector<double> s = sorted(std::get<0>(std::move(data)));
  auto xr = util::num(args, 1);
  if (util::failed(xr)) return std::get<1>(xr);
  auto sig = util::opt_num(args, 2, 3);
  if (util::failed(sig)) return std::get<1>(sig);
  const double digits = std::trunc(std::get<0>(sig));
  if (!(digits >= 1)) return CellError::Num;
  if (s.empty()) return CellError::Num;
  const double x = std::get<0>(xr);
  if (!(x >= s.front() && x <= s.back())) return CellError::NA;

  const double n = static_cast<double>(s.size());
  auto rank_of = [&](double v) {
    const auto below = static_cast<double>(std::lower_bound(s.begin(), s.end(), v) - s.begin());
    if (exclusive) return (below + 1) / (n + 1);
    return s.size() <= 1 ? 1.0 : below / (n - 1);
  };
  double m;
  const auto at = std::lower_bound(s.begin(), s.end(), x);
  if (at != s.end() && *at == x) {
    m = rank_of(x);
  } else {
    // x lies strictly inside the data's range, so both neighbours exist.
    const double hi = *at;
    const double lo = *(at - 1);
    m = rank_of(lo) + (x - lo) / (hi - lo) * (rank_of(hi) - rank_of(lo));
  }
  // Past 2^31 digits the power is infinite anyway and the result #NUM!.
  const double clamped = std::min(digits, 2147483647.0);
  const double p = std::pow(10.0, static_cast<std::int32_t>(clamped));
  // Truncated, not rounded, to the digits; the small lift keeps values such
  // as 0.58 (stored just below) from losing their last digit.
  const double r = std::floor(p * m + 1e-9) / p;
  if (!std::isfinite(r)) return CellError::Num;
  return r;
}

Res<double> rank_impl(Args args, bool average) {
  auto number = util::num(args, 0);
  if (util::failed(number)) return std::get<1>(number);
  if (args.size() < 2) return CellError::Value;
  auto list = util::array_numbers(args[1].value);
  if (util::failed(list)) return std::get<1>(list);
  auto order = util::opt_num(args, 2, 0);
  if (util::failed(order)) return std::get<1>(order);
  const auto& v = std::get<0>(list);
  const double x = std::get<0>(number);
  if (v.empty()) return CellError::NA;
  std::size_t ties = 0, ahead = 0;
  const bool descending = std::get<0>(order) == 0;
  for (double y : v) {
    if (y == x) ++ties;
    if (descending ? y > x : y < x) ++ahead;
  }
  if (ties == 0) return CellError::NA;
  double rank = static_cast<double>(ahead) + 1;
  if (average) rank += (static_cast<double>(ties) - 1) / 2;
  return rank;
}

}  // namespace cellwright_functions::stat
