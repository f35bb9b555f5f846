/*
 * Turns the text Excel's script sends back into a list of workbooks with their paths, link state
 * and range contents. Records are separated by \x1e and their fields by \x1f, and the first field
 * is a tag that decides how the rest is read. Order matters: orient, area and gone records apply
 * to the most recent book record. Cells wait in a pending list, because the size of the grid is
 * known only after the last one, and close then builds it. An err record or an unknown tag ends
 * the parse with a message and no workbooks.
 */
#include <algorithm>
#include <charconv>
#include <cmath>

#include "plv_base/ascii.h"
#include "plv_base/utf8.h"
#include "plv_pptx_mac_helper/excel.h"

namespace plv_pptx_mac_helper::excel {

namespace {

namespace a1 = plv_pptx_excel_link::a1;
namespace lk = plv_pptx_excel_link::link;
using plv_pptx_excel_link::range::RangeData;
using plv_pptx_excel_link::range::XValue;

// The pieces are views into s, which must outlive them. There is at least one piece even for "",
// so callers may read the first without a check; "a~~b" gives three, the middle one empty.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = s.find(sep, start);
    out.push_back(s.substr(start, at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

// "+" and decimal digits, at least 1, within 32 bits.
std::optional<std::uint32_t> index_field(std::string_view f) {
  if (!f.empty() && f.front() == '+') f.remove_prefix(1);
  if (f.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : f) {
    if (!plv_base::ascii::is_digit(c)) return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
    // Tested after each digit, so v is at most 4294967295 before the next multiplication and can't
    // overflow 64 bits however long the field is.
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  // Refusing 0 keeps the step to zero-based indexes in cell_record from wrapping round.
  if (v < 1) return std::nullopt;
  return static_cast<std::uint32_t>(v);
}

// Excel's error values as AppleScript hands them over: the numbers of #NULL!, #DIV/0!,
// #VALUE!, #REF!, #NAME?, #NUM! and #N/A.
bool is_error_code(double v) {
  for (double code : {-2146826288.0, -2146826281.0, -2146826273.0, -2146826265.0, -2146826259.0,
                      -2146826252.0, -2146826246.0})
    if (v == code) return true;
  return false;
}

// The script writes numbers with the locale's decimal comma at times, and a value too
// precise for one AppleScript real as parts joined by "~".
XValue number_value(std::string_view text) {
  // Works on a copy so that text which proves not to be a number is returned with its commas
  // intact. "1234,5~0,25" becomes 1234.5 + 0.25 = 1234.75.
  std::string t(text);
  std::replace(t.begin(), t.end(), ',', '.');
  double sum = 0;
  for (std::string_view piece : split(t, '~')) {
    double v = 0;
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
    // The whole piece must be used up: "1.234,5" turns into "1.234.5", parsing stops at the second
    // point, and the cell becomes text.
    if (piece.empty() || ec != std::errc() || end != piece.data() + piece.size())
      return XValue::of_text(std::string(text));
    sum += v;
  }
  return is_error_code(sum) ? XValue::error() : XValue::of_number(sum);
}

std::optional<PendingCell> cell_record(const std::vector<std::string_view>& f) {
  if (f.size() < 3) return std::nullopt;
  const auto row = index_field(f[1]);
  const auto col = index_field(f[2]);
  if (!row || !col) return std::nullopt;
  PendingCell cell;
  cell.row = *row - 1;
  cell.col = *col - 1;
  // A cell with no type, or one not listed here, keeps the default value but still counts towards
  // the size of the range.
  if (f.size() >= 4) {
    const std::string_view type = f[3];
    const std::string_view value = f.size() >= 5 ? f[4] : std::string_view();
    if (type == "b") {
      cell.value = XValue::of_bool(value == "1" || plv_base::ascii::iequal(value, "true"));
    } else if (type == "e") {
      cell.value = XValue::error();
    } else if (type == "n") {
      cell.value = number_value(value);
    } else if (type == "s") {
      cell.value = value.empty() ? XValue::empty() : XValue::of_text(std::string(value));
    }
  }
  if (f.size() >= 6) cell.format = std::string(f[5]);
  if (f.size() >= 7 && f[6].size() == 7 && f[6].front() == '#') {
    std::string c(f[6]);
    plv_base::ascii::lower_in_place(c);
    cell.colour = std::move(c);
  }
  return cell;
}

// Excel's replies hold at most the cells of a linked range, which a chart bounds to
// 200 × 200; a reply naming a cell far beyond that would only cost memory.
constexpr std::uint64_t kMaxCells = 1u << 20;

}  // namespace

std::string quoted(std::string_view tag) {
  std::string out = "\"";
  for (char c : tag) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      static const char* kHex = "0123456789abcdef";
      out += "\\u00";
      out += kHex[(c >> 4) & 0xF];
      out += kHex[c & 0xF];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void close(Book* book, std::vector<PendingCell>& pending) {
  if (!book || !book->area) return;
  auto* found = std::get_if<0>(&*book->area);
  if (!found) return;
  // The grid reaches to the largest row and column seen: cells at (0,0) and (2,1) give 3 × 2, and
  // positions without a record stay at their defaults.
  std::uint32_t rows = 0;
  std::uint32_t cols = 0;
  for (const auto& c : pending) {
    rows = std::max(rows, c.row + 1);
    cols = std::max(cols, c.col + 1);
  }
  // The bound in parse looks at one cell at a time. One cell in row 1048576 and another in column
  // 1048576 each pass it, yet together they span 2^40 cells, a product that needs 64 bits.
  if (static_cast<std::uint64_t>(rows) * cols > kMaxCells) {
    pending.clear();
    book->area = std::string("Excel answered more cells than a chart can take.");
    return;
  }
  RangeData data =
      RangeData::from_values(std::vector<std::vector<XValue>>(rows, std::vector<XValue>(cols)));
  // If two records name the same cell, the later one wins. An empty format is stored as "General".
  for (auto& c : pending) {
    data.values[c.row][c.col] = std::move(c.value);
    data.formats[c.row][c.col] = c.format.empty() ? "General" : std::move(c.format);
    data.colours[c.row][c.col] = std::move(c.colour);
  }
  pending.clear();
  found->second = std::move(data);
}

plv_base::Result<std::vector<Book>, std::string> parse(std::string_view reply) {
  std::vector<Book> books;
  std::vector<PendingCell> pending;
  const auto current = [&books]() -> Book* { return books.empty() ? nullptr : &books.back(); };
  for (std::string_view record : split(reply, '\x1e')) {
    // Blank records are skipped, so a trailing separator or line break does no harm.
    if (plv_base::utf8::trim_white_space(record).empty()) continue;
    const auto f = split(record, '\x1f');
    const std::string_view tag = plv_base::utf8::trim_white_space(f[0]);
    const auto field = [&f](std::size_t i) { return i < f.size() ? f[i] : std::string_view(); };
    if (tag == "ok") continue;
    if (tag == "err") return std::string(field(1));
    if (tag == "book") {
      // The previous workbook gets its cells before the new one is added, since current() then
      // points to the new one. That push may also move the vector's elements, so pointers from
      // current() must not be kept across it.
      close(current(), pending);
      Book b;
      b.path = posix(field(1));
      if (f.size() > 2 && !f[2].empty())
        b.workbook_id = lk::workbook_id_of(f[2]).value_or(std::string(f[2]));
      b.holds_link = field(3) == "1";
      books.push_back(std::move(b));
    } else if (tag == "orient") {
      if (Book* b = current()) b->orientation = lk::orientation_of(field(1));
    } else if (tag == "area") {
      close(current(), pending);
      auto parsed = a1::parse_ref(a1::quote_sheet(field(1)) + "!" + std::string(field(2)));
      if (!parsed.ok()) return std::string(field(2)) + " is not one range";
      Book* b = current();
      if (!b) return std::string("Excel answered a range without its workbook");
      // The range starts without cells; close fills it at the next book or area record or at the
      // end of the reply.
      b->area = std::pair{std::get<a1::Area>(std::move(parsed)), RangeData{}};
    } else if (tag == "gone") {
      if (Book* b = current()) b->area = std::string("The linked range was deleted in Excel.");
    } else if (tag == "v") {
      // A cell outside the bound is dropped without failing the reply: row 1048576 passes in
      // column 1 but not in column 2.
      if (auto cell = cell_record(f); cell && (static_cast<std::uint64_t>(cell->row) + 1) *
                                                      (static_cast<std::uint64_t>(cell->col) + 1) <=
                                                  kMaxCells)
        pending.push_back(std::move(*cell));
    } else {
      return "Excel answered " + quoted(tag);
    }
  }
  // No record follows the last workbook to close it, so its cells are placed here.
  close(current(), pending);
  return books;
}

// Drops the volume name and turns colons into slashes: "Macintosh HD:Users:Shared:Book.xlsx"
// becomes "/Users/Shared/Book.xlsx". Paths that start with a slash, names without a colon and web
// addresses come back unchanged.
std::string posix(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find(':') == std::string_view::npos ||
      path.find("://") != std::string_view::npos)
    return std::string(path);
  std::string rest(path.substr(path.find(':') + 1));
  std::replace(rest.begin(), rest.end(), ':', '/');
  return "/" + rest;
}

}  // namespace plv_pptx_mac_helper::excel
