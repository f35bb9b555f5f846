#include "plv_base/read_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

namespace {

TEST(ReadFile, WholeFilesUpToTheBound) {
  char tmpl[] = "/tmp/plv-read-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl, file = dir + "/f";
  std::ofstream(file, std::ios::binary) << std::string(70000, 'x');
  auto whole = plv_base::read_file(file, 70000);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole.value().size(), 70000u);
  auto over = plv_base::read_file(file, 69999);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().code, EFBIG);
  EXPECT_EQ(over.error().message, "larger than 69999 bytes");
  auto missing = plv_base::read_file(dir + "/none", 10);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, ENOENT);
  auto folder = plv_base::read_file(dir, 10);
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().code, EISDIR);
  ::unlink(file.c_str());
  ::rmdir(tmpl);
}

}  // namespace
