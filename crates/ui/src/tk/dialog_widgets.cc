// The toolkit pieces dialogs need: the dialog window with its title bar and close box, radio
// buttons, text boxes of several lines or with masked characters, an unbounded number field
// and a straight slider.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <utility>

#include "tk/impl.h"

#include <imgui_stdlib.h>

namespace cellwright_ui::tk {

namespace {

// Draws dialog windows and the controls placed in them, on top of Dear ImGui. Context::window lays
// a dialog out with the content height remembered from its last frame, runs the caller's body in a
// content region, then measures what the body used for the next frame. Controls backed by an ImGui
// item share one path: they reserve a place with allocate, run the item there under a pushed id,
// copy its state into the Response and note its text with the painter. The window and text_edit
// share Impl::focus_first_field, which gives the keyboard to a new dialog's first field.
constexpr float kTitleHeight = 30;
constexpr float kPad = 12;

}  // namespace

bool Context::window(const WindowOptions& o, const std::function<void(Ui&)>& body) {
  // The height is known only after the body has run, so it is kept per dialog id; a dialog's first
  // frame counts it as 0.
  const std::string size_key = "window/" + o.id + "/content";
  float content_h = 0;
  if (float* kept = get<float>(size_key)) content_h = *kept;
  // Content of 100 gives 30 + 100 + 24 = 154; a min_height of 200 would win over that.
  const float h = std::max(o.min_height, kTitleHeight + content_h + 2 * kPad);
  const Rect scr = screen_rect();
  // Centred, then raised by `lift`: on an 800 by 600 screen, a 300 by 154 dialog with a lift of 40
  // starts at (250, 183).
  const Rect r = Rect::from_size(
      {std::round((scr.width() - o.width) / 2), std::round((scr.height() - h) / 2 - o.lift)},
      {o.width, h});
  // A modal dialog holds the window until it closes: what lies beside it takes no click, hover
  // or wheel meanwhile, as the dialog was opened for the selection of that moment and its OK
  // applies to the selection then.
  const bool pressed_beside =
      o.modal && pointer_backdrop(*this, "window-" + o.id, std::nullopt);
  ImGui::SetNextWindowPos(im(r.min()));
  ImGui::SetNextWindowSize(ImVec2(r.width(), r.height()));
  // ImGui's own padding and background are switched off because the painter below draws the frame,
  // with coordinates taken from `r`.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
  ImGui::Begin(("##window-" + o.id).c_str(), nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNavFocus);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();
  // This must follow the backdrop, which was itself brought to the front and would otherwise cover
  // the dialog and take its clicks.
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  // The window takes the keyboard's navigation inputs (above, no NoNavInputs), so Tab and
  // Shift+Tab go from one field to the next; as it comes up its first field takes the keys.
  // A press beside it leaves the keyboard with the dialog, so Tab still goes through its fields.
  if (ImGui::IsWindowAppearing() || pressed_beside) ImGui::FocusWindow(ImGui::GetCurrentWindow());
  impl_->focus_first_field = ImGui::IsWindowAppearing();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const Style& s = style();
  const std::string layer = "dialog";
  bool open = true;
  {
    // The painter gets the whole screen's rectangle instead of the dialog's, since the shadow
    // reaches outside `r`.
    Painter p(*this, dl, scr, layer);
    p.shadow(r, s.window_rounding, s.shadow_offset, s.shadow_blur, s.shadow_spread, s.shadow);
    p.fill_rect(r, s.window_rounding, s.window_fill);
    p.stroke_rect(r, s.window_rounding, 1, s.noninteractive.bg_stroke);
    p.line({r.left, r.top + kTitleHeight}, {r.right, r.top + kTitleHeight}, 1,
           s.noninteractive.bg_stroke);
    Font title = body_font(*this);
    if (has_family("ui-bold")) title.family = "ui-bold";
    p.text({r.left + kPad, r.top + kTitleHeight / 2}, Align::LeftCenter, o.title, title,
           s.noninteractive.fg);
  }
  Ui bar(*this);
  {
    auto& st = bar.state();
    st.rect = {r.right - kTitleHeight, r.top, r.right, r.top + kTitleHeight};
    st.cursor = st.rect.min();
    st.row_top = st.rect.top;
    st.extent = st.rect.min();
    st.draw_list = dl;
    st.layer = layer;
    st.clip = r;
    // The suffix keeps the close box's identifier apart from a "close" in the body, whose path is
    // the bare dialog id.
    st.id_path = o.id + "#bar";
  }
  const Response close = bar.allocate({kTitleHeight, kTitleHeight}, Sense::Click, "close");
  {
    Painter p = bar.painter();
    if (close.hovered) p.fill_rect(close.rect.shrink(5), 3, s.hovered.bg_fill);
    const Vec2 c = close.rect.center();
    p.line({c.x - 4.5f, c.y - 4.5f}, {c.x + 4.5f, c.y + 4.5f}, 1.4f, s.noninteractive.fg);
    p.line({c.x - 4.5f, c.y + 4.5f}, {c.x + 4.5f, c.y - 4.5f}, 1.4f, s.noninteractive.fg);
  }
  // The body still runs in the frame of the click; closing shows only in the returned false, after
  // which the caller must stop calling this.
  if (close.clicked) open = false;
  Ui content(*this);
  {
    auto& st = content.state();
    // The bottom is practically unlimited, so the measured height does not depend on the present
    // window height; the clip below is what keeps overflow inside the dialog.
    st.rect = {r.left + kPad, r.top + kTitleHeight + kPad, r.right - kPad, 1e6f};
    st.cursor = st.rect.min();
    st.row_top = st.rect.top;
    st.extent = st.rect.min();
    st.draw_list = dl;
    st.layer = layer;
    st.clip = {r.left, r.top, r.right, r.bottom};
    st.id_path = o.id;
  }
  body(content);
  // Cleared even if no field took it, or a field drawn later outside this dialog would grab the
  // keyboard.
  impl_->focus_first_field = false;
  const float used = std::max(0.f, content.state().extent.y - (r.top + kTitleHeight + kPad));
  // With the content's top at 265 and an extent of 385, 120 is used; if 100 was remembered, 120 is
  // stored and another frame asked for. The half-unit tolerance stops tiny differences from
  // repainting without end.
  if (std::abs(used - content_h) > 0.5f) {
    set_memory(size_key, used);
    request_repaint();
  }
  ImGui::End();
  return open;
}

// Keeps no state: the caller passes whether this choice is selected, and must act on the click and
// unselect the others.
Response Ui::radio(bool selected, std::string_view text) {
  const Style& st = ctx_->style();
  const Font f = body_font(*ctx_);
  const Vec2 ts = ctx_->text_size(text, f);
  const float box = 16;
  Response r = allocate({box + 6 + ts.x, std::max(box, ts.y)}, Sense::Click, text);
  Painter p = painter();
  const Vec2 c{r.rect.left + box / 2, r.rect.center().y};
  p.fill_circle(c, box / 2, st.field_fill);
  // A radius of 7.5 puts the outer edge of the one-wide ring at 8, flush with the disc. A style
  // whose border is fully transparent falls back to the text colour, so the ring stays visible.
  p.stroke_circle(c, box / 2 - 0.5f, 1,
                  r.hovered ? st.hovered.fg
                            : (st.inactive.bg_stroke.a ? st.inactive.bg_stroke : st.inactive.fg));
  if (selected) p.fill_circle(c, 4.5f, st.selection_stroke);
  p.text({r.rect.left + box + 6, r.rect.center().y}, Align::LeftCenter, text, f,
         st.noninteractive.fg);
  return r;
}

Response Ui::text_area(const std::string& id, std::string* text, Vec2 size, const Font& font,
                       Color color, bool request_focus, bool reset, bool caret_to_end) {
  // The place senses only hovering, which leaves presses to the ImGui box drawn over it.
  Response r = allocate(size, Sense::Hover, id + "#place");
  ImGui::SetCursorScreenPos(im(r.rect.min()));
  ImGui::PushID(make_id(id));
  const ImGuiID item = ImGui::GetID("##area");
  // An active box edits its own copy of the text; ending the edit before the box is drawn makes it
  // read `*text` afresh.
  if (reset && ImGui::GetActiveID() == item) ImGui::ClearActiveID();
  push_font(*ctx_, font);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_Text, im_color4(color));
  // The focus request applies to the next item, so it must come just before the box. Keys are held
  // only until the box is active, even if the caller keeps asking.
  if (request_focus) {
    ImGui::SetKeyboardFocusHere();
    ctx_->request_repaint();
    if (ImGui::GetActiveID() != item) ctx_->impl().hold_keys_for_focus();
  }
  const std::string before = *text;
  // The callback runs on every frame the box is active, so the caret stays pinned to the end, with
  // no selection, as long as the caller passes this flag.
  if (caret_to_end) {
    ImGui::InputTextMultiline("##area", text, im(size), ImGuiInputTextFlags_CallbackAlways,
                              [](ImGuiInputTextCallbackData* d) {
                                d->CursorPos = d->SelectionStart = d->SelectionEnd = d->BufTextLen;
                                return 0;
                              });
  } else {
    ImGui::InputTextMultiline("##area", text, im(size));
  }
  // These queries concern the last item submitted, so they must come before any other item.
  r.has_focus = ImGui::IsItemActive();
  r.lost_focus = ImGui::IsItemDeactivated();
  r.hovered = ImGui::IsItemHovered();
  r.changed = *text != before;
  r.id = ImGui::GetItemID();
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar(2);
  pop_font(*ctx_, font);
  ImGui::PopID();
  painter().note_text(r.rect.min(), *text, font, color);
  return r;
}

Response Ui::text_edit(const std::string& id, std::string* text, float width, int rows,
                       bool password, std::string_view hint, bool request_focus) {
  // Leaves before focus_first_field is touched, so the flag is still set when text_field runs.
  if (rows <= 1 && !password) return text_field(id, text, width, hint, {}, request_focus);
  const Style& st = ctx_->style();
  const Font f = body_font(*ctx_);
  const float line = f.size + 4;
  // With a font size of 13, three rows take 3 * 17 + 8 = 59.
  const float h = rows <= 1 ? std::max(st.interact_height, f.size + 6) : rows * line + 8;
  const float w = width > 0 ? width : st.text_field_width;
  Response r = allocate({w, h}, Sense::Hover, id + "#place");
  ImGui::SetCursorScreenPos(im(r.rect.min()));
  ImGui::PushID(make_id(id));
  push_font(*ctx_, f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                      ImVec2(4, rows <= 1 ? std::max(0.f, (h - f.size) / 2) : 4));
  ImGui::PushStyleColor(ImGuiCol_FrameBg, im_color4(st.field_fill));
  ImGui::PushStyleColor(ImGuiCol_Border, im_color4(st.inactive.bg_stroke));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1);
  // The exchange clears the flag as it reads it, so later fields in the body do not claim the
  // focus too.
  if (std::exchange(ctx_->impl().focus_first_field, false)) request_focus = true;
  // A request does not take the keyboard from an item already in use, and ends by itself once this
  // box is active.
  if (request_focus && !ImGui::IsAnyItemActive()) {
    ImGui::SetKeyboardFocusHere();
    ctx_->request_repaint();
    ctx_->impl().hold_keys_for_focus();
  }
  const std::string before = *text;
  const char* label = rows > 1 ? "##m" : "##p";
  follow_outside_text(*ctx_, label, *text);
  // Read before the box is drawn, as drawing may activate it and hide that the keyboard has only
  // just arrived.
  const bool was_active = box_active(label);
  if (rows > 1) {
    ImGui::InputTextMultiline(label, text, ImVec2(w, h));
  } else {
    ImGui::PushItemWidth(w);
    ImGui::InputText(label, text, password ? ImGuiInputTextFlags_Password : 0);
    ImGui::PopItemWidth();
  }
  select_when_tabbed_in(*ctx_, label, was_active);
  // Stored after the edit, so the user's own typing is not taken for an outside change in the next
  // frame.
  remember_box_text(*ctx_, label, *text);
  r.has_focus = ImGui::IsItemActive();
  r.lost_focus = ImGui::IsItemDeactivated();
  r.hovered = ImGui::IsItemHovered();
  r.changed = *text != before;
  r.id = ImGui::GetItemID();
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor(2);
  pop_font(*ctx_, f);
  ImGui::PopID();
  Painter p = painter();
  p.stroke_rect(r.rect, 3, 1, st.inactive.bg_stroke);
  // The record shows what the box shows: dots for a masked text.
  std::string shown = *text;
  if (password) {
    std::size_t n = 0;
    // Counts characters, not bytes, by skipping UTF-8 continuation bytes: "aé" is three bytes but
    // gives two stars.
    for (unsigned char ch : *text) n += (ch & 0xC0) != 0x80;
    shown.assign(n, '*');
  }
  p.note_text({r.rect.left + 4, r.rect.top}, shown.empty() ? std::string(hint) : shown, f,
              st.noninteractive.fg);
  return r;
}

Response Ui::drag_number(const std::string& id, double* value, double speed, float width) {
  const Style& st = ctx_->style();
  const Font f = body_font(*ctx_);
  Response r = allocate({width, st.interact_height}, Sense::Hover, id + "#place");
  ImGui::SetCursorScreenPos(im(r.rect.min()));
  ImGui::PushID(make_id(id));
  ImGui::PushItemWidth(width);
  const double before = *value;
  // The two null pointers are the minimum and maximum, so the value has no bounds.
  ImGui::DragScalar("##n", ImGuiDataType_Double, value, static_cast<float>(speed), nullptr, nullptr,
                    "%g");
  r.held = ImGui::IsItemActive();
  r.has_focus = ImGui::IsItemActive();
  r.lost_focus = ImGui::IsItemDeactivated();
  // NaN differs from itself, so a plain comparison would report a change in every frame while the
  // value stays NaN; going to or from NaN still counts.
  r.changed = !(*value == before) && !(std::isnan(*value) && std::isnan(before));
  r.id = ImGui::GetItemID();
  ImGui::PopItemWidth();
  ImGui::PopID();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", *value);
  Painter p = painter();
  p.stroke_rect(r.rect, 3, 1, st.inactive.bg_stroke);
  p.note_text(r.rect.min(), buf, f, st.noninteractive.fg);
  return r;
}

Response Ui::slider(const std::string& id, float* value, float min, float max, float width) {
  const Style& st = ctx_->style();
  const Font f = body_font(*ctx_);
  Response r = allocate({width, st.interact_height}, Sense::Hover, id + "#place");
  ImGui::SetCursorScreenPos(im(r.rect.min()));
  ImGui::PushID(make_id(id));
  ImGui::PushItemWidth(width);
  const float before = *value;
  // The clamp flag also holds typed values to the range. ImGui rounds a dragged value to the shown
  // format, so dragging stores 3 and not 3.4.
  ImGui::SliderFloat("##s", value, min, max, "%.0f", ImGuiSliderFlags_AlwaysClamp);
  r.changed = *value != before;
  r.held = ImGui::IsItemActive();
  r.id = ImGui::GetItemID();
  ImGui::PopItemWidth();
  ImGui::PopID();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(*value));
  Painter p = painter();
  p.stroke_rect(r.rect, 3, 1, st.inactive.bg_stroke);
  p.note_text(r.rect.min(), buf, f, st.noninteractive.fg);
  return r;
}

}  // namespace cellwright_ui::tk
