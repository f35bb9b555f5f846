// The painter's layers over the parts of the open chart: the element edited
// in place, the shapes a running drag changes, the outlines of selected and
// hovered parts, spacing bands, shaded regions and the hidden axis with its
// eye.
#include <set>

#include "paint_pass.h"
#include "plv_pptx_engine/shaded_regions/shaded_regions.h"
#include "plv_pptx_ui/edit_outline.h"
#include "plv_pptx_ui/overlay/blueprint.h"
#include "plv_pptx_ui/overlay/model/state.h"
#include "plv_pptx_ui/overlay/outline.h"
#include "plv_pptx_ui/overlay/shadow_axis.h"
#include "plv_pptx_ui/overlay/spacing.h"
#include "plv_pptx_ui/overlay/unbroken.h"
#include "plv_pptx_ui/text_edit.h"
#include "plv_pptx_ui/text_toolbar.h"
#include "toggles_internal.h"

namespace plv_pptx_ui::overlay_model::painter {

namespace {

using overlay_geom::Placed;
using plv_pptx_scene::ElementKind;
namespace sr = plv_pptx_engine::shaded_regions;
namespace oh = overlay_handles;

// substr stops at the end of s, so a shorter s simply compares unequal here. ends needs its size
// check first: without it the subtraction would wrap and substr would throw.
bool starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool ends(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

bool contains(const std::vector<std::string>& keys, std::string_view key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

const plv_json::Value* member(const plv_json::Value& doc, std::string_view a, std::string_view b) {
  const plv_json::Value* o = plv_json::find(doc, a);
  if (!o || !o->is_object()) return nullptr;
  return plv_json::find(*o, b);
}

std::string_view text_of(const plv_json::Value* v) {
  // The view points into the document's own string, so it lasts only as long as that value does. A
  // missing member and one that is not a string look alike to callers: both give an empty view.
  if (v && v->is_string()) return v->get_ref<const std::string&>();
  return {};
}

// An annotation entry of that id under a family of the document's
// "annotations" object.
bool annotation_named(const plv_json::Value& doc, std::string_view family, std::string_view id) {
  const plv_json::Value* f = member(doc, "annotations", family);
  if (!f) return false;
  // A family comes in two forms: an object keyed by id, or an array of objects that carry an "id"
  // member.
  if (f->is_object()) return plv_json::find(*f, id) != nullptr;
  if (f->is_array()) {
    for (const auto& e : *f) {
      if (e.is_object() && text_of(plv_json::find(e, "id")) == id) return true;
    }
  }
  return false;
}

bool break_drag(const OverlayState& st) {
  return st.drag && st.drag->active && st.drag->handle &&
         (std::holds_alternative<oh::handle::BreakEdge>(st.drag->handle->value) ||
          std::holds_alternative<oh::handle::BreakMove>(st.drag->handle->value));
}

// The values of a running break drag, (from, to).
std::optional<std::pair<double, double>> dragged_range(const OverlayState& st) {
  // break_drag has already checked that drag and active are set, so the chain here needs no test
  // of its own. When no break is dragged the result is empty and break_covers falls back to the
  // stored range.
  return break_drag(st) ? st.drag->active->break_range() : std::nullopt;
}

paint::Box rect_px(const Pass& p, const plv_pptx_scene::Rect& r) {
  return p.view.rect(Frame{r.x, r.y, r.w, r.h});
}

std::vector<paint::Point> points_px(const Pass& p, const std::vector<overlay_geom::Point>& points) {
  std::vector<paint::Point> out;
  out.reserve(points.size());
  for (const auto& q : points) out.push_back(p.px(q.x, q.y));
  return out;
}

// ---- Layers ------------------------------------------------------------------

// The opened break of a selection that is one "axisBreak-{digits}" key.
std::shared_ptr<const Opened> opened_break(const OverlayState& st) {
  const auto* own = st.own_selection();
  const auto* e = own ? std::get_if<overlay_geom::Selection::Element>(&own->value) : nullptr;
  // "axisBreak-" is 10 characters long, so a size of 10 means that no digits follow.
  // "axisBreak-12" passes, "axisBreak-1a" does not.
  if (!e || !starts(e->key, "axisBreak-") || e->key.size() == 10) return nullptr;
  for (char c : std::string_view(e->key).substr(10)) {
    if (c < '0' || c > '9') return nullptr;
  }
  auto opened = st.opened();
  // break_covers and break_lines dereference setup unchecked, so an opened break without one has
  // to be turned away here.
  return opened && opened->setup ? opened : nullptr;
}

// The chart without the break shows through two veils either side of it.
void break_covers(const OverlayState& st, Pass& p, const Opened& opened) {
  const auto& setup = *opened.setup;
  const auto* stored = setup.doc_break(opened.index);
  if (!stored) return;
  // The chart as it would be without the break, under the covers.
  {
    const Chart& c = p.view.chart;
    overlay_blueprint::BlueprintView v;
    // Each axis maps on its own, so the other coordinate can be 0 and its result is dropped.
    v.X = [&](double x) { return p.px(c.x + x, 0).first; };
    v.Y = [&](double y) { return p.px(0, c.y + y).second; };
    v.target_w = opened.scene.width;
    v.target_h = opened.scene.height;
    v.s = p.s;
    auto drawn = overlay_unbroken::ops(opened.scene, v);
    if (!drawn.empty())
      p.bounds.grow(p.view.rect(Frame{c.x, c.y, opened.scene.width, opened.scene.height}), 0);
    for (auto& op : drawn) p.out.push_back(std::move(op));
  }
  // A running break drag shows the break where it would leave it.
  const auto range =
      dragged_range(st).value_or(std::pair{stored->domain_start, stored->domain_end});
  const double a = setup.y_of(range.first), b = setup.y_of(range.second);
  const double lo = std::min(a, b), hi = std::max(a, b);
  // Across the axis the veils span the break's own extent.
  const double c0 = setup.cross_start, c1 = setup.cross_start + setup.cross_len;
  // The break setup measures in units of 0.75 scene units, so the scene's size is divided here and
  // cover multiplies back: a width of 300 becomes W = 400, and 0.75 * 400 is 300 again.
  const double W = opened.scene.width / 0.75, H = opened.scene.height / 0.75;
  const Chart& chart = p.view.chart;
  auto cover = [&](double x0, double y0, double x1, double y1) {
    const paint::Box r = p.view.rect(
        Frame{chart.x + 0.75 * x0, chart.y + 0.75 * y0, 0.75 * (x1 - x0), 0.75 * (y1 - y0)});
    p.out.push_back(paint::RoundRect{r, 0, Rgba{1, 1, 1, 0.7f}, std::nullopt});
    p.bounds.grow(r, 0);
  };
  // The strip between lo and hi stays bare. With W = 400, lo = 100 and hi = 160, a horizontal
  // setup gets veils over 0 to 100 and 160 to 400; otherwise the same split runs down the height.
  if (setup.horizontal) {
    cover(0, c0, lo, c1);
    cover(hi, c0, W, c1);
  } else {
    cover(c0, 0, c1, lo);
    cover(c0, hi, c1, H);
  }
}

// The opened break's two edge lines, dark under a soft blue glow.
void break_lines(const OverlayState& st, Pass& p, const Opened& opened) {
  // Taking the same dragged range as break_covers keeps the lines moving together with the edges
  // of the veils during a drag.
  const auto marks = opened.setup->opened_at(opened.index, dragged_range(st));
  if (!marks) return;
  const Chart& chart = p.view.chart;
  const float k = p.k();
  std::vector<paint::Figure> lines;
  for (const auto& line : marks->lines) {
    paint::Figure f;
    for (const auto& q : line) f.push_back(p.px(chart.x + 0.75 * q.x, chart.y + 0.75 * q.y));
    if (f.empty()) continue;
    paint::Box b{f[0].first, f[0].second, f[0].first, f[0].second};
    for (const auto& [x, y] : f)
      b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
    p.bounds.grow(b, 8 * p.s);
    lines.push_back(std::move(f));
  }
  if (lines.empty()) return;
  // lines goes into the dark stroke as a copy and is moved only into the glow, which is pushed
  // second and so lies on top. By the rule in reach the glow extends 3 k + 4 k = 7 k from the
  // line, which is why bounds took a wide margin above.
  p.out.push_back(paint::Stroke{lines, false, Rgba{0, 0, 0, 1}, 2 * k, std::nullopt});
  p.out.push_back(paint::Stroke{std::move(lines), false, alpha(kBrightBlue, 0.5f), 6 * k,
                                std::pair{alpha(kBrightBlue, 0.5f), 4 * k}});
}

// Drops the edited element from the selected keys, shows what an empty
// text would say, rings the text and puts the text toolbar beside it.
void text_editing(OverlayState& st, Pass& p, std::vector<std::string>& selected) {
  if (st.mode != "editing") return;
  const auto edited = p.host.edited_text();
  if (!edited) return;
  // drag_shapes and outlines read this same list afterwards, so the edited element loses its
  // selection look and the ring drawn below takes its place. This function therefore has to run
  // before them.
  std::erase(selected, edited->element_key);
  paint::Box r = p.view.rect(edited->frame);
  for (const auto& e : p.view.chart.placed) {
    if (e.id == edited->element_key) {
      r = rect_px(p, e.bounds);
      break;
    }
  }
  if (edited->text.empty()) {
    p.bounds.grow(r, 1);
    const float size = static_cast<float>(edited->font_size * p.view.scale_x);
    paint::Text t;
    t.x = (r.x0 + r.x1) / 2;
    // The line box is 1.2 times the font size, so starting 0.6 times the size above the middle
    // centres it: at size 20 the box is 24 high and begins 12 above the centre.
    t.y = (r.y0 + r.y1) / 2 - 0.6f * size;
    t.box_height = 1.2f * size;
    t.size = size;
    t.weight = 400;
    t.colour = Rgba{138 / 255.0f, 138 / 255.0f, 138 / 255.0f, 0.7f};
    t.centred = true;
    t.text = std::string(text_edit::placeholder(edited->element_key));
    p.out.push_back(std::move(t));
  }
  p.bounds.grow(r, 6.75 * p.s);
  for (auto& op : edit_outline::ops(r, kBlue, p.s)) p.out.push_back(std::move(op));
  const auto bar = text_toolbar::layout(edited->element_key, r, p.s, 0);
  p.bounds.grow(bar.box, 1);
  for (auto& op : text_toolbar::ops(bar.box, bar.buttons, edited->style, p.s))
    p.out.push_back(std::move(op));
  // Indexed by the numeric value of the button's kind, so the names must stay in the order of that
  // enum, and a new kind needs a name here or the lookup runs past the array.
  static constexpr const char* kNames[] = {"Bold",   "Italic", "Smaller",
                                           "Larger", "Colour", "Align"};
  std::vector<TextBarBox> boxes;
  for (const auto& b : bar.buttons)
    boxes.push_back(TextBarBox{kNames[static_cast<int>(b.button.kind)], b.box.x0, b.box.y0,
                               b.box.x1, b.box.y1});
  p.host.set_text_bar(boxes);
}

void drag_shapes(const OverlayState& st, Pass& p, const std::vector<std::string>& selected) {
  // A break drag is shown by the veils and lines of the opened break instead.
  if (!st.drag || break_drag(st)) return;
  const float k = p.k();
  const auto& elements = st.drag->preview_elements;
  auto style = [&](bool sel) {
    return std::pair{sel ? kBlue : alpha(kBlue, 0.5f), sel ? 1.5f * k : k};
  };
  for (const auto& e : elements) {
    if (e.kind != ElementKind::Segment) continue;
    const paint::Box r = rect_px(p, e.bounds);
    p.bounds.grow(r, 1.5 * p.s);
    const auto [stroke, width] = style(contains(selected, e.id));
    // 4 stands for no rounded corner, so a segment without rounding becomes a plain rectangle.
    // Other codes go to rounded_points, with the radius scaled by the view to match the box in
    // pixels.
    const int corner = e.rounded ? static_cast<int>(e.rounded->first) : 4;
    if (corner == 4) {
      p.out.push_back(paint::Rect{r, stroke, width, alpha(kBlue, 0.18f)});
    } else {
      const float radius = static_cast<float>(e.rounded->second * p.view.scale_x);
      p.out.push_back(paint::Polygon{overlay_blueprint::rounded_points(r, corner, radius), stroke,
                                     width, alpha(kBlue, 0.18f)});
    }
  }
  for (const auto& e : elements) {
    if (!starts(e.id, "slice-") || !e.hit_area) continue;
    const auto [stroke, width] = style(contains(selected, e.id));
    p.out.push_back(paint::Polygon{points_px(p, *e.hit_area), stroke, width, alpha(kBlue, 0.18f)});
  }
}

// The element boxes an arrow's ends may attach to, overlay pixels.
std::vector<paint::Box> bar_boxes(const Pass& p, const std::vector<Placed>& elements) {
  std::vector<paint::Box> out;
  for (const auto& e : elements) {
    if (e.kind == ElementKind::Segment || e.kind == ElementKind::Total)
      out.push_back(rect_px(p, e.bounds));
  }
  return out;
}

std::vector<paint::Figure> figures_px(const Pass& p, const overlay_outline::Shape& shape,
                                      const paint::Box& r) {
  std::vector<paint::Figure> out;
  auto add = [&](const std::vector<overlay_outline::Figure>& fs) {
    for (const auto& f : fs) out.push_back(points_px(p, f));
  };
  if (const auto* a = std::get_if<overlay_outline::Area>(&shape)) add(a->figures);
  if (const auto* l = std::get_if<overlay_outline::Lines>(&shape)) add(l->figures);
  // The box r, as four corners, stands in when the shape is neither an area nor lines, or has no
  // figures, so the result holds at least one figure.
  if (out.empty()) out.push_back({{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}});
  return out;
}

void outline_one(Pass& p, const Placed& e, bool selected, const std::vector<Placed>& elements) {
  const Chart& chart = p.view.chart;
  std::optional<overlay_outline::Shape> shape;
  if (auto it = chart.outlines.find(e.id); it != chart.outlines.end()) shape = it->second;
  if (e.hit_area && e.hit_area->size() >= 3) shape = overlay_outline::Area{{*e.hit_area}};
  int style = 3;
  // The order of these tests matters: a region is style 0 even with a shape, and any other element
  // with a shape is style 1 whatever its kind. Style 3 is left for what matches none, and it is
  // the one whose margin counts the pads.
  if (sr::region_id_of(e.id)) {
    style = 0;
  } else if (shape) {
    style = 1;
  } else if (e.kind == ElementKind::Segment || e.kind == ElementKind::Point) {
    style = 0;
  } else if (e.kind == ElementKind::Annotation || starts(e.id, "waterfallConnector-")) {
    style = 2;
  }
  // The pads are in the 0.75 units used for chart geometry, as the margin below shows: a free
  // legend's largest pad of 6 adds 4.5 times the view's scale. The size key's -5 makes the margin
  // smaller instead.
  overlay_outline::Pads pads{0, 0, 0, 0};
  if (e.kind == ElementKind::Legend && e.id == "legend") {
    if (text_of(member(chart.document, "legend", "positionVertical")) == "free")
      pads = {5, 6, 6, 6};
  } else if (e.kind == ElementKind::Other && e.id == "sizeKey") {
    const bool free = text_of(member(chart.document, "sizeKey", "positionVertical")) == "free";
    pads = free ? overlay_outline::Pads{1, 1, 1, 1} : overlay_outline::Pads{-5, -5, -5, -5};
  } else if (e.kind == ElementKind::TickLabel) {
    pads = {1, 1, 1, 1};
  } else if (e.kind == ElementKind::TextBox) {
    pads = {1, -1, 1, -1};
  }
  const double vs = p.view.scale_x;
  double margin = 1.5 * p.s;
  if (style == 3) margin += vs * 0.75 * *std::max_element(pads.begin(), pads.end());
  if (style == 1) {
    const auto* lines = shape ? std::get_if<overlay_outline::Lines>(&*shape) : nullptr;
    const auto it = chart.outlines.find(e.id);
    // plain is true when lines is null, so the other branch can read its width. With p.s = 1, vs =
    // 2 and a width of 3 that branch gives 7.5 + (2 + 6) / 2 = 11.5, against 8.5 for a plain
    // shape.
    const bool plain = it == chart.outlines.end() || !lines;
    margin = plain ? 8.5 * p.s : 7.5 * p.s + (2 * p.s + vs * lines->width) / 2;
  }
  const paint::Box r = rect_px(p, e.bounds);
  p.bounds.grow(r, margin);
  // A selected difference or growth-rate arrow shows what it attaches to.
  if (selected && starts(e.id, "annotation-") && ends(e.id, "-line") && e.id.size() > 16) {
    // "annotation-" has 11 characters and "-line" has 5, so the id is what remains after taking
    // off 16: "annotation-a7-line" is 18 long and gives "a7". The size test above rules out an
    // empty id.
    const std::string_view id = std::string_view(e.id).substr(11, e.id.size() - 16);
    if (annotation_named(chart.document, "differenceArrows", id) ||
        annotation_named(chart.document, "cagrs", id)) {
      const auto figures = shape ? figures_px(p, *shape, r) : std::vector<paint::Figure>{};
      if (auto glow = overlay_outline::attachment_glow(figures, bar_boxes(p, elements),
                                                       turned(p.view), p.s)) {
        p.bounds.grow(glow->bounds, 0);
        for (auto& op : glow->ops) p.out.push_back(std::move(op));
      }
      // Returns even when there was no glow to draw, so these arrows do not get the ordinary look
      // while selected.
      return;
    }
  }
  const overlay_outline::Mapping mapping{p.view.origin_x, p.view.origin_y, p.view.scale_x,
                                         p.view.scale_y};
  for (auto& op : overlay_outline::look(shape, style, r, mapping, pads, selected, vs, p.s)) {
    // A shape may reach past its element's box (a level line across the
    // plot); what is drawn must stay inside the repainted area.
    if (const auto b = reach(op)) p.bounds.grow(*b, 0);
    p.out.push_back(std::move(op));
  }
}

void outlines(const OverlayState& st, Pass& p, const std::vector<std::string>& selected,
              const std::vector<Placed>& elements) {
  const Chart& chart = p.view.chart;
  const auto* own = st.own_selection();
  const std::optional<overlay_geom::Selection> sel = own ? std::optional(*own) : std::nullopt;
  // An id can be met again, because a level arrow's group is outlined at once from its first
  // member or because the list repeats it; done keeps each selected element to one outline.
  std::set<std::string, std::less<>> done;
  for (const auto& e : elements) {
    if (!contains(selected, e.id) || done.count(e.id) ||
        !overlay_outline::outlined_in_selection(sel, e.id))
      continue;
    // arrow_groups leads from an element to the id of its arrow. Only level arrows are outlined as
    // a whole group; for other arrows just the selected element is.
    const auto g = chart.arrow_groups.find(e.id);
    if (g != chart.arrow_groups.end() &&
        annotation_named(chart.document, "levelArrows", g->second)) {
      for (const auto* m : hover_group(p.view, elements, e.id)) {
        if (done.insert(m->id).second) outline_one(p, *m, true, elements);
      }
    } else {
      done.insert(e.id);
      outline_one(p, e, true, elements);
    }
  }
  // The hover pass comes last and does not look at done. It passes selected as false, which also
  // keeps the attachment glow to selected arrows.
  if (st.hover_key) {
    for (const auto* m : hover_group(p.view, elements, *st.hover_key))
      outline_one(p, *m, false, elements);
  }
}

void spacing_hover(const OverlayState& st, Pass& p) {
  if (st.drag || !st.hover_key) return;
  const auto element = overlay_spacing::element_of(*st.hover_key);
  if (!element) return;
  if (const auto* own = st.own_selection()) {
    if (const auto* e = std::get_if<overlay_geom::Selection::Element>(&own->value);
        e && e->key == *st.hover_key)
      return;
  }
  const Chart& chart = p.view.chart;
  std::optional<overlay_spacing::Rect> box;
  for (const auto& e : chart.placed) {
    if (e.id != *st.hover_key) continue;
    box = overlay_spacing::Rect{e.bounds.x, e.bounds.y, e.bounds.w, e.bounds.h};
    break;
  }
  if (!box) return;
  const float k = p.k();
  for (const auto& setup : chart.spacing) {
    if (setup.id != *element) continue;
    for (std::string_view which : {"edge", "inner"}) {
      // place gets the chart's origin and a scale of 1, so the band comes back in slide points;
      // p.view.rect then does the mapping to pixels.
      const auto band = overlay_spacing::place(setup, which, *box, {chart.x, chart.y}, 1).first;
      if (!(band.w > 0) || !(band.h > 0)) continue;
      const paint::Box r = p.view.rect(Frame{band.x, band.y, band.w, band.h});
      p.out.push_back(paint::RoundRect{r, 0, alpha(kGrey, 0.08f), std::nullopt});
      auto hatch = overlay_spacing::hatch_lines({r.x0, r.y0, r.x1, r.y1}, 5 * k);
      if (!hatch.empty())
        p.out.push_back(
            paint::Stroke{std::move(hatch), false, alpha(kGrey, 0.35f), 1.5f * k, std::nullopt});
      p.bounds.grow(r, 1.5 * p.s);
    }
    break;
  }
}

void regions(const OverlayState& st, Pass& p) {
  const Chart& chart = p.view.chart;
  const auto* own = st.own_selection();
  if (!own || !chart.region_axes) return;
  std::vector<std::string> ids;
  for (const auto& k : element_keys(*own)) {
    if (auto id = sr::region_id_of(k)) ids.emplace_back(*id);
  }
  if (ids.empty()) return;
  const float k = p.k();
  for (const auto& [id, region] : sr::regions(chart.document)) {
    if (!contains(ids, id)) continue;
    // A region that the axes cannot place gives nothing and is skipped. Otherwise g holds two
    // corners in 0.75 units from the chart's origin, so width and height are scaled differences.
    const auto g = sr::RegionAxes::geometry(*chart.region_axes, region);
    if (!g) continue;
    const paint::Box r = p.view.rect(Frame{chart.x + 0.75 * g->x0, chart.y + 0.75 * g->y0,
                                           0.75 * (g->x1 - g->x0), 0.75 * (g->y1 - g->y0)});
    p.out.push_back(paint::RoundRect{r, 0, std::nullopt, std::pair{kBlue, 1.5f * k}});
    p.bounds.grow(r, 1.5 * p.s);
  }
}

void ghost_axis_and_eye(const OverlayState& st, Pass& p) {
  const Chart& chart = p.view.chart;
  const float k = p.k();
  if (const auto* axis = st.shadow_axis()) {
    const auto& ghost = *axis;
    if (overlay_shadow_axis::is_ghost(chart.placed, ghost)) {
      const overlay_shadow_axis::Measure measure = [&p](std::string_view text, double size) {
        if (auto w = p.host.text_width(text, 400, static_cast<float>(size)))
          return static_cast<double>(*w);
        // Without a measured width each byte counts as 0.55 of the font size: ten letters at size
        // 8 come to 44.
        return 0.55 * size * static_cast<double>(text.size());
      };
      // The ghost is drawn in slide points; the view maps it to pixels.
      auto [ops, box] =
          overlay_shadow_axis::ghost_ops(chart.document, ghost, measure, chart.x, chart.y, 1, p.s);
      const auto map = [&p](paint::Point q) { return p.px(q.first, q.second); };
      const float zoom = static_cast<float>(p.view.scale_x);
      // Only the points of strokes and texts are mapped, along with the text's size and box
      // height; stroke widths stay as ghost_ops set them. An op of another kind passes through
      // unmapped, so if ghost_ops gains one it needs a branch here.
      for (auto& op : ops) {
        if (auto* stroke = std::get_if<paint::Stroke>(&op)) {
          for (auto& f : stroke->figures)
            for (auto& q : f) q = map(q);
        } else if (auto* t = std::get_if<paint::Text>(&op)) {
          const auto q = map({t->x, t->y});
          t->x = q.first, t->y = q.second, t->size *= zoom, t->box_height *= zoom;
        }
        p.out.push_back(std::move(op));
      }
      // Unlike the ops, box comes back in 0.75 units relative to the chart, so the origin and the
      // factor are applied here.
      const auto a = p.px(chart.x + 0.75 * box.x0, chart.y + 0.75 * box.y0);
      const auto b = p.px(chart.x + 0.75 * box.x1, chart.y + 0.75 * box.y1);
      p.bounds.grow(paint::Box{a.first, a.second, b.first, b.second}, 2 * p.s);
    }
  }
  if (const auto eye = st.eye_px()) {
    for (auto& op : overlay_shadow_axis::eye_ops(st.eye_hover, eye->first, eye->second, p.s))
      p.out.push_back(std::move(op));
    p.bounds.grow(paint::Box{eye->first - 8 * k, eye->second - 8 * k, eye->first + 8 * k,
                             eye->second + 8 * k},
                  2);
    if (st.eye_hover) {
      const auto [w, h] = p.pill_size("Show axis", 80, 20);
      p.pill("Show axis", eye->first + 14 * k, eye->second - h / 2, w, h);
    }
  }
}

}  // namespace

std::optional<paint::Box> reach(const paint::Op& op) {
  // Starts inside out, so the first point sets all four sides. If no point comes, x0 stays above
  // x1 and the test at the end returns nothing.
  paint::Box b{1e30f, 1e30f, -1e30f, -1e30f};
  float m = 0;
  auto add = [&](const std::vector<paint::Figure>& figures) {
    for (const auto& f : figures)
      for (const auto& [x, y] : f)
        b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
  };
  if (const auto* r = std::get_if<paint::Rect>(&op)) {
    b = r->box, m = r->width / 2;
  } else if (const auto* rr = std::get_if<paint::RoundRect>(&op)) {
    b = rr->box, m = rr->stroke ? rr->stroke->second / 2 : 0;
  } else if (const auto* s = std::get_if<paint::Stroke>(&op)) {
    add(s->figures);
    // Half of the stroke lies outside the path, and a glow adds its whole extent: a width of 6
    // with a glow of 4 reaches 3 + 4 = 7.
    m = s->width / 2 + (s->glow ? s->glow->second : 0);
  } else if (const auto* i = std::get_if<paint::Inward>(&op)) {
    add(i->figures);
    m = i->width / 2;
  } else if (const auto* pg = std::get_if<paint::Polygon>(&op)) {
    add({pg->points});
    m = pg->width / 2;
  } else {
    return std::nullopt;
  }
  if (!(b.x0 <= b.x1) || !(b.y0 <= b.y1)) return std::nullopt;
  return paint::Box{b.x0 - m, b.y0 - m, b.x1 + m, b.y1 + m};
}

void part_layers(OverlayState& st, Pass& p) {
  // Held for the whole pass, because the covers go in first, under the other layers, and the lines
  // only after the outlines and drag marks.
  const auto opened = opened_break(st);
  if (opened) break_covers(st, p, *opened);
  std::vector<std::string> selected = st.selected_keys();
  // A drag shows the chart as it would leave it, once it has laid that out.
  const auto& elements = st.drag && !st.drag->preview_elements.empty() ? st.drag->preview_elements
                                                                       : p.view.chart.placed;
  text_editing(st, p, selected);
  drag_shapes(st, p, selected);
  outlines(st, p, selected, elements);
  dock_targets(st, p);
  drag_marks(st, p);
  drag_ghost(st, p, selected);
  spacing_band(st, p);
  spacing_hover(st, p);
  if (opened) break_lines(st, p, *opened);
  // The plain outline of the selected regions is drawn only when region_body returns false.
  if (!region_body(st, p)) regions(st, p);
  ghost_axis_and_eye(st, p);
}

}  // namespace plv_pptx_ui::overlay_model::painter
