/*
 * Turns pointer drags on a text box into edits of its entry in the document's "multilines" array.
 * Each make function finds the entry by id and copies its starting values; on_move then updates
 * the live values from pointer positions, and writes compares them with the start. The document
 * itself isn't changed here: the result is a list of paths and values. Those paths contain the
 * entry's array index, so the order of the entries must stay the same from make until the writes
 * are applied.
 */
#include <algorithm>
#include <cmath>

#include "plv_pptx_handles/readout.h"
#include "plv_pptx_ui/overlay/textbox.h"

namespace plv_pptx_ui::overlay_textbox {
namespace {

using plv_json::Value;

// The first "multilines" entry whose "id" is `key`, with its position.
std::optional<std::pair<uint64_t, const Value*>> find_box(const Value& document, std::string_view key) {
  if (!document.is_object() || !document.contains("multilines") || !document["multilines"].is_array()) {
    return std::nullopt;
  }
  const Value& list = document["multilines"];
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Value& e = list[i];
    // Entries without a matching id are passed over but still counted, since the index has to fit
    // the document's array.
    if (e.is_object() && e.contains("id") && e["id"] == Value(key)) return std::pair{uint64_t(i), &e};
  }
  return std::nullopt;
}

std::optional<double> number(const Value& e, std::string_view key) {
  if (!e.contains(key) || !e[key].is_number()) return std::nullopt;
  return plv_json::as_double(e[key]);
}

// Anything but "fullChart", including a missing member, makes the position relative to the plot.
bool full_chart_of(const Value& e) { return e.contains("positionRelativeTo") && e["positionRelativeTo"] == Value("fullChart"); }

std::string at(uint64_t index, std::string_view member) {
  return "multilines." + std::to_string(index) + "." + std::string(member);
}

}  // namespace

std::string_view box_id(std::string_view key) {
  constexpr std::string_view kPrefix = "textBox-";
  // Strips the prefix only if something follows it; a bare "textBox-" comes back unchanged.
  return key.size() > kPrefix.size() && key.starts_with(kPrefix) ? key.substr(kPrefix.size()) : key;
}

std::optional<TextBoxDrag> TextBoxDrag::make(const Value& document, std::string_view key, const Rectangles& r,
                                             double box_w, double box_h, double x, double y) {
  const auto found = find_box(document, key);
  if (!found) return std::nullopt;
  const auto left = number(*found->second, "leftXPercentage");
  const auto top = number(*found->second, "topYPercentage");
  if (!left || !top) return std::nullopt;
  TextBoxDrag d;
  d.index = found->first;
  d.plot_x = r.plot_x, d.plot_y = r.plot_y, d.plot_w = r.plot_w, d.plot_h = r.plot_h;
  d.chart_w = r.chart_w, d.chart_h = r.chart_h;
  d.box_w = std::max(box_w, 1.0);
  d.box_h = std::max(box_h, 1.0);
  d.last_x = x, d.last_y = y;
  d.start_left = d.left = *left;
  d.start_top = d.top = *top;
  d.full_chart = full_chart_of(*found->second);
  return d;
}

// Adds the pointer step as a fraction of the reference size, clamps in pixels and converts back.
// With a plot 400 wide starting at 50 and left at 0.25, a step of 40 gives 0.35, pixel 190, and
// again 0.35.
bool TextBoxDrag::on_move(double x, double y) {
  const double ref_w = full_chart ? chart_w : plot_w;
  const double ref_h = full_chart ? chart_h : plot_h;
  const double fx = left + (ref_w > 0 ? (x - last_x) / ref_w : 0);
  const double fy = top + (ref_h > 0 ? (y - last_y) / ref_h : 0);
  double px = full_chart ? fx * chart_w : plot_x + fx * plot_w;
  double py = full_chart ? fy * chart_h : plot_y + fy * plot_h;
  // The box stays 5 pixels inside the chart.
  px = std::clamp(px, 5.0, std::max(chart_w - box_w - 5, 5.0));
  // The inner max keeps the upper bound from falling below 5, which std::clamp requires. A box
  // larger than the chart therefore sits at 5.
  py = std::clamp(py, 5.0, std::max(chart_h - box_h - 5, 5.0));
  // The tiny lower limit keeps an empty plot from causing a division by zero; results that still
  // aren't finite are dropped below.
  const double nx = full_chart ? px / chart_w : (px - plot_x) / std::max(plot_w, 0.000000001);
  const double ny = full_chart ? py / chart_h : (py - plot_y) / std::max(plot_h, 0.000000001);
  // Has to be compared before left and top take their new values.
  const bool cx = nx != left, cy = ny != top;
  if (std::isfinite(nx)) left = nx;
  if (std::isfinite(ny)) top = ny;
  // After a clamp the pointer keeps its spot on the box.
  if (cx) last_x = x;
  if (cy) last_y = y;
  return cx || cy;
}

Writes TextBoxDrag::writes() const {
  Writes out;
  // Changes up to 0.001 of the reference count as no move, so a plain click writes nothing. Each
  // coordinate is judged on its own.
  if (std::abs(left - start_left) > 0.001) out.emplace_back(at(index, "leftXPercentage"), Value(left));
  if (std::abs(top - start_top) > 0.001) out.emplace_back(at(index, "topYPercentage"), Value(top));
  return out;
}

std::optional<TextBoxWidthDrag> TextBoxWidthDrag::make(const Value& document, std::string_view key, bool left_edge,
                                                       const Rectangles& r, double x) {
  const auto found = find_box(document, key);
  if (!found) return std::nullopt;
  const auto left = number(*found->second, "leftXPercentage");
  if (!left) return std::nullopt;
  TextBoxWidthDrag d;
  d.index = found->first;
  d.reference_w = full_chart_of(*found->second) ? r.chart_w : r.plot_w;
  d.last_x = x;
  // An entry without a width starts at 720. The start value is the same, so the assumed width is
  // not written unless the drag changes it.
  d.start_width = d.width = number(*found->second, "width").value_or(720);
  d.start_left = d.left = *left;
  d.left_edge = left_edge;
  return d;
}

bool TextBoxWidthDrag::on_move(double x) {
  const double delta = x - last_x;
  last_x = x;
  const double old_width = width, old_left = left;
  if (left_edge) {
    // Dragging the left edge changes width and position together so that the right edge stays put:
    // with width 300 and a reference of 600, a step of 30 gives 270 and moves left by 0.05. A step
    // that would go below 50 is skipped whole, since shifting left alone would move the box.
    const double next = width - delta;
    if (next >= 50) {
      width = next;
      left += reference_w > 0 ? delta / reference_w : 0;
    }
  } else {
    const double next = std::max(width + delta, 50.0);
    // std::max passes a NaN first argument through, so the check is needed to keep the last good
    // width.
    if (!std::isnan(next)) width = next;
  }
  return width != old_width || left != old_left;
}

std::string TextBoxWidthDrag::readout() const { return "Width " + plv_pptx_handles::readout::size("px", width); }

Writes TextBoxWidthDrag::writes() const {
  Writes out;
  // The width is in pixels, hence a threshold of 1 instead of a fraction.
  if (std::abs(width - start_width) > 1) out.emplace_back(at(index, "width"), Value(width));
  if (std::abs(left - start_left) > 0.001) out.emplace_back(at(index, "leftXPercentage"), Value(left));
  return out;
}

}  // namespace plv_pptx_ui::overlay_textbox
