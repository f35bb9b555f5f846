// The kit's hot paths, repainted on every pointer move: a 20-row dropdown
// with icons and a full side panel at scale 2, and a raster cache hit.
#include <benchmark/benchmark.h>

#include "plv_pptx_ui/kit/controls.h"
#include "plv_pptx_ui/kit/icons.h"
#include "plv_pptx_ui/kit/menu.h"
#include "plv_pptx_ui/kit/tokens.h"

namespace {

namespace kc = plv_pptx_ui::kit::controls;
namespace km = plv_pptx_ui::kit::menu;
namespace ic = plv_pptx_ui::kit::icons;
namespace tk = plv_pptx_ui::kit::tokens;

// Width is 0.6 of the size for each byte, whatever the second argument, so no font work enters the
// timings: "Font" at size 10 is 24 wide.
double measure(std::string_view text, std::uint32_t, double size) {
  return static_cast<double>(text.size()) * 0.6 * size;
}

void BM_Dropdown20AtScale2(benchmark::State& state) {
  std::vector<km::Item> items;
  for (int i = 0; i < 20; ++i) {
    km::Item item;
    item.label = "Number format " + std::to_string(i);
    // The remainder keeps the cast within 0 to 13, so the icons repeat from the fifteenth row on.
    item.icon = ic::Icon::of_chart(static_cast<ic::ChartIcon>(i % 14));
    items.push_back(item);
  }
  const auto palette = tk::Palette::light();
  // Placement is done once before the loop, so only building the operations is timed. The items
  // must not change afterwards, as the placement was made for them.
  const auto placed = km::place(items, {100, 100, 200, 152}, {0, 0, 2880, 1800}, measure, 2);
  std::size_t hover = 0;
  for (auto _ : state) {
    // The hovered row moves on by one each time and wraps after 19, so the average covers each row
    // as the hovered one.
    auto ops = km::ops(items, placed, 3, hover++ % 20, palette, 2);
    benchmark::DoNotOptimize(ops);
  }
}
BENCHMARK(BM_Dropdown20AtScale2);

// Sets the kind and leaves the other fields of the spec at their defaults.
kc::Spec spec(kc::Kind kind) {
  kc::Spec s;
  s.kind = std::move(kind);
  return s;
}

void BM_SidePanelAtScale2(benchmark::State& state) {
  std::vector<kc::Group> sections = {
      {"Font", {{"", {spec(kc::FontDropdown{"DejaVu Serif"})}}}, std::nullopt},
      {"Size",
       {{"", {spec(kc::SizeStep{true, "Smaller"}), spec(kc::SizeStep{false, "Larger"})}}},
       std::nullopt},
      {"Style",
       {{"",
         {spec(kc::IconToggle{ic::Icon::of(ic::IconKind::Bold)}),
          spec(kc::IconToggle{ic::Icon::of(ic::IconKind::Italic)}),
          spec(kc::IconToggle{ic::Icon::of(ic::IconKind::Underline)})}}},
       std::nullopt},
      {"Colours",
       {{"",
         {spec(kc::Swatch{{0.35f, 0.44f, 0.86f, 1}}), spec(kc::Swatch{{0.71f, 0.74f, 0.88f, 1}}),
          spec(kc::Swatch{{0.87f, 0.62f, 0.16f, 1}}), spec(kc::SwatchSlot{})}}},
       std::string("3 of 8")},
      {"Opacity", {{"", {spec(kc::Slider{40, 0, 100})}}}, std::nullopt},
  };
  const auto palette = tk::Palette::light();
  // The panel is laid out once, outside the timing. The loop passes the same sections with this
  // layout, and both use scale 2.
  const auto layout = kc::panel(std::string("Text style"), {}, sections, measure, 2);
  std::size_t hover = 0;
  for (auto _ : state) {
    // Hover walks through the boxes of the layout in turn. There must be at least one box, since a
    // remainder by zero is undefined.
    auto ops = kc::ops(sections, layout, palette, hover++ % layout.boxes.size(), 1, 2, 40, 40);
    benchmark::DoNotOptimize(ops);
  }
}
BENCHMARK(BM_SidePanelAtScale2);

void BM_RasterCacheHit(benchmark::State& state) {
  const auto icon = *ic::named("showDataLabel");
  const plv_pptx_ui::paint::Rgba ink{0.1f, 0.1f, 0.1f, 1};
  // Fills the cache before timing starts. The loop repeats the call with the same icon, size and
  // ink, so that each timed call is a hit; changing one of them in only one place would time a
  // raster in the first iteration.
  benchmark::DoNotOptimize(ic::raster(icon, 48, ink));
  for (auto _ : state) benchmark::DoNotOptimize(ic::raster(icon, 48, ink));
}
BENCHMARK(BM_RasterCacheHit);

}  // namespace
