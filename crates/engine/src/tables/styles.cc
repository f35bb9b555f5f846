// Table styles: the colour scheme a style name stands for and the banded look of one cell.
#include <charconv>

#include "cellwright_engine/tables.h"

namespace cellwright_engine::tables {

using cellwright_model::style::BorderLine;
using cellwright_model::style::BorderStyle;
using cellwright_model::style::PatternType;
using cellwright_model::style::Style;

namespace {

constexpr std::string_view kPrefix = "TableStyle";

Color tinted(const Color& c, std::int16_t tint) { return Color::theme(c.theme_index(), tint); }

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
