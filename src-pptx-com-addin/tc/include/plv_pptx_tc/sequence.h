#pragma once
// The records that carry a read chart of the other add-in to the mappers, and
// the small readers every chart reader meets: a fill colour, a label number
// format and a value axis. Every reader is total: what is missing or
// malformed reads as nothing or the default, never as an error.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "plv_pptx_tc/model.h"

namespace plv_pptx_tc::sequence {

// "#" and the r, g, b attribute texts upper-cased.
struct Rgb {
  std::string colour;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
// A theme colour index as stored (always above 0).
struct Theme {
  std::int64_t index = 0;
  friend bool operator==(const Theme&, const Theme&) = default;
};
using Fill = std::variant<Rgb, Theme>;

struct LabelFormat {
  std::optional<std::int64_t> decimals;
  std::string prefix;
  std::string suffix;
  std::optional<std::string> decimal_symbol;   // never empty
  std::optional<std::string> grouping_symbol;  // never empty
  std::int64_t magnitude = 0;
};

struct ValueAxis {
  std::optional<double> min;
  std::optional<double> max;
  std::optional<double> unit;
  std::optional<double> title_size;
  std::optional<LabelFormat> format;
  std::vector<std::pair<double, double>> breaks;
  std::optional<std::string> title_shape;
  std::uint64_t id = 0;
  bool line = false;
  std::optional<bool> percent;
};

struct Anchor {
  std::size_t category = 0;
  std::optional<std::size_t> series;  // nothing: the whole column
};

struct Arrow {
  Anchor from;
  Anchor to;
  std::optional<std::string> label_shape;
  bool level = false;
};

struct SeriesData {
  std::optional<std::uint64_t> axis;
  std::optional<std::int64_t> dash;
  std::string name;
  std::vector<std::optional<double>> values;
  std::vector<std::optional<Fill>> point_fills;
  std::vector<bool> point_labels;
  std::optional<std::string> marker;
  std::optional<Fill> fill;
  bool as_line = false;
  bool smooth = false;
};

struct Sequence {
  std::optional<std::int64_t> kind;
  std::optional<double> gap_width;
  std::optional<double> legend_top;
  std::optional<std::int64_t> label_colour;
  std::optional<double> font_size;
  std::optional<LabelFormat> label_format;
  std::optional<LabelFormat> total_format;
  std::optional<ValueAxis> primary_axis;
  std::optional<ValueAxis> secondary_axis;
  std::vector<std::string> categories;
  std::vector<bool> equals;
  std::vector<std::optional<double>> extents;
  std::vector<Fill> scheme;
  std::vector<Arrow> arrows;
  std::vector<SeriesData> series;
  std::vector<bool> total_labels;
  std::vector<std::string> notes;
  std::optional<std::string> shape_name;
  std::optional<std::string> font_name;
  std::optional<std::string> legend_position;
  bool horizontal = false;
  bool has_totals = false;
  bool has_legend = false;
  bool legend_in_row = false;
  bool value_axis_line = false;
};

std::optional<Fill> fill(const model::Doc& doc, const xml::Element& e);
LabelFormat prec_format(const xml::Element& e);
ValueAxis value_axis(const model::Doc& doc, const xml::Element& axis);

// A cell value: a text or a number.
using VarValue = std::variant<std::string, double>;
std::optional<VarValue> varval(const model::Doc& doc, const xml::Element& e);

struct Rect {
  double left = 0, top = 0, right = 0, bottom = 0;
};
std::optional<Rect> rect(const model::Doc& doc, const xml::Element* e);

// Every non-zero reference of the subtree, in pre-order, repeats included.
void collect_refs(const xml::Element& e, std::vector<std::uint64_t>& out);

// A number as a series or category name: whole numbers below 1e15 as
// integers, others in their shortest form without an exponent.
std::string number_name(double v);

// The field F of `e`, or the object it names when it carries a reference
// (nothing when that names none).
const xml::Element* resolved_field(const model::Doc& doc, const xml::Element& e,
                                   std::string_view name);

Sequence read(const model::Doc& doc, const xml::Element& chart);

}  // namespace plv_pptx_tc::sequence
