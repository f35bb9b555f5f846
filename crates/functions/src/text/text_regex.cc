// REGEXTEST, REGEXEXTRACT and REGEXREPLACE over a linear-time engine (RE2).
#include <map>
#include <string>
#include <vector>

#include <re2/re2.h>

#include "plv_base/utf8.h"
#include "text_functions.h"
#include "text_internal.h"

namespace cellwright_functions::text {

using namespace detail;

namespace {

constexpr std::size_t kMaxPatternBytes = 32'768;
constexpr int kMaxNesting = 100;
constexpr std::int64_t kEngineMemory = 8 << 20;  // 4 MiB program + 4 MiB automaton cache
// Bounds the number of matches, and so of cells, that regexextract collects in its all-matches
// mode.
constexpr std::size_t kMaxExtracted = 1'000'000;

// Decides where a bare "$name" ends in a replacement. Only ASCII counts; "${name}" takes whatever
// stands between its braces.
bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The engine's \\d, \\w and \\s cover ASCII only; these spell the Unicode
// classes (decimal digits, word characters, White_Space). Inside a bracket
// only the positive forms and \\D can be spelled; \\W and \\S stay as written.
std::optional<std::string> unicode_class(char e, bool in_class) {
  static constexpr std::string_view kWord = "\\p{L}\\p{M}\\p{Nd}\\p{Pc}";
  static constexpr std::string_view kSpace =
      "\\t\\n\\x{0B}\\f\\r \\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}"
      "\\x{205F}\\x{3000}";
  auto spell = [in_class](std::string_view body, bool negated) -> std::optional<std::string> {
    // A negated set cannot be nested as a bracket inside another bracket, so the escape is left to
    // the engine.
    if (in_class && negated) return std::nullopt;
    std::string out;
    out.reserve(body.size() + 3);
    // Outside a bracket the body needs brackets of its own; inside one it is spliced into the
    // surrounding set, so [\w-] keeps its hyphen as a further member.
    if (!in_class) out.append(negated ? "[^" : "[");
    out.append(body);
    if (!in_class) out.push_back(']');
    return out;
  };
  switch (e) {
    // A property escape is valid both inside and outside brackets, so the digit classes need no
    // wrapping.
    case 'd': return std::string("\\p{Nd}");
    case 'D': return std::string("\\P{Nd}");
    case 'w': return spell(kWord, false);
    case 'W': return spell(kWord, true);
    case 's': return spell(kSpace, false);
    case 'S': return spell(kSpace, true);
    default: return std::nullopt;
  }
}

// Checks the group nesting depth and spells named groups "(?<name>" in the
// engine's older "(?P<name>" form; look-behind "(?<=" / "(?<!" is left alone
// so that it fails to compile. Returns nothing when nesting is too deep.
std::optional<std::string> prepare_pattern(std::string_view p) {
  std::string out;
  out.reserve(p.size() + 8);
  int depth = 0;
  bool in_class = false;
  // Works byte by byte. Bytes of multi-byte UTF-8 characters are all 0x80 or above and cannot be
  // mistaken for the ASCII syntax tested here, so they are copied unchanged.
  for (std::size_t i = 0; i < p.size(); ++i) {
    const char c = p[i];
    // Consuming the escaped character here keeps \( from counting as a group and \[ from opening a
    // bracket. A lone backslash at the end falls through, is copied, and makes the engine reject
    // the pattern.
    if (c == '\\' && i + 1 < p.size()) {
      const char e = p[++i];
      if (e == 'Q') {
        // Quoted literal text runs to \E untouched.
        const std::size_t stop = p.find("\\E", i + 1);
        const std::size_t end = stop == std::string_view::npos ? p.size() : stop + 2;
        // At this point i is on the Q, so i - 1 is the backslash. Without a closing \E the literal
        // runs to the end of the pattern.
        out.append(p.substr(i - 1, end - (i - 1)));
        i = end - 1;
        continue;
      }
      if (auto wide = unicode_class(e, in_class)) {
        out += *wide;
      } else {
        out.push_back(c);
        out.push_back(e);
      }
      continue;
    }
    if (in_class) {
      // Parentheses inside a bracket are ordinary members, so this branch must come before the
      // group handling or they would upset the depth.
      if (c == ']') in_class = false;
      out.push_back(c);
      continue;
    }
    if (c == '[') {
      in_class = true;
      out.push_back(c);
      // A "]" right after "[" or "[^" is a member, not the end.
      if (i + 1 < p.size() && p[i + 1] == '^') out.push_back(p[++i]);
      if (i + 1 < p.size() && p[i + 1] == ']') out.push_back(p[++i]);
      continue;
    }
    if (c == '(') {
      if (++depth > kMaxNesting) return std::nullopt;
      // For example (?<year>\d+) becomes (?P<year>\p{Nd}+). Skipping two more characters resumes
      // at the name.
      if (p.substr(i, 3) == "(?<" && i + 3 < p.size() && p[i + 3] != '=' && p[i + 3] != '!') {
        out += "(?P<";
        i += 2;
        continue;
      }
    } else if (c == ')' && depth > 0) {
      --depth;
    }
    out.push_back(c);
  }
  return out;
}

// One match as byte offsets into the searched text. The group views point into that same text,
// which must outlive them; an empty optional is a group that took no part in the match.
struct Found {
  std::size_t start = 0, end = 0;
  std::vector<std::optional<std::string_view>> groups;  // 0 is the whole match
};

// The successive non-overlapping matches from the left; an empty match right
// where the previous match ended is skipped.
std::vector<Found> all_matches(const re2::RE2& re, std::string_view text, std::size_t limit,
                               bool with_groups) {
  // Without groups only the whole match is requested, which spares the engine the work of locating
  // captures.
  const int n = with_groups ? re.NumberOfCapturingGroups() + 1 : 1;
  std::vector<re2::StringPiece> g(static_cast<std::size_t>(n));
  std::vector<Found> out;
  const re2::StringPiece sp(text.data(), text.size());
  std::size_t pos = 0;
  std::optional<std::size_t> last_end;
  while (pos <= text.size() && out.size() < limit) {
    // The whole text is passed with a start offset, not a substring, so ^ and \b still see what
    // precedes pos.
    if (!re.Match(sp, pos, text.size(), re2::RE2::UNANCHORED, g.data(), n)) break;
    const auto s = static_cast<std::size_t>(g[0].data() - text.data());
    const std::size_t e = s + g[0].size();
    // With a* on "baac" the matches are 0-0, 1-3 and 4-4. The empty match at 3 is dropped because
    // "aa" ended there, and the repeated one at 4 ends the loop. Without this step an empty match
    // would be found again forever.
    if (s == e && last_end && *last_end == s) {
      if (pos >= text.size()) break;
      // Moves on by a whole character, so the next search does not start inside a UTF-8 sequence.
      plv_base::utf8::decode(text, pos);
      continue;
    }
    Found f{s, e, {}};
    for (const auto& piece : g) {
      // A null pointer marks a group that took no part; a group that matched empty text has a
      // non-null pointer and length zero.
      if (piece.data() == nullptr) {
        f.groups.emplace_back(std::nullopt);
      } else {
        f.groups.emplace_back(std::string_view(piece.data(), piece.size()));
      }
    }
    out.push_back(std::move(f));
    last_end = e;
    pos = e;
  }
  return out;
}

// "$" and digits always form a complete group number.
std::string brace_numbers(std::string_view r) {
  std::string out;
  for (std::size_t i = 0; i < r.size(); ++i) {
    if (r[i] == '$' && i + 1 < r.size() && r[i + 1] >= '0' && r[i + 1] <= '9') {
      std::size_t j = i + 1;
      while (j < r.size() && r[j] >= '0' && r[j] <= '9') ++j;
      out += "${";
      out.append(r.substr(i + 1, j - i - 1));
      out += "}";
      i = j - 1;
    } else {
      out.push_back(r[i]);
    }
  }
  return out;
}

// Expands "$name", "${name}" and "$$" for one match.
void expand(const re2::RE2& re, std::string_view tmpl, const Found& m, std::string& out) {
  // An all-digit name is a group number, other names are looked up in the pattern. An unknown
  // name, a number out of range and a group that took no part all expand to nothing.
  auto group_text = [&](std::string_view name) -> std::string_view {
    int index = -1;
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string_view::npos) {
      // At most nine digits always fit an int, so stoi cannot throw; longer numbers keep the index
      // -1.
      if (name.size() <= 9) index = std::stoi(std::string(name));
    } else {
      const auto& names = re.NamedCapturingGroups();
      auto it = names.find(std::string(name));
      if (it != names.end()) index = it->second;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= m.groups.size() || !m.groups[static_cast<std::size_t>(index)]) {
      return {};
    }
    return *m.groups[static_cast<std::size_t>(index)];
  };
  for (std::size_t i = 0; i < tmpl.size(); ++i) {
    if (tmpl[i] != '$' || i + 1 >= tmpl.size()) {
      out.push_back(tmpl[i]);
      continue;
    }
    if (tmpl[i + 1] == '$') {
      out.push_back('$');
      ++i;
      continue;
    }
    if (tmpl[i + 1] == '{') {
      const std::size_t close = tmpl.find('}', i + 2);
      // Without a closing brace only the "$" is written here, and the brace and the rest follow as
      // plain text.
      if (close == std::string_view::npos) {
        out.push_back('$');
        continue;
      }
      out.append(group_text(tmpl.substr(i + 2, close - i - 2)));
      i = close;
      continue;
    }
    std::size_t j = i + 1;
    while (j < tmpl.size() && is_name_char(tmpl[j])) ++j;
    // No name character follows, so the "$" stands for itself, as in "$ 5".
    if (j == i + 1) {
      out.push_back('$');
      continue;
    }
    out.append(group_text(tmpl.substr(i + 1, j - i - 1)));
    i = j - 1;
  }
}

// An argument left out reads as 0, which the callers use as the default mode, the "replace all"
// occurrence and case-sensitive matching.
Res<std::int64_t> int_or_zero(Args args, std::size_t i) {
  if (i >= args.size()) return std::int64_t{0};
  return util::integer(args, i);
}

}  // namespace

// Compiles a user's pattern. Size, nesting depth and syntax are checked in that order, and each
// failure gives #VALUE!. The result is held by pointer because RE2 objects cannot be copied.
Res<std::shared_ptr<const re2::RE2>> build_regex(std::string_view pattern, bool ignore_case) {
  if (pattern.size() >= kMaxPatternBytes) return CellError::Value;
  auto prepared = prepare_pattern(pattern);
  if (!prepared) return CellError::Value;
  re2::RE2::Options opt;
  opt.set_log_errors(false);
  opt.set_case_sensitive(!ignore_case);
  // A pattern whose compiled program does not fit its share of this budget fails the ok() test
  // below, just like one with a syntax error.
  opt.set_max_mem(kEngineMemory);
  opt.set_encoding(re2::RE2::Options::EncodingUTF8);
  auto re = std::make_shared<const re2::RE2>(*prepared, opt);
  if (!re->ok()) return CellError::Value;
  return std::shared_ptr<const re2::RE2>(std::move(re));
}

// 0 or absent is case-sensitive, 1 ignores case, and other numbers give #VALUE!.
Res<bool> case_arg(Args args, std::size_t index) {
  auto n = int_or_zero(args, index);
  if (failed(n)) return err(n);
  switch (std::get<0>(n)) {
    case 0: return false;
    case 1: return true;
    default: return CellError::Value;
  }
}

namespace fn {

Value regextest(Args args, Ctx&) {
  auto t = util::text(args, 0);
  if (failed(t)) return done(err(t));
  auto p = util::text(args, 1);
  if (failed(p)) return done(err(p));
  auto ic = case_arg(args, 2);
  if (failed(ic)) return done(err(ic));
  auto re = build_regex(std::get<0>(p), std::get<0>(ic));
  if (failed(re)) return done(err(re));
  const std::string& s = std::get<0>(t);
  // PartialMatch looks for the pattern anywhere in the text; covering all of it takes ^ and $ in
  // the pattern.
  return done(Value::boolean(re2::RE2::PartialMatch(re2::StringPiece(s.data(), s.size()), *std::get<0>(re))));
}

Value regexextract(Args args, Ctx&) {
  auto t = util::text(args, 0);
  if (failed(t)) return done(err(t));
  // The mode is read before the pattern, and the reading order decides which error shows when
  // several arguments are bad. An unknown mode number, though, is reported only after the pattern
  // has compiled.
  auto mode = int_or_zero(args, 2);
  if (failed(mode)) return done(err(mode));
  auto p = util::text(args, 1);
  if (failed(p)) return done(err(p));
  auto ic = case_arg(args, 3);
  if (failed(ic)) return done(err(ic));
  auto compiled = build_regex(std::get<0>(p), std::get<0>(ic));
  if (failed(compiled)) return done(err(compiled));
  const re2::RE2& re = *std::get<0>(compiled);
  const std::string& s = std::get<0>(t);
  switch (std::get<0>(mode)) {
    case 0: {
      auto m = all_matches(re, s, 1, false);
      if (m.empty()) return done(CellError::NA);
      // Group 0 is set for every match found, so it can be dereferenced without a test.
      return done(check_len(std::string(*m[0].groups[0])));
    }
    case 1: {
      auto m = all_matches(re, s, kMaxExtracted, false);
      if (m.empty()) return done(CellError::NA);
      std::vector<Value> cells;
      cells.reserve(m.size());
      for (const auto& f : m) cells.push_back(Value::text(*f.groups[0]));
      // The count is taken before the call because arguments are evaluated in no fixed order, and
      // the vector could already have been moved from.
      const std::size_t count = cells.size();
      return done(util::array_val(count, 1, std::move(cells)));
    }
    case 2: {
      // Capture groups asked of a pattern without any are #VALUE! in Excel,
      // whether or not the pattern matches.
      if (re.NumberOfCapturingGroups() < 1) return done(CellError::Value);
      auto m = all_matches(re, s, 1, true);
      if (m.empty()) return done(CellError::NA);
      const auto& g = m[0].groups;
      std::vector<Value> cells;
      // Group 0 is skipped as the whole match. A group that took no part becomes empty text, so
      // each column keeps its group's number.
      for (std::size_t i = 1; i < g.size(); ++i) cells.push_back(Value::text(g[i] ? *g[i] : std::string_view()));
      const std::size_t count = cells.size();
      return done(util::array_val(1, count, std::move(cells)));
    }
    default: return done(CellError::Value);
  }
}

Value regexreplace(Args args, Ctx&) {
  auto t = util::text(args, 0);
  if (failed(t)) return done(err(t));
  // Arguments are read as text, replacement, occurrence, pattern, case flag, not in their
  // positional order; changing this changes which of several errors is returned.
  auto r = util::text(args, 2);
  if (failed(r)) return done(err(r));
  auto occ = int_or_zero(args, 3);
  if (failed(occ)) return done(err(occ));
  auto p = util::text(args, 1);
  if (failed(p)) return done(err(p));
  auto ic = case_arg(args, 4);
  if (failed(ic)) return done(err(ic));
  auto compiled = build_regex(std::get<0>(p), std::get<0>(ic));
  if (failed(compiled)) return done(err(compiled));
  const re2::RE2& re = *std::get<0>(compiled);
  const std::string& s = std::get<0>(t);
  const std::string tmpl = brace_numbers(std::get<0>(r));
  // 0 replaces every match, a positive number the one counted from the left, and a negative number
  // the one counted from the right.
  const std::int64_t which = std::get<0>(occ);
  std::string out;
  if (which == 0) {
    std::size_t from = 0;
    for (const auto& m : all_matches(re, s, SIZE_MAX, true)) {
      // Copies the stretch between the previous match and this one; the append after the loop adds
      // what follows the last match, or the whole text when nothing matched.
      out.append(s, from, m.start - from);
      expand(re, tmpl, m, out);
      from = m.end;
      // Past this many bytes the text cannot pass the character limit.
      if (out.size() > kMaxJoinBytes) return done(CellError::Value);
    }
    out.append(s, from, std::string::npos);
    return done(check_len(std::move(out)));
  }
  // All matches are collected even for a single replacement, since counting from the right needs
  // the total.
  auto m = all_matches(re, s, SIZE_MAX, true);
  const auto k = static_cast<std::size_t>(which < 0 ? -which : which);
  // Fewer matches than asked for is not an error: the text comes back unchanged.
  if (k > m.size()) return done(Value::text(s));
  // With three matches, 1 picks m[0], -1 picks m[2] and -3 picks m[0]. The test above keeps both
  // subtractions within the vector.
  const Found& f = which > 0 ? m[k - 1] : m[m.size() - k];
  out.append(s, 0, f.start);
  expand(re, tmpl, f, out);
  out.append(s, f.end, std::string::npos);
  return done(check_len(std::move(out)));
}

}  // namespace fn
}  // namespace cellwright_functions::text
