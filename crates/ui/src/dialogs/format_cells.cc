// Format Cells: one working style kept in the dialog's values, edited on six tabs and applied
// to the selection with "home.formatCells".

#include <algorithm>
#include <cmath>

#include "cellwright_core/json.h"
#include "cellwright_engine/display.h"
#include "cellwright_model/style_json.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/border_preview.h"
#include "cellwright_ui/fonts.h"
#include "cellwright_ui/widgets.h"
#include "cmd/format/format.h"
#include "dialogs/json_value.h"
#include "dialogs/style_form.h"

namespace cellwright_ui::dialogs {

namespace {

namespace st = cellwright_model::style;

// Reads the style record in the dialog's values into a st::Style on each frame, lets the open tab
// edit it in place and writes it back as JSON, which is how a choice made on one tab is still
// there on the next. format_cells drives this through read_style and write_style and sends the
// stored record on OK. style_from_cell_answer builds such a record from a description of a cell.
// The small helpers give a missing or unreadable part a fallback instead of failing; here anything
// that isn't a hex color gives the automatic one.
st::Color color_from(const Json& text) {
  if (!text.is_string()) return st::Color::automatic();
  return st::Color::from_hex(text.get<std::string>()).value_or(st::Color::automatic());
}

// Reads a word under key and turns it into an enum value with the given parser, so one helper
// serves the underline, alignment, pattern and border enums. A missing key and a word the parser
// doesn't know both give the fallback.
template <class T>
T named(const Json& j, std::string_view key, std::optional<T> (*parse)(std::string_view),
        T fallback) {
  auto t = text_of(j, key);
  if (!t) return fallback;
  return parse(*t).value_or(fallback);
}

bool flag(const Json& j, std::string_view key, bool fallback) {
  return flag_of(j, key).value_or(fallback);
}

// Accepts only a JSON number: a size stored as the string "12" gives the fallback, not 12.
double number(const Json& j, std::string_view key, double fallback) {
  const Json& m = member(j, key);
  return m.is_number() ? m.get<double>() : fallback;
}

// An edge that is absent from the record comes out as no line in the automatic color.
st::BorderLine line_from(const Json& j) {
  return {named(j, "style", st::parse_border_style, st::BorderStyle::None),
          color_from(member(j, "color"))};
}

std::string tr(tk::Ui& ui, std::string_view key) { return widgets::tr(ui.ctx(), key); }

// ---- the tabs

constexpr const char* kCategories[] = {"General",    "Number",     "Currency", "Accounting",
                                       "Short Date", "Long Date",  "Time",     "Percentage",
                                       "Fraction",   "Scientific", "Text"};
constexpr const char* kCodes[] = {
    "0",          "0.00",     "#,##0",     "#,##0.00", "#,##0;[Red]-#,##0", "0%",
    "0.00%",      "0.00E+00", "# ?/?",     "m/d/yyyy", "d-mmm-yy",          "mmmm d, yyyy",
    "h:mm AM/PM", "h:mm:ss",  "[h]:mm:ss", "@"};

// The category list, the text box and the preset buttons all change one local code, which goes
// into the style at the end. A category click comes before the sample and shows in it at once;
// typed text and presets come after it and show there on the next frame.
void number_tab(SheetApp& app, tk::Ui& ui, st::Style& s) {
  std::string code = s.num_fmt.text();
  ui.horizontal([&](tk::Ui& cols) {
    cols.vertical([&](tk::Ui& left) {
      left.strong(tr(ui, "Category:"));
      for (const char* name : kCategories) {
        const std::string cat_code = cellwright_engine::cmd::format::format_code_for(name);
        left.push_id(name);
        // The highlight is found by comparing codes, not from a remembered category, so a custom
        // code that belongs to no category highlights none.
        if (left.selectable(code == cat_code, tr(ui, name)).clicked) code = cat_code;
        left.pop_id();
      }
    });
    cols.space(16);
    cols.vertical([&](tk::Ui& right) {
      right.strong(tr(ui, "Sample"));
      std::string sample;
      if (const auto* doc = app.active_doc(); doc && app.active_sheet()) {
        // The sample formats the active cell's value with the code being edited, not with the
        // cell's present format. Without an active sheet it stays empty.
        const auto value =
            app.active_sheet()->value(doc->selection.active.row, doc->selection.active.col);
        sample = cellwright_engine::display::format(value, code, *doc->workbook).text;
      }
      right.label(sample, {}, tk::Font{"ui", 15});
      right.space(8);
      right.label(tr(ui, "Type (custom format code):"));
      right.text_edit("code", &code, 300, 1, false);
      right.horizontal(
          [&](tk::Ui& buttons) {
            for (const char* c : kCodes) {
              buttons.push_id(c);
              if (buttons.small_button(c).clicked) code = c;
              buttons.pop_id();
            }
          },
          true);
    });
  });
  s.num_fmt = st::NumFmtCode(code);
}

// Draws one radio button per option and writes the chosen value straight into the style. Ids come
// from the untranslated labels, so two groups that share a label need an outer id around one of
// them.
template <class E>
void radio_row(tk::Ui& ui, E& value, std::initializer_list<std::pair<const char*, E>> options) {
  ui.horizontal(
      [&](tk::Ui& row) {
        for (const auto& [label, v] : options) {
          row.push_id(label);
          if (row.radio(value == v, tr(ui, label)).clicked) value = v;
          row.pop_id();
        }
      },
      true);
}

void alignment_tab(tk::Ui& ui, st::Style& s) {
  using H = st::HAlign;
  using V = st::VAlign;
  ui.strong(tr(ui, "Horizontal"));
  radio_row<H>(ui, s.align.h,
               {{"General", H::General},
                {"Left", H::Left},
                {"Center", H::Center},
                {"Right", H::Right},
                {"Fill", H::Fill},
                {"Justify", H::Justify},
                {"Center Across Selection", H::CenterAcross},
                {"Distributed", H::Distributed}});
  ui.strong(tr(ui, "Vertical"));
  // Center, Justify and Distributed also occur in the horizontal group, so this group needs an id
  // scope of its own.
  ui.push_id("vertical");
  radio_row<V>(ui, s.align.v,
               {{"Top", V::Top},
                {"Center", V::Center},
                {"Bottom", V::Bottom},
                {"Justify", V::Justify},
                {"Distributed", V::Distributed}});
  ui.pop_id();
  ui.horizontal(
      [&](tk::Ui& row) {
        float indent = s.align.indent;
        row.label(tr(ui, "Indent"));
        // Written only when the slider moves, so an indent above 15 survives opening the tab. The
        // slider gives fractions, which are cut off: 3.8 becomes 3. The clamp keeps the value
        // within what a uint8_t can hold.
        if (row.slider("indent", &indent, 0, 15, 200).changed)
          s.align.indent = static_cast<std::uint8_t>(std::clamp(std::trunc(indent), 0.f, 255.f));
      },
      false, -1, true);
  ui.horizontal(
      [&](tk::Ui& row) {
        // Vertical text (255) shows as 0 on the slider but is kept until the slider moves, so
        // opening this tab does not rotate such cells.
        float degrees = s.align.rotation == 255 ? 0.f : static_cast<float>(s.align.rotation);
        row.label(tr(ui, "Orientation (degrees)"));
        // Truncation goes toward zero, so -12.7 becomes -12 and 12.7 becomes 12.
        if (row.slider("rotation", &degrees, -90, 90, 200).changed)
          s.align.rotation =
              static_cast<std::int16_t>(std::clamp(std::trunc(degrees), -32768.f, 32767.f));
      },
      false, -1, true);
  ui.horizontal([&](tk::Ui& row) {
    row.checkbox(&s.align.wrap, tr(ui, "Wrap text"));
    row.checkbox(&s.align.shrink, tr(ui, "Shrink to fit"));
  });
}

void protection_tab(tk::Ui& ui, st::Style& s) {
  ui.checkbox(&s.protection.locked, tr(ui, "Locked"));
  ui.checkbox(&s.protection.hidden, tr(ui, "Hidden"));
  ui.label(tr(ui,
              "Locking cells or hiding formulas has no effect until you protect the worksheet "
              "(Review › Protect Sheet)."),
           {}, tk::Font{"ui", 11}, true);
}

// Without an open document the pickers offer the colors of a default theme.
std::array<std::uint32_t, 12> theme_colors(const SheetApp& app) {
  if (const auto* doc = app.active_doc()) return doc->workbook->theme.colors;
  return st::Theme{}.colors;
}

void font_tab(SheetApp& app, tk::Ui& ui, st::Style& s) {
  ui.horizontal(
      [&](tk::Ui& row) {
        row.label(tr(ui, "Font"));
        row.combo(
            "font", s.font.name, [&](tk::Ui& list) {
          list.scroll_area("families", 240, false, [&](tk::Ui& inner) {
            for (const auto& family : fonts::families()) {
              inner.push_id(family);
              if (inner.selectable(family == s.font.name, family).clicked) {
                s.font.name = family;
                inner.close_popup();
              }
              inner.pop_id();
            }
          });
        },
            // Wide enough for the longer family names in the list.
            200);
      },
      false, -1, true);
  ui.horizontal(
      [&](tk::Ui& row) {
        row.label(tr(ui, "Size"));
        // Only the slider's copy is clamped. A 96 point font shows as 72 but keeps its 96 in the
        // style until the slider is moved.
        float size = std::clamp(s.font.size, 6.f, 72.f);
        if (row.slider("size", &size, 6, 72, 200).changed) s.font.size = size;
      },
      false, -1, true);
  ui.horizontal([&](tk::Ui& row) {
    row.checkbox(&s.font.bold, tr(ui, "Bold"));
    row.checkbox(&s.font.italic, tr(ui, "Italic"));
    row.checkbox(&s.font.strike, tr(ui, "Strikethrough"));
  });
  using U = st::Underline;
  ui.push_id("underline");
  radio_row<U>(ui, s.font.underline,
               {{"None", U::None},
                {"Single", U::Single},
                {"Double", U::Double},
                {"Single Accounting", U::SingleAccounting},
                {"Double Accounting", U::DoubleAccounting}});
  ui.pop_id();
  using VA = st::VertAlign;
  ui.push_id("position");
  radio_row<VA>(
      ui, s.font.vert,
      {{"Normal", VA::Baseline}, {"Superscript", VA::Superscript}, {"Subscript", VA::Subscript}});
  ui.pop_id();
  ui.label(tr(ui, "Color:"));
  ui.push_id("font-color");
  // The palette gives nothing on a frame without a pick, which leaves the color alone. The word
  // "none" has to be told apart from a hex color and stands for the first choice, Automatic.
  if (auto picked = widgets::color_palette(ui, theme_colors(app), tr(ui, "Automatic")))
    s.font.color = *picked == "none" ? st::Color::automatic() : color_from(Json(*picked));
  ui.pop_id();
}

void fill_tab(SheetApp& app, tk::Ui& ui, st::Style& s) {
  ui.label(tr(ui, "Background Color:"));
  ui.push_id("fill-color");
  if (auto picked = widgets::color_palette(ui, theme_colors(app), tr(ui, "No Color"))) {
    if (*picked == "none") {
      // Replaces the whole fill rather than its color, so a pattern or gradient the cell had goes
      // with it.
      s.fill = st::Fill{};
    } else {
      // A pick sets a solid pattern as well, because a color alone would not show on a cell whose
      // pattern is None. Pattern colors set before are replaced too.
      s.fill = {st::PatternType::Solid, color_from(Json(*picked)), st::Color::automatic()};
    }
  }
  ui.pop_id();
}

void border_tab(SheetApp& app, tk::Ui& ui, st::Style& s) {
  auto& b = s.borders;
  ui.horizontal([&](tk::Ui& row) {
    if (row.button(tr(ui, "None")).clicked) b = st::Borders{};
    // Sets the four outer edges to thin automatic lines and leaves both diagonals as they are,
    // whereas None clears all six.
    if (row.button(tr(ui, "Outline")).clicked) {
      for (st::BorderLine* l : {&b.left, &b.right, &b.top, &b.bottom})
        *l = {st::BorderStyle::Thin, st::Color::automatic()};
    }
  });
  // Pairs each label with a pointer into the style's borders, so the loop below edits the style
  // directly. The untranslated label also serves as the row's id.
  const std::pair<const char*, st::BorderLine*> edges[] = {
      {"Top", &b.top},     {"Bottom", &b.bottom},        {"Left", &b.left},
      {"Right", &b.right}, {"Diagonal ↘", &b.diag_down}, {"Diagonal ↗", &b.diag_up}};
  // A name's position here is taken as the numeric value of st::BorderStyle, so the order must
  // follow that enum: a click on "medium", at index 2, stores the style with value 2.
  constexpr const char* kStyles[] = {"none",   "thin",   "medium", "thick",
                                     "dashed", "dotted", "double"};
  for (const auto& entry : edges) {
    const char* edge = entry.first;
    st::BorderLine* line = entry.second;
    ui.push_id(edge);
    ui.horizontal(
        [&](tk::Ui& row) {
          row.label(tr(ui, edge) + ":");
          for (std::uint8_t i = 0; i < 7; ++i) {
            row.push_id(kStyles[i]);
            // A line whose style lies outside these seven highlights none of them and is kept
            // until one is clicked. A click changes the style alone and leaves the line's color.
            if (row.selectable(static_cast<std::uint8_t>(line->style) == i, tr(ui, kStyles[i]))
                    .clicked)
              line->style = static_cast<st::BorderStyle>(i);
            row.pop_id();
          }
        },
        false, -1, true);
    ui.pop_id();
  }
  const auto* doc = app.active_doc();
  // Comes after the buttons and rows, so it shows the borders as this frame's clicks left them.
  border_preview::sample(ui, b, doc ? doc->workbook->theme : st::Theme{});
}

}  // namespace

// Starts from a default style and overwrites it part by part, so an answer with only a font still
// gives a complete record. The result has the form read_style accepts.
Json style_from_cell_answer(const Json& a) {
  // Gives a JSON null for anything that isn't an object; read_style turns that down, and
  // format_cells then works on a default style.
  if (!a.is_object()) return nullptr;
  // Already a style record (a client may hand one over): keep it.
  if (read_style(a)) return a;
  st::Style s;
  const Json& font = member(a, "font");
  if (auto n = text_of(font, "name")) s.font.name = *n;
  // The default style's own size is the fallback, so an answer without one keeps the default.
  s.font.size = static_cast<float>(number(font, "size", s.font.size));
  s.font.bold = flag(font, "bold", false);
  s.font.italic = flag(font, "italic", false);
  s.font.strike = flag(font, "strike", false);
  s.font.underline = named(font, "underline", st::parse_underline, st::Underline::None);
  s.font.vert = named(font, "vert", st::parse_vert_align, st::VertAlign::Baseline);
  s.font.color = color_from(member(font, "color"));
  const Json& fill = member(a, "fill");
  const st::Fill was = s.fill;
  s.fill.pattern = named(fill, "pattern", st::parse_pattern_type, st::PatternType::None);
  s.fill.fg = color_from(member(fill, "fg"));
  s.fill.bg = color_from(member(fill, "bg"));
  // A gradient, which the page does not show, stays until the fill there is changed.
  if (s.fill.pattern != was.pattern || !(s.fill.fg == was.fg) || !(s.fill.bg == was.bg))
    s.fill.gradient.reset();
  const Json& borders = member(a, "borders");
  s.borders.left = line_from(member(borders, "left"));
  s.borders.right = line_from(member(borders, "right"));
  s.borders.top = line_from(member(borders, "top"));
  s.borders.bottom = line_from(member(borders, "bottom"));
  s.borders.diag_down = line_from(member(borders, "diag_down"));
  s.borders.diag_up = line_from(member(borders, "diag_up"));
  const Json& align = member(a, "align");
  s.align.h = named(align, "h", st::parse_h_align, st::HAlign::General);
  // Cells without a vertical alignment sit at the bottom, so that is the fallback here and not the
  // first value offered on the tab.
  s.align.v = named(align, "v", st::parse_v_align, st::VAlign::Bottom);
  s.align.wrap = flag(align, "wrap", false);
  s.align.shrink = flag(align, "shrink", false);
  // Clamped before the cast, since converting a double outside the target's range is undefined in
  // C++. An indent of 300 becomes 255, and 2.9 becomes 2.
  s.align.indent = static_cast<std::uint8_t>(std::clamp(number(align, "indent", 0), 0.0, 255.0));
  s.align.rotation =
      static_cast<std::int16_t>(std::clamp(number(align, "rotation", 0), -32768.0, 32767.0));
  if (auto code = text_of(a, "num_fmt")) s.num_fmt = st::NumFmtCode(*code);
  const Json& prot = member(a, "protection");
  // The one flag that falls back to true: cells count as locked unless the answer says otherwise.
  s.protection.locked = flag(prot, "locked", true);
  s.protection.hidden = flag(prot, "hidden", false);
  return write_style(s);
}

// Goes by way of text because the style reader works on a JSON text, not on a Json value. Both the
// read and the closing finish must succeed; otherwise nothing is returned, not a half-filled
// style.
std::optional<st::Style> read_style(const Json& record) {
  if (!record.is_object()) return std::nullopt;
  const std::string text = dump(record);
  cellwright_core::json::Reader r(text);
  st::Style s;
  if (!st::read(r, s) || !r.finish()) return std::nullopt;
  return s;
}

// The way back from read_style: the writer fills text, which is parsed again so that the result
// can be stored among the dialog's values.
Json write_style(const st::Style& s) {
  std::string text;
  cellwright_core::json::Writer w(text);
  st::write(w, s);
  return json(JsonValue::parse(text));
}

// Enter is sampled before the tab is drawn, because a widget there may have consumed it by the
// time ok_cancel looks for it.
void format_cells(SheetApp& app, tk::Ui& ui, Dialog& d, bool& ok) {
  // The colour pickers take Enter for themselves; Enter still confirms the dialog.
  // An open drop-down (the font list) takes Enter as its pick.
  const bool enter = !ui.ctx().any_popup_open() && ui.ctx().key_pressed(tk::Key::Enter);
  // The first text is the fixed name kept in d.tab, the second the translation key. They differ
  // for Fill, whose key is qualified so that it can be translated apart from the alignment option
  // of the same name.
  const std::pair<const char*, const char*> tabs[] = {
      {"Number", "Number"}, {"Alignment", "Alignment"},    {"Font", "Font"},
      {"Border", "Border"}, {"Fill", "Format Cells|Fill"}, {"Protection", "Protection"}};
  ui.horizontal([&](tk::Ui& row) {
    for (const auto& [value, key] : tabs) {
      row.push_id(value);
      if (row.selectable(d.tab == value, tr(ui, key)).clicked) d.tab = value;
      row.pop_id();
    }
  });
  ui.separator();
  Json& v = json(d.values);
  // A missing or unreadable record is replaced by a default style, so the tabs have a complete one
  // to edit.
  st::Style s = read_style(member(v, "style")).value_or(st::Style{});
  if (d.tab == "Number") number_tab(app, ui, s);
  if (d.tab == "Alignment") alignment_tab(ui, s);
  if (d.tab == "Font") font_tab(app, ui, s);
  if (d.tab == "Border") border_tab(app, ui, s);
  if (d.tab == "Fill") fill_tab(app, ui, s);
  if (d.tab == "Protection") protection_tab(ui, s);
  // Stored on every frame, changed or not, and ahead of the OK row, so that a confirmation sends
  // the edit made in this same frame.
  json(d.values)["style"] = write_style(s);
  bool open = true;
  ok_cancel(ui, ok, open);
  // The early Enter counts only while Cancel wasn't clicked in this frame.
  ok = ok || (enter && open);
  // ok_cancel can set ok and clear open together, when Enter and a Cancel click coincide; the test
  // on open lets Cancel win.
  if (ok && open && json(d.values).contains("style"))
    app.run_or_alert("home.formatCells", dump(Json{{"style", member(json(d.values), "style")}}));
  // Set after the command's test, so Cancel ends the page without applying the style.
  if (!open) ok = true;
}

}  // namespace cellwright_ui::dialogs
