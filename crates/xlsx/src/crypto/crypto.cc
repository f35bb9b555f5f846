/*
 * Opens password-encrypted Office packages kept in a compound file and returns the plain package
 * bytes. Both check_encryption and decrypt take out the two streams, pick the scheme from the
 * version and parse its header; the first stops there and needs no password. The decryptors then
 * stretch the password with iterated_hash, derive AES keys from the result and compare a stored
 * verifier before they turn to the package. Failures come back as CryptoError values inside
 * Crypted. The parsing steps pass spans that borrow from the Streams object, which has to outlive
 * them.
 */
#include "cellwright_xlsx/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>

#include "cellwright_xlsx/cfb.h"
#include "cellwright_xlsx/xml.h"
#include "plv_base/base64.h"
#include "plv_base/utf8.h"

namespace cellwright_xlsx::crypto {

namespace {

using Kind = CryptoError::Kind;
// Done, or why the bytes could not be decrypted.
using CryptoStatus = plv_base::Result<void, CryptoError>;

// Malformed means that the data breaks its own format, Unsupported that it names a scheme or
// algorithm not handled here, with the text saying which. A password that fails the verifier is a
// third kind, returned with an empty text.
CryptoError malformed(std::string text) { return {Kind::Malformed, std::move(text)}; }
CryptoError unsupported(std::string text) { return {Kind::Unsupported, std::move(text)}; }

// Key material is cleared before its memory goes back to the allocator.
struct Wiped {
  Bytes bytes;
  explicit Wiped(Bytes b = {}) : bytes(std::move(b)) {}
  Wiped(const Wiped&) = delete;
  Wiped& operator=(const Wiped&) = delete;
  // The source is left empty, so its destructor has nothing to clear and the bytes have one owner.
  Wiped(Wiped&& other) noexcept : bytes(std::move(other.bytes)) { other.bytes.clear(); }
  ~Wiped() {
    // OPENSSL_cleanse is used because a plain memset just before the memory is freed may be
    // optimised away.
    if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
  }
};

// Little-endian: the bytes 0E 66 00 00 give 0x660E. Nothing is checked here, so the caller must
// make sure that at + 3 lies inside the span.
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// The reverse of u32, used for the counters that go into hashes; the byte order is fixed whatever
// the machine's own.
std::array<std::uint8_t, 4> le32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

// Must stay in step with digest_size, which sizes the buffers that these algorithms write into.
const EVP_MD* md(Hash h) {
  switch (h) {
    case Hash::Sha1:
      return EVP_sha1();
    case Hash::Sha256:
      return EVP_sha256();
    case Hash::Sha384:
      return EVP_sha384();
    case Hash::Sha512:
      break;
  }
  return EVP_sha512();
}

std::string hex4(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X", v);
  return buf;
}

// AES decryption without padding, in place.
class Aes {
 public:
  // The one way to get an Aes, so the key length is 16, 24 or 32 bytes by the time run() chooses a
  // cipher, and its default branch can only mean 32.
  static Crypted<Aes> make(std::span<const std::uint8_t> key) {
    if (key.size() != 16 && key.size() != 24 && key.size() != 32)
      return malformed("a " + std::to_string(key.size()) + "-byte AES key");
    Aes a;
    a.key_.bytes.assign(key.begin(), key.end());
    return a;
  }
  CryptoStatus decrypt_ecb(std::span<std::uint8_t> data) const { return run(false, {}, data); }
  // The IV length is checked because OpenSSL takes a bare pointer and reads a full block from it.
  CryptoStatus decrypt_cbc(std::span<const std::uint8_t> iv, std::span<std::uint8_t> data) const {
    if (data.size() % 16 != 0) return malformed("ciphertext isn't whole AES blocks");
    if (iv.size() != 16) return malformed("an IV that isn't one AES block");
    return run(true, iv, data);
  }
  Aes(Aes&&) = default;

 private:
  Aes() = default;
  CryptoStatus run(bool cbc, std::span<const std::uint8_t> iv, std::span<std::uint8_t> data) const {
    if (data.size() % 16 != 0) return malformed("ciphertext isn't whole AES blocks");
    // Empty input counts as done, before a cipher is set up or a pointer that may be null is used.
    if (data.empty()) return {};
    const EVP_CIPHER* cipher = nullptr;
    switch (key_.bytes.size()) {
      case 16:
        cipher = cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
        break;
      case 24:
        cipher = cbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
        break;
      default:
        cipher = cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
        break;
    }
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                         EVP_CIPHER_CTX_free);
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), cipher, nullptr, key_.bytes.data(),
                                   cbc ? iv.data() : nullptr) != 1)
      return malformed("the AES cipher could not be set up");
    // With padding on, OpenSSL would hold back the last block and expect padding bytes in it. With
    // it off, whole blocks come out of the update call at once, so no final call is needed.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    // In place, in pieces the cipher's int lengths can hold.
    std::size_t done = 0;
    while (done < data.size()) {
      // The piece limit of 2^30 is a multiple of 16, so no block is split between calls, and the
      // context carries the CBC chaining from one piece to the next.
      const int piece = static_cast<int>(std::min<std::size_t>(data.size() - done, 1u << 30));
      int out = 0;
      if (EVP_DecryptUpdate(ctx.get(), data.data() + done, &out, data.data() + done, piece) != 1)
        return malformed("the AES cipher failed");
      done += static_cast<std::size_t>(piece);
    }
    return {};
  }
  Wiped key_;
};

// Settings that an Agile descriptor states twice, once for the package data and once for the
// password's key encryptor. The two may differ in hash, salt and key length. `key_length` is in
// bytes.
struct Params {
  Bytes salt;
  std::size_t key_length = 0;
  Hash hash = Hash::Sha1;
};

struct StandardHeader {
  Bytes salt, verifier, verifier_hash;
  std::size_t key_length = 16;
};

// The last three fields are still encrypted: two serve to test the password, and `key_value` holds
// the key of the package.
struct AgileDescriptor {
  Params key_data;
  Params encryptor;
  std::uint32_t spin_count = 0;
  Bytes verifier_input, verifier_value, key_value;
};

struct Streams {
  Bytes info, package;
};

// The streams are moved out as owned bytes, so the result doesn't depend on the compound file
// object, which ends with this function.
Crypted<Streams> streams(std::span<const std::uint8_t> bytes) {
  auto opened = cfb::Compound::open(bytes);
  if (auto* e = std::get_if<std::string>(&opened)) return malformed(*e);
  const cfb::Compound& c = std::get<cfb::Compound>(opened);
  auto info = c.root_stream("EncryptionInfo");
  if (auto* e = std::get_if<std::string>(&info)) return malformed(*e);
  auto package = c.root_stream("EncryptedPackage");
  if (auto* e = std::get_if<std::string>(&package)) return malformed(*e);
  auto& pkg = std::get<std::optional<Bytes>>(package);
  // The package is tested first: a file without it is malformed, whereas one that has a package
  // but no EncryptionInfo is reported as rights-management protected.
  if (!pkg) return malformed("no EncryptedPackage stream");
  auto& inf = std::get<std::optional<Bytes>>(info);
  if (!inf) return unsupported("rights-management");
  return Streams{std::move(*inf), std::move(*pkg)};
}

// `rest` borrows from the EncryptionInfo bytes and starts just after the part that scheme() has
// consumed.
enum class Scheme : std::uint8_t { Standard, Agile };
struct SchemeOf {
  Scheme scheme;
  std::span<const std::uint8_t> rest;
};

// The first four bytes are two little-endian numbers, major and minor. Minor 2 leads to Standard
// and 4.4 to Agile. Standard skips just those four bytes, as its parser reads the flags that
// follow; Agile skips eight to reach its XML text.
Crypted<SchemeOf> scheme(std::span<const std::uint8_t> info) {
  if (info.size() < 4) return malformed("truncated EncryptionInfo");
  const unsigned major = info[0] | (info[1] << 8);
  const unsigned minor = info[2] | (info[3] << 8);
  if ((major == 2 || major == 3 || major == 4) && minor == 2)
    return SchemeOf{Scheme::Standard, info.subspan(4)};
  if ((major == 3 || major == 4) && minor == 3) return unsupported("Extensible");
  if (major == 4 && minor == 4) {
    if (info.size() < 8) return malformed("truncated EncryptionInfo");
    return SchemeOf{Scheme::Agile, info.subspan(8)};
  }
  return unsupported("version " + std::to_string(major) + "." + std::to_string(minor));
}

Crypted<StandardHeader> standard_header(std::span<const std::uint8_t> b) {
  const CryptoError truncated = malformed("truncated Standard encryption header");
  if (b.size() < 8) return truncated;
  const std::uint32_t flags = u32(b, 0);
  if (flags & 0x10) return unsupported("external");
  if ((flags & 0x04) == 0 || (flags & 0x20) == 0) return unsupported("RC4");
  const std::uint64_t header_size = u32(b, 4);
  // Size 20 is the least that covers the last field read below, at offset 16. Subtracting the 8
  // from the checked buffer size, rather than adding it to the stated size, keeps the comparison
  // free of overflow.
  if (b.size() - 8 < header_size || header_size < 20) return truncated;
  auto header = b.subspan(8, static_cast<std::size_t>(header_size));
  const std::uint32_t alg = u32(header, 8);
  const std::uint32_t alg_hash = u32(header, 12);
  const std::uint32_t key_bits = u32(header, 16);
  StandardHeader h;
  // The cipher id and the key size must agree. An id of 0 is accepted with 128 bits; a known AES
  // id with another size is malformed, and any other combination is unsupported.
  if (key_bits == 128 && (alg == 0 || alg == 0x660E)) {
    h.key_length = 16;
  } else if (key_bits == 192 && alg == 0x660F) {
    h.key_length = 24;
  } else if (key_bits == 256 && alg == 0x6610) {
    h.key_length = 32;
  } else if (alg == 0x660E || alg == 0x660F || alg == 0x6610) {
    return malformed("AES with a " + std::to_string(key_bits) + "-bit key");
  } else {
    return unsupported("cipher 0x" + hex4(alg));
  }
  if (alg_hash != 0 && alg_hash != 0x8004) return unsupported("hash 0x" + hex4(alg_hash));
  auto verifier = b.subspan(8 + static_cast<std::size_t>(header_size));
  if (verifier.size() < 4 || u32(verifier, 0) != 16) return malformed("a Standard salt that isn't 16 bytes");
  // The 72 bytes are a 4-byte salt size, the 16-byte salt, the 16-byte verifier, 4 bytes passed
  // over and the 32-byte encrypted hash, which is why the hash starts at offset 40 and not 36.
  if (verifier.size() < 72) return truncated;
  h.salt.assign(verifier.begin() + 4, verifier.begin() + 20);
  h.verifier.assign(verifier.begin() + 20, verifier.begin() + 36);
  h.verifier_hash.assign(verifier.begin() + 40, verifier.begin() + 72);
  return h;
}

// Missing cipher and chaining attributes are accepted and a missing hash means SHA1, but the block
// size, key bits and salt must be present. An absent block size fails the comparison with 16 just
// as a wrong one does.
Crypted<Params> read_params(const xml::El& el) {
  auto text = [&](std::string_view name) -> const std::string* { return el.attr(name); };
  if (const std::string* v = text("cipherAlgorithm"); v != nullptr && *v != "AES")
    return unsupported(*v);
  if (const std::string* v = text("cipherChaining"); v != nullptr && *v != "ChainingModeCBC")
    return unsupported("AES " + *v);
  if (el.attr_u32("blockSize") != std::optional<std::uint32_t>(16))
    return malformed("an AES block size that isn't 16");
  Params p;
  const std::uint32_t bits = el.attr_u32("keyBits").value_or(0);
  if (bits != 128 && bits != 192 && bits != 256)
    return malformed("AES with keyBits " + std::to_string(bits));
  // From bits to bytes: 256 gives 32. The test above leaves 16, 24 and 32 as the possible results,
  // which are the lengths Aes::make accepts.
  p.key_length = bits / 8;
  const std::string hash = text("hashAlgorithm") != nullptr ? *text("hashAlgorithm") : "SHA1";
  if (hash == "SHA1" || hash == "SHA-1") {
    p.hash = Hash::Sha1;
  } else if (hash == "SHA256" || hash == "SHA-256") {
    p.hash = Hash::Sha256;
  } else if (hash == "SHA384" || hash == "SHA-384") {
    p.hash = Hash::Sha384;
  } else if (hash == "SHA512" || hash == "SHA-512") {
    p.hash = Hash::Sha512;
  } else {
    return unsupported(hash + " hash");
  }
  const std::string* salt = text("saltValue");
  if (salt == nullptr) return malformed("no saltValue");
  auto decoded = base64(*salt);
  if (auto* e = std::get_if<CryptoError>(&decoded)) return *e;
  p.salt = std::move(std::get<Bytes>(decoded));
  if (p.salt.empty() || p.salt.size() > 64) return malformed("a salt that isn't 1 to 64 bytes");
  return p;
}

constexpr char kPasswordEncryptor[] =
    "http://schemas.microsoft.com/office/2006/keyEncryptor/password";

Crypted<AgileDescriptor> agile_descriptor(std::span<const std::uint8_t> text) {
  auto parsed = xml::parse(text);
  if (!parsed) return malformed(parsed.error().display());
  const xml::El& root = *parsed;
  AgileDescriptor d;
  const xml::El* key_data = root.child("keyData");
  if (key_data == nullptr) return malformed("no keyData");
  auto kd = read_params(*key_data);
  if (auto* e = std::get_if<CryptoError>(&kd)) return *e;
  d.key_data = std::move(std::get<Params>(kd));
  // A file may list several key encryptors. The first one with the password URI is used; without
  // one there is nothing a password could open, and the error names certificates.
  const xml::El* encryptor = nullptr;
  if (const xml::El* list = root.child("keyEncryptors")) {
    for (const xml::El& c : list->children) {
      const std::string* uri = c.attr("uri");
      if (c.name == "keyEncryptor" && uri != nullptr && *uri == kPasswordEncryptor) {
        encryptor = &c;
        break;
      }
    }
  }
  if (encryptor == nullptr) return unsupported("certificate");
  const xml::El* key = encryptor->child("encryptedKey");
  if (key == nullptr) return malformed("no encryptedKey");
  auto ke = read_params(*key);
  if (auto* e = std::get_if<CryptoError>(&ke)) return *e;
  d.encryptor = std::move(std::get<Params>(ke));
  const auto spin = key->attr_u32("spinCount");
  if (!spin) return malformed("no spinCount");
  // The file chooses this number and each count costs one hash, so the limit is applied while
  // parsing, before any hashing begins.
  if (*spin > kMaxSpinCount)
    return malformed("a spin count of " + std::to_string(*spin) + ", more than the " +
                     std::to_string(kMaxSpinCount) + " allowed");
  d.spin_count = *spin;
  // The two arrays run in parallel: names[i] is the attribute decoded into outs[i], so their order
  // must match.
  Bytes* outs[] = {&d.verifier_input, &d.verifier_value, &d.key_value};
  const char* names[] = {"encryptedVerifierHashInput", "encryptedVerifierHashValue",
                         "encryptedKeyValue"};
  for (int i = 0; i < 3; ++i) {
    const std::string* v = key->attr(names[i]);
    if (v == nullptr) return malformed(std::string("no ") + names[i]);
    auto decoded = base64(*v);
    if (auto* e = std::get_if<CryptoError>(&decoded)) return *e;
    *outs[i] = std::move(std::get<Bytes>(decoded));
  }
  return d;
}

struct PackageParts {
  std::uint64_t size = 0;
  std::span<const std::uint8_t> data;
};

// The stream starts with the plain size as eight little-endian bytes, read from the highest down:
// 05 01 followed by six zeros gives 0x105, or 261. The data must be at least that long, which also
// bounds what the decryptors allocate. `data` still holds the padding and borrows from the stream.
Crypted<PackageParts> package_parts(std::span<const std::uint8_t> stream) {
  if (stream.size() < 8) return malformed("truncated EncryptedPackage");
  std::uint64_t size = 0;
  for (int k = 7; k >= 0; --k) size = (size << 8) | stream[static_cast<std::size_t>(k)];
  auto data = stream.subspan(8);
  if (data.size() < size) return malformed("the package is shorter than its stated size");
  return PackageParts{size, data};
}

Crypted<Bytes> decrypt_standard(const StandardHeader& h, std::span<const std::uint8_t> package,
                                std::string_view password) {
  // The Standard header carries no spin count, so the number of rounds is fixed.
  Wiped hs(iterated_hash(Hash::Sha1, password, h.salt, 50000));
  const auto zero = le32(0);
  Wiped final_hash(digest(Hash::Sha1, {hs.bytes, zero}));
  // The final hash is XORed into two 64-byte blocks of different filler, and each block is hashed
  // again. Joined, the two digests give 40 bytes, of which the first `key_length` are the key. A
  // 16-byte key needs the first digest alone; 24 and 32 bytes reach into the second.
  Wiped x1(Bytes(64, 0x36)), x2(Bytes(64, 0x5C));
  for (std::size_t i = 0; i < final_hash.bytes.size(); ++i) {
    x1.bytes[i] ^= final_hash.bytes[i];
    x2.bytes[i] ^= final_hash.bytes[i];
  }
  Wiped d1(digest(Hash::Sha1, {x1.bytes})), d2(digest(Hash::Sha1, {x2.bytes}));
  Wiped key;
  key.bytes = d1.bytes;
  key.bytes.insert(key.bytes.end(), d2.bytes.begin(), d2.bytes.end());
  key.bytes.resize(h.key_length);
  auto aes_made = Aes::make(key.bytes);
  if (auto* e = std::get_if<CryptoError>(&aes_made)) return *e;
  const Aes& aes = std::get<Aes>(aes_made);
  Wiped verifier(h.verifier), verifier_hash(h.verifier_hash);
  PLV_TRY(aes.decrypt_ecb(verifier.bytes));
  PLV_TRY(aes.decrypt_ecb(verifier_hash.bytes));
  Wiped check(digest(Hash::Sha1, {verifier.bytes}));
  // The SHA-1 digest has 20 bytes and the decrypted field 32, so the comparison runs over the
  // length of the digest and ignores the padding after it. Since this comes before the package is
  // parsed, a wrong password is reported even if the package is damaged too.
  if (!std::equal(check.bytes.begin(), check.bytes.end(), verifier_hash.bytes.begin()))
    return CryptoError{Kind::WrongPassword, {}};
  auto parts = package_parts(package);
  if (auto* e = std::get_if<CryptoError>(&parts)) return *e;
  const PackageParts& p = std::get<PackageParts>(parts);
  // Rounds up to whole blocks: 100 becomes 112, and 16 stays 16. The sum can't overflow, because
  // package_parts has already held the size against the length of real data.
  const std::uint64_t rounded = (p.size + 15) / 16 * 16;
  if (p.data.size() < rounded) return malformed("the package isn't whole AES blocks");
  Bytes out(p.data.begin(), p.data.begin() + static_cast<std::ptrdiff_t>(rounded));
  PLV_TRY(aes.decrypt_ecb(out));
  // Cuts off the padding of the last block, back to the stated size.
  out.resize(static_cast<std::size_t>(p.size));
  return out;
}

// Each of these three blocks is hashed together with the stretched password, so the verifier
// input, the verifier value and the package key are opened with three different keys. They have to
// match what the encrypting program used, byte for byte.
constexpr std::uint8_t kVerifierInputBlock[8] = {0xfe, 0xa7, 0xd2, 0x76, 0x3b, 0x4b, 0x9e, 0x79};
constexpr std::uint8_t kVerifierValueBlock[8] = {0xd7, 0xaa, 0x0f, 0x6d, 0x30, 0x61, 0x34, 0x4e};
constexpr std::uint8_t kKeyValueBlock[8] = {0x14, 0x6e, 0x0b, 0xe7, 0xab, 0xac, 0xd0, 0xd6};

Crypted<Bytes> decrypt_agile(const AgileDescriptor& d, std::span<const std::uint8_t> package,
                             std::string_view password) {
  const Params& ke = d.encryptor;
  Wiped h(iterated_hash(ke.hash, password, ke.salt, d.spin_count));
  // The salt doubles as the IV, cut or filled with 0x36 to one AES block. The same IV serves all
  // three values, since their keys differ.
  Bytes iv = ke.salt;
  iv.resize(16, 0x36);
  // Decrypts a copy and leaves the descriptor as it was. A value that isn't whole blocks comes
  // back as malformed through decrypt_cbc.
  auto open_value = [&](const std::uint8_t* block, const Bytes& value) -> Crypted<Bytes> {
    Wiped key(derive(ke.hash, h.bytes, std::span<const std::uint8_t>(block, 8), ke.key_length));
    auto aes = Aes::make(key.bytes);
    if (auto* e = std::get_if<CryptoError>(&aes)) return *e;
    Bytes plain = value;
    PLV_TRY(std::get<Aes>(aes).decrypt_cbc(iv, plain));
    return plain;
  };
  auto input = open_value(kVerifierInputBlock, d.verifier_input);
  if (auto* e = std::get_if<CryptoError>(&input)) return *e;
  auto value = open_value(kVerifierValueBlock, d.verifier_value);
  if (auto* e = std::get_if<CryptoError>(&value)) return *e;
  Wiped in(std::move(std::get<Bytes>(input))), val(std::move(std::get<Bytes>(value)));
  Wiped v(digest(ke.hash, {in.bytes}));
  v.bytes.resize(std::min(v.bytes.size(), ke.salt.size()));
  // The decrypted value can be longer than the digest because it was padded to whole blocks, so
  // just the leading bytes are compared. The size test comes first so that std::equal can't read
  // past the end of a short value.
  if (val.bytes.size() < v.bytes.size() ||
      !std::equal(v.bytes.begin(), v.bytes.end(), val.bytes.begin()))
    return CryptoError{Kind::WrongPassword, {}};
  auto key_value = open_value(kKeyValueBlock, d.key_value);
  if (auto* e = std::get_if<CryptoError>(&key_value)) return *e;
  Wiped package_key(std::move(std::get<Bytes>(key_value)));
  // The key is padded to whole blocks as well: a 24-byte key arrives as 32 bytes and is cut back.
  // From here on the settings of `key_data` apply, not those of the encryptor.
  if (package_key.bytes.size() < d.key_data.key_length) return malformed("a short encryptedKeyValue");
  package_key.bytes.resize(d.key_data.key_length);
  auto aes_made = Aes::make(package_key.bytes);
  if (auto* e = std::get_if<CryptoError>(&aes_made)) return *e;
  const Aes& aes = std::get<Aes>(aes_made);
  auto parts = package_parts(package);
  if (auto* e = std::get_if<CryptoError>(&parts)) return *e;
  const PackageParts& p = std::get<PackageParts>(parts);
  Bytes out;
  out.reserve(static_cast<std::size_t>(p.size));
  std::size_t at = 0;
  // The package is a row of 4096-byte segments, each with its own IV made from the data salt and
  // the segment number. A stated size of 5000 with 5008 bytes of data gives segments of 4096 and
  // 912 bytes, and the result is then cut to 5000.
  for (std::uint64_t i = 0; at < p.data.size(); ++i) {
    // Stops once the stated size is reached, so data beyond the segment that completes it isn't
    // decrypted. A size of 0 gives an empty result.
    if (out.size() >= p.size) break;
    // The segment number goes into the IV as 32 bits and would start again from 0 past this point.
    if (i >= (std::uint64_t{1} << 32)) return malformed("too many segments");
    const auto block = le32(static_cast<std::uint32_t>(i));
    const Bytes seg_iv = derive(d.key_data.hash, d.key_data.salt, block, 16);
    const std::size_t n = std::min<std::size_t>(4096, p.data.size() - at);
    const std::size_t from = out.size();
    out.insert(out.end(), p.data.begin() + static_cast<std::ptrdiff_t>(at),
               p.data.begin() + static_cast<std::ptrdiff_t>(at + n));
    // Decrypts the newly appended bytes in place. The span is made after the insert, which could
    // have moved the buffer.
    PLV_TRY(aes.decrypt_cbc(seg_iv, std::span<std::uint8_t>(out.data() + from, n)));
    at += n;
  }
  out.resize(std::min<std::size_t>(out.size(), static_cast<std::size_t>(p.size)));
  return out;
}

}  // namespace

std::size_t digest_size(Hash h) {
  switch (h) {
    case Hash::Sha1:
      return 20;
    case Hash::Sha256:
      return 32;
    case Hash::Sha384:
      return 48;
    case Hash::Sha512:
      break;
  }
  return 64;
}

// The parts are hashed one after the other as if joined, so their order counts. The output is
// sized beforehand because OpenSSL writes through a bare pointer.
Bytes digest(Hash h, std::initializer_list<std::span<const std::uint8_t>> parts) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  Bytes out(digest_size(h));
  EVP_DigestInit_ex(ctx.get(), md(h), nullptr);
  for (auto p : parts) EVP_DigestUpdate(ctx.get(), p.data(), p.size());
  unsigned int n = 0;
  EVP_DigestFinal_ex(ctx.get(), out.data(), &n);
  return out;
}

// Hashes the salt followed by the password, then `n` times the round number followed by the
// previous digest. The number counts from 0 and goes in front, as four little-endian bytes. With
// `n` at 0 the first digest is the result.
Bytes iterated_hash(Hash h, std::string_view password, std::span<const std::uint8_t> salt,
                    std::uint32_t n) {
  // The password as UTF-16LE, characters past U+FFFF as surrogate pairs.
  Wiped utf16;
  for (std::size_t i = 0; i < password.size();) {
    // The decoder moves `i` past the character it reads; the loop has no step of its own.
    const char32_t c = plv_base::utf8::decode(password, i);
    auto put = [&](char32_t u) {
      utf16.bytes.push_back(static_cast<std::uint8_t>(u));
      utf16.bytes.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    if (c > 0xFFFF) {
      // U+1F600 less 0x10000 is 0xF600: its upper bits, 0x3D, give D83D, and its lower ten, 0x200,
      // give DE00.
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
  }
  const EVP_MD* m = md(h);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  Bytes cur(digest_size(h));
  unsigned int len = 0;
  EVP_DigestInit_ex(ctx.get(), m, nullptr);
  EVP_DigestUpdate(ctx.get(), salt.data(), salt.size());
  EVP_DigestUpdate(ctx.get(), utf16.bytes.data(), utf16.bytes.size());
  EVP_DigestFinal_ex(ctx.get(), cur.data(), &len);
  // One context is set up anew for each round, which saves an allocation per round. Writing the
  // digest over `cur` works because the update call has already taken its old content in.
  for (std::uint32_t i = 0; i < n; ++i) {
    const auto block = le32(i);
    EVP_DigestInit_ex(ctx.get(), m, nullptr);
    EVP_DigestUpdate(ctx.get(), block.data(), block.size());
    EVP_DigestUpdate(ctx.get(), cur.data(), cur.size());
    EVP_DigestFinal_ex(ctx.get(), cur.data(), &len);
  }
  return cur;
}

// Fits the digest to the length asked for. A 20-byte SHA-1 digest wanted as a 32-byte key gets
// twelve bytes of 0x36 at its end, and a 64-byte SHA-512 digest keeps its first 32. The segment
// IVs are made the same way, with length 16.
Bytes derive(Hash h, std::span<const std::uint8_t> base, std::span<const std::uint8_t> block,
             std::size_t length) {
  Bytes x = digest(h, {base, block});
  if (x.size() < length) {
    x.resize(length, 0x36);
  } else {
    x.resize(length);
  }
  return x;
}

Crypted<Bytes> base64(std::string_view text) {
  auto bytes = plv_base::base64::decode(text);
  if (!bytes) return malformed("invalid base64");
  return std::move(*bytes);
}

// Tells whether the file is of a kind that decrypt can handle, before a password is asked for. The
// package stream must exist, but its content isn't looked at, so decrypt can still fail on it.
Crypted<Ok> check_encryption(std::span<const std::uint8_t> bytes) {
  auto s = streams(bytes);
  if (auto* e = std::get_if<CryptoError>(&s)) return *e;
  const Streams& st = std::get<Streams>(s);
  auto sc = scheme(st.info);
  if (auto* e = std::get_if<CryptoError>(&sc)) return *e;
  const SchemeOf& of = std::get<SchemeOf>(sc);
  if (of.scheme == Scheme::Standard) {
    auto h = standard_header(of.rest);
    if (auto* e = std::get_if<CryptoError>(&h)) return *e;
  } else {
    auto d = agile_descriptor(of.rest);
    if (auto* e = std::get_if<CryptoError>(&d)) return *e;
  }
  return Ok{};
}

// `s` owns the bytes that the scheme's span and the package argument point into, so it has to stay
// in scope until the decryptor returns.
Crypted<Bytes> decrypt(std::span<const std::uint8_t> bytes, std::string_view password) {
  auto s = streams(bytes);
  if (auto* e = std::get_if<CryptoError>(&s)) return *e;
  const Streams& st = std::get<Streams>(s);
  auto sc = scheme(st.info);
  if (auto* e = std::get_if<CryptoError>(&sc)) return *e;
  const SchemeOf& of = std::get<SchemeOf>(sc);
  if (of.scheme == Scheme::Standard) {
    auto h = standard_header(of.rest);
    if (auto* e = std::get_if<CryptoError>(&h)) return *e;
    return decrypt_standard(std::get<StandardHeader>(h), st.package, password);
  }
  auto d = agile_descriptor(of.rest);
  if (auto* e = std::get_if<CryptoError>(&d)) return *e;
  return decrypt_agile(std::get<AgileDescriptor>(d), st.package, password);
}

}  // namespace cellwright_xlsx::crypto
