#include "cellwright_xlsx/dropped.h"

#include <array>
#include <utility>
#include <vector>

namespace cellwright_xlsx {

namespace {

struct Kind {
  std::uint64_t count;
  const char* one;
  const char* many;
};

constexpr std::size_t kKinds = 28;

// Every kind with its count and its names, in the order a description lists them.
std::array<Kind, kKinds> kinds_of(const DroppedObjects& d) {
  return {{
      {d.charts, "chart", "charts"},
      {d.pictures, "picture", "pictures"},
      {d.shapes, "shape", "shapes"},
      {d.other_drawing, "other drawing object", "other drawing objects"},
      {d.cell_pictures, "cell with a picture or other rich value",
       "cells with pictures or other rich values"},
      {d.pivot_tables, "PivotTable", "PivotTables"},
      {d.slicers, "slicer", "slicers"},
      {d.timelines, "timeline", "timelines"},
      {d.chart_sheets, "chart sheet", "chart sheets"},
      {d.macros, "VBA project (macros)", "VBA projects (macros)"},
      {d.embedded_objects, "embedded document", "embedded documents"},
      {d.form_controls, "form control", "form controls"},
      {d.external_links, "link to another workbook", "links to other workbooks"},
      {d.connections, "data connection", "data connections"},
      {d.combined_series, "series of a combination chart", "series of combination charts"},
      {d.chart_series, "chart series", "chart series"},
      {d.chart_error_bars, "set of chart error bars", "sets of chart error bars"},
      {d.chart_point_formats, "chart point formatted on its own",
       "chart points formatted on their own"},
      {d.chart_labels, "chart's data labels as set series by series",
       "charts' data labels as set series by series"},
      {d.chart_label_texts, "chart's data labels of names or percentages",
       "charts' data labels of names or percentages"},
      {d.chart_line_styles, "chart series line style", "chart series line styles"},
      {d.chart_drop_lines, "set of chart drop lines", "sets of chart drop lines"},
      {d.chart_high_low_lines, "set of chart high-low lines", "sets of chart high-low lines"},
      {d.chart_up_down_bars, "set of chart up/down bars", "sets of chart up/down bars"},
      {d.chart_series_lines, "set of chart series lines", "sets of chart series lines"},
      {d.chart_data_tables, "chart data table", "chart data tables"},
      {d.chart_varied_series, "chart series coloured point by point",
       "chart series coloured point by point"},
      {d.chart_3d, "chart's 3-D look", "charts' 3-D look"},
  }};
}

}  // namespace

bool DroppedObjects::any() const { return count() != 0; }

std::uint64_t DroppedObjects::count() const {
  std::uint64_t n = 0;
  for (const Kind& k : kinds_of(*this)) n += k.count;
  return n;
}

DroppedObjects& DroppedObjects::operator+=(const DroppedObjects& o) {
  charts += o.charts;
  pictures += o.pictures;
  shapes += o.shapes;
  other_drawing += o.other_drawing;
  cell_pictures += o.cell_pictures;
  pivot_tables += o.pivot_tables;
  slicers += o.slicers;
  timelines += o.timelines;
  chart_sheets += o.chart_sheets;
  macros += o.macros;
  embedded_objects += o.embedded_objects;
  form_controls += o.form_controls;
  external_links += o.external_links;
  connections += o.connections;
  combined_series += o.combined_series;
  chart_series += o.chart_series;
  chart_error_bars += o.chart_error_bars;
  chart_point_formats += o.chart_point_formats;
  chart_labels += o.chart_labels;
  chart_label_texts += o.chart_label_texts;
  chart_line_styles += o.chart_line_styles;
  chart_drop_lines += o.chart_drop_lines;
  chart_high_low_lines += o.chart_high_low_lines;
  chart_up_down_bars += o.chart_up_down_bars;
  chart_series_lines += o.chart_series_lines;
  chart_data_tables += o.chart_data_tables;
  chart_varied_series += o.chart_varied_series;
  chart_3d += o.chart_3d;
  return *this;
}

std::string DroppedObjects::describe() const {
  std::vector<std::string> parts;
  for (const Kind& k : kinds_of(*this)) {
    if (k.count != 0)
      parts.push_back(std::to_string(k.count) + " " + (k.count == 1 ? k.one : k.many));
  }
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += i + 1 == parts.size() ? " and " : ", ";
    out += parts[i];
  }
  return out;
}

}  // namespace cellwright_xlsx
