// MEDIAN and PERCENTILE over a million cells and LINEST over ten thousand,
// called through the registry as the evaluator calls them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "cellwright_functions/function.h"

namespace {

using cellwright_core::value::Array;
using cellwright_functions::Arg;
using cellwright_functions::Ctx;
using cellwright_functions::Value;

class BenchCtx : public Ctx {
 public:
  cellwright_core::date::DateSystem date_system() const override { return cellwright_core::date::DateSystem::D1900; }
  double now_serial() const override { return 45000; }
  double random() override { return 0.5; }
};

// Scrambled but repeatable values, so that sorting has work to do.
double scrambled(std::size_t i) {
  // Adding 1 keeps the first index from producing 0. The product may wrap, which is well defined
  // for unsigned integers.
  std::uint64_t x = (i + 1) * 0x9E3779B97F4A7C15ull;
  x ^= x >> 29;
  // The remainder is at most 1,000,002, so values run from 0 to 250,000.5 in steps of a quarter,
  // which a double holds exactly.
  return static_cast<double>(x % 1000003) * 0.25;
}

// f gets the flat index from 0 to rows * cols - 1, not a row and a column. As f is a plain
// function pointer, a lambda passed here cannot capture.
Value block(std::size_t rows, std::size_t cols, double (*f)(std::size_t)) {
  std::vector<Value> v;
  v.reserve(rows * cols);
  for (std::size_t i = 0; i < rows * cols; ++i) v.push_back(Value::number(f(i)));
  return Value(Array(std::move(v), rows, cols));
}

// The arguments are built by the caller and the function is looked up before the loop, so the
// timing covers the call and the release of its result. The cells count only feeds the throughput
// figure and is not checked against args.
void run(benchmark::State& state, const char* name, const std::vector<Arg>& args, std::size_t cells) {
  const auto* spec = cellwright_functions::lookup(name);
  BenchCtx ctx;
  for (auto _ : state) {
    Value r = cellwright_functions::call(*spec, args, ctx);
    benchmark::DoNotOptimize(r);
  }
  // Ten iterations over a million cells count as ten million items.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(cells));
}

constexpr std::size_t kMillion = 1'000'000;
constexpr std::size_t kTenThousand = 10'000;

void BM_Median(benchmark::State& state) {
  const std::vector<Arg> args{{block(kMillion, 1, scrambled), true}};
  run(state, "MEDIAN", args, kMillion);
}

void BM_PercentileInc(benchmark::State& state) {
  // The rank is 0.9 * 999,999 = 899,999.1, counted from zero, so the result lies between two
  // neighbouring sorted values.
  const std::vector<Arg> args{{block(kMillion, 1, scrambled), true}, {Value::number(0.9), false}};
  run(state, "PERCENTILE.INC", args, kMillion);
}

void BM_LinestTwoPredictorsWithStats(benchmark::State& state) {
  // 5,000 rows with two predictors make 10,000 predictor cells, which is the count reported; the
  // 5,000 known y values come on top.
  const std::size_t n = kTenThousand / 2;
  // The predictors use index i * 7 + 3, so they are not simply a copy of the y column. The first
  // flag keeps the intercept and the second asks for the regression statistics.
  const std::vector<Arg> args{{block(n, 1, scrambled), true},
                              {block(n, 2, [](std::size_t i) { return scrambled(i * 7 + 3); }), true},
                              {Value::boolean(true), false},
                              {Value::boolean(true), false}};
  run(state, "LINEST", args, kTenThousand);
}

BENCHMARK(BM_Median)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PercentileInc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinestTwoPredictorsWithStats)->Unit(benchmark::kMicrosecond);

}  // namespace
