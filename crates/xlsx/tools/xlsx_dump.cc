// xlsx-dump FILE: prints the canonical text of a workbook read from FILE and its warnings.
// xlsx-dump --write OUT FILE: reads FILE and writes it again to OUT.
// xlsx-dump --sample OUT: writes the sample workbook that holds every element written.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/write.h"
#include "plv_base/atomic_file.h"
#include "dump.h"
#include "sample.h"

namespace {

bool save(const char* path, const cellwright_model::workbook::Workbook& wb) {
  auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::from_path(path));
  if (!bytes) {
    std::printf("error %s\n", bytes.error().display().c_str());
    return false;
  }
  // Written whole or not at all: a killed run leaves no empty or cut file.
  const plv_base::Status written = plv_base::atomic_file::write(
      path, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!written.ok()) {
    std::fprintf(stderr, "cannot write %s\n", written.error().c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--sample") == 0)
    return save(argv[2], xlsx_sample::sample_workbook()) ? 0 : 1;
  const char* write_to = nullptr;
  const char* file = nullptr;
  if (argc == 4 && std::strcmp(argv[1], "--write") == 0) {
    write_to = argv[2];
    file = argv[3];
  } else if (argc == 2) {
    file = argv[1];
  } else {
    std::fprintf(stderr, "usage: xlsx-dump FILE | --write OUT FILE | --sample OUT\n");
    return 2;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", file);
    return 2;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  auto r = cellwright_xlsx::read::read_xlsx(bytes);
  if (!r) {
    std::printf("error %s\n", r.error().display().c_str());
    return 1;
  }
  if (write_to) return save(write_to, r->workbook) ? 0 : 1;
  std::fputs(xlsx_dump::dump(r->workbook, r->warnings).c_str(), stdout);
  return 0;
}
