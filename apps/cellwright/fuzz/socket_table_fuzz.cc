// The socket table reader takes any text and finds at most the row it was asked for.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plotvane_data/control_server.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view table(reinterpret_cast<const char*>(data), size);
  (void)plotvane_data::control_server::socket_uid(table, 0x7F000001, 0xD431, 0x7F000001, 0x1F90);
  return 0;
}
