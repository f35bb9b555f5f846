/*
 * Shared building blocks for the chart mappers: they walk and create paths in a JSON chart
 * document, resolve theme colours, and write fonts, number formats and axes. `member` and
 * `find_mut` only look and return null for a missing key, while `at_path` creates what is missing,
 * and the writers build on it. `insert_width_row` works on a document that is already mapped and
 * shifts entries indexed by series to match the row it adds.
 */
#include <algorithm>
#include <cmath>

#include "plv_base/utf8.h"
#include "plv_pptx_tc/map.h"
#include "plv_pptx_tc/model.h"

namespace plv_pptx_tc::map {

using plv_json::Value;

// Null means either that the value is no object or that the key is missing, so callers need one
// test for both. The pointer leads into the document, so writing through it changes the document.
Value* member(Value& object, std::string_view key) {
  auto* members = object.if_object();
  if (members == nullptr) return nullptr;
  auto it = members->find(key);
  return it == members->end() ? nullptr : &it->second;
}

Value* find_mut(Value& root, std::initializer_list<std::string_view> keys) {
  Value* at = &root;
  for (std::string_view k : keys) {
    at = member(*at, k);
    if (at == nullptr) return nullptr;
  }
  return at;
}

// A scalar, array or null met on the way is replaced by an empty object and its content is lost.
// The value at the end of the path is returned as it is, so callers that need an object there must
// check, as `set_font` does.
Value& at_path(Value& root, std::initializer_list<std::string_view> keys) {
  Value* at = &root;
  for (std::string_view k : keys) {
    if (!at->is_object()) *at = Value::object();
    at = &(*at)[k];
  }
  return *at;
}

// There are 96 pixels and 72 points to the inch, hence 4/3: 720 points give 960 pixels, and 10
// points give 13.
std::int64_t to_pixels(double points) { return std::llround(points * (4.0 / 3.0)); }

double two_decimals(double v) { return static_cast<double>(std::llround(v * 100)) / 100; }

// The index counts from 1, so 5 gives "accent1", while 0 and 17 give nothing. The view points into
// a static table and stays valid after the call.
std::optional<std::string_view> theme_name(std::int64_t index) {
  static constexpr std::string_view kNames[] = {
      "dk1",     "lt1",     "dk2",   "lt2",      "accent1", "accent2", "accent3", "accent4",
      "accent5", "accent6", "hlink", "folHlink", "tx1",     "bg1",     "tx2",     "bg2"};
  if (index < 1 || index > 16) return std::nullopt;
  return kNames[index - 1];
}

// An RGB fill needs no theme. A theme fill takes two lookups, index to name and name to colour,
// and if either fails the empty result leaves the fallback to the caller. A fill that is not `Rgb`
// must be `Theme`, or `std::get` throws.
std::optional<std::string> resolve_fill(const sequence::Fill& fill,
                                        const std::map<std::string, std::string>& theme) {
  if (const auto* rgb = std::get_if<sequence::Rgb>(&fill)) return rgb->colour;
  const auto name = theme_name(std::get<sequence::Theme>(fill).index);
  if (!name) return std::nullopt;
  const auto it = theme.find(std::string(*name));
  if (it == theme.end()) return std::nullopt;
  return it->second;
}

// Only the given properties are written, so a missing one keeps what the target already had, such
// as the template's default.
void set_font(Value& target, const std::optional<std::string>& family, std::optional<double> size,
              const std::optional<std::string>& colour) {
  if (!target.is_object()) target = Value::object();
  if (family) target["fontFamily"] = Value(*family);
  if (size) target["fontSize"] = Value(two_decimals(*size));
  if (colour) target["fontColor"] = Value(*colour);
}

Value custom_format(const sequence::LabelFormat& f) {
  Value out = Value::object();
  // Missing decimals count as 0, and the range is 0 to 10: 12 becomes 10 and -1 becomes 0.
  out["decimalPlaces"] =
      Value(static_cast<std::int64_t>(std::clamp<std::int64_t>(f.decimals.value_or(0), 0, 10)));
  out["prefix"] = Value(f.prefix);
  out["postfix"] = Value(f.suffix);
  out["scaleDown"] = Value(static_cast<std::int64_t>(std::max<std::int64_t>(f.magnitude, 0)));
  if (f.decimal_symbol) out["decimalSeparator"] = Value(*f.decimal_symbol);
  if (f.grouping_symbol) out["thousandSeparator"] = Value(*f.grouping_symbol);
  return out;
}

Value number_format(const sequence::LabelFormat& f) {
  Value out = Value::object();
  out["mode"] = Value("custom");
  out["customFormat"] = custom_format(f);
  return out;
}

// Gives the fill shared by the points that have a value, or nothing if one of them has no fill or
// a different one. Points without a value don't count: values 5, none, 3 with fills red, blue, red
// give red. With no values at all the result is empty too.
std::optional<sequence::Fill> uniform_point_fill(const sequence::SeriesData& s) {
  const std::size_t n = std::min(s.values.size(), s.point_fills.size());
  std::optional<sequence::Fill> first;
  bool any = false;
  for (std::size_t c = 0; c < n; ++c) {
    if (!s.values[c]) continue;
    if (!any) {
      any = true;
      if (!s.point_fills[c]) return std::nullopt;
      first = s.point_fills[c];
      continue;
    }
    if (!s.point_fills[c] || !(*s.point_fills[c] == *first)) return std::nullopt;
  }
  return first;
}

namespace {

// The title is written as HTML text. Going through the input once, character by character, keeps
// the ampersands added here from being escaped again.
std::string escaped_title(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '\n':
        out += "<br>";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

// Parts missing from the reading leave the matching axis entries as they were, so the axis can
// come prefilled from a template.
void apply_axis(Value& axis, const sequence::ValueAxis& read, const MapContext& context,
                const std::optional<std::string>& colour) {
  if (!axis.is_object()) axis = Value::object();
  axis["visible"] = Value(read.line);
  set_font(at_path(axis, {"labels"}), context.font_family, context.font_size, colour);
  if (read.format) at_path(axis, {"labels", "numberFormat"}) = number_format(*read.format);
  if (read.title_shape) {
    const auto it = context.shape_texts.find(*read.title_shape);
    // A title shape with no known text, or with white space only, leaves the title untouched
    // instead of showing an empty one.
    if (it != context.shape_texts.end() && !plv_base::utf8::trim_white_space(it->second).empty()) {
      at_path(axis, {"axisTitle", "visible"}) = Value(true);
      at_path(axis, {"axisTitle", "text"}) = Value(escaped_title(it->second));
      set_font(at_path(axis, {"axisTitle"}), context.font_family,
               read.title_size ? read.title_size : context.font_size, colour);
    }
  }
  if (read.min) at_path(axis, {"labels", "customMin"}) = Value(*read.min);
  if (read.max) at_path(axis, {"labels", "customMax"}) = Value(*read.max);
  // An interval of zero or less can't space ticks, so it is dropped.
  if (read.unit && *read.unit > 0)
    at_path(axis, {"labels", "preferredTickInterval"}) = Value(*read.unit);
  if (!read.breaks.empty()) {
    Value list = Value::array();
    for (std::size_t i = 0; i < read.breaks.size(); ++i) {
      Value b = Value::object();
      b["id"] = Value("tc" + std::to_string(i));
      b["domainStart"] = Value(read.breaks[i].first);
      b["domainEnd"] = Value(read.breaks[i].second);
      b["gapPixels"] = Value(static_cast<std::int64_t>(4));
      list.push_back(std::move(b));
    }
    axis["breaks"] = std::move(list);
  }
}

// Takes the axis out of `axes`; the caller must store the returned value under its new key, or the
// axis is lost. If there was no such axis, the result is an object holding only the position.
Value move_axis(Value& axes, std::string_view from, std::string_view to) {
  Value moved;
  if (auto* members = axes.if_object()) {
    if (auto it = members->find(from); it != members->end()) {
      moved = std::move(it->second);
      members->erase(it);
    }
  }
  if (!moved.is_object()) moved = Value::object();
  moved["position"] = Value(std::string(to));
  if (Value* title = member(moved, "axisTitle"); title && title->is_object()) {
    if (std::string* id = member(*title, "id") ? member(*title, "id")->if_string() : nullptr) {
      std::string replaced;
      // Replaces each occurrence of `from` in the id: moving "left" to "right" turns "left-title"
      // into "right-title". The scan goes on behind the match in the old id, so inserted text is
      // not searched again. `from` must not be empty, or the scan would not advance.
      for (std::size_t pos = 0;;) {
        const std::size_t hit = id->find(from, pos);
        replaced += id->substr(pos, hit == std::string::npos ? std::string::npos : hit - pos);
        if (hit == std::string::npos) break;
        replaced += to;
        pos = hit + from.size();
      }
      *id = std::move(replaced);
    }
    (*title)["rotation"] = Value(static_cast<std::int64_t>(to == "left"    ? -90
                                                           : to == "right" ? 90
                                                                           : 0));
  }
  const Value* id = member(moved, "id");
  Value* labels = member(moved, "labels");
  // Only the axis with the id "domain" repeats its position in the labels, and only if it already
  // has a labels object.
  if (id && id->is_string() && id->get<std::string>() == "domain" && labels && labels->is_object())
    (*labels)["position"] = Value(std::string(to));
  return moved;
}

// Returns the place for one cell's overrides, creating it if needed. Series 1 in category 2 is
// waterfall, overrides, 2, 1 for a waterfall, with the category first, but bar, series, 1,
// overrides, 2 for types outside the first test.
Value& bar_cell(Value& document, std::string_view chart_type, std::size_t series,
                std::size_t category) {
  if (chart_type == "waterfall" || chart_type == "barMekko" || chart_type == "mekko") {
    return at_path(document,
                   {chart_type, "overrides", std::to_string(category), std::to_string(series)});
  }
  Value& list = at_path(document, {"bar", "series"});
  // Series up to the wanted one are filled in with empty objects: asking for series 3 in a list of
  // one adds three.
  if (!list.is_array()) list = Value::array();
  while (list.size() <= series) list.push_back(Value::object());
  return at_path(list[series], {"overrides", std::to_string(category)});
}

namespace {

bool non_negative_integer(const Value& v) {
  return v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0);
}

void bump(Value& v) {
  // Negative, fractional and non-numeric values stay as they are, so an index of -1 does not turn
  // into 0.
  if (non_negative_integer(v)) v = Value(v.get<std::uint64_t>() + 1);
}

}  // namespace

// Puts the widths in as a new first series, so old series 0 becomes 1 and references to it must
// move too. Run it once per document: a second call would add another row and shift again.
void insert_width_row(Mapped& mapped, const std::vector<std::optional<double>>& widths) {
  Value& doc = mapped.document;
  auto array_at = [&](std::initializer_list<std::string_view> keys) {
    Value* v = find_mut(doc, keys);
    return v != nullptr ? v->if_array() : nullptr;
  };
  auto object_at = [&](std::initializer_list<std::string_view> keys) {
    Value* v = find_mut(doc, keys);
    return v != nullptr ? v->if_object() : nullptr;
  };
  if (auto* rows = array_at({"seriesData"})) {
    Value row = Value::array();
    row.push_back(Value("Width"));
    for (const auto& w : widths) row.push_back(w ? Value(*w) : Value(""));
    // Position 1 is right behind the header row; the minimum keeps the insertion within an empty
    // table.
    rows->insert(rows->begin() + std::min<std::size_t>(1, rows->size()), std::move(row));
  }
  if (auto* colours = array_at({"legend", "colors"})) {
    // The width row takes a copy of the first colour, so the old series keep theirs: red, blue
    // becomes red, red, blue.
    Value first = colours->empty() ? Value() : (*colours)[0];
    colours->insert(colours->begin(), std::move(first));
  }
  // The width row gets no data labels, and the flags of the old series move up with them.
  if (auto* visible = array_at({"annotations", "dataLabels", "visible"}))
    visible->insert(visible->begin(), Value(false));
  if (auto* arrows = object_at({"annotations", "levelArrows"})) {
    for (auto& [_, arrow] : *arrows) {
      if (!arrow.is_object()) continue;
      Value* anchors = member(arrow, "anchorPoints");
      if (auto* points = anchors ? anchors->if_array() : nullptr)
        for (auto& p : *points)
          if (Value* index = member(p, "seriesIndex")) bump(*index);
    }
  }
  if (auto* arrows = object_at({"annotations", "differenceArrows"})) {
    for (auto& [_, arrow] : *arrows) {
      if (!arrow.is_object()) continue;
      for (const char* key : {"startSeries", "endSeries"})
        if (Value* index = member(arrow, key)) bump(*index);
    }
  }
  if (auto* overrides = object_at({"barMekko", "overrides"})) {
    for (auto& [_, member] : *overrides) {
      auto* inner = member.if_object();
      if (inner == nullptr) continue;
      // The inner keys are series numbers. They go into a new object because renaming "0" to "1"
      // in place would collide with an existing "1". Keys that are no number keep their name.
      plv_json::Object rebuilt;
      for (auto& [key, value] : *inner) {
        const auto n = model::parse_uint(key);
        rebuilt.emplace(n ? std::to_string(*n + 1) : key, std::move(value));
      }
      *inner = std::move(rebuilt);
    }
  }
}

// Difference arrows go by a list of allowed types, level arrows by a list of excluded ones. An
// unlisted type therefore gets level arrows but no difference arrows.
bool arrow_supported(std::string_view t, bool level) {
  if (!level)
    return t == "combo" || t == "barMekko" || t == "waterfall" || t == "stackedBar" ||
           t == "clusteredBar";
  return !(t == "pie" || t == "donut" || t == "mekko" || t == "bubble" || t == "scatter");
}

}  // namespace plv_pptx_tc::map
