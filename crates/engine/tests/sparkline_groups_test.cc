// Sparkline groups through the program's edits: a workbook opened with a group of sparklines
// and its options, then edited as a person edits it (rows inserted above, one sparkline of the
// group replaced), saves the rest of the group together with every option it was read with.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cellwright_engine/io/files.h"
#include "cellwright_xlsx/package.h"
#include "cellwright_xlsx/xml.h"
#include "engine_fixture.h"

namespace sparkline_groups_test {

using namespace cellwright_engine;
using engine_fixture::Json;
using engine_fixture::ok;
namespace xml = cellwright_xlsx::xml;

constexpr const char* kRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// One sheet "Data" of three rows of numbers with a line group of three sparklines in F1:F3,
// its high, low and negative points marked in colours of their own, an x axis and a weight;
// with `dates`, the group's axis also takes its dates from that range.
std::string book(const std::string& dates = "") {
  std::string rows;
  for (int r = 1; r <= 3; ++r) {
    rows += "<row r=\"" + std::to_string(r) + "\">";
    for (char c = 'A'; c <= 'E'; ++c)
      rows += std::string("<c r=\"") + c + std::to_string(r) + "\"><v>" +
              std::to_string((c - 'A' + 1) * (r % 2 ? 1 : -1)) + "</v></c>";
    rows += "</row>";
  }
  std::string sparklines;
  for (int r = 1; r <= 3; ++r)
    sparklines += "<x14:sparkline><xm:f>Data!A" + std::to_string(r) + ":E" + std::to_string(r) +
                  "</xm:f><xm:sqref>F" + std::to_string(r) + "</xm:sqref></x14:sparkline>";
  const std::string sheet =
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<sheetData>" +
      rows +
      "</sheetData><extLst><ext uri=\"{05C60535-1F16-4fd2-B633-F4F36F0B64E0}\" "
      "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
      "<x14:sparklineGroups xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">"
      "<x14:sparklineGroup lineWeight=\"1.5\" high=\"1\" low=\"1\" negative=\"1\" "
      "displayXAxis=\"1\"><x14:colorSeries rgb=\"FF376092\"/>"
      "<x14:colorNegative rgb=\"FFD00000\"/><x14:colorAxis rgb=\"FF000000\"/>"
      "<x14:colorHigh rgb=\"FFFF0000\"/><x14:colorLow rgb=\"FF0070C0\"/>" +
      (dates.empty() ? std::string() : "<xm:f>" + dates + "</xm:f>") + "<x14:sparklines>" +
      sparklines + "</x14:sparklines></x14:sparklineGroup></x14:sparklineGroups></ext></extLst>" +
      "</worksheet>";
  cellwright_xlsx::package::ZipOut z;
  (void)z.add("_rels/.rels",
              std::string("<Relationships "
                          "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                          "<Relationship Id=\"rId1\" Type=\"") +
                  kRels + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
  (void)z.add("xl/workbook.xml",
              std::string("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                          "main\" xmlns:r=\"") +
                  kRels + "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/>" +
                  "</sheets></workbook>");
  (void)z.add("xl/_rels/workbook.xml.rels",
              std::string("<Relationships "
                          "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                          "<Relationship Id=\"rId1\" Type=\"") +
                  kRels + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
  (void)z.add("xl/worksheets/sheet1.xml", sheet);
  auto bytes = std::move(z).finish().value();
  return io::base64_encode(bytes);
}

// Each group of the saved sheet: its attributes and its sparklines' cells.
struct Group {
  std::vector<std::pair<std::string, std::string>> attrs;
  std::vector<std::string> colours;  // "name=rgb"
  std::vector<std::string> cells;
  std::vector<std::string> sources;
  std::string dates;  // the range of the group's date axis
};

std::vector<Group> saved_groups(Session& s, const std::string& sheet = "xl/worksheets/sheet1.xml") {
  const Json saved = ok(s, "file.saveBytes");
  auto bytes = io::base64_decode(saved["base64"].get<std::string>());
  EXPECT_TRUE(bytes);
  if (!bytes) return {};
  auto pkg = cellwright_xlsx::package::Package::open(*bytes);
  EXPECT_TRUE(pkg);
  if (!pkg) return {};
  auto part = pkg->read_limited(sheet, 1 << 24);
  EXPECT_TRUE(part && *part);
  if (!part || !*part) return {};
  auto root =
      xml::parse(std::string_view(reinterpret_cast<const char*>((*part)->data()), (*part)->size()));
  EXPECT_TRUE(root);
  std::vector<Group> out;
  const xml::El* ext_list = root ? root->child("extLst") : nullptr;
  if (!ext_list) return out;
  ext_list->each("ext", [&](const xml::El& ext) {
    const xml::El* groups = ext.child("sparklineGroups");
    if (!groups) return;
    groups->each("sparklineGroup", [&](const xml::El& g) {
      Group rec;
      rec.attrs = g.attrs;
      for (const xml::El& c : g.children) {
        if (c.name == "f") {
          rec.dates = c.text;
          continue;
        }
        if (c.name != "sparklines") {
          const std::string* rgb = c.attr("rgb");
          rec.colours.push_back(c.name + "=" + (rgb ? *rgb : std::string()));
          continue;
        }
        c.each("sparkline", [&](const xml::El& sp) {
          const xml::El* sq = sp.child("sqref");
          rec.cells.push_back(sq ? sq->text : std::string());
          const xml::El* f = sp.child("f");
          rec.sources.push_back(f ? f->text : std::string());
        });
      }
      out.push_back(std::move(rec));
    });
  });
  return out;
}

TEST(SparklineGroupEdits, RowsInsertedAndOneSparklineReplacedKeepTheRestOfTheGroup) {
  Session s;
  ok(s, "file.open", Json{{"base64", book()}, {"name", "Spark.xlsx"}}.dump());
  ok(s, "home.insertRows", R"({"rows":"1:1"})");  // the group moves to F2:F4
  ok(s, "insert.sparkline", R"({"range":"Data!A3:E3","location":"F3","type":"column"})");
  const auto groups = saved_groups(s);
  ASSERT_EQ(groups.size(), 2u);
  const std::vector<std::pair<std::string, std::string>> kept = {
      {"lineWeight", "1.5"}, {"high", "1"}, {"low", "1"}, {"negative", "1"}, {"displayXAxis", "1"}};
  EXPECT_EQ(groups[0].attrs, kept);
  EXPECT_EQ(
      groups[0].colours,
      (std::vector<std::string>{"colorSeries=FF376092", "colorNegative=FFD00000",
                                "colorAxis=FF000000", "colorHigh=FFFF0000", "colorLow=FF0070C0"}));
  EXPECT_EQ(groups[0].cells, (std::vector<std::string>{"F2", "F4"}));
  // The new sparkline is a group of its own, a column one without the group's points.
  EXPECT_EQ(groups[1].cells, (std::vector<std::string>{"F3"}));
  bool column = false, high = false;
  for (const auto& [k, v] : groups[1].attrs) {
    column = column || (k == "type" && v == "column");
    high = high || k == "high";
  }
  EXPECT_TRUE(column);
  EXPECT_FALSE(high);
  // Undone, the replaced sparkline is back in its group.
  ok(s, "edit.undo");
  const auto undone = saved_groups(s);
  ASSERT_EQ(undone.size(), 1u);
  EXPECT_EQ(undone[0].attrs, kept);
  EXPECT_EQ(undone[0].cells, (std::vector<std::string>{"F2", "F3", "F4"}));
}

// Renaming the sheet the group draws from and inserting rows above its data reach every range
// the group names, the dates of its axis as well as each sparkline's figures, so that the saved
// group still draws the same cells and names a sheet that exists.
TEST(SparklineGroupEdits, EveryRangeOfTheGroupFollowsARenameAndInsertedRows) {
  Session s;
  ok(s, "file.open", Json{{"base64", book("Data!$A$4:$E$4")}, {"name", "Spark.xlsx"}}.dump());
  ok(s, "sheet.rename", R"({"name":"Q1 Data"})");
  ok(s, "home.insertRows", R"({"rows":"1:1"})");
  const auto groups = saved_groups(s);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].cells, (std::vector<std::string>{"F2", "F3", "F4"}));
  EXPECT_EQ(groups[0].sources, (std::vector<std::string>{"'Q1 Data'!A2:E2", "'Q1 Data'!A3:E3",
                                                         "'Q1 Data'!A4:E4"}));
  EXPECT_EQ(groups[0].dates, "'Q1 Data'!$A$5:$E$5");
  // Undone, both edits give the ranges back as read.
  ok(s, "edit.undo");
  ok(s, "edit.undo");
  const auto undone = saved_groups(s);
  ASSERT_EQ(undone.size(), 1u);
  EXPECT_EQ(undone[0].sources,
            (std::vector<std::string>{"Data!A1:E1", "Data!A2:E2", "Data!A3:E3"}));
  EXPECT_EQ(undone[0].dates, "Data!$A$4:$E$4");
}

// A copy of the sheet draws its sparklines from its own figures, as its charts do, with the
// group's options; the original's still draw the original.
TEST(SparklineGroupEdits, ACopiedSheetsGroupDrawsTheCopy) {
  Session s;
  ok(s, "file.open", Json{{"base64", book("Data!$A$4:$E$4")}, {"name", "Spark.xlsx"}}.dump());
  ok(s, "sheet.move", R"({"copy":true,"to":1})");
  const auto original = saved_groups(s, "xl/worksheets/sheet1.xml");
  const auto copy = saved_groups(s, "xl/worksheets/sheet2.xml");
  ASSERT_EQ(original.size(), 1u);
  ASSERT_EQ(copy.size(), 1u);
  EXPECT_EQ(copy[0].sources, (std::vector<std::string>{"'Data (2)'!A1:E1", "'Data (2)'!A2:E2",
                                                       "'Data (2)'!A3:E3"}));
  EXPECT_EQ(copy[0].dates, "'Data (2)'!$A$4:$E$4");
  EXPECT_EQ(copy[0].attrs, original[0].attrs);
  EXPECT_EQ(copy[0].cells, original[0].cells);
  EXPECT_EQ(original[0].sources,
            (std::vector<std::string>{"Data!A1:E1", "Data!A2:E2", "Data!A3:E3"}));
  EXPECT_EQ(original[0].dates, "Data!$A$4:$E$4");
}

// Sparklines of a group read from a file, copied and pasted or filled further down, join the
// group with its options, each copy drawing its own row, as Excel adds them to the group.
TEST(SparklineGroupEdits, CopiedAndFilledSparklinesJoinTheirGroup) {
  Session s;
  ok(s, "file.open", Json{{"base64", book()}, {"name", "Spark.xlsx"}}.dump());
  const auto read = saved_groups(s);
  ASSERT_EQ(read.size(), 1u);
  ok(s, "edit.copy", R"({"range":"F1:F2"})");
  ok(s, "edit.paste", R"({"at":"F5"})");
  ok(s, "edit.autoFill", R"({"source":"F3","target":"F3:F4"})");
  const auto groups = saved_groups(s);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].attrs, read[0].attrs);
  EXPECT_EQ(groups[0].colours, read[0].colours);
  EXPECT_EQ(groups[0].cells, (std::vector<std::string>{"F1", "F2", "F3", "F5", "F6", "F4"}));
  EXPECT_EQ(groups[0].sources,
            (std::vector<std::string>{"Data!A1:E1", "Data!A2:E2", "Data!A3:E3", "Data!A5:E5",
                                      "Data!A6:E6", "Data!A4:E4"}));
  ok(s, "edit.undo");
  ok(s, "edit.undo");
  const auto undone = saved_groups(s);
  ASSERT_EQ(undone.size(), 1u);
  EXPECT_EQ(undone[0].cells, read[0].cells);
}

}  // namespace sparkline_groups_test
