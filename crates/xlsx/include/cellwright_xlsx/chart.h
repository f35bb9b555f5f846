#pragma once
// Chart parts: a sheet chart record read from and written as a "chartSpace" part, with the
// data references of its series and the caches of their current cell values that let other
// programs draw the chart without recalculating.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "cellwright_core/range_ref.h"

#include "cellwright_core/value.h"
#include "cellwright_model/features.h"
#include "cellwright_model/workbook.h"
#include "cellwright_xlsx/dropped.h"
#include "cellwright_xlsx/xml.h"

namespace cellwright_xlsx::chart {

// A reference's cells are cached only up to this many; larger ones are written bare.
inline constexpr std::size_t kMaxCachedCells = 100000;

// The sheet and cells of a text that is a single reference (a reference without a sheet name
// is on `sheet`); none for anything else, a span of sheets or a sheet the workbook lacks.
std::optional<std::pair<std::size_t, cellwright_core::addr::RangeRef>> ref_target(
    const cellwright_model::workbook::Workbook& wb, std::size_t sheet, std::string_view text);

// Whether a text is a single reference, to a sheet the workbook has or not: a series name
// that is one is written as a range (lost, as kLostRange, when its sheet is missing), any
// other name as its own text.
bool is_reference(std::string_view text);

// The sheet a series range names its cells on by name, unquoted: a single reference's sheet,
// or the sheet of a sheet's own name ("Data!Sales"). None for anything else, a reference
// without a sheet, a name of the workbook's own ("[0]!Sales") or a span of sheets.
std::optional<std::string> named_sheet(std::string_view text);
// Whether a text names cells on a sheet by a name the workbook lacks, as a reference or a
// sheet's own name (the sheet was deleted, or the chart came without it): such cells are
// lost, and a save gives the range as kLostRange.
bool names_missing_sheet(const cellwright_model::workbook::Workbook& wb, std::string_view text);
// A range whose cells are lost, as a chart part gives it.
inline constexpr std::string_view kLostRange = "#REF!";
// The ranges of a chart's series (names, values, categories, bubble sizes) of the series a save
// writes that name sheets the workbook lacks.
std::uint64_t ranges_on_missing_sheets(const cellwright_model::workbook::Workbook& wb,
                                       const cellwright_model::features::Chart& chart);

// The sheet and the cells of a series range (a single reference, a structured reference to a
// named table or a defined name of such cells) cut to its sheet's used range, whatever their
// number; none when the text names no cells of the workbook or misses the used range. The
// caches, and the values a series holds once its sheet is deleted, are of these cells.
std::optional<std::pair<std::size_t, cellwright_core::addr::RangeRef>> data_cells(
    const cellwright_model::workbook::Workbook& wb, std::size_t sheet, std::string_view text);

// The current values of the cells a single reference (or a structured reference to a named
// table) covers, cut to its sheet's used range, row by row; none when the text is not such a
// reference, names no sheet or table of the workbook, names the row a formula stands in,
// misses the used range or covers more than kMaxCachedCells cells. `sheet` resolves a
// reference without a sheet name.
std::optional<std::vector<cellwright_core::value::Value>> ref_values(
    const cellwright_model::workbook::Workbook& wb, std::size_t sheet, std::string_view text);

// A chart holds at most this many series, as Excel's do: the chart view draws no more, an
// open keeps no more of a chart part and a save writes no more.
inline constexpr std::size_t kMaxChartSeries = 255;

// Whether a stock chart is written as lines: one of other than three or four series (of some
// series at all), which no stock group of a chart part draws as the chart view does.
bool stock_as_lines(const cellwright_model::features::Chart& chart);

// The series of a chart (of any kind, the extended ones too) past kMaxChartSeries, which a
// save leaves out.
std::uint64_t series_past_limit(const cellwright_model::features::Chart& chart);

// A chart draws at most this many cells of a range, as the chart view does.
inline constexpr std::size_t kMaxPlottedCells = 100000;

// Whether a series range (a reference or a structured reference) holds cells of hidden rows or
// columns within its sheet's used range: the data a chart that plots only the cells shown
// leaves out.
bool crosses_hidden_lines(const cellwright_model::workbook::Workbook& wb, std::size_t sheet,
                          std::string_view text);
// Whether every cell a series range plots lies in hidden rows or columns: such a series is not
// drawn at all.
bool all_cells_hidden(const cellwright_model::workbook::Workbook& wb, std::size_t sheet,
                      std::string_view text);

// The number format a series range's values are shown in: that of the first cell it covers (a
// reference, a structured reference or a defined name of cells), as the chart view labels them;
// "General" for a literal or a text naming no cells. Excel caches the range in it, and a reader
// labels an axis linked to its source, and the data labels, in the format the cache gives.
std::string source_format(const cellwright_model::workbook::Workbook& wb, std::size_t sheet,
                          std::string_view text);

// `<c:{tag}>` numeric data: an array constant as a literal, anything else as a reference with
// the cache of its numbers, the literal and the cache with the format code `format`.
std::string num_data(std::string_view tag, std::string_view text,
                     const cellwright_model::workbook::Workbook& wb, std::size_t sheet,
                     std::string_view format = "General");
// `<c:{tag}>` text data: an array constant as a literal, anything else as a reference with
// the display texts of its cells.
std::string str_data(std::string_view tag, std::string_view text,
                     const cellwright_model::workbook::Workbook& wb, std::size_t sheet);
// `<c:{tag}>` categories of several levels (a year over its quarters): a reference of more
// than one row and column, written as a multi-level reference with a cache of each level's
// labels, the innermost level first. The points run along `values`: across the columns (a
// level a row) when it is one row of several cells, else down the rows (a level a column).
// None for any other text.
std::optional<std::string> multi_level_data(std::string_view tag, std::string_view text,
                                            std::string_view values,
                                            const cellwright_model::workbook::Workbook& wb,
                                            std::size_t sheet);
// The items of a text constant's inside: quoted parts keep commas, semicolons and blanks, two
// double quotes stand for one, unquoted items are trimmed. Always at least one item.
std::vector<std::string> split_text_items(std::string_view text);

// A literal series name as written: trimmed and without one pair of double quotes around it,
// else as it is.
std::string literal_name(std::string_view name);
// The lines of a rich text element: each "p" child's "r"/"t" texts, joined by line feeds.
std::string rich_lines(const xml::El& rich);

// Whether a series range a file gives names cells this workbook cannot follow: cells lost
// (Excel writes #REF! once their sheet is deleted), a link to another workbook (whose link the
// read does not keep) or a text that is no formula at all. Such a range draws, and is saved
// with, the values its file cached. Given the ASCII-lowered names of the file's worksheets,
// cells on a sheet of another name are lost too: the file came without that sheet.
using FileSheets = std::unordered_set<std::string>;
bool unfollowable(std::string_view text, const FileSheets* sheets = nullptr);

// The points of a literal, a cache or an extended chart part's level as an array constant:
// each at its index (a point left out keeping its place, as #N/A among numbers and an empty
// text among texts), texts quoted, at most kMaxCachedCells.
std::string cached_constant(const xml::El& points, bool text);

// The chart record of a chart part's root; none without a supported plot group. Identity and
// anchor are left for the drawing reader. `sheets`, when given, are the file's worksheets
// (see unfollowable).
std::optional<cellwright_model::features::Chart> read_chart(const xml::El& root,
                                                            const FileSheets* sheets = nullptr);
// The series of the chart part's plot groups that read_chart passes over (groups of a kind no
// chart record holds, such as surface plots, beside groups it reads): a save that follows
// lacks them.
std::size_t unread_series(const xml::El& root);
// What the read plot groups of a chart part show that its chart record cannot hold and a save
// does not write again: error bars, points formatted on their own, data labels chosen series by
// series, showing names or percentages or in a number format of their own, trend line labels in
// a number format of their own, line styles of series, dashed outlines of bars, slices, areas
// and bubbles, bars and bubbles inverted if negative, drop, high-low and series lines, up/down
// bars, data tables, a lone series of bars or lines in varied colours, axes of fixed bounds, of
// a log scale or of a number format of their own, gridlines but the major ones of the value axis
// the chart keeps them on, a 3-D look, and plots shaped otherwise than the written ones (filled
// radars, pies of pie, bar gaps and overlaps, first-slice angles, doughnut holes, pie series
// pulled out and bubble scales), empty cells shown otherwise than as gaps, hidden cells plotted,
// legend entries hidden one by one, titles of axes but the horizontal and the vertical one, and
// titles that follow a cell. Counted in the chart fields of the result. `theme` resolves the
// colours of points; `sheets` are as read_chart takes them.
DroppedObjects unkept_elements(const xml::El& root, const cellwright_model::style::Theme& theme,
                               const FileSheets* sheets = nullptr);

// The complete chart part of a chart of any kind but the extended ones. `sheet` is the
// position of the chart's sheet.
std::string write_chart(const cellwright_model::workbook::Workbook& wb, std::size_t sheet,
                        const cellwright_model::features::Chart& chart);

// The kind a chart is written as: a chart of one kind whose series carry other kinds of their
// own (a column chart holding line series) is a combination chart.
cellwright_model::features::ChartKind written_kind(const cellwright_model::features::Chart& chart);
// The series of a combination a chart part cannot draw as their own kind beside the others
// (pies, doughnuts, bubbles, the extended kinds, and stock series but three or four of one
// axis, which make a stock group), which are written as columns.
std::uint64_t combination_changes(const cellwright_model::features::Chart& chart);

}  // namespace cellwright_xlsx::chart
