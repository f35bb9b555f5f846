/*
 * Turns a chart document's "seriesData" into a rectangle of cells and the cells back into
 * "seriesData". `from_document` and `from_cells` take layout and orientation from the document
 * through `shape_of`, then pad the rows; `read_input` makes a cell of a text and `put` stores one.
 * Cells are held as shown, so headers, protection and limits go by shown position, and
 * `series_data` undoes the transposition as its last step. Code that indexes up to `cols()` relies
 * on rows of equal length, which `make_rectangular` restores after growth.
 */
#include "plv_pptx_datasheet/grid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "plv_base/number_text.h"
#include "plv_base/utf8.h"
#include "plv_json/json.h"

namespace plv_pptx_datasheet::grid {

namespace {

// Below this a whole double is exact as a 64-bit integer and reads as one in every consumer
// of the chart document (JavaScript's safe integers end at 2^53 ≈ 9.007e15).
constexpr double kWholeLimit = 9e15;

// False for NaN and the infinities, so a cast to a 64-bit integer behind this test stays in range.
// -0.0 passes and comes out as 0.
bool is_small_whole(double x) { return std::fabs(x) < kWholeLimit && std::trunc(x) == x; }

bool is_scatter(Layout l) { return l == Layout::PointRows; }

// Orientation and layout from the document's "chartType" and "isDataTransposed".
Grid shape_of(const plv_json::Value& document) {
  Grid g;
  const plv_json::Value* type = plv_json::find(document, "chartType");
  g.layout = layout_of_chart_type(type && type->is_string() ? std::string_view(*type->if_string())
                                                            : std::string_view());
  const plv_json::Value* t = plv_json::find(document, "isDataTransposed");
  // Only a boolean false turns the transposition off; a missing value or one of another type, such
  // as the text "false", leaves the data transposed.
  const bool untransposed = t && t->is_boolean() && !t->get<bool>();
  g.transposed = !is_scatter(g.layout) && !untransposed;
  return g;
}

}  // namespace

std::string format_number(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  if (is_small_whole(x)) return std::to_string(static_cast<std::int64_t>(x));
  return plv_base::number_text::positional(x);
}

std::string Cell::display(const Cell& cell) {
  switch (cell.kind) {
    case Kind::Empty:
      return {};
    case Kind::Number:
      return format_number(cell.number);
    case Kind::Text:
      break;
  }
  return cell.text;
}

Cell Cell::from_json(const plv_json::Value& v) {
  switch (v.type()) {
    case plv_json::Type::null:
      return empty();
    case plv_json::Type::boolean:
      return of_text(v.get<bool>() ? "true" : "false");
    case plv_json::Type::number_integer:
    case plv_json::Type::number_unsigned:
    case plv_json::Type::number_float:
      return of_number(v.get<double>());
    case plv_json::Type::string:
      // null and "" both become an empty cell; on the way back the cell's role, not its origin,
      // decides between them.
      return v.if_string()->empty() ? empty() : of_text(*v.if_string());
    case plv_json::Type::array:
    case plv_json::Type::object:
      break;
  }
  return of_text(plv_json::dump(v));
}

plv_json::Value Cell::to_json(const Cell& cell, bool as_text) {
  switch (cell.kind) {
    case Kind::Empty:
      return as_text ? plv_json::Value("") : plv_json::Value(nullptr);
    case Kind::Number:
      if (as_text) return format_number(cell.number);
      if (is_small_whole(cell.number)) return static_cast<std::int64_t>(cell.number);
      if (std::isfinite(cell.number)) return cell.number;
      // JSON has no NaN or infinity, so as a value they go back as null; as a label they keep
      // their names.
      return nullptr;
    case Kind::Text:
      break;
  }
  return cell.text;
}

Layout layout_of_chart_type(std::string_view t) {
  if (t == "pie" || t == "donut") return Layout::CategoryValue;
  if (t == "scatter" || t == "bubble") return Layout::PointRows;
  if (t == "barMekko") return Layout::WidthRowThenHeightRows;
  return Layout::SeriesRows;
}

void Grid::make_rectangular() {
  if (rows.empty()) return;
  std::size_t width = 1;
  for (const auto& r : rows) width = std::max(width, r.size());
  for (auto& r : rows) r.resize(width);
}

Grid Grid::from_document(const plv_json::Value& document) {
  Grid g = shape_of(document);
  Rows read;
  if (const plv_json::Value* data = plv_json::find(document, "seriesData");
      data && data->is_array()) {
    for (const plv_json::Value& row : *data->if_array()) {
      std::vector<Cell> cells;
      // An entry that is no array still takes its place as an empty row, so the rows after it keep
      // their index.
      if (const plv_json::Array* a = row.if_array()) {
        cells.reserve(a->size());
        for (const plv_json::Value& v : *a) cells.push_back(Cell::from_json(v));
      }
      read.push_back(std::move(cells));
    }
  }
  // Entry k of data row i is shown at row k, column i: [["","A","B"],["S",1,2]] becomes the three
  // rows "" S, A 1, B 2. Short data rows leave empty cells behind.
  if (g.transposed) {
    std::size_t longest = 0;
    for (const auto& r : read) longest = std::max(longest, r.size());
    g.rows.assign(longest, std::vector<Cell>(read.size()));
    for (std::size_t i = 0; i < read.size(); ++i)
      for (std::size_t k = 0; k < read[i].size(); ++k) g.rows[k][i] = std::move(read[i][k]);
  } else {
    g.rows = std::move(read);
  }
  g.make_rectangular();
  // Missing or empty data leaves no rows, and so does a transposed [[]]; one empty cell keeps row
  // 0 present.
  if (g.rows.empty()) g.rows.push_back({Cell::empty()});
  return g;
}

// Takes the rows as already in shown orientation. Unlike `from_document`, it adds no cell when
// there are none.
Grid Grid::from_cells(const plv_json::Value& document, Rows rows) {
  Grid g = shape_of(document);
  g.rows = std::move(rows);
  g.make_rectangular();
  return g;
}

plv_json::Value Grid::series_data() const {
  // The last column holding anything.
  std::optional<std::size_t> last_col;
  for (const auto& r : rows)
    for (std::size_t c = r.size(); c-- > 0;)
      if (!r[c].is_empty()) {
        if (!last_col || c > *last_col) last_col = c;
        break;
      }
  // A grid without content gives [[]], which `from_document` reads back as a single empty cell.
  if (!last_col) return plv_json::Array{plv_json::Value(plv_json::Array{})};
  const std::size_t width = *last_col + 1;

  // Kept rows: the first always, the others when they hold anything; each cell with its role.
  struct Placed {
    // Points into `rows` or at `kEmpty`; both outlive the call, and nothing here changes `rows`.
    const Cell* cell;
    bool label;
  };
  static const Cell kEmpty;
  std::vector<std::vector<Placed>> kept;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto& row = rows[r];
    bool any = false;
    for (const Cell& c : row) any = any || !c.is_empty();
    if (r != 0 && !any) continue;
    std::vector<Placed> out;
    out.reserve(width);
    for (std::size_t c = 0; c < width; ++c) {
      // The role is fixed by shown position, before the transposition below moves the cell. Column
      // 4 of a point-rows grid is no label here, so a number read from the document stays a
      // number.
      const bool label = is_scatter(layout) ? r == 0 : (r == 0 || c == 0);
      out.push_back({c < row.size() ? &row[c] : &kEmpty, label});
    }
    kept.push_back(std::move(out));
  }

  plv_json::Array result;
  if (transposed) {
    // Every kept row has `width` cells, so the transpose is a full rectangle.
    result.reserve(width);
    for (std::size_t c = 0; c < width; ++c) {
      plv_json::Array line;
      line.reserve(kept.size());
      for (const auto& row : kept) line.push_back(Cell::to_json(*row[c].cell, row[c].label));
      result.emplace_back(std::move(line));
    }
  } else {
    result.reserve(kept.size());
    for (const auto& row : kept) {
      plv_json::Array line;
      line.reserve(row.size());
      for (const Placed& p : row) line.push_back(Cell::to_json(*p.cell, p.label));
      result.emplace_back(std::move(line));
    }
  }
  return result;
}

bool Grid::is_input_header(std::size_t row, std::size_t col) const {
  return row == 0 || col == 0 || (is_scatter(layout) && col == 4);
}

bool Grid::editable(std::size_t row, std::size_t col) const {
  return is_scatter(layout) ? row != 0 : !(row == 0 && col == 0);
}

Cell Grid::read_input(std::size_t row, std::size_t col, std::string_view text,
                      number::Culture culture) const {
  // Trimming only decides whether the text is blank; a text that is kept keeps its spaces. "2024"
  // stays text in column 0 but becomes a number at (1, 1).
  if (plv_base::utf8::trim_white_space(text).empty()) return Cell::empty();
  if (is_input_header(row, col)) return Cell::of_text(std::string(text));
  if (auto v = number::parse_number_text(text, culture)) return Cell::of_number(*v);
  return Cell::of_text(std::string(text));
}

bool Grid::put(std::size_t row, std::size_t col, Cell cell) {
  if (!editable(row, col) || row >= kMaxSide || col >= kMaxSide) return false;
  if (rows.empty()) rows.push_back({Cell::empty()});
  const std::size_t new_rows = std::max(rows.size(), row + 1);
  const std::size_t new_cols = std::max(cols(), col + 1);
  // The cell limit refuses growth only, so a larger grid from a document can still be edited
  // within its bounds. At 200 rows by 1000 columns a write into row 200 is refused, as 201 × 1000
  // exceeds kMaxCells.
  if (new_rows * new_cols > kMaxCells && (new_rows > rows.size() || new_cols > cols()))
    return false;
  if (row >= rows.size()) rows.resize(row + 1);
  // Only row 0 is widened here; `make_rectangular` then brings the other rows, new ones included,
  // to its length, so `rows[row][col]` exists.
  if (col >= cols()) rows[0].resize(col + 1);
  make_rectangular();
  Cell& at = rows[row][col];
  if (at == cell) return false;
  at = std::move(cell);
  return true;
}

void Grid::insert_row(std::size_t at) {
  // The upper bound is applied last: without rows the position is 0, and the iterator stays valid.
  const std::size_t pos = std::min(std::max<std::size_t>(at, 1), rows.size());
  rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(pos), std::vector<Cell>(cols()));
}

void Grid::insert_col(std::size_t at) {
  // The position comes from row 0 and is used in each row, so the rows must be of equal length.
  const std::size_t pos = std::min(std::max<std::size_t>(at, 1), cols());
  for (auto& r : rows) r.insert(r.begin() + static_cast<std::ptrdiff_t>(pos), Cell::empty());
}

}  // namespace plv_pptx_datasheet::grid
