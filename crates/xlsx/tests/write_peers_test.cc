// Our packages opened by other programs: openpyxl reads the values, styles, merges, names,
// validations, conditional formats, comments and tables our dump states; LibreOffice converts
// them to csv with the same values; xmllint accepts every part; zipinfo shows the entries.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/write.h"
#include "dump.h"
#include "dump_tool.h"
#include "sample.h"
#include "write_check.h"

namespace write_peers_test {

namespace fs = std::filesystem;

std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return "cannot run " + command;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int rc = pclose(p);
  if (rc != 0) out += "\nexit status " + std::to_string(rc);
  return out;
}

bool have(const std::string& check) { return run(check + " >/dev/null 2>&1; echo $?") == "0\n"; }
bool have_openpyxl() { return have("/usr/bin/python3 -c 'import openpyxl'"); }
bool have_soffice() { return have("command -v soffice"); }

std::vector<std::uint8_t> slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A folder of its own under the system's temporary folder, removed at the end.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "xlsxw-XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

fs::path save(const fs::path& dir, const std::string& name, const cellwright_xlsx::package::Bytes& b) {
  fs::path p = dir / name;
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return p;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::vector<std::vector<std::string>> parse_csv(const std::string& text) {
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
        field += '"', ++i;
      else if (c == '"')
        quoted = false;
      else
        field += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(field), field.clear();
    } else if (c == '\n') {
      rows.back().push_back(field), field.clear();
      rows.emplace_back();
    } else if (c != '\r') {
      field += c;
    }
  }
  if (!field.empty() || !rows.back().empty()) rows.back().push_back(field);
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

cellwright_xlsx::package::Bytes sample_bytes() {
  auto r = cellwright_xlsx::write::write_xlsx(xlsx_sample::sample_workbook(), cellwright_xlsx::XlsxKind::Xlsx);
  return r.ok() ? *r : cellwright_xlsx::package::Bytes();
}

TEST(WritePeers, OpenpyxlReadsTheSample) {
  if (!have_openpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
  TempDir dir;
  fs::path file = dir.path / "sample.xlsx";
  ASSERT_EQ(run(std::string(XLSX_DUMP_EXE) + " --sample " + file.string()), "");
  auto wb = xlsx_sample::sample_workbook();
  std::string ours = xlsx_dump::dump(wb, {});
  std::string theirs =
      run("/usr/bin/python3 " + std::string(XLSX_DUMP_PY) + " " + file.string() + " 2>/dev/null");
  // openpyxl sees the cells a dynamic array spills into as plain cells (the model keeps them
  // apart from the stored cells), and the threaded comment as its legacy note.
  std::vector<std::string> kept;
  std::string thread_line;
  for (const auto& l : lines(theirs)) {
    if (l.rfind("cell Data!A11 ", 0) == 0 || l.rfind("cell Data!A12 ", 0) == 0) continue;
    if (l.rfind("comment Data!A5 ", 0) == 0) {
      thread_line = l;
      continue;
    }
    kept.push_back(l);
  }
  std::vector<std::string> expected;
  for (const auto& l : lines(ours))
    if (l.rfind("comment Data!A5 ", 0) != 0) expected.push_back(l);
  EXPECT_EQ(kept, expected);
  EXPECT_EQ(thread_line, "comment Data!A5 tc={00000000-0000-4000-8001-000000000001}|Check the figs\\nBob: Done");
  EXPECT_NE(std::find(lines(theirs).begin(), lines(theirs).end(), "cell Data!A11 n:2"), lines(theirs).end());
}

class RewrittenFixture : public ::testing::TestWithParam<const char*> {};

// Read a fixture, write it again, and openpyxl reads what our reader reads.
TEST_P(RewrittenFixture, OpenpyxlAgreesWithOurReader) {
  if (!have_openpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
  TempDir dir;
  fs::path out = dir.path / "again.xlsx";
  std::string src = std::string(PLV_TEST_DATA_DIR) + "/" + GetParam();
  ASSERT_EQ(run(std::string(XLSX_DUMP_EXE) + " --write " + out.string() + " " + src), "");
  std::string ours = run(std::string(XLSX_DUMP_EXE) + " " + out.string());
  std::string theirs =
      run("/usr/bin/python3 " + std::string(XLSX_DUMP_PY) + " " + out.string() + " 2>/dev/null");
  EXPECT_EQ(ours, theirs);
  EXPECT_NE(ours.find("\ncell "), std::string::npos);
  // And the rewritten package reads as the original did.
  std::string first = run(std::string(XLSX_DUMP_EXE) + " " + src);
  std::vector<std::string> a, b;
  for (const auto& l : lines(first))
    if (l.rfind("warning ", 0) != 0) a.push_back(l);
  for (const auto& l : lines(ours))
    if (l.rfind("warning ", 0) != 0) b.push_back(l);
  EXPECT_EQ(b, a);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RewrittenFixture,
                         ::testing::Values("openpyxl_features.xlsx", "openpyxl_plain.xlsx",
                                           "lo_csv.xlsx", "lo_ods.xlsx"));

TEST(WritePeers, LibreOfficeConvertsToTheSameValues) {
  if (!have_soffice()) GTEST_SKIP() << "LibreOffice is not installed";
  TempDir dir;
  auto bytes = sample_bytes();
  ASSERT_FALSE(bytes.empty());
  fs::path file = save(dir.path, "sample.xlsx", bytes);
  std::string profile = "-env:UserInstallation=file://" + (dir.path / "profile").string();
  run("timeout 180 soffice " + profile + " --headless --convert-to csv --outdir " + dir.path.string() + " " +
      file.string() + " >/dev/null 2>&1");
  auto csv = slurp(dir.path / "sample.csv");
  ASSERT_FALSE(csv.empty()) << "LibreOffice wrote no csv";
  auto rows = parse_csv(std::string(csv.begin(), csv.end()));
  auto wb = xlsx_sample::sample_workbook();
  const auto& sh = *wb.sheets[0];
  std::size_t compared = 0;
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = 0; j < rows[i].size(); ++j) {
      auto r = static_cast<std::uint32_t>(i), c = static_cast<std::uint32_t>(j);
      // This LibreOffice has no SEQUENCE: it recalculates the dynamic array to #NAME?.
      if (c == 0 && r >= 9 && r <= 11) continue;
      // The second cell of the legacy array formula in C10:C11 is LibreOffice's own result.
      if (c == 2 && r == 10) {
        EXPECT_EQ(rows[i][j], "40");
        continue;
      }
      const auto* cell = sh.cells.get(r, c);
      if (!cell) {
        EXPECT_EQ(rows[i][j], "") << "row " << i << " column " << j;
        continue;
      }
      if (cell->value.is_number()) {
        // Compared as numbers: a percent cell comes out as its percent text.
        std::string f = rows[i][j];
        double scale = 1;
        if (!f.empty() && f.back() == '%') {
          f.pop_back();
          scale = 100;
        }
        char* end = nullptr;
        double got = std::strtod(f.c_str(), &end);
        EXPECT_TRUE(!f.empty() && end && *end == 0) << "row " << i << " column " << j << ": " << rows[i][j];
        EXPECT_NEAR(got / scale, cell->value.as_number(), 1e-9) << "row " << i << " column " << j;
        ++compared;
        continue;
      }
      std::string v = cell->value.display();
      EXPECT_EQ(rows[i][j], v) << "row " << i << " column " << j;
      ++compared;
    }
  EXPECT_GT(compared, 25u);
}

TEST(WritePeers, XmllintAndZipinfoAcceptThePackage) {
  if (!have("command -v xmllint") || !have("command -v zipinfo")) GTEST_SKIP() << "xmllint or zipinfo missing";
  TempDir dir;
  auto bytes = sample_bytes();
  ASSERT_FALSE(bytes.empty());
  fs::path file = save(dir.path, "sample.xlsx", bytes);
  auto parts = write_check::unzip(bytes);
  ASSERT_GT(parts.order.size(), 10u);
  std::size_t n = 0;
  for (const auto& name : parts.order) {
    fs::path p = dir.path / ("part" + std::to_string(n++) + ".xml");
    std::ofstream(p, std::ios::binary) << parts[name];
    EXPECT_EQ(run("xmllint --noout " + p.string() + " 2>&1"), "") << name;
  }
  std::string info = run("zipinfo " + file.string());
  std::vector<std::string> entries;
  for (const auto& l : lines(info)) {
    if (l.size() < 10 || l[0] != '-') continue;
    EXPECT_NE(l.find(" defN 80-Jan-01 00:00 "), std::string::npos) << l;
    entries.push_back(l.substr(l.rfind(' ') + 1));
  }
  EXPECT_EQ(entries, parts.order);
  ASSERT_GE(entries.size(), 6u);
  EXPECT_EQ(entries[0], "[Content_Types].xml");
  EXPECT_EQ(entries[1], "_rels/.rels");
  std::string verbose = run("zipinfo -v " + file.string());
  std::size_t attrs = 0;
  for (const auto& l : lines(verbose)) {
    if (l.find("non-MSDOS external file attributes:") == std::string::npos) continue;
    EXPECT_NE(l.find("000000 hex"), std::string::npos) << l;
    ++attrs;
  }
  EXPECT_EQ(attrs, entries.size());
}

}  // namespace write_peers_test
