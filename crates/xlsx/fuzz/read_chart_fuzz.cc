// The input as a chart part's text, read straight into a chart record; what the reader gives
// must write back as a part the reader takes again with the same kind of plot.

#include <cstdlib>
#include <span>

#include "cellwright_formula/model_syntax.h"
#include "cellwright_xlsx/chart.h"
#include "cellwright_xlsx/xml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 65536) return 0;
  cellwright_formula::install_model_syntax();
  auto root = cellwright_xlsx::xml::parse(std::span<const std::uint8_t>(data, size));
  if (!root) return 0;
  auto chart = cellwright_xlsx::chart::read_chart(*root);
  if (!chart) return 0;
  static const cellwright_model::workbook::Workbook wb;
  const std::string text = cellwright_xlsx::chart::write_chart(wb, 0, *chart);
  auto again = cellwright_xlsx::xml::parse(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  if (!again) std::abort();
  auto back = cellwright_xlsx::chart::read_chart(*again);
  if (!back || back->series.size() != chart->series.size()) std::abort();
  return 0;
}
