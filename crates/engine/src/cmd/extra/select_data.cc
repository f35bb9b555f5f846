// Select Data: a chart pointed at a new block, its category labels set or cleared for every
// series, and series removed. Everything the parameters say is checked before the change.

#include <algorithm>

#include "cellwright_formula/printer.h"
#include "cmd/extra/extra.h"
#include "cmd/insert/chart.h"
#include "plv_base/ascii.h"

namespace cellwright_engine::cmd::extra {

using cellwright_core::addr::col_to_letters;
using cellwright_core::addr::RangeRef;
using cellwright_model::features::Chart;
using cellwright_model::features::Series;

namespace {

// Reads the parameters into three independent requests, new series from a range, new category
// labels and series to remove, and then applies them to one chart in a single change. The order
// inside that change matters: the series are replaced first, so removal numbers refer to the new
// ones, and labels come last, so they reach the series that remain. Reference texts go through
// sheet_range, which resolves the sheet and the cells together.
constexpr std::string_view kSelectData = "chart.selectData";

// Returns a view into the given text, which must outlive it. Every leading sign goes, so "==A1"
// becomes "A1".
std::string_view drop_equals(std::string_view text) {
  while (!text.empty() && text.front() == '=') text.remove_prefix(1);
  return text;
}

// The sheet is an index into the workbook, already resolved from its name or taken from the active
// sheet.
struct OnSheet {
  std::size_t sheet = 0;
  RangeRef range;
};

// The sheet a reference text names (the active sheet without a name) and its range.
Or<OnSheet> sheet_range(const Session& session, std::string_view text,
                        std::string_view not_a_range) {
  const auto& wb = *session.active_doc()->workbook;
  const SheetSplit split = split_sheet(text);
  std::size_t si = wb.active_sheet;
  if (split.sheet) {
    const auto i = wb.sheet_index(*split.sheet);
    if (!i) return bad(kSelectData, std::string_view("no such sheet"));
    si = *i;
  }
  const auto range = RangeRef::parse(split.rest);
  if (!range) return bad(kSelectData, not_a_range);
  return OnSheet{si, *range};
}

// Rows count from zero, so row 4 in the column with letter C is written "$C$5".
std::string absolute_cell(cellwright_core::addr::CellRef c) {
  return "$" + col_to_letters(c.col) + "$" + std::to_string(c.row + 1);
}

}  // namespace

Result select_data(Session& session, const Json& params) {
  auto doc_r = active(session);
  if (auto* e = error_of(doc_r)) return *e;
  const auto& wb = *std::get<const DocState*>(doc_r)->workbook;

  // An optional and not just a vector, so that a range that yields no series still differs from no
  // range at all.
  std::optional<std::vector<Series>> fresh;
  std::string source;
  const Json* by_rows_v = member(params, "byRows");
  // Only a literal true counts, and the chart's setting changes only along with a new range.
  const bool by_rows = by_rows_v && by_rows_v->is_boolean() && by_rows_v->get<bool>();
  if (const Json* range = member(params, "range"); range && range->is_string()) {
    auto at =
        sheet_range(session, drop_equals(range->get_ref<const std::string&>()), "not a range");
    if (auto* e = error_of(at)) return *e;
    const OnSheet block = std::get<OnSheet>(at);
    // Tested before the cells are read, so an oversized range costs no work.
    if (block.range.cell_count() > insert::kMaxChartCells)
      return bad(kSelectData, std::string_view("range too large for a chart"));
    const auto& sheet = *wb.sheet(block.sheet);
    const std::string name = cellwright_formula::printer::quote_sheet(sheet.name);
    fresh = insert::series_from_range(sheet, wb.styles, name, block.range, by_rows);
    source = name + "!" + block.range.a1();
  }

  // Absent: the labels stay; empty: cleared; else the new labels of every series.
  std::optional<std::optional<std::string>> categories;
  if (const Json* cats = member(params, "categories"); cats && cats->is_string()) {
    // Spaces are trimmed before the equals sign is dropped, so " =A2:A9" works; a lone "=" ends up
    // empty and clears the labels.
    const std::string_view text =
        drop_equals(plv_base::ascii::trim_c_space(cats->get_ref<const std::string&>()));
    if (text.empty()) {
      // Fills the outer optional with an empty inner one, which means "clear". Assigning nullopt
      // would empty the outer one and mean "leave as is".
      categories.emplace(std::nullopt);
    } else {
      auto at = sheet_range(session, text, "`categories` is not a range");
      if (auto* e = error_of(at)) return *e;
      const OnSheet labels = std::get<OnSheet>(at);
      // Both corners are always written, so a single cell A2 becomes "$A$2:$A$2" after the sheet
      // name.
      categories.emplace(cellwright_formula::printer::quote_sheet(wb.sheet(labels.sheet)->name) +
                         "!" + absolute_cell(labels.range.start) + ":" +
                         absolute_cell(labels.range.end));
    }
  }

  std::vector<std::uint64_t> removals;
  if (const Json* list = member(params, "removeSeries"); list && list->is_array()) {
    for (const Json& n : *list)
      if (auto i = insert::whole_number(&n)) removals.push_back(*i);
    std::sort(removals.begin(), removals.end());
    // A repeated number would remove a neighbour too: after series 2 is gone, a second 2 would hit
    // the former series 3. With four series, [0, 2] removes 2 and then 0, leaving 1 and 3.
    removals.erase(std::unique(removals.begin(), removals.end()), removals.end());
  }
  if (!fresh && !categories && removals.empty())
    return bad(kSelectData, std::string_view("missing `range`, `categories` or `removeSeries`"));

  auto pos_r = find_chart(session, params);
  if (auto* e = error_of(pos_r)) return *e;
  return insert::change_chart(session, std::get<insert::ChartPos>(pos_r), [&](Chart& c) -> Result {
    if (fresh) {
      c.series = std::move(*fresh);
      // Has to wait until here because it depends on the kind of the chart, which
      // series_from_range isn't told.
      insert::scatter_x_from_first(c.kind, c.series);
      c.source = source;
      c.by_rows = by_rows;
    }
    // Highest first, so the numbers keep naming the series they named; the last one stays.
    for (auto it = removals.rbegin(); it != removals.rend(); ++it)
      if (*it < c.series.size() && c.series.size() > 1)
        c.series.erase(c.series.begin() + static_cast<std::ptrdiff_t>(*it));
    if (categories)
      for (Series& s : c.series) s.categories = *categories;
    return Json{{"chart", c.id}};
  });
}

}  // namespace cellwright_engine::cmd::extra
