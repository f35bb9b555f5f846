// The add-in's stored settings: the file "pptx-mac-addin.json" in the state
// folder (`connect_ai::state_dir`), which is also the add-in's folder, so
// the overlay's card and the sign-in read the same file. Each setting is one
// member; a write keeps every other member as it stands.
#pragma once

namespace plv_pptx_mac_helper::settings {

// Whether the conversion button is offered beside the other add-in's charts
// ("suggest_tc_convert"): true when the file, the member or a boolean value
// is missing, or the file is not JSON.
bool suggest();
// Stores the switch at once (the file replaced whole, never half written).
// False when the state folder is not known or the file cannot be written.
bool set_suggest(bool on);

}  // namespace plv_pptx_mac_helper::settings
