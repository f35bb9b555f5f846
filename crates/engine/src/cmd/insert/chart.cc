// Inserting charts. Everything is worked out before the transaction, which only appends the
// finished record, so a refusal leaves the workbook, the history and the selection alone.

#include "cmd/insert/chart.h"

#include <algorithm>
#include <cmath>

#include "cellwright_calc/recalc.h"
#include "cellwright_engine/display.h"
#include "cellwright_engine/selection.h"
#include "cellwright_formula/printer.h"
#include "cmd/frame.h"

namespace cellwright_engine::cmd::insert {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::col_to_letters;
using cellwright_core::value::Value;
using cellwright_model::features::LegendPos;

namespace {

constexpr std::uint32_t kLastCol = 16383;

bool is_text(const Value& v) { return v.is_text(); }
bool is_text_or_empty(const Value& v) { return v.is_text() || v.is_empty(); }

// A number its cell shows as a date.
bool is_date(const cellwright_model::sheet::Sheet& sh,
             const cellwright_model::style::StyleTable& styles, std::uint32_t row,
             std::uint32_t col) {
  return sh.value(row, col).is_number() &&
         display::shows_dates(styles.get(sh.style_id(row, col)).num_fmt.text());
}

// A cell of the header row or the first column that labels the data rather than starting a
// series: text, an empty cell, or a date, so dates under a "Date" heading (or across the top of
// a block) become the categories, as they do in Excel, while plain numbers such as years stay
// a series of their own.
bool is_label(const cellwright_model::sheet::Sheet& sh,
              const cellwright_model::style::StyleTable& styles, std::uint32_t row,
              std::uint32_t col) {
  return is_text_or_empty(sh.value(row, col)) || is_date(sh, styles, row, col);
}

std::string cell_ref(std::string_view sheet, std::uint32_t row, std::uint32_t col) {
  return std::string(sheet) + "!$" + col_to_letters(col) + "$" + std::to_string(row + 1);
}

std::string block_ref(std::string_view sheet, std::uint32_t r0, std::uint32_t c0, std::uint32_t r1,
                      std::uint32_t c1) {
  return cell_ref(sheet, r0, c0) + ":$" + col_to_letters(c1) + "$" + std::to_string(r1 + 1);
}

float side(std::optional<double> v, float dflt) {
  if (!v || std::isnan(*v)) return dflt;
  return static_cast<float>(std::clamp(*v, kMinChartSide, kMaxChartSide));
}

}  // namespace

ChartKind chart_kind(std::string_view type, std::string_view sub) {
  if (type == "column")
    return sub == "stacked"      ? ChartKind::ColumnStacked
           : sub == "stacked100" ? ChartKind::ColumnStacked100
                                 : ChartKind::ColumnClustered;
  if (type == "bar")
    return sub == "stacked"      ? ChartKind::BarStacked
           : sub == "stacked100" ? ChartKind::BarStacked100
                                 : ChartKind::BarClustered;
  if (type == "line")
    return sub == "markers"   ? ChartKind::LineMarkers
           : sub == "stacked" ? ChartKind::LineStacked
                              : ChartKind::Line;
  if (type == "area") return sub == "stacked" ? ChartKind::AreaStacked : ChartKind::Area;
  if (type == "scatter") return sub == "lines" ? ChartKind::ScatterLines : ChartKind::Scatter;
  static constexpr std::pair<std::string_view, ChartKind> kPlain[] = {
      {"pie", ChartKind::Pie},
      {"doughnut", ChartKind::Doughnut},
      {"bubble", ChartKind::Bubble},
      {"radar", ChartKind::Radar},
      {"histogram", ChartKind::Histogram},
      {"waterfall", ChartKind::Waterfall},
      {"funnel", ChartKind::Funnel},
      {"treemap", ChartKind::Treemap},
      {"sunburst", ChartKind::Sunburst},
      {"boxWhisker", ChartKind::BoxWhisker},
      {"stock", ChartKind::Stock},
      {"combo", ChartKind::Combo}};
  for (const auto& [word, kind] : kPlain)
    if (type == word) return kind;
  return ChartKind::ColumnClustered;
}

namespace {

// A block past the bound, such as whole columns chosen by their headings or the whole sheet, is
// cut to the part of it that meets the sheet's used range: Excel charts the data of such a
// selection rather than refusing its million empty rows. A block within the bound is kept as
// chosen, empty rows and all.
RangeRef within_data(const Session& session, const Json& params, RangeRef r) {
  if (r.cell_count() <= kMaxChartCells) return r;
  auto si_r = target_sheet(session, params);
  if (error_of(si_r)) return r;
  const auto* sheet = session.active_doc()->workbook->sheet(std::get<std::size_t>(si_r));
  const auto used = sheet ? sheet->used_range() : std::nullopt;
  if (!used || used->end.row < r.start.row || used->start.row > r.end.row ||
      used->end.col < r.start.col || used->start.col > r.end.col)
    return r;
  return RangeRef({std::max(r.start.row, used->start.row), std::max(r.start.col, used->start.col)},
                  {std::min(r.end.row, used->end.row), std::min(r.end.col, used->end.col)});
}

}  // namespace

Or<RangeRef> block(const Session& session, const Json& params) {
  if (params.is_object() && params.contains("range")) {
    auto r = target_range(session, params);
    if (auto* e = error_of(r)) return *e;
    return within_data(session, params, std::get<RangeRef>(r));
  }
  auto doc_r = active(session);
  if (auto* e = error_of(doc_r)) return *e;
  const DocState* doc = std::get<const DocState*>(doc_r);
  const auto& sel = doc->selection;
  RangeRef r = sel.ranges.empty() ? RangeRef(sel.active, sel.active) : sel.ranges.back();
  if (r.start == r.end) {
    const auto* sheet = doc->workbook->sheet(doc->workbook->active_sheet);
    if (sheet) return selection::current_region(*sheet, sel.active.row, sel.active.col);
  }
  return within_data(session, params, r);
}

std::vector<Series> series_from_range(const cellwright_model::sheet::Sheet& sh,
                                      const cellwright_model::style::StyleTable& styles,
                                      std::string_view name, const RangeRef& range, bool by_rows) {
  const std::uint32_t r0 = range.start.row, r1 = range.end.row, c0 = range.start.col,
                      c1 = range.end.col;
  bool header = false;
  if (r1 > r0) {
    bool any_text = false, rest = true;
    for (std::uint32_t c = c0; c <= c1; ++c) {
      any_text = any_text || is_text(sh.value(r0, c)) || is_date(sh, styles, r0, c);
      if (c != c0 && !is_label(sh, styles, r0, c)) {
        rest = false;
        break;
      }
    }
    header = any_text && rest;
  }
  const bool corner_empty = header && sh.value(r0, c0).is_empty();
  const std::uint32_t first_row = header ? r0 + 1 : r0;
  bool labels = false;
  if (corner_empty) {
    labels = c1 > c0;
  } else if (c1 > c0) {
    labels = true;
    for (std::uint32_t r = first_row; r <= r1 && first_row <= r1; ++r)
      if (!is_label(sh, styles, r, c0)) {
        labels = false;
        break;
      }
  }
  const std::uint32_t first_col = labels ? c0 + 1 : c0;
  std::vector<Series> out;
  if (by_rows) {
    if (first_col > c1) return out;
    for (std::uint32_t r = first_row; r <= r1 && first_row <= r1; ++r) {
      Series s;
      if (labels) s.name = cell_ref(name, r, c0);
      if (header) s.categories = block_ref(name, r0, first_col, r0, c1);
      s.values = block_ref(name, r, first_col, r, c1);
      out.push_back(std::move(s));
    }
  } else {
    if (first_row > r1) return out;
    for (std::uint32_t c = first_col; c <= c1 && first_col <= c1; ++c) {
      Series s;
      if (header) s.name = cell_ref(name, r0, c);
      if (labels) s.categories = block_ref(name, first_row, c0, r1, c0);
      s.values = block_ref(name, first_row, c, r1, c);
      out.push_back(std::move(s));
    }
  }
  return out;
}

void scatter_x_from_first(ChartKind kind, std::vector<Series>& series) {
  const bool bubble = kind == ChartKind::Bubble;
  if ((kind != ChartKind::Scatter && kind != ChartKind::ScatterLines && !bubble) ||
      series.size() < 2 || series.front().categories)
    return;
  std::string x = std::move(series.front().values);
  series.erase(series.begin());
  for (Series& s : series) s.categories = x;
  if (!bubble) return;
  // A bubble chart reads the columns after the x values in pairs, as Excel does: each series'
  // y values, then the sizes of its bubbles (X, Y, Size is one series of sized bubbles, not
  // three series of equal ones). A last column without a partner is a series of its own.
  std::vector<Series> paired;
  for (std::size_t i = 0; i < series.size(); i += 2) {
    Series s = std::move(series[i]);
    if (i + 1 < series.size()) s.bubble_sizes = std::move(series[i + 1].values);
    paired.push_back(std::move(s));
  }
  series = std::move(paired);
}

Json with(const Json& params, std::string_view key, Json value) {
  Json p = params.is_object() ? params : Json::object();
  p[std::string(key)] = std::move(value);
  return p;
}

Or<std::pair<std::size_t, Chart>> build_chart(const Session& session, const Json& params) {
  auto block_r = block(session, params);
  if (auto* e = error_of(block_r)) return *e;
  const RangeRef b = std::get<RangeRef>(block_r);
  const std::uint64_t rows = std::uint64_t{b.end.row} - b.start.row + 1;
  const std::uint64_t cols = std::uint64_t{b.end.col} - b.start.col + 1;
  if (rows * cols > kMaxChartCells)
    return bad("insert.chart", std::string_view("range too large for a chart"));

  std::string type(str_param(params, "type").value_or("column"));
  std::string sub(str_param(params, "subtype").value_or(""));
  if (type == "auto") {
    auto list = recommend_charts(session, params);
    if (auto* e = error_of(list)) return *e;
    const Recommendation& first = std::get<std::vector<Recommendation>>(list).front();
    type = first.type;
    sub = first.subtype;
  }
  auto si_r = target_sheet(session, params);
  if (auto* e = error_of(si_r)) return *e;
  const std::size_t si = std::get<std::size_t>(si_r);
  const auto& wb = *session.active_doc()->workbook;
  const auto* sheet = wb.sheet(si);
  if (!sheet) return EngineError::failed("no such sheet");

  const bool by_rows = cols > rows + 1;
  Chart chart;
  chart.kind = chart_kind(type, sub);
  const std::string qname = cellwright_formula::printer::quote_sheet(sheet->name);
  chart.series = series_from_range(*sheet, wb.styles, qname, b, by_rows);
  if (chart.series.empty()) return EngineError::failed("Select data for the chart first.");
  scatter_x_from_first(chart.kind, chart.series);
  chart.id = wb.next_object_id();

  auto at_r = cell_param_on(session, params, "at", si);
  if (auto* e = error_of(at_r)) return *e;
  const auto at = std::get<std::optional<CellRef>>(at_r);
  // Two columns right of the block, held to the last column for a block that ends there.
  chart.anchor.cell =
      at ? *at : CellRef(b.start.row, std::min<std::uint32_t>(b.end.col + 2, kLastCol));
  chart.anchor.width = side(f64_param(params, "width"), 480);
  chart.anchor.height = side(f64_param(params, "height"), 288);
  chart.anchor.mode =
      anchor_mode_param(params).value_or(cellwright_model::features::AnchorMode::MoveAndSize);

  if (auto t = str_param(params, "title")) {
    chart.title = std::string(*t);
  } else if (chart.series.size() == 1) {
    if (chart.series[0].name) {
      Value v = cellwright_calc::recalc::evaluate(wb, si, chart.anchor.cell.row,
                                                  chart.anchor.cell.col, *chart.series[0].name);
      chart.title = v.display();
    }
  } else {
    chart.title = "Chart Title";
  }
  const bool round = chart.kind == ChartKind::Pie || chart.kind == ChartKind::Doughnut;
  chart.legend = round ? LegendPos::Right : LegendPos::Bottom;
  chart.data_labels = false;
  chart.gridlines = !(round || chart.kind == ChartKind::Funnel ||
                      chart.kind == ChartKind::Treemap || chart.kind == ChartKind::Sunburst);
  chart.style = kNewChartStyle;
  chart.source = qname + "!" + b.a1();
  chart.by_rows = by_rows;
  return std::make_pair(si, std::move(chart));
}

Result insert_chart(Session& session, const Json& params) {
  auto built = build_chart(session, params);
  if (auto* e = error_of(built)) return *e;
  const std::pair<std::size_t, Chart>& made = std::get<std::pair<std::size_t, Chart>>(built);
  const std::size_t si = made.first;
  const Chart& chart = made.second;
  const std::uint32_t id = chart.id;
  return transact(session, [&](Ctx& ctx) -> Result {
    auto sh = ctx.sheet_mut(si);
    if (auto* e = error_of(sh)) return *e;
    std::get<cellwright_model::sheet::Sheet*>(sh)->charts.push_back(chart);
    return Json{{"chart", id}};
  });
}

// The insert runs within this command, which alone is journalled and makes one undo step.
Result recommended_charts(Session& session, const Json& params) {
  if (params.is_object() && params.contains("type")) return insert_chart(session, params);
  return insert_chart(session, with(params, "type", "auto"));
}

}  // namespace cellwright_engine::cmd::insert
