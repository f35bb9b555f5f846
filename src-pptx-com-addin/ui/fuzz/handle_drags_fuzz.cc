// Random event scripts (selections, presses on handles, moves, releases,
// keys, leaves, clock steps) over charts that between them show every kind
// of handle: never two gestures at once, and every write a drag leaves is
// taken by the path writers the chart session stores it with.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "../tests/overlay_stand_ins.h"
#include "plv_pptx_ui/overlay/model/handle_drags.h"

namespace {

using namespace overlay_stand_ins;
namespace oh = plv_pptx_ui::overlay_handles;
namespace og = plv_pptx_ui::overlay_geom;

// The samples, from the checkout's root (as CI runs fuzzers) or from the
// library's folder.
std::string read(const char* name) {
  for (const char* dir : {"examples/", "../../examples/"}) {
    std::ifstream in(std::string(dir) + name);
    if (!in) continue;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  return {};
}

const std::vector<om::Chart>& charts() {
  static const std::vector<om::Chart> list = [] {
    std::vector<om::Chart> out;
    for (const char* name :
         {"clustered-bar-headcount.json", "clustered-bar-annotated.json", "pie-costs.json",
          "scatter-stores.json", "waterfall-bridge.json", "line-direct-labels.json",
          "clustered-bar-outlier.json", "clustered-bar-target.json"}) {
      auto built = om::build_chart("c1", read(name), 100, 50, nullptr);
      if (auto* c = std::get_if<om::Chart>(&built)) out.push_back(std::move(*c));
    }
    if (out.empty()) {
      auto built = om::build_chart(
          "c1", R"({"chartType":"clusteredBar","seriesData":[["","a","b"],["x",1,2]]})", 100, 50, nullptr);
      out.push_back(std::get<om::Chart>(std::move(built)));
    }
    return out;
  }();
  return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const auto& list = charts();
  const om::Chart& chart = list[data[0] % list.size()];
  TestPlatform platform;
  om::OverlayState state;
  state.platform = &platform;
  auto slide = std::make_unique<TestSlide>();
  TestSlide* s = slide.get();
  state.slide = std::move(slide);
  state.slide_scene = [](std::string_view) {
    return plv_pptx_ui::overlay_snapctx::Scene{std::nullopt, {{700, 400, 200, 100}}, 960, 540};
  };
  om::View v;
  v.chart = chart;
  v.pixel_rect = {0, 0, 960, 540};
  v.chart_id = {1, 0};
  v.opened = true;
  state.view = std::move(v);
  s->charts_on.push_back({"c1", {1, 0}, *state.view->chart.frame()});
  s->selection = {{1, 0}};
  const auto& placed = state.view->chart.placed;
  for (std::size_t i = 1; i + 4 <= size && i < 1 + 4 * 300; i += 4) {
    const std::uint8_t op = data[i] % 11;
    const std::int32_t x = static_cast<std::int32_t>(data[i + 1]) * 4 - 20;
    const std::int32_t y = static_cast<std::int32_t>(data[i + 2]) * 3 - 20;
    platform.mods = (data[i + 3] & 1 ? pf::kPrimary : 0) | (data[i + 3] & 2 ? pf::kShift : 0) |
                    (data[i + 3] & 4 ? pf::kAlternate : 0);
    platform.clock += data[i + 3];
    switch (op) {
      case 0: {  // select a drawn part, so its handles show
        if (placed.empty()) break;
        const auto& e = placed[(std::size_t{data[i + 1]} << 8 | data[i + 2]) % placed.size()];
        state.part_selection = std::pair{state.view->chart.key, og::Selection{og::Selection::Element{e.id}}};
        break;
      }
      case 1: {  // select a value axis
        const char* sides[] = {"left", "right", "top", "bottom"};
        state.part_selection =
            std::pair{state.view->chart.key, og::Selection{og::Selection::Axis{sides[data[i + 1] % 4]}}};
        break;
      }
      case 2: {  // press on one of the handles shown
        const auto handles = om::handles(state);
        if (handles.empty()) break;
        const auto [hx, hy] = oh::Handle::at(handles[data[i + 1] % handles.size()]);
        state.on_press(static_cast<std::int32_t>(hx), static_cast<std::int32_t>(hy));
        break;
      }
      case 3: state.on_press(x, y); break;
      case 4:
      case 5: state.on_motion(x, y, op == 5); break;
      case 6: state.on_release(x, y); break;
      case 7: state.escape(); break;
      case 8: state.on_leave(); break;
      case 9:  // the chart session's keyboard timer
        if (state.drag && state.drag->keyboard) om::drag_end(state);
        break;
      case 10:  // a click replayed after its release, as the chart session does
        if (std::holds_alternative<std::monostate>(state.move_state) && !state.resize) {
          state.click(x, y, platform.mods);
        }
        break;
    }
    const int running = int(!std::holds_alternative<std::monostate>(state.move_state)) + int(state.resize.has_value()) +
                        int(state.drag.has_value());
    if (running > 1) {
      std::fprintf(stderr, "two gestures at once\n");
      std::abort();
    }
    if (state.writes) {
      plv_json::Value copy = state.view->chart.document;
      for (const auto& [path, value] : state.writes->writes) {
        if (!oh::apply_write(copy, path, value)) {
          std::fprintf(stderr, "%s: write refused: %s = %s\n", state.writes->name.c_str(), path.c_str(),
                       plv_json::dump(value).c_str());
          std::abort();
        }
      }
      state.writes.reset();
    }
    state.command.reset();
  }
  return 0;
}
