#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "plv_pptx_ui_model/menus/label_style.h"

namespace {

using plv_json::Value;
namespace ls = plv_pptx_ui_model::menus::label_style;

// A bold press on one data label of a chart of 50 series by 200 categories,
// where every label of the first series already has an override: the write,
// the clean-up over all 10000 labels and the container comparison.
void BM_LabelStyleCommand(benchmark::State& state) {
  constexpr std::uint64_t kSeries = 50;
  constexpr std::uint64_t kCategories = 200;
  Value doc = Value::object();
  doc["chartType"] = "stackedBar";
  Value rows = Value::array();
  Value header = Value::array();
  header.push_back("");
  for (std::uint64_t c = 0; c < kCategories; ++c) header.push_back("c" + std::to_string(c));
  rows.push_back(header);
  for (std::uint64_t s = 0; s < kSeries; ++s) {
    Value row = Value::array();
    row.push_back("s" + std::to_string(s));
    for (std::uint64_t c = 0; c < kCategories; ++c) row.push_back(static_cast<double>(c));
    rows.push_back(row);
  }
  doc["seriesData"] = rows;
  doc["annotations"] = Value::object({{"dataLabels", Value::object({{"visible", true}})}});
  for (std::uint64_t c = 0; c < kCategories; ++c)
    ls::initialize(ls::Family::DataLabels, doc, {c, 0, true});
  const std::vector<std::string> selected = {"dataLabel-17-3"};
  for (auto _ : state)
    benchmark::DoNotOptimize(ls::command(doc, ls::Family::DataLabels, "fontWeight", Value("bold"),
                                         selected, kCategories, kSeries));
}
BENCHMARK(BM_LabelStyleCommand)->Unit(benchmark::kMillisecond);

}  // namespace
