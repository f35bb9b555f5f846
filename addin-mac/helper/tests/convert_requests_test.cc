// The conversion requests against a saved copy in the add-in's folder: the
// chart found and kept, placed as a new chart, the button's answer and the
// stored offer switch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "handled.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/protocol.h"
#include "plv_pptx_mac_helper/settings.h"
#include "src-pptx-com-addin/tc/tests/tcdeck.h"

namespace convert_requests_test {

namespace h = plv_pptx_mac_helper;
namespace fs = std::filesystem;
using h::protocol::Error;
using h::protocol::Helper;

// An add-in folder of its own as the state folder for the test's life.
struct Folder {
  // The process id keeps test programs that run at the same time in separate folders.
  fs::path dir = fs::temp_directory_path() / ("plv-convert-" + std::to_string(::getpid()));
  // Empty means the variable was unset before, which the destructor must tell apart from a
  // variable set to an empty text.
  std::optional<std::string> before;
  Folder() {
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The value is copied into a string here because the pointer from getenv may no longer hold
    // after the setenv below.
    if (const char* v = std::getenv("PLV_STATE_DIR")) before = v;
    ::setenv("PLV_STATE_DIR", dir.c_str(), 1);
  }
  ~Folder() {
    if (before)
      ::setenv("PLV_STATE_DIR", before->c_str(), 1);
    else
      ::unsetenv("PLV_STATE_DIR");
    fs::remove_all(dir);
  }
  std::string copy(const std::string& bytes) const {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the caller hands the path to the helper. A second copy in the same folder replaces the
    // first.
    std::ofstream(dir / "tc-copy.pptx", std::ios::binary) << bytes;
    return (dir / "tc-copy.pptx").string();
  }
};

// The member order matters: the folder sets PLV_STATE_DIR before the helper is built and outlives
// it on the way down. The id lambda holds this fixture's address, so a fixture must not be copied
// or moved.
struct Fixture {
  Folder folder;
  int next = 0;
  Helper helper{h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
                [this] { return "tc-" + std::to_string(next++); }};
  // tcfind reads its saved copy from the add-in's folder, and without this call the helper has no
  // such folder to read from.
  Fixture() { helper.set_state_dir(folder.dir); }
  std::string ok(std::string_view line) { return handled::ok(helper, line); }
  Error err(std::string_view line) { return handled::err(helper, line); }
};

// Builds the add-in data of a chart with two series over two categories, one row of values for
// each series. Another class name gives the same data under that name, which is how the tests get
// a Gantt chart.
std::string chart_data(const std::string& cls = "CSequenceChartSE") {
  tc_deck::TcData d;
  tc_deck::SequenceChart chart;
  chart.categories = {"2023", "2024"};
  chart.series = {"North", "South"};
  chart.values = {{10, 20}, {5, 15}};
  chart.write(d);
  std::string xml = d.xml();
  if (cls != "CSequenceChartSE") {
    // Runs until the old name is gone, so a replacement must not contain that name itself or the
    // loop would not end. The 16 below is the length of the old name.
    for (std::size_t at; (at = xml.find("CSequenceChartSE")) != std::string::npos;)
      xml.replace(at, 16, cls);
  }
  return xml;
}

// Picks the answer lines whose first character is c, in order and without their newline. A last
// line with no newline counts too: the end is then npos, and substr cuts the huge length down to
// what is left.
std::vector<std::string> lines_starting(const std::string& text, char c) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    if (!line.empty() && line[0] == c) out.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

TEST(ConvertRequests, FindThenMapPlacesANewChartOnce) {
  Fixture f;
  const std::string path = f.folder.copy(tc_deck::deck_of({tc_deck::TcSlide{chart_data()}}));
  EXPECT_EQ(f.ok("tcfind\t1\tTC-chart\t" + path),
            "O\tTC-chart\nF\tTC-chart\nK\tCSequenceChartSE\t1\n");
  const std::string placed = f.ok("tcmap\t100.000\t80.000\t360.000\t216.400");
  const auto ids = lines_starting(placed, 'y');
  ASSERT_EQ(ids, (std::vector<std::string>{"y\ttc-0"}));
  EXPECT_EQ(lines_starting(placed, 'I'), (std::vector<std::string>{"I\ttc-0"}));
  // The line carries the chart's version after "V" and a tab. The get request below has to name
  // it, so substr(2) strips those two characters.
  const auto version = lines_starting(placed, 'V');
  ASSERT_EQ(version.size(), 1u);
  EXPECT_EQ(lines_starting(placed, 'n'),
            (std::vector<std::string>{
                "n\tsome series colours were not in the file and use the default palette"}));
  // The chart is held: its document can be read back by its id.
  EXPECT_EQ(f.ok("get\ttc-0\t" + version[0].substr(2) + "\tseriesData"),
            "J\t[[\"\",\"2023\",\"2024\"],[\"South\",5,15],[\"North\",10,20]]\n");
  // The successful map used up what the find had kept, so placing the same chart again takes a new
  // find.
  EXPECT_EQ(f.err("tcmap\t0\t0\t100\t100"), (Error{"bad_request", "tcmap needs a tcfind first"}));
}

TEST(ConvertRequests, RefusalsOfFindAndMap) {
  Fixture f;
  const std::string path = f.folder.copy(tc_deck::deck_of(
      {tc_deck::TcSlide{chart_data()}, tc_deck::TcSlide{chart_data("CGanttChartSE")}}));
  // Slide numbers count from 1, and a negative one is reported as slide 0. The cases share one
  // helper and one deck of two slides, which makes slide 3 the first one past the end.
  struct Case {
    std::string line;
    Error error;
  } cases[] = {
      {"tcfind\t0\tTC-chart\t" + path, {"unreadable_deck", "the deck has no slide 0"}},
      {"tcfind\t-4\tTC-chart\t" + path, {"unreadable_deck", "the deck has no slide 0"}},
      {"tcfind\t3\tTC-chart\t" + path, {"unreadable_deck", "the deck has no slide 3"}},
      {"tcfind\tx\tTC-chart\t" + path, {"bad_request", "argument 1 of tcfind is not a number"}},
      {"tcfind\t1\tnothing\t" + path,
       {"not_in_slide_data", "this shape is not part of a chart in the slide's add-in data"}},
  };
  for (const auto& c : cases) EXPECT_EQ(f.err(c.line), c.error) << c.line;
  // "2.9" reads slide 2: the gantt chart, found, then refused by the map.
  EXPECT_EQ(f.ok("tcfind\t2.9\tTC-chart\t" + path), "O\tTC-chart\nK\tCGanttChartSE\t1\n");
  EXPECT_EQ(f.err("tcmap\t1\t1\tx\t1"),
            (Error{"bad_request", "argument 3 of tcmap is not a number"}));
  // The map refused just above for its bad number has already used up the found chart, so correct
  // numbers alone do not help.
  EXPECT_EQ(f.err("tcmap\t1\t1\t1\t1"), (Error{"bad_request", "tcmap needs a tcfind first"}));
  f.ok("tcfind\t2\tTC-chart\t" + path);
  EXPECT_EQ(f.err("tcmap\t1\t1\t300\t200"),
            (Error{"gantt", "Gantt charts can't be converted yet; the chart is left as it is"}));
  // A failed find leaves nothing kept.
  f.ok("tcfind\t1\tTC-chart\t" + path);
  // The find before this one succeeded, so the refusal below shows that the failed find dropped
  // the earlier result as well.
  f.err("tcfind\t9\tTC-chart\t" + path);
  EXPECT_EQ(f.err("tcmap\t1\t1\t300\t200").message, "tcmap needs a tcfind first");
}

std::string button(Fixture& f, const std::string& chart,
                   const std::string& rest = "960\t540\t0\t0\t1\t1\t-") {
  return f.ok("tcbtn\t" + chart + "\t" + rest);
}

TEST(ConvertRequests, TheButtonStandsBesideTheChart) {
  Fixture f;
  // The first side with room wins. A chart from 100 to 400 leaves 560 points on its right; one
  // from 600 to 950 leaves 10 there but 600 on its left. Charts of full width go below or above,
  // and one that fills the slide gets the button inside.
  struct Case {
    std::string chart, side;
  } cases[] = {
      {"100\t100\t300\t200", "right"}, {"600\t100\t350\t200", "left"},
      {"0\t100\t960\t200", "below"},   {"0\t300\t960\t240", "above"},
      {"0\t0\t960\t540", "inside"},
  };
  for (const auto& c : cases) {
    const std::string a = button(f, c.chart);
    EXPECT_EQ(lines_starting(a, 'T').back(), "T\tside\t" + c.side) << c.chart;
    EXPECT_EQ(lines_starting(a, 'o').size(), 8u) << c.chart;
  }
  // Right of a chart at (100, 100, 300 × 200), 2 pixels a point on a backing
  // scale of 2: the gap is 8 points and the centre 24 pixels in.
  const std::string a = button(f, "100\t100\t300\t200", "960\t540\t10\t20\t2\t2\tconvert");
  // Across: the chart ends at 400 points, plus the gap 408, times 2 plus the offset 10 is 826, and
  // 24 pixels at backing scale 2 add 48, giving 874. Down: 100 times 2 plus 20 plus 48 is 268. The
  // dismiss part sits 40 away on the diagonal, about 28.3 right and up.
  EXPECT_EQ(lines_starting(a, 'T')[0], "T\tconvert\t874.0\t268.0\t40.0\tConvert to Plotvane chart");
  EXPECT_EQ(lines_starting(a, 'T')[1], "T\tdismiss\t902.3\t239.7\t16.0\tDon't suggest again");
  // The pressed part draws darker.
  EXPECT_NE(a, button(f, "100\t100\t300\t200", "960\t540\t10\t20\t2\t2\t-"));
  // At zero pixels a point there is nothing to draw, and the answer is empty instead of an error.
  EXPECT_EQ(button(f, "100\t100\t300\t200", "960\t540\t0\t0\t0\t1\t-"), "N\n");
  EXPECT_EQ(f.err("tcbtn\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10"),
            (Error{"bad_request", "tcbtn needs argument 11"}));
}

TEST(ConvertRequests, TheOfferSwitchIsStoredWithTheOtherSettings) {
  Fixture f;
  const fs::path file = f.folder.dir / "pptx-mac-addin.json";
  std::ofstream(file) << "{\"backend\": \"acceptance\", \"toolbar\": {\"layout\": \"card\"}}";
  EXPECT_TRUE(h::settings::suggest());
  // Just "1" switches the offer on; other values, "true" and the empty field among them, switch it
  // off. The loop switches it on again each time so that the next value has something to change.
  for (const char* off : {"tcsuggest\ttrue", "tcsuggest\t0", "tcsuggest\t"}) {
    EXPECT_EQ(f.ok(off), "N\n");
    EXPECT_FALSE(h::settings::suggest()) << off;
    EXPECT_EQ(button(f, "100\t100\t300\t200"), "N\n") << off;
    f.ok("tcsuggest\t1");
  }
  EXPECT_EQ(f.ok("tcsuggest\t0"), "N\n");
  {
    // A helper started afterwards reads it off, and the other keys stayed.
    Helper again(h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
                 [] { return std::string("x"); });
    EXPECT_EQ(handled::ok(again, "tcbtn\t100\t100\t300\t200\t960\t540\t0\t0\t1\t1\t-"), "N\n");
  }
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file is written anew as compact JSON with sorted keys and a closing newline, so the spaces
  // of the input are gone while its other keys keep their values.
  EXPECT_EQ(text,
            "{\"backend\":\"acceptance\",\"suggest_tc_convert\":false,\"toolbar\":{\"layout\":"
            "\"card\"}}\n");
  EXPECT_EQ(f.ok("tcsuggest\t1"), "N\n");
  EXPECT_TRUE(h::settings::suggest());
  EXPECT_EQ(f.err("tcsuggest"), (Error{"bad_request", "tcsuggest needs argument 1"}));
  // A file that is not JSON, or a value that is no boolean, leaves the offer on.
  std::ofstream(file) << "not json";
  EXPECT_TRUE(h::settings::suggest());
  std::ofstream(file) << "{\"suggest_tc_convert\": \"no\"}";
  EXPECT_TRUE(h::settings::suggest());
}

}  // namespace convert_requests_test
