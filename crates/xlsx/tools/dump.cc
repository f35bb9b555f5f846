/*
 * Turns a workbook into plain text in which each fact ends in one newline, so two dumps can be
 * compared line by line. dump walks the sheets in their stored order and, for each sheet, writes
 * cells first, then the features laid over them and the page setup; defined names and warnings
 * close the text. The helpers above it keep no state and return pieces of a line, while the line
 * lambda alone adds the newline. Sheet names, cell texts and comments pass through quote, so a
 * break inside them cannot split a line.
 */
#include "dump.h"

#include <cstdio>
#include <string>

#include "cellwright_core/cell_ref.h"
#include "cellwright_xlsx/fmla.h"

namespace xlsx_dump {
namespace {

using cellwright_model::style::Color;

// The backslash is escaped too, so the result stays unambiguous: a real newline becomes \n, while
// a backslash followed by the letter n becomes \\n. Other bytes pass unchanged, which keeps UTF-8
// whole, and no quote marks are put around the text.
std::string quote(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else
      out.push_back(c);
  }
  return out;
}

std::string number(double x) {
  char buf[64];
  // Fifteen significant digits hide noise in the last bits of a double: 0.1 + 0.2 prints as 0.3,
  // and 100.0 as 100.
  std::snprintf(buf, sizeof buf, "%.15g", x);
  return buf;
}

std::string color(const Color& c) {
  switch (c.kind()) {
    case Color::Kind::Auto:
      return "auto";
    case Color::Kind::Rgb: {
      char buf[16];
      // Zero padding keeps six digits, so 0xFF gives #0000FF.
      std::snprintf(buf, sizeof buf, "#%06X", c.rgb_value());
      return buf;
    }
    case Color::Kind::Theme:
      // A theme colour stays an index and a tint. It is not resolved to RGB, so it differs from an
      // Rgb colour that would look the same.
      return "theme" + std::to_string(c.theme_index()) + "/" + std::to_string(c.theme_tint());
  }
  return "auto";
}

// The prefix keeps types apart: the number 1 gives n:1 and the text 1 gives s:1. An empty text
// gives s: with nothing after it, not the word empty. An array's elements are not written.
std::string value(const cellwright_core::value::Value& v) {
  switch (v.kind()) {
    case cellwright_core::value::Kind::Empty:
      return "empty";
    case cellwright_core::value::Kind::Number:
      return "n:" + number(v.as_number());
    case cellwright_core::value::Kind::Text:
      return "s:" + quote(v.as_text());
    case cellwright_core::value::Kind::Bool:
      return v.as_bool() ? "b:TRUE" : "b:FALSE";
    case cellwright_core::value::Kind::Error:
      return "e:" + std::string(v.as_error().as_str());
    case cellwright_core::value::Kind::Array:
      return "array";
  }
  return "?";
}

// The font's name, size and colour are written for each style; the other parts appear only when
// they differ from the value tested here. Underline kinds are not told apart, and cell protection
// is left out.
std::string style_text(const cellwright_model::style::Style& s) {
  std::string out = "font=" + quote(s.font.name) + "/" + number(s.font.size);
  if (s.font.bold) out += "/bold";
  if (s.font.italic) out += "/italic";
  if (s.font.underline != cellwright_model::style::Underline::None) out += "/underline";
  if (s.font.strike) out += "/strike";
  out += "/" + color(s.font.color);
  if (s.fill.pattern != cellwright_model::style::PatternType::None)
    out += " fill=" + std::string(cellwright_model::style::name_of(s.fill.pattern)) + "/" +
           color(s.fill.fg);
  if (!s.num_fmt.is_general()) out += " numfmt=" + quote(s.num_fmt.text());
  if (s.align.h != cellwright_model::style::HAlign::General)
    out += " h=" + std::string(cellwright_model::style::name_of(s.align.h));
  if (s.align.v != cellwright_model::style::VAlign::Bottom)
    out += " v=" + std::string(cellwright_model::style::name_of(s.align.v));
  if (s.align.wrap) out += " wrap";
  auto border = [&](const char* side, const cellwright_model::style::BorderLine& l) {
    if (l.style != cellwright_model::style::BorderStyle::None)
      out += std::string(" border-") + side + "=" +
             std::string(cellwright_model::style::name_of(l.style));
  };
  border("left", s.borders.left);
  border("right", s.borders.right);
  border("top", s.borders.top);
  border("bottom", s.borders.bottom);
  return out;
}

std::string ranges(const std::vector<cellwright_core::addr::RangeRef>& rs) {
  std::string out;
  for (const auto& r : rs) out += (out.empty() ? "" : " ") + r.a1();
  return out;
}

}  // namespace

std::string dump(const cellwright_model::workbook::Workbook& wb,
                 const std::vector<std::string>& warnings) {
  std::string out;
  auto line = [&out](const std::string& s) { out += s + "\n"; };
  for (std::size_t i = 0; i < wb.sheets.size(); ++i) {
    const auto& sh = *wb.sheets[i];
    const std::string& n = sh.name;
    line("sheet " + quote(n));
    sh.cells.for_each(
        [&](cellwright_core::addr::CellRef pos, const cellwright_model::cell::Cell& c) {
          std::string l = "cell " + quote(n) + "!" + pos.a1() + " " + value(c.value);
          if (c.formula) l += " f:" + cellwright_xlsx::fmla::to_file(*c.formula);
          // Prints what the style holds, not its id, because ids depend on the order in which
          // styles were interned. Id 0 adds nothing to the line.
          if (c.style != 0) l += " " + style_text(wb.styles.get(c.style));
          line(l);
        });
    for (const auto& m : sh.merges) line("merge " + quote(n) + " " + m.a1());
    if (sh.freeze)
      line("freeze " + quote(n) + " rows=" + std::to_string(sh.freeze->row) +
           " cols=" + std::to_string(sh.freeze->col));
    for (const auto& [pos, c] : sh.comments)
      line("comment " + quote(n) + "!" + pos.a1() + " " + quote(c.author) + "|" + quote(c.text));
    for (const auto& [pos, h] : sh.hyperlinks)
      line("link " + quote(n) + "!" + pos.a1() + " " + quote(h.target));
    for (const auto& v : sh.validations)
      line("validation " + quote(n) + " " + ranges(v.ranges) +
           " kind=" + std::to_string(static_cast<int>(v.kind)) + " f1=" + quote(v.f1));
    // The kind is the position of the rule's alternative, so reordering those alternatives changes
    // the dump.
    for (const auto& cf : sh.cond_formats)
      line("cf " + quote(n) + " " + ranges(cf.ranges) + " kind=" +
           std::to_string(cf.rule.kind.index()) + " priority=" + std::to_string(cf.priority));
    for (const auto& t : sh.tables) {
      std::string cols;
      for (const auto& c : t.columns) cols += (cols.empty() ? "" : ",") + quote(c.name);
      line("table " + quote(n) + " " + quote(t.name) + " " + t.range.a1() +
           " style=" + quote(t.style) + " columns=" + cols);
    }
    const auto& p = sh.print;
    char margins[128];
    // Three significant digits need at most ten characters a margin, so six of them with commas
    // fit well within the buffer.
    std::snprintf(margins, sizeof margins, "%.3g,%.3g,%.3g,%.3g,%.3g,%.3g", p.margins.left,
                  p.margins.right, p.margins.top, p.margins.bottom, p.margins.header,
                  p.margins.footer);
    line("page " + quote(n) + " orientation=" +
         (p.orientation == cellwright_model::features::Orientation::Landscape ? "landscape"
                                                                              : "portrait") +
         " paper=" + quote(p.paper) + " scale=" + std::to_string(p.scale) + " margins=" + margins);
  }
  for (const auto& d : wb.names) {
    // The test asks whether a scope is present, so index 0 still names the first sheet. The index
    // must lie within wb.sheets; a name without a scope gets an asterisk.
    std::string scope = d.scope ? quote(wb.sheets[*d.scope]->name) : std::string("*");
    line("name " + scope + " " + quote(d.name) + " " + quote(d.formula));
  }
  for (const auto& w : warnings) line("warning " + quote(w));
  return out;
}

}  // namespace xlsx_dump
