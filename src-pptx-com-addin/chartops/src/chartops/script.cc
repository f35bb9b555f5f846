/*
 * Hands out the embedded script text that the process-wide runner evaluates.
 */
#include "plv_pptx_chartops/chartops.h"

namespace plv_pptx_chartops {
namespace embedded {
extern const std::string_view chartops_js;
}

std::string_view script_text() { return embedded::chartops_js; }

}  // namespace plv_pptx_chartops
