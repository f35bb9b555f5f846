// The helper's account sign-in: web requests through the curl tool, the
// Keychain items that keep the session across helper starts, and the one
// sign-in session of the process (its phase, the browser sign-in worker,
// sign-out with revocation, and the refusal of automation while nobody is
// signed in). No token is ever printed, passed on a command line or stored
// outside the secret store.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "plv_base/result.h"
#include "plv_pptx_ui/auth.h"

namespace plv_pptx_mac_helper::auth {

using plv_pptx_ui::auth::Phase;
using plv_pptx_ui::auth::Session;

// ---- Web requests -------------------------------------------------------

// The account web service through "/usr/bin/curl"; usable from any thread.
class MacHost final : public plv_pptx_ui::auth::Host {
 public:
  std::string base_url() const override;
  std::string brand() const override { return "plotvane"; }
  plv_pptx_ui::auth::Sent send(std::string_view method, std::string_view url,
                               const plv_pptx_ui::auth::Headers& headers,
                               const std::optional<std::string>& body) override;
  std::vector<std::uint8_t> random(std::size_t count) override;
};

// The account service's origin: the "backend" of the settings file when it
// names an accepted service ("acceptance" for the acceptance one), else the
// origin of the update feed.
std::string base_url();
// The origin of a URL: up to the first "/" after "://".
std::string backend_for(std::string_view url);

// True for the URLs a request may go to: "https://" ones, and plain HTTP only
// to the host "localhost" itself (an optional port, no user part).
bool sendable(std::string_view url);
// The configuration text curl reads on its standard input.
std::string curl_quote(std::string_view text);
std::string curl_config(std::string_view method, std::string_view url,
                        const plv_pptx_ui::auth::Headers& headers,
                        const std::optional<std::string>& body);
// Splits curl's standard output (the body, a line feed and the status) into
// a reply, or "no answer".
plv_pptx_ui::auth::Sent split_reply(std::string_view out);
// The most of a reply body kept; a longer answer is refused.
inline constexpr std::size_t kMaxReplyBytes = 16u << 20;

// ---- The secret store ---------------------------------------------------

namespace keychain {

inline constexpr std::string_view kService = "plotvane-pptx-addin";
// The store's statuses, as the Security framework names them.
inline constexpr std::int32_t kItemNotFound = -25300;
inline constexpr std::int32_t kAuthFailed = -25293;
inline constexpr std::int32_t kIoError = -36;

// What the store hands back for an item, to be changed or deleted.
struct Item {
  std::string ref;
};

// Generic password items by service and account. The Linux store keeps one
// file per item in a private folder of the user's data folder.
class SecretStore {
 public:
  virtual ~SecretStore() = default;
  virtual std::int32_t find(std::string_view service, std::string_view account, std::string* data,
                            Item* item) = 0;
  virtual std::int32_t add(std::string_view service, std::string_view account,
                           std::string_view data) = 0;
  virtual std::int32_t modify(const Item& item, std::string_view data) = 0;
  virtual std::int32_t remove(const Item& item) = 0;
};

// The files' store under `folder` (made 0700 when missing).
std::shared_ptr<SecretStore> file_store(std::string folder);
// The user's store: "plotvane-keychain" in XDG_DATA_HOME or ~/.local/share.
std::shared_ptr<SecretStore> user_store();
// Replaces the process's store (tests, other platforms); none restores the user's.
void install(std::shared_ptr<SecretStore> store);

// An item and, when asked for, its data; none when missing or unreadable.
std::optional<std::pair<Item, std::optional<std::string>>> find(std::string_view account,
                                                                bool with_data);
// Done, or "status {}".
plv_base::Status write(std::string_view account, std::string_view text);
// Deletes the item when there is one ("delete" is a keyword here).
void remove(std::string_view account);

}  // namespace keychain

// "session", or "session@{PLV_STATE_DIR trimmed}" when that is set.
std::string account();
// The owed-tokens account: "revoke" in place of the first "session".
std::string revoke_account();

// ---- The session --------------------------------------------------------

void start();
void begin(bool force_login);
void cancel();
void sign_out();
Phase phase();
std::string error();
std::uint64_t revision();
// Done when signed in; otherwise the refusal a signed-out request gets.
plv_base::Status refusal();
std::optional<Session> session();
void token_revoked(const std::string& token);
void drop_session(const std::string& token);
void revoke_owed();
bool open_url(const std::string& url);

// Sets the phase as a restored or ended session would, without touching the
// store: for tools and tests that drive the dispatcher alone.
void set_phase(Phase phase);

// The "U" line of the "au" request, line feed included.
std::string au_line(std::string_view tip);

}  // namespace plv_pptx_mac_helper::auth
