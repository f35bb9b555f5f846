// The release archive read by the helper itself: archives made by python's
// tarfile and by GNU tar, spoilt in each way an attacker with the signing key
// would spoil them, are refused with nothing written into the unpacking
// folder or beside it; a good one unpacks to exactly its files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "helper_run.h"
#include "plv_pptx_mac_helper/update/archive.h"

namespace update_archive_test {

namespace fs = std::filesystem;
namespace archive = plv_pptx_mac_helper::update::archive;
using archive::Header;
using archive::Type;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every name under `dir`, links not followed, with "/" after folders and "@" after links.
std::vector<std::string> tree(const fs::path& dir) {
  std::vector<std::string> out;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string rel = it->path().lexically_relative(dir).string();
    out.push_back(rel + (it->is_symlink() ? "@" : it->is_directory() ? "/" : ""));
  }
  std::sort(out.begin(), out.end());
  return out;
}

struct ReleaseArchive : ::testing::Test {
  void SetUp() override {
    char tmpl[] = "/tmp/plv-archive-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    release = root / "release";
    fs::create_directories(release / "ppam/base");
    std::ofstream(release / "VERSION") << "2.0.0\n";
    std::ofstream(release / "plv-pptx-mac-helper") << "the program";
    fs::permissions(release / "plv-pptx-mac-helper", fs::perms(0755));
    std::ofstream(release / "ppam/Class1.bin") << "Class1";
    std::ofstream(release / "ppam/base/presentation.xml") << "<p/>";
    std::ofstream(root / "secret") << "a file only its owner may read\n";
    fs::permissions(root / "secret", fs::perms(0600));
    // Where the archive unpacks, two folders down, as the helper's download folder lies.
    into = root / "home/download/unpacked";
    fs::create_directories(into);
  }
  void TearDown() override { fs::remove_all(root); }
  // The archive of the release spoilt as `kind` says.
  std::string made(const std::string& kind, const std::string& arg = "") {
    const fs::path out = root / (kind + ".tar.gz");
    auto ran = plv_helper_test::run_helper_program(
        {"/usr/bin/python3", (fs::path(plv_test_data_dir) / "update/hostile_archive.py").string(),
         kind, release.string(), out.string(), arg});
    EXPECT_EQ(ran.status, 0) << kind << ": " << ran.out;
    return slurp(out);
  }
  fs::path root, release, into;
};

TEST_F(ReleaseArchive, AGoodArchiveUnpacksToExactlyItsFiles) {
  const std::string good = made("good");
  ASSERT_TRUE(archive::unpack(good, into, archive::bounds_for(good.size())));
  EXPECT_EQ(tree(into),
            (std::vector<std::string>{"VERSION", "plv-pptx-mac-helper", "ppam/", "ppam/Class1.bin",
                                      "ppam/base/", "ppam/base/presentation.xml"}));
  EXPECT_EQ(slurp(into / "ppam/Class1.bin"), "Class1");
  struct stat st {};
  ASSERT_EQ(::stat((into / "plv-pptx-mac-helper").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  // The decompressed stream and the count of members have bounds of their own.
  auto tight = archive::list(good, {1u << 20, 1u << 20, 1024, 100});
  ASSERT_FALSE(tight);
  EXPECT_EQ(tight.error(), "it unpacks to over 1024 bytes");
  auto few = archive::list(good, {1u << 20, 1u << 20, 1u << 20, 3});
  ASSERT_FALSE(few);
  EXPECT_EQ(few.error(), "it has over 3 members");
  // Into a folder where a link already stands at one of its names, that name is never
  // written through: the file the link names keeps its bytes.
  const fs::path other = root / "other";
  fs::create_directories(other / "ppam");
  fs::create_symlink(root / "secret", other / "ppam/Class1.bin");
  auto over = archive::unpack(good, other, archive::bounds_for(good.size()));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), "\"ppam/Class1.bin\": File exists");
  EXPECT_EQ(slurp(root / "secret"), "a file only its owner may read\n");
  // Nor is a folder entered through a link standing at its name.
  fs::remove_all(other);
  fs::create_directories(other);
  fs::create_symlink(root / "home", other / "ppam");
  const auto home = tree(root / "home");
  over = archive::unpack(good, other, archive::bounds_for(good.size()));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), "\"ppam\": " + std::string(std::strerror(ENOTDIR)));
  EXPECT_EQ(tree(root / "home"), home);
}

// Each is refused while the archive is listed, before the first byte is written: the
// unpacking folder stays empty, and nothing appears outside it.
TEST_F(ReleaseArchive, HostileArchivesAreRefusedBeforeAnythingIsWritten) {
  const std::string climb = "./ppam/../../../escaped";
  const std::string absolute = (root / "absolute-escaped").string();
  struct Case {
    std::string kind, arg, refusal;
  } cases[] = {
      {"ppam-link", (root / "secret").string(),
       "its member \"./ppam/Class1.bin\" is a link; release files are never links"},
      {"dotdot", climb, "its member \"" + climb + "\" goes up out of the release with \"..\""},
      {"absolute", absolute, "its member \"" + absolute + "\" has an absolute path"},
      {"hardlink", (root / "secret").string(),
       "its member \"./ppam/Class1.bin\" is a hard link; release files are never links"},
      {"device", "", "its member \"./ppam/null\" is a device"},
      {"sparse", "", "its member \"./big.bin\" is larger than 67108864 bytes"},
      {"bomb", "", "its member \"./filler-0\" is larger than 67108864 bytes"},
      {"bomb-many", "", "its files hold over 67108864 bytes together"},
  };
  for (const auto& c : cases) {
    const std::string bytes = made(c.kind, c.arg);
    ASSERT_FALSE(bytes.empty()) << c.kind;
    const auto bounds = archive::bounds_for(bytes.size());
    auto listed = archive::list(bytes, bounds);
    ASSERT_FALSE(listed) << c.kind;
    EXPECT_EQ(listed.error(), c.refusal) << c.kind;
    auto unpacked = archive::unpack(bytes, into, bounds);
    ASSERT_FALSE(unpacked) << c.kind;
    EXPECT_EQ(unpacked.error(), c.refusal) << c.kind;
    EXPECT_TRUE(fs::is_empty(into)) << c.kind;
    EXPECT_EQ(tree(root / "home"), (std::vector<std::string>{"download/", "download/unpacked/"}))
        << c.kind;
    EXPECT_FALSE(fs::exists(root / "escaped")) << c.kind;
    EXPECT_FALSE(fs::exists(absolute)) << c.kind;
    EXPECT_EQ(slurp(root / "secret"), "a file only its owner may read\n") << c.kind;
  }
}

TEST(ArchiveBounds, FollowTheArchivesSize) {
  const std::uint64_t mib = 1u << 20;
  const struct {
    std::uint64_t archive, total, each;
  } cases[] = {
      {0, 64 * mib, 64 * mib},
      {3 * mib, 64 * mib, 64 * mib},
      {20 * mib, 320 * mib, 320 * mib},
      {100 * mib, 1600 * mib, 1024 * mib},
      {200 * mib, 2048 * mib, 1024 * mib},
      {~std::uint64_t{0}, 2048 * mib, 1024 * mib},
  };
  for (const auto& c : cases) {
    const auto b = archive::bounds_for(c.archive);
    EXPECT_EQ(b.total, c.total) << c.archive;
    EXPECT_EQ(b.each, c.each) << c.archive;
    EXPECT_EQ(b.members, 4096u);
    EXPECT_GT(b.stream, b.total);
  }
}

TEST(ArchiveMember, ChecksTypeNameAndSize) {
  const archive::Bounds bounds{100, 1000, 5000, 10};
  const struct {
    Header header;
    std::string refusal;  // empty: accepted
    std::vector<std::string> names;
  } cases[] = {
      {{"./VERSION", Type::File, 6}, "", {"VERSION"}},
      {{"ppam//Class1.bin", Type::File, 100}, "", {"ppam", "Class1.bin"}},
      {{"./", Type::Folder, 0}, "", {}},
      {{"./ppam/./base/", Type::Folder, 0}, "", {"ppam", "base"}},
      {{"a..b/..c", Type::File, 0}, "", {"a..b", "..c"}},
      {{"./x", Type::File, 101}, "its member \"./x\" is larger than 100 bytes", {}},
      {{"./x", Type::File, -1}, "its member \"./x\" has a negative size", {}},
      {{"./x", Type::Link, 0}, "its member \"./x\" is a link; release files are never links", {}},
      {{"./x", Type::HardLink, 0},
       "its member \"./x\" is a hard link; release files are never links",
       {}},
      {{"./x", Type::Device, 0}, "its member \"./x\" is a device", {}},
      {{"./x", Type::Other, 0}, "its member \"./x\" is neither a file nor a folder", {}},
      {{"/etc/passwd", Type::File, 1}, "its member \"/etc/passwd\" has an absolute path", {}},
      {{"a/../../b", Type::File, 1},
       "its member \"a/../../b\" goes up out of the release with \"..\"",
       {}},
      {{"..", Type::Folder, 0}, "its member \"..\" goes up out of the release with \"..\"", {}},
      {{"./", Type::File, 0}, "its member \"./\" is a file without a name", {}},
      {{"", Type::File, 0}, "a member has no name", {}},
      {{"a\xff", Type::File, 0}, "its member \"a\xEF\xBF\xBD\" has a name that is not UTF-8", {}},
      {{"./s", Type::File, 10, true}, "its member \"./s\" is a sparse file", {}},
  };
  for (const auto& c : cases) {
    auto m = archive::check_member(c.header, bounds);
    if (c.refusal.empty()) {
      ASSERT_TRUE(m) << c.header.path << ": " << m.error();
      EXPECT_EQ(m->names, c.names) << c.header.path;
    } else {
      ASSERT_FALSE(m) << c.header.path;
      EXPECT_EQ(m.error(), c.refusal) << c.header.path;
    }
  }
  const std::string deep = [] {
    std::string p;
    for (int i = 0; i < 33; ++i) p += "d/";
    return p + "f";
  }();
  EXPECT_EQ(archive::check_member({deep, Type::File, 0}, bounds).error(),
            "its member \"" + deep + "\" lies over 32 folders deep");
  EXPECT_FALSE(archive::check_member({std::string(1025, 'n'), Type::File, 0}, bounds));
  // Not an archive at all, and an archive cut short.
  EXPECT_FALSE(archive::list("not an archive", bounds));
}

}  // namespace update_archive_test
