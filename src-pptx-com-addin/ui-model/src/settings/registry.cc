/*
 * Turns the text of settings.json into a Registry holding the version, the settings, the policy of
 * each surface and a flat list of bindings. The text is first parsed as JSON, then scanned once
 * more for repeated keys and key order, and only then read member by member with checks on type
 * and range. Bindings are expanded last, because they may refer to sets defined elsewhere in the
 * text. Any failure comes back as a message instead of a partly filled registry. The built-in text
 * is parsed once, on first use, and shared from then on; there a failure throws.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

#include "plv_pptx_ui_model/settings.h"
#include "plv_base/hash.h"

namespace plv_pptx_ui_model::settings {

using plv_json::Value;

namespace {

constexpr std::size_t kMaxSettingsBytes = 1u << 20;

struct LineColumn {
  std::size_t line = 1;
  std::size_t column = 1;
};

LineColumn line_column(std::string_view text, std::size_t offset) {
  LineColumn lc;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++lc.line;
      lc.column = 1;
    } else {
      ++lc.column;
    }
  }
  return lc;
}

std::string at_text(std::string_view text, std::size_t offset) {
  LineColumn lc = line_column(text, offset);
  return " at line " + std::to_string(lc.line) + " column " + std::to_string(lc.column);
}

// The value reader keeps one member of a repeated key and sorts members; the
// settings text must not repeat a key, and "aliases" keep the order of the
// text, so one pass over the (already valid) text finds both. Keys are taken
// as written; settings texts have no escapes in keys.
struct KeyScan {
  // The finished message for the first repeated key, with its place; later repeats are not
  // recorded.
  std::optional<std::string> duplicate;
  // Object path ("settings/18/aliases") to its keys in the order of the text.
  std::vector<std::pair<std::string, std::vector<std::string>>> key_orders;
};

// Walks the text with a stack of open objects and arrays instead of a full parser. It depends on
// the text having parsed already, and does not check commas, colons or matching brackets itself.
KeyScan scan_keys(std::string_view text) {
  struct Frame {
    bool object;
    std::string path;
    // The set finds repeats, while order keeps the sequence that the set loses by sorting.
    std::set<std::string, std::less<>> keys;
    std::vector<std::string> order;
    std::string key;
    std::size_t index = 0;
  };
  KeyScan out;
  std::vector<Frame> stack;
  bool expect_key = false;
  auto child_path = [&] {
    // The root has an empty path, so paths below it begin with a slash, as in
    // "/settings/18/aliases". Registry::parse builds its lookup in the same form.
    if (stack.empty()) return std::string();
    const Frame& f = stack.back();
    return f.path + "/" + (f.object ? f.key : std::to_string(f.index));
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      std::size_t start = i + 1;
      // A backslash skips the character after it as well, so an escaped quote does not end the
      // string.
      std::size_t j = start;
      while (j < text.size() && text[j] != '"') j += text[j] == '\\' ? 2 : 1;
      std::string_view s = text.substr(start, std::min(j, text.size()) - start);
      // Tells a key from a text value: the flag is set after an opening brace or a comma in an
      // object, and cleared once the key is read.
      if (expect_key && !stack.empty() && stack.back().object) {
        Frame& f = stack.back();
        if (!f.keys.emplace(s).second && !out.duplicate)
          out.duplicate = "duplicate key \"" + std::string(s) + "\"" + at_text(text, i);
        f.order.emplace_back(s);
        f.key = std::string(s);
        expect_key = false;
      }
      // Jumps to the closing quote, so braces and commas inside strings never reach the branches
      // below.
      i = j;
    } else if (c == '{' || c == '[') {
      // The path must be worked out before the push, because child_path reads the enclosing frame
      // from the top of the stack.
      std::string p = child_path();
      stack.push_back({c == '{', std::move(p), {}, {}, {}, 0});
      expect_key = c == '{';
    } else if (c == '}' || c == ']') {
      if (!stack.empty()) {
        // Keys are handed over when the object closes, so inner objects come before the ones
        // around them.
        if (stack.back().object)
          out.key_orders.emplace_back(stack.back().path, std::move(stack.back().order));
        stack.pop_back();
      }
      expect_key = false;
    } else if (c == ',') {
      expect_key = !stack.empty() && stack.back().object;
      // In an array each comma moves to the next element, so the value after two commas has index
      // 2.
      if (!stack.empty() && !stack.back().object) ++stack.back().index;
    }
  }
  return out;
}

// Typed access to members with one shared error text. Each reading method returns false on
// failure, so calls can be chained with || and stop at the first problem; an optional member that
// is absent leaves its output as it was.
struct Reader {
  std::string error;

  bool fail(std::string_view where, std::string_view what) {
    // The first error is kept, and later ones do not replace it.
    if (error.empty()) error = std::string(where) + ": " + std::string(what);
    return false;
  }

  // Absent or null (when null may stand for absent) gives nullptr.
  const Value* member(const Value& obj, std::string_view key, bool null_is_absent) {
    auto it = obj.find(key);
    if (it == obj.end()) return nullptr;
    if (null_is_absent && it->is_null()) return nullptr;
    return &*it;
  }

  bool string(const Value& obj, std::string_view where, std::string_view key, bool required,
              std::optional<std::string>& out) {
    // For a required key null counts as present, so the message says that it must be a string, not
    // that it is missing. For an optional key null means absent.
    const Value* v = member(obj, key, !required);
    if (!v) return required ? fail(where, "missing key \"" + std::string(key) + "\"") : true;
    if (!v->is_string()) return fail(where, "key \"" + std::string(key) + "\" must be a string");
    out = v->get<std::string>();
    return true;
  }

  bool boolean(const Value& obj, std::string_view where, std::string_view key, bool& out) {
    auto it = obj.find(key);
    // Unlike the optional strings and numbers, a null here is a wrong type and not an absent key.
    if (it == obj.end()) return true;
    if (!it->is_boolean()) return fail(where, "key \"" + std::string(key) + "\" must be a boolean");
    out = it->get<bool>();
    return true;
  }

  bool unsigned_int(const Value& obj, std::string_view where, std::string_view key,
                    std::uint64_t max, std::optional<std::uint64_t>& out) {
    const Value* v = member(obj, key, true);
    if (!v) return true;
    // A whole number stored as signed is accepted if it is not negative. The sign is tested before
    // the unsigned read below, where -1 would turn into a huge value.
    bool ok = v->is_number_unsigned() || (v->is_number_integer() && v->get<std::int64_t>() >= 0);
    if (!ok || v->get<std::uint64_t>() > max)
      return fail(where, "key \"" + std::string(key) + "\" must be an unsigned integer");
    out = v->get<std::uint64_t>();
    return true;
  }

  bool number(const Value& obj, std::string_view where, std::string_view key,
              std::optional<double>& out) {
    const Value* v = member(obj, key, true);
    if (!v) return true;
    if (!v->is_number()) return fail(where, "key \"" + std::string(key) + "\" must be a number");
    out = v->get<double>();
    return true;
  }

  // Keys whose default is an empty list take null as a wrong type.
  bool strings(const Value& obj, std::string_view where, std::string_view key,
               std::optional<std::vector<std::string>>& out, bool null_is_absent = true) {
    const Value* v = member(obj, key, null_is_absent);
    if (!v) return true;
    if (!v->is_array()) return fail(where, "key \"" + std::string(key) + "\" must be an array");
    std::vector<std::string> list;
    for (const Value& item : *v) {
      if (!item.is_string())
        return fail(where, "key \"" + std::string(key) + "\" must hold strings");
      list.push_back(item.get<std::string>());
    }
    // Assigned only after each item has passed, so a failure leaves out unchanged.
    out = std::move(list);
    return true;
  }

  // Fills def from one entry of the settings array. After a failure def may be half filled, so the
  // caller must drop it.
  bool setting(const Value& obj, std::size_t index, SettingDef& def) {
    std::string where = "settings[" + std::to_string(index) + "]";
    if (!obj.is_object()) return fail(where, "must be an object");
    std::optional<std::string> id, label, group, type, format;
    if (!string(obj, where, "id", true, id) || !string(obj, where, "label", true, label) ||
        !string(obj, where, "group", true, group) || !string(obj, where, "type", true, type))
      return false;
    def.id = *id;
    def.label = *label;
    def.group = *group;
    static const std::pair<std::string_view, SettingType> kTypes[] = {
        {"string", SettingType::String},
        {"boolean", SettingType::Boolean},
        {"integer", SettingType::Integer},
        {"enum", SettingType::Enum},
        {"colorList", SettingType::ColorList}};
    auto t = std::find_if(std::begin(kTypes), std::end(kTypes),
                          [&](const auto& p) { return p.first == *type; });
    if (t == std::end(kTypes)) return fail(where, "unknown type \"" + *type + "\"");
    def.type = t->second;
    std::optional<std::uint64_t> since;
    if (!boolean(obj, where, "templatable", def.templatable) ||
        !number(obj, where, "min", def.min) || !number(obj, where, "max", def.max) ||
        !strings(obj, where, "options", def.options) ||
        !unsigned_int(obj, where, "maxLength", UINT64_MAX, def.max_length) ||
        !string(obj, where, "format", false, format) ||
        !boolean(obj, where, "allowEmpty", def.allow_empty) ||
        !unsigned_int(obj, where, "minItems", UINT64_MAX, def.min_items) ||
        !unsigned_int(obj, where, "maxItems", UINT64_MAX, def.max_items) ||
        !unsigned_int(obj, where, "since", UINT32_MAX, since) ||
        !boolean(obj, where, "deprecated", def.deprecated))
      return false;
    def.format = format;
    // unsigned_int has limited the value to UINT32_MAX, so the cast loses nothing.
    if (since) def.since = static_cast<std::uint32_t>(*since);
    std::optional<std::vector<std::string>> excluded;
    if (!strings(obj, where, "excludeChartTypes", excluded, false)) return false;
    if (excluded) def.exclude_chart_types = std::move(*excluded);
    if (const Value* aliases = member(obj, "aliases", false)) {
      if (!aliases->is_object()) return fail(where, "key \"aliases\" must be an object");
      // The reader hands members over sorted by name; Registry::parse puts them back in the order
      // of the text afterwards.
      for (const auto& [name, option] : aliases->items()) {
        if (!option.is_string()) return fail(where, "key \"aliases\" must hold strings");
        def.aliases.emplace_back(name, option.get<std::string>());
      }
    }
    // Bindings are only stored raw here. A reference to a set is resolved in Registry::parse, once
    // all settings are read.
    if (const Value* bindings = member(obj, "bindings", false)) {
      if (!bindings->is_array()) return fail(where, "key \"bindings\" must be an array");
      std::size_t k = 0;
      for (const Value& b : *bindings) {
        std::string bwhere = where + ".bindings[" + std::to_string(k++) + "]";
        if (!b.is_object()) return fail(bwhere, "must be an object");
        RawBinding raw;
        std::optional<std::string> shape;
        if (!string(b, bwhere, "path", false, raw.path) ||
            !string(b, bwhere, "set", false, raw.set) ||
            !string(b, bwhere, "suffix", false, raw.suffix) ||
            !string(b, bwhere, "shape", false, shape))
          return false;
        // Without a shape the binding keeps the default of RawBinding.
        if (shape) {
          if (*shape == "value")
            raw.shape = Shape::Value;
          else if (*shape == "item")
            raw.shape = Shape::Item;
          else if (*shape == "list")
            raw.shape = Shape::List;
          else
            return fail(bwhere, "unknown shape \"" + *shape + "\"");
        }
        def.bindings.push_back(std::move(raw));
      }
    }
    return true;
  }
};

// Returns owned strings, because the bindings outlive the text that the patterns come from.
// "axes.*.title" gives "axes", "*" and "title".
std::vector<std::string> split_pattern(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t dot = path.find('.', start);
    if (dot == std::string_view::npos) {
      parts.emplace_back(path.substr(start));
      return parts;
    }
    parts.emplace_back(path.substr(start, dot - start));
    start = dot + 1;
  }
}

}  // namespace

RegistryResult Registry::parse(std::string_view text) {
  auto fail = [](std::string message) {
    return RegistryResult(std::in_place_index<1>, "settings.json: " + message);
  };
  // Checked before any parsing; a text of exactly 1 MiB still passes.
  if (text.size() > kMaxSettingsBytes) return fail("the text is longer than 1 MiB");
  plv_json::Limits limits;
  limits.max_bytes = kMaxSettingsBytes;
  limits.max_depth = 32;
  auto parsed = plv_json::parse(text, limits);
  if (auto* err = std::get_if<plv_json::ParseError>(&parsed))
    return fail(err->message + at_text(text, err->offset));
  // Must follow the successful parse, since the scan relies on valid text.
  KeyScan keys = scan_keys(text);
  if (keys.duplicate) return fail(*keys.duplicate);
  const Value& root = std::get<Value>(parsed);
  if (!root.is_object()) return fail("the text must be an object");

  Reader r;
  Registry reg;
  std::optional<std::uint64_t> version;
  // unsigned_int treats null like an absent key, so this test reports a key that is really absent,
  // and the one after the read catches null.
  if (!root.contains("version")) return fail("missing key \"version\"");
  if (!r.unsigned_int(root, "top level", "version", UINT32_MAX, version)) return fail(r.error);
  if (!version) return fail("key \"version\" must be an unsigned integer");
  reg.version = static_cast<std::uint32_t>(*version);

  auto surfaces = root.find("surfaces");
  if (surfaces == root.end()) return fail("missing key \"surfaces\"");
  if (!surfaces->is_object()) return fail("key \"surfaces\" must be an object");
  for (const auto& [name, surface] : surfaces->items()) {
    if (!surface.is_object()) return fail("surface " + name + ": must be an object");
    std::optional<std::string> on;
    // This pass only makes sure that each policy is present and is text. Its word is judged at the
    // end, so errors in the settings are reported before an unknown policy.
    if (!r.string(surface, "surface " + name, "onViolation", true, on)) return fail(r.error);
  }

  std::vector<std::pair<std::string, std::vector<std::string>>> sets;
  if (const Value* bs = r.member(root, "bindingSets", false)) {
    if (!bs->is_object()) return fail("key \"bindingSets\" must be an object");
    for (const auto& [name, list] : bs->items()) {
      std::optional<std::vector<std::string>> patterns;
      Value holder = Value::object();
      holder[name] = list;
      // The list is wrapped in an object so that Reader::strings can check it. The array test also
      // stops null, which strings would take as absent, leaving patterns empty for the dereference
      // below.
      if (!list.is_array() || !r.strings(holder, "bindingSets", name, patterns))
        return fail("bindingSets: key \"" + name + "\" must be an array of strings");
      sets.emplace_back(name, std::move(*patterns));
    }
  }

  auto settings = root.find("settings");
  if (settings == root.end()) return fail("missing key \"settings\"");
  if (!settings->is_array()) return fail("key \"settings\" must be an array");
  for (const Value& s : *settings) {
    SettingDef def;
    // The setting is appended only after it is read, so the current size is its index, both in
    // messages and in the alias path below.
    if (!r.setting(s, reg.settings.size(), def)) return fail(r.error);
    if (def.aliases.size() > 1) {
      // Back to the order of the text.
      std::string where = "/settings/" + std::to_string(reg.settings.size()) + "/aliases";
      for (const auto& [p, order] : keys.key_orders) {
        // The key count must equal the alias count; otherwise the sorted order stays, so that no
        // alias is lost.
        if (p != where || order.size() != def.aliases.size()) continue;
        OrderedMap ordered;
        for (const std::string& name : order)
          for (const auto& pair : def.aliases)
            if (pair.first == name) ordered.push_back(pair);
        def.aliases = std::move(ordered);
      }
    }
    reg.settings.push_back(std::move(def));
  }

  for (std::size_t i = 0; i < reg.settings.size(); ++i) {
    for (const RawBinding& raw : reg.settings[i].bindings) {
      std::vector<std::string> paths;
      // A set takes precedence if a path is given too. Each pattern of the set gets the suffix:
      // "axes.*" with suffix "title" becomes "axes.*.title".
      if (raw.set) {
        for (const auto& [name, patterns] : sets)
          if (name == *raw.set)
            for (const std::string& p : patterns)
              paths.push_back(p + "." + raw.suffix.value_or(""));
      } else if (raw.path) {
        paths.push_back(*raw.path);
      } else {
        return RegistryResult(std::in_place_index<1>,
                              reg.settings[i].id + ": a binding needs a path or a set");
      }
      // The binding stores the index of its setting, not a pointer, so it stays right when the
      // registry is moved or copied. The order of settings must not change after this.
      for (const std::string& p : paths) reg.bindings.push_back({split_pattern(p), i, raw.shape});
    }
  }

  for (const auto& [name, surface] : surfaces->items()) {
    // The first pass over the surfaces has proved that this member exists and is a string, so the
    // iterator needs no check.
    const std::string& on = surface.find("onViolation")->get_ref<const std::string&>();
    OnViolation policy;
    if (on == "block")
      policy = OnViolation::Block;
    else if (on == "adjust")
      policy = OnViolation::Adjust;
    else if (on == "repair")
      policy = OnViolation::Repair;
    else
      return RegistryResult(std::in_place_index<1>,
                            "surface " + name + ": unknown onViolation " + on);
    reg.surfaces.emplace_back(name, policy);
  }
  return RegistryResult(std::in_place_index<0>, std::move(reg));
}

const Registry& Registry::embedded() {
  // A local static is initialised once, even when several threads arrive together. If the parse
  // throws, it stays uninitialised and the next call tries again.
  static const Registry registry = [] {
    RegistryResult r = parse(SETTINGS_JSON);
    if (auto* err = std::get_if<std::string>(&r))
      throw std::logic_error("the embedded settings.json is valid: " + *err);
    return std::get<Registry>(std::move(r));
  }();
  return registry;
}

const SettingDef* Registry::find(std::string_view id) const {
  // A linear search that returns the first match. The pointer leads into settings and becomes
  // invalid if that vector is changed.
  for (const SettingDef& s : settings)
    if (s.id == id) return &s;
  return nullptr;
}

// Adds the largest number of decimals, the longest prefix and postfix, and 3. Limits of 4, 10 and
// 10 give 27; a setting or limit that is absent counts as 0.
std::uint64_t Registry::number_format_pattern_max_length() const {
  std::uint64_t d = 0;
  if (const SettingDef* dec = find("number.decimals"); dec && dec->max) {
    double m = *dec->max;
    // Casting a negative or infinite double to an unsigned integer is undefined, so such a maximum
    // counts as 0.
    d = m > 0 && std::isfinite(m) ? static_cast<std::uint64_t>(m) : 0;
  }
  std::uint64_t p = 0, s = 0;
  if (const SettingDef* pre = find("number.prefix")) p = pre->max_length.value_or(0);
  if (const SettingDef* post = find("number.postfix")) s = post->max_length.value_or(0);
  return d + p + s + 3;
}

// The byte count and hash show which settings text is built in, without printing the text itself.
std::string startup_line() {
  return "settings: plv_pptx_ui_model::settings::SETTINGS_JSON " +
         std::to_string(SETTINGS_JSON.size()) + " bytes fnv1a64 " +
         plv_base::hash::hex64(plv_base::hash::fnv1a64(SETTINGS_JSON));
}

}  // namespace plv_pptx_ui_model::settings
