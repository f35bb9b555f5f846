// Cell formats against real peers: the workbook of format_book.py (python3-openpyxl) holds
// numbers and texts under number formats and conditional formats. It is printed to PDF and
// read back the way a reader meets the page: poppler gives each cell's words and place, the
// page's pixels their colour and the fill behind them. LibreOffice prints the same workbook,
// and the workbook as Cellwright saves it, where it shows a case as Excel does. The window
// script format_looks.py reads the same cases on the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine_fixture.h"

namespace format_peers_test {

using engine_fixture::Json;
using engine_fixture::ok;
using engine_fixture::run;

// Beside LibreOffice and openpyxl, poppler reads the pages and PIL their pixels.
bool have_readers() {
  return std::filesystem::exists("/usr/bin/pdftotext") &&
         std::filesystem::exists("/usr/bin/pdftoppm") &&
         run("/usr/bin/python3 -c 'import PIL' 2>&1").empty();
}

// Whether two RRGGBB colours are within 48 of each other in every channel: a smoothed glyph's
// strongest pixel, or a PDF colour a reader rounds, still counts as its colour.
bool near(const std::string& got, const std::string& want) {
  if (got.size() != 6 || want.size() != 6) return false;
  for (int i = 0; i < 6; i += 2) {
    const int a = std::stoi(got.substr(i, 2), nullptr, 16);
    const int b = std::stoi(want.substr(i, 2), nullptr, 16);
    if (std::abs(a - b) > 48) return false;
  }
  return true;
}

struct FormatPeers : engine_fixture::PeerBook {
  void SetUp() override {
    PeerBook::SetUp();
    if (!IsSkipped() && !have_readers()) GTEST_SKIP() << "poppler or PIL is missing";
  }
  // LibreOffice's PDF of the workbook BOOK, in the folder OUT.
  std::string their_pdf(const std::string& book, const std::string& out) {
    run("/usr/bin/soffice -env:UserInstallation=file://" + at("profile") +
        " --headless --convert-to pdf " + book + " --outdir " + at(out) + " 2>&1");
    return at(out) + "/" + std::filesystem::path(book).stem().string() + ".pdf";
  }
  // What format_page.py reads on the first page of PDF, drawn into the picture NAME.
  Json seen(const std::string& pdf, const std::string& name) {
    const std::string got = run("/usr/bin/python3 " + std::string(plv_test_data_dir) +
                                "/format_page.py " + pdf + " " + at(name));
    const Json j = Json::parse(got, nullptr, false);
    EXPECT_TRUE(j.is_object()) << pdf << ": " << got;
    return j.is_object() ? j : Json::object();
  }
};

std::string book_script() { return std::string(plv_test_data_dir) + "/format_book.py"; }

// Each case as the printed page shows it, as LibreOffice prints it where it follows Excel, and
// as LibreOffice prints the workbook Cellwright saved: the saved file keeps every number
// format and rule.
TEST_F(FormatPeers, NumberFormatsAndRulesPrintAsTheirRulesGive) {
  const std::string book = at("formats.xlsx");
  ASSERT_EQ(run("/usr/bin/python3 " + book_script() + " " + book), "");
  const Json cases = Json::parse(run("/usr/bin/python3 " + book_script() + " --cases"));
  ASSERT_GT(cases.size(), 30u);
  ok(s, "file.open", Json{{"path", book}}.dump());
  const std::string ours = at("ours.pdf");
  ok(s, "file.exportPdf", Json{{"path", ours}}.dump());
  const std::string saved = at("saved.xlsx");
  ok(s, "file.saveAs", Json{{"path", saved}}.dump());

  const Json mine = seen(ours, "ours");
  const Json theirs = seen(their_pdf(book, "lo"), "theirs");
  const Json kept = seen(their_pdf(saved, "kept"), "kept");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Json& c = cases[i];
    const std::string label = "r" + std::to_string(i + 1);
    SCOPED_TRACE(label + " " + c[0].dump() + " as " + c[1].get<std::string>() + " " +
                 c[2].get<std::string>());
    const auto check = [&](const Json& page, const char* whose) {
      ASSERT_TRUE(page.contains(label)) << whose << " shows nothing of it";
      const auto& got = page[label];
      EXPECT_EQ(got[0], c[3]) << whose;
      EXPECT_TRUE(near(got[1].get<std::string>(), c[4].get<std::string>()))
          << whose << ": text in " << got[1] << ", not " << c[4];
      EXPECT_TRUE(near(got[2].get<std::string>(), c[5].get<std::string>()))
          << whose << ": filled " << got[2] << ", not " << c[5];
    };
    check(mine, "Cellwright's page");
    if (!c[6].get<bool>()) continue;
    check(theirs, "LibreOffice's page");
    check(kept, "LibreOffice's page of the saved workbook");
  }
}

}  // namespace format_peers_test
