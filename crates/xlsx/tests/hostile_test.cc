// Inputs built to cost far more than their size: each read runs in a child process with an
// address-space limit and a hang guard, and must end in a result or a clear error.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <functional>
#include <string>

#include "cellwright_xlsx/package.h"
#include "cellwright_xlsx/read.h"
#include "test_package.h"

namespace hostile_test {

using cellwright_xlsx::package::Bytes;
using test_package::Book;
using test_package::rels;
using test_package::zip;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Runs fn in a child limited to 3 GiB of address space (not under the address sanitizer,
// which reserves far more) and 120 s (900 s under the sanitizers); gives what fn returned, or a
// note of how it died.
std::string bounded(const std::function<std::string()>& fn) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    if (!kSanitized) {
      rlimit lim{3ull << 30, 3ull << 30};
      setrlimit(RLIMIT_AS, &lim);
    }
    alarm(kSanitized ? 900 : 120);
    std::string out = fn();
    ssize_t n = write(fds[1], out.data(), out.size());
    (void)n;
    close(fds[1]);
    _exit(0);
  }
  close(fds[1]);
  std::string got;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return got;
}

std::string outcome(const cellwright_xlsx::Result<cellwright_xlsx::read::ReadResult>& r) {
  if (!r) return r.error().display();
  std::string s = "ok";
  for (const auto& w : r->warnings) s += "|" + w;
  return s;
}

// An archive of stored small parts and, last, one deflated entry of `size` bytes (`head`, then
// `unit` repeated; zero bytes by default) whose headers claim `claimed`; built by streaming
// deflate so the test never holds the inflated bytes.
Bytes zero_bomb(const std::string& name, std::uint64_t size, std::uint32_t claimed,
                const test_package::Parts& small = {}, const std::string& head = "",
                const std::string& unit = std::string(1, '\0')) {
  struct Entry {
    std::string name;
    std::vector<std::uint8_t> data;
    std::uint16_t method;
    std::uint32_t crc;
    std::uint32_t usize;
  };
  std::vector<Entry> entries;
  for (const auto& [n, t] : small) {
    std::vector<std::uint8_t> d(t.begin(), t.end());
    entries.push_back({n, d, 0,
                       static_cast<std::uint32_t>(crc32(0L, d.data(), static_cast<uInt>(d.size()))),
                       static_cast<std::uint32_t>(d.size())});
  }
  z_stream zs{};
  deflateInit2(&zs, 1, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::vector<std::uint8_t> block, out, chunk(1 << 16);
  while (block.size() < (1u << 20)) block.insert(block.end(), unit.begin(), unit.end());
  block.resize(block.size() - block.size() % unit.size());
  uLong crc = crc32(0L, Z_NULL, 0);
  std::uint64_t left = size;
  bool first = true;
  do {
    std::vector<std::uint8_t> headed;
    const std::vector<std::uint8_t>* src = &block;
    if (first && !head.empty()) {
      headed.assign(head.begin(), head.end());
      src = &headed;
    }
    first = false;
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, src->size()));
    crc = crc32(crc, src->data(), static_cast<uInt>(n));
    left -= n;
    zs.next_in = const_cast<std::uint8_t*>(src->data());
    zs.avail_in = static_cast<uInt>(n);
    int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    int rc;
    do {
      zs.next_out = chunk.data();
      zs.avail_out = static_cast<uInt>(chunk.size());
      rc = deflate(&zs, flush);
      out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - zs.avail_out));
    } while (zs.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
  } while (left > 0);
  deflateEnd(&zs);
  entries.push_back({name, std::move(out), 8, static_cast<std::uint32_t>(crc), claimed});

  Bytes b;
  auto put = [&b](std::uint64_t v, int n) {
    for (int k = 0; k < n; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
  };
  std::vector<std::uint64_t> offsets;
  for (const Entry& e : entries) {
    offsets.push_back(b.size());
    put(0x04034B50, 4), put(20, 2), put(0, 2), put(e.method, 2), put(0, 2), put(0x21, 2),
        put(e.crc, 4);
    put(e.data.size(), 4), put(e.usize, 4), put(e.name.size(), 2), put(0, 2);
    b.insert(b.end(), e.name.begin(), e.name.end());
    b.insert(b.end(), e.data.begin(), e.data.end());
  }
  std::uint64_t cd = b.size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    put(0x02014B50, 4), put(20, 2), put(20, 2), put(0, 2), put(e.method, 2), put(0, 2),
        put(0x21, 2), put(e.crc, 4);
    put(e.data.size(), 4), put(e.usize, 4), put(e.name.size(), 2), put(0, 2), put(0, 2), put(0, 2),
        put(0, 2);
    put(0, 4), put(offsets[i], 4);
    b.insert(b.end(), e.name.begin(), e.name.end());
  }
  std::uint64_t cd_size = b.size() - cd;
  put(0x06054B50, 4), put(0, 2), put(0, 2), put(entries.size(), 2), put(entries.size(), 2),
      put(cd_size, 4), put(cd, 4), put(0, 2);
  return b;
}

// The bounds below are the reader's own, lowered so a test crosses them with megabytes
// instead of gigabytes; DefaultBounds pins the values real reads use.
cellwright_xlsx::package::Limits small_package() {
  cellwright_xlsx::package::Limits l;
  l.entries = 2000;
  l.part_bytes = 8ull << 20;
  l.package_bytes = 16ull << 20;
  return l;
}

TEST(Hostile, DefaultBounds) {
  cellwright_xlsx::package::Limits p;
  EXPECT_EQ(p.entries, 200000u);
  EXPECT_EQ(p.part_bytes, 536870912u);
  EXPECT_EQ(p.package_bytes, 1073741824u);
  EXPECT_EQ(cellwright_xlsx::package::size_text(p.package_bytes), "1 GB");
  EXPECT_EQ(cellwright_xlsx::package::size_text(16ull << 20), "16 MB");
  EXPECT_EQ(cellwright_xlsx::package::size_text(1000), "1000 bytes");
  cellwright_xlsx::Budget::Limits b;
  EXPECT_EQ(b.sheets, 10000u);
  EXPECT_EQ(b.shared_strings, 16000000u);
  EXPECT_EQ(b.formula_nodes, 16000000u);
  EXPECT_EQ(b.feature_items, 16000000u);
  EXPECT_EQ(b.feature_bytes, 268435456u);
  cellwright_xlsx::read::Options o;
  EXPECT_EQ(o.package_limits.part_bytes, p.part_bytes);
  EXPECT_EQ(o.budget.shared_strings, b.shared_strings);
}

TEST(Hostile, InflationBeyondThePartLimit) {
  std::string r = bounded([] {
    Bytes b = zero_bomb("xl/worksheets/sheet1.xml", 10ull << 20, 10);
    auto p = cellwright_xlsx::package::Package::open(b, small_package());
    if (!p) return p.error().display();
    auto data = p->read_limited("xl/worksheets/sheet1.xml", 1ull << 40);
    return data ? std::string("read") : data.error().display();
  });
  EXPECT_EQ(r,
            "the file is too large: xl/worksheets/sheet1.xml expands to more than 8388608 bytes");
  std::string claimed = bounded([] {
    Bytes b = zero_bomb("a.xml", 1000, 629145600);
    auto p = cellwright_xlsx::package::Package::open(b);
    if (!p) return p.error().display();
    auto data = p->read_limited("a.xml", 1ull << 40);
    return data ? std::string("read") : data.error().display();
  });
  EXPECT_EQ(claimed, "the file is too large: a.xml expands to 629145600 bytes");
}

TEST(Hostile, PackageBudget) {
  std::string r = bounded([] {
    Bytes one = zero_bomb("p.xml", 6400ull << 10, 6400u << 10);
    auto p = cellwright_xlsx::package::Package::open(one, small_package());
    std::string out;
    for (int i = 0; i < 3; ++i) {
      auto data = p->read_limited("p.xml", 1ull << 30);
      out += data ? "read;" : data.error().display();
    }
    return out;
  });
  EXPECT_EQ(r, "read;read;the file is too large: package expands to more than 16 MB");
}

TEST(Hostile, HugeWorksheetFailsTheRead) {
  std::string r = bounded([] {
    Bytes b = zero_bomb(
        "xl/worksheets/sheet1.xml", 10ull << 20, 10,
        {{"xl/workbook.xml",
          "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels", rels({{"worksheet", "worksheets/sheet1.xml"}})}});
    cellwright_xlsx::read::Options o;
    o.package_limits = small_package();
    return outcome(cellwright_xlsx::read::read_xlsx(b, o));
  });
  EXPECT_EQ(r,
            "the file is too large: xl/worksheets/sheet1.xml expands to more than 8388608 bytes");
}

TEST(Hostile, TooManyEntries) {
  std::string r = bounded([] {
    cellwright_xlsx::package::ZipOut z;
    for (int i = 0; i < 2001; ++i) (void)z.add("e" + std::to_string(i), std::string_view());
    Bytes b = std::move(z).finish().value();
    cellwright_xlsx::read::Options o;
    o.package_limits = small_package();
    auto p = cellwright_xlsx::read::read_xlsx(b, o);
    return outcome(p);
  });
  EXPECT_EQ(r, "the file is too large: 2001 zip entries");
}

TEST(Hostile, OverlappingEntries) {
  std::string r = bounded([] {
    Bytes b = zip({{"xl/workbook.xml", "<workbook/>"}, {"xl/other.xml", "<x/>"}});
    // Point the second central entry at the first entry's data.
    std::size_t seen = 0;
    for (std::size_t i = 0; i + 46 < b.size(); ++i)
      if (b[i] == 0x50 && b[i + 1] == 0x4B && b[i + 2] == 0x01 && b[i + 3] == 0x02 && ++seen == 2)
        for (int k = 0; k < 4; ++k) b[i + 42 + k] = 0;
    return outcome(cellwright_xlsx::read::read_xlsx(b));
  });
  EXPECT_FALSE(r.empty());
  EXPECT_EQ(r.find("killed"), std::string::npos) << r;
}

TEST(Hostile, DeepWorkbookXml) {
  std::string deep = "<workbook>";
  for (int i = 0; i < 300; ++i) deep += "<x>";
  auto r = cellwright_xlsx::read::read_xlsx(zip({{"xl/workbook.xml", deep}}));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().display(),
            "the file contains invalid XML: xl/workbook.xml: XML nested too deeply");
}

TEST(Hostile, HugeSharedStringTable) {
  std::string r = bounded([] {
    auto wb_rels =
        rels({{"worksheet", "worksheets/sheet1.xml"}, {"sharedStrings", "sharedStrings.xml"}});
    Bytes b = zero_bomb(
        "xl/sharedStrings.xml", 4ull << 20, 4u << 20,
        {{"xl/workbook.xml",
          "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels", wb_rels},
         {"xl/worksheets/sheet1.xml", test_package::sheet_xml("<sheetData/>")}},
        "<sst>", "<si><t>7</t></si>");
    cellwright_xlsx::read::Options o;
    o.budget.shared_strings = 100000;
    return outcome(cellwright_xlsx::read::read_xlsx(b, o));
  });
  EXPECT_EQ(r, "the file is too large: more than 100000 shared strings");
}

TEST(Hostile, ManySheetsOnOnePart) {
  std::string r = bounded([] {
    std::string wb = "<workbook xmlns:r=\"r\"><sheets>";
    for (int i = 0; i < 100000; ++i) wb += "<sheet name=\"S\" r:id=\"rId1\"/>";
    wb += "</sheets></workbook>";
    Bytes b = zip({{"xl/workbook.xml", wb},
                   {"xl/_rels/workbook.xml.rels", rels({{"worksheet", "worksheets/s.xml"}})},
                   {"xl/worksheets/s.xml",
                    test_package::sheet_xml("<sheetData><row><c><v>1</v></c></row></sheetData>")}});
    return outcome(cellwright_xlsx::read::read_xlsx(b));
  });
  EXPECT_EQ(r, "the file is too large: more than 10000 sheets");
}

TEST(Hostile, Amplifiers) {
  struct Case {
    const char* what;
    std::function<Book()> make;
    std::string want;
  } cases[] = {
      {"shared formula followers copy a long master",
       [] {
         std::string master = "1";
         for (int i = 0; i < 2000; ++i) master += "+A1";
         std::string rows =
             "<row r=\"1\"><c r=\"B1\"><f t=\"shared\" si=\"0\">" + master + "</f></c></row>";
         for (int r = 2; r <= 200; ++r)
           rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"B" + std::to_string(r) +
                   "\"><f t=\"shared\" si=\"0\"/></c></row>";
         return test_package::one_sheet(rows);
       },
       "the file is too large: more than 160000 formula nodes"},
      {"every rule copies a long range list",
       [] {
         std::string sq;
         for (int i = 1; i <= 2000; ++i) sq += "A" + std::to_string(i) + " ";
         std::string cf = "<conditionalFormatting sqref=\"" + sq + "\">";
         for (int i = 0; i < 2000; ++i) cf += "<cfRule type=\"containsBlanks\"/>";
         return test_package::one_sheet("", cf + "</conditionalFormatting>");
       },
       "the file is too large: more than 160000 ranges and cells in sheet features"},
      {"hyperlink cells copy a long target",
       [] {
         std::string target(1 << 10, 'x');
         return test_package::one_sheet(
             "", "<hyperlinks><hyperlink ref=\"A1:XFD1048576\" location=\"" + target +
                     "\"/></hyperlinks>");
       },
       "the file is too large: more than 262144 bytes of text in sheet features"},
      {"array formulas over thin columns",
       [] {
         std::string rows;
         for (int c = 0; c < 300; ++c) {
           std::string col =
               cellwright_core::addr::col_to_letters(static_cast<std::uint32_t>(c * 64));
           rows += "<row r=\"1\"><c r=\"" + col + "1\"><f t=\"array\" ref=\"" + col + "1:" + col +
                   "1048576\">1</f></c></row>";
         }
         return test_package::one_sheet(rows);
       },
       "the file is too large: array formulas cover too much of a sheet"},
  };
  // A hundredth of the real node and item bounds, a thousandth of the text bound: each
  // case still overshoots its bound by the same factor as against the real ones.
  cellwright_xlsx::read::Options o;
  o.budget.formula_nodes = 160000;
  o.budget.feature_items = 160000;
  o.budget.feature_bytes = 256u << 10;
  for (const Case& c : cases) {
    std::string r =
        bounded([&] { return outcome(cellwright_xlsx::read::read_xlsx(c.make().bytes(), o)); });
    EXPECT_EQ(r, c.want) << c.what;
  }
}

}  // namespace hostile_test
