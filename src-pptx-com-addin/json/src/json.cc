#include "plv_json/json.h"
#include "plv_json/text.h"

#include "plv_base/utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

// The text reader only; values are our own.
#include <nlohmann/json.hpp>
#include "plv_base/number_text.h"

namespace plv_json {

namespace {

constexpr std::uint64_t kEveryByte = ~std::uint64_t{0} / 255;  // 0x0101...01

// Whether any of the eight bytes of `w` is below 0x20, a quotation mark or a
// backslash. Each test is exact for the word as a whole: a byte set in the
// result's high bits means some byte matched.
bool needs_escape(std::uint64_t w) {
  const std::uint64_t high = kEveryByte * 0x80;
  const std::uint64_t below_space = (w - kEveryByte * 0x20) & ~w & high;
  const std::uint64_t q = w ^ (kEveryByte * '"');
  const std::uint64_t b = w ^ (kEveryByte * '\\');
  const std::uint64_t quote = (q - kEveryByte) & ~q & high;
  const std::uint64_t backslash = (b - kEveryByte) & ~b & high;
  return (below_space | quote | backslash) != 0;
}

}  // namespace

char* write_quoted(char* out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  *out++ = '"';
  const char* p = s.data();
  const char* const end = p + s.size();
  while (true) {
    // Eight bytes at a time while none needs an escape: ids, colours and
    // labels mostly have none.
    while (end - p >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, sizeof w);
      if (needs_escape(w)) break;
      std::memcpy(out, p, sizeof w);
      out += sizeof w;
      p += sizeof w;
    }
    if (p == end) break;
    const auto c = static_cast<unsigned char>(*p++);
    if (c >= 0x20 && c != '"' && c != '\\') {
      *out++ = static_cast<char>(c);
      continue;
    }
    *out++ = '\\';
    switch (c) {
      case '"':
        *out++ = '"';
        break;
      case '\\':
        *out++ = '\\';
        break;
      case '\b':
        *out++ = 'b';
        break;
      case '\f':
        *out++ = 'f';
        break;
      case '\n':
        *out++ = 'n';
        break;
      case '\r':
        *out++ = 'r';
        break;
      case '\t':
        *out++ = 't';
        break;
      default:
        *out++ = 'u';
        *out++ = '0';
        *out++ = '0';
        *out++ = kHex[c >> 4];
        *out++ = kHex[c & 0xF];
        break;
    }
  }
  *out++ = '"';
  return out;
}

void append_quoted(std::string& out, std::string_view s) {
  // A short text is escaped on the stack and appended once; a long one (a
  // document inside an MCP answer) grows the string once, by its worst case,
  // and shrinks back.
  constexpr std::size_t kShort = 256;
  if (s.size() <= kShort) {
    char buf[quoted_room(kShort)];
    out.append(buf, static_cast<std::size_t>(write_quoted(buf, s) - buf));
    return;
  }
  const std::size_t at = out.size();
  out.resize(at + quoted_room(s.size()));
  char* const begin = out.data() + at;
  out.resize(at + static_cast<std::size_t>(write_quoted(begin, s) - begin));
}

namespace {

// Counts the deepest nesting outside strings; the parser itself recurses, so
// hostile nesting is refused before it runs.
bool depth_within(std::string_view text, std::size_t max_depth, std::size_t* where) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) {
        *where = i;
        return false;
      }
    } else if (c == ']' || c == '}') {
      if (depth > 0) --depth;
    }
  }
  return true;
}

}  // namespace

namespace {

// A JSON string literal, UTF-8 kept as it is. Bytes that are not UTF-8 are
// written as U+FFFD by the library's own rules, which only it knows exactly.
void dump_string(std::string_view s, std::string& out) {
  if (!plv_base::utf8::valid(s)) {
    out += nlohmann::json(std::string(s))
               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return;
  }
  append_quoted(out, s);
}

template <class I>
void append_integer(std::string& out, I n) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, res.ptr);
}

void dump_to(const Value& v, std::string& out) {
  switch (v.type()) {
    case Type::null:
      out += "null";
      return;
    case Type::boolean:
      out += v.get<bool>() ? "true" : "false";
      return;
    case Type::number_integer:
      append_integer(out, v.get<std::int64_t>());
      return;
    case Type::number_unsigned:
      append_integer(out, v.get<std::uint64_t>());
      return;
    case Type::number_float: {
      double d = v.get<double>();
      // JSON has no text for these; JSON.stringify writes null.
      if (std::isfinite(d)) {
        plv_base::number_text::append_js(out, d);
      } else {
        out += "null";
      }
      return;
    }
    case Type::string:
      dump_string(*v.if_string(), out);
      return;
    case Type::array: {
      out += '[';
      bool first = true;
      for (const auto& item : *v.if_array()) {
        if (!first) out += ',';
        first = false;
        dump_to(item, out);
      }
      out += ']';
      return;
    }
    case Type::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : *v.if_object()) {
        if (!first) out += ',';
        first = false;
        dump_string(key, out);
        out += ':';
        dump_to(member, out);
      }
      out += '}';
      return;
    }
  }
}

// The library quotes the bytes it last read, which may be any bytes of the
// input; a message goes into answers and logs that must stay UTF-8, so a
// byte that does not belong to valid UTF-8 is written as \xHH.
std::string valid_text(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t bad = plv_base::utf8::first_invalid(s.substr(i));
    if (bad == std::string_view::npos) {
      out.append(s.substr(i));
      break;
    }
    out.append(s.substr(i, bad));
    i += bad;
    char buf[5];
    std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(s[i]));
    out += buf;
    ++i;
  }
  return out;
}

// Builds values from the library's parse events, so its grammar, error
// messages and byte offsets stay those of the text's reader.
class Builder {
 public:
  bool null() { return place(Value()); }
  bool boolean(bool b) { return place(Value(b)); }
  bool number_integer(std::int64_t n) { return place(Value(n)); }
  bool number_unsigned(std::uint64_t n) { return place(Value(n)); }
  bool number_float(double x, const std::string&) { return place(Value(x)); }
  bool string(std::string& s) { return place(Value(std::move(s))); }
  bool binary(nlohmann::json::binary_t&) { return place(Value()); }
  bool start_object(std::size_t) { return open(Value::object()); }
  bool key(std::string& k) {
    Object& members = *stack_.back()->if_object();
    // Documents are written with their keys in order: a key past the last
    // one goes to the end without a search from the root.
    if (members.empty() || members.rbegin()->first < k) {
      slot_ = &members.emplace_hint(members.end(), std::move(k), Value())->second;
      return true;
    }
    auto [it, added] = members.try_emplace(std::move(k));
    // A repeated key keeps its place and takes the later value.
    if (!added) it->second = Value();
    slot_ = &it->second;
    return true;
  }
  bool end_object() {
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) { return open(Value::array()); }
  bool end_array() {
    stack_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& e) {
    error_.message = valid_text(e.what());
    const auto* pe = dynamic_cast<const nlohmann::json::parse_error*>(&e);
    error_.offset = pe != nullptr ? pe->byte : 0;
    return false;
  }

  Value& root() { return root_; }
  const ParseError& error() const { return error_; }

 private:
  Value* put(Value v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Value& top = *stack_.back();
    if (top.is_array()) return &top.emplace_back(std::move(v));
    *slot_ = std::move(v);
    return slot_;
  }
  bool place(Value v) {
    put(std::move(v));
    return true;
  }
  bool open(Value v) {
    stack_.push_back(put(std::move(v)));
    return true;
  }

  Value root_;
  std::vector<Value*> stack_;
  Value* slot_ = nullptr;
  ParseError error_;
};

}  // namespace

ParseResult parse(std::string_view text, const Limits& limits) {
  if (text.size() > limits.max_bytes) {
    return ParseError{"JSON text of " + std::to_string(text.size()) +
                          " bytes is over the limit of " + std::to_string(limits.max_bytes),
                      limits.max_bytes};
  }
  std::size_t where = 0;
  if (!depth_within(text, limits.max_depth, &where)) {
    return ParseError{"JSON nesting deeper than " + std::to_string(limits.max_depth) + " at byte " +
                          std::to_string(where),
                      where};
  }
  Builder builder;
  try {
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &builder)) return builder.error();
  } catch (const std::exception& e) {
    return ParseError{valid_text(e.what()), 0};
  }
  return std::move(builder.root());
}

Value parse_or(std::string_view text, Value fallback, const Limits& limits) {
  auto r = parse(text, limits);
  if (auto* v = std::get_if<Value>(&r)) return std::move(*v);
  return fallback;
}

Value must_parse(std::string_view text) {
  auto r = parse(text);
  if (auto* e = std::get_if<ParseError>(&r)) throw std::invalid_argument(e->message);
  return std::move(std::get<Value>(r));
}

bool equal(const Value& a, const Value& b) {
  using T = Type;
  auto is_int = [](T t) { return t == T::number_integer || t == T::number_unsigned; };
  if (is_int(a.type()) && is_int(b.type())) {
    if (a.type() == b.type()) return a == b;
    // One signed, one unsigned: equal only when the signed one is not negative.
    const Value& s = a.type() == T::number_integer ? a : b;
    const Value& u = a.type() == T::number_integer ? b : a;
    std::int64_t sv = s.get<std::int64_t>();
    return sv >= 0 && static_cast<std::uint64_t>(sv) == u.get<std::uint64_t>();
  }
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case T::array: {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (!equal(a[i], b[i])) return false;
      }
      return true;
    }
    case T::object: {
      if (a.size() != b.size()) return false;
      auto ia = a.begin();
      auto ib = b.begin();
      for (; ia != a.end(); ++ia, ++ib) {
        if (ia.key() != ib.key() || !equal(ia.value(), ib.value())) return false;
      }
      return true;
    }
    case T::number_float:
      return a.get<double>() == b.get<double>();
    default:
      return a == b;
  }
}

std::string dump(const Value& v) {
  std::string out;
  dump_to(v, out);
  return out;
}

namespace {

void pretty_to(const Value& v, std::size_t indent, std::string& out) {
  const bool object = v.is_object();
  if ((!object && !v.is_array()) || v.empty()) {
    if (object || v.is_array()) {
      out += object ? "{}" : "[]";
    } else {
      dump_to(v, out);
    }
    return;
  }
  const std::string inner((indent + 1) * 2, ' ');
  out += object ? "{\n" : "[\n";
  bool first = true;
  if (object) {
    for (const auto& [key, member] : *v.if_object()) {
      if (!first) out += ",\n";
      first = false;
      out += inner;
      dump_string(key, out);
      out += ": ";
      pretty_to(member, indent + 1, out);
    }
  } else {
    for (const auto& item : *v.if_array()) {
      if (!first) out += ",\n";
      first = false;
      out += inner;
      pretty_to(item, indent + 1, out);
    }
  }
  out += '\n';
  out.append(indent * 2, ' ');
  out += object ? '}' : ']';
}

}  // namespace

std::string dump_pretty(const Value& v) {
  std::string out;
  pretty_to(v, 0, out);
  return out;
}

const Value* find(const Value& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

const Value* find_path(const Value& root, std::initializer_list<std::string_view> keys) {
  const Value* cur = &root;
  for (auto k : keys) {
    cur = find(*cur, k);
    if (!cur) return nullptr;
  }
  return cur;
}

}  // namespace plv_json
