// What the PivotTable commands share: finding the PivotTable, the keyword readers, captions,
// the JSON description, the source parameter and the transaction body that rewrites a report.
#include <algorithm>

#include "cellwright_engine/selection.h"
#include "cmd/pivot/pivot.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cmd::pivot {

using cellwright_model::features::PivotLayout;
using cellwright_model::features::PivotShowAs;
using cellwright_model::features::PivotSort;
using plv_base::ascii::iequal;

// A value of another type reads as absent, and no fault is noted here. The view points into
// `params`, which must outlive it.
std::optional<std::string_view> text_member(const Json& params, std::string_view key) {
  const Json* v = member(params, key);
  if (v && v->is_string()) return std::string_view(v->get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<std::uint64_t> count_member(const Json& params, std::string_view key) {
  const Json* v = member(params, key);
  if (!v) return std::nullopt;
  // The unsigned test comes first because a count above the signed 64-bit maximum would turn
  // negative in the signed read below. Negative numbers and fractions such as 2.5 give none.
  if (v->is_number_unsigned()) return v->get<std::uint64_t>();
  if (v->is_number_integer() && v->get<std::int64_t>() >= 0) return v->get<std::uint64_t>();
  return std::nullopt;
}

// Field names compare without regard to ASCII case. pivot_json uses this to tell a filter on a row
// or column field from a report filter.
bool on_axis(const PivotTable& pt, std::string_view field) {
  for (const auto& f : pt.rows)
    if (iequal(f.source_col, field)) return true;
  for (const auto& f : pt.columns)
    if (iequal(f.source_col, field)) return true;
  return false;
}

// An explicit `pivot` is searched for in the whole workbook and must match; without one the
// selection on the active sheet decides.
Or<Place> find_pivot(const Session& session, const Json& params) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;
  const std::size_t active_sheet = wb.active_sheet;
  const Json* key = member(params, "pivot");
  if (key && !key->is_null()) {
    // A string is compared with names and a non-negative integer with ids, so "7" looks for a
    // PivotTable named 7, not for id 7. Other JSON types match nothing and end in the error below.
    auto matches = [&](const PivotTable& pt) {
      if (key->is_string()) return iequal(pt.name, key->get_ref<const std::string&>());
      if (key->is_number_unsigned() || (key->is_number_integer() && key->get<std::int64_t>() >= 0))
        return std::uint64_t{pt.id} == key->get<std::uint64_t>();
      return false;
    };
    // The active sheet is searched first, so when two sheets hold the same name or id its
    // PivotTable wins; the others follow in workbook order.
    std::vector<std::size_t> order{active_sheet};
    for (std::size_t i = 0; i < wb.sheets.size(); ++i)
      if (i != active_sheet) order.push_back(i);
    for (std::size_t si : order) {
      const auto* sh = wb.sheet(si);
      if (!sh) continue;
      for (std::size_t i = 0; i < sh->pivots.size(); ++i)
        if (matches(sh->pivots[i])) return Place{si, i};
    }
    const std::string shown = key->is_string() ? key->get<std::string>() : dump(*key);
    return bad("pivot", "no PivotTable `" + shown + "`");
  }
  const auto* sh = wb.sheet(active_sheet);
  if (!sh || sh->pivots.empty())
    return EngineError::not_available("pivot", "select a cell in a PivotTable (or pass `pivot`)");
  const CellRef at = doc->selection.active;
  // The first report that covers the active cell wins; one without a range cannot match.
  for (std::size_t i = 0; i < sh->pivots.size(); ++i) {
    const auto& r = sh->pivots[i].last_range;
    if (r && r->contains(at)) return Place{active_sheet, i};
  }
  // With the active cell outside the reports, the last PivotTable in the sheet's list is taken.
  // The list is not empty here, so the subtraction cannot wrap.
  return Place{active_sheet, sh->pivots.size() - 1};
}

// Null when the sheet or index no longer exists. The pointer leads into the sheet's own list, so
// adding or removing PivotTables there can invalidate it.
const PivotTable* pivot_at(const Workbook& wb, Place place) {
  const auto* sh = wb.sheet(place.sheet);
  if (!sh || place.index >= sh->pivots.size()) return nullptr;
  return &sh->pivots[place.index];
}

EngineError no_such_pivot() { return other(std::string(cellwright_engine::pivot::kNoSuchPivot)); }

// Works on a copy. A value that is not an object, such as null, is dropped for a fresh object,
// which lets edit_pivot add `range` to whatever a change returned; an existing member `key` is
// overwritten.
Json with(const Json& value, std::string_view key, Json item) {
  Json out = value.is_object() ? value : Json::object();
  out[std::string(key)] = std::move(item);
  return out;
}

EngineError other(std::string message) { return EngineError::failed(std::move(message)); }

// Answers with the source's own spelling of the column rather than the caller's.
Or<std::string> canonical(std::string_view id, const Source& source, std::string_view name) {
  if (auto c = source.col(name)) return source.names[*c];
  return bad(id, "no field `" + std::string(name) + "` in the source data");
}

// A source column takes precedence over a calculated field of the same name.
Or<std::string> canonical_any(std::string_view id, const PivotTable& pt, const Source& source,
                              std::string_view name) {
  if (auto c = source.col(name)) return source.names[*c];
  if (const auto* cf = calc_field(pt, name)) return cf->name;
  return bad(id, "no field `" + std::string(name) + "` in the source data");
}

// An absent and an unknown word both give none, so a caller that must tell them apart has to look
// at `text` itself.
std::optional<PivotFunc> func_param(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  const std::string t = plv_base::ascii::lower(*text);
  // The words must be in lower case, because the text is lowered before the comparison. It is not
  // trimmed.
  static const std::pair<std::string_view, PivotFunc> kNames[] = {
      {"sum", PivotFunc::Sum},
      {"count", PivotFunc::Count},
      {"counta", PivotFunc::Count},
      {"average", PivotFunc::Average},
      {"avg", PivotFunc::Average},
      {"mean", PivotFunc::Average},
      {"max", PivotFunc::Max},
      {"min", PivotFunc::Min},
      {"product", PivotFunc::Product},
      {"countnumbers", PivotFunc::CountNumbers},
      {"count numbers", PivotFunc::CountNumbers},
      {"countnums", PivotFunc::CountNumbers},
      {"stddev", PivotFunc::StdDev},
      {"stddevp", PivotFunc::StdDevP},
      {"var", PivotFunc::Var},
      {"varp", PivotFunc::VarP}};
  for (const auto& [w, f] : kNames)
    if (t == w) return f;
  return std::nullopt;
}

// `none` and `ungroup` give PivotDateGroup::None, a real request for no grouping; an absent or
// unknown word gives no value at all.
std::optional<PivotDateGroup> group_param(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  const std::string t = plv_base::ascii::lower(*text);
  static const std::pair<std::string_view, PivotDateGroup> kNames[] = {
      {"year", PivotDateGroup::Years},       {"years", PivotDateGroup::Years},
      {"quarter", PivotDateGroup::Quarters}, {"quarters", PivotDateGroup::Quarters},
      {"month", PivotDateGroup::Months},     {"months", PivotDateGroup::Months},
      {"day", PivotDateGroup::Days},         {"days", PivotDateGroup::Days},
      {"none", PivotDateGroup::None},        {"ungroup", PivotDateGroup::None}};
  for (const auto& [w, g] : kNames)
    if (t == w) return g;
  return std::nullopt;
}

std::string_view func_word(PivotFunc f) {
  // Indexed by the enumerator's value, so the words must keep the order of PivotFunc, and a new
  // function needs its word here and in func_key.
  static constexpr std::string_view kWords[] = {"Sum",     "Count",   "Average",       "Max",
                                                "Min",     "Product", "Count Numbers", "StdDev",
                                                "StdDevp", "Var",     "Varp"};
  return kWords[static_cast<std::size_t>(f)];
}

// Builds the default caption of a value field: Sum over Sales gives `Sum of Sales`.
std::string auto_name(PivotFunc func, std::string_view field) {
  return std::string(func_word(func)) + " of " + std::string(field);
}

// `skip` is the index of a value whose own name does not count as taken, so a field being renamed
// does not clash with itself.
std::string unique_value_name(const PivotTable& pt, std::string_view base,
                              std::optional<std::size_t> skip) {
  auto taken = [&](std::string_view name) {
    for (std::size_t i = 0; i < pt.values.size(); ++i) {
      if (skip && *skip == i) continue;
      if (iequal(pt.values[i].name, name)) return true;
    }
    return false;
  };
  if (!taken(base)) return std::string(base);
  // Numbering starts at 2 and is appended without a space: if `Sum of Sales` is taken, `Sum of
  // Sales2` is tried next.
  for (int n = 2; n <= 9999; ++n) {
    std::string candidate = std::string(base) + std::to_string(n);
    if (!taken(candidate)) return candidate;
  }
  return std::string(base);
}

// Trims the name asked for but not the stored ones. The pointer leads into `pt` and lasts no
// longer than its list stays unchanged.
const PivotCalcField* calc_field(const PivotTable& pt, std::string_view name) {
  name = plv_base::utf8::trim_white_space(name);
  for (const auto& cf : pt.calculated_fields)
    if (iequal(cf.name, name)) return &cf;
  return nullptr;
}

namespace {

// These are the words of the JSON description, not captions. func_param reads them back once
// lowered: `countNumbers` becomes `countnumbers`. The order must follow PivotFunc.
std::string_view func_key(PivotFunc f) {
  static constexpr std::string_view k[] = {"sum",     "count",   "average",      "max",
                                           "min",     "product", "countNumbers", "stdDev",
                                           "stdDevP", "var",     "varP"};
  return k[static_cast<std::size_t>(f)];
}
std::string_view show_key(PivotShowAs s) {
  static constexpr std::string_view k[] = {
      "normal", "percentOfGrandTotal", "percentOfColumnTotal", "percentOfRowTotal", "runningTotal",
      "rank"};
  return k[static_cast<std::size_t>(s)];
}
std::string_view sort_key(PivotSort s) {
  static constexpr std::string_view k[] = {"asc", "desc", "none"};
  return k[static_cast<std::size_t>(s)];
}
// group_param accepts these same words, so a described grouping can be passed back as a parameter.
// The order must follow PivotDateGroup.
std::string_view group_key(PivotDateGroup g) {
  static constexpr std::string_view k[] = {"none", "years", "quarters", "months", "days"};
  return k[static_cast<std::size_t>(g)];
}

}  // namespace

std::string_view layout_key(PivotLayout l) {
  static constexpr std::string_view k[] = {"compact", "outline", "tabular"};
  return k[static_cast<std::size_t>(l)];
}

// Describes the stored definition without computing the report; optional parts that are not set
// appear as null.
Json pivot_json(const Workbook& wb, std::size_t sheet, const PivotTable& pt) {
  auto axis = [](const std::vector<PivotField>& list) {
    Json out = Json::array();
    for (const auto& f : list)
      out.push_back(Json{{"field", f.source_col},
                         {"sort", sort_key(f.sort)},
                         {"group", group_key(f.date_group)},
                         {"collapsed", f.collapsed_items}});
    return out;
  };
  Json values = Json::array();
  for (const auto& v : pt.values)
    values.push_back(Json{{"field", v.source_col},
                          {"func", func_key(v.func)},
                          {"name", v.name},
                          {"showAs", show_key(v.show_as)},
                          {"numberFormat", v.number_format ? Json(*v.number_format) : Json()}});
  // `report` is true for a filter whose field is on neither axis; a filter on a row or column
  // field gets false.
  Json filters = Json::array();
  for (const auto& f : pt.filters)
    filters.push_back(Json{{"field", f.source_col},
                           {"selected", f.selected ? Json(*f.selected) : Json()},
                           {"report", !on_axis(pt, f.source_col)}});
  Json calcs = Json::array();
  for (const auto& c : pt.calculated_fields)
    calcs.push_back(Json{{"name", c.name}, {"formula", c.formula}});
  const auto* sh = wb.sheet(sheet);
  // Two flags fold into `subtotals`: with subtotals off it is `none` whatever subtotals_top says,
  // otherwise `top` or `bottom`.
  return Json{
      {"id", pt.id},
      {"name", pt.name},
      {"sheet", sh ? sh->name : std::string()},
      {"anchor", pt.anchor.a1()},
      {"range", pt.last_range ? Json(pt.last_range->a1()) : Json()},
      {"source", pt.source},
      {"rows", axis(pt.rows)},
      {"columns", axis(pt.columns)},
      {"values", values},
      {"filters", filters},
      {"layout", layout_key(pt.layout)},
      {"grandTotalsRows", pt.grand_totals_rows},
      {"grandTotalsCols", pt.grand_totals_cols},
      {"subtotals", !pt.subtotals      ? "none"
                    : pt.subtotals_top ? "top"
                                       : "bottom"},
      {"style", pt.style},
      {"showHeaders", pt.show_headers},
      {"calculatedFields", calcs},
      {"valuesOnRows", pt.values_on_rows},
      {"valuesPosition", pt.values_position ? Json(*pt.values_position) : Json()},
  };
}

// Goes by sheet order, then by position in the sheet; a workbook without PivotTables gives an
// empty array.
Result list(Session& session, const Json&) {
  auto doc_r = active(session);
  if (auto* e = error_of(doc_r)) return *e;
  const Workbook& wb = *std::get<const DocState*>(doc_r)->workbook;
  Json out = Json::array();
  for (std::size_t si = 0; si < wb.sheets.size(); ++si)
    for (const auto& pt : wb.sheet(si)->pivots) out.push_back(pivot_json(wb, si, pt));
  return out;
}

// Tries `source`, then `range`, then the table under the active cell, then the selection. The
// answer is text, which edit_pivot later has read_source resolve.
Or<std::string> source_param(const Session& session, const Json& params) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;
  const auto* sheet = wb.sheet(wb.active_sheet);
  if (!sheet) return EngineError::no_workbook();
  std::optional<std::string_view> given;
  if (const Json* s = member(params, "source"); s && s->is_string()) {
    given = s->get_ref<const std::string&>();
  } else if (const Json* r = member(params, "range"); r && r->is_string()) {
    given = r->get_ref<const std::string&>();
  }
  // A blank text counts as not given and falls through to the selection.
  if (given && !plv_base::utf8::trim_white_space(*given).empty()) {
    std::string_view t = plv_base::utf8::trim_white_space(*given);
    while (!t.empty() && t.front() == '=') t.remove_prefix(1);
    // Text that names a sheet passes through unchecked. A bare range such as `=B2:D9` loses its
    // `=` and gains the active sheet's name; anything else is handed on as it stands.
    if (t.find('!') != std::string_view::npos) return std::string(t);
    if (auto r = RangeRef::parse(t)) return cellwright_engine::pivot::range_text(sheet->name, *r);
    return std::string(t);
  }
  const CellRef at = doc->selection.active;
  // Inside a table the source is the table's name, not its cells, and a wider selection is
  // ignored.
  if (const auto* table = sheet->table_at(at.row, at.col)) return table->name;
  const auto& sel = doc->selection;
  // Of several selected ranges the last one counts; with none, the active cell stands in.
  RangeRef r = sel.ranges.empty() ? RangeRef(at, at) : sel.ranges.back();
  if (r.start == r.end) {
    // A single cell grows to the region around it, while a larger selection is cut to the used
    // cells: columns A:D over data in A1:D20 become A1:D20. A selection that misses the used cells
    // stays as it is.
    r = selection::current_region(*sheet, at.row, at.col);
  } else if (auto used = sheet->used_range()) {
    if (auto cut = r.intersection(*used)) r = *cut;
  }
  // Only a lone empty cell is refused here; a lone cell with a value passes.
  if (r.start == r.end && sheet->value(r.start.row, r.start.col).is_empty())
    return other(
        "The reference isn't valid. Select a cell in a range with labeled columns, or pass "
        "`source`.");
  return cellwright_engine::pivot::range_text(sheet->name, r);
}

// The id is above the PivotTable ids in use and not below the next object id: a largest id of 4
// and a next object id of 9 give 9.
std::uint32_t next_pivot_id(const Workbook& wb) {
  std::uint32_t largest = 0;
  bool any = false;
  for (std::size_t si = 0; si < wb.sheets.size(); ++si)
    for (const auto& pt : wb.sheet(si)->pivots) {
      largest = std::max(largest, pt.id);
      any = true;
    }
  // At the largest 32-bit value the id stays there, since adding one would wrap to 0.
  const std::uint32_t mine = !any ? 1 : largest == 0xFFFFFFFFu ? largest : largest + 1;
  return std::max(mine, wb.next_object_id());
}

// Takes the lowest free number, comparing names across the whole workbook because find_pivot
// searches all sheets. With PivotTable1 and PivotTable3 present the answer is PivotTable2.
std::string auto_pivot_name(const Workbook& wb) {
  for (std::uint64_t n = 1;; ++n) {
    const std::string name = "PivotTable" + std::to_string(n);
    bool used = false;
    for (std::size_t si = 0; si < wb.sheets.size() && !used; ++si)
      for (const auto& pt : wb.sheet(si)->pivots) used = used || iequal(pt.name, name);
    if (!used) return name;
  }
}

// Just a JSON true counts; an absent value or one of another type means no replacement.
bool replace_param(const Json& params) {
  const Json* r = member(params, "replace");
  return r && r->is_boolean() && r->get<bool>();
}

// Runs one edit as a transaction: read the source, let `change` alter a copy, store the copy, then
// rewrite the report. `change` supplies the JSON answer, to which the new range is added.
Result edit_pivot(Session& session, Place place, bool replace, const Change& change,
                  cellwright_engine::pivot::Reading reading) {
  return transact(session, [&](Ctx& ctx) -> Result {
    const auto* sh = ctx.workbook.sheet(place.sheet);
    if (!pivot_at(ctx.workbook, place)) return no_such_pivot();
    // `change` works on a copy, so when it fails the stored PivotTable still has its old
    // definition.
    PivotTable copy = sh->pivots[place.index];
    // The source is read before `change` runs, so `change` sees the columns of the old source even
    // if it sets a new one.
    auto src =
        cellwright_engine::pivot::read_source(ctx.workbook, copy.source, place.sheet, reading);
    if (auto* e = std::get_if<std::string>(&src)) return other(*e);
    auto result = change(copy, std::get<Source>(src), ctx);
    if (auto* e = error_of(result)) return *e;
    auto sheet = ctx.sheet_mut(place.sheet);
    if (auto* e = error_of(sheet)) return *e;
    // The copy must be stored before the refresh, which is given just the sheet and index and so
    // works from the stored definition.
    std::get<Sheet*>(sheet)->pivots[place.index] = std::move(copy);
    auto written =
        cellwright_engine::pivot::refresh(ctx.workbook, place.sheet, place.index, replace);
    if (auto* e = std::get_if<std::string>(&written)) return other(*e);
    // Reached only once the report has been rewritten; a failed refresh returns its message before
    // this.
    ctx.full_recalc = true;
    return with(std::get<Json>(result), "range", std::get<RangeRef>(written).a1());
  });
}

}  // namespace cellwright_engine::cmd::pivot
