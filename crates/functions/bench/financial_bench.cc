// XIRR over 10,000 dated flows and PRICE / YIELD of a long bond, called
// through the registry as the evaluator calls them.
#include <benchmark/benchmark.h>

#include <vector>

#include "cellwright_functions/function.h"

namespace {

using cellwright_core::value::Array;
using cellwright_functions::Arg;
using cellwright_functions::Ctx;
using cellwright_functions::Value;

// Every answer is a constant, so each iteration computes the same thing and timings of separate
// runs can be compared.
class BenchCtx : public Ctx {
 public:
  cellwright_core::date::DateSystem date_system() const override { return cellwright_core::date::DateSystem::D1900; }
  double now_serial() const override { return 45000; }
  double random() override { return 0.5; }
};

// Makes an n-by-1 array. The size is read first because v is moved from in the next statement.
Value column(std::vector<Value> v) {
  const std::size_t n = v.size();
  return Value(Array(std::move(v), n, 1));
}

// Finds the function by name and builds a context on each call, so both costs are part of the
// measured time. The name must be registered, since the lookup result is dereferenced at once.
Value call(const char* name, const std::vector<Arg>& args) {
  BenchCtx ctx;
  return cellwright_functions::call(*cellwright_functions::lookup(name), args, ctx);
}

void BM_Xirr10k(benchmark::State& state) {
  constexpr int kFlows = 10'000;
  std::vector<Value> values, dates;
  values.reserve(kFlows);
  dates.reserve(kFlows);
  for (int i = 0; i < kFlows; ++i) {
    // One payment of 1,000,000 is followed by 9,999 receipts of 150 to 210, about 1.8 million in
    // total, so the flows change sign once and have a positive rate.
    values.push_back(Value::number(i == 0 ? -1'000'000.0 : 150.0 + (i % 7) * 10.0));
    dates.push_back(Value::number(40000.0 + i * 3));
  }
  const std::vector<Arg> args{{column(std::move(values)), true}, {column(std::move(dates)), true}};
  for (auto _ : state) benchmark::DoNotOptimize(call("XIRR", args));
}
BENCHMARK(BM_Xirr10k);

// PRICE and YIELD take the same seven arguments except for the fourth, which is the yield for one
// and the price for the other. The bond runs 10,000 days, about 27 years, with four coupons a
// year.
std::vector<Arg> bond_args(double yld_or_price) {
  return {{Value::number(44000), false}, {Value::number(54000), false}, {Value::number(0.0425), false},
          {Value::number(yld_or_price), false}, {Value::number(100), false}, {Value::number(4), false},
          {Value::number(1), false}};
}

void BM_Price(benchmark::State& state) {
  const auto args = bond_args(0.05);
  for (auto _ : state) benchmark::DoNotOptimize(call("PRICE", args));
}
BENCHMARK(BM_Price);

void BM_Yield(benchmark::State& state) {
  const auto args = bond_args(93.5);
  for (auto _ : state) benchmark::DoNotOptimize(call("YIELD", args));
}
BENCHMARK(BM_Yield);

}  // namespace
