// The placement entry with its routes made explicit, so that tests can hold
// the routes against each other: worker threads against one thread (and
// crews of different sizes against each other), the neighbour walks along
// ordered anchors and obstacles against the buckets, label overlaps gathered
// once per pick against a grid search per candidate, candidate scores
// shared between picks (a small chart's by attempt variant, a vertical
// stack's once for all its picks) against scores made afresh for each,
// segment sums made for a pick's candidates together against one by one,
// and densities
// once per pick against a grid search per candidate (and from the layout's
// strips along x against from the grid's cells), candidate scores
// shared between picks against scores made afresh for each, segment sums
// made for a pick's candidates together against one by one, and densities
// summed alone against with their pushes (and pair by pair against label by
// label), and the candidates of a pick
// scored only as far as its choice needs against all of them. Every route
// gives the same states bit for bit.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "plv_pptx_engine/label_placement/placement.h"

namespace plv_pptx_engine::label_placement::detail {

struct Routes {
  // Attempts on worker threads, and the steps that treat each label on its
  // own shared out among helper threads.
  bool threads = true;
  // Neighbour walks along ordered lists instead of bucket searches.
  bool sweeps = true;
  // With threads: how many threads one step may use; 0 lets the machine
  // decide (up to 16), and then only crowded charts take helpers. A number
  // takes helpers whatever the chart's size.
  std::size_t workers = 0;
  // The placed labels near a pick's candidates gathered once for all of
  // them, instead of a grid search for each candidate.
  bool gathered = true;
  // Small charts score each label's candidates that do not depend on its
  // current state once per attempt variant, instead of once per pick.
  bool shared = true;
  // The segment overlaps of a pick's candidates summed side by side, segment
  // by segment, instead of candidate by candidate.
  bool batched = true;
  // Labels whose candidates read no preferred angles sum their density
  // alone, without the push those angles come from.
  bool lean = true;
  // Along ordered anchors, the densities summed alone are summed for a few
  // neighbouring labels side by side instead of one label at a time.
  bool lanes = true;
  // Lanes (of densities, of segment sums and of the grid's box tests) in
  // vector registers where the processor has them, instead of one scalar
  // register each.
  bool vectors = true;
  // With vectors: the densities' lanes and the grid's box tests eight in a
  // 512-bit register where the processor has them, instead of four in a
  // 256-bit one.
  bool wide = true;
  // With helpers: the picks of a block count their collisions with the
  // labels placed before the block on the crew, and each is corrected in
  // turn for the labels the block placed before it, instead of asking the
  // layout as it goes.
  bool frozen = true;
  // Rows a block takes; 0 lets the engine decide.
  std::size_t block_rows = 0;
  // With shared: a pick scores its candidates cheapest bound first, only
  // until no candidate left unscored can be chosen.
  bool bounded = true;
  // Along ordered obstacles: a label's segment ids left unlisted where its
  // run holds segments alone, and found by each pick within its own
  // columns, instead of listed once for all its picks.
  bool lazy = true;
  // With frozen: the crew prepares and freezes the next block while the
  // caller chooses this one, against the layout as it stood before this
  // one, instead of between the two blocks.
  bool ahead = true;
  // With gathered: the collisions of a pick's candidates that share their
  // columns counted eight side by side, each gathered label read once for
  // all eight, instead of candidate by candidate.
  bool together = true;
  // With together: candidates whose padded boxes share their rows too
  // counted once, in eight lanes where eight boxes are left, instead of
  // every candidate in lanes of its own.
  bool distinct = true;
  // With lanes: the density term of each pair of labels worked out once and
  // added to both, a group of labels against each later group in turn,
  // instead of once by each label of the pair.
  bool paired = true;
  // Vertical stacks score their home and ring candidates, which depend on
  // the label alone, once before the attempts for all their picks, instead
  // of at every pick.
  bool stacked = true;
  // With gathered: the placed labels near a pick gathered from the labels
  // ordered along x by their anchors, one stretch of each role and band of
  // rows, instead of from the grid's cells.
  bool strips = true;
  // With strips: the fewest labels a chart keeps them for; 0 lets the
  // engine decide.
  std::size_t strip_labels = 0;
  // On a crew of one: the label overlaps of the refinement records and of
  // the attempts' totals summed in one sweep over the placed labels, each
  // pair's area worked out once and added to both, instead of a grid search
  // for each label's box.
  bool mutual = true;
  // With strips: the hard labels across a pick's columns listed in the
  // pass over the strips that finds them, and the near labels put in
  // label order only for a pick that sums their overlaps, instead of
  // every pick's near labels merged into label order, copied into its
  // lists and the hard ones listed again from there.
  bool spanned = true;
  // With gathered, where every attempt's picks run on a crew of one: a
  // vertical stack's pick counts the collisions of all its candidates
  // before any is scored, and sums the bars only of those with the fewest,
  // instead of scoring every candidate first (the stacks then share no
  // part).
  bool deferred = true;
  // With deferred: the fewest labels a chart defers for; 0 lets the engine
  // decide.
  std::size_t deferred_labels = 0;
  // A lone attempt's total, which the choice only tells apart from no
  // attempt at all (a finite total from none), left unsummed where bounds on
  // its terms prove it finite, instead of every score made and every share
  // summed.
  bool decided = true;
  // With deferred: of a pick's candidates tied on the fewest collisions,
  // those dearer than one whose cost is known even with no segment overlap
  // are passed over unsummed, instead of every tied one scored.
  bool passed = true;
  // With deferred and spanned: a stack pick's candidates tied on the fewest
  // collisions sum their label overlaps from the hard labels the gathering
  // listed across their columns, only the overlapping ones put in label
  // order, where every gathered label is such a one, instead of the
  // gathered labels within their boxes all put in label order with their
  // interactions and tested again.
  bool tallied = true;
  // With paired, in 512-bit registers: the densities of the labels that sum
  // theirs alone, which only the placement order's comparisons read, taken
  // from estimates within a proven bound of the exact sums, and each label's
  // exact sum made only where a comparison is left open by the bounds,
  // instead of every label's exact sum.
  bool estimated = true;
  // On a crew of one: the layout's grid cells left as they are until a
  // search first reads them (each label's latest box kept meanwhile), then
  // filled in one pass, instead of every placing moving them at once.
  bool behind = true;
  // Where the picks run on a crew of one: the fewest labels for which they
  // ask for the records of the rows a block ahead (which changes nothing
  // they find); 0 lets the engine decide.
  std::size_t ahead_labels = 0;
  // With vectors: the column sums' listing of a block of segments that share
  // one bottom and whose right edges are each the left edge plus one width,
  // bit for bit (a bar chart's bars on their baseline), reads only their
  // left and top edges, instead of all four.
  bool shared_bases = true;
};

std::vector<State> layout_labels_with(std::span<const Label> labels,
                                      std::span<const Obstacle> obstacles,
                                      const plv_pptx_scene::Edges& bounds, const Preset& preset,
                                      const Routes& routes);

// One label's record in a refinement pass: its overlaps with the placed
// labels and its obstacles (how many, and their areas, all and hard ones)
// and its cost.
struct RefineRecord {
  double count = 0, area = 0, hard_count = 0, hard_area = 0, cost = 0;
};

// Whether refines_before(a, b) reads the costs: every field before them
// compares equal (a NaN difference decides, as a field that differs).
inline bool refine_ties_but_cost(const RefineRecord& a, const RefineRecord& b) {
  return b.hard_count - a.hard_count == 0 && b.hard_area - a.hard_area == 0 &&
         b.count - a.count == 0 && b.area - a.area == 0;
}

// Whether a pass takes up record a before b: more hard collisions first,
// then more hard area, more collisions, more area and a dearer cost, each
// compared by subtraction, the first field that differs deciding (so a NaN
// difference decides, for neither).
inline bool refines_before(const RefineRecord& a, const RefineRecord& b) {
  if (const double d = b.hard_count - a.hard_count; d != 0) return d < 0;
  if (const double d = b.hard_area - a.hard_area; d != 0) return d < 0;
  if (const double d = b.count - a.count; d != 0) return d < 0;
  if (const double d = b.area - a.area; d != 0) return d < 0;
  return b.cost - a.cost < 0;
}

// One attempt's total cost and its states, absent for labels it left
// unplaced: what the routes must agree on for every attempt, not only for
// the one that wins.
struct Attempt {
  double total = 0;
  std::vector<std::optional<State>> states;

  friend bool operator==(const Attempt&, const Attempt&) = default;
};

std::vector<Attempt> every_attempt(std::span<const Label> labels,
                                   std::span<const Obstacle> obstacles,
                                   const plv_pptx_scene::Edges& bounds, const Preset& preset,
                                   const Routes& routes);

// One attempt's refinement records, pass by pass and label by label, and
// its total cost: what the refinement sorts and the choice of attempt
// compares, bit for bit alike on every route.
struct Refinement {
  std::vector<std::vector<RefineRecord>> passes;
  double total = 0;
};

std::vector<Refinement> every_refinement(std::span<const Label> labels,
                                         std::span<const Obstacle> obstacles,
                                         const plv_pptx_scene::Edges& bounds, const Preset& preset,
                                         const Routes& routes);

// Every label's density as the measuring sums it before the attempts.
std::vector<double> densities(std::span<const Label> labels, std::span<const Obstacle> obstacles,
                              const plv_pptx_scene::Edges& bounds, const Preset& preset,
                              const Routes& routes);

// The order in which attempt `attempt` first places the labels.
std::vector<std::size_t> placement_order(std::span<const Label> labels,
                                         std::span<const Obstacle> obstacles,
                                         const plv_pptx_scene::Edges& bounds, const Preset& preset,
                                         const Routes& routes, std::size_t attempt);

inline std::vector<State> layout_labels_with(std::span<const Label> labels,
                                             std::span<const Obstacle> obstacles,
                                             const plv_pptx_scene::Edges& bounds,
                                             const Preset& preset, bool allow_threads,
                                             bool allow_sweeps = true) {
  return layout_labels_with(labels, obstacles, bounds, preset,
                            Routes{allow_threads, allow_sweeps, 0, true, true});
}

}  // namespace plv_pptx_engine::label_placement::detail
