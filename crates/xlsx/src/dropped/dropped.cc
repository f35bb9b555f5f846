/*
 * Adds up, merges and puts into words a set of counters of things that were not kept. One table
 * pairs a pointer to each counter with its wording for one and for many. The total, the merge and
 * the description all walk that table instead of naming members, so a new kind takes a new counter
 * and a new row but no change to the functions. The only state is in the counters of the object
 * itself. The order of the rows shows only in the description, since the sums come out the same in
 * any order.
 */
#include "cellwright_xlsx/dropped.h"

#include <iterator>
#include <utility>
#include <vector>

namespace cellwright_xlsx {

namespace {

// One row of the table. Each counter must have exactly one row: a second row for the same counter
// would add it twice to the total, double what a merge adds to it, and name it twice in the
// description. The size check below the table compares only the number of rows with the number of
// counters, so it cannot tell which counter a row points to.
struct Kind {
  // A pointer to a member rather than to a value: it belongs to no object, so the table can be a
  // compile-time constant and the same row can be applied to both sides of a merge. It fits only
  // members of exactly this type. The size check rests on that too, as it takes the struct to be
  // nothing but 64-bit counters.
  std::uint64_t DroppedObjects::*count;
  // The wording for a count of exactly 1, without the number, which describe puts in front. It
  // points to a string literal, so nothing has to be freed.
  const char* one;
  // The wording for counts of 2 and up. It is written out in full because the plural often falls
  // inside the phrase: "set of chart drop lines" becomes "sets of chart drop lines". Where the
  // words do not change, as in "chart series", the row gives the same text twice.
  const char* many;
};

// Every kind with its names, in the order a description lists them. Every member of
// DroppedObjects is one of them, so the sums and the description read this one list.
constexpr Kind kKinds[] = {
    {&DroppedObjects::charts, "chart", "charts"},
    {&DroppedObjects::pictures, "picture", "pictures"},
    {&DroppedObjects::shapes, "shape", "shapes"},
    {&DroppedObjects::object_turns, "turn, flip or crop of a picture or shape",
     "turns, flips or crops of pictures and shapes"},
    {&DroppedObjects::object_links, "link of a picture or shape", "links of pictures and shapes"},
    {&DroppedObjects::object_macros, "macro a picture or shape runs on a click",
     "macros pictures and shapes run on a click"},
    {&DroppedObjects::other_drawing, "other drawing object", "other drawing objects"},
    {&DroppedObjects::cell_pictures, "cell with a picture or other rich value",
     "cells with pictures or other rich values"},
    {&DroppedObjects::pivot_tables, "PivotTable", "PivotTables"},
    {&DroppedObjects::slicers, "slicer", "slicers"},
    {&DroppedObjects::timelines, "timeline", "timelines"},
    {&DroppedObjects::chart_sheets, "chart sheet", "chart sheets"},
    {&DroppedObjects::macros, "VBA project (macros)", "VBA projects (macros)"},
    {&DroppedObjects::embedded_objects, "embedded document", "embedded documents"},
    {&DroppedObjects::form_controls, "form control", "form controls"},
    {&DroppedObjects::external_links, "link to another workbook", "links to other workbooks"},
    {&DroppedObjects::connections, "data connection", "data connections"},
    {&DroppedObjects::scenarios, "what-if scenario", "what-if scenarios"},
    {&DroppedObjects::sort_states, "sort order a filter reapplies", "sort orders filters reapply"},
    {&DroppedObjects::outline_summaries, "outline with its summaries above or left of its details",
     "outlines with their summaries above or left of their details"},
    {&DroppedObjects::data_bar_lengths, "data bar's own shortest and longest lengths",
     "data bars' own shortest and longest lengths"},
    {&DroppedObjects::data_bar_looks, "data bar's border, direction, axis or negative-value colour",
     "data bars' borders, directions, axes or negative-value colours"},
    {&DroppedObjects::extension_cond_formats, "conditional format of the Excel 2010 extensions",
     "conditional formats of the Excel 2010 extensions"},
    {&DroppedObjects::sparkline_groups, "sparkline group's own settings and grouping",
     "sparkline groups' own settings and groupings"},
    {&DroppedObjects::combined_series, "series of a combination chart",
     "series of combination charts"},
    {&DroppedObjects::stock_charts_as_lines, "stock chart of other than three or four series",
     "stock charts of other than three or four series"},
    {&DroppedObjects::chart_series, "chart series", "chart series"},
    {&DroppedObjects::chart_lost_ranges, "chart series range on a sheet the workbook lacks",
     "chart series ranges on sheets the workbook lacks"},
    {&DroppedObjects::chart_held_ranges,
     "chart series link to cells that cannot be followed (its cached values are kept)",
     "chart series links to cells that cannot be followed (their cached values are kept)"},
    {&DroppedObjects::chart_error_bars, "set of chart error bars", "sets of chart error bars"},
    {&DroppedObjects::chart_point_formats, "chart point formatted on its own",
     "chart points formatted on their own"},
    {&DroppedObjects::chart_labels, "chart's data labels as set series by series",
     "charts' data labels as set series by series"},
    {&DroppedObjects::chart_label_texts, "chart's data labels of names or percentages",
     "charts' data labels of names or percentages"},
    {&DroppedObjects::chart_label_formats, "chart's data labels in a number format of their own",
     "charts' data labels in number formats of their own"},
    {&DroppedObjects::chart_label_ranges, "chart's data labels of values from cells",
     "charts' data labels of values from cells"},
    {&DroppedObjects::chart_label_places, "chart's data labels at a place of their own",
     "charts' data labels at places of their own"},
    {&DroppedObjects::chart_trendline_labels, "trend line label in a number format of its own",
     "trend line labels in number formats of their own"},
    {&DroppedObjects::chart_line_styles, "chart series line style", "chart series line styles"},
    {&DroppedObjects::chart_outline_dashes, "dashed chart series outline",
     "dashed chart series outlines"},
    {&DroppedObjects::chart_bar_outlines, "chart bar series outline", "chart bar series outlines"},
    {&DroppedObjects::chart_inverted_series, "chart series inverted if negative",
     "chart series inverted if negative"},
    {&DroppedObjects::chart_drop_lines, "set of chart drop lines", "sets of chart drop lines"},
    {&DroppedObjects::chart_plain_stocks, "stock chart's open and close without candles",
     "stock charts' open and close without candles"},
    {&DroppedObjects::chart_high_low_lines, "set of chart high-low lines",
     "sets of chart high-low lines"},
    {&DroppedObjects::chart_up_down_bars, "set of chart up/down bars",
     "sets of chart up/down bars"},
    {&DroppedObjects::chart_series_lines, "set of chart series lines",
     "sets of chart series lines"},
    {&DroppedObjects::chart_data_tables, "chart data table", "chart data tables"},
    {&DroppedObjects::chart_varied_series, "chart series coloured point by point",
     "chart series coloured point by point"},
    {&DroppedObjects::chart_axis_bounds, "chart axis with fixed bounds",
     "chart axes with fixed bounds"},
    {&DroppedObjects::chart_log_scales, "chart axis on a log scale", "chart axes on log scales"},
    {&DroppedObjects::chart_axis_formats, "chart axis number format", "chart axis number formats"},
    {&DroppedObjects::chart_reversed_axes, "chart axis in reverse order",
     "chart axes in reverse order"},
    {&DroppedObjects::chart_axis_crossings, "chart axis crossing point",
     "chart axis crossing points"},
    {&DroppedObjects::chart_axis_on_ticks, "chart's categories set on tick marks",
     "charts' categories set on tick marks"},
    {&DroppedObjects::chart_axis_units, "chart axis with fixed units",
     "chart axes with fixed units"},
    {&DroppedObjects::chart_display_units, "chart axis display unit", "chart axis display units"},
    {&DroppedObjects::chart_label_positions, "chart axis label position",
     "chart axis label positions"},
    {&DroppedObjects::chart_gridlines, "set of chart gridlines", "sets of chart gridlines"},
    {&DroppedObjects::chart_blanks, "chart's empty cells shown as zero or connected",
     "charts' empty cells shown as zero or connected"},
    {&DroppedObjects::chart_hidden_cells, "chart's data of hidden rows and columns",
     "charts' data of hidden rows and columns"},
    {&DroppedObjects::chart_legend_entries, "chart legend entry hidden on its own",
     "chart legend entries hidden on their own"},
    {&DroppedObjects::chart_axis_titles, "title of a chart's secondary or depth axis",
     "titles of charts' secondary or depth axes"},
    {&DroppedObjects::chart_linked_titles, "chart title linked to a cell",
     "chart titles linked to cells"},
    {&DroppedObjects::chart_3d, "chart's 3-D look", "charts' 3-D look"},
    {&DroppedObjects::chart_filled_radars, "filled radar plot", "filled radar plots"},
    {&DroppedObjects::chart_split_pies, "pie of pie or bar of pie", "pies of pie or bars of pie"},
    {&DroppedObjects::chart_bar_spacing, "chart bar gap or overlap", "chart bar gaps or overlaps"},
    {&DroppedObjects::chart_slice_layout, "chart first-slice angle or hole size",
     "chart first-slice angles or hole sizes"},
    {&DroppedObjects::chart_exploded_series, "pie or doughnut series pulled out from the centre",
     "pie or doughnut series pulled out from the centre"},
    {&DroppedObjects::chart_bubble_scale, "chart bubble scale or negative bubbles",
     "chart bubble scales or negative bubbles"},
    {&DroppedObjects::chart_full_stacks, "area or line plot's stacking to 100%",
     "area or line plots' stacking to 100%"},
    {&DroppedObjects::chart_filtered_series, "chart series hidden by a chart filter",
     "chart series hidden by chart filters"},
    {&DroppedObjects::chart_series_orders, "chart's series order of its own",
     "charts' series orders of their own"},
    {&DroppedObjects::chart_pareto_lines, "Pareto line", "Pareto lines"},
    {&DroppedObjects::chart_histogram_bins, "histogram series' own bins",
     "histogram series' own bins"},
    {&DroppedObjects::chart_waterfall_totals, "waterfall point set as a total",
     "waterfall points set as totals"},
    {&DroppedObjects::chart_box_options, "box and whisker series' own display options",
     "box and whisker series' own display options"},
    {&DroppedObjects::rich_texts, "rich text's character formats", "rich texts' character formats"},
    {&DroppedObjects::other_sheets, "dialog or macro sheet", "dialog and macro sheets"},
    {&DroppedObjects::ink_drawings, "ink drawing made with a pen", "ink drawings made with a pen"},
    {&DroppedObjects::split_views, "sheet window split into panes",
     "sheet windows split into panes"},
    {&DroppedObjects::custom_views, "custom view", "custom views"},
    {&DroppedObjects::phonetic_texts, "text's phonetic guide", "texts' phonetic guides"},
    {&DroppedObjects::note_formats, "note's character formats", "notes' character formats"},
    {&DroppedObjects::note_boxes, "note's box of its own size or colour",
     "notes' boxes of their own sizes or colours"},
    {&DroppedObjects::validation_input_modes, "validation's input method mode",
     "validations' input method modes"},
    {&DroppedObjects::macro_names, "name's mark as a macro", "names' marks as macros"},
};

// A member added without its row here would be neither summed nor named.
static_assert(sizeof(DroppedObjects) == sizeof(std::uint64_t) * std::size(kKinds));

}  // namespace

// Testing the total is enough because the counters are unsigned: one kind cannot cancel out
// another, as it could with negative numbers.
bool DroppedObjects::any() const { return count() != 0; }

// A total of things, not of kinds: 2 charts and 1 slicer give 3, though the description has only
// two phrases for them. A set with nothing counted gives 0.
std::uint64_t DroppedObjects::count() const {
  std::uint64_t n = 0;
  // The member access in k.count binds tighter than the ->* operator, so this reads the counter of
  // this object that the row points to, and needs no brackets.
  for (const Kind& k : kKinds) n += this->*k.count;
  return n;
}

// Merges two sets counter by counter, so the kinds stay apart and the description of the result
// still names each one. Adding a set to itself is well defined and doubles it, because each step
// reads and writes one counter only. The reference returned lets merges be chained.
DroppedObjects& DroppedObjects::operator+=(const DroppedObjects& o) {
  for (const Kind& k : kKinds) this->*k.count += o.*k.count;
  return *this;
}

// Works in two passes. The first gathers a phrase for each counter that is not zero, and the
// second joins them. They cannot be one loop as it stands, because the word between two phrases
// depends on whether the next one is the last, which is known only when the whole table has been
// read. With nothing counted the result is an empty string.
std::string DroppedObjects::describe() const {
  std::vector<std::string> parts;
  for (const Kind& k : kKinds) {
    const std::uint64_t n = this->*k.count;
    // Zero counts are left out here, so the choice of wording is only between one and more: a
    // count of 1 gives "1 chart" and a count of 3 gives "3 charts".
    if (n != 0) parts.push_back(std::to_string(n) + " " + (n == 1 ? k.one : k.many));
  }
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // The last phrase is joined with "and", the earlier ones with commas, and there is no comma
    // before the "and". Three parts give "2 charts, 1 picture and 3 slicers", two give "2 charts
    // and 1 picture", and a single part has no joining word.
    if (i > 0) out += i + 1 == parts.size() ? " and " : ", ";
    out += parts[i];
  }
  // The text has no closing full stop, so it can stand inside a longer sentence. It is meant for
  // reading, not for splitting up again: some phrases have commas or an "and" of their own, such
  // as "turns, flips or crops of pictures and shapes".
  return out;
}

}  // namespace cellwright_xlsx
