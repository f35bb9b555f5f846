#include "plv_pptx_ui/set_colours.h"

#include <atomic>
#include <mutex>

namespace plv_pptx_ui::set_colours {
namespace {

std::once_flag SOURCE_SET;
Source SOURCE;
std::atomic<bool> SOURCE_READY{false};

}  // namespace

void register_source(Source s) {
  std::call_once(SOURCE_SET, [&] {
    SOURCE = std::move(s);
    SOURCE_READY.store(true, std::memory_order_release);
  });
}

const Source* source() { return SOURCE_READY.load(std::memory_order_acquire) ? &SOURCE : nullptr; }

}  // namespace plv_pptx_ui::set_colours
