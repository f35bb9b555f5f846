// The native data sheet's requests on a held chart: opening the grid, typing, pasting
// and row and column operations, each written back into the chart's "seriesData".
#include <gtest/gtest.h>

#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/protocol.h"

namespace sheet_requests_test {

namespace h = plv_pptx_mac_helper;
using h::protocol::Error;
using h::protocol::Helper;

struct SheetFixture {
  int next = 0;
  Helper helper{h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
                [this] { return "id-" + std::to_string(next++); }};
  SheetFixture() {
    const std::string doc =
        R"({"chartType":"clusteredBar","seriesData":[["","A","B"],["S1",1,2],["S2",3,4]]})";
    EXPECT_TRUE(std::holds_alternative<std::string>(helper.handle("load\tc\t0\t0\t" + doc)));
  }
  std::string version() const { return helper.held("c")->committed_hash; }
  std::string ok(const std::string& line) {
    auto r = helper.handle(line);
    if (auto* e = std::get_if<Error>(&r)) {
      ADD_FAILURE() << line << ": " << e->code << " " << e->message;
      return {};
    }
    return std::get<std::string>(r);
  }
  Error err(const std::string& line) {
    auto r = helper.handle(line);
    if (auto* e = std::get_if<Error>(&r)) return *e;
    ADD_FAILURE() << line << " answered " << std::get<std::string>(r).substr(0, 80);
    return {};
  }
  std::string data() const {
    return plv_json::dump(*plv_json::find(helper.held("c")->document, "seriesData"));
  }
  std::string req(std::string_view word, int row, int col, std::string_view text) {
    return std::string(word) + "\tc\t" + version() + "\t" + std::to_string(row) + "\t" +
           std::to_string(col) + "\t" + std::string(text);
  }
};

// The sheet lines after the last "Z".
std::string sheet_part(const std::string& answer) {
  const auto at = answer.rfind("Z\t");
  return at == std::string::npos ? std::string() : answer.substr(at);
}

TEST(SheetRequests, OpenShowsTheGridWithItsLockedCorner) {
  SheetFixture f;
  EXPECT_EQ(f.err(f.req("sheetedit", 1, 1, "5")), (Error{"sheet", "the data sheet is not open"}));
  const std::string lines = f.ok("sheet\tc\t" + f.version());
  EXPECT_EQ(lines,
            "Z\t3\t3\n"
            "C\t0\t0\t0\t\nC\t0\t1\t1\tS1\nC\t0\t2\t1\tS2\n"
            "C\t1\t0\t1\tA\nC\t1\t1\t1\t1\nC\t1\t2\t1\t3\n"
            "C\t2\t0\t1\tB\nC\t2\t1\t1\t2\nC\t2\t2\t1\t4\n");
}

TEST(SheetRequests, EditsWriteTheChartOrAnswerUnchanged) {
  SheetFixture f;
  f.ok("sheet\tc\t" + f.version() + "\t,");
  // A decimal comma locale: "2,5" is two and a half, and the chart is written.
  const std::string typed = f.ok(f.req("sheetedit", 1, 1, "2,5"));
  EXPECT_EQ(f.data(), R"([["","A","B"],["S1",2.5,2],["S2",3,4]])");
  EXPECT_NE(typed.find("M\t"), std::string::npos) << typed.substr(0, 200);
  EXPECT_NE(sheet_part(typed).find("C\t1\t1\t1\t2.5\n"), std::string::npos);
  // The same value again: "N" with the geometry, and the sheet lines.
  const std::string same = f.ok(f.req("sheetedit", 1, 1, "2,5"));
  EXPECT_EQ(same.rfind("N\n", 0), 0u);
  EXPECT_EQ(sheet_part(same).rfind("Z\t3\t3\n", 0), 0u);

  // U+001F and U+001E stand for a tab and a line end of the pasted block.
  f.ok(f.req("sheetpaste", 1, 2,
             "7\x1f"
             "8\x1e"
             "9"));
  EXPECT_EQ(f.data(), R"([["","A","B"],["S1",2.5,2],["S2",7,9],["",8,null]])");
  // A typed label keeps its tab.
  f.ok(f.req("sheetedit", 0, 1,
             "a\x1f"
             "b"));
  EXPECT_EQ(plv_json::dump(plv_json::find(f.helper.held("c")->document, "seriesData")->at(1).at(0)),
            "\"a\\tb\"");

  f.ok(f.req("sheetop", 1, 9, "delrow"));  // the row field; the column is ignored
  // The empty last series is left out of "seriesData"; deleting its column changes
  // only the sheet.
  EXPECT_EQ(f.data(), R"([["","B"],["a\tb",2],["S2",9]])");
  EXPECT_EQ(f.ok(f.req("sheetop", 9, 3, "delcol")).rfind("N\n", 0), 0u);
  EXPECT_EQ(f.helper.held("c")->sheet->grid.cols(), 3u);
  f.ok(f.req("sheetop", 1, 1, "clear"));
  EXPECT_EQ(f.data(), R"([["","B"],["a\tb",null],["S2",9]])");
}

TEST(SheetRequests, RefusesUnknownOperationsAndStaleCharts) {
  SheetFixture f;
  f.ok("sheet\tc\t" + f.version());
  EXPECT_EQ(f.err(f.req("sheetop", 1, 1, "Clear")),
            (Error{"bad_request", "no sheet operation Clear"}));
  EXPECT_EQ(f.err("sheetedit\tc\told\t1\t1\t5").code, "stale");
  EXPECT_EQ(f.err("sheetedit\tc\t" + f.version() + "\tx\t1\t5").message,
            "argument 3 of sheetedit is not a number");
}

}  // namespace sheet_requests_test
