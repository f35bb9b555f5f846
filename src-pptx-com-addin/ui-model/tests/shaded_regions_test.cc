/*
 * Checks the commands that add, update and remove a shaded region, which is stored by id under
 * annotations.shadedRegions. Building a command leaves the document alone until execute runs, and
 * an update or removal with nothing to do gives no command. The first add also creates the
 * container, so the second add must come after the first has run.
 */
#include <gtest/gtest.h>

#include "plv_pptx_ui_model/shaded_regions.h"

namespace shaded_regions_test {

using plv_json::Value;
using namespace plv_pptx_ui_model;

TEST(ShadedRegions, AddCreatesTheContainerOnlyWhenMissing) {
  Value region = plv_json::must_parse(R"({"from":1,"to":2})");
  Value empty = Value::object();
  commands::Command first = shaded_regions::add(empty, "r-1", region);
  const auto* composite = std::get_if<commands::Composite>(&first.body);
  ASSERT_NE(composite, nullptr);
  // One command creates the container and the other stores the region; only the container is
  // listed in writes.
  ASSERT_EQ(composite->commands.size(), 2u);
  ASSERT_EQ(first.writes.size(), 1u);
  EXPECT_EQ(first.writes[0].path, "annotations.shadedRegions");
  commands::Host host;
  first.execute(empty, host);
  EXPECT_EQ(plv_json::dump(empty),
            R"({"annotations":{"shadedRegions":{"r-1":{"from":1,"to":2}}}})");

  // Despite its name, empty now holds r-1, so a single edit for the new entry is enough.
  commands::Command second = shaded_regions::add(empty, "r2", region);
  const auto* edits = std::get_if<commands::Edits>(&second.body);
  ASSERT_NE(edits, nullptr);
  EXPECT_TRUE(second.writes.empty());
  EXPECT_EQ(edits->edits[0].path, "annotations.shadedRegions.r2");
  EXPECT_EQ(shaded_regions::key("r-1"), "shaded-region-r-1");
}

TEST(ShadedRegions, UpdateAndRemoveNeedAStoredRegion) {
  Value d = plv_json::must_parse(R"({"annotations":{"shadedRegions":{"r1":{"from":1}}}})");
  // Equal content, an unknown id and a document without the container each give no command.
  EXPECT_FALSE(shaded_regions::update(d, "r1", plv_json::must_parse(R"({"from":1})")).has_value());
  EXPECT_FALSE(shaded_regions::update(d, "r9", Value::object()).has_value());
  EXPECT_FALSE(shaded_regions::update(Value::object(), "r1", Value::object()).has_value());
  // 1 and 1.0 are different values, so this is a change.
  auto changed = shaded_regions::update(d, "r1", plv_json::must_parse(R"({"from":1.0})"));
  ASSERT_TRUE(changed.has_value());
  EXPECT_EQ(changed->writes.size(), 1u);
  EXPECT_FALSE(shaded_regions::remove(d, "r9").has_value());
  auto removed = shaded_regions::remove(d, "r1");
  ASSERT_TRUE(removed.has_value());
  commands::Host host;
  removed->execute(d, host);
  // Removing the last region keeps the empty container.
  EXPECT_EQ(plv_json::dump(d), R"({"annotations":{"shadedRegions":{}}})");
}

}  // namespace shaded_regions_test
