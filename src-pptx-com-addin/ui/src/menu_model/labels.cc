/*
 * Reads elements, ids and label text back into the values and indexes that describe a selection.
 * label_attrs finds the value, side and index behind a tick label, from the laid-out chart where
 * it can and from the drawn text otherwise. find_element resolves an id to a scene element,
 * including break and shaded region ids that stand for several elements. Other functions parse
 * formatted numbers, break ids and HTML attributes, and return an empty optional for input they
 * cannot read.
 */
#include "plv_pptx_ui/menu_model/labels.h"

#include <charconv>
#include <cmath>

#include "plv_base/number_text.h"
#include "plv_base/utf8.h"
#include "plv_pptx_engine/details/value_sides.h"
#include "plv_pptx_engine/shaded_regions/shaded_regions.h"
#include "plv_pptx_ui/menu_model/laid.h"

namespace plv_pptx_ui::menu_model {

using plv_json::Value;
using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;

namespace {

std::string_view chart_type_of(const Value& document) {
  const Value* t = document.is_object() ? plv_json::find(document, "chartType") : nullptr;
  return t && t->is_string() ? std::string_view(t->get_ref<const std::string&>()) : std::string_view();
}

// An optional "+" and digits, within the type.
template <class T>
std::optional<T> unsigned_reading(std::string_view s) {
  // std::from_chars does not take a leading plus, so it is dropped here. The digit test then
  // refuses signs, spaces and fractions, and a number too large for T, such as 4294967296 for 32
  // bits, gives nothing.
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  T v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::string without(std::string s, char c) {
  std::erase(s, c);
  return s;
}

std::string side_text(const Element& e) {
  return e.side ? std::string(plv_pptx_scene::side_name(*e.side)) : std::string();
}

}  // namespace

std::string number_text(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  // Whole numbers below 1e15 print without a decimal part, so 20.0 becomes "20"; the bound also
  // keeps the cast within long long.
  if (x == std::trunc(x) && std::abs(x) < 1e15) return std::to_string(static_cast<long long>(x));
  return plv_base::number_text::fixed(x);
}

std::string text_of(const Element& element) {
  return element.text ? without(element.text->content, '\n') : std::string();
}

plv_pptx_ui_model::menus::AttrMap label_attrs(const Value& document, const Element& e) {
  const std::string side = side_text(e);
  const auto dash = e.id.rfind('-');
  // The index is what follows the last dash, so an id ending in "-3" gives "3", and an id without
  // a dash is taken whole. If that text is not a number, idx is 0 while index_text keeps it as it
  // stands.
  std::string index_text = dash == std::string::npos ? e.id : e.id.substr(dash + 1);
  const std::uint64_t idx = unsigned_reading<std::uint64_t>(index_text).value_or(0);
  const Value* axis_id = plv_json::find_path(document, {"axes", side, "id"});
  const bool domain = axis_id && axis_id->is_string() && axis_id->get_ref<const std::string&>() == "domain";
  const std::string_view type = chart_type_of(document);
  const std::string text = text_of(e);

  std::optional<std::string> v;
  if (domain && e.category &&
      (type == "combo" || type == "line" || type == "stackedArea" || type == "stackedArea100")) {
    v = std::to_string(*e.category);
  } else if (domain && (type == "mekko" || type == "barMekko")) {
    const auto l = laid(document);
    const auto columns = l ? l->chart.mekko_columns() : std::nullopt;
    if (columns && idx < columns->size()) {
      const auto [start, end] = (*columns)[static_cast<std::size_t>(idx)];
      // A column's value is the middle of its span in percent: 0.25 to 0.75 gives "50".
      v = number_text((start + end) * 0.5 * 100);
      std::size_t rank = 0;
      // The reported index becomes the number of columns that start before this one, so it need
      // not equal the number in the id.
      for (const auto& c : *columns) rank += c.first < start ? 1 : 0;
      index_text = std::to_string(rank);
    }
  } else if (domain && (type == "scatter" || type == "bubble")) {
    const Value* format = plv_json::find_path(document, {"axes", side, "labels", "numberFormat", "customFormat"});
    const auto n = unformatted(text, format);
    v = n ? number_text(*n) : text;
  } else if (e.category || domain) {
    const auto l = laid(document);
    const std::uint64_t at = e.category ? *e.category : idx;
    if (l && at < l->chart.categories.size()) v = l->chart.categories[static_cast<std::size_t>(at)];
  } else if (const auto l = laid(document)) {
    std::optional<std::vector<plv_pptx_engine::details::Tick>> ticks;
    if (e.side) {
      for (auto& s : plv_pptx_engine::details::value_sides(*l)) {
        if (s.side == *e.side) {
          ticks = std::move(s.ticks);
          break;
        }
      }
    }
    // An element without a side, or on a side that value_sides does not list, uses these ticks
    // instead.
    if (!ticks) ticks = plv_pptx_engine::details::value_ticks(*l);
    if (idx < ticks->size()) v = number_text((*ticks)[static_cast<std::size_t>(idx)].first);
  }
  // With no value found above, the drawn text stands in. A category name keeps its commas, while
  // in other text they are taken as digit grouping: "1,200" becomes "1200".
  if (!v) v = e.category ? text : without(text, ',');
  return {{"data-value-original", *v}, {"data-axis-position", side}, {"data-label-index", index_text}};
}

// The pointer refers into scene.elements, so it holds only while that vector lives unchanged. An
// exact id wins over the lookups by prefix and by region.
const Element* find_element(const plv_pptx_scene::Scene& scene, std::string_view id) {
  for (const auto& e : scene.elements) {
    if (e.id == id) return &e;
  }
  constexpr std::string_view kBreak = "axisBreak-";
  if (id.size() > kBreak.size() && id.starts_with(kBreak) &&
      id.substr(kBreak.size()).find_first_not_of("0123456789") == std::string_view::npos) {
    // The closing dash keeps "axisBreak-1" from matching the parts of "axisBreak-12".
    const std::string prefix = std::string(id) + "-";
    for (const auto& e : scene.elements) {
      if (e.id.starts_with(prefix)) return &e;
    }
    return nullptr;
  }
  if (plv_pptx_engine::shaded_regions::region_id_of(id)) {
    const std::string body = std::string(id) + "-body";
    for (const auto& e : scene.elements) {
      if (e.id == body) return &e;
    }
  }
  return nullptr;
}

// The series stored on the element comes first; otherwise the number between the first two dashes
// is used, so "area-2-x" gives 2. No dash or no number there gives 0.
std::uint32_t area_series(const Element& e) {
  if (e.series) return *e.series;
  const auto dash = e.id.find('-');
  if (dash == std::string::npos) return 0;
  std::string_view piece = std::string_view(e.id).substr(dash + 1);
  piece = piece.substr(0, piece.find('-'));
  return unsigned_reading<std::uint32_t>(piece).value_or(0);
}

const Element* first_label(const std::vector<Element>& elements, std::string_view side) {
  for (const auto& e : elements) {
    if (e.kind == ElementKind::TickLabel && e.side && plv_pptx_scene::side_name(*e.side) == side) return &e;
  }
  return nullptr;
}

std::optional<std::string> column_total(const Value& document, std::uint32_t column) {
  const Value* data = document.is_object() ? plv_json::find(document, "seriesData") : nullptr;
  if (!data || !data->is_array()) return std::nullopt;
  // Two leading rows are left out of the sum for barMekko and one otherwise. Entries that are not
  // arrays do not count towards them.
  std::size_t skip = chart_type_of(document) == "barMekko" ? 2 : 1;
  bool any = false;
  double sum = 0;
  for (const Value& row : *data) {
    if (!row.is_array()) continue;
    if (skip > 0) {
      --skip;
      continue;
    }
    // Cell 0 of a row is passed over, so column 0 is read from cell 1. The any flag tells a column
    // whose numbers add up to 0 from one with no numbers.
    const std::size_t at = static_cast<std::size_t>(column) + 1;
    if (at < row.size() && row[at].is_number()) {
      sum += row[at].get<double>();
      any = true;
    }
  }
  if (!any) return std::nullopt;
  return number_text(sum);
}

// Undoes a label format in order: prefix, postfix, then each thousands separator. With "$" and
// "M", "$1,234.5M" is read as 1234.5. The separator is a comma unless the format names another,
// and an empty one removes nothing.
std::optional<double> unformatted(std::string_view text, const Value* format) {
  std::string_view t = text;
  std::string separator = ",";
  if (format) {
    const Value* prefix = plv_json::find(*format, "prefix");
    if (prefix && prefix->is_string() && t.starts_with(prefix->get_ref<const std::string&>()))
      t.remove_prefix(prefix->get_ref<const std::string&>().size());
    const Value* postfix = plv_json::find(*format, "postfix");
    if (postfix && postfix->is_string() && t.ends_with(postfix->get_ref<const std::string&>()))
      t.remove_suffix(postfix->get_ref<const std::string&>().size());
    const Value* thousands = plv_json::find(*format, "thousandSeparator");
    if (thousands && thousands->is_string()) separator = thousands->get<std::string>();
  }
  std::string rest(t);
  if (!separator.empty()) {
    std::string out;
    for (std::size_t pos = 0;;) {
      const std::size_t hit = rest.find(separator, pos);
      out.append(rest, pos, hit == std::string::npos ? std::string::npos : hit - pos);
      if (hit == std::string::npos) break;
      pos = hit + separator.size();
    }
    rest = std::move(out);
  }
  return decimal_reading(rest);
}

std::optional<double> decimal_reading(std::string_view text) {
  std::string_view s = plv_base::utf8::trim_white_space(text);
  if (s.starts_with('+')) {
    s.remove_prefix(1);
    // Without this test "+-5" would be read as -5, since the plus is already gone.
    if (s.starts_with('-') || s.starts_with('+')) return std::nullopt;
  }
  if (s.empty()) return std::nullopt;
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (end != s.data() + s.size()) return std::nullopt;
  // std::from_chars leaves v untouched here, so the result is chosen from the text: "-1e400" gives
  // minus infinity and "1e-400" gives 0.
  if (ec == std::errc::result_out_of_range) {
    // Past the float's range: infinity, or zero for a tiny value.
    const auto e = s.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < s.size() && s[e + 1] == '-';
    return tiny ? 0.0 : (s.front() == '-' ? -INFINITY : INFINITY);
  }
  if (ec != std::errc()) return std::nullopt;
  return v;
}

// The number in the id is a position in the breaks list of the axis whose id is "primaryRange":
// "axisBreak-1-top" asks for its second break. The first such axis settles the answer, even when
// it has no break at that position.
std::optional<std::string> break_id(const Value& document, std::string_view id) {
  if (id.size() <= 9 || !id.starts_with("axisBreak-")) return std::nullopt;
  std::string_view n = id.substr(10);
  n = n.substr(0, n.find('-'));
  const auto index = unsigned_reading<std::uint64_t>(n);
  if (!index) return std::nullopt;
  for (const char* side : {"left", "right", "bottom", "top"}) {
    const Value* axis = plv_json::find_path(document, {"axes", side});
    if (!axis || !axis->is_object()) continue;
    const Value* axis_id = plv_json::find(*axis, "id");
    if (!axis_id || !axis_id->is_string() || axis_id->get_ref<const std::string&>() != "primaryRange") continue;
    const Value* breaks = plv_json::find(*axis, "breaks");
    if (!breaks || !breaks->is_array() || *index >= breaks->size()) return std::nullopt;
    const Value* bid = plv_json::find((*breaks)[static_cast<std::size_t>(*index)], "id");
    if (bid && bid->is_string()) return bid->get<std::string>();
    return std::nullopt;
  }
  return std::nullopt;
}

// The value comes back as written, with no entities decoded, as a view into html that must not
// outlive it. An unclosed quote yields the rest of the text.
std::optional<std::string_view> attr_in(std::string_view html, std::string_view name) {
  const std::string pattern = std::string(name) + "=\"";
  const auto at = html.find(pattern);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = html.substr(at + pattern.size());
  return rest.substr(0, rest.find('"'));
}

std::optional<std::string_view> style_in(std::string_view html, std::string_view property) {
  constexpr std::string_view kStyle = "style=\"";
  auto at = html.find(kStyle);
  while (at != std::string_view::npos) {
    const std::size_t start = at + kStyle.size();
    at = html.find(kStyle, start);
    std::string_view decls = html.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
    decls = decls.substr(0, decls.find('"'));
    while (true) {
      const auto semi = decls.find(';');
      const std::string_view decl = decls.substr(0, semi);
      const auto colon = decl.find(':');
      if (colon != std::string_view::npos &&
          plv_base::utf8::trim_white_space(decl.substr(0, colon)) == property) {
        const std::string_view value = plv_base::utf8::trim_white_space(decl.substr(colon + 1));
        // An empty value does not count, so the search goes on to later declarations and later
        // style attributes.
        if (!value.empty()) return value;
      }
      if (semi == std::string_view::npos) break;
      decls.remove_prefix(semi + 1);
    }
  }
  return std::nullopt;
}

}  // namespace plv_pptx_ui::menu_model
