/*
 * Holds the fixed lookup tables for number formats and paper sizes and turns pixel widths into
 * column widths. Lookups scan small constant arrays and give an empty optional when nothing
 * matches, so callers choose their own fallback. The two directions of the number format table are
 * not mirror images: some ids can be read but are not given out for a code.
 */
#include <cmath>
#include <string>
#include <utility>

#include "cellwright_formula/file_names.h"
#include "cellwright_xlsx/tables.h"
#include "cellwright_xlsx/xml.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_xlsx::tables {
namespace {

struct Fmt {
  std::uint32_t id;
  std::string_view code;
};
// Ids 23 to 36 have no entry, so builtin_code returns nothing for them. The views point at string
// literals and stay valid for the whole run.
constexpr Fmt kBuiltin[] = {
    {0, "General"},
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {5, "\"$\"#,##0_);\\(\"$\"#,##0\\)"},
    {6, "\"$\"#,##0_);[Red]\\(\"$\"#,##0\\)"},
    {7, "\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)"},
    {8, "\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, "# ?\?/??"},
    {14, "m/d/yyyy"},
    {15, "d-mmm-yy"},
    {16, "d-mmm"},
    {17, "mmm-yy"},
    {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},
    {21, "h:mm:ss"},
    {22, "m/d/yyyy h:mm"},
    {37, "#,##0 ;(#,##0)"},
    {38, "#,##0 ;[Red](#,##0)"},
    {39, "#,##0.00;(#,##0.00)"},
    {40, "#,##0.00;[Red](#,##0.00)"},
    {41, "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)"},
    {42, "_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)"},
    {43, "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"?\?_);_(@_)"},
    {44, "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"?\?_);_(@_)"},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    // Excel shows this built-in format as minutes, a colon and seconds with tenths; the
    // standard's table leaves the colon out.
    {47, "mm:ss.0"},
    {48, "##0.0E+0"},
    {49, "@"},
};

struct Paper {
  std::string_view name;
  std::uint32_t code;
};
constexpr Paper kPaper[] = {
    {"Letter", 1},       {"Tabloid", 3},      {"Ledger", 4}, {"Legal", 5},
    {"Statement", 6},    {"Executive", 7},    {"A3", 8},     {"A4", 9},
    {"A5", 11},          {"B4", 12},          {"B5", 13},    {"Envelope #10", 20},
    {"Envelope DL", 27}, {"Envelope B5", 34},
};

}  // namespace

std::optional<std::string_view> builtin_code(std::uint32_t id) {
  for (const Fmt& f : kBuiltin)
    if (f.id == id) return f.code;
  return std::nullopt;
}

std::optional<std::uint32_t> builtin_id(std::string_view code) {
  // Format 47 is spelt without its colon in other programs' tables (openpyxl reads 47 so), so
  // a code with the colon is saved as written and the spelling without it keeps the number.
  if (code == "mmss.0") return 47;
  for (const Fmt& f : kBuiltin) {
    if (f.code != code) continue;
    // The currency formats 5 to 8 depend on the reader's locale, so their codes are not mapped
    // back to the numbers. NumFmts::id then lists such a code as custom, from 164 up, and it is
    // kept exactly.
    if ((f.id >= 5 && f.id <= 8) || f.id == 47) continue;
    return f.id;
  }
  return std::nullopt;
}

// Finds a file width that gives the same pixel count when read back. NaN and negative widths count
// as 0, and widths above 1790 as 1790. For 64 pixels, w is 8.43 characters and c is 9.140625,
// which reads back as 64 and is returned.
double px_to_col_width(float pixels) {
  double p = (std::isnan(pixels) || pixels < 0) ? 0.0 : static_cast<double>(pixels);
  p = std::round(p);
  if (p > 1790) p = 1790;
  double w = p > 12 ? std::trunc((p - 5) / 7 * 100 + 0.5) / 100 : p / 12;
  double c = std::trunc((w * 7 + 5) / 7 * 256) / 256;
  double back = 0;
  if (c > 0 && std::isfinite(c)) {
    back = static_cast<float>(std::trunc((std::min(c, 255.0) * 256 + 18) / 256 * 7));
  }
  if (back == p) return c;
  // Used when the first try does not read back to the same pixels. For 10 pixels c reads back as
  // 11, so the smallest fitting number of 1/256 steps is taken: 348 / 256 = 1.359375. The floor at
  // 0 keeps a zero width at 0.
  return std::max(std::ceil(p * 256 / 7 - 18), 0.0) / 256;
}

std::optional<std::string> file_function_name(std::string_view name) {
  return cellwright_formula::file_names::prefixed(name);
}

std::optional<std::uint32_t> paper_id(std::string_view name) {
  std::string_view t = plv_base::utf8::trim_white_space(name);
  for (const Paper& p : kPaper)
    if (plv_base::ascii::iequal(p.name, t)) return p.code;
  return std::nullopt;
}

// A more forgiving paper_id: the strict match goes first, then case, spaces, hyphens and
// underscores are ignored on both sides. "US-Letter" becomes "usletter" and gives 1, and
// "envelope_dl" gives 27.
std::optional<std::uint32_t> paper_code(std::string_view name) {
  if (auto id = paper_id(name)) return id;
  auto squeeze = [](std::string_view text) {
    std::string out;
    for (char c : plv_base::utf8::trim_white_space(text)) {
      if (c == ' ' || c == '-' || c == '_') continue;
      out += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    }
    return out;
  };
  const std::string key = squeeze(name);
  if (key == "usletter") return 1;
  if (key == "uslegal") return 5;
  if (key == "11x17") return 3;
  for (const Paper& p : kPaper)
    if (squeeze(p.name) == key) return p.code;
  return std::nullopt;
}

std::optional<std::string_view> paper_name(std::uint32_t code) {
  for (const Paper& p : kPaper)
    if (p.code == code) return p.name;
  return std::nullopt;
}

}  // namespace cellwright_xlsx::tables
