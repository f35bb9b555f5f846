// Boot settings' cache records and lookups, chart templates' fetch, list and
// brand, and the chart-default sets as the pickers list them.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include "plv_json/json.h"
#include "plv_pptx_ui/boot_settings.h"
#include "plv_pptx_ui/picker.h"
#include "plv_pptx_ui/templates.h"

namespace boot_templates_test {

namespace bs = plv_pptx_ui::boot_settings;
namespace tp = plv_pptx_ui::templates;
namespace pk = plv_pptx_ui::picker;
namespace ua = plv_pptx_ui::auth;
using plv_json::Value;

Value js(std::string_view text) { return plv_json::must_parse(text); }

// Answers by path.
struct PathHost : ua::Host {
  // Keyed by the path that follows base_url, query included if there is one. Tests overwrite
  // entries between fetches to change one reply and keep the others.
  std::map<std::string, ua::Sent> answers;
  std::vector<std::string> asked;
  std::string base_url() const override { return "https://svc.example"; }
  std::string brand() const override { return "plotvane"; }
  ua::Sent send(std::string_view, std::string_view url, const ua::Headers& headers,
                const std::optional<std::string>&) override {
    asked.emplace_back(url);
    // Runs on every request, so a fetch fails its test unless the bearer header made from the
    // token "T" comes last in the list.
    EXPECT_EQ(headers.back(), (ua::Header{"Authorization", "Bearer T"}));
    // The base URL is cut off by its length alone. A path without an entry gets a 404, which lets
    // a test leave out endpoints.
    auto it = answers.find(std::string(url.substr(base_url().size())));
    if (it == answers.end()) return ua::Reply{"", 404};
    return it->second;
  }
  std::vector<std::uint8_t> random(std::size_t n) override { return std::vector<std::uint8_t>(n); }
};

TEST(BootCache, FileNamesAndRecords) {
  // Surrounding blanks, the newline and letter case must not matter, or one user would get several
  // cache files.
  EXPECT_EQ(bs::cache_file_name("  Ann@Example.COM \n"), bs::cache_file_name("ann@example.com"));
  // The two byte pairs are UTF-8 for É and é, so case folding has to reach beyond ASCII.
  EXPECT_EQ(bs::cache_file_name("\xC3\x89va@x"), bs::cache_file_name("\xC3\xA9va@x"));
  const std::string name = bs::cache_file_name("ann@example.com");
  // The name has a fixed length whatever the address: 14 characters of prefix, 16 in the middle
  // and 5 for ".json", 35 in all.
  EXPECT_EQ(name.size(), std::string("boot-settings-").size() + 16 + 5);
  EXPECT_EQ(name.rfind("boot-settings-", 0), 0u);
  EXPECT_EQ(name.substr(name.size() - 5), ".json");

  bs::Cached c{js(R"({"a":[1,2]})"), 1700000000};
  EXPECT_EQ(c.to_json(), R"({"fetchedAt":1700000000,"settings":{"a":[1,2]}})");
  auto back = bs::Cached::from_json(c.to_json());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->fetched_at, 1700000000u);
  // fetchedAt must be written as a plain non-negative integer: 1.0 and 1e3 are refused although
  // their values are whole. Settings must be an object, and a missing time, cut-off text or a
  // top-level array gives no record.
  for (const char* bad : {R"({"fetchedAt":-1,"settings":{}})", R"({"fetchedAt":1.0,"settings":{}})",
                          R"({"fetchedAt":1e3,"settings":{}})", R"({"fetchedAt":1,"settings":[]})",
                          R"({"settings":{}})", "{", "[]"}) {
    EXPECT_FALSE(bs::Cached::from_json(bad)) << bad;
  }

  // The process id keeps runs side by side apart. The two levels below it do not exist yet, so
  // save has to create the parents too.
  const auto folder = std::filesystem::temp_directory_path() /
                      ("plv-boot-" + std::to_string(::getpid())) / "a" / "b";
  EXPECT_EQ(plv_base::error_of(bs::save(folder, "ann@example.com", c)), std::nullopt);
  // Saving again over an existing record must also succeed, and the count of one entry further
  // down shows that it replaces the file and leaves no temporary one beside it.
  EXPECT_EQ(plv_base::error_of(bs::save(folder, "ann@example.com", c)), std::nullopt);
  // Load normalises the address as save does, so other capitals and a trailing blank still find
  // the record.
  auto loaded = bs::load(folder, "ANN@example.com ");
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(plv_json::equal(loaded->settings, c.settings));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
  // The mask drops bits outside the owner, group and other permissions. What remains must be read
  // and write for the owner alone, since the record holds a user's settings.
  EXPECT_EQ(std::filesystem::status(folder / name).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  bs::remove(folder, "ann@example.com");
  EXPECT_FALSE(bs::load(folder, "ann@example.com"));
  // Two steps up from "b" is the folder named after the process, so the whole tree goes and not
  // just its last level.
  std::filesystem::remove_all(folder.parent_path().parent_path());
}

TEST(BootCache, PaletteAndFirstSet) {
  // Entries that are empty or not strings are skipped one by one, so two of the four colours
  // remain, in order.
  EXPECT_EQ(
      bs::org_palette(js(R"({"organizationSettings":{"colorScheme":["#111111","",3,"#222222"]}})")),
      (std::vector<std::string>{"#111111", "#222222"}));
  EXPECT_TRUE(bs::org_palette(js(R"({"organizationSettings":{"colorScheme":"x"}})")).empty());
  EXPECT_TRUE(
      plv_json::equal(*bs::first_set_style(js(R"({"chartDefaultSets":[{"style":{"k":1}},{}]})")),
                      js(R"({"k":1})")));
  EXPECT_FALSE(bs::first_set_style(js(R"({"chartDefaultSets":[]})")));
  // A style must be an object. An array counts as no style, just like an empty list of sets.
  EXPECT_FALSE(bs::first_set_style(js(R"({"chartDefaultSets":[{"style":[1]}]})")));
}

TEST(BootFetch, SettingsTemplatesAndFailures) {
  PathHost host;
  // The settings bring their own templates member, "old", which tells later whether fetch replaced
  // it or kept it.
  host.answers["/api/user/boot-settings"] =
      ua::Reply{R"({"chartDefaultSets":[],"templates":"old"})", 200};
  // Of these three templates only "a1" survives: "x" has no template_data and that of "s" is a
  // string. The missing space name becomes null and the missing template name "Untitled".
  host.answers["/api/chart-templates/spaces"] = ua::Reply{
      R"({"data":[{"id":12,"type":"user","templates":[{"id":"a1","template_data":{"chartType":"pie"}},{"id":"x"},{"id":"s","template_data":"str"}]}]})",
      200};
  // An unreadable reply for the default templates costs only that list, which comes out empty
  // while the spaces are still used.
  host.answers["/api/plotvane-default-templates"] = ua::Reply{"not json", 200};
  auto got = bs::fetch(host, "T");
  ASSERT_TRUE(std::holds_alternative<Value>(got));
  EXPECT_EQ(
      plv_json::dump(std::get<Value>(got)),
      R"({"chartDefaultSets":[],"templates":{"plotvane":[],"spaces":[{"id":12,"name":null,"templates":[{"id":"a1","name":"Untitled","template_data":{"chartType":"pie"}}],"type":"user"}]}})");

  // When the spaces' data is not an array, the templates from the settings stay as they were. The
  // two template endpoints thus fail differently: this one decides whether "old" is replaced at
  // all.
  host.answers["/api/chart-templates/spaces"] = ua::Reply{R"({"data":{"not":"an array"}})", 200};
  got = bs::fetch(host, "T");
  EXPECT_EQ(plv_json::dump(std::get<Value>(got)), R"({"chartDefaultSets":[],"templates":"old"})");

  // A 401 has a result type of its own, so callers can tell it from other failures without reading
  // text. Other failures are texts, and one from the transport passes through unchanged.
  struct Case {
    ua::Sent reply;
    std::string want;
  } cases[] = {{ua::Reply{"", 401}, "unauthorized"},
               {ua::Reply{"", 500}, "boot settings: HTTP 500"},
               {ua::Reply{"[1]", 200}, "boot settings: not a JSON object"},
               {plv_base::fail(std::string("curl: (7) down")), "curl: (7) down"}};
  for (const auto& c : cases) {
    host.answers["/api/user/boot-settings"] = c.reply;
    auto r = bs::fetch(host, "T");
    // Should a fetch succeed here by mistake, std::get throws and the test fails, so a settings
    // value can't slip through as an error text.
    const std::string got_text =
        std::holds_alternative<bs::Unauthorized>(r) ? "unauthorized" : std::get<std::string>(r);
    EXPECT_EQ(got_text, c.want);
  }
}

TEST(TemplateList, OrderTitlesAndKeys) {
  // The spaces are deliberately out of order, and some lack a name, to show that the list sorts by
  // type and fills in titles.
  const Value fetched = js(R"({
    "plotvane":[{"id":3,"name":"Default one","template_data":{}}],
    "spaces":[
      {"id":"p","name":"Apollo","type":"project","templates":[{"id":"t1","template_data":{}}]},
      {"id":"o","name":"Acme","type":"organization","templates":[{"id":"t2","name":"Org","template_data":{}}]},
      {"id":12,"type":"user","templates":[{"id":"a1","template_data":{}},{"template_data":{}}]},
      {"id":"t","type":"team","templates":[{"id":"t3","template_data":{}}]},
      {"id":"t","name":"Blue","type":"team","templates":[{"id":"t4","template_data":{}}]}]})");
  const std::vector<Value> starters = {
      js(R"({"id":"recipe:bars","name":"Bars","template_data":{"x":1}})"),
      js(R"({"id":"recipe:nameless"})")};
  // The groups come out as starters, personal, organization, projects, teams and then the
  // service's own defaults, whatever order the reply had. The two teams keep their order from the
  // reply.
  auto list = tp::list(&fetched, starters);
  std::vector<std::string> rows;
  for (const auto& t : list) rows.push_back(t.key + "|" + t.name + "|" + t.group);
  // A key joins the space's type, its id and the template's id, so the numeric space id 12 gives
  // "space:user:12:a1". A template without an id is kept with "null" in that place, and a team
  // without a name is titled "Organization".
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "recipe:bars|Bars|Starters", "space:user:12:a1|Untitled|Personal",
                      "space:user:12:null|Untitled|Personal", "space:organization:o:t2|Org|Acme",
                      "space:project:p:t1|Untitled|Project: Apollo",
                      "space:team:t:t3|Untitled|Organization", "space:team:t:t4|Untitled|Blue",
                      "plotvane:3|Default one|Plotvane"}));
  // No fetched templates is a valid state, as before the first fetch. Just one of the two starters
  // is listed, because the other has neither name nor template_data.
  EXPECT_EQ(tp::list(nullptr, starters).size(), 1u);
}

TEST(TemplateBrand, StyleColoursFontAndSeriesOnly) {
  const Value boot =
      js(R"({"organizationSettings":{"colorScheme":["#AA0000",5,"#00BB00"],"defaultFont":"Inter"},
    "chartDefaultSets":[{"id":"first","style":{"palette":["#111111"]}},{"id":7,"style":{"palette":["#222222",3]}}]})");
  // The two templates differ only in their key, whose prefix tells a space's template from a
  // starter.
  const tp::Template space{"space:user:1:a", "n", "g", Value()};
  const tp::Template starter{"recipe:x", "n", "g", Value()};
  // The default choice takes the first set, so its palette wins over the organization's colour
  // scheme, while the font still comes from the organization.
  auto d = tp::brand(boot, space, tp::DefaultSet{});
  EXPECT_EQ(d.colours, (std::vector<std::string>{"#111111"}));
  EXPECT_EQ(d.font, "Inter");
  EXPECT_TRUE(d.series_only);
  // A palette holding a number is not the set's colours: the scheme's are.
  auto seven = tp::brand(boot, starter, std::string("7"));
  // The scheme is treated more leniently than a palette: its 5 is skipped and the two strings
  // kept, whereas the 3 in the set's palette disqualifies that whole palette. The set is found
  // although its id is the number 7 and the choice the text "7".
  EXPECT_EQ(seven.colours, (std::vector<std::string>{"#AA0000", "#00BB00"}));
  EXPECT_TRUE(seven.style);
  EXPECT_FALSE(seven.series_only);
  // Choosing no set also switches off the scheme's colours, and only the font is still taken from
  // the organization.
  auto plain = tp::brand(boot, starter, tp::PlainSet{});
  EXPECT_TRUE(plain.colours.empty());
  EXPECT_FALSE(plain.style);
  EXPECT_EQ(plain.font, "Inter");
  // Without boot settings the font falls back to a fixed name, so it is never empty here.
  EXPECT_EQ(tp::brand(Value(), starter, tp::DefaultSet{}).font, "Noto Sans");
}

TEST(PickerSets, GroupsLabelsAndStyles) {
  const Value boot = js(R"({"chartDefaultSets":[
    {"id":"a","name":"Brand","place":"organization"},
    {"id":7,"name":"Seven","shared":true,"style":{"k":7}},
    {"id":"p","place":"project","project":{"name":"Apollo"}},
    {"id":"q","place":"project"},
    {"id":"m","name":"Mine","place":"mine"},
    {"name":"no id"},
    {"id":true,"name":"bool id"}]})");
  auto list = pk::sets(&boot);
  // Seven sets go in and five stay: the one without an id and the one whose id is a boolean are
  // dropped. The plain entry appended at the end makes six.
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list[0], (pk::SetEntry{"Brand", "a", pk::Group{pk::Group::Kind::Organization, ""}}));
  EXPECT_EQ(list[1].id, "7");
  // This set has no place, so its shared flag alone puts it under the organization.
  EXPECT_EQ(list[1].group->title(), "Organization");
  EXPECT_EQ(list[2].label, "Untitled");
  EXPECT_EQ(list[2].group->title(), "Project: Apollo");
  // A project set without project details falls back to the word "Project" as the name.
  EXPECT_EQ(list[3].group->title(), "Project: Project");
  EXPECT_EQ(list[4].group->title(), "Personal");
  // The plain entry has neither id nor group, which is how a caller tells it from a real set. It
  // is there even without boot settings.
  EXPECT_EQ(list[5], (pk::SetEntry{"Plain chart", std::nullopt, std::nullopt}));
  EXPECT_EQ(pk::sets(nullptr).size(), 1u);
  EXPECT_TRUE(plv_json::equal(*pk::set_style(boot, "7"), js(R"({"k":7})")));
  // Set "a" exists but has no style, and "zz" does not exist. Both give nothing, so the result
  // can't tell the two apart.
  EXPECT_FALSE(pk::set_style(boot, "a"));
  EXPECT_FALSE(pk::set_style(boot, "zz"));
}

}  // namespace boot_templates_test
