#pragma once
// The HTML table form of a copied range, which the copy puts on the system clipboard beside
// the tab-separated text: each cell's weight, slant, colours and alignment, merged areas as
// spans, hidden rows left out.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cellwright_core/range_ref.h"

namespace cellwright_model::sheet {
class Sheet;
}
namespace cellwright_model::workbook {
class Workbook;
}

namespace cellwright_engine::io {

// The fragment is abandoned past this size, and so is the copy whose text passes it.
inline constexpr std::size_t kClipboardHtmlLimit = std::size_t{4} << 20;
// At most this many cells (rows times columns of the copied range) are written as HTML.
inline constexpr std::uint64_t kClipboardHtmlCells = 10000;

// The writing direction an HTML cell declares.
struct CellDir {
  enum Kind { NoDir, AutoDir, LtrDir };
  Kind kind = NoDir;
  // `text` is the cell's displayed text.
  static CellDir of(const cellwright_model::sheet::Sheet& sheet, std::uint32_t row,
                    std::uint32_t col, std::string_view text);
  // The attribute text, beginning with a space, or the empty text.
  std::string_view attribute() const;
};

// A growing fragment that refuses to pass the size limit; once refused it stays failed.
class ClipboardHtml {
 public:
  bool append(std::string_view text);
  bool failed() const { return failed_; }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
  bool failed_ = false;
};

// The style declarations of one cell ("font-weight:bold;color:#FF0000;..."), possibly empty.
std::string html_cell_css(const cellwright_model::workbook::Workbook& workbook,
                          const cellwright_model::sheet::Sheet& sheet, std::uint32_t row,
                          std::uint32_t col, CellDir dir);

// The HTML table of the range, or nothing when the text form is longer than the limit, the
// range holds too many cells, the sheet does not exist or the fragment grows too large.
std::optional<std::string> range_html(const cellwright_model::workbook::Workbook& workbook,
                                      std::size_t sheet, const cellwright_core::addr::RangeRef& range,
                                      std::size_t text_length);

}  // namespace cellwright_engine::io
