// Pie and donut geometry: the visible slices with their shares and angles,
// where the pie stands inside the chart's drawable area, and whether each
// slice's value label fits inside the slice or has to stand outside. Angles
// are radians clockwise from 12 o'clock; lengths are canvas px.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <plv_json/json.h>

namespace plv_pptx_engine::model {
struct Chart;
}  // namespace plv_pptx_engine::model
namespace plv_pptx_engine::bar {
struct Inputs;
}  // namespace plv_pptx_engine::bar

namespace plv_pptx_engine::solver {
struct Solved;
}  // namespace plv_pptx_engine::solver

namespace plv_pptx_engine::pie {

// One visible slice; `index` is its position in the slice list.
struct Slice {
  std::string name;
  std::size_t index = 0;  // its series: the data row's place below the header
  double value = 0;       // always > 0
  double percent = 0;  // share of the total, 0..100
  double start = 0;
  double end = 0;

  friend bool operator==(const Slice&, const Slice&) = default;
};

struct PieGeometry {
  double cx = 0;
  double cy = 0;
  double radius = 0;
  double inner = 0;  // 0 for a pie, > 0 for a donut

  friend bool operator==(const PieGeometry&, const PieGeometry&) = default;
};

// Slice index -> value text of the slices whose value label does not fit.
using OutsideTexts = std::map<std::size_t, std::string>;

struct PieLayout {
  std::vector<Slice> slices;
  PieGeometry geometry;
  OutsideTexts outside;
};

// The value label of one slice.
struct InsideOutside {
  std::string text;  // fits nowhere inside the slice
};
struct InsideBox {
  double x = 0;  // top-left corner relative to the exploded slice centre
  double y = 0;
  double width = 0;
  double height = 0;
  std::string text;
};
struct NoValue {};
using InsideValue = std::variant<NoValue, InsideOutside, InsideBox>;

// (left, top, width, height) of the area the pie may use.
struct Area {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;

  friend bool operator==(const Area&, const Area&) = default;
};

// JavaScript unary plus of a cell: booleans 1/0, null 0, numbers as they are,
// trimmed decimal texts (and inf/infinity/nan), NaN otherwise.
double numeric_value(const plv_json::Value* cell);

// The text of a category cell: texts as they are, numbers as their JSON text.
std::string cell_text(const plv_json::Value* cell);

// The non-blank data rows of "seriesData" (below its header row), in data
// order.
std::vector<const plv_json::Value*> rows(const plv_json::Value& document);

std::vector<Slice> slices(const plv_json::Value& document);

Area drawable(const model::Chart& chart, const solver::Solved& frame);

PieGeometry place(const bar::Inputs& inputs, const solver::Solved& frame,
                  const std::vector<Slice>& slices, const OutsideTexts& outside);

InsideValue inside_value(const bar::Inputs& inputs, const Slice& slice,
                         const PieGeometry& geometry);

PieLayout layout(const bar::Inputs& inputs, const solver::Solved& frame);

// The label's manual offset in px, from ratios of (width, height) or raw px.
std::optional<std::pair<double, double>> manual_offset(const plv_json::Value& document,
                                                       std::size_t index, double width,
                                                       double height);

// The slices with a value text whose "dataLabel-0-{index}" is among `ids`.
std::vector<std::uint32_t> outside_values(const plv_json::Value& document,
                                          const std::vector<std::string>& ids);

}  // namespace plv_pptx_engine::pie
