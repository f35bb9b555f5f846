/*
 * Decides whether a value may be written at a path of the chart document, returning an empty
 * status or a message for the caller. Canvas bounds are tested first, then the schema, then that
 * no number in the value is infinite or NaN.
 */
#include <cmath>

#include "plv_base/number_text.h"
#include "plv_pptx_engine/model/check.h"
#include "plv_pptx_engine/schema/schema.h"

namespace plv_pptx_engine::model {
namespace {

// Descends through arrays and objects; only floating-point values can fail, as integers and text
// have no non-finite form.
bool finite_throughout(const plv_json::Value& v) {
  if (v.is_number_float()) return std::isfinite(v.get<double>());
  if (v.is_array() || v.is_object()) {
    for (const plv_json::Value& item : v)
      if (!finite_throughout(item)) return false;
  }
  return true;
}

plv_base::Status canvas_side(std::string_view path, const plv_json::Value& v) {
  if (v.is_number() && v.get<double>() >= kMinCanvasSide && v.get<double>() <= kMaxCanvasSide)
    return {};
  return std::string(path) + " takes a number from " +
         plv_base::number_text::positional(kMinCanvasSide) + " to " +
         plv_base::number_text::positional(kMaxCanvasSide);
}

}  // namespace

plv_base::Status write_problem(const plv_json::Value& document, std::string_view path,
                               const plv_json::Value& value) {
  // The canvas first: its bounds say more than the schema's "at least 0".
  if (path == "canvas.width" || path == "canvas.height") PLV_TRY(canvas_side(path, value));
  if (path == "canvas" && value.is_object()) {
    // A canvas without a side is a chart of no width or height.
    for (const char* side : {"width", "height"}) {
      const plv_json::Value* v = plv_json::find(value, side);
      // A missing side is passed on as a null value, which is not a number and so gets the same
      // message as one out of range.
      PLV_TRY(canvas_side(std::string("canvas.") + side, v ? *v : plv_json::Value()));
    }
  }
  if (auto checked = schema::check_path(document, path, value); !checked.ok())
    return checked.error().message;
  if (!finite_throughout(value)) return std::string(path) + " takes finite numbers only";
  return {};
}

}  // namespace plv_pptx_engine::model
