// Sorting and lookups compare whole columns; typed input is recognised on
// every cell edit and csv field.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "cellwright_core/compare.h"
#include "cellwright_core/parse.h"

namespace {

using cellwright_core::value::Value;

// The fixed seed makes runs with the same standard library sort the same data. Draws 0 to 5 give
// numbers, 6 to 8 texts and 9 a blank, roughly 60, 30 and 10 percent.
std::vector<Value> mixed_column(std::size_t n) {
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_real_distribution<double> num(-1e6, 1e6);
  std::vector<Value> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const int k = kind(rng);
    if (k < 6) {
      out.push_back(Value::number(num(rng)));
    } else if (k < 9) {
      out.push_back(Value::text("Item " + std::to_string(rng() % 100000)));
    } else {
      out.push_back(Value());
    }
  }
  return out;
}

void BM_SortMixedColumn(benchmark::State& state) {
  const auto column = mixed_column(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    // Each pass needs a fresh unsorted copy, or later passes would sort sorted data; the copying
    // is therefore part of the measured time.
    auto copy = column;
    std::stable_sort(copy.begin(), copy.end(), [](const Value& a, const Value& b) {
      // Turns the three-way result into the strict "less" that stable_sort requires.
      return cellwright_core::value::sort_compare(a, b) < 0;
    });
    benchmark::DoNotOptimize(copy.data());
  }
  // Counts values, not sorts, so the rates of the two column sizes can be compared.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortMixedColumn)->Arg(1 << 14)->Arg(1 << 17);

void BM_CompareNearlyEqualNumbers(benchmark::State& state) {
  // This sum differs from 0.3 in its last bits, so the comparison can't end at plain equality.
  double a = 0.1 + 0.2;
  double b = 0.3;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cellwright_core::value::compare_numbers(a, b));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CompareNearlyEqualNumbers);

void BM_ParseInput(benchmark::State& state) {
  // One text for each typed form, with "hello" as the one that is neither number nor date.
  const std::vector<std::string> inputs = {"1234",     "1,234.56", "$12.50", "12%",
                                           "3/5/2024", "10:30 pm", "hello",  "March 5, 2024"};
  for (auto _ : state) {
    for (const auto& s : inputs) {
      benchmark::DoNotOptimize(
          cellwright_core::parse::parse_input(s, cellwright_core::date::DateSystem::D1900));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(inputs.size()));
}
BENCHMARK(BM_ParseInput);

}  // namespace
