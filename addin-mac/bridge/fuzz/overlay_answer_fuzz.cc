// Overlay answers come from the helper's socket and input from the user:
// any answer text is applied, and a few events made of the same bytes are
// routed, without a crash, with drawn ops that are all "o" lines and a card
// no longer than the answer's lines. No helper listens: every request fails
// at once.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "no_start_home.h"
#include "plvmac/bridge.h"
#include "plvmac/overlay.h"
#include "plvmac/plvmac.h"

// The fuzz host's kit panel (see kit_answer_fuzz.cc).
double fuzz_kit_frame[4] = {0, 0, 400, 300};
long fuzz_kit_pixels = 0;

namespace {
// A window with a slide view, so placement and painting run too.
const plvmac_host* table() {
  static const plvmac_host t = [] {
    plvmac_host h{};
    h.document_window = [] { return 1; };
    h.slide_view = [](double f[4]) {
      f[0] = 0;
      f[1] = 0;
      f[2] = 80;
      f[3] = 50;
      return 1;
    };
    h.slide_layers = [](double* r, int* hidden, int max) {
      if (max < 1) return 0;
      r[0] = 8;
      r[1] = 5;
      r[2] = 64;
      r[3] = 36;
      hidden[0] = 0;
      return 1;
    };
    h.backing_scale = [] { return 2.0; };
    // One kit panel, kept in memory: its frame and its picture's size.
    h.kit_create = [](double, double, const char*, int (*)(int, const plvmac_event*)) { return 1; };
    h.kit_frame = [](int, double f[4]) {
      for (int i = 0; i < 4; ++i) f[i] = fuzz_kit_frame[i];
      return 1;
    };
    h.kit_set_frame = [](int, const double f[4]) {
      for (int i = 0; i < 4; ++i) fuzz_kit_frame[i] = f[i];
    };
    h.kit_show = [](int) {};
    h.kit_hide = [](int) {};
    h.kit_display = [](int, const std::uint32_t*, int w, int h) {
      fuzz_kit_pixels = static_cast<long>(w) * h;
    };
    return h;
  }();
  return &t;
}
}  // namespace

extern "C" const plvmac_host* plvmac_host_table(void) { return table(); }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    no_start_home("/tmp/plvfo-");
    return true;
  }();
  (void)ready;
  plvmac::reset_overlay();
  plvmac::ov().slide_width = 960;
  plvmac::state().enabled = 1;
  const std::string text(reinterpret_cast<const char*>(data), size);
  plvmac::ov_answer(text, "shared", 0);
  long lines = 1;
  for (char c : text) lines += c == '\n';
  if (plvmac::ov().ops)
    for (const auto& op : *plvmac::ov().ops)
      if (op.rfind("o\t", 0) != 0) std::abort();
  if (static_cast<long>(plvmac::ov().card.size()) > lines) std::abort();
  // Events from the first bytes: type, location and modifiers.
  for (std::size_t i = 0; i + 4 <= size && i < 64; i += 4) {
    plvmac_event e{};
    static const int kTypes[] = {PLVMAC_LEFT_DOWN, PLVMAC_LEFT_UP,       PLVMAC_RIGHT_DOWN,
                                 PLVMAC_RIGHT_UP,  PLVMAC_MOUSE_MOVED,   PLVMAC_LEFT_DRAGGED,
                                 PLVMAC_KEY_DOWN,  PLVMAC_FLAGS_CHANGED, PLVMAC_SCROLL_WHEEL};
    e.type = kTypes[data[i] % 9];
    e.window = 1;
    e.x = data[i + 1] * 0.4;
    e.y = data[i + 2] * 0.25;
    e.key = data[i + 3] % 128;
    e.clicks = 1 + data[i + 3] % 3;
    e.mods = static_cast<unsigned>(data[i + 3]) << 16;
    (void)plvmac::on_event(e);
  }
  (void)plvmac_run_main_queue();
  plvmac::reset_overlay();
  return 0;
}
