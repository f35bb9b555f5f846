#include <algorithm>

#include "cellwright_functions/criteria.h"
#include "math_internal.h"

namespace cellwright_functions::math {

using cellwright_core::value::Array;
using criteria::Criterion;
using detail::Res;

namespace {

const Value& element(const Array& a, std::size_t i) {
  static const Value kEmpty;
  return i < a.data.size() ? a.data[i] : kEmpty;
}

Res<Criterion> criterion_of(const Value& v) {
  auto c = Criterion::parse_arg(v.scalar());
  if (c.index() == 1) return std::get<1>(c);
  return std::get<0>(std::move(c));
}

// Number cells are collected; an error cell ends the walk; anything else is skipped.
std::optional<CellError> take(const Value& cell, std::vector<double>& out) {
  if (cell.is_number()) {
    out.push_back(cell.as_number());
  } else if (cell.is_error()) {
    return cell.as_error();
  }
  return std::nullopt;
}

Value sum_of(const Res<std::vector<double>>& nums) {
  if (util::failed(nums)) return Value(std::get<1>(nums));
  double s = -0.0;
  for (double x : std::get<0>(nums)) s += x;
  return detail::fin(Res<double>(s));
}

Value average_of(const Res<std::vector<double>>& nums) {
  if (util::failed(nums)) return Value(std::get<1>(nums));
  const auto& v = std::get<0>(nums);
  if (v.empty()) return Value(CellError::Div0);
  double s = -0.0;
  for (double x : v) s += x;
  return detail::fin(Res<double>(s / static_cast<double>(v.size())));
}

Value extreme_of(const Res<std::vector<double>>& nums, bool largest) {
  if (util::failed(nums)) return Value(std::get<1>(nums));
  const auto& v = std::get<0>(nums);
  if (v.empty()) return Value::number(0);
  double r = v.front();
  for (double x : v) r = largest ? std::max(r, x) : std::min(r, x);
  return detail::fin(Res<double>(r));
}

}  // namespace

Res<std::vector<double>> if_numbers(Args args) {
  if (args.size() < 2) return CellError::Value;
  auto range = util::as_array(args[0].value);
  auto crit = criterion_of(args[1].value);
  if (util::failed(crit)) return std::get<1>(crit);
  const Criterion& c = std::get<0>(crit);
  std::shared_ptr<const Array> target;
  if (detail::given(args, 2)) target = util::as_array(args[2].value);
  std::vector<double> out;
  for (std::size_t r = 0; r < range->rows; ++r) {
    for (std::size_t col = 0; col < range->cols; ++col) {
      const Value& cell = element(*range, r * range->cols + col);
      if (!c.matches(cell)) continue;
      if (!target) {
        if (auto e = take(cell, out)) return *e;
        continue;
      }
      // The sum range is read where it overlaps the criteria range, never extended.
      if (r >= target->rows || col >= target->cols) continue;
      if (auto e = take(element(*target, r * target->cols + col), out)) return *e;
    }
  }
  return out;
}

Res<std::vector<std::uint8_t>> criteria_mask(Args args, std::size_t first, std::size_t rows, std::size_t cols) {
  const std::size_t count = args.size() > first ? args.size() - first : 0;
  if (count == 0 || count % 2 != 0) return CellError::Value;
  if (cols != 0 && rows > util::kMaxElements / cols) return CellError::Num;
  std::vector<std::uint8_t> mask(rows * cols, 1);
  const bool single_pair = count == 2;
  for (std::size_t k = first; k < args.size(); k += 2) {
    auto range = util::as_array(args[k].value);
    if (range->rows != rows || range->cols != cols) return CellError::Value;
    Criterion c;
    if (single_pair) {
      auto parsed = criterion_of(args[k + 1].value);
      if (util::failed(parsed)) return std::get<1>(parsed);
      c = std::get<0>(std::move(parsed));
    } else {
      c = Criterion::parse_arg_truncated(args[k + 1].value.scalar());
    }
    // Positions past the stored elements are blanks: test a blank once.
    const std::size_t stored = std::min(range->data.size(), mask.size());
    for (std::size_t i = 0; i < stored; ++i) {
      if (mask[i] && !c.matches(range->data[i])) mask[i] = 0;
    }
    if (stored < mask.size() && !c.matches(Value())) std::fill(mask.begin() + static_cast<std::ptrdiff_t>(stored), mask.end(), 0);
  }
  return mask;
}

Res<std::vector<double>> ifs_numbers(Args args) {
  if (args.empty()) return CellError::Value;
  auto target = util::as_array(args[0].value);
  auto mask = criteria_mask(args, 1, target->rows, target->cols);
  if (util::failed(mask)) return std::get<1>(mask);
  const auto& m = std::get<0>(mask);
  std::vector<double> out;
  const std::size_t stored = std::min(target->data.size(), m.size());
  for (std::size_t i = 0; i < stored; ++i) {
    if (!m[i]) continue;
    if (auto e = take(target->data[i], out)) return *e;
  }
  return out;
}

namespace detail {

Value w_sumif(Args args, Ctx&) { return sum_of(if_numbers(args)); }
Value w_averageif(Args args, Ctx&) { return average_of(if_numbers(args)); }
Value w_sumifs(Args args, Ctx&) { return sum_of(ifs_numbers(args)); }
Value w_averageifs(Args args, Ctx&) { return average_of(ifs_numbers(args)); }
Value w_maxifs(Args args, Ctx&) { return extreme_of(ifs_numbers(args), true); }
Value w_minifs(Args args, Ctx&) { return extreme_of(ifs_numbers(args), false); }

Value w_countif(Args args, Ctx&) {
  if (args.size() < 2) return Value(CellError::Value);
  auto range = util::as_array(args[0].value);
  auto crit = criterion_of(args[1].value);
  if (util::failed(crit)) return Value(std::get<1>(crit));
  const Criterion& c = std::get<0>(crit);
  const std::size_t n = range->rows * range->cols;
  const std::size_t stored = std::min(range->data.size(), n);
  double count = 0;
  for (std::size_t i = 0; i < stored; ++i) count += c.matches(range->data[i]) ? 1 : 0;
  if (stored < n && c.matches(Value())) count += static_cast<double>(n - stored);
  return Value::number(count);
}

Value w_countifs(Args args, Ctx&) {
  if (args.empty()) return Value(CellError::Value);
  auto first = util::as_array(args[0].value);
  auto mask = criteria_mask(args, 0, first->rows, first->cols);
  if (util::failed(mask)) return Value(std::get<1>(mask));
  const auto& m = std::get<0>(mask);
  return Value::number(static_cast<double>(std::count(m.begin(), m.end(), std::uint8_t{1})));
}

}  // namespace detail
}  // namespace cellwright_functions::math
