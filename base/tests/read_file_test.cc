/*
 * Checks two bounded readers that return either the whole text or an error with an errno code and
 * a message. Both tests make a fresh folder under /tmp, put their cases in it, compare what each
 * read gives, and then remove by name what they made. The first covers the size bound, a missing
 * path and a folder; the second covers which kinds of path the stricter reader accepts.
 */
#include "plv_base/read_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

namespace {

TEST(ReadFile, WholeFilesUpToTheBound) {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array; dir may copy it
  // only after the call.
  char tmpl[] = "/tmp/plv-read-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl, file = dir + "/f";
  // The unnamed stream dies at the end of this statement, which flushes and closes the file before
  // it is read.
  std::ofstream(file, std::ios::binary) << std::string(70000, 'x');
  auto whole = plv_base::read_file(file, 70000);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole.value().size(), 70000u);
  // The bound is inclusive: 70000 bytes pass at 70000, and one less fails outright instead of
  // giving a shortened text.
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

// What is not a regular file is refused at once: a FIFO nobody writes to
// would otherwise hold the read forever. A link to a regular file is read.
TEST(ReadFile, OnlyRegularFilesWhenAsked) {
  char tmpl[] = "/tmp/plv-read-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  std::ofstream(dir + "/f", std::ios::binary) << "text";
  ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
  // A relative target is resolved from the link's own folder, so this reaches dir/f.
  ASSERT_EQ(::symlink("f", (dir + "/link").c_str()), 0);
  ASSERT_EQ(::symlink("none", (dir + "/dangling").c_str()), 0);
  // A folder is EINVAL here but EISDIR from read_file. The dangling link gives ENOENT because
  // links are followed to their target.
  const struct {
    std::string path;
    int code;  // 0: read
  } cases[] = {{dir + "/f", 0},        {dir + "/link", 0},          {dir + "/fifo", EINVAL},
               {dir, EINVAL},          {dir + "/dangling", ENOENT}, {"/dev/null", EINVAL},
               {dir + "/none", ENOENT}};
  for (const auto& c : cases) {
    auto r = plv_base::read_regular_file(c.path, 100);
    if (c.code == 0) {
      ASSERT_TRUE(r) << c.path << ": " << r.error().message;
      EXPECT_EQ(r.value(), "text");
    } else {
      ASSERT_FALSE(r) << c.path;
      EXPECT_EQ(r.error().code, c.code) << c.path;
      if (c.code == EINVAL) {
        EXPECT_EQ(r.error().message, "not a regular file");
      }
    }
  }
  auto over = plv_base::read_regular_file(dir + "/f", 3);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().code, EFBIG);
  // rmdir takes only an empty folder; unlink removes a link itself, not its target.
  for (const char* name : {"/f", "/fifo", "/link", "/dangling"}) ::unlink((dir + name).c_str());
  ::rmdir(tmpl);
}

}  // namespace
