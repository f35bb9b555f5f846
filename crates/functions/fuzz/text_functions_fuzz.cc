// Feeds arbitrary bytes (malformed UTF-8 included) to the text functions as
// text, pattern and delimiter arguments; they must return a value, never crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cellwright_functions/function.h"
#include "fuzz_ctx.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using cellwright_functions::Arg;
  using cellwright_core::value::Value;
  if (size > 4096) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  // The first 0x1F byte splits the input: "ab", 0x1F, "," gives a = "ab" and b = ",". Without that
  // byte, a takes the whole input and b is "-". If it comes last, b is empty.
  const std::size_t cut = input.find('\x1F');
  const std::string a = input.substr(0, cut);
  const std::string b = cut == std::string::npos ? std::string("-") : input.substr(cut + 1);
  cellwright_functions_fuzz::FuzzCtx ctx;
  static const char* const kNames[] = {
      "LEN", "LOWER", "UPPER", "PROPER", "TRIM", "CLEAN", "CODE", "UNICODE", "VALUE", "NUMBERVALUE",
      "SEARCH", "FIND", "SUBSTITUTE", "TEXTBEFORE", "TEXTAFTER", "TEXTSPLIT", "REGEXTEST",
      "REGEXEXTRACT", "REGEXREPLACE", "MID", "REPLACE", "VALUETOTEXT"};
  for (const char* name : kNames) {
    const auto* spec = cellwright_functions::lookup(name);
    // Names the registry does not know are skipped, so the list may hold more than is registered.
    if (!spec) continue;
    std::vector<Arg> args{Arg{Value::text(a), false}, Arg{Value::text(b), false}};
    // Functions that need three or four arguments get a and b again, so one needing four sees a,
    // b, a, b. Those that accept fewer than two have the surplus popped below.
    if (spec->min_args >= 3) args.push_back(Arg{Value::text(a), false});
    if (spec->min_args >= 4) args.push_back(Arg{Value::text(b), false});
    while (args.size() > spec->max_args) args.pop_back();
    (void)cellwright_functions::call(*spec, args, ctx);
  }
  return 0;
}
