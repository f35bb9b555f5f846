/*
 * Works out the rectangles of the title, subtitle, footnote and legend once the solver has fixed
 * the plot and the stacks around it. The furniture function places the text blocks from their
 * stack slots and hands the legend to legend_box, which tries a row shared with guides, then the
 * legend's own slot on its side, then a free position. An element without a measured size gets no
 * entry in the result.
 */
#include "plv_pptx_engine/bar/furniture.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "bar/chart_reads.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/bar/spacing.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/guides/guides.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::bar {

namespace doc = plv_pptx_engine::document;

namespace {

using plv_json::Value;

std::optional<plv_pptx_scene::Rect> legend_box(const bar::Inputs& inputs,
                                               const solver::Solved& solved, double em) {
  const Measured& m = inputs.measured;
  const model::Chart& chart = inputs.chart;
  if (!m.legend) return std::nullopt;
  const std::optional<std::string>& pos_opt = inputs.legend_position;
  if (!pos_opt) return std::nullopt;
  const std::string& pos = *pos_opt;
  // These are the sizes of the legend without its inset, used for aligning it; a recorded
  // legend_size takes precedence.
  double sw = m.legend->w - inputs.spacing.legend_inset.width;
  double sh = m.legend->h - inputs.spacing.legend_inset.height;
  if (m.legend_size) {
    sw = m.legend_size->first;
    sh = m.legend_size->second;
  }
  const double li = inputs.spacing.legend_padding;
  const double cw = chart.canvas_width;
  const double ch = chart.canvas_height;
  const plv_pptx_scene::Rect& plot = solved.plot;
  const double px = plot.x, py = plot.y, pw = plot.w, ph = plot.h;
  // The returned box keeps the full measured size, so callers of this lambda move the content
  // position back by the padding first.
  auto stored = [&](double x, double y) {
    return plv_pptx_scene::Rect{x, y, m.legend->w, m.legend->h};
  };

  std::string side;
  // Only the prefix sets the side, so "topLeft" and "topCenter" both give "top". The rest of the
  // name is used later for alignment.
  if (pos.starts_with("left")) {
    side = "left";
  } else if (pos.starts_with("right")) {
    side = "right";
  } else if (pos.starts_with("top")) {
    side = "top";
  } else if (pos.starts_with("bottom")) {
    side = "bottom";
  }

  if (!side.empty()) {
    // A shared row comes before the legend's own slot, because there the whole group is aligned
    // and the legend only sits at its offset within it.
    if (const auto placed = guides::in_shared_row(inputs, solved, side, guides::Kind::Legend)) {
      const double d = placed->position;
      const double rl = placed->guide.group_extent;
      const double ro = placed->guide.group_offset;
      const guides::Align align = placed->guide.align;
      if (side == "left" || side == "right") {
        const double x = side == "left" ? d : cw - d - sw;
        // The group starts at the plot's top unless centred or at the end: with py 50, ph 200 and
        // a group 80 long, the starts are 50, 110 and 170.
        double start = py;
        if (align == guides::Align::Centre) start = py + ph * 0.5 - rl * 0.5;
        if (align == guides::Align::End) start = py + ph - rl;
        const double y = ro + start;
        return stored(x - li, y - li);
      }
      const double y = side == "top" ? d : ch - d - sh;
      // The default start is the canvas margin, whereas centre and end are measured on the plot.
      double start = em;
      if (align == guides::Align::Centre) start = px + pw * 0.5 - rl * 0.5;
      if (align == guides::Align::End) start = px + pw - rl;
      return stored(ro + start - li, y - li);
    }
    if (side == "left" || side == "right") {
      const Stack& stack = side == "left" ? solved.left : solved.right;
      const double s = stack.get("legend").start;
      // Stack starts count inwards from the canvas edge on their own side, hence the subtraction
      // from cw on the right. The clamp keeps the padding from pushing the box past the canvas's
      // left edge.
      const double x = side == "left" ? std::max(s - li, 0.0) : std::max(cw - s - sw - li, 0.0);
      // Names ending in neither "Top" nor "Center" align the legend with the plot's bottom.
      double y = py + ph - sh;
      if (pos.ends_with("Top")) {
        y = py;
      } else if (pos.ends_with("Center")) {
        y = py + (ph - sh) * 0.5;
      }
      return stored(x, y - li);
    }
    const Stack& stack = side == "top" ? solved.top : solved.bottom;
    const double s = stack.get("legend").start;
    const double y = side == "top" ? s : ch - s - sh;
    // The legend ends flush with the plot's right edge unless the name says Left or Center. Left
    // means the canvas margin, not the plot's left edge.
    double x = px + pw - sw;
    if (pos != "top") {
      if (pos.ends_with("Left")) {
        x = em;
      } else if (pos.ends_with("Center")) {
        x = px + (pw - sw) * 0.5;
      }
    }
    // The left limit is applied last, so it wins when the legend is too wide: with cw 300, sw 320
    // and em 4, x goes to -24 and then to 4.
    x = std::min(x, cw - sw - em);
    x = std::max(x, em);
    x = std::max(x - li, 0.0);
    return stored(x, y - li);
  }

  if (pos != "free") return std::nullopt;
  const Value& document = chart.document;
  const double lx = doc::number(doc::path(&document, {"legend", "x"})).value_or(0);
  const double ly = doc::number(doc::path(&document, {"legend", "y"})).value_or(0);
  // The stored position is a fraction of the plot: px 40, pw 200 and lx 0.5 give 140.
  double x = px + pw * lx;
  double y = py + ph * ly;
  // Unless outsideChart is true, the legend is pulled back inside the canvas; if it cannot fit,
  // the left and top limits win.
  if (!doc::is_true(doc::path(&document, {"legend", "outsideChart"}))) {
    const double e = inputs.canvas_edge;
    x = std::max(std::min(x, cw - sw - e), e);
    y = std::max(std::min(y, ch - sh - e), e);
  }
  return stored(x - li, y - li);
}

}  // namespace

// A third of the font size, rounded to the nearest half and at least 1: 11 pt gives 3.5 and 12 pt
// gives 4. A size that is not positive gives 4.
double edge_margin(double base_font_pt) {
  if (base_font_pt > 0) return std::max(std::floor(base_font_pt * 4 / 12 * 2 + 0.5) * 0.5, 1.0);
  return 4;
}

std::map<std::string, plv_pptx_scene::Rect, std::less<>> furniture(const bar::Inputs& inputs,
                                                                   const solver::Solved& solved) {
  std::map<std::string, plv_pptx_scene::Rect, std::less<>> out;
  const model::Chart& chart = inputs.chart;
  const Measured& m = inputs.measured;
  const Value& document = chart.document;
  const double em = edge_margin(chart.base_font_pt());
  const double tg = inputs.spacing.title_gap;
  const double x0 = inputs.spacing.font_scaled ? em - inputs.spacing.extra_gap : solved.plot.x + 1;

  if (m.title && shown(document, "title")) {
    // Inputs::text_h counts one title_gap of the box's height as not text, so the box starts half
    // a gap ahead of its slot.
    out["title"] =
        plv_pptx_scene::Rect{x0, solved.top.get("title").start - tg * 0.5, m.title->w, m.title->h};
  }
  if (m.subtitle && shown(document, "subtitle")) {
    out["subtitle"] = plv_pptx_scene::Rect{x0, solved.top.get("subtitle").start - tg * 0.5,
                                           m.subtitle->w, m.subtitle->h};
  }
  if (m.footnote && shown(document, "footnote")) {
    // The bottom stack counts upwards from the canvas's lower edge, so the slot's end is the
    // footnote's top.
    out["footnote"] =
        plv_pptx_scene::Rect{x0, chart.canvas_height - solved.bottom.get("footnote").end - tg * 0.5,
                             m.footnote->w, m.footnote->h};
  }
  if (auto legend = legend_box(inputs, solved, em)) out["legend"] = *legend;
  return out;
}

}  // namespace plv_pptx_engine::bar
