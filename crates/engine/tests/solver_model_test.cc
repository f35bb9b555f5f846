// The Solver model: reading data.solver parameters (the constraint grammar and every message),
// writing a model back as parameters, the reference helpers, and the saved model in solver_*
// names. The readers work on a session's workbook, as the Solver run and the reports use them.
#include <gtest/gtest.h>

#include <string>

#include "cmd/solver/model.h"
#include "engine_fixture.h"

namespace {

using engine_fixture::ok;
using Json = engine_fixture::Json;
using namespace cellwright_engine::cmd::solver;
using cellwright_core::addr::CellRef;
using cellwright_engine::EngineError;
using cellwright_engine::cmd::Or;

std::string text_of(const EngineError& e) { return e.text(); }

// B2:B4 hold constants and can serve as variables; B5, B6 and B10 hold formulas. The objective B10
// starts at (1 + 2 + 3) * 2 = 12.
struct SolverModel : engine_fixture::Book {
  void SetUp() override {
    Book::SetUp();
    set("B2", "1");
    set("B3", "2");
    set("B4", "3");
    set("B5", "=B2+B3+B4");
    set("B10", "=B5*2");
    set("B6", "=B2");
  }
  const cellwright_model::workbook::Workbook& wb() { return *doc().workbook; }
  Or<Constraint> constraint(const Json& v) { return parse_constraint(wb(), 0, v); }
  std::string constraint_error(const Json& v) {
    auto r = constraint(v);
    if (auto* e = std::get_if<EngineError>(&r)) return text_of(*e);
    return "accepted";
  }
  // Fills in the objective and the variables only when their keys are absent. A key that is
  // present with null or an empty string is kept, which lets the refusal cases reach the parser; p
  // is a copy, so the caller's parameters stay as they were.
  Or<Model> model(Json p) {
    if (!p.contains("objective")) p["objective"] = "B10";
    if (!p.contains("variables")) p["variables"] = "B2:B4";
    return parse_model(s, p);
  }
  std::string model_error(const Json& p) {
    auto r = model(p);
    if (auto* e = std::get_if<EngineError>(&r)) return text_of(*e);
    return "accepted";
  }
};

std::vector<CellRef> cells(std::initializer_list<const char*> a1) {
  std::vector<CellRef> out;
  for (auto t : a1) out.push_back(*CellRef::parse(t));
  return out;
}

// Longer spellings win over the single sign, so =< is Le, not Eq followed by <. An extra equals
// sign before the right side is dropped: B5 >= =C6 keeps C6 as its text. A word relation needs no
// blank before it, as in B3bin.
TEST_F(SolverModel, TextConstraintsSplitAtTheFirstRelation) {
  const struct {
    const char* text;
    std::vector<CellRef> lhs;
    Rel rel;
    // The right side's text keeps its dollar signs and its thousands comma, while rhs holds what
    // it means: a number, a list of cells, or nothing for int and bin.
    const char* rhs_text;
    Rhs rhs;
  } cases[] = {
      {"B5 <= 10", cells({"B5"}), Rel::Le, "10", 10.0},
      {"B2:B4 >= C2:C4", cells({"B2", "B3", "B4"}), Rel::Ge, "C2:C4", cells({"C2", "C3", "C4"})},
      {"B2:B4 >= C2", cells({"B2", "B3", "B4"}), Rel::Ge, "C2", cells({"C2"})},
      {"B5 = 10", cells({"B5"}), Rel::Eq, "10", 10.0},
      {"B5 == 10", cells({"B5"}), Rel::Eq, "10", 10.0},
      {"B5 =< 3", cells({"B5"}), Rel::Le, "3", 3.0},
      {"B5 => 3", cells({"B5"}), Rel::Ge, "3", 3.0},
      {"B5 ≤ 0.5", cells({"B5"}), Rel::Le, "0.5", 0.5},
      {"B5 ≥ 1,000", cells({"B5"}), Rel::Ge, "1,000", 1000.0},
      {"B5 >= =C6", cells({"B5"}), Rel::Ge, "C6", cells({"C6"})},
      {"B5 = = 7", cells({"B5"}), Rel::Eq, "7", 7.0},
      {"B3 BIN", cells({"B3"}), Rel::Bin, "", std::monostate{}},
      {"B3 binary", cells({"B3"}), Rel::Bin, "", std::monostate{}},
      {"B3bin", cells({"B3"}), Rel::Bin, "", std::monostate{}},
      {"B2 integer", cells({"B2"}), Rel::Int, "", std::monostate{}},
      {"  B2:B3 int ", cells({"B2", "B3"}), Rel::Int, "", std::monostate{}},
      {"B2,B2 <= 4", cells({"B2", "B2"}), Rel::Le, "4", 4.0},  // repeats kept on the left
      {"$B$5<=$C$1", cells({"B5"}), Rel::Le, "$C$1", cells({"C1"})},
  };
  for (const auto& c : cases) {
    auto r = constraint(c.text);
    ASSERT_FALSE(cellwright_engine::cmd::failed(r)) << c.text << ": " << constraint_error(c.text);
    const Constraint& got = std::get<Constraint>(r);
    EXPECT_EQ(got.lhs, c.lhs) << c.text;
    EXPECT_EQ(got.rel, c.rel) << c.text;
    EXPECT_EQ(got.rhs_text, c.rhs_text) << c.text;
    EXPECT_EQ(got.rhs, c.rhs) << c.text;
  }
}

// The three parts can come under several keys: lhs, cell or range; op or relation; rhs or value. A
// JSON number on the right becomes both the value and its text.
TEST_F(SolverModel, ObjectConstraints) {
  auto r = constraint(Json{{"lhs", "B6"}, {"op", "="}, {"rhs", 3}});
  ASSERT_FALSE(cellwright_engine::cmd::failed(r));
  EXPECT_EQ(std::get<Constraint>(r).rhs_text, "3");
  EXPECT_EQ(std::get<Constraint>(r).rhs, Rhs(3.0));
  // Int takes no right side, so the unreadable text is ignored and rhs stays empty.
  r = constraint(Json{{"cell", "B2"}, {"relation", "int"}, {"rhs", "junk"}});
  ASSERT_FALSE(cellwright_engine::cmd::failed(r));
  EXPECT_EQ(std::get<Constraint>(r).rel, Rel::Int);
  EXPECT_EQ(std::get<Constraint>(r).rhs, Rhs());
  r = constraint(Json{{"range", "B2:B3"}, {"op", "ge"}, {"value", 0.25}});
  ASSERT_FALSE(cellwright_engine::cmd::failed(r));
  EXPECT_EQ(std::get<Constraint>(r).rhs_text, "0.25");
  // A large or tiny JSON number is written plainly, never with an exponent.
  r = constraint(Json{{"lhs", "B2"}, {"op", "le"}, {"rhs", 1e21}});
  EXPECT_EQ(std::get<Constraint>(r).rhs_text, "1000000000000000000000");
  r = constraint(Json{{"lhs", "B2"}, {"op", "le"}, {"rhs", 1.5e-7}});
  EXPECT_EQ(std::get<Constraint>(r).rhs_text, "0.00000015");
}

TEST_F(SolverModel, ConstraintRefusals) {
  // Other has to exist, or Other!B2 would be refused as an unknown sheet instead of as a cell on
  // the wrong one.
  ok(s, "home.insertSheet", R"({"name":"Other"})");
  ok(s, "sheet.activate", R"({"sheet":0})");
  const std::string bad = "invalid parameters for `data.solver`: ";
  // B2:B4 is three cells and C2:C3 two, so their sizes clash. A1:AA1000 is 27 columns by 1000
  // rows, 27,000 cells, while A1:A1001 is just one over the limit. A null or a boolean on the
  // right counts as missing.
  const struct {
    Json value;
    std::string message;
  } cases[] = {
      {"B5 < 10", bad + "not a constraint: `B5 < 10`"},
      {"B5", bad + "not a constraint: `B5`"},
      {5, bad + R"(a constraint is a string like "B5 <= 10" or {lhs, op, rhs})"},
      {Json::array(), bad + R"(a constraint is a string like "B5 <= 10" or {lhs, op, rhs})"},
      {Json{{"lhs", "B6"}, {"op", " LT "}}, bad + "unknown constraint relation ` LT `"},
      {Json{{"lhs", "B6"}, {"op", "eq"}}, bad + "missing the constraint's right side"},
      {Json{{"lhs", "B6"}, {"op", "eq"}, {"rhs", true}},
       bad + "missing the constraint's right side"},
      {Json{{"lhs", "B6"}, {"op", "eq"}, {"rhs", nullptr}},
       bad + "missing the constraint's right side"},
      {"B2:B4 >= C2:C3",
       "The constraint's two sides must be the same size (or the right side one cell)."},
      {"Other!B2 <= 1", "Constraint cells must be on the objective cell's sheet."},
      {"B2 <= Other!C1", "Constraint cells must be on the objective cell's sheet."},
      {"Nope!B2 <= 1", bad + "no sheet named `Nope`"},
      {"B2,Other!B3 <= 1", bad + "all cells of a reference must be on one sheet"},
      {"B2,ZZZZ1 <= 1", bad + "not a reference: `ZZZZ1`"},
      {" <= 1", bad + "not a reference: ``"},
      {"A1:AA1000 <= 1", bad + "too many cells (at most 1000)"},
      {"A:A <= 1", bad + "too many cells (at most 1000)"},
      {"B2 <= A1:A1001", bad + "too many cells (at most 1000)"},
      {"B2 <= junk text", bad + "not a reference: `junk text`"},
  };
  for (const auto& c : cases) EXPECT_EQ(constraint_error(c.value), c.message) << c.value.dump();
}

// Blanks around a spelling are trimmed, the no-break and the ideographic space included, and case
// is ignored. A strict < has no relation of its own and gives no value.
TEST(SolverRel, Spellings) {
  const struct {
    const char* text;
    std::optional<Rel> rel;
  } cases[] = {{"<=", Rel::Le},
               {"=<", Rel::Le},
               {" LE ", Rel::Le},
               {"≤", Rel::Le},
               {"=", Rel::Eq},
               {"==", Rel::Eq},
               {"Eq", Rel::Eq},
               {">=", Rel::Ge},
               {"=>", Rel::Ge},
               {"ge", Rel::Ge},
               {"\u00a0≥\u3000", Rel::Ge},
               {"INT", Rel::Int},
               {"integer", Rel::Int},
               {"bin", Rel::Bin},
               {"Binary", Rel::Bin},
               {"<", std::nullopt},
               {"lt", std::nullopt},
               {"", std::nullopt},
               {"dif", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(Rel::parse(c.text), c.rel) << c.text;
}

// The repeated B3 is dropped from the variable list, unlike on a constraint's left side, but the
// text stays as typed.
TEST_F(SolverModel, ParametersReadIntoAModel) {
  auto r = model({{"goal", "Maximize"},
                  {"variables", "B2:B4,B3,D1"},
                  {"constraints", {"B5 <= 10", "B2 int"}},
                  {"method", "Simplex LP"}});
  ASSERT_FALSE(cellwright_engine::cmd::failed(r)) << model_error({});
  const Model& m = std::get<Model>(r);
  EXPECT_EQ(m.goal.kind, Goal::Max);
  EXPECT_EQ(m.variables, cells({"B2", "B3", "B4", "D1"}));
  EXPECT_EQ(m.variables_text, "B2:B4,B3,D1");
  EXPECT_EQ(m.objective, *CellRef::parse("B10"));
  EXPECT_EQ(m.constraints.size(), 2u);
  EXPECT_TRUE(m.non_negative);
  EXPECT_EQ(m.method, Method::Simplex);
  EXPECT_EQ(m.evo, EvoOptions{});

  // Goals match without regard to case; methods also come in several spellings, so simplex_lp and
  // GRG-Nonlinear are read. Without a goal the model maximizes, and without a method it uses Grg.
  const struct {
    Json params;
    Goal::Kind goal;
    Method method;
  } cases[] = {
      {{{"goal", "MAX"}}, Goal::Max, Method::Grg},
      {{{"to", "minimum"}, {"method", "simplex_lp"}}, Goal::Min, Method::Simplex},
      {{{"goal", "Value Of"}, {"value", "2.5"}, {"method", "GRG-Nonlinear"}},
       Goal::Value,
       Method::Grg},
      {{{"goal", "valueof"}, {"value", -3}, {"method", "genetic"}},
       Goal::Value,
       Method::Evolutionary},
      {{{"method", "LP"}}, Goal::Max, Method::Simplex},
  };
  for (const auto& c : cases) {
    auto got = model(c.params);
    ASSERT_FALSE(cellwright_engine::cmd::failed(got)) << c.params.dump() << model_error(c.params);
    EXPECT_EQ(std::get<Model>(got).goal.kind, c.goal) << c.params.dump();
    EXPECT_EQ(std::get<Model>(got).method, c.method) << c.params.dump();
  }
  EXPECT_EQ(std::get<Model>(model({{"goal", "value"}, {"value", "2.5"}})).goal.target, 2.5);
  EXPECT_FALSE(std::get<Model>(model({{"nonNegative", false}})).non_negative);
  // A null objective counts as absent, so the set key is read in its place; model() leaves the
  // null alone because the key is there.
  EXPECT_EQ(std::get<Model>(model({{"objective", nullptr}, {"set", "B10"}})).objective,
            *CellRef::parse("B10"));
}

TEST_F(SolverModel, ParameterRefusalsInTheirOrder) {
  ok(s, "home.insertSheet", R"({"name":"Other"})");
  ok(s, "cell.set", R"({"cell":"Other!A1","input":"=1"})");
  ok(s, "sheet.activate", R"({"sheet":0})");
  const std::string bad = "invalid parameters for `data.solver`: ";
  Json many = Json::array();
  for (int i = 0; i < 1001; ++i) many.push_back("B5 <= 1");
  Json cells_over = Json::array();
  // Five times 200 cells is exactly 1000, so the B5 added after them tips the total over while the
  // number of constraints is only six.
  for (int i = 0; i < 5; ++i) cells_over.push_back("A1:A200 <= 1");
  cells_over.push_back("B5 <= 1");
  // A1:A200,A1 names only 200 different cells but is refused, so the limit counts repeats before
  // they are dropped. B2:B6 fails because B5 and B6 hold formulas. A goal's blanks are not
  // trimmed, and the method is echoed in its reduced form: Simplex LP! comes back as simplexlp!.
  const struct {
    Json params;
    std::string message;
  } cases[] = {
      {{{"objective", ""}}, "The objective must be a single cell."},
      {{{"objective", 10}}, "The objective must be a single cell."},
      {{{"objective", "B2:B3"}}, "The objective must be a single cell."},
      {{{"objective", "Nope!B10"}}, "The objective must be a single cell."},
      {{{"objective", "B2"}}, "The objective cell must contain a formula."},
      {{{"goal", " max"}}, bad + "unknown goal ` max` (max, min or value)"},
      {{{"goal", "Most"}}, bad + "unknown goal `most` (max, min or value)"},
      {{{"goal", "value"}}, bad + "goal `value` needs a number in `value`"},
      {{{"goal", "value"}, {"value", "abc"}}, bad + "goal `value` needs a number in `value`"},
      {{{"variables", "A1:A201"}}, "Too many variable cells (at most 200)."},
      {{{"variables", "A1:A200,A1"}}, "Too many variable cells (at most 200)."},
      {{{"variables", ""}}, "The variable cells must be a reference like B2:B4."},
      {{{"variables", "B2:"}}, "The variable cells must be a reference like B2:B4."},
      {{{"variables", "Other!B2"}}, "The variable cells must be on the objective cell's sheet."},
      {{{"variables", "B2:B6"}}, "Variable cells must hold constants, not formulas."},
      {{{"constraints", "B5 <= 1"}}, bad + "`constraints` must be an array"},
      {{{"constraints", nullptr}}, bad + "`constraints` must be an array"},
      {{{"constraints", many}}, "Too many constraints (at most 1000)."},
      {{{"constraints", cells_over}}, "Too many constraints (at most 1000 cells)."},
      {{{"constraints", {"B5 int"}}}, "Integer and binary constraints must be on variable cells."},
      {{{"constraints", {"B5 < 1"}}}, bad + "not a constraint: `B5 < 1`"},
      {{{"method", "Simplex LP!"}},
       bad + "unknown method `simplexlp!` (grg, simplex or evolutionary)"},
  };
  for (const auto& c : cases) EXPECT_EQ(model_error(c.params), c.message) << c.params.dump();
  // The objective's sheet is the variables' default: a model of another sheet.
  auto r = model({{"objective", "Other!A1"}, {"variables", "B1"}});
  ASSERT_FALSE(cellwright_engine::cmd::failed(r));
  // Sheet 0 is active, yet the bare B1 is taken on Other, so the model's sheet comes from the
  // objective.
  EXPECT_EQ(std::get<Model>(r).sheet, 1u);
}

TEST_F(SolverModel, ConstraintTextOfAMillionCharactersIsRefusedQuickly) {
  const std::string huge(1000000, 'B');
  EXPECT_EQ(constraint_error(huge + " <= 1"),
            "invalid parameters for `data.solver`: not a reference: `" + huge + "`");
  std::string commas;
  // Repeats count on the left side, so the list passes 1000 cells long before its end, and the
  // empty piece after the last comma is not what gets reported.
  for (int i = 0; i < 200000; ++i) commas += "B2,";
  EXPECT_EQ(constraint_error(commas + " <= 1"),
            "invalid parameters for `data.solver`: too many cells (at most 1000)");
}

// A number out of range moves to the nearest limit: a population of 5 becomes 10 and 5000 becomes
// 1000, and a seed of 1e12 becomes 4294967295, the largest unsigned 32-bit value. Fractions are
// cut, so 55.7 gives 55. A value of the wrong kind, such as abc or the string "false", leaves the
// default.
TEST(SolverEvo, OptionsAreClampedAndCut) {
  const struct {
    Json params;
    // The fields in order are population size, mutation rate, random seed, convergence,
    // generations without improvement and the bounds flag. Each value written out in full lists
    // the defaults with one field changed.
    EvoOptions want;
  } cases[] = {
      {Json::object(), EvoOptions{}},
      {{{"populationSize", 5}}, EvoOptions{10, 0.075, 0, 0.0001, 50, true}},
      {{{"populationSize", 5000}}, EvoOptions{1000, 0.075, 0, 0.0001, 50, true}},
      {{{"populationSize", "abc"}}, EvoOptions{}},
      {{{"populationSize", 55.7}}, EvoOptions{55, 0.075, 0, 0.0001, 50, true}},
      {{{"populationSize", "55.7"}}, EvoOptions{55, 0.075, 0, 0.0001, 50, true}},
      {{{"mutationRate", 2}}, EvoOptions{100, 1, 0, 0.0001, 50, true}},
      {{{"randomSeed", -4}}, EvoOptions{100, 0.075, 0, 0.0001, 50, true}},
      {{{"randomSeed", 1e12}}, EvoOptions{100, 0.075, 4294967295u, 0.0001, 50, true}},
      {{{"convergence", -1}}, EvoOptions{100, 0.075, 0, 0, 50, true}},
      {{{"generationsWithoutImprovement", 0}}, EvoOptions{100, 0.075, 0, 0.0001, 1, true}},
      {{{"requireBounds", false}}, EvoOptions{100, 0.075, 0, 0.0001, 50, false}},
      {{{"requireBounds", "false"}}, EvoOptions{}},
  };
  for (const auto& c : cases) EXPECT_EQ(evo_options(c.params), c.want) << c.params.dump();
}

// A model written as parameters must parse back to an equal one. The blank in the sheet's new name
// makes the quotes around it necessary.
TEST_F(SolverModel, ModelParamsReadBackAsTheSameModel) {
  ok(s, "sheet.rename", R"({"name":"Q1 plan"})");
  const Json params[] = {
      {{"goal", "max"}, {"constraints", {"B5 <= 10", "B2 int", "B2:B4 >= C2:C4", "B3 bin"}}},
      {{"goal", "value"}, {"value", 7.25}, {"nonNegative", false}, {"method", "simplex"}},
      {{"goal", "min"},
       {"method", "evo"},
       {"populationSize", 30},
       {"randomSeed", 9},
       {"requireBounds", false},
       {"constraints", {Json{{"lhs", "B6"}, {"op", ">="}, {"rhs", 0.5}}}}},
  };
  for (const auto& p : params) {
    const Model m = std::get<Model>(model(p));
    const Json back = model_params(wb(), m);
    EXPECT_EQ(back["objective"], "'Q1 plan'!B10");
    // Called directly and not through model(), so the parameters must carry their own objective
    // and variables; the helper would fill them in and hide a gap.
    auto again = parse_model(s, back);
    ASSERT_FALSE(cellwright_engine::cmd::failed(again)) << back.dump();
    EXPECT_EQ(std::get<Model>(again), m) << back.dump();
    if (m.method != Method::Evolutionary) {
      EXPECT_FALSE(back.contains("populationSize")) << back.dump();
    }
    if (m.goal.kind == Goal::Max) {
      EXPECT_EQ(back["value"], 0.0);
    }
  }
  EXPECT_EQ(model_params(wb(), std::get<Model>(model(params[0])))["constraints"],
            Json({"B5 <= 10", "B2 int", "B2:B4 >= C2:C4", "B3 bin"}));
}

// Each area gets the given sheet's name, even one that named another: Other!D1 turns into 'Q1
// plan'!$D$1.
TEST(SolverRefs, RefTextAndAbsRef) {
  EXPECT_EQ(ref_text("Q1 plan", "B2:B4, Other!D1"), "'Q1 plan'!$B$2:$B$4,'Q1 plan'!$D$1");
  EXPECT_EQ(ref_text("Plan", "B10"), "Plan!$B$10");
  // Pieces that are empty or no reference are left out without an error.
  EXPECT_EQ(ref_text("Plan", " ,B2,junk,,$C$3:$D$4 "), "Plan!$B$2,Plan!$C$3:$D$4");
  // Names that formulas would read as something else are quoted.
  EXPECT_EQ(ref_text("A1", "B2"), "'A1'!$B$2");
  EXPECT_EQ(ref_text("TRUE", "B2"), "'TRUE'!$B$2");
  EXPECT_EQ(ref_text("it's", "B2"), "'it''s'!$B$2");
  // Row and column count from 0, so 4 and 1 give row 5 of column B; 16383 is XFD, the last of
  // 16,384 columns.
  EXPECT_EQ(abs_ref(4, 1), "$B$5");
  EXPECT_EQ(abs_ref(0, 16383), "$XFD$1");
}

TEST_F(SolverModel, CellNamesFromTheNearestLabels) {
  set("A5", "Profit");
  set("C1", "Jan");
  set("B5", "12");
  // Row 4 and column 2, counted from 0, are C5. The search goes left past the number in B5 to the
  // text in A5, and up to the text in C1; the row label comes first.
  EXPECT_EQ(cell_name(sheet(), 4, 2), "Profit Jan");
  set("A5", "");
  EXPECT_EQ(cell_name(sheet(), 4, 2), "Jan");
  set("C1", "  ");
  set("D1", "x");
  EXPECT_EQ(cell_name(sheet(), 4, 2), "");
  set("A5", "=\"Made\"&\" here\"");
  EXPECT_EQ(cell_name(sheet(), 4, 2), "Made here");
}

TEST(SolverNumbers, NumTextAndPlainNumbers) {
  EXPECT_EQ(num_text(" 1,000 "), 1000.0);
  EXPECT_EQ(num_text("50%"), 0.5);
  EXPECT_EQ(num_text("abc"), std::nullopt);
  // Too large for a double, so the result is no number rather than an infinity.
  EXPECT_EQ(num_text("1e999"), std::nullopt);
  EXPECT_EQ(plain_number(3), "3");
  EXPECT_EQ(plain_number(0.1), "0.1");
  EXPECT_EQ(plain_number(-0.0), "0");
  EXPECT_EQ(plain_number(-2.5), "-2.5");
  EXPECT_EQ(plain_number(1e20), "100000000000000000000");
}

// The saved model: written in order, read back as parameters, found by the rules of the
// lookup, and replaced whole by the next save.
struct SavedModel : SolverModel {
  void SetUp() override {
    SolverModel::SetUp();
    ok(s, "sheet.rename", R"({"name":"Plan"})");
  }
  // Saves into a copy of the workbook, so the session's own stays without solver names and model()
  // keeps reading the same cells.
  cellwright_model::workbook::Workbook saved(const Json& p) {
    auto w = wb();
    save_model(w, std::get<Model>(model(p)));
    return w;
  }
  static std::vector<std::pair<std::string, std::string>> names(
      const cellwright_model::workbook::Workbook& w) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& n : w.names) out.emplace_back(n.name, n.formula);
    return out;
  }
};

TEST_F(SavedModel, WrittenInOrderAndReadBack) {
  const Json p = {{"constraints", {"B5 <= 10", "B2 int"}}};
  const auto w = saved(p);
  // Codes stand for the choices: goal type 1 is max, relation 1 is <= and 4 is int, engine 1 is
  // Grg, and 1 for solver_neg means true. Each constraint takes three names numbered from 1, with
  // the count after the last. An int constraint has the quoted word as its right side.
  const std::vector<std::pair<std::string, std::string>> want = {
      {"solver_opt", "Plan!$B$10"}, {"solver_typ", "1"},
      {"solver_val", "0"},          {"solver_adj", "Plan!$B$2:$B$4"},
      {"solver_lhs1", "Plan!$B$5"}, {"solver_rel1", "1"},
      {"solver_rhs1", "10"},        {"solver_lhs2", "Plan!$B$2"},
      {"solver_rel2", "4"},         {"solver_rhs2", "\"integer\""},
      {"solver_num", "2"},          {"solver_neg", "1"},
      {"solver_eng", "1"},          {"solver_ver", "3"}};
  EXPECT_EQ(names(w), want);
  for (const auto& n : w.names) {
    // The names are hidden and belong to sheet 0 alone, so each sheet can hold a model of its own.
    EXPECT_TRUE(n.hidden) << n.name;
    EXPECT_EQ(n.scope, std::optional<std::size_t>(0)) << n.name;
    EXPECT_EQ(n.comment, "") << n.name;
  }
  const Json back = *saved_model(w, 0);
  EXPECT_EQ(back, Json({{"objective", "B10"},
                        {"goal", "max"},
                        {"value", 0},
                        {"variables", "B2:B4"},
                        {"constraints", {"B5 <= 10", "B2 int"}},
                        {"nonNegative", true},
                        {"method", "grg"}}));
  // The parameters solve the same model.
  auto again = parse_model(s, back);
  ASSERT_FALSE(cellwright_engine::cmd::failed(again));
  EXPECT_EQ(std::get<Model>(again), std::get<Model>(model(p)));
}

TEST_F(SavedModel, EvolutionaryKeysComeAndGoWithTheMethod) {
  auto w = saved({{"method", "evolutionary"},
                  {"goal", "value"},
                  {"value", 1.5},
                  {"populationSize", 40},
                  {"mutationRate", 0.25},
                  {"randomSeed", 7},
                  {"requireBounds", false},
                  {"nonNegative", false},
                  {"constraints", {"B2:B4 >= C2:C4", "B3 bin"}}});
  const auto n = names(w);
  std::vector<std::string> order;
  for (const auto& [k, v] : n) order.push_back(k);
  EXPECT_EQ(std::vector<std::string>(order.end() - 5, order.end()),
            (std::vector<std::string>{"solver_ssz", "solver_mrt", "solver_rsd", "solver_rbv",
                                      "solver_ver"}));
  // Four names come before the first constraint and each constraint takes three, so index 6 is
  // solver_rhs1 and index 9 is solver_rhs2.
  EXPECT_EQ(n[2].second, "1.5");
  EXPECT_EQ(n[6].second, "Plan!$C$2:$C$4");
  EXPECT_EQ(n[9].second, "\"binary\"");
  const Json back = *saved_model(w, 0);
  EXPECT_EQ(back["goal"], "value");
  EXPECT_EQ(back["value"], 1.5);
  EXPECT_EQ(back["method"], "evolutionary");
  EXPECT_EQ(back["nonNegative"], false);
  EXPECT_EQ(back["populationSize"], 40);
  EXPECT_EQ(back["mutationRate"], 0.25);
  EXPECT_EQ(back["randomSeed"], 7);
  EXPECT_EQ(back["requireBounds"], false);
  EXPECT_EQ(back["constraints"], Json({"B2:B4 >= C2:C4", "B3 bin"}));
  // A Grg save afterwards leaves no option names and no stale constraint.
  save_model(w, std::get<Model>(model({{"constraints", {"B5 <= 1"}}})));
  // The second save went into the same workbook, and the constraint numbered 2 must be gone, or a
  // name from the first model would sit among those of the second.
  for (const auto& [k, v] : names(w)) {
    EXPECT_NE(k, "solver_ssz");
    EXPECT_NE(k, "solver_lhs2");
  }
  EXPECT_EQ((*saved_model(w, 0))["constraints"], Json({"B5 <= 1"}));
}

TEST_F(SavedModel, SaveKeepsWhatIsNotThisSheetsSolverName) {
  using cellwright_model::workbook::DefinedName;
  auto w = wb();
  // Only this one goes on the next save: it starts with solver_, case ignored, and belongs to this
  // sheet. The name solverX lacks the underscore, and the last one belongs to the workbook.
  w.names.push_back(DefinedName{"Solver_Note", 0, "1", {}, false});
  w.names.push_back(DefinedName{"solverX", 0, "2", {}, false});
  w.names.push_back(DefinedName{"solver_opt", std::nullopt, "Plan!$B$2", {}, true});
  save_model(w, std::get<Model>(model({})));
  const auto n = names(w);
  // The kept names stay in front in their old order and the new ones follow.
  EXPECT_EQ(n[0], (std::pair<std::string, std::string>{"solverX", "2"}));
  EXPECT_EQ(n[1], (std::pair<std::string, std::string>{"solver_opt", "Plan!$B$2"}));
  EXPECT_EQ(w.names[1].scope, std::nullopt);
  for (const auto& [k, v] : n) EXPECT_NE(k, "Solver_Note");
  // The lookup takes the first name in the workbook's order: here the workbook-level one.
  EXPECT_EQ((*saved_model(w, 0))["objective"], "B2");
}

TEST_F(SavedModel, ReadingNamesWrittenByHand) {
  using cellwright_model::workbook::DefinedName;
  const auto with = [&](std::vector<DefinedName> list) {
    auto w = wb();
    w.names = std::move(list);
    return w;
  };
  EXPECT_EQ(saved_model(with({}), 0), std::nullopt);
  // Scope 1 is another sheet, so a lookup for sheet 0 finds nothing.
  EXPECT_EQ(saved_model(with({{"solver_opt", 1, "Other!$B$1", {}, true}}), 0), std::nullopt);
  // An equals sign with only blanks around it counts as no objective, and so as no model.
  EXPECT_EQ(saved_model(with({{"solver_opt", 0, " = ", {}, true}}), 0), std::nullopt);
  auto got = saved_model(with({{"SOLVER_OPT", std::nullopt, "=Plan!$B$10", {}, true}}), 0);
  ASSERT_TRUE(got);
  EXPECT_EQ((*got)["objective"], "B10");
  // The objective alone is enough for a model; the rest falls back to defaults, and the missing
  // variables become an empty string.
  EXPECT_EQ((*got)["variables"], "");
  EXPECT_EQ((*got)["constraints"], Json::array());
  EXPECT_EQ((*got)["goal"], "max");
  EXPECT_EQ((*got)["method"], "grg");
  EXPECT_FALSE(got->contains("requireBounds"));

  // The count of 5000 is far above the five constraints listed. The first of them has the relation
  // code 6, the fourth has no right side, and the fifth is a bin without one. The sheet is called
  // Plan, yet the 'A1'! prefixes are simply cut off.
  std::vector<DefinedName> list = {
      {"solver_opt", 0, "'A1'!$C$3", {}, true},  {"solver_num", 0, "5000", {}, true},
      {"solver_lhs1", 0, "'A1'!$B$2", {}, true}, {"solver_rel1", 0, "6", {}, true},
      {"solver_rhs1", 0, "1", {}, true},         {"solver_lhs2", 0, "'A1'!$B$2:$B$3", {}, true},
      {"solver_rel2", 0, " 3 ", {}, true},       {"solver_rhs2", 0, "'A1'!$C$2:$C$3", {}, true},
      {"solver_lhs3", 0, "B4", {}, true},        {"solver_rel3", 0, "2", {}, true},
      {"solver_rhs3", 0, "1,000", {}, true},     {"solver_lhs4", 0, "B4", {}, true},
      {"solver_rel4", 0, "1", {}, true},         {"solver_lhs5", 0, "B4", {}, true},
      {"solver_rel5", 0, "5", {}, true},         {"solver_typ", 0, "3", {}, true},
      {"solver_val", 0, "abc", {}, true},        {"solver_neg", 0, "2", {}, true},
      {"solver_eng", 0, "3", {}, true},          {"solver_rbv", 0, "x", {}, true},
      {"solver_ssz", 0, "abc", {}, true}};
  got = saved_model(with(list), 0);
  ASSERT_TRUE(got);
  EXPECT_EQ((*got)["objective"], "C3");
  EXPECT_EQ((*got)["goal"], "value");
  EXPECT_EQ((*got)["value"], 0);
  // Four of the five remain: code 6 is dropped, 3 reads as >=, 2 as =, 1 as <= and 5 as bin. The
  // fourth keeps its relation with an empty right side, which is why its text ends in a blank.
  EXPECT_EQ((*got)["constraints"], Json({"B2:B3 >= C2:C3", "B4 = 1,000", "B4 <= ", "B4 bin"}));
  EXPECT_EQ((*got)["nonNegative"], false);
  EXPECT_EQ((*got)["method"], "evolutionary");
  // An unreadable solver_rbv gives true, while an unreadable solver_ssz leaves its key out, so a
  // later parse takes its default.
  EXPECT_EQ((*got)["requireBounds"], true);
  EXPECT_FALSE(got->contains("populationSize"));
}

// A1 would read as a cell and TRUE as a constant, a blank would end the name, and an apostrophe is
// doubled inside quotes. The same sheet is renamed for each case.
TEST_F(SavedModel, QuotedSheetNamesSurviveTheRoundTrip) {
  const std::pair<const char*, const char*> sheets[] = {
      {"A1", "'A1'"}, {"TRUE", "'TRUE'"}, {"Q1 plan", "'Q1 plan'"}, {"it's", "'it''s'"}};
  for (const auto& [name, quoted] : sheets) {
    Json p = {{"name", name}};
    ok(s, "sheet.rename", p.dump());
    const Json params = {{"constraints", {"B5 <= B6"}}};
    const auto w = saved(params);
    EXPECT_EQ(w.names[0].formula, std::string(quoted) + "!$B$10") << name;
    const Json back = *saved_model(w, 0);
    EXPECT_EQ(back["objective"], "B10") << name;
    EXPECT_EQ(back["constraints"], Json({"B5 <= B6"})) << name;
  }
}

}  // namespace
