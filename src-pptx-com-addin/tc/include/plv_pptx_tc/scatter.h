/*
 * Declares plain records for the mappers and the one reader that fills them: `read` takes a parsed
 * model and a chart element and returns a `Scatter` by value.
 */
#pragma once
// Scatter and bubble charts of the other add-in ("CScatterChartSE") as a record.

#include <optional>
#include <string>
#include <vector>

#include "plv_pptx_tc/sequence.h"

namespace plv_pptx_tc::scatter {

struct Point {
  // A coordinate or size that is absent stays empty, which keeps it apart from a real zero.
  std::optional<double> x;
  std::optional<double> y;
  std::optional<double> size;
  std::string text;
  std::string group;
  std::optional<sequence::Fill> fill;
  bool labelled = false;
};

struct Scatter {
  std::optional<double> font_size;
  std::optional<sequence::ValueAxis> x_axis;
  std::optional<sequence::ValueAxis> y_axis;
  std::vector<Point> points;
  std::vector<std::string> series;
  std::vector<sequence::Fill> scheme;
  std::vector<std::string> markers;
  std::optional<std::string> shape_name;
  std::optional<std::string> font_name;
  bool partition_lines = false;
};

Scatter read(const model::Doc& doc, const xml::Element& chart);

}  // namespace plv_pptx_tc::scatter
