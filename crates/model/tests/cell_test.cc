#include "cellwright_model/cell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fake_syntax.h"

namespace cellwright_model::cell {
namespace cell_test {

using cellwright_core::value::CellError;
using testing::install_fake_syntax;

TEST(Formula, ParsedFormulasKeepThePrintedText) {
  const auto& syntax = install_fake_syntax();
  const int before = syntax.parses;
  const Formula typed = Formula::create("=sum(a1:b2)");
  EXPECT_EQ(syntax.parses, before + 1);  // parsed once when made
  EXPECT_EQ(typed.text(), "SUM(A1:B2)");
  ASSERT_NE(typed.cached_expr(), nullptr);
  EXPECT_FALSE(typed.array().has_value());
  EXPECT_EQ(Formula::create("sum(a1:b2)"), typed);
  // Only one "=" is removed from text kept as typed.
  EXPECT_EQ(Formula::create("==1+").text(), "=1+");
  // The cached tree is handed out without parsing again.
  const int cached = syntax.parses;
  EXPECT_EQ(typed.expr_arc(), typed.cached_expr());
  EXPECT_TRUE(std::holds_alternative<ExprHandle>(typed.expr()));
  EXPECT_EQ(syntax.parses, cached);
}

// A formula keeping a shared tree prints its text once; moved, by construction or by
// assignment, the text goes with it and is freed once, by whichever formula holds it last.
TEST(Formula, ThePrintedTextOfASharedTreeMovesWithTheFormula) {
  const auto& syntax = install_fake_syntax();
  const auto tree = std::get<ExprHandle>(syntax.parse("sum(a1,b2)"));
  Formula a = Formula::from_shared({tree, 4, 2});
  ASSERT_EQ(a.text(), "SUM(A1,B2)");
  Formula b(std::move(a));
  EXPECT_EQ(b.text(), "SUM(A1,B2)");
  Formula c = Formula::from_shared({tree, 0, 0});
  ASSERT_EQ(c.text(), "SUM(A1,B2)");
  c = std::move(b);
  EXPECT_EQ(c.text(), "SUM(A1,B2)");
  EXPECT_EQ(c.shared_expr(), tree);
  b = std::move(c);
  EXPECT_EQ(b.text(), "SUM(A1,B2)");
}

// The death test runs in a fresh process that has installed no syntax.
TEST(FormulaDeathTest, CreatingWithoutASyntaxStopsTheProcess) {
#ifdef NDEBUG
  GTEST_SKIP() << "the check is on in builds with assertions";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(Formula::create("=sum(a1:b2)"), "no formula syntax is installed");
#endif
}

TEST(Formula, UnparsableTextIsKeptAsTyped) {
  install_fake_syntax();
  const Formula f = Formula::create("=1+");
  EXPECT_EQ(f.text(), "1+");
  EXPECT_EQ(f.cached_expr(), nullptr);
  const ParseResult r = f.expr();
  ASSERT_TRUE(std::holds_alternative<ParseFailure>(r));
  EXPECT_EQ(std::get<ParseFailure>(r).message, "unexpected token");
  EXPECT_EQ(f.expr_arc(), nullptr);
  EXPECT_EQ(Cell::with_formula(f).input_text(), "=1+");
}

TEST(Formula, StoredFormulasParseOnDemandWithoutCaching) {
  const auto& syntax = install_fake_syntax();
  const auto block = RangeRef::parse("A1:A3");
  const Formula stored = Formula::stored("SUM(B1:B3)", block);
  EXPECT_EQ(stored.cached_expr(), nullptr);
  const int before = syntax.parses;
  const ExprHandle a = stored.expr_arc();
  const ExprHandle b = stored.expr_arc();
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);  // not kept: parsed again
  EXPECT_EQ(syntax.parses, before + 2);
  EXPECT_TRUE(syntax.equal(*a, *b));
  EXPECT_EQ(stored.cached_expr(), nullptr);

  const Formula rebuilt = Formula::from_expr(a);
  EXPECT_EQ(rebuilt.text(), "SUM(B1:B3)");
  EXPECT_EQ(rebuilt.cached_expr(), a);
  EXPECT_FALSE(rebuilt.array().has_value());
  EXPECT_EQ(rebuilt.with_array(block).array(), block);
}

TEST(Formula, Equality) {
  install_fake_syntax();
  const auto block = RangeRef::parse("C1:C2");
  struct Case {
    Formula a, b;
    bool equal;
  };
  const Case cases[] = {
      {Formula::create("sum(a1)"), Formula::create("SUM(A1)"), true},   // separate but equal trees
      {Formula::create("sum(a1)"), Formula::stored("SUM(A1)"), false},  // tree against no tree
      {Formula::stored("SUM(A1)"), Formula::stored("SUM(A1)"), true},
      {Formula::stored("SUM(A1)"), Formula::stored("SUM(A1)", block), false},
      {Formula::create("sum(a1)").with_array(block), Formula::create("sum(a1)").with_array(block),
       true},
      {Formula::stored("1+"), Formula::stored("1+ "), false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.a == c.b, c.equal) << c.a.text() << " / " << c.b.text();
}

// Counts the values alive, to see each made value go exactly once.
struct Counted {
  static inline int alive = 0;
  explicit Counted(int v) : value(v) { ++alive; }
  Counted(const Counted&) = delete;
  ~Counted() { --alive; }
  int value;
};

TEST(SharedMaker, ValuesLiveWhileHeldAndGoWithTheirLastHandle) {
  using Handle = Shared<Counted>;
  std::vector<Handle> kept;
  {
    Handle::Maker maker(4);
    // Ten values over blocks of four: the last block is left part empty.
    for (int i = 0; i < 10; ++i) kept.push_back(maker.make(i));
    // A maker of no room makes blocks of one.
    Handle::Maker single(0);
    Handle alone = single.make(99);
    EXPECT_EQ(alone->value, 99);
  }
  EXPECT_EQ(Counted::alive, 10);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(kept[static_cast<std::size_t>(i)]->value, i);
    EXPECT_EQ(kept[static_cast<std::size_t>(i)].use_count(), 1u);
  }
  // Copies share the value; the block of the first four outlives the values
  // dropped from it while one of them is held.
  Handle copy = kept[2];
  EXPECT_TRUE(copy.same(kept[2]));
  EXPECT_EQ(kept[2].use_count(), 2u);
  for (std::size_t i : {0u, 1u, 2u, 3u}) kept[i].reset();
  EXPECT_EQ(Counted::alive, 7);
  EXPECT_EQ(copy->value, 2);
  // Handles made alone and in blocks mix freely.
  kept[0] = Handle::make(-1);
  EXPECT_EQ(Counted::alive, 8);
  copy.reset();
  kept.clear();
  EXPECT_EQ(Counted::alive, 0);
}

TEST(Cell, InputText) {
  install_fake_syntax();
  Cell computed = Cell::with_formula(Formula::create("=sum(a1:b2)"));
  computed.value = Value::number(42);
  struct Case {
    Cell cell;
    std::string text;
  };
  const Case cases[] = {
      {computed, "=SUM(A1:B2)"},
      {Cell(Value::text("007")), "007"},
      {Cell(Value::number(7)), "7"},
      {Cell(Value::number(0.1 + 0.2)), "0.3"},
      {Cell(Value::boolean(true)), "TRUE"},
      {Cell(Value(CellError::NA)), "#N/A"},
      {Cell(Value(), {}, 5), ""},
      {Cell(Value::text("=not a formula")), "=not a formula"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.cell.input_text(), c.text);
}

TEST(Cell, FormulaCellsStartEmptyAndShareTheirFormula) {
  install_fake_syntax();
  const Cell c = Cell::with_formula(Formula::create("x"));
  EXPECT_TRUE(c.value.is_empty());
  EXPECT_EQ(c.style, 0u);
  EXPECT_FALSE(c.is_empty());
  const Cell copy = c;
  EXPECT_TRUE(copy.formula.same(c.formula));
  EXPECT_EQ(c.formula.use_count(), 2u);
  EXPECT_EQ(sizeof(Cell), 40u);
}

TEST(Cell, Equality) {
  install_fake_syntax();
  struct Case {
    Cell a, b;
    bool equal;
  };
  const Case cases[] = {
      {Cell(Value::number(0.0)), Cell(Value::number(-0.0)), true},
      {Cell(Value::number(std::nan(""))), Cell(Value::number(std::nan(""))), false},
      {Cell(Value::text("a")), Cell(Value::text("A")), false},
      {Cell(Value::number(1), {}, 1), Cell(Value::number(1), {}, 2), false},
      {Cell(Value::number(1)), Cell(Value::text("1")), false},
      {Cell::with_formula(Formula::create("sum(a1)")),
       Cell::with_formula(Formula::create("SUM(A1)")), true},
      {Cell::with_formula(Formula::create("sum(a1)")),
       Cell::with_formula(Formula::stored("SUM(A1)")), false},
      {Cell::with_formula(Formula::stored("A1")), Cell(Value()), false},
      {Cell(Value(cellwright_core::value::Array::row({Value::number(1), Value::text("x")}))),
       Cell(Value(cellwright_core::value::Array::row({Value::number(1), Value::text("x")}))), true},
      {Cell(Value(cellwright_core::value::Array::row({Value::number(1)}))),
       Cell(Value(cellwright_core::value::Array::column({Value::number(1), Value::number(1)}))),
       false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].a == cases[i].b, cases[i].equal) << i;
  }
}

}  // namespace cell_test
}  // namespace cellwright_model::cell
