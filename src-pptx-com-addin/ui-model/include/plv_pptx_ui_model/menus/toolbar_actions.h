// The native element toolbar's model: rows of buttons made from the toolbar
// description's modules. A button says what it holds or offers (`Act`) and
// how a press becomes a command (`How`); the press dispatcher reads both
// back when the button is pressed. Rows are made afresh on every call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/commands.h"
#include "plv_pptx_ui_model/menus/toolbar_inputs.h"

namespace plv_pptx_ui_model::menus::toolbar_actions {

struct Row;

// One choice of a pick list.
struct Option {
  std::string label;
  plv_json::Value value;
};
using Options = std::vector<Option>;

// A value that is one of a closed set of kinds, with the checks the row
// builders and the press dispatcher make on it.
template <class... Kinds>
struct OneOf {
  using Kind = std::variant<Kinds...>;
  Kind kind;

  OneOf() = default;
  template <class T, class = std::enable_if_t<(std::is_same_v<std::decay_t<T>, Kinds> || ...)>>
  OneOf(T&& k) : kind(std::forward<T>(k)) {}  // NOLINT(google-explicit-constructor)

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(kind);
  }
  template <class T>
  const T* get() const {
    return std::get_if<T>(&kind);
  }
  template <class T>
  T* get() {
    return std::get_if<T>(&kind);
  }
};

// What a button holds or offers.
namespace act {
// A press writes the fixed value.
struct Set {
  std::string path;
  plv_json::Value value;
};
// A pick list; a press carries the chosen index (or, for number formats,
// typed text).
struct Choose {
  std::optional<std::size_t> current;
  std::string path;
  Options options;
};
// A text field; a press carries the new text.
struct Text {
  std::string path;
  std::string current;
};
struct Column {
  std::string header;
  double kind = 0;
};
// A panel of rows opened from the button; its inner buttons make commands.
// Rows hold buttons, which may hold panels: the members are defined once
// `Row` is complete.
struct Table {
  std::vector<Column> columns;
  std::vector<Row> rows;
  std::vector<std::optional<std::string>> row_texts;  // one per row
  std::optional<std::string> caption;

  Table();
  Table(const Table&);
  Table(Table&&) noexcept;
  Table& operator=(const Table&);
  Table& operator=(Table&&) noexcept;
  ~Table();
};
// No action; shown disabled.
struct Disabled {};
}  // namespace act

struct Act : OneOf<act::Set, act::Choose, act::Text, act::Table, act::Disabled> {
  using Set = act::Set;
  using Choose = act::Choose;
  using Text = act::Text;
  using Table = act::Table;
  using Disabled = act::Disabled;
  using Column = act::Column;
  using OneOf::OneOf;
  Act() : OneOf(act::Disabled{}) {}
};

// How a press becomes a command; the press dispatcher gives each its effect.
namespace how {
struct Plain {};
struct LabelStyle {
  std::uint8_t family = 0;
};
struct QuickStyle {};
struct SeriesColour {
  std::uint64_t series = 0;
};
struct LabelText {
  std::uint64_t first = 0;
  std::uint64_t second = 0;
};
struct AxisLabelStyle {};
struct LineLabelStyle {
  std::string base;
};
struct ScatterLabelStyle {};
// The inputs of the typed-format check: the format in effect, the
// "scaleDown" to use and the sample value.
struct NumberFormat {
  plv_json::Value first;
  plv_json::Value second;
  double number = 0;
};
struct ChartType {};
struct SeriesVisibility {
  std::uint64_t series = 0;
};
struct LegendItem {
  std::uint64_t index = 0;
};
struct LegendTotal {};
struct SetValue {};
struct WaterfallText {
  std::vector<std::uint64_t> columns;
};
struct WaterfallFlag {
  std::vector<std::uint64_t> columns;
};
struct Connector {
  std::int64_t index = 0;
};
struct StackOrder {};
struct SeriesAxis {
  std::uint64_t series = 0;
};
struct SeriesType {
  std::uint64_t series = 0;
};
struct NumberAndText {
  std::string number_path;
  std::string text_path;
};
struct CurveType {};
struct Nothing {};
struct AxisSwap {
  std::string text;
};
struct SegmentStyle {
  std::string text;
};
struct RangeAxis {
  std::string level_line;
};
struct LineWidthAndStyle {
  std::string base;
};
struct LabelParts {
  std::string base;
};
struct StyleAndGap {
  std::string base;
};
struct GridlineStyle {};
struct RegionPart {
  std::string region;
};
struct StrokeTargets {
  std::string base;
  std::vector<std::pair<std::string, std::string>> targets;
};
struct DirectLabelColour {
  std::vector<std::uint32_t> indices;
};
struct DirectLabelsVisible {};
// A scatter point's outline colour or style, written to its override at
// `base` with the other half the outline needs (`scatter_outline_rest`).
struct ScatterOutline {
  std::string base;
  std::uint64_t series = 0;
  std::uint64_t point = 0;
};
}  // namespace how

struct How
    : OneOf<how::Plain, how::LabelStyle, how::QuickStyle, how::SeriesColour, how::LabelText,
            how::AxisLabelStyle, how::LineLabelStyle, how::ScatterLabelStyle, how::NumberFormat,
            how::ChartType, how::SeriesVisibility, how::LegendItem, how::LegendTotal, how::SetValue,
            how::WaterfallText, how::WaterfallFlag, how::Connector, how::StackOrder,
            how::SeriesAxis, how::SeriesType, how::NumberAndText, how::CurveType, how::Nothing,
            how::AxisSwap, how::SegmentStyle, how::RangeAxis, how::LineWidthAndStyle,
            how::LabelParts, how::StyleAndGap, how::GridlineStyle, how::RegionPart,
            how::StrokeTargets, how::DirectLabelColour, how::DirectLabelsVisible,
            how::ScatterOutline> {
  using Plain = how::Plain;
  using LabelStyle = how::LabelStyle;
  using QuickStyle = how::QuickStyle;
  using SeriesColour = how::SeriesColour;
  using LabelText = how::LabelText;
  using AxisLabelStyle = how::AxisLabelStyle;
  using LineLabelStyle = how::LineLabelStyle;
  using ScatterLabelStyle = how::ScatterLabelStyle;
  using NumberFormat = how::NumberFormat;
  using ChartType = how::ChartType;
  using SeriesVisibility = how::SeriesVisibility;
  using LegendItem = how::LegendItem;
  using LegendTotal = how::LegendTotal;
  using SetValue = how::SetValue;
  using WaterfallText = how::WaterfallText;
  using WaterfallFlag = how::WaterfallFlag;
  using Connector = how::Connector;
  using StackOrder = how::StackOrder;
  using SeriesAxis = how::SeriesAxis;
  using SeriesType = how::SeriesType;
  using NumberAndText = how::NumberAndText;
  using CurveType = how::CurveType;
  using Nothing = how::Nothing;
  using AxisSwap = how::AxisSwap;
  using SegmentStyle = how::SegmentStyle;
  using RangeAxis = how::RangeAxis;
  using LineWidthAndStyle = how::LineWidthAndStyle;
  using LabelParts = how::LabelParts;
  using StyleAndGap = how::StyleAndGap;
  using GridlineStyle = how::GridlineStyle;
  using RegionPart = how::RegionPart;
  using StrokeTargets = how::StrokeTargets;
  using DirectLabelColour = how::DirectLabelColour;
  using DirectLabelsVisible = how::DirectLabelsVisible;
  using ScatterOutline = how::ScatterOutline;
  using OneOf::OneOf;
};

struct Button {
  std::string id;
  std::string label;
  std::optional<std::string> group;
  Act act;
  How how;
  bool checked = false;

  // False only for Act::Disabled.
  bool enabled() const { return !act.is<Act::Disabled>(); }
};

struct Row {
  std::string label;
  std::vector<Button> buttons;
};

inline act::Table::Table() = default;
inline act::Table::Table(const Table&) = default;
inline act::Table::Table(Table&&) noexcept = default;
inline act::Table& act::Table::operator=(const Table&) = default;
inline act::Table& act::Table::operator=(Table&&) noexcept = default;
inline act::Table::~Table() = default;

// ---- Rows ---------------------------------------------------------------------

// The rows of a toolbar description, in the order of its modules.
std::vector<Row> rows(const plv_json::Value& description, const ToolbarInputsView& inputs);

// A module's row when its type has no builder of its own: its caption and
// one disabled button per control key.
Row generic_row(const plv_json::Value& module);

// The dotted path of the text element that the first "lineLimit-" module
// belongs to, if any.
std::optional<std::string> line_limit_target(const plv_json::Value& description,
                                             const plv_json::Value& document);

// The builders' constructor: group absent, How::Plain, not checked.
Button button(std::string id, std::string_view label, Act act);

// A copy of `base` (an empty object when it is none) with `key` set.
plv_json::Value merged(const plv_json::Value& base, std::string_view key, plv_json::Value value);

// (current index or 0, greatest index) of the three slider buttons.
std::optional<std::pair<std::size_t, std::size_t>> slider(const Button& button);

// ---- Shared row helpers ---------------------------------------------------------

// The label a control key shows.
std::string label_of(std::string_view key);

// Appends a custom current colour to the options when it is a colour literal
// not found among them; answers (found, index).
std::pair<bool, std::size_t> keep_current(Options& options, bool found, std::size_t index,
                                          std::string_view current);

// A colour pick list with the current colour selected.
std::pair<Options, std::optional<std::size_t>> palette_choice(std::span<const std::string> palette,
                                                              const plv_json::Value& current);

// The stroke style pick list from a control's "options".
Options stroke_style_choices(const plv_json::Value& options);

// The stroke style button of a row.
Button stroke_button(std::string id, const plv_json::Value& config, std::string_view current,
                     How how);

// "annotations.{collection}.{id}" of the arrow an arrow label part belongs to.
std::optional<std::string> arrow_part_base(const plv_json::Value& document,
                                           std::string_view identity);

Options options_from_pairs(const std::vector<std::pair<std::string, std::string>>& pairs);

struct OptionItem {
  std::string key;
  std::string description;
  plv_json::Value value;
};

// One option button per item: the current one checked and disabled, the
// others writing their value at `write_path`.
std::vector<Button> option_buttons(const std::vector<OptionItem>& items, std::size_t first,
                                   std::optional<std::size_t> current, std::string_view write_path,
                                   std::string_view id_prefix, const How& how);

// ---- Row builders, one per module type ----------------------------------------

Row text_row(const plv_json::Value& module, const ToolbarInputsView& inputs);
// Always exactly one row.
std::vector<Row> general_row(const plv_json::Value& module, const ToolbarInputsView& inputs);
// The display name of series i: its "seriesData" row's first cell, or
// "Series {i+1}".
std::string series_name(const plv_json::Value& document, std::uint64_t series);
std::string chart_type_label(std::string_view value);
Row fill_and_stroke_row(const plv_json::Value& module, const ToolbarInputsView& inputs);
// The "Fill", "Stroke" and "Marker" rows of a fill and stroke row's buttons.
std::vector<Row> split_fill_and_stroke(Row row);
Row wysiwyg_row(const plv_json::Value& module, const std::optional<std::string>& text_path,
                const plv_json::Value& document);
Row legend_row(const plv_json::Value& module, const ToolbarInputsView& inputs);
Row overflow_row(const plv_json::Value& module, const plv_json::Value& document);
Row line_row(const plv_json::Value& module, const ToolbarInputsView& inputs);
// The "Series label" row of the selected direct series labels.
std::vector<Row> direct_label_rows(const plv_json::Value& document,
                                   const std::vector<std::uint32_t>& series);
Row scatter_data_label_row(const plv_json::Value& module, const ToolbarInputsView& inputs);
Row pie_series_label_row(const plv_json::Value& module, const plv_json::Value& document);
Row axis_line_row(const plv_json::Value& module);
Row gridline_row(const plv_json::Value& module, const ToolbarInputsView& inputs);
Row connector_row(const plv_json::Value& module, const ToolbarInputsView& inputs);
Row category_alignment_row(const plv_json::Value& module);
Row axis_label_position_row(const plv_json::Value& module);
Row level_line_row(const plv_json::Value& module, const ToolbarInputsView& inputs);
Row line_limit_row(const plv_json::Value& module, const std::optional<std::string>& text_path);
Row break_row(const plv_json::Value& module, const ToolbarInputsView& inputs);
Row shaded_region_row(const plv_json::Value& module, const ToolbarInputsView& inputs);
// Always two rows: the column type and the total display.
std::vector<Row> waterfall_column_row(const plv_json::Value& module,
                                      const ToolbarInputsView& inputs);
Row bar_mekko_order_row(const plv_json::Value& module);
Row stack_order_row(const plv_json::Value& module);
Row arrow_row(const plv_json::Value& module, const ToolbarInputsView& inputs);
Row number_row(const plv_json::Value& module, const ToolbarInputsView& inputs);
Row date_format_row(const plv_json::Value& module, const plv_json::Value& document);

// The option buttons of an "axisToggle" control.
std::vector<Button> axis_toggle_buttons(const plv_json::Value* options,
                                        const plv_json::Value* control, std::string_view path,
                                        std::string_view prefix, const How& how);
// The break coverage option buttons ("break.coverageMode.{key}").
std::vector<Button> segments(const std::vector<OptionItem>& options,
                             std::optional<std::size_t> current, std::string_view path,
                             const How& how);

// The waterfall columns a column button applies to: the numbers after the
// last "-" of the selected ids, sorted and unique, or the column itself.
std::vector<std::int64_t> waterfall_columns(std::span<const std::string> ids, std::int64_t column,
                                            bool skip_first);

// ---- The press dispatcher and its writers ------------------------------------

// The command of a pressed button with the chosen option or the typed text,
// or none when the press does not fit the button.
std::optional<commands::Command> command(const Button& button, std::optional<std::size_t> choice,
                                         const std::optional<std::string>& text,
                                         const ToolbarInputsView& inputs);

// A data-label style on a line or area chart ("line" or "area"), for single
// labels, whole series or all labels; `value` absent removes the property.
commands::Command line_label_style(const ToolbarInputsView& inputs, std::string_view chart_key,
                                   std::string_view property,
                                   const std::optional<plv_json::Value>& value);
// The colour of the direct series labels of `series`; null resets them to
// the series colours.
std::optional<commands::Command> direct_label_colour(const std::vector<std::uint32_t>& series,
                                                     const plv_json::Value& value);
// A scatter label style for every selected scatter label, or the module's.
commands::Command scatter_label_style(std::span<const std::string> ids, std::string_view path,
                                      const plv_json::Value& value);
// Two axes exchange their settings, each keeping its own side.
std::optional<commands::Command> axis_swap(const plv_json::Value& document, std::string_view from,
                                           std::string_view to);
// The edits of the waterfall column metadata for a column type or a total
// display press, applied to `document` as they are made.
std::vector<commands::Edit> waterfall_metadata_edits(plv_json::Value& document,
                                                     const std::vector<std::uint64_t>& columns,
                                                     std::string_view type);
std::vector<commands::Edit> waterfall_metadata_edits(plv_json::Value& document,
                                                     const std::vector<std::uint64_t>& columns,
                                                     bool show_segments);

namespace line_label_style_detail {
// Sets (or, with no value, removes) `property` in object[first] (or
// object[first][second]), never leaving an empty object behind.
void put(plv_json::Value& object, std::string_view first, const std::optional<std::string>& second,
         std::string_view property, const std::optional<plv_json::Value>& value);
}  // namespace line_label_style_detail

// The label colour palette of the label pick lists: (name, colour).
std::span<const std::pair<std::string_view, std::string_view>> label_palette();

}  // namespace plv_pptx_ui_model::menus::toolbar_actions
