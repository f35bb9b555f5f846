// The Excel link in the simulated PowerPoint: the VBA's requests through
// xl-req.txt and plvmac_excel to the real helper, Excel played by the python
// stand-in as PlotvaneExcel.scpt on workbooks written by openpyxl, and the
// marker pill the overlay draws for a linked chart with an open copy.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "plv_pptx_ui/auth.h"
#include "plvmac_sim/render.h"
#include "sim_run.h"

namespace excel_sim_test {

namespace fs = std::filesystem;
using sim_run::slurp;

constexpr const char* kPython = "/usr/bin/python3";

class ExcelSim : public ::testing::Test, protected sim_run::Home {
 protected:
  ExcelSim() : Home("/tmp/plvx-") {
    const fs::path data = fs::absolute("../../helper/tests/data");
    const fs::path scripts = root / "Library/Application Scripts/com.microsoft.Powerpoint";
    fs::create_directories(scripts);
    fs::copy_file(data / "fake_excel.py", scripts / "PlotvaneExcel.scpt");
    fs::create_directories(root / "Data");
    fs::create_directories(root / "Decks");
    book = root / "Data" / "Sales.xlsx";
    copy = root / "Data" / "Sales (copy).xlsx";
    make(book, "10.5");
    make(copy, "70");
    // The helper finds its session in the user's file keychain, under the
    // account of the add-in folder it is started for: signed in.
    const fs::path keys = root / ".local/share/plotvane-keychain";
    fs::create_directories(keys);
    std::string key = "plotvane-pptx-addin";
    key += '\0';
    key += "session@" + folder.string();
    std::string name;
    for (std::uint8_t b : plv_pptx_ui::auth::sha256(key)) {
      char two[3];
      std::snprintf(two, sizeof two, "%02x", b);
      name += two;
    }
    std::ofstream(keys / name) << R"({"token":"sim-token","name":"Ann","email":"ann@example.com"})";
  }
  void make(const fs::path& path, const std::string& north) {
    const std::string cmd = std::string(kPython) + " '" +
                            fs::absolute("../../helper/tests/data/make_workbook.py").string() +
                            "' '" + path.string() + "' k1 --north " + north;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  fs::path book, copy;
};

// Pixels of the marker's blue (0, 99, 255) in a box of the picture.
long pill_blue(const plvmac_sim::Image& img, int x0, int y0, int x1, int y1) {
  long n = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, img.height); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, img.width); ++x) {
      const std::uint32_t p = img.at(x, y);
      const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      n += r < 40 && g > 80 && g < 120 && b > 220;
    }
  return n;
}

TEST_F(ExcelSim, ALinkedChartWithAnOpenCopyShowsThePillUntilDeclined) {
  const std::string deck = (root / "Decks").string();
  const fs::path shown = root / "copy.png", gone = root / "none.png";
  const std::string out = sim_run::run_attached(
      root,
      "view 0 0 1200 800\n"
      "place c1 100 80 " +
          fs::absolute("../../../examples/stacked-bar-revenue.json").string() +
          "\n"
          "select-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n"
          "click c1 center\n"
          "xl ExcelLinkApply {\"chart_ref\":\"pptcom:c1\",\"command\":\"link\",\"orientation\":"
          "\"columns\",\"link_id\":\"k1\",\"deck_dir\":\"" +
          deck + "\",\"excel\":\"@select\\t" + book.string() +
          "\\tQ1 data!A1:C4\"}\n"
          "shapes c1\n"
          "xl-watch on\n"
          "xl ExcelWatch {\"chart_ref\":\"pptcom:c1\",\"deck_dir\":\"" +
          deck + "\",\"excel\":\"@link\\t" + copy.string() +
          "\\tk1\"}\n"
          "wait 100\n"
          "overlay-png " +
          shown.string() +
          "\n"
          "xl ExcelWatchDecline {\"path\":\"" +
          copy.string() +
          "\"}\n"
          "xl ExcelWatch {\"chart_ref\":\"pptcom:c1\",\"deck_dir\":\"" +
          deck +
          "\",\"excel\":\"\"}\n"
          "wait 100\n"
          "overlay-png " +
          gone.string() +
          "\n"
          // The watch's own round: Excel reports the source's values alone; they were
          // never judged in full, so the VBA is asked for a full watch (operation 13).
          "xl-watch-file " +
          book.string() +
          "\\t{\"chart_ref\":\"pptcom:c1\",\"command\":\"watch_values\",\"excel\":\"\","
          "\"deck_dir\":\"" +
          deck +
          "\"}\n"
          "clock 3100\n"
          "wait-log 20000 \"ev\":\"xl_bg\"\n"
          "calls\n"
          "xl-watch off\n");
  // The link wrote the chart (2: with a chart write, applied by the VBA) and
  // the slide's legend now names the workbook's series.
  EXPECT_NE(out.find("xl 2 {"), std::string::npos) << out;
  EXPECT_NE(out.find("\"linked\":true"), std::string::npos) << out;
  EXPECT_NE(out.find("[\"North\",10.5,20,30]"), std::string::npos) << out;
  // xl.txt is ASCII: the middle dot arrives escaped.
  EXPECT_NE(out.find("\"mark\":\"A copy of the source is open: Sales (copy).xlsx \\u00b7 Update "
                     "from it?\""),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("xl 1 {\"mark\":null,\"ok\":true}"), std::string::npos) << out;
  const auto with = plvmac_sim::read_png(shown.string());
  const auto without = plvmac_sim::read_png(gone.string());
  ASSERT_TRUE(with && without) << out;
  // The chart's frame ends at slide y 410 in a slide placed at window
  // (120, 130): the pill starts 6 points below, at its left edge x 220.
  EXPECT_GT(pill_blue(*with, 220, 540, 640, 580), 2000);
  EXPECT_EQ(pill_blue(*without, 220, 540, 640, 580), 0);
  if (const char* keep = std::getenv("PLV_SIM_KEEP")) {
    std::error_code ec;
    fs::copy_file(shown, fs::path(keep) / "excel-pill.png", fs::copy_options::overwrite_existing,
                  ec);
  }
  const std::string log = slurp(folder / "events.jsonl");
  EXPECT_NE(log.find("\"ev\":\"excel\",\"drawn\":1"), std::string::npos) << log;
  EXPECT_NE(log.find("\"ev\":\"xl_bg\",\"ms\":"), std::string::npos) << log;
  EXPECT_NE(log.find(",\"same\":0}"), std::string::npos) << log;
  EXPECT_NE(out.find(" 13:0"), std::string::npos) << out;
}

}  // namespace excel_sim_test
