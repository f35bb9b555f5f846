// The reverse index of a workbook's formulas: which formula cells read a
// given cell or range. Single cells are rows in one sorted index per column
// (a hash entry per read cell cost several times the memory); ranges of up
// to 64 columns are row spans in one interval index per column; wider
// ranges go to one interval index per sheet. Formulas filled down or across
// (one shared tree on one sheet) keep one set of edges for the whole group:
// each edge either reads the same range from every member or a range that
// moves with the member's cell, and the index holds the edge once, over the
// area the group reads.
#pragma once

#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cellwright_calc/cell_bands.h"
#include "cellwright_calc/intervals.h"
#include "cellwright_calc/precedents.h"
#include "cellwright_calc/sheet_cell.h"

namespace cellwright_calc::recalc {

inline constexpr std::uint32_t kNoGroup = 0xFFFFFFFFu;

struct Node {
  // Empty for a member of a group, whose edges the group keeps: read them
  // through Graph::for_each_precedent or Graph::precedents_of.
  PrecedentList precedents;
  bool is_volatile = false;
  std::uint32_t group = kNoGroup;
};

struct Entries {
  std::vector<SheetCell> singles;
  // (sheet, column, first row, last row)
  std::vector<std::tuple<std::uint64_t, std::uint32_t, std::uint32_t, std::uint32_t>> spans;
  // (sheet, r0, c0, r1, c1)
  std::vector<std::tuple<std::uint64_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>>
      wide;
};

struct GroupKeyHash {
  std::size_t operator()(const std::pair<std::uint64_t, const void*>& p) const noexcept {
    FxHasher h;
    h.write(p.first);
    h.write(reinterpret_cast<std::uintptr_t>(p.second));
    return static_cast<std::size_t>(h.state);
  }
};

// The graph's nodes by cell. A node stays where it is until its cell leaves
// the store, so that callers may keep its address; the places of removed
// nodes are taken again by later ones.
class NodeStore {
 public:
  NodeStore() = default;
  NodeStore(NodeStore&&) noexcept = default;
  NodeStore& operator=(NodeStore&&) noexcept = default;
  NodeStore(const NodeStore& o) { *this = o; }
  NodeStore& operator=(const NodeStore& o);

  const Node* find(const SheetCell& c) const { return index_.get(c); }
  template <typename Pos, typename F>
  void get_each(std::size_t count, Pos&& pos, F&& f) const {
    index_.get_each(count, pos, [&](std::size_t i, Node* n) { f(i, static_cast<const Node*>(n)); });
  }
  Node* find(const SheetCell& c) { return index_.get(c); }
  // The node of a cell, made empty when absent, and whether it was made.
  std::pair<Node*, bool> try_emplace(const SheetCell& c);
  // Stores `node` at `c`, over the node there in place when there is one.
  Node* assign(const SheetCell& c, Node node);
  void erase(const SheetCell& c);
  std::size_t size() const { return index_.size(); }
  std::size_t band_count() const { return index_.band_count(); }
  void reserve_bands(std::size_t bands) { index_.reserve(bands); }
  template <typename F>
  void for_each(F&& f) const {
    index_.for_each([&](const SheetCell& c, const Node* n) { f(c, *n); });
  }
  template <typename F>
  void for_each_mut(F&& f) {
    index_.for_each([&](const SheetCell& c, Node* n) { f(c, *n); });
  }
  template <typename F>
  void for_each_in_column(std::uint64_t sheet, std::uint32_t col, std::uint32_t first,
                          std::uint32_t last, F&& f) const {
    index_.for_each_in_column(sheet, col, first, last,
                              [&](std::uint32_t row, const Node*) { f(row); });
  }
  // Takes over the nodes of a store that holds none of this one's cells;
  // they keep their addresses.
  void absorb(NodeStore&& o);

 private:
  static constexpr std::size_t kChunk = 1024;
  Node* take_place();
  CellBands<Node*> index_;
  std::vector<std::unique_ptr<Node[]>> chunks_;
  std::size_t used_ = 0;  // places handed out of the chunks
  std::vector<Node*> free_;
};

class Graph {
 public:
  void insert(const SheetCell& cell, Node node);
  // Adds a cell the graph does not hold yet, leaving the interval indexes
  // to be sorted at the next settle: the fast form for building a graph.
  // Gives the cell's node, which stays where it is (settle included) until
  // the cell leaves the graph or the graph is cleared, so that a builder
  // need not look it up again.
  const Node* add(const SheetCell& cell, Node node);
  // The same for a formula whose tree `tree` other formulas may share: cells
  // of one sheet with the same tree whose precedents are one another's
  // moved with the cell join one group. Queries see the groups after the
  // next settle.
  const Node* add(const SheetCell& cell, Node node, const void* tree);
  // The same for a formula of the shared tree `tree` whose reads `plan`
  // gives at `origin`: a cell that joins its tree's group, as most do, costs
  // no list of precedents.
  const Node* add(const SheetCell& cell, const eval::PrecedentPlan& plan,
                  cellwright_formula::shared_tree::Origin origin, const void* tree);
  // add() with a plan for a cell that may already be in the graph, whose
  // node is then replaced as insert() replaces it.
  const Node* refresh(const SheetCell& cell, const eval::PrecedentPlan& plan,
                      cellwright_formula::shared_tree::Origin origin, const void* tree);
  // refresh() of `count` cells down one column from row `first`, each a
  // formula of the tree `tree` at an origin that moves with its row (`origin`
  // is the first cell's): a filled column. Once a member of the tree's group
  // has fixed how the group's reads move along the column, the cells after
  // it join without each being checked when the last of them fits: each
  // corner of what a cell reads is then the same function of its row for
  // every cell between.
  void refresh_column(std::uint64_t sheet, std::uint32_t col, std::uint32_t first,
                      std::uint32_t count, const eval::PrecedentPlan& plan,
                      cellwright_formula::shared_tree::Origin origin, const void* tree);
  void reserve(std::size_t formulas);
  // Takes over a graph that holds none of this one's formula cells, as if
  // its cells had been added here: a large workbook's graph is built in
  // parts on several threads and joined. Nodes keep their addresses; the
  // part is left empty. Queries see its edges after the next settle.
  void absorb(Graph&& part);
  // Room for the nodes of parts about to be absorbed, whose node_bands()
  // sum with this graph's to `bands`: the joined graph's table of nodes is
  // made once instead of growing part by part.
  std::size_t node_bands() const { return nodes_.band_count(); }
  void reserve_node_bands(std::size_t bands) { nodes_.reserve_bands(bands); }
  // For building in parts: the groups a part holds, and numbering them
  // from `base` ahead of absorb(), which then finds them numbered where they
  // go when the graph has `base` groups by then. A graph so numbered is fit
  // only to be absorbed.
  std::size_t group_count() const { return groups_.size(); }
  void number_groups_from(std::uint32_t base);
  void remove(const SheetCell& cell);
  void settle();

  static Entries entries(const PrecedentList& precedents);

  // Appends every formula cell whose precedents contain the cell; a formula
  // may appear more than once.
  void dependents(std::uint64_t sheet, std::uint32_t row, std::uint32_t col,
                  std::vector<SheetCell>& out) const;
  void dependents_of_range(std::uint64_t sheet, const cellwright_core::addr::RangeRef& range,
                           std::vector<SheetCell>& out) const;
  PrecedentList precedents_of(const SheetCell& cell) const;
  // Calls f(precedent) for each precedent of the node at `cell`, in order.
  template <typename F>
  void for_each_precedent(const SheetCell& cell, const Node& node, F&& f) const {
    if (node.group == kNoGroup) {
      for (const auto& p : node.precedents) f(p);
      return;
    }
    for (const auto& e : groups_[node.group].entries) f(e.at(cell.cell));
  }
  const Node* node(const SheetCell& cell) const { return nodes_.find(cell); }
  // For a member of an indexed group, calls f(sheet, area) for each area that
  // covers what every member reads through one of the group's precedents and
  // gives true; false (f not called) for any other node.
  template <typename F>
  bool for_each_group_area(const Node& node, F&& f) const {
    if (node.group == kNoGroup || node.group >= groups_.size()) return false;
    const Group& g = groups_[node.group];
    if (!g.indexed || g.areas.size() != g.entries.size()) return false;
    for (std::size_t j = 0; j < g.areas.size(); ++j) f(g.entries[j].sheet, g.areas[j]);
    return true;
  }
  // node() of each of `count` cells, pos(i) giving the i-th, into `out`;
  // cheaper than a look-up each for a sorted list.
  template <typename Pos>
  void nodes_of(std::size_t count, Pos&& pos, std::vector<const Node*>& out) const {
    out.resize(count);
    nodes_.get_each(count, pos, [&](std::size_t i, const Node* n) { out[i] = n; });
  }
  template <typename F>
  void for_each_node(F&& f) const {
    nodes_.for_each(f);
  }
  // Calls f(row) for every formula cell of one column of a sheet in rows
  // first..last, in ascending order.
  template <typename F>
  void for_each_in_column(std::uint64_t sheet, std::uint32_t col, std::uint32_t first,
                          std::uint32_t last, F&& f) const {
    nodes_.for_each_in_column(sheet, col, first, last, f);
  }
  void clear() { *this = Graph(); }
  // Cells that share their edges with a group; for tests.
  std::size_t grouped_count() const;

  const std::unordered_set<SheetCell, SheetCellHash>& volatile_cells() const { return volatile_; }
  bool contains(const SheetCell& cell) const { return nodes_.find(cell) != nullptr; }
  std::size_t size() const { return nodes_.size(); }
  // For tests of the compaction thresholds.
  const Intervals<SheetCell>* column_index(std::uint64_t sheet, std::uint32_t col) const;

 private:
  using ColumnKey = std::pair<std::uint64_t, std::uint32_t>;
  using WidePayload = std::tuple<std::uint32_t, std::uint32_t, SheetCell>;

  // One precedent of a group's members: each corner coordinate is either
  // the same for every member or the member's row (column) plus an offset.
  struct GroupEntry {
    std::uint64_t sheet = 0;
    std::int64_t k[4] = {0, 0, 0, 0};  // start row, start column, end row, end column
    std::uint8_t moves = 0;            // bit i: k[i] is an offset from the member's cell
    Precedent at(const cellwright_core::addr::CellRef& cell) const {
      auto v = [&](int i, std::uint32_t base) {
        return static_cast<std::uint32_t>((moves >> i & 1) != 0 ? base + k[i] : k[i]);
      };
      return Precedent{cellwright_core::addr::RangeRef(
                           cellwright_core::addr::CellRef(v(0, cell.row), v(1, cell.col)),
                           cellwright_core::addr::CellRef(v(2, cell.row), v(3, cell.col))),
                       sheet};
    }
  };
  struct Group {
    std::uint64_t sheet = 0;
    bool is_volatile = false;
    bool one_row = true, one_col = true;  // every member stands on the first one's row, column
    bool indexed = false;                 // its edges are in the index
    cellwright_core::addr::CellRef first;
    std::vector<GroupEntry> entries;
    std::vector<cellwright_core::addr::CellRef> cells;  // the members, sorted after settle
    // Members of an indexed group that left it since the last settle, marked in place rather
    // than erased one by one (an undo that clears a filled column removes 100,000 of them):
    // queries skip them and settle() closes the gaps in one pass.
    std::vector<bool> gone;
    std::size_t gone_count = 0;
    // Once indexed, what any member reads through each entry, on its sheet.
    std::vector<cellwright_core::addr::RangeRef> areas;
  };
  // An edge of a group in the index: the group, its entry and the columns
  // the group reads through it.
  struct GroupEdge {
    std::uint32_t group = 0, entry = 0;
    std::uint32_t first_col = 0, last_col = 0;
  };

  // Whether a node's precedents fit the group; shapes the group's offsets at
  // its second member, unless `shape` is false: then a node that would
  // shape them does not fit, and the group is left as it is.
  // `read(j)` gives the node's j-th of `count` precedents.
  template <typename Read>
  bool joins(Group& g, const SheetCell& cell, bool is_volatile, std::size_t count, Read&& read,
             bool shape = true) const;
  // Adds a fresh cell's node at `slot` to the group of its tree, or alone.
  template <typename Read>
  const Node* add_to_group(Node* slot, const SheetCell& cell, bool is_volatile, std::size_t count,
                           Read&& read, const void* tree, Node* own);
  void index_groups();
  // Appends the members of the edge's group whose precedent meets the area.
  void group_members(const GroupEdge& edge, const cellwright_core::addr::RangeRef& area,
                     std::vector<SheetCell>& out) const;
  void group_dependents(std::uint64_t sheet, const cellwright_core::addr::RangeRef& area,
                        std::vector<SheetCell>& out) const;

  NodeStore nodes_;
  // Single cells read, per column: spans of one row.
  std::unordered_map<ColumnKey, Intervals<SheetCell>, PairHash> singles_;
  std::unordered_map<ColumnKey, Intervals<SheetCell>, PairHash> columns_;
  std::unordered_map<std::uint64_t, Intervals<WidePayload>, WordHash> wide_;
  std::unordered_set<SheetCell, SheetCellHash> volatile_;
  std::unordered_set<ColumnKey, PairHash> dirty_columns_;
  std::unordered_set<std::uint64_t, WordHash> dirty_sheets_;

  std::vector<Group> groups_;
  // Groups with members marked gone, whose gaps the next settle() closes.
  std::vector<std::uint32_t> gone_groups_;
  // Groups from here on are not in the index yet.
  std::uint32_t first_open_ = 0;
  // What the graph's group numbers count from: groups_[i] is group
  // group_base_ + i. Zero but between number_groups_from() and absorb().
  std::uint32_t group_base_ = 0;
  // Groups still taking members, by sheet and tree.
  std::unordered_map<std::pair<std::uint64_t, const void*>, std::uint32_t, GroupKeyHash>
      open_groups_;
  // The entry of open_groups_ found last, by value: (sheet, tree) and group.
  std::optional<std::pair<std::pair<std::uint64_t, const void*>, std::uint32_t>> last_open_;
  std::vector<GroupEdge> edges_;
  // The group edges read on each sheet, by the rows they cover.
  std::unordered_map<std::uint64_t, Intervals<std::uint32_t>, WordHash> edge_index_;
};

}  // namespace cellwright_calc::recalc
