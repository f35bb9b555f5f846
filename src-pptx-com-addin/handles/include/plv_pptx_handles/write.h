// One document write that a drag yields when it ends, and the rounding the
// drags share.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "plv_json/json.h"

namespace plv_pptx_handles {

// JSON null: the layout reads it as "not set" (automatic).
struct Null {
  friend bool operator==(const Null&, const Null&) = default;
};

// A label offset from the label's automatic anchor, in pixels. Only the
// label placement drag yields it; the running drag stores it in the form the
// label's path asks for.
struct Offset {
  double dx = 0;
  double dy = 0;
  friend bool operator==(const Offset&, const Offset&) = default;
};

// Number, Text, Null or Offset, in that order.
using WriteValue = std::variant<double, std::string, Null, Offset>;

struct Write {
  std::string path;
  WriteValue value;

  static Write number(std::string path, double x) { return {std::move(path), WriteValue(std::in_place_index<0>, x)}; }
  static Write text(std::string path, std::string s) {
    return {std::move(path), WriteValue(std::in_place_index<1>, std::move(s))};
  }
  static Write null(std::string path) { return {std::move(path), WriteValue(std::in_place_index<2>)}; }
  static Write offset(std::string path, double dx, double dy) {
    return {std::move(path), WriteValue(std::in_place_index<3>, Offset{dx, dy})};
  }
  friend bool operator==(const Write&, const Write&) = default;
};

// An empty list: the drag changed nothing.
using Writes = std::vector<Write>;

// The JSON form of a Number, Text or Null value (a number that is not finite
// becomes null); none for an Offset, which only its label drag can place.
std::optional<plv_json::Value> json_of(const WriteValue& value);

// `x` rounded to 12 significant decimal digits; zero, infinities and NaN as
// they are.
double to_precision_12(double x);

}  // namespace plv_pptx_handles
