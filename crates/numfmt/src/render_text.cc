/*
 * Holds the steps shared by the section renderers, along with the renderers for text and General
 * sections. fill_int spreads digits over placeholders, blank_range hides a stretch of tokens, and
 * assemble walks the tokens once to join placed text with literals. The first fill is kept as an
 * offset into the text, so anything added in front later has to go through Out::prepend.
 */
#include <algorithm>

#include "cellwright_numfmt/decimal.h"
#include "cellwright_numfmt/render.h"
#include "render_internal.h"

namespace cellwright_numfmt::render {

using parse::Tok;

void Out::prepend(std::string_view s) {
  text.insert(0, s);
  // fill_at is a byte offset into text and must move with the inserted bytes, or the fill would
  // land too early.
  if (fill) fill_at += s.size();
}

namespace detail {

void note_fill(Out& out, char32_t c) {
  if (out.fill) return;
  out.fill = c;
  out.fill_at = out.text.size();
}

// Both vectors of placement are indexed by token position without a check, so they need a slot for
// each token.
Out assemble(const parse::Section& section, const Placement& placement) {
  Out out;
  for (std::size_t i = 0; i < section.tokens.size(); ++i) {
    const Tok& t = section.tokens[i];
    out.text += placement.before[i];
    // An empty string still counts as set, which is how blank_range hides a literal; only an unset
    // slot falls back to the token itself.
    if (placement.shown[i]) {
      out.text += *placement.shown[i];
      continue;
    }
    switch (t.kind) {
      case Tok::Kind::Lit:
        out.text += t.text;
        break;
      case Tok::Kind::Percent:
        out.text += "%";
        break;
      case Tok::Kind::Fill:
        note_fill(out, t.ch);
        break;
      default:
        break;  // placeholders show only what was placed into them
    }
  }
  return out;
}

}  // namespace detail

// Works from right to left with one digit for each placeholder, and the leftmost takes all that
// remain. With grouping, 1234 in two placeholders gives "1,23" and "4". An empty placeholder list
// gives an empty result, so callers must place such digits themselves.
std::vector<std::string> fill_int(const std::vector<char>& placeholders, std::string_view digits,
                                  bool grouping) {
  std::vector<std::string> out(placeholders.size());
  std::size_t remaining = digits.size();  // digits of `digits` not yet placed
  std::size_t positions = 0;              // positions produced to the right so far
  auto separator_due = [&] { return grouping && positions > 0 && positions % 3 == 0; };
  for (std::size_t p = placeholders.size(); p-- > 0;) {
    const char ph = placeholders[p];
    std::string text;  // built right to left, reversed at the end
    const std::size_t take = p == 0 ? remaining : std::min<std::size_t>(remaining, 1);
    for (std::size_t k = 0; k < take; ++k) {
      if (separator_due()) text.push_back(',');
      text.push_back(digits[remaining - 1 - k]);
      ++positions;
    }
    remaining -= take;
    // Placeholders beyond the digits still count as positions, except '#'. With grouping, 5 in
    // four '0' gives "0,005", while '?' puts a space where the comma would be to keep the width.
    if (take == 0) {
      if (ph == '0') {
        if (separator_due()) text.push_back(',');
        text.push_back('0');
        ++positions;
      } else if (ph == '?') {
        if (separator_due()) text.push_back(' ');
        text.push_back(' ');
        ++positions;
      }
    }
    std::reverse(text.begin(), text.end());
    out[p] = std::move(text);
  }
  return out;
}

void blank_range(const std::vector<Tok>& tokens, std::vector<std::optional<std::string>>& shown,
                 std::size_t from, std::size_t to, bool spaces) {
  to = std::min(to, tokens.size());
  for (std::size_t i = from; i < to; ++i) {
    const Tok& t = tokens[i];
    switch (t.kind) {
      case Tok::Kind::Lit:
      case Tok::Kind::Denom: {
        std::size_t chars = 0;
        // Counts characters, not bytes, by skipping UTF-8 continuation bytes, so a two-byte
        // character becomes one space.
        for (unsigned char c : t.text) chars += (c & 0xC0) != 0x80;
        shown[i] = spaces ? std::string(chars, ' ') : std::string();
        break;
      }
      case Tok::Kind::Digit:
      case Tok::Kind::Slash:
        shown[i] = spaces ? std::string(" ") : std::string();
        break;
      // Other kinds keep their slot as it was, so a percent sign or fill inside the range still
      // takes effect.
      default:
        break;
    }
  }
}

Out render_text(const parse::Section& section, std::string_view s) {
  Out out;
  for (const Tok& t : section.tokens) {
    if (t.kind == Tok::Kind::At) {
      out.text += s;
    } else if (t.kind == Tok::Kind::Fill) {
      detail::note_fill(out, t.ch);
    } else {
      out.text += t.literal_text();
    }
  }
  return out;
}

Out render_general(const parse::Section& section, std::uint32_t width, double x) {
  Out out;
  for (const Tok& t : section.tokens) {
    if (t.kind == Tok::Kind::General) {
      if (auto g = decimal::format_general_fit(width, x)) {
        out.text += *g;
      } else {
        // A number that does not fit is replaced by '#' marks, at least one and at most 11, even
        // for a width of 0.
        out.text.append(std::clamp<std::uint32_t>(width, 1, 11), '#');
      }
    } else if (t.kind == Tok::Kind::Fill) {
      detail::note_fill(out, t.ch);
    } else {
      out.text += t.literal_text();
    }
  }
  return out;
}

}  // namespace cellwright_numfmt::render
