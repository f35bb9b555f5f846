// Writing a PivotTable's cache: the source resolved to a range, the range's current values read
// into fields with their statistics, shared items and date groups, the cache definition and
// records parts, and the table queued for its definition part.
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "cellwright_core/cell_ref.h"
#include "cellwright_core/compare.h"
#include "cellwright_core/date.h"
#include "cellwright_core/number_text.h"
#include "cellwright_xlsx/pivot.h"
#include "common.h"
#include "plv_base/ascii.h"
#include "plv_base/number_text.h"
#include "plv_base/utf8.h"

namespace cellwright_xlsx::pivot {

namespace features = cellwright_model::features;
using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_core::date::DateSystem;
using cellwright_core::value::Value;
using detail::kDecl;
using detail::trim;

namespace {

constexpr std::string_view kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

constexpr std::string_view kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// February has 29 days, so grouping by day always lists 366 days whatever years the source covers.
constexpr int kMonthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// A table or defined name the cache can name as its source: the reading application resolves it
// as a name, so it must read as one and not as a cell reference.
bool usable_name(std::string_view name) {
  if (name.empty()) return false;
  auto chars = plv_base::utf8::decode_all(name);
  const char32_t first = chars.front();
  if (first != U'_' && !u_isUAlphabetic(static_cast<UChar32>(first))) return false;
  for (char32_t c : chars) {
    if (c < 0x80) {
      if (plv_base::ascii::is_alnum(static_cast<char>(c)) || c == U'.' || c == U'_') continue;
      return false;
    }
    if (u_isUAlphabetic(static_cast<UChar32>(c))) continue;
    if (c > 0xB1 && u_getNumericValue(static_cast<UChar32>(c)) != U_NO_NUMERIC_VALUE) continue;
    return false;
  }
  // A name such as AB12 passes every character test above but would be taken for a cell, so it is
  // refused here.
  return !CellRef::parse(name);
}

}  // namespace

// Plain ASCII takes the short path. Anything else goes through text_key, the key the core library
// makes for text, and is encoded back to UTF-8.
std::string lower(std::string_view name) {
  bool ascii = true;
  for (char c : name)
    if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
  if (ascii) return plv_base::ascii::lower(name);
  return plv_base::utf8::encode_all(cellwright_core::value::text_key(name));
}

bool same(std::string_view a, std::string_view b) { return a == b || lower(a) == lower(b); }

// Count and CountNumbers share one label, so the function can't be recovered from the text.
std::string_view func_label(features::PivotFunc func) {
  using F = features::PivotFunc;
  switch (func) {
    case F::Sum:
      return "Sum";
    case F::Count:
      return "Count";
    case F::Average:
      return "Average";
    case F::Max:
      return "Max";
    case F::Min:
      return "Min";
    case F::Product:
      return "Product";
    case F::CountNumbers:
      return "Count";
    case F::StdDev:
      return "StdDev";
    case F::StdDevP:
      return "StdDevp";
    case F::Var:
      return "Var";
    case F::VarP:
      return "Varp";
  }
  return "Sum";
}

// Folds one cell into what is known of its column; an array counts as its scalar. After 3, 7.5 and
// an empty cell, min is 3, max is 7.5, and number, fraction and blank are set.
void Stats::add(const Value& in) {
  if (in.is_array()) return add(in.scalar());
  const Value& v = in;
  if (v.is_empty()) {
    blank = true;
  } else if (v.is_number()) {
    const double x = v.as_number();
    // number also tells whether min and max hold a value yet, so it must be set only after this
    // test.
    if (!number) {
      min = max = x;
    } else {
      min = std::min(*min, x);
      max = std::max(*max, x);
    }
    number = true;
    if (x - std::trunc(x) != 0) fraction = true;
  } else if (v.is_text()) {
    text = true;
    // A text never has more characters than bytes, so the byte length rules out short texts
    // without counting their characters.
    if (v.as_text().size() >= 256 && plv_base::utf8::char_count(v.as_text()) >= 256)
      long_text = true;
  } else if (v.is_bool()) {
    boolean = true;
  } else if (v.is_error()) {
    error = true;
  }
}

// Builds the text under which two values count as the same item. Its first character gives the
// kind, so the number 1 and the text 1 stay apart, while East and EAST share a key. The output is
// overwritten each time, which lets callers reuse one buffer.
void key(const Value& in, std::string& out) {
  const Value& v =
      in.is_array() ? in.as_array().data.empty() ? Value() : in.as_array().data[0] : in;
  if (v.is_array()) return key(v.scalar(), out);
  if (v.is_number()) {
    double x = v.as_number();
    if (x == 0) x = 0;  // negative zero is zero
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    out.assign(1, 'n');
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
  } else if (v.is_text()) {
    out.assign(1, 't');
    const std::string_view t = v.as_text();
    // This path must give the same result as lower does for ASCII; it only saves building a
    // temporary string for each cell.
    if (std::all_of(t.begin(), t.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      for (char c : t) out.push_back(plv_base::ascii::lower(c));
    } else {
      out += lower(t);
    }
  } else if (v.is_bool()) {
    out.assign(v.as_bool() ? "b1" : "b0");
  } else if (v.is_error()) {
    out.assign(1, 'e');
    out += v.as_error().as_str();
  } else {
    // Empty cells all get this one key, so a column has at most one blank item.
    out.assign(1, '0');
  }
}

std::string label(const Value& in) {
  const Value v = in.is_array() ? in.scalar() : in;
  if (v.is_empty()) return "(blank)";
  if (v.is_number()) return cellwright_core::value::number_to_text(v.as_number());
  if (v.is_text()) return std::string(v.as_text());
  if (v.is_bool()) return v.as_bool() ? "TRUE" : "FALSE";
  if (v.is_error()) return std::string(v.as_error().as_str());
  return {};
}

// The result is none when the serial is not a date in the given system, and callers then fall back
// or leave the attribute out. In the 1900 system 45292.5 becomes 2024-01-01T12:00:00.
std::optional<std::string> iso(DateSystem system, double serial) {
  auto d = cellwright_core::date::datetime_from_serial(system, serial);
  if (!d) return std::nullopt;
  char buf[64];
  // The 1900 system's day 0 (a time of day without a date) has no calendar spelling of its own:
  // it is written on 1899-12-30 as Excel writes it, where "1900-01-00" is no ISO date at all.
  if (d->year == 1900 && d->month == 1 && d->day == 0)
    std::snprintf(buf, sizeof buf, "1899-12-30T%02d:%02d:%02d", d->hour, d->minute, d->second);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", d->year, d->month, d->day,
                  d->hour, d->minute, d->second);
  return std::string(buf);
}

// Month and day are not padded: 45292 in the 1900 system gives 1/1/2024. A serial that is no date
// is shown as its number, so there is always some text for the end groups.
std::string mdy(DateSystem system, double serial) {
  auto d = cellwright_core::date::datetime_from_serial(system, serial);
  if (!d) return cellwright_core::value::number_to_text(serial);
  return std::to_string(d->month) + "/" + std::to_string(d->day) + "/" + std::to_string(d->year);
}

void item_xml(const Value& in, DateSystem system, bool as_date, std::string& out) {
  const Value v = in.is_array() ? in.scalar() : in;
  if (v.is_empty()) {
    out += "<m/>";
  } else if (v.is_number()) {
    if (as_date)
      if (auto t = iso(system, v.as_number())) {
        out += "<d v=\"" + *t + "\"/>";
        return;
      }
    // Also reached for a value wanted as a date whose serial has no calendar form, so a record
    // never loses its entry.
    out += "<n v=\"";
    out += plv_base::number_text::ooxml(v.as_number());
    out += "\"/>";
  } else if (v.is_text()) {
    out += "<s v=\"";
    out += xml::esc_attr(v.as_text());
    out += "\"/>";
  } else if (v.is_bool()) {
    out += v.as_bool() ? "<b v=\"1\"/>" : "<b v=\"0\"/>";
  } else if (v.is_error()) {
    out += "<e v=\"";
    out += v.as_error().as_str();
    out += "\"/>";
  }
}

// Linear probing from the hash. The slot count is a power of two, so the mask replaces a division,
// and insert leaves at least half the slots empty, so the loop always meets an empty one.
std::optional<std::uint32_t> ItemIndex::find(std::string_view key) const {
  if (slots_.empty()) return std::nullopt;
  const std::uint64_t h = std::hash<std::string_view>()(key);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.pos == kEmpty) return std::nullopt;
    // The stored hash is compared first, so the key text is compared only where the hashes agree.
    if (s.hash == h && keys_[s.pos] == key) return s.pos;
  }
}

// The key must not be present yet: nothing here checks, and a repeat would get a second position.
// Positions follow the order of insertion, and build_cache relies on this by adding to the field's
// items right after each insert.
void ItemIndex::insert(std::string_view key) {
  // At most half full, so that a probe ends soon.
  if ((keys_.size() + 1) * 2 > slots_.size()) {
    // Sizes run 16, 32, 64 and so on, which the mask needs. With 16 slots and 8 keys the ninth
    // insert asks for 18, so the table grows to 32 first.
    std::vector<Slot> grown(std::max<std::size_t>(16, slots_.size() * 2));
    const std::size_t mask = grown.size() - 1;
    for (const Slot& s : slots_) {
      if (s.pos == kEmpty) continue;
      std::size_t i = s.hash & mask;
      while (grown[i].pos != kEmpty) i = (i + 1) & mask;
      // The hash saved in the slot places the entry again without hashing its key a second time;
      // its position does not change.
      grown[i] = s;
    }
    slots_ = std::move(grown);
  }
  const std::uint64_t h = std::hash<std::string_view>()(key);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = h & mask;
  while (slots_[i].pos != kEmpty) i = (i + 1) & mask;
  slots_[i] = {h, static_cast<std::uint32_t>(keys_.size())};
  keys_.emplace_back(key);
}

std::vector<std::string> CField::item_labels() const {
  // A grouped field shows its groups, such as the months, and not the dates behind them.
  if (group) return group->items;
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const Value& v : items) out.push_back(label(v));
  return out;
}

std::string range_source_xml(std::string_view sheet_name, const RangeRef& range) {
  // Whole columns are spelled with their rows (A1:E1048576, not A:E), which every reader of
  // the element takes.
  const std::string ref =
      range.start == range.end ? range.a1() : range.start.a1() + ":" + range.end.a1();
  // The name is cut at 31, the longest sheet name Excel accepts.
  return "<worksheetSource ref=\"" + xml::esc_attr(ref) + "\" sheet=\"" +
         xml::esc_attr(plv_base::utf8::prefix(sheet_name, 31)) + "\"/>";
}

// Tries the text as a table, then as a range, then as a defined name whose formula is resolved in
// turn. The sheet index s is where a range without a sheet name lies and where the search for a
// name starts. The result pairs the range whose values are read with the XML that names the
// source, and these two may differ.
std::optional<SourceOut> resolve_source(const cellwright_model::workbook::Workbook& wb,
                                        std::string_view text, std::size_t s, int depth) {
  text = trim(text);
  while (!text.empty() && text.front() == '=') text.remove_prefix(1);
  text = trim(text);
  // The depth counts defined names followed. Four in a row still resolve, and a fifth gives none,
  // so names that refer to each other can't recurse without end.
  if (depth > 4 || text.empty()) return std::nullopt;

  if (auto t = wb.table(text)) {
    const auto& table = wb.sheet(t->first)->tables[t->second];
    // Field names come from the header row, so a table that has none can't be a source.
    if (!table.header_row) return std::nullopt;
    RangeRef r;
    r.start.row = std::min(table.range.start.row, table.range.end.row);
    r.end.row = std::max(table.range.start.row, table.range.end.row);
    // The totals row would otherwise be read as one more record. A table over A1:C10 with totals
    // is read as A1:C9; a table of one row is left alone.
    if (table.totals_row && r.end.row > r.start.row) --r.end.row;
    r.start.col = std::min(table.range.start.col, table.range.end.col);
    r.end.col = std::max(table.range.start.col, table.range.end.col);
    // Written by name, the source follows the table when it grows. A name the reader could not
    // resolve is replaced by the table's present range.
    std::string x = usable_name(table.name)
                        ? "<worksheetSource name=\"" + xml::esc_attr(table.name) + "\"/>"
                        : range_source_xml(wb.sheet(t->first)->name, r);
    return SourceOut{r, t->first, std::move(x)};
  }

  std::optional<std::string> sheet_name;
  std::string_view range_text = text;
  // The last exclamation mark is the separator, since a quoted sheet name may contain one while a
  // range can't.
  if (auto bang = text.rfind('!'); bang != std::string_view::npos) {
    std::string_view n = text.substr(0, bang);
    while (!n.empty() && n.front() == '\'') n.remove_prefix(1);
    while (!n.empty() && n.back() == '\'') n.remove_suffix(1);
    std::string name;
    for (std::size_t i = 0; i < n.size(); ++i) {
      name.push_back(n[i]);
      // A doubled apostrophe inside a quoted name stands for one, so the second of the pair is
      // skipped.
      if (n[i] == '\'' && i + 1 < n.size() && n[i + 1] == '\'') ++i;
    }
    sheet_name = std::move(name);
    range_text = text.substr(bang + 1);
  }
  if (auto range = RangeRef::parse(range_text)) {
    std::size_t si = s;
    if (sheet_name) {
      auto found = wb.sheet_index(*sheet_name);
      if (!found) return std::nullopt;
      si = *found;
    }
    const auto* sheet = wb.sheet(si);
    if (!sheet) return std::nullopt;
    RangeRef r = *range;
    if (r.is_whole_rows()) {
      // A field per column of the sheet is of no use to anyone: the columns in use are written.
      auto used = sheet->used_range();
      if (!used) return std::nullopt;
      // With A2:D9 in use, rows 1:5 are cut to A2:D5, and that cut range is also what is written.
      auto cut = r.intersection(*used);
      if (!cut) return std::nullopt;
      return SourceOut{*cut, si, range_source_xml(sheet->name, *cut)};
    }
    if (r.is_whole_cols()) {
      // Whole columns stay whole in the file, so that rows added later reach the table when it
      // is refreshed; the cache holds the rows in use. Every column stays a field, as the
      // reading application makes one of each column it is given.
      auto used = sheet->used_range();
      if (!used) return std::nullopt;
      RangeRef rows = r;
      // The range to read stops at the last used row, while the XML below is made from the uncut
      // range. For A:C with 40 rows in use, A1:C40 is read and A1:C1048576 is written, and
      // past_used records the difference. The max keeps the range from ending above its start.
      rows.end.row = std::max(used->end.row, r.start.row);
      SourceOut out{rows, si, range_source_xml(sheet->name, r)};
      out.past_used = rows.end.row < r.end.row;
      return out;
    }
    return SourceOut{r, si, range_source_xml(sheet->name, r)};
  }
  // Text with a sheet name that is not a range ends here; only unqualified text is looked up as a
  // defined name.
  if (sheet_name) return std::nullopt;
  const auto* dn = wb.name(text, s);
  if (!dn) return std::nullopt;
  auto inner = resolve_source(wb, dn->formula, s, depth + 1);
  if (!inner) return std::nullopt;
  // A name that belongs to the whole workbook can be written by itself. One scoped to a sheet
  // would not say which sheet it means, so its resolved range is written in its place.
  if (!dn->scope) {
    inner->xml = "<worksheetSource name=\"" + xml::esc_attr(dn->name) + "\"/>";
  } else {
    inner->xml = range_source_xml(wb.sheet(inner->sheet)->name, inner->range);
  }
  return inner;
}

// The one test for whether a table's source can be written. It also refuses ranges with more cells
// than kMaxWriteSourceCells, and it guarantees that the source's sheet exists, which field_names
// and build_cache rely on when they dereference it.
std::optional<SourceOut> placed_source(const cellwright_model::workbook::Workbook& wb,
                                       const features::PivotTable& table, std::size_t s) {
  auto src = resolve_source(wb, table.source, s, 0);
  if (!src || src->range.cell_count() > kMaxWriteSourceCells || !wb.sheet(src->sheet))
    return std::nullopt;
  return src;
}

std::vector<std::string> field_names(const cellwright_model::workbook::Workbook& wb,
                                     const SourceOut& src) {
  const auto& sheet = *wb.sheet(src.sheet);
  const std::uint32_t r0 = src.range.start.row, c0 = src.range.start.col;
  const std::size_t ncols = std::size_t{src.range.end.col} - c0 + 1;
  std::vector<std::string> out;
  out.reserve(ncols);
  // Header names, made unique under lower case: Sales, sales, Sales give Sales, sales2, Sales3.
  std::unordered_map<std::string, std::uint64_t> next;
  std::unordered_set<std::string> taken;
  for (std::size_t p = 0; p < ncols; ++p) {
    const Value h = sheet.value(r0, c0 + static_cast<std::uint32_t>(p));
    std::string name;
    if (!(h.is_array() ? h.scalar() : h).is_empty()) name = std::string(trim(label(h)));
    // The number is the position within the source, not on the sheet: a blank header in the third
    // column of D1:H9 gives Column3.
    if (name.empty()) name = "Column" + std::to_string(p + 1);
    std::string base_lower = lower(name);
    std::string candidate = name;
    std::string cand_lower = base_lower;
    if (taken.contains(cand_lower)) {
      // The counter is kept for each base name, so many equal headers don't start again from 2.
      // The loop is still needed because a real header may hold the next name: Sales, Sales2,
      // Sales tries Sales2, finds it taken and gives Sales3.
      std::uint64_t& n = next.try_emplace(base_lower, 2).first->second;
      while (taken.contains(cand_lower)) {
        candidate = name + std::to_string(n++);
        cand_lower = lower(candidate);
      }
    }
    taken.insert(cand_lower);
    out.push_back(std::move(candidate));
  }
  return out;
}

namespace {

std::string_view group_name(int kind) {
  switch (kind) {
    case 1:
      return "Years";
    case 2:
      return "Quarters";
    case 3:
      return "Months";
    case 4:
      return "Days";
  }
  return "Group";
}

// The numbers run from coarse to fine. build_cache sorts by them, and they also index the groupBy
// names in cache_field_xml, so their order and values must stay as they are.
int group_kind(features::PivotDateGroup g) {
  switch (g) {
    case features::PivotDateGroup::Years:
      return 1;
    case features::PivotDateGroup::Quarters:
      return 2;
    case features::PivotDateGroup::Months:
      return 3;
    case features::PivotDateGroup::Days:
      return 4;
    case features::PivotDateGroup::None:
      break;
  }
  return 0;
}

// The groups from `start` to `end`. A fixed end is a date the groups take in; one that follows
// the source is a day past its last date.
FieldGroup make_group(DateSystem system, std::size_t base, int kind, double start, double end,
                      bool auto_start, bool auto_end) {
  FieldGroup g;
  g.base = base;
  g.kind = kind;
  g.start = start;
  g.end = end;
  g.auto_start = auto_start;
  g.auto_end = auto_end;
  // The first and last items stand for values before the start and after the end, with the real
  // groups between them. Grouping by quarter therefore gives six items.
  g.items.push_back("<" + mdy(system, start));
  switch (kind) {
    case 1: {
      auto first = cellwright_core::date::datetime_from_serial(system, start);
      const std::int64_t y0 = first ? first->year : 1900;
      std::int64_t y1 = y0;
      // An automatic end lies one day past the last date. Were the last date 2023-12-31, the end
      // would be 2024-01-01, and without the step back a 2024 group with nothing in it would be
      // listed.
      if (auto last = cellwright_core::date::datetime_from_serial(system, auto_end ? end - 1 : end);
          last && last->year >= y0)
        y1 = last->year;
      y1 = std::min<std::int64_t>(y1, y0 + 10000);
      for (std::int64_t y = y0; y <= y1; ++y) g.items.push_back(std::to_string(y));
      break;
    }
    case 2:
      for (int q = 1; q <= 4; ++q) g.items.push_back("Qtr" + std::to_string(q));
      break;
    case 3:
      for (auto m : kMonths) g.items.emplace_back(m);
      break;
    case 4:
      for (int m = 0; m < 12; ++m)
        for (int d = 1; d <= kMonthDays[m]; ++d)
          g.items.push_back(std::to_string(d) + "-" + std::string(kMonths[m]));
      break;
  }
  g.items.push_back(">" + mdy(system, end));
  return g;
}

// Only fields that stand for a source column are matched, so a grouping field named Years that was
// added here is never mistaken for a column.
std::optional<std::size_t> column_field(const std::vector<CField>& fields, std::string_view name) {
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].column && same(fields[i].name, name)) return i;
  return std::nullopt;
}

// Unlike column_field this looks at every field, since an added name must differ from columns,
// groups and calculated fields alike.
bool any_named(const std::vector<CField>& fields, std::string_view name) {
  return std::any_of(fields.begin(), fields.end(),
                     [&](const CField& f) { return same(f.name, name); });
}

// Leaves the tag open: cache_field_xml adds the dates or the count and then closes it.
void shared_items_xml(const CField& f, std::string& out) {
  const Stats& s = f.stats;
  if (f.group) {
    out +=
        "<sharedItems containsSemiMixedTypes=\"0\" containsNonDate=\"0\" containsDate=\"1\" "
        "containsString=\"0\"";
    if (s.blank) out += " containsBlank=\"1\"";
    return;  // the dates follow in the caller, which knows the date system
  }
  out += "<sharedItems";
  // An attribute is written where it departs from the format's default. Numbers 1, 2 and 3 give
  // semi-mixed types 0, string 0, number 1, integer 1, minimum 1 and maximum 3; an added empty
  // cell drops the first and sets the blank flag.
  if (!s.non_numeric() && !s.blank) out += " containsSemiMixedTypes=\"0\"";
  if (!s.non_numeric()) out += " containsString=\"0\"";
  if (s.blank) out += " containsBlank=\"1\"";
  if (s.number && s.non_numeric()) out += " containsMixedTypes=\"1\"";
  if (s.number) {
    out += " containsNumber=\"1\"";
    if (!s.fraction) out += " containsInteger=\"1\"";
    out += " minValue=\"" + plv_base::number_text::ooxml(*s.min) + "\" maxValue=\"" +
           plv_base::number_text::ooxml(*s.max) + "\"";
  }
  if (s.long_text) out += " longText=\"1\"";
}

void cache_field_xml(const CField& f, DateSystem system, std::string& out) {
  // Number format 14 is the built-in short date, which suits a grouped column.
  out += "<cacheField name=\"" + xml::esc_attr(f.name) + "\" numFmtId=\"" + (f.group ? "14" : "0") +
         "\"";
  if (f.formula) out += " formula=\"" + xml::esc_attr(*f.formula) + "\"";
  // Groups beyond the finest and calculated fields have no column, so they are marked as not
  // coming from the source; the records hold no entry for them.
  if (!f.column) out += " databaseField=\"0\"";
  out += ">";
  if (f.column) {
    shared_items_xml(f, out);
    if (f.group && f.stats.min && f.stats.max) {
      auto lo = iso(system, *f.stats.min), hi = iso(system, *f.stats.max);
      if (lo && hi) out += " minDate=\"" + *lo + "\" maxDate=\"" + *hi + "\"";
    }
    if (f.shared) {
      out += " count=\"" + std::to_string(f.items.size()) + "\">";
      // Items can be written as plain numbers here, because build_cache clears shared on every
      // grouped field and dates never reach this loop.
      for (const Value& v : f.items) item_xml(v, system, false, out);
      out += "</sharedItems>";
    } else {
      out += "/>";
    }
  }
  if (f.group) {
    const FieldGroup& g = *f.group;
    out += "<fieldGroup";
    // The parent is the index of the next coarser group's field, while the base is always the
    // source column that holds the dates.
    if (g.par) out += " par=\"" + std::to_string(*g.par) + "\"";
    out += " base=\"" + std::to_string(g.base) + "\">";
    static constexpr std::string_view kBy[] = {"range", "years", "quarters", "months", "days"};
    out += "<rangePr";
    if (!g.auto_start) out += " autoStart=\"0\"";
    if (!g.auto_end) out += " autoEnd=\"0\"";
    out += " groupBy=\"" + std::string(kBy[std::clamp(g.kind, 0, 4)]) + "\"";
    if (g.start && g.end) {
      auto a = iso(system, *g.start), b = iso(system, *g.end);
      if (a && b) out += " startDate=\"" + *a + "\" endDate=\"" + *b + "\"";
    }
    out += "/><groupItems count=\"" + std::to_string(g.items.size()) + "\">";
    for (const auto& item : g.items) out += "<s v=\"" + xml::esc_attr(item) + "\"/>";
    out += "</groupItems></fieldGroup>";
  }
  out += "</cacheField>";
}

// A calculated field's formula as the cache writes it: without its leading "=".
std::string calc_formula(const features::PivotCalcField& calc) {
  // Trimmed on both sides of the equals sign, so that spacing does not make equal formulas differ
  // when can_share compares them.
  std::string_view formula = trim(calc.formula);
  if (!formula.empty() && formula.front() == '=') formula.remove_prefix(1);
  return std::string(trim(formula));
}

// Whether two tables of one source can share a cache: a cache groups a column's dates for
// every table on it and its calculated fields are every table's, so a column one table shows
// grouped and another ungrouped, or tables with calculated fields of their own, need a cache
// of each.
bool can_share(const features::PivotTable& a, const features::PivotTable& b) {
  // Compares each axis field of one table with each of the other. Months against years is no
  // clash, as a cache can hold a group of each kind, but different fixed ends are, because
  // build_cache keeps one start and end for a column.
  auto clash = [](const features::PivotTable& x, const features::PivotTable& y) {
    for (const auto* xl : {&x.rows, &x.columns})
      for (const auto& xf : *xl)
        for (const auto* yl : {&y.rows, &y.columns})
          for (const auto& yf : *yl)
            if (same(xf.source_col, yf.source_col) &&
                ((xf.date_group == features::PivotDateGroup::None) !=
                     (yf.date_group == features::PivotDateGroup::None) ||
                 xf.group_start != yf.group_start || xf.group_end != yf.group_end))
              return true;
    return false;
  };
  // With equal counts, finding each of one table's calculated fields in the other is enough,
  // whatever their order.
  if (clash(a, b) || a.calculated_fields.size() != b.calculated_fields.size()) return false;
  return std::all_of(a.calculated_fields.begin(), a.calculated_fields.end(), [&](const auto& ca) {
    return std::any_of(b.calculated_fields.begin(), b.calculated_fields.end(), [&](const auto& cb) {
      return same(ca.name, cb.name) && calc_formula(ca) == calc_formula(cb);
    });
  });
}

// The cache the tables of one source share, from the source's current values, with the axis
// map of each table.
Cache build_cache(const cellwright_model::workbook::Workbook& wb,
                  const std::vector<const features::PivotTable*>& tables, const SourceOut& src,
                  std::string& records, std::uint64_t& record_count, bool& with_records,
                  std::vector<AxisMap>& axes) {
  const auto& sheet = *wb.sheet(src.sheet);
  const RangeRef& range = src.range;
  const std::uint32_t r0 = range.start.row, c0 = range.start.col;
  const std::size_t ncols = std::size_t{range.end.col} - c0 + 1;
  const DateSystem system = wb.date_system;
  Cache cache;

  std::vector<std::string> names = field_names(wb, src);
  for (std::size_t p = 0; p < ncols; ++p) {
    CField f;
    f.name = std::move(names[p]);
    // The source columns come first, so a field index below ncols is also the column's position in
    // the range. The records depend on this, and for that reason groups and calculated fields are
    // only appended.
    f.column = p;
    cache.fields.push_back(std::move(f));
  }

  // Data rows: rows below the header with at least one value. Each cell is looked up once
  // here; the row's values are held until it is known whether the row counts.
  static const Value kEmpty;
  auto at = [&](std::uint32_t r, std::size_t p) -> const Value& {
    // References into the sheet, or to one shared empty value, are returned instead of copies, so
    // each cell can be visited several times cheaply.
    const Value* v = sheet.value_ref(r, c0 + static_cast<std::uint32_t>(p));
    return v ? *v : kEmpty;
  };
  auto blank = [](const Value& v) { return v.is_array() ? v.scalar().is_empty() : v.is_empty(); };
  std::vector<std::uint32_t> data_rows;
  std::vector<const Value*> row(ncols);
  for (std::uint32_t r = r0 + 1; r0 < range.end.row && r <= range.end.row; ++r) {
    bool any = false;
    for (std::size_t p = 0; p < ncols; ++p) {
      row[p] = &at(r, p);
      any = any || !blank(*row[p]);
    }
    if (any) {
      data_rows.push_back(r);
      // Statistics are taken only from rows that count, so a wholly empty row in the middle of the
      // data does not mark every column as holding blanks.
      for (std::size_t p = 0; p < ncols; ++p) cache.fields[p].stats.add(*row[p]);
    }
    // Leaves before the increment, so a range that ends at the largest row number can't wrap
    // around to row 0.
    if (r == range.end.row) break;
  }
  if (src.past_used)
    for (std::size_t p = 0; p < ncols; ++p) cache.fields[p].stats.blank = true;

  // Date groups, per column field, each kind once, with the fixed ends the first field grouping
  // the column gives.
  std::vector<std::pair<std::size_t, std::vector<int>>> wanted;
  std::unordered_map<std::size_t, std::pair<std::optional<double>, std::optional<double>>> ends;
  auto want = [&](const features::PivotField& pf) {
    if (pf.date_group == features::PivotDateGroup::None) return;
    auto k = column_field(cache.fields, pf.source_col);
    if (!k) return;
    const Stats& s = cache.fields[*k].stats;
    // Grouping needs a column of numbers whose smallest and largest are both dates; empty cells
    // are allowed. A column with a single text stays ungrouped, and axis_entry then uses the plain
    // field.
    if (!s.number || s.non_numeric()) return;
    if (!cellwright_core::date::datetime_from_serial(system, *s.min) ||
        !cellwright_core::date::datetime_from_serial(system, *s.max))
      return;
    auto it =
        std::find_if(wanted.begin(), wanted.end(), [&](const auto& w) { return w.first == *k; });
    if (it == wanted.end()) {
      wanted.push_back({*k, {}});
      it = wanted.end() - 1;
      ends[*k] = {pf.group_start, pf.group_end};
    }
    const int kind = group_kind(pf.date_group);
    if (std::find(it->second.begin(), it->second.end(), kind) == it->second.end())
      it->second.push_back(kind);
  };
  for (const features::PivotTable* table : tables) {
    for (const auto& f : table->rows) want(f);
    for (const auto& f : table->columns) want(f);
  }
  for (auto& [k, kinds] : wanted) {
    std::sort(kinds.begin(), kinds.end(), std::greater<>());  // finest first
    const auto& [fixed_start, fixed_end] = ends[k];
    // An automatic range covers whole days: dates from 45292.25 to 45300.5 give a start of 45292
    // and an end of 45301.
    const double start = fixed_start.value_or(std::floor(*cache.fields[k].stats.min));
    const double end = fixed_end.value_or(std::floor(*cache.fields[k].stats.max) + 1);
    std::size_t previous = k;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      FieldGroup g = make_group(system, k, kinds[i], start, end, !fixed_start, !fixed_end);
      // The finest group goes on the column's own field and each coarser one gets a new field.
      // With five columns, months and years on column 2 put the months on field 2 and the years on
      // a new field 5, which becomes the parent of field 2.
      if (i == 0) {
        cache.fields[k].group = std::move(g);
        continue;
      }
      CField f;
      std::string base(group_name(kinds[i]));
      f.name = base;
      // A source column already called Years makes the new field Years2.
      for (std::uint64_t n = 2; any_named(cache.fields, f.name); ++n)
        f.name = base + std::to_string(n);
      f.group = std::move(g);
      cache.fields.push_back(std::move(f));
      // The link is set through the index after the push, since growing the vector may move the
      // fields and leave an earlier reference dangling.
      cache.fields[previous].group->par = cache.fields.size() - 1;
      previous = cache.fields.size() - 1;
    }
  }

  // The axis map and which fields list their values as shared items.
  auto axis_entry = [&](const features::PivotField& pf) -> std::optional<std::size_t> {
    auto k = column_field(cache.fields, pf.source_col);
    if (!k) return std::nullopt;
    // When no such group was made, the search finds nothing and the entry falls through to the
    // column itself.
    if (pf.date_group != features::PivotDateGroup::None) {
      const int kind = group_kind(pf.date_group);
      for (std::size_t i = 0; i < cache.fields.size(); ++i)
        if (cache.fields[i].group && cache.fields[i].group->base == *k &&
            cache.fields[i].group->kind == kind)
          return i;
    }
    // Besides finding the index this marks the field as needing a list of items, since the table's
    // axis refers to them. It has to happen before the items are collected below.
    if (!cache.fields[*k].group) cache.fields[*k].shared = true;
    return k;
  };
  axes.clear();
  for (const features::PivotTable* table : tables) {
    AxisMap& axis = axes.emplace_back();
    // A field stands once on a table's axes: a second entry for it shows nothing.
    auto once = [&](const features::PivotField& f) -> std::optional<std::size_t> {
      auto k = axis_entry(f);
      // An empty entry is still stored by the callers, so the map keeps one entry for each row
      // field and then each column field, in the table's order.
      if (k && std::find(axis.begin(), axis.end(), k) != axis.end()) return std::nullopt;
      return k;
    };
    for (const auto& f : table->rows) axis.push_back(once(f));
    for (const auto& f : table->columns) axis.push_back(once(f));
    for (const auto& filter : table->filters) {
      auto on_axis = [&](const std::vector<features::PivotField>& list) {
        return std::any_of(list.begin(), list.end(),
                           [&](const auto& f) { return same(f.source_col, filter.source_col); });
      };
      // A filter on an axis field needs nothing more. Any other filtered column has to list its
      // items too, even if it holds only numbers.
      if (on_axis(table->rows) || on_axis(table->columns)) continue;
      if (auto k = column_field(cache.fields, filter.source_col)) cache.fields[*k].shared = true;
    }
  }
  // Settles the flag after all tables had their say: a grouped field keeps its dates in the
  // records, a column with non-numeric values always lists items, and a plain numeric column does
  // so only if an axis or a filter asked for it.
  for (auto& f : cache.fields) {
    if (f.group)
      f.shared = false;
    else if (f.column && f.stats.non_numeric())
      f.shared = true;
  }

  // Shared items, then the records that point at them.
  std::string k;
  for (std::uint32_t r : data_rows)
    for (std::size_t p = 0; p < ncols; ++p) {
      CField& f = cache.fields[p];
      // Past kMaxItems no new value is listed; the records then hold such values themselves in
      // place of an index.
      if (!f.shared || f.items.size() >= kMaxItems) continue;
      const Value& v = at(r, p);
      key(v, k);
      if (f.item_index.find(k)) continue;
      f.item_index.insert(k);
      // The first spelling met is the one kept: East followed by EAST lists only East, and both
      // rows point at it.
      f.items.push_back(v.is_array() ? v.scalar() : v);
    }
  // The empty rows past those in use are one blank item, after the items of the rows.
  if (src.past_used)
    for (std::size_t p = 0; p < ncols; ++p) {
      CField& f = cache.fields[p];
      if (!f.shared || f.items.size() >= kMaxItems) continue;
      key(Value(), k);
      // An empty cell within the rows may have added the blank item already.
      if (f.item_index.find(k)) continue;
      f.item_index.insert(k);
      f.items.emplace_back();
    }

  record_count = data_rows.size();
  const std::uint64_t values = static_cast<std::uint64_t>(data_rows.size()) * ncols;
  // Dividing back detects a product that overflowed, and the test for no columns avoids dividing
  // by zero. If there are too many values, no records are written, yet record_count still holds
  // the number of rows.
  with_records =
      ncols == 0 || values / ncols == data_rows.size() ? values <= kMaxRecordValues : false;
  if (with_records) {
    // Twelve bytes for each value is only an estimate to save reallocations; the string grows if
    // it is too low.
    records.reserve(static_cast<std::size_t>(values) * 12);
    for (std::uint32_t r : data_rows) {
      records += "<r>";
      // Each record has one entry for each source column, in order, because entries are matched to
      // fields by position alone.
      for (std::size_t p = 0; p < ncols; ++p) {
        const CField& f = cache.fields[p];
        const Value& v = at(r, p);
        if (f.shared) {
          key(v, k);
          if (auto at = f.item_index.find(k)) {
            records += "<x v=\"";
            records += std::to_string(*at);
            records += "\"/>";
            continue;
          }
        }
        // Reached by columns without shared items and by values beyond the item limit. A grouped
        // column's numbers are written as dates.
        item_xml(v, system, f.group.has_value(), records);
      }
      records += "</r>";
    }
  }

  for (const features::PivotTable* table : tables)
    for (const auto& calc : table->calculated_fields) {
      if (trim(calc.name).empty()) continue;
      const std::string formula = calc_formula(calc);
      // Tables that share the cache have the same calculated fields, so the name test adds each
      // only once. It also drops one named like a column or a group.
      if (formula.empty() || any_named(cache.fields, calc.name)) continue;
      CField f;
      f.name = calc.name;
      f.formula = formula;
      cache.fields.push_back(std::move(f));
    }
  return cache;
}

}  // namespace

// Numbers each table, writes its relationships and queues it. Caches of live sources are only
// grouped here, as a table on a later sheet may still join one, so write_caches must run after the
// last sheet was added.
void PivotWriter::add_sheet(const cellwright_model::workbook::Workbook& wb, std::size_t s,
                            write::Out& out, write::Rels& sheet_rels) {
  const auto* sheet = wb.sheet(s);
  if (!sheet) return;
  // The table's definition part and relationships, on the cache of the id given.
  auto queue = [&](std::size_t ti, std::uint32_t cache_id) -> Pending& {
    const std::string num = std::to_string(cache_id);
    // Tables are numbered across the whole workbook, not for each sheet, because their parts share
    // one folder.
    const std::string t = std::to_string(++tables_);
    sheet_rels.add("pivotTable", "../pivotTables/pivotTable" + t + ".xml");
    write::Rels table_rels;
    table_rels.add("pivotCacheDefinition", "../pivotCache/pivotCacheDefinition" + num + ".xml");
    out.part("xl/pivotTables/_rels/pivotTable" + t + ".xml.rels", std::nullopt, table_rels.xml());
    Pending p;
    p.part = "xl/pivotTables/pivotTable" + t + ".xml";
    p.sheet = s;
    p.table = ti;
    p.cache_id = cache_id;
    return pending_.emplace_back(std::move(p));
  };
  for (std::size_t ti = 0; ti < sheet->pivots.size(); ++ti) {
    const auto& table = sheet->pivots[ti];
    if (written_as_read(table)) {
      // Back as it was read, on the cache it was read with (one for all the tables on it).
      const auto& cache = table.kept->cache;
      auto kc = std::find_if(kept_caches_.begin(), kept_caches_.end(),
                             [&](const KeptCacheOut& k) { return k.cache == cache; });
      if (kc == kept_caches_.end()) {
        // Kept and newly built caches draw on the same count, so an id is unique and is also the
        // number in the part's name.
        const auto id = static_cast<std::uint32_t>(caches_.size() + 1);
        caches_.emplace_back(id, "pivotCache/pivotCacheDefinition" + std::to_string(id) + ".xml");
        kc = kept_caches_.insert(kept_caches_.end(), KeptCacheOut{cache, id});
      }
      kc->refreshed = kc->refreshed || table.kept->refreshed;
      Pending& p = queue(ti, kc->id);
      p.kept = true;
      for (const auto& [id, style] : table.kept->styles.dxfs)
        p.dxf_ids.emplace_back(id, out.dxfs.id(style));
      continue;
    }
    auto src = placed_source(wb, table, s);
    // A table without a usable source gets no part and no relationship; Writers::pivots_unplaced
    // counts these.
    if (!src) continue;

    // The first group of the same source whose tables can all share with this one.
    CacheGroup* group = nullptr;
    for (CacheGroup& g : groups_) {
      if (g.source != *src) continue;
      // Every member has to be asked, because sharing does not carry over. A table that does not
      // use a date column fits both one that groups it and one that shows it plain, but those two
      // can't share a cache.
      const bool fits = std::all_of(g.members.begin(), g.members.end(), [&](std::size_t m) {
        return can_share(wb.sheet(pending_[m].sheet)->pivots[pending_[m].table], table);
      });
      if (fits) {
        group = &g;
        break;
      }
    }
    if (!group) {
      CacheGroup g;
      g.id = static_cast<std::uint32_t>(caches_.size() + 1);
      g.source = std::move(*src);
      caches_.emplace_back(g.id, "pivotCache/pivotCacheDefinition" + std::to_string(g.id) + ".xml");
      group = &groups_.emplace_back(std::move(g));
    }
    // Records the index the table is about to get, so this must come before queue appends it.
    group->members.push_back(pending_.size());
    queue(ti, group->id);
  }
}

// Builds each group's cache once and hands it to all the group's queued tables, together with the
// axis map of each.
void PivotWriter::write_caches(const cellwright_model::workbook::Workbook& wb, write::Out& out) {
  for (const CacheGroup& g : groups_) {
    std::vector<const features::PivotTable*> tables;
    for (std::size_t m : g.members)
      tables.push_back(&wb.sheet(pending_[m].sheet)->pivots[pending_[m].table]);
    std::string records;
    std::uint64_t count = 0;
    bool with_records = false;
    std::vector<AxisMap> axes;
    auto cache = std::make_shared<Cache>(
        build_cache(wb, tables, g.source, records, count, with_records, axes));

    const std::string num = std::to_string(g.id);
    std::string def = std::string(kDecl) + "<pivotCacheDefinition xmlns=\"" + std::string(kMain) +
                      "\" xmlns:r=\"" + std::string(kRel) + "\"";
    if (with_records) {
      write::Rels def_rels;
      std::string rid = def_rels.add("pivotCacheRecords", "pivotCacheRecords" + num + ".xml");
      out.part("xl/pivotCache/_rels/pivotCacheDefinition" + num + ".xml.rels", std::nullopt,
               def_rels.xml());
      std::string rec = std::string(kDecl) + "<pivotCacheRecords xmlns=\"" + std::string(kMain) +
                        "\" xmlns:r=\"" + std::string(kRel) + "\" count=\"" +
                        std::to_string(count) + "\">";
      rec += records;
      // Swapping with an empty string frees the memory, which clear need not do, so a large cache
      // does not hold two copies while the part is added.
      std::string().swap(records);
      rec += "</pivotCacheRecords>";
      out.part("xl/pivotCache/pivotCacheRecords" + num + ".xml",
               "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheRecords+xml",
               std::move(rec));
      def += " r:id=\"" + rid + "\" recordCount=\"" + std::to_string(count) + "\"";
    } else {
      // Without a records part the definition must say that no data was saved, and the reader has
      // to fetch it from the source.
      def += " saveData=\"0\"";
    }
    def +=
        " refreshOnLoad=\"1\" refreshedBy=\"Cellwright\" createdVersion=\"6\" "
        "refreshedVersion=\"6\" minRefreshableVersion=\"3\"";
    // The options of the cache the first of its tables was read with.
    for (const features::PivotTable* t : tables)
      if (t->form && !t->form->cache_options.empty()) {
        for (const auto& [attr, value] : t->form->cache_options)
          if (detail::option_fits(detail::kCacheOptions, attr, value))
            def += " " + attr + "=\"" + xml::esc_attr(value) + "\"";
        break;
      }
    def += ">";
    def += "<cacheSource type=\"worksheet\">" + g.source.xml + "</cacheSource>";
    def += "<cacheFields count=\"" + std::to_string(cache->fields.size()) + "\">";
    for (const CField& f : cache->fields) cache_field_xml(f, wb.date_system, def);
    def += "</cacheFields></pivotCacheDefinition>";
    out.part("xl/pivotCache/pivotCacheDefinition" + num + ".xml",
             "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheDefinition+xml",
             std::move(def));
    for (std::size_t i = 0; i < g.members.size(); ++i) {
      Pending& p = pending_[g.members[i]];
      p.cache = cache;
      // The maps were made in the order of tables, which was filled from the members, so the same
      // index fits both.
      p.axis = std::move(axes[i]);
    }
  }
  // Only the groups are finished with; the queued tables and the list of caches stay for the steps
  // that follow.
  groups_.clear();
}

}  // namespace cellwright_xlsx::pivot
