/*
 * Sorts the text of a link into a web link, a place inside the workbook, or a refusal with its
 * reason. The tests run from the most general refusal to the allowed schemes, and their order
 * decides the result for text that fits several of them.
 */
#include "cellwright_engine/links.h"

#include "cellwright_core/cell_ref.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::links {
namespace {

// The sheet part ends at the last "!", so a sheet name may contain one. In "Sheet1!A1:B2" both A1
// and B2 must parse.
bool is_reference(std::string_view t) {
  const auto bang = t.rfind('!');
  if (bang != std::string_view::npos) t = t.substr(bang + 1);
  const auto colon = t.find(':');
  if (colon == std::string_view::npos) return cellwright_core::addr::CellRef::parse(t).has_value();
  return cellwright_core::addr::CellRef::parse(t.substr(0, colon)).has_value() &&
         cellwright_core::addr::CellRef::parse(t.substr(colon + 1)).has_value();
}

// The scheme before the first ":", when the text starts with one (a letter, then letters,
// digits, "+", "-" or ".").
std::optional<std::string_view> scheme_of(std::string_view t) {
  const auto colon = t.find(':');
  if (colon == std::string_view::npos || colon == 0 || !plv_base::ascii::is_alpha(t[0]))
    return std::nullopt;
  for (char c : t.substr(0, colon))
    if (!plv_base::ascii::is_alpha(c) && !plv_base::ascii::is_digit(c) && c != '+' && c != '-' &&
        c != '.')
      return std::nullopt;
  return t.substr(0, colon);
}

}  // namespace

Classification classify(std::string_view raw) {
  const std::string_view t = plv_base::utf8::trim_white_space(raw);
  // decode moves `i` past the character it reads, so the loop has no step of its own.
  for (std::size_t i = 0; i < t.size();) {
    const char32_t c = plv_base::utf8::decode(t, i);
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
      return Refused{"The link contains control characters."};
  }
  // Such text has no scheme and would otherwise pass as a place in the workbook.
  if (t.starts_with("\\\\") || t.starts_with("//"))
    return Refused{"Links to network locations aren't opened."};
  // This must come before the scheme test: "A1:B2" also reads as scheme "A1" followed by "B2".
  if (is_reference(t)) return Internal{std::string(t)};
  const auto scheme = scheme_of(t);
  if (!scheme) return Internal{std::string(t)};
  const std::string lower = plv_base::ascii::lower(*scheme);
  const std::string_view rest = plv_base::utf8::trim_white_space(t.substr(scheme->size() + 1));
  // A scheme with only white space after it is refused as well.
  if ((lower == "http" || lower == "https" || lower == "mailto") && !rest.empty())
    return Web{std::string(t)};
  // The scheme is named lower-cased, as it was compared: "FTP:" and "ftp:" are one refusal.
  return Refused{"Links of type \"" + lower +
                 ":\" aren't opened. Only http, https and mailto links are allowed."};
}

}  // namespace cellwright_engine::links
