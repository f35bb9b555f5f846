// PivotTables in packages: definitions and caches read into records, caches and definitions
// written from records and the source's current values, and the two together.

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <sstream>
#include <unordered_map>

#include "cellwright_core/date.h"
#include "cellwright_xlsx/objects.h"
#include "cellwright_xlsx/pivot.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/sheet_read.h"
#include "dump_tool.h"
#include "peer_tools.h"
#include "test_package.h"
#include "write_check.h"

namespace pivot_test {

using namespace cellwright_model;
using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_core::value::Value;
using test_package::Book;
using test_package::has_warning;

// ---------------------------------------------------------------------------------------
// Reading

const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

std::string cache_def(const std::string& source, const std::string& fields) {
  return "<pivotCacheDefinition xmlns=\"" + kMain + "\"><cacheSource type=\"worksheet\">" + source +
         "</cacheSource><cacheFields>" + fields + "</cacheFields></pivotCacheDefinition>";
}

std::string field(const std::string& name, const std::string& items = "",
                  const std::string& extra = "") {
  return "<cacheField name=\"" + name + "\"" + extra + "><sharedItems>" + items +
         "</sharedItems></cacheField>";
}

// Region (East, West, North), Sales, Date: the cache most cases read.
const std::string kFields = field("Region", "<s v=\"East\"/><s v=\"West\"/><s v=\"North\"/>") +
                            field("Sales") + field("Date", "<d v=\"2024-01-15T00:00:00\"/>");

std::string table_def(const std::string& inner, const std::string& attrs = "") {
  return "<pivotTableDefinition xmlns=\"" + kMain + "\"" + attrs + ">" + inner +
         "</pivotTableDefinition>";
}

// One sheet `sheet` whose tables each use the cache part given with them.
Book pivot_book(const std::string& sheet,
                const std::vector<std::pair<std::string, std::string>>& tables,
                const std::string& cache, const std::string& workbook_inner = "") {
  Book b;
  b.sheets.emplace_back(sheet, test_package::sheet_xml("<sheetData/>"));
  std::vector<std::pair<std::string, std::string>> sheet_rels;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    sheet_rels.emplace_back("pivotTable", "../pivotTables/pivotTable" + n + ".xml");
    b.extra.emplace_back("xl/pivotTables/pivotTable" + n + ".xml", tables[i].first);
    if (!tables[i].second.empty())
      b.extra.emplace_back("xl/pivotTables/_rels/pivotTable" + n + ".xml.rels",
                           test_package::rels({{"pivotCacheDefinition", tables[i].second}}));
  }
  b.extra.emplace_back("xl/worksheets/_rels/sheet1.xml.rels", test_package::rels(sheet_rels));
  b.extra.emplace_back("xl/pivotCache/pivotCacheDefinition1.xml", cache);
  b.workbook_inner = workbook_inner;
  return b;
}

cellwright_xlsx::read::ReadResult read_one(const std::string& def, const std::string& cache,
                                           const std::string& sheet = "Data") {
  return pivot_book(sheet, {{def, "../pivotCache/pivotCacheDefinition1.xml"}}, cache).read();
}

const std::string kCache = cache_def("<worksheetSource ref=\"$A$1:$C$9\"/>", kFields);

TEST(PivotRead, SourceNamesTheSheetThatHoldsTheTable) {
  struct Case {
    std::string sheet, source, want;
  } cases[] = {
      {"Data", "<worksheetSource ref=\"$A$1:$C$9\"/>", "Data!$A$1:$C$9"},
      {"My Data", "<worksheetSource ref=\"$A$1:$C$9\"/>", "'My Data'!$A$1:$C$9"},
      {"Data", "<worksheetSource ref=\"A1:C9\" sheet=\"Sales 2024\"/>", "'Sales 2024'!$A$1:$C$9"},
      {"Data", "<worksheetSource name=\" SalesTable \" ref=\"A1:C9\"/>", "SalesTable"},
  };
  for (const auto& c : cases) {
    auto r =
        read_one(table_def("<location ref=\"A3:B8\"/>"), cache_def(c.source, kFields), c.sheet);
    ASSERT_EQ(r.workbook.sheets[0]->pivots.size(), 1u) << c.source;
    EXPECT_EQ(r.workbook.sheets[0]->pivots[0].source, c.want);
  }
}

TEST(PivotRead, LocationAndPageFieldsGiveAnchorAndExtent) {
  struct Case {
    std::string ref;
    int pages;
    std::string anchor, extent;
  } cases[] = {
      {"B5:E20", 2, "B5", "B2:E20"}, {"A2:C4", 3, "A2", "A1:C4"}, {"C3:D9", 0, "C3", "C3:D9"}};
  for (const auto& c : cases) {
    std::string pages;
    for (int i = 0; i < c.pages; ++i) pages += "<pageField fld=\"0\" hier=\"-1\"/>";
    auto r = read_one(
        table_def("<location ref=\"" + c.ref + "\"/><pageFields>" + pages + "</pageFields>"),
        kCache);
    const auto& t = r.workbook.sheets[0]->pivots.at(0);
    EXPECT_EQ(t.anchor.a1(), c.anchor);
    ASSERT_TRUE(t.last_range);
    EXPECT_EQ(t.last_range->a1(), c.extent) << c.ref;
  }
}

TEST(PivotRead, DataFieldsTakeTheirFunctionNameAndFormat) {
  auto r = read_one(
      table_def("<location ref=\"A3:B8\"/><dataFields>"
                "<dataField fld=\"1\" subtotal=\"countNums\"/>"
                "<dataField name=\"\" fld=\"1\" subtotal=\"median\" numFmtId=\"10\"/>"
                "<dataField name=\"Share\" fld=\"1\" showDataAs=\"percentOfCol\"/>"
                "<dataField name=\"Place\" fld=\"1\"><extLst><ext><x14:dataField "
                "xmlns:x14=\"urn:x14\" pivotShowAs=\"rankDescending\"/></ext></extLst></dataField>"
                "<dataField name=\"Gone\" fld=\"7\"/></dataFields>"),
      kCache);
  const auto& v = r.workbook.sheets[0]->pivots.at(0).values;
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0].name, "Count of Sales");
  EXPECT_EQ(v[0].func, features::PivotFunc::CountNumbers);
  EXPECT_EQ(v[1].name, "");
  EXPECT_EQ(v[1].func, features::PivotFunc::Sum);
  EXPECT_EQ(v[1].number_format, std::optional<std::string>("0.00%"));
  EXPECT_TRUE(has_warning(r.warnings, "PivotTable function median is not supported; using Sum"));
  EXPECT_EQ(v[2].show_as, features::PivotShowAs::PercentOfColumnTotal);
  EXPECT_EQ(v[3].show_as, features::PivotShowAs::Rank);
}

TEST(PivotRead, ValuesMarkerGivesTheirPosition) {
  struct Case {
    std::string rows, cols, attrs;
    bool on_rows;
    std::optional<std::uint64_t> position;
    std::size_t row_fields;
  } cases[] = {
      {"<field x=\"0\"/><field x=\"-2\"/><field x=\"1\"/>", "", "", true, 1, 2},
      {"<field x=\"0\"/><field x=\"1\"/><field x=\"-2\"/>", "", "", true, std::nullopt, 2},
      {"<field x=\"0\"/>", "<field x=\"-2\"/>", " dataOnRows=\"1\"", false, std::nullopt, 1},
      {"<field x=\"0\"/><field x=\"1\"/>", "", " dataOnRows=\"1\" dataPosition=\"1\"", true, 1, 2},
      {"<field x=\"0\"/>", "", " dataOnRows=\"1\" dataPosition=\"1\"", true, std::nullopt, 1},
  };
  for (const auto& c : cases) {
    auto r = read_one(table_def("<location ref=\"A3:B8\"/><rowFields>" + c.rows +
                                    "</rowFields><colFields>" + c.cols + "</colFields>",
                                c.attrs),
                      kCache);
    const auto& t = r.workbook.sheets[0]->pivots.at(0);
    EXPECT_EQ(t.values_on_rows, c.on_rows) << c.rows;
    EXPECT_EQ(t.values_position, c.position) << c.rows;
    EXPECT_EQ(t.rows.size(), c.row_fields);
  }
}

TEST(PivotRead, FieldItemsGiveSortCollapsedItemsAndFilters) {
  auto r = read_one(
      table_def("<location ref=\"A3:B8\"/><pivotFields>"
                "<pivotField axis=\"axisRow\" sortType=\"descending\" compact=\"0\" outline=\"0\" "
                "defaultSubtotal=\"0\"><items><item x=\"0\" sd=\"0\"/><item x=\"1\" h=\"1\"/>"
                "<item x=\"2\"/><item x=\"4294967296\" sd=\"0\"/><item x=\"99\"/><item "
                "t=\"default\" h=\"1\"/>"
                "</items></pivotField><pivotField/><pivotField/></pivotFields>"
                "<rowFields><field x=\"0\"/></rowFields>"
                "<pageFields><pageField fld=\"1\" item=\"4294967296\"/></pageFields>"),
      kCache);
  const auto& t = r.workbook.sheets[0]->pivots.at(0);
  ASSERT_EQ(t.rows.size(), 1u);
  EXPECT_EQ(t.rows[0].sort, features::PivotSort::Desc);
  EXPECT_EQ(t.rows[0].collapsed_items, (std::vector<std::string>{"East"}));
  EXPECT_EQ(t.layout, features::PivotLayout::Tabular);
  EXPECT_FALSE(t.subtotals);
  // An index past 32 bits reads as absent: the page filter passes everything.
  ASSERT_EQ(t.filters.size(), 2u);
  EXPECT_EQ(t.filters[0].source_col, "Sales");
  EXPECT_FALSE(t.filters[0].selected);
  EXPECT_EQ(t.filters[1].source_col, "Region");
  EXPECT_EQ(t.filters[1].selected, (std::vector<std::string>{"East", "North"}));
}

// A page field's item is a place in its field's item list, which runs in the order the items
// are shown and names a cache item at each place; without a list it is the cache's own place.
TEST(PivotRead, APageFieldsItemIsAPlaceInItsItemList) {
  const struct {
    const char* items;  // of the page field's pivotField, "" for none
    const char* item;
    std::optional<std::vector<std::string>> selected;
  } cases[] = {
      {"<item x=\"2\"/><item x=\"0\"/><item x=\"1\"/><item t=\"default\"/>", "0",
       std::vector<std::string>{"North"}},
      {"<item x=\"2\"/><item x=\"0\"/><item x=\"1\"/><item t=\"default\"/>", "2",
       std::vector<std::string>{"West"}},
      // Past the list's data items (the default one is no item to select).
      {"<item x=\"2\"/><item x=\"0\"/><item x=\"1\"/><item t=\"default\"/>", "3", std::nullopt},
      // A place whose cache item is not there.
      {"<item x=\"7\"/><item x=\"0\"/>", "0", std::nullopt},
      {"", "1", std::vector<std::string>{"West"}},
      {"", "3", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.items) + " item " + c.item);
    const std::string items = *c.items ? std::string("<items>") + c.items + "</items>" : "";
    auto r = read_one(table_def("<location ref=\"A3:B8\"/><pivotFields><pivotField "
                                "axis=\"axisPage\" showAll=\"0\">" +
                                items +
                                "</pivotField><pivotField/><pivotField/></pivotFields>"
                                "<pageFields><pageField fld=\"0\" item=\"" +
                                c.item + "\" hier=\"-1\"/></pageFields>"),
                      kCache);
    const auto& t = r.workbook.sheets[0]->pivots.at(0);
    ASSERT_EQ(t.filters.size(), 1u);
    EXPECT_EQ(t.filters[0].source_col, "Region");
    EXPECT_EQ(t.filters[0].selected, c.selected);
  }
}

// A field without a sort type shows its items in the order of its item list; the record keeps
// that order as the sort the list runs in, and as first-seen order when it runs in none.
TEST(PivotRead, AnItemListWithoutSortTypeGivesTheSortItRunsIn) {
  const std::string items = "<s v=\"east\"/><s v=\"West\"/><s v=\"North\"/><n v=\"10\"/><n v=\"2\"/>"
                            "<b v=\"1\"/><b v=\"0\"/><m/><e v=\"#N/A\"/>";
  const std::string cache =
      cache_def("<worksheetSource ref=\"$A$1:$B$9\"/>", field("Region", items) + field("Sales"));
  struct Case {
    std::string listed, sort_type;
    features::PivotSort want;
  } cases[] = {
      {"0 2 1", "", features::PivotSort::Asc},             // east, North, West: letter case aside
      {"4 3 0 2 1 6 5 8 7", "", features::PivotSort::Asc},  // 2, 10, text, FALSE, TRUE, error, blank
      {"7 8 5 6 1 2 0 3 4", "", features::PivotSort::Desc},
      {"1 2 0", "", features::PivotSort::Desc},
      {"0 1 2", "", features::PivotSort::None},  // first seen, neither way sorted
      {"3 4", "", features::PivotSort::Desc},    // 10 before 2: as numbers, not texts
      {"4 0 3", "", features::PivotSort::None},
      {"0", "", features::PivotSort::None},
      {"0 0 2", "", features::PivotSort::None},
      {"0 1 2", " sortType=\"ascending\"", features::PivotSort::Asc},
      {"0 2 1", " sortType=\"descending\"", features::PivotSort::Desc},
      {"0 2 1", " sortType=\"manual\"", features::PivotSort::Asc},
  };
  for (const Case& c : cases) {
    std::string xml;
    std::istringstream in(c.listed);
    for (std::string x; in >> x;) xml += "<item x=\"" + x + "\"/>";
    auto r = read_one(table_def("<location ref=\"A3:B8\"/><pivotFields><pivotField axis=\"axisRow\"" +
                                    c.sort_type + "><items>" + xml +
                                    "<item t=\"default\"/></items></pivotField><pivotField/>"
                                    "</pivotFields><rowFields><field x=\"0\"/></rowFields>"),
                      cache);
    const auto& t = r.workbook.sheets[0]->pivots.at(0);
    ASSERT_EQ(t.rows.size(), 1u) << c.listed;
    EXPECT_EQ(t.rows[0].sort, c.want) << c.listed << c.sort_type;
  }
}

TEST(PivotRead, GroupedFieldsReadAsDateGroupsOfTheirBase) {
  const std::string cache = cache_def(
      "<worksheetSource ref=\"A1:C9\"/>",
      field(
          "Date", "<d v=\"2024-01-15T00:00:00\"/>",
          "><fieldGroup base=\"0\"><rangePr groupBy=\"months\"/><groupItems><s v=\"&lt;1/1/2024\"/>"
          "<s v=\"Jan\"/></groupItems></fieldGroup></cacheField><cacheField name=\"x\"") +
          "<cacheField name=\"Years\" databaseField=\"0\"><fieldGroup base=\"0\"><rangePr "
          "groupBy=\"years\"/><groupItems><s v=\"2024\"/></groupItems></fieldGroup></cacheField>"
          "<cacheField name=\"Calc\" formula=\"Sales*2\"/>"
          "<cacheField name=\"Bins\" databaseField=\"0\"><fieldGroup base=\"0\"/></cacheField>");
  auto r = read_one(table_def("<location ref=\"A3:B8\"/><pivotFields><pivotField><items>"
                              "<item x=\"1\" sd=\"0\"/></items></pivotField></pivotFields>"
                              "<rowFields><field x=\"0\"/><field x=\"2\"/><field x=\"3\"/>"
                              "<field x=\"4\"/></rowFields>"),
                    cache);
  const auto& t = r.workbook.sheets[0]->pivots.at(0);
  ASSERT_EQ(t.rows.size(), 3u);
  EXPECT_EQ(t.rows[0].date_group, features::PivotDateGroup::Months);
  EXPECT_EQ(t.rows[0].collapsed_items, (std::vector<std::string>{"Jan"}));
  EXPECT_EQ(t.rows[1].source_col, "Date");
  EXPECT_EQ(t.rows[1].date_group, features::PivotDateGroup::Years);
  EXPECT_EQ(t.rows[2].source_col, "Date");
  EXPECT_EQ(t.rows[2].date_group, features::PivotDateGroup::None);
  EXPECT_TRUE(has_warning(r.warnings, "calculated PivotTable fields are not supported"));
  EXPECT_TRUE(has_warning(
      r.warnings, "PivotTable grouping of \"Bins\" is not supported; the field is ungrouped"));
  ASSERT_EQ(t.calculated_fields.size(), 1u);
  EXPECT_EQ(t.calculated_fields[0].formula, "=Sales*2");
}

// Days taken seven at a time, as Excel groups a date field by weeks, are no grouping of single
// days: the field is ungrouped and named, where it was read as grouped by day.
TEST(PivotRead, DaysGroupedSeveralAtATimeAreNamedAndUngrouped) {
  const struct {
    const char* interval;
    features::PivotDateGroup group;
    bool named;
  } cases[] = {{"7", features::PivotDateGroup::None, true},
               {"1", features::PivotDateGroup::Days, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.interval);
    const std::string cache = cache_def(
        "<worksheetSource ref=\"A1:C9\"/>",
        field("Date", "<d v=\"2024-01-15T00:00:00\"/>") +
            "<cacheField name=\"Weeks\" databaseField=\"0\"><fieldGroup base=\"0\"><rangePr "
            "groupBy=\"days\" groupInterval=\"" + c.interval + "\"/><groupItems><s "
            "v=\"1/15/2024 - 1/21/2024\"/></groupItems></fieldGroup></cacheField>");
    auto r = read_one(table_def("<location ref=\"A3:B8\"/><pivotFields><pivotField/>"
                                "</pivotFields><rowFields><field x=\"1\"/></rowFields>"),
                      cache);
    const auto& t = r.workbook.sheets[0]->pivots.at(0);
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0].source_col, "Date");
    EXPECT_EQ(t.rows[0].date_group, c.group);
    EXPECT_EQ(has_warning(r.warnings,
                          "PivotTable grouping of \"Weeks\" is not supported; the field is ungrouped"),
              c.named);
  }
}

TEST(PivotRead, ItemLabels) {
  struct Case {
    std::string el, want;
  } cases[] = {{"<d v=\"2024-01-15T00:00:00\"/>", "45306"},
               {"<d v=\"soon\"/>", "soon"},
               {"<n v=\" 2.50 \"/>", "2.5"},
               {"<n v=\"x\"/>", "x"},
               {"<b v=\"1\"/>", "TRUE"},
               {"<b v=\"no\"/>", "FALSE"},
               {"<m/>", "(blank)"},
               {"<e v=\"#N/A\"/>", "#N/A"}};
  for (const auto& c : cases) {
    auto el = cellwright_xlsx::xml::parse(std::string_view(c.el));
    ASSERT_TRUE(el) << c.el;
    EXPECT_EQ(cellwright_xlsx::pivot::item_label_el(*el, false), c.want) << c.el;
  }
}

TEST(PivotRead, SharedCacheIsReadOnceAndUnnamedTablesAreNumbered) {
  // The second table has no cache relationship: its cacheId finds the part.
  Book b = pivot_book(
      "Data",
      {{table_def("<location ref=\"A3:B8\"/>"), "../pivotCache/pivotCacheDefinition1.xml"},
       {table_def("<location ref=\"E3:F8\"/>", " cacheId=\"7\""), ""},
       {table_def("<location ref=\"H3:I8\"/>", " cacheId=\"8\""), ""}},
      cache_def("<worksheetSource ref=\"A1:C9\" sheet=\"Elsewhere\"/>", kFields),
      "<pivotCaches><pivotCache cacheId=\"7\" r:id=\"rId9\"/></pivotCaches>");
  b.wb_rels = {{"x", "x"}, {"pivotCacheDefinition", "pivotCache/pivotCacheDefinition1.xml"}};
  // rId2: the worksheet is rId1, then the two relationships above.
  b.workbook_inner = "<pivotCaches><pivotCache cacheId=\"7\" r:id=\"rId3\"/></pivotCaches>";
  auto r = b.read();
  const auto& p = r.workbook.sheets[0]->pivots;
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].name, "PivotTable1");
  EXPECT_EQ(p[1].name, "PivotTable2");
  EXPECT_EQ(p[0].id, 1u);
  EXPECT_EQ(p[1].id, 2u);
  EXPECT_EQ(p[0].source, p[1].source);
  EXPECT_EQ(p[0].source, "Elsewhere!$A$1:$C$9");
  EXPECT_TRUE(has_warning(
      r.warnings,
      "PivotTable in xl/pivotTables/pivotTable3.xml has no cache; kept as plain cells"));
  EXPECT_EQ(r.dropped.pivot_tables, 1u);
}

TEST(PivotRead, UnusableCachesWarnOnceAndKeepTheCells) {
  struct Case {
    std::string cache, warning;
  } cases[] = {
      {"<other/>",
       "xl/pivotCache/pivotCacheDefinition1.xml is not a pivot cache definition; its PivotTable "
       "was kept as plain cells"},
      {"<pivotCacheDefinition><cacheFields>" + kFields + "</cacheFields></pivotCacheDefinition>",
       "a PivotTable's cache has no worksheet source; kept as plain cells"},
      {"<pivotCacheDefinition><cacheSource type=\"external\"/></pivotCacheDefinition>",
       "PivotTables with a external data source are not supported; kept as plain cells"},
      {cache_def("<worksheetSource ref=\"nonsense\"/>", kFields),
       "a PivotTable's source reference is missing or invalid; kept as plain cells"},
      {cache_def("<worksheetSource ref=\"A1:B2\"/>", ""),
       "a PivotTable's cache has no fields; kept as plain cells"},
  };
  for (const auto& c : cases) {
    Book b = pivot_book(
        "Data",
        {{table_def("<location ref=\"A3:B8\"/>"), "../pivotCache/pivotCacheDefinition1.xml"},
         {table_def("<location ref=\"E3:F8\"/>"), "../pivotCache/pivotCacheDefinition1.xml"}},
        c.cache);
    b.sheets[0].second = test_package::sheet_xml(
        "<sheetData><row r=\"3\"><c r=\"A3\"><v>5</v></c></row></sheetData>");
    auto r = b.read();
    EXPECT_TRUE(r.workbook.sheets[0]->pivots.empty()) << c.warning;
    EXPECT_EQ(std::count(r.warnings.begin(), r.warnings.end(), c.warning), 1) << c.warning;
    EXPECT_EQ(r.workbook.sheets[0]->value(2, 0), Value::number(5));
    EXPECT_EQ(r.dropped.pivot_tables, 2u);
  }
}

TEST(PivotRead, SourceInAnotherWorkbookResolvesToNoLocalSheet) {
  Book b = pivot_book(
      "Data", {{table_def("<location ref=\"A3:B8\"/>"), "../pivotCache/pivotCacheDefinition1.xml"}},
      cache_def("<worksheetSource ref=\"A1:C9\" sheet=\"Data\" r:id=\"rId1\" "
                "xmlns:r=\"urn:r\"/>",
                kFields));
  b.extra.emplace_back("xl/pivotCache/_rels/pivotCacheDefinition1.xml.rels",
                       test_package::rels({{"externalLinkPath", "file:///C:/Books/Book2.xlsx"}},
                                          " TargetMode=\"External\""));
  auto r = b.read();
  ASSERT_EQ(r.workbook.sheets[0]->pivots.size(), 1u);
  // The local sheet Data is not the source: the reference names the other workbook.
  EXPECT_EQ(r.workbook.sheets[0]->pivots[0].source, "'[Book2.xlsx]Data'!$A$1:$C$9");
  EXPECT_TRUE(has_warning(
      r.warnings,
      "a PivotTable's source is in another workbook; its source reference may not resolve"));
  EXPECT_FALSE(cellwright_xlsx::pivot::resolve_source(
      r.workbook, r.workbook.sheets[0]->pivots[0].source, 0, 0));
}

TEST(PivotRead, HostileCachesEndInBoundedWork) {
  // 16,385 fields: the last is not read, so an index to it resolves to nothing.
  std::string many;
  for (int i = 0; i < 16385; ++i) many += "<cacheField name=\"f" + std::to_string(i) + "\"/>";
  auto r = read_one(table_def("<location ref=\"A3:B8\"/><rowFields><field x=\"16383\"/><field "
                              "x=\"16384\"/></rowFields>"),
                    cache_def("<worksheetSource ref=\"A1:C9\"/>", many));
  ASSERT_EQ(r.workbook.sheets[0]->pivots.size(), 1u);
  ASSERT_EQ(r.workbook.sheets[0]->pivots[0].rows.size(), 1u);
  EXPECT_EQ(r.workbook.sheets[0]->pivots[0].rows[0].source_col, "f16383");

  // 2,000,001 shared items without a count: refused at the 1,048,577th item, with a warning;
  // the table is counted among what the open lost, and its cells stay. The items differ, so
  // that the part does not inflate like a bomb (which the package refuses before any of this).
  const std::string refused =
      "a PivotTable's cache has a field of more than 1048576 items; kept as plain cells";
  std::string items;
  items.reserve(2000001 * 16);
  for (int i = 0; i < 2000001; ++i) items += "<n v=\"" + std::to_string(i * 7919LL % 2000003) + "\"/>";
  auto big = read_one(table_def("<location ref=\"A3:B8\"/>"),
                      cache_def("<worksheetSource ref=\"A1:C9\"/>", field("Big", items)));
  EXPECT_TRUE(big.workbook.sheets[0]->pivots.empty());
  EXPECT_EQ(big.dropped.pivot_tables, 1u);
  EXPECT_TRUE(has_warning(big.warnings, refused)) << ::testing::PrintToString(big.warnings);
}

// A field's item list is refused by the count it declares, when its start tag is read: a count
// of 2,000,001 over three items refuses the cache all the same, in the shared items and in a
// group's items alike; a count within the bound, or one that is not a number, reads as before.
TEST(PivotRead, ItemCountsPastTheBoundRefuseTheCacheAtOnce) {
  const std::string refused =
      "a PivotTable's cache has a field of more than 1048576 items; kept as plain cells";
  const std::string three = "<s v=\"East\"/><s v=\"West\"/><s v=\"North\"/>";
  const std::string def = table_def("<location ref=\"A3:B8\"/><rowFields><field x=\"0\"/></rowFields>");
  const struct {
    const char* name;
    std::string field;
    bool kept;
  } cases[] = {
      {"shared items", "<cacheField name=\"Region\"><sharedItems count=\"2000001\">" + three +
                           "</sharedItems></cacheField>",
       false},
      {"prefixed, single quotes", "<cacheField name=\"Region\"><x:sharedItems x:foo='1' count='1048577'>" +
                                      three + "</x:sharedItems></cacheField>",
       false},
      {"group items", "<cacheField name=\"Region\"><sharedItems>" + three +
                          "</sharedItems><fieldGroup base=\"0\"><groupItems count=\"4000000\">" +
                          three + "</groupItems></fieldGroup></cacheField>",
       false},
      {"the bound itself", "<cacheField name=\"Region\"><sharedItems count=\"1048576\">" + three +
                               "</sharedItems></cacheField>",
       true},
      {"no number", "<cacheField name=\"Region\"><sharedItems count=\"many\">" + three +
                        "</sharedItems></cacheField>",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = read_one(def, cache_def("<worksheetSource ref=\"A1:C9\"/>", c.field));
    EXPECT_EQ(r.workbook.sheets[0]->pivots.size(), c.kept ? 1u : 0u);
    EXPECT_EQ(has_warning(r.warnings, refused), !c.kept);
    if (c.kept) {
      ASSERT_EQ(r.workbook.sheets[0]->pivots[0].rows.size(), 1u);
      EXPECT_EQ(r.workbook.sheets[0]->pivots[0].rows[0].source_col, "Region");
    }
  }
}

// A table definition's lists of items are bound as a cache's are, with the same warning: a
// field's items, and the table's rows and columns of items, refused by the count a list
// declares or, without one, by its items; within the bound the table reads as before.
TEST(PivotRead, TableItemListsPastTheBoundRefuseTheTable) {
  const std::string refused =
      "a PivotTable's cache has a field of more than 1048576 items; kept as plain cells";
  const std::string three = "<item x=\"0\"/><item x=\"1\"/><item x=\"2\"/>";
  // Distinct items, so that the part does not inflate like a bomb.
  std::string many;
  many.reserve(1048577 * 16);
  for (int i = 0; i < 1048577; ++i) many += "<item x=\"" + std::to_string(i * 7919LL % 1048583) + "\"/>";
  const auto def = [](const std::string& field_items, const std::string& after = "") {
    return table_def("<location ref=\"A3:B8\"/><pivotFields><pivotField axis=\"axisRow\">" +
                     field_items + "</pivotField></pivotFields><rowFields><field x=\"0\"/>"
                     "</rowFields>" + after);
  };
  const struct {
    const char* name;
    std::string table;
    bool kept;
  } cases[] = {
      {"a field's items by their count", def("<items count=\"2000001\">" + three + "</items>"), false},
      {"prefixed, single quotes", def("<x:items x:foo='1' count='1048577'>" + three + "</x:items>"),
       false},
      {"a field's items without a count", def("<items>" + many + "</items>"), false},
      {"rows of items", def("<items>" + three + "</items>", "<rowItems count=\"4000000\"><i/></rowItems>"),
       false},
      {"columns of items", def("<items>" + three + "</items>", "<colItems count=\"1048577\"><i/></colItems>"),
       false},
      {"the bound itself", def("<items count=\"1048576\">" + three + "</items>"), true},
      {"no number", def("<items count=\"many\">" + three + "</items>"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = read_one(c.table, kCache);
    EXPECT_EQ(r.workbook.sheets[0]->pivots.size(), c.kept ? 1u : 0u);
    EXPECT_EQ(r.dropped.pivot_tables, c.kept ? 0u : 1u);
    EXPECT_EQ(has_warning(r.warnings, refused), !c.kept) << ::testing::PrintToString(r.warnings);
    if (c.kept) {
      ASSERT_EQ(r.workbook.sheets[0]->pivots[0].rows.size(), 1u);
      EXPECT_EQ(r.workbook.sheets[0]->pivots[0].rows[0].source_col, "Region");
    }
  }
}

// A field grouped by hand is read as the field it groups, and a field stands once on a table's
// axes: shown over (or under, or across from) that field, the group is left out and named as
// lost; the values on it are values of the field it groups, under their own names.
TEST(PivotRead, AFieldGroupedByHandStandsOnceBesideItsBase) {
  const std::string cache = cache_def(
      "<worksheetSource ref=\"A1:C9\"/>",
      "<cacheField name=\"Region\"><sharedItems><s v=\"East\"/><s v=\"West\"/></sharedItems>"
      "<fieldGroup par=\"3\"/></cacheField>" +
          field("Sales") + field("Units") +
          "<cacheField name=\"Area\" databaseField=\"0\"><fieldGroup base=\"0\"><discretePr>"
          "<x v=\"0\"/><x v=\"0\"/></discretePr><groupItems><s v=\"Coast\"/></groupItems>"
          "</fieldGroup></cacheField>");
  const std::string values =
      "<dataFields><dataField fld=\"1\"/><dataField fld=\"3\" subtotal=\"count\"/></dataFields>";
  const struct {
    const char* name;
    std::string rows, cols;
    std::size_t want_rows, want_cols;
  } cases[] = {
      {"the group over its field", "<field x=\"3\"/><field x=\"0\"/><field x=\"-2\"/>", "", 1, 0},
      {"the field over its group", "<field x=\"0\"/><field x=\"3\"/>", "", 1, 0},
      {"the group across from its field", "<field x=\"0\"/>", "<field x=\"3\"/>", 1, 0},
      {"the group down, its field across", "<field x=\"3\"/>", "<field x=\"0\"/>", 0, 1},
      {"the group alone", "<field x=\"3\"/>", "", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = read_one(table_def("<location ref=\"A3:B8\"/><rowFields>" + c.rows +
                                "</rowFields><colFields>" + c.cols + "</colFields>" + values),
                      cache);
    ASSERT_EQ(r.workbook.sheets[0]->pivots.size(), 1u);
    const auto& t = r.workbook.sheets[0]->pivots[0];
    ASSERT_EQ(t.rows.size(), c.want_rows);
    ASSERT_EQ(t.columns.size(), c.want_cols);
    for (const auto* list : {&t.rows, &t.columns})
      for (const auto& f : *list) EXPECT_EQ(f.source_col, "Region");
    ASSERT_EQ(t.values.size(), 2u);
    EXPECT_EQ(t.values[0].source_col, "Sales");
    EXPECT_EQ(t.values[1].source_col, "Region");
    EXPECT_EQ(t.values[1].name, "Count of Area");
    ASSERT_TRUE(t.kept);
    EXPECT_EQ(t.kept->lacks, std::vector<std::string>{"the grouped field \"Area\""});
    // The field the group is made of is not grouped itself.
    EXPECT_FALSE(has_warning(
        r.warnings, "PivotTable grouping of \"Region\" is not supported; the field is ungrouped"));
  }
}

// ---------------------------------------------------------------------------------------
// Writing

double serial(int y, int m, int d) {
  return *cellwright_core::date::serial_from_ymd(cellwright_core::date::DateSystem::D1900, y, m, d);
}

// Data!A1:D{n}: Region, Sales, Date, Note with `rows` data rows.
workbook::Workbook sales_book(int rows = 4) {
  workbook::Workbook wb;
  wb.sheets[0]->name = "Data";
  auto& s = *wb.sheets[0];
  const char* head[] = {"Region", "Sales", "Date", "Note"};
  for (std::uint32_t c = 0; c < 4; ++c) s.set_value(0, c, Value::text(head[c]));
  const char* regions[] = {"East", "West", "east", "North"};
  for (int r = 0; r < rows; ++r) {
    const auto row = static_cast<std::uint32_t>(r + 1);
    s.set_value(row, 0, Value::text(regions[r % 4]));
    s.set_value(row, 1, Value::number(10 + r));
    s.set_value(row, 2, Value::number(serial(2023, 3, 15) + r * 100));
    if (r % 2) s.set_value(row, 3, Value::text("n"));
  }
  return wb;
}

features::PivotTable sales_pivot() {
  features::PivotTable t;
  t.source = "Data!$A$1:$D$5";
  t.anchor = *CellRef::parse("F3");
  t.rows = {{"Region", features::PivotSort::Asc, features::PivotDateGroup::None, {}, std::nullopt, std::nullopt}};
  t.values = {{"Sales", features::PivotFunc::Sum, "", features::PivotShowAs::Normal, std::nullopt}};
  return t;
}

TEST(PivotWrite, CacheHoldsFieldsStatisticsAndRecords) {
  auto wb = sales_book();
  wb.sheets[0]->pivots.push_back(sales_pivot());
  auto parts = write_check::write(wb);
  EXPECT_TRUE(write_check::bad_parts(parts).empty());
  const auto& def = parts["xl/pivotCache/pivotCacheDefinition1.xml"];
  EXPECT_NE(
      def.find(" r:id=\"rId1\" recordCount=\"4\" refreshOnLoad=\"1\" refreshedBy=\"Cellwright\""),
      std::string::npos)
      << def;
  EXPECT_NE(def.find("<cacheSource type=\"worksheet\"><worksheetSource ref=\"A1:D5\" "
                     "sheet=\"Data\"/></cacheSource>"),
            std::string::npos);
  // East and east are one item, written as met first.
  EXPECT_NE(
      def.find("<cacheField name=\"Region\" numFmtId=\"0\"><sharedItems count=\"3\"><s v=\"East\"/>"
               "<s v=\"West\"/><s v=\"North\"/></sharedItems></cacheField>"),
      std::string::npos)
      << def;
  EXPECT_NE(
      def.find(
          "<cacheField name=\"Sales\" numFmtId=\"0\"><sharedItems containsSemiMixedTypes=\"0\" "
          "containsString=\"0\" containsNumber=\"1\" containsInteger=\"1\" minValue=\"10\" "
          "maxValue=\"13\"/></cacheField>"),
      std::string::npos);
  EXPECT_NE(
      def.find(
          "<cacheField name=\"Note\" numFmtId=\"0\"><sharedItems containsBlank=\"1\" count=\"2\">"
          "<m/><s v=\"n\"/></sharedItems>"),
      std::string::npos)
      << def;
  const auto& rec = parts["xl/pivotCache/pivotCacheRecords1.xml"];
  EXPECT_NE(rec.find("count=\"4\"><r><x v=\"0\"/><n v=\"10\"/><n v=\"45000\"/><x v=\"0\"/></r>"
                     "<r><x v=\"1\"/><n v=\"11\"/>"),
            std::string::npos)
      << rec;
  EXPECT_NE(rec.find("<r><x v=\"0\"/><n v=\"12\"/>"), std::string::npos);
  EXPECT_NE(parts["xl/workbook.xml"].find("<pivotCaches><pivotCache cacheId=\"1\" r:id=\""),
            std::string::npos);
  EXPECT_NE(parts["xl/worksheets/_rels/sheet1.xml.rels"].find("../pivotTables/pivotTable1.xml"),
            std::string::npos);
  EXPECT_NE(parts["xl/pivotTables/_rels/pivotTable1.xml.rels"].find(
                "../pivotCache/pivotCacheDefinition1.xml"),
            std::string::npos);
  EXPECT_NE(parts["[Content_Types].xml"].find("/xl/pivotTables/pivotTable1.xml"),
            std::string::npos);
  EXPECT_EQ(cellwright_xlsx::write::left_out(wb).pivot_tables, 0u);
}

// The open-addressed item index answers as a plain map would, through its growths.
TEST(PivotWrite, ItemIndexAgreesWithAMap) {
  cellwright_xlsx::pivot::ItemIndex index;
  std::unordered_map<std::string, std::uint32_t> plain;
  std::uint64_t x = 7;
  for (int i = 0; i < 20000; ++i) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    const std::string k = "t" + std::to_string((x >> 33) % 5000);
    const auto got = index.find(k);
    const auto it = plain.find(k);
    ASSERT_EQ(got.has_value(), it != plain.end()) << k;
    if (got) {
      ASSERT_EQ(*got, it->second);
    } else {
      index.insert(k);
      plain.emplace(k, static_cast<std::uint32_t>(plain.size()));
    }
  }
  EXPECT_EQ(index.size(), plain.size());
  EXPECT_FALSE(index.find("absent"));
  EXPECT_FALSE(cellwright_xlsx::pivot::ItemIndex().find("t1"));
}

TEST(PivotWrite, HeaderNamesAreMadeUnique) {
  struct Case {
    std::vector<Value> heads;
    std::vector<std::string> want;
  } cases[] = {
      {{Value::text("Sales"), Value::text("sales"), Value::text("Sales")},
       {"Sales", "sales2", "Sales3"}},
      {{Value(), Value::number(5), Value::boolean(true), Value::text(" ")},
       {"Column1", "5", "TRUE", "Column4"}},
      {{Value::text("\xC3\x84rger"), Value::text("\xC3\xA4rger"), Value::text("a")},
       {"\xC3\x84rger", "\xC3\xA4rger2", "a"}},
  };
  for (const auto& c : cases) {
    workbook::Workbook wb;
    for (std::uint32_t i = 0; i < c.heads.size(); ++i) {
      wb.sheets[0]->set_value(0, i, c.heads[i]);
      wb.sheets[0]->set_value(1, i, Value::number(1));
    }
    features::PivotTable t;
    t.source = "Sheet1!A1:" + std::string(1, char('A' + c.heads.size() - 1)) + "2";
    wb.sheets[0]->pivots.push_back(t);
    auto parts = write_check::write(wb);
    const auto& def = parts["xl/pivotCache/pivotCacheDefinition1.xml"];
    for (const auto& w : c.want)
      EXPECT_NE(def.find("<cacheField name=\"" + w + "\""), std::string::npos) << w << "\n" << def;
  }
}

TEST(PivotWrite, DateGroupsOfMonthsAndYears) {
  workbook::Workbook wb;
  auto& s = *wb.sheets[0];
  s.set_value(0, 0, Value::text("Date"));
  s.set_value(0, 1, Value::text("Sales"));
  s.set_value(1, 0, Value::number(serial(2023, 3, 15)));
  s.set_value(2, 0, Value::number(serial(2024, 2, 2)));
  s.set_value(1, 1, Value::number(1));
  s.set_value(2, 1, Value::number(2));
  features::PivotTable t;
  t.source = "A1:B3";
  t.rows = {{"Date", features::PivotSort::None, features::PivotDateGroup::Years, {}, std::nullopt, std::nullopt},
            {"date", features::PivotSort::None, features::PivotDateGroup::Months, {}, std::nullopt, std::nullopt}};
  wb.sheets[0]->pivots.push_back(t);
  auto parts = write_check::write(wb);
  const auto& def = parts["xl/pivotCache/pivotCacheDefinition1.xml"];
  std::string months = "<groupItems count=\"14\"><s v=\"&lt;3/15/2023\"/>";
  for (auto m :
       {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"})
    months += "<s v=\"" + std::string(m) + "\"/>";
  months += "<s v=\"&gt;2/3/2024\"/></groupItems>";
  EXPECT_NE(
      def.find(
          "<cacheField name=\"Date\" numFmtId=\"14\"><sharedItems containsSemiMixedTypes=\"0\" "
          "containsNonDate=\"0\" containsDate=\"1\" containsString=\"0\" "
          "minDate=\"2023-03-15T00:00:00\" maxDate=\"2024-02-02T00:00:00\"/><fieldGroup par=\"2\" "
          "base=\"0\"><rangePr groupBy=\"months\" startDate=\"2023-03-15T00:00:00\" "
          "endDate=\"2024-02-03T00:00:00\"/>" +
          months),
      std::string::npos)
      << def;
  EXPECT_NE(
      def.find(
          "<cacheField name=\"Years\" numFmtId=\"14\" databaseField=\"0\"><fieldGroup base=\"0\">"
          "<rangePr groupBy=\"years\" startDate=\"2023-03-15T00:00:00\" "
          "endDate=\"2024-02-03T00:00:00\"/>"
          "<groupItems count=\"4\"><s v=\"&lt;3/15/2023\"/><s v=\"2023\"/><s v=\"2024\"/>"
          "<s v=\"&gt;2/3/2024\"/></groupItems>"),
      std::string::npos);
  EXPECT_NE(parts["xl/pivotCache/pivotCacheRecords1.xml"].find(
                "<r><d v=\"2023-03-15T00:00:00\"/><n v=\"1\"/></r>"),
            std::string::npos);
  // The rows show Years (field 2) then the months of Date (field 0).
  EXPECT_NE(parts["xl/pivotTables/pivotTable1.xml"].find(
                "<rowFields count=\"2\"><field x=\"2\"/><field x=\"0\"/></rowFields>"),
            std::string::npos);

  // A column that also holds text cannot be grouped: the field is shown plain.
  wb.sheets[0]->set_value(3, 0, Value::text("later"));
  wb.sheets[0]->pivots[0].source = "A1:B4";
  auto plain = write_check::write(wb)["xl/pivotCache/pivotCacheDefinition1.xml"];
  EXPECT_EQ(plain.find("fieldGroup"), std::string::npos);
}

// The 1900 system's day 0 (a bare time of day) among the dates of a grouped field is written
// on 1899-12-30, as Excel writes it, and read back as the same serial: "1900-01-00" is no ISO
// date, and others would refuse the cache or lose the item.
TEST(PivotWrite, DayZeroIsWrittenOnTheDayBefore1900) {
  workbook::Workbook wb;
  auto& s = *wb.sheets[0];
  s.set_value(0, 0, Value::text("Date"));
  s.set_value(0, 1, Value::text("Sales"));
  s.set_value(1, 0, Value::number(0.25));
  s.set_value(2, 0, Value::number(serial(2024, 2, 2)));
  s.set_value(1, 1, Value::number(1));
  s.set_value(2, 1, Value::number(2));
  features::PivotTable t;
  t.source = "A1:B3";
  t.rows = {{"Date",
             features::PivotSort::None,
             features::PivotDateGroup::Months,
             {},
             std::nullopt,
             std::nullopt}};
  wb.sheets[0]->pivots.push_back(t);
  auto parts = write_check::write(wb);
  const auto& def = parts["xl/pivotCache/pivotCacheDefinition1.xml"];
  EXPECT_NE(def.find("minDate=\"1899-12-30T06:00:00\""), std::string::npos) << def;
  EXPECT_EQ(def.find("1900-01-00"), std::string::npos) << def;
  const auto& records = parts["xl/pivotCache/pivotCacheRecords1.xml"];
  EXPECT_NE(records.find("<r><d v=\"1899-12-30T06:00:00\"/><n v=\"1\"/></r>"), std::string::npos)
      << records;
  EXPECT_EQ(cellwright_xlsx::sheet_read::parse_iso_datetime("1899-12-30T06:00:00", false), 0.25);
}

TEST(PivotWrite, SourcesResolveAsTheWriterFindsThem) {
  auto wb = sales_book(10);
  wb.sheets.push_back(std::make_shared<sheet::Sheet>("Q1 Data"));
  auto& q = *wb.sheets[1];
  q.set_value(1, 1, Value::text("a"));
  q.set_value(49, 5, Value::text("z"));
  features::Table table;
  table.name = "Sales";
  table.range = *RangeRef::parse("A1:D11");
  table.header_row = true;
  table.totals_row = true;
  wb.sheets[0]->tables.push_back(table);
  wb.names.push_back({"Whole", std::nullopt, "Data!$A$1:$B$3", "", false});
  wb.names.push_back({"Local", 0, "Data!$A$1:$B$3", "", false});
  wb.names.push_back({"Loop", std::nullopt, "Loop", "", false});
  struct Case {
    std::string text;
    std::optional<std::string> xml, range;
  } cases[] = {
      {"sales", "<worksheetSource name=\"Sales\"/>", "A1:D10"},
      // Whole columns stay whole; the cache reads their rows in use.
      {"'Q1 Data'!A:C", "<worksheetSource ref=\"A1:C1048576\" sheet=\"Q1 Data\"/>", "A1:C50"},
      {"'Q1 Data'!$A$1:$C$1048576", "<worksheetSource ref=\"A1:C1048576\" sheet=\"Q1 Data\"/>",
       "A1:C50"},
      // Whole rows are cut to the columns in use: a field for each column of the sheet helps
      // no one.
      {"'Q1 Data'!1:60", "<worksheetSource ref=\"B2:F50\" sheet=\"Q1 Data\"/>", "B2:F50"},
      {"=Whole", "<worksheetSource name=\"Whole\"/>", "A1:B3"},
      {"Local", "<worksheetSource ref=\"A1:B3\" sheet=\"Data\"/>", "A1:B3"},
      {"Loop", std::nullopt, std::nullopt},
      {"Nowhere!A1:B2", std::nullopt, std::nullopt},
      {"'[Book2.xlsx]Data'!$A$1:$B$2", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    auto r = cellwright_xlsx::pivot::resolve_source(wb, c.text, 0, 0);
    EXPECT_EQ(r.has_value(), c.xml.has_value()) << c.text;
    if (!r || !c.xml) continue;
    EXPECT_EQ(r->xml, *c.xml);
    EXPECT_EQ(r->range.a1(), *c.range);
  }
}

std::string table_part(features::PivotTable t, workbook::Workbook wb = sales_book()) {
  wb.sheets[0]->pivots = {std::move(t)};
  return write_check::write(wb)["xl/pivotTables/pivotTable1.xml"];
}

TEST(PivotWrite, DefinitionLayoutAndLocation) {
  struct Case {
    std::string what;
    std::function<void(features::PivotTable&)> edit;
    std::vector<std::string> want;
  } cases[] = {
      {"one value on rows",
       [](auto& t) { t.values_on_rows = true; },
       {" dataOnRows=\"1\"", "<rowFields count=\"1\"><field x=\"0\"/></rowFields>",
        "firstDataRow=\"1\" firstDataCol=\"1\""}},
      {"two values on columns",
       [](auto& t) {
         t.columns = {{"Note", features::PivotSort::None, features::PivotDateGroup::None, {}, std::nullopt, std::nullopt}};
         t.values.push_back(t.values[0]);
       },
       {"<colFields count=\"2\"><field x=\"3\"/><field x=\"-2\"/></colFields>",
        "firstDataRow=\"3\" firstDataCol=\"1\"",
        "<dataField name=\"Sum of Sales\" fld=\"1\" baseField=\"0\" baseItem=\"0\"/>"
        "<dataField name=\"Sum of Sales2\" fld=\"1\""}},
      {"outline with two row fields and values on rows",
       [](auto& t) {
         t.layout = features::PivotLayout::Outline;
         t.rows.push_back({"Note", features::PivotSort::Desc, features::PivotDateGroup::None, {}, std::nullopt, std::nullopt});
         t.values.push_back(t.values[0]);
         t.values_on_rows = true;
         t.values_position = 1;
       },
       {"compact=\"0\" compactData=\"0\" outline=\"1\" outlineData=\"1\"", "firstDataCol=\"3\"",
        "<rowFields count=\"3\"><field x=\"0\"/><field x=\"-2\"/><field x=\"3\"/></rowFields>",
        "sortType=\"descending\""}},
      {"no fields",
       [](auto& t) { t.rows.clear(); },
       {"<location ref=\"F3\" firstHeaderRow=\"1\" firstDataRow=\"1\" firstDataCol=\"0\"/>"}},
      {"extent",
       [](auto& t) { t.last_range = RangeRef::parse("A1:H9"); },
       {"<location ref=\"F3:H9\""}},
      {"subtotals off and an empty style",
       [](auto& t) {
         t.subtotals = false;
         t.style.clear();
       },
       {"<pivotField axis=\"axisRow\" showAll=\"0\" sortType=\"ascending\" "
        "defaultSubtotal=\"0\"><items count=\"3\">",
        "<pivotTableStyleInfo showRowHeaders=\"1\""}},
      {"rank, a count and a number format",
       [](auto& t) {
         t.values[0].show_as = features::PivotShowAs::Rank;
         t.values.push_back({"Sales", features::PivotFunc::CountNumbers, "",
                             features::PivotShowAs::Normal, "0.00%"});
       },
       {"baseField=\"0\" baseItem=\"0\"><extLst><ext "
        "uri=\"{E15A36E0-9728-4e99-A89B-3F7291B0FE68}\"",
        "<dataField name=\"Count of Sales\" fld=\"1\" subtotal=\"countNums\" baseField=\"0\" "
        "baseItem=\"0\" numFmtId=\"10\"/>"}},
      // A table read in outline form: Region keeps the form it was read with (tabular, no
      // subtotals, a blank row after each item); Note, added since, takes the table's layout.
      {"the form read, and a field added since",
       [](auto& t) {
         t.layout = features::PivotLayout::Outline;
         t.rows.push_back({"Note", features::PivotSort::None, features::PivotDateGroup::None, {}, std::nullopt, std::nullopt});
         features::PivotForm form;
         form.layout = features::PivotLayout::Outline;
         form.compact = false;
         form.compact_data = false;
         form.outline = true;
         form.row_header_caption = "Area";
         form.data_caption = "Figures";
         form.fields = {{"Region", false, false, false, true, true, std::nullopt, false}};
         t.form = form;
       },
       {"dataCaption=\"Figures\"", "rowHeaderCaption=\"Area\"",
        " compact=\"0\" compactData=\"0\" outline=\"1\" multipleFieldFilters",
        "<pivotField axis=\"axisRow\" compact=\"0\" outline=\"0\" showAll=\"0\" "
        "sortType=\"ascending\" defaultSubtotal=\"0\" insertBlankRow=\"1\"><items count=\"3\">",
        "<pivotField axis=\"axisRow\" compact=\"0\" showAll=\"0\"><items count=\"3\">"}},
      // Once the layout is changed here, the form read no longer speaks for the fields.
      {"a form of another layout",
       [](auto& t) {
         t.layout = features::PivotLayout::Tabular;
         features::PivotForm form;
         form.layout = features::PivotLayout::Compact;
         form.fields = {{"Region", true, true, true, true, false, std::nullopt, false}};
         t.form = form;
       },
       {" compact=\"0\" compactData=\"0\" multipleFieldFilters",
        "<pivotField axis=\"axisRow\" compact=\"0\" outline=\"0\" showAll=\"0\" "
        "sortType=\"ascending\"><items count=\"4\">"}},
      // What the report shows for errors and empty cells, a field's caption and its labels
      // repeated, on a row field and on one that is on no axis.
      {"captions and repeated labels",
       [](auto& t) {
         features::PivotForm form;
         form.error_caption = "n/a";
         form.show_error = true;
         form.missing_caption = "-";
         form.show_missing = false;
         form.fields = {{"Region", true, true, true, true, false, "Area & Zone", true},
                        {"Note", true, true, true, true, false, std::nullopt, true}};
         t.form = form;
       },
       {" errorCaption=\"n/a\" missingCaption=\"-\" showError=\"1\" showMissing=\"0\"",
        "<pivotField name=\"Area &amp; Zone\" axis=\"axisRow\"",
        "<item t=\"default\"/></items><extLst><ext uri=\"{2946ED86-A175-432a-8AC1-64E0C546D7DE}\" "
        "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><x14:pivotField "
        "fillDownLabels=\"1\"/></ext></extLst></pivotField>",
        "<pivotField showAll=\"0\"><extLst><ext uri=\"{2946ED86-A175-432a-8AC1-64E0C546D7DE}\""}},
  };
  for (const auto& c : cases) {
    auto t = sales_pivot();
    c.edit(t);
    const auto x = table_part(t);
    EXPECT_TRUE(write_check::expat_error(x).empty()) << c.what;
    for (const auto& w : c.want)
      EXPECT_NE(x.find(w), std::string::npos) << c.what << ": " << w << "\n" << x;
  }
  auto t = sales_pivot();
  t.values_on_rows = true;
  EXPECT_EQ(table_part(t).find("x=\"-2\""), std::string::npos);
}

TEST(PivotWrite, FiltersHideItemsOrBecomePageFields) {
  struct Case {
    std::string what;
    std::vector<features::PivotFilter> filters;
    std::vector<std::string> want, not_want;
  } cases[] = {
      {"axis field, two of three",
       {{"region", std::vector<std::string>{"EAST", "North"}}},
       {"<item x=\"0\"/><item x=\"1\" h=\"1\"/><item x=\"2\"/>"},
       {"multipleItemSelectionAllowed", "pageField"}},
      {"page field, one label",
       {{"Note", std::vector<std::string>{"n"}}},
       {"<pageField fld=\"3\" item=\"1\" hier=\"-1\"/>", "rowPageCount=\"1\" colPageCount=\"1\"",
        "<pivotField axis=\"axisPage\" showAll=\"0\"><items count=\"3\"><item x=\"0\"/><item "
        "x=\"1\"/>"},
       {"h=\"1\""}},
      {"page field, two labels",
       {{"Date", std::vector<std::string>{"45000", "45100"}}},
       {"<pageField fld=\"2\" hier=\"-1\"/>", "multipleItemSelectionAllowed=\"1\"",
        "<item x=\"0\"/><item x=\"1\"/><item x=\"2\" h=\"1\"/><item x=\"3\" h=\"1\"/>"},
       {}},
      {"no label matches", {{"Region", std::vector<std::string>{"nowhere"}}}, {}, {"h=\"1\""}},
      {"second filter on a page field, unknown field",
       {{"Note", std::nullopt}, {"Note", std::vector<std::string>{"n"}}, {"Missing", std::nullopt}},
       {"<pageFields count=\"1\"><pageField fld=\"3\" hier=\"-1\"/></pageFields>"},
       {}},
  };
  for (const auto& c : cases) {
    auto t = sales_pivot();
    t.filters = c.filters;
    const auto x = table_part(t);
    for (const auto& w : c.want)
      EXPECT_NE(x.find(w), std::string::npos) << c.what << ": " << w << "\n" << x;
    for (const auto& w : c.not_want) EXPECT_EQ(x.find(w), std::string::npos) << c.what << ": " << w;
  }
}

TEST(PivotWrite, LargeSourcesAndHeaderOnlySources) {
  workbook::Workbook wide;
  for (std::uint32_t c = 0; c < 1000; ++c) {
    wide.sheets[0]->set_value(0, c, Value::text("c" + std::to_string(c)));
    wide.sheets[0]->set_value(2999, c, Value::number(c));
  }
  wide.sheets[0]->set_value(1, 0, Value::number(1));
  features::PivotTable t;
  t.source = "A1:ALL3000";
  wide.sheets[0]->pivots.push_back(t);
  // Only two data rows: within the records bound.
  auto parts = write_check::write(wide);
  EXPECT_TRUE(parts.has("xl/pivotCache/pivotCacheRecords1.xml"));
  for (std::uint32_t r = 1; r < 2999; ++r) wide.sheets[0]->set_value(r, 1, Value::number(r));
  parts = write_check::write(wide);
  EXPECT_FALSE(parts.has("xl/pivotCache/pivotCacheRecords1.xml"));
  EXPECT_NE(
      parts["xl/pivotCache/pivotCacheDefinition1.xml"].find(" saveData=\"0\" refreshOnLoad=\"1\""),
      std::string::npos);

  workbook::Workbook head;
  head.sheets[0]->set_value(0, 0, Value::text("Only"));
  t.source = "A1:A1";
  head.sheets[0]->pivots.push_back(t);
  parts = write_check::write(head);
  EXPECT_NE(parts["xl/pivotCache/pivotCacheRecords1.xml"].find("count=\"0\"></pivotCacheRecords>"),
            std::string::npos);
  EXPECT_NE(parts["xl/pivotCache/pivotCacheDefinition1.xml"].find(
                "<sharedItems containsSemiMixedTypes=\"0\" containsString=\"0\"/>"),
            std::string::npos);

  // A source that does not resolve leaves the table out, with no dangling relationship.
  head.sheets[0]->pivots[0].source = "Nowhere!A1:B2";
  parts = write_check::write(head);
  EXPECT_FALSE(parts.has("xl/pivotTables/pivotTable1.xml"));
  EXPECT_EQ(parts["xl/workbook.xml"].find("pivotCaches"), std::string::npos);
  // ... and the save says so, as for any content it cannot write.
  EXPECT_EQ(cellwright_xlsx::write::left_out(head).pivot_tables, 1u);
}

// ---------------------------------------------------------------------------------------
// Both ways

TEST(PivotRoundTrip, RecordsComeBackAsWritten) {
  auto wb = sales_book();
  wb.sheets.push_back(std::make_shared<sheet::Sheet>("Report"));
  auto a = sales_pivot();
  a.name = "Sales by region";
  a.source = "Data!$A$1:$D$5";
  a.anchor = *CellRef::parse("B5");
  // One page field: the extent starts two rows above the anchor.
  a.last_range = RangeRef::parse("B3:E20");
  a.rows[0].collapsed_items = {"West"};
  a.rows[0].sort = features::PivotSort::Desc;
  a.columns = {{"Date", features::PivotSort::None, features::PivotDateGroup::Years, {}, std::nullopt, std::nullopt}};
  a.filters = {{"Note", std::vector<std::string>{"n"}},
               {"Region", std::vector<std::string>{"East", "North"}}};
  a.values = {
      {"Sales", features::PivotFunc::CountNumbers, "", features::PivotShowAs::Normal, std::nullopt},
      {"Sales", features::PivotFunc::Average, "Mean", features::PivotShowAs::PercentOfRowTotal,
       "0.00"}};
  a.layout = features::PivotLayout::Tabular;
  a.grand_totals_cols = false;
  a.show_headers = false;
  a.values_on_rows = true;
  a.values_position = 0;
  a.calculated_fields = {{"Double", "=Sales*2"}};
  a.style = "PivotStyleMedium9";
  auto b = features::PivotTable();
  b.name = "Second";
  b.source = "Data!$A$1:$D$5";
  b.anchor = *CellRef::parse("H2");
  b.rows = {{"Region", features::PivotSort::None, features::PivotDateGroup::None, {}, std::nullopt, std::nullopt}};
  b.values = {{"Sales", features::PivotFunc::Sum, "Sum of Sales", features::PivotShowAs::Rank,
               std::nullopt}};
  wb.sheets[1]->pivots = {a, b};

  auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes);
  auto back = cellwright_xlsx::read::read_xlsx(*bytes);
  ASSERT_TRUE(back);
  const auto& got = back->workbook.sheets.at(1)->pivots;
  ASSERT_EQ(got.size(), 2u);
  for (const auto& w : back->warnings) ADD_FAILURE() << w;

  // The form the file gave each table is kept with it (a second save writes it, below); the
  // rest is the record that was written.
  const auto without_form = [](features::PivotTable t) {
    EXPECT_TRUE(t.form.has_value()) << t.name;
    t.form.reset();
    return t;
  };
  auto want = a;
  want.id = 1;
  want.values[0].name = "Count of Sales";
  EXPECT_EQ(without_form(got[0]), want);
  auto want_b = b;
  want_b.id = 2;
  want_b.last_range = RangeRef{b.anchor, b.anchor};
  EXPECT_EQ(without_form(got[1]), want_b);
  // The two tables of one source each have a cache: the first one's calculated field would be
  // the second one's too on a shared one.
  EXPECT_TRUE(write_check::unzip(*bytes).has("xl/pivotCache/pivotCacheDefinition2.xml"));
  EXPECT_FALSE(back->dropped.any());

  // And again: a second save of what was read writes the same parts.
  auto again = cellwright_xlsx::write::write_xlsx(back->workbook, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(again);
  auto p1 = write_check::unzip(*bytes), p2 = write_check::unzip(*again);
  for (const auto& name : {"xl/pivotTables/pivotTable1.xml", "xl/pivotTables/pivotTable2.xml",
                           "xl/pivotCache/pivotCacheDefinition1.xml"})
    EXPECT_EQ(p1[name], p2[name]) << name;
}

}  // namespace pivot_test

namespace pivot_kept_test {

using namespace cellwright_model;
using pivot_test::kMain;
using test_package::Book;

// Data!A1:B3 (Region, Sales) and three tables on one cache with records: "Kept" and "Also kept"
// name a custom number format (id 170, "0.000") and a differential style (dxf 1, bold) of the
// styles part; "Changed" is the one the test changes.
Book kept_book() {
  Book b;
  b.sheets.emplace_back(
      "Data", test_package::sheet_xml(
                  "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Region</t></is></c>"
                  "<c r=\"B1\" t=\"inlineStr\"><is><t>Sales</t></is></c></row><row r=\"2\"><c "
                  "r=\"A2\" t=\"inlineStr\"><is><t>East</t></is></c><c r=\"B2\"><v>5</v></c></row>"
                  "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>West</t></is></c><c "
                  "r=\"B3\"><v>7</v></c></row></sheetData>"));
  b.wb_rels = {{"styles", "styles.xml"}, {"pivotCacheDefinition", "pivotCache/pivotCacheDefinition1.xml"}};
  b.workbook_inner = "<pivotCaches><pivotCache cacheId=\"9\" r:id=\"rId3\"/></pivotCaches>";
  b.extra.emplace_back(
      "xl/styles.xml",
      "<styleSheet xmlns=\"" + kMain + "\"><numFmts count=\"1\"><numFmt numFmtId=\"170\" "
      "formatCode=\"0.000\"/></numFmts><fonts count=\"1\"><font/></fonts><fills count=\"1\"><fill/>"
      "</fills><borders count=\"1\"><border/></borders><cellXfs count=\"1\"><xf/></cellXfs>"
      "<dxfs count=\"2\"><dxf><font><i/></font></dxf><dxf><font><b/></font></dxf></dxfs>"
      "</styleSheet>");
  const auto table = [](const std::string& name, const std::string& at) {
    return "<pivotTableDefinition xmlns=\"" + kMain + "\" name=\"" + name +
           "\" cacheId=\"9\" dataCaption=\"Values\"><location ref=\"" + at +
           "\" firstHeaderRow=\"1\" firstDataRow=\"1\" firstDataCol=\"1\"/><pivotFields count=\"2\">"
           "<pivotField axis=\"axisRow\" showAll=\"0\"><items count=\"3\"><item x=\"0\"/><item "
           "x=\"1\"/><item t=\"default\"/></items></pivotField><pivotField dataField=\"1\" "
           "numFmtId=\"170\" showAll=\"0\"/></pivotFields><rowFields count=\"1\"><field x=\"0\"/>"
           "</rowFields><dataFields count=\"1\"><dataField name=\"Sum of Sales\" fld=\"1\" "
           "baseField=\"0\" baseItem=\"0\" numFmtId=\"170\"/></dataFields><formats count=\"1\">"
           "<format dxfId=\"1\"><pivotArea type=\"all\"/></format></formats>"
           "</pivotTableDefinition>";
  };
  std::vector<std::pair<std::string, std::string>> sheet_rels;
  const std::pair<const char*, const char*> tables[] = {
      {"Kept", "D1:E4"}, {"Also kept", "G1:H4"}, {"Changed", "J1:K4"}};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    sheet_rels.emplace_back("pivotTable", "../pivotTables/pivotTable" + n + ".xml");
    b.extra.emplace_back("xl/pivotTables/pivotTable" + n + ".xml",
                         table(tables[i].first, tables[i].second));
    b.extra.emplace_back("xl/pivotTables/_rels/pivotTable" + n + ".xml.rels",
                         test_package::rels({{"pivotCacheDefinition",
                                              "../pivotCache/pivotCacheDefinition1.xml"}}));
  }
  b.extra.emplace_back("xl/worksheets/_rels/sheet1.xml.rels", test_package::rels(sheet_rels));
  b.extra.emplace_back(
      "xl/pivotCache/pivotCacheDefinition1.xml",
      "<pivotCacheDefinition xmlns=\"" + kMain + "\" xmlns:r=\"http://schemas.openxmlformats.org/"
      "officeDocument/2006/relationships\" r:id=\"rIdRec\" recordCount=\"2\"><cacheSource "
      "type=\"worksheet\"><worksheetSource ref=\"A1:B3\" sheet=\"Data\"/></cacheSource><cacheFields "
      "count=\"2\"><cacheField name=\"Region\" numFmtId=\"0\"><sharedItems count=\"2\"><s "
      "v=\"East\"/><s v=\"West\"/></sharedItems></cacheField><cacheField name=\"Sales\" "
      "numFmtId=\"170\"><sharedItems containsSemiMixedTypes=\"0\" containsString=\"0\" "
      "containsNumber=\"1\" minValue=\"5\" maxValue=\"7\"/></cacheField></cacheFields>"
      "</pivotCacheDefinition>");
  b.extra.emplace_back(
      "xl/pivotCache/_rels/pivotCacheDefinition1.xml.rels",
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rIdRec\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/pivotCacheRecords\" Target=\"pivotCacheRecords1.xml\"/></Relationships>");
  b.extra.emplace_back("xl/pivotCache/pivotCacheRecords1.xml",
                       "<pivotCacheRecords xmlns=\"" + kMain + "\" count=\"2\"><r><x v=\"0\"/><n "
                       "v=\"5\"/></r><r><x v=\"1\"/><n v=\"7\"/></r></pivotCacheRecords>");
  return b;
}

std::string attr_of(const std::string& text, const std::string& attr) {
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(" " + attr + "=\"([^\"]*)\""))) return "<none>";
  return m[1];
}

// The tables unchanged since the read are written back on the one cache they were read with,
// its records as read under the relationship id the definition names; the cache id, number
// format ids and differential style ids they name are this package's, each naming what it named
// in the file read. The changed table gets a cache of its own, and the workbook lists both.
TEST(PivotKept, UnchangedTablesKeepTheirCacheWithThisPackagesIds) {
  const Book book = kept_book();
  auto read = book.read();
  for (const auto& w : read.warnings) ADD_FAILURE() << w;
  auto& pivots = read.workbook.sheets.at(0)->pivots;
  ASSERT_EQ(pivots.size(), 3u);
  pivots[2].style = "PivotStyleMedium2";
  auto bytes = cellwright_xlsx::write::write_xlsx(read.workbook, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes);
  auto saved = write_check::unzip(*bytes);
  auto original = write_check::unzip(book.bytes());
  const std::string styles = saved["xl/styles.xml"];

  // The format "0.000" and the bold style under the ids our styles part gives them.
  std::smatch fmt;
  ASSERT_TRUE(std::regex_search(styles, fmt,
                                std::regex("<numFmt numFmtId=\"([0-9]+)\" formatCode=\"0.000\"/>")))
      << styles;
  const std::string dxfs = write_check::element(styles, "<dxfs", "</dxfs>");
  std::vector<std::string> dxf_list;
  for (std::size_t at = dxfs.find("<dxf>"); at != std::string::npos; at = dxfs.find("<dxf>", at + 1))
    dxf_list.push_back(dxfs.substr(at, dxfs.find("</dxf>", at) - at));
  for (const char* part : {"xl/pivotTables/pivotTable1.xml", "xl/pivotTables/pivotTable2.xml"}) {
    SCOPED_TRACE(part);
    const std::string& t = saved[part];
    EXPECT_EQ(attr_of(t, "cacheId"), "1");
    EXPECT_EQ(attr_of(write_check::element(t, "<dataField ", "/>"), "numFmtId"), fmt[1]);
    const std::string dxf = attr_of(t, "dxfId");
    ASSERT_LT(std::stoul(dxf), dxf_list.size()) << styles;
    EXPECT_NE(dxf_list[std::stoul(dxf)].find("<b"), std::string::npos) << dxf_list[std::stoul(dxf)];
    // Otherwise as read.
    std::string as_read = original[part];
    as_read = std::regex_replace(as_read, std::regex("cacheId=\"9\""), "cacheId=\"1\"");
    as_read = std::regex_replace(as_read, std::regex("numFmtId=\"170\""),
                                 "numFmtId=\"" + fmt[1].str() + "\"");
    as_read = std::regex_replace(as_read, std::regex("dxfId=\"1\""), "dxfId=\"" + dxf + "\"");
    EXPECT_EQ(t, as_read);
  }
  // The ids did change: the save gives the format and the style ids of its own.
  EXPECT_NE(fmt[1].str(), "170");
  EXPECT_NE(attr_of(saved["xl/pivotTables/pivotTable1.xml"], "dxfId"), "1");
  EXPECT_EQ(attr_of(saved["xl/pivotCache/pivotCacheDefinition1.xml"], "r:id"), "rIdRec");
  EXPECT_NE(saved["xl/pivotCache/_rels/pivotCacheDefinition1.xml.rels"].find(
                "Id=\"rIdRec\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/pivotCacheRecords\" Target=\"pivotCacheRecords1.xml\""),
            std::string::npos);
  EXPECT_EQ(saved["xl/pivotCache/pivotCacheRecords1.xml"],
            original["xl/pivotCache/pivotCacheRecords1.xml"]);
  EXPECT_NE(saved["xl/pivotCache/pivotCacheDefinition1.xml"].find(
                "<cacheField name=\"Sales\" numFmtId=\"" + fmt[1].str() + "\">"),
            std::string::npos);
  // The changed table, written from its record on a cache of its own.
  const std::string& changed = saved["xl/pivotTables/pivotTable3.xml"];
  EXPECT_EQ(attr_of(changed, "cacheId"), "2");
  EXPECT_NE(changed.find("<pivotTableStyleInfo name=\"PivotStyleMedium2\""), std::string::npos);
  EXPECT_NE(saved["xl/pivotCache/pivotCacheDefinition2.xml"].find("refreshOnLoad=\"1\""),
            std::string::npos);
  EXPECT_NE(saved["xl/workbook.xml"].find("<pivotCaches><pivotCache cacheId=\"1\" r:id=\"rId"),
            std::string::npos);
  EXPECT_NE(saved["xl/workbook.xml"].find("<pivotCache cacheId=\"2\""), std::string::npos);
  // Only the changed table's bold format is lost, and named.
  EXPECT_EQ(cellwright_xlsx::pivot::save_losses(read.workbook),
            std::vector<std::string>{
                "PivotTable \"Changed\" on sheet \"Data\" is written from what Cellwright holds "
                "of it, without the formats set on its cells."});

  // Read again, the three tables are the records saved, the format with them.
  auto back = cellwright_xlsx::read::read_xlsx(*bytes);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->workbook.sheets.at(0)->pivots.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(back->workbook.sheets[0]->pivots[i].values.at(0).number_format, "0.000") << i;
}

// A table written from its record after a change keeps the parts of the report its style marks
// as the file gave them: banded rows or columns, and headers or a last column left unmarked.
TEST(PivotKept, AChangedTableKeepsWhatItsStyleMarks) {
  const std::string cases[] = {
      " showRowHeaders=\"1\" showColHeaders=\"1\" showRowStripes=\"1\" showColStripes=\"0\" "
      "showLastColumn=\"1\"",
      " showRowHeaders=\"0\" showColHeaders=\"0\" showRowStripes=\"0\" showColStripes=\"1\" "
      "showLastColumn=\"0\"",
      " showRowHeaders=\"1\" showColHeaders=\"0\" showRowStripes=\"1\" showColStripes=\"1\" "
      "showLastColumn=\"1\"",
  };
  for (const std::string& marks : cases) {
    SCOPED_TRACE(marks);
    Book book = kept_book();
    for (auto& [name, text] : book.extra)
      if (name == "xl/pivotTables/pivotTable3.xml")
        text = std::regex_replace(text, std::regex("</pivotTableDefinition>$"),
                                  "<pivotTableStyleInfo name=\"PivotStyleMedium9\"" + marks +
                                      "/></pivotTableDefinition>");
    auto read = book.read();
    auto& pivots = read.workbook.sheets.at(0)->pivots;
    ASSERT_EQ(pivots.size(), 3u);
    pivots[2].style = "PivotStyleDark3";
    auto bytes = cellwright_xlsx::write::write_xlsx(read.workbook, cellwright_xlsx::XlsxKind::Xlsx);
    ASSERT_TRUE(bytes);
    const std::string changed = write_check::unzip(*bytes)["xl/pivotTables/pivotTable3.xml"];
    // Written from its record (a cache of its own), with the new style and the marks read.
    EXPECT_EQ(attr_of(changed, "cacheId"), "2");
    EXPECT_NE(changed.find("<pivotTableStyleInfo name=\"PivotStyleDark3\"" + marks + "/>"),
              std::string::npos)
        << changed;
    // And read again, the same, but for the options the writer sets on every table it writes
    // (the formats it applies, its indent), which the file now sets.
    auto back = cellwright_xlsx::read::read_xlsx(*bytes);
    ASSERT_TRUE(back);
    const auto without_options = [](std::optional<cellwright_model::features::PivotForm> form) {
      if (form) form->options.clear();
      return form;
    };
    EXPECT_EQ(without_options(back->workbook.sheets.at(0)->pivots.at(2).form),
              without_options(pivots[2].form));
  }
}

// A table refreshed since the read shows the source as it is now, which the records kept with
// its cache may not hold: the kept cache, shared with the tables beside it, is written back
// asking for a refresh on open, whatever the definition said of it. Unrefreshed, it is as read.
TEST(PivotKept, ARefreshedTableHasItsKeptCacheRefreshedOnOpen) {
  struct Case {
    const char* root_attr;
    bool refreshed;
    const char* saved;
  } cases[] = {
      {"", false, "<none>"},
      {"", true, "1"},
      {" refreshOnLoad=\"0\"", true, "1"},
      {" refreshOnLoad=\"0\"", false, "0"},
      {" refreshOnLoad=\"1\"", true, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.root_attr) + (c.refreshed ? " refreshed" : ""));
    Book book = kept_book();
    for (auto& [name, text] : book.extra)
      if (name == "xl/pivotCache/pivotCacheDefinition1.xml")
        text = std::regex_replace(text, std::regex("^<pivotCacheDefinition "),
                                  "<pivotCacheDefinition" + std::string(c.root_attr) + " ");
    auto read = book.read();
    auto& pivots = read.workbook.sheets.at(0)->pivots;
    ASSERT_EQ(pivots.size(), 3u);
    if (c.refreshed) {
      auto kept = std::make_shared<features::PivotKept>(*pivots[1].kept);
      kept->refreshed = true;
      pivots[1].kept = features::PivotKeptRef(std::move(kept));
    }
    auto bytes = cellwright_xlsx::write::write_xlsx(read.workbook, cellwright_xlsx::XlsxKind::Xlsx);
    ASSERT_TRUE(bytes);
    auto saved = write_check::unzip(*bytes);
    const std::string& cache = saved["xl/pivotCache/pivotCacheDefinition1.xml"];
    EXPECT_EQ(attr_of(cache, "refreshOnLoad"), c.saved) << cache;
    EXPECT_FALSE(std::regex_search(cache, std::regex("refreshOnLoad=.*refreshOnLoad=")));
    // Still the one kept cache for all three, its records as read.
    EXPECT_FALSE(saved.has("xl/pivotCache/pivotCacheDefinition2.xml"));
    EXPECT_EQ(attr_of(cache, "r:id"), "rIdRec");
    EXPECT_EQ(saved["xl/pivotCache/pivotCacheRecords1.xml"],
              write_check::unzip(book.bytes())["xl/pivotCache/pivotCacheRecords1.xml"]);
    for (const char* part : {"xl/pivotTables/pivotTable1.xml", "xl/pivotTables/pivotTable3.xml"})
      EXPECT_EQ(attr_of(saved[part], "cacheId"), "1") << part;
  }
}

// A records part that does not read as records (cut short, of another element, not XML) is not
// kept: the open says so, and the save writes the tables from their records on a cache made
// from the source cells, whose records part reads, instead of handing the damaged part on.
TEST(PivotKept, RecordsThatDoNotReadAreMadeAgainFromTheSource) {
  const std::string damaged[] = {
      "<pivotCacheRecords xmlns=\"" + kMain + "\" count=\"2\"><r><x v=\"0\"/><n v=",
      "<pivotCacheDefinition xmlns=\"" + kMain + "\"/>",
      "PK\x03\x04 not a part of XML",
  };
  for (const std::string& records : damaged) {
    SCOPED_TRACE(records);
    Book book = kept_book();
    for (auto& [name, text] : book.extra)
      if (name == "xl/pivotCache/pivotCacheRecords1.xml") text = records;
    auto read = book.read();
    EXPECT_TRUE(test_package::has_warning(
        read.warnings, "xl/pivotCache/pivotCacheRecords1.xml does not read as PivotTable records; "
                       "a save makes them again from the source cells"));
    ASSERT_EQ(read.workbook.sheets.at(0)->pivots.size(), 3u);
    auto bytes = cellwright_xlsx::write::write_xlsx(read.workbook, cellwright_xlsx::XlsxKind::Xlsx);
    ASSERT_TRUE(bytes);
    auto saved = write_check::unzip(*bytes);
    EXPECT_EQ(write_check::bad_parts(saved), std::vector<std::string>());
    std::size_t records_parts = 0;
    for (const auto& [name, text] : saved.text)
      if (name.starts_with("xl/pivotCache/pivotCacheRecords")) {
        ++records_parts;
        EXPECT_NE(text.find("<r><x v=\"1\"/><n v=\"7\"/></r>"), std::string::npos) << text;
      }
    EXPECT_GE(records_parts, 1u);
    auto back = cellwright_xlsx::read::read_xlsx(*bytes);
    ASSERT_TRUE(back);
    for (const auto& w : back->warnings) ADD_FAILURE() << w;
    EXPECT_EQ(back->workbook.sheets.at(0)->pivots.size(), 3u);
  }
}

// Rows or columns inserted or deleted around a report move it whole: the table is still the one
// read and is written back as read at its new place. A report that changed its size on the way
// is another table, written from its record.
TEST(PivotKept, ATableMovedWholeIsWrittenBackAtItsNewPlace) {
  const Book book = kept_book();
  const struct {
    const char* name;
    const char* anchor;
    const char* last_range;  // "" for none
    std::string location;    // of the kept text; "" when it is written from its record
  } cases[] = {
      {"moved down", "D3", "D3:E6", "D3:E6"},
      {"moved right", "F1", "F1:G4", "F1:G4"},
      {"grown", "D1", "D1:E5", ""},
      {"without its cells", "D1", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = book.read();
    auto& t = read.workbook.sheets.at(0)->pivots.at(0);
    t.anchor = *cellwright_core::addr::CellRef::parse(c.anchor);
    t.last_range =
        *c.last_range ? cellwright_core::addr::RangeRef::parse(c.last_range) : std::nullopt;
    EXPECT_EQ(cellwright_xlsx::pivot::written_as_read(t), !c.location.empty());
    auto bytes = cellwright_xlsx::write::write_xlsx(read.workbook, cellwright_xlsx::XlsxKind::Xlsx);
    ASSERT_TRUE(bytes);
    const std::string saved = write_check::unzip(*bytes)["xl/pivotTables/pivotTable1.xml"];
    const std::string location = write_check::element(saved, "<location ", "/>");
    EXPECT_EQ(attr_of(location, "ref"), c.location.empty()
                                            ? std::string(*c.last_range ? c.last_range : c.anchor)
                                            : c.location);
    // Kept: the formats list of the text read is there; from the record: it is not.
    EXPECT_EQ(saved.find("<formats count=\"1\">") != std::string::npos, !c.location.empty())
        << saved;
    auto back = cellwright_xlsx::read::read_xlsx(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->workbook.sheets.at(0)->pivots.at(0).anchor, t.anchor);
  }
}

// What a table written from its record loses is named by the save, table by table: a field,
// a value or a filter whose name the source no longer has (its header was retyped), the second
// of a field shown twice, and the formats and conditional formats set on parts of its report.
// A table that loses nothing is not named.
TEST(PivotKept, TheSaveNamesWhatATableWrittenFromItsRecordLoses) {
  // Places in the kept tables' definitions the cases edit.
  const std::string kDataFieldEnd = "baseField=\"0\" baseItem=\"0\" numFmtId=\"170\"/";
  const std::string kRowField = "<pivotField axis=\"axisRow\" showAll=\"0\">";
  const std::string kRowFieldEnd = "</items></pivotField>";
  using features::PivotDateGroup;
  using features::PivotSort;
  const std::string conditional =
      "<conditionalFormats count=\"1\"><conditionalFormat priority=\"1\"><pivotAreas "
      "count=\"1\"><pivotArea type=\"data\"/></pivotAreas></conditionalFormat>"
      "</conditionalFormats>";
  const struct {
    const char* name;
    std::string formats;  // in place of the changed table's formats list
    std::function<void(features::PivotTable&)> change;
    std::string says;
    std::vector<std::string> absent;  // from the definition written
    // Texts of the changed table's definition, each with the text put in its place.
    std::vector<std::pair<std::string, std::string>> edits = {};
  } cases[] = {
      {"a field shown twice", "",
       [](features::PivotTable& t) { t.columns = {{"Region", PivotSort::Asc, PivotDateGroup::None, {}, std::nullopt, std::nullopt}}; },
       "PivotTable \"Changed\" on sheet \"Data\" is written from what Cellwright holds of it, "
       "without the second \"Region\" on its axes.",
       {"<colFields"}},
      {"names the source lacks", "",
       [](features::PivotTable& t) {
         t.rows[0].source_col = "Area";
         t.values[0].source_col = "Revenue";
         t.filters = {{"Rep", std::nullopt}};
       },
       "PivotTable \"Changed\" on sheet \"Data\" is written from what Cellwright holds of it, "
       "without the row field \"Area\", the value \"Sum of Sales\" and the filter on \"Rep\".",
       {"<rowFields", "<dataFields", "<pageFields"}},
      {"formats set on its cells", "<formats count=\"1\"><format dxfId=\"1\"><pivotArea type=\"all\"/>"
       "</format></formats>",
       [](features::PivotTable& t) { t.style = "PivotStyleDark1"; },
       "PivotTable \"Changed\" on sheet \"Data\" is written from what Cellwright holds of it, "
       "without the formats set on its cells.",
       {"<formats"}},
      {"conditional formats", conditional,
       [](features::PivotTable& t) { t.style = "PivotStyleDark1"; },
       "PivotTable \"Changed\" on sheet \"Data\" is written from what Cellwright holds of it, "
       "without its conditional formats.",
       {"<conditionalFormats"}},
      {"an empty formats list", "<formats count=\"0\"/>",
       [](features::PivotTable& t) { t.style = "PivotStyleDark1"; }, "", {}},
      {"nothing lost", "", [](features::PivotTable& t) { t.style = "PivotStyleDark1"; }, "", {}},
      {"values shown as a difference from an item", "",
       [](features::PivotTable& t) { t.style = "PivotStyleDark1"; },
       "PivotTable \"Changed\" on sheet \"Data\" is written from what Cellwright holds of it, "
       "without the show-values-as difference of \"Sum of Sales\".",
       {"showDataAs"},
       {{kDataFieldEnd, "showDataAs=\"difference\" baseField=\"0\" baseItem=\"1\" numFmtId=\"170\"/"}}},
      {"values shown as a share of their parent row", "",
       [](features::PivotTable& t) { t.style = "PivotStyleDark1"; },
       "PivotTable \"Changed\" on sheet \"Data\" is written from what Cellwright holds of it, "
       "without the show-values-as percentOfParentRow of \"Sum of Sales\".",
       {"percentOfParentRow"},
       {{kDataFieldEnd,
         "baseField=\"0\" baseItem=\"0\" numFmtId=\"170\"><extLst><ext uri=\"{E15A36E0-9728-4e99-A89B-"
         "3F7291B0FE68}\" xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/"
         "main\"><x14:dataField pivotShowAs=\"percentOfParentRow\"/></ext></extLst></dataField"}}},
      {"a row field sorted by its values, largest first", "",
       [](features::PivotTable& t) { t.style = "PivotStyleDark1"; },
       "PivotTable \"Changed\" on sheet \"Data\" is written from what Cellwright holds of it, "
       "without the sort of \"Region\" by its values.",
       {"autoSortScope"},
       {{kRowField, "<pivotField axis=\"axisRow\" showAll=\"0\" sortType=\"descending\">"},
        {kRowFieldEnd,
         "</items><autoSortScope><pivotArea dataOnly=\"0\" outline=\"0\" fieldPosition=\"0\">"
         "<references count=\"1\"><reference field=\"4294967294\" count=\"1\" selected=\"0\">"
         "<x v=\"0\"/></reference></references></pivotArea></autoSortScope></pivotField>"}}},
      {"a row field whose items have captions of their own", "",
       [](features::PivotTable& t) { t.style = "PivotStyleDark1"; },
       "PivotTable \"Changed\" on sheet \"Data\" is written from what Cellwright holds of it, "
       "without the item captions of \"Region\".",
       {" n=\""},
       {{"<item x=\"0\"/>", "<item x=\"0\" n=\"Eastern\"/>"}}},
      {"a row field subtotalled by a sum and a count", "",
       [](features::PivotTable& t) { t.style = "PivotStyleDark1"; },
       "PivotTable \"Changed\" on sheet \"Data\" is written from what Cellwright holds of it, "
       "without the subtotals of chosen functions of \"Region\".",
       {"sumSubtotal", "countSubtotal"},
       {{kRowField, "<pivotField axis=\"axisRow\" showAll=\"0\" defaultSubtotal=\"0\" "
                    "sumSubtotal=\"1\" countSubtotal=\"1\">"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Book book = kept_book();
    for (auto& [name, text] : book.extra)
      if (name == "xl/pivotTables/pivotTable3.xml") {
        text = std::regex_replace(text, std::regex("<formats count=\"1\">.*</formats>"), c.formats);
        for (const auto& [from, to] : c.edits) {
          const auto at = text.find(from);
          ASSERT_NE(at, std::string::npos) << from;
          text.replace(at, from.size(), to);
        }
      }
    auto read = book.read();
    c.change(read.workbook.sheets.at(0)->pivots.at(2));
    const auto says = cellwright_xlsx::pivot::save_losses(read.workbook);
    EXPECT_EQ(says, c.says.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.says});
    // What is named is what the definition lacks.
    auto bytes = cellwright_xlsx::write::write_xlsx(read.workbook, cellwright_xlsx::XlsxKind::Xlsx);
    ASSERT_TRUE(bytes);
    const std::string t = write_check::unzip(*bytes)["xl/pivotTables/pivotTable3.xml"];
    ASSERT_NE(t.find("<pivotTableDefinition"), std::string::npos);
    for (const auto& a : c.absent) EXPECT_EQ(t.find(a), std::string::npos) << a << "\n" << t;
  }
}

}  // namespace pivot_kept_test

namespace pivot_bounds_test {

using namespace cellwright_model;
using test_package::has_warning;
using pivot_test::kMain;
using test_package::Book;

// Data!A1:B4 (Date, Sales: 1 Jan, 1 Feb and 1 Apr 2024) and one table showing the dates by
// months on rows, its months group starting and ending where `range` says.
Book bounds_book(const std::string& range, const std::string& table_attrs = "",
                 const std::string& row_field_attrs = "") {
  Book b;
  b.sheets.emplace_back(
      "Data", test_package::sheet_xml(
                  "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Date</t></is></c>"
                  "<c r=\"B1\" t=\"inlineStr\"><is><t>Sales</t></is></c></row><row r=\"2\"><c "
                  "r=\"A2\"><v>45292</v></c><c r=\"B2\"><v>5</v></c></row><row r=\"3\"><c "
                  "r=\"A3\"><v>45323</v></c><c r=\"B3\"><v>7</v></c></row><row r=\"4\"><c "
                  "r=\"A4\"><v>45383</v></c><c r=\"B4\"><v>9</v></c></row></sheetData>"));
  std::string months = "<s v=\"&lt;2/1/2024\"/>";
  for (const char* m : {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct",
                        "Nov", "Dec"})
    months += std::string("<s v=\"") + m + "\"/>";
  months += "<s v=\"&gt;3/1/2024\"/>";
  b.extra.emplace_back("xl/worksheets/_rels/sheet1.xml.rels",
                       test_package::rels({{"pivotTable", "../pivotTables/pivotTable1.xml"}}));
  b.extra.emplace_back(
      "xl/pivotTables/pivotTable1.xml",
      "<pivotTableDefinition xmlns=\"" + kMain + "\" name=\"Months\" cacheId=\"1\"" + table_attrs +
      "><location ref=\"D1:E5\" firstHeaderRow=\"1\" firstDataRow=\"1\" firstDataCol=\"1\"/>"
      "<pivotFields count=\"2\"><pivotField axis=\"axisRow\" showAll=\"0\"" + row_field_attrs +
      "/><pivotField dataField=\"1\" "
      "showAll=\"0\"/></pivotFields><rowFields count=\"1\"><field x=\"0\"/></rowFields>"
      "<dataFields count=\"1\"><dataField name=\"Sum of Sales\" fld=\"1\"/></dataFields>"
      "</pivotTableDefinition>");
  b.extra.emplace_back("xl/pivotTables/_rels/pivotTable1.xml.rels",
                       test_package::rels({{"pivotCacheDefinition",
                                            "../pivotCache/pivotCacheDefinition1.xml"}}));
  b.extra.emplace_back(
      "xl/pivotCache/pivotCacheDefinition1.xml",
      "<pivotCacheDefinition xmlns=\"" + kMain + "\"><cacheSource type=\"worksheet\">"
      "<worksheetSource ref=\"A1:B4\" sheet=\"Data\"/></cacheSource><cacheFields count=\"2\">"
      "<cacheField name=\"Date\" numFmtId=\"14\"><sharedItems containsSemiMixedTypes=\"0\" "
      "containsNonDate=\"0\" containsDate=\"1\" containsString=\"0\" "
      "minDate=\"2024-01-01T00:00:00\" maxDate=\"2024-04-02T00:00:00\"/><fieldGroup "
      "base=\"0\"><rangePr groupBy=\"months\"" + range + " startDate=\"2024-02-01T00:00:00\" "
      "endDate=\"2024-03-01T00:00:00\"/><groupItems count=\"14\">" + months +
      "</groupItems></fieldGroup></cacheField><cacheField name=\"Sales\" numFmtId=\"0\">"
      "<sharedItems containsSemiMixedTypes=\"0\" containsString=\"0\" containsNumber=\"1\" "
      "containsInteger=\"1\" minValue=\"5\" maxValue=\"9\"/></cacheField></cacheFields>"
      "</pivotCacheDefinition>");
  return b;
}

// A date grouping between a fixed start and end puts the dates outside them into the "<" and
// ">" items. The record holds the ends the file fixed, so nothing is named at open or at save,
// and a changed table written from its record groups between the same ends; only ends that do
// not read as dates leave the record grouping over the source's own dates, which the open and
// the save then name.
TEST(PivotBounds, DateGroupsBetweenFixedDatesKeepTheirEnds) {
  const std::string open_says =
      "PivotTable grouping of \"Date\" between fixed start and end dates is not supported; it is "
      "grouped from the source's first to its last date";
  const std::string save_says =
      "PivotTable \"Months\" on sheet \"Data\" is written from what Cellwright holds of it, "
      "without the fixed start and end dates of the grouping of \"Date\".";
  const std::optional<double> feb1 = 45323, mar1 = 45352;
  const struct {
    const char* range;
    std::optional<double> start, end;
    bool named;
    std::vector<std::string> saved;  // in the saved rangePr, or absent from it when "!"
  } cases[] = {
      {" autoStart=\"0\" autoEnd=\"0\"", feb1, mar1, false,
       {"autoStart=\"0\" autoEnd=\"0\" groupBy=\"months\" startDate=\"2024-02-01T00:00:00\" "
        "endDate=\"2024-03-01T00:00:00\"",
        "<s v=\"&lt;2/1/2024\"/>", "<s v=\"&gt;3/1/2024\"/>"}},
      {" autoStart=\"0\"", feb1, std::nullopt, false,
       {"<rangePr autoStart=\"0\" groupBy=\"months\" startDate=\"2024-02-01T00:00:00\" "
        "endDate=\"2024-04-02T00:00:00\"",
        "<s v=\"&lt;2/1/2024\"/>", "<s v=\"&gt;4/2/2024\"/>"}},
      {" autoEnd=\"false\"", std::nullopt, mar1, false,
       {"<rangePr autoEnd=\"0\" groupBy=\"months\" startDate=\"2024-01-01T00:00:00\" "
        "endDate=\"2024-03-01T00:00:00\""}},
      {" autoStart=\"1\" autoEnd=\"1\"", std::nullopt, std::nullopt, false,
       {"<rangePr groupBy=\"months\" startDate=\"2024-01-01T00:00:00\"", "!autoStart", "!autoEnd"}},
      {"", std::nullopt, std::nullopt, false, {"!autoStart"}},
      // An end the file fixed that does not read as a date.
      {" autoStart=\"0\" autoEnd=\"0\" startDate=\"soon\"", std::nullopt, mar1, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    std::string range = c.range;
    Book book = bounds_book(range);
    if (range.find("soon") != std::string::npos)
      for (auto& [name, text] : book.extra)
        if (name == "xl/pivotCache/pivotCacheDefinition1.xml")
          text = std::regex_replace(text, std::regex(" startDate=\"2024-02-01T00:00:00\""), "");
    auto read = book.read();
    auto& t = read.workbook.sheets.at(0)->pivots.at(0);
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0].source_col, "Date");
    EXPECT_EQ(t.rows[0].date_group, features::PivotDateGroup::Months);
    EXPECT_EQ(t.rows[0].group_start, c.start);
    EXPECT_EQ(t.rows[0].group_end, c.end);
    EXPECT_EQ(has_warning(read.warnings, open_says), c.named);
    t.values.push_back({"Sales", features::PivotFunc::Count, "Count of Sales",
                        features::PivotShowAs::Normal, std::nullopt});
    EXPECT_EQ(cellwright_xlsx::pivot::save_losses(read.workbook),
              c.named ? std::vector<std::string>{save_says} : std::vector<std::string>{});
    auto bytes =
        cellwright_xlsx::write::write_xlsx(read.workbook, cellwright_xlsx::XlsxKind::Xlsx);
    ASSERT_TRUE(bytes);
    const std::string cache = write_check::unzip(*bytes)["xl/pivotCache/pivotCacheDefinition1.xml"];
    const std::string range_pr = cache.substr(cache.find("<rangePr"));
    for (const std::string& want : c.saved) {
      if (want.front() == '!')
        EXPECT_EQ(range_pr.substr(0, range_pr.find("/>")).find(want.substr(1)), std::string::npos)
            << cache;
      else
        EXPECT_NE(cache.find(want), std::string::npos) << want << "\n" << cache;
    }
    // A read of the save finds the same ends.
    auto back = cellwright_xlsx::read::read_xlsx(*bytes);
    ASSERT_TRUE(back);
    const auto& again = back->workbook.sheets.at(0)->pivots.at(0).rows.at(0);
    EXPECT_EQ(again.group_start, c.start);
    EXPECT_EQ(again.group_end, c.end);
  }
}

// Our save of a changed table with captions, and of its fixed months grouping, opened by the
// peers: openpyxl reads the captions of errors, empty cells and the row field, and the months
// group between the fixed dates the file gave; LibreOffice opens the DataPilot and lays it
// out from our file with both values, January before the fixed start and April after the end.
TEST(PivotBounds, PeersOpenOurSaveOfACaptionedTableGroupedBetweenFixedDates) {
  using namespace peer_tools;
  if (!have_openpyxl()) GTEST_SKIP() << "openpyxl is not installed";
  auto read = bounds_book(" autoStart=\"0\" autoEnd=\"0\"",
                          " errorCaption=\"n/a\" showError=\"1\" missingCaption=\"none\"",
                          " name=\"Month\"")
                  .read();
  auto& t = read.workbook.sheets.at(0)->pivots.at(0);
  t.values.push_back({"Sales", features::PivotFunc::Count, "Count of Sales",
                      features::PivotShowAs::Normal, std::nullopt});
  TempDir dir;
  auto bytes = cellwright_xlsx::write::write_xlsx(read.workbook, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes);
  const fs::path ours = spit(dir.path / "ours.xlsx", *bytes);
  const fs::path py = dir.path / "seen.py";
  spit(py, std::string(R"(import sys
from openpyxl import load_workbook
p = load_workbook(sys.argv[1]).worksheets[0]._pivots[0]
g = p.cache.cacheFields[0].fieldGroup.rangePr
print(p.errorCaption, p.showError, p.missingCaption, p.pivotFields[0].name, g.groupBy,
      g.autoStart, g.autoEnd, g.startDate, g.endDate, [d.name for d in p.dataFields])
)"));
  EXPECT_EQ(run("/usr/bin/python3 " + py.string() + " " + ours.string() + " 2>&1"),
            "n/a True none Month months False False 2024-02-01 00:00:00 2024-03-01 00:00:00 "
            "['Sum of Sales', 'Count of Sales']\n");
  if (!have("command -v soffice")) return;
  std::istringstream lines(run("timeout 300 /usr/bin/python3 " +
                               (fs::path(XLSX_DUMP_PY).parent_path() / "lo_objects.py").string() +
                               " --refresh " + (dir.path / "profile").string() + " " +
                               ours.string()));
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  for (const char* want : {"\"name\": \"Months\", \"pages\": [], \"rows\": [\"Date\"]",
                           "[1, 5, \"Count of Sales\", \"\"]", "[5, 5, \"3\", \"\"]",
                           // January before the fixed start, April after the end.
                           "\"<02/01/2024\", \"\"], [3, 4, \"5\"",
                           "\">03/01/2024\", \"\"], [4, 4, \"9\""})
    EXPECT_NE(line.find(want), std::string::npos) << want << "\n" << line;
}

}  // namespace pivot_bounds_test

namespace pivot_kept_test {

// kept_book with each (from, to) replaced in the "Changed" table's definition, its cell formats
// left out, read and the table changed: its save, which names nothing it loses, and the saved
// definition.
struct ChangedSave {
  cellwright_xlsx::package::Bytes bytes;
  std::string table;
};
ChangedSave save_changed(const std::vector<std::pair<std::string, std::string>>& edits) {
  Book book = kept_book();
  for (auto& [name, text] : book.extra)
    if (name == "xl/pivotTables/pivotTable3.xml") {
      text = std::regex_replace(text, std::regex("<formats count=\"1\">.*</formats>"), "");
      for (const auto& [from, to] : edits) {
        const auto at = text.find(from);
        if (at == std::string::npos) ADD_FAILURE() << "no " << from;
        else text.replace(at, from.size(), to);
      }
    }
  auto read = book.read();
  read.workbook.sheets.at(0)->pivots.at(2).style = "PivotStyleDark1";
  EXPECT_EQ(cellwright_xlsx::pivot::save_losses(read.workbook), std::vector<std::string>{});
  auto bytes = cellwright_xlsx::write::write_xlsx(read.workbook, cellwright_xlsx::XlsxKind::Xlsx);
  if (!bytes) {
    ADD_FAILURE() << "the save failed";
    return {};
  }
  std::string table = write_check::unzip(*bytes)["xl/pivotTables/pivotTable3.xml"];
  EXPECT_TRUE(write_check::expat_error(table).empty()) << table;
  return {std::move(*bytes), std::move(table)};
}

// A changed table written from its record keeps what its report shows for errors and empty
// cells, its fields' captions and the labels it repeats, as the file gave them; none of it is
// named as lost, and a read of the saved file finds it again.
TEST(PivotKept, ACaptionedTableKeepsItsCaptionsWhenWrittenFromItsRecord) {
  const auto [bytes, saved] = save_changed(
      {{"dataCaption=\"Values\"",
        "dataCaption=\"Values\" errorCaption=\"n/a\" showError=\"1\" missingCaption=\"none\""},
       {"<pivotField axis=\"axisRow\" showAll=\"0\">",
        "<pivotField name=\"Area\" axis=\"axisRow\" showAll=\"0\">"},
       {"<item t=\"default\"/></items></pivotField>",
        "<item t=\"default\"/></items><extLst><ext uri=\"{2946ED86-A175-432a-8AC1-64E0C546D7DE}\" "
        "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
        "<x14:pivotField fillDownLabels=\"1\"/></ext></extLst></pivotField>"}});
  for (const char* want : {" errorCaption=\"n/a\"", " missingCaption=\"none\"", " showError=\"1\"",
                           "<pivotField name=\"Area\" axis=\"axisRow\"",
                           "<x14:pivotField fillDownLabels=\"1\"/>"})
    EXPECT_NE(saved.find(want), std::string::npos) << want << "\n" << saved;
  EXPECT_EQ(saved.find("showMissing"), std::string::npos) << saved;
  auto back = cellwright_xlsx::read::read_xlsx(bytes);
  ASSERT_TRUE(back);
  const auto& form = back->workbook.sheets.at(0)->pivots.at(2).form;
  ASSERT_TRUE(form);
  EXPECT_EQ(form->error_caption, "n/a");
  EXPECT_TRUE(form->show_error);
  EXPECT_EQ(form->missing_caption, "none");
  ASSERT_FALSE(form->fields.empty());
  EXPECT_EQ(form->fields[0].caption, "Area");
  EXPECT_TRUE(form->fields[0].repeat_labels);
}

// A changed table written from its record lists a field's items with no data, merges and
// centres its labels, leaves blank rows after items and keeps its drill buttons off as the file
// had them; a table that had none of it is written with none. openpyxl reads each setting from
// our save.
TEST(PivotKept, AChangedTableKeepsItsFieldsItemsWithNoDataMergedLabelsBlankRowsAndDrill) {
  const struct {
    const char* name;
    bool set;
  } cases[] = {{"every setting as the file gave it", true}, {"none of them set", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::string, std::string>> edits;
    if (c.set)
      edits = {{"dataCaption=\"Values\"",
                "dataCaption=\"Values\" mergeItem=\"1\" showDrill=\"0\" enableDrill=\"0\""},
               {"<pivotField axis=\"axisRow\" showAll=\"0\">",
                "<pivotField axis=\"axisRow\" insertBlankRow=\"1\">"}};
    const auto [bytes, saved] = save_changed(edits);
    std::smatch row_field;
    ASSERT_TRUE(std::regex_search(saved, row_field, std::regex("<pivotField axis=\"axisRow\"[^>]*>")))
        << saved;
    EXPECT_EQ(attr_of(row_field[0], "showAll"), c.set ? "<none>" : "0") << saved;
    EXPECT_EQ(attr_of(row_field[0], "insertBlankRow"), c.set ? "1" : "<none>") << saved;
    const std::string root = saved.substr(0, saved.find("<location"));
    EXPECT_EQ(attr_of(root, "mergeItem"), c.set ? "1" : "<none>") << saved;
    EXPECT_EQ(attr_of(root, "showDrill"), c.set ? "0" : "<none>") << saved;
    EXPECT_EQ(attr_of(root, "enableDrill"), c.set ? "0" : "<none>") << saved;

    using namespace peer_tools;
    if (!have_openpyxl()) continue;
    TempDir dir;
    const fs::path ours = spit(dir.path / "ours.xlsx", bytes);
    const fs::path py = dir.path / "seen.py";
    spit(py, std::string(R"(import sys
from openpyxl import load_workbook
p = [t for t in load_workbook(sys.argv[1]).worksheets[0]._pivots if t.name == "Changed"][0]
f = p.pivotFields[0]
print(p.mergeItem, p.showDrill, p.enableDrill, f.showAll, bool(f.insertBlankRow))
)"));
    EXPECT_EQ(run("/usr/bin/python3 " + py.string() + " " + ours.string() + " 2>&1"),
              c.set ? "True False False True True\n" : "False True True False False\n");
  }
}

}  // namespace pivot_kept_test
