// Table-driven checking of worksheet function calls through the registry.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cellwright_functions/math.h"
#include "test_ctx.h"

namespace cellwright_functions::testing {

// Context whose random() returns a fixed number, so volatile functions give repeatable results.
class RandCtx : public FixedCtx {
 public:
  explicit RandCtx(double r = 0.5) : r_(r) {}
  double random() override { return r_; }

 private:
  double r_;
};

// Typed literal arguments and referenced ones.
inline Arg N(double x) { return typed(num(x)); }
inline Arg T(const char* s) { return typed(txt(s)); }
inline Arg B(bool b) { return typed(Value::boolean(b)); }
inline Arg E(CellError e) { return typed(Value(e)); }
// An argument left out is a typed empty value, and RefEmpty is an empty cell. They must stay
// apart: CEILING.MATH(2.5, ...) takes its default multiple and gives 3 for the first, but reads 0
// and gives 0 for the second.
inline Arg Omitted() { return typed(Value()); }
inline Arg RefEmpty() { return ref(Value()); }
inline Arg A(std::size_t rows, std::size_t cols, std::vector<Value> v) { return typed(arr(rows, cols, std::move(v))); }
// A referenced range.
inline Arg RA(std::size_t rows, std::size_t cols, std::vector<Value> v) { return ref(arr(rows, cols, std::move(v))); }
inline Value err(CellError e) { return Value(e); }
inline Value bl(bool b) { return Value::boolean(b); }
inline Value blank() { return Value(); }
inline Value nums(std::size_t rows, std::size_t cols, std::vector<double> xs) {
  std::vector<Value> v;
  for (double x : xs) v.push_back(num(x));
  return arr(rows, cols, std::move(v));
}

// Text form for failure messages; arrays print their size and then their elements by recursion.
inline std::string show(const Value& v) {
  switch (v.kind()) {
    case cellwright_core::value::Kind::Empty: return "<empty>";
    case cellwright_core::value::Kind::Number: {
      char buf[40];
      // 17 significant digits tell any two doubles apart, so a last-bit mismatch shows in the
      // message.
      std::snprintf(buf, sizeof buf, "%.17g", v.as_number());
      return buf;
    }
    case cellwright_core::value::Kind::Text: return "\"" + std::string(v.as_text()) + "\"";
    case cellwright_core::value::Kind::Bool: return v.as_bool() ? "TRUE" : "FALSE";
    case cellwright_core::value::Kind::Error: return std::string(v.as_error().as_str());
    case cellwright_core::value::Kind::Array: {
      const auto& a = v.as_array();
      std::string s = "{" + std::to_string(a.rows) + "x" + std::to_string(a.cols) + ":";
      for (const auto& e : a.data) s += " " + show(e);
      return s + "}";
    }
  }
  return "?";
}

inline Value call_ctx(Ctx& ctx, const std::string& name, const std::vector<Arg>& args) {
  const FunctionSpec* spec = lookup(name);
  // An unknown name becomes a #NAME? value, so a misspelled row fails its comparison instead of
  // dereferencing null.
  if (!spec) return Value(CellError::Name);
  return call(*spec, args, ctx);
}

struct Case {
  std::string fn;
  std::vector<Arg> args;
  Value want;
  std::string note = {};
};

// Exact expectation: same kind and payload, numbers bit for bit (up to the
// sign of zero, which results never carry).
inline void expect_exact(const std::vector<Case>& cases, double random = 0.5) {
  for (const auto& c : cases) {
    // A fresh context for each row keeps one case from affecting the next.
    RandCtx ctx(random);
    Value got = call_ctx(ctx, c.fn, c.args);
    EXPECT_TRUE(got == c.want) << c.fn << " " << c.note << ": got " << show(got) << ", want " << show(c.want);
    // Needed because 0.0 == -0.0 holds, so the comparison above cannot see a negative zero. Only a
    // plain number is checked, not the elements of an array.
    if (got.is_number()) {
      EXPECT_FALSE(std::signbit(got.as_number()) && got.as_number() == 0) << c.fn << " gave -0";
    }
  }
}

// rel is a fraction of the wanted value, so a want of 0 leaves no tolerance at all.
struct ApproxCase {
  std::string fn;
  std::vector<Arg> args;
  double want;
  double rel = 1e-14;
};

inline void expect_approx(const std::vector<ApproxCase>& cases) {
  for (const auto& c : cases) {
    RandCtx ctx;
    Value got = call_ctx(ctx, c.fn, c.args);
    // A failure here returns from this helper, so the remaining cases in the list are not run,
    // though the calling test goes on.
    ASSERT_TRUE(got.is_number()) << c.fn << ": got " << show(got);
    EXPECT_NEAR(got.as_number(), c.want, std::fabs(c.want) * c.rel) << c.fn;
  }
}

}  // namespace cellwright_functions::testing
