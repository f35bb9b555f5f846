/*
 * Computes and checks two kinds of password hash: a 16-bit legacy value and a salted SHA-2 digest
 * repeated over many rounds. new_sha512 and verify both go through iterated, which turns the
 * password into UTF-16 bytes and picks the digest that rounds runs with. A check succeeds only if
 * text encoding, salt, spin count and algorithm are those used when the hash was made, so changing
 * a step in iterated or rounds makes stored hashes stop matching.
 */
#include "cellwright_model/password.h"

// The one-shot SHA-2 calls are deprecated in OpenSSL 3 but remain its fastest path.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <cstdlib>

#include <openssl/rand.h>
#include <openssl/sha.h>

#include "cellwright_model/b64.h"
#include "plv_base/ascii.h"
#include "utf16.h"

namespace cellwright_model::password {
namespace {

// The rounds run through the one-shot digest calls: for a 68-byte input they cost a third
// less than the generic digest interface, which matters at the largest stored spin counts.
struct Sha256Fn {
  // The three adapters share one set of names so that rounds can be written once. They also put
  // the context first in final, where OpenSSL takes the output first.
  static constexpr std::size_t kSize = SHA256_DIGEST_LENGTH;
  using Ctx = SHA256_CTX;
  static void init(Ctx* c) { SHA256_Init(c); }
  static void update(Ctx* c, const void* d, std::size_t n) { SHA256_Update(c, d, n); }
  static void final(Ctx* c, std::uint8_t* out) { SHA256_Final(out, c); }
};
// SHA-384 works on SHA-512's context type, with other starting values and a shorter output.
struct Sha384Fn {
  static constexpr std::size_t kSize = SHA384_DIGEST_LENGTH;
  using Ctx = SHA512_CTX;
  static void init(Ctx* c) { SHA384_Init(c); }
  static void update(Ctx* c, const void* d, std::size_t n) { SHA384_Update(c, d, n); }
  static void final(Ctx* c, std::uint8_t* out) { SHA384_Final(out, c); }
};
struct Sha512Fn {
  static constexpr std::size_t kSize = SHA512_DIGEST_LENGTH;
  using Ctx = SHA512_CTX;
  static void init(Ctx* c) { SHA512_Init(c); }
  static void update(Ctx* c, const void* d, std::size_t n) { SHA512_Update(c, d, n); }
  static void final(Ctx* c, std::uint8_t* out) { SHA512_Final(out, c); }
};

// Hashes salt and text together, then hashes the previous digest followed by the round number,
// spin_count times. A spin count of 0 returns the first digest, so the work is spin_count + 1
// digests.
template <class H>
std::vector<std::uint8_t> rounds(std::span<const std::uint8_t> salt, const std::vector<std::uint8_t>& text,
                                 std::uint32_t spin_count) {
  // The buffer carries four spare bytes after the digest for the round number, so each round
  // hashes one contiguous block.
  std::uint8_t buf[H::kSize + 4];
  typename H::Ctx ctx;
  H::init(&ctx);
  H::update(&ctx, salt.data(), salt.size());
  H::update(&ctx, text.data(), text.size());
  H::final(&ctx, buf);
  for (std::uint32_t i = 0; i < spin_count; ++i) {
    // The round number goes in lowest byte first and starts at 0; round 258 is stored as 02 01 00
    // 00.
    buf[H::kSize] = static_cast<std::uint8_t>(i & 0xFF);
    buf[H::kSize + 1] = static_cast<std::uint8_t>((i >> 8) & 0xFF);
    buf[H::kSize + 2] = static_cast<std::uint8_t>((i >> 16) & 0xFF);
    buf[H::kSize + 3] = static_cast<std::uint8_t>((i >> 24) & 0xFF);
    H::init(&ctx);
    H::update(&ctx, buf, H::kSize + 4);
    // Writes the new digest over the old one, which update has already taken in, and leaves the
    // four counter bytes alone.
    H::final(&ctx, buf);
  }
  return std::vector<std::uint8_t>(buf, buf + H::kSize);
}

constexpr char kDamaged[] = "the stored password hash is damaged";

}  // namespace

// Folds the UTF-16 units from last to first into 15 bits, then mixes in the length and a constant.
// For "a" the loop gives 0x61, the last rotation 0xC2, the length 0xC3 and the constant 0xCE88. An
// empty password gives 0xCE4B.
std::uint16_t legacy_hash(std::string_view password) {
  const auto units = detail::utf16_units(password);
  // Rotates within 15 bits: 0x4000 becomes 1, because bit 14 comes back as bit 0.
  const auto rot = [](std::uint32_t h) { return ((h << 1) & 0x7FFFu) | ((h >> 14) & 1u); };
  std::uint32_t h = 0;
  for (auto it = units.rbegin(); it != units.rend(); ++it) {
    const std::uint32_t lo = *it & 0xFFu;
    // A unit counts as one byte, the low one unless it is zero; U+0100 therefore counts as 0x01.
    const std::uint32_t b = lo != 0 ? lo : (*it >> 8) & 0xFFu;
    h = rot(h) ^ b;
  }
  // The count takes part in 16 bits, as the field it ends up in.
  h = rot(h) ^ (static_cast<std::uint32_t>(units.size()) & 0xFFFFu) ^ 0xCE4Bu;
  return static_cast<std::uint16_t>(h & 0xFFFFu);
}

std::vector<std::uint8_t> iterated(std::string_view password, std::span<const std::uint8_t> salt,
                                   std::uint32_t spin_count, Sha algorithm) {
  const auto units = detail::utf16_units(password);
  std::vector<std::uint8_t> utf16le;
  utf16le.reserve(units.size() * 2);
  for (std::uint16_t u : units) {
    // Low byte first whatever the machine's byte order, so "A" becomes 41 00.
    utf16le.push_back(static_cast<std::uint8_t>(u & 0xFF));
    utf16le.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  switch (algorithm) {
    case Sha::Sha256:
      return rounds<Sha256Fn>(salt, utf16le, spin_count);
    case Sha::Sha384:
      return rounds<Sha384Fn>(salt, utf16le, spin_count);
    case Sha::Sha512:
      break;
  }
  return rounds<Sha512Fn>(salt, utf16le, spin_count);
}

std::vector<std::uint8_t> random_salt() {
  std::vector<std::uint8_t> salt(16);
  // A failing random source must not yield a guessable salt.
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) std::abort();
  return salt;
}

// Takes the first 16 of the 64 digest bytes. Unlike random_salt, the same seed gives the same salt
// again.
std::vector<std::uint8_t> salt_from(std::span<const std::uint8_t> seed) {
  std::uint8_t d[SHA512_DIGEST_LENGTH];
  SHA512(seed.data(), seed.size(), d);
  return std::vector<std::uint8_t>(d, d + 16);
}

std::vector<std::uint8_t> salt_from(std::string_view seed) {
  return salt_from(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size()));
}

// The spin count is stored beside the hash because verify repeats exactly that many rounds; both
// uses of kNewSpinCount must stay the same.
PasswordHash PasswordHash::new_sha512(std::string_view password, std::span<const std::uint8_t> salt) {
  Iterated it;
  it.algorithm = "SHA-512";
  it.hash = b64::encode(iterated(password, salt, kNewSpinCount, Sha::Sha512));
  it.salt = b64::encode(salt);
  it.spin_count = kNewSpinCount;
  return PasswordHash{std::move(it)};
}

// Answers true or false when the password could be compared, and a message when the stored form
// can't be checked.
Verdict PasswordHash::verify(std::string_view password) const {
  if (const auto* legacy = std::get_if<Legacy>(&form)) return legacy_hash(password) == legacy->value;
  const auto& it = std::get<Iterated>(form);
  if (it.algorithm.empty()) return std::string(kDamaged);
  // Tested before any hashing, since the time grows with the count. A count equal to the limit is
  // still accepted.
  if (it.spin_count > kMaxSpinCount) {
    return "the password uses a spin count of " + std::to_string(it.spin_count) + ", more than the " +
           std::to_string(kMaxSpinCount) + " allowed";
  }
  const auto hash = b64::decode(it.hash);
  const auto salt = b64::decode(it.salt);
  if (!hash || !salt) return std::string(kDamaged);
  // Compares a normalized copy, so "sha_512" is taken as "SHA-512", while the message below shows
  // the name as it was stored.
  std::string norm = it.algorithm;
  for (char& c : norm) {
    c = c == '_' ? '-' : plv_base::ascii::upper(c);
  }
  Sha algo;
  if (norm == "SHA-512") {
    algo = Sha::Sha512;
  } else if (norm == "SHA-384") {
    algo = Sha::Sha384;
  } else if (norm == "SHA-256") {
    algo = Sha::Sha256;
  } else {
    return "passwords hashed with " + it.algorithm + " aren't supported";
  }
  // A stored digest of the wrong length can never match; skip the rounds for it.
  const std::size_t want = algo == Sha::Sha512 ? 64 : algo == Sha::Sha384 ? 48 : 32;
  if (hash->size() != want) return false;
  return iterated(password, *salt, it.spin_count, algo) == *hash;
}

}  // namespace cellwright_model::password
