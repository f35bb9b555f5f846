/*
 * Adapts the percentile, quartile and rank calculations to the signature shared by the worksheet
 * wrappers. The percentile and quartile wrappers go through one helper that reads the arguments
 * and calls a kernel, while the rank wrappers pass the whole argument list on with a flag that
 * picks the variant.
 */
#include "stat_internal.h"

namespace cellwright_functions::stat::detail {
namespace {

using Kernel = Res<double> (*)(std::vector<double>, double);

// The data whole from the first argument, then the second argument as a
// number, then the kernel.
Value data_then_number(Args args, Kernel kernel) {
  // args[0] is read directly below, so an empty list has to leave here.
  if (args.empty()) return Value(CellError::Value);
  auto data = util::array_numbers(args[0].value);
  // An error in the data is returned before the second argument is read, so it wins when both are
  // bad.
  if (util::failed(data)) return Value(std::get<1>(data));
  auto k = util::num(args, 1);
  if (util::failed(k)) return Value(std::get<1>(k));
  return fin(kernel(std::get<0>(std::move(data)), std::get<0>(k)));
}

}  // namespace

Value w_percentile_inc(Args args, Ctx&) { return data_then_number(args, percentile_inc); }
Value w_percentile_exc(Args args, Ctx&) { return data_then_number(args, percentile_exc); }
Value w_quartile_inc(Args args, Ctx&) { return data_then_number(args, quartile_inc); }
Value w_quartile_exc(Args args, Ctx&) { return data_then_number(args, quartile_exc); }
Value w_percentrank_inc(Args args, Ctx&) { return fin(percentrank_impl(args, false)); }
Value w_percentrank_exc(Args args, Ctx&) { return fin(percentrank_impl(args, true)); }
Value w_rank_eq(Args args, Ctx&) { return fin(rank_impl(args, false)); }
Value w_rank_avg(Args args, Ctx&) { return fin(rank_impl(args, true)); }

}  // namespace cellwright_functions::stat::detail
