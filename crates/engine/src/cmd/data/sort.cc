// Sorting the rows (or columns) of a block by up to 64 keys.
#include "cmd/data/sort.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <unicode/uchar.h>

#include "cellwright_core/compare.h"
#include "cellwright_engine/selection.h"
#include "cellwright_formula/adjust.h"
#include "cellwright_model/line_index.h"
#include "cmd/data/filter.h"
#include "cmd/sheet/sheet.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cmd::data {

using cellwright_core::addr::kColCount;
using cellwright_core::addr::kRowCount;
using cellwright_core::value::Value;
using cellwright_model::cell::Cell;
using cellwright_model::features::Anchor;
using cellwright_model::features::AnchorMode;

namespace {

// The Unicode Lowercase property: cased scripts beyond Latin (Greek, Cyrillic, Armenian,
// Georgian, Cherokee...) order their lower case first too.
bool is_lower(char32_t c) { return u_isULowercase(static_cast<UChar32>(c)); }

// The channels make a 24-bit number with red highest, so pure red is 0xFF0000. A colour that does
// not resolve gets a code above all of those and comes last in ascending order.
std::uint32_t colour_code(const cellwright_model::style::Color& c, const Workbook& wb) {
  auto rgb = c.resolve(wb.theme);
  if (!rgb) return 0xFFFFFFFFu;
  return (std::uint32_t{rgb->r} << 16) | (std::uint32_t{rgb->g} << 8) | rgb->b;
}

// `value` is filled for every kind of key, since the comparison also asks whether a cell is empty.
// `colour` is set only for colour keys and `rank` only for keys with a custom list.
struct KeyValue {
  Value value;
  std::uint32_t colour = 0;
  std::uint32_t rank = 0;
};

// A plain int lets the caller reverse the result by negating it.
int weak(std::weak_ordering o) { return o < 0 ? -1 : o > 0 ? 1 : 0; }

// It is the largest 32-bit value, so empty cells come after every ranked one.
inline constexpr std::uint32_t kEmptyRank = 0xFFFFFFFFu;

// Dense ranks of a values key under the sort order: lines whose values compare equal share a
// rank, empty cells get kEmptyRank. Numbers, which always come before every other kind, are
// ranked by a plain sort of their doubles with neighbours merged under the comparison's
// tolerance; the few other values go through the full comparison.
std::vector<std::uint32_t> value_ranks(const std::vector<KeyValue>& values) {
  const std::size_t n = values.size();
  std::vector<std::uint32_t> rank(n, kEmptyRank);
  std::vector<std::pair<double, std::uint32_t>> nums;
  std::vector<std::uint32_t> rest;
  for (std::size_t i = 0; i < n; ++i) {
    const Value& v = values[i].value;
    if (v.is_number()) {
      nums.emplace_back(v.as_number(), static_cast<std::uint32_t>(i));
    } else if (!v.is_empty()) {
      rest.push_back(static_cast<std::uint32_t>(i));
    }
  }
  // NaN goes after all numbers, because a comparison in which it equals everything would not be a
  // valid order for std::sort.
  std::sort(nums.begin(), nums.end(), [](const auto& a, const auto& b) {
    // NaN compares equal to everything in the sort order; keep it in one place.
    if (std::isnan(a.first) || std::isnan(b.first)) return !std::isnan(a.first) && std::isnan(b.first);
    return a.first < b.first;
  });
  // The rank goes up only where a number differs from its left neighbour: the values 3, 1, 3 get
  // ranks 1, 0, 1.
  std::uint32_t next = 0;
  for (std::size_t i = 0; i < nums.size(); ++i) {
    if (i > 0 && cellwright_core::value::compare_numbers(nums[i - 1].first, nums[i].first) != 0) ++next;
    rank[nums[i].second] = next;
  }
  // One more step gives the first non-number a rank above the last number; without it the two
  // would tie.
  if (!nums.empty()) ++next;
  // An unstable sort is enough, as equal values receive the same rank and the caller settles ties
  // by line index.
  std::sort(rest.begin(), rest.end(), [&](std::uint32_t a, std::uint32_t b) {
    return cellwright_core::value::sort_compare(values[a].value, values[b].value) < 0;
  });
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (i > 0 && cellwright_core::value::sort_compare(values[rest[i - 1]].value, values[rest[i]].value) != 0) ++next;
    rank[rest[i]] = next;
  }
  return rank;
}

}  // namespace

// Each slot points at the row handed out by the walk, so the sheet's cells must not change while
// this object is in use. Rows the walk does not visit keep a null slot, and a range with first
// after last leaves the table empty.
RowCells::RowCells(const Sheet& sheet, std::uint32_t first, std::uint32_t last) : sheet_(sheet), first_(first) {
  if (first > last) return;
  rows_.assign(std::size_t{last} - first + 1, nullptr);
  sheet.cells.for_each_row(first, last, [&](const cellwright_model::store::Row& r) { rows_[r.row() - first] = &r; });
}

// Null means there is nothing to show at that position, and the caller turns it into an empty
// value. The slower lookup through the sheet runs only when the sheet has spilled values at all.
const Value* RowCells::value(std::uint32_t row, std::uint32_t col) const {
  const Cell* c = cell(row, col);
  // A formula cell never shows a spilled value, even before its first result.
  if (c != nullptr && (!c->value.is_empty() || c->formula)) return &c->value;
  return sheet_.spill_values.empty() ? nullptr : sheet_.value_ref(row, col);
}

// A position without a stored cell can still have a style, so the sheet is asked for it.
cellwright_model::style::StyleId RowCells::style(std::uint32_t row, std::uint32_t col) const {
  const Cell* c = cell(row, col);
  return c != nullptr ? c->style : sheet_.style_id(row, col);
}

// Only the outermost used columns of each row are compared with the bounds, and empty rows pass.
// do_sort may move whole rows only when this holds, as cells outside the block would otherwise
// travel along.
bool rows_within(const cellwright_model::store::CellStore& cells, std::uint32_t first, std::uint32_t last,
                 std::uint32_t lo, std::uint32_t hi) {
  bool within = true;
  cells.for_each_row(first, last, [&](const cellwright_model::store::Row& r) {
    if (!r.empty() && (r.first_col() < lo || r.last_col() > hi)) within = false;
  });
  return within;
}

// The offsets are destination minus source. A cell moved three rows down that reads A2 then reads
// A5, while $A$2 stays. The shifted tree is a new object, so other holders of the old formula see
// no change.
void shift_formula(Cell& cell, std::int64_t rows, std::int64_t cols) {
  if (!cell.formula || (rows == 0 && cols == 0)) return;
  auto tree = cell.formula->expr_arc();
  if (!tree) return;
  auto shifted = std::make_shared<const cellwright_formula::ast::Expr>(
      cellwright_formula::adjust::shift_relative(*tree, rows, cols));
  cell.formula = cellwright_model::cell::FormulaRef::make(cell.formula->rewritten(shifted));
}

// A number counts from `first`, while letters name a sheet column whatever `first` is. With first
// 3, the number 2 gives index 5 and the text "C" gives index 2.
std::optional<std::uint32_t> col_param(const Json* value, std::uint32_t first) {
  if (value == nullptr) return std::nullopt;
  if (value->is_number_unsigned()) {
    const std::uint64_t v = value->get<std::uint64_t>() + first;
    if (v > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<std::uint32_t>(v);
  }
  if (!value->is_string()) return std::nullopt;
  std::string_view t = value->get_ref<const std::string&>();
  while (!t.empty() && t.front() == '$') t.remove_prefix(1);
  // The length limit keeps the 64-bit sum below from overflowing, and ruling out empty text means
  // n is at least 1 when 1 is taken off.
  if (t.empty() || t.size() > 7) return std::nullopt;
  std::uint64_t n = 0;
  for (char ch : t) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (ch < 'A' || ch > 'Z') return std::nullopt;
    // The letters are base-26 digits from 1 to 26: "AA" gives 1 * 26 + 1 = 27, which is index 26.
    n = n * 26 + static_cast<std::uint64_t>(ch - 'A' + 1);
  }
  if (n - 1 > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<std::uint32_t>(n - 1);
}

// An explicit range wins, then the table under the active cell, then the selection. A single
// selected cell grows to its surrounding region, and a larger selection is cut to the used range.
Or<RangeRef> data_range(const Session& session, const Json& params) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  if (params.is_object() && params.contains("range")) return target_range(session, params);
  const Sheet& sheet = *doc->workbook->sheet(doc->workbook->active_sheet);
  const CellRef a = doc->selection.active;
  if (const auto* t = sheet.table_at(a.row, a.col)) {
    RangeRef r = t->range;
    // The totals row is left out so that it is not sorted into the data. A table over rows 0 to 5
    // with a header and totals gives rows 0 to 4. One with only those two rows keeps both, since
    // cutting would leave no data row.
    if (t->totals_row && r.end.row > r.start.row) {
      const std::uint32_t first_data = r.start.row + (t->header_row ? 1 : 0);
      if (r.end.row - 1 >= first_data) r.end.row -= 1;
    }
    return r;
  }
  const RangeRef cur = doc->selection.ranges.empty() ? RangeRef::single(a) : doc->selection.ranges.back();
  if (cur.start == cur.end) {
    RangeRef r = selection::current_region(sheet, a.row, a.col);
    // A filtered list starts at its button row: a title right above it is no row of the list.
    if (const auto& af = sheet.autofilter;
        af && af->range.contains(a) && r.start.row < af->range.start.row)
      r.start.row = af->range.start.row;
    return r;
  }
  // Cutting to the used range keeps a whole-column selection from running to the end of the sheet.
  // On a sheet with no used range the active cell alone is returned, and a selection wholly
  // outside it is returned as it stands.
  auto used = sheet.used_range();
  if (!used) return RangeRef::single(a);
  if (auto i = cur.intersection(*used)) return *i;
  return cur;
}

// A range named by the caller is accepted even when it is blank; only a range derived from the
// selection has to hold something.
Or<RangeRef> list_range(const Session& session, const Json& params) {
  auto r = data_range(session, params);
  if (std::holds_alternative<EngineError>(r) || (params.is_object() && params.contains("range")))
    return r;
  const RangeRef range = std::get<RangeRef>(r);
  const DocState* doc = session.active_doc();
  const Sheet& sheet = *doc->workbook->sheet(doc->workbook->active_sheet);
  // A single empty cell outside any table means that no region was found around it, so there is no
  // list to work on.
  if (range.start == range.end && sheet.value(range.start.row, range.start.col).is_empty() &&
      !sheet.table_at(range.start.row, range.start.col))
    return EngineError::failed(
        "This can't be applied to the selected range. Select a single cell in a range and try "
        "again.");
  return r;
}

// A table's own setting decides first, then the AutoFilter's button row, and only then a
// comparison of the top two rows.
bool guess_header(const Workbook& workbook, const Sheet& sheet, const RangeRef& range) {
  if (const auto* t = sheet.table_at(range.start.row, range.start.col)) return t->header_row;
  // A block that starts on an AutoFilter's button row has that row for its header, however
  // much it looks like the rows under it: sorting it into them would leave the buttons over
  // data.
  if (const auto& af = sheet.autofilter;
      af && range.start.row == af->range.start.row && range.start.col >= af->range.start.col &&
      range.start.col <= af->range.end.col && range.end.row > range.start.row)
    return true;
  if (range.end.row == range.start.row) return false;
  // Each column can add a point for text above a non-empty cell that is not text, and another when
  // just one of the two cells is bold. One point is enough: "Price" above 12 makes the first row a
  // header, while two plain text rows score 0.
  int score = 0;
  const std::uint32_t r0 = range.start.row, r1 = r0 + 1;
  for (std::uint32_t c = range.start.col; c <= range.end.col; ++c) {
    const Value top = sheet.value(r0, c);
    const Value next = sheet.value(r1, c);
    if (top.is_text() && !next.is_empty() && !next.is_text()) ++score;
    const bool b0 = workbook.styles.get(sheet.style_id(r0, c)).font.bold;
    const bool b1 = workbook.styles.get(sheet.style_id(r1, c)).font.bold;
    if (b0 != b1) ++score;
    // Leaving here keeps the counter from wrapping to 0 when the range ends at the largest 32-bit
    // column.
    if (c == 0xFFFFFFFFu) break;
  }
  return score > 0;
}

// This breaks ties between texts that the main comparison already found equal. The first differing
// pair of characters decides: "apple" goes before "Apple". If both characters of that pair have
// the same case, or one text runs out first, the result is 0.
int case_order(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    // Decoding moves i and j past the character read, which is why the loop has no step of its
    // own.
    const char32_t x = plv_base::utf8::decode(a, i);
    const char32_t y = plv_base::utf8::decode(b, j);
    if (x == y) continue;
    const bool lx = is_lower(x), ly = is_lower(y);
    if (lx == ly) return 0;
    return lx ? -1 : 1;
  }
  return 0;
}

// `before` has the old line sizes and `after` must already have the new ones, so do_sort calls
// this only once the row entries have moved. Lines are looked up in new_position by their offset
// from first_line.
Anchor sorted_anchor(const Sheet& before, const Sheet& after, const Anchor& anchor, bool by_columns,
                     std::uint32_t first_line, std::uint32_t last_line,
                     const std::vector<std::uint32_t>& new_position) {
  if (anchor.mode == AnchorMode::Absolute) return anchor;
  const std::uint32_t line = by_columns ? anchor.cell.col : anchor.cell.row;
  if (line < first_line || line > last_line) return anchor;
  // The corner is measured in the old layout, where the anchor's size still matches the lines it
  // covers.
  const sheet::Corner corner = sheet::anchor_corner(before, anchor);
  Anchor out = anchor;
  (by_columns ? out.cell.col : out.cell.row) = first_line + new_position[line - first_line];
  const std::uint32_t cline = by_columns ? corner.col : corner.row;
  // An object that does not resize with cells, or whose far corner lies outside the sorted lines,
  // moves with its first line and keeps its size.
  if (anchor.mode != AnchorMode::MoveAndSize || cline < first_line || cline > last_line) return out;
  std::uint32_t ccol = corner.col, crow = corner.row;
  (by_columns ? ccol : crow) = first_line + new_position[cline - first_line];
  // Measured with every line shown, as the corner was (hidden rows under it stay its own).
  const auto left = [&](std::uint32_t c) {
    return cellwright_model::sheet::full_line_start(after.cols, c, after.default_col_width);
  };
  const auto top = [&](std::uint32_t r) {
    return cellwright_model::sheet::full_line_start(after.rows, r, after.default_row_height);
  };
  // The new size is the distance from the moved origin to the moved corner. The sort may put the
  // corner's line ahead of the origin's: with 15-point rows, a corner 5 points into row 2 and an
  // origin at the top of row 4 give 35 - 60 = -25, which is stored as 0.
  const double w = left(ccol) + corner.x - (left(out.cell.col) + out.dx);
  const double h = top(crow) + corner.y - (top(out.cell.row) + out.dy);
  out.width = static_cast<float>(std::max(0.0, w));
  out.height = static_cast<float>(std::max(0.0, h));
  return out;
}

Result do_sort(Session& session, const RangeRef& range, bool header, const std::vector<SortKey>& keys,
               bool by_columns, bool match_case) {
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  RangeRef area = range;
  // The header line is kept out of the sort, unless it is the only line of the range.
  if (header) {
    if (!by_columns && range.end.row > range.start.row) area.start.row += 1;
    if (by_columns && range.end.col > range.start.col) area.start.col += 1;
  }
  // The product is taken in 64 bits, so a huge range is refused here before arrays are sized from
  // it.
  const std::uint64_t cells = (std::uint64_t{area.end.row} - area.start.row + 1) *
                              (std::uint64_t{area.end.col} - area.start.col + 1);
  if (cells > kMaxSortCells) return bad("data.sort", std::string_view("range too large"));
  const std::size_t si = doc->workbook->active_sheet;
  // Old cells, row entries and pictures are read through this snapshot after the sheet has begun
  // to change, so every read of `before` below means the state ahead of the sort.
  const Snapshot before_wb = doc->workbook;
  const Sheet& before = *before_wb->sheet(si);
  const std::uint32_t first_line = by_columns ? area.start.col : area.start.row;
  const std::uint32_t last_line = by_columns ? area.end.col : area.end.row;
  const std::uint32_t first_cross = by_columns ? area.start.row : area.start.col;
  const std::uint32_t last_cross = by_columns ? area.end.row : area.end.col;
  const std::size_t n = std::size_t{last_line} - first_line + 1;
  // A line is what the sort moves and a cross position runs along it; this turns the pair into row
  // and column for either direction.
  auto at = [&](std::uint32_t line, std::uint32_t cross) {
    return by_columns ? CellRef(cross, line) : CellRef(line, cross);
  };
  const RangeRef result_area = area;

  Result r = transact(session, [&](Ctx& ctx) -> Result {
    // A merged area that reaches into the block would be torn apart by moving single lines, so the
    // sort stops before anything is changed.
    for (const auto& m : before.merges) {
      if (m.start != m.end && m.intersection(area))
        return EngineError::failed("To do this, all the merged cells need to be the same size.");
    }
    // Key values once per line and key; a row sort reads its rows with one walk of the store.
    std::optional<RowCells> line_cells;
    if (!by_columns) line_cells.emplace(before, first_line, last_line);
    std::vector<std::vector<KeyValue>> values(keys.size(), std::vector<KeyValue>(n));
    for (std::size_t k = 0; k < keys.size(); ++k) {
      const SortKey& key = keys[k];
      const bool fill = key.compare_by == "cellColor", font = key.compare_by == "fontColor";
      const bool values_key = key.compare_by == "values";
      for (std::size_t i = 0; i < n; ++i) {
        const CellRef c = by_columns ? CellRef(key.key_line, first_line + static_cast<std::uint32_t>(i))
                                     : CellRef(first_line + static_cast<std::uint32_t>(i), key.key_line);
        KeyValue& kv = values[k][i];
        // A key line past the sheet's edge reads as empty for every line, so it decides nothing
        // and the next key takes over.
        if (c.row >= kRowCount || c.col >= kColCount) {
          kv.value = Value();
        } else if (line_cells) {
          const Value* v = line_cells->value(c.row, c.col);
          kv.value = v != nullptr ? *v : Value();
        } else {
          kv.value = before.value(c.row, c.col);
        }
        if (fill || font) {
          const auto& st = before_wb->styles.get(line_cells ? line_cells->style(c.row, c.col) : before.style_id(c.row, c.col));
          kv.colour = colour_code(fill ? st.fill.fg : st.font.color, *before_wb);
        }
        if (values_key && key.custom_list) {
          const auto& list = *key.custom_list;
          // A cell that matches no entry ranks after the whole list. For the list Low, Mid, High,
          // the text "mid" ranks 1 and "Other" ranks 3. The match ignores ASCII case, and the
          // first of several equal entries counts.
          kv.rank = static_cast<std::uint32_t>(list.size());
          if (kv.value.is_text()) {
            const std::string_view t = kv.value.as_text();
            for (std::size_t e = 0; e < list.size(); ++e) {
              if (plv_base::ascii::iequal(list[e], t)) {
                kv.rank = static_cast<std::uint32_t>(e);
                break;
              }
            }
          }
        }
      }
    }
    // x and y are line offsets within the block. The first key that tells them apart decides, and
    // a tie on all keys returns false, which leaves the order to the stable sort.
    auto compare = [&](std::uint32_t x, std::uint32_t y) {
      for (std::size_t k = 0; k < keys.size(); ++k) {
        const SortKey& key = keys[k];
        const KeyValue& a = values[k][x];
        const KeyValue& b = values[k][y];
        int c = 0;
        if (key.compare_by == "values" && !key.custom_list) {
          c = weak(cellwright_core::value::sort_compare(a.value, b.value));
          if (c == 0 && match_case && a.value.is_text() && b.value.is_text())
            c = case_order(a.value.as_text(), b.value.as_text());
        } else if (key.compare_by == "values") {
          c = a.rank < b.rank ? -1 : a.rank > b.rank ? 1 : 0;
        } else {
          c = a.colour < b.colour ? -1 : a.colour > b.colour ? 1 : 0;
        }
        // The reversal is skipped when either cell is empty, so a plain values key keeps empty
        // cells last in descending order too.
        if (key.descending && !a.value.is_empty() && !b.value.is_empty()) c = -c;
        if (c != 0) return c < 0;
      }
      return false;
    };
    // order[p] is the old offset of the line that ends up at position p; everything that moves
    // later reads its source from here.
    std::vector<std::uint32_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
    // One or two plain value keys without case matching: each line's ranks packed into one
    // number, sorted with the line index breaking ties, which is the stable order.
    const bool packed = keys.size() <= 2 && !match_case && std::all_of(keys.begin(), keys.end(), [](const SortKey& k) {
      return k.compare_by == "values" && !k.custom_list;
    });
    if (packed) {
      std::vector<std::vector<std::uint32_t>> ranks;
      for (std::size_t k = 0; k < keys.size(); ++k) ranks.push_back(value_ranks(values[k]));
      std::vector<std::pair<std::uint64_t, std::uint32_t>> lines(n);
      for (std::size_t i = 0; i < n; ++i) {
        std::uint64_t key = 0;
        for (std::size_t k = 0; k < keys.size(); ++k) {
          // The first key ends up in the upper half of the number, so the second counts only when
          // the first ties. In descending order rank 0 becomes 0xFFFFFFFE, the highest below
          // kEmptyRank, and rank 1 becomes 0xFFFFFFFD.
          std::uint32_t r = ranks[k][i];
          // Descending reverses the non-empty ranks; empty cells stay last either way.
          if (keys[k].descending && r != kEmptyRank) r = kEmptyRank - 1 - r;
          key = (key << 32) | r;
        }
        lines[i] = {key, static_cast<std::uint32_t>(i)};
      }
      std::sort(lines.begin(), lines.end());
      for (std::size_t i = 0; i < n; ++i) order[i] = lines[i].second;
    } else {
      // Stability matters here, since the comparison knows nothing of the lines' original
      // positions.
      std::stable_sort(order.begin(), order.end(), compare);
    }
    // Lines already in order end the work before the sheet is opened for writing. The command
    // still answers with the sorted range.
    bool same = true;
    for (std::size_t i = 0; i < n && same; ++i) same = order[i] == i;
    if (same) return Json();

    auto s = ctx.sheet_mut(si);
    if (auto* e = std::get_if<EngineError>(&s)) return *e;
    Sheet& sheet = *std::get<Sheet*>(s);
    // Rows whose cells all lie inside the block move as whole rows of the store.
    const bool whole_rows = !by_columns && rows_within(before.cells, first_line, last_line, first_cross, last_cross);
    // Learning once that the block has no formulas saves a scan of every moved row further down.
    bool any_formula = false;
    if (whole_rows) {
      before.cells.for_each_row(first_line, last_line, [&](const cellwright_model::store::Row& r) {
        for (std::uint32_t i = 0; i < r.size() && !any_formula; ++i) any_formula = static_cast<bool>(r.cell_at(i).formula);
      });
    }
    if (whole_rows) {
      sheet.cells.permute_rows(first_line, last_line, order);
      // Moving rows in the store does not carry the pictures, which are kept in a map of their
      // own. Those in the block are removed here and put back at their new cells from the
      // snapshot.
      for (auto it = sheet.cell_pictures.begin(); it != sheet.cell_pictures.end();) {
        it = area.contains(it->first) ? sheet.cell_pictures.erase(it) : std::next(it);
      }
    }
    auto taken = whole_rows ? std::vector<std::pair<CellRef, Cell>>() : sheet.take_cells(area);
    // The taken cells, row by row, serve as the source of a row sort: no second lookup.
    std::vector<std::size_t> row_start;
    // The per-line index below needs the cells of each row to stand together, so it is used only
    // if the list really comes in row order.
    const bool by_taken = !by_columns && std::is_sorted(taken.begin(), taken.end(), [](const auto& a, const auto& b) {
      return a.first.row != b.first.row ? a.first.row < b.first.row : a.first.col < b.first.col;
    });
    if (by_taken) {
      // Counts are stored one slot ahead and then summed, so line i owns the cells from
      // row_start[i] up to row_start[i + 1]. Lines with 2, 0 and 3 cells give 0, 2, 2, 5, and the
      // middle line gets an empty span.
      row_start.assign(n + 1, 0);
      for (const auto& [pos, cell] : taken) ++row_start[pos.row - first_line + 1];
      for (std::size_t i = 0; i < n; ++i) row_start[i + 1] += row_start[i];
    }
    std::vector<std::pair<CellRef, std::shared_ptr<const cellwright_model::cell::CellPicture>>> pictures;
    // p is the destination and order[p] the source. A line going from row 7 to row 4 has offset
    // -3, by which its formulas are shifted.
    for (std::size_t p = 0; p < n; ++p) {
      const std::uint32_t src = first_line + order[p];
      const std::uint32_t dst = first_line + static_cast<std::uint32_t>(p);
      const std::int64_t offset = std::int64_t{dst} - src;
      // The cell comes in by value, so shifting its formula does not touch the one in the
      // snapshot. `from` is the old position and supplies the coordinate that stays the same.
      auto place = [&](CellRef from, Cell moved) {
        const CellRef to = by_columns ? CellRef(from.row, dst) : CellRef(dst, from.col);
        shift_formula(moved, by_columns ? 0 : offset, by_columns ? offset : 0);
        sheet.cells.set(to.row, to.col, std::move(moved));
      };
      if (whole_rows) {
        // The cells are in place; only formulas need their relative references moved.
        if (offset != 0 && any_formula) {
          // The columns are collected first because `place` writes into the very row being walked.
          std::vector<std::uint32_t> with_formula;
          for (const auto& cc : sheet.cells.row(dst, first_cross, last_cross)) {
            if (cc.cell.formula) with_formula.push_back(cc.col);
          }
          for (std::uint32_t col : with_formula) place(CellRef(src, col), *sheet.cells.get(dst, col));
        }
      } else if (by_taken) {
        // Moving the cells out is allowed because `order` names each source line exactly once.
        const std::size_t i = src - first_line;
        for (std::size_t k = row_start[i]; k < row_start[i + 1]; ++k)
          place(taken[k].first, std::move(taken[k].second));
      } else if (!by_columns) {
        // The block has already been emptied in the sheet, so the source cells come from the
        // snapshot.
        for (const auto& cc : before.cells.row(src, first_cross, last_cross)) place(CellRef(src, cc.col), cc.cell);
      } else {
        for (std::uint32_t cr = first_cross; cr <= last_cross; ++cr) {
          if (const Cell* c = before.cells.get(cr, src)) place(CellRef(cr, src), *c);
        }
      }
      // Pictures are gathered for all lines first and written after the loop, each under the
      // position its cell has moved to.
      for (std::uint32_t cr = first_cross; !before.cell_pictures.empty() && cr <= last_cross; ++cr) {
        auto it = before.cell_pictures.find(at(src, cr));
        if (it != before.cell_pictures.end()) pictures.emplace_back(at(dst, cr), it->second);
      }
    }
    for (auto& [cell, pic] : pictures) sheet.cell_pictures[cell] = pic;
    if (!by_columns) {
      // Height and the other row settings travel with the row, but the hidden flag belongs to the
      // position. If row 8 is hidden with height 30 and moves to visible row 3, row 3 gets height
      // 30 and stays visible.
      for (std::size_t p = 0; p < n; ++p) {
        const std::uint32_t src = first_line + order[p];
        const std::uint32_t dst = first_line + static_cast<std::uint32_t>(p);
        if (src == dst) continue;
        auto from = before.rows.find(src);
        auto own = before.rows.find(dst);
        const bool hidden = own != before.rows.end() && own->second.hidden;
        if (from != before.rows.end()) {
          auto info = from->second;
          info.hidden = hidden;
          sheet.rows[dst] = info;
        } else if (own != before.rows.end()) {
          // The incoming row had no entry, so the height of the row that stood here is dropped,
          // while the rest of the entry, including its hidden flag, stays.
          sheet.rows[dst].size.reset();
        }
      }
    }
    std::vector<std::uint32_t> new_position(n);
    for (std::size_t p = 0; p < n; ++p) new_position[order[p]] = static_cast<std::uint32_t>(p);
    // An object whose anchor cell lies beside the block stays put, even if its row or column
    // number is among the sorted lines.
    auto follow = [&](Anchor& a) {
      const std::uint32_t cross = by_columns ? a.cell.row : a.cell.col;
      if (cross < first_cross || cross > last_cross) return;
      a = sorted_anchor(before, sheet, a, by_columns, first_line, last_line, new_position);
    };
    // A sparkline in the sorted block is part of its row, as Excel sorts it: it goes where
    // its row goes, its data moved as the row's formulas are, so that it goes on drawing its
    // own row's figures rather than those of the row sorted into its old place.
    for (auto& sp : sheet.sparklines) {
      if (!area.contains(sp.cell)) continue;
      const std::uint32_t line = by_columns ? sp.cell.col : sp.cell.row;
      // The difference is taken in signed 64 bits because a line may move up as well as down.
      const std::int64_t offset = std::int64_t{new_position[line - first_line]} + first_line - line;
      sp = sheet::moved_sparkline(sp, by_columns ? 0 : offset, by_columns ? offset : 0);
    }
    for (auto& im : sheet.images) follow(im.anchor);
    for (auto& ch : sheet.charts) follow(ch.anchor);
    for (auto& sh : sheet.shapes) follow(sh.anchor);
    // A filtered table's hidden flags stay with the row positions, so the sorted rows are
    // decided again: rows its criteria reject stay hidden and none that pass are hidden.
    if (!by_columns) {
      // The filters read cell values, so they are evaluated only now that the cells stand in their
      // new rows. A column sort leaves every row in place and skips this.
      for (std::size_t ti = 0; ti < sheet.tables.size(); ++ti) {
        const auto& t = sheet.tables[ti];
        if (!t.filter.empty() && t.header_row && table_filter_range(t).intersection(area))
          apply_table_filter(ctx.workbook, si, ti);
      }
      // So is the sheet's own AutoFilter: otherwise a row its criteria hid would show at a
      // position that was shown, and a row they pass would sit hidden.
      if (const auto& af = sheet.autofilter;
          af && !af->criteria.empty() && af->range.intersection(area))
        apply_filter(ctx.workbook, si);
    }
    // The whole block is reported as changed, and a full recalculation follows because formulas
    // elsewhere may read cells that now hold other values.
    ctx.blocks.push_back(ChangedBlock{si, area});
    ctx.full_recalc = true;
    return Json();
  });
  if (auto* e = std::get_if<EngineError>(&r)) return *e;
  // The range reported leaves out a header line that was not sorted.
  return Json{{"sorted", result_area.a1()}};
}

namespace {

Result quick_sort(Session& session, const Json& params, bool ascending) {
  auto range_r = list_range(session, params);
  if (auto* e = std::get_if<EngineError>(&range_r)) return *e;
  const RangeRef range = std::get<RangeRef>(range_r);
  const DocState* doc = session.active_doc();
  // Without a readable "column" the active cell's column is the key. It is then clamped into the
  // range, so with the active cell in column B and a range over D to F the sort goes by D.
  std::uint32_t col = col_param(member(params, "column"), range.start.col).value_or(doc->selection.active.col);
  col = std::clamp(col, range.start.col, range.end.col);
  const Sheet& sheet = *doc->workbook->sheet(doc->workbook->active_sheet);
  const bool header = guess_header(*doc->workbook, sheet, range);
  SortKey key;
  key.key_line = col;
  key.descending = !ascending;
  return do_sort(session, range, header, {key}, false, false);
}

}  // namespace

Result sort_ascending(Session& session, const Json& params) { return quick_sort(session, params, true); }
Result sort_descending(Session& session, const Json& params) { return quick_sort(session, params, false); }

Result sort(Session& session, const Json& params) {
  auto range_r = list_range(session, params);
  if (auto* e = std::get_if<EngineError>(&range_r)) return *e;
  const RangeRef range = std::get<RangeRef>(range_r);
  const DocState* doc = session.active_doc();
  const Sheet& sheet = *doc->workbook->sheet(doc->workbook->active_sheet);
  const bool header = bool_param(params, "header").value_or(guess_header(*doc->workbook, sheet, range));
  // Only the exact text "columns" sorts columns; anything else, or nothing, sorts rows.
  const bool by_columns = str_param(params, "orientation") == std::optional<std::string_view>("columns");
  const bool match_case = bool_param(params, "matchCase").value_or(false);
  std::vector<SortKey> keys;
  if (const Json* list = member(params, "keys"); list != nullptr && list->is_array()) {
    for (const auto& k : *list) {
      if (!k.is_object()) continue;
      SortKey key;
      std::optional<std::uint32_t> line;
      if (by_columns) {
        if (const Json* row = member(k, "row"); row != nullptr && row->is_number_unsigned()) {
          // A "row" is a one-based sheet row, not counted from the range: 3 gives line index 2.
          // Zero is refused, as taking 1 off would wrap.
          const std::uint64_t v = row->get<std::uint64_t>();
          if (v == 0 || v > 0xFFFFFFFFull)
            return bad("data.sort", std::string_view("sort key row must be 1 or greater"));
          line = static_cast<std::uint32_t>(v - 1);
        } else {
          // In a column sort without a usable "row", a number in "column" counts from the first
          // row of the range.
          line = col_param(member(k, "column"), range.start.row);
        }
      } else {
        line = col_param(member(k, "column"), range.start.col);
      }
      // A key whose line cannot be read is left out instead of failing the command. If no key is
      // left, the dialog is asked for below.
      if (!line) continue;
      key.key_line = *line;
      key.descending = str_param(k, "order") == std::optional<std::string_view>("desc");
      if (auto by = str_param(k, "by")) key.compare_by = std::string(*by);
      // Entries that are not strings are skipped, which closes up the positions of those after
      // them. An empty list is still a list: every cell then ranks 0 and the key decides nothing.
      if (const Json* cl = member(k, "customList"); cl != nullptr && cl->is_array()) {
        std::vector<std::string> texts;
        for (const auto& e : *cl) {
          if (e.is_string()) texts.push_back(e.get<std::string>());
        }
        key.custom_list = std::move(texts);
      }
      keys.push_back(std::move(key));
    }
  }
  // With no keys to sort by, the document is left alone and the sort dialog is requested, with the
  // range and header choice found here to start from. That range still includes the header line.
  if (keys.empty()) {
    session.ui_requests.push_back(UiRequest{UiRequest::Kind::Dialog, "sort",
                                            dump(Json{{"range", range.a1()}, {"header", header}})});
    return Json();
  }
  if (keys.size() > kMaxSortKeys) return bad("data.sort", std::string_view("too many sort levels (64 max)"));
  return do_sort(session, range, header, keys, by_columns, match_case);
}

}  // namespace cellwright_engine::cmd::data
