// Random pointer paths through a shaded-region drag on hand-made axes, with
// the copy key toggling: no crash, and the drag always ends in a selection,
// a command, or both.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "plv_json/json.h"
#include "plv_pptx_ui/overlay/region.h"
#include "pointer_input.h"

namespace {

namespace sr = plv_pptx_engine::shaded_regions;

// The pixel numbers are the same for both orientations; only the flag differs. Values run
// backwards in pixels, 0 at 300 and 100 at 0, so on a linear scale the line at 40 lies at 300 -
// 0.4 * 300 = 180.
sr::RegionAxes axes_of(bool horizontal) {
  sr::RegionAxes a;
  a.horizontal = horizontal;
  a.categories = {"A", "B", "C", "D"};
  a.slots = sr::CategorySlots{{50, 150, 250, 350}, 100, 0, 400};
  sr::ValueAxis v;
  v.scale.min = 0;
  v.scale.max = 100;
  v.start_px = 300;
  v.end_px = 0;
  a.primary = v;
  a.level_lines = {{"L1", "Goal", 40, false}};
  a.left = 0, a.top = 0, a.right = 400, a.bottom = 300;
  return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using pointer_input::take;
  if (size < 1) return 0;
  // One byte gives both choices: 0x83 is 131, so mode 1 with the horizontal flag set.
  const std::uint8_t mode = data[0] % 5;
  const bool horizontal = data[0] & 0x80;
  ++data, --size;
  // The region's upper y end refers to L1, which the axes also list at 40, so the drag meets both
  // a plain number and a linked end.
  const plv_json::Value document = plv_json::must_parse(
      R"({"annotations":{"levelLines":{"L1":{"value":40}},"shadedRegions":{
          "r1":{"x":{"from":{"category":1,"at":"before"},"to":{"category":2,"at":"after"}},
                "y":{"from":10,"to":{"levelLine":"L1"}}}}}})");
  const auto axes = axes_of(horizontal);
  // The callback returns a constant, so the same input repeats the same run.
  auto drag = plv_pptx_ui::overlay_region::RegionDrag::make(document, "r1", mode, axes, take(data, size),
                                                            take(data, size), [] { return int64_t{12345}; });
  if (!drag) std::abort();
  // A step is one copy byte and two eight-byte doubles, 17 in all, so neither coordinate falls
  // back to 0 for lack of input.
  while (size >= 17) {
    const bool copy = data[0] & 1;
    ++data, --size;
    const double x = take(data, size), y = take(data, size);
    drag->on_move(copy, x, y);
    (void)drag->preview(document);
  }
  // Reached without any move when the input is short, so a bare press must also give a selection
  // or a command.
  const auto end = drag->finish(document);
  if (!end.command && !end.select) std::abort();
  (void)plv_pptx_ui::overlay_region::edges(axes, drag->current);
  return 0;
}
