// A release's way from the signed feed to PowerPoint on a scratch home: a
// loopback feed (cpp-httplib) with an archive made by the real tar and
// signed by the real minisign with a key pair made for the test, the real
// curl, the macOS tools stood in for by recording scripts, and PowerPoint
// played by /bin/sleep under PowerPoint's executable path. The helper runs
// as a real child process where the flow is a process's: its update mode,
// and installations killed at each of their steps.
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/sha.h>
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
#include "plv_base/base64.h"
#include "plv_json/json.h"
#include "plv_pptx_mac_helper/child.h"
#include "plv_pptx_mac_helper/install.h"
#include "plv_pptx_mac_helper/update.h"
#include "plv_pptx_mac_helper/update/root.h"
#include "plv_pptx_ui/auth.h"

namespace release_flow_test {

namespace fs = std::filesystem;
namespace install = plv_pptx_mac_helper::install;
namespace update = plv_pptx_mac_helper::update;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string sha256(const std::string& data) {
  unsigned char d[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), d);
  std::string out;
  char buf[3];
  for (unsigned char b : d) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    out += buf;
  }
  return out;
}

void script(const fs::path& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\necho \"$(basename \"$0\") $*\" >> \"$PLV_TOOL_LOG\"\n" << body;
  fs::permissions(path, fs::perms::owner_all);
}

struct Env {
  std::string name;
  std::optional<std::string> was;
  Env(std::string n, const std::string& value) : name(std::move(n)) {
    if (const char* v = std::getenv(name.c_str())) was = v;
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  ~Env() {
    if (was)
      ::setenv(name.c_str(), was->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
};

class ReleaseFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plv_pptx_ui::auth::accepts_local_backend())
      GTEST_SKIP() << "the stand-in tools and the test's update key are for test builds only";
    // Beside the helper program, so that it can be linked into the store.
    const fs::path helper = fs::absolute(PLV_HELPER_EXE);
    std::string tmpl = (helper.parent_path() / "release-flow-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root = tmpl;
    // The program without its debugging sections: staging copies it whole.
    exe = root / "plv-pptx-mac-helper";
    auto stripped = plv_helper_test::run_helper_program(
        {"/usr/bin/strip", "--strip-debug", "-o", exe.string(), helper.string()});
    if (stripped.status != 0) fs::copy_file(helper, exe, fs::copy_options::overwrite_existing);
    test_root.emplace("PLV_TEST_ROOT", (root / "system").string());
    layout = install::Layout::of(root / "home");
    fs::create_directories(root / "tools");
    script(root / "tools/codesign",
           "[ \"$1\" = -dvv ] && echo \"Authority=${PLV_FAKE_AUTHORITY:-Developer ID Application: "
           "Plotvane Labs Ltd (P7V4N3L4B5)}\" >&2\nexit 0\n");
    script(root / "tools/plutil", "exit 1\n");
    script(root / "tools/perl", "exit 0\n");
    script(root / "tools/launchctl", "exit 0\n");
    auto made = plv_helper_test::run_helper_program(
        {"/usr/bin/minisign", "-G", "-W", "-f", "-p", (root / "key.pub").string(), "-s",
         (root / "key.sec").string()});
    ASSERT_EQ(made.status, 0) << made.out;
    key = plv_base::base64::encode(slurp(root / "key.pub"));
    server.Get("/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> l(lock);
      asked.push_back(req.path);
      auto it = files.find(req.path);
      if (it == files.end()) {
        res.status = 404;
        return;
      }
      res.set_content(it->second, "application/octet-stream");
    });
    port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    serving = std::thread([this] { server.listen_after_bind(); });
    for (int i = 0; i < 2000 && !server.is_running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  void TearDown() override {
    if (port > 0) {
      server.stop();
      serving.join();
    }
    for (pid_t p : children) {
      ::kill(p, SIGKILL);
      ::waitpid(p, nullptr, 0);
    }
    if (!root.empty()) fs::remove_all(root);
    test_root.reset();
  }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }

  // A release folder; with `program` its helper is the real one (linked).
  fs::path release(const std::string& version, bool program = false) {
    const fs::path dir = root / ("release-" + version + "-" + std::to_string(++releases));
    fs::create_directories(dir / "ppam/base/ppt");
    std::ofstream(dir / "VERSION") << version << "\n";
    for (auto name : update::kReleaseFiles)
      if (name != "Plotvane.ppam") std::ofstream(dir / std::string(name)) << name << " of " << version;
    if (program) {
      fs::remove(dir / "plv-pptx-mac-helper");
      fs::create_hard_link(exe, dir / "plv-pptx-mac-helper");
    }
    std::ofstream(dir / "ppam/base/ppt/presentation.xml") << "<p/>";
    plv_pptx_mac_helper::child::Limits in_base;
    in_base.working_directory = (dir / "ppam/base").string();
    auto zipped = plv_pptx_mac_helper::child::run(
        "/usr/bin/zip", {"-q", "-r", "-D", "-X", "../base.ppam", "."}, "", in_base);
    EXPECT_TRUE(zipped && zipped.value().status == 0);
    std::ofstream(dir / "ppam/Plotvane.bas") << "Declare Function f Lib \"@DYLIB@\" () As Long\n";
    for (const char* part : {"PROJECT", "PROJECTwm", "dir.bin", "Class1.bin"})
      std::ofstream(dir / "ppam" / part) << part;
    return dir;
  }
  std::string archive(const fs::path& dir) {
    const fs::path out = root / (dir.filename().string() + ".tar.gz");
    auto tarred = plv_helper_test::run_helper_program(
        {"/usr/bin/tar", "-czf", out.string(), "-C", dir.string(), "."});
    EXPECT_EQ(tarred.status, 0);
    return slurp(out);
  }
  std::string sign(const std::string& data, bool legacy = false) {
    std::ofstream(root / "data", std::ios::binary) << data;
    std::vector<std::string> args{"/usr/bin/minisign", "-S", "-s", (root / "key.sec").string(),
                                  "-m", (root / "data").string(), "-x",
                                  (root / "data.sig").string(), "-t", "release"};
    if (legacy) args.push_back("-l");
    auto r = plv_helper_test::run_helper_program(args);
    EXPECT_EQ(r.status, 0) << r.out;
    return plv_base::base64::encode(slurp(root / "data.sig"));
  }
  // Publishes `version` with `file` as its per-user archive.
  void publish(const std::string& version, const std::string& file, const std::string& changes = "",
               const std::string& signature = "", const std::string& url = "") {
    plv_json::Value p = plv_json::Value::object();
    p["platform"] = "macos-aarch64";
    p["brand"] = "plotvane";
    p["channel"] = "production";
    p["expires"] = static_cast<std::int64_t>(update::now_seconds() + 86400);
    p["version"] = version;
    plv_json::Value entry = plv_json::Value::object();
    entry["url"] = url.empty() ? base() + "/update.tar.gz" : url;
    entry["sha256"] = sha256(file);
    entry["signature"] = signature.empty() ? sign(file) : signature;
    p["platforms"]["macos-aarch64"]["per_user"] = entry;
    p["platforms"]["macos-aarch64"]["per_machine"] = entry;
    if (!changes.empty()) p.merge_patch(plv_json::must_parse(changes));
    const std::string payload = plv_json::dump(p);
    plv_json::Value doc = plv_json::Value::object();
    doc["signed"]["payload"] = plv_base::base64::encode(payload);
    doc["signed"]["signature"] = sign(payload);
    std::lock_guard<std::mutex> l(lock);
    files["/feed.json"] = plv_json::dump(doc);
    files["/update.tar.gz"] = file;
  }
  void serve(const std::string& path, const std::string& body) {
    std::lock_guard<std::mutex> l(lock);
    files[path] = body;
  }
  std::vector<std::string> requests() {
    std::lock_guard<std::mutex> l(lock);
    return asked;
  }
  std::vector<std::string> env() const {
    return {"HOME=" + (root / "home").string(),
            "PATH=/usr/bin:/bin",
            "PLV_TEST_TOOLS=" + (root / "tools").string(),
            "PLV_TOOL_LOG=" + (root / "tools.log").string(),
            "PLV_TEST_FEED=" + base() + "/feed.json",
            "PLV_TEST_UPDATE_KEY=" + key,
            "PLV_TEST_ROOT=" + (root / "system").string()};
  }
  // A process under PowerPoint's executable path.
  pid_t start_powerpoint() {
    // Under the test's system root: PowerPoints of other tests running at
    // the same time lie elsewhere and are not this test's.
    const fs::path ppt = root /
                         "system/Applications/Microsoft PowerPoint.app/Contents/MacOS/Microsoft "
                         "PowerPoint";
    if (!fs::exists(ppt)) {
      fs::create_directories(ppt.parent_path());
      fs::copy_file("/bin/sleep", ppt);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::execl(ppt.c_str(), ppt.c_str(), "600", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    children.push_back(pid);
    for (int i = 0; i < 1000 && install::powerpoint_pid() != pid; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return pid;
  }
  void end(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    children.erase(std::remove(children.begin(), children.end(), pid), children.end());
  }
  // The helper at `program` with `args`, standard error into `log`.
  pid_t spawn(const fs::path& program, const std::vector<std::string>& args,
              const std::vector<std::string>& environment, const fs::path& log) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(fd, 2);
      std::vector<std::string> all{program.string()};
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char*> argv, envp;
      for (auto& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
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
    for (int i = 0; i < 12000; ++i) {
      if (::waitpid(pid, &st, WNOHANG) == pid) {
        children.erase(std::remove(children.begin(), children.end(), pid), children.end());
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  bool wait_for(const fs::path& file, const std::string& text) {
    for (int i = 0; i < 12000; ++i) {
      if (slurp(file).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  std::optional<std::string> current() const { return update::Root::current({layout.support}); }

  fs::path root, exe;
  std::optional<Env> test_root;
  install::Layout layout;
  std::string key;
  int releases = 0;
  httplib::Server server;
  int port = -1;
  std::thread serving;
  std::mutex lock;
  std::map<std::string, std::string> files;
  std::vector<std::string> asked;
  std::vector<pid_t> children;
};

TEST_F(ReleaseFlow, TheWatcherStagesASignedReleaseAndSwitchesWhenPowerPointQuits) {
  ASSERT_TRUE(install::install_from(layout, release("1.0.0"), false, false));
  // The store's helper is the real program, so that the update mode runs from it.
  const fs::path in_store = layout.support / "versions/1.0.0/plv-pptx-mac-helper";
  fs::remove(in_store);
  fs::create_hard_link(exe, in_store);
  publish("2.0.0", archive(release("2.0.0")));
  const pid_t ppt = start_powerpoint();
  const fs::path log = root / "update.log";
  std::vector<std::string> e = env();
  e.push_back("PLV_EXIT_WITH=" + std::to_string(ppt));
  const pid_t helper = spawn(layout.support / "current/plv-pptx-mac-helper", {"update"}, e, log);
  ASSERT_TRUE(wait_for(log, "update: 2.0.0 staged; it becomes current when PowerPoint quits"))
      << slurp(log);
  // While PowerPoint runs, the running release stays.
  EXPECT_EQ(current(), "1.0.0");
  EXPECT_EQ(slurp(layout.support / "pending"), "2.0.0");
  EXPECT_FALSE(fs::exists(layout.support / "download"));
  EXPECT_NE(slurp(root / "tools.log").find("codesign --verify --strict"), std::string::npos);
  end(ppt);
  EXPECT_EQ(wait_exit(helper), 0) << slurp(log);
  EXPECT_NE(slurp(log).find("update: 2.0.0 is current; restarting the helper"), std::string::npos)
      << slurp(log);
  EXPECT_EQ(current(), "2.0.0");
  EXPECT_EQ(slurp(layout.support / "current/plotvane-data"), "plotvane-data of 2.0.0");
  EXPECT_EQ(slurp(layout.scripts / "PlotvaneStart.scpt"), "PlotvaneStart.scpt of 2.0.0");
  // The run of PowerPoint had the bridge attached: it counts as good.
  EXPECT_FALSE(fs::exists(layout.support / "starts"));
  // Nothing but the feed and the archive was asked for.
  EXPECT_EQ(requests(), (std::vector<std::string>{"/feed.json", "/update.tar.gz"}));
}

TEST_F(ReleaseFlow, TwoStartsThatNeverConnectRollTheReleaseBack) {
  ASSERT_TRUE(install::install_from(layout, release("1.0.0"), false, false));
  ASSERT_TRUE(install::install_from(layout, release("2.0.0"), false, false));
  ASSERT_EQ(current(), "2.0.0");
  install::Watch watch;
  for (int run = 0; run < 2; ++run) {
    auto seen = install::Watch::step(watch, layout, true, 4242 + run, false, 0);
    ASSERT_TRUE(seen) << seen.error();
    EXPECT_FALSE(seen.value());
    auto quit = install::Watch::step(watch, layout, false, 0, false, 0);
    ASSERT_TRUE(quit) << quit.error();
    EXPECT_EQ(quit.value(), run == 1) << run;
  }
  EXPECT_EQ(current(), "1.0.0");
  EXPECT_EQ(slurp(layout.support / "skipped"), "2.0.0");
  // A feed that still offers 2.0.0 does not bring it back.
  publish("2.0.0", archive(release("2.0.0")));
  Env tools("PLV_TEST_TOOLS", (root / "tools").string()), log("PLV_TOOL_LOG", (root / "t.log").string()),
      k("PLV_TEST_UPDATE_KEY", key);
  auto checked = install::check_feed(layout.support, base() + "/feed.json");
  ASSERT_TRUE(checked) << checked.error();
  EXPECT_EQ(checked.value(), "2.0.0 was rolled back on this Mac; waiting for a newer release");
  // A restart of PowerPoint under a new process id is a quit and a start;
  // one that connects marks the release good.
  install::Watch again;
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
  Env tools("PLV_TEST_TOOLS", (root / "tools").string()), log("PLV_TOOL_LOG", (root / "t.log").string()),
      k("PLV_TEST_UPDATE_KEY", key);
  const std::string good = archive(release("2.0.0"));
  const std::string url = base() + "/feed.json";
  struct Case {
    std::string name, expected;
    std::function<void()> make;
  };
  std::string tampered = good;
  tampered[tampered.size() / 2] ^= 0x55;
  const std::vector<Case> cases = {
      {"tampered archive", "SHA-256 " + sha256(tampered) + " is not the feed's " + sha256(good),
       [&] {
         publish("2.0.0", good);
         serve("/update.tar.gz", tampered);
       }},
      {"legacy signature", "not installed", [&] { publish("2.0.0", good, "", sign(good, true)); }},
      {"expired feed", "the feed expired 0 day(s) ago; not updating",
       [&] {
         publish("2.0.0", good,
                 "{\"expires\":" + std::to_string(update::now_seconds()) + "}");
       }},
      {"foreign host",
       "refusing http://localhost:" + std::to_string(port) +
           "/update.tar.gz: not on the feed's host 127.0.0.1",
       [&] {
         publish("2.0.0", good, "", "",
                 "http://localhost:" + std::to_string(port) + "/update.tar.gz");
       }},
      {"archive of another version", "the archive is \"2.1.0\", the feed says 2.0.0",
       [&] { publish("2.0.0", archive(release("2.1.0"))); }},
      {"foreign code signature", "plvmac.dylib is not signed with a Developer ID; not installed",
       [&] {
         publish("2.0.0", good);
         ::setenv("PLV_FAKE_AUTHORITY", "Developer ID Application: Someone Else (XXXXXXXXXX)", 1);
       }},
      {"feed missing", "download of " + url + " failed: ",
       [&] {
         std::lock_guard<std::mutex> l(lock);
         files.clear();
       }},
  };
  for (const auto& c : cases) {
    c.make();
    auto checked = install::check_feed(layout.support, url);
    ::unsetenv("PLV_FAKE_AUTHORITY");
    ASSERT_FALSE(checked) << c.name;
    EXPECT_NE(checked.error().find(c.expected), std::string::npos)
        << c.name << ": " << checked.error();
    EXPECT_EQ(current(), "1.0.0") << c.name;
    EXPECT_FALSE(fs::exists(layout.support / "pending")) << c.name;
    EXPECT_FALSE(fs::exists(layout.support / "versions/2.0.0")) << c.name;
    EXPECT_FALSE(fs::exists(layout.support / "download/update-2.0.0.tar.gz")) << c.name;
    EXPECT_TRUE(fs::exists(layout.support / "last_check")) << c.name;
  }
  // The version on offer already runs.
  publish("1.0.0", good);
  auto same = install::check_feed(layout.support, url);
  ASSERT_TRUE(same) << same.error();
  EXPECT_EQ(same.value(), "up to date (1.0.0; the feed offers 1.0.0)");
}

TEST_F(ReleaseFlow, AnInstallKilledAtAnyStepLeavesAWholeReleaseCurrent) {
  ASSERT_TRUE(install::install_from(layout, release("1.0.0"), false, false));
  const fs::path next = release("2.0.0", true);
  for (const std::string at : {"package", "files", "pending", "switch", "activate"}) {
    std::vector<std::string> e = env();
    e.push_back("PLV_TEST_KILL_AT=" + at);
    auto killed = plv_helper_test::run_program((next / "plv-pptx-mac-helper").string(), {"install"},
                                               &e, (root / "kill.log").string());
    EXPECT_EQ(killed.status, -1) << at << ": " << slurp(root / "kill.log");
    const bool switched = at == "activate";
    EXPECT_EQ(current(), switched ? "2.0.0" : "1.0.0") << at;
    // What is current is whole.
    for (auto name : update::kReleaseFiles)
      EXPECT_TRUE(fs::is_regular_file(layout.support / "current" / std::string(name)))
          << at << " " << name;
    EXPECT_EQ(slurp(layout.support / "current/plotvane-data"),
              "plotvane-data of " + *current()) << at;
    // Running the install again finishes the job.
    std::vector<std::string> plain = env();
    auto finished = plv_helper_test::run_program((next / "plv-pptx-mac-helper").string(),
                                                 {"install"}, &plain, (root / "ok.log").string());
    ASSERT_EQ(finished.status, 0) << at << ": " << slurp(root / "ok.log");
    EXPECT_EQ(current(), "2.0.0") << at;
    EXPECT_EQ(slurp(layout.scripts / "PlotvaneStart.scpt"), "PlotvaneStart.scpt of 2.0.0") << at;
    // Back to 1.0.0 for the next step.
    ASSERT_TRUE(update::Root::switch_to({layout.support}, "1.0.0"));
    fs::remove_all(layout.support / "versions/2.0.0");
    fs::remove(layout.support / "pending");
  }
}

}  // namespace release_flow_test
