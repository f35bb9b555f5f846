#include "cellwright_calc/recalc.h"

#include <gtest/gtest.h>

#include "cellwright_formula/model_syntax.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_numfmt/value_format.h"

namespace recalc_test {

using namespace cellwright_calc;
using cellwright_core::addr::CellRef;
using cellwright_core::value::CellError;
using cellwright_core::value::Value;
using cellwright_model::cell::Cell;
using cellwright_model::cell::Formula;
using cellwright_model::workbook::Workbook;

class RecalcTest : public ::testing::Test {
 protected:
  RecalcTest() { cellwright_formula::install_model_syntax(); }

  void put(const char* a1, const char* input) {
    auto ref = *CellRef::parse(a1);
    auto* s = wb.sheet_mut(0);
    if (input[0] == '=') {
      s->set_cell(ref.row, ref.col, Cell::with_formula(Formula::create(input)));
    } else if (input[0] == '\0') {
      s->remove_cell(ref.row, ref.col);
    } else {
      s->set_cell(ref.row, ref.col, Cell(Value::number(std::stod(input))));
    }
  }
  void edit(const char* a1, const char* input) {
    put(a1, input);
    calc.cells_changed(wb, {SheetCell{0, *CellRef::parse(a1)}});
  }
  Value at(const char* a1) const {
    auto ref = *CellRef::parse(a1);
    return wb.sheet(0)->value(ref.row, ref.col);
  }
  static Value num(double x) { return Value::number(x); }

  Workbook wb;
  recalc::Calc calc;
};

TEST_F(RecalcTest, ChainsComputeInAnyDirectionWithoutFalseCycles) {
  // A1 reads A2, A2 reads A3, ...: a long chain against the sorted order
  // must not be mistaken for a circular reference.
  const int n = 2500;
  for (int i = 1; i < n; ++i) {
    put(("A" + std::to_string(i)).c_str(), ("=A" + std::to_string(i + 1) + "+1").c_str());
  }
  put(("A" + std::to_string(n)).c_str(), "1");
  calc.recalc_all(wb);
  EXPECT_EQ(at("A1"), num(n));
  EXPECT_TRUE(calc.circular.empty());
}

TEST_F(RecalcTest, ChainsPastTheNestingLimitComputeAsExcelDoes) {
  // Chains the order of computing cannot sort (edges through large ranges,
  // INDIRECT, or a cycle elsewhere in the pass) nest one evaluation per link:
  // past the nesting limit they still compute, with no cycle reported.
  struct Chain {
    const char* name;
    std::string (*link)(int next);
    bool with_cycle;
  };
  const Chain chains[] = {
      {"large range", [](int next) { return "=MAX(A" + std::to_string(next) + ":A" +
                                            std::to_string(next + 99) + ")+1"; }, false},
      {"indirect", [](int next) { return "=INDIRECT(\"A" + std::to_string(next) + "\")+1"; },
       false},
      {"plain, cycle elsewhere", [](int next) { return "=A" + std::to_string(next) + "+1"; },
       true},
  };
  for (const Chain& chain : chains) {
    SCOPED_TRACE(chain.name);
    wb = Workbook();
    const int n = 9000;
    for (int i = 1; i < n; ++i) put(("A" + std::to_string(i)).c_str(), chain.link(i + 1).c_str());
    put(("A" + std::to_string(n)).c_str(), "1");
    if (chain.with_cycle) put("C1", "=C1+1");
    calc.recalc_all(wb);
    EXPECT_EQ(at("A1"), num(n));
    EXPECT_EQ(at("A4500"), num(n - 4499));
    if (chain.with_cycle) {
      EXPECT_EQ(at("C1"), Value(CellError::Circ));
      for (const auto& c : calc.circular) EXPECT_EQ(c, (SheetCell{0, CellRef(0, 2)}));
    } else {
      EXPECT_TRUE(calc.circular.empty());
    }
    // An edit at the chain's far end reaches its head.
    edit(("A" + std::to_string(n)).c_str(), "5");
    EXPECT_EQ(at("A1"), num(n + 4));
  }

  // With iterative calculation on, a deep chain that is no cycle computes
  // in the first round as well.
  {
    wb = Workbook();
    wb.calc.iterative = true;
    wb.calc.max_iterations = 100;
    wb.calc.max_change = 0.001;
    const int n = 9000;
    for (int i = 1; i < n; ++i)
      put(("A" + std::to_string(i)).c_str(), ("=INDIRECT(\"A" + std::to_string(i + 1) + "\")+1").c_str());
    put(("A" + std::to_string(n)).c_str(), "1");
    calc.recalc_all(wb);
    EXPECT_EQ(at("A1"), num(n));
  }

  // A cycle at the far end of a deep chain is still one; the chain reads it
  // as the 0 Excel leaves there.
  wb = Workbook();
  const int n = 5000;
  for (int i = 1; i < n; ++i)
    put(("A" + std::to_string(i)).c_str(), ("=INDIRECT(\"A" + std::to_string(i + 1) + "\")+1").c_str());
  put(("A" + std::to_string(n)).c_str(), ("=A" + std::to_string(n) + "+1").c_str());
  calc.recalc_all(wb);
  EXPECT_EQ(at(("A" + std::to_string(n)).c_str()), Value(CellError::Circ));
  EXPECT_EQ(at("A1"), num(n - 1));
  ASSERT_FALSE(calc.circular.empty());
  for (const auto& c : calc.circular) EXPECT_EQ(c, (SheetCell{0, CellRef(n - 1, 0)}));
}

TEST_F(RecalcTest, CyclesShowCircAndAreListed) {
  put("A1", "=A1+1");
  calc.recalc_all(wb);
  EXPECT_EQ(at("A1"), Value(CellError::Circ));
  ASSERT_EQ(calc.circular.size(), 1u);
  EXPECT_EQ(calc.circular[0], (SheetCell{0, CellRef(0, 0)}));

  put("B1", "=C1");
  put("C1", "=B1*2");
  calc.recalc_all(wb);
  EXPECT_EQ(at("B1"), Value(CellError::Circ));
  EXPECT_EQ(at("C1"), Value(CellError::Circ));

  // Formulas outside a cycle read its cells as the 0 Excel leaves there,
  // whether they are computed before the cycle or after it; one that reads
  // them through a range too.
  put("D1", "=B1+7");
  put("E1", "=SUM(A1:C1)+1");
  put("F1", "=IF(ISERROR(C1),\"err\",C1+2)");
  calc.recalc_all(wb);
  EXPECT_EQ(at("B1"), Value(CellError::Circ));
  EXPECT_EQ(at("D1"), num(7));
  EXPECT_EQ(at("E1"), num(1));
  EXPECT_EQ(at("F1"), num(2));
  put("A2", "=D1*2");
  calc.recalc_all(wb);
  EXPECT_EQ(at("A2"), num(14));
  // An edit that recomputes a reader and not the cycle.
  put("G1", "3");
  put("D1", "=B1+7+G1");
  calc.recalc_all(wb);
  edit("G1", "4");
  EXPECT_EQ(at("D1"), num(11));
  EXPECT_EQ(at("A2"), num(22));
  EXPECT_EQ(at("B1"), Value(CellError::Circ));
}

TEST_F(RecalcTest, IterativeCalculationConverges) {
  wb.calc.iterative = true;
  wb.calc.max_iterations = 100;
  wb.calc.max_change = 0.001;
  put("A1", "=A1/2+1");
  calc.recalc_all(wb);
  EXPECT_EQ(at("A1"), num(1.9990234375));

  wb.calc.max_iterations = 1;
  put("A1", "=A1/2+1");
  calc.recalc_all(wb);
  EXPECT_EQ(at("A1"), num(1));
}

TEST_F(RecalcTest, IncrementalRecalculationTouchesOnlyDependents) {
  put("A1", "1");
  put("B1", "=A1*2");
  put("C1", "=B1+1");
  put("D1", "=5");
  calc.recalc_all(wb);
  EXPECT_EQ(at("C1"), num(3));
  edit("A1", "10");
  EXPECT_EQ(at("B1"), num(20));
  EXPECT_EQ(at("C1"), num(21));
  EXPECT_EQ(calc.formula_count, 2u);  // B1 and C1, not D1

  wb.calc.mode = cellwright_model::workbook::CalcMode::Manual;
  edit("B1", "=A1*3");
  EXPECT_EQ(at("B1"), num(30));
  EXPECT_EQ(at("C1"), num(21));  // waits for a full recalculation
}

TEST_F(RecalcTest, EmptyResultsStoreZeroAndBadFormulasShowName) {
  put("B1", "=C1");
  calc.recalc_all(wb);
  EXPECT_EQ(at("B1"), num(0));
  edit("A1", "=1+");
  EXPECT_EQ(at("A1"), Value(CellError::Name));
  EXPECT_FALSE(calc.graph.contains(SheetCell{0, CellRef(0, 0)}));
}

TEST_F(RecalcTest, ArraysSpillAndAreBlocked) {
  put("A1", "={1;2;3}");
  calc.recalc_all(wb);
  EXPECT_EQ(at("A1"), num(1));
  EXPECT_EQ(at("A3"), num(3));
  put("B1", "=A2+A3");
  calc.recalc_all(wb);
  EXPECT_EQ(at("B1"), num(5));

  // A typed value in the way blocks the spill; removing it lets it spill again.
  edit("A2", "7");
  EXPECT_EQ(at("A1"), Value(CellError::Spill));
  EXPECT_EQ(at("A3"), Value());
  edit("A2", "");
  EXPECT_EQ(at("A1"), num(1));
  EXPECT_EQ(at("A2"), num(2));
  EXPECT_EQ(at("B1"), num(5));

  // Deleting the anchor clears its spill and recomputes the readers.
  edit("A1", "");
  EXPECT_EQ(at("A2"), Value());
  EXPECT_EQ(at("B1"), num(0));
}

// One notice for many cells (a fill, a paste) frees every array any of them
// blocked, however the cells lie: a block of columns, scattered cells.
TEST_F(RecalcTest, ABatchOfChangesFreesEveryArrayItBlocked) {
  put("A1", "={1;2;3}");   // blocked at A3
  put("D100", "={1,2}");   // blocked at E100
  put("A15", "={4,5,6}");  // blocked at C15, inside a changed block
  put("A3", "9");
  put("E100", "9");
  put("C15", "9");
  calc.recalc_all(wb);
  ASSERT_EQ(at("A1"), Value(CellError::Spill));
  ASSERT_EQ(at("D100"), Value(CellError::Spill));
  ASSERT_EQ(at("A15"), Value(CellError::Spill));
  std::vector<SheetCell> changed;
  auto* s = wb.sheet_mut(0);
  for (std::uint32_t r = 9; r < 20; ++r) {
    for (std::uint32_t c = 1; c < 4; ++c) {
      s->remove_cell(r, c);  // B10:D20, C15 among them
      changed.push_back({0, CellRef(r, c)});
    }
  }
  put("A3", "");
  put("E100", "");
  put("Z500", "1");
  changed.push_back({0, *CellRef::parse("Z500")});
  changed.push_back({0, *CellRef::parse("E100")});
  changed.push_back({0, *CellRef::parse("A3")});
  calc.cells_changed(wb, changed);
  EXPECT_EQ(at("A3"), num(3));
  EXPECT_EQ(at("E100"), num(2));
  EXPECT_EQ(at("C15"), num(6));
}

// An array typed after another's spill took its room shows #SPILL!; when that spill goes (its
// anchor overwritten, cleared or no longer an array) the array gets the room, wherever it lies
// up and left of where the spill ended, however far from the edited anchor.
TEST_F(RecalcTest, AnArrayGetsTheRoomASpillGaveUp) {
  struct Case {
    const char* what;
    const char* anchor_input;  // the spilling anchor B2's new content ("" clears it)
  };
  const Case cases[] = {
      {"a value typed over the anchor", "7"},
      {"the anchor cleared", ""},
      {"the anchor no longer an array", "=5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    wb = Workbook();
    calc = recalc::Calc();
    put("B2",
        "={1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,"
        "30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,56,"
        "57,58,59,60,61,62,63,64,65,66,67,68,69,70}");  // B2:BS2
    calc.recalc_all(wb);
    edit("BR1", "={1;2;3}");  // BR1:BR3 would cross B2's spill at BR2
    edit("C1", "=SUM(BR1:BR3)");
    ASSERT_EQ(at("BR1"), Value(CellError::Spill));
    edit("B2", c.anchor_input);
    EXPECT_EQ(at("BR1"), num(1));
    EXPECT_EQ(at("BR3"), num(3));
    EXPECT_EQ(at("C1"), num(6));
  }
}

// A table's cells take no spilled values: an array inside a table, or one whose spill would
// reach into one from the side or from above, shows #SPILL!; one beside or below it spills.
TEST_F(RecalcTest, ArraysDoNotSpillIntoTables) {
  cellwright_model::features::Table t;
  t.name = "T";
  t.range = *cellwright_core::addr::RangeRef::parse("C3:D5");  // header row 3, rows 4 and 5
  t.header_row = true;
  t.columns = {"h1", "h2"};
  wb.sheet_mut(0)->tables.push_back(t);
  put("C3", "1");
  put("D3", "2");
  put("A4", "={1,2,3}");   // A4:C4 reaches into the table's first data row
  put("E4", "={1;2}");     // E4:E5 beside it
  put("C7", "={1;2}");     // C7:C8 below it
  put("D1", "={1;2;3}");   // D1:D3 ends on the header, which holds a value
  put("D4", "={1;2}");     // inside
  calc.recalc_all(wb);
  EXPECT_EQ(at("A4"), Value(CellError::Spill));
  EXPECT_EQ(at("C4"), Value());
  EXPECT_EQ(at("D4"), Value(CellError::Spill));
  EXPECT_EQ(at("D1"), Value(CellError::Spill));
  EXPECT_EQ(at("E5"), num(2));
  EXPECT_EQ(at("C8"), num(2));
  // Typed afterwards, incrementally: a spill from above into the table's rows.
  put("C3", "");
  put("D3", "");
  edit("A4", "");
  edit("C1", "={1;2;3;4}");
  EXPECT_EQ(at("C1"), Value(CellError::Spill));
}

TEST_F(RecalcTest, OverlappingSpillsKeepTheFirstAnchor) {
  put("A1", "={1;2;3}");
  put("B2", "={4,5}");
  put("A3", "=0");
  calc.recalc_all(wb);
  EXPECT_EQ(at("A1"), Value(CellError::Spill));  // A3 holds a formula
  put("A3", "");
  put("A1", "={1,2,3}");
  put("B1", "");
  put("A2", "={7,8,9}");
  put("B2", "");
  put("C1", "");
  calc.recalc_all(wb);
  EXPECT_EQ(at("B1"), num(2));
  EXPECT_EQ(at("B2"), num(8));
}

TEST_F(RecalcTest, OneOffEvaluation) {
  put("A1", "4");
  EXPECT_EQ(recalc::evaluate(wb, 0, 0, 1, "==1+1"), num(2));
  EXPECT_EQ(recalc::evaluate(wb, 0, 0, 1, "=1+"), Value(CellError::Name));
  EXPECT_EQ(recalc::evaluate(wb, 0, 0, 1, "A1*2"), num(8));
}

TEST_F(RecalcTest, HundredThousandStepChainsDoNotOverflowTheStack) {
  const int n = 100000;
  auto* s = wb.sheet_mut(0);
  s->set_cell(0, 0, Cell(Value::number(1)));
  for (int i = 1; i < n; ++i) {
    s->set_cell(i, 0, Cell::with_formula(Formula::create("=A" + std::to_string(i) + "+1")));
    // The same chain read upwards in column B.
    s->set_cell(i - 1, 1, Cell::with_formula(Formula::create("=B" + std::to_string(i + 1) + "+1")));
  }
  s->set_cell(n - 1, 1, Cell(Value::number(1)));
  calc.recalc_all(wb);
  EXPECT_EQ(wb.sheet(0)->value(n - 1, 0), num(n));
  EXPECT_EQ(wb.sheet(0)->value(0, 1), num(n));
  edit("A1", "2");
  EXPECT_EQ(wb.sheet(0)->value(n - 1, 0), num(n + 1));
}

// A pass formats each number once per format code and date system: every
// TEXT cell must still read as formatting its own number would, whichever
// cell of a repeated number came first, for numbers alike but for their sign
// and for codes given as text from a cell.
TEST_F(RecalcTest, TextOfRepeatedNumbersIsEachNumbersOwn) {
  using cellwright_core::date::DateSystem;
  const double numbers[] = {45000.25, -0.0, 0.0, 1.5, -1.5, 1e-300, 45000.25};
  const std::string codes[] = {"yyyy-mm-dd", "0.00;(0.00)", "0.0%", "[h]:mm", "#,##0.000"};
  const std::string code_cells[] = {"$K$1", "$L$1", "$M$1", "$N$1", "$O$1"};
  for (const auto system : {DateSystem::D1900, DateSystem::D1904}) {
    SCOPED_TRACE(system == DateSystem::D1904 ? "1904" : "1900");
    wb = Workbook();
    wb.date_system = system;
    auto* s = wb.sheet_mut(0);
    for (std::uint32_t c = 0; c < std::size(codes); ++c)
      s->set_cell(0, c + 10, Cell(Value::text(codes[c])));
    // Each number on twenty rows, formatted by a literal code and by the
    // same code read from row 1.
    std::uint32_t row = 1;
    for (int round = 0; round < 20; ++round) {
      for (double x : numbers) {
        s->set_cell(row, 0, Cell(num(x)));
        const std::string a = "A" + std::to_string(row + 1);
        for (std::uint32_t c = 0; c < std::size(codes); ++c) {
          s->set_cell(row, 1 + 2 * c,
                      Cell::with_formula(Formula::create("=TEXT(" + a + ",\"" + codes[c] + "\")")));
          s->set_cell(
              row, 2 + 2 * c,
              Cell::with_formula(Formula::create("=TEXT(" + a + "," + code_cells[c] + ")")));
        }
        ++row;
      }
    }
    calc.recalc_all(wb);
    for (std::uint32_t r = 1; r < row; ++r) {
      const Value x = wb.sheet(0)->value(r, 0);
      for (std::uint32_t c = 0; c < std::size(codes); ++c) {
        auto want = cellwright_numfmt::text_function(x, codes[c], system == DateSystem::D1904);
        const Value expected =
            want.index() == 0 ? Value::text(std::get<0>(want)) : Value(std::get<1>(want));
        EXPECT_EQ(wb.sheet(0)->value(r, 1 + 2 * c), expected) << "row " << r + 1 << " " << codes[c];
        EXPECT_EQ(wb.sheet(0)->value(r, 2 + 2 * c), expected) << "row " << r + 1 << " " << codes[c];
      }
    }
  }
}

}  // namespace recalc_test
