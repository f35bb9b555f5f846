// The XML parser over arbitrary bytes, whole and streamed; every text it gives is UTF-8.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "cellwright_xlsx/xml.h"
#include "plv_base/utf8.h"

namespace {
void check(const cellwright_xlsx::xml::El& e, int depth) {
  if (depth > 300 || !plv_base::utf8::valid(e.name) || !plv_base::utf8::valid(e.text)) std::abort();
  for (const auto& [k, v] : e.attrs)
    if (!plv_base::utf8::valid(k) || !plv_base::utf8::valid(v)) std::abort();
  for (const auto& c : e.children) check(c, depth + 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes(data, size);
  if (auto whole = cellwright_xlsx::xml::parse(bytes)) check(*whole, 0);
  auto streamed =
      cellwright_xlsx::xml::parse_streaming(bytes, {"row", "si"}, [](cellwright_xlsx::xml::El& e) {
        check(e, 0);
        return cellwright_xlsx::ok_status();
      });
  if (streamed) check(*streamed, 0);
  (void)cellwright_xlsx::xml::decode_xstring(
      std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
