// Shared pieces of the financial function tests: date serials and approximate
// expectations with a tolerance sized to the reference value's digits.
#pragma once

#include "cellwright_core/date.h"
#include "math_test_util.h"

namespace cellwright_functions::testing {

inline double serial(int y, int m, int d) {
  return *cellwright_core::date::serial_from_ymd(cellwright_core::date::DateSystem::D1900, y, m, d);
}
inline Arg D(int y, int m, int d) { return N(serial(y, m, d)); }

struct NearCase {
  std::string fn;
  std::vector<Arg> args;
  double want;
  double abs_tol;
  std::string note = {};
};

inline void expect_near(const std::vector<NearCase>& cases) {
  for (const auto& c : cases) {
    RandCtx ctx;
    Value got = call_ctx(ctx, c.fn, c.args);
    ASSERT_TRUE(got.is_number()) << c.fn << " " << c.note << ": got " << show(got);
    EXPECT_NEAR(got.as_number(), c.want, c.abs_tol) << c.fn << " " << c.note;
  }
}

inline Value column(std::vector<double> xs) { return nums(xs.size(), 1, std::move(xs)); }

}  // namespace cellwright_functions::testing
