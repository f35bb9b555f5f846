// Calculated-field formulas from arbitrary bytes: compiling ends in a compiled formula or one of
// the refusals, a compiled formula names only fields the resolver knows, and evaluating it with
// any values gives a scalar.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cellwright_model/workbook.h"
#include "pivot_calc/pivot_calc.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace pivot_calc_fuzz {

namespace pc = cellwright_engine::pivot_calc;

const char* const kFields[] = {"Sales", "Unit Price", "Qty", "a", "__pcf1", "Ärger"};

}  // namespace pivot_calc_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pivot_calc_fuzz;
  if (size > 10000) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const pc::Resolver resolve = [](std::string_view n) -> std::optional<std::string> {
    for (const char* f : kFields)
      if (plv_base::ascii::iequal(f, plv_base::utf8::trim_white_space(n))) return std::string(f);
    return std::nullopt;
  };
  auto r = pc::compile(text, resolve);
  if (auto* c = std::get_if<pc::Compiled>(&r)) {
    for (const auto& name : c->refs) {
      bool known = false;
      for (const char* f : kFields) known = known || name == f;
      if (!known) std::abort();
    }
    static const cellwright_model::workbook::Workbook wb;
    std::vector<cellwright_core::value::Value> args;
    for (std::size_t i = 0; i < c->refs.size(); ++i)
      args.push_back(cellwright_core::value::Value::number(static_cast<double>(i) - 1));
    if (pc::eval(wb, *c, args).is_array()) std::abort();
  }
  return 0;
}
