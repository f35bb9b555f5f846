/*
 * Checks write_problem, which judges a value proposed for a path of a chart document before it is
 * written. One table pairs paths and values with the exact refusal expected, or with an empty
 * message where the write may go ahead. A single loop runs every row against the same clusteredBar
 * document.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_engine/model/check.h"

namespace plv_pptx_engine::model {
namespace write_problem_test {

using plv_json::Value;

// Values a person or an agent may send for a path of the document, as JSON
// can carry them (an agent's NaN or Infinity reaches the helper as null, a
// quoted "NaN" as a string) and as a caller holding a double may pass them.
TEST(WriteProblem, BadValuesAreRefusedWithWhatThePathTakes) {
  auto doc = document::document_for("clusteredBar");
  ASSERT_TRUE(doc);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The part shared by the canvas rows; each row puts the path in front. Writing the whole canvas
  // object reports the inner path at fault, so {"width": 600} is refused under canvas.height.
  const std::string canvas = "takes a number from 40 to 8000";
  // Both ends of a range are allowed: 40 and 8000 pass, 39.5 does not. Types are not converted, so
  // "600" and true are refused as widths, and null is refused wherever it is tried. For
  // legend.position even the word "nowhere" passes.
  const struct {
    const char* path;
    Value value;
    std::string message;  // empty: the write may go ahead
  } cases[] = {
      {"canvas.width", Value(), "canvas.width " + canvas},
      {"canvas.width", Value("NaN"), "canvas.width " + canvas},
      {"canvas.width", Value("600"), "canvas.width " + canvas},
      {"canvas.height", Value(-1), "canvas.height " + canvas},
      {"canvas.height", Value(0), "canvas.height " + canvas},
      {"canvas.width", Value(39.5), "canvas.width " + canvas},
      {"canvas.width", Value(1e9), "canvas.width " + canvas},
      {"canvas.width", Value(1.7976931348623157e308), "canvas.width " + canvas},
      {"canvas.width", Value(nan), "canvas.width " + canvas},
      {"canvas.width", Value(inf), "canvas.width " + canvas},
      {"canvas.height", Value(-inf), "canvas.height " + canvas},
      {"canvas.width", Value(true), "canvas.width " + canvas},
      {"canvas", plv_json::must_parse(R"({"width": 600})"), "canvas.height " + canvas},
      {"canvas", plv_json::must_parse(R"({"width": 600, "height": null})"), "canvas.height " + canvas},
      {"canvas", Value(), "canvas takes object, not null"},
      {"canvas", Value(7), "canvas takes object, not integer"},
      {"bar.padding", Value(), "bar.padding takes number, not null"},
      {"bar.padding", Value("0.3"), "bar.padding takes number, not string"},
      {"bar.padding", Value(1.5), "bar.padding takes 0 to 1"},
      {"bar.padding", Value(nan), "bar.padding takes finite numbers only"},
      {"legend.visible", Value("false"), "legend.visible takes boolean, not string"},
      {"title.fontSize", Value(-3), "title.fontSize takes a number of at least 0"},
      {"title.text", Value(12), "title.text takes string, not integer"},
      {"legend.position", Value("nowhere"), ""},
      {"canvas.width", Value(600), ""},
      {"canvas.height", Value(8000), ""},
      {"canvas.width", Value(40), ""},
      {"canvas", plv_json::must_parse(R"({"width": 640.5, "height": 360})"), ""},
      {"bar.padding", Value(0.25), ""},
      {"title.text", Value("Revenue"), ""},
      {"legend.visible", Value(false), ""},
  };
  for (const auto& c : cases) {
    // An ok result means there is no problem; otherwise error() holds the sentence to show.
    auto problem = write_problem(*doc, c.path, c.value);
    if (c.message.empty()) {
      EXPECT_TRUE(problem.ok()) << c.path << " = " << plv_json::dump(c.value) << ": "
                                << problem.error();
    } else {
      // ASSERT ends the test at the first value wrongly let through, before its error text is
      // read; rows after it are not run.
      ASSERT_FALSE(problem.ok()) << c.path << " = " << plv_json::dump(c.value);
      EXPECT_EQ(problem.error(), c.message) << c.path << " = " << plv_json::dump(c.value);
    }
  }
}

}  // namespace write_problem_test
}  // namespace plv_pptx_engine::model
