// A plot-area resize moves the chart frame after the margins its up-to-date
// preview measured, and leaves it alone while the preview is stale.
#include <gtest/gtest.h>

#include "overlay_stand_ins.h"
#include "plv_pptx_ui/overlay/inner_plot.h"
#include "plv_pptx_ui/overlay/model/state.h"

namespace inner_follow_test {

using namespace overlay_stand_ins;

// A state resizing the plot area of the sample's chart by its bottom-right
// grip, with the chart's preview laid out for `laid_w` x `laid_h`.
struct Follow {
  TestPlatform platform;
  om::OverlayState state;
  plv_pptx_ui::overlay_inner_plot::Margins margins{};
  om::Frame frame;

  explicit Follow(double stale_by = 0) {
    state.platform = &platform;
    state.slide = std::make_unique<TestSlide>();
    const std::string text = example_text("clustered-bar-headcount.json");
    auto built = om::build_chart("c1", text, 0, 0, &platform);
    om::View v;
    v.chart = std::get<om::Chart>(std::move(built));
    v.pixel_rect = {0, 0, 960, 540};
    v.opened = true;
    frame = *v.chart.frame();
    state.view = std::move(v);
    auto made = plv_pptx_ui::blueprint::Blueprint::create(plv_json::must_parse(text), &platform);
    auto shared = std::make_shared<plv_pptx_ui::blueprint::Blueprint>(
        std::get<plv_pptx_ui::blueprint::Blueprint>(std::move(made)));
    margins = *plv_pptx_ui::overlay_inner_plot::margins(*shared->scene());
    om::Blueprint record;
    record.charts.push_back(
        om::BlueprintChart{"c1", shared, shared->scene(), shared->scene_w() + stale_by, shared->scene_h()});
    state.blueprint = std::move(record);
    om::Resize r;
    r.inner = true;
    r.key = "c1";
    r.corner = plv_pptx_ui::overlay_resize::Corner::BottomRight;
    r.start = r.current = om::Frame{frame.x, frame.y, shared->scene_w(), shared->scene_h()};
    // The plot area dragged 20 points wider and 10 points taller.
    r.inner_start = om::Frame{frame.x + margins[0], frame.y + margins[1], r.start.w - margins[0] - margins[2],
                              r.start.h - margins[1] - margins[3]};
    r.inner_current = r.inner_start;
    r.inner_current.w += 20;
    r.inner_current.h += 10;
    state.resize = std::move(r);
  }
};

TEST(InnerFollowLayout, TheFrameFollowsThePreviewsMargins) {
  Follow f;
  const om::Frame start = f.state.resize->current;
  EXPECT_TRUE(f.state.inner_follow_layout());
  const auto& r = *f.state.resize;
  EXPECT_NEAR(r.current.x, start.x, 1e-9);
  EXPECT_NEAR(r.current.y, start.y, 1e-9);
  EXPECT_NEAR(r.current.w, start.w + 20, 1e-9);
  EXPECT_NEAR(r.current.h, start.h + 10, 1e-9);
  EXPECT_EQ(r.paddings, f.margins);
  // Settled again from the same preview: the preview is now stale for the
  // grown frame, so nothing moves.
  EXPECT_FALSE(f.state.inner_follow_layout());
  EXPECT_NEAR(f.state.resize->current.w, start.w + 20, 1e-9);
}

TEST(InnerFollowLayout, NothingMovesWithoutAnUpToDatePlotResize) {
  Follow stale(0.1);
  const om::Frame before = stale.state.resize->current;
  EXPECT_FALSE(stale.state.inner_follow_layout());
  EXPECT_EQ(stale.state.resize->current, before);
  EXPECT_EQ(stale.state.resize->paddings, (std::array<double, 4>{0, 0, 0, 0}));
  Follow frame_resize;
  frame_resize.state.resize->inner = false;
  EXPECT_FALSE(frame_resize.state.inner_follow_layout());
  Follow no_preview;
  no_preview.state.blueprint.reset();
  EXPECT_FALSE(no_preview.state.inner_follow_layout());
  Follow other_key;
  other_key.state.resize->key = "c2";
  EXPECT_FALSE(other_key.state.inner_follow_layout());
}

}  // namespace inner_follow_test
