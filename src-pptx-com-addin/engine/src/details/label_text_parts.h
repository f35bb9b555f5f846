// The label parts and formats of one chart, worked out once per pass so that
// labelling many cells does not rescan the document for every label.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <plv_json/json.h>

namespace plv_pptx_engine::model {
struct Chart;
}  // namespace plv_pptx_engine::model

namespace plv_pptx_engine::details {

enum class LabelPart { Text, Absolute, Percentage };

struct LabelFormat {
  std::vector<LabelPart> parts;  // in label order, each once
  plv_json::Value absolute;      // number format of the value part
  plv_json::Value percentage;    // number format of the share part
};

LabelFormat label_format(const plv_json::Value& document);

std::vector<std::string> label_lines_in(const LabelFormat& format, std::string_view text,
                                        double absolute, double percentage);

// 100 x |value| over the sum of |values| of every series at the category
// (hidden series included); 0 when that sum is 0.
double category_share(const model::Chart& chart, std::size_t category, double value);

// The override's "textLabel" trimmed of white space, empty when it is no text.
std::string cell_text_label(const plv_json::Value& cell);

}  // namespace plv_pptx_engine::details
