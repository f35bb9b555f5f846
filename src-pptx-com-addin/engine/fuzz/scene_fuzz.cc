// Any bytes, read as a chart document (alone, or merged over the default
// document so that the fuzzer reaches deep layouts quickly), give a finished
// scene or one of the two failures, and the scene's JSON text, without
// crashing or hanging.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "plv_pptx_engine/chart/chart.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_engine/document/measurements.h"

namespace pe = plv_pptx_engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plv_json::Limits limits;
  limits.max_bytes = 1u << 18;
  auto parsed =
      plv_json::parse(std::string_view(reinterpret_cast<const char*>(data), size), limits);
  if (!std::holds_alternative<plv_json::Value>(parsed)) return 0;
  const plv_json::Value& input = std::get<plv_json::Value>(parsed);

  static const pe::document::Measurements measurements = pe::document::default_measurements();
  plv_json::Value merged = pe::document::default_document();
  if (input.is_object()) merged.merge_patch(input);

  const plv_json::Value* documents[] = {&input, &merged};
  for (const plv_json::Value* document : documents) {
    const pe::chart::LayoutResult result = pe::chart::layout(*document, measurements);
    if (const auto* scene = std::get_if<plv_pptx_scene::Scene>(&result)) {
      const std::string text = plv_pptx_scene::to_json(*scene);
      if (text.empty()) __builtin_trap();
    } else if (std::get<pe::chart::Failure>(result).message.empty()) {
      __builtin_trap();
    }
  }
  return 0;
}
