// Building the floating toolbar card of the open chart and its keyboard
// focus.
#include "plv_pptx_mac_helper/overlay/card.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "plv_base/number_text.h"
#include "plv_json/json.h"
#include "plv_pptx_mac_helper/chart_menus.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/chart_text.h"
#include "plv_pptx_mac_helper/overlay/lines.h"
#include "plv_pptx_ui/overlay/model/state.h"
#include "plv_pptx_ui/same_scale.h"

namespace plv_pptx_mac_helper::overlay {

// While this is unset, layout_setting() answers Card without touching the disk.
std::optional<std::filesystem::path> SETTINGS;

namespace {

namespace om = plv_pptx_ui::overlay_model;
namespace ta = toolbar_actions;
using plv_pptx_ui::same_scale::Linkable;

// The card stays put while the user moves between elements of one family
// for this long.
constexpr double kKeepPlacementMs = 1500;
// A settings file is a few lines; anything larger is not one.
constexpr std::uintmax_t kMaxSettingsBytes = 64 * 1024;

// What the last reading of the settings file was based on. `layout` holds only while path, time
// and size all still match and `known` is true.
struct SettingsCache {
  std::filesystem::path path;
  std::filesystem::file_time_type modified{};
  std::uintmax_t size = 0;
  bool known = false;
  Layout layout = Layout::Card;
};

Layout read_layout(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Layout::Card;
  // One byte more than the limit is asked for, so a file that has grown since its size was taken
  // still shows: 65536 bytes are accepted, 65537 read as Card.
  std::string text(kMaxSettingsBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxSettingsBytes) return Layout::Card;
  plv_json::Limits limits;
  limits.max_bytes = kMaxSettingsBytes;
  limits.max_depth = 16;
  const plv_json::Value settings = plv_json::parse_or(text, plv_json::Value(), limits);
  const plv_json::Value* layout =
      settings.is_object() ? plv_json::find(settings, "toolbar_layout") : nullptr;
  // Only the exact text "list" selects the list; a missing key, another type or another spelling
  // gives Card.
  return layout && layout->is_string() && layout->get_ref<const std::string&>() == "list"
             ? Layout::List
             : Layout::Card;
}

// A float box of the pixel rectangle of slide points (x, y, w, h) through
// the view's mapping.
PixelBox pixel_box(const om::View& view, double x, double y, double w, double h) {
  const auto px = [&](double v, double origin, double scale) {
    return static_cast<float>(origin + v * scale);
  };
  // Width and height go in as the far edge, because a PixelBox holds two corners. With origin 100
  // and scale 2, x = 10 and w = 50 give 120 to 220.
  return {px(x, view.origin_x, view.scale_x), px(y, view.origin_y, view.scale_y),
          px(x + w, view.origin_x, view.scale_x), px(y + h, view.origin_y, view.scale_y)};
}

// Every edge must have moved by less than one pixel, so tiny shifts of the view do not count as a
// new anchor. A shift of exactly 1 does.
bool near(const PixelBox& a, const PixelBox& b) {
  return std::fabs(a.x0 - b.x0) < 1 && std::fabs(a.y0 - b.y0) < 1 && std::fabs(a.x1 - b.x1) < 1 &&
         std::fabs(a.y1 - b.y1) < 1;
}

std::string box_text(const PixelBox& b) {
  return shortest(b.x0) + "," + shortest(b.y0) + "," + shortest(b.x1) + "," + shortest(b.y1);
}

// This text is part of both the card's key and its signature. A changed link id or direction
// therefore changes the signature, and the card is built again.
std::string linkable_text(const std::vector<Linkable>& charts) {
  std::string out = "[";
  for (std::size_t i = 0; i < charts.size(); ++i) {
    const Linkable& l = charts[i];
    out += (i ? ", " : "") + std::string("Linkable { key: \"") + l.key +
           "\", link_id: " + (l.link_id ? "Some(\"" + *l.link_id + "\")" : std::string("None")) +
           ", direction: " + std::to_string(l.direction) + " }";
  }
  return out + "]";
}

// A text field of a "C" line.
std::string card_field(std::string_view text) { return chart::clean_utf8(text); }

float round_half_away(float v) { return std::round(v); }

// The "Scale" row of several selected charts that can share one value axis.
std::vector<ta::Row> charts_rows(const std::vector<Linkable>& charts) {
  // Needs at least one chart because of front(); card() calls it only with a non-empty list.
  const bool same_kind = std::all_of(charts.begin(), charts.end(), [&](const Linkable& l) {
    return l.direction == charts.front().direction;
  });
  // Checked only when the first chart has a link and all others have the same one; charts that are
  // all unlinked do not count as shared.
  const bool shared =
      charts.front().link_id && std::all_of(charts.begin(), charts.end(), [&](const Linkable& l) {
        return l.link_id == charts.front().link_id;
      });
  // Charts of different directions cannot share an axis: the button stays on the card but is
  // disabled.
  ta::Act act = same_kind ? ta::Act(ta::Act::Set{"scaleLink", plv_json::Value()})
                          : ta::Act(ta::Act::Disabled{});
  ta::Button button = ta::button("charts.sameScale", "Same scale", std::move(act));
  button.checked = shared;
  ta::Row row;
  row.label = "Scale";
  row.buttons.push_back(std::move(button));
  return {std::move(row)};
}

const char* role_of(std::uint8_t kind) {
  switch (kind) {
    case 1:
    case 2:
    case 3:
    case 12:
    case 13:
    case 14:
      return "combo";
    case 15:
      return "check";
    case 20:
      return "slider";
    default:
      return "button";
  }
}

// Only for these kinds does a "C" line carry a checked state of 1 or 0; for others that field is
// "-".
bool is_toggle(std::uint8_t kind) { return kind == 9 || kind == 10; }

}  // namespace

Layout layout_setting() {
  // Kept between calls, so each call asks only for the file's time and size and reads the contents
  // when one of them has changed.
  static SettingsCache cache;
  if (!SETTINGS) return Layout::Card;
  std::error_code ec;
  const auto modified = std::filesystem::last_write_time(*SETTINGS, ec);
  if (ec) {
    // Forgetting the entry makes a file that comes back be read again, even with the same time and
    // size as before.
    cache.known = false;
    return Layout::Card;
  }
  const auto size = std::filesystem::file_size(*SETTINGS, ec);
  if (ec) return Layout::Card;
  if (!cache.known || cache.path != *SETTINGS || cache.modified != modified || cache.size != size) {
    cache.path = *SETTINGS;
    cache.modified = modified;
    cache.size = size;
    cache.known = true;
    cache.layout = size > kMaxSettingsBytes ? Layout::Card : read_layout(*SETTINGS);
  }
  return cache.layout;
}

// Steps to the next enabled control and wraps around at the ends. Only the sign of `step` counts,
// and the result is empty when no control is enabled.
std::optional<std::size_t> next_enabled(const std::vector<ControlSpec>& specs,
                                        std::optional<std::size_t> focus, int step) {
  const std::size_t n = specs.size();
  if (n == 0) return std::nullopt;
  const bool back = step < 0;
  // Without a usable focus the start lies just outside the row, as the loop moves before it tests:
  // forward from n - 1 tests 0 first, backward from 0 tests n - 1 first.
  std::size_t at = focus && *focus < n ? *focus : (back ? 0 : n - 1);
  // n tries come back to the starting control last, so a sole enabled control keeps the focus.
  for (std::size_t tried = 0; tried < n; ++tried) {
    // n is added before subtracting because the index is unsigned: with n = 3, going back from 0
    // gives (0 + 3 - 1) % 3 = 2.
    at = back ? (at + n - 1) % n : (at + 1) % n;
    if (specs[at].enabled) return at;
  }
  return std::nullopt;
}

namespace {

// Keeps the order of the stops, so an index from next_enabled() is also an index into
// `record.stops`.
std::vector<ControlSpec> specs_of(const CardRecord& record) {
  std::vector<ControlSpec> specs;
  specs.reserve(record.stops.size());
  for (const auto& s : record.stops) specs.push_back(s.spec);
  return specs;
}

}  // namespace

bool card_tab(CardRecord& record, bool backwards) {
  if (record.stops.empty()) return false;
  // If every control is disabled this clears the focus and the call returns false. A changed focus
  // also changes the signature in card(), which then draws the card again.
  record.focus = next_enabled(specs_of(record), record.focus, backwards ? -1 : 1);
  return record.focus.has_value();
}

bool card_home(CardRecord& record) {
  // With no focus, card_tab() starts from outside the row and so lands on the first enabled
  // control; card_end() uses the same step to reach the last.
  record.focus.reset();
  return card_tab(record, false);
}

bool card_end(CardRecord& record) {
  record.focus.reset();
  return card_tab(record, true);
}

std::optional<std::string> card_focused(const CardRecord& record) {
  // The index is checked against the stops before use, so a focus past the end counts as none.
  if (!record.focus || *record.focus >= record.stops.size()) return std::nullopt;
  return record.stops[*record.focus].id;
}

bool card_focused_list(const CardRecord& record) {
  return record.focus && *record.focus < record.stops.size() &&
         record.stops[*record.focus].opens_popup;
}

std::pair<float, float> place(const PixelBox& anchor, const PixelBox& element_box,
                              bool around_chart, Layout layout, float card_width, float card_height,
                              double scale, float pane_width, float pane_height) {
  const float g = static_cast<float>(12 * scale);
  float x = 0, y = 0;
  if (layout == Layout::Card) {
    // Centred above the anchor, or inside its top edge when there is no room above. For an anchor
    // from x 100 to 500 with y0 = 30, a 200 by 40 card and scale 1, x is 200; y would be 30 - 12 -
    // 40 = -22 and becomes 42.
    x = anchor.x0 + (anchor.x1 - anchor.x0 - card_width) / 2;
    y = anchor.y0 - g - card_height;
    if (y < 0) y = anchor.y0 + g;
  } else if (around_chart) {
    const float above = anchor.y0 - g - card_height;
    if (above >= 0) {
      x = anchor.x0;
      y = above;
    } else if (anchor.y1 + g + card_height <= pane_height) {
      x = anchor.x0;
      y = anchor.y1 + g;
    } else if (anchor.x1 + g + card_width <= pane_width) {
      x = anchor.x1 + g;
      y = anchor.y0;
    } else if (anchor.x0 - g - card_width >= 0) {
      x = anchor.x0 - g - card_width;
      y = anchor.y0;
    } else {
      x = anchor.x0;
      y = above;
    }
  } else {
    y = element_box.y0;
    x = element_box.x1 + g;
    // A list for selected elements stands to their right, or to their left when it would cross the
    // pane's edge.
    if (x + card_width > pane_width) x = element_box.x0 - g - card_width;
  }
  // The inner max keeps the upper limit from falling below 0, which std::clamp does not allow. A
  // card wider than the pane starts at 0.
  x = std::clamp(x, 0.0f, std::max(pane_width - card_width, 0.0f));
  y = std::clamp(y, 0.0f, std::max(pane_height - card_height, 0.0f));
  return {round_half_away(x), round_half_away(y)};
}

void card(const om::OverlayState& state, chart::Chart& chart, std::int32_t pane_width,
          std::int32_t pane_height, std::string& out, double scale, double now_ms) {
  // 1. A card only for the open, selected chart while no drag runs.
  if (!state.view || !state.view->opened || state.drag_running()) return;
  const om::View& view = *state.view;
  if (view.chart.key != chart.id) return;
  CardRecord& record = chart.card;

  // 2. The charts card, or the card of the model's target.
  std::vector<Linkable> linkable;
  // Charts with a blocker are left out. One remaining chart is enough to show the charts card,
  // which goes before the card of the model's target.
  for (const auto& other : state.others)
    if (other.linkable && !other.linkable->blocker) linkable.push_back(*other.linkable);
  const bool charts_card = !linkable.empty();
  std::optional<std::string> key;
  // `keys`: what is selected, where the card goes; `toolbar_keys`: what the
  // toolbar is for. They differ for an axis: the axis line and its tick
  // labels are selected together, but the line's toolbar is the axis
  // line's alone and a label's only the labels' (the card target's keys);
  // with both kinds the toolbar would see a mixed selection and close.
  std::vector<std::string> keys, toolbar_keys;
  std::string key_text;
  if (charts_card) {
    key_text = "charts|" + linkable_text(linkable);
    key = key_text;
  } else {
    const om::CardTarget target = state.card_target();
    const auto* found =
        std::get_if<std::pair<std::optional<std::string>, std::vector<std::string>>>(&target);
    // Any other kind of target means no card: nothing is appended and the record stays as it was.
    if (!found) return;
    key = found->first;
    key_text = key.value_or("");
    keys = state.selected_keys();
    toolbar_keys = found->second;
  }

  // 3. The selected elements' box; 4. the chart frame's.
  std::optional<PixelBox> element_box;
  for (const auto& p : view.chart.placed) {
    // With no keys, as for the charts card, every placed element counts and the box spans the
    // whole chart.
    if (!keys.empty() && std::find(keys.begin(), keys.end(), p.id) == keys.end()) continue;
    const PixelBox b = pixel_box(view, p.bounds.x, p.bounds.y, p.bounds.w, p.bounds.h);
    if (!element_box) {
      element_box = b;
    } else {
      element_box = PixelBox{std::min(element_box->x0, b.x0), std::min(element_box->y0, b.y0),
                             std::max(element_box->x1, b.x1), std::max(element_box->y1, b.y1)};
    }
  }
  // Written as negated comparisons so that a box with NaN edges is refused too.
  if (!element_box || !(element_box->x1 >= element_box->x0) ||
      !(element_box->y1 >= element_box->y0))
    return;
  // A straight line (a level line, an axis line) has a flat box: it places
  // the card all the same.
  element_box->x1 = std::max(element_box->x1, element_box->x0 + 1);
  element_box->y1 = std::max(element_box->y1, element_box->y0 + 1);
  const auto frame = view.chart.frame();
  // Without a chart frame, the elements' own box is the anchor.
  const PixelBox anchor =
      frame ? pixel_box(view, frame->x, frame->y, frame->w, frame->h) : *element_box;

  // 5. Layout, palette and family; 6. whether the card keeps its place.
  CardKit& kit = card_kit();
  const Layout layout = layout_setting();
  const Palette palette = kit.palette();
  const std::string family = om::card_family(key_text);
  // The same card means the same family, exactly the same scale and an anchor that has moved by
  // less than a pixel. Otherwise the time of placing is dropped and the card is placed afresh.
  const bool same_card = record.family == family && record.scale == scale && record.anchor &&
                         near(*record.anchor, anchor);
  if (!same_card) record.placed_ms.reset();
  // The time runs from the last placing and is not renewed by keeping. A card placed at 1000 ms
  // stays for a change at 2400 and is placed anew for one at 2600.
  const bool keep = same_card && record.placed_ms && now_ms - *record.placed_ms < kKeepPlacementMs;

  // 7. An unchanged card is sent again as it was written.
  std::string joined_keys;
  for (const auto& k : keys) joined_keys += (joined_keys.empty() ? "" : ",") + k;
  // Everything the drawing depends on has to be in this text. An input added to the drawing but
  // not here would let the old text be sent again after it changes.
  const std::string signature =
      linkable_text(linkable) + "\t" + key_text + "\t" + joined_keys + "\t" +
      plv_base::number_text::js(scale) + "\t" + box_text(*element_box) + "\t" + box_text(anchor) +
      "\t" + (layout == Layout::List ? "list" : "card") + "\t" + palette.name + "\t" +
      std::to_string(pane_width) + "x" + std::to_string(pane_height) + "\t" +
      (record.focus ? std::to_string(*record.focus) : "-");
  // The signature does not cover the rows themselves, so the chart is asked as well whether its
  // toolbar still belongs to this key and these elements.
  const bool rows_current =
      charts_card ? chart.toolbar_is(key, {}) : chart.toolbar_is(key, toolbar_keys);
  if (signature == record.signature && rows_current) {
    out += record.text;
    return;
  }

  // 8. Rows.
  if (charts_card) {
    chart.toolbar_set(key, charts_rows(linkable));
  } else if (!rows_current) {
    (void)chart.toolbar(key, toolbar_keys);
  }
  static const std::vector<ta::Row> kNoRows;
  const std::vector<ta::Row>& rows = chart.toolbar_state ? chart.toolbar_state->rows : kNoRows;
  // A toolbar without buttons shows no card.
  if (std::none_of(rows.begin(), rows.end(), [](const ta::Row& r) { return !r.buttons.empty(); })) {
    // Clearing the signature and stops along with the text keeps a later call from sending the old
    // card again, and keyboard steps from finding controls that are not shown.
    record.signature.clear();
    record.text.clear();
    record.stops.clear();
    record.focus.reset();
    return;
  }

  // 9. Groups, controls and size; 10. position.
  const std::vector<CardGroup> groups = kit.groups_of(rows);
  const Laid laid = kit.lay_out(groups, layout, scale);
  std::pair<float, float> at;
  if (keep) {
    // The new card may be larger than the one that set this position, so the old corner is clamped
    // again: x = 700 in an 800 wide pane with a width of 150 becomes 650.
    at = {
        std::clamp(record.x, 0.0f, std::max(static_cast<float>(pane_width) - laid.width, 0.0f)),
        std::clamp(record.y, 0.0f, std::max(static_cast<float>(pane_height) - laid.height, 0.0f))};
  } else {
    at = place(anchor, *element_box, keys.empty(), layout, laid.width, laid.height, scale,
               static_cast<float>(pane_width), static_cast<float>(pane_height));
    record.placed_ms = now_ms;
  }
  const auto [x, y] = at;

  // The focus survives as a position while the card still has it.
  std::vector<CardStop> stops;
  // One stop per laid-out control in the same order; the "C" lines below rely on stops[i]
  // belonging to controls[i].
  stops.reserve(laid.controls.size());
  for (const auto& c : laid.controls) {
    const ta::Button& b = *groups[c.group].buttons[c.index];
    stops.push_back(
        {b.id, kit.spec_of(b), b.act.is<ta::Act::Choose>() || b.act.is<ta::Act::Table>()});
  }
  // This has to come before the drawing and the "C" lines, as both take the focus from the record.
  if (record.focus && *record.focus >= stops.size()) record.focus.reset();

  // 11. The drawing; 12. one "C" line per control.
  std::string text;
  for (const auto& op : kit.ops(groups, laid, palette, record.focus, scale, x, y))
    op_line(text, op);
  const std::string tip =
      charts_card ? plv_pptx_ui::same_scale::same_scale_tip(linkable) : std::string();
  for (std::size_t i = 0; i < laid.controls.size(); ++i) {
    const LaidControl& c = laid.controls[i];
    const ta::Button& b = *groups[c.group].buttons[c.index];
    const chart::ActFields f = chart::act_fields(b.act);
    const ControlSpec& spec = stops[i].spec;
    // The field order is fixed: id, label, action kind, value and options, four box edges, tip,
    // role, enabled, checked, spoken text, focus. The control boxes are relative to the card, so
    // its corner is added: a left edge of 8 on a card at x = 200 is written as 208.
    text += "C\t" + card_field(b.id) + "\t" + card_field(b.label) + "\t" + f.kind + "\t" + f.value +
            "\t" + f.options + "\t" + one(c.box.x0 + x) + "\t" + one(c.box.y0 + y) + "\t" +
            one(c.box.x1 + x) + "\t" + one(c.box.y1 + y) + "\t" +
            card_field(b.id == "charts.sameScale" ? tip : std::string()) + "\t" +
            role_of(spec.kind) + "\t" + (spec.enabled ? "1" : "0") + "\t" +
            (is_toggle(spec.kind) ? (spec.checked ? "1" : "0") : "-") + "\t" +
            card_field(kit.spoken(groups[c.group], b)) + "\t" + (record.focus == i ? "1" : "0") +
            "\n";
  }
  // Appended before the text is moved into the record, which keeps it for sending an unchanged
  // card again.
  out += text;

  // 13. The record.
  record.signature = signature;
  record.text = std::move(text);
  record.family = family;
  record.x = x;
  record.y = y;
  record.anchor = anchor;
  record.scale = scale;
  record.rect = PixelBox{x, y, x + laid.width, y + laid.height};
  record.stops = std::move(stops);
}

}  // namespace plv_pptx_mac_helper::overlay
