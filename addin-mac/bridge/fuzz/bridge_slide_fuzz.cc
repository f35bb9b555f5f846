// The slide description comes from the VBA's shapes.txt: any text is read
// into loads, the slide and the selection without a crash, and with no
// helper listening every request fails at once.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "plvmac/bridge.h"
#include "plvmac/plvmac.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    const std::string home =
        "/tmp/plvfz-" + std::to_string(::getpid()) + "/Library/Containers/com.microsoft.Powerpoint/Data";
    std::filesystem::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    std::ofstream(plvmac::path_of("no-start")) << "";
    return true;
  }();
  (void)ready;
  plvmac::state().enabled = 1;
  std::ofstream(plvmac::path_of("shapes.txt"), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  plvmac::refresh_slide();
  (void)plvmac_run_main_queue();
  if (plvmac::loaded_count() != 0) std::abort();  // nothing answered, nothing loaded
  return 0;
}
