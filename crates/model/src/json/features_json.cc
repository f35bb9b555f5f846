/*
 * Gives the model's feature records their JSON form. A fields() template names the keys of one
 * record and ties them to its members, and the same list drives both reading and writing, so the
 * two directions cannot drift apart. The name tables at the top supply the strings for
 * enumerations and for the tags of variants. CW_JSON_RECORD then turns a field list into the
 * read() and write() pair that callers use. Comments and hyperlinks are also stored by cell, as
 * objects keyed by A1 references, and the map functions at the end handle those on top of the
 * record functions.
 */
#include "cellwright_model/features_json.h"

#include "cellwright_model/style_json.h"
#include "common.h"

namespace cellwright_model::password {

using namespace cellwright_model::json_common;

namespace {
// These strings are the tags in the JSON, so renaming one changes the stored form of a password
// hash.
constexpr std::array<std::string_view, 2> kForms = {"Legacy", "Iterated"};
}

// The value has no key of its own: it stands directly under the "Legacy" tag, where Iterated has
// an object with four keys.
template <class V>
void fields(V& v, Legacy& l) {
  v(payload, l.value);
}

// Spin counts are taken as stored; nothing is hashed while reading.
template <class V>
void fields(V& v, Iterated& it) {
  v("algorithm", it.algorithm);
  v("hash", it.hash);
  v("salt", it.salt);
  v("spin_count", it.spin_count);
}

// The tag says which of the two forms follows, and that form's field list above takes over from
// there.
template <class V>
void fields(V& v, PasswordHash& h) {
  v.choice(kForms, h.form);
}

// Only the outer record gets a reader and a writer; Legacy and Iterated are reached through its
// form.
CW_JSON_RECORD(PasswordHash)

}  // namespace cellwright_model::password

namespace cellwright_model::features {

using namespace cellwright_model::json_common;

namespace {

// Shared by the CellIs rule and by data validation, so a changed spelling alters the JSON of both.
constexpr std::array<std::string_view, 8> kOperators = {"Between",        "NotBetween", "Equal",
                                                        "NotEqual",       "Greater",    "Less",
                                                        "GreaterOrEqual", "LessOrEqual"};
// Number, Percent, Percentile and Formula come with an operand, as the when() calls for
// CfValueKind show. The other four are bare names.
constexpr std::array<std::string_view, 8> kValueKinds = {
    "Min", "Max", "Number", "Percent", "Percentile", "Formula", "AutoMin", "AutoMax"};
// Several rule kinds have identical payloads, the text rules among them, so the tag is what tells
// them apart when a rule is read.
constexpr std::array<std::string_view, 18> kRuleTags = {
    "CellIs", "Expression",   "ContainsText", "NotContainsText", "BeginsWith", "EndsWith",
    "Blanks", "NoBlanks",     "Errors",       "NoErrors",        "Duplicate",  "Unique",
    "Top10",  "AboveAverage", "TimePeriod",   "ColorScale",      "DataBar",    "IconSet"};
// name(ValidationKind) uses the enumerator's value as an index into this table, so the strings
// must stand in the order of the enumerators. The same holds for kErrorStyles, kShapeKinds,
// kLegend and kTrendKinds, which are indexed in the same way further down.
constexpr std::array<std::string_view, 8> kValidationKinds = {
    "Any", "Whole", "Decimal", "List", "Date", "Time", "TextLength", "Custom"};
constexpr std::array<std::string_view, 3> kErrorStyles = {"Stop", "Warning", "Information"};
// The tags stand in the same order as the structs in filter_criterion below. Top10 and
// AboveAverage are also rule tags, but their payloads there have other keys.
constexpr std::array<std::string_view, 7> kCriteria = {
    "Values", "Custom", "Top10", "AboveAverage", "FillColor", "FontColor", "Icon"};
// The spellings are those of table totals and differ from the pivot functions in places:
// "CountNums" here is "CountNumbers" in kPivotFuncs. The two tables cannot stand in for each
// other.
constexpr std::array<std::string_view, 10> kTotals = {
    "None", "Average", "Count", "CountNums", "Max", "Min", "Sum", "StdDev", "Var", "Custom"};
constexpr std::array<std::string_view, 3> kAnchorModes = {"MoveAndSize", "MoveOnly", "Absolute"};
constexpr std::array<std::string_view, 9> kShapeKinds = {
    "Rectangle", "RoundedRectangle", "Ellipse", "Triangle", "Line",
    "Arrow",     "TextBox",          "Icon",    "Ink"};
constexpr std::array<std::string_view, 3> kTextAligns = {"Left", "Center", "Right"};
constexpr std::array<std::string_view, 3> kTextAnchors = {"Top", "Middle", "Bottom"};
// Used for a chart's own kind, for the kind of a single series and by name(). Position matters:
// the enumerator with value 9 is named "Pie", so a string inserted in the middle without a
// matching enumerator would misname the kinds after it.
constexpr std::array<std::string_view, 25> kChartKinds = {
    "ColumnClustered", "ColumnStacked", "ColumnStacked100", "BarClustered", "BarStacked",
    "BarStacked100",   "Line",          "LineMarkers",      "LineStacked",  "Pie",
    "Doughnut",        "Area",          "AreaStacked",      "Scatter",      "ScatterLines",
    "Bubble",          "Radar",         "Histogram",        "Waterfall",    "Funnel",
    "Treemap",         "Sunburst",      "BoxWhisker",       "Stock",        "Combo"};
constexpr std::array<std::string_view, 5> kLegend = {"None", "Bottom", "Top", "Left", "Right"};
constexpr std::array<std::string_view, 11> kDashes = {
    "Solid",        "Dot",     "Dash",   "LgDash",     "DashDot",      "LgDashDot",
    "LgDashDotDot", "SysDash", "SysDot", "SysDashDot", "SysDashDotDot"};
constexpr std::array<std::string_view, 6> kTrendKinds = {
    "Linear", "Exponential", "Logarithmic", "Polynomial", "Power", "MovingAverage"};
constexpr std::array<std::string_view, 3> kSparkKinds = {"Line", "Column", "WinLoss"};
constexpr std::array<std::string_view, 11> kPivotFuncs = {
    "Sum",          "Count",  "Average", "Max", "Min", "Product",
    "CountNumbers", "StdDev", "StdDevP", "Var", "VarP"};
constexpr std::array<std::string_view, 3> kPivotSorts = {"Asc", "Desc", "None"};
constexpr std::array<std::string_view, 3> kPivotLayouts = {"Compact", "Outline", "Tabular"};
constexpr std::array<std::string_view, 6> kShowAs = {
    "Normal", "PercentOfGrandTotal", "PercentOfColumnTotal", "PercentOfRowTotal", "RunningTotal",
    "Rank"};
constexpr std::array<std::string_view, 5> kDateGroups = {"None", "Years", "Quarters", "Months",
                                                         "Days"};
constexpr std::array<std::string_view, 2> kOrientations = {"Portrait", "Landscape"};
constexpr std::array<std::string_view, 4> kPrintErrors = {"Displayed", "Blank", "Dash", "NA"};
constexpr std::array<std::string_view, 3> kPrintComments = {"None", "AsDisplayed", "AtEnd"};

// A filter condition as the tuple [op, operand].
struct OpOperand {
  // The pair is read into a local first, so a failed read leaves c as it was. Both parts are plain
  // strings, and the operator is not checked against a table here.
  static bool read(Reader& r, FilterCondition& c) {
    std::pair<std::string, std::string> p;
    if (!Form<decltype(p)>::read(r, p)) return false;
    c = FilterCondition{std::move(p.first), std::move(p.second)};
    return true;
  }
  static void write(Writer& w, const FilterCondition& c) {
    w.begin_array();
    w.string(c.op);
    w.string(c.operand);
    w.end_array();
  }
};
constexpr OpOperand op_operand{};

// The six page margins as [left, right, top, bottom, header, footer].
struct SixMargins {
  static bool read(Reader& r, Margins& m) {
    std::array<float, 6> v{};
    if (!Form<decltype(v)>::read(r, v)) return false;
    // Reading fills Margins by position while writing names the members. The struct must therefore
    // declare them in the order left, right, top, bottom, header, footer, or a written record
    // would come back with its margins swapped.
    m = Margins{v[0], v[1], v[2], v[3], v[4], v[5]};
    return true;
  }
  static void write(Writer& w, const Margins& m) {
    Form<std::array<float, 6>>::write(w, {m.left, m.right, m.top, m.bottom, m.header, m.footer});
  }
};
constexpr SixMargins six_margins{};

}  // namespace

// --- enumerations -----------------------------------------------------------------------

#define CW_ENUM_JSON(T, NAMES)                                                                \
  void write(Writer& w, const T& e) { cellwright_core::json::enum_names(NAMES).write(w, e); } \
  bool read(Reader& r, T& out) { return cellwright_core::json::enum_names(NAMES).read(r, out); }
// These overloads let an enumeration be read or written on its own, with the same strings the
// records use. Enumerations without a line here, such as those behind kTextAligns and kPivotFuncs,
// get their names from the table passed in the field list.
CW_ENUM_JSON(CfOperator, kOperators)
CW_ENUM_JSON(ValidationKind, kValidationKinds)
CW_ENUM_JSON(ErrorStyle, kErrorStyles)
CW_ENUM_JSON(TotalsFn, kTotals)
CW_ENUM_JSON(AnchorMode, kAnchorModes)
CW_ENUM_JSON(ShapeKind, kShapeKinds)
CW_ENUM_JSON(ChartKind, kChartKinds)
CW_ENUM_JSON(LegendPos, kLegend)
CW_ENUM_JSON(LineDash, kDashes)
CW_ENUM_JSON(SparklineKind, kSparkKinds)
CW_ENUM_JSON(Orientation, kOrientations)
CW_ENUM_JSON(PrintErrors, kPrintErrors)
CW_ENUM_JSON(PrintComments, kPrintComments)
#undef CW_ENUM_JSON

std::string_view name(ChartKind k) { return kChartKinds[static_cast<std::size_t>(k)]; }
// k must be a declared enumerator, since its value goes straight in as the index. The view points
// into a constant table and so stays valid for the whole run.
std::string_view name(ShapeKind k) { return kShapeKinds[static_cast<std::size_t>(k)]; }
std::string_view name(LegendPos p) { return kLegend[static_cast<std::size_t>(p)]; }
std::string_view name(ValidationKind k) { return kValidationKinds[static_cast<std::size_t>(k)]; }
std::string_view name(ErrorStyle e) { return kErrorStyles[static_cast<std::size_t>(e)]; }

// Text for people, not the JSON form: a polynomial of order 3 gives "Polynomial(3)", whereas its
// record is {"Polynomial": 3}. Kinds without a number give the bare name, such as "Linear".
std::string text(const TrendlineKind& k) {
  std::string out(kTrendKinds[static_cast<std::size_t>(k.type)]);
  if (k.type == TrendlineKind::Type::Polynomial) out += "(" + std::to_string(k.order) + ")";
  if (k.type == TrendlineKind::Type::MovingAverage) out += "(" + std::to_string(k.period) + ")";
  return out;
}

// --- line records -------------------------------------------------------------------------

template <class V>
void fields(V& v, LineInfo& l) {
  v("size", l.size, nullable);
  v("hidden", l.hidden);
  v("outline", l.outline);
  v("collapsed", l.collapsed);
  v("style", l.style, nullable);
  // A record without this key still reads, and the default of LineInfo stands in for it. The keys
  // above do not carry that option.
  v("custom", l.custom, defaulted);
}

// --- conditional formats ------------------------------------------------------------------

// "Min", "Max", or a one-key object: {"Number": 5}, {"Formula": "A1"}.
template <class V>
void fields(V& v, CfValueKind& x) {
  using K = CfValueKind::Kind;
  // The kind has to be known first, because the when() lines below depend on it. {"Percent": 50}
  // sets the kind to Percent and puts 50 into number, the member that Number and Percentile also
  // use; a formula has a member of its own. Min, Max, AutoMin and AutoMax have no line and
  // therefore no operand.
  v.tagged(kValueKinds, x.kind);
  v.when(K::Number, x.number);
  v.when(K::Percent, x.number);
  v.when(K::Percentile, x.number);
  v.when(K::Formula, x.formula);
}

namespace cf_rule {

template <class V>
void fields(V& v, CellIs& k) {
  v("op", k.op, kOperators);
  v("a", k.a);
  // The second operand may be null, which suits operators that compare with a single value;
  // "Between" is one that needs both.
  v("b", k.b, nullable);
  v("style", k.style);
}
template <class V>
void fields(V& v, Expression& k) {
  v("formula", k.formula);
  v("style", k.style);
}
// One list serves each TextRule<N>. N exists in the type alone and never reaches the JSON, so the
// rule's tag has to carry the difference.
template <class V, int N>
void fields(V& v, TextRule<N>& k) {
  v("text", k.text);
  v("style", k.style);
}
// As with TextRule, N is not written: rules of this form differ in their tag and share the single
// key.
template <class V, int N>
void fields(V& v, StyleOnly<N>& k) {
  v("style", k.style);
}
// Not the same shape as the filter criterion of the same name, which calls its number "count" and
// has no style.
template <class V>
void fields(V& v, Top10& k) {
  v("bottom", k.bottom);
  v("percent", k.percent);
  v("rank", k.rank);
  v("style", k.style);
}
template <class V>
void fields(V& v, AboveAverage& k) {
  v("below", k.below);
  v("equal", k.equal);
  v("std_dev", k.std_dev);
  v("style", k.style);
}
template <class V>
void fields(V& v, TimePeriod& k) {
  v("period", k.period);
  v("style", k.style);
}
// From here on the kinds have no "style" key: they describe their look through their own settings
// instead of a cell style.
template <class V>
void fields(V& v, ColorScale& k) {
  v("stops", k.stops);
}
template <class V>
void fields(V& v, DataBar& k) {
  v("min", k.min);
  v("max", k.max);
  v("color", k.color);
  v("gradient", k.gradient);
  v("show_value", k.show_value);
}
template <class V>
void fields(V& v, IconSet& k) {
  v("set", k.set);
  v("thresholds", k.thresholds);
  v("reverse", k.reverse);
  v("show_value", k.show_value);
  // Left out while empty, so icon sets that never use it are written without the key.
  v("greater", k.greater, omitted_when_empty);
}

}  // namespace cf_rule

// {"CellIs": {"op", "a", "b", "style"}} and so on, a kind's fields in its payload.
template <class V>
void fields(V& v, CfRule& rule) {
  // The tag selects the variant's alternative, and that alternative's field list in cf_rule reads
  // or writes the payload. A new rule kind needs a tag in kRuleTags as well as a field list.
  v.choice(kRuleTags, rule.kind);
}

template <class V>
void fields(V& v, CondFormat& c) {
  v("ranges", c.ranges);
  // The rule is nested as a record of its own, so its tag sits one level below this key and not
  // beside the priority.
  v("rule", c.rule);
  v("priority", c.priority);
  v("stop_if_true", c.stop_if_true);
}

// --- validation ---------------------------------------------------------------------------

template <class V>
void fields(V& v, Validation& x) {
  v("ranges", x.ranges);
  v("kind", x.kind, kValidationKinds);
  // The operator and the first formula are listed for every kind, even "Any" or "List", so the
  // shape of the record does not depend on the kind.
  v("op", x.op, kOperators);
  v("f1", x.f1);
  // Null stands for no second formula, as with a condition that has one bound.
  v("f2", x.f2, nullable);
  v("allow_blank", x.allow_blank);
  v("in_cell_dropdown", x.in_cell_dropdown);
  v("input_title", x.input_title);
  v("input_message", x.input_message);
  v("show_input", x.show_input);
  v("error_title", x.error_title);
  v("error_message", x.error_message);
  v("error_style", x.error_style, kErrorStyles);
  v("show_error", x.show_error);
}

// --- filters ------------------------------------------------------------------------------

namespace filter_criterion {

template <class V>
void fields(V& v, Values& k) {
  v("values", k.values);
  v("blanks", k.blanks);
}
template <class V>
void fields(V& v, Custom& k) {
  v("a", k.a, op_operand);
  // Two options work together here: the second condition is either null or the same [op, operand]
  // tuple as the first.
  v("b", k.b, nullable, op_operand);
  // The member has a trailing underscore because "and" is a reserved word in C++; the JSON key
  // keeps the plain spelling.
  v("and", k.and_);
}
template <class V>
void fields(V& v, Top10& k) {
  v("bottom", k.bottom);
  v("percent", k.percent);
  v("count", k.count);
}
// The value of above stands directly under the tag, without an inner object. The conditional
// format rule of the same name is an object with four keys, so the two forms are not
// interchangeable.
template <class V>
void fields(V& v, AboveAverage& k) {
  v(payload, k.above);
}
// The payload is the colour itself. FontColor has the same form, and just the tag says whether
// fill or font is meant.
template <class V>
void fields(V& v, FillColor& k) {
  v(payload, k.color);
}
template <class V>
void fields(V& v, FontColor& k) {
  v(payload, k.color);
}
template <class V>
void fields(V& v, Icon& k) {
  v("set", k.set);
  // The set is given in any case, while the icon within it may be null.
  v("id", k.id, nullable);
}

}  // namespace filter_criterion

template <class V>
void fields(V& v, FilterCriterion& c) {
  v.choice(kCriteria, c.kind);
}

// Criteria has no field list, so CW_JSON_RECORD does not fit it. These two pass it on to the
// general Form for its type and give callers the same read() and write() names as for the records.
void write(Writer& w, const Criteria& c) { Form<Criteria>::write(w, c); }
bool read(Reader& r, Criteria& out) { return Form<Criteria>::read(r, out); }

template <class V>
void fields(V& v, AutoFilter& f) {
  v("range", f.range);
  v("criteria", f.criteria);
}

// --- tables -------------------------------------------------------------------------------

template <class V>
void fields(V& v, XmlColumnPr& x) {
  v("map_id", x.map_id);
  v("xpath", x.xpath);
  v("data_type", x.data_type);
  v("denormalized", x.denormalized);
}

template <class V>
void fields(V& v, TableColumn& c) {
  v("name", c.name);
  v("totals", c.totals, kTotals);
  // From here to the end of the list a missing key is accepted and the default of TableColumn is
  // used. A column can thus be given by its name and its totals function alone.
  v("totals_label", c.totals_label, defaulted);
  v("formula", c.formula, defaulted);
  v("unique_name", c.unique_name, defaulted);
  v("xml", c.xml, defaulted);
}

template <class V>
void fields(V& v, Table& t) {
  v("id", t.id);
  v("name", t.name);
  v("range", t.range);
  v("header_row", t.header_row);
  v("totals_row", t.totals_row);
  v("columns", t.columns);
  v("style", t.style);
  v("banded_rows", t.banded_rows);
  v("banded_cols", t.banded_cols);
  v("first_col", t.first_col);
  v("last_col", t.last_col);
  v("filter_button", t.filter_button);
  // The last three keys may be missing; a table read without them keeps the defaults of the record
  // for its filter, type and connection.
  v("filter", t.filter, defaulted);
  v("table_type", t.table_type, defaulted);
  v("connection_id", t.connection_id, defaulted);
}

// --- drawing objects ----------------------------------------------------------------------

template <class V>
void fields(V& v, Anchor& a) {
  v("cell", a.cell);
  v("dx", a.dx);
  v("dy", a.dy);
  v("width", a.width);
  v("height", a.height);
  // The two options cover different things: defaulted deals with an absent key, and kAnchorModes
  // supplies the names for a mode that is present. The same pairing appears wherever an
  // enumeration may be missing.
  v("mode", a.mode, defaulted, kAnchorModes);
}

template <class V>
void fields(V& v, ShapeFormat& f) {
  // Each key here may be missing, so an empty object reads as a default format. A new member
  // should keep that option, or formats written without it would no longer read in the same way.
  v("no_line", f.no_line, defaulted);
  v("font_size", f.font_size, defaulted);
  v("bold", f.bold, defaulted);
  v("italic", f.italic, defaulted);
  v("font", f.font, defaulted);
  v("text_color", f.text_color, defaulted);
  v("text_outline", f.text_outline, defaulted);
  v("align", f.align, defaulted, kTextAligns);
  v("anchor", f.anchor, defaulted, kTextAnchors);
  v("rtl", f.rtl, defaulted);
}

template <class V>
void fields(V& v, Shape& s) {
  v("id", s.id);
  v("kind", s.kind, kShapeKinds);
  v("anchor", s.anchor);
  v("fill", s.fill);
  v("line", s.line);
  v("text", s.text);
  // Even the whole format may be missing, and the shape then gets the default one.
  v("format", s.format, defaulted);
}

template <class V>
void fields(V& v, Image& im) {
  v("id", im.id);
  v("anchor", im.anchor);
  // The picture's bytes travel as one Base64 string, four characters for three bytes. Text that
  // does not decode fails the read with "invalid base64", and the picture is replaced only after
  // the whole string has been decoded.
  v("data", im.data, base64);
  v("mime", im.mime);
  v("alt", im.alt);
}

// --- charts -------------------------------------------------------------------------------

// A bare name, or {"Polynomial": order} and {"MovingAverage": period}.
template <class V>
void fields(V& v, TrendlineKind& k) {
  using T = TrendlineKind::Type;
  // Only two kinds carry a number, and each has its own member: order for Polynomial and period
  // for MovingAverage. They are the same two that text() puts in brackets, so a further kind with
  // a number needs a line here and there.
  v.tagged(kTrendKinds, k.type);
  v.when(T::Polynomial, k.order);
  v.when(T::MovingAverage, k.period);
}

template <class V>
void fields(V& v, Trendline& t) {
  v("kind", t.kind);
  v("name", t.name, nullable);
  v("forward", t.forward);
  v("backward", t.backward);
  // Null means that no intercept was set, which is different from 0, a line forced through the
  // origin.
  v("intercept", t.intercept, nullable);
  v("display_equation", t.display_equation);
  v("display_r_squared", t.display_r_squared);
  v("color", t.color, nullable);
  v("width", t.width, nullable);
  // Either null or one of the names in kDashes, which are also those of LineDash on its own.
  v("dash", t.dash, nullable, kDashes);
}

template <class V>
void fields(V& v, Series& s) {
  v("name", s.name, nullable);
  v("categories", s.categories, nullable);
  v("values", s.values);
  v("bubble_sizes", s.bubble_sizes, nullable);
  v("color", s.color, nullable);
  v("secondary", s.secondary);
  // Null means the series names no kind of its own. Otherwise the names are those of the chart's
  // kind, so a single series can differ from the chart it belongs to.
  v("kind", s.kind, nullable, kChartKinds);
  v("smooth", s.smooth, defaulted);
  v("trendlines", s.trendlines, defaulted);
}

template <class V>
void fields(V& v, Chart& c) {
  v("id", c.id);
  v("kind", c.kind, kChartKinds);
  v("anchor", c.anchor);
  v("title", c.title, nullable);
  v("series", c.series);
  v("legend", c.legend, kLegend);
  v("data_labels", c.data_labels);
  v("gridlines", c.gridlines);
  v("style", c.style);
  v("x_title", c.x_title, nullable);
  v("y_title", c.y_title, nullable);
  v("source", c.source, nullable);
  v("by_rows", c.by_rows);
  // Null for a chart with no link to a pivot table.
  v("pivot", c.pivot, nullable);
}

template <class V>
void fields(V& v, Sparkline& s) {
  v("cell", s.cell);
  v("source", s.source);
  v("kind", s.kind, kSparkKinds);
  v("color", s.color);
  v("markers", s.markers);
}

template <class V>
void fields(V& v, Slicer& s) {
  v("id", s.id);
  v("table", s.table);
  v("column", s.column);
  v("caption", s.caption);
  v("anchor", s.anchor);
  // Null and an empty list are two separate states and must not be merged. The pivot filter below
  // has a list under the same key, but there the key may be missing instead.
  v("selected", s.selected, nullable);
  v("columns", s.columns);
}

// --- pivot tables -------------------------------------------------------------------------

// Every key of the pivot records may be missing: the record's default stands for it.
template <class V>
void fields(V& v, PivotField& f) {
  v("source_col", f.source_col, defaulted);
  v("sort", f.sort, defaulted, kPivotSorts);
  v("date_group", f.date_group, defaulted, kDateGroups);
  v("collapsed_items", f.collapsed_items, defaulted);
  // Unlike the keys above, these two are also kept out of the output while empty, so a field
  // without group limits is written without them.
  v("group_start", f.group_start, omitted_when_empty);
  v("group_end", f.group_end, omitted_when_empty);
}

template <class V>
void fields(V& v, PivotValue& x) {
  v("source_col", x.source_col, defaulted);
  // The function names come from kPivotFuncs, which also knows "Product", "StdDevP" and "VarP",
  // names that table totals lack.
  v("func", x.func, defaulted, kPivotFuncs);
  v("name", x.name, defaulted);
  v("show_as", x.show_as, defaulted, kShowAs);
  v("number_format", x.number_format, defaulted);
}

template <class V>
void fields(V& v, PivotFilter& f) {
  v("source_col", f.source_col, defaulted);
  v("selected", f.selected, defaulted);
}

template <class V>
void fields(V& v, PivotCalcField& f) {
  v("name", f.name, defaulted);
  v("formula", f.formula, defaulted);
}

template <class V>
void fields(V& v, PivotFieldForm& f) {
  v("source_col", f.source_col, defaulted);
  v("compact", f.compact, defaulted);
  v("outline", f.outline, defaulted);
  v("subtotals", f.subtotals, defaulted);
  v("subtotals_top", f.subtotals_top, defaulted);
  v("blank_row", f.blank_row, defaulted);
  v("caption", f.caption, defaulted);
  v("repeat_labels", f.repeat_labels, defaulted);
  v("show_all", f.show_all, defaulted);
}

template <class V>
void fields(V& v, PivotForm& f) {
  // Layout and both subtotal settings also appear in PivotTable under the same keys. They are
  // separate members, and nothing here brings the two into line.
  v("layout", f.layout, defaulted, kPivotLayouts);
  v("subtotals", f.subtotals, defaulted);
  v("subtotals_top", f.subtotals_top, defaulted);
  v("compact", f.compact, defaulted);
  v("compact_data", f.compact_data, defaulted);
  v("outline", f.outline, defaulted);
  v("outline_data", f.outline_data, defaulted);
  v("data_caption", f.data_caption, defaulted);
  v("grand_total_caption", f.grand_total_caption, defaulted);
  v("row_header_caption", f.row_header_caption, defaulted);
  v("col_header_caption", f.col_header_caption, defaulted);
  v("error_caption", f.error_caption, defaulted);
  v("show_error", f.show_error, defaulted);
  v("missing_caption", f.missing_caption, defaulted);
  v("show_missing", f.show_missing, defaulted);
  v("merge_labels", f.merge_labels, defaulted);
  v("show_drill", f.show_drill, defaulted);
  v("enable_drill", f.enable_drill, defaulted);
  v("data_position", f.data_position, defaulted);
  // The key and the member merely share their name with this function template; inside the body,
  // f.fields is the member.
  v("fields", f.fields, defaulted);
  v("style_row_headers", f.style_row_headers, defaulted);
  v("style_col_headers", f.style_col_headers, defaulted);
  v("style_row_stripes", f.style_row_stripes, defaulted);
  v("style_col_stripes", f.style_col_stripes, defaulted);
  v("style_last_column", f.style_last_column, defaulted);
  // The last six are left out while empty, so a form that holds none of them is written without
  // these keys.
  v("options", f.options, omitted_when_empty);
  v("field_options", f.field_options, omitted_when_empty);
  v("x14_options", f.x14_options, omitted_when_empty);
  v("x16_options", f.x16_options, omitted_when_empty);
  v("cache_options", f.cache_options, omitted_when_empty);
  v("field_formats", f.field_formats, omitted_when_empty);
}

template <class V>
void fields(V& v, PivotTable& p) {
  v("id", p.id, defaulted);
  v("name", p.name, defaulted);
  v("source", p.source, defaulted);
  v("anchor", p.anchor, defaulted);
  v("rows", p.rows, defaulted);
  v("columns", p.columns, defaulted);
  v("values", p.values, defaulted);
  v("filters", p.filters, defaulted);
  v("layout", p.layout, defaulted, kPivotLayouts);
  v("grand_totals_rows", p.grand_totals_rows, defaulted);
  v("grand_totals_cols", p.grand_totals_cols, defaulted);
  v("subtotals", p.subtotals, defaulted);
  v("subtotals_top", p.subtotals_top, defaulted);
  v("style", p.style, defaulted);
  v("show_headers", p.show_headers, defaulted);
  v("last_range", p.last_range, defaulted);
  v("calculated_fields", p.calculated_fields, defaulted);
  v("values_on_rows", p.values_on_rows, defaulted);
  v("values_position", p.values_position, defaulted);
  // Left out as a whole while empty, so a pivot table without a special form has no "form" key at
  // all.
  v("form", p.form, omitted_when_empty);
}

// --- comments and links -------------------------------------------------------------------

template <class V>
void fields(V& v, Comment& c) {
  v("author", c.author);
  v("text", c.text);
  v("replies", c.replies);
  v("threaded", c.threaded);
  v("resolved", c.resolved);
  v("visible", c.visible);
  // Left out while there are no dates, which keeps such comments at the six keys above.
  v("dates", c.dates, omitted_when_empty);
}

template <class V>
void fields(V& v, Hyperlink& h) {
  v("target", h.target);
  // Three ways of having no value meet in this record. The tooltip may be null, external may be
  // missing and then takes its default, and display is not written while empty.
  v("tooltip", h.tooltip, nullable);
  v("external", h.external, defaulted);
  v("display", h.display, omitted_when_empty);
}

// --- protection ---------------------------------------------------------------------------

template <class V>
void fields(V& v, SheetProtection& p) {
  // Both password keys are left out while unset, so protection without a password shows neither.
  // They are independent entries: nothing here derives one from the other or demands that just one
  // is present.
  v("password", p.password, omitted_when_empty);
  v("password_hash", p.password_hash, omitted_when_empty);
  v("select_locked", p.select_locked);
  v("select_unlocked", p.select_unlocked);
  v("format_cells", p.format_cells);
  v("format_columns", p.format_columns);
  v("format_rows", p.format_rows);
  v("insert_columns", p.insert_columns);
  v("insert_rows", p.insert_rows);
  v("delete_columns", p.delete_columns);
  v("delete_rows", p.delete_rows);
  v("sort", p.sort);
  v("autofilter", p.autofilter);
}

template <class V>
void fields(V& v, EditRange& e) {
  v("title", e.title);
  v("ranges", e.ranges);
  // An edit range marks a missing password with null, whereas sheet protection leaves the key out.
  // Code that looks at the JSON directly has to treat the two differently.
  v("password", e.password, nullable);
  v("security_descriptor", e.security_descriptor, omitted_when_empty);
}

// --- page setup ---------------------------------------------------------------------------

template <class V>
void fields(V& v, PrintSettings& p) {
  v("orientation", p.orientation, kOrientations);
  v("paper", p.paper);
  // Written as an array of six numbers by SixMargins, not as an object with named sides.
  v("margins", p.margins, six_margins);
  v("print_area", p.print_area, nullable);
  v("title_rows", p.title_rows, nullable);
  v("title_cols", p.title_cols, nullable);
  v("scale", p.scale);
  // Null means that no fit to pages is set; the scale above is stored either way.
  v("fit_to", p.fit_to, nullable);
  v("gridlines", p.gridlines);
  v("headings", p.headings);
  v("center_h", p.center_h);
  v("center_v", p.center_v);
  v("header", p.header);
  v("footer", p.footer);
  v("row_breaks", p.row_breaks);
  v("col_breaks", p.col_breaks);
  // The settings for first and even pages, and the two for scaling and aligning, may be missing. A
  // record with just "header" and "footer" therefore reads with the defaults for these.
  v("different_first", p.different_first, defaulted);
  v("different_odd_even", p.different_odd_even, defaulted);
  v("first_header", p.first_header, defaulted);
  v("first_footer", p.first_footer, defaulted);
  v("even_header", p.even_header, defaulted);
  v("even_footer", p.even_footer, defaulted);
  v("hf_scale_with_doc", p.hf_scale_with_doc, defaulted);
  v("hf_align_with_margins", p.hf_align_with_margins, defaulted);
  // Left out while at their defaults, so files and results of sheets that never set them
  // keep the keys they always had.
  v("over_then_down", p.over_then_down, omitted_when_empty);
  v("first_page_number", p.first_page_number, omitted_when_empty);
  v("black_and_white", p.black_and_white, omitted_when_empty);
  v("draft", p.draft, omitted_when_empty);
  // The key disappears while the setting is at its default; otherwise it holds a name from
  // kPrintErrors. The line for comments works likewise with its own table.
  v("errors", p.errors, omitted_when_empty, kPrintErrors);
  v("comments", p.comments, omitted_when_empty, kPrintComments);
  v("more_print_areas", p.more_print_areas, omitted_when_empty);
  v("paper_code", p.paper_code, omitted_when_empty);
  v("copies", p.copies, omitted_when_empty);
  v("horizontal_dpi", p.horizontal_dpi, omitted_when_empty);
  v("vertical_dpi", p.vertical_dpi, omitted_when_empty);
  v("gridlines_set", p.gridlines_set, omitted_when_empty);
}

// --- the readers and writers of the records -----------------------------------------------

CW_JSON_RECORD(LineInfo)
CW_JSON_RECORD(CfValueKind)
CW_JSON_RECORD(CfRule)
CW_JSON_RECORD(CondFormat)
CW_JSON_RECORD(Validation)
CW_JSON_RECORD(FilterCriterion)
CW_JSON_RECORD(AutoFilter)
CW_JSON_RECORD(XmlColumnPr)
CW_JSON_RECORD(TableColumn)
CW_JSON_RECORD(Table)
CW_JSON_RECORD(Anchor)
CW_JSON_RECORD(ShapeFormat)
CW_JSON_RECORD(Shape)
CW_JSON_RECORD(Image)
CW_JSON_RECORD(TrendlineKind)
CW_JSON_RECORD(Trendline)
CW_JSON_RECORD(Series)
CW_JSON_RECORD(Chart)
CW_JSON_RECORD(Sparkline)
CW_JSON_RECORD(Slicer)
CW_JSON_RECORD(PivotField)
CW_JSON_RECORD(PivotValue)
CW_JSON_RECORD(PivotFilter)
CW_JSON_RECORD(PivotCalcField)
CW_JSON_RECORD(PivotFieldForm)
CW_JSON_RECORD(PivotForm)
CW_JSON_RECORD(PivotTable)
CW_JSON_RECORD(Comment)
CW_JSON_RECORD(Hyperlink)
CW_JSON_RECORD(SheetProtection)
CW_JSON_RECORD(EditRange)
CW_JSON_RECORD(PrintSettings)

}  // namespace cellwright_model::features

namespace cellwright_model::cellmap {

using cellwright_core::json::Reader;
using cellwright_core::json::Writer;

namespace {

// The map is sorted, so equal maps give their entries in the same order no matter how they were
// filled.
template <class T>
void write_map(Writer& w, const std::map<CellRef, T>& m) {
  w.begin_object();
  for (const auto& [cell, rec] : m) {
    w.key(cell.a1());
    // The qualified name is looked up where this template is written, so the writers for the
    // record types have to be declared before this point. The same goes for features::read below.
    features::write(w, rec);
  }
  w.end_object();
}

// Works in two passes: entries are first collected under their key text, then the texts become
// cells. A bad reference is therefore reported only after the whole object has been read.
template <class T>
bool read_map(Reader& r, std::map<CellRef, T>& out) {
  std::map<std::string, T, std::less<>> by_key;  // a repeated key keeps its last record
  if (!cellwright_core::json::read_entries(r, [&](std::string_view key) {
        // The key is copied because the record is read next, and the view need not outlast further
        // reading.
        std::string k(key);
        // A fresh record for each entry, so that values left out of one do not carry over from the
        // entry before.
        T rec{};
        if (!features::read(r, rec)) return false;
        by_key.insert_or_assign(std::move(k), std::move(rec));
        return true;
      })) {
    // No message is added here: whatever stopped the entries from being read has ended the pass,
    // and out is still untouched.
    return false;
  }
  std::map<CellRef, T> result;
  for (auto& [key, rec] : by_key) {
    const auto a1 = cellwright_core::addr::parse_a1_prefix(key);
    // The parser accepts a reference at the front and hands back the rest, so the rest has to be
    // empty. Otherwise "B2x" would pass as B2.
    if (!a1 || !a1->rest.empty()) return r.fail("invalid cell reference `" + key + "`");
    // If two different key texts name the same cell, they end as one entry, and the text that
    // sorts later wins, whatever their order in the JSON.
    result.insert_or_assign(CellRef(a1->row, a1->col), std::move(rec));
  }
  // The old contents are replaced, not merged, and only once every key has proved valid. A failed
  // read leaves out as it was.
  out = std::move(result);
  return true;
}

}  // namespace

// The templates stay private to this file; these overloads offer them for the two record types
// kept by cell. Another such type needs its own pair here and a reader and writer in features.
void write(Writer& w, const std::map<CellRef, features::Comment>& m) { write_map(w, m); }
void write(Writer& w, const std::map<CellRef, features::Hyperlink>& m) { write_map(w, m); }
bool read(Reader& r, std::map<CellRef, features::Comment>& out) { return read_map(r, out); }
bool read(Reader& r, std::map<CellRef, features::Hyperlink>& out) { return read_map(r, out); }

}  // namespace cellwright_model::cellmap
