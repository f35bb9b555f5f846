// Sorted lookups over a million rows: XLOOKUP and XMATCH in binary search
// mode and MATCH's approximate search, called through the registry as the
// evaluator calls them, against a linear exact MATCH for scale.
#include <benchmark/benchmark.h>

#include <vector>

#include "cellwright_functions/function.h"

namespace {

using cellwright_core::value::Array;
using cellwright_functions::Arg;
using cellwright_functions::Ctx;
using cellwright_functions::Value;

constexpr std::size_t kRows = 1'000'000;

class BenchCtx : public Ctx {
 public:
  cellwright_core::date::DateSystem date_system() const override { return cellwright_core::date::DateSystem::D1900; }
  double now_serial() const override { return 45000; }
  double random() override { return 0.5; }
};

// Row i holds i * scale, so a positive scale gives ascending values, the order the binary and
// approximate searches rely on.
Value column(double scale) {
  std::vector<Value> v;
  v.reserve(kRows);
  for (std::size_t i = 0; i < kRows; ++i) v.push_back(Value::number(static_cast<double>(i) * scale));
  return Value(Array(std::move(v), kRows, 1));
}

// Built on the first call and then shared by the benchmarks. The keys are the even numbers from 0
// to 1,999,998.
const Value& keys() {
  static const Value k = column(2);
  return k;
}
// Row i holds 3 * i, so key 10 in row 5 pairs with result 15.
const Value& results() {
  static const Value r = column(3);
  return r;
}

// Needles spread over the key range, half of them between two keys.
double needle(std::size_t i) { return static_cast<double>((i * 7919) % (2 * kRows)); }

// Takes args by value because slot 0 is overwritten with a new needle on each iteration; callers
// leave an empty Arg there. The registry lookup happens once, outside the timed loop.
void run(benchmark::State& state, const char* name, std::vector<Arg> args) {
  BenchCtx ctx;
  const auto* spec = cellwright_functions::lookup(name);
  std::size_t i = 0;
  for (auto _ : state) {
    args[0].value = Value::number(needle(i++));
    benchmark::DoNotOptimize(cellwright_functions::call(*spec, args, ctx));
  }
}

// Match mode -1 accepts the next smaller key and search mode 2 is a binary search over ascending
// keys. Needle 7919 has no equal key, so it falls back to 7918 in row 3959, whose result is 11877.
void BM_XlookupBinary(benchmark::State& state) {
  run(state, "XLOOKUP",
      {Arg{}, Arg{keys(), true}, Arg{results(), true}, Arg{Value::text("none"), false},
       Arg{Value::number(-1), false}, Arg{Value::number(2), false}});
}

// XMATCH has no result array or fallback text, so the two modes follow the keys directly.
void BM_XmatchBinary(benchmark::State& state) {
  run(state, "XMATCH",
      {Arg{}, Arg{keys(), true}, Arg{Value::number(-1), false}, Arg{Value::number(2), false}});
}

// Match type 1 looks for the last key not above the needle and needs ascending keys.
void BM_MatchApproximate(benchmark::State& state) {
  run(state, "MATCH", {Arg{}, Arg{keys(), true}, Arg{Value::number(1), false}});
}

// Match type 0 wants an equal key. Odd needles have none, so a linear scan passes all million keys
// before it fails.
void BM_MatchExactLinear(benchmark::State& state) {
  run(state, "MATCH", {Arg{}, Arg{keys(), true}, Arg{Value::number(0), false}});
}

BENCHMARK(BM_XlookupBinary)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_XmatchBinary)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_MatchApproximate)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_MatchExactLinear)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace
