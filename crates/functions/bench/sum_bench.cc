// SUM, SUMIFS and SUMPRODUCT over a million cells passed as arrays, called
// through the registry as the evaluator calls them.
#include <benchmark/benchmark.h>

#include <vector>

#include "cellwright_functions/function.h"

namespace {

using cellwright_core::value::Array;
using cellwright_functions::Arg;
using cellwright_functions::Ctx;
using cellwright_functions::Value;

constexpr std::size_t kCells = 1'000'000;

class BenchCtx : public Ctx {
 public:
  cellwright_core::date::DateSystem date_system() const override { return cellwright_core::date::DateSystem::D1900; }
  double now_serial() const override { return 45000; }
  double random() override { return 0.5; }
};

// The row count is taken before v is moved into the array.
Value column(std::vector<Value> v) {
  const std::size_t n = v.size();
  return Value(Array(std::move(v), n, 1));
}

// Values cycle through 0, 0.5 and so on up to 499.5. Halves add without rounding at this size, and
// the whole column sums to 249,750,000.
Value numbers_column() {
  std::vector<Value> v;
  v.reserve(kCells);
  for (std::size_t i = 0; i < kCells; ++i) v.push_back(Value::number(static_cast<double>(i % 1000) * 0.5));
  return column(std::move(v));
}

// The four labels repeat in turn, so each one fills 250,000 rows.
Value labels_column() {
  static const char* const kLabels[] = {"north", "south", "east", "west"};
  std::vector<Value> v;
  v.reserve(kCells);
  for (std::size_t i = 0; i < kCells; ++i) v.push_back(Value::text(kLabels[i % 4]));
  return column(std::move(v));
}

// Looks the function up once, so the loop times the call itself along with the release of its
// result.
void run(benchmark::State& state, const char* name, const std::vector<Arg>& args) {
  const auto* spec = cellwright_functions::lookup(name);
  BenchCtx ctx;
  for (auto _ : state) {
    Value r = cellwright_functions::call(*spec, args, ctx);
    benchmark::DoNotOptimize(r);
  }
  // Counts a million rows per iteration however many columns the function reads, so the rates of
  // the three benchmarks compare per row, not per cell read.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kCells));
}

void BM_Sum(benchmark::State& state) {
  const std::vector<Arg> args{{numbers_column(), true}};
  run(state, "SUM", args);
}

void BM_SumIfs(benchmark::State& state) {
  // The sum range comes first, then pairs of range and criterion. In each 1,000 rows, ">100" keeps
  // indexes 201 to 999 and "north" keeps multiples of 4, which leaves 204 to 996, or 199 rows;
  // 199,000 rows are summed in all.
  const std::vector<Arg> args{{numbers_column(), true},
                              {numbers_column(), true},
                              {Value::text(">100"), false},
                              {labels_column(), true},
                              {Value::text("north"), false}};
  run(state, "SUMIFS", args);
}

void BM_SumProduct(benchmark::State& state) {
  // Each call builds its own array, so two separate columns with equal values are multiplied and
  // the result is a sum of squares.
  const std::vector<Arg> args{{numbers_column(), true}, {numbers_column(), true}};
  run(state, "SUMPRODUCT", args);
}

// Seven repetitions are run and only their aggregates, such as mean and median, are printed, which
// evens out noise between runs.
BENCHMARK(BM_Sum)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_SumIfs)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_SumProduct)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace
