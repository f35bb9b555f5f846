// The Excel link in the simulated PowerPoint: the VBA's requests through
// xl-req.txt and plvmac_excel to the real helper, Excel played by the python
// stand-in as PlotvaneExcel.scpt on workbooks written by openpyxl, and the
// marker pill the overlay draws for a linked chart with an open copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "plvmac_sim/render.h"
#include "sim_run.h"

namespace excel_sim_test {

namespace fs = std::filesystem;
using sim_run::slurp;

constexpr const char* kPython = "/usr/bin/python3";

class ExcelSim : public ::testing::Test, protected sim_run::Home {
 protected:
  ExcelSim() : Home("/tmp/plvx-") {
    const fs::path data = fs::absolute(std::string(PLV_SOURCE_DIR) + "/addin-mac/helper/tests/data");
    const fs::path scripts = root / "Library/Application Scripts/com.microsoft.Powerpoint";
    fs::create_directories(scripts);
    fs::copy_file(data / "fake_excel.py", scripts / "PlotvaneExcel.scpt");
    fs::create_directories(root / "Data");
    fs::create_directories(root / "Decks");
    book = root / "Data" / "Sales.xlsx";
    copy = root / "Data" / "Sales (copy).xlsx";
    make(book, "10.5");
    make(copy, "70");
    sim_run::sign_in(*this);
  }
  void make(const fs::path& path, const std::string& north) {
    const std::string cmd = std::string(kPython) + " '" +
                            fs::absolute(std::string(PLV_SOURCE_DIR) + "/addin-mac/helper/tests/data/make_workbook.py").string() +
                            "' '" + path.string() + "' k1 --north " + north;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  // The user selects the example chart, links it to the workbook's range
  // and the VBA switches the watch on.
  std::string linked_and_watched(const std::string& deck) const {
    return "view 0 0 1200 800\nplace c1 100 80 " +
           fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json").string() +
           "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\nclick c1 center\n"
           "xl ExcelLinkApply {\"chart_ref\":\"pptcom:c1\",\"command\":\"link\",\"orientation\":"
           "\"columns\",\"link_id\":\"k1\",\"deck_dir\":\"" +
           deck + "\",\"excel\":\"@select\\t" + book.string() +
           "\\tQ1 data!A1:C4\"}\nxl-watch on\n";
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
          fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json").string() +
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

// Runs a script after the attach and before the detach, as run_attached does,
// handing every line of the program's output to `seen` as it comes: the test
// acts as another user of the machine while PowerPoint runs.
std::string run_watching(const fs::path& home, const std::string& body,
                         const std::function<void(const std::string&)>& seen) {
  std::ofstream(home / "script.txt") << "cb on\nattach 960\nwait-log 20000 \"ev\":\"push_open\"\n"
                                     << body << "detach\n";
  const std::string cmd = std::string(PLV_SIM_EXE) + " run --home " + home.string() + " " +
                          (home / "script.txt").string();
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[8192];
  while (std::fgets(buf, sizeof buf, p)) {
    out += buf;
    seen(buf);
  }
  ::pclose(p);
  return out;
}

// The user edits the linked workbook while PowerPoint runs; the watch's own
// round notices it (Excel reports the values alone, the VBA then runs the full
// watch, operation 13) and the chart gets the "Update" pill. A release on the
// pill that began elsewhere is not the pill's; a click on it runs operation
// 14, for which the VBA updates the chart from the workbook, and the pill
// goes. While Excel is the front application the watch reads nothing.
TEST_F(ExcelSim, AClickOnTheUpdatePillUpdatesTheChartFromItsWorkbook) {
  const std::string deck = (root / "Decks").string();
  const fs::path before = root / "before.png", after = root / "after.png";
  const fs::path edited = root / "edited";
  const std::string watch_file =
      "xl-watch-file " + book.string() +
      "\\t{\"chart_ref\":\"pptcom:c1\",\"command\":\"watch_values\",\"excel\":\"\","
      "\"deck_dir\":\"" +
      deck + "\"}\n";
  bool changed = false;
  const std::string out = run_watching(
      root,
      linked_and_watched(deck) + "xl ExcelWatch {\"chart_ref\":\"pptcom:c1\",\"deck_dir\":\"" +
          deck + "\",\"excel\":\"@link\\t" + book.string() +
          "\\tk1\"}\n"
          // Here the user changes North's January in the workbook.
          "wait-file 60000 " +
          edited.string() + "\n" + watch_file +
          // Excel in front: the watch's tick reads nothing.
          "screen-front excel\n"
          "clock 3100\n"
          "screen-front ppt\n"
          "clock 3100\n"
          "wait-log 20000 \"ev\":\"xl_bg\"\n"
          "wait 100\n"
          "cat targets.txt\n"
          "overlay-png " +
          before.string() +
          "\n"
          "shapes c1\n"
          // A second click beside the chart (the overlay leaves it to
          // PowerPoint, and the chart stays selected), released on the pill.
          "down 900 500 - 2\n"
          "up @xl-marker\n"
          "wait 100\n"
          "calls\n"
          "click @xl-marker\n"
          "wait 200\n"
          "overlay-png " +
          after.string() +
          "\n"
          "shapes c1\n"
          "xl-log\n"
          "calls\n"
          "xl-watch off\n",
      [&](const std::string& line) {
        if (changed || line.rfind("xl 1 {\"mark\":null", 0) != 0) return;
        changed = true;
        make(book, "99");
        std::ofstream(edited) << "";
      });
  ASSERT_TRUE(changed) << out;
  EXPECT_NE(out.find("wait-file seen\n"), std::string::npos) << out;
  EXPECT_EQ(sim_run::lines_of(out, "screen-front ok").size(), 2u) << out;
  const std::string log = slurp(folder / "events.jsonl");
  // The tick with Excel in front was skipped; the next one read the values.
  const auto skipped = log.find("\"skip\":\"excel_front\"");
  ASSERT_NE(skipped, std::string::npos) << log;
  EXPECT_NE(log.find("\"ev\":\"xl_bg\",\"ms\":", skipped), std::string::npos) << log;
  // The full watch the VBA ran for operation 13 found the source changed.
  EXPECT_NE(out.find("xl-log watch 1 {\"click\":\"update\""), std::string::npos) << out;
  EXPECT_NE(out.find("cat targets.txt xl-marker "), std::string::npos) << out;
  // The release that began beside the chart was not the pill's: it went on,
  // with no click and no operation 14 before the real click.
  EXPECT_NE(out.find("down pass\nup pass\n"), std::string::npos) << out;
  const auto calls = sim_run::lines_of(out, "calls");
  ASSERT_EQ(calls.size(), 2u) << out;
  EXPECT_EQ(calls[0].find(" 14:0"), std::string::npos) << out;
  EXPECT_NE(calls[1].find(" 14:0"), std::string::npos) << out;
  ASSERT_NE(log.find("\"ev\":\"xl_click\""), std::string::npos) << log;
  EXPECT_EQ(log.find("\"ev\":\"xl_click\""), log.rfind("\"ev\":\"xl_click\"")) << log;
  EXPECT_NE(out.find("click @xl-marker "), std::string::npos) << out;
  EXPECT_NE(out.find(" swallow\n", out.find("click @xl-marker ")), std::string::npos) << out;
  // Operation 14: the VBA updated the chart, which now draws North's 99.
  EXPECT_NE(out.find("xl-log click update 2 {"), std::string::npos) << out;
  EXPECT_NE(out.find("\"updated\":true"), std::string::npos) << out;
  const auto lists = sim_run::shape_lists(out, "c1");
  ASSERT_EQ(lists.size(), 2u) << out;
  // North's January segment grows with its value going from 10.5 to 99.
  using sim_run::height_of;
  EXPECT_GT(height_of(lists[0], "segments-0-0"), 0) << out;
  EXPECT_GT(height_of(lists[1], "segments-0-0"), height_of(lists[0], "segments-0-0") + 50) << out;
  // The pill showed before the click and is gone after it.
  const auto with = plvmac_sim::read_png(before.string());
  const auto without = plvmac_sim::read_png(after.string());
  ASSERT_TRUE(with && without) << out;
  EXPECT_GT(pill_blue(*with, 220, 540, 640, 580), 500);
  EXPECT_EQ(pill_blue(*without, 220, 540, 640, 580), 0);
  if (const char* keep = std::getenv("PLV_SIM_KEEP")) {
    std::error_code ec;
    fs::copy_file(before, fs::path(keep) / "excel-update-pill.png",
                  fs::copy_options::overwrite_existing, ec);
    fs::copy_file(after, fs::path(keep) / "excel-update-clicked.png",
                  fs::copy_options::overwrite_existing, ec);
  }
}

// Pixels of the warning marker's red (198, 40, 40) in a box of the picture.
long pill_red(const plvmac_sim::Image& img, int x0, int y0, int x1, int y1) {
  long n = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, img.height); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, img.width); ++x) {
      const std::uint32_t p = img.at(x, y);
      const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      n += r > 180 && r < 215 && g > 25 && g < 55 && b > 25 && b < 55;
    }
  return n;
}

// The marker's other actions. An open copy of the source gives the "Update from it?"
// pill, whose click takes the chart's data from the copy (and links it there); once
// that copy is deleted the chart's source is missing, the pill turns red ("Relink…"),
// and its click links the chart again to the range the user selected in Excel.
TEST_F(ExcelSim, TheMarkerTakesTheDataFromTheOpenCopyAndRelinksAMissingSource) {
  const std::string deck = (root / "Decks").string();
  const fs::path missing = root / "missing.png", relinked = root / "relinked.png";
  const fs::path gone = root / "gone";
  const std::string watch = "xl ExcelWatch {\"chart_ref\":\"pptcom:c1\",\"deck_dir\":\"" + deck;
  bool deleted = false;
  const std::string out =
      run_watching(root,
                   linked_and_watched(deck) + watch + "\",\"excel\":\"@link\\t" + copy.string() +
                       "\\tk1\"}\n"
                       "wait 100\n"
                       "click @xl-marker\n"
                       "wait 200\n"
                       "shapes c1\n"
                       "xl-log\n"
                       // Here the user deletes the copy the chart now takes its data from.
                       "wait-file 60000 " +
                       gone.string() + "\n" + watch +
                       "\",\"excel\":\"\"}\n"
                       "wait 100\n"
                       "overlay-png " +
                       missing.string() +
                       "\n"
                       // Without a range chosen in Excel the click relinks nothing.
                       "click @xl-marker\n"
                       "wait 200\n"
                       "xl-log\n" +
                       watch +
                       "\",\"excel\":\"\"}\n"
                       "wait 100\n"
                       "xl-select " +
                       book.string() +
                       "\\tQ1 data!A1:C4\n"
                       "click @xl-marker\n"
                       "wait 200\n"
                       "overlay-png " +
                       relinked.string() +
                       "\n"
                       "shapes c1\n"
                       "xl-log\n"
                       "xl-watch off\n",
                   [&](const std::string& line) {
                     if (deleted || line.rfind("xl-log click copy 2 ", 0) != 0) return;
                     deleted = true;
                     fs::remove(copy);
                     std::ofstream(gone) << "";
                   });
  ASSERT_TRUE(deleted) << out;
  // The copy's mark, then the click: the chart holds the copy's 70 and is linked to it.
  EXPECT_NE(out.find("xl 1 {\"click\":\"copy\""), std::string::npos) << out;
  // The last "xl-log" lists all three clicks.
  auto log_lines = sim_run::lines_of(out, "xl-log click ");
  ASSERT_EQ(log_lines.size(), 6u) << out;
  log_lines.erase(log_lines.begin(), log_lines.begin() + 3);
  EXPECT_NE(log_lines[0].find("[\"North\",70,20,30]"), std::string::npos) << out;
  EXPECT_NE(log_lines[0].find("\"updated\":true"), std::string::npos) << out;
  // The deleted copy is missing; its pill is red and says so.
  EXPECT_NE(out.find("\"click\":\"relink\",\"mark\":\"Can't find Sales (copy).xlsx \\u00b7 "
                     "Relink\\u2026\""),
            std::string::npos)
      << out;
  EXPECT_EQ(log_lines[1], "xl-log click relink none") << out;
  // With the range chosen in Excel the chart is linked to the workbook again.
  EXPECT_NE(log_lines[2].find("xl-log click relink 2 {"), std::string::npos) << out;
  EXPECT_NE(log_lines[2].find("[\"North\",10.5,20,30]"), std::string::npos) << out;
  EXPECT_NE(log_lines[2].find("\"path\":\"" + book.string() + "\""), std::string::npos) << out;
  const auto red = plvmac_sim::read_png(missing.string());
  const auto after = plvmac_sim::read_png(relinked.string());
  ASSERT_TRUE(red && after) << out;
  EXPECT_GT(pill_red(*red, 220, 540, 640, 580), 500);
  EXPECT_EQ(pill_red(*after, 220, 540, 640, 580), 0);
  EXPECT_EQ(pill_blue(*after, 220, 540, 640, 580), 0);
  if (const char* keep = std::getenv("PLV_SIM_KEEP")) {
    std::error_code ec;
    fs::copy_file(missing, fs::path(keep) / "excel-relink-pill.png",
                  fs::copy_options::overwrite_existing, ec);
  }
}

}  // namespace excel_sim_test
