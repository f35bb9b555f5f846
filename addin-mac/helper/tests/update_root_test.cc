// The version store on a scratch folder: staging, switching by one rename,
// counting failed starts, rolling back and pruning.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "plv_pptx_mac_helper/update/root.h"

namespace {

namespace fs = std::filesystem;
using plv_pptx_mac_helper::update::kReleaseFiles;
using plv_pptx_mac_helper::update::Root;
using Files = std::vector<std::pair<std::string, std::string>>;

// Runs the store's operations on real folders, then reads back the links and mark files they
// leave. Most tests go through `install`, which stages a full release and switches to it, so a row
// of installs builds up the `current` and `previous` that the rollback and pruning tests start
// from.
class VersionStore : public ::testing::Test {
 protected:
  // The store in a scratch folder of its own, so that what a version name
  // reaching out of it would write lands beside it there, where nothing else
  // of the machine's can be.
  void SetUp() override {
    char tmpl[] = "/tmp/plv-store-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    scratch = tmpl;
    store.path = scratch / "store";
    fs::create_directory(store.path);
  }
  void TearDown() override { fs::remove_all(scratch); }
  // Each file holds its version's name, so a test can tell from the bytes which release a file
  // came from. `without` leaves one file out, to make an incomplete release.
  static Files release(const std::string& version, std::string_view without = "") {
    Files files;
    for (auto name : kReleaseFiles)
      if (name != without) files.emplace_back(std::string(name), "bytes of " + version);
    return files;
  }
  void install(const std::string& version) {
    auto staged = Root::stage(store, version, release(version));
    ASSERT_TRUE(staged) << staged.error();
    auto switched = Root::switch_to(store, version);
    ASSERT_TRUE(switched) << switched.error();
  }
  // A missing mark reads as an empty string, so tests that mean absence ask `has` instead.
  std::string mark(const char* name) const {
    std::ifstream in(store.path / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Looks at the name itself without following a link, so even a link with no target counts as
  // present.
  bool has(const char* name) const { return fs::exists(fs::symlink_status(store.path / name)); }

  fs::path scratch;
  Root store;
};

TEST_F(VersionStore, StagedFilesAreWholeAndExecutableButThePackage) {
  auto staged = Root::stage(store, "1.0", release("1.0"));
  ASSERT_TRUE(staged) << staged.error();
  // The mask keeps only the nine read, write and execute bits.
  EXPECT_EQ(fs::status(*staged / "plv-pptx-mac-helper").permissions() & fs::perms::all,
            fs::perms(0755));
  EXPECT_EQ(fs::status(*staged / "Plotvane.ppam").permissions() & fs::perms::owner_exec,
            fs::perms::none);
  const struct {
    std::string version;
    Files files;
    std::string error;
  } refused[] = {
      {"1.1", release("1.1", "plotvane-data"), "the staged release has no plotvane-data"},
      {"../x", release("x"), "version ../x is not dotted numbers"},
      {"beta", release("x"), "version beta is not dotted numbers"},
      {"1.2", {{"../evil", "x"}}, "../evil: not a file name"},
  };
  for (const auto& c : refused) {
    auto r = Root::stage(store, c.version, c.files);
    ASSERT_FALSE(r) << c.version;
    EXPECT_EQ(r.error(), c.error);
  }
  EXPECT_FALSE(fs::exists(store.path.parent_path() / "x"));
}

TEST_F(VersionStore, SwitchReplacesTheLinkAndRemembersThePrevious) {
  install("1.0");
  EXPECT_EQ(Root::current(store), "1.0");
  // The target is relative to the store, so the link does not depend on where the store lies.
  EXPECT_EQ(fs::read_symlink(store.path / "current"), fs::path("versions/1.0"));
  EXPECT_FALSE(has("previous"));
  install("1.1");
  EXPECT_EQ(Root::current(store), "1.1");
  EXPECT_EQ(mark("previous"), "1.0");
  // The running version cannot be staged over; its folder stays.
  auto r = Root::stage(store, "1.1", release("other"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "1.1 is the running version");
  std::ifstream in(store.path / "versions/1.1/plvmac.dylib");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "bytes of 1.1");
  // A switch to the current version keeps `previous` and clears `starts`.
  ASSERT_TRUE(Root::started(store));
  // The start counted just above left a `starts` mark to clear. Were 1.1 recorded as its own
  // predecessor here, `previous` would lose 1.0 and there would be nothing older to go back to.
  ASSERT_TRUE(Root::switch_to(store, "1.1"));
  EXPECT_EQ(mark("previous"), "1.0");
  EXPECT_FALSE(has("starts"));
  // An incomplete release is never made current.
  fs::create_directories(store.path / "versions/2.0");
  // The empty folder was made by hand, since `stage` refuses an incomplete release; `switch_to`
  // has to check the files for itself.
  auto refused = Root::switch_to(store, "2.0");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "2.0 has no plvmac.dylib");
  EXPECT_EQ(Root::current(store), "1.1");
  EXPECT_FALSE(has("current.tmp"));
}

TEST_F(VersionStore, TheSecondFailedStartRollsBack) {
  install("1.0");
  // Marks whichever version is current, so it has to run before 1.1 is installed.
  ASSERT_TRUE(Root::mark_good(store));
  install("1.1");
  auto first = Root::started(store);
  ASSERT_TRUE(first);
  // The outer result says the call worked; the inner value names the version restored, and is
  // empty when nothing was rolled back.
  EXPECT_FALSE(first.value());
  EXPECT_EQ(mark("starts"), "1");
  auto second = Root::started(store);
  ASSERT_TRUE(second);
  // 1.1 was never marked good, so its second start without that mark restores 1.0. The version
  // left behind becomes both `skipped` and `previous`.
  EXPECT_EQ(second.value(), "1.0");
  EXPECT_EQ(Root::current(store), "1.0");
  EXPECT_EQ(mark("skipped"), "1.1");
  EXPECT_EQ(mark("previous"), "1.1");
  EXPECT_FALSE(has("starts"));
  // The restored release is the good one: its failed runs are not counted.
  auto again = Root::started(store);
  ASSERT_TRUE(again);
  EXPECT_FALSE(again.value());
  EXPECT_FALSE(has("starts"));
  EXPECT_FALSE(Root::roll_back(store).value());
}

TEST_F(VersionStore, AGoodReleaseStaysAndGarbledMarksCountAsAbsent) {
  install("1.0");
  install("1.1");
  ASSERT_TRUE(Root::mark_good(store));
  EXPECT_EQ(mark("last_good"), "1.1");
  EXPECT_FALSE(Root::started(store).value());
  // `previous` is 1.0 here, yet nothing is restored, because the current 1.1 is marked good.
  EXPECT_FALSE(Root::roll_back(store).value());
  EXPECT_EQ(Root::current(store), "1.1");
  install("1.2");
  std::ofstream(store.path / "starts") << "many";
  // "many" is no number, so this start of 1.2 counts as the first and is written as 1. Read as an
  // earlier failure, it would have caused a rollback at once.
  EXPECT_FALSE(Root::started(store).value());
  EXPECT_EQ(mark("starts"), "1");
}

TEST_F(VersionStore, PruneKeepsTheCurrentAndThePrevious) {
  for (const char* v : {"1.0", "1.1", "1.2", "1.3"}) install(v);
  // After four installs `current` is 1.3 and `previous` is 1.2, so 1.0 and 1.1 go.
  ASSERT_TRUE(Root::prune(store));
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(store.path / "versions"))
    left.push_back(e.path().filename());
  // A directory is listed in no particular order, so the names are sorted before comparing.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"1.2", "1.3"}));
}

}  // namespace
