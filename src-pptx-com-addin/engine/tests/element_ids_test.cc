#include <cstddef>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "element_ids.h"

namespace plv_pptx_engine {
namespace {

// Each id reads as the chain of std::to_string pieces it stands in for, at
// every count of digits a size can have.
TEST(ElementIds, IdsReadAsTheirPiecesJoined) {
  const std::size_t numbers[] = {0,
                                 7,
                                 9,
                                 10,
                                 99,
                                 100,
                                 12345,
                                 4294967295u,
                                 4294967296u,
                                 999999999999999999u,
                                 std::numeric_limits<std::size_t>::max()};
  for (const std::size_t n : numbers) {
    for (const std::size_t m : {std::size_t{0}, std::size_t{3}, n}) {
      SCOPED_TRACE(std::to_string(n) + " " + std::to_string(m));
      EXPECT_EQ(id_of("totalLabel-", n), "totalLabel-" + std::to_string(n));
      EXPECT_EQ(id_of("seg:", n, ":total"), "seg:" + std::to_string(n) + ":total");
      EXPECT_EQ(id_of("seg:", n, ":", m), "seg:" + std::to_string(n) + ":" + std::to_string(m));
      EXPECT_EQ(id_of("", n, "", m), std::to_string(n) + std::to_string(m));
      EXPECT_EQ(Decimal(n).view(), std::to_string(n));
    }
  }
}

}  // namespace
}  // namespace plv_pptx_engine
