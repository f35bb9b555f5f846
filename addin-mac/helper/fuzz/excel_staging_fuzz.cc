// Any "files" argument of an "xl" request, and any text as base64: staging never fails,
// a file staged with good base64 reads back as exactly its decoded bytes, and decoding
// what was decoded after encoding it again gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plv_base/base64.h"
#include "plv_json/json.h"
#include "plv_pptx_mac_helper/excel.h"

namespace ex = plv_pptx_mac_helper::excel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto bytes = ex::base64(text)) {
    if (bytes->size() > text.size()) std::abort();
    if (ex::base64(plv_base::base64::encode(*bytes)) != bytes) std::abort();
  }

  // The same text as a "files" object of file contents, both as JSON and as one member.
  ex::reset_state();
  plv_json::Value args = plv_json::parse_or(text, plv_json::Value());
  if (!plv_json::find(args, "files")) {
    plv_json::Value files = plv_json::Value::object();
    files["/staged.xlsx"] = std::string(text);
    args = plv_json::Value::object();
    args["files"] = std::move(files);
  }
  ex::stage_files(args);
  const plv_json::Value* files = plv_json::find(args, "files");
  if (!files || !files->is_object()) return 0;
  for (const auto& [path, value] : files->items()) {
    if (!value.is_string()) continue;
    std::string_view v = value.get_ref<const std::string&>();
    v = v.substr(0, v.find('\x1e'));
    const auto first = v.find('\x1f');
    const auto second = first == std::string_view::npos ? first : v.find('\x1f', first + 1);
    if (second == std::string_view::npos || v.find('\x1f', second + 1) != std::string_view::npos ||
        v.substr(0, first) != "ok" || second + 1 == v.size())
      continue;
    const auto decoded = ex::base64(v.substr(second + 1));
    if (!decoded) continue;
    const auto staged = ex::staged_or_disk(path, true);
    if (!staged || !staged->bytes || *staged->bytes != *decoded ||
        staged->stamp != v.substr(first + 1, second - first - 1))
      std::abort();
  }
  return 0;
}
