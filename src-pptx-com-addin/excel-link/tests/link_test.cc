/*
 * Pins the link record that a chart document carries under "origin": how it is read, written,
 * described and removed, along with the helpers for formula texts and file paths. A record read
 * from JSON is written back with origin() and read again, so the two sides have to agree.
 * Elsewhere the dumped JSON is compared as text, so a changed key or default shows up here.
 */
#include "plv_pptx_excel_link/link.h"

#include <gtest/gtest.h>

#include "plv_json/json.h"

namespace plv_pptx_excel_link::link {
namespace {

using plv_json::must_parse;

TEST(LinkRecord, ReadsOnlyExcelOriginsWithATextId) {
  EXPECT_FALSE(is_linked(must_parse(R"({"origin":{"type":"Excel"}})")));
  EXPECT_FALSE(is_linked(must_parse(R"({"origin":"excel"})")));
  EXPECT_TRUE(is_linked(must_parse(R"({"origin":{"type":"excel"}})")));
  // The type alone makes a chart count as linked, but a Link also needs a linkId that is a string:
  // a missing connection or the number 7 yields none.
  EXPECT_FALSE(Link::of(must_parse(R"({"origin":{"type":"excel"}})")));
  EXPECT_FALSE(Link::of(must_parse(R"({"origin":{"type":"excel","connection":{"linkId":7}}})")));

  const auto bare =
      Link::of(must_parse(R"({"origin":{"type":"excel","connection":{"linkId":"k1"}}})"));
  ASSERT_TRUE(bare);
  // Absent members read as empty texts and as Rows, and the defined name is then derived from the
  // id.
  EXPECT_EQ(*bare, Link::make("k1", "", "", "", "", Orientation::Rows));
  EXPECT_EQ(bare->defined_name, "_plvLink_k1");

  const auto full = Link::of(must_parse(
      R"({"origin":{"type":"excel","lastUpdated":"2026-01-02","connection":{"linkId":"k2","definedName":"n",
          "workbookId":"w","path":"/d/B.xlsx","relativePath":"B.xlsx","sheet":"S","a1":"$A$1",
          "orientation":"columns","fingerprint":"fnv64:0123456789abcdef","autoUpdate":true}}})"));
  ASSERT_TRUE(full);
  EXPECT_EQ(full->defined_name, "n");
  EXPECT_EQ(full->relative_path, "B.xlsx");
  EXPECT_EQ(full->orientation, Orientation::Columns);
  EXPECT_TRUE(full->auto_update);
  EXPECT_EQ(full->last_updated, "2026-01-02");
  // Written back, the record reads as the same link.
  plv_json::Value doc = plv_json::Value::object();
  doc["origin"] = full->origin();
  EXPECT_EQ(Link::of(doc), full);

  const auto capital = Link::of(must_parse(
      R"({"origin":{"type":"excel","connection":{"linkId":"k","orientation":"Columns","autoUpdate":1}}})"));
  // Nothing is coerced: "Columns" with a capital falls back to Rows, and the number 1 is not true.
  EXPECT_EQ(capital->orientation, Orientation::Rows);
  EXPECT_FALSE(capital->auto_update);
}

TEST(LinkRecord, OriginDescribeAndUnlink) {
  Link l =
      Link::make("k1", "wb", "C:\\Data\\Book1.xlsx", "Sheet 1", "$B$2:$E$9", Orientation::Rows);
  // An unset relative path and update time are written as null, not as empty texts; the name is
  // the last part of the path.
  EXPECT_EQ(
      plv_json::dump(l.origin()),
      R"({"autoUpdate":false,"connection":{"a1":"$B$2:$E$9","autoUpdate":false,"definedName":"_plvLink_k1",)"
      R"("fingerprint":"","linkId":"k1","orientation":"rows","path":"C:\\Data\\Book1.xlsx","relativePath":null,)"
      R"("sheet":"Sheet 1","version":1,"workbookId":"wb"},"lastUpdated":null,"name":"Book1.xlsx","type":"excel"})");
  EXPECT_EQ(l.describe(), "Book1.xlsx, Sheet 1!B2:E9");

  plv_json::Value doc = must_parse(R"({"seriesData":[["","A"]],"seriesDataColors":[["#ff0000"]]})");
  doc["origin"] = l.origin();
  unlink(doc);
  // Unlinking keeps the numbers but drops the colours that came with the range.
  EXPECT_EQ(
      plv_json::dump(doc),
      R"({"origin":{"autoUpdate":false,"connection":{},"lastChecked":null,"lastUpdated":null,"name":"",)"
      R"("type":"local-spreadsheet"},"seriesData":[["","A"]]})");
}

TEST(LinkRecord, FormulaTexts) {
  EXPECT_EQ(orientation_of("=\"columns\""), Orientation::Columns);
  EXPECT_EQ(orientation_of("==rows"), Orientation::Rows);
  // A leading blank is refused here, while workbook_id_of accepts blanks on both sides.
  EXPECT_EQ(orientation_of(" =rows"), std::nullopt);
  EXPECT_EQ(orientation_of("=\"Rows\""), std::nullopt);
  EXPECT_EQ(workbook_id_of("=\"\""), std::nullopt);
  // Only the outer quotes come off; the doubled quote inside stays doubled.
  EXPECT_EQ(workbook_id_of("  = \"a\"\"b\"  "), "a\"\"b");
  EXPECT_EQ(workbook_id_of("=abc"), std::nullopt);
  EXPECT_EQ(file_name("/a/b.xlsx"), "b.xlsx");
  EXPECT_EQ(file_name("C:\\x\\y.xls"), "y.xls");
  EXPECT_EQ(file_name("plain"), "plain");
  EXPECT_EQ(file_name("/a/"), "");
}

TEST(LinkRecord, RelativePathsIgnoreCaseOfTheCommonPart) {
  EXPECT_EQ(relative_path("/Users/me/Decks", "/Users/me/Data/Sales.xlsx"), "..\\Data\\Sales.xlsx");
  EXPECT_EQ(relative_path("/Users/me/Decks", "/users/me/decks/Book.xlsx"), "Book.xlsx");
  // Letter case is folded beyond ASCII here, so Ä matches ä.
  EXPECT_EQ(relative_path("/Users/ÄRGER", "/Users/ärger/Q.xlsx"), "Q.xlsx");
  EXPECT_EQ(relative_path("Decks", "Decks/Book.xlsx"), std::nullopt);
  EXPECT_EQ(relative_path("", "/a.xlsx"), std::nullopt);

  // Surplus steps up stop at the root: three from the two-level /a/b still give /x.xlsx.
  EXPECT_EQ(join_relative("/a/b", "..\\..\\..\\x.xlsx"), "/x.xlsx");
  EXPECT_EQ(join_relative("/a/b", "./c//d.xlsx"), "/a/b/c/d.xlsx");
  // A leading slash does not restart at the root; the path stays below the base folder.
  EXPECT_EQ(join_relative("/a/b", "/etc/passwd"), "/a/b/etc/passwd");
  EXPECT_EQ(join_relative("/a/b/", "..\\q.xlsx"), "/a/q.xlsx");
}

}  // namespace
}  // namespace plv_pptx_excel_link::link
