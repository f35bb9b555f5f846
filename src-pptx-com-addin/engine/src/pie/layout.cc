// Pie and donut geometry. Everything is evaluated in the order a JavaScript
// reference evaluates it, so equal documents give bit-identical pies.
#include "plv_pptx_engine/pie/layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "plv_base/number_text.h"
#include "plv_base/utf8.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/pie/labels.h"
#include "plv_pptx_engine/pie/texts.h"
#include "plv_pptx_engine/text/unicode.h"
#include "units.h"

namespace plv_pptx_engine::pie {

namespace doc = plv_pptx_engine::document;

namespace {

// Serves both as a width limit that truncates nothing and as the starting value when searching for
// the smallest radius.
constexpr double kInf = std::numeric_limits<double>::infinity();

// A row that is no array or is too short gives a null pointer, which the helpers taking a cell
// accept as missing.
const plv_json::Value* cell_of(const plv_json::Value& row, std::size_t i) {
  if (!row.is_array() || i >= row.size()) return nullptr;
  return &row[i];
}

// Zero, NaN, false, the empty string and a missing cell count as false, and so do null, arrays and
// objects.
bool truthy(const plv_json::Value* cell) {
  if (cell == nullptr) return false;
  if (cell->is_boolean()) return cell->get<bool>();
  if (cell->is_string()) return !cell->get_ref<const std::string&>().empty();
  if (cell->is_number()) {
    const double v = cell->get<double>();
    return v != 0 && !std::isnan(v);
  }
  return false;
}

// A row is blank when its name is not truthy and its value is missing, null or empty. So a row
// with an empty name and the value 5 is kept, and so is a named row without a value.
bool blank(const plv_json::Value& row) {
  const plv_json::Value* first = cell_of(row, 0);
  const plv_json::Value* second = cell_of(row, 1);
  if (truthy(first)) return false;
  return second == nullptr || second->is_null() ||
         (second->is_string() && second->get_ref<const std::string&>().empty());
}

// Largest (width + 30) over the label extents on one side; 0 when none.
struct Extent {
  // The side is 1 for a label right of the centre and -1 for one on the left, so it can be used
  // directly as a factor.
  double side = 1;
  double width = 0;
  double height = 0;
  double horizontal = 0;
  double vertical = 0;
};

}  // namespace

// Missing, null and white-space cells count as 0, while text that is no number and cells of other
// kinds give NaN. Callers therefore have to test for NaN, as slices does with its negated
// comparison.
double numeric_value(const plv_json::Value* cell) {
  if (cell == nullptr || cell->is_null()) return 0;
  if (cell->is_boolean()) return cell->get<bool>() ? 1 : 0;
  if (cell->is_number()) return cell->get<double>();
  if (cell->is_string()) {
    const std::string_view t =
        plv_base::utf8::trim_white_space(cell->get_ref<const std::string&>());
    if (t.empty()) return 0;
    return doc::decimal(t).value_or(std::numeric_limits<double>::quiet_NaN());
  }
  return std::numeric_limits<double>::quiet_NaN();
}

// Integers are written straight from the document, without passing through a double, so large ones
// keep all their digits. Booleans, null and nested values give empty text.
std::string cell_text(const plv_json::Value* cell) {
  if (cell == nullptr) return {};
  if (cell->is_string()) return cell->get<std::string>();
  if (cell->is_number_integer()) return plv_json::dump(*cell);
  if (cell->is_number()) return plv_base::number_text::js(cell->get<double>());
  return {};
}

// The pointers refer to the document itself and stay valid only while it exists unchanged.
std::vector<const plv_json::Value*> rows(const plv_json::Value& document) {
  std::vector<const plv_json::Value*> out;
  const plv_json::Value& data = doc::at(document, "seriesData");
  if (!data.is_array()) return out;
  // Row 0 is the grid's header: its column header is no slice (a pie made
  // from a chart of years would draw "2024" as one), and the slices count
  // from the first data row, as series are hidden and coloured by it.
  for (std::size_t r = 1; r < data.size(); ++r) {
    if (!blank(data[r])) out.push_back(&data[r]);
  }
  return out;
}

// Works in two passes: first it picks the slices, then it shares the full circle among them.
// Angles cannot be given earlier because they need the total of the slices that remain.
std::vector<Slice> slices(const plv_json::Value& document) {
  std::vector<Slice> out;
  const plv_json::Value& overrides = doc::at(document, {"seriesVisibility", "overrides"});
  const plv_json::Value& data = doc::at(document, "seriesData");
  // Each slice is its data row's series, by the row's place below the
  // header: it is hidden, coloured, named in the legend and picked out by
  // that index, so a slice after one hidden or left out (no value) keeps its
  // own colour and its own settings.
  for (std::size_t r = 1; data.is_array() && r < data.size(); ++r) {
    const plv_json::Value& row = data[r];
    const std::size_t k = r - 1;
    if (blank(row) || doc::is_false(doc::at(overrides, doc::index_key(k)))) continue;
    const double value = numeric_value(cell_of(row, 1));
    // Drops zero and negative values, and NaN as well because the comparison is negated.
    if (!(value > 0)) continue;
    Slice s;
    s.name = cell_text(cell_of(row, 0));
    s.value = value;
    s.index = k;
    out.push_back(std::move(s));
  }
  double total = 0;
  for (const Slice& s : out) total += s.value;
  // For values 1 and 3 the step is pi/2 per unit, so the slices run from 0 to pi/2 and on to 2 pi,
  // with 25 and 75 percent. Each slice starts at exactly the angle where the one before ended,
  // which leaves no seam.
  const double step = total > 0 ? 2 * kPi / total : 0;
  double angle = 0;
  for (Slice& s : out) {
    s.start = angle;
    angle = angle + step * s.value;
    s.end = angle;
    s.percent = total > 0 ? s.value / total * 100 : 0;
  }
  return out;
}

Area drawable(const model::Chart& chart, const solver::Solved& frame) {
  const double left = frame.left.get("leftChartPadding").size;
  const double right = frame.right.get("rightChartPadding").size;
  const double top = frame.top.get("topChartPadding").size;
  const double bottom = frame.bottom.get("bottomChartPadding").size;
  return {left, top, chart.canvas_width - right - left, chart.canvas_height - bottom - top};
}

// Sets the circle's centre and radius. If labels go outside, it then shifts and shrinks the circle
// to make room for them. The result depends on which values are outside, which is why layout may
// call it twice.
PieGeometry place(const bar::Inputs& inputs, const solver::Solved& frame,
                  const std::vector<Slice>& slices, const OutsideTexts& outside) {
  const model::Chart& chart = inputs.chart;
  const plv_json::Value& doc = chart.document;
  const Area area = drawable(chart, frame);
  const double left = area.left;
  const double top = area.top;
  const double w = area.width;
  const double h = area.height;
  double factor = 0.9;
  // A scale factor of 0 is treated as not set and leaves 0.9. An area of 400 by 300 then gives a
  // radius of 135.
  if (const auto f = doc::number(doc::at(doc, {"pie", "scaleFactor"})); f && *f != 0) factor = *f;
  PieGeometry g;
  g.radius = std::min(w, h) * 0.5 * factor;
  g.cx = left + w * 0.5;
  g.cy = top + h * 0.5;

  if (doc::is_true(doc::at(doc, {"seriesLabels", "visible"})) || !outside.empty()) {
    const Fonts f = fonts(doc);
    const double max_width = chart.canvas_width * 0.2;
    std::vector<Extent> extents;
    // The formats copy and resolve parts of the document: read once.
    const auto both = formats(doc);
    for (const Slice& s : slices) {
      const auto [absolute, percentage] = numbers(both, s.value, s.percent);
      const auto label_parts = outside_parts(doc, s, outside, absolute, percentage);
      if (!label_parts) continue;
      std::string joined;
      for (const Part& p : *label_parts) joined += p.text;
      if (joined.empty()) continue;
      // Measured without truncation and capped below, so a long label reserves no more than the
      // width limit used when it is drawn.
      const MeasuredLabel m = truncate_parts(inputs, *label_parts, f, kInf);
      const double a = label_angle(doc, s.index, s.start, s.end);
      Extent e;
      e.side = a < kPi ? 1 : -1;
      e.width = std::min(m.width, max_width);
      e.height = m.height;
      // The floor of 0.35 keeps a label near 12 or 6 o'clock, where the sine is close to 0, from
      // making the division below meaningless.
      e.horizontal = std::max(std::fabs(std::sin(a)), 0.35);
      e.vertical = std::fabs(std::cos(a));
      extents.push_back(e);
    }
    double p = 0;
    double q0 = 0;
    for (const Extent& e : extents) {
      if (e.side > 0) {
        p = std::max(p, e.width + 30);
      } else {
        q0 = std::max(q0, e.width + 30);
      }
    }
    const double diff = p - q0;
    const double sign = std::isnan(diff) ? diff : (diff >= 0 ? 1.0 : -1.0);
    // The centre moves away from the side with the wider labels, by half the difference less 5% of
    // the width. Needs of 130 on the right and 50 on the left with w 400 give 40 - 20 = 20, a move
    // of 20 px to the left.
    const double shift = sign * std::max(std::fabs(diff) * 0.5 - w * 0.05, 0.0);
    double r = kInf;
    for (const Extent& e : extents) {
      // Each label limits the radius by the room left on its side. In the same example the right
      // label is 100 wide, so at 3 o'clock the limit is 200 + 20 - 100 - 30 = 90.
      r = std::fmin(r, (w * 0.5 + shift * e.side - e.width - 30) / e.horizontal);
      // Height is a limit just for labels within about 45 degrees of the vertical.
      if (e.vertical > 0.7) r = std::fmin(r, (h * 0.5 - e.height - 15) / e.vertical);
    }
    // Labels may take at most a quarter of the radius: 135 with a limit of 90 stays at 101.25. The
    // centre is clamped afterwards with this final radius, so that the circle stays between the
    // left and right edges.
    g.radius = std::fmax(g.radius * 0.75, std::fmin(g.radius, r));
    g.cx = std::fmin(std::fmax(g.cx - shift, left + g.radius), left + w - g.radius);
  }

  // Must come after the radius is final, so the hole keeps its ratio when the pie is shrunk for
  // labels.
  if (const auto ratio = doc::number(doc::at(doc, {"pie", "innerRadiusRatio"}))) {
    g.inner = g.radius * *ratio;
  }
  return g;
}

// Decides where a slice's value goes: NoValue if there is no text, InsideBox with a position
// relative to the centre if the text fits, otherwise InsideOutside with the text for a label
// beside the pie.
InsideValue inside_value(const bar::Inputs& inputs, const Slice& slice,
                         const PieGeometry& geometry) {
  const plv_json::Value& doc = inputs.chart.document;
  std::optional<std::string> text = value_text(doc, slice);
  if (!text) return NoValue{};
  const Fonts f = fonts(doc);
  const auto [tw, th] = measure(inputs, *text, f.data_size, f.data_family);
  const double bw = tw + 2;
  const double bh = th + 1;
  const double theta = (slice.start + slice.end) * 0.5 - kPi / 2;
  const double inner = geometry.inner;
  const double radius = geometry.radius;
  // A slice covering the whole circle has no side edges to collide with, so the angle test is
  // skipped for it.
  const bool full = slice.end - slice.start >= 6.283184307179586;
  // Tries the position 80% of the way across the ring first, then the middle. With an inner radius
  // of 50 and an outer one of 150 these are 130 and 100.
  const double distances[2] = {inner + (radius - inner) * 0.8, (radius + inner) * 0.5};
  for (const double distance : distances) {
    const double px = distance * std::cos(theta);
    const double py = distance * std::sin(theta);
    const double x0 = px - bw * 0.5;
    const double y0 = py - bh * 0.5;
    const double corners[4][2] = {{x0, y0}, {x0 + bw, y0}, {x0, y0 + bh}, {x0 + bw, y0 + bh}};
    bool fits = true;
    for (const auto& corner : corners) {
      const double x = corner[0];
      const double y = corner[1];
      const double d = std::hypot(x, y);
      // Every corner has to keep 1.5 px from both rims. The negation makes NaN count as not
      // fitting.
      if (!(d >= inner + 1.5 && d <= radius - 1.5)) {
        fits = false;
        break;
      }
      if (!full) {
        // Swapping the arguments gives the clockwise angle from 12 o'clock. It is negative on the
        // left half, so a turn is added: 9 o'clock comes out as -pi/2 and becomes 3 pi/2,
        // comparable with the slice's range.
        double phi = std::atan2(x, -y);
        if (phi < slice.start - 1e-9) phi += 2 * kPi;
        // Converts 1.5 px into an angle at the corner's distance. Treating distances under 1 as 1
        // prevents a division by zero.
        const double margin = 1.5 / std::max(d, 1.0);
        if (!(phi >= slice.start + margin && phi <= slice.end - margin)) {
          fits = false;
          break;
        }
      }
    }
    if (fits) return InsideBox{x0, y0, bw, bh, std::move(*text)};
  }
  // The text is moved into a box only on success, so after two failed tries it is still whole
  // here.
  return InsideOutside{std::move(*text)};
}

namespace {

// Collects the values that do not fit, keyed by slice index. Slices without a value text are left
// out.
OutsideTexts outside_texts(const bar::Inputs& inputs, const std::vector<Slice>& slices,
                           const PieGeometry& geometry) {
  OutsideTexts texts;
  for (const Slice& s : slices) {
    InsideValue v = inside_value(inputs, s, geometry);
    if (auto* o = std::get_if<InsideOutside>(&v)) texts.emplace(s.index, std::move(o->text));
  }
  return texts;
}

}  // namespace

// Settles a circular dependency: values that do not fit go outside, and outside labels shrink the
// pie. The pie is first placed without those texts, then once more with them if there are any.
PieLayout layout(const bar::Inputs& inputs, const solver::Solved& frame) {
  PieLayout out;
  out.slices = slices(inputs.chart.document);
  const PieGeometry first = place(inputs, frame, out.slices, {});
  OutsideTexts texts = outside_texts(inputs, out.slices, first);
  if (texts.empty()) {
    out.geometry = first;
    return out;
  }
  const PieGeometry second = place(inputs, frame, out.slices, texts);
  // Comparing radius and cx is enough, because cy does not depend on labels and the hole follows
  // the radius. If either changed, the fit is tested again, since a smaller pie may push out more
  // values. There is no third placement, so the work stays bounded.
  if (second.radius > 0 && (second.radius != first.radius || second.cx != first.cx)) {
    out.geometry = second;
    out.outside = outside_texts(inputs, out.slices, second);
  } else {
    out.geometry = first;
    out.outside = std::move(texts);
  }
  return out;
}

// Offsets given as ratios win over absolute ones. A single ratio suffices and the other counts as
// 0: width 800 with dxRatio 0.1 gives (80, 0). Absolute offsets need both dx and dy, otherwise
// there is no manual offset.
std::optional<std::pair<double, double>> manual_offset(const plv_json::Value& document,
                                                       std::size_t index, double width,
                                                       double height) {
  const plv_json::Value& o =
      doc::at(doc::at(document, {"pie", "labels", "overrides"}), doc::index_key(index));
  const auto dx_ratio = doc::number(doc::at(o, "dxRatio"));
  const auto dy_ratio = doc::number(doc::at(o, "dyRatio"));
  if (dx_ratio || dy_ratio) {
    return std::pair{std::max(width, 1.0) * dx_ratio.value_or(0),
                     std::max(height, 1.0) * dy_ratio.value_or(0)};
  }
  const auto dx = doc::number(doc::at(o, "dx"));
  const auto dy = doc::number(doc::at(o, "dy"));
  if (dx && dy) return std::pair{*dx, *dy};
  return std::nullopt;
}

// Picks the slices whose value label is named in ids and returns their indices in slice order. Ids
// of hidden slices, or of slices without a value text, are ignored.
std::vector<std::uint32_t> outside_values(const plv_json::Value& document,
                                          const std::vector<std::string>& ids) {
  std::vector<std::uint32_t> out;
  for (const Slice& s : slices(document)) {
    if (!value_text(document, s)) continue;
    // This must stay the same as the id that draw gives a label inside a slice; for slice 2 it is
    // dataLabel-0-2.
    const std::string id = "dataLabel-0-" + std::to_string(s.index);
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) {
      out.push_back(static_cast<std::uint32_t>(s.index));
    }
  }
  return out;
}

}  // namespace plv_pptx_engine::pie
