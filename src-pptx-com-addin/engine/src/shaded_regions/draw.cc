/*
 * Turns the document's shaded regions into scene elements, each region giving a body, then its
 * border and its label if it has them. The geometry comes from the axes of the solved layout, and
 * all sizes are handled in its units until points() scales them by kPt. The elements of a region
 * share one key and differ in the suffix of their id.
 */
#include "plv_pptx_engine/shaded_regions/draw.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/paint/colour.h"
#include "plv_pptx_engine/paint/scene_paint.h"
#include "plv_pptx_engine/shaded_regions/geometry.h"
#include "plv_pptx_engine/shaded_regions/shaded_regions.h"
#include "units.h"

namespace plv_pptx_engine::shaded_regions {
namespace {

using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;

constexpr std::string_view kDefaultFill = "#7F7F7F";
constexpr double kDefaultOpacity = 0.15;
constexpr double kLabelMargin = 4;
constexpr double kLabelInset = 8;
constexpr double kLabelMinWidth = 20;
constexpr double kMeasurePx = 11;
constexpr double kLineHeight = 13.2;
constexpr double kLabelPt = 8.25;
constexpr double kEdgeTolerance = 1;

Element base(const std::string& key, std::string_view suffix) {
  Element e;
  e.id = key;
  e.id += suffix;
  e.kind = ElementKind::Annotation;
  e.key = key;
  e.visible = true;
  return e;
}

plv_pptx_scene::Rect points(double x, double y, double w, double h) {
  return {x * kPt, y * kPt, w * kPt, h * kPt};
}

Element body(const std::string& key, const ShadedRegion& region, const RegionGeometry& g) {
  Element e = base(key, "-body");
  e.bounds = points(g.x0, g.y0, g.x1 - g.x0, g.y1 - g.y0);
  const std::string_view colour = region.fill ? std::string_view(region.fill->color) : kDefaultFill;
  if (auto p = paint::paint(colour)) e.fill = *p;
  const double opacity = region.fill ? region.fill->opacity : kDefaultOpacity;
  // std::clamp would pass a NaN through, so that case is turned into fully transparent first.
  e.fill_opacity = std::isnan(opacity) ? 0.0 : std::clamp(opacity, 0.0, 1.0);
  return e;
}

std::optional<Element> border(const std::string& key, const Border& b, const RegionGeometry& g) {
  const double w = b.width;
  // The stroke must be thinner than both sides of the region, or the inset bounds below would be
  // empty or negative. A width that is not a number fails the test as well.
  if (!(w > 0 && w < g.x1 - g.x0 && w < g.y1 - g.y0)) return std::nullopt;
  Element e = base(key, "-border");
  // Inset by half the stroke so that the whole stroke stays inside the
  // region's edge.
  e.bounds = points(g.x0 + w / 2, g.y0 + w / 2, g.x1 - g.x0 - w, g.y1 - g.y0 - w);
  if (auto p = paint::paint(b.color)) e.stroke = *p;
  e.stroke_width_pt = w * kPt;
  if (auto dash = paint::dash_in_widths(b.dash_array, w)) {
    // A pattern without any positive length is dropped, and the element keeps its default dash.
    if (std::any_of(dash->begin(), dash->end(), [](double d) { return d > 0; })) {
      e.dash = std::move(*dash);
    }
  }
  return e;
}

Element label(const std::string& key, const RegionLabel& l, const RegionGeometry& g,
              const RegionAxes& axes, const bar::Inputs& inputs) {
  // A region 100 wide leaves 92 for text. One 15 wide still gets 20, so its label sticks out
  // evenly on both sides.
  const double allowance = std::max(g.x1 - g.x0 - kLabelInset, kLabelMinWidth);
  const paint::WidthMeasure measure = [&inputs](std::string_view line) {
    return inputs.text_w(line, "Arial", kMeasurePx);
  };
  std::vector<std::string> lines;
  std::string_view rest = l.text;
  while (true) {
    const std::size_t nl = rest.find('\n');
    // Each line of the text is wrapped by itself, so that its own line breaks are kept.
    for (std::string& line : paint::wrap_words(rest.substr(0, nl), measure, allowance)) {
      lines.push_back(std::move(line));
    }
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  const double n = static_cast<double>(lines.size());

  // A region hanging from the plot's top keeps its label at its own bottom,
  // where it does not crowd the chart's top furniture.
  const bool from_top = g.y0 <= axes.top + kEdgeTolerance;
  // A region that reaches both the top and the bottom of the plot keeps its label at the top. The
  // tolerance absorbs small rounding differences at the edges.
  const bool to_bottom = !(g.y1 < axes.bottom - kEdgeTolerance);
  // For a region ending at 300 with two lines, the label starts at 300 - 4 - 26.4 = 269.6;
  // otherwise it starts 4 below the region's top.
  const double top =
      from_top && !to_bottom ? g.y1 - kLabelMargin - n * kLineHeight : g.y0 + kLabelMargin;
  const double left = (g.x0 + g.x1) / 2 - allowance / 2;

  Element e = base(key, "-label");
  e.bounds = points(left, top, allowance, n * kLineHeight);
  plv_pptx_scene::Text text;
  std::string content;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) content += '\n';
    content += lines[i];
  }
  text.content = std::move(content);
  text.font_family = "Arial";
  text.size_pt = kLabelPt;
  text.color = "#404040";
  text.align = "center";
  text.bold = false;
  text.italic = false;
  e.text = std::move(text);
  return e;
}

}  // namespace

std::vector<plv_pptx_scene::Element> draw(const seed::Laid& laid, const bar::Inputs& inputs) {
  std::vector<Element> out;
  const auto all = regions(laid.chart.document);
  if (all.empty()) return out;
  const auto axes = RegionAxes::of(laid);
  // Without axes no region can be positioned, so nothing is drawn.
  if (!axes) return out;

  for (const auto& [id, region] : all) {
    const auto g = RegionAxes::geometry(*axes, region);
    // A region that has no geometry on these axes is skipped, and the others are still drawn.
    if (!g) continue;
    const std::string key = element_key(id);
    out.push_back(body(key, region, *g));
    if (region.border) {
      if (auto b = border(key, *region.border, *g)) out.push_back(std::move(*b));
    }
    if (region.label && region.label->visible && !region.label->text.empty()) {
      out.push_back(label(key, *region.label, *g, *axes, inputs));
    }
  }
  return out;
}

}  // namespace plv_pptx_engine::shaded_regions
