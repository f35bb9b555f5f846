// The settle step after an overlay event and the overlay status line, driven
// by a scripted overlay session over charts loaded through the dispatcher.
#include <gtest/gtest.h>

#include <deque>

#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/overlay/requests.h"
#include "plv_pptx_mac_helper/protocol.h"

namespace overlay_settle_test {

namespace h = plv_pptx_mac_helper;
namespace ov = plv_pptx_mac_helper::overlay;
using h::protocol::Error;
using h::protocol::Helper;

// An overlay session that hands out queued requests and records each call.
class Script final : public ov::Session {
 public:
  // Returned by current(); an empty id stands for no current chart, and the settle then paints but
  // asks for no card.
  std::string current_id;
  // Each flush takes one entry from the front. A flush on an empty queue yields default Requests,
  // which is what lets a settle that flushes twice come to rest.
  std::deque<ov::Requests> queued;
  std::optional<ov::Point> pointer;
  std::optional<ov::Click> pending;
  ov::Interaction state;
  // Ordered log that the tests compare whole. Only some calls enter it: cursor_at shows up in the
  // answer alone, and current, last_pointer and interaction leave no trace.
  std::vector<std::string> calls;

  std::string current() const override { return current_id; }
  ov::Requests flush(std::string& answer) override {
    calls.push_back("flush");
    // Written before the queue is looked at, so every flush leaves this marker in the answer, even
    // one that has nothing to hand out.
    answer += "c\tflushed\n";
    if (queued.empty()) return {};
    auto r = std::move(queued.front());
    queued.pop_front();
    return r;
  }
  void sync(const Helper&) override { calls.push_back("sync"); }
  void paint(std::string& answer) override {
    calls.push_back("paint");
    answer += "b\tpaint\n";
  }
  void card(h::chart::Chart& chart, std::string& answer) override {
    calls.push_back("card");
    answer += "card\t" + chart.id + "\n";
  }
  std::optional<ov::Point> last_pointer() const override { return pointer; }
  void hover_at(double x, double y) override { calls.push_back("hover " + num(x) + " " + num(y)); }
  void cursor_at(double, double, std::string& answer) override { answer += "u\tarrow\n"; }
  std::optional<ov::Click> take_click() override {
    // Logged whether or not a click is waiting, so "take" proves that the helper asked, not that
    // it got one. The exchange below empties pending, so a click is delivered once.
    calls.push_back("take");
    return std::exchange(pending, std::nullopt);
  }
  void click(const ov::Click& c) override {
    // Only x and the modifiers are logged: Click{7, 8, false, 2} becomes "click 7 2".
    calls.push_back("click " + num(c.x) + " " + std::to_string(c.modifiers));
  }
  void right_press(double x, double) override { calls.push_back("right " + num(x)); }
  void clear_handle_move() override { calls.push_back("clear"); }
  ov::Interaction interaction() const override { return state; }

  // Drops the fraction, so 40.9 would log as "40"; tests that compare log entries use whole
  // coordinates.
  static std::string num(double v) { return std::to_string(static_cast<long long>(v)); }
  // Matches whole entries, so counting "hover" would not find "hover 40 50".
  std::size_t count(std::string_view call) const {
    return std::count(calls.begin(), calls.end(), call);
  }
};

struct Fixture {
  int next = 0;
  // The id maker captures this and advances next, giving "id-0", "id-1" and so on. A Fixture must
  // therefore stay where it was built, since a copied one would still count through the first
  // object.
  Helper helper{h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
                [this] { return "id-" + std::to_string(next++); }};
  Script session;

  // Loads the default document under the given id. std::to_string keeps six decimals, so 12.34567
  // arrives as 12.345670. A failed ASSERT here returns from load only; the calling test carries
  // on.
  void load(const std::string& id, double left, double top) {
    const auto r =
        helper.handle("load\t" + id + "\t" + std::to_string(left) + "\t" + std::to_string(top) +
                      "\t" + plv_json::dump(plv_pptx_engine::document::default_document()));
    ASSERT_TRUE(std::holds_alternative<std::string>(r)) << std::get<Error>(r).message;
  }
  std::string settle(ov::Requests r) {
    // Added at the back, so requests a test has already queued are handed out first.
    session.queued.push_back(std::move(r));
    std::string answer;
    if (auto done = helper.settle_overlay(session, answer); !done.ok()) {
      ADD_FAILURE() << done.error().code << " " << done.error().message;
    }
    return answer;
  }
  // Counterpart of settle for requests that must be refused. If the settle succeeds it records a
  // failure and returns an empty Error, so the caller's own comparison normally fails as well.
  Error fails(ov::Requests r) {
    session.queued.push_back(std::move(r));
    std::string answer;
    auto done = helper.settle_overlay(session, answer);
    if (done.ok()) {
      ADD_FAILURE() << "settled: " << answer.substr(0, 80);
      return {};
    }
    return done.error();
  }
};

// The ids of the "I" lines of an answer, in order.
std::vector<std::string> written_ids(const std::string& answer) {
  std::vector<std::string> out;
  std::size_t at = 0;
  // The match needs a newline in front, so an "I" line that opens the answer is not found. The
  // newline that ends an id is left unconsumed and can begin the next match.
  while ((at = answer.find("\nI\t", at)) != std::string::npos) {
    at += 3;
    out.push_back(answer.substr(at, answer.find('\n', at) - at));
  }
  return out;
}

// Fills in the frame alone, leaving reason, writes, command and click_pending at their defaults,
// so a test sees only the frame path.
ov::Requests frame(ov::Frame f) {
  ov::Requests r;
  r.frame = std::move(f);
  return r;
}

TEST(OverlaySettle, MovesSkipChartsThatAreNotHeld) {
  Fixture f;
  f.load("a", 10, 20);
  f.session.current_id = "a";
  // Copied before the settle because the move changes the held chart's anchors in place.
  const double left = f.helper.held("a")->anchor_left, top = f.helper.held("a")->anchor_top;
  // The id "gone" is not held. A move drops it without an error and the "F" line names just "a",
  // whereas resizes and copies answer "stale" for such an id.
  const std::string answer = f.settle(frame(ov::Moves{1.5, -2.25, {"a", "gone"}}));
  EXPECT_EQ(answer, "c\tflushed\nF\tmove\ta\t1.5000\t-2.2500\nb\tpaint\ncard\ta\n");
  EXPECT_DOUBLE_EQ(f.helper.held("a")->anchor_left, left + 1.5);
  EXPECT_DOUBLE_EQ(f.helper.held("a")->anchor_top, top - 2.25);
  EXPECT_EQ(f.session.count("sync"), 1u);
}

TEST(OverlaySettle, ResizesAnswerTheCurrentChartLast) {
  Fixture f;
  f.load("a", 0, 0);
  f.load("b", 400, 0);
  f.session.current_id = "a";
  // The entry for "a" comes first in the request, yet "a" is current, so its write has to follow
  // that of "b".
  const std::string answer =
      f.settle(frame(ov::Resizes{{{"a", 0, 0, 300, 200}, {"b", 400, 0, 320, 180}}}));
  EXPECT_EQ(written_ids(answer), (std::vector<std::string>{"b", "a"}));
  // The two entries are separated by one "&" line; both writes are whole.
  const auto amp = answer.find("\n&\nD\t");
  // Must hold before the next two checks, because npos would satisfy the first of them for any
  // position of "b".
  ASSERT_NE(amp, std::string::npos);
  EXPECT_LT(answer.find("I\tb\n"), amp);
  EXPECT_GT(answer.find("I\ta\n"), amp);
  EXPECT_EQ(answer.find("M\tdiff"), std::string::npos);
  EXPECT_NEAR(f.helper.held("a")->scene.width, 300, 0.01);
  EXPECT_NEAR(f.helper.held("b")->scene.height, 180, 0.01);
}

TEST(OverlaySettle, ACopyReplacesAChartHeldUnderItsNewId) {
  Fixture f;
  f.load("a", 10, 10);
  f.load("b", 500, 300);
  f.session.current_id = "a";
  ASSERT_TRUE(f.helper.handle("osc\t960\t540\t-").index() == 0);
  const std::string answer = f.settle(frame(ov::Copies{20, 30, {{"a", "b"}}}));
  EXPECT_EQ(written_ids(answer), std::vector<std::string>{"b"});
  const auto* copy = f.helper.held("b");
  ASSERT_TRUE(copy);
  // The offset counts from the source: "a" was loaded at 10, 10, so the copy belongs at 30, 40 and
  // not at 500, 300 where the old "b" stood.
  EXPECT_NEAR(copy->anchor_left, f.helper.held("a")->anchor_left + 20, 1e-9);
  EXPECT_NEAR(copy->anchor_top, f.helper.held("a")->anchor_top + 30, 1e-9);
  EXPECT_EQ(f.helper.shown()->known.pending_ids, std::vector<std::string>{"b"});
  // Still two, since the copy took the place of the chart already held as "b" instead of joining
  // it.
  EXPECT_EQ(f.helper.held_count(), 2u);
}

TEST(OverlaySettle, WritesWinOverACommandAndAreWrittenWithTheDragsName) {
  Fixture f;
  f.load("a", 0, 0);
  f.session.current_id = "a";
  bool ran = false;
  ov::Requests r;
  r.writes = ov::Writes{"legend drag", {{"title.visible", plv_json::Value(false)}}};
  // The lambda holds ran by reference, which works because the request is used up inside the
  // settle call below. Had the command run, the flag would be true.
  r.command = ov::Command{"anything", [&](h::chart::Chart&, const h::chart::Cx&) {
                            ran = true;
                            return plv_base::Status();
                          }};
  const std::string answer = f.settle(std::move(r));
  EXPECT_FALSE(ran);
  EXPECT_EQ(written_ids(answer), std::vector<std::string>{"a"});
  EXPECT_EQ(plv_json::find(*plv_json::find(f.helper.held("a")->document, "title"), "visible")
                ->get<bool>(),
            false);
}

TEST(OverlaySettle, ACommandRunsOnTheCurrentChart) {
  Fixture f;
  f.load("a", 0, 0);
  f.session.current_id = "a";
  ov::Requests r;
  r.command = ov::Command{"hide title", [](h::chart::Chart& chart, const h::chart::Cx& cx) {
                            // Edits a copy; the held chart changes only through replace_document,
                            // whose status becomes the command's result. The toggle reads a
                            // missing "visible" as true, so such a legend is turned off.
                            plv_json::Value d = chart.document;
                            d["legend"]["visible"] =
                                plv_json::Value(!d["legend"].value("visible", true));
                            return chart.replace_document(std::move(d), cx);
                          }};
  // A copy of the hash, not a reference, so it keeps the old value while the command replaces the
  // document.
  const std::string before = f.helper.held("a")->committed_hash;
  const std::string answer = f.settle(std::move(r));
  EXPECT_NE(f.helper.held("a")->committed_hash, before);
  EXPECT_NE(answer.find("V\t" + f.helper.held("a")->committed_hash + "\n"), std::string::npos);
}

TEST(OverlaySettle, ErrorsStopTheSettle) {
  Fixture f;
  f.load("a", 0, 0);
  f.session.current_id = "missing";
  ov::Requests writes;
  writes.writes = ov::Writes{"drag", {{"title.visible", plv_json::Value(false)}}};
  // Writes go to the session's current chart, so an id that is not held fails before any path is
  // applied.
  EXPECT_EQ(f.fails(writes), (Error{"stale", "the shown chart is not loaded"}));

  f.session.current_id = "a";
  ov::Requests bad;
  bad.writes = ov::Writes{"gap drag", {{"chartType", plv_json::Value(17)}}};
  const Error drag = f.fails(bad);
  EXPECT_EQ(drag.code, "drag");
  // rfind with position 0 tests for a prefix: the message must begin with the name given in
  // Writes, followed by the reason.
  EXPECT_EQ(drag.message.rfind("gap drag: ", 0), 0u) << drag.message;

  ov::Requests failing;
  // A failing command passes its status text on unchanged under the code "command", without the
  // name prefix that drags get.
  failing.command = ov::Command{"x", [](h::chart::Chart&, const h::chart::Cx&) {
                                  return plv_base::Status("no such series");
                                }};
  EXPECT_EQ(f.fails(failing), (Error{"command", "no such series"}));

  // The first resize stays applied when the second chart is not held.
  EXPECT_EQ(f.fails(frame(ov::Resizes{{{"a", 0, 0, 250, 150}, {"gone", 0, 0, 10, 10}}})),
            (Error{"stale", "the shown chart is not loaded"}));
  // Width 250 comes from the first entry of the failed request: entries are applied one after
  // another and nothing is rolled back.
  EXPECT_NEAR(f.helper.held("a")->scene.width, 250, 0.01);
  EXPECT_EQ(f.fails(frame(ov::Copies{0, 0, {{"gone", "new"}}})),
            (Error{"stale", "the shown chart is not loaded"}));
  // The log was never cleared, so this covers all the failed settles above: none of them reached
  // the paint step.
  EXPECT_EQ(f.session.count("paint"), 0u);
}

TEST(OverlaySettle, ATickWithNothingPendingOnlyPaints) {
  Fixture f;
  f.load("a", 0, 0);
  f.session.current_id = "a";
  EXPECT_EQ(f.settle({}), "c\tflushed\nb\tpaint\ncard\ta\n");
  // With no request there is nothing to bring the session up to date with, so sync is left out.
  EXPECT_EQ(f.session.count("sync"), 0u);
  f.session.current_id = "";
  EXPECT_EQ(f.settle({}), "c\tflushed\nb\tpaint\n");
}

TEST(OverlaySettle, SyncSoonReplaysTheHoverAndAPendingClick) {
  Fixture f;
  f.load("a", 0, 0);
  f.session.current_id = "a";
  f.session.pointer = ov::Point{40, 50};
  ov::Requests r;
  r.reason = "sync_soon";
  std::string answer = f.settle(r);
  // The hover is replayed after sync and before paint, at the last pointer position. No "take"
  // appears because click_pending was not set.
  EXPECT_EQ(f.session.calls,
            (std::vector<std::string>{"flush", "sync", "hover 40 50", "paint", "card"}));
  EXPECT_NE(answer.find("u\tarrow\n"), std::string::npos);

  // A deferred click is replayed only on an engaged open view.
  f.session.calls.clear();
  f.session.pending = ov::Click{7, 8, false, 2};
  ov::Requests click;
  click.click_pending = true;
  f.settle(click);
  // The state is still the default one, so the click is taken from the session and then dropped.
  // The pointer is still set, but without the "sync_soon" reason there is no hover.
  EXPECT_EQ(f.session.calls, (std::vector<std::string>{"flush", "sync", "take", "paint", "card"}));

  f.session.calls.clear();
  f.session.state = ov::Interaction{"a", true, std::nullopt};
  f.session.pending = ov::Click{7, 8, false, 2};
  ov::Requests after;
  after.reason = "sync";
  // Queued by hand because the settle helper adds a single entry, while a replayed click makes the
  // helper flush a second time and pick up what the click caused.
  f.session.queued.push_back(click);
  f.session.queued.push_back(after);
  answer.clear();
  ASSERT_TRUE(f.helper.settle_overlay(f.session, answer).ok());
  // The second pass syncs for the reason "sync" but does not hover, although the pointer is known.
  EXPECT_EQ(f.session.calls, (std::vector<std::string>{"flush", "sync", "take", "click 7 2",
                                                       "clear", "flush", "sync", "paint", "card"}));

  f.session.calls.clear();
  // The third field is true, which sends the click to right_press. Nothing is queued for the
  // second flush this time, so no second sync follows.
  f.session.pending = ov::Click{9, 1, true, 0};
  f.settle(click);
  EXPECT_EQ(f.session.calls, (std::vector<std::string>{"flush", "sync", "take", "right 9", "clear",
                                                       "flush", "paint", "card"}));
}

TEST(OverlaySettle, ANewCurrentChartThatWasNotWrittenSendsItsGeometry) {
  // The session switches its current chart while flushing.
  class Switching final : public ov::Session {
   public:
    std::string id = "a";
    std::string current() const override { return id; }
    // Writes nothing to the answer, as do paint and card below, so whatever the answer ends up
    // holding was added by the helper itself.
    ov::Requests flush(std::string&) override {
      id = "b";
      return {};
    }
    void sync(const Helper&) override {}
    void paint(std::string&) override {}
    void card(h::chart::Chart&, std::string&) override {}
    std::optional<ov::Point> last_pointer() const override { return std::nullopt; }
    void hover_at(double, double) override {}
    void cursor_at(double, double, std::string&) override {}
    std::optional<ov::Click> take_click() override { return std::nullopt; }
    void click(const ov::Click&) override {}
    void right_press(double, double) override {}
    void clear_handle_move() override {}
    ov::Interaction interaction() const override { return {}; }
  };
  Fixture f;
  f.load("a", 0, 0);
  f.load("b", 300, 0);
  Switching session;
  std::string answer;
  ASSERT_TRUE(f.helper.settle_overlay(session, answer).ok());
  std::string geometry;
  f.helper.held("b")->geometry(geometry);
  // Without this check the comparison below would also pass if both strings were empty.
  EXPECT_FALSE(geometry.empty());
  EXPECT_EQ(answer, geometry);
}

TEST(OverlayStatus, AbsentFormsAndAnOpenView) {
  Fixture f;
  std::string line;
  // A null session is accepted: the line keeps all its fields and fills them with "-" or zeros.
  f.helper.status(nullptr, line);
  EXPECT_EQ(line, "s\t0\t-\t-\t0\t0.000\t0.000\t0.000\t0.000\t-\t-\t0\n");

  f.load("a", 12.34567, 20);
  f.load("b", 0, 0);
  ASSERT_EQ(f.helper.handle("osel\t1\ta\tb").index(), 0u);
  // The selection contains a tab, which would split the tab-separated status line; it is expected
  // back as "series 2".
  f.session.state = ov::Interaction{"a", true, "series\t2"};
  line.clear();
  f.helper.status(&f.session, line);
  const auto* a = f.helper.held("a");
  char frame[128];
  // Built from the chart's own values with three decimals, while the search for 12.346 below pins
  // the rounding of 12.34567 independently.
  std::snprintf(frame, sizeof frame, "%.3f\t%.3f\t%.3f\t%.3f", a->anchor_left, a->anchor_top,
                a->scene.width, a->scene.height);
  EXPECT_EQ(line, "s\t2\ta\t" + a->committed_hash + "\t1\t" + frame + "\ta b\tseries 2\t0\n");
  EXPECT_NE(line.find("\t12.346\t"), std::string::npos);

  // A view on a chart that is not held has the absent forms for values 2 to 8.
  f.session.state = ov::Interaction{"pruned", true, std::nullopt};
  line.clear();
  f.helper.status(&f.session, line);
  EXPECT_EQ(line, "s\t2\t-\t-\t0\t0.000\t0.000\t0.000\t0.000\ta b\t-\t0\n");

  // PowerPoint reports a chart the overlay's selection no longer holds.
  f.helper.shown_mut()->selected = {2};
  line.clear();
  f.helper.status(&f.session, line);
  EXPECT_EQ(line.substr(line.size() - 2), "1\n");

  // Both charts stay known; the ids are those of the one selected now (what
  // a clipboard key or Delete acts on), and none once PowerPoint reports
  // only shapes that are not charts.
  ASSERT_EQ(f.helper.handle("osel\t1\tb").index(), 0u);
  // status appends to the string, so it has to be emptied before each comparison.
  line.clear();
  f.helper.status(&f.session, line);
  EXPECT_EQ(line, "s\t2\t-\t-\t0\t0.000\t0.000\t0.000\t0.000\tb\t-\t0\n");
  // A selection report without ids gives "-" in the ids field, and the last value stays 0.
  ASSERT_EQ(f.helper.handle("osel\t2").index(), 0u);
  line.clear();
  f.helper.status(&f.session, line);
  EXPECT_EQ(line, "s\t2\t-\t-\t0\t0.000\t0.000\t0.000\t0.000\t-\t-\t0\n");
}

}  // namespace overlay_settle_test
