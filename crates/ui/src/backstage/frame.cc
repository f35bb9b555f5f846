// The File view's frame: the page set, the navigation column, the page area, Escape, and the
// detaching of the state while it draws.

#include <algorithm>
#include <utility>

#include "cellwright_ui/app.h"
#include "cellwright_ui/backstage.h"
#include "cellwright_ui/icons.h"
#include "cellwright_ui/theme.h"
#include "plv_base/ascii.h"

namespace cellwright_ui::backstage {

namespace {

// One row per page. `name` is the text that parse_page accepts and page_name returns, while
// `label` is the English text handed to translation.
struct PageRow {
  Page page;
  std::string_view name, label;
  int icon;
};
constexpr PageRow kPages[] = {{Page::Home, "home", "Home", icon::kHome},
                              {Page::New, "new", "New", icon::kNew},
                              {Page::Open, "open", "Open", icon::kOpen},
                              {Page::Info, "info", "Info", icon::kInfo},
                              {Page::SaveAs, "saveAs", "Save As", icon::kSave},
                              {Page::Print, "print", "Print", icon::kPrint},
                              {Page::Export, "export", "Export", icon::kShare},
                              {Page::Options, "options", "Options", icon::kSettings}};

// A page without a row falls back to the first one, Home, so callers get a valid reference in
// every case. The table is static, so the reference and the views in it stay valid.
const PageRow& row_of(Page p) {
  for (const auto& r : kPages)
    if (r.page == p) return r;
  return kPages[0];
}

constexpr float kNavWidth = 196;
constexpr float kContentWidth = 760;

// Passes each page just what it needs. Pages report a wish to switch or leave through `req` and do
// not alter the view themselves; Print can ask for closing alone, as it receives that one flag.
void draw_page(SheetApp& app, tk::Ui& ui, Backstage& b, Requests& req) {
  switch (b.page) {
    case Page::Home:
      home(app, ui, b, req);
      break;
    case Page::New:
      new_tiles(app, ui, req);
      break;
    case Page::Open:
      open_page(app, ui, b, req);
      break;
    case Page::Info:
      info(app, ui, b);
      break;
    case Page::SaveAs:
      save_as(app, ui, b, req);
      break;
    case Page::Print:
      print(app, ui, b, req.close);
      break;
    case Page::Export:
      export_page(app, ui, req);
      break;
    case Page::Options:
      options(app, ui);
      break;
  }
}

// Draws the column and records clicks in `req`. `b` is const here: show applies the requests after
// the page area is drawn too, so the highlighted item and the visible page agree within a frame.
void navigation(SheetApp& app, tk::Ui& ui, const Backstage& b, Requests& req, tk::Color fg,
                tk::Color sel) {
  const i18n::Language lang = app.ui_state.language;
  ui.vertical(
      [&](tk::Ui& col) {
        auto item = [&](Page p) {
          const PageRow& r = row_of(p);
          if (nav_item(col, r.icon, lang.tr(r.label), b.page == p, fg, sel).clicked) req.page = p;
        };
        if (nav_item(col, icon::kBack, lang.tr("Back"), false, fg, sel).clicked) req.close = true;
        col.space(10);
        for (Page p : {Page::Home, Page::New, Page::Open}) item(p);
        nav_separator(col, fg);
        item(Page::Info);
        if (nav_item(col, icon::kSave, lang.tr("Save"), false, fg, sel).clicked) save(app, req);
        for (Page p : {Page::SaveAs, Page::Print, Page::Export}) item(p);
        if (nav_item(col, icon::kClose, lang.tr("Close"), false, fg, sel).clicked) {
          // The open cell edit has to be committed before the workbook closes. If the commit is
          // refused, neither the workbook nor the File view is closed.
          if (app.commit_edit(0, 0, false, false)) {
            app.run_or_alert("file.close", "{}");
            req.close = true;
          }
        }
      },
      0);
  // Options sits at the bottom edge of the column, whatever the column's height.
  const tk::Rect whole = ui.max_rect();
  // The strip is 38 high, the same as the height that nav_item allocates; change the two together.
  ui.child_at({whole.left, whole.bottom - 38, whole.right, whole.bottom}, [&](tk::Ui& bottom) {
    const PageRow& r = row_of(Page::Options);
    if (nav_item(bottom, r.icon, lang.tr(r.label), b.page == Page::Options, fg, sel).clicked)
      req.page = Page::Options;
  });
}

}  // namespace

// Compares with the names, not the labels, ignoring case and surrounding white space. " SAVEAS "
// gives Page::SaveAs, but "Save As" with its inner space gives no page.
std::optional<Page> parse_page(std::string_view text) {
  text = plv_base::ascii::trim_c_space(text);
  for (const auto& r : kPages)
    if (plv_base::ascii::iequal(r.name, text)) return r.page;
  return std::nullopt;
}

std::string_view page_name(Page p) { return row_of(p).name; }
std::string_view page_label(Page p) { return row_of(p).label; }
int page_icon(Page p) { return row_of(p).icon; }

// Draws one row and returns its response; acting on the click is left to the caller. The key is
// built from the label, so two items in the column need different labels.
tk::Response nav_item(tk::Ui& ui, int icon, std::string_view label, bool selected, tk::Color fg,
                      tk::Color selection) {
  tk::Response r = ui.allocate({kNavWidth, 38}, tk::Sense::Click, std::string("nav#") += label);
  ui.describe(r, tk::AccessNode::Role::Button, label);
  tk::Painter p = ui.painter();
  // Selection is tested before hover, so the current page keeps its full highlight and its 4-wide
  // edge bar under the pointer.
  if (selected) {
    p.fill_rect(r.rect, 0, selection);
    p.fill_rect({r.rect.left, r.rect.top, r.rect.left + 4, r.rect.bottom}, 0, fg);
  } else if (r.hovered) {
    p.fill_rect(r.rect, 0, selection.scaled(0.55f));
  }
  const float cy = r.rect.center().y, cx = r.rect.left + 30;
  icons::paint(p, {cx - 8.5f, cy - 8.5f, cx + 8.5f, cy + 8.5f}, icon, fg);
  p.text({r.rect.left + 50, cy}, tk::Align::LeftCenter, label, tk::Font{"ui", 14}, fg);
  return r;
}

void nav_separator(tk::Ui& ui, tk::Color fg) {
  tk::Response r = ui.allocate({kNavWidth, 17}, tk::Sense::Hover, "nav#separator");
  const float y = r.rect.center().y;
  ui.painter().line({r.rect.left + 20, y}, {r.rect.right - 20, y}, 1, fg.scaled(0.35f));
}

// Commits the cell edit first, so that the saved workbook includes it, and stops if the commit is
// refused. A workbook without a path goes to the Save As page and the File view stays open; with a
// path the save command runs and the view is asked to close.
void save(SheetApp& app, Requests& req) {
  if (!app.commit_edit(0, 0, false, false)) return;
  const auto* doc = app.active_doc();
  if (!doc || !doc->path) {
    req.page = Page::SaveAs;
    return;
  }
  app.run_or_alert("file.save", "{}");
  req.close = true;
}

void show(SheetApp& app, tk::Context& ctx) {
  if (!app.backstage) return;
  // The state is moved into a local for the whole frame, leaving app.backstage empty. The drawing
  // code can then run commands on `app` while `b` stays alive, and a view state stored in
  // app.backstage meanwhile can be told apart at the end.
  Backstage b = std::move(*app.backstage);
  app.backstage.reset();
  const theme::Tokens t = theme::Tokens::get(ctx);
  const tk::Color fill = t.is_dark ? t.accent_soft : t.accent;
  const tk::Color fg = t.is_dark ? t.text : tk::Color::rgb(255, 255, 255);
  const tk::Color sel = t.is_dark ? tk::Color{30, 30, 30, 30} : tk::Color{0, 0, 0, 46};
  Requests req;

  tk::PanelFrame nav_frame = tk::PanelFrame::none(fill);
  nav_frame.margin_top = nav_frame.margin_bottom = 10;
  ctx.panel({tk::PanelSide::Left, "backstage_nav", false, false, kNavWidth, kNavWidth, kNavWidth,
             std::nullopt, nav_frame},
            [&](tk::Ui& ui) { navigation(app, ui, b, req, fg, sel); });

  ctx.central_panel(tk::PanelFrame::none(t.surface), [&](tk::Ui& ui) {
    ui.scroll_area("backstage_page", 0, false, [&](tk::Ui& inner) {
      const tk::Rect area = inner.max_rect();
      const float left = area.left + 44, top = area.top + 26;
      // Keeps the column at most 760 wide with a gap of 32 on the right, and never narrower than
      // zero. With area.left 0, a right edge of 1000 gives 44 to 804, one of 600 gives 44 to 568,
      // and one of 50 gives 44 to 44.
      const float right = std::max(left, std::min(left + kContentWidth, area.right - 32));
      // Set by the callback below to the cursor's position after the page is drawn, then used for
      // the scroll extent.
      float end = top;
      inner.child_at({left, top, right, area.bottom}, [&](tk::Ui& page) {
        const i18n::Language lang = app.ui_state.language;
        page.label(lang.tr(page_label(b.page)), t.text, tk::Font{"ui", 28});
        page.space(18);
        draw_page(app, page, b, req);
        end = page.cursor().y;
      });
      // The frame's extent tells the scroll area how tall the page is.
      inner.allocate({area.width(), end - area.top + 32}, tk::Sense::Hover, "backstage_extent");
    });
  });

  // Escape leaves the File view, unless a field, a dialog, a message or a pop-up takes it.
  if (!ctx.text_field_focused() && !app.dialog && !app.message && !ctx.any_popup_open() &&
      ctx.consume_key(tk::Key::Escape))
    req.close = true;
  // Requests take effect here, after all drawing. Closing wins over a page change, and it also
  // discards a state stored during the frame. Without closing, such a newer state is kept and `b`
  // is dropped; otherwise `b` goes back for the next frame.
  if (req.page) b.page = *req.page;
  if (req.close) {
    app.backstage.reset();
  } else if (!app.backstage) {
    app.backstage = std::move(b);
  }
}

}  // namespace cellwright_ui::backstage
