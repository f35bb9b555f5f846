// Number-format specs resolved to the concrete format the number formatter
// applies: a spec either carries its own format ("custom") or shares the
// format of the total labels, the data labels or the primary value axis.
#pragma once

#include <string_view>

#include <plv_json/json.h>

namespace plv_pptx_engine::details {

// A spec whose "mode" is "custom"; `fallback` is the postfix of the default
// custom format.
plv_json::Value resolve_spec(const plv_json::Value& document, const plv_json::Value& spec,
                             std::string_view fallback);
// Whether a linked spec may name `s` as the format it shares.
bool is_link_source(std::string_view s);
// The spec a chain of links starting at `source` ends on.
plv_json::Value linked_format(const plv_json::Value& document, std::string_view source);

}  // namespace plv_pptx_engine::details
