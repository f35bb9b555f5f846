/*
 * Checks reading and writing a JSON document through dotted paths such as "legend.colors.1".
 * get_path returns a pointer into the document, or null when a step leads nowhere. set_path only
 * replaces values that exist, and otherwise returns an error and leaves the document alone.
 */
#include "plv_pptx_engine/chart/scene_paths.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace plv_pptx_engine::chart {
namespace scene_paths_test {

using plv_json::Value;

// Shared by all tests and therefore const; the writing tests work on copies. The empty keys give
// the paths "" and "a..b" something to find.
const Value kDoc = plv_json::must_parse(R"({
  "seriesData": [["a", 1], ["b", 2]],
  "legend": {"colors": ["#111111", "#222222"], "text": {"fontSize": 9}},
  "title": {"text": "Sales"},
  "": {"": 7},
  "a": {"": {"b": 8}}
})");

// An index may carry one plus sign, but a minus, a second plus or trailing letters make it
// invalid. An empty path is a single step with an empty key, not the document itself, so it yields
// 7 wrapped in an object.
TEST(ScenePathsGet, WalksKeysAndDecimalIndexes) {
  struct Case {
    const char* path;
    std::optional<Value> want;
  };
  const Case cases[] = {
      {"legend.text.fontSize", Value(9)},
      {"legend.colors.1", Value("#222222")},
      {"seriesData.+1", plv_json::must_parse(R"(["b", 2])")},
      {"seriesData.0.1", Value(1)},
      {"seriesData.-1", std::nullopt},
      {"seriesData.1x", std::nullopt},
      {"seriesData.2", std::nullopt},
      {"seriesData.+", std::nullopt},
      {"seriesData.++1", std::nullopt},
      {"seriesData.99999999999999999999999", std::nullopt},  // beyond 64 bits
      {"Legend", std::nullopt},                              // keys are case-sensitive
      {"title.text.size", std::nullopt},                     // texts have no children
      {"legend.text.fontSize.x", std::nullopt},
      {"", plv_json::must_parse(R"({"": 7})")},  // the empty key on the root
      {"a..b", Value(8)},
  };
  for (const auto& c : cases) {
    const Value* got = get_path(kDoc, c.path);
    if (!c.want) {
      EXPECT_EQ(got, nullptr) << c.path;
      continue;
    }
    ASSERT_NE(got, nullptr) << c.path;
    EXPECT_EQ(*got, *c.want) << c.path;
  }
}

TEST(ScenePathsGet, ReturnsAReferenceIntoTheDocument) {
  const Value* got = get_path(kDoc, "legend.colors");
  ASSERT_NE(got, nullptr);
  // Compares addresses: the result must be the node itself, not an equal copy.
  EXPECT_EQ(got, &kDoc["legend"]["colors"]);
}

TEST(ScenePathsSet, ReplacesExistingValues) {
  Value doc = kDoc;
  EXPECT_TRUE(set_path(doc, "legend.text.fontSize", Value(14)).ok());
  EXPECT_EQ(doc["legend"]["text"]["fontSize"], 14);
  EXPECT_TRUE(set_path(doc, "legend.colors.+0", Value("#FF0000")).ok());
  EXPECT_EQ(doc["legend"]["colors"][0], "#FF0000");
  EXPECT_TRUE(set_path(doc, "title", plv_json::must_parse(R"({"text": "New"})")).ok());
  EXPECT_EQ(doc["title"]["text"], "New");
  // Everything else stays as it was.
  Value expected = kDoc;
  expected["legend"]["text"]["fontSize"] = 14;
  expected["legend"]["colors"][0] = "#FF0000";
  expected["title"]["text"] = "New";
  EXPECT_EQ(doc, expected);
}

// Empty steps are refused here, although get_path follows them. Otherwise the message names the
// first step that fails. A bad array step is reported as "no index" when it is the last one, but
// as "no property" further up, as in "seriesData.5.0".
TEST(ScenePathsSet, FailsWithoutChangingTheDocument) {
  struct Case {
    const char* path;
    const char* message;
  };
  const Case cases[] = {
      {"legend.visible", "no property 'visible' in path 'legend.visible'"},
      {"legend.colors.8", "no index '8' in path 'legend.colors.8'"},
      {"legend.colors.x", "no index 'x' in path 'legend.colors.x'"},
      {"legend..visible", "bad property path 'legend..visible'"},
      {"", "bad property path ''"},
      {".legend", "bad property path '.legend'"},
      {"legend.", "bad property path 'legend.'"},
      {"title.text.size", "no property 'size' in path 'title.text.size'"},
      {"nothing.here", "no property 'nothing' in path 'nothing.here'"},
      {"seriesData.5.0", "no property '5' in path 'seriesData.5.0'"},
      {"legend.text.fontSize.x", "no property 'x' in path 'legend.text.fontSize.x'"},
  };
  for (const auto& c : cases) {
    Value doc = kDoc;
    const plv_base::Status status = set_path(doc, c.path, Value(1));
    // An unexpected success turns into an empty text, which matches none of the messages and so
    // fails.
    EXPECT_EQ(status.ok() ? "" : status.error(), std::string(c.message)) << c.path;
    EXPECT_EQ(doc, kDoc) << c.path;
  }
}

}  // namespace scene_paths_test
}  // namespace plv_pptx_engine::chart
