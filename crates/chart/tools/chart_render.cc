// chart-render BOOK.json OUTDIR: every chart of a JSON workbook rendered with the fixed text
// measurer, one file of primitives a chart ("{sheet}-{id}-{kind}.json"), for golden files and
// for looking at what a chart draws.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cellwright_model/workbook.h"
#include "prims_json.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: chart-render BOOK.json OUTDIR\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "chart-render: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto book = cellwright_model::workbook::Workbook::deserialize(text.str());
  if (const auto* e = std::get_if<cellwright_core::json::Error>(&book)) {
    std::fprintf(stderr, "chart-render: %s: %s\n", argv[1], e->text().c_str());
    return 1;
  }
  const auto& wb = std::get<cellwright_model::workbook::Workbook>(book);
  std::error_code ec;
  std::filesystem::create_directories(argv[2], ec);
  const cellwright_chart::tools::FixedMeasure measure;
  int failures = 0;
  for (const auto& r : cellwright_chart::tools::render_book(wb, measure)) {
    const std::string path = std::string(argv[2]) + "/" + r.name + ".json";
    std::ofstream(path, std::ios::binary) << cellwright_chart::tools::prims_json(r.prims);
    const std::string outside = cellwright_chart::tools::outside_box(r.prims, r.width, r.height);
    if (!outside.empty()) {
      std::fprintf(stderr, "chart-render: %s leaves its box: %s\n", r.name.c_str(),
                   outside.c_str());
      ++failures;
    }
    std::printf("%s\n", path.c_str());
  }
  return failures ? 1 : 0;
}
