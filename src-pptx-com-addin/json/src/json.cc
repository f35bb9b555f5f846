#include "plv_json/json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace plv_json {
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

void dump_to(const Value& v, std::string& out) {
  switch (v.type()) {
    case Value::value_t::null:
    case Value::value_t::discarded:
      out += "null";
      return;
    case Value::value_t::boolean:
      out += v.get<bool>() ? "true" : "false";
      return;
    case Value::value_t::number_integer:
      out += std::to_string(v.get<std::int64_t>());
      return;
    case Value::value_t::number_unsigned:
      out += std::to_string(v.get<std::uint64_t>());
      return;
    case Value::value_t::number_float: {
      double d = v.get<double>();
      // JSON has no text for these; JSON.stringify writes null.
      out += std::isfinite(d) ? js_number_text(d) : "null";
      return;
    }
    case Value::value_t::string:
      out += Value(v.get_ref<const std::string&>())
                 .dump(-1, ' ', false, Value::error_handler_t::replace);
      return;
    case Value::value_t::binary:
      out += "null";
      return;
    case Value::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& item : v) {
        if (!first) out += ',';
        first = false;
        dump_to(item, out);
      }
      out += ']';
      return;
    }
    case Value::value_t::object: {
      out += '{';
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ',';
        first = false;
        out += Value(it.key()).dump(-1, ' ', false, Value::error_handler_t::replace);
        out += ':';
        dump_to(it.value(), out);
      }
      out += '}';
      return;
    }
  }
}

}  // namespace

ParseResult parse(std::string_view text, const Limits& limits) {
  if (text.size() > limits.max_bytes) {
    return ParseError{"JSON text of " + std::to_string(text.size()) + " bytes is over the limit of " +
                          std::to_string(limits.max_bytes),
                      limits.max_bytes};
  }
  std::size_t where = 0;
  if (!depth_within(text, limits.max_depth, &where)) {
    return ParseError{"JSON nesting deeper than " + std::to_string(limits.max_depth) +
                          " at byte " + std::to_string(where),
                      where};
  }
  try {
    return Value::parse(text.begin(), text.end());
  } catch (const Value::parse_error& e) {
    return ParseError{e.what(), e.byte};
  } catch (const std::exception& e) {
    return ParseError{e.what(), 0};
  }
}

Value parse_or(std::string_view text, Value fallback, const Limits& limits) {
  auto r = parse(text, limits);
  if (auto* v = std::get_if<Value>(&r)) return std::move(*v);
  return fallback;
}

bool equal(const Value& a, const Value& b) {
  using T = Value::value_t;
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

std::string js_number_text(double x) {
  if (std::isnan(x)) return "NaN";
  if (x == 0) return "0";
  if (std::isinf(x)) return x < 0 ? "-Infinity" : "Infinity";
  std::string sign = x < 0 ? "-" : "";
  double ax = std::fabs(x);
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  auto epos = sci.find('e');
  std::string mant = sci.substr(0, epos);
  int exp10 = std::atoi(sci.c_str() + epos + 1);
  std::string digits;
  for (char c : mant) {
    if (c != '.') digits += c;
  }
  int k = static_cast<int>(digits.size());
  int n = exp10 + 1;  // value = 0.digits × 10^n
  std::string out;
  if (k <= n && n <= 21) {
    out = digits + std::string(n - k, '0');
  } else if (0 < n && n <= 21) {
    out = digits.substr(0, n) + "." + digits.substr(n);
  } else if (-6 < n && n <= 0) {
    out = "0." + std::string(-n, '0') + digits;
  } else {
    int e = n - 1;
    std::string es = (e < 0 ? "-" : "+") + std::to_string(std::abs(e));
    out = k == 1 ? digits + "e" + es : digits.substr(0, 1) + "." + digits.substr(1) + "e" + es;
  }
  return sign + out;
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
