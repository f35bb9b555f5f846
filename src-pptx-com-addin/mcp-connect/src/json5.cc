#include "plv_mcp_connect/json5.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace plv_mcp_connect::json5 {
namespace {

namespace ascii = plv_base::ascii;

bool ident_start(char c) { return ascii::is_alpha(c) || c == '_' || c == '$'; }
bool ident_part(char c) { return ident_start(c) || ascii::is_digit(c); }

// Rewrites the JSON5 text as JSON, remembering for each piece written where
// it came from, so the JSON parser's offsets can be told as the file's own.
class Front {
 public:
  explicit Front(std::string_view in) : in_(in) {}

  // The JSON text, or the message of the first fault found here.
  bool run(std::string& error) {
    if (in_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    while (true) {
      if (!skip_space(error)) return false;
      if (pos_ >= in_.size()) return true;
      const char c = in_[pos_];
      if (c == '"' || c == '\'') {
        if (!string(error)) return false;
      } else if (c == ',') {
        // A comma followed only by space and comments before a closing
        // bracket is a trailing one: dropped.
        const std::size_t at = pos_++;
        std::size_t save = pos_;
        if (!skip_space(error)) return false;
        if (pos_ < in_.size() && (in_[pos_] == '}' || in_[pos_] == ']')) continue;
        pos_ = save;
        emit(",", at);
      } else if (c == '+' || c == '-' || c == '.' || ascii::is_digit(c)) {
        if (!number(error)) return false;
      } else if (ident_start(c)) {
        if (!word(error)) return false;
      } else {
        emit(std::string_view(&in_[pos_], 1), pos_);
        ++pos_;
      }
    }
  }

  std::string out;
  std::size_t fault_at = 0;
  // (offset in `out`, offset in the input) at the start of each piece.
  std::vector<std::pair<std::size_t, std::size_t>> marks;

  std::string where(std::size_t at) const {
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < at && i < in_.size(); ++i) {
      if (in_[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    return "line " + std::to_string(line) + " column " + std::to_string(col);
  }

  std::size_t source_of(std::size_t out_offset) const {
    auto it = std::upper_bound(marks.begin(), marks.end(), std::make_pair(out_offset, SIZE_MAX));
    if (it == marks.begin()) return 0;
    --it;
    return it->second;
  }

 private:
  void emit(std::string_view piece, std::size_t from) {
    marks.emplace_back(out.size(), from);
    out += piece;
  }

  bool fault(std::string& error, std::string_view what, std::size_t at) {
    error = std::string(what) + " at " + where(at);
    fault_at = at;
    return false;
  }

  bool skip_space(std::string& error) {
    pos_ = space_end(in_, pos_);
    if (in_.compare(pos_, 2, "/*") == 0) return fault(error, "unterminated comment", pos_);
    return true;
  }

  static void hex4(std::string& s, unsigned v) {
    static const char* d = "0123456789abcdef";
    s += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) s += d[(v >> shift) & 0xF];
  }

  bool string(std::string& error) {
    const std::size_t start = pos_;
    const char quote = in_[pos_++];
    std::string s = "\"";
    while (true) {
      if (pos_ >= in_.size()) return fault(error, "unterminated string", start);
      const char c = in_[pos_];
      if (c == quote) {
        ++pos_;
        break;
      }
      if (c == '\n' || c == '\r') return fault(error, "line break in a string", pos_);
      if (c == '"') {
        s += "\\\"";
        ++pos_;
        continue;
      }
      if (c != '\\') {
        if (static_cast<unsigned char>(c) < 0x20) {
          hex4(s, static_cast<unsigned char>(c));
        } else {
          s += c;
        }
        ++pos_;
        continue;
      }
      if (pos_ + 1 >= in_.size()) return fault(error, "unterminated string", start);
      const char e = in_[pos_ + 1];
      pos_ += 2;
      switch (e) {
        case '"':
          s += "\\\"";
          break;
        case '\\':
          s += "\\\\";
          break;
        case '/':
          s += "/";
          break;
        case 'b':
          s += "\\b";
          break;
        case 'f':
          s += "\\f";
          break;
        case 'n':
          s += "\\n";
          break;
        case 'r':
          s += "\\r";
          break;
        case 't':
          s += "\\t";
          break;
        case 'v':
          hex4(s, 0x0B);
          break;
        case '0':
          if (pos_ < in_.size() && ascii::is_digit(in_[pos_]))
            return fault(error, "octal escape in a string", pos_ - 2);
          hex4(s, 0);
          break;
        case 'u':
          // The JSON parser checks the four digits and the surrogates.
          s += "\\u";
          break;
        case 'x': {
          if (pos_ + 2 > in_.size() || !ascii::is_hex_digit(in_[pos_]) ||
              !ascii::is_hex_digit(in_[pos_ + 1]))
            return fault(error, "bad \\x escape in a string", pos_ - 2);
          hex4(s, static_cast<unsigned>(std::stoul(std::string(in_.substr(pos_, 2)), nullptr, 16)));
          pos_ += 2;
          break;
        }
        case '\n':
          break;  // a line continuation
        case '\r':
          if (pos_ < in_.size() && in_[pos_] == '\n') ++pos_;
          break;
        default:
          if (ascii::is_digit(e)) return fault(error, "digit escape in a string", pos_ - 2);
          if (in_.compare(pos_ - 1, 3, "\xE2\x80\xA8") == 0 ||
              in_.compare(pos_ - 1, 3, "\xE2\x80\xA9") == 0) {
            pos_ += 2;  // continuation across U+2028 or U+2029
            break;
          }
          // Any other character escapes to itself.
          if (static_cast<unsigned char>(e) < 0x20) {
            hex4(s, static_cast<unsigned char>(e));
          } else {
            s += e;
          }
      }
    }
    s += '"';
    emit(s, start);
    return true;
  }

  bool number(std::string& error) {
    const std::size_t start = pos_;
    std::string s;
    if (in_[pos_] == '+' || in_[pos_] == '-') {
      if (in_[pos_] == '-') s += '-';
      ++pos_;
    }
    if (pos_ < in_.size() && ident_start(in_[pos_])) {
      const std::size_t w = pos_;
      while (pos_ < in_.size() && ident_part(in_[pos_])) ++pos_;
      const std::string_view name = in_.substr(w, pos_ - w);
      if (name == "Infinity" || name == "NaN")
        return fault(error, "Infinity and NaN have no JSON form", start);
      return fault(error, "unexpected word", start);
    }
    if (in_.compare(pos_, 2, "0x") == 0 || in_.compare(pos_, 2, "0X") == 0) {
      pos_ += 2;
      const std::size_t digits = pos_;
      std::uint64_t v = 0;
      while (pos_ < in_.size() && ascii::is_hex_digit(in_[pos_])) {
        if (v >> 60) return fault(error, "hexadecimal number too large", start);
        const char c = ascii::lower(in_[pos_]);
        v = v * 16 + static_cast<unsigned>(ascii::is_digit(c) ? c - '0' : c - 'a' + 10);
        ++pos_;
      }
      if (pos_ == digits) return fault(error, "hexadecimal number without digits", start);
      s += std::to_string(v);
      emit(s, start);
      return true;
    }
    const std::size_t int_start = pos_;
    while (pos_ < in_.size() && ascii::is_digit(in_[pos_])) s += in_[pos_++];
    const bool had_int = pos_ > int_start;
    if (pos_ < in_.size() && in_[pos_] == '.') {
      ++pos_;
      const std::size_t frac = pos_;
      if (!had_int) s += '0';
      s += '.';
      while (pos_ < in_.size() && ascii::is_digit(in_[pos_])) s += in_[pos_++];
      if (pos_ == frac) {
        if (!had_int) return fault(error, "number without digits", start);
        s += '0';
      }
    } else if (!had_int) {
      return fault(error, "number without digits", start);
    }
    if (pos_ < in_.size() && (in_[pos_] == 'e' || in_[pos_] == 'E')) {
      s += in_[pos_++];
      if (pos_ < in_.size() && (in_[pos_] == '+' || in_[pos_] == '-')) s += in_[pos_++];
      while (pos_ < in_.size() && ascii::is_digit(in_[pos_])) s += in_[pos_++];
    }
    emit(s, start);
    return true;
  }

  bool word(std::string& error) {
    const std::size_t start = pos_;
    while (pos_ < in_.size() && ident_part(in_[pos_])) ++pos_;
    const std::string_view name = in_.substr(start, pos_ - start);
    // A word followed by a colon is a key; anywhere else it must be one of
    // JSON's own words, which the parser then judges in place.
    const std::size_t after = pos_;
    if (!skip_space(error)) return false;
    const bool key = pos_ < in_.size() && in_[pos_] == ':';
    pos_ = after;
    if (key) {
      emit("\"" + std::string(name) + "\"", start);
      return true;
    }
    if (name == "Infinity" || name == "NaN")
      return fault(error, "Infinity and NaN have no JSON form", start);
    if (name != "true" && name != "false" && name != "null")
      return fault(error, "unexpected word '" + std::string(name.substr(0, 40)) + "'", start);
    emit(name, start);
    return true;
  }

  std::string_view in_;
  std::size_t pos_ = 0;
};

}  // namespace

std::size_t space_end(std::string_view in, std::size_t at) {
  while (at < in.size()) {
    const char c = in[at];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      ++at;
    } else if (in.compare(at, 2, "//") == 0) {
      while (at < in.size() && in[at] != '\n') ++at;
    } else if (in.compare(at, 2, "/*") == 0) {
      const std::size_t end = in.find("*/", at + 2);
      if (end == std::string_view::npos) break;
      at = end + 2;
    } else if (in.compare(at, 2, "\xC2\xA0") == 0 || in.compare(at, 3, "\xEF\xBB\xBF") == 0 ||
               in.compare(at, 3, "\xE2\x80\xA8") == 0 || in.compare(at, 3, "\xE2\x80\xA9") == 0) {
      at += in[at] == '\xC2' ? 2 : 3;
    } else {
      break;
    }
  }
  return at;
}

plv_json::ParseResult parse(std::string_view text, const plv_json::Limits& limits) {
  if (text.size() > limits.max_bytes)
    return plv_json::ParseError{"text longer than " + std::to_string(limits.max_bytes) + " bytes",
                                0};
  Front front(text);
  std::string error;
  if (!front.run(error)) return plv_json::ParseError{error, front.fault_at};
  // Escapes and quotes can make the JSON form longer than the file; the
  // file's own length was checked above.
  plv_json::Limits inner = limits;
  inner.max_bytes = std::max(limits.max_bytes, front.out.size());
  auto r = plv_json::parse(front.out, inner);
  if (auto* e = std::get_if<plv_json::ParseError>(&r)) {
    const std::size_t at = front.source_of(e->offset);
    return plv_json::ParseError{e->message + " (" + front.where(at) + ")", at};
  }
  return r;
}

}  // namespace plv_mcp_connect::json5
