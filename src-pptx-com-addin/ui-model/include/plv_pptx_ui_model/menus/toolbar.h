// The element toolbar's description: which modules of controls the floating
// toolbar of a selection holds, read from the chart document with their
// defaults applied. Everything here only reads its inputs; a description is
// a JSON value whose objects keep their keys in byte order, so a controls
// object carries its display order in "keyOrder".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plv_json/json.h"

namespace plv_pptx_ui_model::menus {
struct Context;
struct SceneFacts;
struct Target;
}  // namespace plv_pptx_ui_model::menus

namespace plv_pptx_ui_model::menus::toolbar {

// ---- The description and its entry ---------------------------------------

// No toolbar and no description, with a one-byte reason; only the pie
// kinds refuse (code 3), for an element the pie builder has no list for.
struct Refusal {
  std::uint8_t code = 0;
  friend bool operator==(const Refusal&, const Refusal&) = default;
};
using Description = std::variant<plv_json::Value, Refusal>;

// The toolbar of the request: closed when `suppress` is set or the
// selection mixes types, the chart-wide module for an empty selection,
// else the modules of the element under the pointer.
Description toolbar(const Context& context, bool suppress);

// {"closed": true}.
plv_json::Value closed();
// The closed description for no module, else {"general", "modules"}.
plv_json::Value present(bool general, std::vector<plv_json::Value> modules);

using ControlPairs = std::vector<std::pair<std::string, plv_json::Value>>;
// One member per pair (a later key replaces an earlier one) and "keyOrder",
// the keys in list order.
plv_json::Value controls(ControlPairs pairs);

// The modules of the element kind of `target`, presented.
Description element_toolbar(const Context& context, const Target& target);

// ---- The chart-wide module --------------------------------------------------

std::vector<plv_json::Value> general_modules(const Context& context);
// The chart types a chart of this type can be switched to; empty for none.
std::vector<std::string> chart_type_transitions(std::string_view chart_type);
plv_json::Value orientation_control(const plv_json::Value& document,
                                    std::string_view vertical_label,
                                    std::string_view horizontal_label);

// ---- Stroke styles ----------------------------------------------------------

// The 29 entries: five headings, each followed by its (width, dash) options.
plv_json::Value stroke_style_options();
// "width|dash" in ECMAScript string form; a falsy or absent dash is solid.
std::string encode_stroke_style(const plv_json::Value& width, const plv_json::Value* dash);

// ---- Axis sides --------------------------------------------------------------

// The first side, left, right, bottom, top, whose axis has the "id" `role`.
std::optional<std::string> position_for_role(const plv_json::Value& document,
                                             std::string_view role);
// The primary and secondary value-axis options, labelled by their sides.
plv_json::Value axis_toggle_options(const plv_json::Value& document);
// "left-right", "bottom-top" or none: whether and how the axis can move.
std::optional<std::string> axis_position_swap_kind(std::string_view chart_type,
                                                   std::string_view orientation,
                                                   const std::optional<std::string>& axis_id);
// The side of a selected axis element, from its attribute, its classes or
// its enclosing axis.
std::optional<std::string> detect_axis_position(const Target& target);
// {"options": [two icon options], "type": "segmentedToggle"}.
plv_json::Value position_toggle(std::string_view first_value, std::string_view first_tooltip,
                                std::string_view second_value, std::string_view second_tooltip);
// The override's member unless absent or null, else the base's, else the
// default.
plv_json::Value connector_setting(const plv_json::Value* override_object,
                                  const plv_json::Value* base, std::string_view key,
                                  plv_json::Value fallback);

// ---- Element modules ---------------------------------------------------------
//
// The builders that the dispatcher hands the target read only its data-*
// attributes (and, for the legend, its classes).

std::vector<plv_json::Value> legend_modules(const Context& context,
                                            const std::vector<std::string>& classes);

// The element kinds the pie builder tells apart.
enum class PieKind { Slice, SeriesLabel, Other };
// None for a kind other than a slice or a series label.
std::optional<std::vector<plv_json::Value>> pie_modules(const Context& context,
                                                        const Target& target, PieKind kind);

std::vector<plv_json::Value> series_line_modules(const Context& context, const Target& target,
                                                 std::string_view kind);
// The series' colour as the toolbar shows it: "legend.colors" when set
// there, else the house palette.
plv_json::Value series_colour(const plv_json::Value& document, std::uint64_t index);

std::vector<plv_json::Value> line_point_modules(const plv_json::Value& document,
                                                const Target& target);
// "rgb(r, g, b)" of a "#rgb" or "#rrggbb" colour darkened; none otherwise.
std::optional<std::string> darker(std::string_view colour);
// {"label": "svg", "value": name} per shape name.
plv_json::Value shape_options(const std::vector<std::string>& names);

std::vector<plv_json::Value> scatter_modules(const plv_json::Value& document, const Target& target);
// A scatter or bubble marker is outlined only with both a colour and a width
// above 0. When a press writes one of them ("stroke" or "strokeWidth") for
// the point while the point and its series hold none of the other, the
// other's writes (member of the point's override, value): width 1, or the
// outline colour the card shows (the fill darkened), so the outline appears
// as the card shows it. A bubble keeps its white outline by default.
std::vector<std::pair<std::string, plv_json::Value>> scatter_outline_rest(
    const plv_json::Value& document, std::uint64_t series, std::uint64_t point,
    std::string_view written, const plv_json::Value& value);

// ---- Annotations --------------------------------------------------------------

// The first non-empty annotation identity attribute of the target.
std::optional<std::string> annotation_id(const Target& target);

// The arrow's "label", else its "text", trimmed; empty when neither has more
// than white space.
std::string arrow_label_text(const plv_json::Value& arrow);

// The label parts the arrow of this kind ("cagr", "difference", "level")
// shows, in display order; never empty.
std::vector<std::string> arrow_label_parts(const plv_json::Value& arrow, std::string_view kind);

namespace arrow_label_part_options {
// Appends every ordered selection that starts with `prefix` and continues
// with distinct parts of `remaining`, in pre-order, each once.
void build(const std::vector<std::string>& prefix, const std::vector<std::string>& remaining,
           std::vector<std::vector<std::string>>& out);
}  // namespace arrow_label_part_options

// ---- Arrow previews ---------------------------------------------------------

// The numbers an arrow's label shows: its absolute change and its relative
// change (already times 100); a CAGR arrow has no absolute change and no
// rate when the growth is undefined.
struct ArrowRawValues {
  std::optional<double> absolute;
  std::optional<double> percentage;
};
ArrowRawValues arrow_raw_values(const Context& context, const plv_json::Value& arrow,
                                std::string_view kind);
// The number of one bar of `rows` (the bar rows in use); 0 when the series
// or the cell is not there or holds no finite number.
double bar_value(const plv_json::Value& document, const SceneFacts& facts,
                 const std::vector<std::vector<plv_json::Value>>& rows, std::int64_t series,
                 std::uint64_t category);
// The position of a series among the bar rows in use; -1 when not found.
std::int64_t bar_filtered_index(const plv_json::Value& document, const SceneFacts& facts,
                                std::int64_t series);
// The "displayType" options of an arrow: one per ordered choice of its label
// parts, each with an HTML card previewing the arrow's own values.
plv_json::Value arrow_preview_options(const Context& context, const plv_json::Value& arrow,
                                      std::string_view kind);
// The text when it has at most `max` UTF-16 units, else its head, "..." and
// its tail.
std::string preview_line(std::string_view text, std::size_t max);
// The configuration of a selected arrow's module: its kind, line, label
// shape and the label choices; none when the target names no arrow.
std::optional<plv_json::Value> arrow_config(const Context& context, const Target& target);
// The "lineStyle" name a stroke style's dash text stores.
std::string arrow_dash_style(std::string_view dash);
// The number format module of an arrow's "absolute" or (any other part)
// "percentage" value, previewing `preview`.
plv_json::Value arrow_number_format_module(const plv_json::Value& document,
                                           const plv_json::Value& arrow, std::string_view id,
                                           std::string_view part, double preview);
// The modules of a selected arrow label part: its text module, then one
// number format module per value part the arrow shows; empty when the
// target is no arrow's label part.
std::vector<plv_json::Value> arrow_label_part_modules(const Context& context,
                                                      const Target& target);
// Whether a colour text is safe to write into a style attribute: "#" with
// three or six hexadecimal digits, or an rgb()/rgba() of numbers.
bool is_style_colour(std::string_view colour);

}  // namespace plv_pptx_ui_model::menus::toolbar
