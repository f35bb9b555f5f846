// The texts of a pie's slice labels: a slice's value text, the parts of its
// outside label, the label number formats and fonts, measuring, and the
// shortening of the name part to a width.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <plv_json/json.h>

#include "plv_pptx_engine/pie/layout.h"

namespace plv_pptx_engine::pie {

struct Part {
  std::string text;
  bool name = false;             // holds the category name
  bool data_label_font = false;  // a value that keeps the data-label font outside

  friend bool operator==(const Part&, const Part&) = default;
};

struct Fonts {
  double series_size = 15.996;  // px
  std::string series_family = "Arial";
  double data_size = 13.33;  // px
  std::string data_family = "Arial";

  friend bool operator==(const Fonts&, const Fonts&) = default;
};

struct MeasuredLabel {
  std::string text;
  double width = 0;
  double height = 0;

  friend bool operator==(const MeasuredLabel&, const MeasuredLabel&) = default;
};

// Part kinds: "text", "absolute", "percentage".
std::vector<std::string> parts(const plv_json::Value& configuration, bool series);

std::vector<Part> compose(const std::vector<std::string>& kinds, std::string_view name,
                          std::string_view absolute, std::string_view percentage);

// (absolute format, percentage format), linked formats resolved.
std::pair<plv_json::Value, plv_json::Value> formats(const plv_json::Value& document);

// (absolute text, percentage text) of a slice's value and share.
std::pair<std::string, std::string> numbers(const plv_json::Value& document, double value,
                                            double percent);
// The same with the formats read once for every slice.
std::pair<std::string, std::string> numbers(
    const std::pair<plv_json::Value, plv_json::Value>& formats, double value, double percent);

Fonts fonts(const plv_json::Value& document);

std::optional<std::string> value_text(const plv_json::Value& document, const Slice& slice);

std::optional<std::vector<Part>> outside_parts(const plv_json::Value& document, const Slice& slice,
                                               const OutsideTexts& outside,
                                               std::string_view absolute,
                                               std::string_view percentage);

// (width, height) in px; an empty text measures (0, 0).
std::pair<double, double> measure(const bar::Inputs& inputs, std::string_view text, double size,
                                  std::string_view family);

MeasuredLabel truncate_parts(const bar::Inputs& inputs, const std::vector<Part>& parts,
                             const Fonts& fonts, double width_limit);

}  // namespace plv_pptx_engine::pie
