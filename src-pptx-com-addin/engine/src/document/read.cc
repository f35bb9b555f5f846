/*
 * Reads chart documents leniently: a missing key or a value of the wrong type gives a null
 * pointer, an empty optional or a shared null, so callers need no type checks of their own.
 * Lookups go through member, which path repeats for each key and at wraps to return a reference.
 * Cell text becomes a number through decimal, which relies on decimal_prefix to check the syntax.
 * The table of chart kinds and the alias names are kept here too. Returned pointers, references
 * and views borrow from the document, so they must not outlive it or a change to the part they
 * point at.
 */
#include "plv_pptx_engine/document/read.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>

#include "plv_base/utf8.h"
#include "plv_pptx_engine/text/unicode.h"

namespace plv_pptx_engine::document {
namespace {

using plv_json::Value;

// Aliases such as "donut" have no row here, so kind_info finds them only after alias_target has
// resolved the name. Row order is the order seen by callers that walk from kinds_begin to
// kinds_end.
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

// Only s is lowered, so word must be given in lower case. The index must not exceed s.size(), or
// the unsigned subtraction wraps to a huge length.
bool starts_with_ci(std::string_view s, std::size_t at, std::string_view word) {
  if (s.size() - at < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    char c = s[at + k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[k]) return false;
  }
  return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// One static null lets the at functions return a reference that stays valid after the call.
const Value& null_value() {
  static const Value kNull = nullptr;
  return kNull;
}

// Accepting null lets lookups be nested without checks between them. A key that holds JSON null
// still gives a non-null pointer, unlike a missing key.
const Value* member(const Value* object, std::string_view key) {
  if (object == nullptr || !object->is_object()) return nullptr;
  auto it = object->find(key);
  return it == object->end() ? nullptr : &*it;
}

const Value* member(const Value& object, std::string_view key) { return member(&object, key); }

// Stops at the first key that is missing or whose holder is not an object. An empty key list
// returns the starting value itself.
const Value* path(const Value* value, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    value = member(value, key);
    if (value == nullptr) return nullptr;
  }
  return value;
}

const Value& at(const Value& object, std::string_view key) { return at(&object, key); }

// Here a missing key and an explicit null look the same; use member where the difference matters.
const Value& at(const Value* object, std::string_view key) {
  const Value* found = member(object, key);
  return found != nullptr ? *found : null_value();
}

const Value& at(const Value& object, std::initializer_list<std::string_view> keys) {
  const Value* found = path(&object, keys);
  return found != nullptr ? *found : null_value();
}

// Numeric text such as "5" is not converted here; cell_number does that.
std::optional<double> number(const Value* value) {
  if (value == nullptr || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

std::optional<double> number(const Value& value) { return number(&value); }

// The view points into the document's own string. Use string() when the text must outlive the
// document or a change to it.
std::optional<std::string_view> text(const Value* value) {
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return std::string_view(value->get_ref<const std::string&>());
}

std::optional<std::string_view> text(const Value& value) { return text(&value); }

std::optional<std::string> string(const Value* value) {
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

bool text_is(const Value* value, std::string_view expected) {
  return value != nullptr && value->is_string() && value->get_ref<const std::string&>() == expected;
}

bool text_is(const Value& value, std::string_view expected) { return text_is(&value, expected); }

// A missing or non-boolean value is neither true nor false, so the caller picks the default by
// choosing between is_true and !is_false.
bool is_true(const Value* value) {
  return value != nullptr && value->is_boolean() && value->get<bool>();
}

bool is_true(const Value& value) { return is_true(&value); }

bool is_false(const Value* value) {
  return value != nullptr && value->is_boolean() && !value->get<bool>();
}

bool is_false(const Value& value) { return is_false(&value); }

// Text must be a number in full once trimmed: " 1e3 " reads as 1000, while "12%" is refused.
// Booleans, nulls and containers give nothing.
std::optional<double> cell_number(const Value& cell) {
  std::optional<double> v;
  if (cell.is_number()) {
    v = cell.get<double>();
  } else if (cell.is_string()) {
    // Out-of-range literals read as infinities and are refused below;
    // underflow to zero or a subnormal is a finite reading.
    v = decimal(plv_base::utf8::trim_white_space(cell.get_ref<const std::string&>()));
  }
  // The words "inf" and "nan" are valid input to decimal, so they are turned away here along with
  // overflowed literals.
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

// Strings come back without JSON quotes; numbers, booleans and containers come back as their JSON
// text.
std::string cell_text(const Value& cell) {
  if (cell.is_null()) return {};
  if (cell.is_string()) return cell.get<std::string>();
  return plv_json::dump(cell);
}

// Returns how many leading characters form a number, or 0 if none do. For "12.5e+x" the exponent
// has no digits, so the result is 4, the length of "12.5".
std::size_t decimal_prefix(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  // The long word must be tried first; otherwise "infinity" would match as "inf" with length 3,
  // and decimal would refuse it.
  if (starts_with_ci(s, i, "infinity")) return i + 8;
  if (starts_with_ci(s, i, "inf")) return i + 3;
  if (starts_with_ci(s, i, "nan")) return i + 3;
  std::size_t digits = 0;
  while (i < s.size() && is_digit(s[i])) {
    ++i;
    ++digits;
  }
  std::size_t mantissa_end = i;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) {
      ++i;
      ++digits;
    }
    mantissa_end = i;
  }
  // Digits are counted on both sides of the point, so "5." and ".5" pass while "." or a lone sign
  // does not.
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    // A separate index keeps the mantissa's end intact in case the exponent turns out to be
    // incomplete.
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    std::size_t exp_digits = 0;
    while (j < s.size() && is_digit(s[j])) {
      ++j;
      ++exp_digits;
    }
    if (exp_digits > 0) return j;
  }
  return mantissa_end;
}

std::optional<double> decimal(std::string_view s) {
  // The whole text must be numeric. This also guarantees that something follows a sign, so the
  // later steps never see an empty body.
  if (s.empty() || decimal_prefix(s) != s.size()) return std::nullopt;
  bool negative = false;
  std::string_view body = s;
  // from_chars does not accept a leading plus, so the sign is taken off here and applied again at
  // the end.
  if (body[0] == '+' || body[0] == '-') {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  // Testing "inf" covers "infinity" as well, because the full spelling was already checked above.
  if (starts_with_ci(body, 0, "inf")) {
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  if (starts_with_ci(body, 0, "nan")) return std::numeric_limits<double>::quiet_NaN();
  double value = 0;
  auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Overflow reads as infinity and underflow as the nearest subnormal or 0,
    // which strtod gives exactly; the copy makes the text terminated.
    const std::string copy(body);
    value = std::strtod(copy.c_str(), nullptr);
  } else if (ec != std::errc() || ptr != body.data() + body.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::string index_key(std::size_t index) { return std::to_string(index); }

// A missing or unknown orientation counts as not horizontal, and the match is case-sensitive.
bool is_horizontal(const Value& document) {
  auto o = text(member(document, "orientation"));
  return o.has_value() && *o == "horizontal";
}

// The fallback applies when the id is missing or not a string; an empty string id is returned
// unchanged.
std::string chart_id(const Value& document) {
  auto id = text(member(document, "id"));
  return id ? std::string(*id) : std::string("chart");
}

std::string not_drawn_message(const Value& document) {
  const Value* type = member(document, "chartType");
  // The value is the document's, of any length: a short prefix names it well enough.
  const std::string shown =
      type == nullptr ? std::string("null") : plv_base::utf8::shortened(plv_json::dump(*type), 64);
  return "chart type " + shown + " is not drawn yet";
}

// Together with kinds_end this gives a half-open range over the static table, valid for the
// program's whole run.
const KindInfo* kinds_begin() { return std::begin(kKinds); }
const KindInfo* kinds_end() { return std::end(kKinds); }

// Matches the exact name, case included, and returns null for aliases and unknown names alike.
const KindInfo* kind_info(std::string_view chart_type) {
  for (const KindInfo& k : kKinds) {
    if (k.name == chart_type) return &k;
  }
  return nullptr;
}

// An empty result means the name is not an alias; it may still be a real kind, so it does not
// signal an unknown name.
std::optional<std::string_view> alias_target(std::string_view name) {
  if (name == "bubble") return std::string_view("scatter");
  if (name == "donut") return std::string_view("pie");
  if (name == "area") return std::string_view("stackedArea");
  if (name == "area100") return std::string_view("stackedArea100");
  return std::nullopt;
}

// These names are also listed in alias_target, which does the resolving; "donut" and "bubble" are
// aliases but not deprecated.
bool is_deprecated_alias(std::string_view name) { return name == "area" || name == "area100"; }

}  // namespace plv_pptx_engine::document
