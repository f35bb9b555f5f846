// The toolkit's own widgets: labels, buttons, check boxes, fields, pop-ups, menus, collapsing
// headers, scroll areas and grids, placed by our layout.

#include <algorithm>
#include <cmath>

// The library's own header comes first: its string helpers build on it.
#include <utility>

#include "tk/impl.h"

#include <imgui_stdlib.h>

namespace cellwright_ui::tk {

namespace {

// Looks up the style's "Button" text style. A style without that entry falls back to a default
// Font, so button() gets a font either way.
Font button_font(Context& ctx) {
  auto it = ctx.style().text_styles.find("Button");
  return it == ctx.style().text_styles.end() ? Font{} : it->second;
}

// Breaks text into lines no wider than `width`, at spaces where it can.
std::vector<std::string> wrap_text(Context& ctx, std::string_view text, const Font& font,
                                   float width) {
  // The outer loop takes one paragraph per newline, the inner one adds words to the line until the
  // next would not fit. With a newline at the end, or with empty text, the last paragraph is empty
  // and still yields an empty line, so the height of the block matches the text.
  std::vector<std::string> lines;
  std::string line;
  std::size_t i = 0;
  auto flush = [&] {
    lines.push_back(line);
    line.clear();
  };
  while (i <= text.size()) {
    const std::size_t nl = text.find('\n', i);
    const std::string_view para =
        text.substr(i, nl == std::string_view::npos ? text.size() - i : nl - i);
    std::size_t p = 0;
    while (p < para.size()) {
      std::size_t sp = para.find(' ', p);
      // The space stays with the word before it, so joining the lines gives the paragraph back
      // unchanged. It also counts towards the measured width.
      const std::size_t end = sp == std::string_view::npos ? para.size() : sp + 1;
      const std::string word(para.substr(p, end - p));
      const std::string trial = line + word;
      // An empty line takes its word whatever the width. A word wider than the limit therefore
      // gets a line to itself instead of flushing empty lines before it, and it is not split.
      if (!line.empty() && ctx.text_size(trial, font).x > width) flush();
      line += word;
      p = end;
    }
    flush();
    // The test must come before the step past the newline: without one, nl is npos and nl + 1
    // would wrap round to 0, starting the text again.
    if (nl == std::string_view::npos) break;
    i = nl + 1;
  }
  return lines;
}

}  // namespace

// Allocates room for the measured text, then draws it there. Without an explicit colour or font it
// uses the style's non-interactive ink and the body font. The italic flag has an effect just on
// the unwrapped path.
Response Ui::label(std::string_view text, std::optional<Color> color, std::optional<Font> font,
                   bool wrap, bool italic) {
  const Font f = font.value_or(body_font(*ctx_));
  const Color c = color.value_or(ctx_->style().noninteractive.fg);
  if (!wrap) {
    const Vec2 size = ctx_->text_size(text, f);
    Response r = allocate(size, Sense::Hover);
    Painter p = painter();
    Rect tr = p.text(r.rect.min(), Align::LeftTop, text, f, c);
    if (italic) {
      // The record notes the slant; the built-in faces have no italic of their own.
      auto& shapes = ctx_->impl().shapes;
      // This marks the shape added last, so it has to follow the text call directly. The empty
      // check covers a list with nothing in it to mark.
      if (!shapes.empty() && ctx_->recording()) shapes.back().font.family += "+italic";
    }
    (void)tr;
    return r;
  }
  // A floor of 10 keeps wrapping workable when the region has no width left. The block then
  // reports the width of its widest line, which may be less than the space offered or, with one
  // long word, more.
  const float width = std::max(10.f, available_width());
  const auto lines = wrap_text(*ctx_, text, f, width);
  float w = 0;
  for (const auto& l : lines) w = std::max(w, ctx_->text_size(l, f).x);
  // Lines are set 1.25 times the font size apart, and the same figure gives the block's height. At
  // size 14 that is 17.5 a line, so three lines reserve 52.5.
  const float lh = f.size * 1.25f;
  Response r = allocate({w, lh * static_cast<float>(lines.size())}, Sense::Hover);
  Painter p = painter();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    p.text({r.rect.left, r.rect.top + lh * static_cast<float>(i)}, Align::LeftTop, lines[i], f, c);
  }
  return r;
}

Response Ui::strong(std::string_view text) {
  Font f = body_font(*ctx_);
  // Falls back to the body face when no bold family is loaded; the brighter hovered ink then
  // carries the emphasis alone.
  f.family = ctx_->has_family("ui-bold") ? "ui-bold" : f.family;
  return label(text, ctx_->style().hovered.fg, f);
}

Response Ui::heading(std::string_view text) {
  auto it = ctx_->style().text_styles.find("Heading");
  return label(text, {}, it == ctx_->style().text_styles.end() ? Font{"ui", 18} : it->second);
}

Response Ui::link(std::string_view text) {
  const Font f = body_font(*ctx_);
  const Vec2 size = ctx_->text_size(text, f);
  // The text doubles as the widget's id here, as in button(), selectable() and menu_item(). Equal
  // captions in one region need something else to tell them apart, such as push_id().
  Response r = allocate(size, Sense::Click, text);
  Painter p = painter();
  const Color c = ctx_->style().hyperlink;
  p.text(r.rect.min(), Align::LeftTop, text, f, c);
  if (r.hovered) {
    p.line({r.rect.left, r.rect.bottom}, {r.rect.right, r.rect.bottom}, 1, c);
    ctx_->set_cursor(Cursor::Hand);
  }
  return r;
}

// The size comes from the caption plus padding and is raised first to the style's interactive
// height, then to min_size if one is given. It must be known before allocate(), whose response
// then decides the look.
Response Ui::button(std::string_view text, std::optional<Font> font, std::optional<Vec2> min_size,
                    std::optional<Color> fill) {
  const Style& st = ctx_->style();
  const Font f = font.value_or(button_font(*ctx_));
  const Vec2 ts = ctx_->text_size(text, f);
  Vec2 size{ts.x + 2 * st.button_padding.x,
            std::max(ts.y + 2 * st.button_padding.y, st.interact_height)};
  if (min_size) size = {std::max(size.x, min_size->x), std::max(size.y, min_size->y)};
  Response r = allocate(size, Sense::Click, text);
  // Held is tested before hovered because a pressed button is usually under the pointer as well,
  // and the pressed look should win.
  const WidgetLook& look = r.held ? st.active : r.hovered ? st.hovered : st.inactive;
  Painter p = painter();
  Color bg = look.bg_fill;
  // A custom fill shows while the button is idle. Hover and press go back to the style's fills, so
  // the button still reacts visibly, but the caption keeps the dark ink in each state.
  if (fill && !r.hovered && !r.held) bg = *fill;
  p.fill_rect(r.rect, 3, bg);
  if (look.bg_stroke_width > 0) p.stroke_rect(r.rect, 3, look.bg_stroke_width, look.bg_stroke);
  p.text({r.rect.left + st.button_padding.x, r.rect.center().y}, Align::LeftCenter, text, f,
         fill ? Color::rgb(36, 36, 36) : look.fg);
  describe_over_sheet(r, text);
  return r;
}

void Ui::describe_over_sheet(const Response& r, std::string_view label) {
  // The buttons of dialogs, message boxes and drop-down lists are told to assistive technology
  // by their captions (the ribbon names its own controls).
  if (!label.empty() && (state_->layer == "dialog" || state_->layer == "popup"))
    describe(r, AccessNode::Role::Button, label);
}

// A tighter button: 3 units of room on either side of the caption and a minimum height of 16,
// without the style's padding or interactive height.
Response Ui::small_button(std::string_view text) {
  const Style& st = ctx_->style();
  const Font f = body_font(*ctx_);
  const Vec2 ts = ctx_->text_size(text, f);
  Response r = allocate({ts.x + 6, std::max(ts.y, 16.f)}, Sense::Click, text);
  const WidgetLook& look = r.held ? st.active : r.hovered ? st.hovered : st.inactive;
  Painter p = painter();
  p.fill_rect(r.rect, 2, look.bg_fill);
  p.text(r.rect.center(), Align::Center, text, f, look.fg);
  return r;
}

// A list entry that also takes part in keyboard picking when the region carries ListKeys, as a
// combo box's list does. Outside such a list it is a plain clickable row.
Response Ui::selectable(bool selected, std::string_view text) {
  const Style& st = ctx_->style();
  const Font f = body_font(*ctx_);
  const Vec2 ts = ctx_->text_size(text, f);
  // In a list that drops down, an entry spans the list's width, so a click beside its text
  // still picks it.
  const float natural = ts.x + 2 * st.button_padding.x;
  Response r = allocate({inside_menu() ? std::max(available_width(), natural) : natural,
                         std::max(ts.y + 2 * st.button_padding.y, 18.f)},
                        Sense::Click, text);
  Painter p = painter();
  if (selected) {
    p.fill_rect(r.rect, 3, st.selection_bg);
  } else if (r.hovered) {
    p.fill_rect(r.rect, 3, st.hovered.bg_fill);
  }
  if (ListKeys* keys = state_->list_keys.get()) {
    // Entries number themselves in drawing order, from the 0 that popup_body() sets before the
    // body runs. The body therefore has to draw its entries in a stable order between frames, or
    // the highlight would land on another one.
    const int index = keys->next++;
    if (selected) keys->selected = index;
    if (keys->highlight == index) {
      p.stroke_rect(r.rect, 3, 1, st.selection_stroke);
      if (!selected) p.fill_rect(r.rect, 3, st.hovered.bg_fill);
      // Enter is turned into a click on the highlighted entry, so the caller handles keyboard and
      // mouse picks through the same clicked flag.
      if (keys->activate) r.clicked = true;
    }
    // A pick ends a combo box's list, whatever its body does with the pick.
    if (r.clicked) close_popup();
  }
  p.text({r.rect.left + st.button_padding.x, r.rect.center().y}, Align::LeftCenter, text, f,
         selected ? st.selection_stroke : st.inactive.fg);
  describe_over_sheet(r, text);
  return r;
}

// The whole row, box, gap and caption, is the click target. The value is flipped before drawing,
// so the tick is right in the very frame of the click.
Response Ui::checkbox(bool* value, std::string_view text, std::optional<Font> font, bool enabled) {
  const Style& st = ctx_->style();
  const Font f = font.value_or(body_font(*ctx_));
  const Vec2 ts = ctx_->text_size(text, f);
  const float box = 16;
  Response r =
      allocate({box + 6 + ts.x, std::max(box, ts.y)}, enabled ? Sense::Click : Sense::Hover, text);
  // A disabled box is still allocated, so the layout does not shift, but it senses no clicks and
  // its hover is cleared to keep the plain look.
  if (!enabled) r.hovered = false;
  if (r.clicked) {
    *value = !*value;
    r.changed = true;
  }
  // Half the ink, as the toolkit fades every disabled control.
  const float ink = enabled ? 1.f : 0.5f;
  Painter p = painter();
  const Rect b = Rect::from_size({r.rect.left, r.rect.center().y - box / 2}, {box, box});
  const WidgetLook& look = r.hovered ? st.hovered : st.inactive;
  p.fill_rect(b, 3, st.field_fill.scaled(ink));
  p.stroke_rect(b, 3, 1, (st.inactive.bg_stroke.a ? st.inactive.bg_stroke : look.fg).scaled(ink));
  if (*value) {
    p.polyline({{b.left + 3.5f, b.top + 8.5f},
                {b.left + 6.5f, b.top + 11.5f},
                {b.left + 12.5f, b.top + 4.5f}},
               2, st.selection_stroke.scaled(ink));
  }
  p.text({b.right + 6, r.rect.center().y}, Align::LeftCenter, text, f,
         st.noninteractive.fg.scaled(ink));
  return r;
}

namespace {

// The key is built from the library's id for the label, which depends on the current id stack. The
// helpers that use it must run inside the same PushID scope as the field itself.
std::string box_key(const char* label) {
  return "tk.box_text/" + std::to_string(ImGui::GetID(label));
}

}  // namespace

// While a field is active the library edits its own copy of the text and would write that over a
// change made by the program. If the text differs from what the field left last frame, the field
// is deactivated so that it reads the new text. Call this before the field is drawn, and
// remember_box_text() after it.
void follow_outside_text(Context& ctx, const char* label, const std::string& text) {
  if (ImGui::GetActiveID() != ImGui::GetID(label)) return;
  // On a field's first frame nothing is remembered yet, and the field is left alone.
  if (const auto* seen = ctx.get<std::string>(box_key(label)); seen && *seen != text)
    ImGui::ClearActiveID();
}

void remember_box_text(Context& ctx, const char* label, const std::string& text) {
  ctx.set_memory(box_key(label), text);
}

bool box_active(const char* label) { return ImGui::GetActiveID() == ImGui::GetID(label); }

// Call this after the field is drawn, passing box_active() as it was before drawing. The
// difference shows whether the field has just gained the keyboard. It does nothing unless the
// field is active now.
void select_when_tabbed_in(Context& ctx, const char* label, bool was_active) {
  const ImGuiID item = ImGui::GetID(label);
  if (ImGui::GetActiveID() != item) return;
  const Context::Impl& m = ctx.impl();
  // The Tab that moves the keyboard lands on the next field a frame later; a Tab in the only
  // field of a page comes back to it at once. Either way its text is selected, so what is typed
  // next replaces it (a box of several lines would otherwise keep its caret where it was).
  const bool tab_now = m.tab_frame != 0 && m.tab_frame == m.frame;
  // Tab pressed in frame 100 and the field active from 101 gives 101 - 100 = 1, within the two
  // frames allowed. A field clicked at frame 110 gives 10 and keeps its caret. A tab_frame of 0
  // means that no Tab has been recorded.
  const bool tabbed_in = m.tab_frame != 0 && !was_active && m.frame - m.tab_frame <= 2;
  if (!tab_now && !tabbed_in) return;
  // The edit state is fetched by item id and may be null, in which case there is nothing to
  // select.
  if (ImGuiInputTextState* st = ImGui::GetInputTextState(item)) st->SelectAll();
}

// Reserves the place, moves the library's cursor there, lets it edit the string and copies the
// item's state into the response. The steps around the input call depend on order: outside changes
// are checked first, and the new text is remembered last.
Response Ui::text_field(const std::string& id, std::string* text, float width,
                        std::string_view hint, std::optional<Font> font, bool request_focus,
                        bool select_on_click) {
  const Style& st = ctx_->style();
  const Font f = font.value_or(body_font(*ctx_));
  // The box is at least 6 taller than its font, so a large font is not cramped by the style's
  // usual height.
  const float h = std::max(st.interact_height, f.size + 6);
  const float w = width > 0 ? width : st.text_field_width;
  // The field's place comes from our layout; the library edits the text there.
  Response r = allocate({w, h}, Sense::Hover, id + "#place");
  ImGui::SetCursorScreenPos(im(r.rect.min()));
  ImGui::PushID(make_id(id));
  ImGui::PushItemWidth(w);
  push_font(*ctx_, f);
  // The library makes a field as tall as its font plus twice this padding. With h = 24 and a font
  // of 14 the padding is 5, and 14 + 2 * 5 fills the 24 reserved.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4, std::max(0.f, (h - f.size) / 2)));
  ImGui::PushStyleColor(ImGuiCol_FrameBg, im_color4(st.field_fill));
  ImGui::PushStyleColor(ImGuiCol_Border, im_color4(st.inactive.bg_stroke));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1);
  // Focus lands on the next frame, so that frame has to come. The first field of a dialog
  // that has just come up takes it unasked.
  if (std::exchange(ctx_->impl().focus_first_field, false)) request_focus = true;
  // A request is ignored while some item is active, so it cannot take the keyboard from a field in
  // use. SetKeyboardFocusHere() aims at the next item submitted, so it has to come before the
  // input call.
  if (request_focus && !ImGui::IsAnyItemActive()) {
    ImGui::SetKeyboardFocusHere();
    ctx_->request_repaint();
    ctx_->impl().hold_keys_for_focus();
  }
  // The library edits the string in place; the copy is what the changed flag is worked out from.
  std::string before = *text;
  const ImGuiInputTextFlags flags = select_on_click ? ImGuiInputTextFlags_AutoSelectAll : 0;
  follow_outside_text(*ctx_, "##f", *text);
  const bool was_active = box_active("##f");
  if (hint.empty()) {
    ImGui::InputText("##f", text, flags);
  } else {
    // The hint is a view that need not end in a null, so it is copied into a string. The temporary
    // lives until the call is over.
    ImGui::InputTextWithHint("##f", std::string(hint).c_str(), text, flags);
  }
  select_when_tabbed_in(*ctx_, "##f", was_active);
  remember_box_text(*ctx_, "##f", *text);
  // These queries speak of the last item submitted, so they must be read before another library
  // item is drawn.
  r.has_focus = ImGui::IsItemActive();
  r.lost_focus = ImGui::IsItemDeactivated();
  r.hovered = ImGui::IsItemHovered();
  r.changed = *text != before;
  // The response takes the library's item id in place of the placeholder's, so callers compare
  // against the id that really holds the focus.
  r.id = ImGui::GetItemID();
  // The counts must match the pushes above: two style variables, frame padding and border size,
  // and two colours.
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor(2);
  pop_font(*ctx_, f);
  ImGui::PopItemWidth();
  ImGui::PopID();
  // The record shows the field and its text.
  Painter p = painter();
  p.stroke_rect(r.rect, 3, 1, st.inactive.bg_stroke);
  p.note_text({r.rect.left + 4, r.rect.top}, text->empty() ? std::string(hint) : *text, f,
              st.noninteractive.fg);
  return r;
}

// A number changed by dragging, one unit per pixel, and shown without decimals after the prefix.
// The clamp flag holds typed numbers to the range as well as dragged ones.
Response Ui::drag_value(const std::string& id, float* value, float min, float max,
                        std::string_view prefix) {
  const Style& st = ctx_->style();
  const Font f = body_font(*ctx_);
  const std::string fmt = std::string(prefix) + "%.0f";
  // The width is measured with four digits, not the current value, so the control does not change
  // size while it is dragged.
  const float w = ctx_->text_size(std::string(prefix) + "0000", f).x + 16;
  Response r = allocate({w, st.interact_height}, Sense::Hover, id + "#place");
  ImGui::SetCursorScreenPos(im(r.rect.min()));
  ImGui::PushID(make_id(id));
  ImGui::PushItemWidth(w);
  const float before = *value;
  ImGui::DragFloat("##d", value, 1.0f, min, max, fmt.c_str(), ImGuiSliderFlags_AlwaysClamp);
  r.held = ImGui::IsItemActive();
  // With a threshold of 0 this is true as soon as the button is down on the item. Typing a number
  // also makes the item active, but with no button down it does not count as a drag.
  r.dragged = ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0);
  r.has_focus = ImGui::IsItemActive();
  r.lost_focus = ImGui::IsItemDeactivated();
  r.drag_stopped = ImGui::IsItemDeactivated();
  r.changed = *value != before;
  r.id = ImGui::GetItemID();
  ImGui::PopItemWidth();
  ImGui::PopID();
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt.c_str(), static_cast<double>(*value));
  painter().note_text(r.rect.min(), buf, f, st.noninteractive.fg);
  return r;
}

// Equal distances along the slider multiply the value by equal factors. Both ends must be above
// zero, and max above min, for the logarithms below to be defined.
Response Ui::slider_log(const std::string& id, float* value, float min, float max, float width) {
  const Style& st = ctx_->style();
  Response r = allocate({width, 16}, Sense::Hover, id + "#place");
  ImGui::SetCursorScreenPos(im(r.rect.min()));
  ImGui::PushID(make_id(id));
  ImGui::PushItemWidth(width);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, 1));
  const float before = *value;
  ImGui::SliderFloat("##s", value, min, max, "",
                     ImGuiSliderFlags_Logarithmic | ImGuiSliderFlags_AlwaysClamp);
  r.changed = *value != before;
  r.held = ImGui::IsItemActive();
  r.id = ImGui::GetItemID();
  ImGui::PopStyleVar();
  ImGui::PopItemWidth();
  ImGui::PopID();
  Painter p = painter();
  // The value's place along the track, from 0 to 1. With min 0.25, max 4 and value 1 it is log 4 /
  // log 16 = 0.5, so 1 sits in the middle. Raising the value to min first keeps the result from
  // going below 0.
  const float t = std::log(std::max(*value, min) / min) / std::log(max / min);
  p.fill_circle({r.rect.left + t * r.rect.width(), r.rect.center().y}, 1, st.selection_stroke);
  return r;
}

void Ui::separator() {
  const Style& st = ctx_->style();
  // The line runs across the flow: upright and as tall as the row, 16 at least, between items side
  // by side, and level over the available width between items stacked up.
  const bool across = state_->flow == Flow::Horizontal || state_->flow == Flow::RightToLeft;
  Response r = across ? allocate({1, std::max(state_->row_height, 16.f)}, Sense::Hover, "#sep")
                      : allocate({std::max(1.f, available_width()), 1}, Sense::Hover, "#sep");
  painter().fill_rect(r.rect, 0, st.noninteractive.bg_stroke);
}

void Ui::tooltip(const Response& r, std::string_view text) {
  if (text.empty() || !r.hovered) return;
  ImGuiContext& g = *GImGui;
  // Until the pointer has rested for half a second, a delayed repaint is asked for. Without it a
  // still pointer would bring no new frame, and the tip would not appear until something else
  // happened.
  if (g.HoveredIdTimer < 0.5f && g.HoveredIdNotActiveTimer < 0.5f) {
    ctx_->request_repaint_after(500);
    return;
  }
  // The tip hangs below and to the right of the pointer, so the pointer does not cover it. Without
  // a pointer position it uses the widget's lower right corner.
  const Vec2 pos = r.pointer.value_or(r.rect.max());
  ctx_->area("tooltip", {pos.x + 12, pos.y + 16}, "tooltip",
             std::min(300.f, ctx_->text_size(text, body_font(*ctx_)).x + 1), true,
             [&](Ui& ui) { ui.label(text, {}, {}, true); });
}

// Adds an entry with the widget's rectangle and id to the accessibility list. It follows the
// widget's allocate(), which supplies both.
void Ui::describe(const Response& r, AccessNode::Role role, std::string_view label) {
  ctx_->impl().access.push_back({role, std::string(label), r.rect, r.id});
}

// The id given here has to be the one later passed to popup_below(), since both turn it into the
// pop-up's id through make_id().
void Ui::open_popup(const std::string& id) { ImGui::OpenPopup(make_id(id)); }
bool Ui::popup_open(const std::string& id) const {
  return ImGui::IsPopupOpen(make_id(id), ImGuiPopupFlags_None);
}
// Acts on the pop-up whose body is running, so it belongs inside that body.
void Ui::close_popup() {
  ImGui::CloseCurrentPopup();
  // This frame still shows the pop-up; the next one shows it gone.
  ctx_->request_repaint();
}
bool Ui::inside_menu() const { return state_->in_menu; }
bool Ui::window_appearing() const { return ImGui::IsWindowAppearing(); }
bool Ui::window_hovered() const {
  // By the library's own hover query a menu opened from this window counts as part of it, and
  // the wheel over the menu would reach what lies beneath; so the windows are compared here.
  const ImGuiWindow* hovered = GImGui->HoveredWindow;
  const ImGuiWindow* current = ImGui::GetCurrentWindowRead();
  // Comparing root windows makes a scroll area count as part of the window that holds it, as child
  // windows share their parent's root.
  return hovered && current && hovered->RootWindow == current->RootWindow;
}

namespace {

// Escape closes the innermost open pop-up (a menu opened by a click, as one opened by its key
// tip), taking the key so that nothing under the menu reads it too.
bool closed_by_escape(Context& ctx, ImGuiID pid) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  // Just the top of the stack may take the key. With a submenu open, its parent fails this test,
  // leaves Escape for the submenu and stays open.
  if (g.OpenPopupStack.empty() || g.OpenPopupStack.back().PopupId != pid) return false;
  if (!ctx.consume_key(Key::Escape)) return false;
  // Keeps the levels below the top one, and the true hands the focus back to the window beneath.
  ImGui::ClosePopupToLevel(g.OpenPopupStack.Size - 1, true);
  ctx.request_repaint();
  return true;
}

// Runs a pop-up's body in a region of the pop-up window.
void popup_body(Context& ctx, Ui::State& parent, float min_width,
                const std::function<void(Ui&)>& body) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  const Vec2 pos = vec(w->DC.CursorPos);
  const std::string key = std::string("popup-size/") + w->Name;
  float width = min_width;
  // The width kept from earlier frames lets entries that span the list reach the full width. If
  // min_width is 120 and an entry needs 180, the next frame lays out at 180.
  if (float* kept = ctx.get<float>(key)) width = std::max(width, *kept);
  auto st = std::make_shared<Ui::State>();
  // The height is just generous room to lay out in; the window is sized from the extent actually
  // used.
  st->rect = {pos.x, pos.y, pos.x + width, pos.y + 4000};
  st->cursor = pos;
  st->row_top = pos.y;
  st->extent = pos;
  st->draw_list = w->DrawList;
  st->layer = "popup";
  st->clip = ctx.screen_rect();
  st->id_path = parent.id_path + "/popup";
  st->in_menu = true;
  // The keys move out of the parent as they are taken, so another pop-up opened by the same parent
  // does not pick them up.
  st->list_keys = std::exchange(parent.next_list_keys, nullptr);
  ListKeys* keys = st->list_keys.get();
  // Numbering restarts each frame, and the selected entry is found afresh as the entries are
  // drawn.
  if (keys) keys->next = 0, keys->selected = -1;
  Ui ui(ctx);
  ui.state() = *st;
  body(ui);
  if (keys) {
    // The count becomes known once the body has run; combo() uses it next frame as the limit for
    // the arrow keys. The pending Enter is dropped here, so one press picks at most one entry.
    keys->count = keys->next;
    keys->activate = false;
  }
  const float used = ui.state().extent.x - pos.x;
  // The kept width grows but does not shrink, which stops a pop-up from jittering as its entries
  // change. The half unit ignores rounding.
  if (used > width + 0.5f) ctx.set_memory(key, used);
  ImGui::SetCursorScreenPos(im(pos));
  // One invisible item covering the used area is what the auto-resizing window measures.
  ImGui::Dummy(ImVec2(std::max(width, used), std::max(1.f, ui.state().extent.y - pos.y)));
}

}  // namespace

// Draws the pop-up under its anchor and returns true when the body ran. It must be called every
// frame while the pop-up is to stay open, since the window lives from its Begin and End.
bool Ui::popup_below(const std::string& id, const Response& anchor, float min_width,
                     const std::function<void(Ui&)>& body) {
  const ImGuiID pid = make_id(id);
  if (!ImGui::IsPopupOpen(pid, ImGuiPopupFlags_None)) return false;
  char name[32];
  // This is the name the library gives the pop-up's window, so the lookup below finds the window
  // of earlier frames.
  std::snprintf(name, sizeof name, "##Popup_%08x", pid);
  // A wide pop-up under a control near the window's right edge moves left by what it would
  // lose, its width known from the frame before, so none of it is cut off.
  float x = anchor.rect.left;
  const ImGuiWindow* w = ImGui::FindWindowByName(name);
  // In a display 800 wide, a list 300 wide under a control at 600 moves to 500. The outer max
  // keeps a list wider than the display starting at 0, so its left edge stays in view.
  if (w) x = std::max(0.f, std::min(x, ImGui::GetIO().DisplaySize.x - w->Size.x));
  // Another frame shows it where it settles (its width is first known after it is drawn),
  // not where it was drawn a moment ago.
  if (!w || w->Pos.x != x) ctx_->request_repaint();
  // This runs before the window begins, so a closed pop-up is not drawn again. A false return from
  // BeginPopupEx() needs no EndPopup() either.
  if (closed_by_escape(*ctx_, pid)) return false;
  ImGui::SetNextWindowPos(ImVec2(x, anchor.rect.bottom));
  if (!ImGui::BeginPopupEx(pid, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                    ImGuiWindowFlags_NoSavedSettings)) {
    return false;
  }
  // A dialog puts its window in front of the others every frame; the list opened from it
  // must stay in front of the dialog, or it is drawn under the page and never takes a click.
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  popup_body(*ctx_, *state_, min_width, body);
  ImGui::EndPopup();
  return true;
}

bool Ui::context_menu(const Response& r, const std::string& id, float min_width,
                      const std::function<void(Ui&)>& body) {
  const ImGuiID pid = make_id(id);
  // Opening comes before the open test, so the menu is drawn in the frame of the click.
  if (r.secondary_clicked) ImGui::OpenPopup(pid);
  if (!ImGui::IsPopupOpen(pid, ImGuiPopupFlags_None)) return false;
  if (closed_by_escape(*ctx_, pid)) return false;
  // The position is set in the frame of the click alone; afterwards the menu stays where it opened
  // while the pointer moves over its entries.
  if (r.secondary_clicked && r.pointer) ImGui::SetNextWindowPos(im(*r.pointer));
  if (!ImGui::BeginPopupEx(pid, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                    ImGuiWindowFlags_NoSavedSettings)) {
    return false;
  }
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  popup_body(*ctx_, *state_, min_width, body);
  ImGui::EndPopup();
  return true;
}

Response Ui::menu_item(std::string_view text) {
  const Style& st = ctx_->style();
  const Font f = body_font(*ctx_);
  const Vec2 ts = ctx_->text_size(text, f);
  // The entry spans the menu, so a click beside the text counts, and it can widen the menu if its
  // text needs more.
  Response r = allocate({std::max(available_width(), ts.x + 16), ts.y + 6}, Sense::Click, text);
  Painter p = painter();
  if (r.hovered) p.fill_rect(r.rect, 3, st.hovered.bg_fill);
  p.text({r.rect.left + 6, r.rect.center().y}, Align::LeftCenter, text, f, st.noninteractive.fg);
  if (r.clicked) ImGui::CloseCurrentPopup();
  return r;
}

// The button is drawn and may open the menu before popup_below() checks for it, so a click shows
// the menu at once.
bool Ui::menu_button(const std::string& id, std::string_view text,
                     const std::function<void(Ui&)>& body) {
  Response r = button(text);
  if (r.clicked) open_popup(id);
  return popup_below(id, r, 120, body);
}

// An entry that opens a further menu at its right side, on hover or click. It stays lit while that
// menu is open, even when the pointer has moved into it.
bool Ui::submenu(std::string_view text, const std::function<void(Ui&)>& body) {
  const Style& st = ctx_->style();
  const Font f = body_font(*ctx_);
  const std::string label = std::string(text);
  const Vec2 ts = ctx_->text_size(label, f);
  Response r = allocate({std::max(available_width(), ts.x + 28), ts.y + 6}, Sense::Click, label);
  Painter p = painter();
  const std::string id = label + "#sub";
  const ImGuiID pid = make_id(id);
  const bool open = ImGui::IsPopupOpen(pid, ImGuiPopupFlags_None);
  if (r.hovered || open) p.fill_rect(r.rect, 3, st.hovered.bg_fill);
  p.text({r.rect.left + 6, r.rect.center().y}, Align::LeftCenter, label, f, st.noninteractive.fg);
  p.text({r.rect.right - 8, r.rect.center().y}, Align::RightCenter, ">", f, st.noninteractive.fg);
  // The flag makes this do nothing while another pop-up is already open at the same level of the
  // stack.
  if ((r.hovered || r.clicked) && !open)
    ImGui::OpenPopupEx(pid, ImGuiPopupFlags_NoOpenOverExistingPopup);
  if (!ImGui::IsPopupOpen(pid, ImGuiPopupFlags_None)) return false;
  if (closed_by_escape(*ctx_, pid)) return false;
  ImGui::SetNextWindowPos(ImVec2(r.rect.right, r.rect.top));
  // The ChildMenu flag ties this window to the menu it came from, so the library treats the two as
  // one chain of menus.
  if (!ImGui::BeginPopupEx(pid, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                    ImGuiWindowFlags_NoSavedSettings |
                                    ImGuiWindowFlags_ChildMenu)) {
    return false;
  }
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  popup_body(*ctx_, *state_, 100, body);
  ImGui::EndPopup();
  return true;
}

// Draws the closed box, works out whether the keyboard belongs to it, then opens the list or
// steers it with the keys. The ListKeys kept in the context's memory carry the highlight from
// frame to frame and are shared with the entries drawn by selectable().
void Ui::combo(const std::string& id, std::string_view text, const std::function<void(Ui&)>& body,
               float min_width) {
  const Style& st = ctx_->style();
  const Font f = body_font(*ctx_);
  const Vec2 ts = ctx_->text_size(text, f);
  Response r = allocate({std::max(ts.x + 28, min_width), st.interact_height}, Sense::Click, id);
  Painter p = painter();
  p.fill_rect(r.rect, 3, r.hovered ? st.hovered.bg_fill : st.inactive.bg_fill);
  p.text({r.rect.left + 6, r.rect.center().y}, Align::LeftCenter, text, f, st.inactive.fg);
  p.polygon({{r.rect.right - 14, r.rect.center().y - 2},
             {r.rect.right - 6, r.rect.center().y - 2},
             {r.rect.right - 10, r.rect.center().y + 3}},
            st.inactive.fg);
  describe(r, AccessNode::Role::ComboBox, id);
  const std::string list = id + "#list";
  // The keyboard's combo box in this window: the one last clicked, else the first drawn since
  // the window came up. Alt+Down opens it while no text field has the keys.
  const std::string window_key =
      "combo/" + std::to_string(ImGui::GetCurrentWindow()->ID);
  if (ImGui::IsWindowAppearing()) ctx_->forget(window_key + "/focus");
  const std::uint64_t frame = ctx_->frame_number();
  auto* first = ctx_->get<std::pair<std::uint64_t, std::uint32_t>>(window_key + "/first");
  // A stored frame number other than the current one means that no combo box has been drawn yet in
  // this window this frame, so this one becomes the first. The pointer is fetched again because
  // the stored value has just been replaced.
  if (!first || first->first != frame) {
    ctx_->set_memory(window_key + "/first", std::make_pair(frame, r.id));
    first = ctx_->get<std::pair<std::uint64_t, std::uint32_t>>(window_key + "/first");
  }
  const std::uint32_t* focus = ctx_->get<std::uint32_t>(window_key + "/focus");
  // Only a dialog's combo boxes: in the grid Alt+Down opens the cell's own list.
  const bool in_dialog = std::string_view(ImGui::GetCurrentWindow()->Name).rfind("##window-", 0) == 0;
  const bool focused = in_dialog && (focus ? *focus == r.id : first->second == r.id);
  const std::string keys_key = id_key(list) + "#keys";
  if (!popup_open(list)) {
    // Dropping the keys while the list is closed makes the next opening start without an old
    // highlight.
    ctx_->forget(keys_key);
    // The key is consumed last in the condition, so a box without the keyboard leaves Alt+Down for
    // others.
    const bool alt_down = focused && !ctx_->text_field_focused() &&
                          ctx_->consume_key(Key::Down, Modifiers{false, false, true, false});
    if (r.clicked || alt_down) {
      open_popup(list);
      ctx_->set_memory(window_key + "/focus", r.id);
      ctx_->set_memory(keys_key, std::make_shared<ListKeys>());
      ctx_->request_repaint();
    }
  } else {
    if (r.clicked) ctx_->set_memory(window_key + "/focus", r.id);
    auto* kept = ctx_->get<std::shared_ptr<ListKeys>>(keys_key);
    if (!kept) {
      ctx_->set_memory(keys_key, std::make_shared<ListKeys>());
      kept = ctx_->get<std::shared_ptr<ListKeys>>(keys_key);
    }
    ListKeys& k = **kept;
    // The count dates from the last time the body ran, as this frame's entries are not drawn yet.
    const int last = k.count - 1;
    // The arrows start from the highlight, or from the selected entry if nothing is highlighted.
    // With entry 2 of 5 selected, Down highlights 3 and Up highlights 1; the ends, 0 and 4, stop
    // them.
    const int from = k.highlight >= 0 ? k.highlight : k.selected;
    bool moved = false;
    while (ctx_->consume_key(Key::Down)) k.highlight = std::min(from + 1, last), moved = true;
    while (ctx_->consume_key(Key::Up)) k.highlight = std::max(from < 0 ? 0 : from - 1, 0), moved = true;
    // Enter is consumed before the rest is tested, so an open list takes it even when there is
    // nothing to pick. With no highlight it confirms the selected entry.
    if (ctx_->consume_key(Key::Enter) && (k.highlight >= 0 || k.selected >= 0)) {
      if (k.highlight < 0) k.highlight = k.selected;
      k.activate = true;
    }
    if (moved || k.activate) ctx_->request_repaint();
    state_->next_list_keys = *kept;
  }
  popup_below(list, r, r.rect.width(), body);
  // If the pop-up was closed by Escape its body did not run and the keys were not taken. Clearing
  // them keeps them from reaching the next pop-up of this region.
  state_->next_list_keys.reset();
}

// The open state is kept in the context's memory under the id, and no entry means closed. Returns
// whether the body was run.
bool Ui::collapsing(const std::string& id, std::string_view header,
                    const std::function<void(Ui&)>& body) {
  const Style& st = ctx_->style();
  const Font f = body_font(*ctx_);
  const std::string key = id_key(id) + "#open";
  bool* open = ctx_->get<bool>(key);
  bool is_open = open && *open;
  Response r = allocate({std::max(available_width(), 40.f), f.size + 8}, Sense::Click, id);
  if (r.clicked) {
    // Toggling before the triangle and the body are drawn shows the new state in the frame of the
    // click.
    is_open = !is_open;
    ctx_->set_memory(key, is_open);
  }
  Painter p = painter();
  p.fill_rect(r.rect, 3, r.hovered ? st.hovered.bg_fill : st.inactive.bg_fill);
  const Vec2 c{r.rect.left + 9, r.rect.center().y};
  if (is_open) {
    p.polygon({{c.x - 4, c.y - 2}, {c.x + 4, c.y - 2}, {c.x, c.y + 3}}, st.inactive.fg);
  } else {
    p.polygon({{c.x - 2, c.y - 4}, {c.x + 3, c.y}, {c.x - 2, c.y + 4}}, st.inactive.fg);
  }
  p.text({r.rect.left + 20, r.rect.center().y}, Align::LeftCenter, header, f, st.inactive.fg);
  if (!is_open) return false;
  // The body's ids are placed under this header's id, so the same widgets can appear under two
  // headers. pop_id() must follow on this path; the closed path returns before the push.
  push_id(id);
  vertical([&](Ui& ui) {
    ui.space(2);
    body(ui);
  });
  pop_id();
  return true;
}

// Runs the body in a child window with nearly unlimited room and keeps the content size for the
// next frame's height. A vertical area shrinks to its content up to max_height; a horizontal one
// takes the full height and hides its scroll bar. A max_height of 0 means all the space available.
void Ui::scroll_area(const std::string& id, float max_height, bool horizontal,
                     const std::function<void(Ui&)>& body, float scroll_by,
                     const std::optional<Rect>* reveal_after) {
  const Rect avail = available();
  const std::string key = id_key(id) + "#content";
  Vec2 content{avail.width(), 0};
  if (Vec2* kept = ctx_->get<Vec2>(key)) content = *kept;
  // With max_height 200, content of 120 gives an area of 120, and content of 500 gives 200 and
  // scrolls. Before the content has been measured its height is 0, so the area starts at the
  // minimum of 1 and the repaint below corrects it.
  float h = max_height > 0 ? std::min(max_height, content.y) : avail.height();
  if (horizontal) h = max_height > 0 ? max_height : avail.height();
  h = std::max(h, 1.f);
  const float w = std::max(1.f, avail.width());
  Response place = allocate({w, h}, Sense::Hover, id + "#place");
  ImGui::SetCursorScreenPos(im(place.rect.min()));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, horizontal ? 0 : 8);
  ImGui::BeginChild(
      make_id(id), ImVec2(w, h), false,
      horizontal ? ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoScrollbar : 0);
  ImGuiWindow* win = ImGui::GetCurrentWindow();
  if (scroll_by != 0) ImGui::SetScrollX(win->Scroll.x + scroll_by);
  // The cursor already includes the scroll offset, so the origin moves as the area scrolls.
  // Subtracting it from a screen position gives a position within the content.
  const Vec2 origin = vec(win->DC.CursorPos);
  auto st = std::make_shared<State>();
  // The far edges are out of reach so that the content can run past the view. A vertical area
  // leaves 8 at the right for its scroll bar, the size pushed above.
  st->rect = {origin.x, origin.y, horizontal ? 1e6f : origin.x + w - (horizontal ? 0 : 8), 1e6f};
  st->cursor = origin;
  st->row_top = origin.y;
  st->extent = origin;
  st->draw_list = win->DrawList;
  st->layer = state_->layer;
  // The clip is the visible place, not the huge layout rectangle, so content scrolled out of view
  // counts as outside.
  st->clip = {place.rect.left, place.rect.top, place.rect.right, place.rect.bottom};
  st->id_path = id_key(id);
  st->in_menu = state_->in_menu;
  st->list_keys = state_->list_keys;
  if (horizontal) st->flow = Flow::Horizontal;
  Ui inner(*ctx_);
  inner.state_ = st;
  body(inner);
  const Vec2 used{std::max(st->extent.x, inner.state_->extent.x) - origin.x,
                  std::max(st->extent.y, inner.state_->extent.y) - origin.y};
  Vec2 e{inner.state_->extent.x - origin.x, inner.state_->extent.y - origin.y};
  (void)used;
  // The pointer leads to an optional that the body may fill in as it runs, which is why it is read
  // after the body.
  if (reveal_after && *reveal_after) {
    const Rect& reveal = **reveal_after;
    // The new scroll shows from the next frame, which an idle window would not draw unasked.
    if (horizontal) {
      const float vis_l = win->Scroll.x, vis_r = win->Scroll.x + w;
      const float l = reveal.left - origin.x, r = reveal.right - origin.x;
      if (l < vis_l || r > vis_r) {
        ImGui::SetScrollX(l < vis_l ? l : r - w);
        ctx_->request_repaint();
      }
    } else {
      const float vis_t = win->Scroll.y, vis_b = win->Scroll.y + h;
      const float t = reveal.top - origin.y, b = reveal.bottom - origin.y;
      if (t < vis_t || b > vis_b) {
        // Scrolls just far enough. With a view of 200 at scroll 0, a target from 250 to 270 sets
        // the scroll to 270 - 200 = 70; a target above the view is brought to the top edge.
        ImGui::SetScrollY(t < vis_t ? t : b - h);
        ctx_->request_repaint();
      }
    }
  }
  ImGui::SetCursorScreenPos(im(origin));
  // The body draws through our layout, not through library items, so this item tells the child
  // window how far it can scroll.
  ImGui::Dummy(ImVec2(std::max(1.f, e.x), std::max(1.f, e.y)));
  ImGui::EndChild();
  ImGui::PopStyleVar(2);
  Vec2* kept = ctx_->get<Vec2>(key);
  // The half unit stops rounding from asking for repaints without end.
  if (!kept || std::abs(kept->y - e.y) > 0.5f || std::abs(kept->x - e.x) > 0.5f) {
    ctx_->set_memory(key, e);
    ctx_->request_repaint();
  }
}

// Runs the body just for the rows the clipper finds in view, so a long list costs about as much as
// a short one. Rows are placed by multiplying the index by row_height, so the body must fit its
// content into that height.
void Ui::list_rows(const std::string& id, std::size_t count, float row_height,
                   float max_height, const std::function<void(Ui&, std::size_t)>& body) {
  const Rect avail = available();
  row_height = std::max(row_height, 1.f);
  // The total is kept in double because the count times the height can pass what a float holds
  // exactly.
  const double total = static_cast<double>(count) * row_height;
  const float h = std::max(1.f, static_cast<float>(std::min<double>(max_height, total)));
  const float w = std::max(1.f, avail.width());
  Response place = allocate({w, h}, Sense::Hover, id + "#place");
  ImGui::SetCursorScreenPos(im(place.rect.min()));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, 8);
  // Without this the library would add its item spacing between rows, and they would no longer lie
  // at multiples of row_height.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
  ImGui::BeginChild(make_id(id), ImVec2(w, h), false, 0);
  ImGuiWindow* win = ImGui::GetCurrentWindow();
  const Vec2 origin = vec(win->DC.CursorPos);
  ImGuiListClipper clipper;
  // The clipper counts in int, so the count is capped at 2^30 before the cast.
  clipper.Begin(static_cast<int>(std::min<std::size_t>(count, 1u << 30)), row_height);
  while (clipper.Step()) {
    for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
      const float top = origin.y + static_cast<float>(i) * row_height;
      auto st = std::make_shared<State>();
      st->rect = {origin.x, top, origin.x + w - 8, top + row_height};
      st->cursor = {origin.x, top};
      st->row_top = top;
      st->extent = st->cursor;
      st->draw_list = win->DrawList;
      st->layer = state_->layer;
      st->clip = {place.rect.left, place.rect.top, place.rect.right, place.rect.bottom};
      // The index is part of the id path, so widget state belongs to the row's position and not to
      // the data shown there.
      st->id_path = id_key(id) + "#" + std::to_string(i);
      st->in_menu = state_->in_menu;
      Ui row(*ctx_);
      row.state_ = st;
      body(row, static_cast<std::size_t>(i));
    }
    ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + clipper.DisplayEnd * row_height));
  }
  clipper.End();
  ImGui::SetCursorScreenPos(im(origin));
  ImGui::Dummy(ImVec2(1.f, static_cast<float>(std::min<double>(total, 1e9))));
  ImGui::EndChild();
  ImGui::PopStyleVar(3);
}

// Lays cells out with the column widths measured in the frame before while gathering this frame's.
// When they differ, the new widths are stored and another frame is asked for, so the columns
// settle after a change.
void Ui::grid(const std::string& id, int columns, bool striped,
              const std::function<void(Ui&)>& body) {
  const std::string key = id_key(id) + "#cols";
  std::vector<float> widths(columns, 0);
  if (auto* kept = ctx_->get<std::vector<float>>(key)) widths = *kept;
  const Rect avail = available();
  auto st = child_state(*state_, {avail.left, avail.top, state_->rect.right, avail.bottom});
  st->flow = Flow::Grid;
  st->columns = columns;
  st->col_widths = widths;
  st->striped = striped;
  st->grid_key = key;
  st->id_path = id_key(id);
  Ui g(*ctx_);
  g.state_ = st;
  body(g);
  // A body that does not close its last row gets it closed here, so that the row's height counts
  // in the extent.
  if (st->column > 0) g.end_row();
  std::vector<float> seen = st->col_seen;
  seen.resize(columns, 0);
  if (seen != widths) {
    ctx_->set_memory(key, seen);
    ctx_->request_repaint();
  }
  // The cells were laid out in a separate state, so the whole area is reserved in the parent in
  // one piece; otherwise the next widget would overlap the grid.
  allocate({std::max(0.f, st->extent.x - avail.left), std::max(0.f, st->extent.y - avail.top)},
           Sense::Hover, id + "#grid");
}

// Moves the cursor to the start of the next row. Outside a grid it does nothing.
void Ui::end_row() {
  State& s = *state_;
  if (s.flow != Flow::Grid) return;
  const Vec2 sp = ctx_->style().item_spacing;
  if (s.striped && s.row % 2 == 1) {
    float w = 0;
    // The stripe spans the columns' kept widths and the gaps after them. In a grid's first frame
    // those widths are 0, so stripes show properly from the next one.
    for (float c : s.col_widths) w += c + sp.x;
    Shape dummy;
    (void)dummy;
    const Rect stripe{s.rect.left, s.row_top, s.rect.left + w, s.row_top + s.row_height};
    ImDrawList* dl = s.draw_list;
    if (dl) {
      // Behind the row's content already drawn.
      dl->AddRectFilled(im(stripe.min()), im(stripe.max()),
                        im_color(ctx_->style().hovered.bg_fill.scaled(0.35f)));
    }
  }
  // With a row at 100, a height of 20 and a spacing of 4, the next row starts at 124 while the
  // extent ends at 120, so no gap trails the last row.
  s.row_top += s.row_height + sp.y;
  s.extent.y = std::max(s.extent.y, s.row_top - sp.y);
  s.row_height = 0;
  s.column = 0;
  ++s.row;
  s.cursor = {s.rect.left, s.row_top};
}

// The background must be painted before the content, whose size is not known yet, so the size kept
// from the last frame is used. The outline is drawn after the body and fits this frame's size
// exactly.
Rect Ui::frame(Color fill, float margin, float radius, std::optional<Color> stroke, float min_width,
               float min_height, const std::function<void(Ui&)>& body) {
  const Rect avail = available();
  // The position is part of the key, so several frames in one region keep their sizes apart
  // without the caller naming them.
  const std::string key = id_key("#frame") + std::to_string(static_cast<int>(avail.top)) + "," +
                          std::to_string(static_cast<int>(avail.left));
  Vec2 size{min_width, min_height};
  if (Vec2* kept = ctx_->get<Vec2>(key))
    size = {std::max(size.x, kept->x), std::max(size.y, kept->y)};
  // With a margin of 8, a minimum width of 100 and content of 140, the first fill is 116 wide. The
  // size is then kept, and the repaint fills 156.
  const Rect outer = Rect::from_size(avail.min(), {size.x + 2 * margin, size.y + 2 * margin});
  Painter p = painter();
  p.fill_rect(outer, radius, fill);
  auto st = child_state(
      *state_, {outer.left + margin, outer.top + margin,
                std::max(outer.left + margin + min_width, avail.right - margin), avail.bottom});
  Ui inner(*ctx_);
  inner.state_ = st;
  body(inner);
  const Vec2 used{std::max(min_width, st->extent.x - st->rect.left),
                  std::max(min_height, st->extent.y - st->rect.top)};
  if (stroke)
    p.stroke_rect(Rect::from_size(outer.min(), {used.x + 2 * margin, used.y + 2 * margin}), radius,
                  1, *stroke);
  Vec2* kept = ctx_->get<Vec2>(key);
  if (!kept || std::abs(kept->x - used.x) > 0.5f || std::abs(kept->y - used.y) > 0.5f) {
    ctx_->set_memory(key, used);
    ctx_->request_repaint();
  }
  // Space is reserved from what the content used, not from the kept size, so what follows is
  // placed correctly even in the first frame.
  Response r = allocate({used.x + 2 * margin, used.y + 2 * margin}, Sense::Hover, "#frame");
  return r.rect;
}

}  // namespace cellwright_ui::tk
