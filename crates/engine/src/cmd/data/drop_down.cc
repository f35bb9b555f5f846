// The entries of a column's AutoFilter drop-down: the full read (a long column on several
// threads at once) and the index that keeps the last column listed up to date across edits.
#include "cmd/data/drop_down.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <future>
#include <map>
#include <thread>
#include <variant>

#include "cellwright_core/compare.h"
#include "cellwright_engine/display.h"
#include "cellwright_model/style.h"
#include "cellwright_numfmt/number_format.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cmd::data {

using cellwright_core::value::Value;
using cellwright_model::features::FilterCriterion;
using cellwright_model::style::StyleId;
namespace fc = cellwright_model::features::filter_criterion;

namespace {

// A drop-down's column is listed on up to this many threads, each given at least this many
// rows.
constexpr std::size_t kDropThreads = 8;
constexpr std::uint32_t kDropRowsPerThread = 65536;

// Entries a block of a list is filled with when read, and the most it holds before it is
// split in two: small enough that an entry comes and goes in a few microseconds, large enough
// that a million entries take a thousand blocks.
constexpr std::size_t kBlockEntries = 1024;
constexpr std::size_t kBlockMost = 2 * kBlockEntries;

}  // namespace

std::optional<std::size_t> filter_table(const Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  const auto* t = sheet.table_at(row, col);
  if (t == nullptr || !t->header_row) return std::nullopt;
  return static_cast<std::size_t>(t - sheet.tables.data());
}

RangeRef table_filter_range(const cellwright_model::features::Table& table) {
  RangeRef r = table.range;
  if (table.totals_row && r.end.row > r.start.row) --r.end.row;
  return r;
}

namespace {

// What a drop-down of the column lists: its sheet, the data rows and the column's criterion.
struct DropScope {
  const Sheet* sheet = nullptr;
  const FilterCriterion* criterion = nullptr;
  const fc::Values* values = nullptr;
  std::uint32_t first = 0, last = 0;
  bool listed = false;  // false without an AutoFilter or without data rows
};

DropScope drop_scope(const Workbook& workbook, std::size_t si, std::uint32_t column,
                     std::uint32_t row) {
  DropScope s;
  s.sheet = si < workbook.sheets.size() ? workbook.sheet(si) : nullptr;
  if (s.sheet == nullptr) return s;
  const std::optional<std::size_t> table =
      row == kSheetFilter ? std::nullopt : filter_table(*s.sheet, row, column);
  // A button on a table's header lists the table's column under the table's own criterion.
  if (table && s.sheet->tables[*table].range.start.row != row) return s;
  if (!table && !s.sheet->autofilter) return s;
  const RangeRef range =
      table ? table_filter_range(s.sheet->tables[*table]) : s.sheet->autofilter->range;
  const auto& criteria = table ? s.sheet->tables[*table].filter : s.sheet->autofilter->criteria;
  const std::uint32_t offset = column < range.start.col ? 0 : column - range.start.col;
  for (const auto& [off, c] : criteria) {
    if (off == offset) {
      s.criterion = &c;
      break;
    }
  }
  s.values = s.criterion != nullptr ? std::get_if<fc::Values>(&s.criterion->kind) : nullptr;
  if (range.end.row <= range.start.row) return s;
  s.first = range.start.row + 1;
  s.last = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(range.end.row, std::uint64_t{range.start.row} + 1000000));
  s.listed = true;
  return s;
}

// The criterion's values folded once, so that a long list is not walked for every entry.
std::unordered_set<std::string> folded_values(const fc::Values* values) {
  std::unordered_set<std::string> folded;
  if (values != nullptr)
    for (const auto& v : values->values) folded.insert(plv_base::ascii::lower(v));
  return folded;
}

bool is_checked(const fc::Values* values, const std::unordered_set<std::string>& folded,
                const std::string& shown) {
  return values == nullptr || folded.contains(plv_base::ascii::lower(shown));
}

std::int64_t millionths(double x) {
  const double scaled = std::trunc(x * 1e6);
  return std::isnan(scaled) ? 0
         : scaled >= 9.2e18 ? INT64_MAX
         : scaled <= -9.2e18 ? INT64_MIN
                             : static_cast<std::int64_t>(scaled);
}

std::string lower_key(std::string_view s) {
  if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return plv_base::ascii::lower(s);
  std::string low;
  for (char32_t ch : cellwright_core::value::text_key(s)) plv_base::utf8::append(low, ch);
  return low;
}

// The entry's place in the order, from the value it shows.
void place_of(DropEntry& e, const Value& v) {
  switch (v.kind()) {
    case cellwright_core::value::Kind::Number: e.number = millionths(v.as_number()); break;
    case cellwright_core::value::Kind::Text:
      e.kind = 1;
      e.low = lower_key(v.as_text());
      break;
    case cellwright_core::value::Kind::Bool:
      e.kind = 2;
      e.number = v.as_bool() ? 1 : 0;
      break;
    default:
      e.kind = 3;
      e.low = v.display();
      break;
  }
}

// Each style's number format parsed once.
using FormatMemo = std::map<StyleId, cellwright_numfmt::NumberFormat>;

std::string shown_in(const Workbook& workbook, const Value& v, StyleId style, FormatMemo& formats) {
  auto f = formats.find(style);
  if (f == formats.end())
    f = formats.emplace(style, display::parsed(workbook.styles.get(style).num_fmt.text())).first;
  return display::value_text_in(workbook, v, f->second);
}

// The entries' order: kind, number, lowered text, shown text (texts by bytes).
int entry_compare(const DropEntry& a, const DropEntry& b) {
  if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
  if (a.number != b.number) return a.number < b.number ? -1 : 1;
  if (const int c = a.low.compare(b.low); c != 0) return c;
  return a.shown.compare(b.shown);
}

// One distinct (style, value) of a drop-down's column: the cell it was first met in, how
// many cells hold it, and the low half of its hash for growing the table of them (a table
// never has 2^32 slots), so that a million of them stay as small as without the count.
struct DropCell {
  const Value* value = nullptr;
  StyleId style = 0;
  std::uint32_t row = 0;
  std::uint32_t hash = 0;
  std::uint32_t cells = 1;
};

std::size_t drop_hash(const Value& v, StyleId style) {
  std::size_t h = 0;
  switch (v.kind()) {
    case cellwright_core::value::Kind::Number:
      h = std::hash<std::uint64_t>{}(std::bit_cast<std::uint64_t>(v.as_number()));
      break;
    case cellwright_core::value::Kind::Text: h = std::hash<std::string_view>{}(v.as_text()); break;
    case cellwright_core::value::Kind::Bool: h = v.as_bool() ? 1 : 2; break;
    default: h = 3; break;
  }
  // The finaliser of splitmix64: numbers' bits differ mostly in their high bits, and the
  // table takes the low ones.
  std::uint64_t x = h + static_cast<std::uint64_t>(v.kind()) * 0x9E3779B97F4A7C15ull +
                    std::uint64_t{style} * 0xC2B2AE3D27D4EB4Full;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return static_cast<std::size_t>(x ^ (x >> 31));
}

// Equal values show equal texts (errors and arrays are told apart by their own text); numbers
// are equal by their bits, so that 0 and -0 are not taken for one another.
bool same_value(const Value& a, const Value& v) {
  if (a.kind() != v.kind()) return false;
  switch (v.kind()) {
    case cellwright_core::value::Kind::Number:
      return std::bit_cast<std::uint64_t>(a.as_number()) == std::bit_cast<std::uint64_t>(v.as_number());
    case cellwright_core::value::Kind::Text: return a.as_text() == v.as_text();
    case cellwright_core::value::Kind::Bool: return a.as_bool() == v.as_bool();
    default: return a.display() == v.display();
  }
}

// The distinct (style, value) pairs of a column, in an open-addressed table of indexes.
class DropCells {
 public:
  std::vector<DropCell> cells;

  // Room for `n` distinct pairs without growing.
  void reserve(std::size_t n) {
    std::size_t size = 64;
    while (size < 2 * n) size *= 2;
    if (size > slots_.size()) slots_.assign(size, 0);
  }

  void add(const Value& v, StyleId style, std::uint32_t row) {
    if ((cells.size() + 1) * 2 > slots_.size()) grow();
    const auto h = static_cast<std::uint32_t>(drop_hash(v, style));
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      if (slots_[i] == 0) {
        cells.push_back(DropCell{&v, style, row, h});
        slots_[i] = static_cast<std::uint32_t>(cells.size());
        return;
      }
      DropCell& c = cells[slots_[i] - 1];
      if (c.hash == h && c.style == style && same_value(*c.value, v)) {
        ++c.cells;
        return;
      }
    }
  }

 private:
  std::vector<std::uint32_t> slots_;  // index + 1 into cells, 0 free

  void grow() {
    slots_.assign(std::max<std::size_t>(64, slots_.size() * 2), 0);
    rehash();
  }
  void rehash() {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t k = 0; k < cells.size(); ++k) {
      std::size_t i = cells[k].hash & mask;
      while (slots_[i] != 0) i = (i + 1) & mask;
      slots_[i] = static_cast<std::uint32_t>(k + 1);
    }
  }
};

// An entry's place as the sort moves it: with the first 16 bytes of the lowered text at hand,
// most comparisons never reach the entries themselves.
struct DropKey {
  std::uint8_t kind = 0;
  std::uint8_t part = 0;
  std::int64_t number = 0;
  std::uint64_t head[2] = {0, 0};
  std::uint32_t entry = 0;
};

// One stretch of the column's rows, listed on a thread of its own: its distinct entries and
// their places in order.
struct DropPart {
  std::vector<DropEntry> entries;
  std::vector<DropKey> keys;
  bool blanks = false;
  StyleId max_style = 0;
};

DropKey key_of(const DropEntry& e, std::uint8_t part, std::uint32_t index) {
  DropKey k{e.kind, part, e.number, {0, 0}, index};
  for (std::size_t i = 0; i < 16 && i < e.low.size(); ++i)
    k.head[i / 8] |= std::uint64_t{static_cast<unsigned char>(e.low[i])} << (56 - 8 * (i % 8));
  return k;
}

// entry_compare of the keys' entries, most often decided by the keys alone.
int drop_compare(const DropKey& a, const DropKey& b, const std::vector<DropPart>& parts) {
  if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
  if (a.number != b.number) return a.number < b.number ? -1 : 1;
  if (a.head[0] != b.head[0]) return a.head[0] < b.head[0] ? -1 : 1;
  if (a.head[1] != b.head[1]) return a.head[1] < b.head[1] ? -1 : 1;
  const DropEntry& x = parts[a.part].entries[a.entry];
  const DropEntry& y = parts[b.part].entries[b.entry];
  if (const int c = x.low.compare(y.low); c != 0) return c;
  return x.shown.compare(y.shown);
}

// The stretch of rows from..to listed into parts[part]: each distinct style and value met once,
// formatted once and placed; shown formulas are each cell's own text, so there every cell
// is an entry of its own until the merge folds equal ones.
void list_part(const Workbook& workbook, const Sheet& sheet, std::uint32_t column,
               std::uint32_t from, std::uint32_t to, const fc::Values* values,
               const std::unordered_set<std::string>& folded, std::uint8_t index,
               std::vector<DropPart>& parts) {
  DropPart& part = parts[index];
  DropCells distinct;
  distinct.reserve(std::min<std::uint32_t>(to - from + 1, 1u << 16));
  for (std::uint32_t r = from;; ++r) {
    const Value* v = sheet.value_ref(r, column);
    if (v == nullptr || v->is_empty()) {
      part.blanks = true;
    } else if (sheet.show_formulas) {
      distinct.cells.push_back(DropCell{v, 0, r, 0});
    } else {
      distinct.add(*v, sheet.style_id(r, column), r);
    }
    if (r == to) break;
  }
  FormatMemo formats;
  part.entries.resize(distinct.cells.size());
  part.keys.reserve(distinct.cells.size());
  for (std::size_t i = 0; i < part.entries.size(); ++i) {
    const DropCell& c = distinct.cells[i];
    DropEntry& e = part.entries[i];
    place_of(e, *c.value);
    e.shown = sheet.show_formulas ? display::cell_text(workbook, sheet, c.row, column)
                                  : shown_in(workbook, *c.value, c.style, formats);
    e.checked = is_checked(values, folded, e.shown);
    e.cells = c.cells;
    part.max_style = std::max(part.max_style, c.style);
    part.keys.push_back(key_of(e, index, static_cast<std::uint32_t>(i)));
  }
  std::sort(part.keys.begin(), part.keys.end(),
            [&](const DropKey& a, const DropKey& b) { return drop_compare(a, b, parts) < 0; });
}

// Two places equal but perhaps for the shown text.
bool drop_place_equal(const DropKey& a, const DropKey& b, const std::vector<DropPart>& parts) {
  return a.kind == b.kind && a.number == b.number && a.head[0] == b.head[0] &&
         a.head[1] == b.head[1] &&
         parts[a.part].entries[a.entry].low == parts[b.part].entries[b.entry].low;
}

// The column read in stretches, each on a thread, each stretch's entries in order.
struct ColumnRead {
  std::vector<DropPart> parts;
  std::size_t entries = 0;  // before equal ones are folded
  bool blanks = false;
  StyleId max_style = 0;
};

ColumnRead read_column(const Workbook& workbook, const DropScope& scope, std::uint32_t column,
                       const std::unordered_set<std::string>& folded) {
  const std::uint32_t rows = scope.last - scope.first + 1;
  const std::size_t threads =
      std::clamp<std::size_t>(std::min<std::size_t>(std::thread::hardware_concurrency(), kDropThreads),
                              1, std::max<std::uint32_t>(rows / kDropRowsPerThread, 1));
  ColumnRead read;
  read.parts.resize(threads);
  const auto list = [&](std::size_t p) {
    const std::uint32_t from = scope.first + static_cast<std::uint32_t>(std::uint64_t{rows} * p / threads);
    const std::uint32_t to =
        scope.first + static_cast<std::uint32_t>(std::uint64_t{rows} * (p + 1) / threads) - 1;
    list_part(workbook, *scope.sheet, column, from, to, scope.values, folded,
              static_cast<std::uint8_t>(p), read.parts);
  };
  std::vector<std::future<void>> running;
  for (std::size_t p = 1; p < threads; ++p) running.push_back(std::async(std::launch::async, list, p));
  list(0);
  for (auto& r : running) r.get();
  for (const auto& part : read.parts) {
    read.entries += part.keys.size();
    read.blanks = read.blanks || part.blanks;
    read.max_style = std::max(read.max_style, part.max_style);
  }
  return read;
}

// The stretches' places merged in one pass, emit(DropEntry&) given each entry in order to
// move from; equal entries (the same value in two stretches, or two styles showing a value
// alike) follow each other and are given once, with the cells of all.
template <class Emit>
void merge_parts(std::vector<DropPart>& parts, Emit&& emit) {
  std::vector<std::size_t> at(parts.size(), 0);
  const auto entry = [&](const DropKey& k) -> DropEntry& { return parts[k.part].entries[k.entry]; };
  const DropKey* pending = nullptr;
  for (;;) {
    std::size_t best = parts.size();
    for (std::size_t p = 0; p < parts.size(); ++p) {
      if (at[p] == parts[p].keys.size()) continue;
      if (best == parts.size() ||
          drop_compare(parts[p].keys[at[p]], parts[best].keys[at[best]], parts) < 0)
        best = p;
    }
    if (best == parts.size()) break;
    const DropKey& k = parts[best].keys[at[best]++];
    if (pending != nullptr && drop_place_equal(*pending, k, parts) &&
        entry(*pending).shown == entry(k).shown) {
      entry(*pending).cells += entry(k).cells;
      continue;
    }
    if (pending != nullptr) emit(entry(*pending));
    pending = &k;
  }
  if (pending != nullptr) emit(entry(*pending));
}

// Whether the column's rows first..last hold a spilled value: a spill shows in cells that
// store none, under the row's or column's style, which the index does not follow.
bool spills_into(const Sheet& sheet, std::uint32_t column, std::uint32_t first, std::uint32_t last) {
  return std::any_of(sheet.spill_values.begin(), sheet.spill_values.end(), [&](const auto& e) {
    return e.first.col == column && e.first.row >= first && e.first.row <= last;
  });
}

// Whether two cells (either may be absent) stand for the same entry: both blank, or the same
// style and value.
bool same_entry(const cellwright_model::cell::Cell* a, const cellwright_model::cell::Cell* b) {
  const bool a_blank = a == nullptr || a->value.is_empty();
  const bool b_blank = b == nullptr || b->value.is_empty();
  if (a_blank || b_blank) return a_blank == b_blank;
  return a->style == b->style && same_value(a->value, b->value);
}

}  // namespace

std::vector<std::pair<std::string, bool>> filter_values(const Workbook& workbook, std::size_t si,
                                                        std::uint32_t column, std::uint32_t row) {
  std::vector<std::pair<std::string, bool>> out;
  const DropScope scope = drop_scope(workbook, si, column, row);
  if (!scope.listed) return out;
  const auto folded = folded_values(scope.values);
  ColumnRead read = read_column(workbook, scope, column, folded);
  out.reserve(read.entries + 1);
  merge_parts(read.parts, [&](DropEntry& e) { out.emplace_back(std::move(e.shown), e.checked); });
  if (read.blanks) out.emplace_back("(Blanks)", scope.values == nullptr || scope.values->blanks);
  return out;
}

// ---- the list

DropDownList::DropDownList(const std::vector<std::pair<std::string, bool>>& entries) {
  for (const auto& [text, on] : entries) {
    DropEntry e;
    e.shown = text;
    e.checked = on;
    push_back(std::move(e));
  }
  restart();
}

const std::string& DropDownList::blanks_text() {
  static const std::string text = "(Blanks)";
  return text;
}

void DropDownList::Block::insert(std::size_t at, DropEntry&& e) {
  checked.insert(checked.begin() + static_cast<std::ptrdiff_t>(at), e.checked ? 1 : 0);
  entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), std::move(e));
}

void DropDownList::Block::erase(std::size_t at) {
  checked.erase(checked.begin() + static_cast<std::ptrdiff_t>(at));
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(at));
}

std::shared_ptr<DropDownList::Block> DropDownList::Block::split(std::size_t at) {
  auto second = std::make_shared<Block>();
  const auto from = static_cast<std::ptrdiff_t>(at);
  second->entries.assign(std::make_move_iterator(entries.begin() + from),
                         std::make_move_iterator(entries.end()));
  second->checked.assign(checked.begin() + from, checked.end());
  entries.erase(entries.begin() + from, entries.end());
  checked.erase(checked.begin() + from, checked.end());
  return second;
}

void DropDownList::push_back(DropEntry&& e) {
  if (blocks_.empty() || blocks_.back()->entries.size() >= kBlockEntries) {
    blocks_.push_back(std::make_shared<Block>());
    blocks_.back()->entries.reserve(kBlockEntries);
    blocks_.back()->checked.reserve(kBlockEntries);
  }
  Block& last = *blocks_.back();
  last.checked.push_back(e.checked ? 1 : 0);
  last.entries.push_back(std::move(e));
}

void DropDownList::append_checked(std::vector<char>& out) const {
  out.reserve(out.size() + size());
  for (const auto& block : blocks_) out.insert(out.end(), block->checked.begin(), block->checked.end());
  if (blanks_) out.push_back(blanks_checked_ ? 1 : 0);
}

void DropDownList::restart() {
  starts_.resize(blocks_.size());
  count_ = 0;
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    starts_[b] = count_;
    count_ += blocks_[b]->entries.size();
  }
}

std::size_t DropDownList::block_of(std::size_t i) const {
  return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), i) - starts_.begin()) - 1;
}

const std::string& DropDownList::text(std::size_t i) const {
  if (i >= count_) return blanks_text();
  const std::size_t b = block_of(i);
  return blocks_[b]->entries[i - starts_[b]].shown;
}

bool DropDownList::checked(std::size_t i) const {
  if (i >= count_) return blanks_checked_;
  const std::size_t b = block_of(i);
  return blocks_[b]->checked[i - starts_[b]] != 0;
}

std::vector<std::pair<std::string, bool>> DropDownList::entries() const {
  std::vector<std::pair<std::string, bool>> out;
  out.reserve(size());
  for_each([&](const std::string& text, bool on) { out.emplace_back(text, on); });
  return out;
}

std::pair<std::size_t, std::size_t> DropDownList::lower_bound(const DropEntry& e) const {
  const auto past = [&](const std::shared_ptr<Block>& block) {
    return entry_compare(block->entries.back(), e) < 0;
  };
  const auto b = static_cast<std::size_t>(
      std::partition_point(blocks_.begin(), blocks_.end(), past) - blocks_.begin());
  if (b == blocks_.size()) return {b == 0 ? 0 : b - 1, b == 0 ? 0 : blocks_.back()->entries.size()};
  const auto& entries = blocks_[b]->entries;
  const auto at = std::lower_bound(entries.begin(), entries.end(), e, [](const DropEntry& x, const DropEntry& y) {
    return entry_compare(x, y) < 0;
  });
  return {b, static_cast<std::size_t>(at - entries.begin())};
}

DropDownList::Block& DropDownList::own(std::size_t block) {
  auto& b = blocks_[block];
  if (b.use_count() != 1) b = std::make_shared<Block>(*b);
  return *b;
}

// ---- the index

std::shared_ptr<const DropDownList> DropDownIndex::list(const Snapshot& workbook, std::size_t sheet,
                                                        std::uint32_t column, std::uint32_t row) {
  if (!workbook) return std::make_shared<const DropDownList>();
  if (list_ && sheet == sheet_ && column == column_ && row == row_) {
    if (workbook == workbook_) {
      last_ = How::Kept;
      return list_;
    }
    if (follows_ && update(workbook)) {
      last_ = How::Updated;
      return list_;
    }
  }
  read(workbook, sheet, column, row);
  last_ = How::Read;
  return list_;
}

void DropDownIndex::read(const Snapshot& workbook, std::size_t sheet, std::uint32_t column,
                         std::uint32_t row) {
  workbook_ = workbook;
  sheet_ = sheet;
  column_ = column;
  row_ = row;
  follows_ = false;
  filled_ = 0;
  max_style_ = 0;
  criterion_.reset();
  folded_.clear();
  auto list = std::make_shared<DropDownList>();
  const DropScope scope = drop_scope(*workbook, sheet, column, row);
  if (scope.listed) {
    folded_ = folded_values(scope.values);
    ColumnRead read = read_column(*workbook, scope, column, folded_);
    merge_parts(read.parts, [&](DropEntry& e) {
      filled_ += e.cells;
      list->push_back(std::move(e));
    });
    list->restart();
    list->blanks_ = read.blanks;
    list->blanks_checked_ = scope.values == nullptr || scope.values->blanks;
    first_ = scope.first;
    last_row_ = scope.last;
    max_style_ = read.max_style;
    if (scope.criterion != nullptr) criterion_ = *scope.criterion;
    follows_ = !scope.sheet->show_formulas;
  }
  list_ = std::move(list);
}

bool DropDownIndex::update(const Snapshot& workbook) {
  const Workbook& before = *workbook_;
  const Workbook& after = *workbook;
  const DropScope was = drop_scope(before, sheet_, column_, row_);
  const DropScope now = drop_scope(after, sheet_, column_, row_);
  if (!was.listed || !now.listed || now.sheet->show_formulas || now.first != first_ ||
      now.last != last_row_)
    return false;
  // The same criterion checks the same entries.
  if ((now.criterion != nullptr) != criterion_.has_value() ||
      (now.criterion != nullptr && !(*now.criterion == *criterion_)))
    return false;
  // The cells no edit touched must show what they showed.
  if (before.date_system != after.date_system) return false;
  for (std::uint64_t id = 0; id <= max_style_; ++id) {
    const auto style = static_cast<StyleId>(id);
    if (before.styles.get(style).num_fmt.text() != after.styles.get(style).num_fmt.text()) return false;
  }
  if (spills_into(*was.sheet, column_, first_, last_row_) ||
      spills_into(*now.sheet, column_, first_, last_row_))
    return false;

  // The column's cells that differ, as (before, after); a shared band is passed over whole.
  using cellwright_model::cell::Cell;
  std::vector<std::pair<const Cell*, const Cell*>> changes;
  bool too_many = false;
  const cellwright_core::addr::RangeRef within({first_, column_}, {last_row_, column_});
  now.sheet->cells.visit_unshared(was.sheet->cells, within,
                                  [&](const auto&, const Cell* mine, const Cell* theirs) {
                                    if (same_entry(theirs, mine)) return true;
                                    if (changes.size() == kMaxChanges) {
                                      too_many = true;
                                      return false;
                                    }
                                    changes.emplace_back(theirs, mine);
                                    return true;
                                  });
  if (too_many) return false;

  // A list handed out stays as it was: the change goes to a copy sharing its blocks.
  if (list_.use_count() != 1) list_ = std::make_shared<DropDownList>(*list_);
  DropDownList& list = *list_;
  FormatMemo formats_before, formats_after;
  const auto entry_of = [&](const Workbook& wb, FormatMemo& formats, const Cell* c) {
    std::optional<DropEntry> e;
    if (c == nullptr || c->value.is_empty()) return e;
    e.emplace();
    place_of(*e, c->value);
    e->shown = shown_in(wb, c->value, c->style, formats);
    e->checked = is_checked(now.values, folded_, e->shown);
    e->cells = 1;
    return e;
  };
  for (const auto& [old_cell, new_cell] : changes) {
    // Every style the column's cells hold is one whose format later states must keep.
    if (new_cell != nullptr) max_style_ = std::max(max_style_, new_cell->style);
    const std::optional<DropEntry> gone = entry_of(before, formats_before, old_cell);
    std::optional<DropEntry> come = entry_of(after, formats_after, new_cell);
    if (gone && come && entry_compare(*gone, *come) == 0) continue;
    if (gone) {
      // One cell fewer shows it; the last one takes the entry with it.
      const auto [b, i] = list.lower_bound(*gone);
      if (b >= list.blocks_.size() || i >= list.blocks_[b]->entries.size() ||
          entry_compare(list.blocks_[b]->entries[i], *gone) != 0)
        return false;  // not listed: the list no longer follows the cells, so read it again
      auto& block = list.own(b);
      if (--block.entries[i].cells == 0) {
        block.erase(i);
        if (block.entries.empty()) list.blocks_.erase(list.blocks_.begin() + static_cast<std::ptrdiff_t>(b));
      }
      --filled_;
    }
    if (come) {
      const auto [b, i] = list.lower_bound(*come);
      if (b < list.blocks_.size() && i < list.blocks_[b]->entries.size() &&
          entry_compare(list.blocks_[b]->entries[i], *come) == 0) {
        ++list.own(b).entries[i].cells;
      } else if (list.blocks_.empty()) {
        list.push_back(std::move(*come));
      } else {
        auto& block = list.own(b);
        block.insert(i, std::move(*come));
        // Split in two halves, so that no block grows long to insert into.
        if (block.entries.size() > kBlockMost)
          list.blocks_.insert(list.blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1,
                              block.split(block.entries.size() / 2));
      }
      ++filled_;
    }
  }
  list.restart();
  list.blanks_ = filled_ < std::uint64_t{last_row_} - first_ + 1;
  workbook_ = workbook;
  return true;
}

}  // namespace cellwright_engine::cmd::data
