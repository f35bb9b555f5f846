// Pie label texts: value texts, outside-label parts, formats, fonts,
// measuring and the shortening of the category name to a width.
#include "plv_pptx_engine/pie/texts.h"

#include <algorithm>
#include <cmath>

#include "plv_base/utf8.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/details/measure.h"
#include "plv_pptx_engine/details/number_spec.h"
#include "plv_pptx_engine/document/read.h"

namespace plv_pptx_engine::pie {

namespace doc = plv_pptx_engine::document;

namespace {

bool has(const std::vector<std::string>& kinds, std::string_view kind) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Only a linked format whose source is a text is replaced by the format it points to; a custom
// one, or one without a usable source, comes back unchanged.
plv_json::Value resolved(const plv_json::Value& document, plv_json::Value format) {
  if (doc::text_is(doc::at(format, "mode"), "linked")) {
    if (const auto source = doc::text(doc::at(format, "source"))) {
      return details::linked_format(document, *source);
    }
  }
  return format;
}

// Without a setting the threshold is 0. Both callers show a slice whose percentage equals the
// threshold.
double threshold(const plv_json::Value& document) {
  return doc::number(doc::at(document, {"pie", "labelVisibilityThreshold"})).value_or(0);
}

// The longest prefix of at most `units` UTF-16 code units; a character is
// never split.
std::string_view utf16_prefix(std::string_view s, std::size_t units) {
  std::size_t n = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length of the UTF-8 sequence. Four-byte characters need a surrogate
    // pair in UTF-16 and so cost two units: a letter followed by an emoji yields just the letter
    // for a limit of 2, and both for 3.
    const std::size_t bytes = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    const std::size_t w = c >= 0xF0 ? 2 : 1;
    if (n + w > units) break;
    n += w;
    // The minimum keeps the index inside the string when the last sequence is cut short.
    i = std::min(s.size(), i + bytes);
  }
  return s.substr(0, i);
}

}  // namespace

// An explicit `labelParts` list wins and keeps its order, with unknown entries and repeats
// dropped. Only when nothing usable is left does `displayType` decide. `series` selects the
// fallback: series labels default to the name, data labels to the absolute value.
std::vector<std::string> parts(const plv_json::Value& configuration, bool series) {
  std::vector<std::string> kinds;
  const plv_json::Value& list = doc::at(configuration, "labelParts");
  if (list.is_array()) {
    for (const plv_json::Value& v : list) {
      const auto t = doc::text(v);
      if (!t || (*t != "percentage" && *t != "absolute" && *t != "text")) continue;
      if (!has(kinds, *t)) kinds.emplace_back(*t);
    }
  }
  if (!kinds.empty()) return kinds;
  const std::string_view type = doc::text(doc::at(configuration, "displayType")).value_or("");
  if (type == "absolute") return {"absolute"};
  if (type == "percentage") return {"percentage"};
  if (series) {
    if (type == "label_absolute") return {"text", "absolute"};
    if (type == "label_percentage") return {"text", "percentage"};
    return {"text"};
  }
  if (type == "absolute_percentage" || type == "absoluteWithPercentage") {
    return {"absolute", "percentage"};
  }
  if (type == "percentage_absolute" || type == "percentageWithAbsolute") {
    return {"percentage", "absolute"};
  }
  return {"absolute"};
}

// The name comes first wherever "text" stands in `kinds`; the numbers follow in their listed
// order. For percentage, text, absolute with the name North, the result reads "North - 40% (12)".
std::vector<Part> compose(const std::vector<std::string>& kinds, std::string_view name,
                          std::string_view absolute, std::string_view percentage) {
  std::vector<Part> out;
  std::string_view separator;
  if (has(kinds, "text")) {
    out.push_back({std::string(name), true, false});
    separator = " - ";
  }
  bool first = true;
  for (const std::string& kind : kinds) {
    std::string_view value;
    if (kind == "absolute") {
      value = absolute;
    } else if (kind == "percentage") {
      value = percentage;
    } else {
      continue;
    }
    // An empty value is skipped before `first` is cleared, so the next number takes the separator
    // and is not put in brackets.
    if (value.empty()) continue;
    std::string text;
    if (first) {
      text = std::string(separator) + std::string(value);
    } else {
      text = " (" + std::string(value) + ")";
    }
    first = false;
    out.push_back({std::move(text), false, false});
  }
  return out;
}

// Returns the absolute format first and the percentage format second, both with links resolved. An
// entry that is not an object is replaced by a default: a link to the data labels for absolute
// values, and a custom format with no decimals and a % postfix for percentages.
std::pair<plv_json::Value, plv_json::Value> formats(const plv_json::Value& document) {
  const plv_json::Value& d = doc::at(document, {"annotations", "dataLabels"});
  plv_json::Value absolute = doc::at(d, "numberFormatAbsolute");
  if (!absolute.is_object()) {
    absolute = plv_json::Value::object();
    absolute["mode"] = "linked";
    absolute["source"] = "dataLabels";
  }
  plv_json::Value percentage = doc::at(d, "numberFormatPercentage");
  if (!percentage.is_object()) {
    plv_json::Value custom = plv_json::Value::object();
    custom["prefix"] = "";
    custom["postfix"] = "%";
    custom["thousandSeparator"] = ",";
    custom["decimalSeparator"] = ".";
    custom["decimalPlaces"] = 0;
    custom["scaleDown"] = 0;
    percentage = plv_json::Value::object();
    percentage["mode"] = "custom";
    percentage["customFormat"] = std::move(custom);
  }
  return {resolved(document, std::move(absolute)), resolved(document, std::move(percentage))};
}

std::pair<std::string, std::string> numbers(const plv_json::Value& document, double value,
                                            double percent) {
  return numbers(formats(document), value, percent);
}

// Takes formats that are already resolved, so a caller with many slices can call `formats` once
// and reuse the pair.
std::pair<std::string, std::string> numbers(
    const std::pair<plv_json::Value, plv_json::Value>& formats, double value, double percent) {
  return {bar::format_number(formats.first, value), bar::format_number(formats.second, percent)};
}

// Settings absent from the document keep the defaults of `Fonts`. Sizes are scaled on reading, so
// 12 becomes 15.996, and later measuring must not scale them again.
Fonts fonts(const plv_json::Value& document) {
  Fonts f;
  const plv_json::Value& series = doc::at(document, "seriesLabels");
  const plv_json::Value& data = doc::at(document, {"annotations", "dataLabels"});
  if (const auto s = doc::number(doc::at(series, "fontSize"))) f.series_size = *s * 1.333;
  if (const auto t = doc::text(doc::at(series, "fontFamily"))) f.series_family = std::string(*t);
  if (const auto s = doc::number(doc::at(data, "fontSize"))) f.data_size = *s * 1.333;
  if (const auto t = doc::text(doc::at(data, "fontFamily"))) f.data_family = std::string(*t);
  return f;
}

// The text of a slice's data label, or nothing when it is switched off, below the threshold or
// empty.
std::optional<std::string> value_text(const plv_json::Value& document, const Slice& slice) {
  const plv_json::Value& data = doc::at(document, {"annotations", "dataLabels"});
  const plv_json::Value& visible = doc::at(data, "visible");
  bool shown = false;
  // `visible` is either one flag for all slices or a list with one flag per slice. A slice beyond
  // the end of the list, or a value of another type, counts as hidden.
  if (visible.is_boolean()) {
    shown = visible.get<bool>();
  } else if (visible.is_array()) {
    shown = slice.index < visible.size() && doc::is_true(visible[slice.index]);
  }
  if (!shown || slice.percent < threshold(document)) return std::nullopt;
  const plv_json::Value& o =
      doc::at(doc::at(document, {"pie", "dataLabels", "overrides"}), doc::index_key(slice.index));
  // The override can only hide a label: a true value here does not bring back one that was
  // rejected above.
  if (doc::is_false(doc::at(o, "visible"))) return std::nullopt;
  const auto [absolute, percentage] = numbers(document, slice.value, slice.percent);
  std::string joined;
  for (const Part& p : compose(parts(data, false), slice.name, absolute, percentage)) {
    joined += p.text;
  }
  if (joined.empty()) return std::nullopt;
  return joined;
}

// A slice gets an outside label for either of two reasons: its series label is shown, or its index
// is in `outside`. The second reason ignores the visibility threshold, which is applied only to
// the series label.
std::optional<std::vector<Part>> outside_parts(const plv_json::Value& document, const Slice& slice,
                                               const OutsideTexts& outside,
                                               std::string_view absolute,
                                               std::string_view percentage) {
  const plv_json::Value& series = doc::at(document, "seriesLabels");
  const bool series_shown =
      doc::is_true(doc::at(series, "visible")) && threshold(document) <= slice.percent &&
      !doc::is_false(
          doc::at(doc::at(doc::at(series, "overrides"), doc::index_key(slice.index)), "visible"));
  const bool moved = outside.count(slice.index) != 0;
  if (!series_shown && !moved) return std::nullopt;
  std::vector<std::string> kinds;
  if (series_shown) kinds = parts(series, true);
  if (moved) {
    for (std::string& kind : parts(doc::at(document, {"annotations", "dataLabels"}), false)) {
      // When both reasons hold, the two lists are merged without repeats, series parts first: text
      // and percentage joined with percentage and absolute give text, percentage, absolute.
      if (!has(kinds, kind)) kinds.push_back(std::move(kind));
    }
  }
  std::vector<Part> out = compose(kinds, slice.name, absolute, percentage);
  // Only when the series label itself is off do the numbers take the data label font. In a merged
  // label all parts keep the series font.
  if (moved && !series_shown) {
    for (Part& p : out) {
      if (!p.name) p.data_label_font = true;
    }
  }
  return out;
}

std::pair<double, double> measure(const bar::Inputs& inputs, std::string_view text, double size,
                                  std::string_view family) {
  if (text.empty()) return {0, 0};
  return {details::text_width(inputs, text, family, size),
          details::text_height(inputs, text, family, size)};
}

// Only the category name is shortened. The numbers stay whole, so the result can be wider than
// `width_limit` when they alone exceed it; the name is then cut down as far as the loop below
// gets.
MeasuredLabel truncate_parts(const bar::Inputs& inputs, const std::vector<Part>& parts,
                             const Fonts& fonts, double width_limit) {
  const auto width_of = [&](std::string_view t) {
    return measure(inputs, t, fonts.series_size, fonts.series_family).first;
  };
  double values_width = 0;
  std::string name;
  bool found = false;
  for (const Part& p : parts) {
    if (!p.name) {
      values_width += width_of(p.text);
    } else if (!found) {
      name = p.text;
      found = true;
    }
  }
  const double room = std::max(width_limit - values_width, 0.0);
  const double name_width = width_of(name);
  // Written as a negation so that a NaN width also enters the shortening, which `name_width >
  // room` would skip.
  if (!(name_width <= room)) {
    const std::size_t n = plv_base::utf8::utf16_length(name);
    // First guess from the average width per unit. A name of 20 units measuring 100 with room for
    // 52 gives 10, less 3 for the dots, so 7 units are kept.
    const double keep_f = std::floor(room / (name_width / static_cast<double>(n)));
    // A NaN count (an unmeasurable name) keeps nothing.
    const double k = keep_f < 3 ? 0.0 : keep_f - 3;
    const std::size_t keep =
        k >= 0 ? static_cast<std::size_t>(std::min(k, static_cast<double>(n))) : 0;
    std::string candidate = std::string(utf16_prefix(name, keep)) + "...";
    // Wide letters can make the guess too long, so each step removes the three dots and one more
    // unit: "abcd..." becomes "abc...". After ten steps the candidate is used even if it is still
    // too wide.
    for (int step = 0; step < 10; ++step) {
      if (width_of(candidate) <= room) break;
      const std::size_t c = plv_base::utf8::utf16_length(candidate);
      // With only the dots left there is nothing more to remove, and `c - 4` would wrap around.
      if (c < 4) break;
      candidate = std::string(utf16_prefix(candidate, c - 4)) + "...";
    }
    name = std::move(candidate);
  }
  MeasuredLabel out;
  bool flagged = false;
  for (const Part& p : parts) {
    out.text += p.name ? name : p.text;
    flagged = flagged || p.data_label_font;
  }
  const auto whole = measure(inputs, out.text, fonts.series_size, fonts.series_family);
  // With a single font the text is measured as one string. The sum over parts below is needed only
  // when two fonts are mixed.
  if (!flagged) {
    out.width = whole.first;
    out.height = whole.second;
    return out;
  }
  out.height = whole.second;
  double width = 0;
  for (const Part& p : parts) {
    const std::string_view t = p.name ? std::string_view(name) : std::string_view(p.text);
    if (!p.data_label_font) {
      width += width_of(t);
      continue;
    }
    std::string_view rest = t;
    // `compose` puts the separator at the front of the first number. It is measured in the series
    // font, and only the number itself in the data label font.
    if (t.substr(0, 3) == " - ") {
      width += width_of(" - ");
      rest = t.substr(3);
    }
    width += measure(inputs, rest, fonts.data_size, fonts.data_family).first;
    // The tallest font decides the height, starting from the whole text in the series font.
    out.height =
        std::max(out.height, measure(inputs, t, fonts.data_size, fonts.data_family).second);
  }
  out.width = width;
  return out;
}

}  // namespace plv_pptx_engine::pie
