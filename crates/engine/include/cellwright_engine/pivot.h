#pragma once
// The pivot engine: a PivotTable record and its source data become a laid-out report grid
// (`compute`), which `refresh` writes onto the report's sheet. Everything here reads the
// workbook; only `refresh`, `clear_output` and `rebind_charts` change it, and callers run them
// inside the edit transaction so that a refusal leaves the document as it was.
//
//   read_source  -> Source (field names, rows, column kinds and formats)
//   compute      -> Output (grid of cells with style codes, data rows, chart series)
//   refresh      -> the report's cells and styles on the sheet, charts bound to it rebuilt

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "cellwright_core/range_ref.h"
#include "cellwright_core/value.h"
#include "cellwright_model/features.h"
#include "cellwright_model/workbook.h"
#include "plv_base/result.h"

namespace cellwright_engine::pivot {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_core::value::Value;
using cellwright_model::features::PivotDateGroup;
using cellwright_model::features::PivotField;
using cellwright_model::features::PivotTable;
using cellwright_model::workbook::Workbook;

// How a field groups its dates: the kind, and the fixed dates before and after which values
// fall into one item each, "<" and ">" the date (none: the groups run over the source's dates).
struct Grouping {
  PivotDateGroup kind = PivotDateGroup::None;
  std::optional<double> start, end;
  Grouping(PivotDateGroup k = PivotDateGroup::None) : kind(k) {}  // NOLINT: a kind alone
  static Grouping of(const PivotField& f) {
    Grouping g(f.date_group);
    g.start = f.group_start;
    g.end = f.group_end;
    return g;
  }
};

// An error of the engine is the sentence the user sees.
template <class T>
using Or = plv_base::Result<T, std::string>;

// Limits of work, all counts.
inline constexpr std::uint64_t kMaxSourceCells = 10000000;
inline constexpr std::size_t kMaxAxisFields = 32;
inline constexpr std::size_t kMaxValueFields = 256;
// Accumulators of the cell map (report cells times value fields and the sums calculated fields
// need), so that 256 value fields cannot multiply the cell bound into billions.
inline constexpr std::uint64_t kMaxAccumulators = 5000000;
inline constexpr std::uint64_t kMaxGridCells = 2000000;
// A report has no more lines than a sheet has rows.
inline constexpr std::uint64_t kMaxReportLines = 1048576;
inline constexpr std::size_t kMaxOutputCols = 16384;
inline constexpr std::size_t kMaxDistinctItems = 100000;

// The bounds a report is refused at, as one set: the computation and the count that may refuse
// a report before it is built read the same ones (tests give smaller ones).
struct Limits {
  std::uint64_t accumulators = kMaxAccumulators;
  std::uint64_t grid_cells = kMaxGridCells;
  std::uint64_t report_lines = kMaxReportLines;
  std::uint64_t output_cols = kMaxOutputCols;
  // Whether `compute` counts the row items before it builds; off, the build alone decides,
  // which is what the count must agree with.
  bool count_first = true;
};

inline constexpr std::string_view kTooLarge = "The PivotTable report is too large.";
inline constexpr std::string_view kNotFit = "The PivotTable report will not fit on the sheet.";
inline constexpr std::string_view kBadReference = "The reference isn't valid.";
inline constexpr std::string_view kNoSuchPivot = "There's no such PivotTable.";
inline constexpr std::string_view kOtherWorkbook =
    "The PivotTable's source is in another workbook; it keeps the values it showed.";

// ---------------------------------------------------------------------------------------
// Source and items

// The data rows of a source, one value per field each, kept in one block: a source of a
// million rows is then one allocation, not a million.
class SourceRows {
 public:
  SourceRows() = default;
  explicit SourceRows(std::size_t width) : width_(width) {}
  std::size_t size() const { return width_ == 0 ? 0 : cells_.size() / width_; }
  bool empty() const { return size() == 0; }
  std::span<const Value> operator[](std::size_t row) const {
    return {cells_.data() + row * width_, width_};
  }
  // Appends a row of exactly `width` values.
  void push_back(std::vector<Value> row) {
    for (auto& v : row) cells_.push_back(std::move(v));
  }
  std::vector<Value>& cells() { return cells_; }
  std::size_t width() const { return width_; }

 private:
  std::size_t width_ = 0;
  std::vector<Value> cells_;
};

struct Source {
  std::vector<std::string> names;
  SourceRows rows;
  std::vector<bool> numeric;
  std::vector<bool> dates;
  std::vector<std::string> formats;
  std::size_t sheet = 0;
  RangeRef range;
  std::size_t records = 0;  // the data rows, counted when the kinds or the rows are read

  // The first field whose name equals `name` with ASCII letters folded.
  std::optional<std::size_t> col(std::string_view name) const;
};

struct Item {
  std::string label;
  std::string folded;  // Unicode lower case, for ordering only
  Value value;
  bool numeric = false;
  double sort = 0;
  std::size_t order = 0;
  std::uint8_t cls = 0;  // 0 numbers and date groups, 1 text, 2 booleans, 3 errors, 4 blank
};

struct FieldItems {
  std::vector<Item> items;
  std::unordered_map<std::string, std::uint32_t> index;

  std::uint32_t intern(const Workbook& workbook, const Value& value, const Grouping& group,
                       std::string_view format, std::size_t order);
};

// (sheet index, range) of a source text; `depth` counts defined names followed.
Or<std::pair<std::size_t, RangeRef>> resolve_inner(const Workbook& workbook, std::string_view text,
                                                   std::size_t current_sheet, int depth);
// How much of a source to read: its fields alone (names and formats, with no pass over the
// data), the fields with their kinds (the numeric and date flags, from a pass over the cells
// that keeps none of them), or all of it with the rows.
enum class Reading : std::uint8_t { Fields, Kinds, Rows };
Or<Source> read_source(const Workbook& workbook, std::string_view text, std::size_t current_sheet,
                       Reading reading = Reading::Rows);

std::pair<std::string, Item> make_item(const Workbook& workbook, const Value& value,
                                       const Grouping& group, std::string_view format,
                                       std::size_t order);
std::string item_label(const Workbook& workbook, const Value& value, const Grouping& group,
                       std::string_view format);
// A hash of an item's key: two values that are one item of a field have the same hash.
std::uint64_t item_hash(const Workbook& workbook, const Value& value, const Grouping& group);
// Negative, zero or positive: the natural order of items.
int cmp_items(const Item& a, const Item& b);
std::vector<std::string> distinct_labels(const Workbook& workbook, const Source& source,
                                         std::size_t column, const Grouping& group,
                                         std::size_t limit);

// A sheet name as it stands in a reference.
std::string quote_sheet(std::string_view sheet);
// "Data!$A$1:$E$200".
std::string range_text(std::string_view sheet, const RangeRef& range);
// Absolute reference of some rows of one column, runs of consecutive rows joined; none without
// rows or past the address space.
std::optional<std::string> rows_ref(std::string_view sheet, std::uint32_t base_row,
                                    std::uint32_t base_col, std::uint32_t col_offset,
                                    const std::vector<std::uint32_t>& row_offsets);

// What the field list shows of a source: its fields with their kinds and first items in
// natural order, and its count of records (or why it cannot be read).
struct SourceSummary {
  std::vector<std::string> names;
  std::vector<bool> numeric;
  std::vector<bool> dates;
  std::vector<std::vector<std::string>> samples;
  std::size_t records = 0;
  std::optional<std::string> error;
};
inline constexpr std::size_t kSamples = 5;
SourceSummary summarize(const Workbook& workbook, std::string_view text, std::size_t current_sheet);

// The last summary of one document. A workbook snapshot never changes, so the summary is read
// again only when the document holds another snapshot or the source text or sheet differ: the
// field list a pane redraws every frame then costs a lookup instead of a read of the source.
class SummaryCache {
 public:
  const SourceSummary& get(const std::shared_ptr<const Workbook>& workbook, std::string_view text,
                           std::size_t current_sheet);

 private:
  std::weak_ptr<const Workbook> workbook_;
  std::string text_;
  std::size_t sheet_ = 0;
  std::optional<SourceSummary> summary_;
};

// ---------------------------------------------------------------------------------------
// Aggregation

struct Acc {
  std::uint64_t count = 0;
  std::uint64_t numbers = 0;
  double sum = 0;
  double product = 0;
  double min = 0;
  double max = 0;
  double mean = 0;
  double m2 = 0;
  std::optional<cellwright_core::value::CellError> error;

  void add(const Value& value);
  Value result(cellwright_model::features::PivotFunc func) const;
};

bool is_collapsed(const PivotField& field, std::string_view label);

// ---------------------------------------------------------------------------------------
// Report grid

struct OutCell {
  std::optional<std::string> format;
  Value value;
  std::uint8_t style = 0;
  std::uint8_t indent = 0;
};

// Style codes of cells and kinds of rows.
namespace code {
inline constexpr std::uint8_t kCaption = 1, kRowLabel = 2, kColHeader = 3, kValue = 4,
                              kSubtotal = 5, kGrandTotal = 6, kFilter = 7, kPlaceholder = 8;
}
namespace row_kind {
inline constexpr std::uint8_t kItem = 0, kGroup = 1, kFilter = 2, kFilterGap = 3, kHeader = 4,
                              kSubtotal = 6, kGrandTotal = 7, kPlaceholder = 8;
}

struct Grid {
  std::size_t width = 0;
  std::uint64_t max_cells = kMaxGridCells;
  std::uint64_t max_lines = kMaxReportLines;
  std::vector<std::vector<OutCell>> rows;
  std::vector<std::uint8_t> kinds;

  Or<std::size_t> push_row(std::uint8_t kind);
  void set(std::size_t row, std::size_t col, Value value, std::uint8_t style, std::uint8_t indent,
           std::optional<std::string> format);
};

struct SeriesCol {
  std::size_t col = 0;
  std::string name;
};

struct Output {
  Grid grid;
  std::vector<std::size_t> data_rows;
  std::vector<SeriesCol> series;
  bool row_labels = false;
  std::size_t label_col = 0;
  std::size_t filter_rows = 0;
  std::size_t width = 0;
};

Or<Output> compute(const Workbook& workbook, const PivotTable& pivot, std::size_t sheet,
                   const Limits& limits = {});
// The refusal that counting the record's first row field's items straight from the source's
// cells gives, before any row of the source is read or report cell made (as `compute` counts
// first); none when the count cannot tell that the report is too large. The source may be
// read with its fields alone. It refuses only a record that `compute` refuses with the same
// message.
std::optional<std::string> refuse_by_count(const Workbook& workbook, const PivotTable& pivot,
                                           const Source& source, const Limits& limits = {});

// ---------------------------------------------------------------------------------------
// Output on the sheet

struct Look {
  cellwright_model::style::Color header_fill;
  cellwright_model::style::Color header_font;
  cellwright_model::style::Color line;
  cellwright_model::style::Color filter_fill;
  friend bool operator==(const Look&, const Look&) = default;
};
Look look(std::string_view style);

// Writes the report of the sheet's PivotTable at `index`; gives the written range.
Or<RangeRef> refresh(Workbook& workbook, std::size_t sheet, std::size_t index, bool replace);
void clear_output(Workbook& workbook, std::size_t sheet, std::size_t index);

// ---------------------------------------------------------------------------------------
// PivotCharts

std::string chart_link(std::string_view sheet, std::string_view pivot);
// (sheet name, PivotTable name); none when the text is not such a link.
std::optional<std::pair<std::string, std::string>> parse_chart_link(std::string_view text);
bool links_to(std::string_view binding, std::string_view sheet, std::string_view pivot);
inline constexpr std::size_t kMaxChartRows = 10000;
std::vector<cellwright_model::features::Series> chart_series(std::string_view sheet,
                                                             std::uint32_t top, std::uint32_t left,
                                                             const Output& output);
void rebind_charts(Workbook& workbook, std::string_view sheet, std::string_view pivot,
                   std::uint32_t top, std::uint32_t left, const Output& output);
// The charts bound to the PivotTable are bound by `link` from now on: the table's binding text
// on the sheet it went to, or none when the table is going away (they become plain charts of
// the cells they show).
void relink_charts(Workbook& workbook, std::string_view sheet, std::string_view pivot,
                   const std::optional<std::string>& link);

}  // namespace cellwright_engine::pivot
