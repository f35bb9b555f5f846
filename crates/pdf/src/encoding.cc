// The byte-level pieces of the file: numbers, dashes, colours, run-length encoding and
// strings.
#include <array>
#include <charconv>
#include <cmath>

#include "cellwright_pdf/pdf.h"
#include "plv_base/utf8.h"

namespace cellwright_pdf {

// Turns values into the bytes that PDF operators and strings hold. Numbers go through append_n, on
// which dash_values and rgb_op build, so rounding and range agree. For text, pdf_string decodes
// UTF-8, maps each character to one byte with win_ansi and escapes it; pdf_text_string hands plain
// ASCII to it and writes the rest as UTF-16 in hexadecimal. Nothing here keeps state between calls
// or reports an error: a number that is not finite becomes 0 or an empty dash list, an unmappable
// character a question mark.
void append_n(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += '0';
    return;
  }
  // The bound keeps v * 1000 within what llround can return.
  v = std::clamp(v, -10'000'000.0, 10'000'000.0);
  // Thousandths, halves away from zero; the whole part and the decimals come from the
  // one integer, so no exponent and no binary noise reach the file.
  const long long m = std::llround(v * 1000.0);
  // Tested after rounding, so -0.0004 writes "0" and not "-0".
  if (m == 0) {
    out += '0';
    return;
  }
  const unsigned long long a = m < 0 ? static_cast<unsigned long long>(-m) : m;
  if (m < 0) out += '-';
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, a / 1000);
  out.append(buf, r.ptr);
  unsigned frac = static_cast<unsigned>(a % 1000);
  if (frac == 0) return;
  char digits[4] = {'.', static_cast<char>('0' + frac / 100),
                    static_cast<char>('0' + frac / 10 % 10), static_cast<char>('0' + frac % 10)};
  // frac is not zero here, so the loop stops at a digit before it reaches the dot: -2.5 gives m =
  // -2500, frac = 500 and the text "-2.5".
  std::size_t len = 4;
  while (digits[len - 1] == '0') --len;
  out.append(digits, len);
}

std::string n(double v) {
  std::string out;
  append_n(out, v);
  return out;
}

// An empty result stands for a solid line, as stroke_head puts it between the brackets of the d
// operator. Entries past the eighth are ignored, even one that is not finite.
std::string dash_values(const std::vector<double>& dash) {
  const std::size_t count = std::min<std::size_t>(dash.size(), 8);
  bool any_positive = false;
  for (std::size_t i = 0; i < count; ++i) {
    if (!std::isfinite(dash[i])) return {};
    const double v = std::min(std::max(dash[i], 0.0), 10'000'000.0);
    // Rounds as append_n does, because PDF does not allow a dash array of zeros alone: {0.0004}
    // would print as "0", so it counts as no dash.
    if (std::llround(v * 1000.0) > 0) any_positive = true;
  }
  if (!any_positive) return {};
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) out += ' ';
    append_n(out, std::max(dash[i], 0.0));
  }
  return out;
}

// Red is the lowest byte: 0x0000FF gives "1 0 0 rg".
std::string rgb_op(Color color, bool stroke) {
  std::string out;
  for (int shift = 0; shift < 24; shift += 8) {
    append_n(out, static_cast<double>((color >> shift) & 0xFF) / 255.0);
    out += ' ';
  }
  out += stroke ? "RG" : "rg";
  return out;
}

std::string run_length(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 128 + 2);
  const std::size_t size = bytes.size();
  std::size_t i = 0;
  while (i < size) {
    if (i + 1 < size && bytes[i + 1] == bytes[i]) {
      std::size_t count = 2;
      while (count < 128 && i + count < size && bytes[i + count] == bytes[i]) ++count;
      // Counts 2 to 128 become 255 down to 129, which leaves 128 free as the end mark. "abbbc"
      // gives 0 a, 254 b, 0 c, 128.
      out += static_cast<char>(257 - count);
      out += bytes[i];
      i += count;
      continue;
    }
    // A literal segment ends before three equal bytes begin; a pair stays inside it.
    std::size_t len = 1;
    while (len < 128 && i + len < size) {
      const std::size_t j = i + len;
      if (j + 2 < size && bytes[j] == bytes[j + 1] && bytes[j] == bytes[j + 2]) break;
      ++len;
    }
    out += static_cast<char>(len - 1);
    out.append(bytes.substr(i, len));
    i += len;
  }
  out += static_cast<char>(128);
  return out;
}

std::uint8_t win_ansi(char32_t c) {
  if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return static_cast<std::uint8_t>(c);
  if (c == U'\t') return ' ';
  // Code page 1252's characters in 0x80..0x9F.
  static constexpr std::array<std::pair<char32_t, std::uint8_t>, 27> kHigh = {{
      {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85},
      {0x2020, 0x86}, {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A},
      {0x2039, 0x8B}, {0x0152, 0x8C}, {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92},
      {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97},
      {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B}, {0x0153, 0x9C},
      {0x017E, 0x9E}, {0x0178, 0x9F},
  }};
  for (const auto& [code, byte] : kHigh)
    if (code == c) return byte;
  return '?';
}

namespace {

void append_literal_byte(std::string& out, std::uint8_t b) {
  if (b == '(' || b == ')' || b == '\\') {
    out += '\\';
    out += static_cast<char>(b);
  } else if (b > 126) {
    // Three octal digits each time, so a digit that follows in the text is not read as part of the
    // escape: 0xE9 gives \351.
    out += '\\';
    out += static_cast<char>('0' + (b >> 6));
    out += static_cast<char>('0' + ((b >> 3) & 7));
    out += static_cast<char>('0' + (b & 7));
  } else {
    out += static_cast<char>(b);
  }
}

}  // namespace

std::string pdf_string(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '(';
  for (std::size_t pos = 0; pos < text.size();) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
      ++pos;
      append_literal_byte(out, win_ansi(b));
    } else {
      append_literal_byte(out, win_ansi(plv_base::utf8::decode(text, pos)));
    }
  }
  out += ')';
  return out;
}

std::string pdf_text_string(std::string_view text) {
  text = plv_base::utf8::prefix(text, 1024);
  bool ascii = true;
  // Bytes from 0x80 up fail one of the two tests whether char is signed or not. A tab or line feed
  // fails too, and so keeps its value in the UTF-16 form.
  for (const char c : text)
    if (c < 0x20 || c > 0x7E) ascii = false;
  if (ascii) return pdf_string(text);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "<FEFF";
  const auto unit = [&](std::uint32_t u) {
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(u >> shift) & 0xF];
  };
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = plv_base::utf8::decode(text, pos);
    if (c > 0xFFFF) {
      // Needs a surrogate pair: U+1F600 leaves v = 0xF600, written as D83D DE00.
      const std::uint32_t v = c - 0x10000;
      unit(0xD800 + (v >> 10));
      unit(0xDC00 + (v & 0x3FF));
    } else {
      unit(c);
    }
  }
  out += '>';
  return out;
}

}  // namespace cellwright_pdf
