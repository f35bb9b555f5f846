// Text-box editing: the state lives in the window, the editor over the shape is drawn by the
// grid, and the text reaches the workbook only through "shape.setText" when the edit ends.

#include "cellwright_ui/text_box.h"

#include <algorithm>

#include "app/json_util.h"
#include "cellwright_model/features.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/chartview.h"
#include "cellwright_ui/grid.h"

namespace cellwright_ui {

namespace {

using cellwright_model::features::ShapeKind;

// Runs the life of a text-box edit, from a copy of the shape's text to the command that stores it.
// Beginning an edit first settles an open cell or text-box edit. Then, frame by frame, before_ui
// handles Escape and presses outside the editor, while show draws the editor and records its
// rectangle for before_ui to test. The state is bound to one document, sheet index and shape, and
// a failed commit leaves it in place.
const cellwright_model::features::Shape* find_text_box(const cellwright_model::sheet::Sheet& sheet,
                                                       std::uint32_t id) {
  for (const auto& s : sheet.shapes)
    if (s.id == id && s.kind == ShapeKind::TextBox) return &s;
  return nullptr;
}

bool on_active(const SheetApp& app, const text_box::EditState& st) {
  const auto* doc = app.active_doc();
  return doc && doc->workbook && doc->uid == st.document && doc->workbook->active_sheet == st.sheet;
}

}  // namespace

bool SheetApp::editing_text_box(std::uint32_t shape) const {
  return text_box_edit && text_box_edit->shape == shape && on_active(*this, *text_box_edit);
}

bool SheetApp::begin_text_box_edit(std::uint32_t shape) {
  if (edit && !commit_edit(0, 0, false, false)) return false;
  if (auto err = commit_text_box_edit(); !err.ok()) {
    message = std::make_pair(std::string(text_box::kAlertTitle), clean_error(err.error()));
    return false;
  }
  // Read after both commits, since those run commands that may change the sheet these pointers
  // refer to.
  const auto* doc = active_doc();
  const auto* sheet = active_sheet();
  if (!doc || !sheet) return false;
  const auto* box = find_text_box(*sheet, shape);
  if (!box) return false;
  if (sheet->protection) {
    message = std::make_pair(std::string(text_box::kAlertTitle), std::string(text_box::kProtected));
    return false;
  }
  text_box::EditState st;
  st.text = box->text;
  st.initial_text = box->text;
  st.document = doc->uid;
  st.sheet = doc->workbook->active_sheet;
  st.shape = shape;
  st.want_focus = true;
  text_box_edit = std::move(st);
  selected_object = shape;
  // Drops the drag and gesture state so the press that opened the editor does not go on as a cell
  // selection.
  grid.drag = grid::GridDrag{};
  grid.gesture_active = false;
  selection_dragging = false;
  session().mode = cellwright_engine::Mode::Edit;
  return true;
}

void SheetApp::cancel_text_box_edit() {
  text_box_edit.reset();
  session().mode = cellwright_engine::Mode::Ready;
}

plv_base::Status SheetApp::commit_text_box_edit() {
  if (!text_box_edit) return {};
  // Text typed for another document or sheet is refused here, as the command carries just a shape
  // id and would act on the active sheet.
  if (!on_active(*this, *text_box_edit)) return plv_base::fail(std::string(text_box::kNotActive));
  if (text_box_edit->text != text_box_edit->initial_text) {
    const json_util::Json params{{"id", text_box_edit->shape}, {"text", text_box_edit->text}};
    auto r = session_run("shape.setText", params.dump());
    // Returning before the reset keeps the typed text, so the user can try again.
    if (auto* e = std::get_if<std::string>(&r)) return plv_base::fail(*e);
  }
  text_box_edit.reset();
  session().mode = cellwright_engine::Mode::Ready;
  after_engine();
  return {};
}

namespace text_box {

plv_base::Status commit(SheetApp& app) { return app.commit_text_box_edit(); }

void before_ui(SheetApp& app, tk::Context& ctx) {
  const std::string kDown = "cellwright.text_box.pointer_down";
  const bool down = ctx.pointer_down(tk::Button::Primary) || ctx.pointer_down(tk::Button::Secondary) ||
                    ctx.pointer_down(tk::Button::Middle);
  const bool* was = ctx.get<bool>(kDown);
  const bool pressed = down && !(was && *was);
  // Stored even when no edit is open. A button already held when an edit begins then does not
  // count as a new press and end it.
  ctx.set_memory(kDown, down);
  if (!app.text_box_edit) return;
  if (ctx.key_pressed(tk::Key::Escape)) {
    ctx.swallow_key(tk::Key::Escape);
    app.cancel_text_box_edit();
    ctx.drop_widget_focus();
    return;
  }
  if (!pressed) return;
  const auto p = ctx.pointer();
  const auto& rect = app.text_box_edit->rect;
  // Without a rectangle, as when the box is scrolled out of view, a press anywhere commits.
  if (p && rect && rect->contains(*p)) return;
  if (auto err = app.commit_text_box_edit(); err.ok()) {
    // At once: the press that ended the edit is a click on the cell (or whatever) under it.
    ctx.drop_widget_focus_now();
  } else {
    app.message = std::make_pair(std::string(kAlertTitle), clean_error(err.error()));
  }
}

void show(SheetApp& app, tk::Ui& ui, const grid::Geo& geo,
          const cellwright_model::sheet::Sheet& sheet) {
  if (!app.text_box_edit || !on_active(app, *app.text_box_edit)) return;
  // The frame works on a copy that is stored back near the end; the early return after a cancel
  // must skip that step or the edit would come back.
  EditState st = *app.text_box_edit;
  const auto* box = find_text_box(sheet, st.shape);
  if (!box) {
    app.cancel_text_box_edit();
    return;
  }
  tk::Context& ctx = ui.ctx();
  // Save keys are consumed before the text area is drawn, with the save-as combinations tried
  // first. The command waits until the state is stored back, so it sees text typed in this frame.
  std::optional<std::string> save;
  for (const tk::Modifiers m : {tk::Modifiers{true, true, false, false},
                                tk::Modifiers{false, true, false, true}})
    if (ctx.consume_key(tk::Key::S, m)) save = "file.saveAs";
  if (!save)
    for (const tk::Modifiers m : {tk::Modifiers{true, false, false, false},
                                  tk::Modifiers{false, false, false, true}})
      if (ctx.consume_key(tk::Key::S, m)) save = "file.save";
  tk::Rect r = chartview::anchor_rect(geo, sheet, box->anchor).shrink(4);
  const tk::Rect cells = geo.cells_rect();
  r = {std::max(r.left, cells.left), std::max(r.top, cells.top), std::min(r.right, cells.right),
       std::min(r.bottom, cells.bottom)};
  // Mirroring reverses the horizontal order, so the old right edge becomes the new left one and
  // the width stays positive.
  if (geo.rtl) r = {geo.mirror_x(r.right), r.top, geo.mirror_x(r.left), r.bottom};
  if (r.width() <= 0 || r.height() <= 0) {
    // The edit stays open with nothing drawn. want_focus is also left set, so the editor can still
    // take focus once the box is visible.
    st.rect.reset();
  } else {
    // The font follows the sheet's zoom: 150 percent gives a size of 21.
    const tk::Font font{"cell", 14.0f * static_cast<float>(sheet.zoom) / 100.0f};
    const bool focus = st.want_focus;
    ui.child_at(r, [&](tk::Ui& c) {
      const auto resp = c.text_area(kEditorId, &st.text, {r.width(), r.height()}, font,
                                    tk::Color::rgb(0, 0, 0), focus, focus, st.caret_to_end);
      if (resp.has_focus) st.caret_to_end = false;
    });
    st.want_focus = false;
    st.rect = r;
  }
  app.text_box_edit = std::move(st);
  if (save) app.run_or_alert(*save, "{}");
}

}  // namespace text_box

}  // namespace cellwright_ui
