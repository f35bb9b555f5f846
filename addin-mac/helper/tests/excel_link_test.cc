// ExcelLinkApply on workbooks written by openpyxl, with a python stand-in for Excel
// (tests/data/fake_excel.py) making the reply records the add-in relays.
#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "plv_base/base64.h"
#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/auth.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/child.h"
#include "plv_pptx_mac_helper/excel.h"
#include "plv_pptx_mac_helper/protocol.h"

namespace excel_link_test {

namespace h = plv_pptx_mac_helper;
namespace fs = std::filesystem;
using h::protocol::Error;
using h::protocol::Helper;
using plv_json::Value;

// Debian's python, which has openpyxl.
constexpr const char* kPython = "/usr/bin/python3";

struct ExcelFixture : ::testing::Test {
  fs::path dir;
  int next = 0;
  std::unique_ptr<Helper> helper;

  void SetUp() override {
    // The process id and case name keep cases running at the same time out of each other's
    // directories. A directory left by an earlier process with the same id is cleared just below.
    dir = fs::temp_directory_path() /
          ("excel-link-test-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "Decks");
    fs::create_directories(dir / "Data");
    // The sign-in phase and the Excel state are set through free functions, not through the
    // Helper, so they would otherwise carry over from the previous case in the same process.
    h::auth::set_phase(plv_pptx_ui::auth::SignedIn{});
    h::excel::reset_state();
    // Ids come from a counter, so they are the same on each run: id-0, id-1 and so on. The
    // callback uses next through this, which is why helper is declared last: it is destroyed
    // first, while next still exists.
    helper = std::make_unique<Helper>(
        h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
        [this] { return "id-" + std::to_string(next++); });
    // The gaps in this raw string are real tab characters that separate the fields; turning them
    // into spaces would break the request. The id c is the one that "pptcom:c" names in later
    // requests.
    auto r = helper->handle(
        R"(load	c	0	0	{"chartType":"clusteredBar","seriesData":[["","A"],["S",1]]})");
    // A fatal failure here makes gtest skip the case body, so no case runs without its chart.
    ASSERT_TRUE(std::holds_alternative<std::string>(r));
  }
  void TearDown() override {
    h::auth::set_phase(plv_pptx_ui::auth::SignedOut{});
    fs::remove_all(dir);
  }
  // Runs a script from the test data directory and returns what it printed. The first argument is
  // the script's file name, so args must not be empty. Failures are recorded with ADD_FAILURE and
  // EXPECT, because gtest's ASSERT macros can't be used in a function that returns a value; the
  // caller goes on with an empty or partial text.
  std::string python(const std::vector<std::string>& args) {
    std::vector<std::string> all = args;
    all[0] = (fs::path(plv_test_data_dir) / all[0]).string();
    auto r = h::child::run(kPython, all, "");
    if (!r.ok()) {
      ADD_FAILURE() << r.error();
      return {};
    }
    const auto& ended = std::get<h::child::Ended>(r);
    EXPECT_EQ(ended.status, 0) << ended.err;
    return ended.out;
  }
  // The answer object of one "xl ExcelLinkApply", and the write lines before it.
  Value apply(Value args, std::string* lines = nullptr) {
    // args is a copy, so the caller can send the same object again and change one member between
    // calls.
    args["chart_ref"] = "pptcom:c";
    args["deck_dir"] = (dir / "Decks").string();
    auto r = helper->handle("xl\tExcelLinkApply\t" + plv_json::dump(args));
    // An Error here means the request itself failed, which no case expects. A refusal such as a
    // bad selection arrives as a normal answer with an "error" member, which error_message()
    // reads.
    if (auto* e = std::get_if<Error>(&r)) {
      ADD_FAILURE() << e->message;
      return Value(nullptr);
    }
    const std::string& a = std::get<std::string>(r);
    // The answer is the last line that starts with J and a tab; a tab inside JSON text is escaped,
    // so the search can't stop within it. For "M\tx\nJ\t{}\n", at is 4 and the line break is at 8,
    // so lines gets "M\tx\n" and 8 - 4 - 2 = 2 characters, "{}", are parsed.
    const auto at = a.rfind("J\t");
    if (lines) *lines = a.substr(0, at);
    return plv_json::parse_or(a.substr(at + 2, a.find('\n', at) - at - 2));
  }
  // Excel's reply for a selection of the workbook.
  std::string select(const fs::path& book, const std::string& range) {
    return python({"fake_excel.py", book.string(), "--select", range});
  }
  // "link" with the link id k1, series down the columns.
  static Value link_args(const std::string& excel) {
    // The link id has to equal the one given to make_workbook.py, because later replies are asked
    // for with --link k1.
    Value link = Value::object();
    link["command"] = "link";
    link["orientation"] = "columns";
    link["link_id"] = "k1";
    link["excel"] = excel;
    return link;
  }
  // Reads the document the helper holds now, so each call shows the effect of the last request.
  // The chart must be held and have seriesData, as neither pointer is tested.
  std::string data() const {
    return plv_json::dump(*plv_json::find(helper->held("c")->document, "seriesData"));
  }
};

// An answer without an error gives the empty string, so a comparison with an expected message
// fails instead of dereferencing null.
std::string error_message(const Value& answer) {
  const Value* e = plv_json::find(answer, "error");
  return e ? plv_json::find(*e, "message")->get<std::string>() : std::string();
}

TEST_F(ExcelFixture, LinkUpdateUpdateFromUnlinkAndOpen) {
  // Data lies beside Decks, the deck_dir that apply() sends, so the stored relative path has to
  // climb one level.
  const fs::path book = dir / "Data" / "Sales.xlsx";
  python({"make_workbook.py", book.string(), "k1"});

  Value link = link_args(select(book, "Q1 data!A1:C4"));
  std::string lines;
  const Value linked = apply(link, &lines);
  EXPECT_EQ(plv_json::dump(*plv_json::find(linked, "linked")), "true") << plv_json::dump(linked);
  EXPECT_NE(lines.find("M\t"), std::string::npos);  // the chart is written
  // The sheet has the months down column A and North and South in columns B and C. With
  // orientation "columns" each column becomes a series, so the document holds the table turned
  // round, one row per series.
  EXPECT_EQ(data(), R"([["","Jan","Feb","Mar"],["North",10.5,20,30],["South",5,15.25,25]])");
  const Value& doc = helper->held("c")->document;
  const Value* conn = plv_json::find(*plv_json::find(doc, "origin"), "connection");
  // Both sides are JSON text, in which a backslash is written twice; the stored value is
  // ..\Data\Sales.xlsx with single backslashes, also on the Mac.
  EXPECT_EQ(plv_json::dump(*plv_json::find(*conn, "relativePath")), R"("..\\Data\\Sales.xlsx")");
  EXPECT_EQ(plv_json::dump(*plv_json::find(*conn, "a1")), R"("$A$1:$C$4")");
  // Ten characters cover the opening bracket and the first quoted colour, so the rest of the list
  // is left open.
  EXPECT_EQ(plv_json::dump(*plv_json::find(*plv_json::find(doc, "legend"), "colors")).substr(0, 10),
            R"(["#aa3300")");
  const Value* labels = plv_json::find(*plv_json::find(doc, "annotations"), "dataLabels");
  EXPECT_NE(plv_json::dump(*labels).find(R"("decimalPlaces":1)"), std::string::npos);

  // openpyxl changes the workbook; Excel (open) reports the link's range again.
  python({"make_workbook.py", book.string(), "k1", "--north", "99"});
  Value update = Value::object();
  update["command"] = "update";
  update["excel"] = python({"fake_excel.py", book.string(), "--link", "k1"});
  EXPECT_EQ(plv_json::dump(*plv_json::find(apply(update), "updated")), "true");
  EXPECT_EQ(data(), R"([["","Jan","Feb","Mar"],["North",99,20,30],["South",5,15.25,25]])");
  // The same report a second time finds the chart already holding these values, so "updated" is
  // false. This tells a real change from a repeated request.
  EXPECT_EQ(plv_json::dump(*plv_json::find(apply(update), "updated")), "false");

  // A copy elsewhere, chosen by the user.
  const fs::path copy = dir / "Copy of Sales.xlsx";
  // The copy keeps the link id k1 but has its own value for North: 7 in the data can only come
  // from it, since the source holds 99.
  python({"make_workbook.py", copy.string(), "k1", "--north", "7"});
  Value from = Value::object();
  from["command"] = "update_from";
  from["path"] = copy.string();
  from["excel"] = python({"fake_excel.py", copy.string(), "--link", "k1"});
  EXPECT_EQ(plv_json::dump(*plv_json::find(apply(from), "updated")), "true");
  EXPECT_EQ(data(), R"([["","Jan","Feb","Mar"],["North",7,20,30],["South",5,15.25,25]])");
  const Value* moved =
      plv_json::find(*plv_json::find(helper->held("c")->document, "origin"), "connection");
  // Updating from another file also moves the link there, so later updates follow the copy and not
  // Sales.xlsx.
  EXPECT_EQ(plv_json::find(*moved, "path")->get<std::string>(), copy.string());

  Value open = Value::object();
  open["command"] = "open";
  EXPECT_EQ(plv_json::dump(*plv_json::find(apply(open), "linked")), "true");
  Value unlink = Value::object();
  unlink["command"] = "unlink";
  // Unlinking turns the origin into a local spreadsheet and leaves the numbers alone, which the
  // last check confirms with the copy's 7.
  const Value gone = apply(unlink);
  EXPECT_EQ(plv_json::dump(*plv_json::find(gone, "linked")), "false");
  EXPECT_EQ(plv_json::dump(*plv_json::find(*plv_json::find(gone, "origin"), "type")),
            R"("local-spreadsheet")");
  EXPECT_EQ(
      data(),
      R"([["","Jan","Feb","Mar"],["North",7,20,30],["South",5,15.25,25]])");  // keeps its data
}

TEST_F(ExcelFixture, RefusalsSayWhy) {
  const fs::path book = dir / "Data" / "Sales.xlsx";
  python({"make_workbook.py", book.string(), "k1"});
  // A1:A4 has four rows but only one column, so there are no numbers next to the names.
  Value link = link_args(select(book, "Q1 data!A1:A4"));
  EXPECT_EQ(
      error_message(apply(link)),
      "Select at least two rows and two columns: names along one edge and numbers next to them.");
  // The one-column selection is still in the request, so this message also shows that the
  // orientation is checked before the shape of the range.
  link["orientation"] = "diagonal";
  EXPECT_EQ(error_message(apply(link)), "orientation must be rows or columns");
  Value bad = Value::object();
  bad["command"] = "relink";
  EXPECT_EQ(error_message(apply(bad)), "unknown command \"relink\"");
  Value update = Value::object();
  update["command"] = "update";
  // Also shows that the refused requests above left no half-made link on the chart.
  EXPECT_EQ(error_message(apply(update)), "This chart is not linked to Excel.");

  link["orientation"] = "columns";
  link["excel"] = python({"fake_excel.py", book.string(), "--select", "Q1 data!A1:C4"});
  apply(link);
  // Excel has no workbook open: the closed file is read, then it is gone.
  update["excel"] = "";
  // False means that the values read from the file equal those Excel reported when linking, so
  // changing from one source to the other causes no false update.
  EXPECT_EQ(plv_json::dump(*plv_json::find(apply(update), "updated")), "false");
  python({"make_workbook.py", book.string(), "k1", "--north", "41"});
  EXPECT_EQ(plv_json::dump(*plv_json::find(apply(update), "updated")), "true");
  EXPECT_EQ(data(), R"([["","Jan","Feb","Mar"],["North",41,20,30],["South",5,15.25,25]])");
  fs::remove(book);
  // The message names the file without its directory and the range without dollar signs, though
  // the link stores $A$1:$C$4.
  EXPECT_EQ(error_message(apply(update)),
            "Plotvane can't find Sales.xlsx, Q1 data!A1:C4. The chart keeps its last data. Open "
            "the workbook in "
            "Excel, select the range and link again.");
}

// The answer object of one "xl" request for the chart "c".
Value xl(Helper& helper, std::string_view op, Value args, std::string* lines = nullptr) {
  // Unlike apply(), this adds no deck_dir: a case that needs relative paths sets it, and one that
  // leaves it out tests the absolute path alone.
  args["chart_ref"] = "pptcom:c";
  auto r = helper.handle("xl\t" + std::string(op) + "\t" + plv_json::dump(args));
  if (auto* e = std::get_if<Error>(&r)) {
    ADD_FAILURE() << e->message;
    return Value();
  }
  const std::string& a = std::get<std::string>(r);
  const auto at = a.rfind("J\t");
  if (lines) *lines = a.substr(0, at);
  return plv_json::parse_or(a.substr(at + 2, a.find('\n', at) - at - 2));
}

// Binary mode keeps the bytes as they are. A file that can't be opened gives an empty string, not
// an error.
std::string bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Builds the add-in's value for one file: the word ok, the key of its copy and the bytes in
// base64, parted by unit separators. Empty base64 names a copy without sending it again.
std::string staged(std::string_view key, std::string_view base64) {
  return "ok\x1f" + std::string(key) + "\x1f" + std::string(base64);
}

// The helper may not look at the workbook (a symbolic link loop fails as the sandbox's
// refusal does): it asks the add-in for the file, and the copy sent in the request
// serves until the add-in says it changed.
TEST_F(ExcelFixture, AnUnreadableFileIsAskedForAndTheStagedCopyServes) {
  const fs::path real = dir / "real.xlsx";
  const fs::path book = dir / "Data" / "Sales.xlsx";
  python({"make_workbook.py", real.string(), "k1"});
  // The link points at itself, so opening it fails with "too many levels of symbolic links" and
  // not with "no such file". The helper must be able to tell the two apart, as a missing workbook
  // gives an error and not a request for the file.
  fs::create_symlink(book, book);
  std::string reply = python({"fake_excel.py", real.string(), "--select", "Q1 data!A1:C4"});
  reply.replace(reply.find(real.string()), real.string().size(), book.string());
  Value link = link_args(reply);
  const Value linked = apply(link);
  ASSERT_TRUE(plv_json::find(linked, "linked")) << plv_json::dump(linked);

  Value update = Value::object();
  update["command"] = "update";
  update["excel"] = "";
  std::string lines;
  Value need = apply(update, &lines);
  // The key is empty because the helper holds no copy yet. Later it names the held copy, so the
  // add-in can answer without sending the bytes again. No write lines come with a need: the chart
  // is untouched.
  EXPECT_EQ(plv_json::dump(need),
            R"({"need":[{"key":"","path":")" + book.string() + R"("}],"ok":true})");
  EXPECT_EQ(lines, "");

  python({"make_workbook.py", real.string(), "k1", "--north", "99"});
  const std::string b64 = plv_base::base64::encode(bytes_of(real));
  struct Step {
    std::string value;
    std::string answer;  // "updated" true or false, "need" with its key, or the error
  };
  // The order matters, as each step starts from the entry the previous one left. k1 with bytes
  // takes North from 10.5 to 99; k1 without bytes reuses that copy; k2 without bytes can't use it
  // and asks again, naming k1; "no" drops the copy; and k3 then asks with an empty key.
  const Step steps[] = {
      {staged("k1", b64), "true"},
      {staged("k1", ""), "false"},    // the same copy, confirmed without its bytes
      {staged("k2", ""), "need k1"},  // the add-in's copy changed but it did not send it
      {"no",
       "Plotvane can't find Sales.xlsx, Q1 data!A1:C4. The chart keeps its last data. "
       "Open the workbook in Excel, select the range and link again."},
      // Bad base64 leaves the entry as it was: the one the "no" above left, without a key.
      {staged("k3", "not base64!"), "need "},
  };
  for (const Step& step : steps) {
    Value files = Value::object();
    // The value is filed under the path the helper asked for, which is the loop's path and not
    // that of the real file.
    files[book.string()] = step.value;
    update["files"] = files;
    const Value a = apply(update);
    // A prefix test: rfind from position 0 can only match at the start. The text after the five
    // characters of "need " is the expected key, which may be empty.
    if (step.answer.rfind("need ", 0) == 0) {
      const Value* n = plv_json::find(a, "need");
      ASSERT_TRUE(n && n->is_array() && n->size() == 1) << plv_json::dump(a);
      EXPECT_EQ(plv_json::find(n->at(0), "key")->get<std::string>(), step.answer.substr(5))
          << plv_json::dump(a);
    } else if (step.answer == "true" || step.answer == "false") {
      const Value* updated = plv_json::find(a, "updated");
      EXPECT_EQ(updated ? plv_json::dump(*updated) : "", step.answer) << plv_json::dump(a);
    } else {
      EXPECT_EQ(error_message(a), step.answer);
    }
  }
  // The steps after the first changed nothing: the refused and unanswered ones kept the 99 it
  // brought.
  EXPECT_EQ(data(), R"([["","Jan","Feb","Mar"],["North",99,20,30],["South",5,15.25,25]])");
}

std::string marker_line(Helper& helper) {
  // The same line that marker(800, 1) builds in the next case. An Error becomes the word "error",
  // so a comparison shows it as a plain mismatch.
  auto r = helper.handle("xlmark\tc\t100\t100\t200\t100\t0\t0\t1\t1\t800");
  return std::holds_alternative<std::string>(r) ? std::get<std::string>(r) : "error";
}

// Three outcomes stay apart: the mark's text, "null" when the watch has nothing to show, and the
// whole answer when the member is missing.
std::string mark_of(const Value& answer) {
  const Value* m = plv_json::find(answer, "mark");
  if (!m) return "(no mark member) " + plv_json::dump(answer);
  return m->is_string() ? m->get<std::string>() : plv_json::dump(*m);
}

TEST_F(ExcelFixture, TheWatchMarksAChartWhoseSourceChangedMovedOrWentAway) {
  const fs::path book = dir / "Data" / "Sales.xlsx";
  python({"make_workbook.py", book.string(), "k1"});
  const std::string deck = (dir / "Decks").string();
  Value link = link_args(select(book, "Q1 data!A1:C4"));
  ASSERT_TRUE(plv_json::find(apply(link), "linked"));
  Value w = Value::object();
  w["deck_dir"] = deck;
  w["excel"] = "";

  // The closed file read from disk matches what Excel reported when linking.
  EXPECT_EQ(mark_of(xl(*helper, "ExcelWatch", w)), "null");
  python({"make_workbook.py", book.string(), "k1", "--north", "99"});
  Value a = xl(*helper, "ExcelWatch", w);
  EXPECT_EQ(plv_json::dump(a),
            R"({"click":"update","mark":"Update","ok":true,"path":null,"warn":false})");

  // The pill below the chart, or above it when the window ends first.
  auto marker = [&](double overlay_height, double scale) {
    // The scale goes before the height in the line, the reverse of the lambda's parameters. %g
    // writes whole numbers without a decimal point, so 800 stays "800".
    char line[200];
    std::snprintf(line, sizeof line, "xlmark\tc\t100\t100\t200\t100\t0\t0\t%g\t1\t%g", scale,
                  overlay_height);
    auto r = helper->handle(line);
    return std::holds_alternative<std::string>(r) ? std::get<std::string>(r) : "error";
  };
  // The request carries no mark text: the pill shows what the last ExcelWatch left, so each marker
  // call has to follow the watch it checks.
  const std::string below = marker(800, 1);
  EXPECT_EQ(below.substr(0, below.find("\tUpdate")),
            "o\tpill\t100\t206\t0.000,0.388,1.000,1.000\t1")
      << below;
  EXPECT_NE(below.find("\nT\tmarker\t100.0\t206.0\t"), std::string::npos) << below;
  EXPECT_NE(below.find("\t226.8\n"), std::string::npos) << below;
  // The numbers fit a pill 20.8 high kept 6 from the chart, which spans 100 to 200. Below it would
  // run from 206 to 226.8, past a height of 220, so it goes above, at 100 - 6 - 20.8 = 73.2.
  EXPECT_NE(marker(220, 1).find("T\tmarker\t100.0\t73.2\t"), std::string::npos);
  EXPECT_EQ(marker(800, 0), "N\n");

  // A copy open in Excel while the source is still there is offered once.
  const fs::path copy = dir / "Q3 (1).xlsx";
  python({"make_workbook.py", copy.string(), "k1", "--north", "7"});
  Value with_copy = w;
  // Excel reports only the copy, and the source is still on disk with its changed 99. The offer of
  // the copy therefore takes the place of the plain "Update" mark.
  with_copy["excel"] = python({"fake_excel.py", copy.string(), "--link", "k1"});
  a = xl(*helper, "ExcelWatch", with_copy);
  EXPECT_EQ(mark_of(a), "A copy of the source is open: Q3 (1).xlsx · Update from it?");
  EXPECT_EQ(plv_json::find(a, "click")->get<std::string>(), "copy");
  EXPECT_EQ(plv_json::find(a, "path")->get<std::string>(), copy.string());
  Value decline = Value::object();
  decline["path"] = copy.string();
  EXPECT_EQ(plv_json::dump(xl(*helper, "ExcelWatchDecline", decline)), R"({"ok":true})");
  // The same request after the decline falls back to the source's own mark, so a declined path is
  // remembered between watches.
  EXPECT_EQ(mark_of(xl(*helper, "ExcelWatch", with_copy)), "Update");

  // The workbook lost the link, then went away.
  python({"make_workbook.py", book.string(), "other"});
  a = xl(*helper, "ExcelWatch", w);
  EXPECT_EQ(mark_of(a),
            "Sales.xlsx no longer holds this chart's link (it was removed in Excel, or this is "
            "another file) · Relink…");
  EXPECT_EQ(plv_json::dump(*plv_json::find(a, "warn")), "true");
  EXPECT_EQ(plv_json::find(a, "click")->get<std::string>(), "relink");
  const std::string red = marker(800, 1);
  EXPECT_EQ(red.substr(0, red.find("\tSales")), "o\tpill\t100\t206\t0.776,0.157,0.157,1.000\t1")
      << red;
  fs::remove(book);
  EXPECT_EQ(mark_of(xl(*helper, "ExcelWatch", w)), "Can't find Sales.xlsx · Relink…");
  // An unparsable reply changes nothing.
  Value bad = w;
  // A record with an unknown first word makes the whole reply an error; the last mark must survive
  // it and not be cleared.
  bad["excel"] = "what\x1f";
  EXPECT_EQ(mark_of(xl(*helper, "ExcelWatch", bad)), "Can't find Sales.xlsx · Relink…");
}

// While Excel has the source open, the cheap watch sends values only: equal values reuse
// the last full answer, changed ones ask for the full data.
TEST_F(ExcelFixture, AValuesOnlyWatchAsksForFullDataOnlyWhenValuesChanged) {
  const fs::path book = dir / "Data" / "Sales.xlsx";
  python({"make_workbook.py", book.string(), "k1"});
  Value link = link_args(select(book, "Q1 data!A1:C4"));
  ASSERT_TRUE(plv_json::find(apply(link), "linked"));

  Value full = Value::object();
  full["excel"] = python({"fake_excel.py", book.string(), "--link", "k1"});
  Value cheap = Value::object();
  cheap["command"] = "watch_values";
  cheap["excel"] = python({"fake_excel.py", book.string(), "--link", "k1", "--values"});
  // The full watch has to come first, as the values-only one has no answer of its own and repeats
  // the one kept here.
  EXPECT_EQ(mark_of(xl(*helper, "ExcelWatch", full)), "null");
  EXPECT_EQ(mark_of(xl(*helper, "ExcelWatch", cheap)), "null");

  python({"make_workbook.py", book.string(), "k1", "--north", "5"});
  cheap["excel"] = python({"fake_excel.py", book.string(), "--link", "k1", "--values"});
  // No mark is given with "full": the add-in has to send the complete data before the helper
  // decides.
  EXPECT_EQ(plv_json::dump(xl(*helper, "ExcelWatch", cheap)), R"({"full":true,"ok":true})");
  full["excel"] = python({"fake_excel.py", book.string(), "--link", "k1"});
  EXPECT_EQ(mark_of(xl(*helper, "ExcelWatch", full)), "Update");
  // Its values equal those of the full watch just above, so the new answer is reused and no full
  // data is asked for.
  EXPECT_EQ(mark_of(xl(*helper, "ExcelWatch", cheap)), "Update");

  // Only values count: a new number format on the same values keeps the mark as it was.
  std::string reformatted = full["excel"].get<std::string>();
  // The new text doesn't contain the one searched for, so searching on from the same position
  // moves forward and ends.
  for (auto at = reformatted.find("#,##0.0"); at != std::string::npos;
       at = reformatted.find("#,##0.0", at))
    reformatted.replace(at, 7, "0.000%");
  full["excel"] = reformatted;
  EXPECT_EQ(mark_of(xl(*helper, "ExcelWatch", full)), "Update");

  // Updating removes the mark; so does unlinking, after which the watch has nothing to say.
  Value update = Value::object();
  update["command"] = "update";
  update["excel"] = python({"fake_excel.py", book.string(), "--link", "k1"});
  EXPECT_EQ(plv_json::dump(*plv_json::find(apply(update), "updated")), "true");
  EXPECT_EQ(marker_line(*helper), "N\n");
  // full still holds the reply with the changed number format, while the chart was updated from
  // the original one. Equal values with another format therefore give no mark.
  EXPECT_EQ(mark_of(xl(*helper, "ExcelWatch", full)), "null");
}

TEST_F(ExcelFixture, PreviewAndResolve) {
  const fs::path book = dir / "Data" / "Sales.xlsx";
  python({"make_workbook.py", book.string(), "k1"});
  Value p = Value::object();
  // A preview needs no link. It describes both ways to read the range, so the user can choose: B
  // and C give two series by columns, rows 2 to 4 give three by rows.
  p["excel"] = python({"fake_excel.py", book.string(), "--select", "Q1 data!A1:C4"});
  EXPECT_EQ(plv_json::dump(xl(*helper, "ExcelPreview", p)),
            R"({"columns":"2 series: North, South","ok":true,"rows":"3 series: Jan, Feb, Mar"})");
  p["excel"] = python({"fake_excel.py", book.string(), "--select", "Q1 data!A1:E1"});
  EXPECT_EQ(
      error_message(xl(*helper, "ExcelPreview", p)),
      "Select at least two rows and two columns: names along one edge and numbers next to them.");

  Value link = link_args(select(book, "Q1 data!A1:C4"));
  ASSERT_TRUE(plv_json::find(apply(link), "linked"));
  Value r = Value::object();
  // The document travels as a JSON string inside the request, not as a nested object, which is why
  // text that doesn't parse can be sent below.
  r["doc"] = plv_json::dump(helper->held("c")->document);
  EXPECT_EQ(plv_json::dump(xl(*helper, "ExcelResolve", r)),
            R"({"ok":true,"path":")" + book.string() + R"("})");
  // The deck moved together with its workbook: the relative path finds it.
  fs::create_directories(dir / "Moved" / "Decks");
  fs::create_directories(dir / "Moved" / "Data");
  fs::rename(book, dir / "Moved" / "Data" / "Sales.xlsx");
  // The stored ..\Data\Sales.xlsx is taken from the new Decks directory and leads to Moved/Data,
  // while the absolute path no longer exists.
  r["deck_dir"] = (dir / "Moved" / "Decks").string();
  EXPECT_EQ(plv_json::dump(xl(*helper, "ExcelResolve", r)),
            R"({"ok":true,"path":")" + (dir / "Moved" / "Data" / "Sales.xlsx").string() + R"("})");
  // Without a deck directory only the absolute path is left, and the workbook has moved away from
  // it.
  r.erase("deck_dir");
  EXPECT_EQ(error_message(xl(*helper, "ExcelResolve", r)),
            "Plotvane can't find Sales.xlsx, Q1 data!A1:C4.");
  r["doc"] = "not json";
  EXPECT_EQ(error_message(xl(*helper, "ExcelResolve", r)), "This chart is not linked to Excel.");
}

TEST(ExcelStaging, Base64TakesBothAlphabetsAndRefusesCutText) {
  struct Case {
    const char* text;
    std::optional<std::vector<std::uint8_t>> bytes;
  };
  using B = std::vector<std::uint8_t>;
  // A character carries 6 bits. "QQ" gives 12, one byte 0x41 and four bits that are dropped, with
  // or without padding; "-_" and "+/" are the same two values in the two alphabets. A single
  // character left over, as in "Q" or the end of "QUJDR", can't fill a byte, so the text was cut
  // and is refused. Empty text is valid and gives no bytes, unlike nullopt.
  const Case cases[] = {
      {"UEsDBA==", B{0x50, 0x4B, 0x03, 0x04}},
      {"QQ", B{0x41}},
      {"QQ==", B{0x41}},
      {"Q Q\n", B{0x41}},
      {"-_", B{0xFB}},
      {"+/", B{0xFB}},
      {"", B{}},
      {"Q", std::nullopt},
      {"QQ*", std::nullopt},
      {"QUJDR", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(h::excel::base64(c.text), c.bytes) << c.text;
}

TEST(ExcelStaging, OnlyTheTextBeforeARecordSeparatorCountsAndOneWordMeansUnavailable) {
  h::excel::reset_state();
  const fs::path file = fs::temp_directory_path() / ("staging-" + std::to_string(::getpid()));
  { std::ofstream(file) << "on disk"; }
  Value args = Value::object();
  args["files"] = Value::object();
  // The separator is a literal of its own because a hex escape takes every hex digit after it:
  // "\x1eanything" would swallow the a.
  args["files"]["/a.xlsx"] = staged("k1", "UEsDBA==") + "\x1e" + "anything";
  args["files"][file.string()] = "nope";
  h::excel::stage_files(args);
  auto a = h::excel::staged_or_disk("/a.xlsx", true);
  ASSERT_TRUE(a && a->bytes);
  EXPECT_EQ(a->stamp, "k1");
  EXPECT_EQ(*a->bytes, (std::vector<std::uint8_t>{0x50, 0x4B, 0x03, 0x04}));
  // The add-in could not read it: unavailable though the disk has it, and not asked for.
  EXPECT_FALSE(h::excel::staged_or_disk(file.string(), true));
  // With nothing recorded as needed, the answer passed in comes back unchanged; otherwise it would
  // be replaced by a request for files.
  EXPECT_EQ(plv_json::dump(h::excel::need_answer(Value("kept"))), R"("kept")");
  // The next request staged nothing: the disk serves again.
  h::excel::clear_need();
  h::excel::stage_files(Value::object());
  auto disk = h::excel::staged_or_disk(file.string(), true);
  ASSERT_TRUE(disk && disk->bytes);
  EXPECT_EQ(std::string(disk->bytes->begin(), disk->bytes->end()), "on disk");
  // What the first request staged doesn't serve one that didn't name the file.
  EXPECT_FALSE(h::excel::staged_or_disk("/a.xlsx", false));
  fs::remove(file);
}

// A FIFO would block a reader forever and a sparse 2 GiB file would fill memory: both end
// at once with the reason.
TEST(ExcelStaging, OnlyRegularFilesOfAWorkbooksSizeAreRead) {
  h::excel::reset_state();
  const fs::path d = fs::temp_directory_path() / ("staging-odd-" + std::to_string(::getpid()));
  fs::create_directories(d);
  const fs::path fifo = d / "Pipe.xlsx";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path sparse = d / "Huge.xlsx";
  { std::ofstream(sparse) << ""; }
  // Growing the file this way leaves a hole, so it takes next to no disk space. 2 << 30 is
  // 2,147,483,648, one more than a 32-bit int holds, hence the unsigned long long.
  fs::resize_file(sparse, 2ull << 30);
  namespace xl = plv_pptx_excel_link::xlsx;
  // Opening a FIFO for reading normally waits for a writer and none comes, so a mistake here shows
  // as a hanging test and not as a failed check.
  auto f = h::excel::open_file(fifo.string());
  ASSERT_FALSE(f.ok());
  EXPECT_EQ(f.error().message("Pipe.xlsx"), "Can't read Pipe.xlsx: it is not a regular file");
  auto s = h::excel::open_file(sparse.string());
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message("Huge.xlsx"), "Can't read Huge.xlsx: the file is larger than 64 MiB");
  // A missing file has its own kind, so callers can tell it from one that exists but is refused.
  EXPECT_EQ(h::excel::open_file((d / "none.xlsx").string()).error().kind,
            xl::ReadError::Kind::NotFound);
  fs::remove_all(d);
}

}  // namespace excel_link_test
