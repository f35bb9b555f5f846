// Any bytes as a saved deck (when they start like a ZIP file) or as the
// slide data of a deck built around them: every shape the data names is
// found and converted, ending in a chart document or a refusal.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../tests/tcdeck.h"
#include "plv_pptx_tc/convert.h"
#include "plv_pptx_tc/model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> shapes{"TC-chart"};
  std::string deck;
  if (input.rfind("PK", 0) == 0) {
    deck = input;
  } else {
    if (auto doc = plv_pptx_tc::model::Doc::parse(input); doc.ok()) {
      // A few shapes an input: each find reads the whole deck again.
      for (const auto& item : doc->items())
        for (const auto& s : item.shapes)
          if (shapes.size() < 8) shapes.push_back(s);
    }
    deck = tc_deck::deck_of({tc_deck::TcSlide{input}});
  }
  for (const auto& shape : shapes) {
    auto found = plv_pptx_tc::find(deck, 1, shape);
    if (!found.ok()) {
      if (found.error().code.empty() || found.error().message.empty()) __builtin_trap();
      continue;
    }
    auto mapped = plv_pptx_tc::convert(found.value(), 360, 216.4);
    if (mapped.ok() && !mapped->document.is_object()) __builtin_trap();
    if (!mapped.ok() && mapped.error().message.empty()) __builtin_trap();
  }
  return 0;
}
