// Positions of bars and labels under their override keys, and the text
// styles label toolbars show.
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <string>

#include "plv_pptx_ui_model/menus/bar_toolbars.h"
#include "plv_pptx_ui_model/menus/state.h"
#include "plv_pptx_ui_model/path.h"

namespace plv_pptx_ui_model::menus::bar_toolbars {

using plv_json::Value;

// A missing attribute means index 0, while one that is present but unreadable means NaN; the two
// must not be mixed up. "total" is recognised only when the caller allows it, and otherwise goes
// through the integer parser like any other text.
Index Index::read(std::optional<std::string_view> attr, bool total) {
  if (!attr) return Index::of(0);
  if (total && *attr == "total") return Index::total();
  const auto n = state::parse_int(attr);
  return n ? Index::of(*n) : Index::nan();
}

std::string Index::key() const {
  switch (kind) {
    case Kind::Number:
      return std::to_string(number);
    case Kind::Total:
      return "total";
    case Kind::NaN:
      break;
  }
  return "NaN";
}

// NaN becomes null here, as JSON has no such number, whereas key() spells it "NaN".
Value Index::json() const {
  switch (kind) {
    case Kind::Number:
      return number;
    case Kind::Total:
      return "total";
    case Kind::NaN:
      break;
  }
  return nullptr;
}

// Accepts an array or an object under the same text key. Arrays need a key that parses as an index
// within bounds; objects are searched by the literal name, so keys such as "total" can match only
// there.
const Value* index(const Value* value, std::string_view key) {
  if (!value) return nullptr;
  if (value->is_array()) {
    const auto i = path::parse_index(key);
    return i && *i < value->size() ? &(*value)[static_cast<std::size_t>(*i)] : nullptr;
  }
  if (value->is_object()) return plv_json::find(*value, key);
  return nullptr;
}

std::string_view style_key(StyleProp prop) {
  switch (prop) {
    case StyleProp::FontWeight:
      return "fontWeight";
    case StyleProp::FontStyle:
      return "fontStyle";
    case StyleProp::TextDecoration:
      return "textDecoration";
    case StyleProp::FontColor:
      break;
  }
  return "fontColor";
}

std::string_view style_default(StyleProp prop) {
  switch (prop) {
    case StyleProp::FontWeight:
    case StyleProp::FontStyle:
      return "normal";
    case StyleProp::TextDecoration:
      return "none";
    case StyleProp::FontColor:
      break;
  }
  return "black";
}

namespace {

// A colour text without its Unicode white space at both ends, in lower case
// by the full Unicode mapping.
std::string colour_text(const std::string& s) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(s);
  // Offsets count UTF-16 units. Stepping with moveIndex32 moves by whole code points, so a
  // surrogate pair is never split.
  int32_t start = 0, end = u.length();
  while (start < end && u_isUWhiteSpace(u.char32At(start))) start = u.moveIndex32(start, 1);
  // `end` is exclusive, so the test looks at the character before it. Text made only of white
  // space stops at end == start and comes out empty, which normalize turns into "black".
  while (end > start && u_isUWhiteSpace(u.char32At(u.moveIndex32(end, -1))))
    end = u.moveIndex32(end, -1);
  icu::UnicodeString trimmed(u, start, end - start);
  std::string out;
  trimmed.toLower(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

}  // namespace

// Brings stored variants to one spelling so that styles can be compared as text. Weight 700, as
// number or text, gives "bold", but 800 gives "normal". Values of the wrong kind end in the
// property's default.
std::string normalize(StyleProp prop, const Value* value) {
  const std::string* text =
      value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
  switch (prop) {
    case StyleProp::FontWeight:
      if (text) return *text == "700" || *text == "bold" || *text == "bolder" ? "bold" : "normal";
      return value && value->is_number() && value->get<double>() == 700 ? "bold" : "normal";
    case StyleProp::FontStyle:
      return text && (*text == "italic" || *text == "oblique") ? "italic" : "normal";
    case StyleProp::TextDecoration:
      // A substring search, so a compound value such as "underline dotted" counts as underlined.
      return text && text->find("underline") != std::string::npos ? "underline" : "none";
    case StyleProp::FontColor:
      break;
  }
  if (!text) return "black";
  std::string colour = colour_text(*text);
  return colour.empty() ? "black" : colour;
}

// Null counts as absent and passes on to the next source. An override of an unusable kind does
// not: a number stored as font colour gives "black" even when the fallback is "red".
std::string resolve(StyleProp prop, const Value* override_value, const Value* fallback) {
  if (override_value && !override_value->is_null()) return normalize(prop, override_value);
  if (fallback && !fallback->is_null()) return normalize(prop, fallback);
  return std::string(style_default(prop));
}

std::string style_for_targets(const Value* shared, StyleProp prop,
                              const std::vector<std::string>& values) {
  // The comparison is on exact text, so the values need to be normalized beforehand. Mixed values,
  // or none, show the shared style: "bold" and "normal" over a shared "bold" give "bold". The
  // emptiness test also guards values[0].
  if (!values.empty() && std::all_of(values.begin(), values.end(),
                                     [&](const std::string& v) { return v == values[0]; }))
    return values[0];
  return normalize(prop, shared);
}

}  // namespace plv_pptx_ui_model::menus::bar_toolbars
