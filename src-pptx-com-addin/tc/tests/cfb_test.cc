#include <gtest/gtest.h>

#include "fixtures.h"
#include "plv_pptx_tc/cfb.h"

namespace cfb_test {

namespace c = plv_pptx_tc::cfb;
using tc_fixtures::cfb_of;
using tc_fixtures::put16;
using tc_fixtures::put32;

const std::vector<std::string> kXml{"think-cellXML"};

std::string pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

// The stream's bytes, or its error with a leading "!".
std::string read(const std::string& file, const std::vector<std::string>& path = kXml) {
  auto opened = c::Cfb::open(file);
  if (!opened.ok()) return "!" + opened.error();
  auto s = opened->stream(path);
  if (!s.ok()) return "!" + s.error();
  return s.value() ? *s.value() : "(none)";
}

TEST(CfbStream, MiniAndRegularStreamsOfEverySectorSize) {
  struct Case {
    unsigned shift;
    std::size_t size;
  } cases[] = {{9, 10}, {9, 4095}, {9, 4096}, {9, 70000}, {12, 4095}, {12, 9000}, {16, 200000}};
  for (const auto& k : cases) {
    const std::string data = pattern(k.size);
    const auto file = cfb_of({{"Other", "x"}, {"think-cellXML", data}}, k.shift);
    EXPECT_EQ(read(file.bytes), data) << k.shift << " " << k.size;
    EXPECT_EQ(read(file.bytes, {"THINK-CELLxml"}), data) << "names compare without letter case";
  }
}

TEST(CfbStream, WhereTheStreamLives) {
  // 4095 bytes under a cutoff of 4096 come from the mini stream: with the
  // mini FAT emptied the read names it.
  auto mini = cfb_of({{"think-cellXML", pattern(4095)}});
  put32(mini.bytes, mini.entry_at(0) + 120, 0);  // the root's mini stream gone
  EXPECT_EQ(read(mini.bytes), "!a mini sector is outside the mini stream");
  auto regular = cfb_of({{"think-cellXML", pattern(4096)}});
  put32(regular.bytes, regular.entry_at(0) + 120, 0);
  EXPECT_EQ(read(regular.bytes), pattern(4096));
}

TEST(CfbOpen, HeaderAndTableDamage) {
  const auto good = cfb_of({{"think-cellXML", "<root/>"}});
  auto with = [&](auto change) {
    std::string b = good.bytes;
    change(b);
    return b;
  };
  struct Case {
    std::string name, bytes, result;
  } cases[] = {
      {"good", good.bytes, "<root/>"},
      {"short", "\xD0\xCF\x11", "!not a compound file"},
      {"signature", with([](std::string& b) { b[0] = 'X'; }), "!not a compound file"},
      {"shift 6", with([](std::string& b) { put16(b, 30, 6); }), "!damaged compound file header"},
      {"shift 17", with([](std::string& b) { put16(b, 30, 17); }), "!damaged compound file header"},
      {"mini shift", with([](std::string& b) { put16(b, 32, 9); }),
       "!damaged compound file header"},
      {"cut header", good.bytes.substr(0, 59), "!truncated compound file header"},
      {"cut DIFAT start", good.bytes.substr(0, 70), "!truncated compound file header"},
      {"DIFAT outside", with([](std::string& b) { put32(b, 68, 0x00FFFFFF); }), "!damaged DIFAT"},
      {"FAT outside", with([](std::string& b) { put32(b, 76, 0x00FFFFFF); }), "!damaged FAT"},
      {"directory outside", with([](std::string& b) { put32(b, 48, 0x00FFFFFF); }),
       "!a sector chain points outside the file"},
      {"directory beyond FAT", with([&](std::string& b) { put32(b, good.fat_at(1), 0x00FFF000); }),
       "!a sector chain points outside the file"},
      {"no root", with([&](std::string& b) { b[good.entry_at(0) + 66] = 1; }),
       "!the compound file has no root entry"},
      {"self-pointing sector", with([&](std::string& b) { put32(b, good.fat_at(1), 1); }),
       "!a sector chain loops"},
      {"mini loop", with([&](std::string& b) { put32(b, (good.dir_sector + 2) * 512, 0); }),
       "!a mini sector chain loops"},
      {"mini not in table", with([&](std::string& b) { put32(b, good.entry_at(1) + 116, 5000); }),
       "!a mini sector is outside the mini stream"},
      {"no such stream", with([&](std::string& b) { b[good.entry_at(1)] = 'X'; }), "(none)"},
      {"storage, not stream", with([&](std::string& b) { b[good.entry_at(1) + 66] = 1; }),
       "(none)"},
  };
  for (const auto& k : cases) EXPECT_EQ(read(k.bytes), k.result) << k.name;
}

TEST(CfbOpen, DeclaredFatCountCutsTheList) {
  auto file = cfb_of({{"think-cellXML", "<root/>"}});
  put32(file.bytes, 76 + 4, 0x00FFFFFF);   // a second listed FAT sector, outside the file
  EXPECT_EQ(read(file.bytes), "<root/>");  // the header declares one FAT sector
  put32(file.bytes, 44, 2);
  EXPECT_EQ(read(file.bytes), "!damaged FAT");
}

TEST(CfbOpen, ALoopingDifatListsNoSectorTwice) {
  // One more sector, a DIFAT sector listing FAT sector 0 again and again and
  // pointing at itself, with a FAT count of four billion: read to its end it
  // would list eight million FAT sectors and a table of four gigabytes.
  auto file = cfb_of({{"think-cellXML", "<root/>"}});
  const auto difat = static_cast<std::uint32_t>(file.bytes.size() / 512 - 1);
  std::string sector(512, '\0');
  put32(sector, 508, difat);
  file.bytes += sector;
  put32(file.bytes, 68, difat);
  put32(file.bytes, 44, 0xFFFFFFFF);
  EXPECT_EQ(read(file.bytes), "<root/>");
}

TEST(CfbStream, ALoopInLargeSectorsEndsAfterOnePass) {
  // 64 KiB sectors, a 1 GiB size claim and a chain that points back to its
  // start: the loop is seen on the first repeat, with the read bounded by the
  // file.
  auto file = cfb_of({{"think-cellXML", pattern(300000)}}, 16);
  const std::uint32_t start = [&] {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k)
      v |= static_cast<std::uint32_t>(
               static_cast<unsigned char>(file.bytes[file.entry_at(1) + 116 + k]))
           << (8 * k);
    return v;
  }();
  put32(file.bytes, file.entry_at(1) + 120, 1u << 30);
  EXPECT_EQ(read(file.bytes).substr(0, 1), "a")
      << "a claim past the chain reads what the chain has";
  put32(file.bytes, file.fat_at(start + 4), start);
  EXPECT_EQ(read(file.bytes), "!a sector chain loops");
}

TEST(CfbStream, AStreamCutShortByTheFileEndsThere) {
  const std::string data = pattern(5000);
  auto file = cfb_of({{"think-cellXML", data}});
  const std::string cut = file.bytes.substr(0, file.bytes.size() - 300);
  const std::string got = read(cut);
  EXPECT_LT(got.size(), data.size());
  EXPECT_EQ(got, data.substr(0, got.size()));
}

TEST(CfbChildren, ACyclicSiblingTreeListsEachEntryOnce) {
  auto file = cfb_of({{"a", "1"}, {"b", "2"}, {"think-cellXML", "3"}});
  // Entry 3's right sibling points back at entry 1, and entry 2's left at itself.
  put32(file.bytes, file.entry_at(3) + 72, 1);
  put32(file.bytes, file.entry_at(2) + 68, 2);
  auto opened = c::Cfb::open(file.bytes);
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(c::Cfb::children(opened->entries(), 0), (std::vector<std::size_t>{1, 2, 3}));
  EXPECT_EQ(read(file.bytes), "3");
}

TEST(CfbDirEntry, NamesAndShortPieces) {
  std::string e(128, '\0');
  const std::u16string name = u"x\xD800y";  // an unpaired surrogate
  for (std::size_t i = 0; i < name.size(); ++i) put16(e, 2 * i, name[i]);
  put16(e, 64, 8);
  e[66] = 2;
  const c::DirEntry d = c::dir_entry(e);
  EXPECT_EQ(d.name, "x\xEF\xBF\xBDy");
  EXPECT_EQ(d.kind, 2);
  put16(e, 64, 200);  // past 64 bytes: the name field is used whole
  EXPECT_EQ(c::dir_entry(e).name.size(), 5u + 28u);
  const c::DirEntry cut = c::dir_entry(e.substr(0, 70));
  EXPECT_EQ(cut.right, c::kNone);
  EXPECT_EQ(cut.start, c::kFirstMarker);
  EXPECT_EQ(cut.size, 0u);
}

}  // namespace cfb_test
