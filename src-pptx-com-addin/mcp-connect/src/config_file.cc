#include "plv_mcp_connect/config_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "plv_base/ascii.h"
#include "plv_base/atomic_file.h"
#include "plv_base/read_file.h"
#include "plv_json/json.h"
#include "plv_mcp_connect/json5.h"
#include "plv_mcp_connect/provider.h"

namespace plv_mcp_connect {
namespace fs = std::filesystem;
namespace {

// The whole file, or the reason it could not be read.
plv_base::Result<std::string, std::string> read_all(const fs::path& path) {
  auto text = plv_base::read_file(path.native(), kMaxConfigBytes);
  if (!text) return plv_base::fail(text.error().message);
  return std::move(text).value();
}

bool blank(std::string_view text) {
  return plv_base::ascii::trim_if(text, [](char c) { return plv_base::ascii::is_c_space(c); })
      .empty();
}

}  // namespace

bool metadata_readable(const fs::path& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

plv_base::Status make_parent(const fs::path& path) {
  const fs::path folder = path.parent_path();
  if (folder.empty()) return {};
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return plv_base::fail("Could not create " + display(folder) + ": " + ec.message());
  return {};
}

plv_base::Status write_text(const fs::path& path, const std::string& text) {
  auto written = plv_base::atomic_file::write(path.native(), text);
  if (!written) {
    std::string reason = written.error();
    const std::string prefix = path.native() + ": ";
    if (reason.compare(0, prefix.size(), prefix) == 0) reason.erase(0, prefix.size());
    return plv_base::fail("Could not write " + display(path) + ": " + reason);
  }
  return {};
}

plv_base::Result<plv_json::Value, std::string> load_json_object(const fs::path& path) {
  if (!metadata_readable(path)) return plv_json::Value::object();
  auto text = read_all(path);
  if (!text) return plv_base::fail("Could not read " + display(path) + ": " + text.error());
  if (blank(text.value())) return plv_json::Value::object();
  plv_json::Limits limits;
  limits.max_bytes = kMaxConfigBytes;
  auto parsed = json5::parse(text.value(), limits);
  if (auto* e = std::get_if<plv_json::ParseError>(&parsed))
    return plv_base::fail("Existing " + display(path) + " is not valid JSON/JSONC: " + e->message);
  plv_json::Value v = std::move(std::get<plv_json::Value>(parsed));
  if (!v.is_object()) return plv_base::fail(display(path) + " root must be an object.");
  return v;
}

plv_base::Status write_json_value(const fs::path& path, const plv_json::Value& value) {
  PLV_TRY(make_parent(path));
  return write_text(path, plv_json::dump_pretty(value) + "\n");
}

plv_base::Result<tomldoc::Document, std::string> load_toml(const fs::path& path) {
  if (!metadata_readable(path)) return tomldoc::Document();
  auto text = read_all(path);
  if (!text) return plv_base::fail("Could not read " + display(path) + ": " + text.error());
  if (blank(text.value())) return tomldoc::Document();
  auto doc = tomldoc::Document::parse(text.value());
  if (!doc)
    return plv_base::fail("Existing " + display(path) + " is not valid TOML: " + doc.error());
  return std::move(doc).value();
}

plv_base::Status write_toml(const fs::path& path, const tomldoc::Document& document) {
  PLV_TRY(make_parent(path));
  std::string text = document.text();
  if (text.empty() || text.back() != '\n') text += '\n';
  return write_text(path, text);
}

}  // namespace plv_mcp_connect
