/*
 * Converts a chart scene into a flat list of paint operations for the overlay. ops maps scene
 * coordinates through the blueprint view, starts with a white sheet and then handles the visible
 * elements in scene order. Each element goes to the first branch that fits, in the order text,
 * path, thin line, point, box, so the order of these tests decides how it is drawn. Colours pass
 * through colour, which separates "no paint" from "paint that can't be read".
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "plv_pptx_ui/overlay/unbroken.h"
#include "plv_base/ascii.h"

namespace plv_pptx_ui::overlay_unbroken {
namespace {

using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;
using paint::Rgba;

constexpr Rgba kWhite{1, 1, 1, 1};

std::optional<Rgba> read_hex(std::string_view text, float alpha) {
  while (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // At most eight hex digits fit the 32-bit value. With eight, the top byte is ignored: "80FF0000"
  // gives red, and the opacity comes from the alpha argument.
  if (text.empty() || text.size() > 8) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : text) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  return Rgba{static_cast<float>((v >> 16) & 0xff) / 255.0f, static_cast<float>((v >> 8) & 0xff) / 255.0f,
              static_cast<float>(v & 0xff) / 255.0f, alpha};
}

Rgba grey(float alpha) { return Rgba{128 / 255.0f, 128 / 255.0f, 128 / 255.0f, alpha}; }

bool upright(const plv_pptx_scene::Text& t) {
  if (!t.rotation) return false;
  // True within one degree of a quarter turn either way: 90, -90 and 270 all leave a remainder of
  // 90.
  return std::abs(std::fmod(std::abs(*t.rotation), 180.0) - 90) < 1;
}

// Returns at least one line, even for empty content, so dividing by the number of lines is
// possible. Dropping '\r' makes a Windows line end count as one break.
std::vector<std::string> lines_of(const std::string& content) {
  std::vector<std::string> out{std::string()};
  for (char c : content) {
    if (c == '\n') {
      out.emplace_back();
    } else if (c != '\r') {
      out.back() += c;
    }
  }
  return out;
}

}  // namespace

// No paint gives no colour, and the caller draws nothing for it. A paint without a colour text, or
// with one that can't be parsed, becomes grey so that the shape stays visible.
std::optional<Rgba> colour(const std::optional<plv_pptx_scene::Paint>& paint, float alpha) {
  if (!paint) return std::nullopt;
  if (!paint->rgb_text) return grey(alpha);
  if (auto c = read_hex(*paint->rgb_text, alpha)) return c;
  return grey(alpha);
}

std::vector<paint::Op> ops(const plv_pptx_scene::Scene& scene, const overlay_blueprint::BlueprintView& view) {
  std::vector<paint::Op> out;
  // The scene size is a divisor below and X and Y are called there, so all of them are checked
  // first.
  if (scene.width <= 0 || scene.height <= 0 || !view.X || !view.Y) return out;
  const double kx = view.target_w / scene.width, ky = view.target_h / scene.height;
  const overlay_blueprint::Map map = [&](double x, double y) {
    return paint::Point{view.X(view.base_x + kx * x), view.Y(view.base_y + ky * y)};
  };
  const auto box_of = [&](const plv_pptx_scene::Rect& b) {
    const auto [x0, y0] = map(b.x, b.y);
    const auto [x1, y1] = map(b.x + b.w, b.y + b.h);
    // The view may flip an axis, so the corners are sorted again after mapping.
    return paint::Box{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
  };
  // The overlay length of one chart pixel.
  const float k = static_cast<float>(std::abs(view.X(view.base_x + kx) - view.X(view.base_x)));
  out.push_back(paint::RoundRect{box_of({0, 0, scene.width, scene.height}), 0, kWhite, std::nullopt});
  for (const Element& e : scene.elements) {
    if (!e.visible) continue;
    const auto fill = colour(e.fill, static_cast<float>(e.fill_opacity.value_or(1)));
    const auto stroke = colour(e.stroke, 1);
    // A missing stroke width counts as one chart pixel, and nothing gets thinner than 0.5 so that
    // hairlines stay visible at small scales.
    const float width = std::max(e.stroke_width_pt ? k * static_cast<float>(*e.stroke_width_pt) : k, 0.5f);
    const paint::Box b = box_of(e.bounds);
    if (e.text) {
      if (fill) out.push_back(paint::RoundRect{b, 0, *fill, std::nullopt});
      // The background above is painted even for blank text. The negated comparison also rejects
      // boxes with NaN corners.
      if (!(b.x1 > b.x0 && b.y1 > b.y0) || plv_base::ascii::trim_c_space(e.text->content).empty()) continue;
      Rgba ink{0, 0, 0, 1};
      if (e.text->color) ink = read_hex(*e.text->color, 1).value_or(ink);
      const float size = k * static_cast<float>(e.text->size_pt.value_or(10));
      const auto lines = lines_of(e.text->content);
      const float n = static_cast<float>(lines.size());
      const float w = b.x1 - b.x0, h = b.y1 - b.y0;
      // Upright text is shown as one translucent bar per line, not as glyphs. The box is split
      // into equal columns: two lines in a width of 20 get bars centred at 5 and 15, each no wider
      // than its column.
      if (upright(*e.text)) {
        paint::Boxes bars;
        for (std::size_t i = 0; i < lines.size(); ++i) {
          const float cx = b.x0 + (static_cast<float>(i) + 0.5f) * (w / n);
          const float bw = std::min(size * 0.45f, w / n);
          bars.boxes.push_back(paint::Box{cx - bw / 2, b.y0, cx + bw / 2, b.y1});
        }
        bars.fill = Rgba{ink.r, ink.g, ink.b, 0.6f};
        out.push_back(std::move(bars));
        continue;
      }
      // Every alignment other than "left" is drawn centred, with x at the middle of the box.
      const bool left = e.text->align == "left";
      for (std::size_t i = 0; i < lines.size(); ++i) {
        paint::Text t;
        t.x = left ? b.x0 : (b.x0 + b.x1) / 2;
        t.y = b.y0 + static_cast<float>(i) * (h / n);
        t.box_height = h / n;
        t.size = size;
        t.weight = e.text->bold.value_or(false) ? 700 : 400;
        t.colour = ink;
        t.centred = !left;
        t.text = lines[i];
        out.push_back(paint::FontText{std::move(t), e.text->font_family.value_or("Arial")});
      }
      continue;
    }
    if (e.path) {
      const auto figures = overlay_blueprint::figures(*e.path, map);
      if (fill) {
        for (const auto& f : figures) {
          // A figure needs three points to have an area. Without a stroke the border takes the
          // fill colour and width 0.
          if (f.size() > 2) out.push_back(paint::Polygon{f, stroke.value_or(*fill), stroke ? width : 0, *fill});
        }
      } else if (stroke) {
        paint::Stroke s{{}, false, *stroke, width, std::nullopt};
        for (const auto& f : figures) {
          // A line needs two points; the figures that have them share one stroke operation.
          if (f.size() > 1) s.figures.push_back(f);
        }
        if (!s.figures.empty()) out.push_back(std::move(s));
      }
      continue;
    }
    // A thin element with a fill isn't treated as a line but goes on to the branches below.
    const bool thin = e.kind == ElementKind::Gridline || e.kind == ElementKind::Line || e.kind == ElementKind::Connector;
    if (thin && !fill) {
      if (stroke) {
        const auto [p, q] = overlay_blueprint::line_of(e, map);
        out.push_back(paint::Stroke{{{p, q}}, false, *stroke, width, std::nullopt});
      }
      continue;
    }
    if (e.kind == ElementKind::Point) {
      // The circle fits the shorter side of the box and keeps a radius of at least 0.5, so tiny
      // points don't vanish.
      const float r = std::max(std::min(b.x1 - b.x0, b.y1 - b.y0) / 2, 0.5f);
      const Rgba inside = fill ? *fill : stroke ? *stroke : kWhite;
      out.push_back(paint::Circle{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2, r, inside, stroke.value_or(inside),
                                  stroke ? width : 0});
      continue;
    }
    // An unfilled frame is left out, even if it has a stroke.
    if (e.id == "frame" && !fill) continue;
    if (fill) {
      if (!e.rounded) {
        std::optional<std::pair<Rgba, float>> edge;
        if (stroke) edge = std::pair{*stroke, width};
        out.push_back(paint::RoundRect{b, k * static_cast<float>(e.corner_pt.value_or(0)), *fill, edge});
      } else {
        // Elements with `rounded` set become a polygon through computed points; the others are a
        // rectangle with one corner radius.
        const auto points = overlay_blueprint::rounded_points(b, static_cast<int>(e.rounded->first),
                                                              k * static_cast<float>(e.rounded->second));
        out.push_back(paint::Polygon{points, stroke.value_or(*fill), stroke ? width : 0, *fill});
      }
    } else if (stroke) {
      out.push_back(paint::Rect{b, *stroke, width, std::nullopt});
    }
  }
  return out;
}

}  // namespace plv_pptx_ui::overlay_unbroken
