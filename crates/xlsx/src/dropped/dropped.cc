#include "cellwright_xlsx/dropped.h"

#include <utility>
#include <vector>

namespace cellwright_xlsx {

bool DroppedObjects::any() const {
  return charts || pictures || shapes || other_drawing || cell_pictures || pivot_tables ||
         slicers || timelines || chart_sheets || macros || embedded_objects || form_controls ||
         external_links || connections || combined_series || chart_series;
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
  return *this;
}

std::string DroppedObjects::describe() const {
  struct Kind {
    std::uint64_t count;
    const char* one;
    const char* many;
  };
  const Kind kinds[] = {
      {charts, "chart", "charts"},
      {pictures, "picture", "pictures"},
      {shapes, "shape", "shapes"},
      {other_drawing, "other drawing object", "other drawing objects"},
      {cell_pictures, "cell with a picture or other rich value",
       "cells with pictures or other rich values"},
      {pivot_tables, "PivotTable", "PivotTables"},
      {slicers, "slicer", "slicers"},
      {timelines, "timeline", "timelines"},
      {chart_sheets, "chart sheet", "chart sheets"},
      {macros, "VBA project (macros)", "VBA projects (macros)"},
      {embedded_objects, "embedded document", "embedded documents"},
      {form_controls, "form control", "form controls"},
      {external_links, "link to another workbook", "links to other workbooks"},
      {connections, "data connection", "data connections"},
      {combined_series, "series of a combination chart", "series of combination charts"},
      {chart_series, "chart series", "chart series"},
  };
  std::vector<std::string> parts;
  for (const Kind& k : kinds) {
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
