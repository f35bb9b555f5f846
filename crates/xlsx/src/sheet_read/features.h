#pragma once
// The readers of the worksheet elements that become feature records, as the worksheet driver
// calls them.

#include <vector>

#include "cellwright_model/sheet.h"
#include "cellwright_xlsx/package.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/xml.h"

namespace cellwright_xlsx::sheet_read {

Status read_data_validations(read::Ctx& ctx, cellwright_model::sheet::Sheet& sheet,
                             const xml::El& el);
Status read_sparkline_groups(read::Ctx& ctx, cellwright_model::sheet::Sheet& sheet,
                             const xml::El& el);
Status read_table_parts(read::Ctx& ctx, cellwright_model::sheet::Sheet& sheet,
                        const std::vector<package::Rel>& rels, const xml::El& el);
void read_sheet_protection(cellwright_model::sheet::Sheet& sheet, const xml::El& el);
Status read_protected_ranges(read::Ctx& ctx, cellwright_model::sheet::Sheet& sheet,
                             const xml::El& el);
// The ranges of an "sqref" text; pieces that do not parse are dropped.
std::vector<cellwright_core::addr::RangeRef> sqref_ranges(std::string_view text);
// The ranges of a conditional format's or a validation's "sqref", led by the one at whose first
// cell the file's formulas are written (`fmla::formula_range`), where Cellwright reads them.
std::vector<cellwright_core::addr::RangeRef> rule_ranges(std::string_view text);

}  // namespace cellwright_xlsx::sheet_read
