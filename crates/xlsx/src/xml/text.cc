// UTF-8 and UTF-16 handling, the attribute-value readers and the writers' escapes.

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "cellwright_xlsx/xml.h"
#include "plv_base/utf8.h"

namespace cellwright_xlsx::xml {

namespace {

// Turns the raw bytes and strings of XML parts into typed values, and turns text back into escaped
// XML. On the way in, to_utf8 settles the encoding, the El accessors look up an attribute and pass
// it to the parse functions, and rich_text joins runs and undoes the _xHHHH_ escapes. On the way
// out, t_el applies encode_xstring and then esc, while esc_attr serves attribute values. The
// parsers report bad input as an empty optional and leave the default to the caller. No state is
// kept between calls.
bool is_hex(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Expects a character is_hex has accepted; anything else falls through to the last line and gives
// a meaningless number.
int hex_val(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  return static_cast<int>(c - 'A' + 10);
}

}  // namespace

// Cuts at the last colon, so "x:row" gives "row" and a name without a colon stays whole. Bytes
// that are not valid UTF-8 go through the lossy conversion, so the result can be compared and
// written as text.
std::string local(std::string_view qname) {
  std::size_t colon = qname.rfind(':');
  if (colon != std::string_view::npos) qname.remove_prefix(colon + 1);
  return plv_base::utf8::valid(qname) ? std::string(qname) : plv_base::utf8::lossy(qname);
}

namespace {
// Empty input is false, which is how a lone sign such as "+" gets rejected once its sign has been
// removed.
bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}
}  // namespace

std::optional<std::uint64_t> parse_u64(std::string_view text) {
  // Indices and counts are written as a few bare digits: up to 19 of them cannot overflow,
  // so they are read here without the trim and the library call the general case takes.
  if (!text.empty() && text.size() <= 19) {
    std::uint64_t v = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      v = v * 10 + static_cast<std::uint64_t>(text[i] - '0');
    // A stop before the end means a space, a sign or a stray character: " 7" and "+7" still
    // succeed below, "7a" fails there.
    if (i == text.size()) return v;
  }
  std::string_view s = plv_base::utf8::trim_white_space(text);
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (!all_digits(s)) return std::nullopt;
  std::uint64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // Values of 20 digits or more can exceed 64 bits; from_chars then reports out of range and the
  // result is empty instead of wrapped.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// Parses at 64 bits first so that 4294967296 is seen as too large and refused, not truncated to 0.
std::optional<std::uint32_t> parse_u32(std::string_view text) {
  auto v = parse_u64(text);
  if (!v || *v > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<std::uint32_t>(*v);
}

// Reads the magnitude as unsigned and applies the sign afterwards, because the lowest int64 has a
// magnitude one larger than the highest can hold.
std::optional<std::int64_t> parse_i64(std::string_view text) {
  std::string_view s = plv_base::utf8::trim_white_space(text);
  bool neg = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  if (!all_digits(s)) return std::nullopt;
  std::uint64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc()) return std::nullopt;
  if (neg) {
    if (v > 9223372036854775808ull) return std::nullopt;
    // Unsigned subtraction wraps with defined behaviour, so a magnitude of 9223372036854775808
    // becomes the lowest int64 without a signed overflow.
    return static_cast<std::int64_t>(0 - v);
  }
  if (v > 9223372036854775807ull) return std::nullopt;
  return static_cast<std::int64_t>(v);
}

namespace {

// Powers of ten a double holds exactly.
constexpr double kExactTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// A bare decimal of at most 15 digits ("-1234.56"), which most numbers of a sheet are: its
// digits make an integer below 2^53 and its fraction a power of ten up to 10^15, both exact
// in a double, so their one correctly rounded quotient is the nearest double to the text,
// as the general reader gives it. None for anything else.
std::optional<double> short_decimal(std::string_view s) {
  std::size_t i = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) ++i;
  std::uint64_t digits = 0;
  std::size_t count = 0, fraction = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++count)
    digits = digits * 10 + static_cast<std::uint64_t>(s[i] - '0');
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++count, ++fraction)
      digits = digits * 10 + static_cast<std::uint64_t>(s[i] - '0');
  }
  // The count test also covers the loops above: a long input may have wrapped digits, but it is
  // refused here before that value is used. It keeps fraction at 15 or less too, the last index of
  // kExactTens. "5." and ".5" pass, "." has no digit and does not.
  if (i != s.size() || count == 0 || count > 15) return std::nullopt;
  // For "-1234.56" digits is 123456 and fraction is 2, so this is 123456 / 100 = 1234.56, negated
  // on return.
  const double v = static_cast<double>(digits) / kExactTens[fraction];
  return negative ? -v : v;
}

}  // namespace

// Tries short_decimal on the untrimmed text, then falls back to a grammar check followed by
// from_chars. The check is needed because from_chars stops quietly at trailing characters and
// accepts words such as "inf" and "nan".
std::optional<double> parse_f64(std::string_view text) {
  if (std::optional<double> v = short_decimal(text)) return v;
  std::string_view s = plv_base::utf8::trim_white_space(text);
  // Optional sign, digits with an optional fraction, optional exponent; nothing else.
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t ed = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++ed;
    // An exponent mark needs digits after it: "1e" and "1e+" are refused, not read as 1.
    if (ed == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  const char* b = s.data();
  // from_chars takes a leading minus but not a plus. Reading *b is fine here, since at least one
  // digit was counted.
  if (*b == '+') ++b;
  double v = 0;
  auto r = std::from_chars(b, s.data() + s.size(), v);
  if (r.ptr != s.data() + s.size()) return std::nullopt;
  if (r.ec == std::errc::result_out_of_range) {
    // Overflow is not finite; underflow reads as zero of the right sign.
    bool neg = s[0] == '-';
    std::size_t e = s.find_first_of("eE");
    // The sign of the exponent tells the two range errors apart: "1e400" yields no value,
    // "-1e-400" yields -0.0.
    bool tiny = e != std::string_view::npos && e + 1 < s.size() && s[e + 1] == '-';
    if (!tiny) return std::nullopt;
    return neg ? -0.0 : 0.0;
  }
  if (r.ec != std::errc() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The match is case sensitive, so "True" yields no value, and the caller decides what that means.
std::optional<bool> parse_bool(std::string_view text) {
  std::string_view s = plv_base::utf8::trim_white_space(text);
  if (s == "1" || s == "t" || s == "true" || s == "on") return true;
  if (s == "0" || s == "f" || s == "false" || s == "off") return false;
  return std::nullopt;
}

// Scans in stored order, so the first of two equal names wins. The pointer refers into this
// element and must not outlive it or a change to its attributes.
const std::string* El::attr(std::string_view n) const {
  for (const auto& [k, v] : attrs)
    if (k == n) return &v;
  return nullptr;
}
// Looks at direct children, not deeper descendants, and returns the first match; the pointer has
// the same lifetime limits as that of attr.
const El* El::child(std::string_view n) const {
  for (const El& c : children)
    if (c.name == n) return &c;
  return nullptr;
}
// Null covers both a missing child and a child without a "val" attribute.
const std::string* El::child_val(std::string_view n) const {
  const El* c = child(n);
  return c ? c->attr("val") : nullptr;
}
// An absent attribute and an unreadable one both come back empty; a caller that must tell them
// apart has to use attr. The three readers below behave alike.
std::optional<std::uint32_t> El::attr_u32(std::string_view n) const {
  const std::string* a = attr(n);
  return a ? parse_u32(*a) : std::nullopt;
}
std::optional<std::int64_t> El::attr_i64(std::string_view n) const {
  const std::string* a = attr(n);
  return a ? parse_i64(*a) : std::nullopt;
}
std::optional<double> El::attr_f64(std::string_view n) const {
  const std::string* a = attr(n);
  return a ? parse_f64(*a) : std::nullopt;
}
std::optional<bool> El::attr_bool(std::string_view n) const {
  const std::string* a = attr(n);
  return a ? parse_bool(*a) : std::nullopt;
}

// A byte order mark decides the encoding and is removed. Without one, zero bytes in the first four
// reveal UTF-16, since markup starts with ASCII: 3C 00 3F 00 is little endian, 00 3C 00 3F big
// endian. Everything else is passed on as it is, without validation.
std::string to_utf8(std::span<const std::uint8_t> b) {
  const char* p = reinterpret_cast<const char*>(b.data());
  if (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
    return std::string(p + 3, b.size() - 3);
  bool le = false, be = false;
  std::size_t start = 0;
  if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    le = true, start = 2;
  } else if (b.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
    be = true, start = 2;
  } else if (b.size() >= 4 && b[1] == 0 && b[3] == 0 && b[0] != 0) {
    le = true;
  } else if (b.size() >= 4 && b[0] == 0 && b[2] == 0 && b[1] != 0) {
    be = true;
  }
  if (!le && !be) return std::string(p, b.size());
  std::string out;
  out.reserve(b.size() - start);
  // Reads two bytes, so the caller must make sure that i + 1 is in range.
  auto unit = [&](std::size_t i) -> char32_t {
    return le ? (b[i] | (b[i + 1] << 8)) : ((b[i] << 8) | b[i + 1]);
  };
  // The bound leaves out an odd last byte, which cannot form a unit.
  for (std::size_t i = start; i + 1 < b.size(); i += 2) {
    char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < b.size()) {
      char32_t v = unit(i + 2);
      if (v >= 0xDC00 && v <= 0xDFFF) {
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
        // extra step of 2 skips the low half.
        plv_base::utf8::append(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
        i += 2;
        continue;
      }
    }
    // A surrogate without its partner becomes U+FFFD; the unit after it is then read on its own.
    plv_base::utf8::append(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
  }
  return out;
}

namespace {
// Characters XML 1.0 does not allow even as numeric references, so the escapers leave them out to
// keep the output well formed.
bool dropped_char(char32_t c) {
  return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF;
}
}  // namespace

// For element content. Quotes stay raw, so attribute values need esc_attr.
std::string esc(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : plv_base::utf8::decode_all(text)) {
    if (dropped_char(c)) continue;
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        plv_base::utf8::append(out, c);
    }
  }
  return out;
}

std::string esc_attr(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : plv_base::utf8::decode_all(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      // A reader turns raw tabs and line breaks in an attribute value into spaces; as character
      // references they survive.
      case '\t':
        out += "&#9;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        if (!dropped_char(c)) plv_base::utf8::append(out, c);
    }
  }
  return out;
}

// The caller has already checked that ch[i] is '_'. Seven characters must be present, as in
// "_x0041_"; the x must be lower case, the hex digits may be either case.
bool looks_like_escape(const std::u32string& ch, std::size_t i) {
  if (i + 6 >= ch.size()) return false;
  if (ch[i + 1] != 'x' || ch[i + 6] != '_') return false;
  for (std::size_t k = i + 2; k <= i + 5; ++k)
    if (!is_hex(ch[k])) return false;
  return true;
}

std::string encode_xstring(std::string_view text) {
  std::u32string ch = plv_base::utf8::decode_all(text);
  std::string out;
  out.reserve(text.size());
  static const char* kHex = "0123456789ABCDEF";
  for (std::size_t i = 0; i < ch.size(); ++i) {
    char32_t c = ch[i];
    // A raw carriage return would come back as a line feed (every XML reader normalises line
    // ends), so it is escaped as Excel writes it. U+007F to U+009F are characters XML carries:
    // raw, as Excel writes them, since other readers show their escapes as text.
    if (c == '\t' || c == '\n') {
      out.push_back(static_cast<char>(c));
    } else if (c == '_' && looks_like_escape(ch, i)) {
      // Escapes just the underscore of text that happens to look like an escape: "_x0041_" is
      // written "_x005F_x0041_", which decode_xstring reads back as "_" followed by "x0041_".
      out += "_x005F_";
    } else if (c < 0x20 || c == 0xFFFE || c == 0xFFFF) {
      out += "_x";
      // Takes four hex digits from the top down, so U+000D gives "_x000D_". Four are enough
      // because the characters reaching this branch are at most 0xFFFF.
      for (int sh = 12; sh >= 0; sh -= 4) out.push_back(kHex[(c >> sh) & 0xF]);
      out.push_back('_');
    } else {
      plv_base::utf8::append(out, c);
    }
  }
  return out;
}

std::string decode_xstring(std::string_view text) {
  if (text.find("_x") == std::string_view::npos) return std::string(text);
  std::u32string ch = plv_base::utf8::decode_all(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < ch.size(); ++i) {
    if (ch[i] == '_' && looks_like_escape(ch, i)) {
      char32_t v = 0;
      for (std::size_t k = i + 2; k <= i + 5; ++k) v = (v << 4) | hex_val(ch[k]);
      // A surrogate value is no character of its own, so such an escape stays as literal text,
      // starting with its underscore below.
      if (!(v >= 0xD800 && v <= 0xDFFF)) {
        plv_base::utf8::append(out, v);
        // Together with the loop's own increment this passes all seven characters, so a decoded
        // "_" cannot begin another escape.
        i += 6;
        continue;
      }
    }
    plv_base::utf8::append(out, ch[i]);
  }
  return out;
}

std::string t_el(std::string_view text) {
  bool preserve = false;
  auto edge = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  // Readers may strip white space at the edges unless the element asks to preserve it. The test
  // uses the raw text, before any escaping.
  if (!text.empty() && (edge(text.front()) || edge(text.back()))) preserve = true;
  if (text.find('\n') != std::string_view::npos) preserve = true;
  // The order matters: encode_xstring first turns control characters into _xHHHH_, which esc would
  // otherwise drop. The escapes contain nothing that esc changes.
  std::string body = esc(encode_xstring(text));
  return preserve ? "<t xml:space=\"preserve\">" + body + "</t>" : "<t>" + body + "</t>";
}

// Takes text from direct "t" children and from "t" inside "r" runs, in document order, and ignores
// other children. Decoding happens once, on the joined string.
std::string rich_text(const El& el) {
  std::string s;
  for (const El& c : el.children) {
    if (c.name == "t") {
      s += c.text;
    } else if (c.name == "r") {
      for (const El& t : c.children)
        if (t.name == "t") s += t.text;
    }
  }
  return decode_xstring(s);
}

}  // namespace cellwright_xlsx::xml
