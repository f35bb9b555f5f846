/*
 * Turns a press on an overlay handle into one live drag, held as a variant, and carries it through
 * to the document writes it ends in. `start_with` picks the drag or refuses with none, `on_move`
 * feeds it pointer positions in chart pixels and tells whether anything changed, and `writes`
 * gives the resulting JSON paths and values. The const queries in between describe the current
 * state and answer none, NaN or an empty list where a question doesn't fit the drag. Overlay
 * positions use 0.75 units per chart pixel, so they are divided by 0.75 on the way in and
 * multiplied on the way out.
 */
#include "plv_pptx_ui/overlay/handles/active.h"

#include <cmath>
#include <limits>

#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/bar/values_secondary.h"
#include "plv_pptx_engine/chart/scene_paths.h"
#include "plv_pptx_engine/model/scatter.h"
#include "plv_pptx_handles/write.h"
#include "plv_pptx_ui/overlay/handles/part_handles.h"
#include "plv_pptx_ui/series_labels.h"

namespace plv_pptx_ui::overlay_handles {

using plv_json::Value;

namespace {

// Stands for "no number" in `value` and `initial`, where 0 is a real answer. NaN compares unequal
// even to itself, so a caller has to test for it with `isnan`.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Joins several lambdas into one callable for `std::visit`. A visit without a catch-all arm stops
// compiling when the variant gains an alternative it doesn't handle; only `readout` has such an
// arm, so there a new kind of drag silently shows nothing.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Lets `Overloaded{...}` work out its base types from the lambdas given to it.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Passes null through and treats a non-object as having no members, so lookups can be nested
// without a check at each step. The pointer refers into the given value and must not outlive it.
const Value* member(const Value* v, std::string_view key) {
  if (!v || !v->is_object()) return nullptr;
  return plv_json::find(*v, key);
}

// Gives none for a missing value, for text or other types, and for NaN or infinity, so stored
// document values can be used in arithmetic after one test.
std::optional<double> number_at(const Value* v) {
  if (!v || !v->is_number()) return std::nullopt;
  const double d = plv_json::as_double(*v);
  return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// Number, text and null writes as JSON; offsets are dropped.
DragWriteList converted(const plv_pptx_handles::Writes& writes) {
  DragWriteList out;
  for (const auto& w : writes) {
    // Drags whose writes may hold an Offset can't go through here without losing it, which is why
    // the label drag builds its list itself in `writes`.
    if (auto v = plv_pptx_handles::json_of(w.value)) out.emplace_back(w.path, std::move(*v));
  }
  return out;
}

plv_pptx_handles::dock::Frame frame_of(const LegendSetup& s) {
  return plv_pptx_handles::dock::Frame{s.chart_width,  s.chart_height, s.margin_left,
                                       s.margin_right, s.margin_top,   s.margin_bottom};
}

// Null when the axes, the side or its labels are missing from the document; callers hand the
// result straight to `member`, which accepts that.
const Value* labels_of(const Value& document, std::uint8_t side) {
  const Value* axes = member(&document, "axes");
  const Value* axis = member(axes, plv_pptx_handles::axis::side_name(side));
  return member(axis, "labels");
}

// End 0 is the minimum and any other end the maximum. None means that no bound is set at that end,
// which is different from a bound of 0.
std::optional<double> dragged_bound(const plv_pptx_handles::axis::AxisBoundsResizeDrag& d) {
  return d.end == 0 ? d.cur_min : d.cur_max;
}

namespace an = plv_pptx_handles::annotation;
namespace grip = plv_pptx_engine::annotations::grip;

// Widens the series number and keeps an absent one absent; turning it into 0 would name the first
// series.
an::ArrowEnd arrow_end_of(const plv_pptx_engine::annotations::ArrowEndRef& r) {
  return an::ArrowEnd{r.column, r.series ? std::optional<std::uint64_t>(*r.series) : std::nullopt};
}

// A whole number of a level reference; none for a fraction, a negative
// number or one too large to count with.
std::optional<std::uint64_t> whole_of(double v) {
  // Written as a negated `>=` so that NaN is refused too. The upper limit is 2^64, the first
  // double that no longer fits, and converting such a value would be undefined behaviour. So 3.0
  // gives 3, while 2.5, -1 and NaN give none.
  if (!(v >= 0) || v >= 18446744073709551616.0 || v != std::floor(v)) return std::nullopt;
  return static_cast<std::uint64_t>(v);
}

// A reference is either a position on a level line or a data point. A point needs both its column
// and its series to be whole numbers; one bad half makes the whole end unusable.
std::optional<an::LevelEnd> level_end_of(const plv_pptx_engine::annotations::LevelRef& r) {
  using plv_pptx_engine::annotations::LevelRef;
  if (const auto* line = std::get_if<LevelRef::Line>(&r.ref)) {
    const auto index = whole_of(line->position_index);
    if (!index) return std::nullopt;
    return an::LevelEnd{an::LevelLinePosition{line->line_id, *index}};
  }
  const auto& point = std::get<LevelRef::Point>(r.ref);
  const auto column = whole_of(point.column), series = whole_of(point.series);
  if (!column || !series) return std::nullopt;
  return an::LevelEnd{an::LevelPoint{*column, *series}};
}

// The drag a pressed annotation grip starts; x, y in chart pixels.
std::optional<AnnotationDrag> annotation_drag(const handle::AnnotationGrip& g,
                                              const AnnotationSetup& setup, double x, double y) {
  using R = std::optional<AnnotationDrag>;
  // On a horizontal chart values run along x and categories along y; otherwise it is the other way
  // round. The rest of the function picks coordinates by this flag.
  const bool h = setup.horizontal;
  const double along_value = h ? x : y;
  const double extent = h ? setup.chart_width : setup.chart_height;
  return std::visit(
      Overloaded{
          [&](const grip::ArrowEnd& k) -> R {
            // One anchor is made per target, in target order, because `candidates` later pairs
            // anchor i with drawn point i. Leaving a target out here would shift the marks. The
            // target's position is a place along the categories, so it goes into y on a horizontal
            // chart and into x otherwise.
            std::vector<an::ColumnAnchor> anchors;
            for (const auto& t : setup.anchors.arrow_targets) {
              an::ArrowEnd end{t.column,
                               t.series ? std::optional<std::uint64_t>(*t.series) : std::nullopt};
              anchors.push_back(h ? an::ColumnAnchor{end, 0, t.position}
                                  : an::ColumnAnchor{end, t.position, 0});
            }
            // The end number, 0 for the start and 1 for the other end, is also the index into the
            // pair of ends; `value` and `candidates` rely on that.
            return an::ArrowEndDrag(!k.cagr, g.key, k.is_start ? 0 : 1,
                                    {arrow_end_of(k.start), arrow_end_of(k.end)},
                                    std::move(anchors), h);
          },
          [&](const grip::LevelAnchor& k) -> R {
            // Both ends must be readable, since the drag holds the fixed end as well as the moving
            // one. Without them the press starts nothing.
            const auto first = level_end_of(k.first_ref), second = level_end_of(k.second_ref);
            if (!first || !second) return std::nullopt;
            std::vector<an::LevelAnchor> anchors;
            // Unreadable targets can be dropped here, unlike in the arrow list above, because each
            // level anchor carries its own coordinates and isn't matched by index.
            for (const auto& [ref, at] : setup.anchors.level_targets) {
              if (auto end = level_end_of(ref))
                anchors.push_back(an::LevelAnchor{std::move(*end), at.first, at.second});
            }
            return an::LevelAnchorDrag(g.key, k.first ? 0 : 1, {*first, *second}, anchors);
          },
          [&](const grip::LevelSpine& k) -> R {
            // A spine with no positions has nowhere to snap to, so no drag starts.
            if (k.positions.empty()) return std::nullopt;
            return an::SnapDrag::spine(g.key, an::spine_positions(k.positions), k.position_index);
          },
          [&](const grip::DifferenceConnector& k) -> R {
            return an::OffsetDrag::difference_connector(g.key,
                                                        an::Connector{k.level, k.p1, k.p2, k.below},
                                                        h, extent, k.offset, along_value);
          },
          [&](const grip::DifferenceLabel& k) -> R {
            // An index that isn't a whole number is treated like a missing one, and the drag still
            // starts without a current position.
            const auto index = k.index ? whole_of(*k.index) : std::nullopt;
            return an::SnapDrag::difference_label(g.key, index, k.a, k.b);
          },
          [&](const grip::CagrEnd& k) -> R {
            return an::OffsetDrag::cagr_end(g.key, !k.is_start, h, k.reference, setup.chart_width,
                                            k.offset, along_value);
          },
          [&](const grip::CagrBoth& k) -> R {
            return an::CagrBothDrag(g.key, h, k.start_reference, k.end_reference, setup.chart_width,
                                    k.start_offset, k.end_offset, along_value);
          },
      },
      g.kind);
}

// The whole number an arrow or level-arrow end stands for: its column, or a
// level line's position.
double end_number(const an::ArrowEnd& e) { return static_cast<double>(e.column); }
double end_number(const an::LevelEnd& e) {
  // A point is reported by its column alone, so a move between two series in the same column
  // changes the end but not this number.
  if (const auto* p = std::get_if<an::LevelPoint>(&e)) return static_cast<double>(p->column_index);
  return static_cast<double>(std::get<an::LevelLinePosition>(e).position_index);
}

// Index 0 is a valid position, so a missing index has to become NaN instead.
double index_or_nan(std::optional<std::uint64_t> i) { return i ? static_cast<double>(*i) : kNaN; }

}  // namespace

// ---- Starting --------------------------------------------------------------

std::optional<Active> Active::start_with(const Handle& handle, const Value& document,
                                         const ValueAxis* axis, const LegendSetup* dock,
                                         const LabelSetup* labels,
                                         const std::vector<overlay_spacing::SpacingSetup>& spacing,
                                         double origin_x, double origin_y, double x, double y,
                                         const AnnotationSetup* annotations) {
  using R = std::optional<Active>;
  // Each arm spells out its return type because some return none and others an Active, which would
  // otherwise be different types. Arms that need a setup refuse the press when the matching
  // pointer is null.
  return std::visit(
      Overloaded{
          [&](const handle::Gap& g) -> R {
            // Sides 0 and 1 are dragged along x, the others along y, so the press is kept as one
            // coordinate.
            const double press = g.gap.side <= 1 ? x : y;
            return Active{
                active::BarGap{plv_pptx_handles::bar::BarResizeDrag(document, g.gap.side, press)}};
          },
          [&](const handle::TickInterval&) -> R {
            if (!axis) return std::nullopt;
            // Whether an interval or bound is set is passed as separate flags, because the
            // `value_or(0)` further down makes a missing interval look the same as a stored 0.
            auto d = plv_pptx_handles::axis::AxisTickIntervalResizeDrag::make(
                drag_geometry(axis->geometry), axis->interval_options,
                axis->preferred_interval.has_value(), axis->custom_interval.has_value(),
                axis->custom_min.has_value(), axis->custom_max.has_value(),
                axis->preferred_interval.value_or(0), axis->custom_interval.value_or(0));
            if (!d) return std::nullopt;
            return Active{active::TickInterval{std::move(*d)}};
          },
          [&](const handle::Bound& b) -> R {
            if (!axis) return std::nullopt;
            plv_pptx_handles::axis::BoundsSetup s;
            s.custom_min = axis->custom_min;
            s.custom_max = axis->custom_max;
            s.preferred = axis->preferred_interval;
            s.custom = axis->custom_interval;
            s.options = axis->interval_options;
            s.geometry = drag_geometry(axis->geometry);
            // The data's raw range is handed over beside the custom bounds, so the drag knows both
            // what is stored and what the data spans.
            s.data_min = axis->raw_min;
            s.data_max = axis->raw_max;
            s.end = b.bound;
            s.zero_in_range = axis->zero_in_range;
            // The axis is kept next to the drag because `on_move` asks it for the interval options
            // of each new range.
            return Active{active::Bounds{plv_pptx_handles::axis::AxisBoundsResizeDrag(s), *axis}};
          },
          [&](const handle::Dock& d) -> R {
            // The setup must belong to the pressed legend; with another key, the position and
            // frame below would describe a different element.
            if (!dock || dock->key != d.name) return std::nullopt;
            // A known origin wins. Otherwise it is worked out from the handle's rectangle: a left
            // edge 30 units right of the chart origin is 30 / 0.75 = 40 chart pixels. The last
            // member, the over-slide state, starts empty, which makes `on_move` use the plain dock
            // move.
            const double ox = dock->origin ? dock->origin->first : (d.rect.x - origin_x) / 0.75;
            const double oy = dock->origin ? dock->origin->second : (d.rect.y - origin_y) / 0.75;
            plv_pptx_handles::dock::State state{dock->x, dock->y, dock->position, dock->horizontal};
            return Active{active::Dock{
                plv_pptx_handles::dock::DockDrag(dock->key, state, frame_of(*dock), ox, oy, x, y),
                *dock, std::nullopt}};
          },
          [&](const handle::LabelPlacement& l) -> R {
            if (!labels) return std::nullopt;
            // The handle's key leads to the document path where this label's offset is stored; an
            // unknown key starts no drag.
            const LabelEntry* entry = labels->path(l.key);
            if (!entry) return std::nullopt;
            const double lx = (l.rect.x - origin_x) / 0.75, ly = (l.rect.y - origin_y) / 0.75;
            std::optional<std::pair<double, double>> start;
            // `stored` may be null or something other than an object. `member` and `number_at`
            // then give none, and the label counts as never moved.
            const Value* stored = plv_pptx_engine::chart::get_path(document, entry->path);
            const auto rx = number_at(member(stored, "dxRatio")),
                       ry = number_at(member(stored, "dyRatio"));
            const auto dx = number_at(member(stored, "dx")), dy = number_at(member(stored, "dy"));
            // Ratios take precedence over pixel offsets, and one of them is enough, the missing
            // one counting as 0. With a plot 400 wide, a `dxRatio` of 0.1 and no `dyRatio`, the
            // start is (40, 0). Plain `dx` and `dy` are used only when both are there.
            if (rx || ry) {
              start = std::pair{labels->plot_width * rx.value_or(0),
                                labels->plot_height * ry.value_or(0)};
            } else if (dx && dy) {
              start = std::pair{*dx, *dy};
            }
            // The anchor is the label's automatic place; the drag moves the label's corner.
            const double ax = lx + entry->auto_dx / 0.75, ay = ly + entry->auto_dy / 0.75;
            // Anchor, corner and pointer are all in chart pixels by now. The plot size is kept
            // beside the drag so that `writes` can turn the offset back into ratios.
            plv_pptx_handles::label::LabelPlacementDrag drag(entry->path, start, ax, ay, lx, ly, x,
                                                             y);
            return Active{active::Label{std::move(drag), labels->plot_width, labels->plot_height,
                                        l.rect.w / 0.75, l.rect.h / 0.75}};
          },
          [&](const handle::Spacing& s) -> R {
            // The element must have a spacing setup in the list. Its font size and room are kept
            // with the drag because they come from the setup, not from the handle.
            const auto setup = std::find_if(spacing.begin(), spacing.end(),
                                            [&](const auto& e) { return e.id == s.element; });
            if (setup == spacing.end()) return std::nullopt;
            return Active{
                active::Spacing{overlay_spacing::SpacingDrag(*setup, s.gap, document, x, y),
                                setup->font_size, setup->room}};
          },
          [&](const handle::CornerRadius& c) -> R {
            return Active{active::Radius{plv_pptx_handles::bar::BarCornerRadiusDrag(
                document, x, y, c.geometry.dx, c.geometry.dy)}};
          },
          [&](const handle::AnnotationGrip& g) -> R {
            if (!annotations) return std::nullopt;
            auto d = annotation_drag(g, *annotations, x, y);
            if (!d) return std::nullopt;
            // The drawn points are kept in the same order as the arrow anchors, and the grip's own
            // place is kept for `candidates`, which needs it for the coordinate a snap doesn't
            // change.
            return Active{active::Annotation{std::move(*d), annotations->anchors.arrow_points, g.x,
                                             g.y, annotations->horizontal}};
          },
          [&](const handle::Pie& p) -> R {
            // This drag, like the text box, level and break drags below, is built by a `make` that
            // can refuse, so its result has to be tested before it is moved into the Active.
            auto d = overlay_pie::PieDrag::make(p.kind, p.slice, p.place, document, x, y);
            if (!d) return std::nullopt;
            return Active{active::Pie{std::move(*d)}};
          },
          [&](const handle::ScatterSize&) -> R {
            return Active{active::Scatter{overlay_scatter::ScatterDrag(document, x, y)}};
          },
          [&](const handle::PieLabel& p) -> R {
            auto d = overlay_pie::PieLabelDrag::make(p.slice, p.place, document, p.centre_x,
                                                     p.centre_y, x, y);
            if (!d) return std::nullopt;
            return Active{active::PieLabel{std::move(*d)}};
          },
          [&](const handle::TextBoxMove& t) -> R {
            auto d = overlay_textbox::TextBoxDrag::make(document, overlay_textbox::box_id(t.key), t.frame, t.width,
                                                        t.height, x, y);
            if (!d) return std::nullopt;
            return Active{active::TextBox{std::move(*d)}};
          },
          [&](const handle::TextBoxWidth& t) -> R {
            auto d = overlay_textbox::TextBoxWidthDrag::make(document, overlay_textbox::box_id(t.key), t.edge == 1,
                                                             t.frame, x);
            if (!d) return std::nullopt;
            return Active{active::TextBoxWidth{std::move(*d)}};
          },
          [&](const handle::Level& l) -> R {
            auto d = overlay_level::LevelDrag::make(document, l.id, l.kind == 1, l.setup);
            if (!d) return std::nullopt;
            return Active{active::Level{std::move(*d)}};
          },
          [&](const handle::BreakEdge& b) -> R {
            auto d = overlay_break::BreakDrag::make(b.edge, b.index, b.setup, x, y);
            if (!d) return std::nullopt;
            return Active{active::Break{std::move(*d)}};
          },
          [&](const handle::BreakMove& b) -> R {
            // Kind 2 moves the whole break, while an edge handle passes its own edge number.
            // `kind` tells the two apart by the same 2.
            auto d = overlay_break::BreakDrag::make(2, b.index, b.setup, x, y);
            if (!d) return std::nullopt;
            return Active{active::Break{std::move(*d)}};
          },
          [&](const handle::Region&) -> R { return std::nullopt; },
      },
      handle.value);
}

// ---- Moving ----------------------------------------------------------------

bool Active::on_move(double x, double y) {
  // True means that something visible in the drag changed. A move that leaves it as it was gives
  // false.
  return std::visit(
      Overloaded{
          [&](active::BarGap& d) { return d.drag.on_move(x, y); },
          [&](active::TickInterval& d) { return d.drag.on_move(x, y); },
          [&](active::Bounds& d) {
            const ValueAxis axis = d.axis;
            const auto before = dragged_bound(d.drag);
            // The interval options depend on the range, so the drag gets a function that looks
            // them up for the bounds it is trying out.
            d.drag.on_move([&axis](double lo, double hi) { return axis.options_for(lo, hi); }, x,
                           y);
            // Comparing the optionals, not just their numbers, also counts a bound appearing or
            // disappearing as a change.
            return dragged_bound(d.drag) != before;
          },
          [&](active::Dock& d) {
            using plv_pptx_handles::dock::Outcome;
            Outcome outcome;
            if (d.over) {
              // The guides of this move are gathered apart from the stored ones, since `place` may
              // be called for a position the drag doesn't settle on.
              std::vector<overlay_snap::Guide> scratch;
              OverSlide& over = *d.over;
              const auto place = [&](double px, double py) { return over.place(scratch, px, py); };
              outcome = d.drag.on_move_over_slide(frame_of(d.setup), d.setup.zones, place, x, y);
              // Alignment guides make sense only for a freely placed legend. When the move ends in
              // a dock slot the stored guides are emptied, or lines from an earlier free position
              // would stay on screen.
              over.guides = d.drag.current.slot == plv_pptx_handles::dock::kFree
                                ? scratch
                                : std::vector<overlay_snap::Guide>{};
            } else {
              outcome = d.drag.on_move(frame_of(d.setup), d.setup.zones, x, y);
            }
            return outcome == plv_pptx_handles::dock::kMoved ||
                   outcome == plv_pptx_handles::dock::kSlotChanged;
          },
          [&](active::Label& d) {
            // The label drag's state is read before and after the move. Turning custom on or off
            // counts as a change even when both offsets stay equal.
            const bool custom = d.drag.custom;
            const double dx = d.drag.dx, dy = d.drag.dy;
            d.drag.on_move(x, y);
            return custom != d.drag.custom || dx != d.drag.dx || dy != d.drag.dy;
          },
          [&](active::Spacing& d) { return d.drag.on_move(x, y); },
          [&](active::Radius& d) { return d.drag.on_move(x, y); },
          [&](active::Annotation& d) {
            // Snap drags step between categories and offset drags slide along the value direction,
            // so each takes a single coordinate. The two anchor drags look for a target in the
            // plane and need both.
            const double along_value = d.horizontal ? x : y, along_category = d.horizontal ? y : x;
            return std::visit(Overloaded{
                                  [&](an::ArrowEndDrag& a) { return a.on_move(x, y); },
                                  [&](an::LevelAnchorDrag& a) { return a.on_move(x, y); },
                                  [&](an::SnapDrag& a) { return a.on_move(along_category); },
                                  [&](an::OffsetDrag& a) { return a.on_move(along_value); },
                                  [&](an::CagrBothDrag& a) { return a.on_move(along_value); },
                              },
                              d.drag);
          },
          [&](active::Pie& d) { return d.drag.on_move(x, y); },
          [&](active::Scatter& d) { return d.drag.on_move(x, y); },
          [&](active::PieLabel& d) { return d.drag.on_move(x, y); },
          [&](active::TextBox& d) { return d.drag.on_move(x, y); },
          [&](active::TextBoxWidth& d) { return d.drag.on_move(x); },
          [&](active::Level& d) { return d.drag.on_move(x, y); },
          [&](active::Break& d) { return d.drag.on_move(x, y); },
          [&](active::Region& d) { return d.drag.on_move(d.copy, x, y); },
      },
      drag);
}

void Active::set_alternate(bool alternate) {
  // At most one of these tests matches, since the variant holds one drag. For other kinds the call
  // does nothing.
  if (auto* s = std::get_if<active::Spacing>(&drag)) s->drag.free = alternate;
  if (auto* r = std::get_if<active::Region>(&drag)) r->copy = alternate;
  // A legend over the slide goes where it is put while Option is held.
  if (auto* d = std::get_if<active::Dock>(&drag); d && d->over) d->over->snap.snap_on = !alternate;
}

// Steps a spacing drag without the pointer. False means that nothing moved, either because this is
// another kind of drag or because the step had no effect.
bool Active::nudge(int steps) {
  auto* s = std::get_if<active::Spacing>(&drag);
  return s && s->drag.step(steps);
}

// ---- Ending ----------------------------------------------------------------

DragWriteList Active::writes() const {
  // Reads the drag as it stands and leaves it unchanged. An empty list means there is nothing to
  // store.
  return std::visit(
      Overloaded{
          [](const active::BarGap& d) { return converted(d.drag.on_up()); },
          [](const active::TickInterval& d) {
            DragWriteList out = converted(d.drag.on_up());
            constexpr std::string_view kPreferred = ".preferredTickInterval";
            // The length is taken before the loop because the loop appends to the same list; the
            // added entries must not be visited.
            const std::size_t n = out.size();
            // A chosen interval is kept both as the preference and as the custom interval.
            for (std::size_t i = 0; i < n; ++i) {
              // Appending may move the list's storage and leave this reference dangling. The new
              // path is built before the append, and `path` isn't used afterwards in the same
              // pass.
              const std::string& path = out[i].first;
              if (!path.ends_with(kPreferred)) continue;
              // The suffix is swapped and the parent path kept: "labels.preferredTickInterval"
              // leads to an extra write at "labels.customTickInterval" with the same interval.
              out.emplace_back(
                  path.substr(0, path.size() - kPreferred.size()) + ".customTickInterval",
                  Value(d.drag.interval()));
            }
            return out;
          },
          [](const active::Bounds& d) { return converted(d.drag.on_up()); },
          [](const active::Dock& d) {
            DragWriteList out = converted(d.drag.on_up());
            // Leaves before the extra writes below, so a drag with nothing to store doesn't touch
            // the spacing or the slide position.
            if (out.empty()) return out;
            if (d.over) {
              const auto [fx, fy] = d.drag.free_origin(frame_of(d.setup));
              for (auto& w : d.over->outside_writes(d.setup.key, d.drag.current.slot, fx, fy))
                out.push_back(std::move(w));
            }
            // The spacing depends on where the legend sits, so the slots before and after the drag
            // are both passed. None means the stored spacing stays as it is.
            if (auto spacing = overlay_spacing::legend_spacing_after_move(
                    d.setup.spacing, plv_pptx_handles::dock::name(d.drag.initial.slot),
                    plv_pptx_handles::dock::name(d.drag.current.slot))) {
              out.emplace_back(d.setup.key + ".spacing", std::move(*spacing));
            }
            return out;
          },
          [](const active::Label& d) {
            DragWriteList out;
            // The drag's own writes hold pixel offsets, which have to be turned into the form the
            // document stores.
            for (const auto& w : d.drag.on_up()) {
              if (const auto* o = std::get_if<plv_pptx_handles::Offset>(&w.value)) {
                if (series_labels::is_placement(w.path)) {
                  out.emplace_back(w.path, series_labels::placement(o->dx, o->dy));
                } else {
                  Value ratio = Value::object();
                  // The reverse of the reading in `start_with`: 40 pixels on a plot 400 wide are
                  // stored as 0.1, so the offset scales with the plot. A plot without width gives
                  // 0 instead of a division by zero.
                  ratio["dxRatio"] = d.plot_w > 0 ? o->dx / d.plot_w : 0.0;
                  ratio["dyRatio"] = d.plot_h > 0 ? o->dy / d.plot_h : 0.0;
                  out.emplace_back(w.path, std::move(ratio));
                }
              } else {
                // Anything that isn't an offset is written as JSON null, whatever value it held.
                out.emplace_back(w.path, Value());
              }
            }
            return out;
          },
          [](const active::Spacing& d) { return DragWriteList(d.drag.writes()); },
          [](const active::Radius& d) { return converted(d.drag.on_up()); },
          [](const active::Annotation& d) {
            return std::visit([](const auto& a) { return converted(a.on_up()); }, d.drag);
          },
          [](const active::Pie& d) { return DragWriteList(d.drag.writes()); },
          [](const active::Scatter& d) { return DragWriteList(d.drag.writes()); },
          [](const active::PieLabel& d) { return DragWriteList(d.drag.writes()); },
          [](const active::TextBox& d) { return DragWriteList(d.drag.writes()); },
          [](const active::TextBoxWidth& d) { return DragWriteList(d.drag.writes()); },
          [](const active::Level& d) { return DragWriteList(d.drag.writes()); },
          [](const active::Break& d) { return DragWriteList(d.drag.writes()); },
          [](const active::Region&) { return DragWriteList{}; },
      },
      drag);
}

std::string_view Active::kind() const {
  // The names are string literals, so the returned view stays valid after this Active is gone.
  return std::visit(
      Overloaded{
          [](const active::BarGap&) -> std::string_view { return "bar_gap"; },
          [](const active::TickInterval&) -> std::string_view { return "axis_tick_interval"; },
          [](const active::Bounds&) -> std::string_view { return "axis_bounds"; },
          [](const active::Dock&) -> std::string_view { return "legend_dock"; },
          [](const active::Label&) -> std::string_view { return "label_placement"; },
          [](const active::Spacing&) -> std::string_view { return "docked_spacing"; },
          [](const active::Radius&) -> std::string_view { return "bar_corner_radius"; },
          [](const active::Annotation& d) -> std::string_view {
            // Snap and offset drags each serve two kinds of grip. The drag doesn't record which
            // one it came from, so the end of its document path decides.
            return std::visit(
                Overloaded{
                    [](const an::ArrowEndDrag&) -> std::string_view { return "arrow_end"; },
                    [](const an::LevelAnchorDrag&) -> std::string_view {
                      return "level_arrow_anchor";
                    },
                    [](const an::SnapDrag& a) -> std::string_view {
                      return a.path.ends_with(".labelPositionIndex") ? "difference_label"
                                                                     : "level_arrow_spine";
                    },
                    [](const an::OffsetDrag& a) -> std::string_view {
                      return a.path.ends_with(".horizontalYOffset") ? "difference_connector"
                                                                    : "cagr_end";
                    },
                    [](const an::CagrBothDrag&) -> std::string_view { return "cagr_both"; },
                },
                d.drag);
          },
          [](const active::Pie& d) -> std::string_view {
            // Kinds 0 and 1 are the inner and outer radius; any other kind counts as pulling a
            // slice out.
            return d.drag.kind == 0   ? "pie_inner_radius"
                   : d.drag.kind == 1 ? "pie_outer_radius"
                                      : "pie_explode";
          },
          [](const active::Scatter&) -> std::string_view { return "scatter_resize"; },
          [](const active::PieLabel&) -> std::string_view { return "pie_label_placement"; },
          [](const active::TextBox&) -> std::string_view { return "text_box_move"; },
          [](const active::TextBoxWidth&) -> std::string_view { return "text_box_width"; },
          [](const active::Level& d) -> std::string_view {
            return d.drag.is_label ? "level_line_label" : "level_line";
          },
          [](const active::Break& d) -> std::string_view {
            return d.drag.kind == 2 ? "axis_break_move" : "axis_break_edge";
          },
          [](const active::Region&) -> std::string_view { return "shaded_region"; },
      },
      drag);
}

double Active::value() const {
  // Boils each drag down to one number that can be set against `initial`. Drags that move in two
  // directions report just the horizontal part, so a purely vertical move doesn't show here.
  return std::visit(
      Overloaded{
          [](const active::BarGap& d) { return d.drag.padding; },
          [](const active::TickInterval& d) { return d.drag.interval(); },
          [](const active::Bounds& d) { return dragged_bound(d.drag).value_or(kNaN); },
          [](const active::Dock& d) { return d.drag.current.fx; },
          [](const active::Label& d) { return d.drag.custom ? d.drag.dx : 0.0; },
          [](const active::Spacing& d) { return d.drag.px; },
          [](const active::Radius& d) { return d.drag.radius; },
          [](const active::Annotation& d) {
            return std::visit(
                Overloaded{
                    [](const an::ArrowEndDrag& a) { return end_number(a.ends[a.end]); },
                    [](const an::LevelAnchorDrag& a) { return end_number(a.ends[a.end]); },
                    [](const an::SnapDrag& a) { return index_or_nan(a.current); },
                    [](const an::OffsetDrag& a) { return a.offset; },
                    [](const an::CagrBothDrag& a) { return a.shift; },
                },
                d.drag);
          },
          [](const active::Pie& d) { return d.drag.value; },
          [](const active::Scatter& d) { return d.drag.diameter; },
          [](const active::PieLabel& d) { return d.drag.moved_to ? d.drag.moved_to->first : 0.0; },
          [](const active::TextBox& d) { return d.drag.left; },
          [](const active::TextBoxWidth& d) { return d.drag.width; },
          [](const active::Level& d) { return number_at(&d.drag.current).value_or(kNaN); },
          [](const active::Break& d) { return d.drag.kind == 1 ? d.drag.hi : d.drag.lo; },
          [](const active::Region&) { return kNaN; },
      },
      drag);
}

double Active::initial() const {
  // Mirrors `value`, arm by arm, for the moment of the press. A new kind of drag has to report the
  // same quantity in both, or the difference between them means nothing.
  return std::visit(
      Overloaded{
          [](const active::BarGap& d) { return d.drag.start; },
          [](const active::TickInterval& d) { return d.drag.start; },
          [](const active::Bounds& d) {
            const auto& start = d.drag.end == 0 ? d.drag.start_min : d.drag.start_max;
            // Without a stored bound the axis's drawn limit serves as the start. On an axis drawn
            // from 0 to 100 that is 0 for the minimum handle and 100 for the maximum.
            return start.value_or(d.drag.end == 0 ? d.drag.geometry.min : d.drag.geometry.max);
          },
          [](const active::Dock& d) { return d.drag.start_fx; },
          [](const active::Label& d) { return d.drag.start_custom ? d.drag.start_dx : 0.0; },
          [](const active::Spacing& d) { return d.drag.start_px; },
          [](const active::Radius& d) { return d.drag.start; },
          [](const active::Annotation& d) {
            return std::visit(
                Overloaded{
                    [](const an::ArrowEndDrag& a) { return end_number(a.start_ends[a.end]); },
                    [](const an::LevelAnchorDrag& a) { return end_number(a.start_ends[a.end]); },
                    [](const an::SnapDrag& a) { return index_or_nan(a.start); },
                    [](const an::OffsetDrag& a) { return a.start; },
                    [](const an::CagrBothDrag&) { return 0.0; },
                },
                d.drag);
          },
          [](const active::Pie& d) { return d.drag.start; },
          [](const active::Scatter& d) { return d.drag.start; },
          [](const active::PieLabel&) { return 0.0; },
          [](const active::TextBox& d) { return d.drag.start_left; },
          [](const active::TextBoxWidth& d) { return d.drag.start_width; },
          [](const active::Level& d) { return number_at(&d.drag.start).value_or(kNaN); },
          [](const active::Break& d) {
            return d.drag.kind == 1 ? d.drag.start_hi : d.drag.start_lo;
          },
          [](const active::Region&) { return kNaN; },
      },
      drag);
}

// ---- Readouts and labels ---------------------------------------------------

std::optional<std::string> Active::readout() const {
  using R = std::optional<std::string>;
  // A lambda for an exact type is preferred to the generic one at the end, which answers none for
  // the remaining drags.
  return std::visit(Overloaded{
                        [](const active::BarGap& d) -> R { return d.drag.readout(); },
                        [](const active::Label& d) -> R { return d.drag.readout(); },
                        [](const active::Spacing& d) -> R { return d.drag.readout(); },
                        [](const active::Radius& d) -> R { return d.drag.readout(); },
                        [](const active::Annotation& d) -> R {
                          // An offset shows once the grip has moved; a whole
                          // growth-rate arrow shows its shift from the press.
                          if (const auto* o = std::get_if<an::OffsetDrag>(&d.drag)) {
                            return o->moved ? o->readout() : std::nullopt;
                          }
                          if (const auto* b = std::get_if<an::CagrBothDrag>(&d.drag))
                            return b->readout();
                          return std::nullopt;
                        },
                        [](const active::Pie& d) -> R { return d.drag.readout(); },
                        [](const active::Scatter& d) -> R { return d.drag.readout(); },
                        [](const active::TextBoxWidth& d) -> R { return d.drag.readout(); },
                        [](const active::Region& d) -> R {
                          // An empty text becomes none, so a caller needs one test to know whether
                          // there is something to show.
                          if (d.drag.readout.empty()) return std::nullopt;
                          return d.drag.readout;
                        },
                        [](const auto&) -> R { return std::nullopt; },
                    },
                    drag);
}

// The place is in chart pixels relative to the chart, without the origin and the 0.75 scale that
// `axis_label` applies to the same point.
std::optional<std::pair<double, double>> Active::axis_handle() const {
  if (const auto* t = std::get_if<active::TickInterval>(&drag)) return t->drag.handle();
  if (const auto* b = std::get_if<active::Bounds>(&drag)) return b->drag.handle(b->drag.geometry);
  return std::nullopt;
}

// Gives both edges for an edge drag as well as for a move of the whole break.
std::optional<std::pair<double, double>> Active::break_range() const {
  if (const auto* b = std::get_if<active::Break>(&drag)) return std::pair{b->drag.lo, b->drag.hi};
  return std::nullopt;
}

std::optional<AxisLabel> Active::axis_label(const Value& document, double origin_x,
                                            double origin_y) const {
  // An interval drag labels the interval itself; the other drags fall through to `bound_label`,
  // which answers none unless a bound is being dragged.
  if (const auto* t = std::get_if<active::TickInterval>(&drag)) {
    const double interval = t->drag.interval();
    const std::uint8_t side = t->drag.geometry.side;
    const Value* labels = labels_of(document, side);
    const Value* nf = member(labels, "numberFormat");
    // The tick format is worked out from the interval being dragged, not the stored one, so its
    // decimals follow the drag. A missing number format is passed as JSON null.
    const Value format = plv_pptx_engine::bar::tick_format(nf ? *nf : Value(), interval);
    // The handle is in chart pixels: a handle 40 pixels in from the origin puts the label 40 *
    // 0.75 = 30 units from it.
    const auto [hx, hy] = t->drag.handle();
    return AxisLabel{plv_pptx_engine::bar::format_number(format, interval), side,
                     origin_x + hx * 0.75, origin_y + hy * 0.75};
  }
  return bound_label(document, origin_x, origin_y);
}

std::optional<AxisLabel> Active::bound_label(const Value& document, double origin_x,
                                             double origin_y) const {
  const auto* b = std::get_if<active::Bounds>(&drag);
  if (!b) return std::nullopt;
  const auto h = dragged_bound(b->drag);
  // With no bound set there is no number to show, so there is no label either.
  if (!h) return std::nullopt;
  const std::uint8_t side = b->drag.geometry.side;
  const Value* labels = labels_of(document, side);
  // A stored interval of 0 or less can't set the decimals and is treated as missing.
  const auto positive = [](std::optional<double> v) { return v && *v > 0 ? v : std::nullopt; };
  // Takes the first one available: the document's custom interval, its preferred one, the drag's
  // custom one, the drag's preferred one, then the smallest step. With a stored custom interval of
  // 0 and a preferred one of 5, the reference is 5.
  double reference =
      positive(number_at(member(labels, "customTickInterval")))
          .value_or(
              positive(number_at(member(labels, "preferredTickInterval")))
                  .value_or(b->drag.custom.value_or(b->drag.preferred.value_or(b->drag.min_step))));
  const Value* nf = member(labels, "numberFormat");
  const double scale_down = number_at(member(member(nf, "customFormat"), "scaleDown")).value_or(0);
  // A bound with more decimals than the interval is shown with its own.
  if (*h != 0 && plv_pptx_engine::bar::interval_decimals(std::abs(*h), scale_down) >
                     plv_pptx_engine::bar::interval_decimals(reference, scale_down)) {
    reference = std::abs(*h);
  }
  const Value format = plv_pptx_engine::bar::tick_format(nf ? *nf : Value(), reference);
  const auto [hx, hy] = b->drag.handle(b->drag.geometry);
  return AxisLabel{plv_pptx_engine::bar::format_number(format, *h), side, origin_x + hx * 0.75,
                   origin_y + hy * 0.75, false};
}

// The places a dragged annotation grip can go to, in overlay units. Other drags, and annotation
// drags that slide freely, give an empty list.
std::vector<SnapTarget> Active::candidates(double origin_x, double origin_y) const {
  std::vector<SnapTarget> out;
  const auto* d = std::get_if<active::Annotation>(&drag);
  if (!d) return out;
  const auto at = [&](double x, double y, bool current) {
    out.push_back(SnapTarget{origin_x + 0.75 * x, origin_y + 0.75 * y, current});
  };
  if (const auto* a = std::get_if<an::ArrowEndDrag>(&d->drag)) {
    // With ends numbered 0 and 1, `1 - end` is the end that stays put.
    const an::ArrowEnd& other = a->ends[1 - a->end];
    // Anchors and drawn points are matched by index, and the shorter list sets the limit so that
    // neither is read past its end.
    const std::size_t n = std::min(a->anchors.size(), d->drawn.size());
    for (std::size_t i = 0; i < n; ++i) {
      // The other end's anchor is no place for this one.
      if (a->anchors[i].end == other || !d->drawn[i]) continue;
      // The mark goes to the drawn point, not to the anchor, whose second coordinate was filled
      // with 0 in `annotation_drag`.
      at(d->drawn[i]->first, d->drawn[i]->second, a->anchors[i].end == a->ends[a->end]);
    }
  } else if (const auto* l = std::get_if<an::LevelAnchorDrag>(&d->drag)) {
    for (const auto& c : l->candidates) at(c.x, c.y, c.end == l->ends[l->end]);
  } else if (const auto* s = std::get_if<an::SnapDrag>(&d->drag)) {
    // The grip is stored in overlay units, while `at` expects chart pixels. With the origin at
    // 100, a grip at 130 becomes 40 here, and `at` turns it back into 130.
    const double gx = (d->grip_x - origin_x) / 0.75, gy = (d->grip_y - origin_y) / 0.75;
    for (std::size_t i = 0; i < s->positions.size(); ++i) {
      // The present position is left out here, whereas the two branches above list it and mark it
      // as current.
      if (s->current && *s->current == i) continue;
      const double v = s->positions[i].value;
      // Snap positions differ along the categories, which is y on a horizontal chart. The other
      // coordinate stays at the grip's.
      if (d->horizontal) {
        at(gx, v, false);
      } else {
        at(v, gy, false);
      }
    }
  }
  return out;
}

// Replaces the dragged bound with what the finished layout made of it, so the label and handle
// agree with the chart drawn. The bound becomes none where the layout doesn't honour a custom one.
void Active::settle_bounds(const plv_pptx_engine::seed::Laid& laid, const Value& document) {
  auto* b = std::get_if<active::Bounds>(&drag);
  if (!b) return;
  auto& d = b->drag;
  const std::string_view side = plv_pptx_handles::axis::side_name(d.geometry.side);
  const Value* axis = member(member(&document, "axes"), side);
  const Value* id = member(axis, "id");
  // Both must hold: the chart has a secondary axis, and the axis on the dragged side is the one
  // with that id. The side alone doesn't tell which range it shows.
  const bool secondary = laid.chart.secondary_axis() && id && id->is_string() &&
                         id->get_ref<const std::string&>() == "secondaryRange";
  double lo = 0, hi = 0;
  bool custom_min = false, custom_max = false;
  const bool scatter_x = laid.chart.scatter && side == "bottom";
  if (scatter_x) {
    // Without a solved range there is nothing to settle on, and the dragged bound keeps its
    // present value.
    if (!laid.solved.scatter_x) return;
    lo = laid.solved.scatter_x->min;
    hi = laid.solved.scatter_x->max;
    // The data's own span decides whether a stored bound still holds.
    const auto [data_lo, data_hi] = plv_pptx_engine::model::fitted(laid.chart, true);
    const Value* labels = member(axis, "labels");
    const auto cmin = number_at(member(labels, "customMin")),
               cmax = number_at(member(labels, "customMax"));
    // A stored bound counts only while it leaves all the data inside. With data from 5 to 80, a
    // minimum of 0 holds, but a minimum of 10 would cut data off and is treated as not set.
    custom_min = cmin && data_lo >= *cmin;
    custom_max = cmax && data_hi <= *cmax;
  } else if (secondary) {
    const auto values = plv_pptx_engine::bar::secondary_values(laid.chart);
    if (!values) return;
    lo = values->min;
    hi = values->max;
    // If no raw range is available the solved range stands in, so the tests below compare the
    // stored bounds with the limits in use.
    const auto raw =
        plv_pptx_engine::bar::secondary_raw_bounds(laid.chart).value_or(std::pair{lo, hi});
    const Value* labels = member(axis, "labels");
    // The same rule as for the scatter axis, measured against the secondary range's own raw
    // bounds.
    const auto cmin = number_at(member(labels, "customMin")),
               cmax = number_at(member(labels, "customMax"));
    custom_min = cmin && raw.first >= *cmin;
    custom_max = cmax && raw.second <= *cmax;
  } else {
    // On the main value axis `custom_bounds` has already decided which bounds count, so there is
    // no comparison with the data here.
    const auto custom = plv_pptx_engine::bar::custom_bounds(laid.chart);
    lo = laid.values.min;
    hi = laid.values.max;
    custom_min = custom.min.has_value();
    custom_max = custom.max.has_value();
  }
  // Only the dragged end is changed; the other keeps what the drag holds. Taking the smaller or
  // larger of the two keeps the ends right even if the range comes in reversed: from 100 and 0 the
  // minimum is 0.
  if (d.end == 0) {
    d.cur_min = custom_min ? std::optional<double>(std::min(lo, hi)) : std::nullopt;
  } else {
    d.cur_max = custom_max ? std::optional<double>(std::max(lo, hi)) : std::nullopt;
  }
}

// Gives the slot the legend would land in now, which may be the free one. None means that no
// legend is being dragged.
std::optional<std::uint8_t> Active::dock_position() const {
  if (const auto* d = std::get_if<active::Dock>(&drag)) return d->drag.current.slot;
  return std::nullopt;
}

}  // namespace plv_pptx_ui::overlay_handles
