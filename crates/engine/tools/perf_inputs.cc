// Writes the workbooks of the performance work as xlsx files, with their
// values, into a folder: chain.xlsx (100,000 formulas each reading the one
// above), fan-in.xlsx (1,000 SUMs over one 100,000-cell column),
// mixed-100k.xlsx (400,000 formulas of IF, VLOOKUP, SUMIFS and TEXT) and
// cells-1m.xlsx (1,000,000 constants, 55 % numbers), fill-down.xlsx (100,000
// numbers in A and "=A1*2" in B1) and series.xlsx (1 and 2 in A1:A2, the start
// of a fill-handle drag) and print-100.xlsx (a plain sheet of 100 printed
// pages). The same workbooks the
// benchmarks build in memory, so that a file measured here and in another
// spreadsheet is the one the benchmarks measure.
//
//   cellwright-perf-inputs FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "cellwright_calc/recalc.h"
#include "cellwright_xlsx/write.h"
#include "perf_books.h"

namespace {

namespace books = cellwright_calc::perf_books;

bool write(const std::filesystem::path& folder, const std::string& name,
           cellwright_model::workbook::Workbook wb) {
  cellwright_calc::recalc::Calc calc;
  calc.recalc_all(wb);  // the file carries every value, as a saved workbook does
  auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
  if (!bytes) {
    std::cerr << name << ": " << bytes.error().message() << "\n";
    return false;
  }
  const auto path = folder / name;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.value().data()),
            static_cast<std::streamsize>(bytes.value().size()));
  if (!out) {
    std::cerr << "cannot write " << path << "\n";
    return false;
  }
  std::cout << path.string() << " " << bytes.value().size() << " bytes\n";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: cellwright-perf-inputs FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::cerr << "cannot make " << folder << ": " << ec.message() << "\n";
    return 1;
  }
  bool ok = write(folder, "chain.xlsx", books::chain_book());
  ok = write(folder, "fan-in.xlsx", books::fan_in_book()) && ok;
  ok = write(folder, "mixed-100k.xlsx", books::mixed_book()) && ok;
  ok = write(folder, "cells-1m.xlsx", books::cells_book()) && ok;
  ok = write(folder, "fill-down.xlsx", books::fill_down_book()) && ok;
  ok = write(folder, "series.xlsx", books::series_book()) && ok;
  ok = write(folder, "print-100.xlsx", books::print_book()) && ok;
  return ok ? 0 : 1;
}
