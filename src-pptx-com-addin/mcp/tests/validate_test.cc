/*
 * Checks the argument validator by running small schemas and JSON texts through validate::object.
 * It either gives a cleaned copy of the arguments or refuses them with a message that names the
 * offending member by its path. The run helper folds both outcomes into one string, so a table row
 * can expect either. The later tests cover undeclared members, the edges of whole numbers, default
 * limits, nesting depth and how bounds are worded.
 */
#include <gtest/gtest.h>

#include "fakes.h"
#include "plv_pptx_mac_mcp/validate.h"

namespace validate_test {
using plv_test::J;
namespace validate = plv_pptx_mac_mcp::validate;

// "tool" is the name that a refusal of an unknown top-level argument shows; the empty label and
// the 0 are the starting path and depth. A success is wire text, so its members come out sorted.
std::string run(const char* schema, const std::string& value) {
  auto r = validate::object("tool", J(schema), J(value), "", 0);
  return r.ok() ? plv_pptx_mac_mcp::wire::write(r.value())
                : r.error().code + ": " + r.error().message;
}

// Each property brings out one rule or one wording, with a bound on one side, on both or on
// neither. "any" has a type the validator does not know, and its value passes unchanged. The item
// schemas do not mention additionalProperties and still refuse undeclared members.
const char* kSchema = R"({"type":"object","additionalProperties":false,"required":["n"],
  "properties":{
    "n":{"type":"integer","minimum":0,"maximum":100,"description":"Count"},
    "x":{"type":"number","minimum":-6000.0,"maximum":6000.0},
    "lo":{"type":"number","minimum":0.5},
    "hi":{"type":"number","maximum":2},
    "s":{"type":"string","maxLength":3,"minLength":1},
    "e":{"type":"string","enum":["a","b"]},
    "t":{"type":"string","description":"Name"},
    "b":{"type":"boolean"},
    "sn":{"type":["string","null"]},
    "nn":{"type":["number","null"],"minimum":0},
    "wn":{"type":["number","null"]},
    "bn":{"type":["boolean","null"]},
    "alt":{"anyOf":[{"type":"number"},{"type":"null"}]},
    "free":{"type":"object"},
    "rows":{"type":"array","maxItems":2,"items":{"type":"object","properties":{"fill":{"type":"string","maxLength":7}}}},
    "series":{"type":"array","items":{"type":"object","properties":{"values":{"type":"array","items":{"type":"number"}}}}},
    "any":{"type":"weird"}
  }})";

// A null is dropped where the schema does not take it, so a required member given as null counts
// as missing. Inside an array it stays, since dropping an item would shift the ones after it. Of
// several unknown names the first in sorted order is reported, "aa" before "zz", whatever order
// they were written in.
TEST(Validation, CleanedCopiesAndRefusalsByLabel) {
  // Lengths count characters, not bytes: "é€😀" takes 2 + 3 + 4 = 9 bytes in UTF-8 but is 3
  // characters, so it fits a maxLength of 3.
  struct Case {
    const char* args;
    const char* want;
  } cases[] = {
      {R"({"n":4.0})", R"({"n":4})"},
      {R"({"n":4,"x":null,"b":true})", R"({"b":true,"n":4})"},
      {R"({"n":null})", "invalid_args: n is required"},
      {R"({})", "invalid_args: n is required"},
      {R"({"n":4.5})", "invalid_args: n must be a whole number from 0 to 100 (Count)"},
      {R"({"n":101})", "invalid_args: n must be a whole number from 0 to 100 (Count)"},
      {R"({"n":"3"})", "invalid_args: n must be a whole number from 0 to 100 (Count)"},
      {R"({"n":1,"x":6000.5})", "invalid_args: x must be a number from -6000 to 6000"},
      {R"({"n":1,"lo":0.25})", "invalid_args: lo must be a number of at least 0.5"},
      {R"({"n":1,"hi":3})", "invalid_args: hi must be a number of at most 2"},
      {R"({"n":1,"s":""})", "invalid_args: s must be 1 to 3 characters"},
      {R"({"n":1,"s":"é€😀"})", R"({"n":1,"s":"é€😀"})"},
      {R"({"n":1,"e":"c"})", "invalid_args: e must be one of: a, b"},
      {R"({"n":1,"t":5})", "invalid_args: t must be text (Name)"},
      {R"({"n":1,"b":1})", "invalid_args: b must be true or false"},
      // A list of kinds with null names both in its refusal.
      {R"({"n":1,"sn":3})", "invalid_args: sn must be text or null"},
      {R"({"n":1,"nn":"x"})", "invalid_args: nn must be null or a number of at least 0"},
      {R"({"n":1,"bn":1})", "invalid_args: bn must be true, false or null"},
      {R"({"n":1,"wn":"x"})", "invalid_args: wn must be a number or null"},
      {R"({"n":1,"sn":"a","nn":2.5,"bn":false})", R"({"bn":false,"n":1,"nn":2.5,"sn":"a"})"},
      // Null stays where the schema takes it (the default asked back), and
      // is an absent member elsewhere.
      {R"({"n":1,"sn":null,"x":null})", R"({"n":1,"sn":null})"},
      {R"({"n":1,"alt":null})", R"({"alt":null,"n":1})"},
      {R"({"n":1,"alt":"x"})", R"({"alt":"x","n":1})"},
      {R"({"n":1,"free":[]})", "invalid_args: free must be an object"},
      {R"({"n":1,"zz":1,"aa":2})",
       "invalid_args: tool takes no argument \"aa\" (it takes: alt, any, b, bn, e, free, hi, lo, n, "
       "nn, rows, s, series, sn, t, wn, x)"},
      {R"({"n":1,"rows":[{},{"fill":"#12345678"}]})",
       "invalid_args: rows[1].fill must be 0 to 7 characters"},
      {R"({"n":1,"rows":[{"x":1}]})",
       "invalid_args: rows[0] takes no argument \"x\" (it takes: fill)"},
      {R"({"n":1,"rows":[null,{},{}]})", "invalid_args: rows takes 0 to 2 items"},
      {R"({"n":1,"rows":[null,{}]})", R"({"n":1,"rows":[null,{}]})"},
      {R"({"n":1,"series":[{"values":[1]},{"values":[1,2,3,"x"]}]})",
       "invalid_args: series[1].values[3] must be a number"},
      {R"({"n":1,"any":[1,{"a":null}]})", R"({"any":[1,{"a":null}],"n":1})"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(kSchema, c.args), c.want) << c.args;
}

// A declared member is still checked and tidied, 2.0 to 2, while undeclared ones pass as they are,
// null included.
TEST(Validation, ExtraMembersPassWhenAllowed) {
  EXPECT_EQ(
      run(R"({"type":"object","additionalProperties":true,"properties":{"a":{"type":"integer"}}})",
          R"({"a":2.0,"b":null,"c":[1]})"),
      R"({"a":2,"b":null,"c":[1]})");
  // Leaving out additionalProperties refuses extras here, whereas standard JSON Schema would allow
  // them, so a schema that wants them has to say so.
  EXPECT_EQ(run(R"({"type":"object","properties":{}})", R"({"q":1})"),
            "invalid_args: tool takes no argument \"q\" (it takes: none)");
}

TEST(Validation, WholeNumbersAtTheEdges) {
  const char* s = R"({"type":"object","properties":{"i":{"type":"integer"}}})";
  // A number written as a float counts as whole only below 1e15. Plain integers have a wider
  // range, up to the largest signed 64-bit value, and the next one up is refused.
  EXPECT_EQ(run(s, R"({"i":1e15})"), "invalid_args: i must be a whole number");
  EXPECT_EQ(run(s, R"({"i":999999999999999.0})"), R"({"i":999999999999999})");
  EXPECT_EQ(run(s, R"({"i":9223372036854775807})"), R"({"i":9223372036854775807})");
  EXPECT_EQ(run(s, R"({"i":9223372036854775808})"), "invalid_args: i must be a whole number");
  EXPECT_EQ(run(s, R"({"i":-3})"), R"({"i":-3})");
}

// Neither property sets a limit, so the defaults apply: 100000 characters and 10000 items. Both
// inputs are one over.
TEST(Validation, DefaultLengthAndCountLimits) {
  const char* s = R"({"type":"object","properties":{"t":{"type":"string"},"l":{"type":"array"}}})";
  EXPECT_EQ(run(s, "{\"t\":\"" + std::string(100001, 'a') + "\"}"),
            "invalid_args: t must be 0 to 100000 characters");
  std::string ones = "[1";
  // The text already holds one item, so counting from 1 adds 10000 more and makes 10001.
  for (int i = 1; i < 10001; ++i) ones += ",1";
  ones += "]";
  EXPECT_EQ(run(s, "{\"l\":" + ones + "}"), "invalid_args: l takes 0 to 10000 items");
}

TEST(Validation, TheNinthLevelIsTooDeep) {
  // Each level is an object holding "a" one level further down; the last
  // schema takes anything.
  auto schema = [](int levels) {
    std::string s = "{}";
    // Built from the inside out: two levels give an "a" whose schema is an object with an "a" that
    // takes anything. nest wraps its value the same way, so equal counts match level for level.
    for (int i = 0; i < levels; ++i) s = R"({"type":"object","properties":{"a":)" + s + "}}";
    return s;
  };
  auto nest = [](int levels) {
    std::string v = "1";
    for (int i = 0; i < levels; ++i) v = "{\"a\":" + v + "}";
    return v;
  };
  EXPECT_EQ(run(schema(8).c_str(), nest(8)), nest(8));
  // The ninth "a" holds only the number 1 and its schema takes anything, so depth alone causes the
  // refusal, whatever the value is.
  EXPECT_EQ(run(schema(9).c_str(), nest(9)),
            "invalid_args: a.a.a.a.a.a.a.a.a is nested too deeply");
}

// Refusals show bounds to a reader, so a whole one loses its fraction, -6000.0 to -6000, unlike in
// wire text.
TEST(Validation, BoundsAreWrittenPlainly) {
  EXPECT_EQ(validate::bound_text(0), "0");
  EXPECT_EQ(validate::bound_text(100), "100");
  EXPECT_EQ(validate::bound_text(0.5), "0.5");
  EXPECT_EQ(validate::bound_text(-6000.0), "-6000");
  EXPECT_EQ(validate::bound_text(0.01), "0.01");
}

}  // namespace validate_test
