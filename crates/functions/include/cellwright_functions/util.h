// Argument readers, number collections, array results and the normalisation
// every function result passes through.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "cellwright_functions/function.h"
#include "plv_base/result.h"

namespace cellwright_functions::util {

template <typename T>
using Res = plv_base::Result<T, CellError>;
// Done, or the error cell that stopped the work: what a walk over cells that
// gathers into an output answers.
using Status = plv_base::Result<void, CellError>;

inline bool failed(const auto& r) { return r.index() == 1; }

Res<double> num(Args args, std::size_t i);
// As `num`, reading a date or time text as a serial of the given date system:
// for the functions that take the argument as a date.
Res<double> num(Args args, std::size_t i, cellwright_core::date::DateSystem sys);
Res<std::int64_t> integer(Args args, std::size_t i);  // `int` in the function tables
Res<double> opt_num(Args args, std::size_t i, double fallback);
Res<std::string> text(Args args, std::size_t i);
Res<bool> boolean(Args args, std::size_t i);
Res<bool> opt_bool(Args args, std::size_t i, bool fallback);

Res<std::vector<double>> numbers(Args args);
Res<std::vector<double>> numbers_a(Args args);
Res<std::vector<double>> array_numbers(const Value& v);
std::vector<Value> flatten(Args args);

std::shared_ptr<const cellwright_core::value::Array> as_array(const Value& v);
Res<Value> array_val(std::size_t rows, std::size_t cols, std::vector<Value> values);
Res<std::pair<std::size_t, std::size_t>> check_size(double rows, double cols);
Value text_val(std::string s);

Value finish(Res<Value> raw);
inline Value finish(Value v) { return finish(Res<Value>(std::move(v))); }
inline Value finish(CellError e) { return finish(Res<Value>(e)); }

double to_sig_digits(int n, double x);
double round_half_away(int decimals, double x);

inline constexpr std::size_t kMaxElements = 10'000'000;
inline constexpr std::size_t kMaxTextChars = 32'767;

}  // namespace cellwright_functions::util
