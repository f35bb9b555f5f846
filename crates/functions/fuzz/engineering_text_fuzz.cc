// Feeds arbitrary bytes to the engineering functions that read text: complex
// numbers, radix digits and unit names. They must return a value, never crash,
// and a complex result must read back as a complex number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cellwright_functions/engineering.h"
#include "fuzz_ctx.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using cellwright_core::value::Value;
  using cellwright_functions::Arg;
  namespace eng = cellwright_functions::engineering;
  if (size > 4096) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find('\x1F');
  const std::string a = input.substr(0, cut);
  const std::string b = cut == std::string::npos ? std::string("m") : input.substr(cut + 1);
  cellwright_functions_fuzz::FuzzCtx ctx;
  static const char* const kNames[] = {"BIN2DEC", "HEX2OCT", "OCT2BIN", "DEC2HEX", "IMSUM", "IMPRODUCT",
                                       "IMDIV",   "IMSUB",   "IMPOWER", "IMSQRT",  "IMLN",  "IMTAN",
                                       "COMPLEX", "CONVERT", "IMABS",   "IMCSCH"};
  for (const char* name : kNames) {
    const auto* spec = cellwright_functions::lookup(name);
    if (!spec) continue;
    std::vector<Arg> args{Arg{Value::text(a), false}, Arg{Value::text(b), false}, Arg{Value::text(a), false}};
    if (std::string(name) == "CONVERT") args[0] = Arg{Value::number(1.5), false};
    while (args.size() > spec->max_args) args.pop_back();
    Value r = cellwright_functions::call(*spec, args, ctx);
    if (r.is_text() && std::string(name).rfind("IM", 0) == 0 && eng::cx_of(r).index() != 0) std::abort();
  }
  (void)eng::resolve(a);
  return 0;
}
