// Any pasted text: parse_tsv never loses a row's existence (at least one row, each with a
// field), holds no more bytes than it was given, and pasting it into a sheet keeps the
// grid rectangular with the selection inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plv_json/json.h"
#include "plv_pptx_datasheet/sheet.h"
#include "plv_pptx_datasheet/tsv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plv_pptx_datasheet;
  const std::string_view text(reinterpret_cast<const char*>(data),
                              std::min<std::size_t>(size, 2048));
  const auto rows = tsv::parse_tsv(text);
  if (rows.empty()) std::abort();
  std::size_t bytes = 0;
  for (const auto& r : rows) {
    if (r.empty()) std::abort();
    for (const auto& f : r) bytes += f.size();
  }
  if (bytes > text.size()) std::abort();

  static const plv_json::Value doc =
      plv_json::must_parse(R"({"chartType":"line","seriesData":[["","A"],["S",1]]})");
  sheet::Sheet s = sheet::Sheet::make(doc, number::Culture::DecimalComma);
  (void)s.apply(sheet::edit::Paste{std::string(text)});
  for (const auto& r : s.grid.rows)
    if (r.size() != s.grid.cols()) std::abort();
  if (s.cursor.row >= s.grid.rows.size() || s.anchor.col >= s.grid.cols()) std::abort();
  return 0;
}
