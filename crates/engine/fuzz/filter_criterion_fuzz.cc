// The advanced filter's text criterion on arbitrary criteria and cell texts: the first line
// is the criterion, the second the cell's text, tried as a text, as the number it may read as
// and as an empty cell. Every test ends in bounded work, and "<>" is the exact negation of
// "=" for text cells.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cellwright_core/parse.h"
#include "cmd/whatif/whatif.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using cellwright_core::value::Value;
  using cellwright_engine::cmd::whatif::text_criterion;
  if (size > 4096) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nl = input.find('\n');
  const std::string_view crit = input.substr(0, nl);
  const std::string_view cell =
      nl == std::string_view::npos ? std::string_view() : input.substr(nl + 1);
  const Value text = Value::text(cell);
  (void)text_criterion(crit, cell, text);
  (void)text_criterion(crit, "", Value());
  if (const auto n = cellwright_core::parse::parse_number_text_in(
          cell, cellwright_core::date::DateSystem::D1900))
    (void)text_criterion(crit, cell, Value::number(*n));
  // For a text cell and a right side that is no number, "<>" negates "=".
  const std::string rest(crit);
  if (!cellwright_core::parse::parse_number_text_in(rest,
                                                    cellwright_core::date::DateSystem::D1900) &&
      !rest.empty() && rest.find_first_of("<>=") == std::string::npos) {
    if (text_criterion("=" + rest, cell, text) == text_criterion("<>" + rest, cell, text))
      __builtin_trap();
  }
  return 0;
}
