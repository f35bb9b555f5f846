// The mathematical module: sums and products, rounding, integer and
// combinatorial functions, number bases and Roman numerals, elementary and
// trigonometric functions, random numbers, matrices and the conditional
// aggregates (SUMIF and its relatives).
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "cellwright_functions/util.h"

namespace cellwright_functions::math {

// The module's 86 rows, in registry order.
std::vector<FunctionSpec> specs();

// --- shared argument routines ---

// The optional second argument as a count of digits: truncated, clamped to
// -400..400 (default 0).
util::Res<int> digits_arg(Args args);
// All numbers of all arguments as integers in 0..2^53 (exclusive), truncated.
util::Res<std::vector<std::uint64_t>> integer_args(Args args);
// A row-major list made an Array; a non-finite element becomes #NUM!.
util::Res<Value> to_value_array(std::size_t rows, std::size_t cols, const std::vector<double>& numbers);
// 15 significant digits through the decimal scientific form.
double clean(double x);
// Decimal rounding to `digits` digits after the point (negative: left of
// it), halves away from zero, decided on the 15 significant digits of x.
double round_half(int digits, double x);

// --- rounding ---

// Rounds x to `digits` decimal digits away from zero (up) or toward zero.
double round_dir(int digits, bool up, double x);
// Rounds to a multiple of |significance|: numbers from 0 up go up when
// positive_up; negative numbers go away from zero when negative_away.
util::Res<double> ceil_floor_math(bool positive_up, bool negative_away, double number, double significance);
util::Res<double> ceiling_precise(Args args);

// --- sums, products and matrices ---

struct Matrix {
  std::size_t rows = 0;
  std::size_t cols = 0;
  std::vector<double> data;  // row-major
};
// Every element must be a Number (an Error gives itself, anything else #VALUE!).
util::Res<Matrix> matrix(const Value& arg);
// Argument 0 as a square matrix of at most 2000 rows.
util::Res<Matrix> square(Args args);
util::Res<double> pair_sum(Args args, double (*term)(double x, double y));

// --- integers ---

// The binomial coefficient of the truncated arguments.
util::Res<double> combin_of(double n, double k);

// --- conditional aggregates ---

util::Res<std::vector<double>> if_numbers(Args args, Ctx& ctx);
// Tests the (criteria range, criterion) pairs from argument `first` on
// against a rows x cols shape: the row-major positions where every pair
// matched, ascending. The context's shared indexes, when it has them, narrow
// the positions tested; the result is the same.
util::Res<std::vector<std::size_t>> matching(Args args, std::size_t first, std::size_t rows, std::size_t cols,
                                             Ctx& ctx);
util::Res<std::vector<double>> ifs_numbers(Args args, Ctx& ctx);

}  // namespace cellwright_functions::math
