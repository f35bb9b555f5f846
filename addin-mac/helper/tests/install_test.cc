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
#include "release_folder.h"

namespace {

namespace fs = std::filesystem;
namespace install = plv_pptx_mac_helper::install;

std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/plv-install-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    layout = install::Layout::of(root / "home");
  }
  void TearDown() override {
    if (powerpoint > 0) {
      ::kill(powerpoint, SIGKILL);
      ::waitpid(powerpoint, nullptr, 0);
    }
    fs::remove_all(root);
  }
  // A release folder of `version`: its files, and the parts of its package.
  fs::path release(const std::string& version_text) {
    const fs::path dir = root / ("release-" + std::to_string(++releases));
    EXPECT_TRUE(release_folder::make(dir, version_text, version_text));
    return dir;
  }
  // A process whose executable path is PowerPoint's.
  void start_powerpoint() {
    const fs::path exe =
        root / "Applications/Microsoft PowerPoint.app/Contents/MacOS/Microsoft PowerPoint";
    fs::create_directories(exe.parent_path());
    fs::copy_file("/bin/sleep", exe);
    powerpoint = ::fork();
    if (powerpoint == 0) {
      ::execl(exe.c_str(), exe.c_str(), "60", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (int i = 0; i < 200 && !install::powerpoint_pid(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::optional<std::string> current() const {
    return plv_pptx_mac_helper::update::Root::current({layout.support});
  }

  fs::path root;
  install::Layout layout;
  int releases = 0;
  pid_t powerpoint = -1;
};

TEST_F(Install, AFirstInstallIsCurrentAtOnceAndItsPiecesArePlaced) {
  auto done = install::install_from(layout, release("2.0.1\n"), false, false);
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(done.value(), "installed 2.0.1; PowerPoint loads it at its next start");
  EXPECT_EQ(current(), "2.0.1");
  EXPECT_EQ(contents(layout.scripts / "PlotvaneStart.scpt"), "PlotvaneStart.scpt of 2.0.1\n");
  EXPECT_EQ(contents(layout.startup / "Plotvane.ppam"),
            contents(layout.support / "current/Plotvane.ppam"));
  EXPECT_TRUE(fs::is_directory(layout.container));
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
  auto none = install::install_from(layout, root / "missing", false, false);
  EXPECT_EQ(none.error(), "VERSION: No such file or directory");
  EXPECT_FALSE(current());
}

TEST_F(Install, ThePackageIsPlacedOnlyWhenItDiffers) {
  ASSERT_TRUE(install::install_from(layout, release("3.0"), false, false));
  const auto placed = fs::last_write_time(layout.startup / "Plotvane.ppam");
  auto same = install::place_ppam(layout);
  ASSERT_TRUE(same);
  EXPECT_FALSE(same.value());
  EXPECT_EQ(fs::last_write_time(layout.startup / "Plotvane.ppam"), placed);
  std::ofstream(layout.startup / "Plotvane.ppam") << "an older package";
  auto replaced = install::place_ppam(layout);
  ASSERT_TRUE(replaced);
  EXPECT_TRUE(replaced.value());
  EXPECT_EQ(contents(layout.startup / "Plotvane.ppam"),
            contents(layout.support / "current/Plotvane.ppam"));
}

TEST(InstallLayout, RunsFromTheStoreByWholeComponents) {
  char tmpl[] = "/tmp/plv-layout-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const fs::path root = tmpl;
  const auto layout = install::Layout::of(root);
  fs::create_directories(layout.support / "versions/1.0");
  fs::create_directories(layout.support / "versions-old");
  std::ofstream(layout.support / "versions/1.0/plv-pptx-mac-helper") << "";
  fs::create_directory_symlink(layout.support / "versions/1.0", root / "link");
  EXPECT_TRUE(install::Layout::runs_from(layout, root / "link/plv-pptx-mac-helper"));
  EXPECT_FALSE(
      install::Layout::runs_from(layout, layout.support / "versions-old/plv-pptx-mac-helper"));
  EXPECT_FALSE(install::Layout::runs_from(layout, "/usr/bin/plv-pptx-mac-helper"));
  fs::remove_all(root);
}

TEST(InstallAgent, ThePropertyListEscapesThePath) {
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
