// The press dispatcher: a pressed button, with the option or text it carries,
// becomes one command of edits on the chart document. The button's act says
// which key is written with which value, its how says how that pair becomes
// a command; a selection of several elements may first fan the write out.
#include <cmath>
#include <cstdlib>

#include "menus/toolbar_actions/module_reading.h"
#include "plv_base/utf8.h"
#include "plv_pptx_ui_model/menus/actions.h"
#include "plv_pptx_ui_model/menus/axis_label_style.h"
#include "plv_pptx_ui_model/menus/chart_writes.h"
#include "plv_pptx_ui_model/menus/combo.h"
#include "plv_pptx_ui_model/menus/gridline_style.h"
#include "plv_pptx_ui_model/menus/label_style.h"
#include "plv_pptx_ui_model/menus/multi.h"
#include "plv_pptx_ui_model/menus/numfmt.h"
#include "plv_pptx_ui_model/menus/quick_style.h"
#include "plv_pptx_ui_model/menus/segment_style.h"
#include "plv_pptx_ui_model/menus/toolbar.h"
#include "plv_pptx_ui_model/menus/toolbar_actions.h"
#include "plv_pptx_ui_model/path.h"

namespace plv_pptx_ui_model::menus::toolbar_actions {

using commands::Command;
using plv_json::Value;
namespace mr = module_reading;

namespace press_impl {

// The longest text a press may carry: the bound of a label of the chart's
// grid. A typed number format is held to its own, shorter limit.
constexpr std::size_t kMaxTextBytes = 4096;

// What a press wants to write. The path may be a real place in the document or just a keyword such
// as "strokeStyle" or "quickStyle.fontSize", which the handler chosen by the button's how
// understands.
struct Pair {
  std::string path;
  Value value;
};

// For "annotations.cagrs.a1.lineColor" this is "lineColor"; a path without a dot is returned
// whole. The result is a view into the argument and must not outlive it.
std::string_view last_segment(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  return dot == std::string_view::npos ? path : path.substr(dot + 1);
}

// A text split at its first "|".
std::optional<std::pair<std::string, std::string>> split_pair(const Value& value) {
  // Later bars stay in the second half: "10|a|b" gives "10" and "a|b", and "2|" gives "2" with an
  // empty dash. The headings of the stroke list have no bar, so pressing one yields nothing.
  if (!value.is_string()) return std::nullopt;
  const std::string& s = value.get_ref<const std::string&>();
  const std::size_t bar = s.find('|');
  if (bar == std::string::npos) return std::nullopt;
  return std::pair<std::string, std::string>{s.substr(0, bar), s.substr(bar + 1)};
}

// Checks that the press fits the button's act before anything is read from the document. A fixed
// write takes neither choice nor text, a list takes a choice, and a text field takes text only. An
// empty result means the press does nothing.
std::optional<Pair> pair_of(const Button& button, std::optional<std::size_t> choice,
                            const std::optional<std::string>& text) {
  if (text && text->size() > kMaxTextBytes) return std::nullopt;
  if (const auto* set = button.act.get<Act::Set>()) {
    if (choice || text) return std::nullopt;
    return Pair{set->path, set->value};
  }
  if (const auto* choose = button.act.get<Act::Choose>()) {
    if (choice && !text) {
      // The index comes from the caller, so it is held against the list before it is used.
      if (*choice >= choose->options.size()) return std::nullopt;
      return Pair{choose->path, choose->options[*choice].value};
    }
    // A list accepts typed text in one case only, when it is a number format list; the text is
    // parsed later, in the number format branch of by_how.
    if (text && !choice && button.how.is<How::NumberFormat>()) {
      // A typed format is at most this many characters; four bytes each at
      // the most in UTF-8, so a longer text is refused before it is read.
      const std::uint64_t max = settings::Registry::embedded().number_format_pattern_max_length();
      if (text->size() > 4 * max) return std::nullopt;
      return Pair{choose->path, Value(*text)};
    }
    return std::nullopt;
  }
  if (const auto* field = button.act.get<Act::Text>()) {
    if (!text || choice) return std::nullopt;
    // This label is cleaned before it is stored: "  Net " becomes "Net" and a blank text becomes
    // "Total". If the outcome equals the current label there is no command, so no empty edit is
    // made. Other text fields pass on what was typed, blanks included.
    if (field->path == "waterfall.totalLegendLabel") {
      std::string trimmed(plv_base::utf8::trim_white_space(*text));
      if (trimmed.empty()) trimmed = "Total";
      if (trimmed == field->current) return std::nullopt;
      return Pair{field->path, Value(trimmed)};
    }
    return Pair{field->path, Value(*text)};
  }
  return std::nullopt;
}

// Wraps ready edits in a command whose kind and flag the caller picks, for the presses that do not
// go through a property change.
std::optional<Command> edits_command(std::vector<commands::Edit> edits, Command::Kind kind,
                                     bool second_flag) {
  Command c;
  c.body = commands::Edits{std::move(edits), {}};
  c.kind = kind;
  c.second_flag = second_flag;
  return c;
}

// The path selects the operation. It yields a list of writes, which the last line turns into one
// command; an unknown path or a value of the wrong type ends the press.
std::optional<Command> quick_style_press(const Pair& p, const ToolbarInputsView& in) {
  const Value& doc = in.doc();
  std::vector<settings::Write> writes;
  if (p.path == "quickStyle.fontSize") {
    // A whole number only: 2.0 is no step.
    const auto step = mr::signed_integer(&p.value);
    // The range is checked while the step is still 64 bits wide. Without this, 4294967297 would
    // narrow to 1 and be taken for a small step.
    if (!step || *step < std::numeric_limits<std::int32_t>::min() ||
        *step > std::numeric_limits<std::int32_t>::max())
      return std::nullopt;
    writes = quick_style::step_text_size(doc, static_cast<std::int32_t>(*step));
  } else if (p.path == "quickStyle.fontFamily") {
    if (!p.value.is_string()) return std::nullopt;
    writes = quick_style::set_font_family(doc, p.value.get_ref<const std::string&>());
  } else if (p.path == "quickStyle.setColours") {
    // The press names a colour set by its id alone, and the style is taken from the inputs. An id
    // that is not among them is refused.
    const Value* id = mr::member(&p.value, "id");
    if (!id || !id->is_string()) return std::nullopt;
    const quick_style::ColourSet* set = nullptr;
    for (const auto& s : in.colours)
      if (s.id == id->get_ref<const std::string&>()) {
        set = &s;
        break;
      }
    if (!set || !in.source) return std::nullopt;
    const std::string type = mr::text_or(mr::member(&doc, "chartType"), "");
    // Pie and donut charts are coloured by column, the others by series: a donut with five columns
    // and one series needs five colours.
    const std::uint64_t count =
        type == "pie" || type == "donut" ? in.column_count : in.series_count;
    writes = quick_style::set_colour_writes(doc, set->style, count, in.source);
  } else {
    return std::nullopt;
  }
  return quick_style::command(doc, writes);
}

// The commands write the whole override object of one connector, so they start from the stored
// object, or from an empty one, to keep its other members.
std::optional<Command> connector_press(const Pair& p, std::int64_t index, const Value& doc) {
  const std::string at = "waterfall.connectorOverrides." + std::to_string(index);
  const Value* found = path::get(doc, at);
  const Value base = found && found->is_object() ? *found : Value::object();
  if (p.path == "strokeStyle") {
    const auto parts = split_pair(p.value);
    if (!parts) return std::nullopt;
    const auto width = mr::decimal_number(parts->first);
    if (!width) return std::nullopt;
    Value first = merged(base, "connectorWidth", mr::json_number(*width));
    // Both commands write the same path, and the later one replaces the earlier. The second object
    // therefore has to be built on the first: "1.5|5,5" writes the width alone, then width and
    // dash together. Built on the base, it would lose the new width.
    Value second = merged(first, "connectorDasharray", Value(parts->second));
    std::vector<Command> both;
    both.push_back(Command::change_property(at, std::move(first)));
    both.push_back(Command::change_property(at, std::move(second)));
    return Command::composite(std::move(both));
  }
  if (p.path == "connectorColor")
    return Command::change_property(at, merged(base, "connectorColor", p.value));
  return std::nullopt;
}

// Joins two property changes in one command, applied as a pair in the given order.
std::optional<Command> two_changes(std::string first_path, Value first, std::string second_path,
                                   Value second) {
  std::vector<Command> both;
  both.push_back(Command::change_property(first_path, std::move(first)));
  both.push_back(Command::change_property(second_path, std::move(second)));
  return Command::composite(std::move(both));
}

// One list entry sets two properties here. The numeric half is parsed before any change is built,
// so an unreadable number refuses the press instead of writing half of it.
std::optional<Command> pair_write(const Button& button, const Value& value) {
  const auto parts = split_pair(value);
  if (!parts) return std::nullopt;
  if (const auto* h = button.how.get<How::NumberAndText>()) {
    const auto n = mr::decimal_number(parts->first);
    if (!n) return std::nullopt;
    return two_changes(h->number_path, mr::json_number(*n), h->text_path, Value(parts->second));
  }
  // With base "annotations.cagrs.a1", the value "2|5,5" writes 2 to the line width and the style
  // name looked up for "5,5" to the line style.
  if (const auto* h = button.how.get<How::LineWidthAndStyle>()) {
    const auto n = mr::decimal_number(parts->first);
    if (!n) return std::nullopt;
    return two_changes(h->base + ".lineWidth", mr::json_number(*n), h->base + ".lineStyle",
                       Value(toolbar::arrow_dash_style(parts->second)));
  }
  // The number is in the second half here and must be a whole one; the first half is the style.
  if (const auto* h = button.how.get<How::StyleAndGap>()) {
    const auto gap = mr::decimal_integer(parts->second);
    if (!gap) return std::nullopt;
    return two_changes(h->base + ".style", Value(parts->first), h->base + ".gapPixels",
                       Value(*gap));
  }
  return std::nullopt;
}

// Only the exact text "secondaryRange" means the secondary range. A missing or different value
// counts as primary, so old and new names can be compared directly.
std::string range_name(const Value* v) {
  return v && v->is_string() && v->get_ref<const std::string&>() == "secondaryRange"
             ? "secondaryRange"
             : "primaryRange";
}

// Changing the range of a level line also converts its value, so that the line keeps its relative
// height. With primary 0 to 100 and secondary 0 to 10, a line at 40 moves to 0 + 10 * 40 / 100 =
// 4.
std::optional<Command> range_axis_press(const std::string& id, const Value& value,
                                        const ToolbarInputsView& in) {
  // The id is about to become part of a dotted path, so only a plain one is accepted.
  if (!mr::plain_id(id)) return std::nullopt;
  const std::string base = "annotations.levelLines." + id;
  const Value& doc = in.doc();
  const std::string old_name = range_name(path::get(doc, base + ".rangeAxis"));
  const std::string new_name = range_name(&value);
  if (old_name == new_name) return std::nullopt;
  Command axis = Command::change_property(base + ".rangeAxis", Value(new_name));
  const Value* v = path::get(doc, base + ".value");
  // Without a finite value or without the scales there is nothing to convert, and the range alone
  // is changed.
  if (v && v->is_number() && std::isfinite(v->get<double>()) && in.secondary_scales) {
    const SecondaryScales& s = *in.secondary_scales;
    const double x = v->get<double>();
    const double moved =
        old_name == "primaryRange"
            ? s.secondary_low + (s.secondary_high - s.secondary_low) * (x - s.primary_low) /
                                    (s.primary_high - s.primary_low)
            : s.primary_low + (s.primary_high - s.primary_low) * (x - s.secondary_low) /
                                  (s.secondary_high - s.secondary_low);
    // A source range of zero length makes the division infinite or not a number. The value is then
    // left as it is and only the range changes.
    if (std::isfinite(moved)) {
      std::vector<Command> both;
      both.push_back(std::move(axis));
      both.push_back(Command::change_property(base + ".value", Value(moved)));
      return Command::composite(std::move(both));
    }
  }
  return axis;
}

// Turns the keyword of the gridline row into style pairs. A stroke choice gives width and dash in
// one list, so both reach the gridline command together.
std::optional<Command> gridline_press(const Pair& p, const ToolbarInputsView& in) {
  gridline_style::Pairs writes;
  if (p.path == "color") {
    writes.emplace_back("color", p.value);
  } else if (p.path == "strokeStyle") {
    const auto parts = split_pair(p.value);
    if (!parts) return std::nullopt;
    const auto width = mr::decimal_number(parts->first);
    if (!width) return std::nullopt;
    writes.emplace_back("width", mr::json_number(*width));
    writes.emplace_back("dashArray", Value(parts->second));
  } else {
    return std::nullopt;
  }
  return gridline_style::command(in.doc(), in.keys, in.gridlines, writes);
}

// The path has the form part and field, such as "fill.color". The part's whole object is written,
// starting from defaults when the region has none, so a first edit also stores the remaining
// members.
std::optional<Command> region_press(const std::string& region, const Pair& p, const Value& doc) {
  const std::size_t dot = p.path.find('.');
  if (dot == std::string::npos) return std::nullopt;
  const std::string part = p.path.substr(0, dot);
  const std::string field = p.path.substr(dot + 1);
  const Value* found = path::get(doc, region);
  if (!found || !found->is_object()) return std::nullopt;
  Value object;
  if (part == "fill") {
    object = Value::object({{"color", Value("#7F7F7F")}, {"opacity", Value(0.15)}});
  } else if (part == "label") {
    object = Value::object({{"text", Value("")}, {"visible", Value(false)}});
  } else if (part == "border") {
    object =
        Value::object({{"color", Value("#7F7F7F")}, {"dashArray", Value("")}, {"width", Value(0)}});
  } else {
    return std::nullopt;
  }
  const std::string at = region + "." + part;
  // The stored object replaces the defaults as a whole and is not merged with them: a stored fill
  // with only a colour gets no opacity here.
  if (const Value* own = path::get(doc, at); own && own->is_object()) object = *own;
  if (part == "label" && field == "text") {
    if (!p.value.is_string()) return std::nullopt;
    // Typing a label that is not blank makes it visible. Clearing the text does not hide it; the
    // earlier visibility is kept, and a new label starts hidden.
    const bool shown =
        !plv_base::utf8::trim_white_space(p.value.get_ref<const std::string&>()).empty();
    object["visible"] = Value(shown || mr::is_true(mr::member(&object, "visible")));
  }
  // A border of width 0 would not show its new colour or dash, so a missing or non-positive width
  // becomes 1. Colouring a region without a border thus writes the new colour, an empty dash and
  // width 1.
  if (part == "border" && (field == "color" || field == "dashArray")) {
    const Value* width = mr::member(&object, "width");
    if (!width || !width->is_number() || !(width->get<double>() > 0)) object["width"] = Value(1);
  }
  object[field] = p.value;
  return Command::change_property(at, std::move(object));
}

// Applies one stroke edit to a number of point markers as a single command. The style is
// recognised by its key or by the button id, and parsed once before the loop, so a bad value
// refuses the press for the whole set.
std::optional<Command> stroke_targets_press(const Button& button, const How::StrokeTargets& h,
                                            const Pair& p) {
  const bool stroke_style =
      last_segment(p.path) == "strokeStyle" || button.id == "fillAndStroke.strokeStyle";
  std::optional<std::pair<double, std::string>> style;
  if (stroke_style) {
    const auto parts = split_pair(p.value);
    if (!parts) return std::nullopt;
    const auto width = mr::decimal_number(parts->first);
    if (!width) return std::nullopt;
    style.emplace(*width, parts->second);
  }
  std::vector<Command> changes;
  for (const auto& [a, b] : h.targets) {
    // A target is a pair of keys: "0" and "3" address "pointMarker.overrides.0.3" below the base.
    const std::string base = h.base + ".pointMarker.overrides." + a + "." + b + ".";
    if (style) {
      changes.push_back(
          Command::change_property(base + "strokeWidth", mr::json_number(style->first)));
      changes.push_back(Command::change_property(base + "strokeDashArray", Value(style->second)));
    } else {
      // Only the last segment of the button's path is used; the rest comes from the target.
      changes.push_back(
          Command::change_property(base + std::string(last_segment(p.path)), p.value));
    }
  }
  return Command::composite(std::move(changes));
}

// A scatter point's outline colour, or its width and dash from the style
// list, with the other half of the outline when neither the point nor its
// series holds one.
std::optional<Command> scatter_outline_press(const Button& button, const How::ScatterOutline& h,
                                             const Pair& p, const Value& doc) {
  std::vector<std::pair<std::string, Value>> writes;
  std::string written;
  // The style list is recognised by the button id and the colour by the key. Other fields of the
  // same button group are written as plain property changes.
  if (button.id == "fillAndStroke.strokeStyle") {
    const auto parts = split_pair(p.value);
    if (!parts) return std::nullopt;
    const auto width = mr::decimal_number(parts->first);
    if (!width) return std::nullopt;
    writes.emplace_back("strokeWidth", mr::json_number(*width));
    writes.emplace_back("strokeDashArray", Value(parts->second));
    written = "strokeWidth";
  } else if (last_segment(p.path) == "stroke") {
    writes.emplace_back("stroke", p.value);
    written = "stroke";
  } else {
    return Command::change_property(p.path, p.value);
  }
  // Both branches above have added at least one write, so the first element exists. For a stroke
  // style it is the width, the member named in "written".
  for (auto& w : toolbar::scatter_outline_rest(doc, h.series, h.point, written, writes[0].second))
    writes.push_back(std::move(w));
  std::vector<Command> changes;
  for (auto& [member, value] : writes)
    changes.push_back(Command::change_property(h.base + "." + member, std::move(value)));
  return Command::composite(std::move(changes));
}

// Picks the handler for the button's how. Handlers that need a text or a flag check the value's
// type first, so a value of the wrong type gives no command, and neither does a how that matches
// no branch.
std::optional<Command> by_how(const Button& button, const Pair& p, const ToolbarInputsView& in) {
  const Value& doc = in.doc();
  const Value& value = p.value;
  // A copy, not a view, since several handlers below take the key without the rest of the path.
  const std::string key(last_segment(p.path));
  const auto text = [&]() -> const std::string* {
    return value.is_string() ? &value.get_ref<const std::string&>() : nullptr;
  };
  const auto flag = [&]() -> std::optional<bool> {
    if (!value.is_boolean()) return std::nullopt;
    return value.get<bool>();
  };
  const How& how = button.how;
  if (how.is<How::Plain>()) return Command::change_property(p.path, value);
  if (const auto* h = how.get<How::LabelStyle>()) {
    // The family is stored as a number, and only 0 and 1 are let through to the cast.
    if (h->family > 1) return std::nullopt;
    return label_style::command(doc, static_cast<label_style::Family>(h->family), key, value,
                                in.keys, in.column_count, in.series_count);
  }
  if (how.is<How::QuickStyle>()) return quick_style_press(p, in);
  if (const auto* h = how.get<How::SeriesColour>()) {
    if (!text()) return std::nullopt;
    return chart_writes::series_colour(doc, h->series, *text());
  }
  if (const auto* h = how.get<How::LabelText>()) {
    if (!text()) return std::nullopt;
    return chart_writes::label_text(doc, h->first, h->second, *text());
  }
  if (how.is<How::AxisLabelStyle>())
    return axis_label_style::command(doc, key, value, in.keys, in.tick_labels);
  // A null value is handed on as no value at all, which the callee can tell apart from a written
  // one.
  if (const auto* h = how.get<How::LineLabelStyle>())
    return line_label_style(in, h->base, key,
                            value.is_null() ? std::nullopt : std::optional<Value>(value));
  if (how.is<How::ScatterLabelStyle>()) return scatter_label_style(in.keys, p.path, value);
  if (const auto* h = how.get<How::NumberFormat>()) {
    // An object is a ready format from the list and is stored as it is. A text was typed by the
    // user: it must parse, and it is then stored as the custom format with mode "custom".
    if (value.is_object()) return Command::change_property(p.path, value);
    if (!text()) return std::nullopt;
    auto typed = numfmt::typed_format(*text(), h->first, h->second, h->number);
    auto* format = std::get_if<Value>(&typed);
    if (!format) return std::nullopt;
    return Command::change_property(
        p.path, Value::object({{"customFormat", std::move(*format)}, {"mode", Value("custom")}}));
  }
  if (how.is<How::ChartType>()) {
    if (!text()) return std::nullopt;
    return chart_writes::chart_type(doc, *text());
  }
  if (const auto* h = how.get<How::SeriesVisibility>()) {
    if (!flag()) return std::nullopt;
    return chart_writes::series_visibility(doc, h->series, *flag());
  }
  if (const auto* h = how.get<How::LegendItem>()) {
    if (!flag()) return std::nullopt;
    // A barMekko chart counts one legend item more than it has series, so three series give a
    // count of four.
    const bool mekko = mr::text_or(mr::member(&doc, "chartType"), "") == "barMekko";
    return chart_writes::legend_items(doc, {h->index}, *flag(), in.series_count + (mekko ? 1 : 0));
  }
  if (how.is<How::LegendTotal>()) {
    if (!flag()) return std::nullopt;
    return chart_writes::legend_total(doc, *flag(), in.series_count);
  }
  if (how.is<How::SetValue>())
    return edits_command({commands::Edit::set(p.path, value)}, Command::Kind::SetValue, false);
  if (const auto* h = how.get<How::WaterfallText>()) {
    if (!text()) return std::nullopt;
    // The document is read only here, so the edits are worked out on a copy that is then dropped.
    // No edits means nothing would change and no command is made.
    Value copy = doc;
    auto edits = waterfall_metadata_edits(copy, h->columns, *text());
    if (edits.empty()) return std::nullopt;
    return edits_command(std::move(edits), Command::Kind::WaterfallMetadata, true);
  }
  if (const auto* h = how.get<How::WaterfallFlag>()) {
    if (!flag()) return std::nullopt;
    Value copy = doc;
    auto edits = waterfall_metadata_edits(copy, h->columns, *flag());
    if (edits.empty()) return std::nullopt;
    return edits_command(std::move(edits), Command::Kind::WaterfallMetadata, true);
  }
  if (const auto* h = how.get<How::Connector>()) return connector_press(p, h->index, doc);
  if (how.is<How::StackOrder>()) return Command::change_stack_order(p.path, value);
  if (const auto* h = how.get<How::SeriesAxis>()) {
    if (!text()) return std::nullopt;
    return combo::bind_series_to_axes(doc, {h->series}, *text());
  }
  if (const auto* h = how.get<How::SeriesType>()) {
    if (!text()) return std::nullopt;
    // Clustered and stacked are both bars and pass their text on as the arrangement; a line has
    // none. Other texts are refused.
    if (*text() == "clustered" || *text() == "stacked")
      return combo::series_type_change(doc, h->series, "bar", *text());
    if (*text() == "line") return combo::series_type_change(doc, h->series, "line", std::nullopt);
    return std::nullopt;
  }
  if (how.is<How::NumberAndText>() || how.is<How::LineWidthAndStyle>() ||
      how.is<How::StyleAndGap>())
    return pair_write(button, value);
  if (how.is<How::CurveType>()) {
    constexpr std::string_view kEnd = ".curveType";
    // The path of the parameter is made by cutting this ending off, so a path that ends otherwise
    // cannot be used.
    if (!std::string_view(p.path).ends_with(kEnd) || !flag()) return std::nullopt;
    const std::string base = p.path.substr(0, p.path.size() - kEnd.size());
    // Type and parameter change together: smoothing on writes "cardinal" with 0.85, off writes
    // "linear" with 1.
    return two_changes(p.path, Value(*flag() ? "cardinal" : "linear"), base + ".curveParameter",
                       *flag() ? Value(0.85) : Value(1));
  }
  if (how.is<How::Nothing>()) return std::nullopt;
  // The how holds the side the axis is on now, and the pressed value is the side it should move
  // to.
  if (const auto* h = how.get<How::AxisSwap>()) {
    if (!text()) return std::nullopt;
    return axis_swap(doc, h->text, *text());
  }
  if (const auto* h = how.get<How::SegmentStyle>())
    return segment_style::command(doc, std::vector<std::string>(in.keys.begin(), in.keys.end()),
                                  in.column_count, h->text, value);
  if (const auto* h = how.get<How::RangeAxis>()) return range_axis_press(h->level_line, value, in);
  // The pair's path is not used here; the target is rebuilt from the base and the text is split
  // into parts first.
  if (const auto* h = how.get<How::LabelParts>()) {
    if (!text()) return std::nullopt;
    return Command::change_property(h->base + ".labelParts", mr::split_parts(*text()));
  }
  if (how.is<How::GridlineStyle>()) return gridline_press(p, in);
  if (const auto* h = how.get<How::RegionPart>()) return region_press(h->region, p, doc);
  if (const auto* h = how.get<How::StrokeTargets>()) return stroke_targets_press(button, *h, p);
  if (const auto* h = how.get<How::DirectLabelColour>())
    return direct_label_colour(h->indices, value);
  // The pressed value plays no role in this branch: it requests visible labels whatever the button
  // carries.
  if (how.is<How::DirectLabelsVisible>()) return actions::direct_labels_visible(true);
  if (const auto* h = how.get<How::ScatterOutline>()) return scatter_outline_press(button, *h, p, doc);
  return std::nullopt;
}

}  // namespace press_impl

// Runs a press in three steps: resolve what is written, let the selection widen it, and otherwise
// build the command for the single button. An empty result at the first step ends the press before
// the document is consulted.
std::optional<Command> command(const Button& button, std::optional<std::size_t> choice,
                               const std::optional<std::string>& text,
                               const ToolbarInputsView& inputs) {
  auto pair = press_impl::pair_of(button, choice, text);
  if (!pair) return std::nullopt;
  const std::vector<std::string> keys(inputs.keys.begin(), inputs.keys.end());
  // The fan-out knows the buttons it widens by their ids.
  auto fanned = multi::fan(inputs.doc(), keys, inputs.column_count, inputs.series_count, button.id,
                           pair->value);
  // Once the fan-out has handled the press its result is final. Going on to by_how as well would
  // build a second command for the same press.
  if (auto* handled = std::get_if<multi::Handled>(&fanned)) return std::move(handled->command);
  return press_impl::by_how(button, *pair, inputs);
}

}  // namespace plv_pptx_ui_model::menus::toolbar_actions
