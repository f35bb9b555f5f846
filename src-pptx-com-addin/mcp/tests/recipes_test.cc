/*
 * Pins how chart recipes are looked up and described. A query is cut into tokens, which are scored
 * against a recipe, and get_recipe answers by id or by query with either a description or a
 * Refusal. Some checks call get_recipe directly and others go through tools::call_tool, because
 * the tool layer checks the arguments first and changes the wording of the result. The add-in is
 * there only to show that none of this calls it.
 */
#include <gtest/gtest.h>

#include "fakes.h"
#include "plv_pptx_mac_mcp/recipes.h"
#include "plv_pptx_mac_mcp/tools.h"

namespace recipes_test {
namespace hub = plv_pptx_mac_mcp::hub_recipes;
namespace tools = plv_pptx_mac_mcp::tools;
using plv_test::J;
using plv_test::RecordingAddin;

const plv_json::Value& recipe(std::string_view id) {
  for (const auto& r : hub::index())
    if (r["id"] == std::string(id)) return r;
  // Static, because the function returns a reference and a local value would be gone by the time
  // the caller reads it.
  static plv_json::Value none;
  return none;
}

TEST(Recipes, IndexHoldsFortyFourUniqueIds) {
  auto ids = hub::ids();
  ASSERT_EQ(ids.size(), 44u);
  EXPECT_EQ(ids.front(), "pl-bridge");
  EXPECT_EQ(ids.back(), "time-to-hire");
  // The first and last ids are checked before this, as sorting loses the index order. The sort is
  // needed because unique finds only neighbouring duplicates; it returns end() when there are
  // none.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
}

TEST(Recipes, TokensWordsAndPhrases) {
  // Tokens are lower-cased and keep their repeats. "WALK" becomes "bridge" as a synonym, "bridges"
  // loses its plural ending, and & survives inside a word, so "P&L" stays one token.
  EXPECT_EQ(hub::tokens("Profit WALK, P&L bridges!"),
            (std::vector<std::string>{"profit", "bridge", "p&l", "bridge"}));
  // Unlike tokens, words drops filler, here "show", "the", "chart", "of" and "an".
  EXPECT_EQ(hub::words("show the chart of an EBITDA bridge"),
            (std::vector<std::string>{"ebitda", "bridge"}));
  // Matches because "walk" has already become "bridge". The words must also be adjacent, so
  // "ebitda and bridge" fails, and a phrase without any token, such as "--", matches nothing
  // rather than everything.
  EXPECT_TRUE(hub::contains_phrase(hub::tokens("what drove the ebitda walk"), "ebitda bridge"));
  EXPECT_FALSE(hub::contains_phrase(hub::tokens("ebitda and bridge"), "ebitda bridge"));
  EXPECT_FALSE(hub::contains_phrase(hub::tokens("anything"), "--"));
}

TEST(Recipes, ScoresOfTheTellingQueries) {
  struct Case {
    const char* id;
    const char* query;
    std::uint32_t score;
  } cases[] = {{"pl-bridge", "profit walk", 14},
               {"pl-bridge", "EBITDA bridge", 8},
               {"pl-bridge", "the and of", 0}};
  for (const auto& c : cases) EXPECT_EQ(hub::score(recipe(c.id), c.query), c.score) << c.query;
  // A word whose last letter is outside ASCII is cut by a whole character.
  EXPECT_EQ(hub::score(recipe("market-growth"), "marché growth"),
            hub::score(recipe("market-growth"), "marche growth"));
  // Without this, the equality above would also hold if both queries scored 0.
  EXPECT_GT(hub::score(recipe("market-growth"), "marché growth"), 0u);
}

// Equal bounds read as "exactly". A bound that is negative or has a fraction is ignored, so -1
// with 2.5 reads like no bounds at all.
TEST(Recipes, LimitWording) {
  struct Case {
    const char* data;
    const char* text;
  } cases[] = {{R"({"maxSeries":1})", "at most 1"},
               {R"({"minSeries":2,"maxSeries":2})", "exactly 2"},
               {R"({"minSeries":2,"maxSeries":5})", "2-5"},
               {R"({"minSeries":3})", "at least 3"},
               {R"({})", "any number"},
               {R"({"minSeries":-1,"maxSeries":2.5})", "any number"}};
  for (const auto& c : cases)
    EXPECT_EQ(hub::limits(J(c.data), "minSeries", "maxSeries"), c.text) << c.data;
}

TEST(Recipes, ToolAnswersAndRefusals) {
  RecordingAddin addin;
  auto profit = tools::call_tool(addin, "get_recipe", J(R"({"query":"profit walk"})"));
  ASSERT_FALSE(profit.is_error());
  std::string text = profit.text();
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "recipe: pl-bridge: P&L bridge (finance, type waterfall)");
  EXPECT_NE(text.find("\n  limits: categories: at least 3; series: at most 1\n"),
            std::string::npos);
  auto also = text.find("\nalso_consider:");
  ASSERT_NE(also, std::string::npos);
  // The count starts on the line break before also_consider and includes it, so at most four more
  // may follow. The cast makes the unsigned position a signed iterator offset.
  EXPECT_LE(std::count(text.begin() + static_cast<long>(also), text.end(), '\n'), 5);
  // The tool's text has no em dash, although get_recipe itself puts one after the id, as the
  // direct call below shows.
  EXPECT_EQ(text.find("\u2014"), std::string::npos);

  // When both are given, the id decides and the query is ignored.
  auto by_id = tools::call_tool(addin, "get_recipe", J(R"({"id":"pl-bridge","query":"churn"})"));
  EXPECT_EQ(by_id.text().rfind("recipe: pl-bridge: ", 0), 0u);
  // The schema's enumeration refuses untrimmed ids at the tool; the lookup
  // itself trims and lower-cases them.
  auto loose = hub::get_recipe(J(R"({"id":"  PL-Bridge ","query":"churn"})"));
  // std::get throws if the variant holds a Refusal, so a refused lookup fails the test here too.
  EXPECT_EQ(std::get<std::string>(loose).rfind("recipe: pl-bridge \u2014 ", 0), 0u);
  auto unknown = hub::get_recipe(J(R"({"id":"nope"})"));
  ASSERT_TRUE(std::holds_alternative<hub::Refusal>(unknown));
  EXPECT_EQ(std::get<hub::Refusal>(unknown).text.rfind(
                "No recipe \"nope\". Recipes: pl-bridge, revenue-bridge, ", 0),
            0u);
  // A blank query counts as none. The tool puts "invalid_args: " before the refusal text, which
  // the direct call below returns bare.
  auto nothing = tools::call_tool(addin, "get_recipe", J(R"({"query":" "})"));
  EXPECT_EQ(nothing.text(), "invalid_args: get_recipe needs id or query.");
  EXPECT_TRUE(nothing.is_error());
  auto blank = hub::get_recipe(J(R"({"id":"  ","query":" "})"));
  EXPECT_EQ(std::get<hub::Refusal>(blank).text, "get_recipe needs id or query.");
  auto no_match = tools::call_tool(addin, "get_recipe", J(R"({"query":" zzz qqq "})"));
  // Finding nothing is a normal answer that names another way on, not an error. The query is
  // quoted trimmed.
  EXPECT_FALSE(no_match.is_error());
  EXPECT_EQ(no_match.text(),
            "No recipe matches \"zzz qqq\". Build it with create_chart from scratch, or browse "
            "plotvane://guide/recipes.");
  // A blank id counts as absent, so the query is used.
  auto spaces = hub::get_recipe(J(R"({"id":" ","query":"EBITDA bridge"})"));
  EXPECT_EQ(std::get<std::string>(spaces).rfind("recipe: pl-bridge", 0), 0u);
  EXPECT_TRUE(addin.calls.empty());
}

TEST(Recipes, DescriptionOfTheFirstRecipe) {
  std::string d = hub::describe(recipe("pl-bridge"));
  EXPECT_EQ(d.rfind("recipe: pl-bridge \u2014 P&L bridge (finance, type waterfall)\nsummary: ", 0),
            0u);
  EXPECT_NE(d.find("\nexample (create_chart { recipe: \"pl-bridge\" } without data renders this): "
                   "{\"categories\":["),
            std::string::npos);
  EXPECT_NE(d.find("\ncall: create_chart { recipe: \"pl-bridge\", title, subtitle, footnote, "
                   "categories, series }."),
            std::string::npos);
  EXPECT_NE(d.back(), '\n');
}

TEST(Recipes, SchemaEnumeratesTheIds) {
  auto s = hub::get_recipe_schema();
  EXPECT_EQ(s["properties"]["id"]["enum"].size(), 44u);
  // Either argument is enough, so the schema requires neither; get_recipe itself refuses a call
  // that has none.
  EXPECT_FALSE(s.contains("required"));
}

}  // namespace recipes_test
