// The per-user installation on a scratch home folder: a release folder
// made here (its package built with the real zip), a PowerPoint stood in
// for by /bin/sleep under PowerPoint's executable path.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "plv_pptx_mac_helper/child.h"
#include "plv_pptx_mac_helper/install.h"
#include "plv_pptx_mac_helper/update/root.h"
#include "plv_pptx_ui/auth.h"
#include "release_folder.h"
#include "scoped_env.h"

namespace {

namespace fs = std::filesystem;
namespace install = plv_pptx_mac_helper::install;

// Reads the whole file as bytes, so package files compare exactly. A file that can't be opened
// gives an empty string and no test failure; the launch agent test counts on this when no tool ran
// and its log doesn't exist.
std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Install : public ::testing::Test {
 protected:
  // mkdtemp writes the chosen name into the array it is given, so tmpl has to be writable and root
  // is taken from it only after the call.
  void SetUp() override {
    char tmpl[] = "/tmp/plv-install-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    layout = install::Layout::of(root / "home");
  }
  void TearDown() override {
    // The test for a positive pid matters: powerpoint is -1 when no process was started or the
    // fork failed, and kill(-1, SIGKILL) would signal every process this user may signal. waitpid
    // then reaps the killed child.
    if (powerpoint > 0) {
      ::kill(powerpoint, SIGKILL);
      ::waitpid(powerpoint, nullptr, 0);
    }
    fs::remove_all(root);
  }
  // A release folder of `version`: its files, and the parts of its package.
  fs::path release(const std::string& version_text) {
    // The counter goes into the name, so asking for the same version twice gives two separate
    // folders, such as release-1 and release-2.
    const fs::path dir = root / ("release-" + std::to_string(++releases));
    // An EXPECT, because gtest's ASSERT macros return without a value and can't be used in a
    // function that returns a path.
    EXPECT_TRUE(release_folder::make(dir, version_text, version_text));
    return dir;
  }
  // A process whose executable path is PowerPoint's.
  void start_powerpoint() {
    const fs::path exe =
        root / "Applications/Microsoft PowerPoint.app/Contents/MacOS/Microsoft PowerPoint";
    fs::create_directories(exe.parent_path());
    // copy_file fails when the target exists, so this can run once in a test.
    fs::copy_file("/bin/sleep", exe);
    // The child turns into sleep for 60 seconds, which also bounds its life should the test die
    // before TearDown kills it.
    powerpoint = ::fork();
    if (powerpoint == 0) {
      ::execl(exe.c_str(), exe.c_str(), "60", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Right after the fork the child still runs the test's own executable; it has PowerPoint's
    // path only once exec has happened. The wait is at most 200 rounds of 10 ms, about two
    // seconds, and then ends without a failure, so the caller has to assert that the process was
    // found.
    for (int i = 0; i < 200 && !install::powerpoint_pid(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Empty when the store has no current version, as after refused installations.
  std::optional<std::string> current() const {
    return plv_pptx_mac_helper::update::Root::current({layout.support});
  }

  fs::path root;
  // Holds paths only, worked out from root/home in SetUp, so it stays good when a test deletes the
  // home folder and installs again.
  install::Layout layout;
  int releases = 0;
  pid_t powerpoint = -1;
};

// The version text ends in a newline here, as a file's last line does. The message and the current
// version come out without it, while the script keeps the newline it was made with.
TEST_F(Install, AFirstInstallIsCurrentAtOnceAndItsPiecesArePlaced) {
  auto done = install::install_from(layout, release("2.0.1\n"), false, false);
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(done.value(), "installed 2.0.1; PowerPoint loads it at its next start");
  EXPECT_EQ(current(), "2.0.1");
  EXPECT_EQ(contents(layout.scripts / "PlotvaneStart.scpt"), "PlotvaneStart.scpt of 2.0.1\n");
  EXPECT_EQ(contents(layout.startup / "Plotvane.ppam"),
            contents(layout.support / "current/Plotvane.ppam"));
  EXPECT_TRUE(fs::is_directory(layout.container));
  // Neither the marker of a waiting release nor the staging folder may outlast an installation
  // that took effect at once.
  EXPECT_FALSE(fs::exists(layout.support / "pending"));
  EXPECT_FALSE(fs::exists(layout.support / "stage-2.0.1"));
  // The package names the library through the store's current link.
  EXPECT_TRUE(
      install::Layout::runs_from(layout, layout.support / "versions/2.0.1/plv-pptx-mac-helper"));
}

TEST_F(Install, WhilePowerPointRunsTheNewReleaseWaitsForItToQuit) {
  ASSERT_TRUE(install::install_from(layout, release("2.0"), false, false));
  start_powerpoint();
  ASSERT_TRUE(install::powerpoint_pid());
  auto done = install::install_from(layout, release("2.1"), false, false);
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(done.value(), "2.1 is staged; it becomes current when PowerPoint quits");
  EXPECT_EQ(current(), "2.0");
  // The marker holds the bare version, with no newline after it.
  EXPECT_EQ(contents(layout.support / "pending"), "2.1");
  EXPECT_FALSE(install::apply_pending(layout, true).value());
  auto applied = install::apply_pending(layout, false);
  ASSERT_TRUE(applied) << applied.error();
  EXPECT_EQ(applied.value(), "2.1");
  EXPECT_EQ(current(), "2.1");
  EXPECT_EQ(contents(layout.scripts / "PlotvaneExcel.scpt"), "PlotvaneExcel.scpt of 2.1");
  // Rolled back, the earlier release's pieces are put back.
  auto back = install::roll_back(layout);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back.value(), "2.0");
  EXPECT_EQ(contents(layout.scripts / "PlotvaneExcel.scpt"), "PlotvaneExcel.scpt of 2.0");
}

// The text of each case becomes the release's version. Zero is refused alone and as 0.0, though a
// zero part is fine in 2.0, which other tests install. In the last case the quote inside the
// version comes back with a backslash before it, so the quoted text in the message stays readable.
TEST_F(Install, VersionsThatAreNoReleaseAreRefused) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {{"beta", "\"beta\" is not a release version"},
               {"0", "\"0\" is not a release version"},
               {"0.0", "\"0.0\" is not a release version"},
               {"1\"x", "\"1\\\"x\" is not a release version"}};
  for (const auto& c : cases) {
    auto r = install::install_from(layout, release(c.text), false, false);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error(), c.error);
  }
  // With no release folder at all, the error names the file that could not be read. All the cases
  // share one home folder, so the check after this covers every refusal above.
  auto none = install::install_from(layout, root / "missing", false, false);
  EXPECT_EQ(none.error(), "VERSION: No such file or directory");
  EXPECT_FALSE(current());
}

TEST_F(Install, ThePackageIsPlacedOnlyWhenItDiffers) {
  ASSERT_TRUE(install::install_from(layout, release("3.0"), false, false));
  // The time of the placed file shows whether it was written again: the contents would be equal
  // either way.
  const auto placed = fs::last_write_time(layout.startup / "Plotvane.ppam");
  auto same = install::place_ppam(layout);
  ASSERT_TRUE(same);
  // Success and value are separate: a call that had nothing to do still succeeds, and answers
  // false.
  EXPECT_FALSE(same.value());
  EXPECT_EQ(fs::last_write_time(layout.startup / "Plotvane.ppam"), placed);
  // The temporary stream closes at the end of this statement, so the changed bytes are in the file
  // before place_ppam compares it.
  std::ofstream(layout.startup / "Plotvane.ppam") << "an older package";
  auto replaced = install::place_ppam(layout);
  ASSERT_TRUE(replaced);
  EXPECT_TRUE(replaced.value());
  EXPECT_EQ(contents(layout.startup / "Plotvane.ppam"),
            contents(layout.support / "current/Plotvane.ppam"));
}

// An installation, the same version's again included, ends with the launch
// agent as it was asked for: set up (its property list written and started
// with launchctl) or taken away, and its message says which.
TEST_F(Install, EveryInstallationLeavesTheLaunchAgentAsAsked) {
  if (!plv_pptx_ui::auth::accepts_local_backend())
    GTEST_SKIP() << "the stand-in launchctl is for test builds only";
  const fs::path tools = root / "tools", log = root / "tools.log";
  fs::create_directories(tools);
  for (const char* name : {"launchctl", "perl"}) {
    std::ofstream(tools / name) << "#!/bin/sh\necho \"$(basename \"$0\") $1\" >> \"$PLV_TOOL_LOG\"\n";
    fs::permissions(tools / name, fs::perms::owner_all);
  }
  const scoped_env::Env tool_dir("PLV_TEST_TOOLS", tools.string());
  const scoped_env::Env tool_log("PLV_TOOL_LOG", log.string());
  const std::string kept = "; the launch agent keeps the helper running";
  const std::string removed = "; the launch agent is removed";
  // The first two installation fields set up the state, the next two are the installation under
  // test. An agent asked for gives bootout and then bootstrap, even where none was set up before;
  // one taken away gives bootout alone; with no agent before or after, launchctl isn't called and
  // the message says nothing of it.
  struct Case {
    const char* name;
    const char* first;  // the version installed before, with the agent as `first_agent`
    bool first_agent;
    const char* again;  // the version installed now
    bool agent;
    std::string said;
    std::string launchctl;  // its calls by the second installation, in order
  } cases[] = {
      {"the current version again, now with the agent", "2.0", false, "2.0", true,
       "installed 2.0; PowerPoint loads it at its next start" + kept, "bootout bootstrap"},
      {"the current version again, now without the agent", "2.0", true, "2.0", false,
       "installed 2.0; PowerPoint loads it at its next start" + removed, "bootout"},
      {"the current version again with the agent it has", "2.0", true, "2.0", true,
       "installed 2.0; PowerPoint loads it at its next start" + kept, "bootout bootstrap"},
      {"the current version again, no agent before or now", "2.0", false, "2.0", false,
       "installed 2.0; PowerPoint loads it at its next start", ""},
      {"a newer version without the agent it had", "2.0", true, "2.1", false,
       "installed 2.1; PowerPoint loads it at its next start" + removed, "bootout"},
      {"a newer version with the agent", "2.0", false, "2.1", true,
       "installed 2.1; PowerPoint loads it at its next start" + kept, "bootout bootstrap"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case begins without an installation, so what an earlier one left can't decide the
    // result.
    fs::remove_all(root / "home");
    ASSERT_TRUE(install::install_from(layout, release(c.first), c.first_agent, true));
    ASSERT_EQ(fs::exists(layout.agent_plist), c.first_agent);
    fs::remove(log);
    auto done = install::install_from(layout, release(c.again), c.agent, true);
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(done.value(), c.said);
    EXPECT_EQ(current(), c.again);
    EXPECT_EQ(fs::exists(layout.agent_plist), c.agent);
    if (c.agent) {
      // The property list names the helper through the current link and not a version's folder, so
      // the same text fits 2.0 and 2.1.
      EXPECT_EQ(contents(layout.agent_plist),
                install::agent_plist((layout.support / "current/plv-pptx-mac-helper").string()));
    }
    std::string calls;
    std::istringstream lines(contents(log));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("launchctl ", 0) != 0) continue;
      if (!calls.empty()) calls += ' ';
      calls += line.substr(10);
    }
    EXPECT_EQ(calls, c.launchctl);
  }
}

TEST(InstallLayout, RunsFromTheStoreByWholeComponents) {
  char tmpl[] = "/tmp/plv-layout-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const fs::path root = tmpl;
  const auto layout = install::Layout::of(root);
  fs::create_directories(layout.support / "versions/1.0");
  // The name begins with "versions", so a plain text prefix check would take it for part of the
  // store; only a comparison by whole components tells them apart. The link made below checks the
  // reverse: a path outside the store that leads into it counts as inside.
  fs::create_directories(layout.support / "versions-old");
  std::ofstream(layout.support / "versions/1.0/plv-pptx-mac-helper") << "";
  fs::create_directory_symlink(layout.support / "versions/1.0", root / "link");
  EXPECT_TRUE(install::Layout::runs_from(layout, root / "link/plv-pptx-mac-helper"));
  EXPECT_FALSE(
      install::Layout::runs_from(layout, layout.support / "versions-old/plv-pptx-mac-helper"));
  EXPECT_FALSE(install::Layout::runs_from(layout, "/usr/bin/plv-pptx-mac-helper"));
  // There is no fixture here, so the test removes its own directory.
  fs::remove_all(root);
}

TEST(InstallAgent, ThePropertyListEscapesThePath) {
  // The path has the characters that matter in XML text: & and < must be escaped, while > may
  // stand as it is, and the expected string keeps it.
  const std::string plist = install::agent_plist("/Users/a&b/<x>/plv-pptx-mac-helper");
  EXPECT_NE(
      plist.find(
          "<key>ProgramArguments</key><array><string>/Users/a&amp;b/&lt;x>/plv-pptx-mac-helper"
          "</string></array>\n"),
      std::string::npos)
      << plist;
  EXPECT_EQ(plist.back(), '\n');
}

}  // namespace
