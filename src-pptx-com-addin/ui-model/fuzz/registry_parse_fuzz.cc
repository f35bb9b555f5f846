/*
 * Feeds arbitrary bytes to Registry::parse and, when a registry comes back, reads its pattern
 * length limit; parse errors are simply dropped.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plv_pptx_ui_model/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto r = plv_pptx_ui_model::settings::Registry::parse(text);
  if (auto* reg = std::get_if<plv_pptx_ui_model::settings::Registry>(&r)) {
    (void)reg->number_format_pattern_max_length();
  }
  return 0;
}
