// Reading and writing a chart document of the size a large data sheet gives:
// 2,000 rows of 8 series, with the styling members a document carries.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "plv_json/json.h"

namespace json_bench {

// The numbers are computed from row and series, so each run measures the same text. Row 1, series
// 2 gives (37 + 22) % 1000 and the digit 2, hence 59.2; the point makes each of them a float, even
// 37.0.
std::string large_document() {
  std::string text = R"({"chartType":"stackedBar","canvas":{"width":800,"height":500},)";
  text +=
      R"("legend":{"visible":true,"position":"right","text":{"fontFamily":"Arial","fontSize":11}},)";
  // The header row opens the array, which lets each data row below begin with a comma.
  text += R"("seriesData":[["","S1","S2","S3","S4","S5","S6","S7","S8"])";
  for (int r = 0; r < 2000; ++r) {
    text += ",[\"Category ";
    text += std::to_string(r);
    text += '"';
    for (int s = 0; s < 8; ++s) {
      text += ',';
      text += std::to_string((r * 37 + s * 11) % 1000);
      text += '.';
      text += std::to_string(s);
    }
    text += ']';
  }
  text += "]}";
  return text;
}

// The text is built outside the loop, so only parsing is timed. The byte count lets the library
// report throughput.
void BM_ParseDocument(benchmark::State& state) {
  const std::string text = large_document();
  for (auto _ : state) {
    auto r = plv_json::parse(text);
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseDocument);

void BM_DumpDocument(benchmark::State& state) {
  // parse_or gives null on an error, so if large_document ever made bad JSON, this would time the
  // writing of null without failing.
  const plv_json::Value doc = plv_json::parse_or(large_document());
  for (auto _ : state) {
    std::string out = plv_json::dump(doc);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_DumpDocument);

// Each round pays for a deep copy of the tree, then a key lookup and 2,000 row visits. Summing one
// column gives the reads a result to keep.
void BM_CopyAndLookUp(benchmark::State& state) {
  const plv_json::Value doc = plv_json::parse_or(large_document());
  for (auto _ : state) {
    plv_json::Value copy = doc;
    double sum = 0;
    for (const plv_json::Value& row : copy["seriesData"]) {
      // The header row holds the string "S1" here, on which get<double> would throw.
      if (row[1].is_number()) sum += row[1].get<double>();
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_CopyAndLookUp);

// The same work on nlohmann-json's own tree, the yardstick for ours.
void BM_NlohmannParseDocument(benchmark::State& state) {
  const std::string text = large_document();
  for (auto _ : state) {
    auto r = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_NlohmannParseDocument);

void BM_NlohmannDumpDocument(benchmark::State& state) {
  // This parse throws on bad text, unlike parse_or in the matching benchmark above.
  const nlohmann::json doc = nlohmann::json::parse(large_document());
  for (auto _ : state) {
    std::string out = doc.dump();
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_NlohmannDumpDocument);

// Keep its steps the same as in BM_CopyAndLookUp, or the two times no longer compare.
void BM_NlohmannCopyAndLookUp(benchmark::State& state) {
  const nlohmann::json doc = nlohmann::json::parse(large_document());
  for (auto _ : state) {
    nlohmann::json copy = doc;
    double sum = 0;
    for (const auto& row : copy["seriesData"]) {
      if (row[1].is_number()) sum += row[1].get<double>();
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_NlohmannCopyAndLookUp);

}  // namespace json_bench
