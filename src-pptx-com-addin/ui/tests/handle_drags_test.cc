// Running handle drags: the families' moves and writes through `Active`,
// the previews' write order, the linear gap preview's slope, and drag
// scripts of presses, moves and releases on the overlay state over the
// engine's layouts of the examples.
#include "plv_pptx_ui/overlay_handle_drags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "overlay_stand_ins.h"
#include "plv_pptx_engine/chart/scene_paths.h"
#include "plv_pptx_ui/overlay_part_handles.h"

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
