// The overlay at every zoom the user picks, scrolled to what they work on,
// on a plain and a Retina screen: the simulated PowerPoint with the real
// library and helper selects a chart, the user clicks a bar and opens
// another bar's menu, and the selection frame is looked for where the
// window draws the chart.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plvmac_sim/render.h"
#include "sim_run.h"

namespace zoom_sim_test {

namespace fs = std::filesystem;
using sim_run::Box;

constexpr double kViewW = 1200, kViewH = 800;  // the simulated window's slide view
constexpr double kSlideW = 960, kSlideH = 540;

std::string num(double v) {
  std::ostringstream o;
  o.precision(10);
  o << v;
  return o.str();
}

// The scroll that brings a slide point to the middle of the view at a zoom
// (the slide sits centred in the view before it is scrolled; window y grows
// upwards, slide y downwards).
std::string pan_to(double zoom, double sx, double sy) {
  return "pan " + num(zoom * (kSlideW / 2 - sx)) + " " + num(zoom * (sy - kSlideH / 2)) + "\n";
}

Box centre_box(const Box& b) { return Box{b.x + b.w / 2, b.y + b.h / 2, 0, 0}; }

// The selection frame's corner bracket is drawn in the handles' blue.
bool handle_blue(std::uint32_t p) {
  const int a = static_cast<int>(p >> 24), r = static_cast<int>((p >> 16) & 0xff),
            g = static_cast<int>((p >> 8) & 0xff), b = static_cast<int>(p & 0xff);
  return a > 200 && b > 200 && r < 60 && g < 140;
}

// Some pixel within `reach` pixels of (x, y) is the handles' blue.
bool blue_near(const plvmac_sim::Image& img, int x, int y, int reach) {
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) {
      const int px = x + dx, py = y + dy;
      if (px >= 0 && py >= 0 && px < img.width && py < img.height && handle_blue(img.at(px, py)))
        return true;
    }
  return false;
}

bool clear_at(const plvmac_sim::Image& img, int x, int y) {
  return x >= 0 && y >= 0 && x < img.width && y < img.height && (img.at(x, y) >> 24) == 0;
}

struct Case {
  double backing, zoom;
};

TEST(ZoomSim, TheFrameSitsOnTheChartAndEveryClickHitsItsPartAtEveryZoomAndScreen) {
  const std::string example = std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json";
  const std::string place = "place c1 100 80 " + example + "\n" +
                            "select-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n";
  // Where PowerPoint holds the chart's frame and where the helper says its
  // bars are, in slide points: the same at every zoom.
  Box frame, clicked, menu_bar;
  {
    const sim_run::Home home("/tmp/plvz-");
    const std::string out = sim_run::run_attached(home.root, place + "shapes c1\nparts c1\n");
    const auto shapes = sim_run::shapes_of(out, "c1");
    ASSERT_TRUE(shapes.count("frame")) << out;
    frame = shapes.at("frame");
    bool a = false, b = false;
    for (const auto& l : sim_run::lines_of(out, "part c1 ")) {
      std::istringstream f(l.substr(8));
      std::string id;
      Box box;
      f >> id >> box.x >> box.y >> box.w >> box.h;
      if (id == "segment-1-0") clicked = box, a = true;
      if (id == "segment-2-1") menu_bar = box, b = true;
    }
    ASSERT_TRUE(a && b) << out;
  }
  std::vector<Case> cases;
  for (double backing : {1.0, 2.0})
    for (double zoom : {0.1, 0.5, 1.0, 1.36, 2.0, 4.0}) cases.push_back({backing, zoom});
  struct Seen {
    std::string out, log;
    std::optional<plvmac_sim::Image> top_left, bottom_right;
  };
  std::vector<Seen> seen(cases.size());
  // Four desks, each with a home, a PowerPoint and a helper of its own.
  constexpr std::size_t kDesks = 4;
  std::vector<std::thread> desks;
  for (std::size_t d = 0; d < kDesks; ++d)
    desks.emplace_back([&, d] {
      const sim_run::Home home("/tmp/plvz" + std::to_string(d) + "-");
      for (std::size_t i = d; i < cases.size(); i += kDesks) {
        const Case& c = cases[i];
        const Box a = centre_box(clicked), m = centre_box(menu_bar);
        const fs::path tl = home.root / "tl.png", br = home.root / "br.png";
        std::error_code ec;
        fs::remove(home.folder / "events.jsonl", ec);
        const std::string steps =
            "backing " + num(c.backing) + "\nzoom " + num(c.zoom) + "\n" +
            pan_to(c.zoom, frame.x, frame.y) + "wait 100\n" +
            "select-until 30000 c1 -- \"ev\":\"sel\",\"on\":1,\"shared\":1,\"selected\":\"c1\"\n"
            "wait 150\noverlay-png " +
            tl.string() + "\n" + pan_to(c.zoom, frame.x + frame.w, frame.y + frame.h) +
            "wait 150\noverlay-png " + br.string() + "\n" + pan_to(c.zoom, a.x, a.y) +
            "wait 150\nclick c1 segment-1-0\nwait 800\ncat targets.txt\n" +
            pan_to(c.zoom, m.x, m.y) +
            "wait 150\nright-click c1 segment-2-1\nwait-log 10000 \"ev\":\"popup\"\nkey 53\n";
        seen[i].out = sim_run::run_attached(home.root, place + steps);
        seen[i].log = sim_run::slurp(home.folder / "events.jsonl");
        seen[i].top_left = plvmac_sim::read_png(tl.string());
        seen[i].bottom_right = plvmac_sim::read_png(br.string());
      }
    });
  for (auto& t : desks) t.join();

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const Seen& s = seen[i];
    const std::string what = "zoom " + num(c.zoom) + " on a screen of backing " + num(c.backing);
    // The corner scrolled to lies in the middle of the view: the frame's
    // bracket is drawn there, and the overlay is clear beside the frame.
    const int b = static_cast<int>(c.backing);
    const int mx = static_cast<int>(kViewW / 2 * c.backing),
              my = static_cast<int>(kViewH / 2 * c.backing);
    ASSERT_TRUE(s.top_left && s.bottom_right) << what << "\n" << s.out;
    EXPECT_EQ(s.top_left->width, static_cast<int>(kViewW * c.backing)) << what;
    EXPECT_EQ(s.top_left->height, static_cast<int>(kViewH * c.backing)) << what;
    EXPECT_TRUE(blue_near(*s.top_left, mx, my, 2 * b)) << what << ": no frame at its top-left corner";
    EXPECT_TRUE(clear_at(*s.top_left, mx - 30 * b, my + 10 * b)) << what << ": drawn left of the frame";
    EXPECT_TRUE(blue_near(*s.bottom_right, mx, my, 2 * b))
        << what << ": no frame at its bottom-right corner";
    EXPECT_TRUE(clear_at(*s.bottom_right, mx + 30 * b, my - 10 * b))
        << what << ": drawn right of the frame";
    // The click selected the bar it was on.
    EXPECT_NE(s.out.find("\ncat targets.txt parts segment-1-0\n"), std::string::npos)
        << what << "\n" << s.out;
    // The right press opened the menu of the bar under it.
    const std::string right = sim_run::last_with(s.log, "\"ev\":\"shared_right\"");
    EXPECT_NE(right.find("\"taken\":1"), std::string::npos) << what << ": " << right;
    EXPECT_NE(right.find("\"key\":\"segment-2-1\""), std::string::npos) << what << ": " << right;
    // The menu it drew (Escape closes it after, with a record of its own).
    const auto at = s.log.find(right);
    const auto opened = s.log.find("\"ev\":\"popup\",", at == std::string::npos ? 0 : at);
    ASSERT_NE(opened, std::string::npos) << what << "\n" << s.log;
    const std::string popup = s.log.substr(opened, s.log.find('\n', opened) - opened);
    EXPECT_EQ(popup.find("\"ops\":0,"), std::string::npos) << what << ": " << popup;
  }
}

}  // namespace zoom_sim_test
