/*
 * Checks a signed update feed and hands back its contents, and compares dotted version numbers.
 * open reads only a payload and a signature from the outer JSON, has minisign check the decoded
 * payload bytes, and only then parses these and tests whom they are for, their expiry and their
 * versions. The result is built from the signed bytes alone, so nothing else in the outer document
 * reaches the caller. minisign also serves for other signed data, and works on text that is base64
 * twice over: once around the whole key or signature file, once on the lines inside it.
 */
#include "plv_pptx_mac_helper/update/feed.h"

#include <sodium.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "plv_base/ascii.h"
#include "plv_base/utf8.h"
#include "plv_json/json.h"
#include "plv_pptx_ui/auth.h"

// The key the build was configured with (update_key.cc, generated).
extern "C" const char plv_update_key[];

namespace plv_pptx_mac_helper::update::feed {
namespace {

namespace ascii = plv_base::ascii;

std::string_view trimmed(std::string_view s) { return ascii::trim_c_space(s); }

// The lines of a minisign file, without their line ends.
std::vector<std::string_view> lines(std::string_view text) {
  // The result points into the given text, which must outlive it. "a\r\nb\n" gives "a" and "b": a
  // line end at the very end adds no empty line.
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

constexpr std::string_view kUntrusted = "untrusted comment:";
// The space at the end belongs to the prefix: what follows it is the comment as signed, and one
// byte more or less would fail the global signature.
constexpr std::string_view kTrusted = "trusted comment: ";

struct PublicKey {
  unsigned char id[8];
  unsigned char key[crypto_sign_PUBLICKEYBYTES];
};

plv_base::Result<PublicKey, std::string> read_key(std::string_view text) {
  const auto ls = lines(text);
  if (ls.size() < 2 || ls[0].substr(0, kUntrusted.size()) != kUntrusted)
    return plv_base::fail(std::string("not a minisign public key"));
  PLV_TRY(raw, base64(ls[1]));
  // The layout is two bytes for the algorithm, eight for the key id and 32 for the key, 42 in all.
  // The exact length is what makes the fixed copies below stay within raw.
  if (raw.size() != 2 + 8 + crypto_sign_PUBLICKEYBYTES || raw.compare(0, 2, "Ed") != 0)
    return plv_base::fail(std::string("not an Ed25519 minisign public key"));
  PublicKey k;
  std::memcpy(k.id, raw.data() + 2, 8);
  std::memcpy(k.key, raw.data() + 10, sizeof k.key);
  return k;
}

struct Signature {
  // True for "ED", where the signature covers a digest of the data; false for "Ed", where it
  // covers the data itself.
  bool prehashed = false;
  unsigned char id[8];
  unsigned char sig[crypto_sign_BYTES];
  std::string trusted_comment;
  unsigned char global[crypto_sign_BYTES];
};

plv_base::Result<Signature, std::string> read_signature(std::string_view text) {
  const auto ls = lines(text);
  // Four lines are needed: a comment, the signature, the trusted comment and the global signature
  // over the two before it. Further lines are ignored.
  if (ls.size() < 4 || ls[0].substr(0, kUntrusted.size()) != kUntrusted ||
      ls[2].substr(0, kTrusted.size()) != kTrusted)
    return plv_base::fail(std::string("not a minisign signature file"));
  PLV_TRY(raw, base64(ls[1]));
  if (raw.size() != 2 + 8 + crypto_sign_BYTES)
    return plv_base::fail(std::string("not a minisign signature"));
  Signature s;
  // Both kinds are read here; minisign turns the one that is not prehashed away later.
  if (raw.compare(0, 2, "ED") == 0) {
    s.prehashed = true;
  } else if (raw.compare(0, 2, "Ed") != 0) {
    return plv_base::fail(std::string("unknown signature algorithm"));
  }
  std::memcpy(s.id, raw.data() + 2, 8);
  std::memcpy(s.sig, raw.data() + 10, sizeof s.sig);
  s.trusted_comment = std::string(ls[2].substr(kTrusted.size()));
  PLV_TRY(global, base64(ls[3]));
  if (global.size() != crypto_sign_BYTES)
    return plv_base::fail(std::string("not a minisign global signature"));
  std::memcpy(s.global, global.data(), sizeof s.global);
  return s;
}

// Keeps JSON quotes around a string in error texts, and shows a missing value as null.
std::string json_text(const plv_json::Value* v) { return v ? plv_json::dump(*v) : "null"; }

}  // namespace

// The view points to the environment's own string or to the built-in key, not to a copy.
std::string_view update_key() {
  // Tests sign their releases with a key pair of their own; only builds that
  // run against stand-ins take it from the environment.
  if (plv_pptx_ui::auth::accepts_local_backend())
    if (const char* key = std::getenv("PLV_TEST_UPDATE_KEY"); key && *key) return key;
  return plv_update_key;
}

// Lenient decoder: white space is skipped, reading stops at the first "=", and missing padding is
// no error.
plv_base::Result<std::string, std::string> base64(std::string_view text) {
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r') continue;
    if (c == '=') break;
    int v;
    if (c >= 'A' && c <= 'Z') {
      v = c - 'A';
    } else if (c >= 'a' && c <= 'z') {
      v = c - 'a' + 26;
    } else if (c >= '0' && c <= '9') {
      v = c - '0' + 52;
    } else if (c == '+') {
      v = 62;
    } else if (c == '/') {
      v = 63;
    } else {
      return plv_base::fail(std::string("not base64"));
    }
    // Each character adds six bits, and a byte leaves once eight are there. "TWE=" holds 18 bits:
    // "Ma" comes out after the second and third characters, and the last two bits are dropped. Old
    // bits shifted out at the top do no harm, as at most 12 are still needed.
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

// Removes the outer base64 layer; `what` names the input in the error text.
plv_base::Result<std::string, std::string> unwrap_text(std::string_view text,
                                                       std::string_view what) {
  auto bytes = base64(trimmed(text));
  if (!bytes) return plv_base::fail(std::string(what) + ": " + bytes.error());
  if (!plv_base::utf8::valid(bytes.value()))
    return plv_base::fail(std::string(what) + ": not text");
  return std::move(bytes).value();
}

// Succeeds only if the key id matches and two signatures hold, one over the digest of the data and
// one over the trusted comment. An empty key is an error, so a build without one refuses every
// update.
plv_base::Status minisign(std::string_view data, std::string_view signature, std::string_view key) {
  if (trimmed(key).empty())
    return plv_base::fail(std::string("this build has no update key; updates are refused"));
  if (trimmed(signature).empty())
    return plv_base::fail(std::string("the feed has no signature for this file"));
  PLV_TRY(key_text, unwrap_text(key, "update key"));
  auto pk = read_key(key_text);
  if (!pk) return plv_base::fail("update key: " + pk.error());
  PLV_TRY(sig_text, unwrap_text(signature, "signature"));
  auto sig = read_signature(sig_text);
  if (!sig) return plv_base::fail("signature: " + sig.error());
  const std::string mismatch = "the minisign signature does not match; not installed";
  // A negative result alone is a failure; sodium_init gives 1 when the library is already set up.
  if (sodium_init() < 0) return plv_base::fail(mismatch);
  const Signature& s = sig.value();
  // Legacy signatures sign the whole file, not its digest: refused, so a
  // large download is never held whole just to be checked.
  if (!s.prehashed || std::memcmp(s.id, pk.value().id, 8) != 0) return plv_base::fail(mismatch);
  // The longest digest, 64 bytes of BLAKE2b without a key, is what a prehashed minisign signature
  // covers.
  unsigned char digest[crypto_generichash_BYTES_MAX];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(data.data()),
                     data.size(), nullptr, 0);
  if (crypto_sign_verify_detached(s.sig, digest, sizeof digest, pk.value().key) != 0)
    return plv_base::fail(mismatch);
  // The global signature covers the 64 signature bytes followed directly by the comment, which
  // ties the comment to this very signature.
  std::string signed_comment(reinterpret_cast<const char*>(s.sig), sizeof s.sig);
  signed_comment += s.trusted_comment;
  if (crypto_sign_verify_detached(s.global,
                                  reinterpret_cast<const unsigned char*>(signed_comment.data()),
                                  signed_comment.size(), pk.value().key) != 0)
    return plv_base::fail(mismatch);
  return {};
}

plv_base::Result<plv_json::Value, std::string> open(std::string_view text, std::string_view key,
                                                    const Expected& expected) {
  plv_json::Limits limits;
  // The same limits hold for the outer document and for the payload: 4 MiB and 32 levels.
  limits.max_bytes = 4u << 20;
  limits.max_depth = 32;
  auto doc = plv_json::parse(text, limits);
  if (auto* e = std::get_if<plv_json::ParseError>(&doc))
    return plv_base::fail("feed is not JSON: " + e->message);
  const plv_json::Value& root = std::get<plv_json::Value>(doc);
  const plv_json::Value* payload_text = plv_json::find_path(root, {"signed", "payload"});
  if (payload_text == nullptr || !payload_text->is_string())
    return plv_base::fail(std::string("the feed is not signed; not updating"));
  auto payload = base64(payload_text->get<std::string>());
  if (!payload) return plv_base::fail("the feed's signed payload: " + payload.error());
  const plv_json::Value* sig = plv_json::find_path(root, {"signed", "signature"});
  // A missing signature, or one that is not a string, becomes empty text, which minisign answers
  // with its own message.
  const std::string signature = sig && sig->is_string() ? sig->get<std::string>() : "";
  // Must come before the payload is parsed, so that no field of it is acted on before its
  // signature holds.
  if (auto ok = minisign(payload.value(), signature, key); !ok)
    return plv_base::fail("the feed's signature: " + ok.error());
  auto parsed = plv_json::parse(payload.value(), limits);
  if (auto* e = std::get_if<plv_json::ParseError>(&parsed))
    return plv_base::fail("the feed's signed payload is not JSON: " + e->message);
  plv_json::Value body = std::move(std::get<plv_json::Value>(parsed));
  // A signature alone does not show that a feed is meant for this build: one signed for another
  // platform, brand or channel is refused here. A missing field counts as a mismatch.
  for (const auto& [name, want] :
       {std::pair<const char*, const std::string*>{"platform", &expected.platform},
        {"brand", &expected.brand},
        {"channel", &expected.channel}}) {
    const plv_json::Value* v = plv_json::find(body, name);
    if (v == nullptr || !v->is_string() || v->get<std::string>() != *want)
      return plv_base::fail("the feed is signed for " + std::string(name) + " " + json_text(v) +
                            ", not " + *want + "; not updating");
  }
  const plv_json::Value* expires = plv_json::find(body, "expires");
  // Fractions, strings and negative numbers are refused, so the conversion to an unsigned number
  // keeps the value.
  if (expires == nullptr || !(expires->is_number_unsigned() ||
                              (expires->is_number_integer() && expires->get<std::int64_t>() >= 0)))
    return plv_base::fail(std::string("the signed feed has no expiry"));
  const std::uint64_t until = expires->get<std::uint64_t>();
  // The feed is already expired in the very second it names. The message counts whole days: 90000
  // seconds late reads as 1 day, and anything under 86400 as 0.
  if (expected.now >= until)
    return plv_base::fail("the feed expired " + std::to_string((expected.now - until) / 86400) +
                          " day(s) ago; not updating");
  const plv_json::Value* version = plv_json::find(body, "version");
  if (version == nullptr || !version->is_string())
    return plv_base::fail(std::string("feed has no version"));
  if (!parts(version->get<std::string>()))
    return plv_base::fail("feed version " + plv_json::dump(*version) + " is not dotted numbers");
  // An absent or null min_version sets no minimum. One equal to the version is accepted, a newer
  // one is not, since the offered release would fall below its own minimum.
  if (const plv_json::Value* min = plv_json::find(body, "min_version"); min && !min->is_null()) {
    if (!min->is_string() || !parts(min->get<std::string>()) ||
        newer(min->get<std::string>(), version->get<std::string>()))
      return plv_base::fail("feed min_version " + plv_json::dump(*min) +
                            " is not a release at or below " + version->get<std::string>());
  }
  return body;
}

// Reads "1.20.3" as {1, 20, 3}. An empty part, any other character or a number over 32 bits gives
// no value, so "1..2", "1.2." and "1.2-beta" all fail; one leading "+" in a part is allowed.
std::optional<std::vector<std::uint32_t>> parts(std::string_view version) {
  std::vector<std::uint32_t> out;
  while (true) {
    const std::size_t dot = version.find('.');
    std::string_view part = version.substr(0, dot);
    if (!part.empty() && part.front() == '+') part.remove_prefix(1);
    if (part.empty()) return std::nullopt;
    std::uint32_t n = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
    if (ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
    out.push_back(n);
    if (dot == std::string_view::npos) return out;
    version.remove_prefix(dot + 1);
  }
}

// Compares number by number, so 1.10 is newer than 1.9. The shorter version is filled up with
// zeros, which makes 1.2 and 1.2.0 equal. A version that cannot be read gives false either way
// round, so false does not mean that b is the newer one.
bool newer(std::string_view a, std::string_view b) {
  auto pa = parts(a), pb = parts(b);
  if (!pa || !pb) return false;
  const std::size_t n = std::max(pa->size(), pb->size());
  pa->resize(n, 0);
  pb->resize(n, 0);
  return *pa > *pb;
}

}  // namespace plv_pptx_mac_helper::update::feed
