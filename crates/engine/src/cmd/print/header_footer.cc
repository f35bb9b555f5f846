// The code language of headers and footers: three sections, field names for editing, and
// the expansion for one printed page. The page-layout view and the printer use the same
// functions, so both show identical headers and footers.
#include <cmath>
#include <ctime>

#include "cellwright_engine/display.h"
#include "cmd/print/print.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cmd::print {

namespace {

namespace utf8 = plv_base::utf8;

// The cut comes before the decoding, so text past kMaxHfCodeChars is never parsed, and the loops
// below can index whole code points instead of bytes.
std::u32string chars(std::string_view text) {
  return utf8::decode_all(utf8::prefix(text, kMaxHfCodeChars));
}

char32_t upper(char32_t c) { return c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c; }

// Gives the index into the three sections, left to right, or -1 for a letter that is no section
// code. Both cases count, so "&l" and "&L" do the same.
int section_of(char32_t c) {
  switch (upper(c)) {
    case U'L':
      return 0;
    case U'C':
      return 1;
    case U'R':
      return 2;
    default:
      return -1;
  }
}

// Read in both directions: codes_to_fields looks up the letter, fields_to_codes the name. Letters
// must be ASCII capitals, since they are compared with the result of upper() and written back as
// one char.
constexpr std::pair<char32_t, std::string_view> kFields[] = {
    {U'P', "&[Page]"}, {U'N', "&[Pages]"}, {U'D', "&[Date]"}, {U'T', "&[Time]"},
    {U'Z', "&[Path]"}, {U'F', "&[File]"},  {U'A', "&[Tab]"},  {U'G', "&[Picture]"},
};

bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

}  // namespace

// Text before the first section code belongs to the centre, so "Plan&RB" gives {"", "Plan", "B"}.
// A section named twice goes on where it stopped: "&La&Cb&Lc" puts "ac" on the left.
Sections split_header_footer(std::string_view text) {
  const std::u32string t = chars(text);
  Sections out;
  int cur = 1;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] != U'&') {
      utf8::append(out[cur], t[i]);
      continue;
    }
    if (i + 1 >= t.size()) break;  // a lone "&" at the end
    const char32_t c = t[i + 1];
    if (const int s = section_of(c); s >= 0) {
      cur = s;
      ++i;
    } else if (c == U'"') {
      // A quoted font name is copied whole, quotes included, so that an "&" inside it cannot
      // switch the section. Without a closing quote it runs to the end of the text.
      std::size_t end = t.find(U'"', i + 2);
      end = end == std::u32string::npos ? t.size() : end + 1;
      for (std::size_t k = i; k < end; ++k) utf8::append(out[cur], t[k]);
      i = end - 1;
    } else {
      // Both characters are taken together. In "&&L" the second "&" is used up here, so the L
      // stays plain text and does not start the left section.
      utf8::append(out[cur], U'&');
      utf8::append(out[cur], c);
      ++i;
    }
  }
  return out;
}

// Empty sections leave no code behind, but a centre section keeps its "&C" even when it stands
// alone: {"", "x", ""} becomes "&Cx".
std::string join_header_footer(const Sections& sections) {
  static constexpr std::string_view kCodes[3] = {"&L", "&C", "&R"};
  std::string out;
  for (int i = 0; i < 3; ++i) {
    if (sections[i].empty()) continue;
    out += kCodes[i];
    out += sections[i];
  }
  return out;
}

std::string codes_to_fields(std::string_view text) {
  const std::u32string t = utf8::decode_all(text);
  std::string out;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] != U'&') {
      utf8::append(out, t[i]);
      continue;
    }
    if (i + 1 >= t.size()) break;
    // Stepping over the code letter here keeps "&&P" as an escaped ampersand and a plain P; it
    // does not become a page field.
    const char32_t c = t[++i];
    bool named = false;
    for (const auto& [letter, field] : kFields) {
      if (upper(c) == letter) {
        out += field;
        named = true;
        break;
      }
    }
    if (!named) {
      out += '&';
      utf8::append(out, c);
    }
  }
  return out;
}

// Works on bytes: "&" and the field names are ASCII, which never occurs inside a longer UTF-8
// sequence, so other bytes can be copied one at a time. Names must match in case; "&[page]" stays
// as typed.
std::string fields_to_codes(std::string_view text) {
  text = utf8::prefix(text, kMaxHfCodeChars);
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    // Tested before the field names, so "&&[Page]" remains an ampersand followed by the words
    // "[Page]".
    if (i + 1 < text.size() && text[i + 1] == '&') {
      out += "&&";
      i += 2;
      continue;
    }
    bool named = false;
    for (const auto& [letter, field] : kFields) {
      // The closing bracket is part of the match, so "&[Page]" cannot match the start of
      // "&[Pages]" and the order of the table does not matter.
      if (text.substr(i, field.size()) == field) {
        out += '&';
        out += static_cast<char>(letter);
        i += field.size();
        named = true;
        break;
      }
    }
    if (named) continue;
    // An "&" at the very end is doubled because the parsers drop a lone one: "R&" becomes "R&&"
    // and still prints its ampersand. Elsewhere it is left to start a code such as "&B".
    out += i + 1 == text.size() ? "&&" : "&";
    ++i;
  }
  return out;
}

// Size, bold and italic are held once per section, not per run of text: the last size wins, and a
// second "&B" undoes the first for the whole section. For "&Z", a path without "/" adds nothing,
// as npos + 1 wraps to 0.
std::array<HfSection, 3> expand_header_footer(std::string_view text, const HfContext& context) {
  const std::u32string t = chars(text);
  std::array<HfSection, 3> out;
  int cur = 1;
  for (std::size_t i = 0; i < t.size(); ++i) {
    HfSection& s = out[cur];
    if (t[i] != U'&') {
      utf8::append(s.text, t[i]);
      continue;
    }
    if (i + 1 >= t.size()) break;
    const char32_t c = t[++i];
    if (const int sec = section_of(c); sec >= 0) {
      cur = sec;
      continue;
    }
    // At most four digits are read, then limited to 1 to 409: "&12345" sets 409 and prints the
    // "5".
    if (is_digit(c)) {
      int size = static_cast<int>(c - U'0');
      for (int k = 0; k < 3 && i + 1 < t.size() && is_digit(t[i + 1]); ++k)
        size = size * 10 + static_cast<int>(t[++i] - U'0');
      s.size = static_cast<float>(std::clamp(size, 1, 409));
      continue;
    }
    switch (upper(c)) {
      case U'&':
        s.text += '&';
        break;
      case U'A':
        s.text += context.sheet;
        break;
      case U'F':
        s.text += context.file;
        break;
      case U'Z':
        // The folder the workbook is in, with its closing "/": Excel's File Path button
        // writes "&Z&F", which must print the file's whole path once.
        s.text += context.path.substr(0, context.path.rfind('/') + 1);
        break;
      case U'D':
        s.text += context.date;
        break;
      case U'T':
        s.text += context.time;
        break;
      case U'N':
        s.text += std::to_string(context.pages);
        break;
      case U'P': {
        std::int64_t page = context.page;
        // The sign counts only with a digit after it; on page 3 "&P-" prints "3-", while "&P+2"
        // prints "5". Up to six digits are read, and the result may fall below 1.
        if (i + 2 < t.size() && (t[i + 1] == U'+' || t[i + 1] == U'-') && is_digit(t[i + 2])) {
          const bool minus = t[i + 1] == U'-';
          ++i;
          std::int64_t k = 0;
          for (int d = 0; d < 6 && i + 1 < t.size() && is_digit(t[i + 1]); ++d)
            k = k * 10 + static_cast<std::int64_t>(t[++i] - U'0');
          page = minus ? page - k : page + k;
        }
        s.text += std::to_string(page);
        break;
      }
      case U'B':
        s.bold = !s.bold;
        break;
      case U'I':
        s.italic = !s.italic;
        break;
      // Only the style words of the font name have an effect; the face itself is not kept. They
      // can switch bold or italic on but never off.
      case U'"': {
        std::string font;
        while (i + 1 < t.size() && t[i + 1] != U'"') {
          const char32_t f = t[++i];
          utf8::append(font, f >= U'A' && f <= U'Z' ? f - U'A' + U'a' : f);
        }
        if (i + 1 < t.size()) ++i;  // the closing quote
        if (font.find("bold") != std::string::npos) s.bold = true;
        if (font.find("italic") != std::string::npos || font.find("oblique") != std::string::npos)
          s.italic = true;
        break;
      }
      case U'K':
        // Passes over the six characters after the K, so "&KFF0000Hi" prints "Hi". The limit keeps
        // i inside the text when fewer follow.
        i = std::min(i + 6, t.size() - 1);
        break;
      default:
        break;  // &G, &U, &E and the like print nothing
    }
  }
  return out;
}

std::pair<std::string, std::string> hf_date_time(const Workbook& workbook, double unix_ms) {
  // Local wall-clock time, as the user expects on paper and as NOW() reads.
  double serial = 46302.5;
  // A negative or non-finite time keeps the fixed serial above. If localtime_r fails, the offset
  // stays 0 and the time reads as UTC.
  if (std::isfinite(unix_ms) && unix_ms >= 0) {
    const auto t = static_cast<std::time_t>(std::floor(unix_ms / 1000.0));
    std::tm local{};
    long offset = 0;
    if (localtime_r(&t, &local) != nullptr) offset = local.tm_gmtoff;
    // Milliseconds become days, and 25569 is the serial of 1 January 1970 in the 1900 system. With
    // unix_ms 43200000 and an offset of 3600 the serial is about 25569.5417, which is 1:00 PM.
    serial = unix_ms / 86400000.0 + 25569.0 + static_cast<double>(offset) / 86400.0;
  }
  // Serials of the 1904 system are 1462 days lower for the same day.
  if (workbook.date_system == cellwright_core::date::DateSystem::D1904) serial -= 1462;
  using cellwright_core::value::Value;
  return {display::value_text_as(workbook, Value::number(std::floor(serial)), "m/d/yyyy"),
          display::value_text_as(workbook, Value::number(serial), "h:mm AM/PM")};
}

}  // namespace cellwright_engine::cmd::print
