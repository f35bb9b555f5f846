#include "cellwright_calc/graph.h"

#include <algorithm>

namespace cellwright_calc::recalc {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;

Entries Graph::entries(const PrecedentList& precedents) {
  Entries e;
  for (const auto& p : precedents) {
    const auto& r = p.range;
    if (r.start == r.end) {
      e.singles.push_back({p.sheet, r.start});
    } else if (r.end.col - r.start.col >= 64) {
      e.wide.emplace_back(p.sheet, r.start.row, r.start.col, r.end.row, r.end.col);
    } else {
      for (std::uint32_t c = r.start.col; c <= r.end.col; ++c) e.spans.emplace_back(p.sheet, c, r.start.row, r.end.row);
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
      for (std::uint32_t c = r.start.col; c <= r.end.col; ++c) span(p.sheet, c, r.start.row, r.end.row);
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
  nodes_[cell] = std::move(node);
}

void Graph::add(const SheetCell& cell, Node node) {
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
  nodes_.insert_or_assign(cell, std::move(node));
}

void Graph::reserve(std::size_t formulas) { nodes_.reserve(formulas); }

void Graph::remove(const SheetCell& cell) {
  auto it = nodes_.find(cell);
  if (it == nodes_.end()) return;
  for_each_form(
      it->second.precedents,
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
  nodes_.erase(it);
  volatile_.erase(cell);
}

void Graph::settle() {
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

void Graph::dependents(std::uint64_t sheet, std::uint32_t row, std::uint32_t col, std::vector<SheetCell>& out) const {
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
}

void Graph::dependents_of_range(std::uint64_t sheet, const RangeRef& range, std::vector<SheetCell>& out) const {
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
      if (std::get<0>(w) <= range.end.col && std::get<1>(w) >= range.start.col) out.push_back(std::get<2>(w));
    });
  }
}

PrecedentList Graph::precedents_of(const SheetCell& cell) const {
  auto it = nodes_.find(cell);
  return it == nodes_.end() ? PrecedentList{} : it->second.precedents;
}

const Intervals<SheetCell>* Graph::column_index(std::uint64_t sheet, std::uint32_t col) const {
  auto it = columns_.find({sheet, col});
  return it == columns_.end() ? nullptr : &it->second;
}

}  // namespace cellwright_calc::recalc
