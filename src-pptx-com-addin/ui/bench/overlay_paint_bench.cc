// One hover and one paint of the overlay on each example chart, as the
// helper runs them for every pointer move over an open chart; and painting a
// selected chart with its handles shown (the outlines of the selected series,
// corner-radius, tick-interval, bound and spacing handles, frame toggles) at
// display scale 2.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "plv_pptx_ui/overlay/handles/handle_set.h"
#include "plv_pptx_ui/overlay/model/state.h"

namespace {

namespace om = plv_pptx_ui::overlay_model;
namespace oh = plv_pptx_ui::overlay_handles;
namespace og = plv_pptx_ui::overlay_geom;

// Stands in for the real host with sizes computed from the text's length, which keeps the timings
// free of font work. A text of 8 bytes at size 10 is 40 wide.
class Host : public om::OverlayHost {
 public:
  std::optional<std::pair<float, float>> pill_size(std::string_view t, float k) override {
    return std::pair{14 * k + 6 * k * static_cast<float>(t.size()), 20.85f * k};
  }
  std::optional<float> text_width(std::string_view t, std::int32_t, float size) override {
    return static_cast<float>(t.size()) * size / 2;
  }
  double now_ms() override { return 0; }
  std::optional<std::string> conversion_notice(std::string_view) override { return std::nullopt; }
  void hint_seen() override {}
  std::optional<om::EditedText> edited_text() override { return std::nullopt; }
  void set_text_bar(const std::vector<om::TextBarBox>&) override {}
};

// The position in this list is the benchmark's argument. The registration takes its range from the
// array's size, so a name added here gets its own run without another change.
const char* const kExamples[] = {
    "area-share.json",        "area-traffic.json",          "bar-mekko-segments.json",  "bubble-products.json",
    "clustered-bar-headcount.json", "clustered-bar-outlier.json", "clustered-bar-target.json", "combo-labels.json",
    "combo-orders.json",      "donut-tickets.json",         "horizontal-bar-ranking.json", "line-campaign.json",
    "line-users.json",        "mekko-market.json",          "pie-costs.json",           "scatter-stores.json",
    "stacked-bar-growth.json", "stacked-bar-revenue.json",  "stacked-bar-share.json",   "waterfall-bridge.json",
    "clustered-bar-annotated.json", "line-direct-labels.json"};

void BM_HoverAndPaint(benchmark::State& state) {
  const std::string name = kExamples[state.range(0)];
  std::ifstream in("../../examples/" + name);
  if (!in) in.open("examples/" + name);
  std::stringstream text;
  text << in.rdbuf();
  auto built = om::build_chart("c1", text.str(), 0, 0, nullptr);
  // An example that fails to build is reported as an error for its own argument, and the other
  // arguments still run.
  if (!std::holds_alternative<om::Chart>(built)) {
    state.SkipWithError("the example does not build");
    return;
  }
  om::OverlayState s;
  s.platform = nullptr;
  om::View v;
  v.chart = std::get<om::Chart>(std::move(built));
  v.pixel_rect = {0, 0, 1200, 800};
  v.opened = true;
  s.view = std::move(v);
  Host host;
  std::int32_t x = 0;
  for (auto _ : state) {
    x = x > 600 ? 0 : x + 7;
    // Hover comes before the paint so that the operations reflect the new pointer position. x goes
    // 7, 14 up to 602 and then back to 0, along a fixed height of 200.
    s.hover_at(x, 200);
    benchmark::DoNotOptimize(s.ops(host));
  }
  // The argument is only an index, so the label is what tells which example a result belongs to.
  state.SetLabel(name);
}
BENCHMARK(BM_HoverAndPaint)->DenseRange(0, static_cast<int>(std::size(kExamples)) - 1);

// Returns a list prepared beforehand instead of working the handles out from the state, so the
// benchmark decides what is shown. Each call still copies the vector.
class Shown : public om::Handles {
 public:
  std::vector<oh::Handle> handles;
  std::vector<oh::Handle> list(const om::OverlayState&) override { return handles; }
};

// Argument 0 paints the stacked revenue chart and 1 the annotated one. The handles are made once
// before the loop, leaving the painting to be timed.
void BM_PaintSelectedChartWithHandles(benchmark::State& state) {
  const std::string name = state.range(0) ? "clustered-bar-annotated.json" : "stacked-bar-revenue.json";
  std::ifstream in("../../examples/" + name);
  if (!in) in.open("examples/" + name);
  std::stringstream text;
  text << in.rdbuf();
  auto built = om::build_chart("c1", text.str(), 40, 30, nullptr);
  if (!std::holds_alternative<om::Chart>(built)) {
    state.SkipWithError("the example does not build");
    return;
  }
  om::OverlayState s;
  s.platform = nullptr;
  om::View v;
  v.chart = std::get<om::Chart>(std::move(built));
  // The rectangle, scale and dpi belong together: 2400 by 1600 is 1200 by 800 at scale 2, and 192
  // is twice 96. Change them as a set.
  v.pixel_rect = {0, 0, 2400, 1600};
  v.scale_x = v.scale_y = 2;
  v.dpi = 192;
  v.opened = true;
  s.view = std::move(v);
  // Refers into the view held by the state, so it is taken after the view is moved in, and the
  // view must not be replaced while it is in use.
  const auto& chart = s.view->chart;
  // The selection has to be set before the radius handles are made, because they are built from
  // the state's selected keys.
  s.part_selection = std::pair{chart.key, og::Selection{og::Selection::Series{0}}};
  auto shown = std::make_unique<Shown>();
  shown->handles = oh::radius_handles(chart.placed, s.selected_keys(), chart.document, chart.x, chart.y);
  const auto frame = *chart.frame();
  // These handles are put at hand-picked offsets inside the chart's frame rather than derived from
  // its axes, so both examples show them whatever their axes are.
  shown->handles.push_back(oh::Handle{oh::handle::TickInterval{frame.x + 30, frame.y + 60, 10, false}});
  shown->handles.push_back(oh::Handle{oh::handle::Bound{frame.x + 30, frame.y + 20, 1, false}});
  shown->handles.push_back(oh::Handle{oh::handle::Bound{frame.x + 30, frame.y + frame.h - 40, 0, false}});
  // Adds one handle for each spacing setup of the chart, all at the same point, so the number of
  // handles depends on the example.
  for (const auto& setup : chart.spacing) {
    shown->handles.push_back(
        oh::Handle{oh::handle::Spacing{setup.id, "edge", {}, frame.x + frame.w / 2, frame.y + 10, true}});
  }
  // Read before the move on the next line, which leaves the shown pointer null.
  const auto count = shown->handles.size();
  s.handles = std::move(shown);
  // Marks the first handle in the list as hovered: a radius handle if there are any, otherwise the
  // tick interval one.
  s.hovered_handle = 0;
  Host host;
  std::size_t ops = 0;
  for (auto _ : state) {
    auto painted = s.ops(host);
    // Keeps the number of operations of the last paint for the label, or 0 when nothing was
    // painted.
    ops = painted ? painted->ops.size() : 0;
    benchmark::DoNotOptimize(painted);
  }
  state.SetLabel(name + ", " + std::to_string(count) + " handles, " + std::to_string(ops) + " operations");
}
BENCHMARK(BM_PaintSelectedChartWithHandles)->Arg(0)->Arg(1);

}  // namespace
