/*
 * Turns a JSON record of text measurements into a flat list of Sample values. Each entry of
 * "measurements" with a string "api" gives one sample, in record order; the api decides where
 * width and height are read from, and the entry's "font" is an index into the record's shared
 * "fonts" array. Fields that are absent or of the wrong type leave their part of the sample unset,
 * so users such as TextMetrics::from_samples must check before reading.
 */
#include "plv_pptx_engine/text/sample.h"

#include <cmath>
#include <limits>

#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/text/unicode.h"
#include "plv_base/utf8.h"

namespace plv_pptx_engine::text {
namespace {

using document::at;

// Accepts a number or a string ending in "px", so " 12.5 px " is read from "12.5"; other units
// give nullopt.
std::optional<double> font_size_of(const plv_json::Value& v) {
  if (v.is_number()) return plv_json::as_double(v);
  if (!v.is_string()) return std::nullopt;
  std::string_view s = plv_base::utf8::trim_white_space(v.get_ref<const std::string&>());
  if (s.size() < 2 || s.substr(s.size() - 2) != "px") return std::nullopt;
  return document::decimal(plv_base::utf8::trim_white_space(s.substr(0, s.size() - 2)));
}

// Keeps the first name of a comma-separated list, without its quotes: "'Open Sans', Arial" gives
// "Open Sans". A value that is not a string gives an empty name.
std::string family_of(const plv_json::Value& v) {
  if (!v.is_string()) return {};
  std::string_view s = v.get_ref<const std::string&>();
  s = s.substr(0, s.find(','));
  s = plv_base::utf8::trim_white_space(s);
  while (!s.empty() && (s.front() == '"' || s.front() == '\'')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == '"' || s.back() == '\'')) s.remove_suffix(1);
  return std::string(s);
}

constexpr std::string_view kLabelBoxSuffix = ".measureRenderedLabelBox";

}  // namespace

// JSON has no literals for NaN and the infinities, so they arrive as strings. Other strings, even
// "12", give nullopt.
std::optional<double> num(const plv_json::Value& value) {
  if (value.is_number()) return plv_json::as_double(value);
  if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    if (s == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (s == "Infinity") return std::numeric_limits<double>::infinity();
    if (s == "-Infinity") return -std::numeric_limits<double>::infinity();
  }
  return std::nullopt;
}

std::vector<Sample> samples_from_record(const plv_json::Value& record) {
  std::vector<Sample> out;
  const plv_json::Value& fonts_v = at(record, "fonts");
  const plv_json::Value& measurements = at(record, "measurements");
  if (!measurements.is_array()) return out;
  const std::size_t font_count = fonts_v.is_array() ? fonts_v.size() : 0;

  for (const plv_json::Value& m : measurements) {
    const plv_json::Value& api_v = at(m, "api");
    if (!api_v.is_string()) continue;
    Sample s;
    s.api = api_v.get<std::string>();
    const plv_json::Value& result = at(m, "result");

    if (s.api == "legend.getDimensions") {
      s.width = num(at(result, "legendWidth"));
      s.height = num(at(result, "legendHeight"));
    } else if (s.api == "pretext.layoutWithLines") {
      const plv_json::Value& lines = at(result, "lines");
      if (lines.is_array()) {
        // Counts all entries, even those without a width; the sample's width is that of the widest
        // line.
        s.lines = lines.size();
        for (const plv_json::Value& entry : lines) {
          const std::optional<double> w = num(at(entry, "width"));
          // fmax skips a NaN width ("NaN" in the record) whatever its position.
          if (w) s.width = s.width ? std::fmax(*s.width, *w) : *w;
        }
      }
      s.height = num(at(result, "height"));
    } else {
      s.width = num(at(result, "width"));
      s.height = num(at(result, "height"));
    }

    const plv_json::Value& font_v = at(m, "font");
    if (font_v.is_number_integer()) {
      bool in_range = false;
      std::size_t index = 0;
      // Unsigned values are compared as they are, since a huge one could turn negative as int64.
      // The signed branch rules out negatives before its cast, and index is used only if in_range
      // holds.
      if (font_v.is_number_unsigned()) {
        const auto u = font_v.get<std::uint64_t>();
        in_range = u < font_count;
        index = static_cast<std::size_t>(u);
      } else {
        const auto i = font_v.get<std::int64_t>();
        in_range = i >= 0 && static_cast<std::uint64_t>(i) < font_count;
        index = static_cast<std::size_t>(i);
      }
      if (in_range && fonts_v[index].is_object()) {
        const plv_json::Value& font = fonts_v[index];
        s.family = family_of(at(font, "font-family"));
        s.font_size = font_size_of(at(font, "font-size"));
      }
    }

    const plv_json::Value& subject = at(m, "subject");
    if (subject.is_string()) s.subject = subject.get<std::string>();
    const plv_json::Value& text = at(m, "text");
    if (text.is_string()) s.text = text.get<std::string>();
    const std::optional<double> max_width = num(at(m, "maxWidth"));
    // An infinite limit is stored as no limit, which lets rank_of in metrics.cc treat a one-line
    // layout as unbounded.
    if (max_width && std::isfinite(*max_width)) s.max_width = max_width;
    const plv_json::Value& fit = at(m, "fit");
    if (fit.is_boolean()) s.fit = fit.get<bool>();

    const plv_json::Value& by = at(m, "measuredBy");
    if (s.api == "getBBox" && by.is_string()) {
      const std::string& owner = by.get_ref<const std::string&>();
      const std::optional<double> y = num(at(result, "y"));
      // The label is what precedes the suffix: "legend.measureRenderedLabelBox" gives "legend".
      // Without a y, neither label nor y is set.
      if (owner.size() >= kLabelBoxSuffix.size() && owner.ends_with(kLabelBoxSuffix) && y) {
        s.label = owner.substr(0, owner.size() - kLabelBoxSuffix.size());
        s.y = *y;
      }
    }
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace plv_pptx_engine::text
