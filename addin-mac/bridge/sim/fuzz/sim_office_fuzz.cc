// Presentation files and relayed frames reach the simulated PowerPoint's
// object model from files anyone could edit: any text opens as a bounded
// presentation or is refused, and any frame gets an answer, never a crash
// or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "plv_json/json.h"
#include "plvmac_sim/office.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  plvmac_sim::Deck deck;
  plvmac_sim::Office office(deck, "/nonexistent-plvmac-sim-fuzz");
  plvmac_sim::Presentation p;
  if (office.open_text(text, p).ok() && p.slides.empty()) std::abort();
  // The same text as a frame of the operations that read no files.
  for (const char* op :
       {"InspectSlide", "AddSlide", "SetText", "RunCommands", "ObjectModel", "MoveSlide"}) {
    auto answer = office.run(op, std::string("Q\t") + op + "\n" + text);
    if (!answer || !plv_json::parse_or(*answer, plv_json::Value()).is_object()) std::abort();
  }
  if (deck.slides.empty()) std::abort();
  return 0;
}
