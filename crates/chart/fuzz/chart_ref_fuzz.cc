// Series texts from anywhere (a JSON workbook, an xlsx, a command): as a reference and as a
// list of values, against a small workbook with two sheets.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cellwright_chart/resolve.h"
#include "cellwright_model/sheet.h"

namespace {

const cellwright_model::workbook::Workbook& ref_book() {
  static const auto book = [] {
    cellwright_model::workbook::Workbook wb;
    wb.sheets.push_back(std::make_shared<cellwright_model::sheet::Sheet>("Q1 'x'"));
    for (std::uint32_t r = 0; r < 20; ++r) {
      wb.sheet_mut(0)->set_value(r, 0, cellwright_core::value::Value::number(r));
      wb.sheet_mut(1)->set_value(r, 1, cellwright_core::value::Value::text("t"));
    }
    return wb;
  }();
  return book;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto& wb = ref_book();
  if (const auto r = cellwright_chart::resolve::parse_ref(wb, 0, text)) {
    if (r->first >= wb.sheets.size() || r->second.start.row > r->second.end.row ||
        r->second.start.col > r->second.end.col)
      __builtin_trap();
  }
  if (cellwright_chart::resolve::eval_list_in(wb, 0, text).size() >
      cellwright_chart::resolve::kMaxValues)
    __builtin_trap();
  return 0;
}
