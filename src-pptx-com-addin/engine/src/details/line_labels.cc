#include "plv_pptx_engine/details/line_labels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "element_ids.h"
#include "plv_base/utf8.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/bar/series_geometry.h"
#include "plv_pptx_engine/details/label_geometry.h"
#include "plv_pptx_engine/details/label_text.h"
#include "plv_pptx_engine/details/measure.h"
#include "plv_pptx_engine/details/number_spec.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/paint/markers.h"
#include "plv_pptx_engine/paint/scene_paint.h"
#include "plv_pptx_engine/text/unicode.h"
#include "units.h"

namespace plv_pptx_engine::details {

namespace {

using document::member;
using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;

// One sample every 8 px along a line piece; a piece so long that it would
// need more samples than this (only far outside any canvas) is sampled more
// sparsely, so that a hostile value cannot make the obstacle list unbounded.
constexpr double kMaxPieceSamples = 4096;

// Letters of the scripts chart texts use: ASCII, Latin-1 and Latin Extended,
// IPA, Greek, Cyrillic, Armenian, Hebrew, Arabic, the Indic and South-East
// Asian blocks, kana, CJK ideographs and Hangul, and the fullwidth Latin
// letters. (A unit suffix such as "px", "pt" or "Пт" is what is stripped.)
bool is_letter(char32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  if (c < 0x80) return false;
  if (c == 0xAA || c == 0xB5 || c == 0xBA) return true;
  if (c >= 0xC0 && c <= 0x24F) return c != 0xD7 && c != 0xF7;
  if (c >= 0x250 && c <= 0x2AF) return true;
  if (c >= 0x370 && c <= 0x3FF)
    return c != 0x375 && c != 0x37E && c != 0x384 && c != 0x385 && c != 0x387;
  if (c >= 0x400 && c <= 0x52F) return !(c >= 0x482 && c <= 0x489);
  if (c >= 0x531 && c <= 0x587) return true;
  if (c >= 0x5D0 && c <= 0x5EA) return true;
  if (c >= 0x620 && c <= 0x64A) return true;
  if (c >= 0x671 && c <= 0x6D3) return true;
  if (c >= 0x904 && c <= 0xE7F) return true;
  if (c >= 0x1E00 && c <= 0x1FFF) return true;
  if (c >= 0x3041 && c <= 0x30FF) return c != 0x30FB;
  if (c >= 0x3400 && c <= 0x4DBF) return true;
  if (c >= 0x4E00 && c <= 0x9FFF) return true;
  if (c >= 0xAC00 && c <= 0xD7A3) return true;
  if ((c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A)) return true;
  return false;
}

// The text without its trailing run of letters.
std::string_view strip_trailing_letters(std::string_view s) {
  std::size_t end = s.size();
  std::size_t pos = 0;
  std::size_t letters_from = 0;
  bool in_run = false;
  while (pos < end) {
    std::size_t len = 1;
    const char32_t c = plv_base::utf8::decode_at(s, pos, len);
    if (is_letter(c)) {
      if (!in_run) letters_from = pos;
      in_run = true;
    } else {
      in_run = false;
    }
    pos += len;
  }
  return in_run ? s.substr(0, letters_from) : s;
}

// "fontSize": a number as it is; a text such as "12px" read without its unit
// letters; 11 otherwise.
double font_size_of(const plv_json::Value* v) {
  if (v && v->is_number()) return v->get<double>();
  if (v && v->is_string()) {
    const std::string& s = v->get_ref<const std::string&>();
    const auto n = document::decimal(plv_base::utf8::trim_white_space(
        strip_trailing_letters(plv_base::utf8::trim_white_space(s))));
    if (n && std::isfinite(*n)) return *n;
  }
  return 11;
}

// The series settings "line" -> "dataLabels" -> "series" -> s (array element
// or decimal key).
const plv_json::Value* series_settings(const plv_json::Value& document, std::size_t s) {
  const plv_json::Value* all = document::path(&document, {"line", "dataLabels", "series"});
  if (!all) return nullptr;
  if (all->is_array()) return s < all->size() ? &(*all)[s] : nullptr;
  return member(all, std::to_string(s));
}

// The point's own value of `key` when not null, else the series value.
const plv_json::Value* pick(const plv_json::Value& point, const plv_json::Value* series,
                            std::string_view key) {
  const plv_json::Value* own = point.is_object() ? document::member(point, key) : nullptr;
  if (own && !own->is_null()) return own;
  return member(series, key);
}

// The point label settings of a line chart and its chart-wide label switch,
// read from the document once: a long line asks about every point, and most
// charts override no point's label.
class PointLabels {
 public:
  explicit PointLabels(const model::Chart& chart)
      : pie_(chart.pie),
        overrides_(document::path(&chart.document.get(), {"line", "dataLabels", "overrides"})),
        all_(document::path(&chart.document.get(), {"annotations", "dataLabels", "visible"})) {}

  // The settings of series `s` (null when it overrides no point).
  const plv_json::Value* series(std::size_t s) const {
    return overrides_ != nullptr ? document::member(overrides_, document::index_key(s)) : nullptr;
  }

  // The label settings of point `i` of a series whose settings are `series`:
  // `point_label(chart, s, i)`.
  const plv_json::Value& point(const plv_json::Value* series, std::size_t i) const {
    if (series == nullptr) return document::null_value();
    return document::at(series, document::index_key(i));
  }

  // The label of the point with settings `point` in series `s` is shown: its
  // own switch, else the chart's.
  bool shown(const plv_json::Value& point, std::size_t s) const {
    const plv_json::Value* own = point.is_object() ? document::member(point, "visible") : nullptr;
    if (own && own->is_boolean()) return own->get<bool>();
    if (pie_) return false;
    if (!all_) return false;
    if (all_->is_boolean()) return all_->get<bool>();
    if (all_->is_array() && s < all_->size() && (*all_)[s].is_boolean())
      return (*all_)[s].get<bool>();
    return false;
  }

 private:
  bool pie_ = false;
  const plv_json::Value* overrides_ = nullptr;  // "line"."dataLabels"."overrides"
  const plv_json::Value* all_ = nullptr;        // "annotations"."dataLabels"."visible"
};

}  // namespace

LineLabelSpecs line_label_specs(const seed::Laid& laid, const bar::Inputs& inputs,
                                LineObstacles obstacles) {
  LineLabelSpecs out;
  const model::Chart& chart = laid.chart;
  const plv_pptx_scene::Rect& p = laid.solved.plot;
  const bar::SeriesPoints lines =
      bar::line_points(chart, laid.values, plv_pptx_scene::Rect{p.x, p.y, p.w, p.h});
  if (lines.empty()) return out;
  const PointLabels labels(chart);
  if (obstacles == LineObstacles::for_labels) {
    const bool any = std::any_of(lines.begin(), lines.end(), [&](const auto& line) {
      const plv_json::Value* series = labels.series(line.first);
      return std::any_of(line.second.begin(), line.second.end(), [&](const bar::LinePoint& pt) {
        return labels.shown(labels.point(series, pt.category), line.first);
      });
    });
    if (!any) return out;
  }
  const plv_json::Value format = linked_format(chart.document, "dataLabels");

  for (const auto& line : lines) {
    const std::size_t s = line.first;
    const plv_json::Value* series = series_settings(chart.document, s);
    const plv_json::Value* series_labels = labels.series(s);
    const bar::LinePoint* previous = nullptr;
    for (const bar::LinePoint& pt : line.second) {
      const std::size_t i = pt.category;
      if (previous) {
        const double dx = pt.x - previous->x;
        const double dy = pt.y - previous->y;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d > 0 && std::isfinite(d)) {
          const double k = std::min(std::ceil(d * 0.125), kMaxPieceSamples);
          const double count = k >= 2 ? k + 1 : 2;
          for (double j = 0; j < count; ++j) {
            const double t = j / (count - 1);
            const double sx = previous->x + (pt.x - previous->x) * t;
            const double sy = previous->y + (pt.y - previous->y) * t;
            out.obstacles.push_back({i, {sx - 1, sy - 1, sx + 1, sy + 1}, 3});
          }
        }
      }
      previous = &pt;

      const auto marker = paint::marker_style(chart.document, "line", s, i, "#000000", false);
      const double r = marker ? std::max(marker->radius, 2.0) : 5.0;
      const std::size_t marker_index = out.obstacles.size();
      out.obstacles.push_back({i, {pt.x - r, pt.y - r, pt.x + r, pt.y + r}, 2});

      const plv_json::Value& point = labels.point(series_labels, i);
      if (!labels.shown(point, s)) continue;

      const std::string text = bar::format_number(format, pt.value);
      plv_json::Value style = plv_json::Value::object();
      const double size_pt = font_size_of(pick(point, series, "fontSize"));
      style["fontSize"] = size_pt;
      const plv_json::Value* family = pick(point, series, "fontFamily");
      style["fontFamily"] = (family && family->is_string()) ? family->get<std::string>() : "Arial";
      const plv_json::Value* colour = pick(point, series, "fontColor");
      style["fontColor"] =
          (colour && colour->is_string()) ? colour->get<std::string>() : "rgba(0,0,0,1)";
      const std::string& font = style["fontFamily"].get_ref<const std::string&>();
      const double f = size_pt * 4 / 3;

      const double w = text_width(inputs, text, font, f);
      const double h = inputs.measured.bbox(text, f).value_or(std::round(f * 1.07));
      double b = 0;
      if (auto recorded =
              measured_box_y(inputs.measured, {"LineChartRenderer", "ComboChartRenderer"}, text)) {
        b = *recorded;
      } else {
        b = -(std::round(0.905 * f) - 0.2595 * f);
      }

      label_placement::Label label;
      label.mark = plv_pptx_scene::Edges{pt.x - r, pt.y - r, pt.x + r, pt.y + r};
      label.own_obstacle = marker_index;
      label.slot = i;
      label.shape = label_placement::MarkShape::round(r);
      label.anchor = {pt.x, pt.y};
      label.w = w + 3;
      label.h = h;
      label.box_offset = {0, h / 2 + b};
      label.kind = 0;
      out.labels.push_back(label);

      Element e;
      e.id = id_of("dataLabel-", i, "-", s);
      e.kind = ElementKind::DataLabel;
      e.series = static_cast<std::uint32_t>(s);
      e.category = static_cast<std::uint32_t>(i);
      e.visible = true;
      e.bounds = {0, 0, (w + 3) * kPt, h * kPt};
      e.text = paint::text(text, style, "center");
      std::optional<std::string> backdrop;
      const plv_json::Value* own_bg =
          point.is_object() ? document::member(point, "backgroundColor") : nullptr;
      const plv_json::Value* series_bg = member(series, "backgroundColor");
      if (own_bg && own_bg->is_string()) {
        backdrop = own_bg->get<std::string>();
      } else if (series_bg && series_bg->is_string()) {
        backdrop = series_bg->get<std::string>();
      }
      if (backdrop) paint::point_label_backdrop(e, std::string_view(*backdrop));
      out.elements.push_back(std::move(e));
    }
  }
  return out;
}

}  // namespace plv_pptx_engine::details
