// The one sign-in session of the helper process: its phase as the ribbon and
// the Settings window show it, the browser sign-in on a worker thread, the
// session kept in the secret store, sign-out with revocation retried until
// it succeeds, and the refusal of automation while nobody is signed in.
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>

#include "plv_pptx_mac_helper/auth.h"
#include "plv_pptx_mac_helper/boot/settings.h"
#include "plv_pptx_mac_helper/child.h"

namespace plv_pptx_mac_helper::auth {
namespace {

namespace ua = plv_pptx_ui::auth;

// A sign-in's cancel flag. Its worker sleeps on it between polls, so a cancel
// reaches the service at once rather than after the rest of a round.
struct Flag {
  // Set at most once and never cleared, so each attempt needs a Flag of its own.
  std::atomic<bool> set{false};
  std::mutex lock;
  std::condition_variable changed;
  void raise() {
    set.store(true);
    // The lock is taken after the store to close the gap between a sleeper's test of the flag and
    // its going to sleep. Without it the notification could fall into that gap and the sleeper
    // would wait out its full time.
    std::lock_guard<std::mutex> l(lock);
    changed.notify_all();
  }
  void sleep(std::chrono::milliseconds d) {
    std::unique_lock<std::mutex> l(lock);
    // The predicate makes a spurious wake go back to sleep, and makes a sleep that starts after
    // raise() return at once.
    changed.wait_for(l, d, [this] { return set.load(); });
  }
};

struct Shared {
  Phase phase = ua::SignedOut{};
  std::string error;
  // Starts with a flag nobody waits on, so cancel() can raise it before any sign-in has begun.
  std::shared_ptr<Flag> cancel = std::make_shared<Flag>();
};

// Held for every use of shared(). It is not recursive, so a change passed to update() must not
// call phase(), error() or update().
std::mutex SHARED;
Shared& shared() {
  static Shared s;
  return s;
}
std::atomic<std::uint64_t> REVISION{0};
// Covers each read and rewrite of the list of tokens still to revoke, so that sign_out() and
// revoke_owed() cannot overwrite each other's result.
std::mutex REVOKING;

void bump() { REVISION.fetch_add(1); }

// Changes the shared state under its lock, then counts the change.
template <class F>
void update(F&& change) {
  {
    std::lock_guard<std::mutex> l(SHARED);
    change(shared());
  }
  bump();
}

// Starts a named, detached thread; false (with the message printed) when the
// system refuses one.
template <class F>
bool spawn(const char* name, F&& body) {
  try {
    std::thread([name, body = std::forward<F>(body)]() mutable {
      pthread_setname_np(pthread_self(), name);
      body();
    }).detach();
    return true;
  } catch (const std::system_error& e) {
    std::cerr << "auth: no " << (std::string_view(name) == "revoke" ? "revoke" : "worker")
              << " thread: " << e.what() << "\n";
    return false;
  }
}

std::optional<Session> stored_session() {
  auto found = keychain::find(account(), true);
  if (!found || !found->second) return std::nullopt;
  return Session::from_json(*found->second);
}

void worker(std::shared_ptr<Flag> flag, bool force_login) {
  MacHost host;
  auto started = ua::start(host, force_login);
  if (!started.ok()) {
    // A cancelled attempt writes no phase: cancel() has already set it back, and a newer attempt
    // may be waiting by now.
    if (flag->set.load()) return;
    update([&](Shared& s) {
      s.phase = ua::SignedOut{};
      s.error = started.error();
    });
    return;
  }
  const ua::Pending pending = std::move(started.value());
  if (flag->set.load()) {
    ua::cancel(host, pending);
    return;
  }
  // Publishing the link lets a second begin() reopen the page, and the code goes out through
  // au_line().
  update([&](Shared& s) { s.phase = ua::Waiting{pending.auth_url, pending.user_code}; });
  // A browser that does not open is not the end of the attempt. The message is shown and the
  // polling below goes on, so the user can still finish from the link.
  if (!open_url(pending.auth_url)) {
    update([](Shared& s) { s.error = "The browser did not open. Use Open browser again."; });
  }
  auto waited = ua::wait_for(
      host, pending, [&flag] { return flag->set.load(); },
      [&flag](std::chrono::milliseconds d) { flag->sleep(d); });
  if (waited.ok()) {
    if (flag->set.load()) return;
    // The session is stored before the phase says SignedIn, because session() reads the store as
    // soon as it sees that phase.
    if (auto failed = keychain::write(account(), waited.value().to_json()); !failed.ok()) {
      std::cerr << "auth: keychain " << failed.error() << "\n";
      update([](Shared& s) {
        s.phase = ua::SignedOut{};
        s.error = "Signed in, but the session could not be saved in your Keychain. Sign in again.";
      });
      return;
    }
    update([&](Shared& s) {
      s.phase = ua::SignedIn{waited.value().name, waited.value().email};
      s.error.clear();
    });
    // Needs both steps above, since refresh() asks auth::session() for the token. Forced, because
    // a cached copy from an earlier sign-in may still count as fresh.
    boot::refresh(true);
    return;
  }
  if (waited.error().empty() || flag->set.load()) return;
  update([&](Shared& s) {
    s.phase = ua::SignedOut{};
    s.error = waited.error();
  });
}

// The browser of this platform; builds that run against a stand-in service
// may name a stand-in browser.
std::string browser() {
  if (ua::accepts_local_backend()) {
    if (const char* fake = std::getenv("PLV_TEST_BROWSER"); fake && *fake == '/') return fake;
  }
  return "/usr/bin/xdg-open";
}

}  // namespace

// Restores the stored sign-in without waiting for the service, then checks its token in the
// background. Only the answer Revoked ends the session, so any other result of the check leaves
// the user signed in. The revoke thread starts even with nobody signed in, as tokens may be owed
// from an earlier run.
void start() {
  spawn("revoke", [] {
    while (true) {
      revoke_owed();
      std::this_thread::sleep_for(std::chrono::seconds(300));
    }
  });
  auto stored = stored_session();
  if (!stored) return;
  update([&](Shared& s) { s.phase = ua::SignedIn{stored->name, stored->email}; });
  boot::refresh(false);
  spawn("auth", [token = stored->token] {
    MacHost host;
    if (ua::check(host, token) == ua::TokenCheck::Revoked) token_revoked(token);
  });
}

// Signed in, it does nothing; waiting, it reopens the page; signed out, it starts a worker.
// Waiting is set under the same lock that tested the phase, so two quick calls cannot start two
// workers.
void begin(bool force_login) {
  std::shared_ptr<Flag> flag;
  std::optional<std::string> reopen;
  {
    std::lock_guard<std::mutex> l(SHARED);
    Shared& s = shared();
    if (auto* w = std::get_if<ua::Waiting>(&s.phase)) {
      reopen = w->link;
    } else if (std::holds_alternative<ua::SignedIn>(s.phase)) {
      return;
    } else {
      flag = std::make_shared<Flag>();
      s.cancel = flag;
      s.error.clear();
      s.phase = ua::Waiting{};
    }
  }
  // Done after the lock is released, since open_url() runs another program and phase() would block
  // meanwhile.
  if (reopen) {
    // The worker fills the link once the service has answered.
    if (!reopen->empty()) open_url(*reopen);
    return;
  }
  bump();
  spawn("auth", [flag, force_login] { worker(flag, force_login); });
}

// Raising the flag wakes the worker from its sleep. A finished sign-in keeps its phase, so a late
// cancel does not sign the user out.
void cancel() {
  update([](Shared& s) {
    s.cancel->raise();
    if (std::holds_alternative<ua::Waiting>(s.phase)) s.phase = ua::SignedOut{};
  });
}

void sign_out() {
  auto stored = stored_session();
  if (!stored) {
    update([](Shared& s) { s.phase = ua::SignedOut{}; });
    return;
  }
  {
    std::lock_guard<std::mutex> l(REVOKING);
    auto item = keychain::find(revoke_account(), true);
    const auto list = ua::owed(item && item->second ? *item->second : std::string());
    // The token is noted as owed before the session is dropped, because dropping removes the
    // stored copy. A failed write is only logged and the sign-out goes on.
    if (auto failed = keychain::write(revoke_account(), ua::owe(list, stored->token));
        !failed.ok()) {
      std::cerr << "auth: keeping the token to revoke failed: " << failed.error() << "\n";
    }
  }
  drop_session(stored->token);
  spawn("auth", [] { revoke_owed(); });
}

Phase phase() {
  std::lock_guard<std::mutex> l(SHARED);
  return shared().phase;
}

std::string error() {
  std::lock_guard<std::mutex> l(SHARED);
  return shared().error;
}

std::uint64_t revision() { return REVISION.load(); }

plv_base::Status refusal() {
  if (std::holds_alternative<ua::SignedIn>(phase())) return {};
  return std::string("sign in to Plotvane in PowerPoint first (the ribbon's Sign in)");
}

std::optional<Session> session() {
  if (!std::holds_alternative<ua::SignedIn>(phase())) return std::nullopt;
  return stored_session();
}

void drop_session(const std::string& token) {
  // The token is compared so that a late answer about an old session does not delete a newer one
  // from the store. The cached settings go too, found by the email of the stored session.
  if (auto stored = stored_session(); stored && stored->token == token) {
    boot::forget(stored->email);
    keychain::remove(account());
  }
  update([](Shared& s) {
    s.phase = ua::SignedOut{};
    s.error.clear();
  });
}

void token_revoked(const std::string& token) {
  drop_session(token);
  // Set after drop_session(), which clears the error.
  update([](Shared& s) { s.error = "Your session ended. Sign in again."; });
}

void revoke_owed() {
  std::lock_guard<std::mutex> l(REVOKING);
  auto item = keychain::find(revoke_account(), true);
  const auto list = ua::owed(item && item->second ? *item->second : std::string());
  if (list.empty()) return;
  MacHost host;
  // With three tokens owed and one left over, the log says 2 of 3 and only the one left is written
  // back for the next round.
  const auto left = ua::revoke_owed(host, list);
  std::cerr << "auth: " << (list.size() - left.size()) << " of " << list.size()
            << " signed-out token(s) revoked\n";
  if (left.empty()) {
    keychain::remove(revoke_account());
    return;
  }
  std::string joined;
  for (std::size_t i = 0; i < left.size(); ++i) joined += (i ? "\n" : "") + left[i];
  if (auto failed = keychain::write(revoke_account(), joined); !failed.ok()) {
    std::cerr << "auth: keeping the tokens to revoke failed: " << failed.error() << "\n";
  }
}

bool open_url(const std::string& url) {
  // Anything but an https link is refused before a program is started.
  if (url.rfind("https://", 0) != 0) return false;
  child::Limits limits;
  limits.max_output = 64u << 10;
  auto ran = child::run(browser(), {url}, "", limits);
  return ran.ok() && !ran.value().timed_out && ran.value().status == 0;
}

void set_phase(Phase p) {
  update([&](Shared& s) { s.phase = std::move(p); });
}

// Builds one line of tab-separated fields: "U", state, revision, code, tip. State is 0 signed out,
// 1 signed in, 2 waiting. Waiting at revision 7 with code AB12 and tip "Hi" gives U, 2, 7, AB12,
// Hi. Outside the waiting phase the code field stays, but empty.
std::string au_line(std::string_view tip) {
  const Phase p = phase();
  std::string state = "0", code;
  if (auto* w = std::get_if<ua::Waiting>(&p)) {
    state = "2";
    code = w->code;
  } else if (std::holds_alternative<ua::SignedIn>(p)) {
    state = "1";
  }
  std::string clean(tip);
  // A tab or line break in the tip would be read as a further field or line.
  for (char& c : clean) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return "U\t" + state + "\t" + std::to_string(revision()) + "\t" + code + "\t" + clean + "\n";
}

}  // namespace plv_pptx_mac_helper::auth
