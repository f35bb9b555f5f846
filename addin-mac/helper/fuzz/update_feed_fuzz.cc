// Hostile feed payloads that carry a good signature: the input is signed
// here with a key made from a fixed seed, so every check after the
// signature sees it. A payload either gives an offer whose fields keep
// their promises or is refused with a line; never a crash.
#include <sodium.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plv_base/base64.h"
#include "plv_json/json.h"
#include "plv_pptx_mac_helper/update.h"
#include "plv_pptx_mac_helper/update/feed.h"

namespace {

// The seed is constant, so each run gets the same key pair and a saved input replays with the same
// signatures.
struct Keys {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  // Goes into both the public key and the signature, which minisign matches by this id; a change
  // to only one of them would stop payloads at the signature check.
  unsigned char id[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::string key;  // base64 of the minisign public-key file
  Keys() {
    // sodium_init gives 1 when the library is already set up, so only a negative result is a
    // failure.
    if (sodium_init() < 0) std::abort();
    unsigned char seed[crypto_sign_SEEDBYTES] = {42};
    crypto_sign_seed_keypair(pk, sk, seed);
    // The minisign key layout: 2 bytes of algorithm, 8 of id and 32 of key, 42 in all.
    std::string raw = "Ed" + std::string(reinterpret_cast<char*>(id), 8) +
                      std::string(reinterpret_cast<char*>(pk), sizeof pk);
    key = plv_base::base64::encode("untrusted comment: fuzz key\n" + plv_base::base64::encode(raw) +
                                   "\n");
  }
  std::string sign(const std::string& data) const {
    unsigned char digest[crypto_generichash_BYTES_MAX], sig[crypto_sign_BYTES],
        global[crypto_sign_BYTES];
    // "ED" below marks minisign's prehashed form, so the signature covers the 64-byte BLAKE2b
    // digest and not the data itself.
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(data.data()),
                       data.size(), nullptr, 0);
    crypto_sign_detached(sig, nullptr, digest, sizeof digest, sk);
    const std::string comment = "fuzz";
    // The second signature covers the raw 64 signature bytes followed by the trusted comment, so
    // the comment written out below must be the same text.
    std::string both(reinterpret_cast<char*>(sig), sizeof sig);
    both += comment;
    crypto_sign_detached(global, nullptr, reinterpret_cast<const unsigned char*>(both.data()),
                         both.size(), sk);
    const std::string raw = "ED" + std::string(reinterpret_cast<const char*>(id), 8) +
                            std::string(reinterpret_cast<char*>(sig), sizeof sig);
    return plv_base::base64::encode(
        "untrusted comment: s\n" + plv_base::base64::encode(raw) + "\ntrusted comment: " + comment +
        "\n" +
        plv_base::base64::encode(std::string(reinterpret_cast<char*>(global), sizeof global)) +
        "\n");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Keys keys;
  const std::string payload(reinterpret_cast<const char*>(data), size);
  plv_json::Value signed_part = plv_json::Value::object();
  // Base64 lets any input bytes, even NUL or broken UTF-8, pass through the JSON intact; the
  // signature is made over the raw bytes.
  signed_part["payload"] = plv_base::base64::encode(payload);
  signed_part["signature"] = keys.sign(payload);
  plv_json::Value doc = plv_json::Value::object();
  doc["signed"] = std::move(signed_part);
  for (bool per_machine : {false, true}) {
    auto offer = plv_pptx_mac_helper::update::parse_feed(plv_json::dump(doc), per_machine, keys.key,
                                                         1900000000);
    if (!offer) {
      // A refusal must carry a reason, and the other installation kind is still tried.
      if (offer.error().empty()) std::abort();
      continue;
    }
    const auto& o = offer.value();
    // A SHA-256 is 32 bytes, so 64 characters in hex.
    if (o.sha256.size() != 64 || !plv_pptx_mac_helper::update::feed::parts(o.version)) std::abort();
    if (o.min_version && plv_pptx_mac_helper::update::feed::newer(*o.min_version, o.version))
      std::abort();
  }
  return 0;
}
