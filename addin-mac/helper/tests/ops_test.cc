// The object-model check and the relay's frames and hand-overs, as pure
// functions of texts.
#include <gtest/gtest.h>

#include <string>

#include "plv_json/json.h"
#include "plv_pptx_mac_helper/ops.h"

namespace ops_test {

namespace ops = plv_pptx_mac_helper::ops;
using plv_json::Value;

// Builds the three tab-separated fields of a request: "op", the operation's name and its arguments
// as JSON text.
std::string line_of(std::string_view args) { return "op\tObjectModel\t" + std::string(args); }

// The prepared line, or the refusal's answer prefixed with "!".
std::string prep(std::string_view line) {
  // The "!" can't be mistaken for a prepared line, which starts with "op", so one string
  // comparison covers both outcomes.
  auto p = ops::prepare(line);
  if (auto* r = std::get_if<ops::Refusal>(&p)) return "!" + r->answer;
  return std::get<std::string>(p);
}

// Goes through ops::fail, so the tables below hold just a code and a message and not the JSON
// around them.
std::string refusal(std::string_view code, std::string_view message) { return "!" + ops::fail(code, message); }

TEST(ObjectModelCheck, RewritesThePathIntoTypedSegments) {
  // A missing action becomes "get". Each argument gets its type as a prefix, i: for an integer and
  // s: for text, while the path is kept as sent beside the segments. The raw strings need the
  // delimiter j because the paths contain )" themselves.
  EXPECT_EQ(prep(line_of(R"j({"path":"ActivePresentation.Slides(1).Shapes(\"Title 1\").Rotation"})j")),
            line_of(R"j({"action":"get","path":"ActivePresentation.Slides(1).Shapes(\"Title 1\").Rotation",)j"
                    R"j("segments":[{"args":[],"name":"ActivePresentation"},{"args":["i:1"],"name":"Slides"},)j"
                    R"j({"args":["s:Title 1"],"name":"Shapes"},{"args":[],"name":"Rotation"}]})j"));
  // 2.0 is a whole number but was written as a fraction, so it is tagged d: and not i:.
  EXPECT_EQ(prep(line_of(R"j({"action":"set","path":"A.B","value":2.0})j")),
            line_of(R"j({"action":"set","path":"A.B","segments":[{"args":[],"name":"A"},{"args":[],"name":"B"}],)j"
                    R"j("value":"d:2"})j"));
  // 3000000000 is above 2147483647, the largest 32-bit integer, so it travels as d:. The keys come
  // out in alphabetical order, whatever their order in the request.
  EXPECT_EQ(prep(line_of(R"j({"action":"call","path":"A.M","args":[true,"x",3000000000]})j")),
            line_of(R"j({"action":"call","args":["b:true","s:x","d:3000000000"],"path":"A.M",)j"
                    R"j("segments":[{"args":[],"name":"A"},{"args":[],"name":"M"}]})j"));
}

TEST(ObjectModelCheck, PassesOtherLinesAndRefusesABareName) {
  // The operation's name must match as a whole: ObjectModels and ObjectModelX merely begin with it
  // and pass through untouched.
  for (std::string_view line : {"", "hello", "op\tListCharts\t{}", "op\tObjectModels\t{}", "op\tObjectModelX"}) {
    EXPECT_EQ(prep(line), line);
  }
  // Without an arguments field the VBA would get an unchecked bare frame.
  EXPECT_EQ(prep("op\tObjectModel"),
            refusal("invalid_args",
                    "path is required, from Application: ActivePresentation.Slides(1).Shapes(1).Rotation"));
}

// One refused request: the JSON arguments, then the code and the message of the answer.
struct Case {
  const char* args;
  const char* code;
  const char* message;
};

TEST(ObjectModelCheck, RefusesInTheCheckOrder) {
  // One character over the path's limit, and below it a path of exactly the limit.
  const std::string long_path(1001, 'A');
  const std::string full_path(1000, 'A');
  // A path that isn't a string is reported as missing, an empty one by its length, and blanks pass
  // the length check but count as empty. M has nine arguments against a limit of 8, and a to y are
  // 25 members against 24. Refused names match in any letter case, and the message repeats the
  // caller's spelling, as with "saveas". For "set", a missing value and a null one get different
  // messages.
  const Case cases[] = {
      {R"j({"action":"run","path":"A"})j", "invalid_args", R"j(action "run" is get, set or call)j"},
      {R"j({"path":5})j", "invalid_args",
       "path is required, from Application: ActivePresentation.Slides(1).Shapes(1).Rotation"},
      {R"j({"path":""})j", "invalid_args", "path is 1 to 1000 characters"},
      {R"j({"path":"  "})j", "invalid_args", "path is empty"},
      {R"j({"path":"A..B"})j", "invalid_args", R"j("" in the path is not a member name)j"},
      {R"j({"path":"A B"})j", "invalid_args", R"j("A B" in the path is not a member name)j"},
      {R"j({"path":"Slides(1"})j", "invalid_args", "Slides( is not closed"},
      {R"j({"path":"Slides(,1)"})j", "invalid_args",
       R"j(argument "" is not a number, True/False or a "quoted" string)j"},
      {R"j({"path":"Slides(x)"})j", "invalid_args",
       R"j(argument "x" is not a number, True/False or a "quoted" string)j"},
      {R"j({"path":"M(1,2,3,4,5,6,7,8,9)"})j", "invalid_args", "M takes at most 8 arguments here"},
      {R"j({"path":"a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r.s.t.u.v.w.x.y"})j", "invalid_args",
       "the path has more than 24 members"},
      {R"j({"path":"ActivePresentation.saveas"})j", "refused",
       "saveas is refused here: it reaches outside the deck. Use the dedicated tools (save_presentation, export, "
       "insert_picture) instead."},
      {R"j({"path":"VBProject.VBComponents"})j", "refused",
       "VBProject is refused here: it reaches outside the deck. Use the dedicated tools (save_presentation, "
       "export, insert_picture) instead."},
      {R"j({"path":"Shapes(1).Fill.UserPicture(\"/etc/passwd\")"})j", "refused",
       "UserPicture is refused here: it reaches outside the deck. Use the dedicated tools (save_presentation, "
       "export, insert_picture) instead."},
      {R"j({"action":"set","path":"A.B(1)","value":1})j", "invalid_args",
       "set takes a property without arguments as the last member"},
      {R"j({"action":"set","path":"A.B"})j", "invalid_args", "set needs value"},
      {R"j({"action":"set","path":"A.B","value":null})j", "invalid_args",
       "a value is a number, true/false or text of at most 100000 characters"},
      {R"j({"action":"call","path":"A.M","args":[[1]]})j", "invalid_args",
       "a value is a number, true/false or text of at most 100000 characters"},
  };
  for (const auto& c : cases) EXPECT_EQ(prep(line_of(c.args)), refusal(c.code, c.message)) << c.args;
  EXPECT_EQ(prep(line_of(R"j({"path":")j" + long_path + "\"}")), refusal("invalid_args", "path is 1 to 1000 characters"));
  // 1000 characters are still accepted, so the limit is inclusive.
  EXPECT_NE(prep(line_of(R"j({"path":")j" + full_path + "\"}"))[0], '!');
  // Only the beginning is compared, since what follows is the detail of the JSON error. This is
  // also the one place that spells out a refusal's raw form.
  EXPECT_EQ(prep(line_of("{")).rfind("!J\t{\"error\":{\"code\":\"invalid_args\",\"message\":\"arguments: ", 0), 0u);
  // A refused name must match the whole member: SaveAsX merely starts with one and goes through.
  EXPECT_NE(prep(line_of(R"j({"path":"ActivePresentation.SaveAsX"})j"))[0], '!');
}

TEST(ObjectModelCheck, ArgumentsAndTypes) {
  // An argument as it stands between the parentheses of a path, and its typed form.
  struct Arg {
    const char* text;
    const char* typed;
  };
  // Spaces around a number are ignored. -2147483648 still fits a 32-bit integer, while 2147483648
  // is one too many and becomes d:. "1e3" is whole but written with an exponent, so it is d: too.
  // Inside quotes a comma doesn't split and a doubled quote stands for one. A quoted empty string
  // is a valid argument, unlike an empty place before a comma.
  const Arg args[] = {
      {"1", "i:1"},           {" -2147483648 ", "i:-2147483648"}, {"2147483648", "d:2147483648"},
      {"+7", "i:7"},          {"2.5", "d:2.5"},                   {"1e3", "d:1000"},
      {"True", "b:true"},     {"false", "b:false"},               {"\"a,b\"", "s:a,b"},
      {"\"say \"\"hi\"\"\"", "s:say \"hi\""}, {"\"\"", "s:"},
  };
  // Two steps, as for a path: parse_arg reads the text into a value, then typed adds the prefix.
  for (const auto& a : args) {
    auto v = ops::parse_arg(a.text);
    ASSERT_TRUE(std::holds_alternative<Value>(v)) << a.text;
    auto t = ops::typed(std::get<Value>(v));
    ASSERT_TRUE(std::holds_alternative<std::string>(t)) << a.text;
    EXPECT_EQ(std::get<std::string>(t), a.typed) << a.text;
  }
  // Common C number parsers accept inf, nan and 0x10, so these need refusing by rule. 1e999 is too
  // large for a double, "TRUE" is not an accepted spelling, and single quotes don't make a string.
  for (const char* bad : {"+", "-", "TRUE", "inf", "nan", "0x10", "1e999", "'a'"}) {
    EXPECT_TRUE(std::holds_alternative<ops::Refusal>(ops::parse_arg(bad))) << bad;
  }
  // An empty place after the last comma is dropped, leaving one argument, whereas "Slides(,1)"
  // above is refused.
  EXPECT_EQ(prep(line_of(R"j({"path":"Slides(1,)"})j")),
            line_of(R"j({"action":"get","path":"Slides(1,)","segments":[{"args":["i:1"],"name":"Slides"}]})j"));
  // The limit counts the text without its prefix: 100000 characters plus the two of "s:" make
  // 100002.
  EXPECT_EQ(std::get<std::string>(ops::typed(Value(std::string(100000, 'x')))).size(), 100002u);
  EXPECT_TRUE(std::holds_alternative<ops::Refusal>(ops::typed(Value(std::string(100001, 'x')))));
}

TEST(RelayFrames, FramesCheckAndVbaLines) {
  EXPECT_TRUE(ops::relayed("ListCharts"));
  EXPECT_TRUE(ops::relayed("ObjectModel"));
  // Operation names are matched with their letter case, unlike the refused member names of the
  // check above.
  EXPECT_FALSE(ops::relayed("listcharts"));
  EXPECT_FALSE(ops::relayed("CreateChart"));
  EXPECT_TRUE(ops::checked_edit("SetChartProperties"));
  // Nested objects become dotted keys in sorted order, and a null is left out. The tab inside the
  // text is written as a backslash and t, so it can't be taken for the tab between key and value.
  EXPECT_EQ(ops::frame("InspectSlide", plv_json::parse_or(R"j({"slide":{"b":1,"a":"x\ty"},"n":null})j")),
            "Q\tInspectSlide\nslide.a\tx\\ty\nslide.b\t1\n");
  // Without arguments the frame is just its heading line.
  EXPECT_EQ(ops::frame("GetSelection", Value()), "Q\tGetSelection\n");
  // Takes a whole request line and puts its operation into the frame as a field. The plain values
  // follow; the array under "index" is left out.
  EXPECT_EQ(ops::check_frame("op\tSetChartDocument\t{\"chart_ref\":\"pptcom:a\\tb\",\"slide_id\":256,\"index\":[1]}"),
            "Q\tCheckEditable\nop\tSetChartDocument\nchart_ref\tpptcom:a\\tb\nslide_id\t256\n");
  // Arguments that aren't an object can't take a new key, so they are replaced by an object
  // holding only "vba".
  EXPECT_EQ(ops::with_vba("op\tCreateChart\t[1]", plv_json::parse_or(R"j({"ok":true})j")),
            "op\tCreateChart\t{\"vba\":{\"ok\":true}}");
  // Existing arguments are kept, and a null answer is still written as an explicit null.
  EXPECT_EQ(ops::with_vba("op\tCreateChart\t{\"x\":1}", plv_json::parse_or("null")),
            "op\tCreateChart\t{\"vba\":null,\"x\":1}");
}

TEST(RelayFrames, PingAnswers) {
  ops::PingFacts facts;
  // The facts start out as not listening, which gives an error answer and not a ping with empty
  // fields.
  EXPECT_EQ(ops::ping(facts), ops::fail("powerpoint_unavailable",
                                        "the Plotvane add-in is not listening; open PowerPoint with the add-in"));
  facts.listening = true;
  facts.helper_pid = 42;
  facts.features_off = {"overlay"};
  // "pid" is the peer's and stays null until the peer is known, although the helper's own process
  // id is already given.
  EXPECT_EQ(ops::ping(facts),
            "J\t{\"addin\":\"plv-pptx-mac-helper\",\"features_off\":[\"overlay\"],\"helper_pid\":42,\"ok\":true,"
            "\"pid\":null,\"platform\":\"mac\",\"protocol\":1,\"version\":\"1.9.23\"}\n");
  facts.peer_known = true;
  facts.peer_pid = 77;
  EXPECT_NE(ops::ping(facts).find("\"pid\":77"), std::string::npos);
}

// An answer with two chart writes for the charts a and b, then its "J" line.
const std::string kTwoWrites = "D\t{}\nI\ta\nM\tfull\n&\nD\t{}\nI\tb\nM\tfull\nJ\t{\"ok\":true,\"x\":1}\nT\t0.1\n";

TEST(RelayHandOver, SlideWritesNeedAllowedIdentities) {
  const Value reply = plv_json::parse_or(
      R"j({"ok":true,"slide_id":256,"presentation":"Deck 1","slide_docs":[{"chart_ref":"pptcom:a"},{"chart_ref":"pptcom:b"}]})j");
  // Both charts written, a and b, are named in the reply's slide_docs, which is what allows the
  // hand-over.
  auto h = ops::slide_writes(kTwoWrites, reply);
  ASSERT_TRUE(h);
  // One slides entry for each write, in the order of the writes; both hold the reply's single
  // slide_id.
  EXPECT_EQ(h->frame, "Q\tApplyCopies\npresentation\tDeck 1\nslides.0\t256\nslides.1\t256\nedit\ttrue\n");
  // The "J" line is taken out, as it becomes the result below, while the "T" line stays with the
  // writes.
  EXPECT_EQ(h->copies, "D\t{}\nI\ta\nM\tfull\n&\nD\t{}\nI\tb\nM\tfull\nT\t0.1\n");
  EXPECT_EQ(plv_json::dump(h->result), "{\"ok\":true,\"x\":1}");
  // One chart write only: slide_write; more than one: not.
  EXPECT_FALSE(ops::slide_write(kTwoWrites, reply, false));
  // The reply also names b, which isn't written here; a chart listed without a write does no harm.
  const std::string one = "D\t{}\nI\ta\nJ\t{\"ok\":true}\n";
  auto s = ops::slide_write(one, reply, true);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->frame, "Q\tApplyCopies\npresentation\tDeck 1\nslides.0\t256\n");
  // The frame with false is the one above plus this line, so cutting off the common length leaves
  // just the difference.
  EXPECT_EQ(ops::slide_write(one, reply, false)->frame.substr(s->frame.size()), "edit\ttrue\n");
  // Conditions that leave the writes to be pushed as they are.
  const char* refused[] = {
      R"j({"ok":true,"slide_id":"256","slide_docs":[{"chart_ref":"pptcom:a"},{"chart_ref":"pptcom:b"}]})j",
      R"j({"ok":true,"slide_id":2.5,"slide_docs":[{"chart_ref":"pptcom:a"},{"chart_ref":"pptcom:b"}]})j",
      R"j({"ok":true,"slide_id":256,"slide_docs":[{"chart_ref":"pptcom:a"}]})j",
      R"j({"ok":true,"slide_id":256,"slide_docs":{}})j",
  };
  // In turn: a slide_id that is text, one that isn't whole, a written chart b that the reply
  // doesn't name, and slide_docs that isn't a list.
  for (const char* r : refused) EXPECT_FALSE(ops::slide_writes(kTwoWrites, plv_json::parse_or(r))) << r;
  // The reply is good here; the answer's own "ok":false is enough to stop the hand-over.
  EXPECT_FALSE(ops::slide_writes("D\t{}\nI\ta\nJ\t{\"ok\":false}\n", reply));
}

TEST(RelayHandOver, CopiesAndShapeIds) {
  // Keeps the two writes of kTwoWrites and puts another "J" line in place of everything from its
  // own onwards.
  const std::string answer = kTwoWrites.substr(0, kTwoWrites.find("J\t")) +
                             "J\t{\"copies\":[{\"chart_ref\":\"pptcom:a\"},{\"chart_ref\":\"pptcom:b\"}],\"ok\":true}\n";
  const Value args = plv_json::parse_or(R"j({"charts":[{"slide_id":7},{"slide_id":9}]})j");
  auto h = ops::copies_write(answer, args);
  ASSERT_TRUE(h);
  // Write and chart are paired by position: the first copy goes to slide 7, the second to slide 9.
  EXPECT_EQ(h->frame, "Q\tApplyCopies\nslides.0\t7\nslides.1\t9\n");
  // Two writes but one target slide: nothing is handed over, not even the first copy.
  EXPECT_FALSE(ops::copies_write(answer, plv_json::parse_or(R"j({"charts":[{"slide_id":7}]})j")));
  // Ids are paired with copies by position too. With one id for two copies, the first gets 11 and
  // the second is left without the key.
  const Value filled = ops::with_shape_ids(h->result, plv_json::parse_or(R"j({"ok":true,"shape_ids":[11]})j"));
  EXPECT_EQ(plv_json::dump(filled),
            "{\"copies\":[{\"chart_ref\":\"pptcom:a\",\"shape_id\":11},{\"chart_ref\":\"pptcom:b\"}],\"ok\":true}");
  // A result without copies takes a single shape_id, and that is null when the list of ids is
  // empty.
  EXPECT_EQ(plv_json::dump(ops::with_shape_ids(plv_json::parse_or(R"j({"ok":true})j"),
                                               plv_json::parse_or(R"j({"ok":true,"shape_ids":[]})j"))),
            "{\"ok\":true,\"shape_id\":null}");
  // A failed reply replaces the result completely, so the caller sees the failure and none of the
  // copies.
  EXPECT_EQ(plv_json::dump(ops::with_shape_ids(h->result, plv_json::parse_or(R"j({"ok":false,"e":1})j"))),
            "{\"e\":1,\"ok\":false}");
}

TEST(RelayHandOver, ChartWritesFollowUpsAndBoxes) {
  // Splits at the "&" lines and drops them. What follows the last write, here "J" and "T", stays
  // attached to it.
  EXPECT_EQ(ops::chart_writes(kTwoWrites),
            (std::vector<std::string>{"D\t{}\nI\ta\nM\tfull\n", "D\t{}\nI\tb\nM\tfull\nJ\t{\"ok\":true,\"x\":1}\nT\t0.1\n"}));
  // An answer without a chart write gives an empty list, not one piece holding the "J" line.
  EXPECT_TRUE(ops::chart_writes("J\t{}\n").empty());
  // When both keys are present, place_chart wins over chart_relay.
  auto f = ops::follow_up(plv_json::parse_or(R"j({"place_chart":{"x":1},"chart_relay":{"op":"ListCharts"}})j"));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->name, "PlaceChart");
  f = ops::follow_up(plv_json::parse_or(R"j({"chart_relay":{"op":"ListCharts","charts":[]}})j"));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->name, "ListCharts");
  // The operation gives the follow-up its name and also stays among the arguments.
  EXPECT_EQ(plv_json::dump(f->arguments), "{\"charts\":[],\"op\":\"ListCharts\"}");
  // The operation asked for has to be an accepted one; AddSlide gives no follow-up.
  EXPECT_FALSE(ops::follow_up(plv_json::parse_or(R"j({"chart_relay":{"op":"AddSlide"}})j")));
  f = ops::follow_up(plv_json::parse_or(R"j({"same_scale_on_slide":["pptcom:a"],"slide_id":3})j"));
  ASSERT_TRUE(f);
  // The charts go out twice, as chart_refs and as slide_charts, and keys the reply lacks are sent
  // as null.
  EXPECT_EQ(plv_json::dump(f->arguments),
            "{\"chart_refs\":[\"pptcom:a\"],\"on_slide\":true,\"presentation\":null,\"slide_charts\":[\"pptcom:a\"],"
            "\"slide_docs\":null,\"slide_id\":3}");

  const std::string box_message = "give the whole box x, y, w, h in points (w and h above 0), or none";
  // Three outcomes: no box, a message, or a box. An x of null counts as not given, so this is
  // "none" and not an incomplete box.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(ops::box_arg(plv_json::parse_or(R"j({"x":null})j"))));
  EXPECT_EQ(std::get<std::string>(ops::box_arg(plv_json::parse_or(R"j({"x":0,"y":0,"w":100,"h":0})j"))), box_message);
  // A width of 7000 is refused with the same message as a height of 0, though 6000 passes below.
  EXPECT_EQ(std::get<std::string>(ops::box_arg(plv_json::parse_or(R"j({"x":0,"y":0,"w":7000,"h":10})j"))), box_message);
  // A negative position is fine, since a box can start off the slide; only the sizes must be above
  // 0.
  EXPECT_EQ(std::get<ops::Box>(ops::box_arg(plv_json::parse_or(R"j({"x":-5,"y":0,"w":6000,"h":10})j"))),
            (ops::Box{-5, 0, 6000, 10}));
}

}  // namespace ops_test
