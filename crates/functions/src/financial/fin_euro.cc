// Conversion between the euro and the former national currencies of the
// euro area at their fixed rates, always through the euro.
#include <string_view>

#include "fin_internal.h"
#include "plv_base/ascii.h"
#include "plv_base/result.h"
#include "plv_base/utf8.h"

namespace cellwright_functions::financial {
namespace detail {
namespace {

struct Currency {
  std::string_view code;
  double per_euro;
  int decimals;
};

constexpr std::array<Currency, 14> kCurrencies{{
    {"BEF", 40.3399, 0},
    {"LUF", 40.3399, 0},
    {"DEM", 1.95583, 2},
    {"ESP", 166.386, 0},
    {"FRF", 6.55957, 2},
    {"IEP", 0.787564, 2},
    {"ITL", 1936.27, 0},
    {"NLG", 2.20371, 2},
    {"ATS", 13.7603, 2},
    {"PTE", 200.482, 0},
    {"FIM", 5.94573, 2},
    {"GRD", 340.75, 0},
    {"SIT", 239.64, 2},
    {"EUR", 1, 2},
}};

constexpr std::size_t kEuro = 13;

// Letters match regardless of case; every other character must be equal.
bool same_code(std::string_view written, std::string_view code) {
  if (written.size() != code.size()) return false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (plv_base::ascii::upper(written[i]) != code[i]) return false;
  }
  return true;
}

}  // namespace

// The index of the currency row an argument names.
Res<std::size_t> euro_currency(Args args, std::size_t index) {
  PLV_TRY(s, util::text(args, index));
  const std::string_view code = plv_base::utf8::trim_white_space(s);
  for (std::size_t i = 0; i < kCurrencies.size(); ++i) {
    if (same_code(code, kCurrencies[i].code)) return i;
  }
  return CellError::Value;
}

Value w_euroconvert(Args args, Ctx&) {
  PLV_TRY(number, util::num(args, 0));
  PLV_TRY(source, euro_currency(args, 1));
  PLV_TRY(target, euro_currency(args, 2));
  PLV_TRY(full_precision, util::opt_bool(args, 3, false));
  double euros = number / kCurrencies[source].per_euro;
  if (args.size() >= 5 && given(args, 4)) {
    PLV_TRY(precision_raw, util::num(args, 4));
    const double precision = std::trunc(precision_raw);
    if (precision < 3) return Value(CellError::Value);
    if (source == target) return fin(number);
    if (source != kEuro) euros = util::to_sig_digits(static_cast<int>(std::min(precision, 17.0)), euros);
  } else if (source == target) {
    return fin(number);
  }
  double result = euros * kCurrencies[target].per_euro;
  if (!full_precision) result = util::round_half_away(kCurrencies[target].decimals, result);
  if (!std::isfinite(result)) return num_error();
  return fin(result);
}

}  // namespace detail
}  // namespace cellwright_functions::financial
