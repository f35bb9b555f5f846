// The web chart picker in a real web engine: the simulated PowerPoint shows
// the project's page in WebKitGTK under a virtual display, the real library
// serves its files from the real helper, and the helper, signed in, relays
// the page's account requests to a stand-in account service on the
// loopback interface. Runs where PLV_SIM_WEB_ENGINE is set (the test under
// xvfb-run); the picker's logic without an engine is tested beside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "addin-mac/helper/tests/fake_account.h"
#include "plv_pptx_mac_helper/auth.h"
#include "sim_run.h"

namespace webpicker_engine_sim_test {

namespace ha = plv_pptx_mac_helper::auth;

// A user signed in to the stand-in service: the helper the library starts
// finds the service in its state folder and the session in the user's
// keychain (a file store under the simulated home).
class WebPickerEngine : public ::testing::Test, protected sim_run::Home {
 protected:
  WebPickerEngine() : Home("/tmp/plve-") {}

  void SetUp() override {
    if (!std::getenv("PLV_SIM_WEB_ENGINE") || !std::getenv("DISPLAY"))
      GTEST_SKIP() << "needs PLV_SIM_WEB_ENGINE and a display";
    PLV_SKIP_WITHOUT_LOOPBACK_SERVICE();
    service.set_user("tok-1", "Ann", "ann@example.com");
    service.set_boot(
        plv_json::must_parse(R"({"chartDefaultSets":[{"id":"s7","name":"Quarterly deck"}]})"));
    // The library starts the helper with its own folder as the state
    // folder and the user's real home (outside PowerPoint's container).
    ::setenv("PLV_STATE_DIR", folder.c_str(), 1);
    std::ofstream(folder / "pptx-mac-addin.json") << "{\"backend\":\"" << service.base() << "\"}";
    ::unsetenv("XDG_DATA_HOME");
    ha::keychain::install(
        ha::keychain::file_store((root / ".local/share/plotvane-keychain").string()));
    ASSERT_EQ(plv_base::error_of(ha::keychain::write(
                  ha::account(),
                  plv_pptx_ui::auth::Session{"tok-1", "Ann", "ann@example.com"}.to_json())),
              std::nullopt);
  }
  void TearDown() override { ::unsetenv("PLV_STATE_DIR"); }

  // The program's output for a script run after the engine is chosen (it
  // must be before the library first opens the picker) and the helper is
  // attached.
  std::string run(const std::string& body) {
    std::ofstream(root / "script.txt") << "web-engine\n"
                                       << "cb on\n"
                                       << "attach 960\n"
                                       << "wait-log 20000 \"ev\":\"push_open\"\n"
                                       << body << "detach\n";
    return sim_run::run_sim(root, root / "script.txt");
  }

  fake_account::Service service;
};

TEST_F(WebPickerEngine, ThePageSaysHelloFetchesThroughTheHelperAndInsertsAClickedPie) {
  const std::string png = (root / "picker.png").string();
  const std::string slide = (root / "slide.png").string();
  const std::string got =
      run("insert-from\n"
          "wait-log 20000 \"ev\":\"web_picker_shown\"\n"
          // The page's boot-settings request went out through the helper to the
          // service and its reply came back: the page lists the service's set.
          "wp-wait 20000 [...document.querySelectorAll('button')].some(b => b.textContent === "
          "'Quarterly deck')\n"
          "wp-eval location.href\n"
          "wp-eval document.querySelector('meta[http-equiv]').content.startsWith(\"default-src "
          "'none'\")\n"
          // The hello stopped the start timer: long after 8 s the page is still
          // the picker, and a reopening only tells it to show.
          "clock 9000\n"
          "wp-png " +
          png +
          "\n"
          "wp-click Pie\n"
          // The page's insert message closes the panel, and the queued call
          // makes the VBA insert the pie on a later turn of the host.
          "wp-page-wait 20000 hidden\n"
          "wait-call 20000 21\n"
          "wp-page\n"
          "charts\n"
          "calls\n"
          "insert-from\n"
          "wait-log-any 20000 \"ev\":\"web_picker_reopen\"\n"
          // The page answers the show with its "shown", which reveals it.
          "wp-page-wait 20000 shown\n"
          "wp-page\n"
          "window-png " +
          slide + "\n");
  const std::string log = sim_run::slurp(folder / "events.jsonl");

  EXPECT_NE(got.find("web-engine on\n"), std::string::npos) << got;
  EXPECT_EQ(got.find(" missing\n"), std::string::npos) << got;
  EXPECT_NE(got.find("wait-log seen\n"), std::string::npos) << got;
  EXPECT_NE(got.find("wp-wait seen\n"), std::string::npos) << got;
  EXPECT_NE(got.find("wp-eval result plvpicker://picker/index.html\n"), std::string::npos) << got;
  EXPECT_NE(got.find("wp-eval result true\n"), std::string::npos) << got;
  EXPECT_EQ(log.find("web_picker_failed"), std::string::npos) << log;
  EXPECT_NE(log.find("\"ev\":\"web_picker_reopen\""), std::string::npos) << log;
  EXPECT_GE(service.count("GET", "/api/user/boot-settings"), 1u);
  // The page's own request carries the session's token to the service.
  bool bearer = false;
  for (const auto& s : service.seen())
    if (s.path == "/api/user/boot-settings")
      for (const auto& [k, v] : s.headers)
        bearer = bearer || (k == "Authorization" && v == "Bearer tok-1");
  EXPECT_TRUE(bearer);
  // The click went through the window system to the page's Pie button; the
  // page's insert message closed the panel and operation 21 made the VBA
  // insert a pie.
  EXPECT_NE(got.find("wp-click clicked\n"), std::string::npos) << got;
  const auto pages = sim_run::lines_of(got, "wp-page ");
  ASSERT_EQ(pages.size(), 2u) << got;
  EXPECT_EQ(pages[0].rfind("wp-page hidden", 0), 0u) << pages[0];
  EXPECT_EQ(pages[1].rfind("wp-page shown 310 150 780 620", 0), 0u) << pages[1];
  EXPECT_NE(got.find(" 21:0"), std::string::npos) << got;
  const auto charts = sim_run::lines_of(got, "charts ");
  ASSERT_EQ(charts.size(), 1u) << got;
  EXPECT_GT(charts[0].size(), std::string("charts ").size()) << got;
  EXPECT_NE(sim_run::slurp(folder / "write.txt").find("\"chartType\":\"pie\""), std::string::npos);
  EXPECT_NE(got.find("wp-png written\n"), std::string::npos) << got;
  EXPECT_NE(got.find("window-png written\n"), std::string::npos) << got;
}

TEST_F(WebPickerEngine, MessagesFromAnotherOriginOrNotObjectsAreDropped) {
  const std::string got =
      run("insert-from\n"
          "wait-log 20000 \"ev\":\"web_picker_shown\"\n"
          // From the picker's own page, but not objects: a close in a text
          // and in a list.
          "wp-eval webkit.messageHandlers.plv.postMessage('{\"t\":\"close\"}'), 1\n"
          "wp-eval webkit.messageHandlers.plv.postMessage([{t:'close'}]), 2\n"
          // Both handed to the library (in order) and handled by then.
          "wp-wait-message 20000 [{\"t\":\"close\"}]\n"
          "wp-page\n"
          // The view navigated to another origin, whose close is not heeded.
          "wp-eval location.href = 'about:blank', 3\n"
          "wp-wait 20000 location.protocol === 'about:'\n"
          "wp-eval webkit.messageHandlers.plv.postMessage({t:'close'}), 4\n"
          "wp-wait-message 20000 {\"t\":\"close\"}\n"
          "wp-page\n"
          // Back on the picker's page, the same close is.
          "wp-eval location.href = 'plvpicker://picker/index.html', 5\n"
          "wp-wait 20000 location.protocol === 'plvpicker:' && "
          "document.querySelector('button[data-type]') !== null\n"
          "wp-eval webkit.messageHandlers.plv.postMessage({t:'close'}), 6\n"
          "wp-wait-message 20000 {\"t\":\"close\"}\n"
          "wp-page\n");
  EXPECT_NE(got.find("web-engine on\n"), std::string::npos) << got;
  EXPECT_EQ(got.find(" missing\n"), std::string::npos) << got;
  for (const char* n : {"1", "2", "3", "4", "5", "6"})
    EXPECT_NE(got.find(std::string("wp-eval result ") + n + "\n"), std::string::npos) << n << got;
  const auto pages = sim_run::lines_of(got, "wp-page ");
  ASSERT_EQ(pages.size(), 3u) << got;
  EXPECT_EQ(pages[0].rfind("wp-page shown", 0), 0u) << got;
  EXPECT_EQ(pages[1].rfind("wp-page shown", 0), 0u) << got;
  EXPECT_EQ(pages[2].rfind("wp-page hidden", 0), 0u) << got;
}

TEST_F(WebPickerEngine, NoHelloWithinEightSecondsFallsBackToTheNativePicker) {
  // The library's clock moves on past the start timer before the host runs
  // the engine once, so the page cannot have said hello in time.
  const std::string got =
      run("insert-from\n"
          "clock 8001\n"
          "insert-from\n"
          // The late page loads and says hello;
          // the native picker stays in use.
          "wp-wait 20000 document.querySelector('button[data-type]') !== null\n"
          // Its "shown" after the start has reached the library, which
          // keeps the panel hidden.
          "wp-wait-message 20000 {\"t\":\"shown\"}\n"
          "insert-from\n"
          "wp-page\n");
  const std::string log = sim_run::slurp(folder / "events.jsonl");
  EXPECT_NE(got.find("web-engine on\n"), std::string::npos) << got;
  EXPECT_EQ(got.find(" missing\n"), std::string::npos) << got;
  // Loading, then the natively drawn picker from the helper's "ip" answers,
  // also after the late page said hello.
  EXPECT_EQ(sim_run::lines_of(got, "insert-from "),
            (std::vector<std::string>{"insert-from 1", "insert-from 1", "insert-from 1"}))
      << got;
  std::size_t native = 0;
  for (std::size_t at = log.find("\"ev\":\"kit_window_open\",\"verb\":\"ip\"");
       at != std::string::npos; at = log.find("\"ev\":\"kit_window_open\",\"verb\":\"ip\"", at + 1))
    ++native;
  EXPECT_GE(native, 2u) << log;
  EXPECT_NE(log.find("\"ev\":\"web_picker_failed\",\"why\":\"no hello in 8 s\""), std::string::npos)
      << log;
  // The page did load in the end, but its panel stays hidden.
  EXPECT_NE(got.find("wp-wait seen\n"), std::string::npos) << got;
  EXPECT_NE(got.find("wp-page hidden"), std::string::npos) << got;
}

}  // namespace webpicker_engine_sim_test
