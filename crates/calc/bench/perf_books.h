// The workbooks the performance work measures, built in memory through the
// workbook model so that benchmarks, tests and the file writer share one
// definition: a chain of formulas each reading the one above, a fan-in of
// SUMs over one long column, a mixed sheet of IF, VLOOKUP, SUMIFS and TEXT
// reading a second sheet, a sheet of constants only and a plain sheet to
// print. Sizes are
// parameters so that tests can build small ones of the same shape.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "cellwright_core/value.h"
#include "cellwright_formula/model_syntax.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"

namespace cellwright_calc::perf_books {

inline constexpr int kRows = 100000;
inline constexpr int kKeys = 1000;

using cellwright_core::value::Value;
using cellwright_model::cell::Cell;
using cellwright_model::cell::Formula;
using cellwright_model::workbook::Workbook;

// A1 holds 1; each cell below adds one to the one above.
inline Workbook chain_book(int rows = kRows) {
  cellwright_formula::install_model_syntax();
  Workbook wb;
  auto* s = wb.sheet_mut(0);
  s->set_cell(0, 0, Cell(Value::number(1)));
  for (int i = 1; i < rows; ++i) {
    s->set_cell(i, 0, Cell::with_formula(Formula::create("=A" + std::to_string(i) + "+1")));
  }
  return wb;
}

// Numbers in column B; 1,000 formulas in C each sum all of B.
inline Workbook fan_in_book(int rows = kRows) {
  cellwright_formula::install_model_syntax();
  Workbook wb;
  auto* s = wb.sheet_mut(0);
  for (int i = 0; i < rows; ++i) s->set_cell(i, 1, Cell(Value::number(i % 97 + 0.5)));
  const std::string sum = "=SUM(B$1:B$" + std::to_string(rows) + ")/ROW()";
  for (int i = 0; i < 1000; ++i) s->set_cell(i, 2, Cell::with_formula(Formula::create(sum)));
  return wb;
}

inline std::string key_text(int k) { return "P" + std::to_string(1000 + k); }

// Data!A price, B product key, C date, D quantity; E..H the four formulas.
// Lookup!A1:B1000 holds the keys in a scrambled order with a value each.
inline Workbook mixed_book(int rows = kRows) {
  cellwright_formula::install_model_syntax();
  Workbook wb;
  wb.sheet_mut(0)->name = "Data";
  wb.sheets.push_back(std::make_shared<cellwright_model::sheet::Sheet>("Lookup"));
  auto* lookup = wb.sheet_mut(1);
  for (int i = 0; i < kKeys; ++i) {
    int k = (i * 617 + 123) % kKeys;  // 617 is prime to 1000: every key once
    lookup->set_cell(i, 0, Cell(Value::text(key_text(k))));
    lookup->set_cell(i, 1, Cell(Value::number(k * 1.25)));
  }
  auto* s = wb.sheet_mut(0);
  const std::string last = std::to_string(rows);
  std::uint64_t x = 88172645463325252ULL;
  for (int i = 0; i < rows; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    const std::string r = std::to_string(i + 1);
    s->set_cell(i, 0, Cell(Value::number(static_cast<double>(x % 100000) / 100.0)));
    s->set_cell(i, 1, Cell(Value::text(key_text(static_cast<int>((x >> 20) % kKeys)))));
    s->set_cell(i, 2, Cell(Value::number(40000 + i % 3650)));
    s->set_cell(i, 3, Cell(Value::number(1 + i % 50)));
    s->set_cell(i, 4,
                Cell::with_formula(
                    Formula::create("=IF(A" + r + ">500,A" + r + "*D" + r + ",-A" + r + ")")));
    s->set_cell(
        i, 5,
        Cell::with_formula(Formula::create("=VLOOKUP(B" + r + ",Lookup!$A$1:$B$1000,2,FALSE)")));
    s->set_cell(i, 6,
                Cell::with_formula(Formula::create("=SUMIFS($A$1:$A$" + last + ",$B$1:$B$" + last +
                                                   ",B" + r + ")")));
    s->set_cell(i, 7, Cell::with_formula(Formula::create("=TEXT(C" + r + ",\"yyyy-mm-dd\")")));
  }
  return wb;
}

// `count` constants in rows of ten columns, 55 in a hundred of them numbers
// and the rest short texts, as a data export holds them.
inline Workbook cells_book(int count = 1000000) {
  Workbook wb;
  auto* s = wb.sheet_mut(0);
  std::uint64_t x = 0x2545F4914F6CDD1DULL;
  for (int i = 0; i < count; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    const auto row = static_cast<std::uint32_t>(i / 10);
    const auto col = static_cast<std::uint32_t>(i % 10);
    if (x % 100 < 55) {
      s->set_cell(row, col, Cell(Value::number(static_cast<double>(x % 1000000) / 100.0)));
    } else {
      s->set_cell(row, col, Cell(Value::text("item " + std::to_string(x % 5000))));
    }
  }
  return wb;
}

// `rows` numbers in column A and "=A1*2" in B1: what a Fill Down of
// B1:B{rows} starts from.
inline Workbook fill_down_book(int rows = kRows) {
  cellwright_formula::install_model_syntax();
  Workbook wb;
  auto* s = wb.sheet_mut(0);
  for (int r = 0; r < rows; ++r) s->set_cell(r, 0, Cell(Value::number(r)));
  s->set_cell(0, 1, Cell::with_formula(Formula::create("=A1*2")));
  return wb;
}

// 1 and 2 in A1:A2: what a drag of the fill handle down column A continues.
inline Workbook series_book() {
  Workbook wb;
  wb.sheet_mut(0)->set_cell(0, 0, Cell(Value::number(1)));
  wb.sheet_mut(0)->set_cell(1, 0, Cell(Value::number(2)));
  return wb;
}

// A plain sheet to print: `rows` rows of ten columns, numbers and short words in turn
// ("North 12", "Central region 7"). 45 rows fill a Letter page and the ten columns its
// width, so 4,500 rows print 100 pages.
inline Workbook print_book(std::uint32_t rows = 4500) {
  static const char* kWords[] = {"North", "South", "East", "West", "Central region", "Overseas"};
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  for (std::uint32_t r = 0; r < rows; ++r) {
    for (std::uint32_t c = 0; c < 10; ++c) {
      if (c % 3 == 1) {
        sh->set_value(r, c,
                      Value::text(std::string(kWords[(r + c) % 6]) + " " + std::to_string(r)));
      } else {
        sh->set_value(r, c, Value::number((r * 37 + c) % 1000 + 0.25 * c));
      }
    }
  }
  return wb;
}

}  // namespace cellwright_calc::perf_books
