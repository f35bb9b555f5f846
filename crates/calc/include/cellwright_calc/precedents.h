// Which ranges a formula reads, and whether its inputs cannot be known
// statically (names, table references, volatile and unknown functions).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cellwright_calc/sheet_cell.h"
#include "cellwright_formula/ast.h"
#include "cellwright_formula/shared_tree.h"

namespace cellwright_model::workbook {
class Workbook;
}

namespace cellwright_calc::eval {

// A tree in shared form reads its references at `origin`.
std::pair<PrecedentList, bool> precedents(const cellwright_model::workbook::Workbook& workbook,
                                          std::size_t sheet,
                                          const cellwright_formula::ast::Expr& expr,
                                          cellwright_formula::shared_tree::Origin origin = {});

// The precedents of one tree, worked out once for every origin: the tree's references in the
// order precedents() reads them, each moved to the origin. Trees that read a box worked out
// from ranges at the origin (a range operator over computed ends, a resized sum range) have
// no plan. The plan points into the tree and holds the sheets as the workbook names them now.
class PrecedentPlan {
 public:
  static std::optional<PrecedentPlan> make(const cellwright_model::workbook::Workbook& workbook,
                                           std::size_t sheet,
                                           const cellwright_formula::ast::Expr& expr);
  // What precedents() gives for the tree at `origin`.
  std::pair<PrecedentList, bool> at(cellwright_formula::shared_tree::Origin origin) const;
  // The same one precedent at a time, with no list made.
  std::size_t size() const { return reads_.size(); }
  Precedent read(std::size_t i, cellwright_formula::shared_tree::Origin origin) const {
    return {cellwright_formula::shared_tree::range_at(*reads_[i].first, origin), reads_[i].second};
  }
  bool is_volatile() const { return volatile_; }

 private:
  std::vector<std::pair<const cellwright_formula::ast::Reference*, std::uint64_t>> reads_;
  bool volatile_ = false;
};

// precedents() for many formulas that share trees (a filled block, a sheet read from a file):
// each tree is walked once. Valid while the trees live and the workbook's sheet list stays.
class PrecedentCache {
 public:
  PrecedentCache() = default;
  PrecedentCache(const PrecedentCache&) = delete;
  PrecedentCache& operator=(const PrecedentCache&) = delete;
  std::pair<PrecedentList, bool> precedents(const cellwright_model::workbook::Workbook& workbook,
                                            std::size_t sheet,
                                            const cellwright_formula::ast::Expr& expr,
                                            cellwright_formula::shared_tree::Origin origin);
  // The tree's plan, or null when it has none.
  const PrecedentPlan* plan(const cellwright_model::workbook::Workbook& workbook, std::size_t sheet,
                            const cellwright_formula::ast::Expr& expr);

 private:
  struct KeyHash {
    std::size_t operator()(const std::pair<const void*, std::size_t>& k) const noexcept {
      return std::hash<const void*>()(k.first) ^ (k.second * 0x9E3779B97F4A7C15ULL);
    }
  };
  std::unordered_map<std::pair<const void*, std::size_t>, std::optional<PrecedentPlan>, KeyHash>
      plans_;
  // The entry asked for last; entries of the map stay where they are.
  std::pair<const void*, std::size_t> last_key_{nullptr, 0};
  const std::optional<PrecedentPlan>* last_ = nullptr;
};

// Names the evaluator implements itself rather than the function registry.
bool is_special(std::string_view name);

// SUMIF and AVERAGEIF with three arguments read a sum range of the criteria
// range's size.
bool resizes_sum_range(std::string_view name, std::size_t argc);

}  // namespace cellwright_calc::eval
