/*
 * Checks how environment variables become layout switches: first the parsing of a single variable
 * by env(), then the caching of the two arrow switches. The second test leaves its variables
 * changed, which later code in the process sees through env() but not through the cached switches.
 */
#include "plv_pptx_engine/flags/flags.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace plv_pptx_engine::flags {
namespace layout_flags_test {

// A name of its own keeps the parsing test away from the variables behind the real switches.
constexpr const char* kProbe = "PLOTVANE_TEST_FLAG_PROBE";

TEST(LayoutFlagsEnv, AcceptsOnlyOneAndTrueInAnyCase) {
  struct Case {
    const char* value;
    bool on;
  };
  // Surrounding blanks are not trimmed, and bytes outside ASCII read as off.
  const Case cases[] = {
      {"1", true},      {"true", true},   {"TRUE", true},  {"True", true},  {"tRuE", true},
      {"yes", false},   {"on", false},    {"2", false},    {"01", false},   {" 1", false},
      {"true ", false}, {" true", false}, {"", false},     {"truee", false}, {"0", false},
      {"\xff\xfe", false},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(setenv(kProbe, c.value, 1), 0);
    EXPECT_EQ(env(kProbe), c.on) << '"' << c.value << '"';
  }
  unsetenv(kProbe);
  EXPECT_FALSE(env(kProbe));
}

TEST(LayoutFlagsSwitches, ReadOncePerProcess) {
  // These reads must come before the setenv calls, because the first query fixes the value.
  const bool lanes = arrow_lanes::enabled();
  const bool geometry = arrow_geometry::enabled();
  // Flip both variables after the first query: the process values stay.
  setenv(std::string(arrow_lanes::kVariable).c_str(), lanes ? "0" : "1", 1);
  setenv(std::string(arrow_geometry::kVariable).c_str(), geometry ? "0" : "true", 1);
  EXPECT_EQ(arrow_lanes::enabled(), lanes);
  EXPECT_EQ(arrow_geometry::enabled(), geometry);
  EXPECT_EQ(Switches::process(), (Switches{lanes, geometry}));
  // The variables themselves did change; only the cached switches ignore it.
  EXPECT_EQ(env(arrow_lanes::kVariable), !lanes);
  EXPECT_EQ(env(arrow_geometry::kVariable), !geometry);
}

}  // namespace layout_flags_test
}  // namespace plv_pptx_engine::flags
