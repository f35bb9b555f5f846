// Chart data resolution: series texts evaluated against the workbook.

#include "cellwright_chart/resolve.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "cellwright_calc/one_off.h"
#include "cellwright_core/number_text.h"
#include "cellwright_formula/table_refs.h"
#include "cellwright_model/color.h"
#include "cellwright_model/line_index.h"
#include "cellwright_model/sheet.h"
#include "cellwright_numfmt/parse_cache.h"
#include "cellwright_numfmt/value_format.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_chart::resolve {

using cellwright_core::addr::RangeRef;
using cellwright_model::features::ChartKind;
using cellwright_model::sheet::effective_size;

namespace {

constexpr int kMaxDepth = 4;
constexpr std::size_t kNameParts = 8;
constexpr std::size_t kMaxPointColors = 36;

std::string_view trim(std::string_view s) { return plv_base::utf8::trim_white_space(s); }

// The inside of a quoted text with each doubled quote made single.
std::string undouble(std::string_view inside, char quote) {
  std::string out;
  out.reserve(inside.size());
  for (std::size_t k = 0; k < inside.size(); ++k) {
    out += inside[k];
    if (inside[k] == quote && k + 1 < inside.size() && inside[k + 1] == quote) ++k;
  }
  return out;
}

// Formula texts that are not plain references, evaluated on one kept large-stack thread for
// the whole resolve rather than a thread made per evaluation.
class Evaluator {
 public:
  explicit Evaluator(const Workbook& wb) : wb_(wb) {}

  Value evaluate(std::size_t sheet, std::string_view text) {
    if (!one_off_) one_off_ = std::make_unique<cellwright_calc::recalc::OneOff>();
    return one_off_->evaluate(wb_, sheet, 0, 0, text);
  }
  const Workbook& workbook() const { return wb_; }

 private:
  const Workbook& wb_;
  std::unique_ptr<cellwright_calc::recalc::OneOff> one_off_;
};

// A list's values as kept for their use: the values themselves (names, labels, x values
// that may be text), or only their numbers (a series' values, where a copy of every Value
// first would be most of the work for 100,000 points).
void put(Value& slot, const Value& v) { slot = v; }
void put(std::optional<double>& slot, const Value& v) { slot = number_of(v); }

// The offsets, in row order, of the cells of the first `count` of range `r` that the sheet
// shows, or none when it shows them all. A chart plots only what the sheet shows, as Excel's
// do by default and as the saved chart tells other programs, so the cells of hidden rows and
// columns are left out of its values, labels and x values alike, which keeps them in step.
std::optional<std::vector<std::size_t>> shown_offsets(const cellwright_model::sheet::Sheet& s,
                                                      const RangeRef& r, std::uint64_t count) {
  const std::uint64_t w = std::uint64_t{r.end.col} - r.start.col + 1;
  if (count == 0) return std::nullopt;
  const std::uint32_t last_row =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(r.end.row, r.start.row + (count - 1) / w));
  std::vector<std::uint32_t> rows;
  for (auto it = s.rows.lower_bound(r.start.row); it != s.rows.end() && it->first <= last_row; ++it)
    if (effective_size(it->second, s.default_row_height) <= 0) rows.push_back(it->first);
  std::vector<bool> col_hidden;
  for (auto it = s.cols.lower_bound(r.start.col); it != s.cols.end() && it->first <= r.end.col;
       ++it) {
    if (effective_size(it->second, s.default_col_width) > 0) continue;
    if (col_hidden.empty()) col_hidden.assign(static_cast<std::size_t>(w), false);
    col_hidden[it->first - r.start.col] = true;
  }
  if (rows.empty() && col_hidden.empty()) return std::nullopt;
  std::vector<std::size_t> shown;
  for (std::uint64_t k = 0; k < count; ++k) {
    const std::uint32_t row = static_cast<std::uint32_t>(r.start.row + k / w);
    if (std::binary_search(rows.begin(), rows.end(), row)) continue;
    if (!col_hidden.empty() && col_hidden[static_cast<std::size_t>(k % w)]) continue;
    shown.push_back(static_cast<std::size_t>(k));
  }
  return shown;
}

// The sheet and cells of a data text: a plain reference, or a structured reference to a
// named table's cells (a series over a table column) or a defined name of cells, read as the
// saved chart's caches and plotted cells are settled; none for anything else.
std::optional<std::pair<std::size_t, RangeRef>> data_target(const Workbook& wb, std::size_t sheet,
                                                            std::string_view text) {
  if (auto ref = parse_ref(wb, sheet, text)) return ref;
  const auto area = cellwright_formula::table_refs::data_area(wb, trim(text), sheet);
  if (!area) return std::nullopt;
  return std::make_pair(area->sheet, area->range);
}

// Which cells of a plain reference a list takes: those the sheet shows, for what is plotted,
// or all of them, for a series' name, which a chart shows even when its cell is hidden.
enum class Cells : std::uint8_t { Shown, All };

// Whether a values text is a plain reference whose every cell lies in hidden rows or columns:
// such a series is left out of the drawing, its legend entry with it.
bool all_hidden(const Workbook& wb, std::size_t sheet, std::string_view values) {
  const auto ref = data_target(wb, sheet, values);
  const auto* s = ref ? wb.sheet(ref->first) : nullptr;
  if (!s) return false;
  const auto shown =
      shown_offsets(*s, ref->second, std::min<std::uint64_t>(ref->second.cell_count(), kMaxValues));
  return shown && shown->empty();
}

// A plain reference's cells appended to `out`, row by row, straight from the sheet: the values
// an evaluation would give, without building an array of the whole range first (a whole
// column is a million cells, and only the first 100,000 are wanted).
template <class T>
void read_cells(const Workbook& wb, std::size_t sheet, const RangeRef& r, std::size_t cap,
                Cells which, std::vector<T>& out) {
  const auto* s = wb.sheet(sheet);
  if (!s) return;
  const std::uint64_t w = std::uint64_t{r.end.col} - r.start.col + 1;
  const std::uint64_t count = std::min<std::uint64_t>(r.cell_count(), cap);
  if (count == 0) return;
  const std::size_t base = out.size();
  out.resize(base + static_cast<std::size_t>(count));
  T* const cells = out.data() + base;
  // Only the rows the cap reaches are visited; a cell's place is its offset in row order.
  const std::uint32_t last_row =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(r.end.row, r.start.row + (count - 1) / w));
  auto place = [&](cellwright_core::addr::CellRef at) -> std::optional<std::size_t> {
    if (at.row < r.start.row || at.row > last_row || at.col < r.start.col || at.col > r.end.col)
      return std::nullopt;
    const std::uint64_t k = (std::uint64_t{at.row} - r.start.row) * w + (at.col - r.start.col);
    if (k >= count) return std::nullopt;
    return static_cast<std::size_t>(k);
  };
  // Spilled values first; a stored cell that shows its own value takes the place over, as
  // Sheet::value has it.
  for (auto it = s->spill_values.lower_bound({r.start.row, 0});
       it != s->spill_values.end() && it->first.row <= last_row; ++it) {
    if (const auto k = place(it->first)) put(cells[*k], it->second);
  }
  for (const auto& pc :
       s->cells.iter_range(RangeRef({r.start.row, r.start.col}, {last_row, r.end.col}))) {
    if (pc.cell.value.is_empty() && !pc.cell.formula) continue;
    if (const auto k = place(pc.pos)) put(cells[*k], pc.cell.value);
  }
  if (which == Cells::All) return;
  if (const auto shown = shown_offsets(*s, r, count)) {
    std::size_t kept = 0;
    for (const std::size_t k : *shown) cells[kept++] = std::move(cells[k]);
    out.resize(base + kept);
  }
}

void append_one(std::vector<Value>& out, Value v) { out.push_back(std::move(v)); }
void append_one(std::vector<std::optional<double>>& out, const Value& v) {
  out.push_back(number_of(v));
}

template <class T>
void append_result(std::vector<T>& out, Value v, std::size_t cap) {
  if (v.is_array()) {
    const auto& data = v.as_array().data;
    for (const Value& x : data) {
      if (out.size() >= cap) break;
      append_one(out, x);
    }
  } else if (out.size() < cap) {
    append_one(out, std::move(v));
  }
}

// The parts of "(a, b, …)" split at top-level commas outside single quotes; none when the
// parentheses do not balance.
std::optional<std::vector<std::string_view>> split_list(std::string_view inside) {
  std::vector<std::string_view> parts;
  bool quoted = false;
  int nesting = 0;
  std::size_t from = 0;
  for (std::size_t i = 0; i < inside.size(); ++i) {
    const char c = inside[i];
    if (c == '\'') {
      quoted = !quoted;
    } else if (!quoted && c == '(') {
      ++nesting;
    } else if (!quoted && c == ')') {
      if (--nesting < 0) return std::nullopt;
    } else if (!quoted && nesting == 0 && c == ',') {
      parts.push_back(inside.substr(from, i - from));
      from = i + 1;
    }
  }
  parts.push_back(inside.substr(from));
  return parts;
}

template <class T>
void eval_into(Evaluator& ev, std::size_t sheet, std::string_view text, int depth, Cells which,
               std::vector<T>& out, std::size_t cap) {
  text = trim(text);
  if (text.empty()) return;
  if (depth < kMaxDepth && text.size() >= 2 && text.front() == '(' && text.back() == ')') {
    auto parts = split_list(text.substr(1, text.size() - 2));
    if (parts && parts->size() >= 2) {
      for (std::string_view part : *parts) {
        if (out.size() >= cap) break;
        eval_into(ev, sheet, part, depth + 1, which, out, cap);
      }
      return;
    }
  }
  if (auto ref = data_target(ev.workbook(), sheet, text)) {
    read_cells(ev.workbook(), ref->first, ref->second, cap - out.size(), which, out);
    return;
  }
  append_result(out, ev.evaluate(sheet, text), cap);
}

std::vector<Value> eval_list(Evaluator& ev, std::size_t sheet, std::string_view text, Cells which) {
  std::vector<Value> out;
  eval_into(ev, sheet, text, 0, which, out, kMaxValues);
  return out;
}

std::vector<std::optional<double>> eval_nums(Evaluator& ev, std::size_t sheet,
                                             std::string_view text, Cells which) {
  std::vector<std::optional<double>> out;
  eval_into(ev, sheet, text, 0, which, out, kMaxValues);
  return out;
}

std::vector<std::optional<double>> to_nums(const std::vector<Value>& values) {
  std::vector<std::optional<double>> out;
  out.reserve(values.size());
  for (const Value& v : values) out.push_back(number_of(v));
  return out;
}

Rgba opaque(cellwright_model::style::Rgb8 c) { return {c.r, c.g, c.b, 255}; }

bool is_scatter(ChartKind k) {
  return k == ChartKind::Scatter || k == ChartKind::ScatterLines || k == ChartKind::Bubble;
}

// The name a series' own record gives it; empty when it has none or its cells are empty.
std::string own_name(Evaluator& ev, std::size_t sheet, const std::optional<std::string>& record) {
  std::string name;
  if (record) {
    const std::string_view t = trim(*record);
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
      name = undouble(t.substr(1, t.size() - 2), '"');
    } else if ((!t.empty() && t.front() == '=') ||
               (t.find('!') != std::string_view::npos && parse_ref(ev.workbook(), sheet, t))) {
      std::size_t taken = 0;
      for (const Value& v : eval_list(ev, sheet, t, Cells::All)) {
        std::string part = value_text(v);
        if (part.empty()) continue;
        if (taken++) name += ' ';
        name += part;
        if (taken == kNameParts) break;
      }
    } else {
      name = std::string(t);
    }
  }
  return name;
}

ChartKind series_kind(ChartKind chart, std::optional<ChartKind> own, std::size_t i) {
  if (chart == ChartKind::Combo) {
    if (!own || *own == ChartKind::Combo)
      return i == 0 ? ChartKind::ColumnClustered : ChartKind::Line;
    return *own;
  }
  return own && *own != ChartKind::Combo ? *own : chart;
}

struct Categories {
  std::vector<std::string> labels;
  std::optional<std::vector<std::optional<double>>> dates;
  std::string date_format;
};

// Whether line `at` of a sheet's rows or columns is hidden.
bool line_hidden(const cellwright_model::sheet::LineMap& lines, double default_size,
                 std::uint32_t at) {
  const auto it = lines.find(at);
  return it != lines.end() && effective_size(it->second, default_size) <= 0;
}

// The label of a category cell: its value formatted as the cell shows it when the cell has a
// number format of its own, else its text.
std::string cell_label(const Workbook& wb, const cellwright_model::sheet::Sheet& src,
                       std::uint32_t row, std::uint32_t col) {
  const Value v = src.value(row, col);
  if (v.is_number()) {
    const auto& code = wb.styles.get(src.style_id(row, col)).num_fmt.text();
    if (!plv_base::ascii::iequal(code, "General"))
      return cellwright_numfmt::format_value(
                 v, cellwright_numfmt::parse_cache::get(code),
                 wb.date_system == cellwright_core::date::DateSystem::D1904)
          .text;
  }
  return value_text(v);
}

// Categories of several columns (or rows) label each point by a cell of each: one label per
// row down the columns, or per column across the rows when the values are one row of cells, as
// the saved chart caches them level by level. A label reads the levels from the outermost in,
// an empty outer cell standing for the one above it (the group it belongs to), so that each
// point is labelled once; the points of hidden rows (or columns) are left out, as their values
// are. None for categories of one row or column, or that are not a reference.
std::optional<std::vector<std::string>> level_labels(const Workbook& wb, std::size_t sheet,
                                                     std::string_view text,
                                                     std::string_view values) {
  const auto ref = data_target(wb, sheet, text);
  const auto* src = ref ? wb.sheet(ref->first) : nullptr;
  if (!src) return std::nullopt;
  const RangeRef& r = ref->second;
  if (r.start.row == r.end.row || r.start.col == r.end.col) return std::nullopt;
  const auto of_values = data_target(wb, sheet, values);
  const bool across = of_values && of_values->second.start.row == of_values->second.end.row &&
                      of_values->second.start.col != of_values->second.end.col;
  const std::uint64_t rows = std::uint64_t{r.end.row} - r.start.row + 1;
  const std::uint64_t cols = std::uint64_t{r.end.col} - r.start.col + 1;
  const std::uint64_t levels = across ? rows : cols;
  // As many points as the cells read for values at most, each with all its levels.
  const std::uint64_t points = std::min<std::uint64_t>(
      across ? cols : rows, kMaxValues / std::max<std::uint64_t>(levels, 1));
  std::vector<std::string> outer(static_cast<std::size_t>(levels));
  std::vector<std::string> out;
  for (std::uint64_t p = 0; p < points; ++p) {
    std::string label;
    for (std::uint64_t l = 0; l < levels; ++l) {
      const auto row = static_cast<std::uint32_t>(r.start.row + (across ? l : p));
      const auto col = static_cast<std::uint32_t>(r.start.col + (across ? p : l));
      std::string part = cell_label(wb, *src, row, col);
      if (l + 1 < levels) {
        if (part.empty()) part = outer[l];
        outer[l] = part;
      }
      if (part.empty()) continue;
      if (!label.empty()) label += ' ';
      label += part;
    }
    const auto at = static_cast<std::uint32_t>((across ? r.start.col : r.start.row) + p);
    if (across ? line_hidden(src->cols, src->default_col_width, at)
               : line_hidden(src->rows, src->default_row_height, at))
      continue;
    out.push_back(std::move(label));
  }
  return out;
}

// Category labels of one series: formatted like their cells when those carry a format; and
// their dates when each is a date or empty.
Categories category_labels(Evaluator& ev, std::size_t sheet, std::string_view text) {
  const Workbook& wb = ev.workbook();
  const auto values = eval_list(ev, sheet, text, Cells::Shown);
  const auto ref = data_target(wb, sheet, text);
  const cellwright_model::sheet::Sheet* src = ref ? wb.sheet(ref->first) : nullptr;
  Categories out;
  std::vector<std::string>& labels = out.labels;
  labels.reserve(values.size());
  std::vector<std::optional<double>> dates(values.size());
  bool all_dates = src != nullptr, any_date = false;
  const std::uint64_t w = ref ? std::uint64_t{ref->second.end.col} - ref->second.start.col + 1 : 1;
  // The labels of a plain reference are those of the cells the sheet shows.
  const auto shown =
      src ? shown_offsets(*src, ref->second,
                          std::min<std::uint64_t>(ref->second.cell_count(), kMaxValues))
          : std::nullopt;
  for (std::size_t k = 0; k < values.size(); ++k) {
    const Value& v = values[k];
    if (src && v.is_number()) {
      const std::uint64_t at = shown && k < shown->size() ? (*shown)[k] : k;
      const std::uint64_t row = ref->second.start.row + at / w;
      const std::uint64_t col = ref->second.start.col + at % w;
      if (row < 1048576 && col < 16384) {
        const auto& code = wb.styles
                               .get(src->style_id(static_cast<std::uint32_t>(row),
                                                  static_cast<std::uint32_t>(col)))
                               .num_fmt.text();
        if (!plv_base::ascii::iequal(code, "General")) {
          const auto format = cellwright_numfmt::parse_cache::get(code);
          labels.push_back(
              cellwright_numfmt::format_value(
                  v, format, wb.date_system == cellwright_core::date::DateSystem::D1904)
                  .text);
          if (format.kind() == cellwright_numfmt::FormatKind::Date &&
              std::isfinite(v.as_number())) {
            if (!any_date) out.date_format = code;
            any_date = true;
            dates[k] = v.as_number();
          } else {
            all_dates = false;
          }
          continue;
        }
      }
    }
    if (!v.is_empty()) all_dates = false;
    labels.push_back(value_text(v));
  }
  if (all_dates && any_date) out.dates = std::move(dates);
  return out;
}

std::string number_format_of(const Workbook& wb, std::size_t sheet, std::string_view values) {
  const auto ref = data_target(wb, sheet, values);
  if (!ref) return "General";
  const auto* s = wb.sheet(ref->first);
  if (!s) return "General";
  return wb.styles.get(s->style_id(ref->second.start.row, ref->second.start.col)).num_fmt.text();
}

}  // namespace

std::optional<double> number_of(const Value& v) {
  if (v.is_number() && std::isfinite(v.as_number())) return v.as_number();
  return std::nullopt;
}

std::string value_text(const Value& v) {
  switch (v.kind()) {
    case cellwright_core::value::Kind::Empty:
      return {};
    case cellwright_core::value::Kind::Number:
      return cellwright_core::value::number_to_text(v.as_number());
    case cellwright_core::value::Kind::Text:
      return std::string(v.as_text());
    case cellwright_core::value::Kind::Bool:
      return v.as_bool() ? "TRUE" : "FALSE";
    case cellwright_core::value::Kind::Error:
      return std::string(v.as_error().as_str());
    case cellwright_core::value::Kind::Array: {
      const auto& a = v.as_array();
      if (a.rows == 0 || a.cols == 0 || a.data.empty()) return {};
      return value_text(a.data.front());
    }
  }
  return {};
}

Rgba series_color(const cellwright_model::style::Theme& theme, std::size_t i) {
  static constexpr double kTints[6] = {0, 0.4, -0.25, 0.6, -0.5, 0.2};
  const std::uint32_t accent = theme.colors[4 + i % 6];
  const cellwright_model::style::Rgb8 base{static_cast<std::uint8_t>(accent >> 16),
                                           static_cast<std::uint8_t>(accent >> 8),
                                           static_cast<std::uint8_t>(accent)};
  return opaque(cellwright_model::style::apply_tint(base, kTints[(i / 6) % 6]));
}

std::optional<std::pair<std::size_t, RangeRef>> parse_ref(const Workbook& wb, std::size_t sheet,
                                                          std::string_view text) {
  text = trim(text);
  while (!text.empty() && text.front() == '=') text.remove_prefix(1);
  text = trim(text);
  std::size_t target = sheet;
  const std::size_t bang = text.rfind('!');
  if (bang != std::string_view::npos) {
    std::string_view name = trim(text.substr(0, bang));
    const bool quoted = name.size() >= 2 && name.front() == '\'' && name.back() == '\'';
    const std::string unquoted =
        quoted ? undouble(name.substr(1, name.size() - 2), '\'') : std::string(name);
    const auto found = wb.sheet_index(unquoted);
    if (!found) return std::nullopt;
    target = *found;
    text = text.substr(bang + 1);
  }
  auto range = RangeRef::parse(text);
  if (!range) return std::nullopt;
  return std::make_pair(target, *range);
}

// Lists evaluated on their own give every cell, hidden ones included: a caller that leaves
// hidden cells out (a sparkline's date axis, by its group's setting) does so itself.
std::vector<Value> eval_list_in(const Workbook& wb, std::size_t sheet, std::string_view text,
                                int depth) {
  Evaluator ev(wb);
  std::vector<Value> out;
  eval_into(ev, sheet, text, depth, Cells::All, out, kMaxValues);
  return out;
}

std::vector<std::optional<double>> nums(const Workbook& wb, std::size_t sheet,
                                        std::string_view text) {
  Evaluator ev(wb);
  return eval_nums(ev, sheet, text, Cells::All);
}

namespace {

MarkerData series_marker(const Workbook& wb, const cellwright_model::features::SeriesMarker& m,
                         Rgba series_colour) {
  static constexpr std::pair<std::string_view, MarkerShape> kShapes[] = {
      {"square", MarkerShape::Square},     {"diamond", MarkerShape::Diamond},
      {"triangle", MarkerShape::Triangle}, {"x", MarkerShape::X},
      {"star", MarkerShape::Star},         {"dash", MarkerShape::Dash},
      {"dot", MarkerShape::Dot},           {"plus", MarkerShape::Plus},
      {"none", MarkerShape::None}};
  MarkerData out;
  // "circle", "auto", "picture" and no symbol at all are drawn as the kind's circle.
  for (const auto& [name, shape] : kShapes)
    if (m.symbol == name) out.shape = shape;
  if (m.size) out.radius = static_cast<float>(std::clamp<unsigned>(*m.size, 2, 72)) / 2;
  std::optional<cellwright_model::style::Rgb8> fill, line;
  if (m.fill) fill = m.fill->resolve(wb.theme);
  if (m.line) line = m.line->resolve(wb.theme);
  out.fill = fill ? opaque(*fill) : series_colour;
  if (line) out.line = opaque(*line);
  return out;
}

}  // namespace

ChartData resolve(const Workbook& wb, std::size_t sheet,
                  const cellwright_model::features::Chart& chart) {
  ChartData out;
  out.date_system_1904 = wb.date_system == cellwright_core::date::DateSystem::D1904;
  Evaluator ev(wb);
  bool have_categories = false;
  const std::size_t count = std::min(chart.series.size(), kMaxSeries);
  out.series.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto& rec = chart.series[i];
    SeriesData s;
    s.values = eval_nums(ev, sheet, rec.values, Cells::Shown);
    s.hidden = all_hidden(wb, sheet, rec.values);
    s.name = own_name(ev, sheet, rec.name);
    s.place_name = s.name.empty();
    if (s.place_name) s.name = "Series" + std::to_string(i + 1);
    std::optional<cellwright_model::style::Rgb8> own;
    if (rec.color) own = rec.color->resolve(wb.theme);
    s.color = own ? opaque(*own) : series_color(wb.theme, i);
    s.palette_color = !own;
    s.kind = series_kind(chart.kind, rec.kind, i);
    if ((is_scatter(chart.kind) || is_scatter(s.kind)) && rec.categories) {
      const auto xs = eval_list(ev, sheet, *rec.categories, Cells::Shown);
      if (std::none_of(xs.begin(), xs.end(), [](const Value& v) { return v.is_text(); })) {
        s.x_values = to_nums(xs);
        s.x_number_format = number_format_of(wb, sheet, *rec.categories);
      }
    }
    auto levels = !have_categories && rec.categories
                      ? level_labels(wb, sheet, *rec.categories, rec.values)
                      : std::nullopt;
    if (levels && !levels->empty()) {
      out.categories = std::move(*levels);
      have_categories = true;
    } else if (!have_categories && rec.categories && !levels) {
      auto labels = category_labels(ev, sheet, *rec.categories);
      if (!labels.labels.empty()) {
        out.categories = std::move(labels.labels);
        out.category_dates = std::move(labels.dates);
        out.date_format = std::move(labels.date_format);
        have_categories = true;
      }
    }
    if (rec.bubble_sizes) s.bubble_sizes = eval_nums(ev, sheet, *rec.bubble_sizes, Cells::Shown);
    for (std::size_t t = 0; t < rec.trendlines.size() && t < kMaxTrendlines; ++t) {
      const auto& tl = rec.trendlines[t];
      TrendlineData d;
      d.kind = tl.kind;
      d.name = tl.name;
      d.forward = tl.forward;
      d.backward = tl.backward;
      d.intercept = tl.intercept;
      d.display_equation = tl.display_equation;
      d.display_r_squared = tl.display_r_squared;
      d.color = tl.color;
      d.width = tl.width;
      d.dash = tl.dash.value_or(cellwright_model::features::LineDash::Solid);
      std::optional<cellwright_model::style::Rgb8> c;
      if (tl.color) c = tl.color->resolve(wb.theme);
      d.resolved_color = c ? opaque(*c) : s.color;
      s.trendlines.push_back(std::move(d));
    }
    s.number_format = number_format_of(wb, sheet, rec.values);
    s.secondary = rec.secondary;
    s.smooth = rec.smooth;
    if (rec.marker) s.marker = series_marker(wb, *rec.marker, s.color);
    out.series.push_back(std::move(s));
  }
  std::size_t longest = 0;
  for (const auto& s : out.series) longest = std::max(longest, s.values.size());
  if (!have_categories) {
    // Up to 100,000 labels: the list is sized once and each label is short enough to be kept
    // inside its string.
    out.categories.reserve(longest);
    char digits[24];
    for (std::size_t k = 1; k <= longest; ++k)
      out.categories.emplace_back(digits, std::to_chars(digits, digits + sizeof digits, k).ptr);
  }
  for (std::size_t k = 0; k < std::min(longest, kMaxPointColors); ++k)
    out.point_colors.push_back(series_color(wb.theme, k));
  return out;
}

}  // namespace cellwright_chart::resolve
