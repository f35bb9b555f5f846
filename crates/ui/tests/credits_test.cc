// The About dialog's credits: number texts, names, the order and the panels.

#include <gtest/gtest.h>

#include "cellwright_ui/credits.h"
#include "headless.h"

namespace cellwright_ui {
namespace {

using credits::Contributor;
using credits::NameMode;

// Sets just the handle, the commit count and the two times, so the remaining counts keep their
// defaults. An empty `first` gives a contributor without a first commit, which the sorting test
// needs.
Contributor person(std::string handle, std::uint64_t commits,
                   std::string first = "2026-01-02T03:04:05Z") {
  Contributor c;
  c.handle = std::move(handle);
  c.commits = commits;
  c.first_commit = std::move(first);
  c.last_commit = "2026-06-01T00:00:00Z";
  return c;
}

std::vector<std::string> handles(const std::vector<Contributor>& list) {
  std::vector<std::string> out;
  for (const auto& c : list) out.push_back(c.handle);
  return out;
}

TEST(Credits, GroupedAndSignedNumbers) {
  // The cases sit on the edges of grouping: 999 has no comma, 1000 gets its first one, and the
  // last number is 2^64 - 1, the largest the unsigned type holds.
  const std::pair<std::uint64_t, const char*> groups[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {1234567, "1,234,567"},
      {18446744073709551615u, "18,446,744,073,709,551,615"}};
  for (auto [n, text] : groups) EXPECT_EQ(credits::group(n), text);
  EXPECT_EQ(credits::signed_text(-1234), "\u22121,234");
  EXPECT_EQ(credits::signed_text(0), "+0");
  EXPECT_EQ(credits::signed_text(1000), "+1,000");
  // The cast comes before the minus sign. Negating the unsigned number itself would wrap round to
  // 1, and the true result is too small for a signed 64-bit integer.
  EXPECT_EQ(credits::signed_text(-static_cast<__int128>(18446744073709551615u)),
            "\u221218,446,744,073,709,551,615");
}

TEST(Credits, NamesAndSummary) {
  Contributor c = person("ada", 3);
  EXPECT_EQ(c.name(NameMode::Username), "@ada");
  EXPECT_EQ(c.name(NameMode::DisplayName), "@ada");  // no display name
  c.display_name = "Ada L.";
  c.real_name = "Ada Lovelace";
  EXPECT_EQ(c.name(NameMode::DisplayName), "Ada L.");
  EXPECT_EQ(c.name(NameMode::RealName), "Ada Lovelace");
  c.prs = 2;
  // The delta in the summary is 1000 - 2234 = -1,234. Line counts are grouped with commas, while
  // the 1500 added binary assets appear as plain digits.
  c.lines_added = 1000;
  c.lines_deleted = 2234;
  c.bin_added = 1500;
  // An empty time is written as an em dash, so the range in the expected summary ends in one.
  c.last_commit.clear();
  EXPECT_EQ(c.summary(),
            "@ada: 2 PRs, 3 commits, +1,000 / \u22122,234 lines (\u0394 \u22121,234), +1500 / "
            "\u22120 binary assets, "
            "2026-01-02T03:04:05Z \u2013 \u2014");
}

TEST(Credits, SortingByCountsNamesAndTimes) {
  // "zed" stands before "amy" with the same 5 commits, so a sort that merely kept the input order
  // for ties would fail the expectations below.
  const std::vector<Contributor> list = {person("zed", 5), person("Bob", 9), person("amy", 5),
                                         person("new", 1, ""),
                                         person("old", 2, "2025-12-31T23:59:59Z")};
  // Commits, largest first when chosen; equal counts stay in name order either way.
  EXPECT_FALSE(credits::ascending_first(2));
  EXPECT_EQ(handles(credits::sorted(list, NameMode::Username, 2, false)),
            (std::vector<std::string>{"Bob", "amy", "zed", "old", "new"}));
  EXPECT_EQ(handles(credits::sorted(list, NameMode::Username, 2, true)),
            (std::vector<std::string>{"new", "old", "amy", "zed", "Bob"}));
  // Names ignore case and the leading "@".
  EXPECT_EQ(handles(credits::sorted(list, NameMode::Username, 0, true)),
            (std::vector<std::string>{"amy", "Bob", "new", "old", "zed"}));
  // A missing first commit sorts last when ascending.
  EXPECT_TRUE(credits::ascending_first(8));
  // Three of the five share the default first commit, so just the two ends of the list are checked
  // here.
  const auto by_first = handles(credits::sorted(list, NameMode::Username, 8, true));
  EXPECT_EQ(by_first.front(), "old");
  EXPECT_EQ(by_first.back(), "new");
  // The line delta compares signed.
  Contributor minus = person("minus", 1), plus = person("plus", 1);
  // The deltas are 0 - 10 = -10 and 1 - 0 = 1. Compared by size alone, 10 would come after 1 and
  // the result would be positive.
  minus.lines_deleted = 10;
  plus.lines_added = 1;
  EXPECT_LT(credits::compare(minus, plus, NameMode::Username, 5), 0);
}

TEST(Credits, EmptyTablesShowTheHeadingAndTheMessage) {
  testing::Headless h;
  EXPECT_TRUE(credits::built_in().contributors.empty());
  for (int i = 0; i < 3; ++i) {
    h.ctx.begin_frame({800, 600}, {});
    h.ctx.central_panel(tk::PanelFrame::none(tk::Color::rgb(255, 255, 255)), [](tk::Ui& ui) {
      credits::contributors_ui(ui);
      credits::models_ui(ui);
    });
    h.ctx.end_frame();
  }
  EXPECT_TRUE(h.text_rect("0 contributors \u00b7 0 commits"));
  EXPECT_TRUE(h.text_rect("No contributor data was built into this copy."));
  EXPECT_TRUE(h.text_rect("% of all commits"));
}

TEST(Credits, PanelSortsFlipsAndShowsTheTable) {
  testing::Headless h;
  credits::Data data;
  data.contributors = {person("zed", 5), person("bob", 9)};
  data.total_commits = 14;
  // The second row's 28 commits exceed the total of 14, so 28 becomes the whole that both
  // percentages are taken from.
  data.models = {{"Lab", "Writer", "2", 7, 100, 5}, {"Lab", "Big", "", 28, 1, 1}};
  auto frame = [&](std::vector<tk::Event> events = {}) {
    h.ctx.begin_frame({900, 600}, std::move(events));
    h.ctx.central_panel(tk::PanelFrame::none(tk::Color::rgb(255, 255, 255)), [&](tk::Ui& ui) {
      credits::contributors_ui(ui, data);
      credits::models_ui(ui, data);
    });
    h.ctx.end_frame();
    h.clock += 16;
  };
  // The events go into the first frame alone; the four empty frames after it let their effect be
  // laid out and drawn before a text is looked up.
  auto settle = [&](std::vector<tk::Event> events = {}) {
    frame(std::move(events));
    for (int i = 0; i < 4; ++i) frame();
  };
  // The assertion leaves this lambda, not the test, so a missing text is reported and the
  // following steps still run.
  auto click = [&](std::string_view text) {
    auto r = h.text_rect(text);
    ASSERT_TRUE(r) << text;
    settle(tk::click_at(r->center()));
  };
  settle();
  EXPECT_TRUE(h.text_rect("2 contributors \u00b7 14 commits"));
  // The larger of the total and the largest model row is the whole: 7 of 28 and 28 of 28.
  EXPECT_TRUE(h.text_rect("25%"));
  EXPECT_TRUE(h.text_rect("100%"));
  EXPECT_TRUE(h.text_rect("+100 / \u22125"));
  click("Table");
  EXPECT_TRUE(h.text_rect("First \u25b2"));
  click("Commits");
  // The panel keeps its sort state in the context under this name. Key 2 is the commit column, as
  // in the sorting test, and it starts descending because `ascending_first(2)` is false.
  auto* view = h.ctx.get<credits::View>("credits_view");
  ASSERT_TRUE(view);
  EXPECT_EQ(view->key, 2);
  EXPECT_FALSE(view->ascending);
  EXPECT_TRUE(h.text_rect("Commits \u25bc"));
  // The rectangles have to be looked up again after the flip, since these hold the positions of
  // the frame just drawn. A smaller `top` is higher on the screen: 9 commits above 5.
  auto bob = h.text_rect("@bob"), zed = h.text_rect("@zed");
  ASSERT_TRUE(bob && zed);
  EXPECT_LT(bob->top, zed->top);
  // The heading now includes its arrow, so the click must name the new text. A second click on the
  // same column reverses the direction.
  click("Commits \u25bc");
  EXPECT_TRUE(h.ctx.get<credits::View>("credits_view")->ascending);
  bob = h.text_rect("@bob"), zed = h.text_rect("@zed");
  EXPECT_GT(bob->top, zed->top);
  // A name is a link to the profile page.
  click("@zed");
  EXPECT_EQ(h.ctx.take_opened_urls(), std::vector<std::string>{"https://github.com/zed"});
}

}  // namespace
}  // namespace cellwright_ui
