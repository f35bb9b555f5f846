/*
 * Wraps text greedily into lines under a caller-supplied fit test, and turns line widths into a
 * box size. wrap_lines splits at newlines, has segments cut each paragraph at its break points and
 * joins the pieces while fits accepts them; a piece too wide for a line is cut between characters.
 * Nothing is measured here: the first Unmeasurable answer from fits is returned in place of the
 * lines.
 */
#include "plv_pptx_engine/text/powerpoint.h"

#include <cmath>

#include "plv_pptx_engine/text/unicode.h"
#include "plv_base/utf8.h"

namespace plv_pptx_engine::text::powerpoint {
namespace {

constexpr double kBoxScale = 1.009765625;  // 1 + 5/512

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

// Byte offsets just past each character of `s`.
std::vector<std::size_t> char_ends(std::string_view s) {
  std::vector<std::size_t> ends;
  std::size_t pos = 0;
  while (pos < s.size()) {
    std::size_t len = 0;
    plv_base::utf8::decode_at(s, pos, len);
    pos += len;
    ends.push_back(pos);
  }
  return ends;
}

}  // namespace

// The views point into paragraph, which must outlive them. An empty paragraph gives one empty
// segment, so wrap_lines keeps blank lines.
std::vector<std::string_view> segments(std::string_view paragraph) {
  std::vector<std::string_view> out;
  // Decode once: the break rule looks one character back and one ahead.
  std::vector<char32_t> chars;
  std::vector<std::size_t> ends;
  std::size_t pos = 0;
  while (pos < paragraph.size()) {
    std::size_t len = 0;
    chars.push_back(plv_base::utf8::decode_at(paragraph, pos, len));
    pos += len;
    ends.push_back(pos);
  }
  std::size_t start = 0;
  const std::size_t n = chars.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {  // never a break after the last character
    const char32_t c = chars[i];
    const char32_t next = chars[i + 1];
    bool brk = false;
    if (c == U' ') {
      // Only the last space of a run can break, so the run stays with the word before it.
      brk = next != U' ' && next != U'\u00A0';
    } else if (c == U'-' && next != U' ') {
      // "a-b" splits into "a-" and "b", and "x -5" into "x ", "-" and "5", but "x -y" keeps "-y"
      // whole.
      const bool prev_is_word = i > 0 && chars[i - 1] != U' ';
      const bool starts_number = (i == 0 || chars[i - 1] == U' ') && is_digit(next);
      brk = prev_is_word || starts_number;
    }
    if (brk) {
      out.push_back(paragraph.substr(start, ends[i] - start));
      start = ends[i];
    }
  }
  out.push_back(paragraph.substr(start));
  return out;
}

LinesResult wrap_lines(std::string_view text, const Fits& fits) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    const std::string_view paragraph =
        text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    std::string current;
    for (const std::string_view seg : segments(paragraph)) {
      if (current.empty()) {
        current.assign(seg);
      } else {
        std::string candidate = current;
        candidate.append(seg);
        // Trailing white space is left out, so the space after a word cannot push that word to the
        // next line.
        const FitResult r = fits(plv_base::utf8::trim_white_space_end(candidate));
        if (const auto* err = std::get_if<Unmeasurable>(&r)) return *err;
        if (std::get<bool>(r)) {
          current = std::move(candidate);
        } else {
          out.emplace_back(plv_base::utf8::trim_white_space_end(current));
          current.assign(seg);
        }
      }
      // A line that still does not fit is broken between characters, each
      // piece the longest prefix (at least one character) that fits.
      while (true) {
        const std::string_view trimmed = plv_base::utf8::trim_white_space_end(current);
        if (trimmed.empty()) break;
        const FitResult whole = fits(trimmed);
        if (const auto* err = std::get_if<Unmeasurable>(&whole)) return *err;
        if (std::get<bool>(whole)) break;
        const std::vector<std::size_t> ends = char_ends(current);
        const std::size_t n = ends.size();
        // The first character is accepted untested, so each cut shortens current and the loop
        // ends. ends[k] closes a prefix of k + 1 characters: with room for two of five, the test
        // fails at k = 2 and the cut falls at ends[1].
        std::size_t k = 1;
        while (k < n) {
          const FitResult r = fits(std::string_view(current).substr(0, ends[k]));
          if (const auto* err = std::get_if<Unmeasurable>(&r)) return *err;
          if (!std::get<bool>(r)) break;
          ++k;
        }
        if (k >= n) break;  // a single character too wide stays whole
        out.push_back(current.substr(0, ends[k - 1]));
        current.erase(0, ends[k - 1]);
      }
    }
    out.emplace_back(plv_base::utf8::trim_white_space_end(current));
    if (nl == std::string_view::npos) break;
    // After a final newline this equals text.size(), and one more pass adds an empty line.
    start = nl + 1;
  }
  return out;
}

TextBox text_box(const std::vector<double>& line_widths, double size) {
  double widest = 0;
  for (const double w : line_widths) {
    if (!std::isnan(w) && w > widest) widest = w;
  }
  TextBox box;
  box.width = widest * kBoxScale;
  // An empty list counts as one line. Two lines at size 10 are 10 * 2.4 * 1.009765625 = 24.234375
  // high.
  box.lines = line_widths.empty() ? 1 : line_widths.size();
  box.height = size * (static_cast<double>(box.lines) * 1.2) * kBoxScale;
  return box;
}

}  // namespace plv_pptx_engine::text::powerpoint
