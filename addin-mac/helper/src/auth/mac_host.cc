// Web requests of the sign-in and its users through the curl tool: the
// request, headers and body travel in a configuration text on curl's
// standard input, never on its command line.
#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "plv_base/utf8.h"
#include "plv_json/json.h"
#include "plv_pptx_mac_helper/auth.h"
#include "plv_pptx_mac_helper/child.h"
#include "plv_pptx_mac_helper/connect_ai.h"
#include "plv_pptx_mac_helper/settings.h"
#include "plv_pptx_mac_helper/update.h"

namespace plv_pptx_mac_helper::auth {
namespace {

namespace ua = plv_pptx_ui::auth;

// The "backend" string of the settings, not yet checked against anything. Unreadable settings, a
// document that is not an object, and a missing or non-string member all give none.
std::optional<std::string> backend_setting() {
  auto text = settings::read_text();
  if (!text) return std::nullopt;
  plv_json::Limits limits;
  limits.max_depth = 64;
  const plv_json::Value v = plv_json::parse_or(*text, nullptr, limits);
  const plv_json::Value* backend = v.is_object() ? plv_json::find(v, "backend") : nullptr;
  if (!backend || !backend->is_string()) return std::nullopt;
  return backend->get<std::string>();
}

}  // namespace

std::string backend_for(std::string_view url) {
  const auto scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::string(url);
  // The search starts behind the three characters of "://", so the slash found is the one that
  // begins the path. Cutting there leaves scheme, host and port; an address without a path is
  // returned whole.
  const auto slash = url.find('/', scheme + 3);
  if (slash == std::string_view::npos) return std::string(url);
  return std::string(url.substr(0, slash));
}

// The setting can only choose among known origins: the word "acceptance", or an address that
// allowed_backend accepts. Everything else falls back silently to the origin of the update feed.
std::string base_url() {
  const std::string feed_origin = backend_for(update::feed_url());
  auto setting = backend_setting();
  if (!setting) return feed_origin;
  const std::string_view trimmed = plv_base::utf8::trim_white_space(*setting);
  if (trimmed == "acceptance") return std::string(ua::acceptance_origin());
  if (auto origin = ua::allowed_backend(trimmed)) return *origin;
  return feed_origin;
}

std::string MacHost::base_url() const { return auth::base_url(); }

bool sendable(std::string_view url) {
  if (url.substr(0, 8) == "https://") return true;
  constexpr std::string_view plain = "http://";
  if (url.substr(0, plain.size()) != plain) return false;
  std::string_view authority = url.substr(plain.size());
  authority = authority.substr(0, authority.find_first_of("/?#"));
  constexpr std::string_view host = "localhost";
  if (authority.substr(0, host.size()) != host) return false;
  const std::string_view port = authority.substr(host.size());
  if (port.empty()) return true;
  // Whatever follows "localhost" must be a colon and one to five digits. This also turns away
  // longer host names that merely begin with "localhost". The digits are counted, not
  // range-checked.
  if (port.front() != ':' || port.size() < 2 || port.size() > 6) return false;
  for (char c : port.substr(1)) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Quotes a value for curl's configuration text. A raw line break would end the value and let its
// remainder be read as another option, so breaks are written as escapes; backslash and quote are
// escaped so that they stay part of the value.
std::string curl_quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  out += '"';
  return out;
}

std::string curl_config(std::string_view method, std::string_view url, const ua::Headers& headers,
                        const std::optional<std::string>& body) {
  std::string out = "url = " + curl_quote(url) + "\n";
  out += "request = " + curl_quote(method) + "\n";
  for (const auto& [name, value] : headers)
    out += "header = " + curl_quote(name + ": " + value) + "\n";
  // No body writes no data line, while an empty body still writes one with an empty value.
  if (body) out += "data-binary = " + curl_quote(*body) + "\n";
  return out;
}

ua::Sent split_reply(std::string_view out) {
  // The status is what --write-out puts after the last newline, so the body may hold newlines
  // itself: "{}", a newline and "200" give the body "{}" and status 200.
  const auto nl = out.rfind('\n');
  if (nl == std::string_view::npos) return plv_base::fail(std::string("no answer"));
  std::string_view code = plv_base::utf8::trim_white_space(out.substr(nl + 1));
  if (!code.empty() && code.front() == '+') code.remove_prefix(1);
  if (code.empty() || code.size() > 5) return plv_base::fail(std::string("no answer"));
  unsigned long status = 0;
  for (char c : code) {
    if (c < '0' || c > '9') return plv_base::fail(std::string("no answer"));
    status = status * 10 + static_cast<unsigned long>(c - '0');
  }
  // curl writes "000" when it got no HTTP response, which ends here as no answer. The upper bound
  // makes the cast to 16 bits lossless.
  if (status == 0 || status > 65535) return plv_base::fail(std::string("no answer"));
  return ua::Reply{std::string(out.substr(0, nl)), static_cast<std::uint16_t>(status)};
}

ua::Sent MacHost::send(std::string_view method, std::string_view url, const ua::Headers& headers,
                       const std::optional<std::string>& body) {
  if (!sendable(url))
    return plv_base::fail("refusing " + std::string(url) + ": sign-in goes over HTTPS");
  // "-q" has to come first for curl to skip the user's own configuration file. Without --location
  // a redirect is not followed but returned as a reply with its status; without --fail the same
  // goes for a status such as 404.
  const std::vector<std::string> args = {
      "-q",          "--silent",       "--show-error", "--proto", "=https,http", "--max-time", "20",
      "--write-out", "\n%{http_code}", "--config",     "-"};
  child::Limits limits;
  limits.max_output = kMaxReplyBytes + 16;
  // Five seconds more than curl's own limit of 20, so that curl normally gives up first and can
  // report why.
  limits.deadline = std::chrono::milliseconds(25000);
  limits.stop_on_overflow = true;
  auto ran = child::run("/usr/bin/curl", args, curl_config(method, url, headers, body), limits);
  if (!ran.ok()) return plv_base::fail("could not run curl: " + ran.error());
  const child::Ended& ended = ran.value();
  if (ended.timed_out) return plv_base::fail(std::string("curl did not finish in time"));
  // The 6 allows for the newline and up to five status digits behind a body of full size.
  if (ended.truncated || ended.out.size() > kMaxReplyBytes + 6) {
    return plv_base::fail(std::string("the answer was larger than 16 MiB"));
  }
  // The message is curl's own error text, which --show-error keeps despite --silent.
  if (ended.status != 0) {
    return plv_base::fail(
        std::string(plv_base::utf8::trim_white_space(plv_base::utf8::lossy(ended.err))));
  }
  return split_reply(plv_base::utf8::lossy(ended.out));
}

std::vector<std::uint8_t> MacHost::random(std::size_t count) {
  std::vector<std::uint8_t> out(count);
  // arc4random_buf reports no failure, so the result always has `count` bytes.
  if (count) arc4random_buf(out.data(), count);
  return out;
}

}  // namespace plv_pptx_mac_helper::auth
