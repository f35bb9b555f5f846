/*
 * Writes indented JSON text and reads JSON through a pull parser that builds no tree. The writer
 * appends to out_ and keeps one flag per open container in any_, which decides commas and line
 * breaks. The reader moves pos_ over text_: peek() classifies the next value, a read or skip call
 * consumes it, and containers go through enter, a loop of next_key or next_element, then leave.
 * Failures latch the first error and travel up as false or -1. The free functions at the end build
 * enum and record reading on top of these calls.
 */
#include "cellwright_core/json.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include "plv_base/number_text.h"
#include "plv_base/utf8.h"

namespace cellwright_core::json {

std::string Error::text() const {
  if (!has_position) return message;
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

// Scans brackets without parsing and returns the offset of the first one that nests deeper than
// max_depth. With max_depth 1, "[[1]]" gives 1, the second bracket. Kinds of bracket are not
// matched against each other, and a closer at depth 0 is ignored, so a nullopt says nothing about
// whether the text is well formed.
std::optional<std::size_t> too_deep_at(std::string_view text, std::size_t max_depth) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        // Steps over the escaped character, so that \" does not end the string and brackets after
        // it are still seen as string content.
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// Writer

namespace {

// Copies s in runs: bytes that need no change are left pending from run up to i and appended in
// one go when an escape or the end is reached. Every branch that emits something must therefore
// flush the run first and then move run past the byte it replaced.
void append_escaped(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t run = 0;  // start of the bytes that need no escape
  const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = bytes[i];
    if (c >= 0x80) {
      // Text that is not UTF-8 would make the file unreadable: such bytes become U+FFFD.
      const plv_base::utf8::Decoded d = plv_base::utf8::decode_at(s, i);
      if (d.valid) {
        // The loop's own ++i adds the last step, so a three-byte character advances i by 2 here.
        // The bytes stay in the pending run.
        i += d.size - 1;
        continue;
      }
      out.append(s.data() + run, i - run);
      out.append("\xEF\xBF\xBD");
      // Only one byte is replaced, and decoding starts again at the next one, so two stray bytes
      // in a row give two replacement characters.
      run = i + 1;
      continue;
    }
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '\t':
        out.append("\\t");
        break;
      case '\b':
        out.append("\\b");
        break;
      case '\f':
        out.append("\\f");
        break;
      default:
        out.append("\\u00");
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
    }
  }
  out.append(s.data() + run, s.size() - run);
  out.push_back('"');
}

}  // namespace

std::string format_f64(double x) {
  // JSON has no spelling for NaN or infinity, so both become null.
  if (!std::isfinite(x)) return "null";
  return plv_base::number_text::shortest_with_point(x);
}

std::string format_f32(float x) {
  if (!std::isfinite(x)) return "null";
  return plv_base::number_text::shortest_with_point(x);
}

void Writer::newline_indent(std::size_t depth) {
  out_.push_back('\n');
  out_.append(2 * depth, ' ');
}

// Runs before each key and each value and writes the separator that belongs there. A value after a
// key stays on the key's line, a value at top level gets nothing, and an array element or a key
// gets a comma if its container already has a member, then a new line indented by two spaces per
// open container.
void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (any_.empty()) return;
  if (any_.back()) out_.push_back(',');
  any_.back() = true;
  newline_indent(any_.size());
}

void Writer::begin_object() {
  before_value();
  out_.push_back('{');
  any_.push_back(false);
}

void Writer::end_object() {
  // The flag is popped before indenting, so the brace lines up with the line that opened the
  // object. An object without members skips the line break and comes out as {}.
  const bool any = any_.back();
  any_.pop_back();
  if (any) newline_indent(any_.size());
  out_.push_back('}');
}

void Writer::begin_array() {
  before_value();
  out_.push_back('[');
  any_.push_back(false);
}

void Writer::end_array() {
  const bool any = any_.back();
  any_.pop_back();
  if (any) newline_indent(any_.size());
  out_.push_back(']');
}

void Writer::key(std::string_view k) {
  // The separator is written for the key, not for its value. Setting after_key_ below makes the
  // next before_value() write nothing, so key() must be followed by exactly one value or
  // container.
  before_value();
  append_escaped(out_, k);
  out_.append(": ");
  after_key_ = true;
}

void Writer::null() {
  before_value();
  out_.append("null");
}

void Writer::boolean(bool b) {
  before_value();
  out_.append(b ? "true" : "false");
}

void Writer::uint(std::uint64_t n) {
  before_value();
  // The longest 64-bit number takes 20 characters, sign included, so to_chars cannot run out of
  // room. It adds no terminator, hence the append up to res.ptr.
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, n);
  out_.append(buf, res.ptr);
}

void Writer::sint(std::int64_t n) {
  before_value();
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, n);
  out_.append(buf, res.ptr);
}

void Writer::f64(double x) {
  before_value();
  if (!std::isfinite(x)) {
    out_.append("null");
    return;
  }
  out_ += plv_base::number_text::shortest_with_point(x);
}

void Writer::f32(float x) {
  before_value();
  if (!std::isfinite(x)) {
    out_.append("null");
    return;
  }
  out_ += plv_base::number_text::shortest_with_point(x);
}

void Writer::string(std::string_view s) {
  before_value();
  append_escaped(out_, s);
}

// ---------------------------------------------------------------------------------------
// Reader

namespace {

bool is_ws(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// The text Debug formatting gives a string: quoted, with quotes, backslashes and control
// characters escaped.
std::string debug_quote(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case 0:
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          static constexpr char kHex[] = "0123456789abcdef";
          out += "\\u{";
          if (c >= 16) out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 15]);
          out += "}";
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out += "\"";
  return out;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Reader::Reader(std::string_view text, int max_depth) : text_(text), max_depth_(max_depth) {
  // first_ holds one entry per open container, so reserving for the depth limit avoids
  // reallocation while parsing.
  first_.reserve(static_cast<std::size_t>(max_depth) + 1);
}

void Reader::set_error(std::string message, std::size_t offset) {
  // The first error wins. Callers may report again while unwinding without hiding the original
  // cause.
  if (failed_) return;
  failed_ = true;
  if (offset > text_.size()) offset = text_.size();
  // Line and column are worked out only on failure, by rescanning from the start, so normal
  // parsing carries no line counter. Lines count from 1 and the column is the number of bytes, not
  // characters, between the line start and offset.
  std::size_t line = 1, line_start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text_[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  error_.message = std::move(message);
  error_.line = line;
  error_.column = offset - line_start;
}

bool Reader::fail(std::string message) {
  // The position is that of the bytes already consumed, which suits errors found after reading a
  // token.
  set_error(std::move(message), pos_);
  return false;
}

bool Reader::fail_peek(std::string message) {
  // Counts the byte being looked at as well, so the column points at it. For "[x", a failure on x
  // with pos_ 1 reports column 2. At the end of the text there is no such byte and pos_ is used as
  // it is.
  set_error(std::move(message), pos_ < text_.size() ? pos_ + 1 : pos_);
  return false;
}

void Reader::skip_ws() {
  while (pos_ < text_.size() && is_ws(text_[pos_])) ++pos_;
}

bool Reader::colon_if_pending() {
  // next_key() stops right after the key and leaves the colon to be consumed here, on the first
  // peek() at the value. Value readers must therefore start with peek(), or they would meet the
  // colon itself.
  if (!pending_colon_) return true;
  pending_colon_ = false;
  skip_ws();
  if (pos_ >= text_.size()) return fail_peek("EOF while parsing an object");
  if (text_[pos_] != ':') return fail_peek("expected `:`");
  ++pos_;
  return true;
}

Tok Reader::peek() {
  // Other stands both for an unexpected byte and for a failed reader, so callers that report an
  // error on Other rely on set_error() keeping the earlier one.
  if (failed_) return Tok::Other;
  if (!colon_if_pending()) return Tok::Other;
  skip_ws();
  if (pos_ >= text_.size()) return Tok::Eof;
  // Only the first byte is examined and it is not consumed; repeated calls give the same answer. A
  // token of True does not yet mean that the text spells true, which parse_ident() checks.
  switch (text_[pos_]) {
    case 'n':
      return Tok::Null;
    case 't':
      return Tok::True;
    case 'f':
      return Tok::False;
    case '"':
      return Tok::String;
    case '{':
      return Tok::Object;
    case '[':
      return Tok::Array;
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
      return Tok::Number;
    default:
      return Tok::Other;
  }
}

// Matches the rest of a literal whose first letter the caller has already consumed. It does not
// look at what follows: in "nullx" the x is left for the next structural check to reject.
bool Reader::parse_ident(std::string_view rest) {
  for (char c : rest) {
    if (pos_ >= text_.size()) return fail_peek("EOF while parsing a value");
    if (text_[pos_] != c) return fail_peek("expected ident");
    ++pos_;
  }
  return true;
}

std::string Reader::describe(const Number& n) const {
  switch (n.kind) {
    case Number::U:
      return "integer `" + std::to_string(n.u) + "`";
    case Number::I:
      return "integer `" + std::to_string(n.i) + "`";
    case Number::F:
      return "floating point `" + format_f64(n.f) + "`";
  }
  return {};
}

// Reports a value of the wrong type and returns false in every case. Scalars are parsed first, so
// that the message can quote them and a malformed one yields its own syntax error instead. Reading
// "abc" where a boolean is wanted gives: invalid type: string "abc", expected a boolean. Objects
// and arrays are named but not entered.
bool Reader::invalid_type(std::string_view expected) {
  if (failed_) return false;
  const Tok t = peek();
  if (failed_) return false;
  std::string found;
  switch (t) {
    case Tok::Null:
      ++pos_;
      if (!parse_ident("ull")) return false;
      found = "null";
      break;
    case Tok::True:
      ++pos_;
      if (!parse_ident("rue")) return false;
      found = "boolean `true`";
      break;
    case Tok::False:
      ++pos_;
      if (!parse_ident("alse")) return false;
      found = "boolean `false`";
      break;
    case Tok::Number: {
      Number n;
      if (!parse_number(n)) return false;
      found = describe(n);
      break;
    }
    case Tok::String: {
      std::string_view s;
      if (!parse_string(s, true)) return false;
      found = "string " + debug_quote(s);
      break;
    }
    case Tok::Object:
      found = "map";
      break;
    case Tok::Array:
      found = "sequence";
      break;
    case Tok::Eof:
      return fail_peek("EOF while parsing a value");
    case Tok::Other:
      return fail_peek("expected value");
  }
  return fail("invalid type: " + found + ", expected " + std::string(expected));
}

bool Reader::invalid_value(std::string_view found, std::string_view expected) {
  return fail("invalid value: " + std::string(found) + ", expected " + std::string(expected));
}

bool Reader::parse_number(Number& n) {
  const std::size_t start = pos_;
  bool neg = false;
  // Reads text_[pos_] without a bounds check: callers must have seen Tok::Number from peek(),
  // which guarantees a minus or a digit here.
  if (text_[pos_] == '-') {
    neg = true;
    ++pos_;
  }
  if (pos_ >= text_.size()) return fail_peek("EOF while parsing a value");
  const char first = text_[pos_];
  if (first < '0' || first > '9') return fail_peek("invalid number");
  bool overflow = false;
  std::uint64_t mag = 0;
  if (first == '0') {
    ++pos_;
    // A leading zero may not be followed by another digit, so 0 and 0.5 pass and 01 fails.
    if (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9')
      return fail_peek("invalid number");
  } else {
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      const unsigned d = static_cast<unsigned>(text_[pos_] - '0');
      // True exactly when mag * 10 + d would exceed 64 bits. With mag 1844674407370955161, the
      // digit 5 still fits and gives the maximum, while 6 overflows. Digits go on being consumed
      // after that, and the number is read as a double instead.
      if (mag > (std::numeric_limits<std::uint64_t>::max() - d) / 10) overflow = true;
      if (!overflow) mag = mag * 10 + d;
      ++pos_;
    }
  }
  bool is_float = overflow;
  if (pos_ < text_.size() && text_[pos_] == '.') {
    is_float = true;
    ++pos_;
    if (pos_ >= text_.size()) return fail_peek("EOF while parsing a value");
    if (text_[pos_] < '0' || text_[pos_] > '9') return fail_peek("invalid number");
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
  }
  if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    is_float = true;
    ++pos_;
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    if (pos_ >= text_.size()) return fail_peek("EOF while parsing a value");
    if (text_[pos_] < '0' || text_[pos_] > '9') return fail_peek("invalid number");
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
  }
  if (!is_float) {
    if (!neg) {
      n.kind = Number::U;
      n.u = mag;
      return true;
    }
    // The negative range reaches one further than the positive, so a magnitude of 2^63 is still an
    // integer. Anything larger falls through to the double conversion.
    if (mag <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1) {
      n.kind = Number::I;
      // Negating in unsigned arithmetic avoids signed overflow for 2^63, which has no positive
      // int64 counterpart.
      n.i = mag == 0 ? 0 : static_cast<std::int64_t>(0 - mag);
      if (mag == 0) {
        n.kind = Number::F;  // -0 is a float, as it cannot be told from 0 otherwise
        n.f = -0.0;
      }
      return true;
    }
  }
  double d = 0;
  // Converts again from the first character, sign included, as mag holds neither fraction nor
  // exponent. The scan above has already enforced the JSON grammar, so from_chars sees only text
  // that passed it.
  const auto res = std::from_chars(text_.data() + start, text_.data() + pos_, d);
  if (res.ec == std::errc::result_out_of_range) {
    // Underflow reads as zero; overflow has no value.
    const std::string_view digits = text_.substr(start, pos_ - start);
    // from_chars reports overflow and underflow with the same code, so the sign of the exponent
    // decides: 1e-400 gives 0, -1e-400 gives -0, and 1e400 fails.
    const std::size_t e = digits.find_first_of("eE");
    if (e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-') {
      d = neg ? -0.0 : 0.0;
    } else {
      return fail("number out of range");
    }
  } else if (res.ec != std::errc() || !std::isfinite(d)) {
    return fail("number out of range");
  }
  n.kind = Number::F;
  n.f = d;
  return true;
}

// Parses a string whose opening quote is at pos_. Without escapes, out is a slice of text_ and
// nothing is copied; with escapes it points into scratch_, which the next call with keep set
// overwrites. With keep false the string is only checked, and out is not meant to be used.
bool Reader::parse_string(std::string_view& out, bool keep) {
  ++pos_;  // the opening quote
  const std::size_t start = pos_;
  bool escaped = false;
  const unsigned char* base = reinterpret_cast<const unsigned char*>(text_.data());
  if (keep) scratch_.clear();
  // Start of the literal bytes not yet copied to scratch_. For a\nb the escape copies "a" and
  // pushes the line feed, run moves to b, and the closing quote appends "b".
  std::size_t run = start;
  for (;;) {
    // Fast scan over plain ASCII.
    while (pos_ < text_.size()) {
      const unsigned char c = base[pos_];
      if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
      ++pos_;
    }
    if (pos_ >= text_.size()) return fail("EOF while parsing a string");
    const unsigned char c = base[pos_];
    if (c == '"') {
      if (!escaped) {
        out = text_.substr(start, pos_ - start);
      } else {
        if (keep) scratch_.append(text_.data() + run, pos_ - run);
        out = scratch_;
      }
      ++pos_;
      return true;
    }
    if (c >= 0x80) {
      const plv_base::utf8::Decoded d = plv_base::utf8::decode_at(text_, pos_);
      if (!d.valid) {
        ++pos_;
        return fail("invalid unicode code point");
      }
      // A valid sequence stays part of the current run, so it is copied unchanged with its
      // neighbours.
      pos_ += d.size;
      continue;
    }
    if (c < 0x20) {
      ++pos_;
      return fail("control character (\\u0000-\\u001F) found while parsing a string");
    }
    // A backslash.
    if (!escaped) {
      escaped = true;
      // The first escape ends the zero-copy case: everything since the opening quote moves to
      // scratch_. Later escapes append only what came after the previous one.
      if (keep) scratch_.assign(text_.data() + start, pos_ - start);
    } else if (keep) {
      scratch_.append(text_.data() + run, pos_ - run);
    }
    ++pos_;
    if (pos_ >= text_.size()) return fail("EOF while parsing a string");
    const char e = text_[pos_++];
    switch (e) {
      case '"':
      case '\\':
      case '/':
        if (keep) scratch_.push_back(e);
        break;
      case 'b':
        if (keep) scratch_.push_back('\b');
        break;
      case 'f':
        if (keep) scratch_.push_back('\f');
        break;
      case 'n':
        if (keep) scratch_.push_back('\n');
        break;
      case 'r':
        if (keep) scratch_.push_back('\r');
        break;
      case 't':
        if (keep) scratch_.push_back('\t');
        break;
      case 'u': {
        // Reads exactly four hex digits, each shifting the value left by four bits, so 00e9 gives
        // 0xE9.
        auto hex4 = [&](std::uint32_t& v) {
          v = 0;
          for (int k = 0; k < 4; ++k) {
            if (pos_ >= text_.size()) return fail("EOF while parsing a string");
            const int h = hex_digit(text_[pos_]);
            ++pos_;
            if (h < 0) return fail("invalid escape");
            v = (v << 4) | static_cast<std::uint32_t>(h);
          }
          return true;
        };
        std::uint32_t cp = 0;
        if (!hex4(cp)) return false;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("lone leading surrogate in hex escape");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (pos_ + 1 >= text_.size() || text_[pos_] != '\\' || text_[pos_ + 1] != 'u') {
            if (pos_ < text_.size()) ++pos_;
            return fail("unexpected end of hex escape");
          }
          pos_ += 2;
          std::uint32_t lo = 0;
          if (!hex4(lo)) return false;
          if (lo < 0xDC00 || lo > 0xDFFF) return fail("lone leading surrogate in hex escape");
          cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
        }
        if (keep) plv_base::utf8::append(scratch_, cp);
        break;
      }
      default:
        return fail("invalid escape");
    }
    // Plain bytes after the escape start a new run. Without this the escape sequence itself would
    // be copied as text.
    run = pos_;
  }
}

bool Reader::read_bool(bool& out) {
  const Tok t = peek();
  if (t == Tok::True) {
    ++pos_;
    // out is set before the rest of the word is checked, so it may have changed even when false is
    // returned.
    out = true;
    return parse_ident("rue");
  }
  if (t == Tok::False) {
    ++pos_;
    out = false;
    return parse_ident("alse");
  }
  return invalid_type("a boolean");
}

bool Reader::read_uint(std::uint64_t& out, std::uint64_t max, std::string_view expected) {
  // After an earlier failure peek() returns Other, and invalid_type() then returns false without
  // touching the error. The other typed readers depend on the same path.
  if (peek() != Tok::Number) return invalid_type(expected);
  Number n;
  if (!parse_number(n)) return false;
  // Anything that parse_number() made a double is refused, even when it is whole: 1.0, 1e3, -0 and
  // integers beyond 64 bits.
  if (n.kind == Number::F)
    return fail("invalid type: " + describe(n) + ", expected " + std::string(expected));
  if (n.kind == Number::I || n.u > max) return invalid_value(describe(n), expected);
  out = n.u;
  return true;
}

bool Reader::read_int(std::int64_t& out, std::int64_t min, std::int64_t max,
                      std::string_view expected) {
  if (peek() != Tok::Number) return invalid_type(expected);
  Number n;
  if (!parse_number(n)) return false;
  if (n.kind == Number::F)
    return fail("invalid type: " + describe(n) + ", expected " + std::string(expected));
  if (n.kind == Number::U) {
    // max must not be negative, because the cast would turn it into a huge limit. min is tested
    // only for negative input, so it is expected to be zero or less.
    if (n.u > static_cast<std::uint64_t>(max)) return invalid_value(describe(n), expected);
    out = static_cast<std::int64_t>(n.u);
    return true;
  }
  if (n.i < min || n.i > max) return invalid_value(describe(n), expected);
  out = n.i;
  return true;
}

bool Reader::read_f64(double& out, std::string_view expected) {
  if (peek() != Tok::Number) return invalid_type(expected);
  Number n;
  if (!parse_number(n)) return false;
  switch (n.kind) {
    case Number::U:
      // Integers are accepted where a double is wanted. Beyond 2^53 they may be rounded to the
      // nearest double.
      out = static_cast<double>(n.u);
      break;
    case Number::I:
      out = static_cast<double>(n.i);
      break;
    case Number::F:
      out = n.f;
      break;
  }
  return true;
}

bool Reader::read_f32(float& out) {
  double d = 0;
  // Reads through a double, then narrows, so the value is rounded to float precision.
  if (!read_f64(d, "f32")) return false;
  out = static_cast<float>(d);
  return true;
}

// The view may point into scratch_ and is good only until the next key or string is read.
// read_string() copies it for callers that need to keep it.
bool Reader::read_string_view(std::string_view& out) {
  if (peek() != Tok::String) return invalid_type("a string");
  return parse_string(out, true);
}

bool Reader::read_string(std::string& out) {
  std::string_view v;
  if (!read_string_view(v)) return false;
  out.assign(v);
  return true;
}

bool Reader::take_null() {
  // False can mean that the next value is not null, with no error set, or that the reader failed.
  // Callers must check the type first or look at the error state to tell these apart.
  if (peek() != Tok::Null) return false;
  ++pos_;
  return parse_ident("ull");
}

// Consumes one whole value and discards it, yet still checks its syntax, so malformed content
// under an ignored key is an error.
bool Reader::skip() {
  switch (peek()) {
    case Tok::Null:
      ++pos_;
      return parse_ident("ull");
    case Tok::True:
      ++pos_;
      return parse_ident("rue");
    case Tok::False:
      ++pos_;
      return parse_ident("alse");
    case Tok::Number: {
      Number n;
      return parse_number(n);
    }
    case Tok::String: {
      std::string_view s;
      return parse_string(s, false);
    }
    case Tok::Object:
    case Tok::Array:
      return skip_container();
    case Tok::Eof:
      return fail_peek("EOF while parsing a value");
    case Tok::Other:
      if (failed_) return false;
      return fail_peek("expected value");
  }
  return false;
}

// Iterative over the nesting so that deep input cannot exhaust the stack.
bool Reader::skip_container() {
  // Entering a container raises depth_ and leaving it lowers it, so the value is complete once
  // depth_ is back at base. For [1,{}] the outer loop enters the array, skips 1 and enters the
  // object; the inner loop then closes both and returns.
  const int base = depth_;
  for (;;) {
    const Tok t = peek();
    if (failed_) return false;
    if (t == Tok::Object) {
      if (!enter_object()) return false;
    } else if (t == Tok::Array) {
      if (!enter_array()) return false;
    } else {
      // Only scalars and errors reach this call, so skip() does not come back into
      // skip_container() and the call depth stays constant.
      if (!skip()) return false;
    }
    // Close every container that ends here, then step to the next value.
    for (;;) {
      if (depth_ == base) return true;
      // Each entry of first_ has two bits: 1 means no member has been read yet, 2 marks an object.
      // The second lets this loop pick the right closer.
      const bool in_object = first_.back() & 2;
      if (in_object) {
        std::string_view key;
        const int more = next_key(key);
        if (more < 0) return false;
        if (more == 1) break;
        if (!leave_object()) return false;
      } else {
        const int more = next_element();
        if (more < 0) return false;
        if (more == 1) break;
        if (!leave_array()) return false;
      }
    }
  }
}

bool Reader::enter_object() {
  // Checked before anything is consumed or pushed. With a limit of 2, [[1]] is accepted and a
  // third opening bracket fails. The caller must have seen Tok::Object, as the brace is stepped
  // over unchecked.
  if (depth_ >= max_depth_) return fail_peek("recursion limit exceeded");
  ++depth_;
  ++pos_;
  first_.push_back(1 | 2);
  return true;
}

// Steps to the next member: 1 with its key, 0 at the closing brace, -1 on failure. The brace is
// not consumed, so 0 must be followed by leave_object(). After 1, the value has to be read or
// skipped before the next call.
int Reader::next_key(std::string_view& key) {
  if (failed_) return -1;
  skip_ws();
  const bool first = first_.back() & 1;
  // The comma operator matters: fail_peek() returns false, which alone would convert to 0 and look
  // like a normal end of the object.
  if (pos_ >= text_.size()) return fail_peek("EOF while parsing an object"), -1;
  char c = text_[pos_];
  if (c == '}') return 0;
  if (!first) {
    if (c != ',') return fail_peek("expected `,` or `}`"), -1;
    ++pos_;
    skip_ws();
    if (pos_ >= text_.size()) return fail_peek("EOF while parsing a value"), -1;
    c = text_[pos_];
    if (c == '}') return fail_peek("trailing comma"), -1;
  }
  if (c != '"') return fail_peek("key must be a string"), -1;
  // Clears bit 1 and keeps the object mark, taking the entry from 3 to 2. From now on a comma is
  // required before the next key.
  first_.back() &= static_cast<std::uint8_t>(~1u);
  if (!parse_string(key, true)) return -1;
  pending_colon_ = true;
  return 1;
}

bool Reader::leave_object() {
  if (failed_) return false;
  skip_ws();
  if (pos_ >= text_.size()) return fail_peek("EOF while parsing an object");
  if (text_[pos_] != '}') return fail_peek("expected `,` or `}`");
  ++pos_;
  --depth_;
  first_.pop_back();
  return true;
}

bool Reader::enter_array() {
  if (depth_ >= max_depth_) return fail_peek("recursion limit exceeded");
  ++depth_;
  ++pos_;
  first_.push_back(1);
  return true;
}

// Same protocol as next_key(): 1 means an element follows, 0 that the closing bracket is next but
// not consumed, -1 that reading failed. The element itself is not examined, only the separator
// before it.
int Reader::next_element() {
  if (failed_) return -1;
  skip_ws();
  const bool first = first_.back() & 1;
  if (pos_ >= text_.size()) return fail_peek("EOF while parsing a list"), -1;
  const char c = text_[pos_];
  if (c == ']') return 0;
  if (!first) {
    if (c != ',') return fail_peek("expected `,` or `]`"), -1;
    ++pos_;
    skip_ws();
    if (pos_ >= text_.size()) return fail_peek("EOF while parsing a value"), -1;
    if (text_[pos_] == ']') return fail_peek("trailing comma"), -1;
  }
  first_.back() &= static_cast<std::uint8_t>(~1u);
  return 1;
}

bool Reader::leave_array() {
  if (failed_) return false;
  skip_ws();
  if (pos_ >= text_.size()) return fail_peek("EOF while parsing a list");
  const char c = text_[pos_];
  if (c == ']') {
    ++pos_;
    --depth_;
    first_.pop_back();
    return true;
  }
  // Reached when a caller has taken a fixed number of elements without asking next_element()
  // again. A comma here means either surplus elements or a trailing comma, and the two get
  // different messages.
  if (c == ',') {
    ++pos_;
    skip_ws();
    if (pos_ < text_.size() && text_[pos_] == ']') return fail_peek("trailing comma");
    return fail_peek("trailing characters");
  }
  return fail_peek("expected `,` or `]`");
}

bool Reader::close_single_key_object() {
  if (failed_) return false;
  skip_ws();
  if (pos_ >= text_.size()) return fail("EOF while parsing an object");
  // Called after the payload of a one-key object, so a comma introducing a second key is refused
  // as well.
  if (text_[pos_] != '}') return fail("expected value");
  ++pos_;
  --depth_;
  first_.pop_back();
  return true;
}

std::size_t Reader::mark() {
  // peek() consumes a pending colon and the whitespace before the value. Otherwise the saved
  // offset would lie before the colon, and a later rewind would meet it where a value should
  // start.
  peek();
  return pos_;
}

// Restores the position only, not depth_, first_ or pending_colon_. Jumps are valid only between
// two points at the same nesting level where no colon is pending.
void Reader::rewind(std::size_t offset) { pos_ = offset; }

// Must be called after the top-level value: the read functions stop at its end, and only this step
// rejects text that follows. Trailing whitespace is allowed.
bool Reader::finish() {
  if (failed_) return false;
  skip_ws();
  if (pos_ < text_.size()) return fail_peek("trailing characters");
  return true;
}

// ---------------------------------------------------------------------------------------
// Shared record rules

std::string expected_names(std::span<const std::string_view> names) {
  // The wording depends on the count: `a`, then `a` or `b`, and from three names on: one of `a`,
  // `b`, `c`.
  if (names.empty()) return "there are no variants";
  if (names.size() == 1) return "`" + std::string(names[0]) + "`";
  if (names.size() == 2)
    return "`" + std::string(names[0]) + "` or `" + std::string(names[1]) + "`";
  std::string out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += "`";
    out += names[i];
    out += "`";
  }
  return out;
}

std::string unknown_variant(std::string_view name, std::span<const std::string_view> names) {
  return "unknown variant `" + std::string(name) + "`, expected " + expected_names(names);
}

namespace {
bool find_name(std::span<const std::string_view> names, std::string_view name, std::size_t& out) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) {
      out = i;
      return true;
    }
  }
  return false;
}
}  // namespace

// Accepts a variant as a bare string or as an object with the variant as its key, and sets out to
// the index in names. When payload comes back true the object is still open: the caller must read
// the value and then call finish_variant().
bool read_variant_tag(Reader& r, std::span<const std::string_view> names, std::size_t& out,
                      bool& payload) {
  const Tok t = r.peek();
  if (t == Tok::String) {
    std::string_view name;
    if (!r.read_string_view(name)) return false;
    if (!find_name(names, name, out)) return r.fail(unknown_variant(name, names));
    payload = false;
    return true;
  }
  if (t == Tok::Object) {
    if (!r.enter_object()) return false;
    std::string_view name;
    const int more = r.next_key(name);
    if (more < 0) return false;
    // An empty object names no variant.
    if (more == 0) return r.fail_peek("expected value");
    if (!find_name(names, name, out)) return r.fail(unknown_variant(name, names));
    payload = true;
    return true;
  }
  if (t == Tok::Eof) return r.fail_peek("EOF while parsing a value");
  if (!r.ok()) return false;
  return r.fail_peek("expected value");
}

bool finish_variant(Reader& r) { return r.close_single_key_object(); }

bool read_unit_payload(Reader& r) {
  if (r.peek() == Tok::Null) return r.take_null();
  return r.invalid_type("unit");
}

// Treats "D1904" and {"D1904": null} alike, since a variant without data may carry an explicit
// null.
bool read_unit_enum(Reader& r, std::span<const std::string_view> names, std::size_t& out) {
  bool payload = false;
  if (!read_variant_tag(r, names, out, payload)) return false;
  if (!payload) return true;
  return read_unit_payload(r) && finish_variant(r);
}

bool read_string_list(Reader& r, std::vector<std::string>& out) {
  return read_list(r, out, [](Reader& rr, std::string& s) { return rr.read_string(s); });
}

// Converts an object key to a number, as JSON keys are always strings. Leading zeros pass, so 007
// gives 7, and -0 gives 0, but any other negative key is out of range. The error position is where
// the reader stands, just after the key.
bool parse_number_key(Reader& r, std::string_view key, std::uint64_t max, std::string_view expected,
                      std::uint64_t& out) {
  if (key.empty() || !((key[0] >= '0' && key[0] <= '9') || key[0] == '-')) {
    return r.fail("invalid value: expected key to be a number in quotes");
  }
  std::size_t i = key[0] == '-' ? 1 : 0;
  if (i == key.size()) return r.fail("invalid value: expected key to be a number in quotes");
  bool overflow = false;
  std::uint64_t v = 0;
  for (; i < key.size(); ++i) {
    const char c = key[i];
    if (c < '0' || c > '9') return r.fail("invalid value: expected key to be a number in quotes");
    const unsigned d = static_cast<unsigned>(c - '0');
    if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) overflow = true;
    if (!overflow) v = v * 10 + d;
  }
  if (key[0] == '-') {
    if (v == 0) {
      out = 0;
      return true;
    }
    return r.invalid_value("integer `" + std::string(key) + "`", expected);
  }
  if (overflow || v > max) return r.invalid_value("integer `" + std::string(key) + "`", expected);
  out = v;
  return true;
}

// Reads a record either as an object matched by key or as an array in the order of fields. The
// callback receives the index of the field and must consume exactly its value, storing it through
// context.
bool read_struct_with(Reader& r, std::string_view name, std::span<const FieldSpec> fields,
                      bool (*read)(void* context, std::size_t i), void* context, bool variant) {
  const std::string kind = variant ? "struct variant " : "struct ";
  const Tok t = r.peek();
  if (t == Tok::Object) {
    if (!r.enter_object()) return false;
    // One bit per field, so fields may hold at most 64 entries.
    std::uint64_t seen = 0;
    for (;;) {
      std::string_view key;
      const int more = r.next_key(key);
      if (more < 0) return false;
      if (more == 0) break;
      std::size_t i = 0;
      while (i < fields.size() && fields[i].key != key) ++i;
      if (i == fields.size()) {
        // Unknown keys are ignored, but their values must still be valid JSON.
        if (!r.skip()) return false;
        continue;
      }
      if (seen & (std::uint64_t{1} << i)) {
        return r.fail("duplicate field `" + std::string(fields[i].key) + "`");
      }
      seen |= std::uint64_t{1} << i;
      if (!read(context, i)) return false;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // Only a Required field must be present in the object form. The array form is stricter:
      // there, every missing field must be Default.
      if (!(seen & (std::uint64_t{1} << i)) && fields[i].need == Need::Required) {
        return r.fail("missing field `" + std::string(fields[i].key) + "`");
      }
    }
    return r.leave_object();
  }
  if (t == Tok::Array) {
    if (!r.enter_array()) return false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const int more = r.next_element();
      if (more < 0) return false;
      if (more == 0) {
        // The array ended early at position i. With three fields that are not Default, [1, 2]
        // reports: invalid length 2, expected struct Array with 3 elements, given the name Array.
        for (std::size_t j = i; j < fields.size(); ++j) {
          if (fields[j].need != Need::Default) {
            const std::size_t n = fields.size();
            return r.fail("invalid length " + std::to_string(i) + ", expected " + kind +
                          std::string(name) + " with " + std::to_string(n) +
                          (n == 1 ? " element" : " elements"));
          }
        }
        return r.leave_array();
      }
      if (!read(context, i)) return false;
    }
    // No further next_element() call is made, so leave_array() is what rejects elements beyond the
    // last field.
    return r.leave_array();
  }
  return r.invalid_type(kind + std::string(name));
}

}  // namespace cellwright_core::json
