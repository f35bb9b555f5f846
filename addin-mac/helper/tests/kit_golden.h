// The kit's checked-in goldens: op lines of a drawn surface held to a file
// under tests/data/kit, or written afresh with PLV_UPDATE_GOLDENS=1 after a
// deliberate change.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace kit_golden {

inline void check(const std::string& name, const std::string& got) {
  const std::string path = std::string(plv_test_data_dir) + "/kit/" + name + ".txt";
  if (std::getenv("PLV_UPDATE_GOLDENS")) {
    std::ofstream(path, std::ios::binary) << got;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "no golden " << path;
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(got, want.str()) << name;
}

}  // namespace kit_golden
