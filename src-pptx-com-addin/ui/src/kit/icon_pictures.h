// The pictures behind the kit's icons, shared by the icon module's files.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "plv_pptx_ui/kit/icons.h"

namespace plv_pptx_ui::kit::icons {

// The SVG of a fixed picture; empty for the named and generated kinds.
std::string fixed_picture(const Icon& icon);
// The named pictures, sorted by name.
std::vector<std::pair<std::string, std::string>> build_named_table();
// A number in its shortest round-trip decimal form ("1.5", "2", "6.2").
std::string shortest(double v);

}  // namespace plv_pptx_ui::kit::icons
