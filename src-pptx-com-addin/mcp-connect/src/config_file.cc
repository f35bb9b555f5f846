/*
 * Loads a client's JSON or TOML configuration into memory and writes the changed result back. A
 * path with no metadata and a blank file both load as an empty object or document; other content
 * is read whole and parsed, and JSON must have an object at its root. JsonFile holds either an
 * in-place text editor or a plain tree, chosen once in load, and its other methods follow that
 * choice. Edits stay in memory until a write call, which makes the parent folder before the file.
 */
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
  auto text = plv_base::read_regular_file(path.native(), kMaxConfigBytes);
  if (!text) return plv_base::fail(text.error().message);
  return std::move(text).value();
}

// A file holding just a comment is not blank and goes on to the parser.
bool blank(std::string_view text) {
  return plv_base::ascii::trim_if(text, [](char c) { return plv_base::ascii::is_c_space(c); })
      .empty();
}

}  // namespace

// lstat does not follow links, so a dangling link counts as present: loading it reports a read
// error instead of starting from an empty object.
bool metadata_readable(const fs::path& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

plv_base::Status make_parent(const fs::path& path) {
  const fs::path folder = path.parent_path();
  // A bare name such as "a.json" has no parent, so there is nothing to make.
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
    // The reason may already start with the path, which the message names itself: for /h/a.json,
    // "/h/a.json: disk full" is cut to "disk full".
    const std::string prefix = path.native() + ": ";
    if (reason.compare(0, prefix.size(), prefix) == 0) reason.erase(0, prefix.size());
    return plv_base::fail("Could not write " + display(path) + ": " + reason);
  }
  return {};
}

namespace {

struct JsonText {
  std::string text;  // empty for a missing or blank file
  plv_json::Value root;
};

plv_base::Result<JsonText, std::string> load_json_text(const fs::path& path) {
  if (!metadata_readable(path)) return JsonText{"", plv_json::Value::object()};
  auto text = read_all(path);
  if (!text) return plv_base::fail("Could not read " + display(path) + ": " + text.error());
  if (blank(text.value())) return JsonText{"", plv_json::Value::object()};
  plv_json::Limits limits;
  limits.max_bytes = kMaxConfigBytes;
  auto parsed = json5::parse(text.value(), limits);
  if (auto* e = std::get_if<plv_json::ParseError>(&parsed))
    return plv_base::fail("Existing " + display(path) + " is not valid JSON/JSONC: " + e->message);
  plv_json::Value v = std::move(std::get<plv_json::Value>(parsed));
  if (!v.is_object()) return plv_base::fail(display(path) + " root must be an object.");
  return JsonText{std::move(text).value(), std::move(v)};
}

plv_base::Status edit_failed(const fs::path& path, const std::string& why) {
  return plv_base::fail("Could not edit " + display(path) + ": " + why);
}

}  // namespace

plv_base::Result<plv_json::Value, std::string> load_json_object(const fs::path& path) {
  PLV_TRY(loaded, load_json_text(path));
  return std::move(loaded.root);
}

plv_base::Result<JsonFile, std::string> JsonFile::load(const fs::path& path) {
  PLV_TRY(loaded, load_json_text(path));
  JsonFile f;
  f.path_ = path;
  // Empty text stands for a missing or blank file, which has no layout to keep and no root object
  // for the text editor to parse, so even a ".jsonc" then uses the tree.
  if (!loaded.text.empty() && path.extension() == ".jsonc") {
    auto text = jsonc::Text::parse(std::move(loaded.text));
    if (!text) return plv_base::fail("Could not edit " + display(path) + ": " + text.error());
    f.text_ = std::move(text).value();
  } else {
    f.root_ = std::move(loaded.root);
  }
  return f;
}

plv_base::Status JsonFile::put(const jsonc::Keys& keys, const plv_json::Value& value) {
  if (text_) {
    if (auto r = text_->put(keys, value); !r) return edit_failed(path_, r.error());
    return {};
  }
  // `keys` must hold at least one key. With {"mcp", "servers", "x"} on an empty root, the loop
  // makes "mcp" and "servers", and the last line sets "x". A refusal leaves the tree unchanged,
  // since everything below a newly made object is missing too and cannot be of the wrong kind.
  plv_json::Value* at = &root_;
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
    if (!at->contains(keys[i])) (*at)[keys[i]] = plv_json::Value::object();
    at = &(*at)[keys[i]];
    if (!at->is_object()) return edit_failed(path_, keys[i] + " is not an object");
  }
  (*at)[keys.back()] = value;
  return {};
}

plv_base::Status JsonFile::remove(const jsonc::Keys& keys) {
  if (text_) {
    if (auto r = text_->remove(keys); !r) return edit_failed(path_, r.error());
    return {};
  }
  plv_json::Value* at = &root_;
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
    // Stopping here keeps a removal from creating the missing objects on the way; an absent member
    // counts as success.
    if (!at->is_object() || !at->contains(keys[i])) return {};
    at = &(*at)[keys[i]];
  }
  // Parents stay even when emptied: taking "x" out of {"servers": {"x": 1}} leaves {"servers":
  // {}}.
  if (at->is_object()) at->erase(keys.back());
  return {};
}

plv_base::Status JsonFile::write() const {
  if (!text_) return write_json_value(path_, root_);
  PLV_TRY(make_parent(path_));
  // The edited text goes out exactly as held, with no line feed added.
  return write_text(path_, text_->text());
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
  // An empty document is written as a single line feed, which load_toml reads back as blank.
  if (text.empty() || text.back() != '\n') text += '\n';
  return write_text(path, text);
}

}  // namespace plv_mcp_connect
