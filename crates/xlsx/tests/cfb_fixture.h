/*
 * Builds password-protected and plain compound files in memory. Both encryption functions turn a
 * package and a password into two streams, EncryptionInfo and EncryptedPackage, and pass them to
 * make_cfb, which works out every sector position first and only then fills one zeroed buffer. Key
 * hashing comes from the library's own crypto header, while AES, random bytes and base64 go
 * straight to OpenSSL. Salts, verifiers and package keys are random, so two calls with equal
 * arguments give different bytes.
 */
#pragma once
// Test fixtures: a small compound-file writer (512-byte sectors, streams in the root storage,
// small ones in the mini stream) and the Standard and Agile encryptions of a package, so the
// reader can be checked against files whose every byte the test controls. msoffcrypto-tool
// decrypts what these write, which checks them against an independent reader.

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cellwright_xlsx/crypto.h"

namespace cfb_fixture {

using Bytes = std::vector<std::uint8_t>;

// A stream's place in the vector fixes its directory id: element i becomes entry i + 1, after the
// root.
struct Stream {
  std::string name;
  Bytes data;
  bool storage = false;  // an empty storage entry of that name instead of a stream
};

struct Options {
  // Only written to the header; the layout keeps 512-byte sectors whatever the value.
  std::uint16_t major = 3;
  // Goes into the header and also decides placement: a stream of exactly this size gets regular
  // sectors, one byte less puts it in the mini stream.
  std::uint32_t mini_cutoff = 4096;
  bool size_high_garbage = false;  // fill the high half of every entry's size
};

// Little-endian, overwriting in place: the buffer must already reach at + 2, and the bits of v
// above 16 are dropped.
inline void put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
}

// The compound file; sectors are laid out as: FAT, directory, mini FAT, mini stream, regular
// streams.
inline Bytes make_cfb(const std::vector<Stream>& streams, const Options& o = {}) {
  constexpr std::uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSect = 0xFFFFFFFD;
  constexpr std::size_t S = 512;
  // Rounds up: 0 bytes need 0 sectors, 512 need 1 and 513 need 2.
  auto sectors_for = [](std::size_t n) { return (n + S - 1) / S; };
  // Mini stream: small streams packed in 64-byte mini sectors.
  Bytes mini;
  std::vector<std::uint32_t> mini_fat;
  // Storages, and empty streams under a nonzero cutoff, keep kEnd because no sector is ever given
  // to them.
  std::vector<std::uint32_t> starts(streams.size(), kEnd);
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const Stream& s = streams[i];
    if (s.storage || s.data.size() >= o.mini_cutoff || s.data.empty()) continue;
    const std::size_t n = (s.data.size() + 63) / 64;
    starts[i] = static_cast<std::uint32_t>(mini_fat.size());
    // The table's size before each push is the index of the entry being added, so size + 1 names
    // the next mini sector. A first stream of 130 bytes takes three entries: 1, 2, kEnd.
    for (std::size_t k = 0; k < n; ++k)
      mini_fat.push_back(k + 1 < n ? static_cast<std::uint32_t>(mini_fat.size() + 1) : kEnd);
    // Padding to whole mini sectors keeps mini sector k at byte 64 * k of the mini stream, which
    // the start numbers rely on.
    Bytes padded = s.data;
    padded.resize(n * 64, 0);
    mini.insert(mini.end(), padded.begin(), padded.end());
  }
  const std::size_t entries = streams.size() + 1;
  // Four 128-byte entries fit a sector, so three streams and the root fill one, and a fourth
  // stream opens a second.
  const std::size_t dir_sectors = (entries * 128 + S - 1) / S;
  const std::size_t minifat_sectors = sectors_for(mini_fat.size() * 4);
  const std::size_t mini_sectors = sectors_for(mini.size());
  // Counts every sector but the FAT's own, whose number depends on this sum. A FAT sector
  // describes 128 sectors, itself included: a body of 127 needs one, a body of 128 needs two.
  std::size_t body = dir_sectors + minifat_sectors + mini_sectors;
  for (std::size_t i = 0; i < streams.size(); ++i)
    if (!streams[i].storage && streams[i].data.size() >= o.mini_cutoff)
      body += sectors_for(streams[i].data.size());
  // The FAT comes first, so a file cut short keeps it.
  std::size_t fat_sectors = 1;
  while (body + fat_sectors > fat_sectors * (S / 4)) ++fat_sectors;
  const std::size_t dir_at = fat_sectors;
  const std::size_t minifat_at = dir_at + dir_sectors;
  const std::size_t mini_at = minifat_at + minifat_sectors;
  // Regular streams follow in vector order, each starting where the one before ended.
  std::size_t next = mini_at + mini_sectors;
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const Stream& s = streams[i];
    if (s.storage || s.data.size() < o.mini_cutoff) continue;
    starts[i] = static_cast<std::uint32_t>(next);
    next += sectors_for(s.data.size());
  }
  const std::size_t total = next;
  // Entries past the last used sector stay free, since the table is rounded up to whole FAT
  // sectors.
  std::vector<std::uint32_t> fat(fat_sectors * (S / 4), kFree);
  // Chains a run of adjacent sectors: link(5, 3) stores 6, 7 and kEnd at 5, 6 and 7. A count of
  // zero writes nothing, so an absent mini FAT or mini stream needs no special case.
  auto link = [&](std::size_t first, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k)
      fat[first + k] = k + 1 < count ? static_cast<std::uint32_t>(first + k + 1) : kEnd;
  };
  for (std::size_t k = 0; k < fat_sectors; ++k) fat[k] = kFatSect;
  link(dir_at, dir_sectors);
  link(minifat_at, minifat_sectors);
  link(mini_at, mini_sectors);
  for (std::size_t i = 0; i < streams.size(); ++i)
    if (!streams[i].storage && streams[i].data.size() >= o.mini_cutoff)
      link(starts[i], sectors_for(streams[i].data.size()));

  // The extra sector is the header, which the FAT does not count.
  Bytes out((total + 1) * S, 0);
  static const std::uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::copy(sig, sig + 8, out.begin());
  put16(out, 24, 0x3E);
  put16(out, 26, o.major);
  put16(out, 28, 0xFFFE);
  // Sector sizes are stored as powers of two, 9 for 512 bytes here and 6 for 64 in the next field,
  // so they must change together with S and the mini sector size.
  put16(out, 30, 9);
  put16(out, 32, 6);
  put32(out, 44, static_cast<std::uint32_t>(fat_sectors));
  put32(out, 48, static_cast<std::uint32_t>(dir_at));
  put32(out, 56, o.mini_cutoff);
  put32(out, 60, minifat_sectors ? static_cast<std::uint32_t>(minifat_at) : kEnd);
  put32(out, 64, static_cast<std::uint32_t>(minifat_sectors));
  put32(out, 68, kEnd);
  // The FAT starts at sector 0, so its k-th sector is simply k. The header has 109 slots and no
  // further list is chained, which limits a file to 109 * 128 = 13,952 sectors after the header.
  for (std::size_t k = 0; k < 109; ++k)
    put32(out, 76 + 4 * k, k < fat_sectors ? static_cast<std::uint32_t>(k) : kFree);
  auto sector_at = [&](std::size_t n) { return (n + 1) * S; };
  // Directory: the root, then every stream as the right sibling of the one before.
  auto entry = [&](std::size_t id, const std::string& name, std::uint8_t type,
                   std::uint32_t right, std::uint32_t child, std::uint32_t start,
                   std::uint64_t size) {
    std::size_t at = sector_at(dir_at) + id * 128;  // the directory's sectors are contiguous
    std::size_t units = 0;
    // Each byte becomes one 16-bit unit, so names should be ASCII. The name field is 64 bytes with
    // its terminator, which allows 31 characters; a longer name would run into the length field.
    for (char c : name) {
      put16(out, at + 2 * units++, static_cast<unsigned char>(c));
    }
    // The length is in bytes and counts the terminator: "Root Entry" gives (10 + 1) * 2 = 22.
    put16(out, at + 64, static_cast<std::uint32_t>((units + 1) * 2));
    out[at + 66] = type;
    out[at + 67] = 1;
    put32(out, at + 68, kFree);
    put32(out, at + 72, right);
    put32(out, at + 76, child);
    put32(out, at + 116, start);
    put32(out, at + 120, static_cast<std::uint32_t>(size));
    put32(out, at + 124, o.size_high_garbage ? 0xABCD : static_cast<std::uint32_t>(size >> 32));
  };
  // The root's start and size describe the mini stream, which is how a reader finds the small
  // streams. Its child is entry 1, the head of the sibling chain.
  entry(0, "Root Entry", 5, kFree, streams.empty() ? kFree : 1,
        mini_sectors ? static_cast<std::uint32_t>(mini_at) : kEnd,
        mini.size());
  for (std::size_t i = 0; i < streams.size(); ++i) {
    // Entry i + 1 points to entry i + 2, so three streams chain as 1, 2, 3 and then kFree.
    const std::uint32_t right = i + 1 < streams.size() ? static_cast<std::uint32_t>(i + 2) : kFree;
    entry(i + 1, streams[i].name, streams[i].storage ? 1 : 2, right, kFree,
          streams[i].storage ? 0 : starts[i], streams[i].storage ? 0 : streams[i].data.size());
  }
  // Unused slots in the last directory sector need explicit empty links, because a zero left there
  // would name entry 0, the root.
  for (std::size_t id = entries; id < dir_sectors * 4; ++id) {
    std::size_t at = sector_at(dir_at) + id * 128;
    put32(out, at + 68, kFree);
    put32(out, at + 72, kFree);
    put32(out, at + 76, kFree);
  }
  for (std::size_t k = 0; k < mini_fat.size(); ++k)
    put32(out, sector_at(minifat_at) + 4 * k, mini_fat[k]);
  for (std::size_t k = mini_fat.size(); k < minifat_sectors * (S / 4); ++k)
    put32(out, sector_at(minifat_at) + 4 * k, kFree);
  std::copy(mini.begin(), mini.end(), out.begin() + sector_at(mini_at));
  // The tail of a stream's last sector stays zero from the buffer's construction.
  for (std::size_t i = 0; i < streams.size(); ++i)
    if (!streams[i].storage && streams[i].data.size() >= o.mini_cutoff)
      std::copy(streams[i].data.begin(), streams[i].data.end(),
                out.begin() + sector_at(starts[i]));
  for (std::size_t k = 0; k < fat.size(); ++k) put32(out, sector_at(0) + 4 * k, fat[k]);
  return out;
}

// Works in place on its own copy of the data, whose length must be a multiple of 16. The key
// length picks the cipher, and anything but 16 or 24 bytes is taken as a 32-byte key. The iv is
// ignored for ECB.
inline Bytes aes_encrypt(bool cbc, const Bytes& key, const Bytes& iv, Bytes data) {
  const EVP_CIPHER* c = nullptr;
  switch (key.size()) {
    case 16:
      c = cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
      break;
    case 24:
      c = cbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
      break;
    default:
      c = cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
  }
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ctx, c, nullptr, key.data(), cbc ? iv.data() : nullptr);
  // With padding off the output is as long as the input and no final block is pending, so no final
  // call follows the update.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  int n = 0;
  EVP_EncryptUpdate(ctx, data.data(), &n, data.data(), static_cast<int>(data.size()));
  EVP_CIPHER_CTX_free(ctx);
  return data;
}

inline Bytes random_bytes(std::size_t n) {
  Bytes b(n);
  RAND_bytes(b.data(), static_cast<int>(n));
  return b;
}

inline void append32(Bytes& b, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}
inline void append64(Bytes& b, std::uint64_t v) {
  for (int k = 0; k < 8; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

inline std::string b64(const Bytes& b) {
  // Four characters per started group of three bytes: 16 bytes give 24. EVP_EncodeBlock also
  // writes a closing NUL, which lands on the string's own terminator.
  std::string out(4 * ((b.size() + 2) / 3), '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), b.data(),
                  static_cast<int>(b.size()));
  return out;
}

// Standard encryption (AES-ECB, SHA-1, 50,000 rounds) of `package`.
inline Bytes standard_encrypt(const Bytes& package, const std::string& password,
                              std::uint32_t key_bits = 128, std::uint32_t alg = 0x660E) {
  namespace c = cellwright_xlsx::crypto;
  const Bytes salt = random_bytes(16);
  Bytes h = c::iterated_hash(c::Hash::Sha1, password, salt, 50000);
  const Bytes zero = {0, 0, 0, 0};
  Bytes hf = c::digest(c::Hash::Sha1, {h, zero});
  // The hash is 20 bytes, so only the first 20 of each 64-byte pad change.
  Bytes x1(64, 0x36), x2(64, 0x5C);
  for (std::size_t i = 0; i < hf.size(); ++i) {
    x1[i] ^= hf[i];
    x2[i] ^= hf[i];
  }
  Bytes key = c::digest(c::Hash::Sha1, {x1});
  Bytes d2 = c::digest(c::Hash::Sha1, {x2});
  key.insert(key.end(), d2.begin(), d2.end());
  // The two joined digests hold 40 bytes. A 128-bit key uses 16 bytes of the first alone, while a
  // 256-bit key also takes 12 from the second. The alg argument is only written to the header, so
  // callers must change it along with key_bits.
  key.resize(key_bits / 8);
  const Bytes verifier = random_bytes(16);
  Bytes vh = c::digest(c::Hash::Sha1, {verifier});
  // The 20-byte hash is zero-filled to two AES blocks; the size written before it further down
  // stays 20.
  vh.resize(32, 0);
  Bytes info = {0x04, 0x00, 0x02, 0x00};
  append32(info, 0x24);
  Bytes header;
  append32(header, 0x24);
  append32(header, 0);
  append32(header, alg);
  append32(header, 0x8004);
  append32(header, key_bits);
  append32(header, 0x18);
  append32(header, 0);
  append32(header, 0);
  for (char ch : std::string("Microsoft Enhanced RSA and AES Cryptographic Provider")) {
    header.push_back(static_cast<std::uint8_t>(ch));
    header.push_back(0);
  }
  header.push_back(0), header.push_back(0);
  // The header is built apart because its size, which precedes it, is known only once the provider
  // name is in.
  append32(info, static_cast<std::uint32_t>(header.size()));
  info.insert(info.end(), header.begin(), header.end());
  append32(info, 16);
  info.insert(info.end(), salt.begin(), salt.end());
  Bytes ev = aes_encrypt(false, key, {}, verifier);
  info.insert(info.end(), ev.begin(), ev.end());
  append32(info, 20);
  Bytes evh = aes_encrypt(false, key, {}, vh);
  info.insert(info.end(), evh.begin(), evh.end());
  Bytes padded = package;
  padded.resize((padded.size() + 15) / 16 * 16, 0);
  Bytes stream;
  // The true length goes first and unencrypted, so that a reader can cut the zero padding off: 17
  // bytes are stored as 32.
  append64(stream, package.size());
  Bytes enc = aes_encrypt(false, key, {}, padded);
  stream.insert(stream.end(), enc.begin(), enc.end());
  return make_cfb({{"EncryptionInfo", info}, {"EncryptedPackage", stream}});
}

struct AgileOptions {
  std::uint32_t spin = 1000;
  // A nonzero value makes the XML state another count than the one the key was really hashed with.
  std::uint32_t declared_spin = 0;  // the spinCount written, when not `spin`
  // The name written in the XML; h below does the hashing, and nothing checks that the two agree.
  std::string hash = "SHA512";
  cellwright_xlsx::crypto::Hash h = cellwright_xlsx::crypto::Hash::Sha512;
  std::uint32_t key_bits = 256;
  // Inserted into the XML as it stands.
  std::string extra_encryptors;  // key encryptors placed before the password one
  bool password_encryptor = true;
};

// The EncryptionInfo of Agile encryption for a package key, and that key's segments.
inline Bytes agile_encrypt(const Bytes& package, const std::string& password,
                           const AgileOptions& o = {}) {
  namespace c = cellwright_xlsx::crypto;
  const std::size_t hash_size = c::digest_size(o.h);
  const std::size_t key_len = o.key_bits / 8;
  const Bytes kd_salt = random_bytes(16), ke_salt = random_bytes(16);
  // The package is encrypted under this random key, and the password only protects the key itself.
  const Bytes package_key = random_bytes(key_len);
  const Bytes verifier_input = random_bytes(16);
  Bytes h = c::iterated_hash(o.h, password, ke_salt, o.spin);
  // Encrypts one value under a key made from the spun password hash and an 8-byte block, with
  // ke_salt as the IV. Values are zero-filled to whole AES blocks, so a 24-byte key is stored as
  // 32 bytes.
  auto seal = [&](const std::uint8_t* block, Bytes value) {
    Bytes key = c::derive(o.h, h, std::span<const std::uint8_t>(block, 8), key_len);
    value.resize((value.size() + 15) / 16 * 16, 0);
    return aes_encrypt(true, key, ke_salt, value);
  };
  // The three blocks differ so that each sealed value gets its own key from the same h; each must
  // stay with its value in the calls below.
  static const std::uint8_t b1[8] = {0xfe, 0xa7, 0xd2, 0x76, 0x3b, 0x4b, 0x9e, 0x79};
  static const std::uint8_t b2[8] = {0xd7, 0xaa, 0x0f, 0x6d, 0x30, 0x61, 0x34, 0x4e};
  static const std::uint8_t b3[8] = {0x14, 0x6e, 0x0b, 0xe7, 0xab, 0xac, 0xd0, 0xd6};
  const Bytes evhi = seal(b1, verifier_input);
  const Bytes evhv = seal(b2, c::digest(o.h, {verifier_input}));
  const Bytes ekv = seal(b3, package_key);
  Bytes stream;
  append64(stream, package.size());
  // Each 4096-byte segment is encrypted on its own, with an IV derived from its index. A package
  // of 5000 bytes gives segments of 4096 and 904, the latter padded to 912, so the stream is 8 +
  // 4096 + 912 = 5016 bytes. An empty package leaves just the length.
  for (std::size_t at = 0, i = 0; at < package.size(); at += 4096, ++i) {
    Bytes seg(package.begin() + static_cast<std::ptrdiff_t>(at),
              package.begin() + static_cast<std::ptrdiff_t>(std::min(at + 4096, package.size())));
    seg.resize((seg.size() + 15) / 16 * 16, 0);
    Bytes block;
    append32(block, static_cast<std::uint32_t>(i));
    Bytes iv = c::derive(o.h, kd_salt, block, 16);
    Bytes enc = aes_encrypt(true, package_key, iv, seg);
    stream.insert(stream.end(), enc.begin(), enc.end());
  }
  // Shared by keyData and the password's encryptedKey, so both always declare the same cipher, key
  // size and hash.
  const std::string params = "saltSize=\"16\" blockSize=\"16\" keyBits=\"" +
                             std::to_string(o.key_bits) + "\" hashSize=\"" +
                             std::to_string(hash_size) +
                             "\" cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" "
                             "hashAlgorithm=\"" + o.hash + "\"";
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
      "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
      "<keyData " + params + " saltValue=\"" + b64(kd_salt) + "\"/>"
      "<dataIntegrity encryptedHmacKey=\"AAAA\" encryptedHmacValue=\"AAAA\"/>"
      "<keyEncryptors>" + o.extra_encryptors;
  // Without the password encryptor the sealed values are still computed but left out, so the file
  // offers no way from the password to the package key.
  if (o.password_encryptor)
    xml += "<keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
           "<p:encryptedKey spinCount=\"" +
           std::to_string(o.declared_spin ? o.declared_spin : o.spin) + "\" " + params +
           " saltValue=\"" + b64(ke_salt) + "\" encryptedVerifierHashInput=\"" + b64(evhi) +
           "\" encryptedVerifierHashValue=\"" + b64(evhv) + "\" encryptedKeyValue=\"" + b64(ekv) +
           "\"/></keyEncryptor>";
  xml += "</keyEncryptors></encryption>";
  Bytes info = {0x04, 0x00, 0x04, 0x00, 0x40, 0x00, 0x00, 0x00};
  info.insert(info.end(), xml.begin(), xml.end());
  return make_cfb({{"EncryptionInfo", info}, {"EncryptedPackage", stream}});
}

}  // namespace cfb_fixture
