// The tuning tables of the placement engine, one family per chart kind.
#include <cstddef>
#include <optional>
#include <vector>

#include "plv_pptx_engine/label_placement/placement.h"

namespace plv_pptx_engine::label_placement {

namespace {

// Columns of the tables below.
enum Col : std::size_t { kStacked, kStackedH, kClustered, kPie, kArea, kAreaH, kLine, kScatter };

// Has to equal the number of enumerators in Col, because every row below is sized by it and
// from_table indexes with the enumerator. A new chart kind needs its enumerator, a larger kCols
// and one more value in each row; a row left short would compile and read as 0 or false in the
// last column.
constexpr std::size_t kCols = 8;
using Row = double[kCols];

// Counts from one bound to the other with the upper bound included: steps(0, 330, 30) gives the 12
// values 0, 30, ... 330. The callers stop one step before 360, which would repeat the direction of
// 0. The step must be positive, or the loop does not end.
std::vector<double> steps(double from, double to, double by) {
  std::vector<double> out;
  for (double v = from; v <= to; v += by) out.push_back(v);
  return out;
}

// Both tables fill this struct by position, so the member order is the contract: the row names in
// the tables are comments that the compiler does not check. Inserting or swapping a member means
// moving the matching row in both kRole0 and kRole1. Whole-number settings are kept as double
// here, which lets nearly all rows share one type, and are cast in from_table.
struct RoleTable {
  bool has_max_dy[kCols];
  Row max_dy, keep, max_dx, attempts, passes, count_limit, area_limit;
  bool horizontal_only[kCols];
  Row mode, priority, home_cost, near_reward, inside_base, outside_base, inside_dist,
      inside_align_x, inside_align_y, outside_dist, outside_align_x, outside_align_y,
      overlap_weight, margin, vertical_inset, inside_segment, outside_segment, bounds_linear,
      bounds_square, dist_square, home_crossing, home_overhang, home_contained, crossing_penalty,
      inside_reward, tolerance;
  bool fixed[kCols];
};

// clang-format off
constexpr RoleTable kRole0 = {
  /* has_max_dy */ {false, false, false, false, true, true, false, false},
  /* max_dy */ {0, 0, 0, 0, 8, 64, 0, 0},
  /* keep */ {36, 36, 120, 96, 40, 40, 32, 72},
  /* max_dx */ {96, 96, 96, 4000, 64, 8, 72, 180},
  /* attempts */ {2, 2, 2, 3, 3, 3, 3, 4},
  /* passes */ {1, 1, 1, 3, 2, 2, 1, 3},
  /* obstacle_count_limit */ {0, 0, 0, 1, 0, 0, 0, 0},
  /* obstacle_area_limit */ {6, 6, 6, 12, 4, 4, 6, 6},
  /* horizontal_only */ {false, false, false, false, true, false, false, false},
  /* mode */ {1, 1, 2, 4, 1, 1, 0, 0},
  /* priority */ {10, 10, 10, 10, 10, 10, 10, 10},
  /* home_cost */ {0, 0, 0, 0, 40, 40, 120, 20},
  /* near_reward */ {1000, 1000, 1000, 0, 80, 80, 1100, 0},
  /* inside_base */ {120, 120, 120, 0, 40, 40, 260, 90},
  /* outside_base */ {220, 220, 220, 220, 300, 300, 140, 40},
  /* inside_dist */ {5, 5, 5, 3, 16, 16, 8, 10},
  /* inside_align_x */ {2000, 4000, 2000, 0, 80, 4200, 60, 0},
  /* inside_align_y */ {4000, 2000, 4000, 0, 4200, 80, 120, 0},
  /* outside_dist */ {50, 50, 50, 1, 70, 70, 4, 2.2},
  /* outside_align_x */ {27, 80, 27, 0, 160, 220, 70, 0},
  /* outside_align_y */ {80, 27, 80, 0, 220, 160, 200, 8},
  /* overlap_weight */ {5000, 5000, 5000, 5000, 4800, 4800, 7000, 16000},
  /* margin */ {0, 0, 0, 0, 1, 1, 0, 4},
  /* vertical_inset */ {0, 0, 0, 0, 0, 0, 0, 0},
  /* inside_segment */ {0, 0, 0, 0, 300, 300, 0, 0},
  /* outside_segment */ {0, 0, 0, 0, 720, 720, 0, 0},
  /* bounds_linear */ {160, 160, 1200, 400, 14000, 14000, 5000, 7000},
  /* bounds_square */ {4, 4, 120, 8, 900, 900, 600, 800},
  /* dist_square */ {0, 0, 0, 0, 0.35, 0.35, 2.4, 0.7},
  /* home_crossing */ {280, 280, 280, 280, 280, 280, 320, 8000},
  /* home_overhang */ {70, 70, 70, 70, 55, 55, 80, 160},
  /* home_contained */ {26, 26, 26, 26, 140, 140, 0, 360},
  /* crossing_penalty */ {0, 0, 0, 0, 1400, 1400, 22000, 32000},
  /* inside_reward */ {0, 0, 0, 0, 2800, 2800, 0, 900},
  /* tolerance */ {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5},
  /* fixed */ {false, false, false, false, false, false, false, false},
};

// Here attempts and passes are 1 in every column and fixed is true in every column but kClustered.
// That column is also the only one with a non-zero overlap_weight and vertical_inset, and the only
// one whose mode is not 0.
constexpr RoleTable kRole1 = {
  /* has_max_dy */ {false, false, false, false, true, true, false, false},
  /* max_dy */ {0, 0, 0, 0, 8, 64, 0, 0},
  /* keep */ {8, 8, 16, 8, 8, 40, 8, 8},
  /* max_dx */ {96, 96, 24, 96, 64, 8, 96, 96},
  /* attempts */ {1, 1, 1, 1, 1, 1, 1, 1},
  /* passes */ {1, 1, 1, 1, 1, 1, 1, 1},
  /* obstacle_count_limit */ {1, 1, 1, 1, 1, 1, 1, 1},
  /* obstacle_area_limit */ {12, 12, 12, 12, 12, 12, 12, 12},
  /* horizontal_only */ {false, false, false, false, true, false, false, false},
  /* mode */ {0, 0, 3, 0, 0, 0, 0, 0},
  /* priority */ {100, 100, 100, 100, 100, 100, 100, 100},
  /* home_cost */ {-100000, -100000, -100000, -100000, -100000, 40, -100000, -100000},
  /* near_reward */ {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000},
  /* inside_base */ {100000, 100000, 100000, 100000, 100000, 100000, 100000, 100000},
  /* outside_base */ {100000, 100000, 100000, 100000, 100000, 100000, 100000, 100000},
  /* inside_dist */ {0, 0, 0, 0, 0, 0, 0, 0},
  /* inside_align_x */ {200, 200, 200, 200, 200, 200, 200, 200},
  /* inside_align_y */ {200, 200, 200, 200, 200, 200, 200, 200},
  /* outside_dist */ {10, 10, 10, 10, 10, 10, 10, 10},
  /* outside_align_x */ {700, 300, 5000, 700, 700, 300, 700, 700},
  /* outside_align_y */ {300, 700, 0, 300, 300, 700, 300, 300},
  /* overlap_weight */ {0, 0, 120, 0, 0, 0, 0, 0},
  /* margin */ {0, 0, 0, 0, 0, 0, 0, 0},
  /* vertical_inset */ {0, 0, 3, 0, 0, 0, 0, 0},
  /* inside_segment */ {20, 20, 20, 20, 20, 20, 20, 20},
  /* outside_segment */ {20, 20, 20, 20, 20, 20, 20, 20},
  /* bounds_linear */ {160, 160, 1600, 160, 14000, 14000, 160, 160},
  /* bounds_square */ {4, 4, 180, 4, 900, 900, 4, 4},
  /* dist_square */ {0, 0, 8, 0, 0.35, 0.35, 0, 0},
  /* home_crossing */ {0, 0, 0, 0, 0, 0, 0, 0},
  /* home_overhang */ {0, 0, 0, 0, 0, 0, 0, 0},
  /* home_contained */ {0, 0, 0, 0, 0, 0, 0, 0},
  /* crossing_penalty */ {0, 0, 0, 0, 0, 0, 0, 0},
  /* inside_reward */ {0, 0, 0, 0, 0, 0, 0, 0},
  /* tolerance */ {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5},
  /* fixed */ {true, true, false, true, true, true, true, true},
};
// clang-format on

RoleConfig from_table(const RoleTable& t, std::size_t c) {
  // Copies one table column into a fresh RoleConfig. The radius and angle lists are not part of
  // the table; build adds them afterwards through role0_lists and role1_lists.
  RoleConfig r;
  Candidates& k = r.candidates;
  // The flag decides whether a limit exists at all. Where it is false, the 0 in the max_dy row is
  // a filler and not a limit of zero, so the member keeps its initial state. Only the two area
  // columns set it, to 8 and 64.
  if (t.has_max_dy[c]) k.max_dy = t.max_dy[c];
  // The table holds doubles, but the entries for keep, attempts, passes and mode are whole and
  // non-negative, so these casts lose nothing. A fraction typed into one of those rows would be
  // cut off without a warning.
  k.keep = static_cast<std::size_t>(t.keep[c]);
  k.max_dx = t.max_dx[c];
  k.attempts = static_cast<std::size_t>(t.attempts[c]);
  k.passes = static_cast<std::size_t>(t.passes[c]);
  k.obstacle_count_limit = t.count_limit[c];
  k.obstacle_area_limit = t.area_limit[c];
  k.horizontal_only = t.horizontal_only[c];
  k.mode = static_cast<std::uint8_t>(t.mode[c]);
  r.priority = t.priority[c];
  r.home_cost = t.home_cost[c];
  r.near_reward = t.near_reward[c];
  r.inside_base = t.inside_base[c];
  r.outside_base = t.outside_base[c];
  r.inside_dist = t.inside_dist[c];
  r.inside_align_x = t.inside_align_x[c];
  r.inside_align_y = t.inside_align_y[c];
  r.outside_dist = t.outside_dist[c];
  r.outside_align_x = t.outside_align_x[c];
  r.outside_align_y = t.outside_align_y[c];
  r.overlap_weight = t.overlap_weight[c];
  r.margin = t.margin[c];
  r.vertical_inset = t.vertical_inset[c];
  r.inside_segment = t.inside_segment[c];
  r.outside_segment = t.outside_segment[c];
  r.bounds_linear = t.bounds_linear[c];
  r.bounds_square = t.bounds_square[c];
  r.dist_square = t.dist_square[c];
  r.home_crossing = t.home_crossing[c];
  r.home_overhang = t.home_overhang[c];
  r.home_contained = t.home_contained[c];
  r.crossing_penalty = t.crossing_penalty[c];
  r.inside_reward = t.inside_reward[c];
  r.tolerance = t.tolerance[c];
  r.fixed = t.fixed[c];
  return r;
}

// Fills the radius and angle lists for the first role. Only the bar and area columns assign far
// lists; kPie, kLine and kScatter leave them as they came in.
void role0_lists(Candidates& k, std::size_t c) {
  // Ordered by growing tilt from the horizontal: 0 and 180 first, then the four directions 15 away
  // from it, and so on up to 90.
  const std::vector<double> stacked_angles = {0,   180, 15,  165, 345, 195, 30, 150,
                                              45,  135, 60,  120, 75,  105, 90};
  // Fans out evenly to both sides of 0, as in 15 and 345 or 30 and 330, and puts the opposite
  // direction, 180, last.
  const std::vector<double> stacked_h_angles = {0, 15, 345, 30, 330, 45, 315, 60, 300, 90, 270, 180};
  const std::vector<double> bar_far_angles = {0,  180, 15,  165, 345, 195, 30,
                                              150, 45, 135, 225, 315, 210, 330};
  const std::vector<double> area_radii = {0,  2,  4,  6,  8,  10, 12, 16, 22,
                                          28, 34, 36, 38, 40, 42, 44, 48, 56};
  const std::vector<double> area_local_radii = {0, 2, 4, 6, 8, 12, 18, 24, 32, 36, 38, 40, 42, 44};
  const std::vector<double> area_far_radii = {24, 36, 38, 40, 42, 44, 48, 56, 64};
  switch (c) {
    case kStacked:
    case kStackedH:
      k.ring_radii = {0, 6, 12, 20, 32, 48, 64, 82};
      k.local_radii = {0, 4, 8, 14, 20, 28};
      k.far_radii = {64, 82, 96};
      k.far_angles = bar_far_angles;
      // Both bar directions share the radii and the far angles set above; only the ring and local
      // angles depend on the direction.
      if (c == kStacked) {
        k.ring_angles = stacked_angles;
        k.local_angles = {0, 180, 15, 165, 345, 195, 30, 150, 45, 135, 60, 120, 90};
      } else {
        k.ring_angles = stacked_h_angles;
        k.local_angles = stacked_h_angles;
      }
      break;
    case kClustered:
      k.ring_radii = {0, 4, 8, 12, 18, 26, 36, 48, 64, 82};
      k.ring_angles = steps(0, 330, 30);
      k.local_radii = {0, 3, 6, 10, 14, 20};
      k.local_angles = steps(0, 330, 30);
      k.far_radii = {64, 82, 96};
      k.far_angles = bar_far_angles;
      break;
    case kPie:
      k.ring_radii = {10, 18, 28, 40, 54, 70, 86};
      // 18 directions, 0 to 340. The local list below is coarser, with 8 directions from 0 to 315.
      // Neither pie radius list contains 0, unlike the local lists of all the other columns.
      k.ring_angles = steps(0, 340, 20);
      k.local_radii = {2, 5, 9};
      k.local_angles = steps(0, 315, 45);
      break;
    case kArea:
    case kAreaH:
      k.ring_radii = area_radii;
      k.local_radii = area_local_radii;
      k.far_radii = area_far_radii;
      // The two directions mirror each other: kArea starts its lists with 0 and 180, kAreaH with
      // 90 and 270. The radii are common to both.
      if (c == kArea) {
        k.ring_angles = {0, 180, 15, 345, 20, 340};
        k.local_angles = {0, 180, 15, 345};
        k.far_angles = {0, 180, 15, 345};
      } else {
        k.ring_angles = {90, 270, 75, 105, 60, 120, 0, 180, 45, 135};
        k.local_angles = {90, 270, 75, 105, 0, 180};
        k.far_angles = {90, 270, 70, 110, 0, 180};
      }
      break;
    case kLine:
      // The ring starts at 16 here, so the zero radius comes only from the local list.
      k.ring_radii = {16, 20, 28, 36, 48, 56};
      k.ring_angles = {90, 270, 75, 105, 60, 120, 45, 135, 315, 225, 0, 180};
      k.local_radii = {0, 8, 16, 22};
      k.local_angles = {90, 270, 75, 105, 45, 135, 315, 225, 0, 180};
      break;
    case kScatter:
      k.ring_radii = {0, 24, 32, 40, 50, 62, 78, 96};
      k.ring_angles = {90, 70, 110, 50, 130, 40, 140, 270, 0, 180, 315, 225, 20, 160};
      k.local_radii = {0, 6, 12, 18, 28, 40};
      k.local_angles = steps(0, 330, 30);
      break;
    // Each enumerator has its own case, so this is reached only by a number outside Col, and the
    // lists then stay unchanged.
    default:
      break;
  }
}

// Starts from a single radius 0 and a single angle 90, then widens or replaces that for particular
// columns. The pie, line, scatter and upright stacked columns keep the starting lists as they are.
void role1_lists(Candidates& k, const Candidates& role0, std::size_t c) {
  k.ring_radii = {0};
  k.local_radii = {0};
  k.ring_angles = {90};
  if (c == kClustered) {
    k.ring_radii = {0, 4, 8, 10, 12, 14, 16, 20};
    k.local_radii = {0, 2, 4, 6, 8, 10};
  }
  // The area columns reuse the radii of the first role, so role0 must already have been through
  // role0_lists; otherwise empty lists would be copied. The far angles are narrowed to the two
  // directions of one axis.
  if (c == kArea || c == kAreaH) {
    k.ring_radii = role0.ring_radii;
    k.local_radii = role0.local_radii;
    k.far_radii = role0.far_radii;
    k.far_angles = c == kArea ? std::vector<double>{0, 180} : std::vector<double>{90, 270};
  }
  if (c == kStackedH) k.ring_angles = {0};
  if (c == kArea) k.ring_angles = {90, 0, 180};
  if (c == kAreaH) k.ring_angles = {0, 90, 270};
  // Has to stay last: it copies the ring angles after the column overrides above. For kAreaH both
  // lists end up as 0, 90, 270; copied any earlier, the local list would still hold the starting
  // angle 90.
  k.local_angles = k.ring_angles;
}

// Assembles the complete preset for one column. role0_lists has to run before role1_lists, which
// reads the first role's radii for the area columns.
Preset build(std::size_t c) {
  Preset p;
  p.role0 = from_table(kRole0, c);
  role0_lists(p.role0.candidates, c);
  p.role1 = from_table(kRole1, c);
  role1_lists(p.role1.candidates, p.role0.candidates, c);
  // These five settings are filled by position with the values common to most columns; the
  // conditions below then overwrite them for area, line and scatter. An override placed above this
  // block would be lost.
  p.label_total = {1.25, false, true};
  p.total_total = {1.5, false, true};
  p.label_marker = {1, false, true};
  p.label_line = {1, false, true};
  p.label_label = {1, false, true};
  if (c == kArea || c == kAreaH) p.label_label = {1.2, false, true};
  if (c == kLine) {
    // The only setting with its second member true and the number 0. For scatter the same setting
    // gets 2 with the flags of the common case, while label_line is the same in both columns.
    p.label_marker = {0, true, false};
    p.label_line = {0.18, false, false};
  }
  if (c == kScatter) {
    p.label_marker = {2, false, true};
    p.label_line = {0.18, false, false};
    p.label_label = {1.5, false, true};
  }
  return p;
}

}  // namespace

// The flag picks between two neighbouring columns. Each factory builds a new Preset by value, so a
// caller may change its copy without touching the tables.
Preset Preset::stacked_bar(bool horizontal) { return build(horizontal ? kStackedH : kStacked); }
Preset Preset::clustered_bar() { return build(kClustered); }
Preset Preset::area(bool horizontal) { return build(horizontal ? kAreaH : kArea); }
Preset Preset::line() { return build(kLine); }
Preset Preset::pie() { return build(kPie); }
Preset Preset::scatter() { return build(kScatter); }

}  // namespace plv_pptx_engine::label_placement
