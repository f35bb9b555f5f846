// The web chart picker without a platform: the page's two files, the
// messages the page may send and those it receives, the account requests it
// may have made for it, and the links it may open.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plv_json/value.h"
#include "plv_pptx_ui/auth.h"
#include "plv_pptx_ui/templates.h"

namespace plv_pptx_ui::webpicker {

struct Asset {
  std::string_view bytes;
  std::string_view content_type;
};
// "index.html" and "picker.js"; none for any other name.
std::optional<Asset> asset(std::string_view name);

using Choice = templates::SetChoice;
// How the error output names a choice.
std::string label(const Choice& choice, const plv_json::Value* boot);

struct Hello {};
struct Fetch {
  std::uint64_t id = 0;
  std::string method;  // upper-cased
  std::string path;
};
struct Remember {
  std::optional<std::string> set;
};
struct Insert {
  std::string type;
  Choice set;
};
struct FromTemplate {
  std::string id;
  Choice set;
};
struct Open {
  std::string url;
};
struct Close {};
struct Shown {};
struct Drag {};
using Message =
    std::variant<Hello, Fetch, Remember, Insert, FromTemplate, Open, Close, Shown, Drag>;

// One message of the page; none when it is not one the page may send.
std::optional<Message> parse(std::string_view json);

struct Response {
  std::string body;
  std::uint16_t status = 200;
};

// {"base":…,"remembered":…,"t":"init"}
std::string init(const std::string& base, const std::optional<std::string>& remembered);
// {"body":…,"id":…,"status":…,"t":"reply"}
std::string reply(std::uint64_t id, const Response& response);

bool allowed(std::string_view method, std::string_view path);
// The page's request: refused, answered from the settings copy, or sent.
Response answer(auth::Host& host, const std::string& token, const plv_json::Value* settings,
                std::string_view method, std::string_view path);
// Only pages of the account service itself may be opened.
bool may_open(std::string_view base, std::string_view url);
// The template a "template" message names.
const templates::Template* find_template(const std::vector<templates::Template>& list,
                                         std::string_view id);

// The largest body relayed to the page; the bridge's answers are bounded.
inline constexpr std::size_t kMaxRelayedBody = 4u << 20;

}  // namespace plv_pptx_ui::webpicker
