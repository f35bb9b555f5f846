// Series data of a chart part: references with caches of the cells' current values, and
// array constants as literals.

#include <algorithm>

#include "cellwright_formula/parser.h"
#include "cellwright_xlsx/chart.h"
#include "cellwright_xlsx/fmla.h"
#include "plv_base/ascii.h"
#include "plv_base/number_text.h"

namespace cellwright_xlsx::chart {

using cellwright_core::value::Value;
namespace ast = cellwright_formula::ast;

namespace {

// The tag's element around `body`.
std::string wrap(std::string_view tag, std::string_view body) {
  std::string s;
  s.reserve(body.size() + 2 * tag.size() + 10);
  s += "<c:";
  s += tag;
  s += '>';
  s += body;
  s += "</c:";
  s += tag;
  s += '>';
  return s;
}

// The inside of an array constant: every leading and trailing brace dropped.
std::string_view constant_body(std::string_view text) {
  while (!text.empty() && (text.front() == '{' || text.front() == '}')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == '{' || text.back() == '}')) text.remove_suffix(1);
  return text;
}

void append_point(std::string& s, std::size_t idx, std::string_view v) {
  s += "<c:pt idx=\"";
  s += std::to_string(idx);
  s += "\"><c:v>";
  s += v;
  s += "</c:v></c:pt>";
}

std::string count(std::size_t n) { return "<c:ptCount val=\"" + std::to_string(n) + "\"/>"; }

}  // namespace

std::optional<std::vector<Value>> ref_values(const cellwright_model::workbook::Workbook& wb,
                                             std::size_t sheet, std::string_view text) {
  auto parsed = cellwright_formula::parser::parse_syntax(text, false);
  if (!parsed || parsed->kind != ast::Kind::Ref || !parsed->ref) return std::nullopt;
  const ast::Reference& ref = *parsed->ref;
  std::size_t index = sheet;
  if (ref.sheet.kind == ast::SheetSel::Kind::Span) return std::nullopt;
  if (ref.sheet.kind == ast::SheetSel::Kind::One) {
    auto found = wb.sheet_index(ref.sheet.first);
    if (!found) return std::nullopt;
    index = *found;
  }
  if (index >= wb.sheets.size() || !wb.sheets[index]) return std::nullopt;
  const auto& sh = *wb.sheets[index];
  auto range = ref.range();
  std::uint32_t r0 = range.start.row, c0 = range.start.col;
  std::uint32_t r1 = range.end.row, c1 = range.end.col;
  if (auto used = sh.used_range()) {
    if (r1 < used->start.row || r0 > used->end.row || c1 < used->start.col ||
        c0 > used->end.col)
      return std::nullopt;
    r0 = std::max(r0, used->start.row);
    c0 = std::max(c0, used->start.col);
    r1 = std::min(r1, used->end.row);
    c1 = std::min(c1, used->end.col);
  }
  const std::uint64_t cells = std::uint64_t(r1 - r0 + 1) * std::uint64_t(c1 - c0 + 1);
  if (cells > kMaxCachedCells) return std::nullopt;
  std::vector<Value> out;
  out.reserve(static_cast<std::size_t>(cells));
  for (std::uint32_t r = r0; r <= r1; ++r)
    for (std::uint32_t c = c0; c <= c1; ++c) out.push_back(sh.value(r, c));
  return out;
}

std::string num_data(std::string_view tag, std::string_view text,
                     const cellwright_model::workbook::Workbook& wb, std::size_t sheet) {
  text = plv_base::ascii::trim_c_space(text);
  if (text.empty()) return wrap(tag, "<c:numLit><c:ptCount val=\"0\"/></c:numLit>");
  std::string s;
  if (text.front() == '{') {
    std::string_view body = constant_body(text);
    std::vector<std::string_view> items;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= body.size(); ++i)
      if (i == body.size() || body[i] == ',' || body[i] == ';') {
        items.push_back(body.substr(start, i - start));
        start = i + 1;
      }
    s = "<c:numLit><c:formatCode>General</c:formatCode>" + count(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
      if (auto x = xml::parse_f64(plv_base::ascii::trim_c_space(items[i])))
        append_point(s, i, plv_base::number_text::ooxml(*x));
    s += "</c:numLit>";
    return wrap(tag, s);
  }
  s = "<c:numRef><c:f>" + xml::esc(fmla::text_to_file(text)) + "</c:f>";
  if (auto values = ref_values(wb, sheet, text)) {
    s += "<c:numCache><c:formatCode>General</c:formatCode>" + count(values->size());
    for (std::size_t i = 0; i < values->size(); ++i)
      if ((*values)[i].is_number()) append_point(s, i, plv_base::number_text::ooxml((*values)[i].as_number()));
    s += "</c:numCache>";
  }
  s += "</c:numRef>";
  return wrap(tag, s);
}

std::vector<std::string> split_text_items(std::string_view text) {
  std::vector<std::string> items;
  std::string item;
  bool in_quote = false, quoted = false;
  auto finish = [&] {
    items.push_back(quoted ? std::move(item) : std::string(plv_base::ascii::trim_c_space(item)));
    item.clear();
    quoted = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_quote) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          item += '"';
          ++i;
        } else {
          in_quote = false;
        }
      } else {
        item += c;
      }
      continue;
    }
    if (c == '"') {
      if (!quoted && plv_base::ascii::trim_c_space(item).empty()) item.clear();
      in_quote = quoted = true;
    } else if (c == ',' || c == ';') {
      finish();
    } else if (quoted && plv_base::ascii::is_c_space(c)) {
      // Blanks after a quoted part are layout, not text.
    } else {
      item += c;
    }
  }
  finish();
  return items;
}

std::string str_data(std::string_view tag, std::string_view text,
                     const cellwright_model::workbook::Workbook& wb, std::size_t sheet) {
  text = plv_base::ascii::trim_c_space(text);
  std::string s;
  if (text.empty() || text.front() != '{') {
    s = "<c:strRef><c:f>" + xml::esc(fmla::text_to_file(text)) + "</c:f>";
    if (!text.empty())
      if (auto values = ref_values(wb, sheet, text)) {
        s += "<c:strCache>" + count(values->size());
        for (std::size_t i = 0; i < values->size(); ++i)
          if (!(*values)[i].is_empty()) append_point(s, i, xml::esc((*values)[i].display()));
        s += "</c:strCache>";
      }
    s += "</c:strRef>";
    return wrap(tag, s);
  }
  const auto items = split_text_items(constant_body(text));
  s = "<c:strLit>" + count(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) append_point(s, i, xml::esc(items[i]));
  s += "</c:strLit>";
  return wrap(tag, s);
}

}  // namespace cellwright_xlsx::chart
