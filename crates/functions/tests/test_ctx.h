/*
 * Lets tests call a function by its registered name under repeatable conditions. The context
 * returns a fixed date system, clock and random number, and each call_named gets a new one. The
 * wrappers set the flag in Arg that separates a referenced value from a typed one.
 */
#pragma once

#include <initializer_list>
#include <vector>

#include "cellwright_functions/function.h"

namespace cellwright_functions::testing {

class FixedCtx : public Ctx {
 public:
  cellwright_core::date::DateSystem date_system() const override { return cellwright_core::date::DateSystem::D1900; }
  double now_serial() const override { return 45000.5; }
  double random() override { return 0.25; }
};

inline Arg typed(Value v) { return Arg{std::move(v), false}; }
inline Arg ref(Value v) { return Arg{std::move(v), true}; }
inline Value num(double x) { return Value::number(x); }
inline Value txt(const char* s) { return Value::text(s); }
inline Value arr(std::size_t rows, std::size_t cols, std::vector<Value> v) {
  return Value(cellwright_core::value::Array(std::move(v), rows, cols));
}

inline Value call_named(const char* name, std::vector<Arg> args) {
  FixedCtx ctx;
  const FunctionSpec* spec = lookup(name);
  // An unknown name becomes a Name error, so a misspelt test case shows up as a wrong result.
  if (!spec) return Value(CellError::Name);
  return call(*spec, args, ctx);
}

}  // namespace cellwright_functions::testing
