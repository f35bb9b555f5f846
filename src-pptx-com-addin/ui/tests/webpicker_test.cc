// The web picker's messages, allow-list, relayed answers and links.
#include <gtest/gtest.h>

#include "plv_json/json.h"
#include "plv_pptx_ui/webpicker.h"

namespace webpicker_test {

namespace wp = plv_pptx_ui::webpicker;
namespace ua = plv_pptx_ui::auth;
namespace tp = plv_pptx_ui::templates;
using plv_json::Value;

struct OneHost : ua::Host {
  ua::Sent next = ua::Reply{"{\"ok\":1}", 200};
  int sent = 0;
  std::string base_url() const override { return "https://svc.example"; }
  std::string brand() const override { return "plotvane"; }
  ua::Sent send(std::string_view, std::string_view url, const ua::Headers&,
                const std::optional<std::string>&) override {
    ++sent;
    // The base URL is 19 characters long (8 for the scheme part, 11 for the host), so this
    // compares just the prefix and leaves the path free.
    EXPECT_EQ(url.substr(0, 19), "https://svc.example");
    return next;
  }
  // Yields n zero bytes, which keeps runs repeatable.
  std::vector<std::uint8_t> random(std::size_t n) override { return std::vector<std::uint8_t>(n); }
};

TEST(WebPickerMessages, ParseTable) {
  struct Case {
    std::string json;
    // The numbers follow the order of the variant's alternatives, so reordering those means
    // renumbering this table.
    int kind;  // index into the message variant, -1 refused
  } cases[] = {
      {R"({"t":"hello"})", 0},
      {R"({"t":"fetch","id":7,"method":"get","path":"/api/user"})", 1},
      {R"({"t":"fetch","id":-1,"method":"GET","path":"/x"})", -1},
      {R"({"t":"fetch","id":7.0,"method":"GET","path":"/x"})", -1},
      {R"({"t":"fetch","id":7e0,"method":"GET","path":"/x"})", -1},
      {R"({"t":"fetch","id":7,"method":"GET"})", -1},
      {R"({"t":"remember"})", 2},
      {R"({"t":"insert","type":"pie","set":"none"})", 3},
      {R"({"t":"insert"})", -1},
      {R"({"t":"template","id":"recipe:x"})", 4},
      {R"({"t":"open","url":"https://x"})", 5},
      {R"({"t":"close"})", 6},
      {R"({"t":"shown","extra":1})", 7},
      {R"({"t":"drag"})", 8},
      {R"({"t":"nope"})", -1},
      {R"({"type":"hello"})", -1},
      {"not json", -1},
      {"[1]", -1},
  };
  // The id must be written as a non-negative integer: 7 passes, while 7.0 and 7e0 are refused
  // despite having the same value. Extra keys do no harm, as the "shown" row proves.
  for (const auto& c : cases) {
    auto m = wp::parse(c.json);
    EXPECT_EQ(m ? static_cast<int>(m->index()) : -1, c.kind) << c.json;
  }
  auto f =
      std::get<wp::Fetch>(*wp::parse(R"({"t":"fetch","id":7,"method":"get","path":"/api/user"})"));
  // The page sent "get"; parsing upper-cases it, the form the allow-list rows use.
  EXPECT_EQ(f.method, "GET");
  EXPECT_EQ(f.id, 7u);
  // An insert's set takes three forms: the word "none" gives PlainSet, a number gives DefaultSet,
  // and other text stays a string.
  EXPECT_TRUE(std::holds_alternative<tp::PlainSet>(
      std::get<wp::Insert>(*wp::parse(R"({"t":"insert","type":"pie","set":"none"})")).set));
  EXPECT_TRUE(std::holds_alternative<tp::DefaultSet>(
      std::get<wp::Insert>(*wp::parse(R"({"t":"insert","type":"pie","set":3})")).set));
  EXPECT_EQ(std::get<std::string>(
                std::get<wp::Insert>(*wp::parse(R"({"t":"insert","type":"pie","set":""})")).set),
            "");
  // Here "none" stays ordinary text, unlike in an insert. A set that is not a string is dropped,
  // yet the message still parses.
  EXPECT_EQ(std::get<wp::Remember>(*wp::parse(R"({"t":"remember","set":"none"})")).set, "none");
  EXPECT_EQ(std::get<wp::Remember>(*wp::parse(R"({"t":"remember","set":4})")).set, std::nullopt);
}

TEST(WebPickerMessages, ToThePage) {
  // Compared as exact text, so key order counts, and a missing choice must appear as null.
  EXPECT_EQ(wp::init("https://svc.example", std::nullopt),
            R"({"base":"https://svc.example","remembered":null,"t":"init"})");
  EXPECT_EQ(wp::init("b", "none"), R"({"base":"b","remembered":"none","t":"init"})");
  // The body travels as an escaped JSON string, not as a nested object.
  EXPECT_EQ(wp::reply(3, {"{\"a\":1}", 200}),
            R"({"body":"{\"a\":1}","id":3,"status":200,"t":"reply"})");
  const Value boot = plv_json::must_parse(R"({"chartDefaultSets":[{"id":12}]})");
  // The default set's name comes from the boot data: id 12 becomes "set 12". With no boot data it
  // falls back to "plain chart".
  EXPECT_EQ(wp::label(tp::DefaultSet{}, &boot), "set 12");
  EXPECT_EQ(wp::label(tp::DefaultSet{}, nullptr), "plain chart");
  EXPECT_EQ(wp::label(tp::PlainSet{}, &boot), "plain chart");
  EXPECT_EQ(wp::label(std::string("x"), &boot), "set x");
}

TEST(WebPickerRequests, AllowListAndAnswers) {
  struct Case {
    std::string method, path;
    bool ok;
  } cases[] = {{"GET", "/api/user", true},
               {"POST", "/api/user", false},
               {"GET", "/api/user?x=1", false},
               {"GET", "/api/user/boot-settings", true},
               {"GET", "/api/chart-templates/spaces", true},
               {"DELETE", "/api/chart-templates/abc-123-XYZ", true},
               {"DELETE", "/api/chart-templates/a_b", false},
               {"DELETE", "/api/chart-templates/", false},
               {"DELETE", "/api/chart-templates/a/b", false},
               {"GET", "/api/token", false}};
  // Paths match whole, so even a query string is refused. The id after the DELETE prefix may hold
  // letters, digits and hyphens; an underscore, a further slash or nothing at all fails.
  for (const auto& c : cases)
    EXPECT_EQ(wp::allowed(c.method, c.path), c.ok) << c.method << " " << c.path;

  OneHost host;
  auto refused = wp::answer(host, "T", nullptr, "POST", "/api/user");
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.body, R"({"message":"not allowed"})");
  // The refusal comes before any send.
  EXPECT_EQ(host.sent, 0);
  const Value settings = plv_json::must_parse(R"({"templates":{"spaces":[{"id":1}]}})");
  // Given settings, this path is answered from them, and the count stays at 0.
  auto copy = wp::answer(host, "T", &settings, "GET", "/api/user/boot-settings");
  EXPECT_EQ(copy.status, 200);
  EXPECT_EQ(copy.body, plv_json::dump(settings));
  EXPECT_EQ(host.sent, 0);
  auto relayed = wp::answer(host, "T", &settings, "GET", "/api/user");
  EXPECT_EQ(relayed.status, 200);
  EXPECT_EQ(relayed.body, "{\"ok\":1}");
  // This failure stays in place for both calls that follow.
  host.next = plv_base::fail(std::string("curl: (6) no host"));
  // When the send fails, the spaces list is taken from the settings and wrapped in "data", so the
  // page still sees a 200.
  auto spaces = wp::answer(host, "T", &settings, "GET", "/api/chart-templates/spaces");
  EXPECT_EQ(spaces.status, 200);
  EXPECT_EQ(spaces.body, R"({"data":[{"id":1}]})");
  // No fallback exists for this path, so the transport error becomes the message of a 503.
  auto down = wp::answer(host, "T", nullptr, "GET", "/api/user");
  EXPECT_EQ(down.status, 503);
  EXPECT_EQ(down.body, R"({"message":"curl: (6) no host"})");
  // One byte over the limit turns an upstream 200 into a 502.
  host.next = ua::Reply{std::string(wp::kMaxRelayedBody + 1, 'x'), 200};
  EXPECT_EQ(wp::answer(host, "T", nullptr, "GET", "/api/user").status, 502);
}

TEST(WebPickerRequests, LinksAndTemplates) {
  EXPECT_FALSE(wp::may_open("https://svc.example", "https://svc.example"));
  EXPECT_TRUE(wp::may_open("https://svc.example", "https://svc.example/account"));
  // This URL begins with the base text but names another host, so a bare prefix test would accept
  // it; what follows the base matters too.
  EXPECT_FALSE(wp::may_open("https://svc.example", "https://svc.example.evil/x"));
  EXPECT_FALSE(wp::may_open("https://svc.example", "https://other.example/x"));
  const std::vector<tp::Template> list = {{"recipe:bars", "Bars", "Starters", Value()},
                                          {"space:user:12:a1", "A", "Personal", Value()},
                                          {"space:organization:o:a1", "B", "Acme", Value()}};
  // Results point into list itself, hence the address comparison; they last only as long as the
  // vector does.
  EXPECT_EQ(wp::find_template(list, "recipe:bars"), &list[0]);
  EXPECT_EQ(wp::find_template(list, "recipe:none"), nullptr);
  // Both later ids end in "a1", and the earlier entry wins. The longer tail "12:a1" fits just one.
  EXPECT_EQ(wp::find_template(list, "a1"), &list[1]);
  EXPECT_EQ(wp::find_template(list, "12:a1"), &list[1]);
  EXPECT_EQ(wp::find_template(list, "zz"), nullptr);
  // Asserted, because the next lines dereference the result.
  ASSERT_TRUE(wp::asset("index.html"));
  // This policy makes the browser block the page's own connections, such as fetch calls.
  EXPECT_NE(wp::asset("index.html")->bytes.find("connect-src 'none'"), std::string::npos);
  EXPECT_NE(wp::asset("index.html")->bytes.find("<title>Insert chart</title>"), std::string::npos);
  EXPECT_EQ(wp::asset("picker.js")->content_type, "text/javascript; charset=utf-8");
  EXPECT_FALSE(wp::asset("index.htm"));
}

}  // namespace webpicker_test
