// The document path writers that drags, the set-values request and the
// setups' trial documents share: recognisers, value checks, walks and
// messages, and that a refused write leaves the document alone.
#include "plv_pptx_ui/overlay/handles/paths.h"

#include <gtest/gtest.h>

#include <functional>


namespace overlay_paths_test {

namespace oh = plv_pptx_ui::overlay_handles;
using plv_json::Value;

// Each call parses its text into a new value, so a writer can change the result in place without
// touching the literal it came from or another row's document.
Value doc(std::string_view text) { return plv_json::must_parse(text); }

using Writer = std::function<oh::Written(Value&, std::string_view, Value)>;

// One write attempt and its expected outcome. The document and after fields hold JSON text rather
// than parsed values, so several rows can share a literal such as legend and still start from the
// same state.
struct Case {
  const char* name;
  // Type-erased so that one table can drive four different put functions, which therefore have to
  // keep the same parameters and result.
  Writer writer;
  const char* document;
  const char* path;
  // A default-constructed Value() is JSON null, as the bound null row shows: it expects customMin
  // to be stored as null, not left out.
  Value value;
  // Compared as a whole string, so the wording and the quoted path are part of what is checked,
  // not just the fact of a refusal.
  std::optional<std::string> error;  // none: success
  const char* after;                 // the document afterwards (on failure: unchanged)
};

// Runs the four document writers through one table. The rows cover a path the writer doesn't
// recognise, a value of the wrong type, a walk that meets a missing step, and successful writes
// that add or replace a key.
TEST(OverlayPaths, WritersTable) {
  const Writer dock = oh::put_dock, bound = oh::put_bound, annotation = oh::put_annotation,
               label = oh::put_label_placement;
  // The legend has an x but no position, so one row replaces a key and another adds one. There is
  // no sizeKey, which makes a well-formed dock path fail on its missing owner.
  const char* legend = R"({"legend":{"x":0}})";
  // The labels object is present but empty. A bound write adds its key there, yet does not create
  // labels itself: the same kind of write on an empty document is refused.
  const char* axes = R"({"axes":{"left":{"labels":{}}}})";
  // Two empty entries, so indexes 0 and 1 can be written and index 7 is past the end. Annotation
  // writes do not lengthen this list.
  const char* cagrs = R"({"annotations":{"cagrs":[{},{}]}})";
  // Level arrows are keyed by an id, here a1, while their anchor points form a list of two. The
  // first point already has a columnIndex, so clearing it shows that null is stored and the key
  // stays.
  const char* level =
      R"({"annotations":{"levelArrows":{"a1":{"anchorPoints":[{"columnIndex":0},{}]}}}})";
  // Label placements may create missing steps from overrides downwards, but not before: the
  // scatter row gains overrides and key 4, while a document without waterfall is refused. The bar
  // series list is an exception, as it can grow. Index 3 on a list of two, with three rows in
  // seriesData, pads it with empty objects to four entries. Indexes 1000 and 99999 are refused
  // with the list left at two, so a path can't force a huge allocation.
  const std::vector<Case> cases{
      {"dock number", dock, legend, "legend.x", Value(12), {}, R"({"legend":{"x":12}})"},
      {"dock wrong type", dock, legend, "legend.x", Value("12"), "legend.x takes a number", legend},
      {"dock boolean", dock, legend, "legend.outsideChart", Value(),
       "legend.outsideChart takes a boolean", legend},
      {"dock text",
       dock,
       legend,
       "legend.position",
       Value("topLeft"),
       {},
       R"({"legend":{"position":"topLeft","x":0}})"},
      {"dock two dots", dock, legend, "legend.x.y", Value(1), "legend.x.y is not a dock field",
       legend},
      {"dock no dot", dock, legend, "legend", Value(1), "legend is not a dock field", legend},
      {"dock no owner", dock, legend, "sizeKey.position", Value("topLeft"),
       "the chart document has no sizeKey", legend},
      {"bound null",
       bound,
       axes,
       "axes.left.labels.customMin",
       Value(),
       {},
       R"({"axes":{"left":{"labels":{"customMin":null}}}})"},
      {"bound number",
       bound,
       axes,
       "axes.left.labels.customMax",
       Value(7.5),
       {},
       R"({"axes":{"left":{"labels":{"customMax":7.5}}}})"},
      {"bound boolean", bound, axes, "axes.left.labels.customMin", Value(true),
       "axes.left.labels.customMin takes a number or null", axes},
      {"bound no labels", bound, "{}", "axes.left.labels.customMin", Value(1),
       "no object 'axes.left.labels'", "{}"},
      {"bound side", bound, axes, "axes.center.labels.customMin", Value(1),
       "not a custom bound: 'axes.center.labels.customMin'", axes},
      {"annotation offset",
       annotation,
       cagrs,
       "annotations.cagrs.0.startYOffset",
       Value(-3.5),
       {},
       R"({"annotations":{"cagrs":[{"startYOffset":-3.5},{}]}})"},
      {"annotation fraction", annotation, cagrs, "annotations.cagrs.0.start", Value(2.5),
       "annotations.cagrs.0.start takes a whole number", cagrs},
      {"annotation negative", annotation, cagrs, "annotations.cagrs.0.start", Value(-1),
       "annotations.cagrs.0.start takes a whole number", cagrs},
      {"annotation series null",
       annotation,
       cagrs,
       "annotations.cagrs.1.startSeries",
       Value(),
       {},
       R"({"annotations":{"cagrs":[{},{"startSeries":null}]}})"},
      {"annotation past end", annotation, cagrs, "annotations.cagrs.7.end", Value(1),
       "no property '7' in path 'annotations.cagrs.7.end'", cagrs},
      // A level arrow's end moved onto a level line, or back onto a point.
      {"level line kind",
       annotation,
       level,
       "annotations.levelArrows.a1.anchorPoints.1.kind",
       Value("levelLine"),
       {},
       R"({"annotations":{"levelArrows":{"a1":{"anchorPoints":[{"columnIndex":0},{"kind":"levelLine"}]}}}})"},
      {"level line kind other", annotation, level, "annotations.levelArrows.a1.anchorPoints.1.type",
       Value("point"), "annotations.levelArrows.a1.anchorPoints.1.type takes \"levelLine\" or null",
       level},
      {"level line id cleared",
       annotation,
       level,
       "annotations.levelArrows.a1.anchorPoints.1.lineId",
       Value(),
       {},
       R"({"annotations":{"levelArrows":{"a1":{"anchorPoints":[{"columnIndex":0},{"lineId":null}]}}}})"},
      {"level position fraction", annotation, level,
       "annotations.levelArrows.a1.anchorPoints.0.positionIndex", Value(1.5),
       "annotations.levelArrows.a1.anchorPoints.0.positionIndex takes a whole number or null",
       level},
      {"level column cleared",
       annotation,
       level,
       "annotations.levelArrows.a1.anchorPoints.0.columnIndex",
       Value(),
       {},
       R"({"annotations":{"levelArrows":{"a1":{"anchorPoints":[{"columnIndex":null},{}]}}}})"},
      {"annotation anchor 2", annotation, cagrs,
       "annotations.levelArrows.0.anchorPoints.2.columnIndex", Value(1),
       "not an annotation drag field: 'annotations.levelArrows.0.anchorPoints.2.columnIndex'",
       cagrs},
      {"scatter overrides added",
       label,
       R"({"scatter":{"dataLabels":{}}})",
       "scatter.dataLabels.overrides.4.manualPlacement",
       Value(1),
       {},
       R"({"scatter":{"dataLabels":{"overrides":{"4":{"manualPlacement":1}}}}})"},
      {"bar series lengthened",
       label,
       R"({"seriesData":[["",1,2],["a",1,2],["b",3,4]],"bar":{"series":[{},{}]}})",
       "bar.series.3.overrides.0.dataLabel.manualPlacement",
       Value(1),
       {},
       R"({"bar":{"series":[{},{},{},{"overrides":{"0":{"dataLabel":{"manualPlacement":1}}}}]},)"
       R"("seriesData":[["",1,2],["a",1,2],["b",3,4]]})"},
      {"bar series 1000", label, R"({"bar":{"series":[{},{}]}})",
       "bar.series.1000.overrides.0.dataLabel.manualPlacement", Value(1),
       "no property '1000' in path 'bar.series.1000.overrides.0.dataLabel.manualPlacement'",
       R"({"bar":{"series":[{},{}]}})"},
      {"bar series past the chart's counts", label, R"({"bar":{"series":[{},{}]}})",
       "bar.series.99999.overrides.0.dataLabel.manualPlacement", Value(1),
       "no property '99999' in path 'bar.series.99999.overrides.0.dataLabel.manualPlacement'",
       R"({"bar":{"series":[{},{}]}})"},
      {"line overrides list bounded", label, R"({"line":{"dataLabels":{"overrides":[]}}})",
       "line.dataLabels.overrides.99999.0.manualPlacement", Value(1),
       "no property '99999' in path 'line.dataLabels.overrides.99999.0.manualPlacement'",
       R"({"line":{"dataLabels":{"overrides":[]}}})"},
      {"waterfall sum", label, "{}", "waterfall.overrides.2.sum.dataLabel.manualPlacement",
       Value(1), "not a label placement: 'waterfall.overrides.2.sum.dataLabel.manualPlacement'",
       "{}"},
      {"missing before overrides", label, "{}",
       "waterfall.overrides.2.total.dataLabel.manualPlacement", Value(1),
       "no property 'waterfall' in path 'waterfall.overrides.2.total.dataLabel.manualPlacement'",
       "{}"},
      {"series label",
       label,
       R"({"directLabels":{}})",
       "directLabels.overrides.3.manualPlacement",
       Value(),
       {},
       R"({"directLabels":{"overrides":{"3":{"manualPlacement":null}}}})"},
  };
  for (const Case& c : cases) {
    // Parsed inside the loop because the writer edits the document in place.
    Value d = doc(c.document);
    // The row is const and the writer takes its value by value, so the table keeps its own copy.
    // The result is reduced to an optional message, empty on success, which compares directly with
    // the row's error.
    const auto got = plv_base::error_of(c.writer(d, c.path, c.value));
    // A mismatch here does not stop the row, so the document is still checked after a wrong
    // message.
    EXPECT_EQ(got, c.error) << c.name;
    // The expected text is parsed and dumped too, so spacing in the literals does not matter. On
    // refusal rows this catches a writer that created some steps before it failed.
    EXPECT_EQ(plv_json::dump(d), plv_json::dump(doc(c.after))) << c.name;
  }
}

// The recognisers look at the path text alone, with no document, so a true result does not promise
// that the write will succeed. Pairs of near-identical paths mark the edge of each grammar.
TEST(OverlayPaths, Recognisers) {
  EXPECT_TRUE(oh::is_label_placement("waterfall.overrides.2.total.dataLabel.manualPlacement"));
  EXPECT_FALSE(oh::is_label_placement("waterfall.overrides.2.sum.dataLabel.manualPlacement"));
  // Totals and area labels need two indexes after overrides; the area path with just one is
  // refused below. Scatter and series labels in the table above take a single one.
  EXPECT_TRUE(oh::is_label_placement("annotations.totals.overrides.1.2.manualPlacement"));
  EXPECT_TRUE(oh::is_label_placement("area.dataLabels.overrides.1.2.manualPlacement"));
  EXPECT_FALSE(oh::is_label_placement("area.dataLabels.overrides.1.manualPlacement"));
  EXPECT_TRUE(oh::is_bound_path("axes.bottom.labels.preferredTickInterval"));
  // The whole path has to match; a valid bound followed by a further step is not a bound.
  EXPECT_FALSE(oh::is_bound_path("axes.bottom.labels.customMin.x"));
  EXPECT_TRUE(oh::is_annotation_path("annotations.levelArrows.x.anchorPoints.1.seriesIndex"));
  // An arrow id may be free text such as x, but an empty step between two dots is refused.
  EXPECT_FALSE(oh::is_annotation_path("annotations.levelArrows..verticalLinePositionIndex"));
  EXPECT_TRUE(oh::is_dock_path("sizeKey.slideLeft"));
  EXPECT_FALSE(oh::is_dock_path("title.x"));
}

}  // namespace overlay_paths_test
