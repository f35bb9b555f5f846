/*
 * Pins the tuning values of the label placement presets and the rules that weigh a label against
 * what it meets. A preset holds settings for two roles, and some presets are built per
 * orientation, so the tests compare the vertical and horizontal variants field by field. The
 * remaining tests check a table of numbers for role0 and the results of interaction(), which takes
 * the preset, two kinds and a flag telling obstacles from labels.
 */
#include <gtest/gtest.h>

#include <vector>

#include "plv_pptx_engine/label_placement/placement.h"

namespace lp = plv_pptx_engine::label_placement;

namespace label_placement_presets_test {

// Field-by-field equality of everything but the angle lists and the
// alignment weights.
void expect_same_except_angles_and_alignment(const lp::RoleConfig& a, const lp::RoleConfig& b) {
  EXPECT_EQ(a.candidates.ring_radii, b.candidates.ring_radii);
  EXPECT_EQ(a.candidates.local_radii, b.candidates.local_radii);
  EXPECT_EQ(a.candidates.far_radii, b.candidates.far_radii);
  // The far angles are compared here too, so turning the bars may change the ring and local lists
  // but not this one.
  EXPECT_EQ(a.candidates.far_angles, b.candidates.far_angles);
  EXPECT_EQ(a.candidates.keep, b.candidates.keep);
  EXPECT_EQ(a.candidates.max_dx, b.candidates.max_dx);
  EXPECT_EQ(a.candidates.mode, b.candidates.mode);
  EXPECT_EQ(a.home_cost, b.home_cost);
  EXPECT_EQ(a.inside_base, b.inside_base);
  EXPECT_EQ(a.overlap_weight, b.overlap_weight);
  EXPECT_EQ(a.bounds_linear, b.bounds_linear);
  EXPECT_EQ(a.fixed, b.fixed);
}


TEST(LabelPlacementPresets, HorizontalStackedBarsSwapAlignmentAndAngles) {
  const lp::Preset v = lp::Preset::stacked_bar(false);
  const lp::Preset h = lp::Preset::stacked_bar(true);
  expect_same_except_angles_and_alignment(v.role0, h.role0);
  expect_same_except_angles_and_alignment(v.role1, h.role1);
  // The swap crosses the axes: the x weight of vertical bars must equal the y weight of horizontal
  // ones.
  EXPECT_EQ(v.role0.inside_align_x, h.role0.inside_align_y);
  EXPECT_EQ(v.role0.outside_align_x, h.role0.outside_align_y);
  EXPECT_EQ(v.role1.outside_align_x, h.role1.outside_align_y);
  // The order is part of the check, as vectors compare element by element: 0 comes first, then
  // pairs mirrored about it, such as 15 and 345, and 180 last.
  EXPECT_EQ(h.role0.candidates.ring_angles,
            (std::vector<double>{0, 15, 345, 30, 330, 45, 315, 60, 300, 90, 270, 180}));
  EXPECT_EQ(h.role0.candidates.local_angles, h.role0.candidates.ring_angles);
  EXPECT_EQ(v.role1.candidates.ring_angles, std::vector<double>{90});
  EXPECT_EQ(h.role1.candidates.ring_angles, std::vector<double>{0});
  EXPECT_EQ(v.role0.candidates.far_angles.size(), 14u);
}

TEST(LabelPlacementPresets, HorizontalAreaDiffers) {
  const lp::Preset v = lp::Preset::area(false);
  const lp::Preset h = lp::Preset::area(true);
  // The travel limits trade places with the orientation, 64 by 8 against 8 by 64.
  EXPECT_EQ(v.role0.candidates.max_dx, 64);
  EXPECT_EQ(v.role0.candidates.max_dy, 8);
  EXPECT_EQ(h.role0.candidates.max_dx, 8);
  EXPECT_EQ(h.role0.candidates.max_dy, 64);
  EXPECT_TRUE(v.role0.candidates.horizontal_only);
  EXPECT_FALSE(h.role0.candidates.horizontal_only);
  // Role1 is not a mirrored copy: both the number of candidates kept and the home cost change with
  // the orientation, so an edit to one variant does not carry over to the other.
  EXPECT_EQ(v.role1.candidates.keep, 8u);
  EXPECT_EQ(h.role1.candidates.keep, 40u);
  EXPECT_EQ(v.role1.home_cost, -100000);
  EXPECT_EQ(h.role1.home_cost, 40);
  EXPECT_EQ(v.role0.inside_align_y, h.role0.inside_align_x);
  EXPECT_EQ(v.role1.candidates.ring_radii, v.role0.candidates.ring_radii);
  EXPECT_EQ(h.role1.candidates.far_angles, (std::vector<double>{90, 270}));
  EXPECT_EQ(v.label_label.weight, 1.2);
}

TEST(LabelPlacementPresets, TableSpotChecks) {
  // Rows are filled by position, so a new field must go into the same place in every row. The
  // columns from keep onwards describe role0; role1 is checked in the loop with rules shared by
  // the rows.
  struct Case {
    const char* name;
    lp::Preset preset;
    std::size_t keep, attempts, passes;
    double max_dx;
    int mode;
    double overlap_weight, crossing_penalty;
    std::size_t ring_radii_count, ring_angle_count;
  };
  const Case cases[] = {
      {"stacked", lp::Preset::stacked_bar(false), 36, 2, 1, 96, 1, 5000, 0, 8, 15},
      {"clustered", lp::Preset::clustered_bar(), 120, 2, 1, 96, 2, 5000, 0, 10, 12},
      {"pie", lp::Preset::pie(), 96, 3, 3, 4000, 4, 5000, 0, 7, 18},
      {"area", lp::Preset::area(false), 40, 3, 2, 64, 1, 4800, 1400, 18, 6},
      {"line", lp::Preset::line(), 32, 3, 1, 72, 0, 7000, 22000, 6, 12},
      {"scatter", lp::Preset::scatter(), 72, 4, 3, 180, 0, 16000, 32000, 8, 14},
  };
  for (const Case& c : cases) {
    const lp::RoleConfig& r = c.preset.role0;
    EXPECT_EQ(r.candidates.keep, c.keep) << c.name;
    EXPECT_EQ(r.candidates.attempts, c.attempts) << c.name;
    EXPECT_EQ(r.candidates.passes, c.passes) << c.name;
    EXPECT_EQ(r.candidates.max_dx, c.max_dx) << c.name;
    EXPECT_EQ(r.candidates.mode, c.mode) << c.name;
    EXPECT_EQ(r.overlap_weight, c.overlap_weight) << c.name;
    EXPECT_EQ(r.crossing_penalty, c.crossing_penalty) << c.name;
    EXPECT_EQ(r.candidates.ring_radii.size(), c.ring_radii_count) << c.name;
    EXPECT_EQ(r.candidates.ring_angles.size(), c.ring_angle_count) << c.name;
    EXPECT_EQ(c.preset.role1.priority, 100) << c.name;
    // Role1 is fixed in every row but the clustered one. The name is wrapped in std::string so
    // that the text is compared and not the pointers.
    EXPECT_EQ(c.preset.role1.fixed, std::string(c.name) != "clustered") << c.name;
  }
  const lp::Preset clustered = lp::Preset::clustered_bar();
  // As clustered role1 is not fixed, its own search settings are pinned here; its max_dx is 24,
  // against 96 for role0.
  EXPECT_EQ(clustered.role1.candidates.mode, 3);
  EXPECT_EQ(clustered.role1.vertical_inset, 3);
  EXPECT_EQ(clustered.role1.candidates.max_dx, 24);
}

TEST(LabelPlacementPresets, Interactions) {
  const lp::Preset line = lp::Preset::line();
  // Markers are dropped for line data labels, line samples are soft.
  const lp::Interaction marker = lp::interaction(line, 0, 2, true);
  EXPECT_TRUE(marker.ignore);
  EXPECT_FALSE(marker.hard);
  const lp::Interaction sample = lp::interaction(line, 0, 3, true);
  EXPECT_EQ(sample.weight, 0.18);
  EXPECT_FALSE(sample.hard);
  // Kinds of 6 and more count as line samples for obstacles only.
  EXPECT_EQ(lp::interaction(line, 0, 7, true).weight, 0.18);
  // The same kind 7 gives 0.18 as an obstacle but the neutral 1 as a label, so the flag has to be
  // right for high kinds.
  EXPECT_EQ(lp::interaction(line, 0, 7, false).weight, 1);
  const lp::Preset scatter = lp::Preset::scatter();
  // Scatter weights depend on both kinds: kind 0 against obstacle 2 gives 2, while kind 1 against
  // the same obstacle falls back to 1 in the loop below.
  EXPECT_EQ(lp::interaction(scatter, 0, 0, false).weight, 1.5);
  EXPECT_EQ(lp::interaction(scatter, 0, 2, true).weight, 2);
  EXPECT_EQ(lp::interaction(scatter, 1, 0, true).weight, 1.25);
  EXPECT_EQ(lp::interaction(scatter, 1, 1, true).weight, 1.5);
  // Everything else is neutral: weight 1, hard.
  for (auto [k, j] : {std::pair{1, 2}, std::pair{0, 5}, std::pair{4, 0}}) {
    const lp::Interaction n = lp::interaction(scatter, static_cast<std::uint8_t>(k),
                                              static_cast<std::uint8_t>(j), true);
    EXPECT_EQ(n.weight, 1);
    EXPECT_TRUE(n.hard);
    EXPECT_FALSE(n.ignore);
  }
}

}  // namespace label_placement_presets_test
