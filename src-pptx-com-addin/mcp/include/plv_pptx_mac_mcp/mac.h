// The bridge to the add-in's helper process: one "op" line per call over the
// helper's Unix socket, with the files of the call staged through the
// add-in's folder inside PowerPoint's container.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "plv_pptx_mac_mcp/bridge.h"

namespace plv_pptx_mac_mcp::mac {

using bridge::BridgeError;
using bridge::Result;
using bridge::Status;

// What staging did for one call.
struct StagedNothing {};
struct StagedInput {
  std::string stage_path;
};
struct StagedOutputFile {
  std::string stage_path;
  std::string user_path;
};
struct StagedOutputFolder {
  std::string stage_path;
  std::string user_folder;
};
struct StagedRender {};  // a slide render or an inline chart picture
using Staged =
    std::variant<StagedNothing, StagedInput, StagedOutputFile, StagedOutputFolder, StagedRender>;

// Bounds of one exchange with the helper.
struct Limits {
  std::chrono::milliseconds reply_time{30000};        // the whole reply, not each read
  std::chrono::milliseconds excel_reply_time{80000};  // for "ExcelLink"
  std::size_t max_reply = 8u << 20;                   // announced length, bytes
};

class Helper final : public bridge::Addin {
 public:
  // The add-in's folder from HOME (empty HOME when unset or not UTF-8).
  static Helper make();
  explicit Helper(std::string addin_folder, Limits limits = {});

  const std::string& folder() const { return folder_; }
  std::string socket_path() const { return folder_ + "/helper.sock"; }

  Result<plv_json::Value> call(std::string_view operation,
                               const plv_json::Value& arguments) override;

  // One request-reply exchange on a new connection, no staging.
  Result<plv_json::Value> ask(std::string_view operation, const plv_json::Value& arguments);

 private:
  std::string folder_;
  Limits limits_;
};

// The add-in's folder for a home folder.
std::string addin_folder(std::string_view home);

// "plv-pptx-mcp" in the process's temporary folder.
std::string render_folder();

// Reads a reply body: the first "J" or "E" line decides.
Result<plv_json::Value> parse_reply(std::string_view body);

// Reads an announced reply length: digits with an optional "+", trimmed.
bool parse_length(std::string_view line, std::size_t* out);

Result<std::pair<plv_json::Value, Staged>> stage(std::string_view operation,
                                                 const plv_json::Value& arguments,
                                                 const std::string& addin_folder);
Result<std::string> staging(const std::string& addin_folder, const std::string* user_path);
Result<plv_json::Value> unstage(Result<plv_json::Value> result, const Staged& staged,
                                const std::string& render_folder, const std::string& addin_folder);
Status move_file(const std::string& from, const std::string& to);
BridgeError io(std::string_view what, std::string_view system_error);

// Makes the render folder (0700, the user's own, not a link).
Status ensure_private_folder(const std::string& folder);

}  // namespace plv_pptx_mac_mcp::mac
