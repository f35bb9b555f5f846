// Delimited text import over arbitrary bytes with options from the first byte, then the export
// of what was read: every text stays UTF-8 and the export is refused only for its size.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "cellwright_model/sheet.h"
#include "cellwright_xlsx/csv.h"
#include "cellwright_xlsx/xml.h"
#include "plv_base/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  namespace csv = cellwright_xlsx::csv;
  csv::CsvOptions o;
  const std::uint8_t flags = data[0];
  o.convert = flags & 1;
  o.date1904 = (flags >> 1) & 1;
  static constexpr std::uint8_t kDelims[] = {0, ',', ';', '\t', '|', 0xA7, '"', 0};
  o.delimiter = kDelims[(flags >> 2) & 7];
  o.quote = (flags & 0x20) ? '\'' : 0;
  auto wb = csv::read_csv(std::span<const std::uint8_t>(data + 1, size - 1), o);
  if (!wb) {
    if (wb.error().message() != "the delimiter and quote character must differ") std::abort();
    return 0;
  }
  const auto& sheet = *wb->sheet(0);
  auto text = [](const auto&, const cellwright_model::sheet::Sheet& s, std::uint32_t r,
                 std::uint32_t c) {
    auto v = s.value(r, c);
    return v.is_text() ? std::string(v.as_text()) : std::string();
  };
  auto out = csv::write_csv_limited(*wb, sheet, o.delimiter, 1 << 24, text);
  if (!out) {
    if (!out.error().is_too_large()) std::abort();
    return 0;
  }
  if (!plv_base::utf8::valid(
          std::string_view(reinterpret_cast<const char*>(out->data()), out->size())))
    std::abort();
  return 0;
}
