// Named cell styles: the workbook's own first, then the built-in ones made on demand.
#include <algorithm>
#include <array>
#include <charconv>

#include "cmd/format/format.h"
#include "plv_base/ascii.h"

namespace cellwright_engine::cmd::format {

using cellwright_model::style::BorderLine;
using cellwright_model::style::BorderStyle;
using cellwright_model::style::PatternType;
using cellwright_model::style::Theme;

namespace {

// Turns a cell style's name into a Style and applies it to the target cells. cell_style searches
// the workbook's list first, then asks builtin_cell_style, which tries the fixed names and after
// them the accent family, whose colours it works out from the name itself. The result goes to
// restyle as a change to each old style, along with an optional step that adds a built-in style to
// the workbook's list. No cell is touched until the name has been resolved.
Color rgb(std::uint32_t v) { return Color::rgb(v); }

void solid(Style& s, Color c) {
  s.fill.pattern = PatternType::Solid;
  s.fill.fg = c;
  s.fill.bg = Color::automatic();
}

void box(Style& s, BorderStyle line, Color c) {
  const BorderLine l{line, c};
  s.borders.left = s.borders.right = s.borders.top = s.borders.bottom = l;
}

// A decimal number with an optional sign (when `signed_ok`) and digits only.
template <class T>
std::optional<T> read_number(std::string_view t, bool signed_ok) {
  // std::from_chars accepts no leading plus, so it is dropped by hand. A minus straight after it
  // must be refused here, or "+-5" would be read as -5.
  if (!t.empty() && t.front() == '+') {
    t.remove_prefix(1);
    if (!t.empty() && t.front() == '-') return std::nullopt;
  } else if (!signed_ok && !t.empty() && t.front() == '-') {
    return std::nullopt;
  }
  if (t.empty()) return std::nullopt;
  T v{};
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole text must be used and the value must fit T: "12a" stops early and "40000" is out of
  // range for an int16, so both give nullopt.
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

// Fills `s` and returns true for a fixed name, or returns false with `s` untouched so that the
// caller can go on filling it. Names are compared exactly, letter case included. Theme colours are
// stored as indexes, so `theme` itself is read only for the Title font.
bool fixed_style(std::string_view name, const Theme& theme, Style& s) {
  const Color dk2 = Color::theme(3);
  const Color accent1 = Color::theme(4);
  // Normal is the default Style, so there is nothing to set, yet it must count as found.
  if (name == "Normal") return true;
  if (name == "Good") {
    s.font.color = rgb(0x006100);
    solid(s, rgb(0xC6EFCE));
  } else if (name == "Bad") {
    s.font.color = rgb(0x9C0006);
    solid(s, rgb(0xFFC7CE));
  } else if (name == "Neutral") {
    s.font.color = rgb(0x9C5700);
    solid(s, rgb(0xFFEB9C));
  } else if (name == "Calculation") {
    s.font.bold = true;
    s.font.color = rgb(0xFA7D00);
    solid(s, rgb(0xF2F2F2));
    box(s, BorderStyle::Thin, rgb(0x7F7F7F));
  } else if (name == "Check Cell") {
    s.font.bold = true;
    s.font.color = rgb(0xFFFFFF);
    solid(s, rgb(0xA5A5A5));
    box(s, BorderStyle::Double, rgb(0x3F3F3F));
  } else if (name == "Explanatory Text") {
    s.font.italic = true;
    s.font.color = rgb(0x7F7F7F);
  } else if (name == "Input") {
    s.font.color = rgb(0x3F3F76);
    solid(s, rgb(0xFFCC99));
    box(s, BorderStyle::Thin, rgb(0x7F7F7F));
  } else if (name == "Linked Cell") {
    s.font.color = rgb(0xFA7D00);
    s.borders.bottom = BorderLine{BorderStyle::Double, rgb(0xFF8001)};
  } else if (name == "Note") {
    solid(s, rgb(0xFFFFCC));
    box(s, BorderStyle::Thin, rgb(0xB2B2B2));
  } else if (name == "Output") {
    s.font.bold = true;
    s.font.color = rgb(0x3F3F3F);
    solid(s, rgb(0xF2F2F2));
    box(s, BorderStyle::Thin, rgb(0x3F3F3F));
  } else if (name == "Warning Text") {
    s.font.color = rgb(0xFF0000);
  } else if (name == "Title") {
    s.font.name = theme.major_font;
    s.font.size = 18;
    s.font.color = dk2;
  } else if (name == "Heading 1") {
    s.font.bold = true;
    s.font.size = 15;
    s.font.color = dk2;
    s.borders.bottom = BorderLine{BorderStyle::Thick, accent1};
  } else if (name == "Heading 2") {
    s.font.bold = true;
    s.font.size = 13;
    s.font.color = dk2;
    // The second argument is a tint in thousandths, as in color_param: 500 stands for 0.5.
    s.borders.bottom = BorderLine{BorderStyle::Thick, Color::theme(4, 500)};
  } else if (name == "Heading 3") {
    s.font.bold = true;
    s.font.color = dk2;
    s.borders.bottom = BorderLine{BorderStyle::Medium, Color::theme(4, 400)};
  } else if (name == "Heading 4") {
    s.font.bold = true;
    s.font.color = dk2;
  } else if (name == "Total") {
    s.font.bold = true;
    s.borders.top = BorderLine{BorderStyle::Thin, accent1};
    s.borders.bottom = BorderLine{BorderStyle::Double, accent1};
  } else if (name == "Comma") {
    s.num_fmt = R"(_(* #,##0.00_);_(* \(#,##0.00\);_(* "-"??_);_(@_))";
  } else if (name == "Comma [0]") {
    s.num_fmt = R"(_(* #,##0_);_(* \(#,##0\);_(* "-"_);_(@_))";
  } else if (name == "Currency") {
    s.num_fmt = R"(_("$"* #,##0.00_);_("$"* \(#,##0.00\);_("$"* "-"??_);_(@_))";
  } else if (name == "Currency [0]") {
    s.num_fmt = R"(_("$"* #,##0_);_("$"* \(#,##0\);_("$"* "-"_);_(@_))";
  } else if (name == "Percent") {
    s.num_fmt = "0%";
  } else {
    return false;
  }
  return true;
}

// Must list the same names as the branches of fixed_style that set only `num_fmt`. A name left out
// here would be applied in full and overwrite the cell's font, borders and fill with defaults.
bool number_format_only(std::string_view name) {
  return name == "Comma" || name == "Comma [0]" || name == "Currency" ||
         name == "Currency [0]" || name == "Percent";
}

}  // namespace

std::optional<Style> builtin_cell_style(std::string_view name, const Theme& theme) {
  Style s;
  if (fixed_style(name, theme, s)) return s;
  std::optional<std::int16_t> percent;
  std::string_view rest = name;
  // "40% - Accent3" splits at index 2: "40" becomes the percentage and the text four characters
  // further on, "Accent3", becomes `rest`. Without the separator the whole name is `rest`.
  const auto sep = name.find("% - ");
  if (sep != std::string_view::npos) {
    percent = read_number<std::int16_t>(name.substr(0, sep), true);
    rest = name.substr(sep + 4);
  }
  constexpr std::string_view kAccent = "Accent";
  // This test also guarantees that the next substr starts inside the text, as a start past the end
  // would throw. "Accent" alone passes but leaves an empty number, which read_number refuses.
  if (rest.substr(0, kAccent.size()) != kAccent) return std::nullopt;
  const auto n = read_number<std::uint32_t>(rest.substr(kAccent.size()), false);
  if (!n || *n < 1 || *n > 6) return std::nullopt;
  // The accents are theme colours 4 to 9, so Accent3 gives index 6.
  const auto index = static_cast<std::uint8_t>(3 + *n);
  if (!percent) {
    solid(s, Color::theme(index));
    s.font.color = Color::theme(0);
    return s;
  }
  // The tint is what the percentage leaves of 1000: 40 gives 600 and 100 gives 0. The clamp
  // catches percentages outside 0 to 100, so 150 gives 0 rather than -500.
  const int tint = std::clamp(1000 - 10 * static_cast<int>(*percent), 0, 1000);
  solid(s, Color::theme(index, static_cast<std::int16_t>(tint)));
  // Percentages below 60 take theme colour 1 for the text; from 60 up they take colour 0, like the
  // plain accents.
  s.font.color = *percent < 60 ? Color::theme(1) : Color::theme(0);
  return s;
}

Result cell_style(Session& session, const Json& params) {
  const std::string name(str_param(params, "name").value_or("Normal"));
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;
  std::optional<Style> named;
  // The first match in list order wins, ignoring letter case. It is copied, so the change below
  // does not depend on the list staying as it is.
  for (const auto& [n, st] : wb.cell_styles) {
    if (plv_base::ascii::iequal(n, name)) {
      named = st;
      break;
    }
  }
  // A built-in style becomes one of the workbook's own once applied, so that a saved file
  // names it for the cells that have it.
  std::function<void(Workbook&)> keep;
  if (!named) {
    named = builtin_cell_style(name, wb.theme);
    // Reached only when the list has no such name, so no second entry is added for it. Normal is
    // applied without being listed.
    if (named && name != "Normal")
      keep = [name, style = *named](Workbook& w) { w.cell_styles.emplace_back(name, style); };
  }
  if (!named) return bad("home.cellStyle", "unknown cell style `" + name + "`");
  const Style style = *named;
  if (number_format_only(name)) {
    return restyle(
        session, params, [style](Style& s) { s.num_fmt = style.num_fmt; }, keep);
  }
  return restyle(
      session, params,
      [style](Style& s) {
        s.font = style.font;
        s.align = style.align;
        s.borders = style.borders;
        s.fill = style.fill;
        s.protection = style.protection;
        // A style with the general format leaves the cell's own format alone, so a percentage cell
        // given "Good" still shows a percentage.
        if (!style.num_fmt.is_general()) s.num_fmt = style.num_fmt;
      },
      keep);
}

}  // namespace cellwright_engine::cmd::format
