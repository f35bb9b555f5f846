/*
 * Validates written values against the setting definitions of the embedded registry. A write's
 * path is split and compared with each binding; where they match, the value, or the bound values
 * inside a written container, go through the rules for the setting's type. The outcome is
 * accepted, adjusted to a value that fits, or refused, and a surface whose policy is Block turns
 * an adjustment into a refusal. The write checks report refusals only and change no document; a
 * caller that wants the corrected value takes it from the Outcome.
 */
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "plv_base/utf8.h"
#include "plv_pptx_ui_model/path.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui_model::settings {

using plv_json::Value;

namespace {

Outcome accepted(Value v) {
  Outcome o;
  o.value = std::move(v);
  return o;
}

Outcome refused(const SettingDef& s, ViolationCode code, std::string_view text) {
  Outcome o;
  o.kind = Outcome::Kind::Refused;
  o.code = code;
  o.message = s.label + ": " + std::string(text);
  return o;
}

// Carries both a usable value and a code with a message, so that a strict caller can turn it into
// a refusal without building a new text.
Outcome adjusted(Value v, ViolationCode code, std::string message) {
  Outcome o;
  o.kind = Outcome::Kind::Adjusted;
  o.value = std::move(v);
  o.code = code;
  o.message = std::move(message);
  return o;
}

bool is_hex6(std::string_view s) {
  if (s.size() != 6) return false;
  // The cast matters: isxdigit is undefined for negative values, which a plain char can hold for
  // bytes above 0x7f.
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Built by appending: GCC 12 warns wrongly (-Wrestrict) on "#" + string.
std::string with_hash(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 1);
  out += '#';
  out += s;
  return out;
}

bool is_color_code(std::string_view s) {
  if (!s.empty() && s.front() == '#') s.remove_prefix(1);
  return is_hex6(s);
}

// Number(v) of JavaScript for the values a setting may meet.
std::optional<double> js_to_number(const Value& v) {
  if (v.is_number()) return v.get<double>();
  // Booleans, null, arrays and objects are no number here, although JavaScript would convert some
  // of them, such as true to 1.
  if (!v.is_string()) return std::nullopt;
  const std::string& s = v.get_ref<const std::string&>();
  // JavaScript reads blank text as 0; here it is no number, so an emptied field is refused instead
  // of becoming 0.
  if (js_trim(s).empty()) return std::nullopt;
  std::string_view t = plv_base::utf8::trim_white_space(s);
  if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    std::string_view rest = t.substr(2);
    bool negative = false;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
      negative = rest[0] == '-';
      rest.remove_prefix(1);
    }
    if (rest.empty()) return std::nullopt;
    std::int64_t n = 0;
    auto res = std::from_chars(rest.data(), rest.data() + rest.size(), n, 16);
    // All the digits must be used up: "0x1F" is 31, but "0x1G" is no number, nor is a value too
    // large for 64 signed bits.
    if (res.ec != std::errc() || res.ptr != rest.data() + rest.size()) return std::nullopt;
    return static_cast<double>(negative ? -n : n);
  }
  // Only these exact spellings count. validate_one then refuses them for integers, because the
  // result is not finite.
  if (t == "Infinity" || t == "+Infinity") return std::numeric_limits<double>::infinity();
  if (t == "-Infinity") return -std::numeric_limits<double>::infinity();
  // Decimal: sign? (digits (. digits?)? | . digits) ([eE] sign? digits)?
  std::size_t i = 0;
  // The grammar is checked by hand first, since from_chars would stop quietly at the first
  // character it cannot use and would also take words such as "inf". "5.", ".5" and "-1.5e3" pass;
  // ".", "1e" and "12px" do not.
  std::string_view body = t;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t int_digits = 0, frac_digits = 0;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++int_digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++frac_digits;
  }
  if (int_digits + frac_digits == 0) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;
  bool negative = body.front() == '-';
  // from_chars takes no leading plus, so the sign is cut off here and put back at the return.
  if (body.front() == '+' || body.front() == '-') body.remove_prefix(1);
  double x = 0;
  auto res = std::from_chars(body.data(), body.data() + body.size(), x);
  if (res.ec == std::errc::result_out_of_range) {
    // Overflow reads as infinity, underflow as zero, as in JavaScript.
    bool small = false;
    std::size_t e = body.find_first_of("eE");
    // The scan above has made sure that digits follow the exponent letter, so body[e + 1] exists.
    // "1e-400" gives 0 and "1e400" infinity.
    if (e != std::string_view::npos) small = body[e + 1] == '-';
    x = small ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (res.ec != std::errc() || res.ptr != body.data() + body.size()) {
    return std::nullopt;
  }
  return negative ? -x : x;
}

Value stored_number(double c) {
  // Whole numbers are stored as integers, so 3.0 becomes 3. The limit of 9e15 lies below 2^53,
  // where each whole double is exact, and also keeps infinity, which equals its own floor, out of
  // the cast.
  if (c == std::floor(c) && std::fabs(c) < 9e15) return Value(static_cast<std::int64_t>(c));
  return Value(c);
}

std::string limit_text(const std::optional<double>& v) { return v ? js_number(*v) : "undefined"; }

bool strict_surface(Surface surface) {
  static const char* const kNames[] = {"ui", "mcp", "template", "load"};
  // Indexed by the numeric value of the enum, so the order must match that of Surface. A surface
  // that the registry does not list is not strict.
  std::string_view name = kNames[static_cast<int>(surface)];
  for (const auto& [n, policy] : Registry::embedded().surfaces)
    if (n == name) return policy == OnViolation::Block;
  return false;
}

bool part_matches(std::string_view pattern, std::string_view part) {
  return pattern == "*" || pattern == part;
}

// Follows the rest of a pattern inside a written value; "*" is a member name
// here, not a wildcard.
const Value* follow(const Value& value, const std::vector<std::string>& segments,
                    std::size_t from) {
  const Value* cur = &value;
  for (std::size_t i = from; i < segments.size(); ++i) {
    const std::string& part = segments[i];
    if (cur->is_object()) {
      auto it = cur->find(part);
      if (it == cur->end()) return nullptr;
      cur = &*it;
    } else if (cur->is_array()) {
      auto index = path::parse_index(part);
      if (!index || *index >= cur->size()) return nullptr;
      cur = &(*cur)[static_cast<std::size_t>(*index)];
    } else {
      return nullptr;
    }
  }
  return cur;
}

void escape_into(std::string& out, std::string_view s) {
  out += '"';
  // Bytes from 0x80 up are copied unchanged, so UTF-8 text stays readable.
  for (char c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (u < 0x20 || u == 0x7f) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\u{";
      if (u >= 16) out += kHex[u >> 4];
      out += kHex[u & 15];
      out += '}';
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace

Outcome validate_color(const SettingDef& setting, std::string_view text) {
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The word is matched in any letter case and stored in lower case. "transpa", its first seven
  // letters, is stored as the whole word.
  if (lower == "transparent" || lower == "transpa") return accepted(Value("transparent"));
  if (is_color_code(text)) {
    // is_color_code has found six digits, so text is not empty and front() is valid. The digits
    // keep their letter case: "1F3864" is stored as "#1F3864".
    if (text.front() == '#') return accepted(Value(text));
    return accepted(Value(with_hash(text)));
  }
  return refused(setting, ViolationCode::NotAllowed,
                 "must be a six-digit hex color or transparent.");
}

// Applies the rules of the setting's type to a single value. An accepted value may still differ in
// form from the input: text may be trimmed, a colour gains its hash, "12" becomes the number 12
// and an alias becomes its option. item_mode matters only for colour lists, where it replaces the
// setting's minimum count with 1.
Outcome validate_one(const SettingDef& s, const Value& value, bool item_mode) {
  switch (s.type) {
    case SettingType::Boolean:
      if (value.is_boolean()) return accepted(value);
      return refused(s, ViolationCode::WrongType, "must be true or false.");
    case SettingType::String: {
      if (!value.is_string()) return refused(s, ViolationCode::WrongType, "must be text.");
      std::string_view text = value.get_ref<const std::string&>();
      // Where empty text is allowed, nothing is trimmed, so leading and trailing spaces survive.
      if (!s.allow_empty) {
        text = js_trim(text);
        if (text.empty()) return refused(s, ViolationCode::Empty, "cannot be empty.");
      }
      // Colours return here, so max_length is not applied to them.
      if (s.format && *s.format == "color") return validate_color(s, text);
      // Length is counted in UTF-16 units, where an emoji takes two. With a limit of 3, "ab" plus
      // an emoji is cut inside the pair, and utf16_prefix puts one replacement character after
      // "ab".
      if (s.max_length && utf16_length(text) > *s.max_length)
        return adjusted(
            Value(utf16_prefix(text, *s.max_length)), ViolationCode::TooLong,
            s.label + ": shortened to " + std::to_string(*s.max_length) + " characters.");
      return accepted(Value(text));
    }
    case SettingType::Integer: {
      std::optional<double> x = js_to_number(value);
      if (!x || !std::isfinite(*x))
        return refused(s, ViolationCode::WrongType, "must be a number.");
      // Halves round upward, as Math.round does: 2.5 gives 3 and -2.5 gives -2. Rounding comes
      // before the limits, so the limits have the last word.
      double c = std::floor(*x + 0.5);
      if (s.min) c = std::max(c, *s.min);
      if (s.max) c = std::min(c, *s.max);
      // Rounding alone also counts as an adjustment. With limits 0 and 10, 12 becomes 10 and 2.4
      // becomes 2, both reported as OutOfRange, while 7 is accepted.
      if (c == *x) return accepted(stored_number(c));
      return adjusted(stored_number(c), ViolationCode::OutOfRange,
                      s.label + ": " + js_number(*x) + " adjusted to " + js_number(c) +
                          " (allowed " + limit_text(s.min) + "\xE2\x80\x93" + limit_text(s.max) +
                          ").");
    }
    case SettingType::Enum: {
      if (!value.is_string())
        return refused(s, ViolationCode::WrongType, "must be one of the listed values.");
      const std::string& text = value.get_ref<const std::string&>();
      std::string option = text;
      // The first alias with this name wins, and its target must itself be among the options or
      // the value is refused. Names are compared exactly, without trimming or case folding.
      for (const auto& [name, target] : s.aliases)
        if (name == text) {
          option = target;
          break;
        }
      if (s.options)
        for (const std::string& o : *s.options)
          if (o == option) return accepted(Value(o));
      // The message offers the options first and then the alias names, since both are accepted as
      // input.
      std::string list;
      auto add = [&](const std::string& item) {
        if (!list.empty()) list += ", ";
        list += item;
      };
      if (s.options)
        for (const std::string& o : *s.options) add(o);
      for (const auto& alias : s.aliases) add(alias.first);
      return refused(s, ViolationCode::NotAllowed,
                     "\"" + text + "\" is not allowed. Use " + list + ".");
    }
    case SettingType::ColorList: {
      if (!value.is_array())
        return refused(s, ViolationCode::WrongType, "must be a list of colors.");
      Value normalised = Value::array();
      for (const Value& item : value) {
        // t is a view into the item's own string, which lives as long as value does.
        std::string_view t = item.is_string() ? js_trim(item.get_ref<const std::string&>()) : "";
        if (!item.is_string() || (t != "spreadsheet" && !is_color_code(t))) {
          std::string text = "\"";
          // js_string also covers items that are not text, so a 5 in the list is quoted as "5" in
          // the message.
          text += js_string(item);
          text += "\" is not a six-digit hex color.";
          return refused(s, ViolationCode::NotAllowed, text);
        }
        if (t == "spreadsheet" || t.front() == '#')
          normalised.push_back(Value(t));
        else
          normalised.push_back(Value(with_hash(t)));
      }
      // A single colour arrives wrapped in a list of one, which a setting with a minimum of, say,
      // two would otherwise refuse.
      std::uint64_t min = item_mode ? 1 : s.min_items.value_or(0);
      if (value.size() < min)
        return refused(
            s, ViolationCode::OutOfRange,
            "needs at least " + std::to_string(min) + " color" + (min == 1 ? "" : "s") + ".");
      // Runs after each item was checked, so one bad colour refuses the list even if it stands
      // past the maximum.
      if (s.max_items && value.size() > *s.max_items) {
        Value first = Value::array();
        for (std::size_t i = 0; i < *s.max_items; ++i) first.push_back(normalised[i]);
        return adjusted(
            std::move(first), ViolationCode::OutOfRange,
            s.label + ": only the first " + std::to_string(*s.max_items) + " colors are used.");
      }
      return accepted(std::move(normalised));
    }
  }
  return accepted(value);
}

// Fits the value to the binding's shape before validating. An item of a colour list is one colour,
// a list holds one value of the setting per element, and anything else is validated as it stands.
Outcome validate_setting(const SettingDef& s, const Value& value, bool strict, Shape shape) {
  Outcome out;
  if (shape == Shape::Item && s.type == SettingType::ColorList) {
    Value list = Value::array();
    list.push_back(value);
    out = validate_one(s, list, true);
    if (out.kind != Outcome::Kind::Refused) {
      // Unwraps the list of one built above, so the caller gets back a colour and not a list.
      Value first = out.value.is_array() && !out.value.empty() ? out.value[0] : Value();
      out.value = std::move(first);
    }
  } else if (shape == Shape::List) {
    if (value.is_array()) {
      Value values = Value::array();
      out = accepted(Value());
      for (const Value& item : value) {
        Outcome one = validate_one(s, item, false);
        // The first refused element ends the loop, and its code and message stand for the whole
        // list.
        if (one.kind == Outcome::Kind::Refused) {
          out = std::move(one);
          break;
        }
        values.push_back(std::move(one.value));
      }
      if (out.kind != Outcome::Kind::Refused) out = accepted(std::move(values));
    } else {
      out = accepted(validate_one(s, value, false).value);
    }
  } else {
    out = validate_one(s, value, false);
  }
  // The code and message of the adjustment stay, so the refusal still says which limit was broken.
  if (strict && out.kind == Outcome::Kind::Adjusted) out.kind = Outcome::Kind::Refused;
  return out;
}

namespace {

// Every value inside `value` that the rest of a binding's segments names,
// "*" standing for any member or element, with its full dotted path.
void collect(const Value& value, const std::vector<std::string>& segments, std::size_t i, const std::string& at,
             std::vector<std::pair<std::string, const Value*>>& out) {
  // The segments are used up, so this value is the bound one. Members and elements that do not
  // exist simply add nothing to out.
  if (i == segments.size()) {
    out.emplace_back(at, &value);
    return;
  }
  const std::string& part = segments[i];
  if (value.is_object()) {
    if (part == "*") {
      for (const auto& item : value.items()) collect(item.value(), segments, i + 1, at + "." + item.key(), out);
    } else if (const Value* member = plv_json::find(value, part)) {
      collect(*member, segments, i + 1, at + "." + part, out);
    }
  } else if (value.is_array()) {
    if (part == "*") {
      for (std::size_t k = 0; k < value.size(); ++k) collect(value[k], segments, i + 1, at + "." + std::to_string(k), out);
    } else if (auto index = path::parse_index(part); index && *index < value.size()) {
      collect(value[static_cast<std::size_t>(*index)], segments, i + 1, at + "." + part, out);
    }
  }
}

// Compares one write with each binding, so several settings may report on the same write, in the
// order of the registry. Without a current document only one fixed place per binding is looked up
// inside a container; with one, each wildcard match is visited.
std::vector<Violation> check_one(const Write& write, const std::optional<std::string>& chart_type,
                                 Surface surface, const Value* current) {
  const Registry& reg = Registry::embedded();
  bool strict = strict_surface(surface);
  std::vector<std::string_view> parts = path::split(write.path);
  std::vector<Violation> out;
  for (const Binding& b : reg.bindings) {
    const SettingDef& s = reg.settings[b.setting];
    if (chart_type && !chart_type->empty()) {
      bool excluded = false;
      // A setting excluded for this chart type raises no violation at all. With no chart type, or
      // an empty one, nothing is excluded.
      for (const std::string& t : s.exclude_chart_types) excluded |= t == *chart_type;
      if (excluded) continue;
    }
    // A write that goes deeper than the binding is not checked against it: "a.b.c" is ignored for
    // a binding on "a.b".
    if (parts.size() > b.segments.size()) continue;
    bool match = true;
    for (std::size_t i = 0; i < parts.size() && match; ++i)
      match = part_matches(b.segments[i], parts[i]);
    if (!match) continue;
    // The write hits the bound value itself. It is checked even if the document already holds the
    // same value.
    if (parts.size() == b.segments.size()) {
      Outcome o = validate_setting(s, write.value, strict, b.shape);
      // code is set whenever the kind is not accepted, so it can be dereferenced here.
      if (o.kind == Outcome::Kind::Refused) out.push_back({s.id, write.path, *o.code, o.message});
      continue;
    }
    if (!current) {
      // A remaining "*" is taken literally here, so in an array it finds nothing and in an object
      // only a member of that very name.
      const Value* checked = follow(write.value, b.segments, parts.size());
      if (!checked) continue;
      Outcome o = validate_setting(s, *checked, strict, b.shape);
      if (o.kind == Outcome::Kind::Refused) out.push_back({s.id, write.path, *o.code, o.message});
      continue;
    }
    // A whole container written: every bound value inside it is checked,
    // unless the document already holds that very value.
    std::vector<std::pair<std::string, const Value*>> found;
    // Writing {"x":{"title":"A"},"y":{}} to "axes" with a binding "axes.*.title" finds one value,
    // at "axes.x.title"; y has no title and adds nothing.
    collect(write.value, b.segments, parts.size(), write.path, found);
    for (const auto& [at, value] : found) {
      const Value* old = path::get(*current, at);
      if (old && plv_json::equal(*old, *value)) continue;
      Outcome o = validate_setting(s, *value, strict, b.shape);
      if (o.kind == Outcome::Kind::Refused) out.push_back({s.id, at, *o.code, o.message});
    }
  }
  return out;
}

}  // namespace

std::vector<Violation> check_write(const Write& write, const std::optional<std::string>& chart_type,
                                   Surface surface) {
  return check_one(write, chart_type, surface, nullptr);
}

std::vector<Violation> check_writes_on(const std::vector<Write>& writes, const std::optional<std::string>& chart_type,
                                       Surface surface, const Value& current) {
  std::vector<Violation> out;
  // Each write is compared with the same current document, not with the result of the writes
  // before it.
  for (const Write& w : writes) {
    std::vector<Violation> v = check_one(w, chart_type, surface, &current);
    out.insert(out.end(), std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()));
  }
  return out;
}

std::vector<Violation> check_writes(const std::vector<Write>& writes,
                                    const std::optional<std::string>& chart_type, Surface surface) {
  std::vector<Violation> out;
  for (const Write& w : writes) {
    std::vector<Violation> v = check_write(w, chart_type, surface);
    out.insert(out.end(), std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()));
  }
  return out;
}

std::vector<Violation> check_number_format(const Value* prefix, const Value* postfix,
                                           const Value* decimals, Surface surface) {
  const Registry& reg = Registry::embedded();
  bool strict = strict_surface(surface);
  std::vector<Violation> out;
  const std::pair<std::string_view, const Value*> pairs[] = {
      {"number.prefix", prefix}, {"number.postfix", postfix}, {"number.decimals", decimals}};
  for (const auto& [id, value] : pairs) {
    // An absent or null part of the number format is skipped, not refused.
    if (!value || value->is_null()) continue;
    const SettingDef* s = nullptr;
    // The definition is reached through the bindings, so a setting without a binding is not
    // checked here.
    for (const Binding& b : reg.bindings)
      if (reg.settings[b.setting].id == id) {
        s = &reg.settings[b.setting];
        break;
      }
    if (!s) continue;
    Outcome o = validate_one(*s, *value, false);
    // validate_one knows nothing of strictness, so the rule of validate_setting is repeated here.
    // With no document path to report, the setting id fills both fields.
    if (o.kind == Outcome::Kind::Refused || (strict && o.kind == Outcome::Kind::Adjusted))
      out.push_back({s->id, s->id, *o.code, o.message});
  }
  return out;
}

std::string_view code_name(ViolationCode code) {
  // Indexed by the numeric value of the code; a new ViolationCode needs its name at the same
  // position.
  static const char* const kNames[] = {"WrongType", "OutOfRange",    "TooLong",       "NotAllowed",
                                       "Empty",     "NotApplicable", "UnknownSetting"};
  return kNames[static_cast<int>(code)];
}

std::string debug_text(const Violation& v) {
  std::string out = "Violation { setting_id: ";
  escape_into(out, v.setting_id);
  out += ", path: ";
  escape_into(out, v.path);
  out += ", code: ";
  out += code_name(v.code);
  out += ", message: ";
  escape_into(out, v.message);
  out += " }";
  return out;
}

// An empty list gives "[]"; otherwise the entries are joined by ", ".
std::string debug_text(const std::vector<Violation>& list) {
  std::string out = "[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) out += ", ";
    out += debug_text(list[i]);
  }
  return out + "]";
}

}  // namespace plv_pptx_ui_model::settings
