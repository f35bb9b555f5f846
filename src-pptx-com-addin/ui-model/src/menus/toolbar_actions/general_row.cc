// The chart-wide row: the chart type, the "Manage Series" panel, the
// waterfall "Column types" panel, the "Quick style" panel and "Data". It is
// built eagerly for every series, so a chart of a thousand series gives a
// panel of a thousand rows each time the toolbar is made.
#include <algorithm>
#include <array>

#include "menus/toolbar_actions/module_reading.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"
#include "plv_pptx_ui_model/menus/bar_toolbars.h"
#include "plv_pptx_ui_model/menus/combo.h"
#include "plv_pptx_ui_model/menus/quick_style.h"
#include "plv_pptx_ui_model/path.h"

namespace plv_pptx_ui_model::menus::toolbar_actions {

using plv_json::Value;
namespace mr = module_reading;

namespace general_row_impl {

// The fixed part of the font list. quick_style_panel puts the chart's own font in front when it is
// not one of these.
constexpr std::array<std::string_view, 8> kFonts = {"Arial",        "Calibri", "Courier New",
                                                    "Helvetica",    "Tahoma",  "Times New Roman",
                                                    "Trebuchet MS", "Verdana"};

// True for text that is empty or all white space, so such names give way to numbered ones like
// "Series 1" or "Column 1".
bool blank(std::string_view s) { return plv_base::utf8::trim_white_space(s).empty(); }

// Only the JSON false hides.
bool not_false(const Value* v) { return !(v && v->is_boolean() && !v->get<bool>()); }

const Value* pointer(const Value& doc, std::initializer_list<std::string_view> keys) {
  return plv_json::find_path(doc, keys);
}

// The palette as a pick list with `colour` selected ignoring ASCII case.
std::pair<Options, std::optional<std::size_t>> fill_choice(std::span<const std::string> palette,
                                                           const std::string& colour) {
  Options options;
  // The extra place is for the colour that keep_current may append.
  options.reserve(palette.size() + 1);
  bool found = false;
  // One past the last entry, so it names no option until a match is found or keep_current appends
  // the colour.
  std::size_t index = palette.size();
  for (std::size_t i = 0; i < palette.size(); ++i) {
    // The first match wins: with "#FFF" and "#fff" both in the palette, either spelling selects
    // the earlier one.
    if (!found && plv_base::ascii::iequal(palette[i], colour)) {
      found = true;
      index = i;
    }
    options.push_back(Option{palette[i], Value(palette[i])});
  }
  // This must run before options is moved out, since it may add to it. With a palette of three, an
  // unlisted "#123456" becomes a fourth option at index 3, while an empty colour adds nothing and
  // leaves no selection.
  const auto [kept, at] = keep_current(options, found, index, colour);
  return {std::move(options), kept ? std::optional<std::size_t>(at) : std::nullopt};
}

void legend_and_fill(const Value& doc, std::uint64_t i, const ToolbarInputsView& in, bool visible,
                     Row& row);

// Buttons are appended in the column order of series_panel: visible, types, axes, legend, fill. A
// change of order here needs the same change there, or buttons land under the wrong heading.
Row series_row(const Value& doc, std::uint64_t i, const ToolbarInputsView& in, bool type_column,
               bool axis_column, const std::vector<combo::AxisOption>& axis_options,
               bool combo_chart) {
  const std::string n = std::to_string(i);
  const std::string prefix = "generalChart.seriesVisibility.";
  Row row;
  // One visible, three type, two axis, one legend and one fill button.
  row.buttons.reserve(8);
  row.label = series_name(doc, i);
  // A series with no override, or with one that is not a boolean, counts as visible.
  const bool visible = not_false(path::get(doc, "seriesVisibility.overrides." + n));
  // The act carries the opposite of the present state, so pressing the button toggles it. The row
  // has to be rebuilt after a write for the next press to go the other way.
  Button v = button(prefix + "visible." + n, "Visible",
                    Act::Set{"seriesVisibility.overrides." + n, Value(!visible)});
  v.checked = visible;
  v.how = How::SeriesVisibility{i};
  row.buttons.push_back(std::move(v));
  if (type_column) {
    const std::string current = combo::type_toggle_value(doc, i);
    for (const auto& [value, label] :
         {std::pair{"line", "Line"}, std::pair{"stacked", "Stacked bar, applies to all bar series"},
          std::pair{"clustered", "Clustered bar, applies to all bar series"}}) {
      const bool checked = current == value;
      // The type already in use is disabled, so pressing it writes nothing. The others form a
      // radio group through the shared group name.
      Button b = button(
          prefix + "type." + n + "." + value, label,
          checked ? Act(Act::Disabled{}) : Act(Act::Set{"combo.seriesTypes." + n, Value(value)}));
      b.group = prefix + "type." + n;
      b.checked = checked;
      b.how = How::SeriesType{i};
      row.buttons.push_back(std::move(b));
    }
  }
  if (axis_column) {
    const std::string role = combo::series_axis_role(doc, i);
    // In a combo chart a bar series cannot change its axis, so all its axis buttons are disabled
    // and the current one still shows as checked.
    const bool locked = combo_chart && combo::panel_type(doc, i) == "bar";
    for (const auto& option : axis_options) {
      const bool checked = option.value == role;
      // "axis" is the same bare name for every series. Which series is meant is told only by
      // How::SeriesAxis below, so the two must be set together.
      Button b = button(
          prefix + "axis." + n + "." + option.value, option.label,
          checked || locked ? Act(Act::Disabled{}) : Act(Act::Set{"axis", Value(option.value)}));
      b.group = prefix + "axis." + n;
      b.checked = checked;
      b.how = How::SeriesAxis{i};
      row.buttons.push_back(std::move(b));
    }
  }
  legend_and_fill(doc, i, in, visible, row);
  return row;
}

// A point group of a scatter or bubble chart: hidden by its name, as the
// chart hides its points, and listed in the legend and coloured by its index.
Row scatter_series_row(const Value& doc, std::uint64_t i, const std::string& name,
                       const ToolbarInputsView& in) {
  const std::string prefix = "generalChart.seriesVisibility.";
  Row row;
  row.label = name;
  // A missing or malformed map is read as an empty object, which makes every group visible.
  const Value* shown = path::get(doc, "scatter.categoryVisibility");
  // A copy of the whole map is edited and written back as one value. The key is the group's name,
  // and a name with a "." in it could not serve as a path segment.
  Value names = shown && shown->is_object() ? *shown : Value::object();
  // Read before the map is edited below, because the edit changes the very entry looked up here.
  const bool visible = not_false(plv_json::find(names, name));
  // Hiding stores false and showing removes the entry, since absence already means visible. With
  // an empty map, hiding "A" writes {"A": false}, and showing it again writes an empty map.
  if (visible)
    names[name] = Value(false);
  else
    names.erase(name);
  Button v = button(prefix + "visible." + std::to_string(i), "Visible",
                    Act::Set{"scatter.categoryVisibility", std::move(names)});
  v.checked = visible;
  row.buttons.push_back(std::move(v));
  legend_and_fill(doc, i, in, visible, row);
  return row;
}

// Appends the last two buttons, which series rows and point group rows share. The caller must have
// set row.label, as the fill button's text is made from it.
void legend_and_fill(const Value& doc, std::uint64_t i, const ToolbarInputsView& in, bool visible,
                     Row& row) {
  const std::string n = std::to_string(i);
  const std::string prefix = "generalChart.seriesVisibility.";
  const bool legend = not_false(path::get(doc, "legend.itemVisibility." + n));
  // A hidden series has no legend entry to switch: the button is disabled and unchecked, but the
  // stored legend setting is left alone and applies again once the series is shown.
  Button l = button(
      prefix + "legend." + n, "Legend",
      visible ? Act(Act::Set{"legend.itemVisibility." + n, Value(!legend)}) : Act(Act::Disabled{}));
  l.checked = visible && legend;
  l.how = How::LegendItem{i};
  row.buttons.push_back(std::move(l));
  const Value* colours = pointer(doc, {"legend", "colors"});
  // Fewer colours than series is allowed: past the end there is no current colour, and the fill
  // list opens with nothing selected.
  const Value* colour =
      colours && colours->is_array() && i < colours->size() ? &(*colours)[i] : nullptr;
  Button f =
      button(prefix + "colour." + n, row.label + " fill" + std::string(mr::kDrop), Act::Disabled{});
  // Without a palette the fill button stays disabled, even when the series has a stored colour.
  if (!in.palette.empty()) {
    auto [options, current] = fill_choice(in.palette, mr::text_or(colour, ""));
    f.act = Act::Choose{current, "legend.colors." + n, std::move(options)};
  }
  f.how = How::SeriesColour{i};
  row.buttons.push_back(std::move(f));
}

// The waterfall's total has an editable legend text where other rows have the visible button,
// followed by its own legend switch and fill. It is not a numbered series, so its paths hold
// "total" instead of an index.
Row total_row(const Value& doc, const ToolbarInputsView& in) {
  const std::string label = [&] {
    // A missing, non-text or empty label is shown as "Total".
    const auto t = mr::text(pointer(doc, {"waterfall", "totalLegendLabel"}));
    return t && !t->empty() ? *t : std::string("Total");
  }();
  Row row;
  row.label = label;
  row.buttons.push_back(button("generalChart.seriesVisibility.total.label", label,
                               Act::Text{"waterfall.totalLegendLabel", label}));
  const Value* shown = pointer(doc, {"legend", "itemVisibility", "total"});
  const bool hidden = shown && shown->is_boolean() && !shown->get<bool>();
  // The value to write is simply hidden: a hidden entry gets true and a shown one gets false.
  Button l = button("generalChart.seriesVisibility.legend.total", "Legend",
                    Act::Set{"legend.itemVisibility.total", Value(hidden)});
  l.checked = !hidden;
  l.how = How::LegendTotal{};
  row.buttons.push_back(std::move(l));
  std::string colour = mr::text_or(pointer(doc, {"waterfall", "totalBarColor"}), "#808080");
  // "spreadsheet" stands for the cell colours. It is resolved to the first text in the second row
  // of seriesDataColors, skipping that row's cell 0, or to "#4a90e2" when there is none. For [[],
  // [null, null, "#112233"]] the result is "#112233".
  if (colour == "spreadsheet") {
    colour = "#4a90e2";
    const Value* cells = pointer(doc, {"seriesDataColors"});
    const Value* second = cells && cells->is_array() && cells->size() > 1 ? &(*cells)[1] : nullptr;
    if (second && second->is_array())
      for (std::size_t k = 1; k < second->size(); ++k)
        if ((*second)[k].is_string()) {
          colour = (*second)[k].get<std::string>();
          break;
        }
  }
  // Unlike the series fill, this is offered even with an empty palette if the colour is a literal,
  // because keep_current then appends it. The default "#808080" alone gives a list of one, already
  // selected.
  auto [options, current] = fill_choice(in.palette, colour);
  row.buttons.push_back(button(
      "generalChart.seriesVisibility.total.colour", "Total fill \xE2\x96\xBE",
      options.empty() ? Act(Act::Disabled{})
                      : Act(Act::Choose{current, "waterfall.totalBarColor", std::move(options)})));
  return row;
}

// Builds the table behind "Manage Series". The number beside each column heading is how many of a
// row's buttons it covers; 0 marks the row's label. Type and axis columns are added under the same
// flags that are passed to series_row, which keeps headings and buttons in step.
Button series_panel(const Value& doc, const ToolbarInputsView& in) {
  const std::string type = mr::text_or(mr::member(&doc, "chartType"), "");
  const bool type_column = combo::shows_type_column(doc);
  const bool axis_column = combo::shows_axis_column(doc);
  const auto axis_options =
      axis_column ? combo::axis_toggle_options(doc) : std::vector<combo::AxisOption>{};
  Act::Table table;
  table.columns.push_back({"Series", 0});
  table.columns.push_back({"Visible", 1});
  if (type_column) table.columns.push_back({"Type", 3});
  if (axis_column) table.columns.push_back({"Axis", 2});
  table.columns.push_back({"Legend", 1});
  table.columns.push_back({"Fill", 1});
  // The total comes first, ahead of the numbered series.
  if (type == "waterfall") table.rows.push_back(total_row(doc, in));
  if (type == "scatter" || type == "bubble") {
    // The grid's rows are points; the series are the groups drawn.
    table.rows.reserve(in.drawn_series.size());
    // Here k is the position among the drawn groups, which also indexes the legend entries and
    // colours, while the name decides visibility.
    for (std::size_t k = 0; k < in.drawn_series.size(); ++k)
      table.rows.push_back(scatter_series_row(doc, k, in.drawn_series[k], in));
  } else {
    // A barMekko chart's indices start at 1. With a series_count of 3, rows are made for 1, 2 and
    // 3, and series_name reads rows 2, 3 and 4 of seriesData for them.
    const std::uint64_t first = type == "barMekko" ? 1 : 0;
    // Adds to the present size, as a waterfall's total row is already in the table.
    table.rows.reserve(table.rows.size() + in.series_count);
    for (std::uint64_t k = 0; k < in.series_count; ++k)
      table.rows.push_back(
          series_row(doc, first + k, in, type_column, axis_column, axis_options, type == "combo"));
  }
  // One entry per row, so this has to come after the last row is added.
  table.row_texts.assign(table.rows.size(), std::nullopt);
  return button("generalChart.seriesVisibility", "Manage Series", std::move(table));
}

// Makes one row for each header cell after the first, holding three type buttons and two segment
// buttons. That matches the 3 and 2 of the columns declared below.
Button column_panel(const Value& doc) {
  Act::Table table;
  table.columns = {{"Column", 0}, {"Type", 3}, {"Segments", 2}};
  const Value* data = mr::member(&doc, "seriesData");
  const Value* headers = data && data->is_array() && !data->empty() ? &(*data)[0] : nullptr;
  // Cell 0 of the header row is skipped, so ["", "Q1", "Q2"] gives j = 0 for "Q1" and j = 1 for
  // "Q2". Comparing j + 1 with the size, instead of j with size minus one, keeps an empty header
  // row from wrapping around.
  if (headers && headers->is_array())
    for (std::size_t j = 0; j + 1 < headers->size(); ++j) {
      const std::string header = settings::js_string((*headers)[j + 1]);
      const auto flags = bar_toolbars::waterfall_metadata(doc, static_cast<std::int64_t>(j));
      // A column flagged as both start and total is shown as a start column.
      const std::string current = flags.start_bar  ? "start"
                                  : flags.is_total ? "total"
                                                   : "contribution";
      const std::string prefix = "generalChart.columnProperties." + std::to_string(j);
      Row row;
      // The fallback counts from 1, so a blank header at j = 1 reads "Column 2".
      row.label = blank(header) ? "Column " + std::to_string(j + 1) : header;
      for (const auto& [value, label] :
           {std::pair{"start", "Start"}, std::pair{"contribution", "Contribution"},
            std::pair{"total", "Total"}}) {
        const bool checked = current == value;
        // The first column's type is locked: all three of its buttons are disabled. Elsewhere the
        // act names "waterfall.columns" without an index, and How::WaterfallText carries the
        // column, so neither works without the other.
        Button b = button(prefix + ".type." + value, label,
                          checked || j == 0 ? Act(Act::Disabled{})
                                            : Act(Act::Set{"waterfall.columns", Value(value)}));
        b.group = prefix + ".type";
        b.checked = checked;
        b.how = How::WaterfallText{{j}};
        row.buttons.push_back(std::move(b));
      }
      for (const auto& [value, label, flag] :
           {std::tuple{"solid", "Solid total bar", false},
            std::tuple{"segmented", "Segmented (stacked series)", true}}) {
        // The tuple's flag is the value of show_segments that each button stands for, and also the
        // boolean it writes.
        const bool checked = flag == flags.show_segments;
        // Only start and total columns can switch between solid and segmented. For a contribution
        // column both buttons are disabled, though one still shows as checked.
        const bool totalish = flags.is_total || flags.start_bar;
        Button b = button(prefix + ".display." + value, label,
                          totalish && !checked ? Act(Act::Set{"waterfall.columns", Value(flag)})
                                               : Act(Act::Disabled{}));
        b.group = prefix + ".display";
        b.checked = checked;
        b.how = How::WaterfallFlag{{j}};
        row.buttons.push_back(std::move(b));
      }
      table.rows.push_back(std::move(row));
    }
  // Without usable headers there is nothing to list, so the button is plain and disabled instead
  // of opening an empty table.
  if (table.rows.empty())
    return button("generalChart.columnProperties", "Column types", Act::Disabled{});
  table.row_texts.assign(table.rows.size(), std::nullopt);
  return button("generalChart.columnProperties", "Column types", std::move(table));
}

// Builds three rows: text size, font and colour set. The controls are made first and put in the
// table at the end, where the order of rows has to agree with row_texts.
Button quick_style_panel(const Value& doc, const ToolbarInputsView& in) {
  const std::string font = quick_style::dominant_value(doc, "fontFamily").value_or("Arial");
  std::vector<std::string> fonts;
  // An unlisted font goes first, so "Georgia" gives nine choices with "Georgia" at index 0. The
  // comparison is exact, so a name in another case is listed as a font of its own.
  if (std::find(kFonts.begin(), kFonts.end(), font) == kFonts.end()) fonts.push_back(font);
  for (std::string_view f : kFonts) fonts.emplace_back(f);
  Options font_options;
  std::optional<std::size_t> font_at;
  for (const auto& f : fonts) {
    // A match is certain, since the font is either in kFonts or was just added.
    if (!font_at && f == font) font_at = font_options.size();
    font_options.push_back(Option{f, Value(f)});
  }
  Button family = button("generalChart.quickStyle.fontFamily", font + std::string(mr::kDrop),
                         Act::Choose{font_at, "quickStyle.fontFamily", std::move(font_options)});
  family.how = How::QuickStyle{};

  // The index k counts only when matched is true.
  const auto [matched, k] = quick_style::matching_set(doc, in.colours);
  Options sets;
  for (const auto& set : in.colours) {
    Value swatches = Value::array();
    const Value* palette = mr::member(&set.style, "palette");
    // At most four colours are shown per set. A set without a palette array is still listed, with
    // no swatches.
    if (palette && palette->is_array())
      for (std::size_t i = 0; i < palette->size() && i < 4; ++i) swatches.push_back((*palette)[i]);
    // The value is an object, not plain text: the id identifies the set and the swatches are for
    // display.
    sets.push_back(Option{
        set.name, Value::object({{"id", Value(set.id)}, {"swatches", std::move(swatches)}})});
  }
  // The matching set's name is shown. With sets but no match the text invites a choice, and with
  // no sets at all it says so.
  const std::string set_label = matched && k < in.colours.size() ? in.colours[k].name
                                : !in.colours.empty()            ? std::string("Choose a set")
                                                                 : std::string("No chart defaults");
  // Without a source the button is disabled even when sets exist, but it keeps the label worked
  // out above.
  const bool offered = !in.colours.empty() && in.source;
  Button colours =
      button("generalChart.quickStyle.setColours", set_label,
             offered ? Act(Act::Choose{matched ? std::optional<std::size_t>(k) : std::nullopt,
                                       "quickStyle.setColours", std::move(sets)})
                     : Act(Act::Disabled{}));
  colours.how = How::QuickStyle{};

  Row sizes;
  sizes.label = "Text size";
  // The value written is the step, -1 or 1, not a font size. Each direction is disabled by its own
  // check, so one can be off while the other still works.
  for (const auto& [d, label, suffix] :
       {std::tuple{-1, "Smaller", "sizeDown"}, std::tuple{1, "Larger", "sizeUp"}}) {
    Button b = button(std::string("generalChart.quickStyle.") + suffix, label,
                      quick_style::can_step_text_size(doc, d)
                          ? Act(Act::Set{"quickStyle.fontSize", Value(d)})
                          : Act(Act::Disabled{}));
    b.how = How::QuickStyle{};
    sizes.buttons.push_back(std::move(b));
  }
  Act::Table table;
  table.rows.push_back(std::move(sizes));
  table.rows.push_back(Row{"Font", {std::move(family)}});
  table.rows.push_back(Row{"Set colours", {std::move(colours)}});
  // One text per row, in row order; only the text size row has one. The literal is split before "1
  // pt" because a hexadecimal escape takes every hex digit that follows, and the 1 would be read
  // as part of it.
  table.row_texts = {std::string("all text \xC2\xB1"
                                 "1 pt"),
                     std::nullopt, std::nullopt};
  table.caption = "Quick style";
  return button("generalChart.quickStyle", "Quick style", std::move(table));
}

}  // namespace general_row_impl

// A type that is not in the table is shown by its raw value, so "scatter" stays "scatter". The
// match is exact in case.
std::string chart_type_label(std::string_view value) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kLabels = {{
      {"line", "Line"},
      {"mekko", "Marimekko"},
      {"combo", "Combo"},
      {"barMekko", "Bar Mekko"},
      {"waterfall", "Waterfall"},
      {"stackedBar", "Stacked Bar"},
      {"stackedArea", "Area"},
      {"clusteredBar", "Clustered Bar"},
      {"stackedBar100", "100% Stacked Bar"},
      {"stackedArea100", "100% Area"},
  }};
  for (const auto& [v, label] : kLabels)
    if (v == value) return std::string(label);
  return std::string(value);
}

// Takes the first cell of the series' row in seriesData. Row 0 holds the headers, so series 0 is
// read from row 1. A missing or blank name becomes "Series " and the number counted from 1.
std::string series_name(const Value& document, std::uint64_t series) {
  const Value* data = mr::member(&document, "seriesData");
  std::string name;
  // Tests that row series + 1 exists without computing the sum, which could wrap for a huge index;
  // the first comparison in turn keeps the subtraction from wrapping. With four rows, series 2
  // passes (4 - 2 > 1) and series 3 does not, giving "Series 4".
  if (data && data->is_array() && series < data->size() && data->size() - series > 1) {
    const Value& row = (*data)[series + 1];
    if (row.is_array() && !row.empty()) name = settings::js_string(row[0]);
  }
  if (!general_row_impl::blank(name)) return name;
  return "Series " + std::to_string(series + 1);
}

// Returns a single row whose buttons follow the module's "keyOrder". Without that list, the row
// holds only the "Data" button.
std::vector<Row> general_row(const Value& module, const ToolbarInputsView& inputs) {
  namespace impl = general_row_impl;
  const Value& doc = inputs.doc();
  const Value* controls = mr::member(mr::config_of(module), "controls");
  std::vector<std::string> keys;
  const Value* order = mr::member(controls, "keyOrder");
  if (order && order->is_array())
    for (const Value& k : *order)
      if (k.is_string()) keys.push_back(k.get<std::string>());
  constexpr std::array<std::string_view, 4> kDefaults = {"chartType", "seriesVisibility",
                                                         "columnProperties", "quickStyle"};
  std::vector<std::string> ordered;
  // The four known controls come first in this fixed order, each at most once, and the rest follow
  // in their listed order. So ["quickStyle", "x", "chartType"] becomes chartType, quickStyle, x.
  // "orientation" is dropped.
  for (std::string_view d : kDefaults)
    if (std::find(keys.begin(), keys.end(), d) != keys.end()) ordered.emplace_back(d);
  for (const auto& k : keys)
    if (k != "orientation" && std::find(kDefaults.begin(), kDefaults.end(), k) == kDefaults.end())
      ordered.push_back(k);

  Row row;
  row.label = mr::caption(module, "Chart Settings");
  for (const auto& k : ordered) {
    if (k == "chartType") {
      const Value* chooser = mr::member(controls, "chartType");
      const std::string current = mr::text_or(mr::member(chooser, "currentValue"), "");
      Options options;
      std::optional<std::size_t> at;
      const Value* listed = mr::member(chooser, "options");
      if (listed && listed->is_array())
        for (const Value& v : *listed)
          if (v.is_string()) {
            // The index is taken before the option is added, so it is the place the option is
            // about to get. Entries that are not text are skipped and do not count.
            if (!at && v.get_ref<const std::string&>() == current) at = options.size();
            options.push_back(Option{chart_type_label(v.get_ref<const std::string&>()), v});
          }
      // With fewer than two types there is nothing to choose, so the button only shows the current
      // one.
      Button b =
          button("generalChart.chartType", chart_type_label(current) + std::string(mr::kDrop),
                 options.size() < 2 ? Act(Act::Disabled{})
                                    : Act(Act::Choose{at, "chartType", std::move(options)}));
      b.how = How::ChartType{};
      row.buttons.push_back(std::move(b));
    } else if (k == "seriesVisibility") {
      row.buttons.push_back(impl::series_panel(doc, inputs));
    } else if (k == "columnProperties") {
      row.buttons.push_back(impl::column_panel(doc));
    } else if (k == "quickStyle") {
      row.buttons.push_back(impl::quick_style_panel(doc, inputs));
    } else {
      // Any other listed key still gets a button, labelled but disabled, so its place in the row
      // is kept.
      row.buttons.push_back(button("generalChart." + k, label_of(k), Act::Disabled{}));
    }
  }
  // Added last, whatever the module lists.
  Button data = button("generalChart.data", "Data", Act::Set{"", Value()});
  data.how = How::Nothing{};
  row.buttons.push_back(std::move(data));
  // Not a braced list: that would copy the row, panels and all.
  std::vector<Row> out;
  out.push_back(std::move(row));
  return out;
}

}  // namespace plv_pptx_ui_model::menus::toolbar_actions
