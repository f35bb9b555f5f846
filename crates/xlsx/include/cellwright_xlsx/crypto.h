#pragma once
// Password-based decryption of encrypted OOXML packages: Standard encryption (AES with SHA-1)
// and Agile encryption (AES-CBC with SHA-1/256/384/512, password key encryptor). Other
// schemes are recognised and refused by name. Keys and hashes are wiped after use.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>
#include "plv_base/result.h"

namespace cellwright_xlsx::crypto {

using Bytes = std::vector<std::uint8_t>;

struct CryptoError {
  enum class Kind : std::uint8_t { WrongPassword, Unsupported, Malformed };
  Kind kind = Kind::Malformed;
  // Unsupported: the scheme as a short noun phrase; Malformed: what is damaged.
  std::string text;

  friend bool operator==(const CryptoError&, const CryptoError&) = default;
};

template <class T>
using Crypted = plv_base::Result<T, CryptoError>;

struct Ok {};

inline constexpr std::uint32_t kMaxSpinCount = 10000000;

// Whether the file is a compound file holding an encryption this reader can decrypt; no key
// is derived.
Crypted<Ok> check_encryption(std::span<const std::uint8_t> bytes);
// The decrypted package, exactly as many bytes as the package states.
Crypted<Bytes> decrypt(std::span<const std::uint8_t> bytes, std::string_view password);

// Lenient base64: white space and "=" skipped anywhere, trailing bits dropped.
Crypted<Bytes> base64(std::string_view text);

enum class Hash : std::uint8_t { Sha1, Sha256, Sha384, Sha512 };
std::size_t digest_size(Hash h);
Bytes digest(Hash h, std::initializer_list<std::span<const std::uint8_t>> parts);
// H0 = hash(salt + UTF-16LE password), H(i+1) = hash(LE32(i) + Hi), n times.
Bytes iterated_hash(Hash h, std::string_view password, std::span<const std::uint8_t> salt,
                    std::uint32_t n);
// hash(base + block), padded with 0x36 or cut to `length` bytes.
Bytes derive(Hash h, std::span<const std::uint8_t> base, std::span<const std::uint8_t> block,
             std::size_t length);

}  // namespace cellwright_xlsx::crypto
