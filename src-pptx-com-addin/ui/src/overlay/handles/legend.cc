/*
 * Collects what docking the legend or the size key needs: block size, dock zones, current
 * position, orientation, spacing and the margins around the plot. Both setups follow the same
 * path: find the gap in the layout's top stack, compute the zones from it, read the element's
 * settings from the document, then copy the frame from the layout. They differ in where the block
 * size comes from and in their defaults.
 */
#include <algorithm>
#include <limits>

#include "plv_pptx_ui/overlay/handles/handles.h"
#include "text_prefix.h"

namespace plv_pptx_ui::overlay_handles {

using plv_json::Value;

namespace {

// Takes the union of the wanted boxes: x 10 with width 20 and x 40 with width 5 give x 10 with
// width 35. The any flag keeps the infinite starting values from escaping when nothing matches.
std::optional<plv_pptx_scene::Rect> bounding(const std::vector<overlay_geom::Placed>& placed,
                                             bool (*wanted)(std::string_view)) {
  double l = std::numeric_limits<double>::infinity(), t = l, r = -l, b = -l;
  bool any = false;
  for (const auto& p : placed) {
    if (!wanted(p.id)) continue;
    any = true;
    l = std::min(l, p.bounds.x);
    t = std::min(t, p.bounds.y);
    r = std::max(r, p.bounds.x + p.bounds.w);
    b = std::max(b, p.bounds.y + p.bounds.h);
  }
  if (!any) return std::nullopt;
  return plv_pptx_scene::Rect{l, t, r - l, b - t};
}

bool legend_block(std::string_view id) { return starts_with(id, "legendIcon-") || starts_with(id, "legendText-"); }
bool size_key_block(std::string_view id) { return starts_with(id, "sizeKey"); }

double number_or_zero(const Value* object, std::string_view key) {
  const Value* v = object ? plv_json::find(*object, key) : nullptr;
  return v && v->is_number() ? plv_json::as_double(*v) : 0;
}

// The view points into the document's own string or at the fallback, so the document must stay
// unchanged while it is used.
std::string_view text_or(const Value* object, std::string_view key, std::string_view fallback) {
  const Value* v = object ? plv_json::find(*object, key) : nullptr;
  return v && v->is_string() ? std::string_view(v->get_ref<const std::string&>()) : fallback;
}

// The first name present in the stack wins, so callers list the outermost span first. With none
// present, the gap is the stack's full height.
double top_gap(const plv_pptx_engine::bar::Stack& top, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names) {
    if (top.spans.find(n) != top.spans.end()) return top.get(n).start;
  }
  return top.total;
}

void frame_from(LegendSetup& s, const plv_pptx_engine::seed::Laid& laid) {
  const auto& plot = laid.solved.plot;
  s.chart_width = laid.chart.canvas_width;
  s.chart_height = laid.chart.canvas_height;
  s.margin_left = plot.x;
  // The right margin is what the plot leaves over: a canvas 400 wide with a plot at x 40 and width
  // 340 leaves 20. The bottom margin works the same way.
  s.margin_right = s.chart_width - plot.x - plot.w;
  s.margin_top = plot.y;
  s.margin_bottom = s.chart_height - plot.y - plot.h;
}

void read_object(LegendSetup& s, const Value* object) {
  s.x = number_or_zero(object, "x");
  s.y = number_or_zero(object, "y");
  const Value* spacing = object ? plv_json::find(*object, "spacing") : nullptr;
  s.spacing = spacing ? *spacing : Value();
}

}  // namespace

std::optional<plv_pptx_scene::Rect> legend_area(const std::vector<overlay_geom::Placed>& placed) {
  return bounding(placed, legend_block);
}
std::optional<plv_pptx_scene::Rect> size_key_area(const std::vector<overlay_geom::Placed>& placed) {
  return bounding(placed, size_key_block);
}

std::optional<LegendSetup> legend_setup(const Value& document, const plv_pptx_engine::seed::Laid& laid,
                                        const std::vector<overlay_geom::Placed>& placed) {
  const auto area = legend_area(placed);
  if (!area) return std::nullopt;
  LegendSetup s;
  // Placed bounds are divided by 0.75 to match the canvas units that zones receives alongside
  // them: a width of 90 becomes 120.
  s.block_width = area->w / 0.75;
  s.block_height = area->h / 0.75;
  const double gap = top_gap(laid.solved.top, {"legend"});
  s.zones = plv_pptx_handles::dock::zones(laid.chart.canvas_width, laid.chart.canvas_height, gap, s.block_width,
                                          s.block_height);
  const Value* legend = plv_json::find(document, "legend");
  read_object(s, legend);
  s.position = plv_pptx_handles::dock::Position::parse(text_or(legend, "position", "free"));
  s.horizontal = text_or(legend, "orientation", "") == "horizontal";
  s.key = "legend";
  frame_from(s, laid);
  return s;
}

// Size and origin come from the caller and are used without scaling, so unlike legend_setup this
// has no empty case.
LegendSetup size_key_setup(const Value& document, const plv_pptx_engine::seed::Laid& laid, const KeyOrigin& origin) {
  LegendSetup s;
  const double gap = top_gap(laid.solved.top, {"sizeKeyTopPadding", "sizeKey"});
  s.zones = plv_pptx_handles::dock::zones(laid.chart.canvas_width, laid.chart.canvas_height, gap, origin.width,
                                          origin.height);
  s.block_width = origin.width;
  s.block_height = origin.height;
  s.origin = std::pair{origin.left, origin.top};
  const Value* key = plv_json::find(document, "sizeKey");
  read_object(s, key);
  s.position = plv_pptx_handles::dock::Position::parse(text_or(key, "position", "topLeft"));
  // Horizontal unless the document says "vertical", the reverse of the legend, which must say
  // "horizontal" to be so.
  s.horizontal = text_or(key, "orientation", "") != "vertical";
  s.key = "sizeKey";
  frame_from(s, laid);
  return s;
}

}  // namespace plv_pptx_ui::overlay_handles
