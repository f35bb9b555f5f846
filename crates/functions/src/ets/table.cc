/*
 * Describes four FORECAST.ETS worksheet functions as a list of FunctionSpec entries, built afresh
 * on each call. An entry ties a function's name to its argument flags, its signature and help
 * text, its lowest and highest argument counts and the w_ function that computes it, so these
 * parts have to change together.
 */
#include "cellwright_functions/ets.h"
#include "cellwright_functions/modules.h"
#include "ets_internal.h"

namespace cellwright_functions::ets {

std::vector<FunctionSpec> specs() {
  using namespace detail;
  // The flags follow argument order, with zeros on values and timeline and ones on the rest. The
  // list is as long as the seven arguments of FORECAST.ETS.CONFINT; FORECAST.ETS shares it but
  // takes at most six, so the last flag matches none of its arguments.
  const std::vector<std::uint8_t> target_and_options{1, 0, 0, 1, 1, 1, 1};
  return {
      FunctionSpec{"FORECAST.ETS", target_and_options,
                   "FORECAST.ETS(target_date, values, timeline, [seasonality], [data_completion], [aggregation])",
                   "Forecasts a value by additive (AAA) exponential smoothing.", 3, 6, w_forecast_ets,
                   Category::Statistical, false},
      FunctionSpec{"FORECAST.ETS.CONFINT", target_and_options,
                   "FORECAST.ETS.CONFINT(target_date, values, timeline, [confidence_level], [seasonality], "
                   "[data_completion], [aggregation])",
                   "Half-width of the confidence interval around a FORECAST.ETS value.", 3, 7,
                   w_forecast_ets_confint, Category::Statistical, false},
      FunctionSpec{"FORECAST.ETS.SEASONALITY", {0, 0, 1, 1},
                   "FORECAST.ETS.SEASONALITY(values, timeline, [data_completion], [aggregation])",
                   "Length of the repeating pattern detected in a time series.", 2, 4, w_forecast_ets_seasonality,
                   Category::Statistical, false},
      FunctionSpec{"FORECAST.ETS.STAT", {0, 0, 1, 1, 1, 1},
                   "FORECAST.ETS.STAT(values, timeline, statistic_type, [seasonality], [data_completion], "
                   "[aggregation])",
                   "A statistic of the FORECAST.ETS model: 1 alpha, 2 beta, 3 gamma, 4 MASE, 5 SMAPE, 6 MAE, 7 "
                   "RMSE, 8 step size.",
                   3, 6, w_forecast_ets_stat, Category::Statistical, false},
  };
}

}  // namespace cellwright_functions::ets
