// The data-only import of a binary workbook: one forward pass over the record stream of each
// part, every count and length bounded before anything is taken from it.
#include <cmath>
#include <cstring>
#include <memory>

#include "cellwright_model/workbook.h"
#include "cellwright_xlsx/xlsb.h"
#include "plv_base/utf8.h"

namespace cellwright_xlsx::xlsb {

namespace {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_core::value::CellError;
using cellwright_core::value::Value;
using cellwright_model::sheet::Sheet;
using cellwright_model::workbook::Workbook;

// Upper bound handed to read_limited for each part, so a small compressed part cannot unpack to an
// unlimited size.
constexpr std::uint64_t kPartLimit = 536870912;
// Applies to each part separately, and skipped records count as well.
constexpr std::uint64_t kMaxRecords = 5000000;
constexpr std::size_t kMaxBlocks = 64;
constexpr std::size_t kMaxSheets = 1024;
constexpr std::uint32_t kMaxUniqueStrings = 1000000;
// Applies to the whole import: one Budget passes through all sheets. Blank cells are not counted.
constexpr std::uint64_t kMaxCells = 1000000;
constexpr std::uint64_t kMaxText = 67108864;
constexpr std::size_t kMaxMerges = 100000;

// Added to the report before any part is parsed, so each successful import carries it. Change it
// when the import starts to keep more than saved values.
constexpr std::string_view kDataOnly =
    "XLSB data-only import: formulas become their saved results and will not recalculate. "
    "Formatting, charts, images, macros and other features are not imported; dates, currency "
    "and percentages may display as numbers. Save a new .xlsx file; XLSB saving is not "
    "supported.";
constexpr std::string_view kBlocksSkipped =
    "Unsupported XLSB future-record and alternate-content blocks were skipped.";

// Puts the format's name in front, so callers pass only the detail. Breaches of a size limit
// mostly use too_large instead, which sets them apart from malformed input.
IoError invalid(std::string m) { return IoError::invalid("XLSB: " + std::move(m)); }

// Forward-only reads of little-endian fields.
class Bytes {
 public:
  // Holds a view and owns nothing, so the buffer behind it must outlive the reader and the spans
  // it hands out.
  explicit Bytes(std::span<const std::uint8_t> b) : b_(b) {}
  std::size_t left() const { return b_.size(); }
  bool empty() const { return b_.empty(); }

  // The other reads go through here, so this one comparison guards them all. A failed read leaves
  // the position unchanged. Taking 0 bytes succeeds, even at the end.
  Result<std::span<const std::uint8_t>> take(std::size_t n) {
    if (n > b_.size()) return invalid("truncated record or string");
    auto out = b_.first(n);
    b_ = b_.subspan(n);
    return out;
  }
  Result<std::uint8_t> u8() {
    auto t = take(1);
    if (!t) return t.error();
    return (*t)[0];
  }
  Result<std::uint16_t> u16() {
    auto t = take(2);
    if (!t) return t.error();
    return static_cast<std::uint16_t>((*t)[0] | (*t)[1] << 8);
  }
  Result<std::uint32_t> u32() {
    auto t = take(4);
    if (!t) return t.error();
    const auto& p = *t;
    // Each byte is widened to 32 bits before the shift, so a top byte of 0x80 or more does not run
    // into the sign bit of int.
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
  }
  Result<double> f64() {
    auto t = take(8);
    if (!t) return t.error();
    std::uint64_t bits = 0;
    // Builds the number from the last byte down, which gives the same result on machines of either
    // byte order. NaN and infinity pass through, so callers test for them.
    for (int i = 7; i >= 0; --i) bits = bits << 8 | (*t)[static_cast<std::size_t>(i)];
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  // A UTF-16LE string with a u32 count; none for the null count when `nullable`.
  Result<std::optional<std::string>> string(std::uint32_t max, bool nullable) {
    auto c = u32();
    if (!c) return c.error();
    // The null marker is tested before the limit. Without nullable, the same count falls through
    // to the next test and is refused as too long.
    if (nullable && *c == 0xFFFFFFFFu) return std::optional<std::string>();
    // The limit counts UTF-16 units, not characters or bytes. Checking it first also bounds the
    // reserve below.
    if (*c > max) return IoError::too_large("XLSB string length exceeds its limit");
    auto raw = take(std::size_t{*c} * 2);
    if (!raw) return raw.error();
    std::string out;
    out.reserve(*c);
    const auto& p = *raw;
    for (std::size_t i = 0; i < p.size(); i += 2) {
      char32_t u = static_cast<char32_t>(p[i] | p[i + 1] << 8);
      if (u >= 0xD800 && u <= 0xDBFF) {
        // A high surrogate needs a whole second unit after it; a string that ends on one is
        // refused and not repaired.
        if (i + 3 >= p.size()) return invalid("invalid UTF-16 string");
        const char32_t lo = static_cast<char32_t>(p[i + 2] | p[i + 3] << 8);
        if (lo < 0xDC00 || lo > 0xDFFF) return invalid("invalid UTF-16 string");
        // Joins the two halves: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
        // extra step of i then passes the second half.
        u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
        i += 2;
      } else if (u >= 0xDC00 && u <= 0xDFFF) {
        // A low surrogate that belongs to a pair was consumed above, so one that arrives here
        // stands alone.
        return invalid("invalid UTF-16 string");
      }
      plv_base::utf8::append(out, u);
    }
    return std::optional<std::string>(std::move(out));
  }
  Result<std::string> text(std::uint32_t max) {
    auto s = string(max, false);
    if (!s) return s.error();
    // The double dereference holds because a string that is not nullable returns either an error
    // or a value.
    return std::move(**s);
  }
  // Called after a record's known fields, so a payload longer than expected is an error and not
  // silently ignored.
  Status finish() const {
    if (!b_.empty()) return invalid("unexpected bytes after record payload");
    return ok_status();
  }

 private:
  std::span<const std::uint8_t> b_;
};

// Running totals for one import, shared by the string table and all sheets. Limits kept per part
// would let many parts add up to far more.
struct Budget {
  std::uint64_t cells = 0;
  std::uint64_t text = 0;
  Status add_text(std::uint64_t n) {
    // If the sum wraps around, the total is pinned to the largest value, so the test below still
    // refuses it. Exactly 64 MiB is accepted.
    text = text + n < text ? UINT64_MAX : text + n;
    if (text > kMaxText) return IoError::too_large("XLSB decoded text exceeds 64 MiB");
    return ok_status();
  }
};

// The payload points into the part's buffer and is valid only as long as that buffer.
struct Record {
  std::uint16_t type = 0;
  std::span<const std::uint8_t> payload;
};

// Splits a part into records and hides extension blocks from the parsers. The parsers call first
// for the begin record, next for the body and end for the closing record, which makes sure the
// whole part was read.
class Records {
 public:
  Records(std::span<const std::uint8_t> part, ReadReport& report) : in_(part), report_(report) {}

  // The next record outside extension blocks, or none at the end of the part.
  Result<std::optional<Record>> next() {
    while (!in_.empty()) {
      // Counted before the record is read and before blocks are skipped, so a part made of empty
      // or skipped records still reaches the limit.
      if (++count_ > kMaxRecords) return IoError::too_large("XLSB part contains too many records");
      auto b0 = in_.u8();
      if (!b0) return b0.error();
      std::uint16_t type = *b0;
      // A set high bit means a second byte follows, each giving seven bits. Bytes 9F 01 give 0x1F
      // + (1 << 7) = 159. A second byte that adds nothing is refused, so a type cannot have two
      // spellings.
      if (*b0 & 0x80) {
        auto b1 = in_.u8();
        if (!b1) return b1.error();
        if ((*b1 & 0x7F) == 0) return invalid("invalid two-byte record type");
        type = static_cast<std::uint16_t>((*b0 & 0x7F) | (*b1 & 0x7F) << 7);
      }
      // The size comes in groups of seven bits, lowest first, over at most four bytes. AC 02 gives
      // 44 + (2 << 7) = 300. take then compares the size with the bytes that are left.
      std::uint32_t size = 0;
      for (int i = 0; i < 4; ++i) {
        auto b = in_.u8();
        if (!b) return b.error();
        size |= std::uint32_t{static_cast<std::uint8_t>(*b & 0x7F)} << (7 * i);
        if ((*b & 0x80) == 0) break;
      }
      auto payload = in_.take(size);
      if (!payload) return payload.error();
      // Types 35 and 37 open a block. The fields in their payload are checked for shape but not
      // used, because the content is skipped whatever version it names.
      if (type == 35 || type == 37) {
        Bytes p(*payload);
        if (type == 35) {
          auto v = p.take(4);
          if (!v) return v.error();
        } else {
          auto n = p.u16();
          if (!n) return n.error();
          if (*n == 0) return invalid("empty alternate-content version list");
          auto v = p.take(std::size_t{*n} * 4);
          if (!v) return v.error();
        }
        if (auto f = p.finish(); !f) return f.error();
        if (blocks_.size() >= kMaxBlocks) return invalid("extension blocks nested too deeply");
        // The matching end type is the begin type plus one, so the stack holds the end records
        // still expected: 36 for 35, and 38 for 37.
        blocks_.push_back(static_cast<std::uint16_t>(type + 1));
        report_.warn(kBlocksSkipped);
        continue;
      }
      if (type == 36 || type == 38) {
        // Blocks must close in reverse order of opening. An end without a begin, one of the wrong
        // kind or one with a payload makes the part invalid.
        if (blocks_.empty() || blocks_.back() != type || !payload->empty()) {
          return invalid("mismatched extension block end");
        }
        blocks_.pop_back();
        continue;
      }
      // Records inside a block are dropped here, after the begin and end tests above, so that
      // nested blocks are still tracked.
      if (!blocks_.empty()) continue;
      return std::optional<Record>(Record{type, *payload});
    }
    // Without this check, a block left open would hide the rest of the part and the loss would
    // pass as a normal end.
    if (!blocks_.empty()) return invalid("unterminated extension block");
    return std::optional<Record>();
  }

  // Requires a part to open with the given type and an empty payload. The shared-string part does
  // its own check because its begin record carries counts.
  Status first(std::uint16_t type) {
    auto r = next();
    if (!r) return r.error();
    if (!*r || (*r)->type != type || !(*r)->payload.empty()) {
      return invalid("missing part begin record");
    }
    return ok_status();
  }

  // The caller passes the payload size of the end record it has just read, which must be 0.
  // Extension blocks after the end are still skipped by next; other records are errors.
  Status end(std::size_t payload_length) {
    if (payload_length != 0) return invalid("records after part end");
    auto r = next();
    if (!r) return r.error();
    if (*r) return invalid("records after part end");
    return ok_status();
  }

 private:
  Bytes in_;
  ReadReport& report_;
  std::vector<std::uint16_t> blocks_;
  std::uint64_t count_ = 0;
};

struct SheetInfo {
  std::string name;
  // No value means the stored id was null, which read_xlsb accepts only for a sheet whose
  // visibility is 2.
  std::optional<std::string> rel_id;
  // 0 is visible, 1 hidden and 2 very hidden. workbook_part refuses higher values, so later code
  // need not test for them.
  std::uint32_t visibility = 0;
};

Status empty_payload(const Record& r) { return Bytes(r.payload).finish(); }

// Collects the sheet list in file order and sets the workbook's date system. Sheets are not opened
// here; read_xlsb follows their relationship ids later.
Result<std::vector<SheetInfo>> workbook_part(std::span<const std::uint8_t> bytes, Workbook& wb,
                                             ReadReport& report) {
  Records records(bytes, report);
  if (auto s = records.first(131); !s) return s.error();
  std::vector<SheetInfo> sheets;
  // The two flags make the list open once and close once, with sheets allowed only in between.
  // Neither is reset, so a second list is refused.
  bool opened = false;
  bool closed = false;
  while (true) {
    auto next = records.next();
    if (!next) return next.error();
    if (!*next) return invalid("missing workbook end record");
    const Record& r = **next;
    switch (r.type) {
      case 143:
        if (opened) return invalid("duplicate worksheet list");
        if (auto s = empty_payload(r); !s) return s.error();
        opened = true;
        break;
      case 144:
        if (!opened || closed) return invalid("unexpected worksheet list end");
        if (auto s = empty_payload(r); !s) return s.error();
        closed = true;
        break;
      case 156: {
        if (!opened || closed) return invalid("worksheet outside the worksheet list");
        if (sheets.size() >= kMaxSheets) return IoError::too_large("XLSB exceeds 1024 sheets");
        Bytes p(r.payload);
        auto vis = p.u32();
        if (!vis) return vis.error();
        if (*vis > 2) return invalid("invalid sheet visibility");
        auto id = p.u32();
        if (!id) return id.error();
        // The id is checked for range but not stored, because sheets are found through their
        // relationship.
        if (*id < 1 || *id > 65535) return invalid("invalid worksheet ID");
        auto rel = p.string(255, true);
        if (!rel) return rel.error();
        auto name = p.text(31);
        if (!name) return name.error();
        if (auto s = p.finish(); !s) return s.error();
        sheets.push_back({std::move(*name), std::move(*rel), *vis});
        break;
      }
      case 153: {
        Bytes p(r.payload);
        auto flags = p.u32();
        if (!flags) return flags.error();
        auto theme = p.u32();
        if (!theme) return theme.error();
        auto code = p.text(31);
        if (!code) return code.error();
        if (auto s = p.finish(); !s) return s.error();
        // Bit 0 selects the 1904 date system. The other flags and the two fields after them are
        // read only to check the record's shape.
        wb.date_system = (*flags & 1) != 0 ? cellwright_core::date::DateSystem::D1904
                                           : cellwright_core::date::DateSystem::D1900;
        break;
      }
      case 132:
        if (!opened || !closed) return invalid("incomplete worksheet list");
        if (auto s = records.end(r.payload.size()); !s) return s.error();
        // The normal way out: the list is closed and nothing follows the end record.
        return sheets;
      // Other workbook records are passed over without error, as their contents are not imported.
      default:
        break;
    }
  }
}

// A RichStr: only its text is kept.
Result<std::string> rich_string(Bytes& p) {
  auto flags = p.u8();
  if (!flags) return flags.error();
  auto text = p.text(32767);
  if (!text) return text.error();
  // Formatting runs take 4 bytes each and are skipped. They must still be stepped over, because
  // phonetic data or the fields of a formula cell may follow.
  if (*flags & 1) {
    auto runs = p.u32();
    if (!runs) return runs.error();
    if (*runs > 32767) return invalid("too many rich-text runs");
    if (auto t = p.take(std::size_t{*runs} * 4); !t) return t.error();
  }
  if (*flags & 2) {
    auto phonetic = p.text(32767);
    if (!phonetic) return phonetic.error();
    auto runs = p.u32();
    if (!runs) return runs.error();
    if (*runs > 32767) return invalid("too many phonetic runs");
    if (auto t = p.take(std::size_t{*runs} * 10); !t) return t.error();
    (void)p.take(p.left());  // whatever follows the phonetic runs is not read
  }
  return std::move(*text);
}

using Shared = std::vector<std::shared_ptr<const std::string>>;

// Reads the string table in order, since cells refer to it by position. Each string is held by a
// shared pointer, so cells can use it without another charge to the text budget.
Result<Shared> shared_strings(std::span<const std::uint8_t> bytes, Budget& budget,
                              ReadReport& report) {
  Records records(bytes, report);
  auto first = records.next();
  if (!first) return first.error();
  if (!*first || (*first)->type != 159) return invalid("missing shared-string begin record");
  Bytes head((*first)->payload);
  auto total = head.u32();
  if (!total) return total.error();
  auto unique = head.u32();
  if (!unique) return unique.error();
  if (auto s = head.finish(); !s) return s.error();
  // Each distinct string is used at least once, so unique may not exceed total. The test also caps
  // the reserve below, which would otherwise trust a number from the file.
  if (*unique > *total || *unique > kMaxUniqueStrings) {
    return IoError::too_large("invalid or oversized shared-string count");
  }
  Shared out;
  out.reserve(*unique);
  while (true) {
    auto next = records.next();
    if (!next) return next.error();
    if (!*next) return invalid("missing shared-string end record");
    const Record& r = **next;
    if (r.type == 19) {
      // Stops as soon as one item too many arrives; too few are noticed at the end record. Between
      // them the table has exactly the declared size.
      if (out.size() >= *unique) return invalid("too many shared-string items");
      Bytes p(r.payload);
      auto text = rich_string(p);
      if (!text) return text.error();
      if (auto s = p.finish(); !s) return s.error();
      if (auto s = budget.add_text(text->size()); !s) return s.error();
      out.push_back(std::make_shared<const std::string>(std::move(*text)));
    } else if (r.type == 160) {
      if (auto s = records.end(r.payload.size()); !s) return s.error();
      if (out.size() != *unique) return invalid("shared-string count does not match records");
      return out;
    } else {
      // This part is stricter than the workbook and sheet parts: a record that is not an item or
      // the end is refused, not skipped.
      return invalid("unexpected shared-string record");
    }
  }
}

// Maps the stored byte to the model's error. An unknown byte fails the import, so a cell does not
// show a wrong error.
Result<CellError> error_code(std::uint8_t code) {
  switch (code) {
    case 0x00:
      return CellError::Null;
    case 0x07:
      return CellError::Div0;
    case 0x0F:
      return CellError::Value;
    case 0x17:
      return CellError::Ref;
    case 0x1D:
      return CellError::Name;
    case 0x24:
      return CellError::Num;
    case 0x2A:
      return CellError::NA;
    case 0x2B:
      return CellError::GettingData;
    default:
      return invalid("unknown cell error code");
  }
}

// The value of one cell record, after its column and style fields; none for a blank cell.
Result<std::optional<Value>> cell_value(std::uint16_t type, Bytes& p, const Shared& strings,
                                        Budget& budget) {
  switch (type) {
    case 1:
      // A blank cell has a style but no value. No value here tells worksheet to store nothing,
      // which is different from an empty text.
      return std::optional<Value>();
    case 2: {
      auto rk = p.u32();
      if (!rk) return rk.error();
      double d;
      // Bit 1 marks a signed integer in the upper 30 bits, and bit 0 a division by 100. 49383 is
      // 12345 * 4 + 3, so both bits are set and the result is 123.45.
      if (*rk & 2) {
        d = static_cast<double>(static_cast<std::int32_t>(*rk) >> 2);
      } else {
        // Without bit 1, the upper 30 bits are the top of a double and the rest is zero.
        // 0x3FF00000 becomes 0x3FF0000000000000, which is 1.0.
        const std::uint64_t bits = std::uint64_t{*rk & 0xFFFFFFFCu} << 32;
        std::memcpy(&d, &bits, sizeof d);
      }
      if (*rk & 1) d /= 100;
      if (!std::isfinite(d)) return invalid("nonfinite RK number");
      return std::optional<Value>(Value::number(d));
    }
    // Types 8 to 11 are formula cells that begin with the saved result, so each shares a case with
    // the plain type of the same kind. worksheet reads the formula bytes that follow.
    case 3:
    case 11: {
      auto code = p.u8();
      if (!code) return code.error();
      auto e = error_code(*code);
      if (!e) return e.error();
      return std::optional<Value>(Value::error(*e));
    }
    case 4:
    case 10: {
      auto b = p.u8();
      if (!b) return b.error();
      if (*b > 1) return invalid("invalid boolean value");
      return std::optional<Value>(Value::boolean(*b == 1));
    }
    case 5:
    case 9: {
      auto d = p.f64();
      if (!d) return d.error();
      if (!std::isfinite(*d)) return invalid("nonfinite numeric value");
      return std::optional<Value>(Value::number(*d));
    }
    case 6:
    case 8: {
      auto t = p.text(32767);
      if (!t) return t.error();
      // Text stored inside a cell is charged by its UTF-8 size, once for each cell that holds it.
      if (auto s = budget.add_text(t->size()); !s) return s.error();
      return std::optional<Value>(Value::text(std::move(*t)));
    }
    case 7: {
      auto i = p.u32();
      if (!i) return i.error();
      // An empty table refuses each index, so a sheet that uses shared strings fails when the
      // workbook has no such part.
      if (*i >= strings.size()) return invalid("shared-string index is out of bounds");
      return std::optional<Value>(Value::text(strings[*i]));
    }
    default: {  // 62, a rich string
      auto t = rich_string(p);
      if (!t) return t.error();
      if (auto s = budget.add_text(t->size()); !s) return s.error();
      return std::optional<Value>(Value::text(std::move(*t)));
    }
  }
}

// Decides what reaches cell_value, whose default case treats anything outside 1 to 10 and 11 as
// type 62. Widening this test needs a new case there.
bool is_cell_record(std::uint16_t t) { return (t >= 1 && t <= 11) || t == 62; }

// Reads one sheet as a small state machine: the data section opens once, holds rows in rising
// order with cells in rising columns, and closes before the sheet ends. Merges may come before or
// after that section.
Result<Sheet> worksheet(std::span<const std::uint8_t> bytes, const std::string& name,
                        const Shared& strings, Budget& budget, ReadReport& report) {
  Sheet sheet(name);
  Records records(bytes, report);
  if (auto s = records.first(129); !s) return s.error();
  bool data_opened = false;
  bool data_closed = false;
  std::optional<std::uint32_t> row;
  // The previous cell's column in the current row; none before the row's first cell.
  std::uint32_t prev_col = 0;
  bool has_prev_col = false;
  while (true) {
    auto next = records.next();
    if (!next) return next.error();
    if (!*next) return invalid("missing worksheet end record");
    const Record& r = **next;
    const bool in_data = data_opened && !data_closed;
    if (r.type == 145) {
      if (data_opened) return invalid("duplicate worksheet data");
      if (auto s = empty_payload(r); !s) return s.error();
      data_opened = true;
    } else if (r.type == 146) {
      if (!in_data) return invalid("unexpected worksheet data end");
      if (auto s = empty_payload(r); !s) return s.error();
      data_closed = true;
    } else if (r.type == 0) {
      if (!in_data) return invalid("row outside worksheet data");
      Bytes p(r.payload);
      auto at = p.u32();
      if (!at) return at.error();
      // Rows must strictly increase, so a repeated row is refused as well. No cell can then be
      // written twice, as columns follow the same rule.
      if (*at > cellwright_core::addr::kMaxRow || (row && *at <= *row)) {
        return invalid("row is out of bounds or unordered");
      }
      // Nine bytes of row settings are skipped. With the row number and span count, a row without
      // spans takes 17 bytes; two spans add 16 more.
      if (auto t = p.take(9); !t) return t.error();
      auto spans = p.u32();
      if (!spans) return spans.error();
      if (*spans > 16) return invalid("too many row spans");
      if (auto t = p.take(std::size_t{*spans} * 8); !t) return t.error();
      if (auto s = p.finish(); !s) return s.error();
      row = *at;
      // Column order starts afresh in each row. Without this reset, a row that begins left of the
      // previous row's last cell would be refused.
      has_prev_col = false;
    } else if (is_cell_record(r.type)) {
      if (!in_data) return invalid("cell outside worksheet data");
      if (!row) return invalid("cell before row header");
      Bytes p(r.payload);
      auto col = p.u32();
      if (!col) return col.error();
      if (*col > cellwright_core::addr::kMaxCol || (has_prev_col && *col <= prev_col)) {
        return invalid("column is out of bounds or unordered");
      }
      // The style field is read to reach the value behind it and then dropped.
      if (auto t = p.u32(); !t) return t.error();
      auto value = cell_value(r.type, p, strings, budget);
      if (!value) return value.error();
      // Formula cells carry two bytes of flags, a length with the formula tokens, and a second
      // length with extra data. All of it is skipped, leaving the saved result as the cell's
      // value.
      if (r.type >= 8 && r.type <= 11) {
        if (auto t = p.take(2); !t) return t.error();
        auto len = p.u32();
        if (!len) return len.error();
        if (*len < 1 || *len > 16384) return invalid("invalid formula token length");
        if (auto t = p.take(*len); !t) return t.error();
        auto extra = p.u32();
        if (!extra) return extra.error();
        // The extra length has no limit of its own; take refuses it if it runs past the record.
        if (auto t = p.take(*extra); !t) return t.error();
      }
      if (auto s = p.finish(); !s) return s.error();
      if (*value) {
        if (++budget.cells > kMaxCells) {
          return IoError::too_large("XLSB exceeds 1 million imported cells");
        }
        // Reached only for cells with a value, so blanks take no space in the sheet and none of
        // the cell budget.
        sheet.cells.set(*row, *col, cellwright_model::cell::Cell(std::move(**value)));
      }
      // Blank cells move the column on too, so the order rule covers all cell records of the row.
      prev_col = *col;
      has_prev_col = true;
    } else if (r.type == 176) {
      if (in_data) return invalid("merge inside worksheet data");
      Bytes p(r.payload);
      std::uint32_t v[4];
      for (auto& x : v) {
        auto u = p.u32();
        if (!u) return u.error();
        x = *u;
      }
      if (auto s = p.finish(); !s) return s.error();
      // The file stores both rows before both columns, while CellRef takes a row and a column, so
      // the values are paired again below.
      const auto [r1, r2, c1, c2] = v;
      // Testing the far corner is enough: the near one may not exceed it, so it is within the grid
      // too. A bad merge costs a warning, not the import, because no cell value depends on it.
      if (c2 > cellwright_core::addr::kMaxCol || r2 > cellwright_core::addr::kMaxRow || r1 > r2 ||
          c1 > c2) {
        report.warn("Invalid XLSB merged ranges were skipped.");
      } else {
        if (sheet.merges.size() >= kMaxMerges) {
          return IoError::too_large("XLSB exceeds 100000 merges");
        }
        sheet.merges.push_back(RangeRef(CellRef(r1, c1), CellRef(r2, c2)));
      }
    } else if (r.type == 130) {
      // A sheet must have had a data section, even an empty one. Record types not named in this
      // chain are passed over without error.
      if (!data_opened || !data_closed) return invalid("incomplete worksheet data");
      if (auto s = records.end(r.payload.size()); !s) return s.error();
      return sheet;
    }
  }
}

// Reads a part that has to exist and tells a missing part from a failed read. The returned span
// points into keep, so the caller must hold keep unchanged while parsing.
Result<std::span<const std::uint8_t>> required(package::Package& pkg, const std::string& part,
                                               package::Bytes& keep) {
  auto bytes = pkg.read_limited(part, kPartLimit);
  if (!bytes) return bytes.error();
  if (!*bytes) return invalid("missing part " + part);
  keep = std::move(**bytes);
  return std::span<const std::uint8_t>(keep);
}

}  // namespace

// Goes from the package relationships to the workbook part, then to the shared strings and then to
// each sheet in list order. Strings come before sheets because cells refer to them by index. The
// first error ends the import, and no partial workbook is returned.
Result<read::ReadResult> read_xlsb(std::span<const std::uint8_t> bytes) {
  auto pkg = package::Package::open(bytes);
  if (!pkg) return pkg.error();
  auto types = content_types(*pkg);
  if (!types) return types.error();
  auto rels = relationships(*pkg, "");
  if (!rels) return rels.error();
  const package::Rel* doc = nullptr;
  for (const auto& r : *rels) {
    if (r.type != "officeDocument") continue;
    // A second workbook relationship is refused instead of taking the first, since nothing says
    // which one is meant.
    if (doc != nullptr) return invalid("expected one workbook relationship");
    doc = &r;
  }
  if (doc == nullptr) return invalid("expected one workbook relationship");
  if (doc->external) return invalid("external workbook relationship");
  const std::string book_part = doc->target;
  if (auto s = check_type(*types, book_part, "application/vnd.ms-excel.main"); !s) return s.error();
  package::Bytes book_bytes;
  auto book = required(*pkg, book_part, book_bytes);
  if (!book) return book.error();

  Workbook wb;
  // Starts with no sheets, so the list holds imported ones only and the test for an empty result
  // works.
  wb.sheets.clear();
  ReadReport report;
  report.warn(kDataOnly);
  Budget budget;
  auto infos = workbook_part(*book, wb, report);
  if (!infos) return infos.error();
  auto book_rels = relationships(*pkg, book_part);
  if (!book_rels) return book_rels.error();

  Shared strings;
  const package::Rel* sst = nullptr;
  for (const auto& r : *book_rels) {
    if (r.type != "sharedStrings") continue;
    if (sst != nullptr) return invalid("multiple shared-string relationships");
    sst = &r;
  }
  // The string part is optional: without one the table stays empty, which suits a workbook whose
  // cells hold no shared strings.
  if (sst != nullptr) {
    if (sst->external) return invalid("external shared-string relationship");
    if (auto s = check_type(*types, sst->target, "application/vnd.ms-excel.sharedStrings"); !s) {
      return s.error();
    }
    package::Bytes keep;
    auto part = required(*pkg, sst->target, keep);
    if (!part) return part.error();
    auto parsed = shared_strings(*part, budget, report);
    if (!parsed) return parsed.error();
    strings = std::move(*parsed);
  }

  for (const SheetInfo& info : *infos) {
    if (!info.rel_id) {
      // A missing relationship is accepted only for a very hidden sheet, which is skipped with a
      // warning. For other sheets it would mean lost data, so the import fails.
      if (info.visibility == 2) {
        report.warn("XLSB module sheets were skipped.");
        continue;
      }
      return invalid("worksheet relationship is null");
    }
    const package::Rel* rel = nullptr;
    for (const auto& r : *book_rels) {
      if (r.id == *info.rel_id) {
        rel = &r;
        break;
      }
    }
    if (rel == nullptr) return invalid("worksheet relationship is missing");
    if (rel->external) return invalid("external sheet relationship");
    if (rel->type == "worksheet") {
      if (auto s = check_type(*types, rel->target, "application/vnd.ms-excel.worksheet"); !s) {
        return s.error();
      }
      // The name is tested against the workbook built so far, before the part is read, so a
      // refused name costs no parsing.
      if (auto m = wb.check_sheet_name(info.name, std::nullopt); !m) return invalid(m.error());
      package::Bytes keep;
      auto part = required(*pkg, rel->target, keep);
      if (!part) return part.error();
      auto sheet = worksheet(*part, info.name, strings, budget, report);
      if (!sheet) return sheet.error();
      using cellwright_model::sheet::Visibility;
      sheet->visibility = info.visibility == 0   ? Visibility::Visible
                          : info.visibility == 1 ? Visibility::Hidden
                                                 : Visibility::VeryHidden;
      wb.sheets.push_back(std::make_shared<Sheet>(std::move(*sheet)));
    } else if (rel->type == "chartsheet" || rel->type == "dialogsheet" ||
               rel->type == "xlMacrosheet" || rel->type == "xlIntlMacrosheet") {
      // Known kinds of sheet that hold no ordinary cells are skipped, while an unknown kind fails
      // below. Skipped sheets can shift the position of those after them.
      report.warn("XLSB non-worksheet sheets were skipped.");
    } else {
      return invalid("unknown sheet relationship type");
    }
  }
  // A workbook in which each sheet was skipped is an error, not an empty result.
  if (wb.sheets.empty()) return invalid("no supported worksheets");
  // Picks the first visible sheet. If none is visible, index 0 stays, which is valid because the
  // list is not empty.
  wb.active_sheet = 0;
  for (std::size_t i = 0; i < wb.sheets.size(); ++i) {
    if (wb.sheets[i]->visibility == cellwright_model::sheet::Visibility::Visible) {
      wb.active_sheet = i;
      break;
    }
  }
  return read::ReadResult{std::move(wb), report.take(), {}, {}, {}};
}

}  // namespace cellwright_xlsx::xlsb
