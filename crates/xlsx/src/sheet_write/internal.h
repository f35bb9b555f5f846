#pragma once
// The element writers of one worksheet part, shared by the files of the worksheet writer.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_xlsx/array_formula.h"
#include "cellwright_xlsx/sheet_write.h"
#include "cellwright_xlsx/write.h"

namespace cellwright_xlsx::sheet_write::detail {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;

// A table chosen for writing, with the names it is written under.
struct TablePlan {
  const cellwright_model::features::Table* table = nullptr;
  std::string name;
  std::vector<std::string> columns;
};

// Which tables are written and under what names; reserves the names in `out`.
std::vector<TablePlan> plan_tables(const cellwright_model::sheet::Sheet& sheet, write::Out& out);
// The header cells of the planned tables and their texts; later tables win.
std::map<CellRef, std::string> header_texts(const std::vector<TablePlan>& plans);
// Adds the table parts and gives the "tableParts" element (empty when none).
std::string table_parts(const std::vector<TablePlan>& plans, write::Rels& rels, write::Out& out);

// The "sheetData" element. Made, it has handed out the shared-string and picture positions of
// its cells in `out` and knows the range its cells cover; `write` then appends the element,
// its runs of rows written on up to `threads` threads, the same text on any number.
class SheetData {
 public:
  SheetData(const cellwright_model::workbook::Workbook& wb, std::size_t sheet_index,
            const cellwright_model::sheet::Sheet& sheet,
            const std::map<CellRef, std::string>& headers, write::Out& out,
            const write::ObjectWriters& objects, array_formula::NameCache& names);
  ~SheetData();
  SheetData(const SheetData&) = delete;
  SheetData& operator=(const SheetData&) = delete;

  // The cells' used range; none for a sheet without cells.
  const std::optional<RangeRef>& extent() const;
  void write(std::string& s, unsigned threads);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Conditional formats; `ext` receives the data-bar extension ("ext" element) when needed.
std::string cond_formats(const cellwright_model::sheet::Sheet& sheet, write::Out& out,
                         std::string& ext);

std::string sheet_protection(const cellwright_model::sheet::Sheet& sheet);
std::string protected_ranges(const cellwright_model::sheet::Sheet& sheet);
std::string sheet_autofilter(const cellwright_model::sheet::Sheet& sheet, write::Out& out);
std::string validations(const cellwright_model::sheet::Sheet& sheet);

// Comments, threaded comments and the notes drawing; gives the "legacyDrawing" element.
std::string comments(std::size_t sheet_index, const cellwright_model::sheet::Sheet& sheet,
                     write::Rels& rels, write::Out& out, write::SheetKept& kept);

// The drawing with its pictures and charts; gives the "drawing" element.
std::string drawing(const cellwright_model::workbook::Workbook& wb, std::size_t sheet_index,
                    const cellwright_model::sheet::Sheet& sheet, write::Rels& rels, write::Out& out,
                    const write::ObjectWriters& objects);

std::string hex_upper(std::uint64_t value, int digits);

// Puts first the range at whose first cell readers take a rule's formulas (`fmla::formula_range`)
// and moves the formulas there from the first cell of the first range, where Cellwright keeps
// them, so that readers find them where they were written.
void lead_with_leftmost_range(std::vector<cellwright_core::addr::RangeRef>& ranges,
                              const std::vector<std::string*>& formulas);

}  // namespace cellwright_xlsx::sheet_write::detail
