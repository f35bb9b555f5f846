// The Delete key's command on the examples: the selected element is gone
// from the chart laid out again, and its neighbours stay drawn.
#include "plv_pptx_ui/menu_model/delete_for.h"

#include <gtest/gtest.h>

#include "overlay_stand_ins.h"
#include "plv_pptx_ui/platform.h"

namespace delete_for_test {

using namespace overlay_stand_ins;
namespace mm = plv_pptx_ui::menu_model;
using plv_json::Value;
using plv_pptx_scene::Scene;

// A layout error is recorded as a failure without stopping the test, and an empty scene comes
// back. Checks that something is gone would pass on that scene, but the test has already failed by
// then.
Scene laid(const Value& document) {
  auto made = plv_pptx_ui::platform::layout(nullptr, document);
  if (auto* s = std::get_if<Scene>(&made)) return std::move(*s);
  ADD_FAILURE() << std::get<std::string>(made);
  return {};
}

Value document_of(const char* example) { return plv_json::must_parse(example_text(example)); }

bool drawn(const Scene& scene, const std::string& id) {
  for (const auto& e : scene.elements) {
    // A hidden element counts as not drawn, and the search goes on past it in case a visible one
    // has the same id.
    if (e.id == id && e.visible) return true;
  }
  return false;
}

// The ids of the visible elements beginning with the prefix.
std::vector<std::string> ids_of(const Scene& scene, std::string_view prefix) {
  std::vector<std::string> out;
  for (const auto& e : scene.elements) {
    // Scene order is kept, so callers can take front() as the first drawn element and back() as
    // the last.
    if (e.visible && e.id.starts_with(prefix)) out.push_back(e.id);
  }
  return out;
}

TEST(DeleteFor, TheSelectedElementIsNoLongerDrawn) {
  struct Case {
    const char* example;
    const char* prefix;  // the first visible element with this id prefix is deleted
    const char* stays;   // another element with this prefix must stay drawn; "" for none
  } cases[] = {
      {"clustered-bar-headcount.json", "legend", ""},
      {"clustered-bar-headcount.json", "totalLabel-", "totalLabel-"},
      {"stacked-bar-revenue.json", "totalLabel-", "totalLabel-"},
      {"line-direct-labels.json", "directLabel-", "directLabel-"},
      {"waterfall-bridge.json", "waterfallConnector-", "waterfallConnector-"},
      {"clustered-bar-annotated.json", "annotation-hll-line-", ""},
  };
  for (const auto& c : cases) {
    const Value document = plv_json::must_parse(example_text(c.example));
    const Scene before = laid(document);
    const auto candidates = ids_of(before, c.prefix);
    // The ids in the message, hidden ones marked, show what the sample draws after its ids have
    // changed. Going on with the next case keeps one stale row from hiding the others.
    if (candidates.empty()) {
      std::string ids;
      for (const auto& e : before.elements) ids += e.id + (e.visible ? " " : "(hidden) ");
      ADD_FAILURE() << c.example << ": nothing drawn begins with " << c.prefix << ": " << ids;
      continue;
    }
    const std::string target = candidates.front();
    // The scene must be the layout of this same document, because the command is worked out from
    // both together.
    auto command = mm::delete_for(document, before, {target});
    ASSERT_TRUE(command) << c.example << " " << target;
    // The command changes the document it is given, so it runs on a copy and the scene has to be
    // laid out again to show the effect.
    Value after_doc = document;
    plv_pptx_ui_model::commands::Host host;
    command->execute(after_doc, host);
    const Scene after = laid(after_doc);
    EXPECT_FALSE(drawn(after, target)) << c.example << " " << target;
    // Tests the first character, so the empty string means there is no neighbour to check.
    if (*c.stays) {
      const auto others = ids_of(before, c.stays);
      // With two or more matches, back() is a different element from the deleted front(). With
      // one, the check would ask the target itself to stay.
      ASSERT_GE(others.size(), 2u) << c.example;
      EXPECT_TRUE(drawn(after, others.back())) << c.example << " " << others.back();
    }
  }
}

// Applies the Delete key's command for the ids, none when it gives none.
std::optional<Scene> after_delete(const Value& document, const Scene& before,
                                  const std::vector<std::string>& ids) {
  // An empty result means no command was offered, which callers can tell from a command that
  // changed nothing visible.
  auto command = mm::delete_for(document, before, ids);
  if (!command) return std::nullopt;
  Value after = document;
  plv_pptx_ui_model::commands::Host host;
  command->execute(after, host);
  return laid(after);
}

TEST(DeleteFor, ArrowsTheirLabelPartsTextBoxesAndTickLabels) {
  // The rows go from whole to part: deleting an arrow's line takes its head along, while deleting
  // one label part leaves the line and the other part. A tick label goes alone without its
  // neighbours, and the last row removes three kinds of element with a single command.
  struct Case {
    const char* example;
    std::vector<std::string> deleted;  // selected together
    std::vector<std::string> gone;
    std::vector<std::string> stay;
    bool two_parts = false;  // the arrow "d1" shows its absolute and percentage parts
  } cases[] = {
      {"clustered-bar-annotated.json",
       {"annotation-d1-line"},
       {"annotation-d1-line", "annotation-d1-head"},
       {"annotation-c1-line", "textBox-note"}},
      {"clustered-bar-annotated.json",
       {"annotation-d1-text-percentage"},
       {"annotation-d1-text-percentage"},
       {"annotation-d1-line", "annotation-d1-text-absolute", "annotation-c1-text-percentage"},
       true},
      {"clustered-bar-annotated.json",
       {"textBox-note"},
       {"textBox-note"},
       {"annotation-d1-line", "legend"}},
      {"clustered-bar-annotated.json",
       {"axisLabel-bottom-1"},
       {"axisLabel-bottom-1"},
       {"axisLabel-bottom-0", "axisLabel-bottom-2"}},
      {"clustered-bar-annotated.json",
       {"textBox-note", "annotation-c1-line", "axisLabel-left-2"},
       {"textBox-note", "annotation-c1-line", "axisLabel-left-2"},
       {"annotation-d1-line", "axisLabel-left-3"}},
  };
  for (const auto& c : cases) {
    Value document = plv_json::must_parse(example_text(c.example));
    // Both parts have to be in the document before it is laid out, since the row expects the
    // percentage part to go and the absolute one to stay.
    if (c.two_parts)
      document["annotations"]["differenceArrows"]["d1"]["labelParts"] =
          plv_json::must_parse(R"(["absolute", "percentage"])");
    const Scene before = laid(document);
    // An id that was never drawn would pass the "gone" check for nothing, so each one must be
    // visible beforehand.
    for (const auto& id : c.gone) ASSERT_TRUE(drawn(before, id)) << id;
    for (const auto& id : c.stay) ASSERT_TRUE(drawn(before, id)) << id;
    const auto after = after_delete(document, before, c.deleted);
    ASSERT_TRUE(after) << c.deleted.front() << " keys: "
                       << ::testing::PrintToString(mm::delete_keys(document, before, c.deleted));
    for (const auto& id : c.gone)
      EXPECT_FALSE(drawn(*after, id)) << c.deleted.front() << ": " << id;
    for (const auto& id : c.stay) EXPECT_TRUE(drawn(*after, id)) << c.deleted.front() << ": " << id;
  }
  // Scatter points have no delete rule: Delete leaves them drawn.
  const Value scatter = plv_json::must_parse(example_text("scatter-stores.json"));
  const Scene points = laid(scatter);
  ASSERT_TRUE(drawn(points, "point-2-0"));
  // Either outcome is accepted: no command at all, or one after which the point is still there.
  if (const auto after = after_delete(scatter, points, {"point-2-0"})) {
    EXPECT_TRUE(drawn(*after, "point-2-0"));
  }
  // Each selected element's own delete name is added once.
  const auto keys = mm::delete_keys(document_of("clustered-bar-annotated.json"),
                                    laid(document_of("clustered-bar-annotated.json")),
                                    {"textBox-note", "textBox-note"}, {"textBox-note"});
  // The name could get in three times, twice from the selection and once from the last argument.
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "textBox-note"), 1) << keys.size();
}

TEST(DeleteFor, KeysOfTheDeleteRules) {
  // Built by hand and never laid out, so each key rule can be tried with exactly the fields it
  // reads. Fields left empty force a rule to take its numbers from the id.
  Scene scene;
  auto add = [&](std::string id, plv_pptx_scene::ElementKind kind,
                 std::optional<std::uint32_t> series, std::optional<std::uint32_t> category,
                 std::optional<std::string> key = std::nullopt,
                 std::optional<plv_pptx_scene::Side> side = std::nullopt) {
    plv_pptx_scene::Element e;
    e.id = std::move(id);
    e.kind = kind;
    e.series = series;
    e.category = category;
    e.key = std::move(key);
    e.side = side;
    scene.elements.push_back(std::move(e));
  };
  using K = plv_pptx_scene::ElementKind;
  using S = plv_pptx_scene::Side;
  add("total-5", K::Total, std::nullopt, 5);
  // A total's key puts the category before the series: category 5 and series 2 give
  // "totalLabel-5-2". Without a series it ends after the category.
  add("total-5-2", K::Total, 2, 5);
  add("dataLabel-7-total", K::DataLabel, std::nullopt, std::nullopt);
  add("seriesLabel-seriesLabel-3", K::DataLabel, 3, std::nullopt);
  // Gridline keys carry the value as a cleaned number after the side: this one becomes 0.3, "2e3"
  // becomes 2000, and "x", which is no number, becomes 0.
  add("g1", K::Gridline, std::nullopt, std::nullopt, "0.30000000000000004", S::Left);
  add("g2", K::Gridline, std::nullopt, std::nullopt, "2e3", S::Left);
  add("g3", K::Gridline, std::nullopt, std::nullopt, "x", S::Bottom);
  add("seg", K::Segment, std::nullopt, 4);
  add("hll", K::Annotation, std::nullopt, std::nullopt, "hll-foo");
  // With neither series nor category set, the 2 in "pie-2" can only come from the id. The area
  // elements further down work the same way.
  add("slice-slice-2", K::Other, std::nullopt, std::nullopt);
  add("plot", K::PlotArea, std::nullopt, std::nullopt);
  // In a line chart a point's key has the series first, "linePoint-1-6", the reverse of the order
  // in a total's key.
  add("pt", K::Point, 1, 6);
  add("areaLine-2-x", K::Line, std::nullopt, std::nullopt);
  add("area-5", K::Other, std::nullopt, std::nullopt);
  // The number after "axisBreak-" is a position, from 0, in the axis's breaks. Here 1 picks the
  // second entry, "b", and gives "break-b".
  add("axisBreak-1-0", K::Line, std::nullopt, std::nullopt);
  // Position 7 lies past the two breaks in the document, so no key results even though the element
  // is in the scene.
  add("axisBreak-7-0", K::Other, std::nullopt, std::nullopt);
  add("shaded-region-3-body", K::Annotation, std::nullopt, std::nullopt);
  const Value doc = plv_json::must_parse(
      R"({"chartType":"line","axes":{"bottom":{"id":"domain"},"left":{"id":"primaryRange","breaks":[{"id":"a"},{"id":"b"}]}}})");
  using O = std::optional<std::string>;
  const std::pair<const char*, O> cases[] = {
      {"total-5", "totalLabel-5"},
      {"total-5-2", "totalLabel-5-2"},
      {"dataLabel-7-total", "dataLabel-7-total"},
      {"seriesLabel-seriesLabel-3", "seriesLabel-seriesLabel-3"},
      {"g1", "gridLine-left-0.3"},
      {"g2", "gridLine-left-2000"},
      {"g3", "gridLine-bottom-0"},
      {"seg", "total-4"},
      {"hll", "level-line-label-"},
      {"slice-slice-2", "pie-2"},
      {"plot", std::nullopt},
      {"pt", "linePoint-1-6"},
      {"areaLine-2-x", "area-series-2"},
      {"area-5", "area-series-5"},
      {"axisBreak-1-0", "break-b"},
      {"axisBreak-1", "break-b"},  // a break by its number: its first drawn part
      {"axisBreak-7-0", std::nullopt},
      {"axisBreak-7", std::nullopt},
      {"shaded-region-3", "shaded-region-3"},  // a region by its id: its body
      {"legend", "legend"},                    // not in the scene: the element's own delete name
      {"nothing-here", std::nullopt},
  };
  for (const auto& [id, want] : cases) {
    // One id is asked for at a time and only the first key compared. An empty list is turned into
    // nullopt so that it matches the rows that expect no key.
    const auto keys = mm::delete_keys(doc, scene, {id});
    EXPECT_EQ(keys.empty() ? std::nullopt : O(keys.front()), want) << id;
  }
  // The gridline keys of the scene, in scene order.
  EXPECT_EQ(
      mm::delete_facts(doc, scene).gridline_keys,
      (std::vector<std::string>{"gridLine-left-0.3", "gridLine-left-2000", "gridLine-bottom-0"}));
}

TEST(DeleteFor, NothingDeletableGivesNoCommand) {
  const Value document = plv_json::must_parse(example_text("clustered-bar-headcount.json"));
  const Scene scene = laid(document);
  // An empty selection, an element that can't be deleted and an unknown id all give no command, so
  // a caller has to test the result before executing it.
  EXPECT_FALSE(mm::delete_for(document, scene, {}));
  EXPECT_FALSE(mm::delete_for(document, scene, {"plotArea"}));
  EXPECT_FALSE(mm::delete_for(document, scene, {"no-such-element"}));
}

}  // namespace delete_for_test
