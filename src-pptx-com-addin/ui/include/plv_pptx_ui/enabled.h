// The process-wide on/off switch of the add-in and its texts.
#pragma once

#include <string>
#include <string_view>

namespace plv_pptx_ui::enabled {

bool is_on();
// Sets the switch; gives the value it had.
bool set(bool on);
// "{name} on" or "{name} off".
std::string label(std::string_view name, bool on);
// The tooltip of the ribbon's on/off toggle.
std::string tip(std::string_view name);

}  // namespace plv_pptx_ui::enabled
