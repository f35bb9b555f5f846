// The wrappers of the FORECAST.ETS rows.
#pragma once

#include "cellwright_functions/function.h"

namespace cellwright_functions::ets::detail {
Value w_forecast_ets(Args args, Ctx& ctx);
Value w_forecast_ets_confint(Args args, Ctx& ctx);
Value w_forecast_ets_seasonality(Args args, Ctx& ctx);
Value w_forecast_ets_stat(Args args, Ctx& ctx);
}  // namespace cellwright_functions::ets::detail
