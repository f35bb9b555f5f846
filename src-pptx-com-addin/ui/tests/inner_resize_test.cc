// Resizing the plot area by its own grips: the grip under the pointer, the
// frame fitted around the dragged plot area, and the frame written at
// release settling on the plot area's real margins.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "overlay_stand_ins.h"
#include "plv_pptx_ui/overlay/inner_plot.h"
#include "plv_pptx_ui/overlay/model/state.h"

namespace inner_resize_test {

using namespace overlay_stand_ins;
namespace ip = plv_pptx_ui::overlay_inner_plot;
namespace og = plv_pptx_ui::overlay_geom;
using plv_pptx_ui::overlay_resize::Corner;

TEST(InnerPlotFrameFor, OnlyTheGripsSidesMoveAndNeverBelow36) {
  const ip::Box frame{100, 50, 400, 300};  // right 500, bottom 350
  const ip::Margins m{40, 30, 20, 10};
  struct Case {
    const char* name;
    std::uint8_t grip;
    ip::Box inner;
    ip::Box want;
  } cases[] = {
      {"bottom-right keeps the margins", 3, {140, 80, 360, 230}, {100, 50, 420, 270}},
      {"top-left keeps the margins", 0, {120, 70, 340, 270}, {80, 40, 420, 310}},
      {"top moves only the top", 4, {0, 100, 10, 10}, {100, 70, 400, 280}},
      {"right moves only the right", 7, {0, 0, 300, 0}, {100, 50, 220, 300}},
      {"left margin edge past R - 36 stops there", 0, {510, 60, 5, 5}, {464, 30, 36, 320}},
      {"right edge before L + 36 stops there", 1, {60, 50, 5, 5}, {100, 20, 36, 330}},
      {"bottom edge above T + 36 stops there", 5, {0, 40, 10, 0}, {100, 50, 400, 36}},
  };
  for (const auto& c : cases) {
    const auto got = ip::frame_for(frame, c.grip, c.inner, m);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(got[i], c.want[i]) << c.name << " field " << i;
  }
}

// A slide that keeps a blueprint of each chart, as the helper's does.
class PreviewSlide : public TestSlide {
 public:
  std::string text;
  TestPlatform* platform = nullptr;
  std::vector<om::NewFrame> written;
  std::optional<plv_pptx_ui::blueprint::Blueprint> blueprint(std::string_view) override {
    if (text.empty()) return std::nullopt;
    auto made = plv_pptx_ui::blueprint::Blueprint::create(plv_json::must_parse(text), platform);
    if (auto* b = std::get_if<plv_pptx_ui::blueprint::Blueprint>(&made)) return std::move(*b);
    return std::nullopt;
  }
  om::DocResult resize_many(const std::vector<om::NewFrame>& frames) override {
    written = frames;
    return TestSlide::resize_many(frames);
  }
};

// The headcount example at (100, 50), one pixel per point, opened, with its
// plot area selected.
struct Plot {
  TestPlatform platform;
  PreviewSlide* slide = nullptr;
  om::OverlayState state;
  std::string text = example_text("clustered-bar-headcount.json");

  explicit Plot(bool previews) {
    state.platform = &platform;
    auto owned = std::make_unique<PreviewSlide>();
    slide = owned.get();
    slide->platform = &platform;
    if (previews) slide->text = text;
    state.slide = std::move(owned);
    state.view = one_chart_view(text, &platform, *slide, true);
    state.part_selection =
        std::pair{std::string("c1"), og::Selection{og::Selection::Element{"plotArea"}}};
  }
  // The plot area's corner in overlay pixels.
  std::pair<std::int32_t, std::int32_t> inner_corner(Corner c) const {
    const auto i = state.inner_plot_px()->inner;
    const double x = c == Corner::TopLeft || c == Corner::BottomLeft ? i[0] : i[2];
    const double y = c == Corner::TopLeft || c == Corner::TopRight ? i[1] : i[3];
    return {static_cast<std::int32_t>(std::lround(x)), static_cast<std::int32_t>(std::lround(y))};
  }
};

TEST(InnerPlotResize, AGripOfTheSelectedPlotResizesThePlotAndFitsTheFrame) {
  Plot p(false);
  ASSERT_TRUE(p.state.view->chart.paddings);
  const auto pad = *p.state.view->chart.paddings;
  const om::Frame frame = *p.state.view->chart.frame();
  const auto [x, y] = p.inner_corner(Corner::BottomRight);
  const auto g = p.state.corner_at(x, y);
  ASSERT_TRUE(g);
  EXPECT_TRUE(g->inner);
  EXPECT_EQ(g->corner, Corner::BottomRight);

  ASSERT_TRUE(p.state.resize_start(x, y));
  ASSERT_TRUE(p.state.resize);
  const auto& r = *p.state.resize;
  EXPECT_TRUE(r.inner);
  EXPECT_EQ(r.others.size(), 0u);  // the open chart does not follow its own plot
  EXPECT_DOUBLE_EQ(r.inner_start.x, frame.x + pad[0]);
  EXPECT_DOUBLE_EQ(r.inner_start.w, frame.w - pad[0] - pad[2]);
  EXPECT_EQ(p.state.capture, 1);

  // Option turns snapping off, so the plot area follows the pointer exactly.
  p.platform.mods = pf::kAlternate;
  p.state.resize_update(x + 30, y + 20, pf::kAlternate);
  EXPECT_DOUBLE_EQ(r.inner_current.w, r.inner_start.w + 30);
  EXPECT_DOUBLE_EQ(r.inner_current.h, r.inner_start.h + 20);
  EXPECT_DOUBLE_EQ(r.inner_current.x, r.inner_start.x);
  // Without a preview the frame keeps the margins it had.
  EXPECT_DOUBLE_EQ(r.current.x, frame.x);
  EXPECT_DOUBLE_EQ(r.current.y, frame.y);
  EXPECT_NEAR(r.current.w, frame.w + 30, 1e-9);
  EXPECT_NEAR(r.current.h, frame.h + 20, 1e-9);

  p.state.resize_end();
  EXPECT_FALSE(p.state.resize);
  ASSERT_EQ(p.slide->written.size(), 1u);
  EXPECT_EQ(p.slide->written[0].key, "c1");
  EXPECT_NEAR(p.slide->written[0].w, frame.w + 30, 1e-9);
  EXPECT_EQ(p.state.result->name, "corner_resize");
  EXPECT_EQ(p.state.capture, 0);
}

TEST(InnerPlotResize, TheWrittenFramePutsThePlotWhereItWasDragged) {
  Plot p(true);
  const auto [x, y] = p.inner_corner(Corner::TopLeft);
  ASSERT_TRUE(p.state.resize_start(x, y));
  ASSERT_TRUE(p.state.blueprint);
  p.state.resize_update(x - 60, y - 40, pf::kAlternate);
  const om::Frame target = p.state.resize->inner_current;
  p.state.resize_end();
  ASSERT_EQ(p.slide->written.size(), 1u);
  const auto& f = p.slide->written[0];
  // Laid out at the written size, the plot area lies where it was dragged
  // (titles and axes took their own room around it).
  auto made = plv_pptx_ui::blueprint::Blueprint::create(plv_json::must_parse(p.text), &p.platform);
  auto& b = std::get<plv_pptx_ui::blueprint::Blueprint>(made);
  auto laid = b.at_size(f.w, f.h);
  const auto m = ip::margins(std::get<plv_pptx_scene::Scene>(laid));
  ASSERT_TRUE(m);
  EXPECT_NEAR(f.x + (*m)[0], target.x, 0.5);
  EXPECT_NEAR(f.y + (*m)[1], target.y, 0.5);
  // The bottom-right corner of the frame stays for a top-left grip.
  const om::Frame start = *p.state.view->chart.frame();
  EXPECT_NEAR(f.x + f.w, start.x + start.w, 1e-9);
  EXPECT_NEAR(f.y + f.h, start.y + start.h, 1e-9);
}

TEST(InnerPlotResize, AGripPressSelectsThePlotAreaAndCancelWritesNothing) {
  Plot p(false);
  // Hovering the plot shows its grips; the press selects it.
  p.state.part_selection.reset();
  p.state.hover_key = "plotArea";
  const auto [x, y] = p.inner_corner(Corner::BottomLeft);
  ASSERT_TRUE(p.state.resize_start(x, y));
  EXPECT_TRUE(p.state.plot_selected());
  EXPECT_FALSE(p.state.hover_key);
  p.state.resize_update(x - 10, y + 10, pf::kAlternate);
  p.state.resize_cancel();
  EXPECT_FALSE(p.state.resize);
  EXPECT_TRUE(p.slide->written.empty());
}

}  // namespace inner_resize_test
