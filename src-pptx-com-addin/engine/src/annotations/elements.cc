/*
 * Turns an arrow annotation's JSON into label text and scene elements. label_parts picks the
 * pieces a label shows, parts measures and stacks them, and Builder::label draws a background with
 * one text element per piece. Builder takes coordinates in layout pixels, multiplies them by kPt
 * as each element is made, and keeps one running pixel extent that done() rounds and hands over
 * with the elements. The number helpers build value texts of the kind parts takes, with
 * arrow_format choosing the format.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "plv_base/utf8.h"
#include "plv_pptx_engine/annotations/elements.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/details/number_spec.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/js_math/js_math.h"
#include "plv_pptx_engine/level_arrows/level_arrows.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/paint/colour.h"
#include "plv_pptx_engine/text/unicode.h"
#include "units.h"

namespace plv_pptx_engine::annotations {
namespace {

namespace doc = plv_pptx_engine::document;
using plv_pptx_scene::Element;
using plv_pptx_scene::PathSeg;

constexpr double kInf = std::numeric_limits<double>::infinity();

double round_half_up(double v) { return std::floor(v + 0.5); }

}  // namespace

// The view points into the JSON string or at the fallback, so whichever was used must outlive the
// result.
std::string_view text_or(const plv_json::Value* value, std::string_view fallback) {
  if (value != nullptr && value->is_string()) return value->get_ref<const std::string&>();
  return fallback;
}

// lineWidth counts only when it is a number above zero; otherwise the width is 1.5. The extent
// starts inverted, at +infinity and -infinity, so the first include() sets all four sides.
Builder::Builder(const model::Chart& chart, std::string key, const plv_json::Value& annotation)
    : font_family_(annotations::font_family(chart, annotation)),
      key_(std::move(key)),
      min_x_(kInf),
      min_y_(kInf),
      max_x_(-kInf),
      max_y_(-kInf) {
  const plv_json::Value* colour = doc::member(&annotation, "lineColor");
  paint_ = paint::paint(text_or(colour, "#000000"));
  const auto w = doc::number(doc::member(&annotation, "lineWidth"));
  width_ = (w && *w > 0) ? *w : 1.5;
}

Builder::Builder(std::string key, std::optional<plv_pptx_scene::Paint> paint, double width,
                 std::string font_family)
    : font_family_(std::move(font_family)),
      paint_(std::move(paint)),
      key_(std::move(key)),
      width_(width),
      min_x_(kInf),
      min_y_(kInf),
      max_x_(-kInf),
      max_y_(-kInf) {}

// Takes pixel edges and stores a scaled origin and size. Key "a1" with name "pill" gives the id
// "annotation-a1-pill", so elements of one annotation need different names to have distinct ids.
Element Builder::element(std::string_view name, double min_x, double min_y, double max_x,
                         double max_y) const {
  Element e;
  e.id = "annotation-" + key_ + "-" + std::string(name);
  e.kind = plv_pptx_scene::ElementKind::Annotation;
  e.key = key_;
  e.bounds = {min_x * kPt, min_y * kPt, (max_x - min_x) * kPt, (max_y - min_y) * kPt};
  return e;
}

void Builder::include(double min_x, double min_y, double max_x, double max_y) {
  min_x_ = std::min(min_x_, min_x);
  min_y_ = std::min(min_y_, min_y);
  max_x_ = std::max(max_x_, max_x);
  max_y_ = std::max(max_y_, max_y);
}

// Finds the bounds from the segments' end points, in pixels, while building the scaled copy. Curve
// control points and stroke width do not widen them. Finite bounds need at least one command other
// than Close.
void Builder::path(std::string_view name, const std::vector<PathSeg>& commands,
                   const std::optional<std::vector<double>>& dash, bool filled, double width) {
  double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
  std::vector<PathSeg> scaled;
  scaled.reserve(commands.size());
  for (const PathSeg& c : commands) {
    // A Close segment has no point of its own, so its x and y must not stretch the bounds.
    if (c.op != PathSeg::Op::Close) {
      x0 = std::min(x0, c.x);
      y0 = std::min(y0, c.y);
      x1 = std::max(x1, c.x);
      y1 = std::max(y1, c.y);
    }
    PathSeg s = c;
    s.x *= kPt;
    s.y *= kPt;
    s.cx *= kPt;
    s.cy *= kPt;
    scaled.push_back(s);
  }
  include(x0, y0, x1, y1);
  Element e = element(name, x0, y0, x1, y1);
  e.path = std::move(scaled);
  // A filled path uses the annotation's paint as its fill and ignores dash and width.
  if (filled) {
    e.fill = paint_;
  } else {
    e.stroke = paint_;
    e.stroke_width_pt = width * kPt;
    e.dash = dash;
  }
  elements_.push_back(std::move(e));
}

void Builder::line(std::string_view name, double x1, double y1, double x2, double y2,
                   const std::optional<std::vector<double>>& dash, double width) {
  path(name, {PathSeg::move(x1, y1), PathSeg::line(x2, y2)}, dash, false, width);
}

// x is the right edge of each part for "end", the left edge for "start" and the middle otherwise;
// the vertical place comes from the part's own centre. The returned box is that of the background,
// in pixels. With no parts nothing is drawn and the extent stays as it was.
PixelBox Builder::label(const std::vector<Part>& parts, std::string_view anchor,
                        std::string_view shape, double x) {
  if (parts.empty()) return PixelBox{x, 0, 0, 0};
  auto part_box = [&](const Part& p) {
    double left = x - p.width / 2;
    if (anchor == "end") {
      left = x - p.width;
    } else if (anchor == "start") {
      left = x;
    }
    return PixelBox{left, p.centre - p.height / 2, p.width, p.height};
  };
  double bx0 = kInf, by0 = kInf, bx1 = -kInf, by1 = -kInf;
  double largest = 0;
  for (const Part& p : parts) {
    const PixelBox b = part_box(p);
    bx0 = std::min(bx0, b.x);
    by0 = std::min(by0, b.y);
    bx1 = std::max(bx1, b.x + b.w);
    by1 = std::max(by1, b.y + b.h);
    largest = std::max(largest, p.pixel_size);
  }
  const double cx = (bx0 + bx1) / 2;
  const double cy = (by0 + by1) / 2;
  // The background's size comes from the part sizes and the shape; the boxes above only give its
  // centre.
  auto [w, h] = level_arrows::pill(level_arrows::sizes_of(parts), shape);
  double radius = 4;
  bool outlined = true;
  const bool circle = shape == "circle";
  // Among four-letter shape names, "pill" gets round ends with a radius of half the height, and
  // "none" loses its outline but keeps the white fill. Names of other lengths keep the defaults.
  if (shape.size() == 4) {
    radius = shape == "pill" ? h / 2 : 4;
    outlined = shape != "none";
  } else if (circle) {
    // A circle grows taller by a quarter of the largest text size, at least 2 pixels: 12 pixel
    // text adds 3, 6 pixel text adds 2.
    h += std::max(largest / 4, 2.0);
  }
  const PixelBox box{cx - w / 2, cy - h / 2, w, h};
  include(box.x, box.y, box.x + box.w, box.y + box.h);
  Element bg = element("pill", box.x, box.y, box.x + box.w, box.y + box.h);
  bg.fill = paint::paint("#FFFFFF");
  if (outlined) {
    bg.stroke = paint_;
    bg.stroke_width_pt = width_ * kPt;
  }
  if (circle) {
    const double rx = w / 2;
    const double ry = h / 2;
    // Equals 1 / cos(pi / 16), which puts each control point where the tangents at the two ends of
    // a pi / 8 arc meet. Without it the curve would sag inside the ellipse.
    const double k = 1.0195911582083184;
    std::vector<PathSeg> p;
    p.reserve(18);
    p.push_back(PathSeg::move((cx + rx) * kPt, cy * kPt));
    // Sixteen arcs run round from the rightmost point. Arc i ends at angle (i + 1) * pi / 8 and
    // takes its control point from the angle half-way along, so i = 3 ends at pi / 2.
    for (int i = 0; i < 16; ++i) {
      const double a = (i + 0.5) * M_PI / 8;
      const double b = (i + 1) * 0.39269908169872414;
      p.push_back(PathSeg::quad(
          (cx + rx * k * js_math::cos(a)) * kPt, (cy + ry * k * js_math::sin(a)) * kPt,
          (cx + rx * js_math::cos(b)) * kPt, (cy + ry * js_math::sin(b)) * kPt));
    }
    p.push_back(PathSeg::close());
    bg.path = std::move(p);
  } else {
    bg.corner_pt = radius * kPt;
  }
  // The background goes in before the texts, so painting in list order leaves the texts on top.
  elements_.push_back(std::move(bg));
  for (const Part& part : parts) {
    const PixelBox b = part_box(part);
    include(b.x, b.y, b.x + b.w, b.y + b.h);
    Element t = element("text-" + part.name, b.x, b.y, b.x + b.w, b.y + b.h);
    plv_pptx_scene::Text text;
    text.content = part.text;
    text.font_family = font_family_;
    text.size_pt = part.font_size;
    text.color = part.colour;
    text.align = "center";
    text.bold = false;
    text.italic = false;
    t.text = std::move(text);
    elements_.push_back(std::move(t));
  }
  return box;
}

// Rounds the extent to whole pixels with halves going up, so 2.5 becomes 3 and -2.5 becomes -2.
// The elements are moved out, which leaves the builder spent. If nothing was drawn, the extent is
// still infinite.
Drawn Builder::done() && {
  Drawn d;
  d.key = key_;
  d.elements = std::move(elements_);
  d.min_x = round_half_up(min_x_);
  d.min_y = round_half_up(min_y_);
  d.max_x = round_half_up(max_x_);
  d.max_y = round_half_up(max_y_);
  paint_.reset();
  font_family_.clear();
  return d;
}

// A "label" that is blank after trimming does not end the search; "text" is tried next.
std::string label_text(const plv_json::Value& annotation) {
  for (std::string_view key : {"label", "text"}) {
    const plv_json::Value* v = doc::member(&annotation, key);
    if (v != nullptr && v->is_string()) {
      const std::string_view t = plv_base::utf8::trim_white_space(v->get_ref<const std::string&>());
      if (!t.empty()) return std::string(t);
    }
  }
  return {};
}

std::vector<std::string> label_parts(const plv_json::Value& annotation, std::string_view kind) {
  const bool cagr = kind == "cagr";
  auto allowed = [cagr](std::string_view n) {
    return n == "label" || n == "percentage" || (!cagr && n == "absolute");
  };
  std::vector<std::string> out;
  const plv_json::Value* listed = doc::member(&annotation, "labelParts");
  if (listed != nullptr && listed->is_array()) {
    for (const auto& item : *listed) {
      if (!item.is_string()) continue;
      const std::string& n = item.get_ref<const std::string&>();
      // Unknown names and repeats are dropped and the first order is kept. A repeat would also
      // give two text elements the same id in Builder::label.
      if (!allowed(n) || std::find(out.begin(), out.end(), n) != out.end()) continue;
      out.push_back(n);
    }
    // A list with nothing usable falls through to the defaults, so ["absolute"] on a "cagr"
    // annotation ends up showing the percentage.
    if (!out.empty()) return out;
  }
  if (cagr) {
    out = {"percentage"};
  } else {
    const std::string_view mode = text_or(doc::member(&annotation, "displayMode"), "");
    if (mode == "absoluteWithPercentage") {
      out = {"absolute", "percentage"};
    } else if (mode == "percentageWithAbsolute") {
      out = {"percentage", "absolute"};
    } else if (mode == "absolute") {
      out = {"absolute"};
    } else {
      out = {"percentage"};
    }
  }
  // Only the defaults gain the label by themselves; an explicit list shows it only when it names
  // it.
  if (!label_text(annotation).empty()) out.insert(out.begin(), "label");
  return out;
}

// The nearest setting wins: the annotation's own font, then the chart's difference arrows, its
// data labels and the whole chart.
std::string font_family(const model::Chart& chart, const plv_json::Value& annotation) {
  const plv_json::Value* own = doc::member(&annotation, "fontFamily");
  if (own != nullptr && own->is_string()) return own->get<std::string>();
  for (const plv_json::Value* v :
       {doc::path(&chart.document.get(), {"annotations", "differenceArrows", "fontFamily"}),
        doc::path(&chart.document.get(), {"annotations", "dataLabels", "fontFamily"}),
        doc::member(&chart.document.get(), "fontFamily")}) {
    if (v != nullptr && v->is_string()) return v->get<std::string>();
  }
  return "Arial";
}

std::vector<Part> parts(const bar::Inputs& inputs, const plv_json::Value& annotation,
                        std::string_view kind, std::string_view absolute_text,
                        std::string_view percentage_text, double centre) {
  const auto base_n = doc::number(doc::member(&annotation, "fontSize"));
  const double base = base_n ? *base_n : 8;
  const std::string family = font_family(inputs.chart, annotation);
  std::vector<Part> out;
  std::size_t k = 0;
  for (const std::string& name : label_parts(annotation, kind)) {
    std::string content;
    std::string_view colour_key;
    std::string_view size_key;
    std::string_view default_colour = "#444444";
    if (name == "label") {
      content = label_text(annotation);
      // An explicit list can name the label when there is no text for it, and then this
      // placeholder is shown.
      if (content.empty()) content = "<text>";
      colour_key = "fontColor";
      size_key = "fontSize";
    } else {
      const std::string_view t = name == "absolute" ? absolute_text : percentage_text;
      if (t.empty()) continue;
      colour_key = name == "absolute" ? "fontColorAbsolute" : "fontColorPercentage";
      size_key = name == "absolute" ? "fontSizeAbsolute" : "fontSizePercentage";
      // k counts the values placed so far, leaving out the label and values skipped for empty
      // text. The first value stands bare in #444444 and the next goes in parentheses in #666666,
      // as in "+12" above "(+5%)".
      default_colour = k == 0 ? "#444444" : (k == 1 ? "#666666" : "#888888");
      content = k >= 1 ? "(" + std::string(t) + ")" : std::string(t);
      ++k;
    }
    Part p;
    p.name = name;
    p.text = std::move(content);
    const auto size = doc::number(doc::member(&annotation, size_key));
    p.font_size = size ? *size : base;
    std::optional<std::string> colour;
    const plv_json::Value* cv = doc::member(&annotation, colour_key);
    if (cv != nullptr && cv->is_string())
      colour = paint::css_colour(cv->get_ref<const std::string&>());
    // A missing colour, or one for which css_colour gives no result, leaves the part's default.
    p.colour = colour ? *colour : std::string(default_colour);
    p.pixel_size = p.font_size * 1.333;
    p.width = inputs.text_w(p.text, family, p.pixel_size);
    // The line height is 1.1 times the pixel size, rounded, but not below the pixel size. An 8
    // point font is 10.664 pixels, and 11.73 rounds to a height of 12.
    p.height = std::max(p.pixel_size, std::floor(p.pixel_size * 1.1 + 0.5));
    out.push_back(std::move(p));
  }
  // Parts are stacked with a 1 pixel gap and the whole stack is centred on `centre`. Two parts of
  // height 12 around 100 take 25 pixels from 87.5, so their centres are 93.5 and 106.5.
  double total = out.empty() ? 0 : static_cast<double>(out.size() - 1);
  for (const Part& p : out) total += p.height;
  double top = centre - total / 2;
  for (Part& p : out) {
    p.centre = top + p.height / 2;
    top = top + p.height + 1;
  }
  return out;
}

std::pair<double, double> label_box(const bar::Inputs& inputs, const plv_json::Value& annotation,
                                    std::string_view kind, std::string_view absolute_text,
                                    std::string_view percentage_text) {
  // Only the sizes matter here, so the stack is laid out around 0.
  const std::vector<Part> ps = parts(inputs, annotation, kind, absolute_text, percentage_text, 0);
  if (ps.empty()) return {0, 0};
  return level_arrows::pill(level_arrows::sizes_of(ps),
                            text_or(doc::member(&annotation, "labelShape"), "pill"));
}

plv_json::Value arrow_format(const plv_json::Value& document, const plv_json::Value& annotation,
                             bool percentage) {
  const plv_json::Value* own =
      doc::member(&annotation, percentage ? "numberFormatPercentage" : "numberFormatAbsolute");
  plv_json::Value spec;
  // A format object on the annotation wins. Without one an absolute value links to the
  // "dataLabels" source, while a percentage hands on an unset spec together with "%".
  if (own != nullptr && own->is_object()) {
    spec = *own;
  } else if (!percentage) {
    spec = plv_json::Value::object();
    spec["mode"] = "link";
    spec["source"] = "dataLabels";
  }
  return details::resolve_spec(document, spec, percentage ? "%" : "");
}

std::string signed_text(const model::Chart& chart, const plv_json::Value& annotation, double value,
                        bool percentage) {
  // The sign is written here and only the magnitude is formatted, so zero reads "+" and NaN reads
  // "-".
  const bool negative = value < 0 || std::isnan(value);
  return std::string(negative ? "-" : "+") +
         bar::format_number(arrow_format(chart.document, annotation, percentage), std::abs(value));
}

std::string percentage_text(const model::Chart& chart, const plv_json::Value& annotation,
                            double value) {
  return signed_text(chart, annotation, value, true);
}

std::string cagr_text(const model::Chart& chart, const plv_json::Value& annotation,
                      double start_value, double end_value, double periods) {
  // Written as a negated condition so that a NaN for periods fails as well. An end value of 0 is
  // allowed and gives -100, but a start of 0 would divide by zero.
  if (!(std::isfinite(start_value) && start_value > 0 && std::isfinite(end_value) &&
        end_value >= 0 && periods > 0)) {
    return "N/M";
  }
  // Compound growth per period: 100 to 121 over 2 periods is the square root of 1.21 less 1, so
  // 0.1, passed on as 10.
  const double g = std::pow(end_value / start_value, 1 / periods) - 1;
  if (!std::isfinite(g)) return "N/M";
  return percentage_text(chart, annotation, g * 100);
}

// Lengths alternate between drawn and gap. An unknown style gives no pattern, the same as a solid
// line.
std::optional<std::vector<double>> dash(std::string_view line_style) {
  if (line_style == "dashed") return std::vector<double>{4, 4};
  if (line_style == "dotted") return std::vector<double>{1, 3};
  if (line_style == "densely-dashed") return std::vector<double>{2, 2};
  if (line_style == "dash-dot") return std::vector<double>{8, 4, 2, 4};
  return std::nullopt;
}

}  // namespace plv_pptx_engine::annotations
