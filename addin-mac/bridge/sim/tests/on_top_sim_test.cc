// A click on a sample chart in the simulated PowerPoint, with the real
// library and helper, selects the part the user sees where it lands. The
// chart's shapes are drawn as PowerPoint draws them, each left out once, to
// find where each part is painted on top of all others; a click there must
// select that part. A click inside a part's box where something else is
// painted on top (or nothing is) must select what is painted there: the
// part on top, or no part (the chart alone, or its plot area, which names
// no part). Arrows, thin lines and text boxes are held to what the user
// sees of them too: an arrow's line, head and level lines are one arrow, a
// thin part clicked where it runs within the overlay's reach of another
// takes the click where it is painted, and a text (a text box, a label)
// takes a click anywhere in its frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "plv_json/json.h"
#include "plvmac_sim/render.h"
#include "plvmac_sim/shape.h"
#include "sim_run.h"

namespace on_top_sim_test {

namespace fs = std::filesystem;
using sim_run::Box;

class OnTop : public ::testing::Test, protected sim_run::Home {
 protected:
  OnTop() : Home("/tmp/plvtop6-") {}
};

bool starts(const std::string& s, std::string_view p) { return s.rfind(p, 0) == 0; }
bool ends(const std::string& s, std::string_view p) {
  return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

// The "part" lines of a run for one chart: key to box in slide points.
std::map<std::string, Box> parts_of(const std::string& out, const std::string& id) {
  std::map<std::string, Box> m;
  for (const auto& l : sim_run::lines_of(out, "part " + id + " ")) {
    std::istringstream f(l);
    std::string word, chart, key;
    Box b;
    if (f >> word >> chart >> key >> b.x >> b.y >> b.w >> b.h) m[key] = b;
  }
  return m;
}

bool holds(const Box& b, double x, double y) {
  return b.x <= x && x <= b.x + b.w && b.y <= y && y <= b.y + b.h;
}

// Whether two pixels differ enough for a user to see it.
bool differs(std::uint32_t a, std::uint32_t b) {
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 12) return true;
  return false;
}

// Pixels per slide point of the pictures the test looks at.
constexpr double kScale = 2;

// A rectangle of picture pixels, the far edges included.
struct Window {
  int x0, y0, x1, y1;
};

// Which part is painted on top at each pixel of a chart's picture: an index
// into `keys`, or -1 where only the chart's ground (or nothing) is.
struct TopMap {
  plvmac_sim::Page page;
  int w = 0, h = 0;
  std::vector<int> top;
  std::vector<std::string> keys;
  std::vector<bool> texts;  // by index: whether the part is a text
  int at(int x, int y) const { return top[std::size_t(y) * std::size_t(w) + std::size_t(x)]; }
  // The slide point at a pixel's top-left corner.
  std::pair<double, double> slide_point(int x, int y) const {
    return {page.left + x / page.scale, page.top + y / page.scale};
  }
  // Whether a click can land there: the screen shows the slide at one pixel
  // a point, and a click lands on a whole pixel.
  bool clickable(int x, int y) const {
    return x % int(page.scale) == 0 && y % int(page.scale) == 0;
  }
};

// The part a shape paints at a slide point: the shape's own name, or for a
// series' bars drawn as one shape the bar of that series under the point.
std::string part_painted(const std::string& shape, const std::map<std::string, Box>& parts,
                         double x, double y) {
  const std::string name = shape.substr(0, shape.find('#'));
  if (starts(name, "segments-")) {
    // "segments-{series}-{n}" or "segments-total-{n}".
    const std::string rest = name.substr(9);
    const std::string series = rest.substr(0, rest.find('-'));
    for (const auto& [key, b] : parts)
      if (starts(key, "segment-") && ends(key, "-" + series) && holds(b, x, y)) return key;
    return "";
  }
  return name;
}

TopMap top_map(const std::vector<plvmac_sim::Shape>& shapes,
               const std::map<std::string, Box>& parts) {
  TopMap m;
  const Box& frame = parts.at("frame");
  m.page = plvmac_sim::Page{std::floor(frame.x) - 4, std::floor(frame.y) - 4, frame.w + 8,
                            frame.h + 8, kScale};
  m.w = int(std::lround(m.page.width * kScale));
  m.h = int(std::lround(m.page.height * kScale));
  m.top.assign(std::size_t(m.w) * std::size_t(m.h), -1);
  std::map<std::string, int> index;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const plvmac_sim::Shape& sh = shapes[i];
    if (starts(sh.name, "frame")) continue;
    // A shape changes pixels only near its box (its outline reaches a
    // little past it), unless it is turned: those pixels are drawn with it
    // and without it.
    Window win{0, 0, m.w - 1, m.h - 1};
    if (sh.rotation == 0) {
      const double reach = 6;
      const double left = std::min(sh.x, sh.x + sh.w) - reach,
                   right = std::max(sh.x, sh.x + sh.w) + reach;
      const double top = std::min(sh.y, sh.y + sh.h) - reach,
                   bottom = std::max(sh.y, sh.y + sh.h) + reach;
      win = {std::max(0, int((left - m.page.left) * kScale)),
             std::max(0, int((top - m.page.top) * kScale)),
             std::min(m.w - 1, int((right - m.page.left) * kScale)),
             std::min(m.h - 1, int((bottom - m.page.top) * kScale))};
      if (win.x1 < win.x0 || win.y1 < win.y0) continue;
    }
    const plvmac_sim::Page part{m.page.left + win.x0 / kScale, m.page.top + win.y0 / kScale,
                                (win.x1 - win.x0 + 1) / kScale, (win.y1 - win.y0 + 1) / kScale,
                                kScale};
    std::vector<plvmac_sim::Shape> others = shapes;
    others.erase(others.begin() + long(i));
    const auto with = plvmac_sim::render(shapes, part);
    const auto without = plvmac_sim::render(others, part);
    if (!with || !without) continue;
    std::vector<std::pair<int, int>> seen;
    int x0 = m.w, y0 = m.h, x1 = -1, y1 = -1;
    for (int y = 0; y < std::min(with->height, win.y1 - win.y0 + 1); ++y)
      for (int x = 0; x < std::min(with->width, win.x1 - win.x0 + 1); ++x)
        if (differs(with->at(x, y), without->at(x, y))) {
          const int px = win.x0 + x, py = win.y0 + y;
          seen.push_back({px, py});
          x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px),
          y1 = std::max(y1, py);
        }
    // A text is what its letters span: a press between two letters is on
    // the text as much as one on a letter.
    if (shapes[i].kind == plvmac_sim::Kind::Text && x1 >= 0) {
      seen.clear();
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) seen.push_back({x, y});
    }
    for (auto [x, y] : seen) {
      const auto [sx, sy] = m.slide_point(x, y);
      const std::string key = part_painted(shapes[i].name, parts, sx, sy);
      if (key.empty()) continue;
      auto [it, fresh] = index.emplace(key, int(m.keys.size()));
      if (fresh) {
        m.keys.push_back(key);
        m.texts.push_back(shapes[i].kind == plvmac_sim::Kind::Text);
      }
      m.top[std::size_t(y) * std::size_t(m.w) + std::size_t(x)] = it->second;
    }
  }
  return m;
}

// For each pixel of the window, its distance (in pixels, along rows,
// columns and diagonals) to the nearest pixel where `want(x, y)` does not
// hold, the window's outside counting as such: 0 where it does not hold.
struct Depths {
  Window win;
  std::vector<int> d;
  int at(int x, int y) const {
    const int w = win.x1 - win.x0 + 1;
    if (x < win.x0 || y < win.y0 || x > win.x1 || y > win.y1) return 0;
    return d[std::size_t(y - win.y0) * std::size_t(w) + std::size_t(x - win.x0)];
  }
};

template <typename Want>
Depths depths(const Window& win, Want want) {
  Depths out{win, {}};
  const int w = win.x1 - win.x0 + 1, h = win.y1 - win.y0 + 1;
  if (w <= 0 || h <= 0) return out;
  out.d.assign(std::size_t(w) * std::size_t(h), 0);
  auto cell = [&](int x, int y) -> int& {
    return out.d[std::size_t(y - win.y0) * std::size_t(w) + std::size_t(x - win.x0)];
  };
  for (int y = win.y0; y <= win.y1; ++y)
    for (int x = win.x0; x <= win.x1; ++x) {
      if (!want(x, y)) continue;
      int v = 1 << 20;
      for (auto [dx, dy] : {std::pair{-1, 0}, {0, -1}, {-1, -1}, {1, -1}})
        v = std::min(v, out.at(x + dx, y + dy) + 1);
      cell(x, y) = v;
    }
  for (int y = win.y1; y >= win.y0; --y)
    for (int x = win.x1; x >= win.x0; --x) {
      int& v = cell(x, y);
      if (!v) continue;
      for (auto [dx, dy] : {std::pair{1, 0}, {0, 1}, {1, 1}, {-1, 1}})
        v = std::min(v, out.at(x + dx, y + dy) + 1);
    }
  return out;
}

// The pixel of the window with the largest `score` among those `pick`
// accepts, of equal scores the one nearest the middle of `around`, and that
// score (0 for none).
template <typename Score, typename Pick>
std::pair<std::pair<int, int>, int> best_of(const Window& win, Score score, Pick pick,
                                            const Window& around) {
  std::pair<int, int> best{-1, -1};
  int top = 0;
  long off = 0;
  const int mx = (around.x0 + around.x1) / 2, my = (around.y0 + around.y1) / 2;
  for (int y = win.y0; y <= win.y1; ++y)
    for (int x = win.x0; x <= win.x1; ++x) {
      const int v = score(x, y);
      const long o = long(x - mx) * (x - mx) + long(y - my) * (y - my);
      if (v > 0 && (v > top || (v == top && o < off)) && pick(x, y))
        top = v, best = {x, y}, off = o;
    }
  return {best, top};
}

// What a click on a part selects, as the overlay's selection lists its keys:
// a key the list must hold.
std::string selected_for(const std::string& key) {
  if (starts(key, "dataLabelBackground-")) return "dataLabel-" + key.substr(20);
  if (starts(key, "directLabelLeader-")) return "directLabel-" + key.substr(18);
  if (starts(key, "areaLine-")) {
    const std::string rest = key.substr(9);
    return "area-" + rest.substr(0, rest.find('-'));
  }
  // A first click on any legend entry selects the whole legend.
  if (starts(key, "legendText-") || starts(key, "legendIcon-") || starts(key, "legendLine-"))
    return "legend";
  return key;
}

// Whether a selection (its keys, each followed by a blank) holds what a
// click on a part must select: for "-" no part at all; for a part of an
// arrow (its line, head or level lines, which are one arrow to the user) a
// key of that arrow; else the key itself.
bool holds_wanted(const std::string& selection, const std::string& want) {
  // Nothing painted there: the chart alone, or, in its open plot, the
  // plot area, which stands for no drawn part.
  if (want == "-") return selection == "- " || selection == "plotArea ";
  for (const char* piece : {"-line", "-head", "-level1", "-level2"})
    if (starts(want, "annotation-") && ends(want, piece))
      return (" " + selection)
                 .find(" " + want.substr(0, want.size() - std::string(piece).size() + 1)) !=
             std::string::npos;
  return (" " + selection).find(" " + want + " ") != std::string::npos;
}

struct Probe {
  std::string sample, why;
  double x = 0, y = 0;
  std::string want;  // what the selection must hold (`holds_wanted`)
  // Texts painted within the overlay's reach of a thin part (two points)
  // around a click on it whose frame holds the click: a text takes a click
  // anywhere in its frame, where its letters leave the part under it seen.
  std::set<std::string> near;
};

TEST_F(OnTop, AClickSelectsThePartPaintedOnTopWhereItLands) {
  auto samples = sim_run::sample_charts();
  ASSERT_GE(samples.size(), 10u);
  // No sample shows gridlines, axis titles, a subtitle or a footnote: one
  // of them with all of these too, as a user turns them on.
  {
    plv_json::Value doc = plv_json::must_parse(sim_run::slurp(
        fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json")));
    for (const char* side : {"left", "bottom"}) {
      plv_json::Value& axis = doc["axes"][side];
      axis["gridlines"]["visible"] = true;
      axis["gridlines"].erase("overrides");
      axis["axisTitle"]["visible"] = true;
    }
    doc["subtitle"]["visible"] = true;
    doc["footnote"]["visible"] = true;
    samples.push_back(root / "stacked-bar-furnished.json");
    std::ofstream(samples.back()) << plv_json::dump(doc);
  }
  // First the charts, each on a slide of its own, and their shapes.
  std::string body;
  for (std::size_t k = 0; k < samples.size(); ++k) {
    const std::string id = "c" + std::to_string(k);
    body += std::string(k ? "new-slide\n" : "") + "place " + id + " 100 80 " + samples[k].string() +
            "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"" + id + "\"\nparts " + id +
            "\nshape-lines " + id + " " + (root / (id + ".tsv")).string() + "\n";
  }
  const std::string first = sim_run::run_attached(root, body);
  ASSERT_EQ(first.find("select-until missing"), std::string::npos) << first;
  ASSERT_EQ(first.find("shape-lines failed"), std::string::npos) << first;

  std::vector<Probe> probes;
  // For each chart, a point of its ground outside the plot where nothing is
  // painted: a press there selects the chart alone (a press in the empty
  // plot selects the plot, whose edges then carry handles).
  std::map<std::string, std::pair<double, double>> ground;
  for (std::size_t k = 0; k < samples.size(); ++k) {
    const std::string id = "c" + std::to_string(k), sample = samples[k].stem().string();
    const auto parts = parts_of(first, id);
    ASSERT_TRUE(parts.count("frame") && parts.count("plotArea")) << sample;
    const auto list = plvmac_sim::read_shapes(sim_run::slurp(root / (id + ".tsv")));
    ASSERT_TRUE(list.errors.empty()) << sample;
    const TopMap m = top_map(list.shapes, parts);
    ASSERT_GT(m.w, 0) << sample;
    {
      const Window all{0, 0, m.w - 1, m.h - 1};
      const Depths bare = depths(all, [&](int x, int y) {
        const auto [sx, sy] = m.slide_point(x, y);
        return m.at(x, y) < 0 && holds(parts.at("frame"), sx, sy) &&
               !holds(parts.at("plotArea"), sx, sy);
      });
      const auto [at, d] = best_of(
          all, [&](int x, int y) { return bare.at(x, y); },
          [&](int x, int y) { return m.clickable(x, y); }, all);
      ASSERT_GT(d, int(4 * kScale)) << sample << ": no bare ground";
      ground[sample] = m.slide_point(at.first, at.second);
    }
    // The pixels each part is painted on top at lie in these windows.
    std::vector<Window> spans(m.keys.size(), Window{m.w, m.h, -1, -1});
    for (int y = 0; y < m.h; ++y)
      for (int x = 0; x < m.w; ++x)
        if (const int i = m.at(x, y); i >= 0) {
          Window& s = spans[std::size_t(i)];
          s = {std::min(s.x0, x), std::min(s.y0, y), std::max(s.x1, x), std::max(s.y1, y)};
        }
    for (int i = 0; i < int(m.keys.size()); ++i) {
      const std::string& key = m.keys[std::size_t(i)];
      // Where the part is painted on top, a pixel or so in from its edge
      // (a click lands on a whole pixel of the screen), as far as can be
      // from where any other part is: a thin line is clicked where it runs
      // clear of the others, not where it meets an axis.
      const Window& s = spans[std::size_t(i)];
      const int margin = int(8 * kScale);
      const Window near{std::max(0, s.x0 - margin), std::max(0, s.y0 - margin),
                        std::min(m.w - 1, s.x1 + margin), std::min(m.h - 1, s.y1 + margin)};
      const Depths own = depths(near, [&](int x, int y) { return m.at(x, y) == i; });
      const int inset = std::min(
          best_of(
              near, [&](int x, int y) { return own.at(x, y); }, [](int, int) { return true; }, s)
              .second,
          int(1.5 * kScale));
      const Depths clear =
          depths(near, [&](int x, int y) { return m.at(x, y) == i || m.at(x, y) < 0; });
      const auto [on, depth] = best_of(
          near, [&](int x, int y) { return clear.at(x, y); },
          [&](int x, int y) { return own.at(x, y) >= inset && m.clickable(x, y); }, s);
      if (depth > 0) {
        const auto [x, y] = m.slide_point(on.first, on.second);
        Probe p{sample, "on " + key, x, y, selected_for(key), {}};
        const int reach = int(2 * kScale);
        if (depth <= reach)
          for (int ny = std::max(0, on.second - reach); ny <= std::min(m.h - 1, on.second + reach);
               ++ny)
            for (int nx = std::max(0, on.first - reach); nx <= std::min(m.w - 1, on.first + reach);
                 ++nx)
              if (const int n = m.at(nx, ny);
                  n >= 0 && n != i && m.texts[std::size_t(n)] &&
                  parts.count(m.keys[std::size_t(n)]) &&
                  holds(parts.at(m.keys[std::size_t(n)]), x, y))
                p.near.insert(selected_for(m.keys[std::size_t(n)]));
        probes.push_back(std::move(p));
      }
      // Inside the part's box where something else is painted on top, or
      // nothing is, at least 3 points from the nearest pixel painted by
      // another part than the one found there. (A text box is the one part
      // that takes a click anywhere in its frame, as a slide's text box
      // does.)
      const auto box = parts.find(key);
      if (box == parts.end() || starts(key, "textBox-")) continue;
      const Box& b = box->second;
      const Window win{std::max(0, int((b.x - m.page.left) * kScale)),
                       std::max(0, int((b.y - m.page.top) * kScale)),
                       std::min(m.w - 1, int((b.x + b.w - m.page.left) * kScale)),
                       std::min(m.h - 1, int((b.y + b.h - m.page.top) * kScale))};
      std::set<int> others;
      for (int y = win.y0; y <= win.y1; ++y)
        for (int x = win.x0; x <= win.x1; ++x)
          if (m.at(x, y) != i) others.insert(m.at(x, y));
      for (int o : others) {
        const Depths there = depths(win, [&](int x, int y) { return m.at(x, y) == o; });
        const auto [off, d] = best_of(
            win, [&](int x, int y) { return there.at(x, y); },
            [&](int x, int y) { return m.clickable(x, y); }, win);
        if (d < int(3 * kScale)) continue;
        const auto [x, y] = m.slide_point(off.first, off.second);
        // Where nothing is painted the click selects no drawn part: the
        // chart alone, or its plot area.
        const std::string painted = o < 0 ? "" : m.keys[std::size_t(o)];
        probes.push_back({sample,
                          "in the box of " + key + " on " + (o < 0 ? "nothing" : painted),
                          x,
                          y,
                          o < 0 ? "-" : selected_for(painted),
                          {}});
      }
    }
  }
  // Parts of one kind behave alike (the ticks of an axis, the bars of a
  // series): two of each kind are clicked, the first and the last found.
  {
    auto kind = [](const Probe& p) {
      std::string k = p.sample + " " + p.why;
      k.erase(std::remove_if(k.begin(), k.end(), [](char c) { return c >= '0' && c <= '9'; }),
              k.end());
      return k;
    };
    std::map<std::string, std::vector<std::size_t>> of_kind;
    for (std::size_t i = 0; i < probes.size(); ++i) of_kind[kind(probes[i])].push_back(i);
    std::set<std::size_t> kept;
    for (const auto& [k, list] : of_kind) kept.insert({list.front(), list.back()});
    std::vector<Probe> fewer;
    for (std::size_t i : kept) fewer.push_back(probes[i]);
    probes = std::move(fewer);
  }
  ASSERT_GT(probes.size(), samples.size() * 10);

  // Then the clicks: for each, nothing selected, the chart selected by a
  // press on its ground, then the click.
  body.clear();
  for (std::size_t k = 0; k < samples.size(); ++k) {
    const std::string id = "c" + std::to_string(k);
    body += std::string(k ? "new-slide\n" : "") + "place " + id + " 100 80 " + samples[k].string() +
            "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"" + id + "\"\n";
    const auto [gx, gy] = ground.at(samples[k].stem().string());
    const std::string bare = std::to_string(gx) + " " + std::to_string(gy);
    for (const Probe& p : probes) {
      if (p.sample != samples[k].stem().string()) continue;
      const std::string at = std::to_string(p.x) + " " + std::to_string(p.y);
      body += "key 53\nkey 53\ndown " + bare + "\nup " + bare + "\ndown " + at + "\nup " + at +
              "\ncat targets.txt\n";
    }
  }
  const std::string out = sim_run::run_attached(root, body);
  ASSERT_EQ(out.find("select-until missing"), std::string::npos) << out;
  std::vector<std::string> selections;
  for (const auto& l : sim_run::lines_of(out, "cat targets.txt parts "))
    selections.push_back(l.substr(22) + " ");
  ASSERT_EQ(selections.size(), probes.size()) << out;
  for (std::size_t i = 0; i < probes.size(); ++i) {
    const Probe& p = probes[i];
    bool ok = holds_wanted(selections[i], p.want);
    for (const auto& n : p.near) ok = ok || holds_wanted(selections[i], n);
    EXPECT_TRUE(ok) << p.sample << ": a click " << p.why << " at " << p.x << ", " << p.y
                    << " selected " << selections[i] << "instead of " << p.want;
  }
}

}  // namespace on_top_sim_test
