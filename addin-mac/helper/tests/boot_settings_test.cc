// The helper's organisation boot settings: the insert tip, the hour of
// freshness, one fetch at a time, the per-user copy, and the new chart that
// takes the organisation's default set and palette.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "addin-mac/helper/tests/fake_account.h"
#include "addin-mac/helper/tests/signed_in.h"
#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/auth.h"
#include "plv_pptx_mac_helper/boot/settings.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/picker.h"
#include "plv_pptx_mac_helper/protocol.h"

namespace boot_settings_test {

namespace h = plv_pptx_mac_helper;
namespace ha = plv_pptx_mac_helper::auth;
namespace ua = plv_pptx_ui::auth;
namespace fs = std::filesystem;
using plv_json::Value;

Value js(std::string_view text) { return plv_json::must_parse(text); }

template <class F>
bool eventually(F&& done, int ms = 15000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

const char* kBoot = R"({"organizationSettings":{"colorScheme":["#AA0000","#00BB00"]},
  "chartDefaultSets":[{"id":"s1","name":"Brand\tsheet\nA","style":{"palette":["#123456"]}},{"id":"s2","name":"Second"}]})";

// Signed in as the stand-in's user, on a clock of the test's own.
struct SignedIn : fake_account::SignedInWorld {
  std::uint64_t now = 1'800'000'000;
  SignedIn() : SignedInWorld("plv-bootset-", kBoot) {
    h::boot::set_clock([this] { return now; });
  }
  ~SignedIn() {
    eventually([] { return !h::boot::fetching(); });
    h::boot::set_clock(nullptr);
  }
  std::size_t fetches() const { return service.count("GET", "/api/user/boot-settings"); }
};

TEST(BootTip, InsertTips) {
  const Value boot = js(kBoot);
  const Value empty = js(R"({"chartDefaultSets":[]})");
  struct Case {
    const Value* settings;
    std::optional<std::string> remembered;
    std::string tip;
  } cases[] = {
      {&boot, std::nullopt,
       "Insert a Plotvane chart on this slide with your chart defaults \"Brand sheet A\"."},
      {&boot, "s2", "Insert a Plotvane chart on this slide with your chart defaults \"Second\"."},
      {&boot, "gone",
       "Insert a Plotvane chart on this slide with your chart defaults \"Brand sheet A\"."},
      {&boot, "none", "Insert a Plotvane chart on this slide as a plain chart."},
      {nullptr, "none", "Insert a Plotvane chart on this slide as a plain chart."},
      {&empty, std::nullopt, "Insert a Plotvane chart on this slide."},
      {nullptr, std::nullopt, "Insert a Plotvane chart on this slide."},
  };
  for (const auto& c : cases) EXPECT_EQ(h::boot::insert_tip(c.settings, c.remembered), c.tip);
}

TEST(BootRefreshOnLoopback, FreshForAnHourOneFetchAtATime) {
  PLV_SKIP_WITHOUT_LOOPBACK_SERVICE();
  SignedIn s;
  // The first read has no copy: it answers none and starts the fetch.
  EXPECT_FALSE(h::boot::settings());
  // The copy is kept just before the fetch counts as finished.
  ASSERT_TRUE(eventually([&] { return h::boot::settings().has_value() && !h::boot::fetching(); }));
  EXPECT_EQ(s.fetches(), 1u);
  const auto cache =
      s.root / "state" / plv_pptx_ui::boot_settings::cache_file_name("ann@example.com");
  ASSERT_TRUE(fs::exists(cache));
  EXPECT_EQ(fs::status(cache).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  s.now += 3599;
  h::boot::refresh(false);
  EXPECT_FALSE(h::boot::fetching());
  EXPECT_EQ(s.fetches(), 1u);
  s.now += 1;
  h::boot::refresh(false);
  ASSERT_TRUE(eventually([&] { return s.fetches() == 2 && !h::boot::fetching(); }));

  // Two forced refreshes while one fetch runs start only that one.
  s.service.script_delay("GET /api/user/boot-settings", 400);
  h::boot::refresh(true);
  h::boot::refresh(true);
  ASSERT_TRUE(eventually([] { return !h::boot::fetching(); }));
  EXPECT_EQ(s.fetches(), 3u);

  // A failed fetch keeps the copy; a 401 ends the session and forgets it.
  s.service.script("GET /api/user/boot-settings", {500, "{}"});
  h::boot::refresh(true);
  ASSERT_TRUE(eventually([] { return !h::boot::fetching(); }));
  EXPECT_NE(s.err.str().find("boot settings: kept the cached copy (boot settings: HTTP 500)"),
            std::string::npos);
  EXPECT_TRUE(h::boot::settings());
  s.service.script("GET /api/user/boot-settings", {401, ""});
  h::boot::refresh(true);
  ASSERT_TRUE(eventually([] { return std::holds_alternative<ua::SignedOut>(ha::phase()); }));
  EXPECT_EQ(ha::error(), "Your session ended. Sign in again.");
  EXPECT_FALSE(fs::exists(cache));
}

TEST(BootNewChart, DefaultsSetsAndPlain) {
  SignedIn s;
  h::boot::store("ann@example.com", js(kBoot), s.now);
  h::boot::store("someone@else", js("{}"), s.now);  // not the signed-in user: dropped
  ASSERT_TRUE(h::boot::cached("ann@example.com"));
  const Value base = plv_pptx_engine::document::default_document();
  auto first = h::boot::chart_defaults(base, h::picker::Default{});
  ASSERT_TRUE(first);
  EXPECT_NE(plv_json::dump((*first)["legend"]).find("#123456"), std::string::npos)
      << plv_json::dump((*first)["legend"]);
  auto second = h::boot::chart_defaults(base, h::picker::Set{"s2"});
  ASSERT_TRUE(second);
  EXPECT_NE(plv_json::dump((*second)["legend"]).find("#AA0000"), std::string::npos);
  EXPECT_FALSE(h::boot::chart_defaults(base, h::picker::Document{base}));
  EXPECT_NE(s.err.str().find("new: chart defaults applied in "), std::string::npos);

  // No palette colour and the plain choice: nothing to apply.
  h::boot::store(
      "ann@example.com",
      js(R"({"organizationSettings":{"colorScheme":["",""]},"chartDefaultSets":[{"id":"x","style":{}}]})"),
      s.now);
  EXPECT_FALSE(h::boot::chart_defaults(base, h::picker::Plain{}));

  // The ribbon's insert takes the organisation's default set: the "new"
  // request runs the defaults the picker left, or the remembered set's.
  h::boot::store("ann@example.com", js(kBoot), s.now);
  h::protocol::Helper helper(
      h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
      [] { return std::string("new-1"); });
  h::picker::remember(std::nullopt);
  auto answer = helper.handle("new\t960\t540\t");
  ASSERT_TRUE(std::holds_alternative<std::string>(answer));
  ASSERT_TRUE(helper.held("new-1"));
  EXPECT_NE(plv_json::dump(helper.held("new-1")->document["legend"]).find("#123456"),
            std::string::npos);
  auto au = helper.handle("au");
  ASSERT_TRUE(std::holds_alternative<std::string>(au));
  EXPECT_EQ(std::get<std::string>(au),
            "U\t1\t" + std::to_string(ha::revision()) +
                "\t\tInsert a Plotvane chart on this slide with your chart defaults \"Brand "
                "sheet A\".\n");
  EXPECT_EQ(std::get<h::protocol::Error>(helper.handle("new\t960\t540\tnoSuchKind")).message,
            "no chart type noSuchKind");
}

}  // namespace boot_settings_test
