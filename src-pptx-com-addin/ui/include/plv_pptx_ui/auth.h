// Account sign-in against the product's web service, without any platform:
// the browser sign-in with a proof key (PKCE, S256), the stored session
// record, token checks and revocation, the list of signed-out tokens still
// owed a revocation, the accepted account services and the headers of every
// request. Every request goes through the caller's `Host`; nothing here
// keeps state between calls.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plv_base/result.h"

namespace plv_pptx_ui::auth {

using Header = std::pair<std::string, std::string>;
using Headers = std::vector<Header>;

// An HTTP answer; `status` is never 0.
struct Reply {
  std::string body;
  std::uint16_t status = 0;
  friend bool operator==(const Reply&, const Reply&) = default;
};

// A reply, or why no HTTP answer came.
using Sent = plv_base::Result<Reply, std::string>;

// The account web service as a platform reaches it.
class Host {
 public:
  virtual ~Host() = default;
  // The service's origin: scheme, host, optional port; no path, no slash.
  virtual std::string base_url() const = 0;
  // The brand sent with every request.
  virtual std::string brand() const = 0;
  virtual Sent send(std::string_view method, std::string_view url, const Headers& headers,
                    const std::optional<std::string>& body) = 0;
  // Bytes from a cryptographically strong source.
  virtual std::vector<std::uint8_t> random(std::size_t count) = 0;
};

// The signed-in user. `token` is never empty.
struct Session {
  std::string token;
  std::string name;
  std::string email;
  // {"email":…,"name":…,"token":…}, compact.
  std::string to_json() const;
  static std::optional<Session> from_json(std::string_view text);
  friend bool operator==(const Session&, const Session&) = default;
};

// A sign-in started at the service and not finished yet.
struct Pending {
  std::string transaction_id;
  std::string auth_url;
  std::string verifier;   // 43 characters
  std::string user_code;  // at most 16 of A-Z a-z 0-9 "-", or empty
  std::uint64_t expires_in = 300;
};

struct SignedOut {
  friend bool operator==(const SignedOut&, const SignedOut&) = default;
};
struct Waiting {
  std::string link;
  std::string code;
  friend bool operator==(const Waiting&, const Waiting&) = default;
};
struct SignedIn {
  std::string name;
  std::string email;
  friend bool operator==(const SignedIn&, const SignedIn&) = default;
};
using Phase = std::variant<SignedOut, Waiting, SignedIn>;

enum class TokenCheck { Valid, Revoked, Unknown };

// The longest sign-in the helper waits for, whatever the service offers: a
// service that names days would otherwise hold a worker thread that long.
inline constexpr std::uint64_t kMaxExpiresIn = 900;

Headers headers(const Host& host, const std::optional<std::string>& token);

plv_base::Result<Pending, std::string> start(Host& host, bool force_login);

struct StillPending {
  friend bool operator==(const StillPending&, const StillPending&) = default;
};
// Still waiting, the session, or a failure for the user.
using Polled = std::variant<StillPending, Session, std::string>;
Polled poll(Host& host, const Pending& pending);

// Polls every 2 s until the browser finishes, the time runs out or the user
// cancels (an empty failure text). `sleep` waits between polls.
plv_base::Result<Session, std::string> wait_for(
    Host& host, const Pending& pending, const std::function<bool()>& cancelled,
    const std::function<void(std::chrono::milliseconds)>& sleep);
// The number of polls `wait_for` makes at most.
std::uint64_t rounds(std::uint64_t expires_in);

void cancel(Host& host, const Pending& pending);
TokenCheck check(Host& host, const std::string& token);
// True when the token no longer works at the service (also when it never did).
bool revoke(Host& host, const std::string& token);

// The owed tokens, one a line, and the text with one more.
std::vector<std::string> owed(std::string_view text);
std::string owe(std::vector<std::string> list, const std::string& token);
// The tokens whose revocation failed, in list order.
std::vector<std::string> revoke_owed(Host& host, const std::vector<std::string>& list);

// The accepted account service origin that `text` names, or none.
std::optional<std::string> allowed_backend(std::string_view text);
// The build's account service origins (production and acceptance of this
// product); the update feed lives on the production one.
std::string_view product_origin();
std::string_view acceptance_origin();
// True in builds that also accept "http://localhost:{port}" as the account
// service (test builds talking to a loopback stand-in).
bool accepts_local_backend();

std::vector<std::uint8_t> sha256(std::string_view bytes);
std::string base64url(const std::vector<std::uint8_t>& bytes);

}  // namespace plv_pptx_ui::auth
