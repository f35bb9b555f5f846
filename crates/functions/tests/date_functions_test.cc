/*
 * Calls the date and time worksheet functions by name and checks their results under both the 1900
 * and the 1904 date system. A test lists its cases in a table, hands them to call_in, which
 * chooses a context for the date system and finds the function, and compares the returned Value
 * with the expected one. Expected dates mostly come from serial, which asks the core date code, so
 * those rows check agreement with the core, while plain numbers such as 60 pin the serials
 * themselves.
 */
#include "cellwright_functions/date_functions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cellwright_core/date.h"
#include "test_ctx.h"

namespace date_functions_test {

using namespace cellwright_functions;
using namespace cellwright_functions::testing;
using cellwright_core::date::DateSystem;

// Differs from FixedCtx in the date system alone, so the clock and the other fixed answers stay
// the same. A result that changes between the two contexts therefore comes from the date system.
class Ctx1904 : public FixedCtx {
 public:
  DateSystem date_system() const override { return DateSystem::D1904; }
};

// Builds fresh contexts for the call, so no state passes from one case to the next. The lookup
// result is dereferenced unchecked: the name has to be a registered function.
Value call_in(DateSystem sys, const char* name, std::vector<Arg> args) {
  FixedCtx c1900;
  Ctx1904 c1904;
  // The conditional yields a reference to one of the two locals. Nothing is copied, so a Ctx1904
  // is not sliced and its date_system override is the one reached.
  Ctx& ctx = sys == DateSystem::D1900 ? static_cast<Ctx&>(c1900) : c1904;
  return call(*lookup(name), args, ctx);
}

// The date must exist in the chosen system, because the result is dereferenced without a check. In
// the 1900 system 28 February 1900 is 59 and 1 March 1900 is 61.
double serial(int y, int m, int d, DateSystem sys = DateSystem::D1900) {
  return *cellwright_core::date::serial_from_ymd(sys, y, m, d);
}

// Wraps the numbers as typed arguments, not references. Rows that need text, logicals, arrays or
// references spell out their argument list instead.
std::vector<Arg> nums(std::initializer_list<double> xs) {
  std::vector<Arg> out;
  for (double x : xs) out.push_back(typed(num(x)));
  return out;
}

const Value NUM = Value(CellError::Num);
const Value VAL = Value(CellError::Value);

// Out-of-range parts roll over instead of failing: month 13 of 2024 is January 2025 and day 0 of
// January is 31 December. A year of 99 is read as 1900 + 99. A year of -1 or 10000, or a huge day
// number, gives #NUM!.
TEST(DateFunctions, BuildingAndTakingApart) {
  const auto D = DateSystem::D1900;
  // Times wrap at a full day: 25 hours leave 1/24 and 24 hours leave 0. A negative part is fine
  // while the total is not negative, so 1 hour less 30 minutes is 0.5/24, but 0 hours less 1
  // minute is #NUM!. For HOUR, 0.99999999 of a day is 86399.999 seconds, which rounds to midnight
  // and so to hour 0. Serial 60 reads as 29 February 1900, and serial 0 as day 0 of January 1900.
  struct Case {
    const char* fn;
    std::vector<Arg> args;
    Value expected;
  } cases[] = {
      {"DATE", nums({99, 1, 1}), num(serial(1999, 1, 1))},
      {"DATE", nums({2024, 13, 1}), num(serial(2025, 1, 1))},
      {"DATE", nums({2024, 1, 0}), num(serial(2023, 12, 31))},
      {"DATE", nums({1900, 2, 29}), num(60)},
      {"DATE", nums({-1, 1, 1}), NUM},
      {"DATE", nums({10000, 1, 1}), NUM},
      {"DATE", nums({2024, 1, 100000001}), NUM},
      {"TIME", nums({25, 0, 0}), num(1.0 / 24)},
      {"TIME", nums({1, -30, 0}), num(0.5 / 24)},
      {"TIME", nums({0, -1, 0}), NUM},
      {"TIME", nums({32768, 0, 0}), NUM},
      {"TIME", nums({24, 0, 0}), num(0)},
      {"DAY", nums({60}), num(29)},
      {"MONTH", nums({60}), num(2)},
      {"YEAR", nums({0}), num(1900)},
      {"MONTH", nums({0}), num(1)},
      {"DAY", nums({0}), num(0)},
      {"HOUR", nums({0.99999999}), num(0)},
      {"SECOND", nums({-1}), NUM},
      {"HOUR", nums({0.75}), num(18)},
      {"MINUTE", nums({0.5 + 61.0 / 1440}), num(1)},
  };
  // The failure label is the function name, which many rows share, so a failing row is found by
  // its expected value.
  for (const auto& c : cases) EXPECT_EQ(call_in(D, c.fn, c.args), c.expected) << c.fn;
  // Serial 60 stands between these two dates, so they are 61 and 59 and differ by 2, not by 1.
  EXPECT_EQ(call_in(D, "DATE", nums({1900, 3, 1})).as_number() - call_in(D, "DATE", nums({1900, 2, 28})).as_number(), 2);
  // The 1904 system counts 1 January 1904 as 0, so the day before it would need a negative serial
  // and is refused.
  EXPECT_EQ(call_in(DateSystem::D1904, "DATE", nums({1904, 1, 1})), num(0));
  EXPECT_EQ(call_in(DateSystem::D1904, "DATE", nums({1903, 12, 31})), NUM);
  // The fixed clock stands at noon of serial 45000: NOW keeps the half day and TODAY drops it.
  EXPECT_EQ(call_in(D, "NOW", {}), num(45000.5));
  EXPECT_EQ(call_in(D, "TODAY", {}), num(45000));
  // The same moment has a serial 1462 lower in the 1904 system, so NOW has to convert the clock
  // reading.
  EXPECT_EQ(call_in(DateSystem::D1904, "NOW", {}), num(45000.5 - 1462));
}

// The second argument decides which day starts the week and the number it gets. With 1 January
// 2023 a Sunday, weeks starting on Monday put 2 January in week 2. Mode 21 counts ISO weeks, where
// Friday 1 January 2021 still belongs to week 53 of 2020 and Monday 30 December 2024 already to
// week 1 of 2025.
TEST(DateFunctions, WeekdaysAndWeeks) {
  const auto D = DateSystem::D1900;
  // This is serial 61, a Thursday: 5 when Sunday is 1, 4 when Monday is 1, 3 when Monday is 0. An
  // empty typed slot counts as mode 0, which is #NUM!, and does not fall back to the default mode.
  double mar1 = serial(1900, 3, 1);
  struct Case {
    const char* fn;
    std::vector<Arg> args;
    Value expected;
  } cases[] = {
      {"WEEKDAY", nums({mar1}), num(5)},
      {"WEEKDAY", nums({1}), num(1)},
      {"WEEKDAY", nums({mar1, 0}), NUM},
      {"WEEKDAY", nums({mar1, 4}), NUM},
      {"WEEKDAY", nums({mar1, 11}), num(4)},
      {"WEEKDAY", nums({mar1, 2}), num(4)},
      {"WEEKDAY", nums({mar1, 3}), num(3)},
      {"WEEKDAY", nums({mar1, 13}), num(2)},  // Wednesday is 1
      {"WEEKDAY", {typed(num(mar1)), typed(Value())}, NUM},
      {"WEEKNUM", nums({serial(2023, 1, 1), 1}), num(1)},
      {"WEEKNUM", nums({serial(2023, 1, 1), 2}), num(1)},
      {"WEEKNUM", nums({serial(2023, 1, 2), 2}), num(2)},
      {"WEEKNUM", nums({serial(2021, 1, 1), 21}), num(53)},
      {"ISOWEEKNUM", nums({serial(2021, 1, 1)}), num(53)},
      {"ISOWEEKNUM", nums({serial(2024, 12, 30)}), num(1)},
      // Day 0 and day 1 (a Sunday, as the serials count it) fall in the week
      // of Thursday 29 December 1899, the last of that year's 52.
      {"ISOWEEKNUM", nums({0}), num(52)},
      {"ISOWEEKNUM", nums({1}), num(52)},
      {"ISOWEEKNUM", nums({2}), num(1)},
      {"WEEKNUM", nums({0, 21}), num(52)},
  };
  for (const auto& c : cases) EXPECT_EQ(call_in(D, c.fn, c.args), c.expected) << c.fn;
  // Serial 0 here is 1 January 1904, a Friday, which is 6 when Sunday is 1.
  EXPECT_EQ(call_in(DateSystem::D1904, "WEEKDAY", nums({0})), num(6));
  // Serial 1 is Saturday 2 January 1904, whose ISO week has its Thursday on 31 December 1903,
  // before the system begins. The result is an error, unlike serials 0 and 1 of the 1900 system,
  // which give 52.
  EXPECT_EQ(call_in(DateSystem::D1904, "ISOWEEKNUM", nums({1})), NUM);
}

// EDATE keeps the day but clamps it to the target month, so 31 January plus one month is 29
// February in 2024 and 28 February in 2023. DATEDIF accepts its unit in either case but does not
// trim it, so " Y" is #NUM!. Its "md" result can be negative: from 31 January to 1 March 2020 it
// is 1 - 31 + 29 = -1.
TEST(DateFunctions, MonthArithmeticAndDifferences) {
  const auto D = DateSystem::D1900;
  // DAYS360 treats 29 February as day 30 by default, which also pulls 31 March back to 30 and
  // gives 30 days; with TRUE, February stays at 29 and the answer is 31. For YEARFRAC, 1 January
  // to 1 July 2024 is 182 days, divided by 366 for basis 1 and by 360 for basis 2, while the
  // default basis counts 30-day months and gives 0.5. Swapping the dates does not change the sign.
  struct Case {
    const char* fn;
    std::vector<Arg> args;
    Value expected;
  } cases[] = {
      {"EDATE", nums({serial(2024, 1, 31), 1}), num(serial(2024, 2, 29))},
      {"EDATE", nums({serial(2023, 1, 31), 1}), num(serial(2023, 2, 28))},
      {"EDATE", nums({serial(2023, 1, 31), 200001}), NUM},
      {"EDATE", nums({60, 1}), num(serial(1900, 3, 29))},
      {"EOMONTH", nums({serial(2024, 1, 15), -13}), num(serial(2022, 12, 31))},
      {"EOMONTH", nums({45, 0}), num(59)},
      {"DATEDIF", {typed(num(serial(2020, 2, 29))), typed(num(serial(2021, 2, 28))), typed(txt("Y"))}, num(0)},
      {"DATEDIF", {typed(num(serial(2020, 2, 29))), typed(num(serial(2021, 2, 28))), typed(txt("YD"))}, num(365)},
      {"DATEDIF", {typed(num(serial(2020, 1, 31))), typed(num(serial(2020, 3, 1))), typed(txt("md"))}, num(-1)},
      {"DATEDIF", {typed(num(serial(2020, 1, 1))), typed(num(serial(2021, 3, 5))), typed(txt("M"))}, num(14)},
      {"DATEDIF", {typed(num(serial(2020, 1, 1))), typed(num(serial(2021, 3, 5))), typed(txt(" Y"))}, NUM},
      {"DATEDIF", {typed(num(5)), typed(num(4)), typed(txt("D"))}, NUM},
      {"DAYS", nums({serial(2024, 3, 1), serial(2024, 2, 1)}), num(29)},
      {"DAYS360", nums({serial(2024, 2, 29), serial(2024, 3, 31)}), num(30)},
      {"DAYS360", {typed(num(serial(2024, 2, 29))), typed(num(serial(2024, 3, 31))), typed(Value::boolean(true))}, num(31)},
      {"DATEVALUE", {typed(txt("10:30"))}, VAL},
      {"DATEVALUE", {typed(txt("2024-03-01"))}, num(serial(2024, 3, 1))},
      {"TIMEVALUE", {typed(txt("2024-03-01"))}, num(0)},
      {"TIMEVALUE", {typed(txt("6:00"))}, num(0.25)},
      {"DATEVALUE", {typed(num(45000))}, VAL},
      {"YEARFRAC", nums({serial(2024, 1, 1), serial(2024, 7, 1), 1}), num(182.0 / 366)},
      {"YEARFRAC", nums({serial(2024, 7, 1), serial(2024, 1, 1), 1}), num(182.0 / 366)},
      {"YEARFRAC", nums({serial(2024, 1, 1), serial(2024, 7, 1), 5}), NUM},
      {"YEARFRAC", nums({serial(2024, 1, 1), serial(2024, 7, 1)}), num(0.5)},
      {"YEARFRAC", nums({serial(2024, 1, 1), serial(2024, 7, 1), 2}), num(182.0 / 360)},
  };
  for (const auto& c : cases) EXPECT_EQ(call_in(D, c.fn, c.args), c.expected) << c.fn;
}

// A date written as text is a date of the workbook's own system, as DATEVALUE
// reads it: in a 1904 workbook 2 January 1904 is serial 1, not 1463.
TEST(DateFunctions, DateTextsReadInTheWorkbooksSystem) {
  // NETWORKDAYS shows that holidays given as text are converted too: serials 0 to 10 run from
  // Friday 1 January to Monday 11 January 1904 and hold 7 working days, less the holiday on Monday
  // the 4th. The two rows in the 1900 system must give the same year and weekday as their 1904
  // twins.
  struct Case {
    DateSystem sys;
    const char* fn;
    std::vector<Arg> args;
    Value expected;
  } cases[] = {
      {DateSystem::D1904, "YEAR", {typed(txt("1/2/1904"))}, num(1904)},
      {DateSystem::D1904, "DAY", {typed(txt("1/2/1904"))}, num(2)},
      {DateSystem::D1904, "YEAR", {ref(txt("3/5/2024"))}, num(2024)},
      {DateSystem::D1904, "WEEKDAY", {typed(txt("1/2/1904"))}, num(7)},
      {DateSystem::D1904, "EDATE", {typed(txt("1/1/1904")), typed(num(0))}, num(0)},
      {DateSystem::D1904, "EOMONTH", {typed(txt("1/15/1904")), typed(num(1))}, num(59)},
      {DateSystem::D1904, "DAYS", {typed(txt("1/3/1904")), typed(num(0))}, num(2)},
      {DateSystem::D1904, "NETWORKDAYS", {typed(num(0)), typed(num(10)), typed(txt("1/4/1904"))}, num(6)},
      {DateSystem::D1904, "YEARFRAC", {typed(txt("1/1/1904")), typed(num(366))}, num(1)},
      {DateSystem::D1904, "DATEVALUE", {typed(txt("1/2/1904"))}, num(1)},
      {DateSystem::D1900, "YEAR", {typed(txt("1/2/1904"))}, num(1904)},
      {DateSystem::D1900, "WEEKDAY", {typed(txt("1/2/1904"))}, num(7)},
  };
  for (const auto& c : cases) EXPECT_EQ(call_in(c.sys, c.fn, c.args), c.expected) << c.fn;
}

// Both end days count, so Friday to the Thursday 13 days later is 1 + 5 + 4 = 10, and -10 when
// reversed. A holiday listed twice is subtracted once. A weekend text needs seven marks with at
// least one working day among them, otherwise it is #VALUE!, while an unknown weekend number such
// as 8 is #NUM!.
TEST(DateFunctions, WorkingDays) {
  const auto D = DateSystem::D1900;
  // 1 March 2024 is a Friday, so one working day later skips the weekend to Monday, or to Tuesday
  // if that Monday is a holiday. A step of 0 returns the start unchanged, even on a Saturday.
  double fri = serial(2024, 3, 1), sat = serial(2024, 3, 2), mon = serial(2024, 3, 4);
  struct Case {
    const char* fn;
    std::vector<Arg> args;
    Value expected;
  } cases[] = {
      {"NETWORKDAYS", nums({fri, fri}), num(1)},
      {"NETWORKDAYS", nums({sat, sat}), num(0)},
      {"NETWORKDAYS", nums({fri, fri + 13}), num(10)},
      {"NETWORKDAYS", nums({fri + 13, fri}), num(-10)},
      {"NETWORKDAYS", {typed(num(fri)), typed(num(fri + 13)), typed(arr(1, 2, {num(mon), num(mon)}))}, num(9)},
      {"NETWORKDAYS.INTL", {typed(num(fri)), typed(num(fri + 6)), typed(txt("0000000"))}, num(7)},
      {"NETWORKDAYS.INTL", {typed(num(fri)), typed(num(fri + 6)), typed(txt("1111111"))}, VAL},
      {"NETWORKDAYS.INTL", {typed(num(fri)), typed(num(fri + 6)), typed(txt("000001"))}, VAL},
      {"NETWORKDAYS.INTL", nums({fri, fri + 6, 8}), NUM},
      {"NETWORKDAYS.INTL", nums({fri, fri + 6, 11}), num(6)},
      {"NETWORKDAYS.INTL", nums({fri, fri + 6, 7}), num(5)},
      {"WORKDAY", nums({fri, 1}), num(mon)},
      {"WORKDAY", nums({sat, 0}), num(sat)},
      {"WORKDAY", {typed(num(fri)), typed(num(1)), typed(num(mon))}, num(mon + 1)},
      {"WORKDAY", nums({mon, -1}), num(fri)},
      {"WORKDAY", nums({mon, 10}), num(mon + 14)},
      {"WORKDAY.INTL", nums({fri, 1, 11}), num(sat)},
      {"WORKDAY", nums({fri, 10000001}), NUM},
  };
  for (const auto& c : cases) EXPECT_EQ(call_in(D, c.fn, c.args), c.expected) << c.fn;
}

}  // namespace
