// The trim behind js_trim, with or without U+FEFF in its white-space set.
#pragma once

#include <string_view>

namespace plv_pptx_ui_model::settings {

std::string_view trim_set(std::string_view s, bool with_bom);

}  // namespace plv_pptx_ui_model::settings
