// Numbers copied from the recent texts must read as their writer writes
// them, whatever came before: other numbers in the same slot, the same
// number in another form, zeros of both signs, texts too long to keep.
#include "plv_base/recent_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "plv_base/number_text.h"

namespace {

using plv_base::RecentNumbers;

TEST(RecentNumbers, EveryNumberReadsAsItsWriterWritesIt) {
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                0.1,
                                10.5,
                                16.675829999999994,
                                1e300,
                                -2.2250738585072014e-308,
                                std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity()};
  // Hundreds of distinct numbers, each several times in a row and again
  // later: far more than there are slots, so slots are taken over.
  for (int i = 0; i < 500; ++i) values.push_back(static_cast<double>((i * 7919) % 1009) / 16 - 20);
  std::vector<double> order;
  for (std::size_t i = 0; i < values.size(); ++i) {
    order.push_back(values[i]);
    order.push_back(values[i]);
    order.push_back(values[(i * 31) % values.size()]);
  }
  RecentNumbers recent;
  for (const double v : order) {
    // Two forms of one number: printf's three and four places, and the
    // scene's shortest text.
    for (const int places : {3, 4}) {
      char got[plv_base::number_text::kPlacesRoom];
      char* end = recent.put(got, v, static_cast<unsigned>(places), [&](char* at, double x) {
        return plv_base::number_text::write_places(at, x, places);
      });
      char want[400];
      std::snprintf(want, sizeof want, "%.*f", places, v);
      EXPECT_EQ(std::string(got, end), want) << v << " at " << places;
    }
    char got[plv_base::number_text::kSceneRoom];
    char* end = recent.put(
        got, v, 9, [](char* at, double x) { return plv_base::number_text::write_scene(at, x); });
    EXPECT_EQ(std::string(got, end), plv_base::number_text::scene(v)) << v;
  }
}

TEST(RecentNumbers, ANumberWrittenAgainSoonIsCopied) {
  RecentNumbers recent;
  int calls = 0;
  auto places = [&calls](int n) {
    return [&calls, n](char* at, double x) {
      ++calls;
      return plv_base::number_text::write_places(at, x, n);
    };
  };
  char buf[plv_base::number_text::kPlacesRoom];
  recent.put(buf, 12.5, 3, places(3));
  recent.put(buf, 12.5, 3, places(3));
  EXPECT_EQ(calls, 1);
  // The same bits in another form are that form's text, written anew.
  EXPECT_EQ(std::string(buf, recent.put(buf, 12.5, 4, places(4))), "12.5000");
  EXPECT_EQ(calls, 2);
  // A text longer than the room kept is written each time.
  recent.put(buf, 1e30, 3, places(3));
  recent.put(buf, 1e30, 3, places(3));
  EXPECT_EQ(calls, 4);
}

}  // namespace
