#pragma once
// One in-cell sparkline (line, column or win/loss) drawn into a box of the caller's size,
// in box-local coordinates. The caller evaluates the source and places the result.

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "cellwright_chart/prim.h"
#include "cellwright_model/features.h"
#include "cellwright_model/theme.h"
#include "cellwright_model/workbook.h"

namespace cellwright_chart::sparkline {

// Bars below zero are drawn in this red whatever the sparkline's colour.
inline constexpr Rgba kNegative{214, 79, 69, 255};

// What a sparkline's group asks of its drawing beyond kind, colour and markers. A point
// colour that is set marks those points in it (a bar in that colour, or a marker on a line);
// none leaves them in the sparkline's colour. Where a point is several of these, high wins
// over low, low over first, first over last, last over negative, and negative over the plain
// marker colour. The defaults draw what a sparkline made here shows: negative bars red.
struct Options {
  std::optional<Rgba> high, low, first, last;
  std::optional<Rgba> negative = kNegative;
  // Whether a line marks its negative points too: only when its group asks, as a line made
  // here marks none.
  bool line_negatives = false;
  // The colour of the markers a line draws when its markers flag is set; none: its colour.
  std::optional<Rgba> marker;
  // A horizontal line at zero, drawn when zero lies within the values' range.
  bool x_axis = false;
  Rgba axis{0, 0, 0, 255};
  // The width of a line sparkline's line.
  float line_weight = 1.25f;
  // What an empty cell of the data stands for: a gap in the line, a zero, or nothing (the
  // line runs on from the point before it to the one after).
  enum class Empty { Gap, Zero, Span };
  Empty empty = Empty::Gap;
  // The ends of the vertical axis where the group fixes them: its own values, or the lowest
  // and highest of all its sparklines; none: the sparkline's own lowest and highest value.
  std::optional<double> axis_min, axis_max;
  // Whether the group asks for the ends of all its sparklines, which only the caller, holding
  // their values, can work out (`extent`) and set as `axis_min` and `axis_max`.
  bool group_min = false, group_max = false;
  // Points run from the right edge to the left.
  bool right_to_left = false;
  // The data of hidden rows and columns is drawn too; by default it is left out.
  bool show_hidden = false;
  // The group spaces its points by the dates of its date range rather than evenly.
  bool date_axis = false;
  // Those dates, one per value, where the caller has read them: a line's point stands at its
  // date's place between the first and last date, a bar in the slot of its day; a value
  // without a date is not drawn. Dates of another count than the values are not used.
  std::vector<std::optional<double>> dates;
};

// The options a group read from a file keeps (its attributes and colour elements), with its
// theme colours resolved; a sparkline without a group gets the defaults. `colour` is the
// sparkline's own colour, which points the group flags without a colour of their own take.
Options options_of(const cellwright_model::features::SparklineGroup* group,
                   const cellwright_model::style::Theme& theme, Rgba colour);

// The lowest and highest value a sparkline's data draws with these options (an empty cell
// counting as zero where they say so); none without any number.
std::optional<std::pair<double, double>> extent(const std::vector<std::optional<double>>& values,
                                                const Options& options);

// The values of sparkline `sp` on sheet `sheet` as its data range gives them in order, without
// those of the range's hidden rows and columns unless the options show hidden cells. Data
// that is not a plain range of cells keeps all its values.
std::vector<std::optional<double>> shown_values(const cellwright_model::workbook::Workbook& wb,
                                                std::size_t sheet,
                                                const cellwright_model::features::Sparkline& sp,
                                                std::vector<std::optional<double>> values,
                                                const Options& options);

// Sets the axis ends of sparkline `index` of a sheet's `sparklines` to the lowest and highest
// value of all the sparklines of its group, where its options ask for them; `values_of(i)`
// gives the values of sparkline i.
//
// Every member of a group has the same ends, so a caller drawing many of them keeps them in
// `kept` by group and works them out once, not once per member (a sheet may hold a group of
// thousands).
using GroupExtents = std::map<const cellwright_model::features::SparklineGroup*,
                              std::optional<std::pair<double, double>>>;
void fit_group_axis(Options& options,
                    const std::vector<cellwright_model::features::Sparkline>& sparklines,
                    std::size_t index,
                    const std::function<std::vector<std::optional<double>>(std::size_t)>& values_of,
                    GroupExtents* kept = nullptr);

std::vector<Prim> render_sparkline(cellwright_model::features::SparklineKind kind,
                                   const std::vector<std::optional<double>>& values, Rgba colour,
                                   bool markers, float width, float height,
                                   const Options& options = {});

// Sparkline `index` of `sheet` (sheet `sheet_index` of `wb`) drawn with its group's options:
// `evaluated(i)` gives the values the data of sparkline i evaluates to, and `colour` is the
// sparkline's colour, resolved or the caller's own default.
std::vector<Prim> render_in_sheet(
    const cellwright_model::workbook::Workbook& wb, std::size_t sheet_index,
    const cellwright_model::sheet::Sheet& sheet, std::size_t index, Rgba colour, float width,
    float height, const std::function<std::vector<std::optional<double>>(std::size_t)>& evaluated,
    GroupExtents* kept = nullptr);

}  // namespace cellwright_chart::sparkline
