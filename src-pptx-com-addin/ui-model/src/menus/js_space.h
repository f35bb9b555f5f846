// The white space JavaScript's parseInt and parseFloat skip before a number:
// Unicode's White_Space without U+0085, and U+FEFF.
#pragma once

#include <string_view>

#include "plv_base/utf8.h"

namespace plv_pptx_ui_model::menus {

inline bool is_number_lead_space(char32_t c) {
  return (plv_base::utf8::is_white_space(c) && c != 0x85) || c == 0xFEFF;
}

inline std::string_view skip_number_lead_space(std::string_view s) {
  return plv_base::utf8::trim_start_if(s, is_number_lead_space);
}

}  // namespace plv_pptx_ui_model::menus
