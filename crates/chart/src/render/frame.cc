// The frame of the families with axes: axis lines, gridlines and axis labels around the
// inner plot rectangle.

#include <algorithm>
#include <cmath>
#include <iterator>

#include "cellwright_chart/render.h"

namespace cellwright_chart::render {

namespace {

constexpr float kSize = 9;
constexpr float kLine = 0.75f;
constexpr std::size_t kMeasuredLabels = 2000;

float widest(const Ctx& ctx, const std::vector<std::pair<double, std::string>>& labels) {
  float w = 0;
  for (const auto& l : labels) w = std::max(w, ctx.width(l.second, false, kSize));
  return w;
}

float widest(const Ctx& ctx, const std::vector<std::string>& labels) {
  float w = 0;
  for (std::size_t i = 0; i < labels.size() && i < kMeasuredLabels; ++i)
    w = std::max(w, ctx.width(labels[i], false, kSize));
  return w;
}

std::size_t stride(float need, float room, std::size_t limit) {
  const double k = std::ceil(need / std::max(room, 0.001f));
  if (!(k >= 1)) return 1;
  return static_cast<std::size_t>(
      std::min<double>(k, static_cast<double>(std::max<std::size_t>(limit, 1))));
}

// The slots that carry a label and the room each has: every k-th from the first, or on a date
// axis the finest step whose labels are `need` apart at `slot` per slot.
// How many slots of the axis's length the categories are apart: one fewer than there are on
// tick marks, whose first and last stand at the ends, else one each. Where the first stands,
// in slots from the axis's start: on its end, or amid its slot.
float slot_count(const CatAxis& cat, std::size_t n) {
  return static_cast<float>(n) - (cat.on_ticks && n > 1 ? 1.0f : 0.0f);
}
float first_slot(const CatAxis& cat) { return cat.on_ticks ? 0.0f : 0.5f; }

struct Marks {
  std::vector<std::size_t> at;
  float room = 0;
};

Marks marks(const CatAxis& cat, float need, float slot) {
  Marks out;
  const std::size_t n = std::max<std::size_t>(cat.labels.size(), 1);
  if (!cat.steps || cat.steps->empty()) {
    const std::size_t k = stride(need, slot, n);
    for (std::size_t i = 0; i < cat.labels.size(); i += k) out.at.push_back(i);
    out.room = static_cast<float>(k) * slot;
    return out;
  }
  const std::vector<std::size_t>* pick = &cat.steps->back();
  float gap = 0;
  for (const auto& step : *cat.steps) {
    std::size_t least = n;
    for (std::size_t i = 1; i < step.size(); ++i) least = std::min(least, step[i] - step[i - 1]);
    gap = static_cast<float>(least) * slot;
    pick = &step;
    if (gap >= need) break;
  }
  for (std::size_t i : *pick)
    if (i < cat.labels.size()) out.at.push_back(i);
  out.room = gap;
  return out;
}

double zero_line(const axis::Scale& s) { return s.min <= 0 && 0 <= s.max ? 0 : s.min; }

// Moves what was pushed since `from` to the category axis's list for drawing on top, if it has
// one.
void lift(Ctx& ctx, std::size_t from, const CatAxis& cat) {
  if (!cat.on_top) return;
  const auto start = ctx.prims.begin() + static_cast<std::ptrdiff_t>(from);
  std::move(start, ctx.prims.end(), std::back_inserter(*cat.on_top));
  ctx.prims.erase(start, ctx.prims.end());
}

bool degenerate_plot(const Box& p) {
  return !std::isfinite(p.w) || !std::isfinite(p.h) || p.w <= 4 || p.h <= 4;
}

Box vertical(Ctx& ctx, Box box, const CatAxis& cat, const ValAxis& primary,
             const ValAxis* secondary, bool gridlines) {
  const auto plabels = primary.labels();
  const float lm = std::min(widest(ctx, plabels) + 6, 0.4f * box.w);
  std::vector<std::pair<double, std::string>> slabels;
  float rm = 4;
  if (secondary) {
    slabels = secondary->labels();
    rm = std::min(widest(ctx, slabels) + 6, 0.3f * box.w);
  } else if (cat.values) {
    const auto& s = cat.values->scale;
    rm =
        std::min(ctx.width(cat.values->fmt->format(s.max, s.step), false, kSize) / 2, 0.2f * box.w);
  }
  // The labels across (slots, or a scatter chart's x values) take a strip of kFoot below the axis line they stand by, or above the
  // plot when they stand high. Beside an axis line that crosses higher up than the plot's foot
  // they need no strip there, so the plot reaches down as far as they let it.
  using cellwright_model::features::TickLabels;
  constexpr float kTop = 6.3f, kFoot = 16.6f, kPad = 4;
  const TickLabels at = cat.position;
  Box plot{box.x + lm, box.y + kTop, box.w - lm - rm, box.h - 22.9f};  // less kTop and kFoot
  if (at == TickLabels::High) {
    plot.y = box.y + kFoot;
    plot.h = box.h - kFoot - kTop;
  } else if (at == TickLabels::None) {
    plot.h = box.h - kTop - kTop;
  } else if (at == TickLabels::NextTo) {
    const float below = 1 - static_cast<float>(share(zero_line(primary.scale), primary.scale.min,
                                                     primary.scale.max));
    if (below > 0) plot.h = std::min(box.h - kTop - kPad, (box.h - 22.9f) / below);
  }
  if (degenerate_plot(plot)) return plot;
  const float bottom = plot.bottom();
  auto y_of = [&](double v, const axis::Scale& s) {
    return bottom - plot.h * static_cast<float>(share(v, s.min, s.max));
  };
  for (const auto& [v, text] : plabels) {
    const float y = y_of(v, primary.scale);
    if (gridlines) ctx.hline(kBorder, plot.x, plot.right(), y, kLine);
    ctx.text(text, kText, 2, 1, plot.x - 4, y, kSize);
  }
  if (secondary) {
    for (const auto& [v, text] : slabels)
      ctx.text(text, kText, 0, 1, plot.right() + 4, y_of(v, secondary->scale), kSize);
  }
  const float axis_y = y_of(zero_line(primary.scale), primary.scale);
  ctx.hline(kAxis, plot.x, plot.right(), axis_y, kLine);
  const bool high = at == TickLabels::High;
  const float y = high ? plot.y - 3 : at == TickLabels::NextTo ? axis_y + 3 : bottom + 3;
  const std::uint8_t v_align = high ? 2 : 0;
  if (!cat.values) {
    const std::size_t n = std::max<std::size_t>(cat.labels.size(), 1);
    const float s = plot.w / slot_count(cat, n);
    const Marks m = at == TickLabels::None ? Marks{} : marks(cat, widest(ctx, cat.labels) + 6, s);
    const std::size_t from = ctx.prims.size();
    for (std::size_t i : m.at) {
      ctx.text(ctx.fit(cat.labels[i], kSize, m.room - 2), kText, 1, v_align,
               plot.x + s * (static_cast<float>(i) + first_slot(cat)), y, kSize);
    }
    lift(ctx, from, cat);
  } else {
    const auto& xs = *cat.values;
    const auto ticks = xs.scale.ticks();
    std::vector<std::pair<double, std::string>> texts;
    for (double t : ticks) texts.emplace_back(t, xs.fmt->format(t, xs.scale.step));
    const std::size_t k =
        stride(widest(ctx, texts) + 6,
               plot.w / static_cast<float>(std::max<std::size_t>(ticks.size(), 1)), ticks.size());
    const std::size_t from = ctx.prims.size();
    for (std::size_t i = 0; i < texts.size() && at != TickLabels::None; i += k) {
      ctx.text(
          texts[i].second, kText, 1, v_align,
          plot.x + plot.w * static_cast<float>(share(texts[i].first, xs.scale.min, xs.scale.max)),
          y, kSize);
    }
    lift(ctx, from, cat);
    if (xs.scale.min <= 0 && xs.scale.max >= 0) {
      const float x = plot.x + plot.w * static_cast<float>(share(0, xs.scale.min, xs.scale.max));
      ctx.vline(kAxis, x, plot.y, bottom, kLine);
    }
  }
  return plot;
}

Box horizontal_values(Ctx& ctx, Box box, const CatAxis& cat, const ValAxis& primary,
                      bool gridlines) {
  const auto plabels = primary.labels();
  const LabelMargin cat_margin = label_margin(widest(ctx, cat.labels), 6, 0.35f * box.w);
  // The category labels take a margin left of the axis line they stand by, or right of the
  // plot when they stand high; the value labels under the plot's ends need half their width.
  using cellwright_model::features::TickLabels;
  const TickLabels at = cat.position;
  const float first = plabels.empty() ? 0 : ctx.width(plabels.front().second, false, kSize);
  const float last = plabels.empty() ? 0 : ctx.width(plabels.back().second, false, kSize);
  const float left_end = std::min(first / 2, 0.2f * box.w) + 2;
  const float right_end = std::min(last / 2, 0.2f * box.w) + 2;
  float lm = cat_margin.margin, rm = right_end;
  if (at == TickLabels::High) {
    lm = left_end;
    rm = std::max(cat_margin.margin, right_end);
  } else if (at == TickLabels::None) {
    lm = left_end;
  } else if (at == TickLabels::NextTo) {
    // Beside an axis line right of the plot's left edge the labels need only the room left of
    // that line: the plot reaches left as far as they let it.
    const float t = static_cast<float>(
        share(zero_line(primary.scale), primary.scale.min, primary.scale.max));
    if (t > 0 && t < 1)
      lm = std::max(left_end, (cat_margin.margin - (box.w - rm) * t) / (1 - t));
  }
  const Box plot{box.x + lm, box.y + 2, box.w - lm - rm, box.h - 18.6f};
  if (degenerate_plot(plot)) return plot;
  const float bottom = plot.bottom();
  auto x_of = [&](double v) {
    return plot.x + plot.w * static_cast<float>(share(v, primary.scale.min, primary.scale.max));
  };
  const std::size_t k =
      stride(widest(ctx, plabels) + 6,
             plot.w / static_cast<float>(std::max<std::size_t>(plabels.size(), 1)), plabels.size());
  for (std::size_t i = 0; i < plabels.size(); ++i) {
    const float x = x_of(plabels[i].first);
    if (gridlines) ctx.vline(kBorder, x, plot.y, bottom, kLine);
    if (i % k == 0) ctx.text(plabels[i].second, kText, 1, 0, x, bottom + 3, kSize);
  }
  const float axis_x = x_of(zero_line(primary.scale));
  ctx.vline(kAxis, axis_x, plot.y, bottom, kLine);
  const std::size_t n = std::max<std::size_t>(cat.labels.size(), 1);
  const float r = plot.h / slot_count(cat, n);
  const Marks rows = at == TickLabels::None ? Marks{} : marks(cat, 12.6f, r);
  const bool high = at == TickLabels::High;
  const float x = high ? plot.right() + 4 : at == TickLabels::NextTo ? axis_x - 4 : plot.x - 4;
  const std::size_t from = ctx.prims.size();
  for (std::size_t i : rows.at) {
    ctx.text(ctx.fit(cat.labels[i], kSize, cat_margin.room), kText, high ? 0 : 2, 1, x,
             bottom - r * (static_cast<float>(i) + first_slot(cat)), kSize);
  }
  lift(ctx, from, cat);
  return plot;
}

}  // namespace

Box frame(Ctx& ctx, Box box, const CatAxis& categories, const ValAxis& primary,
          const ValAxis* secondary, bool horizontal, bool gridlines) {
  if (horizontal) return horizontal_values(ctx, box, categories, primary, gridlines);
  return vertical(ctx, box, categories, primary, secondary, gridlines);
}

}  // namespace cellwright_chart::render
