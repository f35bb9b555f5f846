// The data-sheet ribbon drawn: the row of groups with their collapse, the group frames, the
// folded groups with their pop-ups, and the five control faces with what a click does.

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "cellwright_engine/display.h"
#include "cellwright_model/color.h"
#include "cellwright_numfmt/number_format.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/border_preview.h"
#include "cellwright_ui/datasheet.h"
#include "cellwright_ui/ribbon.h"
#include "cellwright_ui/ribbon/ds_ribbon.h"
#include "cellwright_ui/theme.h"
#include "cellwright_ui/widgets.h"
#include "cmd/format/format.h"
#include "plv_base/utf8.h"

namespace cellwright_ui::ribbon::ds_ribbon {

namespace {

using tk::Color;
using tk::Rect;
using tk::Vec2;

// The family name is fixed, so the size is the one choice a caller makes; text must be measured
// and painted with the same size, as 11.5, 12 and 10.5 are below, or it drifts off centre or
// overflows its button.
tk::Font ui_font(float size) { return {"ui", size}; }

// Returns a complete JSON string literal, surrounding quotes included, so callers splice it
// straight after a key: a value of a"b becomes "a\"b". The dump throws on text that is not valid
// UTF-8.
std::string widgets_json_text(std::string_view s) { return nlohmann::json(std::string(s)).dump(); }

std::string tr(tk::Ui& ui, std::string_view key) { return widgets::tr(ui.ctx(), key); }

// Widths of translated labels in the interface font.
Measure measure_of(tk::Ui& ui) {
  // The text is translated before it is measured, so callers pass the untranslated label. The
  // returned function holds a reference to the Ui and must not outlive it.
  return [&ui](std::string_view text, float size) {
    return ui.ctx().text_size(tr(ui, text), ui_font(size)).x;
  };
}

bool dark(tk::Ui& ui) { return ui.ctx().theme() == tk::Theme::Dark; }

float ppp(tk::Ui& ui) { return ui.ctx().pixels_per_point(); }

// A coordinate on the centre of the physical pixel it falls in.
float pixel_centre(float x, float p) { return (std::floor(x * p) + 0.5f) / p; }

bool clicked(const tk::Response& r) { return r.clicked; }

// Draws the icon over whatever background was painted before it, so it has to come after
// background(). The ink depends on the theme and on whether the control is enabled.
void draw_icon(tk::Ui& ui, Rect r, Icon icon, bool enabled = true) {
  const theme::Tokens t = theme::Tokens::get(ui.ctx());
  tk::Painter p = ui.painter();
  paint(p, ppp(ui), r, icon, ink(ui.ctx().theme(), enabled), t.surface);
}

// Fills a box of 10 by 10 units around the centre; callers must leave 5 units free on each side of
// that point.
void chevron(tk::Ui& ui, Vec2 centre) {
  const theme::Tokens t = theme::Tokens::get(ui.ctx());
  tk::Painter p = ui.painter();
  paint(p, ppp(ui), Rect{centre.x - 5, centre.y - 5, centre.x + 5, centre.y + 5}, Icon::Chevron,
        t.text_muted, t.surface);
}

// Paints the state of a control beneath its icon and label, so it must run before either is drawn.
// An idle, unchecked control paints nothing and shows the ribbon surface through.
void background(tk::Ui& ui, Rect rect, const tk::Response& r, bool checked) {
  const theme::Tokens t = theme::Tokens::get(ui.ctx());
  tk::Painter p = ui.painter();
  // The checked look takes precedence over hover: a checked control does not change under the
  // pointer, and a press is laid over the checked fill instead of replacing it.
  if (checked) {
    // The dark theme takes its checked colours from the tokens, the light one uses two fixed
    // colours, so a change to the accent tokens shows here in the dark theme alone.
    if (dark(ui)) {
      p.fill_rect(rect, 4, t.accent_soft);
      p.stroke_rect(rect, 4, 1, t.accent);
    } else {
      p.fill_rect(rect, 4, Color::rgb(0xE3, 0xEB, 0xFD));
      p.stroke_rect(rect, 4, 1, Color::rgb(0xB5, 0xC8, 0xF6));
    }
    if (r.held) p.fill_rect(rect, 4, t.pressed);
    return;
  }
  if (r.held) {
    p.fill_rect(rect, 4, t.pressed);
  } else if (r.hovered) {
    p.fill_rect(rect, 4, t.hover);
  }
}

// The control's name for assistive technology and its hover text, both translated.
void tip(tk::Ui& ui, const tk::Response& r, std::string_view name, std::string_view tooltip) {
  ui.describe(r, tk::AccessNode::Role::Button, tr(ui, name));
  ui.tooltip(r, tr(ui, tooltip));
}

// The tall face: a 24-unit icon, the label centred 44 units down and, with a menu, a chevron
// centred at 57. That chevron needs more than the 56 units the tall command buttons have; folded
// groups, which ask for one, pass a height of 72.
tk::Response big(tk::Ui& ui, Icon icon, std::string_view label, std::string_view tooltip,
                 bool has_menu, float width, float height) {
  // The id comes from the untranslated label, so it stays the same when the interface language
  // changes. The suffix keeps this face's id apart from that of another face with the same name.
  tk::Response r = ui.allocate({width, height}, tk::Sense::Click, std::string(label) + "#big");
  background(ui, r.rect, r, false);
  const float cx = r.rect.center().x;
  draw_icon(ui, {cx - 12, r.rect.top + 7, cx + 12, r.rect.top + 31}, icon);
  const theme::Tokens t = theme::Tokens::get(ui.ctx());
  const std::string text = tr(ui, label);
  const Vec2 size = ui.ctx().text_size(text, ui_font(11.5f));
  // The position is rounded to whole units so the label does not sit at a fraction of one: a label
  // 33 wide centred on 50 would start at 33.5 and is moved to 34.
  ui.painter().text({std::round(cx - size.x / 2), std::round(r.rect.top + 44 - size.y / 2)},
                    tk::Align::LeftTop, text, ui_font(11.5f), t.text);
  if (has_menu) chevron(ui, {cx, r.rect.top + 57});
  tip(ui, r, label, tooltip);
  return r;
}

// The 26-unit-high face, with or without a label. The name feeds both the id and the accessible
// name, so an icon-only button still has one; the label affects just what is painted and how wide
// the button is.
tk::Response button(tk::Ui& ui, Icon icon, std::optional<std::string_view> label, bool has_menu,
                    bool checked, std::string_view name, std::string_view tooltip,
                    bool enabled = true) {
  const std::string text = label ? tr(ui, *label) : std::string();
  // The text starts 28 units in (6 of margin, then 22 for the icon and its gap) and keeps 7 free
  // on the right, with 12 more for a chevron. A label 40 wide gives 75, or 87 with a menu. Without
  // a label, the 16-unit icon has 5 on each side, making 26.
  const float width =
      label ? std::ceil(ui.ctx().text_size(text, ui_font(12)).x + 28 + 7 + (has_menu ? 12 : 0))
            : (has_menu ? 36.0f : 26.0f);
  tk::Response r = ui.allocate({width, 26}, enabled ? tk::Sense::Click : tk::Sense::Hover,
                               std::string(name) + "#btn");
  // A disabled button still senses hover so that its tooltip appears. Clearing the flag lets
  // callers test the click without asking again whether the button was enabled.
  if (!enabled) r.clicked = false;
  background(ui, r.rect, r, checked);
  const float left = r.rect.left + (label ? 6 : 5);
  const float cy = r.rect.center().y;
  draw_icon(ui, {left, cy - 8, left + 16, cy + 8}, icon, enabled);
  if (label) {
    const theme::Tokens t = theme::Tokens::get(ui.ctx());
    ui.painter().text({left + 22, cy}, tk::Align::LeftCenter, text, ui_font(12),
                      enabled ? t.text : t.text_muted);
  }
  if (has_menu) chevron(ui, {r.rect.right - 7, cy + 0.5f});
  tip(ui, r, name, tooltip);
  return r;
}

// What a split button reports back. The main part is reduced to its click, while the arrow's whole
// response is kept because drop_down needs it as the anchor of the pop-up as well as for its
// click.
struct SplitResult {
  bool main = false;
  tk::Response arrow;
};

// Draws one face with two click targets: the left 26 units run the command, the right 10 open the
// menu. With a colour given, a bar of that colour is drawn under the icon; without one, the icon
// is centred vertically.
SplitResult split(tk::Ui& ui, Icon icon, std::optional<Color> colour, std::string_view name) {
  // The whole face is allocated once to take its place in the row and senses hover only; the two
  // interact calls below claim the clicks for their own parts.
  tk::Response whole = ui.allocate({36, 26}, tk::Sense::Hover, std::string(name) + "#split");
  const Rect main_r{whole.rect.left, whole.rect.top, whole.rect.left + 26, whole.rect.bottom};
  const Rect arrow_r{whole.rect.left + 26, whole.rect.top, whole.rect.right, whole.rect.bottom};
  tk::Response main = ui.interact(main_r, std::string(name) + "#main", tk::Sense::Click);
  tk::Response arrow = ui.interact(arrow_r, std::string(name) + "#arrow", tk::Sense::Click);
  const theme::Tokens t = theme::Tokens::get(ui.ctx());
  tk::Painter p = ui.painter();
  // Hovering either half tints both, so they read as one control, and the pressed tint then covers
  // just the half being held. The dividing line belongs to this state and is absent when the
  // control is idle.
  if (main.hovered || main.held || arrow.hovered || arrow.held) {
    p.fill_rect(whole.rect, 4, t.hover);
    if (main.held)
      p.fill_rect(main_r, 4, t.pressed);
    else if (arrow.held)
      p.fill_rect(arrow_r, 4, t.pressed);
    // The line is one physical pixel thick and is centred on a pixel, so it covers exactly one
    // column instead of blurring over two. At 1.5 pixels per point, x = 36 falls on pixel 54 and
    // becomes 54.5 / 1.5, about 36.33.
    const float x = pixel_centre(whole.rect.left + 26, ppp(ui));
    p.line({x, whole.rect.top + 5}, {x, whole.rect.bottom - 5}, 1 / ppp(ui), t.separator);
  }
  const float cy = whole.rect.center().y;
  // The icon moves up 2 units to make room for the colour bar. With the centre at 13 and a scale
  // of 1, the icon spans 3 to 19 and the bar 22 to 25, inside the 26-unit face.
  const float top = cy - 8 - (colour ? 2 : 0);
  draw_icon(ui, {whole.rect.left + 5, top, whole.rect.left + 21, top + 16}, icon);
  if (colour) {
    // Snapped to a physical pixel edge so that the top of the thin bar stays sharp at fractional
    // scales.
    const float bar_top = std::round((cy + 8.5f) * ppp(ui)) / ppp(ui);
    const Rect bar{whole.rect.left + 6, bar_top, whole.rect.left + 20, bar_top + 3};
    p.fill_rect(bar, 1, *colour);
    // A nearly white bar would vanish against a light surface, so it gets a hairline outline. All
    // three channels must exceed 240: 255, 255, 255 is outlined, 255, 255, 0 is not.
    if (colour->r > 240 && colour->g > 240 && colour->b > 240)
      p.stroke_rect(bar, 1, 1 / ppp(ui), t.separator);
  }
  chevron(ui, {arrow_r.center().x, cy + 0.5f});
  const std::string named = tr(ui, name);
  ui.describe(main, tk::AccessNode::Role::Button, named);
  ui.describe(arrow, tk::AccessNode::Role::Button, named + " options");
  ui.tooltip(main, named);
  return {main.clicked, arrow};
}

// Draws the closed combo box and returns its response. It opens nothing itself: the caller hands
// the response to editable_combo, which deals with the list and the typing.
tk::Response combo_face(tk::Ui& ui, std::string_view text, std::string_view name, float width) {
  tk::Response r = ui.allocate({width, 26}, tk::Sense::Click, std::string(name) + "#combo");
  const Rect box{r.rect.left, r.rect.top + 1, r.rect.right, r.rect.bottom - 1};
  const theme::Tokens t = theme::Tokens::get(ui.ctx());
  tk::Painter p = ui.painter();
  p.fill_rect(box, 4, t.field_bg);
  // A quarter of the way from the border colour to the muted text colour.
  const auto mix = [](std::uint8_t a, std::uint8_t b) {
    // The operands are promoted to int, so the difference may be negative: from 200 towards 100
    // gives 200 - 25 = 175. The result stays between the two inputs and so fits the byte.
    return static_cast<std::uint8_t>(std::round(a + (b - a) * 0.25));
  };
  const Color outline =
      r.hovered ? t.text_muted
                : Color::rgb(mix(t.border.r, t.text_muted.r), mix(t.border.g, t.text_muted.g),
                             mix(t.border.b, t.text_muted.b));
  p.stroke_rect(box, 4, 1, outline);
  // Long text is cut off 18 units before the right edge instead of running under the chevron,
  // which covers the span from 16 to 6 units before that edge.
  tk::Painter clipped = p.with_clip({box.left, box.top, box.right - 18, box.bottom});
  clipped.text({box.left + 8, box.center().y}, tk::Align::LeftCenter, text, ui_font(12), t.text);
  chevron(ui, {r.rect.right - 11, r.rect.center().y + 0.5f});
  const std::string named = tr(ui, name);
  ui.describe(r, tk::AccessNode::Role::ComboBox, named);
  ui.tooltip(r, named);
  return r;
}

// The KeyTip focus request naming this control: consumed, and its drop-down opens now.
bool take_keytip(SheetApp& app, std::string_view command) {
  // With no request pending the comparison is unequal and nothing happens. A request for another
  // control is left in place for that control to find when it is drawn.
  if (app.ui_state.pending_dropdown != command) return false;
  // Cleared on first sight; otherwise the drop-down would be told to open again on each following
  // frame and could not be closed.
  app.ui_state.pending_dropdown.reset();
  return true;
}

// Opens the pop-up on a click of the anchor or on a KeyTip request, then offers the body for
// drawing. It has to be called on each frame, not just on the click. The bodies passed in capture
// locals by reference, so they must have run by the time this returns.
void drop_down(tk::Ui& ui, const std::string& id, const tk::Response& anchor, bool open_now,
               const std::function<void(tk::Ui&)>& body) {
  if (anchor.clicked || open_now) {
    ui.open_popup(id);
  }
  ui.popup_below(id, anchor, 220, body);
}

// Turns a stored colour into a paintable one. Text that swatch_of cannot resolve gives nullopt,
// and split then leaves out the colour bar.
std::optional<Color> colour_of(std::string_view text) {
  const auto rgb = ribbon::swatch_of(text);
  if (!rgb) return std::nullopt;
  return Color::rgb((*rgb)[0], (*rgb)[1], (*rgb)[2]);
}

// Serves both the fill and the font colour. The main part applies the remembered colour again, the
// arrow opens the palette, and a choice there runs the same command with the new colour.
void colour_split(SheetApp& app, tk::Ui& ui, Ctl c) {
  const bool fill = c == Ctl::FillColor;
  // A reference into the app's state, not a copy: assigning to it below is what changes the bar
  // and the main part's colour from the next draw on.
  std::string& last = fill ? app.fill_color : app.font_color;
  const std::string_view command = fill ? "home.fillColor" : "home.fontColor";
  const SplitResult s = split(ui, fill ? Icon::FillColor : Icon::FontColor, colour_of(last),
                              fill ? "Fill Color" : "Font Color");
  if (s.main) app.run_or_alert(command, "{\"color\":" + widgets_json_text(last) + "}");
  const std::string id = std::string(command) + "#palette";
  drop_down(ui, id, s.arrow, take_keytip(app, command), [&](tk::Ui& pop) {
    if (auto chosen = widgets::color_palette(pop, ribbon::theme_colors(app),
                                             tr(pop, fill ? "No Fill" : "Automatic"))) {
      std::string sent = *chosen;
      // The palette reports its no-colour entry as "none" for both controls, but the font colour
      // command is sent "auto" in that case. The remembered colour is left alone, so after
      // choosing No Fill the main part still applies the last real colour.
      if (*chosen == "none") {
        sent = fill ? "none" : "auto";
      } else {
        last = *chosen;
      }
      app.run_or_alert(command, "{\"color\":" + widgets_json_text(sent) + "}");
      pop.close_popup();
    }
  });
}

}  // namespace

// Takes a snapshot of the active cell's style for the controls to show; the rest of a larger
// selection is not consulted. Without a document, sheet or workbook the defaults of ActiveStyle
// are returned.
ActiveStyle active_style(const SheetApp& app) {
  ActiveStyle s;
  const auto* doc = app.active_doc();
  const auto* sheet = app.active_sheet();
  if (!doc || !sheet || !doc->workbook) return s;
  const auto cell = doc->selection.active;
  const auto& st = doc->workbook->styles.get(sheet->style_id(cell.row, cell.col));
  s.font_name = st.font.name;
  s.font_size = st.font.size;
  s.bold = st.font.bold;
  s.italic = st.font.italic;
  s.strike = st.font.strike;
  s.wrap = st.align.wrap;
  using H = cellwright_model::style::HAlign;
  using Va = cellwright_model::style::VAlign;
  // Alignments become small numbers that ctl compares against: 1 left, 2 centre, 3 right, 0
  // general. Any other alignment becomes 4, which matches no button, so none of the three is lit.
  s.h_align = st.align.h == H::Left      ? 1
              : st.align.h == H::Center  ? 2
              : st.align.h == H::Right   ? 3
              : st.align.h == H::General ? 0
                                         : 4;
  // Here 0 is top, 1 middle and 2 bottom, and anything else is 3, which lights no button. The
  // numbering differs from the horizontal one, where 0 means general.
  s.v_align = st.align.v == Va::Top      ? 0
              : st.align.v == Va::Center ? 1
              : st.align.v == Va::Bottom ? 2
                                         : 3;
  s.number_format = st.num_fmt.text();
  return s;
}

namespace {

// With no active document there is no history, so both directions report false and their buttons
// are drawn disabled.
bool enabled_history(const SheetApp& app, bool redo) {
  const auto* doc = app.active_doc();
  return doc && !(redo ? doc->redo.empty() : doc->undo.empty());
}

// A command icon button: no label, no menu, its tooltip as its name.
void icon_button(SheetApp& app, tk::Ui& ui, Icon icon, std::string_view tooltip,
                 std::string_view command, bool checked) {
  if (clicked(button(ui, icon, std::nullopt, false, checked, tooltip, tooltip)))
    app.run_or_alert(command, "{}");
}

// Derives the category from the format code itself: the code is parsed, its kind is looked up by
// name, and that name is translated. A custom code therefore shows the category it parses to.
std::string category_of(const std::string& code, tk::Ui& ui) {
  const auto kind = cellwright_engine::display::parsed(code).kind();
  return tr(ui, cellwright_numfmt::format_kind_name(kind));
}

// Pads with spaces on the chosen side up to a width counted in characters, not bytes, so that
// accented or non-Latin labels are not padded short. Text already that wide is returned whole,
// never cut: "Date" padded to 12 gains 8 spaces.
std::string padded(std::string text, std::size_t width, bool left) {
  const std::size_t n = plv_base::utf8::char_count(text);
  if (n >= width) return text;
  const std::string pad(width - n, ' ');
  return left ? pad + text : text + pad;
}

}  // namespace

// Draws one control at the given level and carries out its click in the same call. The shape
// supplies label, icon and widths; the style decides what is lit or shown as current. A control
// with a drop-down must be called on each frame for its pop-up to go on being drawn.
void ctl(SheetApp& app, tk::Ui& ui, Ctl c, Level level, const ActiveStyle& style) {
  const Shape sh = shape(c);
  // Must agree with the height group() reserves for a single-control column: 56 units at these two
  // levels, 26 otherwise.
  const bool tall = level == Level::Full || level == Level::Compact;
  // Shows the label at the Full level and just the icon at the others. It dereferences the shape's
  // icon, so it may be used only for controls whose shape has one.
  const auto labeled = [&](bool checked, std::string_view tooltip, bool enabled = true) {
    const std::optional<std::string_view> label =
        level == Level::Full ? std::optional<std::string_view>(sh.label) : std::nullopt;
    return button(ui, *sh.icon, label, sh.menu, checked, sh.label, tooltip, enabled);
  };
  switch (c) {
    case Ctl::Transpose: {
      if (!app.datasheet_series_in_rows) return;  // no orientation to turn: the column stays empty
      // The tooltip describes the present orientation and what a click will change it to.
      const bool transposed = !*app.datasheet_series_in_rows;
      const std::string_view tooltip =
          transposed
              ? "Series in columns: each column is a series. Click to read each row as a series."
              : "Series in rows: each row is a series. Click to read each column as a series.";
      const tk::Response r =
          tall ? big(ui, Icon::Transpose, "Transpose", tooltip, false,
                     ctl_w(measure_of(ui), c, level), 56)
               : button(ui, Icon::Transpose, std::nullopt, false, false, "Transpose", tooltip);
      // The click just raises a flag; the orientation itself is not altered here, so the tooltip
      // keeps its old wording until datasheet_series_in_rows changes.
      if (clicked(r)) app.datasheet_orientation_changed = true;
      return;
    }
    case Ctl::Undo:
    case Ctl::Redo: {
      const bool redo = c == Ctl::Redo;
      const bool on = enabled_history(app, redo);
      // The button is drawn even when there is nothing to undo or redo, greyed and without clicks,
      // so the row does not shift as the history fills and empties.
      if (clicked(labeled(false, redo ? "Redo (Ctrl+Y)" : "Undo (Ctrl+Z)", on)) && on)
        app.run_or_alert(redo ? "edit.redo" : "edit.undo", "{}");
      return;
    }
    case Ctl::Paste: {
      const tk::Response r =
          tall ? big(ui, Icon::Paste, "Paste", "Paste (Ctrl+V)", false,
                     ctl_w(measure_of(ui), c, level), 56)
               : button(ui, Icon::Paste, std::nullopt, false, false, "Paste", "Paste (Ctrl+V)");
      if (clicked(r)) app.paste_from_clipboard();
      return;
    }
    case Ctl::Cut:
    case Ctl::Copy:
      if (clicked(labeled(false, c == Ctl::Cut ? "Cut (Ctrl+X)" : "Copy (Ctrl+C)")))
        app.copy_to_clipboard(ui.ctx(), c == Ctl::Cut ? "edit.cut" : "edit.copy");
      return;
    case Ctl::FontName: {
      const tk::Response r =
          combo_face(ui, style.font_name, "Font", level == Level::Full ? sh.full : sh.compact);
      // Pairs of the value reported back and the text shown in the list. For fonts the two are the
      // same; the number format list below makes them differ.
      std::vector<std::pair<std::string, std::string>> items;
      for (auto f : font_names()) items.emplace_back(f, f);
      // A typed name that is not in the list is not a font this sheet offers.
      const auto chosen = ribbon::editable_combo(ui, r, "font", style.font_name, items,
                                                 take_keytip(app, "home.fontName"));
      if (chosen.kind == ribbon::ComboResult::Kind::Picked)
        app.run_or_alert("home.fontName", "{\"name\":" + widgets_json_text(chosen.text) + "}");
      return;
    }
    case Ctl::FontSize: {
      const std::string current = font_size_text(style.font_size);
      const tk::Response r = combo_face(ui, current, "Font Size", sh.full);
      std::vector<std::pair<std::string, std::string>> items;
      for (auto f : font_sizes()) items.emplace_back(f, f);
      // A picked size and a typed one alike; text that is no number does nothing.
      const auto chosen =
          ribbon::editable_combo(ui, r, "size", current, items, take_keytip(app, "home.fontSize"));
      if (chosen.kind != ribbon::ComboResult::Kind::None)
        if (auto params = font_size_params(chosen.text))
          app.run_or_alert("home.fontSize", *params);
      return;
    }
    case Ctl::GrowFont:
      icon_button(app, ui, Icon::GrowFont, "Increase Font Size", "home.increaseFontSize", false);
      return;
    case Ctl::ShrinkFont:
      icon_button(app, ui, Icon::ShrinkFont, "Decrease Font Size", "home.decreaseFontSize", false);
      return;
    case Ctl::Bold:
      icon_button(app, ui, Icon::Bold, "Bold (Ctrl+B)", "home.bold", style.bold);
      return;
    case Ctl::Italic:
      icon_button(app, ui, Icon::Italic, "Italic (Ctrl+I)", "home.italic", style.italic);
      return;
    case Ctl::Strikethrough:
      icon_button(app, ui, Icon::Strikethrough, "Strikethrough", "home.strikethrough",
                  style.strike);
      return;
    case Ctl::AlignTop:
      icon_button(app, ui, Icon::AlignTop, "Top Align", "home.alignTop", style.v_align == 0);
      return;
    case Ctl::AlignMiddle:
      icon_button(app, ui, Icon::AlignMiddle, "Middle Align", "home.alignMiddle",
                  style.v_align == 1);
      return;
    case Ctl::AlignBottom:
      icon_button(app, ui, Icon::AlignBottom, "Bottom Align", "home.alignBottom",
                  style.v_align == 2);
      return;
    case Ctl::AlignLeft:
      icon_button(app, ui, Icon::AlignLeft, "Align Left", "home.alignLeft", style.h_align == 1);
      return;
    case Ctl::AlignCenter:
      icon_button(app, ui, Icon::AlignCenter, "Center", "home.alignCenter", style.h_align == 2);
      return;
    case Ctl::AlignRight:
      icon_button(app, ui, Icon::AlignRight, "Align Right", "home.alignRight", style.h_align == 3);
      return;
    case Ctl::Percent:
      icon_button(app, ui, Icon::Percent, "Percent Style", "home.percent", false);
      return;
    case Ctl::Comma:
      icon_button(app, ui, Icon::Comma, "Comma Style", "home.comma", false);
      return;
    case Ctl::MoreDecimals:
      icon_button(app, ui, Icon::MoreDecimals, "Increase Decimal", "home.increaseDecimal", false);
      return;
    case Ctl::FewerDecimals:
      icon_button(app, ui, Icon::FewerDecimals, "Decrease Decimal", "home.decreaseDecimal", false);
      return;
    case Ctl::WrapText:
      // The style supplies the lit state and the command is sent without a target value, so the
      // button itself does not decide whether wrapping goes on or off.
      if (clicked(labeled(style.wrap, "Wrap Text"))) app.run_or_alert("home.wrapText", "{}");
      return;
    case Ctl::Underline: {
      const SplitResult s = split(ui, Icon::Underline, std::nullopt, "Underline (Ctrl+U)");
      if (s.main) app.run_or_alert("home.underline", "{}");
      drop_down(ui, "underline#menu", s.arrow, false,
                [&](tk::Ui& pop) { ribbon::menu_items(app, pop, menu_of(c)); });
      return;
    }
    case Ctl::Accounting: {
      const SplitResult s = split(ui, Icon::Accounting, std::nullopt, "Accounting Number Format");
      if (s.main) app.run_or_alert("home.accounting", "{}");
      drop_down(ui, "accounting#menu", s.arrow, false,
                [&](tk::Ui& pop) { ribbon::menu_items(app, pop, menu_of(c)); });
      return;
    }
    case Ctl::Borders: {
      const SplitResult s = split(ui, Icon::Borders, std::nullopt, "Borders");
      // The main part repeats the last preset picked from the gallery, which is kept in the app's
      // state and so survives the pop-up closing.
      if (s.main)
        app.run_or_alert("home.borders",
                         "{\"preset\":" + widgets_json_text(app.border_preset) + "}");
      drop_down(ui, "borders#gallery", s.arrow, false, [&](tk::Ui& pop) {
        for (const BorderPreset& b : border_presets()) {
          if (border_preview::preset_button(pop, b.label, b.preset).clicked) {
            // Remembered before the command runs, so the main part repeats this choice even if the
            // command ends in an alert.
            app.border_preset = std::string(b.preset);
            app.run_or_alert("home.borders", "{\"preset\":" + widgets_json_text(b.preset) + "}");
          }
        }
        pop.separator();
        if (pop.button("More Borders…").clicked) {
          app.open_dialog("formatCells", R"({"tab":"Border"})");
          pop.close_popup();
        }
      });
      return;
    }
    case Ctl::FillColor:
    case Ctl::FontColor:
      colour_split(app, ui, c);
      return;
    case Ctl::NumberFormat: {
      const tk::Response r = combo_face(ui, category_of(style.number_format, ui), "Number Format",
                                        level == Level::Full ? sh.full : sh.compact);
      std::vector<std::pair<std::string, std::string>> items;
      const auto* doc = app.active_doc();
      const auto* sheet = app.active_sheet();
      // The list is rebuilt on each draw, open or not, so the previews follow the active cell.
      // Each one is that cell's value formatted with the category's own code; without a workbook
      // the previews stay blank.
      for (auto cat : format_categories()) {
        std::string preview;
        if (doc && sheet && doc->workbook) {
          const auto v = sheet->value(doc->selection.active.row, doc->selection.active.col);
          const std::string code = cellwright_engine::cmd::format::format_code_for(cat);
          preview = cellwright_engine::display::format(v, code, *doc->workbook).text;
        }
        // The untranslated category is the value sent with the command; the translated one is only
        // shown. Padding to 12 characters lines the previews up where the font's glyphs are
        // equally wide.
        items.emplace_back(cat, padded(tr(ui, cat), 12, false) + "   " + preview);
      }
      // A marker, not a format: it is caught below and opens the dialog, so it must never equal a
      // category name.
      items.emplace_back("__more", padded(tr(ui, "More Number Formats…"), 12, true));
      const auto chosen =
          ribbon::editable_combo(ui, r, "number", "", items, take_keytip(app, "home.numberFormat"));
      if (chosen.kind == ribbon::ComboResult::Kind::Picked) {
        if (chosen.text == "__more") {
          app.open_dialog("formatCells", R"({"tab":"Number"})");
        } else {
          app.run_or_alert("home.numberFormat",
                           "{\"format\":" + widgets_json_text(chosen.text) + "}");
        }
      }
      return;
    }
    case Ctl::ConditionalFormat: {
      const tk::Response r = button(ui, Icon::ConditionalFormat, std::nullopt, true, false,
                                    "Conditional Formatting", "Conditional Formatting");
      drop_down(ui, "cf#menu", r, false, [&](tk::Ui& pop) { ribbon::cf_menu(app, pop); });
      return;
    }
    case Ctl::AutoSum: {
      const tk::Response r = labeled(false, "AutoSum (Ctrl+Shift+T)");
      drop_down(ui, "autosum#menu", r, false, [&](tk::Ui& pop) {
        for (const char* f : {"SUM", "AVERAGE", "COUNT", "MAX", "MIN"}) {
          if (pop.button(f, std::nullopt, Vec2{160, 22}).clicked) {
            // The names in this list are plain letters, so they can go between the quotes without
            // JSON escaping. Text with quotes or backslashes would need widgets_json_text.
            app.run_or_alert("formulas.autoSum", std::string("{\"function\":\"") + f + "\"}");
            pop.close_popup();
          }
        }
        pop.separator();
        if (pop.button("More Functions…", std::nullopt, Vec2{160, 22}).clicked) {
          app.open_dialog("insertFunction", "{}");
          pop.close_popup();
        }
      });
      return;
    }
    case Ctl::Insert:
    case Ctl::Delete:
    case Ctl::Format:
    case Ctl::Fill:
    case Ctl::Clear:
    case Ctl::SortFilter:
    case Ctl::FindSelect: {
      // Indexed by the distance from Ctl::Insert, so it depends on the order of the enumerators:
      // adding or moving one between Insert and FindSelect shifts the tooltips unless the table
      // changes with it.
      static constexpr std::string_view kTips[] = {
          "Insert", "Delete", "Format", "", "Fill", "Clear", "Sort & Filter", "Find & Replace"};
      const tk::Response r =
          labeled(false, kTips[static_cast<int>(c) - static_cast<int>(Ctl::Insert)]);
      // The untranslated label makes the id, which gives each of these controls a pop-up of its
      // own although they share this code.
      drop_down(ui, std::string(sh.label) + "#menu", r, false,
                [&](tk::Ui& pop) { ribbon::menu_items(app, pop, menu_of(c)); });
      return;
    }
  }
}

namespace {

// The key tip badge of one control under the rectangle it took: the control's own sequence,
// or for a drop-down the sequence its items share. Splits carry theirs under the arrow part.
void badge(SheetApp& app, tk::Ui& ui, Ctl c, tk::Rect rect) {
  // Leaves early when the tips are hidden, which is the usual state, before the table is searched.
  if (!app.key_tips.shown()) return;
  struct Tip {
    Ctl ctl;
    // True when the control merely opens a menu: the badge then shows what the sequences of all
    // the ids have in common. Otherwise the first id alone is used, so a list must not be empty.
    bool anchor;
    std::vector<std::string_view> ids;
  };
  static const std::vector<Tip> kTips = {
      {Ctl::Paste, false, {"edit.paste"}},
      {Ctl::Cut, false, {"edit.cut"}},
      {Ctl::Copy, false, {"edit.copy"}},
      {Ctl::FontName, false, {"home.fontName"}},
      {Ctl::FontSize, false, {"home.fontSize"}},
      {Ctl::GrowFont, false, {"home.increaseFontSize"}},
      {Ctl::ShrinkFont, false, {"home.decreaseFontSize"}},
      {Ctl::Bold, false, {"home.bold"}},
      {Ctl::Italic, false, {"home.italic"}},
      {Ctl::Underline, false, {"home.underline"}},
      {Ctl::Strikethrough, false, {"home.strikethrough"}},
      {Ctl::Borders, false, {"home.borders"}},
      {Ctl::FillColor, false, {"home.fillColor"}},
      {Ctl::FontColor, false, {"home.fontColor"}},
      {Ctl::AlignTop, false, {"home.alignTop"}},
      {Ctl::AlignMiddle, false, {"home.alignMiddle"}},
      {Ctl::AlignBottom, false, {"home.alignBottom"}},
      {Ctl::WrapText, false, {"home.wrapText"}},
      {Ctl::AlignLeft, false, {"home.alignLeft"}},
      {Ctl::AlignCenter, false, {"home.alignCenter"}},
      {Ctl::AlignRight, false, {"home.alignRight"}},
      {Ctl::NumberFormat, false, {"home.numberFormat"}},
      {Ctl::ConditionalFormat,
       true,
       {"home.conditionalFormat", "home.manageRules", "home.clearRules"}},
      {Ctl::Accounting, false, {"home.accounting"}},
      {Ctl::Percent, false, {"home.percent"}},
      {Ctl::Comma, false, {"home.comma"}},
      {Ctl::MoreDecimals, false, {"home.increaseDecimal"}},
      {Ctl::FewerDecimals, false, {"home.decreaseDecimal"}},
      {Ctl::Insert, true, {"dialog:insertCells", "home.insertRows", "home.insertColumns"}},
      {Ctl::Delete, true, {"dialog:deleteCells", "home.deleteRows", "home.deleteColumns"}},
      {Ctl::Format,
       true,
       {"dialog:rowHeight", "home.autofitRowHeight", "dialog:columnWidth",
        "home.autofitColumnWidth", "dialog:formatCells"}},
      {Ctl::AutoSum, false, {"formulas.autoSum"}},
      {Ctl::Fill,
       true,
       {"edit.fillDown", "edit.fillRight", "edit.fillUp", "edit.fillLeft", "dialog:series"}},
      {Ctl::Clear, true, {"edit.clearAll", "edit.clearFormats", "edit.clearContents"}},
      {Ctl::SortFilter,
       true,
       {"data.sortAscending", "data.sortDescending", "dialog:sort", "data.filter",
        "data.clearFilter", "data.reapply"}},
      {Ctl::FindSelect, true, {"dialog:find", "dialog:goTo"}},
  };
  const auto it =
      std::find_if(kTips.begin(), kTips.end(), [&](const Tip& t) { return t.ctl == c; });
  // Controls without an entry, such as Undo, Redo and Transpose, get no badge. A control that drew
  // nothing leaves the row's cursor where it was, which makes the rectangle 2 units narrower than
  // nothing, and it is passed over too.
  if (it == kTips.end() || rect.width() <= 0) return;
  // The rectangle is a copy, so narrowing it moves the badge and not the control: a split spanning
  // 0 to 36 gets its badge under 23 to 36.
  if (shape(c).kind == Shape::Kind::Split) rect.left = rect.right - 13;
  tk::Response at;
  at.rect = rect;
  if (it->anchor) {
    ribbon::anchor_keytip(app, ui, at, it->ids);
  } else {
    ribbon::control_keytip(app, ui, at, it->ids.front());
  }
}

// Takes the given width in the row and draws a one-pixel line down its middle. The vertical
// position comes from the row's top as passed in, not from the allocated rectangle.
void separator(tk::Ui& ui, float top, float width) {
  tk::Response r = ui.allocate({width, 72}, tk::Sense::Hover, {});
  const float x = pixel_centre(r.rect.center().x, ppp(ui));
  ui.painter().line({x, top + 6}, {x, top + 70}, 1 / ppp(ui),
                    theme::Tokens::get(ui.ctx()).separator);
}

// Draws a group's columns side by side, centred in the group's width. The full space is reserved
// first and the controls are then placed inside it by coordinates, so the measured widths, not
// what the controls draw, decide where the next column starts.
void group(SheetApp& app, tk::Ui& ui, const GroupDef& def, Level level, const ActiveStyle& style,
           bool with_caption) {
  const Measure m = measure_of(ui);
  const float gw = group_w(m, def, level);
  // The controls need 56 units; the caption adds 16 below them. In a folded group's panel the
  // caption is left out, since the button that opened it already shows the name.
  tk::Response frame = ui.allocate({gw, with_caption ? 72.0f : 56.0f}, tk::Sense::Hover,
                                   std::string(def.name) + "#group");
  float content = 0;
  for (std::size_t i = 0; i < def.columns.size(); ++i)
    content += col_w(m, def.columns[i], level) + (i ? 6 : 0);
  // The group can be wider than its columns, and the rest is split evenly. With a width of 100 and
  // columns of 40 and 30 the content is 76 with its gap, so the first column starts 12 units in.
  float x = frame.rect.left + std::round((gw - content) / 2);
  const float top = frame.rect.top;
  for (std::size_t ci = 0; ci < def.columns.size(); ++ci) {
    const Column& col = def.columns[ci];
    const float w = col_w(m, col, level);
    if (col.one) {
      const float bottom = top + (level == Level::Full || level == Level::Compact ? 56 : 26);
      ui.child_at({x, top, x + w, bottom}, [&](tk::Ui& cell) {
        // The group's name in the id scope keeps its controls apart from those of other groups;
        // the rows below add their index for the same reason. Each push needs its matching pop.
        cell.push_id(std::string(def.name) + "/one");
        ctl(app, cell, *col.one, level, style);
        cell.pop_id();
        badge(app, cell, *col.one, {x, top, x + w, bottom});
      });
    } else {
      for (std::size_t r = 0; r < col.rows.size(); ++r) {
        // Rows are 26 high with 4 between them, so two rows end at 56, level with the bottom of a
        // tall button.
        const float y = top + 30 * static_cast<float>(r);
        ui.child_at({x, y, x + w, y + 26}, [&](tk::Ui& row) {
          row.push_id(std::string(def.name) + "/" + std::to_string(r));
          row.horizontal(
              [&](tk::Ui& h) {
                for (Ctl c : col.rows[r]) {
                  // Noted before the control is drawn, because drawing it moves the cursor; the
                  // difference between the two positions is what the badge is placed by.
                  const float x0 = h.cursor().x;
                  ctl(app, h, c, level, style);
                  // What the control took of the row: up to the spacing after it.
                  badge(app, h, c, {x0, y, h.cursor().x - 2, y + 26});
                }
              },
              false, 2);
          row.pop_id();
        });
      }
    }
    x += w + 6;
  }
  if (with_caption) {
    const theme::Tokens t = theme::Tokens::get(ui.ctx());
    ui.painter().text({frame.rect.center().x, top + 65.5f}, tk::Align::Center, tr(ui, def.name),
                      ui_font(10.5f), t.text_muted);
  }
}

// Takes this frame's keys and typed text away from whatever is drawn after.
void hold_keys(tk::Context& ctx) {
  // The keys are collected first and swallowed afterwards, so the event list is not being walked
  // while swallow_key may change it. Typed text comes as events of its own kind and is removed
  // separately.
  std::vector<tk::Key> keys;
  for (const tk::Event& e : ctx.frame_events())
    if (e.kind == tk::Event::Kind::Key) keys.push_back(e.key);
  for (tk::Key k : keys) ctx.swallow_key(k);
  auto& ev = ctx.frame_events();
  ev.erase(std::remove_if(ev.begin(), ev.end(),
                          [](const tk::Event& e) { return e.kind == tk::Event::Kind::Text; }),
           ev.end());
}

// Draws a group as one button that opens the whole group, at the Full level, in a panel below it.
// Whether the panel is open is kept in the context's memory under the group's name, because
// nothing else here lasts from one frame to the next.
void folded(SheetApp& app, tk::Ui& ui, const GroupDef& def, const ActiveStyle& style) {
  const Measure m = measure_of(ui);
  const tk::Response r =
      big(ui, def.folded, def.name, def.name, true, group_w(m, def, Level::Folded), 72);
  const std::string key = "ds_ribbon_folded/" + std::string(def.name);
  // A group that has not been drawn folded before has no entry and starts closed.
  bool open = ui.ctx().get<bool>(key) ? *ui.ctx().get<bool>(key) : false;
  if (r.clicked) open = !open;
  if (open) {
    // A font list or menu opened from the panel may lie outside it, and a press there must not
    // close the panel. This is read before the panel is drawn, since drawing it may close that
    // pop-up in response to the very press being judged.
    const bool other_open = ui.ctx().any_popup_open();
    tk::Rect shown{};
    ui.ctx().area(key, {r.rect.left, r.rect.bottom}, "popup", 2000, true, [&](tk::Ui& pop) {
      const float left = pop.cursor().x, topy = pop.cursor().y;
      pop.horizontal([&](tk::Ui& h) { group(app, h, def, Level::Full, style, false); }, false, 0);
      // Worked out from the group's width and the 56-unit height of a group without caption, so it
      // must follow any change to either in group().
      shown = {left, topy, left + group_w(m, def, Level::Full), topy + 56};
    });
    const auto p = ui.ctx().pointer();
    // The pointer may have no position; testing it here is what makes the dereferences below
    // valid, as they are reached only when pressed is true.
    const bool pressed = ui.ctx().pointer_down() && p;
    const auto inside = [](tk::Rect a, tk::Vec2 q) {
      return q.x >= a.left && q.x <= a.right && q.y >= a.top && q.y <= a.bottom;
    };
    // A margin of 8 units around the panel still counts as inside. The button is left out because
    // its own click toggles the panel: closing on the press would let the click that follows open
    // it again.
    if (pressed && !r.clicked && !inside(shown.expand(8), *p) && !inside(r.rect, *p) && !other_open)
      open = false;
    // The panel stands over the cells as a menu does: Escape closes it, and no other key or
    // typed text reaches the cells beneath it, which would be edited, moved about or have the
    // copied cells' marker cleared. A field of the panel that has the keys reads them itself.
    if (open && !ui.ctx().text_field_focused()) {
      // Escape has to be taken before hold_keys swallows the keys, or it would never close the
      // panel. In the frame where it does, the remaining keys are still held back from the cells.
      if (ui.ctx().consume_key(tk::Key::Escape)) open = false;
      hold_keys(ui.ctx());
    }
  }
  // Written back on each frame, after the click, the outside press and Escape have all had their
  // say.
  ui.ctx().set_memory(key, open);
}

}  // namespace

// Draws the whole ribbon for one frame: it picks a level for each group from the available width,
// reads the active cell's style once, then lays out groups and separators from left to right.
// After a click runs a command, the controls further right still show the earlier style until the
// next frame.
void show(SheetApp& app, tk::Ui& ui) {
  const Measure m = measure_of(ui);
  const float top = ui.max_rect().top;
  // Holds one level per group in the order of groups(); the loop below uses the same index for
  // both.
  const std::vector<Level> levels = levels_for(m, ui.available_width());
  const ActiveStyle style = active_style(app);
  ui.scroll_area("ds_ribbon_row", 72, true, [&](tk::Ui& area) {
    area.horizontal(
        [&](tk::Ui& row) {
          const auto& gs = groups();
          for (std::size_t i = 0; i < gs.size(); ++i) {
            // There is no separator before the first group. The gap is narrower in front of a
            // folded group, 9 units instead of 17, which saves room when the ribbon is short of
            // it.
            if (i) separator(row, top, levels[i] == Level::Folded ? 9 : 17);
            if (levels[i] == Level::Folded) {
              folded(app, row, gs[i], style);
            } else {
              group(app, row, gs[i], levels[i], style, true);
            }
          }
        },
        false, 0);
  });
}

}  // namespace cellwright_ui::ribbon::ds_ribbon
