// Inputs built to cost far more than their size: each read runs in a child process with an
// address-space limit and a hang guard, and must end in a result or a clear error.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
                const std::string& unit = std::string(1, '\0'), int level = 1) {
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
  deflateInit2(&zs, level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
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
  EXPECT_EQ(b.cells, 16000000u);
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
            "the file is too large: xl/worksheets/sheet1.xml expands past the 10 bytes its "
            "header declares");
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
            "the file is too large: xl/worksheets/sheet1.xml expands past the 10 bytes its "
            "header declares");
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

// The growth of this process's resident memory while fn runs, in a child: the peak against
// what was resident at the start. Memory is measured, not time.
// A kilobyte figure of /proc/self/status ("VmRSS:", "VmHWM:"), or -1.
long status_kb(const char* key) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  long kb = -1;
  char line[256];
  const std::size_t n = std::strlen(key);
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, key, n) == 0) {
      kb = std::strtol(line + n, nullptr, 10);
      break;
    }
  }
  std::fclose(f);
  return kb;
}

std::string with_peak_growth(const std::function<std::string()>& fn) {
  return bounded([&fn] {
    // The forked child starts with its parent's high-water mark, which earlier tests may
    // have raised: reset it to the child's own resident size first, so the peak is this
    // read's alone.
    bool reset = false;
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
      reset = std::fputs("5", f) >= 0;
      reset = std::fclose(f) == 0 && reset;
    }
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
      std::fclose(f);
    }
    const long before_kb = resident * (::sysconf(_SC_PAGESIZE) / 1024);
    std::string out = fn();
    long peak_kb = reset ? status_kb("VmHWM:") : -1;
    if (peak_kb < 0) {
      rusage u{};
      ::getrusage(RUSAGE_SELF, &u);
      peak_kb = u.ru_maxrss;
    }
    return out + "|grew " + std::to_string((peak_kb - before_kb) >> 10) + " MB";
  });
}

int grown_mb(const std::string& r) {
  const auto at = r.rfind("|grew ");
  return at == std::string::npos ? 1 << 20 : std::stoi(r.substr(at + 6));
}

std::string before_growth(const std::string& r) { return r.substr(0, r.rfind("|grew ")); }

// Bombs are stopped where they show themselves, under the default limits: a part far beyond
// any real compression ratio, and one that inflates past its declared size, each within a
// small fraction of the package's budget.
TEST(Hostile, BombsAreStoppedEarly) {
  const auto read_part = [](const Bytes& b, const std::string& name) {
    auto p = cellwright_xlsx::package::Package::open(b);
    if (!p) return p.error().display();
    auto data = p->read_limited(name, 1ull << 40);
    return data ? std::string("read") : data.error().display();
  };
  // 100 MiB of zeros in about 100 KB, its size stated truthfully.
  const std::string ratio = with_peak_growth([&] {
    return read_part(zero_bomb("xl/worksheets/sheet1.xml", 100ull << 20, 100u << 20, {}, "",
                               std::string(1, '\0'), 9),
                     "xl/worksheets/sheet1.xml");
  });
  EXPECT_EQ(before_growth(ratio),
            "the file is too large: xl/worksheets/sheet1.xml expands more than 256 times its "
            "compressed size");
  EXPECT_LT(grown_mb(ratio), 64) << ratio;
  // 100 MiB claiming 1 MiB.
  const std::string forged = with_peak_growth([&] {
    return read_part(zero_bomb("a.xml", 100ull << 20, 1u << 20, {}, "", std::string(1, '\0'), 9),
                     "a.xml");
  });
  EXPECT_EQ(before_growth(forged),
            "the file is too large: a.xml expands past the 1048576 bytes its header declares");
  EXPECT_LT(grown_mb(forged), 64) << forged;
  // Such a sheet in a workbook ends the read.
  const std::string book = with_peak_growth([] {
    auto wb_rels = rels({{"worksheet", "worksheets/sheet1.xml"}});
    Bytes b = zero_bomb(
        "xl/worksheets/sheet1.xml", 100ull << 20, 100u << 20,
        {{"xl/workbook.xml",
          "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels", wb_rels}},
        "<worksheet><sheetData>", "<row><c s=\"0\"/></row>", 9);
    return outcome(cellwright_xlsx::read::read_xlsx(b));
  });
  EXPECT_EQ(before_growth(book),
            "the file is too large: xl/worksheets/sheet1.xml expands more than 256 times its "
            "compressed size");
  EXPECT_LT(grown_mb(book), 64) << book;
}

// A large sheet is parsed as it inflates: the read holds pieces of its text, not all of it.
// The bound is well under the text's size but leaves room for what the read's threads hold
// (under the sanitizers each thread's allocator caches and stacks count too).
TEST(Hostile, ALargeSheetIsNotHeldWhole) {
  std::string rows;
  for (int r = 1; r <= 1500000; ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"/></row>";
  }
  ASSERT_GT(rows.size(), 52u << 20);
  const Bytes b = test_package::one_sheet(rows).bytes();
  rows = std::string();
  const std::string r = with_peak_growth([&b] {
    auto read = cellwright_xlsx::read::read_xlsx(b);
    return read ? std::to_string(read->workbook.sheets[0]->cells.len()) + " cells"
                : read.error().display();
  });
  EXPECT_EQ(before_growth(r), "0 cells");
  EXPECT_LT(grown_mb(r), 32) << r;
}

// Many central entries over one stream of data are refused when the package opens, before
// any entry is inflated; so is an entry that runs into the central directory.
TEST(Hostile, OverlappingAndMisplacedEntriesAreRefusedAtOpen) {
  Bytes one = zip({{"xl/a.xml", std::string(3000, 'a')}});
  // Copy the single central record 40 times, each under its own name.
  std::size_t cd = 0;
  for (std::size_t i = 0; i + 4 < one.size(); ++i)
    if (one[i] == 0x50 && one[i + 1] == 0x4B && one[i + 2] == 0x01 && one[i + 3] == 0x02) cd = i;
  std::size_t eocd = 0;
  for (std::size_t i = 0; i + 4 < one.size(); ++i)
    if (one[i] == 0x50 && one[i + 1] == 0x4B && one[i + 2] == 0x05 && one[i + 3] == 0x06) eocd = i;
  const Bytes record(one.begin() + static_cast<std::ptrdiff_t>(cd),
                     one.begin() + static_cast<std::ptrdiff_t>(eocd));
  Bytes many(one.begin(), one.begin() + static_cast<std::ptrdiff_t>(eocd));
  for (int k = 1; k <= 40; ++k) {
    Bytes copy = record;
    copy[46 + 3] = static_cast<std::uint8_t>('A' + k % 26);  // "xl/?.xml"
    copy[46 + 4] = static_cast<std::uint8_t>('0' + k / 26);
    many.insert(many.end(), copy.begin(), copy.end());
  }
  Bytes end(one.begin() + static_cast<std::ptrdiff_t>(eocd), one.end());
  const std::uint64_t n = 41, size = many.size() - cd;
  for (int k = 0; k < 2; ++k) end[8 + k] = end[10 + k] = static_cast<std::uint8_t>(n >> (8 * k));
  for (int k = 0; k < 4; ++k) end[12 + k] = static_cast<std::uint8_t>(size >> (8 * k));
  many.insert(many.end(), end.begin(), end.end());
  auto p = cellwright_xlsx::package::Package::open(many);
  ASSERT_FALSE(p.ok());
  EXPECT_EQ(p.error().kind(), cellwright_xlsx::IoError::Kind::Zip);
  EXPECT_NE(p.error().message().find(" overlap"), std::string::npos) << p.error().message();

  // The entry's stored size claims bytes that are the central directory's.
  Bytes into = one;
  const std::uint32_t comp = 1u << 20;
  for (int k = 0; k < 4; ++k) into[cd + 20 + k] = static_cast<std::uint8_t>(comp >> (8 * k));
  auto q = cellwright_xlsx::package::Package::open(into);
  ASSERT_FALSE(q.ok());
  EXPECT_EQ(q.error().message(), "entry xl/a.xml runs into the central directory");
  // The untouched package still opens.
  EXPECT_TRUE(cellwright_xlsx::package::Package::open(one).ok());
}

// Rows of styled empty cells that repeat their row's style cost the row alone; other cells
// count against the read-wide cell budget.
TEST(Hostile, StyledEmptyCellsAndTheCellBudget) {
  const std::string styles =
      "<styleSheet><fonts><font/><font><b/></font></fonts><cellXfs><xf/><xf fontId=\"1\"/>"
      "</cellXfs></styleSheet>";
  const auto book = [&](const std::string& rows) {
    Book b = test_package::one_sheet(rows);
    b.wb_rels.emplace_back("styles", "styles.xml");
    b.extra.emplace_back("xl/styles.xml", styles);
    return b;
  };
  std::string rows;
  for (int r = 1; r <= 40; ++r) {
    rows += "<row r=\"" + std::to_string(r) + "\" s=\"1\" customFormat=\"1\">";
    for (int c = 0; c < 16384; ++c) rows += "<c s=\"1\"/>";
    rows += "</row>";
  }
  // An unstyled empty cell (never stored) and a value in the last row.
  rows +=
      "<row r=\"41\" s=\"1\" customFormat=\"1\"><c r=\"A41\"/><c r=\"B41\" "
      "s=\"1\"><v>5</v></c></row>";
  auto r = book(rows).read();
  const auto& sheet = *r.workbook.sheets[0];
  EXPECT_EQ(sheet.cells.len(), 1u);
  EXPECT_NE(sheet.style_id(0, 16383), 0u);
  EXPECT_EQ(sheet.style_id(0, 16383), sheet.style_id(39, 7));
  ASSERT_TRUE(sheet.value(40, 1).is_number());
  EXPECT_EQ(sheet.value(40, 1).as_number(), 5);

  cellwright_xlsx::read::Options o;
  o.budget.cells = 1000;
  std::string dense = "<row r=\"1\">";
  for (int c = 0; c < 1001; ++c) dense += "<c s=\"1\"/>";
  auto over = cellwright_xlsx::read::read_xlsx(book(dense + "</row>").bytes(), o);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().display(), "the file is too large: more than 1000 cells");
  dense = "<row r=\"1\">";
  for (int c = 0; c < 1000; ++c) dense += "<c s=\"1\"/>";
  EXPECT_TRUE(cellwright_xlsx::read::read_xlsx(book(dense + "</row>").bytes(), o).ok());
}

// Package objects at scale: drawings, rich values and kept parts built to be wide or large
// end in their warning or error, within the child's bounds.
TEST(Hostile, PackageObjectsAtScale) {
  const std::string ct =
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Default Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"bin\" ContentType=\"application/octet-stream\"/></Types>";
  // A custom XML part whose relationships reach `n` parts of `bytes` bytes each.
  const auto custom = [ct](std::size_t n, std::size_t bytes) {
    Book b;
    b.sheets = {{"S", test_package::sheet_xml("<sheetData/>")}};
    b.wb_rels = {{"customXml", "../customXml/item1.xml"}};
    std::vector<std::pair<std::string, std::string>> to;
    for (std::size_t i = 0; i < n; ++i)
      to.emplace_back("customXmlProps", "p" + std::to_string(i) + ".bin");
    b.extra = {{"[Content_Types].xml", ct},
               {"customXml/item1.xml", "<root/>"},
               {"customXml/_rels/item1.xml.rels", rels(to)}};
    for (std::size_t i = 0; i < n; ++i)
      b.extra.emplace_back("customXml/p" + std::to_string(i) + ".bin", std::string(bytes, '\0'));
    return b;
  };
  struct Case {
    const char* what;
    std::function<Book()> make;
    std::string want;
  } cases[] = {
      {"a million empty anchors",
       [] {
         // Varied attributes keep the part below the inflation-ratio bound, so that the
         // drawing reader itself meets every anchor.
         std::string d = "<xdr:wsDr xmlns:xdr=\"x\">";
         std::uint32_t x = 12345;
         for (int i = 0; i < 1000000; ++i) {
           x = x * 1103515245u + 12345u;
           d += "<xdr:twoCellAnchor editAs=\"" + std::to_string(x) + "\"/>";
         }
         Book b;
         b.sheets = {{"S", test_package::sheet_xml("<sheetData/><drawing r:id=\"rId1\"/>")}};
         b.extra = {{"xl/worksheets/_rels/sheet1.xml.rels",
                     rels({{"drawing", "../drawings/drawing1.xml"}})},
                    {"xl/drawings/drawing1.xml", d + "</xdr:wsDr>"}};
         return b;
       },
       "ok"},
      {"100,001 rich values",
       [] {
         std::string rv = "<rvData>";
         for (int i = 0; i <= 100000; ++i) rv += "<rv s=\"0\"><v>0</v></rv>";
         Book b;
         b.sheets = {{"S", test_package::sheet_xml("<sheetData/>")}};
         b.wb_rels = {{"sheetMetadata", "metadata.xml"}};
         const std::string ms = "http://schemas.microsoft.com/office/";
         b.extra = {{"xl/metadata.xml",
                     "<metadata><metadataTypes><metadataType "
                     "name=\"XLRICHVALUE\"/></metadataTypes></metadata>"},
                    {"xl/_rels/metadata.xml.rels",
                     "<Relationships "
                     "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rId1\" Type=\"" +
                         ms +
                         "2017/06/relationships/rdRichValue\" Target=\"richData/v.xml\"/>"
                         "<Relationship Id=\"rId2\" Type=\"" +
                         ms +
                         "2017/06/relationships/rdRichValueStructure\" Target=\"richData/s.xml\"/>"
                         "<Relationship Id=\"rId3\" Type=\"" +
                         ms +
                         "2022/10/relationships/richValueRel\" Target=\"richData/r.xml\"/>"
                         "</Relationships>"},
                    {"xl/richData/v.xml", rv + "</rvData>"},
                    {"xl/richData/s.xml", "<rvStructures/>"},
                    {"xl/richData/r.xml", "<richValueRels/>"}};
         return b;
       },
       "ok|cell-picture data could not be read (the file is too large: too many cell-picture "
       "metadata "
       "records); scalar fallbacks were retained"},
      {"a kept part 10,000 parts wide", [custom] { return custom(10000, 1); },
       "ok|customXml part customXml/item1.xml was dropped: it has too many parts"},
      // Each part stays below the size past which inflation ratios are checked.
      {"300 MiB of kept parts", [custom] { return custom(20, 15u << 20); },
       "ok|customXml part customXml/item1.xml was dropped: it is too large"},
  };
  for (const Case& c : cases) {
    std::string got =
        bounded([&] { return outcome(cellwright_xlsx::read::read_xlsx(c.make().bytes())); });
    EXPECT_EQ(got, c.want) << c.what;
  }
}

}  // namespace hostile_test
