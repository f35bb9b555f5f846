/*
 * Checks the exact decimal printing in three ways: expand against known expansions, fixed against
 * a table of precomputed texts under the three tie rules, and fixed again on hand-picked carries
 * and padding.
 */
#include "plv_js_number/exact.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace exact_test {

using namespace plv_js_number::exact;

TEST(Exact, Expansion) {
  const Expansion tenth = expand(0.1);
  EXPECT_EQ(tenth.digits, "1000000000000000055511151231257827021181583404541015625");
  // All 55 digits lie after the point; the zero before it is not stored.
  EXPECT_EQ(tenth.fraction, 55u);
  EXPECT_EQ(expand(0.0).digits, "0");
  EXPECT_EQ(expand(-2.5).digits, "25");
  // 10^22 is exact as a double and has no fraction, so this takes the branch that multiplies by
  // powers of two.
  EXPECT_EQ(expand(1e22).digits, "10000000000000000000000");
  EXPECT_EQ(expand(1e22).fraction, 0u);
  const Expansion tiny = expand(std::numeric_limits<double>::denorm_min());
  // The value is 2^-1074. With 1074 places but 751 digits, 323 zeros after the point are only
  // implied.
  EXPECT_EQ(tiny.fraction, 1074u);
  EXPECT_EQ(tiny.digits.size(), 751u);  // 5^1074 has 751 digits
}

// Each line: the double's bits, a digit count and the texts under round half
// up, half even and half down, from Python's exact decimal arithmetic
// (tests/data/make_ties.py): exact ties, their neighbouring doubles and
// random doubles.
TEST(Exact, TiesAgreeWithDecimalArithmetic) {
  std::ifstream in{std::string(PLV_TEST_DATA_DIR) + "/ties.txt"};
  ASSERT_TRUE(in) << "tests/data/ties.txt";
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string hex, up, even, down;
    std::uint32_t places = 0;
    fields >> hex >> places >> up >> even >> down;
    // Reading the bits as hex avoids a decimal parse, whose rounding could move a tie to its
    // neighbour.
    const double x = std::bit_cast<double>(std::stoull(hex, nullptr, 16));
    EXPECT_EQ(fixed(x, places, Tie::Up), up) << hex << " " << places;
    EXPECT_EQ(fixed(x, places, Tie::Even), even) << hex << " " << places;
    EXPECT_EQ(fixed(x, places, Tie::Down), down) << hex << " " << places;
    ++checked;
  }
  // Without this, an empty or cut-off table would pass with nothing checked.
  EXPECT_GT(checked, 300);
}

// Covers a carry that adds a digit (9.5 to 10), a true tie that carries inside the fraction
// (999.9375 to 999.938), a dropped sign (-1.5 to 2) and zeros added to a whole number (3 to 3.00).
TEST(Exact, CarriesAndPadding) {
  struct Case {
    double x;
    std::uint32_t places;
    Tie tie;
    std::string text;
  };
  const Case cases[] = {
      {9.5, 0, Tie::Up, "10"},           {9.5, 0, Tie::Down, "9"},
      {9.5, 0, Tie::Even, "10"},         {8.5, 0, Tie::Even, "8"},
      {0.5, 0, Tie::Even, "0"},          {99.995, 2, Tie::Up, "100.00"},  // above its tie
      {999.9375, 3, Tie::Up, "999.938"}, {0.0, 3, Tie::Up, "0.000"},
      {-1.5, 0, Tie::Up, "2"},           {3, 2, Tie::Down, "3.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(fixed(c.x, c.places, c.tie), c.text) << c.x;
}

}  // namespace exact_test
