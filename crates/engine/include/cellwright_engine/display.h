#pragma once
// The text a cell shows, the text cell editing starts with, a range as clipboard text and the
// status-bar statistics of a selection.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cellwright_core/range_ref.h"
#include "cellwright_core/value.h"
#include "cellwright_numfmt/formatted.h"
#include "cellwright_numfmt/number_format.h"

namespace cellwright_model::sheet {
class Sheet;
}
namespace cellwright_model::workbook {
class Workbook;
}

namespace cellwright_engine::display {

using cellwright_core::addr::RangeRef;
using cellwright_core::value::Value;
using cellwright_model::sheet::Sheet;
using cellwright_model::workbook::Workbook;

// At most this many parsed formats are cached before the cache is emptied.
inline constexpr std::size_t kCacheLimit = 4096;

cellwright_numfmt::NumberFormat parsed(std::string_view code);
// Entries in the process-wide cache (for tests of its bound).
std::size_t cache_size();
// Whether a format shows its numbers as dates or times (a section of date or time parts).
bool shows_dates(const cellwright_numfmt::NumberFormat& format);
bool shows_dates(std::string_view code);

cellwright_numfmt::Formatted format(const Value& value, std::string_view code,
                                    const Workbook& workbook);
// Whether the value is a number that the date or time section its format picks cannot show (a
// negative or too large serial): a painter fills the whole cell with "#" for it, whatever the
// cell's width, where a number that merely does not fit turns into "#" only when too wide.
bool shows_no_date(const Value& value, std::string_view code, const Workbook& workbook);
std::string value_text_as(const Workbook& workbook, const Value& value, std::string_view code);
// The same with the format already parsed, for callers that show many values in few formats.
std::string value_text_in(const Workbook& workbook, const Value& value,
                          const cellwright_numfmt::NumberFormat& format);
std::string value_text(const Workbook& workbook, const Sheet& sheet, std::uint32_t row,
                       std::uint32_t col);
bool formula_hidden(const Workbook& workbook, const Sheet& sheet, std::uint32_t row,
                    std::uint32_t col);
std::string cell_text(const Workbook& workbook, const Sheet& sheet, std::uint32_t row,
                      std::uint32_t col);
std::string edit_text(const Workbook& workbook, const Sheet& sheet, std::uint32_t row,
                      std::uint32_t col);
// What to type at a cell so that it holds `text` as that very text: the text itself in a cell
// formatted as text, or where typing would keep it as it is, else the text behind the
// apostrophe that stops typing from reading "007", "1/2", "=A1" or "TRUE" as something else.
std::string text_as_typed(const Workbook& workbook, const Sheet& sheet, std::uint32_t row,
                          std::uint32_t col, std::string_view text);
RangeRef clipboard_range(const RangeRef& range);
std::string range_text(const Workbook& workbook, std::size_t sheet, const RangeRef& range);

struct Stats {
  std::uint64_t count = 0;
  std::uint64_t numeric = 0;
  double sum = 0;
  double min = 0;
  double max = 0;
  std::optional<double> average;
  friend bool operator==(const Stats&, const Stats&) = default;
};
Stats stats(const Sheet& sheet, const std::vector<RangeRef>& ranges);

}  // namespace cellwright_engine::display
