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
#include <string>
#include <string_view>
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

  // The bucket that answers `criterion` over `range` from an index: the same
  // text for two criteria exactly when they match the same stored positions.
  // None whenever criteria_matches would not answer.
  std::optional<std::string> criteria_bucket(const std::shared_ptr<const cellwright_core::value::Array>& range,
                                             const criteria::Criterion& criterion);

  // Answers of whole questions already given in this pass (a SUMIFS over
  // given arrays with given criteria buckets, say), by the question's key.
  // Remembering keeps the arrays the key names alive, so that no other array
  // can take an address the key holds. At most kMaxAnswers are kept.
  static constexpr std::size_t kMaxAnswers = 1 << 20;
  const cellwright_core::value::Value* answer(std::string_view question) const;
  void remember(std::string question, cellwright_core::value::Value answer,
                const std::vector<std::shared_ptr<const cellwright_core::value::Array>>& arrays);

  // The first column (or row) of `table`, shared between the callers.
  std::shared_ptr<const std::vector<cellwright_core::value::Value>> keys(
      const std::shared_ptr<const cellwright_core::value::Array>& table, bool by_rows);

 private:
  struct Index;
  Index& index_for(const std::shared_ptr<const cellwright_core::value::Array>& a, int kind);

  std::unordered_map<const void*, std::unique_ptr<Index>> indexes_;
  struct QuestionHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, cellwright_core::value::Value, QuestionHash, std::equal_to<>> answers_;
  std::unordered_map<const void*, std::shared_ptr<const cellwright_core::value::Array>> answered_arrays_;
};

}  // namespace cellwright_functions
