// The socket table reader takes any text as the IPv4 and IPv6 tables and names at most one
// owner: only for the socket asked for, and never from a row that has no socket inode.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plotvane_data/control_server.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const auto cut = all.find('\f');
  const std::string_view tcp = all.substr(0, cut);
  const std::string_view tcp6 =
      cut == std::string_view::npos ? std::string_view() : all.substr(cut + 1);
  (void)plotvane_data::control_server::peer_owner(tcp, tcp6, 3);
  if (plotvane_data::control_server::peer_owner(tcp, tcp6, 0)) __builtin_trap();
  return 0;
}
