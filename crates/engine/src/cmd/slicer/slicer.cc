// The slicer commands and the link from a slicer's selection to its table's AutoFilter.
#include "cmd/slicer/slicer.h"

#include <algorithm>
#include <unordered_set>

#include "cellwright_engine/display.h"
#include "cmd/data/filter.h"
#include "plv_base/ascii.h"

namespace cellwright_engine::cmd::slicer {

using cellwright_core::value::Value;
using cellwright_model::features::AnchorMode;
using cellwright_model::features::FilterCriterion;
using cellwright_model::features::Table;
using plv_base::ascii::iequal;

namespace {

// Turns clicks on slicer buttons into criteria of the sheet's one AutoFilter. The commands read
// and check their parameters against the current workbook first, and make their changes inside
// transact. A slicer stores its table and column by name, so both are looked up again at each use,
// and its buttons are read afresh from the cells. Its selection is either none, meaning
// unfiltered, or a list of labels; toggling and selecting all store it through set_selection,
// after which reapply_slicer copies it into the AutoFilter and runs the filter.
constexpr std::string_view kNoTable = "Select a cell inside a table first, or pass `table`.";
constexpr std::string_view kOutside =
    "The slicer's column isn't inside the sheet's AutoFilter range, so it can't filter it.";

// Returns the first match under the ASCII case rule, or null. The pointer leads into sheet.tables,
// so it must not be kept across a change to that vector.
const Table* table_named(const Sheet& sheet, std::string_view name) {
  for (const auto& t : sheet.tables)
    if (iequal(t.name, name)) return &t;
  return nullptr;
}

bool listed(const std::vector<std::string>& list, std::string_view v) {
  for (const auto& x : list)
    if (iequal(x, v)) return true;
  return false;
}

// The criterion column of a sheet column in the AutoFilter, or none when the column lies
// outside the AutoFilter's range.
std::optional<std::uint32_t> criterion_column(const cellwright_model::features::AutoFilter& af,
                                              std::uint32_t sheet_col) {
  // Both ends are inclusive, and testing them first keeps the unsigned subtraction from wrapping.
  // With a filter over columns 2 to 5, sheet column 4 gives 2 and column 6 gives none.
  if (sheet_col < af.range.start.col || sheet_col > af.range.end.col) return std::nullopt;
  return sheet_col - af.range.start.col;
}

// Adds the column's index in the table to the table's left edge: index 2 in a table starting at
// column 3 gives sheet column 5. None means the table or the column name no longer resolves.
std::optional<std::uint32_t> slicer_sheet_column(const Sheet& sheet, const Slicer& s) {
  const Table* t = table_named(sheet, s.table);
  if (!t) return std::nullopt;
  auto ci = t->column_index(s.column);
  if (!ci) return std::nullopt;
  return t->range.start.col + static_cast<std::uint32_t>(*ci);
}

}  // namespace

Or<std::pair<std::size_t, std::uint32_t>> find_slicer(const Session& session, const Json& params) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const auto* sheet = doc->workbook->sheet(doc->workbook->active_sheet);
  const auto& list = sheet->slicers;
  const Json* id = member(params, "slicer");
  const bool by_id =
      id && (id->is_number_unsigned() || (id->is_number_integer() && id->get<std::int64_t>() >= 0));
  // An id that is given but matches no slicer ends in the error below; it does not fall back to
  // another slicer.
  if (by_id) {
    const std::uint64_t want = id->get<std::uint64_t>();
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].id == want) return std::make_pair(i, list[i].id);
  } else if (!list.empty()) {
    // Without a usable id the last slicer in the list is taken.
    return std::make_pair(list.size() - 1, list.back().id);
  }
  return bad("slicer", std::string("no slicer on this sheet"));
}

std::vector<std::string> column_values(const Workbook& wb, std::size_t sheet_index,
                                       std::string_view table, std::string_view column) {
  const auto* sheet = wb.sheet(sheet_index);
  if (!sheet) return {};
  const Table* t = table_named(*sheet, table);
  if (!t) return {};
  auto ci = t->column_index(column);
  if (!ci) return {};
  // The first row is widened to 64 bits and the last is signed, so that the one-row steps cannot
  // wrap. Rows 4 to 10 with a header and a totals row give 5 to 9; a table ending at row 0 with a
  // totals row gives a last row of -1.
  const std::uint64_t first = std::uint64_t{t->range.start.row} + (t->header_row ? 1 : 0);
  const std::int64_t last = std::int64_t{t->range.end.row} - (t->totals_row ? 1 : 0);
  // Covers a table with no data rows, and must come before the loop casts `last` to unsigned,
  // where -1 would become a huge bound.
  if (static_cast<std::int64_t>(first) > last) return {};
  const std::uint32_t col = t->range.start.col + static_cast<std::uint32_t>(*ci);
  // One button per text under the ASCII case rule that matches labels everywhere else, so
  // every button that shows is one the filter can tell apart.
  std::unordered_set<std::string> seen;
  std::vector<std::string> out;
  for (std::uint64_t r = first; r <= static_cast<std::uint64_t>(last); ++r) {
    const auto row = static_cast<std::uint32_t>(r);
    // A text under the General format shows as itself: no format is looked up for it.
    const Value* v = sheet->value_ref(row, col);
    // The null test has to come first, since a cell may have no value. Numbers, formatted text and
    // sheets showing formulas go through cell_text, so a label matches what the cell displays.
    std::string text = v && v->is_text() && !sheet->show_formulas &&
                               wb.styles.get(sheet->style_id(row, col)).num_fmt.is_general()
                           ? std::string(v->as_text())
                           : display::cell_text(wb, *sheet, row, col);
    if (text.empty()) continue;
    // Only the lookup key is lowered. With "East" above "EAST" the list keeps "East", the first
    // spelling met, and labels stay in row order.
    if (!seen.insert(plv_base::ascii::lower(text)).second) continue;
    out.push_back(std::move(text));
  }
  return out;
}

std::vector<std::pair<std::string, bool>> slicer_items(const Workbook& wb, std::size_t sheet,
                                                       const Slicer& s) {
  std::vector<std::pair<std::string, bool>> out;
  for (auto& v : column_values(wb, sheet, s.table, s.column)) {
    // No selection lights every button, while an empty list lights none. The test reads `v` before
    // the next line moves it away.
    const bool on = !s.selected || listed(*s.selected, v);
    out.emplace_back(std::move(v), on);
  }
  return out;
}

plv_base::Status reapply_slicer(Workbook& wb, std::size_t sheet_index, std::uint32_t id) {
  auto* sheet = wb.sheet_mut(sheet_index);
  if (!sheet) return {};
  const Slicer* s = nullptr;
  for (const auto& x : sheet->slicers)
    if (x.id == id) s = &x;
  if (!s) return {};
  const Table* t = table_named(*sheet, s->table);
  if (!t || !t->column_index(s->column)) return {};
  // The check above has just resolved the same table and column, so this optional holds a value.
  const std::uint32_t sheet_col = *slicer_sheet_column(*sheet, *s);
  // A new AutoFilter spans the whole table. One that already exists keeps its range, which may lie
  // elsewhere, so the column test below can still refuse.
  if (!sheet->autofilter) sheet->autofilter = cellwright_model::features::AutoFilter{t->range, {}};
  auto& af = *sheet->autofilter;
  auto col = criterion_column(af, sheet_col);
  if (!col) return std::string(kOutside);
  // Clearing the old entry first leaves the column with one criterion at most. With no selection
  // this step alone lifts the filter from the column; other columns keep theirs.
  std::erase_if(af.criteria, [&](const auto& c) { return c.first == *col; });
  // An empty list still adds a criterion, one with no values, which differs from having no
  // criterion.
  if (s->selected)
    af.criteria.emplace_back(*col, FilterCriterion{FilterCriterion::Values{*s->selected, false}});
  data::apply_filter(wb, sheet_index);
  return {};
}

// Parameters and table are resolved before transact starts, so a bad name or cell returns an error
// with the workbook unchanged. A table name that is given but unknown is an error too, and the
// active cell is not tried instead.
Result insert_slicer(Session& session, const Json& params) {
  constexpr std::string_view id = "insert.slicer";
  auto si_r = target_sheet(session, params);
  if (auto* e = error_of(si_r)) return *e;
  const std::size_t si = std::get<std::size_t>(si_r);
  const DocState* doc = session.active_doc();
  const Workbook& wb = *doc->workbook;
  const Sheet& sheet = *wb.sheet(si);
  const Table* table = nullptr;
  if (const Json* t = member(params, "table"); t && t->is_string()) {
    table = table_named(sheet, t->get_ref<const std::string&>());
  } else {
    table = sheet.table_at(doc->selection.active.row, doc->selection.active.col);
  }
  if (!table) return EngineError::failed(std::string(kNoTable));
  if (table->columns.empty()) return bad(id, std::string("the table has no columns"));
  // The first column is used when no column is named and the active cell lies outside the table's
  // columns.
  std::size_t ci = 0;
  if (const Json* c = member(params, "column"); c && c->is_string()) {
    auto found = table->column_index(c->get_ref<const std::string&>());
    if (!found) return bad(id, "table has no column `" + c->get<std::string>() + "`");
    ci = *found;
  } else {
    const std::uint32_t ac = doc->selection.active.col;
    // The lower bound is tested before subtracting to avoid wrapping, and the last test keeps the
    // index inside `columns` even if the range is wider. Active column 4 in a table starting at 2
    // gives index 2.
    if (ac >= table->range.start.col && ac <= table->range.end.col &&
        ac - table->range.start.col < table->columns.size())
      ci = ac - table->range.start.col;
  }
  auto at_r = cell_param_on(session, params, "at", si);
  if (auto* e = error_of(at_r)) return *e;
  const auto at = std::get<std::optional<CellRef>>(at_r);
  Slicer s;
  s.id = wb.next_object_id();
  // Names are taken from the table rather than the parameters, so the slicer holds the table's own
  // spelling.
  s.table = table->name;
  s.column = table->columns[ci].name;
  s.caption = s.column;
  // By default the box leaves one column free beside the table: a table ending at column 5 puts it
  // at 7. The cap keeps it on the sheet when the table reaches the right edge.
  s.anchor.cell =
      at ? *at
         : CellRef(table->range.start.row, std::min<std::uint32_t>(table->range.end.col + 2,
                                                                   cellwright_core::addr::kMaxCol));
  s.anchor.dx = 4;
  s.anchor.dy = 4;
  // A missing or non-numeric size takes the fallback, and any size is held between 60 and 10000,
  // so 20 becomes 60.
  auto side = [&](std::string_view key, double fallback) {
    double v = fallback;
    if (const Json* j = member(params, key); j && j->is_number()) v = j->get<double>();
    return static_cast<float>(std::clamp(v, 60.0, 10000.0));
  };
  s.anchor.width = side("width", 168);
  s.anchor.height = side("height", 200);
  s.anchor.mode = AnchorMode::MoveOnly;
  // The result is 1 to 10: 0 becomes 1 and 25 becomes 10. The upper cap is applied in 64 bits,
  // before narrowing, so a huge number cannot wrap to a small one.
  std::uint32_t cols = 1;
  if (const Json* c = member(params, "columns");
      c && (c->is_number_unsigned() || (c->is_number_integer() && c->get<std::int64_t>() >= 0)))
    cols = static_cast<std::uint32_t>(std::min<std::uint64_t>(c->get<std::uint64_t>(), 10));
  s.columns = std::max<std::uint32_t>(cols, 1);
  return transact(session, [&](Ctx& ctx) -> Result {
    auto sh = ctx.sheet_mut(si);
    if (auto* e = error_of(sh)) return *e;
    std::get<Sheet*>(sh)->slicers.push_back(s);
    return Json{{"slicer", s.id}};
  });
}

namespace {

// The selection is stored before reapply_slicer runs, because that function finds the slicer by id
// and reads the selection back from it. An AutoFilter that doesn't cover the column makes the
// whole command fail with its message.
Result set_selection(Session& session, std::uint32_t id,
                     std::optional<std::vector<std::string>> selected) {
  return transact(session, [&](Ctx& ctx) -> Result {
    const std::size_t si = ctx.workbook.active_sheet;
    auto sh = ctx.sheet_mut(si);
    if (auto* e = error_of(sh)) return *e;
    for (auto& s : std::get<Sheet*>(sh)->slicers)
      if (s.id == id) s.selected = selected;
    if (auto st = reapply_slicer(ctx.workbook, si, id); !st) return EngineError::failed(st.error());
    ctx.full_recalc = true;
    return Json();
  });
}

}  // namespace

Result slicer_toggle(Session& session, const Json& params) {
  auto found = find_slicer(session, params);
  if (auto* e = error_of(found)) return *e;
  const auto [pos, slicer_id] = std::get<std::pair<std::size_t, std::uint32_t>>(found);
  const std::uint32_t id = slicer_id;  // (a lambda below cannot capture a structured binding)
  const Json* value = member(params, "value");
  if (!value || !value->is_string()) return bad("slicer.toggle", std::string("missing `value`"));
  const std::string v = value->get<std::string>();
  const Json* m = member(params, "multi");
  const bool multi = m && m->is_boolean() && m->get<bool>();
  const Workbook& wb = *session.active_doc()->workbook;
  const std::size_t si = wb.active_sheet;
  const Slicer& s = wb.sheet(si)->slicers[pos];
  const auto items = column_values(wb, si, s.table, s.column);
  if (!listed(items, v)) return bad("slicer.toggle", std::string("value is not in the column"));
  std::optional<std::vector<std::string>> next;
  if (!multi) {
    // Clicking the only selected item leaves `next` empty, which clears the filter. Any other
    // click selects just that item, whatever was selected before.
    if (!(s.selected && s.selected->size() == 1 && iequal(s.selected->front(), v)))
      next = std::vector<std::string>{v};
  } else {
    // No selection counts as everything on, so with A, B and C the first multi click on B leaves A
    // and C.
    std::vector<std::string> list = s.selected ? *s.selected : items;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& x) { return iequal(x, v); });
    if (it != list.end()) {
      list.erase(it);
    } else {
      list.push_back(v);
    }
    // A list that again covers every item is stored as no selection, so values added later show as
    // well. Equal size is not enough, since the list may hold a label that has left the column.
    // Switching off the last item stores an empty list, not none.
    bool complete = list.size() == items.size();
    for (const auto& item : items) complete = complete && listed(list, item);
    if (!complete) next = std::move(list);
  }
  return set_selection(session, id, std::move(next));
}

Result slicer_select_all(Session& session, const Json& params) {
  auto found = find_slicer(session, params);
  if (auto* e = error_of(found)) return *e;
  return set_selection(session, std::get<std::pair<std::size_t, std::uint32_t>>(found).second,
                       std::nullopt);
}

Result slicer_delete(Session& session, const Json& params) {
  auto found = find_slicer(session, params);
  if (auto* e = error_of(found)) return *e;
  const auto [pos, slicer_id] = std::get<std::pair<std::size_t, std::uint32_t>>(found);
  const std::uint32_t id = slicer_id;  // (a lambda below cannot capture a structured binding)
  const Workbook& wb = *session.active_doc()->workbook;
  // The column must be worked out before the transaction, as it depends on the slicer entry that
  // is erased there.
  const auto column =
      slicer_sheet_column(*wb.sheet(wb.active_sheet), wb.sheet(wb.active_sheet)->slicers[pos]);
  return transact(session, [&](Ctx& ctx) -> Result {
    const std::size_t si = ctx.workbook.active_sheet;
    auto sh = ctx.sheet_mut(si);
    if (auto* e = error_of(sh)) return *e;
    Sheet* sheet = std::get<Sheet*>(sh);
    std::erase_if(sheet->slicers, [&](const Slicer& s) { return s.id == id; });
    // Only this column's criterion goes; the AutoFilter and its other criteria stay. Nothing is
    // removed if the column did not resolve or lies outside the range.
    if (sheet->autofilter && column) {
      if (auto col = criterion_column(*sheet->autofilter, *column))
        std::erase_if(sheet->autofilter->criteria, [&](const auto& c) { return c.first == *col; });
    }
    // The filter runs after the criterion is gone, so that the rows are judged by what remains.
    data::apply_filter(ctx.workbook, si);
    ctx.full_recalc = true;
    return Json();
  });
}

}  // namespace cellwright_engine::cmd::slicer
