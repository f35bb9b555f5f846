/*
 * Turns the rows of "seriesData" into a list of finite points with their series names, then
 * derives dot radii and an axis range from that list. Scatter::load makes the pass over the rows
 * and settles the radius, max_size and sized fields that radius_of reads later. fitted works on a
 * scatter already loaded into the chart: it drops the points of hidden categories and widens the
 * data range by the size of the remaining dots.
 */
#include "plv_pptx_engine/model/scatter.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/text/unicode.h"
#include "plv_base/utf8.h"

namespace plv_pptx_engine::model {

namespace doc = plv_pptx_engine::document;

// For text, only the prefix measured by decimal_prefix is converted, so what follows the number
// does not spoil it. NaN means no number: load drops a row for it in x or y, but keeps the point
// when only the size is missing.
double parse_float(const plv_json::Value& cell) {
  if (cell.is_number()) return cell.get<double>();
  auto t = doc::text(cell);
  if (!t) return NAN;
  std::string_view s = plv_base::utf8::trim_white_space_start(*t);
  std::size_t n = doc::decimal_prefix(s);
  if (n == 0) return NAN;
  return doc::decimal(s.substr(0, n)).value_or(NAN);
}

std::string js_string(const plv_json::Value& cell) { return doc::cell_text(cell); }

namespace {

const plv_json::Value& cell_of(const plv_json::Value& row, std::size_t column) {
  if (!row.is_array() || column >= row.size()) return doc::null_value();
  return row[column];
}

}  // namespace

Scatter Scatter::load(const plv_json::Value& document) {
  Scatter out;
  const plv_json::Value& grid = doc::at(document, "seriesData");
  const std::size_t rows = grid.is_array() ? grid.size() : 0;

  // A grid in which some rows name their series files the unnamed ones under
  // "Other"; otherwise every point shares the header's name for the column.
  bool any_series_cell = false;
  for (std::size_t r = 1; r < rows && !any_series_cell; ++r) {
    any_series_cell = !plv_base::utf8::trim_white_space(js_string(cell_of(grid[r], 4))).empty();
  }
  std::string default_series;
  if (any_series_cell) {
    default_series = "Other";
  } else {
    std::string header = rows > 0 ? js_string(cell_of(grid[0], 4)) : std::string();
    std::string_view trimmed = plv_base::utf8::trim_white_space(header);
    default_series = trimmed.empty() ? std::string("Series 1") : std::string(trimmed);
  }

  // Series are numbered in order of first appearance; the map keeps the
  // look-up linear overall for grids with many distinct names.
  std::unordered_map<std::string, std::size_t> series_at;
  for (std::size_t r = 1; r < rows; ++r) {
    const plv_json::Value& row = grid[r];
    double x = parse_float(cell_of(row, 1));
    double y = parse_float(cell_of(row, 2));
    // A dropped row does not register its series either, so a name that occurs only on such rows
    // gets no index.
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    std::string series_cell = js_string(cell_of(row, 4));
    // Trimming only decides whether the cell is blank; the name itself is stored untrimmed.
    std::string series = plv_base::utf8::trim_white_space(series_cell).empty() ? default_series : std::move(series_cell);
    // emplace leaves an existing entry alone, so the current size becomes the index only for a new
    // name, and it must be read before the push_back below. Names B, A, B get the indexes 0, 1, 0.
    auto [found, added] = series_at.emplace(series, out.series.size());
    const std::size_t series_index = found->second;
    if (added) out.series.push_back(series);
    ScatterPoint p;
    p.name = js_string(cell_of(row, 0));
    p.series = std::move(series);
    p.x = x;
    p.y = y;
    p.size = parse_float(cell_of(row, 3));
    // Position among the kept points, not the row number: if row 2 is dropped, row 3 gets index 1.
    p.index = out.points.size();
    p.series_index = series_index;
    out.points.push_back(std::move(p));
  }

  auto diameter = doc::number(doc::at(document, {"scatter", "diameter"}));
  out.radius = diameter && *diameter > 0 && std::isfinite(*diameter) ? *diameter * 0.5 : 5.0;

  bool have_first = false;
  bool varies = false;
  double first = 0;
  for (const ScatterPoint& p : out.points) {
    if (!std::isfinite(p.size)) continue;
    out.max_size = std::fmax(out.max_size, std::fabs(p.size));
    if (!have_first) {
      first = p.size;
      have_first = true;
    } else if (p.size != first) {
      varies = true;
    }
  }
  // Sizes drive the radii only when two finite sizes differ, which also keeps the division in
  // radius_of away from a zero max_size.
  out.sized = varies && out.max_size > 0;
  return out;
}

double Scatter::radius_of(const ScatterPoint& point) const {
  if (!sized) return radius;
  if (point.size == 0 || !std::isfinite(point.size)) return 2.5;
  // The square root makes a dot's area, not its radius, follow the size. With radius 5 and
  // max_size 100, size 100 gives 7.5 and size 25 gives 3.75.
  return std::fmax(radius * 1.5 * std::sqrt(std::fabs(point.size) / max_size), 1.5);
}

std::pair<double, double> fitted(const model::Chart& chart, bool x_axis) {
  if (!chart.scatter) return {0.0, 1.0};
  const Scatter& sc = *chart.scatter;
  const plv_json::Value& pos = doc::at(chart.document, "chartPositionPercentages");
  auto frac = [&](std::string_view key, double fallback) {
    return doc::number(doc::at(pos, key)).value_or(fallback);
  };
  double extent = x_axis ? chart.canvas_width * (frac("right", 0.9) - frac("left", 0.1))
                         : chart.canvas_height * (frac("bottom", 0.9) - frac("top", 0.1));
  // The negated comparison also catches NaN.
  if (!(extent > 0) || !std::isfinite(extent)) extent = 400;

  const plv_json::Value& visibility = doc::at(chart.document, {"scatter", "categoryVisibility"});
  struct Mark {
    double v;
    double r;
  };
  std::vector<Mark> marks;
  for (const ScatterPoint& p : sc.points) {
    if (doc::is_false(doc::at(visibility, p.series))) continue;
    marks.push_back({x_axis ? p.x : p.y, sc.radius_of(p)});
  }
  if (marks.empty()) return {0.0, 1.0};

  double lo = marks[0].v;
  double hi = marks[0].v;
  for (const Mark& m : marks) {
    lo = std::fmin(lo, m.v);
    hi = std::fmax(hi, m.v);
  }
  // Equal values need a span of their own: all at 50 give 45 to 55, all at 0 give -1 to 1.
  if (lo == hi) {
    double pad = std::fmax(std::fabs(lo) * 0.1, 1.0);
    lo = lo - pad;
    hi = hi + pad;
  }
  double largest = 0;
  for (const Mark& m : marks) largest = std::fmax(largest, m.r);
  // Data units per pixel once the largest radius plus 3 is set aside at both ends; the floor of
  // half the extent keeps the divisor positive for huge dots. Values 0 to 100 over 400 pixels with
  // radius 5 give 100 / 384, so the range grows by about 2.08 at each end.
  double per_pixel = (hi - lo) / std::fmax(extent - (largest + 3) * 2, extent * 0.5);
  for (const Mark& m : marks) {
    double d = (m.r + 3) * per_pixel;
    lo = std::fmin(lo, m.v - d);
    hi = std::fmax(hi, m.v + d);
  }
  return {lo, hi};
}

}  // namespace plv_pptx_engine::model
