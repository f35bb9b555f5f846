// The View tab: the sheet's three views, what the window shows (ruler, gridlines, formula
// bar, headings), zoom, frozen panes, and the window's display preferences: theme,
// animations, interface size and language.

#include <algorithm>
#include <cmath>

#include "app/json_util.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/ribbon.h"
#include "cellwright_ui/theme.h"
#include "cellwright_ui/widgets.h"

namespace cellwright_ui::ribbon {

using json_util::Json;

namespace {

namespace view_icon {
// Icon ids for this tab. kNormal also serves Switch Windows, and kZoom also serves Zoom to
// Selection.
constexpr int kNormal = 55;
constexpr int kPageBreakPreview = 57;
constexpr int kPageLayout = 94;
constexpr int kZoom = 41;
constexpr int kSearch = 102;
constexpr int kFreezePanes = 90;
}  // namespace view_icon

constexpr MenuItem kFreezeMenu[] = {{"Freeze Panes", "view.freezePanes"},
                                    {"Freeze Top Row", "view.freezeTopRow"},
                                    {"Freeze First Column", "view.freezeFirstColumn"},
                                    {"Unfreeze Panes", "view.unfreezePanes"}};

// The first part of each pair is the mode sent to view.theme and compared with theme_key in
// view(); the second is the label, translated when drawn. A key changed here must change there
// too, or the combo would show an empty label.
constexpr std::pair<std::string_view, std::string_view> kThemes[] = {
    {"system", "System"}, {"light", "Light"}, {"dark", "Dark"}};
// Percentages in menu order. 100 comes first because size_label shows it as "Auto"; the rest
// ascend.
constexpr int kSizes[] = {100, 75, 90, 110, 125, 150, 175, 200};

// JSON has no way to write NaN or infinity, so such a size is sent as an explicit null.
Json finite_or_null(float v) { return std::isfinite(v) ? Json(static_cast<double>(v)) : Json(); }

// A checkbox bound to a copy of the value; answers the new value when a click changed it.
std::optional<bool> check(SheetApp& app, tk::Ui& ui, bool value, std::string_view label,
                          std::string_view command, bool enabled = true) {
  // The widget flips this local copy, not the app's state. The caller passes the new value to a
  // command, and if that command fails the box shows the old value again on the next pass.
  bool v = value;
  const tk::Response r = ui.checkbox(&v, widgets::tr(ui.ctx(), label), std::nullopt, enabled);
  control_keytip(app, ui, r, command);
  if (v != value) return v;
  return std::nullopt;
}

// 100 gives the translated "Auto"; 125 gives "125%". The same text is used for the combo's closed
// face and its rows.
std::string size_label(tk::Context& ctx, int percent) {
  return percent == 100 ? widgets::tr(ctx, "Auto") : std::to_string(percent) + "%";
}

}  // namespace

// Draws the tab from the current sheet, session and ui_state, and changes them only by running
// commands. A control therefore shows what the app holds, not what was last clicked.
void view(SheetApp& app, tk::Ui& ui) {
  using widgets::big_button;
  tk::Context& ctx = ui.ctx();
  const theme::Tokens t = theme::Tokens::get(ctx);
  struct ViewButton {
    std::string_view label;
    int icon;
    std::string_view command;
  };
  // Each label doubles as the tooltip, line break included.
  static constexpr ViewButton kViews[] = {
      {"Normal", view_icon::kNormal, "view.normal"},
      {"Page Break\nPreview", view_icon::kPageBreakPreview, "view.pageBreakPreview"},
      {"Page\nLayout", view_icon::kPageLayout, "view.pageLayout"}};
  for (const ViewButton& v : kViews) {
    const tk::Response r = big_button(ui, v.icon, v.label, v.label, false);
    control_keytip(app, ui, r, v.command);
    if (r.clicked) app.run_or_alert(v.command, "{}");
  }
  sep(ui);
  // Read after the view buttons, so a switch to Page Layout enables the ruler in its frame.
  const auto* sheet = app.active_sheet();
  // Without a sheet, gridlines and headings are drawn as checked, while page_layout below is false
  // and the ruler box stays disabled.
  const bool gridlines = !sheet || sheet->show_gridlines;
  const bool headings = !sheet || sheet->show_headings;
  const bool page_layout =
      sheet && sheet->view == cellwright_model::sheet::SheetViewMode::PageLayout;
  ui.vertical(
      [&](tk::Ui& col) {
        // Rulers belong to the page layout view; elsewhere the box is disabled.
        if (auto on = check(app, col, app.session().show_ruler, "Ruler", "view.ruler", page_layout))
          app.run_or_alert("view.ruler", Json{{"on", *on}}.dump());
        if (auto on = check(app, col, gridlines, "Gridlines", "view.gridlines"))
          app.run_or_alert("view.gridlines", Json{{"on", *on}}.dump());
      },
      2);
  ui.space(6);
  ui.vertical(
      [&](tk::Ui& col) {
        const bool bar = app.session().prefs.formula_bar;
        // Two routes lead to the same command. A click has already produced the new value in *on.
        // A request under the command's key carries no value, so the else branch sends the
        // opposite of bar: with the bar showing, {"on":false}. The else also keeps one pass from
        // toggling twice.
        if (auto on = check(app, col, bar, "Formula Bar", "view.formulaBar")) {
          app.run_or_alert("view.formulaBar", Json{{"on", *on}}.dump());
        } else if (take_dropdown(app, "view.formulaBar")) {
          app.run_or_alert("view.formulaBar", Json{{"on", !bar}}.dump());
        }
        if (auto on = check(app, col, headings, "Headings", "view.headings"))
          app.run_or_alert("view.headings", Json{{"on", *on}}.dump());
      },
      2);
  sep(ui);
  const tk::Response zoom = big_button(ui, view_icon::kZoom, "Zoom", "Zoom…", false);
  control_keytip(app, ui, zoom, "dialog:zoom");
  if (zoom.clicked) app.open_dialog("zoom", "{}");
  const tk::Response hundred = big_button(ui, view_icon::kSearch, "100%", "Zoom to 100%", false);
  control_keytip(app, ui, hundred, "view.zoom");
  // The test stops at a click, so take_dropdown is not asked in that pass and the command runs
  // once.
  if (hundred.clicked || take_dropdown(app, "view.zoom"))
    app.run_or_alert("view.zoom", R"({"percent":100})");
  const tk::Response fit =
      big_button(ui, view_icon::kZoom, "Zoom to\nSelection", "Zoom to Selection", false);
  control_keytip(app, ui, fit, "view.zoomToSelection");
  if (fit.clicked) {
    // Before the grid was ever drawn, the size of a usual window's grid.
    const tk::Rect g = app.grid.last_rect.value_or(tk::Rect{0, 0, 1200, 700});
    // The command is given the grid's visible size because the zoom that fits a selection depends
    // on it. With no drawn grid this sends a height of 700 and a width of 1200.
    app.run_or_alert("view.zoomToSelection", Json{{"viewHeight", finite_or_null(g.height())},
                                                  {"viewWidth", finite_or_null(g.width())}}
                                                 .dump());
  }
  sep(ui);
  const tk::Response freeze =
      big_button(ui, view_icon::kFreezePanes, "Freeze\nPanes", "Freeze Panes", true);
  // One button carries the key tips of several commands that live in its menu.
  group_keytips(app, ui, freeze,
                {"view.freezePanes", "view.freezeTopRow", "view.freezeFirstColumn"});
  if (freeze.clicked) ui.open_popup("freeze_menu");
  ui.popup_below("freeze_menu", freeze, 220,
                 [&](tk::Ui& pop) { menu_items(app, pop, kFreezeMenu); });
  // Switch Windows: the open workbooks, the active one marked; a pick brings it forward.
  const tk::Response windows =
      big_button(ui, view_icon::kNormal, "Switch\nWindows", "Switch Windows", true);
  control_keytip(app, ui, windows, "view.switchWindows");
  if (windows.clicked || take_dropdown(app, "view.switchWindows")) ui.open_popup("windows_menu");
  ui.popup_below("windows_menu", windows, 220, [&](tk::Ui& pop) {
    const auto& docs = app.session().documents;
    const auto& hidden = app.session().hidden_windows;
    for (std::size_t i = 0; i < docs.size(); ++i) {
      // Hidden windows are listed by document index, the same index that window.activate takes.
      if (std::find(hidden.begin(), hidden.end(), i) != hidden.end()) continue;
      // The number is the document's position plus one, counted before hidden ones are skipped.
      // With three documents and the second hidden, the menu reads 1 and 3.
      const std::string title = std::to_string(i + 1) + " " + docs[i].display_title();
      // Ties the row's widget id to the document's index. The matching pop comes straight after
      // the row, so that nothing later inherits the scope.
      pop.push_id(std::to_string(i));
      const tk::Response r = pop.selectable(i == app.session().active, title);
      pop.pop_id();
      if (r.clicked) {
        pop.close_popup();
        // Picking the window that is already active just closes the menu.
        if (i != app.session().active)
          app.run_or_alert("window.activate", Json{{"index", i}}.dump());
      }
    }
  });
  // Following the system wins over the dark flag: with both set the key is "system", whatever
  // shade is on screen.
  const std::string_view theme_key = app.ui_state.system_theme ? "system"
                                     : app.ui_state.dark       ? "dark"
                                                               : "light";
  ui.vertical(
      [&](tk::Ui& col) {
        col.label(widgets::tr(ctx, "Display theme"));
        // Filled by the loop below. theme_key is one of the three keys in kThemes, so a label is
        // found.
        std::string_view shown;
        for (const auto& [key, label] : kThemes)
          if (key == theme_key) shown = label;
        col.combo(
            "display_theme", widgets::tr(ctx, shown),
            [&](tk::Ui& list) {
              for (const auto& [key, label] : kThemes) {
                if (list.selectable(key == theme_key, widgets::tr(ctx, label)).clicked)
                  app.run_or_alert("view.theme", Json{{"mode", key}}.dump());
              }
            },
            88);
        // A copy, as in check(), but drawn directly because the response is needed for the tooltip
        // and no key tip is registered.
        bool animations = app.ui_state.animations;
        const tk::Response a = col.checkbox(&animations, widgets::tr(ctx, "Animations"));
        col.tooltip(a, widgets::tr(ctx,
                                   "Glide the selection outline to the cell you move to "
                                   "instead of jumping there"));
        if (animations != app.ui_state.animations)
          app.run_or_alert("view.animations", Json{{"on", animations}}.dump());
      },
      2);
  sep(ui);
  // Shared by the two captions below, so that they match.
  const tk::Font caption{"ui", 11.5f};
  ui.vertical(
      [&](tk::Ui& col) {
        col.label(widgets::tr(ctx, "Interface size"), t.text_muted, caption);
        // A scale missing from kSizes would still show on the closed combo, but no row in the list
        // would be marked.
        const int current = app.ui_state.interface_scale;
        col.combo(
            "ui_interface_size", size_label(ctx, current),
            [&](tk::Ui& list) {
              for (int p : kSizes) {
                // Choosing "Auto" sends {"percent":100}; there is no separate value for it.
                if (list.selectable(p == current, size_label(ctx, p)).clicked)
                  app.run_or_alert("view.interfaceScale", Json{{"percent", p}}.dump());
              }
            },
            120);
      },
      2);
  ui.vertical(
      [&](tk::Ui& col) {
        col.label(widgets::tr(ctx, "Interface language"), t.text_muted, caption);
        const i18n::Language current = app.ui_state.language;
        // Language names are shown in their own language and not passed through tr, so a reader
        // can find theirs whatever language is active.
        col.combo(
            "ui_language", current.native_name(),
            [&](tk::Ui& list) {
              // Walks the indexes from 0 to kCount - 1, so a language added there appears without
              // a change here. The tag, not the index, is sent to the command.
              for (int i = 0; i < i18n::Language::kCount; ++i) {
                const i18n::Language l = i18n::Language::from_index(i);
                if (list.selectable(l == current, l.native_name()).clicked)
                  app.run_or_alert("app.language.set", Json{{"language", l.tag()}}.dump());
              }
            },
            120);
      },
      2);
}

}  // namespace cellwright_ui::ribbon
