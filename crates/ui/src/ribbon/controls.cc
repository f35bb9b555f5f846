// The pieces every ribbon tab is built from: group separators, menu lists, key tip badges and
// the theme colours of the palettes.

#include <algorithm>
#include <cmath>

#include "cellwright_ui/app.h"
#include "cellwright_ui/datasheet.h"
#include "cellwright_ui/keytips.h"
#include "cellwright_ui/ribbon.h"
#include "cellwright_ui/theme.h"
#include "cellwright_ui/widgets.h"

namespace cellwright_ui::ribbon {

namespace kt = keytips::keytip_table;

// The line stays 6 clear of the 72-high strip at each end, which leaves it 60 long. Its x is
// rounded to a whole coordinate: a centre at 106.5 gives 107.
void sep(tk::Ui& ui) {
  const tk::Response r = ui.allocate({13, 72}, tk::Sense::Hover, "ribbon_sep");
  const theme::Tokens t = theme::Tokens::get(ui.ctx());
  const float x = std::round(r.rect.center().x);
  ui.painter().line({x, r.rect.top + 6}, {x, r.rect.bottom - 6}, 1, t.separator);
}

void run_item(SheetApp& app, const MenuItem& item) {
  constexpr std::string_view kDialog = "dialog:";
  // The paste menu pastes nothing over the cells a selected chart, picture or shape hides.
  if (app.object_selected() &&
      (item.id == "edit.pasteSpecial" || item.id == "dialog:pasteSpecial"))
    return;
  // What follows the prefix is the dialog's name: "dialog:sort" opens "sort". An id that is
  // neither a dialog nor edit.paste runs as a command with params as its JSON.
  if (item.id.starts_with(kDialog)) {
    app.open_dialog(item.id.substr(kDialog.size()), std::string(item.params));
  } else if (item.id == "edit.paste") {
    app.paste_from_clipboard();
  } else {
    app.run_or_alert(item.id, std::string(item.params));
  }
}

void menu_items(SheetApp& app, tk::Ui& ui, std::span<const MenuItem> items) {
  const std::string prefix = app.key_tips.keytip_prefix.value_or(std::string());
  for (const MenuItem& item : items) {
    // Tested before the allow-list, since a separator has no command for datasheet::allows to
    // judge.
    if (item.label == "-") {
      ui.separator();
      continue;
    }
    // What the data-sheet allow-list refuses is not offered at all.
    if (app.datasheet && !datasheet::allows(item.id)) continue;
    const tk::Response r =
        ui.button(widgets::tr(ui.ctx(), item.label), std::nullopt, tk::Vec2{220, 22});
    if (auto letter = kt::item_letter(prefix, item.id))
      keytip(app, ui, *letter, r.rect.right - 10, r.rect.center().y);
    if (r.clicked) {
      run_item(app, item);
      ui.close_popup();
    }
  }
}

// x and y are the badge's centre. The badge shows what is left to type after the prefix: with H
// typed, HFS shows FS, while H itself and sequences that start otherwise draw nothing. A prefix
// that is present but empty shows the whole sequence; an absent one hides the badge.
void keytip(SheetApp& app, tk::Ui& ui, std::string_view sequence, float x, float y) {
  const auto& prefix = app.key_tips.keytip_prefix;
  if (!prefix || sequence.size() <= prefix->size() || !sequence.starts_with(*prefix)) return;
  const std::string_view rest = sequence.substr(prefix->size());
  tk::Context& ctx = ui.ctx();
  const theme::Tokens t = theme::Tokens::get(ctx);
  const tk::Font font{"ui-bold", 10.5f};
  const tk::Vec2 size = ctx.text_size(rest, font);
  // The box is 7 wider and 3 taller than the text, which starts half of that inside it. Text 9
  // wide centred on 100 gets a box from 92 to 108 and starts at 95.5.
  const tk::Rect box{x - (size.x + 7) / 2, y - (size.y + 3) / 2, x + (size.x + 7) / 2,
                     y + (size.y + 3) / 2};
  // Above the ribbon, its menus and pop-ups, but kept to the area that asked for it.
  tk::Painter p = ctx.foreground_painter("ribbon_keytips").with_clip(ui.painter().clip());
  p.fill_rect(box, 2, t.field_bg);
  p.stroke_rect(box, 2, 1, t.text_muted);
  p.text({box.left + 3.5f, box.top + 1.5f}, tk::Align::LeftTop, rest, font, t.text);
}

void control_keytip(SheetApp& app, tk::Ui& ui, const tk::Response& r, std::string_view id) {
  if (!app.key_tips.keytip_prefix) return;
  if (auto seq = kt::control_badge(*app.key_tips.keytip_prefix, id))
    keytip(app, ui, *seq, r.rect.center().x, r.rect.bottom);
}

void anchor_keytip(SheetApp& app, tk::Ui& ui, const tk::Response& r,
                   const std::vector<std::string_view>& ids) {
  if (!app.key_tips.keytip_prefix) return;
  if (auto seq = kt::anchor_badge(*app.key_tips.keytip_prefix, ids))
    keytip(app, ui, *seq, r.rect.center().x, r.rect.bottom);
}

void group_keytips(SheetApp& app, tk::Ui& ui, const tk::Response& r,
                   const std::vector<std::string_view>& ids) {
  if (!app.key_tips.keytip_prefix) return;
  for (const auto& seq : kt::group_extension(*app.key_tips.keytip_prefix, ids))
    keytip(app, ui, seq, r.rect.center().x, r.rect.bottom);
}

// Packs each colour as 0xRRGGBB: red 68, green 114, blue 196 become 0x4472C4. Without a workbook
// the default theme is used, and a slot that does not resolve stays 0, the same value as black.
std::array<std::uint32_t, 12> theme_colors(const SheetApp& app) {
  std::array<std::uint32_t, 12> out{};
  const auto* doc = app.active_doc();
  const cellwright_model::style::Theme th =
      doc && doc->workbook ? doc->workbook->theme : cellwright_model::style::Theme();
  for (std::uint8_t i = 0; i < 12; ++i) {
    if (auto rgb = cellwright_model::style::Color::theme(i).resolve(th))
      out[i] = (std::uint32_t{rgb->r} << 16) | (std::uint32_t{rgb->g} << 8) | rgb->b;
  }
  return out;
}

// Resolves against a default Theme, not the workbook's, so it needs no document. Text that
// from_hex refuses gives nullopt.
std::optional<std::array<std::uint8_t, 3>> swatch_of(std::string_view text) {
  const auto c = cellwright_model::style::Color::from_hex(text);
  if (!c) return std::nullopt;
  const auto rgb = c->resolve(cellwright_model::style::Theme());
  if (!rgb) return std::nullopt;
  return std::array<std::uint8_t, 3>{rgb->r, rgb->g, rgb->b};
}

// forced wins over clicked and opens the popup without a look at its state, so a forced request
// cannot close it. A plain click on an open popup closes all popups, not just this one.
void toggle_popup(tk::Ui& ui, const std::string& id, bool clicked, bool forced) {
  if (forced) {
    ui.open_popup(id);
  } else if (clicked) {
    if (ui.popup_open(id)) {
      ui.ctx().close_all_popups();
    } else {
      ui.open_popup(id);
    }
  }
}

// A one-shot request: the control whose id matches takes it and clears it, so the list is forced
// open on one frame only. Another id leaves it pending for its owner, and no request at all
// compares unequal.
bool take_dropdown(SheetApp& app, std::string_view id) {
  if (app.ui_state.pending_dropdown != id) return false;
  app.ui_state.pending_dropdown.reset();
  return true;
}

}  // namespace cellwright_ui::ribbon
