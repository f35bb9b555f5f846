// A PivotTable's source: the text resolved to a range, the range read into a snapshot, cell
// values turned into items with their identity and order, and the reference texts the rest of
// the pivot code stores.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "cellwright_core/compare.h"
#include "cellwright_core/date.h"
#include "cellwright_engine/display.h"
#include "cellwright_engine/pivot.h"
#include "cellwright_formula/printer.h"
#include "pivot/walk.h"
#include "plv_base/ascii.h"
#include "plv_base/hash.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::pivot {

using cellwright_core::addr::col_to_letters;
using cellwright_core::addr::kMaxCol;
using cellwright_core::addr::kMaxRow;
using cellwright_core::value::Kind;
using cellwright_model::sheet::Sheet;

namespace {

std::string_view trim(std::string_view s) { return plv_base::utf8::trim_white_space(s); }

std::string unicode_lower(std::string_view s) {
  return plv_base::utf8::encode_all(cellwright_core::value::text_key(s));
}

std::string shortest(double x) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, r.ptr);
}

constexpr std::string_view kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "n" and the number's eight bytes: only numbers with identical bits are one item, and the key
// stays short enough to need no allocation.
void number_key(double x, std::string& key) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  key.assign(1, 'n');
  for (int i = 0; i < 8; ++i) key.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

// The sheet's used range as far as it matters to whole columns `r`: the same overlap with `r`,
// without a walk over every stored row of a long sheet.
std::optional<RangeRef> used_over_columns(const Sheet& sheet, const RangeRef& r) {
  // Spilled values widen the used range by their ranges, which the sheet adds itself.
  if (!sheet.spill_ranges.empty()) return sheet.used_range();
  return sheet.cells.used_range_over(r.start.col, r.end.col);
}

}  // namespace

std::optional<std::size_t> Source::col(std::string_view name) const {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (plv_base::ascii::iequal(names[i], name)) return i;
  }
  return std::nullopt;
}

Or<std::pair<std::size_t, RangeRef>> resolve_inner(const Workbook& wb, std::string_view text,
                                                   std::size_t current, int depth) {
  text = trim(text);
  while (!text.empty() && text.front() == '=') text.remove_prefix(1);
  text = trim(text);
  if (depth > 4 || text.empty()) return std::string(kBadReference);

  if (auto t = wb.table(text)) {
    const auto& table = wb.sheet(t->first)->tables[t->second];
    if (!table.header_row)
      return std::string("The table needs a header row to be used as a PivotTable source.");
    RangeRef r = table.range;
    if (table.totals_row && r.end.row > r.start.row) --r.end.row;
    return std::make_pair(t->first, r);
  }

  std::optional<std::string> sheet_name;
  std::string_view range_text = text;
  if (auto bang = text.rfind('!'); bang != std::string_view::npos) {
    std::string_view s = text.substr(0, bang);
    if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'') s = s.substr(1, s.size() - 2);
    std::string name;
    for (std::size_t i = 0; i < s.size(); ++i) {
      name.push_back(s[i]);
      if (s[i] == '\'' && i + 1 < s.size() && s[i + 1] == '\'') ++i;
    }
    sheet_name = std::move(name);
    range_text = text.substr(bang + 1);
  }
  // '[Book2.xlsx]Data'!A1:C9: no sheet name holds a bracket, so this names another workbook,
  // which is never opened for a refresh.
  if (sheet_name && !sheet_name->empty() && sheet_name->front() == '[' &&
      sheet_name->find(']') != std::string::npos)
    return std::string(kOtherWorkbook);
  auto range = RangeRef::parse(range_text);
  if (!range) {
    if (!sheet_name) {
      if (const auto* dn = wb.name(text, current)) {
        return resolve_inner(wb, dn->formula, current, depth + 1);
      }
    }
    return std::string(kBadReference);
  }
  std::size_t si = current;
  if (sheet_name) {
    auto found = wb.sheet_index(*sheet_name);
    if (!found) return std::string(kBadReference);
    si = *found;
  }
  const auto* sheet = wb.sheet(si);
  if (!sheet) return std::string(kBadReference);
  RangeRef r = *range;
  if (r.is_whole_cols() || r.is_whole_rows()) {
    auto used = r.is_whole_rows() ? sheet->used_range() : used_over_columns(*sheet, r);
    if (!used) return std::string(kBadReference);
    auto cut = r.intersection(*used);
    if (!cut) return std::string(kBadReference);
    r = *cut;
  }
  return std::make_pair(si, r);
}

Or<Source> read_source(const Workbook& wb, std::string_view text, std::size_t current,
                       Reading reading) {
  auto resolved = resolve_inner(wb, text, current, 0);
  if (auto* e = std::get_if<std::string>(&resolved)) return *e;
  const auto [si, range] = std::get<std::pair<std::size_t, RangeRef>>(resolved);
  if (range.cell_count() > kMaxSourceCells)
    return std::string("The source range is too large for a PivotTable.");
  const auto& sheet = *wb.sheet(si);
  Source src;
  src.sheet = si;
  src.range = range;
  const std::uint32_t c0 = range.start.col, c1 = range.end.col, r0 = range.start.row;
  const std::size_t ncols = std::size_t{c1} - c0 + 1;

  // Header names. Names that differ only in case would be one field to every lookup, and a
  // saved pivot cache numbers a repeat under full Unicode lower case, so the same is done here
  // and a report on "region" still finds its field after a save and a read.
  std::unordered_set<std::string> taken;
  std::unordered_map<std::string, std::uint32_t> counters;
  for (std::uint32_t c = c0; c <= c1; ++c) {
    std::string name(trim(display::cell_text(wb, sheet, r0, c)));
    if (name.empty())
      return std::string(
          "The PivotTable field name is not valid. To create a PivotTable, you must use data "
          "that is organized as a list with labeled columns.");
    std::string key = unicode_lower(name);
    if (taken.contains(key)) {
      std::uint32_t& n = counters.try_emplace(key, 2).first->second;
      std::string candidate;
      for (;; ++n) {
        candidate = name + std::to_string(n);
        if (!taken.contains(unicode_lower(candidate))) break;
      }
      ++n;
      name = std::move(candidate);
      key = unicode_lower(name);
    }
    taken.insert(std::move(key));
    src.names.push_back(std::move(name));
    if (c == c1) break;
  }

  for (std::uint32_t c = c0;; ++c) {
    if (range.end.row > r0) {
      src.formats.push_back(wb.styles.get(sheet.style_id(r0 + 1, c)).num_fmt.text());
    } else {
      src.formats.emplace_back("General");
    }
    if (c == c1) break;
  }

  if (reading == Reading::Fields) return src;
  std::vector<bool> has_value(ncols, false), non_numeric(ncols, false);
  if (reading == Reading::Rows) {
    src.rows = SourceRows(ncols);
    // Room for the rows a sheet usually has; a range far past its cells grows as rows come.
    if (range.end.row > r0)
      src.rows.cells().reserve(
          std::min<std::size_t>((std::size_t{range.end.row} - r0) * ncols, std::size_t{1} << 20));
  }
  auto& cells = src.rows.cells();
  walk_rows(sheet, range, [&](std::span<const Value* const> row) {
    ++src.records;
    for (std::size_t k = 0; k < ncols; ++k) {
      if (const Value* v = row[k]) {
        has_value[k] = true;
        if (!v->is_number()) non_numeric[k] = true;
      }
    }
    if (reading == Reading::Rows)
      for (const Value* v : row) cells.push_back(v != nullptr ? *v : Value());
    return true;
  });
  for (std::size_t k = 0; k < ncols; ++k) {
    const bool numeric = has_value[k] && !non_numeric[k];
    src.numeric.push_back(numeric);
    src.dates.push_back(numeric && display::shows_dates(src.formats[k]));
  }
  return src;
}

namespace {

// "<" or ">" and the fixed end a date lies beyond, the label of the item those dates make; none
// for a date within the fixed ends. The date reads month/day/year, as the file's items do.
std::optional<std::string> beyond(const Workbook& wb, double x, const Grouping& group) {
  auto mdy = [&](double serial) {
    auto d = cellwright_core::date::datetime_from_serial(wb.date_system, serial);
    if (!d) return shortest(serial);
    return std::to_string(d->month) + "/" + std::to_string(d->day) + "/" + std::to_string(d->year);
  };
  if (group.start && x < *group.start) return "<" + mdy(*group.start);
  if (group.end && x > *group.end) return ">" + mdy(*group.end);
  return std::nullopt;
}

}  // namespace

std::pair<std::string, Item> make_item(const Workbook& wb, const Value& in, const Grouping& group,
                                       std::string_view format, std::size_t order) {
  const Value v = in.is_array() ? in.scalar() : in;
  Item it;
  it.order = order;
  switch (v.kind()) {
    case Kind::Empty:
    case Kind::Array:
      it.label = "(blank)";
      it.value = Value::text("(blank)");
      it.cls = 4;
      it.folded = it.label;
      return {"b", std::move(it)};
    case Kind::Number: {
      const double x = v.as_number();
      if (group.kind != PivotDateGroup::None) {
        if (auto d = cellwright_core::date::datetime_from_serial(wb.date_system, x)) {
          // Dates beyond the fixed ends stand before and after every group.
          if (auto label = beyond(wb, x, group)) {
            const bool before = label->front() == '<';
            it.label = std::move(*label);
            it.value = Value::text(it.label);
            it.sort = before ? -std::numeric_limits<double>::max()
                             : std::numeric_limits<double>::max();
            it.cls = 0;
            it.folded = unicode_lower(it.label);
            return {before ? "g<" : "g>", std::move(it)};
          }
          double g = 0;
          switch (group.kind) {
            case PivotDateGroup::Years:
              g = d->year;
              it.label = std::to_string(d->year);
              break;
            case PivotDateGroup::Quarters:
              g = (d->month - 1) / 3 + 1;
              it.label = "Qtr" + std::to_string((d->month - 1) / 3 + 1);
              break;
            case PivotDateGroup::Months:
              g = d->month;
              it.label = std::string(kMonths[(d->month + 11) % 12]);
              break;
            case PivotDateGroup::Days:
              g = d->month * 100 + d->day;
              it.label = std::to_string(d->day) + "-" + std::string(kMonths[(d->month + 11) % 12]);
              break;
            case PivotDateGroup::None:
              break;
          }
          it.value = Value::text(it.label);
          it.sort = g;
          it.cls = 0;
          it.folded = unicode_lower(it.label);
          return {"g" + shortest(g), std::move(it)};
        }
      }
      it.label = display::format(v, format, wb).text;
      it.value = v;
      it.numeric = true;
      it.sort = x;
      it.cls = 0;
      it.folded = unicode_lower(it.label);
      std::string key;
      number_key(x, key);
      return {std::move(key), std::move(it)};
    }
    case Kind::Text: {
      it.label = std::string(v.as_text());
      it.value = v;
      it.cls = 1;
      it.folded = unicode_lower(it.label);
      return {"t" + it.folded, std::move(it)};
    }
    case Kind::Bool:
      it.label = v.as_bool() ? "TRUE" : "FALSE";
      it.value = v;
      it.sort = v.as_bool() ? 1 : 0;
      it.cls = 2;
      it.folded = unicode_lower(it.label);
      return {"l" + it.label, std::move(it)};
    case Kind::Error:
      it.label = std::string(v.as_error().as_str());
      it.value = v;
      it.cls = 3;
      it.folded = unicode_lower(it.label);
      return {"e" + it.label, std::move(it)};
  }
  return {"b", std::move(it)};
}

std::string item_label(const Workbook& wb, const Value& value, const Grouping& group,
                       std::string_view format) {
  return make_item(wb, value, group, format, 0).second.label;
}

namespace {

// The group number of a date serial, or none when the value is no date of the workbook.
std::optional<double> group_number(const Workbook& wb, double x, PivotDateGroup group) {
  auto d = cellwright_core::date::datetime_from_serial(wb.date_system, x);
  if (!d) return std::nullopt;
  switch (group) {
    case PivotDateGroup::Years:
      return d->year;
    case PivotDateGroup::Quarters:
      return (d->month - 1) / 3 + 1;
    case PivotDateGroup::Months:
      return d->month;
    case PivotDateGroup::Days:
      return d->month * 100 + d->day;
    case PivotDateGroup::None:
      break;
  }
  return std::nullopt;
}

// The identity of an item, written into `key`: the same text that make_item gives, made
// without building the item, since most values of a column repeat an item already met.
void item_key(const Workbook& wb, const Value& in, const Grouping& group, std::string& key) {
  const Value& v = in.is_array() ? in.scalar() : in;
  key.clear();
  switch (v.kind()) {
    case Kind::Number:
      if (group.kind != PivotDateGroup::None) {
        if (auto g = group_number(wb, v.as_number(), group.kind)) {
          if ((group.start && v.as_number() < *group.start) ||
              (group.end && v.as_number() > *group.end)) {
            key = group.start && v.as_number() < *group.start ? "g<" : "g>";
            return;
          }
          key = "g" + shortest(*g);
          return;
        }
      }
      number_key(v.as_number(), key);
      return;
    case Kind::Text: {
      const std::string_view t = v.as_text();
      key.push_back('t');
      bool ascii = true;
      for (char c : t) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
      if (ascii) {
        for (char c : t) key.push_back(plv_base::ascii::lower(c));
      } else {
        key += unicode_lower(t);
      }
      return;
    }
    case Kind::Bool:
      key = v.as_bool() ? "lTRUE" : "lFALSE";
      return;
    case Kind::Error:
      key = "e" + std::string(v.as_error().as_str());
      return;
    default:
      key = "b";
      return;
  }
}

}  // namespace

std::uint64_t item_hash(const Workbook& wb, const Value& value, const Grouping& group) {
  // The finisher of SplitMix64, so that every bit of the result depends on every bit given.
  const auto mix = [](std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  };
  // An ungrouped number is one item with exactly the numbers of its bits (its key is those
  // bits), so the bits stand for the key without writing it.
  if (value.is_number() && group.kind == PivotDateGroup::None)
    return mix(std::bit_cast<std::uint64_t>(value.as_number()));
  // An ASCII text's key is "t" and its letters in lower case, hashed as they are read; any
  // other text goes through the key, whose Unicode lower case may fold it onto an ASCII one.
  if (value.is_text()) {
    const std::string_view t = value.as_text();
    if (std::all_of(t.begin(), t.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      std::uint64_t h = plv_base::hash::fnv1a64_byte(plv_base::hash::kFnv64Basis, 't');
      for (const char c : t)
        h = plv_base::hash::fnv1a64_byte(h, static_cast<std::uint8_t>(plv_base::ascii::lower(c)));
      return mix(h);
    }
  }
  thread_local std::string key;
  item_key(wb, value, group, key);
  return mix(plv_base::hash::fnv1a64(key));
}

std::uint32_t FieldItems::intern(const Workbook& wb, const Value& value, const Grouping& group,
                                 std::string_view format, std::size_t order) {
  thread_local std::string key;
  item_key(wb, value, group, key);
  if (auto it = index.find(key); it != index.end()) return it->second;
  auto made = make_item(wb, value, group, format, order);
  const auto id = static_cast<std::uint32_t>(items.size());
  index.emplace(key, id);
  items.push_back(std::move(made.second));
  return id;
}

int cmp_items(const Item& a, const Item& b) {
  if (a.cls != b.cls) return a.cls < b.cls ? -1 : 1;
  // The total order of floats: -0 before +0, NaN last, so the sort is a strict weak order.
  auto key = [](double x) {
    auto bits = std::bit_cast<std::int64_t>(x);
    return bits < 0 ? bits ^ std::numeric_limits<std::int64_t>::max() : bits;
  };
  const auto ka = key(a.sort), kb = key(b.sort);
  if (ka != kb) return ka < kb ? -1 : 1;
  const int c = a.folded.compare(b.folded);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::vector<std::string> distinct_labels(const Workbook& wb, const Source& src, std::size_t column,
                                         const Grouping& group, std::size_t limit) {
  if (limit == 0) return {};
  FieldItems f;
  const std::string_view format =
      column < src.formats.size() ? std::string_view(src.formats[column]) : "General";
  // A number with the same bits, or the very same shared text, as one seen lately is an item
  // already met: a small direct-mapped table of recent values passes such values over before
  // a key is made for them (a value it forgets is simply interned again, which finds it).
  constexpr std::size_t kSlots = 4096;
  std::vector<std::uint64_t> numbers(kSlots, 0), texts(kSlots, 0);
  auto seen = [](std::vector<std::uint64_t>& slots, std::uint64_t key) {
    auto& slot = slots[(key * 0x9E3779B97F4A7C15ull) >> 52];
    if (slot == key) return true;
    slot = key;
    return false;
  };
  for (std::size_t j = 0; j < src.rows.size(); ++j) {
    if (column >= src.rows[j].size()) continue;
    const Value& v = src.rows[j][column];
    if (v.is_number() && group.kind == PivotDateGroup::None) {
      const auto bits = std::bit_cast<std::uint64_t>(v.as_number());
      if (bits != 0 && seen(numbers, bits)) continue;
    } else if (v.is_text()) {
      if (seen(texts, reinterpret_cast<std::uintptr_t>(v.as_text().data()))) continue;
    }
    f.intern(wb, v, group, format, j);
    if (f.items.size() > kMaxDistinctItems) break;
  }
  std::vector<std::uint32_t> order(f.items.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return cmp_items(f.items[a], f.items[b]) < 0;
  });
  std::vector<std::string> out;
  for (std::size_t i = 0; i < order.size() && out.size() < limit; ++i)
    out.push_back(f.items[order[i]].label);
  return out;
}

// The formula printer's rule: a name that would read as a cell, a boolean or a number is quoted
// too, so a sheet named A1 or TRUE is never taken for something else when read back.
std::string quote_sheet(std::string_view sheet) {
  return cellwright_formula::printer::quote_sheet(sheet);
}

std::string range_text(std::string_view sheet, const RangeRef& r) {
  auto abs = [](CellRef c) {
    return "$" + col_to_letters(c.col) + "$" + std::to_string(std::uint64_t{c.row} + 1);
  };
  return quote_sheet(sheet) + "!" + abs(r.start) + ":" + abs(r.end);
}

std::optional<std::string> rows_ref(std::string_view sheet, std::uint32_t base_row,
                                    std::uint32_t base_col, std::uint32_t col_offset,
                                    const std::vector<std::uint32_t>& offsets) {
  if (offsets.empty()) return std::nullopt;
  const std::uint64_t col = std::uint64_t{base_col} + col_offset;
  if (col > kMaxCol) return std::nullopt;
  const std::string q = quote_sheet(sheet);
  const std::string letters = "$" + col_to_letters(static_cast<std::uint32_t>(col)) + "$";
  std::vector<std::string> runs;
  std::size_t i = 0;
  while (i < offsets.size()) {
    std::size_t j = i;
    while (j + 1 < offsets.size() && offsets[j + 1] == offsets[j] + 1) ++j;
    const std::uint64_t first = std::uint64_t{base_row} + offsets[i] + 1;
    const std::uint64_t last = std::uint64_t{base_row} + offsets[j] + 1;
    if (last > 0xFFFFFFFFull || first > 0xFFFFFFFFull) return std::nullopt;
    std::string run = q + "!" + letters + std::to_string(first);
    if (j > i) run += ":" + letters + std::to_string(last);
    runs.push_back(std::move(run));
    i = j + 1;
  }
  if (runs.size() == 1) return runs[0];
  std::string out = "(";
  for (std::size_t k = 0; k < runs.size(); ++k) {
    if (k) out += ",";
    out += runs[k];
  }
  return out + ")";
}

SourceSummary summarize(const Workbook& wb, std::string_view text, std::size_t current) {
  SourceSummary out;
  auto src = read_source(wb, text, current);
  if (auto* e = std::get_if<std::string>(&src)) {
    out.error = *e;
    return out;
  }
  const Source& source = std::get<Source>(src);
  out.names = source.names;
  out.numeric = source.numeric;
  out.dates = source.dates;
  for (std::size_t c = 0; c < source.names.size(); ++c)
    out.samples.push_back(distinct_labels(wb, source, c, PivotDateGroup::None, kSamples));
  out.records = source.rows.size();
  return out;
}

const SourceSummary& SummaryCache::get(const std::shared_ptr<const Workbook>& wb,
                                       std::string_view text, std::size_t current) {
  const bool same_book =
      !workbook_.owner_before(wb) && !wb.owner_before(workbook_) && !workbook_.expired();
  if (!summary_ || !same_book || text_ != text || sheet_ != current) {
    summary_ = summarize(*wb, text, current);
    workbook_ = wb;
    text_ = std::string(text);
    sheet_ = current;
  }
  return *summary_;
}

}  // namespace cellwright_engine::pivot
