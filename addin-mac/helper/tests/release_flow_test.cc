// A release's way from the signed feed to PowerPoint on a scratch home: a
// loopback feed (cpp-httplib) with an archive made by the real tar and
// signed by the real minisign with a key pair made for the test, the real
// curl, the macOS tools stood in for by recording scripts, and PowerPoint
// played by /bin/sleep under PowerPoint's executable path. The helper runs
// as a real child process where the flow is a process's: its update mode,
// and installations killed at each of their steps.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "helper_run.h"
#include "loopback_feed.h"
#include "plv_base/base64.h"
#include "plv_json/json.h"
#include "plv_pptx_mac_helper/child.h"
#include "plv_pptx_mac_helper/install.h"
#include "plv_pptx_mac_helper/machine.h"
#include "plv_pptx_mac_helper/update.h"
#include "plv_pptx_mac_helper/update/root.h"
#include "plv_pptx_ui/auth.h"
#include "release_folder.h"
#include "scoped_env.h"

namespace release_flow_test {

namespace fs = std::filesystem;
namespace install = plv_pptx_mac_helper::install;
namespace update = plv_pptx_mac_helper::update;

using loopback_feed::sha256;
using loopback_feed::slurp;

using scoped_env::Env;

class ReleaseFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip returns from SetUp here, with root still empty and feed still null; TearDown has to
    // cope with both.
    if (!plv_pptx_ui::auth::accepts_local_backend())
      GTEST_SKIP() << "the stand-in tools and the test's update key are for test builds only";
    // Beside the helper program, so that it can be linked into the store.
    const fs::path helper = fs::absolute(PLV_HELPER_EXE).lexically_normal();
    // mkdtemp writes the final name over the six X's in place, so it needs the string's own
    // buffer. root is set only after it succeeds, which keeps a failed call from giving TearDown a
    // folder to delete.
    std::string tmpl = (helper.parent_path() / "release-flow-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root = tmpl;
    // The program without its debugging sections: staging copies it whole.
    exe = root / "plv-pptx-mac-helper";
    // The result goes to a new file by -o, so the built helper itself is left as it was for other
    // tests.
    auto stripped = plv_helper_test::run_helper_program(
        {"/usr/bin/strip", "--strip-debug", "-o", exe.string(), helper.string()});
    // Where strip is missing or fails, the whole program does as well, only larger. Overwriting
    // covers an output file that strip began and left.
    if (stripped.status != 0) fs::copy_file(helper, exe, fs::copy_options::overwrite_existing);
    // Set in this process because the tests call install and update functions directly; child
    // processes get the same value from env().
    test_root.emplace("PLV_TEST_ROOT", (root / "system").string());
    layout = install::Layout::of(root / "home");
    loopback_feed::tools(root / "tools");
    feed = std::make_unique<loopback_feed::Feed>(root);
    ASSERT_TRUE(feed->ok());
    key = feed->key();
    port = feed->port();
  }
  void TearDown() override {
    feed.reset();
    // Only processes not yet reaped are in the list. They are ended before root is removed, since
    // their executables and logs lie in it.
    for (pid_t p : children) {
      ::kill(p, SIGKILL);
      ::waitpid(p, nullptr, 0);
    }
    if (!root.empty()) fs::remove_all(root);
    test_root.reset();
  }

  std::string base() const { return feed->base(); }

  // A release folder; with `program` its helper is the real one (linked).
  fs::path release(const std::string& version, bool program = false) {
    // The counter keeps folders apart when a test makes the same version twice: the first call for
    // 1.0.0 gives release-1.0.0-1, a second release of any version ends in -2. archive() names its
    // file after the folder, so archives do not collide either.
    const fs::path dir = root / ("release-" + version + "-" + std::to_string(++releases));
    EXPECT_TRUE(release_folder::make(dir, version + "\n", version));
    if (program) {
      fs::remove(dir / "plv-pptx-mac-helper");
      fs::create_hard_link(exe, dir / "plv-pptx-mac-helper");
    }
    return dir;
  }
  // Returns the archive's bytes rather than its path, as sign() and publish() take data. The file
  // itself stays in root until TearDown.
  std::string archive(const fs::path& dir) {
    const fs::path out = root / (dir.filename().string() + ".tar.gz");
    // Packing "." from inside the folder gives members such as ./plotvane-data, without the
    // scratch folder's name in front.
    auto tarred = plv_helper_test::run_helper_program(
        {"/usr/bin/tar", "-czf", out.string(), "-C", dir.string(), "."});
    EXPECT_EQ(tarred.status, 0);
    return slurp(out);
  }
  std::string sign(const std::string& data, bool legacy = false) {
    return feed->sign(data, legacy);
  }
  // With only a version and a file given, the helper finds the feed at /feed.json and the file at
  // /update.bin. The other arguments let a test bend one part of the feed and keep the rest valid.
  void publish(const std::string& version, const std::string& file, const std::string& changes = "",
               const std::string& signature = "", const std::string& url = "") {
    feed->publish(version, file, changes, signature, url);
  }
  // Called after publish(), it replaces the body at one path while the published feed still
  // describes the old one.
  void serve(const std::string& path, const std::string& body) { feed->serve(path, body); }
  std::vector<std::string> requests() { return feed->asked(); }
  // spawn() passes this list to execve as the complete environment, so a variable set in the test
  // process does not reach that child unless it is added here.
  std::vector<std::string> env() const {
    return {"HOME=" + (root / "home").string(),
            "PATH=/usr/bin:/bin",
            "PLV_TEST_TOOLS=" + (root / "tools").string(),
            "PLV_TOOL_LOG=" + (root / "tools.log").string(),
            "PLV_TEST_FEED=" + base() + "/feed.json",
            "PLV_TEST_UPDATE_KEY=" + key,
            "PLV_TEST_ROOT=" + (root / "system").string()};
  }
  // With the stand-ins' switches the test has set.
  std::vector<std::string> env_with_fakes() const {
    std::vector<std::string> e = env();
    for (const char* name :
         {"PLV_FAKE_AUTHORITY", "PLV_FAKE_INSTALLER", "PLV_FAKE_SOURCE", "PLV_FAKE_INSTALL_FAILS"})
      if (const char* v = std::getenv(name)) e.push_back(std::string(name) + "=" + v);
    return e;
  }
  // A process under PowerPoint's executable path.
  pid_t start_powerpoint() {
    // Under the test's system root: PowerPoints of other tests running at
    // the same time lie elsewhere and are not this test's.
    const fs::path ppt = root /
                         "system/Applications/Microsoft PowerPoint.app/Contents/MacOS/Microsoft "
                         "PowerPoint";
    // Copied on the first call only; a later call in the same test starts the same file again.
    if (!fs::exists(ppt)) {
      fs::create_directories(ppt.parent_path());
      fs::copy_file("/bin/sleep", ppt);
    }
    const pid_t pid = ::fork();
    // _exit ends the child at once if exec fails. Returning or calling exit would run the test
    // program's own code a second time in the copy.
    if (pid == 0) {
      ::execl(ppt.c_str(), ppt.c_str(), "600", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Recorded before the wait below, so TearDown ends the process even if the test stops early.
    children.push_back(pid);
    // Right after fork the child still runs the test program's executable; it counts as PowerPoint
    // only once exec has happened. The wait lasts up to 1000 times 10 ms, ten seconds, and the pid
    // is returned either way.
    for (int i = 0; i < 1000 && install::powerpoint_pid() != pid; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return pid;
  }
  // Kills and reaps, so that neither a running process nor a zombie remains to be taken for an
  // open PowerPoint.
  void end(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // Once reaped, the number may be given to a new process, so TearDown must not signal it any
    // more.
    children.erase(std::remove(children.begin(), children.end(), pid), children.end());
  }
  // The helper at `program` with `args`, standard error into `log`.
  pid_t spawn(const fs::path& program, const std::vector<std::string>& args,
              const std::vector<std::string>& environment, const fs::path& log) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The child opens the log itself, so the file may not exist yet when spawn() returns;
      // wait_for() therefore polls. Only standard error is redirected, standard output stays the
      // test's.
      const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(fd, 2);
      // By convention the first argument is the program's own path, so {"update"} becomes path,
      // update and the closing null.
      std::vector<std::string> all{program.string()};
      all.insert(all.end(), args.begin(), args.end());
      // These hold bare pointers into the strings of `all` and `e`. Both vectors must be complete
      // before the pointers are taken, as a later push_back could move the strings.
      std::vector<char*> argv, envp;
      for (auto& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      // execve wants writable char pointers, which the const parameter cannot give, hence the
      // copy.
      std::vector<std::string> e = environment;
      for (auto& v : e) envp.push_back(v.data());
      envp.push_back(nullptr);
      ::execve(program.c_str(), argv.data(), envp.data());
      ::_exit(127);
    }
    children.push_back(pid);
    return pid;
  }
  // Waits (generously) for the process to end; its exit status.
  int wait_exit(pid_t pid) {
    int st = 0;
    // 12000 rounds of 10 ms make two minutes. The loop leaves as soon as the process ends, so the
    // long limit costs time only when something hangs.
    for (int i = 0; i < 12000; ++i) {
      // With WNOHANG the call returns 0 while the child still runs and its pid once it has been
      // reaped, which can happen only once per child.
      if (::waitpid(pid, &st, WNOHANG) == pid) {
        children.erase(std::remove(children.begin(), children.end(), pid), children.end());
        // Follows the shell's way of folding a signal into a status: a child ended by SIGKILL,
        // number 9, gives 137.
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // No exit status is negative, so -1 can only mean the time ran out. The process is still in
    // `children` and is ended by TearDown.
    return -1;
  }
  // Reads the whole file again each round, so text written before the call is found too. Gives up
  // after two minutes.
  bool wait_for(const fs::path& file, const std::string& text) {
    for (int i = 0; i < 12000; ++i) {
      if (slurp(file).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // The version name that the support folder holds as current, or nothing if there is none.
  std::optional<std::string> current() const { return update::Root::current({layout.support}); }

  fs::path root, exe;
  // Optional because its value needs root, which is not known before SetUp; resetting it ends the
  // setting before the next test.
  std::optional<Env> test_root;
  install::Layout layout;
  std::string key;
  int releases = 0;
  // Null when SetUp was skipped or failed early, so a helper that goes through it may be called
  // only from a test body.
  std::unique_ptr<loopback_feed::Feed> feed;
  int port = -1;
  // Processes started and not yet reaped. Whoever reaps one must also take it out.
  std::vector<pid_t> children;
};

TEST_F(ReleaseFlow, TheWatcherStagesASignedReleaseAndSwitchesWhenPowerPointQuits) {
  ASSERT_TRUE(install::install_from(layout, release("1.0.0"), false, false));
  // The store's helper is the real program, so that the update mode runs from it.
  const fs::path in_store = layout.support / "versions/1.0.0/plv-pptx-mac-helper";
  // Removed before linking, as a link cannot replace an existing name.
  fs::remove(in_store);
  fs::create_hard_link(exe, in_store);
  // Published before the helper starts, so that its first check already finds the new release.
  publish("2.0.0", archive(release("2.0.0")));
  const pid_t ppt = start_powerpoint();
  const fs::path log = root / "update.log";
  std::vector<std::string> e = env();
  // PowerPoint has to be running by now, because the helper is told its process id. Further down,
  // the helper ends by itself after that process is gone.
  e.push_back("PLV_EXIT_WITH=" + std::to_string(ppt));
  const pid_t helper = spawn(layout.support / "current/plv-pptx-mac-helper", {"update"}, e, log);
  // The log line marks the moment when staging is complete. PowerPoint is ended only by the test,
  // so the checks below see the state between staging and switching without a race.
  ASSERT_TRUE(wait_for(log, "update: 2.0.0 staged; it becomes current when PowerPoint quits"))
      << slurp(log);
  // While PowerPoint runs, the running release stays.
  EXPECT_EQ(current(), "1.0.0");
  // The file holds the bare version, without a newline.
  EXPECT_EQ(slurp(layout.support / "pending"), "2.0.0");
  EXPECT_FALSE(fs::exists(layout.support / "download"));
  EXPECT_NE(slurp(root / "tools.log").find("codesign --verify --strict"), std::string::npos);
  // This is the event that sets off the switch: the helper must notice the quit, make 2.0.0
  // current and leave with status 0.
  end(ppt);
  EXPECT_EQ(wait_exit(helper), 0) << slurp(log);
  EXPECT_NE(slurp(log).find("update: 2.0.0 is current; restarting the helper"), std::string::npos)
      << slurp(log);
  EXPECT_EQ(current(), "2.0.0");
  EXPECT_EQ(slurp(layout.support / "current/plotvane-data"), "plotvane-data of 2.0.0");
  // The scripts live outside the versions folder, so they do not follow `current` by themselves;
  // the switch has to copy them again.
  EXPECT_EQ(slurp(layout.scripts / "PlotvaneStart.scpt"), "PlotvaneStart.scpt of 2.0.0");
  // The run of PowerPoint had the bridge attached: it counts as good.
  EXPECT_FALSE(fs::exists(layout.support / "starts"));
  // Nothing but the feed and the archive was asked for.
  EXPECT_EQ(requests(), (std::vector<std::string>{"/feed.json", "/update.bin"}));
}

TEST_F(ReleaseFlow, TwoStartsThatNeverConnectRollTheReleaseBack) {
  ASSERT_TRUE(install::install_from(layout, release("1.0.0"), false, false));
  ASSERT_TRUE(install::install_from(layout, release("2.0.0"), false, false));
  ASSERT_EQ(current(), "2.0.0");
  // The watch remembers what earlier steps saw, so one object must go through all the steps of a
  // sequence.
  install::Watch watch;
  for (int run = 0; run < 2; ++run) {
    // The two passes use process ids 4242 and 4243, so they count as separate starts. Neither
    // connects.
    auto seen = install::Watch::step(watch, layout, true, 4242 + run, false, 0);
    ASSERT_TRUE(seen) << seen.error();
    EXPECT_FALSE(seen.value());
    auto quit = install::Watch::step(watch, layout, false, 0, false, 0);
    ASSERT_TRUE(quit) << quit.error();
    // A step's value tells whether it rolled back: false at the first quit, true at the second.
    // The rollback comes at the quit, not at the failed start itself.
    EXPECT_EQ(quit.value(), run == 1) << run;
  }
  EXPECT_EQ(current(), "1.0.0");
  EXPECT_EQ(slurp(layout.support / "skipped"), "2.0.0");
  // A feed that still offers 2.0.0 does not bring it back.
  publish("2.0.0", archive(release("2.0.0")));
  // check_feed runs in this process here, so the variables that env() gives to children must be
  // set in the test's own environment.
  Env tools("PLV_TEST_TOOLS", (root / "tools").string()),
      log("PLV_TOOL_LOG", (root / "t.log").string()), k("PLV_TEST_UPDATE_KEY", key);
  auto checked = install::check_feed(layout.support, base() + "/feed.json");
  // Declining a skipped version is a successful check with a message, not an error.
  ASSERT_TRUE(checked) << checked.error();
  EXPECT_EQ(checked.value(), "2.0.0 was rolled back on this Mac; waiting for a newer release");
  // A restart of PowerPoint under a new process id is a quit and a start;
  // one that connects marks the release good.
  install::Watch again;
  // The first step sees process 10, unconnected; the next sees 11 with no quit in between, and
  // connected. last_good must then name 1.0.0, the release that is current after the rollback.
  ASSERT_TRUE(install::Watch::step(again, layout, true, 10, false, 0));
  ASSERT_TRUE(install::Watch::step(again, layout, true, 11, true, 11));
  EXPECT_EQ(slurp(layout.support / "starts"), "");
  EXPECT_EQ(slurp(layout.support / "last_good"), "1.0.0");
  // The rollback mode with nothing to roll back.
  auto ran = plv_helper_test::run_helper({"rollback"}, env(), (root / "rb.log").string());
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(slurp(root / "rb.log"), "rollback: nothing to roll back\n");
}

TEST_F(ReleaseFlow, RefusedFeedsAndArchivesStageNothing) {
  ASSERT_TRUE(install::install_from(layout, release("1.0.0"), false, false));
  Env tools("PLV_TEST_TOOLS", (root / "tools").string()),
      log("PLV_TOOL_LOG", (root / "t.log").string()), k("PLV_TEST_UPDATE_KEY", key);
  const std::string good = archive(release("2.0.0"));
  const std::string url = base() + "/feed.json";
  // `make` prepares the feed just before the check, and `expected` need only occur somewhere in
  // the error. `name` serves to tell the cases apart in a failure.
  struct Case {
    std::string name, expected;
    std::function<void()> make;
  };
  std::string tampered = good;
  // XOR with a nonzero value is sure to change the byte, and the length stays the same, so only
  // the content gives the change away.
  tampered[tampered.size() / 2] ^= 0x55;
  const std::vector<Case> cases = {
      {"tampered archive", "SHA-256 " + sha256(tampered) + " is not the feed's " + sha256(good),
       [&] {
         // The order matters: the feed is made for the good archive first, then the bytes behind
         // its address are swapped, so feed and file disagree.
         publish("2.0.0", good);
         serve("/update.bin", tampered);
       }},
      {"legacy signature", "not installed", [&] { publish("2.0.0", good, "", sign(good, true)); }},
      {"expired feed", "the feed expired 0 day(s) ago; not updating",
       [&] {
         // The expiry is the current second, so it lies at most moments back when the check reads
         // it, and the age in whole days comes out as 0.
         publish("2.0.0", good, "{\"expires\":" + std::to_string(update::now_seconds()) + "}");
       }},
      {"foreign host",
       "refusing http://localhost:" + std::to_string(port) +
           "/update.bin: not on the feed's host 127.0.0.1",
       [&] {
         // Both names lead to the same server and the file is really there, so nothing but the
         // comparison of the host names can refuse it.
         publish("2.0.0", good, "", "", "http://localhost:" + std::to_string(port) + "/update.bin");
       }},
      {"archive of another version", "the archive is \"2.1.0\", the feed says 2.0.0",
       [&] { publish("2.0.0", archive(release("2.1.0"))); }},
      {"foreign code signature", "plvmac.dylib is not signed with a Developer ID; not installed",
       [&] {
         publish("2.0.0", good);
         ::setenv("PLV_FAKE_AUTHORITY", "Developer ID Application: Someone Else (XXXXXXXXXX)", 1);
       }},
      {"feed missing", "download of " + url + " failed: ", [&] { feed->clear(); }},
  };
  for (const auto& c : cases) {
    c.make();
    auto checked = install::check_feed(layout.support, url);
    ::unsetenv("PLV_FAKE_AUTHORITY");
    ASSERT_FALSE(checked) << c.name;
    // Looks for a part of the text, since the failed download's message goes on with details that
    // are not fixed here.
    EXPECT_NE(checked.error().find(c.expected), std::string::npos)
        << c.name << ": " << checked.error();
    EXPECT_EQ(current(), "1.0.0") << c.name;
    EXPECT_FALSE(fs::exists(layout.support / "pending")) << c.name;
    EXPECT_FALSE(fs::exists(layout.support / "versions/2.0.0")) << c.name;
    EXPECT_FALSE(fs::exists(layout.support / "download/update-2.0.0.tar.gz")) << c.name;
    // A refused check leaves its time stamp as well, so it counts as a check made.
    EXPECT_TRUE(fs::exists(layout.support / "last_check")) << c.name;
  }
  // The version on offer already runs.
  publish("1.0.0", good);
  // The file on offer is the 2.0.0 archive although the feed says 1.0.0. No complaint follows,
  // because the versions alone decide that there is nothing to fetch.
  auto same = install::check_feed(layout.support, url);
  ASSERT_TRUE(same) << same.error();
  EXPECT_EQ(same.value(), "up to date (1.0.0; the feed offers 1.0.0)");
}

// Archives signed with the update key but built to attack the Mac they land on: each is
// refused while the helper lists it, the running version stays, nothing is staged, and no
// file outside the download folder is written or read into the store.
TEST_F(ReleaseFlow, HostileSignedArchivesAreRefusedAndTheRunningVersionKept) {
  ASSERT_TRUE(install::install_from(layout, release("1.0.0"), false, false));
  Env tools("PLV_TEST_TOOLS", (root / "tools").string()),
      log("PLV_TOOL_LOG", (root / "t.log").string()), k("PLV_TEST_UPDATE_KEY", key);
  // The link cases point at this file. If a link were followed, its text would turn up in the
  // store or be overwritten.
  const fs::path secret = root / "secret";
  std::ofstream(secret) << "the first lines of a file only its owner may read\n";
  fs::permissions(secret, fs::perms(0600));
  const fs::path next = release("2.0.0");
  // From download/unpacked/ppam up to the test's root folder.
  std::string climb = "./ppam/";
  // Three of the eight steps lead from ppam out of the download folder to the support folder; the
  // others go on up towards root.
  for (int i = 0; i < 8; ++i) climb += "../";
  climb += "escaped";
  const std::string absolute = (root / "absolute-escaped").string();
  // `arg` is handed to the script that builds the archive, and `refusal` is the exact end of the
  // error. The bound of 67108864 bytes is 64 MiB, and it holds for one member as well as for all
  // files together.
  const struct {
    std::string kind, arg, refusal;
  } cases[] = {
      {"ppam-link", secret.string(),
       "its member \"./ppam/Class1.bin\" is a link; release files are never links"},
      {"dotdot", climb, "its member \"" + climb + "\" goes up out of the release with \"..\""},
      {"absolute", absolute, "its member \"" + absolute + "\" has an absolute path"},
      {"hardlink", secret.string(),
       "its member \"./ppam/Class1.bin\" is a hard link; release files are never links"},
      {"device", "", "its member \"./ppam/null\" is a device"},
      {"sparse", "", "its member \"./big.bin\" is larger than 67108864 bytes"},
      {"bomb", "", "its member \"./filler-0\" is larger than 67108864 bytes"},
      {"bomb-many", "", "its files hold over 67108864 bytes together"},
  };
  for (const auto& c : cases) {
    const fs::path made = root / (c.kind + ".tar.gz");
    auto ran = plv_helper_test::run_helper_program(
        {"/usr/bin/python3", (fs::path(plv_test_data_dir) / "update/hostile_archive.py").string(),
         c.kind, next.string(), made.string(), c.arg});
    // Checked apart from the refusal, so that an archive which was never built is not mistaken for
    // one that was refused.
    ASSERT_EQ(ran.status, 0) << c.kind << ": " << ran.out;
    publish("2.0.0", slurp(made));
    auto checked = install::check_feed(layout.support, base() + "/feed.json");
    ASSERT_FALSE(checked) << c.kind;
    // Compares the whole message, which pins down the member and the reason; a refusal on other
    // grounds would fail the case.
    EXPECT_EQ(checked.error(), "the archive did not unpack: " + c.refusal) << c.kind;
    EXPECT_EQ(current(), "1.0.0") << c.kind;
    EXPECT_EQ(slurp(layout.support / "current/plotvane-data"), "plotvane-data of 1.0.0");
    EXPECT_FALSE(fs::exists(layout.support / "pending")) << c.kind;
    EXPECT_FALSE(fs::exists(layout.support / "versions/2.0.0")) << c.kind;
    // Here the whole folder must be gone, with anything unpacked before the refusal.
    EXPECT_FALSE(fs::exists(layout.support / "download")) << c.kind;
    EXPECT_FALSE(fs::exists(root / "escaped")) << c.kind;
    EXPECT_FALSE(fs::exists(absolute)) << c.kind;
    EXPECT_EQ(slurp(secret), "the first lines of a file only its owner may read\n") << c.kind;
    // Removed after each pass, so the archives do not pile up in the scratch folder.
    fs::remove(made);
  }
  // The same release, made plainly, is staged.
  const fs::path good = root / "good.tar.gz";
  // Built by the same script, which shows that the refusals come from the altered members and not
  // from the way the script packs.
  ASSERT_EQ(
      plv_helper_test::run_helper_program(
          {"/usr/bin/python3", (fs::path(plv_test_data_dir) / "update/hostile_archive.py").string(),
           "good", next.string(), good.string()})
          .status,
      0);
  publish("2.0.0", slurp(good));
  auto staged = install::check_feed(layout.support, base() + "/feed.json");
  ASSERT_TRUE(staged) << staged.error();
  EXPECT_EQ(slurp(layout.support / "pending"), "2.0.0");
  EXPECT_EQ(slurp(layout.support / "versions/2.0.0/plotvane-data"), "plotvane-data of 2.0.0");
}

// A feed server that sends 2 MiB is cut at the feed's own bound of 1 MiB, whether it states
// the length beforehand or streams the bytes and never ends; no archive is asked for.
TEST_F(ReleaseFlow, AFeedOverOneMebibyteIsCutThereAndADownloadAtItsBound) {
  ASSERT_TRUE(install::install_from(layout, release("1.0.0"), false, false));
  Env k("PLV_TEST_UPDATE_KEY", key);
  const std::string url = base() + "/feed.json";
  // 2 shifted by 20 is 2097152 bytes, twice the bound of 1048576.
  const std::string big(2u << 20, ' ');
  for (const bool stated : {true, false}) {
    feed->clear();
    if (stated)
      serve("/feed.json", big);
    else
      feed->stream("/feed.json", big);
    // Counted before the check, because the expectation below is about the requests that this one
    // check adds.
    const std::size_t asked = requests().size();
    auto checked = install::check_feed(layout.support, url);
    ASSERT_FALSE(checked) << stated;
    EXPECT_EQ(checked.error(), "the feed at " + url + " is larger than 1048576 bytes; not updating")
        << stated;
    EXPECT_EQ(current(), "1.0.0");
    // Exactly one more request: the feed was not asked for again, and no archive followed.
    EXPECT_EQ(requests().size(), asked + 1) << stated;
    // The same error from the lower function shows that check_feed passes it on unchanged.
    auto direct = update::download_feed(url);
    ASSERT_FALSE(direct) << stated;
    EXPECT_EQ(direct.error(), checked.error());
  }
  // A release file is cut at its own bound the same way, and nothing is written where it goes.
  feed->stream("/update.bin", big);
  const fs::path dest = root / "cut.bin";
  // The last argument is the bound, 1048576 bytes here; the caller chooses it for each download.
  auto cut = update::download(base() + "/update.bin", dest, 1u << 20);
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error(), "download of " + base() + "/update.bin failed: larger than 1048576 bytes");
  // A partial file at the destination could be taken for a complete one.
  EXPECT_FALSE(fs::exists(dest));
  // A feed within the bound still passes.
  publish("1.0.0", "file");
  // The published file is no archive at all, which does not matter, as the offered version is
  // already the current one.
  auto fine = install::check_feed(layout.support, url);
  ASSERT_TRUE(fine) << fine.error();
  EXPECT_EQ(fine.value(), "up to date (1.0.0; the feed offers 1.0.0)");
}

TEST_F(ReleaseFlow, AnInstallKilledAtAnyStepLeavesAWholeReleaseCurrent) {
  ASSERT_TRUE(install::install_from(layout, release("1.0.0"), false, false));
  // The release needs the real helper, because the installer is run from inside the release folder
  // it installs.
  const fs::path next = release("2.0.0", true);
  for (const std::string at : {"package", "files", "pending", "switch", "activate"}) {
    std::vector<std::string> e = env();
    e.push_back("PLV_TEST_KILL_AT=" + at);
    auto killed = plv_helper_test::run_program((next / "plv-pptx-mac-helper").string(), {"install"},
                                               &e, (root / "kill.log").string());
    // run_program gives -1 here for a child that did not exit by itself, so this also proves that
    // the named step was reached.
    EXPECT_EQ(killed.status, -1) << at << ": " << slurp(root / "kill.log");
    // Of the five steps only "activate" lies after the switch. A kill at "switch" still finds
    // 1.0.0 current, so that step comes just before the change.
    const bool switched = at == "activate";
    EXPECT_EQ(current(), switched ? "2.0.0" : "1.0.0") << at;
    // What is current is whole.
    for (auto name : update::kReleaseFiles)
      EXPECT_TRUE(fs::is_regular_file(layout.support / "current" / std::string(name)))
          << at << " " << name;
    // Compared with whatever is current, so the check holds on both sides of the switch: name and
    // content must belong together.
    EXPECT_EQ(slurp(layout.support / "current/plotvane-data"), "plotvane-data of " + *current())
        << at;
    // Running the install again finishes the job.
    std::vector<std::string> plain = env();
    // Runs without the kill variable over whatever the killed run left behind, and must accept
    // those leftovers.
    auto finished = plv_helper_test::run_program((next / "plv-pptx-mac-helper").string(),
                                                 {"install"}, &plain, (root / "ok.log").string());
    ASSERT_EQ(finished.status, 0) << at << ": " << slurp(root / "ok.log");
    EXPECT_EQ(current(), "2.0.0") << at;
    EXPECT_EQ(slurp(layout.scripts / "PlotvaneStart.scpt"), "PlotvaneStart.scpt of 2.0.0") << at;
    // Back to 1.0.0 for the next step.
    ASSERT_TRUE(update::Root::switch_to({layout.support}, "1.0.0"));
    // Deleted only after the switch back, or `current` would name a release that is gone. Without
    // version folder and pending mark, the next pass starts from the same state as the first.
    fs::remove_all(layout.support / "versions/2.0.0");
    fs::remove(layout.support / "pending");
  }
}

// The machine-wide modes: the root updater run in a user namespace that maps
// the test's user to root, over system folders under the test's root.
class MachineModes : public ReleaseFlow {
 protected:
  void SetUp() override {
    ReleaseFlow::SetUp();
    // GTEST_SKIP in the base class returns only from the base's SetUp, so this function would go
    // on with an empty root.
    if (IsSkipped()) return;
    // Tries the very call the tests depend on, since a machine may lack the tool or forbid user
    // namespaces.
    if (plv_helper_test::run_helper_program({"/usr/bin/unshare", "--map-root-user", "/bin/true"})
            .status != 0)
      GTEST_SKIP() << "this machine gives no user namespaces";
    sys = root / "system";
    machine = sys / "Library/Application Support/Plotvane/PowerPoint";
    fs::create_directories(machine);
    // A hard link gives the program a path of its own in the machine folder without a copy; the
    // updater looks at where it was started from.
    fs::create_hard_link(exe, machine / "plv-pptx-mac-helper");
    fs::create_directories(sys / "Library/Application Support/Microsoft/Plotvane");
    fs::create_hard_link(
        exe, sys / "Library/Application Support/Microsoft/Plotvane/plv-pptx-mac-helper");
  }
  // What one updater run left: its exit status, its standard error and the log file as read
  // afterwards.
  struct Run {
    int status;
    std::string err, log;
  };
  Run updater(const std::vector<std::string>& extra = {}, bool as_root = true,
              const fs::path& program = {}) {
    std::vector<std::string> args{
        "--map-root-user", (program.empty() ? machine / "plv-pptx-mac-helper" : program).string(),
        "update", "--machine"};
    // Appended for the run as root only; the other branch builds its own argument list without
    // them.
    args.insert(args.end(), extra.begin(), extra.end());
    const auto e = env_with_fakes();
    plv_helper_test::Ran r;
    if (as_root)
      r = plv_helper_test::run_program("/usr/bin/unshare", args, &e, (root / "m.err").string());
    else  // a user namespace without a map: the effective user is not root
      r = plv_helper_test::run_program("/usr/bin/unshare",
                                       {"--user", args[1], "update", "--machine"}, &e,
                                       (root / "m.err").string());
    return {r.status, slurp(root / "m.err"), slurp(log_path())};
  }
  fs::path log_path() const { return sys / "Library/Logs/Plotvane/pptx-addin-update.log"; }
  fs::path stamp() const { return machine / "updates/last_check"; }
  // Makes the stamp look `seconds` old. A negative value puts it in the future: -3600 is one hour
  // ahead.
  void age_stamp(long seconds) {
    fs::create_directories(stamp().parent_path());
    // The updater refuses an updates folder that is open to others, so the mode is set here
    // whatever the umask gave.
    fs::permissions(stamp().parent_path(), fs::perms::owner_all);
    // The file stays empty; its modification time is what carries the information.
    std::ofstream(stamp()) << "";
    const auto t = static_cast<time_t>(update::now_seconds()) - seconds;
    struct timespec times[2] = {{t, 0}, {t, 0}};
    ::utimensat(AT_FDCWD, stamp().c_str(), times, 0);
  }
  fs::path sys, machine;
};

TEST_F(MachineModes, TheUpdaterRunsOnlyAsRootFromTheMachineFolder) {
  Run r = updater({}, false);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "update: error: update --machine runs as root, from the LaunchDaemon "
            "com.plotvane.pptx-addin-updater\n");
  // The log line is written all the same: time, version, message; 0644.
  EXPECT_NE(r.log.find(" 1.9.23 error: update --machine runs as root"), std::string::npos) << r.log;
  // The line begins with a date, year first, so the fifth character is a dash.
  EXPECT_EQ(r.log[4], '-');
  struct stat st {};
  ASSERT_EQ(::stat(log_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // exe and the machine folder's helper are one file under two names, so it is the path and not
  // the content that decides.
  r = updater({}, true, exe);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("error: " + exe.string() + " is not the machine install's helper"),
            std::string::npos)
      << r.err;
  // A link laid where the log goes is not written through.
  fs::remove(log_path());
  // The target does not exist, so an open that followed the link would create it, and the check
  // below would see that.
  fs::create_symlink(root / "elsewhere", log_path());
  (void)updater({}, false);
  EXPECT_FALSE(fs::exists(root / "elsewhere"));
}

TEST_F(MachineModes, TheFourHourRuleAndAnOpenPowerPointStopARun) {
  publish("1.9.23", "package");
  // PowerPoint runs in the updater's namespace: a process outside it may
  // not have its executable read from inside.
  const fs::path ppt = root /
                       "system/Applications/Microsoft PowerPoint.app/Contents/MacOS/Microsoft "
                       "PowerPoint";
  fs::create_directories(ppt.parent_path());
  fs::copy_file("/bin/sleep", ppt);
  // The paths travel as variables because they contain spaces; the shell line can then quote them.
  std::vector<std::string> e = env();
  e.push_back("PPT=" + ppt.string());
  e.push_back("HELPER=" + (machine / "plv-pptx-mac-helper").string());
  // Just after the ampersand the process is still the shell, so the loop waits until its
  // executable is the PowerPoint copy. The helper's status is kept in S before the kill, because
  // otherwise the shell would report the kill's.
  auto both = plv_helper_test::run_program(
      "/usr/bin/unshare",
      {"--map-root-user", "/bin/sh", "-c",
       "\"$PPT\" 60 & P=$!; until [ \"$(readlink /proc/$P/exe)\" = \"$PPT\" ]; do sleep 0.02; "
       "done; \"$HELPER\" update --machine; S=$?; kill $P; exit $S"},
      &e, (root / "m.err").string());
  EXPECT_EQ(both.status, 0) << slurp(root / "m.err");
  EXPECT_EQ(slurp(root / "m.err"), "update: PowerPoint is open; checking again after it quits\n");
  EXPECT_TRUE(requests().empty());
  // A run stopped by PowerPoint leaves no stamp; with one, the next run would be held back
  // although nothing had been checked.
  EXPECT_FALSE(fs::exists(stamp()));
  Run r;
  // 13000 seconds is within the limit and 15000 beyond it. --now overrides a stamp of one minute,
  // and a stamp in the future does not stop a run.
  const struct {
    long age;
    std::vector<std::string> args;
    bool stops;
  } cases[] = {{13000, {}, true}, {15000, {}, false}, {60, {"--now"}, false}, {-3600, {}, false}};
  for (const auto& c : cases) {
    // Set again for each case, since a run that does check leaves a fresh stamp of its own.
    age_stamp(c.age);
    r = updater(c.args);
    EXPECT_EQ(r.status, 0) << c.age << r.err;
    if (c.stops)
      EXPECT_EQ(r.err, "update: checked less than four hours ago\n") << c.age;
    else
      EXPECT_EQ(r.err, "update: up to date (1.9.23; the feed offers 1.9.23)\n") << c.age;
  }
}

// 14100 seconds is 3 hours 55 minutes, five minutes short of the four hours that the message
// names.
TEST(MachineRule, AStampOf14099SecondsStopsARunAnd14100DoNot) {
  namespace machine = plv_pptx_mac_helper::machine;
  const std::int64_t now = 2000000000;
  EXPECT_TRUE(machine::checked_recently(now - 14099, now));
  EXPECT_FALSE(machine::checked_recently(now - 14100, now));
  EXPECT_TRUE(machine::checked_recently(now, now));
  // If stamps ahead of the clock counted as recent, a clock that was set back could hold off
  // checks for a long time.
  EXPECT_FALSE(machine::checked_recently(now + 1, now));  // in the future
}

TEST(DailyCheck, DueAfterMoreThanADayOrWhenTheStampIsMissingOrAhead) {
  char tmpl[] = "/tmp/plv-due-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const fs::path stamp = fs::path(tmpl) / "last_check";
  const std::int64_t now = 2000000000;
  EXPECT_TRUE(install::check_due(stamp, now));
  std::ofstream(stamp) << "";
  // A stamp exactly 86400 seconds old, one full day, is not yet due; one second more is. One that
  // lies 10 seconds ahead counts as due, like a missing one.
  for (const auto& [age, due] : std::vector<std::pair<std::int64_t, bool>>{
           {86400, false}, {86401, true}, {10, false}, {-10, true}}) {
    // The stamp's time is now minus age: for 86401 that is 1999913599. Access and modification
    // time are set alike.
    struct timespec times[2] = {{static_cast<time_t>(now - age), 0},
                                {static_cast<time_t>(now - age), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, stamp.c_str(), times, 0), 0);
    EXPECT_EQ(install::check_due(stamp, now), due) << age;
  }
  fs::remove_all(tmpl);
}

TEST_F(MachineModes, APrivateUpdatesFolderIsRequired) {
  publish("1.9.23", "package");
  fs::create_directories(machine / "updates");
  // Set explicitly, because the mode that create_directories gives depends on the umask.
  fs::permissions(machine / "updates", fs::perms(0755));
  Run r = updater();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("updates is user 0's with mode 755, not 0's with 700; not updating"),
            std::string::npos)
      << r.err;
  // The first fault is mended before the next is made, so the second refusal can only come from
  // the folder above. Mode 0775 lets the group write there.
  fs::permissions(machine / "updates", fs::perms(0700));
  fs::permissions(machine, fs::perms(0775));
  r = updater();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("others may write " + machine.string() + "; not updating"),
            std::string::npos)
      << r.err;
  fs::permissions(machine, fs::perms(0755));
  // With both modes right the same run succeeds, so nothing else caused the two refusals.
  EXPECT_EQ(updater().status, 0);
}

TEST_F(MachineModes, AVerifiedPackageIsInstalledAndAFailureRetriesAtOnce) {
  publish("2.0.0", "the package");
  Run r = updater();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "update: 2.0.0 installed (was 1.9.23)\n");
  const std::string tools = slurp(root / "tools.log");
  EXPECT_NE(tools.find("pkgutil --check-signature " +
                       (machine / "updates/download/update-2.0.0.pkg").string()),
            std::string::npos)
      << tools;
  EXPECT_NE(tools.find("installer -pkg " +
                       (machine / "updates/download/update-2.0.0.pkg").string() + " -target /"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(machine / "updates/download"));
  EXPECT_FALSE(fs::exists(machine / "updates/installing"));
  EXPECT_TRUE(fs::exists(stamp()));
  ::setenv("PLV_FAKE_INSTALL_FAILS", "the disk is full", 1);
  // The successful run has just left its stamp, so without --now this one would stop before
  // reaching the installer.
  r = updater({"--now"});
  ::unsetenv("PLV_FAKE_INSTALL_FAILS");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "update: error: installer failed for 2.0.0: the disk is full\n");
  // The stamp is gone after a failed installation, so the next scheduled run tries again at once
  // instead of waiting four hours.
  EXPECT_FALSE(fs::exists(stamp()));
  EXPECT_NE(r.log.find("error: installer failed for 2.0.0: the disk is full"), std::string::npos);
  // Another maker's package, and one not notarised, never reach the installer.
  for (const auto& [var, value, message] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {"PLV_FAKE_INSTALLER", "Developer ID Installer: Someone (ABCDE12345)",
            "the package is not signed with Plotvane's Developer ID Installer identity; not "
            "installed"},
           {"PLV_FAKE_SOURCE", "Developer ID",
            "Gatekeeper does not accept the package as notarised; not installed"}}) {
    ::setenv(var.c_str(), value.c_str(), 1);
    // The first installation is still in this log; without removing it, the search below would
    // find that installer call.
    fs::remove(root / "tools.log");
    r = updater({"--now"});
    ::unsetenv(var.c_str());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "update: error: " + message + "\n");
    EXPECT_EQ(slurp(root / "tools.log").find("installer -pkg"), std::string::npos);
  }
}

TEST_F(MachineModes, OpenUpdateAndRegister) {
  publish("1.9.23", "package");
  auto ran = plv_helper_test::run_helper({"open-update"}, env(), (root / "o.err").string());
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.out, "ERR This is a development build, which does not update itself.\n");
  EXPECT_EQ(slurp(root / "o.err"),
            "open-update: ERR This is a development build, which does not update itself.\n");
  // The same program as before, now under the add-in's folder: the place it runs from makes it an
  // installed build that can update.
  const fs::path addin = sys / "Library/Application Support/Microsoft/Plotvane/plv-pptx-mac-helper";
  std::vector<std::string> e = env();
  ran = plv_helper_test::run_program(addin.string(), {"open-update"}, &e);
  EXPECT_EQ(ran.out, "You have the latest version.\n");
  publish("2.0.0", "package");
  ran = plv_helper_test::run_program(addin.string(), {"open-update"}, &e);
  EXPECT_EQ(ran.out, "Installer opened with version 2.0.0.\n");
  EXPECT_NE(slurp(root / "tools.log").find("open -a /System/Library/CoreServices/Installer.app "),
            std::string::npos);

  // register: a missing first script stops it; equal files are not copied.
  ran = plv_helper_test::run_helper({"register"}, env(), (root / "r.err").string());
  EXPECT_EQ(ran.status, 1);
  // rfind with position 0 matches only at the start, so this tests the beginning of the message
  // and leaves the system's reason open.
  EXPECT_EQ(slurp(root / "r.err").rfind("register: PlotvaneExcel.scpt: ", 0), 0u);
  std::ofstream(machine / "PlotvaneExcel.scpt") << "excel";
  std::ofstream(machine / "PlotvaneStart.scpt") << "start";
  // The first pass copies both scripts, the second finds them equal and copies none.
  for (const char* copied : {"2", "0"}) {
    ran = plv_helper_test::run_helper({"register"}, env(), (root / "r.err").string());
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(slurp(root / "r.err"), std::string("register: ") + copied + " script(s) copied\n");
  }
  EXPECT_EQ(slurp(layout.scripts / "PlotvaneStart.scpt"), "start");
}

}  // namespace release_flow_test
