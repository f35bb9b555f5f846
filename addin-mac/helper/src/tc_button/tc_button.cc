/*
 * Builds the answer that places and paints a two-part button beside a chart. From the chart's box
 * and the view's scales, answer() picks a spot in slide coordinates, converts it to view pixels,
 * then appends paint ops followed by tab-separated T lines to the caller's string. Each T line for
 * a part carries a centre and radius matching the circle drawn for it. parse() turns a part's name
 * into the value that answer() uses to darken that part.
 */
#include "plv_pptx_mac_helper/tc_button.h"

#include <algorithm>
#include <cstdio>

#include "plv_pptx_mac_helper/overlay/lines.h"
#include "plv_pptx_ui/paint.h"

namespace plv_pptx_mac_helper::tc_button {

namespace p = plv_pptx_ui::paint;

std::optional<Part> parse(std::string_view text) {
  if (text == "convert") return Part::Convert;
  if (text == "dismiss") return Part::Dismiss;
  return std::nullopt;
}

namespace {

p::Rgba rgba(int r, int g, int b, float a) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }
const p::Rgba kNone{0, 0, 0, 0};

std::string one_decimal(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

}  // namespace

void answer(const Box& chart, std::optional<Part> part, bool suggest, std::string& out,
            const View& v) {
  // Written as a negation so that a NaN scale is refused along with zero and negative ones, before
  // anything is divided by it.
  const double pp = v.pixels_per_point;
  if (!(pp > 0) || !suggest) {
    out += "N\n";
    return;
  }
  const double s = v.backing_scale;
  // The button's square and gap are fixed on screen, so they are divided by the zoom to get slide
  // units. With s = 2 and pp = 4, d is 24 and g is 4.
  const double d = 48 * s / pp, g = 8 * s / pp;
  const double x = chart.left, y = chart.top, w = chart.width, h = chart.height;
  const double W = v.slide_width, H = v.slide_height;
  auto fits = [&](double left, double top) {
    return top >= 0 && left >= 0 && top + d <= H && left + d <= W;
  };
  struct Side {
    const char* name;
    double left, top;
  };
  // Order is preference: the first side that lies wholly on the slide wins. A chart at left 100,
  // width 300, with g = 8 tries left = 408 first.
  const Side sides[] = {{"right", x + w + g, y},
                        {"left", x - g - d, y},
                        {"below", x + w - d, y + h + g},
                        {"above", x + w - d, y - g - d}};
  Side chosen{"inside", x + w - d - g, y + h - d - g};
  bool placed = false;
  for (const Side& side : sides) {
    if (fits(side.left, side.top)) {
      chosen = side;
      placed = true;
      break;
    }
  }
  if (!placed && !fits(chosen.left, chosen.top)) {
    // The inner max keeps the upper limit from falling below 0 on a slide smaller than the button,
    // which std::clamp does not allow.
    chosen.left = std::clamp(chosen.left, 0.0, std::max(W - d, 0.0));
    chosen.top = std::clamp(chosen.top, 0.0, std::max(H - d, 0.0));
  }
  const double cx = v.slide_left + pp * chosen.left + 24 * s;
  const double cy = v.slide_top + pp * chosen.top + 24 * s;
  const double u = s / 3;
  // Puts the dismiss circle's centre on the main circle's rim, 45 degrees up and right. It reaches
  // about 14.1 + 8 = 22.1 s from the centre, inside the 24 s half square.
  const double bx = cx + 20 * s * 0.7071067811865476, by = cy - 20 * s * 0.7071067811865476;
  const auto f = [](double value) { return static_cast<float>(value); };
  // The icon's origin: bar coordinates count in units of s / 3, so 48 units equal the 16 s back to
  // the centre.
  const double ox = cx - 16 * s, oy = cy - 16 * s;
  auto bar = [&](double x0, double x1, double y0, p::Rgba fill) {
    return p::RoundRect{{f(ox + x0 * u), f(oy + y0 * u), f(ox + x1 * u), f(oy + 75 * u)},
                        f(6 * u),
                        fill,
                        std::nullopt};
  };
  // Listed back to front: shadow, disc, icon, then the dismiss circle and its cross.
  const p::Op ops[] = {
      p::Circle{f(cx), f(cy + 2 * s), f(20 * s), rgba(0, 0, 0, 0.16f), kNone, 0},
      p::Circle{f(cx), f(cy), f(20 * s), rgba(15, 23, 42, part == Part::Convert ? 0.75f : 0.55f),
                rgba(255, 255, 255, 0.45f), f(s)},
      p::Circle{f(cx), f(cy), f(46 * u), rgba(248, 250, 252, 1), kNone, 0},
      bar(60, 72, 22, rgba(92, 225, 230, 1)),
      bar(42, 54, 48, rgba(255, 87, 87, 1)),
      bar(23, 35, 30, rgba(255, 189, 89, 1)),
      p::Circle{f(bx), f(by), f(8 * s), rgba(15, 23, 42, part == Part::Dismiss ? 0.95f : 0.8f),
                rgba(255, 255, 255, 0.6f), f(s)},
      p::Stroke{{{{f(bx - 3.2 * s), f(by - 3.2 * s)}, {f(bx + 3.2 * s), f(by + 3.2 * s)}},
                 {{f(bx - 3.2 * s), f(by + 3.2 * s)}, {f(bx + 3.2 * s), f(by - 3.2 * s)}}},
                false,
                rgba(255, 255, 255, 1),
                f(1.5 * s),
                std::nullopt},
  };
  for (const p::Op& op : ops) overlay::op_line(out, op);
  out += "T\tconvert\t" + one_decimal(cx) + "\t" + one_decimal(cy) + "\t" + one_decimal(20 * s) +
         "\tConvert to Plotvane chart\n";
  out += "T\tdismiss\t" + one_decimal(bx) + "\t" + one_decimal(by) + "\t" + one_decimal(8 * s) +
         "\tDon't suggest again\n";
  out += std::string("T\tside\t") + chosen.name + "\n";
}

}  // namespace plv_pptx_mac_helper::tc_button
