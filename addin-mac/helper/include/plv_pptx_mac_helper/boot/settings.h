// The signed-in user's organisation boot settings in the helper: one copy in
// memory and one file per user in the state folder, refreshed on a
// background thread at most once an hour unless a sign-in or a picker asks,
// and what they are used for (the insert button's tip, the document of a new
// chart, charts made from templates).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "plv_json/value.h"
#include "plv_pptx_mac_helper/picker.h"
#include "plv_pptx_ui/boot_settings.h"
#include "plv_pptx_ui/templates.h"

namespace plv_pptx_mac_helper::boot {

// The current user's copy; starts a refresh when it is stale. Never waits
// for the network.
std::optional<plv_json::Value> settings();
void refresh(bool force);
void store(const std::string& email, plv_json::Value settings, std::uint64_t fetched_at);
std::optional<plv_pptx_ui::boot_settings::Cached> cached(const std::string& email);
void forget(const std::string& email);
// True while a background fetch runs.
bool fetching();

std::string insert_tip(const plv_json::Value* settings,
                       const std::optional<std::string>& remembered);
std::optional<plv_json::Value> chart_defaults(const plv_json::Value& base,
                                              const picker::Defaults& defaults);
std::optional<plv_json::Value> template_chart(const plv_pptx_ui::templates::Template& templ,
                                              const plv_pptx_ui::templates::SetChoice& choice);

// Seconds since 1970 as the freshness rule reads them; tests set their own.
void set_clock(std::function<std::uint64_t()> now);

}  // namespace plv_pptx_mac_helper::boot
