#pragma once
// Pie and donut charts of the other add-in ("CPieChartSE") as a record.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plv_pptx_tc/sequence.h"

namespace plv_pptx_tc::pie {

struct Slice {
  std::optional<double> absolute;
  std::optional<double> relative;  // the slice's share of the whole
  std::string name;
  std::optional<std::string> label_shape;
  std::optional<std::string> outer_label_shape;
  std::optional<sequence::Fill> fill;
  bool exploded = false;
};

struct Pie {
  std::optional<double> font_size;
  std::optional<std::int64_t> label_colour;
  std::optional<sequence::LabelFormat> absolute_format;
  std::optional<sequence::LabelFormat> relative_format;
  std::vector<Slice> slices;
  std::optional<std::string> shape_name;
  std::optional<std::string> font_name;
  double hole = 0;
  double rotation = 0;  // radians
};

// The number of a variable field: its value when that is a number.
std::optional<double> num(const model::Doc& doc, const xml::Element& e, std::string_view field);
// The text of a variable field: a text as it is, a number as its name, else empty.
std::string text(const model::Doc& doc, const xml::Element& e, std::string_view field);
// The theme fills of a data table's fill scheme, in order.
std::vector<sequence::Fill> fill_scheme(const model::Doc& doc, const xml::Element& table);
// The objects of the "elem" children of the field F of `e`.
std::vector<const xml::Element*> objects(const model::Doc& doc, const xml::Element& e,
                                         std::string_view field);

Pie read(const model::Doc& doc, const xml::Element& chart);

}  // namespace plv_pptx_tc::pie
