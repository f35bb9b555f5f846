#include "plv_pptx_engine/details/totals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "element_ids.h"
#include "plv_pptx_engine/bar/colors_waterfall.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/bar/series_geometry.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/details/label_geometry.h"
#include "plv_pptx_engine/details/label_text.h"
#include "plv_pptx_engine/details/measure.h"
#include "plv_pptx_engine/details/number_spec.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/paint/scene_paint.h"
#include "plv_pptx_engine/text/metrics.h"
#include "units.h"

namespace plv_pptx_engine::details {

namespace {

using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;

bool is_inter(std::string_view family) {
  if (family.size() != 5) return false;
  for (std::size_t k = 0; k < 5; ++k) {
    char c = family[k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != "inter"[k]) return false;
  }
  return true;
}

// What every total label of one chart shares.
struct Common {
  // A total's text and box.
  struct Sized {
    std::string text;
    double w = 0;
    double h = 0;
    // The recorded offset of a clustered bar's total above its bar, looked
    // up when first needed.
    std::optional<std::optional<double>> box_y;
  };

  const seed::Laid& laid;
  const bar::Inputs& inputs;
  const model::Chart& chart;
  plv_pptx_scene::Rect plot;
  bar::NumberFormat number;
  model::TotalsShown shown;
  double size = 0;  // px
  std::string family;
  double ascent = 0;  // ascent ratio R

  // Without per-category overrides every total takes the chart-wide style,
  // so its text is styled once (content and alignment set per label).
  std::optional<plv_pptx_scene::Text> plain;
  // Whether the totals have overrides at all: without them no total was
  // dragged, and no category's key is made to look for a drag.
  bool overridden = false;

  Common(const seed::Laid& l, const bar::Inputs& in)
      : laid(l),
        inputs(in),
        chart(l.chart),
        plot(l.solved.plot),
        number(linked_format(chart.document, "totalLabels")),
        shown(chart) {
    const plv_json::Value& t = chart.totals();
    const plv_json::Value& overrides = document::at(t, "overrides");
    overridden = overrides.is_object() && !overrides.empty();
    if (!overridden) plain = paint::text(std::string(), t, "");
    const plv_json::Value* font_size = t.is_object() ? document::member(t, "fontSize") : nullptr;
    size = 1.333 * ((font_size && font_size->is_number()) ? font_size->get<double>() : 10.0);
    const plv_json::Value* font = t.is_object() ? document::member(t, "fontFamily") : nullptr;
    family = (font && font->is_string()) ? font->get<std::string>() : "Arial";
    ascent = ascent_ratio(family);
  }

  double width(std::string_view text) const { return text_width(inputs, text, family, size); }

  double height(std::string_view text) const {
    if (chart.horizontal && inputs.metrics) {
      if (auto recorded = inputs.metrics->size(text, family, size)) return recorded->second;
    }
    if (auto box = inputs.measured.bbox(text, size)) return *box;
    return std::round(1.07 * size);
  }

  // The text and box of the total showing `value`. A long chart repeats its
  // values, so each distinct value is formatted, looked up and sized once;
  // only a live measurer is asked for every width again, as its log keeps
  // one line a call.
  Sized& sized(double value) const {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const auto [at, fresh] = sized_.try_emplace(bits);
    Sized& s = at->second;
    if (fresh) {
      s.text = number(value);
      s.w = width(s.text);
      s.h = height(s.text);
    } else if (inputs.measurer != nullptr) {
      s.w = width(s.text);
    }
    return s;
  }

  // Fills `e` (a fresh element) where it stands: on a long chart a total
  // element moved on is several hundred bytes copied per label.
  void fill(Element& e, std::string id, std::size_t category, std::optional<std::size_t> series,
            double x, double y, double w, double h, const std::string& text,
            std::string_view align) const {
    e.id = std::move(id);
    e.kind = ElementKind::Total;
    e.category = static_cast<std::uint32_t>(category);
    if (series) e.series = static_cast<std::uint32_t>(*series);
    e.bounds = {x * kPt, y * kPt, w * kPt, h * kPt};
    if (plain) {
      e.text = *plain;
      e.text->content = text;
      e.text->align = std::string(align);
    } else {
      e.text = own_text(category, series, text, align);
    }
    e.visible = true;
  }

  // Records a total that waits for the placement engine, with `label` its
  // label; its element is made once it is placed.
  void wait(WaitingTotals& out, const label_placement::Label& label, bool manual, std::string id,
            std::size_t category, std::optional<std::size_t> series, double x, double y, double w,
            double h, const std::string& text, std::string_view align) const {
    out.labels.push_back(label);
    out.manual.push_back(manual);
    if (!plain) out.styled.push_back(own_text(category, series, text, align));
    WaitingTotals::Made& m = out.made.emplace_back();
    m.id = std::move(id);
    m.category = category;
    m.series = series;
    m.home = {x * kPt, y * kPt, w * kPt, h * kPt};
    m.text = text;
    m.align = align;
  }

 private:
  // The text of a total that some total's override may style.
  plv_pptx_scene::Text own_text(std::size_t category, std::optional<std::size_t> series,
                                const std::string& text, std::string_view align) const {
    plv_json::Value scratch;
    return paint::text(text, total_style(chart, category, series, scratch), align);
  }

  mutable std::unordered_map<std::uint64_t, Sized> sized_;
};

std::string total_id(std::size_t category) { return id_of("totalLabel-", category); }

// The label of a waiting total whose label box is its home box widened by
// 2 px a side.
label_placement::Label waiting_label(std::size_t category, double x, double y, double w, double h) {
  label_placement::Label l;
  l.slot = category;
  l.anchor = {x + 0.5 * w, y + 0.5 * h};
  l.w = w + 4;
  l.h = h;
  l.kind = 1;
  return l;
}

// Room for `n` more waiting totals.
void reserve(WaitingTotals& w, std::size_t n) {
  w.labels.reserve(w.labels.size() + n);
  w.made.reserve(w.made.size() + n);
  w.manual.reserve(w.manual.size() + n);
  if (!w.plain) w.styled.reserve(w.styled.size() + n);
}

// A total at its home box, made at the end of the direct list with its
// obstacle; its element is left for the caller to fill in place.
Element& direct(Totals& out, std::vector<Element>& list, double x, double y, double w, double h) {
  label_placement::Obstacle o;
  o.rect = {x - 2, y, x + w + 2, y + h};
  o.kind = 1;
  out.obstacles.push_back(o);
  return list.emplace_back();
}

// A total of a stacked column or a waterfall column: it waits for the
// placement engine when the user dragged it, else it stays at home.
void home_or_dragged(const Common& c, Totals& out, std::vector<Element>& list, std::size_t column,
                     double x, double y, double w, double h, const std::string& text,
                     std::string_view align) {
  if (c.overridden && has_total_drag(c.laid, column)) {
    c.wait(out.waiting, waiting_label(column, x, y, w, h), true, total_id(column), column,
           std::nullopt, x, y, w, h, text, align);
    return;
  }
  c.fill(direct(out, list, x, y, w, h), total_id(column), column, std::nullopt, x, y, w, h, text,
         align);
}

void stacked(const Common& c, Totals& out, std::vector<Element>& list) {
  const model::Chart& chart = c.chart;
  const bar::Values& values = c.laid.values;
  const plv_pptx_scene::Rect& p = c.plot;
  const bool percent = chart.stacking == model::Stacking::Percent;
  const std::vector<bar::Slot> slots =
      chart.horizontal ? bar::slots(chart, p.y, p.y + p.h) : bar::slots(chart, p.x, p.x + p.w);
  const std::size_t n =
      std::min({slots.size(), values.positive_sums.size(), values.negative_sums.size()});
  // At most one total a column: the lists never grow (and move) on a long chart.
  if (chart.area) {
    reserve(out.waiting, n);
  } else {
    list.reserve(list.size() + n);
    out.obstacles.reserve(n);
  }
  const auto spans = chart.mekko_columns();
  for (std::size_t i = 0; i < n; ++i) {
    if (!c.shown.column(i) || model::widthless(spans, i)) continue;
    const double pos = values.positive_sums[i];
    const double neg = values.negative_sums[i];
    if (pos == 0 && neg == 0) continue;
    double value = 0;
    if (percent) {
      for (const std::vector<double>& row : chart.values) {
        if (i < row.size()) value += std::fabs(row[i]);
      }
    } else {
      value = pos + neg;
    }
    const Common::Sized& sized = c.sized(value);
    const std::string& text = sized.text;
    const double w = sized.w;
    const double h = sized.h;
    const double centre = slots[i].start + 0.5 * slots[i].width;
    double x = 0;
    double y = 0;
    std::string_view align;
    if (!chart.horizontal) {
      const double bottom = p.y + p.h;
      if (percent && chart.area) {
        y = bottom - values.offset(100, p.h) - 6 - c.ascent * c.size;
      } else if (percent) {
        const double b = std::floor(1.1 * c.size + 0.5);
        y = bottom - values.offset(100, p.h) - 3.5 - b + (b - h) * 0.5;
      } else if (value >= 0) {
        y = bottom - values.offset(pos, p.h) - 3.5 - c.ascent * c.size;
      } else {
        y = bottom - values.offset(neg, p.h) + 3.5;
      }
      x = centre - 0.5 * w;
      align = "center";
    } else {
      if (value >= 0 || percent) {
        x = p.x + values.offset(percent ? 100 : pos, p.w) + 3.5;
      } else {
        x = p.x + values.offset(neg, p.w) - 3.5 - w;
      }
      y = centre - 0.5 * h;
      align = "left";
    }

    if (chart.area) {
      // A stacked area's total stays inside the plot; when the plot is too
      // small for that, it sits midway between the two limits.
      if (!chart.horizontal) {
        const double lo = p.x + 0.5 * w + 5;
        const double hi = p.x + p.w - 0.5 * w - 5;
        const double mid = lo > hi ? (lo + hi) / 2 : std::clamp(x + 0.5 * w, lo, hi);
        x = mid - 0.5 * w;
      } else {
        const double lo = p.y + 3;
        const double hi = p.y + p.h - h - 3;
        y = lo > hi ? (lo + hi) / 2 : std::clamp(y, lo, hi);
      }
      c.wait(out.waiting, waiting_label(i, x, y, w, h), false, total_id(i), i, std::nullopt, x, y,
             w, h, text, align);
      continue;
    }
    home_or_dragged(c, out, list, i, x, y, w, h, text, align);
  }
}

void waterfall(const Common& c, Totals& out, std::vector<Element>& list) {
  const model::Chart& chart = c.chart;
  const bar::Values& values = c.laid.values;
  const plv_pptx_scene::Rect& p = c.plot;
  const std::vector<bar::WfColumn> columns = bar::waterfall_columns(chart);
  const double band_start = chart.horizontal ? p.y : p.x;
  const double band = chart.horizontal ? p.h : p.w;
  const double n = static_cast<double>(columns.size());
  const double q = chart.bar_padding;
  const double pitch = band / std::max((n - q) + 2 * (0.5 * q), 1.0);
  const double descent = is_inter(c.family) ? 0.1938 : 0.181;
  list.reserve(list.size() + columns.size());
  out.obstacles.reserve(columns.size());
  for (std::size_t k = 0; k < columns.size(); ++k) {
    if (!c.shown.column(k)) continue;
    const bar::WfColumn& col = columns[k];
    double value = 0;
    double anchor = 0;
    if (col.is_total && k > 0) {
      value = col.positive + col.negative;
      anchor = value >= 0 ? col.positive : col.negative;
    } else {
      value = col.delta;
      anchor = col.base + (value >= 0 ? col.positive : col.negative);
    }
    const double start =
        band_start + 0.5 * (band - (n - q) * pitch) + static_cast<double>(k) * pitch;
    const double centre = start + 0.5 * ((1 - q) * pitch);
    const Common::Sized& sized = c.sized(value);
    const std::string& text = sized.text;
    const double w = sized.w;
    const double h = sized.h;
    double x = 0;
    double y = 0;
    std::string_view align;
    if (!chart.horizontal) {
      const double at = p.y + p.h - values.offset(anchor, p.h);
      x = centre - 0.5 * w;
      y = value >= 0 ? at - 5 - c.ascent * c.size : at + 5 - descent * c.size;
      align = "center";
    } else {
      const double at = p.x + values.offset(anchor, p.w);
      y = centre - 0.5 * h;
      if (value >= 0) {
        x = at + 3.5;
        align = "left";
      } else {
        x = at - 3.5 - w;
        align = "right";
      }
    }
    home_or_dragged(c, out, list, k, x, y, w, h, text, align);
  }
}

void clustered(const Common& c, Totals& out) {
  const model::Chart& chart = c.chart;
  const plv_pptx_scene::Rect& p = c.plot;
  bar::SegmentMap made;
  if (!c.laid.segments) made = bar::segments(chart, c.laid.values, {p.x, p.y, p.w, p.h});
  const bar::SegmentMap& segments = c.laid.segments ? *c.laid.segments : made;
  // At most one total a bar: the list never grows (and moves) on a long chart.
  reserve(out.waiting, segments.size());
  for (const auto& entry : segments) {
    const std::size_t i = entry.first.first;
    const std::size_t s = entry.first.second;
    const plv_pptx_scene::Rect& bar = entry.second;
    if (s >= chart.values.size() || i >= chart.values[s].size()) continue;
    // A blank (or hidden series) cell has no value to show.
    if (s < chart.blanks.size() && i < chart.blanks[s].size() && chart.blanks[s][i]) continue;
    if (!c.shown.bar(i, s)) continue;
    const double v = chart.values[s][i];
    Common::Sized& sized = c.sized(v);
    const std::string& text = sized.text;
    const double w = sized.w;
    const double h = sized.h;
    std::string id = id_of("totalLabel-", i, "-", s);
    if (!chart.horizontal) {
      const double ax = bar.x + 0.5 * bar.w;
      const double ay = v >= 0 ? bar.y - 3.5 : bar.y + bar.h + 3.5;
      double b = v >= 0 ? -c.ascent * c.size : 0.0;
      if (!sized.box_y) {
        sized.box_y = measured_box_y(c.inputs.measured, {"ClusteredBarRenderer"}, text);
      }
      if (*sized.box_y) b = **sized.box_y;
      const double x = ax - 0.5 * w;
      const double y = ay + b;
      label_placement::Label label;
      label.mark = plv_pptx_scene::Edges{bar.x, bar.y, bar.x + bar.w, bar.y + bar.h};
      label.slot = i;
      label.anchor = {ax, ay};
      label.w = w + 4;
      label.h = h;
      label.box_offset = {0, h / 2 + b};
      label.kind = 1;
      c.wait(out.waiting, label, false, std::move(id), i, s, x, y, w, h, text, "center");
    } else {
      const double y = bar.y + 0.5 * bar.h - 0.5 * h;
      const bool up = v >= 0;
      const double x = up ? bar.x + bar.w + 3.5 : bar.x - 3.5 - w;
      c.wait(out.waiting, waiting_label(i, x, y, w, h), false, std::move(id), i, s, x, y, w, h,
             text, up ? "left" : "right");
    }
  }
}

}  // namespace

Totals totals(const seed::Laid& laid, const bar::Inputs& inputs) {
  std::vector<Element> direct;
  Totals out = totals(laid, inputs, direct);
  out.direct = std::move(direct);
  return out;
}

Totals totals(const seed::Laid& laid, const bar::Inputs& inputs, std::vector<Element>& direct) {
  Totals out;
  if (!(laid.values.max > laid.values.min)) return out;
  const Common c(laid, inputs);
  out.waiting.plain = c.plain;
  switch (laid.chart.stacking) {
    case model::Stacking::Stacked:
    case model::Stacking::Percent:
      stacked(c, out, direct);
      break;
    case model::Stacking::Waterfall:
      waterfall(c, out, direct);
      break;
    case model::Stacking::Clustered:
      clustered(c, out);
      break;
  }
  return out;
}

namespace {

// The parts of a total's element that are no text.
void make_frame(const WaitingTotals::Made& made, Element& e) {
  e.kind = ElementKind::Total;
  e.category = static_cast<std::uint32_t>(made.category);
  if (made.series) e.series = static_cast<std::uint32_t>(*made.series);
  e.bounds = made.home;
  e.visible = true;
}

}  // namespace

Element WaitingTotals::element(std::size_t k) const {
  Element e;
  const Made& m = made[k];
  e.id = m.id;
  make_frame(m, e);
  if (plain) {
    e.text = *plain;
    e.text->content = m.text;
    e.text->align = std::string(m.align);
  } else {
    e.text = styled[k];
  }
  return e;
}

void WaitingTotals::take(std::size_t k, Element& e) {
  Made& m = made[k];
  e.id = std::move(m.id);
  make_frame(m, e);
  if (plain) {
    e.text = *plain;
    e.text->content = std::move(m.text);
    e.text->align = std::string(m.align);
  } else {
    e.text = std::move(styled[k]);
  }
}

}  // namespace plv_pptx_engine::details
