#pragma once
// Sorting blocks of cells, and the column, range and header readers the Data commands share.

#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cmd/frame.h"
#include "cmd/params.h"

namespace cellwright_engine::cmd::data {

struct SortKey {
  std::string compare_by = "values";  // "values", "cellColor", "fontColor"; others never decide
  std::optional<std::vector<std::string>> custom_list;
  std::uint32_t key_line = 0;  // sheet column when sorting rows, sheet row when sorting columns
  bool descending = false;
};

inline constexpr std::size_t kMaxSortKeys = 64;
inline constexpr std::uint64_t kMaxSortCells = 20000000;

// Column letters (leading "$" ignored) give that column; a non-negative integer is an offset
// from `first`; anything else gives none.
std::optional<std::uint32_t> col_param(const Json* value, std::uint32_t first);
// The block a Data command works on when the parameters give no "range".
Or<RangeRef> data_range(const Session& session, const Json& params);
// The data range of Sort and Filter, refused as Excel refuses it when no range is given and
// the active cell is empty with nothing around it: there is no list to sort or filter.
Or<RangeRef> list_range(const Session& session, const Json& params);
bool guess_header(const Workbook& workbook, const Sheet& sheet, const RangeRef& range);
// Orders two texts equal apart from case: lowercase first; 0 when no such difference.
int case_order(std::string_view a, std::string_view b);
cellwright_model::features::Anchor sorted_anchor(const Sheet& before, const Sheet& after,
                                                 const cellwright_model::features::Anchor& anchor,
                                                 bool by_columns, std::uint32_t first_line,
                                                 std::uint32_t last_line,
                                                 const std::vector<std::uint32_t>& new_position);
// The stored rows first..last of a sheet, found with one walk of its store: the cells of a
// block without a store look-up per cell. Values and styles read as Sheet::value_ref and
// Sheet::style_id read them.
class RowCells {
 public:
  RowCells(const Sheet& sheet, std::uint32_t first, std::uint32_t last);
  const cellwright_model::store::Row* row(std::uint32_t row) const {
    return row >= first_ && row - first_ < rows_.size() ? rows_[row - first_] : nullptr;
  }
  const cellwright_model::cell::Cell* cell(std::uint32_t row, std::uint32_t col) const {
    const auto* r = this->row(row);
    return r != nullptr ? r->find(col) : nullptr;
  }
  // Null for an empty cell.
  const cellwright_core::value::Value* value(std::uint32_t row, std::uint32_t col) const;
  cellwright_model::style::StyleId style(std::uint32_t row, std::uint32_t col) const;

 private:
  const Sheet& sheet_;
  std::uint32_t first_;
  std::vector<const cellwright_model::store::Row*> rows_;
};

// Results worked out once per distinct stored value under a style, such as what a cell shows:
// a million cells of a thousand values are formatted a thousand times. An array value is
// worked out each time.
template <class T>
class ValueMemo {
 public:
  template <class Fn>
  T get(cellwright_model::style::StyleId style, const cellwright_core::value::Value& v, Fn&& compute) {
    using cellwright_core::value::Kind;
    Key key{style, v.kind(), 0, {}};
    switch (v.kind()) {
      case Kind::Number: key.bits = std::bit_cast<std::uint64_t>(v.as_number()); break;
      case Kind::Bool: key.bits = v.as_bool() ? 1 : 0; break;
      case Kind::Error: key.bits = v.as_error().byte(); break;
      // The text stays alive as long as the workbook the memo reads.
      case Kind::Text: key.text = v.as_text(); break;
      case Kind::Empty: break;
      default: return compute();
    }
    auto it = memo_.find(key);
    if (it == memo_.end()) it = memo_.emplace(key, compute()).first;
    return it->second;
  }

 private:
  struct Key {
    cellwright_model::style::StyleId style;
    cellwright_core::value::Kind kind;
    std::uint64_t bits;
    std::string_view text;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept {
      std::uint64_t h = std::hash<std::string_view>()(k.text);
      h = (h ^ k.bits) * 0x9E3779B97F4A7C15ull;
      h = (h ^ (std::uint64_t{k.style} << 8 | static_cast<std::uint64_t>(k.kind))) * 0x517CC1B727220A95ull;
      return static_cast<std::size_t>(h ^ (h >> 31));
    }
  };
  std::unordered_map<Key, T, KeyHash> memo_;
};

// Whether every stored cell of the rows first..last lies within the columns lo..hi, so that
// whole rows of the store may move.
bool rows_within(const cellwright_model::store::CellStore& cells, std::uint32_t first, std::uint32_t last,
                 std::uint32_t lo, std::uint32_t hi);
// Moves the relative references of a cell's formula by the offsets its cell moved, so that it
// keeps pointing at the same relative place.
void shift_formula(cellwright_model::cell::Cell& cell, std::int64_t rows, std::int64_t cols);
Result do_sort(Session& session, const RangeRef& range, bool header,
               const std::vector<SortKey>& keys, bool by_columns, bool match_case);

Result sort_ascending(Session& session, const Json& params);
Result sort_descending(Session& session, const Json& params);
Result sort(Session& session, const Json& params);

}  // namespace cellwright_engine::cmd::data
