// Splitting text at Unicode White_Space. Decoding, White_Space itself and the
// trims are plv_base's (utf8.h); ASCII case is plv_base's (ascii.h).
#pragma once

#include <string_view>
#include <vector>

namespace plv_pptx_engine::text {

// The pieces between runs of white space; leading and trailing white space
// give no empty pieces.
std::vector<std::string_view> split_white_space(std::string_view s);

}  // namespace plv_pptx_engine::text
