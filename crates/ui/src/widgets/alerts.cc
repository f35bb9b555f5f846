// The colour palette, the notice bar, the message box, the toast and the link question.

#include <cstdio>

#include "cellwright_model/color.h"
#include "cellwright_model/theme.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/icons.h"
#include "cellwright_ui/theme.h"
#include "cellwright_ui/widgets.h"

namespace cellwright_ui::widgets {

using tk::Color;
using tk::Rect;

namespace {

// One factor for each theme row of the palette, indexed by the row number. Row 0 holds exactly 0,
// which theme_swatch tests for to show the theme colour unchanged.
constexpr float kTints[6] = {0, 0.8f, 0.6f, 0.4f, -0.25f, -0.5f};
constexpr std::string_view kStandard[10] = {"#C00000", "#FF0000", "#FFC000", "#FFFF00", "#92D050",
                                            "#00B050", "#00B0F0", "#0070C0", "#002060", "#7030A0"};

// The keyboard position in the palette, kept in the context's memory between frames. Rows 0 to 5
// are the tinted theme rows and row 6 is the standard colours; col runs from 0 to 9. Until active
// is set, no swatch is ringed by the keyboard and Enter picks nothing.
struct PalettePos {
  bool active = false;
  int row = 0;
  int col = 0;
};

// The eight bytes hold '#', six hex digits and the terminating zero exactly.
std::string hex_of(cellwright_model::style::Rgb8 c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c.r, c.g, c.b);
  return buf;
}

// Unpacks 0xRRGGBB by shifting and letting the cast keep the low byte: for 0x4472C4, the shift by
// 8 leaves 0x4472 and the cast keeps 0x72 as green. The row must be 0 to 5, the range of kTints.
cellwright_model::style::Rgb8 theme_swatch(std::uint32_t rgb, int row) {
  const cellwright_model::style::Rgb8 base{static_cast<std::uint8_t>(rgb >> 16),
                                           static_cast<std::uint8_t>(rgb >> 8),
                                           static_cast<std::uint8_t>(rgb)};
  return kTints[row] == 0 ? base : cellwright_model::style::apply_tint(base, kTints[row]);
}

// Gives the colour to paint only; a pick returns the text in kStandard itself. The default theme
// is there because resolve takes one, and black stands in if parsing or resolving fails.
cellwright_model::style::Rgb8 standard_swatch(int col) {
  const auto c = cellwright_model::style::Color::from_hex(kStandard[col]);
  const cellwright_model::style::Theme def;
  if (!c) return {0, 0, 0};
  return c->resolve(def).value_or(cellwright_model::style::Rgb8{0, 0, 0});
}

Color to_tk(cellwright_model::style::Rgb8 c) { return Color::rgb(c.r, c.g, c.b); }

}  // namespace

// Draws the palette and returns what was picked in this frame: "#RRGGBB", "none" for the top
// button, or no value. Only the first ten of the twelve theme colours are shown. The keys are
// handled before the drawing, so the ring is already at its new place in the same frame.
std::optional<std::string> color_palette(tk::Ui& ui,
                                         const std::array<std::uint32_t, 12>& theme_colors,
                                         std::string_view none_label) {
  tk::Context& ctx = ui.ctx();
  const std::string key = ui.id_key("__color_palette");
  PalettePos pos;
  if (auto* kept = ctx.get<PalettePos>(key)) pos = *kept;
  std::optional<std::string> result;
  const bool up = ctx.key_pressed(tk::Key::Up), down = ctx.key_pressed(tk::Key::Down);
  const bool left = ctx.key_pressed(tk::Key::Left), right = ctx.key_pressed(tk::Key::Right);
  const bool enter = ctx.key_pressed(tk::Key::Enter);
  if (up || down || left || right) {
    if (pos.active) {
      if (up) pos.row = std::max(0, pos.row - 1);
      if (down) pos.row = std::min(6, pos.row + 1);
      // Columns wrap while rows stop at the ends: Left from column 0 gives (0 + 9) % 10 = 9, and
      // adding 9 rather than subtracting 1 keeps the operand from going negative.
      if (left) pos.col = (pos.col + 9) % 10;
      if (right) pos.col = (pos.col + 1) % 10;
    } else {
      // The first arrow only enters the grid, on the top row: Right lands on column 1, Left on 9,
      // Up or Down on 0.
      pos.row = 0;
      pos.col = right ? 1 : left ? 9 : 0;
    }
    pos.active = true;
  }
  if (up || down || left || right || enter) {
    // Takes the handled keys out of the input so that code running later in the frame does not act
    // on them too. The pressed flags were read above and stay valid. Each loop runs until nothing
    // is left to consume, first with the modifiers now held, then without.
    for (tk::Key k : {tk::Key::Up, tk::Key::Down, tk::Key::Left, tk::Key::Right, tk::Key::Enter}) {
      while (ctx.consume_key(k, ctx.modifiers())) {
      }
      while (ctx.consume_key(k)) {
      }
    }
  }
  // The erase waits until the end, because the position is still needed to draw this frame and
  // would otherwise be stored again by set_memory.
  bool forget = false;
  if (enter && pos.active) {
    result = pos.row < 6 ? hex_of(theme_swatch(theme_colors[pos.col], pos.row))
                         : std::string(kStandard[pos.col]);
    forget = true;
  }
  if (ui.button(none_label).clicked) result = "none";
  ui.label("Theme Colors");
  const Color ring = Color::rgb(232, 125, 43);
  // The keyboard position and the pointer share one ring, drawn outside the swatch so that it does
  // not cover the fill. The id must differ for each swatch within its scope.
  auto swatch = [&](tk::Ui& row, Color fill, bool outline, bool under, const std::string& id) {
    tk::Response r = row.allocate({16, 14}, tk::Sense::Click, id);
    tk::Painter p = row.painter();
    p.fill_rect(r.rect, 1, fill);
    if (outline) p.stroke_rect(r.rect, 1, 1, Color::rgb(200, 200, 200));
    if (r.hovered || under) p.stroke_rect_outside(r.rect.expand(1), 1, 1.5f, ring);
    return r;
  };
  ui.vertical([&](tk::Ui& grid) {
    grid.push_id("theme_grid");
    for (int row = 0; row < 6; ++row) {
      grid.horizontal(
          [&](tk::Ui& line) {
            for (int col = 0; col < 10; ++col) {
              const auto c = theme_swatch(theme_colors[col], row);
              const bool under = pos.active && pos.row == row && pos.col == col;
              if (swatch(line, to_tk(c), true, under,
                         std::to_string(row) + "," + std::to_string(col))
                      .clicked) {
                result = hex_of(c);
              }
            }
          },
          false, 2);
      // Takes the style's own item spacing off the wanted gap of 2, so the argument can be
      // negative: a spacing of 6 gives -4.
      grid.space(2 - ctx.style().item_spacing.y);
    }
    grid.pop_id();
  });
  ui.label("Standard Colors");
  ui.horizontal(
      [&](tk::Ui& line) {
        for (int col = 0; col < 10; ++col) {
          const bool under = pos.active && pos.row == 6 && pos.col == col;
          if (swatch(line, to_tk(standard_swatch(col)), false, under, "std" + std::to_string(col))
                  .clicked) {
            result = std::string(kStandard[col]);
          }
        }
      },
      false, 2);
  if (forget) {
    ctx.forget(key);
  } else {
    ctx.set_memory(key, pos);
  }
  return result;
}

void notice_bar(SheetApp& app, tk::Context& ctx) {
  if (!app.notice) return;
  const theme::Tokens t = theme::Tokens::get(ctx);
  // A copy, so the drawing below does not depend on app.notice staying set.
  const Notice n = *app.notice;
  const Color fill = n.warning ? t.warning_bg : t.info_bg;
  const Color accent = n.warning ? t.warning_line : t.info_line;
  bool action = false, dismiss = false;
  tk::PanelOptions o{tk::PanelSide::Top,
                     "notice_bar",
                     false,
                     true,
                     0,
                     0,
                     1e9f,
                     std::nullopt,
                     tk::PanelFrame{fill, 12, 12, 0, 0, {}, 0}};
  ctx.panel(o, [&](tk::Ui& ui) {
    const Rect content = ui.max_rect();
    ui.horizontal(
        [&](tk::Ui& row) {
          tk::Response icon = row.allocate({16, 16}, tk::Sense::Hover, "#notice-icon");
          tk::Painter p = row.painter();
          icons::paint(p, icon.rect, n.warning ? 88 : 70, accent);
          row.space(6 - ctx.style().item_spacing.x);
          row.label(n.text, t.text, tk::Font{"ui", 12.5f});
          // Laid out from the right edge, so the dismiss button comes first and the action button
          // sits to its left.
          row.right_to_left([&](tk::Ui& rtl) {
            dismiss = icon_button(rtl, 49, t.text_muted, "Dismiss", 20, 20).clicked;
            if (n.action) action = rtl.button(n.action->first, tk::Font{"ui", 12.5f}).clicked;
          });
        },
        false, -1, true);
    // The content rectangle was read before the row was laid out, so the frame reaches down to the
    // cursor if the row grew past it.
    ui.painter().stroke_rect(
        {content.left, content.top, content.right, std::max(content.bottom, ui.cursor().y)}, 0, 1,
        accent);
  });
  // Clicks are acted on after the panel is finished. The action opens its dialog and leaves the
  // notice up; only dismissing clears it.
  if (action && n.action) app.open_dialog(n.action->second, "{}");
  if (dismiss) app.notice.reset();
}

void message_box(SheetApp& app, tk::Context& ctx) {
  // The frame a message first shows in: the key that brought it up there (the Enter that
  // committed a refused entry) does not also close it unseen.
  struct Shown {
    std::string message;
    std::uint64_t frame = 0;
  };
  const std::string kShown = "cellwright.message_box.shown";
  if (!app.message) {
    // The message may have been cleared elsewhere, so the record is blanked here too; otherwise
    // the same text shown again would count as already seen. The test for an empty message avoids
    // a write on every idle frame.
    if (const Shown* gone = ctx.get<Shown>(kShown); gone && !gone->message.empty())
      ctx.set_memory(kShown, Shown{});
    return;
  }
  const std::string title = app.message->first, text = app.message->second;
  const std::string message = title + '\n' + text;
  const Shown* shown = ctx.get<Shown>(kShown);
  if (!shown || shown->message != message) {
    ctx.set_memory(kShown, Shown{message, ctx.frame_number()});
    // Fetched again, since the earlier pointer was null or referred to the record just replaced.
    shown = ctx.get<Shown>(kShown);
  }
  // A message first shown in frame 100 ignores Enter and Escape in that frame and takes them from
  // frame 101. The OK button is not held back.
  const bool keys = shown && shown->frame != ctx.frame_number();
  bool close = keys && (ctx.key_pressed(tk::Key::Enter) || ctx.key_pressed(tk::Key::Escape));
  ctx.modal("message_box", Color::straight(0, 0, 0, 100), 380, [&](tk::Ui& ui) {
    ui.horizontal([&](tk::Ui& row) {
      tk::Response badge = row.allocate({36, 36}, tk::Sense::Hover, "#badge");
      tk::Painter p = row.painter();
      p.fill_circle(badge.rect.center(), 16, Color::rgb(242, 195, 46));
      p.text(badge.rect.center(), tk::Align::Center, "!", tk::Font{"ui-bold", 20},
             Color::rgb(255, 255, 255));
      row.vertical([&](tk::Ui& col) {
        col.strong(title);
        col.label(text, {}, {}, true);
      });
    });
    ui.space(8);
    ui.right_to_left([&](tk::Ui& rtl) {
      if (rtl.button("  OK  ").clicked) close = true;
    });
  });
  if (close) {
    app.message.reset();
    ctx.set_memory(kShown, Shown{});
  }
}

void toast(SheetApp& app, tk::Context& ctx) {
  if (!app.toast) return;
  const double age = app.now() - app.toast->second;
  // Expiry is checked before the grid rectangle, so a toast runs out even while there is no grid
  // to place it over.
  if (age > 2500) {
    app.toast.reset();
    return;
  }
  // Asks for another frame so that the toast can expire without any input arriving.
  ctx.request_repaint_after(200);
  if (!app.grid.last_rect) return;
  const Rect g = *app.grid.last_rect;
  const std::string text = app.toast->first;
  // Half the width of 320 is taken off the grid's centre: a centre at x = 500 puts the toast from
  // 340 to 660.
  ctx.area("toast", {g.center().x - 160, g.bottom - 48}, "tooltip", 320, true,
           [&](tk::Ui& ui) { ui.label(text, {}, {}, true); });
}

void link_prompt(SheetApp& app, tk::Context& ctx) {
  // A message box goes first; the link stays pending and the question appears once the message is
  // gone.
  if (!app.pending_link || app.message) return;
  const std::string url = *app.pending_link;
  bool open = false, cancel = ctx.key_pressed(tk::Key::Escape);
  ctx.modal("link_prompt", Color::straight(0, 0, 0, 100), 420, [&](tk::Ui& ui) {
    ui.strong("Open this link?");
    // The full address is shown, so the user can judge the target before agreeing.
    ui.label(url, {}, {}, true);
    ui.label("It came from the workbook. Open it only if you trust where the file came from.", {},
             {}, true);
    ui.space(8);
    ui.right_to_left([&](tk::Ui& rtl) {
      if (rtl.button("  Cancel  ").clicked) cancel = true;
      if (rtl.button("  Open  ").clicked) open = true;
    });
  });
  // Nothing is opened without a click on Open, as Enter is not handled here. If no open_link
  // service is set, the click just ends the question.
  if (open && app.services.open_link) app.services.open_link(url);
  if (open || cancel) app.pending_link.reset();
}

}  // namespace cellwright_ui::widgets
