// The defined-name rules on arbitrary bytes: they answer, and an accepted name is no cell
// reference.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cellwright_core/cell_ref.h"
#include "cmd/formulas/formulas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (cellwright_engine::cmd::formulas::valid_name(text) &&
      cellwright_core::addr::CellRef::parse(text))
    __builtin_trap();
  return 0;
}
