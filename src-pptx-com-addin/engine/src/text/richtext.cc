/*
 * Pulls plain words, lines, a text colour and a font face out of HTML-like markup by scanning the
 * string, without building a tree. html_lines cuts the markup at div and br tags and passes each
 * slice to plain_text, which drops the tags, decodes a few entities and collapses white space.
 * html_colour and face_attribute read the raw markup instead, as plain_text discards the
 * attributes they look for.
 */
#include "plv_pptx_engine/text/richtext.h"

#include <algorithm>

#include "plv_base/ascii.h"
#include "plv_base/utf8.h"
#include "plv_pptx_engine/text/unicode.h"

namespace plv_pptx_engine::seed {
namespace {

// Replaces from left to right without rescanning what was inserted. from must not be empty, or pos
// would never advance.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (true) {
    const std::size_t hit = s.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(s, pos, hit - pos);
    out.append(to);
    pos = hit + from.size();
  }
  out.append(s, pos, std::string::npos);
  s = std::move(out);
}

bool is_ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Byte position just past the leading white space of s from `pos`.
std::size_t skip_white(std::string_view s, std::size_t pos) {
  while (pos < s.size()) {
    std::size_t len = 0;
    if (!plv_base::utf8::is_white_space(plv_base::utf8::decode_at(s, pos, len))) break;
    pos += len;
  }
  return pos;
}

// The end of the value at `pos`: the first white space or ">" or the end.
std::size_t unquoted_end(std::string_view s, std::size_t pos) {
  while (pos < s.size()) {
    if (s[pos] == '>') return pos;
    std::size_t len = 0;
    if (plv_base::utf8::is_white_space(plv_base::utf8::decode_at(s, pos, len))) return pos;
    pos += len;
  }
  return pos;
}

}  // namespace

// Each closed tag becomes a space, so "a<b>c" gives "a c" and not "ac". A "<" that is never closed
// drops everything after it, while a ">" outside a tag is kept.
std::string plain_text(std::string_view text) {
  // Tags go first, so an entity that decodes to "<" can never open one.
  std::string untagged;
  untagged.reserve(text.size());
  bool in_tag = false;
  for (const char c : text) {
    if (c == '<') {
      in_tag = true;
    } else if (c == '>' && in_tag) {
      in_tag = false;
      untagged += ' ';
    } else if (!in_tag) {
      untagged += c;
    }
  }
  // "&amp;" last, so an escaped entity stays an entity.
  replace_all(untagged, "&nbsp;", " ");
  replace_all(untagged, "&lt;", "<");
  replace_all(untagged, "&gt;", ">");
  replace_all(untagged, "&quot;", "\"");
  replace_all(untagged, "&#39;", "'");
  replace_all(untagged, "&amp;", "&");

  std::string out;
  // Splitting and rejoining trims the ends and leaves one space between words, including the
  // spaces that came from tags and "&nbsp;".
  for (const std::string_view word : text::split_white_space(untagged)) {
    if (!out.empty()) out += ' ';
    out.append(word);
  }
  return out;
}

// Each slice starts at its own tag, which plain_text then removes: "a<br>b<div>c</div>" is cut at
// 0, 1, 6 and 12 and gives "a", "b" and "c". Offsets found in the lowered copy are used on text,
// so both must have the same length.
std::vector<std::string> html_lines(std::string_view text) {
  const std::string lowered = plv_base::ascii::lower(text);
  std::vector<std::size_t> cuts{0};
  for (const std::string_view pattern : {"<div", "</div", "<br"}) {
    std::size_t pos = 0;
    while ((pos = lowered.find(pattern, pos)) != std::string::npos) {
      cuts.push_back(pos);
      pos += pattern.size();
    }
  }
  // The patterns are searched one after another, so the cuts are not yet in text order.
  std::stable_sort(cuts.begin(), cuts.end());
  cuts.push_back(text.size());

  std::vector<std::string> lines;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    std::string line = plain_text(text.substr(cuts[i], cuts[i + 1] - cuts[i]));
    // Slices without words vanish, so blank lines are not reported.
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

// Returns the first non-empty value in lower case: a style of "color: Red" gives "red". A
// candidate that fails a check moves the search on to the next "color".
std::optional<std::string> html_colour(std::string_view text) {
  const std::string lowered = plv_base::ascii::lower(text);
  const std::string_view low = lowered;
  std::size_t p = 0;
  while (true) {
    const std::size_t m = low.find("color", p);
    if (m == std::string_view::npos) return std::nullopt;
    p = m + 5;

    // background-color, bgcolor and a text that starts with the word are no
    // colour settings of the text.
    if (m == 0) continue;
    // The check for m == 0 above keeps m - 1 from wrapping around, here and in both rfind calls.
    const char before = low[m - 1];
    if (is_ascii_alnum(before) || before == '-' || before == '_') continue;
    // Only inside a tag: the last "<" before it comes after the last ">".
    const std::size_t open = low.rfind('<', m - 1);
    if (open == std::string_view::npos) continue;
    const std::size_t close = low.rfind('>', m - 1);
    if (close != std::string_view::npos && close > open) continue;

    std::size_t r = skip_white(low, m + 5);
    if (r >= low.size()) continue;
    std::string_view value;
    if (low[r] == ':') {
      const std::size_t start = r + 1;
      std::size_t end = low.find_first_of("\"';>", start);
      if (end == std::string_view::npos) end = low.size();
      value = low.substr(start, end - start);
    } else if (low[r] == '=') {
      std::size_t start = skip_white(low, r + 1);
      if (start < low.size() && (low[start] == '"' || low[start] == '\'')) {
        const char quote = low[start];
        ++start;
        std::size_t end = start;
        while (end < low.size() && low[end] != '>' && low[end] != quote) ++end;
        value = low.substr(start, end - start);
      } else {
        value = low.substr(start, unquoted_end(low, start) - start);
      }
    } else {
      // A longer word such as "colors" ends up here, having neither ":" nor "=" after it.
      continue;
    }
    value = plv_base::utf8::trim_white_space(value);
    if (!value.empty()) return std::string(value);
  }
}

// The match is exact, in lower case and with a double quote. A missing closing quote yields the
// rest of the text, and an empty attribute yields an empty string, not nullopt.
std::optional<std::string> face_attribute(std::string_view text) {
  constexpr std::string_view kFace = "face=\"";
  const std::size_t at = text.find(kFace);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view rest = text.substr(at + kFace.size());
  const std::size_t end = rest.find('"');
  return std::string(end == std::string_view::npos ? rest : rest.substr(0, end));
}

}  // namespace plv_pptx_engine::seed
