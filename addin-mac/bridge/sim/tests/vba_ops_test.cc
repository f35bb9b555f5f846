// The bridge's own list of what the VBA may run agrees with what the helper
// relays and refuses: a name missing on either side would refuse a working
// tool or let a refused member through.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "plv_pptx_mac_helper/ops.h"
#include "plvmac/vba_ops.h"

namespace vba_ops_test {

namespace ops = plv_pptx_mac_helper::ops;
namespace vba_ops = plvmac::vba_ops;

TEST(VbaOps, TheBridgeRunsWhatTheHelperRelaysAndRefusesWhatItRefuses) {
  std::set<std::string_view> relayed(vba_ops::kRelayed.begin(), vba_ops::kRelayed.end());
  EXPECT_EQ(relayed.size(), vba_ops::kRelayed.size());
  for (auto name : vba_ops::kRelayed) EXPECT_TRUE(ops::relayed(name)) << name;
  // The helper's own frames are not operations a client can name.
  for (auto name : vba_ops::kOwnFrames) EXPECT_FALSE(ops::relayed(name)) << name;
  for (auto name : {"CreateChart", "Ping", "ApplyCopies", "getselection"})
    EXPECT_FALSE(ops::relayed(name)) << name;

  std::set<std::string_view> refused(vba_ops::kRefusedMembers.begin(),
                                     vba_ops::kRefusedMembers.end());
  EXPECT_EQ(refused.size(), vba_ops::kRefusedMembers.size());
  for (auto name : vba_ops::kRefusedMembers) EXPECT_TRUE(ops::refused_member(name)) << name;
  for (auto name : {"Slides", "Shapes", "Rotation", "ActivePresentation"})
    EXPECT_FALSE(ops::refused_member(name));
}

}  // namespace vba_ops_test
