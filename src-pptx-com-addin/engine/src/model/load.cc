#include <algorithm>
#include <set>
#include <string_view>

#include "plv_pptx_engine/dates/dates.h"
#include "plv_pptx_engine/details/series.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::model {

namespace doc = plv_pptx_engine::document;

namespace {

struct KindRow {
  std::string_view name;
  Stacking stacking;
};

// The kinds this engine draws and how their series combine; "combo" is
// decided by its bar layout and "scatter" is loaded on its own path.
constexpr KindRow kKinds[] = {
    {"stackedBar", Stacking::Stacked},
    {"clusteredBar", Stacking::Clustered},
    {"stackedBar100", Stacking::Percent},
    {"waterfall", Stacking::Waterfall},
    {"mekko", Stacking::Percent},
    {"barMekko", Stacking::Stacked},
    {"line", Stacking::Clustered},
    {"stackedArea", Stacking::Stacked},
    {"stackedArea100", Stacking::Percent},
    {"combo", Stacking::Stacked},
    {"pie", Stacking::Percent},
    {"donut", Stacking::Percent},
    {"scatter", Stacking::Clustered},
};

// The most value cells a model holds (series rows times categories); far
// beyond any chart that can be drawn, and a bound on the work of a load.
constexpr std::size_t kMaxGridCells = std::size_t{1} << 24;

const KindRow* kind_row(std::string_view kind) {
  for (const KindRow& row : kKinds) {
    if (row.name == kind) return &row;
  }
  return nullptr;
}

bool reverses_series(std::string_view kind) {
  for (std::string_view k :
       {"stackedBar", "stackedBar100", "clusteredBar", "stackedArea", "stackedArea100", "mekko"}) {
    if (kind == k) return true;
  }
  return false;
}

// The series bound to the secondary axis: the right side's list whatever its
// role, else the list of the first other side that plays the secondary role.
std::set<std::size_t> bound_series(const plv_json::Value& document) {
  const plv_json::Value& axes = doc::at(document, "axes");
  const plv_json::Value* list = nullptr;
  const plv_json::Value& right = doc::at(axes, {"right", "boundSeries"});
  if (right.is_array()) {
    list = &right;
  } else {
    for (std::string_view side : {"left", "top", "bottom"}) {
      const plv_json::Value& axis = doc::at(axes, side);
      if (doc::text_is(doc::at(axis, "id"), "secondaryRange")) {
        list = &doc::at(axis, "boundSeries");
        break;
      }
    }
  }
  std::set<std::size_t> out;
  if (!list || !list->is_array()) return out;
  for (const plv_json::Value& v : *list) {
    // Only whole JSON integers name a series: 2.0 written with a fraction
    // part does not.
    if (v.is_number_unsigned()) {
      out.insert(static_cast<std::size_t>(v.get<std::uint64_t>()));
    } else if (v.is_number_integer() && v.get<std::int64_t>() >= 0) {
      out.insert(static_cast<std::size_t>(v.get<std::int64_t>()));
    }
  }
  return out;
}

void load_combo(Chart& chart, std::string_view kind,
                const std::vector<std::vector<std::optional<double>>>& cells) {
  const plv_json::Value& bag = doc::at(chart.document, "combo");
  auto base = doc::text(doc::at(bag, "baseChartType"));
  const plv_json::Value& types = doc::at(bag, "seriesTypes");
  std::set<std::size_t> bound = bound_series(chart.document);
  const std::size_t k = chart.categories.size();

  Combo combo;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    bool line;
    if (kind == "line") {
      line = true;
    } else if (auto t = doc::text(doc::at(types, doc::index_key(i)))) {
      line = *t == "line";
    } else if (base) {
      line = *base == "line";
    } else {
      line = i == 0;
    }
    combo.is_line.push_back(line);
    combo.secondary.push_back(line && bound.count(i) > 0);
    if (line) {
      combo.line_values.push_back(cells[i]);
      chart.values[i].assign(k, 0.0);
      chart.blanks[i].assign(k, true);
    } else {
      combo.line_values.emplace_back();
    }
  }
  chart.combo = std::move(combo);
}

void load_mekko_widths(Chart& chart, std::size_t series_rows) {
  const std::size_t k = chart.categories.size();
  std::vector<double> widths;
  if (series_rows >= 2) {
    const plv_json::Value& grid = doc::at(chart.document, "seriesData");
    const plv_json::Value& row = grid.size() > 1 ? grid[1] : doc::null_value();
    if (row.is_array()) {
      for (std::size_t c = 0; c < k; ++c) {
        widths.push_back(c + 1 < row.size()
                             ? plv_pptx_engine::document::cell_number(row[c + 1]).value_or(0.0)
                             : 0.0);
      }
    }
    chart.values[0].assign(k, 0.0);
    chart.blanks[0].assign(k, true);
  }
  bool any_positive = std::any_of(widths.begin(), widths.end(), [](double w) { return w > 0; });
  if (!any_positive) widths.assign(k, 1.0);
  chart.mekko_widths = std::move(widths);
}

}  // namespace

std::optional<Chart> load_chart(const plv_json::Value& document) {
  auto kind_text = doc::text(doc::at(document, "chartType"));
  if (!kind_text) return std::nullopt;
  const std::string_view kind = *kind_text;
  const KindRow* row = kind_row(kind);
  if (!row) return std::nullopt;
  const bool horizontal = doc::text_is(doc::at(document, "orientation"), "horizontal");

  Chart chart;
  chart.canvas_width = doc::number(doc::at(document, {"canvas", "width"})).value_or(0.0);
  chart.canvas_height = doc::number(doc::at(document, {"canvas", "height"})).value_or(0.0);

  if (kind == "scatter") {
    if (horizontal) return std::nullopt;
    chart.document = document;
    chart.bar_padding = 0.3;
    chart.stacking = Stacking::Clustered;
    chart.scatter = model::Scatter::load(document);
    return chart;
  }

  const plv_json::Value& grid = doc::at(document, "seriesData");
  if (!grid.is_array() || grid.empty() || !grid[0].is_array()) return std::nullopt;

  chart.document = document;
  chart.pie = kind == "pie" || kind == "donut";
  chart.area = kind == "stackedArea" || kind == "stackedArea100";
  chart.line_like = chart.area || kind == "line";
  chart.horizontal = horizontal;
  chart.mekko = kind == "mekko";
  chart.reverse_series =
      reverses_series(kind) && doc::is_true(doc::at(document, {"bar", "reverseStackOrder"}));
  chart.stacking = row->stacking;
  if (kind == "combo") {
    chart.stacking = doc::text_is(doc::at(document, {"combo", "barLayout"}), "clustered")
                         ? Stacking::Clustered
                         : Stacking::Stacked;
  }
  chart.bar_padding = doc::number(doc::at(document, {"bar", "padding"})).value_or(0.3);

  const plv_json::Value& header = grid[0];
  const std::string_view domain_side = horizontal ? "left" : "bottom";
  std::vector<plv_json::Value> header_cells;
  if (header.size() > 1) header_cells.assign(header.begin() + 1, header.end());
  chart.categories = dates::category_labels(
      header_cells, doc::at(document, {"axes", domain_side, "labels", "dateFormat"}));
  const std::size_t k = chart.categories.size();

  // Every series row takes at least one entry per category, so a long header
  // over many short rows would multiply a small document into a huge grid.
  std::size_t grid_cells = 0;
  for (std::size_t r = 1; r < grid.size(); ++r) {
    const plv_json::Value& data_row = grid[r];
    if (!data_row.is_array()) continue;
    grid_cells += std::max(data_row.empty() ? 0 : data_row.size() - 1, k);
    if (grid_cells > kMaxGridCells) return std::nullopt;
  }

  // The cells of every series row as read; a hidden series reads as blank.
  std::vector<std::vector<std::optional<double>>> cells;
  for (std::size_t r = 1; r < grid.size(); ++r) {
    const plv_json::Value& data_row = grid[r];
    if (!data_row.is_array()) continue;
    const std::size_t series = cells.size();
    const std::size_t n = data_row.size() > 0 ? data_row.size() - 1 : 0;
    std::vector<std::optional<double>> read(n);
    if (!details::series_hidden(document, series)) {
      for (std::size_t c = 0; c < n; ++c)
        read[c] = plv_pptx_engine::document::cell_number(data_row[c + 1]);
    }
    cells.push_back(std::move(read));
  }

  // Rows shorter than the header are padded with blanks so that every reader
  // may index a series row by category.
  for (const auto& read : cells) {
    const std::size_t len = std::max(read.size(), k);
    std::vector<double> vals(len, 0.0);
    std::vector<bool> blank(len, true);
    for (std::size_t c = 0; c < read.size(); ++c) {
      if (read[c]) {
        vals[c] = *read[c];
        blank[c] = false;
      }
    }
    chart.values.push_back(std::move(vals));
    chart.blanks.push_back(std::move(blank));
  }

  if (kind == "barMekko") load_mekko_widths(chart, cells.size());
  if (kind == "combo" || kind == "line") load_combo(chart, kind, cells);
  return chart;
}

}  // namespace plv_pptx_engine::model
