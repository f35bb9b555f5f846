// The placement's grid of padded label boxes: whatever lanes a search runs
// in, it gives what a plain walk over every placed label gives (the labels
// other than the excluded one whose cell range meets the query's and whose
// box overlaps it with a positive area, by ascending index, with that area
// bit for bit), on flat and sparse grids, through places, moves, staged
// changes and settles, for crowded cells, boxes on cell edges, touching
// boxes and boxes that are not finite.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "label_placement/grid.h"

namespace lp = plv_pptx_engine::label_placement;
using plv_pptx_scene::Edges;

namespace label_placement_grid_test {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// The cells a box covers, worked out afresh from the cell size: 32 px cells
// from the bounds' top left, at most 4,097 a side, clamped to the grid.
struct Span {
  std::size_t c0, c1, r0, r1;
  bool entered;
};

std::size_t cells_along(double extent) {
  const double e = std::fmax(extent, 0.0);
  if (!std::isfinite(e)) return 1;
  return static_cast<std::size_t>(std::fmin(std::trunc(e / 32.0), 4096.0)) + 1;
}

std::size_t cell_number(double v) {
  if (!(v > 0)) return 0;
  if (v >= 1.8e19) return std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>(v);
}

Span span_of(const Edges& bounds, const Edges& p) {
  const std::size_t columns = cells_along(bounds.right - bounds.left);
  const std::size_t rows = cells_along(bounds.bottom - bounds.top);
  const std::size_t c0 = cell_number(std::floor((p.left - bounds.left) / 32.0));
  const std::size_t c1 = cell_number(std::floor((p.right - bounds.left) / 32.0));
  const std::size_t r0 = cell_number(std::floor((p.top - bounds.top) / 32.0));
  const std::size_t r1 = cell_number(std::floor((p.bottom - bounds.top) / 32.0));
  Span s{std::min(columns - 1, c0), std::min(columns - 1, c1), std::min(rows - 1, r0),
         std::min(rows - 1, r1), false};
  s.entered = !(c1 < s.c0 || r1 < s.r0);
  return s;
}

// What the grid must answer: every placed label, one by one.
struct Plain {
  Edges bounds;
  std::vector<std::optional<Edges>> boxes;
  std::vector<Span> spans;

  void set(std::size_t row, const Edges& p) {
    boxes[row] = p;
    spans[row] = span_of(bounds, p);
  }
  void set_all(const std::vector<std::optional<Edges>>& all) {
    for (std::size_t j = 0; j < all.size(); ++j) {
      if (all[j]) set(j, *all[j]);
    }
  }

  std::vector<std::pair<std::size_t, double>> overlapping(const Edges& q,
                                                          std::size_t exclude) const {
    std::vector<std::pair<std::size_t, double>> out;
    const Span g = span_of(bounds, q);
    if (!g.entered) return out;
    for (std::size_t j = 0; j < boxes.size(); ++j) {
      if (!boxes[j] || j == exclude) continue;
      const Span& e = spans[j];
      if (!e.entered || e.c1 < g.c0 || g.c1 < e.c0 || e.r1 < g.r0 || g.r1 < e.r0) continue;
      const double a = lp::overlap_area(q, *boxes[j]);
      if (a > 0) out.emplace_back(j, a);
    }
    return out;
  }
};

std::string show(const Edges& e) {
  return "{" + std::to_string(e.left) + ", " + std::to_string(e.top) + ", " +
         std::to_string(e.right) + ", " + std::to_string(e.bottom) + "}";
}

bool same_bits(const Edges& a, const Edges& b) {
  auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  return bits(a.left) == bits(b.left) && bits(a.top) == bits(b.top) &&
         bits(a.right) == bits(b.right) && bits(a.bottom) == bits(b.bottom);
}

// Each route the processor runs, the plain one first.
std::vector<lp::GridLanes> routes() {
  std::vector<lp::GridLanes> out{lp::GridLanes::one};
  for (const lp::GridLanes l : {lp::grid_lanes(true, false), lp::grid_lanes(true, true)}) {
    if (std::find(out.begin(), out.end(), l) == out.end()) out.push_back(l);
  }
  return out;
}

// One grid per route and the plain walk, driven alike; `cells` is what the
// cells hold (staged changes wait for settle), `now` what was last given.
// With keys and classes, each route once more with the labels kept in
// strips as well (LabelGrid::order_by), which `strips_answer` says answer
// every finite query once placed.
class Driven {
 public:
  Driven(std::size_t n, const Edges& bounds, const std::vector<double>& keys = {},
         const std::vector<std::uint8_t>& classes = {}, bool strips_answer = false,
         bool behind = false)
      : now_(n), strips_answer_(strips_answer) {
    plain_.bounds = bounds;
    plain_.boxes.resize(n);
    plain_.spans.resize(n);
    for (const lp::GridLanes l : routes()) grids_.emplace_back(n, bounds, l);
    if (!keys.empty()) {
      for (const lp::GridLanes l : routes()) {
        stripped_.emplace_back(n, bounds, l);
        stripped_.back().order_by(keys, classes);
      }
    }
    if (behind) {
      for (lp::LabelGrid* g : all()) g->defer_cells();
    }
  }

  bool defers() const { return grids_.front().defers(); }
  std::size_t size() const { return now_.size(); }
  const std::optional<Edges>& box(std::size_t row) const { return now_[row]; }

  void place(std::size_t row, const Edges& p) {
    for (lp::LabelGrid& g : grids_) g.place(row, p, now_[row].has_value());
    for (lp::LabelGrid& g : stripped_) g.place(row, p, now_[row].has_value());
    now_[row] = p;
    plain_.set(row, p);
  }
  void stage(std::size_t row, const Edges& p) {
    for (lp::LabelGrid& g : grids_) g.stage(row, p, now_[row]);
    for (lp::LabelGrid& g : stripped_) g.stage(row, p, now_[row]);
    now_[row] = p;
    if (!defers()) plain_.set(row, p);
  }
  void settle() {
    for (lp::LabelGrid& g : grids_) g.settle();
    for (lp::LabelGrid& g : stripped_) g.settle();
    plain_.set_all(now_);
  }
  // The same in `parts` uneven parts of the cells with staged changes, each
  // on a thread of its own, as a crew settles them.
  void settle_in_parts(std::size_t parts) {
    for (lp::LabelGrid* each : all()) {
      lp::LabelGrid& g = *each;
      const std::size_t n = g.dirty_cells();
      std::vector<std::thread> threads;
      std::size_t first = 0;
      for (std::size_t k = 1; k <= parts; ++k) {
        const std::size_t last = k == parts ? n : n * k * k / (parts * parts);
        threads.emplace_back([&g, first, last] { g.settle_cells(first, last); });
        first = last;
      }
      for (std::thread& t : threads) t.join();
      g.settled();
    }
    plain_.set_all(now_);
  }

  // Every route against the plain walk for one query, both searches.
  // `where` and `index` name the check, spelt out only when it fails.
  void check(const Edges& q, std::size_t exclude, const std::string& where,
             std::size_t index) const {
    const auto want = plain_.overlapping(q, exclude);
    std::vector<std::pair<std::size_t, double>> got;
    std::vector<std::pair<std::size_t, Edges>> boxes;
    std::vector<std::size_t> runs;
    for (const lp::LabelGrid& g : grids_) {
      auto at = [&] {
        return where + " " + std::to_string(index) + " lanes " +
               std::to_string(static_cast<int>(g.lanes())) + " query " + show(q) + " excluding " +
               std::to_string(exclude);
      };
      g.overlapping_into(q, exclude, got, runs);
      ASSERT_EQ(got.size(), want.size()) << at();
      for (std::size_t k = 0; k < want.size(); ++k) {
        ASSERT_EQ(got[k].first, want[k].first) << at() << " item " << k;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(got[k].second),
                  std::bit_cast<std::uint64_t>(want[k].second))
            << at() << " item " << k;
      }
      g.overlapping_boxes(q, exclude, boxes, runs);
      ASSERT_EQ(boxes.size(), want.size()) << at();
      for (std::size_t k = 0; k < want.size(); ++k) {
        ASSERT_EQ(boxes[k].first, want[k].first) << at() << " item " << k;
        const Edges& held = *plain_.boxes[want[k].first];
        const Edges& b = boxes[k].second;
        ASSERT_TRUE(same_bits(b, held))
            << at() << " item " << k << " box " << show(b) << " held " << show(held);
      }
    }
    // The strips, where they answer: each label with its place (the
    // grid's own searches give the same); the cells' searches elsewhere.
    std::vector<std::uint64_t> placed;
    for (const lp::LabelGrid& g : stripped_) {
      const std::string at = where + " " + std::to_string(index) + " strips, lanes " +
                             std::to_string(static_cast<int>(g.lanes())) + " query " + show(q) +
                             " excluding " + std::to_string(exclude);
      const bool answers = g.strips_overlapping(q, exclude, placed, runs);
      ASSERT_EQ(answers, g.strips_answer(q)) << at;
      if (strips_answer_ && std::isfinite(q.left) && std::isfinite(q.top) &&
          std::isfinite(q.right) && std::isfinite(q.bottom)) {
        ASSERT_TRUE(answers) << at;
      }
      if (!answers) {
        g.overlapping_boxes(q, exclude, boxes, runs);
        ASSERT_EQ(boxes.size(), want.size()) << at;
        for (std::size_t k = 0; k < want.size(); ++k) {
          ASSERT_EQ(boxes[k].first, want[k].first) << at << " item " << k;
          ASSERT_TRUE(same_bits(boxes[k].second, *plain_.boxes[want[k].first])) << at;
        }
        continue;
      }
      ASSERT_EQ(placed.size(), want.size()) << at;
      for (std::size_t k = 0; k < want.size(); ++k) {
        ASSERT_EQ(placed[k] >> 32, want[k].first) << at << " item " << k;
        const Edges b = g.strips().box(static_cast<std::uint32_t>(placed[k]));
        const Edges& held = *plain_.boxes[want[k].first];
        ASSERT_TRUE(same_bits(b, held))
            << at << " item " << k << " box " << show(b) << " held " << show(held);
      }
    }
  }

  // Queries at every placed label's own box (excluding it, as a pick asks),
  // `extra` random ones, and those `also` gives.
  void check_all(std::mt19937_64& rng, std::size_t extra, const std::string& where,
                 const std::vector<Edges>& also = {}) const {
    for (std::size_t j = 0; j < now_.size(); ++j) {
      if (now_[j]) check(*now_[j], j, where + ", own box of", j);
      if (::testing::Test::HasFatalFailure()) return;
    }
    const Edges& b = plain_.bounds;
    std::uniform_real_distribution<double> x(b.left - 40, b.right + 40);
    std::uniform_real_distribution<double> y(b.top - 40, b.bottom + 40);
    std::uniform_real_distribution<double> size(0, 120);
    std::uniform_int_distribution<std::size_t> who(0, now_.size() + 2);
    for (std::size_t k = 0; k < extra; ++k) {
      const double l = x(rng);
      const double t = y(rng);
      check({l, t, l + size(rng), t + size(rng) * 0.5}, who(rng), where + ", random", k);
      if (::testing::Test::HasFatalFailure()) return;
    }
    for (std::size_t k = 0; k < also.size(); ++k) {
      check(also[k], std::numeric_limits<std::size_t>::max(), where + ", given", k);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }

 private:
  std::vector<std::optional<Edges>> now_;
  bool strips_answer_ = false;
  Plain plain_;
  std::vector<lp::LabelGrid> grids_;
  std::vector<lp::LabelGrid> stripped_;

  std::vector<lp::LabelGrid*> all() {
    std::vector<lp::LabelGrid*> out;
    for (lp::LabelGrid& g : grids_) out.push_back(&g);
    for (lp::LabelGrid& g : stripped_) out.push_back(&g);
    return out;
  }
};

// A padded label box near (cx, cy): label-sized, sometimes on whole cells.
Edges label_box(std::mt19937_64& rng, double cx, double cy, double spread) {
  std::uniform_real_distribution<double> jitter(-spread, spread);
  std::uniform_real_distribution<double> w(4, 90);
  std::uniform_real_distribution<double> h(4, 30);
  std::uniform_int_distribution<int> kind(0, 9);
  double l = cx + jitter(rng);
  double t = cy + jitter(rng);
  double width = w(rng);
  double height = h(rng);
  switch (kind(rng)) {
    case 0:  // edges on cell edges
      l = std::round(l / 32) * 32;
      t = std::round(t / 32) * 32;
      width = 32 * std::ceil(width / 32);
      break;
    case 1:  // no width or no height
      if (width > 40)
        width = 0;
      else
        height = 0;
      break;
    default:
      break;
  }
  return {l, t, l + width, t + height};
}

// The queries that touch, meet on an edge or a corner, or sit exactly on
// the cells' edges of a given box.
std::vector<Edges> touching(const Edges& e) {
  const double w = e.right - e.left;
  const double h = e.bottom - e.top;
  return {{e.right, e.top, e.right + 10, e.bottom},
          {e.left - 10, e.top, e.left, e.bottom},
          {e.left, e.bottom, e.right, e.bottom + 5},
          {e.left, e.top - 5, e.right, e.top},
          {e.right, e.bottom, e.right + 3, e.bottom + 3},
          {e.left + w * 0.5, e.top + h * 0.5, e.left + w * 0.5, e.bottom},
          {std::floor(e.left / 32) * 32, std::floor(e.top / 32) * 32,
           std::floor(e.left / 32) * 32 + 32, std::floor(e.top / 32) * 32 + 32}};
}

struct Scene {
  const char* name;
  Edges bounds;
  std::size_t labels;
  // Where the labels crowd: their centres within `spread` of a few points.
  double spread;
};

// With `behind`, the grids leave their cells as they are until the first
// search, which comes only after every label has been placed and most moved.
void run_scene(const Scene& s, std::uint64_t seed, bool behind = false) {
  std::mt19937_64 rng(seed);
  const double w = s.bounds.right - s.bounds.left;
  const double h = s.bounds.bottom - s.bounds.top;
  std::uniform_real_distribution<double> fx(0, 1);
  std::vector<std::pair<double, double>> centres;
  for (int k = 0; k < 3; ++k) {
    centres.emplace_back(s.bounds.left + fx(rng) * w, s.bounds.top + fx(rng) * h);
  }
  // The strips' keys near where each label's boxes fall (some on one key,
  // as labels share an anchor), and a few classes, some labels of each
  // crowd in each.
  std::vector<double> keys(s.labels);
  std::vector<std::uint8_t> classes(s.labels);
  std::uniform_real_distribution<double> off(-s.spread, s.spread);
  for (std::size_t j = 0; j < s.labels; ++j) {
    keys[j] = j % 4 == 1 ? keys[j - 1] : centres[j % centres.size()].first + off(rng);
    classes[j] = static_cast<std::uint8_t>(j % 5 == 0 ? 7 : j % 2);
  }
  Driven d(s.labels, s.bounds, keys, classes, true, behind);
  auto somewhere = [&](std::size_t j) {
    const auto& [cx, cy] = centres[j % centres.size()];
    return label_box(rng, cx, cy, s.spread);
  };
  const std::string name = std::string(s.name) + " seed " + std::to_string(seed);

  // Placed one at a time, most of them; every box's edges as queries too.
  std::vector<Edges> given;
  for (std::size_t j = 0; j < s.labels; j += 1 + (j % 7 == 3)) {
    const Edges p = somewhere(j);
    d.place(j, p);
    if (j % 5 == 0) {
      for (const Edges& q : touching(p)) given.push_back(q);
    }
  }
  if (!behind) {
    d.check_all(rng, 300, name + " placed", given);
    if (::testing::Test::HasFatalFailure()) return;
  }

  // Moved at once: a little (mostly within their cells), far, and back.
  std::uniform_real_distribution<double> nudge(-3, 3);
  for (std::size_t j = 0; j < s.labels; j += 3) {
    const std::optional<Edges>& was = d.box(j);
    if (was && j % 2 == 0) {
      const double dx = nudge(rng);
      const double dy = nudge(rng);
      d.place(j, {was->left + dx, was->top + dy, was->right + dx, was->bottom + dy});
    } else {
      d.place(j, somewhere(j));
    }
  }
  d.check_all(rng, 200, name + " moved", behind ? given : std::vector<Edges>{});
  if (::testing::Test::HasFatalFailure()) return;

  // Staged in blocks, as the choices stage them: new labels, labels moved
  // within their cells and out of them; the cells answer as before the
  // block until it is settled.
  for (int block = 0; block < 4; ++block) {
    std::vector<bool> staged(s.labels, false);
    std::uniform_int_distribution<std::size_t> who(0, s.labels - 1);
    for (std::size_t k = 0; k < s.labels / 3; ++k) {
      const std::size_t j = who(rng);
      if (staged[j]) continue;
      staged[j] = true;
      d.stage(j, somewhere(j + static_cast<std::size_t>(block)));
    }
    d.check_all(rng, 100, name + " staged block " + std::to_string(block));
    if (::testing::Test::HasFatalFailure()) return;
    if (block % 2 == 0) {
      d.settle();
    } else {
      d.settle_in_parts(3);
    }
    d.check_all(rng, 100, name + " settled block " + std::to_string(block));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(LabelPlacementGrid, EveryRouteGivesWhatThePlainWalkGives) {
  const std::vector<Scene> scenes = {
      {"spread over a chart", {0, 0, 960, 540}, 400, 300},
      // Three points crowd hundreds of labels into a few cells, more than
      // a search takes in one stretch.
      {"crowded", {0, 0, 960, 540}, 1500, 20},
      {"crowded at cell corners", {-16, -16, 400, 300}, 900, 6},
      // Too many cells for a flat list: the sparse cells, taken in at once.
      {"sparse", {0, 0, 32.0 * 400, 32.0 * 300}, 800, 25},
      {"sparse and spread", {-5000, -5000, 32.0 * 300, 32.0 * 300}, 300, 3000},
      {"one cell", {0, 0, 20, 20}, 300, 15},
      // Far from the origin, where a pixel is a few units in the last place
      // of a coordinate.
      {"far out", {0x1p40, -0x1p38, 0x1p40 + 960, -0x1p38 + 540}, 500, 20},
  };
  for (const Scene& s : scenes) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
      run_scene(s, seed);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(LabelPlacementGrid, CellsLeftBehindUntilTheFirstSearchGiveThePlainResult) {
  // Filled at the first search from each label's latest box, in one pass;
  // placed at once from then on, staged and settled as before.
  const std::vector<Scene> scenes = {
      {"spread over a chart", {0, 0, 960, 540}, 400, 300},
      {"crowded", {0, 0, 960, 540}, 1500, 20},
      {"crowded at cell corners", {-16, -16, 400, 300}, 900, 6},
      {"sparse", {0, 0, 32.0 * 400, 32.0 * 300}, 800, 25},
      {"one cell", {0, 0, 20, 20}, 300, 15},
      {"far out", {0x1p40, -0x1p38, 0x1p40 + 960, -0x1p38 + 540}, 500, 20},
  };
  for (const Scene& s : scenes) {
    for (std::uint64_t seed : {1u, 2u}) {
      run_scene(s, seed, true);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(LabelPlacementGrid, BoxesThatAreNotFiniteAnswerAsThePlainWalk) {
  std::mt19937_64 rng(7);
  const Edges bounds{0, 0, 640, 480};
  const std::vector<Edges> odd = {
      {kNan, 10, 50, 30},    {10, kNan, 50, 30},       {10, 10, kNan, 30},
      {10, 10, 50, kNan},    {kNan, kNan, kNan, kNan}, {-kInf, 10, 50, 30},
      {10, -kInf, 50, kInf}, {10, 10, kInf, 30},       {-kInf, -kInf, kInf, kInf},
      {100, 100, 90, 120},   {-0.0, -0.0, 0.0, 0.0},   {-50, -50, -10, -10},
      {700, 500, 800, 600},  {kInf, 10, kInf, 30},     {1e300, 1e300, 1e301, 1e301},
  };
  std::vector<double> keys;
  std::vector<std::uint8_t> classes;
  for (std::size_t j = 0; j < 160; ++j) {
    keys.push_back(40 + static_cast<double>(j % 7));
    classes.push_back(static_cast<std::uint8_t>(j % 3));
  }
  for (bool staged : {false, true}) {
    Driven d(160, bounds, keys, classes);
    for (std::size_t j = 0; j < d.size(); ++j) {
      const Edges p = j % 3 == 0 ? odd[(j / 3) % odd.size()] : label_box(rng, 40, 40, 30);
      if (staged) {
        d.stage(j, p);
      } else {
        d.place(j, p);
      }
    }
    if (staged) d.settle();
    std::vector<Edges> queries = odd;
    for (const Edges& e : odd) {
      for (const Edges& q : touching(e)) queries.push_back(q);
    }
    d.check_all(rng, 200, staged ? "staged" : "placed", queries);
    if (HasFatalFailure()) return;
    // And moved from not finite to finite and back.
    for (std::size_t j = 0; j < d.size(); j += 2) {
      d.place(j, j % 4 == 0 ? label_box(rng, 40, 40, 30) : odd[j % odd.size()]);
    }
    d.check_all(rng, 200, staged ? "staged, moved" : "placed, moved", queries);
    if (HasFatalFailure()) return;
  }
}

// A pick's gathering from the strips (LabelStrips::gather), in every lane
// width the processor runs: the labels it finds, put in label order, are
// those the plain walk finds (the others than the excluded one whose box
// meets the query with a positive width and area), and beside them it
// lists, in the order it finds them, each found label that bears a mark
// asked for and meets the query's columns with a positive width: that
// width (the lesser right edge less the greater left one), its top and its
// bottom, bit for bit. Labels in pairs on one key, boxes 22 px wide a
// quarter pixel apart that meet exactly edge to edge, rows of like tops,
// boxes of no width, labels never set, queries on a box's own edges, and
// the same far out, where a quarter pixel is a few units in the last place.
TEST(LabelPlacementGrid, StripsGatherWhatTheyFindAndListTheMarkedAcrossTheColumns) {
  auto lesser = [](double a, double b) { return b < a ? b : a; };
  auto greater = [](double a, double b) { return a < b ? b : a; };
  struct Crowd {
    const char* name;
    double origin;
    double step;
    std::size_t labels;
  };
  for (const Crowd& c : {Crowd{"edge to edge", 40, 0.25, 700}, Crowd{"spread", 40, 3.5, 300},
                         Crowd{"far out", 0x1p46, 0.25, 700}}) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
      std::mt19937_64 rng(seed);
      std::uniform_int_distribution<int> mark(0, 7);
      std::uniform_int_distribution<int> row(0, 3);
      std::uniform_int_distribution<int> odd(0, 11);
      const std::size_t n = c.labels;
      std::vector<double> keys(n);
      std::vector<std::uint8_t> classes(n);
      std::vector<std::uint8_t> marks(n);
      for (std::size_t j = 0; j < n; ++j) {
        keys[j] = c.origin + c.step * static_cast<double>(j / 2);
        classes[j] = static_cast<std::uint8_t>(j % 3 * 2 + j % 2);
        marks[j] = static_cast<std::uint8_t>(mark(rng));
      }
      lp::LabelStrips strips(keys, classes, marks);
      ASSERT_TRUE(strips.usable()) << c.name;
      std::vector<std::optional<Edges>> boxes(n);
      const double tops[] = {100, 104, 114, 160};
      for (std::size_t j = 0; j < n; ++j) {
        const int kind = odd(rng);
        if (kind == 0) continue;  // never set
        const double top = tops[row(rng)];
        const double width = kind == 1 ? 0 : 22;
        const Edges b{keys[j] - 11, top, keys[j] - 11 + width, top + 14};
        strips.set(j, b);
        boxes[j] = b;
      }
      std::vector<Edges> queries;
      std::vector<std::size_t> excluded;
      for (std::size_t j = 0; j < n; j += 3) {
        if (!boxes[j]) continue;
        const Edges& b = *boxes[j];
        // The box itself, a stack of its moves up, and boxes on its edges.
        queries.push_back(b);
        queries.push_back({b.left, b.top - 24, b.right, b.bottom});
        queries.push_back({b.right, b.top, b.right + 22, b.bottom});
        queries.push_back({b.left - 22, b.top, b.left, b.bottom});
        queries.push_back({b.left, b.bottom, b.right, b.bottom + 14});
        for (std::size_t k = 0; k < 5; ++k) excluded.push_back(k == 0 || k == 1 ? j : n + 1);
      }
      lp::StripGather found;
      // Both kinds met: labels listed, and labels found but not listed.
      std::size_t found_in_all = 0;
      std::size_t listed_in_all = 0;
      for (const lp::GridLanes lanes : routes()) {
        for (std::size_t i = 0; i < queries.size(); ++i) {
          const Edges& q = queries[i];
          const std::size_t exclude = excluded[i];
          const std::uint8_t wanted = static_cast<std::uint8_t>(1u << (i % 3)) |
                                      static_cast<std::uint8_t>(i % 7 == 0 ? 6 : 0);
          const std::string at = std::string(c.name) + " seed " + std::to_string(seed) + " lanes " +
                                 std::to_string(static_cast<int>(lanes)) + " query " +
                                 std::to_string(i) + " " + show(q);
          // The plain walk.
          std::vector<std::size_t> want;
          for (std::size_t j = 0; j < n; ++j) {
            if (!boxes[j] || j == exclude) continue;
            const Edges& b = *boxes[j];
            const double w = lesser(q.right, b.right) - greater(q.left, b.left);
            const double h = lesser(q.bottom, b.bottom) - greater(q.top, b.top);
            if (w > 0 && w * h > 0) want.push_back(j);
          }
          found.marks = wanted;
          strips.gather(q, exclude, lanes, found);
          std::vector<std::uint64_t> ordered;
          std::vector<std::size_t> runs;
          strips.in_order(found, ordered, runs);
          ASSERT_EQ(ordered.size(), want.size()) << at;
          std::vector<std::size_t> id_at(n, n);
          for (std::size_t k = 0; k < want.size(); ++k) {
            ASSERT_EQ(ordered[k] >> 32, want[k]) << at << " item " << k;
            ASSERT_TRUE(
                same_bits(strips.box(static_cast<std::uint32_t>(ordered[k])), *boxes[want[k]]))
                << at << " item " << k;
            id_at[static_cast<std::uint32_t>(ordered[k])] = want[k];
          }
          // What overlapping() gives is the same.
          std::vector<std::uint64_t> overlapping;
          strips.overlapping(q, exclude, lanes, overlapping, runs);
          ASSERT_EQ(overlapping, ordered) << at;
          // The marked ones across the columns, in the order found.
          ASSERT_EQ(found.bounds.front(), 0u) << at;
          ASSERT_EQ(found.bounds.back(), want.size()) << at;
          std::size_t listed = 0;
          for (std::size_t k = 0; k < found.bounds.back(); ++k) {
            const std::uint32_t place = found.places[k];
            ASSERT_LT(id_at[place], n) << at << " place " << place;
            const Edges b = strips.box(place);
            const double w = lesser(q.right, b.right) - greater(q.left, b.left);
            if (!(w > 0) || (marks[id_at[place]] & wanted) == 0) continue;
            ASSERT_LT(listed, found.count) << at;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(found.width[listed]),
                      std::bit_cast<std::uint64_t>(w))
                << at << " listed " << listed;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(found.top[listed]),
                      std::bit_cast<std::uint64_t>(b.top))
                << at << " listed " << listed;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(found.bottom[listed]),
                      std::bit_cast<std::uint64_t>(b.bottom))
                << at << " listed " << listed;
            ++listed;
          }
          ASSERT_EQ(found.count, listed) << at;
          found_in_all += want.size();
          listed_in_all += listed;
        }
      }
      EXPECT_GT(listed_in_all, 0u) << c.name;
      EXPECT_LT(listed_in_all, found_in_all) << c.name;
    }
  }
}

// The pairs' rows (LabelPairs), in every lane width the processor runs:
// each placed label, swept by ascending index, is given the later placed
// labels below `before` whose box meets its own with a positive area, by
// ascending index, with overlap_area's area bit for bit, each pair once
// however many rows both span. Crowds of label boxes (edges on whole
// pixels, no width, no height, touching edge to edge), boxes so small that
// a positive width and height give no area, boxes far out, and boxes
// turned inside out among the others.
TEST(LabelPlacementGrid, PairsRowsGiveEachLaterOverlapOnceWithItsArea) {
  struct Crowd {
    const char* name;
    std::vector<Edges> boxes;
  };
  std::mt19937_64 rng(11);
  auto crowd = [&](std::size_t n, double x0, double spread) {
    std::vector<Edges> out;
    for (std::size_t j = 0; j < n; ++j) {
      out.push_back(label_box(rng, x0 + static_cast<double>(j) * 0.5, 60, spread));
    }
    return out;
  };
  std::vector<Edges> tiny;
  for (std::size_t j = 0; j < 64; ++j) {
    // Widths and heights of 2^-540: positive, their product no number.
    const double d = static_cast<double>(j % 5) * 0x1p-541;
    tiny.push_back({d, d, d + 0x1p-540, d + 0x1p-540});
  }
  std::vector<Edges> edge_to_edge;
  for (std::size_t j = 0; j < 90; ++j) {
    const double l = static_cast<double>(j / 2) * 22;
    edge_to_edge.push_back({l, static_cast<double>(j % 3) * 8, l + 22, 40});
  }
  std::vector<Edges> inside_out;
  for (std::size_t j = 0; j < 200; ++j) {
    // Every other box turned inside out within one row, its left edge past
    // its right and its top below its bottom: against a box beside it,
    // each edge passes the other's, yet the width and the height are both
    // negative, and so their product is positive.
    const double x = static_cast<double>(j / 2) * 6;
    inside_out.push_back(j % 2 == 0 ? Edges{x, 20, x + 22, 34} : Edges{x + 20, 30, x + 2, 26});
  }
  const Crowd crowds[] = {
      {"crowded", crowd(700, 0, 30)},
      {"spread across rows", crowd(400, 0, 120)},
      {"too small for an area", tiny},
      {"edge to edge", edge_to_edge},
      {"far out", crowd(300, 0x1p40, 30)},
      {"inside out", inside_out},
  };
  for (const Crowd& c : crowds) {
    const std::size_t n = c.boxes.size();
    std::vector<std::uint8_t> placed(n);
    for (std::size_t j = 0; j < n; ++j) placed[j] = j % 7 != 3;
    std::size_t met = 0;
    for (lp::GridLanes lanes : {lp::GridLanes::one, lp::GridLanes::four, lp::GridLanes::eight}) {
      lp::LabelPairs pairs;
      ASSERT_TRUE(pairs.build(c.boxes, placed, lanes)) << c.name;
      std::vector<std::pair<std::size_t, double>> out;
      std::vector<std::size_t> runs;
      for (std::size_t i = 0; i < n; ++i) {
        if (!placed[i]) continue;
        const std::size_t before = std::min(n, i + 1 + (i * 37) % 260);
        pairs.later(i, before, out, runs);
        std::vector<std::pair<std::size_t, double>> expected;
        for (std::size_t j = i + 1; j < before; ++j) {
          const double a = lp::overlap_area(c.boxes[i], c.boxes[j]);
          if (placed[j] && a > 0) expected.emplace_back(j, a);
        }
        ASSERT_EQ(out.size(), expected.size()) << c.name << ", label " << i;
        for (std::size_t k = 0; k < out.size(); ++k) {
          EXPECT_EQ(out[k].first, expected[k].first) << c.name << ", label " << i;
          EXPECT_EQ(std::bit_cast<std::uint64_t>(out[k].second),
                    std::bit_cast<std::uint64_t>(expected[k].second))
              << c.name << ", label " << i << " with " << out[k].first;
        }
        met += expected.size();
      }
    }
    if (c.boxes.front().right - c.boxes.front().left > 1) {
      EXPECT_GT(met, 0u) << c.name;
    }
  }
}

TEST(LabelPlacementGrid, RoutesAreThoseAskedForWithinWhatTheProcessorRuns) {
  const Edges bounds{0, 0, 100, 100};
  EXPECT_EQ(lp::LabelGrid(1, bounds, lp::GridLanes::one).lanes(), lp::GridLanes::one);
  EXPECT_EQ(lp::grid_lanes(false, true), lp::GridLanes::one);
  const lp::GridLanes widest = lp::grid_lanes(true, true);
  EXPECT_EQ(lp::LabelGrid(1, bounds, lp::GridLanes::eight).lanes(), widest);
  EXPECT_NE(lp::grid_lanes(true, false), lp::GridLanes::eight);
#if defined(__x86_64__)
  EXPECT_EQ(widest == lp::GridLanes::eight, __builtin_cpu_supports("avx512f") != 0);
#endif
}

}  // namespace label_placement_grid_test
