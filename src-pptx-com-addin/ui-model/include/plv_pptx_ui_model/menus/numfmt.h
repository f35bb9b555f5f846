// Number formats of chart labels: the "customFormat" object, the label text
// it gives a number (ECMAScript toFixed rounding, grouping, prefix, postfix,
// scale-down), the reading of a typed example into a format, and the
// resolver that follows the links between data labels, total labels and the
// value axis.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plv_json/json.h"

namespace plv_pptx_ui_model::menus::numfmt {

// ---- Custom formats -----------------------------------------------------------

// {"decimalPlaces": 0, "decimalSeparator": ".", "postfix": "", "prefix": "",
//  "scaleDown": 0, "thousandSeparator": ","}, fresh on every call.
plv_json::Value default_format();
// The same with "postfix" "%".
plv_json::Value default_percentage_format();

// A falsy value (null included) gives the default format, an object a copy,
// any other value an empty object.
plv_json::Value clone_format(const plv_json::Value* value);

// ECMAScript's Number.prototype.toFixed(digits) (digits above 100 count as
// 100), except that 1e21 and larger print all their digits, no exponent.
std::string js_to_fixed(std::uint32_t digits, double x);

// The label text of x under a custom format (any JSON value; whatever is
// missing or of another type takes its default).
std::string format_data_label(const plv_json::Value& format, double x);

// The fraction digits (0 to 6) tick labels at `interval` need once the
// value is divided by 10^scale_down.
std::uint32_t interval_decimals(double interval, double scale_down);

// Raises format's "decimalPlaces" to what the tick interval of an axis's
// "labels" object needs; never lowers it.
void with_interval_decimals(plv_json::Value& format, const plv_json::Value& labels);

// The custom format implied by `text`, a typed example of how x should look
// ("$1,234.5", "1.234,56 €"). Accepts any text.
plv_json::Value parse_format_string(std::string_view text, const plv_json::Value& base, double x);

struct FormatError {
  std::string message;
};

// A format typed into the toolbar: checked (length, characters, a digit,
// the house-style limits of prefix, postfix and decimals), then read by
// parse_format_string. `scale_down` fills a "scaleDown" the reading leaves
// out.
std::variant<plv_json::Value, FormatError> typed_format(std::string_view text,
                                                        const plv_json::Value& base,
                                                        const plv_json::Value& scale_down,
                                                        double x);

// ---- Sources and links ----------------------------------------------------------

// The sources a source may link to, in menu order; empty for unknown names.
const std::vector<std::string_view>& sources_for(std::string_view name);
// "Data labels", "Total labels", "Y-axis" for the three main sources; any
// other name itself.
std::string label_of(std::string_view name);

struct Resolved {
  std::string source;  // the link target, or "custom"
  std::string label;
  plv_json::Value format;  // the custom format in effect (an object)
  bool linked = false;
};

// Whether a link may be made, and when not, why.
struct LinkStatus {
  bool available = true;
  std::string message;
};

struct Axis {
  std::string side;
  const plv_json::Value* axis = nullptr;
};

// Reads the number format records of one chart document, which must outlive
// the resolver and stay unchanged while it exists.
class Resolver {
 public:
  explicit Resolver(const plv_json::Value& document) : doc_(document) {}

  std::optional<plv_json::Value> stored_spec(std::string_view name) const;
  // The record of the source, normalised to {"mode", ["source",] "customFormat"}.
  plv_json::Value spec(std::string_view name) const;
  // `given` is the caller's own record for the source; a falsy one (or none)
  // takes spec(name).
  Resolved resolve(const plv_json::Value* given, std::string_view name) const;
  Resolved resolve_in(const plv_json::Value* given, std::string_view name,
                      std::vector<std::string>& visited) const;
  Resolved resolve_custom(const plv_json::Value& record, std::string_view name) const;
  LinkStatus link_status(std::string_view name, std::string_view target) const;
  bool eventually_resolves_to(std::string_view from, std::string_view to,
                              std::vector<std::string>& visited) const;
  // The first of the left, right, bottom and top axes whose "id" is
  // "primaryRange".
  std::optional<Axis> primary_range_axis() const;

 private:
  const plv_json::Value& doc_;
};

}  // namespace plv_pptx_ui_model::menus::numfmt
