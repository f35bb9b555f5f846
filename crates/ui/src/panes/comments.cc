// The Comments pane: one card per commented cell of the active sheet.

#include <optional>
#include <unordered_map>

#include "app/json_util.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/panes.h"
#include "cellwright_ui/theme.h"

namespace cellwright_ui::panes {

using json_util::Json;
using tk::Color;

// Draws the active sheet's comments as cards and runs at most one command, chosen from their
// links, buttons and reply fields, after the drawing is done. Reply drafts and card heights live
// in the context's memory between frames, under keys made from the document, the sheet and, for
// drafts, the cell. The heights let cards outside the view be skipped without changing the length
// of the scrolled content.
void comments(SheetApp& app, tk::Ui& ui) {
  const auto* doc = app.active_doc();
  const auto* sheet = app.active_sheet();
  if (!doc || !sheet) return;
  std::vector<std::pair<std::string, const cellwright_model::features::Comment*>> cards;
  cards.reserve(sheet->comments.size());
  for (const auto& [cell, c] : sheet->comments) cards.emplace_back(cell.a1(), &c);
  if (cards.empty()) {
    ui.label("No comments on this sheet yet. Select a cell and choose New Comment.", {}, {}, true);
    return;
  }
  tk::Context& ctx = ui.ctx();
  // Drafts belong to the sheet and the cell, so a reply typed for B2 stays on its sheet.
  const std::string sheet_key = std::to_string(doc->uid) + "/" + sheet->name;
  // Cards outside the visible part of the pane only keep their place: a sheet can hold a
  // hundred thousand comments. A card's height is the one it had when last drawn.
  const tk::Rect visible = ui.painter().clip();
  const std::string heights_key = "comments/heights/" + sheet_key;
  std::unordered_map<std::string, float> heights;
  // Moved out rather than copied, which leaves the stored map emptied until it is put back after
  // the loop. A return added in between would lose the known heights.
  if (auto* kept = ctx.get<std::unordered_map<std::string, float>>(heights_key))
    heights = std::move(*kept);
  // The cards point into the sheet, which a command may replace: a card's command runs once
  // every card is drawn.
  struct Pending {
    std::string command, params;
    bool select = false;
  };
  std::optional<Pending> pending;
  for (const auto& card_entry : cards) {
    const std::string& address = card_entry.first;
    const auto& c = *card_entry.second;
    const auto known = heights.find(address);
    // A card not drawn before is taken to be 64 high until it is measured.
    const float guess = known != heights.end() ? known->second : 64.f;
    const float top = ui.cursor().y;
    // A card known to be 120 high whose top is 200 above the view ends 80 above it, so it only
    // advances the cursor by 126. That equals what drawing it would use, gap included, so the
    // scroll position does not jump.
    if (top > visible.bottom || top + guess < visible.top) {
      ui.space(guess + 6);
      continue;
    }
    ui.push_id(address);
    const std::string key = "reply/" + sheet_key + "/" + address;
    std::string reply;
    if (auto* kept = ctx.get<std::string>(key)) reply = *kept;
    bool send = false;
    ui.frame(c.resolved ? Color::rgb(240, 240, 240) : Color::rgb(255, 255, 255), 8, 6,
             Color::rgb(215, 215, 215), ui.available_width() - 16, 0, [&](tk::Ui& card) {
               card.horizontal(
                   [&](tk::Ui& head) {
                     if (head.link(address).clicked) {
                       // Holds its own strings rather than pointers into the card, so it stays
                       // valid after the loop. A later action in the same frame would replace it.
                       pending = Pending{"selection.set", Json{{"cell", address}}.dump(), true};
                     }
                     head.label(c.author, Color::rgb(90, 90, 90));
                     if (c.resolved) head.label("Resolved", Color::rgb(16, 124, 65));
                   },
                   true);
               card.label(c.text, Color::rgb(36, 36, 36), {}, true);
               for (const auto& [author, text] : c.replies) {
                 card.label("↳ " + author + ": " + text, Color::rgb(60, 60, 60), {}, true);
               }
               card.horizontal(
                   [&](tk::Ui& actions) {
                     if (actions.button("Delete").clicked) {
                       pending = Pending{"review.deleteComment", Json{{"cell", address}}.dump()};
                     }
                     if (actions.button(c.resolved ? "Reopen" : "Resolve").clicked) {
                       pending = Pending{"review.resolveComment",
                                         Json{{"cell", address}, {"resolved", !c.resolved}}.dump()};
                     }
                     const bool send_clicked = actions.button("Send").clicked;
                     tk::Response field = actions.text_field(
                         "reply", &reply, std::max(60.f, actions.available_width()), "Reply…");
                     // Enter counts as sending only when the field gives up focus in the same
                     // frame, so the key pressed elsewhere does not send this draft. It is then
                     // consumed so that later code does not act on it too.
                     const bool enter = field.lost_focus && ctx.key_pressed(tk::Key::Enter);
                     if (enter) ctx.consume_key(tk::Key::Enter);
                     send = send_clicked || enter;
                   },
                   true);
             });
    // An empty reply is ignored. A sent one is cleared at once, before the command has run, so the
    // draft is not kept if the command fails.
    if (send && !reply.empty()) {
      pending = Pending{"review.replyComment", Json{{"cell", address}, {"text", reply}}.dump()};
      reply.clear();
    }
    ctx.set_memory(key, reply);
    // Measured before the gap of 6 is added, because the skipping branch adds that gap itself.
    heights[address] = ui.cursor().y - top;
    ui.space(6);
    ui.pop_id();
  }
  ctx.set_memory(heights_key, std::move(heights));
  if (!pending) return;
  // Selecting a cell ignores a failure and asks the grid to scroll to the cell; the other commands
  // report their failure in an alert.
  if (pending->select) {
    (void)app.run_command(pending->command, pending->params);
    app.scroll_to_active = true;
  } else {
    app.run_or_alert(pending->command, pending->params);
  }
}

}  // namespace cellwright_ui::panes
