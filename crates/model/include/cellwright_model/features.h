#pragma once
// Records of the features a sheet carries: row and column lines, conditional formats,
// validation rules, filters, tables, drawing objects, comments, links, pivot tables,
// protection and page setup. They are plain data; their JSON forms sit beside them in
// features_json.h.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "cellwright_core/cell_ref.h"
#include "cellwright_core/range_ref.h"
#include "cellwright_model/color.h"
#include "cellwright_model/password.h"
#include "cellwright_model/style.h"

namespace cellwright_model::features {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;

// One row or column that differs from the default.
struct LineInfo {
  std::optional<float> size;  // the line's own height or width
  bool hidden = false;
  std::uint8_t outline = 0;
  bool collapsed = false;
  std::optional<style::StyleId> style;  // style of the line's cells that are not stored
  bool custom = false;
  friend bool operator==(const LineInfo&, const LineInfo&) = default;
};

// ---------------------------------------------------------------------------------------
// Conditional formats

// Shared by conditional formats and validation rules.
enum class CfOperator : std::uint8_t {
  Between,
  NotBetween,
  Equal,
  NotEqual,
  Greater,
  Less,
  GreaterOrEqual,
  LessOrEqual
};

// A threshold of a colour scale, data bar or icon set. AutoMin and AutoMax are a data bar's
// automatic ends, which Excel gives every new bar: zero or the lowest value, whichever is
// lower, and zero or the highest, whichever is higher; they come last so that the kinds saved
// before them keep their tags.
struct CfValueKind {
  enum class Kind : std::uint8_t {
    Min,
    Max,
    Number,
    Percent,
    Percentile,
    Formula,
    AutoMin,
    AutoMax
  };
  Kind kind = Kind::Min;
  double number = 0;    // Number, Percent, Percentile
  std::string formula;  // Formula
  static CfValueKind min() { return {Kind::Min, 0, {}}; }
  static CfValueKind max() { return {Kind::Max, 0, {}}; }
  static CfValueKind auto_min() { return {Kind::AutoMin, 0, {}}; }
  static CfValueKind auto_max() { return {Kind::AutoMax, 0, {}}; }
  static CfValueKind of(Kind k, double n) { return {k, n, {}}; }
  static CfValueKind of_formula(std::string f) { return {Kind::Formula, 0, std::move(f)}; }
  friend bool operator==(const CfValueKind&, const CfValueKind&) = default;
};

// The kinds of conditional-format rule; CfRule names them.
namespace cf_rule {
struct CellIs {
  CfOperator op = CfOperator::Between;
  std::string a;
  std::optional<std::string> b;
  style::Style style;
  friend bool operator==(const CellIs&, const CellIs&) = default;
};
struct Expression {
  std::string formula;
  style::Style style;
  friend bool operator==(const Expression&, const Expression&) = default;
};
// The four text kinds share one shape; the tag tells them apart.
template <int Tag>
struct TextRule {
  std::string text;
  style::Style style;
  friend bool operator==(const TextRule&, const TextRule&) = default;
};
using ContainsText = TextRule<0>;
using NotContainsText = TextRule<1>;
using BeginsWith = TextRule<2>;
using EndsWith = TextRule<3>;
// The six kinds that carry only their style.
template <int Tag>
struct StyleOnly {
  style::Style style;
  friend bool operator==(const StyleOnly&, const StyleOnly&) = default;
};
using Blanks = StyleOnly<0>;
using NoBlanks = StyleOnly<1>;
using Errors = StyleOnly<2>;
using NoErrors = StyleOnly<3>;
using Duplicate = StyleOnly<4>;
using Unique = StyleOnly<5>;
struct Top10 {
  bool bottom = false;
  bool percent = false;
  std::uint32_t rank = 10;
  style::Style style;
  friend bool operator==(const Top10&, const Top10&) = default;
};
struct AboveAverage {
  bool below = false;
  bool equal = false;
  std::uint8_t std_dev = 0;
  style::Style style;
  friend bool operator==(const AboveAverage&, const AboveAverage&) = default;
};
struct TimePeriod {
  std::string period;
  style::Style style;
  friend bool operator==(const TimePeriod&, const TimePeriod&) = default;
};
struct ColorScale {
  std::vector<std::pair<CfValueKind, style::Color>> stops;
  friend bool operator==(const ColorScale&, const ColorScale&) = default;
};
struct DataBar {
  CfValueKind min = CfValueKind::min();
  CfValueKind max = CfValueKind::max();
  style::Color color;
  bool gradient = true;
  bool show_value = true;
  friend bool operator==(const DataBar&, const DataBar&) = default;
};
struct IconSet {
  std::string set;
  std::vector<CfValueKind> thresholds;
  bool reverse = false;
  bool show_value = true;
  // The positions in `thresholds` of the points a value must pass, not merely reach, to take
  // the next icon (">" rather than ">=" in the rule's dialog; gte="0" in a file).
  std::vector<std::uint32_t> greater;
  friend bool operator==(const IconSet&, const IconSet&) = default;
};
}  // namespace cf_rule

struct CfRule {
  using CellIs = cf_rule::CellIs;
  using Expression = cf_rule::Expression;
  template <int Tag>
  using TextRule = cf_rule::TextRule<Tag>;
  using ContainsText = cf_rule::ContainsText;
  using NotContainsText = cf_rule::NotContainsText;
  using BeginsWith = cf_rule::BeginsWith;
  using EndsWith = cf_rule::EndsWith;
  template <int Tag>
  using StyleOnly = cf_rule::StyleOnly<Tag>;
  using Blanks = cf_rule::Blanks;
  using NoBlanks = cf_rule::NoBlanks;
  using Errors = cf_rule::Errors;
  using NoErrors = cf_rule::NoErrors;
  using Duplicate = cf_rule::Duplicate;
  using Unique = cf_rule::Unique;
  using Top10 = cf_rule::Top10;
  using AboveAverage = cf_rule::AboveAverage;
  using TimePeriod = cf_rule::TimePeriod;
  using ColorScale = cf_rule::ColorScale;
  using DataBar = cf_rule::DataBar;
  using IconSet = cf_rule::IconSet;
  // Alternatives in the order of the kinds' names (CellIs .. IconSet).
  using Kind = std::variant<CellIs, Expression, ContainsText, NotContainsText, BeginsWith, EndsWith,
                            Blanks, NoBlanks, Errors, NoErrors, Duplicate, Unique, Top10,
                            AboveAverage, TimePeriod, ColorScale, DataBar, IconSet>;
  Kind kind;
  // The style of the kinds that highlight cells; null for colour scales, data bars and icons.
  const style::Style* style() const;
  friend bool operator==(const CfRule&, const CfRule&) = default;
};

struct CondFormat {
  std::vector<RangeRef> ranges;
  CfRule rule;
  std::uint32_t priority = 0;
  bool stop_if_true = false;
  friend bool operator==(const CondFormat&, const CondFormat&) = default;
};

// Icons of an icon set from the digit its name starts with: 3, 4 or 5.
std::uint32_t icon_count(std::string_view set);

// ---------------------------------------------------------------------------------------
// Data validation

enum class ValidationKind : std::uint8_t {
  Any,
  Whole,
  Decimal,
  List,
  Date,
  Time,
  TextLength,
  Custom
};
enum class ErrorStyle : std::uint8_t { Stop, Warning, Information };

struct Validation {
  std::vector<RangeRef> ranges;
  ValidationKind kind = ValidationKind::Any;
  CfOperator op = CfOperator::Between;
  std::string f1;  // as it applies to the top-left cell of the first range, without "="
  std::optional<std::string> f2;
  bool allow_blank = true;
  bool in_cell_dropdown = true;
  std::string input_title;
  std::string input_message;
  bool show_input = true;
  std::string error_title;
  std::string error_message;
  ErrorStyle error_style = ErrorStyle::Stop;
  bool show_error = true;
  friend bool operator==(const Validation&, const Validation&) = default;
};

// ---------------------------------------------------------------------------------------
// Filters and tables

// A filter condition: an operator such as ">" or "contains" and its operand.
struct FilterCondition {
  std::string op;
  std::string operand;
  friend bool operator==(const FilterCondition&, const FilterCondition&) = default;
};

// The kinds of filter criterion; FilterCriterion names them.
namespace filter_criterion {
struct Values {
  std::vector<std::string> values;
  bool blanks = false;
  friend bool operator==(const Values&, const Values&) = default;
};
struct Custom {
  FilterCondition a;
  std::optional<FilterCondition> b;
  bool and_ = false;  // stored under "and"
  friend bool operator==(const Custom&, const Custom&) = default;
};
struct Top10 {
  bool bottom = false;
  bool percent = false;
  std::uint32_t count = 0;
  friend bool operator==(const Top10&, const Top10&) = default;
};
struct AboveAverage {
  bool above = true;
  friend bool operator==(const AboveAverage&, const AboveAverage&) = default;
};
struct FillColor {
  style::Color color;
  friend bool operator==(const FillColor&, const FillColor&) = default;
};
struct FontColor {
  style::Color color;
  friend bool operator==(const FontColor&, const FontColor&) = default;
};
struct Icon {
  std::string set;
  std::optional<std::uint32_t> id;
  friend bool operator==(const Icon&, const Icon&) = default;
};
}  // namespace filter_criterion

struct FilterCriterion {
  using Values = filter_criterion::Values;
  using Custom = filter_criterion::Custom;
  using Top10 = filter_criterion::Top10;
  using AboveAverage = filter_criterion::AboveAverage;
  using FillColor = filter_criterion::FillColor;
  using FontColor = filter_criterion::FontColor;
  using Icon = filter_criterion::Icon;
  std::variant<Values, Custom, Top10, AboveAverage, FillColor, FontColor, Icon> kind;
  friend bool operator==(const FilterCriterion&, const FilterCriterion&) = default;
};

// Criteria keyed by the column offset inside the filtered range (0 is its first column).
using Criteria = std::vector<std::pair<std::uint32_t, FilterCriterion>>;

struct AutoFilter {
  RangeRef range;  // the first row is the header row
  Criteria criteria;
  friend bool operator==(const AutoFilter&, const AutoFilter&) = default;
};

enum class TotalsFn : std::uint8_t {
  None,
  Average,
  Count,
  CountNums,
  Max,
  Min,
  Sum,
  StdDev,
  Var,
  Custom
};

struct XmlColumnPr {
  std::uint32_t map_id = 0;
  std::string xpath;
  std::string data_type;
  bool denormalized = false;
  friend bool operator==(const XmlColumnPr&, const XmlColumnPr&) = default;
};

struct TableColumn {
  TableColumn() = default;
  // A column known by its name alone.
  TableColumn(std::string column_name) : name(std::move(column_name)) {}
  TableColumn(const char* column_name) : name(column_name) {}

  std::string name;
  TotalsFn totals = TotalsFn::None;
  std::optional<std::string> totals_label;
  std::optional<std::string> formula;
  std::optional<std::string> unique_name;
  std::optional<XmlColumnPr> xml;
  friend bool operator==(const TableColumn&, const TableColumn&) = default;
};

struct Table {
  std::uint32_t id = 0;
  std::string name;
  RangeRef range;  // header and totals rows included
  bool header_row = false;
  bool totals_row = false;
  std::vector<TableColumn> columns;  // left to right
  std::string style;
  bool banded_rows = false;
  bool banded_cols = false;
  bool first_col = false;
  bool last_col = false;
  bool filter_button = false;
  Criteria filter;  // empty when the table is not filtered
  std::optional<std::string> table_type;
  std::optional<std::uint32_t> connection_id;
  // Position of the column of that name (ASCII case folded); none when absent.
  std::optional<std::size_t> column_index(std::string_view column) const;
  friend bool operator==(const Table&, const Table&) = default;
};

// ---------------------------------------------------------------------------------------
// Drawing objects

enum class AnchorMode : std::uint8_t { MoveAndSize, MoveOnly, Absolute };

// Where an object sits: the cell under its top-left corner, the offset into that cell and the
// object's size, in the sheet's unit.
struct Anchor {
  CellRef cell;
  float dx = 0;
  float dy = 0;
  float width = 0;
  float height = 0;
  AnchorMode mode = AnchorMode::MoveAndSize;
  friend bool operator==(const Anchor&, const Anchor&) = default;
};

enum class ShapeKind : std::uint8_t {
  Rectangle,
  RoundedRectangle,
  Ellipse,
  Triangle,
  Line,
  Arrow,
  TextBox,
  Icon,
  Ink
};
enum class ShapeTextAlign : std::uint8_t { Left, Center, Right };
enum class ShapeTextAnchor : std::uint8_t { Top, Middle, Bottom };

// Text and outline options; none leaves the choice to the renderer.
struct ShapeFormat {
  bool no_line = false;
  std::optional<float> font_size;
  bool bold = false;
  bool italic = false;
  std::optional<std::string> font;
  std::optional<style::Color> text_color;
  std::optional<std::pair<style::Color, float>> text_outline;  // colour and width
  std::optional<ShapeTextAlign> align;
  std::optional<ShapeTextAnchor> anchor;
  bool rtl = false;
  friend bool operator==(const ShapeFormat&, const ShapeFormat&) = default;
};

struct Shape {
  std::uint32_t id = 0;
  ShapeKind kind = ShapeKind::Rectangle;
  Anchor anchor;
  style::Color fill;
  style::Color line;
  // Icons keep their icon name here; ink strokes their points ("x,y;x,y" with one decimal),
  // and their width as the red byte of `fill`.
  std::string text;
  ShapeFormat format;
  friend bool operator==(const Shape&, const Shape&) = default;
};

// A picture file's bytes, shared by every copy of the picture (a sheet copy copies its
// pictures, and a picture may be hundreds of megabytes); compared by content.
class PictureBytes {
 public:
  PictureBytes() = default;
  PictureBytes(std::vector<std::uint8_t> bytes)  // NOLINT: bytes read as a picture file
      : bytes_(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))) {}
  PictureBytes(std::initializer_list<std::uint8_t> bytes)
      : PictureBytes(std::vector<std::uint8_t>(bytes)) {}
  PictureBytes(std::shared_ptr<const std::vector<std::uint8_t>> bytes) : bytes_(std::move(bytes)) {}

  const std::vector<std::uint8_t>& get() const { return bytes_ ? *bytes_ : empty_bytes(); }
  operator const std::vector<std::uint8_t>&() const { return get(); }  // NOLINT
  bool empty() const { return get().empty(); }
  std::size_t size() const { return get().size(); }
  const std::uint8_t* data() const { return get().data(); }
  auto begin() const { return get().begin(); }
  auto end() const { return get().end(); }
  std::uint8_t operator[](std::size_t i) const { return get()[i]; }
  // Whether both hold the very same bytes object (copies of one picture).
  bool shares(const PictureBytes& other) const { return bytes_ && bytes_ == other.bytes_; }
  // The shared bytes object itself (none when empty): what caches of the decoded picture key on.
  const std::shared_ptr<const std::vector<std::uint8_t>>& shared() const { return bytes_; }

  friend bool operator==(const PictureBytes& a, const PictureBytes& b) {
    return a.bytes_ == b.bytes_ || a.get() == b.get();
  }

 private:
  static const std::vector<std::uint8_t>& empty_bytes();
  std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
};

struct Image {
  std::uint32_t id = 0;
  Anchor anchor;
  PictureBytes data;  // the picture file
  std::string mime;
  std::string alt;
  friend bool operator==(const Image&, const Image&) = default;
};

enum class ChartKind : std::uint8_t {
  ColumnClustered,
  ColumnStacked,
  ColumnStacked100,
  BarClustered,
  BarStacked,
  BarStacked100,
  Line,
  LineMarkers,
  LineStacked,
  Pie,
  Doughnut,
  Area,
  AreaStacked,
  Scatter,
  ScatterLines,
  Bubble,
  Radar,
  Histogram,
  Waterfall,
  Funnel,
  Treemap,
  Sunburst,
  BoxWhisker,
  Stock,
  Combo
};
enum class LegendPos : std::uint8_t { None, Bottom, Top, Left, Right };
// Where an axis's labels stand: beside the axis line wherever it crosses the other axis, at
// the low or high end of the other axis, or nowhere.
enum class TickLabels : std::uint8_t { NextTo, Low, High, None };
// How categories are laid along their axis: as dates by their distance in time when they are
// dates (Auto) or always (Date), or one slot each in order (Text).
enum class CategoryAxis : std::uint8_t { Auto, Text, Date };
// The step of a date axis; Auto picks it from the dates.
enum class DateUnit : std::uint8_t { Auto, Days, Months, Years };
// Where data labels stand against their points: amid them, inside their end or their base,
// past their end (bars), or left of, right of, above or below them (points).
enum class LabelPlace : std::uint8_t {
  Center,
  InsideEnd,
  InsideBase,
  OutsideEnd,
  Left,
  Right,
  Above,
  Below
};
// Whether labels of a kind can stand at a place: clustered bars at any of the four places of
// bars, stacked ones inside or amid them, lines, scatter points and bubbles at the five places
// of points; other kinds draw their labels where they always do.
bool label_place_fits(ChartKind kind, LabelPlace place);
// Where labels of a kind stand unless the chart places them: past a clustered bar's end, amid
// stacked bars, above points; none for the kinds whose labels take no place.
std::optional<LabelPlace> usual_label_place(ChartKind kind);
enum class LineDash : std::uint8_t {
  Solid,
  Dot,
  Dash,
  LgDash,
  DashDot,
  LgDashDot,
  LgDashDotDot,
  SysDash,
  SysDot,
  SysDashDot,
  SysDashDotDot
};

struct TrendlineKind {
  enum class Type : std::uint8_t {
    Linear,
    Exponential,
    Logarithmic,
    Polynomial,
    Power,
    MovingAverage
  };
  Type type = Type::Linear;
  std::uint8_t order = 2;    // Polynomial
  std::uint32_t period = 2;  // MovingAverage
  static TrendlineKind of(Type t) { return {t, 2, 2}; }
  static TrendlineKind polynomial(std::uint8_t order) { return {Type::Polynomial, order, 2}; }
  static TrendlineKind moving_average(std::uint32_t period) {
    return {Type::MovingAverage, 2, period};
  }
  // Only the parameter of the kind's own type takes part.
  friend bool operator==(const TrendlineKind& a, const TrendlineKind& b) {
    if (a.type != b.type) return false;
    if (a.type == Type::Polynomial) return a.order == b.order;
    if (a.type == Type::MovingAverage) return a.period == b.period;
    return true;
  }
};

struct Trendline {
  TrendlineKind kind;
  std::optional<std::string> name;
  double forward = 0;
  double backward = 0;
  std::optional<double> intercept;
  bool display_equation = false;
  bool display_r_squared = false;
  std::optional<style::Color> color;
  std::optional<float> width;
  std::optional<LineDash> dash;
  friend bool operator==(const Trendline&, const Trendline&) = default;
};

// A series' own point marker, as a file gave it. Not part of the JSON format.
struct SeriesMarker {
  std::string symbol;  // "circle", "square", ..., "none"; empty: the reader's choice
  std::optional<std::uint8_t> size;
  std::optional<style::Color> fill;
  std::optional<style::Color> line;
  friend bool operator==(const SeriesMarker&, const SeriesMarker&) = default;
};

struct Series {
  std::optional<std::string> name;  // literal text or a reference text
  std::optional<std::string> categories;
  std::string values;
  std::optional<std::string> bubble_sizes;
  std::optional<style::Color> color;
  bool secondary = false;
  std::optional<ChartKind> kind;  // the series' own kind in a combined chart
  bool smooth = false;
  std::vector<Trendline> trendlines;
  // Categories a file gave as numbers: the format code of their cache (none: categories are
  // text). Numbers such as years or dates stay numbers on the next save. Not part of the
  // JSON format.
  std::optional<std::string> category_format;
  std::optional<SeriesMarker> marker;  // none: the chart kind's markers
  friend bool operator==(const Series&, const Series&) = default;
};

struct Chart {
  std::uint32_t id = 0;
  ChartKind kind = ChartKind::ColumnClustered;
  Anchor anchor;
  std::optional<std::string> title;
  std::vector<Series> series;
  LegendPos legend = LegendPos::Right;
  bool data_labels = false;
  bool gridlines = true;
  std::uint32_t style = 2;
  std::optional<std::string> x_title;
  std::optional<std::string> y_title;
  std::optional<std::string> source;  // sheet-qualified A1 range text
  bool by_rows = false;
  std::optional<std::string> pivot;  // "Sheet!PivotTable" binding of a pivot chart
  // The category axis as a file gave it (for the labels, a scatter chart's x axis); a chart
  // made here has Excel's defaults. Not part of the JSON format.
  TickLabels category_labels = TickLabels::NextTo;
  CategoryAxis category_axis = CategoryAxis::Auto;
  DateUnit date_unit = DateUnit::Auto;
  // A date axis's label step as a file gave it: so many units of its own (the axis's unit
  // when Auto); none picks a step that fits the labels.
  std::optional<double> date_major;
  DateUnit date_major_unit = DateUnit::Auto;
  // Where the data labels stand as a file gave it, for the series of a kind it fits; none (and
  // any other kind) where the kind draws them: past a clustered bar's end, amid stacked bars,
  // above points. Not part of the JSON format.
  std::optional<LabelPlace> label_place;
  // The value axis crosses the categories on their tick marks, so that the first and the last
  // category stand at the plot's edges rather than amid slots of their own. Not part of the JSON
  // format.
  bool categories_on_ticks = false;
  friend bool operator==(const Chart&, const Chart&) = default;
};

enum class SparklineKind : std::uint8_t { Line, Column, WinLoss };

// The group a sparkline was read in, with the options the record does not hold (points
// marked, axes, line weight, every colour), kept as the file gave them so that a save writes
// the group back whole. `attrs` is the group's attribute text (each attribute preceded by a
// space) and `elements` its colour elements, both ready to write; `date_range` is the
// sheet-qualified range of its date axis (empty when it has none), a text apart so that it
// follows rows, columns and sheet names as the sparklines' own ranges do; `kind`, `color` and
// `markers` are what its sparklines were read with. Not part of the JSON format.
struct SparklineGroup {
  std::string attrs;
  std::string elements;
  std::string date_range;
  SparklineKind kind = SparklineKind::Line;
  style::Color color;
  bool markers = false;
  // The group sets something a sparkline record cannot hold and a group made here does not
  // have: points marked, an axis, empty cells not shown as gaps, a line weight, a date axis,
  // right to left, hidden data shown, axis bounds other than each sparkline's own, or markers
  // in a colour other than the series'. A JSON workbook loses it.
  bool own_settings = false;
  friend bool operator==(const SparklineGroup&, const SparklineGroup&) = default;
};

struct Sparkline {
  CellRef cell;
  std::string source;
  SparklineKind kind = SparklineKind::Line;
  style::Color color;
  bool markers = false;
  // Shared by the sparklines of one group as read; none for a sparkline made here. Kept
  // package content, like a sheet's kept parts: it takes no part in comparing records.
  std::shared_ptr<const SparklineGroup> group;
  friend bool operator==(const Sparkline& a, const Sparkline& b) {
    return a.cell == b.cell && a.source == b.source && a.kind == b.kind && a.color == b.color &&
           a.markers == b.markers;
  }
};

struct Slicer {
  std::uint32_t id = 0;
  std::string table;
  std::string column;
  std::string caption;
  Anchor anchor;
  std::optional<std::vector<std::string>> selected;  // none: no filter on the column
  std::uint32_t columns = 1;
  friend bool operator==(const Slicer&, const Slicer&) = default;
};

// ---------------------------------------------------------------------------------------
// Pivot tables

enum class PivotFunc : std::uint8_t {
  Sum,
  Count,
  Average,
  Max,
  Min,
  Product,
  CountNumbers,
  StdDev,
  StdDevP,
  Var,
  VarP
};
enum class PivotSort : std::uint8_t { Asc, Desc, None };
enum class PivotLayout : std::uint8_t { Compact, Outline, Tabular };
enum class PivotShowAs : std::uint8_t {
  Normal,
  PercentOfGrandTotal,
  PercentOfColumnTotal,
  PercentOfRowTotal,
  RunningTotal,
  Rank
};
enum class PivotDateGroup : std::uint8_t { None, Years, Quarters, Months, Days };

struct PivotField {
  std::string source_col;
  PivotSort sort = PivotSort::Asc;
  PivotDateGroup date_group = PivotDateGroup::None;
  std::vector<std::string> collapsed_items;
  // Fixed ends of a date grouping, as date serials: earlier dates are one item before the
  // groups and later ones one item after them. None: the groups run from the source's first
  // date to its last.
  std::optional<double> group_start;
  std::optional<double> group_end;
  friend bool operator==(const PivotField&, const PivotField&) = default;
};

struct PivotValue {
  std::string source_col;
  PivotFunc func = PivotFunc::Sum;
  std::string name;
  PivotShowAs show_as = PivotShowAs::Normal;
  std::optional<std::string> number_format;
  friend bool operator==(const PivotValue&, const PivotValue&) = default;
};

struct PivotFilter {
  std::string source_col;
  std::optional<std::vector<std::string>> selected;  // none passes every item
  friend bool operator==(const PivotFilter&, const PivotFilter&) = default;
};

struct PivotCalcField {
  std::string name;
  std::string formula;
  friend bool operator==(const PivotCalcField&, const PivotCalcField&) = default;
};

// One field's form as a file gave it.
struct PivotFieldForm {
  std::string source_col;  // the name of the cache field
  bool compact = true;
  bool outline = true;
  bool subtotals = true;
  bool subtotals_top = true;
  bool blank_row = false;              // an empty row after each item
  std::optional<std::string> caption;  // the name the report shows for the field
  bool repeat_labels = false;          // each item's label on every row it spans
  // Items with no data in the source are listed too (an item the file lists that the source
  // no longer has stays in the report, empty).
  bool show_all = false;
  friend bool operator==(const PivotFieldForm&, const PivotFieldForm&) = default;
};

// How a file laid a table out beyond what the record holds: the form flags of the table and of
// each field, its captions and where its values stand. An application that lays the table out
// anew from its file reads them, so a save writes them back while the table keeps the `layout`
// and `subtotals` it was read with; a table made here has none.
struct PivotForm {
  PivotLayout layout = PivotLayout::Compact;  // the record's, when it was read
  bool subtotals = true;                      // likewise
  bool subtotals_top = true;                  // likewise
  bool compact = true;
  bool compact_data = true;
  bool outline = false;
  bool outline_data = false;
  std::optional<std::string> data_caption;
  std::optional<std::string> grand_total_caption;
  std::optional<std::string> row_header_caption;
  std::optional<std::string> col_header_caption;
  // What the report shows in a cell whose value is an error (when `show_error`) and in an
  // empty one (when `show_missing`).
  std::optional<std::string> error_caption;
  bool show_error = false;
  std::optional<std::string> missing_caption;
  bool show_missing = true;
  // The outer row labels merged and centred over the rows they span; the expand and collapse
  // buttons shown, and detail drilled into.
  bool merge_labels = false;
  bool show_drill = true;
  bool enable_drill = true;
  // Where the values stand among the column fields (`values_position` holds it on rows).
  std::optional<std::uint64_t> data_position;
  std::vector<PivotFieldForm> fields;
  // Which parts of the report its style marks: the row and column headers, banded rows and
  // columns, and the last column.
  bool style_row_headers = true;
  bool style_col_headers = true;
  bool style_row_stripes = false;
  bool style_col_stripes = false;
  bool style_last_column = true;
  // The options the file set that the fields above do not hold, as attribute names and values:
  // the report's (the column widths fitted on update, the indent of compact rows, print
  // titles, tips, the classic layout, its PivotChart's format, its tag and the like), each
  // field's by the name of its cache field (page breaks after its items, new items hidden,
  // filter buttons, where it may be dragged, a top or bottom items filter, a built-in format
  // of its items), its Excel 2010 and 2016 extensions' (the values row hidden, the alternative
  // text, the subtotals of fields added later) and its cache's (the items kept of a source that
  // lost them, refresh allowed, queries in the background). A table written anew gives them
  // back.
  using Options = std::vector<std::pair<std::string, std::string>>;
  Options options;
  std::vector<std::pair<std::string, Options>> field_options;
  Options x14_options;
  Options x16_options;
  Options cache_options;
  // The number formats of the file's own for fields' items, by field name and format code:
  // the save gives each code the id of the package it writes.
  std::vector<std::pair<std::string, std::string>> field_formats;
  friend bool operator==(const PivotForm&, const PivotForm&) = default;
};

// The parts of a file a table was read from (pivot_kept.h).
struct PivotKept;
// A table's hold on them. They are no part of the record's value: records equal in every field
// are equal whatever they were read from.
struct PivotKeptRef {
  std::shared_ptr<const PivotKept> parts;
  PivotKeptRef() = default;
  PivotKeptRef(std::shared_ptr<const PivotKept> p) : parts(std::move(p)) {}  // NOLINT: a hold
  explicit operator bool() const { return parts != nullptr; }
  const PivotKept* operator->() const { return parts.get(); }
  const PivotKept& operator*() const { return *parts; }
  void reset() { parts.reset(); }
  friend bool operator==(const PivotKeptRef&, const PivotKeptRef&) { return true; }
};

// The default value is the record a new PivotTable starts from.
struct PivotTable {
  std::uint32_t id = 0;
  std::string name = "PivotTable1";
  std::string source;
  CellRef anchor;
  std::vector<PivotField> rows;
  std::vector<PivotField> columns;
  std::vector<PivotValue> values;
  std::vector<PivotFilter> filters;
  PivotLayout layout = PivotLayout::Compact;
  bool grand_totals_rows = true;
  bool grand_totals_cols = true;
  bool subtotals = true;
  bool subtotals_top = true;
  std::string style = "PivotStyleLight16";
  bool show_headers = true;
  std::optional<RangeRef> last_range;
  std::vector<PivotCalcField> calculated_fields;
  bool values_on_rows = false;
  std::optional<std::uint64_t> values_position;
  std::optional<PivotForm> form;
  // The table's parts as read, written back in their place while the record is the one read
  // with them; shared by copies and not part of the JSON format.
  PivotKeptRef kept;
  friend bool operator==(const PivotTable&, const PivotTable&) = default;
};

// ---------------------------------------------------------------------------------------
// Comments and links

struct Comment {
  std::string author;
  std::string text;
  std::vector<std::pair<std::string, std::string>> replies;  // author, text
  bool threaded = false;
  bool resolved = false;
  bool visible = false;
  std::vector<std::string> dates;  // ISO 8601, first entry then each reply; may be shorter
  friend bool operator==(const Comment&, const Comment&) = default;
};

struct Hyperlink {
  std::string target;
  std::optional<std::string> tooltip;
  bool external = false;
  // The link's own text in a package file, as read or typed; without one a save writes the
  // target there. Given here, so that a link built from its first three fields is complete.
  std::optional<std::string> display = std::nullopt;
  friend bool operator==(const Hyperlink&, const Hyperlink&) = default;
};

// ---------------------------------------------------------------------------------------
// Protection

// Each flag allows the action on the protected sheet.
struct SheetProtection {
  std::optional<password::PasswordHash> password;
  std::optional<std::uint64_t> password_hash;  // older 64-bit check value, kept as read
  bool select_locked = true;
  bool select_unlocked = true;
  bool format_cells = false;
  bool format_columns = false;
  bool format_rows = false;
  bool insert_columns = false;
  bool insert_rows = false;
  bool delete_columns = false;
  bool delete_rows = false;
  bool sort = false;
  bool autofilter = false;
  friend bool operator==(const SheetProtection&, const SheetProtection&) = default;
};

struct EditRange {
  std::string title;
  std::vector<RangeRef> ranges;
  std::optional<password::PasswordHash> password;  // none: editable without a password
  std::optional<std::string> security_descriptor;
  // One of the ranges holds the cell (0-based, bounds included).
  bool contains(std::uint32_t row, std::uint32_t col) const;
  friend bool operator==(const EditRange&, const EditRange&) = default;
};

// ---------------------------------------------------------------------------------------
// Page setup

enum class Orientation : std::uint8_t { Portrait, Landscape };
// How a cell holding an error prints: as shown on screen, blank, "--" or "#N/A".
enum class PrintErrors : std::uint8_t { Displayed, Blank, Dash, NA };
// Where the sheet's notes print: not at all, as shown on the sheet, or listed after the sheet.
enum class PrintComments : std::uint8_t { None, AsDisplayed, AtEnd };

// Inches.
struct Margins {
  float left = 0.7f;
  float right = 0.7f;
  float top = 0.75f;
  float bottom = 0.75f;
  float header = 0.3f;
  float footer = 0.3f;
  friend bool operator==(const Margins&, const Margins&) = default;
};

// The default value is the page setup a new sheet starts with.
struct PrintSettings {
  Orientation orientation = Orientation::Portrait;
  std::string paper = "Letter";
  Margins margins;
  std::optional<RangeRef> print_area;
  // A print area of several ranges: the ranges after `print_area`, in order. Each prints on
  // pages of its own after the one before it. Empty without a print area.
  std::vector<RangeRef> more_print_areas;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> title_rows;  // first and last row
  std::optional<std::pair<std::uint32_t, std::uint32_t>> title_cols;  // first and last column
  std::uint16_t scale = 100;
  std::optional<std::pair<std::uint16_t, std::uint16_t>> fit_to;  // pages wide, tall; 0 = auto
  bool gridlines = false;
  bool headings = false;
  bool center_h = false;
  bool center_v = false;
  std::string header;
  std::string footer;
  std::vector<std::uint32_t> row_breaks;
  std::vector<std::uint32_t> col_breaks;
  bool different_first = false;
  bool different_odd_even = false;
  std::string first_header;
  std::string first_footer;
  std::string even_header;
  std::string even_footer;
  bool hf_scale_with_doc = true;
  bool hf_align_with_margins = true;
  bool over_then_down = false;                    // pages run across first, then down
  std::optional<std::int16_t> first_page_number;  // none: pages are numbered from 1
  bool black_and_white = false;
  bool draft = false;
  PrintErrors errors = PrintErrors::Displayed;
  PrintComments comments = PrintComments::None;
  // The file's paper size code when it names a paper with no name here (A6, an envelope):
  // the sheet prints on `paper` and a save writes the code back. Cleared when a paper is
  // chosen.
  std::optional<std::uint16_t> paper_code;
  // The printer's settings as the file held them, written back as read.
  std::optional<std::uint32_t> copies;
  std::optional<std::uint32_t> horizontal_dpi;
  std::optional<std::uint32_t> vertical_dpi;
  // Whether the file said the gridline setting was chosen (gridLinesSet), written back as read.
  std::optional<bool> gridlines_set;
  friend bool operator==(const PrintSettings&, const PrintSettings&) = default;
};

// Which pages a header or footer text is for.
enum class HfPage : std::uint8_t { Odd, Even, First };
// "odd" and "all" give Odd, "even" Even, "first" First (exact case); none otherwise.
std::optional<HfPage> parse_hf_page(std::string_view text);

}  // namespace cellwright_model::features
