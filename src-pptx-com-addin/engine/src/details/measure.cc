/*
 * Answers measuring questions for label layout and turns numbers into text keys. Both size
 * functions work from the caller's inputs, so a recorded text box outranks the font estimate.
 */
#include "plv_pptx_engine/details/measure.h"

#include "plv_base/ascii.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/bar/text_width.h"
#include "plv_pptx_engine/text/unicode.h"

namespace plv_pptx_engine::details {

double text_width(const bar::Inputs& inputs, std::string_view text, std::string_view family,
                  double size) {
  return inputs.text_w(text, family, size);
}

double text_height(const bar::Inputs& inputs, std::string_view text, std::string_view family,
                   double size) {
  // The recorded box is looked up by text and size alone; family matters only to the estimate.
  if (const auto recorded = inputs.measured.bbox(text, size)) return *recorded;
  return bar::text_bbox_h(family, size);
}

double ascent_ratio(std::string_view family) {
  return plv_base::ascii::iequal(family, "inter") ? 0.969 : 0.905;
}

std::string number_key(double value) {
  // Negative zero equals 0 too, so both zeros share one key.
  if (value == 0) return "0";
  return bar::plain_number(value);
}

}  // namespace plv_pptx_engine::details
