// Data imports of 1,000,000 cells (100,000 rows by 10 columns, 60 % numbers and 40 % texts):
// read_ods and read_xlsb, each beside LibreOffice's headless conversion of the same file to
// csv (one run each; the process start is part of it, as it is for a user). Also the Agile
// decryption of a small package at 100,000 spins and at the 10,000,000 cap. Run by hand.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "../tests/cfb_fixture.h"
#include "../tests/xlsb_writer.h"
#include "cellwright_xlsx/ods.h"
#include "cellwright_xlsx/xlsb.h"

namespace {

// Builds the same shape of table as an ODS package, an XLSB package and plain CSV text, then times
// the readers and LibreOffice on them. The two packages are made on first use and kept, so a
// reader and its LibreOffice counterpart get identical bytes. All LibreOffice runs go through one
// helper, which writes the input to a directory of its own, converts it once untimed and then
// measures repeated conversions. Decryption stands apart, with a small package encrypted before
// its loop.
constexpr int kRows = 100000;
constexpr int kCols = 10;

// Gives 3 to 8 lowercase letters: a length draw of 0 adds nothing to the 3, a draw of 5 makes 8.
// As no letter needs escaping, the result can go straight into XML or unquoted CSV.
std::string word(std::mt19937& rng) {
  std::string w;
  const int len = 3 + static_cast<int>(rng() % 6);
  for (int k = 0; k < len; ++k) w.push_back(static_cast<char>('a' + rng() % 26));
  return w;
}

cellwright_xlsx::package::Bytes make_ods() {
  std::mt19937 rng(7);
  std::string c =
      "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
      "<office:spreadsheet><table:table table:name=\"Data\">";
  for (int r = 0; r < kRows; ++r) {
    c += "<table:table-row>";
    for (int col = 0; col < kCols; ++col) {
      // Draws 0 to 5 make a number and 6 to 9 a text, which gives the 60 to 40 split.
      if (rng() % 10 < 6) {
        const std::string v =
            std::to_string(static_cast<int>(rng() % 100000)) + "." + std::to_string(rng() % 100);
        c += "<table:table-cell office:value-type=\"float\" office:value=\"" + v + "\"><text:p>" +
             v + "</text:p></table:table-cell>";
      } else {
        c += "<table:table-cell office:value-type=\"string\"><text:p>" + word(rng) +
             "</text:p></table:table-cell>";
      }
    }
    c += "</table:table-row>";
  }
  c += "</table:table></office:spreadsheet></office:body></office:document-content>";
  // OpenDocument expects the mimetype entry to come first in the zip, so keep it ahead of the
  // manifest and the content.
  cellwright_xlsx::package::ZipOut z;
  (void)z.add("mimetype", "application/vnd.oasis.opendocument.spreadsheet");
  (void)z.add(
      "META-INF/manifest.xml",
      "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
      "<manifest:file-entry manifest:full-path=\"/\" "
      "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
      "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
      "</manifest:manifest>");
  (void)z.add("content.xml", c);
  return std::move(z).finish().value();
}

cellwright_xlsx::package::Bytes make_xlsb() {
  using namespace xlsb_writer;
  std::mt19937 rng(7);
  std::vector<std::string> strings;
  // Text cells share this pool of 5,000 words, so with about 400,000 of them each word is used
  // some 80 times on average.
  for (int i = 0; i < 5000; ++i) strings.push_back(word(rng));
  std::string data;
  for (int r = 0; r < kRows; ++r) {
    data += row(static_cast<std::uint32_t>(r));
    for (int col = 0; col < kCols; ++col) {
      const auto c = static_cast<std::uint32_t>(col);
      if (rng() % 10 < 6) {
        // Dividing by 100 gives up to two decimals: a draw of 1234567 becomes 12345.67.
        data += real(c, static_cast<double>(rng() % 10000000) / 100);
      } else {
        // The cell stores an index into the pool, not the word. The remainder keeps it below the
        // pool's size, and the same vector must go to package() in the same order, or cells would
        // point at other words.
        data += isst(c, static_cast<std::uint32_t>(rng() % strings.size()));
      }
    }
  }
  return package({{"Data", sheet(data)}}, strings);
}

const cellwright_xlsx::package::Bytes& ods() {
  static const auto b = make_ods();
  return b;
}
const cellwright_xlsx::package::Bytes& xlsb() {
  static const auto b = make_xlsb();
  return b;
}

void BM_ReadOds(benchmark::State& state) {
  for (auto _ : state) {
    auto r = cellwright_xlsx::ods::read_ods(ods());
    if (!r) state.SkipWithError(r.error().display().c_str());
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_ReadOds)->Unit(benchmark::kMillisecond);

void BM_ReadXlsb(benchmark::State& state) {
  for (auto _ : state) {
    auto r = cellwright_xlsx::xlsb::read_xlsb(xlsb());
    if (!r) state.SkipWithError(r.error().display().c_str());
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_ReadXlsb)->Unit(benchmark::kMillisecond);

// LibreOffice converting the same file to csv, with a profile of its own.
void convert_with_libreoffice(benchmark::State& state, const cellwright_xlsx::package::Bytes& file,
                              const std::string& ext) {
  if (!std::filesystem::exists("/usr/bin/soffice")) {
    state.SkipWithError("LibreOffice is not installed");
    return;
  }
  // The process id keeps two benchmark processes running at once from sharing input, output or
  // profile.
  const std::string dir = "/tmp/cw-import-bench-" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  const std::string in = dir + "/in." + ext;
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // LibreOffice opens the file.
  std::ofstream(in, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  // With a separate profile the command starts its own instance instead of handing the work to a
  // LibreOffice the user already has open. Each run writes in.csv to the same directory, over the
  // result of the run before.
  const std::string cmd = "/usr/bin/soffice -env:UserInstallation=file://" + dir +
                          "/profile --headless --convert-to csv --outdir " + dir + " " + in +
                          " >/dev/null 2>&1";
  // A first run sets up the profile outside the measurement.
  if (std::system(cmd.c_str()) != 0) state.SkipWithError("LibreOffice failed");
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("LibreOffice failed");
  }
  std::filesystem::remove_all(dir);
}

void BM_LibreOfficeOds(benchmark::State& state) { convert_with_libreoffice(state, ods(), "ods"); }
// Three timed conversions follow the untimed one. Compare the wall-clock time with the readers:
// the CPU time covers the benchmark's own work, not the soffice process it waits for.
BENCHMARK(BM_LibreOfficeOds)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LibreOfficeXlsb(benchmark::State& state) {
  convert_with_libreoffice(state, xlsb(), "xlsb");
}
BENCHMARK(BM_LibreOfficeXlsb)->Unit(benchmark::kMillisecond)->Iterations(3);

// The text is built before the helper is called, so its making is not timed. The input is named
// in.txt because the conversion writes in.csv beside it; with a csv extension, input and output
// would be the same path.
void BM_LibreOfficeCsv(benchmark::State& state) {
  std::mt19937 rng(7);
  std::string text;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      if (c) text += ',';
      text += rng() % 10 < 6 ? std::to_string(rng() % 100000) + "." + std::to_string(rng() % 100)
                             : word(rng);
    }
    text += "\r\n";
  }
  const cellwright_xlsx::package::Bytes file(text.begin(), text.end());
  // csv to csv still parses and types every field.
  convert_with_libreoffice(state, file, "txt");
}
BENCHMARK(BM_LibreOfficeCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

// The spin count is the number of hash rounds that derive the key from the password, so decryption
// has to repeat as many as encryption used. The second argument asks for 100 times the rounds of
// the first, while the 20,000 byte payload stays the same, so the difference between the two
// results comes from key derivation.
void BM_AgileDecrypt(benchmark::State& state) {
  const auto spins = static_cast<std::uint32_t>(state.range(0));
  cfb_fixture::AgileOptions o;
  o.spin = spins;
  const cfb_fixture::Bytes package(20000, 0x5A);
  const auto file = cfb_fixture::agile_encrypt(package, "secret", o);
  for (auto _ : state) {
    auto r = cellwright_xlsx::crypto::decrypt(file, "secret");
    // The result is a variant, and holding Bytes is what marks success.
    if (!std::holds_alternative<cellwright_xlsx::crypto::Bytes>(r)) state.SkipWithError("decrypt");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_AgileDecrypt)
    ->Arg(100000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
