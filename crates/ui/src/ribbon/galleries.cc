// The picture galleries of table styles and cell styles. Previews are painted each frame from
// the active workbook's theme, so a theme change shows in the next frame; nothing is cached.

#include <algorithm>
#include <cstdint>
#include <string>

#include "cellwright_engine/tables.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/ribbon.h"
#include "cellwright_ui/theme.h"
#include "cmd/format/format.h"
#include "nlohmann/json.hpp"

namespace cellwright_ui::ribbon {

namespace {

namespace st = cellwright_model::style;

// Fixed colours that do not follow the window's theme tokens: the previews stand for cells on a
// white sheet, whatever the look of the ribbon around them.
constexpr tk::Color kSwatchOutline = tk::Color::rgb(0xD2, 0xD2, 0xD2);
constexpr tk::Color kHoverOutline = tk::Color::rgb(0xE8, 0x7D, 0x2B);
constexpr tk::Color kDash = tk::Color::rgb(0x78, 0x78, 0x78);
constexpr tk::Color kBlack = tk::Color::rgb(0, 0, 0);
constexpr tk::Color kWhite = tk::Color::rgb(0xFF, 0xFF, 0xFF);

// Gives no colour both when none is set and when the theme cannot resolve it. Callers rely on the
// two being alike: they either skip the painting or put in black or white with value_or().
std::optional<tk::Color> painted(const std::optional<st::Color>& c, const st::Theme& theme) {
  if (!c) return std::nullopt;
  const auto rgb = c->resolve(theme);
  if (!rgb) return std::nullopt;
  return tk::Color::rgb(rgb->r, rgb->g, rgb->b);
}

// The pointer refers into the open workbook, so use it within the frame and do not keep it. It is
// null without a document or workbook.
const st::Theme* active_theme(const SheetApp& app) {
  const auto* doc = app.active_doc();
  return doc && doc->workbook ? &doc->workbook->theme : nullptr;
}

// Rows of `per_row` cells, 4 apart both ways, under a grid identifier of their own.
void gallery_grid(tk::Ui& ui, const std::string& id, std::size_t count, std::size_t per_row,
                  const std::function<void(tk::Ui&, std::size_t)>& cell) {
  ui.push_id(id);
  ui.vertical(
      [&](tk::Ui& col) {
        // Each step starts a row and the last one may be short: 11 cells at 7 per row start at 0
        // and 7, giving rows of 7 and 4. per_row must be above zero, or the loop would never
        // advance.
        for (std::size_t first = 0; first < count; first += per_row) {
          col.horizontal(
              [&](tk::Ui& row) {
                for (std::size_t i = first; i < std::min(count, first + per_row); ++i) cell(row, i);
              },
              false, 4);
        }
      },
      4);
  ui.pop_id();
}

// Call it after the swatch is painted, so that the outline lies on top. It reaches a little
// outside the swatch, into the gap of 4 that gallery_grid() leaves between cells.
void hover_outline(tk::Ui& ui, const tk::Response& r) {
  if (!r.hovered) return;
  const tk::Rect& b = r.rect;
  ui.painter().stroke_rect({b.left - 1.5f, b.top - 1.5f, b.right + 1.5f, b.bottom + 1.5f}, 2, 2,
                           kHoverOutline);
}

struct TableSection {
  std::string_view name;
  std::size_t count;
};
// These words and counts build the style names themselves: "Light" with 21 gives TableStyleLight1
// to TableStyleLight21. A changed word or count therefore changes which names are sent to the
// command.
constexpr TableSection kTableSections[] = {{"Light", 21}, {"Medium", 28}, {"Dark", 11}};

struct CellSection {
  std::string_view name;
  std::vector<std::string> styles;
};

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The strings serve as caption, identifier and command argument at once; translating them
// here would change what the command receives.
const std::vector<CellSection>& cell_sections() {
  static const std::vector<CellSection> sections = [] {
    std::vector<std::string> themed;
    // Gives 24 names, "20% - Accent1" through "Accent6". With six cells per row in the gallery,
    // each group fills one row and each accent keeps its column.
    for (std::string_view group : {"20% - ", "40% - ", "60% - ", ""})
      for (int a = 1; a <= 6; ++a)
        themed.push_back(std::string(group) + "Accent" + std::to_string(a));
    return std::vector<CellSection>{
        {"Good, Bad and Neutral", {"Normal", "Bad", "Good", "Neutral"}},
        {"Data and Model",
         {"Calculation", "Check Cell", "Explanatory Text", "Input", "Linked Cell", "Note", "Output",
          "Warning Text"}},
        {"Titles and Headings",
         {"Heading 1", "Heading 2", "Heading 3", "Heading 4", "Title", "Total"}},
        {"Themed Cell Styles", std::move(themed)},
        {"Number Format", {"Comma", "Comma [0]", "Currency", "Currency [0]", "Percent"}}};
  }();
  return sections;
}

float border_width(st::BorderStyle s) {
  using B = st::BorderStyle;
  switch (s) {
    case B::Medium:
    case B::MediumDashed:
    case B::MediumDashDot:
    case B::MediumDashDotDot:
    case B::SlantDashDot:
      return 2;
    case B::Thick:
    case B::Double:
      return 3;
    default:
      return 1;
  }
}

void cell_style_preview(SheetApp& app, tk::Ui& ui, const st::Theme& theme,
                        const std::string& name) {
  // A name the built-in list does not know still gets a plain preview and still sends itself.
  const st::Style style =
      cellwright_engine::cmd::format::builtin_cell_style(name, theme).value_or(st::Style());
  const tk::Response r = ui.allocate({82, 24}, tk::Sense::Click, name);
  tk::Painter p = ui.painter();
  std::optional<tk::Color> fill;
  // A patterned fill is shown as a solid area of its foreground colour. With no pattern, or a
  // colour that cannot be resolved, the cell stays white.
  if (style.fill.pattern != st::PatternType::None) fill = painted(style.fill.fg, theme);
  p.fill_rect(r.rect, 0, fill.value_or(kWhite));
  p.stroke_rect(r.rect, 0, 1, kSwatchOutline);
  const st::BorderLine& bottom = style.borders.bottom;
  if (bottom.style != st::BorderStyle::None) {
    // Set 1.5 above the edge, so that even the widest line, 3, ends at the bottom of the cell and
    // does not run over it.
    const float y = r.rect.bottom - 1.5f;
    p.line({r.rect.left, y}, {r.rect.right, y}, border_width(bottom.style),
           painted(bottom.color, theme).value_or(kBlack));
  }
  // The size is held between 10 and 15 so that the name fits a cell 24 high: a style of size 18 is
  // drawn at 15, one of size 8 at 10.
  const tk::Font font{theme::cell_family(style.font.name, style.font.bold, style.font.italic),
                      std::clamp(style.font.size, 10.f, 15.f)};
  p.text({r.rect.left + 4, r.rect.center().y}, tk::Align::LeftCenter, name, font,
         painted(style.font.color, theme).value_or(kBlack));
  hover_outline(ui, r);
  ui.tooltip(r, name);
  if (r.clicked) {
    app.run_or_alert("home.cellStyle", nlohmann::json{{"name", name}}.dump());
    ui.close_popup();
  }
}

}  // namespace

// Paints a header band and four body bands from the look of the named style. It only paints;
// table_gallery() allocates the space and handles the click.
void paint_table_swatch(tk::Ui& ui, tk::Rect rect,
                        const cellwright_model::workbook::Workbook& workbook,
                        std::string_view name) {
  const cellwright_engine::tables::TableLook look = cellwright_engine::tables::look(name);
  const st::Theme& theme = workbook.theme;
  tk::Painter p = ui.painter();
  p.fill_rect(rect, 0, kWhite);
  const float band = rect.height() / 5;
  // The header's rule is the one line colour a table look has: it separates every band here.
  const std::optional<tk::Color> line = painted(look.header_rule, theme);
  for (int b = 0; b < 5; ++b) {
    const tk::Rect r{rect.left, rect.top + band * b, rect.right, rect.top + band * (b + 1)};
    // Band 0 is the header. Bands 1 and 3 take the first stripe, 2 and 4 the second. A stripe
    // without a colour leaves the white ground showing.
    const std::optional<st::Color>& fill =
        b == 0 ? look.header_fill : (b % 2 == 1 ? look.first_stripe : look.second_stripe);
    if (auto c = painted(fill, theme)) p.fill_rect(r, 0, *c);
    if (line) p.line({r.left, r.bottom}, {r.right, r.bottom}, 1, *line);
    const tk::Color dash = b == 0 ? painted(look.header_text, theme).value_or(kBlack) : kDash;
    const float y = r.center().y;
    for (int j = 0; j < 3; ++j) {
      // Three short dashes stand for cell text. In a swatch 54 wide they start about 4, 19 and 35
      // from the left, each 10 long.
      const float x = rect.left + 4 + (rect.width() - 8) * static_cast<float>(j) / 3;
      p.line({x, y}, {x + 10, y}, 1, dash);
    }
  }
  p.stroke_rect(rect, 0, 1, kSwatchOutline);
}

// The caller names the command, which receives the chosen style name under "style"; the Home tab
// passes "home.formatAsTable". Without a workbook the pop-up stays empty, as there is no theme to
// paint from.
void table_gallery(SheetApp& app, tk::Ui& ui, std::string_view command) {
  const auto* doc = app.active_doc();
  if (!doc || !doc->workbook) return;
  const cellwright_model::workbook::Workbook& wb = *doc->workbook;
  ui.set_min_width(430);
  for (const TableSection& s : kTableSections) {
    ui.strong(s.name);
    gallery_grid(ui, "tg" + std::string(s.name), s.count, 7, [&](tk::Ui& row, std::size_t i) {
      // The grid counts from 0 and the style names from 1. The same string identifies the swatch,
      // finds its look, fills the tooltip and goes to the command.
      const std::string name = "TableStyle" + std::string(s.name) + std::to_string(i + 1);
      const tk::Response r = row.allocate({54, 38}, tk::Sense::Click, name);
      paint_table_swatch(row, r.rect, wb, name);
      hover_outline(row, r);
      row.tooltip(r, name);
      if (r.clicked) {
        app.run_or_alert(command, nlohmann::json{{"style", name}}.dump());
        row.close_popup();
      }
    });
  }
}

void cell_style_gallery(SheetApp& app, tk::Ui& ui) {
  const st::Theme* theme = active_theme(app);
  if (!theme) return;
  ui.set_min_width(520);
  for (const CellSection& s : cell_sections()) {
    ui.strong(s.name);
    // Six per row is what lines up the themed styles by accent. The prefix "csg" keeps these grid
    // identifiers apart from the "tg" ones of the table gallery.
    gallery_grid(
        ui, "csg" + std::string(s.name), s.styles.size(), 6,
        [&](tk::Ui& row, std::size_t i) { cell_style_preview(app, row, *theme, s.styles[i]); });
  }
}

}  // namespace cellwright_ui::ribbon
