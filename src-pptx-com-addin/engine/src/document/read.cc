#include "plv_pptx_engine/document/read.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace plv_pptx_engine::document {
namespace {

using plv_json::Value;

constexpr KindInfo kKinds[] = {
    {"clusteredBar", "Clustered Bar", "bar", "bar", SeriesLayout::SeriesRows, "seriesRows", 2, 2,
     "Side-by-side bars comparing series within each category."},
    {"stackedBar", "Stacked Bar", "bar", "bar", SeriesLayout::SeriesRows, "seriesRows", 2, 2,
     "Bars stacked to show composition and category totals."},
    {"stackedBar100", "100% Stacked Bar", "bar", "bar", SeriesLayout::SeriesRows, "seriesRows", 2,
     2, "Stacked bars normalized to 100% to compare mix, not size."},
    {"waterfall", "Waterfall", "waterfall", "waterfall", SeriesLayout::SeriesRows, "seriesRows", 2,
     2, "Running total showing how contributions bridge two values."},
    {"mekko", "Marimekko", "mekko", "mekko", SeriesLayout::SeriesRows, "seriesRows", 2, 2,
     "Variable-width stacked bars where both axes are percentages."},
    {"barMekko", "Bar Mekko", "barMekko", "mekko", SeriesLayout::WidthRowThenHeightRows,
     "widthRowThenHeightRows", 3, 2,
     "Bars whose width encodes one metric and height another; first data row sets widths."},
    {"line", "Line Chart", "line", "line", SeriesLayout::SeriesRows, "seriesRows", 2, 2,
     "Trends over an ordered domain, one line per series."},
    {"stackedArea", "Stacked Area", "area", "area", SeriesLayout::SeriesRows, "seriesRows", 2, 2,
     "Filled stacked series showing composition over an ordered domain."},
    {"stackedArea100", "100% Stacked Area", "area", "area", SeriesLayout::SeriesRows, "seriesRows",
     2, 2, "Stacked area normalized to 100% to show changing mix."},
    {"combo", "Combo Chart", "combo", "combo", SeriesLayout::SeriesRows, "seriesRows", 2, 2,
     "Mixed bar and line series on shared or dual axes. Bar series share a stacked or clustered "
     "layout."},
    {"pie", "Pie Chart", "pie", "pie", SeriesLayout::CategoryValue, "categoryValue", 2, 2,
     "Share of a single total across categories."},
    {"scatter", "Scatter Plot", "scatter", "scatter", SeriesLayout::PointRows, "pointRows", 2, 3,
     "Points positioned by two metrics, optionally sized and grouped."},
};

bool is_space(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Length in bytes of a Unicode White_Space character beginning at `s[i]`, 0
// when there is none (the ASCII ones are handled by is_space).
std::size_t unicode_space_at(std::string_view s, std::size_t i) {
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  if (i + 1 < s.size() && at(i) == 0xC2 && (at(i + 1) == 0x85 || at(i + 1) == 0xA0)) return 2;
  if (i + 2 < s.size()) {
    unsigned a = at(i), b = at(i + 1), c = at(i + 2);
    if (a == 0xE1 && b == 0x9A && c == 0x80) return 3;  // U+1680
    if (a == 0xE2 && b == 0x80 && (c <= 0x8A || c == 0xA8 || c == 0xA9 || c == 0xAF)) {
      return 3;  // U+2000..200A, 2028, 2029, 202F
    }
    if (a == 0xE2 && b == 0x81 && c == 0x9F) return 3;  // U+205F
    if (a == 0xE3 && b == 0x80 && c == 0x80) return 3;  // U+3000
  }
  return 0;
}

std::string_view trim_unicode(std::string_view s) {
  while (!s.empty()) {
    if (is_space(static_cast<unsigned char>(s.front()))) {
      s.remove_prefix(1);
    } else if (std::size_t n = unicode_space_at(s, 0)) {
      s.remove_prefix(n);
    } else {
      break;
    }
  }
  while (!s.empty()) {
    if (is_space(static_cast<unsigned char>(s.back()))) {
      s.remove_suffix(1);
      continue;
    }
    bool cut = false;
    for (std::size_t n : {std::size_t{2}, std::size_t{3}}) {
      if (s.size() >= n && unicode_space_at(s, s.size() - n) == n) {
        s.remove_suffix(n);
        cut = true;
        break;
      }
    }
    if (!cut) break;
  }
  return s;
}

// The grammar of a decimal floating-point literal: optional sign, then
// "inf", "infinity", "nan" (any case) or digits with an optional fraction and
// exponent. Hexadecimal forms are not decimal and do not count.
bool decimal_literal(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::string_view rest = s.substr(i);
  auto iequal = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
      char c = a[k];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      if (c != b[k]) return false;
    }
    return true;
  };
  if (iequal(rest, "inf") || iequal(rest, "infinity") || iequal(rest, "nan")) return true;
  std::size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == s.size();
}

}  // namespace

const Value* member(const Value* object, std::string_view key) {
  if (object == nullptr || !object->is_object()) return nullptr;
  auto it = object->find(key);
  return it == object->end() ? nullptr : &*it;
}

const Value* member(const Value& object, std::string_view key) { return member(&object, key); }

std::optional<double> number(const Value* value) {
  if (value == nullptr || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

std::optional<std::string_view> text(const Value* value) {
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return std::string_view(value->get_ref<const std::string&>());
}

bool text_is(const Value* value, std::string_view expected) {
  return value != nullptr && value->is_string() && value->get_ref<const std::string&>() == expected;
}

bool flag_true(const Value* value) {
  return value != nullptr && value->is_boolean() && value->get<bool>();
}

bool flag_not_false(const Value* value) {
  return !(value != nullptr && value->is_boolean() && !value->get<bool>());
}

std::optional<double> cell_number(const Value& cell) {
  double v = 0;
  if (cell.is_number()) {
    v = cell.get<double>();
  } else if (cell.is_string()) {
    std::string_view s = trim_unicode(cell.get_ref<const std::string&>());
    if (!decimal_literal(s)) return std::nullopt;
    std::string copy(s);
    errno = 0;
    char* end = nullptr;
    v = std::strtod(copy.c_str(), &end);
    // Out-of-range literals give HUGE_VAL with ERANGE and are refused below
    // as infinite; underflow to zero or a subnormal is a finite reading.
    if (end != copy.c_str() + copy.size()) return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

std::string index_key(std::size_t index) { return std::to_string(index); }

bool is_horizontal(const Value& document) {
  auto o = text(member(document, "orientation"));
  return o.has_value() && *o == "horizontal";
}

std::string chart_id(const Value& document) {
  auto id = text(member(document, "id"));
  return id ? std::string(*id) : std::string("chart");
}

std::string not_drawn_message(const Value& document) {
  const Value* type = member(document, "chartType");
  std::string shown = type == nullptr ? std::string("null") : plv_json::dump(*type);
  return "chart type " + shown + " is not drawn yet";
}

const KindInfo* kinds_begin() { return std::begin(kKinds); }
const KindInfo* kinds_end() { return std::end(kKinds); }

const KindInfo* kind_info(std::string_view chart_type) {
  for (const KindInfo& k : kKinds) {
    if (k.name == chart_type) return &k;
  }
  return nullptr;
}

std::optional<std::string_view> alias_target(std::string_view name) {
  if (name == "bubble") return std::string_view("scatter");
  if (name == "donut") return std::string_view("pie");
  if (name == "area") return std::string_view("stackedArea");
  if (name == "area100") return std::string_view("stackedArea100");
  return std::nullopt;
}

bool is_deprecated_alias(std::string_view name) { return name == "area" || name == "area100"; }

}  // namespace plv_pptx_engine::document
