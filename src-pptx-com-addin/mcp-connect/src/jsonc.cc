#include "plv_mcp_connect/jsonc.h"

#include <optional>
#include <utility>

#include "plv_base/ascii.h"
#include "plv_json/json.h"
#include "plv_mcp_connect/json5.h"

namespace plv_mcp_connect::jsonc {
namespace {

namespace ascii = plv_base::ascii;
constexpr std::size_t npos = std::string::npos;

// One member of an object: where it starts (its key), where its value
// starts and ends, and the comma after it (npos when none).
struct Member {
  std::string key;
  std::size_t begin = 0, value_begin = 0, value_end = 0, comma = npos;
};

// An object: its braces and its members in text order.
struct Object {
  std::size_t open = 0, close = 0;
  std::vector<Member> members;
};

// Finds the places of a text json5::parse accepted. It is only as careful
// as valid input needs; on anything odd it gives up, and the edit that
// needed it is refused.
class Scanner {
 public:
  explicit Scanner(std::string_view t) : t_(t) {}

  // The object whose "{" is at or after `at` (past space and comments).
  std::optional<Object> object(std::size_t at) {
    p_ = at;
    skip_space();
    if (p_ >= t_.size() || t_[p_] != '{') return std::nullopt;
    Object o;
    o.open = p_++;
    while (true) {
      skip_space();
      if (p_ >= t_.size()) return std::nullopt;
      if (t_[p_] == '}') break;
      Member m;
      m.begin = p_;
      if (!key(m.key)) return std::nullopt;
      skip_space();
      if (p_ >= t_.size() || t_[p_] != ':') return std::nullopt;
      ++p_;
      skip_space();
      m.value_begin = p_;
      if (!value()) return std::nullopt;
      m.value_end = p_;
      skip_space();
      if (p_ < t_.size() && t_[p_] == ',') m.comma = p_++;
      const bool last = m.comma == npos;
      o.members.push_back(std::move(m));
      if (last) {
        skip_space();
        if (p_ >= t_.size() || t_[p_] != '}') return std::nullopt;
        break;
      }
    }
    o.close = p_;
    return o;
  }

 private:
  void skip_space() { p_ = json5::space_end(t_, p_); }

  bool string() {
    const char q = t_[p_++];
    while (p_ < t_.size() && t_[p_] != q) p_ += t_[p_] == '\\' ? 2 : 1;
    if (p_ >= t_.size()) return false;
    ++p_;
    return true;
  }

  bool key(std::string& out) {
    const std::size_t start = p_;
    if (t_[p_] == '"' || t_[p_] == '\'') {
      if (!string()) return false;
      // The reader unescapes the key as it would any string.
      auto parsed = json5::parse(t_.substr(start, p_ - start));
      auto* v = std::get_if<plv_json::Value>(&parsed);
      if (v == nullptr || !v->is_string()) return false;
      out = v->get<std::string>();
      return true;
    }
    while (p_ < t_.size() && (ascii::is_alnum(t_[p_]) || t_[p_] == '_' || t_[p_] == '$')) ++p_;
    if (p_ == start) return false;
    out = std::string(t_.substr(start, p_ - start));
    return true;
  }

  // Past one value: brackets and strings to their ends, anything else (a
  // number or a word) to the next delimiter.
  bool value() {
    if (p_ >= t_.size()) return false;
    const char c = t_[p_];
    if (c == '"' || c == '\'') return string();
    if (c == '{' || c == '[') {
      const char close = c == '{' ? '}' : ']';
      ++p_;
      while (true) {
        skip_space();
        if (p_ >= t_.size()) return false;
        if (t_[p_] == close) {
          ++p_;
          return true;
        }
        if (t_[p_] == ',' || t_[p_] == ':') {
          ++p_;
          continue;
        }
        if (!value()) return false;
      }
    }
    const std::size_t start = p_;
    while (p_ < t_.size() && std::string_view(",]}:/ \t\r\n\f\v").find(t_[p_]) == npos) ++p_;
    return p_ > start;
  }

  std::string_view t_;
  std::size_t p_ = 0;
};

std::size_t line_start(std::string_view t, std::size_t at) {
  const std::size_t nl = at == 0 ? npos : t.rfind('\n', at - 1);
  return nl == npos ? 0 : nl + 1;
}

// The blanks before `at` on its line when nothing else stands there.
std::optional<std::string> own_line_indent(std::string_view t, std::size_t at) {
  const std::size_t start = line_start(t, at);
  const std::string_view lead = t.substr(start, at - start);
  if (lead.find_first_not_of(" \t") != npos) return std::nullopt;
  return std::string(lead);
}

std::string line_indent(std::string_view t, std::size_t at) {
  const std::size_t start = line_start(t, at);
  const std::size_t end = t.find_first_not_of(" \t", start);
  return std::string(t.substr(start, (end == npos ? t.size() : end) - start));
}

// `value` as pretty JSON whose later lines stand under `indent`, a level
// deeper each by `unit`.
std::string rendered(const plv_json::Value& value, const std::string& indent,
                     const std::string& unit) {
  const std::string pretty = plv_json::dump_pretty(value);
  std::string out;
  std::size_t i = 0;
  while (i < pretty.size()) {
    const std::size_t nl = pretty.find('\n', i);
    std::string_view line(pretty.data() + i, (nl == npos ? pretty.size() : nl) - i);
    if (i > 0) {
      out += indent;
      while (line.substr(0, 2) == "  ") {
        out += unit;
        line.remove_prefix(2);
      }
    }
    out += line;
    if (nl == npos) break;
    out += '\n';
    i = nl + 1;
  }
  return out;
}

std::string member_text(const std::string& key, const plv_json::Value& value,
                        const std::string& indent, const std::string& unit) {
  return plv_json::dump(plv_json::Value(key)) + ": " + rendered(value, indent, unit);
}

// The text with member `i` of `o` taken out.
std::string without(std::string text, const Object& o, std::size_t i) {
  const Member& m = o.members[i];
  std::string_view t = text;
  const std::size_t end = m.comma != npos ? m.comma + 1 : m.value_end;
  // The one member `with` put into "{}" takes the object back to "{}".
  const std::string nl = t.find("\r\n") != npos ? "\r\n" : "\n";
  if (o.members.size() == 1 &&
      t.substr(o.open + 1, m.begin - o.open - 1) == nl + line_indent(t, m.begin) &&
      t.substr(end, o.close - end) == nl + line_indent(t, o.open)) {
    text.erase(o.open + 1, o.close - o.open - 1);
    return text;
  }
  const Member* prev = i > 0 ? &o.members[i - 1] : nullptr;
  if (own_line_indent(t, m.begin) && line_start(t, m.begin) > 0) {
    // The member's line goes, from the line feed before it to its end (the
    // blanks after it when nothing follows on its line); the line feed after
    // it stays.
    std::size_t from = line_start(t, m.begin) - 1;
    if (from > 0 && t[from - 1] == '\r') --from;
    std::size_t to = end;
    while (to < t.size() && (t[to] == ' ' || t[to] == '\t')) ++to;
    if (to < t.size() && t[to] != '\n' && t[to] != '\r') to = end;
    text.erase(from, to - from);
    if (m.comma == npos && prev && prev->comma != npos) text.erase(prev->comma, 1);
    return text;
  }
  if (prev && m.comma == npos) {
    text.erase(prev->comma, m.value_end - prev->comma);
  } else if (prev) {
    text.erase(prev->comma + 1, m.comma + 1 - (prev->comma + 1));
  } else {
    const std::size_t next = i + 1 < o.members.size() ? o.members[i + 1].begin : end;
    text.erase(m.begin, next - m.begin);
  }
  return text;
}

// The text with a member added at the end of `o`.
std::string with(std::string text, const Object& o, const std::string& key,
                 const plv_json::Value& value) {
  std::string_view t = text;
  const std::string nl = t.find("\r\n") != npos ? "\r\n" : "\n";
  const std::string outer = line_indent(t, o.open);
  if (o.members.empty()) {
    // On a line of its own; what stood inside the braces (blanks, comments)
    // stays after it.
    const std::string indent = outer + (outer.find('\t') != npos ? "\t" : "  ");
    const std::string unit = indent.substr(outer.size());
    const bool bare = o.close == o.open + 1;
    text.insert(o.open + 1,
                nl + indent + member_text(key, value, indent, unit) + (bare ? nl + outer : ""));
    return text;
  }
  const Member& last = o.members.back();
  const std::optional<std::string> indent = own_line_indent(t, last.begin);
  if (!indent) {
    if (last.comma != npos) {
      text.insert(last.comma + 1, " " + member_text(key, value, outer, "  ") + ",");
    } else {
      text.insert(last.value_end, ", " + member_text(key, value, outer, "  "));
    }
    return text;
  }
  std::string unit = "  ";
  if (indent->size() > outer.size() && indent->compare(0, outer.size(), outer) == 0)
    unit = indent->substr(outer.size());
  // On a line of its own after the last member's line, the blanks and a
  // comment that end that line staying where they are.
  const std::size_t after = last.comma != npos ? last.comma + 1 : last.value_end;
  std::size_t at = after;
  while (at < t.size() && (t[at] == ' ' || t[at] == '\t')) ++at;
  if (t.compare(at, 2, "//") == 0) {
    while (at < t.size() && t[at] != '\n') ++at;
    if (at > 0 && t[at - 1] == '\r') --at;
  } else if (at < t.size() && t[at] != '\n' && t[at] != '\r') {
    at = after;
  }
  text.insert(at, nl + *indent + member_text(key, value, *indent, unit) +
                      (last.comma != npos ? "," : ""));
  if (last.comma == npos) text.insert(last.value_end, ",");
  return text;
}

struct Found {
  Object object;               // the deepest object reached
  std::size_t depth = 0;       // how many keys it took
  std::optional<std::size_t> member;  // the member for the next key, when there is one
};

// Walks `keys` down the objects of the text as far as they go.
std::optional<Found> walk(std::string_view text, const Keys& keys) {
  Scanner s(text);
  auto root = s.object(0);
  if (!root) return std::nullopt;
  Found f{*root, 0, std::nullopt};
  while (true) {
    f.member.reset();
    // The reader keeps the last of repeated keys.
    for (std::size_t i = f.object.members.size(); i-- > 0;) {
      if (f.object.members[i].key == keys[f.depth]) {
        f.member = i;
        break;
      }
    }
    if (!f.member || f.depth + 1 == keys.size()) return f;
    const Member& m = f.object.members[*f.member];
    if (text[m.value_begin] != '{') return f;
    auto inner = Scanner(text).object(m.value_begin);
    if (!inner) return std::nullopt;
    f.object = *inner;
    ++f.depth;
  }
}

}  // namespace

plv_base::Result<Text, std::string> Text::parse(std::string text) {
  auto parsed = json5::parse(text);
  auto* v = std::get_if<plv_json::Value>(&parsed);
  if (v == nullptr || !v->is_object()) return plv_base::fail(std::string("not a JSON object"));
  if (!Scanner(text).object(0)) return plv_base::fail(std::string("the file's layout is not understood"));
  Text out;
  out.value_ = std::move(*v);
  out.text_ = std::move(text);
  return out;
}

plv_base::Status Text::replace(std::string text, const plv_json::Value& expected) {
  auto again = json5::parse(text);
  auto* v = std::get_if<plv_json::Value>(&again);
  if (v == nullptr) return plv_base::fail(std::string("the edit would not read back"));
  if (!plv_json::equal(*v, expected))
    return plv_base::fail(std::string("the edit would change other members"));
  text_ = std::move(text);
  value_ = std::move(*v);
  return {};
}

plv_base::Status Text::put(const Keys& keys, const plv_json::Value& value) {
  if (keys.empty()) return plv_base::fail(std::string("nothing to put"));
  // The value meant: objects made on the way, the member set.
  plv_json::Value expected = value_;
  plv_json::Value* at = &expected;
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
    if (!at->contains(keys[i])) (*at)[keys[i]] = plv_json::Value::object();
    at = &(*at)[keys[i]];
    if (!at->is_object()) return plv_base::fail(keys[i] + " is not an object");
  }
  (*at)[keys.back()] = value;

  auto f = walk(text_, keys);
  if (!f) return plv_base::fail(std::string("the file's layout is not understood"));
  std::string text;
  if (f->member && f->depth + 1 == keys.size()) {
    const Member& m = f->object.members[*f->member];
    const std::string indent = line_indent(text_, m.begin);
    const std::string outer = line_indent(text_, f->object.open);
    std::string unit = "  ";
    if (indent.size() > outer.size() && indent.compare(0, outer.size(), outer) == 0)
      unit = indent.substr(outer.size());
    text = text_;
    text.replace(m.value_begin, m.value_end - m.value_begin, rendered(value, indent, unit));
  } else if (f->member) {
    return plv_base::fail(keys[f->depth] + " is not an object");
  } else {
    // The missing objects below the deepest one there, around the value.
    plv_json::Value inner = value;
    for (std::size_t i = keys.size() - 1; i > f->depth; --i) {
      plv_json::Value wrap = plv_json::Value::object();
      wrap[keys[i]] = std::move(inner);
      inner = std::move(wrap);
    }
    text = with(text_, f->object, keys[f->depth], inner);
  }
  return replace(std::move(text), expected);
}

plv_base::Status Text::remove(const Keys& keys) {
  if (keys.empty()) return plv_base::fail(std::string("nothing to remove"));
  const plv_json::Value* parent = &value_;
  for (std::size_t i = 0; i + 1 < keys.size() && parent; ++i) parent = plv_json::find(*parent, keys[i]);
  if (parent == nullptr || !parent->is_object() || !parent->contains(keys.back())) return {};
  plv_json::Value expected = value_;
  plv_json::Value* at = &expected;
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) at = &(*at)[keys[i]];
  at->erase(keys.back());

  auto f = walk(text_, keys);
  if (!f || !f->member || f->depth + 1 != keys.size())
    return plv_base::fail(std::string("the file's layout is not understood"));
  std::string text = text_;
  // Repeated keys: every one goes, the last first, so the places found
  // before stay good.
  for (std::size_t i = f->object.members.size(); i-- > 0;) {
    if (f->object.members[i].key != keys.back()) continue;
    auto o = Scanner(text).object(f->object.open);
    if (!o) return plv_base::fail(std::string("the file's layout is not understood"));
    text = without(std::move(text), *o, i);
  }
  return replace(std::move(text), expected);
}

}  // namespace plv_mcp_connect::jsonc
