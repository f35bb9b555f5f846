// The financial module: time value of money, rate solving over cash flows,
// depreciation, day counts and coupon schedules, coupon bonds, discounted
// securities, Treasury bills and the euro conversion.
#pragma once

#include <cstdint>
#include <vector>

#include "cellwright_functions/util.h"

namespace cellwright_functions::financial {

using util::Res;

// The module's 56 rows, in registry order.
std::vector<FunctionSpec> specs();

// --- time value of money ---

// Interest part of payment number `per` of an annuity (the timing value is
// used as a number).
double ipmt_calc(double rate, double per, double nper, double pv, double fv, double type);
// CUMIPMT (principal = false) or CUMPRINC (principal = true) of six arguments.
Value cumulative(Args args, bool principal);

// --- dated cash flows ---

struct DatedFlows {
  std::vector<double> values;
  std::vector<double> dates;  // whole day numbers
};
Res<DatedFlows> dated_flows(const Value& values, const Value& dates);

// --- depreciation ---

// Per-period amounts of the declining-balance schedule with the optional
// switch to straight line, periods 1..count.
std::vector<double> vdb_schedule(bool no_switch, std::size_t count, double cost, double salvage, double life,
                                 double factor);

// --- calendar ---

struct Ymd {
  int year = 0;
  int month = 0;
  int day = 0;
};

// Date argument: truncated, within 0..2958465.
Res<double> date(Args args, std::size_t i);
// Coupon frequency argument: 1, 2 or 4.
Res<int> freq_arg(Args args, std::size_t i);
// Optional day-count basis argument 0..4 (default 0).
Res<int> basis_arg(Args args, std::size_t i);

bool is_leap(int year);
int days_in_month(int year, int month);
// Year, month and day of a 1900-system serial, day 0 read as 1.
Res<Ymd> ymd(double serial);
// The date `months` months away; the last day of the month when
// to_month_end, else the same day clamped to the month's length.
Res<double> shift_months(Ymd d, std::int64_t months, bool to_month_end);
Res<double> days360(bool us_method, double start, double end);
Res<double> day_count(int basis, double start, double end);
Res<double> year_frac(int basis, double a, double b);
Res<double> disc_frac(int basis, double settlement, double maturity);

struct CouponDates {
  double previous = 0;
  double next = 0;
  double count = 0;
};
// The coupon schedule counted back from maturity around a settlement date.
Res<CouponDates> coupons(double settlement, double maturity, int frequency);
double coup_daysnc(const CouponDates& c, int basis, double settlement, int frequency);

// --- coupon bonds ---

struct BondTerms {
  double n = 0;    // coupons from settlement to maturity
  double e = 0;    // days of the coupon period holding settlement
  double a = 0;    // days from its start to settlement
  double dsc = 0;  // days from settlement to the next coupon
  int frequency = 1;
};
Res<BondTerms> bond(int basis, double settlement, double maturity, int frequency);
double bond_price(const BondTerms& t, double rate, double yld, double redemption);

struct OddFirstTerms {
  double n = 0;      // regular coupons after the first coupon
  double index = 0;  // quasi period holding settlement, counted back from the first coupon
  double dsc = 0;
  double dc = 0;
  double a = 0;
  int frequency = 1;
};
Res<OddFirstTerms> odd_first(int basis, double settlement, double maturity, double issue, double first_coupon,
                             int frequency);
double odd_first_price(const OddFirstTerms& t, double rate, double yld, double redemption);

struct OddLastTerms {
  double dc = 0;
  double a = 0;
  double dsc = 0;
  int frequency = 1;
};
Res<OddLastTerms> odd_last(int basis, double settlement, double maturity, double last_interest, int frequency);

}  // namespace cellwright_functions::financial
