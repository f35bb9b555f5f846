// Helpers shared by the text module's sources.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cellwright_functions/text.h"
#include "cellwright_functions/util.h"

namespace cellwright_functions::text::detail {

using util::Res;
using util::failed;

// The first character of the full lower-case mapping; the case-blind
// matching of the delimiter functions compares one character for one.
char32_t fold_char(char32_t c);
// Full Unicode case mapping of a whole text, without locale tailoring.
std::string to_lower(std::string_view s);
std::string to_upper(std::string_view s);

inline CellError err(const auto& r) { return std::get<1>(r); }

// The Value a function hands back: the raw result through `finish`.
inline Value done(Res<Value> r) { return util::finish(std::move(r)); }
inline Value done(CellError e) { return util::finish(e); }
inline Value done(Value v) { return util::finish(std::move(v)); }
inline Value done(Res<double> r) {
  if (failed(r)) return util::finish(std::get<1>(r));
  return util::finish(Value::number(std::get<0>(r)));
}

}  // namespace cellwright_functions::text::detail
