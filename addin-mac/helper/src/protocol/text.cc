// The requests of in-place text editing: PowerPoint's own text shape takes
// the keys while these keep the shown chart in step ("tt" ticks, "tk"
// checkpoints) and store the text when editing ends ("te").
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "plv_pptx_mac_helper/chart_text.h"
#include "plv_pptx_mac_helper/overlay/shown.h"
#include "plv_pptx_mac_helper/text_format.h"
#include "plv_pptx_mac_helper/text_live.h"
#include "plv_pptx_ui/overlay/geom/hit.h"
#include "plv_pptx_ui/overlay/model/handle_drags.h"
#include "plv_pptx_ui/text_edit.h"
#include "state.h"

namespace plv_pptx_mac_helper::protocol {
namespace text_requests {

namespace te = plv_pptx_ui::text_edit;
namespace tt = plv_pptx_ui::text_toolbar;

Error no_overlay() { return Error{"overlay", "no chart shown (ov first)"}; }
Error stale() { return Error{"stale", "the shown chart is not loaded"}; }

// Null when the shown id is not loaded. The pointer leads into the charts map, so it holds only
// while that entry stays. It reads state.shown without a test, which text_request has made before
// any of these methods run.
chart::Chart* shown_chart(Ctx& c) {
  auto it = c.state.charts.find(c.state.shown->current);
  return it == c.state.charts.end() ? nullptr : &it->second;
}

std::vector<tt::StyleWrite> style_writes(const Ctx& c) {
  if (!c.state.shown->text_edit) return {};
  return c.state.shown->text_edit->writes;
}

// Field 0 is the word, 1 the session, 2 the element, 3 to 17 the numbers, and everything from 18
// on the text. The text and the style writes collected so far go to the same tick, whose out is
// the answer.
Handled live_text(Ctx& c, const Request& r) {
  const auto writes = style_writes(c);
  std::optional<text_live::Numbers> numbers;
  // The size counts the word itself, so 18 means that fields 1 to 17 are present.
  if (r.size() >= 18) {
    std::vector<std::string_view> fields;
    for (std::size_t i = 3; i <= 17; ++i) fields.push_back(r.raw(i));
    numbers = text_live::parse(fields);
  }
  if (!numbers) return Error{"bad_request", "tt needs the edited shape's 15 numbers"};
  // The add-in numbers its edit sessions and names the edited element: a
  // new session starts the live state over, even on the same element.
  PLV_TRY(session, r.text(1));
  PLV_TRY(element, r.text(2));
  const std::string text = chart::from_vba(r.rest(18));
  chart::Chart* held = shown_chart(c);
  if (!held) return stale();
  if (c.state.shown->text_edit) c.state.shown->text_edit->text = text;
  const std::string edit_key = std::string(session) + "\t" + std::string(element);
  std::string out;
  if (auto done = text_live::tick(*held, edit_key, element, *numbers, text, writes,
                                  c.helper.steady_now(), c.cx, out);
      !done.ok())
    return Error{"engine", done.error()};
  return out;
}

// Hands the chart the text and style writes as they stand in the middle of an edit. The slot, its
// mode and its writes stay as they are, so the edit goes on.
Handled checkpoint(Ctx& c, const Request& r) {
  const auto writes = style_writes(c);
  PLV_TRY(id, r.text(1));
  const std::string text = chart::from_vba(r.rest(2));
  chart::Chart* held = shown_chart(c);
  if (!held) return stale();
  std::string out;
  if (auto done = held->checkpoint(id, text, writes, out); !done.ok())
    return Error{"invalid_property", done.error()};
  return out;
}

// A pixel of a request: truncated, saturated to 32 bits.
std::int32_t whole_pixel(double v) {
  // The clamp comes before the cast because converting a double outside the integer's range is
  // undefined. -3.7 gives -3 and 5e9 gives 2147483647.
  return static_cast<std::int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

// A "fontColor" of hexadecimal digits after any leading "#": at most eight,
// an optional "+" first.
std::optional<std::uint32_t> hex_colour(std::string_view text) {
  while (text.starts_with('#')) text.remove_prefix(1);
  if (text.starts_with('+')) text.remove_prefix(1);
  // Eight digits fill 32 bits exactly, so the loop cannot overflow. "#1A" has lost its # here and
  // goes 0, 1, then 1 * 16 + 10 = 26.
  if (text.empty() || text.size() > 8) return std::nullopt;
  std::uint32_t v = 0;
  for (const char ch : text) {
    const int d = ch >= '0' && ch <= '9'   ? ch - '0'
                  : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                  : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                           : -1;
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  return v;
}

// Builds the toolbar's starting state from the stored document. With no chart, or an element the
// document lacks, only the element name is set, so an edit can still open on default values.
Shown::TextEditing editing_of(const chart::Chart* held, const std::string& element) {
  Shown::TextEditing edit;
  edit.element = element;
  if (!held) return edit;
  plv_json::Value copy = held->document;
  const plv_json::Value* object = te::element_mut(copy, element);
  if (!object) return edit;
  const auto text_of = [&](std::string_view key) -> std::string {
    const plv_json::Value* v = plv_json::find(*object, key);
    return v && v->is_string() ? v->get<std::string>() : std::string();
  };
  edit.style.bold = text_of("fontWeight") == "bold";
  edit.style.italic = text_of("fontStyle") == "italic";
  edit.style.colour = hex_colour(text_of("fontColor"));
  const std::string align = text_of("textAlign");
  edit.style.align = align == "right" ? 3 : align == "center" ? 2 : 1;
  if (const plv_json::Value* size = plv_json::find(*object, "fontSize"); size && size->is_number())
    edit.font_size = plv_json::as_double(*size);
  if (auto html = te::stored_html(held->document, element)) edit.text = te::plain_of(*html);
  return edit;
}

// The shortest text that reads back as the same float.
std::string shortest(float v) {
  char buf[32];
  // Nine significant digits bring back any float. 12.25 passes through 1e+01, 12 and 12.2 before
  // it matches; 120 already matches at two digits and goes out as 1.2e+02, so exponents are part
  // of the format.
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
    if (std::strtof(buf, nullptr) == v) break;
  }
  return buf;
}

// Opens an edit for a double click at a pixel. It answers N when there is nothing to edit and H
// when the press belongs to the card or a handle. Otherwise it answers T with the element, X and w
// with text and carets if the chart gives them, the painter's lines, and a U line per button.
Handled begin_text(Ctx& c, const Request& r) {
  PLV_TRY(x, r.number(1));
  PLV_TRY(y, r.number(2));
  Shown& slot = *c.state.shown;
  if (!slot.session) return std::string("N\n");
  slot.session->bind(slot);
  auto& state = slot.session->state();
  const std::int32_t px = whole_pixel(x);
  const std::int32_t py = whole_pixel(y);
  // Has to run before the mode test below: an edit that never got its "te" would leave the mode at
  // editing and turn this double click into N.
  drop_stale_edit(c);
  // The toolbar card and the handles are drawn over the chart's texts: a
  // double click on them is their ordinary press, not an edit beneath.
  if (slot.session->on_card(px, py) ||
      plv_pptx_ui::overlay_model::handle_before_text(state, px, py))
    return std::string("H\n");
  if (!state.view || !slot.mode.empty() || state.drag || state.resize) return std::string("N\n");
  const auto& view = *state.view;
  if (!view.pixel_rect.contains(px, py)) return std::string("N\n");
  std::string element;
  // A part the session names for this click wins. Only without one does the hit test run, on the
  // unrounded position in chart units: with origin 100 and scale 2, pixel 250 becomes (250 - 100)
  // / 2 = 75.
  if (auto first = state.double_click_part(view.point(px, py))) {
    element = std::move(*first);
  } else if (const auto* hit = plv_pptx_ui::overlay_geom::hit_test(
                 view.chart.placed, (x - view.origin_x) / view.scale_x,
                 (y - view.origin_y) / view.scale_y)) {
    element = hit->id;
  }
  if (!te::kind_of(element)) return std::string("N\n");
  chart::Chart* held = shown_chart(c);
  slot.text_edit = editing_of(held, element);
  // The slot's mode and the session's mode are set as a pair; end_text and drop_stale_edit clear
  // both.
  slot.mode = "editing";
  state.mode = "editing";  // the painter's own flag of an edit
  std::string out = "T\t" + element + "\n";
  if (held) {
    if (auto full = held->unclipped(element, c.cx)) {
      std::string text = full->text;
      // Carriage returns become newlines only in the copy sent out. The slot keeps the chart's own
      // text, in place of the plain text from editing_of.
      std::replace(text.begin(), text.end(), '\r', '\n');
      out += "X\t" + chart::vba_text(text) + "\n";
      std::string carets;
      for (const auto caret : full->carets) {
        if (!carets.empty()) carets += ",";
        carets += std::to_string(caret);
      }
      out += "w\t" + carets + "\n";
      slot.text_edit->text = full->text;
    }
  }
  // The boxes are read after this paint because the painter lays them out. Each U line gives a
  // box's centre: edges 10 and 34 give 22.
  state.dirty = true;
  slot.session->paint(out);
  for (const auto& b : slot.text_edit->buttons) {
    out += "U\t" + b.name + "\t" + shortest((b.x0 + b.x1) / 2) + "\t" +
           shortest((b.y0 + b.y1) / 2) + "\n";
  }
  return out;
}

// Turns a press on the toolbar into a new style in the slot, a write queued for later ticks and
// end_text, and an S line naming the change. No open edit, unreadable coordinates or a miss answer
// N and change nothing.
Handled press_bar(Ctx& c, const Request& r) {
  Shown& slot = *c.state.shown;
  if (!slot.text_edit) return std::string("N\n");
  const auto x = parse_number(r.raw(1));
  const auto y = parse_number(r.raw(2));
  if (!r.has(1) || !r.has(2) || !x || !y) return std::string("N\n");
  auto& edit = *slot.text_edit;
  // The painter lays the buttons out in the toolbar's own order.
  const auto kinds = tt::buttons(edit.element);
  std::vector<tt::Placed> placed;
  for (std::size_t i = 0; i < edit.buttons.size() && i < kinds.size(); ++i) {
    const auto& b = edit.buttons[i];
    placed.push_back({kinds[i], plv_pptx_ui::paint::Box{b.x0, b.y0, b.x1, b.y1}});
  }
  const auto button = tt::hit(placed, static_cast<float>(*x), static_cast<float>(*y));
  if (!button) return std::string("N\n");
  // Made from the style as it was before the press; after the switch below it would see the
  // toggled values.
  auto write = tt::write_for(*button, edit.style, edit.font_size);
  std::string change;
  using K = tt::Button::Kind;
  switch (button->kind) {
    case K::Bold:
      edit.style.bold = !edit.style.bold;
      change = std::string("Bold\t") + (edit.style.bold ? "-1" : "0");
      break;
    case K::Italic:
      edit.style.italic = !edit.style.italic;
      change = std::string("Italic\t") + (edit.style.italic ? "-1" : "0");
      break;
    case K::Smaller:
    case K::Larger:
      if (write.value.is_number()) edit.font_size = plv_json::as_double(write.value);
      change = "Size\t" + plv_json::dump(plv_json::Value(edit.font_size));
      break;
    case K::Colour: {
      edit.style.colour = button->value;
      const std::uint32_t v = button->value;
      // Office colour numbers hold red in the lowest byte, so red and blue change places and the
      // top byte is dropped: 0xFF8000 becomes 0x0080FF, sent as 33023.
      const std::uint32_t bgr = ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
      change = "Color\t" + std::to_string(bgr);
      break;
    }
    case K::Align:
      edit.style.align = button->value;
      change = "Align\t" + std::to_string(button->value);
      break;
  }
  // Keeps one write per key: a later press on the same property replaces the earlier write and
  // moves to the end of the list.
  std::erase_if(edit.writes, [&](const tt::StyleWrite& w) { return w.key == write.key; });
  edit.writes.push_back(std::move(write));
  std::string out = "S\t" + change + "\n";
  if (slot.session) {
    slot.session->bind(slot);
    slot.session->state().dirty = true;
    slot.session->paint(out);
  }
  return out;
}

// The shape-line columns of the style properties PowerPoint reported mixed.
std::vector<std::size_t> mixed_columns(const std::vector<std::string>& mixed) {
  std::vector<std::size_t> out;
  for (const auto& m : mixed) {
    const std::size_t column = m == "font"        ? 13
                               : m == "size"      ? 14
                               : m == "bold"      ? 15
                               : m == "italic"    ? 16
                               : m == "colour"    ? 17
                               : m == "underline" ? 21
                                                  : 0;
    if (column != 0) out.push_back(column);
  }
  return out;
}

// Closes the edit, learns the formatting PowerPoint reported, then puts text and style writes into
// a copy of the document. Only a copy that took both replaces the held one, so a refused text
// leaves the stored document alone.
Handled end_text(Ctx& c, const Request& r) {
  // Editing is over whatever follows.
  c.state.shown->mode.clear();
  if (auto& session = c.state.shown->session) session->state().mode = {};
  // The writes are moved out before the reset destroys them. The error returns further down all
  // come after this point, so they leave the edit closed and its writes gone.
  std::vector<tt::StyleWrite> writes;
  if (c.state.shown->text_edit) writes = std::move(c.state.shown->text_edit->writes);
  c.state.shown->text_edit.reset();

  PLV_TRY(id_field, r.text(1));
  const std::string id(id_field);
  auto split = text_format::split(r.rest(2));
  const std::string text = chart::from_vba(split.text);
  chart::Chart* held = shown_chart(c);
  if (!held) return stale();
  const std::string chart_id = c.state.shown->current;

  auto learned = held->learn(split.records, c.cx);
  if (auto* e = std::get_if<std::string>(&learned)) return Error{"engine", *e};
  const auto& l = std::get<text_format::Learned>(learned);
  if (!l.mixed.empty()) te::show_notice(l.mixed.front().first, text_format::kPartialNotice);
  std::vector<std::size_t> columns;
  for (const auto& [key, mixed] : l.mixed) {
    if (key == id) columns = mixed_columns(mixed);
  }
  if (!columns.empty()) held->rewrite(id, columns);

  const plv_json::Value before = held->document;
  plv_json::Value copy = held->document;
  if (auto stored = te::store(copy, id, text); !stored.ok())
    return Error{"invalid_property", stored.error()};
  if (!writes.empty()) {
    if (auto applied = tt::apply(copy, id, writes); !applied.ok())
      return Error{"invalid_property", applied.error()};
  }
  // Asked for once store and apply have succeeded, and before the no-change test, since a pending
  // checkpoint alone is reason enough to write.
  const bool pending = chart::take_checkpoint(chart_id);
  if (copy == held->document && l.changed.empty() && columns.empty() && !pending)
    return std::string("N\n");
  if (auto replaced = held->replace_document(std::move(copy), c.cx); !replaced.ok())
    return Error{"engine", replaced.error()};
  std::string out;
  // After live writes PowerPoint's shapes may differ from the last recorded
  // ones: a pending checkpoint writes the chart whole.
  linked_write(c.state.charts, chart_id, before, on_slide(c.state.shown, chart_id), pending, c.cx,
               out);
  return out;
}

}  // namespace text_requests

// Closes an edit left open and discards the style writes it had collected. Any mode other than
// editing is left in place.
void drop_stale_edit(Ctx& c) {
  if (!c.state.shown) return;
  Shown& slot = *c.state.shown;
  if (slot.mode != "editing" || !slot.text_edit) return;
  slot.mode.clear();
  if (slot.session) slot.session->state().mode = {};
  slot.text_edit.reset();
}

// For a word of another group, handled is false and the answer is empty, so the caller has to go
// by handled and not by the text.
Handled text_request(Ctx& c, const Request& r, bool& handled) {
  const std::string_view w = r.word();
  handled = w == "tb" || w == "tp" || w == "tt" || w == "tk" || w == "te";
  if (!handled) return std::string();
  if (!c.state.shown) return text_requests::no_overlay();
  if (w == "tb") return text_requests::begin_text(c, r);
  if (w == "tp") return text_requests::press_bar(c, r);
  if (w == "tt") return text_requests::live_text(c, r);
  if (w == "tk") return text_requests::checkpoint(c, r);
  return text_requests::end_text(c, r);
}

}  // namespace plv_pptx_mac_helper::protocol
