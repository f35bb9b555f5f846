/*
 * Answers questions about a loaded chart: which axis plays which role, which totals show, where
 * each category sits across the plot, and in what order columns and series are drawn. Most answers
 * are read from the chart's JSON document on each call, so nothing is cached here. Positions build
 * on one another: mekko_columns gives column spans, centre_fractions turns them into midpoints or
 * spaces categories evenly, and render_order sorts those midpoints. Total visibility goes through
 * TotalsShown, which finds the settings once and can then answer for many columns.
 */
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string_view>

#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/js_math/total_order.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/model/series.h"
#include "plv_pptx_engine/model/series_labels_edge.h"

namespace plv_pptx_engine::model {

namespace doc = plv_pptx_engine::document;

namespace {

const plv_json::Value& axis_of(const plv_json::Value& document, std::string_view side) {
  return doc::at(document, {"axes", side});
}

bool has_id(const plv_json::Value& axis, std::string_view id) {
  return doc::text_is(doc::at(axis, "id"), id);
}

// The order of sides is the order of preference when two axes carry the same id. The result points
// into the document, and is null when no listed side has the id.
const plv_json::Value* first_with_id(const plv_json::Value& document,
                                     std::initializer_list<std::string_view> sides,
                                     std::string_view id) {
  // The sides are looked up in the one "axes" object, read once.
  const plv_json::Value& axes = doc::at(document, "axes");
  for (std::string_view side : sides) {
    const plv_json::Value& axis = doc::at(axes, side);
    if (has_id(axis, id)) return &axis;
  }
  return nullptr;
}

// A missing or non-boolean flag gives nullopt rather than false, so callers can fall through to
// the next, more general setting.
std::optional<bool> visible_flag(const plv_json::Value& v) {
  const plv_json::Value& flag = doc::at(v, "visible");
  if (!flag.is_boolean()) return std::nullopt;
  return flag.get<bool>();
}

}  // namespace

std::optional<std::string> Chart::legend_pos() const {
  const plv_json::Value& legend = doc::at(document, "legend");
  // The legend needs an explicit true here, whereas axis labels in base_font_pt count as shown
  // unless they are explicitly false.
  if (!doc::is_true(doc::at(legend, "visible"))) return std::nullopt;
  // Visible direct labels name the series in place of the legend.
  if (doc::is_true(doc::at(document, {"directLabels", "visible"})) &&
      series_labels::supported(document)) {
    return std::nullopt;
  }
  if (!details::has_legend_series(document)) return std::nullopt;
  auto position = doc::text(doc::at(legend, "position"));
  if (!position) return std::nullopt;
  return std::string(*position);
}

// Scales with the base font and rounds to the nearest half, never below 1. At 10 pt: 10 * 4 / 12 =
// 3.33, doubled and raised by 0.5 is 7.17, floored to 7, halved to 3.5.
double Chart::canvas_edge() const {
  double b = base_font_pt();
  return std::fmax(std::floor(((b * 4) / 12) * 2 + 0.5) * 0.5, 1.0);
}

const plv_json::Value& Chart::domain_axis() const {
  if (const auto* axis = first_with_id(document, {"bottom", "left", "top", "right"}, "domain")) {
    return *axis;
  }
  return axis_of(document, "bottom");
}

// The side where values normally run wins if it has the role; only then are the other sides
// searched. With no match the normal side is still returned, so callers get a reference in every
// case.
const plv_json::Value& Chart::primary_axis() const {
  const plv_json::Value& value_side = axis_of(document, horizontal ? "bottom" : "left");
  if (has_id(value_side, "primaryRange")) return value_side;
  if (const auto* axis =
          first_with_id(document, {"left", "bottom", "top", "right"}, "primaryRange")) {
    return *axis;
  }
  return value_side;
}

// Null unless at least one series is really bound to the secondary axis: an axis marked
// "secondaryRange" with no bound line series does not count.
const plv_json::Value* Chart::secondary_axis() const {
  if (!combo) return nullptr;
  if (std::none_of(combo->secondary.begin(), combo->secondary.end(), [](bool s) { return s; })) {
    return nullptr;
  }
  return first_with_id(document, {"right", "left", "top", "bottom"}, "secondaryRange");
}

// The largest label size among the visible axes, or 12 when none gives a usable one. canvas_edge
// scales from this value.
double Chart::base_font_pt() const {
  double largest = 0;
  bool any = false;
  const plv_json::Value& axes = doc::at(document, "axes");
  for (std::string_view side : {"left", "right", "bottom", "top"}) {
    const plv_json::Value& axis = doc::at(axes, side);
    if (!doc::is_true(doc::at(axis, "visible"))) continue;
    const plv_json::Value& labels = doc::at(axis, "labels");
    if (doc::is_false(doc::at(labels, "visible"))) continue;
    auto size = doc::number(doc::at(labels, "fontSize"));
    // Written as a negated comparison so that NaN is rejected together with zero and negative
    // sizes.
    if (!size || !(*size > 0)) continue;
    largest = any ? std::fmax(largest, *size) : *size;
    any = true;
  }
  return any ? largest : 12.0;
}

const plv_json::Value& Chart::totals() const {
  return doc::at(document, {"annotations", "totals"});
}

// Holds pointers into the chart's document instead of copies, so the chart must outlive this
// object. visible_ is read through all_, so all_ has to be declared before it in the class, since
// members are initialised in declaration order.
TotalsShown::TotalsShown(const Chart& chart)
    : all_(&chart.totals()),
      overrides_(nullptr),
      visible_(&doc::at(*all_, "visible")),
      pie_(chart.pie) {
  // Most charts override no total: no key is made for a column then.
  const plv_json::Value& overrides = doc::at(*all_, "overrides");
  if (overrides.is_object() && !overrides.empty()) overrides_ = &overrides;
}

// The most specific setting wins: the column's override, then a shared boolean, then a per-column
// array. With [true, false], column 2 lies past the end and shows no total. With none of these,
// totals show as soon as the "totals" entry is present and not null.
bool TotalsShown::column(std::size_t column) const {
  if (pie_) return false;
  if (overrides_ != nullptr) {
    if (auto v = visible_flag(doc::at(*overrides_, doc::index_key(column)))) return *v;
  }
  if (visible_->is_boolean()) return visible_->get<bool>();
  if (visible_->is_array()) {
    return column < visible_->size() && doc::is_true((*visible_)[column]);
  }
  return !all_->is_null();
}

// An override for one bar may be nested by column and then series, or sit under a single key
// joined with "-"; the nested form wins. The column's answer applies only when neither holds a
// boolean. These overrides are read before column() turns pie charts down.
bool TotalsShown::bar(std::size_t column, std::size_t series) const {
  if (overrides_ != nullptr) {
    const std::string col = doc::index_key(column);
    const std::string ser = doc::index_key(series);
    if (auto v = visible_flag(doc::at(*overrides_, {col, ser}))) return *v;
    if (auto v = visible_flag(doc::at(*overrides_, col + "-" + ser))) return *v;
  }
  return this->column(column);
}

// Looks the settings up again on each call; a loop over many columns does less work with one
// TotalsShown of its own.
bool Chart::total_shown(std::size_t column) const { return TotalsShown(*this).column(column); }

bool Chart::bar_total_shown(std::size_t column, std::size_t series) const {
  return TotalsShown(*this).bar(column, series);
}

// One centre per category, as a fraction of the plot's length and indexed by category, not by
// drawing position. When mekko_columns has no spans to give, even spacing is used.
std::vector<double> Chart::centre_fractions() const {
  const std::size_t n = categories.size();
  std::vector<double> out;
  out.reserve(n);
  if (auto spans = mekko_columns()) {
    for (const ColumnSpan& s : *spans) out.push_back((s.first + s.second) / 2);
    return out;
  }
  const bool edge_aligned =
      line_like && (area || !doc::text_is(doc::at(domain_axis(), "categoryAlignment"), "center"));
  for (std::size_t i = 0; i < n; ++i) {
    // Edge-aligned points run from border to border: four categories give 0, 1/3, 2/3 and 1.
    // Otherwise each sits mid-band: 1/8, 3/8, 5/8 and 7/8. A single edge-aligned category takes
    // 0.5, as the formula would divide zero by zero.
    if (edge_aligned) {
      out.push_back(n == 1 ? 0.5 : static_cast<double>(i) / static_cast<double>(n - 1));
    } else {
      out.push_back((static_cast<double>(i) + 0.5) / static_cast<double>(n));
    }
  }
  return out;
}

// Entry i is the category drawn in place i, the inverse of how centre_fractions is indexed.
// Centres {0.875, 0.375} give the order {1, 0}.
std::vector<std::size_t> Chart::render_order() const {
  std::vector<double> centres = centre_fractions();
  std::vector<std::size_t> order(centres.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  const auto before = [&](std::size_t a, std::size_t b) {
    return js_math::total_less(centres[a], centres[b]);
  };
  // Categories stand in their own order except in a Mekko chart, and the
  // category axis asks for this order several times a layout: a stable sort
  // of a list already in order would only give the list back.
  if (std::is_sorted(order.begin(), order.end(), before)) return order;
  std::stable_sort(order.begin(), order.end(), before);
  return order;
}

// False when there are no spans or the column is out of range, so charts with even spacing never
// count as having widthless columns.
bool widthless(const std::optional<std::vector<ColumnSpan>>& spans, std::size_t column) {
  return spans && column < spans->size() && !((*spans)[column].second > (*spans)[column].first);
}

std::optional<std::vector<ColumnSpan>> Chart::mekko_columns() const {
  if (mekko_widths) {
    const std::vector<double>& widths = *mekko_widths;
    double f = 0;
    for (double w : widths) {
      // Negative and NaN widths are left out of the total, matching the clamp to zero where the
      // spans are laid out; the spans therefore add up to 1.
      if (w > 0) f += w;
    }
    if (widths.empty() || !(f > 0)) return std::nullopt;
    const std::size_t k = widths.size();
    std::vector<double> heights(k, 0.0);
    for (const auto& row : values) {
      for (std::size_t c = 0; c < k && c < row.size(); ++c) heights[c] += row[c];
    }
    std::vector<std::size_t> order(k);
    std::iota(order.begin(), order.end(), std::size_t{0});
    auto by = [&](const std::vector<double>& key, bool ascending) {
      std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // Descending order swaps the arguments instead of reversing the result, so columns with
        // equal keys stay in data order both ways.
        return ascending ? js_math::total_less(key[a], key[b])
                         : js_math::total_less(key[b], key[a]);
      });
    };
    auto sort = doc::text(doc::at(document, {"barMekko", "sort"}));
    // A missing or unknown sort falls through to the last branch, tallest first; "dataOrder"
    // leaves the order untouched.
    std::string_view how = sort ? *sort : std::string_view();
    if (how == "heightAsc" || how == "asc") {
      by(heights, true);
    } else if (how == "widthAsc") {
      by(widths, true);
    } else if (how == "widthDesc") {
      by(widths, false);
    } else if (how != "dataOrder") {
      by(heights, false);
    }
    std::vector<ColumnSpan> spans(k);
    double s = 0;
    // Spans are laid out in sorted order but stored under the category's own index. Widths {1, 3}
    // with heights {5, 9}, tallest first: column 1 gets 0 to 0.75 and column 0 gets 0.75 to 1.
    for (std::size_t c : order) {
      double end = s + std::fmax(widths[c], 0.0) / f;
      spans[c] = {s, end};
      s = end;
    }
    return spans;
  }
  if (mekko) {
    const std::size_t k = categories.size();
    std::vector<double> widths(k, 0.0);
    for (const auto& row : values) {
      // Absolute values, so a negative cell widens its column instead of shrinking it. Column sums
      // of 30 and 10 give spans 0 to 0.75 and 0.75 to 1, in data order.
      for (std::size_t c = 0; c < k && c < row.size(); ++c) widths[c] += std::fabs(row[c]);
    }
    double f = 0;
    for (double w : widths) f += w;
    if (k == 0 || !(f > 0)) return std::nullopt;
    std::vector<ColumnSpan> spans;
    spans.reserve(k);
    double s = 0;
    for (double w : widths) {
      double end = s + w / f;
      spans.emplace_back(s, end);
      s = end;
    }
    return spans;
  }
  return std::nullopt;
}

// The result holds indices into values, without hidden series or those drawn as lines. Reversal
// comes last, so it acts on the bars that remain.
std::vector<std::size_t> Chart::cluster_series() const {
  std::vector<std::size_t> out;
  for (std::size_t s = 0; s < values.size(); ++s) {
    if (details::series_hidden(document, s)) continue;
    if (combo && s < combo->is_line.size() && combo->is_line[s]) continue;
    out.push_back(s);
  }
  if (reverse_series) std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace plv_pptx_engine::model
