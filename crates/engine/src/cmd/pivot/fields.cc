// The field list and the area commands: which source fields a PivotTable uses and where each
// one stands, with the operations that creation and the calculated-field command share.
#include "cmd/pivot/pivot.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cmd::pivot {

using cellwright_model::features::PivotFilter;
using cellwright_model::features::PivotShowAs;
using plv_base::ascii::iequal;

namespace {

// Returns the live list, so edits through it change the PivotTable. The flag has the same sense as
// values_on_rows, which lets callers compare the two directly.
std::vector<PivotField>& axis_of(PivotTable& pt, bool rows) { return rows ? pt.rows : pt.columns; }

// After a removal at `index` from the axis that holds the values pseudo-field.
void values_after_removal(PivotTable& pt, bool rows, std::size_t index) {
  // Call it after the erase, since the position is tested against the shortened axis. With three
  // fields and position 2, removing index 0 gives position 1 of two fields, which is kept. With
  // two fields and position 1, removing index 1 leaves 1 against a length of 1, so it is cleared.
  if (pt.values_on_rows != rows || !pt.values_position) return;
  std::uint64_t p = *pt.values_position;
  if (index < p) --p;
  if (p < axis_of(pt, rows).size()) {
    pt.values_position = p;
  } else {
    pt.values_position.reset();
  }
}

}  // namespace

Or<std::string> area_param(std::string_view id, std::optional<std::string_view> text) {
  if (!text) return bad(id, std::string("missing `area` (rows|columns|values|filters)"));
  // Accepted spellings, in any ASCII case, are reduced to four plural names. The other functions
  // here compare areas by exact equality, so text from the caller has to pass through this first.
  const std::string t = plv_base::ascii::lower(*text);
  if (t == "row" || t == "rows") return std::string("rows");
  if (t == "cols" || t == "column" || t == "columns") return std::string("columns");
  if (t == "data" || t == "value" || t == "values") return std::string("values");
  if (t == "filter" || t == "filters") return std::string("filters");
  return bad(id, "unknown area `" + t + "` (rows|columns|values|filters)");
}

// Takes every occurrence off both axes and returns the first found, rows before columns, or
// nothing if the field was on neither. The returned field carries its settings, such as
// date_group, so a caller can put it back elsewhere without losing them.
std::optional<PivotField> take_from_axes(PivotTable& pt, std::string_view field) {
  std::optional<PivotField> first;
  for (bool rows : {true, false}) {
    auto& axis = axis_of(pt, rows);
    for (std::size_t i = 0; i < axis.size();) {
      if (iequal(axis[i].source_col, field)) {
        if (!first) first = axis[i];
        axis.erase(axis.begin() + static_cast<std::ptrdiff_t>(i));
        values_after_removal(pt, rows, i);
        // Scanning starts over after each erase. It still ends, because every restart leaves the
        // axis one field shorter.
        i = 0;
        continue;
      }
      ++i;
    }
  }
  return first;
}

// Without a position, or with one past the end, the field goes last. The values position is then
// moved so that the pseudo-field keeps its neighbours.
void insert_axis_field(PivotTable& pt, bool rows, PivotField field,
                       std::optional<std::uint64_t> position) {
  auto& axis = axis_of(pt, rows);
  const std::size_t at = position ? std::min<std::uint64_t>(*position, axis.size()) : axis.size();
  axis.insert(axis.begin() + static_cast<std::ptrdiff_t>(at), std::move(field));
  if (pt.values_on_rows == rows && pt.values_position) {
    std::uint64_t p = *pt.values_position;
    // A field inserted exactly at the values position goes in front of it. With fields A and B and
    // the position at 1, inserting X at 1 gives A, X, B and moves the position to 2; inserting at
    // 2 leaves it at 1. A position that was in range stays in range.
    if (at <= p) ++p;
    if (p < axis.size()) {
      pt.values_position = p;
    } else {
      pt.values_position.reset();
    }
  }
}

// Each refusal in this body comes before the area lists are touched. An absent position means the
// end of the area, and `func` and `caption` are used only for values.
Done add_to_area(std::string_view id, PivotTable& pt, const Source& source, std::string_view field,
                 std::string_view area, std::optional<PivotFunc> func,
                 std::optional<std::string> caption, std::optional<std::uint64_t> position) {
  // A source column wins over a calculated field of the same name.
  const bool calculated = !source.col(field) && calc_field(pt, field) != nullptr;
  if (calculated && area != "values")
    return other("A calculated field can only be placed in the Values area.");
  auto name_r = canonical_any(id, pt, source, field);
  if (auto* e = error_of(name_r)) return *e;
  const std::string name = std::get<std::string>(name_r);

  if (area == "values") {
    // Values have no test for duplicates: the same field may stand here several times with
    // different functions, up to the limit, and it may also be on an axis.
    if (pt.values.size() >= cellwright_engine::pivot::kMaxValueFields)
      return other("A PivotTable can have at most 256 value fields.");
    // The function is the one asked for if given. Otherwise calculated fields and numeric columns
    // get Sum, and everything else is counted.
    PivotFunc f = PivotFunc::Count;
    if (func) {
      f = *func;
    } else if (calculated) {
      f = PivotFunc::Sum;
    } else if (auto c = source.col(name); c && source.numeric[*c]) {
      f = PivotFunc::Sum;
    }
    std::string cap;
    if (caption && !plv_base::utf8::trim_white_space(*caption).empty()) {
      // A value's caption may not equal a source column's name. Captions and source columns are
      // looked up by the same text when a value is removed or moved.
      if (source.col(*caption)) return other("PivotTable field name already exists.");
      cap = *caption;
    } else {
      cap = auto_name(f, name);
    }
    // Adding the same field twice with the same function would give the same automatic caption, so
    // the caption is made unique among the values before it is stored.
    cap = unique_value_name(pt, cap, std::nullopt);
    PivotValue v{name, f, cap, PivotShowAs::Normal, std::nullopt};
    // A position equal to the length is a plain append, and a larger one falls through to the
    // append below.
    if (position && *position <= pt.values.size()) {
      pt.values.insert(pt.values.begin() + static_cast<std::ptrdiff_t>(*position), std::move(v));
    } else {
      pt.values.push_back(std::move(v));
    }
    return {};
  }
  if (area == "rows" || area == "columns") {
    // A field already on an axis only changes place and adds nothing to the total, so it is let
    // through even when the axes are full.
    if (pt.rows.size() + pt.columns.size() >= cellwright_engine::pivot::kMaxAxisFields &&
        !on_axis(pt, name))
      return other("A PivotTable can have at most 32 row and column fields.");
    PivotField f;
    // Reusing the field taken off keeps its date grouping and other settings. It also makes a
    // field stand on the axes once at most after being added.
    if (auto taken = take_from_axes(pt, name)) {
      f = std::move(*taken);
    } else {
      f.source_col = name;
    }
    // A filter with nothing selected does no work once the field is on an axis, so it goes. One
    // with a selection stays and keeps limiting the items of the axis field.
    std::erase_if(pt.filters, [&](const PivotFilter& pf) {
      return iequal(pf.source_col, name) && !pf.selected;
    });
    // The position counts the axis after the field was taken off: with rows A, B, C, adding A
    // again at 1 gives B, A, C.
    insert_axis_field(pt, area == "rows", std::move(f), position);
    return {};
  }
  // filters
  (void)take_from_axes(pt, name);
  // A field already in the filters keeps its selection and only changes place. The old entry is
  // erased first, so the position counts the remaining ones.
  PivotFilter entry{name, std::nullopt};
  for (std::size_t i = 0; i < pt.filters.size(); ++i) {
    if (iequal(pt.filters[i].source_col, name)) {
      entry = pt.filters[i];
      pt.filters.erase(pt.filters.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  if (position && *position <= pt.filters.size()) {
    pt.filters.insert(pt.filters.begin() + static_cast<std::ptrdiff_t>(*position),
                      std::move(entry));
  } else {
    pt.filters.push_back(std::move(entry));
  }
  return {};
}

// Returns the source column name of what was removed, which may differ from the text given: a
// value can be named by its caption, and move_field needs the column to add it elsewhere.
Or<std::string> remove_from_area(std::string_view id, PivotTable& pt, std::string_view field,
                                 std::string_view area) {
  if (area == "values") {
    std::optional<std::size_t> at;
    // Captions are tried over the whole list before source names, so a caption picks out one value
    // among several of the same field. Given only the source name, the first such value is
    // removed.
    for (std::size_t i = 0; i < pt.values.size() && !at; ++i)
      if (iequal(pt.values[i].name, field)) at = i;
    for (std::size_t i = 0; i < pt.values.size() && !at; ++i)
      if (iequal(pt.values[i].source_col, field)) at = i;
    if (!at) return bad(id, "`" + std::string(field) + "` isn't in the values area");
    std::string name = pt.values[*at].source_col;
    pt.values.erase(pt.values.begin() + static_cast<std::ptrdiff_t>(*at));
    return name;
  }
  if (area == "rows" || area == "columns") {
    const bool rows = area == "rows";
    auto& axis = axis_of(pt, rows);
    for (std::size_t i = 0; i < axis.size(); ++i) {
      if (!iequal(axis[i].source_col, field)) continue;
      // Copied before the erase, since the filter cleanup below still compares against it.
      std::string name = axis[i].source_col;
      axis.erase(axis.begin() + static_cast<std::ptrdiff_t>(i));
      values_after_removal(pt, rows, i);
      // The field's filter goes with it, selection included. A caller that wants to keep the
      // selection must copy it first, as move_field does.
      std::erase_if(pt.filters, [&](const PivotFilter& f) { return iequal(f.source_col, name); });
      return name;
    }
    return bad(id, "`" + std::string(field) + "` isn't in the " + std::string(area) + " area");
  }
  for (std::size_t i = 0; i < pt.filters.size(); ++i) {
    // A filter on a field that also stands on an axis belongs to that axis field and does not
    // count as being in the filters area. The `fields` command reports areas by the same rule.
    if (iequal(pt.filters[i].source_col, field) && !on_axis(pt, pt.filters[i].source_col)) {
      std::string name = pt.filters[i].source_col;
      pt.filters.erase(pt.filters.begin() + static_cast<std::ptrdiff_t>(i));
      return name;
    }
  }
  return bad(id, "`" + std::string(field) + "` isn't in the filters area");
}

// The pointer leads into the rows or columns list itself, so it holds only until a field is
// inserted into or erased from that list.
Or<PivotField*> axis_field(std::string_view id, PivotTable& pt, std::string_view field) {
  for (auto& f : pt.rows)
    if (iequal(f.source_col, field)) return &f;
  for (auto& f : pt.columns)
    if (iequal(f.source_col, field)) return &f;
  return bad(id, "`" + std::string(field) + "` isn't in the rows or columns area");
}

// The plain word "values", in any ASCII case, means the pseudo-field only while the source has no
// column of that name. The kValuesField text itself is accepted regardless.
bool is_values_field(const Source& source, std::string_view text) {
  text = plv_base::utf8::trim_white_space(text);
  if (text == kValuesField) return true;
  return iequal(text, "values") && !source.col("values");
}

// A single string stands for a list of one, and a missing value or any other kind gives an empty
// list. Elements past the first 512 are dropped without an error.
std::vector<Json> field_list(const Json* value) {
  if (!value) return {};
  if (value->is_string()) return {*value};
  if (!value->is_array()) return {};
  std::vector<Json> out;
  for (std::size_t i = 0; i < value->size() && i < 512; ++i) out.push_back((*value)[i]);
  return out;
}

Result fields(Session& session, const Json& params) {
  auto place_r = find_pivot(session, params);
  if (auto* e = error_of(place_r)) return *e;
  const Place place = std::get<Place>(place_r);
  const Workbook& wb = *session.active_doc()->workbook;
  const auto* sh = wb.sheet(place.sheet);
  if (!pivot_at(wb, place)) return no_such_pivot();
  const PivotTable& pt = sh->pivots[place.index];
  Json out = pivot_json(wb, place.sheet, pt);
  Json list = Json::array();
  DocState& doc = *session.active_doc();
  // The summary cache is created on first use and kept with the document, so repeated calls can
  // share it. The source is looked up relative to the PivotTable's own sheet.
  if (!doc.pivot_summary)
    doc.pivot_summary = std::make_shared<cellwright_engine::pivot::SummaryCache>();
  const auto& summary = doc.pivot_summary->get(doc.workbook, pt.source, place.sheet);
  for (std::size_t c = 0; c < summary.names.size(); ++c) {
    const std::string& name = summary.names[c];
    Json areas = Json::array();
    bool row = false, col = false, val = false, filt = false;
    for (const auto& f : pt.rows) row = row || iequal(f.source_col, name);
    for (const auto& f : pt.columns) col = col || iequal(f.source_col, name);
    for (const auto& v : pt.values) val = val || iequal(v.source_col, name);
    for (const auto& f : pt.filters) filt = filt || iequal(f.source_col, name);
    if (row) areas.push_back("rows");
    if (col) areas.push_back("columns");
    if (val) areas.push_back("values");
    // A filter on a row or column field is not listed as an area of its own, matching what
    // remove_from_area accepts for filters.
    if (filt && !row && !col) areas.push_back("filters");
    // The kind lists may be shorter than the names, in which case a column is reported as neither
    // numeric nor a date.
    list.push_back(Json{{"name", name},
                        {"numeric", c < summary.numeric.size() && summary.numeric[c]},
                        {"date", c < summary.dates.size() && summary.dates[c]},
                        {"samples", summary.samples[c]},
                        {"areas", areas}});
  }
  // Calculated fields are not among the source's columns, so they are appended after them. They
  // can stand only in values, which is the one area looked for.
  for (const auto& cf : pt.calculated_fields) {
    bool val = false;
    for (const auto& v : pt.values) val = val || iequal(v.source_col, cf.name);
    list.push_back(Json{{"name", cf.name},
                        {"numeric", true},
                        {"date", false},
                        {"samples", Json::array()},
                        {"areas", val ? Json::array({"values"}) : Json::array()},
                        {"calculated", true},
                        {"formula", cf.formula}});
  }
  out["fields"] = std::move(list);
  // The reply carries either the error or the record count, never both; the field list is included
  // either way.
  if (summary.error) {
    out["error"] = *summary.error;
  } else {
    out["records"] = summary.records;
  }
  return out;
}

// All parameters are checked before the PivotTable is looked up, and the change itself is made by
// add_to_area inside edit_pivot.
Result add_field(Session& session, const Json& params) {
  constexpr std::string_view id = "pivot.addField";
  auto field = text_member(params, "field");
  if (!field) return bad(id, std::string("missing `field`"));
  auto area_r = area_param(id, text_member(params, "area"));
  if (auto* e = error_of(area_r)) return *e;
  const std::string area = std::get<std::string>(area_r);
  std::optional<PivotFunc> func;
  if (auto f = text_member(params, "func")) {
    func = func_param(f);
    if (!func) return bad(id, "unknown function `" + std::string(*f) + "`");
  }
  std::optional<std::string> name;
  if (auto n = text_member(params, "name")) name = std::string(*n);
  const auto position = count_member(params, "position");
  auto place_r = find_pivot(session, params);
  if (auto* e = error_of(place_r)) return *e;
  const std::string f(*field);
  return edit_pivot(session, std::get<Place>(place_r), replace_param(params),
                    [&](PivotTable& pt, const Source& src, Ctx&) -> Or<Json> {
                      if (auto d = add_to_area(id, pt, src, f, area, func, name, position); !d.ok())
                        return d.error();
                      // Asked again after the add so that the reply names the field as
                      // canonical_any gives it, not as the caller typed it.
                      auto canon = canonical_any(id, pt, src, f);
                      if (auto* e = error_of(canon)) return *e;
                      return Json{{"field", std::get<std::string>(canon)}, {"area", area}};
                    });
}

Result remove_field(Session& session, const Json& params) {
  constexpr std::string_view id = "pivot.removeField";
  auto field = text_member(params, "field");
  if (!field) return bad(id, std::string("missing `field`"));
  std::optional<std::string> area;
  if (auto a = text_member(params, "area")) {
    auto area_r = area_param(id, a);
    if (auto* e = error_of(area_r)) return *e;
    area = std::get<std::string>(area_r);
  }
  auto place_r = find_pivot(session, params);
  if (auto* e = error_of(place_r)) return *e;
  const std::string f(*field);
  return edit_pivot(session, std::get<Place>(place_r), replace_param(params),
                    [&](PivotTable& pt, const Source&, Ctx&) -> Or<Json> {
                      if (area) {
                        auto r = remove_from_area(id, pt, f, *area);
                        if (auto* e = error_of(r)) return *e;
                        return Json::object();
                      }
                      bool any = false;
                      // With no area given, each one is tried, and "not in this area" is an
                      // expected answer. Only a miss in all four is an error. Removing an axis
                      // field also takes its filter, so the later filters pass may find nothing.
                      for (std::string_view a : {"rows", "columns", "values", "filters"}) {
                        auto r = remove_from_area(id, pt, f, a);
                        any = any || !error_of(r);
                      }
                      if (!any) return bad(id, "`" + f + "` isn't in the PivotTable");
                      return Json::object();
                    });
}

namespace {

// The values pseudo-field is in none of the lists; it is only the values_on_rows flag and an
// optional position. Moving it means setting these two, and it can go to rows or columns only.
Or<Json> move_values_field(std::string_view id, PivotTable& pt, std::string_view from,
                           std::string_view to, std::optional<std::uint64_t> position) {
  const std::string_view holder = pt.values_on_rows ? "rows" : "columns";
  if (from != holder)
    return bad(id,
               "`" + std::string(kValuesField) + "` isn't in the " + std::string(from) + " area");
  if (to == "columns") {
    pt.values_on_rows = false;
    pt.values_position.reset();
  } else if (to == "rows") {
    pt.values_on_rows = true;
    // A position is stored only when it falls before an existing row field. With three row fields,
    // 1 is kept, while 3 or more clears it. Moving to columns always clears it.
    if (position && *position < pt.rows.size()) {
      pt.values_position = *position;
    } else {
      pt.values_position.reset();
    }
  } else {
    return other("The field you are moving cannot be placed in that PivotTable area.");
  }
  return Json{{"field", kValuesField}, {"to", to}};
}

}  // namespace

// Three cases are told apart: the values pseudo-field, a new place within the same area, and a
// move between areas. The last is a removal followed by an addition, with the field's settings
// carried across by hand.
Result move_field(Session& session, const Json& params) {
  constexpr std::string_view id = "pivot.moveField";
  auto field = text_member(params, "field");
  if (!field) return bad(id, std::string("missing `field`"));
  auto from_r = area_param(id, text_member(params, "from"));
  if (auto* e = error_of(from_r)) return *e;
  auto to_r = area_param(id, text_member(params, "to"));
  if (auto* e = error_of(to_r)) return *e;
  const std::string from = std::get<std::string>(from_r), to = std::get<std::string>(to_r);
  const auto position = count_member(params, "position");
  auto place_r = find_pivot(session, params);
  if (auto* e = error_of(place_r)) return *e;
  const std::string f(*field);
  return edit_pivot(
      session, std::get<Place>(place_r), replace_param(params),
      [&](PivotTable& pt, const Source& src, Ctx&) -> Or<Json> {
        if (is_values_field(src, f)) return move_values_field(id, pt, from, to, position);
        if (from == to) {
          if (from == "rows" || from == "columns") {
            const bool rows = from == "rows";
            auto& axis = axis_of(pt, rows);
            for (std::size_t i = 0; i < axis.size(); ++i) {
              if (!iequal(axis[i].source_col, f)) continue;
              // Copied whole before the erase so the grouping survives. The erase and the insert
              // each adjust the values position, and the requested position counts the axis
              // without the field: moving A to 1 in A, B, C gives B, A, C.
              PivotField moved = axis[i];
              axis.erase(axis.begin() + static_cast<std::ptrdiff_t>(i));
              values_after_removal(pt, rows, i);
              insert_axis_field(pt, rows, std::move(moved), position);
              return Json::object();
            }
            return bad(id, "`" + f + "` isn't in the " + from + " area");
          }
          // Shared by values and filters, which have no pseudo-field position to keep in step. The
          // position counts the list after the item is taken out, and a missing or too large one
          // means the end.
          auto reinsert = [&](auto& list, std::size_t i) {
            auto moved = list[i];
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            if (position && *position <= list.size()) {
              list.insert(list.begin() + static_cast<std::ptrdiff_t>(*position), std::move(moved));
            } else {
              list.push_back(std::move(moved));
            }
          };
          if (from == "values") {
            std::optional<std::size_t> at;
            // The same lookup order as in remove_from_area: captions first, then source names.
            for (std::size_t i = 0; i < pt.values.size() && !at; ++i)
              if (iequal(pt.values[i].name, f)) at = i;
            for (std::size_t i = 0; i < pt.values.size() && !at; ++i)
              if (iequal(pt.values[i].source_col, f)) at = i;
            if (!at) return bad(id, "`" + f + "` isn't in the values area");
            reinsert(pt.values, *at);
            return Json::object();
          }
          for (std::size_t i = 0; i < pt.filters.size(); ++i) {
            if (iequal(pt.filters[i].source_col, f)) {
              reinsert(pt.filters, i);
              return Json::object();
            }
          }
          return bad(id, "`" + f + "` isn't in the filters area");
        }
        // Both copies must be made before the removal, because remove_from_area erases the axis
        // field together with its filters.
        std::optional<PivotField> axis_copy;
        for (const auto& a : pt.rows)
          if (!axis_copy && iequal(a.source_col, f)) axis_copy = a;
        for (const auto& a : pt.columns)
          if (!axis_copy && iequal(a.source_col, f)) axis_copy = a;
        std::optional<PivotFilter> filter_copy;
        for (const auto& pf : pt.filters)
          if (!filter_copy && iequal(pf.source_col, f)) filter_copy = pf;
        auto removed = remove_from_area(id, pt, f, from);
        if (auto* e = error_of(removed)) return *e;
        const std::string n = std::get<std::string>(removed);
        // `n` is the source column, which matters when a value was named by its caption. No
        // function or caption is passed on, so a field moved into values gets the defaults.
        if (auto d = add_to_area(id, pt, src, n, to, std::nullopt, std::nullopt, position); !d.ok())
          return d.error();
        if (to == "rows" || to == "columns") {
          if (axis_copy) {
            for (auto& a : axis_of(pt, to == "rows"))
              if (iequal(a.source_col, n)) {
                // The removal has already taken the field off its old axis, so add_to_area may
                // have made a bare one. Putting the copy back restores settings such as the date
                // group when a field goes from rows to columns.
                a = *axis_copy;
                break;
              }
          }
          // A selection lost in the removal is put back, so items stay filtered when a field moves
          // between axes or from filters to an axis. The check avoids a second entry when the
          // filter was never removed, as when the field came from values.
          if (filter_copy && filter_copy->selected) {
            bool has = false;
            for (const auto& pf : pt.filters) has = has || iequal(pf.source_col, n);
            if (!has) pt.filters.push_back(*filter_copy);
          }
        }
        return Json{{"field", n}, {"to", to}};
      });
}

}  // namespace cellwright_engine::cmd::pivot
