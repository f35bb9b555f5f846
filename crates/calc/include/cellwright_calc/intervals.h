// A static interval index over row spans with a small mutable overlay: a
// sorted item list with a maximum-end tree, removal flags and pending inserts.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <tuple>
#include <type_traits>
#include <vector>

namespace cellwright_calc::recalc {

template <typename T>
class Intervals {
 public:
  using Item = std::tuple<std::uint32_t, std::uint32_t, T>;  // start, end, payload

  void insert(const Item& item) {
    if (!appended_.empty()) rebuild();
    auto it = std::lower_bound(items_.begin(), items_.end(), item);
    if (it != items_.end() && *it == item) {
      std::size_t k = static_cast<std::size_t>(it - items_.begin());
      if (removed_[k]) {
        removed_[k] = false;
        --removed_count_;
      }
      return;
    }
    pending_.insert(item);
  }

  // Adds an item to be sorted in at the next settle: the cheap form for
  // filling an index in bulk.
  void append(const Item& item) { appended_.push_back(item); }

  // Takes over the live items of another index, each payload through
  // `map`, to be sorted in at the next settle.
  template <typename Map>
  void absorb(Intervals&& o, Map&& map) {
    const auto take = [&](const Item& x) {
      appended_.emplace_back(std::get<0>(x), std::get<1>(x), map(std::get<2>(x)));
    };
    for (std::size_t i = 0; i < o.items_.size(); ++i) {
      if (i >= o.removed_.size() || !o.removed_[i]) take(o.items_[i]);
    }
    for (const auto& x : o.pending_) take(x);
    if (appended_.empty()) {
      // The other's appended items come over as they are when no map is needed.
      if constexpr (std::is_same_v<std::decay_t<Map>, std::identity>) {
        appended_ = std::move(o.appended_);
        o = Intervals();
        return;
      }
    }
    appended_.reserve(appended_.size() + o.appended_.size());
    for (const auto& x : o.appended_) take(x);
    o = Intervals();
  }

  void remove(const Item& item) {
    if (!appended_.empty()) rebuild();
    auto it = std::lower_bound(items_.begin(), items_.end(), item);
    if (it == items_.end() || !(*it == item)) {
      pending_.erase(item);
      return;
    }
    std::size_t k = static_cast<std::size_t>(it - items_.begin());
    if (!removed_[k]) {
      removed_[k] = true;
      ++removed_count_;
    }
  }

  // Folds the overlay in when it has grown past its thresholds.
  void settle() {
    if (!appended_.empty() || pending_.size() > 32 ||
        removed_count_ > std::max<std::size_t>(32, items_.size() / 2)) {
      rebuild();
    }
  }

  bool empty() const {
    return removed_count_ == items_.size() && pending_.empty() && appended_.empty();
  }

  template <typename Visit>
  void query(std::uint32_t lo, std::uint32_t hi, Visit&& visit) const {
    for (const auto& it : pending_) {
      if (std::get<0>(it) <= hi && std::get<1>(it) >= lo) visit(std::get<2>(it));
    }
    for (const auto& it : appended_) {
      if (std::get<0>(it) <= hi && std::get<1>(it) >= lo) visit(std::get<2>(it));
    }
    std::size_t k = static_cast<std::size_t>(
        std::upper_bound(items_.begin(), items_.end(), hi,
                         [](std::uint32_t h, const Item& x) { return h < std::get<0>(x); }) -
        items_.begin());
    if (k == 0) return;
    if (points_) {
      // Every item is one row: the ones in [lo, hi] sit together.
      std::size_t i = static_cast<std::size_t>(
          std::lower_bound(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(k), lo,
                           [](const Item& x, std::uint32_t l) { return std::get<0>(x) < l; }) -
          items_.begin());
      for (; i < k; ++i) {
        if (!removed_[i]) visit(std::get<2>(items_[i]));
      }
      return;
    }
    walk(1, 0, leaves_, k, lo, visit);
  }

  std::size_t pending_count() const { return pending_.size() + appended_.size(); }
  std::size_t removed_count() const { return removed_count_; }
  std::size_t item_count() const { return items_.size(); }

 private:
  template <typename Visit>
  void walk(std::size_t node, std::size_t first, std::size_t span, std::size_t k, std::uint32_t lo,
            Visit& visit) const {
    while (true) {
      if (first >= k || node >= tree_.size()) return;
      if (tree_[node] < lo) return;
      if (span == 1) {
        std::size_t i = first;
        if (i < items_.size() && i < removed_.size() && !removed_[i] &&
            std::get<1>(items_[i]) >= lo) {
          visit(std::get<2>(items_[i]));
        }
        return;
      }
      std::size_t half = span / 2;
      walk(2 * node, first, half, k, lo, visit);
      // The right half continues in the loop, so the descent recurses only
      // on the left.
      node = 2 * node + 1;
      first += half;
      span -= half;
      if (first >= k || node >= tree_.size()) return;
    }
  }

  void rebuild() {
    std::vector<Item> all;
    all.reserve(items_.size() - removed_count_ + pending_.size() + appended_.size());
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (!removed_[i]) all.push_back(items_[i]);
    }
    all.insert(all.end(), pending_.begin(), pending_.end());
    all.insert(all.end(), appended_.begin(), appended_.end());
    appended_.clear();
    appended_.shrink_to_fit();
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    items_ = std::move(all);
    // An index of single rows needs no maximum-end tree: sorted starts answer.
    points_ = std::all_of(items_.begin(), items_.end(),
                          [](const Item& x) { return std::get<0>(x) == std::get<1>(x); });
    leaves_ = 1;
    if (points_) {
      std::vector<std::uint32_t>().swap(tree_);
    } else {
      while (leaves_ < items_.size()) leaves_ *= 2;
      tree_.assign(2 * leaves_, 0);
      for (std::size_t i = 0; i < items_.size(); ++i) tree_[leaves_ + i] = std::get<1>(items_[i]);
      for (std::size_t n = leaves_ - 1; n >= 1; --n)
        tree_[n] = std::max(tree_[2 * n], tree_[2 * n + 1]);
    }
    removed_.assign(items_.size(), false);
    removed_count_ = 0;
    pending_.clear();
  }

  std::vector<Item> items_;
  std::vector<bool> removed_;
  std::vector<std::uint32_t> tree_ = {0, 0};
  std::size_t leaves_ = 1;
  bool points_ = false;
  std::size_t removed_count_ = 0;
  std::set<Item> pending_;
  std::vector<Item> appended_;
};

}  // namespace cellwright_calc::recalc
