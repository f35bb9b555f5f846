#pragma once
// Stored forms of protection passwords: only hashes are ever kept.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>
#include "plv_base/result.h"

namespace cellwright_model::password {

// The 16-bit legacy hash of sheet protection.
std::uint16_t legacy_hash(std::string_view password);

enum class Sha : std::uint8_t { Sha256, Sha384, Sha512 };

// H0 = H(salt + password as UTF-16LE); H(i+1) = H(H(i) + i as 4-byte little-endian), for
// i = 0 .. spin_count-1. Returns the last digest (32, 48 or 64 bytes).
std::vector<std::uint8_t> iterated(std::string_view password, std::span<const std::uint8_t> salt,
                                   std::uint32_t spin_count, Sha algorithm = Sha::Sha512);

// 16 bytes from the system's random source: the salt of every new password hash.
std::vector<std::uint8_t> random_salt();

// The first 16 bytes of SHA-512(seed). The caller passes a seed that differs for every hash.
std::vector<std::uint8_t> salt_from(std::span<const std::uint8_t> seed);
std::vector<std::uint8_t> salt_from(std::string_view seed);

// The rounds every hash made here uses, and the most a stored hash may ask for.
inline constexpr std::uint32_t kNewSpinCount = 100000;
inline constexpr std::uint32_t kMaxSpinCount = 10000000;

struct Legacy {
  std::uint16_t value = 0;
  friend bool operator==(const Legacy&, const Legacy&) = default;
};

struct Iterated {
  std::string algorithm;  // as stored, e.g. "SHA-512"
  std::string hash;       // Base64 of the final digest
  std::string salt;       // Base64 of the salt
  std::uint32_t spin_count = 0;
  friend bool operator==(const Iterated&, const Iterated&) = default;
};

// True or false for a checked password; a message when the stored hash cannot be checked.
using Verdict = plv_base::Result<bool, std::string>;

struct PasswordHash {
  std::variant<Legacy, Iterated> form;

  static PasswordHash new_sha512(std::string_view password, std::span<const std::uint8_t> salt);
  Verdict verify(std::string_view password) const;

  friend bool operator==(const PasswordHash&, const PasswordHash&) = default;
};

}  // namespace cellwright_model::password
