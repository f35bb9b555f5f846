/*
 * Works out what a chart's labels say and which settings in the document belong to one cell, point
 * or total. label_format decides the parts and their order, label_lines_in turns them into lines
 * of text, and label_lines and data_label_lines run both steps for a caller that holds no
 * LabelFormat. The lookups walk the document by category and series keys, whose nesting differs
 * between chart kinds. They return references rather than copies, so the document must stay alive
 * and unchanged while a result is in use.
 */
#include "plv_pptx_engine/details/label_text.h"

#include <cmath>
#include <cstdlib>

#include "details/label_text_parts.h"
#include "plv_base/utf8.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/details/value_sides.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/label_placement/manual.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/paint/colour.h"
#include "plv_pptx_engine/text/unicode.h"

namespace plv_pptx_engine::details {

namespace doc = plv_pptx_engine::document;

namespace {

// A text that still holds something once white space is trimmed.
bool non_blank_text(const plv_json::Value& v) {
  const std::optional<std::string_view> t = doc::text(v);
  return t && !plv_base::utf8::trim_white_space(*t).empty();
}

// Any free text typed for a cell of a waterfall, bar or area chart switches
// the text part on when the document names no parts itself.
bool any_text_label(const plv_json::Value& document) {
  // Waterfall overrides nest by category and then by a second key, with the text inside the cell's
  // "dataLabel".
  const plv_json::Value& waterfall = doc::at(document, {"waterfall", "overrides"});
  if (waterfall.is_object()) {
    for (const auto& [category, keys] : waterfall.items()) {
      if (!keys.is_object()) continue;
      for (const auto& [key, cell] : keys.items()) {
        if (non_blank_text(doc::at(cell, {"dataLabel", "textLabel"}))) return true;
      }
    }
  }
  const plv_json::Value& series = doc::at(document, {"bar", "series"});
  if (series.is_array()) {
    for (const plv_json::Value& one : series) {
      const plv_json::Value& overrides = doc::at(one, "overrides");
      if (!overrides.is_object()) continue;
      for (const auto& [category, cell] : overrides.items()) {
        if (non_blank_text(doc::at(cell, {"dataLabel", "textLabel"}))) return true;
      }
    }
  }
  // Area overrides nest by series first and then by category, and "textLabel" sits directly in the
  // cell with no "dataLabel" level between.
  const plv_json::Value& area = doc::at(document, {"area", "dataLabels", "overrides"});
  if (area.is_object()) {
    for (const auto& [s, categories] : area.items()) {
      if (!categories.is_object()) continue;
      for (const auto& [category, cell] : categories.items()) {
        if (non_blank_text(doc::at(cell, "textLabel"))) return true;
      }
    }
  }
  return false;
}

// A name outside these three yields nullopt, which label_format skips instead of failing on it.
std::optional<LabelPart> part_named(std::string_view name) {
  if (name == "text") return LabelPart::Text;
  if (name == "absolute") return LabelPart::Absolute;
  if (name == "percentage") return LabelPart::Percentage;
  return std::nullopt;
}

// A value that is no array and an index past the end both give the null value, so the result can
// go straight into another lookup.
const plv_json::Value& array_at(const plv_json::Value& v, std::size_t i) {
  if (!v.is_array() || i >= v.size()) return doc::null_value();
  return v[i];
}

}  // namespace

// A usable "labelParts" list wins over "displayType". For example, a list of "percentage",
// "percentage" and "foo" gives just the Percentage part, while a list holding nothing but unknown
// names counts as empty and falls through to "displayType".
LabelFormat label_format(const plv_json::Value& document) {
  LabelFormat out;
  const plv_json::Value& labels = doc::at(document, {"annotations", "dataLabels"});
  const plv_json::Value& listed = doc::at(labels, "labelParts");
  if (listed.is_array()) {
    for (const plv_json::Value& name : listed) {
      const std::optional<std::string_view> t = doc::text(name);
      if (!t) continue;
      const std::optional<LabelPart> part = part_named(*t);
      if (!part) continue;
      // Keeps a part at its first position when the list names it again, which upholds the rule
      // that LabelFormat holds each part once.
      bool seen = false;
      for (LabelPart p : out.parts) seen = seen || p == *part;
      if (!seen) out.parts.push_back(*part);
    }
  }
  if (out.parts.empty()) {
    // This does not depend on "displayType": the text part joins whichever number parts are chosen
    // below.
    if (any_text_label(document)) out.parts.push_back(LabelPart::Text);
    const std::string_view display = doc::text(doc::at(labels, "displayType")).value_or("");
    if (display == "absoluteWithPercentage" || display == "absolute_percentage") {
      out.parts.push_back(LabelPart::Absolute);
      out.parts.push_back(LabelPart::Percentage);
    } else if (display == "percentageWithAbsolute" || display == "percentage_absolute") {
      out.parts.push_back(LabelPart::Percentage);
      out.parts.push_back(LabelPart::Absolute);
    } else if (display == "percentage") {
      out.parts.push_back(LabelPart::Percentage);
    } else {
      // An absent or unknown "displayType" shows the plain value, so the part list is not empty on
      // return.
      out.parts.push_back(LabelPart::Absolute);
    }
  }
  out.absolute = part_format(document, "absolute");
  out.percentage = part_format(document, "percentage");
  return out;
}

// Typed text becomes the first line wherever Text stands in the parts; the number lines then
// follow in part order. With the parts Percentage, Text, Absolute and the text "Net", the lines
// are "Net", the share, the value. Empty text adds no line, so a format whose sole part is Text
// can give an empty result.
std::vector<std::string> label_lines_in(const LabelFormat& format, std::string_view text,
                                        double absolute, double percentage) {
  std::vector<std::string> lines;
  bool shows_text = false;
  for (LabelPart p : format.parts) shows_text = shows_text || p == LabelPart::Text;
  if (shows_text && !text.empty()) lines.emplace_back(text);
  for (LabelPart p : format.parts) {
    if (p == LabelPart::Absolute) lines.push_back(bar::format_number(format.absolute, absolute));
    if (p == LabelPart::Percentage) {
      lines.push_back(bar::format_number(format.percentage, percentage));
    }
  }
  return lines;
}

// Absolute values keep negative cells from cancelling positive ones: with 30 and -10 in a category
// the total is 40, and -10 has a share of 25. A row too short to reach the category adds nothing.
double category_share(const model::Chart& chart, std::size_t category, double value) {
  double total = 0;
  for (const std::vector<double>& row : chart.values) {
    if (category < row.size()) total += std::abs(row[category]);
  }
  return total > 0 ? std::abs(value) / total * 100 : 0.0;
}

std::string cell_text_label(const plv_json::Value& cell) {
  const std::optional<std::string_view> t = doc::text(doc::at(cell, "textLabel"));
  return t ? std::string(plv_base::utf8::trim_white_space(*t)) : std::string();
}

// Rebuilds the format from the document on each call. A loop over many cells should call
// label_format once and pass the result to label_lines_in.
std::vector<std::string> label_lines(const model::Chart& chart, std::string_view text,
                                     double absolute, double percentage) {
  return label_lines_in(label_format(chart.document), text, absolute, percentage);
}

std::vector<std::string> data_label_lines(const model::Chart& chart, std::size_t category,
                                          std::size_t series) {
  // A row shorter than the category count reads as a blank (0) cell there.
  const double v = series < chart.values.size() && category < chart.values[series].size()
                       ? chart.values[series][category]
                       : 0.0;
  return label_lines(chart, cell_text_label(cell_label(chart, category, series)), v,
                     category_share(chart, category, v));
}

// Picks the document layout once, so that at() has just the key path left to follow. holder_
// points into the chart's document, which therefore has to outlive this object.
CellLabels::CellLabels(const model::Chart& chart) {
  const plv_json::Value& doc = chart.document;
  const std::string_view type = doc::text(doc::at(doc, "chartType")).value_or("");
  if (type == "mekko" || type == "barMekko" || type == "waterfall") {
    kind_ = Holder::Keyed;
    // For these three types the chart type is also the name of the settings group.
    holder_ = &doc::at(doc::at(doc, type), "overrides");
  } else if (type == "stackedArea" || type == "stackedArea100") {
    kind_ = Holder::Area;
    holder_ = &doc::at(doc, {"area", "dataLabels", "overrides"});
  } else {
    // Every other chart type, a missing one included, is read with the bar layout.
    kind_ = Holder::BarSeries;
    holder_ = &doc::at(doc, {"bar", "series"});
  }
}

// No series means the category's total. For category 2 and series 1 the keyed layout goes through
// category 2, series 1, "dataLabel"; the area layout through series 1, category 2; the bar layout
// through element 1 of the series array, its "overrides", category 2, "dataLabel".
const plv_json::Value& CellLabels::at(std::size_t category,
                                      std::optional<std::size_t> series) const {
  switch (kind_) {
    case Holder::Keyed: {
      if (!holder_->is_object()) return doc::null_value();
      const std::string s = series ? doc::index_key(*series) : std::string("total");
      return doc::at(*holder_, {doc::index_key(category), s, "dataLabel"});
    }
    case Holder::Area: {
      if (!holder_->is_object()) return doc::null_value();
      const std::string s = series ? doc::index_key(*series) : std::string("total");
      return doc::at(*holder_, {s, doc::index_key(category)});
    }
    case Holder::BarSeries: {
      // The bar layout is reached through a series, so it has no place for a total's settings.
      if (!series) return doc::null_value();
      const plv_json::Value& overrides = doc::at(array_at(*holder_, *series), "overrides");
      if (!overrides.is_object()) return doc::null_value();
      return doc::at(overrides, {doc::index_key(category), "dataLabel"});
    }
  }
  return doc::null_value();
}

// The CellLabels object is temporary, but the returned reference does not point into it and stays
// valid after the call.
const plv_json::Value& cell_label(const model::Chart& chart, std::size_t category,
                                  std::optional<std::size_t> series) {
  return CellLabels(chart).at(category, series);
}

const plv_json::Value& point_label(const model::Chart& chart, std::size_t series,
                                   std::size_t point) {
  return doc::at(chart.document, {"line", "dataLabels", "overrides", doc::index_key(series),
                                  doc::index_key(point)});
}

// With no string override the result is the chart's own totals setting and scratch is left alone.
// Otherwise the result is scratch itself, which the caller must keep alive and unmodified for as
// long as it reads the style. An override holding just "fontColor" gives a copy of the totals with
// that one key replaced.
const plv_json::Value& total_style(const model::Chart& chart, std::size_t category,
                                   std::optional<std::size_t> series, plv_json::Value& scratch) {
  const plv_json::Value* over = &doc::at(chart.totals(), {"overrides", doc::index_key(category)});
  // With a series given, the keys are read one level deeper, and those set on the category itself
  // are not consulted.
  if (series) over = &doc::at(*over, doc::index_key(*series));
  const plv_json::Value* style = &chart.totals();
  for (std::string_view key : {"fontWeight", "fontStyle", "textDecoration", "fontColor"}) {
    const plv_json::Value& v = doc::at(*over, key);
    if (!v.is_string()) continue;
    // The totals are copied at the first override found; copying again for a later key would lose
    // the earlier ones.
    if (style != &scratch) {
      // A totals setting that is no object cannot hold keys; the override's
      // keys then make up the style.
      scratch = style->is_object() ? *style : plv_json::Value::object();
      style = &scratch;
    }
    scratch[std::string(key)] = v;
  }
  return *style;
}

// nullopt means that the document makes no choice, which a caller can tell apart from an explicit
// false.
std::optional<bool> waterfall_label(const model::Chart& chart, std::size_t category,
                                    std::string_view key) {
  const plv_json::Value& v =
      doc::at(chart.document,
              {"waterfall", "overrides", doc::index_key(category), key, "dataLabel", "visible"});
  if (!v.is_boolean()) return std::nullopt;
  return v.get<bool>();
}

// A placement counts as a drag when manual_offset can derive an offset from it for the solved plot
// size.
bool has_total_drag(const seed::Laid& laid, std::size_t category) {
  const plv_json::Value& placement =
      doc::at(laid.chart.totals(), {"overrides", doc::index_key(category), "manualPlacement"});
  return label_placement::manual_offset(placement, laid.solved.plot.w, laid.solved.plot.h)
      .has_value();
}

std::string series_name(const plv_json::Value& value) { return doc::cell_text(value); }

// Weighs the channels into a brightness from 0 to 255 and picks black above 150. "#FFFF00" gives
// 0.886 x 255, about 226, and so black; "#0000FF" gives about 29 and so white.
std::string contrasting(std::string_view colour) {
  const std::optional<std::string> css = paint::css_colour(colour);
  // Seven characters are "#" and three pairs of hex digits, which the offsets 1, 3 and 5 below
  // rely on. Other forms get black.
  if (!css || css->size() != 7) return "#000000";
  auto channel = [&](std::size_t at) {
    char* end = nullptr;
    const std::string pair = css->substr(at, 2);
    const long v = std::strtol(pair.c_str(), &end, 16);
    // A pair that strtol does not read to its end counts as 0.
    return end == pair.c_str() + 2 ? static_cast<double>(v) : 0.0;
  };
  const double luma = 0.299 * channel(1) + 0.587 * channel(3) + 0.114 * channel(5);
  return luma > 150 ? "#000000" : "#FFFFFF";
}

}  // namespace plv_pptx_engine::details
