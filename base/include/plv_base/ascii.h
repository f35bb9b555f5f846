#pragma once
// ASCII character classes, case and white space. Case is ASCII's only: A to
// Z and a to z; every other byte, UTF-8 included, is kept and compared as it
// is, so lowering keeps a text's length and character boundaries.
//
// The white-space sets differ on purpose, each named for what it holds:
//   blank     space and tab (a line's own padding)
//   xml space space, tab, line feed and carriage return (XML's S, JSON's
//             white space, a line with its end)
//   c space   the xml spaces with vertical tab and form feed (C's isspace in
//             the "C" locale)
// Unicode's White_Space is in utf8.h.

#include <cstddef>
#include <string>
#include <string_view>

namespace plv_base::ascii {

constexpr bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_alpha(char c) { return is_upper(c) || is_lower(c); }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
constexpr bool is_alnum(char c) { return is_alpha(c) || is_digit(c); }
constexpr bool is_hex_digit(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

constexpr char lower(char c) { return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char upper(char c) { return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// The same for a code point: only A to Z and a to z change.
constexpr char32_t lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; }
constexpr char32_t upper(char32_t c) { return c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c; }

std::string lower(std::string_view s);
std::string upper(std::string_view s);
void lower_in_place(std::string& s);
void upper_in_place(std::string& s);

// Case-blind comparisons.
constexpr bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}
constexpr bool istarts_with(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && iequal(s.substr(0, prefix.size()), prefix);
}
constexpr bool iends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && iequal(s.substr(s.size() - suffix.size()), suffix);
}
// Negative, zero or positive as `a` sorts before, with or after `b` with
// both lowered (byte order otherwise).
int icompare(std::string_view a, std::string_view b);

// The white-space sets.
constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }
constexpr bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
constexpr bool is_c_space(char c) { return is_xml_space(c) || c == '\v' || c == '\f'; }

// Trims of the bytes for which `is_space` holds.
template <class Pred>
constexpr std::string_view trim_start_if(std::string_view s, Pred is_space) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  return s;
}
template <class Pred>
constexpr std::string_view trim_end_if(std::string_view s, Pred is_space) {
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}
template <class Pred>
constexpr std::string_view trim_if(std::string_view s, Pred is_space) {
  return trim_end_if(trim_start_if(s, is_space), is_space);
}

constexpr std::string_view trim_blanks(std::string_view s) { return trim_if(s, is_blank); }
constexpr std::string_view trim_xml_space(std::string_view s) { return trim_if(s, is_xml_space); }
constexpr std::string_view trim_c_space(std::string_view s) { return trim_if(s, is_c_space); }
constexpr std::string_view trim_c_space_start(std::string_view s) {
  return trim_start_if(s, is_c_space);
}
constexpr std::string_view trim_c_space_end(std::string_view s) {
  return trim_end_if(s, is_c_space);
}

}  // namespace plv_base::ascii
