// Font choice and character widths: the print path measures and wraps with these, so
// measured and printed text agree.
#include <array>

#include "cellwright_pdf/pdf.h"
#include "embedded.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"
#include "widths.h"

namespace cellwright_pdf {

namespace {

// Picks a font for a family name and gives character widths in thousandths of the font size.
// Font::for_cell settles the family, with Font::family_for as its fallback; text_width adds up
// Font::char_width over the decoded text. char_width tries an embedded face first, then the
// standard font's table, which metrics::fold extends beyond ASCII. The names here stand in index
// order, four to a family with bold at the odd positions, and char_width reads the same layout
// from the index.
constexpr std::array<std::string_view, 12> kBaseNames = {
    "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
    "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique"};

bool contains_any(std::string_view s, std::initializer_list<std::string_view> words) {
  for (const auto w : words)
    if (s.find(w) != std::string_view::npos) return true;
  return false;
}

}  // namespace

// Matches words anywhere in the lowercased name, and the order decides: "dejavu sans mono" is
// taken by "mono" first, while "sans serif" is kept out of Times by the "sans" test and ends as
// Helvetica.
std::uint8_t Font::family_for(std::string_view family_name) {
  std::string lower(family_name);
  for (auto& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (contains_any(lower, {"courier", "consolas", "mono", "menlo", "lucida console", "cousine",
                           "code", "typewriter"}))
    return kCourier;
  if (contains_any(lower, {"times", "cambria", "georgia", "garamond", "serif", "book", "palatino",
                           "baskerville", "tinos", "caladea"}) &&
      lower.find("sans") == std::string::npos)
    return kTimes;
  return kHelvetica;
}

Font Font::for_cell(std::string_view family_name, bool bold, bool italic) {
  const std::string lower = plv_base::ascii::lower(family_name);
  // Matches part of the name, so "Calibri Light" counts too, unlike the whole-name test below.
  if (contains_any(lower, {"calibri", "carlito"})) return of(kCalibri, bold, italic);
  // Arial and the faces of its widths, but none of its kin of other widths (Arial Narrow,
  // Arial Black, Helvetica Neue).
  const std::string_view name = plv_base::ascii::trim_blanks(lower);
  if (name == "arial" || name == "helvetica" || name == "liberation sans" || name == "arimo")
    return of(kArial, bold, italic);
  return of(family_for(family_name), bold, italic);
}

std::string_view Font::base_name(Font font) { return kBaseNames[standard(font).index]; }

std::uint16_t Font::char_width(Font font, char32_t c) {
  // An embedded family's face measures every character it has as it prints it.
  if (embedded(font) && c >= 0x20) {
    // A character the face lacks falls through to the standard font, as it does when text_rotated
    // prints it.
    if (const auto g = embedded::glyph_for(font, c)) return g->glyph.width;
  }
  const std::uint8_t index = standard(font).index;
  // Measured as printed: with the face it is embedded from.
  if (c >= 0xA0 && embedded::beyond_win_ansi(c)) {
    if (const auto g = embedded::glyph_for(Font{index}, c)) return g->glyph.width;
  }
  if (index >= 8) return 600;
  const bool times = index >= 4;
  const bool bold = (index & 1) != 0;
  const auto& table = times ? (bold ? metrics::kTimesBold : metrics::kTimesRoman)
                            : (bold ? metrics::kHelveticaBold : metrics::kHelvetica);
  if (c >= 0x20 && c <= 0x7E) return table[c - 0x20];
  if (c == 0x2014 || c == 0x2026 || c == 0x2030 || c == 0x2122) return 1000;
  // fold returns characters from 0x20 to 0x7E, so the index stays inside the 95 entries: é folds
  // to e, entry 0x65 - 0x20 = 69.
  if (const auto proxy = metrics::fold(c)) return table[*proxy - 0x20];
  return times ? 500 : 556;
}

// Whole-number widths are summed and scaled once, so no rounding error builds up per character:
// three widths of 600 at size 10 give 18. A line feed is no break here; it adds a width like other
// characters.
double text_width(Font font, double size, std::string_view text) {
  std::uint64_t sum = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
      sum += Font::char_width(font, b);
      ++pos;
    } else {
      sum += Font::char_width(font, plv_base::utf8::decode(text, pos));
    }
  }
  return size * static_cast<double>(sum) / 1000.0;
}

// The result stands in for a character's width, not its meaning, so Æ gives W. ASCII input gives
// nullopt, which is why char_width looks that range up first.
std::optional<char32_t> metrics::fold(char32_t c) {
  if (c >= 0xC0 && c <= 0xFF) {
    // Latin-1 letters, in code order from À.
    static constexpr std::string_view kLatin =
        "AAAAAAWCEEEEIIIIDNOOOOO+OUUUUYPb"   // À..ß
        "aaaaaamceeeeiiiionooooo+ouuuuypy";  // à..ÿ
    // The string must hold one entry for each code from 0xC0 to 0xFF, 64 in all; a dropped one
    // would shift the widths after it.
    return static_cast<char32_t>(kLatin[c - 0xC0]);
  }
  switch (c) {
    case 0xA0:
      return U' ';
    case 0xA1:
      return U'!';
    case 0xA2:
    case 0xA3:
    case 0xA4:
    case 0xA5:
    case 0x2013:
    case 0x20AC:
      return U'0';
    case 0xA6:
      return U'|';
    case 0xAA:
    case 0xB0:
    case 0xB2:
    case 0xB3:
    case 0xB9:
    case 0xBA:
      return U'*';
    case 0xAB:
    case 0xBB:
    case 0x2039:
    case 0x203A:
      return U'<';
    case 0xB7:
    case 0x2022:
      return U'.';
    case 0xBF:
      return U'?';
    case 0x152:
      return U'W';
    case 0x153:
      return U'm';
    case 0x178:
      return U'Y';
    case 0x160:
      return U'S';
    case 0x161:
      return U's';
    case 0x17D:
      return U'Z';
    case 0x17E:
      return U'z';
    case 0x2018:
    case 0x2019:
    case 0x201A:
      return U'\'';
    case 0x201C:
    case 0x201D:
    case 0x201E:
      return U'"';
    default:
      return std::nullopt;
  }
}

}  // namespace cellwright_pdf
