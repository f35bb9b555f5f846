#include <algorithm>
#include <string>

#include "cellwright_functions/criteria.h"
#include "cellwright_functions/shared_work.h"
#include "math_internal.h"

namespace cellwright_functions::math {

using cellwright_core::value::Array;
using criteria::Criterion;
using detail::element;
using detail::Res;

namespace {

Res<Criterion> criterion_of(const Value& v, const Ctx& ctx) {
  auto c = Criterion::parse_arg(v.scalar(), ctx.date_system());
  if (c.index() == 1) return std::get<1>(c);
  return std::get<0>(std::move(c));
}

// Number cells are collected; an error cell ends the walk; anything else is skipped.
util::Status take(const Value& cell, std::vector<double>& out) {
  if (cell.is_number()) {
    out.push_back(cell.as_number());
  } else if (cell.is_error()) {
    return cell.as_error();
  }
  return {};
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

// Positions (row-major) of `range` that match `c`, ascending, from the
// recalculation's shared index; none when there is no index to answer it.
std::optional<std::vector<std::uint32_t>> candidates(const std::shared_ptr<const Array>& range,
                                                     const Criterion& c, Ctx& ctx) {
  if (auto* shared = ctx.shared_work()) return shared->criteria_matches(range, c);
  return std::nullopt;
}

Res<std::vector<double>> if_numbers(Args args, Ctx& ctx) {
  if (args.size() < 2) return CellError::Value;
  auto range = util::as_array(args[0].value);
  auto crit = criterion_of(args[1].value, ctx);
  if (util::failed(crit)) return std::get<1>(crit);
  const Criterion& c = std::get<0>(crit);
  std::shared_ptr<const Array> target;
  if (detail::given(args, 2)) target = util::as_array(args[2].value);
  std::vector<double> out;
  auto visit = [&](std::size_t r, std::size_t col) -> util::Status {
    const Value& cell = element(*range, r * range->cols + col);
    if (!c.matches(cell)) return {};
    if (!target) return take(cell, out);
    // The sum range is read where it overlaps the criteria range, never extended.
    if (r >= target->rows || col >= target->cols) return {};
    return take(element(*target, r * target->cols + col), out);
  };
  if (auto cand = candidates(range, c, ctx); cand && range->cols != 0) {
    for (std::uint32_t i : *cand) {
      if (i >= range->rows * range->cols) break;
      const std::size_t r = i / range->cols, col = i % range->cols;
      if (!target) {
        PLV_TRY(take(range->data[i], out));
      } else if (r < target->rows && col < target->cols) {
        PLV_TRY(take(element(*target, r * target->cols + col), out));
      }
    }
    return out;
  }
  for (std::size_t r = 0; r < range->rows; ++r) {
    for (std::size_t col = 0; col < range->cols; ++col) {
      PLV_TRY(visit(r, col));
    }
  }
  return out;
}

Res<std::vector<std::size_t>> matching(Args args, std::size_t first, std::size_t rows,
                                       std::size_t cols, Ctx& ctx) {
  const std::size_t count = args.size() > first ? args.size() - first : 0;
  if (count == 0 || count % 2 != 0) return CellError::Value;
  if (cols != 0 && rows > util::kMaxElements / cols) return CellError::Num;
  struct Pair {
    std::shared_ptr<const Array> range;
    Criterion c;
    bool blank_matches = false;
  };
  std::vector<Pair> pairs;
  const bool single_pair = count == 2;
  for (std::size_t k = first; k < args.size(); k += 2) {
    auto range = util::as_array(args[k].value);
    if (range->rows != rows || range->cols != cols) return CellError::Value;
    Criterion c;
    if (single_pair) {
      auto parsed = criterion_of(args[k + 1].value, ctx);
      if (util::failed(parsed)) return std::get<1>(parsed);
      c = std::get<0>(std::move(parsed));
    } else {
      c = Criterion::parse_arg_truncated(args[k + 1].value.scalar(), ctx.date_system());
    }
    const bool blank = c.matches(Value());
    pairs.push_back(Pair{std::move(range), std::move(c), blank});
  }
  const std::size_t n = rows * cols;
  // The pair answered by an index needs no second test of its positions.
  std::optional<std::vector<std::uint32_t>> best;
  std::size_t answered = pairs.size();
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    auto cand = candidates(pairs[k].range, pairs[k].c, ctx);
    if (cand && (!best || cand->size() < best->size())) {
      best = std::move(cand);
      answered = k;
    }
  }
  // Positions past a range's stored elements are blanks.
  auto meets_all = [&](std::size_t i) {
    for (std::size_t k = 0; k < pairs.size(); ++k) {
      if (k == answered) continue;
      const auto& p = pairs[k];
      if (!(i < p.range->data.size() ? p.c.matches(p.range->data[i]) : p.blank_matches))
        return false;
    }
    return true;
  };
  std::vector<std::size_t> out;
  if (best) {
    for (std::uint32_t i : *best) {
      if (i < n && meets_all(i)) out.push_back(i);
    }
    return out;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (meets_all(i)) out.push_back(i);
  }
  return out;
}

// The arrays a question names, as the call's arguments hold them: a question
// answered from what the pass remembers copies none of them.
using QuestionArrays = std::vector<const std::shared_ptr<const Array>*>;

// The key of a criteria question for the pass's shared answers: the
// function, the arrays it reads and the bucket of every criterion, each
// criterion read as `matching` reads it. None when some array is not one of
// the pass's shared large reads or some criterion is not answered from an
// index: then the answer depends on more than the key.
std::optional<std::string> ifs_question(char function, Args args, std::size_t first,
                                        const Ctx& ctx, SharedWork& shared,
                                        QuestionArrays& arrays) {
  const std::size_t count = args.size() > first ? args.size() - first : 0;
  if (count == 0 || count % 2 != 0) return std::nullopt;
  arrays.reserve(first + count / 2);
  auto add_array = [&](std::string& key, const Value& v) {
    // Only arrays the pass hands to every reader can match another call's (a
    // single value, read as an array of one, is far too small).
    if (!v.is_array()) return false;
    const auto& a = v.array_ptr();
    if (a->data.size() < SharedWork::kMinElements) return false;
    const void* id = a.get();
    key.append(reinterpret_cast<const char*>(&id), sizeof id);
    arrays.push_back(&a);
    return true;
  };
  std::string key(1, function);
  // Room for every array's address and a criterion's piece each, made once.
  key.reserve(64);
  if (first == 1 && !add_array(key, args[0].value)) return std::nullopt;
  // What one criterion adds to the key: whether it matches blanks, then its bucket.
  const auto piece_of = [&](const Value& value, bool cut) -> std::optional<std::string> {
    Criterion c;
    if (!cut) {
      auto parsed = criterion_of(value, ctx);
      if (util::failed(parsed)) return std::nullopt;
      c = std::get<0>(std::move(parsed));
    } else {
      c = Criterion::parse_arg_truncated(value.scalar(), ctx.date_system());
    }
    auto bucket = shared.criteria_bucket(*arrays.back(), c);
    if (!bucket) return std::nullopt;
    std::string piece(1, c.matches(Value()) ? 'b' : 'n');
    const auto size = static_cast<std::uint32_t>(bucket->size());
    piece.append(reinterpret_cast<const char*>(&size), sizeof size);
    piece += *bucket;
    return piece;
  };
  for (std::size_t k = first; k < args.size(); k += 2) {
    if (!add_array(key, args[k].value)) return std::nullopt;
    const Value& value = args[k + 1].value;
    const bool cut = count != 2;
    if (const auto* kept = shared.find_piece(*arrays.back(), value, cut)) {
      if (!*kept) return std::nullopt;
      key += **kept;
      continue;
    }
    auto piece = piece_of(value, cut);
    shared.keep_piece(*arrays.back(), value, cut, piece);
    if (!piece) return std::nullopt;
    key += *piece;
  }
  return key;
}

// The answer of a criteria function, computed once per question in a pass:
// thousands of cells asking SUMIFS of the same ranges by the same key get the
// first one's answer.
template <typename F>
Value shared_ifs(char function, Args args, std::size_t first, Ctx& ctx, F&& compute) {
  SharedWork* shared = ctx.shared_work();
  if (!shared) return compute();
  QuestionArrays arrays;
  auto question = ifs_question(function, args, first, ctx, *shared, arrays);
  if (!question) return compute();
  if (const Value* known = shared->answer(*question)) return *known;
  Value v = compute();
  std::vector<std::shared_ptr<const Array>> held;
  held.reserve(arrays.size());
  for (const auto* a : arrays) held.push_back(*a);
  shared->remember(std::move(*question), v, held);
  return v;
}

Res<std::vector<double>> ifs_numbers(Args args, Ctx& ctx) {
  if (args.empty()) return CellError::Value;
  auto target = util::as_array(args[0].value);
  auto found = matching(args, 1, target->rows, target->cols, ctx);
  if (util::failed(found)) return std::get<1>(found);
  std::vector<double> out;
  for (std::size_t i : std::get<0>(found)) {
    if (i >= target->data.size()) break;
    PLV_TRY(take(target->data[i], out));
  }
  return out;
}

namespace detail {

Value w_sumif(Args args, Ctx& ctx) { return sum_of(if_numbers(args, ctx)); }
Value w_averageif(Args args, Ctx& ctx) { return average_of(if_numbers(args, ctx)); }
Value w_sumifs(Args args, Ctx& ctx) {
  return shared_ifs('S', args, 1, ctx, [&] { return sum_of(ifs_numbers(args, ctx)); });
}
Value w_averageifs(Args args, Ctx& ctx) {
  return shared_ifs('A', args, 1, ctx, [&] { return average_of(ifs_numbers(args, ctx)); });
}
Value w_maxifs(Args args, Ctx& ctx) {
  return shared_ifs('X', args, 1, ctx, [&] { return extreme_of(ifs_numbers(args, ctx), true); });
}
Value w_minifs(Args args, Ctx& ctx) {
  return shared_ifs('N', args, 1, ctx, [&] { return extreme_of(ifs_numbers(args, ctx), false); });
}

Value w_countif(Args args, Ctx& ctx) {
  if (args.size() < 2) return Value(CellError::Value);
  auto range = util::as_array(args[0].value);
  auto crit = criterion_of(args[1].value, ctx);
  if (util::failed(crit)) return Value(std::get<1>(crit));
  const Criterion& c = std::get<0>(crit);
  const std::size_t n = range->rows * range->cols;
  if (auto cand = candidates(range, c, ctx)) {
    double hits = 0;
    for (std::uint32_t i : *cand) hits += i < n ? 1 : 0;
    return Value::number(hits);
  }
  const std::size_t stored = std::min(range->data.size(), n);
  double count = 0;
  for (std::size_t i = 0; i < stored; ++i) count += c.matches(range->data[i]) ? 1 : 0;
  if (stored < n && c.matches(Value())) count += static_cast<double>(n - stored);
  return Value::number(count);
}

Value w_countifs(Args args, Ctx& ctx) {
  if (args.empty()) return Value(CellError::Value);
  return shared_ifs('C', args, 0, ctx, [&] {
    auto first = util::as_array(args[0].value);
    auto found = matching(args, 0, first->rows, first->cols, ctx);
    if (util::failed(found)) return Value(std::get<1>(found));
    return Value::number(static_cast<double>(std::get<0>(found).size()));
  });
}

}  // namespace detail
}  // namespace cellwright_functions::math
