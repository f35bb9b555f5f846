// The web picker's "wp" requests in the helper: files, messages, relayed
// account requests through real curl, the queue and its bound.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "addin-mac/helper/tests/fake_account.h"
#include "addin-mac/helper/tests/signed_in.h"
#include "plv_json/json.h"
#include "plv_pptx_mac_helper/auth.h"
#include "plv_pptx_mac_helper/boot/settings.h"
#include "plv_pptx_mac_helper/picker.h"
#include "plv_pptx_mac_helper/webpicker.h"

namespace webpicker_request_test {

namespace h = plv_pptx_mac_helper;
namespace ha = plv_pptx_mac_helper::auth;
namespace ua = plv_pptx_ui::auth;
namespace fs = std::filesystem;

// Folds a refusal into the same string as an answer, so one comparison checks both that a request
// failed and why.
std::string wp(std::vector<std::string> fields) {
  auto r = h::webpicker::request(fields);
  if (!r.ok()) return "error: " + r.error();
  return r.value();
}

std::string msg(const std::string& json) { return wp({"msg", json}); }

// Everything queued so far, polled until nothing runs.
std::string drain() {
  // Each answer ends with a line "N\t<count>\n". The last one is cut off before the rest is kept,
  // so the result holds reply lines alone, and a count of 0 ends the polling.
  std::string all;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    const std::string got = wp({"poll"});
    all += got.substr(0, got.rfind("N\t"));
    if (got.substr(got.rfind("N\t")) == "N\t0\n") return all;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The marker goes after whatever did arrive, so a failing test can still print the partial
  // replies.
  return all + "(timed out)";
}

// Signed in; the replies still queued are taken before the world goes.
struct SignedIn : fake_account::SignedInWorld {
  SignedIn() : SignedInWorld("plv-wp-", R"({"chartDefaultSets":[{"id":"s1","name":"One"}]})") {}
  // A derived destructor's body runs before the base is destroyed, so the service still exists
  // while the last requests finish.
  ~SignedIn() { drain(); }
};

TEST(WebPickerRequest, FilesAndRefusals) {
  EXPECT_EQ(wp({"asset", "index.htm"}), "error: wp asset: no such file");
  const std::string js = wp({"asset", "picker.js"});
  // The first line of an asset's answer carries its type, and the file's own text follows after
  // the newline.
  EXPECT_EQ(js.substr(0, js.find('\n')), "W\ttext/javascript; charset=utf-8");
  EXPECT_EQ(js.back(), '\n');
  EXPECT_EQ(wp({}), "error: wp ?");
  EXPECT_EQ(wp({"zoom"}), "error: wp zoom?");
  // The same method and path are accepted below with id 4. The fractional id is what gets the
  // whole message refused, with an error in place of a reply.
  EXPECT_EQ(msg(R"({"t":"fetch","id":1.5,"method":"GET","path":"/api/user"})"),
            "error: wp msg: not a message the page may send");
  // Messages split over tabs are joined again.
  EXPECT_EQ(wp({"msg", R"({"t":)", R"("close"})"}), "C\nN\t0\n");
  ha::set_phase(ua::SignedOut{});
  // Signed out, the fetch is answered at once with a 401 reply in the same answer, and the count
  // is already 0, so there is nothing to poll for.
  EXPECT_EQ(msg(R"({"t":"fetch","id":4,"method":"GET","path":"/api/user"})"),
            "P\t{\"body\":\"{}\",\"id\":4,\"status\":401,\"t\":\"reply\"}\nN\t0\n");
  EXPECT_EQ(msg(R"({"t":"shown"})"), "S\nN\t0\n");
  EXPECT_EQ(msg(R"({"t":"drag"})"), "D\nN\t0\n");
}

TEST(WebPickerRequestOnLoopback, HelloFetchesInsertsAndTemplates) {
  PLV_SKIP_WITHOUT_LOOPBACK_SERVICE();
  SignedIn s;
  const std::string hello = msg(R"({"t":"hello"})");
  EXPECT_EQ(hello.substr(0, hello.find('\n')),
            "P\t{\"base\":\"" + s.service.base() + "\",\"remembered\":null,\"t\":\"init\"}");
  // Three requests: one refused by the allow-list, two sent through curl.
  // A reply that finished early rides on the answer of the next message.
  std::string replies;
  // Id 7 also shows that a lowercase method is accepted. Id 8 uses the same path with POST and is
  // refused, so the allow-list looks at method and path together.
  for (const char* fetch :
       {R"({"t":"fetch","id":7,"method":"get","path":"/api/user"})",
        R"({"t":"fetch","id":8,"method":"POST","path":"/api/user"})",
        R"({"t":"fetch","id":9,"method":"DELETE","path":"/api/chart-templates/abc-1"})"}) {
    const std::string got = msg(fetch);
    // Without cutting the count line here, the newline count below would come out above 3.
    replies += got.substr(0, got.rfind("N\t"));
  }
  replies += drain();
  // The reply's keys come in the order body, id, status, t, so id and status stand side by side
  // whatever the body holds.
  EXPECT_NE(replies.find(R"("id":7,"status":200)"), std::string::npos) << replies;
  EXPECT_NE(
      replies.find(R"({"body":"{\"message\":\"not allowed\"}","id":8,"status":403,"t":"reply"})"),
      std::string::npos);
  EXPECT_NE(replies.find(R"("id":9,"status":404)"), std::string::npos);
  // Newlines inside a body are escaped in JSON, so counting raw newlines counts replies: one for
  // each fetch, with none lost or sent twice.
  EXPECT_EQ(std::count(replies.begin(), replies.end(), '\n'), 3);
  // Proves that the 403 was made in the helper and the POST never reached the service.
  EXPECT_EQ(s.service.count("POST", "/api/user"), 0u);
  EXPECT_EQ(s.err.str().find("tok-1"), std::string::npos);

  // A plain pie, then an insert without a set takes the default set.
  h::picker::remember(std::nullopt);
  EXPECT_EQ(msg(R"({"t":"insert","type":"pie","set":"none"})"), "I\tpie\nN\t0\n");
  EXPECT_TRUE(std::holds_alternative<h::picker::Plain>(h::picker::take_defaults()));
  EXPECT_EQ(msg(R"({"t":"insert","type":"line"})"), "I\tline\nN\t0\n");
  // With nothing remembered, a missing "set" means Default, while the explicit "none" above means
  // Plain. The two must stay distinct.
  EXPECT_TRUE(std::holds_alternative<h::picker::Default>(h::picker::take_defaults()));
  msg(R"({"t":"remember","set":"none"})");
  EXPECT_EQ(h::picker::remembered(), "none");
  // The remembered set is not part of the fixture, so it is cleared here to keep it from reaching
  // later tests.
  h::picker::remember(std::nullopt);

  EXPECT_EQ(msg(R"({"t":"template","id":"recipe:no-such"})"),
            "error: wp: no template recipe:no-such");
  // The chart type after "I" is empty because the chart comes from the template's document, which
  // take_defaults then hands over.
  EXPECT_EQ(msg(R"({"t":"template","id":"recipe:pl-bridge","set":"none"})"), "I\t\nN\t0\n");
  EXPECT_TRUE(std::holds_alternative<h::picker::Document>(h::picker::take_defaults()));
  EXPECT_NE(s.err.str().find("insert from: template recipe:pl-bridge, plain chart"),
            std::string::npos);
  // The service's bare base address opens nothing, while a path below it does. An address
  // elsewhere is dropped without an error, leaving just the count line.
  EXPECT_EQ(msg("{\"t\":\"open\",\"url\":\"" + s.service.base() + "\"}"), "N\t0\n");
  EXPECT_EQ(msg("{\"t\":\"open\",\"url\":\"" + s.service.base() + "/account\"}"),
            "O\t" + s.service.base() + "/account\nN\t0\n");
  EXPECT_EQ(msg(R"({"t":"open","url":"https://elsewhere.example/x"})"), "N\t0\n");
}

TEST(WebPickerRequest, FloodsAndStallsStayBounded) {
  SignedIn s;
  // The delay keeps the early requests in flight while the loop sends the others, so the bound is
  // really reached.
  s.service.script_delay("GET /api/user", 300);
  std::size_t busy = 0;
  for (int i = 0; i < 40; ++i) {
    const std::string a = msg("{\"t\":\"fetch\",\"id\":" + std::to_string(i) +
                              ",\"method\":\"GET\",\"path\":\"/api/user\"}");
    busy += a.find("\"status\":503") != std::string::npos;
    EXPECT_LE(h::webpicker::in_flight(), h::webpicker::kMaxInFlight);
  }
  // Whatever exceeds the bound must be answered 503 at once instead of waiting in a growing queue.
  EXPECT_GE(busy, 40 - h::webpicker::kMaxInFlight);
  const std::string replies = drain();
  EXPECT_EQ(replies.find("(timed out)"), std::string::npos);
  EXPECT_EQ(h::webpicker::in_flight(), 0u);
  // An endless answer is cut at the bound and reported, not relayed.
  s.service.script_endless("GET /api/chart-templates/spaces");
  msg(R"({"t":"fetch","id":100,"method":"GET","path":"/api/chart-templates/spaces"})");
  const std::string endless = drain();
  EXPECT_NE(endless.find("\"id\":100,\"status\":"), std::string::npos);
  // The small size shows that the endless body was thrown away and not passed on in part.
  EXPECT_LT(endless.size(), 4096u);
}

TEST(WebPickerRequestOnLoopback, LargeRepliesGoOutInAnswersTheBridgeCanRead) {
  PLV_SKIP_WITHOUT_LOOPBACK_SERVICE();
  SignedIn s;
  // Three bodies of 2.5 MiB do not fit one answer; a body of control
  // characters within the relay's bound is six times larger once escaped.
  s.service.script("GET /api/user", {200, std::string(5u << 19, 'x')});
  s.service.script("GET /api/chart-templates/spaces", {200, std::string(3u << 20, '\x01')});
  std::vector<std::string> answers;
  for (int i = 1; i <= 3; ++i)
    answers.push_back(msg("{\"t\":\"fetch\",\"id\":" + std::to_string(i) +
                          ",\"method\":\"GET\",\"path\":\"/api/user\"}"));
  answers.push_back(
      msg(R"({"t":"fetch","id":4,"method":"GET","path":"/api/chart-templates/spaces"})"));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The count has to stay above 0 while a finished reply is held back for the next answer, or this
  // loop would stop before all four had arrived.
  while (answers.back().substr(answers.back().rfind("N\t")) != "N\t0\n" &&
         std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    answers.push_back(wp({"poll"}));
  }
  std::string all;
  for (const auto& a : answers) {
    // The extra 32 bytes leave room for the count line that follows the replies.
    EXPECT_LE(a.size(), h::webpicker::kMaxRepliesBytes + 32);
    all += a;
  }
  for (int i = 1; i <= 3; ++i)
    EXPECT_NE(all.find("\"id\":" + std::to_string(i) + ",\"status\":200"), std::string::npos) << i;
  EXPECT_NE(all.find(R"("id":4,"status":502)"), std::string::npos);
  EXPECT_NE(all.find("the answer was too large"), std::string::npos);
  EXPECT_EQ(h::webpicker::in_flight(), 0u);
}

}  // namespace webpicker_request_test
