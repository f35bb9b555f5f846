// Typed text written back as the document's HTML, the HTML read as plain
// text, and the rules that relate the text as drawn (cut with an ellipsis,
// wrapped into other lines) to the text as stored.
#include <algorithm>

#include "plv_base/ascii.h"
#include "plv_base/utf8.h"
#include "plv_pptx_engine/text/richtext.h"
#include "plv_pptx_ui/text_edit.h"

namespace plv_pptx_ui::text_edit {
namespace {

using plv_json::Value;

// Characters above U+FFFF become two units, so positions in the result count UTF-16 units. U+1F600
// gives D83D and DE00.
std::u16string utf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size();) {
    const char32_t c = plv_base::utf8::decode(s, pos);
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

// The white space of the caret walk: tab to carriage return, space and
// no-break space.
bool walk_space(char16_t c) { return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0; }

std::vector<std::u32string> words(std::string_view s) {
  std::vector<std::u32string> out;
  std::u32string word;
  for (std::size_t pos = 0; pos < s.size();) {
    const char32_t c = plv_base::utf8::decode(s, pos);
    if (plv_base::utf8::is_white_space(c)) {
      if (!word.empty()) out.push_back(std::move(word));
      // A moved-from string has no guaranteed content, so it is cleared before the next word is
      // gathered.
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) out.push_back(std::move(word));
  return out;
}

// Line breaks as carriage returns, none at the end.
std::string breaks_normalised(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
      continue;  // the pair's LF gives the one CR
    out.push_back(s[i] == '\n' || s[i] == '\v' ? '\r' : s[i]);
  }
  while (!out.empty() && out.back() == '\r') out.pop_back();
  return out;
}

// The opening tags that start the old text, when they wrap all of it:
// (opening tags, closing tags); none otherwise.
std::optional<std::pair<std::string_view, std::string_view>> wrapping_tags(std::string_view old) {
  std::size_t pos = 0;
  std::size_t opened = 0;
  while (pos < old.size() && old[pos] == '<' && !(pos + 1 < old.size() && old[pos + 1] == '/')) {
    const std::size_t end = old.find('>', pos);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view name = old.substr(pos, end - pos);
    while (!name.empty() && (name.front() == '<' || name.front() == '/')) name.remove_prefix(1);
    // Tags whose names start with br or div mark lines and not formatting, so they are not taken
    // as part of the wrapper.
    if (plv_base::ascii::istarts_with(name, "br") || plv_base::ascii::istarts_with(name, "div"))
      break;
    ++opened;
    pos = end + 1;
  }
  if (opened == 0) return std::nullopt;
  const std::size_t body = pos;
  // The first tag after the text must begin the run of closing tags that ends the string. Any tag
  // inside the text, or any text after a closing tag, therefore gives none.
  const std::size_t closing = old.find('<', body);
  if (closing == std::string_view::npos) return std::nullopt;
  std::size_t closed = 0;
  for (std::size_t at = closing; at < old.size();) {
    if (!old.substr(at).starts_with("</")) return std::nullopt;
    const std::size_t end = old.find('>', at);
    if (end == std::string_view::npos) return std::nullopt;
    ++closed;
    at = end + 1;
  }
  // Tags are compared by number and not by name. The returned views point into old and must not
  // outlive it.
  if (closed != opened) return std::nullopt;
  return std::pair{old.substr(0, body), old.substr(closing)};
}

}  // namespace

// Escapes the typed text and puts it inside the tags that wrapped the old text, so formatting that
// covered the whole text survives an edit. Breaks at the end are dropped, and each one inside
// becomes a line break tag. When the old text has no such wrapper, the result is the bare escaped
// text.
std::string html_of(std::string_view typed, std::string_view old) {
  while (!typed.empty() && (typed.back() == '\n' || typed.back() == '\v' || typed.back() == '\r'))
    typed.remove_suffix(1);
  std::string text;
  text.reserve(typed.size() + 16);
  for (std::size_t i = 0; i < typed.size(); ++i) {
    const char c = typed[i];
    switch (c) {
      case '&':
        text += "&amp;";
        break;
      case '<':
        text += "&lt;";
        break;
      case '>':
        text += "&gt;";
        break;
      case '\t':
        text += ' ';
        break;
      case '\r':
        // Skips the LF of a CR LF pair, which would otherwise give a second line break.
        if (i + 1 < typed.size() && typed[i + 1] == '\n') ++i;
        text += "<br>";
        break;
      case '\n':
      case '\v':
        text += "<br>";
        break;
      default:
        text += c;
    }
  }
  if (const auto tags = wrapping_tags(old))
    return std::string(tags->first) + text + std::string(tags->second);
  return text;
}

// Lines are joined with CR. A separator is added only once there is output, so empty lines at the
// start leave no trace.
std::string plain_of(std::string_view html) {
  std::string out;
  for (const auto& line : plv_pptx_engine::seed::html_lines(html)) {
    if (!out.empty()) out += '\r';
    out += line;
  }
  return out;
}

// Text made up of white space alone counts as empty, and store then hides or removes the element.
bool is_empty(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();)
    if (!plv_base::utf8::is_white_space(plv_base::utf8::decode(text, pos))) return false;
  return true;
}

std::string_view placeholder(std::string_view key) {
  if (key == "title") return "Add a title";
  if (key == "subtitle") return "Add a subtitle";
  if (key == "footnote") return "Add a footnote";
  if (const auto kind = kind_of(key); kind && kind->tag == Kind::Tag::AxisTitle)
    return "Add an axis title";
  return "Add text";
}

// Maps a caret in the drawn text to the matching place in the stored plain text by walking both
// together. Positions count UTF-16 units, and a caret beyond the drawn text is limited to its end.
std::size_t caret_in_full(std::string_view drawn, std::string_view html, std::size_t caret) {
  const std::u16string d = utf16(drawn), f = utf16(plain_of(html));
  const std::size_t n = std::min(caret, d.size());
  std::size_t i = 0;
  for (std::size_t j = 0; j < n && i < f.size();) {
    const bool dw = walk_space(d[j]), fw = walk_space(f[i]);
    // Any white space matches any other, since a drawn line break can stand where the stored text
    // has a space. Surplus white space on either side is skipped below. If a, space, CR, b is
    // drawn for a, space, b, caret 3 maps to 2.
    if (d[j] == f[i] || (dw && fw)) {
      ++i;
      ++j;
    } else if (dw) {
      ++j;
    } else if (d[j] == u'\u2026') {
      // The ellipsis stands for all the text that was cut, so a caret behind it goes to the end.
      // If ab and an ellipsis are drawn for ab cd ef, caret 3 gives 8 and caret 2 gives 2.
      return f.size();
    } else if (fw) {
      ++i;
    } else {
      // The texts differ from here on, so the caret stays at the last place where they agreed.
      break;
    }
  }
  return i;
}

// Compares the words alone, so a difference in wrapping or spacing does not count.
bool shows(std::string_view drawn, std::string_view html) {
  return words(drawn) == words(plain_of(html));
}

// True when the drawn text is the stored one in altered form: cut short with an ellipsis, or with
// the same words but other breaks or spacing. Stored Sales by region drawn with a break after
// Sales gives true. Wholly different words without an ellipsis give false, as do identical texts.
bool redrawn(std::string_view drawn, std::string_view html) {
  const bool same_words = shows(drawn, html);
  // An ellipsis that belongs to the stored text leaves the words equal, so it is not taken for a
  // cut.
  if (plv_base::utf8::trim_white_space_end(drawn).ends_with("\xE2\x80\xA6") && !same_words)
    return true;
  if (!same_words) return false;
  return breaks_normalised(drawn) != breaks_normalised(plain_of(html));
}

// Writes an edit into the document, and returns a message without changing anything when the key
// is unknown or its target is missing. Emptying a text box removes its entry, while emptying any
// other text only hides the object and keeps its old text.
plv_base::Status store(Value& document, std::string_view key, std::string_view typed) {
  const auto kind = kind_of(key);
  if (!kind) return std::string(key) + " is not text that can be edited";
  if (is_empty(typed)) {
    if (kind->tag == Kind::Tag::TextBox) {
      if (!document.is_object() || !document.contains("multilines") ||
          !document["multilines"].is_array())
        return "the chart has no text box " + kind->name;
      // The array is rebuilt without the entries that carry this id. If none matches, the contents
      // stay the same and the call still succeeds.
      Value kept = Value::array();
      for (const Value& entry : document["multilines"]) {
        const Value* id = entry.is_object() ? plv_json::find(entry, "id") : nullptr;
        if (!(id && id->is_string() && id->get_ref<const std::string&>() == kind->name))
          kept.push_back(entry);
      }
      document["multilines"] = std::move(kept);
      return {};
    }
    Value* object = target(document, *kind);
    if (!object) return "the chart document has no " + std::string(key);
    (*object)["visible"] = Value(false);
    return {};
  }
  Value* object = target(document, *kind);
  if (!object) return "the chart document has no " + std::string(key);
  // The old text is read before it is overwritten, because html_of takes the wrapping tags from
  // it. A missing or non-string text counts as empty and so gives no wrapper.
  const Value* old = plv_json::find(*object, "text");
  const std::string previous = old && old->is_string() ? old->get<std::string>() : std::string();
  (*object)["text"] = Value(html_of(typed, previous));
  return {};
}

}  // namespace plv_pptx_ui::text_edit
