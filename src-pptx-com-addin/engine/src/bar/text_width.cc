/*
 * Estimates how wide and tall a run of text is and breaks text into lines. text_width_by_source
 * asks its sources in order: recorded metrics, then a live measurer, then the built-in advance
 * table with pair kerning. The built-in estimate walks the UTF-8 text one code point at a time and
 * sums thousandths of the font size, which are scaled once at the end. wrap_lines does no
 * measuring of its own but calls the width function it is handed. The kerning index is worked out
 * at compile time from the pair table and depends on how that table is grouped.
 */
#include "plv_pptx_engine/bar/text_width.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <variant>

#include "plv_pptx_engine/text/measure.h"
#include "plv_pptx_engine/text/metrics.h"
#include "plv_pptx_engine/text/unicode.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace plv_pptx_engine::bar {
namespace {

// Advance widths in thousandths of the font size for code points 32 to 126
// (Helvetica/Arial metrics), sixteen to a row.
// clang-format off
constexpr std::array<std::uint16_t, 95> kAdvance = {
    278,  278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  // 32-47
    556,  556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,  // 48-63
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,  // 64-79
    667,  778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,  // 80-95
    333,  556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,  // 96-111
    556,  556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584,       // 112-126
};
// clang-format on
constexpr std::uint16_t kOtherAdvance = 556;
constexpr std::uint16_t kMinusSignAdvance = 584;  // U+2212

struct KernPair {
  char first;
  char second;
  std::int16_t adjust;  // thousandths of the font size
};

// Arial pair kerning; each pair once, searched in this order.
// clang-format off
constexpr std::array<KernPair, 82> kKerning = {{
    {'1', '1', -74},
    {'A', 'T', -74}, {'A', 'V', -74}, {'A', 'W', -37}, {'A', 'Y', -74}, {'A', 'v', -18},
    {'A', 'w', -18}, {'A', 'y', -18},
    {'F', ',', -111}, {'F', '.', -111}, {'F', 'A', -55},
    {'L', 'T', -74}, {'L', 'V', -74}, {'L', 'W', -74}, {'L', 'Y', -74}, {'L', 'y', -37},
    {'P', ',', -129}, {'P', '.', -129}, {'P', 'A', -74},
    {'R', 'T', -18}, {'R', 'V', -18}, {'R', 'W', -18}, {'R', 'Y', -18},
    {'T', ',', -111}, {'T', '-', -55}, {'T', '.', -111}, {'T', ':', -111}, {'T', ';', -111},
    {'T', 'A', -74}, {'T', 'O', -18}, {'T', 'a', -111}, {'T', 'c', -111}, {'T', 'e', -111},
    {'T', 'i', -37}, {'T', 'o', -111}, {'T', 'r', -37}, {'T', 's', -111}, {'T', 'u', -37},
    {'T', 'w', -55}, {'T', 'y', -55},
    {'V', ',', -91}, {'V', '-', -55}, {'V', '.', -91}, {'V', 'A', -74}, {'V', 'a', -74},
    {'V', 'e', -55}, {'V', 'i', -18}, {'V', 'o', -55}, {'V', 'r', -37}, {'V', 'u', -37},
    {'V', 'y', -37},
    {'W', ',', -55}, {'W', '-', -18}, {'W', '.', -55}, {'W', 'A', -37}, {'W', 'a', -37},
    {'W', 'e', -18}, {'W', 'o', -18}, {'W', 'r', -18}, {'W', 'u', -18}, {'W', 'y', -9},
    {'Y', ',', -129}, {'Y', '-', -91}, {'Y', '.', -129}, {'Y', 'A', -74}, {'Y', 'a', -74},
    {'Y', 'e', -91}, {'Y', 'i', -37}, {'Y', 'o', -91}, {'Y', 'p', -74}, {'Y', 'q', -91},
    {'Y', 'u', -55}, {'Y', 'v', -55},
    {'f', 'f', -18},
    {'r', ',', -55}, {'r', '.', -55},
    {'v', ',', -74}, {'v', '.', -74},
    {'w', ',', -55}, {'w', '.', -55},
    {'y', ',', -74}, {'y', '.', -74},
}};
// clang-format on

constexpr double kBoxScale = 1.009765625;

// The table starts at code point 32, so 'A' (65) reads index 33 and gets 667. Code points outside
// the table, control characters and accented letters included, count as 556, apart from the minus
// sign.
double advance_of(char32_t c) {
  if (c >= 32 && c <= 126) return kAdvance[c - 32];
  if (c == 0x2212) return kMinusSignAdvance;
  return kOtherAdvance;
}

// The pairs are grouped by their first character, so the search for a pair
// can start at its group: same answer as scanning the whole table in order,
// without 82 comparisons per character.
struct KernGroup {
  // A half-open range of indices into kKerning. Where begin equals end, no pair starts with that
  // character.
  std::uint8_t begin = 0;
  std::uint8_t end = 0;
};

constexpr std::array<KernGroup, 128> make_kern_index() {
  std::array<KernGroup, 128> index{};
  for (std::size_t i = 0; i < kKerning.size(); ++i) {
    KernGroup& g = index[static_cast<unsigned char>(kKerning[i].first)];
    // Evaluated at compile time only: a table edit that splits a group fails the build.
    if (g.begin != g.end && g.end != i) throw "kerning pairs must stay grouped by first character";
    // The first pair of a group sets begin and each further one moves end along: 'A' ends up with
    // 1 to 8, its seven pairs. The indices fit eight bits as long as the table stays below 256
    // pairs.
    if (g.begin == g.end) g.begin = static_cast<std::uint8_t>(i);
    g.end = static_cast<std::uint8_t>(i + 1);
  }
  return index;
}
constexpr std::array<KernGroup, 128> kKernIndex = make_kern_index();

double kerning_of(char32_t a, char32_t b) {
  // The index has 128 entries, so larger code points must leave before it is read.
  if (a > 0x7F || b > 0x7F) return 0;
  const KernGroup g = kKernIndex[a];
  for (std::size_t i = g.begin; i < g.end; ++i) {
    if (static_cast<char32_t>(kKerning[i].second) == b) return kKerning[i].adjust;
  }
  return 0;
}

}  // namespace

// Inter is taken as 7% wider than the table, and pairs are kerned for Arial alone. "AT" in Arial
// at size 10 is 667 + 611 - 74 = 1204 thousandths, hence 12.04.
double text_width(std::string_view text, std::string_view family, double size) {
  const double factor = plv_base::ascii::iequal(family, "inter") ? 1.07 : 1.0;
  const bool kern = plv_base::ascii::iequal(family, "arial");
  double advance = 0;
  double kerning = 0;
  char32_t prev = 0;
  bool have_prev = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t len = 0;
    const char32_t c = plv_base::utf8::decode_at(text, pos, len);
    // len starts at 0, so the loop moves on only by what decode_at writes to it.
    pos += len;
    advance += advance_of(c);
    if (kern && have_prev) kerning += kerning_of(prev, c);
    prev = c;
    have_prev = true;
  }
  return factor * (size * ((advance + kerning) / 1000));
}

// Ascent and descent are fractions of the font size. An empty family shares the Segoe UI row, and
// a family not named here gets the last one.
FontExtents font_extents(std::string_view family) {
  if (plv_base::ascii::iequal(family, "inter")) return {0.96875, 0.24145, 0};
  if (family.empty() || plv_base::ascii::iequal(family, "segoe ui") ||
      plv_base::ascii::iequal(family, "system-ui")) {
    return {1.0791, 0.251, 0};
  }
  return {0.9053, 0.2119, 0.0327};
}

double text_bbox_h(std::string_view family, double size) {
  const FontExtents e = font_extents(family);
  // Each part is rounded by itself, halves upward, so the sum can differ from rounding the total.
  // Arial at 12 gives 10.86 and 2.54, hence 11 + 3 = 14, where the total of 13.41 would round to
  // 13.
  return std::floor(e.ascent * size + 0.5) + std::floor(e.descent * size + 0.5);
}

// Fills lines greedily: a word joins the last line if the joined text still fits, otherwise it
// opens a new one. Words are not split, and the first word is placed without being measured, so a
// line can be wider than max_width.
std::vector<std::string> wrap_lines(std::string_view text, std::size_t max_lines,
                                    const WidthOf& width_of, double max_width) {
  std::vector<std::string> lines;
  for (const std::string_view word : text::split_white_space(text)) {
    if (lines.empty()) {
      lines.emplace_back(word);
    } else if (lines.size() < max_lines) {
      std::string candidate = lines.back();
      candidate += ' ';
      candidate.append(word);
      // A NaN width compares false and so starts a new line.
      if (width_of(candidate) <= max_width) {
        lines.back() = std::move(candidate);
      } else {
        lines.emplace_back(word);
      }
    } else {
      // With the line limit reached, the remaining words join the last line whatever its width, so
      // no word is lost. A max_lines of 0 therefore acts like 1.
      lines.back() += ' ';
      lines.back().append(word);
    }
  }
  // Text without words still yields one empty line, so the result has at least one entry.
  if (lines.empty()) lines.emplace_back();
  return lines;
}

std::optional<double> measured_width(text::MeasureText& measurer, std::string_view text,
                                     std::string_view family, double size) {
  // The measurer works in units of 0.75 of the caller's: size 16 is asked for as 12, and the width
  // is divided by 0.75 on the way back, after kBoxScale has been taken out of it.
  text::Font font{std::string(family), size * 0.75, false, false};
  font = text::written_font(font, measurer);
  const text::MeasureResult r = measurer.measure(text, font);
  const auto* box = std::get_if<text::TextBox>(&r);
  if (!box) return std::nullopt;
  return box->width / kBoxScale / 0.75;
}

double text_width_by_source(const text::TextMetrics* metrics, text::MeasureText* measurer,
                            std::string_view text, std::string_view family, double size) {
  if (metrics) {
    // A null source or an empty answer passes the question on, and text_width at the end needs no
    // source, so there is a width in every case.
    if (const auto recorded = metrics->size(text, family, size)) return recorded->first;
  }
  if (measurer) {
    if (const auto live = measured_width(*measurer, text, family, size)) return *live;
  }
  return text_width(text, family, size);
}

}  // namespace plv_pptx_engine::bar
