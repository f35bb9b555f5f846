#include "plv_pptx_engine/bar/legend.h"

#include <algorithm>
#include <cmath>

#include "plv_pptx_engine/bar/spacing.h"
#include "plv_pptx_engine/bar/text_width.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/model/series.h"
#include "plv_pptx_engine/text/unicode.h"

namespace plv_pptx_engine::bar {

namespace doc = plv_pptx_engine::document;

namespace {

using plv_json::Value;

const Value* legend_of(const model::Chart& chart) {
  return doc::member(&chart.document.get(), "legend");
}

double legend_font_pt(const Value* legend) {
  const auto fs = doc::number(doc::path(legend, {"text", "fontSize"}));
  return fs && *fs > 0 ? *fs : 11.0;
}

bool is_vertical(const Value* legend) {
  const auto orientation = doc::string(doc::member(legend, "orientation"));
  return !orientation || *orientation == "vertical";
}

// Sizes every legend function derives from the document's legend object.
struct Metrics {
  double fs = 11;
  double px = 0;
  LegendGaps gaps;
  double row_gap = 0;
  double line_height = 0;
  double line_step = 0;
  double marker_width = 0;
  double edge_room = 8;
};

Metrics metrics_of(const model::Chart& chart) {
  const Value* legend = legend_of(chart);
  Metrics m;
  m.fs = legend_font_pt(legend);
  m.px = m.fs * 1.333;
  m.gaps = legend_gaps(legend != nullptr ? *legend : doc::null_value());
  m.row_gap = std::max(m.gaps.entry_gap - gap("legendItemGap", m.fs), 0.0);
  m.line_height = m.fs * 1.4;
  m.line_step = m.px * 1.15;
  m.marker_width = m.gaps.marker_gap + (chart.scatter ? m.fs : m.fs * 1.3);
  m.edge_room = chart.base_font_pt() > 0 ? 2 * chart.canvas_edge() : 8;
  return m;
}

struct Entry {
  std::size_t series = 0;
  std::string name;
  std::vector<std::string> lines;
};

// One entry's cell as the grid sizes it: its widest line with the marker,
// and the height of its lines.
struct Cell {
  double w = 0;
  double h = 0;
};

// Every entry's cell, each of its lines measured in turn.
void measure_cells(const std::vector<Entry>& entries, const Metrics& m,
                   const LegendWidthFn& width_of, std::vector<Cell>& cells) {
  cells.resize(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    double widest = 0;
    bool first = true;
    for (const std::string& line : e.lines) {
      const double w = width_of(line, m.px);
      if (first || w > widest) widest = w;
      first = false;
    }
    cells[i] = Cell{widest + m.marker_width,
                    m.line_height + m.line_step * static_cast<double>(e.lines.size() - 1)};
  }
}

// Where the columns and rows of a grid of cells start, and its size.
struct Arrangement {
  std::size_t rows = 0;
  std::vector<double> column_x;
  std::vector<double> row_y;
  double width = 0;
  double height = 0;
};

// Cells fill column by column; `k` is the wanted column count. The
// arrangement is written over `a`, whose lists keep their room.
void arrange(const std::vector<Cell>& cells, std::size_t k, const Metrics& m, Arrangement& a) {
  const std::size_t n = cells.size();
  const std::size_t rows = (n + std::max<std::size_t>(k, 1) - 1) / std::max<std::size_t>(k, 1);
  const std::size_t columns = (n + rows - 1) / rows;
  a.rows = rows;

  std::vector<double>& column_w = a.column_x;
  std::vector<double>& row_h = a.row_y;
  column_w.assign(columns, 0.0);
  row_h.assign(rows, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t c = i / rows;
    const std::size_t r = i % rows;
    if (r == 0 || cells[i].w > column_w[c]) column_w[c] = cells[i].w;
    if (c == 0 || cells[i].h > row_h[r]) row_h[r] = cells[i].h;
  }
  for (std::size_t c = 0; c + 1 < columns; ++c) column_w[c] += m.gaps.entry_gap;

  // Each list turns from the sizes into the starts, in place.
  double x = 0;
  for (std::size_t c = 0; c < columns; ++c) {
    const double w = column_w[c];
    a.column_x[c] = x;
    x += w;
  }
  double y = 0;
  double heights = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    const double h = row_h[r];
    a.row_y[r] = y;
    y += h + m.row_gap;
    heights += h;
  }
  a.width = x;
  a.height = heights + static_cast<double>(rows - 1) * m.row_gap;
}

// The grid of the entries as `a` arranges them.
LegendGrid grid_of(const std::vector<Entry>& entries, const Arrangement& a) {
  LegendGrid grid;
  grid.width = a.width;
  grid.height = a.height;
  grid.items.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    grid.items.push_back(LegendItem{entries[i].lines, entries[i].series, a.column_x[i / a.rows],
                                    a.row_y[i % a.rows]});
  }
  return grid;
}

// Tries column counts for entries whose lines stay as they are, measuring
// them afresh for each try only when every ask is to be heard. `next(a, k)`
// gives the column count of the try after k, or 0 to stop; the arrangement of
// the last try is kept in `a`.
template <class Next>
void try_columns(const std::vector<Entry>& entries, std::size_t k, const Metrics& m,
                 const LegendWidthFn& width_of, WidthAsks asks, std::vector<Cell>& cells,
                 Arrangement& a, Next next) {
  measure_cells(entries, m, width_of, cells);
  arrange(cells, k, m, a);
  for (k = next(a, k); k != 0; k = next(a, k)) {
    if (asks == WidthAsks::each_try) measure_cells(entries, m, width_of, cells);
    // A column count that gives the same rows gives the same grid.
    const std::size_t n = entries.size();
    if (asks == WidthAsks::once && (n + k - 1) / k == a.rows) continue;
    arrange(cells, k, m, a);
  }
}

// A name wrapped to at most `max_lines` lines of `width`; one line when it fits.
std::vector<std::string> wrapped_name(const std::string& name, std::size_t max_lines, double width,
                                      double px, const LegendWidthFn& width_of) {
  if (!(width_of(name, px) > width)) return {name};
  return wrap_lines(
      name, max_lines, [&](std::string_view s) { return width_of(s, px); }, width);
}

std::vector<Entry> legend_entries(const model::Chart& chart) {
  std::vector<Entry> entries;
  for (auto& [series, name] : details::legend_series(chart.document)) {
    entries.push_back(Entry{series, name, {}});
  }
  if (doc::is_true(doc::member(legend_of(chart), "reverseOrder"))) {
    std::reverse(entries.begin(), entries.end());
  }
  return entries;
}

std::optional<LegendWrap> wrap_for(const model::Chart& chart, const Metrics& m,
                                   const std::vector<Entry>& entries,
                                   const LegendWidthFn& width_of) {
  if (!is_vertical(legend_of(chart))) return std::nullopt;
  double longest_word = 0;
  for (const Entry& e : entries) {
    for (std::string_view word : text::split_white_space(e.name)) {
      longest_word = std::max(longest_word, width_of(word, m.px));
    }
  }
  const double floor_w = std::max(m.fs * 7 * 1.333, chart.canvas_width * 0.25 - m.marker_width);
  return LegendWrap{std::max(floor_w, longest_word), 3};
}

}  // namespace

LegendGaps legend_gaps(const Value& legend) {
  const double fs = legend_font_pt(&legend);
  LegendGaps g;
  const auto marker = doc::number(doc::member(&legend, "markerGap"));
  g.marker_gap = marker ? fs * std::max(*marker, 0.0) * 1.333 : gap("legendIconToText", fs);
  const auto entry = doc::number(doc::member(&legend, "entryGap"));
  g.entry_gap = entry ? fs * std::max(*entry, 0.0) * 1.333 : gap("legendItemGap", fs);
  return g;
}

std::optional<LegendWrap> legend_wrap(const model::Chart& chart, const LegendWidthFn& width_of) {
  return wrap_for(chart, metrics_of(chart), legend_entries(chart), width_of);
}

std::vector<std::string> legend_label_lines(const model::Chart& chart, std::string_view name,
                                            const LegendWidthFn& width_of) {
  const Metrics m = metrics_of(chart);
  const std::optional<LegendWrap> wrap = wrap_for(chart, m, legend_entries(chart), width_of);
  const std::string text(name);
  if (!wrap) return {text};
  return wrapped_name(text, wrap->max_lines, wrap->max_width, m.px, width_of);
}

LegendGrid legend_grid(const model::Chart& chart, const LegendWidthFn& width_of, WidthAsks asks) {
  std::vector<Entry> entries = legend_entries(chart);
  const std::size_t n = entries.size();
  if (n == 0) return LegendGrid{};
  const Metrics m = metrics_of(chart);
  std::vector<Cell> cells;
  Arrangement a;

  if (const std::optional<LegendWrap> wrap = wrap_for(chart, m, entries, width_of)) {
    for (Entry& e : entries)
      e.lines = wrapped_name(e.name, wrap->max_lines, wrap->max_width, m.px, width_of);
    // One column, then one more until the height fits.
    const double available = std::max(m.line_height, chart.canvas_height - m.edge_room);
    try_columns(entries, 1, m, width_of, asks, cells, a,
                [&](const Arrangement& tried, std::size_t k) -> std::size_t {
                  return k + 1 <= n && tried.height > available ? k + 1 : 0;
                });
    return grid_of(entries, a);
  }

  // One row, then one more until the width fits: the column counts of r
  // rows, for r from 1 (`r` carried beside them).
  const double available = chart.canvas_width - m.edge_room;
  for (Entry& e : entries) e.lines = {e.name};
  auto rows_until_fit = [&](std::size_t first_rows) {
    std::size_t r = first_rows;
    bool fits = false;
    try_columns(entries, (n + r - 1) / r, m, width_of, asks, cells, a,
                [&](const Arrangement& tried, std::size_t) -> std::size_t {
                  fits = tried.width <= available;
                  if (fits || r + 1 > n) return 0;
                  ++r;
                  return (n + r - 1) / r;
                });
    return fits;
  };
  if (rows_until_fit(1)) return grid_of(entries, a);

  // Shrink the names' wrapping width by a tenth per round, down to seven
  // characters' worth, keeping one row.
  const double floor_w = m.px * 7;
  double w = 0;
  for (const Entry& e : entries) w = std::max(w, width_of(e.name, m.px));
  while (true) {
    w = w * 0.9;
    // A width that is not finite would never shrink: go straight to the floor.
    const double s = std::isfinite(w) && w > floor_w ? w : floor_w;
    for (Entry& e : entries) e.lines = wrapped_name(e.name, 2, s, m.px, width_of);
    measure_cells(entries, m, width_of, cells);
    arrange(cells, n, m, a);
    if (s == floor_w || a.width <= available) break;
  }
  if (a.width <= available) return grid_of(entries, a);

  // With one entry there is no other row count to try, and the last round's
  // grid stands; its name is still wrapped once more, as the others are.
  LegendGrid last = n < 2 ? grid_of(entries, a) : LegendGrid{};
  for (Entry& e : entries) e.lines = wrapped_name(e.name, 2, floor_w, m.px, width_of);
  if (n < 2) return last;
  rows_until_fit(2);
  return grid_of(entries, a);
}

}  // namespace plv_pptx_engine::bar
