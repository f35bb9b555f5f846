/*
 * Turns a menu target into a finished menu. build_menu asks routing for a route, route_items
 * passes the context to the matching builder, and an empty item list ends as no menu at all. The
 * general chart menu is put together here from groups that append to one shared vector, so the
 * order of the calls is the order of the items. The labels and annotations groups gather their
 * items first and write a separator and heading only when there is something to put under them.
 * Show or hide wording comes from the document or from the facts in the context.
 */
#include "menus/builders/terms.h"
#include "plv_pptx_ui_model/menus/builders.h"
#include "plv_pptx_ui_model/menus/routing.h"

namespace plv_pptx_ui_model::menus::builders {

using plv_json::Value;
using routing::MenuRoute;
using namespace terms;

namespace {

// A legend swatch shows the series menu of the chart's type; a swatch of a
// combination chart the menu of its own series' type.
Items legend_rect(const Context& c) {
  const std::string_view type = c.chart_type();
  if (type == "pie") return pie(c);
  if (type == "line") return line(c);
  if (type == "scatter") return scatter(c);
  if (type == "stackedArea" || type == "stackedArea100") return area(c);
  if (one_of(type, {"mekko", "barMekko", "waterfall", "stackedBar", "clusteredBar", "stackedBar100"})) return bar(c, true);
  if (type == "combo") {
    // The swatch's series index is looked up as text among the combo series types, and only the
    // value "line" leads to the line menu. A missing map, an unknown key or another type falls
    // back to the series-level bar menu.
    const std::string key = attr_key(c.target, "data-series-index");
    const auto& types = c.facts.combo_series_types;
    if (types) {
      const auto it = types->find(key);
      if (it != types->end() && it->second == "line") return line(c);
    }
    return bar(c, true);
  }
  // A chart type not handled above yields no items, which build_menu turns into no menu.
  return {};
}

Items route_items(const Context& c, MenuRoute route) {
  switch (route) {
    case MenuRoute::LegendRect:
      return legend_rect(c);
    case MenuRoute::Legend:
      return legend(c);
    case MenuRoute::SizeKey:
      return size_key(c);
    case MenuRoute::LegendText:
      return legend_text(c);
    case MenuRoute::General:
      return general(c);
    case MenuRoute::Bar:
      // The flag picks between the two menus of bar: true, for a series colour swatch or a target
      // in the legend, gives series-wide items, and false gives items for the clicked bar.
      return bar(c, c.target.classed("contextMenu-legend-series-color") || c.target.in_legend);
    case MenuRoute::LinePoint:
      return line_point(c);
    case MenuRoute::Line:
      return line(c);
    case MenuRoute::Area:
      return area(c);
    case MenuRoute::AxisLabel:
      return axis_label(c);
    case MenuRoute::Axes:
      return axes(c);
    case MenuRoute::AxisTitle:
      // A recognised route can still have no menu; the empty list makes build_menu return
      // monostate.
      return {};
    case MenuRoute::DataLabel:
      return data_label(c);
    case MenuRoute::SeriesLabel:
      return series_label(c);
    case MenuRoute::TotalLabel:
      return total_label(c);
    case MenuRoute::Arrow:
      return arrow(c);
    case MenuRoute::Scatter:
      return scatter(c);
    case MenuRoute::Pie:
      return pie(c);
    case MenuRoute::PieCenterLabel:
      return pie_center_label_items(c);
    case MenuRoute::Gridline:
      return gridline(c);
    case MenuRoute::ShadedRegion:
      return shaded_region(c);
    case MenuRoute::LevelLine:
      return level_line(c);
    case MenuRoute::Break:
      return break_menu(c);
    case MenuRoute::Multiline:
      if (c.target.ancestors.multiline_id) return {item("Remove", "hideMultiline")};
      return {};
  }
  return {};
}

// Shifts the first character by the distance from 'a' to 'A', so a non-empty word must begin with
// a lowercase ASCII letter. "vertical" becomes "Vertical"; an empty word stays empty.
std::string capitalised(std::string_view word) {
  std::string out(word);
  if (!out.empty()) out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

void append(Items& out, Items more) {
  for (auto& i : more) out.push_back(std::move(i));
}

// The direction is used as it stands in the visible text and capitalised in the item's second
// text: a shown "horizontal" set gives "Hide all horizontal gridlines" with
// "hideHorizontalGridlines".
void gridline_item(bool hidden, std::string_view direction, Items& out) {
  const std::string word = capitalised(direction);
  if (hidden)
    out.push_back(item("Show all " + std::string(direction) + " gridlines", "show" + word + "Gridlines"));
  else
    out.push_back(item("Hide all " + std::string(direction) + " gridlines", "hide" + word + "Gridlines"));
}

void axes_group(const Context& c, Items& out) {
  const std::string_view type = c.chart_type();
  out.push_back(MenuItem::separator());
  out.push_back(MenuItem::heading("Axes"));
  // The item needs both a side that holds the role and has_axis_series to accept that side. The
  // side then forms the path to read, for example "axes.left.visible".
  if (const auto side = position_by_role(c.document, "primaryRange"); side && has_axis_series(c.document, c.facts, *side)) {
    if (truthy(c.at("axes." + *side + ".visible")))
      out.push_back(item("Hide range axis", "hideYAxis"));
    else
      out.push_back(item("Show range axis", "showYAxis"));
  }
  if (const auto side = position_by_role(c.document, "secondaryRange");
      side && has_axis_series(c.document, c.facts, *side)) {
    if (truthy(c.at("axes." + *side + ".visible")))
      out.push_back(item("Hide secondary axis", "hideRightYAxis"));
    else
      out.push_back(item("Show secondary axis", "showRightYAxis"));
  }
  // The first side, in the order left, right, bottom, top, whose id is one of the two range roles
  // becomes the value side. With range axes on both left and right, left wins and only its
  // gridlines are looked at.
  std::optional<std::string> value_side;
  for (const char* side : {"left", "right", "bottom", "top"}) {
    const Value* id = c.at(std::string("axes.") + side + ".id");
    if (is_text(id, "primaryRange") || is_text(id, "secondaryRange")) {
      value_side = side;
      break;
    }
  }
  if (value_side && type != "mekko") {
    // Gridlines run across the axis they belong to, so a value axis on the left or right has
    // horizontal ones, and one at the bottom or top has vertical ones.
    const std::string_view direction = *value_side == "left" || *value_side == "right" ? "horizontal" : "vertical";
    const auto& tallies = c.facts.axis_tallies;
    const auto it = tallies.find(*value_side);
    // A tally with a count above zero decides first. Without one, only a combo chart falls back to
    // the gridlines object in its settings; other types get no item.
    if (it != tallies.end() && it->second.gridlines && it->second.gridlines->count > 0) {
      gridline_item(it->second.gridlines->mostly_hidden, direction, out);
    } else if (type == "combo") {
      const Value* g = c.at("axes." + *value_side + ".gridlines");
      if (truthy(g)) gridline_item(!truthy(plv_json::find(*g, "visible")), direction, out);
    }
  }
  // Types in this list get no domain gridline item. Combo is not among them, so a combo chart can
  // have one row for its value gridlines and another for its domain gridlines.
  if (!one_of(type, {"mekko", "barMekko", "waterfall", "stackedBar100", "clusteredBar", "stackedBar"})) {
    if (const auto side = position_by_role(c.document, "domain")) {
      const auto it = c.facts.axis_tallies.find(*side);
      if (it != c.facts.axis_tallies.end() && it->second.gridlines && it->second.gridlines->count > 0)
        gridline_item(it->second.gridlines->mostly_hidden, "vertical", out);
    }
  }
  if (position_by_role(c.document, "primaryRange") &&
      one_of(type, {"line", "combo", "barMekko", "waterfall", "clusteredBar", "stackedBar"}))
    out.push_back(item("Add break", "addAxisBreak"));
}

void labels_group(const Context& c, Items& out) {
  const std::string_view type = c.chart_type();
  Items labels;
  if (const auto& t = c.facts.data_label_tally; t && t->count > 0)
    labels.push_back(t->mostly_hidden ? item("Show all data labels", "showDataLabel")
                                      : item("Hide all data labels", "hideDataLabel"));
  if (type == "pie") {
    if (const auto& t = c.facts.series_label_tally; t && t->count > 0)
      labels.push_back(t->mostly_hidden ? item("Show all series labels", "showSeriesLabel")
                                        : item("Hide all series labels", "hideSeriesLabel"));
  }
  if (one_of(type, {"mekko", "combo", "barMekko", "waterfall", "stackedBar", "stackedArea", "stackedArea100",
                    "stackedBar100", "clusteredBar"})) {
    // A missing tally counts as not hidden, so these types get a total label row in any case, with
    // the hide wording by default. The data label row above is instead left out when its tally is
    // missing or zero.
    const bool hidden = c.facts.total_label_tally && c.facts.total_label_tally->mostly_hidden;
    labels.push_back(hidden ? item("Show all total labels", "showTotalLabel")
                            : item("Hide all total labels", "hideTotalLabel"));
  }
  append(labels, pie_center_label_items(c));
  if (labels.empty()) return;
  out.push_back(MenuItem::separator());
  out.push_back(MenuItem::heading("Labels"));
  append(out, std::move(labels));
}

void annotations_group(const Context& c, Items& out) {
  const std::string_view type = c.chart_type();
  const std::uint64_t columns = c.facts.column_count;
  const std::uint64_t series = c.facts.series_indexes && !c.facts.series_indexes->empty()
                                   ? c.facts.series_indexes->size()
                                   : c.facts.series_count;
  Items items;
  const auto both = [&] {
    items.push_back(item("Add difference arrow", "showDifferenceArrow"));
    items.push_back(item("Add CAGR", "showCAGRArrow"));
  };
  if (type == "waterfall" || type == "stackedBar") {
    if (columns >= 2) both();
  } else if (type == "clusteredBar") {
    // One column is enough in a clustered chart if it holds two series to compare: 1 column with 2
    // series passes, 1 column with 1 series does not.
    if (columns >= 2 || (columns == 1 && series >= 2)) both();
  } else if (type == "barMekko") {
    if (columns >= 2) items.push_back(item("Add difference arrow", "showDifferenceArrow"));
  } else if (type == "combo") {
    // A single-column combo chart qualifies only with the clustered bar layout and at least two
    // bar series. A missing index set counts as 0 bars and so fails.
    const std::size_t bars = c.facts.bar_series_indexes ? c.facts.bar_series_indexes->size() : 0;
    if (columns >= 2 || (is_text(c.at("combo.barLayout"), "clustered") && columns == 1 && bars >= 2)) both();
  }
  if (!one_of(type, {"pie", "mekko", "scatter"})) items.push_back(item("Add level arrow", "showLevelArrow"));
  if (one_of(type, {"line", "stackedArea", "stackedBar", "stackedBar100", "clusteredBar", "waterfall", "combo",
                    "barMekko", "scatter"}))
    items.push_back(item("Add level line", "showLevelLine"));
  append(items, shaded_region_items(type));
  if (items.empty()) return;
  out.push_back(MenuItem::separator());
  out.push_back(MenuItem::heading("Annotations"));
  append(out, std::move(items));
}

}  // namespace

// The monostate result covers two cases: the target has no route, or the builder for its route
// returned nothing.
MenuResult build_menu(const Context& context) {
  const auto route = routing::menu_route(context.target);
  if (!route) return std::monostate{};
  Items items = route_items(context, *route);
  if (items.empty()) return std::monostate{};
  return BuiltMenu{std::move(items), routing::menu_name(*route)};
}

Items general(const Context& c) {
  Items out;
  out.push_back(MenuItem::heading("Titles & Text"));
  out.push_back(truthy(c.at("title.visible")) ? item("Hide main title", "hideTitle") : item("Show main title", "showTitle"));
  out.push_back(truthy(c.at("subtitle.visible")) ? item("Hide subtitle", "hideSubtitle")
                                                 : item("Show subtitle", "showSubtitle"));
  out.push_back(truthy(c.at("footnote.visible")) ? item("Hide footnote", "hideFootnote")
                                                 : item("Show footnote", "showFootnote"));
  out.push_back(item("Add text box", "showTextBox"));
  // axes_group writes its heading unconditionally, so a pie, which has no axes, has to be kept out
  // here.
  if (c.chart_type() != "pie") axes_group(c, out);
  labels_group(c, out);
  out.push_back(MenuItem::separator());
  out.push_back(MenuItem::heading("Legend"));
  out.push_back(truthy(c.at("legend.visible")) ? item("Hide legend", "hideLegend") : item("Show legend", "showLegend"));
  append(out, direct_label_items(c));
  if (c.facts.sized_points)
    out.push_back(truthy(c.at("sizeKey.visible")) ? item("Hide size key", "hideSizeKey")
                                                  : item("Show size key", "showSizeKey"));
  annotations_group(c, out);
  return out;
}

}  // namespace plv_pptx_ui_model::menus::builders
