#include "cellwright_formula/shared_tree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cellwright_formula/adjust.h"
#include "cellwright_formula/parser.h"
#include "cellwright_formula/printer.h"

namespace shared_tree_test {

using namespace cellwright_formula;
using shared_tree::Origin;

ast::Expr parse(std::string_view t) { return std::get<ast::Expr>(parser::parse_syntax(t, false)); }

// Formulas with every kind of reference part: relative, absolute and mixed
// anchors, areas, whole rows and columns, other sheets, references left of
// and above the first one, and nested calls.
const char* const kFormulas[] = {
    "A5+1",
    "IF(A5>500,A5*D5,-A5)",
    "VLOOKUP(B7,Lookup!$A$1:$B$1000,2,FALSE)",
    "SUMIFS($A$1:$A$100000,$B$1:$B$100000,B9)",
    "TEXT(C3,\"yyyy-mm-dd\")",
    "D10-A3+$C2*E$1",
    "SUM(4:6)+SUM(B:C)+SUM($2:3)+SUM(C:$E)",
    "SUM(Sheet2:Sheet3!B2:C4)",
    "LET(x,C5,LAMBDA(y,y+x+B4)(A2))",
    "'My Sheet'!A1&Data!$B7",
    "$A$1*2",
    "1+2",
    "E5:F9 C3:G4",
};

TEST(SharedTree, TranslationsShareOneTreeAndExpandBack) {
  for (const char* text : kFormulas) {
    const ast::Expr base = parse(text);
    const auto first = shared_tree::share(base);
    EXPECT_EQ(shared_tree::expand(*first.tree, first.origin), base) << text;
    for (std::int64_t dr : {0, 1, 37, 5000}) {
      for (std::int64_t dc : {0, 1, 3}) {
        const ast::Expr moved = adjust::shift_relative(base, dr, dc);
        const auto s = shared_tree::share(moved);
        EXPECT_EQ(s.tree.get(), first.tree.get()) << text << " moved by " << dr << "," << dc;
        // The A1 tree comes back exactly, and prints as the moved formula.
        const ast::Expr back = shared_tree::expand(*s.tree, s.origin);
        EXPECT_EQ(back, moved) << text;
        EXPECT_EQ(printer::print(back), printer::print(moved)) << text;
      }
    }
  }
}

TEST(SharedTree, OriginIsTheFirstRelativeRowAndColumn) {
  struct Case {
    const char* text;
    Origin origin;
  } cases[] = {
      {"A5+1", {4, 0}},
      {"$A$1+C7", {6, 2}},
      {"$B3+D$9", {2, 3}},  // the row from the first, the column from the second
      {"SUM(7:9)", {6, 0}},
      {"SUM($7:$9)+SUM(C:D)", {0, 2}},
      {"1+2", {0, 0}},
  };
  for (const auto& c : cases) {
    const auto s = shared_tree::share(parse(c.text));
    EXPECT_EQ(s.origin, c.origin) << c.text;
    for (const ast::Reference* r : s.tree->references()) EXPECT_TRUE(r->from_origin) << c.text;
  }
}

TEST(SharedTree, FormulasThatAreNoTranslationsKeepTheirOwnTrees) {
  // Same shape, but an absolute part differs, a relative offset differs, or
  // a literal or name differs.
  const char* const pairs[][2] = {
      {"A1+B1", "A1+C1"},     {"$A$1+B2", "$A$2+B3"}, {"A1+1", "A1+2"},
      {"SUM(A1:A3)", "SUM(A1:A4)"}, {"A1&\"x\"", "A1&\"y\""}, {"SUM(A1)", "MAX(A1)"},
      {"A1", "Other!A1"},     {"A$1+B1", "A1+B1"},    {"SUM(1:2)", "SUM(A:B)"},
  };
  for (const auto& p : pairs) {
    const auto a = shared_tree::share(parse(p[0]));
    const auto b = shared_tree::share(parse(p[1]));
    EXPECT_NE(a.tree.get(), b.tree.get()) << p[0] << " / " << p[1];
    EXPECT_EQ(printer::print(shared_tree::expand(*b.tree, b.origin)), p[1]);
  }
}

TEST(SharedTree, PlaceAndRangeAtMatchTheExpandedReference) {
  // References left of and above the origin wrap below zero inside the
  // shared tree and come back exactly.
  const auto s = shared_tree::share(parse("SUM(C9,A1:B2,$D$4,E:E,3:$5,B$2:$A7)"));
  const ast::Expr back = shared_tree::expand(*s.tree, s.origin);
  const auto shared_refs = s.tree->references();
  const auto own_refs = back.references();
  ASSERT_EQ(shared_refs.size(), own_refs.size());
  for (std::size_t i = 0; i < own_refs.size(); ++i) {
    EXPECT_EQ(shared_tree::place(*shared_refs[i], s.origin), own_refs[i]->area) << i;
    EXPECT_EQ(shared_tree::range_at(*shared_refs[i], s.origin), own_refs[i]->range()) << i;
    // A reference in A1 form is its own placement.
    EXPECT_EQ(shared_tree::range_at(*own_refs[i], Origin{100, 100}), own_refs[i]->range()) << i;
  }
}

TEST(SharedTree, HashAgreesWithEquality) {
  for (const char* text : kFormulas) {
    EXPECT_EQ(shared_tree::hash(parse(text)), shared_tree::hash(parse(text))) << text;
  }
  // 0 and -0 are equal literals, so they hash alike.
  ast::Expr zero = ast::Expr::make_number(0.0), minus_zero = ast::Expr::make_number(-0.0);
  ASSERT_EQ(zero, minus_zero);
  EXPECT_EQ(shared_tree::hash(zero), shared_tree::hash(minus_zero));
  EXPECT_NE(shared_tree::hash(parse("A1+B1")), shared_tree::hash(parse("A1-B1")));
  EXPECT_NE(shared_tree::hash(parse("A1")), shared_tree::hash(parse("$A1")));
}

TEST(SharedTree, TreesNoFormulaHoldsAreSwept) {
  // Unique formulas, each dropped at once: the table must not keep growing.
  for (int i = 0; i < 20000; ++i) {
    (void)shared_tree::share(parse("$A$1+" + std::to_string(i)));
  }
  EXPECT_LT(shared_tree::kept_count(), 5000u);
  // A live tree survives sweeping and is found again.
  const auto live = shared_tree::share(parse("$Z$9*12345"));
  for (int i = 0; i < 5000; ++i) (void)shared_tree::share(parse("$A$2+" + std::to_string(i)));
  EXPECT_EQ(shared_tree::share(parse("$Z$9*12345")).tree.get(), live.tree.get());
}

TEST(SharedTree, DeepChainsNeedNoDeepStack) {
  std::string text = "A1";
  for (int i = 0; i < 1500; ++i) text += "+B" + std::to_string(i % 9 + 1);
  auto parsed = parser::parse_syntax(text, false);
  ASSERT_TRUE(std::holds_alternative<ast::Expr>(parsed)) << std::get<parser::ParseError>(parsed).message;
  const ast::Expr& tree = std::get<ast::Expr>(parsed);
  const auto s = shared_tree::share(tree);
  EXPECT_EQ(s.origin, (Origin{0, 0}));
  EXPECT_EQ(shared_tree::hash(*s.tree), shared_tree::hash(*s.tree));
  EXPECT_EQ(shared_tree::expand(*s.tree, s.origin).references().size(), tree.references().size());
}

// What parse_text must give: the tree parsed, printed and shared.
void expect_same_as_parsing(const std::string& text) {
  const auto fast = shared_tree::parse_text(text);
  auto slow = parser::parse_syntax(text, false);
  auto* tree = std::get_if<ast::Expr>(&slow);
  ASSERT_EQ(fast.has_value(), tree != nullptr) << text;
  if (!tree) return;
  const std::string printed = printer::print(*tree);
  const auto s = shared_tree::share(*tree);
  EXPECT_EQ(fast->text, printed) << text;
  EXPECT_EQ(fast->shared.origin, s.origin) << text;
  EXPECT_EQ(fast->shared.tree.get(), s.tree.get()) << text;
  EXPECT_EQ(shared_tree::expand(*fast->shared.tree, fast->shared.origin), *tree) << text;
}

TEST(SharedTree, ParsedTextsTakeTheTreeOfTheirTranslations) {
  for (const char* text : kFormulas) {
    const ast::Expr base = parse(text);
    for (std::int64_t dr : {0, 1, 37, 5000}) {
      for (std::int64_t dc : {0, 1, 3}) {
        expect_same_as_parsing(printer::print(adjust::shift_relative(base, dr, dc)));
      }
    }
  }
}

TEST(SharedTree, ParsedTextsAreNotTakenForLookAlikes) {
  // Pairs of texts whose tokens differ only in cell references, where the
  // trees are no translations of one another or the origin comes from
  // something else: whole rows and columns, absolute parts, ranges written
  // backwards, a leading "=", spaces, lower case, texts that do not parse.
  const char* const kTexts[] = {
      "ROWS(1:1)+A1",       "ROWS(1:1)+A2",      "ROWS(2:2)+A2",     "COLUMNS(B:B)+B1",
      "COLUMNS(B:B)+C1",    "A1+$A$1",           "A2+$A$2",          "A2+$A$1",
      "B2:A1",              "C3:B2",             "C3:B1",            "=A1+1",
      "==A1+1",             "A1 + 1",            "A2 +1",            "sum(a1:a3)",
      "sum(a2:a4)",         "A1 A1:B2",          "A2 A2:B3",         "Sheet2!A1+A1",
      "Sheet2!A2+A2",       "'a b'!B3&B3",       "'a b'!B4&B4",      "A1#",
      "A2#",                "A1:.B2",            "A2:.B3",           "SUM(A1",
      "SUM(A2",             "A1+\"B1\"",       "A2+\"B2\"",      "TRIMRANGE(A1:B9)",
      "{1,2}+A1",           "{1,2}+A2",          "LAMBDA(x,x+A1)(B1)", "LAMBDA(x,x+A2)(B2)",
  };
  for (int round = 0; round < 2; ++round) {
    for (const char* text : kTexts) expect_same_as_parsing(text);
  }
}

TEST(SharedTree, ParsedTextsKeepTheLengthLimit) {
  // The same tokens once below and once above the limit.
  std::string below = "A1", above = "A1000000";
  for (int i = 0; i < 1000; ++i) {
    below += "+A1";
    above += "+A1000000";
  }
  ASSERT_LT(below.size(), parser::kMaxFormulaChars);
  ASSERT_GT(above.size(), parser::kMaxFormulaChars);
  EXPECT_TRUE(shared_tree::parse_text(below).has_value());
  EXPECT_FALSE(shared_tree::parse_text(above).has_value());
}

// A pattern must give, text after text, exactly what parse_shared gives: the
// same tree object at the same origin, or nothing where nothing parses.
void expect_pattern_as_parsing(shared_tree::Pattern& pattern, const std::string& text) {
  const auto direct = shared_tree::parse_shared(text);
  const auto through = pattern.parse(text);
  ASSERT_EQ(through.has_value(), direct.has_value()) << text;
  if (!direct) return;
  EXPECT_EQ(through->tree.get(), direct->tree.get()) << text;
  EXPECT_EQ(through->origin, direct->origin) << text;
}

TEST(SharedTree, PatternsTakeTheTreeOfTranslationsOnly) {
  // Each run of texts goes through one pattern in turn: translations of the
  // text before, and look-alikes whose bytes between the references or whose
  // references differ in what the tree keeps.
  const std::vector<std::vector<std::string>> runs = {
      {"IF(A1>500,A1*D1,-A1)", "IF(A2>500,A2*D2,-A2)", "IF(A10>500,A10*D10,-A10)",
       "IF(A9>500,A10*D9,-A9)", "IF(B3>500,B3*E3,-B3)", "if(a4>500,a4*d4,-a4)"},
      {"VLOOKUP(B7,Lookup!$A$1:$B$1000,2,FALSE)", "VLOOKUP(B8,Lookup!$A$1:$B$1000,2,FALSE)",
       "VLOOKUP(B8,Lookup!$A$2:$B$1000,2,FALSE)", "VLOOKUP(B9,Lookup!A1:$B$1000,2,FALSE)",
       "VLOOKUP(B9,Lookup!$A1:$B$1000,2,FALSE)", "VLOOKUP(B10,Lookup!$A2:$B$1000,2,FALSE)"},
      {"TEXT(C3,\"yyyy-mm-dd\")", "TEXT(C4,\"yyyy-mm-dd\")", "TEXT(C5,\"yyyy-mm-d\")", "\"A1\"&A1",
       "\"A2\"&A2", "\"A1\"&A3"},
      // Out of the grid: a column past XFD or a row past 1,048,576 is no cell.
      {"XFC1+1", "XFD1+1", "XFE1+1", "A1048575*2", "A1048576*2", "A1048577*2"},
      // A reference glued to a number would lex as an exponent once moved.
      {"2F1", "2E1", "2E5", "1+F1", "1+E1", "1+E5"},
      // Sheet names and defined names that look like references.
      {"AB1!C1+C1", "AB2!C2+C2", "AB1!C2+C2", "A1:B1!C1", "A2:B2!C2", "_A1+A1", "_A2+A2"},
      // Leading "=", whole rows and columns, trims, spills and ranges.
      {"=A1+1", "=A2+1", "==A1+1", "==A2+1", "SUM(1:1)+A1", "SUM(2:2)+A2", "A1:.B2", "A2:.B3",
       "A1.:B2", "A2.:B3", "A1#", "A2#", "B2:A1", "C3:B2", "A1:B2 B1:C2", "A2:B3 B2:C3"},
      // References absolute in both parts, matched as written: a longer word, another
      // spelling of the same cell, lower case, and a sheet name or a name glued on.
      {"SUMIFS($A$1:$A$100000,$B$1:$B$100000,B1)", "SUMIFS($A$1:$A$100000,$B$1:$B$100000,B2)",
       "SUMIFS($A$1:$A$1000001,$B$1:$B$100000,B3)", "SUMIFS($A$01:$A$100000,$B$1:$B$100000,B4)",
       "SUMIFS($a$1:$A$100000,$B$1:$B$100000,B5)", "SUMIFS($A$1:$A$100000,$B$1:$B$10000,B6)",
       "SUMIFS($A$1:$A$100000,$B$1:$B$100000,B7)", "$A$1+A1", "$A$1+A2", "$A$1A+A3", "$A$1$+A4",
       "$A$1!A1+A5", "$A$1_+A6", "A1+$A$1", "A2+$A$1", "A3+$A$10", "A4+$A$1.", "A5+$A$1 "},
      // Texts that do not parse, and ones the limit refuses.
      {"SUM(A1", "SUM(A2", "A1+", "A2+", "A1", "A1"},
  };
  for (const auto& run : runs) {
    shared_tree::Pattern pattern;
    for (int round = 0; round < 2; ++round)
      for (const std::string& text : run) expect_pattern_as_parsing(pattern, text);
  }
  // A translation that passes the length limit is refused like a fresh parse.
  std::string below = "A1", above = "A1000000";
  for (int i = 0; i < 1000; ++i) {
    below += "+A1";
    above += "+A1000000";
  }
  shared_tree::Pattern pattern;
  expect_pattern_as_parsing(pattern, below);
  expect_pattern_as_parsing(pattern, above);
  // Every formula of the table filled down and across through one pattern.
  for (const char* text : kFormulas) {
    const ast::Expr base = parse(text);
    shared_tree::Pattern filled;
    for (std::int64_t dr : {0, 1, 2, 37, 5000})
      for (std::int64_t dc : {0, 1, 3})
        expect_pattern_as_parsing(filled, printer::print(adjust::shift_relative(base, dr, dc)));
  }
}

// The formulas patterns give hold their tree for as long as any of them lives, on whatever
// thread it was parsed: after the patterns are gone, the tree stays the one every translation
// takes, and once the last formula is dropped it is freed.
TEST(SharedTree, PatternTreesLiveExactlyAsLongAsTheirFormulas) {
  const auto text = [](int row) {
    const std::string r = std::to_string(row);
    return "ROUND(K" + r + "/7,3)+L" + r + "*11";
  };
  std::weak_ptr<const ast::Expr> tree;
  std::vector<std::vector<shared_tree::Shared>> held(4);
  {
    std::vector<std::thread> readers;
    for (std::size_t t = 0; t < held.size(); ++t)
      readers.emplace_back([&, t] {
        shared_tree::Pattern pattern;
        for (int row = 1; row <= 200; ++row)
          if (auto s = pattern.parse(text(static_cast<int>(t) * 1000 + row)))
            held[t].push_back(*s);
      });
    for (std::thread& r : readers) r.join();
  }
  const ast::Expr* const one = held[0].front().tree.get();
  for (const auto& formulas : held) {
    ASSERT_EQ(formulas.size(), 200u);
    for (const shared_tree::Shared& s : formulas) EXPECT_EQ(s.tree.get(), one);
  }
  tree = shared_tree::parse_shared(text(9000))->tree;
  EXPECT_EQ(tree.lock().get(), one);
  // Only a formula a pattern matched (not the one it learnt from) is kept.
  for (std::size_t t = 0; t + 1 < held.size(); ++t) held[t].clear();
  held.back().erase(held.back().begin());
  held.back().resize(1);
  EXPECT_EQ(shared_tree::parse_shared(text(9001))->tree.get(), one);
  EXPECT_EQ(shared_tree::expand(*held.back().front().tree, held.back().front().origin),
            parse(text(3002)));
  held.back().clear();
  EXPECT_TRUE(tree.expired());
}

}  // namespace shared_tree_test
