#pragma once
// Objects a read or a write of a package leaves out, counted by kind, so that the save that
// follows a lossy read (or a save this version cannot write whole) can say what the file
// lacks instead of reporting a clean save.

#include <cstdint>
#include <string>

namespace cellwright_xlsx {

struct DroppedObjects {
  std::uint64_t charts = 0;
  std::uint64_t pictures = 0;       // floating pictures
  std::uint64_t shapes = 0;         // shapes, connectors and groups
  std::uint64_t object_turns = 0;   // pictures and shapes turned, flipped or cropped
  std::uint64_t object_links = 0;   // links of pictures and shapes followed on a click
  std::uint64_t object_macros = 0;  // macros that pictures and shapes run on a click
  std::uint64_t other_drawing = 0;  // drawing objects of any other kind
  std::uint64_t cell_pictures = 0;  // cells showing a picture or another rich value
  std::uint64_t pivot_tables = 0;
  std::uint64_t slicers = 0;
  std::uint64_t timelines = 0;  // the date filters of PivotTables
  std::uint64_t chart_sheets = 0;
  std::uint64_t macros = 0;            // VBA projects
  std::uint64_t embedded_objects = 0;  // embedded documents with their previews
  std::uint64_t form_controls = 0;
  std::uint64_t external_links = 0;  // links to other workbooks
  std::uint64_t connections = 0;     // connections to outside data, with their query tables
  std::uint64_t scenarios = 0;       // what-if scenarios of the sheets' own scenario lists
  std::uint64_t sort_states = 0;     // the sorts that sheet and table filters reapply
  // Sheets whose outline puts its summary rows above their details or its summary columns
  // left of them; a save puts them below and right, where the grid draws them.
  std::uint64_t outline_summaries = 0;
  // Data bars drawn from a shortest or longest length of their own rather than a tenth and
  // nine tenths of the cell, which is what a saved bar falls back to.
  std::uint64_t data_bar_lengths = 0;
  // Data bars of a border, direction or axis of their own, or of a colour for negative values.
  std::uint64_t data_bar_looks = 0;
  // Rules of the worksheet's 2010 extension list that are not read (icon sets of the newer
  // sets or of icons picked one by one, scales and bars kept there alone).
  std::uint64_t extension_cond_formats = 0;
  // Sparkline groups that a JSON workbook splits into one plain group per sparkline: groups
  // of several sparklines, or of settings of their own.
  std::uint64_t sparkline_groups = 0;
  // Series of combination charts written as columns: a chart part cannot hold their kind
  // beside the others. They are not lost but changed.
  std::uint64_t combined_series = 0;
  // Stock charts of other than three or four series (high-low-close, open-high-low-close),
  // drawn as a stock chart draws them but written as lines: no stock group of other programs
  // draws them. They are not lost but changed.
  std::uint64_t stock_charts_as_lines = 0;
  // Series of a chart's plot groups of a kind no chart record holds (a surface plot beside
  // columns), left out of a chart that keeps its other groups.
  std::uint64_t chart_series = 0;
  // Ranges of chart series (names, values, categories, bubble sizes) on sheets the workbook
  // lacks, whose cells are lost: a save gives them as #REF!.
  std::uint64_t chart_lost_ranges = 0;
  // Ranges of chart series a file gives in a form whose cells cannot be followed (a link to
  // another workbook, a text that is no formula, categories of several levels whose cells are
  // lost), kept as the values the file cached.
  std::uint64_t chart_held_ranges = 0;
  // What a kept chart shows that its record cannot hold, each counted where the file has it.
  std::uint64_t chart_error_bars = 0;       // error-bar sets of series
  std::uint64_t chart_point_formats = 0;    // points with a fill, line, marker, gap or inversion of their own
  std::uint64_t chart_labels = 0;           // charts whose series or points differ in labels
  std::uint64_t chart_label_texts = 0;      // charts whose labels show names or percentages
  std::uint64_t chart_label_formats = 0;    // charts whose labels show a number format of their own
  std::uint64_t chart_label_ranges = 0;     // charts whose labels show values from cells
  std::uint64_t chart_label_places = 0;     // charts whose labels stand elsewhere than drawn here
  std::uint64_t chart_trendline_labels = 0;  // trend line equations and R² in a format of their own
  std::uint64_t chart_line_styles = 0;      // series lines dashed, hidden or of another width
  std::uint64_t chart_outline_dashes = 0;   // bars, slices, areas and bubbles outlined in dashes
  std::uint64_t chart_bar_outlines = 0;     // bar series outlined in a colour or width of their own
  std::uint64_t chart_inverted_series = 0;  // bars and bubbles drawn otherwise below zero
  std::uint64_t chart_drop_lines = 0;
  // Stock groups of open, high, low and close without up/down bars, which the record draws and
  // saves with its candles.
  std::uint64_t chart_plain_stocks = 0;
  std::uint64_t chart_high_low_lines = 0;
  std::uint64_t chart_up_down_bars = 0;
  std::uint64_t chart_series_lines = 0;
  std::uint64_t chart_data_tables = 0;
  std::uint64_t chart_varied_series = 0;    // lone series of bars or lines coloured point by point
  std::uint64_t chart_axis_bounds = 0;      // axes with a fixed minimum or maximum
  std::uint64_t chart_log_scales = 0;       // axes on a logarithmic scale
  std::uint64_t chart_axis_formats = 0;     // shown axes with a number format not of their cells
  std::uint64_t chart_reversed_axes = 0;    // axes running from their maximum to their minimum
  std::uint64_t chart_axis_crossings = 0;   // shown axes crossing the other elsewhere than at zero
  std::uint64_t chart_axis_on_ticks = 0;    // value axes crossing categories on their tick marks
  std::uint64_t chart_axis_units = 0;       // axes stepped by a fixed major or minor unit
  std::uint64_t chart_display_units = 0;    // shown axes labelled in hundreds, thousands and so on
  std::uint64_t chart_label_positions = 0;  // shown axes with labels high, low or none
  std::uint64_t chart_gridlines = 0;  // gridlines but the major ones of the main value axis
  std::uint64_t chart_blanks = 0;          // charts drawing empty cells as zero or spanned
  std::uint64_t chart_hidden_cells = 0;    // charts plotting the cells of hidden rows and columns
  std::uint64_t chart_legend_entries = 0;  // legend entries hidden one by one
  std::uint64_t chart_axis_titles = 0;     // titles of axes but the horizontal and the vertical
  std::uint64_t chart_linked_titles = 0;   // chart and axis titles that follow a cell
  std::uint64_t chart_3d = 0;               // charts drawn in three dimensions
  std::uint64_t chart_filled_radars = 0;    // radar plots drawn as filled areas
  std::uint64_t chart_split_pies = 0;       // pies with a second pie or bar of their small slices
  std::uint64_t chart_bar_spacing = 0;      // bar plots with a gap or overlap of their own
  std::uint64_t chart_slice_layout = 0;     // pies and doughnuts turned or holed otherwise
  std::uint64_t chart_exploded_series = 0;  // pie and doughnut series with every slice pulled out
  std::uint64_t chart_bubble_scale = 0;     // bubbles scaled, sized by width or negative
  std::uint64_t chart_full_stacks = 0;      // areas and lines stacked to 100 %
  std::uint64_t chart_filtered_series = 0;  // series a chart filter hides, kept beside the shown
  std::uint64_t chart_series_orders = 0;    // charts drawing their series otherwise than listed
  std::uint64_t chart_pareto_lines = 0;     // the cumulative lines of Pareto histograms
  std::uint64_t chart_histogram_bins = 0;   // histogram series binned otherwise than by default
  std::uint64_t chart_waterfall_totals = 0;  // waterfall points drawn as totals
  std::uint64_t chart_box_options = 0;      // box and whisker series shown otherwise
  // Shared texts some of whose characters have formats of their own (a bold word): the text is
  // kept, its character formats are not.
  std::uint64_t rich_texts = 0;
  // Dialog and macro sheets (Excel 5 dialogs, XLM macros): the model holds worksheets and
  // chart sheets only.
  std::uint64_t other_sheets = 0;
  // Pen strokes drawn in Excel (ink content parts), which are not the ink shapes Cellwright
  // writes itself.
  std::uint64_t ink_drawings = 0;
  // Sheet windows split into panes that scroll apart (not frozen): the model freezes only.
  std::uint64_t split_views = 0;
  // Custom views of the workbook as Excel keeps them (Cellwright's own are kept elsewhere).
  std::uint64_t custom_views = 0;
  // Shared texts carrying a phonetic guide (furigana): the text is kept, its guide is not.
  std::uint64_t phonetic_texts = 0;
  // Notes some of whose characters have formats of their own beyond the author's bold name.
  std::uint64_t note_formats = 0;
  // Notes drawn in a box of their own size or fill colour: the save draws the usual box.
  std::uint64_t note_boxes = 0;
  // Validations that switch the input method (East Asian typing) on entering their cells.
  std::uint64_t validation_input_modes = 0;
  // Names marked as macros, read as plain names of their text.
  std::uint64_t macro_names = 0;

  bool any() const;
  std::uint64_t count() const;  // of every kind together
  DroppedObjects& operator+=(const DroppedObjects& other);
  // The kinds with their counts, "2 charts, 1 picture and 3 shapes"; empty when none.
  std::string describe() const;
  friend bool operator==(const DroppedObjects&, const DroppedObjects&) = default;
};

}  // namespace cellwright_xlsx
