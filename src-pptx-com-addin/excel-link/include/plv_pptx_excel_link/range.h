#pragma once
// A block of cells read from a linked range, from Excel's own answer or from the workbook
// file: values, number-format codes and fill colours, three grids of one shape.

#include <optional>
#include <string>
#include <vector>

namespace plv_pptx_excel_link::range {

struct XValue {
  enum class Kind : unsigned char { Empty, Number, Text, Bool, Error };
  Kind kind = Kind::Empty;
  double number = 0;
  std::string text;
  bool flag = false;

  static XValue empty() { return {}; }
  static XValue of_number(double x) { return {Kind::Number, x, {}, false}; }
  static XValue of_text(std::string t) { return {Kind::Text, 0, std::move(t), false}; }
  static XValue of_bool(bool b) { return {Kind::Bool, 0, {}, b}; }
  static XValue error() { return {Kind::Error, 0, {}, false}; }
  friend bool operator==(const XValue&, const XValue&) = default;
};

struct RangeData {
  std::vector<std::vector<XValue>> values;
  std::vector<std::vector<std::string>> formats;                 // "General" when none
  std::vector<std::vector<std::optional<std::string>>> colours;  // "#rrggbb"

  // Every format "General", no colours, shaped like `values`.
  static RangeData from_values(std::vector<std::vector<XValue>> values);
  // Rows and columns exchanged in all three grids.
  RangeData transposed() const;
  friend bool operator==(const RangeData&, const RangeData&) = default;
};

}  // namespace plv_pptx_excel_link::range
