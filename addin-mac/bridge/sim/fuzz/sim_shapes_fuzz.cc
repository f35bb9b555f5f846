// Shape lines, slide files and chart writes reach the simulated PowerPoint
// from files anyone could edit: any text gives shapes or errors, a bounded
// deck and a bounded picture, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plvmac_sim/deck.h"
#include "plvmac_sim/render.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto list = plvmac_sim::read_shapes(text);
  if (list.shapes.size() > plvmac_sim::kMaxShapes || list.errors.size() > 101) std::abort();
  // A small page keeps each run quick; the shapes may lie anywhere.
  if (list.shapes.size() < 200) (void)plvmac_sim::render(list.shapes, plvmac_sim::Page{0, 0, 64, 48, 1});
  plvmac_sim::Deck deck;
  if (deck.apply(text).ok()) {
    if (deck.slide().charts.size() != 1) std::abort();
    (void)deck.description();
    // PowerPoint moves the chart, pastes a copy of it and deletes the copy:
    // the copy has as many shape lines as its source, and goes.
    const double d = static_cast<double>(size % 97) - 48.5;
    if (!deck.move_chart(deck.slide().charts.front().id, d, -d)) std::abort();
    const std::string copy = deck.paste_chart(deck.slide().charts.front(), 12, 12);
    const plvmac_sim::DeckChart* pasted = deck.chart(copy);
    if (deck.slide().charts.size() != 2 || !pasted ||
        pasted->order != deck.slide().charts.front().order)
      std::abort();
    if (!deck.remove_chart(copy) || deck.slide().charts.size() != 1) std::abort();
  }
  return 0;
}
