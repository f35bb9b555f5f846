// Values a person ("set") or an agent (SetChartProperties, "agentset")
// writes at a path of a held chart: a value of the wrong type or past the
// document's bounds is refused with invalid_args before anything changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/answer.h"
#include "plv_pptx_mac_helper/auth.h"
#include "plv_pptx_mac_helper/guard.h"
#include "plv_pptx_mac_helper/protocol.h"

namespace given_values_test {

namespace h = plv_pptx_mac_helper;
using plv_json::Value;

std::string sample(const std::string& name) {
  std::ifstream in(std::filesystem::path(PLV_SOURCE_DIR) / "examples" / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return plv_json::dump(plv_json::parse_or(s.str()));
}

// The text after the first line of the answer tagged `tag`.
std::string tagged(const std::string& answer, char tag) {
  std::istringstream in(answer);
  for (std::string line; std::getline(in, line);)
    if (line.size() >= 2 && line[0] == tag && line[1] == '\t') return line.substr(2);
  return {};
}

struct SignedIn {
  SignedIn() { h::auth::set_phase(plv_pptx_ui::auth::SignedIn{}); }
  ~SignedIn() { h::auth::set_phase(plv_pptx_ui::auth::SignedOut{}); }
};

// Each bad value, as the request line carries it, by every way in: the
// answer names the refusal and the chart's document, its version and the
// chart write the add-in holds are as they were.
TEST(GivenValues, BadValuesAreRefusedAndTheChartStaysAsItWas) {
  SignedIn signed_in;
  h::guard::Guard guard;
  h::protocol::Helper helper(
      h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
      [] { return std::string("id"); });
  const std::string doc_text = sample("clustered-bar-annotated.json");
  const Value original = plv_json::must_parse(doc_text);
  const std::string loaded = h::answer(guard, helper, "load\tX\t10\t20\t" + doc_text);
  const std::string version = tagged(loaded, 'V');
  ASSERT_FALSE(version.empty()) << loaded.substr(0, 300);
  // The whole document as the helper holds it, key by key.
  auto held = [&] {
    Value doc = Value::object();
    for (auto it = original.begin(); it != original.end(); ++it) {
      const std::string got =
          tagged(h::answer(guard, helper, "get\tX\t" + version + "\t" + it.key()), 'J');
      doc[it.key()] = plv_json::parse_or(got);
    }
    return plv_json::dump(doc);
  };
  const std::string before = held();
  ASSERT_EQ(before, plv_json::dump(original));

  const struct {
    const char* path;
    const char* value;  // as the line carries it
    const char* code;   // of the "set" answer; SetChartProperties says invalid_args
    const char* message;
  } cases[] = {
      {"canvas.width", "null", "invalid_args", "canvas.width takes a number from 40 to 8000"},
      {"canvas.width", "\"600\"", "invalid_args", "canvas.width takes a number from 40 to 8000"},
      {"canvas.width", "\"NaN\"", "invalid_args", "canvas.width takes a number from 40 to 8000"},
      {"canvas.width", "\"Infinity\"", "invalid_args", "canvas.width takes a number from 40 to 8000"},
      {"canvas.width", "-1", "invalid_args", "canvas.width takes a number from 40 to 8000"},
      {"canvas.height", "-0.5", "invalid_args", "canvas.height takes a number from 40 to 8000"},
      {"canvas.height", "0", "invalid_args", "canvas.height takes a number from 40 to 8000"},
      {"canvas.width", "1e9", "invalid_args", "canvas.width takes a number from 40 to 8000"},
      {"canvas.width", "1.7976931348623157e308", "invalid_args",
       "canvas.width takes a number from 40 to 8000"},
      {"canvas", "null", "invalid_args", "canvas takes object, not null"},
      {"canvas", "{\"width\": 600}", "invalid_args", "canvas.height takes a number from 40 to 8000"},
      {"bar.padding", "null", "invalid_args", "bar.padding takes number, not null"},
      {"bar.padding", "\"0.3\"", "invalid_args", "bar.padding takes number, not string"},
      {"bar.padding", "7", "invalid_args", "bar.padding takes 0 to 1"},
      {"legend.visible", "\"false\"", "invalid_args", "legend.visible takes boolean, not string"},
      {"title.fontSize", "-12", "invalid_args", "title.fontSize takes a number of at least 0"},
      // Not JSON at all: the line's value is refused as it is read.
      {"canvas.width", "NaN", "bad_request", "value: "},
      {"canvas.width", "Infinity", "bad_request", "value: "},
      {"canvas.width", "-Infinity", "bad_request", "value: "},
      {"canvas.width", "1e999", "bad_request", "value: "},
      {"canvas.width", "nan", "bad_request", "value: "},
  };
  const Value vba = [&] {
    Value v = Value::object();
    v["doc"] = tagged(loaded, 'D').empty() ? Value(doc_text) : Value(tagged(loaded, 'D'));
    return v;
  }();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " = " + c.value);
    const std::string set =
        h::answer(guard, helper, "set\tX\t" + version + "\t" + c.path + "\t" + c.value);
    EXPECT_EQ(set.rfind(std::string("E\t") + c.code + "\t" + c.message, 0), 0u) << set.substr(0, 300);
    const std::string agent = h::answer(guard, helper, "agentset\tX\t" + std::string(c.path) + "\t" + c.value);
    EXPECT_EQ(agent.rfind(std::string("E\t") + c.code + "\t" + c.message, 0), 0u) << agent.substr(0, 300);
    auto value = plv_json::parse(c.value);
    if (std::holds_alternative<Value>(value)) {
      Value write = Value::object();
      write["path"] = c.path;
      write["value"] = std::get<Value>(value);
      Value args = Value::object();
      args["chart_ref"] = "pptcom:X";
      args["writes"] = plv_json::Array{write};
      args["vba"] = vba;
      const std::string op =
          h::answer(guard, helper, "op\tSetChartProperties\t" + plv_json::dump(args));
      EXPECT_NE(op.find("\"invalid_args\""), std::string::npos) << op.substr(0, 300);
      EXPECT_NE(op.find(c.message), std::string::npos) << op.substr(0, 300);
      EXPECT_EQ(tagged(op, 'D'), "") << "a chart write went out";
    }
    EXPECT_EQ(tagged(set, 'D'), "") << "a chart write went out";
    EXPECT_EQ(held(), before);
  }
  // The version the refusals left is the one loaded: a good value still
  // goes in against it, and is a chart write.
  const std::string good = h::answer(guard, helper, "set\tX\t" + version + "\tcanvas.width\t640");
  EXPECT_EQ(good.rfind("E\t", 0), std::string::npos) << good.substr(0, 300);
  EXPECT_NE(tagged(good, 'V'), version);
}

}  // namespace given_values_test
