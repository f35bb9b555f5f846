// Charts placed at known spots of the slide, through the simulated
// PowerPoint with the real library and helper: a click lands on the chart
// PowerPoint shows, the overlay outlines the shapes one sees, and a committed
// drag leaves the chart where it was.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "plv_json/json.h"
#include "plvmac_sim/render.h"
#include "sim_run.h"

namespace placed_sim_test {

namespace fs = std::filesystem;

using sim_run::Box;
using sim_run::changed_box;
using sim_run::run_sim;
using sim_run::shape_lists;
using sim_run::shapes_of;
using sim_run::slurp;

// The simulator's window: a 1200 × 800 slide view with the 960 × 540 slide
// centred in it at zoom 1 and backing scale 1, so a slide point is the
// overlay pixel 120 to the right and 130 down.
constexpr double kSlideX = 120, kSlideY = 130;

class Placed : public ::testing::Test, protected sim_run::Home {
 protected:
  Placed() : Home("/tmp/plvp-") {}
  // Runs a script after the attach that starts the helper; the output.
  std::string run(const std::string& body) { return sim_run::run_attached(root, body); }
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Where "click <id> <where>" landed for the k-th example: the slide point.
std::optional<std::pair<double, double>> click_at(const std::string& out, std::size_t k,
                                                  const std::string& where) {
  std::size_t n = 0;
  for (const auto& l : lines_of(out)) {
    std::istringstream f(l);
    std::string word, what;
    double x = 0, y = 0;
    if (!(f >> word >> what) || word != "click" || what != where) continue;
    if (n++ != k) continue;
    if (f >> x >> y) return std::pair{x, y};
    return std::nullopt;
  }
  return std::nullopt;
}

// Walking from a pixel by (dx, dy): the first pixel whose colour differs
// from the start's (the edge of what is drawn there), within 300 pixels.
std::optional<long> colour_ends(const plvmac_sim::Image& img, long x, long y, int dx, int dy) {
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) return std::nullopt;
  const std::uint32_t start = img.at(int(x), int(y));
  for (long i = 1; i < 300; ++i) {
    const long px = x + dx * i, py = y + dy * i;
    if (px < 0 || py < 0 || px >= img.width || py >= img.height) return std::nullopt;
    const std::uint32_t c = img.at(int(px), int(py));
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(int((c >> shift) & 0xFF) - int((start >> shift) & 0xFF)) > 24)
        return dx ? px : py;
  }
  return std::nullopt;
}

// Walking from a pixel of the overlay by (dx, dy): the last solid pixel of
// the ink that outlines what is there, within 300 pixels.
std::optional<long> ink_ends(const plvmac_sim::Image& img, long x, long y, int dx, int dy) {
  bool solid_seen = false;
  for (long i = 0; i < 300; ++i) {
    const long px = x + dx * i, py = y + dy * i;
    if (px < 0 || py < 0 || px >= img.width || py >= img.height) return std::nullopt;
    const bool solid = (img.at(int(px), int(py)) >> 24) >= 0x80;
    if (solid) solid_seen = true;
    if (solid_seen && !solid) return dx ? px - dx : py - dy;
  }
  return std::nullopt;
}

// Whether the overlay drew at a pixel: opaque enough for an outline, or any
// ink at all for a frame's light fill.
bool inked(const plvmac_sim::Image& img, long x, long y, unsigned alpha = 0x80) {
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) return false;
  return (img.at(static_cast<int>(x), static_cast<int>(y)) >> 24) >= alpha;
}

// The first inked overlay pixel met walking from `from` by `step` along a
// row (`horizontal`) or a column, within `limit` pixels; none without one.
std::optional<long> first_ink(const plvmac_sim::Image& img, long from, long step, long across,
                              bool horizontal, long limit, unsigned alpha = 0x80) {
  for (long i = 0; i <= limit; ++i) {
    const long at = from + i * step;
    if (horizontal ? inked(img, at, across, alpha) : inked(img, across, at, alpha)) return at;
  }
  return std::nullopt;
}

TEST_F(Placed, EveryExampleIsHitAndOutlinedWhereItIsDrawn) {
  std::vector<fs::path> examples;
  for (const auto& e : fs::directory_iterator(std::string(PLV_SOURCE_DIR) + "/examples"))
    if (e.path().extension() == ".json") examples.push_back(fs::absolute(e.path()));
  std::sort(examples.begin(), examples.end());
  ASSERT_GE(examples.size(), 10u);
  // Each chart on a slide of its own, each at another place.
  struct Placement {
    std::string id;
    double left, top;
  };
  std::vector<Placement> placed;
  std::ostringstream script;
  for (std::size_t k = 0; k < examples.size(); ++k) {
    const Placement p{"c" + std::to_string(k), 20.0 + double(k * 37 % 300),
                      15.0 + double(k * 23 % 170)};
    placed.push_back(p);
    const fs::path part = root / ("part-" + p.id + ".png"),
                   whole = root / ("whole-" + p.id + ".png");
    script << "new-slide\n"
           << "place " << p.id << " " << p.left << " " << p.top << " " << examples[k].string()
           << "\n"
           << "select-until 30000 -- \"ev\":\"load\",\"chart\":\"" << p.id << "\"\n"
           << "shapes " << p.id
           << "\n"
           // Next to the chart nothing is hit; on it the chart is selected.
           << "click " << p.id << " outside-left\ncat chart.txt\n"
           << "click " << p.id << " outside-top\ncat chart.txt\n"
           << "click " << p.id << " outside-bottom\ncat chart.txt\n"
           << "click " << p.id << " outside-right\ncat chart.txt\n"
           << "click " << p.id << " center\ncat chart.txt\n"
           << "key 53\n"
           // A bar clicked is outlined where it is drawn.
           << "click " << p.id << " segment-0-0\ncat chart.txt\n"
           << "overlay-png " << part.string() << "\n"
           << "png " << (root / ("slide-" + p.id + ".png")).string() << "\n"
           << "key 53\n"
           // Selected in PowerPoint, the whole chart gets its frame.
           << "select " << p.id << "\n"
           << "overlay-png " << whole.string() << "\n"
           << "select\n";
  }
  const std::string out = run(script.str());
  const std::string log = slurp(folder / "events.jsonl");
  ASSERT_EQ(out.find("select-until missing"), std::string::npos) << out << log;
  ASSERT_EQ(out.find("place refused"), std::string::npos) << out;
  const auto seen = sim_run::chart_selections(out);
  ASSERT_EQ(seen.size(), placed.size() * 6) << out;

  long bar_charts = 0;
  for (std::size_t k = 0; k < placed.size(); ++k) {
    const auto& p = placed[k];
    SCOPED_TRACE(examples[k].filename().string() + " at " + std::to_string(p.left) + ", " +
                 std::to_string(p.top));
    const auto shapes = shapes_of(out, p.id);
    ASSERT_FALSE(shapes.empty()) << out;
    // The chart's top-left shape is where it was put.
    double left = 1e300, top = 1e300;
    for (const auto& [name, b] : shapes) {
      left = std::min(left, b.x);
      top = std::min(top, b.y);
    }
    EXPECT_NEAR(left, p.left, 0.01);
    EXPECT_NEAR(top, p.top, 0.01);

    EXPECT_EQ(seen[k * 6 + 0], "") << "a click left of the chart selected it";
    EXPECT_EQ(seen[k * 6 + 1], "") << "a click above the chart selected it";
    EXPECT_EQ(seen[k * 6 + 2], "") << "a click below the chart selected it";
    EXPECT_EQ(seen[k * 6 + 3], "") << "a click right of the chart selected it";
    EXPECT_EQ(seen[k * 6 + 4], p.id) << "a click on the chart missed it";

    // A bar clicked is outlined where PowerPoint draws it: walking out from
    // the click, the overlay's ink ends where the bar's colour ends on the
    // slide.
    // (Bar charts only, and not the thin first segment of a bar mekko.)
    const bool bars =
        std::any_of(shapes.begin(), shapes.end(),
                    [](const auto& s) { return s.first.rfind("segments-", 0) == 0; }) &&
        examples[k].filename().string().rfind("bar-mekko", 0) != 0;
    const auto clicked = click_at(out, k, "segment-0-0");
    if (bars && clicked) {
      ++bar_charts;
      EXPECT_EQ(seen[k * 6 + 5], p.id);
      auto ov = plvmac_sim::read_png((root / ("part-" + p.id + ".png")).string());
      auto slide = plvmac_sim::read_png((root / ("slide-" + p.id + ".png")).string());
      ASSERT_TRUE(ov && slide);
      const long cx = std::lround(clicked->first), cy = std::lround(clicked->second);
      // The bar as drawn, then the lines a quarter into it, clear of the
      // handles on its sides and corners.
      const auto l = colour_ends(*slide, cx, cy, -1, 0), r = colour_ends(*slide, cx, cy, 1, 0);
      const auto t = colour_ends(*slide, cx, cy, 0, -1), b = colour_ends(*slide, cx, cy, 0, 1);
      ASSERT_TRUE(l && r && t && b) << "the click at " << cx << ", " << cy << " is on no bar";
      const long row = *t + (*b - *t) / 4, col = *l + (*r - *l) / 4;
      // Across the bar: its sides along the value axis carry level lines,
      // breaks and end handles that cross the bar's colour.
      const bool across_x = examples[k].filename().string().find("horizontal") == std::string::npos;
      for (auto [dx, dy] : across_x ? std::vector<std::pair<int, int>>{{-1, 0}, {1, 0}}
                                    : std::vector<std::pair<int, int>>{{0, -1}, {0, 1}}) {
        const long x = dx ? cx : col, y = dx ? row : cy;
        const long shift = long(dx ? kSlideX : kSlideY);
        const auto drawn = colour_ends(*slide, x, y, dx, dy);
        const auto outlined = ink_ends(*ov, x + long(kSlideX), y + long(kSlideY), dx, dy);
        ASSERT_TRUE(drawn && outlined) << "walking " << dx << "," << dy;
        // The bar's outermost pixel (partly covered) against the outline's
        // outermost solid one.
        EXPECT_LE(std::labs(*outlined - shift - *drawn), 1)
            << "walking " << dx << "," << dy << ": the bar ends at " << *drawn
            << ", its outline at " << *outlined - shift;
      }
    }

    // The whole chart's frame: walking in from outside the chart along a
    // row and a column a quarter into it (clear of the frame's handles), the
    // first pixels the overlay drew lie on sides of the chart's shapes.
    auto whole = plvmac_sim::read_png((root / ("whole-" + p.id + ".png")).string());
    ASSERT_TRUE(whole);
    double right = -1e300, bottom = -1e300;
    for (const auto& [name, b] : shapes) {
      right = std::max(right, b.x + b.w);
      bottom = std::max(bottom, b.y + b.h);
    }
    const long row = std::lround(kSlideY + top + (bottom - top) / 4);
    const long col = std::lround(kSlideX + left + (right - left) / 4);
    const auto fl = first_ink(*whole, std::lround(kSlideX + left) - 30, 1, row, true, 300, 1);
    const auto fr = first_ink(*whole, std::lround(kSlideX + right) + 30, -1, row, true, 300, 1);
    // From above, the walk starts below the floating toolbar card, which
    // sits 12 pixels above the frame, and below its soft shadow, which
    // reaches 10 pixels under the card.
    const auto ft = first_ink(*whole, std::lround(kSlideY + top) - 2, 1, col, false, 200, 1);
    const auto fb = first_ink(*whole, std::lround(kSlideY + bottom) + 30, -1, col, false, 200, 1);
    ASSERT_TRUE(fl && fr && ft && fb) << "no frame drawn around the chart";
    auto on_some = [&](double px, auto side) {
      for (const auto& [name, b] : shapes)
        if (std::fabs(side(b) - px) <= 1.0) return true;
      return false;
    };
    EXPECT_TRUE(on_some(double(*fl) - kSlideX, [](const Box& b) { return b.x; })) << *fl;
    EXPECT_TRUE(on_some(double(*ft) - kSlideY, [](const Box& b) { return b.y; })) << *ft;
    EXPECT_TRUE(on_some(double(*fr + 1) - kSlideX, [](const Box& b) { return b.x + b.w; })) << *fr;
    EXPECT_TRUE(on_some(double(*fb + 1) - kSlideY, [](const Box& b) { return b.y + b.h; })) << *fb;
  }
  EXPECT_GE(bar_charts, 5);
}

TEST_F(Placed, ACommittedGapDragLeavesTheChartWhereItWasAndItsLayerGoes) {
  const std::string example = fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json").string();
  const std::string png = (root / "before.png").string(), after_png = (root / "after.png").string();
  const std::string during_png = (root / "during.png").string();
  const std::string released_png = (root / "released.png").string();
  const std::string selected_png = (root / "selected.png").string();
  const std::string out = run("place c1 100 80 " + example + "\n" +
                              "select-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n"
                              "click c1 segment-0-0\n"
                              "overlay-png " +
                              selected_png + "\n" +
                              "shapes c1\n"
                              "png " +
                              png + "\n" + "grab bar_gap 14 0 " + during_png + "\n" +
                              "wait-log 5000 \"ev\":\"commit\"\n"
                              "overlay-png " +
                              released_png + "\n" +
                              "shapes c1\n"
                              "png " +
                              after_png + "\n");
  const std::string log = slurp(folder / "events.jsonl");
  // The gap handle of upright bars moves sideways: its cursor says so over
  // it and while it is dragged, and the arrow comes back once it is let go
  // where no handle is.
  ASSERT_NE(out.find("grab bar_gap over ew during ew released arrow\n"), std::string::npos)
      << out << log;
  ASSERT_NE(out.find("wait-log seen"), std::string::npos) << out << log;
  // While the button is down the overlay draws the bars as they will be and
  // a readout of the gap; once the write is in, only the selection is left.
  auto during = plvmac_sim::read_png(during_png);
  auto released = plvmac_sim::read_png(released_png);
  auto selected = plvmac_sim::read_png(selected_png);
  ASSERT_TRUE(during && released && selected);
  const auto lists = shape_lists(out, "c1");
  ASSERT_EQ(lists.size(), 2u) << out;
  const auto &before = lists[0], &after = lists[1];
  ASSERT_FALSE(before.empty());
  // Ink is counted over the chart only: the toolbar card above it (with its
  // soft shadow) is there after the release but not while dragging.
  double chart_top = 1e300;
  for (const auto& [name, b] : before) chart_top = std::min(chart_top, b.y);
  const long first_row = std::lround(kSlideY + chart_top);
  auto count = [first_row](const plvmac_sim::Image& img, bool dark) {
    long n = 0;
    for (long y = std::max(first_row, 0L); y < img.height; ++y)
      for (long x = 0; x < img.width; ++x) {
        const auto px = img.at(int(x), int(y));
        const unsigned a = px >> 24, r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
        n += dark ? a >= 0xC0 && r < 80 && g < 80 && b < 80 : a != 0;
      }
    return n;
  };
  // The selected bar may have dark ink of its own: the readout is what the
  // drag adds to the overlay of the selection.
  const long card_ink = count(*selected, true);
  EXPECT_GT(count(*during, true), card_ink + 50) << "no readout while dragging";
  EXPECT_LE(count(*released, true), card_ink) << "the readout stayed after the release";
  EXPECT_LT(count(*released, false) * 2, count(*during, false)) << "the drag layer stayed";
  EXPECT_GT(count(*released, false), 0) << "the selection went";
  // The bars (one freeform per series) changed width; everything else kept
  // its place on the slide.
  long resized = 0, kept = 0;
  for (const auto& [name, b] : before) {
    auto it = after.find(name);
    ASSERT_NE(it, after.end()) << name;
    const Box& a = it->second;
    if (name.rfind("segments-", 0) == 0) {
      resized += std::fabs(a.w - b.w) > 1;
      EXPECT_NEAR(a.y, b.y, 0.01) << name;
      EXPECT_NEAR(a.h, b.h, 0.01) << name;
      continue;
    }
    ++kept;
    EXPECT_NEAR(a.x, b.x, 0.01) << name;
    EXPECT_NEAR(a.y, b.y, 0.01) << name;
  }
  EXPECT_EQ(resized, 3);
  EXPECT_GT(kept, 10);
  // In the pictures: the axis labels, the title and the legend left of the
  // first bar are the same pixels.
  auto a = plvmac_sim::read_png(png);
  auto b = plvmac_sim::read_png(after_png);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->width, b->width);
  double bars_from = 1e300;
  for (const auto& [name, box] : before)
    if (name.rfind("segments-", 0) == 0) bars_from = std::min(bars_from, box.x);
  long same = 0, differ = 0, ink = 0;
  for (int y = 0; y < a->height; ++y)
    for (int x = 0; x < std::min<int>(a->width, static_cast<int>(bars_from) - 20); ++x) {
      const bool d = a->at(x, y) != b->at(x, y);
      differ += d;
      same += !d;
      ink += a->at(x, y) != 0xFFFFFFFFu;
    }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(ink, 300);  // the left axis labels and the legend are in that strip
  EXPECT_GT(same, 0);
}

}  // namespace placed_sim_test

namespace placed_sim_test {

TEST_F(Placed, AChartSelectedWhenTheHelperDiesIsSelectedAgainOnceItIsBack) {
  const std::string example = fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json").string();
  const std::string out = run("place c1 100 80 " + example + "\n" +
                              "select-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n"
                              "click c1 segment-0-0\n"
                              "cat chart.txt\n"
                              "kill-helper\n"
                              "wait-log 20000 \"ev\":\"helper_exit\"\n"
                              "wait-log 30000 \"why\":\"helper back\"\n"
                              // PowerPoint itself has nothing selected.
                              "select-until 30000 -- \"ev\":\"restore_sel\",\"charts\":\"c1\"\n"
                              "cat chart.txt\n"
                              "cat targets.txt\n");
  const std::string log = slurp(folder / "events.jsonl");
  EXPECT_NE(out.find("kill-helper killed\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("wait-log missing"), std::string::npos) << out << log;
  EXPECT_EQ(out.find("select-until missing"), std::string::npos) << out << log;
  const auto seen = sim_run::chart_selections(out);
  ASSERT_EQ(seen.size(), 2u) << out;
  EXPECT_EQ(seen[0], "c1");
  EXPECT_EQ(seen[1], "c1") << out;
  EXPECT_NE(out.find("cat targets.txt selected c1\n"), std::string::npos) << out;
  // The old helper's end was seen, and the selection offered once.
  EXPECT_NE(log.find("\"ev\":\"helper_exit\",\"pid\":"), std::string::npos) << log;
  const auto first = log.find("\"ev\":\"restore_sel\"");
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find("\"ev\":\"restore_sel\"", first + 1), std::string::npos) << log;
}

}  // namespace placed_sim_test

namespace placed_sim_test {

// A test macro drives the chart without a mouse: each export sends what the
// interactive path sends and commits the write to the slide the same way.
TEST_F(Placed, TheDiagnosticsExportsDriveTheSelectedChart) {
  const std::string example = fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json").string();
  std::ofstream(folder / "wp-reply.txt") << "older";
  const std::string out = run("place c1 100 80 " + example + "\n" +
                              "select-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n"
                              "test-export press\t\t\t0\n"
                              "test-export text\ttitle\t-\n"
                              "click c1 center\n"
                              "test-export text\ttitle\tQuarterly \"revenue\"\n"
                              "wait-log 10000 \"ev\":\"commit\",\"what\":\"text\"\n"
                              "cat write.txt\n"
                              "test-export set\ttitle.visible\tfalse\n"
                              "wait-log 10000 \"ev\":\"commit\",\"what\":\"set\"\n"
                              "shapes c1\n"
                              "test-export press\t\t\t0\n"
                              "test-export kit\tformat\tx\n"
                              "test-export wp\tdocument.title\n"
                              "test-export sheet\t1\t1\tx\n"
                              "test-export menu\tlegend\t0\n");
  const std::string log = slurp(folder / "events.jsonl");
  EXPECT_EQ(out.find("wait-log missing"), std::string::npos) << out << log;
  // Before the click no chart is selected; a text export needs its text.
  const auto click = out.find("click center");
  ASSERT_NE(click, std::string::npos) << out;
  EXPECT_LT(out.find("test-export press -1\n"), click) << out;
  EXPECT_LT(out.find("test-export text -1\n"), click) << out;
  // The title's text went as one JSON string, its quotes escaped, and came
  // back written on the slide.
  EXPECT_GT(out.find("test-export text 1\n"), click) << out;
  EXPECT_NE(out.find("cat write.txt D\t"), std::string::npos) << out;
  EXPECT_NE(out.find("Quarterly \\\"revenue\\\""), std::string::npos) << out;
  EXPECT_NE(out.find("test-export set 1\n"), std::string::npos) << out;
  EXPECT_EQ(slurp(folder / "set-reply.txt").rfind("D\t", 0), 0u);
  const auto after_set = out.find("test-export set 1\n");
  EXPECT_EQ(out.find("shape c1 title ", after_set), std::string::npos) << out;  // the title is gone
  EXPECT_NE(out.find("shape c1 frame ", after_set), std::string::npos) << out;
  // The toolbar without a button only fetches the rows; no kit panel or web
  // picker is open, and an old picker reply stays; the data panel opens and
  // takes the typed cell.
  EXPECT_GT(out.find("test-export press 1\n"), after_set) << out;
  EXPECT_TRUE(fs::exists(folder / "tb-reply.txt"));
  EXPECT_NE(out.find("test-export kit -2\n"), std::string::npos) << out;
  EXPECT_NE(out.find("test-export wp -1\n"), std::string::npos) << out;
  EXPECT_EQ(slurp(folder / "wp-reply.txt"), "older");
  EXPECT_NE(out.find("test-export sheet 1\n"), std::string::npos) << out;
  // The legend's first menu row has a command: choosing it rewrites the chart.
  EXPECT_NE(out.find("test-export menu 1\n"), std::string::npos) << out;
  EXPECT_NE(log.find("\"ev\":\"commit\",\"what\":\"set\""), std::string::npos) << log;
}

}  // namespace placed_sim_test

namespace placed_sim_test {

// The card's ink on a row of the overlay: the first and last pixels drawn
// between two columns.
std::optional<std::pair<long, long>> ink_span(const plvmac_sim::Image& img, long row, long from,
                                              long to) {
  std::optional<std::pair<long, long>> span;
  for (long x = from; x <= to; ++x) {
    // Solid ink only: the card's soft shadow reaches past its sides.
    if (!inked(img, x, row)) continue;
    if (!span) span = std::pair{x, x};
    span->second = x;
  }
  return span;
}

// The keys a user presses at the card, as the library logged their answers.
std::vector<std::string> key_answers(const std::string& log) {
  std::vector<std::string> out;
  std::istringstream in(log);
  for (std::string l; std::getline(in, l);) {
    const auto at = l.find("\"ev\":\"shared_key\",");
    if (at == std::string::npos) continue;
    const auto name = l.find("\"name\":\"", at), used = l.find("\"used\":", at),
               error = l.find("\"error\":", at);
    if (name == std::string::npos || used == std::string::npos || error == std::string::npos)
      continue;
    const auto name_end = l.find('"', name + 8);
    out.push_back(l.substr(name + 8, name_end - name - 8) + " " + l.substr(used + 7, 1) +
                  (l.compare(error + 8, 1, "0") == 0 ? "" : " error"));
  }
  return out;
}

TEST_F(Placed, ASelectedChartOrPartShowsItsToolbarCardAboveItCentredOrLeftAlignedInTheListLayout) {
  const std::string example = fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/line-campaign.json").string();
  auto select_and_draw = [&](const fs::path& png, const std::string& then) {
    return run("place c1 120 140 " + example + "\n" +
               "select-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n"
               "select c1\n"
               "shapes c1\n"
               "overlay-png " +
               png.string() +
               "\n"
               // F6, Tab, End and Return at the card.
               "key 97\nkey 48\nkey 119\nkey 36\n" +
               then);
  };
  // The frame of the chart and the card's ink on a row a little above it.
  struct Seen {
    Box frame;
    std::optional<std::pair<long, long>> span;
    std::optional<long> bottom, top;
  };
  // `across`: how far into the frame, as a share of its width, the column
  // walked up runs.
  auto look = [&](const std::string& out, const fs::path& png, double across) {
    Seen s;
    const auto shapes = shapes_of(out, "c1");
    const auto f = shapes.find("frame");
    EXPECT_NE(f, shapes.end()) << out;
    if (f == shapes.end()) return s;
    s.frame = f->second;
    auto img = plvmac_sim::read_png(png.string());
    EXPECT_TRUE(img);
    if (!img) return s;
    const long top = std::lround(kSlideY + s.frame.y);
    // Walking up from just above the frame's handles: the card's lower
    // edge leaves a 12-pixel gap (the faint shadow under it is passed over).
    const long column = std::lround(kSlideX + s.frame.x + s.frame.w * across);
    s.bottom = first_ink(*img, top - 5, -1, column, false, 100);
    if (s.bottom) {
      s.span = ink_span(*img, *s.bottom - 20, std::lround(kSlideX + s.frame.x) - 50,
                        std::lround(kSlideX + s.frame.x + s.frame.w) + 50);
      // The card's upper edge, walking down from above it.
      s.top = first_ink(*img, *s.bottom - 80, 1, column, false, 80);
    }
    return s;
  };

  const fs::path card_png = root / "card.png", part_png = root / "part.png";
  // Then a part: the legend's text.
  const std::string out =
      select_and_draw(card_png, "click c1 legendText-0\noverlay-png " + part_png.string() + "\n");
  const std::string log = slurp(folder / "events.jsonl");
  ASSERT_EQ(out.find("select-until missing"), std::string::npos) << out << log;
  const Seen card = look(out, card_png, 0.5);
  ASSERT_TRUE(card.bottom && card.span) << "no card above the selected chart";
  const long top = std::lround(kSlideY + card.frame.y);
  EXPECT_EQ(*card.bottom, top - 13);
  // The card layout is a label row over a control row: 59 pixels high.
  ASSERT_TRUE(card.top);
  EXPECT_EQ(*card.bottom - *card.top + 1, 59);
  const double centre = kSlideX + card.frame.x + card.frame.w / 2;
  EXPECT_LE(std::fabs((card.span->first + card.span->second) / 2.0 - centre), 1.0)
      << card.span->first << " to " << card.span->second;
  EXPECT_LT(card.span->second - card.span->first, std::lround(card.frame.w));
  // The keys take the card's path without an error: F6 and End find the
  // chart-wide toolbar's controls to focus, Return presses the focused one,
  // and Tab over the slide moves the chart selection.
  EXPECT_EQ(key_answers(log), (std::vector<std::string>{"f6 1", "tab 1", "end 1", "return 1"}))
      << log;

  // The selected part gets its own toolbar (the text row of the legend's
  // labels), a card of another width centred at the same height.
  ASSERT_NE(out.find("click legendText-0 "), std::string::npos) << out;
  const Seen part = look(out, part_png, 0.5);
  ASSERT_TRUE(part.bottom && part.span) << "no card for the legend's text";
  EXPECT_EQ(*part.bottom, top - 13);
  EXPECT_LE(std::fabs((part.span->first + part.span->second) / 2.0 - centre), 1.0);
  EXPECT_NE(part.span->second - part.span->first, card.span->second - card.span->first);

  // The list layout from the settings file: each row's label stands left of
  // its controls, one 44-pixel row for the chart's one row of controls, in a
  // card that starts at the chart's left edge.
  std::ofstream(folder / "pptx-mac-addin.json") << "{\"toolbar_layout\": \"list\"}";
  const fs::path list_png = root / "list.png";
  const std::string list_out = select_and_draw(list_png, "");
  const Seen list = look(list_out, list_png, 0.03);
  ASSERT_TRUE(list.bottom && list.span) << list_out;
  EXPECT_EQ(*list.bottom, top - 13);
  EXPECT_EQ(list.span->first, std::lround(kSlideX + list.frame.x));
  ASSERT_TRUE(list.top);
  EXPECT_EQ(*list.bottom - *list.top + 1, 44);
  EXPECT_NE(list.span->second - list.span->first, card.span->second - card.span->first);
}

}  // namespace placed_sim_test

namespace placed_sim_test {

// The slide's picture files are the same pixels.
bool same_picture(const fs::path& a, const fs::path& b) {
  auto x = plvmac_sim::read_png(a.string());
  auto y = plvmac_sim::read_png(b.string());
  return x && y && x->width == y->width && x->height == y->height && x->px == y->px;
}

// The start of a script: a stacked bar chart placed at (100, 80), loaded, a
// bar clicked, and the slide's picture taken as `before`.
std::string bar_clicked(const std::string& before) {
  const std::string example = fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json").string();
  return "place c1 100 80 " + example + "\n" +
         "select-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n"
         "click c1 segment-0-0\n"
         "png " +
         before + "\n";
}

TEST_F(Placed, EachCommittedDragIsOneUndoStepThatPowerPointTakesBackAndMakesAgain) {
  auto png = [&](const std::string& name) { return (root / (name + ".png")).string(); };
  // Two gap drags, each committed; then Command-Z, Edit > Undo, Command-Shift-Z,
  // and a third drag from what the redo brought back.
  const std::string out = run(bar_clicked(png("before")) +
                              "undo-steps\n"
                              "grab bar_gap 14 0\n"
                              "wait-log 5000 \"ev\":\"commit\"\n"
                              "png " +
                              png("one") + "\n" +
                              "grab bar_gap 14 0\n"
                              "wait-log 5000 \"ev\":\"commit\"\n"
                              "png " +
                              png("two") + "\n" +
                              "undo-steps\n"
                              "undo\n"
                              "wait-log 5000 \"ev\":\"slide\"\n"
                              "png " +
                              png("undone") + "\n" +
                              "menu-undo\n"
                              "wait-log 5000 \"ev\":\"slide\"\n"
                              "png " +
                              png("undone-again") + "\n" +
                              "redo\n"
                              "wait-log 5000 \"ev\":\"slide\"\n"
                              "png " +
                              png("redone") + "\n" +
                              "undo-steps\n"
                              "grab bar_gap 14 0\n"
                              "wait-log 5000 \"ev\":\"commit\"\n"
                              "png " +
                              png("again") + "\n" +
                              "undo-steps\n"
                              "calls\n");
  const std::string log = slurp(folder / "events.jsonl");
  ASSERT_EQ(out.find("wait-log missing"), std::string::npos) << out << log;
  ASSERT_EQ(out.find(" none\n"), std::string::npos) << out;
  EXPECT_NE(out.find("undo pass done\nwait-log seen\n"), std::string::npos) << out;
  EXPECT_NE(out.find("menu-undo 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("redo pass done\n"), std::string::npos) << out;
  // PowerPoint's stack: the placing, then one step per drag; the redo is
  // dropped by the third drag.
  std::vector<std::string> stacks;
  for (const auto& l : lines_of(out))
    if (l.rfind("undo-steps ", 0) == 0) stacks.push_back(l.substr(11));
  EXPECT_EQ(stacks, (std::vector<std::string>{"1 0 1", "3 0 3", "2 1 3", "3 0 4"}));
  // Each drag changed the slide; each undo took back exactly one of them.
  EXPECT_FALSE(same_picture(png("before"), png("one")));
  EXPECT_FALSE(same_picture(png("one"), png("two")));
  EXPECT_TRUE(same_picture(png("undone"), png("one")));
  EXPECT_TRUE(same_picture(png("undone-again"), png("before")));
  EXPECT_TRUE(same_picture(png("redone"), png("one")));
  // The helper holds what PowerPoint restored: the same drag from there
  // gives the same chart as the first time.
  EXPECT_TRUE(same_picture(png("again"), png("two")));
  // Three user actions, each followed once (the menu's undo is seen first
  // by PowerPoint's undo manager), each answered by a check and a reload.
  std::vector<std::string> seen;
  for (auto at = log.find("\"ev\":\"undo_seen\""); at != std::string::npos;
       at = log.find("\"ev\":\"undo_seen\"", at + 1))
    seen.push_back(log.substr(at, log.find('}', at) - at));
  EXPECT_EQ(seen,
            (std::vector<std::string>{"\"ev\":\"undo_seen\",\"redo\":0,\"via\":\"key\"",
                                      "\"ev\":\"undo_seen\",\"redo\":0,\"via\":\"undo_manager\"",
                                      "\"ev\":\"undo_seen\",\"redo\":1,\"via\":\"key\""}));
  const auto calls = out.substr(out.find("calls "));
  EXPECT_NE(calls.find(" 16:1 2:0 16:1 2:0 16:2 2:0 "), std::string::npos) << calls;
  // Every write closed its step: three of kind 1, waited for.
  long closed = 0;
  for (auto at = log.find("\"ev\":\"undo_step\",\"kind\":1,\"sync\":1"); at != std::string::npos;
       at = log.find("\"ev\":\"undo_step\",\"kind\":1,\"sync\":1", at + 1))
    ++closed;
  EXPECT_EQ(closed, 3);
}

}  // namespace placed_sim_test

namespace placed_sim_test {

// The toolbar card's controls the library holds, as the target map lists
// them after each "cat targets.txt": the control ids and their window
// rectangles.
std::vector<std::map<std::string, Box>> cards_of(const std::string& out) {
  std::vector<std::map<std::string, Box>> cards(1);
  for (const auto& l : lines_of(out)) {
    if (l == "cat targets.txt end") {
      cards.emplace_back();
      continue;
    }
    std::istringstream f(l);
    std::string cat, file, name;
    Box b;
    if (f >> cat >> file >> name >> b.x >> b.y >> b.w >> b.h && name.rfind("card-", 0) == 0)
      cards.back()[name.substr(5)] = b;
  }
  cards.pop_back();
  return cards;
}

TEST_F(Placed, AnAxisClickedInASelectedChartShowsTheAxisLineCard) {
  const std::string example = fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/line-campaign.json").string();
  const fs::path chart_png = root / "chart-card.png", axis_png = root / "axis-card.png";
  const std::string out = run("place c1 120 140 " + example + "\n" +
                              "select-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n"
                              "select c1\n"
                              "overlay-png " +
                              chart_png.string() + "\n" +
                              "cat targets.txt\n"
                              "click c1 axisLine-left\n"
                              "overlay-png " +
                              axis_png.string() + "\n" +
                              "cat targets.txt\n"
                              // F6, Tab, End and Return at the axis card.
                              "key 97\nkey 48\nkey 119\nkey 36\n");
  const std::string log = slurp(folder / "events.jsonl");
  ASSERT_EQ(out.find("select-until missing"), std::string::npos) << out << log;
  ASSERT_NE(out.find("click axisLine-left "), std::string::npos) << out;
  const auto cards = cards_of(out);
  ASSERT_EQ(cards.size(), 2u) << out;
  // The chart's own card first, then the axis line's in its place: its
  // colour, width and position controls, nothing of the chart-wide one.
  EXPECT_EQ(cards[0].count("generalChart.chartType"), 1u) << out;
  std::vector<std::string> axis_ids;
  for (const auto& [id, box] : cards[1]) axis_ids.push_back(id);
  EXPECT_EQ(axis_ids,
            (std::vector<std::string>{"axisLine.axisPosition.left", "axisLine.axisPosition.right",
                                      "axisLine.lineColor", "axisLine.lineWidth"}))
      << out;
  // The axis card is drawn where its controls are: in the overlay's
  // picture, ink covers each control's box (window points, origin
  // bottom-left, on an 800-point-high view at backing scale 1).
  auto img = plvmac_sim::read_png(axis_png.string());
  auto before = plvmac_sim::read_png(chart_png.string());
  ASSERT_TRUE(img && before);
  for (const auto& [id, b] : cards[1]) {
    long ink = 0, changed = 0, all = 0;
    for (long y = std::lround(800 - b.y - b.h); y < std::lround(800 - b.y); ++y)
      for (long x = std::lround(b.x); x < std::lround(b.x + b.w); ++x) {
        ++all;
        ink += inked(*img, x, y, 1);
        changed += img->at(int(x), int(y)) != before->at(int(x), int(y));
      }
    EXPECT_EQ(ink, all) << id << ": the control is not drawn where it is";
    EXPECT_GT(changed, 0) << id << ": the chart's card is still shown there";
  }
  // The keys take the card's path: F6 and End find the axis line's
  // controls, Return presses the focused one, and Tab over the slide moves
  // the chart selection.
  const auto answers = key_answers(log);
  ASSERT_GE(answers.size(), 4u) << log;
  EXPECT_EQ(std::vector<std::string>(answers.end() - 4, answers.end()),
            (std::vector<std::string>{"f6 1", "tab 1", "end 1", "return 1"}))
      << log;
}

}  // namespace placed_sim_test

namespace placed_sim_test {

TEST_F(Placed, PowerPointsUndoButtonIsFollowedOnceWhetherOrNotItsUndoManagerTellsOfIt) {
  auto png = [&](const std::string& name) { return (root / (name + ".png")).string(); };
  // The Undo button's step is seen by no notice of PowerPoint's own: the
  // press on it is what tells. The Redo button's step is also told by the
  // undo manager: it is followed once.
  const std::string out = run(bar_clicked(png("before")) +
                              "grab bar_gap 14 0\n"
                              "wait-log 5000 \"ev\":\"commit\"\n"
                              "png " +
                              png("dragged") + "\n" +
                              "toolbar-undo quiet\n"
                              "wait-log 5000 \"ev\":\"slide\"\n"
                              "png " +
                              png("undone") + "\n" +
                              "toolbar-redo\n"
                              "wait-log 5000 \"ev\":\"slide\"\n"
                              "png " +
                              png("redone") + "\n" +
                              // Long enough for a second follow-up to show.
                              "wait 500\n"
                              "calls\n");
  const std::string log = slurp(folder / "events.jsonl");
  ASSERT_EQ(out.find("wait-log missing"), std::string::npos) << out << log;
  EXPECT_NE(out.find("toolbar-undo pass done\n"), std::string::npos) << out;
  EXPECT_NE(out.find("toolbar-redo pass done\n"), std::string::npos) << out;
  EXPECT_TRUE(same_picture(png("undone"), png("before")));
  EXPECT_TRUE(same_picture(png("redone"), png("dragged")));
  std::vector<std::string> seen;
  for (const auto& l : lines_of(log))
    for (const char* ev : {"\"ev\":\"undo_press\"", "\"ev\":\"undo_seen\""})
      if (auto at = l.find(ev); at != std::string::npos)
        seen.push_back(l.substr(at, l.find('}', at) - at));
  EXPECT_EQ(seen,
            (std::vector<std::string>{"\"ev\":\"undo_press\",\"redo\":0",
                                      "\"ev\":\"undo_seen\",\"redo\":0,\"via\":\"toolbar\"",
                                      "\"ev\":\"undo_press\",\"redo\":1",
                                      "\"ev\":\"undo_seen\",\"redo\":1,\"via\":\"undo_manager\""}))
      << log;
  const auto calls = out.substr(out.find("calls "));
  EXPECT_NE(calls.find(" 16:1 2:0 16:2 2:0\n"), std::string::npos) << calls;
}

}  // namespace placed_sim_test

namespace placed_sim_test {

// A shape in front of a chart takes the clicks made on it: the press goes
// to PowerPoint and the chart is not selected, or stops being, while a
// click on the chart beside the shape selects it.
TEST_F(Placed, AShapeInFrontOfAChartTakesTheClicksMadeOnIt) {
  const fs::path example = fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json");
  struct Click {
    const char* at;  // slide points
    const char* selected;
  } clicks[] = {{"550 200", ""}, {"300 300", "c1"}, {"550 200", ""}};
  std::string script =
      "place c1 100 80 " + example.string() +
      "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n"
      // Over the plot area's right half, in front of the chart's shapes.
      "mcp op\\tAddShape\\t{\"index\":1,\"preset\":\"rect\",\"x\":450,\"y\":150,\"w\":200,"
      "\"h\":100}\nselect\nwait 300\n";
  for (const Click& c : clicks)
    script += "down " + std::string(c.at) + "\nup " + c.at + "\nwait 300\ncat chart.txt\n";
  const std::string out = run(script);
  ASSERT_NE(out.find("mcp J\t{\"box\""), std::string::npos) << out;
  const std::vector<std::string> seen = sim_run::chart_selections(out);
  ASSERT_EQ(seen.size(), std::size(clicks)) << out;
  for (std::size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(seen[i], clicks[i].selected) << "click " << i << " at " << clicks[i].at << "\n" << out;
  EXPECT_EQ(sim_run::lines_of(out, "down pass").size(), 2u) << out;
}

}  // namespace placed_sim_test

namespace placed_sim_test {

// A Shift-click on a second chart adds it to the selection and the overlay
// shows both at once, each framed with its grips; a second Shift-click takes
// it out again and leaves the first framed alone. A right press on one of
// the two offers to give them one size.
TEST_F(Placed, AShiftClickedChartIsShownSelectedWithTheOther) {
  const auto example = [](const char* name) {
    return fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/" + name + ".json").string();
  };
  std::string script = "place c1 20 20 " + example("stacked-bar-revenue") +
                       "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n"
                       "place c2 340 200 " + example("line-users") +
                       "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c2\"\n"
                       "click c1 inside-top-right\nwait 300\ncat targets.txt\n";
  // Twice on the line chart's plot, where the bar chart does not reach.
  for (int i = 0; i < 2; ++i) script += "down 700 300 shift\nup 700 300 shift\nwait 400\ncat targets.txt\n";
  const std::string out = run(script);
  // Per "cat targets.txt": the charts selected and how many frame grips show.
  std::vector<std::pair<std::string, int>> seen;
  for (const auto& l : sim_run::lines_of(out, "cat targets.txt ")) {
    if (l.rfind("cat targets.txt selected ", 0) == 0) seen.emplace_back(l.substr(25), 0);
    if (l.rfind("cat targets.txt shared-corner_", 0) == 0 && !seen.empty()) ++seen.back().second;
  }
  ASSERT_EQ(seen.size(), 3u) << out;
  EXPECT_EQ(seen[1], (std::pair<std::string, int>{"c1 c2", 8})) << out;
  EXPECT_EQ(seen[2], (std::pair<std::string, int>{"c1", 4})) << out;

  // With both selected, a right press on the bar chart, the one not open,
  // offers the menu that gives them one size ("Same width", "Same height",
  // "Same size", whose rows carry no names), not the open chart's own menu
  // of named rows.
  const std::string sizes =
      run(script.substr(0, script.rfind("down 700 300 shift")) +
          "right-down 100 200\nright-up 100 200\nwait 300\ncat targets.txt\n");
  EXPECT_NE(sizes.find("cat targets.txt popup "), std::string::npos) << sizes;
  EXPECT_EQ(sizes.find("cat targets.txt pop-menu-"), std::string::npos) << sizes;
  EXPECT_NE(sizes.find("cat targets.txt selected c1 c2\n"), std::string::npos) << sizes;
}

}  // namespace placed_sim_test

namespace placed_sim_test {

// A shape an AI agent adds over a chart is in front of it at once: PowerPoint
// shows it there, so a press on it is PowerPoint's without the user first
// changing the selection, and the chart beside it still takes its clicks.
// Each kind of shape is added over another part of the plot area.
TEST_F(Placed, AShapeAddedOverAChartTakesTheClicksBeforeAnySelectionChange) {
  const fs::path example = fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json");
  struct Added {
    const char* op;  // the relayed operation and its arguments
    const char* on;  // a slide point on the added shape
  } added[] = {
      {"AddShape\\t{\"index\":1,\"preset\":\"rect\",\"x\":450,\"y\":150,\"w\":200,\"h\":100}",
       "550 200"},
      {"AddTextBox\\t{\"index\":1,\"text\":\"Note\",\"x\":150,\"y\":150,\"w\":120,\"h\":60}",
       "200 170"},
      {"InsertTable\\t{\"index\":1,\"rows\":2,\"cols\":2,\"x\":300,\"y\":320,\"w\":120,\"h\":60}",
       "360 350"},
  };
  std::string script = "place c1 100 80 " + example.string() +
                       "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n";
  for (const Added& a : added)
    script += "mcp op\\t" + std::string(a.op) + "\nwait 300\ndown " + a.on + "\nup " + a.on +
              "\nwait 300\ncat chart.txt\n";
  // The chart where no shape lies.
  script += "down 300 300\nup 300 300\nwait 300\ncat chart.txt\n";
  const std::string out = run(script);
  EXPECT_EQ(sim_run::lines_of(out, "mcp J\t{").size(), std::size(added)) << out;
  const std::vector<std::string> seen = sim_run::chart_selections(out);
  ASSERT_EQ(seen.size(), std::size(added) + 1) << out;
  for (std::size_t i = 0; i < std::size(added); ++i)
    EXPECT_EQ(seen[i], "") << added[i].op << "\n" << out;
  EXPECT_EQ(seen.back(), "c1") << out;
  EXPECT_EQ(sim_run::lines_of(out, "down pass").size(), std::size(added)) << out;
}

}  // namespace placed_sim_test

namespace placed_sim_test {

// The ribbon's switch turns the add-in off and on again: while it is off a
// press on the chart is PowerPoint's, and once it is on the overlay takes
// the press again and selects the chart, without the user first selecting
// something else in PowerPoint.
TEST_F(Placed, AChartTakesItsClickAgainOnceTheAddInIsSwitchedBackOn) {
  const fs::path example = fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json");
  const std::string click = "down 300 300\nup 300 300\nwait 300\ncat chart.txt\n";
  const std::string out = run("place c1 100 80 " + example.string() +
                              "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n" + click +
                              "ribbon-switch 0\n" + click + "ribbon-switch 1\n" + click);
  EXPECT_EQ(sim_run::lines_of(out, "ribbon-switch "),
            (std::vector<std::string>{"ribbon-switch 0", "ribbon-switch 1"}))
      << out;
  // The overlay swallows a press it takes; PowerPoint gets the others.
  EXPECT_EQ(sim_run::lines_of(out, "down "),
            (std::vector<std::string>{"down swallow", "down pass", "down swallow"}))
      << out;
  const std::vector<std::string> seen = sim_run::chart_selections(out);
  ASSERT_EQ(seen.size(), 3u) << out;
  EXPECT_EQ(seen.back(), "c1") << out;
}

}  // namespace placed_sim_test

namespace placed_sim_test {

// A press the overlay lets through is PowerPoint's: it selects the front-most
// shape under the press (an add-in chart like any other shape while the
// add-in is switched off), Shift adds a shape or takes it out, a right press
// keeps a selection that holds the shape, and a press on the bare slide drops
// the selection. A chart the overlay takes the press of is selected there,
// and PowerPoint drops its own selection. An AI agent is told PowerPoint's
// selection, and the window shows it around the shapes.
TEST_F(Placed, APressTheOverlayLetsThroughSelectsTheShapeBeneathInPowerPoint) {
  const fs::path example =
      fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json");
  struct Press {
    const char* first;  // script lines before the press
    const char* how;    // "down" or "right-down", then the slide point and the keys held
    bool taken;         // by the overlay
    bool chart, shape;  // what PowerPoint has selected afterwards
  } presses[] = {
      // On the shape in front of the chart's plot area.
      {"", "down 550 200", false, false, true},
      // On the chart beside it, which the overlay selects.
      {"", "down 300 300", true, false, false},
      // Left of the chart, on the bare slide: the overlay lets go of the chart.
      {"", "down 50 500", false, false, false},
      // On the chart, which takes no clicks of its own while the add-in is off.
      {"ribbon-switch 0\n", "down 300 300", false, true, false},
      {"", "down 550 200 shift", false, true, true},
      {"", "right-down 300 300", false, true, true},
      {"", "down 300 300 shift", false, false, true},
      {"", "down 50 500", false, false, false},
  };
  auto png = [&](std::size_t i) {
    return (root / ("press-" + std::to_string(i) + ".png")).string();
  };
  std::string script =
      "place c1 100 80 " + example.string() +
      "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n"
      "mcp op\\tAddShape\\t{\"index\":1,\"preset\":\"rect\",\"x\":450,\"y\":150,\"w\":200,"
      "\"h\":100}\nselect\nwait 300\nshapes c1\nwindow-png " +
      (root / "none.png").string() + "\n";
  for (std::size_t i = 0; i < std::size(presses); ++i) {
    std::string release = presses[i].how;
    release.replace(0, release.find(' '), release.rfind("right", 0) == 0 ? "right-up" : "up");
    script += std::string(presses[i].first) + presses[i].how + "\n" + release +
              "\nwait 300\nmcp op\\tGetSelection\\t{}\nwindow-png " + png(i) + "\n";
  }
  const std::string out = run(script);
  const std::string log = slurp(folder / "events.jsonl");
  ASSERT_EQ(out.find("select-until missing"), std::string::npos) << out << log;
  const auto added = out.find("\"shape_id\":");
  ASSERT_NE(added, std::string::npos) << out;
  const std::string shape_id = std::to_string(std::atol(out.c_str() + added + 11));
  const auto answers = sim_run::lines_of(out, "mcp J\t{\"chart_refs\"");
  ASSERT_EQ(answers.size(), std::size(presses)) << out;
  std::vector<std::string> passed;
  for (const auto& l : lines_of(out))
    if (l.rfind("down ", 0) == 0 || l.rfind("right-down ", 0) == 0) passed.push_back(l);
  ASSERT_EQ(passed.size(), std::size(presses)) << out;

  // The chart's box, from its shapes (it holds the added shape's).
  Box chart{1e300, 1e300, -1e300, -1e300};
  for (const auto& [name, b] : shapes_of(out, "c1")) {
    chart.x = std::min(chart.x, b.x);
    chart.y = std::min(chart.y, b.y);
    chart.w = std::max(chart.w, b.x + b.w);
    chart.h = std::max(chart.h, b.y + b.h);
  }
  chart.w -= chart.x;
  chart.h -= chart.y;
  ASSERT_GT(chart.w, 0) << out;
  const Box shape{450, 150, 200, 100};
  const auto none = plvmac_sim::read_png((root / "none.png").string());
  ASSERT_TRUE(none);
  for (std::size_t i = 0; i < std::size(presses); ++i) {
    const Press& p = presses[i];
    SCOPED_TRACE(std::string(p.first) + p.how);
    EXPECT_NE(
        answers[i].find(std::string("\"chart_refs\":") + (p.chart ? "[\"pptcom:c1\"]," : "[],")),
        std::string::npos)
        << answers[i];
    EXPECT_EQ(answers[i].find("\"shape_ids\":[" + shape_id + "]") != std::string::npos, p.shape)
        << answers[i];
    EXPECT_EQ(passed[i].substr(passed[i].find(' ') + 1), p.taken ? "swallow" : "pass");
    // The overlay's own frame and card are another test's.
    if (p.taken) continue;
    // What the window shows changed only around the selected shapes, on
    // every side of them (slide points are window pixels 120 to the right
    // and 130 down).
    const auto shown = plvmac_sim::read_png(png(i));
    ASSERT_TRUE(shown);
    const auto changed = changed_box(*none, *shown);
    if (!p.chart && !p.shape) {
      EXPECT_FALSE(changed) << "the window shows a selection";
      continue;
    }
    ASSERT_TRUE(changed) << "the window shows no selection";
    const Box& b = p.chart ? chart : shape;
    const double want[4] = {kSlideX + b.x, kSlideY + b.y, kSlideX + b.x + b.w, kSlideY + b.y + b.h};
    for (int side = 0; side < 4; ++side)
      EXPECT_LE(std::fabs(double((*changed)[side]) - want[side]), 8.0)
          << "side " << side << ": the window changed up to " << (*changed)[side]
          << ", the selected box's side is at " << want[side];
  }
}

// PowerPoint selects a chart that an undo or a redo brings back, and the
// add-in follows it: a chart inserted, taken back and made again is shown
// selected with its card, as it was right after the insert.
TEST_F(Placed, AChartInsertedUndoneAndRedoneComesBackSelectedWithItsCard) {
  auto png = [&](const std::string& name) { return (root / (name + ".png")).string(); };
  const std::string card =
      "wait-in 20000 1 " + (folder / "targets.txt").string() + " -- card-generalChart.data\n";
  const std::string out =
      run("insert\n" + card + "cat chart.txt\ncat targets.txt\nwindow-png " + png("inserted") +
          "\nundo\nwait-log 5000 \"ev\":\"slide\"\ncat chart.txt\n"
          "window-png " +
          png("undone") + "\nredo\nwait-log 5000 \"ev\":\"slide\"\n" + card +
          "cat chart.txt\ncat targets.txt\nwindow-png " + png("redone") + "\n");
  const std::string log = slurp(folder / "events.jsonl");
  EXPECT_NE(out.find("undo pass done\n"), std::string::npos) << out;
  EXPECT_NE(out.find("redo pass done\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("missing"), std::string::npos) << out << log;
  const auto seen = sim_run::chart_selections(out);
  ASSERT_EQ(seen.size(), 3u) << out;
  ASSERT_FALSE(seen[0].empty()) << out;
  EXPECT_EQ(seen, (std::vector<std::string>{seen[0], "", seen[0]})) << out;
  const auto cards = cards_of(out);
  ASSERT_EQ(cards.size(), 2u) << out;
  EXPECT_FALSE(cards[0].empty()) << out;
  EXPECT_EQ(cards[1].size(), cards[0].size()) << out;
  for (const auto& [id, b] : cards[0]) {
    const auto again = cards[1].find(id);
    ASSERT_NE(again, cards[1].end()) << id << "\n" << out;
    EXPECT_NEAR(again->second.x, b.x, 0.01) << id;
    EXPECT_NEAR(again->second.y, b.y, 0.01) << id;
  }
  // The window shows the chart gone, then exactly as it was after the
  // insert: the overlay's frame and card, and nothing of PowerPoint's own
  // selection, which the add-in took over.
  EXPECT_FALSE(same_picture(png("undone"), png("inserted")));
  EXPECT_TRUE(same_picture(png("redone"), png("inserted")));
}

}  // namespace placed_sim_test

namespace placed_sim_test {

// Where two parts of a chart are drawn one over the other, a press there
// selects the one on top, as the slide shows it: a target line laid along
// an arrow's level line (the red line is painted over the black one), a data
// label written inside its bar, a legend moved onto the plot over a line,
// and a text box laid over a data label or a level line, also while that
// label or line is selected. The press lands in
// the middle of the stretch the two parts share, as the helper places them;
// the part beneath is first selected by a press on it left of the other.
TEST_F(Placed, APressWherePartsOverlapSelectsThePartDrawnOnTop) {
  auto example = [](const char* name) {
    return fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/" + name + ".json");
  };
  // A sample with a note laid over it at a place of its drawing area.
  auto noted = [&](const char* name, const char* left, const char* top) {
    std::string text = slurp(example(name));
    const std::string none = "\"multilines\": []";
    EXPECT_NE(text.find(none), std::string::npos) << name;
    if (text.find(none) == std::string::npos) return fs::path();
    text.replace(text.find(none), none.size(),
                 std::string(R"("multilines": [{"id": "note", "type": "text", "visible": true,
      "x": 0, "y": 0, "leftXPercentage": )") + left + ", \"topYPercentage\": " + top +
                     R"(, "width": 120, "fontFamily": "Arial",
      "fontSize": 14, "fontColor": "#000000", "fontWeight": "normal", "fontStyle": "normal",
      "textDecoration": "none", "backgroundColor": "#ffffff", "textAlign": "left",
      "positionRelativeTo": "drawableChartArea", "shiftDirection": "shiftDown",
      "movable": true, "deletable": true, "text": "A note"}])");
    const fs::path file = root / (std::string(name) + "-noted.json");
    std::ofstream(file) << text;
    return file;
  };
  // Over the right half of the second series' first label; across the
  // target line.
  const fs::path noted_labels = noted("combo-labels", "0.22", "0.62");
  const fs::path noted_target = noted("clustered-bar-target", "0.22", "0.3");
  // A sample with texts of it replaced, saved under `file`.
  using Swaps = std::vector<std::pair<std::string, std::string>>;
  auto patched = [&](const char* name, const Swaps& swaps, const char* file) {
    std::string text = slurp(example(name));
    for (const auto& [was, now] : swaps) {
      EXPECT_NE(text.find(was), std::string::npos) << name << ": " << was;
      if (text.find(was) != std::string::npos) text.replace(text.find(was), was.size(), now);
    }
    const fs::path out = root / file;
    std::ofstream(out) << text;
    return out;
  };
  // The line chart's legend moved onto its plot, its first entry's text
  // written across the second line.
  const fs::path free_legend =
      patched("line-users",
              {{"\"position\": \"leftBottom\"", "\"position\": \"free\""},
               {"\"x\": -0.17308205075088143", "\"x\": 0.45"},
               {"\"y\": 0.8637974683544304", "\"y\": 0.443"}},
              "line-users-free.json");
  // The labelled combination chart with arrows drawn over it: the level
  // arrow's dotted level line runs through the line's label at March.
  const fs::path arrowed_labels = patched(
      "combo-labels",
      {{"\"cagrs\": {}", R"("cagrs": {"cagr-1": {"start": 0, "end": 3}})"},
       {"\"differenceArrows\": {}",
        R"("differenceArrows": {"d1": {"start": 3, "end": 4, "startSeries": 2, "endSeries": 2}})"},
       {"\"levelArrows\": {}", R"("levelArrows": {"a1": {"anchorPoints": [{"columnIndex": 1, "seriesIndex": 0},
                                                   {"columnIndex": 3, "seriesIndex": 2}]}})"}},
      "combo-labels-arrowed.json");
  // The line chart with its markers shown and a level arrow between two of
  // them: its level line starts on a marker, its pill lies over another.
  const fs::path arrowed_markers = patched(
      "line-users",
      {{"\"drawPoints\": false", "\"drawPoints\": true"},
       {"\"levelArrows\": {}", R"("levelArrows": {"a1": {"anchorPoints": [{"columnIndex": 1, "seriesIndex": 0},
                                                   {"columnIndex": 4, "seriesIndex": 1}]}})"}},
      "line-users-arrowed.json");
  struct Overlap {
    fs::path chart;
    const char* over;   // the part painted later, on top
    const char* under;  // the part beneath it
    bool under_first;   // the part beneath selected before the press
    // The selection the press makes when it is not the part on top alone
    // (a first press on the legend selects all of it).
    const char* selects = nullptr;
    // The part on top hides the one beneath where the press lands: the
    // slide shows its white there.
    bool hides = false;
  } overlaps[] = {
      {example("clustered-bar-target"), "annotation-hll-line-target-line",
       "annotation-gap-1-level2", false},
      {example("combo-labels"), "dataLabel-0-1", "segment-0-1", false},
      {noted_labels, "textBox-note", "dataLabel-1-1", false},
      {noted_labels, "textBox-note", "dataLabel-1-1", true},
      {noted_target, "textBox-note", "annotation-hll-line-target-line", true, nullptr, true},
      {free_legend, "legendText-0", "line-1", false, "legend legendText-0 legendText-1"},
      {arrowed_labels, "annotation-a1-level1", "dataLabel-2-0", false},
      {arrowed_markers, "annotation-a1-level1", "point-1-0", false},
      {arrowed_markers, "annotation-a1-pill", "point-5-1", false},
  };
  for (const Overlap& o : overlaps) {
    SCOPED_TRACE(o.chart.stem().string() + ": " + o.over + " over " + o.under +
                 (o.under_first ? ", selected" : ""));
    const std::string place = "place c1 100 80 " + o.chart.string() +
                              "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n";
    std::map<std::string, Box> parts;
    const std::string listed = run(place + "parts c1\n");
    for (const auto& l : sim_run::lines_of(listed, "part c1 ")) {
      std::istringstream f(l.substr(8));
      std::string key;
      Box b;
      if (f >> key >> b.x >> b.y >> b.w >> b.h) parts[key] = b;
    }
    ASSERT_TRUE(parts.count(o.over) && parts.count(o.under)) << listed;
    const Box& a = parts[o.over];
    const Box& b = parts[o.under];
    const double x0 = std::max(a.x, b.x), x1 = std::min(a.x + a.w, b.x + b.w);
    const double y0 = std::max(a.y, b.y), y1 = std::min(a.y + a.h, b.y + b.h);
    ASSERT_TRUE(x0 <= x1 && y0 <= y1) << "the two parts do not overlap";
    auto press = [](double x, double y) {
      const std::string at = std::to_string(x) + " " + std::to_string(y);
      return "down " + at + "\nup " + at + "\nwait 80\ncat targets.txt\n";
    };
    std::string steps = "key 53\nkey 53\n";
    // The stretch of the part beneath left of the one on top.
    if (o.under_first) steps += press((b.x + a.x) / 2, b.y + b.h / 2);
    steps += press((x0 + x1) / 2, (y0 + y1) / 2);
    const fs::path slide = root / (o.chart.stem().string() + o.over + "-slide.png");
    const std::string out = run(place + steps + "window-png " +
                                (root / (o.chart.stem().string() + o.over + ".png")).string() +
                                "\npng " + slide.string() + "\n");
    if (o.hides) {
      const auto picture = plvmac_sim::read_png(slide.string());
      ASSERT_TRUE(picture) << out;
      const std::uint32_t c = picture->at(int(std::lround((x0 + x1) / 2)), int(std::lround((y0 + y1) / 2)));
      for (int shift = 0; shift < 24; shift += 8)
        EXPECT_GE(int((c >> shift) & 0xFF), 0xF0) << std::hex << "the slide shows " << c << " there";
    }
    const auto selected = sim_run::lines_of(out, "cat targets.txt parts ");
    ASSERT_EQ(selected.size(), o.under_first ? 2u : 1u) << out;
    if (o.under_first) {
      EXPECT_EQ(selected[0].substr(22), o.under);
    }
    EXPECT_EQ(selected.back().substr(22), o.selects ? o.selects : o.over);
  }
}

// A value axis that starts above zero (the user set its minimum to 10,
// below every bar's value) cuts the bars at the axis line: on the slide each
// series' bars stand between the ends of the value axis line and leave the
// category labels beside the plot uncovered, upright and lying.
TEST_F(Placed, BarsStopAtAValueAxisThatStartsAboveZero) {
  struct Case {
    const char* sample;
    const char* value_side;     // the value axis's side
    const char* category_side;  // the category labels' side
  } cases[] = {
      {"clustered-bar-headcount", "left", "bottom"},
      {"horizontal-bar-ranking", "bottom", "left"},
  };
  std::string body;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    plv_json::Value doc = plv_json::parse_or(
        slurp(fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/" + c.sample + ".json")));
    ASSERT_TRUE(doc.is_object()) << c.sample;
    doc["axes"][c.value_side]["labels"]["customMin"] = 10;
    const fs::path file = root / (std::string(c.sample) + "-from-10.json");
    std::ofstream(file) << plv_json::dump(doc);
    const std::string id = "c" + std::to_string(i);
    if (i) body += "new-slide\n";
    body += "place " + id + " 100 80 " + file.string() + "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"" +
            id + "\"\nshapes " + id + "\n";
  }
  const std::string out = run(body);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.sample);
    const auto shapes = shapes_of(out, "c" + std::to_string(i));
    const bool upright = std::string(c.value_side) == "left";
    ASSERT_TRUE(shapes.count(std::string("axisLine-") + c.value_side)) << out;
    const Box axis = shapes.at(std::string("axisLine-") + c.value_side);
    // The axis starts at 10: its lowest tick label reads 10.
    ASSERT_TRUE(out.find(std::string("axisLabel-") + c.value_side + "-0") != std::string::npos);
    const double lo = upright ? axis.y : axis.x, hi = upright ? axis.y + axis.h : axis.x + axis.w;
    std::size_t bars = 0;
    for (const auto& [name, b] : shapes) {
      if (name.rfind("segment", 0) != 0) continue;
      ++bars;
      const double from = upright ? b.y : b.x, to = upright ? b.y + b.h : b.x + b.w;
      EXPECT_GE(from, lo - 0.5) << name;
      EXPECT_LE(to, hi + 0.5) << name;
      for (const auto& [label, t] : shapes) {
        if (label.rfind(std::string("axisLabel-") + c.category_side + "-", 0) != 0) continue;
        const bool overlap = b.x < t.x + t.w && t.x < b.x + b.w && b.y < t.y + t.h && t.y < b.y + b.h;
        EXPECT_FALSE(overlap) << name << " covers " << label;
      }
    }
    EXPECT_GT(bars, 0u) << out;
  }
}

}  // namespace placed_sim_test

namespace placed_sim_test {

// A chart hanging off the slide shows on the pasteboard below it, as
// PowerPoint shows it, the same as it shows on the slide when placed
// higher up; a press on the part below the slide selects the chart.
TEST_F(Placed, AChartHangingOffTheSlideShowsOnThePasteboardAndTakesPressesThere) {
  const fs::path example = fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/pie-costs.json");
  auto shown = [&](double top, const std::string& file, const std::string& after) {
    const std::string out =
        run("place c1 300 " + std::to_string(top) + " " + example.string() +
            "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\nshapes c1\n"
            "window-png " +
            (root / file).string() + "\n" + after);
    return std::pair{out, plvmac_sim::read_png((root / file).string())};
  };
  const auto [high_out, high] = shown(150, "high.png", "");
  const std::string press = "down 600 550\nup 600 550\nwait 300\ncat chart.txt\n";
  const auto [low_out, low] = shown(250, "low.png", press);
  ASSERT_TRUE(high && low) << high_out << low_out;
  // The pie reaches below the slide's bottom (540) when placed 100 lower.
  Box pie{0, 0, 0, 0};
  for (const auto& [name, b] : shapes_of(low_out, "c1"))
    if (name.rfind("slice-", 0) == 0) pie = b;
  ASSERT_GT(pie.y + pie.h, 545) << low_out;
  // The rows of the pie below the slide, in the window: as the higher
  // chart showed them 100 points up, and not the bare pasteboard.
  // (The pie's edges blend into the slide's white on the one and into the
  // pasteboard's grey on the other.)
  long same = 0, bare = 0, all = 0;
  for (int y = int(kSlideY + 541); y < int(kSlideY + pie.y + pie.h - 1); ++y)
    for (int x = int(kSlideX + pie.x); x < int(kSlideX + pie.x + pie.w); ++x) {
      const std::uint32_t want = high->at(x, y - 100), got = low->at(x, y);
      if (want == 0xFFFFFFFFu) continue;  // the bare slide beside the pie
      ++all;
      same += want == got;
      bare += got == 0xFFD8D8D8u;
    }
  ASSERT_GT(all, 200);
  EXPECT_LT(bare, all / 50) << "the pie's part below the slide is not shown";
  EXPECT_GT(same, all * 85 / 100) << "the pie's part below the slide is not shown as drawn";
  EXPECT_NE(low_out.find("down swallow"), std::string::npos) << low_out;
  const std::vector<std::string> seen = sim_run::chart_selections(low_out);
  ASSERT_EQ(seen.size(), 1u) << low_out;
  EXPECT_EQ(seen.back(), "c1") << low_out;
}

}  // namespace placed_sim_test
