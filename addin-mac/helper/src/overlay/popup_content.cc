// Opening popups: the context and match-size menus at the pointer, and what
// a toolbar button opens against its box (a choice list, a colour swatch
// panel or a panel of controls).
#include <algorithm>
#include <cmath>

#include "plv_json/json.h"
#include "plv_pptx_mac_helper/chart_menus.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/overlay/card.h"
#include "plv_pptx_mac_helper/overlay/popups.h"
#include "plv_pptx_ui/kit/context.h"
#include "plv_pptx_ui/kit/icons.h"
#include "plv_pptx_ui/popup_model.h"
#include "plv_pptx_ui/toolbar_geom.h"
#include "plv_pptx_ui/toolbar_model/card.h"
#include "plv_pptx_ui/toolbar_model/kit_controls.h"
#include "plv_pptx_ui/toolbar_model/lists.h"

namespace plv_pptx_mac_helper::overlay {
namespace {

namespace pm = plv_pptx_ui::popup_model;
namespace kit = plv_pptx_ui::kit;
namespace tm = plv_pptx_ui::toolbar_model;
using plv_json::Value;

// Builds a popup's content, has the kit place it within the work area, and hands it over for
// display. pop_context and pop_match start from the pointer; pop_list finds the button in the
// chart's toolbar rows and leaves it to pop_for to choose a list, swatches or a control panel by
// the button's act. Rows and sections are complete before placement, because the size follows from
// them. An opener then wraps the content with popup_of, writes its paint lines to `out` and lastly
// gives the popup to the slot, replacing what was open. Where there is nothing to show, it returns
// false with `out` and the slot untouched.
kmenu::Item item_of(const pm::Row& row) {
  kmenu::Item item;
  item.label = row.label;
  item.enabled = row.enabled;
  item.kind = row.kind == pm::Row::Kind::Header      ? kmenu::ItemKind::Header
              : row.kind == pm::Row::Kind::Separator ? kmenu::ItemKind::Separator
                                                     : kmenu::ItemKind::Plain;
  item.checked = row.checked.value_or(false);
  if (row.icon) {
    // The icon is an index into the menu icon table; one past its end leaves the row without an
    // icon.
    const auto& table = pm::menu_icons();
    if (*row.icon < table.size()) item.icon = kit::icons::named(table[*row.icon].name);
  }
  return item;
}

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where a plain floor(v +
// 0.5) would give -2.
double half_away(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

// Colour texts as "#RRGGBB", each once, in order; texts that are no colour
// are left out. The panel does not scroll, so a section keeps what two rows
// of swatches show.
std::vector<std::string> distinct_colours(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const auto& t : texts) {
    auto c = kswatch::normalize(t);
    // Duplicates are compared after normalizing, so two spellings that normalize to the same text
    // count once and the first keeps its place.
    if (!c || std::find(out.begin(), out.end(), *c) != out.end()) continue;
    out.push_back(std::move(*c));
    if (out.size() == kswatch::kMaxColours) break;
  }
  return out;
}

// Reads legend.colors from the chart's document. A missing legend or a value that is no array
// gives an empty list, and entries that are not strings are skipped.
std::vector<std::string> organisation_colours(const Value& document) {
  std::vector<std::string> texts;
  const Value* legend = plv_json::find(document, "legend");
  const Value* colours = legend ? plv_json::find(*legend, "colors") : nullptr;
  if (colours && colours->is_array())
    for (const auto& c : *colours)
      if (c.is_string()) texts.push_back(c.get<std::string>());
  return distinct_colours(texts);
}

bool ends_with(std::string_view s, std::string_view tail) { return s.ends_with(tail); }

// `rows` and `options` run in step: the option at an index is the value pop_pick reports for the
// row at that index, so anything added to one needs an entry in the other.
ListPop list_of(const ta::Button& button, const ta::Act::Choose& choice, const kmenu::Rect& anchor,
                const kmenu::Rect& work, double scale) {
  ListPop list;
  list.button = button.id;
  const bool chart_types = choice.path == "chartType";
  const bool fonts = ends_with(choice.path, "fontFamily");
  const bool dashes = ends_with(choice.path, "dashArray") || ends_with(choice.path, "lineStyle");
  auto [rows, options] = tm::list_items(choice.options, chart_types, fonts ? 1 : 0, dashes);
  // A number format can also be typed: its row comes first.
  if (button.how.is<ta::How::NumberFormat>()) {
    kmenu::Item typed;
    typed.label = "Type a format...";
    list.rows.push_back(std::move(typed));
    // The typed row has no value of its own; the empty option keeps the two lists aligned, moving
    // the first model row to index 1. Setting `input` is what makes pop_pick treat row 0 as a
    // request for text.
    list.options.emplace_back(std::nullopt);
    list.input = ListPop::Input{"Number format", tm::clean_label(button.label)};
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    list.rows.push_back(tm::kit_row(rows[i]));
    list.options.push_back(options[i]);
  }
  // Without this test an unset current value would equal the typed row's empty option and check
  // that row.
  if (choice.current)
    for (std::size_t i = 0; i < list.options.size(); ++i)
      if (list.options[i] == choice.current) {
        list.checked = i;
        break;
      }
  list.placed = kmenu::place(list.rows, anchor, work, ui_measure(), scale);
  return list;
}

SwatchPop swatches_of(const ta::Button& button, const tm::ColourList& colours,
                      const Value& document, const std::vector<std::string>& presentation,
                      const kmenu::Rect& anchor, const kmenu::Rect& work, double scale) {
  SwatchPop s;
  s.button = button.id;
  s.current = colours.current;
  // Sections are pushed even when they hold no colours, so the positions stay organization 0,
  // presentation 1, standard 2. A swatch's target names its section by that position.
  s.sections.push_back({"Organization", organisation_colours(document), false, false});
  s.sections.push_back({"Presentation colors", distinct_colours(presentation), false, true});
  s.sections.push_back(
      {"Standard", distinct_colours(plv_pptx_ui::toolbar_geom::standard_palette()), true, true});
  s.panel = kswatch::place(s.sections, anchor, work, scale);
  return s;
}

// Below the anchor, or above it when it does not fit below and does above.
ControlPop panel_of(const ta::Button& button, PanelContent content,
                    const std::optional<std::string>& key,
                    const std::vector<std::string>& extra_ids, const kmenu::Rect& anchor,
                    const kmenu::Rect& work, double scale) {
  ControlPop p;
  p.button = button.id;
  // The key and extra ids are kept so that pop_refresh can ask the chart for the same toolbar
  // again.
  p.key = key;
  p.extra_ids = extra_ids;
  const double w = content.layout.width, h = content.layout.height;
  // The gap scales and is rounded: 4 at scale 1, 6 at 1.5, and 4 again at 1.1.
  const double g = half_away(4 * scale);
  double y = anchor.y1 + g;
  // With a gap of 4, an anchor from 850 to 870, a work area ending at 900 and a panel 200 high,
  // 874 + 200 overruns, so the panel starts at 850 - 4 - 200 = 646, if the work area reaches up
  // that far.
  if (y + h > work.y1) {
    const double above = anchor.y0 - g - h;
    if (above >= work.y0) y = above;
  }
  // The inner max keeps clamp's upper bound from dropping below its lower one, which clamp does
  // not allow. A panel wider than the work area thus starts at its left edge.
  const double x = std::clamp(anchor.x0, work.x0, std::max(work.x1 - w, work.x0));
  p.x = half_away(x);
  p.y = half_away(y);
  p.content = std::move(content);
  return p;
}

// Colours, scale and work area travel with the popup because a choice opened from one of its
// controls, in pick_in_panel, is built from them.
std::unique_ptr<Popup> popup_of(Pop content, const std::vector<std::string>& colours, double scale,
                                const kmenu::Rect& work) {
  auto p = std::make_unique<Popup>();
  p->content = std::move(content);
  p->colours = colours;
  p->scale = scale;
  p->work = work;
  return p;
}

}  // namespace

bool pop_context(const chart::Chart& chart, const kmenu::Rect& work, std::string& out, double x,
                 double y, double scale) {
  // `menu_rows` is parallel to the shown rows; pop_pick looks a picked row's action up in it by
  // index.
  auto [rows, menu_rows] = pm::rows(chart.menu_items);
  if (rows.empty()) return false;
  ContextPop c;
  for (const auto& r : rows) c.rows.push_back(item_of(r));
  c.menu_rows = std::move(menu_rows);
  std::optional<kmenu::Rect> avoid;
  const auto& card = chart.card.rect;
  // A card rectangle without area counts as no card, and the menu is then placed with nothing to
  // avoid.
  if (card.x1 > card.x0 && card.y1 > card.y0)
    avoid = kmenu::Rect{card.x0, card.y0, card.x1, card.y1};
  c.placed = kit::context::place_avoiding(c.rows, work, avoid, ui_measure(), x, y, scale);
  auto p = popup_of(std::move(c), {}, scale, work);
  pop_paint(*p, out);
  store_popup(std::move(p));
  return true;
}

void pop_match(const kmenu::Rect& work, std::string& out, double x, double y, double scale) {
  MatchPop m;
  // The order is part of the result: pop_pick reports the bare row index, 0 for width, 1 for
  // height and 2 for size.
  for (const char* label : {"Same width", "Same height", "Same size"}) {
    kmenu::Item item;
    item.label = label;
    m.rows.push_back(std::move(item));
  }
  m.placed = kit::context::place(m.rows, work, ui_measure(), x, y, scale);
  auto p = popup_of(std::move(m), {}, scale, work);
  pop_paint(*p, out);
  store_popup(std::move(p));
}

// Flattens the table's rows into one run of controls. `ids`, `enabled` and the specs grow
// together, row by row, so one index serves hit tests, keys and picks. Gives nothing when the
// button's act is not a table.
std::optional<PanelContent> panel_content(const ta::Button& button, double scale) {
  const auto* table = button.act.get<ta::Act::Table>();
  if (!table) return std::nullopt;
  PanelContent content;
  for (std::size_t r = 0; r < table->rows.size(); ++r) {
    const ta::Row& row = table->rows[r];
    kcontrols::Module line;
    std::vector<tm::Spec> specs;
    for (const auto& b : row.buttons) specs.push_back(tm::spec_of(b));
    // A leading check box that is off switches the rest of its row off.
    const bool switched_off = specs.size() >= 2 &&
                              std::holds_alternative<tm::kind::Check>(specs[0].kind) &&
                              !specs[0].checked;
    for (std::size_t i = 0; i < specs.size(); ++i) {
      kcontrols::Spec spec = tm::kit_spec(specs[i], row.buttons[i]);
      // The check box itself, at index 0, keeps its state so that it can be switched on again.
      if (switched_off && i > 0) {
        spec.enabled = false;
        if (auto* well = std::get_if<kcontrols::ColourButton>(&spec.kind)) {
          // Fades the well towards white: a channel at 0 becomes 0.6, 0.5 becomes 0.8 and 1 stays
          // 1.
          for (float* c : {&well->colour.r, &well->colour.g, &well->colour.b})
            *c = 0.4f * *c + 0.6f;
          well->colour.a = 1;
        }
      }
      content.ids.push_back(row.buttons[i].id);
      // Recorded after the switch-off above, so keys and hit tests pass over the dimmed controls
      // too.
      content.enabled.push_back(spec.enabled);
      line.specs.push_back(std::move(spec));
    }
    kcontrols::Group group;
    group.label = row.label;
    group.modules.push_back(std::move(line));
    // There may be fewer texts than rows; the rows beyond them get no note.
    if (r < table->row_texts.size()) group.note = table->row_texts[r];
    content.groups.push_back(std::move(group));
  }
  std::vector<kcontrols::Column> columns;
  // Kinds below zero become 0 before the cast, since -1 as an unsigned number would be huge.
  for (const auto& c : table->columns)
    columns.push_back({c.header, c.kind > 0 ? static_cast<unsigned>(c.kind) : 0u});
  content.layout = kcontrols::panel(table->caption, columns, content.groups, ui_measure(), scale);
  return content;
}

std::optional<Pop> pop_for(const ta::Button& button, const std::optional<std::string>& key,
                           const std::vector<std::string>& extra_ids, const Value& document,
                           const std::vector<std::string>& colours, double scale,
                           const kmenu::Rect& anchor, const kmenu::Rect& work) {
  if (const auto* choice = button.act.get<ta::Act::Choose>()) {
    // Colour choices are Choose acts as well, so they are looked for before falling back to a
    // plain list.
    if (const auto list = tm::colour_list(button.act))
      return swatches_of(button, *list, document, colours, anchor, work, scale);
    return list_of(button, *choice, anchor, work, scale);
  }
  if (button.act.is<ta::Act::Table>()) {
    auto content = panel_content(button, scale);
    if (!content) return std::nullopt;
    return panel_of(button, std::move(*content), key, extra_ids, anchor, work, scale);
  }
  return std::nullopt;
}

bool pop_list(const chart::Chart& chart, std::string_view id, const kmenu::Rect& anchor,
              const kmenu::Rect& work, const std::vector<std::string>& colours, std::string& out,
              double scale) {
  if (!chart.toolbar_state) return false;
  const ta::Button* button = chart::find_button(chart.toolbar_state->rows, id);
  if (!button) return false;
  auto content = pop_for(*button, chart.toolbar_state->key, chart.toolbar_state->extra_ids,
                         chart.document, colours, scale, anchor, work);
  if (!content) return false;
  auto p = popup_of(std::move(*content), colours, scale, work);
  pop_paint(*p, out);
  store_popup(std::move(p));
  return true;
}

}  // namespace plv_pptx_mac_helper::overlay
