#include <gtest/gtest.h>

#include <stdexcept>

#include <cmath>

#include "cmd/frame.h"
#include "cmd/hooks.h"
#include "cmd/params.h"
#include "engine_fixture.h"

namespace frame_test {

using namespace cellwright_engine;
using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_core::value::Value;
using cellwright_model::cell::Cell;
using engine_fixture::Book;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;

cmd::Result echo(Session&, const Json& p) { return p; }
cmd::Result bad_params(Session&, const Json&) {
  return cmd::bad("test.bad", std::string_view("missing `x`"));
}
cmd::Result throws(Session& s, const Json&) {
  s.active_doc()->selection = Selection::at(5, 5);
  auto r = cmd::transact(s, [](cmd::Ctx& ctx) -> cmd::Result {
    ctx.workbook.sheet_mut(0)->set_value(0, 0, Value::number(99));
    return Json();
  });
  (void)r;
  throw std::runtime_error("boom");
}
cmd::Result bold_a1(Session& s, const Json&) {
  return cmd::transact(s, [](cmd::Ctx& ctx) -> cmd::Result {
    auto& wb = ctx.workbook;
    const auto id =
        wb.styles.derive(wb.sheet(0)->style_id(0, 0), [](auto& st) { st.font.bold = true; });
    wb.sheet_mut(0)->set_style(0, 0, id);
    return Json();
  });
}

const cmd::CommandSpec kEcho =
    cmd::row(cmd::kNone, "test.echo", "Echo", {}, "{}", &cmd::has_doc, &echo, cmd::kJournal);
const cmd::CommandSpec kBad = cmd::row(cmd::kNone, "test.bad", "Bad", {}, "{}", &cmd::has_doc,
                                       &bad_params, cmd::kJournal | cmd::kHistory);
const cmd::CommandSpec kThrow = cmd::row(cmd::kNone, "test.throw", "Throw", {}, "{}", &cmd::has_doc,
                                         &throws, cmd::kJournal | cmd::kHistory);
const cmd::CommandSpec kBold = cmd::row(cmd::kNone, "test.bold", "Bold\xE2\x80\xA6", {}, "{}",
                                        &cmd::has_doc, &bold_a1, cmd::kJournal | cmd::kHistory);

struct Frame : Book {
  void SetUp() override {
    Book::SetUp();
    for (const auto* spec : {&kEcho, &kBad, &kThrow, &kBold}) cmd::register_test_command(spec);
  }
  void TearDown() override { cmd::clear_test_commands(); }
};

TEST_F(Frame, NullParametersArriveAsAnEmptyObject) {
  EXPECT_EQ(ok(s, "test.echo", "null"), Json::object());
  EXPECT_EQ(ok(s, "test.echo", ""), Json::object());
  EXPECT_EQ(ok(s, "test.echo", "[1]"), Json::array({1}));
  EXPECT_EQ(fails(s, "test.echo", "{"),
            "invalid parameters for `test.echo`: parameters are not valid JSON");
}

TEST_F(Frame, BadParamsLeavesHistoryRevisionAndJournal) {
  set("A1", "1");
  const auto rev = doc().revision;
  const auto journal = s.journal.size();
  EXPECT_EQ(fails(s, "test.bad"), "invalid parameters for `test.bad`: missing `x`");
  EXPECT_EQ(doc().undo.size(), 1u);
  EXPECT_TRUE(doc().redo.empty());
  EXPECT_EQ(doc().revision, rev);
  EXPECT_EQ(s.journal.size(), journal);
}

TEST_F(Frame, InternalFailureRestoresWorkbookAndSelection) {
  set("A1", "1");
  const auto before = doc().workbook;
  const auto sel = doc().selection;
  const auto journal = s.journal.size();
  EXPECT_EQ(fails(s, "test.throw"),
            "internal error in `test.throw` (the workbook was kept as it was): boom");
  EXPECT_EQ(doc().workbook, before);
  EXPECT_EQ(doc().selection, sel);
  EXPECT_EQ(value("A1"), 1);
  EXPECT_EQ(doc().undo.size(), 1u);
  EXPECT_EQ(s.journal.size(), journal);
}

TEST_F(Frame, HistoryKeepsTheNewest100AndLabelsLoseTheirEllipsis) {
  for (int i = 0; i < 101; ++i) set("A1", std::to_string(i));
  ASSERT_EQ(doc().undo.size(), 100u);
  EXPECT_EQ(doc().revision, 102u);
  // The oldest entry (the empty sheet before the first edit) is gone.
  EXPECT_FALSE(doc().undo.front().workbook->sheet(0)->cells.get(0, 0) == nullptr);
  ok(s, "test.bold");
  EXPECT_EQ(doc().undo.back().label, "Bold");
}

TEST_F(Frame, JournalDropsItsOldestHalfPastTenThousand) {
  for (int i = 0; i < 10000; ++i) s.journal_append("test.echo", "{}");
  EXPECT_EQ(s.journal.size(), 10000u);
  ok(s, "test.echo", R"({"n":1})");
  ASSERT_EQ(s.journal.size(), 5001u);
  EXPECT_EQ(s.journal.back().params, R"({"n":1})");
}

TEST_F(Frame, JournalIsBoundedInBytesAndKeepsEntriesWhole) {
  const std::string big(kJournalByteLimit / 3, 'x');
  for (int i = 0; i < 4; ++i) s.journal_append("test.echo", big);
  EXPECT_EQ(s.journal.size(), 3u);
  EXPECT_LE(s.journal_bytes, kJournalByteLimit);
  EXPECT_EQ(s.journal.back().params.size(), big.size());
  // One entry larger than the whole bound still stays, alone.
  s.journal_append("test.echo", std::string(kJournalByteLimit + 1, 'y'));
  EXPECT_EQ(s.journal.size(), 1u);
}

TEST_F(Frame, JournalLeavesOutSecretKeysAtEveryLevel) {
  ok(s, "test.echo", R"({"title":"t","password":"p","newPassword":"q","range":"A1",
                        "nested":{"password":"x","keep":1,"list":[{"Password":"y","passwordHint":"h"}]},"PASSWORD":2})");
  EXPECT_EQ(
      Json::parse(s.journal.back().params),
      Json::parse(
          R"({"title":"t","range":"A1","nested":{"keep":1,"list":[{"passwordHint":"h"}]},"PASSWORD":2})"));
  EXPECT_TRUE(cmd::is_secret_param("newPassword"));
  EXPECT_FALSE(cmd::is_secret_param("passwordHint"));
}

// Journal lines and every other JSON text the engine writes come out as the JSON library's
// compact text (texts copied run by run, invalid UTF-8 replaced), whatever the value holds.
TEST_F(Frame, JsonTextIsTheLibrarysCompactForm) {
  std::string controls;
  for (int b = 0; b < 0x20; ++b) controls.push_back(static_cast<char>(b));
  // Each text short, and long enough to be copied run by run.
  for (const std::string& pad : {std::string(), std::string(300, 'p')}) {
    const std::vector<Json> values = {
        Json(),
        Json::object(),
        Json::array(),
        Json(controls + "\"\\/\x7F" + "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" + pad),
        Json("a\xFF" "b\xE2\x82" + pad),
        Json{{"text", "x,y\r\n1,2\n\"q\"" + pad}, {"n", -0.5}, {"u", 18446744073709551615ull},
             {"i", -7}, {"b", false}, {"e", 1e300}, {"z", Json::array({Json::object(), nullptr})}},
        Json{{"bad\xC0key" + pad, {{"k\n", Json::array({"\x01", 3.25, true})}}}},
        Json{{"k\x1F" + pad, 1}, {"list", Json::array({Json::array({pad + "\xE2\x82"}), 2})}},
        Json::array({"", std::string(100000, 'a') + "\t" + std::string(3, '"') + pad}),
    };
    for (const auto& v : values)
      EXPECT_EQ(cmd::dump(v), v.dump(-1, ' ', false, Json::error_handler_t::replace));
  }
  // The journal keeps the parameters as they came, in that text.
  const Json params{{"text", "a,b\n1,2\n"}, {"list", Json::array({1, "\x02"})}};
  ok(s, "test.echo", params.dump());
  EXPECT_EQ(s.journal.back().params, params.dump());
}

void protect(DocState& d, bool with_range, bool range_password) {
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*d.workbook);
  auto* sh = wb->sheet_mut(0);
  sh->protection = cellwright_model::features::SheetProtection{};
  if (with_range) {
    cellwright_model::features::EditRange er;
    er.title = "Budget";
    er.ranges = {*RangeRef::parse("B1:B5")};
    if (range_password) er.password = cellwright_model::password::PasswordHash{};
    sh->edit_ranges.push_back(er);
  }
  d.workbook = wb;
}

TEST_F(Frame, ProtectedSheetRefusesLockedCellsAndHonoursEditRanges) {
  protect(doc(), true, true);
  EXPECT_EQ(fails(s, "cell.set", R"({"cell":"A1","input":"1"})"),
            "The cell or chart you're trying to change is on a protected sheet.");
  EXPECT_EQ(fails(s, "cell.set", R"({"cell":"B2","input":"1"})"),
            "The range \"Budget\" needs its password before it can be changed (Review \xE2\x80\xBA "
            "Allow Edit Ranges).");
  doc().unlocked_ranges.emplace_back("Sheet1", "Budget");
  ok(s, "cell.set", R"({"cell":"B2","input":"1"})");
  EXPECT_EQ(value("B2"), 1);
  // A style-only change of a locked cell passes the frame's check.
  ok(s, "test.bold");
  // The frame's own check catches a body that writes a locked cell.
  EXPECT_EQ(fails(s, "range.setValues", R"({"range":"A3","values":[[1]]})"),
            "The cell or chart you're trying to change is on a protected sheet.");
}

TEST(SameContent, ComparesFormulasByTextAndValuesByKind) {
  Cell empty;
  Cell one(Value::number(1));
  Cell text(Value::text("1"));
  EXPECT_TRUE(cmd::same_content(nullptr, nullptr));
  EXPECT_TRUE(cmd::same_content(nullptr, &empty));
  EXPECT_FALSE(cmd::same_content(nullptr, &one));
  EXPECT_FALSE(cmd::same_content(&one, &text));
  Cell styled(Value::number(1), {}, 3);
  EXPECT_TRUE(cmd::same_content(&one, &styled));
}

TEST_F(Frame, PartOfAnArrayCannotChangeButCanBeCleared) {
  ok(s, "selection.set", R"({"range":"A1:A3"})");
  ok(s, "cell.set", R"({"cell":"A1","input":"={1;2;3}","array":true})");
  ASSERT_TRUE(sheet().spill_values.count(CellRef(1, 0)) || sheet().cells.get(1, 0) != nullptr);
  if (sheet().spill_values.count(CellRef(1, 0)) == 0)
    GTEST_SKIP() << "the recalculation does not spill legacy arrays";
  EXPECT_EQ(fails(s, "cell.set", R"({"cell":"A2","input":"5"})"),
            "You can't change part of an array.");
  ok(s, "cell.set", R"({"cell":"A2","input":""})");
}

TEST_F(Frame, AutomaticRowHeights) {
  auto& wb = const_cast<cellwright_model::workbook::Workbook&>(*doc().workbook);
  (void)wb;
  cellwright_model::workbook::Workbook w;
  auto* sh = w.sheet_mut(0);
  const auto big = w.styles.derive(0, [](auto& st) { st.font.size = 20; });
  sh->set_cell(0, 0, Cell(Value::text("x"), {}, big));
  sh->set_cell(1, 0, Cell(Value::text("a\nb\nc")));
  sh->set_cell(2, 0, Cell(Value::text("only 11 point text")));
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += "l\n";
  sh->set_cell(3, 0, Cell(Value::text(forty)));
  for (std::uint32_t r = 0; r < 4; ++r) cmd::auto_row_height(w, 0, r);
  const auto& rows = w.sheet(0)->rows;
  ASSERT_TRUE(rows.count(0));
  EXPECT_NEAR(*rows.at(0).size, 400.0f / 11.0f, 1e-4);
  EXPECT_EQ(*rows.at(1).size, 59.0f);
  EXPECT_EQ(rows.count(2), 0u);
  EXPECT_EQ(*rows.at(3).size, 546.0f);
  // A row whose tall cell went away loses its automatic size and its record.
  w.sheet_mut(0)->remove_cell(0, 0);
  cmd::auto_row_height(w, 0, 0);
  EXPECT_EQ(w.sheet(0)->rows.count(0), 0u);
  // A row the user sized is left alone.
  w.sheet_mut(0)->rows[1].custom = true;
  w.sheet_mut(0)->rows[1].size = 15;
  cmd::auto_row_height(w, 0, 1);
  EXPECT_EQ(*w.sheet(0)->rows.at(1).size, 15.0f);
}

// A wrapped number is shown on one line (or as "#"), level or turned, so it is never measured
// as wrapped lines: level, it leaves its row one line high, turned, the row holds its one
// turned line; a wrapped text beside the same width still raises its own row. Measured as
// wrapped text, a long figure in a narrow column raised its row to two or three lines of
// nothing.
TEST_F(Frame, WrappedNumbersLeaveTheirRowOneLineHigh) {
  for (const std::int16_t rotation : {0, 90, -90, 45}) {
    SCOPED_TRACE(rotation);
    cellwright_model::workbook::Workbook w;
    auto* sh = w.sheet_mut(0);
    sh->cols[0].size = 40;
    const auto wrapped = w.styles.derive(0, [rotation](auto& st) {
      st.align.wrap = true;
      st.align.rotation = rotation;
      st.num_fmt = "#,##0.00";
    });
    sh->set_cell(0, 0, Cell(Value::number(123456789.25), {}, wrapped));
    sh->set_cell(1, 0, Cell(Value::text("words that wrap here"), {}, wrapped));
    for (std::uint32_t r = 0; r < 2; ++r) cmd::auto_row_height(w, 0, r);
    const auto& rows = w.sheet(0)->rows;
    if (rotation == 0) {
      EXPECT_TRUE(rows.count(0) == 0 || !rows.at(0).size) << *rows.at(0).size;
    } else {
      const float a = static_cast<float>(rotation) * 3.14159265358979f / 180.0f;
      const float turned =
          cmd::format::approx_text_width("123,456,789.25", false, 11) * std::fabs(std::sin(a)) +
          11 * 96.0f / 72.0f * 1.22f * std::fabs(std::cos(a));
      ASSERT_TRUE(rows.count(0) && rows.at(0).size);
      EXPECT_EQ(*rows.at(0).size, std::ceil(turned + 5));
    }
    ASSERT_TRUE(rows.count(1));
    EXPECT_GT(*rows.at(1).size, 2 * sh->default_row_height);
  }
}

// A turned text raises its row to hold its turned box, as the grid draws it, and a stacked
// one a character a line: at the default height an upright "Quarterly total" showed its first
// two letters. Level text, a turned empty cell and a row sized by hand keep their heights.
TEST_F(Frame, TurnedTextRaisesItsRow) {
  cellwright_model::workbook::Workbook w;
  auto* sh = w.sheet_mut(0);
  const auto turned = [&](std::int16_t rotation) {
    return w.styles.derive(0, [rotation](auto& st) { st.align.rotation = rotation; });
  };
  const float line = 11 * 96.0f / 72.0f * 1.22f;
  const float wide = cmd::format::approx_text_width("Quarterly total", false, 11);
  struct Case {
    std::int16_t rotation;
    float height;  // 0: the default height, no size of its own
  };
  const std::vector<Case> cases = {
      {90, std::ceil(wide + 5)},
      {-90, std::ceil(wide + 5)},
      {45, std::ceil(wide * std::sin(0.785398163f) + line * std::cos(0.785398163f) + 5)},
      {255, std::ceil(15 * line + 5)},
      {0, 0},
  };
  for (std::uint32_t r = 0; r < cases.size(); ++r) {
    SCOPED_TRACE(cases[r].rotation);
    sh->set_cell(r, 0, Cell(Value::text("Quarterly total"), {}, turned(cases[r].rotation)));
    cmd::auto_row_height(w, 0, r);
    const auto& rows = w.sheet(0)->rows;
    if (cases[r].height == 0) {
      EXPECT_TRUE(rows.count(r) == 0 || !rows.at(r).size);
    } else {
      ASSERT_TRUE(rows.count(r) && rows.at(r).size);
      EXPECT_NEAR(*rows.at(r).size, cases[r].height, 1e-3);
    }
  }
  // Only its first line is turned.
  sh->set_cell(8, 0,
               Cell(Value::text("Quarterly total\nand a much longer second line"), {}, turned(90)));
  cmd::auto_row_height(w, 0, 8);
  EXPECT_NEAR(*w.sheet(0)->rows.at(8).size, std::ceil(wide + 5), 1e-3);
  sh->set_cell(6, 0, Cell(Value(), {}, turned(90)));
  cmd::auto_row_height(w, 0, 6);
  EXPECT_EQ(w.sheet(0)->rows.count(6), 0u);
  sh->rows[7].custom = true;
  sh->rows[7].size = 20;
  sh->set_cell(7, 0, Cell(Value::text("Quarterly total"), {}, turned(90)));
  cmd::auto_row_height(w, 0, 7);
  EXPECT_EQ(*w.sheet(0)->rows.at(7).size, 20.0f);
}

// A merged cell's wrapped or large text does not size its first row: it is laid out across
// the whole range, and measured in its own column it raised the row to hold every line at
// that column's width. A cell beside it still sizes the row.
TEST_F(Frame, MergedCellsLeaveTheRowHeightToTheOthers) {
  cellwright_model::workbook::Workbook w;
  auto* sh = w.sheet_mut(0);
  const auto wrapped = w.styles.derive(0, [](auto& st) { st.align.wrap = true; });
  const auto big = w.styles.derive(0, [](auto& st) { st.font.size = 20; });
  const std::string words = "Wrapped text inside a merged cell that spans rows and columns";
  sh->set_cell(0, 2, Cell(Value::text(words), {}, wrapped));
  sh->merges.push_back(RangeRef(CellRef(0, 2), CellRef(2, 3)));
  sh->set_cell(4, 0, Cell(Value::text("Big"), {}, big));
  sh->merges.push_back(RangeRef(CellRef(4, 0), CellRef(4, 2)));
  sh->set_cell(6, 2, Cell(Value::text(words), {}, wrapped));
  sh->merges.push_back(RangeRef(CellRef(6, 2), CellRef(6, 3)));
  sh->set_cell(6, 0, Cell(Value::text("a\nb\nc")));
  // A merged range of one cell is an ordinary cell.
  sh->set_cell(8, 0, Cell(Value::text("x"), {}, big));
  sh->merges.push_back(RangeRef(CellRef(8, 0), CellRef(8, 0)));
  for (std::uint32_t r : {0u, 4u, 6u, 8u}) cmd::auto_row_height(w, 0, r);
  const auto& rows = w.sheet(0)->rows;
  EXPECT_EQ(rows.count(0), 0u) << "wrapped merged text";
  EXPECT_EQ(rows.count(4), 0u) << "large merged text";
  ASSERT_TRUE(rows.count(6));
  EXPECT_EQ(*rows.at(6).size, 59.0f) << "three lines beside a merged cell";
  ASSERT_TRUE(rows.count(8));
  EXPECT_NEAR(*rows.at(8).size, 400.0f / 11.0f, 1e-4);
}

TEST_F(Frame, ProfileLinesOnlyWhenAsked) {
  unsetenv("CELLWRIGHT_PROFILE");
  testing::internal::CaptureStderr();
  set("A1", "1");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  setenv("CELLWRIGHT_PROFILE", "1", 1);
  testing::internal::CaptureStderr();
  set("A1", "2");
  const std::string out = testing::internal::GetCapturedStderr();
  unsetenv("CELLWRIGHT_PROFILE");
  EXPECT_NE(out.find("commit: edit "), std::string::npos);
  EXPECT_NE(out.find(", 1 changed\n"), std::string::npos);
  EXPECT_NE(out.find("commit: + recalc "), std::string::npos);
  EXPECT_NE(out.find("commit: + rows "), std::string::npos);
}

}  // namespace frame_test
