#include <gtest/gtest.h>

#include <set>

#include "cellwright_engine/session.h"
#include "cmd/table.h"

namespace table_test {

using namespace cellwright_engine;

TEST(CommandTable, HasEveryRowOnceInModuleOrder) {
  const auto& rows = cmd::specs();
  ASSERT_EQ(rows.size(), 341u);
  std::set<std::string_view> ids;
  for (const auto& r : rows) EXPECT_TRUE(ids.insert(r.id).second) << r.id;
  EXPECT_EQ(rows.front().id, "file.new");
  EXPECT_EQ(rows.back().id, "pageLayout.pageSetup");
}

}  // namespace table_test
