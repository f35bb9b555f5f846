// The File view's Print page: the printer panel, the Print button, scope and fit, and a paged
// preview computed once per change of what it shows.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "app/json_util.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/backstage.h"
#include "cellwright_ui/theme.h"

namespace cellwright_ui::backstage {

namespace {

// Draws the Print page in two columns, controls on the left and a scaled page preview on the
// right. On each call print() first brings the cached page list up to date, then draws the
// controls, then the preview, so a changed scope or fit is noticed by the key check on the next
// call. Two caches live in Backstage: the page descriptions, keyed by document, revision, scope
// and fit, and the drawn shapes of the one page on view. The same parameter string feeds the page
// list, the drawn page and the print job, which keeps them in agreement.
double dimension(const nlohmann::json& page, const char* key, double fallback) {
  if (!page.is_object() || !page.contains(key) || !page[key].is_number()) return fallback;
  const double v = page[key].get<double>();
  return std::isfinite(v) && v > 1 ? v : fallback;
}

std::string text_of(const nlohmann::json& page, const char* key) {
  return page.is_object() && page.contains(key) && page[key].is_string()
             ? page[key].get<std::string>()
             : std::string();
}

std::string preview_params(const Backstage& b) {
  json_util::Json p{{"sheets", b.entire_workbook ? "all" : "active"}};
  if (b.fit_to_page) p["fitToPage"] = true;
  return p.dump();
}

// Needs an active document, because it reads doc without a check; print() returns early when there
// is none. A new uid, revision, scope or fit makes the key differ and the list is rebuilt,
// otherwise the call costs one comparison.
void refresh_preview(SheetApp& app, Backstage& b) {
  const auto* doc = app.active_doc();
  const PreviewKey key{doc->uid, doc->revision, b.entire_workbook, b.fit_to_page};
  if (b.preview_key == key) return;
  // Stored before the command runs, so a failing command is not repeated every frame. The list
  // then stays empty and preview() shows its "Nothing to print." line until the key changes.
  b.preview_key = key;
  b.preview_pages.clear();
  auto r = app.session().run("file.printPreview", preview_params(b));
  if (auto* j = std::get_if<cellwright_engine::JsonText>(&r)) {
    const auto v = json_util::parse_or_null(j->text);
    if (v.is_object() && v.contains("pageList") && v["pageList"].is_array())
      for (const auto& page : v["pageList"]) b.preview_pages.push_back(page.dump());
  }
}

void preview(SheetApp& app, tk::Ui& ui, Backstage& b) {
  const i18n::Language lang = app.ui_state.language;
  const theme::Tokens t = theme::Tokens::get(ui.ctx());
  if (b.preview_pages.empty()) {
    dim(ui, lang.tr("Nothing to print."));
    return;
  }
  const std::size_t last = b.preview_pages.size() - 1;
  // The list can shrink under the reader: on page index 4 of five, an edit that leaves two pages
  // moves the index to 1. The empty case has already returned, so last cannot wrap around.
  b.preview_page = std::min(b.preview_page, last);
  const std::string& page_json = b.preview_pages[b.preview_page];
  // Exceptions are turned off here: malformed text gives a discarded value, which is not an
  // object, so dimension() and text_of() return their fallbacks.
  const auto page = nlohmann::json::parse(page_json, nullptr, false);
  const double w = dimension(page, "width", 612), h = dimension(page, "height", 792);
  // The smaller ratio keeps the page's proportions inside 440 by 520. For the fallback size, 520 /
  // 792 is about 0.657 and 440 / 612 about 0.719, so the height decides and the page is drawn
  // about 402 by 520.
  const double s = std::min(520 / h, 440 / w);
  tk::Response r = ui.allocate({static_cast<float>(w * s), static_cast<float>(h * s)},
                               tk::Sense::Hover, "print_preview_page");
  tk::Painter p = ui.painter();
  p.fill_rect({r.rect.left + 2, r.rect.top + 3, r.rect.right + 2, r.rect.bottom + 3}, 2, t.shadow);
  p.fill_rect(r.rect, 2, t.sheet);
  p.stroke_rect(r.rect, 2, 1, t.border);
  PrintedPage& shown = b.printed;
  // The kept shapes are in window coordinates, so a moved or resized rectangle makes them stale
  // just as a new key or page index does. draw_printed_page() records the rectangle and index
  // itself, but the key must be set here. A failed draw is remembered too, and paint_page() below
  // stands in without a new attempt each frame.
  if (shown.key != b.preview_key || shown.index != b.preview_page || shown.rect != r.rect) {
    draw_printed_page(app, ui.ctx(), preview_params(b), b.preview_page, r.rect, w, shown);
    shown.key = b.preview_key;
  }
  if (shown.drawn) {
    tk::Painter page = p.with_clip(r.rect);
    for (const tk::Shape& s : shown.shapes) page.draw(s);
  } else {
    paint_page(p, r.rect, page_json, *app.active_doc()->workbook, t, w);
  }
  ui.space(4);
  dim(ui, text_of(page, "sheet") + " · " + text_of(page, "range"));
  ui.space(8);
  ui.horizontal([&](tk::Ui& row) {
    const std::string n = std::to_string(b.preview_page + 1);
    const std::string of = std::to_string(b.preview_pages.size());
    std::string caption(lang.tr("Page {page} of {pages}"));
    // The placeholders are looked up separately, so a translation may put them in either order or
    // drop one. The closing brace keeps "{page}" from matching inside "{pages}".
    if (auto at = caption.find("{page}"); at != std::string::npos) caption.replace(at, 6, n);
    if (auto at = caption.find("{pages}"); at != std::string::npos) caption.replace(at, 7, of);
    tk::Response prev = row.button("◀");
    row.tooltip(prev, lang.tr("Previous page"));
    row.describe(prev, tk::AccessNode::Role::Button, lang.tr("Previous page"));
    // The caption was built above, so the new number appears with the next frame. At the first
    // page the click is ignored.
    if (prev.clicked && b.preview_page > 0) --b.preview_page;
    row.label(caption);
    tk::Response next = row.button("▶");
    row.tooltip(next, lang.tr("Next page"));
    row.describe(next, tk::AccessNode::Role::Button, lang.tr("Next page"));
    if (next.clicked && b.preview_page < last) ++b.preview_page;
  });
}

}  // namespace

void print(SheetApp& app, tk::Ui& ui, Backstage& b, bool& close) {
  const i18n::Language lang = app.ui_state.language;
  if (!app.active_doc()) {
    dim(ui, lang.tr("No workbook is open."));
    return;
  }
  refresh_preview(app, b);
  ui.horizontal([&](tk::Ui& row) {
    row.vertical([&](tk::Ui& left) {
      left.set_min_width(250);
      left.allocate({250, 0}, tk::Sense::Hover, "print_left_width");
      if (app.services.discover_printers)
        printing::show(app.print, left, app.services.discover_printers, lang);
      // Where the host takes no print jobs the button stays enabled whatever the printer panel
      // says; otherwise the panel's choice has to be ready.
      const bool enabled = !app.services.submit_print_job || app.print.ready();
      // The order matters: the pending cell edit is committed only on a click, and a refused edit
      // stops the print.
      if (square_button(left, icon::kPrint, lang.tr("Print"), enabled).clicked &&
          app.commit_edit(0, 0, false, false)) {
        app.print_now(preview_params(b));
        if (!app.services.submit_print_job) close = true;
      }
      left.space(16);
      const std::string_view scope =
          b.entire_workbook ? "Print Entire Workbook" : "Print Active Sheets";
      left.combo(
          "backstage_print_scope", lang.tr(scope),
          [&](tk::Ui& list) {
            for (bool entire : {false, true}) {
              const std::string_view label =
                  entire ? "Print Entire Workbook" : "Print Active Sheets";
              if (list.selectable(b.entire_workbook == entire, lang.tr(label)).clicked) {
                b.entire_workbook = entire;
                // A page index from the old scope means nothing in the new one, so the preview
                // starts again at the first page.
                b.preview_page = 0;
              }
            }
          },
          230);
      left.space(8);
      if (left.checkbox(&b.fit_to_page, lang.tr("Fit Sheet on One Page")).changed)
        b.preview_page = 0;
      left.space(8);
      if (left.link(lang.tr("Page Setup…")).clicked) app.open_dialog("pageSetup", "{}");
    });
    row.space(24);
    row.vertical([&](tk::Ui& right) { preview(app, right, b); });
  });
}

}  // namespace cellwright_ui::backstage
