/*
 * Checks the engineering rows of the function table and the conversions between binary, octal,
 * decimal and hexadecimal. The table test reads the rows from eng::specs() and compares them with
 * what lookup() finds in the registry, so a wrong order, flag or wrapper shows up before any
 * formula runs. The conversion tests then go by function name through expect_exact and call_named,
 * while a small group calls to_radix and format_base directly. The round trips feed one call's
 * text result into the inverse function, so two functions have to agree with each other as well as
 * with literal answers.
 */
#include <set>

#include "cellwright_functions/engineering.h"
#include "math_test_util.h"

namespace cellwright_functions::testing {
namespace engineering_base_test {

using CE = CellError;
namespace eng = engineering;

// Compares the table with a fixed list by position, then follows the same names through lookup().
// Reordering, adding or renaming a row means changing this list, the wrapper count and the ERFC
// indexes below together.
TEST(EngineeringTable, RowsOrderMasksAndSharedWrapper) {
  const std::vector<std::string> order = {
      "BIN2DEC", "BIN2HEX", "BIN2OCT", "DEC2BIN", "DEC2HEX", "DEC2OCT", "HEX2BIN", "HEX2DEC", "HEX2OCT",
      "OCT2BIN", "OCT2DEC", "OCT2HEX", "BITAND", "BITOR", "BITXOR", "BITLSHIFT", "BITRSHIFT", "CONVERT",
      "DELTA", "GESTEP", "ERF", "ERF.PRECISE", "ERFC", "ERFC.PRECISE", "COMPLEX", "IMABS", "IMAGINARY",
      "IMREAL", "IMARGUMENT", "IMCONJUGATE", "IMCOS", "IMCOSH", "IMCOT", "IMCSC", "IMCSCH", "IMDIV",
      "IMEXP", "IMLN", "IMLOG10", "IMLOG2", "IMPOWER", "IMPRODUCT", "IMSEC", "IMSECH", "IMSIN", "IMSINH",
      "IMSQRT", "IMSUB", "IMSUM", "IMTAN", "BESSELJ", "BESSELY", "BESSELI", "BESSELK"};
  const auto rows = eng::specs();
  // Must stop the test on a mismatch, because the loop uses the index of a row to read from order.
  ASSERT_EQ(rows.size(), order.size());
  std::set<Func> wrappers;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    EXPECT_EQ(r.name, order[i]);
    EXPECT_EQ(r.category, Category::Engineering) << r.name;
    EXPECT_FALSE(r.is_volatile) << r.name;
    // These two take whole ranges of values, so their one mask entry is 0. The other rows expect a
    // single 1, even those with several parameters, such as CONVERT with three.
    const bool whole = r.name == "IMPRODUCT" || r.name == "IMSUM";
    EXPECT_EQ(r.scalar, std::vector<std::uint8_t>{static_cast<std::uint8_t>(whole ? 0 : 1)}) << r.name;
    // rfind with start position 0 can match at the very beginning or not at all, which makes it a
    // prefix test: the signature has to open with the name and a bracket.
    EXPECT_EQ(r.signature.rfind(r.name + "(", 0), 0u) << r.signature;
    EXPECT_FALSE(r.description.empty()) << r.name;
    ASSERT_NE(r.func, nullptr) << r.name;
    wrappers.insert(r.func);
    // The registry is searched by name and has to return the same function pointer as the row. If
    // another module registered the same name and won, the name would still be found but the
    // pointer would differ.
    ASSERT_NE(lookup(r.name), nullptr) << r.name << " is not registered";
    EXPECT_EQ(lookup(r.name)->func, r.func) << r.name << " is shadowed by another module";
  }
  // The list holds 54 names, and one pair shares a wrapper, which leaves 53 distinct pointers. A
  // second accidental sharing would lower the count; splitting the pair would raise it.
  EXPECT_EQ(wrappers.size(), 53u);
  EXPECT_EQ(rows[22].func, rows[23].func);  // ERFC and ERFC.PRECISE
  struct Count {
    const char* name;
    std::size_t min, max;
  };
  // A sample of argument limits: fixed counts, optional trailing arguments, and the two functions
  // with no upper limit.
  for (const auto& c : {Count{"BIN2DEC", 1, 1}, Count{"DEC2HEX", 1, 2}, Count{"COMPLEX", 2, 3},
                        Count{"IMSUM", 1, kUnbounded}, Count{"IMPRODUCT", 1, kUnbounded}, Count{"CONVERT", 3, 3},
                        Count{"ERF", 1, 2}, Count{"BESSELK", 2, 2}, Count{"DELTA", 1, 2}}) {
    const auto* r = lookup(c.name);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->min_args, c.min) << c.name;
    EXPECT_EQ(r->max_args, c.max) << c.name;
  }
}

TEST(EngineeringBase, FromBinaryOctalHex) {
  // Ten digits are read as two's complement, fewer as a positive number. Ten binary ones are 1023,
  // less 1024 gives -1, while nine ones stay 511. Ten hexadecimal digits wrap at 2^40 and ten
  // octal digits at 2^30. Conversions into a narrower radix also check the target's range: HEX2BIN
  // accepts 1FF (511) and FFFFFFFE00 (-512) but refuses 200 (512) and FFFFFFFDFF (-513).
  expect_exact({
      {"BIN2DEC", {T("1111111111")}, num(-1)},
      {"BIN2DEC", {T("111111111")}, num(511), "nine digits stay positive"},
      {"BIN2DEC", {T("1000000000")}, num(-512)},
      {"HEX2DEC", {T("FFFFFFFFFF")}, num(-1)},
      {"HEX2DEC", {T("ff")}, num(255)},
      {"HEX2DEC", {T("8000000000")}, num(-549755813888)},
      {"HEX2DEC", {T("7FFFFFFFFF")}, num(549755813887)},
      {"OCT2DEC", {T("7777777777")}, num(-1)},
      {"OCT2DEC", {T("4000000000")}, num(-536870912)},
      {"BIN2DEC", {T("")}, num(0)},
      {"BIN2DEC", {RefEmpty()}, num(0)},
      {"BIN2HEX", {T("")}, txt("0")},
      {"BIN2DEC", {T(" 101 ")}, num(5), "trimmed"},
      {"BIN2DEC", {T("-1")}, err(CE::Num)},
      {"BIN2DEC", {T("+1")}, err(CE::Num)},
      {"BIN2DEC", {T("-")}, err(CE::Num)},
      {"BIN2DEC", {N(-1)}, err(CE::Num)},
      {"BIN2DEC", {N(1.5)}, err(CE::Num)},
      {"BIN2DEC", {B(true)}, err(CE::Value)},
      {"BIN2DEC", {N(101)}, num(5), "a number is read through its text"},
      {"BIN2DEC", {N(1e10)}, err(CE::Num), "eleven characters"},
      {"BIN2DEC", {T("12")}, err(CE::Num)},
      {"BIN2DEC", {T("10000000000")}, err(CE::Num)},
      {"OCT2DEC", {T("8")}, err(CE::Num)},
      {"HEX2DEC", {T("G")}, err(CE::Num)},
      {"HEX2DEC", {T("1 2")}, err(CE::Num)},
      {"HEX2DEC", {E(CE::Ref)}, err(CE::Ref)},
      {"HEX2BIN", {T("1FF")}, txt("111111111")},
      {"HEX2BIN", {T("200")}, err(CE::Num)},
      {"HEX2BIN", {T("FFFFFFFE00")}, txt("1000000000")},
      {"HEX2BIN", {T("FFFFFFFDFF")}, err(CE::Num), "below the binary range"},
      {"BIN2OCT", {T("1111111111")}, txt("7777777777")},
      {"BIN2HEX", {T("1111111111")}, txt("FFFFFFFFFF")},
      {"OCT2HEX", {T("7777777777")}, txt("FFFFFFFFFF")},
      {"HEX2OCT", {T("FFE0000000")}, txt("4000000000")},
      {"HEX2OCT", {T("FFDFFFFFFF")}, err(CE::Num)},
      {"OCT2BIN", {T("17"), N(6)}, txt("001111")},
      {"BIN2HEX", {T("1"), E(CE::NA)}, err(CE::NA), "places read after the number"},
      {"BIN2HEX", {T("2"), E(CE::NA)}, err(CE::Num), "the number's failure comes first"},
  });
}

TEST(EngineeringBase, FromDecimalAndPlaces) {
  // Places pads a positive result with zeros and fails when the digits don't fit: 5 is 101, so 3
  // places work and 2 do not. It has to lie in 1 to 10 after truncation, hence 10.9 counts as 10.
  // A negative result has ten digits whatever the places, yet a bad places still fails. An omitted
  // argument means no padding, whereas a blank cell reads as 0 and is refused. The decimal itself
  // is truncated toward zero, so -2.9 becomes -2, or FFFFFFFFFE.
  expect_exact({
      {"DEC2BIN", {N(-1)}, txt("1111111111")},
      {"DEC2BIN", {N(-512)}, txt("1000000000")},
      {"DEC2BIN", {N(511)}, txt("111111111")},
      {"DEC2BIN", {N(512)}, err(CE::Num)},
      {"DEC2BIN", {N(-513)}, err(CE::Num)},
      {"DEC2BIN", {N(5), N(8)}, txt("00000101")},
      {"DEC2BIN", {N(5), N(2)}, err(CE::Num)},
      {"DEC2BIN", {N(5), N(3)}, txt("101")},
      {"DEC2BIN", {N(5), N(0)}, err(CE::Num)},
      {"DEC2BIN", {N(5), N(11)}, err(CE::Num)},
      {"DEC2BIN", {N(5), N(10.9)}, txt("0000000101")},
      {"DEC2BIN", {N(-1), N(0)}, err(CE::Num), "places out of range refused for negatives"},
      {"DEC2BIN", {N(-1), N(11)}, err(CE::Num), "places out of range refused for negatives"},
      {"DEC2BIN", {N(-1), N(10)}, txt("1111111111"), "a valid places keeps ten digits"},
      {"BIN2HEX", {T("1111111111"), N(0)}, err(CE::Num), "places checked for negatives"},
      {"DEC2HEX", {N(-1), N(12)}, err(CE::Num), "places checked for negatives"},
      {"DEC2BIN", {N(5), RefEmpty()}, err(CE::Num), "a blank cell is places 0"},
      {"DEC2BIN", {N(5), Omitted()}, txt("101")},
      {"DEC2BIN", {N(5), T("x")}, err(CE::Value)},
      {"DEC2HEX", {N(2.9)}, txt("2")},
      {"DEC2HEX", {N(-2.9)}, txt("FFFFFFFFFE")},
      {"DEC2HEX", {N(0)}, txt("0")},
      {"DEC2HEX", {N(255)}, txt("FF")},
      {"DEC2HEX", {N(549755813887)}, txt("7FFFFFFFFF")},
      {"DEC2HEX", {N(549755813888)}, err(CE::Num)},
      {"DEC2HEX", {N(-549755813888)}, txt("8000000000")},
      {"DEC2HEX", {N(1e16)}, err(CE::Num)},
      {"DEC2OCT", {N(-536870912)}, txt("4000000000")},
      {"DEC2OCT", {N(536870912)}, err(CE::Num)},
      {"DEC2OCT", {T("64")}, txt("100"), "numeric text"},
      {"DEC2OCT", {T("abc")}, err(CE::Value)},
      {"DEC2OCT", {B(true)}, err(CE::Value)},
      {"DEC2OCT", {RefEmpty()}, txt("0")},
      {"DEC2BIN",
       {A(1, 2, {num(1), num(2)})},
       arr(1, 2, {txt("1"), txt("10")}),
       "lifted over arrays"},
  });
}

TEST(EngineeringBase, RoutinesDirectly) {
  EXPECT_EQ(eng::to_radix(0, 2), "0");
  EXPECT_EQ(eng::to_radix(255, 16), "FF");
  EXPECT_EQ(eng::to_radix(8, 8), "10");
  // This is 2^40 - 1, the largest value that ten hexadecimal digits can show.
  EXPECT_EQ(eng::to_radix(1099511627775, 16), "FFFFFFFFFF");
  auto r = eng::format_base(-1, 8, true, 10);
  ASSERT_FALSE(util::failed(r));
  EXPECT_EQ(std::get<0>(r), txt("7777777777"));
  // NaN places must fail as well; it compares false with both ends of a range, so a check written
  // as two "outside" comparisons would let it through.
  EXPECT_TRUE(util::failed(eng::format_base(1, 2, true, std::nan(""))));
  EXPECT_TRUE(util::failed(eng::format_base(-1, 8, true, 99)));
}

// Every value of each radix's range survives decimal -> radix -> decimal, and
// radix -> other radix -> back, in both signs.
TEST(EngineeringBase, RoundTrips) {
  struct R {
    const char* to;
    const char* back;
    double lo, hi;
  };
  // Values sit on both sides of points where a digit is added, such as 7 and 8 or 15 and 16, and
  // at the upper end of each radix's range.
  const std::vector<double> probes = {0, 1, 2, 7, 8, 9, 15, 16, 255, 256, 511, 4095, 65535, 536870911,
                                      549755813887};
  for (const auto& rr : {R{"DEC2BIN", "BIN2DEC", -512, 511}, R{"DEC2OCT", "OCT2DEC", -536870912, 536870911},
                         R{"DEC2HEX", "HEX2DEC", -549755813888, 549755813887}}) {
    std::vector<double> xs;
    for (double p : probes) {
      if (p <= rr.hi) xs.push_back(p);
      // Mirrors p onto the negative side as -p - 1, which pairs the two ends of a two's complement
      // range: 0 gives -1 and 511 gives -512, the lowest binary value.
      if (-p - 1 >= rr.lo) xs.push_back(-p - 1);
    }
    for (double x : xs) {
      Value t = call_named(rr.to, {N(x)});
      ASSERT_TRUE(t.is_text()) << rr.to << " " << x << ": " << show(t);
      Value back = call_named(rr.back, {typed(t)});
      EXPECT_TRUE(back == num(x)) << rr.back << "(" << show(t) << ") = " << show(back) << ", want " << x;
    }
  }
  struct Pair {
    const char* there;
    const char* back;
    const char* text;
  };
  // The texts have to be in the form the functions print, uppercase and without leading zeros, and
  // lie in the narrower radix's range, or the way back could not reproduce them. Octal 777 is 511,
  // the largest binary value; 1010110011 is 691 - 1024 = -333.
  for (const auto& p : {Pair{"BIN2OCT", "OCT2BIN", "1000000000"}, Pair{"BIN2HEX", "HEX2BIN", "1010110011"},
                        Pair{"BIN2HEX", "HEX2BIN", "111111111"}, Pair{"OCT2HEX", "HEX2OCT", "4000000000"},
                        Pair{"OCT2HEX", "HEX2OCT", "3777777777"}, Pair{"HEX2OCT", "OCT2HEX", "1F"},
                        Pair{"OCT2BIN", "BIN2OCT", "777"}, Pair{"HEX2BIN", "BIN2HEX", "FFFFFFFE00"}}) {
    Value there = call_named(p.there, {T(p.text)});
    ASSERT_TRUE(there.is_text()) << p.there << " " << p.text << ": " << show(there);
    Value back = call_named(p.back, {typed(there)});
    EXPECT_TRUE(back == txt(p.text)) << p.back << "(" << show(there) << ") = " << show(back);
  }
}

}  // namespace
}  // namespace cellwright_functions::testing
