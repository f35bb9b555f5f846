// Random scripts of pointer and key events on the overlay state over a
// recording slide with two charts: never more than one of a move, a corner
// resize and a handle drag runs, and painting always answers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "../tests/overlay_stand_ins.h"
#include "plv_pptx_ui/overlay/model/state.h"

namespace {

using namespace overlay_stand_ins;
namespace og = plv_pptx_ui::overlay_geom;

// Read once per process. A file that can't be opened leaves the text empty, and the small inline
// chart then stands in, so the run doesn't depend on the working directory.
const std::string& chart_text() {
  static const std::string text = [] {
    std::ifstream in("../../examples/clustered-bar-headcount.json");
    std::stringstream s;
    s << in.rdbuf();
    const std::string t = s.str();
    return t.empty() ? std::string(R"({"chartType":"clusteredBar","seriesData":[["","a","b"],["x",1,2]]})") : t;
  }();
  return text;
}

// Built on first use and shared by later inputs. std::get throws if build_chart answers with its
// other alternative.
const om::Chart& chart() {
  static const om::Chart c = std::get<om::Chart>(om::build_chart("c1", chart_text(), 100, 50, nullptr));
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TestPlatform platform;
  TestHost host;
  om::OverlayState state;
  state.platform = &platform;
  auto slide = std::make_unique<TestSlide>();
  // The state takes ownership of the slide below, so this plain pointer is kept to reach the test
  // slide's own fields. It is valid only while the state holds that slide.
  TestSlide* s = slide.get();
  state.slide = std::move(slide);
  om::View v;
  v.chart = chart();
  v.pixel_rect = {0, 0, 960, 540};
  v.chart_id = {1, 0};
  state.view = std::move(v);
  s->charts_on.push_back({"c1", {1, 0}, *state.view->chart.frame()});
  s->charts_on.push_back({"c2", {2, 0}, {700, 400, 200, 100}});
  // Each event takes five bytes: operation, x, y, modifiers with clock step, and the selector for
  // extreme positions. A shorter tail is ignored, and a script stops after 400 events.
  for (std::size_t i = 0; i + 5 <= size && i < 5 * 400; i += 5) {
    const std::uint8_t op = data[i] % 14;
    // Positions around the charts mostly, sometimes extreme.
    const std::int32_t x = data[i + 4] == 255 ? INT32_MIN + data[i + 1] : static_cast<std::int32_t>(data[i + 1]) * 4 - 20;
    // Selector 254 makes only y extreme, and 255 only x. Subtracting from the maximum keeps the
    // result in range. Otherwise y runs from -20 to 745, which goes past both edges of the 540
    // high view.
    const std::int32_t y = data[i + 4] == 254 ? INT32_MAX - data[i + 2] : static_cast<std::int32_t>(data[i + 2]) * 3 - 20;
    // The same byte also moves the clock: 5 sets primary and alternate and adds 5. Its top bit
    // sets high bits beside the modifiers.
    platform.mods = (data[i + 3] & 1 ? pf::kPrimary : 0) | (data[i + 3] & 2 ? pf::kShift : 0) |
                    (data[i + 3] & 4 ? pf::kAlternate : 0) | (data[i + 3] & 0x80 ? 0xff000000u : 0);
    platform.clock += data[i + 3];
    switch (op) {
      case 0: state.on_motion(x, y, true); break;
      case 1: state.on_motion(x, y, false); break;
      case 2: state.on_press(x, y); break;
      case 3: state.on_right_press(x, y); break;
      case 4: state.on_release(x, y); break;
      case 5: state.on_leave(); break;
      case 6: state.escape(); break;
      case 7: state.select_all(); break;
      case 8: state.keep_selection_drawn(); break;
      // The id is 1 or 2, matching the two charts placed above. Repeats are kept, so the selection
      // can hold duplicates.
      case 9: s->selection.push_back({static_cast<std::uint64_t>(1 + (data[i + 1] & 1)), 0}); break;
      case 10: (void)state.ops(host); break;
      case 11: state.blueprint_layout(data[i + 1] & 1); break;
      // Windows arrow keys are 37 to 40, so the fifth value, 41, tries a code just past them.
      case 12: state.arrow(37 + data[i + 1] % 5, data[i + 2] & 1); break;
      case 13:  // the plot area selected, so its own grips resize it
        state.part_selection = std::pair{std::string("c1"), og::Selection{og::Selection::Element{"plotArea"}}};
        break;
    }
    // A move state other than monostate counts as a running move. The sum is checked after every
    // event, so a breach shows at the step that caused it.
    const int running = int(!std::holds_alternative<std::monostate>(state.move_state)) + int(state.resize.has_value()) +
                        int(state.drag.has_value());
    if (running > 1) std::abort();
  }
  // Asked once more at the end, so scripts without operation 10 are painted too.
  if (!state.ops(host)) std::abort();
  return 0;
}
