// Which watcher the server starts, from the two facts of the process and
// PowerPoint's process id.
#include "plv_pptx_mac_helper/boot/watcher.h"
#include "plv_pptx_mac_helper/connect_ai.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace watcher_test {

namespace boot = plv_pptx_mac_helper::boot;
using W = boot::Watcher;

// The order of the cases matters: a per-user installation outside the sandbox gives Update with or
// without a process id. Only when that fails does the id decide, so {true, true, 42} gives Exit
// and {true, true, nullopt} gives None.
TEST(Watcher, UpdateExitOrNone) {
  struct Case {
    bool per_user, sandboxed;
    std::optional<std::int32_t> pid;
    W want;
  } cases[] = {
      {true, false, 42, W::Update},        {true, false, std::nullopt, W::Update},
      {true, true, 42, W::Exit},           {false, false, 42, W::Exit},
      {false, true, 42, W::Exit},          {false, false, std::nullopt, W::None},
      {true, true, std::nullopt, W::None},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(boot::watcher(boot::Facts{c.per_user, c.sandboxed}, c.pid), c.want)
        << c.per_user << c.sandboxed << c.pid.has_value();
  }
}

TEST(Watcher, TheSandboxIsToldByTheEnvironment) {
  // The value is copied because a later setenv or unsetenv may invalidate the pointer getenv
  // returned. After that, `before` is only tested for null.
  const char* before = std::getenv("APP_SANDBOX_CONTAINER_ID");
  const std::string kept = before ? before : "";
  ::unsetenv("APP_SANDBOX_CONTAINER_ID");
  EXPECT_FALSE(plv_pptx_mac_helper::connect_ai::sandboxed());
  EXPECT_FALSE(boot::facts().sandboxed);
  ::setenv("APP_SANDBOX_CONTAINER_ID", "com.microsoft.Powerpoint", 1);
  EXPECT_TRUE(plv_pptx_mac_helper::connect_ai::sandboxed());
  EXPECT_TRUE(boot::facts().sandboxed);
  // No installation layout in this build: never the per-user installation.
  EXPECT_FALSE(boot::facts().per_user);
  // A variable that was set but empty is set back to empty, and one that was absent is removed
  // again.
  if (before) {
    ::setenv("APP_SANDBOX_CONTAINER_ID", kept.c_str(), 1);
  } else {
    ::unsetenv("APP_SANDBOX_CONTAINER_ID");
  }
}

}  // namespace watcher_test
