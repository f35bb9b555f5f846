/*
 * Draws the CAGR arrows stored under "cagrs": a straight line from a start column to an end
 * column, with a head, a label and grips. The base levels of the two ends come from bar pixels and
 * clearances, then from a slope limit and the columns between. When Geo supplies an arrow context,
 * placed geometry replaces the drawn positions, while the grips still carry the base levels. The
 * arithmetic runs in along/across coordinates, and pt turns these into x and y, so one path of
 * code serves both orientations.
 */
#include <algorithm>
#include <cmath>

#include "plv_pptx_engine/annotations/draw.h"
#include "plv_pptx_engine/annotations/inputs.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/requests/arrows.h"
#include "plv_pptx_engine/requests/requests.h"

namespace plv_pptx_engine::annotations {
namespace {

namespace doc = plv_pptx_engine::document;
using plv_pptx_scene::PathSeg;

// Over a run t the two ends may differ by at most t * kTan30, which is what a 30 degree slope
// gives.
constexpr double kTan30 = 0.5773502691896256;
constexpr double kDegrees = 57.29577951308232;

}  // namespace

std::vector<Drawn> cagr_arrows(const Geo& geo) {
  const model::Chart& chart = geo.chart();
  const bar::Inputs& inputs = *geo.inputs;
  const bool h = chart.horizontal;
  const double W = chart.canvas_width;
  const requests::Context context{inputs, geo.layout->values, geo.frame->frame, geo.switches};
  const std::optional<arrow_geometry::Ctx> ctx = geo.arrow_ctx();
  // Filled exactly when ctx is, so the lookup further down tests ctx alone before it dereferences
  // this.
  std::optional<KeyedInputs> keyed;
  if (ctx) keyed = keyed_inputs(inputs, *ctx);
  const double sign = h ? -1 : 1;

  std::vector<Drawn> out;
  for (const Keyed& k : collect(chart, "cagrs")) {
    const plv_json::Value& arrow = *k.arrow;
    const auto ends = geo.ends(arrow);
    const double sv = geo.value_at(k.start, ends.first);
    const double ev = geo.value_at(k.end, ends.second);
    // The smaller index is taken from the larger, so the count of periods stays positive for an
    // arrow that runs backwards.
    const double periods = k.end > k.start ? static_cast<double>(k.end - k.start)
                                           : static_cast<double>(k.start - k.end);
    const std::string text = cagr_text(chart, arrow, sv, ev, periods);
    double cs = geo.centre_at(k.start, ends.first);
    double ce = geo.centre_at(k.end, ends.second);

    double a = geo.pixel(sv) + sign * geo.clear(k.start, ends.first, sv);
    double b = geo.pixel(ev) + sign * geo.clear(k.end, ends.second, ev);
    if (k.start != k.end) {
      // Distance along the axis from one category to the next. It is needed only for the slope, so
      // arrows within one column skip the block.
      double step = 0;
      if (chart.stacking == model::Stacking::Waterfall) {
        step = std::abs(ce - cs) / std::max(periods, 1.0);
      } else if (!h) {
        const solver::Solved& s = geo.layout->solved;
        step = (W - s.left.total - s.right.total) /
               static_cast<double>(std::max<std::size_t>(chart.categories.size(), 1));
      } else {
        step = geo.bar_width;
      }
      // The negated test catches NaN as well as zero, either of which would spoil the division by
      // t.
      if (!(step > 0)) step = 1;
      const double t = (static_cast<double>(k.end) - static_cast<double>(k.start)) * step;
      // In a vertical chart with a rightward arrow, a smaller pixel is higher, so the lower end is
      // raised until the slope is 30 degrees. With t = 100, a = 200 and b = 100 the angle is 45,
      // and a becomes about 157.7.
      const double angle = std::atan((a - b) / t) * kDegrees;
      if (angle > 30) {
        a = b + t * kTan30;
      } else if (angle < -30) {
        b = a + t * kTan30;
      }
    }
    // Stays empty when the ends are adjacent or no column between has a positive value. Otherwise
    // it holds the outermost cleared top: the smallest y, or the largest x in a horizontal chart.
    std::optional<double> highest;
    for (std::size_t col = std::min(k.start, k.end) + 1; col < std::max(k.start, k.end); ++col) {
      const double v = geo.top_between(col, ends);
      if (!(v > 0)) continue;
      double c = 0;
      if (ends.first && ends.second) {
        c = requests::bar_clearance(context, col, *ends.first, false);
      } else if (h) {
        c = -requests::h_clearance(context, col, false);
      } else {
        c = requests::arrow_clearance(chart, col, false);
      }
      const double cand = geo.pixel(v) + sign * c;
      if (!highest || (h ? cand > *highest : cand < *highest)) highest = cand;
    }
    if (highest) {
      a = h ? std::max(a, *highest) : std::min(a, *highest);
      b = h ? std::max(b, *highest) : std::min(b, *highest);
    }
    const auto so = doc::number(doc::member(&arrow, "startYOffset"));
    const auto eo = doc::number(doc::member(&arrow, "endYOffset"));
    // Without a stored offset the level passes through unlimited. In a vertical chart p = 100 with
    // offset 80 stops at 150, and with offset -95 at 10.
    auto moved = [&](double p, std::optional<double> o) {
      if (!o) return p;
      if (!h) return std::min(std::max(p + *o, 10.0), p + 50);
      // A canvas narrower than the two margins keeps the end 10 px in.
      return std::max(std::min(p + *o, W - 10), 10.0);
    };
    double A = moved(a, so);
    double B = moved(b, eo);
    double label_at = 0.5;

    // Placed geometry measures across with the opposite sign in horizontal charts, hence the
    // negations. An arrow with no input under its key, or no placement, is dropped whole.
    if (ctx) {
      const KeyedCagr* in = nullptr;
      for (const KeyedCagr& kc : keyed->cagrs) {
        if (kc.key == k.key) in = &kc;
      }
      if (in == nullptr) continue;
      const auto placed = arrow_geometry::cagr(*ctx, in->input);
      if (!placed) continue;
      cs = placed->from_x;
      ce = placed->to_x;
      A = h ? -placed->start_y : placed->start_y;
      B = h ? -placed->end_y : placed->end_y;
      label_at = placed->label_at;
    }

    auto pt = [h](double along, double across) {
      return h ? std::pair{across, along} : std::pair{along, across};
    };
    const auto [x0, y0] = pt(cs, A);
    const auto [x1, y1] = pt(ce, B);
    Builder builder(chart, k.key, arrow);
    const double w = builder.width();
    // Head size follows the line width within 6 to 8. For w = 1.5, hs is 6.55, giving a head about
    // 5.35 long (k1) and 7.07 wide (k2).
    const double hs = std::clamp(w * 0.7 + 5.5, 6.0, 8.0);
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    // Coinciding ends give a zero direction instead of a division by zero, and the head then
    // collapses to a point.
    const double len = std::sqrt(dx * dx + dy * dy);
    const double ux = len > 0 ? dx / len : 0;
    const double uy = len > 0 ? dy / len : 0;
    const double k1 = (w * 0.4 + hs * 0.6) * 1.18;
    const double k2 = (w * 0.5 + hs * 0.8) * 1.18;
    // The line stops at the base of the head, so the stroke does not show past the tip.
    const double bx = x1 - k1 * ux;
    const double by = y1 - k1 * uy;
    builder.path("line", {PathSeg::move(x0, y0), PathSeg::line(bx, by)},
                 dash(text_or(doc::member(&arrow, "lineStyle"), "solid")), false, w);
    const double nx = -uy;
    const double ny = ux;
    builder.path("head",
                 {PathSeg::move(x1, y1), PathSeg::line(bx + k2 / 2 * nx, by + k2 / 2 * ny),
                  PathSeg::line(bx - k2 / 2 * nx, by - k2 / 2 * ny), PathSeg::close()},
                 std::nullopt, true, w);
    const double lx = x0 + label_at * (x1 - x0);
    const double ly = y0 + label_at * (y1 - y0);
    builder.label(parts(inputs, arrow, "cagr", "", text, ly), "middle",
                  text_or(doc::member(&arrow, "labelShape"), "pill"), lx);
    Drawn drawn = std::move(builder).done();

    const ArrowEndRef start_ref{k.start, ends.first};
    const ArrowEndRef end_ref{k.end, ends.second};
    // Taken afresh from the data, since cs and ce may hold placed positions by now and A and B
    // include clearance.
    const auto d0 = pt(geo.centre_at(k.start, ends.first), geo.pixel(sv));
    const auto d1 = pt(geo.centre_at(k.end, ends.second), geo.pixel(ev));
    drawn.grips.push_back(
        Grip{grip::ArrowEnd{start_ref, end_ref, true, true}, d0.first, d0.second});
    drawn.grips.push_back(
        Grip{grip::ArrowEnd{start_ref, end_ref, true, false}, d1.first, d1.second});
    // The level grips sit 10 px outside the ends, on whichever side faces away from the arrow.
    const double out_s = ce >= cs ? cs - 10 : cs + 10;
    const double out_e = ce >= cs ? ce + 10 : ce - 10;
    const auto e0 = pt(out_s, A);
    const auto e1 = pt(out_e, B);
    // Carries the level before the offset and the offset apart from it, with a missing offset
    // given as 0.
    drawn.grips.push_back(Grip{grip::CagrEnd{a, so.value_or(0.0), true}, e0.first, e0.second});
    drawn.grips.push_back(Grip{grip::CagrEnd{b, eo.value_or(0.0), false}, e1.first, e1.second});
    drawn.grips.push_back(Grip{grip::CagrBoth{a, b, so.value_or(0.0), eo.value_or(0.0)},
                               x0 + 0.25 * (x1 - x0), y0 + 0.25 * (y1 - y0)});
    out.push_back(std::move(drawn));
  }
  return out;
}

}  // namespace plv_pptx_engine::annotations
