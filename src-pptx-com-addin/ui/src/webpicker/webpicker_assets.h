// The page files, compiled in from webpicker/.
#pragma once

#include <string_view>

namespace plv_pptx_ui::webpicker::assets {
extern const std::string_view index_html;
extern const std::string_view picker_js;
}  // namespace plv_pptx_ui::webpicker::assets
