// Any bytes as the other add-in's slide data: the model, its items, the owner
// of each of their shapes and the legend labels of each item.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plv_pptx_tc/model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto doc = plv_pptx_tc::model::Doc::parse({reinterpret_cast<const char*>(data), size});
  if (!doc.ok()) return 0;
  for (const auto& item : doc->items()) {
    for (const auto& shape : item.shapes)
      if (!doc->element_of_shape(shape)) __builtin_trap();  // every listed shape has an owner
    (void)doc->legend_labels(item.id);
    if (const auto* obj = doc->object(item.id)) {
      for (const auto& child : obj->children) {
        (void)doc->field(*obj, child.name);
        (void)doc->val(*obj, child.name);
        (void)doc->deref(*obj, child.name);
      }
    }
  }
  return 0;
}
