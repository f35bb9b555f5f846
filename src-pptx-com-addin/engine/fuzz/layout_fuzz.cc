// Any bytes, read as a chart document (alone, or merged over the default
// document so that the fuzzer reaches deep layouts quickly), lay out and
// give a seed scene without crashing or hanging.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "plv_pptx_engine/chart/seed_scene.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_engine/document/measurements.h"
#include "plv_pptx_engine/label_cap/label_cap.h"
#include "plv_pptx_engine/seed/lay_out.h"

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
    for (bool geometry : {false, true}) {
      const auto laid = pe::seed::lay_out(
          *document, measurements.layout, true, &measurements.samples, measurements.metrics,
          nullptr, pe::seed::default_options(), pe::flags::Switches{false, geometry});
      if (!laid) continue;
      const auto scene =
          pe::seed::scene_of("fuzz", *document, *laid, &measurements.metrics, nullptr);
      std::vector<std::string_view> ids;
      for (const auto& e : scene.elements) ids.push_back(e.id);
      (void)pe::label_cap::kept_ids(ids);
    }
  }
  return 0;
}
