/*
 * Pins the FNV-1a hashes and their hex forms to known values.
 */
#include <gtest/gtest.h>

#include "plv_base/hash.h"

namespace {

TEST(Hash, Fnv1aKnownValues) {
  using namespace plv_base::hash;
  EXPECT_EQ(fnv1a64(""), kFnv64Basis);
  EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(fnv1a32("a"), 0xe40c292cu);
  // The second argument carries a running hash, so text hashed in pieces matches the whole.
  EXPECT_EQ(fnv1a64("bc", fnv1a64("a")), fnv1a64("abc"));
  EXPECT_EQ(fnv1a64_byte(kFnv64Basis, 'a'), fnv1a64("a"));
  EXPECT_EQ(fnv1a32_byte(kFnv32Basis, 'a'), fnv1a32("a"));
  EXPECT_EQ(hex64(0xaf63dc4c8601ec8cull), "af63dc4c8601ec8c");
  EXPECT_EQ(hex64(1), "0000000000000001");
  EXPECT_EQ(hex32(0xe40c292cu), "e40c292c");
  // Compiles only while fnv1a64 stays usable in constant expressions.
  static_assert(fnv1a64("") == kFnv64Basis);
}

}  // namespace
