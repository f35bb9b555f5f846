// LibreOffice reads what the test's binary workbook writer lays out, as the values our import
// reads from the same bytes: the writer (and so the import tests) follow the published format.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cellwright_xlsx/xlsb.h"
#include "xlsb_writer.h"

namespace xlsb_peers_test {

namespace fs = std::filesystem;

std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return "cannot run " + command;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

TEST(XlsbPeers, LibreOfficeReadsTheWritersWorkbookAsOurImportDoes) {
  if (run("command -v soffice >/dev/null 2>&1; echo $?") != "0\n")
    GTEST_SKIP() << "LibreOffice is not installed";
  using namespace xlsb_writer;
  const auto pkg =
      package({{"Data", sheet(row(0) + isst(0, 0) + isst(1, 1) + row(1) + isst(0, 2) +
                              real(1, 12.5) + row(2) + str(0, "inline") + rk(1, 0x00000F47) +
                              row(3) + isst(0, 3) + boolean(1, true))}},
              {"Region", "Total", "North", "flag"});
  auto ours = cellwright_xlsx::xlsb::read_xlsb(pkg);
  ASSERT_TRUE(ours) << ours.error().display();
  const auto& s = *ours->workbook.sheets[0];
  EXPECT_EQ(s.value(1, 1).as_number(), 12.5);
  EXPECT_EQ(s.value(2, 0).as_text(), "inline");

  std::string tmpl = (fs::temp_directory_path() / "xlsbpeer-XXXXXX").string();
  const fs::path dir = mkdtemp(tmpl.data());
  std::ofstream((dir / "w.xlsb").string(), std::ios::binary)
      .write(reinterpret_cast<const char*>(pkg.data()), static_cast<std::streamsize>(pkg.size()));
  // The filter is named: LibreOffice's type detection wants parts (styles, the app
  // properties) that a data-only file does without.
  const std::string log =
      run("soffice -env:UserInstallation=file://" + (dir / "profile").string() +
          " --headless --infilter=\"Calc MS Excel 2007 Binary\" --convert-to csv --outdir " +
          dir.string() + " " + (dir / "w.xlsb").string() + " 2>&1");
  std::ifstream in((dir / "w.csv").string(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  fs::remove_all(dir);
  EXPECT_EQ(text.str(), "Region,Total\nNorth,12.5\ninline,9.77\nflag,TRUE\n") << log << dir;
}

}  // namespace xlsb_peers_test
