#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cellwright_xlsx/package.h"
#include "package/parallel.h"
#include "package/read_ahead.h"
#include "test_package.h"

namespace package_test {

using namespace cellwright_xlsx::package;
using test_package::zip;

TEST(PackageNames, ResolveNormalizeSplit) {
  struct Case {
    const char *base, *target, *want;
  } cases[] = {
      {"xl", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
      {"xl/worksheets", "../drawings/drawing1.xml", "xl/drawings/drawing1.xml"},
      {"xl/worksheets", "/xl/styles.xml", "xl/styles.xml"},
      {"xl", "../../../a.xml", "a.xml"},
      {"xl/drawings", "../media/image1.png#x", "xl/media/image1.png"},
      {"xl", ".\\a\\.\\b.xml", "xl/a/b.xml"},
      {"", "xl/workbook.xml", "xl/workbook.xml"},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve(c.base, c.target), c.want) << c.target;
  EXPECT_EQ(normalize("/XL\\Worksheets\\Sheet1.xml"), "xl/worksheets/sheet1.xml");
  EXPECT_EQ(split_dir("/xl/workbook.xml"),
            std::make_pair(std::string("xl"), std::string("workbook.xml")));
  EXPECT_EQ(split_dir("a.xml"), std::make_pair(std::string(), std::string("a.xml")));
}

TEST(PackageRead, CaseInsensitiveLookupFirstDuplicateWins) {
  Bytes b = zip({{"XL/Workbook.xml", "<first/>"}, {"xl/workbook.xml", "<second/>"}});
  auto p = Package::open(b);
  ASSERT_TRUE(p.ok()) << p.error().display();
  EXPECT_TRUE(p->has("xl/WORKBOOK.xml"));
  auto t = p->read_xml("/xl\\workbook.xml");
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(t->has_value());
  EXPECT_EQ((*t)->name, "first");
  auto none = p->read_limited("missing.xml", 100);
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->has_value());
}

TEST(PackageRead, Relationships) {
  std::string rel =
      "<Relationships><Relationship Id=\"a\" Type=\"http://x/y/worksheet\" "
      "Target=\"worksheets/s.xml\"/>"
      "<Relationship Id=\"b\" Type=\"hyperlink\" Target=\"http://e.com/#x\" "
      "TargetMode=\"EXTERNAL\"/>"
      "<Relationship Type=\"t\" Target=\"no-id\"/><Relationship Id=\"c\" Type=\"t\"/>"
      "<Relationship Id=\"d\" Target=\"../media/image1.png#x\"/></Relationships>";
  Bytes b = zip({{"xl/_rels/workbook.xml.rels", rel},
                 {"xl/drawings/_rels/drawing1.xml.rels", rel},
                 {"_rels/.rels", "garbage <<<"}});
  auto p = Package::open(b);
  ASSERT_TRUE(p.ok());
  auto r = p->rels("xl/workbook.xml");
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r->size(), 3u);
  EXPECT_EQ((*r)[0], (Rel{"a", "worksheet", "xl/worksheets/s.xml", false}));
  EXPECT_EQ((*r)[1], (Rel{"b", "hyperlink", "http://e.com/#x", true}));
  EXPECT_EQ((*r)[2].type, "");
  auto d = p->rels("xl/drawings/drawing1.xml");
  ASSERT_TRUE(d.ok());
  EXPECT_EQ((*d)[2].target, "xl/media/image1.png");
  auto pkg = p->rels("");
  ASSERT_TRUE(pkg.ok());
  EXPECT_TRUE(pkg->empty());
}

TEST(PackageRead, XmlErrorsNameThePart) {
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<a>";
  Bytes b = zip({{"xl/workbook.xml", deep}});
  auto p = Package::open(b);
  ASSERT_TRUE(p.ok());
  auto t = p->read_xml("xl/workbook.xml");
  ASSERT_FALSE(t.ok());
  EXPECT_EQ(t.error().display(),
            "the file contains invalid XML: xl/workbook.xml: XML nested too deeply");
}

TEST(PackageRead, NotAZip) {
  std::string junk = "this is not a zip archive at all";
  auto p = Package::open(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size()));
  ASSERT_FALSE(p.ok());
  EXPECT_EQ(p.error().kind(), cellwright_xlsx::IoError::Kind::Zip);
  EXPECT_EQ(p.error().display().rfind("the file is not a valid zip package: ", 0), 0u);
}

TEST(PackageRead, DeclaredSizeCheckedBeforeInflating) {
  std::string big(2000, 'x');
  Bytes b = zip({{"a.xml", big}});
  auto p = Package::open(b);
  ASSERT_TRUE(p.ok());
  auto r = p->read_limited("a.xml", 1000);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().display(), "the file is too large: a.xml expands to 2000 bytes");
  auto ok = p->read_limited("a.xml", 2000);
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ((*ok)->size(), 2000u);
  EXPECT_EQ(p->bytes_read(), 2000u);
}

// A central directory and local header that understate the entry's size.
Bytes understated(const std::string& data, std::uint32_t claimed) {
  Bytes b = zip({{"a.xml", data}});
  auto patch = [&](std::size_t at) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(claimed >> (8 * k));
  };
  patch(22);  // local header: uncompressed size
  for (std::size_t i = 0; i + 4 < b.size(); ++i)
    if (b[i] == 0x50 && b[i + 1] == 0x4B && b[i + 2] == 0x01 && b[i + 3] == 0x02) patch(i + 24);
  return b;
}

TEST(PackageRead, ActualSizeIsWhatCounts) {
  Bytes b = understated(std::string(5000, 'z'), 10);
  auto p = Package::open(b);
  ASSERT_TRUE(p.ok()) << p.error().display();
  // Stopped as soon as it passes what its header says, before its limit.
  auto r = p->read_limited("a.xml", 1000);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().display(),
            "the file is too large: a.xml expands past the 10 bytes its header declares");
}

// Reads a part through a reader in pieces of `piece` bytes; the text read, or the error.
std::string read_in_pieces(Package& p, std::string_view name, std::uint64_t limit,
                           std::size_t piece) {
  auto r = p.open_limited(name, limit);
  if (!r.ok()) return "error: " + r.error().display();
  if (!*r) return "missing";
  std::string text;
  std::vector<std::uint8_t> buffer(piece);
  for (;;) {
    auto got = (*r)->read(buffer);
    if (!got.ok()) return "error: " + got.error().display();
    if (*got == 0) return text;
    text.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*got));
  }
}

TEST(PackageRead, APartReadInPiecesKeepsTheLimits) {
  std::string data;
  for (int i = 0; i < 700; ++i) data += std::to_string(i) + ",";
  Bytes b = zip({{"a.xml", data}, {"b.xml", data}});
  auto p = Package::open(b);
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(read_in_pieces(*p, "A.XML", 100000, 7), data);
  EXPECT_EQ(p->bytes_read(), data.size());
  EXPECT_EQ(read_in_pieces(*p, "none.xml", 100000, 7), "missing");
  EXPECT_EQ(read_in_pieces(*p, "a.xml", 100, 7), "error: the file is too large: a.xml expands to " +
                                                     std::to_string(data.size()) + " bytes");
  // A header that understates the size is caught by what the pieces add up to.
  Bytes u = understated(std::string(5000, 'z'), 10);
  auto q = Package::open(u);
  ASSERT_TRUE(q.ok());
  EXPECT_EQ(read_in_pieces(*q, "a.xml", 1000, 64),
            "error: the file is too large: a.xml expands past the 10 bytes its header declares");
  EXPECT_EQ(q->bytes_read(), 0u);
  // The package total counts parts read in pieces and whole alike.
  Limits limits;
  limits.package_bytes = data.size() + 10;
  auto small = Package::open(b, limits);
  ASSERT_TRUE(small.ok());
  EXPECT_EQ(read_in_pieces(*small, "a.xml", 100000, 4096), data);
  EXPECT_EQ(read_in_pieces(*small, "b.xml", 100000, 4096),
            "error: the file is too large: package expands to more than " +
                std::to_string(limits.package_bytes) + " bytes");
  auto whole = small->read_limited("b.xml", 100000);
  ASSERT_FALSE(whole.ok());
  EXPECT_EQ(whole.error().display(), "the file is too large: package expands to more than " +
                                         std::to_string(limits.package_bytes) + " bytes");
}

// A part read ahead on its own thread reaches its reader as the part itself gives it: the
// same bytes in the same pieces, the end, and a failure after the bytes read before it; a
// reader that stops early leaves no thread behind.
TEST(PackageRead, ReadAheadGivesThePartsBytesInOrder) {
  const std::size_t piece = ReadAhead::kPieceBytes;
  struct Case {
    std::size_t size;     // bytes the source gives
    std::size_t step;     // the most it gives a call
    bool fails;           // a failure after them
    std::size_t read_to;  // where the reader stops (npos: at the end)
  } cases[] = {
      {0, 1, false, std::string::npos},
      {10, 3, false, std::string::npos},
      {piece, piece, false, std::string::npos},
      {3 * piece + 17, 65536 + 7, false, std::string::npos},
      {20 * piece + 1, 3 * piece + 1, false, std::string::npos},
      {2 * piece + 5, piece, true, std::string::npos},
      {piece / 2, 100, true, std::string::npos},
      {40 * piece, piece, false, 9 * piece},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::atomic<std::size_t> given{0};
    ReadAhead ahead(
        [&c, &given](std::span<std::uint8_t> out) -> cellwright_xlsx::Result<std::size_t> {
          const std::size_t n = std::min({out.size(), c.step, c.size - given.load()});
          if (n == 0 && c.fails) return cellwright_xlsx::IoError::invalid("damaged");
          for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>((given + i) * 7);
          given += n;
          return n;
        });
    // The room the parser reads a part into: several pieces.
    std::vector<std::uint8_t> buf(8 * piece + 3);
    std::size_t at = 0;
    bool failed = false;
    while (at < c.read_to) {
      auto got = ahead.read(buf);
      if (!got) {
        EXPECT_EQ(got.error().display(), "the file is not a valid spreadsheet: damaged");
        failed = true;
        break;
      }
      if (*got == 0) break;
      // Every call but the last fills the reader's room, as one call of the part would.
      if (at + *got < c.size) {
        EXPECT_EQ(*got, buf.size());
      }
      for (std::size_t i = 0; i < *got; ++i)
        ASSERT_EQ(buf[i], static_cast<std::uint8_t>((at + i) * 7)) << at + i;
      at += *got;
    }
    if (c.read_to == std::string::npos) {
      EXPECT_EQ(at, c.size);
      EXPECT_EQ(failed, c.fails);
      auto after = ahead.read(buf);
      ASSERT_TRUE(after.ok());
      EXPECT_EQ(*after, 0u);
    } else {
      // The thread keeps only a few pieces ahead of the reader.
      EXPECT_LE(given.load(), at + (ReadAhead::kPieces + 1) * piece);
    }
  }
}

TEST(PackageRead, DamagedDataIsAZipError) {
  Bytes b = zip({{"a.xml", std::string(3000, 'q') + "tail"}});
  b[40] ^= 0xFF;  // inside the compressed data
  auto p = Package::open(b);
  ASSERT_TRUE(p.ok());
  auto r = p->read_limited("a.xml", 100000);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind(), cellwright_xlsx::IoError::Kind::Zip);
  EXPECT_EQ(r.error().message().rfind("a.xml: ", 0), 0u);
}

// A part's deflated data is inflated by the package itself: a part read in pieces of any size
// gives its bytes; a stream whose checksum differs from the entry's, one cut short before its
// last block and one with a damaged block each fail as a ZIP error naming the part, after the
// bytes read before the failure.
TEST(PackageRead, InflatesPartsAndRefusesDamagedStreams) {
  std::string text;
  for (int i = 0; text.size() < 300000; ++i) text += "<row r=\"" + std::to_string(i) + "\"/>";
  const Bytes good = zip({{"a.xml", text}});
  const auto at = [](const Bytes& b, std::uint32_t sig) {
    for (std::size_t i = 0; i + 4 <= b.size(); ++i)
      if (b[i] == (sig & 0xFF) && b[i + 1] == ((sig >> 8) & 0xFF) &&
          b[i + 2] == ((sig >> 16) & 0xFF) && b[i + 3] == (sig >> 24))
        return i;
    return b.size();
  };
  const std::size_t local = at(good, 0x04034B50), central = at(good, 0x02014B50);
  ASSERT_LT(central, good.size());
  const auto put32 = [](Bytes& b, std::size_t i, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[i + k] = static_cast<std::uint8_t>(v >> (8 * k));
  };
  const auto get32 = [](const Bytes& b, std::size_t i) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | b[i + k];
    return v;
  };
  const std::uint32_t stored = get32(good, central + 20);
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    const char* error;  // empty: the part reads
  };
  const Case cases[] = {
      {"intact", [](Bytes&) {}, ""},
      {"another checksum",
       [&](Bytes& b) {
         put32(b, local + 14, get32(b, local + 14) ^ 1);
         put32(b, central + 16, get32(b, central + 16) ^ 1);
       },
       "a.xml: CRC error"},
      {"cut short",
       [&](Bytes& b) {
         put32(b, local + 18, stored / 2);
         put32(b, central + 20, stored / 2);
       },
       "a.xml: Premature end of file"},
      {"a damaged block", [&](Bytes& b) { b[local + 30 + 5] ^= 0xFF; }, "a.xml: "},
  };
  for (const Case& c : cases) {
    for (std::size_t piece : {std::size_t{1000}, std::size_t{64} << 10, std::size_t{1} << 20}) {
      Bytes b = good;
      c.damage(b);
      auto p = Package::open(b);
      ASSERT_TRUE(p.ok()) << c.what;
      auto reader = p->open_limited("a.xml", kMaxPartBytes);
      ASSERT_TRUE(reader.ok() && reader->has_value()) << c.what;
      std::string got;
      std::vector<std::uint8_t> buf(piece);
      std::optional<cellwright_xlsx::IoError> failure;
      for (;;) {
        auto n = (**reader).read(buf);
        if (!n) {
          failure = n.error();
          break;
        }
        if (*n == 0) break;
        got.append(reinterpret_cast<const char*>(buf.data()), *n);
      }
      if (*c.error == '\0') {
        EXPECT_FALSE(failure) << c.what << ": " << failure->message();
        EXPECT_EQ(got, text) << c.what;
        continue;
      }
      ASSERT_TRUE(failure) << c.what << " " << piece;
      EXPECT_EQ(failure->kind(), cellwright_xlsx::IoError::Kind::Zip) << c.what;
      EXPECT_EQ(failure->message().rfind(c.error, 0), 0u) << c.what << ": " << failure->message();
      // What came before the failure is the part's own text.
      EXPECT_EQ(got, text.substr(0, got.size())) << c.what;
    }
  }
}

TEST(ZipOutTest, DeterministicAndReadable) {
  test_package::Parts parts = {
      {"[Content_Types].xml", "<Types/>"}, {"xl/a.xml", std::string(100000, 'a')}, {"empty", ""}};
  Bytes one = zip(parts), two = zip(parts);
  EXPECT_EQ(one, two);
  auto p = Package::open(one);
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p->names(), (std::vector<std::string>{"[Content_Types].xml", "xl/a.xml", "empty"}));
  auto a = p->read_limited("xl/a.xml", kMaxPartBytes);
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(std::string((*a)->begin(), (*a)->end()), std::string(100000, 'a'));
  EXPECT_LT(one.size(), 5000u);
  auto e = p->read_limited("empty", 10);
  ASSERT_TRUE(e.ok());
  EXPECT_TRUE((*e)->empty());
  // Entries carry 1980-01-01 00:00 and no permission bits.
  EXPECT_EQ(one[10], 0);
  EXPECT_EQ(one[11], 0);
  EXPECT_EQ(one[12], 0x21);
  EXPECT_EQ(one[13], 0);
}

// A part longer than a deflate block is deflated block by block on several threads and
// joined into one deflate stream. Whatever the content (text that deflates to many Huffman
// blocks, noise stored as it is, a run of one letter) and wherever the part ends against the
// cut points, the package is the same on one thread and on eight, our reader gives the part
// back, and zlib inflates the entry's data as one raw deflate stream to the part and its CRC.
TEST(ZipOutTest, LargePartsDeflateInBlocksAsOneStream) {
  std::uint64_t x = 0x9E3779B97F4A7C15ull;
  const auto noise = [&x](std::size_t n) {
    std::string s(n, '\0');
    for (char& c : s) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      c = static_cast<char>(x >> 24);
    }
    return s;
  };
  const auto rows = [](std::size_t n) {
    std::string s;
    for (std::size_t r = 1; s.size() < n; ++r)
      s += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
           std::to_string(r * 7919 % 100003) + "</v></c></row>";
    s.resize(n);
    return s;
  };
  std::string mixed;
  while (mixed.size() < 3 * kDeflateBlock) mixed += rows(70000) + noise(50000);
  const struct {
    const char* what;
    std::string part;
  } cases[] = {
      {"one byte past a block", rows(kDeflateBlock + 1)},
      {"two whole blocks", rows(2 * kDeflateBlock)},
      {"text of many blocks", rows(12 * kDeflateBlock + 12345)},
      {"noise", noise(3 * kDeflateBlock + 17)},
      {"text and noise", mixed},
      {"one letter", std::string(4 * kDeflateBlock - 3, 'a')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto package = [&c](unsigned threads) {
      ZipOut z(threads);
      EXPECT_TRUE(z.add("xl/part.xml", c.part).ok());
      return std::move(z).finish().value();
    };
    const Bytes one = package(1);
    EXPECT_EQ(package(8), one);
    EXPECT_EQ(package(3), one);

    auto p = Package::open(one);
    ASSERT_TRUE(p.ok()) << p.error().display();
    auto back = p->read_limited("xl/part.xml", kMaxPartBytes);
    ASSERT_TRUE(back.ok()) << back.error().display();
    ASSERT_TRUE(back->has_value());
    EXPECT_TRUE(std::string((*back)->begin(), (*back)->end()) == c.part);

    // The local header: CRC at 14, compressed size at 18, the name's and extra field's
    // lengths at 26 and 28, then the data.
    const auto u32 = [&one](std::size_t at) {
      return std::uint32_t{one[at]} | std::uint32_t{one[at + 1]} << 8 |
             std::uint32_t{one[at + 2]} << 16 | std::uint32_t{one[at + 3]} << 24;
    };
    const std::size_t data = 30 + (one[26] | one[27] << 8) + (one[28] | one[29] << 8);
    const std::uint32_t packed = u32(18);
    ASSERT_LE(data + packed, one.size());
    std::string inflated(c.part.size() + 1, '\0');
    z_stream z{};
    ASSERT_EQ(inflateInit2(&z, -15), Z_OK);
    z.next_in = const_cast<Bytef*>(one.data() + data);
    z.avail_in = packed;
    z.next_out = reinterpret_cast<Bytef*>(inflated.data());
    z.avail_out = static_cast<uInt>(inflated.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(z.avail_in, 0u) << "the stream ends before the entry's data does";
    inflated.resize(z.total_out);
    inflateEnd(&z);
    EXPECT_TRUE(inflated == c.part);
    EXPECT_EQ(u32(14), crc32(0, reinterpret_cast<const Bytef*>(c.part.data()),
                             static_cast<uInt>(c.part.size())));
    // Joining blocks costs a few bytes each, not what the content deflates to.
    if (c.part.find_first_not_of('a') == std::string::npos) {
      EXPECT_LT(packed, 4000u);
    }
  }
}

// Work shared out on threads runs every task once, on no more workers than it says, and a
// task's exception reaches the caller (an allocation failing on a helper thread must not end
// the process).
TEST(RunOnThreads, EachTaskOnceAndAFailureComesBack) {
  for (unsigned threads : {0u, 1u, 3u, 8u}) {
    std::vector<std::atomic<int>> hits(1000);
    std::atomic<std::size_t> widest{0};
    run_on_threads(hits.size(), threads, [&](std::size_t i, std::size_t worker) {
      ++hits[i];
      std::size_t w = widest.load();
      while (worker > w && !widest.compare_exchange_weak(w, worker)) {
      }
    });
    for (const auto& h : hits) EXPECT_EQ(h.load(), 1) << threads << " threads";
    EXPECT_LT(widest.load(), workers_for(hits.size(), threads));
  }
  EXPECT_EQ(workers_for(2, 8), 2u);
  EXPECT_EQ(workers_for(0, 8), 1u);
  EXPECT_THROW(run_on_threads(100, 4,
                              [](std::size_t i, std::size_t) {
                                if (i == 37) throw std::runtime_error("no memory");
                              }),
               std::runtime_error);
}

}  // namespace package_test
