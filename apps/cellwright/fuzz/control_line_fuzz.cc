// A control-channel request line of any bytes gets its verdict (skipped, a request, or the
// error line that closes the connection) in bounded work; a request's id and params are JSON
// that reads back.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "plotvane_data/control_server.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const auto v = plotvane_data::control_server::check_line(line);
  if (const auto* r = std::get_if<plotvane_data::control_server::Request>(&v)) {
    if (nlohmann::json::parse(r->id_json, nullptr, false).is_discarded()) __builtin_trap();
    if (nlohmann::json::parse(r->params_json, nullptr, false).is_discarded()) __builtin_trap();
    (void)plotvane_data::control_server::with_id(R"({"ok":true,"result":null})", r->id_json);
  } else if (const auto* e = std::get_if<plotvane_data::control_server::Refuse>(&v)) {
    if (e->error.empty()) __builtin_trap();
    (void)plotvane_data::control_server::error_line(e->error);
  }
  return 0;
}
