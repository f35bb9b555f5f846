/*
 * Describes the financial worksheet functions as data: the name, the argument mask, the signature
 * and help text, the smallest and largest argument count, and the handler that does the
 * arithmetic. specs() passes each line through row(), which turns the short mask string into bytes
 * and fills in what the rows have in common. Nothing is calculated here and no state is kept, so
 * each call builds a new table. A change to a function's arguments touches its mask, its signature
 * text and its two counts together, because none of them is derived from another.
 */
#include <utility>

#include "cellwright_functions/modules.h"
#include "fin_internal.h"

namespace cellwright_functions::financial {
namespace {

using namespace detail;

// The category comes last so that it can default to Financial; EUROCONVERT is the one row that
// overrides it. The row() helper of the information table takes its parameters in a different
// order, and the lookup one takes the mask as a list of numbers, so a line can't be carried from
// one table to another unchanged. The three texts come in as string literals, which live as long
// as the program.
FunctionSpec row(const char* name, const char* mask, const char* sig, const char* desc, std::size_t min,
                 std::size_t max, Func f, Category cat = Category::Financial) {
  // One byte per mask character, in argument order. Each spec ends up with its own vector, even
  // where many rows pass the same mask string.
  std::vector<std::uint8_t> m;
  // Subtracting '0' turns a digit character into its value, so MIRR's "011" becomes {0, 1, 1}. The
  // loop runs to the terminating zero: mask must not be null, and an empty string would give an
  // empty vector. The rows below use only the characters 0 and 1.
  for (const char* p = mask; *p; ++p) m.push_back(static_cast<std::uint8_t>(*p - '0'));
  // The values must stand in the order in which FunctionSpec declares its members. min and max
  // share a type, as do sig and desc, so the compiler would accept a swapped pair. The closing
  // false is the same for each function in this table.
  return FunctionSpec{name, std::move(m), sig, desc, min, max, f, cat, false};
}

}  // namespace

// Returns the rows in the order written: annuities and loans, cash flows, rate conversions,
// depreciation, securities, and the euro conversion at the end. To add a function, write a handler
// that fits Func and give it a row here.
std::vector<FunctionSpec> specs() {
  // Upper count for a function that takes any number of arguments. Only NPV uses it: it needs a
  // rate and at least one value, so its counts are 2 and U.
  constexpr std::size_t U = kUnbounded;
  // The mask for functions whose arguments are all single values. It is shorter than their
  // argument lists: PMT takes up to five arguments and ODDFPRICE up to nine with this one entry. A
  // function that takes a list spells its mask out, with 0 at the position of the list: XNPV(rate,
  // values, dates) has "100" and IRR(values, [guess]) has "01".
  const char* L = "1";
  // The two numbers before each handler are the minimum and maximum argument count. Except for the
  // open-ended NPV, their difference equals the number of bracketed arguments in the signature:
  // VDB has five required and two optional ones, hence 5 and 7, while CUMIPMT insists on its type
  // argument and has 6 and 6. Elements of an initializer list are const, so the vector copies each
  // spec out of it.
  return {
      row("PMT", L, "PMT(rate, nper, pv, [fv], [type])", "Periodic payment of a loan or annuity.", 3, 5, w_pmt),
      row("IPMT", L, "IPMT(rate, per, nper, pv, [fv], [type])", "Interest part of one payment of a loan or annuity.",
          4, 6, w_ipmt),
      row("PPMT", L, "PPMT(rate, per, nper, pv, [fv], [type])", "Principal part of one payment of a loan or annuity.",
          4, 6, w_ppmt),
      row("PV", L, "PV(rate, nper, pmt, [fv], [type])", "Present value of a series of equal payments.", 3, 5, w_pv),
      row("FV", L, "FV(rate, nper, pmt, [pv], [type])", "Future value of an investment with equal payments.", 3, 5,
          w_fv),
      row("NPER", L, "NPER(rate, pmt, pv, [fv], [type])", "Number of periods needed to repay or reach a value.", 3,
          5, w_nper),
      row("RATE", L, "RATE(nper, pmt, pv, [fv], [type], [guess])", "Interest rate per period of an annuity.", 3, 6,
          w_rate),
      row("CUMIPMT", L, "CUMIPMT(rate, nper, pv, start_period, end_period, type)",
          "Cumulative interest paid between two periods of a loan.", 6, 6, w_cumipmt),
      row("CUMPRINC", L, "CUMPRINC(rate, nper, pv, start_period, end_period, type)",
          "Cumulative principal repaid between two periods of a loan.", 6, 6, w_cumprinc),
      row("NPV", "10", "NPV(rate, value1, [value2], ...)",
          "Net present value of periodic cash flows at a discount rate.", 2, U, w_npv),
      row("XNPV", "100", "XNPV(rate, values, dates)", "Net present value of cash flows on specific dates.", 3, 3,
          w_xnpv),
      row("IRR", "01", "IRR(values, [guess])", "Internal rate of return of periodic cash flows.", 1, 2, w_irr),
      row("XIRR", "001", "XIRR(values, dates, [guess])", "Internal rate of return of cash flows on specific dates.",
          2, 3, w_xirr),
      row("MIRR", "011", "MIRR(values, finance_rate, reinvest_rate)",
          "Modified internal rate of return using separate borrow and reinvest rates.", 3, 3, w_mirr),
      row("FVSCHEDULE", "10", "FVSCHEDULE(principal, schedule)",
          "Future value of a principal after a series of compound rates.", 2, 2, w_fvschedule),
      row("EFFECT", L, "EFFECT(nominal_rate, npery)", "Effective annual rate of a nominal rate.", 2, 2, w_effect),
      row("NOMINAL", L, "NOMINAL(effect_rate, npery)", "Nominal annual rate of an effective rate.", 2, 2, w_nominal),
      row("ISPMT", L, "ISPMT(rate, per, nper, pv)", "Interest of one period of a loan with even principal payments.",
          4, 4, w_ispmt),
      row("PDURATION", L, "PDURATION(rate, pv, fv)", "Number of periods for an investment to reach a value.", 3, 3,
          w_pduration),
      row("RRI", L, "RRI(nper, pv, fv)", "Equivalent interest rate for the growth of an investment.", 3, 3, w_rri),
      row("DOLLARDE", L, "DOLLARDE(fractional_dollar, fraction)",
          "Converts a price written as a fraction into a decimal number.", 2, 2, w_dollarde),
      row("DOLLARFR", L, "DOLLARFR(decimal_dollar, fraction)",
          "Converts a decimal price into a price written as a fraction.", 2, 2, w_dollarfr),
      row("SLN", L, "SLN(cost, salvage, life)", "Straight-line depreciation of an asset for one period.", 3, 3, w_sln),
      row("SYD", L, "SYD(cost, salvage, life, per)", "Sum-of-years'-digits depreciation of an asset for a period.", 4,
          4, w_syd),
      row("DB", L, "DB(cost, salvage, life, period, [month])",
          "Fixed-declining-balance depreciation of an asset for a period.", 4, 5, w_db),
      row("DDB", L, "DDB(cost, salvage, life, period, [factor])",
          "Double-declining-balance depreciation of an asset for a period.", 4, 5, w_ddb),
      row("VDB", L, "VDB(cost, salvage, life, start_period, end_period, [factor], [no_switch])",
          "Declining-balance depreciation over any span of periods.", 5, 7, w_vdb),
      row("AMORLINC", L, "AMORLINC(cost, date_purchased, first_period, salvage, period, rate, [basis])",
          "Linear depreciation of an asset for an accounting period, prorated in the first.", 6, 7, w_amorlinc),
      row("AMORDEGRC", L, "AMORDEGRC(cost, date_purchased, first_period, salvage, period, rate, [basis])",
          "Degressive depreciation of an asset for an accounting period.", 6, 7, w_amordegrc),
      row("ACCRINT", L, "ACCRINT(issue, first_interest, settlement, rate, par, frequency, [basis], [calc_method])",
          "Accrued interest of a security that pays periodic interest.", 6, 8, w_accrint),
      row("ACCRINTM", L, "ACCRINTM(issue, settlement, rate, [par], [basis])",
          "Accrued interest of a security that pays interest at maturity.", 3, 5, w_accrintm),
      row("COUPDAYBS", L, "COUPDAYBS(settlement, maturity, frequency, [basis])",
          "Days from the start of the coupon period to the settlement date.", 3, 4, w_coupdaybs),
      row("COUPDAYS", L, "COUPDAYS(settlement, maturity, frequency, [basis])",
          "Days in the coupon period that holds the settlement date.", 3, 4, w_coupdays),
      row("COUPDAYSNC", L, "COUPDAYSNC(settlement, maturity, frequency, [basis])",
          "Days from the settlement date to the next coupon date.", 3, 4, w_coupdaysnc),
      row("COUPNCD", L, "COUPNCD(settlement, maturity, frequency, [basis])",
          "Next coupon date after the settlement date.", 3, 4, w_coupncd),
      row("COUPPCD", L, "COUPPCD(settlement, maturity, frequency, [basis])",
          "Previous coupon date on or before the settlement date.", 3, 4, w_couppcd),
      row("COUPNUM", L, "COUPNUM(settlement, maturity, frequency, [basis])",
          "Number of coupons payable between settlement and maturity.", 3, 4, w_coupnum),
      row("DISC", L, "DISC(settlement, maturity, pr, redemption, [basis])", "Discount rate of a security.", 4, 5,
          w_disc),
      row("PRICEDISC", L, "PRICEDISC(settlement, maturity, discount, redemption, [basis])",
          "Price per 100 of face value of a discounted security.", 4, 5, w_pricedisc),
      row("YIELDDISC", L, "YIELDDISC(settlement, maturity, pr, redemption, [basis])",
          "Annual yield of a discounted security.", 4, 5, w_yielddisc),
      row("INTRATE", L, "INTRATE(settlement, maturity, investment, redemption, [basis])",
          "Interest rate of a fully invested security.", 4, 5, w_intrate),
      row("RECEIVED", L, "RECEIVED(settlement, maturity, investment, discount, [basis])",
          "Amount received at maturity for a fully invested security.", 4, 5, w_received),
      row("TBILLPRICE", L, "TBILLPRICE(settlement, maturity, discount)",
          "Price per 100 of face value of a Treasury bill.", 3, 3, w_tbillprice),
      row("TBILLYIELD", L, "TBILLYIELD(settlement, maturity, pr)", "Yield of a Treasury bill.", 3, 3, w_tbillyield),
      row("TBILLEQ", L, "TBILLEQ(settlement, maturity, discount)", "Bond-equivalent yield of a Treasury bill.", 3, 3,
          w_tbilleq),
      row("PRICEMAT", L, "PRICEMAT(settlement, maturity, issue, rate, yld, [basis])",
          "Price per 100 of face value of a security that pays interest at maturity.", 5, 6, w_pricemat),
      row("YIELDMAT", L, "YIELDMAT(settlement, maturity, issue, rate, pr, [basis])",
          "Annual yield of a security that pays interest at maturity.", 5, 6, w_yieldmat),
      row("PRICE", L, "PRICE(settlement, maturity, rate, yld, redemption, frequency, [basis])",
          "Price per 100 of face value of a security that pays periodic interest.", 6, 7, w_price),
      row("YIELD", L, "YIELD(settlement, maturity, rate, pr, redemption, frequency, [basis])",
          "Yield of a security that pays periodic interest.", 6, 7, w_yield),
      row("DURATION", L, "DURATION(settlement, maturity, coupon, yld, frequency, [basis])",
          "Macaulay duration of a security with periodic interest.", 5, 6, w_duration),
      row("MDURATION", L, "MDURATION(settlement, maturity, coupon, yld, frequency, [basis])",
          "Modified duration of a security with periodic interest.", 5, 6, w_mduration),
      row("ODDFPRICE", L,
          "ODDFPRICE(settlement, maturity, issue, first_coupon, rate, yld, redemption, frequency, [basis])",
          "Price per 100 of face value of a security with an odd first period.", 8, 9, w_oddfprice),
      row("ODDFYIELD", L,
          "ODDFYIELD(settlement, maturity, issue, first_coupon, rate, pr, redemption, frequency, [basis])",
          "Yield of a security with an odd first period.", 8, 9, w_oddfyield),
      row("ODDLPRICE", L, "ODDLPRICE(settlement, maturity, last_interest, rate, yld, redemption, frequency, [basis])",
          "Price per 100 of face value of a security with an odd last period.", 7, 8, w_oddlprice),
      row("ODDLYIELD", L, "ODDLYIELD(settlement, maturity, last_interest, rate, pr, redemption, frequency, [basis])",
          "Yield of a security with an odd last period.", 7, 8, w_oddlyield),
      row("EUROCONVERT", L, "EUROCONVERT(number, source, target, [full_precision], [triangulation_precision])",
          "Converts between the euro and the former euro member currencies at the fixed rates.", 3, 5,
          w_euroconvert, Category::AddIn),
  };
}

}  // namespace cellwright_functions::financial
