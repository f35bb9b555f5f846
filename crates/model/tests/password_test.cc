#include "cellwright_model/password.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cellwright_model/b64.h"

namespace cellwright_model::password {
namespace password_test {

std::vector<std::uint8_t> salt16() {
  std::vector<std::uint8_t> s(16);
  for (int i = 0; i < 16; ++i) s[i] = static_cast<std::uint8_t>(i);
  return s;
}

TEST(LegacyHash, KnownValues) {
  struct Case {
    std::string password;
    std::uint16_t hash;
  };
  const Case cases[] = {
      {"", 0xCE4B},
      {"password", 0x83AF},  // the value Excel writes for this password
      {"\xC4\x80", 0xCE48},  // U+0100: low byte 0, so the high byte 1 is used
  };
  for (const auto& c : cases) EXPECT_EQ(legacy_hash(c.password), c.hash) << c.password;
}

TEST(LegacyHash, WideCharactersUseOneByteOfEachUnit) {
  // U+0142 has the low byte 0x42 ("B"); U+0100 has low byte 0 and high byte 1.
  EXPECT_EQ(legacy_hash("\xC5\x82"), legacy_hash("B"));
  EXPECT_EQ(legacy_hash("a\xC4\x80z"), legacy_hash("a\x01z"));
  // A character above U+FFFF is two units: the count and both bytes change the hash.
  EXPECT_EQ(legacy_hash("\xF0\x9F\x98\x80"), legacy_hash("=\xC3\x9E"));  // D83D DE00 -> 3D, DE
  EXPECT_NE(legacy_hash("ab"), legacy_hash("ba"));
}

// Expected digests were computed with a separate SHA-2 implementation.
TEST(Iterated, KnownDigests) {
  struct Case {
    std::string password;
    std::uint32_t spin;
    Sha algo;
    std::string b64;
  };
  const Case cases[] = {
      {"", 0, Sha::Sha512,
       "2qKVvu1OLulMJAFbVq9ia08h759E8rPUD8QckJAKa/G0hnxDxXzaVNG2/Uhps/I87V4Lo8BdCxaA307H0HYkAw=="},
      {"abc", 0, Sha::Sha512,
       "w8cfuuZdJC6ZBFebB3IqB68DP4/pwV2oRBZKljy3++mStn84rzMdjKDiw3gGBBYZnbPiMdtX7Pw23DfPBM/rNg=="},
      {"abc", 1, Sha::Sha512,
       "mp/PSGZ8RNlC+0EBEbnJOe+9wA/jTysUly1FpY9/+EKx278kUhkkOGzY3U+LvLDLWe1bSoxWpWaehCJmhiTEuw=="},
      {"Secret\xC3\xA9", 1000, Sha::Sha512,
       "xcdJQcytJ+09TaK/W2QwiLLdP7MBffSzAdJZNeM7wgCCXkfdRbV2RHMr1gzgnSpD1f6usawzzlStpPtzECMPvw=="},
      {"abc", 5, Sha::Sha256, "3mTyOYGinhRcAlIum+iEGubcm/wZsJ48hZl0ETrk8Ms="},
      {"abc", 5, Sha::Sha384, "JPQ2pNwrNa6uIePGxxBl17lW4S9Zm79gZGk9iEZR2hrpZxc6soELyFBlW9D8WOfI"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(b64::encode(iterated(c.password, salt16(), c.spin, c.algo)), c.b64) << c.password << " " << c.spin;
  }
}

TEST(Iterated, NewSha512UsesTheFixedRoundsAndSurrogatePairs) {
  const auto h = PasswordHash::new_sha512("p\xC3\xA4sswo\xCC\x88rd\xF0\x9F\x98\x80", salt16());
  const auto& it = std::get<Iterated>(h.form);
  EXPECT_EQ(it.algorithm, "SHA-512");
  EXPECT_EQ(it.spin_count, 100000u);
  EXPECT_EQ(it.salt, b64::encode(salt16()));
  // The precomposed spelling was hashed with 100000 rounds elsewhere; the decomposed one is a
  // different text and must give a different digest.
  const auto precomposed = PasswordHash::new_sha512("p\xC3\xA4ssw\xC3\xB6rd\xF0\x9F\x98\x80", salt16());
  EXPECT_EQ(std::get<Iterated>(precomposed.form).hash,
            "Lvs/iti0v6om0MxbplRaP3BuUvSJlesd83oAOaX7umWZQcBzaA//UrwlCjyw1qkyzX/QI3L52cj73JZrpV5HKw==");
  EXPECT_NE(std::get<Iterated>(precomposed.form).hash, it.hash);
  // Same password and salt: same hash.
  EXPECT_EQ(PasswordHash::new_sha512("x", salt16()), PasswordHash::new_sha512("x", salt16()));
}

TEST(SaltFrom, FirstSixteenBytesOfSha512) {
  const auto s = salt_from(std::string_view("seed-1"));
  EXPECT_EQ(s.size(), 16u);
  EXPECT_EQ(b64::encode(s), "Tldb9/Z1NfhOXIQv6mNqJA==");
  EXPECT_NE(salt_from(std::string_view("seed-2")), s);
}

Iterated stored(std::string algo, std::string hash, std::string salt, std::uint32_t spin) {
  return Iterated{std::move(algo), std::move(hash), std::move(salt), spin};
}

TEST(Verify, LegacyAndNewHashes) {
  const PasswordHash legacy{Legacy{0x83AF}};
  EXPECT_EQ(legacy.verify("password"), Verdict(true));
  EXPECT_EQ(legacy.verify("Password"), Verdict(false));

  const auto made = PasswordHash::new_sha512("open sesame", salt_from(std::string_view("k")));
  EXPECT_EQ(made.verify("open sesame"), Verdict(true));
  EXPECT_EQ(made.verify("open sesame "), Verdict(false));
  EXPECT_EQ(made.verify(""), Verdict(false));
}

TEST(Verify, StoredFormsAndMessages) {
  const std::string salt = b64::encode(salt16());
  const std::string abc5_256 = "3mTyOYGinhRcAlIum+iEGubcm/wZsJ48hZl0ETrk8Ms=";
  const std::string abc1_512 =
      "mp/PSGZ8RNlC+0EBEbnJOe+9wA/jTysUly1FpY9/+EKx278kUhkkOGzY3U+LvLDLWe1bSoxWpWaehCJmhiTEuw==";
  const std::string damaged = "the stored password hash is damaged";
  struct Case {
    Iterated hash;
    std::string password;
    Verdict expected;
  };
  const Case cases[] = {
      {stored("SHA-512", abc1_512, salt, 1), "abc", true},
      {stored("sha_512", abc1_512, salt, 1), "abc", true},
      {stored("Sha-512", abc1_512, salt, 1), "abc", true},
      {stored("sha-256", abc5_256, salt, 5), "abc", true},
      {stored("SHA-256", abc5_256, salt, 5), "abd", false},
      // Base64 with line breaks and spaces inside still decodes.
      {stored("SHA-256", "3mTyOYGinhRc\r\nAlIum+iEGubcm/wZsJ48hZl0ETrk8Ms", " " + salt + "\n", 5), "abc", true},
      {stored("sha512", abc1_512, salt, 1), "abc", std::string("passwords hashed with sha512 aren't supported")},
      {stored("MD5", abc1_512, salt, 1), "abc", std::string("passwords hashed with MD5 aren't supported")},
      {stored("", abc1_512, salt, 1), "abc", damaged},
      {stored("SHA-512", abc1_512, "AAEC*wQF", 1), "abc", damaged},
      {stored("SHA-512", "not base64!", salt, 1), "abc", damaged},
      // The count is refused before anything is decoded or named.
      {stored("MD5", "!!", "!!", 10000001), "abc",
       std::string("the password uses a spin count of 10000001, more than the 10000000 allowed")},
      {stored("SHA-512", abc1_512, salt, 4294967295u), "abc",
       std::string("the password uses a spin count of 4294967295, more than the 10000000 allowed")},
      // Exactly the limit passes the count check and meets the later ones.
      {stored("MD5", abc1_512, salt, 10000000), "abc", std::string("passwords hashed with MD5 aren't supported")},
      {stored("SHA-512", abc5_256, salt, 10000000), "abc", false},
      // A SHA-512 digest under a SHA-256 name, or a cut digest, never matches.
      {stored("SHA-256", abc1_512, salt, 1), "abc", false},
      {stored("SHA-512", abc5_256, salt, 5), "abc", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PasswordHash{c.hash}.verify(c.password), c.expected) << c.hash.algorithm << " " << c.hash.salt;
  }
}

TEST(Verify, HugeAndMalformedPasswordsDoNotCrash) {
  const std::string huge(4 << 20, 'x');
  const std::string garbage = "\xFF\xFE\xC0\x80\xED\xA0\x80\xF5";
  const auto h = PasswordHash::new_sha512(garbage, salt16());
  EXPECT_EQ(h.verify(garbage), Verdict(true));
  EXPECT_EQ(h.verify(huge), Verdict(false));
  EXPECT_EQ(PasswordHash{Legacy{legacy_hash(huge)}}.verify(huge), Verdict(true));
}

}  // namespace
}  // namespace cellwright_model::password
