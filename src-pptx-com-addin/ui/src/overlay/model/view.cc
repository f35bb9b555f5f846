/*
 * Turns a document's text into a laid-out Chart on the slide, then answers questions about its
 * geometry. build_chart parses and lays out the document, adjusts the hit boxes with the live
 * measurer, and derives the setups for handles from the solved layout. Chart's methods look things
 * up in those results by element id; View's methods convert between slide points and pixels.
 * opened() fills opened_cache on a const Chart under opened_lock, so the copy and move members are
 * written by hand to deal with that lock.
 */
#include "plv_pptx_ui/overlay/model/view.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "plv_pptx_engine/chart/scene_paths.h"
#include "plv_pptx_engine/scale_link/scale_link.h"
#include "plv_pptx_engine/scatter/size_key.h"
#include "plv_pptx_engine/shaded_regions/geometry.h"
#include "plv_pptx_engine/text/measure.h"
#include "plv_pptx_ui/overlay/break.h"
#include "plv_pptx_ui/overlay/level.h"
#include "plv_pptx_ui/overlay/pie.h"
#include "plv_pptx_ui/overlay/shadow_axis.h"
#include "plv_pptx_ui/plan.h"
#include "plv_pptx_ui/platform.h"
#include "text_prefix.h"

namespace plv_pptx_ui::overlay_model {

using plv_pptx_scene::ElementKind;

namespace {

// Empty both for a missing path and for a value of another type, so a number stored as a string
// counts as absent.
std::optional<double> number_at(const plv_json::Value& doc, std::string_view path) {
  const plv_json::Value* v = plv_pptx_engine::chart::get_path(doc, path);
  if (v && v->is_number()) return plv_json::as_double(*v);
  return std::nullopt;
}

// A title, subtitle, footnote or axis title is laid out in a box as long as
// its wrap width, but the user sees only its lines of text: it is hit only in the
// box they fill (as wide as the widest line, where the alignment puts it),
// so a press beside the text is on what lies there. Its placed box, which
// its outline, toolbar and handles follow, stays as laid out, as does the
// hit box without a live measurer.
void narrow_to_text(std::vector<overlay_geom::Placed>& placed, const plv_pptx_scene::Scene& scene,
                    platform::Platform* platform) {
  if (!platform) return;
  for (const auto& e : scene.elements) {
    if (e.kind != ElementKind::Title && e.kind != ElementKind::Subtitle &&
        e.kind != ElementKind::Footnote && e.kind != ElementKind::AxisTitle)
      continue;
    // The measuring below dereferences the size and the wrap width unchecked, so an element
    // lacking either must be dropped here.
    if (!e.visible || !e.text || !e.text->wrap_pt || !e.text->size_pt || e.text->content.empty())
      continue;
    // An axis title beside the plot is turned a quarter: its lines run
    // along the box's height, from the bottom when turned left.
    const double turn = e.text->rotation.value_or(0);
    // The angle is compared with a small tolerance. At any angle but 0, -90 and 90 the lines fill
    // no upright part of the box, so the hit box is left alone.
    const bool up = std::abs(turn + 90) < 1e-6, down = std::abs(turn - 90) < 1e-6;
    if (turn != 0 && !up && !down) continue;
    const auto at =
        std::find_if(placed.begin(), placed.end(), [&](const auto& p) { return p.id == e.id; });
    if (at == placed.end()) continue;
    // Stays empty without a measurer or when wrapping gives no Wrapped result, and the element
    // then keeps its whole box. The callback hands its result out through this variable.
    std::optional<double> width;
    platform->with_measure([&](const plv_pptx_engine::document::Measurements&,
                               plv_pptx_engine::text::MeasureText* measurer) {
      if (!measurer) return;
      const plv_pptx_engine::text::Font font = plv_pptx_engine::text::written_font(
          {e.text->font_family.value_or("Arial"), *e.text->size_pt, e.text->bold.value_or(false),
           e.text->italic.value_or(false)},
          *measurer);
      const auto wrapped = measurer->wrap(e.text->content, font, *e.text->wrap_pt);
      if (const auto* w = std::get_if<plv_pptx_engine::text::Wrapped>(&wrapped)) width = w->width;
    });
    if (!width || !std::isfinite(*width) || *width <= 0) continue;
    const double length = up || down ? at->bounds.h : at->bounds.w;
    // A point on each side, for the letters' own overhang.
    const double w = std::min(length, *width + 2);
    const std::string align = e.text->align.value_or("left");
    // In a 200 pt box with an 80 pt widest line, w is 82 and spare is 118: centred text starts 59
    // in, right-aligned text 118 in. Since w is capped at the box's length, spare cannot go
    // negative.
    const double spare = length - w;
    // How far the lines start from the box's top or left edge.
    double from = align == "center" ? spare / 2 : align == "right" ? spare : 0;
    // Text turned left begins at the bottom edge, so its offset from the top is what remains: with
    // a spare of 118, left-aligned text gets 118 and ends flush with the bottom.
    if (up) from = spare - from;
    plv_pptx_scene::Rect box = at->bounds;
    if (up || down) {
      box.y += from;
      box.h = w;
    } else {
      box.x += from;
      box.w = w;
    }
    at->text_box = box;
  }
}

// A data or total label drawn on a ground of its own is seen as that
// ground: PowerPoint sets the label's text in a box as tall as the measured
// line, centred on the label and aligned as the label is, and paints the
// ground over that whole box, which can reach past the label's laid-out
// box. A press anywhere on the ground is on the label; without a live
// measurer the laid-out box is the hit box.
void widen_to_ground(std::vector<overlay_geom::Placed>& placed, const plv_pptx_scene::Scene& scene,
                     platform::Platform* platform) {
  if (!platform) return;
  for (const auto& e : scene.elements) {
    if (e.kind != ElementKind::Total && e.kind != ElementKind::DataLabel) continue;
    // A label counts as having a ground when it has both a fill and a corner radius above zero.
    // Turned labels are left out, because the arithmetic below takes the text as upright.
    if (!e.visible || !e.text || !e.fill || !e.corner_pt || *e.corner_pt <= 0 ||
        e.text->content.empty() || e.text->rotation.value_or(0) != 0)
      continue;
    const auto at =
        std::find_if(placed.begin(), placed.end(), [&](const auto& p) { return p.id == e.id; });
    if (at == placed.end()) continue;
    std::optional<plv_pptx_engine::text::TextBox> box;
    platform->with_measure([&](const plv_pptx_engine::document::Measurements&,
                               plv_pptx_engine::text::MeasureText* measurer) {
      if (!measurer) return;
      std::string family = e.text->font_family.value_or("Arial");
      // A theme token is not passed on as a family name; Arial is measured in its place.
      if (plv_pptx_engine::text::is_theme_token(family)) family = "Arial";
      const plv_pptx_engine::text::Font font = plv_pptx_engine::text::written_font(
          {family, e.text->size_pt.value_or(12), e.text->bold.value_or(false),
           e.text->italic.value_or(false)},
          *measurer);
      const auto measured = measurer->measure(e.text->content, font);
      if (const auto* b = std::get_if<plv_pptx_engine::text::TextBox>(&measured)) box = *b;
    });
    // A failed or empty measurement leaves the laid-out box as the hit box.
    if (!box || !std::isfinite(box->width) || !std::isfinite(box->height) || box->width <= 0 ||
        box->height <= 0)
      continue;
    const auto& b = at->bounds;
    const std::string align = e.text->align.value_or("left");
    // The ground keeps the label's aligned edge and overflows on the other side. For a label at x
    // 100, 30 wide, with a ground 40 wide, x is 100 when left-aligned, 95 when centred and 90 when
    // right-aligned.
    const double x = align == "center"  ? b.x + (b.w - box->width) / 2
                     : align == "right" ? b.x + b.w - box->width
                                        : b.x;
    const double y = b.y + (b.h - box->height) / 2;
    // The hit box is the union of the label and its ground, so it never gets smaller than the
    // label. In the centred case above it runs from 95 to 135.
    const double left = std::min(b.x, x), top = std::min(b.y, y);
    const double right = std::max(b.x + b.w, x + box->width);
    const double bottom = std::max(b.y + b.h, y + box->height);
    at->text_box = plv_pptx_scene::Rect{left, top, right - left, bottom - top};
  }
}

}  // namespace

// Members are carried over one by one, and one that is not listed starts at its default in the
// copy. The setups behind shared pointers are shared with the source, not duplicated.
Chart::Chart(const Chart& o)
    : text_box_frame(o.text_box_frame),
      label_cap(o.label_cap),
      paddings(o.paddings),
      value_axis(o.value_axis),
      second_axis(o.second_axis),
      legend(o.legend),
      size_key(o.size_key),
      key(o.key),
      text(o.text),
      placed(o.placed),
      series_on_secondary(o.series_on_secondary),
      spacing(o.spacing),
      labels(o.labels),
      annotations(o.annotations),
      pie(o.pie),
      level(o.level),
      breaks(o.breaks),
      document(o.document),
      outlines(o.outlines),
      arrow_groups(o.arrow_groups),
      x(o.x),
      y(o.y),
      bar_padding(o.bar_padding),
      region_axes(o.region_axes),
      scene(o.scene),
      opened_platform(o.opened_platform) {
  // Another thread may be inside the source's opened(), so its cache is read under its lock. That
  // is why the cache is assigned in the body and not in the initializer list.
  std::lock_guard lock(o.opened_lock);
  opened_cache = o.opened_cache;
}

// Copies first and then moves the copy in, so an exception while copying leaves this chart
// unchanged. The source's lock is released before this chart's own is taken, so the two are never
// held together.
Chart& Chart::operator=(const Chart& o) {
  if (this != &o) {
    Chart copy(o);
    *this = std::move(copy);
  }
  return *this;
}

// Takes the source's cache without its lock, so no other thread may be using the source during a
// move.
Chart::Chart(Chart&& o) noexcept
    : text_box_frame(std::move(o.text_box_frame)),
      label_cap(o.label_cap),
      paddings(o.paddings),
      value_axis(std::move(o.value_axis)),
      second_axis(std::move(o.second_axis)),
      legend(std::move(o.legend)),
      size_key(std::move(o.size_key)),
      key(std::move(o.key)),
      text(std::move(o.text)),
      placed(std::move(o.placed)),
      series_on_secondary(std::move(o.series_on_secondary)),
      spacing(std::move(o.spacing)),
      labels(std::move(o.labels)),
      annotations(std::move(o.annotations)),
      pie(std::move(o.pie)),
      level(std::move(o.level)),
      breaks(std::move(o.breaks)),
      document(std::move(o.document)),
      outlines(std::move(o.outlines)),
      arrow_groups(std::move(o.arrow_groups)),
      x(o.x),
      y(o.y),
      bar_padding(o.bar_padding),
      region_axes(std::move(o.region_axes)),
      scene(std::move(o.scene)),
      opened_platform(o.opened_platform),
      opened_cache(std::move(o.opened_cache)) {}

// Without the check for self-assignment, the members would be moved onto themselves and could end
// up empty.
Chart& Chart::operator=(Chart&& o) noexcept {
  if (this == &o) return *this;
  text_box_frame = std::move(o.text_box_frame);
  label_cap = o.label_cap;
  paddings = o.paddings;
  value_axis = std::move(o.value_axis);
  second_axis = std::move(o.second_axis);
  legend = std::move(o.legend);
  size_key = std::move(o.size_key);
  key = std::move(o.key);
  text = std::move(o.text);
  placed = std::move(o.placed);
  series_on_secondary = std::move(o.series_on_secondary);
  spacing = std::move(o.spacing);
  labels = std::move(o.labels);
  annotations = std::move(o.annotations);
  pie = std::move(o.pie);
  level = std::move(o.level);
  breaks = std::move(o.breaks);
  document = std::move(o.document);
  outlines = std::move(o.outlines);
  arrow_groups = std::move(o.arrow_groups);
  x = o.x;
  y = o.y;
  bar_padding = o.bar_padding;
  region_axes = std::move(o.region_axes);
  scene = std::move(o.scene);
  opened_platform = o.opened_platform;
  // Guards this chart's cache against a concurrent opened(); the source's lock is not taken.
  std::lock_guard lock(opened_lock);
  opened_cache = std::move(o.opened_cache);
  return *this;
}

Chart::~Chart() = default;

// Returns kDamagedDocument when the text does not parse and kUnsupportedChart when it parses but
// cannot be laid out. The text is read by the parser first and moved into the chart only near the
// end.
std::variant<Chart, std::string_view> build_chart(std::string key, std::string text, double x,
                                                  double y, platform::Platform* platform) {
  auto parsed = plv_json::parse(text);
  if (!std::holds_alternative<plv_json::Value>(parsed)) return kDamagedDocument;
  Chart chart;
  chart.document = std::get<plv_json::Value>(std::move(parsed));
  // The time kept in laid_ms covers the layout call alone, without the parsing before it or the
  // setups after it.
  const double laying = platform::now_ms(platform);
  auto laid_out = platform::layout(platform, chart.document);
  if (!std::holds_alternative<plv_pptx_scene::Scene>(laid_out)) return kUnsupportedChart;
  chart.laid_ms = platform::now_ms(platform) - laying;
  auto scene = std::make_shared<const plv_pptx_scene::Scene>(
      std::get<plv_pptx_scene::Scene>(std::move(laid_out)));

  chart.bar_padding = number_at(chart.document, "bar.padding").value_or(0);
  // Placing comes first because the two passes after it find their entries in this list by id.
  // They handle different element kinds, so their own order does not matter.
  chart.placed = overlay_geom::place(*scene, x, y);
  narrow_to_text(chart.placed, *scene, platform);
  widen_to_ground(chart.placed, *scene, platform);

  for (const auto& e : scene->elements) {
    // An id starting with "axisLine-" qualifies whatever its kind, so axis lines keep an outline
    // although the Axis kind is excluded.
    const bool eligible = starts_with(e.id, "axisLine-") ||
                          (e.kind != ElementKind::PlotArea && e.kind != ElementKind::Segment &&
                           e.kind != ElementKind::Axis && e.kind != ElementKind::Legend);
    // Points get an outline even when they are not visible. An element for which shape() returns
    // nothing gets no entry, and look() falls back to a plain box when it is given no shape.
    if ((e.visible || e.kind == ElementKind::Point) && eligible) {
      if (auto shape = overlay_outline::shape(e, x, y))
        chart.outlines.insert_or_assign(e.id, std::move(*shape));
    }
    if (e.visible && e.kind == ElementKind::Annotation && e.key)
      chart.arrow_groups.insert_or_assign(e.id, *e.key);
  }

  std::uint64_t total = 0, shown = 0;
  for (const auto& e : scene->elements) {
    if (!starts_with(e.id, "dataLabel-")) continue;
    ++total;
    if (e.visible) ++shown;
  }
  // From 201 data labels on, hidden ones are reported as a cap: 250 labels with 200 visible give
  // {200, 250}. With 200 labels or fewer, or none hidden, the plan's own limit is asked instead.
  if (total >= 201 && shown < total) {
    chart.label_cap = std::pair{shown, total};
  } else {
    // These are views into the strings of chart.placed, so they must not be read once the erase
    // below has moved or removed entries.
    std::vector<std::string_view> ids;
    ids.reserve(chart.placed.size());
    for (const auto& p : chart.placed) ids.push_back(p.id);
    if (auto out = plan::left_out(ids)) {
      // Entries are removed before the setups are built, so the setups do not see them either.
      std::erase_if(chart.placed, [&](const overlay_geom::Placed& p) {
        return plan::is_left_out(out->ids, p.id);
      });
      chart.label_cap = std::pair<std::uint64_t, std::uint64_t>{out->shown, out->total};
    }
  }

  // Without a solved layout the chart is still returned, just with the setups of this block left
  // empty. Callers have to allow for a missing value axis, legend, breaks and so on.
  if (auto laid = platform::solved(platform, chart.document)) {
    // The list with ghost lines serves the setups only; chart.placed is not replaced by it.
    const auto setup_placed = overlay_shadow_axis::with_ghost_lines(
        *scene, chart.placed, overlay_shadow_axis::value_sides(chart.document), x, y);
    const overlay_handles::LayoutFn layout =
        overlay_handles::view_layout(chart.document, *scene, platform);
    const overlay_handles::SetupInputs in{
        chart.document, *laid, setup_placed, layout, platform, x, y};
    chart.value_axis = overlay_handles::value_axis(in);
    chart.second_axis = overlay_handles::secondary_axis(in);
    // A scatter chart's x axis shares the slot of the secondary axis, so a filled second_axis does
    // not by itself mean that series are drawn against it. axis_for checks the axis id for this
    // reason.
    if (!chart.second_axis) chart.second_axis = overlay_handles::scatter_x_axis(in);
    // Holds 1 or 0 by series index. Without a combo the list stays empty, and axis_for then counts
    // no series as secondary.
    if (laid->chart.combo) {
      for (bool s : laid->chart.combo->secondary) chart.series_on_secondary.push_back(s ? 1 : 0);
    }
    chart.legend = overlay_handles::legend_setup(chart.document, *laid, setup_placed);
    if (auto box = platform::size_key_origin(platform, *laid)) {
      chart.size_key = overlay_handles::size_key_setup(
          chart.document, *laid, overlay_handles::KeyOrigin{box->x, box->y, box->w, box->h});
    }
    chart.labels = overlay_handles::label_setup(chart.document, *laid, setup_placed, layout);
    chart.spacing = overlay_spacing::spacing_setups(chart.document, *laid);
    if (auto annotations = platform::annotation_setup(platform, *laid))
      chart.annotations =
          std::make_shared<const overlay_handles::AnnotationSetup>(std::move(*annotations));
    if (auto pie = platform::pie_place(platform, *laid))
      chart.pie = std::make_shared<const overlay_pie::PiePlace>(std::move(*pie));
    if (auto level = overlay_level::setup(*laid))
      chart.level = std::make_shared<const overlay_level::LevelSetup>(std::move(*level));
    if (auto breaks = overlay_break::setup(*laid, setup_placed, x, y))
      chart.breaks = std::make_shared<const overlay_break::BreakSetup>(std::move(*breaks));
    if (auto axes = plv_pptx_engine::shaded_regions::RegionAxes::of(*laid))
      chart.region_axes =
          std::make_shared<const plv_pptx_engine::shaded_regions::RegionAxes>(std::move(*axes));
    const auto& plot = laid->solved.plot;
    chart.text_box_frame = TextBoxFrame{
        plot.x, plot.y, plot.w, plot.h, laid->chart.canvas_width, laid->chart.canvas_height};
  }

  // Distances from the scene's edges to the plot area, in the order left, top, right, bottom. A
  // 400 by 300 scene with a 320 by 240 plot at (40, 20) gives {40, 20, 40, 40}. Only the first
  // plot area is looked at, even if it is empty, and a chart with a pie setup gets none.
  if (!chart.pie) {
    for (const auto& e : scene->elements) {
      if (e.kind != ElementKind::PlotArea) continue;
      if (e.bounds.w > 0 && e.bounds.h > 0) {
        chart.paddings =
            std::array<double, 4>{e.bounds.x, e.bounds.y, scene->width - e.bounds.x - e.bounds.w,
                                  scene->height - e.bounds.y - e.bounds.h};
      }
      break;
    }
  }
  chart.key = std::move(key);
  chart.text = std::move(text);
  chart.x = x;
  chart.y = y;
  chart.scene = std::move(scene);
  // opened() lays out through this pointer later, so the platform has to outlive the chart and its
  // copies.
  chart.opened_platform = platform;
  return chart;
}

std::optional<Frame> Chart::frame() const {
  for (const auto& p : placed) {
    if (p.id == "frame") return p.bounds;
  }
  return std::nullopt;
}

// The primary side comes first; the second follows only when second_axis is filled.
std::vector<std::string> Chart::value_sides() const {
  std::vector<std::string> sides{overlay_handles::value_side(document)};
  if (second_axis) sides.push_back(second_axis->side);
  return sides;
}

// The result points into this chart, so it must not be kept beyond the chart or past a change to
// it. It is null when the chart has no value axis to fall back on.
const overlay_handles::ValueAxis* Chart::axis_for(
    const std::optional<overlay_geom::Selection>& selection) const {
  const overlay_handles::ValueAxis* primary = value_axis ? &*value_axis : nullptr;
  if (!selection || !second_axis) return primary;
  if (const auto* axis = std::get_if<overlay_geom::Selection::Axis>(&selection->value)) {
    if (axis->side == second_axis->side) return &*second_axis;
  }
  // Only an axis whose id is "secondaryRange" can be picked through its series. Any other second
  // axis is returned only when it is itself selected.
  const plv_json::Value* id = plv_json::find_path(document, {"axes", second_axis->side, "id"});
  if (id && id->is_string() && id->get_ref<const std::string&>() == "secondaryRange") {
    // Every series the selection names must be drawn against the secondary axis.
    std::vector<std::uint32_t> series;
    bool known = true;
    // A lambda cannot call itself by name, so it receives itself as a parameter. This flattens
    // nested multi-selections into one list of series.
    auto collect = [&](const overlay_geom::Selection& s, auto& self) -> void {
      if (const auto* one = std::get_if<overlay_geom::Selection::Series>(&s.value)) {
        series.push_back(one->index);
      } else if (const auto* e = std::get_if<overlay_geom::Selection::Element>(&s.value)) {
        auto it = std::find_if(placed.begin(), placed.end(),
                               [&](const auto& p) { return p.id == e->key; });
        // One entry without a series, such as a title, makes the whole selection unknown, and the
        // primary axis is used.
        if (it == placed.end() || !it->series) {
          known = false;
        } else {
          series.push_back(*it->series);
        }
      } else if (const auto* parts = std::get_if<overlay_geom::Selection::Parts>(&s.value)) {
        for (const auto& entry : parts->entries) self(entry, self);
      } else {
        known = false;
      }
    };
    collect(*selection, collect);
    // all_of is true for an empty list, hence the separate check. With series_on_secondary {0, 1,
    // 1}, selecting series 1 and 2 gives the second axis, while 0 and 2 give the primary. An index
    // past the end counts as primary.
    const bool all_secondary =
        known && !series.empty() && std::all_of(series.begin(), series.end(), [&](std::uint32_t i) {
          return i < series_on_secondary.size() && (series_on_secondary[i] & 1);
        });
    if (all_secondary) return &*second_axis;
  }
  return primary;
}

// Lays the chart out again without the break that the key names. Null when the chart has no
// breaks, the key names none, or the new layout fails.
std::shared_ptr<const Opened> Chart::opened(std::string_view key) const {
  if (!breaks) return nullptr;
  const auto b = overlay_break::of_key(key, *breaks);
  if (!b) return nullptr;
  // Held through the whole layout, so threads asking at once do not repeat the work. The cache has
  // one slot: asking for break 0, then 1, then 0 again lays out three times.
  std::lock_guard lock(opened_lock);
  if (opened_cache && opened_cache->index == *b) return opened_cache;
  const plv_json::Value without = overlay_break::without_break(document, breaks->side, *b);
  auto laid_out = platform::layout(opened_platform, without);
  auto solved = platform::solved(opened_platform, without);
  auto* scene_without = std::get_if<plv_pptx_scene::Scene>(&laid_out);
  // A failure is not cached, so the next call tries again.
  if (!scene_without || !solved) return nullptr;
  auto opened = std::make_shared<Opened>();
  // The placed list is needed by the setup below and is read from the scene, so it is filled
  // before the scene is moved away.
  opened->placed = overlay_geom::place(*scene_without, x, y);
  opened->setup = std::make_shared<const overlay_break::BreakSetup>(
      overlay_break::unbroken_setup(*solved, opened->placed, *breaks, x, y));
  opened->scene = std::move(*scene_without);
  opened->index = *b;
  opened_cache = opened;
  return opened;
}

// Takes the smallest x and the smallest y over the primary side's labels, which may come from
// different labels: (10, 50) and (14, 20) give (10, 20). Without labels the frame's corner serves,
// and an unlinked chart has no mark.
std::optional<SlidePoint> Chart::link_mark_at() const {
  if (!plv_pptx_engine::scale_link::link_id(document)) return std::nullopt;
  const auto side = plv_pptx_engine::scale_link::primary_side(document);
  if (!side) return std::nullopt;
  // The closing dash keeps a longer side name with the same start from matching.
  const std::string prefix = "axisLabel-" + *side + "-";
  double left = std::numeric_limits<double>::infinity(), top = left;
  bool any = false;
  for (const auto& p : placed) {
    if (!starts_with(p.id, prefix)) continue;
    any = true;
    left = std::min(left, p.bounds.x);
    top = std::min(top, p.bounds.y);
  }
  if (any) return SlidePoint{left, top};
  if (auto f = frame()) return SlidePoint{f->x, f->y};
  return std::nullopt;
}

// Casting a double outside the integer's range is undefined, so such values are clamped. NaN is
// tested first because it would pass both comparisons and reach the cast. The cast cuts toward
// zero: 3.9 gives 3 and -3.9 gives -3.
std::int32_t to_pixel(double v) {
  if (std::isnan(v)) return 0;
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

// A dpi below 96 counts as 96, so the scale is never under 1: 144 gives 1.5 and 72 gives 1.
double View::display_scale() const { return std::max<double>(dpi, 96) / 96.0; }

// With origin 100 and scale 2, a frame at x 10 that is 30 wide runs from 120 to 180.
paint::Box View::rect(const Frame& r) const {
  return paint::Box{static_cast<float>(origin_x + scale_x * r.x),
                    static_cast<float>(origin_y + scale_y * r.y),
                    static_cast<float>(origin_x + scale_x * (r.x + r.w)),
                    static_cast<float>(origin_y + scale_y * (r.y + r.h))};
}

std::pair<float, float> View::guide(double x, double y) const {
  return {static_cast<float>(origin_x + x * scale_x), static_cast<float>(origin_y + y * scale_y)};
}

// The inverse of guide(). It divides by the scales, so neither may be zero.
SlidePoint View::point(std::int32_t x, std::int32_t y) const {
  return SlidePoint{(x - origin_x) / scale_x, (y - origin_y) / scale_y};
}

std::optional<std::pair<float, float>> link_mark(const View& view) {
  if (!view.opened) return std::nullopt;
  const auto at = view.chart.link_mark_at();
  if (!at) return std::nullopt;
  const double s = view.display_scale();
  const auto f = view.chart.frame();
  // Without a frame the limit is minus infinity, so the max below leaves the mark where it is.
  const double frame_top =
      f ? view.origin_y + view.scale_y * f->y : -std::numeric_limits<double>::infinity();
  const double x = view.origin_x + at->x * view.scale_x;
  // The mark sits 24 scaled pixels above the labels but at least 4 below the frame's top. At scale
  // 1, with labels at 110 and the frame at 100, 86 is raised to 104.
  const double y = std::max(view.origin_y + at->y * view.scale_y - 24 * s, frame_top + 4 * s);
  return std::pair{static_cast<float>(x), static_cast<float>(y)};
}

std::optional<Frame> chart_box(const View& view) {
  const auto w = number_at(view.chart.document, "canvas.width");
  const auto h = number_at(view.chart.document, "canvas.height");
  // Canvas lengths are multiplied by 0.75 to give the slide's: an 800 by 400 canvas becomes 600 by
  // 300.
  if (w && h && *w > 0 && *h > 0) return Frame{view.chart.x, view.chart.y, *w * 0.75, *h * 0.75};
  return std::nullopt;
}

}  // namespace plv_pptx_ui::overlay_model
