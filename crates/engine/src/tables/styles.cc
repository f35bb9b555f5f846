// Table styles: the colour scheme a style name stands for and the banded look of one cell.
#include <algorithm>
#include <charconv>
#include <tuple>

#include "cellwright_engine/tables.h"

namespace cellwright_engine::tables {

using cellwright_model::style::BorderLine;
using cellwright_model::style::BorderStyle;
using cellwright_model::style::PatternType;
using cellwright_model::style::Style;

namespace {

constexpr std::string_view kPrefix = "TableStyle";

Color tinted(const Color& c, std::int16_t tint) { return Color::theme(c.theme_index(), tint); }

// The part of a table one element of a workbook's own style covers, with the cell being drawn;
// borders of the element go on the cells at the part's edges only, as Excel draws a border
// around the header row or a stripe rather than around each of its cells.
struct Part {
  std::uint32_t top, bottom, left, right;
};

// What the elements that cover a cell lay over it, later elements over earlier ones.
struct Layer {
  std::optional<cellwright_model::style::Fill> fill;
  std::optional<Color> color;
  bool bold = false, italic = false, strike = false;
  std::optional<cellwright_model::style::Underline> underline;
  std::optional<BorderLine> left, right, top, bottom;

  void add(const cellwright_model::workbook::TableStyleElement& e, const Part& p,
           std::uint32_t row, std::uint32_t col) {
    const Style& f = *e.style;
    if (f.fill.pattern != PatternType::None) fill = f.fill;
    if (!f.font.color.is_auto()) color = f.font.color;
    bold = bold || f.font.bold;
    italic = italic || f.font.italic;
    strike = strike || f.font.strike;
    if (f.font.underline != cellwright_model::style::Underline::None) underline = f.font.underline;
    const auto edge = [](std::optional<BorderLine>& to, const BorderLine& from) {
      if (from.style != BorderStyle::None) to = from;
    };
    // Inside the part the lines between its cells take the place of its outer edges.
    edge(left, col == p.left ? f.borders.left : e.inner_vertical);
    edge(right, col == p.right ? f.borders.right : e.inner_vertical);
    edge(top, row == p.top ? f.borders.top : e.inner_horizontal);
    edge(bottom, row == p.bottom ? f.borders.bottom : e.inner_horizontal);
  }
};

// The stripe a position falls in when stripes of `first` and `second` rows (or columns)
// alternate from `start`: whether it is a first stripe, and the stripe's first and last position.
std::tuple<bool, std::uint32_t, std::uint32_t> stripe(std::uint32_t start, std::uint32_t at,
                                                      std::uint32_t first, std::uint32_t second) {
  const std::uint32_t cycle = first + second;
  const std::uint32_t into = (at - start) % cycle;
  const std::uint32_t cycle_start = at - into;
  if (into < first) return {true, cycle_start, cycle_start + first - 1};
  return {false, cycle_start + first, cycle_start + cycle - 1};
}

std::uint32_t stripe_size(const cellwright_model::workbook::CustomTableStyle& cs,
                          std::string_view type) {
  for (const auto& e : cs.elements)
    if (e.type == type) return std::max<std::uint32_t>(e.size, 1);
  return 1;
}

// A cell of a table in one of the workbook's own styles. The elements are laid in Excel's order,
// each over the ones before: the whole table, column stripes, row stripes, the last and first
// columns, the header and totals rows, then the four corner cells. As with the built-in styles
// the stripes cover only the data rows, a row stripe shows over a column stripe, and the layers
// fill only a cell without a fill of its own, colour only an automatic font and replace borders.
Style custom_cell_style(Style st, const cellwright_model::workbook::CustomTableStyle& cs,
                        const cellwright_model::features::Table& table, std::uint32_t row,
                        std::uint32_t col) {
  const auto& r = table.range;
  const bool header = table.header_row && row == r.start.row;
  const bool totals = table.totals_row && row == r.end.row && !header;
  const std::uint32_t data_top = r.start.row + (table.header_row ? 1 : 0);
  const std::uint32_t data_bottom = r.end.row - (table.totals_row && r.end.row > r.start.row ? 1 : 0);
  const bool data = !header && !totals;
  const Part whole{r.start.row, r.end.row, r.start.col, r.end.col};
  const auto [first_band, band_top, band_bottom] =
      data ? stripe(data_top, row, stripe_size(cs, "firstRowStripe"),
                    stripe_size(cs, "secondRowStripe"))
           : std::tuple<bool, std::uint32_t, std::uint32_t>{true, row, row};
  const auto [first_cband, cband_left, cband_right] =
      stripe(r.start.col, col, stripe_size(cs, "firstColumnStripe"),
             stripe_size(cs, "secondColumnStripe"));
  const bool first_col = table.first_col && col == r.start.col;
  const bool last_col = table.last_col && col == r.end.col;
  const Part cell{row, row, col, col};

  // (type, whether it covers the cell, the part it covers) in the order they are laid.
  const std::tuple<std::string_view, bool, Part> order[] = {
      {"wholeTable", true, whole},
      {"firstColumnStripe", data && table.banded_cols && first_cband,
       Part{data_top, data_bottom, cband_left, cband_right}},
      {"secondColumnStripe", data && table.banded_cols && !first_cband,
       Part{data_top, data_bottom, cband_left, cband_right}},
      {"firstRowStripe", data && table.banded_rows && first_band,
       Part{band_top, band_bottom, r.start.col, r.end.col}},
      {"secondRowStripe", data && table.banded_rows && !first_band,
       Part{band_top, band_bottom, r.start.col, r.end.col}},
      {"lastColumn", last_col, Part{r.start.row, r.end.row, col, col}},
      {"firstColumn", first_col, Part{r.start.row, r.end.row, col, col}},
      {"headerRow", header, Part{row, row, r.start.col, r.end.col}},
      {"totalRow", totals, Part{row, row, r.start.col, r.end.col}},
      {"firstHeaderCell", header && first_col, cell},
      {"lastHeaderCell", header && last_col, cell},
      {"firstTotalCell", totals && first_col, cell},
      {"lastTotalCell", totals && last_col, cell},
  };
  Layer layer;
  for (const auto& [type, covers, part] : order) {
    if (!covers) continue;
    for (const auto& e : cs.elements)
      if (e.type == type && e.style) layer.add(e, part, row, col);
  }
  if (st.fill.pattern == PatternType::None && layer.fill) st.fill = *layer.fill;
  if (st.font.color.is_auto() && layer.color) st.font.color = *layer.color;
  st.font.bold = st.font.bold || layer.bold;
  st.font.italic = st.font.italic || layer.italic;
  st.font.strike = st.font.strike || layer.strike;
  if (st.font.underline == cellwright_model::style::Underline::None && layer.underline)
    st.font.underline = *layer.underline;
  if (layer.left) st.borders.left = *layer.left;
  if (layer.right) st.borders.right = *layer.right;
  if (layer.top) st.borders.top = *layer.top;
  if (layer.bottom) st.borders.bottom = *layer.bottom;
  return st;
}

}  // namespace

std::pair<std::string_view, std::uint32_t> parse_style_name(std::string_view name) {
  if (name.size() >= kPrefix.size() && name.substr(0, kPrefix.size()) == kPrefix)
    name.remove_prefix(kPrefix.size());
  for (std::string_view family : {std::string_view("Light"), std::string_view("Medium"),
                                  std::string_view("Dark")}) {
    if (name.substr(0, family.size()) != family) continue;
    std::string_view rest = name.substr(family.size());
    if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
    std::uint32_t n = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
    if (rest.empty() || ec != std::errc() || end != rest.data() + rest.size()) return {family, 2};
    return {family, n <= 1 ? 1 : n};
  }
  return {"Medium", 2};
}

TableLook look(std::string_view name) {
  const auto [family, n] = parse_style_name(name);
  const std::uint32_t e = (n - 1) % 7;
  const Color main = e == 0 ? Color::theme(1) : Color::theme(static_cast<std::uint8_t>(3 + e));
  const Color stripe = e != 0 ? tinted(main, 800) : Color::theme(0, -33);
  const Color lt1 = Color::theme(0);
  TableLook out;
  if (family == "Light") {
    out.header_text = n <= 7 ? tinted(main, -250) : Color::automatic();
    out.first_stripe = stripe;
    out.header_rule = main;
    out.total_rule = main;
  } else if (family == "Dark") {
    out.header_text = lt1;
    out.header_fill = Color::theme(1);
    out.first_stripe = tinted(main, -250);
    out.second_stripe = main;
    out.total_rule = lt1;
  } else {
    out.header_text = lt1;
    out.header_fill = main;
    out.first_stripe = stripe;
    if (n >= 8) out.header_rule = tinted(main, 400);
    out.total_rule = main;
  }
  out.header_bold = true;
  return out;
}

Style table_cell_style(const cellwright_model::workbook::Workbook& workbook, std::size_t sheet,
                       const cellwright_model::features::Table& table, std::uint32_t row,
                       std::uint32_t col) {
  const auto* s = workbook.sheet(sheet);
  Style st = s != nullptr ? workbook.styles.get(s->style_id(row, col)) : Style();
  // A table with no style name (one read from a file that gave it none) is shown plain, as
  // it was in the program that wrote it; tables made here always name their style.
  if (table.style.empty()) return st;
  if (const auto* custom = workbook.custom_table_style(table.style))
    return custom_cell_style(std::move(st), *custom, table, row, col);
  const TableLook lk = look(table.style);
  const auto& r = table.range;
  const bool header = table.header_row && row == r.start.row;
  const std::uint32_t data_first = r.start.row + (table.header_row ? 1 : 0);
  const bool own_fill = st.fill.pattern != PatternType::None;
  const auto fill_with = [&](const std::optional<Color>& c) {
    if (!c) return;
    st.fill.pattern = PatternType::Solid;
    st.fill.fg = *c;
    st.fill.bg = Color::automatic();
    st.fill.gradient.reset();
  };
  if (header) {
    if (!own_fill) fill_with(lk.header_fill);
    if (st.font.color.is_auto()) st.font.color = lk.header_text;
    st.font.bold = st.font.bold || lk.header_bold;
    if (lk.header_rule) st.borders.bottom = BorderLine{BorderStyle::Thin, *lk.header_rule};
  } else if (table.totals_row && row == r.end.row) {
    st.font.bold = true;
    if (lk.total_rule) st.borders.top = BorderLine{BorderStyle::Double, *lk.total_rule};
  } else {
    if (!own_fill) {
      const std::uint32_t data_row = row >= data_first ? row - data_first : 0;
      if (table.banded_rows && data_row % 2 == 0) {
        fill_with(lk.first_stripe);
      } else if (table.banded_cols) {
        fill_with((col - r.start.col) % 2 == 0 ? lk.first_stripe : lk.second_stripe);
      } else {
        fill_with(lk.second_stripe);
      }
    }
    if (lk.header_rule && row == r.end.row && table.style.find("Light") != std::string::npos)
      st.borders.bottom = BorderLine{BorderStyle::Thin, *lk.header_rule};
  }
  if ((table.first_col && col == r.start.col) || (table.last_col && col == r.end.col))
    st.font.bold = true;
  constexpr std::string_view kDark = "TableStyleDark";
  if (!header && st.font.color.is_auto() && table.style.size() >= kDark.size() &&
      std::string_view(table.style).substr(0, kDark.size()) == kDark)
    st.font.color = Color::theme(0);
  return st;
}

}  // namespace cellwright_engine::tables
