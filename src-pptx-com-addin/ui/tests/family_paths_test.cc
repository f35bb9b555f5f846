// Pointer paths of the bar, label, axis, annotation, ghost-axis and text box
// drags on the engine's layouts of the samples: each path gives its writes
// and readout, and the chart laid out again from the stored writes shows
// the dragged part where the drag left it.
#include <gtest/gtest.h>

#include <cmath>

#include "overlay_stand_ins.h"
#include "plv_pptx_engine/chart/scene_paths.h"
#include "plv_pptx_handles/annotation.h"
#include "plv_pptx_handles/readout.h"
#include "plv_pptx_ui/overlay/handles/active.h"
#include "plv_pptx_ui/overlay/handles/part_handles.h"
#include "plv_pptx_ui/overlay/shadow_axis.h"
#include "plv_pptx_ui/series_labels.h"
#include "plv_pptx_ui_model/commands.h"

namespace family_paths_test {

using namespace overlay_stand_ins;
namespace oh = plv_pptx_ui::overlay_handles;
namespace og = plv_pptx_ui::overlay_geom;
namespace an = plv_pptx_handles::annotation;
namespace grip = plv_pptx_engine::annotations::grip;
using og::Selection;
using plv_json::Value;

// Parses the example text anew at each call and returns it by value, so a test may edit its
// document without touching another test's.
Value sample(const char* name) { return plv_json::must_parse(example_text(name)); }

// Lays the document out and fails the test when the engine gives a message instead of a chart. The
// failure is non-fatal, because a function that returns a value cannot use ASSERT, so the caller
// goes on with an empty chart and its own ASSERT lines have to stop it.
om::Chart chart_of(const Value& document) {
  // The document goes in as text, so a stored write has to survive being serialised and parsed
  // before it can affect the layout.
  auto built = om::build_chart("c1", plv_json::dump(document), 0, 0);
  if (!std::holds_alternative<om::Chart>(built)) {
    ADD_FAILURE() << "the chart does not lay out: " << std::get<std::string_view>(built);
    return {};
  }
  return std::get<om::Chart>(std::move(built));
}

// The document with the writes stored: through the drag families' writers
// as the preview applies them, and a member the document does not have yet
// (a level arrow end's "kind" or "lineId") created by a plain write, as the
// chart session's schema writer does at the commit.
Value stored(Value document, const oh::DragWriteList& writes) {
  // The writes are applied in list order to the same copy, so a later write sees what an earlier
  // one created.
  for (const auto& [path, value] : writes) {
    // A true result means that the drag writer took the write. A false one leads to the property
    // command below, and the path must then exist in the document, or the test fails with that
    // path as its message.
    if (oh::apply_write(document, path, value)) continue;
    plv_pptx_ui_model::commands::Host host;
    plv_pptx_ui_model::commands::Command::set_property(path, value).execute(document, host);
    EXPECT_TRUE(plv_pptx_engine::chart::get_path(document, path)) << path;
  }
  return document;
}

// Bridges the two kinds of drag here: those built directly from the handles library return Writes,
// while stored() takes the path and JSON pairs that the overlay's Active gives. Each value must
// have a JSON form, since the result of json_of is dereferenced at once.
oh::DragWriteList converted(const plv_pptx_handles::Writes& writes) {
  oh::DragWriteList out;
  for (const auto& w : writes) out.emplace_back(w.path, *plv_pptx_handles::json_of(w.value));
  return out;
}

// Returns a pointer into the chart's own list, or null when no element has the id. The chart must
// outlive the pointer, which is why the tests keep a laid-out chart in a named variable before
// they look at its elements.
const og::Placed* element(const om::Chart& chart, std::string_view id) {
  for (const auto& e : chart.placed) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

// A missing path or a value that is not a number gives NaN. NaN equals nothing, itself included,
// so an EXPECT_EQ on the result fails instead of passing by chance.
double number_at(const Value& document, std::string_view path) {
  const Value* v = plv_pptx_engine::chart::get_path(document, path);
  return v && v->is_number() ? plv_json::as_double(*v) : std::nan("");
}

// Finds the first handle whose variant holds Kind and, when a filter is given, passes it. The
// filter is a plain function pointer, so a lambda given here cannot capture anything. The result
// points into the list, which has to stay alive, and is null when nothing matches.
template <typename Kind>
const oh::Handle* first_of(const std::vector<oh::Handle>& list,
                           bool (*pick)(const Kind&) = nullptr) {
  for (const auto& h : list) {
    const auto* k = std::get_if<Kind>(&h.value);
    if (k && (!pick || pick(*k))) return &h;
  }
  return nullptr;
}

// Starts the drag as a press at x, y in pixels. The value axis and the labels go in as pointers
// into the chart, null where the chart has none, so the chart should stay alive during the drag.
oh::Active started(const oh::Handle& h, const om::Chart& chart, double x, double y) {
  const oh::ValueAxis* axis = chart.value_axis ? &*chart.value_axis : nullptr;
  const oh::LabelSetup* labels = chart.labels ? &*chart.labels : nullptr;
  auto a =
      oh::Active::start_with(h, chart.document, axis, nullptr, labels, chart.spacing, 0, 0, x, y);
  // Throws because ASSERT cannot be used in a function that returns a value. The exception ends
  // the test before a drag that does not exist could be used.
  if (!a) throw std::runtime_error("the handle starts no drag");
  return std::move(*a);
}

TEST(FamilyPaths, BarGapWidensTheLaidOutBars) {
  const om::Chart chart = chart_of(sample("stacked-bar-revenue.json"));
  std::vector<std::string> selected;  // the first series' bars
  for (const auto& e : chart.placed) {
    // The series is optional, and an empty one does not equal 0, so elements without a series are
    // left out along with those of other series.
    if (e.id.starts_with("segment-") && e.series == 0u) selected.push_back(e.id);
  }
  ASSERT_FALSE(selected.empty());
  const auto list = oh::handles(chart.placed, selected, Selection{Selection::Series{0}}, nullptr,
                                nullptr, oh::Bars::of(chart.document), 0, 0);
  // Side 1 is the handle on the right edge, so a move to larger x below pulls the edge outwards.
  const oh::Handle* right =
      first_of<oh::handle::Gap>(list, [](const oh::handle::Gap& g) { return g.gap.side == 1; });
  ASSERT_TRUE(right);
  // The key is the id of the bar the handle belongs to. It is kept so that the same bar can be
  // found in the layout before and after the drag.
  const std::string key = std::get<oh::handle::Gap>(right->value).gap.key;
  const auto [hx, hy] = oh::Handle::at(*right);
  // The layout's units are 0.75 of a pixel and the drag counts in pixels, so handle positions are
  // divided by 0.75 here and in the tests below. A handle at 90 is pressed at pixel 120.
  oh::Active a = started(*right, chart, hx / 0.75, hy / 0.75);
  EXPECT_EQ(a.kind(), "bar_gap");
  EXPECT_FALSE(a.on_move(hx / 0.75, hy / 0.75 + 30));  // along the edge: nothing
  // Six pixels outwards widen the bar, which takes room from the gap, so the padding that is
  // stored must be smaller than the chart's.
  EXPECT_TRUE(a.on_move(hx / 0.75 + 6, hy / 0.75));
  const auto writes = a.writes();
  // The live preview shows what the release stores.
  EXPECT_EQ(plv_json::dump(a.preview(chart.document)),
            plv_json::dump(stored(chart.document, writes)));
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].first, "bar.padding");
  const double padding = plv_json::as_double(writes[0].second);
  EXPECT_LT(padding, chart.bar_padding);
  // The readout is the padding as a whole percentage with halves rounded up: 0.237 gives 23.7 +
  // 0.5 = 24.2, whose floor is 24, so it reads "Gap 24%".
  EXPECT_EQ(a.readout(),
            "Gap " + std::to_string(static_cast<int>(std::floor(padding * 100 + 0.5))) + "%");

  const om::Chart after = chart_of(stored(chart.document, writes));
  const og::Placed* before_bar = element(chart, key);
  const og::Placed* after_bar = element(after, key);
  ASSERT_TRUE(before_bar && after_bar) << key;
  // The bar must gain more than one layout unit, so a rounding difference between the two layouts
  // cannot pass for a wider bar.
  EXPECT_GT(after_bar->bounds.w, before_bar->bounds.w + 1);
}

// Drives the corner drag directly, without a handle or an Active. It starts at pixel 100, 100, and
// the direction 1, -1 says that right and up enlarge the radius, since y grows downwards.
TEST(FamilyPaths, CornerRadiusIsStoredAndLaidOut) {
  const Value doc = sample("stacked-bar-revenue.json");
  plv_pptx_handles::bar::BarCornerRadiusDrag drag(doc, 100, 100, 1, -1);
  const double start = drag.start;
  // Up and to the right along the handle's diagonal.
  EXPECT_TRUE(drag.on_move(104, 96));
  // Four pixels on both axes count as 4, not as their sum of 8 nor as the diagonal length of about
  // 5.7. The radius stops at 10, so a start of 8 would give 10 and not 12.
  EXPECT_EQ(drag.radius, std::min(start + 4, 10.0));
  // A second move to the same point changes nothing and has to report so.
  EXPECT_FALSE(drag.on_move(104, 96));
  const Value after = stored(doc, converted(drag.on_up()));
  EXPECT_EQ(number_at(after, "bar.cornerRadius"), drag.radius);
  const om::Chart laid = chart_of(after);
  EXPECT_FALSE(laid.placed.empty());
}

TEST(FamilyPaths, AxisMaximumDraggedUpBecomesTheLaidOutMaximum) {
  const om::Chart chart = chart_of(sample("clustered-bar-headcount.json"));
  ASSERT_TRUE(chart.value_axis);
  const oh::ValueAxis& axis = *chart.value_axis;
  // With the axis selected, the handles include one for each bound checked here: bound 1 is the
  // maximum and bound 0 the minimum, which the next test uses.
  const auto list = oh::handles(chart.placed, {}, Selection{Selection::Axis{axis.side}}, &axis,
                                nullptr, oh::Bars::of(chart.document), 0, 0);
  const oh::Handle* top =
      first_of<oh::handle::Bound>(list, [](const oh::handle::Bound& b) { return b.bound == 1; });
  ASSERT_TRUE(top);
  const auto [hx, hy] = oh::Handle::at(*top);
  oh::Active a = started(*top, chart, hx / 0.75, hy / 0.75);
  EXPECT_EQ(a.kind(), "axis_bounds");
  // Up the axis until the maximum snaps above the data.
  for (int d = 4; d < 200 && a.writes().empty(); d += 4) a.on_move(hx / 0.75, hy / 0.75 - d);
  // The loop before this stops at the first move that yields a write, so the maximum is the
  // nearest one the drag offers above the start. If no step up to 196 pixels yields a write, the
  // list stays empty and the size check fails.
  const auto writes = a.writes();
  // The live preview shows what the release stores.
  EXPECT_EQ(plv_json::dump(a.preview(chart.document)),
            plv_json::dump(stored(chart.document, writes)));
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].first, "axes." + axis.side + ".labels.customMax");
  const double max = plv_json::as_double(writes[0].second);
  // The new maximum has to lie above the raw maximum, so the drag cannot have cut into the data.
  EXPECT_GT(max, axis.raw_max);
  const om::Chart after = chart_of(stored(chart.document, writes));
  ASSERT_TRUE(after.value_axis);
  // Both the geometry the axis is drawn with and the custom maximum read from the document must
  // show the value. Either alone would miss a write that is stored but not used, or the reverse.
  EXPECT_DOUBLE_EQ(after.value_axis->geometry.max, max);
  EXPECT_EQ(after.value_axis->custom_max, max);
}

TEST(FamilyPaths, AxisMinimumAboveTheDataIsRefused) {
  const om::Chart chart = chart_of(sample("clustered-bar-headcount.json"));
  ASSERT_TRUE(chart.value_axis);
  const oh::ValueAxis& axis = *chart.value_axis;
  const auto list = oh::handles(chart.placed, {}, Selection{Selection::Axis{axis.side}}, &axis,
                                nullptr, oh::Bars::of(chart.document), 0, 0);
  const oh::Handle* bottom =
      first_of<oh::handle::Bound>(list, [](const oh::handle::Bound& b) { return b.bound == 0; });
  ASSERT_TRUE(bottom);
  const auto [hx, hy] = oh::Handle::at(*bottom);
  oh::Active a = started(*bottom, chart, hx / 0.75, hy / 0.75);
  // Half way up a bar chart's axis: the data and zero stay inside, nothing moves.
  EXPECT_FALSE(a.on_move(hx / 0.75, hy / 0.75 - axis.plot_length / 2));
  EXPECT_TRUE(a.writes().empty());
  // Active has no call here for the reason of a refusal, so the test takes the bounds drag out of
  // its variant. std::get throws if the handle started another kind of drag.
  const auto& bounds = std::get<oh::active::Bounds>(a.drag).drag;
  ASSERT_TRUE(bounds.refusal);
  // Either message will do, because which limit is hit first depends on the sample's data.
  EXPECT_TRUE(*bounds.refusal == "min would clip data" ||
              *bounds.refusal == "min would exceed the data or zero")
      << *bounds.refusal;
}

TEST(FamilyPaths, DataLabelDraggedAwayStaysWhereItWasDropped) {
  const om::Chart chart = chart_of(sample("stacked-bar-revenue.json"));
  ASSERT_TRUE(chart.labels);
  ASSERT_FALSE(chart.labels->labels.empty());
  const oh::LabelEntry& entry = chart.labels->labels.front();
  // The label entry and the placed element share an id: the entry gives the path to write, the
  // element the bounds to measure.
  const og::Placed* label = element(chart, entry.id);
  ASSERT_TRUE(label) << entry.id;
  const auto list = oh::handles(chart.placed, {}, Selection{Selection::Element{entry.id}}, nullptr,
                                &*chart.labels, oh::Bars::of(chart.document), 0, 0);
  const oh::Handle* h = first_of<oh::handle::LabelPlacement>(list);
  ASSERT_TRUE(h);
  // The press is at the middle of the label, turned into pixels, so the later positions can be
  // read as offsets from the label's automatic place.
  const double px = (label->bounds.x + label->bounds.w / 2) / 0.75,
               py = (label->bounds.y + label->bounds.h / 2) / 0.75;
  oh::Active a = started(*h, chart, px, py);
  a.on_move(px + 30, py - 40);
  // Up is negative in the readout, as y grows downwards.
  EXPECT_EQ(a.readout(), "x +30 px, y -40 px");
  const auto writes = a.writes();
  // The live preview shows what the release stores.
  EXPECT_EQ(plv_json::dump(a.preview(chart.document)),
            plv_json::dump(stored(chart.document, writes)));
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].first, entry.path);
  const om::Chart after = chart_of(stored(chart.document, writes));
  const og::Placed* moved = element(after, entry.id);
  ASSERT_TRUE(moved);
  // 30 pixels to the right are 22.5 layout units and 40 up are -30. The tolerance of 1.5 leaves
  // room for rounding in the stored offset.
  EXPECT_NEAR(moved->bounds.x - label->bounds.x, 30 * 0.75, 1.5);
  EXPECT_NEAR(moved->bounds.y - label->bounds.y, -40 * 0.75, 1.5);

  // Dropped back within 14 pixels of its place: the stored offset goes.
  const om::Chart again = chart_of(stored(chart.document, writes));
  // The handles are taken from the new layout, because the second drag must start from the stored
  // offset and not from the automatic place.
  const auto list2 = oh::handles(again.placed, {}, Selection{Selection::Element{entry.id}}, nullptr,
                                 &*again.labels, oh::Bars::of(again.document), 0, 0);
  const oh::Handle* h2 = first_of<oh::handle::LabelPlacement>(list2);
  ASSERT_TRUE(h2);
  // The press is where the first drag left the label. The move then ends 5 right and 3 down of the
  // automatic place, a distance of about 5.8 pixels and so inside the 14. It is the distance from
  // that place that counts, not the length of this drag.
  oh::Active back = started(*h2, again, px + 30, py - 40);
  back.on_move(px + 5, py + 3);
  EXPECT_EQ(back.readout(), "Automatic position");
  const auto reset = back.writes();
  EXPECT_EQ(plv_json::dump(back.preview(again.document)),
            plv_json::dump(stored(again.document, reset)));
  ASSERT_EQ(reset.size(), 1u);
  // A null value stands for taking the override away, which differs from storing an offset of
  // zero.
  EXPECT_TRUE(reset[0].second.is_null());
  const om::Chart reset_chart = chart_of(stored(again.document, reset));
  const og::Placed* home = element(reset_chart, entry.id);
  ASSERT_TRUE(home);
  // The automatic place is worked out again from the same data, so the tolerance is far tighter
  // than for the dragged label.
  EXPECT_NEAR(home->bounds.x, label->bounds.x, 0.01);
  EXPECT_NEAR(home->bounds.y, label->bounds.y, 0.01);
}

// A direct series label is dragged like any placed label; its offset is
// stored in pixels, rounded to a tenth, and the layout draws it there.
TEST(FamilyPaths, DirectSeriesLabelDraggedAndStoredInPixels) {
  const om::Chart chart = chart_of(sample("line-direct-labels.json"));
  ASSERT_TRUE(chart.labels);
  // Looks the entry up by element id. The path it carries is where the drag must write, here an
  // override kept under the series index 0.
  const oh::LabelEntry* entry = chart.labels->path("directLabel-0");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->path, "directLabels.overrides.0.manualPlacement");
  const og::Placed* label = element(chart, "directLabel-0");
  ASSERT_TRUE(label);
  const auto list = oh::handles(chart.placed, {}, Selection{Selection::Element{"directLabel-0"}},
                                nullptr, &*chart.labels, oh::Bars::of(chart.document), 0, 0);
  const oh::Handle* h = first_of<oh::handle::LabelPlacement>(list);
  ASSERT_TRUE(h);
  const double px = (label->bounds.x + label->bounds.w / 2) / 0.75;
  const double py = (label->bounds.y + label->bounds.h / 2) / 0.75;
  oh::Active a = started(*h, chart, px, py);
  // The fractions tell the two roundings apart: the readout shows whole pixels, while the stored
  // value keeps a tenth.
  a.on_move(px + 20.04, py - 15.06);
  EXPECT_EQ(a.readout(), "x +20 px, y -15 px");
  const auto writes = a.writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].first, entry->path);
  // The stored offset leaves out the automatic offset, which is in layout units and is therefore
  // divided by 0.75 first. With an auto_dx of 3, or 4 pixels, a drag of 20.04 would store 16.04
  // before rounding.
  const double dx = 20.04 - entry->auto_dx / 0.75, dy = -15.06 - entry->auto_dy / 0.75;
  EXPECT_EQ(plv_json::dump(writes[0].second),
            plv_json::dump(plv_pptx_ui::series_labels::placement(dx, dy)));
  const om::Chart after = chart_of(stored(chart.document, writes));
  const og::Placed* moved = element(after, "directLabel-0");
  ASSERT_TRUE(moved);
  // The distance moved on the slide is that of the drag, whatever the automatic offset was: 20
  // pixels are 15 layout units, and -15.1 pixels are about -11.3.
  EXPECT_NEAR(moved->bounds.x - label->bounds.x, 20 * 0.75, 1.0);
  EXPECT_NEAR(moved->bounds.y - label->bounds.y, -15.1 * 0.75, 1.0);
}

TEST(FamilyPaths, TextBoxMovedPastTheEdgeAndWidened) {
  const om::Chart chart = chart_of(sample("clustered-bar-annotated.json"));
  ASSERT_TRUE(chart.text_box_frame);
  const auto& f = *chart.text_box_frame;
  // The frame's numbers are passed on in the order left, top, width, height, then chart width and
  // height. They are all plain numbers, so a swapped pair would still compile.
  const plv_pptx_ui::overlay_textbox::Rectangles frame{f.left,   f.top,         f.width,
                                                       f.height, f.chart_width, f.chart_height};
  const og::Placed* box = element(chart, "textBox-note");
  ASSERT_TRUE(box);
  const auto& b = box->bounds;
  // The handle the overlay puts on the selected box, pressed in its middle.
  const oh::Handle move{oh::handle::TextBoxMove{"textBox-note", b, b.w / 0.75, b.h / 0.75, frame}};
  const double px = (b.x + b.w / 2) / 0.75, py = (b.y + b.h / 2) / 0.75;
  oh::Active a = started(move, chart, px, py);
  EXPECT_EQ(a.kind(), "text_box_move");
  // 5000 pixels is far beyond the edge, so the result depends on the limit alone and not on the
  // length of the drag.
  EXPECT_TRUE(a.on_move(px + 5000, py));
  const auto writes = a.writes();
  // The live preview shows what the release stores.
  EXPECT_EQ(plv_json::dump(a.preview(chart.document)),
            plv_json::dump(stored(chart.document, writes)));
  ASSERT_EQ(writes.size(), 1u);  // only the left moved
  EXPECT_EQ(writes[0].first, "multilines.0.leftXPercentage");
  const om::Chart after = chart_of(stored(chart.document, writes));
  const og::Placed* moved = element(after, "textBox-note");
  ASSERT_TRUE(moved);
  // Held 5 pixels inside the chart's right edge.
  EXPECT_NEAR((moved->bounds.x + moved->bounds.w) / 0.75, f.chart_width - 5, 1.0);
  EXPECT_NEAR(moved->bounds.y, b.y, 0.01);

  // The width handle sits 5 pixels outside the right edge of the box, halfway down. The press
  // point below adds the same 5 pixels, so the drag begins exactly on the handle.
  const oh::Handle widen{oh::handle::TextBoxWidth{"textBox-note", b.x + b.w + 5 * 0.75,
                                                  b.y + b.h / 2, 4, 24, frame, 0}};
  const double ex = (b.x + b.w) / 0.75 + 5;
  // This drag starts from the first chart, not from the one with the moved box, so the two writes
  // are tested independently.
  oh::Active w = started(widen, chart, ex, py);
  EXPECT_EQ(w.kind(), "text_box_width");
  w.on_move(ex + 40, py);
  // The readout gives the new width of the box as a whole, not the 40 pixels travelled.
  EXPECT_EQ(w.readout(), "Width 220 px");
  const auto wide = w.writes();
  EXPECT_EQ(plv_json::dump(w.preview(chart.document)),
            plv_json::dump(stored(chart.document, wide)));
  ASSERT_EQ(wide.size(), 1u);
  EXPECT_EQ(wide[0].first, "multilines.0.width");
  EXPECT_EQ(wide[0].second, Value(220.0));
  // The chart is a temporary here. That works because the pointer is only tested for null inside
  // the same expression.
  EXPECT_TRUE(element(chart_of(stored(chart.document, wide)), "textBox-note"));
}

// ---- Annotations: the grips of the laid-out arrows -------------------------

template <typename Kind>
std::vector<std::pair<std::string, const Kind*>> grips_of(
    const om::Chart& chart, std::vector<std::pair<double, double>>* at = nullptr) {
  // The Kind pointers refer to grips inside the chart, so the chart must be kept while they are
  // used. When positions are asked for, they are appended in the same order, so entry i of one
  // list belongs to entry i of the other if the caller's list was empty. A chart without
  // annotations gives an empty list.
  std::vector<std::pair<std::string, const Kind*>> out;
  if (!chart.annotations) return out;
  for (const auto& [key, g] : chart.annotations->grips) {
    if (const auto* k = std::get_if<Kind>(&g.kind)) {
      out.emplace_back(key, k);
      if (at) at->emplace_back(g.x, g.y);
    }
  }
  return out;
}

TEST(FamilyPaths, CagrEndOffsetMovesItsGrip) {
  const om::Chart chart = chart_of(sample("stacked-bar-growth.json"));
  std::vector<std::pair<double, double>> at;
  const auto ends = grips_of<grip::CagrEnd>(chart, &at);
  ASSERT_FALSE(ends.empty());
  const std::string& key = ends.front().first;
  const auto* end = ends.front().second;
  const bool horizontal = chart.annotations->horizontal;
  // Offsets run along the value direction, which is x in a horizontal chart and y otherwise. Grip
  // positions are used as they are, without the 0.75 that element bounds need.
  const double press = horizontal ? at[0].first : at[0].second;
  // The second argument says whether the far end is dragged, hence the negated is_start. The
  // chart's extent along the value direction goes in together with the reference and the offset
  // the drag starts from.
  auto drag = an::OffsetDrag::cagr_end(
      key, !end->is_start, horizontal, end->reference,
      horizontal ? chart.annotations->chart_width : chart.annotations->chart_height, end->offset,
      press);
  // The readout is there from the press.
  EXPECT_EQ(drag.readout(),
            "Offset " + plv_pptx_handles::readout::signed_whole(end->offset) + " px");
  EXPECT_TRUE(drag.on_move(press - 12));
  EXPECT_EQ(drag.readout(),
            "Offset " + plv_pptx_handles::readout::signed_whole(end->offset - 12) + " px");
  const auto writes = converted(drag.on_up());
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].first,
            "annotations.cagrs." + key + (end->is_start ? ".startYOffset" : ".endYOffset"));
  const om::Chart after = chart_of(stored(chart.document, writes));
  std::vector<std::pair<double, double>> moved_at;
  const auto moved = grips_of<grip::CagrEnd>(after, &moved_at);
  // Equal counts make it fair to compare the first grip of both layouts as the same end.
  ASSERT_EQ(moved.size(), ends.size());
  // The stored offset must come back almost exactly, while the drawn grip is allowed half a pixel.
  EXPECT_NEAR(moved.front().second->offset, end->offset - 12, 1e-9);
  EXPECT_NEAR(horizontal ? moved_at[0].first : moved_at[0].second, press - 12, 0.5);
}

TEST(FamilyPaths, BothCagrEndsShiftTogether) {
  const om::Chart chart = chart_of(sample("stacked-bar-growth.json"));
  std::vector<std::pair<double, double>> at;
  const auto both = grips_of<grip::CagrBoth>(chart, &at);
  ASSERT_FALSE(both.empty());
  const std::string& key = both.front().first;
  const auto* g = both.front().second;
  const bool horizontal = chart.annotations->horizontal;
  const double press = horizontal ? at[0].first : at[0].second;
  an::CagrBothDrag drag(
      key, horizontal, g->start_reference, g->end_reference,
      horizontal ? chart.annotations->chart_width : chart.annotations->chart_height,
      g->start_offset, g->end_offset, press);
  drag.on_move(press - 8);
  const auto writes = converted(drag.on_up());
  ASSERT_EQ(writes.size(), 2u);
  // The start is written before the end. Both are checked against the shift the drag settled on
  // instead of a fixed -8, and that one shift keeps the distance between the two offsets.
  EXPECT_EQ(writes[0].second, Value(g->start_offset + drag.shift));
  EXPECT_EQ(writes[1].second, Value(g->end_offset + drag.shift));
  const om::Chart moved_chart = chart_of(stored(chart.document, writes));
  const auto moved = grips_of<grip::CagrBoth>(moved_chart);
  ASSERT_FALSE(moved.empty());
  EXPECT_NEAR(moved.front().second->start_offset, g->start_offset + drag.shift, 1e-9);
  EXPECT_NEAR(moved.front().second->end_offset, g->end_offset + drag.shift, 1e-9);
}

TEST(FamilyPaths, DifferenceConnectorAndLabel) {
  const om::Chart chart = chart_of(sample("stacked-bar-growth.json"));
  std::vector<std::pair<double, double>> at;
  const auto connectors = grips_of<grip::DifferenceConnector>(chart, &at);
  ASSERT_FALSE(connectors.empty());
  const std::string& key = connectors.front().first;
  const auto* c = connectors.front().second;
  const bool horizontal = chart.annotations->horizontal;
  const double press = horizontal ? at[0].first : at[0].second;
  auto drag = an::OffsetDrag::difference_connector(
      key, an::Connector{c->level, c->p1, c->p2, c->below}, horizontal,
      horizontal ? chart.annotations->chart_width : chart.annotations->chart_height, c->offset,
      press);
  // Unlike the growth arrow's end, the connector shows no readout at the press.
  EXPECT_FALSE(drag.readout());
  drag.on_move(press - 15);
  const auto writes = converted(drag.on_up());
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].first, "annotations.differenceArrows." + key + ".horizontalYOffset");
  const om::Chart moved_chart = chart_of(stored(chart.document, writes));
  const auto moved = grips_of<grip::DifferenceConnector>(moved_chart);
  ASSERT_FALSE(moved.empty());
  EXPECT_NEAR(moved.front().second->offset, drag.offset, 1e-9);

  const auto labels = grips_of<grip::DifferenceLabel>(chart);
  ASSERT_FALSE(labels.empty());
  const std::string& label_key = labels.front().first;
  const auto* l = labels.front().second;
  std::optional<uint64_t> index;
  // The index stays empty when the label has no stored position, and the drag must be told of that
  // case apart from position 0.
  if (l->index) index = static_cast<uint64_t>(*l->index);
  auto place = an::SnapDrag::difference_label(label_key, index, l->a, l->b);
  ASSERT_GE(place.positions.size(), 2u);
  // The far end of the connector, then back to where it started.
  const double far = place.positions.back().value;
  place.on_move(far);
  const auto put = converted(place.on_up());
  // If the label already started at its last position, the move changes nothing and no write is
  // expected, so the checks apply just when the position differs.
  if (place.current != place.start) {
    ASSERT_EQ(put.size(), 1u);
    EXPECT_EQ(put[0].first, "annotations.differenceArrows." + label_key + ".labelPositionIndex");
    const om::Chart relaid_chart = chart_of(stored(chart.document, put));
    const auto relaid = grips_of<grip::DifferenceLabel>(relaid_chart);
    ASSERT_FALSE(relaid.empty());
    ASSERT_TRUE(relaid.front().second->index);
    EXPECT_EQ(*relaid.front().second->index, static_cast<double>(*place.current));
  }
  // on_up does not end the drag object, so the same one is moved again. Back at its start it must
  // have nothing to write. Without a start, position 0 is a real choice, so the check is skipped.
  place.on_move(place.positions[place.start.value_or(0)].value);
  if (place.start) {
    EXPECT_TRUE(place.on_up().empty());
  }
}

TEST(FamilyPaths, LevelArrowSpineAndAnchor) {
  const om::Chart chart = chart_of(sample("clustered-bar-target.json"));
  const auto spines = grips_of<grip::LevelSpine>(chart);
  ASSERT_FALSE(spines.empty());
  const std::string& key = spines.front().first;
  const auto* s = spines.front().second;
  ASSERT_GE(s->positions.size(), 2u);
  auto spine = an::SnapDrag::spine(key, an::spine_positions(s->positions), s->position_index);
  // Picks a position that is sure to differ: the last one when the spine is at 0, otherwise 0.
  // With three positions, a spine at 0 goes to 2 and a spine at 1 goes to 0. This relies on there
  // being at least two.
  const std::size_t other = s->position_index == 0 ? s->positions.size() - 1 : 0;
  EXPECT_TRUE(spine.on_move(s->positions[other]));
  const auto writes = converted(spine.on_up());
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].first, "annotations.levelArrows." + key + ".verticalLinePositionIndex");
  EXPECT_EQ(writes[0].second, Value(static_cast<double>(other)));
  const om::Chart moved_chart = chart_of(stored(chart.document, writes));
  const auto moved = grips_of<grip::LevelSpine>(moved_chart);
  ASSERT_FALSE(moved.empty());
  EXPECT_EQ(moved.front().second->position_index, other);

  // An anchor end goes to another target and never to the other end's.
  const auto anchors = grips_of<grip::LevelAnchor>(chart);
  ASSERT_FALSE(anchors.empty());
  const auto& targets = chart.annotations->anchors.level_targets;
  // Two targets may be taken by the arrow's own ends, so a third is needed for the dragged end to
  // have somewhere to go.
  ASSERT_GE(targets.size(), 3u);
  // Turns the engine's reference into the drag's own type, so that ends and candidates can be
  // compared. A reference is either a position on a level line or a point given by column and
  // series.
  const auto end_of = [](const plv_pptx_engine::annotations::LevelRef& r) -> an::LevelEnd {
    if (const auto* line = std::get_if<plv_pptx_engine::annotations::LevelRef::Line>(&r.ref)) {
      return an::LevelLinePosition{line->line_id, static_cast<uint64_t>(line->position_index)};
    }
    const auto& p = std::get<plv_pptx_engine::annotations::LevelRef::Point>(r.ref);
    return an::LevelPoint{static_cast<uint64_t>(p.column), static_cast<uint64_t>(p.series)};
  };
  std::vector<an::LevelAnchor> candidates;
  for (const auto& [ref, point] : targets)
    candidates.push_back({end_of(ref), point.first, point.second});
  const std::string& akey = anchors.front().first;
  const auto* a = anchors.front().second;
  const uint8_t end = a->first ? 0 : 1;
  // The drag gets both ends although one moves, because it has to know which target the other end
  // occupies.
  an::LevelAnchorDrag drag(akey, end, {end_of(a->first_ref), end_of(a->second_ref)}, candidates);
  // Every target but the two ends' own, one after the other.
  int tried = 0;
  for (const auto& c : candidates) {
    if (c.end == drag.start_ends[0] || c.end == drag.start_ends[1]) continue;
    drag.on_move(c.x, c.y);
    // The pointer is put exactly on the candidate, so that candidate is the nearest one. The fixed
    // end must keep its target through all of these moves.
    EXPECT_EQ(drag.ends[end], c.end);
    EXPECT_EQ(drag.ends[1 - end], drag.start_ends[1 - end]);
    ++tried;
  }
  ASSERT_GT(tried, 0);
  const auto ends = converted(drag.on_up());
  // The release stores the last candidate tried. It differs from both starting ends, so there must
  // be something to write.
  ASSERT_FALSE(ends.empty());
  for (const auto& [path, value] : ends)
    EXPECT_TRUE(path.starts_with("annotations.levelArrows." + akey + ".")) << path;
  EXPECT_FALSE(chart_of(stored(chart.document, ends)).placed.empty());
}

TEST(FamilyPaths, ArrowEndSnapsToAnotherBar) {
  const om::Chart chart = chart_of(sample("stacked-bar-growth.json"));
  const auto arrow_ends = grips_of<grip::ArrowEnd>(chart);
  ASSERT_FALSE(arrow_ends.empty());
  const std::string& key = arrow_ends.front().first;
  const auto* g = arrow_ends.front().second;
  const bool horizontal = chart.annotations->horizontal;
  std::vector<an::ColumnAnchor> anchors;
  for (const auto& t : chart.annotations->anchors.arrow_targets) {
    // An anchor has a place along the category direction alone: y in a horizontal chart, x
    // otherwise. The other coordinate stays 0.
    an::ColumnAnchor a{
        {t.column, t.series ? std::optional<uint64_t>(*t.series) : std::nullopt}, 0, 0};
    (horizontal ? a.y : a.x) = t.position;
    anchors.push_back(a);
  }
  ASSERT_GE(anchors.size(), 2u);
  const auto to_end = [](const plv_pptx_engine::annotations::ArrowEndRef& r) {
    return an::ArrowEnd{r.column, r.series ? std::optional<uint64_t>(*r.series) : std::nullopt};
  };
  const uint8_t end = g->is_start ? 0 : 1;
  // The first argument tells a difference arrow from a growth arrow, and it decides the family of
  // paths that the writes must start with below.
  an::ArrowEndDrag drag(!g->cagr, key, end, {to_end(g->start), to_end(g->end)}, anchors,
                        horizontal);
  // The first anchor that is not where the dragged end sits.
  const auto target = std::find_if(anchors.begin(), anchors.end(), [&](const an::ColumnAnchor& a) {
    return a.end != drag.start_ends[end];
  });
  ASSERT_NE(target, anchors.end());
  EXPECT_TRUE(drag.on_move(target->x, target->y));
  const auto writes = converted(drag.on_up());
  ASSERT_FALSE(writes.empty());
  const std::string family = g->cagr ? "annotations.cagrs." : "annotations.differenceArrows.";
  for (const auto& [path, value] : writes)
    EXPECT_TRUE(path.starts_with(family + key + ".")) << path;
  const om::Chart relaid_chart = chart_of(stored(chart.document, writes));
  const auto relaid = grips_of<grip::ArrowEnd>(relaid_chart);
  // The key alone does not identify a grip, as both ends of an arrow share it. The family and the
  // end have to match too.
  const auto same = std::find_if(relaid.begin(), relaid.end(), [&](const auto& e) {
    return e.first == key && e.second->cagr == g->cagr && e.second->is_start == g->is_start;
  });
  ASSERT_NE(same, relaid.end());
  const auto& now = end == 0 ? same->second->start : same->second->end;
  // The column is what is compared, so the test holds whether or not the target names a series.
  EXPECT_EQ(now.column, target->end.column);
}

// ---- Ghost axes ------------------------------------------------------------

TEST(FamilyPaths, HiddenValueAxisShowsAGhostUntilShown) {
  Value doc = sample("clustered-bar-headcount.json");
  // Uses the first value side the document reports, so the test does not depend on where the
  // sample puts its axis.
  const std::string side = plv_pptx_ui::overlay_shadow_axis::value_sides(doc).front();
  doc["axes"][side]["visible"] = false;
  const om::Chart hidden = chart_of(doc);
  const std::string line = "axisLine-" + side;
  EXPECT_FALSE(element(hidden, line)) << "a hidden axis draws no line";
  ASSERT_TRUE(hidden.scene);
  const auto ghosts = plv_pptx_ui::overlay_shadow_axis::with_ghost_lines(
      *hidden.scene, hidden.placed, {side}, 0, 0);
  // The ghost is one added element at the end of the list, under the id the real line would have.
  // The laid-out elements themselves stay as they were.
  ASSERT_EQ(ghosts.size(), hidden.placed.size() + 1);
  EXPECT_EQ(ghosts.back().id, line);
  ASSERT_TRUE(hidden.value_axis);
  // is_ghost gets the layout's own elements, not the list with the ghost added, as that list
  // already holds an element with the line's id.
  EXPECT_TRUE(plv_pptx_ui::overlay_shadow_axis::is_ghost(hidden.placed, *hidden.value_axis));
  EXPECT_FALSE(plv_pptx_ui::overlay_shadow_axis::tick_values(*hidden.value_axis).empty());

  // Gives a command instead of changing the document, so showing the axis goes through the command
  // manager. Once the axis is visible there is no command to give, which the last check relies on.
  auto show = plv_pptx_ui::overlay_shadow_axis::show_axis(hidden.document, side);
  ASSERT_TRUE(show);
  Value shown = hidden.document;
  plv_pptx_ui_model::commands::CommandManager manager;
  plv_pptx_ui_model::commands::Host host;
  EXPECT_FALSE(manager.execute(std::move(*show), shown, host));
  // The shown document is laid out again, so the line found now comes from the engine and not from
  // the ghost.
  const om::Chart back = chart_of(shown);
  EXPECT_TRUE(element(back, line));
  ASSERT_TRUE(back.value_axis);
  EXPECT_FALSE(plv_pptx_ui::overlay_shadow_axis::is_ghost(back.placed, *back.value_axis));
  EXPECT_FALSE(plv_pptx_ui::overlay_shadow_axis::show_axis(back.document, side));
}

}  // namespace family_paths_test
