#pragma once
// One model sheet into the text of its worksheet part and its relationships, adding the parts
// that hang off the sheet (tables, comments, notes drawing, drawing) to the package.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cellwright_model/features.h"
#include "cellwright_model/password.h"
#include "cellwright_model/workbook.h"
#include "cellwright_xlsx/array_formula.h"
#include "cellwright_xlsx/write.h"

namespace cellwright_xlsx::sheet_write {

struct SheetOut {
  std::string text;
  write::Rels rels;
};

// `names` caches the workbook's name lookups across the sheets of one save; a large sheet's
// rows are written on up to `threads` threads, into the same text as on one.
SheetOut write_sheet(const cellwright_model::workbook::Workbook& wb, std::size_t sheet_index,
                     bool selected, write::Out& out, const write::ObjectWriters& objects,
                     array_formula::NameCache& names, unsigned threads = 1);
SheetOut write_sheet(const cellwright_model::workbook::Workbook& wb, std::size_t sheet_index,
                     bool selected, write::Out& out);

// Shared routines.
std::string sqref(const std::vector<cellwright_core::addr::RangeRef>& ranges);
std::string_view cf_op_name(cellwright_model::features::CfOperator op);
std::string password_attrs(const cellwright_model::password::PasswordHash& hash,
                           std::string_view prefix);

// The sparkline groups of a sheet that a record per sparkline cannot stand for: groups still as
// read that hold several sparklines or settings of their own.
std::uint64_t sparkline_groups_beyond_records(const cellwright_model::sheet::Sheet& sheet);

// Conditional formats.
std::string cf_rule_xml(const cellwright_model::features::CondFormat& format,
                        std::uint32_t priority, write::Out& out);
std::string cfvo_xml(const cellwright_model::features::CfValueKind& threshold);
std::string x14_cfvo(const cellwright_model::features::CfValueKind& threshold);
std::string quote(std::string_view text);
// 1-based written priority of each format: its place when sorted by stored priority.
std::vector<std::uint32_t> cf_priorities(
    const std::vector<cellwright_model::features::CondFormat>& formats);

// Protection, filters and validations.
std::string autofilter_xml(const cellwright_core::addr::RangeRef& range,
                           const cellwright_model::features::Criteria& criteria, write::Out& out);
std::string validation_formula(std::string_view text);

// Tables: the column names a table is written with.
std::vector<std::string> table_columns(const cellwright_model::features::Table& table);
// The table name as the file allows it (before it is made unique).
std::string table_name(std::string_view name, std::uint32_t id);

}  // namespace cellwright_xlsx::sheet_write
