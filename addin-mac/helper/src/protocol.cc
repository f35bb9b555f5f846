#include "plv_pptx_mac_helper/protocol.h"

namespace plv_pptx_mac_helper::protocol {

std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const auto tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      out.push_back(line.substr(start));
      return out;
    }
    out.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

Helper::Helper(chart::Cx cx, IdSource ids) : cx_(std::move(cx)), ids_(std::make_shared<IdSource>(std::move(ids))) {}

Handled Helper::handle(std::string_view line) {
  settle();
  const auto f = fields(line);
  const std::string_view word = f.front();
  if (word == "hello") {
    // The handshake: protocol number and version, whatever fields follow.
    return "ok\t" + std::to_string(kProtocol) + "\t" + std::string(kVersion) + "\n";
  }
  return Error{"bad_request", "unknown request " + std::string(word)};
}

}  // namespace plv_pptx_mac_helper::protocol
