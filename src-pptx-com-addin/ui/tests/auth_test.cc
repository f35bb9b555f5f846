// The sign-in protocol against a scripted host: requests, answers by status,
// the rounds of the wait, tokens owed a revocation and accepted services.
#include <gtest/gtest.h>

#include <deque>

#include "plv_json/json.h"
#include "plv_pptx_ui/auth.h"

namespace auth_test {

namespace a = plv_pptx_ui::auth;
using plv_json::Value;

// One recorded request. It owns its text, because the views given to send need not live past the
// call.
struct Sent {
  std::string method, url;
  a::Headers headers;
  std::optional<std::string> body;
};

// Answers from a script; an empty script answers `fallback`.
struct ScriptHost : a::Host {
  // Answers are used up from the front, one for each request, so tests queue them in the order the
  // calls will be made.
  std::deque<a::Sent> script;
  // A 202 means the sign-in is still pending, so a host without a script keeps a wait going until
  // it expires.
  a::Sent fallback = a::Reply{"", 202};
  std::vector<Sent> sent;
  std::string base_url() const override { return "https://svc.example"; }
  std::string brand() const override { return "plotvane"; }
  a::Sent send(std::string_view method, std::string_view url, const a::Headers& headers,
               const std::optional<std::string>& body) override {
    // The request is recorded before an answer is picked, so requests that fail are counted in
    // sent too.
    sent.push_back({std::string(method), std::string(url), headers, body});
    if (script.empty()) return fallback;
    auto r = script.front();
    script.pop_front();
    return r;
  }
  // The bytes are fixed, starting 11, 48, 85, so that a verifier made from them is the same on
  // each run.
  std::vector<std::uint8_t> random(std::size_t count) override {
    std::vector<std::uint8_t> out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return out;
  }
  void answer(std::uint16_t status, std::string body) {
    script.push_back(a::Reply{std::move(body), status});
  }
  // Stands for a request that got no answer at all, which the code under test treats differently
  // from a reply with an error status.
  void fail() { script.push_back(plv_base::fail(std::string("curl: (7) refused"))); }
};

// A sign-in already under way. The id "tx1" is what later tests look for in the request bodies,
// and the lifetime is in seconds.
a::Pending pending(std::uint64_t expires = 300) {
  return a::Pending{"tx1", "https://svc.example/a", "v", "", expires};
}

TEST(AuthEncoding, DigestsAndBase64Url) {
  // RFC 7636's worked example of the S256 challenge.
  EXPECT_EQ(a::base64url(a::sha256("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  // Empty input gives empty text, with no padding.
  EXPECT_EQ(a::base64url({}), "");
  // The eight set bits split into 111111 and 11, and the second is filled up to 110000. That is 63
  // and 48, written "_" and "w", with no "=" behind them.
  EXPECT_EQ(a::base64url({0xFF}), "_w");
  // Covers both characters in which the URL alphabet differs from plain base64: the sextets are
  // 62, 63 and 60.
  EXPECT_EQ(a::base64url({0xFB, 0xFF}), "-_8");
  EXPECT_EQ(a::base64url({'a', 'b', 'c'}), "YWJj");
}

// Checks the exact headers, then a successful start from the request sent to the fields read back.
TEST(AuthRequests, HeadersAndStartBody) {
  ScriptHost host;
  EXPECT_EQ(a::headers(host, std::nullopt), (a::Headers{{"Accept", "application/json"},
                                                        {"Content-Type", "application/json"},
                                                        {"X-Plotvane-Brand", "plotvane"},
                                                        {"X-Plotvane-Client", "pptx-native"}}));
  // The token's header is added last, which is why back() finds it here and in the token test.
  EXPECT_EQ(a::headers(host, std::string("t0k")).back(),
            (a::Header{"Authorization", "Bearer t0k"}));

  host.answer(
      201,
      R"({"transaction_id":"tx","auth_url":"https://svc.example/go","user_code":"ABCD-1234","expires_in":60})");
  // The true argument appears as "force_login" in the body checked below.
  auto started = a::start(host, true);
  ASSERT_TRUE(started.ok()) << started.error();
  EXPECT_EQ(started->verifier.size(), 43u);
  EXPECT_EQ(started->user_code, "ABCD-1234");
  EXPECT_EQ(started->expires_in, 60u);
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0].method, "POST");
  EXPECT_EQ(host.sent[0].url, "https://svc.example/api/pptx/auth/start");
  // The challenge is worked out again from the returned verifier, so the test does not depend on
  // which random bytes were used.
  const std::string challenge = a::base64url(a::sha256(started->verifier));
  // A SHA-256 digest has 32 bytes: ten groups of three give 40 characters, and the two bytes left
  // over give 3 more.
  EXPECT_EQ(challenge.size(), 43u);
  // The body is compared as text, so the keys must be in alphabetical order with no spaces between
  // them.
  EXPECT_EQ(*host.sent[0].body, R"({"client":"native","code_challenge":")" + challenge +
                                    R"(","force_login":true,"platform":"mac"})");
  // Four headers means no Authorization, since no token exists before the sign-in.
  EXPECT_EQ(host.sent[0].headers.size(), 4u);
}

// Separates what stops a start from what it tolerates. A wrong status, broken JSON or a required
// field that is missing or not text fails; an unusable user code or lifetime is replaced by a
// default. Empty required fields are accepted as they are.
TEST(AuthRequests, StartFailuresAndFieldRules) {
  struct Case {
    std::optional<std::pair<int, std::string>> reply;  // none: no connection
    std::string failure;                               // empty: started
    std::string code = "";
    // Also the value start falls back to when the lifetime is missing, negative, fractional or
    // text. A plain 0 is kept.
    std::uint64_t expires = 300;
  } cases[] = {
      {std::nullopt, "No connection to the server. Check your internet connection and try again."},
      {{{500, "{}"}}, "Sign-in could not start (the server answered 500). Try again in a moment."},
      {{{200, R"({"transaction_id":"t","auth_url":"u"})"}},
       "Sign-in could not start (the server answered 200). Try again in a moment."},
      {{{201, "not json"}}, "Sign-in could not start: the server's answer was not understood."},
      {{{201, R"({"transaction_id":5,"auth_url":"u"})"}},
       "Sign-in could not start: the server's answer was not understood."},
      {{{201, R"({"transaction_id":"t"})"}},
       "Sign-in could not start: the server's answer was not understood."},
      {{{201, R"({"transaction_id":"","auth_url":""})"}}, ""},
      {{{201, R"({"transaction_id":"t","auth_url":"u","user_code":"AB_CD"})"}}, ""},
      {{{201, R"({"transaction_id":"t","auth_url":"u","user_code":"ABCDEFGHIJKLMNOPQ"})"}}, ""},
      {{{201, R"({"transaction_id":"t","auth_url":"u","user_code":12345})"}}, ""},
      {{{201, R"({"transaction_id":"t","auth_url":"u","user_code":"ABCD-12XY"})"}},
       "",
       "ABCD-12XY"},
      {{{201, R"({"transaction_id":"t","auth_url":"u","expires_in":-5})"}}, "", "", 300},
      {{{201, R"({"transaction_id":"t","auth_url":"u","expires_in":4.5})"}}, "", "", 300},
      {{{201, R"({"transaction_id":"t","auth_url":"u","expires_in":"60"})"}}, "", "", 300},
      {{{201, R"({"transaction_id":"t","auth_url":"u","expires_in":0})"}}, "", "", 0},
      // A service naming days is held to the helper's own limit.
      {{{201, R"({"transaction_id":"t","auth_url":"u","expires_in":86400})"}},
       "",
       "",
       a::kMaxExpiresIn},
  };
  for (const auto& c : cases) {
    ScriptHost host;
    if (c.reply)
      host.answer(static_cast<std::uint16_t>(c.reply->first), c.reply->second);
    else
      host.fail();
    auto r = a::start(host, false);
    // Names the case in a failure message, as all the cases share the same assertions.
    const std::string what = c.reply ? c.reply->second : "no connection";
    if (!c.failure.empty()) {
      ASSERT_FALSE(r.ok()) << what;
      EXPECT_EQ(r.error(), c.failure) << what;
      // A failed result has no fields to compare, so the checks below are skipped.
      continue;
    }
    ASSERT_TRUE(r.ok()) << what << ": " << r.error();
    EXPECT_EQ(r->user_code, c.code) << what;
    EXPECT_EQ(r->expires_in, c.expires) << what;
  }
}

// Sorts the statuses into waiting, signed in and failed. 202, 429 and the 5xx answers keep
// waiting; a 200 needs a token that is text and not empty. Others end the sign-in, even 201 and
// 302. A missing name or email leaves that field empty.
TEST(AuthPoll, AnswersByStatus) {
  struct Case {
    int status;
    std::string body;
    std::string want;  // "pending", "session:<token>/<name>/<email>" or the failure
  } cases[] = {
      {202, "{}", "pending"},
      {429, "", "pending"},
      {500, "x", "pending"},
      {503, "{}", "pending"},
      {200, R"({"token":"T","user":{"name":"Ann","email":"a@x"}})", "session:T/Ann/a@x"},
      {200, R"({"token":"T","user":{"email":"a@x"}})", "session:T//a@x"},
      {200, R"({"token":"T"})", "session:T//"},
      {200, R"({"token":""})", "Sign-in failed: the server sent no token. Try again."},
      {200, R"({"token":7})", "Sign-in failed: the server sent no token. Try again."},
      {200, "{}", "Sign-in failed: the server sent no token. Try again."},
      {400, R"({"message":"invalid_transaction"})",
       "This sign-in expired or was cancelled. Sign in again."},
      {400, R"({"message":"other"})", "Sign-in failed. Sign in again."},
      {400, "garbage", "Sign-in failed. Sign in again."},
      {404, "", "Sign-in failed (the server answered 404). Sign in again."},
      {401, "", "Sign-in failed (the server answered 401). Sign in again."},
      {201, "", "Sign-in failed (the server answered 201). Sign in again."},
      {302, "", "Sign-in failed (the server answered 302). Sign in again."},
  };
  for (const auto& c : cases) {
    ScriptHost host;
    host.answer(static_cast<std::uint16_t>(c.status), c.body);
    auto p = pending();
    p.verifier = "VER";
    auto r = a::poll(host, p);
    // The result holds one of three types. Turning it into one string lets a single column of the
    // table describe all of them.
    std::string got;
    if (std::holds_alternative<a::StillPending>(r)) got = "pending";
    if (auto* s = std::get_if<a::Session>(&r))
      got = "session:" + s->token + "/" + s->name + "/" + s->email;
    if (auto* f = std::get_if<std::string>(&r)) got = *f;
    EXPECT_EQ(got, c.want) << c.status << " " << c.body;
    // The exchange sends the verifier itself, which the service can hash and compare with the
    // challenge from the start.
    EXPECT_EQ(*host.sent.at(0).body, R"({"code_verifier":"VER","transaction_id":"tx1"})");
    EXPECT_EQ(host.sent.at(0).url, "https://svc.example/api/pptx/auth/exchange");
  }
  ScriptHost offline;
  offline.fail();
  // No connection counts as pending, so a short network loss does not end the sign-in.
  EXPECT_TRUE(std::holds_alternative<a::StillPending>(a::poll(offline, pending())));
}

// Covers the four ways a wait ends: expiry, refusal by the service, cancelling by the user and
// success.
TEST(AuthWait, RoundsCancelAndExpiry) {
  struct Case {
    std::uint64_t expires, polls;
  } cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {300, 150}};
  // With two seconds to a round, the number of polls is the lifetime halved and rounded down, but
  // at least one: 5 gives 2, 1 gives 1 and 0 still gives 1.
  for (const auto& c : cases) {
    ScriptHost host;  // always 202
    int sleeps = 0;
    // The sleep is passed in, so the 300 second case finishes at once; the callback checks the
    // length asked for and counts the calls.
    auto r = a::wait_for(
        host, pending(c.expires), [] { return false; },
        [&](std::chrono::milliseconds d) {
          EXPECT_EQ(d.count(), 2000);
          ++sleeps;
        });
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "The sign-in took too long and expired. Sign in again.");
    // Every poll, then the cancel.
    EXPECT_EQ(host.sent.size(), c.polls + 1) << c.expires;
    EXPECT_EQ(host.sent.back().url, "https://svc.example/api/pptx/auth/cancel");
    EXPECT_EQ(*host.sent.back().body, R"({"transaction_id":"tx1"})");
    // There is one sleep for each poll, and the closing cancel adds none.
    EXPECT_EQ(static_cast<std::uint64_t>(sleeps), c.polls);
  }
  // Failed requests and 5xx keep waiting; a 404 ends it.
  ScriptHost host;
  host.fail();
  host.answer(503, "");
  host.answer(404, "");
  auto r = a::wait_for(
      host, pending(), [] { return false; }, [](auto) {});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Sign-in failed (the server answered 404). Sign in again.");
  // Three polls and nothing more: after a refusal by the service no cancel is sent, unlike after
  // expiry.
  EXPECT_EQ(host.sent.size(), 3u);

  // Cancelled before the second poll: the service is told, the text is empty.
  ScriptHost cancelled;
  int asked = 0;
  // The callback answers no the first time and yes the second, so exactly one poll goes out before
  // the cancel.
  auto c = a::wait_for(
      cancelled, pending(), [&] { return ++asked > 1; }, [](auto) {});
  ASSERT_FALSE(c.ok());
  EXPECT_EQ(c.error(), "");
  ASSERT_EQ(cancelled.sent.size(), 2u);
  EXPECT_EQ(cancelled.sent[1].url, "https://svc.example/api/pptx/auth/cancel");

  ScriptHost done;
  done.answer(202, "");
  done.answer(200, R"({"token":"tok"})");
  // The first answer keeps the wait going and the second ends it with a session.
  auto s = a::wait_for(
      done, pending(), [] { return false; }, [](auto) {});
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s->token, "tok");
}

// The same status means different things to check and revoke. A 401 tells check that the token is
// revoked, and for revoke that is success, as nothing is left to undo. A 204 completes a
// revocation but says nothing about validity.
TEST(AuthTokens, CheckRevokeAndOwed) {
  struct Case {
    std::optional<int> status;
    a::TokenCheck check;
    bool revoked;
  } cases[] = {{200, a::TokenCheck::Valid, true},    {204, a::TokenCheck::Unknown, true},
               {401, a::TokenCheck::Revoked, true},  {500, a::TokenCheck::Unknown, false},
               {403, a::TokenCheck::Unknown, false}, {std::nullopt, a::TokenCheck::Unknown, false}};
  for (const auto& c : cases) {
    ScriptHost host;
    if (c.status) {
      // Queued twice, because check and revoke send one request each.
      host.answer(static_cast<std::uint16_t>(*c.status), "");
      host.answer(static_cast<std::uint16_t>(*c.status), "");
    } else {
      host.fail();
      host.fail();
    }
    // A case without a connection is shown as status 0 in the message.
    EXPECT_EQ(a::check(host, "tk"), c.check) << c.status.value_or(0);
    EXPECT_EQ(a::revoke(host, "tk"), c.revoked) << c.status.value_or(0);
    EXPECT_EQ(host.sent[0].method, "GET");
    EXPECT_EQ(host.sent[0].url, "https://svc.example/api/validate-token");
    EXPECT_EQ(host.sent[1].method, "DELETE");
    EXPECT_EQ(host.sent[1].url, "https://svc.example/api/token");
    EXPECT_EQ(host.sent[1].headers.back().second, "Bearer tk");
    EXPECT_FALSE(host.sent[1].body);
  }
  // The stored list has one token on a line. Carriage returns and outer spaces are trimmed, and
  // blank lines are dropped.
  EXPECT_EQ(a::owed("one\r\n\n  two  \n"), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(a::owed(""), (std::vector<std::string>{}));
  // Adding a token that is already listed changes nothing, so it is not owed twice.
  EXPECT_EQ(a::owe({"one", "two"}, "one"), "one\ntwo");
  EXPECT_EQ(a::owe({"one"}, "two"), "one\ntwo");
  EXPECT_EQ(a::owe({}, "one"), "one");

  ScriptHost host;
  host.answer(500, "");
  host.answer(204, "");
  host.fail();
  // The result is what is still owed. The 204 settles "b", while the 500 and the lost connection
  // keep "a" and "c". Three requests show that a failure does not stop the rest.
  EXPECT_EQ(a::revoke_owed(host, {"a", "b", "c"}), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(host.sent.size(), 3u);
}

TEST(AuthBackend, AcceptedOrigins) {
  // Taken from the code under test, so the checks hold whatever origin is built in.
  const std::string origin(a::product_origin());
  EXPECT_EQ(a::allowed_backend(origin), origin);
  // Outer white space and trailing slashes are removed before the comparison, and the tidy form is
  // returned.
  EXPECT_EQ(a::allowed_backend("  " + origin + "///\n"), origin);
  EXPECT_EQ(a::allowed_backend(std::string(a::acceptance_origin()) + "/"),
            std::string(a::acceptance_origin()));
  // The bare host name, used to build the same address with plain http.
  const std::string host = origin.substr(std::string("https://").size());
  // In order: plain http, a path, a port, empty text, another host, a host that merely begins with
  // "localhost", port 0, a port above 65535, a user name, and localhost without a port.
  for (const std::string& refused :
       {"http://" + host, origin + "/api", origin + ":8443", std::string(""),
        std::string("https://evil.example"), std::string("http://localhost.evil:80"),
        std::string("http://localhost:0"), std::string("http://localhost:99999"),
        std::string("http://user@localhost:80"), std::string("http://localhost")}) {
    EXPECT_EQ(a::allowed_backend(refused), std::nullopt) << refused;
  }
  // Whether a local service is accepted depends on this setting, so the test covers both answers.
  // Where it is accepted, the trailing slash is trimmed as well.
  if (a::accepts_local_backend()) {
    EXPECT_EQ(a::allowed_backend("http://localhost:8123/"), "http://localhost:8123");
  } else {
    EXPECT_EQ(a::allowed_backend("http://localhost:8123/"), std::nullopt);
  }
}

// The stored text has its keys in alphabetical order, escapes the quote and keeps the accented
// letter as its UTF-8 bytes. Reading it back must give an equal session.
TEST(AuthSession, StoredForm) {
  a::Session s{"tok\"en", "Ann \xC3\xA9", "a@x"};
  EXPECT_EQ(s.to_json(), "{\"email\":\"a@x\",\"name\":\"Ann \xC3\xA9\",\"token\":\"tok\\\"en\"}");
  EXPECT_EQ(a::Session::from_json(s.to_json()), s);
  // A session needs a token: one that is missing or empty, or broken JSON, gives nothing. A name
  // of the wrong type is read as empty and the session is kept.
  EXPECT_EQ(a::Session::from_json(R"({"name":"x"})"), std::nullopt);
  EXPECT_EQ(a::Session::from_json(R"({"token":""})"), std::nullopt);
  EXPECT_EQ(a::Session::from_json("[1"), std::nullopt);
  EXPECT_EQ(a::Session::from_json(R"({"token":"t","name":5})"), (a::Session{"t", "", ""}));
}

}  // namespace auth_test
