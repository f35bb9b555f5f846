/*
 * Builds the draggable handles for a chart and its selection, and tells where each one sits, which
 * cursor it shows and which kind of drag it starts. The builders match the selected key against
 * placed elements or a setup and return nothing when these do not fit. Many positions are worked
 * out in chart pixels, then multiplied by 0.75 and shifted by the origin into the units of the
 * placed bounds. Handle wraps a variant, so at, cursor and drag_kind choose by the type it holds.
 * at_screen_size takes finished handles and resizes some of them by a scale factor.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "plv_pptx_engine/shaded_regions/shaded_regions.h"
#include "plv_pptx_ui/overlay/handles/handle_set.h"
#include "plv_pptx_ui/overlay/region.h"
#include "plv_pptx_ui/overlay/scatter.h"
#include "plv_pptx_ui_model/path.h"

namespace plv_pptx_ui::overlay_handles {

namespace sr = plv_pptx_engine::shaded_regions;

namespace {

// Compares exactly, with no tolerance, so the smallest shift in layout makes two places differ.
// The size test comes first because the loop indexes both lists.
bool same(const overlay_pie::PiePlace& a, const overlay_pie::PiePlace& b) {
  if (a.slices.size() != b.slices.size()) return false;
  for (std::size_t i = 0; i < a.slices.size(); ++i) {
    const auto &p = a.slices[i], &q = b.slices[i];
    if (p.index != q.index || p.start != q.start || p.end != q.end) return false;
  }
  return a.cx == b.cx && a.cy == b.cy && a.outer == b.outer && a.inner == b.inner &&
         a.max_radius == b.max_radius && a.ref_width == b.ref_width && a.ref_height == b.ref_height;
}

bool same(const overlay_textbox::Rectangles& a, const overlay_textbox::Rectangles& b) {
  return a.plot_x == b.plot_x && a.plot_y == b.plot_y && a.plot_w == b.plot_w &&
         a.plot_h == b.plot_h && a.chart_w == b.chart_w && a.chart_h == b.chart_h;
}

bool same(const std::vector<plv_pptx_engine::bar::AxisBreak>& a,
          const std::vector<plv_pptx_engine::bar::AxisBreak>& b) {
  // The form with both end iterators also compares lengths, so a list that is merely the start of
  // the other is not equal.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& p, const auto& q) {
    return p.start == q.start && p.end == q.end && p.gap == q.gap;
  });
}

bool same(const overlay_level::LevelSetup& a, const overlay_level::LevelSetup& b) {
  return same(a.breaks, b.breaks) && a.label_positions == b.label_positions &&
         a.plot_start == b.plot_start && a.plot_length == b.plot_length && a.min == b.min &&
         a.max == b.max && a.horizontal == b.horizontal;
}

// Both lists of breaks are compared, so a change in the document's breaks counts even where the
// laid-out ones match.
bool same(const overlay_break::BreakSetup& a, const overlay_break::BreakSetup& b) {
  return a.side == b.side && same(a.breaks, b.breaks) && a.doc_breaks == b.doc_breaks &&
         a.snaps == b.snaps && a.axis_start == b.axis_start && a.axis_len == b.axis_len &&
         a.cross_start == b.cross_start && a.cross_len == b.cross_len && a.min == b.min &&
         a.max == b.max && a.horizontal == b.horizontal;
}

// Keeps the middle and replaces the size: a box at x 10, 20 wide, set to width 40 moves to x 0.
Rect centred(const Rect& r, double w, double h) {
  return Rect{r.x + r.w / 2 - w / 2, r.y + r.h / 2 - h / 2, w, h};
}

std::pair<double, double> centre(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

// The selected element key, when the selection is one element.
const std::string* element_key(const std::optional<overlay_geom::Selection>& selection) {
  // A selection of several parts gives null as well. The pointer leads into the selection itself,
  // so it is valid only as long as that is.
  if (!selection) return nullptr;
  const auto* e = std::get_if<overlay_geom::Selection::Element>(&selection->value);
  return e ? &e->key : nullptr;
}

// A number in a document cell: integers and fractions alike, anything else 0.
double cell_number(const plv_json::Value& document, std::size_t row, std::size_t column) {
  // A missing row or column also reads as 0, and radius_handles then treats the bar as neither
  // positive nor negative and passes over it.
  const plv_json::Value* data = plv_json::find(document, "seriesData");
  if (!data || !data->is_array() || row >= data->size()) return 0;
  const plv_json::Value& r = (*data)[row];
  if (!r.is_array() || column >= r.size()) return 0;
  const plv_json::Value& v = r[column];
  return v.is_number() ? plv_json::as_double(v) : 0;
}

}  // namespace

namespace handle {
bool operator==(const AnnotationGrip& a, const AnnotationGrip& b) {
  return a.key == b.key && plv_pptx_engine::annotations::same_kind(a.kind, b.kind) && a.x == b.x &&
         a.y == b.y && a.horizontal == b.horizontal;
}
bool operator==(const Pie& a, const Pie& b) {
  return same(a.place, b.place) && a.slice == b.slice && a.x == b.x && a.y == b.y &&
         a.kind == b.kind;
}
bool operator==(const PieLabel& a, const PieLabel& b) {
  return same(a.place, b.place) && a.slice == b.slice && a.rect == b.rect &&
         a.centre_x == b.centre_x && a.centre_y == b.centre_y;
}
bool operator==(const TextBoxMove& a, const TextBoxMove& b) {
  return a.key == b.key && a.rect == b.rect && a.width == b.width && a.height == b.height &&
         same(a.frame, b.frame);
}
bool operator==(const TextBoxWidth& a, const TextBoxWidth& b) {
  return a.key == b.key && a.x == b.x && a.y == b.y && a.grip_width == b.grip_width &&
         a.grip_height == b.grip_height && same(a.frame, b.frame) && a.edge == b.edge;
}
bool operator==(const Level& a, const Level& b) {
  return a.id == b.id && same(a.setup, b.setup) && a.rect == b.rect && a.kind == b.kind;
}
bool operator==(const BreakEdge& a, const BreakEdge& b) {
  return same(a.setup, b.setup) && a.index == b.index && a.x == b.x && a.y == b.y &&
         a.edge == b.edge;
}
bool operator==(const BreakMove& a, const BreakMove& b) {
  return same(a.setup, b.setup) && a.index == b.index && a.band == b.band;
}
}  // namespace handle

// Box-like handles answer with their centre, the others with their own x and y. A new handle type
// without x and y members fails to compile until it gets a branch here.
std::pair<double, double> Handle::at(const Handle& h) {
  using namespace handle;
  return std::visit(
      [](const auto& v) -> std::pair<double, double> {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Gap>) {
          return {v.gap.x, v.gap.y};
        } else if constexpr (std::is_same_v<T, Dock> || std::is_same_v<T, LabelPlacement> ||
                             std::is_same_v<T, PieLabel> || std::is_same_v<T, TextBoxMove> ||
                             std::is_same_v<T, Level>) {
          return centre(v.rect);
        } else if constexpr (std::is_same_v<T, BreakMove>) {
          return centre(v.band);
        } else if constexpr (std::is_same_v<T, Region>) {
          // The hit box is used, not the grip, because a region's body has no grip.
          return centre(v.box);
        } else {
          return {v.x, v.y};
        }
      },
      h.value);
}

// Picks the resize cursor that lies along the slice's middle direction. The circle is cut into
// eight sectors, and opposite sectors share a name, so the table repeats after four.
std::string_view pie_cursor(const overlay_pie::PiePlace& place, std::uint64_t slice) {
  static constexpr std::string_view kNames[8] = {"ew", "nwse", "ns", "nesw",
                                                 "ew", "nwse", "ns", "nesw"};
  // Slices are found by their stored index, which need not be their position in the list.
  const auto it = std::find_if(place.slices.begin(), place.slices.end(),
                               [&](const overlay_pie::PlacedSlice& s) { return s.index == slice; });
  if (it == place.slices.end()) return "ns";
  constexpr double kTurn = 2 * std::numbers::pi;
  // Slice angles count from the top, the sectors from the right, hence the quarter turn taken off.
  // A slice from 0 to a quarter turn has its middle at -pi/4, which wraps to 7pi/4, falls in
  // sector 7 and gives "nesw".
  const double m = (it->start + it->end) / 2 - std::numbers::pi / 2;
  double a = std::fmod(m, kTurn);
  // fmod keeps the sign of its input, so a full turn is added and the remainder taken again to
  // land at zero or above.
  a = std::fmod(a + kTurn, kTurn);
  // This has to come before the cast below, since converting NaN or infinity to an integer is
  // undefined.
  if (!std::isfinite(a)) return "ns";
  // Half a sector is added so that each sector is centred on its direction. Angles just short of a
  // full turn then reach sector 8, which the modulo brings back to 0.
  const auto sector =
      static_cast<long long>(std::floor((a + std::numbers::pi / 8) / (std::numbers::pi / 4)));
  return kNames[((sector % 8) + 8) % 8];
}

std::string_view Handle::cursor(const Handle& h) {
  using namespace handle;
  return std::visit(
      [](const auto& v) -> std::string_view {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Gap>) {
          return v.gap.side <= 1 ? "ew" : "ns";
        } else if constexpr (std::is_same_v<T, TickInterval> || std::is_same_v<T, Bound>) {
          return v.horizontal ? "ew" : "ns";
        } else if constexpr (std::is_same_v<T, Spacing>) {
          return v.vertical ? "ns" : "ew";
        } else if constexpr (std::is_same_v<T, CornerRadius>) {
          // dx and dy point from the corner into the bar. At a top right corner they are -1 and 1,
          // the product is negative and the cursor is "nesw".
          return v.geometry.dx * v.geometry.dy > 0 ? "nwse" : "nesw";
        } else if constexpr (std::is_same_v<T, AnnotationGrip>) {
          const std::string_view kind = plv_pptx_engine::annotations::drag_kind(v.kind);
          // These two kinds turn the other way from the general annotation case below.
          if (kind == "arrow_end" || kind == "difference_label") return v.horizontal ? "ns" : "ew";
          if (kind == "level_arrow_anchor" || kind == "level_arrow_spine") return "ew";
          return v.horizontal ? "ew" : "ns";
        } else if constexpr (std::is_same_v<T, Pie>) {
          return pie_cursor(v.place, v.slice);
        } else if constexpr (std::is_same_v<T, ScatterSize>) {
          return "nwse";
        } else if constexpr (std::is_same_v<T, TextBoxWidth>) {
          return "ew";
        } else if constexpr (std::is_same_v<T, Level>) {
          // A level line moves along the value axis and its label along the line, so they get
          // opposite cursors. In a chart that is not horizontal, the line (kind 0) shows "ns" and
          // the label "ew".
          return (v.kind != 0) == v.setup.horizontal ? "ns" : "ew";
        } else if constexpr (std::is_same_v<T, BreakEdge>) {
          return v.setup.horizontal ? "ew" : "ns";
        } else if constexpr (std::is_same_v<T, Region>) {
          // Edge 4 stands for the body of a region, which asks for no cursor of its own.
          if (v.edge == 4) return "";
          return v.sideways ? "ew" : "ns";
        } else {
          return "move";  // docks, label placements, pie labels, text-box and break moves
        }
      },
      h.value);
}

// The closing branch covers regions, and a new handle type without its own branch would also be
// reported as "shaded_region", with no compile error to show it.
std::string_view Handle::drag_kind(const Handle& h) {
  using namespace handle;
  return std::visit(
      [](const auto& v) -> std::string_view {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Gap>)
          return "bar_gap";
        else if constexpr (std::is_same_v<T, TickInterval>)
          return "axis_tick_interval";
        else if constexpr (std::is_same_v<T, Bound>)
          return "axis_bounds";
        else if constexpr (std::is_same_v<T, Dock>)
          return "legend_dock";
        else if constexpr (std::is_same_v<T, LabelPlacement>)
          return "label_placement";
        else if constexpr (std::is_same_v<T, Spacing>)
          return "docked_spacing";
        else if constexpr (std::is_same_v<T, CornerRadius>)
          return "bar_corner_radius";
        else if constexpr (std::is_same_v<T, AnnotationGrip>)
          return plv_pptx_engine::annotations::drag_kind(v.kind);
        else if constexpr (std::is_same_v<T, Pie>) {
          // Kinds other than 0 and 1 all mean pulling the slice out.
          return v.kind == 0   ? "pie_inner_radius"
                 : v.kind == 1 ? "pie_outer_radius"
                               : "pie_explode";
        } else if constexpr (std::is_same_v<T, ScatterSize>)
          return "scatter_resize";
        else if constexpr (std::is_same_v<T, PieLabel>)
          return "pie_label_placement";
        else if constexpr (std::is_same_v<T, TextBoxMove>)
          return "text_box_move";
        else if constexpr (std::is_same_v<T, TextBoxWidth>)
          return "text_box_width";
        else if constexpr (std::is_same_v<T, Level>)
          return v.kind == 0 ? "level_line" : "level_line_label";
        else if constexpr (std::is_same_v<T, BreakEdge>)
          return "axis_break_edge";
        else if constexpr (std::is_same_v<T, BreakMove>)
          return "axis_break_move";
        else
          return "shaded_region";
      },
      h.value);
}

std::optional<std::uint64_t> key_number(std::string_view text) {
  return plv_pptx_ui_model::path::parse_index(text);
}

// Works only for a single selected "slice-" element whose remaining text parses as a number. Each
// handle carries its own copy of the whole place, so it does not depend on the argument
// afterwards.
std::vector<Handle> pie_handles(const std::optional<overlay_pie::PiePlace>& place,
                                const plv_json::Value& document,
                                const std::optional<overlay_geom::Selection>& selection,
                                double origin_x, double origin_y) {
  std::vector<Handle> out;
  const std::string* key = element_key(selection);
  constexpr std::string_view kPrefix = "slice-";
  if (!place || !key || !key->starts_with(kPrefix)) return out;
  const auto n = key_number(std::string_view(*key).substr(kPrefix.size()));
  if (!n) return out;
  const auto points = overlay_pie::handle_points(*place, document, *n);
  if (!points) return out;
  for (const auto& p : *points) {
    out.push_back(
        Handle{handle::Pie{*place, *n, origin_x + 0.75 * p.x, origin_y + 0.75 * p.y, p.kind}});
  }
  return out;
}

// Works from the pressed element instead of the selection: an icon or a text inside the legend
// stands for the whole legend, and the handle covers its full area. The name "legend" matters
// later, as ghost_area tells the size key from the legend by it.
std::optional<Handle> legend_press_handle(const std::vector<overlay_geom::Placed>& placed,
                                          std::string_view pressed) {
  const bool legend = pressed == "legend" ||
                      (pressed.size() > 10 &&
                       (pressed.starts_with("legendIcon-") || pressed.starts_with("legendText-")));
  if (!legend) return std::nullopt;
  const auto area = legend_area(placed);
  if (!area) return std::nullopt;
  return Handle{handle::Dock{"legend", *area}};
}

std::vector<Handle> pie_label_handles(const std::vector<overlay_geom::Placed>& placed,
                                      const std::optional<overlay_pie::PiePlace>& place,
                                      const std::optional<overlay_geom::Selection>& selection,
                                      double origin_x, double origin_y) {
  std::vector<Handle> out;
  const std::string* key = element_key(selection);
  constexpr std::string_view kPrefix = "seriesLabel-";
  if (!place || !key || !key->starts_with(kPrefix)) return out;
  const auto n = key_number(std::string_view(*key).substr(kPrefix.size()));
  if (!n) return out;
  for (const auto& e : placed) {
    if (e.id != *key) continue;
    const auto [cx, cy] = centre(e.bounds);
    // The box stays in placed units while the centre goes back to chart pixels: a centre at 160
    // with the origin at 100 is stored as 80.
    out.push_back(Handle{
        handle::PieLabel{*place, *n, e.bounds, (cx - origin_x) / 0.75, (cy - origin_y) / 0.75}});
  }
  return out;
}

// The chart type is tested besides the key, so a point-like key in another kind of chart gives no
// handle. The grip sits on the bottom right corner of the point's box.
std::vector<Handle> scatter_handles(const std::vector<overlay_geom::Placed>& placed,
                                    const plv_json::Value& document,
                                    const std::optional<overlay_geom::Selection>& selection) {
  std::vector<Handle> out;
  const std::string* key = element_key(selection);
  const plv_json::Value* type = plv_json::find(document, "chartType");
  if (!key || !overlay_scatter::is_point(*key) || !type || !type->is_string() ||
      type->get<std::string>() != "scatter") {
    return out;
  }
  for (const auto& e : placed) {
    if (e.id == *key)
      out.push_back(
          Handle{handle::ScatterSize{*key, e.bounds.x + e.bounds.w, e.bounds.y + e.bounds.h}});
  }
  return out;
}

// One handle covers all drawn pieces of the selected line or label, joined into one box. If none
// of them is placed there is no handle, even with a valid key.
std::vector<Handle> level_handles(const std::vector<overlay_geom::Placed>& placed,
                                  const std::optional<overlay_level::LevelSetup>& setup,
                                  const std::optional<overlay_geom::Selection>& selection) {
  std::vector<Handle> out;
  const std::string* key = element_key(selection);
  if (!setup || !key) return out;
  const auto of = overlay_level::of_key(*key);
  if (!of) return out;
  const auto& [id, is_label] = *of;
  // Drawn level-line elements are named by kind first, then the line's id.
  const std::string prefix =
      std::string("annotation-hll-") + (is_label ? "label-" : "line-") + id + "-";
  std::optional<Rect> box;
  for (const auto& e : placed) {
    if (!e.id.starts_with(prefix)) continue;
    const Rect& b = e.bounds;
    if (!box) {
      box = b;
      continue;
    }
    const double x1 = std::max(box->x + box->w, b.x + b.w),
                 y1 = std::max(box->y + box->h, b.y + b.h);
    box->x = std::min(box->x, b.x);
    box->y = std::min(box->y, b.y);
    box->w = x1 - box->x;
    box->h = y1 - box->y;
  }
  if (!box) return out;
  // A thin line gets room around it to be caught; a label is caught on itself.
  const double m = is_label ? 0 : 3.0;
  const Rect grown{box->x - m, box->y - m, box->w + 2 * m, box->h + 2 * m};
  out.push_back(
      Handle{handle::Level{id, *setup, grown, static_cast<std::uint8_t>(is_label ? 1 : 0)}});
  return out;
}

// During a drag the dragged pair of domain values replaces the stored ends, so the handles follow
// the pointer before the document changes. The break must still be stored in the document, or
// nothing is returned.
std::vector<Handle> break_handles(const overlay_break::BreakSetup& setup, std::uint64_t index,
                                  const std::optional<std::pair<double, double>>& dragged,
                                  double origin_x, double origin_y) {
  std::vector<Handle> out;
  const auto marks = setup.opened_at(index, dragged);
  const overlay_break::DocBreak* stored = setup.doc_break(index);
  if (!marks || !stored) return out;
  const auto [from, to] = dragged ? *dragged : std::pair{stored->domain_start, stored->domain_end};
  // The start of the break may lie beyond its end on screen, depending on the direction of the
  // axis, so the two positions are put in order to keep the band's size from going negative.
  const double t = setup.y_of(from), u = setup.y_of(to);
  const double lo = std::min(t, u), hi = std::max(t, u);
  const double c0 = setup.cross_start, c1 = setup.cross_start + setup.cross_len;
  // The band covers the break along the axis and the full extent across it; a horizontal axis puts
  // the break span in x, otherwise it goes in y.
  const Rect band =
      setup.horizontal ? Rect{lo, c0, hi - lo, c1 - c0} : Rect{c0, lo, c1 - c0, hi - lo};
  // The edge number is also the index into the marks' handles, so the two orders must agree. The
  // edges go in ahead of the band, and a search from the front meets them first.
  for (std::uint8_t edge = 0; edge < 2; ++edge) {
    const auto& p = marks->handles[edge];
    out.push_back(Handle{
        handle::BreakEdge{setup, index, origin_x + 0.75 * p.x, origin_y + 0.75 * p.y, edge}});
  }
  out.push_back(Handle{handle::BreakMove{
      setup, index,
      Rect{origin_x + 0.75 * band.x, origin_y + 0.75 * band.y, 0.75 * band.w, 0.75 * band.h}}});
  return out;
}

std::vector<Handle> radius_handles(const std::vector<overlay_geom::Placed>& placed,
                                   const std::vector<std::string>& selected,
                                   const plv_json::Value& document, double origin_x,
                                   double origin_y) {
  std::vector<Handle> out;
  const plv_json::Value* o = plv_json::find(document, "orientation");
  const bool horizontal = o && o->is_string() && o->get<std::string>() == "horizontal";
  const plv_json::Value* rv = plv_json::find_path(document, {"bar", "cornerRadius"});
  // A missing or non-numeric radius counts as 0; the grip still gets an inset below.
  const double r = rv && rv->is_number() ? plv_json::as_double(*rv) : 0;

  // The handle of a selected bar sits on the outermost segment of its stack
  // on each side of zero: the segments of its category that stand across
  // the same span (the whole stack of a stacked chart, the bar alone of a
  // clustered one), the greatest series winning (a later one among equals).
  // Values are read from the bar's own cell, row series + 1, column
  // category + 1.
  auto across = [&](const overlay_geom::Placed& e) {
    return horizontal ? std::pair{e.bounds.y, e.bounds.y + e.bounds.h}
                      : std::pair{e.bounds.x, e.bounds.x + e.bounds.w};
  };
  std::vector<const overlay_geom::Placed*> chosen;
  for (const auto& picked : placed) {
    // A bar without a category or series is not considered, because its cell could not be found.
    if (!picked.category || !picked.series || !picked.id.starts_with("segment-") ||
        std::find(selected.begin(), selected.end(), picked.id) == selected.end())
      continue;
    const auto [a0, a1] = across(picked);
    // Both signs are tried for each selected bar, so a stack with values on both sides of zero can
    // yield two handles.
    for (const bool positive : {true, false}) {
      const overlay_geom::Placed* top = nullptr;
      for (const auto& e : placed) {
        // The selected bar has a category, so equality here also proves that e.category holds a
        // value, which the cell lookup below relies on.
        if (e.category != picked.category || !e.id.starts_with("segment-")) continue;
        const auto [b0, b1] = across(e);
        // Side by side bars may touch or overlap a little: a stack's
        // segments share most of their span.
        if (!(std::min(a1, b1) - std::max(a0, b0) > 0.5 * std::min(a1 - a0, b1 - b0))) continue;
        const double v = cell_number(document, std::size_t{e.series.value_or(0)} + 1,
                                     std::size_t{*e.category} + 1);
        // Cells holding zero or no number fail both tests and never carry the handle.
        if (positive ? !(v > 0) : !(v < 0)) continue;
        // A segment without a series ranks below series 0, so a real series beats it.
        const auto rank = [](const overlay_geom::Placed* p) {
          return p->series ? long{*p->series} : -1L;
        };
        if (!top || rank(&e) >= rank(top)) top = &e;
      }
      if (!top) continue;
      // Selecting several segments of one stack leads to the same outermost segment each time; it
      // is kept once.
      if (std::none_of(chosen.begin(), chosen.end(),
                       [&](const auto* c) { return c->id == top->id; }))
        chosen.push_back(top);
    }
  }
  // Puts the handles in category order, then series order, whatever order the elements were placed
  // in.
  std::stable_sort(chosen.begin(), chosen.end(), [](const auto* x, const auto* y) {
    return std::pair{*x->category, x->series.value_or(0)} <
           std::pair{*y->category, y->series.value_or(0)};
  });
  for (const overlay_geom::Placed* bar : chosen) {
    const double v = cell_number(document, std::size_t{bar->series.value_or(0)} + 1,
                                 std::size_t{*bar->category} + 1);
    const bool positive = v > 0;
    const double x0 = (bar->bounds.x - origin_x) / 0.75, y0 = (bar->bounds.y - origin_y) / 0.75;
    const double w = bar->bounds.w / 0.75, h = bar->bounds.h / 0.75;
    // A bar with no width or height has no corner to hold; written this way the test rejects NaN
    // sizes as well.
    if (!(w > 0) || !(h > 0)) continue;
    // The inset follows the radius but is at least 6 and never goes past the middle of the bar. In
    // a 40 by 30 bar, a radius of 2 gives 6 and a radius of 50 gives 15; a bar only 8 high caps it
    // at 4.
    const double d = std::min({std::max(std::min({r, w / 2, h / 2}), 6.0), w / 2, h / 2});
    double cx = 0, cy = 0;
    // The grip goes to the end away from zero: the top right corner of an upright positive bar,
    // the bottom right of a negative one. Horizontal bars use their top edge, on the right for
    // positive values and on the left for negative ones.
    if (!horizontal) {
      cx = x0 + w;
      cy = positive ? y0 : y0 + h;
    } else {
      cy = y0;
      cx = positive ? x0 + w : x0;
    }
    // The signs point from the corner into the bar, so the inset below moves the grip inwards.
    const double dx = cx > x0 + w / 2 ? -1 : 1;
    const double dy = cy > y0 + h / 2 ? -1 : 1;
    const double px = cx + d * dx, py = cy + d * dy;
    // Two sets of coordinates are stored: the handle's own position in placed units, and px and py
    // in chart pixels within the radius geometry.
    out.push_back(Handle{handle::CornerRadius{
        origin_x + 0.75 * px, origin_y + 0.75 * py,
        plv_pptx_handles::bar::RadiusHandle{px, py, dx, dy, 3.0}, bar->series.value_or(0)}});
  }
  return out;
}

// Regions with a geometry get a body handle whether selected or not, but edge handles are made
// only for selected ones. Without axes there is nothing to place them on and the list is empty.
std::vector<Handle> region_handles(const plv_json::Value& document,
                                   const std::optional<sr::RegionAxes>& axes,
                                   const std::optional<overlay_geom::Selection>& selection,
                                   double origin_x, double origin_y) {
  std::vector<Handle> edges, bodies;
  if (!axes) return edges;
  std::vector<std::string> ids;
  const auto add_id = [&](const overlay_geom::Selection& s) {
    const auto* e = std::get_if<overlay_geom::Selection::Element>(&s.value);
    if (!e) return;
    const auto id = sr::region_id_of(e->key);
    // Drops only repeats that follow each other. A repeat further on does no harm, because the
    // list is used just to ask whether an id is present.
    if (id && (ids.empty() || ids.back() != *id)) ids.emplace_back(*id);
  };
  if (selection) {
    if (const auto* parts = std::get_if<overlay_geom::Selection::Parts>(&selection->value)) {
      for (const auto& entry : parts->entries) add_id(entry);
    } else {
      add_id(*selection);
    }
  }
  // Turns two corners in chart pixels into a box in placed units: with the origin at 10, x from 20
  // to 60 becomes x 25, width 30.
  const auto to_pt = [&](const std::array<double, 4>& c) {
    return Rect{origin_x + 0.75 * c[0], origin_y + 0.75 * c[1], 0.75 * (c[2] - c[0]),
                0.75 * (c[3] - c[1])};
  };
  for (const auto& [id, region] : sr::regions(document)) {
    const auto g = sr::RegionAxes::geometry(*axes, region);
    if (!g) continue;
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) {
      for (const auto& e : overlay_region::edges(*axes, region)) {
        edges.push_back(
            Handle{handle::Region{to_pt(e.grip), id, to_pt(e.hit), e.vertical, e.edge}});
      }
    }
    // A body has no grip and carries edge number 4, which is how cursor and at_screen_size tell it
    // from an edge.
    bodies.push_back(
        Handle{handle::Region{std::nullopt, id, to_pt({g->x0, g->y0, g->x1, g->y1}), false, 4}});
  }
  // Bodies go behind the edges of all regions, so a search from the front finds an edge before a
  // body that lies under it.
  edges.insert(edges.end(), std::make_move_iterator(bodies.begin()),
               std::make_move_iterator(bodies.end()));
  return edges;
}

// Changes only tick interval, text box width and region edge handles, and passes the others
// through as they came. The factor s multiplies sizes and distances, so a smaller s draws the
// grips closer in.
std::vector<Handle> at_screen_size(std::vector<Handle> handles,
                                   const std::optional<ValueAxis>& axis, double chart_left,
                                   double chart_top, double s) {
  std::vector<std::pair<std::string, Rect>> boxes;
  // The text box rectangles are gathered beforehand, so a width handle finds its box wherever the
  // move handle stands in the list.
  for (const auto& h : handles) {
    if (const auto* m = std::get_if<handle::TextBoxMove>(&h.value))
      boxes.emplace_back(m->key, m->rect);
  }
  for (auto& h : handles) {
    if (auto* t = std::get_if<handle::TickInterval>(&h.value)) {
      if (!axis) continue;
      // Pulled toward the axis line so the grip keeps its distance from it on screen.
      const double j = s * 1.25 / 1.5;
      // k is the axis line in placed units, and only the distance across the line changes. With s
      // = 0.6, j is 0.5, so a grip 20 away from the line ends up 10 away.
      if (t->horizontal) {
        const double k = chart_top + axis->geometry.line_y * 0.75;
        t->y = k + j * (t->y - k);
      } else {
        const double k = chart_left + axis->geometry.line_x * 0.75;
        t->x = k + j * (t->x - k);
      }
    } else if (auto* w = std::get_if<handle::TextBoxWidth>(&h.value)) {
      const auto box = std::find_if(boxes.begin(), boxes.end(),
                                    [&](const auto& b) { return b.first == w->key; });
      // A width handle without a move handle of the same key has no box to measure from and keeps
      // its place.
      if (box == boxes.end()) continue;
      // Odd edge numbers belong to the left side of the box and even ones to the right. A grip 8
      // outside the right side at s = 0.5 moves to 4 outside it.
      const double e = w->edge % 2 == 1 ? box->second.x : box->second.x + box->second.w;
      w->x = e + (w->x - e) * s;
    } else if (auto* r = std::get_if<handle::Region>(&h.value)) {
      // Bodies end here and keep their full size, since they cover the region itself.
      if (!r->grip) continue;
      Rect& g = *r->grip;
      if (r->sideways) {
        // The hit box is scaled only across the edge, so its length still matches the region when
        // the grip is sized from it.
        r->box = centred(r->box, r->box.w * s, r->box.h);
        // The grip's length follows s but takes up at most 80 percent of the edge: at s = 1 an
        // edge 10 long gets a grip of 8, not 18.
        g = centred(g, g.w * s, std::min(18 * s, 0.8 * r->box.h));
      } else {
        r->box = centred(r->box, r->box.w, r->box.h * s);
        g = centred(g, std::min(18 * s, 0.8 * r->box.w), g.h * s);
      }
    }
  }
  return handles;
}

}  // namespace plv_pptx_ui::overlay_handles
