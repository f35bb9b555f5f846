/*
 * Fetches the user's boot settings over HTTP and keeps a copy on disk, one file per email address.
 * A fetch merges the templates into the settings object; the cached form wraps that object with
 * the time it was fetched. Saving and loading share the same file name function, and loading turns
 * a missing, oversized or malformed file into an empty result, so a caller can treat them alike.
 * The last two functions read single values out of the settings.
 */
#include "plv_pptx_ui/boot_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unicode/uchar.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "plv_base/utf8.h"
#include "plv_json/json.h"
#include "plv_pptx_ui/templates.h"

namespace plv_pptx_ui::boot_settings {
namespace {

using plv_json::Value;

// Text that does not parse falls back to null, which the callers' object checks then reject.
Value parsed(std::string_view text) {
  plv_json::Limits limits;
  limits.max_depth = 256;
  limits.max_bytes = static_cast<std::size_t>(kMaxCacheBytes);
  return plv_json::parse_or(text, nullptr, limits);
}

// Maps one code point at a time with ICU's simple lower-case mapping, which does not depend on the
// locale.
std::string lowered(std::string_view s) {
  std::string out;
  std::size_t pos = 0;
  while (pos < s.size()) {
    const char32_t c = plv_base::utf8::decode(s, pos);
    plv_base::utf8::append(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
  }
  return out;
}

}  // namespace

std::string Cached::to_json() const {
  return plv_json::dump(Value::object({{"fetchedAt", fetched_at}, {"settings", settings}}));
}

std::optional<Cached> Cached::from_json(std::string_view text) {
  const Value v = parsed(text);
  if (!v.is_object()) return std::nullopt;
  const Value* settings = plv_json::find(v, "settings");
  const Value* at = plv_json::find(v, "fetchedAt");
  // The JSON reader keeps integers apart from numbers written with a point
  // or an exponent, so only a plain non-negative integer passes here.
  if (!settings || !settings->is_object() || !at || !at->is_number_integer()) return std::nullopt;
  // Signed integers still need a sign check: -5 would otherwise turn into a huge unsigned time.
  if (!at->is_number_unsigned() && at->get<std::int64_t>() < 0) return std::nullopt;
  return Cached{*settings, at->get<std::uint64_t>()};
}

// A 401 has its own result type, so callers can tell a refused token from other failures, which
// come back as text.
Fetched fetch(auth::Host& host, const std::string& token) {
  auto sent = host.send("GET", host.base_url() + "/api/user/boot-settings",
                        auth::headers(host, token), std::nullopt);
  if (!sent.ok()) return sent.error();
  const auth::Reply& reply = sent.value();
  if (reply.status == 401) return Unauthorized{};
  if (reply.status != 200) return "boot settings: HTTP " + std::to_string(reply.status);
  Value settings = parsed(reply.body);
  if (!settings.is_object()) return std::string("boot settings: not a JSON object");
  // Templates are optional: if they cannot be fetched, the settings are still returned without an
  // error.
  if (auto templ = templates::fetch(host, token)) settings["templates"] = std::move(*templ);
  return settings;
}

std::string cache_file_name(std::string_view email) {
  const auto digest = auth::sha256(lowered(plv_base::utf8::trim_white_space(email)));
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "boot-settings-";
  for (std::size_t i = 0; i < 8; ++i) {
    // High half first: byte 0xa7 becomes "a7".
    out += kDigits[digest[i] >> 4];
    out += kDigits[digest[i] & 15];
  }
  return out + ".json";
}

std::optional<Cached> load(const std::filesystem::path& folder, std::string_view email) {
  const auto path = folder / cache_file_name(email);
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // The size is checked before reading, so an oversized file is not pulled into memory.
  if (ec || size > kMaxCacheBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Cached::from_json(text);
}

// Writes a temporary file beside the target and renames it over the old one, so a failed write
// leaves the previous cache in place. The process id in the temporary name keeps two processes
// from writing the same one.
plv_base::Status save(const std::filesystem::path& folder, std::string_view email,
                      const Cached& cached) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return ec.message();
  const auto path = folder / cache_file_name(email);
  const auto temp = path.string() + ".new-" + std::to_string(::getpid());
  // O_NOFOLLOW makes the open fail if the temporary name is a symbolic link; mode 0600 gives a
  // newly created file to its owner alone.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::string(std::strerror(errno));
  const std::string text = cached.to_json();
  std::size_t put = 0;
  while (put < text.size()) {
    // A write may accept fewer bytes than asked, so the loop continues from where it stopped.
    const ssize_t w = ::write(fd, text.data() + put, text.size() - put);
    if (w <= 0) break;
    put += static_cast<std::size_t>(w);
  }
  // Kept now because close and unlink can overwrite errno.
  const int saved = errno;
  ::close(fd);
  if (put != text.size()) {
    ::unlink(temp.c_str());
    return std::string(std::strerror(saved));
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    ::unlink(temp.c_str());
    return why;
  }
  return {};
}

// The error code is dropped, so a file that does not exist is no failure.
void remove(const std::filesystem::path& folder, std::string_view email) {
  std::error_code ec;
  std::filesystem::remove(folder / cache_file_name(email), ec);
}

// Keeps the scheme's order and skips entries that are not strings or are empty.
std::vector<std::string> org_palette(const Value& settings) {
  std::vector<std::string> out;
  const Value* scheme = plv_json::find_path(settings, {"organizationSettings", "colorScheme"});
  if (!scheme || !scheme->is_array()) return out;
  for (const Value& c : *scheme) {
    if (c.is_string() && !c.get_ref<const std::string&>().empty())
      out.push_back(c.get<std::string>());
  }
  return out;
}

// Looks at the first set alone; if that has no style object, later sets are not tried.
std::optional<Value> first_set_style(const Value& settings) {
  const Value* sets = plv_json::find(settings, "chartDefaultSets");
  if (!sets || !sets->is_array() || sets->empty()) return std::nullopt;
  const Value& first = (*sets)[0];
  const Value* style = first.is_object() ? plv_json::find(first, "style") : nullptr;
  if (!style || !style->is_object()) return std::nullopt;
  return *style;
}

}  // namespace plv_pptx_ui::boot_settings
