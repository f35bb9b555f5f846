// Format Cells values: a partial style record merged into each cell's own style.
#include "cellwright_core/json.h"
#include "cellwright_model/style_json.h"
#include "cmd/format/format.h"

namespace cellwright_engine::cmd::format {

// Applies a partial JSON style to each target cell. format_cells first tries the patch on the
// active cell's style, then lets restyle run patched_style on each distinct old style.
// patched_style writes the style as JSON, merges the patch with merge_json and reads the result
// back.
Json merge_json(Json base, const Json& patch) {
  // Only two objects merge; anything else in the patch, arrays and null included, replaces the old
  // value whole. {"a":{"x":1,"y":2}} patched with {"a":{"y":3}} keeps x.
  if (!base.is_object() || !patch.is_object()) return patch;
  for (auto it = patch.begin(); it != patch.end(); ++it) {
    Json old;
    auto found = base.find(it.key());
    if (found != base.end()) {
      old = std::move(*found);
      base.erase(found);
    }
    base[it.key()] = merge_json(std::move(old), it.value());
  }
  return base;
}

std::variant<Style, std::string> patched_style(const Style& style, const Json& patch) {
  std::string text;
  cellwright_core::json::Writer w(text);
  cellwright_model::style::write(w, style);
  Json merged = merge_json(Json::parse(text), patch);
  const std::string back = dump(merged);
  cellwright_core::json::Reader r(back);
  Style out;
  // The reader must also reach a proper end of the text. `out` is returned only if both checks
  // pass.
  if (!cellwright_model::style::read(r, out) || !r.finish()) return r.error().message;
  return out;
}

Result format_cells(Session& session, const Json& params) {
  // Without a `style` the command only asks for the dialog to open and changes no cell.
  if (!params.is_object() || !params.contains("style")) {
    session.ui_requests.push_back(
        UiRequest{UiRequest::Kind::Dialog, "formatCells", std::string("{}")});
    return Json();
  }
  const Json& patch = params["style"];
  auto st = active_style(session);
  if (auto* e = std::get_if<EngineError>(&st)) return *e;
  // The values must fit a style before anything is touched.
  auto checked = patched_style(std::get<Style>(st), patch);
  if (auto* m = std::get_if<std::string>(&checked)) return bad("home.formatCells", std::move(*m));
  return restyle(session, params, [&patch](Style& s) {
    auto p = patched_style(s, patch);
    // A style that cannot take the patch is left as it was, without failing the command.
    if (auto* ok = std::get_if<Style>(&p)) s = std::move(*ok);
  });
}

}  // namespace cellwright_engine::cmd::format
