// A bar-gap drag's pointer move on a 50-category chart, previewed by
// interpolating two layouts or by laying the chart out again, and the
// overlay's paint with the handles of a selected bar shown.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "plv_pptx_ui/overlay/model/handle_drags.h"

namespace {

namespace om = plv_pptx_ui::overlay_model;
namespace oh = plv_pptx_ui::overlay_handles;

// Answers with plain arithmetic on the text's length, so no font is loaded or measured while the
// overlay is timed. At k = 1 a pill of 10 characters is 14 + 60 = 74 wide and 20.85 high.
class Host : public om::OverlayHost {
 public:
  std::optional<std::pair<float, float>> pill_size(std::string_view t, float k) override {
    return std::pair{14 * k + 6 * k * static_cast<float>(t.size()), 20.85f * k};
  }
  std::optional<float> text_width(std::string_view t, std::int32_t, float size) override {
    return static_cast<float>(t.size()) * size / 2;
  }
  // The clock stands still, so nothing that depends on elapsed time can change between iterations.
  double now_ms() override { return 0; }
  std::optional<std::string> conversion_notice(std::string_view) override { return std::nullopt; }
  void hint_seen() override {}
  std::optional<om::EditedText> edited_text() override { return std::nullopt; }
  void set_text_bar(const std::vector<om::TextBarBox>&) override {}
};

// The headcount example with two series over 50 categories.
std::string fifty_categories() {
  std::ifstream in("../../examples/clustered-bar-headcount.json");
  // The second path lets the program also run from the folder that holds examples. A successful
  // open clears the failure left by the first attempt.
  if (!in) in.open("examples/clustered-bar-headcount.json");
  std::stringstream text;
  text << in.rdbuf();
  // Text that does not parse becomes an empty object, and the assignments below then fill in the
  // data and the annotation switches on it.
  plv_json::Value d = plv_json::parse_or(text.str(), plv_json::Value::object());
  plv_json::Value rows = plv_json::Value::array();
  plv_json::Value head = plv_json::Value::array();
  // The corner cell above the series names. It makes the header 51 cells long, the same as each
  // series row with its name in front.
  head.push_back("");
  for (int i = 0; i < 50; ++i) head.push_back("c" + std::to_string(i));
  rows.push_back(head);
  for (int s = 0; s < 2; ++s) {
    plv_json::Value row = plv_json::Value::array();
    row.push_back(s == 0 ? "A" : "B");
    // Values run from 10 to 16 and differ between the series: at i = 1 the first gets 10 + 3 = 13
    // and the second 10 + 4 = 14.
    for (int i = 0; i < 50; ++i) row.push_back(10 + (i * (s + 3)) % 7);
    rows.push_back(row);
  }
  d["seriesData"] = rows;
  // Without totals and data labels, whose places do not follow the gap
  // linearly, the drag may interpolate.
  d["annotations"]["totals"]["visible"] = false;
  d["annotations"]["dataLabels"]["visible"] = false;
  return plv_json::dump(d);
}

// An overlay with the chart open and its first segment selected, which is the state the handles
// are then asked for. The chart must build, as std::get throws otherwise.
struct Open {
  om::OverlayState state;
  Open() {
    state.platform = nullptr;
    auto built = om::build_chart("c1", fifty_categories(), 0, 0, nullptr);
    om::View v;
    v.chart = std::get<om::Chart>(std::move(built));
    v.pixel_rect = {0, 0, 1200, 800};
    v.opened = true;
    state.view = std::move(v);
    // Takes the first placed element whose id starts with "segment-" and stops there. The
    // selection names the chart by "c1", the same key it was built with above.
    for (const auto& p : state.view->chart.placed) {
      if (p.id.starts_with("segment-")) {
        state.part_selection = std::pair{std::string("c1"), plv_pptx_ui::overlay_geom::Selection{
                                                                plv_pptx_ui::overlay_geom::Selection::Element{p.id}}};
        break;
      }
    }
  }
  std::optional<oh::Handle> gap() const {
    for (const auto& h : om::handles(state)) {
      if (std::holds_alternative<oh::handle::Gap>(h.value)) return h;
    }
    return std::nullopt;
  }
};

void gap_moves(benchmark::State& bench, bool linear) {
  Open o;
  const auto h = o.gap();
  if (!h) {
    bench.SkipWithError("no gap handle");
    return;
  }
  const auto [hx, hy] = oh::Handle::at(*h);
  // The press is at the handle's position cut to whole pixels. The moves below start from the same
  // cut values, so their offset from the press is exactly dx.
  om::begin(o.state, *h, static_cast<std::int32_t>(hx), static_cast<std::int32_t>(hy), false);
  if (!o.state.drag) {
    bench.SkipWithError("no drag");
    return;
  }
  // Has to come after begin, which creates the drag. With the preview dropped, the moves lay the
  // chart out again instead of interpolating.
  if (!linear) o.state.drag->linear_preview.reset();
  // Without this check a chart that lost its preview would be timed on the layout path under the
  // linear benchmark's name.
  if (linear && !o.state.drag->linear_preview) {
    bench.SkipWithError("the chart has no linear preview");
    return;
  }
  std::int32_t dx = 0;
  for (auto _ : bench) {
    // Steps dx from 1 to 40 and starts over. Odd values go right and even ones left, so the
    // pointer visits +1, -2, +3, -4 up to -40, and no two moves in a row have the same position.
    dx = dx >= 40 ? 1 : dx + 1;
    benchmark::DoNotOptimize(
        om::drag_to(o.state, static_cast<std::int32_t>(hx) + (dx % 2 ? dx : -dx), static_cast<std::int32_t>(hy), false));
  }
}

void BM_GapMoveLinearPreview(benchmark::State& bench) { gap_moves(bench, true); }
void BM_GapMoveLaidOut(benchmark::State& bench) { gap_moves(bench, false); }

void BM_OpsWithHandles(benchmark::State& bench) {
  Open o;
  Host host;
  if (om::handles(o.state).empty()) {
    bench.SkipWithError("no handles");
    return;
  }
  for (auto _ : bench) {
    // Each iteration lists the handles once by itself and then builds the paint operations, so the
    // time is the sum of both.
    benchmark::DoNotOptimize(om::handles(o.state));
    benchmark::DoNotOptimize(o.state.ops(host));
  }
}

BENCHMARK(BM_GapMoveLinearPreview)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GapMoveLaidOut)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpsWithHandles)->Unit(benchmark::kMicrosecond);

}  // namespace
