/*
 * Checks unit conversion from the unit table up to the CONVERT function. The lower tests look at
 * the table itself, at how resolve splits a text into a prefix and a unit, and at the temperature
 * formulas, which need an offset and not just a factor. The others run CONVERT by name, with exact
 * answers, approximate answers, and trips to another unit and back. A failure in the table or in
 * resolve is likely to appear again in the conversions, so those tests are the place to start.
 */
#include <cmath>
#include <set>
#include <string>

#include "cellwright_functions/engineering.h"
#include "math_test_util.h"

namespace cellwright_functions::testing {
namespace engineering_convert_test {

using CE = CellError;
namespace eng = engineering;

// Builds a typed text argument from a std::string by way of a Value, the same wrapping that feeds
// earlier results back into a call.
Arg S(const std::string& s) { return typed(Value::text(s)); }

TEST(EngineeringConvert, TableShape) {
  const auto units = eng::units();
  // Fixes the number of entries, so adding or removing a unit means changing this number too.
  ASSERT_EQ(units.size(), 103u);
  std::set<std::string_view> names;
  std::size_t count = 0;
  for (const auto& u : units) {
    ASSERT_FALSE(u.canonical().empty());
    for (auto n : u.names) {
      // An entry can have unused name slots, which are empty. They are left out of the count and
      // must not be looked up.
      if (n.empty()) continue;
      ++count;
      names.insert(n);
      // Compares addresses, so find_unit has to return the entry of this very table. The loop
      // variable must stay a reference; a copy would have an address of its own and fail.
      EXPECT_EQ(eng::find_unit(n), &u) << n;
    }
  }
  // The set drops duplicates and the counter does not, so the two differ as soon as one name
  // appears twice.
  EXPECT_EQ(names.size(), count) << "every name occurs in one entry only";
  // Names are case-sensitive, and the empty text must not match an unused name slot.
  EXPECT_EQ(eng::find_unit("KM"), nullptr);
  EXPECT_EQ(eng::find_unit(""), nullptr);
}

TEST(EngineeringConvert, PrefixResolution) {
  struct C {
    const char* text;
    const char* canonical;
    double multiplier;
  };
  // A complete unit name wins over a split into prefix and unit: "pc" is the parsec and "min" the
  // minute, both with multiplier 1. In an area or volume the prefix is raised to the power as
  // well, so "km^2" is 1000 * 1000 = 1e6. "e" alone is a unit, but before J it is a prefix worth
  // 10, like "da". Binary prefixes such as "ki" go with bit and byte.
  for (const auto& c : std::vector<C>{{"pc", "parsec", 1},
                                      {"min", "mn", 1},
                                      {"yd", "yd", 1},
                                      {"hh", "HPh", 1},
                                      {"e", "e", 1},
                                      {"eJ", "J", 10},
                                      {"daN", "N", 10},
                                      {"dN", "N", 0.1},
                                      {"km^2", "m2", 1e6},
                                      {"cm3", "m3", 0.01 * 0.01 * 0.01},
                                      {"km^3", "m3", 1e9},
                                      {"kang2", "ang2", 1e6},
                                      {"kibyte", "byte", 1024},
                                      {"Yibit", "bit", 1208925819614629174706176.0},
                                      {"kbyte", "byte", 1000},
                                      {"mK", "K", 1e-3},
                                      {"ms", "sec", 1e-3},
                                      {"km/h", "m/h", 1000},
                                      {"Gly", "ly", 1e9},
                                      {"hPa", "Pa", 100},
                                      {"mmmHg", "mmHg", 1e-3}}) {
    auto r = eng::resolve(c.text);
    ASSERT_TRUE(r.has_value()) << c.text;
    EXPECT_EQ(r->unit->canonical(), c.canonical) << c.text;
    // Compared exactly, so the order of multiplication matters. The cm3 case is written as a
    // product because that can round differently from the literal 1e-6.
    EXPECT_EQ(r->multiplier, c.multiplier) << c.text;
  }
  // A known unit with a prefix it does not take is refused, as are wrong case, stray spaces, a
  // power without a unit and a caret with nothing after it. The kelvin takes a prefix but the
  // Celsius degree does not, hence "mC" fails while "mK" resolves above.
  for (const char* bad : {"kim", "mC", "KM", " m", "m ", "kmi", "Kibyte", "kft", "", "^2", "m^4", "dam^"}) {
    EXPECT_FALSE(eng::resolve(bad).has_value()) << '"' << bad << '"';
  }
}

TEST(EngineeringConvert, WorkedConversions) {
  // Unknown units and units of different kinds both give NA, while a result too large for a double
  // gives Num. Prefix and unit factors combine: 1 kibyte is 1024 bytes of 8 bits, or 8192 bits.
  // Arguments are read from left to right, so the Ref error in the second place beats the NA in
  // the third.
  expect_exact({
      {"CONVERT", {N(1), T("in"), T("cm")}, num(2.54)},
      {"CONVERT", {N(1), T("ft"), T("m")}, num(0.3048)},
      {"CONVERT", {N(1), T("lbm"), T("kg")}, num(0.45359237)},
      {"CONVERT", {N(1), T("km^2"), T("m^2")}, num(1000000)},
      {"CONVERT", {N(1), T("km2"), T("m2")}, num(1000000)},
      {"CONVERT", {N(1), T("kibyte"), T("bit")}, num(8192)},
      {"CONVERT", {N(1), T("kbyte"), T("bit")}, num(8000)},
      {"CONVERT", {N(1), T("kim"), T("m")}, err(CE::NA)},
      {"CONVERT", {N(1), T("hr"), T("sec")}, num(3600)},
      {"CONVERT", {N(1), T("ms"), T("s")}, num(0.001)},
      {"CONVERT", {N(100), T("C"), T("F")}, num(212)},
      {"CONVERT", {N(68), T("F"), T("C")}, num(20)},
      {"CONVERT", {N(0), T("C"), T("K")}, num(273.15)},
      {"CONVERT", {N(1), T("K"), T("mK")}, num(1000)},
      {"CONVERT", {N(1), T("C"), T("C")}, num(1)},
      {"CONVERT", {N(1), T("cel"), T("C")}, num(1)},
      {"CONVERT", {N(1), T("mC"), T("K")}, err(CE::NA)},
      {"CONVERT", {N(1), T("g"), T("m")}, err(CE::NA)},
      {"CONVERT", {N(1), T("KM"), T("m")}, err(CE::NA)},
      {"CONVERT", {N(1), T(" m"), T("m")}, err(CE::NA)},
      {"CONVERT", {N(1), T("pc"), T("m")}, num(3.085677581491367e+16)},
      {"CONVERT", {N(1), T("e"), T("J")}, num(1e-07)},
      {"CONVERT", {N(1), T("eJ"), T("J")}, num(10)},
      {"CONVERT", {N(1), T("daN"), T("N")}, num(10)},
      {"CONVERT", {N(0), T("Rank"), T("K")}, num(0)},
      {"CONVERT", {N(80), T("Reau"), T("C")}, num(100)},
      {"CONVERT", {N(1), T("x"), T("bad")}, err(CE::NA)},
      {"CONVERT", {T("a"), T("m"), T("m")}, err(CE::Value)},
      {"CONVERT", {N(1), E(CE::Ref), E(CE::NA)}, err(CE::Ref), "errors in reading order"},
      {"CONVERT", {N(1), T("m"), B(true)}, err(CE::NA), "a logical names no unit"},
      {"CONVERT", {N(1e308), T("ly"), T("m")}, err(CE::Num)},
      {"CONVERT", {N(-0.0), T("m"), T("ft")}, num(0)},
      {"CONVERT", {A(1, 2, {num(1), num(2)}), T("m"), T("cm")}, nums(1, 2, {100, 200}), "lifted"},
  });
  // These answers combine several factors or are themselves rounded, such as 1000 / 3600 for km/h
  // to m/s, so they are checked with a tolerance.
  expect_approx({
      {"CONVERT", {N(1), T("cm3"), T("l")}, 0.001, 1e-15},
      {"CONVERT", {N(1), T("km/h"), T("m/s")}, 0.277777777777778, 1e-14},
      {"CONVERT", {N(1), T("mi"), T("km")}, 1.609344, 1e-15},
      {"CONVERT", {N(1), T("gal"), T("l")}, 3.785411784, 1e-15},
      {"CONVERT", {N(1), T("atm"), T("mmHg")}, 101325 / 133.322, 1e-13},
      {"CONVERT", {N(32), T("F"), T("K")}, 273.15, 1e-15},
      {"CONVERT", {N(1), T("Mibyte"), T("kbit")}, 8388.608, 1e-15},
  });
}

// x -> b -> a returns x for pairs of units across every category (within
// rounding; the temperature offsets and factor ratios each cost an ulp or two).
TEST(EngineeringConvert, RoundTrips) {
  struct P {
    const char* a;
    const char* b;
  };
  // Both units of a pair must measure the same kind of thing, or the first call returns NA and the
  // test stops.
  const std::vector<P> pairs = {
      {"g", "lbm"},     {"sg", "uk_ton"}, {"u", "grain"},   {"m", "mi"},        {"Nmi", "ang"},
      {"pc", "ly"},     {"Pica", "in"},   {"yr", "day"},    {"mn", "ms"},       {"Pa", "atm"},
      {"psi", "Torr"},  {"N", "lbf"},     {"dyn", "kpond"}, {"J", "BTU"},       {"eV", "cal"},
      {"Wh", "HPh"},    {"W", "HP"},      {"PS", "kW"},     {"T", "ga"},        {"C", "F"},
      {"K", "Rank"},    {"Reau", "fah"},  {"kel", "Reau"},      {"l", "gal"},       {"m3", "ft3"},
      {"cm^3", "tsp"},  {"barrel", "uk_qt"}, {"ly3", "Nmi3"}, {"m2", "ha"},      {"ar", "us_acre"},
      {"km2", "mi2"},   {"Picapt2", "ang2"}, {"bit", "byte"}, {"Gibyte", "Mbit"}, {"m/s", "mph"},
      {"kn", "admkn"},  {"km/hr", "m/sec"}};
  for (const auto& p : pairs) {
    // Covers a negative, a fraction and a very small value. The negative one is also used for K
    // and Rank, so a value below absolute zero has to convert and not fail.
    for (double x : {1.0, -37.25, 1234.5678, 1e-6}) {
      Value there = call_named("CONVERT", {N(x), T(p.a), T(p.b)});
      ASSERT_TRUE(there.is_number()) << p.a << " -> " << p.b << ": " << show(there);
      Value back = call_named("CONVERT", {typed(there), T(p.b), T(p.a)});
      ASSERT_TRUE(back.is_number()) << p.b << " -> " << p.a;
      // The allowance does not shrink below 1e-12 for small x. Adding 273.15 to 1e-6 leaves an
      // error near 5e-14, harmless as an absolute amount but far too large relative to 1e-6.
      EXPECT_NEAR(back.as_number(), x, 1e-12 * std::max(1.0, std::fabs(x))) << p.a << " <-> " << p.b;
    }
  }
}

TEST(EngineeringConvert, TemperatureFormulas) {
  struct C {
    const char* name;
    double value, kelvin;
  };
  // Worked by hand: 212 F is (212 - 32) * 5 / 9 + 273.15 = 373.15, 9 Rank is 9 * 5 / 9 = 5, and 8
  // Reau is 8 * 1.25 + 273.15 = 283.15. The two lines in the loop check that from_kelvin undoes
  // to_kelvin.
  for (const auto& c : std::vector<C>{{"C", 25, 298.15}, {"cel", -273.15, 0}, {"F", 212, 373.15},
                                      {"fah", -40, 233.15}, {"Rank", 9, 5}, {"Reau", 8, 283.15}, {"K", 7, 7}}) {
    EXPECT_NEAR(eng::to_kelvin(c.name, c.value), c.kelvin, 1e-12) << c.name;
    EXPECT_NEAR(eng::from_kelvin(c.name, c.kelvin), c.value, 1e-12) << c.name;
  }
}

TEST(EngineeringConvert, NumberUnitsReadAsText) {
  // A unit written as a number is read through its General text: 2 is no unit.
  expect_exact({{"CONVERT", {N(1), N(2), S("m")}, err(CE::NA)}});
}

}  // namespace
}  // namespace cellwright_functions::testing
