// Any format code: a converted one has every member, with a sane scaling and decimals.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plv_json/json.h"
#include "plv_pptx_excel_link/numfmt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view code(reinterpret_cast<const char*>(data),
                              std::min<std::size_t>(size, 1024));
  // Input past 1024 bytes is cut off before the converter sees it, and the bytes need not be text.
  const auto f = plv_pptx_excel_link::numfmt::custom_format(code);
  // A code that cannot be converted is a valid outcome, so the checks below apply to converted
  // codes.
  if (!f) return 0;
  // The count is exact, so an extra member aborts just as a lost one does.
  if (f->size() != 7) std::abort();
  const plv_json::Value* d = plv_json::find(*f, "decimalPlaces");
  if (!d || !d->is_number_integer() || d->get<std::int64_t>() < 0) std::abort();
  const plv_json::Value* scale = plv_json::find(*f, "scaleDown");
  // A scaling of 0, 1, 3 or 4 passes, while 2 or 5 leaves remainder 2 and aborts.
  if (!scale || !scale->is_number_integer() || scale->get<std::int64_t>() % 3 == 2) std::abort();
  for (const char* key : {"prefix", "postfix", "thousandSeparator"})
    if (const plv_json::Value* t = plv_json::find(*f, key); !t || !t->is_string()) std::abort();
  return 0;
}
