// The signed-in user's organisation boot settings without a platform: the
// request, the per-user cache file and the lookups of the organisation
// palette and the first chart-default set.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plv_base/result.h"
#include "plv_json/value.h"
#include "plv_pptx_ui/auth.h"

namespace plv_pptx_ui::boot_settings {

struct Cached {
  plv_json::Value settings;      // an object
  std::uint64_t fetched_at = 0;  // whole seconds since 1970
  // {"fetchedAt":…,"settings":…}, compact, no final line feed.
  std::string to_json() const;
  static std::optional<Cached> from_json(std::string_view text);
};

struct Unauthorized {};
// The settings object (with "templates" when those came too), the token was
// refused, or why nothing came.
using Fetched = std::variant<plv_json::Value, Unauthorized, std::string>;
Fetched fetch(auth::Host& host, const std::string& token);

// "boot-settings-{16 hex digits}.json" of the trimmed, lower-cased address.
std::string cache_file_name(std::string_view email);
std::optional<Cached> load(const std::filesystem::path& folder, std::string_view email);
// Written beside the file and renamed over it, in a folder closed to others.
plv_base::Status save(const std::filesystem::path& folder, std::string_view email,
                      const Cached& cached);
void remove(const std::filesystem::path& folder, std::string_view email);

// The non-empty texts of "organizationSettings"."colorScheme".
std::vector<std::string> org_palette(const plv_json::Value& settings);
// The "style" object of the first chart-default set.
std::optional<plv_json::Value> first_set_style(const plv_json::Value& settings);

// The longest cache file read; a larger one is not ours.
inline constexpr std::uintmax_t kMaxCacheBytes = 32u << 20;

}  // namespace plv_pptx_ui::boot_settings
