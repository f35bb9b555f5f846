#include <gtest/gtest.h>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/menus/actions.h"

namespace menus_actions_test {

using plv_json::Value;
namespace actions = plv_pptx_ui_model::menus::actions;

TEST(DirectLabelsVisible, LabelsAndLegendReplaceEachOther) {
  struct {
    bool visible;
    const char* before;
    const char* after;
  } cases[] = {
      {true, R"({"legend":{"visible":true}})", R"({"directLabels":{"visible":true},"legend":{"visible":false}})"},
      {true, R"({"legend":{"visible":false}})", R"({"directLabels":{"visible":true},"legend":{"visible":false}})"},
      {false, R"({"directLabels":{"visible":true}})", R"({"directLabels":{"visible":false},"legend":{"visible":true}})"},
  };
  for (const auto& c : cases) {
    auto command = actions::direct_labels_visible(c.visible);
    // Two writes, also when the legend is already as it should be.
    EXPECT_EQ(command.writes.size(), 2u);
    Value doc = plv_json::must_parse(c.before);
    plv_pptx_ui_model::commands::Host host;
    command.execute(doc, host);
    EXPECT_EQ(plv_json::dump(doc), c.after);
  }
}

}  // namespace menus_actions_test
