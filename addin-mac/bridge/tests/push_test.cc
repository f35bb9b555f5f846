// The push channel's frames: how the stream is cut into messages, and which
// pushed operations may reach the VBA at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge_env.h"
#include "plvmac/bridge.h"
#include "plvmac/plvmac.h"
#include "scripted_peer.h"

namespace push_test {

using scripted_peer::framed;
using scripted_peer::ScriptedPeer;

// Feeds byte pieces through plvmac::split_frames, checks frames against plvmac::frame_refusal,
// then sends one refused and one accepted frame through push_handle with a scripted peer in the
// helper's place. The splitting cases collect their result in this struct: the messages in arrival
// order, whether the stream is still usable, and the bytes left over. In the last test control
// passes from push_handle through the main queue to a registered callback, which logs into a list
// that outlives the test, so that list is emptied before it is checked.
struct Split {
  std::vector<std::string> got;
  bool ok = true;
  std::string left;
};

// Plays the receive loop: one buffer lives across the pieces and split_frames takes finished
// frames off its front. With "1" then "0\n0123456789" the first call finds no complete length line
// and leaves "1" in place; the second sees "10\n" and hands over ten bytes.
Split split(std::vector<std::string> pieces) {
  Split out;
  std::string buf;
  for (const auto& p : pieces) {
    buf += p;
    out.ok = plvmac::split_frames(buf, [&](const std::string& m) { out.got.push_back(m); });
    // A broken stream has no known frame boundary any more, so later pieces are not fed in.
    if (!out.ok) break;
  }
  out.left = buf;
  return out;
}

TEST(PushFrames, SplitsWholeFramesAndWaitsForTheRest) {
  struct Case {
    const char* what;
    std::vector<std::string> pieces;
    std::vector<std::string> got;
    bool ok;
    std::string left;
  };
  // The length counts bytes: 0xC3 opens a two-byte UTF-8 sequence, but 0x28 cannot continue one.
  // The frame is well cut and badly encoded, so the frame after it is still found.
  const std::string bad_utf8 = "2\n\xC3\x28";
  // The limits are tested from both sides or just past the edge: 23 against 24 bytes without a
  // line feed, and 8388609, which is 8 * 1024 * 1024 + 1. A break also empties the buffer, so the
  // good "2\nGS" behind the zero length is lost.
  const Case cases[] = {
      {"two frames in one receive, in order", {"2\nGS4\nQ\tA\nx"}, {"GS", "Q\tA\n"}, true, "x"},
      {"a frame split across receives",
       {"11\nQ\tAdd", "Slide\n", "x"},
       {"Q\tAddSlide\n"},
       true,
       "x"},
      {"a split length line", {"1", "0\n0123456789"}, {"0123456789"}, true, ""},
      {"23 bytes without a line feed wait", {std::string(23, '1')}, {}, true, std::string(23, '1')},
      {"24 bytes without a line feed break the stream", {std::string(24, '1')}, {}, false, ""},
      {"a length of 0 breaks the stream", {"0\n"}, {}, false, ""},
      {"a length over 8 MiB breaks the stream", {"8388609\nx"}, {}, false, ""},
      {"frames before a broken one are handled", {"2\nGS0\n2\nGS"}, {"GS"}, false, ""},
      {"a frame that is not UTF-8 is skipped", {bad_utf8 + "2\nGS"}, {"GS"}, true, ""},
  };
  for (const auto& c : cases) {
    const Split s = split(c.pieces);
    EXPECT_EQ(s.got, c.got) << c.what;
    EXPECT_EQ(s.ok, c.ok) << c.what;
    EXPECT_EQ(s.left, c.left) << c.what;
  }
}

TEST(PushFrames, OnlyKnownOperationsWithPlainMembersReachTheVba) {
  struct Case {
    std::string frame;
    const char* refusal;  // a part of the refusal, or null when it may run
  };
  const std::string om = "Q\tObjectModel\naction\tget\npath\tActivePresentation.Slides(1)\n";
  // Carriage returns are dropped before the check, in keys as well as values, so "na\rme" still
  // counts as a name line. A backslash escape or a trailing space is refused as not plain instead
  // of being decoded or trimmed.
  const Case cases[] = {
      {"Q\tAddSlide\nlayout\tTitle\nindex\t2\n", nullptr},
      {"Q\tGetSelection\n", nullptr},
      {"Q\tCheckEditable\nop\tSetChartDocument\nchart_ref\t3\n", nullptr},
      {"Q\tApplyCopies\nslides.0\t256\n", nullptr},
      {om +
           "segments.0.name\tActivePresentation\nsegments.1.args.0\ti:1\nsegments.1.name\tSlides\n",
       nullptr},
      // Names are compared exactly, as the helper relays them.
      {"Q\taddslide\n", "addslide is not an operation the add-in runs"},
      {"Q\tAddSlide\tx\n", "is not an operation the add-in runs"},
      {"Q\tRunMacro\nname\tx\n", "RunMacro is not an operation the add-in runs"},
      {"Q\t\n", "is not an operation the add-in runs"},
      {"GS", "not an operation frame"},
      // A walk step that leaves the decks, in any case, or disguised.
      {om + "segments.0.name\tApplication\nsegments.1.name\tQuit\n", "Quit is refused here"},
      {om + "segments.0.name\tActivePresentation\nsegments.1.name\tsaveas\n",
       "saveas is refused here"},
      {om + "segments.12.name\tVBProject\r\n", "VBProject is refused here"},
      {om + "segments.0.name\t\\u0051uit\n", "not a plain name"},
      {om + "segments.0.name\tQuit \n", "not a plain name"},
      {om + "segments.0.name\t\n", "not a plain name"},
      {om + "segments.0.na\rme\tQuit\n", "Quit is refused here"},
      // Keys that only look like a walk step are not one.
      {om + "segments.x.name\tQuit\n", "names no member"},
      {om + "xsegments.0.name\tQuit\n", "names no member"},
      {"Q\tObjectModel\n", "names no member"},
  };
  for (const auto& c : cases) {
    const auto why = plv_base::error_of(plvmac::frame_refusal(c.frame));
    if (!c.refusal) {
      EXPECT_FALSE(why.has_value()) << c.frame << ": " << why.value_or("");
    } else {
      // Must stop the test here, because the next check dereferences the optional.
      ASSERT_TRUE(why.has_value()) << c.frame;
      EXPECT_NE(why->find(c.refusal), std::string::npos) << c.frame << ": " << *why;
    }
  }
}

// The callback is a plain function without a context argument, so its record has to sit in static
// storage.
std::vector<std::pair<long long, long long>>& calls() {
  static std::vector<std::pair<long long, long long>> c;
  return c;
}

long long record(long long op, long long arg) {
  calls().emplace_back(op, arg);
  return 0;
}

TEST(PushFrames, ARefusedOperationIsAnsweredAndNeverWritten) {
  ScriptedPeer peer([](const std::string&) { return framed("ok\n"); });
  plvmac_set_cb(record);
  // Work queued earlier is run before the list is cleared; otherwise its calls would be counted
  // below.
  plvmac_run_main_queue();
  calls().clear();
  bridge_env::remove("op.txt");

  plvmac::push_handle(
      "Q\tObjectModel\naction\tcall\nsegments.0.name\tApplication\nsegments.1.name\tRun\n");
  plvmac_run_main_queue();
  EXPECT_FALSE(std::filesystem::exists(plvmac::path_of("op.txt")));
  EXPECT_TRUE(calls().empty());
  const auto lines = peer.lines();
  ASSERT_FALSE(lines.empty());
  // Just the last line is compared, since the peer may have recorded other requests first. The
  // refusal names Run, the second step, and not Application before it.
  EXPECT_EQ(lines.back(),
            "vbadone\t{\"error\":{\"code\":\"refused\",\"message\":\"Run is refused here: it "
            "reaches outside the "
            "deck\"},\"ok\":false}");
  EXPECT_NE(
      bridge_env::slurp("events.jsonl").find("\"ev\":\"vba_op_refused\",\"op\":\"ObjectModel\""),
      std::string::npos);

  // A relayed operation with its argument lines goes whole to op.txt.
  const std::string add = "Q\tAddSlide\nlayout\tTitle Only\nindex\t2\n";
  plvmac::push_handle(add);
  // Read before the queue runs: push_handle has written the file by the time it returns, while the
  // callback waits for the main queue.
  EXPECT_EQ(bridge_env::slurp("op.txt"), add);
  plvmac_run_main_queue();
  EXPECT_EQ(calls(), (std::vector<std::pair<long long, long long>>{{7, 0}}));
  EXPECT_NE(bridge_env::slurp("events.jsonl").find("\"ev\":\"vba_op\",\"op\":\"AddSlide\""),
            std::string::npos);
  // The registration would outlast this test, so it is replaced with null.
  plvmac_set_cb(nullptr);
}

}  // namespace push_test
