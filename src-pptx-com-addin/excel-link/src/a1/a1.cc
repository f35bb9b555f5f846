/*
 * Turns reference text into a zero-based rectangle and back into text. Parsing strips the leading
 * "=", splits off the sheet at its quotes or first "!", then reads one or two cells and sorts
 * their corners. Writing adds 1 to rows and spells columns in letters, with the sheet quoted
 * separately. Nothing here keeps state, and text that does not parse comes back as an error value.
 */
#include "plv_pptx_excel_link/a1.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace plv_pptx_excel_link::a1 {

namespace {

using plv_base::ascii::is_alpha;
using plv_base::ascii::is_digit;

std::string cell_text(std::uint32_t row, std::uint32_t col) {
  return "$" + col_name(col) + "$" + std::to_string(row + 1);
}

RefError invalid(std::string_view text) {
  return RefError{RefError::Kind::Invalid, std::string(text)};
}

}  // namespace

std::string Area::a1() const {
  std::string out = cell_text(first_row, first_col);
  if (first_row != last_row || first_col != last_col) out += ":" + cell_text(last_row, last_col);
  return out;
}

// "$" is skipped wherever it stands. Letters must come before digits, at most three of them, and
// both must be present.
std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_cell(std::string_view text) {
  const std::string_view t = plv_base::utf8::trim_white_space(text);
  if (t.empty()) return std::nullopt;
  std::uint64_t col = 0;
  std::uint64_t row = 0;
  int letters = 0;
  int digits = 0;
  for (char c : t) {
    if (c == '$') continue;
    if (is_alpha(c)) {
      if (digits > 0 || ++letters > 3) return std::nullopt;
      // Letters count from 1, so "AA" gives 1 * 26 + 1 = 27, and the return turns that into index
      // 26.
      col = col * 26 + static_cast<std::uint64_t>(plv_base::ascii::lower(c) - 'a' + 1);
    } else if (is_digit(c)) {
      ++digits;
      row = row * 10 + static_cast<std::uint64_t>(c - '0');
      // Stopping here keeps a long run of digits from wrapping round 64 bits into a row that looks
      // valid.
      if (row > 0xFFFFFFFFull) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || letters == 0) return std::nullopt;
  if (row < 1 || row > kMaxRows || col < 1 || col > kMaxCols) return std::nullopt;
  return std::pair{static_cast<std::uint32_t>(row - 1), static_cast<std::uint32_t>(col - 1)};
}

plv_base::Result<Area, RefError> parse_ref(std::string_view text) {
  std::string_view t = plv_base::utf8::trim_white_space(text);
  while (!t.empty() && t.front() == '=') t.remove_prefix(1);
  t = plv_base::utf8::trim_white_space(t);
  // This comes before the sheet is split off, so the marker counts inside a quoted sheet name too.
  if (t.find("#REF!") != std::string_view::npos) return RefError{RefError::Kind::Deleted, {}};

  Area area;
  std::string_view rest;
  if (!t.empty() && t.front() == '\'') {
    std::size_t i = 1;
    bool closed = false;
    while (i < t.size()) {
      if (t[i] == '\'') {
        // A doubled quote is one quote of the name; a single one ends it. This undoes what
        // quote_sheet writes.
        if (i + 1 < t.size() && t[i + 1] == '\'') {
          area.sheet += '\'';
          i += 2;
          continue;
        }
        closed = true;
        break;
      }
      area.sheet += t[i++];
    }
    if (!closed || i + 1 >= t.size() || t[i + 1] != '!' || area.sheet.empty()) return invalid(text);
    rest = t.substr(i + 2);
  } else {
    const std::size_t bang = t.find('!');
    if (bang == std::string_view::npos || bang == 0) return invalid(text);
    area.sheet = std::string(t.substr(0, bang));
    rest = t.substr(bang + 1);
  }
  if (rest.find_first_of(",!") != std::string_view::npos) return invalid(text);
  const std::size_t colon = rest.find(':');
  const auto a = parse_cell(rest.substr(0, colon));
  // Without a colon both corners are the same cell, giving a one-cell area.
  const auto b = colon == std::string_view::npos ? a : parse_cell(rest.substr(colon + 1));
  if (!a || !b) return invalid(text);
  // Corners may come in any order: "D5:A1" and "A1:D5" give the same area.
  area.first_row = std::min(a->first, b->first);
  area.last_row = std::max(a->first, b->first);
  area.first_col = std::min(a->second, b->second);
  area.last_col = std::max(a->second, b->second);
  return area;
}

std::string col_name(std::uint32_t col) {
  std::string out;
  std::uint64_t n = col;
  while (true) {
    out += static_cast<char>('A' + n % 26);
    if (n < 26) break;
    // The minus 1 is there because "A" also serves as the leading letter: 26 gives "A", then 26 /
    // 26 - 1 = 0 gives another "A".
    n = n / 26 - 1;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

std::string quote_sheet(std::string_view name) {
  bool bare = !name.empty() && !is_digit(name.front());
  for (std::size_t pos = 0; bare && pos < name.size();) {
    const auto d = plv_base::utf8::decode_at(name, pos);
    // A byte sequence that is not valid UTF-8 makes the name quoted.
    bare = d.valid && (d.code == '.' || d.code == '_' || u_isalnum(static_cast<UChar32>(d.code)));
    pos += d.size;
  }
  if (bare) return std::string(name);
  std::string out = "'";
  for (char c : name) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

}  // namespace plv_pptx_excel_link::a1
