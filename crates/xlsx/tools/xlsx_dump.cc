// xlsx-dump FILE: prints the canonical text of a workbook read from FILE and its warnings.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "cellwright_xlsx/read.h"
#include "dump.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: xlsx-dump FILE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  auto r = cellwright_xlsx::read::read_xlsx(bytes);
  if (!r) {
    std::printf("error %s\n", r.error().display().c_str());
    return 1;
  }
  std::fputs(xlsx_dump::dump(r->workbook, r->warnings).c_str(), stdout);
  return 0;
}
