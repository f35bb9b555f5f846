// The user's path through the ribbon's Connect AI agents and Settings in the
// simulated PowerPoint, with the real library, the real helper (a copy in
// the machine-wide add-in folder under the test's system root) and real
// windows on an X display driven by xdotool. PowerPoint runs in its sandbox,
// so a connection is a "ca-run" command that the start script (the
// simulator's host) runs as the helper's connect-ai mode outside it; "Check
// now" asks a loopback feed, and "Update now" ends in the helper's
// open-update mode through the add-in's VBA.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../../helper/tests/loopback_feed.h"
#include "../../../helper/tests/scoped_env.h"
#include "plv_pptx_ui/auth.h"
#include "sim_run.h"

namespace connect_settings_sim_test {

namespace fs = std::filesystem;
using sim_run::lines_of;

using scoped_env::Env;

class KitWindowSimUser : public ::testing::Test, protected sim_run::Home {
 protected:
  KitWindowSimUser() : Home("/tmp/plvu-") {}
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr)
      GTEST_SKIP() << "no display (ctest runs these under xvfb-run)";
    if (!plv_pptx_ui::auth::accepts_local_backend())
      GTEST_SKIP() << "the loopback feed and the stand-in tools are for test builds only";
    // The helper of a machine-wide installation, so that it may update.
    const fs::path addin = root / "system/Library/Application Support/Microsoft/Plotvane";
    fs::create_directories(addin);
    helper = addin / "plv-pptx-mac-helper";
    const fs::path built = fs::absolute(PLV_HELPER_EXE).lexically_normal();
    auto stripped = plv_helper_test::run_helper_program(
        {"/usr/bin/strip", "--strip-debug", "-o", helper.string(), built.string()});
    if (stripped.status != 0) fs::copy_file(built, helper);
    std::ofstream(folder / "start-helper") << helper.string() << "\n";
    // The MCP server the clients' entries name lies beside it.
    std::ofstream(addin / "plv-pptx-mac-mcp") << "#!/bin/sh\nexit 0\n";
    fs::permissions(addin / "plv-pptx-mac-mcp", fs::perms::owner_all);
    const fs::path scripts = root / "Library/Application Scripts/com.microsoft.Powerpoint";
    fs::create_directories(scripts);
    std::ofstream(scripts / "PlotvaneStart.scpt") << "script";
    loopback_feed::tools(root / "tools");
    feed = std::make_unique<loopback_feed::Feed>(root);
    ASSERT_TRUE(feed->ok());
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"APP_SANDBOX_CONTAINER_ID", "com.microsoft.Powerpoint"},
             {"PLV_TEST_ROOT", (root / "system").string()},
             {"PLV_TEST_TOOLS", (root / "tools").string()},
             {"PLV_TOOL_LOG", (root / "tools.log").string()},
             {"PLV_TEST_FEED", feed->url()},
             {"PLV_TEST_UPDATE_KEY", feed->key()}})
      env.push_back(std::make_unique<Env>(name, value));
  }
  void TearDown() override {
    env.clear();
    feed.reset();
  }
  std::string run(const std::string& body) {
    std::ofstream(root / "script.txt") << "script-run on\n"
                                       << "cb on\n"
                                       << "attach 960\n"
                                       << "wait-log 20000 \"ev\":\"push_open\"\n"
                                       << body << "detach\n";
    return sim_run::run_sim(root, root / "script.txt");
  }
  void keep(const std::vector<std::string>& names) {
    if (const char* dir = std::getenv("PLV_KIT_SHOTS"))
      for (const auto& n : names)
        fs::copy_file(root / n, fs::path(dir) / n, fs::copy_options::overwrite_existing);
  }

  fs::path helper;
  std::unique_ptr<loopback_feed::Feed> feed;
  std::vector<std::unique_ptr<Env>> env;
};

TEST_F(KitWindowSimUser, ACursorConnectedThroughTheStartScriptReadsBack) {
  fs::create_directories(root / ".cursor");  // Cursor looks installed
  std::ostringstream s;
  s << "kit-open ca\n"
    << "kit-wait 1 Connect Cursor\n"
    << "kit-shot 1 " << (root / "ca-rows.png").string() << "\n"
    << "kit-click 1 Connect Cursor\n"
    << "kit-wait 1 Disconnect Cursor\n"
    << "kit-shot 1 " << (root / "ca-connected.png").string() << "\n"
    << "kit-click 1 Close\n"
    << "kit-panels\n";
  const std::string out = run(s.str());
  EXPECT_EQ(lines_of(out, "kit-open "), (std::vector<std::string>{"kit-open ca 1"})) << out;
  EXPECT_EQ(lines_of(out, "kit-wait 1 found").size(), 2u) << out;
  // The helper asked for the refresh and the connection as commands, which
  // the start script ran as the connect-ai mode's words.
  EXPECT_NE(out.find("script PlotvaneStart.scpt connectAi refresh\n"), std::string::npos) << out;
  EXPECT_NE(out.find("script PlotvaneStart.scpt connectAi connect cursor\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("script-ran connectAi {\"changed\":{\"id\":\"cursor\""), std::string::npos)
      << out;
  // The entry is in Cursor's file, and the command line reads it back.
  const std::string cursor = loopback_feed::slurp(root / ".cursor/mcp.json");
  EXPECT_NE(cursor.find("\"plotvane-powerpoint\""), std::string::npos) << cursor;
  EXPECT_NE(cursor.find(helper.parent_path().string() + "/plv-pptx-mac-mcp"), std::string::npos)
      << cursor;
  const std::vector<std::string> e{"HOME=" + root.string(), "PATH=/usr/bin:/bin"};
  auto read = plv_helper_test::run_program(helper.string(), {"connect-ai", "refresh"}, &e);
  EXPECT_NE(read.out.find("\"id\":\"cursor\",\"lost\":false,\"note\":\"\",\"restarts\":null,"
                          "\"status\":\"connected\""),
            std::string::npos)
      << read.out;
  EXPECT_NE(out.find("kit-panel 1 hidden"), std::string::npos) << out;
  for (const char* shot : {"ca-rows.png", "ca-connected.png"})
    EXPECT_TRUE(fs::file_size(root / shot) > 0) << shot;
  keep({"ca-rows.png", "ca-connected.png"});
}

TEST_F(KitWindowSimUser, SettingsChecksTheFeedAndTheSwitchStaysOffAfterARestart) {
  feed->publish("2.0.0", "the package");
  std::ostringstream s;
  s << "kit-open st\n"
    << "kit-wait 1 Updates\n"
    << "kit-click 1 Updates\n"
    << "kit-wait 1 Check now\n"
    << "kit-shot 1 " << (root / "st-updates.png").string() << "\n"
    << "kit-click 1 Check now\n"
    << "kit-wait 1 Update now\n"
    << "kit-shot 1 " << (root / "st-available.png").string() << "\n"
    << "kit-click 1 Update now\n"
    << "kit-wait 1 Continue\n"
    << "kit-shot 1 " << (root / "st-confirm.png").string() << "\n"
    << "kit-click 1 Continue\n"
    << "wait-file 30000 " << (folder / "open-update.txt").string() << "\n"
    << "kit-click 1 General\n"
    << "kit-wait 1 Convert charts from other add-ins\n"
    << "kit-shot 1 " << (root / "st-general.png").string() << "\n"
    << "kit-keys 1 Escape\n"
    << "ribbon-switch 0\n";
  const std::string out = run(s.str());
  EXPECT_EQ(lines_of(out, "ribbon-switch "), (std::vector<std::string>{"ribbon-switch 0"})) << out;
  EXPECT_EQ(lines_of(out, "kit-wait 1 missing").size(), 0u) << out;
  // "Check now" asked the loopback feed; "Continue" ran open-update, which
  // fetched, checked and handed the package to the Installer stand-in.
  const auto asked = feed->asked();
  EXPECT_GE(std::count(asked.begin(), asked.end(), "/feed.json"), 2) << out;
  EXPECT_EQ(loopback_feed::slurp(folder / "open-update.txt"),
            "Installer opened with version 2.0.0.\n");
  EXPECT_NE(loopback_feed::slurp(root / "tools.log")
                .find("open -a /System/Library/CoreServices/Installer.app"),
            std::string::npos);
  // The switch is stored in the add-in's settings file ...
  EXPECT_NE(loopback_feed::slurp(folder / "pptx-mac-addin.json").find("\"enabled\": false"),
            std::string::npos);
  // ... and a new PowerPoint with a new helper finds the add-in still off.
  const std::string again = run("ribbon-switch ?\n");
  EXPECT_EQ(lines_of(again, "ribbon-switch "), (std::vector<std::string>{"ribbon-switch 0"}))
      << again;
  keep({"st-updates.png", "st-available.png", "st-confirm.png", "st-general.png"});
}

}  // namespace connect_settings_sim_test
