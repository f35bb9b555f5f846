// The input as a series' text range: the quote-aware splitter always gives at least one item
// and never more than one per separator, and both data writers give well-formed XML text.

#include <cstdlib>
#include <span>
#include <string_view>

#include "cellwright_formula/model_syntax.h"
#include "cellwright_xlsx/chart.h"
#include "cellwright_xlsx/xml.h"
#include "plv_base/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 16384) return 0;
  cellwright_formula::install_model_syntax();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto items = cellwright_xlsx::chart::split_text_items(text);
  std::size_t separators = 0;
  for (char c : text) separators += c == ',' || c == ';';
  if (items.empty() || items.size() > separators + 1) std::abort();
  if (!plv_base::utf8::valid(text)) return 0;
  static const cellwright_model::workbook::Workbook wb;
  for (const std::string& x : {cellwright_xlsx::chart::str_data("cat", text, wb, 0),
                               cellwright_xlsx::chart::num_data("val", text, wb, 0)}) {
    auto parsed = cellwright_xlsx::xml::parse(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(x.data()), x.size()));
    if (!parsed) std::abort();
  }
  return 0;
}
