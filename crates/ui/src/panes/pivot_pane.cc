// The PivotTable Fields pane. Its answer is asked of the session once per workbook snapshot
// and kept until the workbook changes, so a frame does not rebuild the field list.

#include "cellwright_ui/pivot_pane.h"
#include "app/json_util.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/theme.h"
#include "cellwright_ui/widgets.h"

namespace cellwright_ui::pivot_pane {

using json_util::Json;
using tk::Color;

namespace {

// Shows the field pane while the active cell lies in a pivot table and turns clicks into pivot
// commands. The session's answer is cached in the context together with the workbook and pivot it
// was made for, and is asked for again when either differs. The upper part lists the fields with
// checkboxes; the lower part lays out the four areas, where each entry opens a menu. The controls
// do not edit the cached answer: a change becomes visible once a command has led to a new
// workbook.
struct Cached {
  std::weak_ptr<const cellwright_model::workbook::Workbook> workbook;
  std::string pivot;
  bool ok = false;
  Json answer;
};

// Accepts entries that are plain strings or objects; an object gives the first text found under
// name, field or sourceCol. Entries with none of these are left out, so the result can be shorter
// than the list. Anything but an array gives no captions.
std::vector<std::string> captions(const Json& list) {
  std::vector<std::string> out;
  if (!list.is_array()) return out;
  for (const auto& e : list) {
    if (e.is_string()) {
      out.push_back(e.get<std::string>());
    } else if (e.is_object()) {
      for (const char* k : {"name", "field", "sourceCol"}) {
        if (auto t = json_util::text_at(e, k)) {
          out.push_back(*t);
          break;
        }
      }
    }
  }
  return out;
}

// The order matters: the areas fill a grid of two columns, with Filters and Columns above Rows and
// Values.
constexpr std::pair<const char*, const char*> kAreas[] = {
    {"filters", "Filters"}, {"columns", "Columns"}, {"rows", "Rows"}, {"values", "Values"}};
// Serves both as the caption and as the mark by which the menu recognises the entry that is not a
// real field.
constexpr const char* kSigma = "Σ Values";

}  // namespace

// The first pivot of the active sheet that covers the active cell. Both ends of its last range
// count as inside. The anchor is tested as well, so a pivot that has no range yet is still found
// from its anchor cell.
std::optional<std::string> active_pivot(const cellwright_engine::Session& session) {
  const auto* doc = session.active_doc();
  if (!doc || !doc->workbook) return std::nullopt;
  const auto& wb = *doc->workbook;
  if (wb.active_sheet >= wb.sheets.size()) return std::nullopt;
  const auto r = doc->selection.active.row, c = doc->selection.active.col;
  for (const auto& p : wb.sheets[wb.active_sheet]->pivots) {
    const bool inside = p.last_range && r >= p.last_range->start.row &&
                        r <= p.last_range->end.row && c >= p.last_range->start.col &&
                        c <= p.last_range->end.col;
    if (inside || (p.anchor.row == r && p.anchor.col == c)) return p.name;
  }
  return std::nullopt;
}

void show(SheetApp& app, tk::Context& ctx) {
  const auto name = active_pivot(app.session());
  if (!name) return;
  const auto* doc = app.active_doc();
  const std::string cache_key = "pivot_pane/answer";
  Cached cached;
  if (auto* kept = ctx.get<Cached>(cache_key)) cached = *kept;
  // True only when both pointers share one owner, that is, neither orders before the other. The
  // weak pointer lets an old workbook be freed, yet keeps its control block, so a new workbook at
  // the same address is not mistaken for it.
  const bool same = !cached.workbook.expired() && !cached.workbook.owner_before(doc->workbook) &&
                    !doc->workbook.owner_before(cached.workbook);
  if (!same || cached.pivot != *name) {
    auto r = app.session_run("pivot.fields", Json{{"pivot", *name}}.dump());
    // A failure is cached too. The pane then stays hidden without the command being repeated on
    // every frame, until the workbook or the pivot changes.
    cached = {doc->workbook, *name, std::holds_alternative<JsonText>(r), nullptr};
    if (cached.ok) cached.answer = json_util::parse_or_null(std::get<JsonText>(r).text);
    ctx.set_memory(cache_key, cached);
  }
  if (!cached.ok) return;
  // Refers to the local copy of the cache, so the answer stays in place while commands run during
  // the drawing below.
  const Json& a = cached.answer;
  const theme::Tokens t = theme::Tokens::get(ctx);
  auto tr = [&](std::string_view k) { return widgets::tr(ctx, k); };
  const std::string pivot = *name;
  // Makes a fresh object on each call, so keys added for one command do not leak into the next.
  auto base = [&]() { return Json{{"pivot", pivot}}; };
  tk::PanelOptions o{tk::PanelSide::Right,
                     "pivot_pane",
                     true,
                     true,
                     280,
                     96,
                     1e9f,
                     std::nullopt,
                     tk::PanelFrame::uniform(t.surface, 10)};
  ctx.panel(o, [&](tk::Ui& ui) {
    ui.label(tr("PivotTable Fields"), t.text, tk::Font{"ui-bold", 15});
    ui.label(tr("Choose fields to add to report:"), t.text_muted);
    ui.space(4);
    const Json fields = a.is_object() && a.contains("fields") ? a["fields"] : Json();
    ui.scroll_area("pv_fields", 220, false, [&](tk::Ui& list) {
      if (!fields.is_array()) return;
      for (std::size_t i = 0; i < fields.size(); ++i) {
        const Json& f = fields[i];
        const std::string fname = json_util::text_at(f, "name").value_or("");
        bool placed = false;
        // A field counts as placed if at least one entry of its areas is a string; an empty array
        // or one of nulls leaves the box unticked.
        if (f.is_object() && f.contains("areas") && f["areas"].is_array()) {
          for (const auto& x : f["areas"]) placed = placed || x.is_string();
        }
        const bool numeric = json_util::bool_at(f, "numeric").value_or(false);
        std::string samples;
        if (f.is_object() && f.contains("samples") && f["samples"].is_array()) {
          for (const auto& x : f["samples"]) {
            if (!x.is_string()) continue;
            if (!samples.empty()) samples += ", ";
            samples += x.get<std::string>();
          }
        }
        list.push_id(std::to_string(i));
        bool checked = placed;
        tk::Response box = list.checkbox(&checked, fname, tk::Font{"ui", 13});
        list.tooltip(box, samples);
        if (box.changed) {
          // Ticking a numeric field puts it in values and any other in rows. Unticking names no
          // area, unlike Remove Field in the menu, which names the area it was opened from.
          Json p = base();
          p["field"] = fname;
          if (checked) p["area"] = numeric ? "values" : "rows";
          auto r = app.run_command(checked ? "pivot.addField" : "pivot.removeField", p.dump());
          // The error text is cleaned and shown as the app's message.
          if (auto* e = std::get_if<std::string>(&r))
            app.message = std::make_pair(std::string("PivotTable"), clean_error(*e));
        }
        list.pop_id();
      }
    });
    ui.separator();
    ui.label(tr("Use a field's menu to move it between areas:"), t.text_muted);
    // The layout may be nested under "pivot" or be the answer itself, so both shapes are read
    // through one reference.
    const Json& layout =
        a.is_object() && a.contains("pivot") && a["pivot"].is_object() ? a["pivot"] : a;
    const bool values_on_rows = json_util::bool_at(layout, "valuesOnRows").value_or(false);
    std::optional<std::size_t> values_pos;
    if (layout.is_object() && layout.contains("valuesPosition") &&
        layout["valuesPosition"].is_number_unsigned()) {
      values_pos = layout["valuesPosition"].get<std::size_t>();
    }
    const std::size_t value_count =
        captions(layout.is_object() && layout.contains("values") ? layout["values"] : Json())
            .size();
    // Two equal columns with 6 between them, each at least 60 wide: 266 available gives 130.
    const float col_w = std::max(60.f, (ui.available_width() - 6) / 2);
    ui.grid("pv_areas", 2, false, [&](tk::Ui& g) {
      for (int k = 0; k < 4; ++k) {
        const std::string area = kAreas[k].first;
        std::vector<std::string> caps =
            captions(layout.is_object() && layout.contains(area) ? layout[area] : Json());
        const std::string values_axis = values_on_rows ? "rows" : "columns";
        // The extra entry appears only with two or more value fields, and only in the area that
        // carries them, which is columns unless the answer says rows.
        if (area == values_axis && value_count >= 2) {
          // A position past the end, or none at all, puts the entry last. With Region and Year in
          // the area, position 1 gives Region, Σ Values, Year, while position 5 gives Region,
          // Year, Σ Values.
          const std::size_t at =
              values_pos && *values_pos <= caps.size() ? *values_pos : caps.size();
          caps.insert(caps.begin() + static_cast<std::ptrdiff_t>(at), kSigma);
        }
        g.vertical([&](tk::Ui& box) {
          box.push_id(area);
          box.label(tr(kAreas[k].second), t.text, tk::Font{"ui-bold", 13});
          box.frame(t.bg, 4, 4, std::nullopt, col_w - 8, 60, [&](tk::Ui& inner) {
            for (std::size_t c = 0; c < caps.size(); ++c) {
              const std::string& cap = caps[c];
              // The index, not the caption, identifies the entry, so two entries with the same
              // caption keep separate menus.
              inner.push_id(std::to_string(c));
              tk::Response b = inner.button(cap + " ▾", tk::Font{"ui", 12}, tk::Vec2{col_w - 8, 20},
                                            Color::rgb(255, 255, 255));
              if (b.clicked) inner.open_popup("field_menu");
              inner.popup_below("field_menu", b, 180, [&](tk::Ui& m) {
                // Builds one command from the pivot, the entry's caption as the field and the
                // extra keys, which are written last and so win over the first two. The menu
                // closes whether or not the command succeeded.
                auto item = [&](std::string_view label, const char* cmd, Json extra) {
                  if (m.menu_item(tr(label)).clicked) {
                    Json p = base();
                    p["field"] = cap;
                    for (auto it = extra.begin(); it != extra.end(); ++it) p[it.key()] = it.value();
                    app.run_or_alert(cmd, p.dump());
                    m.close_popup();
                  }
                };
                const bool sigma = cap == kSigma;
                for (auto [label, to] : {std::pair{"Move to Row Labels", "rows"},
                                         {"Move to Column Labels", "columns"},
                                         {"Move to Report Filter", "filters"},
                                         {"Move to Values", "values"}}) {
                  // The area the entry is already in is not offered, so a field gets three
                  // targets. The Σ Values entry can stand only in rows or columns, which leaves it
                  // one.
                  if (area == to) continue;
                  if (sigma && std::string(to) != "rows" && std::string(to) != "columns") continue;
                  item(label, "pivot.moveField", {{"from", area}, {"to", to}});
                }
                // The rest of the menu acts on a real field, which Σ Values is not.
                if (sigma) return;
                m.separator();
                // Summaries and "show as" apply to value fields; sorting and grouping apply to
                // fields in the other three areas, filters included.
                if (area == "values") {
                  for (auto [label, f] : {std::pair{"Summarize by Sum", "sum"},
                                          {"Summarize by Count", "count"},
                                          {"Summarize by Average", "average"},
                                          {"Summarize by Max", "max"},
                                          {"Summarize by Min", "min"}}) {
                    item(label, "pivot.valueSettings", {{"func", f}});
                  }
                  for (auto [label, s] : {std::pair{"Show as No Calculation", "normal"},
                                          {"Show as % of Grand Total", "percentOfGrandTotal"},
                                          {"Show as Running Total", "runningTotal"},
                                          {"Show as Rank", "rank"}}) {
                    item(label, "pivot.valueSettings", {{"showAs", s}});
                  }
                } else {
                  item("Sort A to Z", "pivot.sort", {{"order", "asc"}});
                  item("Sort Z to A", "pivot.sort", {{"order", "desc"}});
                  for (auto [label, by] : {std::pair{"Group by Years", "years"},
                                           {"Group by Quarters", "quarters"},
                                           {"Group by Months", "months"},
                                           {"Ungroup", "none"}}) {
                    item(label, "pivot.group", {{"by", by}});
                  }
                }
                m.separator();
                // Names the area, so that a field placed in more than one can be taken out of just
                // this one.
                item("Remove Field", "pivot.removeField", {{"area", area}});
              });
              inner.pop_id();
            }
          });
          box.pop_id();
        });
        // Ends the grid row after the second and the fourth area.
        if (k % 2 == 1) g.end_row();
      }
    });
    ui.separator();
    ui.horizontal([&](tk::Ui& row) {
      // These two commands need nothing but the pivot's name.
      if (row.button(tr("Refresh")).clicked) app.run_or_alert("pivot.refresh", base().dump());
      if (row.button(tr("Calculated Field…")).clicked)
        app.run_or_alert("pivot.calculatedField", base().dump());
      // The caption is fixed and does not show the layout in use; picking an entry sends it and
      // closes the list.
      row.combo("pv_layout", tr("Report Layout"), [&](tk::Ui& list) {
        for (auto [label, value] :
             {std::pair{"Compact", "compact"}, {"Outline", "outline"}, {"Tabular", "tabular"}}) {
          if (list.button(tr(label)).clicked) {
            Json p = base();
            p["layout"] = value;
            app.run_or_alert("pivot.layout", p.dump());
            list.close_popup();
          }
        }
      });
    });
  });
}

}  // namespace cellwright_ui::pivot_pane
