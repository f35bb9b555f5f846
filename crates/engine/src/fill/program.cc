// Flash fill's programs: tokens of an input text, the pieces a program is made of, and the
// learning of a program from the first example.
#include <unicode/uchar.h>

#include "cellwright_engine/fill.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::fill {

namespace {

// The apostrophe counts as part of a word, so "don't" is one token, while spaces, hyphens and full
// stops separate tokens.
bool token_char(char32_t c) {
  if (c == U'\'') return true;
  const auto u = static_cast<UChar32>(c);
  return u_hasBinaryProperty(u, UCHAR_ALPHABETIC) ||
         u_getIntPropertyValue(u, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// The result is a view into `s`, which must outlive it; an empty text gives an empty view.
std::string_view first_char(std::string_view s) {
  std::size_t pos = 0;
  if (!s.empty()) plv_base::utf8::decode(s, pos);
  return s.substr(0, pos);
}

// The longest step a program may take over one example output.
constexpr int kMaxSteps = 64;

// Greedy, left to right: at each spot it takes the longest whole token, else a token's first
// character, else one literal character. With tokens "red", "green" and output "R. green" it gives
// an upper-case initial of token 0, the literal ". " and token 1.
std::optional<Program> learn_pass(const std::vector<std::string>& toks, std::string_view out,
                                  bool from_end) {
  Program prog;
  std::size_t at = 0;
  const auto count = static_cast<std::int32_t>(toks.size());
  for (int step = 0; step < kMaxSteps && at < out.size(); ++step) {
    const std::string_view rest = out.substr(at);
    std::optional<Piece> best;
    std::size_t best_len = 0;
    for (std::int32_t t = 0; t < count; ++t) {
      for (std::uint8_t mode = 0; mode < 4; ++mode) {
        const std::string conv = apply_case(toks[static_cast<std::size_t>(t)], mode);
        // Only a strictly longer match replaces the best one, so ties go to the earliest token and
        // the lowest mode, with unchanged text before any case mapping.
        if (conv.empty() || !rest.starts_with(conv) || conv.size() <= best_len) continue;
        best_len = conv.size();
        best = Piece{Piece::Kind::Token, {}, from_end ? t - count : t, mode};
      }
    }
    if (!best) {
      for (std::int32_t t = 0; t < count && !best; ++t) {
        const std::string_view ch = first_char(toks[static_cast<std::size_t>(t)]);
        // Mode 3 is left out because on a single character it does the same as mode 1.
        for (std::uint8_t mode = 0; mode < 3; ++mode) {
          const std::string conv = apply_case(ch, mode);
          if (!conv.empty() && rest.starts_with(conv)) {
            best_len = conv.size();
            best = Piece{Piece::Kind::Initial, {}, from_end ? t - count : t, mode};
            break;
          }
        }
      }
    }
    if (best) {
      prog.pieces.push_back(std::move(*best));
      at += best_len;
      continue;
    }
    std::size_t pos = at;
    plv_base::utf8::decode(out, pos);
    const std::string_view ch = out.substr(at, pos - at);
    // Neighbouring literal characters share one piece, though each still uses up a step of the
    // limit.
    if (!prog.pieces.empty() && prog.pieces.back().kind == Piece::Kind::Literal) {
      prog.pieces.back().text.append(ch);
    } else {
      prog.pieces.push_back(Piece{Piece::Kind::Literal, std::string(ch), 0, 0});
    }
    at = pos;
  }
  if (at < out.size()) return std::nullopt;  // incomplete: it cannot give the example
  return prog;
}

}  // namespace

std::vector<std::string> tokens(std::string_view text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  std::size_t start = std::string_view::npos;
  while (pos < text.size()) {
    const std::size_t here = pos;
    const char32_t c = plv_base::utf8::decode(text, pos);
    if (token_char(c)) {
      // `here` is the offset before the decoded character, so it marks where a token starts and,
      // at a separator, where it ends.
      if (start == std::string_view::npos) start = here;
    } else if (start != std::string_view::npos) {
      out.emplace_back(text.substr(start, here - start));
      start = std::string_view::npos;
    }
  }
  // A token that runs to the end of the text meets no separator and is added here.
  if (start != std::string_view::npos) out.emplace_back(text.substr(start));
  return out;
}

std::optional<std::string> Program::apply(std::string_view input) const {
  const std::vector<std::string> toks = tokens(input);
  const auto count = static_cast<std::int64_t>(toks.size());
  std::string out;
  for (const auto& p : pieces) {
    if (p.kind == Piece::Kind::Literal) {
      out += p.text;
      continue;
    }
    // A negative index counts from the end of this input's own tokens: -1 among four is 3. A row
    // with too few tokens gives nullopt, and flash_fill then leaves its cell empty.
    const std::int64_t i = p.index < 0 ? count + p.index : p.index;
    if (i < 0 || i >= count) return std::nullopt;
    const std::string& tok = toks[static_cast<std::size_t>(i)];
    out += apply_case(p.kind == Piece::Kind::Initial ? first_char(tok) : std::string_view(tok),
                      p.case_mode);
  }
  return out;
}

std::optional<Program> learn(const std::vector<std::pair<std::string, std::string>>& examples) {
  if (examples.empty()) return std::nullopt;
  const std::vector<std::string> toks = tokens(examples[0].first);
  // The program comes from the first example alone and the others only test it. For "a b" to "b"
  // and "a b c" to "c", the first pass learns index 1 and fails on the second example; the pass
  // from the end learns -1 and fits both.
  for (bool from_end : {false, true}) {
    auto prog = learn_pass(toks, examples[0].second, from_end);
    if (!prog) continue;
    bool fits = true;
    for (const auto& [in, out] : examples) {
      auto got = prog->apply(in);
      if (!got || *got != out) {
        fits = false;
        break;
      }
    }
    if (fits) return prog;
  }
  return std::nullopt;
}

}  // namespace cellwright_engine::fill
