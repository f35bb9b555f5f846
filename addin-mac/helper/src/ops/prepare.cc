// The object-model operation check: the member path is cut into members with
// typed arguments before PowerPoint's VBA walks it, and members that reach
// code, files or other applications are refused.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "plv_base/ascii.h"
#include "plv_base/number_text.h"
#include "plv_pptx_mac_helper/fields.h"
#include "plv_pptx_mac_helper/ops.h"

namespace plv_pptx_mac_helper::ops {
namespace {

// Turns an ObjectModel line into one whose JSON holds parsed path segments and values tagged by
// type, and hands lines of other operations back unchanged. Control starts in prepare, which reads
// the JSON, has parse_path split the path, checks the names with refused_member, and then runs the
// values through typed. parse_path calls member_args for the text between parentheses, and that
// calls parse_arg for each piece. A Refusal from a lower step is returned as it is, so the first
// problem found decides the answer. The functions share only constants, so their order is fixed by
// data flow alone.
constexpr std::string_view kPrefix = "op\tObjectModel\t";

// Members that open, save, export or run things outside the open decks.
// VBProject reaches macro code, OLEFormat embedded programs, UserPicture and
// UserTextured read picture files from any path.
constexpr std::array<std::string_view, 44> kRefused = {
    "Quit",          "Run",           "VBE",
    "AutomationSecurity", "COMAddIns", "AddIns",
    "SaveAs",        "SaveCopyAs",    "Export",
    "Open",          "Open2007",      "OpenXML",
    "InsertFromFile", "AddPicture",   "AddPicture2",
    "AddMediaObject", "AddMediaObject2", "AddOLEObject",
    "LoadTheme",     "ApplyTemplate", "ApplyTheme",
    "FileDialog",    "FileConverters", "MergeWithBaseline",
    "Merge",         "PublishSlides", "ExportAsFixedFormat",
    "ExportAsFixedFormat2", "ReloadAs", "LinkFormat",
    "Hyperlink",     "Follow",        "FollowHyperlink",
    "ActionSettings", "Password",     "WritePassword",
    "RemovePersonalInformation", "Protect", "Unprotect",
    "Tags",          "VBProject",     "OLEFormat",
    "UserPicture",   "UserTextured",
};


// Counts UTF-8 characters by skipping continuation bytes, which have the form 10xxxxxx. "é" is the
// bytes C3 A9: C3 is counted and A9 is not, which gives 1. The text limit in typed is therefore in
// code points, not bytes.
std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

Refusal invalid(std::string_view message) { return Refusal{fail("invalid_args", message)}; }

// One step of the path. For Slides(1), name is "Slides" and args holds the integer 1; a member
// written without parentheses has empty args, as does one written with ().
struct Member {
  std::string name;
  std::vector<plv_json::Value> args;
};

// Cuts the arguments between a member's parentheses at commas outside quotes.
std::variant<std::vector<plv_json::Value>, Refusal> member_args(std::string_view inner) {
  std::vector<std::string_view> pieces;
  bool in_quotes = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < inner.size(); ++i) {
    // A doubled quote inside a string flips the flag twice and leaves it as it was, so in "a"",b"
    // the comma still counts as quoted and does not cut.
    if (inner[i] == '"') in_quotes = !in_quotes;
    if (inner[i] == ',' && !in_quotes) {
      pieces.push_back(inner.substr(start, i - start));
      start = i + 1;
    }
  }
  if (in_quotes) return invalid("an argument's quote is not closed");
  const std::string_view last = inner.substr(start);
  std::vector<plv_json::Value> out;
  for (auto piece : pieces) {
    auto parsed = parse_arg(piece);
    if (auto* r = std::get_if<Refusal>(&parsed)) return *r;
    out.push_back(std::move(std::get<plv_json::Value>(parsed)));
  }
  // A blank last piece adds no argument. This is what makes () give an empty list rather than an
  // error from parse_arg.
  if (!plv_base::ascii::trim_c_space(last).empty()) {
    auto parsed = parse_arg(last);
    if (auto* r = std::get_if<Refusal>(&parsed)) return *r;
    out.push_back(std::move(std::get<plv_json::Value>(parsed)));
  }
  return out;
}

// Walks the path once from left to right, one member per turn. ActivePresentation.Slides(1) gives
// ActivePresentation without arguments, then Slides with the integer 1. An empty path gives an
// empty list, not a Refusal, so the caller has to test for that.
std::variant<std::vector<Member>, Refusal> parse_path(std::string_view path) {
  std::vector<Member> members;
  std::size_t pos = 0;
  while (pos < path.size()) {
    std::size_t end = pos;
    while (end < path.size() && path[end] != '(' && path[end] != '.') ++end;
    const std::string_view name = path.substr(pos, end - pos);
    // An empty name comes from a leading dot, two dots in a row or a second pair of parentheses,
    // as in Slides(1)(2). Only ASCII letters, digits and underscores pass, so a space around a dot
    // is refused too.
    bool ok = !name.empty();
    for (char c : name) {
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) ok = false;
    }
    if (!ok) return invalid(ops::quoted(name) + " in the path is not a member name");
    Member m{std::string(name), {}};
    pos = end;
    if (pos < path.size() && path[pos] == '(') {
      bool in_quotes = false;
      std::size_t close = std::string_view::npos;
      for (std::size_t i = pos + 1; i < path.size(); ++i) {
        if (path[i] == '"') in_quotes = !in_quotes;
        // A closing parenthesis inside a quoted name, as in Shapes("Box (2)"), must not end the
        // argument list, so quotes are tracked here just as in member_args.
        if (path[i] == ')' && !in_quotes) {
          close = i;
          break;
        }
      }
      if (close == std::string_view::npos) return invalid(std::string(name) + "( is not closed");
      auto args = member_args(path.substr(pos + 1, close - pos - 1));
      if (auto* r = std::get_if<Refusal>(&args)) return *r;
      m.args = std::move(std::get<std::vector<plv_json::Value>>(args));
      if (m.args.size() > kMaxMemberArgs) {
        return invalid(std::string(name) + " takes at most " + std::to_string(kMaxMemberArgs) + " arguments here");
      }
      pos = close + 1;
    }
    if (pos < path.size() && path[pos] == '.') ++pos;
    members.push_back(std::move(m));
    // Tested after the push: a path with exactly kMaxMembers members passes, and the next one
    // stops the parse at once.
    if (members.size() > kMaxMembers) {
      return invalid("the path has more than " + std::to_string(kMaxMembers) + " members");
    }
  }
  return members;
}

}  // namespace

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        if (u < 0x20 || u == 0x7F) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "\\u{%x}", u);
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// Compares whole names without regard to case, because VBA ignores case in member names: saveas is
// refused like SaveAs. Numbered variants such as AddPicture2 need their own entry, and the array's
// size must be changed along with its entries.
bool refused_member(std::string_view name) {
  for (auto r : kRefused) {
    if (plv_base::ascii::iequal(r, name)) return true;
  }
  return false;
}

// Tries the forms in order: quoted string, boolean, whole number, then other numbers. Quotes are
// looked at first, so "True" in quotes stays text while a bare True becomes a boolean.
std::variant<plv_json::Value, Refusal> parse_arg(std::string_view text) {
  const std::string_view t = plv_base::ascii::trim_c_space(text);
  // The size test keeps a single quote character from serving as both the opening and the closing
  // one.
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
    const std::string_view inner = t.substr(1, t.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < inner.size(); ++i) {
      out += inner[i];
      // Skips the second quote of a pair, as VBA writes them: "say ""hi""" becomes say "hi".
      if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
    }
    return plv_json::Value(out);
  }
  if (t == "True" || t == "true") return plv_json::Value(true);
  if (t == "False" || t == "false") return plv_json::Value(false);
  {
    std::size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
    bool digits = i < t.size();
    for (std::size_t k = i; k < t.size(); ++k) digits = digits && t[k] >= '0' && t[k] <= '9';
    if (digits) {
      std::int64_t v = 0;
      // std::from_chars accepts a leading minus but not a plus, so the plus is stepped over.
      // Digits beyond the 64-bit range make it report an error, and the text then falls through to
      // the floating-point reading below.
      const char* first = t.data() + (t[0] == '+' ? 1 : 0);
      auto res = std::from_chars(first, t.data() + t.size(), v);
      if (res.ec == std::errc() && res.ptr == t.data() + t.size()) return plv_json::Value(v);
    }
  }
  if (const auto v = fields::number(t, fields::NumberRules{399}); v && std::isfinite(*v)) {
    return plv_json::Value(*v);
  }
  return invalid("argument " + ops::quoted(t) + " is not a number, True/False or a \"quoted\" string");
}

// Writes a value as text with a type tag, so that the number 5 (i:5) and the text "5" (s:5) stay
// distinct. Whole numbers get i: only if they fit 32 bits, the range of a VBA Long: 2147483647
// gives i:2147483647, but 2147483648 gives d:2147483648.
std::variant<std::string, Refusal> typed(const plv_json::Value& value) {
  if (value.is_boolean()) return std::string(value.get<bool>() ? "b:true" : "b:false");
  // Unsigned values are handled before signed ones because the largest of them do not fit the
  // std::int64_t read below.
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return "i:" + std::to_string(u);
    return "d:" + std::to_string(u);
  }
  if (value.is_number_integer()) {
    const auto i = value.get<std::int64_t>();
    if (i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max()) {
      return "i:" + std::to_string(i);
    }
    return "d:" + std::to_string(i);
  }
  if (value.is_number()) {
    const double d = value.get<double>();
    if (!std::isfinite(d)) return invalid("numbers must be finite");
    return "d:" + plv_base::number_text::fixed(d);
  }
  if (value.is_string()) {
    const auto& s = value.get_ref<const std::string&>();
    // Text over the limit falls through to the same refusal as null, arrays and objects.
    if (char_count(s) <= kMaxTextChars) return "s:" + s;
  }
  return invalid("a value is a number, true/false or text of at most " + std::to_string(kMaxTextChars) +
                 " characters");
}

std::variant<std::string, Refusal> prepare(std::string_view line) {
  // A bare name without an arguments field would reach the VBA unchecked:
  // it is refused like a call without a path.
  if (line == "op\tObjectModel") {
    return invalid("path is required, from Application: ActivePresentation.Slides(1).Shapes(1).Rotation");
  }
  // The bare operation name is 14 bytes and the prefix, with its tab, is 15, so anything shorter
  // than the prefix is passed on along with the other operations.
  if (line.size() <= 14 || line.substr(0, kPrefix.size()) != kPrefix) return std::string(line);
  const std::string_view text = line.substr(kPrefix.size());
  plv_json::Limits limits;
  limits.max_depth = 64;
  auto parsed = plv_json::parse(text, limits);
  if (auto* e = std::get_if<plv_json::ParseError>(&parsed)) return invalid("arguments: " + e->message);
  const plv_json::Value& args = std::get<plv_json::Value>(parsed);

  std::string action = "get";
  // A missing action, or one that is not a string, leaves the default get in place; an unknown
  // string is refused below.
  if (const auto* a = plv_json::find(args, "action"); a && a->is_string()) action = a->get<std::string>();
  if (action != "get" && action != "set" && action != "call") {
    return invalid("action " + ops::quoted(action) + " is get, set or call");
  }
  const auto* path_value = plv_json::find(args, "path");
  if (!path_value || !path_value->is_string()) {
    return invalid("path is required, from Application: ActivePresentation.Slides(1).Shapes(1).Rotation");
  }
  const std::string& path = path_value->get_ref<const std::string&>();
  if (path.empty() || path.size() > kMaxPathBytes) {
    return invalid("path is 1 to " + std::to_string(kMaxPathBytes) + " characters");
  }
  auto parsed_path = parse_path(plv_base::ascii::trim_c_space(path));
  if (auto* r = std::get_if<Refusal>(&parsed_path)) return *r;
  const auto& members = std::get<std::vector<Member>>(parsed_path);
  // Checks every member, not just the last, since a refused one may stand anywhere in the path. It
  // runs on the parsed names, so the same word inside a quoted argument does not trigger it.
  for (const auto& m : members) {
    if (refused_member(m.name)) {
      return Refusal{fail("refused", m.name +
                                         " is refused here: it reaches outside the deck. Use the dedicated tools "
                                         "(save_presentation, export, insert_picture) instead.")};
    }
  }
  // A path of blanks passes the length test above but is empty once trimmed. This must come before
  // members.back(), which is undefined on an empty vector.
  if (members.empty()) return invalid("path is empty");
  if (action == "set" && !members.back().args.empty()) {
    return invalid("set takes a property without arguments as the last member");
  }
  // The output is built anew from the checked parts, so unknown fields of the input are not
  // carried over. Shapes("A") becomes a segment with name Shapes and args ["s:A"].
  plv_json::Value segments = plv_json::Value::array();
  for (const auto& m : members) {
    plv_json::Value seg = plv_json::Value::object();
    plv_json::Value seg_args = plv_json::Value::array();
    for (const auto& a : m.args) {
      auto t = typed(a);
      if (auto* r = std::get_if<Refusal>(&t)) return *r;
      seg_args.push_back(plv_json::Value(std::get<std::string>(t)));
    }
    seg["args"] = std::move(seg_args);
    seg["name"] = plv_json::Value(m.name);
    segments.push_back(std::move(seg));
  }
  plv_json::Value out = plv_json::Value::object();
  out["action"] = plv_json::Value(action);
  if (action == "set") {
    const auto* v = args.is_object() ? plv_json::find(args, "value") : nullptr;
    if (!v) return invalid("set needs value");
    auto t = typed(*v);
    if (auto* r = std::get_if<Refusal>(&t)) return *r;
    out["value"] = plv_json::Value(std::get<std::string>(t));
  }
  // The call's own args go into a separate list from those written in the path's parentheses. If
  // the field is missing or not an array, the list is empty.
  if (action == "call") {
    plv_json::Value extra = plv_json::Value::array();
    if (const auto* a = plv_json::find(args, "args"); a && a->is_array()) {
      for (std::size_t i = 0; i < a->size(); ++i) {
        auto t = typed((*a)[i]);
        if (auto* r = std::get_if<Refusal>(&t)) return *r;
        extra.push_back(plv_json::Value(std::get<std::string>(t)));
      }
    }
    out["args"] = std::move(extra);
  }
  // This is the path as it was received, before trimming; the segments hold its parsed form.
  out["path"] = plv_json::Value(path);
  out["segments"] = std::move(segments);
  return std::string(kPrefix) + plv_json::dump(out);
}

}  // namespace plv_pptx_mac_helper::ops
