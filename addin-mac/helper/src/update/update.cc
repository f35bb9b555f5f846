/*
 * Finds where the update feed lives, decides which URLs updates may come from, and turns a feed's
 * text into an offer. parse_feed reads fields only from the payload that feed::open returns, and
 * it copies the offer's URL without checking it, so allowed_host is a separate step for the
 * caller.
 */
#include "plv_pptx_mac_helper/update.h"

#include <cstdlib>

#include "plv_base/ascii.h"
#include "plv_json/json.h"
#include "plv_pptx_mac_helper/update/feed.h"
#include "plv_pptx_ui/auth.h"

namespace plv_pptx_mac_helper::update {

// The feed shares its origin with the account service of the build.
std::string feed_url() {
  // The environment variable counts only where a local backend is accepted; unset or empty, it
  // falls through to the product's origin.
  if (plv_pptx_ui::auth::accepts_local_backend())
    if (const char* url = std::getenv("PLV_TEST_FEED"); url && *url) return url;
  return std::string(plv_pptx_ui::auth::product_origin()) +
         "/downloads/pptx-addin/latest-macos-aarch64.json";
}

plv_base::Result<std::string, std::string> allowed_host(std::string_view url) {
  const std::size_t sep = url.find("://");
  if (sep == std::string_view::npos) return plv_base::fail("not a URL: " + std::string(url));
  std::string_view authority = url.substr(sep + 3);
  // Cut at the path, query or fragment first, so an "@" further along the URL is not taken for
  // credentials.
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos)
    return plv_base::fail("refusing a URL with credentials: " + std::string(url));
  const std::size_t colon = authority.rfind(':');
  const std::string host = plv_base::ascii::lower(authority.substr(0, colon));
  const std::string scheme = plv_base::ascii::lower(url.substr(0, sep));
  if ((scheme == "https" && !host.empty()) ||
      (scheme == "http" && (host == "localhost" || host == "127.0.0.1")))
    return host;
  return plv_base::fail("refusing " + std::string(url) + ": updates come over HTTPS");
}

plv_base::Result<Offer, std::string> parse_feed(std::string_view text, bool per_machine,
                                                std::string_view key, std::uint64_t now) {
  const std::string platform = "macos-aarch64";
  PLV_TRY(payload, feed::open(text, key, feed::Expected{platform, "plotvane", "production", now}));
  const std::string kind = per_machine ? "per_machine" : "per_user";
  const plv_json::Value* entry = plv_json::find_path(payload, {"platforms", platform, kind});
  if (entry == nullptr || !entry->is_object())
    return plv_base::fail("feed has no " + platform + " " + kind + " entry");
  const plv_json::Value* url = plv_json::find(*entry, "url");
  if (url == nullptr || !url->is_string())
    return plv_base::fail("feed has no " + platform + " " + kind + " url");
  const plv_json::Value* sha = plv_json::find(*entry, "sha256");
  if (sha == nullptr || !sha->is_string())
    return plv_base::fail("feed has no " + platform + " " + kind + " sha256");
  // Lower-cased so that a digest written in capitals gives the same offer.
  std::string hash = plv_base::ascii::lower(sha->get<std::string>());
  bool hex = hash.size() == 64;
  for (char c : hash) hex = hex && plv_base::ascii::is_hex_digit(c);
  if (!hex) return plv_base::fail(std::string("feed's sha256 is not 64 hex digits"));
  Offer offer;
  offer.version = payload["version"].get<std::string>();
  offer.url = url->get<std::string>();
  offer.sha256 = std::move(hash);
  // The signature and min_version are optional: when absent or not a string, the offer's field
  // keeps its default. The signature belongs to the platform entry, min_version to the whole
  // payload.
  if (const auto* s = plv_json::find(*entry, "signature"); s && s->is_string())
    offer.signature = s->get<std::string>();
  if (const auto* m = plv_json::find(payload, "min_version"); m && m->is_string())
    offer.min_version = m->get<std::string>();
  return offer;
}

}  // namespace plv_pptx_mac_helper::update
