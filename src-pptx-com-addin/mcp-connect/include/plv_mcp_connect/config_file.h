// Reading and writing the clients' configuration files. Every failure is a
// message for the user naming the file.
//
// Writes go through a temporary beside the file and a rename, so a client
// reading its file meanwhile, or a crash, never meets half a file; the file
// keeps its permission bits, and a link keeps pointing where it did (the
// file it names is the one replaced).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "plv_base/result.h"
#include "plv_json/value.h"
#include "plv_mcp_connect/jsonc.h"
#include "plv_mcp_connect/tomldoc.h"

namespace plv_mcp_connect {

// Configuration files are small; anything past this is no client's file.
inline constexpr std::size_t kMaxConfigBytes = 16u << 20;

// A missing or blank file is an empty object; the text is read as JSON5.
// A path that is not a regular file (a FIFO, a folder, a dangling link) is
// "Could not read {}: {}" at once.
plv_base::Result<plv_json::Value, std::string> load_json_object(const std::filesystem::path& path);

// A JSON file changed member by member. A JSON-with-comments file (".jsonc")
// is edited in place, keeping its comments, order and layout; a plain JSON
// file is written whole, as write_json_value does.
class JsonFile {
 public:
  static plv_base::Result<JsonFile, std::string> load(const std::filesystem::path& path);

  const plv_json::Value& value() const { return text_ ? text_->value() : root_; }
  // Sets the member at `keys`, making the objects on the way when missing.
  plv_base::Status put(const jsonc::Keys& keys, const plv_json::Value& value);
  // Takes the member at `keys` out, when there is one.
  plv_base::Status remove(const jsonc::Keys& keys);
  plv_base::Status write() const;

 private:
  std::filesystem::path path_;
  plv_json::Value root_;
  std::optional<jsonc::Text> text_;
};
// The value with two-space indentation and a final line feed.
plv_base::Status write_json_value(const std::filesystem::path& path, const plv_json::Value& value);

// A missing or blank file is an empty document.
plv_base::Result<tomldoc::Document, std::string> load_toml(const std::filesystem::path& path);
plv_base::Status write_toml(const std::filesystem::path& path, const tomldoc::Document& document);

// Whether the path's metadata can be read (a dangling link counts).
bool metadata_readable(const std::filesystem::path& path);

// The parent folders of `path`, made when missing; "Could not create {}: {}".
plv_base::Status make_parent(const std::filesystem::path& path);
// `text` over the file at `path`, atomically; "Could not write {}: {}".
plv_base::Status write_text(const std::filesystem::path& path, const std::string& text);

}  // namespace plv_mcp_connect
