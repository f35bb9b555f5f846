// The stable run-merging sort of the label placement engine, which the pie
// and direct series labels share for their own label orders. Some of the
// engine's orders are not transitive (a density threshold), so the result
// depends on the exact sequence of comparisons; this sort fixes it: natural
// runs extended to a minimum length by binary insertion, a run stack with the
// classic collapse rules, and merges without galloping.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace plv_pptx_engine::label_placement {

template <class T, class Less>
void run_sort(std::vector<T>& a, Less is_less) {
  const std::size_t n = a.size();
  if (n <= 1) return;
  std::size_t minrun = n;
  if (n >= 64) {
    std::size_t m = n;
    std::size_t r = 0;
    while (m >= 64) {
      r |= m & 1u;
      m >>= 1;
    }
    minrun = m + r;
  }
  struct Run {
    std::size_t start;
    std::size_t len;
  };
  std::vector<Run> runs;
  std::vector<T> aside;

  auto merge_at = [&](std::size_t i) {
    const std::size_t ls = runs[i].start;
    const std::size_t ll = runs[i].len;
    const std::size_t rl = runs[i + 1].len;
    aside.assign(a.begin() + static_cast<std::ptrdiff_t>(ls),
                 a.begin() + static_cast<std::ptrdiff_t>(ls + ll));
    std::size_t li = 0;
    std::size_t ri = ls + ll;
    const std::size_t rend = ls + ll + rl;
    std::size_t out = ls;
    while (li < ll && ri < rend) {
      if (is_less(a[ri], aside[li])) {
        a[out++] = a[ri++];
      } else {
        a[out++] = aside[li++];
      }
    }
    while (li < ll) a[out++] = aside[li++];
    runs[i].len = ll + rl;
    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i + 1));
  };

  std::size_t lo = 0;
  while (lo < n) {
    std::size_t len = 1;
    if (lo + 1 < n) {
      const bool desc = is_less(a[lo + 1], a[lo]);
      std::size_t i = lo + 2;
      while (i < n && is_less(a[i], a[i - 1]) == desc) ++i;
      if (desc) {
        std::reverse(a.begin() + static_cast<std::ptrdiff_t>(lo),
                     a.begin() + static_cast<std::ptrdiff_t>(i));
      }
      len = i - lo;
    }
    const std::size_t target = std::min(minrun, n - lo);
    for (std::size_t j = lo + len; j < lo + target; ++j) {
      std::size_t left = lo;
      std::size_t right = j;
      while (left < right) {
        const std::size_t mid = left + (right - left) / 2;
        if (is_less(a[j], a[mid])) {
          right = mid;
        } else {
          left = mid + 1;
        }
      }
      // The rotation by one place, as one block move.
      T moving = std::move(a[j]);
      std::move_backward(a.begin() + static_cast<std::ptrdiff_t>(left),
                         a.begin() + static_cast<std::ptrdiff_t>(j),
                         a.begin() + static_cast<std::ptrdiff_t>(j + 1));
      a[left] = std::move(moving);
    }
    if (len < target) len = target;
    runs.push_back({lo, len});
    lo += len;
    while (runs.size() >= 2) {
      const std::size_t k = runs.size();
      auto L = [&](std::size_t idx) { return runs[idx].len; };
      if (k >= 3 &&
          (L(k - 3) <= L(k - 2) + L(k - 1) || (k >= 4 && L(k - 4) <= L(k - 3) + L(k - 2)))) {
        if (L(k - 3) < L(k - 1)) {
          merge_at(k - 3);
        } else {
          merge_at(k - 2);
        }
      } else if (L(k - 1) < L(k - 2)) {
        break;
      } else {
        merge_at(k - 2);
      }
    }
  }
  while (runs.size() >= 2) {
    const std::size_t k = runs.size();
    if (k >= 3 && runs[k - 3].len < runs[k - 1].len) {
      merge_at(k - 3);
    } else {
      merge_at(k - 2);
    }
  }
}

}  // namespace plv_pptx_engine::label_placement
