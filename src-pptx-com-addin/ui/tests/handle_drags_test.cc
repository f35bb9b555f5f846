// Running handle drags: the families' moves and writes through `Active`,
// the previews' write order, the linear gap preview's slope, and drag
// scripts of presses, moves and releases on the overlay state over the
// engine's layouts of the examples.
#include "plv_pptx_ui/overlay/model/handle_drags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <regex>
#include <set>

#include "overlay_stand_ins.h"
#include "plv_pptx_engine/chart/scene_paths.h"
#include "plv_pptx_ui/overlay/handles/part_handles.h"

namespace handle_drags_test {

using namespace overlay_stand_ins;
namespace oh = plv_pptx_ui::overlay_handles;
namespace og = plv_pptx_ui::overlay_geom;
using og::Selection;
using plv_json::Value;

std::string example(const std::string& name) { return example_text(name); }

Value doc(std::string_view text) { return plv_json::must_parse(text); }

oh::Handle gap_handle(std::uint8_t side) {
  return oh::Handle{oh::handle::Gap{og::GapHandle{"segment-0-0", 0, 0, 0, side}}};
}

double number(const Value& v, std::string_view path) {
  const Value* p = plv_pptx_engine::chart::get_path(v, path);
  return p && p->is_number() ? plv_json::as_double(*p) : std::nan("");
}

oh::Active start(const oh::Handle& h, const Value& d, double x, double y, const oh::ValueAxis* axis = nullptr) {
  auto a = oh::Active::start_with(h, d, axis, nullptr, nullptr, {}, 0, 0, x, y);
  if (!a) throw std::runtime_error("no drag");
  return std::move(*a);
}

TEST(RunningDrag, BarGapPerPixelWithAndWithoutMaximumWidth) {
  struct Case {
    const char* document;
    double move;  // pixels to the right along a right bar edge
    double padding;
  } cases[] = {
      {R"({"bar": {"padding": 0.3}})", -5, 0.4},                    // 0.02 per pixel
      {R"({"bar": {"padding": 0.3, "maxWidth": 40}})", -2, 0.4},    // 2 / 40 per pixel
      {R"({"bar": {"padding": 0.3}})", -100, 0.85},                 // held at the top
      {R"({"bar": {"padding": 0.3}})", 100, 0},                     // and at the bottom
      {R"({"bar": {}})", -10, 0.2},                                 // no padding reads as 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    auto a = start(gap_handle(1), doc(c.document), 100, 50);
    EXPECT_EQ(a.kind(), "bar_gap");
    a.on_move(100 + c.move, 50);
    EXPECT_NEAR(a.value(), c.padding, 1e-9);
    const auto w = a.writes();
    if (std::abs(c.padding - a.initial()) > 1e-12) {
      ASSERT_EQ(w.size(), 1u);
      EXPECT_EQ(w[0].first, "bar.padding");
    }
  }
  // Past a limit and back: the last coordinate waits at the limit, so no jump.
  auto a = start(gap_handle(1), doc(R"({"bar": {"padding": 0.8}})"), 100, 50);
  a.on_move(90, 50);  // wants 1.0, held at 0.85 from x = 90 on
  a.on_move(70, 50);  // further past the limit: nothing changes
  EXPECT_NEAR(a.value(), 0.85, 1e-9);
  a.on_move(95, 50);  // five pixels back from where the limit was reached
  EXPECT_NEAR(a.value(), 0.75, 1e-9);
  EXPECT_EQ(a.readout(), "Gap " + std::to_string(static_cast<int>(std::floor(a.value() * 100 + 0.5))) + "%");
}

TEST(RunningDrag, ReadoutGap30Percent) {
  auto a = start(gap_handle(1), doc(R"({"bar": {"padding": 0.2}})"), 0, 0);
  a.on_move(-5, 0);
  EXPECT_EQ(a.readout(), "Gap 30%");
}

TEST(RunningDrag, CornerRadiusAndScatterDiameter) {
  const oh::Handle radius{oh::handle::CornerRadius{0, 0, {10, 10, -1, 1, 3.0}, 0}};
  struct Case {
    double dx, dy, expected;
  } radii[] = {{0, 4, 2}, {-4, 0, 2}, {0, 9, 5}, {0, 100, 10}, {0, -100, 0}, {4, 0, 0}};
  for (const auto& c : radii) {
    auto a = start(radius, doc(R"({"bar": {"cornerRadius": 0}})"), 50, 50);
    a.on_move(50 + c.dx, 50 + c.dy);
    EXPECT_EQ(a.value(), c.expected) << c.dx << "," << c.dy;
    EXPECT_EQ(a.kind(), "bar_corner_radius");
  }
  const oh::Handle point{oh::handle::ScatterSize{"point-0-0", 0, 0}};
  struct Scatter {
    const char* document;
    double dx, dy, expected;
  } sizes[] = {
      {R"({"chartType": "scatter"})", 8, 4, 13},
      {R"({"chartType": "scatter", "scatter": {"diameter": 0}})", 20, 20, 20},
      {R"({"chartType": "scatter", "scatter": {"diameter": 30}})", -400, 0, 5},
      {R"({"chartType": "scatter", "scatter": {"diameter": 30}})", 400, 0, 100},
  };
  for (const auto& c : sizes) {
    auto a = start(point, doc(c.document), 0, 0);
    a.on_move(c.dx, c.dy);
    EXPECT_EQ(a.value(), c.expected) << c.document;
    EXPECT_EQ(a.readout(), std::to_string(static_cast<int>(c.expected)) + " px");
  }
}

TEST(RunningDrag, TickIntervalWritesPreferredAndCustom) {
  auto built = om::build_chart("c1", example("clustered-bar-headcount.json"), 0, 0);
  auto& chart = std::get<om::Chart>(built);
  ASSERT_TRUE(chart.value_axis);
  const auto& axis = *chart.value_axis;
  const auto list = oh::handles(chart.placed, {}, Selection{Selection::Axis{axis.side}}, &axis, nullptr,
                                oh::Bars::of(chart.document), 0, 0);
  const auto tick = std::find_if(list.begin(), list.end(), [](const oh::Handle& h) {
    return std::holds_alternative<oh::handle::TickInterval>(h.value);
  });
  ASSERT_NE(tick, list.end());
  const auto [hx, hy] = oh::Handle::at(*tick);
  auto a = start(*tick, chart.document, hx / 0.75, hy / 0.75, &axis);
  EXPECT_EQ(a.kind(), "axis_tick_interval");
  for (int d = 1; d < 400 && a.value() == a.initial(); d += 3) a.on_move(hx / 0.75, hy / 0.75 - d);
  ASSERT_NE(a.value(), a.initial());
  const auto w = a.writes();
  const auto preferred = "axes." + axis.side + ".labels.preferredTickInterval";
  const auto custom = "axes." + axis.side + ".labels.customTickInterval";
  const auto find = [&](const std::string& p) {
    return std::find_if(w.begin(), w.end(), [&](const auto& e) { return e.first == p; });
  };
  ASSERT_NE(find(preferred), w.end());
  ASSERT_NE(find(custom), w.end());
  EXPECT_EQ(find(preferred)->second, find(custom)->second);
  EXPECT_EQ(find(custom)->second, Value(a.value()));
  const auto label = a.axis_label(chart.document, 0, 0);
  ASSERT_TRUE(label);
  EXPECT_FALSE(label->text.empty());
  // The preview stores both; the laid-out copy takes them.
  const Value preview = a.preview(chart.document);
  EXPECT_EQ(number(preview, custom), a.value());
}

TEST(RunningDrag, BoundLabelTakesTheBoundsOwnDecimals) {
  oh::ValueAxis axis;
  axis.side = "left";
  axis.geometry = {0, 20, 300, 0, 40, 0, 0, 0};
  axis.raw_min = 0;
  axis.raw_max = 20;
  axis.interval_options = {1, 2, 5, 10};
  axis.preferred_interval = 5;
  axis.bounds_effective = true;
  const oh::Handle bound{oh::handle::Bound{0, 0, 1, false}};
  auto a = start(bound, doc(R"({"axes": {"left": {"labels": {"preferredTickInterval": 5}}}})"), 40, 0, &axis);
  EXPECT_EQ(a.kind(), "axis_bounds");
  EXPECT_FALSE(a.bound_label(Value::object(), 0, 0));  // the bound is still automatic
  EXPECT_TRUE(std::isnan(a.value()));
  EXPECT_EQ(a.initial(), 20);  // the automatic end
  std::get<oh::active::Bounds>(a.drag).drag.cur_max = 12.25;
  const auto label = a.bound_label(doc(R"({"axes": {"left": {"labels": {"preferredTickInterval": 5}}}})"), 0, 0);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text, "12.25");
  EXPECT_EQ(label->side, 0);
}

TEST(RunningDrag, LabelReadoutAndRatioWrites) {
  oh::LabelSetup setup;
  setup.labels.push_back(oh::LabelEntry{"dataLabel-0-0", "dataLabels.overrides.0.0", 0, 0});
  setup.plot_width = 200;
  setup.plot_height = 0;
  const oh::Handle h{oh::handle::LabelPlacement{"dataLabel-0-0", {75, 75, 15, 7.5}}};
  const Value d = doc(R"({"dataLabels": {}})");
  auto a = oh::Active::start_with(h, d, nullptr, nullptr, &setup, {}, 0, 0, 105, 105);
  ASSERT_TRUE(a);
  a->on_move(117, 102);  // within the snap radius of the automatic place
  EXPECT_EQ(a->readout(), "Automatic position");
  auto& label = std::get<oh::active::Label>(a->drag).drag;
  label.custom = true;
  label.snapped = false;
  label.dx = 12.4;
  label.dy = -3.2;
  EXPECT_EQ(a->readout(), "x +12 px, y -3 px");
  a->on_move(105 + 30, 105);
  const auto w = a->writes();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].first, "dataLabels.overrides.0.0");
  EXPECT_DOUBLE_EQ(plv_json::as_double(w[0].second["dxRatio"]), 30.0 / 200);
  EXPECT_EQ(w[0].second["dyRatio"], Value(0.0));  // a plot without height gives 0
  a->on_move(106, 106);                           // back within the snap radius
  EXPECT_EQ(a->readout(), "Automatic position");
}

TEST(RunningDrag, SpacingReadoutAtItsLimitAndNudgeOnlyForSpacing) {
  plv_pptx_ui::overlay_spacing::SpacingSetup s;
  s.id = "title";
  s.side = "top";
  s.font_size = 12;
  s.room = 12.34;
  s.edge_thickness = 4;
  const oh::Handle h{oh::handle::Spacing{"title", "edge", {}, 0, 0, true}};
  auto a = oh::Active::start_with(h, doc(R"({"title": {"visible": true}})"), nullptr, nullptr, nullptr, {s}, 0, 0,
                                  0, 0);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->kind(), "docked_spacing");
  EXPECT_TRUE(a->nudge(1));  // a quarter em up from no gap
  EXPECT_FALSE(a->writes().empty());
  auto& gap = std::get<oh::active::Spacing>(a->drag).drag;
  gap.px = 12.34;
  gap.at_max = true;
  EXPECT_EQ(a->readout(), "12.3 px · max");
  gap.at_max = false;
  gap.px = 12;
  EXPECT_EQ(a->readout(), "12 px");
  auto bar = start(gap_handle(1), doc("{}"), 0, 0);
  EXPECT_FALSE(bar.nudge(1));
}

TEST(Preview, ValidatingWritersComeFirst) {
  // An existing explode item set to 5 would pass the plain setter; the
  // explode writer refuses it, as the commit does.
  Value d = doc(R"({"pie": {"explode": [0, 0, 0.2]}})");
  EXPECT_FALSE(oh::apply_write(d, "pie.explode.2", Value(5)));
  EXPECT_EQ(number(d, "pie.explode.2"), 0.2);
  EXPECT_TRUE(oh::apply_write(d, "pie.explode.2", Value(0.5)));
  EXPECT_EQ(number(d, "pie.explode.2"), 0.5);
  // Past the list: the explode writer, not the plain setter.
  EXPECT_TRUE(oh::apply_write(d, "pie.explode.+1", Value(0.25)));
  EXPECT_EQ(number(d, "pie.explode.1"), 0.25);
  // Not a whole number: falls to the label-placement writer, which refuses.
  EXPECT_FALSE(oh::apply_write(d, "pie.explode.x", Value(0.5)));
  EXPECT_FALSE(oh::apply_write(d, "pie.explode.", Value(0.5)));
  // An existing plain value is replaced.
  Value bar = doc(R"({"bar": {"padding": 0.1}})");
  EXPECT_TRUE(oh::apply_write(bar, "bar.padding", Value(0.4)));
  EXPECT_EQ(number(bar, "bar.padding"), 0.4);
}

og::Placed segment(std::string id, std::uint32_t category, plv_pptx_scene::Rect r) {
  og::Placed p;
  p.id = std::move(id);
  p.category = category;
  p.kind = plv_pptx_scene::ElementKind::Segment;
  p.bounds = r;
  return p;
}

TEST(LinearPreview, EdgeSlopeAndInterpolation) {
  const std::vector<og::Placed> low{segment("segment-0-0", 0, {10, 0, 30, 50})};
  const std::vector<og::Placed> high{segment("segment-0-0", 0, {10 + 12.75, 0, 30 - 25.5, 50})};
  EXPECT_NEAR(*oh::slope_between(low, high, 0, 0), 20, 1e-9);  // 12.75 pt over 0.85
  EXPECT_FALSE(oh::slope_between(low, high, 0, 2));             // the top does not move
  EXPECT_FALSE(oh::slope_between(low, high, 1, 0));             // no such category
  const oh::LinearPreview p{low, high, 0, 0.85};
  EXPECT_NEAR(p.at(0.425)[0].bounds.x, 10 + 12.75 / 2, 1e-9);
  // Layouts made by a rule: linear in the gap, bent, or losing an element.
  const std::vector<og::Placed> at_03{segment("segment-0-0", 0, {10 + 4.5, 0, 30 - 9, 50})};
  const auto linear = [](const Value& d) -> std::optional<std::vector<og::Placed>> {
    const double p = number(d, "bar.padding");
    return std::vector<og::Placed>{segment("segment-0-0", 0, {10 + 15 * p, 0, 30 - 30 * p, 50})};
  };
  const auto bent = [](const Value& d) -> std::optional<std::vector<og::Placed>> {
    const double p = number(d, "bar.padding");
    return std::vector<og::Placed>{segment("segment-0-0", 0, {10 + 15 * p * p, 0, 30, 50})};
  };
  const auto losing = [](const Value& d) -> std::optional<std::vector<og::Placed>> {
    std::vector<og::Placed> out{segment("segment-0-0", 0, {10, 0, 30, 50})};
    if (number(d, "bar.padding") > 0.8) out.clear();
    return out;
  };
  const Value d = doc(R"({"bar": {"padding": 0.3}})");
  const auto made = oh::LinearPreview::make(at_03, d, 0.3, linear);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->high_value, 0.85);
  EXPECT_NEAR(made->at(0.6)[0].bounds.x, 10 + 15 * 0.6, 1e-9);
  EXPECT_FALSE(oh::LinearPreview::make(at_03, d, 0.3, bent));
  EXPECT_FALSE(oh::LinearPreview::make(at_03, d, 0.3, losing));
  // Near an end the check is a third layout at 0.425: the bent rule fails it
  // although the current elements agree.
  const std::vector<og::Placed> at_002{segment("segment-0-0", 0, {10 + 15 * 0.02 * 0.02, 0, 30, 50})};
  EXPECT_FALSE(oh::LinearPreview::make(at_002, d, 0.02, bent));
}

// ---- Drag scripts on the overlay state --------------------------------------

struct Fixture {
  TestPlatform platform;
  TestSlide* slide = nullptr;
  om::OverlayState state;

  explicit Fixture(const std::string& text) {
    state.platform = &platform;
    auto owned = std::make_unique<TestSlide>();
    slide = owned.get();
    state.slide = std::move(owned);
    auto built = om::build_chart("c1", text, 100, 50, &platform);
    om::View v;
    v.chart = std::get<om::Chart>(std::move(built));
    v.pixel_rect = {0, 0, 960, 540};
    v.chart_id = {1, 0};
    v.opened = true;
    slide->charts_on.push_back({"c1", v.chart_id, *v.chart.frame()});
    slide->selection = {v.chart_id};
    state.view = std::move(v);
    state.slide_scene = [](std::string_view) { return plv_pptx_ui::overlay_snapctx::Scene{std::nullopt, {}, 960, 540}; };
  }
  const og::Placed& element(std::string_view prefix) const {
    for (const auto& p : state.view->chart.placed) {
      if (p.id.rfind(prefix, 0) == 0) return p;
    }
    throw std::runtime_error("no element " + std::string(prefix));
  }
  void select(std::string key) {
    state.part_selection = std::pair{state.view->chart.key, Selection{Selection::Element{std::move(key)}}};
  }
  template <class T>
  std::pair<std::int32_t, std::int32_t> handle_point() const {
    for (const auto& h : om::handles(state)) {
      if (std::holds_alternative<T>(h.value)) {
        const auto [x, y] = oh::Handle::at(h);
        return {static_cast<std::int32_t>(std::lround(x)), static_cast<std::int32_t>(std::lround(y))};
      }
    }
    throw std::runtime_error("no such handle");
  }
};

TEST(DragScript, BarGapPressMovesAndRelease) {
  Fixture f(example("clustered-bar-headcount.json"));
  f.select(f.element("segment-").id);
  const auto [x, y] = f.handle_point<oh::handle::Gap>();
  f.state.on_press(x, y);
  ASSERT_TRUE(f.state.drag);
  EXPECT_EQ(f.state.drag->active->kind(), "bar_gap");
  EXPECT_EQ(f.state.capture, 1);
  // A total label of this chart moves off the straight line between gaps 0
  // and 0.85, so the drag lays the chart out instead of interpolating; the
  // slope then comes from the two trial layouts.
  EXPECT_FALSE(f.state.drag->linear_preview);
  ASSERT_TRUE(f.state.drag->active->is_bar_gap());
  EXPECT_TRUE(std::get<oh::active::BarGap>(f.state.drag->active->drag).drag.edge_rate);
  const auto bar_of = [&](const std::vector<og::Placed>& list) {
    for (const auto& p : list) {
      if (p.id == f.element("segment-").id) return p.bounds;
    }
    return plv_pptx_scene::Rect{};
  };
  const auto before = bar_of(f.state.drag->preview_elements);
  for (int i = 1; i <= 6; ++i) f.state.on_motion(x + 2 * i, y, false);
  EXPECT_NE(bar_of(f.state.drag->preview_elements), before);  // the bars were laid out again
  EXPECT_TRUE(std::regex_match(*f.state.drag->active->readout(), std::regex("Gap [0-9]+%")));
  // While the drag runs, no spacing or region handles are offered.
  for (const auto& h : om::handles(f.state)) EXPECT_FALSE(std::holds_alternative<oh::handle::Spacing>(h.value));
  f.state.on_release(x + 12, y);
  EXPECT_FALSE(f.state.drag);
  ASSERT_TRUE(f.state.writes);
  EXPECT_EQ(f.state.writes->name, "bar_gap");
  ASSERT_EQ(f.state.writes->writes.size(), 1u);
  EXPECT_EQ(f.state.writes->writes[0].first, "bar.padding");
  EXPECT_NE(f.state.writes->initial, f.state.writes->final_value);
  Value applied = f.state.view->chart.document;
  ASSERT_TRUE(oh::apply_write(applied, "bar.padding", f.state.writes->writes[0].second));
  EXPECT_EQ(number(applied, "bar.padding"), f.state.writes->final_value);
  EXPECT_EQ(f.state.capture, 0);
}

TEST(DragScript, PressAndReleaseWithoutMotionCommitsNothing) {
  Fixture f(example("clustered-bar-headcount.json"));
  f.select(f.element("segment-").id);
  const auto [x, y] = f.handle_point<oh::handle::Gap>();
  f.state.on_press(x, y);
  ASSERT_TRUE(f.state.drag);
  f.state.on_motion(x, y, false);  // the same pixel does nothing
  f.state.on_release(x, y);
  EXPECT_FALSE(f.state.writes);
  EXPECT_EQ(f.state.gesture, "drag_end");
}

TEST(DragScript, EscapeCancels) {
  Fixture f(example("clustered-bar-headcount.json"));
  f.select(f.element("segment-").id);
  const auto [x, y] = f.handle_point<oh::handle::Gap>();
  f.state.on_press(x, y);
  f.state.on_motion(x + 8, y, false);
  ASSERT_TRUE(f.state.drag);
  EXPECT_TRUE(f.state.escape());
  EXPECT_FALSE(f.state.drag);
  EXPECT_FALSE(f.state.writes);
  EXPECT_EQ(f.state.gesture, "drag_cancel");
}

TEST(DragScript, SecondSpacingPressWithinTheDoubleClickResets) {
  Value d = plv_json::must_parse(example("clustered-bar-headcount.json"));
  d["legend"]["spacing"] = plv_json::must_parse(R"({"edge": 2, "inner": 1})");
  Fixture f(plv_json::dump(d));
  f.select("legend");
  const auto [x, y] = f.handle_point<oh::handle::Spacing>();
  f.state.on_press(x, y);
  ASSERT_TRUE(f.state.drag);
  EXPECT_EQ(f.state.drag->active->kind(), "docked_spacing");
  EXPECT_TRUE(f.state.drag_started);
  f.state.on_release(x, y);
  f.platform.clock += 400;
  f.state.on_press(x, y);
  EXPECT_FALSE(f.state.drag);  // a double click begins no drag
  ASSERT_TRUE(f.state.writes);
  EXPECT_EQ(f.state.writes->name, "docked_spacing_reset");
  EXPECT_TRUE(std::isnan(f.state.writes->initial));
  f.state.on_release(x, y);
  f.state.writes.reset();
  f.platform.clock += 100;
  f.state.on_press(x, y);  // the third press drags again
  EXPECT_TRUE(f.state.drag);
  EXPECT_FALSE(f.state.writes);
}

TEST(DragScript, SpacingPressesApartAreTwoDrags) {
  Value d = plv_json::must_parse(example("clustered-bar-headcount.json"));
  d["legend"]["spacing"] = plv_json::must_parse(R"({"edge": 2})");
  Fixture f(plv_json::dump(d));
  f.select("legend");
  const auto [x, y] = f.handle_point<oh::handle::Spacing>();
  f.state.on_press(x, y);
  f.state.on_release(x, y);
  f.platform.clock += 501;
  f.state.on_press(x, y);
  EXPECT_TRUE(f.state.drag);
  EXPECT_FALSE(f.state.writes);
}

TEST(DragScript, LegendClickWithoutMotionReplaysAsASelection) {
  Fixture f(example("clustered-bar-headcount.json"));
  const auto& icon = f.element("legendIcon-");
  const auto x = static_cast<std::int32_t>(icon.bounds.x + icon.bounds.w / 2);
  const auto y = static_cast<std::int32_t>(icon.bounds.y + icon.bounds.h / 2);
  f.state.on_press(x, y);
  ASSERT_TRUE(f.state.drag);
  EXPECT_EQ(f.state.drag->active->kind(), "legend_dock");
  EXPECT_TRUE(std::get<0>(f.state.click_drag));
  f.state.on_release(x, y);
  EXPECT_FALSE(f.state.drag);
  EXPECT_FALSE(f.state.writes);
  ASSERT_TRUE(f.state.part_selection);  // the replayed click selected the legend part
  EXPECT_FALSE(f.state.drag);
}

TEST(DragScript, LegendDraggedToAnotherZoneWritesItsPosition) {
  Fixture f(example("clustered-bar-headcount.json"));
  const auto& icon = f.element("legendIcon-");
  auto x = static_cast<std::int32_t>(icon.bounds.x + icon.bounds.w / 2);
  auto y = static_cast<std::int32_t>(icon.bounds.y + icon.bounds.h / 2);
  f.state.on_press(x, y);
  ASSERT_TRUE(f.state.drag);
  const auto frame = *f.state.view->chart.frame();
  // Along to the chart's bottom-left corner, in steps past the dead zone.
  const double tx = frame.x + 20, ty = frame.y + frame.h - 10;
  for (int i = 1; i <= 20; ++i) {
    f.state.on_motion(static_cast<std::int32_t>(x + (tx - x) * i / 20), static_cast<std::int32_t>(y + (ty - y) * i / 20),
                      false);
  }
  f.state.on_release(static_cast<std::int32_t>(tx), static_cast<std::int32_t>(ty));
  ASSERT_TRUE(f.state.writes);
  EXPECT_EQ(f.state.writes->name, "legend_dock");
  const auto& w = f.state.writes->writes;
  EXPECT_TRUE(std::any_of(w.begin(), w.end(), [](const auto& e) { return e.first == "legend.position"; }));
  EXPECT_TRUE(std::any_of(w.begin(), w.end(), [](const auto& e) { return e.first == "legend.outsideChart"; }));
}

TEST(OverSlide, OutsideWritesAndClamping) {
  oh::OverSlide o;
  o.rects = {{100, 50, 400, 300}};
  o.origin_x = 100;
  o.origin_y = 50;
  o.slide_w = 960;
  o.slide_h = 540;
  o.legend_w = 60;
  o.legend_h = 20;
  // Inside within 0.01 pt: false, no slide position.
  auto w = o.outside_writes("legend", 12, (440.005 - 100) / 0.75, 0);
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0], (std::pair<std::string, Value>{"legend.outsideChart", Value(false)}));
  // One point out: true with the slide position.
  w = o.outside_writes("legend", 12, (441 - 100) / 0.75, 0);
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0].second, Value(true));
  EXPECT_EQ(w[1].first, "legend.slideLeft");
  EXPECT_DOUBLE_EQ(plv_json::as_double(w[1].second), 441);
  // Docked: never outside.
  EXPECT_EQ(o.outside_writes("legend", 3, 2000, 2000).size(), 1u);
  std::vector<plv_pptx_ui::overlay_snap::Guide> guides;
  const auto right = o.place(guides, 5000, 0);
  EXPECT_DOUBLE_EQ(o.origin_x + 0.75 * right.first, 960 - 60);
  const auto corner = o.place(guides, -5000, -5000);
  EXPECT_DOUBLE_EQ(o.origin_x + 0.75 * corner.first, 0);
  EXPECT_DOUBLE_EQ(o.origin_y + 0.75 * corner.second, 0);
}

}  // namespace handle_drags_test

namespace handle_drags_test {

og::Placed element(std::string id, plv_pptx_scene::Rect r) {
  og::Placed p;
  p.id = std::move(id);
  p.bounds = r;
  return p;
}

TEST(Ghosts, AreasByHandle) {
  std::vector<og::Placed> placed{element("legendIcon-0", {10, 10, 5, 5}), element("legendText-0", {16, 9, 30, 8}),
                                 element("sizeKey-circle", {100, 100, 20, 20}), element("sizeKeyText", {125, 100, 10, 6}),
                                 element("axisBreak-1-mask", {0, 50, 90, 4}), element("axisBreak-1-top", {0, 49, 90, 1}),
                                 element("dataLabel-0-2", {40, 40, 12, 6})};
  const oh::Handle legend{oh::handle::Dock{"legend", {}}};
  const oh::Handle key{oh::handle::Dock{"sizeKey", {}}};
  EXPECT_EQ(oh::ghost_area(legend, placed, {}), (plv_pptx_scene::Rect{10, 9, 36, 8}));
  EXPECT_EQ(oh::ghost_area(key, placed, {}), (plv_pptx_scene::Rect{100, 100, 35, 20}));
  const oh::Handle brk{oh::handle::BreakMove{{}, 1, {}}};
  EXPECT_FALSE(oh::ghost_area(brk, placed, {}));  // no selected break key
  EXPECT_EQ(oh::ghost_area(brk, placed, {"axisBreak-1-top"}), (plv_pptx_scene::Rect{0, 50, 90, 4}));
  const oh::Handle label{oh::handle::LabelPlacement{"dataLabel-0-2", {}}};
  EXPECT_EQ(oh::ghost_area(label, placed, {"dataLabel-0-2"}), (plv_pptx_scene::Rect{40, 40, 12, 6}));
  EXPECT_FALSE(oh::ghost_area(gap_handle(0), placed, {"dataLabel-0-2"}));
}

TEST(Ghosts, LeadersAndAnnotationStrokes) {
  auto lead = element("leadline-0-2", {});
  lead.leader = std::vector<og::Point>{{1, 1}, {2, 2}};
  auto arrow = element("annotation-d1-line", {0, 0, 10, 10});
  const double nan = std::nan("");
  arrow.hit_line = og::HitLine{{{0, 0}, {1, 1}, {nan, nan}, {5, 5}, {nan, nan}, {7, 7}, {8, 8}}, 2};
  auto pill = element("annotation-d1-pill", {20, 20, 10, 5});
  const std::vector<og::Placed> placed{lead, arrow, pill};
  const oh::Handle label{oh::handle::LabelPlacement{"dataLabel-0-2", {}}};
  EXPECT_EQ(oh::ghost_look(label, placed, {"dataLabel-0-2"}).leaders.size(), 1u);
  const oh::Handle grip{oh::handle::AnnotationGrip{"d1", plv_pptx_engine::annotations::grip::CagrBoth{}, 0, 0, false}};
  const auto look = oh::ghost_look(grip, placed, {});
  ASSERT_EQ(look.lines.size(), 2u);  // a run of one point is dropped
  EXPECT_EQ(look.lines[1].size(), 2u);
  EXPECT_EQ(look.box, (plv_pptx_scene::Rect{20, 20, 10, 5}));
}

}  // namespace handle_drags_test

namespace handle_drags_test {

TEST(DragScript, ArrowKeysOnASpacingEndInOneWriteOnTheTimer) {
  Fixture f(example("clustered-bar-headcount.json"));
  f.select("legend");
  const auto [x, y] = f.handle_point<oh::handle::Spacing>();
  f.state.on_press(x, y);  // the pressed gap is the one the arrows move
  f.state.on_release(x, y);
  ASSERT_TRUE(f.state.nudge_spacing);
  EXPECT_FALSE(f.state.writes);
  const auto& setups = f.state.view->chart.spacing;
  const auto setup = std::find_if(setups.begin(), setups.end(), [](const auto& s) { return s.id == "legend"; });
  ASSERT_NE(setup, setups.end());
  const bool vertical = setup->side == "top" || setup->side == "bottom";
  const int grow = setup->side == "top" ? 40 : setup->side == "bottom" ? 38 : setup->side == "left" ? 39 : 37;
  ASSERT_TRUE(vertical || grow == 39 || grow == 37);
  f.state.timer_requests.clear();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(f.state.arrow(grow, false));
  ASSERT_TRUE(f.state.drag);
  EXPECT_TRUE(f.state.drag->keyboard);
  EXPECT_FALSE(f.state.writes);  // nothing is written while the keys come
  ASSERT_EQ(f.state.timer_requests.size(), 3u);
  EXPECT_EQ(f.state.timer_requests.back(), (om::TimerRequest{4, true, 600}));
  f.state.on_motion(x + 40, y + 40, false);  // the pointer does not move a keyboard drag
  EXPECT_EQ(*f.state.drag->active->readout(), *om::HandleDrags().readout(f.state));
  om::drag_end(f.state);  // the chart session's timer 4 fired
  ASSERT_TRUE(f.state.writes);
  EXPECT_EQ(f.state.writes->name, "docked_spacing");
  EXPECT_EQ(f.state.timer_requests.back(), (om::TimerRequest{4, false, 0}));
  Value applied = f.state.view->chart.document;
  for (const auto& [path, value] : f.state.writes->writes) EXPECT_TRUE(oh::apply_write(applied, path, value)) << path;
}

}  // namespace handle_drags_test

namespace handle_drags_test {

namespace an = plv_pptx_engine::annotations;

oh::Handle grip_handle(std::string key, an::GripKind kind, double x, double y, bool horizontal) {
  return oh::Handle{oh::handle::AnnotationGrip{std::move(key), std::move(kind), x, y, horizontal}};
}

oh::Active start_grip(const oh::Handle& h, const oh::AnnotationSetup& setup, double x, double y) {
  auto a =
      oh::Active::start_with(h, Value::object(), nullptr, nullptr, nullptr, {}, 0, 0, x, y, &setup);
  if (!a) throw std::runtime_error("no annotation drag");
  return std::move(*a);
}

TEST(AnnotationDrag, OffsetReadoutsWaitForTheFirstMoveAndShiftsShowFromThePress) {
  oh::AnnotationSetup setup;
  setup.chart_width = 600;
  setup.chart_height = 400;
  // A growth-rate end on a vertical chart: its anchor at y 100, no offset yet.
  auto end =
      start_grip(grip_handle("c1", an::grip::CagrEnd{100, 0, false}, 0, 75, false), setup, 50, 100);
  EXPECT_EQ(end.kind(), "cagr_end");
  EXPECT_FALSE(end.readout());  // nothing before the first move
  struct Step {
    double y;
    const char* readout;
  } steps[] = {{103.4, "Offset +3 px"},
               {100.4, "Offset 0 px"},
               {88, "Offset -12 px"},
               {400, "Offset +50 px"}};
  for (const auto& s : steps) {
    end.on_move(50, s.y);
    EXPECT_EQ(end.readout(), s.readout) << s.y;
  }
  EXPECT_EQ(end.value(), 50);
  EXPECT_EQ(end.initial(), 0);
  const auto w = end.writes();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0], (std::pair<std::string, Value>{"annotations.cagrs.c1.endYOffset", Value(50.0)}));
  // A difference connector never reads out, and names its own kind.
  auto connector = start_grip(
      grip_handle("d1", an::grip::DifferenceConnector{200, 120, 80, 0, false}, 0, 0, false), setup,
      0, 200);
  EXPECT_EQ(connector.kind(), "difference_connector");
  connector.on_move(0, 180);
  EXPECT_FALSE(connector.readout());
  ASSERT_EQ(connector.writes().size(), 1u);
  EXPECT_EQ(connector.writes()[0].first, "annotations.differenceArrows.d1.horizontalYOffset");
  // Both ends at once: "Moved 0 px" from the press; the value is the shift.
  auto both =
      start_grip(grip_handle("c1", an::grip::CagrBoth{150, 200, 0, 0}, 0, 0, false), setup, 0, 150);
  EXPECT_EQ(both.kind(), "cagr_both");
  EXPECT_EQ(both.readout(), "Moved 0 px");
  both.on_move(0, 158);
  EXPECT_EQ(both.readout(), "Moved +8 px");
  EXPECT_EQ(both.value(), 8);
  EXPECT_EQ(both.initial(), 0);
  EXPECT_TRUE(both.candidates(0, 0).empty());
}

TEST(AnnotationDrag, SnapTargetsLeaveOutTheCurrentPlace) {
  oh::AnnotationSetup setup;
  // A difference label from 100 to 160 on a vertical chart, at index 3; the
  // grip sits at (130, 40) chart pixels on a chart whose corner is (10, 20).
  const oh::Handle label = grip_handle("d1", an::grip::DifferenceLabel{3.0, 100, 160},
                                       10 + 0.75 * 130, 20 + 0.75 * 40, false);
  auto a = oh::Active::start_with(label, Value::object(), nullptr, nullptr, nullptr, {}, 10, 20,
                                  130, 40, &setup);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->kind(), "difference_label");
  EXPECT_EQ(a->initial(), 3);
  auto targets = a->candidates(10, 20);
  ASSERT_EQ(targets.size(), 6u);  // seven positions less the current one
  for (const auto& t : targets) {
    EXPECT_FALSE(t.current);
    EXPECT_DOUBLE_EQ(t.y, 20 + 0.75 * 40);  // on the grip's line
    EXPECT_NE(t.x, 10 + 0.75 * 130);        // never at position 3
  }
  a->on_move(115, 40);  // between positions 1 and 2: the first wins
  EXPECT_EQ(a->value(), 1);
  targets = a->candidates(10, 20);
  EXPECT_TRUE(std::none_of(targets.begin(), targets.end(), [](const oh::SnapTarget& t) {
    return std::abs(t.x - (10 + 0.75 * 110)) < 1e-9;
  }));
  const auto w = a->writes();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0], (std::pair<std::string, Value>{
                      "annotations.differenceArrows.d1.labelPositionIndex", Value(1)}));
  // A level arrow's spine on a horizontal chart moves along y; its targets
  // stand at the grip's x.
  setup.horizontal = true;
  auto spine =
      start_grip(grip_handle("a1", an::grip::LevelSpine{{0, 50, 100, 150, 200}, 2}, 60, 75, true),
                 setup, 80, 100);
  EXPECT_EQ(spine.kind(), "level_arrow_spine");
  spine.on_move(300, 176);  // past the midpoint towards the last position
  EXPECT_EQ(spine.value(), 4);
  for (const auto& t : spine.candidates(0, 0)) EXPECT_DOUBLE_EQ(t.x, 60);
  EXPECT_EQ(spine.candidates(0, 0).size(), 4u);
  // A spine without positions starts nothing; neither does a grip without a setup.
  EXPECT_FALSE(oh::Active::start_with(grip_handle("a1", an::grip::LevelSpine{{}, 0}, 0, 0, false),
                                      Value::object(), nullptr, nullptr, nullptr, {}, 0, 0, 0, 0,
                                      &setup));
  EXPECT_FALSE(
      oh::Active::start_with(label, Value::object(), nullptr, nullptr, nullptr, {}, 0, 0, 0, 0));
}

TEST(AnnotationDrag, ArrowAndLevelEndsMoveBetweenAnchors) {
  oh::AnnotationSetup setup;
  for (std::size_t c = 0; c < 4; ++c) {
    setup.anchors.arrow_targets.push_back({std::nullopt, c, 10 + 20.0 * c});
    // Column 1 is not drawn, so it is no target.
    setup.anchors.arrow_points.push_back(
        c == 1 ? std::nullopt : std::optional(std::pair{10 + 20.0 * c, 100.0 - c}));
  }
  const an::ArrowEndRef first{0, std::nullopt}, second{2, std::nullopt};
  auto arrow = start_grip(
      grip_handle("c1", an::grip::ArrowEnd{first, second, true, true}, 0, 0, false), setup, 10, 90);
  EXPECT_EQ(arrow.kind(), "arrow_end");
  auto targets = arrow.candidates(0, 0);
  // Column 0 (current) and column 3; column 2 holds the other end.
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_TRUE(targets[0].current);
  EXPECT_DOUBLE_EQ(targets[0].x, 0.75 * 10);
  EXPECT_FALSE(targets[1].current);
  EXPECT_DOUBLE_EQ(targets[1].y, 0.75 * 97);
  arrow.on_move(68, 10);
  EXPECT_EQ(arrow.value(), 3);
  EXPECT_EQ(arrow.initial(), 0);
  EXPECT_EQ(arrow.writes(), (oh::DragWriteList{{"annotations.cagrs.c1.start", Value(3)}}));

  // A level arrow's first end moves from a point to another point; the
  // level-line anchor its other end holds is never offered.
  using Ref = an::LevelRef;
  setup.anchors.level_targets = {{Ref{Ref::Point{0, 0}}, {10, 10}},
                                 {Ref{Ref::Point{1, 0}}, {50, 10}},
                                 {Ref{Ref::Line{"L1", 0}}, {90, 40}}};
  const an::grip::LevelAnchor ends{Ref{Ref::Point{0, 0}}, Ref{Ref::Line{"L1", 0}}, true};
  auto level = start_grip(grip_handle("a1", ends, 0, 0, false), setup, 10, 10);
  EXPECT_EQ(level.kind(), "level_arrow_anchor");
  targets = level.candidates(100, 50);
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_TRUE(targets[0].current);
  EXPECT_EQ(targets[0], (oh::SnapTarget{100 + 7.5, 50 + 7.5, true}));
  level.on_move(52, 12);
  EXPECT_EQ(level.value(), 1);
  EXPECT_EQ(
      level.writes(),
      (oh::DragWriteList{{"annotations.levelArrows.a1.anchorPoints.0.columnIndex", Value(1)},
                         {"annotations.levelArrows.a1.anchorPoints.0.seriesIndex", Value(0)}}));
  // An anchor the document cannot name (a fraction of a position) starts nothing.
  const an::grip::LevelAnchor odd{Ref{Ref::Line{"L1", 0.5}}, Ref{Ref::Point{0, 0}}, true};
  EXPECT_FALSE(oh::Active::start_with(grip_handle("a1", odd, 0, 0, false), Value::object(), nullptr,
                                      nullptr, nullptr, {}, 0, 0, 0, 0, &setup));
}

// Every grip of the annotated sample, pressed where it is drawn and pulled
// along both axes: each kind writes something its path writer accepts, and
// the written document lays out.
TEST(AnnotationDrag, EveryGripOfTheAnnotatedSampleWritesWhatTheDocumentTakes) {
  Fixture f(example("clustered-bar-annotated.json"));
  const auto& chart = f.state.view->chart;
  ASSERT_TRUE(chart.annotations);
  const auto& setup = *chart.annotations;
  std::set<std::string> wrote;
  std::set<std::string> kinds;
  for (const auto& [key, grip] : setup.grips) {
    const oh::Handle h = grip_handle(key, grip.kind, chart.x + 0.75 * grip.x,
                                     chart.y + 0.75 * grip.y, setup.horizontal);
    const std::pair<double, double> pulls[] = {{0, -30},  {0, 30},  {-60, 0}, {60, 0},
                                               {-150, 0}, {150, 0}, {40, -60}};
    for (const auto& [dx, dy] : pulls) {
      auto a = oh::Active::start_with(h, chart.document, nullptr, nullptr, nullptr, {}, chart.x,
                                      chart.y, grip.x, grip.y, &setup);
      ASSERT_TRUE(a) << key;
      EXPECT_EQ(a->kind(), an::drag_kind(grip.kind));
      kinds.insert(std::string(a->kind()));
      for (int i = 1; i <= 4; ++i) a->on_move(grip.x + dx * i / 4, grip.y + dy * i / 4);
      const auto writes = a->writes();
      if (writes.empty()) continue;
      wrote.insert(std::string(a->kind()));
      Value applied = chart.document;
      for (const auto& [path, value] : writes)
        EXPECT_TRUE(oh::apply_write(applied, path, value)) << path;
      EXPECT_EQ(plv_json::dump(a->preview(chart.document)), plv_json::dump(applied));
      EXPECT_TRUE(std::holds_alternative<plv_pptx_scene::Scene>(
          plv_pptx_ui::platform::layout(&f.platform, applied)))
          << a->kind();
    }
  }
  const std::set<std::string> all{
      "arrow_end",        "level_arrow_anchor", "level_arrow_spine", "difference_connector",
      "difference_label", "cagr_end",           "cagr_both"};
  EXPECT_EQ(kinds, all);
  EXPECT_EQ(wrote, all);
}

// The handle list of a selected arrow holds its grips; a press on one starts
// its drag at once and the release leaves one writes record.
TEST(DragScript, AnnotationGripPressMovesAndRelease) {
  Fixture f(example("clustered-bar-annotated.json"));
  const auto& setup = *f.state.view->chart.annotations;
  const auto cagr = std::find_if(setup.grips.begin(), setup.grips.end(), [](const auto& g) {
    return std::holds_alternative<an::grip::CagrBoth>(g.second.kind);
  });
  ASSERT_NE(cagr, setup.grips.end());
  f.select("annotation-" + cagr->first + "-line");
  const auto list = om::handles(f.state);
  const auto grip = std::find_if(list.begin(), list.end(), [](const oh::Handle& h) {
    const auto* g = std::get_if<oh::handle::AnnotationGrip>(&h.value);
    return g && std::holds_alternative<an::grip::CagrBoth>(g->kind);
  });
  ASSERT_NE(grip, list.end());
  EXPECT_TRUE(om::immediate(*grip));
  const auto [gx, gy] = oh::Handle::at(*grip);
  const auto x = static_cast<std::int32_t>(std::lround(gx)),
             y = static_cast<std::int32_t>(std::lround(gy));
  f.state.on_press(x, y);
  ASSERT_TRUE(f.state.drag);
  EXPECT_EQ(f.state.drag->active->kind(), "cagr_both");
  for (int i = 1; i <= 5; ++i) f.state.on_motion(x, y - 3 * i, false);
  // The arrow's grips give way to the drag; the preview moved the arrow.
  for (const auto& h : om::handles(f.state))
    EXPECT_FALSE(std::holds_alternative<oh::handle::AnnotationGrip>(h.value));
  EXPECT_TRUE(std::regex_match(*f.state.drag->active->readout(), std::regex("Moved -[0-9]+ px")));
  f.state.on_release(x, y - 15);
  ASSERT_TRUE(f.state.writes);
  EXPECT_EQ(f.state.writes->name, "cagr_both");
  ASSERT_EQ(f.state.writes->writes.size(), 2u);
  EXPECT_EQ(f.state.writes->writes[0].first, "annotations.cagrs." + cagr->first + ".startYOffset");
  EXPECT_EQ(f.state.writes->writes[1].first, "annotations.cagrs." + cagr->first + ".endYOffset");
}

}  // namespace handle_drags_test

namespace handle_drags_test {

// A hidden value axis keeps its handles while a series is selected; a shown
// one leaves them to its own selection.
TEST(DragScript, HiddenAxisHandlesDragItsTickInterval) {
  Value d = plv_json::must_parse(example("clustered-bar-headcount.json"));
  d["axes"]["left"]["visible"] = false;
  Fixture f(plv_json::dump(d));
  f.state.part_selection = std::pair{f.state.view->chart.key, Selection{Selection::Series{0}}};
  const auto list = om::handles(f.state);
  const auto tick = std::find_if(list.begin(), list.end(), [](const oh::Handle& h) {
    return std::holds_alternative<oh::handle::TickInterval>(h.value);
  });
  ASSERT_NE(tick, list.end());
  const auto [tx, ty] = oh::Handle::at(*tick);
  const auto x = static_cast<std::int32_t>(std::lround(tx)),
             y = static_cast<std::int32_t>(std::lround(ty));
  f.state.on_press(x, y);
  ASSERT_TRUE(f.state.drag);
  EXPECT_EQ(f.state.drag->active->kind(), "axis_tick_interval");
  for (int i = 1; i <= 60; ++i) f.state.on_motion(x, y - 4 * i, false);
  f.state.on_release(x, y - 240);
  ASSERT_TRUE(f.state.writes);
  const auto& w = f.state.writes->writes;
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].first, "axes.left.labels.preferredTickInterval");
  EXPECT_EQ(w[1].first, "axes.left.labels.customTickInterval");
  EXPECT_EQ(w[0].second, w[1].second);

  Fixture shown(example("clustered-bar-headcount.json"));
  shown.state.part_selection =
      std::pair{shown.state.view->chart.key, Selection{Selection::Series{0}}};
  for (const auto& h : om::handles(shown.state)) {
    EXPECT_FALSE(std::holds_alternative<oh::handle::TickInterval>(h.value));
    EXPECT_FALSE(std::holds_alternative<oh::handle::Bound>(h.value));
  }
}

// With Option held a legend over the slide goes where it is put.
TEST(OverSlide, OptionHeldLeavesOtherShapesAlone) {
  oh::OverSlide o;
  o.rects = {{100, 50, 400, 300}, {110, 60, 380, 280}, {600, 100, 100, 100}};
  o.snap = plv_pptx_ui::overlay_snap::SnapParams{std::nullopt, 7, 960, 540, true};
  o.origin_x = 100;
  o.origin_y = 50;
  o.slide_w = 960;
  o.slide_h = 540;
  o.legend_w = 60;
  o.legend_h = 20;
  std::vector<plv_pptx_ui::overlay_snap::Guide> guides;
  // The block's left edge 3 points short of the shape at x 600.
  const double x = (597 - 100) / 0.75, y = (300 - 50) / 0.75;
  const auto snapped = o.place(guides, x, y);
  EXPECT_DOUBLE_EQ(o.origin_x + 0.75 * snapped.first, 600);
  EXPECT_FALSE(guides.empty());
  o.snap.snap_on = false;
  const auto free = o.place(guides, x, y);
  EXPECT_DOUBLE_EQ(o.origin_x + 0.75 * free.first, 597);
  EXPECT_TRUE(guides.empty());

  // The running legend drag takes Option from each move.
  Fixture f(example("clustered-bar-headcount.json"));
  const auto& icon = f.element("legendIcon-");
  const auto px = static_cast<std::int32_t>(icon.bounds.x + icon.bounds.w / 2);
  const auto py = static_cast<std::int32_t>(icon.bounds.y + icon.bounds.h / 2);
  f.state.on_press(px, py);
  ASSERT_TRUE(f.state.drag);
  auto& dock = std::get<oh::active::Dock>(f.state.drag->active->drag);
  ASSERT_TRUE(dock.over);
  f.platform.mods = plv_pptx_ui::platform::kAlternate;
  f.state.on_motion(px + 3, py, false);
  EXPECT_FALSE(dock.over->snap.snap_on);
  f.platform.mods = 0;
  f.state.on_motion(px + 6, py, false);
  EXPECT_TRUE(dock.over->snap.snap_on);
}

// A bounds drag on a scatter chart's x axis keeps the end the layout used,
// set only while the stored bound still covers the data.
TEST(RunningDrag, ScatterXBoundSettlesOnTheLaidOutScale) {
  Fixture f(example("scatter-stores.json"));
  const auto& chart = f.state.view->chart;
  f.state.part_selection = std::pair{chart.key, Selection{Selection::Axis{"bottom"}}};
  const oh::ValueAxis* axis = chart.axis_for(f.state.part_selection->second);
  ASSERT_TRUE(axis);
  ASSERT_EQ(axis->side, "bottom");
  const oh::Handle end{oh::handle::Bound{0, 0, 1, true}};
  auto a = oh::Active::start_with(end, chart.document, axis, nullptr, nullptr, {}, 0, 0, 0, 0);
  ASSERT_TRUE(a);
  struct Case {
    std::optional<double> custom_max;
    bool set;
  } cases[] = {{std::nullopt, false}, {1000, true}, {1, false}};
  for (const auto& c : cases) {
    Value d = chart.document;
    if (c.custom_max) d["axes"]["bottom"]["labels"]["customMax"] = *c.custom_max;
    const auto laid = plv_pptx_ui::platform::solved(&f.platform, d);
    ASSERT_TRUE(laid && laid->solved.scatter_x);
    std::get<oh::active::Bounds>(a->drag).drag.cur_max = 12345;  // what the pointer proposed
    a->settle_bounds(*laid, d);
    if (c.set) {
      EXPECT_EQ(a->value(), std::max(laid->solved.scatter_x->min, laid->solved.scatter_x->max));
    } else {
      EXPECT_TRUE(std::isnan(a->value())) << a->value();
    }
  }
}

}  // namespace handle_drags_test

namespace handle_drags_test {

// One drag script per kind of handle on the engine's layouts of the samples:
// select a part, press on the handle the part shows (at once, or through the
// press for press-first handles), pull it in steps and let go. The release
// leaves a writes record of that kind whose writes the chart takes and lay
// out, or for a shaded region its command.
TEST(DragScript, EveryHandleKindOnTheSamples) {
  using H = oh::Handle;
  const double kTowardsCentre = std::nan("");
  struct Case {
    const char* sample;
    const char* select;  // element key prefix; "axis:left" selects that axis
    std::function<bool(const H&)> pick;
    double dx, dy;
    const char* kind;
  } cases[] = {
      {"clustered-bar-headcount.json", "segment-",
       [](const H& h) { return std::holds_alternative<oh::handle::Gap>(h.value); }, 14, 0,
       "bar_gap"},
      {"clustered-bar-headcount.json", "segment-",
       [](const H& h) { return std::holds_alternative<oh::handle::CornerRadius>(h.value); }, -10,
       10, "bar_corner_radius"},
      {"clustered-bar-headcount.json", "axis:left",
       [](const H& h) { return std::holds_alternative<oh::handle::Bound>(h.value); }, 0, -60,
       "axis_bounds"},
      {"clustered-bar-headcount.json", "legend",
       [](const H& h) { return std::holds_alternative<oh::handle::Spacing>(h.value); }, 12, 12,
       "docked_spacing"},
      {"pie-costs.json", "slice-0",
       [](const H& h) {
         const auto* p = std::get_if<oh::handle::Pie>(&h.value);
         return p && p->kind == 2;
       },
       30, 30, "pie_explode"},
      {"pie-costs.json", "slice-0",
       [](const H& h) {
         const auto* p = std::get_if<oh::handle::Pie>(&h.value);
         return p && p->kind == 1;
       },
       -20, -20, "pie_outer_radius"},
      {"scatter-stores.json", "point-",
       [](const H& h) { return std::holds_alternative<oh::handle::ScatterSize>(h.value); }, 20, 20,
       "scatter_resize"},
      {"clustered-bar-target.json", "annotation-hll-",
       [](const H& h) { return std::holds_alternative<oh::handle::Level>(h.value); }, 0, -40,
       "level_line"},
      {"clustered-bar-headcount.json", "label:",
       [](const H& h) { return std::holds_alternative<oh::handle::LabelPlacement>(h.value); }, 30,
       -30, "label_placement"},
      {"donut-tickets.json", "slice-0",
       [](const H& h) {
         const auto* p = std::get_if<oh::handle::Pie>(&h.value);
         return p && p->kind == 0;
       },
       kTowardsCentre, kTowardsCentre, "pie_inner_radius"},
      {"pie-costs.json", "seriesLabel-",
       [](const H& h) { return std::holds_alternative<oh::handle::PieLabel>(h.value); }, 20, 20,
       "pie_label_placement"},
      {"clustered-bar-annotated.json", "textBox-",
       [](const H& h) {
         const auto* t = std::get_if<oh::handle::TextBoxWidth>(&h.value);
         return t && t->edge == 0;
       },
       40, 0, "text_box_width"},
      {"clustered-bar-annotated.json", "textBox-",
       [](const H& h) { return std::holds_alternative<oh::handle::TextBoxMove>(h.value); }, -40, 30,
       "text_box_move"},
      {"clustered-bar-outlier.json", "axisBreak-",
       [](const H& h) { return std::holds_alternative<oh::handle::BreakMove>(h.value); }, 0, -20,
       "axis_break_move"},
      {"clustered-bar-outlier.json", "axisBreak-",
       [](const H& h) {
         const auto* b = std::get_if<oh::handle::BreakEdge>(&h.value);
         return b && b->edge == 1;
       },
       0, -20, "axis_break_edge"},
      {"clustered-bar-annotated.json", "shaded-region-",
       [](const H& h) {
         const auto* r = std::get_if<oh::handle::Region>(&h.value);
         return r && r->edge != 4;
       },
       60, 0, "shaded_region"},
  };
  for (auto c : cases) {
    SCOPED_TRACE(std::string(c.sample) + " " + c.kind);
    Fixture f(example(c.sample));
    const std::string_view want = c.select;
    if (want.starts_with("axis:")) {
      f.state.part_selection = std::pair{f.state.view->chart.key,
                                         Selection{Selection::Axis{std::string(want.substr(5))}}};
    } else if (want == "legend") {
      f.select("legend");
    } else if (want == "label:") {
      // The first label the chart lets one place by hand.
      ASSERT_TRUE(f.state.view->chart.labels && !f.state.view->chart.labels->labels.empty());
      f.select(f.state.view->chart.labels->labels[0].id);
    } else {
      f.select(f.element(want).id);
    }
    const auto list = om::handles(f.state);
    const auto h = std::find_if(list.begin(), list.end(), c.pick);
    ASSERT_NE(h, list.end());
    const auto [hx, hy] = oh::Handle::at(*h);
    const auto x = static_cast<std::int32_t>(std::lround(hx)),
               y = static_cast<std::int32_t>(std::lround(hy));
    if (std::isnan(c.dx)) {
      // Halfway to the pie's centre.
      const auto& pie = *f.state.view->chart.pie;
      c.dx = (100 + 0.75 * pie.cx - hx) / 2;
      c.dy = (50 + 0.75 * pie.cy - hy) / 2;
    }
    f.state.on_press(x, y);
    for (int i = 1; i <= 8; ++i) {
      f.state.on_motion(x + static_cast<std::int32_t>(c.dx * i / 8),
                        y + static_cast<std::int32_t>(c.dy * i / 8), false);
    }
    ASSERT_TRUE(f.state.drag);
    EXPECT_EQ(f.state.drag->active->kind(), c.kind);
    f.state.on_release(x + static_cast<std::int32_t>(c.dx), y + static_cast<std::int32_t>(c.dy));
    EXPECT_FALSE(f.state.drag);
    if (std::string_view(c.kind) == "shaded_region") {
      EXPECT_TRUE(f.state.command);
      continue;
    }
    ASSERT_TRUE(f.state.writes);
    EXPECT_EQ(f.state.writes->name, c.kind);
    EXPECT_FALSE(f.state.writes->writes.empty());
    Value applied = f.state.view->chart.document;
    for (const auto& [path, value] : f.state.writes->writes) {
      EXPECT_TRUE(oh::apply_write(applied, path, value)) << path;
    }
    EXPECT_NE(plv_json::dump(applied), plv_json::dump(f.state.view->chart.document));
    EXPECT_TRUE(std::holds_alternative<plv_pptx_scene::Scene>(
        plv_pptx_ui::platform::layout(&f.platform, applied)));
  }
}

}  // namespace handle_drags_test

namespace handle_drags_test {

// After a relayout that changes the chart's margins, a legend placed freely
// over the slide keeps its place there and takes new fractions.
TEST(OverSlide, RelayoutKeepsAFreeLegendWhereItIs) {
  Fixture f(example("clustered-bar-headcount.json"));
  const auto& icon = f.element("legendIcon-");
  const auto px = static_cast<std::int32_t>(icon.bounds.x + icon.bounds.w / 2);
  const auto py = static_cast<std::int32_t>(icon.bounds.y + icon.bounds.h / 2);
  f.state.on_press(px, py);
  ASSERT_TRUE(f.state.drag);
  const auto frame = *f.state.view->chart.frame();
  // Into the middle of the plot, where no zone lies: the legend is free.
  const double tx = frame.x + frame.w / 2, ty = frame.y + frame.h / 2;
  for (int i = 1; i <= 12; ++i) {
    f.state.on_motion(static_cast<std::int32_t>(px + (tx - px) * i / 12),
                      static_cast<std::int32_t>(py + (ty - py) * i / 12), false);
  }
  auto& a = *f.state.drag->active;
  ASSERT_EQ(a.dock_position(), 12);
  auto& dock = std::get<oh::active::Dock>(a.drag);
  const auto frame_of = [](const oh::LegendSetup& s) {
    return plv_pptx_handles::dock::Frame{s.chart_width,  s.chart_height, s.margin_left,
                                         s.margin_right, s.margin_top,   s.margin_bottom};
  };
  const auto before = dock.drag.free_origin(frame_of(dock.setup));
  const double fx = dock.drag.current.fx;
  plv_pptx_handles::dock::Frame wider = frame_of(dock.setup);
  wider.left += 40;
  wider.top += 10;
  const double lx = (tx - 100) / 0.75, ly = (ty - 50) / 0.75;  // the pointer, chart pixels
  a.reproject_legend(wider, lx, ly);
  EXPECT_NE(dock.drag.current.fx, fx);
  const auto after = dock.drag.free_origin(frame_of(dock.setup));
  EXPECT_NEAR(after.first, before.first, 1e-6);
  EXPECT_NEAR(after.second, before.second, 1e-6);
}

// A bounds drag on a bar chart's value axis keeps the end the layout used,
// set only while the document holds a custom bound there.
TEST(RunningDrag, ValueAxisBoundSettlesOnTheLaidOutScale) {
  Fixture f(example("clustered-bar-headcount.json"));
  const auto& chart = f.state.view->chart;
  ASSERT_TRUE(chart.value_axis);
  const oh::Handle end{oh::handle::Bound{0, 0, 1, false}};
  auto a = oh::Active::start_with(end, chart.document, &*chart.value_axis, nullptr, nullptr, {}, 0,
                                  0, 0, 0);
  ASSERT_TRUE(a);
  const std::string side = chart.value_axis->side;
  for (const bool custom : {false, true}) {
    Value d = chart.document;
    if (custom) d["axes"][side]["labels"]["customMax"] = 100000;
    const auto laid = plv_pptx_ui::platform::solved(&f.platform, d);
    ASSERT_TRUE(laid);
    std::get<oh::active::Bounds>(a->drag).drag.cur_max = 12345;
    a->settle_bounds(*laid, d);
    if (custom) {
      EXPECT_EQ(a->value(), std::max(laid->values.min, laid->values.max));
    } else {
      EXPECT_TRUE(std::isnan(a->value()));
    }
  }
}

}  // namespace handle_drags_test

namespace handle_drags_test {

// Before text editing starts, a text box's body is the editor's; its width
// grips stay handles.
TEST(DragScript, TextEditingLeavesTheTextBoxBodyAlone) {
  Fixture f(example("clustered-bar-annotated.json"));
  f.select(f.element("textBox-").id);
  const auto list = om::handles(f.state);
  const auto point = [](const oh::Handle& h) {
    const auto [x, y] = oh::Handle::at(h);
    return std::pair{static_cast<std::int32_t>(std::lround(x)),
                     static_cast<std::int32_t>(std::lround(y))};
  };
  const auto body = std::find_if(list.begin(), list.end(), [](const oh::Handle& h) {
    return std::holds_alternative<oh::handle::TextBoxMove>(h.value);
  });
  const auto grip = std::find_if(list.begin(), list.end(), [](const oh::Handle& h) {
    return std::holds_alternative<oh::handle::TextBoxWidth>(h.value);
  });
  ASSERT_NE(body, list.end());
  ASSERT_NE(grip, list.end());
  const auto [bx, by] = point(*body);
  ASSERT_TRUE(om::handle_at(f.state, bx, by));
  EXPECT_FALSE(om::handle_before_text(f.state, bx, by));
  const auto [gx, gy] = point(*grip);
  const auto at_grip = om::handle_before_text(f.state, gx, gy);
  ASSERT_TRUE(at_grip);
  EXPECT_TRUE(std::holds_alternative<oh::handle::TextBoxWidth>(at_grip->value));
}

}  // namespace handle_drags_test

namespace handle_drags_test {

// A selected data label's placement handle covers the label: a double click
// there is the label's text, so no handle comes before it.
TEST(PressesOverTexts, ADataLabelsPlacementHandleLeavesItsDoubleClickToTheText) {
  Fixture f(example("combo-labels.json"));
  const auto& label = f.element("dataLabel-0-1");
  f.select(label.id);
  const auto x = static_cast<std::int32_t>(std::lround(label.bounds.x + label.bounds.w / 2));
  const auto y = static_cast<std::int32_t>(std::lround(label.bounds.y + label.bounds.h / 2));
  const auto h = om::handle_at(f.state, x, y);
  ASSERT_TRUE(h);
  EXPECT_TRUE(std::holds_alternative<oh::handle::LabelPlacement>(h->value));
  EXPECT_FALSE(om::handle_before_text(f.state, x, y));
}

// A text box drawn over the edge of a selected shaded region takes a click
// on it: the region's edge grip lies under the box there and yields, while
// the same grip still starts a drag where no box covers it.
TEST(PressesOverTexts, ATextBoxOverARegionEdgeTakesTheClick) {
  Fixture f(example("clustered-bar-annotated.json"));
  const auto& note = f.element("textBox-note");
  f.select(f.element("shaded-region-").id);
  const auto list = om::handles(f.state);
  const auto right = std::find_if(list.begin(), list.end(), [&](const oh::Handle& h) {
    const auto* r = std::get_if<oh::handle::Region>(&h.value);
    return r && r->edge != 4 && r->sideways && oh::Handle::at(h).first > note.bounds.x;
  });
  ASSERT_NE(right, list.end());
  // The edge runs through the box; press on the box beside the edge.
  const double edge_x = oh::Handle::at(*right).first;
  ASSERT_GT(edge_x, note.bounds.x);
  ASSERT_LT(edge_x, note.bounds.x + note.bounds.w);
  const auto x = static_cast<std::int32_t>(std::lround(edge_x - 1));
  const auto y = static_cast<std::int32_t>(std::lround(note.bounds.y + note.bounds.h / 2));
  const auto under = om::handle_at(f.state, x, y);
  EXPECT_FALSE(under && std::holds_alternative<oh::handle::Region>(under->value));
  f.state.on_press(x, y);
  f.state.on_release(x, y);
  EXPECT_FALSE(f.state.drag);
  EXPECT_EQ(f.state.selected_keys(), std::vector<std::string>{"textBox-note"});

  // Below the box the grip is the region's still.
  f.select(f.element("shaded-region-").id);
  const auto [gx, gy] = oh::Handle::at(*right);
  const auto below = om::handle_at(f.state, static_cast<std::int32_t>(std::lround(gx)),
                                   static_cast<std::int32_t>(std::lround(gy)));
  ASSERT_TRUE(below);
  EXPECT_TRUE(std::holds_alternative<oh::handle::Region>(below->value));
}

}  // namespace handle_drags_test
