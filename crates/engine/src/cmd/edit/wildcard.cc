// Wildcard matching of a whole text without backtracking: the pattern's "*" runs split it into
// segments, each found leftmost after the previous one by a bit-parallel scan. Characters
// compare exactly; callers that ignore case lower-case both sides first.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "cellwright_core/text_util.h"
#include "cmd/edit/edit.h"

namespace cellwright_engine::cmd::edit {

namespace {

struct Token {
  enum class Kind : std::uint8_t { Literal, One, AnyRun };
  Kind kind = Kind::Literal;
  char32_t ch = 0;
};

// "~" takes the next character literally (a "~" ending the pattern is dropped); "?" is any one
// character and "*" any run.
std::vector<Token> tokenize(std::string_view pattern) {
  std::vector<Token> out;
  std::size_t pos = 0;
  while (pos < pattern.size()) {
    const char32_t c = cellwright_core::text::decode_utf8(pattern, pos);
    if (c == U'~') {
      if (pos < pattern.size())
        out.push_back(
            Token{Token::Kind::Literal, cellwright_core::text::decode_utf8(pattern, pos)});
    } else if (c == U'*') {
      out.push_back(Token{Token::Kind::AnyRun, 0});
    } else if (c == U'?') {
      out.push_back(Token{Token::Kind::One, 0});
    } else {
      out.push_back(Token{Token::Kind::Literal, c});
    }
  }
  return out;
}

std::vector<char32_t> chars_of(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) out.push_back(cellwright_core::text::decode_utf8(text, pos));
  return out;
}

// One segment between "*" runs: literals and "?" positions.
using Segment = std::vector<Token>;

bool token_matches(const Token& t, char32_t c) { return t.kind == Token::Kind::One || t.ch == c; }

bool matches_at(const Segment& seg, const std::vector<char32_t>& text, std::size_t at) {
  if (at + seg.size() > text.size()) return false;
  for (std::size_t i = 0; i < seg.size(); ++i) {
    if (!token_matches(seg[i], text[at + i])) return false;
  }
  return true;
}

// The first position at or after `from` where the segment matches, or none. Shift-And over
// words of 64 pattern positions: O(text * (segment / 64 + 1)).
std::optional<std::size_t> find_segment(const Segment& seg, const std::vector<char32_t>& text,
                                        std::size_t from) {
  const std::size_t m = seg.size();
  if (m == 0) return from <= text.size() ? std::optional<std::size_t>(from) : std::nullopt;
  const std::size_t words = (m + 63) / 64;
  // Per character of the segment, the positions it may stand at; "?" positions take any.
  std::vector<std::uint64_t> any(words, 0);
  std::unordered_map<char32_t, std::vector<std::uint64_t>> by_char;
  for (std::size_t p = 0; p < m; ++p) {
    const std::uint64_t bit = std::uint64_t{1} << (p % 64);
    if (seg[p].kind == Token::Kind::One) {
      any[p / 64] |= bit;
    } else {
      auto& v = by_char[seg[p].ch];
      if (v.empty()) v.assign(words, 0);
      v[p / 64] |= bit;
    }
  }
  std::vector<std::uint64_t> state(words, 0), mask(words);
  for (std::size_t i = from; i < text.size(); ++i) {
    auto it = by_char.find(text[i]);
    for (std::size_t w = 0; w < words; ++w)
      mask[w] = any[w] | (it != by_char.end() ? it->second[w] : 0);
    std::uint64_t carry = 1;  // a match may start at every position
    for (std::size_t w = 0; w < words; ++w) {
      const std::uint64_t next_carry = state[w] >> 63;
      state[w] = ((state[w] << 1) | carry) & mask[w];
      carry = next_carry;
    }
    const std::size_t top = m - 1;
    if ((state[top / 64] >> (top % 64)) & 1) return i + 1 - m;
  }
  return std::nullopt;
}

}  // namespace

bool wildcard(std::string_view text, std::string_view pattern) {
  const std::vector<Token> tokens = tokenize(pattern);
  const std::vector<char32_t> chars = chars_of(text);
  std::vector<Segment> segs(1);
  for (const Token& t : tokens) {
    if (t.kind == Token::Kind::AnyRun) {
      segs.emplace_back();
    } else {
      segs.back().push_back(t);
    }
  }
  if (segs.size() == 1) return segs[0].size() == chars.size() && matches_at(segs[0], chars, 0);
  // The first segment is anchored at the start, the last at the end, the others float.
  if (!matches_at(segs.front(), chars, 0)) return false;
  std::size_t pos = segs.front().size();
  const Segment& last = segs.back();
  if (last.size() > chars.size() || chars.size() - last.size() < pos) return false;
  const std::size_t tail = chars.size() - last.size();
  for (std::size_t i = 1; i + 1 < segs.size(); ++i) {
    auto at = find_segment(segs[i], chars, pos);
    if (!at || *at + segs[i].size() > tail) return false;
    pos = *at + segs[i].size();
  }
  return matches_at(last, chars, tail);
}

}  // namespace cellwright_engine::cmd::edit
