// The sample charts of examples/ are the first charts a new user sees: plan
// every one of them as the main job does and check what a user would look at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "plv_base/number_text.h"
#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/coretext.h"
#include "plv_pptx_mac_helper/parity.h"

namespace examples_test {

namespace h = plv_pptx_mac_helper;
namespace fs = std::filesystem;
using plv_json::Value;

// PLV_SOURCE_DIR comes from the build, so the samples are found whatever directory the test is
// started in.
const fs::path kExamples =
    fs::path(PLV_SOURCE_DIR) /
    "examples";

// A file that cannot be opened gives an empty string and no error here. For read_shapes that means
// an empty list, which a later test checks for.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// ADD_FAILURE records the bad file and goes on, since a function that returns a value cannot use
// the ASSERT macros. The caller gets a default Value, and the remaining charts still load.
Value parse_file(const fs::path& p) {
  auto parsed = plv_json::parse(read(p));
  if (auto* v = std::get_if<Value>(&parsed)) return std::move(*v);
  ADD_FAILURE() << p << " is not JSON";
  return Value();
}

// A missing or non-numeric member gives NAN, which makes ==, < and > false, so an EXPECT_EQ or
// EXPECT_GT on it fails. std::fmin and std::fmax behave differently: they drop a NAN and keep the
// other operand.
double num(const Value& object, std::string_view a, std::string_view b) {
  const Value* v = plv_json::find_path(object, {a, b});
  return v != nullptr && v->is_number() ? plv_json::as_double(*v) : NAN;
}

// Takes the result of a find call as it is: null and non-string values both become an empty
// string.
std::string str(const Value* v) {
  return v != nullptr && v->is_string() ? v->get<std::string>() : std::string();
}

// Holds edges, not a size. Y grows downwards, so y0 is the top edge and moving up means
// subtracting.
struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct Point {
  double x = 0, y = 0;
};

// One drawn shape of the PowerPoint shape lines: its name and its box.
struct Shape {
  std::string name;
  Box box;
};

// by_id points at elements inside this object's own scene. Replacing scene leaves those pointers
// dangling, and a copy of a Planned would still point into the source's scene.
struct Planned {
  Value document;
  std::map<std::string, const Value*> by_id;
  Value scene;
  std::vector<Shape> shapes;
};

// Turns position and size into edges: x 10, y 20, w 30, h 5 becomes 10, 20, 40, 25.
Box box_of(const Value& element) {
  const double x = num(element, "bounds", "x"), y = num(element, "bounds", "y");
  return {x, y, x + num(element, "bounds", "w"), y + num(element, "bounds", "h")};
}

// Only an explicit false hides an element; a missing or non-boolean member counts as visible.
bool visible(const Value& element) {
  const Value* v = plv_json::find(element, "visible");
  return v == nullptr || !v->is_boolean() || v->get<bool>();
}

// An element that puts ink on the slide: a fill, a stroke, a path or a text.
// The axis and plot boxes without paint are hit areas of the overlay.
bool drawn(const Value& element) {
  for (const char* key : {"fill", "stroke", "path", "text"}) {
    if (plv_json::find(element, key) != nullptr) return true;
  }
  return false;
}

std::string text_of(const Value& element) {
  return str(plv_json::find_path(element, {"text", "content"}));
}

// The point a path step moves or draws to (the last pair of its numbers).
std::optional<Point> step_point(const Value& step) {
  // A step that is not an object carries no coordinates and gives no point.
  if (!step.is_object()) return std::nullopt;
  for (const auto& [verb, pt] : step.items()) {
    // Numbers are read as x, y pairs, so an odd count or fewer than two is skipped. With six
    // numbers the result is the fifth and sixth, the end of a curve and not its control points.
    if (!pt.is_array() || pt.size() < 2 || pt.size() % 2 != 0) continue;
    const std::size_t n = pt.size();
    if (!pt[n - 2].is_number() || !pt[n - 1].is_number()) continue;
    return Point{plv_json::as_double(pt[n - 2]), plv_json::as_double(pt[n - 1])};
  }
  return std::nullopt;
}

// A null element is accepted and gives an empty list, so a failed lookup can be passed straight
// in. Steps without a point are left out, which makes front() and back() the first and last real
// points.
std::vector<Point> path_points(const Value* element) {
  std::vector<Point> out;
  const Value* path = element != nullptr ? plv_json::find(*element, "path") : nullptr;
  if (path == nullptr || !path->is_array()) return out;
  for (const Value& step : *path) {
    if (auto p = step_point(step)) out.push_back(*p);
  }
  return out;
}

// Zero inside the box or on its edge, otherwise the straight distance to the nearest edge or
// corner. For a box from 0 to 10 both ways and the point (13, 14), dx is 3, dy is 4 and the result
// is 5.
double distance(Point p, const Box& b) {
  const double dx = std::fmax(std::fmax(b.x0 - p.x, 0.0), p.x - b.x1);
  const double dy = std::fmax(std::fmax(b.y0 - p.y, 0.0), p.y - b.y1);
  return std::hypot(dx, dy);
}

std::vector<Shape> read_shapes(const fs::path& p) {
  std::vector<Shape> out;
  std::istringstream lines(read(p));
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
    // Only rows tagged S with at least seven fields are shapes. The name is field 1, and fields 3
    // to 6 are x, y, width and height. The size test comes first because a blank line has no f[0].
    if (f.size() < 7 || f[0] != "S") continue;
    // std::stod throws on text that is not a number, so a malformed shape row stops the loading
    // instead of being skipped.
    const double x = std::stod(f[3]), y = std::stod(f[4]);
    out.push_back({f[1], {x, y, x + std::stod(f[5]), y + std::stod(f[6])}});
  }
  return out;
}

// Plans every example once, with the installed fonts, as the main job does.
class Examples : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite and fills the static members, which the tests
  // then only read.
  static void SetUpTestSuite() {
    // The process id keeps test processes that run at the same time out of each other's output.
    out_ = fs::temp_directory_path() / ("plv-examples-" + std::to_string(::getpid()));
    // Process ids are reused, so a directory left by an earlier run is removed before planning.
    fs::remove_all(out_);
    ::setenv("PLV_CACHE_DIR", (out_ / "cache").c_str(), 1);
    // The first argument is the output directory and the rest are input charts, which is why the
    // loading loop below starts at 1.
    std::vector<std::string> args{(out_ / "plan").string()};
    // Directory order is unspecified; the tests see the charts sorted by name because charts_ is a
    // map.
    for (const auto& e : fs::directory_iterator(kExamples)) {
      if (e.path().extension() == ".json") {
        args.push_back(e.path().string());
        ++files_;
      }
    }
    std::ostringstream err;
    planned_ = h::parity::run(args, std::make_unique<h::coretext::CoreText>(), err);
    errors_ = err.str();
    for (std::size_t i = 1; i < args.size(); ++i) {
      const std::string name = h::parity::chart_name(args[i]);
      // The entry is filled in place. Map nodes do not move when later charts are inserted, so the
      // pointers stored in by_id stay valid.
      Planned& p = charts_[name];
      p.document = parse_file(args[i]);
      p.scene = parse_file(out_ / "plan" / (name + ".scene.json"));
      p.shapes = read_shapes(out_ / "plan" / (name + ".shapes.tsv"));
      if (const Value* els = plv_json::find(p.scene, "elements");
          els != nullptr && els->is_array()) {
        // An id that occurs twice keeps its last element, and elements without an id share the
        // empty key.
        for (const Value& e : *els) p.by_id[str(plv_json::find(e, "id"))] = &e;
      }
    }
  }
  // Scenes and shapes are already in memory, so the directory is needed only during set-up.
  static void TearDownTestSuite() { fs::remove_all(out_); }

  // An unknown name records a failure and returns an empty Planned, so the caller can go on
  // without a crash. The fallback is static because it is returned by reference.
  static const Planned& chart(const std::string& name) {
    auto it = charts_.find(name);
    EXPECT_NE(it, charts_.end()) << name;
    static const Planned kNone;
    return it == charts_.end() ? kNone : it->second;
  }

  static inline fs::path out_;
  static inline std::size_t files_ = 0;
  // Either the number of charts planned or a message.
  static inline std::variant<std::size_t, std::string> planned_;
  static inline std::string errors_;
  static inline std::map<std::string, Planned> charts_;
};

TEST_F(Examples, EveryExamplePlansWithItsTitleDrawn) {
  // This has to be an ASSERT: std::get on the next line throws when the variant holds the string.
  ASSERT_TRUE(std::holds_alternative<std::size_t>(planned_));
  EXPECT_EQ(std::get<std::size_t>(planned_), files_) << errors_;
  // Without a lower bound, an empty examples directory would pass with zero planned out of zero
  // files.
  EXPECT_GE(files_, 20u);
  for (const auto& [name, p] : charts_) {
    auto it = p.by_id.find("title");
    ASSERT_NE(it, p.by_id.end()) << name << " draws no title";
    EXPECT_FALSE(str(plv_json::find_path(*it->second, {"text", "content"})).empty()) << name;
  }
}

TEST_F(Examples, NoDrawnBarFallsBackToTheDefaultGrey) {
  for (const auto& [name, p] : charts_) {
    for (const auto& [id, e] : p.by_id) {
      if (str(plv_json::find(*e, "kind")) != "segment") continue;
      const Value* visible = plv_json::find(*e, "visible");
      // Hidden bars are skipped, as their colour is not seen.
      if (visible != nullptr && visible->is_boolean() && !visible->get<bool>()) continue;
      // A bar without an rgb fill compares as an empty string and passes; only the grey itself
      // fails.
      EXPECT_NE(str(plv_json::find_path(*e, {"fill", "rgb"})), "#333333") << name << " " << id;
    }
  }
}

TEST_F(Examples, TheDonutHasAHoleOfHalfItsRadius) {
  const Planned& p = chart("donut-tickets");
  EXPECT_EQ(num(p.document, "pie", "innerRadiusRatio"),
            plv_pptx_engine::document::kDonutInnerRadiusRatio);
  std::size_t slices = 0;
  for (const auto& [id, e] : p.by_id) {
    if (!id.starts_with("slice-")) continue;
    ++slices;
    // The centre and outer radius come from the slice's own bounds, which works because those
    // bounds span the whole circle, not just the slice.
    const double cx = num(*e, "bounds", "x") + num(*e, "bounds", "w") / 2;
    const double cy = num(*e, "bounds", "y") + num(*e, "bounds", "h") / 2;
    const double outer = num(*e, "bounds", "w") / 2;
    // The points of the slice's outline closest to the centre lie on the hole.
    double nearest = INFINITY;
    const Value* path = plv_json::find(*e, "path");
    ASSERT_NE(path, nullptr) << id;
    for (const Value& step : *path) {
      if (!step.is_object()) continue;
      for (const auto& [verb, pt] : step.items()) {
        if (!pt.is_array() || pt.size() < 2 || !pt[0].is_number()) continue;
        // Takes the first pair of the step's numbers, where step_point takes the last. If no step
        // has a point, nearest stays infinite and the check below fails.
        nearest = std::fmin(
            nearest, std::hypot(plv_json::as_double(pt[0]) - cx, plv_json::as_double(pt[1]) - cy));
      }
    }
    // With an outer radius of 100, the closest outline point must lie between 49 and 51 from the
    // centre.
    EXPECT_NEAR(nearest / outer, 0.5, 0.01) << id;
  }
  // The count keeps the loop from passing just because no slice id matched.
  EXPECT_EQ(slices, 4u);
}

TEST_F(Examples, TheLargestBubbleIsABubble) {
  const Planned& p = chart("bubble-products");
  // Stays 0 when no point is drawn, and a NAN width is ignored by fmax.
  double largest = 0;
  for (const auto& [id, e] : p.by_id) {
    if (id.starts_with("point-")) largest = std::fmax(largest, num(*e, "bounds", "w"));
  }
  // Scene sizes are points, the document's diameter pixels.
  EXPECT_GE(largest, plv_pptx_engine::document::kBubbleDiameter * 0.75);
}

TEST_F(Examples, TheWaterfallClosesOnTheSumOfItsSteps) {
  const Planned& p = chart("waterfall-bridge");
  const Value* data = plv_json::find(p.document, "seriesData");
  // A header row and exactly one series row.
  ASSERT_TRUE(data != nullptr && data->size() == 2);
  const Value& row = (*data)[1];
  // The row starts with its label, so category c sits at row[c + 1]. A row of six entries has
  // categories 0 to 4, last is 4, and the sum takes row[1] to row[4], leaving out the closing
  // column's own entry.
  const std::size_t last = row.size() - 2;  // category index of the last column
  double sum = 0;
  for (std::size_t c = 0; c < last; ++c) sum += plv_json::as_double(row[c + 1]);
  EXPECT_TRUE(p.by_id.count("segment-" + std::to_string(last) + "-total"))
      << "the last column is no total";
  auto label = p.by_id.find("totalLabel-" + std::to_string(last));
  ASSERT_NE(label, p.by_id.end());
  // Compared as text, so the label must match both the sum and the way number_text::js writes it.
  EXPECT_EQ(str(plv_json::find_path(*label->second, {"text", "content"})),
            plv_base::number_text::js(sum));
}

TEST_F(Examples, TheMekkoColumnsDifferInWidth) {
  const Planned& p = chart("mekko-market");
  std::set<double> widths;
  for (int c = 0; c < 3; ++c) {
    auto it = p.by_id.find("segment-" + std::to_string(c) + "-0");
    ASSERT_NE(it, p.by_id.end());
    // Rounding to hundredths keeps floating-point noise from counting as a difference: 40.001 and
    // 40.004 both become 40, and the set then holds one width.
    widths.insert(std::round(num(*it->second, "bounds", "w") * 100) / 100);
  }
  EXPECT_EQ(widths.size(), 3u);
}

TEST_F(Examples, TheFeatureSamplesDrawWhatTheyShow) {
  // Each sample shows one thing no other sample shows: an element family
  // that must be in its scene.
  const std::vector<std::pair<std::string, std::string>> shows = {
      {"stacked-bar-growth", "annotation-cagr-1-line"},
      {"stacked-bar-growth", "annotation-diff-1-line"},
      {"stacked-bar-growth", "totalLabel-4"},
      {"clustered-bar-target", "annotation-hll-line-target-line"},
      {"clustered-bar-target", "annotation-gap-1-line"},
      {"line-campaign", "shaded-region-campaign-body"},
      {"clustered-bar-outlier", "axisBreak-0-axis-mask"},
      {"combo-labels", "dataLabel-0-1"},
      {"combo-labels", "line-0"},
  };
  for (const auto& [name, id] : shows)
    EXPECT_TRUE(chart(name).by_id.count(id)) << name << " lacks " << id;
  // Confirms that the sample asks for a horizontal chart before its drawn bar is measured.
  EXPECT_EQ(str(plv_json::find(chart("horizontal-bar-ranking").document, "orientation")),
            "horizontal");
  // The bars of the horizontal chart run along x: wider than tall.
  auto bar = chart("horizontal-bar-ranking").by_id.find("segment-0-0");
  // Both chart calls return the same stored object, so bar and end() belong to one map and may be
  // compared.
  ASSERT_NE(bar, chart("horizontal-bar-ranking").by_id.end());
  EXPECT_GT(num(*bar->second, "bounds", "w"), num(*bar->second, "bounds", "h"));
}

TEST_F(Examples, EverythingDrawnStaysInsideTheCanvas) {
  constexpr double kSlack = 0.01;  // the shape lines round to four decimals
  for (const auto& [name, p] : charts_) {
    const double w = num(p.scene, "frame", "width"), h = num(p.scene, "frame", "height");
    // A missing width is NAN and fails here, before it can be used as a limit.
    ASSERT_GT(w, 0) << name;
    auto inside = [&](const Box& b) {
      return b.x0 >= -kSlack && b.y0 >= -kSlack && b.x1 <= w + kSlack && b.y1 <= h + kSlack;
    };
    for (const auto& [id, e] : p.by_id) {
      // Elements that are hidden or have no paint may reach past the canvas, since nothing of them
      // shows.
      if (!visible(*e) || !drawn(*e)) continue;
      const Box b = box_of(*e);
      EXPECT_TRUE(inside(b)) << name << " " << id << " at (" << b.x0 << ", " << b.y0 << ") to ("
                             << b.x1 << ", " << b.y1 << ") leaves the " << w << " x " << h
                             << " canvas";
    }
    // An empty or unreadable shape list would otherwise pass the loop below without checking
    // anything.
    EXPECT_FALSE(p.shapes.empty()) << name;
    for (const Shape& s : p.shapes) {
      EXPECT_TRUE(inside(s.box)) << name << " shape " << s.name << " at (" << s.box.x0 << ", "
                                 << s.box.y0 << ") to (" << s.box.x1 << ", " << s.box.y1
                                 << ") leaves the chart's frame";
    }
  }
}

TEST_F(Examples, NoTwoVisibleTextsOverlap) {
  constexpr double kTouch = 1;  // points two texts may share at their edges
  for (const auto& [name, p] : charts_) {
    std::vector<std::pair<std::string, Box>> texts;
    for (const auto& [id, e] : p.by_id) {
      if (visible(*e) && !text_of(*e).empty()) texts.emplace_back(id, box_of(*e));
    }
    EXPECT_FALSE(texts.empty()) << name;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      for (std::size_t j = i + 1; j < texts.size(); ++j) {
        const Box& a = texts[i].second;
        const Box& b = texts[j].second;
        // Signed overlap, negative when there is a gap. Spans 0 to 10 and 8 to 20 give 10 - 8 = 2.
        // Two texts collide only if both directions exceed kTouch, so neighbours on one line share
        // their height without failing.
        const double across = std::fmin(a.x1, b.x1) - std::fmax(a.x0, b.x0);
        const double down = std::fmin(a.y1, b.y1) - std::fmax(a.y0, b.y0);
        EXPECT_FALSE(across > kTouch && down > kTouch)
            << name << ": " << texts[i].first << " and " << texts[j].first << " overlap by "
            << across << " x " << down << " points";
      }
    }
  }
}

// Arrows stand on what they measure: a difference or CAGR arrow starts and
// ends at its bars, the room for the bar's total label above it; a level
// arrow's dashed levels leave from its anchor bars (or level lines) and its
// shaft runs from one level to the other.
class ArrowEnds {
 public:
  // Keeps a reference to the chart, which must outlive this object. The layout is worked out here
  // because it decides whether an arrow end stands on a single bar or on the whole column.
  ArrowEnds(const std::string& name, const Planned& p) : name_(name), p_(p) {
    const std::string type = str(plv_json::find(p.document, "chartType"));
    clustered_ = type == "clusteredBar" ||
                 (type == "combo" &&
                  str(plv_json::find_path(p.document, {"combo", "barLayout"})) == "clustered");
    // The first data row is the header and is not counted. Testing for zero rows keeps the
    // unsigned subtraction from wrapping.
    series_count_ = static_cast<double>(rows() > 0 ? rows() - 1 : 0);
  }

  // A failed ASSERT in check_pair or check_level returns from that call only, so the remaining
  // arrows are still checked.
  void check() {
    for (const char* family : {"differenceArrows", "cagrs"}) {
      const Value* arrows = plv_json::find_path(p_.document, {"annotations", family});
      if (arrows == nullptr || !arrows->is_object()) continue;
      for (const auto& [key, arrow] : arrows->items()) check_pair(key, arrow);
    }
    const Value* levels = plv_json::find_path(p_.document, {"annotations", "levelArrows"});
    if (levels != nullptr && levels->is_object()) {
      for (const auto& [key, arrow] : levels->items()) check_level(key, arrow);
    }
  }

  // Counts ends, not arrows: an arrow whose two ends are both found adds two.
  std::size_t checked() const { return checked_; }

 private:
  std::size_t rows() const {
    const Value* data = plv_json::find(p_.document, "seriesData");
    return data != nullptr && data->is_array() ? data->size() : 0;
  }

  const Value* element(const std::string& id) const {
    auto it = p_.by_id.find(id);
    return it == p_.by_id.end() ? nullptr : it->second;
  }

  // The bars an end stands on: one series' bar, or the whole column.
  std::optional<Box> bars(std::size_t column, std::optional<std::size_t> series) const {
    // Grows to the box around the matching bars and stays empty if there are none. Segments from y
    // 10 to 40 and from 40 to 90 in one column give 10 to 90.
    std::optional<Box> out;
    for (const auto& [id, e] : p_.by_id) {
      if (str(plv_json::find(*e, "kind")) != "segment" || !visible(*e)) continue;
      const Value* c = plv_json::find(*e, "category");
      const Value* s = plv_json::find(*e, "series");
      if (c == nullptr || !c->is_number() || plv_json::as_double(*c) != static_cast<double>(column))
        continue;
      // Without a series, all segments of the column match. With one, a segment lacking a numeric
      // series is left out.
      if (series && (s == nullptr || !s->is_number() ||
                     plv_json::as_double(*s) != static_cast<double>(*series))) {
        continue;
      }
      const Box b = box_of(*e);
      // A bar of no height shows nothing and must not stretch the box.
      if (b.y1 - b.y0 <= 0) continue;
      if (!out) {
        out = b;
      } else {
        out = Box{std::fmin(out->x0, b.x0), std::fmin(out->y0, b.y0), std::fmax(out->x1, b.x1),
                  std::fmax(out->y1, b.y1)};
      }
    }
    return out;
  }

  // The room an arrow end keeps above a bar: more when the bar's total
  // label stands there.
  double headroom(std::size_t column, std::optional<std::size_t> series) const {
    // Column 2 has the label totalLabel-2, and series 1 within it has totalLabel-2-1.
    std::string id = "totalLabel-" + std::to_string(column);
    if (series) id += "-" + std::to_string(*series);
    const Value* total = element(id);
    // With no visible label text, the gap is 6 pixels, which is 4.5 points.
    if (total == nullptr || !visible(*total) || text_of(*total).empty()) return 6 * 0.75;
    const Value* size = plv_json::find_path(p_.document, {"annotations", "totals", "fontSize"});
    const double px =
        size != nullptr && size->is_number() ? plv_json::as_double(*size) * 1.333 : 13.33;
    // Worked out in pixels, then turned into points by 0.75. Font size 10 gives 13.33 pixels, the
    // same as the fallback, and (9.33 + 18) * 0.75 is about 20.5 points.
    return (px * 0.7 + 5 + 1 + 12) * 0.75;
  }

  std::optional<std::size_t> index(const Value& arrow, std::string_view key) const {
    const Value* v = plv_json::find(arrow, key);
    if (v == nullptr || !v->is_number()) return std::nullopt;
    // Fractions are cut off, so 2.7 means 2. The negated test below rejects NAN along with
    // negative numbers.
    const double i = std::trunc(plv_json::as_double(*v));
    if (!(i >= 0)) return std::nullopt;
    return static_cast<std::size_t>(i);
  }

  void expect_on(Point end, std::size_t column, std::optional<std::size_t> series,
                 const std::string& what) {
    const auto b = bars(column, series);
    // Returns from this function only, so check_pair still looks at the arrow's other end. An end
    // without a bar is not counted.
    ASSERT_TRUE(b) << name_ << " " << what << ": no bar at column " << column;
    ++checked_;
    // Y grows downwards, so the room above the bar is subtracted from its top edge.
    const double top = b->y0 - headroom(column, series);
    // The end may stand anywhere across the bar's width, but its height must match; both allow 2
    // points.
    EXPECT_TRUE(end.x >= b->x0 - 2 && end.x <= b->x1 + 2 && std::fabs(end.y - top) <= 2)
        << name_ << " " << what << " ends at (" << end.x << ", " << end.y << "), not at (" << b->x0
        << " to " << b->x1 << ", " << top << ") above the bar it measures";
  }

  void check_pair(const std::string& key, const Value& arrow) {
    const auto start = index(arrow, "start"), end = index(arrow, "end");
    // An arrow without usable start and end columns is left alone and adds nothing to the count.
    if (!start || !end) return;
    std::optional<std::size_t> s, e;
    const auto ss = index(arrow, "startSeries"), es = index(arrow, "endSeries");
    // Series apply only if the bars stand side by side and both indices are in range. Otherwise
    // both ends measure their whole columns; one end is never narrowed without the other.
    if (clustered_ && ss && es && static_cast<double>(*ss) < series_count_ &&
        static_cast<double>(*es) < series_count_) {
      s = ss;
      e = es;
    }
    // Element ids are built from the annotation's key: cagr-1 is drawn as annotation-cagr-1-line.
    const std::vector<Point> line = path_points(element("annotation-" + key + "-line"));
    const std::vector<Point> head = path_points(element("annotation-" + key + "-head"));
    ASSERT_FALSE(line.empty()) << name_ << " draws no line for arrow " << key;
    ASSERT_FALSE(head.empty()) << name_ << " draws no head for arrow " << key;
    expect_on(line.front(), *start, s, "arrow " + key + " start");
    // The tip is read as the first point of the head's path, so the head must be drawn starting
    // from its tip.
    expect_on(head.front(), *end, e, "arrow " + key + " tip");
  }

  // The level an anchor names: the top of its bar (or of its column), or
  // the level line it names.
  std::optional<std::pair<double, Box>> anchor_level(const Value& anchor) const {
    if (str(plv_json::find(anchor, "kind")) == "levelLine") {
      const std::vector<Point> pts = path_points(
          element("annotation-hll-line-" + str(plv_json::find(anchor, "lineId")) + "-line"));
      if (pts.empty()) return std::nullopt;
      // A level line has no sides to start from, so its box has no height and is practically
      // endless in x. The distance to it is then only the vertical offset.
      return std::pair{pts.front().y, Box{-1e9, pts.front().y, 1e9, pts.front().y}};
    }
    const auto column = index(anchor, "columnIndex");
    if (!column) return std::nullopt;
    // A missing seriesIndex selects the whole column, whose top is the top of the stack.
    const auto b = bars(*column, index(anchor, "seriesIndex"));
    if (!b) return std::nullopt;
    return std::pair{b->y0, *b};
  }

  void check_level(const std::string& key, const Value& arrow) {
    const Value* anchors = plv_json::find(arrow, "anchorPoints");
    if (anchors == nullptr || !anchors->is_array() || anchors->size() != 2) return;
    std::vector<double> levels;
    for (std::size_t i = 0; i < 2; ++i) {
      const auto want = anchor_level((*anchors)[i]);
      // Leaving here on failure also guarantees that levels holds two entries when the shaft is
      // checked below.
      ASSERT_TRUE(want) << name_ << " level arrow " << key << " anchor " << i
                        << " names nothing drawn";
      // Anchors count from 0 and the drawn levels from 1, so anchor 0 belongs to level1.
      const std::string id = "annotation-" + key + "-level" + std::to_string(i + 1);
      const std::vector<Point> level = path_points(element(id));
      ASSERT_FALSE(level.empty()) << name_ << " draws no " << id;
      ++checked_;
      EXPECT_NEAR(level.front().y, want->first, 2) << name_ << " " << id << " leaves its anchor";
      // The dashed level starts at its bar's side.
      EXPECT_LE(
          std::fmin(distance(level.front(), want->second), distance(level.back(), want->second)), 2)
          << name_ << " " << id << " does not start at its bar";
      levels.push_back(level.front().y);
    }
    const std::vector<Point> line = path_points(element("annotation-" + key + "-line"));
    const std::vector<Point> head = path_points(element("annotation-" + key + "-head"));
    ASSERT_FALSE(line.empty()) << name_ << " draws no line for level arrow " << key;
    ASSERT_FALSE(head.empty()) << name_ << " draws no head for level arrow " << key;
    // The shaft is compared with the levels as drawn, not with the anchors. Line start on the
    // first and head tip on the second also fixes the arrow's direction.
    EXPECT_NEAR(line.front().y, levels[0], 2)
        << name_ << " level arrow " << key << " starts off its first level";
    EXPECT_NEAR(head.front().y, levels[1], 2)
        << name_ << " level arrow " << key << " points off its second level";
  }

  std::string name_;
  // A reference, not a copy, so the by_id pointers keep matching the scene they point into.
  const Planned& p_;
  bool clustered_ = false;
  double series_count_ = 0;
  std::size_t checked_ = 0;
};

TEST_F(Examples, ArrowEndsMeetWhatTheyMeasure) {
  std::size_t checked = 0;
  for (const auto& [name, p] : charts_) {
    ArrowEnds ends(name, p);
    ends.check();
    checked += ends.checked();
  }
  // The annotated samples carry difference, CAGR and level arrows.
  EXPECT_GE(checked, 8u);
}

}  // namespace examples_test
