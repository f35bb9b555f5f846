// The add-in package: the module compression, the compound file's tree,
// and whole packages built with the real zip and read back by python's
// olefile.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "helper_run.h"
#include "plv_json/json.h"
#include "plv_pptx_mac_helper/child.h"
#include "plv_pptx_mac_helper/ppam.h"

namespace {

namespace fs = std::filesystem;
namespace ppam = plv_pptx_mac_helper::ppam;

// Bytes are taken as unsigned, since a negative char such as 0xB0 shifted right by four would
// index before the digit table; here it gives d[11] and d[0], "B0".
std::string hex(std::string_view s) {
  static const char* d = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (!out.empty()) out += ' ';
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

TEST(PpamCompress, ContainersOfKnownTexts) {
  // After the 01 signature comes the little-endian chunk header 0xB003, whose low 12 bits are the
  // chunk's size less 3: 6 bytes, header included. Flag byte 02 marks the second token as a copy.
  // The copy token 0x0006 means go back 1 and copy 6 + 3 = 9 bytes, so one literal "a" and nine
  // copies make ten.
  EXPECT_EQ(hex(ppam::compress("aaaaaaaaaa")), "01 03 B0 02 61 06 00");
  EXPECT_EQ(hex(ppam::compress("")), "01");
  // Nothing repeats, so the flag byte is 00 and three literals follow: 2 + 1 + 3 = 6 bytes, again
  // header 0xB003.
  EXPECT_EQ(hex(ppam::compress("abc")), "01 03 B0 00 61 62 63");
  // 4,096 bytes are one chunk; one more byte a second chunk of one literal.
  const std::string full(4096, 'x');
  const std::string one = ppam::compress(full);
  const std::string two = ppam::compress(full + "y");
  // The first chunk must not change when more text follows it. The second starts its own header,
  // 0xB001 for 4 bytes: header, flag byte and the literal 0x79, "y".
  EXPECT_EQ(two.substr(0, one.size()), one);
  EXPECT_EQ(hex(two.substr(one.size())), "01 B0 00 79");
}

TEST(PpamCompoundFile, TheVbaTreeIsOrderedByLengthThenName) {
  // Six one-byte streams take a 64-byte mini sector each, 384 bytes in all, so one 512-byte sector
  // holds the mini stream. With the root and the VBA folder there are eight directory entries of
  // 128 bytes, which fill two sectors.
  const std::string file = ppam::write_cfb({{"PROJECT", "p"},
                                            {"PROJECTwm", "w"},
                                            {"VBA/_VBA_PROJECT", "v"},
                                            {"VBA/dir", "d"},
                                            {"VBA/Module1", "m"},
                                            {"VBA/Class1", "c"}});
  // Header, then mini stream, mini FAT, two directory sectors, one FAT sector.
  ASSERT_EQ(file.size(), 512u * 6);
  // Reads a little-endian number; going through unsigned char first keeps a byte of 0x80 or more
  // from spreading its sign over the higher bits.
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(file[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(file[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(file[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(file[at + 3])) << 24;
  };
  EXPECT_EQ(u32(44), 1u);           // FAT sectors
  EXPECT_EQ(u32(48), 2u);           // first directory sector
  EXPECT_EQ(u32(60), 1u);           // first mini FAT sector
  EXPECT_EQ(u32(76), 4u);           // DIFAT: the FAT is the last sector
  EXPECT_EQ(u32(80), 0xFFFFFFFFu);  // and only that one
  // Entries: 0 root, 1 PROJECT, 2 PROJECTwm, 3 VBA, 4 _VBA_PROJECT, 5 dir, 6 Module1, 7 Class1.
  auto entry = [&](std::uint32_t i, std::size_t field) {
    // Sector n starts at 512 * (n + 1) because the header takes the first 512 bytes, so directory
    // sector 2 begins at 1536.
    return u32(512 + 2 * 512 + i * 128 + field);
  };
  const std::size_t kLeft = 68, kRight = 72, kChild = 76;
  // Shorter names sort first: VBA, PROJECT, PROJECTwm under the root, and dir, Class1, Module1,
  // _VBA_PROJECT under VBA. Each level hangs from a middle name, so the root points to PROJECT
  // with VBA on its left, and VBA points to Module1.
  EXPECT_EQ(entry(0, kChild), 1u);
  EXPECT_EQ(entry(1, kLeft), 3u);
  EXPECT_EQ(entry(1, kRight), 2u);
  EXPECT_EQ(entry(3, kChild), 6u);
  EXPECT_EQ(entry(6, kLeft), 7u);
  EXPECT_EQ(entry(7, kLeft), 5u);
  EXPECT_EQ(entry(6, kRight), 4u);
}

// Builds a small source folder in a temporary directory of its own for each test: a zipped base
// package with an old VBA project in it, and the parts that ppam::make puts into the new one. The
// tests spoil these parts freely, as TearDown removes the whole directory.
class PpamMake : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must be a writable array: mkdtemp puts the chosen name into it in place.
    char tmpl[] = "/tmp/plv-ppam-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
    src = dir / "ppam";
    fs::create_directories(src / "base/ppt");
    fs::create_directories(src / "base/_rels");
    std::ofstream(src / "base/[Content_Types].xml") << "<Types/>";
    std::ofstream(src / "base/ppt/presentation.xml") << "<p/>";
    std::ofstream(src / "base/ppt/vbaProject.bin") << "old project";
    plv_pptx_mac_helper::child::Limits in_base;
    // Zipping "." from inside the base folder gives member names such as ppt/presentation.xml
    // without a leading folder, and -D leaves out entries for the folders. The member list checked
    // later depends on both.
    in_base.working_directory = (src / "base").string();
    auto zipped = plv_pptx_mac_helper::child::run(
        "/usr/bin/zip", {"-q", "-r", "-D", "-X", (src / "base.ppam").string(), "."}, "", in_base);
    ASSERT_TRUE(zipped && zipped.value().status == 0);
    put("Plotvane.bas",
        "Private Declare PtrSafe Function plvmac_attach Lib \"@DYLIB@\" () As Long\r\n");
    put("PROJECT", "ID=\"{0}\"\r\nModule=Module1\r\n");
    // The length is given because the bytes hold NULs; without it the string would end after the 7
    // bytes of "Module1" instead of 14.
    put("PROJECTwm", std::string("Module1\0M\0o\0\0\0", 14));
    put("dir.bin", std::string(300, 'd'));
    // Streams below 4,096 bytes go to the mini stream, so this one of 5,000 covers the other way
    // of storing them.
    put("Class1.bin", std::string(5000, 'c'));  // big enough for sectors of its own
  }
  void TearDown() override { fs::remove_all(dir); }
  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(src / name, std::ios::binary) << bytes;
  }
  plv_json::Value read_back(const fs::path& package) {
    auto r = plv_helper_test::run_program(
        "/usr/bin/python3",
        {(fs::path(plv_test_data_dir) / "ppam/read_vba.py").string(), package.string()}, nullptr);
    EXPECT_EQ(r.status, 0) << r.out;
    return plv_json::parse_or(r.out);
  }
  fs::path dir, src;
};

// Runs the package through olefile: the streams, their sizes, the tree and
// the module text as Office reads it.
TEST_F(PpamMake, ThePackageHoldsTheVbaStreamsAndTheModuleNamesTheLibrary) {
  const fs::path out = dir / "store/Plotvane.ppam";
  fs::create_directories(out.parent_path());
  auto made = ppam::make(src, "/Users/me/Library/Containers/x/plvmac.dylib", out);
  ASSERT_TRUE(made) << made.error();
  const plv_json::Value got = read_back(out);
  EXPECT_EQ(got["members"],
            plv_json::must_parse(
                R"(["[Content_Types].xml","ppt/presentation.xml","ppt/vbaProject.bin"])"));
  // Module1's size is copied from the result because it depends on the compression; the others are
  // fixed, such as PROJECT with 10 + 16 = 26 bytes. Comparing the whole object also shows that
  // there are no further streams.
  EXPECT_EQ(got["streams"], plv_json::must_parse(R"({"PROJECT":26,"PROJECTwm":14,"VBA/Class1":5000,
              "VBA/Module1":)" + std::to_string(got["streams"]["VBA/Module1"].get<int>()) +
                                                 R"(,"VBA/_VBA_PROJECT":7,"VBA/dir":300})"));
  EXPECT_EQ(got["vba_project"], "cc61ffff000000");
  EXPECT_EQ(got["module"],
            "Attribute VB_Name = \"Module1\"\nPrivate Declare PtrSafe Function plvmac_attach Lib "
            "\"/Users/me/Library/Containers/x/plvmac.dylib\" () As Long\n");
  EXPECT_EQ(got["root_child"], 1);
  EXPECT_FALSE(fs::exists(dir / "store/Plotvane.work"));
  EXPECT_FALSE(fs::exists(dir / "store/Plotvane.ppam.tmp"));

  // LF line ends give the same package contents.
  put("Plotvane.bas",
      "Private Declare PtrSafe Function plvmac_attach Lib \"@DYLIB@\" () As Long\n");
  const fs::path lf = dir / "store/lf.ppam";
  ASSERT_TRUE(ppam::make(src, "/Users/me/Library/Containers/x/plvmac.dylib", lf));
  // This covers the stream sizes too, so the compressed module has the same length for both line
  // ends.
  EXPECT_EQ(read_back(lf), got);
}

TEST_F(PpamMake, FailuresLeaveThePackageThatWasThere) {
  const fs::path out = dir / "Plotvane.ppam";
  std::ofstream(out) << "earlier package";
  const struct {
    std::string library;
    std::function<void()> spoil;
    std::string error;
  } cases[] = {
      {"/Users/J\xC3\xB6rg/plvmac.dylib", [] {}, "the module is not ASCII"},
      {"/l", [&] { fs::remove(src / "dir.bin"); }, "dir.bin: No such file or directory"},
      {"/l",
       [&] {
         // Puts back the part the case before removed, so that base.ppam is the only thing
         // missing.
         put("dir.bin", "d");
         fs::remove(src / "base.ppam");
       },
       "base.ppam: No such file or directory"},
      {"/l", [&] { put("base.ppam", "not a zip"); },
       "zip could not put the VBA project into the package"},
      // A part that is a link is not followed: the file it names (one only its owner may
      // read) never reaches the package.
      {"/l",
       [&] {
         // The test's own user may read this file, so the error has to come from the link itself
         // and not from a failed open.
         std::ofstream(dir / "secret") << "the first lines of a private file";
         fs::permissions(dir / "secret", fs::perms(0600));
         fs::remove(src / "Class1.bin");
         fs::create_symlink(dir / "secret", src / "Class1.bin");
       },
       "Class1.bin: a link, not a file"},
      {"/l",
       [&] {
         // The link of the case before must go first, as mkfifo fails on a name that exists. A
         // plain blocking open of a FIFO without a writer would hang here instead of failing.
         fs::remove(src / "Class1.bin");
         ::mkfifo((src / "Class1.bin").c_str(), 0600);
       },
       "Class1.bin: not a regular file"},
      {"/l",
       [&] {
         fs::rename(src, dir / "elsewhere");
         fs::create_symlink(dir / "elsewhere", src);
       },
       "ppam: not a folder of its own"},
  };
  // The cases run in order on one source folder, and what a case spoils stays spoilt unless a
  // later one mends it. The link in Class1.bin, for example, is reported while base.ppam is still
  // no zip, so the parts are checked before zip gets to run.
  for (const auto& c : cases) {
    c.spoil();
    auto r = ppam::make(src, c.library, out);
    ASSERT_FALSE(r) << c.error;
    EXPECT_EQ(r.error(), c.error);
    std::ifstream in(out);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "earlier package");
    EXPECT_FALSE(fs::exists(dir / "Plotvane.ppam.tmp"));
  }
}

}  // namespace
