#include "cellwright_calc/graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "cellwright_calc/precedents.h"
#include "cellwright_formula/parser.h"
#include "cellwright_formula/printer.h"
#include "cellwright_formula/shared_tree.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"

namespace graph_test {

using namespace cellwright_calc;
using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;

cellwright_model::workbook::Workbook three_sheets() {
  cellwright_model::workbook::Workbook wb;
  wb.sheets.clear();
  for (const char* n : {"Sheet3", "Sheet1", "Sheet2"}) {
    wb.sheets.push_back(std::make_shared<cellwright_model::sheet::Sheet>(n));
  }
  return wb;
}

std::string describe(const std::pair<PrecedentList, bool>& p) {
  std::string out;
  for (const auto& x : p.first) {
    if (!out.empty()) out += " ";
    out += std::to_string(x.sheet) + ":" + x.range.a1();
  }
  return out + (p.second ? " volatile" : "");
}

std::string precedents_of(std::string_view formula, std::size_t sheet = 1) {
  static auto wb = three_sheets();
  auto tree = std::get<cellwright_formula::ast::Expr>(
      cellwright_formula::parser::parse_syntax(formula, false));
  return describe(eval::precedents(wb, sheet, tree));
}

TEST(Precedents, ReferencesSheetsAndVolatility) {
  struct Case {
    const char* formula;
    const char* expected;
  } cases[] = {
      {"A1+B2:C3", "1:A1 1:B2:C3"},
      {"Sheet9!A1", ""},
      {"ISNUMBER(Sheet1:Sheet3!B2)", "0:B2 1:B2"},
      {"Sheet2!A:A", "2:A:A"},
      {"SUMIF(A1:A10,1,C1)", "1:C1:C10 1:A1:A10 1:C1"},
      {"SUMIF(A1:A10,1,C1048570)", "1:C1048570:C1048576 1:A1:A10 1:C1048570"},
      {"SUMIF(A1:A10,1,OFFSET(C1,0,0))", "1:A1:A10 1:C1 volatile"},
      {"MyName+1", " volatile"},
      {"Table1[Col]", " volatile"},
      {"NOSUCHFN(A1)", "1:A1 volatile"},
      {"NOW()+1", " volatile"},
      {"ISNUMBER(A1:A3)", "1:A1:A3"},
      {"A1:INDEX(B:B,5)", "1:A:B 1:A1 1:B:B"},
  };
  for (const auto& c : cases) EXPECT_EQ(precedents_of(c.formula), c.expected) << c.formula;
}

// A tree's plan, where it has one, gives at every origin what walking the tree there gives,
// edges of the grid included; trees that read a box worked out at the origin have none and the
// cache walks them.
TEST(Precedents, PlanOfASharedTreeMatchesTheWalkAtEveryOrigin) {
  namespace st = cellwright_formula::shared_tree;
  const auto wb = three_sheets();
  struct Case {
    const char* formula;
    bool planned;
  } cases[] = {
      {"IF(A2>500,A2*D2,-A2)", true},
      {"VLOOKUP(B2,Sheet2!$A$1:$B$1000,2,FALSE)", true},
      {"SUMIFS($A$1:$A$100000,$B$1:$B$100000,B2)", true},
      {"TEXT(C2,\"yyyy-mm-dd\")+A1", true},
      {"ISNUMBER(Sheet1:Sheet3!B2)+Sheet9!C3", true},
      {"MyName+NOW()+NOSUCHFN(A1:B$3)", true},
      {"$A1+B$1+A:A+3:3", true},
      {"SUMIF(A1:A10,1,C1)", false},
      {"A1:INDEX(B:B,5)", false},
  };
  const st::Origin origins[] = {{0, 0}, {1, 2}, {99999, 3}, {1048575, 16383}, {1048570, 16380}};
  for (const auto& c : cases) {
    const auto parsed = st::parse_shared(c.formula);
    ASSERT_TRUE(parsed) << c.formula;
    const auto& tree = *parsed->tree;
    const auto plan = eval::PrecedentPlan::make(wb, 1, tree);
    EXPECT_EQ(plan.has_value(), c.planned) << c.formula;
    eval::PrecedentCache cache;
    for (const auto& at : origins) {
      const auto walked = eval::precedents(wb, 1, tree, at);
      EXPECT_EQ(describe(cache.precedents(wb, 1, tree, at)), describe(walked)) << c.formula;
      if (plan) {
        EXPECT_EQ(describe(plan->at(at)), describe(walked)) << c.formula;
      }
    }
  }
}

PrecedentList one(std::string_view range, std::uint64_t sheet = 0) {
  return {Precedent{*RangeRef::parse(range), sheet}};
}

TEST(Graph, IndexFormsSplitAt64Columns) {
  auto narrow = recalc::Graph::entries(one("A1:BL10"));
  EXPECT_EQ(narrow.spans.size(), 64u);
  EXPECT_TRUE(narrow.wide.empty());
  auto wide = recalc::Graph::entries(one("A1:BM10"));
  EXPECT_TRUE(wide.spans.empty());
  EXPECT_EQ(wide.wide.size(), 1u);
  EXPECT_EQ(recalc::Graph::entries(one("1:1")).wide.size(), 1u);
  auto col = recalc::Graph::entries(one("A:A"));
  ASSERT_EQ(col.spans.size(), 1u);
  EXPECT_EQ(std::get<3>(col.spans[0]), 1048575u);
}

TEST(Graph, DependentsOfCellsAndRanges) {
  recalc::Graph g;
  SheetCell f1{0, CellRef(0, 5)}, f2{0, CellRef(1, 5)}, f3{0, CellRef(2, 5)}, f4{1, CellRef(0, 0)};
  g.insert(f1, {one("B2"), false});
  g.insert(f2, {one("B1:B5"), false});
  g.insert(f3, {one("A1:CZ3"), true});
  g.insert(f4, {one("B2", 1), false});
  g.settle();
  auto deps = [&](std::uint32_t r, std::uint32_t c) {
    std::vector<SheetCell> out;
    g.dependents(0, r, c, out);
    return std::set<SheetCell>(out.begin(), out.end());
  };
  EXPECT_EQ(deps(1, 1), (std::set<SheetCell>{f1, f2, f3}));
  EXPECT_EQ(deps(4, 1), (std::set<SheetCell>{f2}));
  EXPECT_EQ(deps(2, 80), (std::set<SheetCell>{f3}));
  EXPECT_EQ(deps(9, 1), (std::set<SheetCell>{}));
  EXPECT_EQ(g.volatile_cells().count(f3), 1u);

  std::vector<SheetCell> out;
  g.dependents_of_range(0, *RangeRef::parse("B4:C9"), out);
  EXPECT_EQ(std::set<SheetCell>(out.begin(), out.end()), (std::set<SheetCell>{f2}));
  out.clear();
  g.dependents_of_range(0, *RangeRef::parse("A1:Z10000"), out);
  EXPECT_EQ(std::set<SheetCell>(out.begin(), out.end()), (std::set<SheetCell>{f1, f2, f3}));

  g.remove(f2);
  g.insert(f3, {one("Z9"), false});
  g.settle();
  EXPECT_EQ(deps(1, 1), (std::set<SheetCell>{f1}));
  EXPECT_EQ(g.volatile_cells().count(f3), 0u);
  EXPECT_EQ(g.precedents_of(f3), one("Z9"));
  EXPECT_TRUE(g.precedents_of(f2).empty());
  EXPECT_EQ(g.column_index(0, 1), nullptr);  // no formula reads a span of column B any more
}

// The interval index answers like a plain list under random inserts and
// removes, and settling keeps its overlay within the thresholds.
TEST(Graph, MatchesBruteForceUnderChurn) {
  recalc::Graph g;
  std::map<SheetCell, RangeRef> live;
  std::mt19937 rng(7);
  for (int step = 0; step < 3000; ++step) {
    SheetCell f{0, CellRef(static_cast<std::uint32_t>(rng() % 400), 100)};
    if (rng() % 3 == 0) {
      g.remove(f);
      live.erase(f);
    } else {
      std::uint32_t r0 = rng() % 500, len = rng() % 40;
      RangeRef r(CellRef(r0, 2), CellRef(r0 + len, 2 + rng() % 3));
      g.insert(f, {{Precedent{r, 0}}, false});
      live[f] = r;
    }
    if (step % 50 == 0) {
      g.settle();
      for (std::uint32_t c = 2; c <= 4; ++c) {
        if (const auto* idx = g.column_index(0, c)) {
          EXPECT_LE(idx->pending_count(), 32u);
          EXPECT_LE(idx->removed_count(), std::max<std::size_t>(32, idx->item_count() / 2));
        }
      }
    }
    std::uint32_t row = rng() % 560;
    std::vector<SheetCell> out;
    g.dependents(0, row, 3, out);
    std::set<SheetCell> got(out.begin(), out.end()), want;
    for (const auto& [cell, r] : live) {
      if (r.contains(CellRef(row, 3))) want.insert(cell);
    }
    ASSERT_EQ(got, want) << "step " << step;
  }
}

// Single cells are read through per-column indexes of rows, which answer
// without their interval tree while every entry is one row; spans and single
// cells mixed in one column, churned, answer like a plain list too, for cell
// and range questions alike.
TEST(Graph, SingleCellReadsMatchBruteForceUnderChurn) {
  recalc::Graph g;
  std::map<SheetCell, std::vector<RangeRef>> live;
  std::mt19937 rng(11);
  for (int step = 0; step < 4000; ++step) {
    SheetCell f{0, CellRef(static_cast<std::uint32_t>(rng() % 300), 50)};
    if (rng() % 4 == 0) {
      g.remove(f);
      live.erase(f);
    } else {
      // Two reads: usually single cells, now and then a short span.
      std::vector<RangeRef> reads;
      PrecedentList prec;
      for (int k = 0; k < 2; ++k) {
        const std::uint32_t r0 = rng() % 200, c = 2 + rng() % 2;
        const std::uint32_t len = step > 2000 && rng() % 8 == 0 ? rng() % 5 : 0;
        reads.emplace_back(CellRef(r0, c), CellRef(r0 + len, c));
        prec.push_back(Precedent{reads.back(), 0});
      }
      g.insert(f, {prec, false});
      live[f] = reads;
    }
    if (step % 37 == 0) g.settle();
    const std::uint32_t row = rng() % 210, col = 2 + rng() % 2;
    std::vector<SheetCell> out;
    g.dependents(0, row, col, out);
    std::set<SheetCell> got(out.begin(), out.end()), want;
    for (const auto& [cell, reads] : live) {
      for (const auto& r : reads) {
        if (r.contains(CellRef(row, col))) want.insert(cell);
      }
    }
    ASSERT_EQ(got, want) << "step " << step;
    const RangeRef area(CellRef(row, 2), CellRef(row + rng() % 6, 3));
    out.clear();
    g.dependents_of_range(0, area, out);
    got = std::set<SheetCell>(out.begin(), out.end());
    want.clear();
    for (const auto& [cell, reads] : live) {
      for (const auto& r : reads) {
        if (r.intersection(area)) want.insert(cell);
      }
    }
    ASSERT_EQ(got, want) << "step " << step;
  }
}

// A builder keeps the nodes add() gives instead of looking them up again: each must still be
// the cell's node after settle, a group of one (whose edges settle hands back to its member)
// and a cell that could not join its tree's group included.
TEST(Graph, NodesGivenByAddStayTheCellsNodesThroughSettle) {
  recalc::Graph g;
  const char trees[2] = {0, 0};  // two trees, told apart by address
  const void* tree_a = &trees[0];
  const void* tree_b = &trees[1];
  const SheetCell lone{1, CellRef(0, 5)}, first{1, CellRef(0, 6)}, second{1, CellRef(1, 6)},
      stray{1, CellRef(2, 6)}, plain{1, CellRef(3, 6)};
  std::vector<std::pair<SheetCell, const recalc::Node*>> given = {
      {lone, g.add(lone, {one("A1:A3", 1), false}, tree_a)},
      {first, g.add(first, {one("B1", 1), false}, tree_b)},
      {second, g.add(second, {one("B2", 1), false}, tree_b)},
      // Reads two ranges where its group reads one: it keeps its own edges.
      {stray, g.add(stray, {{one("B3", 1)[0], one("C3", 1)[0]}, false}, tree_b)},
      {plain, g.add(plain, {one("D1:D9", 1), true})},
  };
  g.settle();
  for (const auto& [cell, node] : given) {
    EXPECT_EQ(g.node(cell), node) << cell.cell.a1();
  }
  EXPECT_EQ(describe({g.precedents_of(lone), false}), "1:A1:A3");
  EXPECT_EQ(g.node(lone)->group, recalc::kNoGroup);
  EXPECT_NE(g.node(second)->group, recalc::kNoGroup);
  EXPECT_EQ(describe({g.precedents_of(stray), false}), "1:B3 1:C3");
  EXPECT_TRUE(g.node(plain)->is_volatile);
  std::vector<SheetCell> readers;
  g.dependents(1, 1, 0, readers);
  EXPECT_EQ(readers, std::vector<SheetCell>{lone});
}

// The graph keeps at hand the band of nodes and the open group it wrote last.
// Neither may outlive a move or a clear: a moved graph answers as before, and
// the one moved from (or cleared) starts from nothing and is used again.
// Sorted look-ups and column walks give what node() gives cell by cell.
TEST(Graph, MovesClearsAndBandWalksKeepEveryNode) {
  const char trees[2] = {0, 0};
  const void* tree_a = &trees[0];
  const void* tree_b = &trees[1];
  recalc::Graph g;
  // Members of two trees, taken in turns, and a cell of its own.
  for (std::uint32_t r = 0; r < 100; ++r) {
    const std::string above = CellRef(r, 0).a1();
    g.add({1, CellRef(r, 3)}, {one(above, 1), false}, r % 10 < 7 ? tree_a : tree_b);
  }
  g.add({1, CellRef(40, 4)}, {one("A1:A3", 1), false});
  g.settle();
  recalc::Graph moved = std::move(g);
  g = recalc::Graph();
  g.add({1, CellRef(5, 3)}, {one("Z9", 1), false}, tree_a);
  g.settle();
  EXPECT_EQ(g.size(), 1u);
  EXPECT_EQ(describe({g.precedents_of({1, CellRef(5, 3)}), false}), "1:Z9");
  EXPECT_EQ(moved.size(), 101u);
  for (std::uint32_t r = 0; r < 100; ++r) {
    EXPECT_EQ(describe({moved.precedents_of({1, CellRef(r, 3)}), false}),
              "1:" + CellRef(r, 0).a1());
  }
  std::vector<SheetCell> readers;
  moved.dependents_of_range(1, RangeRef(CellRef(10, 0), CellRef(12, 0)), readers);
  std::sort(readers.begin(), readers.end());
  EXPECT_EQ(readers, (std::vector<SheetCell>{
                         {1, CellRef(10, 3)}, {1, CellRef(11, 3)}, {1, CellRef(12, 3)}}));

  std::vector<SheetCell> cells;
  for (std::uint32_t r = 30; r < 110; r += 3) cells.push_back({1, CellRef(r, 3)});
  cells.push_back({1, CellRef(40, 4)});
  cells.push_back({0, CellRef(40, 4)});
  cells.push_back({1, CellRef(31, 3)});  // out of order
  std::vector<const recalc::Node*> nodes;
  moved.nodes_of(
      cells.size(), [&](std::size_t i) { return cells[i]; }, nodes);
  ASSERT_EQ(nodes.size(), cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i)
    EXPECT_EQ(nodes[i], moved.node(cells[i])) << cells[i].cell.a1();
  std::vector<std::uint32_t> rows;
  moved.for_each_in_column(1, 3, 30, 70, [&](std::uint32_t r) { rows.push_back(r); });
  ASSERT_EQ(rows.size(), 41u);
  EXPECT_EQ(rows.front(), 30u);
  EXPECT_EQ(rows.back(), 70u);
  rows.clear();
  moved.for_each_in_column(1, 4, 0, 1048575, [&](std::uint32_t r) { rows.push_back(r); });
  EXPECT_EQ(rows, std::vector<std::uint32_t>{40});
  moved.clear();
  EXPECT_EQ(moved.size(), 0u);
  moved.add({1, CellRef(2, 3)}, {one("B2", 1), false}, tree_b);
  moved.settle();
  EXPECT_EQ(describe({moved.precedents_of({1, CellRef(2, 3)}), false}), "1:B2");
}

// A copy of the engine owns its graph: the copy's nodes are its own, so that
// the original changing or going away leaves the copy's answers as they were,
// and nodes removed from either are not seen through the other. Places freed
// by removed nodes are taken by later ones without mixing up their cells.
TEST(Graph, CopiesOwnTheirNodes) {
  auto original = std::make_unique<recalc::Graph>();
  const SheetCell a{0, CellRef(0, 2)}, b{0, CellRef(70, 2)}, c{2, CellRef(5, 900)};
  original->insert(a, {one("A1:A3", 0), false});
  original->insert(b, {one("B7", 0), true});
  original->settle();
  recalc::Graph copy = *original;
  original->remove(a);
  original->insert(c, {one("A2", 2), false});
  original->settle();
  EXPECT_EQ(describe({copy.precedents_of(b), copy.node(b)->is_volatile}), "0:B7 volatile");
  EXPECT_FALSE(copy.contains(c));
  original.reset();
  std::vector<SheetCell> readers;
  copy.dependents(0, 1, 0, readers);
  EXPECT_EQ(readers, std::vector<SheetCell>{a});
  EXPECT_EQ(copy.size(), 2u);
  // Churn through removed places: each cell keeps its own precedents.
  for (std::uint32_t r = 0; r < 300; ++r) {
    const SheetCell at{0, CellRef(r, 4)};
    copy.insert(at, {{Precedent{RangeRef(CellRef(r, 0), CellRef(r, 0)), 0}}, false});
    if (r % 3 != 0) copy.remove(at);
  }
  copy.settle();
  EXPECT_EQ(copy.size(), 102u);
  std::size_t seen = 0;
  copy.for_each_node([&](const SheetCell& cell, const recalc::Node&) {
    if (cell.cell.col != 4) return;
    ++seen;
    EXPECT_EQ(cell.cell.row % 3, 0u);
    EXPECT_EQ(describe({copy.precedents_of(cell), false}), "0:" + CellRef(cell.cell.row, 0).a1());
  });
  EXPECT_EQ(seen, 100u);
}

// Formulas filled over blocks keep one set of edges per group; the graph
// answers every question as one built of each cell's own precedents does,
// before and after cells of the groups are removed, replaced and put back.
TEST(Graph, GroupEdgesAnswerAsEachCellsOwn) {
  namespace st = cellwright_formula::shared_tree;
  static auto wb = three_sheets();
  struct Fill {
    const char* text;  // written at the block's first cell
    std::uint32_t r0, c0, rows, cols;
    int step = 1;  // -1: filled upwards
  } fills[] = {
      {"A1+1", 1, 0, 60, 1},                     // a chain: each reads the cell above
      {"SUM(B1:B4)*C3", 0, 5, 40, 1},            // a moving area and a moving cell
      {"SUM($C$1:$C$50)-D1", 0, 6, 40, 1},       // the same range for every member
      {"A$1*B1+$A2", 2, 8, 10, 6},               // a block: mixed anchors, filled down and across
      {"Sheet2!D5+SUM($B$2:B2)", 0, 15, 30, 1},  // another sheet; an area that grows
      {"F1", 0, 20, 1, 30},                      // a row filled across
      {"A1", 5, 60, 6, 1, -1},        // filled up past the sheet's top: those read nothing there
      {"SUM(C2:BZ2)", 3, 70, 20, 1},  // wide areas
      {"B2*NOW()", 0, 75, 40, 1},     // volatile members
  };
  std::map<SheetCell, std::pair<PrecedentList, bool>> own;
  // `planned` takes its cells from the trees' precedent plans, with no list
  // per cell; it must group and answer as `grouped` does. `joined` is built
  // in three parts that share bands of rows and groups of one tree, one of
  // them settled (its groups indexed) before it is absorbed. `columns` takes
  // each filled column whole, top down, over some of its cells already there
  // with other precedents.
  recalc::Graph grouped, planned, plain, joined, columns;
  std::size_t replaced = 0;  // cells of `columns` there before, not filled upwards
  recalc::Graph parts[3];
  for (const auto& f : fills) {
    auto parsed = st::parse_text(f.text);
    ASSERT_TRUE(parsed) << f.text;
    const st::Origin base = parsed->shared.origin;
    const auto plan = eval::PrecedentPlan::make(wb, 1, *parsed->shared.tree);
    ASSERT_TRUE(plan) << f.text;
    for (std::uint32_t i = 0; i < f.rows; ++i) {
      for (std::uint32_t j = 0; j < f.cols; ++j) {
        // The formula moved by (i, j) from the block's first cell.
        const std::uint32_t di = f.step > 0 ? i : 0u - i;
        const st::Origin at{base.row + di, base.col + j};
        const SheetCell cell{1, CellRef(f.r0 + di, f.c0 + j)};
        auto p = eval::precedents(wb, 1, *parsed->shared.tree, at);
        own[cell] = p;
        grouped.add(cell, {p.first, p.second}, parsed->shared.tree.get());
        planned.add(cell, *plan, at, parsed->shared.tree.get());
        plain.insert(cell, {p.first, p.second});
        parts[(cell.cell.row / 5 + cell.cell.col) % 3].add(cell, *plan, at,
                                                           parsed->shared.tree.get());
        if ((i * 7 + j) % 11 == 3) {
          columns.insert(cell, {one("Z9", 1), false});
          if (f.step > 0) ++replaced;
        }
      }
    }
    for (std::uint32_t j = 0; j < f.cols; ++j) {
      // The column's top cell and its origin: the last one filled when filled upwards.
      const std::uint32_t up = f.step > 0 ? 0u : f.rows - 1;
      columns.refresh_column(1, f.c0 + j, f.r0 - up, f.rows, *plan, {base.row - up, base.col + j},
                             parsed->shared.tree.get());
    }
  }
  columns.settle();
  EXPECT_EQ(columns.size(), own.size());
  // Every cell filled down that was not there before joins its group, as
  // cell by cell; those there before keep edges of their own.
  EXPECT_GE(columns.grouped_count(), own.size() - 6 - replaced);
  EXPECT_LE(columns.grouped_count(), own.size() - replaced);
  grouped.settle();
  planned.settle();
  plain.settle();
  parts[1].settle();
  joined.absorb(std::move(parts[0]));
  joined.absorb(std::move(parts[1]));
  // Numbered ahead, as a graph built on several threads does.
  parts[2].number_groups_from(static_cast<std::uint32_t>(joined.group_count()));
  joined.absorb(std::move(parts[2]));
  EXPECT_EQ(parts[2].size(), 0u);
  joined.settle();
  EXPECT_EQ(joined.size(), own.size());
  // All but the six filled upwards, which read past the top (the first of
  // them alone would be a group of one).
  EXPECT_EQ(grouped.grouped_count(), own.size() - 6);
  EXPECT_EQ(planned.grouped_count(), own.size() - 6);

  std::mt19937 rng(5);
  auto compare_one = [&](recalc::Graph& grouped, int step) {
    for (int q = 0; q < 200; ++q) {
      const std::uint64_t sheet = rng() % 3 == 0 ? 2 : 1;
      const std::uint32_t r = rng() % 70, c = rng() % 90;
      std::vector<SheetCell> a, b;
      grouped.dependents(sheet, r, c, a);
      plain.dependents(sheet, r, c, b);
      ASSERT_EQ(std::set<SheetCell>(a.begin(), a.end()), std::set<SheetCell>(b.begin(), b.end()))
          << "step " << step << " cell " << sheet << ":" << CellRef(r, c).a1();
      const RangeRef area(CellRef(r, c), CellRef(r + rng() % 8, c + rng() % 8));
      a.clear();
      b.clear();
      grouped.dependents_of_range(sheet, area, a);
      plain.dependents_of_range(sheet, area, b);
      ASSERT_EQ(std::set<SheetCell>(a.begin(), a.end()), std::set<SheetCell>(b.begin(), b.end()))
          << "step " << step << " area " << area.a1();
    }
    ASSERT_EQ(grouped.volatile_cells(), plain.volatile_cells()) << "step " << step;
    for (const auto& [cell, p] : own) {
      ASSERT_EQ(grouped.precedents_of(cell), p.first) << cell.cell.a1();
      const auto* node = grouped.node(cell);
      ASSERT_NE(node, nullptr);
      PrecedentList visited;
      grouped.for_each_precedent(cell, *node, [&](const Precedent& x) { visited.push_back(x); });
      ASSERT_EQ(visited, p.first) << cell.cell.a1();
    }
  };
  auto compare = [&](int step) {
    compare_one(grouped, step);
    compare_one(planned, step);
    compare_one(joined, step);
    compare_one(columns, step);
  };
  compare(0);
  std::vector<SheetCell> cells;
  for (const auto& [cell, p] : own) cells.push_back(cell);
  for (int step = 1; step <= 6; ++step) {
    for (int k = 0; k < 25; ++k) {
      const SheetCell cell = cells[rng() % cells.size()];
      if (rng() % 2 == 0) {
        grouped.remove(cell);
        planned.remove(cell);
        plain.remove(cell);
        joined.remove(cell);
        columns.remove(cell);
        own.erase(cell);
      } else {
        // Another formula in the middle of a group, or the same one put back.
        const PrecedentList other = one("Z" + std::to_string(rng() % 40 + 1), 1);
        auto p = rng() % 2 == 0 && own.count(cell) ? own[cell] : std::make_pair(other, false);
        grouped.insert(cell, {p.first, p.second});
        planned.insert(cell, {p.first, p.second});
        plain.insert(cell, {p.first, p.second});
        joined.insert(cell, {p.first, p.second});
        columns.insert(cell, {p.first, p.second});
        own[cell] = p;
      }
    }
    grouped.settle();
    planned.settle();
    plain.settle();
    joined.settle();
    compare(step);
  }
}

}  // namespace graph_test
