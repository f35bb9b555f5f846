// The value rules the menus read documents with (parseInt, parseFloat,
// String() and truthiness) against a real JavaScript engine: node runs the
// same corpus and the answers must agree. Left out of the corpus are the
// places where our rules differ on purpose: integers past 64 bits (none
// here, a float there) and String() of numbers that JavaScript writes with
// an exponent.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "plv_base/number_text.h"
#include "plv_json/json.h"
#include "plv_pptx_ui_model/menus/context.h"
#include "plv_pptx_ui_model/menus/parse_float.h"
#include "plv_pptx_ui_model/menus/state.h"
#include "plv_pptx_ui_model/settings.h"

namespace js_value_rules_test {

using plv_json::Value;
namespace menus = plv_pptx_ui_model::menus;

// Literals such as "\xC2\xA0" "7" are split because a hex escape takes in as many hex digits as
// follow; joined, the 7 would become part of the escape. The list mixes signs, cut-off exponents,
// overflow and underflow (1e400, 1e-400) and characters that look like white space but are not for
// JavaScript, such as U+0085 and U+200B.
const std::vector<std::string> kTexts = {"",
                                         " ",
                                         "0",
                                         "-0",
                                         "+0",
                                         "42",
                                         "  +42abc",
                                         "\xC2\xA0"
                                         "7",
                                         "\t\n 12px",
                                         "3.9",
                                         "-12.5e3x",
                                         "1e5.5",
                                         "1.2.3",
                                         ".5",
                                         "5.",
                                         "-.5",
                                         "+.e1",
                                         "e5",
                                         "1e",
                                         "1e+",
                                         "1e-3",
                                         "1E3",
                                         "0x10",
                                         "Infinity",
                                         "-Infinity",
                                         "Infinityx",
                                         "infinity",
                                         "+Infinity",
                                         "NaN",
                                         "+",
                                         "-",
                                         "+-5",
                                         "-x",
                                         "abc",
                                         "12,345",
                                         "9007199254740991",
                                         "-9007199254740991",
                                         "00012",
                                         "1e400",
                                         "-1e400",
                                         "1e-400",
                                         "\xE2\x80\x83"
                                         "8",
                                         "\xE3\x80\x80"
                                         "9",
                                         "\xEF\xBB\xBF"
                                         "10",
                                         "\xC2\x85"
                                         "11",
                                         "\xE2\x80\x8B"
                                         "12",
                                         "0.1",
                                         "0.30000000000000004",
                                         "123456789.123456789",
                                         "5e-324",
                                         "1.7976931348623157e308",
                                         "  -  5",
                                         "0.0000001",
                                         "1_000"};

// Each entry is JSON text that both sides parse for themselves. 9007199254740993 is 2 to the power
// 53 plus 1, which a JavaScript number cannot hold, so node rounds it. 0.000001 is the smallest
// power of ten that String() still writes without an exponent.
const std::vector<std::string> kValues = {"null",
                                          "true",
                                          "false",
                                          "0",
                                          "-0.0",
                                          "0.0",
                                          "1",
                                          "-1",
                                          "0.5",
                                          "1.0",
                                          "123.456",
                                          "1e20",
                                          "0.000001",
                                          "9007199254740993",
                                          "-42",
                                          "\"\"",
                                          "\"0\"",
                                          "\"false\"",
                                          "\"a b\"",
                                          "[]",
                                          "[null]",
                                          "[1,[2,3],null,\"x\"]",
                                          "[true,false]",
                                          "{}",
                                          "{\"a\":1}",
                                          "[[],[[]]]",
                                          "2.5e-3",
                                          "100",
                                          "1234567.5"};

// Returns what node printed, or an empty string when the pipe cannot be opened.
std::string run_node(const std::string& corpus_path) {
  // The script travels inside double quotes on a shell command line, so it must stay free of
  // double quotes, dollar signs, backticks and backslashes. With -e there is no script file, which
  // makes the corpus path argv[1]. JSON can express neither NaN, the infinities nor -0, so the
  // integers use null for NaN and the floats are sent as strings.
  const std::string script =
      "const c=JSON.parse(require('fs').readFileSync(process.argv[1],'utf8'));"
      "const out={ints:c.texts.map(t=>{const v=parseInt(t,10);return Number.isNaN(v)?null:v;}),"
      "floats:c.texts.map(t=>{const v=parseFloat(t);return Number.isNaN(v)?'NaN':"
      "(v===Infinity?'Infinity':v===-Infinity?'-Infinity':Object.is(v,-0)?'-0':String(v));}),"
      "strings:c.values.map(v=>String(JSON.parse(v))),truthy:c.values.map(v=>Boolean(JSON.parse(v))"
      ")};"
      "process.stdout.write(JSON.stringify(out));";
  const std::string command = "node -e \"" + script + "\" " + corpus_path;
  // The pipe opens even if the shell finds no node. The output is then empty, and the parse check
  // in the test is what reports it.
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  pclose(pipe);
  return out;
}

// Node runs once for the whole corpus. Its answers come back as arrays in corpus order, so index i
// on both sides is the same input.
TEST(JsValueRules, AgreeWithNode) {
  // mkstemp replaces the six X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char path[] = "/tmp/plv-js-rules-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // Only the unique name is needed from here on; the file itself stays and is reopened by name.
  close(fd);
  Value corpus = Value::object();
  corpus["texts"] = Value::array();
  for (const auto& t : kTexts) corpus["texts"].push_back(Value(t));
  corpus["values"] = Value::array();
  for (const auto& v : kValues) corpus["values"].push_back(Value(v));
  // The stream is a temporary that is destroyed at the end of this statement. That flushes and
  // closes the file before node reads it.
  std::ofstream(path, std::ios::binary) << plv_json::dump(corpus);
  const std::string answer = run_node(path);
  // Removed before the first check on the answer, because a failed ASSERT leaves the function at
  // once and would leave the file behind.
  std::remove(path);
  auto parsed = plv_json::parse(answer);
  ASSERT_TRUE(std::holds_alternative<Value>(parsed)) << "node gave: " << answer;
  const Value& js = std::get<Value>(parsed);

  for (std::size_t i = 0; i < kTexts.size(); ++i) {
    const Value& want = js["ints"][i];
    const auto got = menus::state::parse_int(std::string_view(kTexts[i]));
    // null stands for NaN, where our parser must return no value. Zero is a valid answer and must
    // not be confused with it: "0x10" with radix 10 stops at the x and gives 0.
    if (want.is_null()) {
      EXPECT_FALSE(got) << "parseInt(" << plv_json::dump(Value(kTexts[i])) << ")";
    } else {
      ASSERT_TRUE(got) << "parseInt(" << plv_json::dump(Value(kTexts[i])) << ")";
      // Compared as doubles, the one number type node's answer can carry.
      EXPECT_EQ(static_cast<double>(*got), want.get<double>()) << plv_json::dump(Value(kTexts[i]));
    }
    const double f = menus::parse_float(kTexts[i]);
    // Names the special values exactly as the node script does. Negative zero equals zero in a
    // comparison, so its sign bit has to be asked for.
    std::string ours = std::isnan(f)               ? "NaN"
                       : std::isinf(f)             ? (f > 0 ? "Infinity" : "-Infinity")
                       : f == 0 && std::signbit(f) ? "-0"
                                                   : plv_base::number_text::js(f);
    EXPECT_EQ(ours, js["floats"][i].get<std::string>())
        << "parseFloat(" << plv_json::dump(Value(kTexts[i])) << ")";
  }
  for (std::size_t i = 0; i < kValues.size(); ++i) {
    const Value v = plv_json::must_parse(kValues[i]);
    EXPECT_EQ(plv_pptx_ui_model::settings::js_string(v), js["strings"][i].get<std::string>())
        << "String(" << kValues[i] << ")";
    // Truthiness follows the parsed value, not its text: the strings "0" and "false" are true, as
    // are [] and {}, while 0, -0.0, null and the empty string are false.
    EXPECT_EQ(menus::truthy(v), js["truthy"][i].get<bool>()) << "Boolean(" << kValues[i] << ")";
  }
}

}  // namespace js_value_rules_test
