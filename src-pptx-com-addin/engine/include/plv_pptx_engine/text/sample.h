// Recorded text measurements of a reference layout run, read from its record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <plv_json/json.h>

namespace plv_pptx_engine::text {

// One recorded measurement; lengths and font sizes are pixels.
struct Sample {
  std::optional<double> font_size;  // "font-size" of the referenced font
  std::optional<double> max_width;  // "maxWidth", only when finite
  std::optional<double> width;
  std::optional<double> height;
  std::string api;  // the reference's measuring call ("measureText", "getBBox" ...)
  std::string text;
  std::optional<std::string> subject;  // "title", "legend", "axisTitle:left", "textbox:<id>" ...
  std::optional<std::string> family;   // first family of "font-family", unquoted
  std::optional<std::string> label;    // owner of a label-box measurement
  double y = 0;                        // meaningful only with `label`
  std::uint64_t lines = 0;             // entries of a line-layout result
  bool fit = false;
};

// A number of a recorded result: JSON numbers, and the strings "NaN",
// "Infinity" and "-Infinity" the recorder writes for non-finite values.
std::optional<double> num(const plv_json::Value& value);

// The samples of a recorded layout record ("fonts" and "measurements"), in
// record order. Never fails: bad entries are skipped or give absent fields.
std::vector<Sample> samples_from_record(const plv_json::Value& record);

}  // namespace plv_pptx_engine::text
