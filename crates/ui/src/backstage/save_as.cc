// Save As and Export: saving under a new name, and writing the workbook as PDF, CSV or a web
// page through the host's save chooser or, on hosts that only take downloads, its byte sink.

#include <filesystem>
#include <system_error>

#include "app/json_util.h"
#include "cellwright_engine/io/files.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/backstage.h"
#include "cellwright_ui/theme.h"
#include "plv_base/utf8.h"

namespace cellwright_ui::backstage {

namespace {

// Saves a workbook under a new name or exports a copy as PDF, CSV or HTML. A page calls
// export_as(), which commits the cell being edited and then takes one of two routes: a path from
// the host's chooser goes through export_to(), and without a chooser the bytes go to the host's
// sink. If swapping the extension lands on another existing file, export_to() parks the request in
// app.overwrite and returns false, and overwrite_prompt() finishes or drops it in a later frame. A
// true result means the export is done and the File view may close. A type without an export
// command, such as "xlsx", gives nullopt here.
std::optional<std::string_view> export_command(std::string_view type) {
  if (type == "pdf") return "file.exportPdf";
  if (type == "csv") return "file.exportCsv";
  if (type == "html") return "file.exportHtml";
  return std::nullopt;
}

// An unknown key shows the first save type's label, so the combo box is never blank.
std::string_view label_of(std::string_view key) {
  for (const auto& t : kSaveTypes)
    if (t.key == key) return t.label;
  return kSaveTypes[0].label;
}

void fail(SheetApp& app, std::string_view error) {
  app.message = std::make_pair(std::string(kAppTitle), clean_error(error));
}

// Runs an export; false (with the message shown) when it failed.
bool run_export(SheetApp& app, std::string_view command, const std::string& params) {
  auto r = app.run(command, params);
  if (auto* e = std::get_if<std::string>(&r)) {
    fail(app, *e);
    return false;
  }
  return true;
}

}  // namespace

// Suggests a name without its last extension: "Report.xlsx" gives "Report". With no document, an
// empty stem or invalid UTF-8 it falls back to "Book1".
std::string base_name(const SheetApp& app) {
  const auto* doc = app.active_doc();
  if (!doc) return "Book1";
  const std::string stem = std::filesystem::path(doc->display_title()).stem().string();
  return stem.empty() || !plv_base::utf8::valid(stem) ? "Book1" : stem;
}

// Choosing "sales.txt" for type "csv" gives "sales.csv", and ask is set if that file exists. A
// path that already ends in ".csv" comes back unchanged and is not asked about twice.
ExportTarget export_target(const std::string& chosen, std::string_view type) {
  std::filesystem::path p(chosen);
  p.replace_extension(std::string(type));
  ExportTarget t{p.string(), false};
  // The chooser confirmed the name it showed, not the one with the swapped extension.
  std::error_code ec;
  // The error_code overload does not throw; a check that fails counts as no file, so no question
  // is asked.
  t.ask = t.path != chosen && std::filesystem::exists(p, ec);
  return t;
}

bool export_to(SheetApp& app, std::string_view type, const std::string& chosen, bool close_after) {
  const auto command = export_command(type);
  if (!command) return false;
  const ExportTarget target = export_target(chosen, type);
  const std::string params = json_util::Json{{"path", target.path}}.dump();
  if (target.ask) {
    // False here means "not yet", not failure: the command, its parameters and the wish to close
    // are kept so that the prompt can complete the export without the caller.
    app.overwrite = Overwrite{std::string(*command), target.path, params, close_after};
    return false;
  }
  return run_export(app, *command, params);
}

bool export_as(SheetApp& app, std::string_view type) {
  // Comes before everything else so that the exported copy holds what was just typed; a refused
  // edit cancels the export.
  if (!app.commit_edit(0, 0, false, false)) return false;
  const auto command = export_command(type);
  if (!command) return false;
  const std::string suggested = base_name(app) + "." + std::string(type);
  if (app.services.pick_save_path) {
    const auto chosen = app.services.pick_save_path(suggested);
    // The chooser was cancelled, so nothing is reported and the File view stays open.
    if (!chosen) return false;
    return export_to(app, type, *chosen, true);
  }
  if (!app.services.save_bytes) {
    app.message = std::make_pair(std::string(kAppTitle),
                                 "Exporting needs a file picker, which this window doesn't have.");
    return false;
  }
  if (type == "pdf") {
    // Without a path the shell hands the PDF to the byte sink itself.
    auto r = app.run("file.exportPdf", "{}");
    if (auto* e = std::get_if<std::string>(&r)) {
      fail(app, *e);
      return false;
    }
    return true;
  }
  app.store_view_state();
  // Only "csv" and "html" get this far: "pdf" returned above and other types have no export
  // command. The reply is JSON with the file's bytes as base64 and, optionally, its name.
  auto r = app.session().run("file.saveBytes", json_util::Json{{"format", type}}.dump());
  if (auto* e = std::get_if<std::string>(&r)) {
    fail(app, *e);
    return false;
  }
  const auto v = json_util::parse_or_null(std::get<cellwright_engine::JsonText>(r).text);
  const auto b64 = json_util::text_at(v, "base64");
  if (!b64) return false;
  auto bytes = cellwright_engine::io::base64_decode(*b64);
  if (!bytes) return false;
  // The name in the reply takes precedence; the suggested one, such as "Book1.csv", fills in when
  // it is absent.
  app.services.save_bytes(json_util::text_at(v, "name").value_or(suggested), std::move(*bytes));
  return true;
}

void save_as(SheetApp& app, tk::Ui& ui, Backstage& b, Requests& req) {
  const i18n::Language lang = app.ui_state.language;
  dim(ui, lang.tr("Save the workbook under another name or in another folder."));
  ui.space(14);
  ui.horizontal([&](tk::Ui& row) {
    row.label(lang.tr("Save as type"));
    row.combo(
        "backstage_save_type", lang.tr(label_of(b.save_type)),
        [&](tk::Ui& list) {
          for (const auto& t : kSaveTypes)
            if (list.selectable(t.key == b.save_type, lang.tr(t.label)).clicked)
              b.save_type = t.key;
        },
        280);
  });
  ui.space(14);
  std::string label(lang.tr("Browse…"));
  // With no chooser but a byte sink there is no folder to browse, so the button names the download
  // and its type, for example "Download (.csv)".
  if (!app.services.pick_save_path && app.services.save_bytes)
    label = std::string(lang.tr("Download")) + " (." + std::string(b.save_type) + ")";
  if (square_button(ui, icon::kOpen, label).clicked && app.commit_edit(0, 0, false, false)) {
    if (b.save_type == "xlsx") {
      // The state compared around the Save As dialog, whose call gives no result here. A new
      // document saved for the first time gains a path, and a save that clears the modified flag
      // shows up too; a cancelled dialog leaves all three fields equal.
      struct Seen {
        bool doc = false;
        std::optional<std::string> path;
        bool modified = false;
        bool operator==(const Seen&) const = default;
      };
      // Called once before and once after the dialog, and it fetches the active document each time
      // instead of keeping a pointer across the call.
      const auto seen = [&] {
        const auto* d = app.active_doc();
        if (!d) return Seen{};
        return Seen{true, d->path ? std::optional(d->path->string()) : std::nullopt, d->modified()};
      };
      const Seen before = seen();
      app.open_dialog("saveAs", "{}");
      // Without a chooser the comparison is not relied on, and the File view closes in either
      // case.
      if (seen() != before || !app.services.pick_save_path) req.close = true;
    } else if (export_as(app, b.save_type)) {
      req.close = true;
    }
  }
  ui.space(18);
  dim(ui, lang.tr("A CSV file, web page or PDF is a copy: the workbook keeps its own file."));
}

void export_page(SheetApp& app, tk::Ui& ui, Requests& req) {
  const i18n::Language lang = app.ui_state.language;
  // The export runs only for the row that was clicked, and the view closes only when it succeeds
  // at once; one parked for the overwrite question is closed by the prompt instead.
  auto row = [&](int icon, std::string_view title, std::string_view sub, std::string_view type) {
    if (action_row(ui, icon, lang.tr(title), lang.tr(sub)).clicked && export_as(app, type))
      req.close = true;
  };
  row(icon::kPdf, "Create PDF", "Save the sheet as a PDF document that keeps its page layout.",
      "pdf");
  ui.space(14);
  section(ui, lang, "Change File Type");
  row(icon::kCsv, "CSV (Comma delimited)", "Save the active sheet as comma-separated text.", "csv");
  row(icon::kLink, "Web Page (.html)", "Save the workbook as a web page.", "html");
}

void overwrite_prompt(SheetApp& app, tk::Context& ctx) {
  // Waits while a message is showing, so the two are not on screen together; the parked request
  // stays as it is.
  if (!app.overwrite || app.message) return;
  // A copy, because app.overwrite is reset before the command and path are last used.
  const Overwrite o = *app.overwrite;
  const i18n::Language lang = app.ui_state.language;
  // Escape is consumed, so it answers this prompt and nothing behind it.
  bool replace = false, cancel = ctx.consume_key(tk::Key::Escape);
  ctx.modal("overwrite_prompt", tk::Color::straight(0, 0, 0, 100), 420, [&](tk::Ui& ui) {
    ui.strong(lang.tr("Replace the existing file?"));
    ui.label(o.path, {}, {}, true);
    ui.label(lang.tr("A file of this name already exists in that folder."), {}, {}, true);
    ui.space(8);
    ui.right_to_left([&](tk::Ui& rtl) {
      if (rtl.button(lang.tr("Cancel"), std::nullopt, tk::Vec2{76, 24}).clicked) cancel = true;
      if (rtl.button(lang.tr("Replace"), std::nullopt, tk::Vec2{76, 24}).clicked) replace = true;
    });
  });
  // Until there is an answer the request stays parked and the prompt is drawn again in the next
  // frame.
  if (!replace && !cancel) return;
  // Cleared before the export runs, so a failure shows its message without the question coming
  // back afterwards.
  app.overwrite.reset();
  // A failed export leaves the File view open, and so does a request that did not ask for closing.
  if (replace && run_export(app, o.command, o.params) && o.close_file_view) app.backstage.reset();
}

}  // namespace cellwright_ui::backstage
