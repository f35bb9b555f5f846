// How the category labels fit along the category axis (as they are, rotated,
// wrapped, stacked on alternating levels, or cut on one line) and everything
// that follows from that decision: label lines, band heights and widths,
// stacking levels and label identities. Layout and drawing share these
// answers, so both place the labels the same way. Lengths are engine pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <plv_json/json.h>

namespace plv_pptx_engine::model {
struct Chart;
}  // namespace plv_pptx_engine::model
namespace plv_pptx_engine::bar {
struct Inputs;
}  // namespace plv_pptx_engine::bar

namespace plv_pptx_engine::axes {

enum class CategoryFit : std::uint8_t {
  AsIs = 0,    // labels stay as they are
  Rotate = 1,  // labels are rotated by the fit's angle
  Wrap = 2,    // labels are wrapped onto several lines
  Stack = 3,   // labels alternate between levels
  None = 4,    // horizontal charts: one line, cut at half the canvas width
};

// The category fit of one frame. `angle` (degrees, 0 or below) matters only
// with Rotate.
struct Fit {
  CategoryFit mode = CategoryFit::AsIs;
  double angle = 0;

  friend bool operator==(const Fit&, const Fit&) = default;
};

struct StackAssignment {
  std::vector<std::uint32_t> levels;  // by category index; 0 is nearest the axis
  double offset = 0;                  // distance between two levels
};

// Identity of a category label: for Mekko columns their position from the left
// and the text of their centre in percent, otherwise (index, label).
struct CategoryKey {
  std::uint64_t index = 0;
  std::string text;

  friend bool operator==(const CategoryKey&, const CategoryKey&) = default;
};

// `plot_width` is the plot's extent along the category axis (0 for
// horizontal charts, whose fit does not depend on it).
Fit fit(const bar::Inputs& inputs, double plot_width);

// The width the label of category `index` may take; `labels` is an axis
// "labels" object (any JSON value).
double available(const model::Chart& chart, const plv_json::Value& labels, std::size_t index,
                 double plot_width);

// The worst overlap of neighbouring labels relative to their spacing (>= 0).
double overlap_ratio(const bar::Inputs& inputs, double plot_width);

StackAssignment stack_assignment(const bar::Inputs& inputs, double plot_width);

// `text` broken into at most `most_lines` lines no wider than `width` (at
// `size` px in `family`), the last one cut with "..." when text is left over.
// Never empty.
std::vector<std::string> wrap(const bar::Inputs& inputs, std::string_view text,
                              std::string_view family, std::size_t most_lines, double width,
                              double size);

// `text` cut to fit `width` with "..." appended (always appended).
std::string truncate(const bar::Inputs& inputs, std::string_view text, std::string_view family,
                     double width, double size);

// The lines of category `index` under `mode`. Callers pass existing
// categories only; an index beyond them gives no lines.
std::vector<std::string> category_lines(const bar::Inputs& inputs, CategoryFit mode,
                                        std::size_t index, double plot_width);

// Height of the labels of the bottom axis.
double bottom_band(const bar::Inputs& inputs, CategoryFit mode, double plot_width, double angle);

// Height of the secondary value labels along the top of a chart (0 without
// a secondary axis).
double top_value_band(const bar::Inputs& inputs);

// Width of the category labels on the left of a horizontal chart.
double left_category_width(const bar::Inputs& inputs, CategoryFit mode);

CategoryKey category_key(const model::Chart& chart, std::size_t index, std::string_view label);

// The per-label override of an axis label, by text (`by_value`) or by index;
// JSON null when there is none.
const plv_json::Value& label_override(const plv_json::Value& labels, bool by_value,
                                      std::size_t index, std::string_view text);

}  // namespace plv_pptx_engine::axes
