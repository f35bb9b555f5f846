#include "plv_pptx_mac_helper/settings.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "plv_base/atomic_file.h"
#include "plv_json/json.h"
#include "plv_pptx_mac_helper/connect_ai.h"

namespace plv_pptx_mac_helper::settings {

namespace {

constexpr const char* kFile = "pptx-mac-addin.json";
constexpr const char* kSuggest = "suggest_tc_convert";
// The settings file is small; anything larger is not ours.
constexpr std::uintmax_t kMaxBytes = 1u << 20;

std::optional<std::filesystem::path> file() {
  auto dir = connect_ai::state_dir();
  if (!dir) return std::nullopt;
  return *dir / kFile;
}

// The file's object; null when it is missing, too large or not JSON.
plv_json::Value read(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxBytes) return nullptr;
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  plv_json::Limits limits;
  limits.max_depth = 64;
  return plv_json::parse_or(text, nullptr, limits);
}

}  // namespace

bool suggest() {
  const auto path = file();
  if (!path) return true;
  const plv_json::Value v = read(*path);
  const plv_json::Value* flag = v.is_object() ? plv_json::find(v, kSuggest) : nullptr;
  return flag == nullptr || !flag->is_boolean() || flag->get<bool>();
}

bool set_suggest(bool on) {
  const auto path = file();
  if (!path) return false;
  plv_json::Value v = read(*path);
  // A file that is not an object of settings is replaced by one.
  if (!v.is_object()) v = plv_json::Value::object();
  v[kSuggest] = plv_json::Value(on);
  std::error_code ec;
  std::filesystem::create_directories(path->parent_path(), ec);
  return plv_base::atomic_file::write(path->string(), plv_json::dump(v) + "\n").ok();
}

}  // namespace plv_pptx_mac_helper::settings
