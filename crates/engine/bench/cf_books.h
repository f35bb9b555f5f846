// Workbooks of conditional formats for the benchmarks of their looks and of the
// grid's frames over them.
#pragma once

#include <string>

#include "cellwright_model/workbook.h"

namespace cf_books {

using cellwright_core::addr::RangeRef;
using cellwright_model::workbook::Workbook;

// `count` rules over the whole sheet of `wb`, as a hostile file or a workbook whose rules were copied
// about for years carries them: copies of twelve rules of every kind (relative formulas,
// comparisons with constants, texts, ranks, scales), each copy at its own priority; with
// `distinct`, every formula rule has a formula of its own.
inline Workbook whole_sheet_rules(Workbook wb, int count, bool distinct) {
  auto* sh = wb.sheet_mut(0);
  namespace rule = cellwright_model::features::cf_rule;
  using cellwright_model::features::CfOperator;
  using cellwright_model::features::CfValueKind;
  using cellwright_model::style::Color;
  cellwright_model::style::Style bold;
  bold.font.bold = true;
  const RangeRef all = *RangeRef::parse("A1:XFD1048576");
  for (int i = 0; i < count; ++i) {
    cellwright_model::features::CondFormat f;
    f.ranges = {all};
    f.priority = static_cast<std::uint32_t>(i);
    const std::string k = distinct ? std::to_string(i) : std::to_string(i % 12);
    switch (i % 12) {
      case 0:
        f.rule.kind = rule::Expression{"MOD(A1," + k + "+2)=0", bold};
        break;
      case 1: {
        rule::CellIs c;
        c.op = CfOperator::Greater;
        c.a = k;
        c.style = bold;
        f.rule.kind = c;
        break;
      }
      case 2:
        f.rule.kind = rule::Expression{"AND(A1>B1," + k + ">0)", bold};
        break;
      case 3:
        f.rule.kind = rule::ContainsText{"x", bold};
        break;
      case 4: {
        rule::CellIs c;
        c.op = CfOperator::Between;
        c.a = "$A$1";
        c.b = "A1+" + k;
        c.style = bold;
        f.rule.kind = c;
        break;
      }
      case 5:
        f.rule.kind = rule::Top10{false, true, 10, bold};
        break;
      case 6:
        f.rule.kind = rule::Blanks{bold};
        break;
      case 7:
        f.rule.kind = rule::ColorScale{{{CfValueKind::min(), Color::rgb(0xF8696B)},
                                        {CfValueKind::max(), Color::rgb(0x63BE7B)}}};
        break;
      case 8:
        f.rule.kind = rule::Expression{"ISNUMBER(A1)*" + k, bold};
        break;
      case 9:
        f.rule.kind = rule::DataBar{};
        break;
      case 10:
        f.rule.kind = rule::AboveAverage{};
        break;
      default:
        f.rule.kind = rule::Duplicate{bold};
        break;
    }
    sh->cond_formats.push_back(std::move(f));
  }
  return wb;
}

}  // namespace cf_books
