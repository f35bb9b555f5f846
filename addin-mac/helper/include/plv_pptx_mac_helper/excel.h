// Excel's reply as the add-in relays it: the add-in asks Excel (through AppleScript run
// outside PowerPoint's sandbox) about its workbooks, the selection or a linked range, and
// hands the reply over verbatim. Records are separated by U+001E and fields by U+001F;
// the first field is the record's tag.
#pragma once

#include <cstdint>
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
#include "plv_pptx_excel_link/resolve.h"
#include "plv_pptx_excel_link/watch.h"
#include "plv_pptx_excel_link/xlsx.h"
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

// ExcelResolve: where the workbook of the chart document in "doc" is, as a file.
plv_base::Result<plv_json::Value, std::string> resolve_file(const plv_json::Value& args);
// ExcelPreview: Excel's selection described read as rows and as columns.
plv_base::Result<plv_json::Value, std::string> preview(const plv_json::Value& args);
// ExcelWatch: the chart's mark decided against its source ("watch_values" is the cheap
// values-only form), or {"full": true} when the values changed and the full data is needed.
plv_json::Value watch(const chart::Chart& chart, const plv_json::Value& args);
// ExcelWatchDecline: the open copy at the path is not offered again while the helper runs.
void decline(const std::string& path);
// Forgets the chart's mark (after every link command but "open").
void remove_mark(const std::string& chart_id);
std::optional<plv_pptx_excel_link::watch::Mark> mark_of(const std::string& chart_id);
// The "xlmark" answer: the pill below (or above) the chart and its click rectangle, or "N".
struct Frame {
  double left = 0, top = 0, width = 0, height = 0;
};
void marker_answer(const std::string& chart_id, const Frame& frame, double origin_x,
                   double origin_y, double scale, double ui_scale, double overlay_height,
                   std::string& out);

// Workbook files the add-in staged in an "xl" request ("files"), and the files the helper
// could not read, which the add-in is asked to stage.
void clear_need();
void stage_files(const plv_json::Value& args);
// The need answer in place of `answer` when files are needed.
plv_json::Value need_answer(plv_json::Value answer);
// Base64 in the standard or the URL-safe alphabet (or both mixed), blanks and "=" skipped.
std::optional<std::vector<std::uint8_t>> base64(std::string_view text);

// A file's change token and, when asked to read, its bytes; a file that is there but may
// not be read (a FIFO, a device, one too large) has `refused` set instead of bytes.
struct Stamped {
  std::string stamp;
  std::optional<std::vector<std::uint8_t>> bytes;
  std::string refused;
};
std::optional<Stamped> staged_or_disk(const std::string& path, bool read);
plv_base::Result<plv_pptx_excel_link::xlsx::XlsxFile, plv_pptx_excel_link::xlsx::ReadError>
open_file(const std::string& path);
// The link library's file questions answered from the staged copies, then the disk.
struct Staging : plv_pptx_excel_link::resolve::Files {
  bool exists(const std::string& path) override;
  bool holds(const std::string& path, const std::string& link_id) override;
};
// Drops what the staging and watch caches hold (tests start from nothing).
void reset_state();

}  // namespace plv_pptx_mac_helper::excel
