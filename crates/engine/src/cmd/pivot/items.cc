// How one field's items are shown: which count (filter), their order (sort), date grouping and
// collapsed items; and the report-wide layout, totals and style.
#include "cmd/pivot/pivot.h"
#include "plv_base/ascii.h"

namespace cellwright_engine::cmd::pivot {

using cellwright_model::features::PivotFilter;
using cellwright_model::features::PivotLayout;
using cellwright_model::features::PivotSort;
using plv_base::ascii::iequal;

namespace {

// Limits three things here: filter refuses a longer `selected` list, collapse ignores `items`
// entries past this position, and distinct_labels gets it as its cap.
constexpr std::size_t kMaxLabels = 100000;

}  // namespace

// Parameters are checked before the PivotTable is looked up, so a malformed request never reaches
// the edit. The new selection replaces the stored one; it is not merged into it.
Result filter(Session& session, const Json& params) {
  constexpr std::string_view id = "pivot.filter";
  auto field = text_member(params, "field");
  if (!field) return bad(id, std::string("missing `field`"));
  // No value means "clear the filter", which is what an absent or null `selected` gives. When a
  // value is present it holds at least one label, because an empty list is refused below.
  std::optional<std::vector<std::string>> selected;
  const Json* sel = member(params, "selected");
  if (sel && sel->is_string()) {
    selected = std::vector<std::string>{sel->get<std::string>()};
  } else if (sel && sel->is_array()) {
    // The size is tested before anything is copied, so an oversized list costs no label storage.
    if (sel->size() > kMaxLabels) return bad(id, std::string("too many items"));
    if (sel->empty()) return other("You must select at least one item.");
    selected.emplace();
    for (const auto& el : *sel) {
      // A JSON null stands for the blank item and becomes its label. Items that are neither null
      // nor text, such as numbers or booleans, are not refused; they are compared by their dumped
      // text.
      if (el.is_null()) {
        selected->push_back("(blank)");
      } else if (el.is_string()) {
        selected->push_back(el.get<std::string>());
      } else {
        selected->push_back(dump(el));
      }
    }
  } else if (sel && !sel->is_null()) {
    return bad(id, std::string("`selected` is a list of item labels or null"));
  }
  auto place_r = find_pivot(session, params);
  if (auto* e = error_of(place_r)) return *e;
  const std::string f(*field);
  return edit_pivot(session, std::get<Place>(place_r), replace_param(params),
                    [&](PivotTable& pt, const Source& src, Ctx&) -> Or<Json> {
                      // The name is resolved against the source first, so the entry stored and the
                      // field reported back carry the canonical spelling rather than the caller's.
                      auto canon_r = canonical(id, src, f);
                      if (auto* e = error_of(canon_r)) return *e;
                      const std::string canon = std::get<std::string>(canon_r);
                      // Letter case is ignored here, so filtering `region` updates an existing
                      // entry for `Region` instead of adding a second one.
                      auto it = std::find_if(
                          pt.filters.begin(), pt.filters.end(),
                          [&](const PivotFilter& pf) { return iequal(pf.source_col, canon); });
                      if (selected) {
                        if (it != pt.filters.end()) {
                          it->selected = selected;
                        } else {
                          pt.filters.push_back(PivotFilter{canon, selected});
                        }
                      } else if (it != pt.filters.end()) {
                        // A field on rows or columns needs no entry once its selection is gone, so
                        // the entry is erased. A field on neither axis keeps its entry with no
                        // selection, so it stays listed among the filters. Clearing a field that
                        // has no entry changes nothing.
                        if (on_axis(pt, canon)) {
                          pt.filters.erase(it);
                        } else {
                          it->selected.reset();
                        }
                      }
                      return Json{{"field", canon}};
                    });
}

// Sets the sort of one row or column field. The order is parsed completely before the edit starts,
// so an unknown word changes nothing.
Result sort(Session& session, const Json& params) {
  constexpr std::string_view id = "pivot.sort";
  auto field = text_member(params, "field");
  if (!field) return bad(id, std::string("missing `field`"));
  // text_member gives none for a missing member and for one of another JSON type, so both mean
  // ascending. Letters are folded, so `Z-A` is accepted as descending.
  const std::string order = plv_base::ascii::lower(text_member(params, "order").value_or("asc"));
  PivotSort s;
  if (order == "asc" || order == "a-z" || order == "ascending") {
    s = PivotSort::Asc;
  } else if (order == "desc" || order == "z-a" || order == "descending") {
    s = PivotSort::Desc;
  } else if (order == "none" || order == "manual" || order == "source") {
    s = PivotSort::None;
  } else {
    return bad(id, "unknown order `" + order + "` (asc|desc|none)");
  }
  auto place_r = find_pivot(session, params);
  if (auto* e = error_of(place_r)) return *e;
  const std::string f(*field);
  return edit_pivot(session, std::get<Place>(place_r), replace_param(params),
                    [&](PivotTable& pt, const Source&, Ctx&) -> Or<Json> {
                      auto af = axis_field(id, pt, f);
                      if (auto* e = error_of(af)) return *e;
                      // axis_field hands back a pointer into `pt`, the record being edited, so
                      // this write is the whole change. The pointer must not be kept past a change
                      // to the axis lists.
                      std::get<PivotField*>(af)->sort = s;
                      return Json::object();
                    });
}

// Sets or removes the date grouping of a row or column field. Without `by` the field is grouped by
// months.
Result group(Session& session, const Json& params) {
  constexpr std::string_view id = "pivot.group";
  auto field = text_member(params, "field");
  if (!field) return bad(id, std::string("missing `field`"));
  const std::string_view by = text_member(params, "by").value_or("months");
  auto g = group_param(by);
  if (!g)
    return bad(id, "unknown grouping `" + std::string(by) + "` (years|quarters|months|days|none)");
  auto place_r = find_pivot(session, params);
  if (auto* e = error_of(place_r)) return *e;
  const std::string f(*field);
  return edit_pivot(session, std::get<Place>(place_r), replace_param(params),
                    [&](PivotTable& pt, const Source& src, Ctx&) -> Or<Json> {
                      // Only real grouping needs the source column to exist and be numeric.
                      // Ungrouping skips both tests, so these two checks can't refuse it when the
                      // column has left the source.
                      if (*g != PivotDateGroup::None) {
                        auto c = src.col(f);
                        if (!c) return bad(id, "no field `" + f + "` in the source data");
                        if (!src.numeric[*c]) return other("Cannot group that selection.");
                      }
                      auto af = axis_field(id, pt, f);
                      if (auto* e = error_of(af)) return *e;
                      PivotField& grouped = *std::get<PivotField*>(af);
                      grouped.date_group = *g;
                      // Collapsed items are stored as labels, and labels depend on the grouping:
                      // those made for months would not fit quarters. The list is emptied even
                      // when the same grouping is chosen again.
                      grouped.collapsed_items.clear();
                      // Ungrouped, the field lets its fixed ends go: grouped again, it groups
                      // over its source's dates.
                      if (*g == PivotDateGroup::None) grouped.group_start = grouped.group_end = {};
                      return Json::object();
                    });
}

// Collapses or expands items of one row or column field. Without an `items` array it acts on the
// whole field.
Result collapse(Session& session, const Json& params) {
  constexpr std::string_view id = "pivot.collapse";
  auto field = text_member(params, "field");
  if (!field) return bad(id, std::string("missing `field`"));
  const Json* c = member(params, "collapse");
  // Only an explicit `false` expands. A missing, null or non-boolean `collapse` collapses.
  const bool collapsing = !(c && c->is_boolean() && !c->get<bool>());
  // No value and an empty list differ: without `items` every item is meant, while `[]` names none
  // and leaves the collapsed list as it is.
  std::optional<std::vector<std::string>> items;
  if (const Json* it = member(params, "items"); it && it->is_array()) {
    items.emplace();
    // Entries that aren't text are skipped, and reading stops at the cap without an error, unlike
    // in filter.
    for (std::size_t i = 0; i < it->size() && i < kMaxLabels; ++i)
      if ((*it)[i].is_string()) items->push_back((*it)[i].get<std::string>());
  }
  auto place_r = find_pivot(session, params);
  if (auto* e = error_of(place_r)) return *e;
  const std::string f(*field);
  // Collapsing a whole field has to list the labels found in the data, so this edit asks for the
  // source with its rows (Reading::Rows) instead of the default, which brings only the fields'
  // kinds.
  return edit_pivot(
      session, std::get<Place>(place_r), replace_param(params),
      [&](PivotTable& pt, const Source& src, Ctx& ctx) -> Or<Json> {
        std::vector<std::string> labels;
        if (items) {
          labels = *items;
        } else if (auto col = src.col(f)) {
          // Labels must be made under the field's own grouping, or they would not match the items
          // it shows. Rows are searched before columns and the first match wins. A field on
          // neither axis keeps the default grouping here and is left to axis_field below.
          cellwright_engine::pivot::Grouping g;
          bool found = false;
          for (const auto* axis : {&pt.rows, &pt.columns})
            for (const auto& af : *axis)
              if (!found && iequal(af.source_col, f)) {
                g = cellwright_engine::pivot::Grouping::of(af);
                found = true;
              }
          labels =
              cellwright_engine::pivot::distinct_labels(ctx.workbook, src, *col, g, kMaxLabels);
        }
        auto af_r = axis_field(id, pt, f);
        if (auto* e = error_of(af_r)) return *e;
        PivotField& af = *std::get<PivotField*>(af_r);
        // Looks at the live list, so labels added a moment ago count as well: `items` of `East`
        // and `east` add only `East`.
        auto held = [&](std::string_view l) {
          for (const auto& x : af.collapsed_items)
            if (iequal(x, l)) return true;
          return false;
        };
        if (collapsing) {
          for (const auto& l : labels)
            if (!held(l)) af.collapsed_items.push_back(l);
        } else if (!items) {
          // Expanding the whole field empties the list instead of removing the labels just
          // gathered, so labels that no longer occur in the source go too.
          af.collapsed_items.clear();
        } else {
          std::erase_if(af.collapsed_items, [&](const std::string& x) {
            for (const auto& l : labels)
              if (iequal(x, l)) return true;
            return false;
          });
        }
        return Json{{"collapsed", af.collapsed_items}};
      },
      cellwright_engine::pivot::Reading::Rows);
}

// Changes the report-wide settings. Each one is read into an optional first, and one without a
// value leaves the record's setting alone. grand_totals and subtotals also end here, so errors
// found here carry this command's id even for them.
Result layout(Session& session, const Json& params) {
  constexpr std::string_view id = "pivot.layout";
  std::optional<PivotLayout> form;
  if (auto l = text_member(params, "layout")) {
    const std::string t = plv_base::ascii::lower(*l);
    if (t == "compact") {
      form = PivotLayout::Compact;
    } else if (t == "outline") {
      form = PivotLayout::Outline;
    } else if (t == "tabular") {
      form = PivotLayout::Tabular;
    } else {
      return bad(id, "unknown layout `" + t + "` (compact|outline|tabular)");
    }
  }
  // Visibility and position are separate settings. `top` and `bottom` set both, while `none`,
  // `off` or a boolean touches only visibility, so a report whose subtotals are hidden and shown
  // again keeps their position.
  std::optional<bool> subs;
  std::optional<bool> top;
  if (const Json* s = member(params, "subtotals")) {
    if (s->is_boolean()) {
      subs = s->get<bool>();
    } else if (s->is_string()) {
      const std::string t = plv_base::ascii::lower(s->get<std::string>());
      if (t == "top") {
        subs = true;
        top = true;
      } else if (t == "bottom") {
        subs = true;
        top = false;
      } else if (t == "none" || t == "off") {
        subs = false;
      } else {
        return bad(id, "unknown subtotals `" + t + "` (top|bottom|none)");
      }
    }
  }
  std::optional<std::string> style;
  if (auto s = text_member(params, "style")) {
    // The limit counts bytes, not characters.
    if (s->size() > 64) return bad(id, std::string("style name too long"));
    style = std::string(*s);
  }
  // A member that isn't a boolean reads the same as a missing one: the setting stays unchanged.
  auto flag = [&](std::string_view key) -> std::optional<bool> {
    const Json* v = member(params, key);
    if (v && v->is_boolean()) return v->get<bool>();
    return std::nullopt;
  };
  const auto gt_rows = flag("grandTotalsRows"), gt_cols = flag("grandTotalsCols"),
             headers = flag("showHeaders");
  auto place_r = find_pivot(session, params);
  if (auto* e = error_of(place_r)) return *e;
  return edit_pivot(session, std::get<Place>(place_r), replace_param(params),
                    [&](PivotTable& pt, const Source&, Ctx&) -> Or<Json> {
                      if (form) {
                        pt.layout = *form;
                        // Choosing the tabular form moves subtotals to the bottom. This must run
                        // before the explicit position is applied below: `tabular` together with
                        // subtotals `top` ends with them on top.
                        if (*form == PivotLayout::Tabular) pt.subtotals_top = false;
                      }
                      if (subs) pt.subtotals = *subs;
                      if (top) pt.subtotals_top = *top;
                      if (style) pt.style = *style;
                      if (gt_rows) pt.grand_totals_rows = *gt_rows;
                      if (gt_cols) pt.grand_totals_cols = *gt_cols;
                      if (headers) pt.show_headers = *headers;
                      return Json{{"layout", layout_key(pt.layout)}};
                    });
}

// Translates its own parameters into those of layout. A text `mode` takes precedence, and `rows`
// and `cols` are then not read.
Result grand_totals(Session& session, const Json& params) {
  std::optional<bool> rows, cols;
  if (auto m = text_member(params, "mode")) {
    const std::string t = plv_base::ascii::lower(*m);
    if (t == "on") {
      rows = cols = true;
    } else if (t == "off") {
      rows = cols = false;
    } else if (t == "rows") {
      // Each mode sets both directions, so `rows` also turns the column totals off. The separate
      // `rows` and `cols` flags can instead change one direction and leave the other.
      rows = true;
      cols = false;
    } else if (t == "cols" || t == "columns") {
      rows = false;
      cols = true;
    } else {
      return bad("pivot.grandTotals", "unknown mode `" + t + "` (off|on|rows|columns)");
    }
  } else {
    if (const Json* r = member(params, "rows"); r && r->is_boolean()) rows = r->get<bool>();
    if (const Json* c = member(params, "cols"); c && c->is_boolean()) cols = c->get<bool>();
  }
  // The parameters are copied so that the members naming the PivotTable and `replace` reach
  // layout. Anything but an object is swapped for an empty one, because keys are set on it next.
  Json p = params.is_object() ? params : Json::object();
  if (rows) p["grandTotalsRows"] = *rows;
  if (cols) p["grandTotalsCols"] = *cols;
  return layout(session, p);
}

// Passes `mode` on as layout's `subtotals` member. With no mode, subtotals are shown on top;
// unknown words are refused by layout.
Result subtotals(Session& session, const Json& params) {
  const auto mode = text_member(params, "mode");
  return layout(session, with(params, "subtotals", std::string(mode.value_or("top"))));
}

}  // namespace cellwright_engine::cmd::pivot
