// The File view's custom-drawn pieces: headings, dimmed text, square buttons, action rows,
// workbook tiles and the painter of a print preview page's cells.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "cellwright_core/range_ref.h"
#include "cellwright_engine/display.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/backstage.h"
#include "cellwright_ui/icons.h"
#include "cellwright_ui/theme.h"

namespace cellwright_ui::backstage {

namespace {

using tk::Rect;
using tk::Vec2;

Rect square(Vec2 centre, float side) {
  return {centre.x - side / 2, centre.y - side / 2, centre.x + side / 2, centre.y + side / 2};
}

// Lines no wider than `width`, broken at spaces where possible.
std::vector<std::string> wrap(tk::Context& ctx, std::string_view text, const tk::Font& font,
                              float width) {
  // Greedy filling, word by word, where each word carries the space after it. If "Protect
  // Workbook" is too wide, "Protect " is tried, adding "Workbook" overflows, and the lines become
  // "Protect" and "Workbook". Empty text gives no lines.
  std::vector<std::string> lines;
  std::string line;
  std::size_t p = 0;
  while (p < text.size()) {
    const std::size_t sp = text.find(' ', p);
    const std::size_t end = sp == std::string_view::npos ? text.size() : sp + 1;
    const std::string_view word = text.substr(p, end - p);
    std::string trial = line + std::string(word);
    // The test for an empty line lets a word wider than `width` stand on a line of its own; it is
    // not cut.
    if (!line.empty() && ctx.text_size(trial, font).x > width) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      lines.push_back(std::move(line));
      trial = std::string(word);
    }
    line = std::move(trial);
    p = end;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// A block of wrapped lines with its top at `top`, each line centred on `cx` or starting at
// `left` when `cx` is not given.
void paint_block(tk::Painter& p, const std::vector<std::string>& lines, float top,
                 std::optional<float> cx, float left, const tk::Font& font, tk::Color c) {
  const float h = font.size * 1.25f;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const float y = top + h * static_cast<float>(i);
    if (cx) {
      p.text({*cx, y}, tk::Align::CenterTop, lines[i], font, c);
    } else {
      p.text({left, y}, tk::Align::LeftTop, lines[i], font, c);
    }
  }
}

}  // namespace

// Takes the English key and translates it here, whereas dim paints its text as given, so callers
// of dim translate first.
void section(tk::Ui& ui, i18n::Language lang, std::string_view english) {
  const theme::Tokens t = theme::Tokens::get(ui.ctx());
  ui.space(6);
  ui.label(lang.tr(english), t.text, tk::Font{"ui-bold", 15});
  ui.space(8);
}

void dim(tk::Ui& ui, std::string_view text) {
  const theme::Tokens t = theme::Tokens::get(ui.ctx());
  ui.label(text, t.text_muted, tk::Font{"ui", 12.5f});
}

// The label is wrapped to 88, the button's width less 4 on either side. It starts 56 down a button
// 88 high, which leaves 32: room for two lines at a step of 15, while a third would run past the
// edge.
tk::Response square_button(tk::Ui& ui, int icon, std::string_view label, bool enabled) {
  tk::Context& ctx = ui.ctx();
  const theme::Tokens t = theme::Tokens::get(ctx);
  tk::Response r = ui.allocate({96, 88}, enabled ? tk::Sense::Click : tk::Sense::Hover,
                               std::string("square#") += label);
  // Clearing the flags means that a disabled button reports no click to the caller and is painted
  // without the hover look.
  if (!enabled) r.hovered = r.clicked = r.held = false;
  ui.describe(r, tk::AccessNode::Role::Button, label);
  tk::Painter p = ui.painter();
  const auto faded = [&](tk::Color c) { return enabled ? c : c.scaled(0.45f); };
  p.fill_rect(r.rect, 6, r.hovered ? t.hover : t.surface);
  p.stroke_rect(r.rect, 6, 1, r.hovered ? t.accent : t.border);
  icons::paint(p, square({r.rect.center().x, r.rect.top + 32}, 30), icon, faded(t.text));
  const tk::Font font{"ui", 12};
  paint_block(p, wrap(ctx, label, font, 96 - 8), r.rect.top + 56, r.rect.center().x, 0, font,
              faded(t.text));
  return r;
}

// Fills the available width up to 760. The whole row is one click target, keyed by its title, so
// rows shown together need different titles. The subtitle is painted but is not part of the
// accessible description.
tk::Response action_row(tk::Ui& ui, int icon, std::string_view title, std::string_view subtitle) {
  const theme::Tokens t = theme::Tokens::get(ui.ctx());
  const float w = std::min(ui.available_width(), 760.f);
  tk::Response r = ui.allocate({w, 56}, tk::Sense::Click, std::string("action#") += title);
  ui.describe(r, tk::AccessNode::Role::Button, title);
  tk::Painter p = ui.painter();
  if (r.hovered) p.fill_rect(r.rect, 4, t.hover);
  const float cy = r.rect.center().y;
  icons::paint(p, square({r.rect.left + 24, cy}, 24), icon, t.text);
  p.text({r.rect.left + 52, cy - 9}, tk::Align::LeftCenter, title, tk::Font{"ui-bold", 13.5f},
         t.text);
  p.text({r.rect.left + 52, cy + 10}, tk::Align::LeftCenter, subtitle, tk::Font{"ui", 12},
         t.text_muted);
  return r;
}

// Draws a miniature sheet with the label under it. `kind` 1 adds a header band and bars; other
// kinds show an empty grid.
tk::Response tile(tk::Ui& ui, std::string_view label, int kind, int index) {
  tk::Context& ctx = ui.ctx();
  const theme::Tokens t = theme::Tokens::get(ctx);
  // The key joins both numbers, so kind 1 with index 5 gives "tile#105". An index of 100 or more
  // would collide with the next kind.
  tk::Response r = ui.allocate({150, 140}, tk::Sense::Click,
                               std::string("tile#") += std::to_string(kind * 100 + index));
  ui.describe(r, tk::AccessNode::Role::Button, label);
  tk::Painter p = ui.painter();
  const Rect pre{r.rect.left, r.rect.top, r.rect.right, r.rect.top + 104};
  p.fill_rect(pre, 4, t.sheet);
  const Rect in = pre.shrink(10);
  // The grid has seven rows and four columns, matching the loops below, which draw eight
  // horizontal and five vertical lines.
  const float m = in.height() / 7, w = in.width() * 0.25f;
  if (kind == 1) {
    p.fill_rect({in.left, in.top, in.right, in.top + m}, 0, t.accent_soft);
    // Each sample has its own fixed pattern of bar lengths.
    long counter = static_cast<long>(index) * 10 + 14;
    const tk::Color bar = t.accent.scaled(0.75f);
    for (int i = 1; i <= 6; ++i) {
      // The last digit of the counter sets the bar's share of the three right-hand columns, from
      // 0.25 to 0.925. For index 0 the counter runs 14, 28, 42, giving 0.55, 0.85 and 0.4. No
      // random source is involved, so a tile looks the same in every frame.
      const float frac = static_cast<float>(counter % 10) / 10.f * 0.75f + 0.25f;
      const Vec2 at{in.left + w + 3, in.top + static_cast<float>(i) * m + 3};
      p.fill_rect(Rect::from_size(at, {(3 * w - 6) * frac, m - 6}), 1, bar);
      counter += static_cast<long>(index) * 7 + 14;
    }
  }
  // The lines come after the band and the bars so that they stay visible on top of them.
  for (int i = 0; i <= 7; ++i) {
    const float y = in.top + static_cast<float>(i) * m;
    p.line({in.left, y}, {in.right, y}, 1, t.gridline);
  }
  for (int j = 0; j <= 4; ++j) {
    const float x = in.left + static_cast<float>(j) * w;
    p.line({x, in.top}, {x, in.bottom}, 1, t.gridline);
  }
  if (r.hovered) {
    p.stroke_rect(pre, 4, 2, t.accent);
  } else {
    p.stroke_rect(pre, 4, 1, t.border);
  }
  const tk::Font font{"ui", 12.5f};
  paint_block(p, wrap(ctx, label, font, 150), r.rect.top + 110, std::nullopt, r.rect.left, font,
              t.text);
  return r;
}

// Reads a percentage and returns a factor: 150 gives 1.5. Malformed JSON, a missing scale, or one
// that is zero or negative gives 1. A usable value is then held between 0.1 and 4, so 5 percent
// becomes 0.1.
double page_scale(std::string_view page_json) {
  const auto v = nlohmann::json::parse(page_json, nullptr, false);
  double scale = 1;
  // The contains test has to come first, since indexing a const JSON object with a missing key is
  // undefined.
  if (v.is_object() && v.contains("scale") && v["scale"].is_number()) {
    const double s = v["scale"].get<double>();
    if (std::isfinite(s) && s > 0) scale = s / 100;
  }
  return std::clamp(scale, 0.1, 4.0);
}

// Margins are in inches. The fallback replaces infinity and NaN, while a finite value is merely
// clamped to 0 to 3, so -1 becomes 0.
double painted_margin(float inches, double fallback) {
  const double m = std::isfinite(inches) ? inches : fallback;
  return std::clamp(m, 0.0, 3.0);
}

// Paints the cells of one preview page into `page`. Unusable JSON, an unknown sheet, a range that
// does not parse, a page width that is not positive or margins that leave no room end it with
// nothing drawn.
void paint_page(tk::Painter& painter, Rect page, std::string_view page_json,
                const cellwright_model::workbook::Workbook& wb, const theme::Tokens& t,
                double page_width_pt) {
  const auto v = nlohmann::json::parse(page_json, nullptr, false);
  if (!v.is_object() || !v.contains("range") || !v["range"].is_string() || !v.contains("sheet") ||
      !v["sheet"].is_string())
    return;
  const auto range = cellwright_core::addr::RangeRef::parse(v["range"].get<std::string>());
  const auto index = wb.sheet_index(v["sheet"].get<std::string>());
  if (!range || !index) return;
  const cellwright_model::sheet::Sheet* sheet = wb.sheet(*index);
  if (!sheet || !(page_width_pt > 0)) return;
  const double scale = page_scale(page_json);
  // Screen units per point. A page 306 wide on screen for 612 points gives f = 0.5 and, at 72
  // points to the inch, k = 36, so a margin of 0.7 inch takes 25.2.
  const double f = page.width() / page_width_pt;
  const auto& mg = sheet->print.margins;
  const double k = 72 * f;
  const Rect content{static_cast<float>(page.left + painted_margin(mg.left, 0.7) * k),
                     static_cast<float>(page.top + painted_margin(mg.top, 0.75) * k),
                     static_cast<float>(page.right - painted_margin(mg.right, 0.7) * k),
                     static_cast<float>(page.bottom - painted_margin(mg.bottom, 0.75) * k)};
  if (!(content.left < content.right) || !(content.top < content.bottom)) return;
  const tk::Font font{"ui", static_cast<float>(std::clamp(f * 11 * scale, 3.0, 14.0))};
  // Turns sheet column widths and row heights into screen units, at 0.75 points each. With f = 0.5
  // and scale 1, a width of 64 becomes 24.
  const double unit = f * 0.75 * scale;
  const std::uint32_t r0 = range->start.row, c0 = range->start.col;
  // Limits the work to 201 rows and 61 columns, however large the range is. The 64-bit sum cannot
  // wrap near the top of the 32-bit range, and the minimum never exceeds the range's own end, so
  // it fits back into 32 bits.
  const std::uint32_t r1 = std::min<std::uint64_t>(range->end.row, std::uint64_t{r0} + 200);
  const std::uint32_t c1 = std::min<std::uint64_t>(range->end.col, std::uint64_t{c0} + 60);
  // The left edges of the shown columns, once, for every row.
  std::vector<std::pair<std::uint32_t, Rect>> cols;
  double x = content.left;
  for (std::uint64_t c = c0; c <= c1; ++c) {
    if (x >= content.right) break;
    const double w = sheet->col_width(static_cast<std::uint32_t>(c)) * unit;
    // Columns of zero width are left out and take no space; writing the test this way round also
    // skips NaN.
    if (!(w > 0)) continue;
    cols.push_back(
        {static_cast<std::uint32_t>(c), {static_cast<float>(x), 0, static_cast<float>(x + w), 0}});
    x += w;
  }
  double y = content.top;
  for (std::uint64_t row = r0; row <= r1; ++row) {
    if (y >= content.bottom) break;
    const auto r = static_cast<std::uint32_t>(row);
    const double h = sheet->row_height(r) * unit;
    if (!(h > 0)) continue;
    const float top = static_cast<float>(y), bottom = static_cast<float>(y + h);
    for (std::size_t i = 0; i < cols.size(); ++i) {
      const auto [c, cr] = cols[i];
      const std::string text = cellwright_engine::display::cell_text(wb, *sheet, r, c);
      // Skips blank cells early, but the run-on test below looks at values instead: a cell with a
      // value stops its neighbour's text even if it displays nothing.
      if (text.empty()) continue;
      Rect clip{cr.left, top, cr.right, bottom};
      const float cy = (top + bottom) / 2;
      const bool number = sheet->value(r, c).is_number();
      if (!number) {
        // Text runs on over the empty cells after it.
        for (std::size_t j = i + 1; j < cols.size(); ++j) {
          if (!sheet->value(r, cols[j].first).is_empty()) break;
          clip.right = cols[j].second.right;
        }
      }
      // Keeps a partly visible last row or column, and text running on, out of the page margins.
      const Rect cut{std::max(clip.left, content.left), std::max(clip.top, content.top),
                     std::min(clip.right, content.right), std::min(clip.bottom, content.bottom)};
      tk::Painter p = painter.with_clip(cut);
      if (number) {
        p.text({cr.right - 1, cy}, tk::Align::RightCenter, text, font, t.ink);
      } else {
        p.text({cr.left + 1, cy}, tk::Align::LeftCenter, text, font, t.ink);
      }
    }
    y += h;
  }
}

}  // namespace cellwright_ui::backstage
