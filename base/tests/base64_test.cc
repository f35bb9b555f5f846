/*
 * Checks encoding and decoding against fixed pairs in both directions, then feeds the decoder
 * irregular text that it must either tolerate or refuse with nullopt.
 */
#include "plv_base/base64.h"

#include <gtest/gtest.h>

namespace plv_base::base64 {
namespace base64_test {

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Base64, Rfc4648Vectors) {
  // The last plain text has an explicit length because a bare literal would end at its zero byte;
  // bits 111111 111111 111000 000000 give "//4A".
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
      {std::string("\xFF\xFE\x00", 3), "//4A"},
  };
  for (const auto& [plain, text] : cases) {
    EXPECT_EQ(encode(plain), text);
    EXPECT_EQ(decode(text), bytes(plain)) << text;
  }
}

TEST(Base64, DecodeSkipsAndRejects) {
  struct Case {
    std::string text;
    // nullopt means the whole text is refused, even after valid groups.
    std::optional<std::vector<std::uint8_t>> want;
  };
  const Case cases[] = {
      {" Zm9v\r\nYmFy\t", bytes("foobar")},
      {"Zm=9v", bytes("foo")},
      {"Zg", bytes("f")},            // missing padding is fine
      {"Zm9vY", bytes("foo")},       // six leftover bits are dropped
      {"\fZ\nm\r8 =", bytes("fo")},
      {"Zm9v!", std::nullopt},
      {"Zm9v-_", std::nullopt},      // the URL alphabet is not this one
      {"\xC3\xA9", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.text), c.want) << c.text;
}

}  // namespace
}  // namespace plv_base::base64
