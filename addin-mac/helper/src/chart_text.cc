#include "plv_pptx_mac_helper/chart_text.h"

#include "plv_base/utf8.h"
#include "plv_pptx_mac_helper/ascii_json.h"

#include <algorithm>
#include <cstdint>

namespace plv_pptx_mac_helper::chart {
namespace {

void append_unit(std::string& out, std::uint32_t unit) {
  static const char* kHex = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Four hex digits at s[i..i+4), or -1.
int unit_at(std::string_view s, std::size_t i) {
  if (i + 4 > s.size()) return -1;
  int v = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    int h = hex_value(s[i + k]);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

}  // namespace

std::string vba_text(std::string_view text) {
  std::string out;
  append_vba_text(out, text);
  return out;
}

void append_vba_text(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // A run of printable ASCII other than the backslash goes as it is, in
    // one append: most labels are nothing else.
    std::size_t plain = i;
    while (plain < text.size() && text[plain] >= 0x20 && text[plain] < 0x7F && text[plain] != '\\')
      ++plain;
    if (plain > i) {
      out.append(text.data() + i, plain - i);
      i = plain;
      continue;
    }
    const char32_t c = plv_base::utf8::decode(text, i);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      continue;
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else if (c >= 0x10000) {
      const char32_t v = c - 0x10000;
      append_unit(out, 0xD800 + (v >> 10));
      append_unit(out, 0xDC00 + (v & 0x3FF));
    } else {
      append_unit(out, c);
    }
  }
}

std::string from_vba(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '\\' || i + 1 >= s.size()) {
      out += s[i++];
      continue;
    }
    const char n = s[i + 1];
    if (n == '\\') {
      out += '\\';
      i += 2;
    } else if (n == 't') {
      out += '\t';
      i += 2;
    } else if (n == 'n') {
      out += '\n';
      i += 2;
    } else if (n == 'u') {
      int u = unit_at(s, i + 2);
      if (u < 0) {
        out += s[i++];
        continue;
      }
      std::size_t used = 6;
      char32_t c = static_cast<char32_t>(u);
      if (u >= 0xD800 && u < 0xDC00 && i + 7 < s.size() && s[i + 6] == '\\' && s[i + 7] == 'u') {
        int low = unit_at(s, i + 8);
        if (low >= 0xDC00 && low < 0xE000) {
          c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
              (static_cast<char32_t>(low) - 0xDC00);
          used = 12;
        }
      }
      if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;  // a lone surrogate has no UTF-8 form
      plv_base::utf8::append(out, c);
      i += used;
    } else {
      out += s[i++];
    }
  }
  return out;
}

std::string clean_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_clean_utf8(out, text);
  return out;
}

void append_clean_utf8(std::string& out, std::string_view text) {
  // Runs without a byte to replace go in one append: the plan mode's log
  // writes every text the layout measures, most of them plain.
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\t' && c != '\x1F' && c != '\n') continue;
    out.append(text.substr(from, i - from));
    out += c == '\n' ? "\\n" : " ";
    from = i + 1;
  }
  out.append(text.substr(from));
}

std::string ascii_json(const plv_json::Value& value) {
  std::string text = plv_json::dump(value);
  const auto ascii = [](char ch) { return static_cast<unsigned char>(ch) < 0x80; };
  auto first_wide = std::find_if_not(text.begin(), text.end(), ascii);
  // The common document is all ASCII already: its text is the answer.
  if (first_wide == text.end()) return text;
  std::string out;
  out.reserve(text.size() + 16);
  std::size_t i = 0;
  while (i < text.size()) {
    if (ascii(text[i])) {
      // A run of ASCII bytes in one append.
      const auto end =
          std::find_if_not(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(), ascii);
      const auto stop = static_cast<std::size_t>(end - text.begin());
      out.append(text, i, stop - i);
      i = stop;
      continue;
    }
    // Non-ASCII bytes only occur inside strings, where an escape means the
    // same character.
    const char32_t c = plv_base::utf8::decode(text, i);
    if (c >= 0x10000) {
      const char32_t v = c - 0x10000;
      append_unit(out, 0xD800 + (v >> 10));
      append_unit(out, 0xDC00 + (v & 0x3FF));
    } else {
      append_unit(out, c);
    }
  }
  return out;
}

}  // namespace plv_pptx_mac_helper::chart
