// The task pane host at the right edge of the window.

#include <algorithm>

#include "cellwright_ui/app.h"
#include "cellwright_ui/panes.h"
#include "cellwright_ui/theme.h"
#include "cellwright_ui/widgets.h"

namespace cellwright_ui::panes {

namespace {

// Chooses the one task pane to show, draws its frame, title and close button, and calls the
// matching body from a fixed table. The Comments pane is held as a flag in the session while the
// others are held as an id in the app, so the two are reconciled before anything is drawn.
struct PaneKind {
  std::string_view id;
  std::string_view title;
  void (*body)(SheetApp&, tk::Ui&);
};

constexpr PaneKind kPanes[] = {{"watch", "Watch Window", watch},
                               {"comments", "Comments", comments},
                               {"selection", "Selection", selection},
                               {"formatChart", "Format Chart Area", format_chart}};

}  // namespace

void show(SheetApp& app, tk::Context& ctx) {
  // A request for Comments by id is turned into the session flag and the id is cleared. If another
  // pane is asked for while the flag is on, the flag is switched off, so the newly asked pane
  // wins.
  if (app.task_pane == "comments") {
    app.task_pane.reset();
    app.run_or_alert("review.showComments", R"({"on":true})");
  } else if (app.task_pane && app.session().show_comments) {
    app.run_or_alert("review.showComments", R"({"on":false})");
  }
  std::string shown;
  if (app.task_pane) {
    shown = *app.task_pane;
  } else if (app.session().show_comments) {
    shown = "comments";
  } else {
    return;
  }
  // An id missing from the table leaves this null: the panel still opens, with no title or body,
  // and can be closed.
  const PaneKind* kind = nullptr;
  for (const auto& k : kPanes) {
    if (k.id == shown) kind = &k;
  }
  const theme::Tokens t = theme::Tokens::get(ctx);
  // The panel may grow to half the free width but its limit never falls below 300: 1000 free
  // allows 500, while 400 still allows 300.
  const float avail = ctx.available_rect().width();
  tk::PanelOptions o{tk::PanelSide::Right,
                     "task_pane",
                     true,
                     true,
                     300,
                     96,
                     std::max(avail / 2, 300.f),
                     std::nullopt,
                     tk::PanelFrame::uniform(t.surface, 10)};
  bool close = false;
  ctx.panel(o, [&](tk::Ui& ui) {
    ui.horizontal(
        [&](tk::Ui& row) {
          row.label(kind ? kind->title : std::string_view(), t.text, tk::Font{"ui-bold", 15});
          row.right_to_left([&](tk::Ui& rtl) {
            close = widgets::icon_button(rtl, 49, t.text_muted, "Close", 22, 22).clicked;
          });
        },
        false, -1, true);
    ui.separator();
    ui.scroll_area("task_pane_body", 0, false, [&](tk::Ui& body) {
      if (kind) kind->body(app, body);
    });
  });
  // Acted on after the panel is finished, so the body is not closed halfway through its drawing.
  // Comments needs the flag cleared as well, or it would be back on the next frame.
  if (close) {
    if (shown == "comments") app.run_or_alert("review.showComments", R"({"on":false})");
    app.task_pane.reset();
  }
}

}  // namespace cellwright_ui::panes
