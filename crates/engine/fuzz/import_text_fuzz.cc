// The data import on arbitrary text, as delimited text or a JSON array by its first
// character: it imports a table on a new sheet or refuses, and a refusal leaves the workbook
// as it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cmd/table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using cellwright_engine::cmd::Json;
  if (size > 4096) return 0;
  cellwright_engine::Session s;
  s.new_workbook();
  const auto before = s.active_doc()->workbook;
  const std::string text(reinterpret_cast<const char*>(data), size);
  Json params{{"text", text}};
  if (size > 0 && data[0] % 3 == 0)
    params["delimiter"] = std::string(1, static_cast<char>(data[size - 1]));
  const auto r = cellwright_engine::cmd::execute(s, "data.getData", params);
  const auto& wb = *s.active_doc()->workbook;
  if (std::holds_alternative<cellwright_engine::EngineError>(r)) {
    if (s.active_doc()->workbook != before) __builtin_trap();
    return 0;
  }
  const Json& out = std::get<Json>(r);
  if (wb.sheets.size() != 2 || out["rows"].get<std::uint64_t>() < 1 ||
      out["cols"].get<std::uint64_t>() < 1)
    __builtin_trap();
  return 0;
}
