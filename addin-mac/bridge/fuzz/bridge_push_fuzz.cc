// The push channel's stream from the helper's socket: any bytes, received in
// two pieces, are cut into frames and each frame is handled. The buffer never
// keeps more than a partial frame's worth past a broken length line, a frame
// refused for the VBA never reaches op.txt, and a frame that does is one of
// the operations the add-in runs. No helper listens and no callback is
// registered, so nothing leaves the process.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "no_start_home.h"
#include "plvmac/bridge.h"
#include "plvmac/plvmac.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    no_start_home("/tmp/plvfp-");
    return true;
  }();
  (void)ready;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = size ? data[0] % (size + 1) : 0;
  std::string buf;
  const std::string pieces[] = {bytes.substr(0, cut), bytes.substr(cut)};
  for (const std::string& piece : pieces) {
    buf += piece;
    const bool ok = plvmac::split_frames(buf, [](const std::string& frame) {
      std::filesystem::remove(plvmac::path_of("op.txt"));
      const bool refused = !plvmac::frame_refusal(frame).ok();
      plvmac::push_handle(frame);
      const bool written = std::filesystem::exists(plvmac::path_of("op.txt"));
      if (written && (refused || frame.rfind("Q\t", 0) != 0)) std::abort();
    });
    // What stays is at most a length line and a frame still arriving.
    if (!ok && !buf.empty()) std::abort();
    if (ok && buf.size() > 24 + 8 * 1024 * 1024) std::abort();
  }
  (void)plvmac_run_main_queue();
  return 0;
}
