// The toolbar modules of a selected bar or segment: fill and stroke, a
// waterfall column's metadata, the segment order and a bar mekko's bar
// order.
#include <algorithm>
#include <initializer_list>
#include <limits>
#include <string>

#include "menus/bar_toolbars/common.h"
#include "menus/toolbar/common.h"
#include "plv_pptx_ui_model/menus/bar_toolbars.h"

namespace plv_pptx_ui_model::menus::bar_toolbars {

using plv_json::Value;
namespace td = toolbar::detail;

namespace {

// Builds the toolbar modules of a bar or segment from the document and the attributes of the
// clicked element. bar_modules reads the chart type, always adds the fill and stroke module, then
// adds the others where the chart calls for them. fill_stroke_config turns the series and column
// attributes into Index values and uses them as keys: an override for the single bar comes first,
// then a setting for the whole series, then a fixed default. bar_override hides that the mekko
// kinds store their overrides in another layout.
bool kind_in(std::string_view s, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// A missing, empty or non-text chart type reads as "bar", so later comparisons have a usable name.
std::string chart_type_of(const Value& doc) {
  const Value* t = doc.is_object() ? plv_json::find(doc, "chartType") : nullptr;
  return t && t->is_string() && !t->get_ref<const std::string&>().empty()
             ? t->get_ref<const std::string&>()
             : std::string("bar");
}

// The view points into the map's own string, so it is valid only while the attribute map lives and
// is unchanged.
std::optional<std::string_view> attr(const AttrMap& attrs, std::string_view name) {
  const auto it = attrs.find(name);
  if (it == attrs.end()) return std::nullopt;
  return std::string_view(it->second);
}

// The spreadsheet colour table counts rows and columns from 1 (its row 0 and
// column 0 are the data grid's headers).
std::string plus_one_key(const Index& i, std::string_view total) {
  switch (i.kind) {
    case Index::Kind::Number:
      // Adding 1 to the largest 64-bit number would overflow, which is undefined for signed
      // integers, so its successor is written out as text. Ordinary numbers are just raised by
      // one: 2 gives "3".
      if (i.number == std::numeric_limits<std::int64_t>::max()) return "9223372036854775808";
      return std::to_string(i.number + 1);
    case Index::Kind::Total:
      return std::string(total);
    case Index::Kind::NaN:
      break;
  }
  return "NaN";
}

// More than one series, by the drawn rows, else the data grid, else the
// legend's colours.
bool several_series(const Context& context) {
  // When drawn rows are known they decide alone; the grid and the legend are not consulted even if
  // they disagree.
  if (context.facts.series_values && !context.facts.series_values->empty())
    return context.facts.series_values->size() >= 2;
  const Value* rows = context.at("seriesData");
  // The first grid row is the header, so three rows are needed for two series. Exactly two rows
  // answer no at once, while fewer fall through to the legend.
  if (rows && rows->is_array() && rows->size() >= 2) return rows->size() >= 3;
  const Value* colours = context.at("legend.colors");
  return colours && colours->is_array() && colours->size() >= 2;
}

std::string bar_order(const Value* sort) {
  // The short form "asc" is translated, and "desc" needs no line of its own because unknown or
  // missing values end at "heightDesc".
  if (td::is_text(sort, "asc")) return "heightAsc";
  for (const char* known : {"heightDesc", "heightAsc", "widthAsc", "widthDesc", "dataOrder"})
    if (td::is_text(sort, known)) return known;
  return "heightDesc";
}

}  // namespace

const Value* bar_override(const Value& doc, std::string_view chart_type, const Index& series,
                          const Index& column) {
  // The nesting is reversed between the two layouts. For series 1 and column 2 a bar mekko is read
  // at "barMekko.overrides", then 2, then 1; a plain bar at "bar.series", then 1, "overrides",
  // then 2.
  if (chart_type == "barMekko" || chart_type == "mekko")
    return index(index(value_at(doc, std::string(chart_type) + ".overrides"), column.key()),
                 series.key());
  return index(td::member(index(value_at(doc, "bar.series"), series.key()), "overrides"),
               column.key());
}

Value fill_stroke_config(const Value& doc, const AttrMap& attrs, std::string_view chart_type) {
  // A series may be the total bar, a column may not, hence the differing flags.
  const Index series = Index::read(attr(attrs, "data-series-index"), true);
  const Index column = Index::read(attr(attrs, "data-column-index"), false);
  const bool waterfall = chart_type == "waterfall";
  const bool bar_chart = kind_in(chart_type, {"bar", "column", "stackedBar", "stackedBar100",
                                              "clusteredBar", "mekko", "barMekko", "combo"});
  const bool total = series.kind == Index::Kind::Total;

  const Value* legend = index(value_at(doc, "legend.colors"), series.key());
  const Value* waterfall_override =
      index(index(value_at(doc, "waterfall.overrides"), column.key()), series.key());
  const Value* total_colour = value_at(doc, "waterfall.totalBarColor");
  const Value* entry =
      waterfall ? waterfall_override : bar_override(doc, chart_type, series, column);

  // The fill starts from the series-wide colour, or the total colour for a waterfall's total, and
  // the bar's own colour then replaces it. The result may still be the word "spreadsheet", so it
  // has to be turned into a real colour below.
  Value fill = waterfall && total ? (truthy(total_colour) ? *total_colour : Value("#808080"))
                                  : (truthy(legend) ? *legend : Value("#4a90e2"));
  if (const Value* own = td::member(entry, "color"); truthy(own)) fill = *own;
  // This test has to precede the prefix check, which would turn the word into grey. Series 0 and
  // column 2 read row "1", column "3" of the colour table; an empty cell gives the default blue. A
  // named colour such as "red" passes neither prefix and becomes grey.
  if (td::is_text(&fill, "spreadsheet")) {
    const Value* cell =
        index(index(value_at(doc, "seriesDataColors"), plus_one_key(series, "total1")),
              plus_one_key(column, "NaN"));
    fill = truthy(cell) ? *cell : Value("#4a90e2");
  } else if (!fill.is_string() || !(fill.get_ref<const std::string&>().rfind('#', 0) == 0 ||
                                    fill.get_ref<const std::string&>().rfind("rgb", 0) == 0)) {
    fill = "#808080";
  }

  // One cell that is not null is enough; the header row and column count in this scan too.
  bool has_sheet_colours = false;
  if (const Value* colours = value_at(doc, "seriesDataColors"); colours && colours->is_array())
    for (const Value& row : *colours)
      if (row.is_array())
        for (const Value& c : row) has_sheet_colours = has_sheet_colours || !c.is_null();
  const Value* active_colour =
      waterfall
          ? td::member(waterfall_override, "color")
          : td::member(
                index(td::member(index(value_at(doc, "bar.series"), series.key()), "overrides"),
                      column.key()),
                "color");
  // A colour set on the bar itself settles the question. The total or legend colour is asked only
  // when the bar has none, so a bar with its own "#ff0000" is not linked even if its series is.
  const bool sheet_active =
      truthy(active_colour)
          ? td::is_text(active_colour, "spreadsheet")
          : td::is_text(waterfall && total ? total_colour : legend, "spreadsheet");

  // Strokes of other charts than the mekko kinds have no total series.
  const bool mekko_kind = chart_type == "barMekko" || chart_type == "mekko";
  const Index stroke_series = !waterfall && !mekko_kind && total ? Index::nan() : series;
  const Value* stroke_entry =
      waterfall ? waterfall_override : bar_override(doc, chart_type, stroke_series, column);
  const std::string prefix = waterfall ? "waterfall." : "bar.";
  const std::string list_key = waterfall ? series.key() : stroke_series.key();
  // Looks at the bar's own setting, then the series list, then the fallback. Only null counts as
  // unset here, so a width of 0 or an empty dash pattern is kept, unlike the colours above, which
  // are tested with truthy.
  auto stroke = [&](const char* own, const char* list, Value fallback) {
    if (const Value* v = td::member(stroke_entry, own); v && !v->is_null()) return *v;
    if (const Value* v = index(value_at(doc, prefix + list), list_key); v && !v->is_null())
      return *v;
    return fallback;
  };
  const Value stroke_colour = stroke("stroke", "seriesStrokes", "#ffffff");
  const Value stroke_width = stroke("strokeWidth", "seriesStrokeWidths", 0.5);
  const Value dash = stroke("strokeDashArray", "seriesStrokeDashArrays", "");

  toolbar::ControlPairs pairs;
  pairs.emplace_back("fillColor", Value::object({{"type", "colorPicker"},
                                                 {"label", "Fill"},
                                                 {"hasSpreadsheetColors", has_sheet_colours},
                                                 {"isSpreadsheetColorsActive", sheet_active}}));
  pairs.emplace_back("resetColor",
                     Value::object({{"type", "button"}, {"label", "Reset"}, {"icon", "svg"}}));
  // Other chart kinds get no stroke controls, though the stroke values are still part of the
  // config.
  if (waterfall || bar_chart) {
    td::append_stroke_controls(pairs, stroke_width, &dash);
  }
  return Value::object({{"fillColor", std::move(fill)},
                        {"strokeColor", stroke_colour},
                        {"strokeWidth", stroke_width},
                        {"seriesIndex", series.json()},
                        {"columnIndex", column.json()},
                        {"chartType", std::string(chart_type)},
                        {"isWaterfall", waterfall},
                        {"isBarChart", bar_chart},
                        {"chartTypeKey", waterfall ? "waterfall" : "bar"},
                        {"identity", Value::object({{"type", "bar"},
                                                    {"seriesIndex", series.json()},
                                                    {"columnIndex", column.json()}})},
                        {"controls", toolbar::controls(std::move(pairs))}});
}

std::vector<Value> bar_modules(const Context& context, const AttrMap& attrs, bool waterfall) {
  const Value& doc = context.document;
  const std::string type = chart_type_of(doc);
  std::vector<Value> out;
  out.push_back(
      detail::module("fillAndStroke", "Fill & Stroke", fill_stroke_config(doc, attrs, type)));
  // The caller's flag governs this module, while the fill and stroke config judges by the
  // document's chart type. The config can also be absent, and then no module is added.
  if (waterfall)
    if (auto config = waterfall_column_config(doc, attrs, "data-column-index"))
      out.push_back(detail::module("waterfallColumn", "Metadata", std::move(*config)));
  // A combo chart counts as stacking unless its bar layout is "clustered", so a missing layout
  // counts too. The order is offered only with at least two series, as one has nothing to reorder.
  const bool stacking =
      kind_in(type, {"stackedBar", "stackedBar100", "clusteredBar", "mekko", "barMekko"}) ||
      (type == "combo" && !td::is_text(context.at("combo.barLayout"), "clustered"));
  if (stacking && several_series(context)) {
    const Value* reverse = context.at("bar.reverseStackOrder");
    const bool reversed = reverse && reverse->is_boolean() && reverse->get<bool>();
    out.push_back(detail::module("stackOrder", "Segment Order",
                                 Value::object({{"reverseStackOrder", reversed}})));
  }
  if (type == "barMekko")
    out.push_back(
        detail::module("barMekkoOrder", "Bar Order",
                       Value::object({{"currentValue", bar_order(context.at("barMekko.sort"))}})));
  return out;
}

}  // namespace plv_pptx_ui_model::menus::bar_toolbars
