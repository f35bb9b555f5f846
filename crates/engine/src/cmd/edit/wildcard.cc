// Wildcard matching of a whole text without backtracking: the pattern's "*" runs split it into
// segments, each found leftmost after the previous one by a bit-parallel scan. A pattern is read
// once into its segments and their scan tables, so a search over many cells pays for it once.
// Characters compare exactly; callers that ignore case lower-case both sides first.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "cellwright_engine/fill.h"
#include "cmd/edit/edit.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cmd::edit {

namespace {

std::vector<char32_t> chars_of(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) out.push_back(plv_base::utf8::decode(text, pos));
  return out;
}

}  // namespace

Wildcard::Wildcard(std::string_view pattern) {
  // "~" takes the next character literally (a "~" ending the pattern is dropped); "?" is any
  // one character and "*" any run.
  segments_.emplace_back();
  std::size_t pos = 0;
  while (pos < pattern.size()) {
    char32_t c = plv_base::utf8::decode(pattern, pos);
    bool any = false;
    if (c == U'~') {
      if (pos >= pattern.size()) break;
      c = plv_base::utf8::decode(pattern, pos);
    } else if (c == U'*') {
      // A run of stars is one star; an empty segment between two stars asks for nothing.
      if (segments_.size() > 1 && segments_.back().chars.empty()) continue;
      segments_.emplace_back();
      continue;
    } else if (c == U'?') {
      any = true;
    }
    Segment& seg = segments_.back();
    seg.chars.push_back(c);
    seg.any.push_back(any);
    ++min_length_;
  }
  for (std::size_t i = 1; i + 1 < segments_.size(); ++i) {
    Segment& seg = segments_[i];
    const std::size_t m = seg.chars.size();
    seg.words = (m + 63) / 64;
    seg.any_mask.assign(seg.words, 0);
    for (std::size_t p = 0; p < m; ++p) {
      const std::uint64_t bit = std::uint64_t{1} << (p % 64);
      if (seg.any[p]) {
        seg.any_mask[p / 64] |= bit;
      } else {
        auto& v = seg.by_char[seg.chars[p]];
        if (v.empty()) v.assign(seg.words, 0);
        v[p / 64] |= bit;
      }
    }
  }
}

bool Wildcard::Segment::at(const std::vector<char32_t>& text, std::size_t from) const {
  if (from + chars.size() > text.size()) return false;
  for (std::size_t i = 0; i < chars.size(); ++i)
    if (!any[i] && chars[i] != text[from + i]) return false;
  return true;
}

// The first position at or after `from` where the segment matches, or none. Shift-And over
// words of 64 pattern positions: O(text * (segment / 64 + 1)).
std::optional<std::size_t> Wildcard::Segment::find(const std::vector<char32_t>& text,
                                                   std::size_t from) const {
  const std::size_t m = chars.size();
  if (m == 0) return from;
  std::vector<std::uint64_t> state(words, 0);
  const std::size_t top = m - 1;
  for (std::size_t i = from; i < text.size(); ++i) {
    const auto it = by_char.find(text[i]);
    std::uint64_t carry = 1;  // a match may start at every position
    for (std::size_t w = 0; w < words; ++w) {
      const std::uint64_t mask = any_mask[w] | (it != by_char.end() ? it->second[w] : 0);
      const std::uint64_t next_carry = state[w] >> 63;
      state[w] = ((state[w] << 1) | carry) & mask;
      carry = next_carry;
    }
    if ((state[top / 64] >> (top % 64)) & 1) return i + 1 - m;
  }
  return std::nullopt;
}

bool Wildcard::matches(std::string_view text) const {
  const std::vector<char32_t> chars = chars_of(text);
  if (chars.size() < min_length_) return false;
  if (segments_.size() == 1)
    return segments_[0].chars.size() == chars.size() && segments_[0].at(chars, 0);
  // The first segment is anchored at the start, the last at the end, the others float.
  const Segment& first = segments_.front();
  const Segment& last = segments_.back();
  if (!first.at(chars, 0)) return false;
  std::size_t pos = first.chars.size();
  const std::size_t tail = chars.size() - last.chars.size();
  for (std::size_t i = 1; i + 1 < segments_.size(); ++i) {
    const auto at = segments_[i].find(chars, pos);
    if (!at || *at + segments_[i].chars.size() > tail) return false;
    pos = *at + segments_[i].chars.size();
  }
  return pos <= tail && last.at(chars, tail);
}

bool wildcard(std::string_view text, std::string_view pattern) {
  return Wildcard(pattern).matches(text);
}

namespace {

// One step of a replacement pattern: a character, "?" (any one) or "*" (any run).
struct Step {
  enum Kind : std::uint8_t { Char, AnyOne, AnyRun } kind;
  char32_t c;
};

// A character as the case-blind comparison sees it: its lower case when that is one character,
// so that positions in the compared text are positions in the cell's own.
char32_t fold(char32_t c) {
  if (c < 0x80) return c >= U'A' && c <= U'Z' ? c + 32 : c;
  const std::string lower = fill::apply_case(plv_base::utf8::encode(c), 2);
  std::size_t pos = 0;
  const char32_t first = plv_base::utf8::decode(lower, pos);
  return pos == lower.size() ? first : c;
}

std::vector<Step> steps_of(std::string_view pattern, bool match_case) {
  std::vector<Step> out;
  std::size_t pos = 0;
  while (pos < pattern.size()) {
    char32_t c = plv_base::utf8::decode(pattern, pos);
    if (c == U'~') {
      if (pos >= pattern.size()) break;  // a "~" ending the pattern is dropped, as in matching
      c = plv_base::utf8::decode(pattern, pos);
    } else if (c == U'*') {
      if (out.empty() || out.back().kind != Step::AnyRun) out.push_back({Step::AnyRun, 0});
      continue;
    } else if (c == U'?') {
      out.push_back({Step::AnyOne, 0});
      continue;
    }
    out.push_back({Step::Char, match_case ? c : fold(c)});
  }
  return out;
}

// The leftmost non-empty stretch of `text` from `from` on that the steps match whole, and the
// shortest of those that start there; a pattern that ends in "*" takes the rest of the text.
// Every step position holds the earliest start that reaches it, so one pass finds the leftmost
// start; the pass ends once no unfinished match starts before the one found.
std::optional<std::pair<std::size_t, std::size_t>> find_stretch(const std::vector<Step>& steps,
                                                                const std::u32string& text,
                                                                std::size_t from) {
  constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  const std::size_t m = steps.size();
  std::vector<std::size_t> at(m + 1, kNone), next(m + 1, kNone);
  // A match standing before a "*" also stands after it (the run may be empty).
  const auto close = [&](std::vector<std::size_t>& st) {
    for (std::size_t p = 0; p < m; ++p)
      if (steps[p].kind == Step::AnyRun) st[p + 1] = std::min(st[p + 1], st[p]);
  };
  std::optional<std::pair<std::size_t, std::size_t>> best;
  for (std::size_t i = from;; ++i) {
    if (!best) {
      at[0] = std::min(at[0], i);
      close(at);
    }
    if (at[m] != kNone && at[m] < i && (!best || at[m] < best->first)) best = {at[m], i};
    if (i == text.size()) break;
    if (best &&
        std::none_of(at.begin(), at.begin() + m, [&](std::size_t s) { return s < best->first; }))
      break;
    std::fill(next.begin(), next.end(), kNone);
    for (std::size_t p = 0; p < m; ++p) {
      if (at[p] == kNone) continue;
      const Step& st = steps[p];
      if (st.kind == Step::AnyRun) {
        next[p] = std::min(next[p], at[p]);
      } else if (st.kind == Step::AnyOne || st.c == text[i]) {
        next[p + 1] = std::min(next[p + 1], at[p]);
      }
    }
    at.swap(next);
    close(at);
  }
  if (best && !steps.empty() && steps.back().kind == Step::AnyRun) best->second = text.size();
  return best;
}

}  // namespace

std::string wildcard_replace(std::string_view text, std::string_view pattern, std::string_view with,
                             bool match_case) {
  const std::vector<Step> steps = steps_of(pattern, match_case);
  std::u32string chars;
  std::vector<std::size_t> offset;  // byte offset of each character, and the end
  for (std::size_t pos = 0; pos < text.size();) {
    offset.push_back(pos);
    const char32_t c = plv_base::utf8::decode(text, pos);
    chars.push_back(match_case ? c : fold(c));
  }
  offset.push_back(text.size());
  std::string out;
  std::size_t done = 0;  // characters copied or replaced so far
  while (done < chars.size()) {
    const auto hit = find_stretch(steps, chars, done);
    if (!hit) break;
    out.append(text.substr(offset[done], offset[hit->first] - offset[done]));
    out.append(with);
    done = hit->second;
  }
  out.append(text.substr(offset[done]));
  return out;
}

}  // namespace cellwright_engine::cmd::edit
