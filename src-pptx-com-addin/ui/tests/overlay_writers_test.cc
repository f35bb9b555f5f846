// The validating writers that "set" and the drag previews share.
#include <gtest/gtest.h>

#include "plv_json/json.h"
#include "plv_pptx_ui/overlay/level.h"
#include "plv_pptx_ui/overlay/pie.h"
#include "plv_pptx_ui/overlay/scatter.h"

namespace overlay_writers_test {

using plv_json::Value;
namespace pie = plv_pptx_ui::overlay_pie;
namespace level = plv_pptx_ui::overlay_level;
namespace scatter = plv_pptx_ui::overlay_scatter;

// For texts the test itself supplies, both documents and single values such as "0.5" or "null".
Value doc(const char* text) { return plv_json::must_parse(text); }

// One call of a writer. Document, value and result are JSON texts, so a text value needs its own
// quotes: "\"0.5\"" is a string, "0.5" a number.
struct Case {
  const char* document;
  const char* path;
  const char* value;
  const char* error;  // nullptr: written
  const char* after;  // the document afterwards (the same one on an error)
};

// Runs one case against any writer of this signature. Both sides are parsed and dumped before they
// are compared, so spacing in the tables does not matter. On an error the document must equal a
// fresh parse of the input, which shows that a refused write leaves no half-built objects or
// padding behind.
void run(const Case& c, plv_base::Status (*put)(Value&, std::string_view, const Value&)) {
  Value d = doc(c.document);
  const auto err = plv_base::error_of(put(d, c.path, doc(c.value)));
  if (c.error) {
    // ASSERT leaves only this function, so the remaining cases of the table still run. It has to
    // come before *err is read.
    ASSERT_TRUE(err) << c.path << " " << c.value;
    EXPECT_EQ(*err, c.error);
    EXPECT_EQ(plv_json::dump(d), plv_json::dump(doc(c.document))) << "unchanged on error";
  } else {
    // The streamed *err is evaluated only when the check fails, that is, when there is an error to
    // read.
    EXPECT_FALSE(err) << *err;
    EXPECT_EQ(plv_json::dump(d), plv_json::dump(doc(c.after))) << c.path;
  }
}

TEST(PutExplode, PadsAndRefuses) {
  // Missing entries before the index are filled with 0, so index 3 in an empty document gives
  // [0,0,0,0.5]. The first row of seriesData is not a slice: six rows make five slices and an
  // array of five, and with three rows index 1 is the last one allowed. An explode of true is
  // replaced by an array.
  const Case cases[] = {
      {"{}", "pie.explode.3", "0.5", nullptr, R"({"pie":{"explode":[0,0,0,0.5]}})"},
      {R"({"pie":{"explode":true},"seriesData":[[1],[2],[3],[4],[5],[6]]})", "pie.explode.3", "0.5", nullptr,
       R"({"pie":{"explode":[0,0,0,0.5,0]},"seriesData":[[1],[2],[3],[4],[5],[6]]})"},
      {R"({"pie":{"explode":[0.1]}})", "pie.explode.+0", "1", nullptr, R"({"pie":{"explode":[1]}})"},
      {"{}", "pie.explode.3", "1.5", "pie.explode.3 takes a number from 0 to 1", nullptr},
      {"{}", "pie.explode.3", "\"0.5\"", "pie.explode.3 takes a number from 0 to 1", nullptr},
      {"{}", "pie.explode.x", "0.5", "not an explode factor: 'pie.explode.x'", nullptr},
      {"{}", "pie.explode.-1", "0.5", "not an explode factor: 'pie.explode.-1'", nullptr},
      {"{}", "pie.explode.+", "0.5", "not an explode factor: 'pie.explode.+'", nullptr},
      {"{}", "pie.explode.99999999999999999999", "0.5", "not an explode factor: 'pie.explode.99999999999999999999'",
       nullptr},
      // Past the chart's slices: refused before anything is padded.
      {"{}", "pie.explode.4294967295", "1", "not an explode factor: 'pie.explode.4294967295'", nullptr},
      {R"({"seriesData":[[1],[2],[3]]})", "pie.explode.2", "1", "not an explode factor: 'pie.explode.2'", nullptr},
      {R"({"seriesData":[[1],[2],[3]]})", "pie.explode.1", "1", nullptr,
       R"({"pie":{"explode":[0,1]},"seriesData":[[1],[2],[3]]})"},
      {"[]", "pie.explode.0", "1", "the document is not an object", nullptr},
      {R"({"pie":3})", "pie.explode.0", "1", "pie is not an object", nullptr},
  };
  for (const auto& c : cases) run(c, pie::put_explode);
  // The path test accepts a plus sign, as the writer does, but needs exactly one number after the
  // prefix.
  EXPECT_TRUE(pie::is_explode_path("pie.explode.+12"));
  EXPECT_FALSE(pie::is_explode_path("pie.explode."));
  EXPECT_FALSE(pie::is_explode_path("pie.explode.1.2"));
}

TEST(PutLabelOverride, ShapesAndErrors) {
  // Both ratios are required, and further fields such as "note" are kept. Null is stored as null
  // rather than removing the key. Missing levels are created, but a level of the wrong type is
  // refused, and the message names the key that could not be reached: with pie set to 1 it is
  // 'labels'.
  const Case cases[] = {
      {"{}", "pie.labels.overrides.2", R"({"dxRatio":0.1,"dyRatio":-0.2,"note":1})", nullptr,
       R"({"pie":{"labels":{"overrides":{"2":{"dxRatio":0.1,"dyRatio":-0.2,"note":1}}}}})"},
      {R"({"pie":{"labels":{"overrides":{"2":{"dxRatio":0.1,"dyRatio":0}}}}})", "pie.labels.overrides.2", "null",
       nullptr, R"({"pie":{"labels":{"overrides":{"2":null}}}})"},
      {"{}", "pie.labels.overrides.2", R"({"dxRatio":0.1})",
       "pie.labels.overrides.2 takes {dxRatio, dyRatio} or null", nullptr},
      {"{}", "pie.labels.overrides.a", "null", "not a pie label placement: 'pie.labels.overrides.a'", nullptr},
      {"[]", "pie.labels.overrides.0", "null", "no object for 'pie' in path 'pie.labels.overrides.0'", nullptr},
      {R"({"pie":1})", "pie.labels.overrides.0", "null", "no object for 'labels' in path 'pie.labels.overrides.0'",
       nullptr},
      {R"({"pie":{"labels":1}})", "pie.labels.overrides.0", "null",
       "no object for 'overrides' in path 'pie.labels.overrides.0'", nullptr},
      {R"({"pie":{"labels":{"overrides":[]}}})", "pie.labels.overrides.0", "null",
       "pie.labels.overrides is not an object", nullptr},
  };
  for (const auto& c : cases) run(c, pie::put_label_override);
}

TEST(PutLabelIndex, ValidatesPathValueAndLine) {
  // Holds one ordinary line and one whose id contains a dot. The dotted one exists, so its refusal
  // below comes from the shape of the path and not from a missing line.
  const char* lines = R"({"annotations":{"levelLines":{"L1":{"value":3},"a.b":{}}}})";
  // The kind of number counts, not just its value: 2.0 is refused although it equals 2, and so is
  // -1. Null is written as a value. Unlike the pie writers, this one creates nothing on the way:
  // an unknown line is an error, with the same text whether levelLines lacks it or is absent.
  const Case cases[] = {
      {lines, "annotations.levelLines.L1.labelPositionIndex", "2", nullptr,
       R"({"annotations":{"levelLines":{"L1":{"labelPositionIndex":2,"value":3},"a.b":{}}}})"},
      {lines, "annotations.levelLines.L1.labelPositionIndex", "null", nullptr,
       R"({"annotations":{"levelLines":{"L1":{"labelPositionIndex":null,"value":3},"a.b":{}}}})"},
      {lines, "annotations.levelLines.L1.labelPositionIndex", "2.5",
       "annotations.levelLines.L1.labelPositionIndex takes a whole number or null", nullptr},
      {lines, "annotations.levelLines.L1.labelPositionIndex", "2.0",
       "annotations.levelLines.L1.labelPositionIndex takes a whole number or null", nullptr},
      {lines, "annotations.levelLines.L1.labelPositionIndex", "-1",
       "annotations.levelLines.L1.labelPositionIndex takes a whole number or null", nullptr},
      {lines, "annotations.levelLines.L9.labelPositionIndex", "1", "no level line 'L9'", nullptr},
      {"{}", "annotations.levelLines.L9.labelPositionIndex", "1", "no level line 'L9'", nullptr},
      // What the path test refuses is refused here too: empty and dotted ids.
      {lines, "annotations.levelLines..labelPositionIndex", "1",
       "not a level label place: 'annotations.levelLines..labelPositionIndex'", nullptr},
      {lines, "annotations.levelLines.a.b.labelPositionIndex", "1",
       "not a level label place: 'annotations.levelLines.a.b.labelPositionIndex'", nullptr},
      {lines, "annotations.levelLines.L1.value", "1", "not a level label place: 'annotations.levelLines.L1.value'",
       nullptr},
  };
  // The order of the table does not matter, since run parses a new document for each case.
  for (const auto& c : cases) run(c, level::put_label_index);
  EXPECT_FALSE(level::is_label_index_path("annotations.levelLines..labelPositionIndex"));
  EXPECT_TRUE(level::is_label_index_path("annotations.levelLines.x.labelPositionIndex"));
}

TEST(PutDiameter, RangeAndShape) {
  // A table of its own, because put_diameter takes no path and so does not fit the signature that
  // run expects.
  struct {
    const char* document;
    const char* value;
    const char* error;
  } cases[] = {
      {"{}", "4.9", "scatter.diameter takes a number from 5 to 100"},
      {"{}", "100.1", "scatter.diameter takes a number from 5 to 100"},
      {"{}", "\"10\"", "scatter.diameter takes a number from 5 to 100"},
      {"{}", "100", nullptr},
      {"{}", "5", nullptr},
      {"[]", "10", "the document is not an object"},
      {R"({"scatter":[]})", "10", "scatter is not an object"},
  };
  for (const auto& c : cases) {
    Value d = doc(c.document);
    const auto err = plv_base::error_of(scatter::put_diameter(d, doc(c.value)));
    if (c.error) {
      EXPECT_EQ(err, c.error) << c.value;
    } else {
      EXPECT_FALSE(err);
      // The document was "{}" in the successful cases, so the writer has to create the scatter
      // object itself.
      EXPECT_EQ(d["scatter"]["diameter"], doc(c.value));
    }
  }
}

TEST(ScatterKeys, IsPoint) {
  // One or two numbers may follow "point-", each with an optional plus. 4294967295 is the largest
  // value of 32 unsigned bits.
  for (const char* good : {"point-3", "point-1-2", "point-+4", "point-4294967295"}) EXPECT_TRUE(scatter::is_point(good)) << good;
  // One above that limit is refused rather than wrapped round to 0. An empty number also fails,
  // whether it is the only one, comes after a lone plus or follows a trailing dash.
  for (const char* bad : {"point-", "point-a", "point-1--2", "point-+", "point-4294967296", "points-1", "point-1-"}) {
    EXPECT_FALSE(scatter::is_point(bad)) << bad;
  }
}

}  // namespace overlay_writers_test
