// The interface preferences and their file "ui.json", the clock and the error display form.

#include <chrono>
#include <cmath>

#include "app/json_util.h"
#include "cellwright_ui/app.h"
#include "plv_base/result.h"

namespace cellwright_ui {

// Fractional milliseconds on the system clock, so successive values can jump, even backwards, when
// the clock is set. A clock that stands before its epoch gives 0 instead of a negative time.
double now_ms() {
  using namespace std::chrono;
  const auto d = system_clock::now().time_since_epoch();
  const double ms = duration<double, std::milli>(d).count();
  return ms < 0 ? 0 : ms;
}

// Drops everything up to and including a mark. The marks are tried in list order, so "`: " wins
// even where the other one stands earlier in the text. For example "invalid parameters for `x`:
// bad range" becomes "bad range"; text with neither mark comes back whole.
std::string clean_error(std::string_view text) {
  // "invalid parameters for `x`: why" and "command `x` is not available right now: why".
  for (const std::string_view mark :
       {std::string_view("`: "), std::string_view("` is not available right now: ")}) {
    if (const std::size_t at = text.find(mark); at != std::string_view::npos)
      return std::string(text.substr(at + mark.size()));
  }
  return std::string(text);
}

namespace {

// A value that is not a number becomes 100, while a number out of range moves to the nearer limit:
// 110.5 gives 111, 20 gives 75 and 900 gives 200. Clamping comes before the cast, so the result
// fits 16 bits.
std::uint16_t scale_of(const nlohmann::json& v) {
  if (!v.is_number()) return 100;
  const double d = v.get<double>();
  // NaN would pass through std::clamp unchanged, and converting it to an integer is undefined.
  if (std::isnan(d)) return 100;
  const double r = std::round(d);  // halves away from zero
  return static_cast<std::uint16_t>(std::clamp(r, 75.0, 200.0));
}

}  // namespace

std::uint16_t lenient_interface_scale(std::string_view json_value) {
  // With exceptions turned off, malformed text yields a discarded value. That is not a number, so
  // scale_of answers 100.
  const auto v = nlohmann::json::parse(json_value, nullptr, false);
  return scale_of(v);
}

std::string UiState::to_json() const {
  // The keys in the file's fixed order (the JSON library would sort them).
  std::string out = "{";
  // Writes the separator and the key; the caller must append the value straight after. A length of
  // 1 means that `out` holds just the opening brace, so the first key gets no comma.
  auto key = [&](std::string_view k) {
    if (out.size() > 1) out += ",";
    out += nlohmann::json(std::string(k)).dump();
    out += ":";
  };
  auto b = [](bool v) { return v ? "true" : "false"; };
  key("dark"), out += b(dark);
  key("systemTheme"), out += b(system_theme);
  // The replace handler puts U+FFFD where the string is not valid UTF-8; the default handler would
  // make dump throw.
  key("ribbonTab"),
      out +=
      nlohmann::json(ribbon_tab).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  key("ribbonCollapsed"), out += b(ribbon_collapsed);
  key("formulaBarExpanded"), out += b(formula_bar_expanded);
  key("statusBar"), out += b(status_bar);
  key("animations"), out += b(animations);
  key("autocomplete"), out += b(autocomplete);
  key("recent"),
      out += nlohmann::json(recent).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  key("language"), out += nlohmann::json(std::string(language.tag())).dump();
  key("interfaceScale"), out += std::to_string(interface_scale);
  out += "}";
  return out;
}

// Returns the preferences, or a message about the first problem found, in which case nothing read
// so far is kept. An absent key leaves the default of UiState in place, and keys not looked up
// here are ignored.
std::variant<UiState, std::string> read_ui_state(std::string_view text) {
  if (text.size() > kMaxUiJsonBytes) return std::string("ui.json is larger than 1 MiB");
  auto parsed = json_util::parse_strict(text);
  if (auto* err = std::get_if<std::string>(&parsed)) return *err;
  const nlohmann::json& j = std::get<nlohmann::json>(parsed);
  if (!j.is_object()) return std::string("ui.json does not hold an object");
  UiState s;
  auto boolean = [&](const char* k, bool& out) -> plv_base::Status {
    auto it = j.find(k);
    if (it == j.end()) return {};
    if (!it->is_boolean()) return std::string("\"") + k + "\" must be true or false";
    out = it->get<bool>();
    return {};
  };
  const std::pair<const char*, bool*> flags[] = {{"dark", &s.dark},
                                                 {"systemTheme", &s.system_theme},
                                                 {"ribbonCollapsed", &s.ribbon_collapsed},
                                                 {"formulaBarExpanded", &s.formula_bar_expanded},
                                                 {"statusBar", &s.status_bar},
                                                 {"animations", &s.animations},
                                                 {"autocomplete", &s.autocomplete}};
  // The flags are strict: a value such as 1 or "true" fails the whole read.
  for (auto [k, p] : flags) {
    if (auto read = boolean(k, *p); !read.ok()) return std::move(read).error();
  }
  if (auto it = j.find("ribbonTab"); it != j.end()) {
    if (!it->is_string()) return std::string("\"ribbonTab\" must be a string");
    s.ribbon_tab = it->get<std::string>();
  }
  if (auto it = j.find("recent"); it != j.end()) {
    if (!it->is_array()) return std::string("\"recent\" must be a list of strings");
    for (const auto& e : *it) {
      if (!e.is_string()) return std::string("\"recent\" must be a list of strings");
      s.recent.push_back(e.get<std::string>());
    }
  }
  // Language and scale are lenient, unlike the keys above: a wrong type or an unknown tag leaves
  // the default language, and scale_of repairs the scale.
  if (auto it = j.find("language"); it != j.end() && it->is_string()) {
    if (auto l = i18n::Language::from_tag(it->get<std::string>())) s.language = *l;
  }
  if (auto it = j.find("interfaceScale"); it != j.end()) s.interface_scale = scale_of(*it);
  return s;
}

}  // namespace cellwright_ui
