// Bringing PivotTables into being and taking them away: Insert › PivotTable, Summarize with
// PivotTable, Change Data Source, Refresh, Refresh All and Delete.
#include "cmd/pivot/pivot.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cmd::pivot {

using cellwright_engine::pivot::read_source;
using cellwright_engine::pivot::Reading;
using plv_base::ascii::iequal;

namespace {

// The four area lists of a new PivotTable, applied in order.
Done apply_lists(PivotTable& pt, const Source& src, const Json& params) {
  constexpr std::string_view id = "insert.pivotTable";
  // The order decides where a repeated field ends up, because add_to_area moves axis fields rather
  // than copying them. A name listed in both rows and columns ends in columns, and one listed in
  // rows and filters ends in filters, while uses in values are left alone.
  for (std::string_view area : {"rows", "columns", "values", "filters"}) {
    for (const Json& el : field_list(member(params, area))) {
      // A bare name leaves function and caption to add_to_area's defaults, and having no position
      // it goes to the end of its area.
      if (el.is_string()) {
        PLV_TRY(add_to_area(id, pt, src, el.get<std::string>(), area, std::nullopt, std::nullopt,
                            std::nullopt));
        continue;
      }
      if (!el.is_object()) return bad(id, std::string("fields are names or {field, func?, name?}"));
      const Json* f = member(el, "field");
      if (!f || !f->is_string()) return bad(id, std::string("a field object needs `field`"));
      std::optional<PivotFunc> func;
      if (auto ft = text_member(el, "func")) {
        func = func_param(ft);
        if (!func) return bad(id, "unknown function `" + std::string(*ft) + "`");
      }
      std::optional<std::string> caption;
      if (auto n = text_member(el, "name")) caption = std::string(*n);
      const std::string name = f->get<std::string>();
      PLV_TRY(add_to_area(id, pt, src, name, area, func, caption, std::nullopt));
      // Grouping belongs to axis fields only, so values and filters stop here.
      if (area != "rows" && area != "columns") continue;
      auto g = group_param(text_member(el, "group"));
      auto col = src.col(name);
      // A group on a column not marked numeric, or on a name the source lacks, is passed over
      // without an error. This is why the draft in insert_pivot marks every column numeric.
      if (!g || *g == PivotDateGroup::None || !col || !src.numeric[*col]) continue;
      // At most one axis field takes the group: the first match, rows before columns. The
      // comparison uses the source's spelling and ignores ASCII case.
      bool done = false;
      for (auto* axis : {&pt.rows, &pt.columns}) {
        for (auto& af : *axis) {
          if (!done && iequal(af.source_col, src.names[*col])) {
            af.date_group = *g;
            done = true;
          }
        }
      }
    }
  }
  return {};
}

}  // namespace

// Everything that can be settled from the read-only workbook (destination, source, size, name,
// target cell) is settled first, so those refusals happen before a transaction is opened. The
// transaction then adds the sheet if needed, stores the record and refreshes it.
Result insert_pivot(Session& session, const Json& params) {
  constexpr std::string_view id = "insert.pivotTable";
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;

  // `destination` wins over `location`, and with neither the report goes on a new sheet. An empty
  // text after trimming means the same as "new".
  std::string dest;
  if (auto d = text_member(params, "destination")) {
    dest = std::string(plv_base::utf8::trim_white_space(*d));
  } else if (auto l = text_member(params, "location")) {
    dest = std::string(plv_base::utf8::trim_white_space(*l));
  } else {
    dest = "new";
  }
  const bool new_sheet = dest.empty() || iequal(dest, "new");
  // Structure protection matters here only when a sheet would be added; a report placed on an
  // existing sheet passes this test.
  if (wb.protected_structure && new_sheet)
    return other("The workbook is protected and cannot be changed.");

  auto source_r = source_param(session, params);
  if (auto* e = error_of(source_r)) return *e;
  const std::string source_text = std::get<std::string>(source_r);
  {
    // A report with more row items than its lines and cells can hold is refused by counting
    // them from the cells, before the fields' kinds or the rows are read. The kinds are not
    // known yet, so the draft groups every field a grouping is asked for: grouped items are
    // never more than the values', so the draft's count refuses only what the record's would.
    auto fields = read_source(wb, source_text, wb.active_sheet, Reading::Fields);
    if (auto* e = std::get_if<std::string>(&fields)) return other(*e);
    Source draft_src = std::get<Source>(fields);
    // Both lists need one entry per name because apply_lists and add_to_area index `numeric` by
    // column. As a side effect the draft's values default to Sum, which does no harm since the
    // draft is only counted and then dropped.
    draft_src.numeric.assign(draft_src.names.size(), true);
    draft_src.dates.assign(draft_src.names.size(), false);
    PivotTable draft;
    draft.source = source_text;
    // An error in the lists is not reported from the draft. The same lists are applied again
    // inside the transaction, and the error is returned from there.
    if (apply_lists(draft, draft_src, params).ok()) {
      if (auto refused = cellwright_engine::pivot::refuse_by_count(wb, draft, draft_src))
        return other(*refused);
    }
  }
  // The fields and their kinds are all the record needs; the refresh reads the rows.
  auto src_r = read_source(wb, source_text, wb.active_sheet, Reading::Kinds);
  if (auto* e = std::get_if<std::string>(&src_r)) return other(*e);
  const Source src = std::move(std::get<Source>(src_r));

  std::string name;
  // A name that is blank after trimming counts as not given and gets an automatic one.
  if (auto n = text_member(params, "name"); n && !plv_base::utf8::trim_white_space(*n).empty()) {
    name = std::string(plv_base::utf8::trim_white_space(*n));
    // Names must be unique over the whole workbook, not just the target sheet, and differences in
    // ASCII case do not make them distinct.
    for (std::size_t si = 0; si < wb.sheets.size(); ++si)
      for (const auto& pt : wb.sheet(si)->pivots)
        if (iequal(pt.name, name)) return other("A PivotTable with that name already exists.");
  } else {
    name = auto_pivot_name(wb);
  }
  const bool replace = replace_param(params);

  // These defaults stand for a new sheet, where `target` is replaced inside the transaction. A
  // destination without a sheet part keeps the active sheet and changes only the anchor.
  std::size_t target = wb.active_sheet;
  CellRef anchor(2, 0);
  if (!new_sheet) {
    auto split = split_sheet(dest);
    if (split.sheet) {
      auto found = wb.sheet_index(*split.sheet);
      if (!found) return bad(id, "no sheet named `" + *split.sheet + "`");
      target = *found;
    }
    auto r = RangeRef::parse(split.rest);
    if (!r) return bad(id, "not a cell: `" + dest + "`");
    // Only the first corner of a range counts: B5:D9 anchors the report at B5.
    anchor = r->start;
  }

  // Kept from before the transaction, which changes active_sheet. The same index is needed
  // afterwards to place the new sheet's entry in sheet_selections.
  const std::size_t insert_at = wb.active_sheet;
  Result result = transact(session, [&](Ctx& ctx) -> Result {
    Workbook& w = ctx.workbook;
    PivotTable pt;
    pt.id = next_pivot_id(w);
    pt.name = name;
    pt.source = source_text;
    pt.anchor = anchor;
    std::size_t sheet = target;
    if (new_sheet) {
      // The new sheet takes the active sheet's index, so it stands just before that sheet and
      // pushes it one place on.
      sheet = std::min(insert_at, w.sheets.size());
      w.sheets.insert(w.sheets.begin() + static_cast<std::ptrdiff_t>(sheet),
                      std::make_shared<Sheet>(w.next_sheet_name()));
      // Names scoped to a sheet hold its index, so those at or after the insertion point must move
      // with their sheets. With a sheet inserted at 1, scope 0 stays while 1 becomes 2 and 2
      // becomes 3. Without this they would belong to the wrong sheet.
      for (auto& n : w.names)
        if (n.scope && *n.scope >= sheet) *n.scope += 1;
    }
    // This time the lists meet the real column kinds, which decide between Sum and Count for
    // values without a function and whether a date group is applied.
    PLV_TRY(apply_lists(pt, src, params));
    auto sh = ctx.sheet_mut(sheet);
    if (auto* e = error_of(sh)) return *e;
    Sheet* s = std::get<Sheet*>(sh);
    // The record has to be in the sheet's list before the refresh, which finds it by sheet and
    // index.
    s->pivots.push_back(pt);
    const std::size_t index = s->pivots.size() - 1;
    auto written = cellwright_engine::pivot::refresh(w, sheet, index, replace);
    if (auto* e = std::get_if<std::string>(&written)) return other(*e);
    w.active_sheet = sheet;
    ctx.selection = Selection::at(anchor.row, anchor.col);
    ctx.full_recalc = true;
    return Json{{"id", pt.id},
                {"name", pt.name},
                {"sheet", w.sheet(sheet)->name},
                {"anchor", anchor.a1()},
                {"range", std::get<RangeRef>(written).a1()},
                {"source", source_text},
                {"fields", src.names}};
  });
  // The per-sheet selections run parallel to the sheets, so a new sheet needs an entry at its own
  // index, but only if the transaction succeeded. The list may be shorter than the index: with
  // insert_at 2 and one entry, the new one goes in at 1.
  if (new_sheet && std::holds_alternative<Json>(result)) {
    auto& sel = doc->sheet_selections;
    sel.insert(sel.begin() + static_cast<std::ptrdiff_t>(std::min(insert_at, sel.size())),
               Selection::at(0, 0));
  }
  return result;
}

// Resolves a table to its name and hands over to insert_pivot with that name as the source; the
// other parameters, such as the area lists and the destination, pass through unchanged.
Result summarize_table(Session& session, const Json& params) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;
  std::optional<std::string> table;
  if (auto t = text_member(params, "table")) {
    // A `table` that names no table does not fall back to the selected cell; `table` stays empty
    // and the command is refused below. The lookup gives a sheet index and a table index within
    // that sheet.
    if (auto found = wb.table(*t)) table = wb.sheet(found->first)->tables[found->second].name;
  } else if (const auto* sh = wb.sheet(wb.active_sheet)) {
    if (const auto* t = sh->table_at(doc->selection.active.row, doc->selection.active.col))
      table = t->name;
  }
  if (!table) return EngineError::not_available("table.summarizePivot", "select a cell in a table");
  Json p = with(params, "source", *table);
  p.erase("table");
  return insert_pivot(session, p);
}

Result change_source(Session& session, const Json& params) {
  if (!text_member(params, "source") && !text_member(params, "range"))
    return bad("pivot.changeSource", std::string("missing `source`"));
  auto text_r = source_param(session, params);
  if (auto* e = error_of(text_r)) return *e;
  const std::string text = std::get<std::string>(text_r);
  auto place_r = find_pivot(session, params);
  if (auto* e = error_of(place_r)) return *e;
  const Place place = std::get<Place>(place_r);
  const Workbook& wb = *session.active_doc()->workbook;
  // Only its fields are looked at here; the refresh reads the rows once it has counted.
  auto src_r = read_source(wb, text, place.sheet, Reading::Fields);
  if (auto* e = std::get_if<std::string>(&src_r)) return other(*e);
  const Source fresh = std::move(std::get<Source>(src_r));
  return transact(session, [&](Ctx& ctx) -> Result {
    const auto* sh = ctx.workbook.sheet(place.sheet);
    // The place was found before the transaction, so it is checked again here, and before `sh` is
    // dereferenced.
    if (!pivot_at(ctx.workbook, place)) return no_such_pivot();
    // Fields are dropped from a copy, which replaces the stored record only once the sheet has
    // been obtained for writing.
    PivotTable pt = sh->pivots[place.index];
    pt.source = text;
    // Gets one entry for each removed use, so a field that stood in rows and in values is listed
    // twice.
    Json dropped = Json::array();
    for (bool rows : {true, false}) {
      auto& axis = rows ? pt.rows : pt.columns;
      // The index moves on only when a field is kept, since an erase slides the next field into
      // the same slot.
      for (std::size_t i = 0; i < axis.size();) {
        if (fresh.col(axis[i].source_col)) {
          ++i;
          continue;
        }
        dropped.push_back(axis[i].source_col);
        axis.erase(axis.begin() + static_cast<std::ptrdiff_t>(i));
        // Keeps the values position pointing at the same gap on its own axis. With three fields
        // and position 2, removing field 0 gives 1, which is below the new length 2 and stays.
        // Removing field 2 leaves 2, which is no longer below the length, so the position is
        // cleared.
        if (pt.values_on_rows == rows && pt.values_position) {
          std::uint64_t p = *pt.values_position;
          if (i < p) --p;
          if (p < axis.size()) {
            pt.values_position = p;
          } else {
            pt.values_position.reset();
          }
        }
      }
    }
    std::erase_if(pt.values, [&](const PivotValue& v) {
      if (fresh.col(v.source_col)) return false;
      dropped.push_back(v.source_col);
      return true;
    });
    std::erase_if(pt.filters, [&](const cellwright_model::features::PivotFilter& f) {
      if (fresh.col(f.source_col)) return false;
      dropped.push_back(f.source_col);
      return true;
    });
    auto s = ctx.sheet_mut(place.sheet);
    if (auto* e = error_of(s)) return *e;
    // The edited record must be stored before the refresh, which reads it by index.
    std::get<Sheet*>(s)->pivots[place.index] = pt;
    auto written = cellwright_engine::pivot::refresh(ctx.workbook, place.sheet, place.index,
                                                     replace_param(params));
    if (auto* e = std::get_if<std::string>(&written)) return other(*e);
    ctx.full_recalc = true;
    return Json{
        {"source", text}, {"dropped", dropped}, {"range", std::get<RangeRef>(written).a1()}};
  });
}

Result refresh(Session& session, const Json& params) {
  auto place_r = find_pivot(session, params);
  if (auto* e = error_of(place_r)) return *e;
  const Place place = std::get<Place>(place_r);
  return transact(session, [&](Ctx& ctx) -> Result {
    const auto* sh = ctx.workbook.sheet(place.sheet);
    if (!pivot_at(ctx.workbook, place)) return no_such_pivot();
    // The records are counted without the rows kept: the refresh reads them itself.
    auto src =
        read_source(ctx.workbook, sh->pivots[place.index].source, place.sheet, Reading::Kinds);
    // A source that can't be read ends the command before the refresh writes anything.
    if (auto* e = std::get_if<std::string>(&src)) return other(*e);
    const std::size_t records = std::get<Source>(src).records;
    auto written = cellwright_engine::pivot::refresh(ctx.workbook, place.sheet, place.index,
                                                     replace_param(params));
    if (auto* e = std::get_if<std::string>(&written)) return other(*e);
    ctx.full_recalc = true;
    return Json{{"records", records}, {"range", std::get<RangeRef>(written).a1()}};
  });
}

// One report's failure does not stop the others: its name and message are collected and the loop
// goes on. The command therefore returns a normal result even when no report could be refreshed.
Result refresh_all(Session& session, const Json& params) {
  const bool replace = replace_param(params);
  return transact(session, [&](Ctx& ctx) -> Result {
    std::size_t refreshed = 0;
    Json errors = Json::array();
    for (std::size_t si = 0; si < ctx.workbook.sheets.size(); ++si) {
      for (std::size_t i = 0; i < ctx.workbook.sheet(si)->pivots.size(); ++i) {
        auto written = cellwright_engine::pivot::refresh(ctx.workbook, si, i, replace);
        if (auto* e = std::get_if<std::string>(&written)) {
          errors.push_back(Json{{"pivot", ctx.workbook.sheet(si)->pivots[i].name}, {"error", *e}});
        } else {
          ++refreshed;
        }
      }
    }
    // With nothing refreshed there is no new output for formulas to pick up, so no recalculation
    // is asked for.
    if (refreshed > 0) ctx.full_recalc = true;
    return Json{{"refreshed", refreshed}, {"errors", errors}};
  });
}

Result delete_pivot(Session& session, const Json& params) {
  auto place_r = find_pivot(session, params);
  if (auto* e = error_of(place_r)) return *e;
  const Place place = std::get<Place>(place_r);
  return transact(session, [&](Ctx& ctx) -> Result {
    const auto* sh = ctx.workbook.sheet(place.sheet);
    if (!pivot_at(ctx.workbook, place)) return no_such_pivot();
    // Both names are copied because the steps below change the workbook that `sh` points into.
    const std::string sheet_name = sh->name, name = sh->pivots[place.index].name;
    cellwright_engine::pivot::relink_charts(ctx.workbook, sheet_name, name, std::nullopt);
    // Clearing the output finds the record by index, so it has to come before the erase. After the
    // erase, later PivotTables on this sheet move down one index.
    cellwright_engine::pivot::clear_output(ctx.workbook, place.sheet, place.index);
    auto& list = ctx.workbook.sheet_mut(place.sheet)->pivots;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(place.index));
    ctx.full_recalc = true;
    return Json::object();
  });
}

}  // namespace cellwright_engine::cmd::pivot
