// The binary workbook import against files the test writer lays out record by record.
#include <gtest/gtest.h>

#include "cellwright_xlsx/sniff.h"
#include "cellwright_xlsx/xlsb.h"
#include "xlsb_writer.h"

namespace xlsb_test {

using namespace xlsb_writer;
using cellwright_core::value::CellError;
using cellwright_xlsx::xlsb::read_xlsb;

// A shared-string part announcing three items and holding four.
std::string three_plus_one() {
  Bytes head;
  // Both counts announce three items and the loop below writes four, so the fourth is one more
  // than announced. The list is closed properly with its end record, which leaves the surplus item
  // as the one thing out of place.
  u32(head, 3);
  u32(head, 3);
  Bytes out = rec(159, head);
  for (int i = 0; i < 4; ++i) {
    Bytes item;
    u8(item, 0);
    wstr(item, "s");
    out += rec(19, item);
  }
  return out + rec(160);
}

// Gives the message of a failed import, or the marker "(read)" when the import succeeds. A damaged
// file that is read after all then shows up as an ordinary string mismatch against the expected
// message.
std::string err(const cellwright_xlsx::package::Bytes& b) {
  auto r = read_xlsb(b);
  if (r) return "(read)";
  return r.error().display();
}

TEST(XlsbImport, ReadsEveryValueKindMergesVisibilityAndTheDateSystem) {
  // The low two bits of an RK value are flags: bit 1 means a 30-bit integer, bit 0 means divide by
  // 100. 0x00000F47 is 3911, with both flags set, and 3911 >> 2 is 977, so the cell reads 9.77.
  // (42 << 2) | 2 sets the integer flag alone and reads 42. Row 1 is left out, since rows have to
  // rise but may leave gaps.
  const Bytes data = row(0) + real(0, 1.5) + rk(1, 0x00000F47) + rk(2, (42u << 2) | 2) +
                     str(3, "caf\xE9") + isst(4, 1) + row(2) + boolean(0, true) + error(1, 0x07) +
                     fmla_num(2, 7) + rec(1, cell_head(3));
  Bytes props;
  u32(props, 1);  // 1904 dates
  u32(props, 0);
  wstr(props, "");
  // With both flags clear, an RK value is the upper half of a double, so 0x3FF00000 reads 1.0. The
  // first merge covers rows 5 to 6 and columns 0 to 2, which is A6:C7. The second ends at row 8
  // before its start at row 9, so it is dropped with a warning and the rest of the file is still
  // read.
  const auto pkg = package({{"Hidden", sheet(row(0) + real(0, 2) + rk(1, 0x3FF00000)), 1},
                            {"Data", sheet(data, merge(5, 6, 0, 2) + merge(9, 8, 0, 0))}},
                           {"zero", "one"}, rec(153, props));
  EXPECT_EQ(cellwright_xlsx::sniff(pkg), cellwright_xlsx::kSniffXlsb);
  auto r = read_xlsb(pkg);
  ASSERT_TRUE(r) << r.error().display();
  const auto& wb = r->workbook;
  ASSERT_EQ(wb.sheets.size(), 2u);
  EXPECT_EQ(wb.active_sheet, 1u);  // the first visible sheet
  EXPECT_EQ(wb.sheets[0]->visibility, cellwright_model::sheet::Visibility::Hidden);
  EXPECT_EQ(wb.date_system, cellwright_core::date::DateSystem::D1904);
  const auto& s = *wb.sheets[1];
  EXPECT_EQ(s.value(0, 0).as_number(), 1.5);
  EXPECT_DOUBLE_EQ(s.value(0, 1).as_number(), 9.77);
  EXPECT_EQ(s.value(0, 2).as_number(), 42);
  EXPECT_EQ(wb.sheets[0]->value(0, 1).as_number(), 1.0);  // the float form of RK
  // The writer stores the Latin-1 byte 0xE9 as the UTF-16 unit U+00E9, and the model hands it back
  // as two UTF-8 bytes.
  EXPECT_EQ(s.value(0, 3).as_text(), "caf\xC3\xA9");
  EXPECT_EQ(s.value(0, 4).as_text(), "one");
  EXPECT_EQ(s.value(2, 0).as_bool(), true);
  EXPECT_EQ(s.value(2, 1).as_error(), CellError::Div0);
  EXPECT_EQ(s.value(2, 2).as_number(), 7);
  EXPECT_FALSE(s.cells.get(2, 2)->formula);  // the saved result only
  EXPECT_EQ(s.cells.get(2, 3), nullptr);     // a blank cell is not stored
  // Five cells come from row 0 and three from row 2; the blank one in column 3 is not counted.
  EXPECT_EQ(s.cells.len(), 8u);
  ASSERT_EQ(s.merges.size(), 1u);
  EXPECT_EQ(s.merges[0].a1(), "A6:C7");
  ASSERT_GE(r->warnings.size(), 2u);
  EXPECT_TRUE(r->warnings[0].starts_with("XLSB data-only import:"));
  EXPECT_EQ(r->warnings[1], "Invalid XLSB merged ranges were skipped.");
}

TEST(XlsbImport, ExtensionBlocksAreSkippedWithOneWarning) {
  Bytes version;
  u32(version, 1);
  // The cell inside the block would break the import if it were read. Before row 0 it would be a
  // cell without a row header, and inside row 0 its column 9 would put the following column 0 out
  // of order.
  const Bytes block = rec(35, version) + real(9, 9) + rec(36);
  auto r = read_xlsb(package({{"S", sheet(block + row(0) + block + real(0, 1))}}));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(r->workbook.sheets[0]->cells.len(), 1u);
  // The block occurs twice in the sheet, yet it is reported by a single warning, which comes last.
  EXPECT_EQ(r->warnings.back(),
            "Unsupported XLSB future-record and alternate-content blocks were skipped.");
}

TEST(XlsbImport, SheetsWithoutARelationship) {
  const std::string bad = "the file is not a valid spreadsheet: XLSB: ";
  for (std::uint32_t visibility : {1u, 2u}) {
    // This workbook part replaces the empty one that package() builds. Its one sheet entry has a
    // null relationship. With visibility 2 such an entry is passed over as a module sheet, leaving
    // no worksheet at all; with visibility 1 the null relationship is itself the error.
    Bytes book =
        rec(131) + rec(143) + bundle_sheet(visibility, 1, nullptr, "M") + rec(144) + rec(132);
    EXPECT_EQ(
        err(package({}, {}, {}, {{"xl/workbook.bin", book}})),
        bad + (visibility == 2 ? "no supported worksheets" : "worksheet relationship is null"));
  }
}

TEST(XlsbImport, ModuleSheetsWithoutARelationshipAreSkipped) {
  // A module sheet listed after the worksheet.
  Bytes book = rec(131) + rec(143);
  // The id has to equal the one package() gives its first sheet, because only the workbook part is
  // replaced and the relationships part stays as generated.
  const std::string id = "rId1";
  book +=
      bundle_sheet(0, 1, &id, "S") + bundle_sheet(2, 2, nullptr, "Module1") + rec(144) + rec(132);
  auto r =
      read_xlsb(package({{"S", sheet(row(0) + real(0, 1))}}, {}, {}, {{"xl/workbook.bin", book}}));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(r->workbook.sheets.size(), 1u);
  EXPECT_EQ(r->warnings.back(), "XLSB module sheets were skipped.");
}

TEST(XlsbImport, DamagedAndOversizedFilesGiveTheirMessages) {
  const std::string bad = "the file is not a valid spreadsheet: XLSB: ";
  // The bytes 0x81 0x00 spell type 1 in the two-byte form, with nothing in the second byte, and
  // the import refuses that spelling. The third byte is a record size of zero.
  Bytes two_byte;
  u8(two_byte, 0x81);
  u8(two_byte, 0x00);
  u8(two_byte, 0);
  // The string announces 32768 units and none follow. The expected message is the one about the
  // limit and not the one about truncation, so the length must be checked before the units are
  // read.
  Bytes long_string = cell_head(0);
  u32(long_string, 32768);
  // This is the same payload that opens a well-formed block in the extension test. The case fails
  // because no end record (type 36) follows.
  Bytes bad_version;
  u32(bad_version, 1);
  Bytes empty_ac;
  u16(empty_ac, 0);
  // The message is compared whole, prefix included, so a case also fixes whether the file counts
  // as invalid or as too large.
  struct Case {
    const char* what;
    cellwright_xlsx::package::Bytes file;
    std::string message;
  } cases[] = {
      {"no workbook end",
       package({{"S", sheet(row(0))}}, {}, {},
               {{"xl/workbook.bin", rec(131) + rec(143) + rec(144)}}),
       bad + "missing workbook end record"},
      {"rows out of order", package({{"S", sheet(row(3) + row(3))}}),
       bad + "row is out of bounds or unordered"},
      {"columns out of order", package({{"S", sheet(row(0) + real(2, 1) + real(1, 1))}}),
       bad + "column is out of bounds or unordered"},
      {"cell before any row", package({{"S", sheet(real(0, 1))}}), bad + "cell before row header"},
      {"cell outside the data", package({{"S", sheet(row(0), real(0, 1))}}),
       bad + "cell outside worksheet data"},
      {"truncated cell", package({{"S", sheet(row(0) + rec(5, cell_head(0)))}}),
       bad + "truncated record or string"},
      {"bytes after a payload",
       package({{"S", sheet(row(0) + rec(4, cell_head(0) + std::string("\x01\x00", 2)))}}),
       bad + "unexpected bytes after record payload"},
      {"two-byte type of zero", package({{"S", sheet(two_byte)}}),
       bad + "invalid two-byte record type"},
      {"unknown error code", package({{"S", sheet(row(0) + error(0, 0x99))}}),
       bad + "unknown cell error code"},
      {"boolean of 2", package({{"S", sheet(row(0) + rec(4, cell_head(0) + "\x02"))}}),
       bad + "invalid boolean value"},
      {"shared string past the list", package({{"S", sheet(row(0) + isst(0, 5))}}, {"a"}),
       bad + "shared-string index is out of bounds"},
      {"string over its limit", package({{"S", sheet(row(0) + rec(6, long_string))}}),
       "the file is too large: XLSB string length exceeds its limit"},
      {"unterminated block", package({{"S", sheet(row(0) + rec(35, bad_version))}}),
       bad + "unterminated extension block"},
      {"alternate content of no versions", package({{"S", sheet(rec(37, empty_ac))}}),
       bad + "empty alternate-content version list"},
      {"block end without a begin", package({{"S", sheet(rec(36))}}),
       bad + "mismatched extension block end"},
      {"records after the end", package({{"S", sheet(row(0)) + row(1)}}),
       bad + "records after part end"},
      {"non-finite number", package({{"S", sheet(row(0) + real(0, 1.0 / 0.0))}}),
       bad + "nonfinite numeric value"},
      {"no sheets", package({}), bad + "no supported worksheets"},
      {"merge inside the data", package({{"S", sheet(merge(0, 1, 0, 1))}}),
       bad + "merge inside worksheet data"},
      {"names equal but for case", package({{"Data", sheet(row(0))}, {"DATA", sheet(row(0))}}),
       bad +
           cellwright_model::workbook::Workbook().check_sheet_name("SHEET1", std::nullopt).error()},
      {"a fourth item of three",
       package({{"S", sheet(row(0))}}, {"a"}, {}, {{"xl/sharedStrings.bin", three_plus_one()}}),
       bad + "too many shared-string items"},
  };
  for (const auto& c : cases) EXPECT_EQ(err(c.file), c.message) << c.what;
}

TEST(XlsbImport, NestedBlocksAreBoundedAndUtf16MustPair) {
  Bytes version;
  u32(version, 1);
  Bytes deep;
  // Each record opens a block inside the one before, and none is closed. The 65 levels have to be
  // refused for their depth, before the missing ends are noticed.
  for (int i = 0; i < 65; ++i) deep += rec(35, version);
  EXPECT_EQ(err(package({{"S", sheet(deep)}})),
            "the file is not a valid spreadsheet: XLSB: extension blocks nested too deeply");
  Bytes lone = cell_head(0);
  // 0xD800 is the first half of a surrogate pair and nothing follows it, so the text has no valid
  // UTF-8 form.
  units(lone, {0x41, 0xD800});
  EXPECT_EQ(err(package({{"S", sheet(row(0) + rec(6, lone))}})),
            "the file is not a valid spreadsheet: XLSB: invalid UTF-16 string");
  Bytes pair = cell_head(0);
  // The two halves combine to U+1F600, which takes four bytes in UTF-8.
  units(pair, {0xD83D, 0xDE00});
  auto r = read_xlsb(package({{"S", sheet(row(0) + rec(6, pair))}}));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(r->workbook.sheets[0]->value(0, 0).as_text(), "\xF0\x9F\x98\x80");
}

TEST(XlsbImport, SharedStringCountsMustMatch) {
  Bytes head;
  // The list announces two items and holds one, the opposite of the surplus item in the table of
  // damaged files.
  u32(head, 2);
  u32(head, 2);
  Bytes item;
  u8(item, 0);
  wstr(item, "a");
  const std::string sst = rec(159, head) + rec(19, item) + rec(160);
  // The string "x" is passed so that package() writes the content type and relationship for the
  // shared-string part; the replacement then swaps only its bytes.
  EXPECT_EQ(err(package({{"S", sheet(row(0))}}, {"x"}, {}, {{"xl/sharedStrings.bin", sst}})),
            "the file is not a valid spreadsheet: XLSB: shared-string count does not match "
            "records");
  Bytes huge;
  // No items follow these counts, and the size message is still expected instead of the mismatch
  // one, so the announced numbers are judged before the items are counted.
  u32(huge, 2000000);
  u32(huge, 1000001);
  EXPECT_EQ(err(package({{"S", sheet(row(0))}}, {"x"}, {},
                        {{"xl/sharedStrings.bin", rec(159, huge) + rec(160)}})),
            "the file is too large: invalid or oversized shared-string count");
}

}  // namespace xlsb_test
