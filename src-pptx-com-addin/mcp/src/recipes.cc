/*
 * Serves chart recipes held in embedded JSON: it lists their ids, ranks them against a plain-words
 * query and renders one as text. The JSON is parsed once into a list that the id lookup, the
 * scoring and both schema builders read. A query is cut into tokens, each recipe is scored on
 * them, and the top one is described in full with a few runners-up named below it. The tool
 * handler in the second namespace passes that text line by line through a rewrite that replaces em
 * dashes and flags undrawable chart types. Both sides of a comparison must go through the same
 * tokenizer, since lowercasing and synonyms are applied there.
 */
#include "plv_pptx_mac_mcp/recipes.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "plv_base/utf8.h"
#include "plv_pptx_mac_mcp/charts.h"
#include "plv_pptx_mac_mcp/wire.h"

namespace plv_pptx_mac_mcp::embedded {
extern const std::string_view recipes_json;
}  // namespace plv_pptx_mac_mcp::embedded

namespace plv_pptx_mac_mcp::hub_recipes {

namespace {

// Absent key, non-string value and non-object input all give an empty string, so a caller cannot
// tell "missing" from "empty". Code that needs the difference, such as the notFor line in
// describe, does its own lookup.
std::string str(const Value& obj, const char* key) {
  if (!obj.is_object()) return {};
  auto it = obj.find(key);
  return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The ampersand counts as a letter so that "P&L" stays one token, "p&l". Split, it would leave "p"
// and "l", which words() drops as too short.
bool word_char(UChar32 c) {
  if (c == '&') return true;
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  auto t = u_charType(c);
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

// Entries are compared with tokens that are already lowercase, so they must be lowercase too.
// Words under three bytes, such as "of", need no entry because words() filters on length first.
bool is_stop(const std::string& w) {
  static const char* const kStop[] = {"the",  "and",  "for",  "per",  "our",
                                      "with", "over", "show", "chart"};
  for (const char* s : kStop)
    if (w == s) return true;
  return false;
}

std::string dash_spaced(std::string id) {
  std::replace(id.begin(), id.end(), '-', ' ');
  return id;
}

// The word less its last character (a whole character, never part of one).
std::string without_last(const std::string& w) {
  std::size_t e = w.size();
  if (e == 0) return w;
  // Starts on the last byte and walks back to the lead byte of its character. For "café" (5 bytes)
  // e goes 4, then 3, which gives "caf" and not a torn "é".
  --e;
  while (e > 0 && plv_base::utf8::is_continuation(w[e])) --e;
  return w.substr(0, e);
}

}  // namespace

// The list is built on the first call and not changed afterwards, so references and pointers to
// its elements stay valid; best_match relies on that. The order is that of the JSON array.
const std::vector<Value>& index() {
  static const std::vector<Value> list = [] {
    auto parsed = plv_json::parse(embedded::recipes_json);
    auto* v = std::get_if<Value>(&parsed);
    // The JSON is part of the program, so bad content ends the process instead of being reported
    // to a client.
    if (!v || !v->is_array()) {
      std::fprintf(stderr, "recipes.json is valid JSON\n");
      std::abort();
    }
    std::vector<Value> out;
    for (const auto& r : *v) out.push_back(r);
    return out;
  }();
  return list;
}

std::vector<std::string> ids() {
  std::vector<std::string> out;
  for (const auto& r : index()) out.push_back(str(r, "id"));
  return out;
}

// Folds synonyms into one token. It runs on queries and recipe text alike, so "ARR walk" finds a
// recipe that says "bridge". The input must be lowercase already.
std::string canonical(std::string run) {
  if (run == "walk" || run == "walks" || run == "bridges") return "bridge";
  return run;
}

// Splits text into lowercase runs of word characters, with anything else as a separator: "P&L
// walk, 2024" gives "p&l", "bridge", "2024". Empty tokens are not produced.
std::vector<std::string> tokens(std::string_view text) {
  std::string low = wire::lower(plv_base::utf8::lossy_subparts(text));
  std::vector<std::string> out;
  std::string cur;
  int32_t i = 0, n = static_cast<int32_t>(low.size());
  const auto* s = reinterpret_cast<const uint8_t*>(low.data());
  while (i < n) {
    int32_t start = i;
    UChar32 c;
    // U8_NEXT moves i past one whole code point, so the bytes from start to i are that character.
    // It yields a negative value for ill-formed bytes, which then act as a separator.
    U8_NEXT(s, i, n, c);
    if (c >= 0 && word_char(c)) {
      cur.append(low, static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
    } else if (!cur.empty()) {
      out.push_back(canonical(std::move(cur)));
      // The string was moved from just above; clearing it gives it a known empty state before the
      // next token is collected.
      cur.clear();
    }
  }
  if (!cur.empty()) out.push_back(canonical(std::move(cur)));
  return out;
}

// The tokens that carry meaning for scoring. Length is counted in bytes, so a single three-byte
// character passes while a two-letter ASCII word does not. Duplicates stay in, so a word repeated
// in the query can score twice.
std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  for (auto& t : tokens(text))
    if (t.size() >= 3 && !is_stop(t)) out.push_back(std::move(t));
  return out;
}

// True when the phrase occurs as consecutive whole tokens: "churn rate" is in "monthly churn rate"
// but not in "rate of churn".
bool contains_phrase(const std::vector<std::string>& toks, std::string_view phrase) {
  auto p = tokens(phrase);
  // An empty phrase must be turned away here, because std::search finds an empty pattern at the
  // start of the range. A recipe without a name would otherwise match every non-empty query.
  if (p.empty() || p.size() > toks.size()) return false;
  return std::search(toks.begin(), toks.end(), p.begin(), p.end()) != toks.end();
}

// Adds 6 if the id or the name occurs as a phrase (once, even if both do), 2 per token plus 2 for
// each keyword phrase found, and 1 for each query word known to the recipe. With the keyword
// "churn" and no other link, "monthly churn" scores 4 + 1 = 5. Zero means unrelated, and
// best_match drops it.
std::uint32_t score(const Value& recipe, std::string_view query) {
  auto toks = tokens(query);
  auto qwords = words(query);
  std::uint32_t total = 0;
  const std::string id = dash_spaced(str(recipe, "id"));
  if (contains_phrase(toks, id) || contains_phrase(toks, str(recipe, "name"))) total = 6;
  std::vector<std::string> vocab = words(id + " " + str(recipe, "name") + " " +
                                         str(recipe, "summary") + " " + str(recipe, "useWhen"));
  auto kw = recipe.is_object() ? recipe.find("keywords") : recipe.end();
  if (recipe.is_object() && kw != recipe.end() && kw->is_array()) {
    for (const auto& k : *kw) {
      if (!k.is_string()) continue;
      const auto& phrase = k.get_ref<const std::string&>();
      if (contains_phrase(toks, phrase))
        total += 2 * static_cast<std::uint32_t>(tokens(phrase).size()) + 2;
      // Keyword words join the vocabulary even when the full phrase was not found, so a partial
      // overlap still earns single points.
      for (auto& w : words(phrase)) vocab.push_back(std::move(w));
    }
  }
  for (const auto& w : qwords) {
    bool hit = false;
    // Short words must match exactly, as a prefix of three letters or fewer would hit too much.
    // Longer ones lose their last character and match as a prefix: "segments" becomes "segment"
    // and finds "segmentation". It does not work the other way round: the query "segmentation"
    // does not find "segment".
    if (w.size() < 5) {
      hit = std::find(vocab.begin(), vocab.end(), w) != vocab.end();
    } else {
      const std::string stem = without_last(w);
      for (const auto& v : vocab) {
        if (v == w || v.compare(0, stem.size(), stem) == 0) {
          hit = true;
          break;
        }
      }
    }
    if (hit) ++total;
  }
  return total;
}

// Turns two optional bounds into words: 2 and 2 give "exactly 2", 3 and 12 give "3-12", a lone
// maximum of 6 gives "at most 6". A negative, fractional or absent bound counts as no bound.
std::string limits(const Value& data, const char* min_key, const char* max_key) {
  auto count = [&](const char* key) -> std::optional<std::uint64_t> {
    if (!data.is_object()) return std::nullopt;
    auto it = data.find(key);
    if (it == data.end()) return std::nullopt;
    if (it->is_number_unsigned()) return it->get<std::uint64_t>();
    if (it->is_number_integer() && it->get<std::int64_t>() >= 0)
      return static_cast<std::uint64_t>(it->get<std::int64_t>());
    return std::nullopt;
  };
  auto lo = count(min_key), hi = count(max_key);
  if (hi && !lo) return "at most " + std::to_string(*hi);
  if (hi && lo && *hi == *lo) return "exactly " + std::to_string(*hi);
  if (hi && lo) return std::to_string(*lo) + "-" + std::to_string(*hi);
  if (lo) return "at least " + std::to_string(*lo);
  return "any number";
}

// Renders one recipe as labelled lines. The first line is also parsed later: rewrite_line looks
// for its "recipe: " prefix and its ", type " part, so a change of wording here has to be made
// there too.
std::string describe(const Value& recipe) {
  const std::string id = str(recipe, "id");
  std::vector<std::string> lines;
  lines.push_back("recipe: " + id + " \u2014 " + str(recipe, "name") + " (" +
                  str(recipe, "category") + ", type " + str(recipe, "type") + ")");
  lines.push_back("summary: " + str(recipe, "summary"));
  lines.push_back("use_when: " + str(recipe, "useWhen"));
  if (recipe.is_object()) {
    auto nf = recipe.find("notFor");
    if (nf != recipe.end() && nf->is_string())
      lines.push_back("not_for: " + nf->get<std::string>());
  }
  lines.push_back("data:");
  // Falls back to an empty object so that the lookups below work without further checks; the
  // limits then read "any number".
  Value data = Value::object();
  if (recipe.is_object()) {
    auto d = recipe.find("data");
    if (d != recipe.end() && d->is_object()) data = *d;
  }
  lines.push_back("  categories: " + str(data, "categories"));
  auto series = data.find("series");
  if (series != data.end() && series->is_array()) {
    // Counts the printed entries only, so the shown indexes have no gaps when a non-string entry
    // is skipped.
    std::size_t k = 0;
    for (const auto& s : *series)
      if (s.is_string())
        lines.push_back("  series[" + std::to_string(k++) + "]: " + s.get<std::string>());
  }
  lines.push_back("  limits: categories: " + limits(data, "minCategories", "maxCategories") +
                  "; series: " + limits(data, "minSeries", "maxSeries"));
  lines.push_back("guidance:");
  if (recipe.is_object()) {
    auto g = recipe.find("guidance");
    if (g != recipe.end() && g->is_array())
      for (const auto& s : *g)
        if (s.is_string()) lines.push_back("  - " + s.get<std::string>());
  }
  Value example;
  if (recipe.is_object()) {
    auto e = recipe.find("example");
    if (e != recipe.end()) example = *e;
  }
  lines.push_back("example (create_chart { recipe: \"" + id +
                  "\" } without data renders this): " + wire::write(example));
  lines.push_back("call: create_chart { recipe: \"" + id +
                  "\", title, subtitle, footnote, categories, series }. Write a title that states "
                  "the finding, as in the example. Annotations, axes and other sections are "
                  "optional extras on top.");
  std::string out;
  // Newlines go between lines and not after the last one; best_match starts its addition with a
  // newline for that reason.
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
  return out;
}

std::optional<std::string> best_match(std::string_view query) {
  std::vector<std::pair<std::uint32_t, const Value*>> kept;
  // Must bind by reference: the addresses kept below have to point into the shared list, not at a
  // loop copy.
  for (const auto& r : index()) {
    auto s = score(r, query);
    if (s) kept.emplace_back(s, &r);
  }
  // Stable, so recipes with equal scores keep their order from the JSON and the same query gives
  // the same answer each time.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  if (kept.empty()) return std::nullopt;
  std::string out = describe(*kept[0].second);
  if (kept.size() > 1) {
    out += "\nalso_consider:";
    // Index 0 is already described above, so this names at most four alternatives.
    for (std::size_t i = 1; i < kept.size() && i <= 4; ++i) {
      const Value& r = *kept[i].second;
      out += "\n  - " + str(r, "id") + " (" + str(r, "name") + "): " + str(r, "useWhen");
    }
  }
  return out;
}

// A non-blank id wins over query, and an unknown one is refused with the list of ids even if a
// query came along. A blank or non-string id falls through to query. A query without a match is a
// normal answer, not a Refusal.
std::variant<std::string, Refusal> get_recipe(const Value& arguments) {
  std::string all_ids;
  for (const auto& id : ids()) all_ids += (all_ids.empty() ? "" : ", ") + id;
  auto id = arguments.is_object() ? arguments.find("id") : arguments.end();
  if (arguments.is_object() && id != arguments.end() && id->is_string()) {
    std::string given = id->get<std::string>();
    std::string trimmed(plv_base::utf8::trim_white_space(given));
    if (!trimmed.empty()) {
      // Lowers ASCII letters only, and the recipe's own id is compared as it stands, so ids in the
      // JSON must be lowercase to be found. The refusal quotes the input as given.
      for (char& c : trimmed)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      for (const auto& r : index())
        if (str(r, "id") == trimmed) return describe(r);
      return Refusal{"No recipe \"" + given + "\". Recipes: " + all_ids + "."};
    }
  }
  auto q = arguments.is_object() ? arguments.find("query") : arguments.end();
  if (arguments.is_object() && q != arguments.end() && q->is_string()) {
    std::string query(plv_base::utf8::trim_white_space(q->get<std::string>()));
    if (!query.empty()) {
      if (auto m = best_match(query)) return *m;
      return "No recipe matches \"" + query +
             "\". Build it with create_chart from scratch, or browse plotvane://guide/recipes.";
    }
  }
  return Refusal{"get_recipe needs id or query."};
}

// Neither property is marked as required, since either one will do; get_recipe itself refuses a
// call that has neither.
Value get_recipe_schema() {
  Value e = Value::array();
  for (auto& id : ids()) e.push_back(Value(id));
  Value id = Value::object();
  id["type"] = "string";
  id["enum"] = std::move(e);
  id["description"] = "Recipe id: returns its data shape, headline guidance and worked example.";
  Value query = Value::object();
  query["type"] = "string";
  query["description"] =
      "What the chart should show, in plain words (\"monthly churn\", \"EBITDA bridge\", "
      "\"customers by segment\"). Returns the best-matching recipes.";
  Value props = Value::object();
  props["id"] = std::move(id);
  props["query"] = std::move(query);
  Value v = Value::object();
  v["type"] = "object";
  v["properties"] = std::move(props);
  v["additionalProperties"] = false;
  return v;
}

}  // namespace plv_pptx_mac_mcp::hub_recipes

namespace plv_pptx_mac_mcp::recipes {
using plv_json::Value;

namespace {

// Resumes after the inserted text, so a replacement is not scanned again. The search string must
// not be empty, or it would match at every step and the loop would not end.
std::string replace_all(std::string s, std::string_view from, std::string_view to) {
  std::size_t at = 0;
  while ((at = s.find(from, at)) != std::string::npos) {
    s.replace(at, from.size(), to);
    at += to.size();
  }
  return s;
}

std::string rewrite_line(std::string line) {
  // The spaced form goes first, giving "churn: Churn" in the heading. In the other order it would
  // already have become " - " and this rule would find nothing.
  line = replace_all(std::move(line), " \u2014 ", ": ");
  line = replace_all(std::move(line), "\u2014", "-");
  const std::string prefix = "recipe: ";
  if (line.compare(0, prefix.size(), prefix) == 0) {
    auto at = line.find(", type ", prefix.size());
    if (at != std::string::npos) {
      // Skips the 7 characters of ", type " and then drops the closing bracket, so "..., type
      // line)" leaves "line".
      std::string type = line.substr(at + 7);
      while (!type.empty() && type.back() == ')') type.pop_back();
      if (!charts::natively_drawn(type)) {
        // The note becomes a second line right below the heading. Alternatives under also_consider
        // start with "  - ", not with the prefix, so they get no such note.
        line += "\nnot_supported_natively: the add-in's engine does not draw " + type +
                " charts yet; pick another recipe or build from scratch";
      }
    }
  }
  return line;
}

}  // namespace

Value property() {
  Value e = Value::array();
  for (auto& id : hub_recipes::ids()) e.push_back(Value(id));
  Value v = Value::object();
  v["type"] = "string";
  v["enum"] = std::move(e);
  v["description"] =
      "Build a ready-made analysis exhibit (bridge, cohort, churn, segmentation, market map, ...) "
      "instead of styling from scratch: type, labels, highlights, callouts and number formats "
      "come from the recipe. Pass your categories and series (shape: get_recipe) plus title, "
      "subtitle, footnote; without data it builds the worked example. Styling sections you add "
      "apply on top. type is then not needed.";
  return v;
}

// Answers from the embedded recipes alone, which is why the add-in parameter has no name. A
// Refusal becomes an invalid_args error and is not rewritten; other text is rebuilt line by line.
tools::ToolResult get_recipe(bridge::Addin&, const Value& arguments) {
  auto r = hub_recipes::get_recipe(arguments);
  if (auto* refusal = std::get_if<hub_recipes::Refusal>(&r))
    return tools::ToolResult::error("invalid_args", refusal->text);
  const std::string& text = std::get<std::string>(r);
  std::string out;
  std::size_t start = 0;
  bool first = true;
  // Ends once start reaches the end of the text, so a final newline does not add an empty line,
  // while blank lines in the middle are kept.
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    start = nl == std::string::npos ? text.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out += (first ? "" : "\n") + rewrite_line(std::move(line));
    first = false;
  }
  // The tool answers its text as one text item, not as JSON.
  return tools::ToolResult::text_result(out);
}

std::vector<tools::Spec> specs() {
  tools::Spec s;
  // This is the wrapper above that returns a ToolResult, not the function of the same name in
  // hub_recipes, which returns a variant.
  s.handler = tools::LocalFunction{&get_recipe};
  s.description =
      "Find a Plotvane analysis recipe, a finished consulting-grade exhibit for one business "
      "question (P&L or ARR bridge, cohort retention, churn, segmentation, market sizing or "
      "share, funnel, Pareto, KPI vs target, ...). query: what the chart should show, in plain "
      "words; returns the best match with its data shape, headline guidance and a worked "
      "example, and close alternatives. id: one recipe. Then create_chart { recipe, title, "
      "categories, series }.";
  s.input_schema = hub_recipes::get_recipe_schema();
  s.name = "get_recipe";
  s.title = "Get recipe";
  s.effect = 0;
  std::vector<tools::Spec> out;
  out.push_back(std::move(s));
  return out;
}

}  // namespace plv_pptx_mac_mcp::recipes
