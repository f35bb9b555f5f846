// ExcelLinkApply on workbooks written by openpyxl, with a python stand-in for Excel
// (tests/data/fake_excel.py) making the reply records the add-in relays.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/auth.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/child.h"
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
    dir = fs::temp_directory_path() /
          ("excel-link-test-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "Decks");
    fs::create_directories(dir / "Data");
    h::auth::set_phase(plv_pptx_ui::auth::SignedIn{});
    helper = std::make_unique<Helper>(
        h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
        [this] { return "id-" + std::to_string(next++); });
    auto r = helper->handle(
        R"(load	c	0	0	{"chartType":"clusteredBar","seriesData":[["","A"],["S",1]]})");
    ASSERT_TRUE(std::holds_alternative<std::string>(r));
  }
  void TearDown() override {
    h::auth::set_phase(plv_pptx_ui::auth::SignedOut{});
    fs::remove_all(dir);
  }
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
    args["chart_ref"] = "pptcom:c";
    args["deck_dir"] = (dir / "Decks").string();
    auto r = helper->handle("xl\tExcelLinkApply\t" + plv_json::dump(args));
    if (auto* e = std::get_if<Error>(&r)) {
      ADD_FAILURE() << e->message;
      return Value();
    }
    const std::string& a = std::get<std::string>(r);
    const auto at = a.rfind("J\t");
    if (lines) *lines = a.substr(0, at);
    return plv_json::parse_or(a.substr(at + 2, a.find('\n', at) - at - 2));
  }
  std::string data() const {
    return plv_json::dump(*plv_json::find(helper->held("c")->document, "seriesData"));
  }
};

std::string error_message(const Value& answer) {
  const Value* e = plv_json::find(answer, "error");
  return e ? plv_json::find(*e, "message")->get<std::string>() : std::string();
}

TEST_F(ExcelFixture, LinkUpdateUpdateFromUnlinkAndOpen) {
  const fs::path book = dir / "Data" / "Sales.xlsx";
  python({"make_workbook.py", book.string(), "k1"});

  Value link = Value::object();
  link["command"] = "link";
  link["orientation"] = "columns";
  link["link_id"] = "k1";
  link["excel"] = python({"fake_excel.py", book.string(), "--select", "Q1 data!A1:C4"});
  std::string lines;
  const Value linked = apply(link, &lines);
  EXPECT_EQ(plv_json::dump(*plv_json::find(linked, "linked")), "true") << plv_json::dump(linked);
  EXPECT_NE(lines.find("M\t"), std::string::npos);  // the chart is written
  EXPECT_EQ(data(), R"([["","Jan","Feb","Mar"],["North",10.5,20,30],["South",5,15.25,25]])");
  const Value& doc = helper->held("c")->document;
  const Value* conn = plv_json::find(*plv_json::find(doc, "origin"), "connection");
  EXPECT_EQ(plv_json::dump(*plv_json::find(*conn, "relativePath")), R"("..\\Data\\Sales.xlsx")");
  EXPECT_EQ(plv_json::dump(*plv_json::find(*conn, "a1")), R"("$A$1:$C$4")");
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
  EXPECT_EQ(plv_json::dump(*plv_json::find(apply(update), "updated")), "false");

  // A copy elsewhere, chosen by the user.
  const fs::path copy = dir / "Copy of Sales.xlsx";
  python({"make_workbook.py", copy.string(), "k1", "--north", "7"});
  Value from = Value::object();
  from["command"] = "update_from";
  from["path"] = copy.string();
  from["excel"] = python({"fake_excel.py", copy.string(), "--link", "k1"});
  EXPECT_EQ(plv_json::dump(*plv_json::find(apply(from), "updated")), "true");
  EXPECT_EQ(data(), R"([["","Jan","Feb","Mar"],["North",7,20,30],["South",5,15.25,25]])");
  const Value* moved =
      plv_json::find(*plv_json::find(helper->held("c")->document, "origin"), "connection");
  EXPECT_EQ(plv_json::find(*moved, "path")->get<std::string>(), copy.string());

  Value open = Value::object();
  open["command"] = "open";
  EXPECT_EQ(plv_json::dump(*plv_json::find(apply(open), "linked")), "true");
  Value unlink = Value::object();
  unlink["command"] = "unlink";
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
  Value link = Value::object();
  link["command"] = "link";
  link["orientation"] = "columns";
  link["link_id"] = "k1";
  link["excel"] = python({"fake_excel.py", book.string(), "--select", "Q1 data!A1:A4"});
  EXPECT_EQ(
      error_message(apply(link)),
      "Select at least two rows and two columns: names along one edge and numbers next to them.");
  link["orientation"] = "diagonal";
  EXPECT_EQ(error_message(apply(link)), "orientation must be rows or columns");
  Value bad = Value::object();
  bad["command"] = "relink";
  EXPECT_EQ(error_message(apply(bad)), "unknown command \"relink\"");
  Value update = Value::object();
  update["command"] = "update";
  EXPECT_EQ(error_message(apply(update)), "This chart is not linked to Excel.");

  link["orientation"] = "columns";
  link["excel"] = python({"fake_excel.py", book.string(), "--select", "Q1 data!A1:C4"});
  apply(link);
  // Excel has no workbook open: the file is there but closed, then gone.
  update["excel"] = "";
  EXPECT_EQ(error_message(apply(update)),
            "Can't read Sales.xlsx: open it in Excel to update this chart");
  fs::remove(book);
  EXPECT_EQ(error_message(apply(update)),
            "Plotvane can't find Sales.xlsx, Q1 data!A1:C4. The chart keeps its last data. Open "
            "the workbook in "
            "Excel, select the range and link again.");
}

}  // namespace excel_link_test
