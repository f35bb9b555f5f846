// Documents from outside: every request family and the series geometry
// finish on huge grids, extreme values and degenerate canvases, and every
// stored request stays finite and positive.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "plv_pptx_engine/bar/series_geometry.h"
#include "requests_fixture.h"

namespace plv_pptx_engine::requests {
namespace requests_hostile_test {

using testing::Fixture;
using testing::padding;

// Builds the seriesData text as JSON: one header row, then one row per series. The cell text is
// spliced in unquoted, so a string cell must bring its own quotes. For example, grid(2, 1, "5")
// gives [["","c0","c1"],["s0",5,5]].
std::string grid(std::size_t categories, std::size_t series, const std::string& cell) {
  std::string out = R"([["")";
  for (std::size_t c = 0; c < categories; ++c) out += ",\"c" + std::to_string(c) + "\"";
  out += "]";
  for (std::size_t s = 0; s < series; ++s) {
    out += ",[\"s" + std::to_string(s) + "\"";
    for (std::size_t c = 0; c < categories; ++c) out += "," + cell;
    out += "]";
  }
  return out + "]";
}

// Wraps the body in a full chart document and runs it twice, with the arrow_geometry switch off
// and on. The body must be a list of object members without outer braces or a leading comma, since
// the text before it already ends in one. Finishing without a crash or hang is half of the test;
// the checks inside are the other half.
void check_every_family(const std::string& kind, const std::string& orientation,
                        const std::string& body) {
  for (bool geometry : {false, true}) {
    SCOPED_TRACE(kind + " " + orientation + (geometry ? " geometry" : ""));
    std::string doc = R"({"chartType": ")";
    doc += kind;
    doc += R"(", "orientation": ")";
    doc += orientation;
    doc += "\", ";
    doc += body;
    doc += "}";
    Fixture f(doc);
    f.switches.arrow_geometry = geometry;
    // The range follows the parsed chart's own canvas height, so a degenerate height reaches the
    // value mapping as well.
    f.frame.value_range = {f.chart.canvas_height, 0};
    f.frame.top = padding("topChartPadding", 6, 10);
    f.frame.left = padding("leftChartPadding", 30, 0);
    RequestTable t = f.initiate(true);
    for (const auto& [edge, list] : t) {
      for (const Request& r : list) {
        // An edge without requests passes, because only what was stored is checked: no outcome is
        // demanded of a hostile document beyond finite, positive amounts.
        EXPECT_TRUE(std::isfinite(r.amount) && r.amount > 0) << edge << " " << r.name;
      }
    }
    (void)unported(f.chart);
    // The plot is the whole canvas with no paddings taken off, so an extreme canvas size goes
    // straight into the geometry.
    const plv_pptx_scene::Rect plot{0, 0, f.chart.canvas_width, f.chart.canvas_height};
    for (const auto& [key, box] : bar::segments(f.chart, f.values, plot)) {
      (void)key;
      EXPECT_FALSE(std::isnan(box.w) && std::isnan(box.h) && !std::isnan(box.x));
    }
    (void)bar::line_points(f.chart, f.values, plot);
  }
}

const char* kKinds[] = {"stackedBar",  "clusteredBar", "stackedBar100", "waterfall", "line",
                        "stackedArea", "mekko",        "barMekko",      "combo",     "pie"};

// Object members shared by all documents here, without a trailing comma: callers append theirs
// with a leading one. The values mix huge and negative font sizes with indexes past the data, such
// as a "cagrs" end of 1e300.
const char* kAnnotations = R"("annotations": {"totals": {"visible": true, "fontSize": 1e308},
    "cagrs": {"a": {"start": 0, "end": 1e300}, "b": {"start": 0, "end": 3, "fontSize": -5}},
    "differenceArrows": {"a": {"start": 0, "end": 2, "startSeries": 0, "endSeries": 1}},
    "levelLines": [1]},
    "seriesLabels": {"visible": true}, "pie": {"explode": [1e308, -1]},
    "axes": {"bottom": {"id": "primaryRange", "labels": {"fontSize": -3, "position": "top",
      "fitMechanism": "wrap", "wrapMaxLines": 1e300}},
      "left": {"id": "primaryRange", "visible": true, "labels": {"fontSize": 1e308}}},
    "bar": {"padding": -7})";

TEST(RequestsHostile, ManyCategoriesAndExtremeValuesFinish) {
  for (const char* kind : kKinds) {
    // Each kind at its category bound (20,000 for a line), but the width
    // available to a wrapped Mekko label is worked out from all column
    // widths each time, so those kinds get fewer categories here.
    const std::string k = kind;
    const std::size_t categories = k == "mekko" || k == "barMekko" ? 1000
                                   : k == "line"                   ? 20000
                                                                   : 10000;
    for (const char* orientation : {"vertical", "horizontal"}) {
      std::string body = kAnnotations;
      body += R"(, "canvas": {"width": 800, "height": 450}, "seriesData": )";
      // 1e300 is still a finite double, but the product of two such cells overflows to infinity.
      body += grid(categories, 2, "1e300");
      check_every_family(kind, orientation, body);
    }
  }
}

TEST(RequestsHostile, ManySeriesAndDegenerateCanvasesFinish) {
  for (const char* kind : kKinds) {
    for (const char* canvas :
         {R"({"width": 0, "height": 0})", R"({"width": -50, "height": 1e308})"}) {
      std::string body = kAnnotations;
      body += R"(, "canvas": )";
      body += canvas;
      body += R"(, "seriesData": )";
      // -1e-300 is not zero, yet its square underflows to zero. The text cells of the next call
      // give the same wide grid no numbers at all.
      check_every_family(kind, "vertical", body + grid(3, 1000, "-1e-300"));
      check_every_family(kind, "horizontal", body + grid(3, 1000, "\"x\""));
    }
  }
}

}  // namespace requests_hostile_test
}  // namespace plv_pptx_engine::requests
