// The data-only import of an OpenDocument spreadsheet: content.xml is read as a stream of
// events by a strict namespace-resolving parser that refuses a document type before any
// entity could expand, and a small state machine turns the events into sheets, cells and
// merges. Repeats are expanded only for cells that carry something, under totals checked
// before each expansion.
#include <expat.h>

#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cellwright_core/date.h"
#include "cellwright_model/workbook.h"
#include "cellwright_xlsx/ods.h"
#include "cellwright_xlsx/package.h"

namespace cellwright_xlsx::ods {

namespace {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_core::value::Value;
using cellwright_model::sheet::Sheet;
using cellwright_model::workbook::Workbook;

// U+0001 is not a legal character in XML 1.0, so it cannot occur in a namespace or a name, and the
// first one found always marks the join that expat made.
constexpr char kSep = '\x01';
constexpr std::uint64_t kPartLimit = 536870912;
constexpr std::size_t kMaxDepth = 256;
constexpr std::size_t kMaxText = 1048576;
constexpr std::size_t kMaxAttr = 1048576;
constexpr std::size_t kMaxSheets = 1024;
// Both bounds are counts, so the last usable zero-based indexes are 16383 and 1048575.
constexpr std::uint64_t kMaxCols = 16384;
constexpr std::uint64_t kMaxRows = 1048576;
// This and the next two limits apply to totals after repeats are multiplied out, not to elements
// in the file. A cell repeated 1000 times in a row repeated 1000 times just fits; 1001 by 1000
// does not.
constexpr std::uint64_t kMaxCells = 1000000;
constexpr std::uint64_t kMaxMerges = 100000;
constexpr std::uint64_t kMaxTextTotal = 67108864;

constexpr std::string_view kOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view kText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view kManifest = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0";
constexpr std::string_view kCalcext =
    "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";

constexpr std::string_view kDataOnly =
    "ODS data-only import: formulas become their saved results and will not recalculate. Source "
    "formatting, charts, images and other features are not imported. Save a new .xlsx file; ODS "
    "saving is not supported.";
constexpr std::string_view kRenamed =
    "Some ODS sheet names were shortened or renamed to valid, unique XLSX sheet names.";
constexpr std::string_view kUnsupported =
    "Some ODS values or formula caches were unsupported or missing; their displayed text (or raw "
    "value) was kept as text. A formula without either is marked [Unavailable ODS formula "
    "result].";

IoError xml_error(std::string_view m) { return IoError::xml("ODS: " + std::string(m)); }

// Elements with no role here become Other and still go on the stack, so that depths stay right and
// text below them can be told apart from cell text.
enum class Tag : std::uint8_t {
  Document,
  Body,
  Spreadsheet,
  Table,
  RowGroup,
  Row,
  Cell,
  CoveredCell,
  Paragraph,
  Inline,
  Space,
  Tab,
  LineBreak,
  Other
};

// Both views point into the string expat passed to a handler, so a Name must not outlive that
// callback.
struct Name {
  std::string_view uri;
  std::string_view local;
  bool has_ns = false;
};

// A name without a separator has no namespace; has_ns records that, so an unprefixed attribute
// never matches one of the table or office names.
Name split(const XML_Char* full) {
  const std::string_view s(full);
  const auto sep = s.find(kSep);
  if (sep == std::string_view::npos) return {{}, s, false};
  return {s.substr(0, sep), s.substr(sep + 1), true};
}

bool is_ns(const Name& n, std::string_view uri) { return n.has_ns && n.uri == uri; }

// The local name counts only within its own namespace: "p" is a paragraph under the text URI and
// Other under the table URI. The prefix written in the file plays no part.
Tag tag(const XML_Char* element) {
  const Name n = split(element);
  const auto l = n.local;
  if (is_ns(n, kOffice)) {
    if (l == "document-content") return Tag::Document;
    if (l == "body") return Tag::Body;
    if (l == "spreadsheet") return Tag::Spreadsheet;
  } else if (is_ns(n, kTable)) {
    if (l == "table") return Tag::Table;
    // Groups and header rows are only wrappers. Rows inside them are numbered on with the other
    // rows of the table.
    if (l == "table-rows" || l == "table-row-group" || l == "table-header-rows")
      return Tag::RowGroup;
    if (l == "table-row") return Tag::Row;
    if (l == "table-cell") return Tag::Cell;
    if (l == "covered-table-cell") return Tag::CoveredCell;
  } else if (is_ns(n, kText)) {
    if (l == "p" || l == "h") return Tag::Paragraph;
    // Inline elements pass their text on to the paragraph. Ruby annotation text is not listed, so
    // of a ruby element only the base text reaches the cell.
    if (l == "a" || l == "span" || l == "meta" || l == "meta-field" || l == "ruby" ||
        l == "ruby-base")
      return Tag::Inline;
    if (l == "s") return Tag::Space;
    if (l == "tab") return Tag::Tab;
    if (l == "line-break") return Tag::LineBreak;
  }
  return Tag::Other;
}

// There are three outcomes: an error for an oversized value, an empty optional when the attribute
// is absent, and otherwise a view into expat's memory that must be copied to survive the callback.
Result<std::optional<std::string_view>> attr(const XML_Char** attrs, std::string_view ns,
                                             std::string_view local) {
  // Expat passes names and values alternately and ends the array with a null name, hence the step
  // of two.
  for (const XML_Char** a = attrs; a[0] != nullptr; a += 2) {
    const Name n = split(a[0]);
    if (!is_ns(n, ns) || n.local != local) continue;
    const std::string_view v(a[1]);
    if (v.size() > kMaxAttr) return IoError::too_large("ODS attribute exceeds 1 MiB");
    return std::optional<std::string_view>(v);
  }
  return std::optional<std::string_view>();
}

// A decimal unsigned 32-bit number: an optional "+" and digits only.
enum class U32Error { Empty, Digit, Overflow };
std::variant<std::uint32_t, U32Error> parse_u32(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return U32Error::Empty;
  std::uint64_t v = 0;
  // All characters are checked before any arithmetic, so "99999999999x" reports Digit and not
  // Overflow.
  for (const char c : s) {
    if (c < '0' || c > '9') return U32Error::Digit;
  }
  for (const char c : s) {
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
    // The check after each digit keeps v below 2^32 before the next multiplication, so the 64-bit
    // sum cannot wrap however long the text is.
    if (v > 0xFFFFFFFFull) return U32Error::Overflow;
  }
  return static_cast<std::uint32_t>(v);
}

// An absent attribute means one. Zero is refused together with values above the cap, so callers
// can rely on a result of at least 1 and subtract 1 without wrapping.
Result<std::uint32_t> positive(std::optional<std::string_view> text, std::uint64_t cap) {
  if (!text) return std::uint32_t{1};
  auto v = parse_u32(*text);
  // A lone sign counts as an empty number here as well: both are not counts.
  if (!std::holds_alternative<std::uint32_t>(v)) {
    return IoError::invalid("invalid ODS repeat or span count");
  }
  const std::uint32_t n = std::get<std::uint32_t>(v);
  if (n < 1 || n > cap) return IoError::too_large("ODS repeat or span exceeds worksheet bounds");
  return n;
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Stricter than from_chars alone: no sign or exponent, and digits are needed on both sides of a
// dot. "5.25" passes; "5.", ".5" and "1e3" do not.
std::optional<double> decimal(std::string_view s) {
  const auto dot = s.find('.');
  const std::string_view whole = s.substr(0, dot);
  if (!all_digits(whole)) return std::nullopt;
  if (dot != std::string_view::npos && !all_digits(s.substr(dot + 1))) return std::nullopt;
  double d = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

// An optional sign, digits with an optional fraction, an optional exponent.
std::optional<double> float_value(std::string_view s) {
  std::string_view body = s;
  bool negative = false;
  // The sign is taken off by hand because from_chars does not accept a leading plus.
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  // A second sign must be refused here: from_chars would read the rest of "--5" as -5 and the
  // result would become 5.
  if (body.empty() || body.front() == '+' || body.front() == '-') return std::nullopt;
  double d = 0;
  auto [p, ec] = std::from_chars(body.data(), body.data() + body.size(), d);
  // The end pointer check refuses trailing characters such as "12 kg", and isfinite refuses "inf"
  // and "nan", which from_chars accepts.
  if (ec != std::errc() || p != body.data() + body.size() || !std::isfinite(d)) return std::nullopt;
  return negative ? -d : d;
}

std::optional<int> digits2(std::string_view s) {
  if (s.size() != 2 || !all_digits(s)) return std::nullopt;
  return (s[0] - '0') * 10 + (s[1] - '0');
}

struct DateValue {
  double serial = 0;
  bool with_time = false;
};

// Accepts "YYYY-MM-DD", optionally followed by "T" and "hh:mm:ss" with a fraction. The time
// becomes a fraction of a day added to the day serial, so "2024-02-29T12:00:00" is that day's
// serial plus 0.5.
std::optional<DateValue> date_value(std::string_view s) {
  const auto t = s.find('T');
  // Without a "T", t is npos and substr returns the whole string.
  const std::string_view date = s.substr(0, t);
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
  if (!all_digits(date.substr(0, 4)) || !all_digits(date.substr(5, 2)) ||
      !all_digits(date.substr(8, 2)))
    return std::nullopt;
  // The parts are known to be two to four digits by now, so stoi can neither throw nor overflow.
  const int y = std::stoi(std::string(date.substr(0, 4)));
  const int m = std::stoi(std::string(date.substr(5, 2)));
  const int d = std::stoi(std::string(date.substr(8, 2)));
  if (y < 1900 || y > 9999 || m < 1 || m > 12) return std::nullopt;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2000 is a leap year because 400 divides it; 1900 is not, so 1900-02-29 is refused below.
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  const int len = m == 2 && leap ? 29 : kDays[m - 1];
  if (d < 1 || d > len) return std::nullopt;
  auto serial =
      cellwright_core::date::serial_from_ymd(cellwright_core::date::DateSystem::D1900, y, m, d);
  if (!serial) return std::nullopt;
  if (t == std::string_view::npos) return DateValue{*serial, false};
  const std::string_view time = s.substr(t + 1);
  const auto c1 = time.find(':');
  if (c1 == std::string_view::npos) return std::nullopt;
  const auto c2 = time.find(':', c1 + 1);
  // Exactly two colons are required, so both "12:30" and "12:30:00:00" are refused.
  if (c2 == std::string_view::npos || time.find(':', c2 + 1) != std::string_view::npos)
    return std::nullopt;
  auto h = digits2(time.substr(0, c1));
  auto mi = digits2(time.substr(c1 + 1, c2 - c1 - 1));
  if (!h || !mi || *h > 23 || *mi > 59) return std::nullopt;
  const std::string_view sec = time.substr(c2 + 1);
  // decimal would accept one digit or three, so the width of the whole seconds is checked first:
  // "05.250" passes and "5.250" does not. A zone suffix such as "Z" then fails in decimal.
  if (sec.substr(0, sec.find('.')).size() != 2) return std::nullopt;
  auto seconds = decimal(sec);
  if (!seconds || *seconds >= 60) return std::nullopt;
  // 18:30:00 gives (64800 + 1800) / 86400, about 0.7708 of a day.
  return DateValue{*serial + (*h * 3600.0 + *mi * 60.0 + *seconds) / 86400.0, true};
}

// An ISO 8601 duration as a number of days.
std::optional<double> time_value(std::string_view s) {
  // The parts are cut off the front one at a time. "PT36H15M30S" is 129600 + 900 + 30 = 130530
  // seconds, about 1.5108 days; hours may exceed 23. "-PT12H" gives -0.5.
  bool negative = false;
  if (!s.empty() && s.front() == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  if (s.empty() || s.front() != 'P') return std::nullopt;
  s.remove_prefix(1);
  double days = 0;
  const auto d = s.find('D');
  if (d != std::string_view::npos) {
    // Years and months are not supported: in "P1Y2D" the text before the D is "1Y2", which is not
    // all digits, and "P1M" fails the test for "T" below.
    if (!all_digits(s.substr(0, d))) return std::nullopt;
    days = std::stod(std::string(s.substr(0, d)));
    s.remove_prefix(d + 1);
    // "P2D" is complete without a time part. If anything follows the D, it has to start with "T".
    if (s.empty()) {
      const double v = days;
      // The bound is tested before the sign is put back, so it limits negative durations just as
      // it does positive ones.
      if (!std::isfinite(v) || v > 2958465) return std::nullopt;
      return negative ? -v : v;
    }
  }
  if (s.empty() || s.front() != 'T') return std::nullopt;
  s.remove_prefix(1);
  double hours = 0, minutes = 0, seconds = 0;
  bool found = false;
  // Each part is optional but their order is fixed. In "T5M3H" the text before the H is "5M3",
  // which is not all digits, so the value is refused.
  if (const auto h = s.find('H'); h != std::string_view::npos) {
    if (!all_digits(s.substr(0, h))) return std::nullopt;
    hours = std::stod(std::string(s.substr(0, h)));
    s.remove_prefix(h + 1);
    found = true;
  }
  if (const auto m = s.find('M'); m != std::string_view::npos) {
    if (!all_digits(s.substr(0, m))) return std::nullopt;
    minutes = std::stod(std::string(s.substr(0, m)));
    s.remove_prefix(m + 1);
    found = true;
  }
  if (const auto sec = s.find('S'); sec != std::string_view::npos) {
    auto v = decimal(s.substr(0, sec));
    if (!v) return std::nullopt;
    seconds = *v;
    s.remove_prefix(sec + 1);
    found = true;
  }
  // A "T" with nothing after it, as in "PT" or "P1DT", is refused, and so are leftovers such as a
  // number without its unit.
  if (!found || !s.empty()) return std::nullopt;
  const double total = days * 86400 + hours * 3600 + minutes * 60 + seconds;
  const double v = total / 86400;
  if (!std::isfinite(v) || v > 2958465) return std::nullopt;
  return negative ? -v : v;
}

// Unsigned overflow wraps, and a wrapped sum is smaller than its operands. Sticking at the maximum
// keeps a huge total above the limits instead of letting it wrap round below them.
std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) { return a + b < a ? UINT64_MAX : a + b; }
std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b) {
  // Dividing first finds the overflow without performing it; the test for zero guards the
  // division.
  if (a != 0 && b > UINT64_MAX / a) return UINT64_MAX;
  return a * b;
}

// What is gathered about a cell between its start and end tags. The two positions are indexes into
// Import's element stack, by which the closing tag is recognised.
struct CellDraft {
  std::string text;
  bool paragraph_open = false;
  std::size_t paragraph_pos = 0;
  std::optional<std::string> value_type;
  std::optional<std::string> value;
  std::size_t cell_pos = 0;
  // Counted apart from the text, because an empty paragraph is still a displayed result:
  // finish_cell treats a string formula with no paragraph differently from one with an empty
  // paragraph.
  std::uint32_t paragraphs = 0;
  std::uint32_t cols_repeated = 1;
  std::uint32_t cols_spanned = 1;
  std::uint32_t rows_spanned = 1;
  bool covered = false;
  bool formula = false;
  // This flag and the next implement whitespace collapsing. A run of whitespace is only noted once
  // the paragraph has content, and is written as one space when more content follows.
  bool text_seen = false;
  bool space_pending = false;
};

// A cell kept in its repeated form until the row closes, because the row's own repeat count
// multiplies it as well.
struct RepeatedCell {
  cellwright_model::cell::Cell cell;
  std::uint32_t first_col = 0;
  std::uint32_t cols_repeated = 1;
  std::uint32_t cols_spanned = 1;
  std::uint32_t rows_spanned = 1;
};

// Only cells that leave something on the sheet are listed in cells; fillers just move col. An
// empty list therefore means the row is blank, which place_row relies on.
struct PendingRow {
  std::vector<RepeatedCell> cells;
  std::size_t pos = 0;
  std::uint32_t repeat = 1;
  // The column where the next cell starts, from 0 up to and including kMaxCols, which means the
  // row is full.
  std::uint64_t col = 0;
};

// Sheet, row and cell are each held in an optional while their element is open. A closing cell
// adds to the row, a closing row writes to the sheet, and a closing table hands the sheet to the
// workbook.
class Import {
 public:
  Import() {
    // The list must start empty, as its size counts the imported tables for the sheet limit and
    // for the final check that there was at least one.
    workbook_.sheets.clear();
    report_.warn(kDataOnly);
  }

  std::size_t depth() const { return stack_.size(); }
  bool spreadsheet_seen() const { return spreadsheet_seen_; }
  Workbook& workbook() { return workbook_; }
  ReadReport& report() { return report_; }

  Status start(const XML_Char* element, const XML_Char** attrs) {
    const Tag t = tag(element);
    // n is the index the element will have once pushed. open runs before the push, so it sees only
    // the ancestors on the stack.
    const std::size_t n = stack_.size();
    auto st = open(t, n, attrs);
    // Pushed even when open ignored the element, since end pops once for every closing tag.
    stack_.push_back(t);
    return st;
  }

  Status end() {
    if (stack_.empty()) return xml_error("unexpected closing element");
    stack_.pop_back();
    // After the pop the size equals the index of the element just closed. In document, body,
    // spreadsheet, table, row, cell, the cell has index 5, and closing it leaves a size of 5,
    // which matches cell_pos.
    const std::size_t n = stack_.size();
    if (draft_ && draft_->paragraph_open && draft_->paragraph_pos == n) {
      draft_->paragraph_open = false;
    }
    if (draft_ && draft_->cell_pos == n) {
      // The draft is moved out and cleared first, so no draft stays open whether or not
      // finish_cell succeeds. The row is handled the same way.
      CellDraft d = std::move(*draft_);
      draft_.reset();
      if (auto s = finish_cell(d); !s) return s;
    }
    if (row_ && row_->pos == n) {
      PendingRow r = std::move(*row_);
      row_.reset();
      if (auto s = place_row(r); !s) return s;
    }
    if (sheet_ && table_pos_ == n) {
      // A sheet joins the workbook only here, so while a table is being read the size of the list
      // is that table's zero-based number.
      workbook_.sheets.push_back(std::make_shared<Sheet>(std::move(*sheet_)));
      sheet_.reset();
    }
    return ok_status();
  }

  // Expat may deliver one run of text in several pieces, so the whitespace state lives in the
  // draft and not in locals. "  a \n b " becomes "a b": leading whitespace is skipped and trailing
  // whitespace is never written.
  Status append(std::string_view text) {
    if (!in_paragraph()) return ok_status();
    CellDraft& d = *draft_;
    for (const char c : text) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        if (d.text_seen) d.space_pending = true;
        continue;
      }
      if (d.space_pending) {
        if (auto s = push_text(d.text, " ", 1); !s) return s;
        d.space_pending = false;
      }
      if (auto s = push_text(d.text, std::string_view(&c, 1), 1); !s) return s;
      d.text_seen = true;
    }
    return ok_status();
  }

 private:
  static Status push_text(std::string& text, std::string_view piece, std::uint64_t count) {
    // The size is checked before appending, so a huge repeat count costs no memory.
    if (sat_add(text.size(), sat_mul(piece.size(), count)) > kMaxText) {
      return IoError::too_large("ODS cell text exceeds 1 MiB");
    }
    for (std::uint64_t i = 0; i < count; ++i) text += piece;
    return ok_status();
  }

  // Compares the whole path from the root, not just its end, so a table nested inside a cell does
  // not match.
  bool stack_is(std::initializer_list<Tag> tags) const {
    return std::equal(stack_.begin(), stack_.end(), tags.begin(), tags.end());
  }

  // A paragraph is open and every element from it to the top is a paragraph or inline one.
  bool in_paragraph() const {
    if (!draft_ || !draft_->paragraph_open) return false;
    // One foreign element in between is enough to drop the text, so a note placed inside a
    // paragraph does not leak into the cell's value.
    for (std::size_t i = draft_->paragraph_pos; i < stack_.size(); ++i) {
      if (stack_[i] != Tag::Paragraph && stack_[i] != Tag::Inline) return false;
    }
    return true;
  }

  // Elements in unexpected places are ignored, not refused; errors come from bad counts, exceeded
  // limits and a second spreadsheet.
  Status open(Tag t, std::size_t n, const XML_Char** attrs) {
    switch (t) {
      case Tag::Spreadsheet:
        if (stack_is({Tag::Document, Tag::Body})) {
          if (spreadsheet_seen_) return xml_error("multiple spreadsheets in one document");
          spreadsheet_seen_ = true;
        }
        return ok_status();
      case Tag::Table:
        return open_table(n, attrs);
      case Tag::Row: {
        if (!sheet_) return ok_status();
        // Only row groups may stand between the table and the row. The rows of a table nested in a
        // cell have that cell in between and are skipped.
        for (std::size_t i = table_pos_ + 1; i < n; ++i) {
          if (stack_[i] != Tag::RowGroup) return ok_status();
        }
        auto rep = attr(attrs, kTable, "number-rows-repeated");
        if (!rep) return rep.error();
        // The cap is wider than the sheet on purpose: blank rows may repeat past the bottom, and
        // place_row cuts them off there.
        auto count = positive(*rep, UINT32_MAX);
        if (!count) return count.error();
        row_ = PendingRow{{}, n, *count, 0};
        return ok_status();
      }
      case Tag::Cell:
      case Tag::CoveredCell:
        // The cell must be a direct child of the open row.
        if (!row_ || row_->pos + 1 != n) return ok_status();
        return open_cell(t == Tag::CoveredCell, n, attrs);
      case Tag::Paragraph:
        // Only direct children of the cell count, which leaves out the paragraphs of a comment
        // attached to it.
        if (!draft_ || draft_->cell_pos + 1 != n) return ok_status();
        // The newline goes between paragraphs, so "a" followed by an empty paragraph gives "a\n".
        if (draft_->paragraphs > 0) {
          if (auto s = push_text(draft_->text, "\n", 1); !s) return s;
        }
        ++draft_->paragraphs;
        draft_->paragraph_open = true;
        draft_->paragraph_pos = n;
        // Resetting both flags drops a space left pending by the previous paragraph and lets
        // leading whitespace be skipped again.
        draft_->text_seen = false;
        draft_->space_pending = false;
        return ok_status();
      case Tag::Space:
      case Tag::Tab:
      case Tag::LineBreak:
        return open_char(t, attrs);
      default:
        return ok_status();
    }
  }

  Status open_table(std::size_t n, const XML_Char** attrs) {
    if (!stack_is({Tag::Document, Tag::Body, Tag::Spreadsheet})) return ok_status();
    if (workbook_.sheets.size() >= kMaxSheets) {
      return IoError::too_large("ODS contains more than 1024 sheets");
    }
    auto name_attr = attr(attrs, kTable, "name");
    if (!name_attr) return name_attr.error();
    // The name is kept as written so that it can be compared with the final one below. Apostrophes
    // are trimmed at both ends only: "'Data'" becomes "Data" and "Bob's" stays.
    const std::string written(name_attr->value_or(""));
    std::string_view trimmed = written;
    while (!trimmed.empty() && trimmed.front() == '\'') trimmed.remove_prefix(1);
    while (!trimmed.empty() && trimmed.back() == '\'') trimmed.remove_suffix(1);
    std::string name = read::unique_name(workbook_, trimmed, workbook_.sheets.size());
    // If the adjusted name still does not pass the workbook's check, a generated one replaces it.
    if (!workbook_.check_sheet_name(name, std::nullopt)) name = workbook_.next_sheet_name();
    if (!*name_attr || name != written) report_.warn(kRenamed);
    sheet_.emplace(std::move(name));
    table_pos_ = n;
    // Row numbering restarts for each sheet, while the cell, merge and text totals carry on over
    // the whole document.
    row_index_ = 0;
    return ok_status();
  }

  Status open_cell(bool covered, std::size_t n, const XML_Char** attrs) {
    CellDraft d;
    d.covered = covered;
    d.cell_pos = n;
    // An error marked in the calcext namespace overrides the office type. finish_cell has no
    // branch for "error", so the displayed text is kept instead of the value the office type would
    // give.
    auto calc_type = attr(attrs, kCalcext, "value-type");
    if (!calc_type) return calc_type.error();
    if (*calc_type && **calc_type == "error") {
      d.value_type = "error";
    } else {
      auto type = attr(attrs, kOffice, "value-type");
      if (!type) return type.error();
      if (*type) d.value_type = std::string(**type);
    }
    // The attribute holding the value depends on the type. Types not named below use the plain
    // one, so an unknown type can still fall back to its raw value.
    std::string_view value_name = "value";
    if (d.value_type) {
      const std::string& vt = *d.value_type;
      if (vt == "date")
        value_name = "date-value";
      else if (vt == "time")
        value_name = "time-value";
      else if (vt == "string")
        value_name = "string-value";
      else if (vt == "boolean")
        value_name = "boolean-value";
    }
    // Spans are capped at the sheet's size, but the column repeat is not: blank cells may repeat
    // past the right edge, and finish_cell clips them.
    const std::pair<std::string_view, std::uint64_t> counts[] = {
        {"number-columns-repeated", UINT32_MAX},
        {"number-columns-spanned", kMaxCols},
        {"number-rows-spanned", kMaxRows}};
    std::uint32_t* fields[] = {&d.cols_repeated, &d.cols_spanned, &d.rows_spanned};
    for (std::size_t i = 0; i < 3; ++i) {
      auto a = attr(attrs, kTable, counts[i].first);
      if (!a) return a.error();
      auto v = positive(*a, counts[i].second);
      if (!v) return v.error();
      *fields[i] = *v;
    }
    auto value = attr(attrs, kOffice, value_name);
    if (!value) return value.error();
    if (*value) d.value = std::string(**value);
    // Only the presence of a formula is remembered. It decides whether a missing result counts as
    // unsupported or as an empty cell.
    auto formula = attr(attrs, kTable, "formula");
    if (!formula) return formula.error();
    d.formula = formula->has_value();
    draft_ = std::move(d);
    return ok_status();
  }

  Status open_char(Tag t, const XML_Char** attrs) {
    if (!in_paragraph()) return ok_status();
    std::uint64_t count = 1;
    char ch = t == Tag::Tab ? '\t' : t == Tag::LineBreak ? '\n' : ' ';
    if (t == Tag::Space) {
      auto c = attr(attrs, kText, "c");
      if (!c) return c.error();
      // An absent count means one space. Zero is accepted, unlike in positive: it adds no
      // characters but still marks the paragraph as having content.
      if (*c) {
        auto v = parse_u32(**c);
        if (auto* e = std::get_if<U32Error>(&v)) {
          return xml_error(*e == U32Error::Empty      ? "cannot parse integer from empty string"
                           : *e == U32Error::Overflow ? "number too large to fit in target type"
                                                      : "invalid digit found in string");
        }
        count = std::get<std::uint32_t>(v);
        if (count > kMaxText) return IoError::too_large("ODS repeated spaces exceed 1 MiB");
      }
    }
    CellDraft& d = *draft_;
    // An ordinary space waiting before the element is written first, so "a", a space, a space
    // element and "b" give two spaces between the letters.
    if (d.space_pending) {
      if (auto s = push_text(d.text, " ", 1); !s) return s;
      d.space_pending = false;
    }
    // Explicit characters count as content, so an ordinary space after them is kept even at the
    // start of a paragraph.
    d.text_seen = true;
    return push_text(d.text, std::string_view(&ch, 1), count);
  }

  cellwright_model::style::StyleId style_for(const std::string& code) {
    // Each format code derives a style from style 0 once and reuses its id afterwards. finish_cell
    // uses four codes, so the import derives at most four styles.
    auto it = styles_.find(code);
    if (it != styles_.end()) return it->second;
    const auto id = workbook_.styles.derive(0, [&](cellwright_model::style::Style& s) {
      s.num_fmt = cellwright_model::style::NumFmtCode(code);
    });
    styles_.emplace(code, id);
    return id;
  }

  // Turns the draft into a value by its declared type and adds it to the open row. A format is set
  // only where the value was parsed, so fallback text keeps style 0.
  Status finish_cell(const CellDraft& d) {
    Value value;
    std::optional<std::string> format;
    bool unsupported = false;
    const std::string type = d.value_type.value_or("");
    if (!d.value_type) {
      if (d.formula)
        unsupported = true;
      else if (!d.text.empty())
        value = Value::text(d.text);
    } else if (type == "void") {
      // A void cell without a formula stays empty even if it displays text.
      if (d.formula) unsupported = true;
    } else if (type == "float" || type == "currency" || type == "percentage") {
      auto v = d.value ? float_value(*d.value) : std::nullopt;
      if (v) {
        value = Value::number(*v);
        if (type == "percentage") format = "0.00%";
      } else {
        unsupported = true;
      }
    } else if (type == "date") {
      auto v = d.value ? date_value(*d.value) : std::nullopt;
      if (v) {
        value = Value::number(v->serial);
        format = v->with_time ? "yyyy-mm-dd hh:mm:ss.000" : "yyyy-mm-dd";
      } else {
        unsupported = true;
      }
    } else if (type == "time") {
      auto v = d.value ? time_value(*d.value) : std::nullopt;
      if (v) {
        value = Value::number(*v);
        format = "[h]:mm:ss.000";
      } else {
        unsupported = true;
      }
    } else if (type == "string") {
      // The attribute wins over the paragraphs. A string formula with neither has no saved result;
      // one with an empty paragraph has the empty string as its result.
      if (d.value)
        value = Value::text(*d.value);
      else if (d.paragraphs == 0 && d.formula)
        unsupported = true;
      else
        value = Value::text(d.text);
    } else if (type == "boolean") {
      if (d.value && (*d.value == "true" || *d.value == "1"))
        value = Value::boolean(true);
      else if (d.value && (*d.value == "false" || *d.value == "0"))
        value = Value::boolean(false);
      else
        unsupported = true;
    } else {
      unsupported = true;
    }
    if (unsupported) {
      report_.warn(kUnsupported);
      // The displayed text comes first because it is what the user saw. A date of 1850-01-01,
      // which date_value refuses, keeps its shown form, and only without one becomes the raw
      // "1850-01-01".
      if (!d.text.empty())
        value = Value::text(d.text);
      else if (d.value)
        value = Value::text(*d.value);
      else
        value =
            Value::text(d.formula ? "[Unavailable ODS formula result]" : "[Unsupported ODS value]");
    }
    const cellwright_model::style::StyleId style = format ? style_for(*format) : 0;

    if (!row_) return ok_status();
    const std::uint64_t c = row_->col;
    const std::uint64_t r = d.cols_repeated;
    const bool spans = d.cols_spanned > 1 || d.rows_spanned > 1;
    // A covered cell still counts if it holds a value, so content hidden beneath a merge is kept,
    // but its own spans are ignored.
    const bool matters = !value.is_empty() || style != 0 || (!d.covered && spans);
    // Both operands are 64-bit, so the largest repeat cannot wrap the sum. From column 3 a repeat
    // of 16381 fits exactly; with 16382 a filler is clipped and a cell with content is an error.
    if (c + r > kMaxCols) {
      if (matters) return IoError::too_large("ODS row exceeds worksheet width");
      row_->col = kMaxCols;
      return ok_status();
    }
    if (matters) {
      RepeatedCell rc;
      rc.cell = cellwright_model::cell::Cell(std::move(value), {}, style);
      rc.first_col = static_cast<std::uint32_t>(c);
      rc.cols_repeated = d.cols_repeated;
      rc.cols_spanned = d.covered ? 1 : d.cols_spanned;
      rc.rows_spanned = d.covered ? 1 : d.rows_spanned;
      row_->cells.push_back(std::move(rc));
    }
    // Moves on for fillers too, which is how blank cells keep later ones in their right columns.
    row_->col = c + r;
    return ok_status();
  }

  // Writes out the whole row, repeats included. For each listed cell the totals and bounds are
  // checked first, so a small element with vast repeats is refused before its copies are made.
  Status place_row(const PendingRow& pending) {
    if (!sheet_) return ok_status();
    const std::uint64_t R = pending.repeat;
    std::uint64_t end = row_index_ + R;
    if (end > kMaxRows) {
      // A blank row repeated past the bottom is clipped there. The index then stays at the limit,
      // so further blank rows pass and a row with content fails.
      if (!pending.cells.empty()) return IoError::too_large("ODS exceeds worksheet height");
      end = kMaxRows;
    }
    for (const RepeatedCell& rc : pending.cells) {
      // A cell repeated 16384 times in a row repeated 1000000 times counts as 16384000000
      // instances and is refused without a single write.
      const std::uint64_t instances = sat_mul(R, rc.cols_repeated);
      // A cell that only has spans produces a merge but no stored cell, so it counts towards the
      // merges alone.
      const bool stored = !rc.cell.value.is_empty() || rc.cell.style != 0;
      const bool merged = rc.cols_spanned > 1 || rc.rows_spanned > 1;
      if (stored) {
        cells_ = sat_add(cells_, instances);
        if (rc.cell.value.is_text()) {
          // Text is charged for each copy: 10000 bytes repeated 10000 times is 100000000 bytes,
          // over the 67108864 allowed.
          text_ = sat_add(text_, sat_mul(instances, rc.cell.value.as_text().size()));
        }
      }
      if (merged) merges_ = sat_add(merges_, instances);
      if (cells_ > kMaxCells || merges_ > kMaxMerges || text_ > kMaxTextTotal) {
        return IoError::too_large(
            "ODS expands beyond the import limit (1 million cells, 100000 merges or 64 MiB of "
            "text)");
      }
      // Checks the far edge of the last copy. With first_col 16382 and no repeat, a span of 2 ends
      // at column 16383 and fits, while a span of 3 does not.
      if (std::uint64_t{rc.first_col} + rc.cols_repeated - 1 + rc.cols_spanned - 1 > kMaxCols - 1 ||
          end - 1 + rc.rows_spanned > kMaxRows) {
        return IoError::too_large("ODS merged cell exceeds worksheet bounds");
      }
      // Copies lie one cell apart, so a span along the direction of the repeat overlaps: two
      // copies two columns wide from B1 would cover B1:C1 and C1:D1. Repeating across columns with
      // a row span only gives separate merges side by side.
      if ((rc.cols_spanned > 1 && rc.cols_repeated > 1) || (rc.rows_spanned > 1 && R > 1)) {
        return IoError::invalid("repeated ODS cells have overlapping merges");
      }
      for (std::uint64_t row = row_index_; row < end; ++row) {
        for (std::uint64_t col = rc.first_col; col < std::uint64_t{rc.first_col} + rc.cols_repeated;
             ++col) {
          const auto r32 = static_cast<std::uint32_t>(row);
          const auto c32 = static_cast<std::uint32_t>(col);
          if (stored) sheet_->cells.set(r32, c32, rc.cell);
          if (merged) {
            // Both corners are inclusive, hence the minus one: a span of 2 rows from row 4 ends at
            // row 5.
            sheet_->merges.push_back(RangeRef(
                CellRef(r32, c32), CellRef(r32 + rc.rows_spanned - 1, c32 + rc.cols_spanned - 1)));
          }
        }
      }
    }
    // Advances for blank rows too, so the gaps between filled rows are kept.
    row_index_ = end;
    return ok_status();
  }

  Workbook workbook_;
  ReadReport report_;
  std::vector<Tag> stack_;
  std::optional<Sheet> sheet_;
  // Has meaning only while sheet_ is set; it is the stack index of the open table.
  std::size_t table_pos_ = 0;
  std::uint64_t row_index_ = 0;
  std::optional<CellDraft> draft_;
  std::optional<PendingRow> row_;
  // These three totals are never reset, so the import limits cover all sheets together.
  std::uint64_t cells_ = 0;
  std::uint64_t merges_ = 0;
  std::uint64_t text_ = 0;
  std::map<std::string, cellwright_model::style::StyleId> styles_;
  bool spreadsheet_seen_ = false;
};

// One strict expat pass: namespaces resolved, no document type, no entity expansion.
struct Parser {
  XML_Parser p = nullptr;
  std::optional<IoError> error;

  Parser() {
    p = XML_ParserCreateNS("UTF-8", kSep);
    if (p != nullptr) XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
  }
  ~Parser() {
    if (p != nullptr) XML_ParserFree(p);
  }
  // The struct owns p and frees it once, and a copy would free it again. The scan structs also
  // hold a pointer to it, so it must stay in place.
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  void fail(IoError e) {
    // The first error is kept, as it names the cause.
    if (!error) error = std::move(e);
    // Expat may still deliver some callbacks after being stopped, which is why the element and
    // text handlers return at once when error is set.
    XML_StopParser(p, XML_FALSE);
  }

  // The handlers' error first, else the parser's.
  IoError failure() const {
    if (error) return *error;
    // After a stop requested by a handler, expat's own code says only that parsing was aborted, so
    // it is consulted just when no handler failed.
    const XML_Error code = XML_GetErrorCode(p);
    if (code == XML_ERROR_UNDEFINED_ENTITY) return xml_error("unsupported XML entity");
    return IoError::xml(XML_ErrorString(code));
  }

  // Runs over the bytes.
  Status run(std::span<const std::uint8_t> bytes) {
    // The constructor cannot report a failed allocation, so p is tested here before use.
    if (p == nullptr) return IoError::xml("out of memory");
    const char* data = reinterpret_cast<const char*>(bytes.data());
    std::size_t left = bytes.size();
    // In steps that fit the parser's int length.
    do {
      // At most 256 MiB goes in at a time: 300 MiB is passed as 256 and then 44. The loop body
      // runs once even for empty input, so that expat gets its final call and reports the missing
      // root.
      const std::size_t n = std::min<std::size_t>(left, std::size_t{1} << 28);
      left -= n;
      const XML_Status st =
          XML_Parse(p, data, static_cast<int>(n), left == 0 ? XML_TRUE : XML_FALSE);
      data += n;
      if (st == XML_STATUS_ERROR || error) return failure();
    } while (left > 0);
    if (error) return *error;
    return ok_status();
  }

  // Runs over a part as it is inflated, straight into the parser's own buffer, so that a
  // large part is never held whole and the parser works on memory still in the cache.
  Status run(package::PartReader& part) {
    if (p == nullptr) return IoError::xml("out of memory");
    constexpr int kChunk = 1 << 18;
    for (;;) {
      // A buffer is good for one ParseBuffer call, so a new one is requested on each round.
      void* buffer = XML_GetBuffer(p, kChunk);
      if (buffer == nullptr) return IoError::xml("out of memory");
      auto got = part.read(std::span<std::uint8_t>(static_cast<std::uint8_t*>(buffer), kChunk));
      if (!got) return got.error();
      // A read of zero bytes marks the end of the part. The final call with length 0 is still
      // needed, as it lets expat report elements left open.
      const bool last = *got == 0;
      const XML_Status st = XML_ParseBuffer(p, static_cast<int>(*got), last ? XML_TRUE : XML_FALSE);
      if (st == XML_STATUS_ERROR || error) return failure();
      if (last) return ok_status();
    }
  }
};

struct ManifestScan {
  Parser* parser = nullptr;
  int depth = 0;
  bool root_seen = false;
};

// The manifest is read only to check its form and to find encryption; its list of entries is not
// used.
Status scan_manifest(std::span<const std::uint8_t> bytes) {
  Parser parser;
  ManifestScan scan{&parser};
  if (parser.p == nullptr) return IoError::xml("out of memory");
  // Expat takes plain function pointers, so the handlers capture nothing and reach their state
  // through this pointer. Both the scan and the parser outlive the run.
  XML_SetUserData(parser.p, &scan);
  XML_SetElementHandler(
      parser.p,
      [](void* data, const XML_Char* name, const XML_Char**) {
        auto& s = *static_cast<ManifestScan*>(data);
        if (s.parser->error) return;
        const Name n = split(name);
        // Checked at every level, since the element sits inside the entry of the file it
        // describes.
        if (is_ns(n, kManifest) && n.local == "encryption-data") {
          return s.parser->fail(IoError::invalid("encrypted ODS files are not supported"));
        }
        if (s.depth == 0) {
          if (!is_ns(n, kManifest) || n.local != "manifest" || s.root_seen) {
            return s.parser->fail(xml_error("expected one manifest:manifest root"));
          }
          s.root_seen = true;
        }
        if (s.depth + 1 > static_cast<int>(kMaxDepth)) {
          return s.parser->fail(xml_error("manifest nested too deeply"));
        }
        ++s.depth;
      },
      [](void* data, const XML_Char*) {
        auto& s = *static_cast<ManifestScan*>(data);
        if (s.parser->error) return;
        if (s.depth == 0) return s.parser->fail(xml_error("unexpected manifest closing element"));
        --s.depth;
      });
  XML_SetStartDoctypeDeclHandler(
      parser.p, [](void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        static_cast<ManifestScan*>(data)->parser->fail(xml_error("DOCTYPE is not supported"));
      });
  if (auto s = parser.run(bytes); !s) return s;
  if (scan.depth != 0 || !scan.root_seen) return xml_error("incomplete manifest");
  return ok_status();
}

struct ContentScan {
  Parser* parser = nullptr;
  Import* import = nullptr;
  bool root_seen = false;
};

// Connects expat to Import: each handler forwards its event, and a failed status stops the parser
// through fail.
Status scan_content(package::PartReader& content, Import& import) {
  Parser parser;
  ContentScan scan{&parser, &import};
  if (parser.p == nullptr) return IoError::xml("out of memory");
  XML_SetUserData(parser.p, &scan);
  XML_SetElementHandler(
      parser.p,
      [](void* data, const XML_Char* name, const XML_Char** attrs) {
        auto& s = *static_cast<ContentScan*>(data);
        if (s.parser->error) return;
        // Tested before the element is pushed, so 256 open elements are allowed and the next one
        // is refused.
        if (s.import->depth() >= kMaxDepth)
          return s.parser->fail(xml_error("XML nested too deeply"));
        if (s.import->depth() == 0) {
          if (tag(name) != Tag::Document || s.root_seen) {
            return s.parser->fail(xml_error("expected one office:document-content root"));
          }
          s.root_seen = true;
        }
        if (auto st = s.import->start(name, attrs); !st) s.parser->fail(st.error());
      },
      [](void* data, const XML_Char*) {
        auto& s = *static_cast<ContentScan*>(data);
        if (s.parser->error) return;
        if (auto st = s.import->end(); !st) s.parser->fail(st.error());
      });
  XML_SetCharacterDataHandler(parser.p, [](void* data, const XML_Char* text, int len) {
    auto& s = *static_cast<ContentScan*>(data);
    if (s.parser->error) return;
    // The text is not null-terminated, so its length has to be passed along.
    if (auto st = s.import->append(std::string_view(text, static_cast<std::size_t>(len))); !st) {
      s.parser->fail(st.error());
    }
  });
  XML_SetStartDoctypeDeclHandler(
      parser.p, [](void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        static_cast<ContentScan*>(data)->parser->fail(xml_error("DOCTYPE is not supported"));
      });
  if (auto s = parser.run(content); !s) return s;
  // Well-formed XML is not enough: a document whose body holds something other than a spreadsheet
  // parses to the end and is refused here.
  if (!scan.root_seen || import.depth() != 0 || !import.spreadsheet_seen()) {
    return xml_error("incomplete ODS document");
  }
  return ok_status();
}

}  // namespace

Result<read::ReadResult> read_ods(std::span<const std::uint8_t> bytes) {
  auto pkg = package::Package::open(bytes);
  if (!pkg) return pkg.error();
  if (!has_mimetype(bytes)) return IoError::invalid("missing or invalid ODS mimetype");
  auto manifest = pkg->read_limited("META-INF/manifest.xml", kPartLimit);
  if (!manifest) return manifest.error();
  // An absent manifest is accepted. One that is present is scanned before the content, so an
  // encrypted file is reported as such and not as broken XML.
  if (*manifest) {
    if (auto s = scan_manifest(**manifest); !s) return s.error();
  }
  auto content = pkg->open_limited("content.xml", kPartLimit);
  if (!content) return content.error();
  if (!*content) return IoError::invalid("ODS content.xml is missing");
  Import import;
  if (auto s = scan_content(**content, import); !s) return s.error();
  // An office:spreadsheet element without tables gets this far and is refused, so a successful
  // result has at least one sheet.
  if (import.workbook().sheets.empty()) return IoError::invalid("ODS contains no worksheets");
  return read::ReadResult{std::move(import.workbook()), import.report().take(), {}, {}, {}};
}

}  // namespace cellwright_xlsx::ods
