// Writing a report onto its sheet: placement and the places it may not go, cell styles from
// the PivotTable style's palette, clearing the previous report, column widths, and the charts
// that follow the new report.
#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "cellwright_engine/display.h"
#include "cellwright_engine/pivot.h"
#include "cellwright_model/pivot_kept.h"
#include "cmd/hooks.h"
#include "plv_base/ascii.h"

namespace cellwright_engine::pivot {

using cellwright_model::cell::Cell;
using cellwright_model::style::BorderStyle;
using cellwright_model::style::Color;
using cellwright_model::style::HAlign;
using cellwright_model::style::NumFmtCode;
using cellwright_model::style::PatternType;
using cellwright_model::style::Style;
using cellwright_model::style::StyleHash;
using cellwright_model::style::StyleId;

// Picks the report's colours from a style name in three steps: family from the word, accent from
// the number, tints from both. "PivotStyleMedium9" loses its prefix, gives Medium and 9, then g =
// (9 - 1) % 7 = 1 and accent theme colour 4. A name with no known family word gets the Light
// family with g = 1, so there is always a palette.
Look look(std::string_view name) {
  if (name.size() >= 10 && name.substr(0, 10) == "PivotStyle") name.remove_prefix(10);
  enum class Family { Light, Medium, Dark } family = Family::Light;
  bool known = true;
  std::string_view rest;
  if (name.starts_with("Light")) {
    rest = name.substr(5);
  } else if (name.starts_with("Medium")) {
    family = Family::Medium;
    rest = name.substr(6);
  } else if (name.starts_with("Dark")) {
    family = Family::Dark;
    rest = name.substr(4);
  } else {
    known = false;
  }
  std::uint32_t g = 1;
  if (known) {
    std::string_view digits = rest;
    // from_chars accepts no leading plus sign, so one is dropped here.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::uint32_t n = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // The whole remainder must be a number that fits; "9x", an empty remainder or an overflow
    // leaves g at 1.
    const bool number =
        !digits.empty() && ec == std::errc() && ptr == digits.data() + digits.size();
    // Numbers repeat their accent every seven: 2, 9 and 16 all give g = 1. Zero is handled apart
    // because n is unsigned and n - 1 would wrap.
    if (number) g = n == 0 ? 0 : (n - 1) % 7;
  }
  // g = 0 is the accentless variant on theme colour 1; g from 1 to 6 maps to theme colours 4 to 9.
  const Color accent = g == 0 ? Color::theme(1) : Color::theme(static_cast<std::uint8_t>(g + 3));
  auto tint = [&](std::int16_t t) { return Color::theme(accent.theme_index(), t); };
  switch (family) {
    case Family::Light:
      return Look{tint(800), Color::automatic(), tint(400), tint(800)};
    case Family::Medium:
      return Look{accent, Color::theme(0), accent, tint(800)};
    case Family::Dark:
      return Look{Color::theme(1), Color::theme(0), accent, tint(600)};
  }
  return Look{};
}

// Empties the cells of the last written report but leaves the PivotTable in the sheet's list. A
// bad sheet or index, or a report with no range, is silently a no-op, so a second call does
// nothing.
void clear_output(Workbook& wb, std::size_t sheet, std::size_t index) {
  auto* sh = wb.sheet_mut(sheet);
  if (!sh || index >= sh->pivots.size()) return;
  auto& pt = sh->pivots[index];
  if (!pt.last_range) return;
  (void)sh->take_cells(*pt.last_range);
  // With no range, this report no longer counts in the overlap check that refresh makes for other
  // reports, nor claims these cells as its own.
  pt.last_range.reset();
}

namespace {

bool intersects(const RangeRef& a, const RangeRef& b) { return a.intersection(b).has_value(); }

// A field that a file filtered by marking the items it hides shows every other item, so an item
// its source gained since the file was written is shown by the refresh that first sees it. The
// record lists the items shown; the items known are those of the file's cache and of every
// refresh since. A selection the user changed since the last refresh is taken as it is, its
// field's items at that time known.
void show_new_items(const Workbook& wb, PivotTable& pt, std::size_t sheet) {
  if (!pt.kept || pt.kept->known_items.empty()) return;
  auto read = read_source(wb, pt.source, sheet);
  const auto* src = std::get_if<Source>(&read);
  if (!src) return;
  // The record is held through a reference, so changes go into a copy that replaces pt's reference
  // at the end.
  auto kept = std::make_shared<cellwright_model::features::PivotKept>(*pt.kept);
  const auto named = [](std::string_view name) {
    return [name](const auto& x) { return plv_base::ascii::iequal(x.source_col, name); };
  };
  for (auto& known : kept->known_items) {
    auto filter = std::find_if(pt.filters.begin(), pt.filters.end(), named(known.source_col));
    // Without a selection there is no list of shown items to extend.
    if (filter == pt.filters.end() || !filter->selected) continue;
    const auto column = std::find_if(src->names.begin(), src->names.end(), [&](const auto& n) {
      return plv_base::ascii::iequal(n, known.source_col);
    });
    if (column == src->names.end()) continue;
    // Labels depend on how the field is grouped, so the grouping is taken from the row field, else
    // the column field, else left at its default. New items are then compared in the same form as
    // the report shows them.
    Grouping group;
    if (auto r = std::find_if(pt.rows.begin(), pt.rows.end(), named(known.source_col));
        r != pt.rows.end())
      group = Grouping::of(*r);
    else if (auto c = std::find_if(pt.columns.begin(), pt.columns.end(), named(known.source_col));
             c != pt.columns.end())
      group = Grouping::of(*c);
    const auto labels =
        distinct_labels(wb, *src, static_cast<std::size_t>(column - src->names.begin()), group,
                        std::numeric_limits<std::size_t>::max());
    std::unordered_set<std::string> seen, shown;
    for (const auto& l : known.labels) seen.insert(plv_base::ascii::lower(l));
    for (const auto& l : *filter->selected) shown.insert(plv_base::ascii::lower(l));
    // Must be decided before the loop below adds to the selection. With known A, B, C and shown A,
    // B, a new D joins the selection if it is still exactly A, B. If the user has since cut it to
    // A, D is only recorded as known and stays hidden at later refreshes too.
    const bool as_left = *filter->selected == known.shown;
    for (const auto& label : labels) {
      const std::string key = plv_base::ascii::lower(label);
      // Skips items already known and also labels that differ from an earlier one only in ASCII
      // case.
      if (!seen.insert(key).second) continue;
      known.labels.push_back(label);
      if (as_left && shown.insert(key).second) filter->selected->push_back(label);
    }
    // The next refresh compares against this to tell whether the user has changed the selection.
    known.shown = *filter->selected;
  }
  pt.kept = cellwright_model::features::PivotKeptRef(std::move(kept));
}

}  // namespace

// Computes the report, checks its place, prepares all cells, and only then clears and writes.
// Every error message is returned before the first cell is cleared or set. The replace flag waives
// only the check for existing data; the limits on sheet size, other reports, protection, source
// and tables still hold.
Or<RangeRef> refresh(Workbook& wb, std::size_t sheet_index, std::size_t index, bool replace) {
  const auto* sheet = wb.sheet(sheet_index);
  if (!sheet || index >= sheet->pivots.size()) return std::string(kNoSuchPivot);
  // A working copy: the changed filters, record and range reach the sheet only when it is stored
  // back at the end.
  PivotTable pt = sheet->pivots[index];
  show_new_items(wb, pt, sheet_index);

  auto computed = compute(wb, pt, sheet_index);
  if (auto* e = std::get_if<std::string>(&computed)) return *e;
  const Output& out = std::get<Output>(computed);
  const Grid& g = out.grid;

  const std::uint64_t f = out.filter_rows;
  // Filter rows go above the anchor: anchor row 4 with 2 filter rows starts at row 2. If there are
  // too few rows above, the report starts at the anchor row itself and the body moves down.
  const std::uint64_t top = pt.anchor.row >= f ? pt.anchor.row - f : pt.anchor.row;
  // An empty grid still claims one cell, which keeps the end of the range from falling before its
  // start.
  const std::uint64_t nrows = std::max<std::size_t>(g.rows.size(), 1);
  const std::uint64_t ncols = std::max<std::size_t>(out.width, 1);
  if (top + nrows > cellwright_core::addr::kRowCount ||
      std::uint64_t{pt.anchor.col} + ncols > cellwright_core::addr::kColCount)
    return std::string(
        "The PivotTable report will not fit on the sheet. Choose a different location.");
  const RangeRef written(CellRef(static_cast<std::uint32_t>(top), pt.anchor.col),
                         CellRef(static_cast<std::uint32_t>(top + nrows - 1),
                                 static_cast<std::uint32_t>(pt.anchor.col + ncols - 1)));

  for (std::size_t i = 0; i < sheet->pivots.size(); ++i) {
    if (i == index || !sheet->pivots[i].last_range) continue;
    if (intersects(written, *sheet->pivots[i].last_range))
      return std::string("A PivotTable report cannot overlap another PivotTable report.");
  }
  if (sheet->protection)
    return std::string("The cell or chart you're trying to change is on a protected sheet.");
  if (auto src = resolve_inner(wb, pt.source, sheet_index, 0);
      auto* place = std::get_if<std::pair<std::size_t, RangeRef>>(&src)) {
    if (place->first == sheet_index && intersects(place->second, written))
      return std::string(
          "The PivotTable report can't overlap its source data. Choose a different location.");
  }
  for (const auto& t : sheet->tables)
    if (intersects(t.range, written))
      return std::string("A PivotTable report cannot overlap a table.");

  // Cells of this report's previous output don't count as existing data, since they are cleared
  // before writing.
  const auto own = pt.last_range;
  auto outside_own = [&](CellRef c) { return !own || !own->contains(c); };
  if (!replace) {
    std::optional<CellRef> blocker;
    sheet->cells.for_each_row(written.start.row, written.end.row, [&](const auto& row) {
      if (blocker) return;
      for (std::uint32_t i = 0; i < row.size(); ++i) {
        const std::uint32_t c = row.col_at(i);
        if (c < written.start.col || c > written.end.col) continue;
        const Cell& cell = row.cell_at(i);
        // A cell with only formatting does not block, but a formula does even when its value is
        // empty.
        if (cell.value.is_empty() && !cell.formula) continue;
        if (!outside_own(CellRef(row.row(), c))) continue;
        blocker = CellRef(row.row(), c);
        return;
      }
    });
    if (!blocker) {
      // Spilled values are kept apart from the cells, so the row scan above does not see them.
      for (const auto& [at, v] : sheet->spill_values) {
        if (written.contains(at) && outside_own(at) && !v.is_empty()) {
          blocker = at;
          break;
        }
      }
    }
    if (blocker)
      return "There's already data in " + quote_sheet(sheet->name) + "!" + blocker->a1() +
             ". Do you want to replace it? (Run again with replace: true to overwrite.)";
  }

  // Styles, interned once per distinct look.
  const Look pal = look(pt.style);
  std::unordered_map<Style, StyleId, StyleHash> cache;
  auto intern = [&](const Style& s) -> StyleId {
    // The default style is id 0, which the placing loop relies on to recognise an unstyled cell.
    if (s == Style{}) return 0;
    auto it = cache.find(s);
    if (it != cache.end()) return it->second;
    const StyleId id = wb.styles.intern(s);
    cache.emplace(s, id);
    return id;
  };
  // Only the lowest header row gets the rule beneath it. With no header the result is the row
  // count, which no row index equals.
  const std::size_t last_header = [&] {
    std::size_t last = g.rows.size();
    for (std::size_t r = 0; r < g.rows.size(); ++r)
      if (g.kinds[r] == row_kind::kHeader) last = r;
    return last;
  }();

  struct Placed {
    CellRef at;
    Cell cell;
  };
  std::vector<Placed> placed;
  std::map<std::uint32_t, float> need;
  for (std::size_t r = 0; r < g.rows.size(); ++r) {
    const std::uint8_t kind = g.kinds[r];
    // Nothing is placed in the gap row, but it lies within the written range, so old content there
    // is still cleared.
    if (kind == row_kind::kFilterGap) continue;
    for (std::size_t c = 0; c < g.width; ++c) {
      const OutCell& oc = g.rows[r][c];
      const bool has_value = !oc.value.is_empty();
      // Blank cells in these rows stay unstyled, whereas a header's fill runs across its blank
      // cells too.
      if ((kind == row_kind::kFilter || kind == row_kind::kPlaceholder) && !has_value) continue;
      Style s;
      switch (kind) {
        case row_kind::kFilter:
          s.fill.pattern = PatternType::Solid;
          s.fill.fg = pal.filter_fill;
          s.font.bold = c == 0;
          break;
        case row_kind::kHeader:
          s.font.bold = true;
          s.fill.pattern = PatternType::Solid;
          s.fill.fg = pal.header_fill;
          s.font.color = pal.header_font;
          if (r == last_header) {
            s.borders.bottom.style = BorderStyle::Thin;
            s.borders.bottom.color = pal.line;
          }
          break;
        case row_kind::kGroup:
        case row_kind::kSubtotal:
          s.font.bold = true;
          break;
        case row_kind::kGrandTotal:
          s.font.bold = true;
          s.borders.top.style = BorderStyle::Thin;
          s.borders.top.color = pal.line;
          break;
        case row_kind::kPlaceholder:
          s.font.italic = true;
          s.font.color = Color::theme(1, 500);
          break;
        default:
          break;
      }
      const bool label = oc.style == code::kRowLabel || oc.style == code::kColHeader;
      const bool total_text =
          (oc.style == code::kSubtotal || oc.style == code::kGrandTotal) && !oc.value.is_number();
      if (label || total_text) s.align.h = HAlign::Left;
      s.align.indent = std::min<std::uint8_t>(oc.indent, 15);
      if (oc.format) s.num_fmt = NumFmtCode(*oc.format);
      const StyleId id = intern(s);
      // A blank cell is stored only if it carries a style.
      if (!has_value && id == 0) continue;
      const CellRef at(static_cast<std::uint32_t>(top + r),
                       static_cast<std::uint32_t>(pt.anchor.col + c));
      if (has_value) {
        const std::string text = display::format(oc.value, s.num_fmt.text(), wb).text;
        // Text width plus 9 per indent level plus 14, capped at 320: text of 100 at indent 2 needs
        // 132.
        const float w =
            std::min<float>(cmd::format::approx_text_width(text, s.font.bold, s.font.size) +
                                s.align.indent * 9 + 14,
                            320);
        float& n = need[at.col];
        n = std::max(n, w);
      }
      placed.push_back(Placed{at, Cell(oc.value, {}, id)});
    }
  }

  auto* sh = wb.sheet_mut(sheet_index);
  // The old range goes as well as the new one, because a report that shrank or moved would
  // otherwise leave stale cells outside the new range.
  if (own) (void)sh->take_cells(*own);
  (void)sh->take_cells(written);
  for (auto& p : placed) sh->set_cell(p.at.row, p.at.col, std::move(p.cell));
  for (const auto& [col, w] : need) {
    // Columns are only ever widened, and hidden ones are left alone.
    if (auto it = sh->cols.find(col); it != sh->cols.end() && it->second.hidden) continue;
    if (w <= sh->col_width(col)) continue;
    auto& info = sh->cols[col];
    info.size = w;
    info.custom = true;
  }
  pt.last_range = written;
  if (pt.kept && !pt.kept->refreshed) {
    auto kept = std::make_shared<cellwright_model::features::PivotKept>(*pt.kept);
    kept->refreshed = true;
    pt.kept = cellwright_model::features::PivotKeptRef(std::move(kept));
  }
  // Stores the new range, filter selection and record together.
  sh->pivots[index] = pt;
  const std::string sheet_name = sh->name;
  // Charts are given the actual first row, which can lie above the anchor row when there are
  // filters.
  rebind_charts(wb, sheet_name, pt.name, static_cast<std::uint32_t>(top), pt.anchor.col, out);
  return written;
}

}  // namespace cellwright_engine::pivot
