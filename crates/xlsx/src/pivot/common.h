#pragma once
// What the pivot reader and writers share inside the library.
#include <string_view>

#include "plv_base/utf8.h"

namespace cellwright_xlsx::pivot::detail {

inline constexpr std::string_view kDecl =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

inline std::string_view trim(std::string_view s) { return plv_base::utf8::trim_white_space(s); }

}  // namespace cellwright_xlsx::pivot::detail
