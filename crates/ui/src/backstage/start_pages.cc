// The pages that start work: New (a blank and three sample workbooks), Open (the chooser and
// every recent file) and Home (the tiles with the eight newest files).

#include "app/json_util.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/backstage.h"

namespace cellwright_ui::backstage {

namespace {
constexpr std::size_t kHomeRecent = 8;
}  // namespace

void new_tiles(SheetApp& app, tk::Ui& ui, Requests& req) {
  const i18n::Language lang = app.ui_state.language;
  ui.horizontal(
      [&](tk::Ui& row) {
        if (tile(row, lang.tr("Blank workbook"), 0, 0).clicked) {
          app.run_or_alert("file.new", "{}");
          req.close = true;
        }
        int index = 0;
        for (const Sample& s : kSamples) {
          // 18 across with the row's spacing of 14, which is also the spacing down.
          row.space(4);
          if (tile(row, s.label, 1, index++).clicked) {
            app.run_or_alert("file.new", json_util::Json{{"sample", s.key}}.dump());
            req.close = true;
          }
        }
      },
      true, 14);
}

void home(SheetApp& app, tk::Ui& ui, Backstage& b, Requests& req) {
  const i18n::Language lang = app.ui_state.language;
  section(ui, lang, "New");
  new_tiles(app, ui, req);
  ui.space(22);
  section(ui, lang, "Recent");
  recent_list(app, ui, b, req, kHomeRecent);
  if (app.ui_state.recent.size() > kHomeRecent) {
    ui.space(6);
    if (ui.link(lang.tr("More workbooks")).clicked) req.page = Page::Open;
  }
}

void open_page(SheetApp& app, tk::Ui& ui, Backstage& b, Requests& req) {
  const i18n::Language lang = app.ui_state.language;
  if (square_button(ui, icon::kOpen, lang.tr("Browse…")).clicked) {
    // Whether a document is active, and which: a change means a file was opened.
    const auto identity = [&] {
      const auto* doc = app.active_doc();
      return std::pair<bool, std::uint64_t>(doc != nullptr, doc ? doc->uid : 0);
    };
    const auto before = identity();
    app.open_dialog("open", "{}");
    if (identity() != before) req.close = true;
  }
  ui.space(22);
  section(ui, lang, "Recent");
  recent_list(app, ui, b, req, static_cast<std::size_t>(-1));
}

}  // namespace cellwright_ui::backstage
