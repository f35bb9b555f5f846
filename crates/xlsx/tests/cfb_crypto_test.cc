// The compound-file reader and the decryption of password-protected packages, on files the
// fixture writer lays out byte by byte, and against msoffcrypto-tool as an outside reader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "cellwright_xlsx/cfb.h"
#include "cellwright_xlsx/crypto.h"
#include "cfb_fixture.h"
#include "test_package.h"

namespace cfb_crypto_test {

using cfb_fixture::Bytes;
using cfb_fixture::make_cfb;
namespace cfb = cellwright_xlsx::cfb;
namespace crypto = cellwright_xlsx::crypto;
using Kind = crypto::CryptoError::Kind;

// Byte i is i * 31 + seed, cut to eight bits: with the default seed the run begins 1, 32, 63.
// Different seeds give streams of equal length different content, so bytes taken from the wrong
// stream show up in a comparison.
Bytes pattern(std::size_t n, std::uint8_t seed = 1) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 31 + seed);
  return b;
}

// Folds success and failure into one string, so a table can hold a single expected value for both.
// "opened" says only that open() accepted the file; no stream has been read at that point.
std::string open_error(const Bytes& file) {
  auto c = cfb::Compound::open(file);
  if (auto* e = std::get_if<std::string>(&c)) return *e;
  return "opened";
}

// Walks open, lookup and read, and returns the first error text met. A missing stream is an empty
// optional rather than an error and gives "none", while an empty stream gives "bytes 0". Just the
// length is reported, so callers that care about content must compare it themselves.
std::string stream_outcome(const Bytes& file, const std::string& name) {
  auto c = cfb::Compound::open(file);
  if (auto* e = std::get_if<std::string>(&c)) return *e;
  auto s = std::get<cfb::Compound>(c).root_stream(name);
  if (auto* e = std::get_if<std::string>(&s)) return *e;
  const auto& got = std::get<std::optional<Bytes>>(s);
  return got ? "bytes " + std::to_string(got->size()) : "none";
}

TEST(CompoundFile, StreamsOfEverySizeReadBackFromMiniAndRegularSectors) {
  // Both sides of the 4,096-byte cutoff and of the sector sizes.
  const std::size_t sizes[] = {0, 1, 63, 64, 65, 4095, 4096, 5000, 70000};
  std::vector<cfb_fixture::Stream> streams;
  // The index serves as both name and seed, so s0 to s8 differ in their bytes as well as their
  // sizes.
  for (std::size_t i = 0; i < std::size(sizes); ++i)
    streams.push_back({"s" + std::to_string(i), pattern(sizes[i], static_cast<std::uint8_t>(i))});
  const Bytes file = make_cfb(streams);
  auto opened = cfb::Compound::open(file);
  // The streamed std::get runs just when the assertion fails. On success the variant holds a
  // Compound, and getting the string from it would throw.
  ASSERT_TRUE(std::holds_alternative<cfb::Compound>(opened)) << std::get<std::string>(opened);
  const auto& c = std::get<cfb::Compound>(opened);
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    SCOPED_TRACE(sizes[i]);
    auto s = c.root_stream("S" + std::to_string(i));  // names compare case-insensitively
    ASSERT_TRUE(std::holds_alternative<std::optional<Bytes>>(s)) << std::get<std::string>(s);
    // Size 0 must come back as a present, empty stream. This check also has to precede the
    // dereference on the next line.
    ASSERT_TRUE(std::get<std::optional<Bytes>>(s).has_value());
    EXPECT_EQ(*std::get<std::optional<Bytes>>(s), streams[i].data);
  }
  // "s1" exists, so this shows that a stored name which is merely a prefix of the wanted one is no
  // match.
  EXPECT_EQ(stream_outcome(file, "s1x"), "none");
}

TEST(CompoundFile, DamageIsNamed) {
  // At 5000 bytes "a" lies above the mini-stream cutoff and uses regular sectors; "b" lies below
  // it. The last two cases rely on a's final sector ending the file: 5000 % 512 is 392, leaving
  // 120 bytes of padding. Cutting 120 bytes keeps the whole stream readable, and cutting 121 takes
  // its last data byte.
  const Bytes good = make_cfb({{"a", pattern(5000)}, {"b", pattern(10)}});
  struct Case {
    const char* what;
    // Run inside the loop, under the case's trace. Each maker captures the intact file by
    // reference and edits a copy, so no case sees another's damage.
    std::function<Bytes()> make;
    // Empty means that open() itself must report the damage; otherwise the error, or success, is
    // expected by the time this stream has been read.
    std::string stream;
    std::string want;
  } cases[] = {
      {"no signature", [] { return Bytes(600, 0); }, "", "damaged compound file: missing signature"},
      {"short header",
       [&] { return Bytes(good.begin(), good.begin() + 30); }, "",
       "damaged compound file: truncated header"},
      {"sector shift 10",
       [&] {
         Bytes b = good;
         // Offset 30 of the header holds the sector size as a power of two, so 10 declares
         // 1,024-byte sectors; the format knows 512 and 4,096.
         cfb_fixture::put16(b, 30, 10);
         return b;
       },
       "", "damaged compound file: unsupported sector size"},
      {"mini sector shift 7",
       [&] {
         Bytes b = good;
         // The mini sector shift, which the format fixes at 6 for 64 bytes; 7 would mean 128.
         cfb_fixture::put16(b, 32, 7);
         return b;
       },
       "", "damaged compound file: unsupported mini sector size"},
      {"a FAT entry pointing at its own sector",
       [&] {
         Bytes b = good;
         auto c = std::get<cfb::Compound>(cfb::Compound::open(good));
         // Directory entry 0 is the root, so entry 1 is "a". The start sector is read from the
         // intact file instead of assuming the fixture's layout.
         const std::uint32_t start = c.directory()[1].start;
         cfb_fixture::put32(b, 512 + 4 * start, start);  // the FAT is sector 0
         return b;
       },
       "a", "damaged compound file: sector chain loops"},
      {"siblings in a cycle",
       [&] {
         Bytes b = good;
         // The directory is sector 1, at byte 1,024 behind the header and the FAT. Entries take
         // 128 bytes, "b" is entry 2, and its right-sibling field sits 72 bytes in: 1024 + 256 +
         // 72 = 1352. The lookup asks for "zz", which does not exist, so no match can end the walk
         // before the cycle is met.
         cfb_fixture::put32(b, 2 * 512 + 2 * 128 + 72, 1);  // b's right sibling is a again
         return b;
       },
       "zz", "damaged compound file: directory tree loops"},
      {"cut inside a continuing chain",
       [&] {
         auto c = std::get<cfb::Compound>(cfb::Compound::open(good));
         const std::size_t start = c.directory()[1].start;
         // Sector n begins at (n + 1) * 512 because the header fills the first 512 bytes. Keeping
         // 700 bytes from there leaves one full sector and 188 bytes of the next, while a
         // 5,000-byte stream needs ten.
         return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>((start + 1) * 512 + 700));
       },
       "a", "damaged compound file: sector out of range (the file may be truncated)"},
      {"a FAT sector the file ends inside",
       [&] {
         Bytes b = good;
         b.resize(b.size() + 100, 0);
         // Offset 80 is the header's second FAT location; the first, at 76, stays valid. The
         // number stored is that of the sector just past the intact file, where the resize has put
         // only 100 bytes.
         cfb_fixture::put32(b, 80, static_cast<std::uint32_t>(good.size() / 512 - 1));
         return b;
       },
       "", "damaged compound file: FAT sector out of range"},
      {"cut inside the stream's last sector, its bytes still there",
       [&] { return Bytes(good.begin(), good.end() - (512 - 5000 % 512)); }, "a", "bytes 5000"},
      {"cut one byte further", [&] { return Bytes(good.begin(), good.end() - (513 - 5000 % 512)); },
       "a", "damaged compound file: a stream is shorter than its declared size (the file may be truncated)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes file = c.make();
    EXPECT_EQ(c.stream.empty() ? open_error(file) : stream_outcome(file, c.stream), c.want);
  }
}

// The same size field is read in two ways. Version 3 ignores its upper 32 bits, so garbage there
// leaves 5,000 bytes; version 4 counts them, and any nonzero upper half means at least 4 GiB,
// which the size limit rejects.
TEST(CompoundFile, HighHalfOfTheSizeCountsFromVersionFour) {
  cfb_fixture::Options v3;
  v3.size_high_garbage = true;
  EXPECT_EQ(stream_outcome(make_cfb({{"a", pattern(5000)}}, v3), "a"), "bytes 5000");
  cfb_fixture::Options v4 = v3;
  v4.major = 4;
  EXPECT_EQ(stream_outcome(make_cfb({{"a", pattern(5000)}}, v4), "a"),
            "the workbook stream is larger than 1 GiB");
}

// Either name is enough, as a stream or a storage, and directory names match in any case. Data
// that is no compound file is searched for the UTF-16 text instead, and that search is
// case-sensitive.
TEST(CompoundFile, EncryptedPackagesAreRecognised) {
  auto utf16 = [](const std::string& s) {
    // The filler keeps the text away from the start, so it has to be searched for, and keeps the
    // buffer from beginning with a compound-file signature.
    Bytes b(100, 'x');
    for (char c : s) b.push_back(static_cast<std::uint8_t>(c)), b.push_back(0);
    return b;
  };
  struct Case {
    const char* what;
    Bytes file;
    bool want;
  } cases[] = {
      {"both streams", make_cfb({{"EncryptionInfo", pattern(100)}, {"EncryptedPackage", pattern(9000)}}), true},
      {"a name in another case", make_cfb({{"eNcRyPtEdPaCkAgE", pattern(10)}}), true},
      {"a storage of that name", make_cfb({{"EncryptionInfo", {}, true}}), true},
      {"a name one letter off", make_cfb({{"EncryptionInfx", pattern(10)}, {"Workbook", pattern(10)}}), false},
      {"no compound file, but the UTF-16 text", utf16("EncryptionInfo"), true},
      {"no compound file, the text in another case", utf16("encryptioninfo"), false},
      {"empty", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(cfb::is_encrypted(c.file), c.want);
  }
}

// Turns a decryption result into one comparable string. The error text is kept except for a wrong
// password, and output that differs from the package gets its own wording, so a bad length or
// padding cannot pass as success.
std::string outcome(const crypto::Crypted<Bytes>& r, const Bytes& want) {
  if (auto* e = std::get_if<crypto::CryptoError>(&r)) {
    switch (e->kind) {
      case Kind::WrongPassword:
        return "wrong password";
      case Kind::Unsupported:
        return "unsupported: " + e->text;
      case Kind::Malformed:
        return "malformed: " + e->text;
    }
  }
  return std::get<Bytes>(r) == want ? "decrypted" : "decrypted to other bytes";
}

TEST(Decryption, StandardAndAgilePackagesOpenWithTheirPassword) {
  // 10001 is 4096 + 4096 + 1809, and 1809 is 113 AES blocks and one byte, so the padding after the
  // last byte has to be trimmed.
  const Bytes package = pattern(10001);  // three Agile segments, the last not whole blocks
  cfb_fixture::AgileOptions sha1;
  // The name declared in the file and the algorithm used for hashing are separate options and have
  // to be changed together to get a package that opens.
  sha1.hash = "SHA-1";
  sha1.h = crypto::Hash::Sha1;
  sha1.key_bits = 128;
  struct Case {
    const char* what;
    Bytes file;
    std::string password;
    std::string want;
  } cases[] = {
      {"Standard, AlgID 0x660E", cfb_fixture::standard_encrypt(package, "secret"), "secret", "decrypted"},
      {"Standard, AlgID 0", cfb_fixture::standard_encrypt(package, "secret", 128, 0), "secret", "decrypted"},
      {"Standard AES-256", cfb_fixture::standard_encrypt(package, "pässwörd", 256, 0x6610), "pässwörd", "decrypted"},
      {"Standard, wrong password", cfb_fixture::standard_encrypt(package, "secret"), "Secret", "wrong password"},
      {"Agile SHA-512", cfb_fixture::agile_encrypt(package, "secret"), "secret", "decrypted"},
      {"Agile SHA-1, AES-128", cfb_fixture::agile_encrypt(package, "secret", sha1), "secret", "decrypted"},
      {"Agile, empty password", cfb_fixture::agile_encrypt(package, ""), "", "decrypted"},
      {"Agile, wrong password", cfb_fixture::agile_encrypt(package, "secret"), "", "wrong password"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(cfb::is_encrypted(c.file));
    // This takes no password and must succeed for the wrong-password rows too: it judges the
    // scheme, not the key.
    EXPECT_TRUE(std::holds_alternative<crypto::Ok>(crypto::check_encryption(c.file)));
    EXPECT_EQ(outcome(crypto::decrypt(c.file, c.password), package), c.want);
  }
}

TEST(Decryption, SchemesWeCannotOpenAndDamageAreNamed) {
  const Bytes package = pattern(100);
  // Applies one change to otherwise default options, so each row differs from a working package in
  // just what it names.
  auto agile = [&](auto change) {
    cfb_fixture::AgileOptions o;
    change(o);
    return cfb_fixture::agile_encrypt(package, "pw", o);
  };
  // Wraps raw EncryptionInfo bytes and supplies an EncryptedPackage, so its absence cannot be the
  // error reported. The bytes start with two little-endian 16-bit numbers, major then minor: {9,
  // 0, 1, 0} is version 9.1, and {4, 0, 4} ends inside the minor number.
  auto info_only = [](Bytes info) { return make_cfb({{"EncryptionInfo", std::move(info)}, {"EncryptedPackage", pattern(40)}}); };
  struct Case {
    const char* what;
    Bytes file;
    std::string want;
  } cases[] = {
      {"spin count past the cap", agile([](auto& o) { o.declared_spin = 10000001; }),
       "malformed: a spin count of 10000001, more than the 10000000 allowed"},
      {"lower-case hash name", agile([](auto& o) { o.hash = "sha512"; }), "unsupported: sha512 hash"},
      {"certificate encryptor only",
       agile([](auto& o) {
         // With the password entry gone, the certificate entry is the sole key encryptor left, and
         // no password could open the file.
         o.password_encryptor = false;
         o.extra_encryptors = "<keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/certificate\"/>";
       }),
       "unsupported: certificate"},
      {"no EncryptedPackage", make_cfb({{"EncryptionInfo", pattern(40)}}),
       "malformed: no EncryptedPackage stream"},
      {"no EncryptionInfo", make_cfb({{"EncryptedPackage", pattern(40)}}),
       "unsupported: rights-management"},
      {"version 3.3", info_only({3, 0, 3, 0, 0, 0, 0, 0}), "unsupported: Extensible"},
      {"version 9.1", info_only({9, 0, 1, 0}), "unsupported: version 9.1"},
      {"three bytes", info_only({4, 0, 4}), "malformed: truncated EncryptionInfo"},
      {"RC4 flags", info_only({3, 0, 2, 0, 0x04, 0, 0, 0, 20, 0, 0, 0}), "unsupported: RC4"},
      {"no compound file", Bytes(700, 7), "malformed: damaged compound file: missing signature"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The password is deliberately not the one the Agile rows were made with. Their scheme errors
    // must therefore be found before the password is tried, or the outcome would read "wrong
    // password".
    EXPECT_EQ(outcome(crypto::decrypt(c.file, "not it"), package), c.want);
  }
  // The cap itself is allowed (checked without running ten million rounds).
  EXPECT_TRUE(std::holds_alternative<crypto::Ok>(
      crypto::check_encryption(agile([](auto& o) { o.declared_spin = crypto::kMaxSpinCount; }))));
}

// Whitespace and "=" are skipped wherever they stand, and padding may be missing: "QQ" carries 12
// bits, of which eight make "A" and four are dropped. The URL-safe characters "-" and "_" are
// errors, not skipped.
TEST(Decryption, LenientBase64) {
  struct Case {
    std::string text;
    std::string want;  // decoded bytes as text, or the error
  } cases[] = {
      {"QUJD", "ABC"},       {"QU JD\n", "ABC"},  {"QQ", "A"},       {"QQ==", "A"},
      {"Q=U=J=D", "ABC"},    {"", ""},            {"QU-D", "error"}, {"QU_D", "error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = crypto::base64(c.text);
    if (auto* e = std::get_if<crypto::CryptoError>(&r)) {
      EXPECT_EQ(c.want, "error");
      EXPECT_EQ(e->text, "invalid base64");
    } else {
      const Bytes& b = std::get<Bytes>(r);
      EXPECT_EQ(std::string(b.begin(), b.end()), c.want);
    }
  }
}

// msoffcrypto-tool, an independent reader, decrypts what the fixtures write: the fixtures
// (and so the tests above) follow the published format, not only this reader's reading of it.
TEST(Decryption, AnOutsideToolDecryptsTheFixtures) {
  if (std::system("command -v msoffcrypto-tool >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "msoffcrypto-tool is not installed";
  // The tool also checks that what it decrypted is a zip package.
  const Bytes package = test_package::zip({{"[Content_Types].xml", std::string(6000, 'c')},
                                          {"xl/workbook.xml", "<workbook/>"}});
  // The process id keeps test processes running at the same time out of each other's files.
  const std::string dir = "/tmp/cw-crypto-" + std::to_string(::getpid());
  std::system(("mkdir -p " + dir).c_str());
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {{"standard", cfb_fixture::standard_encrypt(package, "Secret1")},
               {"agile", cfb_fixture::agile_encrypt(package, "Secret1")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = dir + "/" + c.name + ".xlsx", out = dir + "/" + c.name + ".out";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the tool opens the file.
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(c.file.data()),
                                              static_cast<std::streamsize>(c.file.size()));
    // A failed assertion leaves the test here, before the directory is removed, so the input and
    // the tool's messages in "err" stay available.
    ASSERT_EQ(std::system(("msoffcrypto-tool -p Secret1 " + in + " " + out + " 2>" + dir + "/err").c_str()), 0);
    std::ifstream f(out, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    Bytes got((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, package);
  }
  std::system(("rm -rf " + dir).c_str());
}

}  // namespace cfb_crypto_test
