/*
 * Turns the bytes of a delimited text into a workbook and writes a sheet back out as delimited
 * text in UTF-8. On reading, the quote and delimiter are settled first, by counting candidates in
 * the decoded text when no delimiter is given. One of two readers, over bytes or over code points,
 * then splits the text and passes field texts to a shared sink, which types them and stores them
 * row by row. Both readers hold the same rules for quotes and line ends, so a change to one
 * belongs in the other. Writing checks a size estimate before it starts and the real size after
 * each row.
 */
#include "cellwright_xlsx/csv.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

#include "cellwright_core/parse.h"
#include "cellwright_model/band.h"
#include "cellwright_model/cell.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/style_table.h"
#include "plv_base/ascii.h"
#include "plv_base/number_text.h"
#include "plv_base/utf8.h"

namespace cellwright_xlsx::csv {
namespace {

using cellwright_model::sheet::Sheet;
using cellwright_model::workbook::Workbook;

// Reading stops once this many records are taken, and fields past kCols in a record are dropped.
constexpr std::uint32_t kRows = 1048576;
constexpr std::uint32_t kCols = 16384;
// Delimiter detection looks no further than this many code points or kDetectLines non-blank lines,
// whichever comes first.
constexpr std::size_t kDetectChars = 65536;
constexpr int kDetectLines = 20;
constexpr char32_t kReplacement = 0xFFFD;

// Bytes 80-9F of windows-1252; the five unassigned ones map to themselves.
constexpr std::array<char16_t, 32> kWin1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string_view as_text(std::span<const std::uint8_t> b) {
  return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
}

// Appends to `out`. A code point takes at least one byte, so the byte count is enough room for the
// result.
void decode_utf8(std::span<const std::uint8_t> b, std::u32string& out) {
  out.reserve(out.size() + b.size());
  const std::string_view s = as_text(b);
  for (std::size_t i = 0; i < s.size();) {
    const plv_base::utf8::Decoded d = plv_base::utf8::decode_subpart_at(s, i);
    out.push_back(d.code);
    i += d.size;
  }
}

bool all_utf8(std::span<const std::uint8_t> b) { return plv_base::utf8::valid(as_text(b)); }

// Takes the bytes after the mark. Only whole pairs are read, so an odd last byte adds nothing.
void decode_utf16(std::span<const std::uint8_t> b, bool little, std::u32string& out) {
  const std::size_t units = b.size() / 2;
  out.reserve(units);
  auto unit = [&](std::size_t k) -> char32_t {
    const std::uint8_t x = b[2 * k], y = b[2 * k + 1];
    return little ? static_cast<char32_t>(x | (y << 8)) : static_cast<char32_t>((x << 8) | y);
  };
  for (std::size_t k = 0; k < units; ++k) {
    const char32_t u = unit(k);
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
      const char32_t v = unit(k + 1);
      if (v >= 0xDC00 && v <= 0xDFFF) {
        // A high and a low surrogate join into one code point: D83D DE00 gives 0x10000 + 0xF400 +
        // 0x200 = 0x1F600. The extra step of `k` passes over the low half, which would otherwise
        // come out again as a replacement.
        out.push_back(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
        ++k;
        continue;
      }
    }
    // A surrogate without its partner becomes the replacement character, and the unit after it is
    // still read on its own.
    out.push_back(u >= 0xD800 && u <= 0xDFFF ? kReplacement : u);
  }
}

// Counts of one candidate over the lines looked at; `smallest` and `total` mean something only
// when `any` is set.
struct Tally {
  bool any = false;
  std::uint64_t smallest = 0;
  std::uint64_t total = 0;
};

// Counts `cand` outside quotes, line by line. A doubled quote flips `in_quotes` twice and so
// leaves it as it was, and a line break inside quotes does not end the line.
Tally tally(std::u32string_view text, char32_t cand, char32_t quote) {
  Tally t;
  const std::size_t n = std::min(text.size(), kDetectChars);
  bool in_quotes = false, blank = true;
  std::uint64_t count = 0;
  int lines = 0;
  auto finish = [&] {
    if (!blank) {
      t.smallest = t.any ? std::min(t.smallest, count) : count;
      t.any = true;
      t.total += count;
      ++lines;
    }
    count = 0;
    blank = true;
  };
  for (std::size_t i = 0; i < n && lines < kDetectLines; ++i) {
    const char32_t c = text[i];
    if (c == quote) in_quotes = !in_quotes;
    if (c == U'\n' && !in_quotes) {
      finish();
      continue;
    }
    // A carriage return alone leaves a line blank, so empty lines ending in CR LF do not pull
    // `smallest` down to zero.
    if (c != U'\r') blank = false;
    if (c == cand && !in_quotes) ++count;
  }
  // Fewer lines than the cap means the loop ran out of text, so the line still open is counted
  // here; a blank one changes nothing.
  if (lines < kDetectLines) finish();
  return t;
}

std::string too_large_message(const std::string& detail, std::uint64_t limit) {
  return "the CSV would be " + detail + ", over the limit of " +
         std::to_string(limit / 1048576) + " MiB; export a smaller range";
}

bool general_code(std::string_view code) { return plv_base::ascii::iequal(code, "general"); }

}  // namespace

// Marks are tested first, then validity as UTF-8. What fails both is read as windows-1252, where
// each byte has a code point, so decoding does not fail.
std::u32string decode(std::span<const std::uint8_t> b) {
  std::u32string out;
  if (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    decode_utf8(b.subspan(3), out);
  } else if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    decode_utf16(b.subspan(2), true, out);
  } else if (b.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
    decode_utf16(b.subspan(2), false, out);
  } else if (all_utf8(b)) {
    decode_utf8(b, out);
  } else {
    out.reserve(b.size());
    // Bytes outside 80-9F equal their code points; those inside go through the table, so 0x80
    // takes entry 0 and gives 0x20AC.
    for (std::uint8_t c : b) out.push_back(c >= 0x80 && c <= 0x9F ? kWin1252[c - 0x80] : c);
  }
  return out;
}

// A candidate must occur in each non-blank line looked at. For the lines "a;b,c" and "d;e" the
// comma has a smallest count of 0 and is passed over, while the semicolon has 1 and wins. Full
// ties keep the earlier candidate, and with none left the answer is a comma.
char32_t detect_delimiter(std::u32string_view text, char32_t quote) {
  char32_t best = U',';
  std::optional<Tally> best_tally;
  for (char32_t cand : {U',', U';', U'\t'}) {
    const Tally t = tally(text, cand, quote);
    if (!t.any || t.smallest < 1) continue;
    if (!best_tally || t.smallest > best_tally->smallest ||
        (t.smallest == best_tally->smallest && t.total > best_tally->total)) {
      best = cand;
      best_tally = t;
    }
  }
  return best;
}

namespace {

// A field of at most fifteen digits, without leading zero, after an optional minus: the input
// reader's number for it, read without its search for dates, times, currencies and errors.
std::optional<double> plain_integer(std::string_view f) {
  const std::size_t sign = !f.empty() && f[0] == '-' ? 1 : 0;
  const std::size_t digits = f.size() - sign;
  // Fifteen digits stay below 2^53, so the double is exact and `v` cannot overflow. "0" passes,
  // while "-" alone and "007" are left to the full input reader.
  if (digits == 0 || digits > 15 || (digits > 1 && f[sign] == '0')) return std::nullopt;
  std::int64_t v = 0;
  for (std::size_t i = sign; i < f.size(); ++i) {
    if (f[i] < '0' || f[i] > '9') return std::nullopt;
    v = v * 10 + (f[i] - '0');
  }
  // No negative zero in cells.
  return sign && v != 0 ? -static_cast<double>(v) : static_cast<double>(v);
}

// The records of delimited text written into `sheet` as each field ends: `field` is the
// field's text with quotes resolved, `quoted` whether it began with a quote.
class Records {
 public:
  // Keeps references to all three arguments, which must outlive it. The date system is copied
  // here, so it has to be set on the workbook beforehand.
  Records(Workbook& wb, Sheet& sheet, const CsvOptions& options)
      : wb_(wb),
        sheet_(sheet),
        options_(options),
        sys_(wb.date_system),
        year_(cellwright_core::parse::current_year()),
        row_cells_(0) {}

  // Both readers test this before each step and again before closing a last record.
  bool full() const { return row_ >= kRows; }
  // An empty field stores no cell but still moves the column on, so later fields keep their
  // places. At kCols the column stops and further fields are ignored.
  void end_field(std::string_view field) {
    if (row_ < kRows && col_ < kCols && !field.empty()) {
      if (options_.convert) {
        if (auto x = plain_integer(field)) {
          put(cellwright_model::cell::Cell(cellwright_core::value::Value::number(*x)));
          // This early return has to repeat the bookkeeping at the end of the method, or the next
          // field would land in the same column.
          has_fields_ = true;
          if (col_ < kCols) ++col_;
          return;
        }
        if (auto cell = read_field(field)) put(std::move(*cell));
      } else {
        // Without conversion the field stays text as written, so "007" keeps its zeros.
        put(cellwright_model::cell::Cell(cellwright_core::value::Value(std::string(field))));
      }
    }
    has_fields_ = true;
    if (col_ < kCols) ++col_;
  }
  // Ends the last field and stores the row if it holds a cell. A record without cells still takes
  // up a row: "a", an empty line and "b" fill rows 0 and 2.
  void end_record(std::string_view field) {
    end_field(field);
    if (!row_cells_.empty()) {
      // The width is taken now because storing the row may move its contents away.
      const std::uint32_t width = row_cells_.size();
      row_cells_.set_row(row_);
      // Records come in order, so each is a whole row past the last one stored.
      if (!sheet_.cells.append_row(row_cells_)) {
        for (std::uint32_t i = 0; i < row_cells_.size(); ++i)
          sheet_.set_cell(row_, row_cells_.col_at(i), std::move(row_cells_.cell_at(i)));
      }
      // The old row may have been moved from, so a fresh one starts here; its number is a
      // placeholder until set_row at the next record's end.
      row_cells_ = cellwright_model::store::Row(0);
      // Records are mostly as wide as the one before.
      row_cells_.reserve(width);
    }
    ++row_;
    col_ = 0;
    has_fields_ = false;
  }
  bool has_fields() const { return has_fields_; }

 private:
  // The cell a field gives, none for nothing. Columns of categories or of prices repeat their
  // texts, so a field already read gives the cell it gave then: up to kMemoFields distinct
  // texts are kept, and none once the kept ones stop being found at least half the time.
  std::optional<cellwright_model::cell::Cell> read_field(std::string_view field) {
    if (memo_on_) {
      // Plain integers do not get this far when end_field has read them, so the memo's room goes
      // to other texts.
      if (auto it = memo_.find(field); it != memo_.end()) {
        ++memo_hits_;
        return it->second;
      }
      ++memo_misses_;
    }
    // The year of dates written without one is read from the clock once for the text.
    auto rec = cellwright_core::parse::parse_input(field, sys_, year_);
    std::optional<cellwright_model::cell::Cell> cell;
    // A field that reads as empty gives no cell, and that outcome is remembered like any other.
    if (!rec.value.is_empty())
      cell.emplace(std::move(rec.value), cellwright_model::cell::FormulaRef{},
                   rec.format ? style_for(*rec.format) : 0);
    if (memo_on_) {
      if (memo_.size() < kMemoFields) {
        memo_.emplace(std::string(field), cell);
      } else if (memo_hits_ < memo_misses_) {
        memo_on_ = false;
        memo_.clear();
      }
    }
    return cell;
  }
  // Fields come left to right, each in a column past the last one stored.
  void put(cellwright_model::cell::Cell cell) { row_cells_.push_back(col_, std::move(cell)); }
  // Gives one style per distinct format code, derived from style 0 and reused after that. The list
  // grows with the codes and not with the cells, so a linear search does.
  cellwright_model::style::StyleId style_for(std::string_view format) {
    auto it = std::find_if(derived_.begin(), derived_.end(),
                           [&](const auto& p) { return p.first == format; });
    if (it != derived_.end()) return it->second;
    const std::string code(format);
    const auto style = wb_.styles.derive(0, cellwright_model::style::change::num_fmt_text(code));
    derived_.emplace_back(code, style);
    return style;
  }

  Workbook& wb_;
  Sheet& sheet_;
  const CsvOptions& options_;
  cellwright_core::date::DateSystem sys_;
  std::int32_t year_;
  std::vector<std::pair<std::string, cellwright_model::style::StyleId>> derived_;
  // Together with std::equal_to<> this lets the memo be searched by string_view, without building
  // a string for each lookup.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view t) const { return std::hash<std::string_view>{}(t); }
  };
  static constexpr std::size_t kMemoFields = 4096;
  std::unordered_map<std::string, std::optional<cellwright_model::cell::Cell>, TextHash,
                     std::equal_to<>>
      memo_;
  std::uint64_t memo_hits_ = 0, memo_misses_ = 0;
  bool memo_on_ = true;
  cellwright_model::store::Row row_cells_;
  // Position of the next field to end.
  std::uint32_t row_ = 0, col_ = 0;
  // Set once the current record has ended a field. It tells text ending in "a," where an empty
  // last field is still due, from text ending just after a line break.
  bool has_fields_ = false;
};

// The text as UTF-8 for the byte reader: valid UTF-8 (after any mark) as it stands, anything
// else decoded and written as UTF-8.
std::string_view utf8_text(std::span<const std::uint8_t> b, std::string& converted) {
  // The view returned points into `b` or into `converted`, so both must live as long as it is
  // used. A UTF-8 mark followed by malformed bytes falls through to decoding.
  if (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF && all_utf8(b.subspan(3)))
    return as_text(b.subspan(3));
  const bool utf16 = b.size() >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF));
  if (!utf16 && !(b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) && all_utf8(b))
    return as_text(b);
  for (char32_t c : decode(b)) plv_base::utf8::append(converted, c);
  return converted;
}

// Hands the field to the end of a field or of a record, and readies the buffer for the next.
template <class End>
void hand_over(std::string& field, bool& quoted, End&& end) {
  // The view looks into `field`, so the call has to finish before the clear, and the receiver must
  // copy whatever it keeps.
  end(std::string_view(field));
  field.clear();
  quoted = false;
}

// Fields between single-byte delimiter and quote, read by runs of plain bytes: a field costs
// no allocation of its own, only its conversion.
void read_bytes(std::string_view text, char d, char q, Records& out) {
  // Marks the bytes that end a plain run. Searching bytes is enough for an ASCII delimiter and
  // quote, because the bytes of longer UTF-8 characters are all 0x80 or above.
  std::array<bool, 256> special{};
  for (char c : {d, q, '\n', '\r'}) special[static_cast<unsigned char>(c)] = true;
  std::string field;
  bool quoted = false, in_quotes = false;
  const std::size_t n = text.size();
  std::size_t i = 0;
  const auto end_field = [&] {
    hand_over(field, quoted, [&](std::string_view f) { out.end_field(f); });
  };
  const auto end_record = [&] {
    hand_over(field, quoted, [&](std::string_view f) { out.end_record(f); });
  };
  while (i < n && !out.full()) {
    if (in_quotes) {
      // Inside quotes only the next quote matters; delimiters and line breaks before it are copied
      // as text.
      const void* hit = std::memchr(text.data() + i, q, n - i);
      const std::size_t j = hit ? static_cast<const char*>(hit) - text.data() : n;
      field.append(text.data() + i, j - i);
      // A quote left open takes in the rest of the text, and the check after the loop stores it as
      // the last field.
      if (j >= n) {
        i = n;
        break;
      }
      // A doubled quote stands for one: "a""b" is read as a"b. A single one closes the quoted
      // part, and plain text after it is added to the same field.
      if (j + 1 < n && text[j + 1] == q) {
        field.push_back(q);
        i = j + 2;
      } else {
        in_quotes = false;
        i = j + 1;
      }
      continue;
    }
    std::size_t j = i;
    while (j < n && !special[static_cast<unsigned char>(text[j])]) ++j;
    field.append(text.data() + i, j - i);
    i = j;
    if (i >= n) break;
    const char c = text[i++];
    if (c == q) {
      // A quote opens a quoted part only at the very start of a field. `quoted` stops an empty
      // quoted part from being followed by a second opening, and elsewhere the quote is kept as
      // text, as in 5"x.
      if (field.empty() && !quoted) {
        in_quotes = true;
        quoted = true;
      } else {
        field.push_back(c);
      }
    } else if (c == d) {
      end_field();
    } else if (c == '\n') {
      end_record();
    } else {
      end_record();
      // CR LF counts as one line end; without this step the line feed would add an empty record.
      if (i < n && text[i] == '\n') ++i;
    }
  }
  // Closes a last record that has no line end. `quoted` covers a text ending in an empty quoted
  // field, which leaves neither text nor an ended field behind.
  if (!out.full() && (!field.empty() || out.has_fields() || quoted)) end_record();
}

// The same over code points, for a delimiter or quote beyond ASCII.
void read_chars(std::u32string_view text, char32_t d, char32_t q, Records& out) {
  // Fields are gathered as UTF-8 here too, so Records gets the same form from both readers.
  std::string field;
  bool quoted = false, in_quotes = false;
  const auto end_field = [&] {
    hand_over(field, quoted, [&](std::string_view f) { out.end_field(f); });
  };
  const auto end_record = [&] {
    hand_over(field, quoted, [&](std::string_view f) { out.end_record(f); });
  };
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n && !out.full(); ++i) {
    const char32_t c = text[i];
    if (in_quotes) {
      if (c == q) {
        if (i + 1 < n && text[i + 1] == q) {
          plv_base::utf8::append(field, q);
          ++i;
        } else {
          in_quotes = false;
        }
      } else {
        plv_base::utf8::append(field, c);
      }
      continue;
    }
    // A quote further into a field fails this test and is appended below as text.
    if (c == q && field.empty() && !quoted) {
      in_quotes = true;
      quoted = true;
    } else if (c == d) {
      end_field();
    } else if (c == U'\n') {
      end_record();
    } else if (c == U'\r') {
      end_record();
      if (i + 1 < n && text[i + 1] == U'\n') ++i;
    } else {
      plv_base::utf8::append(field, c);
    }
  }
  if (!out.full() && (!field.empty() || out.has_fields() || quoted)) end_record();
}

}  // namespace

Result<Workbook> read_csv(std::span<const std::uint8_t> bytes, const CsvOptions& options) {
  const char32_t q = options.quote == 0 ? U'"' : options.quote;
  // The whole text is decoded only where the delimiter must be found in it, or where the
  // delimiter or quote lies beyond ASCII.
  std::u32string chars;
  char32_t d = options.delimiter;
  // Zero asks for detection, which needs the quote settled first.
  if (d == 0) {
    chars = decode(bytes);
    d = detect_delimiter(chars, q);
  }
  // Tested after both defaults are filled in, since a detected or fallback delimiter can also
  // match the quote given.
  if (d == q) return IoError::invalid("the delimiter and quote character must differ");

  const auto sys = options.date1904 ? cellwright_core::date::DateSystem::D1904
                                    : cellwright_core::date::DateSystem::D1900;
  Workbook wb;
  wb.date_system = sys;
  wb.csv_delimiter = static_cast<char>(d);
  Records out(wb, *wb.sheet_mut(0), options);
  // The byte reader works from the original bytes even when detection has already decoded them.
  if (d < 0x80 && q < 0x80) {
    std::string converted;
    read_bytes(utf8_text(bytes, converted), static_cast<char>(d), static_cast<char>(q), out);
  } else {
    // Detection may have filled this already. If it is still empty, decoding an empty text again
    // costs nothing.
    if (chars.empty()) chars = decode(bytes);
    read_chars(chars, d, q, out);
  }
  return wb;
}

// Writes the used range only, so output starts at its first row and column; a sheet without one
// gives no bytes. A delimiter of 0 means a comma.
Result<std::vector<std::uint8_t>> write_csv_limited(const Workbook& wb, const Sheet& sheet,
                                                   std::uint8_t delimiter,
                                                   std::uint64_t limit_bytes,
                                                   const CellText& cell_text) {
  std::vector<std::uint8_t> out;
  const auto range = sheet.used_range();
  if (!range) return out;
  const std::uint64_t rows = std::uint64_t{range->end.row} - range->start.row + 1;
  const std::uint64_t cols = std::uint64_t{range->end.col} - range->start.col + 1;
  const char32_t d = delimiter == 0 ? U',' : delimiter;
  std::string dtext;
  plv_base::utf8::append(dtext, d);
  // A delimiter byte of 0x80 or more is written as a code point and takes two bytes, so the width
  // is measured.
  const std::uint64_t w = dtext.size();

  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  // The least a row can take: its delimiters and CR LF, with all cells empty. At 1048576 rows by
  // 16384 columns and a one-byte delimiter that is 16385 bytes a row, or 16385 MiB, refused before
  // any cell is read if the limit is lower.
  const std::uint64_t per_row = (cols - 1) * w + 2;
  // Dividing first keeps the product from wrapping round to a small number that would pass the
  // limit.
  const std::uint64_t estimate = per_row > kMax / rows ? kMax : rows * per_row;
  if (limit_bytes < estimate) {
    return IoError::too_large(too_large_message(
        "at least " + std::to_string(estimate / 1048576) + " MiB (" + std::to_string(rows) +
            " rows by " + std::to_string(cols) + " columns)",
        limit_bytes));
  }

  std::string line;
  for (std::uint32_t r = range->start.row; r <= range->end.row; ++r) {
    line.clear();
    for (std::uint32_t c = range->start.col; c <= range->end.col; ++c) {
      if (c != range->start.col) line += dtext;
      const auto value = sheet.value(r, c);
      std::string text;
      const auto& code = wb.styles.get(sheet.style_id(r, c)).num_fmt.text();
      // Finite numbers in the general format are written directly; everything else goes through
      // the caller's `cell_text`. The apostrophe is added to text values only, so a number such as
      // -5 keeps its plain minus.
      if (value.is_number() && std::isfinite(value.as_number()) && general_code(code)) {
        text = plv_base::number_text::fixed(value.as_number());
      } else {
        text = cell_text(wb, sheet, r, c);
        // A text that a spreadsheet would take for a formula is written behind an
        // apostrophe, which the import reads back as the same text.
        if (value.is_text() && !text.empty() &&
            (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@'))
          text.insert(text.begin(), '\'');
      }
      // The delimiter is already in the line, so an empty cell still holds its column.
      if (text.empty()) continue;
      // Quotes are added only where the text would otherwise be split or misread; a quote inside
      // is doubled, which the readers turn back into one.
      const bool quote = text.find(dtext) != std::string::npos ||
                         text.find_first_of("\"\n\r") != std::string::npos;
      if (!quote) {
        line += text;
        continue;
      }
      line.push_back('"');
      for (char ch : text) {
        if (ch == '"') line.push_back('"');
        line.push_back(ch);
      }
      line.push_back('"');
    }
    line += "\r\n";
    out.insert(out.end(), line.begin(), line.end());
    // Checked once a row, so the output can pass the limit by at most the row just added before
    // the error is returned.
    if (out.size() > limit_bytes) {
      return IoError::too_large(too_large_message(
          "more than " + std::to_string(limit_bytes / 1048576) + " MiB (stopped at row " +
              std::to_string(std::uint64_t{r} + 1) + ")",
          limit_bytes));
    }
    // Leaving before the increment keeps `r` from wrapping to 0 and looping forever if the last
    // row is the largest 32-bit value.
    if (r == range->end.row) break;
  }
  return out;
}

}  // namespace cellwright_xlsx::csv
