// Preferences are read through the JSON library's event interface: its plain parser keeps
// only the last of two equal keys, and a key given twice must be reported.
#include "cellwright_engine/prefs.h"

#include <cmath>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

namespace cellwright_engine {

namespace {

using nlohmann::json;

// Depth beyond which nested values (inside unknown keys) are refused.
constexpr std::size_t kMaxDepth = 64;

// The preference whose value the next event at depth 1 belongs to. Unknown stands both for a key
// with no meaning here and for the state after a value has been taken.
enum class Field {
  EnterDirection,
  Autocomplete,
  UserName,
  DefaultFont,
  DefaultFontSize,
  Sheets,
  R1c1,
  Dictionary,
  FormulaBar,
  Unknown
};

// The match is exact and case-sensitive. A key that matches nothing becomes Unknown, and its value
// is skipped instead of refused, so text with extra keys still loads.
Field field_of(const std::string& key) {
  if (key == "enterDirection") return Field::EnterDirection;
  if (key == "autocomplete") return Field::Autocomplete;
  if (key == "userName") return Field::UserName;
  if (key == "defaultFont") return Field::DefaultFont;
  if (key == "defaultFontSize") return Field::DefaultFontSize;
  if (key == "sheetsInNewWorkbook") return Field::Sheets;
  if (key == "r1c1") return Field::R1c1;
  if (key == "userDictionary") return Field::Dictionary;
  if (key == "formulaBar") return Field::FormulaBar;
  return Field::Unknown;
}

// Builds Prefs from parse events. Depth 1 is the top-level object.
class Reader : public nlohmann::json_sax<json> {
 public:
  // A key missing from the text leaves its field at the value a fresh Prefs has.
  Prefs prefs;
  std::optional<std::string> error;

  bool null() override { return scalar("null"); }
  bool boolean(bool v) override {
    if (depth_ != 1 || in_dict_) return scalar_other("a boolean");
    switch (field_) {
      case Field::Autocomplete:
        prefs.autocomplete = v;
        return done();
      case Field::R1c1:
        prefs.r1c1 = v;
        return done();
      case Field::FormulaBar:
        prefs.formula_bar = v;
        return done();
      case Field::Unknown:
        return done();
      default:
        return wrong("a boolean");
    }
  }
  // The parser sends integers written with a minus sign here, the others to number_unsigned. A
  // sheet count of -3 is therefore refused on this path.
  bool number_integer(number_integer_t v) override {
    if (depth_ == 1 && field_ == Field::Sheets) {
      if (v < 0) return wrong("a negative integer");
      prefs.sheets_in_new_workbook = static_cast<std::size_t>(v);
      return done();
    }
    return number(static_cast<double>(v), "an integer");
  }
  // A sheet count too large for std::size_t is held at its maximum instead of wrapping to a small
  // number.
  bool number_unsigned(number_unsigned_t v) override {
    if (depth_ == 1 && field_ == Field::Sheets) {
      prefs.sheets_in_new_workbook = static_cast<std::size_t>(
          v > std::numeric_limits<std::size_t>::max() ? std::numeric_limits<std::size_t>::max()
                                                      : v);
      return done();
    }
    return number(static_cast<double>(v), "an integer");
  }
  // Even a whole value such as 3.0 arrives here, so it is refused as a sheet count but accepted as
  // a font size.
  bool number_float(number_float_t v, const string_t&) override {
    return number(v, "a floating-point number");
  }
  bool string(string_t& v) override {
    // Depth 2 is the inside of the userDictionary array; its words are appended in the order they
    // appear.
    if (depth_ == 2 && in_dict_) {
      prefs.user_dictionary.push_back(v);
      return true;
    }
    if (depth_ != 1) return true;
    switch (field_) {
      case Field::EnterDirection:
        prefs.enter_direction = v;
        return done();
      case Field::UserName:
        prefs.user_name = v;
        return done();
      case Field::DefaultFont:
        prefs.default_font = v;
        return done();
      case Field::Unknown:
        return done();
      default:
        return wrong("a string");
    }
  }
  // JSON text has no binary values; the override is there because the interface declares it pure
  // virtual.
  bool binary(binary_t&) override { return wrong("binary data"); }
  bool start_object(std::size_t) override {
    // The level is counted before the test, so 64 open levels pass and the 65th is refused.
    if (++depth_ > kMaxDepth) return fail("nesting deeper than 64 levels");
    if (depth_ == 1) return true;
    if (depth_ == 2 && !in_dict_ && field_ != Field::Unknown) return wrong("an object");
    if (in_dict_ && depth_ == 2) return wrong("an object");
    return true;
  }
  bool end_object() override {
    --depth_;
    // Back at depth 1, the nested value of a top-level key has ended, so its field is closed as
    // after a plain value.
    if (depth_ == 1) done();
    return true;
  }
  bool start_array(std::size_t) override {
    if (++depth_ > kMaxDepth) return fail("nesting deeper than 64 levels");
    if (depth_ == 1) return fail("expected a JSON object");
    if (depth_ == 2 && field_ == Field::Dictionary) {
      // From here to the matching end_array, strings at depth 2 are dictionary words rather than
      // parts of an ignored value.
      in_dict_ = true;
      return true;
    }
    if (depth_ == 2 && field_ != Field::Unknown) return wrong("an array");
    if (in_dict_) return wrong("an array");
    return true;
  }
  bool end_array() override {
    --depth_;
    if (depth_ == 1) {
      in_dict_ = false;
      done();
    }
    return true;
  }
  bool key(string_t& k) override {
    // Keys inside nested objects are neither matched nor checked for repeats; they belong to
    // values that are skipped.
    if (depth_ != 1) return true;
    for (const auto& seen : seen_) {
      if (seen == k) return fail("duplicate field `" + k + "`");
    }
    // Unknown keys are remembered too, so a repeated one is refused just like a known one.
    seen_.push_back(k);
    key_ = k;
    field_ = field_of(k);
    return true;
  }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& ex) override {
    // The first error stays, as it is the one that stopped the reading.
    if (!error) error = ex.what();
    return false;
  }

 private:
  // Common path for a value its caller has no use for: refused at the top level, for a known key
  // and directly inside the dictionary, skipped elsewhere.
  bool scalar(const char* what) {
    if (depth_ == 0) return fail("expected a JSON object");
    if (depth_ == 1 && field_ != Field::Unknown) return wrong(what);
    if (in_dict_ && depth_ == 2) return wrong(what);
    return true;
  }
  bool scalar_other(const char* what) { return scalar(what); }
  bool number(double v, const char* what) {
    if (depth_ == 0) return fail("expected a JSON object");
    if (depth_ == 1 && field_ == Field::DefaultFontSize) {
      // The range is tested after narrowing: 1e39 is a finite double but becomes infinite as a
      // float, and is refused.
      const float f = static_cast<float>(v);
      if (!std::isfinite(f)) return fail("`defaultFontSize` out of range");
      prefs.default_font_size = f;
      return done();
    }
    return scalar(what);
  }
  bool done() {
    field_ = Field::Unknown;
    return true;
  }
  // key_ is the last key seen at depth 1, so an error deeper down still names the top-level field.
  bool wrong(const std::string& what) {
    return fail("invalid type: " + what + " for field `" + key_ + "`");
  }
  // Returning false makes the parser stop, so a handler must pass this result on.
  bool fail(std::string message) {
    if (!error) error = std::move(message);
    return false;
  }

  std::size_t depth_ = 0;
  bool in_dict_ = false;
  Field field_ = Field::Unknown;
  std::string key_;
  // Top-level keys met so far, searched in turn by key().
  std::vector<std::string> seen_;
};

}  // namespace

std::string Prefs::serialize() const {
  // The keys must come out in their declared order, so the object is built as ordered JSON.
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["enterDirection"] = enter_direction;
  j["autocomplete"] = autocomplete;
  j["userName"] = user_name;
  j["defaultFont"] = default_font;
  j["defaultFontSize"] = std::isfinite(default_font_size)
                             ? nlohmann::ordered_json(static_cast<double>(default_font_size))
                             : nlohmann::ordered_json(nullptr);
  j["sheetsInNewWorkbook"] = sheets_in_new_workbook;
  j["r1c1"] = r1c1;
  j["userDictionary"] = user_dictionary;
  j["formulaBar"] = formula_bar;
  // Compact output with non-ASCII text left as it is. The replace handler puts U+FFFD for bytes
  // that are not UTF-8, where the default handler would throw.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Gives either complete preferences or the reason for refusal. Fields read before a failure go
// away with the reader, so a half-read set is not returned.
std::variant<Prefs, std::string> read_prefs(std::string_view text) {
  if (text.size() > kMaxPrefsBytes) return std::string("preferences larger than 1 MiB");
  Reader reader;
  bool ok = false;
  try {
    // The last two arguments refuse text after the JSON value and let comments in it pass.
    ok = json::sax_parse(text.begin(), text.end(), &reader, json::input_format_t::json, true, true);
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
  if (!ok || reader.error) return reader.error.value_or("invalid preferences");
  return reader.prefs;
}

// A value outside the enumeration reads as "Ready".
std::string_view mode_name(Mode mode) {
  switch (mode) {
    case Mode::Ready:
      return "Ready";
    case Mode::Enter:
      return "Enter";
    case Mode::Edit:
      return "Edit";
    case Mode::Point:
      return "Point";
  }
  return "Ready";
}

}  // namespace cellwright_engine
