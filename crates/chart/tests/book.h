/*
 * Fills a Workbook from short calls: num and text wrap a plain value and pass it to put, which
 * turns the address into a row and column. A sheet is named by its index, 0 unless given, and
 * add_sheet returns the index for later calls.
 */
#pragma once
// Small workbooks for the chart tests: cells set by A1 address.

#include <memory>
#include <string>
#include <string_view>

#include "cellwright_core/range_ref.h"
#include "cellwright_core/value.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"

namespace cellwright_chart::testing {

using cellwright_core::value::Value;
using cellwright_model::workbook::Workbook;

// The address must parse and the sheet must exist, as both results are used directly. Only the
// start cell of the parsed range is written, and its style is left alone when no format is given.
inline void put(Workbook& wb, std::size_t sheet, std::string_view a1, Value v,
                std::string_view format = {}) {
  const auto r = cellwright_core::addr::RangeRef::parse(a1);
  auto* s = wb.sheet_mut(sheet);
  s->set_value(r->start.row, r->start.col, std::move(v));
  if (!format.empty()) {
    cellwright_model::style::Style st;
    st.num_fmt = cellwright_model::style::NumFmtCode(std::string(format));
    s->set_style(r->start.row, r->start.col, wb.styles.intern(st));
  }
}
inline void num(Workbook& wb, std::string_view a1, double v, std::size_t sheet = 0) {
  put(wb, sheet, a1, Value::number(v));
}
inline void text(Workbook& wb, std::string_view a1, std::string_view v, std::size_t sheet = 0) {
  put(wb, sheet, a1, Value::text(v));
}
inline std::size_t add_sheet(Workbook& wb, std::string name) {
  wb.sheets.push_back(std::make_shared<cellwright_model::sheet::Sheet>(std::move(name)));
  return wb.sheets.size() - 1;
}

}  // namespace cellwright_chart::testing
