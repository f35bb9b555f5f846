// Windows and views: custom views kept in the workbook, the split button, a second window,
// hiding and listing the open documents, and the ruler option.

#include "cmd/extra/extra.h"
#include "cmd/frame.h"

namespace cellwright_engine::cmd::extra {

namespace {

// Saves and restores named views and manages which open document is active or hidden. A view is a
// JSON object with sheet, selection, zoom and freeze, held in a map that custom_views writes
// inside a transaction and show_view replays through the general commands. The window commands
// share session.active and session.hidden_windows, which both hold positions in session.documents,
// so they stay meaningful only while those positions do.
constexpr std::string_view kViews = "_cw_custom_views";

std::optional<std::uint32_t> small_index(const Json& v) {
  // The range is checked at 64 bits before narrowing, since a cast alone would turn 4294967296
  // into row or column 0.
  if (!v.is_number_unsigned() || v.get<std::uint64_t>() > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<std::uint32_t>(v.get<std::uint64_t>());
}

// The sheet comes first because the later steps act on the active sheet. The first error ends the
// replay, and the steps already done are not rolled back here. A key that is missing or of the
// wrong type is skipped, except for freeze, where any present value is applied.
Result show_view(Session& session, const Json& view) {
  if (const Json* sheet = member(view, "sheet"); sheet && sheet->is_number_unsigned()) {
    auto r = execute(session, "sheet.activate", Json{{"sheet", *sheet}});
    if (auto* e = error_of(r)) return *e;
  }
  if (auto sel = str_param(view, "selection")) {
    auto r = execute(session, "selection.set", Json{{"range", std::string(*sel)}});
    if (auto* e = error_of(r)) return *e;
  }
  if (const Json* zoom = member(view, "zoom"); zoom && zoom->is_number_unsigned()) {
    auto r = execute(session, "view.zoom", Json{{"percent", *zoom}});
    if (auto* e = error_of(r)) return *e;
  }
  if (const Json* freeze = member(view, "freeze")) {
    // An empty position clears the freeze. The null saved for an unfrozen sheet ends up here, so
    // showing that view also removes panes frozen since.
    std::optional<cellwright_core::addr::CellRef> at;
    if (freeze->is_array() && freeze->size() >= 2) {
      const auto a = small_index((*freeze)[0]), b = small_index((*freeze)[1]);
      if (a && b) at = cellwright_core::addr::CellRef(*a, *b);
    }
    auto r = transact(session, [&](Ctx& ctx) -> Result {
      auto sh = ctx.sheet_mut(ctx.workbook.active_sheet);
      if (auto* e = error_of(sh)) return *e;
      std::get<Sheet*>(sh)->freeze = at;
      return Json();
    });
    if (auto* e = error_of(r)) return *e;
  }
  return Json();
}

}  // namespace

// At most one action runs, in the order save, show, delete; with none of them the call just lists
// the views. Each path without an error answers with the stored map.
Result custom_views(Session& session, const Json& params) {
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  Json views = stash_map(*doc->workbook, kViews);
  if (auto save = str_param(params, "save")) {
    const Workbook& wb = *doc->workbook;
    const auto* sheet = wb.sheet(wb.active_sheet);
    if (sheet == nullptr) return EngineError::no_workbook();
    Json freeze = nullptr;
    if (sheet->freeze) freeze = Json::array({sheet->freeze->row, sheet->freeze->col});
    // Saving under an existing name overwrites that view. The sheet is stored by its index, not
    // its name.
    views[std::string(*save)] = Json{{"sheet", wb.active_sheet},
                                     {"selection", doc->selection.a1()},
                                     {"zoom", sheet->zoom},
                                     {"freeze", freeze}};
    // The whole map is measured, not just the new view, and before the transaction starts, so a
    // refusal leaves the stored views unchanged.
    if (!stash_fits(views))
      return bad("view.customViews",
                 std::string_view("the workbook's custom views would pass 4 MiB"));
    auto r = transact(session, [&](Ctx& ctx) -> Result {
      stash_set(ctx.workbook, kViews, views);
      return Json();
    });
    if (auto* e = error_of(r)) return *e;
  } else if (auto show = str_param(params, "show")) {
    if (!views.contains(std::string(*show)))
      return bad("view.customViews", std::string_view("no such view"));
    auto r = show_view(session, views[std::string(*show)]);
    if (auto* e = error_of(r)) return *e;
  } else if (auto del = str_param(params, "delete")) {
    // Erasing an unknown name does nothing to the map, so deleting a view twice is no error.
    views.erase(std::string(*del));
    auto r = transact(session, [&](Ctx& ctx) -> Result {
      stash_set(ctx.workbook, kViews, views);
      return Json();
    });
    if (auto* e = error_of(r)) return *e;
  }
  // The document is looked up again and the map read back from its present workbook, which the
  // commands above may have replaced.
  return stash_get(*session.active_doc()->workbook, kViews);
}

// The button works as a toggle: a sheet with frozen panes is unfrozen, any other is frozen by the
// general command.
Result split(Session& session, const Json&) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const auto* sheet = doc->workbook->sheet(doc->workbook->active_sheet);
  if (sheet != nullptr && sheet->freeze)
    return execute(session, "view.unfreezePanes", Json::object());
  return execute(session, "view.freezePanes", Json::object());
}

// The second window is a copy without a path: two documents writing one file would each
// overwrite the other's work, so the copy is saved under a name of its own.
Result new_window(Session& session, const Json&) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const std::string title = doc->display_title() + ":2";
  const Selection selection = doc->selection;
  DocState copy(*doc->workbook, std::nullopt, title);
  copy.selection = selection;
  // The copy takes the selection along but starts as a document of its own, so later edits in one
  // window do not appear in the other.
  const std::size_t index = session.add_document(std::move(copy));
  return Json{{"index", index}};
}

// Hiding does not close anything: the document keeps its place in the list and its position is
// remembered. The active window then moves to the first one not hidden. With a single document
// there is nowhere to move, so it stays active.
Result hide_window(Session& session, const Json&) {
  if (session.active_doc() == nullptr) return EngineError::no_workbook();
  session.hidden_windows.push_back(session.active);
  if (session.documents.size() > 1) {
    std::size_t next = 0;
    for (std::size_t i = 0; i < session.documents.size(); ++i) {
      if (std::find(session.hidden_windows.begin(), session.hidden_windows.end(), i) ==
          session.hidden_windows.end()) {
        next = i;
        break;
      }
    }
    session.active = next;
  }
  return Json();
}

// Without an index the window hidden last comes back first. With nothing hidden and no index the
// call does nothing.
Result unhide_window(Session& session, const Json& params) {
  std::size_t index = 0;
  if (const auto i = u32_param(params, "index")) {
    index = *i;
  } else if (!session.hidden_windows.empty()) {
    index = session.hidden_windows.back();
  } else {
    return Json();
  }
  // Removes each occurrence of the index, so a window recorded twice is fully shown again. The
  // bounds check below keeps the active window unchanged when the index is past the end.
  std::erase(session.hidden_windows, index);
  if (index < session.documents.size()) session.active = index;
  return Json();
}

Result switch_windows(Session& session, const Json&) {
  Json out = Json::array();
  for (std::size_t i = 0; i < session.documents.size(); ++i) {
    const bool hidden = std::find(session.hidden_windows.begin(), session.hidden_windows.end(),
                                  i) != session.hidden_windows.end();
    out.push_back({{"index", i},
                   {"title", session.documents[i].display_title()},
                   {"active", i == session.active},
                   {"hidden", hidden}});
  }
  return out;
}

Result ruler(Session& session, const Json& params) {
  // Without `on` the option flips, and the answer gives the resulting state.
  session.show_ruler = bool_param(params, "on").value_or(!session.show_ruler);
  return Json{{"on", session.show_ruler}};
}

Result nothing(Session&, const Json&) { return Json(); }

}  // namespace cellwright_engine::cmd::extra
