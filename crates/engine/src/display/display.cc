/*
 * Turns cell values into the text shown, copied and offered for editing, and sums up a selection.
 * Display text runs from a cell's value and its style's format code through a parsed format to a
 * formatted string, with the workbook's date system passed along. Parsed formats sit in a
 * process-wide cache behind one mutex, the only state kept here between calls. Edit text goes the
 * other way as well: a candidate is parsed again as input and used only if it gives back the
 * stored value. Copying and statistics both skip hidden rows.
 */
#include "cellwright_engine/display.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>

#include "cellwright_core/date.h"
#include "cellwright_core/parse.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_numfmt/value_format.h"
#include "cmd/edit/edit.h"

namespace cellwright_engine::display {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::kMaxCol;
using cellwright_core::addr::kMaxRow;
using cellwright_core::value::Value;
using cellwright_numfmt::NumberFormat;

namespace {

// Guards every use of cache(). It is not recursive, so no function may call parsed() or
// cache_size() while holding it.
std::mutex g_cache_mutex;
// The transparent comparator lets a lookup take a string_view without building a string first.
std::map<std::string, NumberFormat, std::less<>>& cache() {
  static std::map<std::string, NumberFormat, std::less<>> c;
  return c;
}

bool is_1904(const Workbook& wb) {
  return wb.date_system == cellwright_core::date::DateSystem::D1904;
}

const std::string& code_at(const Workbook& wb, const Sheet& sheet, std::uint32_t row,
                           std::uint32_t col) {
  return wb.styles.get(sheet.style_id(row, col)).num_fmt.text();
}

std::string two(int v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

}  // namespace

// Parsing happens outside the lock, so two threads may parse the same code at once;
// insert_or_assign makes the second store harmless. The result is a copy because another thread
// may clear the cache at any time, which would leave a reference dangling.
NumberFormat parsed(std::string_view code) {
  {
    std::lock_guard<std::mutex> lock(g_cache_mutex);
    auto it = cache().find(code);
    if (it != cache().end()) return it->second;
  }
  NumberFormat f = NumberFormat::parse(code);
  std::lock_guard<std::mutex> lock(g_cache_mutex);
  // The size is tested before the insertion, so the map can hold kCacheLimit + 1 entries; the next
  // new code then empties it whole and starts again.
  if (cache().size() > kCacheLimit) cache().clear();
  cache().insert_or_assign(std::string(code), f);
  return f;
}

// One date section is enough, even if the section that a given value would select is of another
// kind.
bool shows_dates(const NumberFormat& format) {
  for (const auto& s : format.sections()) {
    if (s.kind == cellwright_numfmt::parse::SectionKind::Date) return true;
  }
  return false;
}

bool shows_dates(std::string_view code) { return shows_dates(parsed(code)); }

std::size_t cache_size() {
  std::lock_guard<std::mutex> lock(g_cache_mutex);
  return cache().size();
}

cellwright_numfmt::Formatted format(const Value& value, std::string_view code,
                                    const Workbook& workbook) {
  return cellwright_numfmt::format_value(value, parsed(code), is_1904(workbook));
}

// True only for a finite number that the format reports as overflowing in the workbook's date
// system.
bool shows_no_date(const Value& value, std::string_view code, const Workbook& workbook) {
  const Value v = value.scalar();
  if (!v.is_number() || !std::isfinite(v.as_number())) return false;
  return parsed(code).format_number(is_1904(workbook), v.as_number()).overflow;
}

std::string value_text_as(const Workbook& workbook, const Value& value, std::string_view code) {
  return value_text_in(workbook, value, parsed(code));
}

std::string value_text_in(const Workbook& workbook, const Value& value,
                          const NumberFormat& format) {
  auto f = cellwright_numfmt::format_value(value, format, is_1904(workbook));
  if (f.fill && f.fill_at <= f.text.size()) {
    const unsigned char at =
        f.fill_at < f.text.size() ? static_cast<unsigned char>(f.text[f.fill_at]) : 0;
    // fill_at is a byte offset, and UTF-8 continuation bytes have the form 10xxxxxx. With the
    // bytes C3 A9, offset 1 falls on A9, where A9 & C0 is 80, so no space goes in and the
    // character stays intact. At the end of the text there is nothing to split.
    if (f.fill_at == f.text.size() || (at & 0xC0) != 0x80) f.text.insert(f.fill_at, " ");
  }
  return f.text;
}

std::string value_text(const Workbook& workbook, const Sheet& sheet, std::uint32_t row,
                       std::uint32_t col) {
  return value_text_as(workbook, sheet.value(row, col), code_at(workbook, sheet, row, col));
}

// A spilled cell holds no formula of its own, so the hidden flag is read from the style of the
// anchor whose range covers it. Without sheet protection the flag has no effect.
bool formula_hidden(const Workbook& workbook, const Sheet& sheet, std::uint32_t row,
                    std::uint32_t col) {
  if (!sheet.protection) return false;
  std::optional<CellRef> at;
  if (const auto* c = sheet.cells.get(row, col); c != nullptr && c->formula) {
    at = CellRef(row, col);
  } else {
    for (const auto& [anchor, range] : sheet.spill_ranges) {
      if (range.contains(CellRef(row, col))) {
        at = anchor;
        break;
      }
    }
  }
  if (!at) return false;
  return workbook.styles.get(sheet.style_id(at->row, at->col)).protection.hidden;
}

std::string cell_text(const Workbook& workbook, const Sheet& sheet, std::uint32_t row,
                      std::uint32_t col) {
  if (sheet.show_formulas) {
    const auto* c = sheet.cells.get(row, col);
    if (c != nullptr && c->formula && !formula_hidden(workbook, sheet, row, col))
      return "=" + c->formula->text();
  }
  return value_text(workbook, sheet, row, col);
}

// The apostrophe is added when the text would be read as something else: a stored text 12 would
// come back as a number, so it is offered as '12, while abc stays bare.
std::string text_as_typed(const Workbook& workbook, const Sheet& sheet, std::uint32_t row,
                          std::uint32_t col, std::string_view text) {
  // A cell formatted as text keeps whatever is typed, an apostrophe too.
  if (code_at(workbook, sheet, row, col) == "@") return std::string(text);
  const auto again = cellwright_core::parse::parse_input(text, workbook.date_system);
  const bool stays =
      !cmd::edit::is_formula_input(text) && again.value.is_text() && again.value.as_text() == text;
  return stays ? std::string(text) : "'" + std::string(text);
}

std::string edit_text(const Workbook& workbook, const Sheet& sheet, std::uint32_t row,
                      std::uint32_t col) {
  std::string input = sheet.input_text(row, col);
  const auto* c = sheet.cells.get(row, col);
  if (c == nullptr || c->formula) return input;
  const std::string& code = code_at(workbook, sheet, row, col);
  // A text starts its edit so that committing it unchanged leaves the cell as it was.
  if (c->value.is_text()) return text_as_typed(workbook, sheet, row, col, input);
  if (!c->value.is_number()) return input;
  const NumberFormat f = parsed(code);
  const double x = c->value.as_number();
  const auto reads_back = [&](const std::string& text) {
    auto r = cellwright_core::parse::parse_input(text, workbook.date_system);
    // The tolerance is in days, so 1e-9 is about 0.09 milliseconds.
    return r.value.is_number() && std::fabs(r.value.as_number() - x) <= 1e-9;
  };
  if (f.kind() == cellwright_numfmt::FormatKind::Percentage) {
    // As a percentage, the way typing it into this cell enters it again: 5 in a 0% cell is
    // 500%, which typed back stays 5 where a bare 5 would become 5%.
    const std::string text = Value::number(x * 100).display() + "%";
    const auto r = cellwright_core::parse::parse_input(text, workbook.date_system);
    // The tolerance is relative above 1 and absolute below it: for x = 5 it is 5e-14.
    const bool same = r.value.is_number() &&
                      std::fabs(r.value.as_number() - x) <= 1e-14 * std::max(1.0, std::fabs(x));
    return same ? text : input;
  }
  if (!shows_dates(f)) return input;
  std::string shown = format(c->value, code, workbook).text;
  // A format that leaves out part of the value fails here: 45000.5 shown as a date alone reads
  // back half a day off, and the full date and time below is used instead.
  if (reads_back(shown)) return shown;
  auto parts = cellwright_core::date::datetime_from_serial(workbook.date_system, x);
  if (!parts) return input;
  std::string y = std::to_string(parts->year);
  while (y.size() < 4) y = "0" + y;
  const std::string date = y + "-" + two(parts->month) + "-" + two(parts->day);
  const std::string time = two(parts->hour) + ":" + two(parts->minute) + ":" + two(parts->second);
  std::string text;
  // A serial below 1 has no whole day, so 0.5 is offered as 12:00:00 without a date.
  if (x < 1) {
    text = time;
  } else if (x == std::floor(x)) {
    text = date;
  } else {
    text = date + " " + time;
  }
  // Whole seconds can still lose something: half a second is about 5.8e-6 days, far over the
  // tolerance, and then the plain input text is kept.
  return reads_back(text) ? text : input;
}

RangeRef clipboard_range(const RangeRef& range) {
  // Counted in 64 bits because the product of two 32-bit counts may not fit in 32.
  const std::uint64_t rows = std::uint64_t{range.end.row} - range.start.row + 1;
  const std::uint64_t cols = std::uint64_t{range.end.col} - range.start.col + 1;
  if (rows * cols <= 2000000) return range;
  return RangeRef(range.start, CellRef(std::min<std::uint32_t>(range.start.row + 1999, kMaxRow),
                                       std::min<std::uint32_t>(range.start.col + 999, kMaxCol)));
}

std::string range_text(const Workbook& workbook, std::size_t sheet_index, const RangeRef& range) {
  const Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return {};
  const RangeRef r = clipboard_range(range);
  std::string out;
  // Both loops leave after handling the last row or column, so the range must not end before it
  // starts.
  for (std::uint32_t row = r.start.row;; ++row) {
    auto li = sheet->rows.find(row);
    if (li == sheet->rows.end() || !li->second.hidden) {
      for (std::uint32_t col = r.start.col;; ++col) {
        if (col > r.start.col) out.push_back('\t');
        std::string t = cell_text(workbook, *sheet, row, col);
        // A tab or line break inside a cell would read as a cell or row boundary, so such text is
        // quoted and its quotes doubled: a"b becomes "a""b".
        if (t.find_first_of("\t\n\"") != std::string::npos) {
          out.push_back('"');
          for (char ch : t) {
            if (ch == '"') out.push_back('"');
            out.push_back(ch);
          }
          out.push_back('"');
        } else {
          out += t;
        }
        if (col == r.end.col) break;
      }
      out.push_back('\n');
    }
    if (row == r.end.row) break;
  }
  return out;
}

Stats stats(const Sheet& sheet, const std::vector<RangeRef>& ranges) {
  Stats s;
  const auto used = sheet.used_range();
  std::set<CellRef> seen;
  const auto visit = [&](CellRef pos, const Value& v) {
    if (v.is_empty()) return;
    auto li = sheet.rows.find(pos.row);
    if (li != sheet.rows.end() && li->second.hidden) return;
    // Overlapping ranges, or a position found among both cells and spilled values, count once; the
    // first visit wins.
    if (!seen.insert(pos).second) return;
    s.count += 1;
    if (v.is_number()) {
      const double x = v.as_number();
      // The first number seeds both bounds; starting from 0 would give a lone -3 a maximum of 0.
      if (s.numeric == 0) {
        s.min = x;
        s.max = x;
      } else {
        s.min = std::min(s.min, x);
        s.max = std::max(s.max, x);
      }
      s.numeric += 1;
      s.sum += x;
    }
  };
  for (const auto& range : ranges) {
    if (!used) break;
    auto clipped = range.intersection(*used);
    if (!clipped) continue;
    for (auto pc : sheet.cells.iter_range(*clipped)) visit(pc.pos, pc.cell.value);
    for (const auto& [pos, v] : sheet.spill_values) {
      if (clipped->contains(pos)) visit(pos, v);
    }
  }
  if (s.numeric > 0) {
    s.average = s.sum / static_cast<double>(s.numeric);
  } else {
    s.min = 0;
    s.max = 0;
  }
  return s;
}

}  // namespace cellwright_engine::display
