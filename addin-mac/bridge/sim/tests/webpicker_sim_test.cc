// The web chart picker in the simulated PowerPoint: the real library asks
// the real helper for the page's files, passes the page's messages on, and
// a choice in the page inserts the chart through the VBA's operation 21.
// This PowerPoint has no web engine, so the script posts the messages the
// page's script would.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "sim_run.h"

namespace webpicker_sim_test {

class WebPickerSim : public ::testing::Test, protected sim_run::Home {
 protected:
  WebPickerSim() : Home("/tmp/plvw-") {}
};

using sim_run::lines_of;

TEST_F(WebPickerSim, APieChosenInThePageLandsOnTheSlide) {
  const std::string out =
      sim_run::run_attached(root,
                            "insert-from\n"
                            "wp-page\n"
                            "wp-post {\"t\":\"hello\"}\n"
                            "wp-post {\"t\":\"shown\"}\n"
                            "wp-page\n"
                            "wp-post {\"set\":\"none\",\"t\":\"insert\",\"type\":\"pie\"}\n"
                            "wait 200\n"
                            "wp-page\n"
                            "charts\n"
                            "calls\n");
  const std::string log = sim_run::slurp(folder / "events.jsonl");
  EXPECT_NE(out.find("insert-from 1\n"), std::string::npos) << out;
  // The entry page and the script it names, each served once.
  const auto files = lines_of(out, "wp-file ");
  ASSERT_GE(files.size(), 2u) << out;
  EXPECT_EQ(
      files[0].rfind("wp-file plvpicker://picker/index.html 200 text/html; charset=utf-8 ", 0), 0u)
      << files[0];
  EXPECT_EQ(files[1].rfind("wp-file plvpicker://picker/picker.js 200 text/javascript", 0), 0u)
      << files[1];
  // The hello is answered with the page's start message.
  const auto scripts = lines_of(out, "wp-script ");
  ASSERT_FALSE(scripts.empty()) << out;
  EXPECT_NE(scripts[0].find("window.plvReceive({\"base\":\"https://"), std::string::npos)
      << scripts[0];
  // Hidden until the page is shown, shown at the picker's size, hidden
  // again by the insert.
  const auto pages = lines_of(out, "wp-page ");
  ASSERT_EQ(pages.size(), 3u) << out;
  EXPECT_EQ(pages[0].rfind("wp-page hidden", 0), 0u);
  EXPECT_EQ(pages[1].rfind("wp-page shown ", 0), 0u) << pages[1];
  EXPECT_NE(pages[1].find(" 780 620"), std::string::npos) << pages[1];
  EXPECT_EQ(pages[2].rfind("wp-page hidden", 0), 0u);
  EXPECT_NE(log.find("\"ev\":\"web_picker_shown\""), std::string::npos) << log;
  // Operation 21 made the VBA insert: one chart, a pie.
  EXPECT_NE(out.find(" 21:0"), std::string::npos) << out;
  const auto charts = lines_of(out, "charts ");
  ASSERT_EQ(charts.size(), 1u) << out;
  EXPECT_GT(charts[0].size(), std::string("charts ").size()) << out;
  EXPECT_NE(sim_run::slurp(folder / "write.txt").find("\"chartType\":\"pie\""), std::string::npos);
}

TEST_F(WebPickerSim, APageThatNeverSaysHelloLeavesTheWebPickerOff) {
  const std::string out = sim_run::run_attached(root,
                                                "insert-from\n"
                                                "clock 7900\n"
                                                "insert-from\n"
                                                "clock 200\n"
                                                "insert-from\n"
                                                "wp-post {\"t\":\"hello\"}\n"
                                                "insert-from\n"
                                                "wp-page\n");
  const std::string log = sim_run::slurp(folder / "events.jsonl");
  // Loading, still loading, then off: the natively drawn picker opens
  // instead, from the real helper's "ip" answers.
  const auto opens = lines_of(out, "insert-from ");
  EXPECT_EQ(opens, (std::vector<std::string>{"insert-from 1", "insert-from 1", "insert-from 1",
                                             "insert-from 1"}))
      << out;
  EXPECT_NE(log.find("\"ev\":\"kit_window_open\",\"verb\":\"ip\""), std::string::npos) << log;
  EXPECT_NE(log.find("\"ev\":\"web_picker_failed\",\"why\":\"no hello in 8 s\""), std::string::npos)
      << log;
  EXPECT_EQ(lines_of(out, "wp-file plvpicker://picker/index.html").size(), 1u) << out;
  EXPECT_NE(out.find("wp-page hidden"), std::string::npos) << out;
}

}  // namespace webpicker_sim_test
