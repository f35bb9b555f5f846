/*
 * Translates between a sheet's formulas, fills and conditional formats and the "sheetCells" record
 * kept in the chart document. For saving, field_with builds the record and store puts it into the
 * document or removes it. For loading, formulas_to_load and formatting_to_load read it back and
 * drop entries that no longer fit the current data. Cells are zero-based row and column pairs in
 * memory and A1 addresses in the record; a1 and parse_a1 convert between the two.
 */
#include "plv_pptx_sheet_link/formulas.h"

#include <algorithm>
#include <cmath>

#include "plv_base/ascii.h"
#include "plv_base/utf8.h"
#include "plv_json/json.h"

namespace plv_pptx_sheet_link::formulas {

namespace {

using plv_json::Value;

constexpr std::uint64_t kU32Max = 0xFFFFFFFFu;

// "sheetCells" when it is an object of version 1.
const Value* sheet_cells(const Value& document) {
  const Value* s = plv_json::find(document, "sheetCells");
  if (!s || !s->is_object()) return nullptr;
  const Value* v = plv_json::find(*s, "version");
  // The number may be held signed or unsigned, so each form is read as its own type; a version
  // written as 1.0 is a float and is refused.
  const bool one =
      v && v->is_number_integer() &&
      (v->is_number_unsigned() ? v->get<std::uint64_t>() == 1 : v->get<std::int64_t>() == 1);
  if (!one) return nullptr;
  return s;
}

// Rows may differ in length, so both bounds are checked; a position outside them reads as the
// shared empty cell, which lives as long as the program.
const Cell& cell_at(const Rows& rows, std::uint32_t row, std::uint32_t col) {
  static const Cell kEmpty;
  if (row >= rows.size() || col >= rows[row].size()) return kEmpty;
  return rows[row][col];
}

// Whether the value a formula showed when saved is still what the chart holds there.
bool matches(const Value& saved, const Cell& now) {
  // Booleans, arrays and objects match nothing, so a formula saved with such a value counts as
  // stale.
  switch (saved.type()) {
    case plv_json::Type::null:
      return now.is_empty();
    case plv_json::Type::string: {
      const std::string& s = *saved.if_string();
      // An empty saved string matches an empty cell as well as an empty text.
      if (s.empty() && now.is_empty()) return true;
      return now.kind == Cell::Kind::Text && now.text == s;
    }
    case plv_json::Type::number_integer:
    case plv_json::Type::number_unsigned:
    case plv_json::Type::number_float: {
      if (now.kind != Cell::Kind::Number) return false;
      const double a = saved.get<double>();
      const double b = now.number;
      // The tolerance is relative, with a floor of 1e-9 for small numbers: at 2000000 a difference
      // of 0.002 still matches, at 0.5 only one of 1e-9.
      return std::fabs(a - b) <= std::max({std::fabs(a), std::fabs(b), 1.0}) * 1e-9;
    }
    default:
      return false;
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Accepts exactly "#" and six hex digits in either case: "#0ea5e9" gives 14, 165, 233. Anything
// else yields no fill.
std::optional<Fill> parse_fill(std::uint32_t row, std::uint32_t col, const Value& v) {
  const std::string* s = v.if_string();
  if (!s || s->size() != 7 || (*s)[0] != '#') return std::nullopt;
  std::uint8_t ch[3];
  for (int i = 0; i < 3; ++i) {
    const int hi = hex_value((*s)[1 + 2 * i]);
    const int lo = hex_value((*s)[2 + 2 * i]);
    if (hi < 0 || lo < 0) return std::nullopt;
    ch[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return Fill{row, col, ch[0], ch[1], ch[2]};
}

Value value_json(const Cell& c) {
  switch (c.kind) {
    case Cell::Kind::Empty:
      return nullptr;
    case Cell::Kind::Number:
      // JSON has no NaN or infinity, so such a result is saved as null, which matches() later
      // accepts only for an empty cell.
      return std::isfinite(c.number) ? Value(c.number) : Value(nullptr);
    case Cell::Kind::Text:
      break;
  }
  return c.text;
}

std::string hex_fill(const Fill& f) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "#";
  for (std::uint8_t ch : {f.r, f.g, f.b}) {
    out += kDigits[ch >> 4];
    out += kDigits[ch & 15];
  }
  return out;
}

}  // namespace

std::string a1(std::uint32_t row, std::uint32_t col) {
  std::string letters;
  // Widened to 64 bits so that adding 1 to the largest column does not wrap to 0.
  std::uint64_t n = std::uint64_t{col} + 1;
  while (n > 0) {
    // The letters run from 1 to 26 with no zero, hence the n - 1 before each step: column 27
    // starts as 28, gives B and leaves 1, which gives A, so "AB".
    const std::uint64_t rem = (n - 1) % 26;
    letters.insert(letters.begin(), static_cast<char>('A' + rem));
    n = (n - 1) / 26;
  }
  return letters + std::to_string(std::uint64_t{row} + 1);
}

// Takes capital letters followed by digits and nothing else, so "$" signs must be removed first.
// The result is (row, column), both zero-based: "AB12" gives (11, 27).
std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_a1(std::string_view text) {
  std::size_t i = 0;
  std::uint64_t col = 0;
  while (i < text.size() && plv_base::ascii::is_upper(text[i])) {
    // Past this the next letter cannot keep the column within 32 bits.
    if (col > 165191049) return std::nullopt;
    col = col * 26 + static_cast<std::uint64_t>(text[i] - 'A' + 1);
    // At the limit above, the product is 4294967274, so only the letters A to U still fit; V to Z
    // are caught here.
    if (col > kU32Max) return std::nullopt;
    ++i;
  }
  if (i == 0 || i == text.size()) return std::nullopt;
  std::uint64_t row = 0;
  for (; i < text.size(); ++i) {
    if (!plv_base::ascii::is_digit(text[i])) return std::nullopt;
    row = row * 10 + static_cast<std::uint64_t>(text[i] - '0');
    // Checked after each digit, so a long run of digits cannot overflow the 64-bit total.
    if (row > kU32Max) return std::nullopt;
  }
  if (row == 0) return std::nullopt;
  return std::make_pair(static_cast<std::uint32_t>(row - 1), static_cast<std::uint32_t>(col - 1));
}

Area Area::of(const Rows& rows) {
  Area a;
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      if (!rows[r][c].is_empty()) {
        // Rows are visited in ascending order, so the last one with content wins; the columns need
        // a maximum because a lower row may be shorter.
        a.rows = static_cast<std::uint32_t>(r + 1);
        a.cols = std::max(a.cols, static_cast<std::uint32_t>(c + 1));
      }
  return a;
}

// Splits each range at its colons and requires every corner to lie inside the area: "$B$2:C4"
// needs at least 4 rows and 3 columns. Whole-column ranges such as "B:B" fail because a corner
// needs a row number, and an empty list fails too.
bool Area::holds_ranges(const Area& area, const std::vector<std::string>& ranges) {
  if (ranges.empty()) return false;
  for (const std::string& range : ranges) {
    std::string_view rest = range;
    while (true) {
      const std::size_t colon = rest.find(':');
      std::string piece(rest.substr(0, colon));
      std::erase(piece, '$');
      const auto cell = parse_a1(piece);
      if (!cell || cell->first >= area.rows || cell->second >= area.cols) return false;
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  return true;
}

// Returns null when there is nothing to keep, which store() takes as the order to remove the
// record.
Value field_with(const std::vector<Formula>& formulas, const Formatting& formatting) {
  if (formulas.empty() && formatting.fills.empty() && formatting.conditional_formats.empty())
    return nullptr;
  plv_json::Object cells;
  for (const Formula& f : formulas)
    cells.insert_or_assign(
        a1(f.row, f.col),
        Value(plv_json::Object{{"formula", f.text}, {"value", value_json(f.value)}}));
  for (const Fill& fill : formatting.fills) {
    // Runs after the formulas so that a cell with both gets one entry holding "formula", "value"
    // and "fill". A cell without a formula starts as null here and is made an object first.
    Value& entry = cells[a1(fill.row, fill.col)];
    if (!entry.is_object()) entry = Value::object();
    entry["fill"] = hex_fill(fill);
  }
  // sheet_cells() reads only this version, so the two must change together.
  plv_json::Object out{{"cells", Value(std::move(cells))}, {"version", std::int64_t{1}}};
  if (!formatting.conditional_formats.empty())
    out.emplace("conditionalFormats", Value(plv_json::Array(formatting.conditional_formats)));
  return out;
}

// Blank formulas and unreadable addresses are skipped silently; only formulas whose saved value
// differs from the current cell are counted as stale. A missing "value" is compared as null, so
// that formula loads only into an empty cell.
ToLoad formulas_to_load(const Value& document, const Rows& rows) {
  ToLoad out;
  const Value* s = sheet_cells(document);
  const Value* cells = s ? plv_json::find(*s, "cells") : nullptr;
  if (!cells || !cells->is_object()) return out;
  for (const auto& [key, entry] : *cells->if_object()) {
    const Value* formula = plv_json::find(entry, "formula");
    if (!formula || !formula->is_string() ||
        plv_base::utf8::trim_white_space(*formula->if_string()).empty())
      continue;
    const auto at = parse_a1(key);
    if (!at) continue;
    const Value* saved = plv_json::find(entry, "value");
    if (!matches(saved ? *saved : Value(nullptr), cell_at(rows, at->first, at->second))) {
      // The chart's data changed elsewhere since the formula was saved.
      ++out.stale;
      continue;
    }
    const std::string& text = *formula->if_string();
    out.formulas.emplace_back(at->first, at->second, text.starts_with('=') ? text : "=" + text);
  }
  // The object is ordered by key text, where "A10" comes before "A2"; sorting restores row order,
  // then column order.
  std::sort(out.formulas.begin(), out.formulas.end(), [](const auto& a, const auto& b) {
    return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
  });
  return out;
}

// Fills outside the area are dropped, but unlike formulas they are not compared with the cell's
// value.
Formatting formatting_to_load(const Value& document, const Area& area) {
  Formatting out;
  const Value* s = sheet_cells(document);
  if (!s) return out;
  if (const Value* cells = plv_json::find(*s, "cells"); cells && cells->is_object()) {
    for (const auto& [key, entry] : *cells->if_object()) {
      const auto at = parse_a1(key);
      if (!at || at->first >= area.rows || at->second >= area.cols) continue;
      const Value* fill = plv_json::find(entry, "fill");
      if (!fill) continue;
      if (auto f = parse_fill(at->first, at->second, *fill)) out.fills.push_back(*f);
    }
    std::sort(out.fills.begin(), out.fills.end(), [](const Fill& a, const Fill& b) {
      return std::tie(a.row, a.col) < std::tie(b.row, b.col);
    });
  }
  if (const Value* cfs = plv_json::find(*s, "conditionalFormats"); cfs && cfs->is_array()) {
    for (const Value& cf : *cfs->if_array()) {
      const Value* ranges = cf.is_object() ? plv_json::find(cf, "ranges") : nullptr;
      if (!ranges || !ranges->is_array()) continue;
      std::vector<std::string> texts;
      bool all_strings = true;
      for (const Value& r : *ranges->if_array()) {
        if (!r.is_string()) {
          all_strings = false;
          break;
        }
        texts.push_back(*r.if_string());
      }
      // A conditional format is kept whole or dropped whole: one range that is not a string or
      // reaches outside the area rules it out.
      if (all_strings && Area::holds_ranges(area, texts)) out.conditional_formats.push_back(cf);
    }
  }
  return out;
}

void store(plv_json::Value& document, const plv_json::Value& sheet_record) {
  if (!document.is_object()) return;
  if (sheet_record.is_null()) {
    document.erase("sheetCells");
  } else {
    document["sheetCells"] = sheet_record;
  }
}

}  // namespace plv_pptx_sheet_link::formulas
