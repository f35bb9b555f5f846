// The element toolbar request on the examples: which toolbar a selection
// gets, ids that are no longer drawn, and the inputs a press needs.
#include "plv_pptx_ui/menu_model/toolbar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "overlay_stand_ins.h"
#include "plv_pptx_ui/menu_model/selection.h"
#include "plv_pptx_ui/platform.h"

namespace toolbar_request_test {

using namespace overlay_stand_ins;
namespace mm = plv_pptx_ui::menu_model;
namespace ta = plv_pptx_ui_model::menus::toolbar_actions;
using plv_json::Value;
using plv_pptx_scene::Scene;

Scene laid_out(const Value& document) {
  auto made = plv_pptx_ui::platform::layout(nullptr, document);
  if (auto* s = std::get_if<Scene>(&made)) return std::move(*s);
  ADD_FAILURE() << std::get<std::string>(made);
  return {};
}

// The rows as "row: button ids" lines, to compare two toolbars.
std::vector<std::string> shape(const std::vector<ta::Row>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) {
    std::string line = r.label + ":";
    for (const auto& b : r.buttons) line += " " + b.id;
    out.push_back(line);
  }
  return out;
}

struct Chart {
  Value document;
  Scene scene;
  explicit Chart(const char* example)
      : document(plv_json::must_parse(example_text(example))), scene(laid_out(document)) {}
};

TEST(ToolbarRequest, LegendInTheSelectionGivesTheLegendToolbar) {
  const Chart c("clustered-bar-headcount.json");
  const auto legend = mm::toolbar_for_all(c.document, c.scene, "legend", {"legend"});
  const auto segment = mm::toolbar_for_all(c.document, c.scene, "segment-0-0", {"segment-0-0"});
  // A legend entry's text selects the legend: the legend's own toolbar.
  const auto text = mm::toolbar_for_all(c.document, c.scene, "legendText-1", {"legendText-1"});
  ASSERT_FALSE(legend.rows.empty());
  EXPECT_NE(shape(legend.rows), shape(segment.rows));
  EXPECT_EQ(shape(text.rows), shape(legend.rows));
  EXPECT_EQ(text.inputs.keys, (std::vector<std::string>{"legend"}));
  // A selection of two kinds has no toolbar, but complete inputs.
  const auto both =
      mm::toolbar_for_all(c.document, c.scene, "segment-0-0", {"segment-0-0", "legend"});
  EXPECT_TRUE(both.rows.empty());
  ASSERT_EQ(both.inputs.keys.size(), 2u);
  EXPECT_EQ(both.inputs.keys.back(), "legend");
  EXPECT_EQ(both.inputs.palette.size(), 56u);
}

TEST(ToolbarRequest, IdsNoLongerDrawnStandForTheirNearestDrawnNeighbour) {
  const Chart c("clustered-bar-annotated.json");
  const auto gone =
      mm::toolbar_for_all(c.document, c.scene, "axisLabel-left-40", {"axisLabel-left-40"});
  const auto last =
      mm::toolbar_for_all(c.document, c.scene, "axisLabel-left-6", {"axisLabel-left-6"});
  EXPECT_EQ(gone.inputs.keys, last.inputs.keys);
  EXPECT_EQ(shape(gone.rows), shape(last.rows));
  ASSERT_FALSE(gone.inputs.keys.empty());
  // An id of no drawn family stays as it is, and selects nothing.
  const auto none = mm::toolbar_for_all(c.document, c.scene, "nothing-here", {"nothing-here"});
  EXPECT_TRUE(none.inputs.keys.empty());
}

TEST(ToolbarRequest, InputsOfThePress) {
  const Chart bars("clustered-bar-annotated.json");
  const auto answer =
      mm::toolbar_for_all(bars.document, bars.scene, "segment-1-0", {"segment-1-0"});
  const mm::ToolbarInputs& in = answer.inputs;
  EXPECT_EQ(in.palette.size(), 56u);
  std::size_t ticks = 0;
  for (const auto& e : bars.scene.elements)
    ticks += e.visible && e.kind == plv_pptx_scene::ElementKind::TickLabel;
  ASSERT_EQ(in.tick_labels.size(), ticks);
  EXPECT_EQ(in.tick_labels.front().first, "left");
  EXPECT_EQ(in.tick_labels.back().first, "bottom");
  EXPECT_EQ(in.tick_labels[1].second.index, 1u);
  EXPECT_EQ(in.gridlines, mm::drawn_gridlines(bars.document, bars.scene));
  EXPECT_FALSE(in.secondary_scales);  // one value axis
  EXPECT_GT(in.series_count, 0u);
  EXPECT_GT(in.column_count, 0u);
  EXPECT_TRUE(in.colours.empty());  // no boot settings in this program

  // The view borrows the inputs and the document; it copies nothing.
  const auto view = in.view(bars.document);
  EXPECT_EQ(view.document, &bars.document);
  EXPECT_EQ(view.keys.data(), in.keys.data());
  EXPECT_EQ(view.tick_labels.size(), in.tick_labels.size());
  EXPECT_EQ(view.series_count, in.series_count);
  EXPECT_EQ(view.source, nullptr);
}

// A label that shows its value and its share previews each part's format
// with its own number (South's 31 of Q1's 91, 34%), and the two parts'
// buttons are told apart.
TEST(ToolbarRequest, TwoPartLabelsPreviewTheirOwnNumber) {
  Value document = plv_json::must_parse(example_text("stacked-bar-revenue.json"));
  Value& labels = document["annotations"]["dataLabels"];
  labels["visible"] = plv_json::must_parse("[true,true,true]");
  labels["labelParts"] = plv_json::must_parse(R"(["absolute","percentage"])");
  const Scene scene = laid_out(document);
  std::string id;
  for (const auto& e : scene.elements)
    if (e.kind == plv_pptx_scene::ElementKind::DataLabel && e.series == 1u && e.category == 0u)
      id = e.id;
  ASSERT_FALSE(id.empty());
  // Drawn as two lines, which read as one text would be "3134%".
  const auto* label =
      std::find_if(scene.elements.data(), scene.elements.data() + scene.elements.size(),
                   [&](const auto& e) { return e.id == id; });
  ASSERT_TRUE(label->text);
  EXPECT_EQ(label->text->content, "31\n34%");
  const auto answer = mm::toolbar_for_all(document, scene, id, {id});
  std::map<std::string, const ta::Button*> buttons;
  for (const auto& r : answer.rows)
    for (const auto& b : r.buttons)
      EXPECT_TRUE(buttons.emplace(b.id, &b).second) << "two buttons " << b.id;
  // The value follows the data labels' format: its choices preview 31.
  ASSERT_TRUE(buttons.count("numberFormat.format"));
  const auto* value = buttons["numberFormat.format"]->act.get<ta::Act::Choose>();
  ASSERT_TRUE(value);
  EXPECT_EQ(value->path, "annotations.dataLabels.numberFormatAbsolute");
  bool shows_31 = false;
  for (const auto& o : value->options) {
    shows_31 = shows_31 || o.label == "31" || o.label.ends_with("(31)");
    EXPECT_EQ(o.label.find("3,134"), std::string::npos) << o.label;
  }
  EXPECT_TRUE(shows_31);
  ASSERT_TRUE(buttons.count("numberFormat.percentage.format"));
  EXPECT_EQ(buttons["numberFormat.percentage.format"]->label.rfind("34%", 0), 0u)
      << buttons["numberFormat.percentage.format"]->label;
  const auto* share = buttons["numberFormat.percentage.format"]->act.get<ta::Act::Choose>();
  ASSERT_TRUE(share);
  EXPECT_EQ(share->path, "annotations.dataLabels.numberFormatPercentage");
  EXPECT_TRUE(buttons.count("numberFormat.percentage.scaleDown"));
}

TEST(ToolbarRequest, SecondaryScalesOfACombinationChart) {
  for (const char* example : {"combo-orders.json", "combo-labels.json"}) {
    const Chart c(example);
    const auto answer = mm::toolbar_for_all(c.document, c.scene, std::nullopt, {});
    const bool right = c.document.contains("axes") && c.document["axes"].contains("right");
    if (!answer.inputs.secondary_scales) {
      EXPECT_FALSE(right && c.document["axes"]["right"].contains("id") &&
                   c.document["axes"]["right"]["id"] == Value("secondaryRange"))
          << example;
      continue;
    }
    const auto& s = *answer.inputs.secondary_scales;
    EXPECT_LT(s.primary_low, s.primary_high) << example;
    EXPECT_LT(s.secondary_low, s.secondary_high) << example;
  }
}

std::vector<ta::Row> fake_direct_rows(const Value&, const std::vector<std::uint32_t>& series) {
  ta::Row row;
  row.label = "Series labels";
  for (auto n : series)
    row.buttons.push_back(ta::button("directLabel." + std::to_string(n), "S", ta::Act::Disabled{}));
  return {row};
}

TEST(ToolbarRequest, DirectSeriesLabelsHaveTheirOwnRows) {
  const Chart c("line-direct-labels.json");
  const mm::RowParts parts{fake_direct_rows, nullptr};
  mm::use_row_parts(&parts);
  const auto some = mm::toolbar_for_all(c.document, c.scene, "directLabel-1",
                                        {"directLabel-1", "plotArea", "directLabel-0"});
  const auto alone = mm::toolbar_for_all(c.document, c.scene, "directLabel-1", {});
  mm::use_row_parts(nullptr);
  EXPECT_EQ(shape(some.rows),
            (std::vector<std::string>{"Series labels: directLabel.1 directLabel.0"}));
  EXPECT_EQ(shape(alone.rows), (std::vector<std::string>{"Series labels: directLabel.1"}));
  // The selected ids themselves are the keys; nothing else is computed.
  EXPECT_EQ(some.inputs.keys,
            (std::vector<std::string>{"directLabel-1", "plotArea", "directLabel-0"}));
  EXPECT_TRUE(some.inputs.palette.empty());
  EXPECT_TRUE(some.inputs.tick_labels.empty());
  EXPECT_EQ(some.inputs.series_count, 0u);
  // The rows in place: the series label's colour and its reset.
  EXPECT_EQ(
      shape(mm::toolbar_for_all(c.document, c.scene, "directLabel-1", {}).rows),
      (std::vector<std::string>{"Series label: directLabel.fontColor directLabel.resetFontColor"}));
}

}  // namespace toolbar_request_test
