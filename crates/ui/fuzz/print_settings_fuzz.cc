// "ui.printSettings" with any parameter text: it answers a status object or a refusal, never
// fails, keeps every setting in its range, and a refusal changes nothing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cellwright_ui/printing.h"

namespace {

struct NoList final : cellwright_ui::PrinterListReceiver {
  std::optional<std::vector<cellwright_ui::Printer>> try_take(bool& closed) override {
    closed = false;
    return std::nullopt;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 65536) return 0;
  using namespace cellwright_ui;
  printing::State s;
  s.printers = {{"Office", true}, {"Lab", false}};
  s.printer = "Office";
  s.refreshed = true;
  const DiscoverPrinters discover = [] { return std::make_unique<NoList>(); };
  const std::string params(reinterpret_cast<const char*>(data), size);
  const auto before = std::tuple(s.printer, s.copies, s.duplex, s.grayscale);
  const auto r = printing::settings(s, params, size % 2 ? discover : DiscoverPrinters{});
  if (std::holds_alternative<std::string>(r) &&
      before != std::tuple(s.printer, s.copies, s.duplex, s.grayscale))
    __builtin_trap();
  if (s.copies < 1 || s.copies > 999) __builtin_trap();
  if (s.duplex != "off" && s.duplex != "longEdge" && s.duplex != "shortEdge" &&
      s.duplex != "printerDefault")
    __builtin_trap();
  if (s.printer != "Office" && s.printer != "Lab") __builtin_trap();
  return 0;
}
