// Excel's reply as the add-in relays it: the add-in asks Excel (through AppleScript run
// outside PowerPoint's sandbox) about its workbooks, the selection or a linked range, and
// hands the reply over verbatim. Records are separated by U+001E and fields by U+001F;
// the first field is the record's tag.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plv_base/result.h"
#include "plv_json/value.h"
#include "plv_pptx_excel_link/a1.h"
#include "plv_pptx_excel_link/link.h"
#include "plv_pptx_excel_link/range.h"
#include "plv_pptx_mac_helper/protocol.h"

namespace plv_pptx_mac_helper::excel {

struct Book {
  std::string path;  // POSIX
  std::optional<std::string> workbook_id;
  bool holds_link = false;
  // The range the reply is about, or why there is none ("gone").
  std::optional<std::variant<
      std::pair<plv_pptx_excel_link::a1::Area, plv_pptx_excel_link::range::RangeData>, std::string>>
      area;
  std::optional<plv_pptx_excel_link::link::Orientation> orientation;
};

// One cell of a "v" record, collected until its workbook's area closes.
struct PendingCell {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  plv_pptx_excel_link::range::XValue value;
  std::string format;
  std::optional<std::string> colour;
};

// The workbooks of a reply, or its error ("err", an unknown tag, a bad range).
plv_base::Result<std::vector<Book>, std::string> parse(std::string_view reply);
// Moves the pending cells into the book's area, when it has one.
void close(Book* book, std::vector<PendingCell>& pending);
// A path as Excel reports it made POSIX: "Macintosh HD:Users:me:Sales.xlsx" becomes
// "/Users/me/Sales.xlsx" (the volume's name is dropped, so another volume's file maps to
// the start-up volume); POSIX paths, URLs and plain names stay as they are.
std::string posix(std::string_view path);

// A text as a quoted string literal (quotes, backslashes and control characters
// escaped), so a message shows exactly what came.
std::string quoted(std::string_view text);

// The operation ExcelLinkApply on one chart: its "command" ("link", "update",
// "update_from", "unlink", "open") with Excel's reply in "excel". Gives whether the
// chart's document was written and the answer object, or the message of the refusal.
struct Applied {
  bool written = false;
  plv_json::Value answer;
};
plv_base::Result<Applied, std::string> apply(chart::Chart& chart, const plv_json::Value& args,
                                             const chart::Cx& cx);
// Now in UTC, "2025-03-07T09:05:00Z".
std::string now();

}  // namespace plv_pptx_mac_helper::excel
