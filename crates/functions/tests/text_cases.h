// Table-driven cases for the text functions: a function name, its arguments
// and the exact value it must give.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cellwright_functions/function.h"
#include "test_ctx.h"

namespace cellwright_functions::testing {

inline Value boolv(bool b) { return Value::boolean(b); }
inline Value errv(CellError e) { return Value(e); }
// char8_t is a type of its own in C++20, so the cast lets the same UTF-8 bytes fill a std::string;
// the text ends at the first NUL.
inline Value u8(const char8_t* s) { return Value::text(std::string(reinterpret_cast<const char*>(s))); }

// Arrays print their size and then each element by recursion, and text is quoted so that a failed
// row shows the text "1" apart from the number 1.
inline std::string describe(const Value& v) {
  if (v.is_array()) {
    const auto& a = v.as_array();
    std::string s = "{" + std::to_string(a.rows) + "x" + std::to_string(a.cols) + ":";
    for (const auto& e : a.data) s += " [" + describe(e) + "]";
    return s + "}";
  }
  if (v.is_text()) return "\"" + std::string(v.as_text()) + "\"";
  if (v.is_empty()) return "<empty>";
  return v.display();
}

struct TextCase {
  const char* label;
  const char* fn;
  std::vector<Arg> args;
  Value want;
};

// EXPECT rather than ASSERT lets the rows after a failed one still run.
inline void run_cases(const std::vector<TextCase>& cases) {
  for (const auto& c : cases) {
    Value got = call_named(c.fn, c.args);
    EXPECT_TRUE(got == c.want) << c.label << ": " << c.fn << " gave " << describe(got) << ", want "
                               << describe(c.want);
  }
}

}  // namespace cellwright_functions::testing
