#include "cellwright_calc/graph.h"

#include <algorithm>

namespace cellwright_calc::recalc {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;

NodeStore& NodeStore::operator=(const NodeStore& o) {
  if (this == &o) return *this;
  *this = NodeStore();
  o.for_each([&](const SheetCell& c, const Node& n) { assign(c, n); });
  return *this;
}

Node* NodeStore::take_place() {
  if (!free_.empty()) {
    Node* n = free_.back();
    free_.pop_back();
    return n;
  }
  if (used_ == chunks_.size() * kChunk) chunks_.push_back(std::make_unique<Node[]>(kChunk));
  Node* n = &chunks_[used_ / kChunk][used_ % kChunk];
  ++used_;
  return n;
}

std::pair<Node*, bool> NodeStore::try_emplace(const SheetCell& c) {
  bool made = false;
  Node* n = index_.get_or_put(c, [&] {
    made = true;
    return take_place();
  });
  return {n, made};
}

void NodeStore::absorb(NodeStore&& o) {
  if (this == &o) return;
  index_.absorb(std::move(o.index_));
  // The other's chunks go ahead of ours, so that places keep being handed
  // out of our last one; the places its last chunk never handed out are
  // free ones now.
  for (std::size_t i = o.used_; i < o.chunks_.size() * kChunk; ++i)
    free_.push_back(&o.chunks_[i / kChunk][i % kChunk]);
  free_.insert(free_.end(), o.free_.begin(), o.free_.end());
  used_ += o.chunks_.size() * kChunk;
  chunks_.insert(chunks_.begin(), std::make_move_iterator(o.chunks_.begin()),
                 std::make_move_iterator(o.chunks_.end()));
  o = NodeStore();
}

Node* NodeStore::assign(const SheetCell& c, Node node) {
  Node* n = try_emplace(c).first;
  *n = std::move(node);
  return n;
}

void NodeStore::erase(const SheetCell& c) {
  Node* n = index_.put(c, nullptr);
  if (n == nullptr) return;
  *n = Node();
  free_.push_back(n);
}

Entries Graph::entries(const PrecedentList& precedents) {
  Entries e;
  for (const auto& p : precedents) {
    const auto& r = p.range;
    if (r.start == r.end) {
      e.singles.push_back({p.sheet, r.start});
    } else if (r.end.col - r.start.col >= 64) {
      e.wide.emplace_back(p.sheet, r.start.row, r.start.col, r.end.row, r.end.col);
    } else {
      for (std::uint32_t c = r.start.col; c <= r.end.col; ++c)
        e.spans.emplace_back(p.sheet, c, r.start.row, r.end.row);
    }
  }
  auto dedupe = [](auto& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
  };
  dedupe(e.singles);
  dedupe(e.spans);
  dedupe(e.wide);
  return e;
}

namespace {
// Visits the index forms of a precedent list. Repeats are harmless: every
// index keeps an item once however often it is added or removed.
template <typename Single, typename Span, typename Wide>
void for_each_form(const PrecedentList& precedents, Single&& single, Span&& span, Wide&& wide) {
  for (const auto& p : precedents) {
    const auto& r = p.range;
    if (r.start == r.end) {
      single(SheetCell{p.sheet, r.start});
    } else if (r.end.col - r.start.col >= 64) {
      wide(p.sheet, r.start.row, r.start.col, r.end.row, r.end.col);
    } else {
      for (std::uint32_t c = r.start.col; c <= r.end.col; ++c)
        span(p.sheet, c, r.start.row, r.end.row);
    }
  }
}
}  // namespace

void Graph::insert(const SheetCell& cell, Node node) {
  remove(cell);
  for_each_form(
      node.precedents,
      [&](const SheetCell& p) {
        singles_[{p.sheet, p.cell.col}].insert({p.cell.row, p.cell.row, cell});
        dirty_columns_.insert({p.sheet, p.cell.col});
      },
      [&](std::uint64_t s, std::uint32_t c, std::uint32_t r0, std::uint32_t r1) {
        columns_[{s, c}].insert({r0, r1, cell});
        dirty_columns_.insert({s, c});
      },
      [&](std::uint64_t s, std::uint32_t r0, std::uint32_t c0, std::uint32_t r1, std::uint32_t c1) {
        wide_[s].insert({r0, r1, WidePayload{c0, c1, cell}});
        dirty_sheets_.insert(s);
      });
  if (node.is_volatile) volatile_.insert(cell);
  nodes_.assign(cell, std::move(node));
}

const Node* Graph::add(const SheetCell& cell, Node node) {
  for_each_form(
      node.precedents,
      [&](const SheetCell& p) {
        singles_[{p.sheet, p.cell.col}].append({p.cell.row, p.cell.row, cell});
        dirty_columns_.insert({p.sheet, p.cell.col});
      },
      [&](std::uint64_t s, std::uint32_t c, std::uint32_t r0, std::uint32_t r1) {
        columns_[{s, c}].append({r0, r1, cell});
        dirty_columns_.insert({s, c});
      },
      [&](std::uint64_t s, std::uint32_t r0, std::uint32_t c0, std::uint32_t r1, std::uint32_t c1) {
        wide_[s].append({r0, r1, WidePayload{c0, c1, cell}});
        dirty_sheets_.insert(s);
      });
  if (node.is_volatile) volatile_.insert(cell);
  return nodes_.assign(cell, std::move(node));
}

namespace {
std::uint32_t corner(const Precedent& p, int i) {
  switch (i) {
    case 0:
      return p.range.start.row;
    case 1:
      return p.range.start.col;
    case 2:
      return p.range.end.row;
    default:
      return p.range.end.col;
  }
}
std::uint32_t axis(const CellRef& c, int i) { return i % 2 == 0 ? c.row : c.col; }
}  // namespace

template <typename Read>
bool Graph::joins(Group& g, const SheetCell& cell, bool is_volatile, std::size_t count, Read&& read,
                  bool shape) const {
  if (is_volatile != g.is_volatile || count != g.entries.size()) return false;
  // Corners start out fixed. A fixed corner that differs here moves with the
  // cell, as long as every member so far stands on the first member's row
  // (column): their offsets then give back what they read.
  const bool shared_axis[2] = {g.one_row, g.one_col};
  std::vector<std::pair<std::uint32_t, int>> turned;  // (entry, corner) that start moving
  for (std::size_t j = 0; j < g.entries.size(); ++j) {
    const GroupEntry& e = g.entries[j];
    const Precedent p = read(j);
    if (p.sheet != e.sheet) return false;
    for (int i = 0; i < 4; ++i) {
      const std::int64_t v = corner(p, i);
      const bool moves = (e.moves >> i & 1) != 0;
      if (v == (moves ? axis(cell.cell, i) + e.k[i] : e.k[i])) continue;
      if (!shape || moves || !shared_axis[i % 2] ||
          v != axis(cell.cell, i) + e.k[i] - axis(g.first, i))
        return false;
      turned.emplace_back(static_cast<std::uint32_t>(j), i);
    }
  }
  for (const auto& [j, i] : turned) {
    g.entries[j].moves |= static_cast<std::uint8_t>(1u << i);
    g.entries[j].k[i] -= axis(g.first, i);
  }
  g.one_row = g.one_row && cell.cell.row == g.first.row;
  g.one_col = g.one_col && cell.cell.col == g.first.col;
  return true;
}

template <typename Read>
const Node* Graph::add_to_group(Node* slot, const SheetCell& cell, bool is_volatile,
                                std::size_t count, Read&& read, const void* tree, Node* own) {
  // The cells of one tree come in runs (a filled column): the group asked
  // for last is taken again without a look-up.
  const std::pair<std::uint64_t, const void*> key{cell.sheet, tree};
  bool fresh = false;
  if (!last_open_.has_value() || last_open_->first != key) {
    auto [it, made] = open_groups_.try_emplace(key, static_cast<std::uint32_t>(groups_.size()));
    fresh = made;
    last_open_.emplace(key, it->second);
  }
  const std::uint32_t id = last_open_->second;
  if (fresh) {
    Group g;
    g.sheet = cell.sheet;
    g.is_volatile = is_volatile;
    g.first = cell.cell;
    for (std::size_t j = 0; j < count; ++j) {
      const Precedent p = read(j);
      GroupEntry e;
      e.sheet = p.sheet;
      for (int i = 0; i < 4; ++i) e.k[i] = corner(p, i);
      g.entries.push_back(e);
    }
    groups_.push_back(std::move(g));
  } else if (!joins(groups_[id], cell, is_volatile, count, read)) {
    // Stays out of the group: stored over its place, with its own edges.
    Node node;
    if (own != nullptr) {
      node = std::move(*own);
    } else {
      node.is_volatile = is_volatile;
      for (std::size_t j = 0; j < count; ++j) node.precedents.push_back(read(j));
    }
    return add(cell, std::move(node));
  }
  Group& g = groups_[id];
  g.cells.push_back(cell.cell);
  if (is_volatile) volatile_.insert(cell);
  *slot = Node{{}, is_volatile, id};
  return slot;
}

const Node* Graph::add(const SheetCell& cell, Node node, const void* tree) {
  if (tree == nullptr) return add(cell, std::move(node));
  // One probe finds the cell's place and keeps it: a cell that stays out of
  // a group is stored over it in place.
  auto [slot, fresh_cell] = nodes_.try_emplace(cell);
  if (!fresh_cell) return add(cell, std::move(node));
  return add_to_group(
      slot, cell, node.is_volatile, node.precedents.size(),
      [&](std::size_t j) { return node.precedents[j]; }, tree, &node);
}

const Node* Graph::add(const SheetCell& cell, const eval::PrecedentPlan& plan,
                       cellwright_formula::shared_tree::Origin origin, const void* tree) {
  auto [slot, fresh_cell] = nodes_.try_emplace(cell);
  if (!fresh_cell) {
    auto [prec, vol] = plan.at(origin);
    return add(cell, Node{std::move(prec), vol});
  }
  return add_to_group(
      slot, cell, plan.is_volatile(), plan.size(),
      [&](std::size_t j) { return plan.read(j, origin); }, tree, nullptr);
}

const Node* Graph::refresh(const SheetCell& cell, const eval::PrecedentPlan& plan,
                           cellwright_formula::shared_tree::Origin origin, const void* tree) {
  auto [slot, fresh_cell] = nodes_.try_emplace(cell);
  if (!fresh_cell) {
    auto [prec, vol] = plan.at(origin);
    insert(cell, Node{std::move(prec), vol});
    return nodes_.find(cell);
  }
  return add_to_group(
      slot, cell, plan.is_volatile(), plan.size(),
      [&](std::size_t j) { return plan.read(j, origin); }, tree, nullptr);
}

void Graph::refresh_column(std::uint64_t sheet, std::uint32_t col, std::uint32_t first,
                           std::uint32_t count, const eval::PrecedentPlan& plan,
                           cellwright_formula::shared_tree::Origin origin, const void* tree) {
  const auto cell_at = [&](std::uint32_t i) { return SheetCell{sheet, CellRef(first + i, col)}; };
  const auto origin_at = [&](std::uint32_t i) {
    return cellwright_formula::shared_tree::Origin{origin.row + i, origin.col};
  };
  const std::pair<std::uint64_t, const void*> key{sheet, tree};
  // Cell by cell until one joins the tree's group after a member on another
  // row: no later cell of the column can shape the group's offsets then.
  std::uint32_t i = 0;
  std::uint32_t id = kNoGroup;
  while (i < count && id == kNoGroup) {
    const Node* n = refresh(cell_at(i), plan, origin_at(i), tree);
    ++i;
    if (n->group != kNoGroup && last_open_ && last_open_->first == key &&
        last_open_->second == n->group && !groups_[n->group].one_row)
      id = n->group;
  }
  if (i == count) return;
  // Each corner a cell reads is its row plus an offset (modulo 2^32, then
  // ordered, which keeps it one of a few such lines) or fixed: when the
  // cells before and the last cell fit the group, every cell between does.
  const auto last = origin_at(count - 1);
  if (!joins(
          groups_[id], cell_at(count - 1), plan.is_volatile(), plan.size(),
          [&](std::size_t j) { return plan.read(j, last); }, false)) {
    for (; i < count; ++i) refresh(cell_at(i), plan, origin_at(i), tree);
    return;
  }
  groups_[id].cells.reserve(groups_[id].cells.size() + (count - i));
  for (; i < count; ++i) {
    const SheetCell cell = cell_at(i);
    auto [slot, fresh] = nodes_.try_emplace(cell);
    if (!fresh) {
      auto [prec, vol] = plan.at(origin_at(i));
      insert(cell, Node{std::move(prec), vol});
      continue;
    }
    Group& g = groups_[id];
    g.cells.push_back(cell.cell);
    if (g.is_volatile) volatile_.insert(cell);
    *slot = Node{{}, g.is_volatile, id};
  }
}

void Graph::index_groups() {
  if (first_open_ == groups_.size()) return;
  for (std::uint32_t id = first_open_; id < groups_.size(); ++id) {
    Group& g = groups_[id];
    if (g.indexed) continue;
    g.indexed = true;
    if (!std::is_sorted(g.cells.begin(), g.cells.end())) std::sort(g.cells.begin(), g.cells.end());
    if (g.cells.size() == 1) {
      // A group of one keeps its edges itself.
      const SheetCell cell{g.sheet, g.cells.front()};
      Node node{{}, g.is_volatile, kNoGroup};
      for (const auto& e : g.entries) node.precedents.push_back(e.at(cell.cell));
      // Stored over the member's node in place, which keeps its address.
      volatile_.erase(cell);
      g.cells.clear();
      g.entries.clear();
      add(cell, std::move(node));
      continue;
    }
    // The members' rows and columns run lo..hi: the cells are sorted by row,
    // and their columns are looked at only when a corner moves with them.
    std::uint32_t lo[2] = {g.cells.front().row, g.cells.front().col};
    std::uint32_t hi[2] = {g.cells.back().row, g.cells.front().col};
    const bool col_moves = std::any_of(g.entries.begin(), g.entries.end(),
                                       [](const GroupEntry& e) { return (e.moves & 0b1010) != 0; });
    if (col_moves) {
      for (const auto& c : g.cells) {
        lo[1] = std::min(lo[1], c.col);
        hi[1] = std::max(hi[1], c.col);
      }
    }
    for (std::uint32_t j = 0; j < g.entries.size(); ++j) {
      // The area read through this entry by any member. A corner that moves
      // with the cell is its row (column) plus an offset, least at the least
      // row and greatest at the greatest, as long as no member's corner
      // wraps past the ends of the unsigned range: then each member is not
      // asked in turn.
      const GroupEntry& e = g.entries[j];
      bool wraps = false;
      std::uint32_t least[4], most[4];
      for (int i = 0; i < 4; ++i) {
        if ((e.moves >> i & 1) == 0) {
          least[i] = most[i] = static_cast<std::uint32_t>(e.k[i]);
          continue;
        }
        const std::int64_t a = std::int64_t{lo[i % 2]} + e.k[i];
        const std::int64_t b = std::int64_t{hi[i % 2]} + e.k[i];
        wraps = wraps || a < 0 || b > std::int64_t{0xFFFFFFFF};
        least[i] = static_cast<std::uint32_t>(a);
        most[i] = static_cast<std::uint32_t>(b);
      }
      RangeRef area(CellRef(least[0], least[1]), CellRef(most[2], most[3]));
      if (wraps) {
        area = e.at(g.cells.front()).range;
        for (const auto& c : g.cells) {
          const RangeRef r = e.at(c).range;
          area.start.row = std::min(area.start.row, r.start.row);
          area.start.col = std::min(area.start.col, r.start.col);
          area.end.row = std::max(area.end.row, r.end.row);
          area.end.col = std::max(area.end.col, r.end.col);
        }
      }
      g.areas.push_back(area);
      const auto edge = static_cast<std::uint32_t>(edges_.size());
      edges_.push_back({id, j, area.start.col, area.end.col});
      edge_index_[g.entries[j].sheet].append({area.start.row, area.end.row, edge});
    }
  }
  open_groups_.clear();
  first_open_ = static_cast<std::uint32_t>(groups_.size());
  last_open_.reset();
  for (auto& [sheet, index] : edge_index_) index.settle();
}

void Graph::number_groups_from(std::uint32_t base) {
  const std::uint32_t shift = base - group_base_;  // modulo 2^32, as the numbers
  group_base_ = base;
  if (shift == 0) return;
  nodes_.for_each_mut([&](const SheetCell&, Node& n) {
    if (n.group != kNoGroup) n.group += shift;
  });
  for (auto& [key, id] : open_groups_) id += shift;
  if (last_open_) last_open_->second += shift;
  for (auto& e : edges_) e.group += shift;
}

void Graph::absorb(Graph&& part) {
  if (this == &part) return;
  const auto base = static_cast<std::uint32_t>(groups_.size());
  const auto edge_base = static_cast<std::uint32_t>(edges_.size());
  part.number_groups_from(base);
  nodes_.absorb(std::move(part.nodes_));
  // The part's groups not yet indexed come after this graph's: all from
  // first_open_ on are indexed at the next settle, those already indexed
  // skipped.
  if (first_open_ == groups_.size()) first_open_ = base + part.first_open_;
  groups_.insert(groups_.end(), std::make_move_iterator(part.groups_.begin()),
                 std::make_move_iterator(part.groups_.end()));
  for (const auto& [key, id] : part.open_groups_) open_groups_.try_emplace(key, id);
  edges_.insert(edges_.end(), part.edges_.begin(), part.edges_.end());
  // Edges come only from groups already indexed, which no settle visits
  // again: their index is sorted now.
  for (auto& [sheet, index] : part.edge_index_) {
    auto& ours = edge_index_[sheet];
    ours.absorb(std::move(index), [&](std::uint32_t e) { return e + edge_base; });
    ours.settle();
  }
  for (auto* index : {&singles_, &columns_}) {
    auto& theirs = index == &singles_ ? part.singles_ : part.columns_;
    for (auto& [key, iv] : theirs) {
      auto [it, fresh] = index->try_emplace(key);
      if (fresh) {
        it->second = std::move(iv);
      } else {
        it->second.absorb(std::move(iv), std::identity());
      }
    }
  }
  for (auto& [sheet, iv] : part.wide_) wide_[sheet].absorb(std::move(iv), std::identity());
  volatile_.insert(part.volatile_.begin(), part.volatile_.end());
  dirty_columns_.insert(part.dirty_columns_.begin(), part.dirty_columns_.end());
  // Every column and sheet index the part brought is sorted at the next settle.
  for (const auto& [key, iv] : part.singles_) dirty_columns_.insert(key);
  for (const auto& [key, iv] : part.columns_) dirty_columns_.insert(key);
  for (const auto& [sheet, iv] : part.wide_) dirty_sheets_.insert(sheet);
  dirty_sheets_.insert(part.dirty_sheets_.begin(), part.dirty_sheets_.end());
  part = Graph();
}

void Graph::group_members(const GroupEdge& edge, const RangeRef& area,
                          std::vector<SheetCell>& out) const {
  const Group& g = groups_[edge.group];
  if (g.cells.empty()) return;
  const GroupEntry& e = g.entries[edge.entry];
  // A member X reads the area when its precedent's start is at most the
  // area's end and its end at least the area's start, corner by corner:
  // bounds on X's row and column.
  std::int64_t lo[2] = {0, 0}, hi[2] = {0xFFFFFFFFll, 0xFFFFFFFFll};
  const std::int64_t area_start[2] = {area.start.row, area.start.col};
  const std::int64_t area_end[2] = {area.end.row, area.end.col};
  for (int a = 0; a < 2; ++a) {
    const int s = a, t = a + 2;  // the start and end corners on this axis
    if ((e.moves >> s & 1) != 0) {
      hi[a] = std::min(hi[a], area_end[a] - e.k[s]);
    } else if (e.k[s] > area_end[a]) {
      return;
    }
    if ((e.moves >> t & 1) != 0) {
      lo[a] = std::max(lo[a], area_start[a] - e.k[t]);
    } else if (e.k[t] < area_start[a]) {
      return;
    }
    if (lo[a] > hi[a]) return;
  }
  const CellRef from(static_cast<std::uint32_t>(lo[0]), static_cast<std::uint32_t>(lo[1]));
  const CellRef to(static_cast<std::uint32_t>(hi[0]), static_cast<std::uint32_t>(hi[1]));
  for (auto it = std::lower_bound(g.cells.begin(), g.cells.end(), from);
       it != g.cells.end() && !(to < *it); ++it) {
    if (g.gone_count != 0 && g.gone[static_cast<std::size_t>(it - g.cells.begin())]) continue;
    if (it->col >= from.col && it->col <= to.col) out.push_back({g.sheet, *it});
  }
}

void Graph::group_dependents(std::uint64_t sheet, const RangeRef& area,
                             std::vector<SheetCell>& out) const {
  auto it = edge_index_.find(sheet);
  if (it == edge_index_.end()) return;
  it->second.query(area.start.row, area.end.row, [&](std::uint32_t id) {
    const GroupEdge& edge = edges_[id];
    if (edge.first_col <= area.end.col && edge.last_col >= area.start.col)
      group_members(edge, area, out);
  });
}

std::size_t Graph::grouped_count() const {
  std::size_t n = 0;
  for (const auto& g : groups_) n += g.cells.size() - g.gone_count;
  return n;
}

void Graph::reserve(std::size_t) {}

void Graph::remove(const SheetCell& cell) {
  Node* node = nodes_.find(cell);
  if (node == nullptr) return;
  if (node->group != kNoGroup) {
    // The group's edges stay in the index; members are looked up in its
    // cell list, which no longer holds this one.
    Group& g = groups_[node->group];
    auto& cells = g.cells;
    if (g.indexed) {
      // An indexed group is sorted and gains no members: the place is marked, and settle()
      // closes the gaps of a whole batch of removals at once.
      if (auto at = std::lower_bound(cells.begin(), cells.end(), cell.cell);
          at != cells.end() && *at == cell.cell) {
        if (g.gone.empty()) g.gone.assign(cells.size(), false);
        const auto i = static_cast<std::size_t>(at - cells.begin());
        if (!g.gone[i]) {
          g.gone[i] = true;
          if (g.gone_count++ == 0) gone_groups_.push_back(node->group);
        }
      }
    } else if (auto at = std::lower_bound(cells.begin(), cells.end(), cell.cell);
               at != cells.end() && *at == cell.cell) {
      cells.erase(at);
    } else {
      cells.erase(std::remove(cells.begin(), cells.end(), cell.cell), cells.end());
    }
    nodes_.erase(cell);
    volatile_.erase(cell);
    return;
  }
  for_each_form(
      node->precedents,
      [&](const SheetCell& p) {
        auto idx = singles_.find({p.sheet, p.cell.col});
        if (idx != singles_.end()) idx->second.remove({p.cell.row, p.cell.row, cell});
        dirty_columns_.insert({p.sheet, p.cell.col});
      },
      [&](std::uint64_t s, std::uint32_t c, std::uint32_t r0, std::uint32_t r1) {
        auto idx = columns_.find({s, c});
        if (idx != columns_.end()) idx->second.remove({r0, r1, cell});
        dirty_columns_.insert({s, c});
      },
      [&](std::uint64_t s, std::uint32_t r0, std::uint32_t c0, std::uint32_t r1, std::uint32_t c1) {
        auto idx = wide_.find(s);
        if (idx != wide_.end()) idx->second.remove({r0, r1, WidePayload{c0, c1, cell}});
        dirty_sheets_.insert(s);
      });
  nodes_.erase(cell);
  volatile_.erase(cell);
}

void Graph::settle() {
  for (const std::uint32_t id : gone_groups_) {
    Group& g = groups_[id];
    std::size_t k = 0;
    for (std::size_t i = 0; i < g.cells.size(); ++i)
      if (!g.gone[i]) g.cells[k++] = g.cells[i];
    g.cells.resize(k);
    g.gone.clear();
    g.gone_count = 0;
  }
  gone_groups_.clear();
  index_groups();
  for (const auto& key : dirty_columns_) {
    for (auto* index : {&singles_, &columns_}) {
      auto it = index->find(key);
      if (it == index->end()) continue;
      it->second.settle();
      if (it->second.empty()) index->erase(it);
    }
  }
  dirty_columns_.clear();
  for (auto s : dirty_sheets_) {
    auto it = wide_.find(s);
    if (it == wide_.end()) continue;
    it->second.settle();
    if (it->second.empty()) wide_.erase(it);
  }
  dirty_sheets_.clear();
}

void Graph::dependents(std::uint64_t sheet, std::uint32_t row, std::uint32_t col,
                       std::vector<SheetCell>& out) const {
  for (const auto* index : {&singles_, &columns_}) {
    if (auto idx = index->find({sheet, col}); idx != index->end()) {
      idx->second.query(row, row, [&](const SheetCell& d) { out.push_back(d); });
    }
  }
  if (auto idx = wide_.find(sheet); idx != wide_.end()) {
    idx->second.query(row, row, [&](const WidePayload& w) {
      if (std::get<0>(w) <= col && col <= std::get<1>(w)) out.push_back(std::get<2>(w));
    });
  }
  if (!edge_index_.empty())
    group_dependents(sheet, RangeRef(CellRef(row, col), CellRef(row, col)), out);
}

void Graph::dependents_of_range(std::uint64_t sheet, const RangeRef& range,
                                std::vector<SheetCell>& out) const {
  const std::uint64_t cols = std::uint64_t{range.end.col} - range.start.col + 1;
  auto visit = [&](const SheetCell& d) { out.push_back(d); };
  for (const auto* index : {&singles_, &columns_}) {
    if (index->size() < cols) {
      for (const auto& [key, idx] : *index) {
        if (key.first == sheet && key.second >= range.start.col && key.second <= range.end.col) {
          idx.query(range.start.row, range.end.row, visit);
        }
      }
    } else {
      for (std::uint32_t c = range.start.col; c <= range.end.col; ++c) {
        if (auto it = index->find({sheet, c}); it != index->end()) {
          it->second.query(range.start.row, range.end.row, visit);
        }
      }
    }
  }
  if (auto it = wide_.find(sheet); it != wide_.end()) {
    it->second.query(range.start.row, range.end.row, [&](const WidePayload& w) {
      if (std::get<0>(w) <= range.end.col && std::get<1>(w) >= range.start.col)
        out.push_back(std::get<2>(w));
    });
  }
  group_dependents(sheet, range, out);
}

PrecedentList Graph::precedents_of(const SheetCell& cell) const {
  const Node* node = nodes_.find(cell);
  if (node == nullptr) return {};
  PrecedentList out;
  for_each_precedent(cell, *node, [&](const Precedent& p) { out.push_back(p); });
  return out;
}

const Intervals<SheetCell>* Graph::column_index(std::uint64_t sheet, std::uint32_t col) const {
  auto it = columns_.find({sheet, col});
  return it == columns_.end() ? nullptr : &it->second;
}

}  // namespace cellwright_calc::recalc
