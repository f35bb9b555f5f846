// Readers of a toolbar module's members that the row builders share: a
// missing member, or one of another JSON type, reads as absent, and the
// builder takes its own default.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/menus/toolbar_actions.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui_model::menus::toolbar_actions::module_reading {

using plv_json::Value;

// " ▾", the mark of a pick list's label.
inline constexpr std::string_view kDrop = " \xE2\x96\xBE";
// "−" (U+2212), the label of a stepper's down button.
inline constexpr std::string_view kMinus = "\xE2\x88\x92";

inline const Value* member(const Value* v, std::string_view key) {
  return v && v->is_object() ? plv_json::find(*v, key) : nullptr;
}
inline const Value* config_of(const Value& module) { return member(&module, "config"); }
inline const Value* control(const Value& module, std::string_view key) {
  return member(member(config_of(module), "controls"), key);
}

inline std::optional<std::string> text(const Value* v) {
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}
inline std::string text_or(const Value* v, std::string_view fallback) {
  return v && v->is_string() ? v->get<std::string>() : std::string(fallback);
}
inline std::optional<double> number(const Value* v) {
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}
inline double number_or(const Value* v, double fallback) { return number(v).value_or(fallback); }
inline bool flag_or(const Value* v, bool fallback) {
  return v && v->is_boolean() ? v->get<bool>() : fallback;
}
inline bool is_true(const Value* v) { return flag_or(v, false); }
// An unsigned integer held as an integer (a fraction, even 2.0, is none).
inline std::optional<std::uint64_t> unsigned_integer(const Value* v) {
  if (!v) return std::nullopt;
  if (v->is_number_unsigned()) return v->get<std::uint64_t>();
  if (v->is_number_integer()) {
    const std::int64_t i = v->get<std::int64_t>();
    if (i >= 0) return static_cast<std::uint64_t>(i);
  }
  return std::nullopt;
}
// A signed 64-bit integer: an unsigned number up to the largest signed
// value, or a negative number; fractions are none.
inline std::optional<std::int64_t> signed_integer(const Value* v) {
  if (!v) return std::nullopt;
  if (v->is_number_unsigned()) {
    const std::uint64_t u = v->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v->is_number_integer()) return v->get<std::int64_t>();
  return std::nullopt;
}

// The row caption: the module's "label" when it is a text.
inline std::string caption(const Value& module, std::string_view fallback) {
  return text_or(member(&module, "label"), fallback);
}

// A number in its shortest decimal form without exponent (11, 10.5).
inline std::string shortest(double x) { return settings::js_number(x); }

// Ids from the document travel into dotted paths; one holding a "." would
// address another member, so such an element gets no buttons.
inline bool plain_id(std::string_view id) { return id.find('.') == std::string_view::npos; }

// What follows `prefix` in the config's "identity", when the identity is a
// text that begins with it.
inline std::optional<std::string> identity_after(const Value* config, std::string_view prefix) {
  const auto identity = text(member(config, "identity"));
  if (!identity || !identity->starts_with(prefix)) return std::nullopt;
  return identity->substr(prefix.size());
}

// The pieces of a text between its "|", trimmed of white space, empty ones
// dropped, as a JSON array of texts.
Value split_parts(std::string_view text);

// A decimal number in the standard floating-point text form: optional sign,
// digits, optional fraction and exponent, nothing around it.
std::optional<double> decimal_number(std::string_view s);
// A signed 64-bit integer in base 10: an optional sign, then digits only.
std::optional<std::int64_t> decimal_integer(std::string_view s);
// An unsigned decimal with an optional leading "+", digits only.
std::optional<std::uint64_t> decimal_unsigned(std::string_view s);

// JSON number of a double, NaN and infinities as null.
inline Value json_number(double x) { return std::isfinite(x) ? Value(x) : Value(); }

}  // namespace plv_pptx_ui_model::menus::toolbar_actions::module_reading

namespace plv_pptx_ui_model::menus::toolbar_actions {

// The label colour palette as a pick list: `colour` is compared with its
// spaces removed, `kept` is what keep_current may add as a custom colour.
std::pair<Options, std::optional<std::size_t>> label_colour_choice(std::string_view colour,
                                                                   std::string_view kept);

// The five dash styles of level lines and shaded regions: (label, dashes).
std::span<const std::pair<std::string_view, std::string_view>> dash_styles();
// The dash style options and the entry equal to `current`, byte for byte.
std::pair<Options, std::optional<std::size_t>> dash_choice(std::string_view current);

// The font sizes a size control's value offers from `low` to `high`, the
// current size among them (added in its place when it is none of the usual
// ones), and the entry that is the current size.
std::pair<Options, std::optional<std::size_t>> font_size_choice(double current, double low,
                                                                double high);

}  // namespace plv_pptx_ui_model::menus::toolbar_actions
