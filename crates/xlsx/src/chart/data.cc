// Series data of a chart part: references with caches of the cells' current values, and
// array constants as literals.

#include <algorithm>
#include <charconv>

#include "cellwright_formula/parser.h"
#include "cellwright_formula/printer.h"
#include "cellwright_formula/table_refs.h"
#include "cellwright_model/line_index.h"
#include "cellwright_xlsx/chart.h"
#include "cellwright_xlsx/fmla.h"
#include "cellwright_xlsx/write.h"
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

// A cache's points, gathered on the stack and appended to the part a few hundred at a time: a
// cache holds up to 100,000 points, and appending each of a point's five pieces on its own
// costs more than writing their text.
class Points {
 public:
  explicit Points(std::string& s) : s_(s) {}
  Points(const Points&) = delete;
  Points& operator=(const Points&) = delete;
  ~Points() { flush(); }

  void number(std::size_t idx, double x) {
    char* p = start(idx, kNumberRoom);
    p += plv_base::number_text::write_ooxml(p, x);
    end_ = finish(p);
  }
  void text(std::size_t idx, std::string_view v) {
    if (v.size() > kRoom / 2) {
      // A long text goes straight to the part, after what is gathered.
      flush();
      char* p = start(idx, 0);
      s_.append(buf_, p);
      s_ += v;
      s_ += kEnd;
      end_ = buf_;
      return;
    }
    char* p = start(idx, v.size());
    end_ = finish(std::copy(v.begin(), v.end(), p));
  }

 private:
  static constexpr std::string_view kOpen = "<c:pt idx=\"", kMid = "\"><c:v>",
                                    kEnd = "</c:v></c:pt>";
  static constexpr std::size_t kRoom = 16384;
  static constexpr std::size_t kNumberRoom = plv_base::number_text::kSceneRoom;
  // Room for a point's markup and index besides its value.
  static constexpr std::size_t kMarkup = kOpen.size() + 20 + kMid.size() + kEnd.size();

  // Makes room for a point whose value takes at most `value` bytes, writes its opening with
  // the index, and returns where the value goes.
  char* start(std::size_t idx, std::size_t value) {
    if (static_cast<std::size_t>(buf_ + kRoom - end_) < kMarkup + value) flush();
    char* p = std::copy(kOpen.begin(), kOpen.end(), end_);
    p = std::to_chars(p, p + 20, idx).ptr;
    return std::copy(kMid.begin(), kMid.end(), p);
  }
  static char* finish(char* p) { return std::copy(kEnd.begin(), kEnd.end(), p); }
  void flush() {
    s_.append(buf_, end_);
    end_ = buf_;
  }

  std::string& s_;
  char buf_[kRoom];
  char* end_ = buf_;
};

void append_count(std::string& s, std::size_t n) {
  s += "<c:ptCount val=\"";
  s += std::to_string(n);
  s += "\"/>";
}

}  // namespace

namespace {

// The reference a text is, when it is a single one.
std::optional<ast::Reference> single_ref(std::string_view text) {
  auto parsed = cellwright_formula::parser::parse_syntax(text, false);
  if (!parsed || parsed->kind != ast::Kind::Ref || !parsed->ref) return std::nullopt;
  return *parsed->ref;
}

}  // namespace

bool is_reference(std::string_view text) { return single_ref(text).has_value(); }

std::optional<std::pair<std::size_t, cellwright_core::addr::RangeRef>> ref_target(
    const cellwright_model::workbook::Workbook& wb, std::size_t sheet, std::string_view text) {
  const auto ref = single_ref(text);
  if (!ref || ref->sheet.kind == ast::SheetSel::Kind::Span) return std::nullopt;
  std::size_t index = sheet;
  if (ref->sheet.kind == ast::SheetSel::Kind::One) {
    auto found = wb.sheet_index(ref->sheet.first);
    if (!found) return std::nullopt;
    index = *found;
  }
  return std::make_pair(index, ref->range());
}

std::optional<std::string> named_sheet(std::string_view text) {
  text = plv_base::ascii::trim_c_space(text);
  if (cellwright_formula::table_refs::workbook_name_text(text)) return std::nullopt;
  const auto parsed = cellwright_formula::parser::parse_syntax(text, false);
  if (!parsed) return std::nullopt;
  if (parsed->kind == ast::Kind::Ref && parsed->ref) {
    if (parsed->ref->sheet.kind != ast::SheetSel::Kind::One) return std::nullopt;
    return parsed->ref->sheet.first;
  }
  // The parser keeps a name's sheet unquoted before the last "!", as the name's lookup reads
  // it; a link to another workbook ("[1]") names none of this workbook's sheets.
  if (parsed->kind != ast::Kind::Name) return std::nullopt;
  const std::string_view name = parsed->text_view();
  const auto bang = name.rfind('!');
  if (bang == std::string_view::npos || bang == 0 || name.front() == '[') return std::nullopt;
  return std::string(name.substr(0, bang));
}

bool names_missing_sheet(const cellwright_model::workbook::Workbook& wb, std::string_view text) {
  const auto sheet = named_sheet(text);
  return sheet && !wb.sheet_index(*sheet);
}

std::uint64_t ranges_on_missing_sheets(const cellwright_model::workbook::Workbook& wb,
                                       const cellwright_model::features::Chart& chart) {
  std::uint64_t n = 0;
  for (std::size_t i = 0; i < std::min(chart.series.size(), kMaxChartSeries); ++i) {
    const auto& ser = chart.series[i];
    for (const std::optional<std::string>& range :
         {std::optional(ser.values), ser.categories, ser.bubble_sizes})
      if (range && names_missing_sheet(wb, *range)) ++n;
    // A name is written as a range only when it is a reference, any other text as itself.
    if (ser.name && is_reference(*ser.name) && names_missing_sheet(wb, *ser.name)) ++n;
  }
  return n;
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

// The sheet's used range as far as it cuts columns c0..c1: its rows as Sheet::used_range has
// them, its columns only where they decide the cut. Sheet::used_range reads every stored row
// for the columns; this stops once the columns seen reach past both ends (for a filled
// column, at its first row), since a cache of 100,000 rows would read each row once more
// before its cells.
std::optional<cellwright_core::addr::RangeRef> used_for_columns(
    const cellwright_model::sheet::Sheet& sheet, std::uint32_t c0, std::uint32_t c1) {
  using cellwright_core::addr::CellRef;
  using cellwright_core::addr::RangeRef;
  std::optional<RangeRef> used;
  if (const auto& bands = sheet.cells.bands(); !bands.empty()) {
    const auto& first = bands.begin()->second->rows;
    const auto& last = bands.rbegin()->second->rows;
    std::uint32_t left = UINT32_MAX, right = 0;
    bool any = false;
    if (!first.empty() && !last.empty())
      for (auto band = bands.begin(); band != bands.end() && !(left <= c0 && right >= c1); ++band)
        for (const auto& row : band->second->rows) {
          if (row.empty()) continue;
          any = true;
          left = std::min(left, row.first_col());
          right = std::max(right, row.last_col());
          if (left <= c0 && right >= c1) break;
        }
    if (any) used = RangeRef(CellRef(first.front().row(), left), CellRef(last.back().row(), right));
  }
  for (const auto& [at, range] : sheet.spill_ranges)
    used = used ? RangeRef(CellRef(std::min(used->start.row, range.start.row),
                                   std::min(used->start.col, range.start.col)),
                           CellRef(std::max(used->end.row, range.end.row),
                                   std::max(used->end.col, range.end.col)))
                : range;
  return used;
}

// The sheet and cells of a series range: a single reference, a structured reference to a
// named table or a defined name of such cells; none for anything else or a sheet the workbook
// lacks. A series over a table or a name keeps its formula as written.
std::optional<std::pair<std::size_t, cellwright_core::addr::RangeRef>> data_target(
    const cellwright_model::workbook::Workbook& wb, std::size_t sheet, std::string_view text) {
  const auto area = cellwright_formula::table_refs::data_area(wb, text, sheet);
  if (!area || area->sheet >= wb.sheets.size() || !wb.sheets[area->sheet]) return std::nullopt;
  return std::make_pair(area->sheet, area->range);
}

// A series range as a chart part writes it: a name of the workbook's own as "[0]!" and the
// name, and a name of a sheet after its sheet's name, as Excel writes them there (a bare name
// is no range to it); anything else in file form.
std::string file_form(const cellwright_model::workbook::Workbook& wb, std::size_t sheet,
                      std::string_view text) {
  // Cells of a sheet the workbook lacks are lost, as Excel writes them: a sheet's name that
  // names none of the file's sheets would send a reader to another sheet or to nothing.
  if (names_missing_sheet(wb, text)) return std::string(kLostRange);
  if (const auto bare = cellwright_formula::table_refs::workbook_name_text(text)) {
    const auto* name = cellwright_formula::table_refs::workbook_name(wb, *bare);
    // LibreOffice reads "[0]!Sales" as the chart's sheet's own Sales where that sheet has one:
    // then the cells themselves, which every program finds alike.
    const auto* near = wb.name(*bare, sheet);
    if (name && near && near != name)
      if (const auto area = data_target(wb, sheet, text))
        return cellwright_formula::printer::quote_sheet(wb.sheets[area->first]->name) + "!" +
               write::abs_range(area->second);
    return std::string(cellwright_formula::table_refs::kWorkbookNamePrefix) +
           (name ? name->name : std::string(*bare));
  }
  const auto parsed = cellwright_formula::parser::parse_syntax(text, false);
  if (parsed && parsed->kind == ast::Kind::Name &&
      parsed->text_view().find('!') == std::string_view::npos) {
    const auto* name = wb.name(parsed->text_view(), sheet);
    if (name && !name->scope) return "[0]!" + name->name;
    if (name && *name->scope < wb.sheets.size() && wb.sheets[*name->scope])
      return cellwright_formula::printer::quote_sheet(wb.sheets[*name->scope]->name) + "!" +
             name->name;
  }
  return fmla::text_to_file(text);
}

}  // namespace

std::optional<std::pair<std::size_t, cellwright_core::addr::RangeRef>> data_cells(
    const cellwright_model::workbook::Workbook& wb, std::size_t sheet, std::string_view text) {
  auto target = data_target(wb, sheet, text);
  if (!target) return std::nullopt;
  auto& r = target->second;
  if (auto used = used_for_columns(*wb.sheets[target->first], r.start.col, r.end.col)) {
    if (r.end.row < used->start.row || r.start.row > used->end.row || r.end.col < used->start.col ||
        r.start.col > used->end.col)
      return std::nullopt;
    r.start.row = std::max(r.start.row, used->start.row);
    r.start.col = std::max(r.start.col, used->start.col);
    r.end.row = std::min(r.end.row, used->end.row);
    r.end.col = std::min(r.end.col, used->end.col);
  }
  return target;
}

namespace {

std::optional<Block> block_of(const cellwright_model::workbook::Workbook& wb, std::size_t sheet,
                              std::string_view text) {
  const auto cells = data_cells(wb, sheet, text);
  if (!cells || cells->second.cell_count() > kMaxCachedCells) return std::nullopt;
  Block b;
  b.sheet = wb.sheets[cells->first].get();
  b.r0 = cells->second.start.row;
  b.c0 = cells->second.start.col;
  b.r1 = cells->second.end.row;
  b.c1 = cells->second.end.col;
  return b;
}

// The hidden lines among first..last of a sheet's row or column records, in order.
std::vector<std::uint32_t> hidden_lines(const cellwright_model::sheet::LineMap& lines,
                                        double default_size, std::uint32_t first,
                                        std::uint32_t last) {
  std::vector<std::uint32_t> out;
  for (auto it = lines.lower_bound(first); it != lines.end() && it->first <= last; ++it)
    if (cellwright_model::sheet::effective_size(it->second, default_size) <= 0)
      out.push_back(it->first);
  return out;
}

}  // namespace

bool crosses_hidden_lines(const cellwright_model::workbook::Workbook& wb, std::size_t sheet,
                          std::string_view text) {
  // Hidden lines past the cells that hold anything hide no data.
  const auto cells = data_cells(wb, sheet, text);
  if (!cells) return false;
  const cellwright_model::sheet::Sheet& s = *wb.sheets[cells->first];
  const auto& r = cells->second;
  if (!used_for_columns(s, r.start.col, r.end.col)) return false;
  return !hidden_lines(s.rows, s.default_row_height, r.start.row, r.end.row).empty() ||
         !hidden_lines(s.cols, s.default_col_width, r.start.col, r.end.col).empty();
}

bool all_cells_hidden(const cellwright_model::workbook::Workbook& wb, std::size_t sheet,
                      std::string_view text) {
  const auto target = data_target(wb, sheet, text);
  if (!target) return false;
  const cellwright_model::sheet::Sheet& s = *wb.sheets[target->first];
  const auto& r = target->second;
  // The cells a drawing plots at most, row by row: those of the rows they reach, and of the
  // first row only as many columns as they take there.
  const std::uint64_t w = std::uint64_t{r.end.col} - r.start.col + 1;
  const std::uint64_t count = std::min<std::uint64_t>(r.cell_count(), kMaxPlottedCells);
  if (count == 0) return false;
  const auto last_row =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(r.end.row, r.start.row + (count - 1) / w));
  const auto last_col =
      static_cast<std::uint32_t>(r.start.col + std::min<std::uint64_t>(count, w) - 1);
  return hidden_lines(s.rows, s.default_row_height, r.start.row, last_row).size() ==
             std::size_t{last_row} - r.start.row + 1 ||
         hidden_lines(s.cols, s.default_col_width, r.start.col, last_col).size() ==
             std::size_t{last_col} - r.start.col + 1;
}

std::string source_format(const cellwright_model::workbook::Workbook& wb, std::size_t sheet,
                          std::string_view text) {
  const auto target = data_target(wb, sheet, text);
  if (!target) return "General";
  const auto& first = target->second.start;
  const std::string& code =
      wb.styles.get(wb.sheets[target->first]->style_id(first.row, first.col)).num_fmt.text();
  return code.empty() ? std::string("General") : code;
}

std::optional<std::vector<Value>> ref_values(const cellwright_model::workbook::Workbook& wb,
                                             std::size_t sheet, std::string_view text) {
  auto b = block_of(wb, sheet, text);
  if (!b) return std::nullopt;
  std::vector<Value> out(b->size());
  b->each_shown([&](std::size_t i, const Value& v) { out[i] = v; });
  return out;
}

std::string num_data(std::string_view tag, std::string_view text,
                     const cellwright_model::workbook::Workbook& wb, std::size_t sheet,
                     std::string_view format) {
  const std::string format_code = "<c:formatCode>" + xml::esc(format) + "</c:formatCode>";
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
    s += "<c:numLit>" + format_code;
    append_count(s, items.size());
    {
      Points points(s);
      for (std::size_t i = 0; i < items.size(); ++i)
        if (auto x = xml::parse_f64(plv_base::ascii::trim_c_space(items[i]))) points.number(i, *x);
    }
    s += "</c:numLit>";
  } else {
    s += "<c:numRef><c:f>";
    s += xml::esc(file_form(wb, sheet, text));
    s += "</c:f>";
    if (auto b = block_of(wb, sheet, text)) {
      // Room for the longest points (markup and a five-digit index 36 bytes, a number at most
      // 24), so that the part is never moved while it grows; pages not written to are not
      // taken.
      static_assert(kMaxCachedCells <= 100000);
      s.reserve(s.size() + b->size() * 64 + 128);
      s += "<c:numCache>" + format_code;
      append_count(s, b->size());
      {
        Points points(s);
        b->each_shown([&](std::size_t i, const Value& v) {
          if (v.is_number()) points.number(i, v.as_number());
        });
      }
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
    s += xml::esc(file_form(wb, sheet, text));
    s += "</c:f>";
    if (!text.empty())
      if (auto b = block_of(wb, sheet, text)) {
        s.reserve(s.size() + b->size() * 40 + 64);
        s += "<c:strCache>";
        append_count(s, b->size());
        {
          Points points(s);
          b->each_shown(
              [&](std::size_t i, const Value& v) { points.text(i, xml::esc(v.display())); });
        }
        s += "</c:strCache>";
      }
    s += "</c:strRef>";
  } else {
    const auto items = split_text_items(constant_body(text));
    s += "<c:strLit>";
    append_count(s, items.size());
    {
      Points points(s);
      for (std::size_t i = 0; i < items.size(); ++i) points.text(i, xml::esc(items[i]));
    }
    s += "</c:strLit>";
  }
  close(s, tag);
  return s;
}

std::optional<std::string> multi_level_data(std::string_view tag, std::string_view text,
                                            std::string_view values,
                                            const cellwright_model::workbook::Workbook& wb,
                                            std::size_t sheet) {
  text = plv_base::ascii::trim_c_space(text);
  const auto target = ref_target(wb, sheet, text);
  if (!target) return std::nullopt;
  const auto& range = target->second;
  if (range.start.row == range.end.row || range.start.col == range.end.col) return std::nullopt;
  // The points run along the values: across the columns when the values are one row of
  // several cells, else down the rows.
  const auto of_values = ref_target(wb, sheet, values);
  const bool across = of_values && of_values->second.start.row == of_values->second.end.row &&
                      of_values->second.start.col != of_values->second.end.col;
  std::string s;
  open(s, tag);
  s += "<c:multiLvlStrRef><c:f>";
  s += xml::esc(file_form(wb, sheet, text));
  s += "</c:f>";
  if (auto b = block_of(wb, sheet, text)) {
    const std::size_t rows = b->r1 - b->r0 + 1, cols = b->c1 - b->c0 + 1;
    const std::size_t points = across ? cols : rows, levels = across ? rows : cols;
    // Each level's labels as (point, text), the innermost level (the last column or row) first.
    std::vector<std::vector<std::pair<std::size_t, std::string>>> by_level(levels);
    b->each_shown([&](std::size_t i, const Value& v) {
      const std::size_t row = i / cols, col = i % cols;
      const std::size_t level = across ? row : col, point = across ? col : row;
      by_level[levels - 1 - level].emplace_back(point, xml::esc(v.display()));
    });
    s += "<c:multiLvlStrCache>";
    append_count(s, points);
    for (auto& level : by_level) {
      std::sort(level.begin(), level.end());
      s += "<c:lvl>";
      {
        Points out(s);
        for (const auto& [point, label] : level) out.text(point, label);
      }
      s += "</c:lvl>";
    }
    s += "</c:multiLvlStrCache>";
  }
  s += "</c:multiLvlStrRef>";
  close(s, tag);
  return s;
}

}  // namespace cellwright_xlsx::chart
