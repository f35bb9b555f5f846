// The file layer: kinds by extension, whole-file reads and atomic writes, the reader choice,
// the fix-ups of opened workbooks, encoding by kind, and the shared helpers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cellwright_engine/io/export.h"
#include "cellwright_engine/io/files.h"
#include "cellwright_model/style_table.h"
#include "cellwright_xlsx/package.h"
#include "cellwright_xlsx/write.h"

namespace io_test {

using namespace cellwright_engine::io;
using cellwright_core::value::Value;
using cellwright_engine::EngineError;

// A view, not a copy: the string must outlive it. A temporary passed inside a call is fine, as it
// lives until the whole expression is done.
std::span<const std::uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Success gives a fixed text and not an empty string, so a comparison with an expected message
// fails readably when the call went through.
template <class T>
std::string failure(const Or<T>& r) {
  if (auto* e = std::get_if<EngineError>(&r)) return e->message;
  return "(succeeded)";
}

// Every test gets its own new directory, removed with its contents afterwards, so a listing shows
// only what that test wrote.
struct TempDir : ::testing::Test {
  std::filesystem::path dir;
  void SetUp() override {
    // `mkdtemp` writes the chosen name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/cw_io_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string at(const std::string& name) const { return (dir / name).string(); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      out.push_back(e.path().filename());
    // A directory is listed in no fixed order; sorting makes the result comparable.
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST(FileKinds, FromTheLastExtensionIgnoringCase) {
  // Only the last extension counts, so `archive.tar.gz` is judged by `gz`. A name that is nothing
  // but `.csv` has no extension, a trailing slash is ignored, `.txt` is read as tab-separated, and
  // a byte that isn't valid UTF-8 gives an unknown kind.
  const std::pair<const char*, FileKind::Kind> cases[] = {
      {"Report.XLSX", FileKind::Xlsx},
      {"report.xlsx", FileKind::Xlsx},
      {"a/b.xltm", FileKind::Xlsx},
      {"old.xls", FileKind::Xls},
      {"t.XLT", FileKind::Xls},
      {"b.xlsb", FileKind::Xlsb},
      {"c.ods", FileKind::Ods},
      {"d.csv", FileKind::Csv},
      {"notes.TXT", FileKind::Tsv},
      {"e.tab", FileKind::Tsv},
      {"data.cwjson", FileKind::Json},
      {"data.JSON", FileKind::Json},
      {"p.htm", FileKind::Html},
      {"noext", FileKind::Unknown},
      {"archive.tar.gz", FileKind::Unknown},
      {".csv", FileKind::Unknown},
      {"dir.csv/", FileKind::Csv},
      {"x.\xff", FileKind::Unknown},
  };
  for (const auto& [path, kind] : cases) EXPECT_EQ(FileKind::from_path(path).kind, kind) << path;
}

TEST(SheetNames, FromTheFileStem) {
  // Characters not allowed in sheet names are dropped, as are quotes at the ends, and the rest is
  // cut to 31 characters. If nothing is left, or the reserved name History in any case, there is
  // no name.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"Q1: sales/2024 [final]", "Q1 sales2024 final"},
      {std::string(40, 'n'), std::string(31, 'n')},
      {"history", std::nullopt},
      {"'''", std::nullopt},
      {"'quoted'", "quoted"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
  };
  for (const auto& [stem, name] : cases) EXPECT_EQ(sheet_name_for_stem(stem), name) << stem;
  cellwright_model::workbook::Workbook wb;
  // A stem that yields no name leaves the sheet as it was called.
  rename_first_sheet(wb, "/tmp/History.csv");
  EXPECT_EQ(wb.sheets[0]->name, "Sheet1");
  rename_first_sheet(wb, "/tmp/budget 2026.csv");
  EXPECT_EQ(wb.sheets[0]->name, "budget 2026");
}

TEST(Base64, LenientDecodingAndStandardEncoding) {
  // A data URL prefix up to the comma is skipped, white space is ignored and padding may be
  // missing. Any other character outside the alphabet, here `!` and `-`, fails the whole text.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"data:application/octet-stream;base64,QUJD", "ABC"},
      {"QU JD\n", "ABC"},
      {"QUJD!", std::nullopt},
      {"QQ", "A"},
      {"QQ==", "A"},
      {"Q-", std::nullopt},
      {"", ""},
  };
  for (const auto& [text, want] : cases) {
    auto got = base64_decode(text);
    // Failure and an empty result differ: the empty text decodes to zero bytes and is a success.
    if (!want) {
      EXPECT_FALSE(got) << text;
    } else {
      ASSERT_TRUE(got) << text;
      EXPECT_EQ(std::string(got->begin(), got->end()), *want) << text;
    }
  }
  // Three bytes fill the first group, `QUJD`. The fourth stands alone and needs two padding
  // characters.
  EXPECT_EQ(base64_encode(bytes_of("ABCD")), "QUJDRA==");
}

TEST(ImageSize, PngAndJpegHeaders) {
  std::string png = "\x89PNG\r\n\x1a\n";
  // The length is given because the literal holds zero bytes, at which the string would otherwise
  // end.
  png += std::string("\0\0\0\x0dIHDR", 8);
  png += std::string("\x00\x00\x01\x2c\x00\x00\x00\xc8", 8);
  // Width and height are four bytes each, highest byte first: 0x012C is 300 and 0x00C8 is 200.
  EXPECT_EQ(image_size(bytes_of(png)), (ImageSize{300, 200}));
  // The height ends with byte 24, so 23 bytes are one too few.
  EXPECT_EQ(image_size(bytes_of(png.substr(0, 23))), std::nullopt);
  // An application segment, then a progressive frame of 640 by 480.
  const std::string jpeg = std::string("\xFF\xD8\xFF\xE0\x00\x04\x00\x00", 8) +
                           std::string("\xFF\xC2\x00\x11\x08\x01\xE0\x02\x80\x03\x00\x00", 12);
  // The frame stores the height first, 0x01E0 = 480, then the width, 0x0280 = 640. The segment
  // before it has to be skipped by its length of 4, which includes the two length bytes.
  EXPECT_EQ(image_size(bytes_of(jpeg)), (ImageSize{640, 480}));
  // Eleven bytes end inside the frame's length field, before either size.
  EXPECT_EQ(image_size(bytes_of(jpeg.substr(0, 11))), std::nullopt);
  // A huffman table (0xC4) is no frame; a scan that runs out gives none.
  const std::string no_frame = std::string("\xFF\xD8\xFF\xC4\x00\x02", 6) + std::string(10, '\0');
  EXPECT_EQ(image_size(bytes_of(no_frame)), std::nullopt);
  EXPECT_EQ(image_size(bytes_of("GIF89a......")), std::nullopt);
}

TEST(FitImportedRows, AHeightFromTheFileIsKeptUnlessFittingIsCloseOrTaller) {
  cellwright_model::workbook::Workbook wb;
  auto& s = *wb.sheet_mut(0);
  // Two lines of text: a row that fitting measures.
  for (std::uint32_t r = 0; r < 4; ++r)
    s.cells.set(r, 0, cellwright_model::cell::Cell(Value::text("a\nb")));
  s.cells.set(4, 0, cellwright_model::cell::Cell(Value::number(1)));
  // The first pass only finds out how high two lines of text come out. The offsets below are
  // measured from that height, so the test doesn't depend on a particular font.
  fit_imported_rows(wb);
  ASSERT_TRUE(wb.sheet(0)->rows.at(0).size);
  const float fitted = *wb.sheet(0)->rows.at(0).size;
  auto& t = *wb.sheet_mut(0);
  t.rows[1].size = fitted + 0.4f;   // within half a point: the fitted height wins
  t.rows[2].size = fitted + 15.0f;  // far above: the file's height stays
  t.rows[3].size = fitted - 5.0f;   // below: fitting makes it taller
  t.rows[4].size = 30.0f;           // a plain number needs no fitting: 30 stays
  // The second pass meets heights that could have come from a file. Row 3 must grow by 5 points,
  // while row 2 keeps its additional 15.
  fit_imported_rows(wb);
  const auto& rows = wb.sheet(0)->rows;
  EXPECT_EQ(rows.at(1).size, fitted);
  EXPECT_EQ(rows.at(2).size, fitted + 15.0f);
  EXPECT_EQ(rows.at(3).size, fitted);
  EXPECT_EQ(rows.at(4).size, 30.0f);
}

TEST(Export, CssOfACellAndTheWebPageLimits) {
  using namespace cellwright_model::style;
  cellwright_model::workbook::Workbook wb;
  auto& s = *wb.sheet_mut(0);
  const auto style = wb.styles.derive(0, [](Style& st) {
    st.font.bold = true;
    st.font.color = *Color::from_hex("#FF0000");
    st.fill.pattern = PatternType::Solid;
    st.fill.fg = *Color::from_hex("#FFFF00");
    st.align.h = HAlign::Center;
  });
  // The text holds each character that matters in HTML. The page must escape `<`, `>`, `&` and the
  // double quote and may leave the single quote alone.
  s.cells.set(0, 0, cellwright_model::cell::Cell(Value::text("a<b & \"c\">d'"), {}, style));
  // One third shows where the two formats differ: the page prints the displayed 0.333333333, the
  // CSV all the digits of the stored number.
  s.cells.set(0, 1, cellwright_model::cell::Cell(Value::number(1.0 / 3)));
  // The merge reaches C3, while the filled cells end at B2. Only `rowspan` and `colspan` can
  // express the part outside.
  s.merges.push_back(*cellwright_core::addr::RangeRef::parse("B2:C3"));
  s.cells.set(1, 1, cellwright_model::cell::Cell(Value::text("m")));
  auto page = to_html(wb, 0);
  const auto& b = std::get<std::vector<std::uint8_t>>(page);
  const std::string html(b.begin(), b.end());
  EXPECT_NE(html.find("<td style=\"font-weight:bold;color:#FF0000;background:#FFFF00;text-align:"
                      "center;\">a&lt;b &amp; &quot;c&quot;&gt;d'</td>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<td style=\"text-align:right;\">0.333333333</td>"), std::string::npos);
  // The merged area spans past the used range; its spans say so.
  EXPECT_NE(html.find("<tr><td style=\"text-align:left;\"></td><td style=\"text-align:left;\" "
                      "rowspan=\"2\" colspan=\"2\">m</td></tr></table>"),
            std::string::npos)
      << html;
  EXPECT_TRUE(html.starts_with("<!doctype html><html><head><meta charset=\"utf-8\"><title>Sheet1"));
  EXPECT_TRUE(html.ends_with("</table></body></html>"));

  auto csv_bytes = std::get<std::vector<std::uint8_t>>(csv(wb, *wb.sheet(0), ','));
  const std::string text(csv_bytes.begin(), csv_bytes.end());
  EXPECT_NE(text.find("0.3333333333333333"), std::string::npos) << text;

  cellwright_model::workbook::Workbook tall;
  tall.sheet_mut(0)->cells.set(0, 0, cellwright_model::cell::Cell(Value::number(1)));
  // Row index 100000 is the 100,001st row, the last one allowed. The next index makes 100,002 rows
  // and is refused.
  tall.sheet_mut(0)->cells.set(100000, 0, cellwright_model::cell::Cell(Value::number(1)));
  EXPECT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(to_html(tall, 0)));
  tall.sheet_mut(0)->cells.set(100001, 0, cellwright_model::cell::Cell(Value::number(1)));
  auto refused = to_html(tall, 0);
  ASSERT_TRUE(std::holds_alternative<EngineError>(refused));
  EXPECT_EQ(std::get<EngineError>(refused).message,
            "the sheet is too tall for a web page (100002 rows, at most 100001). Save as .xlsx or "
            "CSV instead.");
  // A sheet index that doesn't exist gives an empty page and no error.
  EXPECT_TRUE(std::get<std::vector<std::uint8_t>>(to_html(tall, 5)).empty());
}

TEST(Opening, ContentWinsOverTheExtension) {
  cellwright_model::workbook::Workbook wb;
  wb.sheet_mut(0)->cells.set(0, 0, cellwright_model::cell::Cell(Value::number(7)));
  auto zip = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind());
  ASSERT_TRUE(zip);
  // The bytes are a real package, so they are read as one despite the `.csv` name. The sheet keeps
  // its stored name, whereas text imports are named after the file.
  auto as_csv = open_bytes_with("data.csv", *zip, std::nullopt, false);
  ASSERT_TRUE(std::holds_alternative<Opened>(as_csv)) << failure(as_csv);
  EXPECT_EQ(std::get<Opened>(as_csv).workbook.sheet(0)->value(0, 0).as_number(), 7);
  EXPECT_EQ(std::get<Opened>(as_csv).workbook.sheet(0)->name, "Sheet1");

  // The reverse case: plain text under an `.xlsx` name is read as delimited text. The semicolon is
  // detected and remembered, and the sheet is called `book` after the file.
  auto text = open_bytes_with("/x/book.xlsx", bytes_of("a;b\n1;2\n"), std::nullopt, false);
  ASSERT_TRUE(std::holds_alternative<Opened>(text)) << failure(text);
  const auto& t = std::get<Opened>(text).workbook;
  EXPECT_EQ(t.sheet(0)->name, "book");
  EXPECT_EQ(t.sheet(0)->value(1, 1).as_number(), 2);
  EXPECT_EQ(t.csv_delimiter, ';');
  // Saved again as CSV it keeps its delimiter; a TSV file forgets the tab.
  auto again = std::get<Bytes>(save_bytes(t, "out.csv"));
  // The remembered semicolon is used again, and lines now end in CR LF although the input had LF
  // alone.
  EXPECT_EQ(std::string(again.begin(), again.end()), "a;b\r\n1;2\r\n");
  auto tsv = open_bytes_with("n.tsv", bytes_of("a\tb\n"), std::nullopt, false);
  EXPECT_FALSE(std::get<Opened>(tsv).workbook.csv_delimiter);
  auto tsv_out = std::get<Bytes>(save_bytes(std::get<Opened>(tsv).workbook, "n.csv"));
  // No delimiter was kept from the tab-separated file, so a save as CSV falls back to the comma.
  EXPECT_EQ(std::string(tsv_out.begin(), tsv_out.end()), "a,b\r\n");

  // The last argument turns off the conversion to numbers, so the cell holds the text `1`.
  auto as_text = open_bytes_with("k.csv", bytes_of("1,2\n"), std::nullopt, true);
  EXPECT_EQ(std::get<Opened>(as_text).workbook.sheet(0)->value(0, 0).as_text(), "1");

  // Bytes of no known format under a name without extension still open and aren't refused.
  const std::string binary("\x01\x02\x00\x03", 4);
  EXPECT_TRUE(std::holds_alternative<Opened>(open_bytes_with("blob", bytes_of(binary), {}, false)));

  auto empty_json = open_bytes_with("e.json", bytes_of(R"({"sheets":[]})"), std::nullopt, false);
  // Refusing a workbook without sheets would pass as well. If it does open, it must have been
  // given one blank sheet, Sheet1.
  if (auto* o = std::get_if<Opened>(&empty_json)) {
    ASSERT_EQ(o->workbook.sheets.size(), 1u);
    EXPECT_EQ(o->workbook.sheets[0]->name, "Sheet1");
  }
  EXPECT_TRUE(failure(open_bytes_with("e.json", bytes_of("{"), {}, false))
                  .starts_with("not a Cellwright JSON workbook: "));
  // The file's signature followed by zeros, 512 bytes together. The signature is enough for the
  // message; no valid content is needed.
  const std::string cfb("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + std::string(504, '\0'));
  EXPECT_EQ(failure(open_bytes_with("old.xls", bytes_of(cfb), {}, false)),
            "'old.xls' is an Excel 97-2003 (.xls) workbook or another legacy binary file. "
            "Cellwright doesn't open these yet; save it as .xlsx in Excel and try again.");
  EXPECT_TRUE(failure(open_bytes_with("b.xlsb", bytes_of("not a package"), {}, false))
                  .starts_with("We can't import 'b.xlsb': "));
  // Only the start of a package. It is recognised as one and then fails to open, so the message
  // names the file and isn't about its kind.
  EXPECT_TRUE(
      failure(open_bytes_with("b.xlsx", bytes_of(std::string("PK\x03\x04\0\0", 6)), {}, false))
          .starts_with("We can't open 'b.xlsx': "));
}

TEST(Saving, KindsAndRefusals) {
  cellwright_model::workbook::Workbook wb;
  const std::pair<const char*, const char*> refused[] = {
      {"a.xls",
       "Excel 97-2003 (.xls) is supported for import only. Save as .xlsx or another "
       "supported export format."},
      {"a.xlsb",
       "XLSB is supported for data import only. Save as .xlsx or another supported "
       "export format."},
      {"a.ods",
       "ODS is supported for data import only. Save as .xlsx or another supported export "
       "format."},
      {"/d/x.pdf", "x.pdf: unknown file format. Save as .xlsx, .csv, .tsv, .json or .html."},
  };
  // The last message shows `x.pdf` without its directory, so only the file name is passed on to
  // the user.
  for (const auto& [path, message] : refused) EXPECT_EQ(failure(save_bytes(wb, path)), message);
  auto json = std::get<Bytes>(save_bytes(wb, "w.json"));
  EXPECT_EQ(std::string(json.begin(), json.end()), wb.serialize());
  auto xlsm = std::get<Bytes>(save_bytes(wb, "w.xlsm"));
  auto pkg = cellwright_xlsx::package::Package::open(xlsm);
  ASSERT_TRUE(pkg);
  // The read is capped at 1 MiB. It can fail, and it can succeed without finding the entry, which
  // is why the result is tested on two levels.
  auto types = pkg->read_limited("[Content_Types].xml", 1 << 20);
  ASSERT_TRUE(types && *types);
  EXPECT_NE(std::string((*types)->begin(), (*types)->end()).find("macroEnabled"),
            std::string::npos);
  wb.active_sheet = 9;
  // CSV saves the active sheet. Index 9 doesn't exist, and the result is empty, not an error.
  EXPECT_TRUE(std::get<Bytes>(save_bytes(wb, "w.csv")).empty());
}

using Disk = TempDir;

TEST_F(Disk, WritesAreAtomicAndKeepTheTargetsMode) {
  const std::string target = at("out.csv");
  ASSERT_FALSE(plv_base::error_of(write_file(target, bytes_of("one"))));
  ::chmod(target.c_str(), 0640);
  // The second write meets an existing file with mode 0640. Replacing a file whole would give it a
  // new mode, so the old one has to be carried over.
  ASSERT_FALSE(plv_base::error_of(write_file(target, bytes_of("two"))));
  auto back = std::get<Bytes>(read_file(target));
  EXPECT_EQ(std::string(back.begin(), back.end()), "two");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // The target stands alone in the directory: no temporary file is left behind after two writes.
  EXPECT_EQ(names(), std::vector<std::string>{"out.csv"});

  // A planted link at the old fixed temporary name is not followed.
  const std::string victim = at("victim");
  std::ofstream(victim) << "keep";
  ::symlink(victim.c_str(), (target + ".cwtmp").c_str());
  ASSERT_FALSE(plv_base::error_of(write_file(target, bytes_of("three"))));
  auto kept = std::get<Bytes>(read_file(victim));
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep");

  const std::string missing = at("no/such/dir/x.csv");
  auto e = plv_base::error_of(write_file(missing, bytes_of("x")));
  ASSERT_TRUE(e);
  // The message is the path as given, followed by the system's own text for the error.
  EXPECT_EQ(e->message, missing + ": No such file or directory");
  // Missing parent directories are not created along the way.
  EXPECT_FALSE(std::filesystem::exists(at("no")));
}

TEST_F(Disk, ReadsOnlyRegularFiles) {
  EXPECT_EQ(failure(read_file(at("absent"))), at("absent") + ": No such file or directory");
  EXPECT_EQ(failure(read_file(dir.string())), dir.string() + ": Is a directory");
  const std::string fifo = at("pipe");
  // Opening a pipe for reading normally waits for a writer, and there is none here. That the call
  // returns at all is part of the check. `/dev/zero` would never come to an end.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(failure(read_file(fifo)), fifo + ": not a regular file");
  EXPECT_EQ(failure(read_file("/dev/zero")), "/dev/zero: not a regular file");
  // The stream is destroyed at once and leaves a file of zero bytes. Reading it is a success with
  // no content, not a failure.
  std::ofstream(at("empty"));
  EXPECT_TRUE(std::get<Bytes>(read_file(at("empty"))).empty());
}

TEST(SourceDir, TheAbsoluteParent) {
  EXPECT_EQ(source_dir(""), std::nullopt);
  EXPECT_EQ(source_dir("/a/b.xlsx"), "/a");
  EXPECT_EQ(source_dir("/b.xlsx"), "/");
  EXPECT_EQ(source_dir("/"), std::nullopt);
  // A relative path is taken from the current directory, so the result can be used later as an
  // absolute one. The empty path and the bare root name no file and have no source directory.
  EXPECT_EQ(source_dir("rel.xlsx"), std::filesystem::current_path().string());
}

}  // namespace io_test
