/*
 * Walks the result of a read and aborts at the first text that is not valid UTF-8, which the
 * fuzzer reports as a crash on that input.
 */
#pragma once
// Checks shared by the workbook fuzz targets: every model text a read gives is UTF-8.

#include <cstdlib>

#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/xml.h"
#include "plv_base/utf8.h"

namespace fuzz_common {

inline void check_text(std::string_view s) {
  if (!plv_base::utf8::valid(s)) std::abort();
}

inline void check(const cellwright_xlsx::read::ReadResult& r) {
  for (const auto& w : r.warnings) check_text(w);
  for (const auto& d : r.workbook.names) check_text(d.formula);
  for (const auto& sheet : r.workbook.sheets) {
    check_text(sheet->name);
    sheet->cells.for_each(
        [](cellwright_core::addr::CellRef, const cellwright_model::cell::Cell& c) {
          // Value and formula are tested separately, since a formula cell can also hold a text as
          // its result.
          if (c.value.is_text()) check_text(c.value.as_text());
          if (c.formula) check_text(c.formula->text());
        });
    for (const auto& [pos, c] : sheet->comments) check_text(c.text);
    for (const auto& [pos, h] : sheet->hyperlinks) check_text(h.target);
  }
}

}  // namespace fuzz_common
