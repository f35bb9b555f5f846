/*
 * Checks the caption built from a chart title, and how a sheet record is stored in the document.
 */
#include "plv_pptx_sheet_link/window_title.h"

#include <gtest/gtest.h>

#include "plv_json/json.h"
#include "plv_pptx_sheet_link/formulas.h"

namespace plv_pptx_sheet_link {
namespace {

TEST(WindowTitle, PlainTextOfTheVisibleTitle) {
  struct TitleCase {
    const char* doc;
    const char* title;
  };
  // In the third case the lone > is dropped with the markup, but the < decoded afterwards stays,
  // and the doubly escaped entity is decoded twice. Titles left with no text fall back to Chart.
  const TitleCase cases[] = {
      {R"({"title":{"text":"<b>Sales</b>&nbsp;&amp;&nbsp;Costs"}})", "Sales & Costs - Data"},
      {R"({"title":{"text":"  Q1 \u2003 revenue\n"}})", "Q1 revenue - Data"},
      {R"({"title":{"text":"a &amp;lt; b>"}})", "a < b - Data"},
      {R"({"title":{"text":"Sales","visible":false}})", "Chart - Data"},
      {R"({"title":{"text":"<br/>"}})", "Chart - Data"},
      {R"({"title":{"text":5}})", "Chart - Data"},
      {R"({})", "Chart - Data"},
  };
  for (const TitleCase& c : cases)
    EXPECT_EQ(window_title(plv_json::must_parse(c.doc)), c.title) << c.doc;
}

TEST(WindowTitle, SheetRecordIsStoredOrRemoved) {
  plv_json::Value doc = plv_json::must_parse(R"({"sheetCells":{"A1":"=1"}})");
  // An empty array replaces the old record as it is; only null removes the key.
  formulas::store(doc, plv_json::must_parse("[]"));
  EXPECT_EQ(plv_json::dump(doc), R"({"sheetCells":[]})");
  formulas::store(doc, plv_json::Value(nullptr));
  EXPECT_EQ(plv_json::dump(doc), "{}");
}

}  // namespace
}  // namespace plv_pptx_sheet_link
