// Work that many formulas of one recalculation share: when thousands of cells
// ask the same large range a question (SUMIFS by a key, VLOOKUP of a key),
// the range is indexed once and each cell looks its answer up. The caller
// (a recalculation pass) owns one SharedWork and drops it when the pass ends;
// the arrays it indexes are immutable, and it keeps them alive so that an
// index can never describe another array that reuses the address.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "cellwright_core/value.h"

namespace cellwright_functions {

namespace criteria {
class Criterion;
}

class SharedWork {
 public:
  // Arrays smaller than this are cheaper to scan than to index.
  static constexpr std::size_t kMinElements = 64;
  // Indexes kept at once; more are dropped and rebuilt on demand.
  static constexpr std::size_t kMaxIndexes = 64;

  SharedWork();
  ~SharedWork();
  SharedWork(const SharedWork&) = delete;
  SharedWork& operator=(const SharedWork&) = delete;

  // The stored positions of `range` (row-major indexes into its data) that
  // match `criterion`, ascending: exactly the positions whose value the
  // criterion matches. None when the criterion cannot be answered from an
  // index (not an equality with a number or a plain text) or the range is
  // small.
  std::optional<std::vector<std::uint32_t>> criteria_matches(
      const std::shared_ptr<const cellwright_core::value::Array>& range, const criteria::Criterion& criterion);

  // The first position among `keys` (the values of the first column, or the
  // first row when `by_rows` is false, of `table`) that equals `needle` as an
  // exact lookup compares; none when there is none. Not for wildcard needles.
  // nullopt-of-optional: the outer none means "not answerable here".
  std::optional<std::optional<std::size_t>> exact_first(
      const std::shared_ptr<const cellwright_core::value::Array>& table, bool by_rows,
      const cellwright_core::value::Value& needle);

  // The first column (or row) of `table`, shared between the callers.
  std::shared_ptr<const std::vector<cellwright_core::value::Value>> keys(
      const std::shared_ptr<const cellwright_core::value::Array>& table, bool by_rows);

 private:
  struct Index;
  Index& index_for(const std::shared_ptr<const cellwright_core::value::Array>& a, int kind);

  std::unordered_map<const void*, std::unique_ptr<Index>> indexes_;
};

}  // namespace cellwright_functions
