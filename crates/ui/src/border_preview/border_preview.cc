// The border preset buttons and the Format Cells border sample, drawn with the grid's own
// border painter so a preview looks like the border on the sheet.

#include <cmath>

#include "cellwright_ui/border_preview.h"
#include "cellwright_ui/grid.h"
#include "cellwright_ui/theme.h"

namespace cellwright_ui::border_preview {

namespace {

using cellwright_model::style::BorderLine;
using cellwright_model::style::BorderStyle;

// Draws border previews segment by segment: solid where a line is set, dots where an edge or
// inside line is missing. A preset button turns its preset name into six line codes and pairs them
// by index with six segments, while the sample reads its lines from a Borders value. Both hand
// grid::paint_border a number, so these codes must stay in step with the BorderStyle values that
// the sample casts.
constexpr std::uint8_t kThin = 1, kThick = 3, kDouble = 6;

// top, bottom, left, right, inside horizontal, inside vertical
using PresetLines = std::array<std::uint8_t, 6>;

// The order of the six codes must match the segments array in preset_button. An unknown name gives
// six zeros, so its button shows dots only.
PresetLines preset_lines(std::string_view p) {
  const std::uint8_t t = kThin;
  if (p == "top") return {t, 0, 0, 0, 0, 0};
  if (p == "bottom") return {0, t, 0, 0, 0, 0};
  if (p == "left") return {0, 0, t, 0, 0, 0};
  if (p == "right") return {0, 0, 0, t, 0, 0};
  if (p == "all") return {t, t, t, t, t, t};
  if (p == "outside") return {t, t, t, t, 0, 0};
  if (p == "inside") return {0, 0, 0, 0, t, t};
  if (p == "topBottom") return {t, t, 0, 0, 0, 0};
  if (p == "thickBottom") return {0, kThick, 0, 0, 0, 0};
  if (p == "thickOutside") return {kThick, kThick, kThick, kThick, 0, 0};
  if (p == "doubleBottom") return {0, kDouble, 0, 0, 0, 0};
  if (p == "topThickBottom") return {t, kThick, 0, 0, 0, 0};
  if (p == "topDoubleBottom") return {t, kDouble, 0, 0, 0, 0};
  return {0, 0, 0, 0, 0, 0};
}

void dotted(tk::Painter& p, tk::Vec2 a, tk::Vec2 b, float radius, float every, tk::Color c) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len = std::sqrt(dx * dx + dy * dy);
  // The step must be above 0 or the loop never ends. The 0.01 lets a slightly rounded sum still
  // reach the end point: the sample's 188-wide edge at step 4 gets 48 dots, the last on the
  // corner, while a button's 20-wide edge at step 3 stops at 18.
  for (float at = 0; at <= len + 0.01f; at += every) {
    // A segment of no length gets one dot at its start instead of a division by zero.
    const float f = len > 0 ? at / len : 0;
    p.fill_circle({a.x + dx * f, a.y + dy * f}, radius, c);
  }
}

}  // namespace

tk::Response preset_button(tk::Ui& ui, std::string_view label, std::string_view preset) {
  const theme::Tokens t = theme::Tokens::get(ui.ctx());
  const tk::Response r = ui.allocate({254, 26}, tk::Sense::Click, label);
  tk::Painter p = ui.painter();
  if (r.hovered) p.fill_rect(r.rect, 3, t.hover);
  const float cy = r.rect.center().y;
  const float l = r.rect.left + 6, rt = l + 20, top = cy - 8, bottom = cy + 8;
  const float mx = (l + rt) / 2;
  const std::pair<tk::Vec2, tk::Vec2> segments[6] = {
      {{l, top}, {rt, top}},     {{l, bottom}, {rt, bottom}}, {{l, top}, {l, bottom}},
      {{rt, top}, {rt, bottom}}, {{l, cy}, {rt, cy}},         {{mx, top}, {mx, bottom}}};
  const PresetLines lines = preset_lines(preset);
  for (int i = 0; i < 6; ++i) {
    if (lines[i]) {
      grid::paint_border(p, segments[i].first, segments[i].second, lines[i], t.text);
    } else {
      dotted(p, segments[i].first, segments[i].second, 0.45f, 3, t.text_faint);
    }
  }
  p.text({r.rect.left + 36, cy}, tk::Align::LeftCenter, label, tk::Font{"ui", 12.5f}, t.text);
  return r;
}

void sample(tk::Ui& ui, const cellwright_model::style::Borders& b,
            const cellwright_model::style::Theme& theme) {
  // The parameter named theme does not hide the namespace here, because a name before :: is looked
  // up only among namespaces, types and templates.
  const theme::Tokens t = theme::Tokens::get(ui.ctx());
  ui.space(8);
  ui.label("Preview");
  const tk::Response r = ui.allocate({248, 104}, tk::Sense::Hover, "Border preview");
  tk::Painter p = ui.painter();
  const tk::Color white = tk::Color::rgb(255, 255, 255);
  const tk::Color grey =
      t.is_dark ? tk::Color::rgb(0x50, 0x50, 0x50) : tk::Color::rgb(0xD1, 0xD1, 0xD1);
  p.fill_rect(r.rect, 4, white);
  p.stroke_rect(r.rect, 4, 1, grey);
  const tk::Rect cell{r.rect.left + 30, r.rect.top + 20, r.rect.right - 30, r.rect.bottom - 20};
  const tk::Vec2 tl = cell.min(), br = cell.max(), tr{cell.right, cell.top},
                 bl{cell.left, cell.bottom};
  const std::pair<const BorderLine*, std::pair<tk::Vec2, tk::Vec2>> lines[6] = {
      {&b.top, {tl, tr}},   {&b.bottom, {bl, br}},    {&b.left, {tl, bl}},
      {&b.right, {tr, br}}, {&b.diag_down, {tl, br}}, {&b.diag_up, {bl, tr}}};
  // Only the first four entries, the edges, get dots; a missing diagonal leaves nothing, so the
  // diagonals must stay last.
  for (int i = 0; i < 4; ++i) {
    if (lines[i].first->style == BorderStyle::None)
      dotted(p, lines[i].second.first, lines[i].second.second, 0.5f, 4,
             tk::Color::rgb(0xBE, 0xBE, 0xBE));
  }
  for (const auto& [line, seg] : lines) {
    if (line->style == BorderStyle::None) continue;
    const auto rgb = line->color.resolve(theme);
    // The line's colour comes from the model theme passed in, not the interface tokens, and is
    // black when it resolves to nothing.
    const tk::Color c = rgb ? tk::Color::rgb(rgb->r, rgb->g, rgb->b) : tk::Color::rgb(0, 0, 0);
    grid::paint_border(p, seg.first, seg.second, static_cast<std::uint8_t>(line->style), c);
  }
}

}  // namespace cellwright_ui::border_preview
