/*
 * Pins the line protocol between the add-in and its helper: one JSON object a line, with a version
 * and a type beside the message's own fields. ToHelper and ToAddin each encode and decode one
 * direction. The tests fix the exact text written, the error for each kind of bad line, the
 * defaults for optional fields, and that encoding a decoded message gives the same line again.
 */
#include "plv_pptx_sheet_link/protocol.h"

#include <gtest/gtest.h>

#include <cmath>

#include "plv_json/json.h"

namespace plv_pptx_sheet_link::protocol {
namespace {

// Returns the decoder's error text. A line that decodes gives a marker instead, so a case that
// should have failed shows up as a plain mismatch.
std::string helper_error(std::string_view line) {
  auto r = ToHelper::decode(line);
  return r ? std::string("(decoded)") : r.error();
}

TEST(ProtocolWire, PipeNamesAndTheWriter) {
  EXPECT_EQ(to_helper_pipe("/tmp/x/ds"), "/tmp/x/ds-to-helper");
  EXPECT_EQ(to_addin_pipe("/tmp/x/ds"), "/tmp/x/ds-to-addin");
  // Keys come out in alphabetical order and the line ends in a newline, so whole strings can be
  // compared.
  EXPECT_EQ(ToAddin::encode({to_addin::Ready{42, 7}}),
            "{\"hwnd\":7,\"pid\":42,\"type\":\"ready\",\"v\":4}\n");
  // Floats keep their fraction, integers stay integers.
  EXPECT_EQ(message("x", {{"a", 3.0}, {"b", std::int64_t{3}}, {"c", 0.5}, {"d", 1e16}}),
            "{\"a\":3.0,\"b\":3,\"c\":0.5,\"d\":1e16,\"type\":\"x\",\"v\":4}\n");
  // JSON has no NaN, so an unknown time is written as null; the round-trip test reads it back as
  // NaN.
  EXPECT_EQ(ToAddin::encode({to_addin::Opened{"c1", NAN}}),
            "{\"chartRef\":\"c1\",\"ms\":null,\"type\":\"opened\",\"v\":4}\n");
  // An unknown orientation leaves the key out.
  const std::string changed =
      ToAddin::encode({to_addin::Changed{"c", 1, plv_json::must_parse("[[]]"), nullptr, {}}});
  EXPECT_EQ(changed.find("transposed"), std::string::npos);
  // Unlike the orientation, a chartRef without a value keeps its key and is written as null.
  EXPECT_EQ(ToAddin::encode({to_addin::Closed{std::nullopt, "close"}}),
            "{\"chartRef\":null,\"type\":\"closed\",\"v\":4,\"why\":\"close\"}\n");
}

TEST(ProtocolEnvelope, RefusalsInOrder) {
  // A required field of the wrong type is reported like an absent one. Numbers must be integers in
  // range: 4.0 is no version, 1.5 is no seq, and 9223372036854775808 is one more than a signed
  // 64-bit integer holds. The type "ready" is unknown here because it travels only to the add-in.
  const struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"[1]", "not a message: not a JSON object"},
      {R"({"type":"quit"})", "not a message: no protocol version"},
      {R"({"v":"4","type":"quit"})", "not a message: no protocol version"},
      {R"({"v":4.0,"type":"quit"})", "not a message: no protocol version"},
      {R"({"v":-4,"type":"quit"})", "not a message: no protocol version"},
      {R"({"v":5,"type":"quit"})", "protocol version 5; this side speaks 4"},
      {R"({"v":4})", "not a message: no type"},
      {R"({"v":4,"type":7})", "not a message: no type"},
      {R"({"v":4,"type":"ready"})", "unknown message type \"ready\""},
      {R"({"v":4,"type":"a\"b"})", "unknown message type \"a\\\"b\""},
      {R"({"v":4,"type":"follow","shown":"yes"})", "shown is missing"},
      {R"({"v":4,"type":"failed","chartRef":"c","seq":1.5,"message":"m"})", "seq is missing"},
      {R"({"v":4,"type":"failed","chartRef":"c","seq":9223372036854775808,"message":"m"})",
       "seq is missing"},
      {R"({"v":4,"type":"failed","seq":1,"message":"m"})", "chartRef is missing"},
      {R"({"v":4,"type":"query"})", "id is missing"},
      {R"({"v":4,"type":"query","id":-1})", "id is missing"},
      {R"({"v":4,"type":"owner","hwnd":"1"})", "hwnd is missing"},
  };
  for (const auto& c : cases) EXPECT_EQ(helper_error(c.line), c.error) << c.line;
  // Only the prefix is compared, since the text after it depends on the JSON parser.
  EXPECT_TRUE(helper_error("{nope").starts_with("not a message: ")) << helper_error("{nope");
}

TEST(ProtocolToHelper, FieldsAndDefaults) {
  // Blanks around the object are allowed. Only chartRef is required of an open: a missing document
  // becomes null, and a title that is not a string becomes empty instead of an error.
  auto open = ToHelper::decode(R"(  {"v":4,"type":"open","chartRef":"c1","title":5}  )");
  ASSERT_TRUE(open) << open.error();
  const auto& o = std::get<to_helper::Open>(open->body);
  EXPECT_EQ(o.chart_ref, "c1");
  EXPECT_TRUE(o.document.is_null());
  EXPECT_EQ(o.title, "");
  EXPECT_FALSE(o.place);

  // Negative coordinates are valid, and the unknown key extra is ignored.
  auto placed =
      ToHelper::decode(R"({"v":4,"type":"open","chartRef":"c","place":[1,-2,300,400],"extra":1})");
  ASSERT_TRUE(placed);
  EXPECT_EQ(std::get<to_helper::Open>(placed->body).place, (Place{1, -2, 300, 400}));
  // A null place means the same as none.
  EXPECT_TRUE(ToHelper::decode(R"({"v":4,"type":"open","chartRef":"c","place":null})"));

  // A place is exactly four integers of 32 bits: 2147483648 is one past the largest, and 4.5 has a
  // fraction. Unlike a bad title, a bad place fails the whole message.
  for (const char* bad : {"[1,2,3]", "[1,2,3,4.5]", "[1,2,3,2147483648]", "\"x\"", "[1,2,3,4,5]"}) {
    const std::string line =
        std::string(R"({"v":4,"type":"open","chartRef":"c","place":)") + bad + "}";
    EXPECT_TRUE(helper_error(line).starts_with("place is not [left, top, width, height]: "))
        << helper_error(line);
  }
  // A switch has no place, so a bad one is no error there.
  EXPECT_TRUE(ToHelper::decode(R"({"v":4,"type":"switch","chartRef":"c","place":7})"));

  auto follow = ToHelper::decode(R"({"v":4,"type":"follow","shown":false,"place":[0,0,10,10]})");
  ASSERT_TRUE(follow);
  EXPECT_FALSE(std::get<to_helper::Follow>(follow->body).shown);
  EXPECT_TRUE(
      std::holds_alternative<to_helper::Quit>(ToHelper::decode(R"({"v":4,"type":"quit"})")->body));
}

// Each message is encoded, decoded and encoded again, and the two lines must be equal. A field
// that either side drops or changes in type would show as a difference in the text.
TEST(ProtocolRoundTrip, EveryMessageBothWays) {
  using namespace to_helper;
  const ToHelper to_helper[] = {
      {Open{"c", plv_json::must_parse(R"({"chartType":"bar","seriesData":[[1.5,2]]})"), "T",
            Place{1, 2, 3, 4}}},
      {Switch{"d", nullptr, ""}},
      {Failed{"c", 3, "no"}},
      {Follow{true, std::nullopt}},
      {Owner{-9}},
      {Query{12}},
      {Close{}},
      {Quit{}}};
  for (const ToHelper& m : to_helper) {
    const std::string line = ToHelper::encode(m);
    ASSERT_EQ(line.back(), '\n');
    // The line is passed on with its newline, which the decoder accepts.
    auto back = ToHelper::decode(line);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(ToHelper::encode(*back), line);
  }
  using namespace to_addin;
  const ToAddin to_addin[] = {{Ready{1, -1}},
                              {Opened{"c", 12.25}},
                              {Changed{"c", 2, plv_json::must_parse("[[\"\",1.0]]"),
                                       plv_json::must_parse(R"({"version":1})"), true}},
                              {Closed{"c", "key"}},
                              {Error{"window: x"}},
                              {State{5, std::nullopt, true, nullptr, "n"}},
                              {OpenSource{"c"}}};
  for (const ToAddin& m : to_addin) {
    const std::string line = ToAddin::encode(m);
    auto back = ToAddin::decode(line);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(ToAddin::encode(*back), line);
  }
  // A float survives the wire as a float.
  auto changed = ToAddin::decode(ToAddin::encode(to_addin[2]));
  EXPECT_TRUE(std::get<Changed>(changed->body).series_data[0][1].is_number_float());
  auto opened = ToAddin::decode(R"({"v":4,"type":"opened","chartRef":"c","ms":null})");
  EXPECT_TRUE(std::isnan(std::get<Opened>(opened->body).ms));
  // Optional fields of the wrong type fall back in silence: visible becomes false here, and below
  // a numeric chartRef becomes empty and a missing why becomes "". By contrast, the shown of a
  // follow message is required and gives an error.
  auto state = ToAddin::decode(R"({"v":4,"type":"state","id":1,"visible":"yes"})");
  EXPECT_FALSE(std::get<State>(state->body).visible);
  auto closed = ToAddin::decode(R"({"v":4,"type":"closed","chartRef":3})");
  EXPECT_FALSE(std::get<Closed>(closed->body).chart_ref);
  EXPECT_EQ(std::get<Closed>(closed->body).why, "");
}

}  // namespace
}  // namespace plv_pptx_sheet_link::protocol
