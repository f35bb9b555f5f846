// The background watch of a linked chart while Excel has its workbook open: every 3 s
// the add-in sends the range's values only, and equal values must be answered from the
// cache without mapping the range into the chart again. The aim is under 1 ms for a
// 20 × 6 range.
#include <benchmark/benchmark.h>

#include <string>

#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/excel.h"

namespace {

namespace h = plv_pptx_mac_helper;

// Excel's reply for a workbook holding the link, the range with `rows` × `cols` cells:
// names in the first row and column, numbers elsewhere; formats and fills unless only
// the values are asked for.
std::string reply(int rows, int cols, bool values_only) {
  const std::string rs = "\x1e", us = "\x1f";
  std::string out = "book" + us + "/Users/me/Sales.xlsx" + us + "" + us + "1" + rs;
  out += "area" + us + "Q1" + us + "$A$1:$" + std::string(1, static_cast<char>('A' + cols - 1)) +
         "$" + std::to_string(rows) + rs;
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) {
      std::string v = "v" + us + std::to_string(r) + us + std::to_string(c) + us;
      if (r == 1 && c == 1)
        v += "s" + us;
      else if (r == 1)
        v += "s" + us + "S" + std::to_string(c);
      else if (c == 1)
        v += "s" + us + "C" + std::to_string(r);
      else
        v += "n" + us + std::to_string((r * 7 + c * 13) % 97) + ".5";
      if (!values_only) v += us + "#,##0.0" + us;
      out += v + rs;
    }
  return out;
}

void BM_ValuesOnlyWatch(benchmark::State& state) {
  const h::chart::Cx cx{plv_pptx_engine::document::default_measurements(), nullptr};
  plv_json::Value doc = *plv_pptx_engine::document::document_for("clusteredBar");
  auto made = h::chart::Chart::at(doc, cx, 0, 0);
  if (!std::holds_alternative<h::chart::Chart>(made)) {
    state.SkipWithError(std::get<std::string>(made).c_str());
    return;
  }
  h::chart::Chart chart = std::move(std::get<h::chart::Chart>(made));
  chart.id = "c";
  h::excel::reset_state();
  plv_json::Value link = plv_json::Value::object();
  link["command"] = "link";
  link["orientation"] = "columns";
  link["link_id"] = "k1";
  link["excel"] = reply(20, 6, false);
  if (auto a = h::excel::apply(chart, link, cx); !a.ok()) {
    state.SkipWithError(a.error().c_str());
    return;
  }
  plv_json::Value full = plv_json::Value::object();
  full["excel"] = reply(20, 6, false);
  (void)h::excel::watch(chart, full);  // fills the cache as the add-in's full watch does
  plv_json::Value cheap = plv_json::Value::object();
  cheap["command"] = "watch_values";
  cheap["excel"] = reply(20, 6, true);
  for (auto _ : state) {
    plv_json::Value answer = h::excel::watch(chart, cheap);
    benchmark::DoNotOptimize(answer);
  }
  const plv_json::Value answer = h::excel::watch(chart, cheap);
  if (plv_json::find(answer, "full")) state.SkipWithError("the cache was not used");
}
BENCHMARK(BM_ValuesOnlyWatch)->Unit(benchmark::kMicrosecond);

}  // namespace
