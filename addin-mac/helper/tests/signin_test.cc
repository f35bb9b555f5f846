// The helper's sign-in with the real curl tool against a loopback stand-in
// of the account service: requests, the secret store, the session's phases,
// sign-out with revocation owed, and the "au" answer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "addin-mac/helper/tests/fake_account.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/auth.h"
#include "plv_pptx_mac_helper/boot/settings.h"
#include "plv_pptx_mac_helper/child.h"
#include "plv_pptx_mac_helper/protocol.h"

namespace signin_test {

namespace h = plv_pptx_mac_helper;
namespace ha = plv_pptx_mac_helper::auth;
namespace ua = plv_pptx_ui::auth;
namespace fs = std::filesystem;

// Waits for a condition the helper's threads bring about.
template <class F>
bool eventually(F&& done, int ms = 15000) {
  // The steady clock is used because a change of the system time must not stretch or cut short the
  // wait.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One last look after the deadline counts a condition that came true during the final 10 ms
  // sleep. With `ms` at 0 the loop is skipped and this is the only check.
  return done();
}

std::string read(const fs::path& p) {
  // A file that cannot be opened reads as "", the same as an empty one, so opened() can be polled
  // before the browser script has written anything.
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A private state folder and secret store, a stand-in service and browser.
struct World {
  fs::path root;
  fake_account::Service service;
  // While a World lives, std::cerr writes into this stream, so the tests can search the helper's
  // log lines.
  std::ostringstream err;
  std::streambuf* old_err = nullptr;
  explicit World(bool approve = true) {
    // The process id keeps test processes apart, and the counter keeps apart the Worlds of one
    // process, such as the two that StartUpChecksTheStoredSession makes in turn.
    root = fs::temp_directory_path() /
           ("plv-signin-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    fs::remove_all(root);
    fs::create_directories(root / "state");
    ::setenv("PLV_STATE_DIR", (root / "state").c_str(), 1);
    // The store is process-wide. Installing one under `root` keeps each World's items apart from
    // those of the World before it.
    ha::keychain::install(ha::keychain::file_store((root / "keys").string()));
    // This writes into the state folder, so it has to follow create_directories: an ofstream does
    // not create folders and would fail without a word.
    set_backend(service.base());
    browser(approve);
    // The phase outlives a World as well. A signed-in phase left by an earlier test would turn the
    // next begin() into a no-op.
    ha::set_phase(ua::SignedOut{});
    old_err = std::cerr.rdbuf(err.rdbuf());
  }
  ~World() {
    // The session's threads may still be finishing; they find signed-out
    // state and an empty store.
    ha::set_phase(ua::SignedOut{});
    // std::cerr gets its own buffer back before `err` is destroyed; otherwise later output would
    // go through a dangling pointer.
    std::cerr.rdbuf(old_err);
    ::unsetenv("PLV_STATE_DIR");
    ::unsetenv("PLV_TEST_BROWSER");
    ha::keychain::install(ha::keychain::file_store((root / "keys-after").string()));
    // The overload with an error code does not throw on a file system error. An exception leaving
    // this destructor would end the whole test process.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  static int& counter() {
    static int n = 0;
    return n;
  }
  void set_backend(const std::string& backend) {
    // The temporary stream truncates the file and closes it at the end of the statement, so a test
    // can switch the service midway and the next read of the settings sees the full new text.
    std::ofstream(root / "state" / "pptx-mac-addin.json") << "{\"backend\": \"" << backend << "\"}";
  }
  void browser(bool approve) {
    const fs::path script = root / "browser.sh";
    std::ofstream(script) << fake_account::browser_script((root / "opened.txt").string(), approve);
    // A file made by ofstream has no execute permission, and the script has to be run as a
    // program.
    fs::permissions(script, fs::perms::owner_all);
    ::setenv("PLV_TEST_BROWSER", script.c_str(), 1);
  }
  std::string opened() const { return read(root / "opened.txt"); }
  std::optional<std::string> stored(const std::string& account) const {
    // An absent item and one the store refuses to read both come back as nullopt. SecretStore
    // tells them apart by the log line.
    auto f = ha::keychain::find(account, true);
    if (!f) return std::nullopt;
    return f->second;
  }
};

TEST(CurlPieces, UrlsQuotingAndReplies) {
  struct UrlCase {
    std::string url;
    bool sent;
  } urls[] = {{"https://app.plotvane.com/api", true},
              {"http://localhost:8123/api", true},
              {"http://localhost/x", true},
              {"http://localhost", true},
              {"http://127.0.0.1:8/x", false},
              {"http://localhost.evil.example/", false},
              {"http://localhost@evil.example/", false},
              {"http://localhost:80@evil.example/", false},
              {"http://localhost:abc/", false},
              {"ftp://localhost/", false},
              {"https:/", false},
              {"", false}};
  for (const auto& c : urls) EXPECT_EQ(ha::sendable(c.url), c.sent) << c.url;
  ha::MacHost host;
  // send() makes the check itself, so a caller that skips sendable() is still refused, with the
  // URL in the message.
  auto refused = host.send("GET", "http://127.0.0.1:8/x", {}, std::nullopt);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "refusing http://127.0.0.1:8/x: sign-in goes over HTTPS");

  // In a curl config file a raw line break ends the option, so a value holding one could start
  // another option. Line breaks therefore become the two characters \n or \r, and quotes and
  // backslashes get a backslash in front.
  EXPECT_EQ(ha::curl_quote("a\"b\\c\nd\re"), "\"a\\\"b\\\\c\\nd\\re\"");
  EXPECT_EQ(ha::curl_config("POST", "https://x/y", {{"A", "b\"c"}}, std::string("{\"k\":1}")),
            "url = \"https://x/y\"\nrequest = \"POST\"\nheader = \"A: b\\\"c\"\ndata-binary = "
            "\"{\\\"k\\\":1}\"\n");

  struct ReplyCase {
    std::string out;
    std::optional<ua::Reply> reply;  // none: "no answer"
  } replies[] = {{"\n000", std::nullopt},
                 {"\n204", ua::Reply{"", 204}},
                 {"body\n\n200", ua::Reply{"body\n", 200}},
                 {"{}\n+201 ", ua::Reply{"{}", 201}},
                 {"x\n65535", ua::Reply{"x", 65535}},
                 {"x\n65536", std::nullopt},
                 {"x\n", std::nullopt},
                 {"x\n2o0", std::nullopt},
                 {"no line break", std::nullopt},
                 {"", std::nullopt}};
  for (const auto& c : replies) {
    // The status is what follows the last line break, and the rest is the body: "body\n\n200"
    // splits into "body\n" and 200. A status of 000, which curl prints when no response came, is
    // no answer. The number must fit 16 bits, so 65535 passes and 65536 does not; a plus sign and
    // a trailing space are tolerated.
    auto r = ha::split_reply(c.out);
    if (!c.reply) {
      ASSERT_FALSE(r.ok()) << c.out;
      EXPECT_EQ(r.error(), "no answer");
    } else {
      ASSERT_TRUE(r.ok()) << c.out;
      EXPECT_EQ(r.value(), *c.reply) << c.out;
    }
  }
}

TEST(CurlHostOnLoopback, RealCurlAgainstTheStandIn) {
  PLV_SKIP_WITHOUT_LOOPBACK_SERVICE();
  World w;
  ha::MacHost host;
  // This shows that the settings file written by World is in effect before any request goes out.
  EXPECT_EQ(host.base_url(), w.service.base());
  // Quotes, backslashes and line breaks reach the service byte for byte.
  const std::string body = "{\"a\":\"q\\\"\\\\ \\n\"}\r\nline2";
  auto sent = host.send("POST", w.service.base() + "/api/pptx/auth/cancel",
                        ua::headers(host, std::nullopt), body);
  ASSERT_TRUE(sent.ok()) << sent.error();
  EXPECT_EQ(sent.value().status, 204);
  EXPECT_EQ(sent.value().body, "");
  auto seen = w.service.seen();
  // An ASSERT is needed here because the next lines index seen[0].
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].body, body);
  EXPECT_TRUE(seen[0].headers_ok);

  auto user = host.send("GET", w.service.base() + "/api/user",
                        ua::headers(host, std::string("tok-1")), std::nullopt);
  ASSERT_TRUE(user.ok());
  EXPECT_EQ(user.value().status, 200);
  EXPECT_EQ(user.value().body, R"({"email":"ann@example.com","name":"Ann Example"})");

  // An endless answer ends at the bound, not at curl's time limit.
  w.service.script_endless("GET /api/user");
  const auto t0 = std::chrono::steady_clock::now();
  auto endless = host.send("GET", w.service.base() + "/api/user", {}, std::nullopt);
  // The streamed value() calls run only when the assertion fails, which is when the result is ok
  // and holds a value.
  ASSERT_FALSE(endless.ok()) << endless.value().status << " " << endless.value().body.size();
  EXPECT_EQ(endless.error(), "the answer was larger than 16 MiB");
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(15));

  // Nothing listening: curl's own error text.
  w.service.unscript("GET /api/user");
  // A localhost address passes sendable(), so the failure has to come from curl and not from the
  // refusal tested above.
  auto down = host.send("GET", "http://localhost:1/x", {}, std::nullopt);
  ASSERT_FALSE(down.ok());
  EXPECT_NE(down.error().find("curl"), std::string::npos) << down.error();
}

TEST(ChildRun, BoundsOutputAndTime) {
  h::child::Limits limits;
  limits.deadline = std::chrono::milliseconds(300);
  auto slept = h::child::run("/bin/sleep", {"5"}, "", limits);
  ASSERT_TRUE(slept.ok());
  // Running out of time is reported inside a successful result. Only a run that could not be
  // carried out, such as the missing tool below, is an error.
  EXPECT_TRUE(slept.value().timed_out);
  // The limits are reused, so the deadline is raised from 300 ms to 10 s to leave the output cap
  // as the one bound that can act.
  limits.deadline = std::chrono::milliseconds(10000);
  limits.max_output = 10;
  auto cat = h::child::run("/bin/cat", {}, std::string(100000, 'z'), limits);
  ASSERT_TRUE(cat.ok());
  // Of the 100000 bytes echoed by cat, the first 10 are kept. The cut shows in `truncated`, while
  // the status stays 0.
  EXPECT_EQ(cat.value().out, std::string(10, 'z'));
  EXPECT_TRUE(cat.value().truncated);
  EXPECT_EQ(cat.value().status, 0);
  auto missing = h::child::run("/no/such/tool", {}, "");
  EXPECT_FALSE(missing.ok());
  // A tool that exits without reading its input does not take us with it
  // (no SIGPIPE): the input it never took is the run's failure.
  auto early = h::child::run("/bin/true", {}, std::string(1 << 20, 'y'));
  ASSERT_FALSE(early.ok());
  EXPECT_EQ(early.error(), "Broken pipe");
}

// A tool outlives no request: it must not hold the helper's connections (a
// client waits for their end) or other descriptors open.
TEST(ChildRun, InheritsOnlyTheStandardDescriptors) {
  const int leaked = ::open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
  // Numbers 0 to 2 are the standard descriptors, which the child does have open; the probe means
  // something only for a higher one.
  ASSERT_GE(leaked, 3);
  // The shell looks up its own descriptor table, and the && and || chain prints one word either
  // way. For descriptor 7 it tests /proc/self/fd/7.
  const std::string probe =
      "test -e /proc/self/fd/" + std::to_string(leaked) + " && echo open || echo closed";
  auto seen = h::child::run("/bin/sh", {"-c", probe}, "");
  ::close(leaked);
  ASSERT_TRUE(seen.ok()) << seen.error();
  EXPECT_EQ(seen.value().out, "closed\n");
}

TEST(SigninSettingsOnLoopback, BaseUrlAndAccounts) {
  PLV_SKIP_WITHOUT_LOOPBACK_SERVICE();
  World w;
  const std::string feed_origin(ua::product_origin());
  struct Case {
    std::string file;
    std::string base;
  } cases[] = {
      {R"({"backend":"acceptance"})", std::string(ua::acceptance_origin())},
      {R"({"backend":"  acceptance "})", std::string(ua::acceptance_origin())},
      {"{\"backend\":\"" + feed_origin + "/\"}", feed_origin},
      {R"({"backend":"https://elsewhere.example"})", feed_origin},
      {R"({"backend":7})", feed_origin},
      {"not json", feed_origin},
      {"{\"backend\":\"" + w.service.base() + "\"}", w.service.base()},
  };
  // Each case rewrites the file, and base_url() has to follow at once. Spaces around "acceptance"
  // and a slash after the product origin are dropped. An unknown site, a value that is not a
  // string and broken JSON all fall back to the product origin.
  for (const auto& c : cases) {
    std::ofstream(w.root / "state" / "pptx-mac-addin.json") << c.file;
    EXPECT_EQ(ha::base_url(), c.base) << c.file;
  }
  fs::remove(w.root / "state" / "pptx-mac-addin.json");
  EXPECT_EQ(ha::base_url(), feed_origin);
  EXPECT_EQ(ha::backend_for("https://a.example/b/c"), "https://a.example");
  EXPECT_EQ(ha::backend_for("no-scheme/x"), "no-scheme/x");

  ::setenv("PLV_STATE_DIR", "  /tmp/some state \n", 1);
  // The state folder is part of the item's name, so helpers with different folders do not share a
  // session. Outer white space is trimmed and the inner space kept; a blank value counts as unset.
  EXPECT_EQ(ha::account(), "session@/tmp/some state");
  EXPECT_EQ(ha::revoke_account(), "revoke@/tmp/some state");
  ::setenv("PLV_STATE_DIR", "   ", 1);
  EXPECT_EQ(ha::account(), "session");
  EXPECT_EQ(ha::revoke_account(), "revoke");
  ::unsetenv("PLV_STATE_DIR");
  EXPECT_EQ(ha::account(), "session");
}

TEST(SecretStore, FilesArePrivateAndReplaced) {
  World w;
  EXPECT_EQ(plv_base::error_of(ha::keychain::write("acct", "one")), std::nullopt);
  EXPECT_EQ(plv_base::error_of(ha::keychain::write("acct", "two")), std::nullopt);
  EXPECT_EQ(w.stored("acct"), "two");
  const fs::path keys = w.root / "keys";
  std::size_t files = 0;
  for (const auto& e : fs::directory_iterator(keys)) {
    ++files;
    struct stat st {};
    ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(read(e.path()), "two");
  }
  // One file after two writes means that the second replaced the first and left no temporary file
  // behind.
  EXPECT_EQ(files, 1u);
  struct stat dir {};
  ASSERT_EQ(::stat(keys.c_str(), &dir), 0);
  EXPECT_EQ(dir.st_mode & 0777, 0700u);
  // The length 3 is passed because a string built from the bare literal would stop at the NUL and
  // be just "a".
  EXPECT_EQ(plv_base::error_of(ha::keychain::write(std::string("a\0b", 3), "x")),
            "the account name holds a NUL byte at 1");

  // A link in an item's place is refused, never followed.
  const fs::path item = fs::directory_iterator(keys)->path();
  fs::remove(item);
  std::ofstream(w.root / "elsewhere") << "planted";
  fs::create_symlink(w.root / "elsewhere", item);
  EXPECT_EQ(w.stored("acct"), std::nullopt);
  EXPECT_NE(w.err.str().find("auth: keychain read -25293"), std::string::npos);
  fs::remove(item);
  // The item's file is already gone, so both calls delete something absent, which must not be
  // logged as a failure.
  ha::keychain::remove("acct");
  ha::keychain::remove("never-written");
  EXPECT_EQ(w.err.str().find("keychain delete"), std::string::npos);
}

TEST(SigninSessionOnLoopback, BrowserSignInStoresTheSession) {
  PLV_SKIP_WITHOUT_LOOPBACK_SERVICE();
  World w;
  // The second field is the state: 0 signed out, 1 signed in, 2 waiting for the browser. The third
  // is the revision, which tells a reader of the line that something changed.
  EXPECT_EQ(ha::au_line("tip"), "U\t0\t" + std::to_string(ha::revision()) + "\t\ttip\n");
  EXPECT_FALSE(ha::refusal().ok());
  const auto before = ha::revision();
  ha::begin(false);
  // This is checked without waiting: begin() has to raise the revision before it returns, not
  // later from its worker.
  EXPECT_GT(ha::revision(), before);
  ASSERT_TRUE(eventually([] { return std::holds_alternative<ua::SignedIn>(ha::phase()); }))
      << w.err.str();
  EXPECT_EQ(ha::phase(), (ua::Phase{ua::SignedIn{"Ann Example", "ann@example.com"}}));
  EXPECT_TRUE(ha::refusal().ok());
  EXPECT_EQ(ha::session(), (ua::Session{"tok-1", "Ann Example", "ann@example.com"}));
  EXPECT_FALSE(w.service.proof_failed());
  // Searching backwards from position 0 can match only at the start, so this is a prefix test; the
  // transaction value after it is left open.
  EXPECT_EQ(w.opened().rfind(
                "https://localhost:" + std::to_string(w.service.port()) + "/authorize?tx=", 0),
            0u);
  EXPECT_EQ(ha::au_line("").substr(0, 4), "U\t1\t");
  for (const auto& seen : w.service.seen()) {
    if (seen.path.rfind("/api/", 0) == 0) {
      EXPECT_TRUE(seen.headers_ok) << seen.path;
    }
  }
  // A begin while signed in changes nothing.
  const auto now = ha::revision();
  ha::begin(false);
  EXPECT_EQ(ha::revision(), now);

  // Signing out with the service up revokes the token and forgets it.
  ha::sign_out();
  EXPECT_TRUE(std::holds_alternative<ua::SignedOut>(ha::phase()));
  EXPECT_EQ(w.stored(ha::account()), std::nullopt);
  // The phase and the stored session change within sign_out(), but the revocation runs in the
  // background. Until the service has taken it, the token stays under the revoke account, hence
  // the two waits.
  ASSERT_TRUE(eventually([&] { return w.service.revoked().count("Bearer tok-1") == 1; }));
  ASSERT_TRUE(eventually([&] { return !w.stored(ha::revoke_account()); }));
  // The token went out in a header only: never in a log line.
  EXPECT_EQ(w.err.str().find("tok-1"), std::string::npos) << w.err.str();
}

TEST(SigninSessionOnLoopback, CancelStopsTheWorkerAndStoresNothing) {
  PLV_SKIP_WITHOUT_LOOPBACK_SERVICE();
  World w(/*approve=*/false);
  ha::begin(false);
  ASSERT_TRUE(eventually([] {
    // The phase is copied once, so that get_if points into a stable object while the worker may be
    // changing the real one. Waiting can begin before the link is known, so the link is tested as
    // well.
    const ua::Phase p = ha::phase();
    auto* waiting = std::get_if<ua::Waiting>(&p);
    return waiting && !waiting->link.empty();
  }));
  EXPECT_EQ(std::get<ua::Waiting>(ha::phase()).code, "WXYZ-2345");
  EXPECT_EQ(ha::au_line("").substr(0, 4), "U\t2\t");
  EXPECT_NE(ha::au_line("").find("\tWXYZ-2345\t"), std::string::npos);
  // A second begin opens the same page again and starts no second sign-in.
  ha::begin(false);
  EXPECT_TRUE(eventually([&] {
    const std::string opened = w.opened();
    return std::count(opened.begin(), opened.end(), '\n') == 2;
  }));
  EXPECT_EQ(w.service.count("POST", "/api/pptx/auth/start"), 1u);
  ha::cancel();
  EXPECT_TRUE(std::holds_alternative<ua::SignedOut>(ha::phase()));
  // cancel() signs out locally at once; telling the service comes later, from another thread.
  ASSERT_TRUE(eventually([&] { return w.service.cancelled(); }, 5000));
  EXPECT_EQ(w.stored(ha::account()), std::nullopt);
}

TEST(SigninSessionOnLoopback, StartUpChecksTheStoredSession) {
  PLV_SKIP_WITHOUT_LOOPBACK_SERVICE();
  {
    World w;
    ASSERT_EQ(plv_base::error_of(ha::keychain::write(
                  ha::account(), ua::Session{"tok-1", "Ann", "ann@example.com"}.to_json())),
              std::nullopt);
    w.service.set_token_status(401);
    ha::start();
    // start() trusts the stored session first and checks it in the background. The 401 may already
    // have arrived by this line, so either outcome is accepted.
    EXPECT_TRUE(std::holds_alternative<ua::SignedIn>(ha::phase()) || !ha::error().empty());
    ASSERT_TRUE(eventually([] { return ha::error() == "Your session ended. Sign in again."; }));
    EXPECT_TRUE(std::holds_alternative<ua::SignedOut>(ha::phase()));
    EXPECT_EQ(w.stored(ha::account()), std::nullopt);
  }
  {
    // The service cannot be reached: the user stays signed in.
    World w;
    ASSERT_EQ(plv_base::error_of(ha::keychain::write(
                  ha::account(), ua::Session{"tok-1", "Ann", "ann@example.com"}.to_json())),
              std::nullopt);
    w.set_backend("http://localhost:1");
    ha::start();
    EXPECT_EQ(ha::phase(), (ua::Phase{ua::SignedIn{"Ann", "ann@example.com"}}));
    // That nothing happens cannot be polled for, so the failing background check is given 300 ms
    // before the phase is compared again.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(ha::phase(), (ua::Phase{ua::SignedIn{"Ann", "ann@example.com"}}));
  }
}

TEST(SigninSessionOnLoopback, SignOutOfflineKeepsTheTokenOwed) {
  PLV_SKIP_WITHOUT_LOOPBACK_SERVICE();
  World w;
  ASSERT_EQ(plv_base::error_of(ha::keychain::write(
                ha::account(), ua::Session{"tok-1", "Ann", "ann@example.com"}.to_json())),
            std::nullopt);
  ha::set_phase(ua::SignedIn{"Ann", "ann@example.com"});
  w.set_backend("http://localhost:1");
  ha::sign_out();
  EXPECT_TRUE(std::holds_alternative<ua::SignedOut>(ha::phase()));
  // The debt is on disk as soon as sign_out() returns, so it does not depend on the request
  // succeeding.
  EXPECT_EQ(w.stored(ha::revoke_account()), "tok-1");
  // The sign-out's own revocation fails offline and keeps the token.
  ASSERT_TRUE(eventually([&] {
    return w.err.str().find("auth: 0 of 1 signed-out token(s) revoked") != std::string::npos;
  }));
  EXPECT_EQ(w.stored(ha::revoke_account()), "tok-1");
  // Owing it twice keeps one line.
  ASSERT_EQ(plv_base::error_of(ha::keychain::write(
                ha::account(), ua::Session{"tok-1", "Ann", "ann@example.com"}.to_json())),
            std::nullopt);
  ha::set_phase(ua::SignedIn{"Ann", "ann@example.com"});
  ha::sign_out();
  EXPECT_EQ(w.stored(ha::revoke_account()), "tok-1");
  // Back online, the next pass revokes it and deletes the item.
  w.set_backend(w.service.base());
  // The store is read right after this call, so the pass has to finish before it returns.
  ha::revoke_owed();
  EXPECT_EQ(w.stored(ha::revoke_account()), std::nullopt);
  EXPECT_EQ(w.service.revoked().count("Bearer tok-1"), 1u);
  EXPECT_EQ(w.err.str().find("tok-1"), std::string::npos);
}

TEST(SigninSession, RevokedTokenOfAnotherSessionKeepsTheStoredOne) {
  World w;
  ASSERT_EQ(plv_base::error_of(ha::keychain::write(
                ha::account(), ua::Session{"tok-1", "Ann", "ann@example.com"}.to_json())),
            std::nullopt);
  ha::set_phase(ua::SignedIn{"Ann", "ann@example.com"});
  // "other" is not the stored token. The phase still ends with the error, but the stored session
  // stays because it is not the one that was refused.
  ha::token_revoked("other");
  EXPECT_TRUE(std::holds_alternative<ua::SignedOut>(ha::phase()));
  EXPECT_EQ(ha::error(), "Your session ended. Sign in again.");
  EXPECT_TRUE(w.stored(ha::account()));
}

TEST(SigninSessionOnLoopback, StartFailureIsShown) {
  PLV_SKIP_WITHOUT_LOOPBACK_SERVICE();
  World w;
  w.service.script("POST /api/pptx/auth/start", {503, "{}"});
  ha::begin(false);
  // The failure arrives from the worker, so the test waits for the error text, which carries the
  // server's status.
  ASSERT_TRUE(eventually([] { return !ha::error().empty(); }));
  EXPECT_EQ(ha::error(),
            "Sign-in could not start (the server answered 503). Try again in a moment.");
  EXPECT_TRUE(std::holds_alternative<ua::SignedOut>(ha::phase()));
}

}  // namespace signin_test
