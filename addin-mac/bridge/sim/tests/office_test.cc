// The simulated PowerPoint's object model answering relayed frames as the
// VBA does: a script of what an agent asks, checked in the answers and in
// the deck.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "plv_json/json.h"
#include "plvmac_sim/office.h"

namespace office_test {

using plv_json::Value;
using plvmac_sim::Deck;
using plvmac_sim::Office;

// Each test gets its own deck and office, and the two are tied: a frame run through the office
// changes `deck`, so a test can check both the answer and the slides. A new deck already holds one
// slide, which is why the first slide a test adds is number 2.
struct OfficeTest : ::testing::Test {
  void SetUp() override {
    // The test's name is part of the folder's name, so tests of this fixture do not meet in one
    // folder, and TearDown can remove the whole of it.
    folder = std::filesystem::temp_directory_path() /
             ("plvmac-office-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
              "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  // The first line of a frame is "Q", a tab and the method's name. For "Q\tAddSlide\n" the line
  // break is at 10, so substr(2, 8) gives "AddSlide"; the office gets the whole frame as well. If
  // there is no answer the test is marked failed but goes on with an empty Value.
  Value ask(const std::string& frame) {
    const auto nl = frame.find('\n');
    auto answer = office.run(frame.substr(2, nl - 2), frame);
    EXPECT_TRUE(answer) << frame;
    return plv_json::parse_or(answer.value_or(""), Value());
  }
  // Folds both outcomes into one word to compare: an answer without an "error" member counts as
  // "ok", otherwise the error's own code is returned, which must be a text.
  static std::string code(const Value& v) {
    const Value* e = plv_json::find(v, "error");
    return e ? plv_json::find(*e, "code")->get<std::string>() : std::string("ok");
  }
  std::filesystem::path folder;
  Deck deck;
  // Must stay declared after `deck`: members are built in the order they are declared, and the
  // office is built on the deck.
  Office office{deck, folder.string()};
};

TEST_F(OfficeTest, FramesBecomeTreesWithArraysAndDecodedTexts) {
  // The "Q" line adds nothing to the tree, dots in a key open a level, and keys counting up from 0
  // become an array. The line "broken" has no tab and is passed over without spoiling the rest.
  const Value t = plvmac_sim::frame_tree(
      "Q\tRunCommands\ncommands.0.command\tformat.bold\ncommands.0.args.ids.0\t5\ncommands.0.args."
      "ids.1\t7\n"
      "commands.1.command\tshape.fill\nx\t12\nbroken\n");
  // Values stay texts, "12" and not 12, since a frame carries no types here. Members do not keep
  // the frame's order: "args" comes before "command", though it was sent after it.
  EXPECT_EQ(plv_json::dump(t),
            "{\"commands\":[{\"args\":{\"ids\":[\"5\",\"7\"]},\"command\":\"format.bold\"},{"
            "\"command\":\"shape.fill\"}],"
            "\"x\":\"12\"}");
  // A run with a gap stays an object; a key that is both text and members
  // keeps the text.
  EXPECT_EQ(plv_json::dump(plvmac_sim::frame_tree("Q\tX\na.0\t1\na.2\t2\nb\tt\nb.c\tu\n")),
            "{\"a\":{\"0\":\"1\",\"2\":\"2\"},\"b\":\"t\"}");
}

TEST_F(OfficeTest, SlidesAndShapesChangeOnlyWhenTheWholeCallHolds) {
  EXPECT_EQ(code(ask("Q\tAddSlide\nlayout\tTitle Only\ntitle\tPlan\n")), "ok");
  // Stops the test here if the slide is missing, as the next lines index slides[1]. Frames count
  // slides from 1, so their index 2 is slides[1].
  ASSERT_EQ(deck.slides.size(), 2u);
  EXPECT_EQ(deck.slides[1].items.front().text(), "Plan");
  const Value box = ask("Q\tAddTextBox\nindex\t2\nx\t10\ny\t400\nw\t300\ntext\tHello\n");
  const long long id = plv_json::find(box, "shape_id")->get<std::int64_t>();
  // Taken after the last good call, so any change that a refused call leaves behind shows as a
  // different number.
  const long revision = deck.revision();
  // Refused calls, each with its code, and nothing changed.
  const std::pair<std::string, std::string> bad[] = {
      {"Q\tAddSlide\nindex\t9\n", "invalid_args"},
      {"Q\tAddSlide\nlayout\tNope\n", "not_found"},
      {"Q\tMoveSlide\nindex\t1\nto_index\t3\n", "invalid_args"},
      {"Q\tDeleteSlide\nslide_id\t999\n", "not_found"},
      {"Q\tSetText\nindex\t2\nshape_id\t99\ntext\tx\n", "not_found"},
      {"Q\tRunCommands\nindex\t2\ncommands.0.command\tformat.bold\ncommands.0.args.ids.0\t99\n",
       "not_found"},
      {"Q\tRunCommands\nindex\t2\ncommands.0.command\tformat.bold\ncommands.0.args.ids.0\t" +
           std::to_string(id) + "\ncommands.1.command\tanimation.add\ncommands.1.args.ids.0\t" +
           std::to_string(id) + "\n",
       "invalid_args"},
      {"Q\tObjectModel\nsegments.0.name\tActivePresentation\nsegments.1.name\tNope\n",
       "object_model"},
  };
  // The batch with two commands matters most: its first command is valid alone, and the second,
  // sent without an effect, is refused, so the whole frame must be.
  for (const auto& [frame, want] : bad) EXPECT_EQ(code(ask(frame)), want) << frame;
  EXPECT_EQ(deck.revision(), revision);
  // The text box was added last, so it is the back item; bold here would mean the refused batch
  // had kept its first half.
  EXPECT_FALSE(deck.slides[1].items.back().runs.front().bold);
  // The good command lands, as one change.
  EXPECT_EQ(
      code(
          ask("Q\tRunCommands\nindex\t2\ncommands.0.command\tformat.bold\ncommands.0.args.ids.0\t" +
              std::to_string(id) + "\ncommands.0.args.on\ttrue\n")),
      "ok");
  EXPECT_TRUE(deck.slides[1].items.back().runs.front().bold);
  // Walks ActivePresentation.Slides.Item(2).Shapes.Count one segment at a time; the argument "i:2"
  // carries its type in front of its value.
  const Value walked =
      ask("Q\tObjectModel\naction\tget\nsegments.0.name\tActivePresentation\nsegments.1."
          "name\tSlides\nsegments.2.name\t"
          "Item\nsegments.2.args.0\ti:2\nsegments.3.name\tShapes\nsegments.4.name\tCount\n");
  // The two shapes are the title and the text box added above.
  EXPECT_EQ(plv_json::as_double(*plv_json::find(walked, "value")), 2);
}

TEST_F(OfficeTest, ASavedPresentationOpensAsItWasAndReadOnlyRefusesChanges) {
  // The body holds a backslash and an "n", not a real line break, which would end the line of the
  // frame.
  ask("Q\tAddSlide\nlayout\tTitle and Content\ntitle\tOne\nbody\tLine 1\\nLine 2\n");
  ask("Q\tSetNotes\nindex\t2\ntext\tSay it\n");
  const std::string file = (folder / "deck.pptx").string();
  EXPECT_EQ(code(ask("Q\tClosePresentation\n")), "unsaved_changes");
  // The deck has never been saved, so there is no path to fall back on and one must be given.
  EXPECT_EQ(code(ask("Q\tSavePresentation\n")), "invalid_args");
  EXPECT_EQ(code(ask("Q\tSavePresentation\npath\t" + file + "\n")), "ok");
  const std::string saved = office.saved_text();
  EXPECT_EQ(code(ask("Q\tClosePresentation\n")), "ok");
  EXPECT_EQ(deck.slides.size(), 1u);
  const Value opened = ask("Q\tOpenPresentation\npath\t" + file + "\nread_only\ttrue\n");
  EXPECT_EQ(plv_json::find(opened, "name")->get<std::string>(), "deck.pptx");
  EXPECT_EQ(office.saved_text(), saved);
  EXPECT_EQ(deck.slides[1].notes, "Say it");
  // SavePresentation without a path now answers "read_only" instead of "invalid_args", and
  // CheckEditable refuses before any chart is made.
  for (const char* frame : {"Q\tAddSlide\n", "Q\tSetNotes\nindex\t1\ntext\tx\n",
                            "Q\tSavePresentation\n", "Q\tCheckEditable\nop\tCreateChart\n"})
    EXPECT_EQ(code(ask(frame)), "read_only") << frame;
  EXPECT_EQ(office.saved_text(), saved);
  // The stream is a temporary, closed at the end of this statement, so the junk is on disk before
  // the next line opens it.
  std::ofstream(folder / "junk.pptx") << "PK not ours";
  EXPECT_EQ(code(ask("Q\tOpenPresentation\npath\t" + (folder / "junk.pptx").string() + "\n")),
            "open_failed");
}

// What the ribbon's commands set is part of the presentation: saved and
// opened again, the slide is as the commands left it.
TEST_F(OfficeTest, WhatRibbonCommandsSetIsSavedAndOpensAgain) {
  ask("Q\tAddSlide\nlayout\tBlank\n");
  const auto id_of = [](const Value& v) {
    return plv_json::find(v, "shape_id")->get<std::int64_t>();
  };
  const std::string shape = std::to_string(id_of(
      ask("Q\tAddShape\nindex\t2\npreset\ttriangle\nx\t10\ny\t20\nw\t80\nh\t40\ntext\tGo\n")));
  const std::string table = std::to_string(
      id_of(ask("Q\tInsertTable\nindex\t2\nrows\t2\ncols\t2\nx\t300\ny\t300\nw\t200\nh\t80\n")));
  // Eight commands in one frame, numbered 0 to 7. Unlike slides, table cells and columns count
  // from 0: the merge from 0,0 to 1,0 joins two rows of the first column, and col 1 is the second
  // column.
  const std::string frame =
      "Q\tRunCommands\nindex\t2\n"
      "commands.0.command\tshape.flip\ncommands.0.args.axis\tvertical\ncommands.0.args.ids.0\t" +
      shape + "\ncommands.1.command\tformat.strikethrough\ncommands.1.args.ids.0\t" + shape +
      "\ncommands.2.command\tformat.margins\ncommands.2.args.left\t20\ncommands.2.args.ids.0\t" +
      shape +
      "\ncommands.3.command\ttable.merge\ncommands.3.args.from.0\t0\ncommands.3.args.from.1\t0"
      "\ncommands.3.args.to.0\t1\ncommands.3.args.to.1\t0\ncommands.3.args.id\t" +
      table +
      "\ncommands.4.command\ttable.columnWidth\ncommands.4.args.col\t1\ncommands.4.args.width\t150"
      "\ncommands.4.args.id\t" +
      table +
      "\ncommands.5.command\tdesign.background\ncommands.5.args.color\t#102030"
      "\ncommands.6.command\ttransition.set\ncommands.6.args.kind\tfade"
      "\ncommands.7.command\tanimation.add\ncommands.7.args.effect\twipe\ncommands.7.args.ids.0\t" +
      shape + "\n";
  const Value ran = ask(frame);
  ASSERT_EQ(code(ran), "ok") << plv_json::dump(ran);
  EXPECT_EQ(plv_json::find(ran, "ran")->get<std::int64_t>(), 8);
  // A copy, not a reference, because the deck's slides are replaced further down and the last
  // check still needs the slide as the commands left it.
  const plvmac_sim::Slide made = deck.slides[1];
  const std::string saved = office.saved_text();
  plvmac_sim::Presentation again;
  ASSERT_TRUE(office.open_text(saved, again).ok());
  ASSERT_EQ(again.slides.size(), 2u);
  const plvmac_sim::Slide& s = again.slides[1];
  EXPECT_EQ(s.background, "#102030");
  EXPECT_EQ(s.transition.kind, "fade");
  // The frame gave only the kind, so this is the duration filled in for it, and it must survive
  // saving too.
  EXPECT_EQ(s.transition.duration_ms, 700);
  ASSERT_EQ(s.animations.size(), 1u);
  EXPECT_EQ(s.animations[0].effect, "wipe");
  const auto& tri = s.items[0];
  EXPECT_TRUE(tri.flip_v);
  EXPECT_FALSE(tri.flip_h);
  EXPECT_TRUE(tri.runs.at(0).strike);
  EXPECT_EQ(tri.margin_left, 20);
  const auto& look = s.items[1].table;
  ASSERT_EQ(look.merges.size(), 1u);
  EXPECT_EQ(look.merges[0].rows, 2);
  // A table 200 wide with two columns starts at 100 each; widening the second to 150 leaves the
  // first alone, and the table grows to 100 + 150 = 250.
  EXPECT_EQ(look.col_widths, (std::vector<double>{100, 150}));
  EXPECT_EQ(s.items[1].w, 250);
  // The same text again: nothing is lost or added on the way.
  Office other{deck, folder.string()};
  deck.slides = again.slides;
  EXPECT_EQ(other.saved_text(), saved);
  EXPECT_EQ(made.items[1].table.col_widths, look.col_widths);
}

// What an agent deletes or groups leaves PowerPoint's selection, as it
// leaves the slide: the selection names only shapes that are there.
TEST_F(OfficeTest, ShapesThatLeaveTheSlideLeaveTheSelection) {
  const long long a = plv_json::find(ask("Q\tAddTextBox\nindex\t1\nx\t10\ny\t10\nw\t100\ntext\tA\n"),
                                     "shape_id")->get<long long>();
  const long long b = plv_json::find(ask("Q\tAddTextBox\nindex\t1\nx\t10\ny\t90\nw\t100\ntext\tB\n"),
                                     "shape_id")->get<long long>();
  const long long c = plv_json::find(ask("Q\tAddTextBox\nindex\t1\nx\t10\ny\t190\nw\t100\ntext\tC\n"),
                                     "shape_id")->get<long long>();
  // Asks the office afresh at each call; an answer without "shape_ids" reads as an empty
  // selection.
  auto selected = [&] {
    const Value answer = ask("Q\tGetSelection\n");
    const Value* ids = plv_json::find(answer, "shape_ids");
    std::vector<long long> out;
    if (ids)
      for (const auto& v : *ids) out.push_back(v.get<long long>());
    return out;
  };
  const std::string all = "shape_ids.0\t" + std::to_string(a) + "\nshape_ids.1\t" +
                          std::to_string(b) + "\nshape_ids.2\t" + std::to_string(c) + "\n";
  ASSERT_EQ(code(ask("Q\tSelect\nindex\t1\n" + all)), "ok");
  ASSERT_EQ(selected(), (std::vector<long long>{a, b, c}));
  ASSERT_EQ(code(ask("Q\tDeleteShapes\nindex\t1\nshape_ids.0\t" + std::to_string(b) + "\n")), "ok");
  EXPECT_EQ(selected(), (std::vector<long long>{a, c}));
  ASSERT_EQ(code(ask("Q\tRunCommands\nindex\t1\ncommands.0.command\tarrange.group\n"
                     "commands.0.args.ids.0\t" + std::to_string(a) + "\ncommands.0.args.ids.1\t" +
                     std::to_string(c) + "\n")),
            "ok");
  // Grouping takes both remaining shapes out of the selection, and the new group does not take
  // their place.
  EXPECT_EQ(selected(), std::vector<long long>{});
  // The line breaks on both sides make the search match a whole line, not part of a longer one.
  EXPECT_NE(deck.description().find("\nP\t0\n"), std::string::npos);
}

}  // namespace office_test
