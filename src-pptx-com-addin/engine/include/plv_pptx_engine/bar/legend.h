// The legend's arrangement: one entry per legend series (a marker and the
// series name, wrapped when needed) laid out in columns and rows so that a
// vertical legend fits the canvas height and a horizontal one its width.
// Also the legend's spacing and the gaps around a docked bubble size key.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <plv_json/json.h>

namespace plv_pptx_engine::model {
struct Chart;
}  // namespace plv_pptx_engine::model
namespace plv_pptx_engine::bar {
struct Inputs;
}  // namespace plv_pptx_engine::bar

namespace plv_pptx_engine::bar {

// Width in px of a text at a font size in px; supplied by the caller (the
// live measurer for document sizes, the scene's own for drawing).
using LegendWidthFn = std::function<double(std::string_view text, double size_px)>;

struct LegendItem {
  std::vector<std::string> lines;  // at least one
  std::size_t series = 0;          // series index of the entry
  double x = 0;                    // top left of the entry's cell, relative to
  double y = 0;                    // the legend's top left
};

struct LegendGrid {
  std::vector<LegendItem> items;
  double width = 0;
  double height = 0;
};

struct LegendGaps {
  double marker_gap = 0;  // between marker and text
  double entry_gap = 0;   // between columns
};

struct LegendWrap {
  double max_width = 0;
  std::size_t max_lines = 0;
};

struct SizeKeyGaps {
  double edge_gap = 0;  // toward the canvas edge or the element outside the key
  double padding = 0;   // toward the plot
};

// How often the grid asks the width of one line: on each column or row count
// it tries, or once for as long as the line stays. A live measurer hears
// every ask (a recording one logs each), so its asks stay one a try; a width
// table gives the same answer every time, and a legend of a thousand
// entries tries dozens of counts.
enum class WidthAsks { each_try, once };

LegendGrid legend_grid(const model::Chart& chart, const LegendWidthFn& width_of,
                       WidthAsks asks = WidthAsks::each_try);

// `legend` is the document's "legend" object (any JSON value).
LegendGaps legend_gaps(const plv_json::Value& legend);

// The wrapping width and line limit of a vertical legend; nothing for a
// horizontal one.
std::optional<LegendWrap> legend_wrap(const model::Chart& chart, const LegendWidthFn& width_of);

std::vector<std::string> legend_label_lines(const model::Chart& chart, std::string_view name,
                                            const LegendWidthFn& width_of);

SizeKeyGaps size_key_gaps(const bar::Inputs& inputs, std::string_view side);

}  // namespace plv_pptx_engine::bar
