#include "plv_pptx_mac_helper/settings.h"

namespace plv_pptx_mac_helper::settings {

// Read afresh each time: the Settings window and a "Don't suggest again"
// may change it between two charts.
bool suggest() { return read_bool(read_text(), kSuggestKey); }

bool set_suggest(bool on) { return store(kSuggestKey, on); }

}  // namespace plv_pptx_mac_helper::settings
