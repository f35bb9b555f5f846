// Our delimited text opened by LibreOffice: the values it reads from our export are ours.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cellwright_model/sheet.h"
#include "cellwright_xlsx/csv.h"
#include "cellwright_xlsx/read.h"
#include "peer_tools.h"

namespace csv_peers_test {

namespace fs = std::filesystem;
using cellwright_core::value::Value;

using peer_tools::have;
using peer_tools::run;
using peer_tools::TempDir;

// Exports a small sheet, has LibreOffice convert the text to xlsx, and reads that back cell by
// cell, so a quoting or encoding slip shows up as a changed kind or value. Cell (2,1) is left
// unset to put an empty field between two filled ones.
TEST(CsvPeers, LibreOfficeReadsOurExportAsTheSameValues) {
  if (!have("command -v soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  cellwright_model::workbook::Workbook wb;
  auto& s = *wb.sheet_mut(0);
  s.set_value(0, 0, Value(std::string("name")));
  s.set_value(0, 1, Value(std::string("Smith, J")));
  s.set_value(0, 2, Value(std::string("say \"hi\"")));
  s.set_value(1, 0, Value::number(1.0 / 3.0));
  s.set_value(1, 1, Value::number(-1234.5));
  s.set_value(1, 2, Value::number(1e15));
  s.set_value(2, 0, Value(std::string("caf\xC3\xA9")));
  s.set_value(2, 2, Value::number(0.1));
  // Returns an empty string for numbers, so the number checks below pass only if the writer forms
  // the text of these unformatted cells without this callback.
  auto text = [](const auto&, const cellwright_model::sheet::Sheet& sh, std::uint32_t r,
                 std::uint32_t c) {
    auto v = sh.value(r, c);
    return v.is_text() ? std::string(v.as_text()) : std::string();
  };
  auto out = cellwright_xlsx::csv::write_csv_limited(wb, s, 0, 1 << 20, text);
  ASSERT_TRUE(out.ok());
  TempDir dir;
  const fs::path file = dir.path / "ours.csv";
  // The temporary stream is destroyed at the end of this statement, which closes and flushes the
  // file before soffice opens it.
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(out->data()), static_cast<std::streamsize>(out->size()));
  // A profile inside the temporary directory keeps the run apart from the user's settings and from
  // an instance that is already open.
  const std::string profile = "-env:UserInstallation=file://" + (dir.path / "profile").string();
  run("timeout 180 soffice " + profile +
      " --headless --infilter=CSV:44,34,76,1 --convert-to xlsx --outdir " + dir.path.string() +
      " " + file.string() + " >/dev/null 2>&1");
  // The converter keeps the base name, so ours.csv becomes ours.xlsx. The result of the command is
  // not looked at; a failed conversion shows here as an empty vector.
  std::ifstream in(dir.path / "ours.xlsx", std::ios::binary);
  const std::vector<std::uint8_t> xlsx((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
  ASSERT_FALSE(xlsx.empty()) << "LibreOffice wrote no xlsx";
  auto back = cellwright_xlsx::read::read_xlsx(xlsx);
  ASSERT_TRUE(back.ok()) << back.error().message();
  const auto& t = *back->workbook.sheet(0);
  for (std::uint32_t r = 0; r < 3; ++r)
    for (std::uint32_t c = 0; c < 3; ++c) {
      const Value want = s.value(r, c), got = t.value(r, c);
      ASSERT_EQ(got.kind(), want.kind()) << r << "," << c;
      if (want.is_text()) {
        EXPECT_EQ(got.as_text(), want.as_text()) << r << "," << c;
      } else if (want.is_number()) {
        // LibreOffice reads decimal text to 15 significant digits; ours round-trips all 17.
        EXPECT_NEAR(got.as_number(), want.as_number(), std::abs(want.as_number()) * 1e-14)
            << r << "," << c;
      }
    }
}

}  // namespace csv_peers_test
