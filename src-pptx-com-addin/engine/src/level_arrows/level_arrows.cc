/*
 * Works out how much room level arrows and their labels need beyond the first and last positions
 * of the category axis. edges_at reads the arrows from the chart document, resolves the two
 * anchors of each one to a label value and an axis level, and sizes the label from the difference.
 * Arrows at the same end are spread into lanes, and the furthest reach on each side becomes the
 * returned edge. An arrow that cannot be resolved is skipped and reserves nothing. The chart is
 * only read, so the helpers can be called in any order.
 */
#include "plv_pptx_engine/level_arrows/level_arrows.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "plv_pptx_engine/annotations/geo.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/bar/stack.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/js_math/total_order.h"
#include "plv_pptx_engine/level_arrows/level_lanes.h"
#include "plv_pptx_engine/level_lines/level_lines.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::level_arrows {
namespace {

namespace doc = plv_pptx_engine::document;

// A series value that exists: inside the row and not blank.
std::optional<double> cell(const model::Chart& chart, std::size_t series, std::size_t column) {
  // The row and column are checked before any access, as rows may differ in length. The blank
  // flags may be shorter than the values; a cell without a flag counts as filled.
  if (series >= chart.values.size() || column >= chart.values[series].size()) return std::nullopt;
  if (series < chart.blanks.size() && column < chart.blanks[series].size() &&
      chart.blanks[series][column]) {
    return std::nullopt;
  }
  return chart.values[series][column];
}

// Drops the fraction and lifts negatives to 0: 2.9 gives 2 and -3 gives 0. The negative case must
// be caught first, since converting such a double to an unsigned type is undefined.
std::size_t index_of(double v) { return v < 0 ? 0 : static_cast<std::size_t>(std::trunc(v)); }

bool is_line_anchor(const plv_json::Value& anchor) {
  const auto kind = doc::string(doc::member(&anchor, "kind"));
  return kind && *kind == "levelLine";
}

}  // namespace

// Returns one sideways offset per span, in the order of the input. Spans that come within 60 of
// each other form a run, and the members of a run are set 55 apart, centred on 0. A span on its
// own keeps offset 0.
std::vector<double> lane_offsets(const std::vector<std::pair<double, double>>& spans) {
  std::vector<double> out(spans.size(), 0.0);
  if (spans.size() < 2) return out;
  // Indices are sorted instead of the spans, so each offset can be written back to the place of
  // its span. The sort is stable, so equal midpoints keep their input order.
  std::vector<std::size_t> order(spans.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return js_math::total_less((spans[a].first + spans[a].second) / 2,
                               (spans[b].first + spans[b].second) / 2);
  });
  std::vector<std::vector<std::size_t>> runs;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const auto [lo, hi] = spans[order[k]];
    if (k > 0) {
      // Each span is compared only with its predecessor by midpoint, so runs chain. The spans
      // 0-10, 60-70 and 120-130 form one run although the first and last are 110 apart. A gap of
      // exactly 60 still joins.
      const auto [plo, phi] = spans[order[k - 1]];
      if (!(lo > phi + 60 || hi < plo - 60)) {
        runs.back().push_back(order[k]);
        continue;
      }
    }
    runs.push_back({order[k]});
  }
  for (const auto& run : runs) {
    const double m = static_cast<double>(run.size());
    for (std::size_t k = 0; k < run.size(); ++k) {
      // Two members get -27.5 and 27.5, three get -55, 0 and 55.
      out[run[k]] = static_cast<double>(k) * 55 - (m - 1) * 55 / 2;
    }
  }
  return out;
}

// Builds the absolute and the percentage text for the change from the first value to the second.
std::pair<std::string, std::string> label_texts(const model::Chart& chart,
                                                const plv_json::Value& arrow, double first_value,
                                                double second_value) {
  const double d = second_value - first_value;
  double p = 0;
  // In a percent chart both values are already percentages, so their plain difference is used.
  // Otherwise the change is relative to the size of the first value: from -50 to -25 gives 25 /
  // 50, or +50, so a rise stays positive. A first value of 0 has no ratio and yields 0.
  if (chart.stacking == model::Stacking::Percent) {
    p = d;
  } else if (first_value != 0) {
    p = d / std::abs(first_value) * 100;
  }
  const std::string absolute = annotations::signed_text(chart, arrow, d, false);
  return {absolute, annotations::signed_text(chart, arrow, p, true)};
}

std::vector<annotations::Part> label_lines(const bar::Inputs& inputs, const plv_json::Value& arrow,
                                           double first_value, double second_value) {
  const auto [absolute, percentage] = label_texts(inputs.chart, arrow, first_value, second_value);
  return annotations::parts(inputs, arrow, "level", absolute, percentage, 0);
}

std::pair<double, double> label_size(const bar::Inputs& inputs, const plv_json::Value& arrow,
                                     double first_value, double second_value) {
  const auto lines = label_lines(inputs, arrow, first_value, second_value);
  // With no lines there is no label, and edges_at drops a record of zero size.
  if (lines.empty()) return {0, 0};
  return pill(sizes_of(lines), annotations::text_or(doc::member(&arrow, "labelShape"), "pill"));
}

// Returns the series' own height and the level where its segment ends. A series or column out of
// range gives nothing, while a blank cell inside the range counts as 0.
std::optional<std::pair<double, double>> cumulative(const model::Chart& chart, std::size_t column,
                                                    std::size_t series) {
  if (series >= chart.values.size() || column >= chart.values[series].size()) return std::nullopt;
  const double a = cell(chart, series, column).value_or(0.0);
  // Shares are taken of the sum of absolute values. For 20, -30, 50 the second series has a share
  // of 30 and ends at 20 + 30 = 50. A mekko chart skips this branch and works with the raw values.
  if (chart.stacking == model::Stacking::Percent && !chart.mekko) {
    double c = 0;
    for (std::size_t s = 0; s < chart.values.size(); ++s) {
      c += std::abs(cell(chart, s, column).value_or(0.0));
    }
    // A column of zeros or blanks would otherwise divide by zero.
    if (c == 0) return std::pair{0.0, 0.0};
    const double own = std::abs(a) / c * 100;
    double before = 0;
    for (std::size_t s = 0; s < series; ++s) {
      before += std::abs(cell(chart, s, column).value_or(0.0)) / c * 100;
    }
    return std::pair{own, own + before};
  }
  if (chart.stacking == model::Stacking::Clustered) return std::pair{a, a};
  double end = a;
  for (std::size_t s = 0; s < series; ++s) {
    const double v = cell(chart, s, column).value_or(0.0);
    // Positive and negative values stack away from zero separately, so only earlier series on the
    // same side count; 0 belongs to the positive side. For 10, -5, 20 the third series ends at 30,
    // not 25.
    if ((v >= 0) == (a >= 0)) end += v;
  }
  return std::pair{a, end};
}

// Gives the level of a whole column: 100 for a percent chart with any non-zero value, otherwise
// the positive sum, or the negative sum when nothing is above zero. So 10 and -4 give 10, while -3
// and -4 give -7.
double column_total(const model::Chart& chart, std::size_t column) {
  if (chart.stacking == model::Stacking::Percent && !chart.mekko) {
    double sum = 0;
    for (std::size_t s = 0; s < chart.values.size(); ++s) {
      if (auto v = cell(chart, s, column)) sum += std::abs(*v);
    }
    return sum > 0 ? 100 : 0;
  }
  double positive = 0;
  double negative = 0;
  for (std::size_t s = 0; s < chart.values.size(); ++s) {
    if (auto v = cell(chart, s, column)) {
      if (*v >= 0) {
        positive += *v;
      } else {
        negative += *v;
      }
    }
  }
  return positive != 0 ? positive : negative;
}

bool line_series(const model::Chart& chart, std::size_t series) {
  return chart.combo && series < chart.combo->is_line.size() && chart.combo->is_line[series];
}

std::optional<double> line_value(const model::Chart& chart, std::size_t series,
                                 std::size_t column) {
  if (!chart.combo || series >= chart.combo->line_values.size()) return std::nullopt;
  const auto& row = chart.combo->line_values[series];
  if (column >= row.size()) return std::nullopt;
  return row[column];
}

// Looks up the level line an anchor refers to and returns a pointer into the chart's document,
// which must outlive it. Null covers an unknown id, a value that is not a finite number and a line
// switched off through visible.
const plv_json::Value* level_line(const model::Chart& chart, const plv_json::Value& anchor) {
  const auto id = doc::string(doc::member(&anchor, "lineId"));
  if (!id) return nullptr;
  const plv_json::Value* line =
      doc::member(doc::path(&chart.document.get(), {"annotations", "levelLines"}), *id);
  if (line == nullptr || !line->is_object()) return nullptr;
  const auto v = doc::number(doc::member(line, "value"));
  if (!v || !std::isfinite(*v)) return nullptr;
  if (doc::is_false(doc::member(line, "visible"))) return nullptr;
  return line;
}

// The first number is the value for the label, the second the level on the axis. They differ only
// for level lines: a line at 150 on an axis from 0 to 100 gives 150 and 100, so the label reports
// the real value while the arrow stops at the axis end.
std::optional<std::pair<double, double>> anchor_values(const model::Chart& chart,
                                                       const plv_json::Value& anchor, double axis_a,
                                                       double axis_b) {
  if (is_line_anchor(anchor)) {
    const plv_json::Value* line = level_line(chart, anchor);
    if (line == nullptr) return std::nullopt;
    // level_line returns only lines whose value is a number, so this dereference always has one.
    const double value = *doc::number(doc::member(line, "value"));
    return std::pair{value, level_lines::effective(*line, axis_a, axis_b).first};
  }
  const auto column = doc::number(doc::member(&anchor, "columnIndex"));
  if (!column) return std::nullopt;
  const std::size_t col = index_of(*column);
  if (auto series = doc::number(doc::member(&anchor, "seriesIndex"))) {
    const std::size_t s = index_of(*series);
    // A line series of a combo chart has its own value table and is not part of the stack, so its
    // value is the level as it stands.
    if (line_series(chart, s)) {
      const auto v = line_value(chart, s, col);
      if (!v) return std::nullopt;
      return std::pair{*v, *v};
    }
    const auto c = cumulative(chart, col, s);
    if (!c) return std::nullopt;
    return std::pair{c->second, c->second};
  }
  // An anchor without a series index refers to the column as a whole.
  const double t = column_total(chart, col);
  return std::pair{t, t};
}

// Checks the form of an anchor only. A level line anchor passes even if its line does not exist;
// anchor_values finds that out later. Column 3.7 of 4 categories passes, since it is cut to 3.
bool valid_anchor(const model::Chart& chart, const plv_json::Value& anchor) {
  if (!anchor.is_object()) return false;
  if (is_line_anchor(anchor)) return true;
  const auto column = doc::number(doc::member(&anchor, "columnIndex"));
  return column && *column >= 0 &&
         std::trunc(*column) < static_cast<double>(chart.categories.size());
}

std::vector<const plv_json::Value*> valid_anchors(const model::Chart& chart,
                                                  const plv_json::Value& arrow) {
  std::vector<const plv_json::Value*> out;
  const plv_json::Value* points = doc::member(&arrow, "anchorPoints");
  if (points == nullptr || !points->is_array()) return out;
  for (const auto& a : *points) {
    if (valid_anchor(chart, a)) out.push_back(&a);
  }
  return out;
}

// The comparison with the last index is made in double before the cast, so a huge number never
// reaches the conversion. With last = 8, 7.9 gives 7 and 12 gives 8; a missing index means the
// last position.
std::size_t position_index(const plv_json::Value& arrow, std::size_t last) {
  const auto v = doc::number(doc::member(&arrow, "verticalLinePositionIndex"));
  if (!v) return last;
  if (*v < 0) return 0;
  const double t = std::trunc(*v);
  return t >= static_cast<double>(last) ? last : static_cast<std::size_t>(t);
}

plv_pptx_scene::Edges edges_at(const bar::Inputs& inputs, const EdgeFrame& frame,
                               const bar::Stack& first_side, const bar::Stack& last_side) {
  const model::Chart& chart = inputs.chart;
  plv_pptx_scene::Edges zero;
  const plv_json::Value* arrows = doc::path(&chart.document.get(), {"annotations", "levelArrows"});
  if (arrows == nullptr || !arrows->is_object() || arrows->empty()) return zero;
  if (!frame.reserve || chart.area || chart.mekko || chart.categories.empty()) return zero;
  const bool h = chart.horizontal;
  const std::size_t cats = chart.categories.size();
  // Positions per category: upright clustered charts with 3 series have 4, all others 2, and a
  // cluster of one series comes to 2 as well. Four categories thus number their positions 0 to 16
  // or 0 to 8.
  const std::size_t per = (!h && chart.stacking == model::Stacking::Clustered)
                              ? std::max<std::size_t>(chart.cluster_series().size(), 1) + 1
                              : 2;
  const std::size_t last = per * cats;
  const double lo_v = inputs.value_min;
  const double hi_v = inputs.value_max;
  auto level = [&](double v) {
    // An empty value range would divide by zero below.
    if (!(lo_v < hi_v)) return frame.value_start;
    return frame.value_start + (frame.value_end - frame.value_start) * (v - lo_v) / (hi_v - lo_v);
  };

  struct Record {
    double lo = 0;
    double hi = 0;
    double width = 0;
    double height = 0;
    std::size_t index = 0;
    double lane = 0;
  };
  std::vector<Record> records;
  for (auto it = arrows->begin(); it != arrows->end(); ++it) {
    const plv_json::Value& arrow = it.value();
    const auto anchors = valid_anchors(chart, arrow);
    if (anchors.size() != 2) continue;
    const auto a = anchor_values(chart, *anchors[0], lo_v, hi_v);
    const auto b = anchor_values(chart, *anchors[1], lo_v, hi_v);
    if (!a || !b) continue;
    const std::size_t index = position_index(arrow, last);
    // Only arrows at the two outermost positions can claim room at an edge.
    if (index != 0 && index != last) continue;
    const double l1 = level(a->second);
    const double l2 = level(b->second);
    const auto [w, hgt] = label_size(inputs, arrow, a->first, b->first);
    records.push_back(Record{std::min(l1, l2), std::max(l1, l2), w, hgt, index, 0});
  }
  // Lanes are shared only by arrows at the same position. The groups hold indices into records, so
  // each offset finds its way back to its own record.
  std::map<std::size_t, std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < records.size(); ++i) groups[records[i].index].push_back(i);
  for (const auto& [index, members] : groups) {
    std::vector<std::pair<double, double>> spans;
    for (std::size_t i : members) spans.emplace_back(records[i].lo, records[i].hi);
    const auto offsets = lane_offsets(spans);
    for (std::size_t k = 0; k < members.size(); ++k) records[members[k]].lane = offsets[k];
  }

  const double extent = h ? chart.canvas_height : chart.canvas_width;
  const double from = first_side.total;
  const double to = extent - last_side.total;
  std::vector<double> positions;
  // The first source that applies supplies the positions; the evenly padded band is the fallback.
  if (auto v = annotations::variable_width_snaps(chart, first_side, last_side, from, to)) {
    positions = std::move(*v);
  } else if (auto p = annotations::point_snaps(chart, first_side, last_side, from, to)) {
    positions = std::move(*p);
  } else {
    const auto [starts, width] = padded_band(cats, from, to, chart.bar_padding);
    positions = h ? annotations::spine_positions_h(chart, starts, first_side, last_side, width)
                  : annotations::spine_positions(chart, starts, first_side, last_side, width);
  }

  double near = 0;
  double far = 0;
  for (const Record& r : records) {
    const double along = h ? r.height : r.width;
    const double across = h ? r.width : r.height;
    if (!(along > 0) || r.index >= positions.size()) continue;
    const double position = positions[r.index];
    const double x = position + r.lane;
    double start = 0;
    double end = 0;
    // A label that fits within the arrow's span with 6 to spare is centred on it. Otherwise it
    // sits beside the arrow and needs more room.
    if (r.hi - r.lo >= across + 6) {
      start = x - along / 2;
      end = x + along / 2;
    } else {
      const bool first = r.index == 0;
      const bool at_last = r.index + 1 >= positions.size() || r.index == last;
      // The shifted arrow stays within half the distance to its neighbour, or 10 from the canvas
      // edge at the ends.
      const double lo = first ? 10 : std::min((positions[r.index - 1] + position) / 2, position);
      const double hi =
          at_last ? extent - 10 : std::max((position + positions[r.index + 1]) / 2, position);
      const double q = (hi - lo) / 4;
      // The label goes on the side facing the nearer canvas edge. With extent 400, position 50,
      // next position 90 and a label 40 long: lo is 10, hi is 70, the arrow moves to 65 and the
      // label starts at 65 - 10 - 40 = 15.
      if (x <= extent / 2) {
        const double spine = std::max(std::min(x + q, hi), lo);
        start = spine - 10 - along;
        end = spine;
      } else {
        const double spine = std::min(x - q, hi);
        start = spine;
        end = spine + 10 + along;
      }
    }
    // Reserves twice the overhang past the position and keeps the largest over all arrows. A label
    // starting at 15 beside position 50 asks for 70; one that does not stick out asks for 0.
    if (r.index == last) far = std::max(far, std::trunc(2 * std::max(end - position, 0.0)));
    if (r.index == 0) near = std::max(near, std::trunc(2 * std::max(position - start, 0.0)));
  }
  near = std::trunc(near + 0.5);
  far = std::trunc(far + 0.5);
  plv_pptx_scene::Edges out;
  if (h) {
    out.top = near;
    out.bottom = far;
  } else {
    out.left = near;
    out.right = far;
  }
  return out;
}

// Adapts a solver frame: its built flag decides whether anything is reserved, and its value range
// gives the start and end for the levels.
plv_pptx_scene::Edges edges_at(const bar::Inputs& inputs, const solver::Frame& frame,
                               const bar::Stack& first_side, const bar::Stack& last_side) {
  return edges_at(inputs, EdgeFrame{frame.built, frame.value_range[0], frame.value_range[1]},
                  first_side, last_side);
}

}  // namespace plv_pptx_engine::level_arrows
