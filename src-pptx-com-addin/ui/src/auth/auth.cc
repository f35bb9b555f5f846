/*
 * Signs a user in through a browser-style transaction with the account service and looks after the
 * token that results. The start call creates a verifier and sends only its hash; the pending
 * record it returns is what polling and cancelling need, and polling shows the verifier itself to
 * obtain a session. Every request goes through the host, which supplies the base address, the
 * brand, random bytes and the sending. The remaining code checks and revokes tokens, keeps a
 * newline-separated list of tokens still to be revoked, decides which backend addresses are
 * accepted, and turns a session into JSON and back.
 */
#include "plv_pptx_ui/auth.h"

#include <openssl/sha.h>

#include <algorithm>
#include <array>

#include "plv_base/ascii.h"
#include "plv_base/utf8.h"
#include "plv_json/json.h"

#ifndef PLV_ACCOUNT_ORIGIN
#define PLV_ACCOUNT_ORIGIN "https://app.plotvane.com"
#endif
#ifndef PLV_ACCOUNT_ACCEPTANCE_ORIGIN
#define PLV_ACCOUNT_ACCEPTANCE_ORIGIN "https://acceptance.plotvane.com"
#endif
#ifndef PLV_LOCAL_BACKEND
// With 0, allowed_backend refuses every localhost address; a build that defines another value lets
// them through the port check.
#define PLV_LOCAL_BACKEND 0
#endif

namespace plv_pptx_ui::auth {
namespace {

using plv_json::Value;

constexpr std::string_view kNoConnection =
    "No connection to the server. Check your internet connection and try again.";
constexpr std::string_view kNotUnderstood =
    "Sign-in could not start: the server's answer was not understood.";

// The second brand's two services are not configured in this product; their
// slots stay empty and accept nothing.
constexpr std::array<std::string_view, 4> kOrigins = {PLV_ACCOUNT_ORIGIN,
                                                      PLV_ACCOUNT_ACCEPTANCE_ORIGIN, "", ""};

// Callers test is_object before looking up a member, so an answer that is a bare number or an
// array is handled like one whose members are missing.
Value body_of(std::string_view text) {
  plv_json::Limits limits;
  limits.max_depth = 64;
  return plv_json::parse_or(text, nullptr, limits);
}

std::string string_member(const Value& object, std::string_view key) {
  const Value* v = object.is_object() ? plv_json::find(object, key) : nullptr;
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

// At most 16 ASCII letters, digits and hyphens. A code that fails is left out of the pending
// record by start, and the sign-in goes on without it.
bool valid_user_code(const std::string& code) {
  if (code.size() > 16) return false;
  for (char c : code) {
    if (!plv_base::ascii::is_alnum(c) && c != '-') return false;
  }
  return true;
}

// Passes no token, so none of the sign-in requests carries an Authorization header.
Sent post(Host& host, std::string_view path, const Value& body) {
  return host.send("POST", host.base_url() + std::string(path), headers(host, std::nullopt),
                   plv_json::dump(body));
}

bool local_backend(std::string_view s) {
  constexpr std::string_view prefix = "http://localhost:";
  if (s.substr(0, prefix.size()) != prefix) return false;
  const std::string_view port = s.substr(prefix.size());
  if (port.empty() || port.size() > 5 || port.front() == '0') return false;
  unsigned long n = 0;
  for (char c : port) {
    if (!plv_base::ascii::is_digit(c)) return false;
    n = n * 10 + static_cast<unsigned long>(c - '0');
  }
  return n >= 1 && n <= 65535;
}

}  // namespace

std::string_view product_origin() { return kOrigins[0]; }
std::string_view acceptance_origin() { return kOrigins[1]; }
bool accepts_local_backend() { return PLV_LOCAL_BACKEND != 0; }

Headers headers(const Host& host, const std::optional<std::string>& token) {
  Headers out = {{"Accept", "application/json"},
                 {"Content-Type", "application/json"},
                 {"X-Plotvane-Brand", host.brand()},
                 {"X-Plotvane-Client", "pptx-native"}};
  if (token) out.emplace_back("Authorization", "Bearer " + *token);
  return out;
}

plv_base::Result<Pending, std::string> start(Host& host, bool force_login) {
  Pending p;
  // 32 random bytes become 43 characters of base64url. The challenge is the hash of that text, not
  // of the raw bytes, and the verifier must stay unchanged in the pending record because poll
  // sends it later.
  p.verifier = base64url(host.random(32));
  const std::string challenge = base64url(sha256(p.verifier));
  Value body = Value::object({{"client", "native"},
                              {"code_challenge", challenge},
                              {"force_login", force_login},
                              {"platform", "mac"}});
  auto sent = post(host, "/api/pptx/auth/start", body);
  if (!sent.ok()) return plv_base::fail(std::string(kNoConnection));
  const Reply& reply = sent.value();
  // Only 201 counts as started; even a 200 ends here with the status in the message.
  if (reply.status != 201) {
    return plv_base::fail("Sign-in could not start (the server answered " +
                          std::to_string(reply.status) + "). Try again in a moment.");
  }
  const Value answer = body_of(reply.body);
  const Value* tx = answer.is_object() ? plv_json::find(answer, "transaction_id") : nullptr;
  const Value* url = answer.is_object() ? plv_json::find(answer, "auth_url") : nullptr;
  if (!tx || !tx->is_string() || !url || !url->is_string())
    return plv_base::fail(std::string(kNotUnderstood));
  p.transaction_id = tx->get<std::string>();
  p.auth_url = url->get<std::string>();
  const Value* code = plv_json::find(answer, "user_code");
  if (code && code->is_string() && valid_user_code(code->get<std::string>()))
    p.user_code = code->get<std::string>();
  const Value* expires = plv_json::find(answer, "expires_in");
  // A negative number is ignored and the record keeps its default, since reading it as unsigned
  // would turn it into a huge lifetime. Larger values are capped at kMaxExpiresIn, which also
  // bounds the rounds of wait_for.
  if (expires && expires->is_number_integer() &&
      (expires->is_number_unsigned() || expires->get<std::int64_t>() >= 0)) {
    p.expires_in = std::min<std::uint64_t>(expires->get<std::uint64_t>(), kMaxExpiresIn);
  }
  return p;
}

Polled poll(Host& host, const Pending& pending) {
  Value body = Value::object(
      {{"code_verifier", pending.verifier}, {"transaction_id", pending.transaction_id}});
  auto sent = post(host, "/api/pptx/auth/exchange", body);
  // A request that did not get through counts as still pending, so a short loss of connection does
  // not end the sign-in; wait_for limits how often it is retried.
  if (!sent.ok()) return StillPending{};
  const Reply& reply = sent.value();
  const Value answer = body_of(reply.body);
  const std::uint16_t s = reply.status;
  if (s == 200) {
    const Value* token = answer.is_object() ? plv_json::find(answer, "token") : nullptr;
    if (!token || !token->is_string() || token->get_ref<const std::string&>().empty()) {
      return std::string("Sign-in failed: the server sent no token. Try again.");
    }
    const Value* user = plv_json::find(answer, "user");
    Session session{token->get<std::string>(), {}, {}};
    if (user) {
      session.name = string_member(*user, "name");
      session.email = string_member(*user, "email");
    }
    return session;
  }
  // Not finished yet, too many requests and server errors are all worth another round. Other
  // statuses below are final and end the wait with their text.
  if (s == 202 || s == 429 || s >= 500) return StillPending{};
  if (s == 400) {
    if (string_member(answer, "message") == "invalid_transaction") {
      return std::string("This sign-in expired or was cancelled. Sign in again.");
    }
    return std::string("Sign-in failed. Sign in again.");
  }
  return "Sign-in failed (the server answered " + std::to_string(s) + "). Sign in again.";
}

// One round for every two seconds of lifetime, matching the pause in wait_for: 600 gives 300
// rounds, and 0 to 3 still give one. Time spent in the requests comes on top.
std::uint64_t rounds(std::uint64_t expires_in) { return expires_in / 2 > 1 ? expires_in / 2 : 1; }

plv_base::Result<Session, std::string> wait_for(
    Host& host, const Pending& pending, const std::function<bool()>& cancelled,
    const std::function<void(std::chrono::milliseconds)>& sleep) {
  const std::uint64_t n = rounds(pending.expires_in);
  for (std::uint64_t i = 0; i < n; ++i) {
    // Asked before each poll, so a cancellation during the pause takes effect once sleep returns.
    // The empty message tells the caller that the user stopped it, as opposed to a failure with a
    // text to show.
    if (cancelled()) {
      cancel(host, pending);
      return plv_base::fail(std::string());
    }
    Polled polled = poll(host, pending);
    if (auto* s = std::get_if<Session>(&polled)) return std::move(*s);
    if (auto* failure = std::get_if<std::string>(&polled))
      return plv_base::fail(std::move(*failure));
    sleep(std::chrono::milliseconds(2000));
  }
  cancel(host, pending);
  return plv_base::fail(std::string("The sign-in took too long and expired. Sign in again."));
}

// The outcome is dropped: the caller has already given up on the transaction and could do nothing
// with an error.
void cancel(Host& host, const Pending& pending) {
  (void)post(host, "/api/pptx/auth/cancel",
             Value::object({{"transaction_id", pending.transaction_id}}));
}

// Only a 401 means revoked. A failed request or any other status says nothing about the token and
// gives Unknown.
TokenCheck check(Host& host, const std::string& token) {
  auto sent =
      host.send("GET", host.base_url() + "/api/validate-token", headers(host, token), std::nullopt);
  if (!sent.ok()) return TokenCheck::Unknown;
  if (sent.value().status == 200) return TokenCheck::Valid;
  if (sent.value().status == 401) return TokenCheck::Revoked;
  return TokenCheck::Unknown;
}

bool revoke(Host& host, const std::string& token) {
  auto sent =
      host.send("DELETE", host.base_url() + "/api/token", headers(host, token), std::nullopt);
  if (!sent.ok()) return false;
  const auto s = sent.value().status;
  // A 401 counts as done, because the server no longer accepts the token and there is nothing left
  // to revoke.
  return s == 401 || (s >= 200 && s <= 299);
}

std::vector<std::string> owed(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // The last line needs no line break: its end is set to the text's size, which moves start past
  // the end and stops the loop. "a\r\n\nb" gives "a" and "b".
  while (start <= text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(start, nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = plv_base::utf8::trim_white_space(line);
    if (!line.empty()) out.emplace_back(line);
    start = nl + 1;
  }
  return out;
}

// Returns the text that owed reads back, in the same order and without a final line break. A token
// already listed is not added twice.
std::string owe(std::vector<std::string> list, const std::string& token) {
  if (std::find(list.begin(), list.end(), token) == list.end()) list.push_back(token);
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) out += '\n';
    out += list[i];
  }
  return out;
}

// Returns the tokens whose revocation failed, in order, so that the caller can keep them for
// another try.
std::vector<std::string> revoke_owed(Host& host, const std::vector<std::string>& list) {
  std::vector<std::string> left;
  for (const auto& token : list) {
    if (!revoke(host, token)) left.push_back(token);
  }
  return left;
}

std::optional<std::string> allowed_backend(std::string_view text) {
  std::string_view s = plv_base::utf8::trim_white_space(text);
  while (!s.empty() && s.back() == '/') s.remove_suffix(1);
  for (std::string_view origin : kOrigins) {
    // The whole text must equal an origin, so a longer host name or an added path that merely
    // begins with one is refused.
    if (!origin.empty() && s == origin) return std::string(origin);
  }
  if (accepts_local_backend() && local_backend(s)) return std::string(s);
  return std::nullopt;
}

std::vector<std::uint8_t> sha256(std::string_view bytes) {
  std::vector<std::uint8_t> out(SHA256_DIGEST_LENGTH);
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out.data());
  return out;
}

std::string base64url(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  // Rounds four thirds of the size up, the exact unpadded length: 1 byte gives 2 characters, 2
  // give 3, 3 give 4.
  out.reserve((bytes.size() * 4 + 2) / 3);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Three bytes form 24 bits, read as four groups of six from the top down.
    const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    for (int k = 18; k >= 0; k -= 6) out += kAlphabet[(v >> k) & 63];
  }
  const std::size_t left = bytes.size() - i;
  // The leftover bytes are filled up with zero bits and no "=" is added: the single byte 0xFF
  // becomes "_w".
  if (left == 1) {
    const std::uint32_t v = bytes[i] << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
  } else if (left == 2) {
    const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
  }
  return out;
}

std::string Session::to_json() const {
  return plv_json::dump(Value::object({{"email", email}, {"name", name}, {"token", token}}));
}

std::optional<Session> Session::from_json(std::string_view text) {
  const Value v = body_of(text);
  const Value* token = v.is_object() ? plv_json::find(v, "token") : nullptr;
  // A session without a non-empty token is no session; a missing name or email only becomes empty
  // text.
  if (!token || !token->is_string() || token->get_ref<const std::string&>().empty())
    return std::nullopt;
  return Session{token->get<std::string>(), string_member(v, "name"), string_member(v, "email")};
}

}  // namespace plv_pptx_ui::auth
