// Delimited text import and export.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "cellwright_core/number_text.h"
#include "test_package.h"
#include "cellwright_core/parse.h"
#include "cellwright_model/cell.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/style_table.h"
#include "cellwright_numfmt/value_format.h"
#include "cellwright_xlsx/csv.h"

namespace csv_test {

using cellwright_core::value::Value;
using cellwright_model::sheet::Sheet;
using cellwright_model::workbook::Workbook;
namespace csv = cellwright_xlsx::csv;

using test_package::bytes;

// Conversion comes first, so opts(0) turns typing off and leaves the delimiter alone. A delimiter
// of 0 asks for detection, and a quote of 0 reads as the double quote.
csv::CsvOptions opts(std::uint8_t convert = 1, std::uint8_t delimiter = 0,
                     std::uint8_t quote = 0) {
  csv::CsvOptions o;
  o.convert = convert;
  o.delimiter = delimiter;
  o.quote = quote;
  return o;
}

// A failed read is recorded as a test failure and yields a default workbook, so the caller carries
// on. Tests that expect a refusal call read_csv directly instead.
Workbook read(std::string_view text, const csv::CsvOptions& o = opts()) {
  auto r = csv::read_csv(bytes(text), o);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message());
  return r.ok() ? std::move(r).value() : Workbook();
}

// Every stored cell as rows of texts (the value's text form), for comparing whole sheets.
std::vector<std::vector<std::string>> grid(const Workbook& wb) {
  const Sheet& s = *wb.sheet(0);
  std::vector<std::vector<std::string>> out;
  auto range = s.used_range();
  // A sheet without stored cells gives no rows at all, not one empty row.
  if (!range) return out;
  // Counting starts at row 0 and not at the start of the used range, so leading blank records stay
  // visible as empty rows.
  for (std::uint32_t r = 0; r <= range->end.row; ++r) {
    std::vector<std::string> row;
    for (std::uint32_t c = 0; c <= range->end.col; ++c) {
      Value v = s.value(r, c);
      // A number and a text with the same spelling come out alike here, so tests that care about
      // the type must check kind() as well. Kinds other than empty, text and number get a "kind N"
      // label.
      row.push_back(v.is_empty()    ? std::string()
                    : v.is_text() ? std::string(v.as_text())
                    : v.is_number() ? cellwright_core::value::number_to_text(v.as_number())
                                    : "kind " + std::to_string(static_cast<int>(v.kind())));
    }
    while (!row.empty() && row.back().empty()) row.pop_back();
    // Trailing empty fields have been trimmed by now: "a,b," compares as {"a", "b"}, and a blank
    // line between records as {}.
    out.push_back(row);
  }
  return out;
}

// The display callback handed to the writer: it formats a cell's value by the number format code
// of its style, so 1/3 under "0.00" gives 0.33.
std::string shown(const Workbook& wb, const Sheet& s, std::uint32_t r, std::uint32_t c) {
  const auto& code = wb.styles.get(s.style_id(r, c)).num_fmt.text();
  return cellwright_numfmt::format_value(s.value(r, c),
                                         cellwright_numfmt::NumberFormat::parse(code), false)
      .text;
}

// Exports the first sheet, with 0 standing for the comma. A refusal returns an empty string, the
// same as an empty sheet does, but also records a failure.
std::string write(const Workbook& wb, std::uint8_t delimiter = 0,
                  std::uint64_t limit = csv::kDefaultLimit) {
  auto r = csv::write_csv_limited(wb, *wb.sheet(0), delimiter, limit, shown);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message());
  return r.ok() ? std::string(r->begin(), r->end()) : std::string();
}

TEST(CsvDetect, PicksTheDelimiterEveryLineHolds) {
  struct Case {
    std::u32string text;
    char32_t want;
  };
  // The candidate with the largest smallest count per line wins, then the larger total, then the
  // earlier candidate. In the third case the comma is missing from the second line, so its
  // smallest count is 0 and the tab, with 1 on both lines, wins.
  const Case cases[] = {
      {U"a;b;c\n1;2;3\n", U';'},
      {U"a,b;c\nd,e;f\n", U','},  // equal smallest and total counts: the earlier candidate
      {U"a,b\tc\nd\te\n", U'\t'},
      {U"", U','},
      {U"plain\nwords\n", U','},
      {U"a;b,c,d\ne;f,g\n", U','},  // comma smallest 1, total 3 beats semicolon's 2
      {U"\"a;b;c\",d\n\"e;f\",g\n", U','},  // quoted delimiters do not count
      {U"a;b\r\n\r\n\nc;d\n", U';'},  // blank lines give no count
  };
  for (const auto& c : cases)
    EXPECT_EQ(csv::detect_delimiter(c.text, U'"'), c.want)
        << std::string(c.text.begin(), c.text.end());
}

TEST(CsvDetect, LooksAtTwentyLinesOnly) {
  std::u32string text;
  for (int i = 0; i < 20; ++i) text += U"a;b\n";
  text += U"no delimiter here\n";
  EXPECT_EQ(csv::detect_delimiter(text, U'"'), U';');
  // The plain line now comes first and lies within the twenty, so no candidate is on every line
  // and the comma is the fallback.
  text = U"no delimiter here\n" + text;
  EXPECT_EQ(csv::detect_delimiter(text, U'"'), U',');
}

TEST(CsvRead, RecordsAndQuotes) {
  struct Case {
    std::string text;
    std::vector<std::vector<std::string>> want;
  };
  // A quote opens quoting only at the start of a field, so ab"c keeps its quote. LF, CRLF and a
  // lone CR each end a record outside quotes, while a line break inside quotes is data. The end of
  // the input closes both an unfinished record and an open quote.
  const Case cases[] = {
      {"\"x,y\",z\n", {{"x,y", "z"}}},
      {"\"he said \"\"hi\"\"\"\n", {{"he said \"hi\""}}},
      {"ab\"c\n", {{"ab\"c"}}},
      {"\"1\n2\",3\n", {{"1\n2", "3"}}},
      {"1,2\r\n3,4\r\n", {{"1", "2"}, {"3", "4"}}},
      {"1,2\r3,4", {{"1", "2"}, {"3", "4"}}},
      {"1,2\n\n3,4\n", {{"1", "2"}, {}, {"3", "4"}}},
      {"a,b,\nc", {{"a", "b"}, {"c"}}},
      {"\"q\"x,y\n", {{"qx", "y"}}},  // text after the closing quote is kept
      {"\"open,to the end", {{"open,to the end"}}},
  };
  // Conversion is off, so digits stay texts and only the splitting is tested.
  for (const auto& c : cases) {
    EXPECT_EQ(grid(read(c.text, opts(0))), c.want) << c.text;
    // A delimiter beyond ASCII (the section sign, U+00A7) splits the same records.
    const auto widen = [](const std::string& t) {
      std::string out;
      for (char ch : t) out += ch == ',' ? std::string("\xC2\xA7") : std::string(1, ch);
      return out;
    };
    // The expected fields change too, because commas inside quotes were replaced in the input:
    // "x,y" must now read as x, the section sign, y.
    auto want = c.want;
    for (auto& row : want)
      for (auto& field : row) field = widen(field);
    // The option holds the code point 0xA7, while the text holds its two UTF-8 bytes, so the match
    // has to be made on decoded characters.
    EXPECT_EQ(grid(read(widen(c.text), opts(0, 0xA7))), want) << widen(c.text);
  }
}

// Whole numbers the reader takes without the input reader's search give what it gives, and
// every other field still goes through it.
TEST(CsvRead, WholeNumbersReadAsTheInputReaderReadsThem) {
  // The list sits around the edges of a plain whole number: leading zeros, a negative zero, 15
  // against 16 digits, a lone sign, spaces, and forms with a point, exponent or comma.
  const char* fields[] = {"0",     "-0",     "7",     "-12",    "0123",  "00",
                          "123456789012345",  "-123456789012345",  "1234567890123456",
                          "-",     "+5",     "12a",   " 3",     "3 ",    "1.5",
                          "1e3",   "--1",    "9,5",   "2024",   "-0.0"};
  for (const char* f : fields) {
    // The quotes keep "9,5" in one field, since a comma inside them neither counts in detection
    // nor splits the record.
    const Workbook wb = read(std::string("\"") + f + "\"\n");
    const Sheet& s = *wb.sheet(0);
    const auto want = cellwright_core::parse::parse_input(f, cellwright_core::date::DateSystem::D1900);
    const Value got = s.value(0, 0);
    EXPECT_EQ(got.kind(), want.value.kind()) << f;
    if (got.is_number() && want.value.is_number()) {
      EXPECT_EQ(got.as_number(), want.value.as_number()) << f;
      // Equality treats 0.0 and -0.0 as the same, so the sign of "-0" needs a check of its own.
      EXPECT_EQ(std::signbit(got.as_number()), std::signbit(want.value.as_number())) << f;
    }
    // When the input parser offers no format, the cell must keep the default style, whose code is
    // General.
    EXPECT_EQ(wb.styles.get(s.style_id(0, 0)).num_fmt.text(),
              want.format ? std::string(*want.format) : std::string("General"))
        << f;
  }
}

TEST(CsvRead, TrailingDelimiterAndQuotedEmptyMakeRecords) {
  // The trailing delimiter's empty field is a column of the record; a lone quoted empty field
  // is still a record, so the row after it is the second one.
  Workbook wb = read("\"\"\nx\n", opts(0));
  // A quoted empty field leaves the cell empty; it does not store an empty text.
  EXPECT_TRUE(wb.sheet(0)->value(0, 0).is_empty());
  EXPECT_EQ(wb.sheet(0)->value(1, 0).as_text(), "x");
  Workbook last = read("a,\nb", opts(0));
  EXPECT_EQ(last.sheet(0)->value(1, 0).as_text(), "b");
}

TEST(CsvRead, ConvertTypesFieldsAndSharesDerivedStyles) {
  Workbook wb = read("12%,'007,true,#N/A,3\n50%,x,,,\n");
  const Sheet& s = *wb.sheet(0);
  ASSERT_TRUE(s.value(0, 0).is_number());
  EXPECT_DOUBLE_EQ(s.value(0, 0).as_number(), 0.12);
  EXPECT_EQ(wb.styles.get(s.style_id(0, 0)).num_fmt.text(), "0%");
  EXPECT_EQ(s.style_id(0, 0), s.style_id(1, 0));  // one derived style per distinct code
  // Style 0 is the default, so a percentage must have moved to a derived one, while the plain 3
  // below stays at 0.
  EXPECT_NE(s.style_id(0, 0), 0u);
  // With conversion on, a leading apostrophe marks the field as text and is dropped, which keeps
  // the zeros of 007.
  EXPECT_EQ(s.value(0, 1).as_text(), "007");
  EXPECT_EQ(s.value(0, 2).kind(), cellwright_core::value::Kind::Bool);
  EXPECT_EQ(s.value(0, 3).kind(), cellwright_core::value::Kind::Error);
  EXPECT_EQ(s.style_id(0, 4), 0u);
  EXPECT_TRUE(s.value(1, 2).is_empty());

  // With conversion off the same fields stay as typed, apostrophe included, and no style is
  // derived.
  Workbook plain = read("12%,'007\n", opts(0));
  EXPECT_EQ(plain.sheet(0)->value(0, 0).as_text(), "12%");
  EXPECT_EQ(plain.sheet(0)->value(0, 1).as_text(), "'007");
  EXPECT_EQ(plain.sheet(0)->style_id(0, 0), 0u);
}

// Fields that repeat are read once and share what they gave; fields past the kept ones, and
// all fields once few repeat, are read on their own. Each cell must equal what the field gives
// read alone, in value, kind and number format, wherever in the file it stands.
TEST(CsvRead, RepeatedFieldsGiveWhatEachGivesAlone) {
  // The number with a thousands comma carries its own quotes, because the strings are pasted
  // straight into the file and a bare comma would shift the fields after it.
  const std::vector<std::string> kinds = {"12%", "$5", "3/4/2024", "TRUE", "#N/A", "1.5e3",
                                          "(4)", "10:30", "'7", "x", "\"1,234.5\"", "2.50"};
  // Cycles through three sorts: i = 0 gives 12%, 1 gives t1, 2 gives 2.25, and 3 gives the next
  // kind, $5. Two thirds of the fields are therefore distinct.
  const auto field = [&](int i) {
    // Repeating kinds among distinct texts and numbers.
    return i % 3 == 0 ? kinds[static_cast<std::size_t>(i / 3) % kinds.size()]
           : i % 3 == 1 ? "t" + std::to_string(i) : std::to_string(i) + ".25";
  };
  // Rows of mostly distinct fields first (more than the reader keeps), then the repeating
  // kinds alone, then distinct ones again.
  std::vector<std::string> fields;
  for (int i = 0; i < 15000; ++i) fields.push_back(field(i));
  for (int i = 0; i < 600; ++i) fields.push_back(kinds[static_cast<std::size_t>(i) % kinds.size()]);
  // Starting at 20000 keeps the generated texts and numbers apart from those of the first 15000
  // fields.
  for (int i = 0; i < 300; ++i) fields.push_back(field(20000 + i));
  std::string text;
  // Six fields make a row, and the check below relies on it: field 13 is at row 2, column 1. The
  // 15900 fields fill 2650 whole rows.
  for (std::size_t i = 0; i < fields.size(); ++i) text += fields[i] + (i % 6 == 5 ? "\n" : ",");
  for (const bool repeating : {false, true}) {
    // A file of the repeating kinds alone keeps its fields throughout.
    std::string file = text;
    if (repeating) {
      file.clear();
      for (int i = 0; i < 9000; ++i)
        file += kinds[static_cast<std::size_t>(i) % kinds.size()] + (i % 6 == 5 ? "\n" : ",");
    }
    const Workbook wb = read(file);
    const Sheet& s = *wb.sheet(0);
    const std::size_t n = repeating ? 9000 : fields.size();
    for (std::size_t i = 0; i < n; ++i) {
      const std::string f = repeating ? kinds[i % kinds.size()] : fields[i];
      const auto r = static_cast<std::uint32_t>(i / 6), c = static_cast<std::uint32_t>(i % 6);
      // Reading the field as a file of its own gives the expected result. With no delimiter
      // outside quotes, detection falls back to the comma and the field stays whole.
      const Workbook alone = read(f + "\n");
      const Value want = alone.sheet(0)->value(0, 0), got = s.value(r, c);
      ASSERT_EQ(got.kind(), want.kind()) << f << " at " << i;
      ASSERT_EQ(got.display(), want.display()) << f << " at " << i;
      // Format codes are compared and not style ids, because an id has meaning only within its own
      // workbook's style table.
      ASSERT_EQ(wb.styles.get(s.style_id(r, c)).num_fmt.text(),
                alone.styles.get(alone.sheet(0)->style_id(0, 0)).num_fmt.text())
          << f << " at " << i;
    }
  }
}

TEST(CsvRead, WorkbookSettings) {
  csv::CsvOptions o = opts(1, ';');
  o.date1904 = 1;
  Workbook wb = read("1;2\n", o);
  EXPECT_EQ(wb.sheets.size(), 1u);
  EXPECT_EQ(wb.sheets[0]->name, "Sheet1");
  EXPECT_EQ(wb.csv_delimiter, ';');
  EXPECT_EQ(wb.date_system, cellwright_core::date::DateSystem::D1904);
  // A detected delimiter is stored in the workbook just as a chosen one is.
  EXPECT_EQ(read("a\tb\nc\td\n").csv_delimiter, '\t');
}

TEST(CsvRead, Encodings) {
  const std::vector<std::uint8_t> utf16le = {0xFF, 0xFE, 'A', 0, ',', 0, 'B', 0};
  auto wb = csv::read_csv(utf16le, opts(0));
  ASSERT_TRUE(wb.ok());
  EXPECT_EQ(grid(*wb), (std::vector<std::vector<std::string>>{{"A", "B"}}));

  // After the big-endian mark come A, the surrogate pair D83D DE00 that joins into U+1F600, a
  // semicolon, a lone low surrogate that becomes U+FFFD, and one leftover byte.
  const std::vector<std::uint8_t> utf16be = {0xFE, 0xFF, 0, 'A', 0xD8, 0x3D, 0xDE, 0x00, 0, ';', 0xDC, 0x00, 0};
  EXPECT_EQ(csv::decode(utf16be), std::u32string(U"A\U0001F600;\uFFFD"));  // odd byte dropped

  EXPECT_EQ(csv::decode(bytes("\xE9")), U"\u00E9");
  // Bytes that are not valid UTF-8 and have no mark are read as windows-1252. 0x81 has no
  // character there and maps to the code point of the same number.
  EXPECT_EQ(csv::decode(bytes("\x80\x81\x9F\xFF")), U"\u20AC\u0081\u0178\u00FF");
  EXPECT_EQ(csv::decode(bytes("caf\xC3\xA9")), U"caf\u00E9");
  // After a UTF-8 mark broken sequences are replaced, not re-read as windows-1252.
  EXPECT_EQ(csv::decode(bytes("\xEF\xBB\xBF" "a\xE9z")), U"a\uFFFDz");
  // ED A0 80 would encode a surrogate, which UTF-8 forbids, so each of the three bytes gets its
  // own replacement character.
  EXPECT_EQ(csv::decode(bytes("\xEF\xBB\xBF" "\xED\xA0\x80")), U"\uFFFD\uFFFD\uFFFD");
}

TEST(CsvRead, Refusals) {
  auto r = csv::read_csv(bytes("a;b"), opts(1, ';', ';'));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind(), cellwright_xlsx::IoError::Kind::Invalid);
  EXPECT_EQ(r.error().message(), "the delimiter and quote character must differ");
  // A detected comma against a comma quote is refused the same way.
  EXPECT_FALSE(csv::read_csv(bytes("a,b"), opts(1, 0, ',')).ok());
}

TEST(CsvRead, GridBoundsDropTheRest) {
  std::string wide;
  // The record is wider than the grid: columns 0 to 16383 are kept, and the later fields are
  // dropped without failing the read.
  for (int i = 0; i < 16390; ++i) wide += "x,";
  wide += "\n";
  Workbook wb = read(wide, opts(0, ','));
  auto range = wb.sheet(0)->used_range();
  ASSERT_TRUE(range);
  EXPECT_EQ(range->end.col, 16383u);

  // With "top" in front, the 1048579 line breaks put the last text at row 1048579, past the final
  // row 1048575. The blank lines between store no cells, so the used range ends at row 0.
  std::string tall(1048576 + 3, '\n');
  tall.insert(0, "top");
  tall += "past the end\n";
  Workbook t = read(tall, opts(0, ','));
  range = t.sheet(0)->used_range();
  ASSERT_TRUE(range);
  EXPECT_EQ(range->end.row, 0u);
}

TEST(CsvWrite, TextsNumbersAndQuoting) {
  Workbook wb;
  Sheet& s = *wb.sheet_mut(0);
  s.set_value(0, 0, Value::number(1.0 / 3.0));
  // Only this cell has a number format, so it is written as displayed, 0.33, while the same value
  // unformatted keeps its full digits.
  const auto two = wb.styles.derive(0, cellwright_model::style::change::num_fmt_text("0.00"));
  s.set_cell(0, 1, cellwright_model::cell::Cell(Value::number(1.0 / 3.0), {}, two));
  s.set_value(0, 2, Value::number(1e21));
  s.set_value(1, 0, Value(std::string("a,b")));
  s.set_value(1, 1, Value(std::string("x\ny")));
  s.set_value(1, 2, Value(std::string("a\"b")));
  // This cell widens the used range to four columns, so the two rows above are padded with an
  // empty last field.
  s.set_value(2, 3, Value::number(0.1));
  EXPECT_EQ(write(wb),
            "0.3333333333333333,0.33,1000000000000000000000,\r\n"
            "\"a,b\",\"x\ny\",\"a\"\"b\",\r\n"
            ",,,0.1\r\n");
}

TEST(CsvWrite, FormulaLikeTextsGetAnApostropheAndReadBack) {
  Workbook wb;
  Sheet& s = *wb.sheet_mut(0);
  // The first four begin with characters that a spreadsheet may take as the start of a formula.
  // The writer puts an apostrophe before them, and a read with conversion on removes it again.
  const char* texts[] = {"=1+1", "+x", "-y", "@z", "plain"};
  for (std::uint32_t c = 0; c < 5; ++c) s.set_value(0, c, Value(std::string(texts[c])));
  s.set_value(0, 5, Value::number(-2.0));  // numbers are never marked
  const std::string out = write(wb);
  EXPECT_EQ(out, "'=1+1,'+x,'-y,'@z,plain,-2\r\n");
  Workbook back = read(out);
  for (std::uint32_t c = 0; c < 5; ++c) EXPECT_EQ(back.sheet(0)->value(0, c).as_text(), texts[c]);
  EXPECT_DOUBLE_EQ(back.sheet(0)->value(0, 5).as_number(), -2.0);
}

TEST(CsvWrite, DelimitersAndEmptySheet) {
  Workbook wb;
  EXPECT_EQ(write(wb), "");
  Sheet& s = *wb.sheet_mut(0);
  // The used range starts at row 1, column 1, and the export starts there too: no blank line or
  // empty field comes before a;b.
  s.set_value(1, 1, Value(std::string("a;b")));
  s.set_value(1, 2, Value(std::string("c\xC2\xA7" "d")));
  // Only a field that holds the current delimiter is quoted, so the quotes move from the first
  // field to the second when the delimiter changes below.
  EXPECT_EQ(write(wb, ';'), "\"a;b\";c\xC2\xA7" "d\r\n");
  // A delimiter above 127 is written and searched for as its two UTF-8 bytes.
  EXPECT_EQ(write(wb, 0xA7), "a;b\xC2\xA7\"c\xC2\xA7" "d\"\r\n");
}

TEST(CsvWrite, LimitRefusals) {
  Workbook wb;
  Sheet& s = *wb.sheet_mut(0);
  s.set_value(0, 0, Value::number(1.0));
  // Two filled cells stretch the range to 1000000 by 300. Delimiters and line ends alone take 299
  // + 2 bytes a row, about 287 MiB in total, so the refusal can rest on the range's size.
  s.set_value(999999, 299, Value::number(1.0));
  auto r = csv::write_csv_limited(wb, s, 0, 1048576 * 200, shown);
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().is_too_large());
  EXPECT_EQ(r.error().message(),
            "the CSV would be at least 287 MiB (1000000 rows by 300 columns), over the limit of "
            "200 MiB; export a smaller range");

  Workbook big;
  Sheet& b = *big.sheet_mut(0);
  const std::string long_text(700000, 'x');
  // A row takes 700000 bytes plus CRLF. The first fits in 1048576, while the second brings the
  // total to 1400004, hence the stop at row 2, counted from 1.
  for (std::uint32_t row = 0; row < 3; ++row) b.set_value(row, 0, Value(long_text));
  auto w = csv::write_csv_limited(big, b, 0, 1048576, shown);
  ASSERT_FALSE(w.ok());
  EXPECT_EQ(w.error().message(),
            "the CSV would be more than 1 MiB (stopped at row 2), over the limit of 1 MiB; export "
            "a smaller range");
  // The limit is exactly the size of the output, 3 times 700002 bytes, and a result that just
  // reaches it is accepted.
  EXPECT_TRUE(csv::write_csv_limited(big, b, 0, 3 * 700002, shown).ok());
}

TEST(CsvRoundTrip, ExportReadsBackAsTheSameValues) {
  Workbook wb = read("name,qty,note\r\n\"Smith, J\",3.5,\"two\nlines\"\r\nx,-0.25,\"say \"\"hi\"\"\"\r\n");
  const std::string out = write(wb);
  Workbook back = read(out);
  EXPECT_EQ(grid(back), grid(wb));
  // Comparing the second export catches what grid() hides: -0.25 read back as text would look the
  // same there, but would be written with an apostrophe.
  EXPECT_EQ(write(back), out);
}

}  // namespace csv_test
