// The house-style settings: JavaScript-compatible value text, the registry
// built from the embedded settings text, and the policy checks of writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plv_base/utf8.h"
#include "plv_json/json.h"

namespace plv_pptx_ui_model::settings {

// ---- JavaScript-compatible text -------------------------------------------

// Like JavaScript's Number#toString, but always positional (no exponent).
std::string js_number(double x);
// String(v) as JavaScript gives it for a JSON value.
std::string js_string(const plv_json::Value& v);
// JavaScript's trim set plus U+0085; a view into `s`.
std::string_view js_trim(std::string_view s);
// The first n UTF-16 code units of `s`; a cut surrogate pair becomes U+FFFD.
std::string utf16_prefix(std::string_view s, std::uint64_t n);
// The length of `s` as a JavaScript string.
using plv_base::utf8::utf16_length;

// ---- Registry ----------------------------------------------------------------

// The embedded house-style settings text.
extern const std::string_view SETTINGS_JSON;

enum class OnViolation { Block, Adjust, Repair };
enum class SettingType { String, Boolean, Integer, Enum, ColorList };
enum class Shape { Value, Item, List };

using OrderedMap = std::vector<std::pair<std::string, std::string>>;

struct RawBinding {
  std::optional<std::string> path;
  std::optional<std::string> set;
  std::optional<std::string> suffix;
  Shape shape = Shape::Value;
};

struct SettingDef {
  std::string id;
  std::string label;
  std::string group;
  SettingType type = SettingType::String;
  bool templatable = false;
  std::optional<double> min;
  std::optional<double> max;
  std::optional<std::vector<std::string>> options;
  OrderedMap aliases;
  std::optional<std::uint64_t> max_length;
  std::optional<std::string> format;
  bool allow_empty = false;
  std::optional<std::uint64_t> min_items;
  std::optional<std::uint64_t> max_items;
  std::vector<std::string> exclude_chart_types;
  std::optional<std::uint32_t> since;
  bool deprecated = false;
  std::vector<RawBinding> bindings;
};

struct Binding {
  std::vector<std::string> segments;
  std::size_t setting = 0;
  Shape shape = Shape::Value;
};

struct Registry;
using RegistryResult = std::variant<Registry, std::string>;

struct Registry {
  std::vector<SettingDef> settings;
  std::vector<Binding> bindings;
  std::vector<std::pair<std::string, OnViolation>> surfaces;  // by name
  std::uint32_t version = 0;

  // Reads a settings text; the error text says what and where.
  static RegistryResult parse(std::string_view text);
  // The registry of SETTINGS_JSON, built once on first use.
  static const Registry& embedded();
  std::uint64_t number_format_pattern_max_length() const;
  const SettingDef* find(std::string_view id) const;
};

// "settings: plv_pptx_ui_model::settings::SETTINGS_JSON {} bytes fnv1a64 {}"
std::string startup_line();

// ---- Policy checks -----------------------------------------------------------

struct Write {
  std::string path;
  plv_json::Value value;
};

enum class ViolationCode {
  WrongType,
  OutOfRange,
  TooLong,
  NotAllowed,
  Empty,
  NotApplicable,
  UnknownSetting
};

struct Violation {
  std::string setting_id;
  std::string path;
  ViolationCode code = ViolationCode::WrongType;
  std::string message;
};

enum class Surface { Ui = 0, Mcp = 1, Template = 2, Load = 3 };

struct Outcome {
  enum class Kind { Accepted, Adjusted, Refused };
  Kind kind = Kind::Accepted;
  plv_json::Value value;  // accepted or corrected value
  std::optional<ViolationCode> code;
  std::string message;
};

std::string_view code_name(ViolationCode code);
std::string debug_text(const Violation& v);
std::string debug_text(const std::vector<Violation>& list);

std::vector<Violation> check_write(const Write& write, const std::optional<std::string>& chart_type,
                                   Surface surface);
std::vector<Violation> check_writes(const std::vector<Write>& writes,
                                    const std::optional<std::string>& chart_type, Surface surface);
// As check_writes, for writes into the document `current`: a write of a
// whole container also checks the bound values inside it ("*" matching any
// member), each only when it differs from what `current` holds there.
std::vector<Violation> check_writes_on(const std::vector<Write>& writes,
                                       const std::optional<std::string>& chart_type,
                                       Surface surface, const plv_json::Value& current);
std::vector<Violation> check_number_format(const plv_json::Value* prefix,
                                           const plv_json::Value* postfix,
                                           const plv_json::Value* decimals, Surface surface);
Outcome validate_setting(const SettingDef& setting, const plv_json::Value& value, bool strict,
                         Shape shape);
Outcome validate_one(const SettingDef& setting, const plv_json::Value& value, bool item_mode);
Outcome validate_color(const SettingDef& setting, std::string_view text);

}  // namespace plv_pptx_ui_model::settings
