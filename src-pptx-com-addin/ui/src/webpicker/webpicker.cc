/*
 * Holds the native half of the web chart picker: it hands out the page's two files, decodes the
 * page's messages and encodes what goes back. parse turns a message into a typed value; for a
 * Fetch, that value has the method and path that answer takes and the id that reply writes beside
 * the result. answer passes each request through allowed before it uses the host. No state is kept
 * between calls.
 */
#include "plv_pptx_ui/webpicker.h"

#include "plv_base/ascii.h"
#include "plv_json/json.h"
#include "webpicker_assets.h"

namespace plv_pptx_ui::webpicker {
namespace {

using plv_json::Value;

// A set that is missing or not text means the default set, "none" means no set, and other text is
// taken as a set id.
Choice choice_of(const Value& message) {
  const Value* set = plv_json::find(message, "set");
  if (!set || !set->is_string()) return templates::DefaultSet{};
  if (set->get_ref<const std::string&>() == "none") return templates::PlainSet{};
  return set->get<std::string>();
}

const std::string* text_member(const Value& v, std::string_view key) {
  const Value* m = plv_json::find(v, key);
  return m && m->is_string() ? &m->get_ref<const std::string&>() : nullptr;
}

}  // namespace

std::optional<Asset> asset(std::string_view name) {
  if (name == "index.html") return Asset{assets::index_html, "text/html; charset=utf-8"};
  if (name == "picker.js") return Asset{assets::picker_js, "text/javascript; charset=utf-8"};
  return std::nullopt;
}

std::string label(const Choice& choice, const Value* boot) {
  if (auto* id = std::get_if<std::string>(&choice)) return "set " + *id;
  if (std::holds_alternative<templates::PlainSet>(choice)) return "plain chart";
  // The default choice is named after the first set in the boot settings, whose id may be text or
  // a number: 7 gives "set 7". Without settings, sets or a usable id it is called a plain chart.
  const Value* sets = boot ? plv_json::find(*boot, "chartDefaultSets") : nullptr;
  if (sets && sets->is_array() && !sets->empty()) {
    const Value* id = plv_json::find((*sets)[0], "id");
    if (id && id->is_string()) return "set " + id->get<std::string>();
    if (id && id->is_number()) return "set " + plv_json::dump(*id);
  }
  return "plain chart";
}

std::optional<Message> parse(std::string_view json) {
  plv_json::Limits limits;
  limits.max_depth = 32;
  limits.max_bytes = 1u << 20;
  // Text that cannot be parsed becomes null here, so broken JSON and JSON of the wrong shape leave
  // through the same test below.
  const Value v = plv_json::parse_or(json, nullptr, limits);
  if (!v.is_object()) return std::nullopt;
  const std::string* t = text_member(v, "t");
  if (!t) return std::nullopt;
  if (*t == "hello") return Hello{};
  if (*t == "fetch") {
    const Value* id = plv_json::find(v, "id");
    const std::string* method = text_member(v, "method");
    const std::string* path = text_member(v, "path");
    // The sign is checked before the id is read as unsigned, where -1 would turn into a huge
    // number.
    if (!id || !id->is_number_integer() ||
        (!id->is_number_unsigned() && id->get<std::int64_t>() < 0) || !method || !path) {
      return std::nullopt;
    }
    // The method is put in upper case because allowed compares it exactly with "GET" and "DELETE".
    return Fetch{id->get<std::uint64_t>(), plv_base::ascii::upper(*method), *path};
  }
  if (*t == "remember") {
    const std::string* set = text_member(v, "set");
    // A missing set is still a valid message and is passed on as nullopt, unlike the missing
    // fields that make the other messages fail.
    return Remember{set ? std::optional<std::string>(*set) : std::nullopt};
  }
  if (*t == "insert") {
    const std::string* type = text_member(v, "type");
    if (!type) return std::nullopt;
    return Insert{*type, choice_of(v)};
  }
  if (*t == "template") {
    const std::string* id = text_member(v, "id");
    if (!id) return std::nullopt;
    return FromTemplate{*id, choice_of(v)};
  }
  if (*t == "open") {
    const std::string* url = text_member(v, "url");
    if (!url) return std::nullopt;
    return Open{*url};
  }
  if (*t == "close") return Close{};
  if (*t == "shown") return Shown{};
  if (*t == "drag") return Drag{};
  return std::nullopt;
}

std::string init(const std::string& base, const std::optional<std::string>& remembered) {
  return plv_json::dump(Value::object(
      {{"base", base}, {"remembered", remembered ? Value(*remembered) : Value()}, {"t", "init"}}));
}

std::string reply(std::uint64_t id, const Response& response) {
  return plv_json::dump(Value::object(
      {{"body", response.body}, {"id", id}, {"status", response.status}, {"t", "reply"}}));
}

// GET paths must match in full, so a trailing slash or a query string is refused. DELETE needs an
// id after the prefix.
bool allowed(std::string_view method, std::string_view path) {
  if (method == "GET") {
    return path == "/api/user" || path == "/api/user/boot-settings" ||
           path == "/api/chart-templates/spaces";
  }
  if (method != "DELETE") return false;
  constexpr std::string_view prefix = "/api/chart-templates/";
  if (path.substr(0, prefix.size()) != prefix || path.size() == prefix.size()) return false;
  // An id holds letters, digits and hyphens. "ab-12" passes, while "ab/12" or "ab?x" is refused,
  // so the path cannot reach past one template.
  for (char c : path.substr(prefix.size())) {
    if (!plv_base::ascii::is_alnum(c) && c != '-') return false;
  }
  return true;
}

Response answer(auth::Host& host, const std::string& token, const Value* settings,
                std::string_view method, std::string_view path) {
  if (!allowed(method, path)) return {R"({"message":"not allowed"})", 403};
  // Settings already at hand answer this without a request; when they are null the request goes to
  // the host.
  if (method == "GET" && path == "/api/user/boot-settings" && settings)
    return {plv_json::dump(*settings), 200};
  auto sent = host.send(method, host.base_url() + std::string(path), auth::headers(host, token),
                        std::nullopt);
  // An answer from the service is relayed with its own status, errors included. The fallbacks
  // below apply when the request itself failed.
  if (sent.ok()) {
    // An oversized body is replaced by an error, not cut short, as cut JSON could not be parsed.
    if (sent.value().body.size() > kMaxRelayedBody)
      return {R"({"message":"the answer was too large"})", 502};
    return {std::move(sent.value().body), sent.value().status};
  }
  // With no connection, the spaces from the settings are wrapped in "data" and sent as a normal
  // 200.
  if (path == "/api/chart-templates/spaces" && settings) {
    const Value* spaces = plv_json::find_path(*settings, {"templates", "spaces"});
    if (spaces && spaces->is_array())
      return {plv_json::dump(Value::object({{"data", *spaces}})), 200};
  }
  return {plv_json::dump(Value::object({{"message", sent.error()}})), 503};
}

// The slash right after the base ends the host name, so a base ending in "host" does not match
// "host.other/". The base must come without a trailing slash, and the base alone is refused.
bool may_open(std::string_view base, std::string_view url) {
  return url.size() > base.size() && url.substr(0, base.size()) == base && url[base.size()] == '/';
}

// An id starting "recipe:" must equal the whole key of a starter; any other id matches the end of
// a "space:" key. The colon in front keeps ids whole: "42" finds "space:7:42" but not
// "space:7:142". The first match wins, and the pointer is valid as long as the list is left
// unchanged.
const templates::Template* find_template(const std::vector<templates::Template>& list,
                                         std::string_view id) {
  if (id.substr(0, 7) == "recipe:") {
    for (const auto& t : list) {
      if (t.group == "Starters" && t.key == id) return &t;
    }
    return nullptr;
  }
  const std::string suffix = ":" + std::string(id);
  for (const auto& t : list) {
    if (t.key.rfind("space:", 0) == 0 && t.key.size() >= suffix.size() &&
        t.key.compare(t.key.size() - suffix.size(), suffix.size(), suffix) == 0) {
      return &t;
    }
  }
  return nullptr;
}

}  // namespace plv_pptx_ui::webpicker
