// The Home tab's three combo boxes (font name, font size, number format) and the drop-down they
// share: a filter field over a scrolling list, walked with Up and Down, picked with Enter.

#include <charconv>
#include <cmath>

#include "app/json_util.h"
#include "cellwright_engine/display.h"
#include "cellwright_numfmt/number_format.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/editor.h"
#include "cellwright_ui/ribbon.h"
#include "cellwright_ui/ribbon/ds_ribbon.h"
#include "cellwright_ui/widgets.h"
#include "cmd/format/format.h"
#include "plv_base/number_text.h"
#include "plv_base/utf8.h"

namespace cellwright_ui::ribbon {

using json_util::Json;

namespace {

// Lives in the context's memory between calls, because editable_combo runs anew on each frame.
// highlight counts rows of the filtered list, not entries; the two agree right after opening, when
// the filter is empty. was_open is the open state the previous call saw.
struct ComboState {
  std::string text;
  std::int32_t highlight = 0;
  bool was_open = false;
};

// Counts characters, not bytes, so translated labels get the right padding. A text already at the
// width comes back uncut, which also keeps width - n from wrapping: "Text" at width 12 gains eight
// spaces, a label of 20 characters gains none.
std::string padded(std::string text, std::size_t width, bool right_aligned) {
  const std::size_t n = plv_base::utf8::char_count(text);
  if (n >= width) return text;
  const std::string pad(width - n, ' ');
  return right_aligned ? pad + text : text + pad;
}

tk::Response face(tk::Ui& ui, const std::string& text, float width, std::string_view salt) {
  ui.push_id(salt);
  const tk::Response r = ui.button(text, tk::Font{"ui", 12.5f}, tk::Vec2{width, 24});
  ui.pop_id();
  return r;
}

}  // namespace

// Gives a default Style when there is no document, sheet or workbook, so a caller need not test
// for them. Otherwise the cell yields a style id, which the workbook's style table turns into the
// style.
cellwright_model::style::Style active_style(const SheetApp& app) {
  const auto* doc = app.active_doc();
  const auto* sheet = app.active_sheet();
  if (!doc || !sheet || !doc->workbook) return {};
  const auto cell = doc->selection.active;
  return doc->workbook->styles.get(sheet->style_id(cell.row, cell.col));
}

// Expects the box to be drawn already and passed as anchor. State is loaded, changed inside the
// popup closure and stored again at the end. The result is Picked with an entry's first string,
// Typed with the filter text, or None; an entry's second string is the one shown and searched.
ComboResult editable_combo(tk::Ui& ui, const tk::Response& anchor, const std::string& salt,
                           const std::string& current,
                           const std::vector<std::pair<std::string, std::string>>& entries,
                           bool open_now) {
  tk::Context& ctx = ui.ctx();
  const std::string base = std::to_string(anchor.id);
  const std::string popup = base + "popup";
  const std::string state_key = ui.id_key(base + salt + "__combo_state");
  ComboState st;
  if (auto* kept = ctx.get<ComboState>(state_key)) st = *kept;
  const bool open = ui.popup_open(popup);
  if (open && !st.was_open) {
    // Each opening starts from the full list with the current value highlighted.
    st.text.clear();
    st.highlight = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].first == current) {
        st.highlight = static_cast<std::int32_t>(i);
        break;
      }
    }
    ctx.request_repaint();
  }
  // Taken before was_open is overwritten: the click test below needs to know whether the list was
  // open on the previous call, even if this same click has already shut it.
  const bool remembered_open = st.was_open;
  st.was_open = open;
  // A click on the box closes an open list instead of opening it again.
  if (open_now || (anchor.clicked && !remembered_open)) ui.open_popup(popup);
  ComboResult result;
  ui.popup_below(popup, anchor, 220, [&](tk::Ui& pop) {
    // The presses are read first and consumed afterwards, so the filter field drawn below does not
    // act on them too. As flags, they move the highlight by at most one row per frame and
    // direction.
    const bool down = ctx.key_pressed(tk::Key::Down);
    const bool up = ctx.key_pressed(tk::Key::Up);
    const bool enter = ctx.key_pressed(tk::Key::Enter);
    if (down || up || enter) {
      for (tk::Key k : {tk::Key::Down, tk::Key::Up, tk::Key::Enter}) {
        while (ctx.consume_key(k, ctx.modifiers())) {
        }
        while (ctx.consume_key(k)) {
        }
      }
    }
    const std::string field = base + salt + "__combo_text";
    const tk::Response typed =
        pop.text_field(field, &st.text, 220, widgets::tr(ctx, "Type to filter…"), std::nullopt,
                       !ctx.text_field_focused());
    // A new filter starts at its first match: the old position may lie past the shorter list.
    if (typed.changed) st.highlight = 0;
    const std::string needle = editor::unicode_lower(st.text);
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (needle.empty() ||
          editor::unicode_lower(entries[i].second).find(needle) != std::string::npos)
        shown.push_back(i);
    }
    const auto n = static_cast<std::int32_t>(shown.size());
    if (n > 0) {
      // Adding n keeps the remainder from going negative, as -1 % 5 is -1 in C++: with five rows,
      // Up from row 0 gives (-1 + 5) % 5 = 4, the last row.
      if (down) st.highlight = ((st.highlight + 1) % n + n) % n;
      if (up) st.highlight = ((st.highlight - 1) % n + n) % n;
      if (enter) {
        const std::int32_t at = std::clamp(st.highlight, 0, n - 1);
        result = {ComboResult::Kind::Picked, entries[shown[static_cast<std::size_t>(at)]].first};
      }
    } else if (enter) {
      // Reached only when no label matches the filter. Among the font sizes, 13 matches nothing
      // and is returned as Typed, while 1 matches several and Enter picks the highlighted one, at
      // first 10.
      const std::string typed(plv_base::utf8::trim_white_space(st.text));
      if (!typed.empty()) result = {ComboResult::Kind::Typed, typed};
    }
    pop.separator();
    pop.scroll_area(base + salt + "__combo_list", 240, false, [&](tk::Ui& list) {
      list.set_min_width(64);
      for (std::int32_t k = 0; k < n; ++k) {
        const auto& [value, label] = entries[shown[static_cast<std::size_t>(k)]];
        list.push_id(value);
        const tk::Response r = list.selectable(k == st.highlight, label);
        list.pop_id();
        if (r.hovered) st.highlight = k;
        if (r.clicked) result = {ComboResult::Kind::Picked, value};
      }
    });
    if (result.kind != ComboResult::Kind::None) pop.close_popup();
  });
  // Stored after the popup has run, so that the filter text and highlight changed inside it reach
  // the next frame.
  ctx.set_memory(state_key, st);
  return result;
}

// A whole size prints without a decimal point, 11 as "11"; 10.5 goes to shortest. The 1e9 bound
// keeps the cast within long long and also turns away infinity, which equals its own trunc.
std::string size_text(float size) {
  if (std::trunc(size) == size && std::fabs(size) < 1e9f)
    return std::to_string(static_cast<long long>(size));
  return plv_base::number_text::shortest(size);
}

// Answers nullopt for text that is not a number from end to end, and size_combo then runs no
// command. "12pt" stops at the p, and 1e99 sets ec because it is beyond a float.
std::optional<std::string> size_params(std::string_view text) {
  float v = 0;
  const char* end = text.data() + text.size();
  const char* start = text.data();
  // from_chars takes no leading plus; a typed "+12" is still a size.
  if (start != end && *start == '+') ++start;
  const auto [stop, ec] = std::from_chars(start, end, v, std::chars_format::general);
  if (ec != std::errc() || stop != end || start == end) return std::nullopt;
  // from_chars also accepts inf and nan, for which JSON has no number, so they go out as null.
  if (!std::isfinite(v)) return std::string(R"({"size":null})");
  // The number as the box shows it: 13 for a whole size, 10.5 otherwise.
  return "{\"size\":" + size_text(v) + "}";
}

// Only a pick runs the command; a typed name that matches no entry is dropped. A font outside the
// list still shows on the box, and its list opens with the first row highlighted.
void font_combo(SheetApp& app, tk::Ui& ui, const std::string& font_name) {
  const tk::Response r = face(ui, font_name, 150, "font_combo");
  control_keytip(app, ui, r, "home.fontName");
  std::vector<std::pair<std::string, std::string>> items;
  for (auto f : ds_ribbon::font_names()) items.emplace_back(f, f);
  const ComboResult c =
      editable_combo(ui, r, "font", font_name, items, take_dropdown(app, "home.fontName"));
  if (c.kind == ComboResult::Kind::Picked)
    app.run_or_alert("home.fontName", Json{{"name", c.text}}.dump());
}

void size_combo(SheetApp& app, tk::Ui& ui, float size) {
  // One string serves as face and current value, so size 11 finds the entry "11" and highlights
  // it. 10.5 has no entry, and the highlight starts at row 0.
  const std::string text = size_text(size);
  const tk::Response r = face(ui, text, 52, "size_combo");
  control_keytip(app, ui, r, "home.fontSize");
  std::vector<std::pair<std::string, std::string>> items;
  for (auto s : ds_ribbon::font_sizes()) items.emplace_back(s, s);
  const ComboResult c =
      editable_combo(ui, r, "size", text, items, take_dropdown(app, "home.fontSize"));
  if (c.kind == ComboResult::Kind::None) return;
  if (auto params = size_params(c.text)) app.run_or_alert("home.fontSize", *params);
}

void number_combo(SheetApp& app, tk::Ui& ui, const cellwright_model::style::Style& style) {
  const auto kind = cellwright_engine::display::parsed(style.num_fmt.text()).kind();
  // The entries are keyed by untranslated names, so this one is passed as the current value while
  // the face shows its translation.
  const std::string kind_name(cellwright_numfmt::format_kind_name(kind));
  const tk::Response r = face(ui, widgets::tr(ui.ctx(), kind_name), 150, "number_combo");
  control_keytip(app, ui, r, "home.numberFormat");
  std::vector<std::pair<std::string, std::string>> items;
  const auto* doc = app.active_doc();
  const auto* sheet = app.active_sheet();
  // A preview shows the first few dozen characters of a text: a text of megabytes formatted
  // whole for each category, each frame, would hold the window for seconds.
  constexpr std::size_t kPreviewChars = 64;
  auto v = doc && sheet ? sheet->value(doc->selection.active.row, doc->selection.active.col)
                        : cellwright_core::value::Value();
  if (v.is_text() && v.as_text().size() > kPreviewChars)
    v = cellwright_core::value::Value::text(plv_base::utf8::prefix(v.as_text(), kPreviewChars));
  for (auto cat : ds_ribbon::format_categories()) {
    std::string preview;
    if (doc && sheet && doc->workbook) {
      const std::string code = cellwright_engine::cmd::format::format_code_for(cat);
      preview = cellwright_engine::display::format(v, code, *doc->workbook).text;
    }
    // The preview is part of the label, so the filter field searches it along with the category
    // name.
    items.emplace_back(cat, padded(widgets::tr(ui.ctx(), cat), 12, false) + "   " + preview);
  }
  items.emplace_back("__more", padded(widgets::tr(ui.ctx(), "More Number Formats…"), 12, true));
  const ComboResult c =
      editable_combo(ui, r, "number", kind_name, items, take_dropdown(app, "home.numberFormat"));
  if (c.kind != ComboResult::Kind::Picked) return;
  // "__more" is a marker, not a format, and must not reach home.numberFormat.
  if (c.text == "__more") {
    app.open_dialog("formatCells", R"({"tab":"Number"})");
  } else {
    app.run_or_alert("home.numberFormat", Json{{"format", c.text}}.dump());
  }
}

}  // namespace cellwright_ui::ribbon
