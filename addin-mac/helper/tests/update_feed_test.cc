// The signed update feed: the version rule, base64 as the feed writes it,
// the address policy, and signatures made by the real minisign tool.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "helper_run.h"
#include "plv_base/base64.h"
#include "plv_json/json.h"
#include "plv_pptx_mac_helper/update.h"
#include "plv_pptx_mac_helper/update/feed.h"

namespace {

namespace fs = std::filesystem;
namespace feed = plv_pptx_mac_helper::update::feed;
namespace update = plv_pptx_mac_helper::update;

TEST(UpdateVersions, DottedNumbersCompareByPart) {
  const struct {
    const char* a;
    const char* b;
    bool newer;
  } cases[] = {{"1.10", "1.9", true},     {"1.9", "1.10", false}, {"1.2.0.1", "1.2", true},
               {"1.02", "1.2", false},    {"1.2", "1.02", false}, {"1.2", "1.2.0", false},
               {"2", "1.99.99", true},    {"+3", "2", true},      {"1.", "0", false},
               {"0", "1.", false},        {"1.a", "0", false},    {"4294967296", "1", false},
               {"4294967295", "1", true}, {"+", "0", false},      {"-1", "0", false},
               {"", "0", false},          {"1..2", "1", false},   {"++1", "0", false}};
  // Text that is no version gives false on either side, so "0" does not count as newer than the
  // unreadable "1.". A part must fit 32 bits: 4294967295 is read, while 4294967296 is refused
  // rather than wrapped round to 0.
  for (const auto& c : cases) EXPECT_EQ(feed::newer(c.a, c.b), c.newer) << c.a << " vs " << c.b;
  EXPECT_EQ(feed::parts("1.02.+3"), (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_FALSE(feed::parts("beta"));
  // Space is refused here, unlike in the base64 reader, which skips it.
  EXPECT_FALSE(feed::parts(" 1"));
}

TEST(UpdateBase64, SkipsSpaceStopsAtPaddingRefusesOthers) {
  const struct {
    const char* text;
    // `nullopt` expects a refusal. An empty text is no refusal: it decodes to zero bytes.
    std::optional<std::string> bytes;
  } cases[] = {{"aGVsbG8=", "hello"},
               {"aGVs\n bG8\r\n=", "hello"},
               {"aGVsbG8", "hello"},
               {"aGVsbG8=!!! ignored", "hello"},
               {"", ""},
               {"aGVs*bG8=", std::nullopt},
               {"aGVsbG8-", std::nullopt}};
  for (const auto& c : cases) {
    auto r = feed::base64(c.text);
    // This asks whether a value is present, not whether it has bytes, so the row with the empty
    // text is checked as a success.
    if (c.bytes) {
      ASSERT_TRUE(r) << c.text;
      EXPECT_EQ(r.value(), *c.bytes);
    } else {
      ASSERT_FALSE(r) << c.text;
      EXPECT_EQ(r.error(), "not base64");
    }
  }
  // The base64 itself is good and gives the single byte 0xFF, which can't occur in UTF-8, so it is
  // the later text check that refuses. The second argument only names the culprit at the front of
  // the error.
  EXPECT_EQ(feed::unwrap_text("  /w==  ", "update key").error(), "update key: not text");
  EXPECT_EQ(feed::unwrap_text("a*", "signature").error(), "signature: not base64");
}

TEST(UpdateHosts, HttpsOnlyButForLoopbackAndNoCredentials) {
  const struct {
    const char* url;
    const char* result;  // the host, or the error
    bool ok;
  } cases[] = {
      {"https://Downloads.Example.com/x.json", "downloads.example.com", true},
      {"HTTPS://a.example:8443/x", "a.example", true},
      {"http://localhost:9/x", "localhost", true},
      {"http://127.0.0.1:5000/feed", "127.0.0.1", true},
      {"http://example.com/x", "refusing http://example.com/x: updates come over HTTPS", false},
      {"http://127.0.0.2/x", "refusing http://127.0.0.2/x: updates come over HTTPS", false},
      {"https://user@a.example/x", "refusing a URL with credentials: https://user@a.example/x",
       false},
      {"ftp://a.example/x", "refusing ftp://a.example/x: updates come over HTTPS", false},
      {"https:///x", "refusing https:///x: updates come over HTTPS", false},
      {"a.example/x", "not a URL: a.example/x", false},
  };
  for (const auto& c : cases) {
    auto r = update::allowed_host(c.url);
    EXPECT_EQ(r.ok(), c.ok) << c.url;
    EXPECT_EQ(r.ok() ? r.value() : r.error(), c.result) << c.url;
  }
}

// A minisign key pair made for the test by the minisign tool, and files
// signed with it.
class SignedFeed : public ::testing::Test {
 protected:
  // Also called from inside a test to get a second key pair. Each call points `dir` at a new
  // folder and overwrites `key`, so a test that still needs the earlier key has to copy it first.
  void SetUp() override {
    // A writable array, because mkdtemp puts the chosen name over the X's in place.
    char tmpl[] = "/tmp/plv-feed-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
    // -W makes a secret key without a password; otherwise minisign would ask for one and the run
    // could not go on unattended.
    auto r = plv_helper_test::run_helper_program({"/usr/bin/minisign", "-G", "-W", "-f", "-p",
                                                  (dir / "key.pub").string(), "-s",
                                                  (dir / "key.sec").string()});
    ASSERT_EQ(r.status, 0) << r.out;
    // The whole public key file is encoded, its comment line included, so the feed reader has to
    // unwrap it to text before it finds the key.
    key = plv_base::base64::encode(slurp(dir / "key.pub"));
  }
  void TearDown() override { fs::remove_all(dir); }

  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The base64 of a minisign signature of `data` (legacy when asked).
  std::string sign(const std::string& data, bool legacy = false) {
    const fs::path file = dir / "data";
    // The unnamed stream is closed at the end of this statement, which puts the bytes on disk
    // before minisign reads them.
    std::ofstream(file, std::ios::binary) << data;
    // The trusted comment is set to "release" by -t; the test that alters that comment searches
    // for exactly this text.
    std::vector<std::string> args{"/usr/bin/minisign",
                                  "-S",
                                  "-s",
                                  (dir / "key.sec").string(),
                                  "-m",
                                  file.string(),
                                  "-x",
                                  (dir / "data.sig").string(),
                                  "-t",
                                  "release"};
    if (legacy) args.push_back("-l");
    auto r = plv_helper_test::run_helper_program(args);
    // EXPECT, not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value.
    EXPECT_EQ(r.status, 0) << r.out;
    return plv_base::base64::encode(slurp(dir / "data.sig"));
  }
  // Wraps the payload as base64, so the signature covers its exact bytes whatever the outer JSON
  // looks like. `signature` must already be base64, as `sign` returns it.
  std::string document(const std::string& payload, const std::string& signature) {
    plv_json::Value signed_part = plv_json::Value::object();
    signed_part["payload"] = plv_base::base64::encode(payload);
    signed_part["signature"] = signature;
    plv_json::Value doc = plv_json::Value::object();
    doc["signed"] = std::move(signed_part);
    return plv_json::dump(doc);
  }
  // A payload that passes each check for a per-user install, altered by `changes` as a JSON merge
  // patch: objects merge member by member and null removes one. {"brand":null} therefore drops the
  // brand and leaves the rest. The per_machine entry has a digest of two digits, which the
  // per-machine refusal relies on.
  std::string payload(const std::string& changes = "") {
    plv_json::Value p = plv_json::must_parse(
        R"({"platform":"macos-aarch64","brand":"plotvane","channel":"production","expires":2000000000,
            "version":"1.4.0","platforms":{"macos-aarch64":{"per_user":{"url":"https://dl.example/a.tar.gz",
            "sha256":"ABCDEF0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789"},
            "per_machine":{"url":"https://dl.example/a.pkg","sha256":"00"}}}})");
    if (!changes.empty()) p.merge_patch(plv_json::must_parse(changes));
    return plv_json::dump(p);
  }
  // Signs the body with the current key just before reading it, so a refusal here comes from what
  // the feed says and not from its signature. The default `now` lies before the payload's expiry
  // of 2000000000.
  plv_base::Result<update::Offer, std::string> read(const std::string& body,
                                                    std::uint64_t now = 1900000000,
                                                    bool per_machine = false) {
    return update::parse_feed(document(body, sign(body)), per_machine, key, now);
  }

  fs::path dir;
  std::string key;
};

TEST_F(SignedFeed, ASignedFeedGivesItsOffer) {
  auto offer = read(payload());
  ASSERT_TRUE(offer) << offer.error();
  EXPECT_EQ(offer.value().version, "1.4.0");
  EXPECT_EQ(offer.value().url, "https://dl.example/a.tar.gz");
  // The payload writes this digest in mixed case; the offer carries it in lower case.
  EXPECT_EQ(offer.value().sha256,
            "abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789");
  EXPECT_FALSE(offer.value().min_version);
  // The two bodies are signed separately, yet the offers are equal: a member the reader doesn't
  // know changes nothing.
  EXPECT_EQ(read(payload()), read(payload(R"({"extra":{"ignored":true}})")));
}

TEST_F(SignedFeed, EveryCheckRefusesWithItsLine) {
  const struct {
    std::string changes;
    // A feed has expired as soon as `now` reaches `expires`, so the row at exactly 2000000000 is
    // refused with 0 days. Days are whole ones: 3 * 86400 + 5 seconds late reads as 3.
    std::uint64_t now;
    bool per_machine;
    std::string error;
  } cases[] = {
      {R"({"channel":"beta"})", 1900000000, false,
       "the feed is signed for channel \"beta\", not production; not updating"},
      {R"({"brand":null})", 1900000000, false,
       "the feed is signed for brand null, not plotvane; not updating"},
      {"", 2000000000, false, "the feed expired 0 day(s) ago; not updating"},
      {"", 2000000000 + 3 * 86400 + 5, false, "the feed expired 3 day(s) ago; not updating"},
      {R"({"expires":-5})", 1900000000, false, "the signed feed has no expiry"},
      {R"({"expires":1.5})", 1900000000, false, "the signed feed has no expiry"},
      {R"({"version":null})", 1900000000, false, "feed has no version"},
      {R"({"version":"beta"})", 1900000000, false, "feed version \"beta\" is not dotted numbers"},
      {R"({"min_version":"1.5"})", 1900000000, false,
       "feed min_version \"1.5\" is not a release at or below 1.4.0"},
      {R"({"min_version":3})", 1900000000, false,
       "feed min_version 3 is not a release at or below 1.4.0"},
      {"", 1900000000, true, "feed's sha256 is not 64 hex digits"},
      {R"({"platforms":{"macos-aarch64":{"per_user":null}}})", 1900000000, false,
       "feed has no macos-aarch64 per_user entry"},
  };
  for (const auto& c : cases) {
    // Each row departs from the good payload and call in one respect, so the line it gets belongs
    // to that one check.
    auto r = read(payload(c.changes), c.now, c.per_machine);
    ASSERT_FALSE(r) << c.changes;
    EXPECT_EQ(r.error(), c.error) << c.changes;
  }
  // The accepted counterpart of the "1.5" row: 1.3 lies below the offered 1.4.0, so it passes and
  // is handed on in the offer.
  auto with_min = read(payload(R"({"min_version":"1.3"})"));
  ASSERT_TRUE(with_min) << with_min.error();
  EXPECT_EQ(with_min.value().min_version.value_or(""), "1.3");
}

TEST_F(SignedFeed, TamperedLegacyForeignAndMissingSignaturesAreRefused) {
  const std::string body = payload();
  const std::string good = sign(body);
  // Shared by a changed payload, a legacy signature, another key and a changed trusted comment, so
  // the message doesn't tell which of them it was.
  const std::string mismatch =
      "the feed's signature: the minisign signature does not match; not installed";
  // A payload changed after signing.
  std::string tampered = body;
  // The result is still valid JSON with a well-formed version, so nothing but the signature can
  // give the change away.
  tampered.replace(tampered.find("1.4.0"), 5, "9.4.0");
  EXPECT_EQ(update::parse_feed(document(tampered, good), false, key, 1900000000).error(), mismatch);
  // A legacy signature of the same bytes.
  EXPECT_EQ(update::parse_feed(document(body, sign(body, true)), false, key, 1900000000).error(),
            mismatch);
  // A signature by another key.
  const std::string mine = key;
  // Replaces `key` with a new one; `good` and `mine` still belong to the first pair.
  SetUp();
  EXPECT_EQ(update::parse_feed(document(body, good), false, key, 1900000000).error(), mismatch);
  // The same document passes with the first key, which shows that the refusal above came from the
  // key alone.
  EXPECT_TRUE(update::parse_feed(document(body, good), false, mine, 1900000000));
  // A changed trusted comment breaks the global signature.
  auto sig_text = feed::base64(good).value();
  // 24 is the length of the text searched for, so only the comment's case changes. The file's
  // first line also contains "trusted comment: ", inside "untrusted comment: ", but not followed
  // by "release", so the search passes it by.
  sig_text.replace(sig_text.find("trusted comment: release"), 24, "trusted comment: RELEASE");
  EXPECT_EQ(update::parse_feed(document(body, plv_base::base64::encode(sig_text)), false, mine,
                               1900000000)
                .error(),
            mismatch);
  EXPECT_EQ(update::parse_feed(document(body, ""), false, mine, 1900000000).error(),
            "the feed's signature: the feed has no signature for this file");
  // A key of nothing but spaces counts as no key, and is reported as such even though the
  // signature is good.
  EXPECT_EQ(update::parse_feed(document(body, good), false, "  ", 1900000000).error(),
            "the feed's signature: this build has no update key; updates are refused");
  EXPECT_EQ(update::parse_feed("{\"signed\":{}}", false, mine, 1900000000).error(),
            "the feed is not signed; not updating");
  // `rfind` from position 0 tests only the start of the message, leaving the JSON parser's own
  // wording free to change.
  EXPECT_EQ(update::parse_feed("[", false, mine, 1900000000).error().rfind("feed is not JSON: ", 0),
            0u);
  // This build carries no key: every update is refused.
  EXPECT_EQ(feed::update_key(), "");
}

}  // namespace
