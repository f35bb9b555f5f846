// Series data of a chart part: references with caches of the cells' current values, and
// array constants as literals.

#include <algorithm>
#include <charconv>

#include "cellwright_formula/parser.h"
#include "cellwright_xlsx/chart.h"
#include "cellwright_xlsx/fmla.h"
#include "plv_base/ascii.h"
#include "plv_base/number_text.h"

namespace cellwright_xlsx::chart {

using cellwright_core::value::Value;
namespace ast = cellwright_formula::ast;

namespace {

// Data elements are built in place: a cache of 100,000 points is a few megabytes, which
// joining pieces would copy again and again.
void open(std::string& s, std::string_view tag) {
  s += "<c:";
  s += tag;
  s += '>';
}
void close(std::string& s, std::string_view tag) {
  s += "</c:";
  s += tag;
  s += '>';
}

// The inside of an array constant: every leading and trailing brace dropped.
std::string_view constant_body(std::string_view text) {
  while (!text.empty() && (text.front() == '{' || text.front() == '}')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == '{' || text.back() == '}')) text.remove_suffix(1);
  return text;
}

void append_point(std::string& s, std::size_t idx, std::string_view v) {
  // One append a point, built on the stack when it is short: a cache holds up to 100,000.
  constexpr std::string_view kOpen = "<c:pt idx=\"", kMid = "\"><c:v>", kEnd = "</c:v></c:pt>";
  char buf[128];
  if (v.size() > sizeof buf - 64) {
    s += kOpen;
    s += std::to_string(idx);
    s += kMid;
    s += v;
    s += kEnd;
    return;
  }
  char* p = std::copy(kOpen.begin(), kOpen.end(), buf);
  p = std::to_chars(p, buf + 40, idx).ptr;
  p = std::copy(kMid.begin(), kMid.end(), p);
  p = std::copy(v.begin(), v.end(), p);
  p = std::copy(kEnd.begin(), kEnd.end(), p);
  s.append(buf, p);
}

void append_count(std::string& s, std::size_t n) {
  s += "<c:ptCount val=\"";
  s += std::to_string(n);
  s += "\"/>";
}

}  // namespace

std::optional<std::pair<std::size_t, cellwright_core::addr::RangeRef>> ref_target(
    const cellwright_model::workbook::Workbook& wb, std::size_t sheet, std::string_view text) {
  auto parsed = cellwright_formula::parser::parse_syntax(text, false);
  if (!parsed || parsed->kind != ast::Kind::Ref || !parsed->ref) return std::nullopt;
  const ast::Reference& ref = *parsed->ref;
  if (ref.sheet.kind == ast::SheetSel::Kind::Span) return std::nullopt;
  std::size_t index = sheet;
  if (ref.sheet.kind == ast::SheetSel::Kind::One) {
    auto found = wb.sheet_index(ref.sheet.first);
    if (!found) return std::nullopt;
    index = *found;
  }
  return std::make_pair(index, ref.range());
}

namespace {

// The cells a single reference covers on its sheet, cut to the used range.
struct Block {
  const cellwright_model::sheet::Sheet* sheet = nullptr;
  std::uint32_t r0 = 0, c0 = 0, r1 = 0, c1 = 0;
  std::size_t size() const { return std::size_t(r1 - r0 + 1) * std::size_t(c1 - c0 + 1); }
  // fn(position, value) for every cell that shows a value, row by row; the position counts
  // every cell of the block, empty ones included.
  template <class Fn>
  void each_shown(Fn&& fn) const {
    const std::size_t width = c1 - c0 + 1;
    if (sheet->spill_values.empty()) {
      // The stored cells only, band by band, without a look-up per cell.
      const cellwright_core::addr::RangeRef range({r0, c0}, {r1, c1});
      for (const auto& pc : sheet->cells.iter_range(range))
        if (!pc.cell.value.is_empty())
          fn((pc.pos.row - r0) * width + (pc.pos.col - c0), pc.cell.value);
      return;
    }
    std::size_t i = 0;
    for (std::uint32_t r = r0; r <= r1; ++r)
      for (std::uint32_t c = c0; c <= c1; ++c, ++i)
        if (const Value* v = sheet->value_ref(r, c); v && !v->is_empty()) fn(i, *v);
  }
};

std::optional<Block> block_of(const cellwright_model::workbook::Workbook& wb, std::size_t sheet,
                              std::string_view text) {
  auto target = ref_target(wb, sheet, text);
  if (!target || target->first >= wb.sheets.size() || !wb.sheets[target->first])
    return std::nullopt;
  Block b;
  b.sheet = wb.sheets[target->first].get();
  const auto& range = target->second;
  b.r0 = range.start.row;
  b.c0 = range.start.col;
  b.r1 = range.end.row;
  b.c1 = range.end.col;
  if (auto used = b.sheet->used_range()) {
    if (b.r1 < used->start.row || b.r0 > used->end.row || b.c1 < used->start.col ||
        b.c0 > used->end.col)
      return std::nullopt;
    b.r0 = std::max(b.r0, used->start.row);
    b.c0 = std::max(b.c0, used->start.col);
    b.r1 = std::min(b.r1, used->end.row);
    b.c1 = std::min(b.c1, used->end.col);
  }
  if (std::uint64_t(b.r1 - b.r0 + 1) * std::uint64_t(b.c1 - b.c0 + 1) > kMaxCachedCells)
    return std::nullopt;
  return b;
}

}  // namespace

std::optional<std::vector<Value>> ref_values(const cellwright_model::workbook::Workbook& wb,
                                             std::size_t sheet, std::string_view text) {
  auto b = block_of(wb, sheet, text);
  if (!b) return std::nullopt;
  std::vector<Value> out(b->size());
  b->each_shown([&](std::size_t i, const Value& v) { out[i] = v; });
  return out;
}

std::string num_data(std::string_view tag, std::string_view text,
                     const cellwright_model::workbook::Workbook& wb, std::size_t sheet) {
  text = plv_base::ascii::trim_c_space(text);
  std::string s;
  open(s, tag);
  if (text.empty()) {
    s += "<c:numLit><c:ptCount val=\"0\"/></c:numLit>";
  } else if (text.front() == '{') {
    std::string_view body = constant_body(text);
    std::vector<std::string_view> items;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= body.size(); ++i)
      if (i == body.size() || body[i] == ',' || body[i] == ';') {
        items.push_back(body.substr(start, i - start));
        start = i + 1;
      }
    s += "<c:numLit><c:formatCode>General</c:formatCode>";
    append_count(s, items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
      if (auto x = xml::parse_f64(plv_base::ascii::trim_c_space(items[i])))
        append_point(s, i, plv_base::number_text::ooxml(*x));
    s += "</c:numLit>";
  } else {
    s += "<c:numRef><c:f>";
    s += xml::esc(fmla::text_to_file(text));
    s += "</c:f>";
    if (auto b = block_of(wb, sheet, text)) {
      s.reserve(s.size() + b->size() * 40 + 64);
      s += "<c:numCache><c:formatCode>General</c:formatCode>";
      append_count(s, b->size());
      b->each_shown([&](std::size_t i, const Value& v) {
        if (v.is_number()) append_point(s, i, plv_base::number_text::ooxml(v.as_number()));
      });
      s += "</c:numCache>";
    }
    s += "</c:numRef>";
  }
  close(s, tag);
  return s;
}

std::string literal_name(std::string_view name) {
  const std::string_view t = plv_base::ascii::trim_c_space(name);
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"')
    return std::string(t.substr(1, t.size() - 2));
  return std::string(name);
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
  open(s, tag);
  if (text.empty() || text.front() != '{') {
    s += "<c:strRef><c:f>";
    s += xml::esc(fmla::text_to_file(text));
    s += "</c:f>";
    if (!text.empty())
      if (auto b = block_of(wb, sheet, text)) {
        s.reserve(s.size() + b->size() * 40 + 64);
        s += "<c:strCache>";
        append_count(s, b->size());
        b->each_shown(
            [&](std::size_t i, const Value& v) { append_point(s, i, xml::esc(v.display())); });
        s += "</c:strCache>";
      }
    s += "</c:strRef>";
  } else {
    const auto items = split_text_items(constant_body(text));
    s += "<c:strLit>";
    append_count(s, items.size());
    for (std::size_t i = 0; i < items.size(); ++i) append_point(s, i, xml::esc(items[i]));
    s += "</c:strLit>";
  }
  close(s, tag);
  return s;
}

}  // namespace cellwright_xlsx::chart
