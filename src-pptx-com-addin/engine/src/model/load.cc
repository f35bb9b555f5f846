/*
 * Turns a JSON chart document into a Chart, or reports why it cannot. load first settles the chart
 * kind and the size bounds, sends scatter charts off on their own path, then reads the grid into
 * values and blanks, with one row per series. Bar Mekko, combo and line charts are reshaped
 * afterwards, because that step overwrites rows already filled. bounds_problem and shape_problem
 * return messages, while load itself signals refusal only with nullopt.
 */
#include <algorithm>
#include <set>
#include <string_view>

#include "plv_pptx_engine/dates/dates.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/model/check.h"
#include "plv_pptx_engine/model/series.h"
#include "plv_pptx_engine/schema/schema.h"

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

// Null means the kind cannot be drawn, and load refuses the document. Names are compared exactly,
// case included.
const KindRow* kind_row(std::string_view kind) {
  for (const KindRow& row : kKinds) {
    if (row.name == kind) return &row;
  }
  return nullptr;
}

// For kinds outside this list load ignores "reverseStackOrder", even when the document sets it to
// true.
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
  // An array on the right side settles the matter even when it is empty; the other sides are then
  // not searched.
  if (right.is_array()) {
    list = &right;
  } else {
    for (std::string_view side : {"left", "top", "bottom"}) {
      const plv_json::Value& axis = doc::at(axes, side);
      if (doc::text_is(doc::at(axis, "id"), "secondaryRange")) {
        list = &doc::at(axis, "boundSeries");
        // The first side with the role ends the search. If its "boundSeries" is no array, the
        // result is an empty set.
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
      // Negative integers are dropped before the cast, which would otherwise turn them into huge
      // indices.
      out.insert(static_cast<std::size_t>(v.get<std::int64_t>()));
    }
  }
  return out;
}

// Splits the series into lines and bars. is_line, secondary and line_values each get one entry per
// series, so one series index fits them all. Relies on chart.values and chart.blanks already
// having a row for each row of cells.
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
      // A line chart is handled as a combo in which each series is a line. Otherwise the series'
      // own type decides, then the base type, and with neither the first series is the line and
      // the rest are bars.
      line = true;
    } else if (auto t = doc::text(doc::at(types, doc::index_key(i)))) {
      line = *t == "line";
    } else if (base) {
      line = *base == "line";
    } else {
      line = i == 0;
    }
    combo.is_line.push_back(line);
    // Only lines can use the secondary axis; a bar series listed in "boundSeries" stays on the
    // primary one.
    combo.secondary.push_back(line && bound.count(i) > 0);
    if (line) {
      combo.line_values.push_back(cells[i]);
      // The line's numbers now live in line_values, so its row here becomes blank zeros. That
      // keeps it out of sums over the bars while later series keep their indices.
      chart.values[i].assign(k, 0.0);
      chart.blanks[i].assign(k, true);
    } else {
      combo.line_values.emplace_back();
    }
  }
  chart.combo = std::move(combo);
}

// With two or more series, the first data row gives column widths instead of heights. With a
// single series there is no width row, so that series keeps its values and the columns come out
// equally wide.
void load_mekko_widths(Chart& chart, std::size_t series_rows) {
  const std::size_t k = chart.categories.size();
  std::vector<double> widths;
  if (series_rows >= 2) {
    const plv_json::Value& grid = doc::at(chart.document, "seriesData");
    const plv_json::Value& row = grid.size() > 1 ? grid[1] : doc::null_value();
    if (row.is_array()) {
      for (std::size_t c = 0; c < k; ++c) {
        // Position 0 of the row is the series name, hence c + 1. A missing or unreadable cell
        // counts as width 0.
        widths.push_back(c + 1 < row.size()
                             ? plv_pptx_engine::document::cell_number(row[c + 1]).value_or(0.0)
                             : 0.0);
      }
    }
    // The width row is blanked so that mekko_columns does not add the widths to the column heights
    // it sorts by.
    chart.values[0].assign(k, 0.0);
    chart.blanks[0].assign(k, true);
  }
  bool any_positive = std::any_of(widths.begin(), widths.end(), [](double w) { return w > 0; });
  // Without a positive width there would be no total to divide by, so each column gets the same
  // width. Negative widths beside a positive one are kept here and clamped when spans are
  // computed.
  if (!any_positive) widths.assign(k, 1.0);
  chart.mekko_widths = std::move(widths);
}

std::string a_type(std::string_view name) {
  const bool vowel =
      !name.empty() && std::string_view("aeiou").find(name.front()) != std::string_view::npos;
  return std::string(vowel ? "an " : "a ") + std::string(name);
}

// Whether the schema allows a value of type `actual` where it lists `allowed`
// (an integer is also a number).
bool type_allowed(const std::vector<std::string>& allowed, std::string_view actual) {
  // An empty list means the schema states no type, so anything passes.
  if (allowed.empty()) return true;
  for (const std::string& t : allowed) {
    if (t == actual || (t == "number" && actual == "integer")) return true;
  }
  return false;
}

// Joins the types as prose: string, number and array become "a string, a number or an array".
std::string type_list(const std::vector<std::string>& allowed) {
  std::string out;
  for (std::size_t i = 0; i < allowed.size(); ++i) {
    if (i > 0) out += i + 1 == allowed.size() ? " or " : ", ";
    out += a_type(allowed[i]);
  }
  return out;
}

// "seriesData" as the category loader needs it, or why not.
std::optional<std::string> grid_problem(const plv_json::Value& document) {
  // The checks build on each other: the first row may only be looked at once the grid is known to
  // be a non-empty array. load applies the same conditions before it reads the grid.
  const plv_json::Value* grid = doc::member(document, "seriesData");
  if (grid == nullptr) return std::string("the chart document has no \"seriesData\"");
  if (!grid->is_array()) {
    return "\"seriesData\" is " + a_type(schema::type_name(*grid)) + ", not an array of rows";
  }
  if (grid->empty()) return std::string("\"seriesData\" has no header row");
  if (!(*grid)[0].is_array()) {
    return "the header row of \"seriesData\" is " + a_type(schema::type_name((*grid)[0])) +
           ", not an array";
  }
  return std::nullopt;
}

// A text cell of the grid past the label bound, as the refusal names it.
bool long_text(const plv_json::Value& cell) {
  // The size is in bytes, so text outside ASCII reaches the bound with fewer characters. The
  // reference avoids copying each cell's text.
  return cell.is_string() && cell.get_ref<const std::string&>().size() > kMaxLabelBytes;
}

}  // namespace

// Judges size only. A document without a usable grid passes here, and its shape is left to load
// and shape_problem. Row and category counts are tested before the walk over the cells.
plv_base::Status bounds_problem(const plv_json::Value& document) {
  if (!document.is_object()) return {};
  const plv_json::Value* grid = doc::member(document, "seriesData");
  if (grid == nullptr || !grid->is_array() || grid->empty()) return {};
  const bool scatter = doc::text_is(doc::at(document, "chartType"), "scatter");
  const std::size_t rows = grid->size() - 1;
  if (scatter && rows > kMaxScatterPoints) {
    return "the chart has " + std::to_string(rows) + " points; at most " +
           std::to_string(kMaxScatterPoints) + " can be drawn";
  }
  if (!scatter && rows > kMaxSeriesRows) {
    return "the chart has " + std::to_string(rows) + " series; at most " +
           std::to_string(kMaxSeriesRows) + " can be drawn";
  }
  const plv_json::Value& header = (*grid)[0];
  // The first header cell stands above the series names and is no category, so a header of five
  // cells has four.
  const std::size_t categories = header.is_array() && !header.empty() ? header.size() - 1 : 0;
  const std::size_t max_categories =
      doc::text_is(doc::at(document, "chartType"), "line") ? kMaxLineCategories : kMaxCategories;
  if (categories > max_categories) {
    return "the chart has " + std::to_string(categories) + " categories; at most " +
           std::to_string(max_categories) + " can be drawn";
  }
  // A short row still takes one value per category, so the header counts
  // for every row.
  std::size_t values = 0;
  for (const plv_json::Value& row : *grid) {
    if (!row.is_array()) continue;
    for (const plv_json::Value& cell : row) {
      if (long_text(cell)) {
        return "a label of the chart is " +
               std::to_string(cell.get_ref<const std::string&>().size()) + " bytes long; at most " +
               std::to_string(kMaxLabelBytes) + " can be drawn";
      }
    }
    // Header cells are checked for length but not counted as values. Comparing addresses picks out
    // the header itself, not a row that merely has equal contents.
    if (&row == &header) continue;
    // With 10 categories, a row of a name and 3 numbers counts as 10, and one with 12 numbers
    // counts as 12. Scatter rows count only the cells they have.
    values += std::max(row.empty() ? 0 : row.size() - 1, scatter ? 0 : categories);
    if (values > kMaxValues) {
      return "the chart has more than " + std::to_string(kMaxValues) + " values; at most " +
             std::to_string(kMaxValues) + " can be drawn";
    }
  }
  return {};
}

// Explains in words why the grid of a known kind could not be loaded. Returns nullopt for unknown
// kinds, for scatter and for a usable grid, so nullopt does not mean that the document loads.
std::optional<std::string> shape_problem(const plv_json::Value& document) {
  if (!document.is_object()) {
    return "the chart document is " + a_type(schema::type_name(document)) + ", not an object";
  }
  auto kind = doc::text(doc::at(document, "chartType"));
  if (!kind || kind_row(*kind) == nullptr || *kind == "scatter") return std::nullopt;
  std::optional<std::string> grid = grid_problem(document);
  if (!grid) return std::nullopt;
  // The members the schema types and the document gets wrong: the reason a
  // document was refused is often one of them rather than the grid alone.
  std::string out = *grid;
  std::size_t named = 0;
  const plv_json::Value& root = schema::root();
  for (const auto& [key, value] : document.items()) {
    // The grid is already named at the start of the message, and at most four further members are
    // added to keep it short.
    if (key == "seriesData" || named == 4) continue;
    const plv_json::Value* node = schema::child(root, key);
    if (node == nullptr) continue;
    const std::vector<std::string> allowed = schema::types(*node);
    if (type_allowed(allowed, schema::type_name(value))) continue;
    out += "; \"" + std::string(key) + "\" is " + a_type(schema::type_name(value)) + ", not " +
           type_list(allowed);
    ++named;
  }
  return out;
}

namespace {

// borrow only chooses how the chart gets its document: through Document::borrowing or through a
// Document built from it. All other steps are the same for both.
std::optional<Chart> load(const plv_json::Value& document, bool borrow) {
  auto kind_text = doc::text(doc::at(document, "chartType"));
  if (!kind_text) return std::nullopt;
  const std::string_view kind = *kind_text;
  const KindRow* row = kind_row(kind);
  if (!row) return std::nullopt;
  // Runs before any cell is read or the document is handed to the chart, so an oversized one is
  // refused early.
  if (!bounds_problem(document).ok()) return std::nullopt;
  const bool horizontal = doc::text_is(doc::at(document, "orientation"), "horizontal");

  Chart chart;
  chart.canvas_width = doc::number(doc::at(document, {"canvas", "width"})).value_or(0.0);
  chart.canvas_height = doc::number(doc::at(document, {"canvas", "height"})).value_or(0.0);

  if (kind == "scatter") {
    if (horizontal) return std::nullopt;
    chart.document = borrow ? Document::borrowing(document) : Document(document);
    chart.bar_padding = 0.3;
    chart.stacking = Stacking::Clustered;
    chart.scatter = model::Scatter::load(document);
    return chart;
  }

  const plv_json::Value& grid = doc::at(document, "seriesData");
  if (!grid.is_array() || grid.empty() || !grid[0].is_array()) return std::nullopt;

  chart.document = borrow ? Document::borrowing(document) : Document(document);
  chart.pie = kind == "pie" || kind == "donut";
  chart.area = kind == "stackedArea" || kind == "stackedArea100";
  // Area charts count as line-like too, which lets centre_fractions run their points from edge to
  // edge.
  chart.line_like = chart.area || kind == "line";
  chart.horizontal = horizontal;
  chart.mekko = kind == "mekko";
  chart.reverse_series =
      reverses_series(kind) && doc::is_true(doc::at(document, {"bar", "reverseStackOrder"}));
  chart.stacking = row->stacking;
  if (kind == "combo") {
    // The table's stacking for "combo" is only a placeholder; the bar layout replaces it, and
    // anything but "clustered" stacks.
    chart.stacking = doc::text_is(doc::at(document, {"combo", "barLayout"}), "clustered")
                         ? Stacking::Clustered
                         : Stacking::Stacked;
  }
  chart.bar_padding = doc::number(doc::at(document, {"bar", "padding"})).value_or(0.3);

  const plv_json::Value& header = grid[0];
  // Categories run along the left side of a horizontal chart and along the bottom otherwise, so
  // the date format comes from that axis.
  const std::string_view domain_side = horizontal ? "left" : "bottom";
  std::vector<plv_json::Value> header_cells;
  // The size test also covers an empty header, where begin() + 1 would step past the end.
  if (header.size() > 1) header_cells.assign(header.begin() + 1, header.end());
  chart.categories = dates::category_labels(
      header_cells, doc::at(document, {"axes", domain_side, "labels", "dateFormat"}));
  const std::size_t k = chart.categories.size();

  // The cells of every series row as read; a hidden series reads as blank.
  std::vector<std::vector<std::optional<double>>> cells;
  for (std::size_t r = 1; r < grid.size(); ++r) {
    const plv_json::Value& data_row = grid[r];
    if (!data_row.is_array()) continue;
    // The index counts only the rows that are arrays, so it can lag behind r: after a null row at
    // r = 2, the row at r = 3 is series 1.
    const std::size_t series = cells.size();
    const std::size_t n = data_row.size() > 0 ? data_row.size() - 1 : 0;
    std::vector<std::optional<double>> read(n);
    // A hidden series still gets its row of empty cells; leaving it out would shift the index of
    // each later series.
    if (!details::series_hidden(document, series)) {
      for (std::size_t c = 0; c < n; ++c)
        read[c] = plv_pptx_engine::document::cell_number(data_row[c + 1]);
    }
    cells.push_back(std::move(read));
  }

  // Rows shorter than the header are padded with blanks so that every reader
  // may index a series row by category.
  for (const auto& read : cells) {
    // Rows longer than the header keep their extra cells, so a row can hold more than k values.
    const std::size_t len = std::max(read.size(), k);
    std::vector<double> vals(len, 0.0);
    // The flags tell a missing cell from a real zero, since both are stored as 0.0 in vals.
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

}  // namespace

std::optional<Chart> load_chart(const plv_json::Value& document) { return load(document, false); }

std::optional<Chart> load_chart_borrowing(const plv_json::Value& document) {
  return load(document, true);
}

}  // namespace plv_pptx_engine::model
