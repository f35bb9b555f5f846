// The pivot engine on its own: source reading, items and their order, accumulators,
// calculated fields, the report layouts, refresh on the sheet and the chart references.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "cellwright_core/parse.h"
#include "cellwright_engine/display.h"
#include "cellwright_engine/pivot.h"
#include "cellwright_model/pivot_kept.h"
#include "pivot_calc/pivot_calc.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace pivot_engine_test {

namespace pv = cellwright_engine::pivot;
namespace pc = cellwright_engine::pivot_calc;
using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_core::value::CellError;
using cellwright_core::value::Value;
using cellwright_model::cell::Cell;
using cellwright_model::features::PivotDateGroup;
using cellwright_model::features::PivotField;
using cellwright_model::features::PivotFilter;
using cellwright_model::features::PivotFunc;
using cellwright_model::features::PivotLayout;
using cellwright_model::features::PivotShowAs;
using cellwright_model::features::PivotSort;
using cellwright_model::features::PivotTable;
using cellwright_model::features::PivotValue;
using cellwright_model::workbook::Workbook;

using Rows = std::vector<std::vector<std::string>>;

// Cells from text: numbers, "=ERR" errors, TRUE/FALSE, empty strings left blank, else text.
Value parse(const std::string& t) {
  // A blank text gives an empty Value, which fill() then skips, so "" in a fixture means no cell
  // at all and not a cell holding an empty text.
  if (t.empty()) return Value();
  if (t == "TRUE" || t == "FALSE") return Value::boolean(t == "TRUE");
  if (auto e = cellwright_core::value::CellError::parse(t)) return Value::error(*e);
  char* end = nullptr;
  // strtod must consume the whole text for it to count as a number: "4.5" becomes 4.5, while "12a"
  // stops at the "a" and stays text. Words that strtod itself accepts, such as "nan" or "inf",
  // would become numbers too, so fixtures can't use them as labels.
  const double x = std::strtod(t.c_str(), &end);
  if (end && *end == '\0') return Value::number(x);
  return Value::text(t);
}

// Writes the rows over whatever the sheet already holds, with the top left cell at the zero-based
// r0, c0. A later call with r0 = 10 therefore starts on row 11 and leaves the earlier cells in
// place.
void fill(Workbook& wb, std::size_t sheet, const Rows& rows, std::uint32_t r0 = 0,
          std::uint32_t c0 = 0) {
  auto* sh = wb.sheet_mut(sheet);
  for (std::uint32_t r = 0; r < rows.size(); ++r)
    for (std::uint32_t c = 0; c < rows[r].size(); ++c) {
      Value v = parse(rows[r][c]);
      // Skipping blanks means that a "" neither creates a cell nor clears one that an earlier
      // fill() wrote.
      if (!v.is_empty()) sh->set_cell(r0 + r, c0 + c, Cell(v));
    }
}

// A failed read marks the test as failed but doesn't stop it; the caller goes on with a default
// Source. Tests that index into its rows should assert their count first.
pv::Source source(const Workbook& wb, std::string_view text, std::size_t sheet = 0) {
  auto r = pv::read_source(wb, text, sheet);
  if (auto* e = std::get_if<std::string>(&r)) {
    ADD_FAILURE() << "read_source(" << text << "): " << *e;
    return {};
  }
  return std::get<pv::Source>(r);
}

// The reverse of source(): gives back the refusal's text, or "(read)" when the source was
// accepted, so that an unexpected success shows up as a plain mismatch of strings.
std::string source_error(const Workbook& wb, std::string_view text) {
  auto r = pv::read_source(wb, text, 0);
  if (auto* e = std::get_if<std::string>(&r)) return *e;
  return "(read)";
}

PivotField field(std::string name) {
  PivotField f;
  f.source_col = std::move(name);
  return f;
}
PivotValue value(std::string col, PivotFunc func, std::string name,
                 PivotShowAs show = PivotShowAs::Normal) {
  return PivotValue{std::move(col), func, std::move(name), show, std::nullopt};
}

// The grid as the texts its cells show ("" for an empty cell), trailing empty cells dropped.
Rows shown(const Workbook& wb, const pv::Output& out) {
  Rows rows;
  for (const auto& r : out.grid.rows) {
    std::vector<std::string> line;
    for (const auto& c : r)
      line.push_back(
          c.value.is_empty()
              ? std::string()
              : cellwright_engine::display::format(c.value, c.format.value_or("General"), wb).text);
    while (!line.empty() && line.back().empty()) line.pop_back();
    // A line with nothing in it is still added, as an empty vector, so the indexes of the returned
    // rows stay those of the grid. Expected grids write such a line as {}.
    rows.push_back(line);
  }
  return rows;
}

// Like source(), this records a failure and carries on with a default Output, whose grid then
// fails the comparison that follows as well.
pv::Output computed(const Workbook& wb, const PivotTable& pt) {
  auto r = pv::compute(wb, pt, 0);
  if (auto* e = std::get_if<std::string>(&r)) {
    ADD_FAILURE() << "compute: " << *e;
    return {};
  }
  return std::get<pv::Output>(r);
}

std::string compute_error(const Workbook& wb, const PivotTable& pt) {
  auto r = pv::compute(wb, pt, 0);
  if (auto* e = std::get_if<std::string>(&r)) return *e;
  return "(computed)";
}

// The count of the first row field's items that refuses a report before its cells are made
// goes by what the report would show: items that the filters keep, grouped dates as their
// groups, the grid's cells as wide as the value fields make a line.
TEST(PivotCount, RefusesByTheItemsTheReportWouldShow) {
  // Static, so the sheet of more than a million rows is filled once. K holds a different number in
  // every data row, which makes its items as many as the rows, and V cycles through 0 to 6, so
  // that a filter on one value of V keeps about a seventh of them.
  static const Workbook wb = [] {
    Workbook w;
    auto* sh = w.sheet_mut(0);
    sh->set_cell(0, 0, Cell(Value::text("K")));
    sh->set_cell(0, 1, Cell(Value::text("V")));
    for (std::uint32_t r = 1; r <= 1048575; ++r) {
      sh->set_cell(r, 0, Cell(Value::number(r)));
      sh->set_cell(r, 1, Cell(Value::number(r % 7)));
    }
    return w;
  }();
  const auto table = [](std::vector<PivotValue> values) {
    PivotTable pt;
    pt.source = "A1:B1048576";
    pt.rows = {field("K")};
    pt.values = std::move(values);
    return pt;
  };
  const PivotValue sum = value("V", PivotFunc::Sum, "Sum of V");
  // Read once and handed to each refuse_by_count call below. Every table made here names this same
  // range as its source, so the two always belong together.
  auto src = pv::read_source(wb, "A1:B1048576", 0);
  ASSERT_TRUE(std::holds_alternative<pv::Source>(src));
  const pv::Source& source = std::get<pv::Source>(src);
  // The count alone must refuse, and compute() must return the very same text.
  EXPECT_EQ(pv::refuse_by_count(wb, table({sum}), source), std::string(pv::kTooLarge));
  EXPECT_EQ(compute_error(wb, table({sum})), std::string(pv::kTooLarge));
  // A seventh of the rows pass a filter on V: 149,796 items, one line each.
  PivotTable filtered = table({sum});
  // Filter selections are texts: "3" picks the rows whose V is the number 3 by the label it shows.
  filtered.filters = {PivotFilter{"V", std::vector<std::string>{"3"}}};
  EXPECT_EQ(pv::refuse_by_count(wb, filtered, source), std::nullopt);
  // The same items grouped by years of their serial dates are a few hundred lines.
  PivotTable years = table({sum});
  // This table has no filter, so all the rows take part; the grouping alone is what brings the
  // report within bounds.
  years.rows[0].date_group = cellwright_model::features::PivotDateGroup::Years;
  EXPECT_EQ(pv::refuse_by_count(wb, years, source), std::nullopt);
  // 149,796 lines of 14 value fields pass the grid's two million cells.
  filtered.values.assign(14, sum);
  // assign() made fourteen copies that are all called "Sum of V"; each gets a name of its own, S0
  // to S13.
  for (std::size_t i = 0; i < filtered.values.size(); ++i)
    filtered.values[i].name = "S" + std::to_string(i);
  // Roughly 150,000 lines of 14 values are about 2.1 million cells before any label column is
  // added. The same filtered table passed above with a single value field.
  EXPECT_EQ(pv::refuse_by_count(wb, filtered, source), std::string(pv::kTooLarge));
}

// The count that refuses a report before it is built agrees with the build alone, layout by
// layout, on either side of the bound: with small bounds given, every count of first-field
// items from one up gives the same answer with the count as without it, and where the
// layout's least report is exactly what the count reckons with, the count refuses at the very
// item where the build starts to refuse. The items come twice each, once in other letter case
// (a text) or as the same number, so a count that told such values apart would refuse early.
TEST(PivotCount, AgreesWithTheBuildOnEitherSideOfTheBound) {
  struct Layout {
    const char* name;
    std::function<void(PivotTable&)> shape;
    pv::Limits limits;
    bool tight;  // the build's refusal is the count's first
  };
  // Bounds low enough that each layout crosses its own within kMost items, which the assertion
  // after the inner loop makes sure of.
  const pv::Limits small{200, 120, 40, 16384, true};
  // Works on a copy, so a change made for one layout never reaches the others. Layouts that test
  // one particular bound raise the remaining ones out of reach, or lower that one.
  const auto with = [&](auto change) {
    pv::Limits l = small;
    change(l);
    return l;
  };
  const PivotValue sum = value("V", PivotFunc::Sum, "Sum of V");
  const PivotValue count = value("V", PivotFunc::Count, "Count of V");
  const PivotValue other = value("W", PivotFunc::Max, "Max of W");
  const std::vector<Layout> layouts = {
      {"one value", [&](PivotTable& pt) { pt.values = {sum}; }, small, true},
      {"no grand total line",
       [&](PivotTable& pt) {
         pt.values = {sum};
         pt.grand_totals_cols = false;
       },
       small, true},
      {"three values",
       [&](PivotTable& pt) {
         pt.values = {sum, count, other};
       },
       small, true},
      {"no values", [](PivotTable&) {}, small, true},
      {"lines bound the report", [&](PivotTable& pt) { pt.values = {sum}; },
       with([](pv::Limits& l) { l.grid_cells = 100000; }), true},
      {"accumulators bound the report",
       [&](PivotTable& pt) {
         pt.values = {sum, count, other};
       },
       with([](pv::Limits& l) {
         // With cells and lines out of the way only the accumulators can refuse. Three value
         // fields take three for each report cell, so 90 are used up by thirty report cells.
         l.grid_cells = 100000;
         l.report_lines = 100000;
         l.accumulators = 90;
       }),
       true},
      {"a column field of one item",
       [&](PivotTable& pt) {
         pt.values = {sum};
         // "One" holds the same text in every row, so this column field has a single item however
         // many items K has.
         pt.columns = {field("One")};
       },
       small, true},
      {"a report filter",
       [&](PivotTable& pt) {
         // Without a selection the filter keeps every row; it only adds its own lines above the
         // report.
         pt.values = {sum};
         pt.filters = {PivotFilter{"Half", std::nullopt}};
       },
       small, true},
      {"a report filter keeping half the rows",
       [&](PivotTable& pt) {
         pt.values = {sum};
         // Matches the "keep" rows in spite of the letter case. Those are the odd-numbered items,
         // at most 35 of 70, which is why the bound on lines comes down to 30 for this layout:
         // otherwise it might never be reached.
         pt.filters = {PivotFilter{"Half", std::vector<std::string>{"KEEP"}}};
       },
       with([](pv::Limits& l) { l.report_lines = 30; }), true},
      {"values on rows",
       [&](PivotTable& pt) {
         // Each item takes three lines here, its own and one for each value field. The count may
         // refuse later than the build in such a layout, but must never refuse a report that the
         // build would make.
         pt.values = {sum, count};
         pt.values_on_rows = true;
       },
       small, false},
      {"tabular with a second row field",
       [&](PivotTable& pt) {
         pt.values = {sum};
         pt.layout = PivotLayout::Tabular;
         // A second row field adds lines under each item of K, which is why this layout doesn't
         // ask for the count and the build to start refusing at the same item.
         pt.rows.push_back(field("One"));
       },
       small, false},
      {"outline with a column field of three items",
       [&](PivotTable& pt) {
         pt.values = {sum, count};
         pt.layout = PivotLayout::Outline;
         pt.columns = {field("Three")};
       },
       small, false},
      // The build finds the columns too many before the lines: the count must not say that
      // the report is too large instead.
      {"columns that do not fit",
       [&](PivotTable& pt) {
         // With three column items the report is nine columns wide: one of labels, two values for
         // each of three items, and two grand totals. That is over the seven allowed, so the
         // build's refusal is about the width, whatever the number of lines.
         pt.values = {sum, count};
         pt.columns = {field("Three")};
       },
       with([](pv::Limits& l) { l.output_cols = 7; }), false},
  };
  constexpr std::size_t kMost = 70;
  // Two rows for each item. Item 3 is "Item 3" and then "ITEM 3", with "c0" and "keep"; item 4 is
  // the number 4.5 twice, with "c1" and "drop". A book of n thus has n distinct items in 2n data
  // rows.
  const auto book = [](std::size_t items) {
    Workbook wb;
    Rows rows = {{"K", "V", "W", "One", "Three", "Half"}};
    for (std::size_t i = 0; i < items; ++i) {
      const std::string n = std::to_string(i);
      const std::string k = i % 2 ? "Item " + n : n + ".5";
      const std::string K = i % 2 ? "ITEM " + n : n + ".5";
      const std::string half = i % 2 ? "keep" : "drop";
      rows.push_back({k, n, n, "one", "c" + std::to_string(i % 3), half});
      rows.push_back({K, "1", "2", "one", "c" + std::to_string(i % 3), half});
    }
    fill(wb, 0, rows);
    return wb;
  };
  // Built once and shared by all layouts. The book with no items is never computed; it is there so
  // that books[n] holds exactly n items.
  std::vector<Workbook> books;
  for (std::size_t n = 0; n <= kMost; ++n) books.push_back(book(n));
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    PivotTable pt;
    // The range always covers the largest book, A1:F141. In smaller books its tail is empty rows,
    // which don't count as source rows, so the same table fits every n.
    pt.source = "A1:F" + std::to_string(2 * kMost + 1);
    pt.rows = {field("K")};
    layout.shape(pt);
    pv::Limits alone = layout.limits;
    // With the count switched off, compute() gives the build's own answer, the standard that the
    // counted run is held to.
    alone.count_first = false;
    std::optional<std::size_t> first_refused, first_counted;
    for (std::size_t n = 1; n <= kMost; ++n) {
      SCOPED_TRACE(n);
      const Workbook& wb = books[n];
      const auto built = pv::compute(wb, pt, 0, alone);
      const auto counted = pv::compute(wb, pt, 0, layout.limits);
      const auto* built_error = std::get_if<std::string>(&built);
      const auto* counted_error = std::get_if<std::string>(&counted);
      // Stops here on a disagreement, because the code below reads the error texts or the outputs
      // of both results on the strength of one check.
      ASSERT_EQ(built_error != nullptr, counted_error != nullptr);
      if (built_error != nullptr) {
        EXPECT_EQ(*counted_error, *built_error);
        if (!first_refused) first_refused = n;
      } else {
        EXPECT_EQ(shown(wb, std::get<pv::Output>(counted)), shown(wb, std::get<pv::Output>(built)));
      }
      // The count is also asked directly, with a source read in the Fields mode, to tell a refusal
      // by the count itself from one that compute() only reached in the build.
      auto fields = pv::read_source(wb, pt.source, 0, pv::Reading::Fields);
      ASSERT_TRUE(std::holds_alternative<pv::Source>(fields));
      const auto refused = pv::refuse_by_count(wb, pt, std::get<pv::Source>(fields), layout.limits);
      if (refused) {
        // Whenever the count refuses, the build must have refused with the same words. "(built)"
        // stands in for the error if the build succeeded, so that a premature refusal fails with a
        // readable message.
        EXPECT_EQ(built_error ? *built_error : "(built)", *refused);
        if (!first_counted) first_counted = n;
      }
    }
    // Without this, a layout whose bounds were never crossed would pass while testing nothing.
    ASSERT_TRUE(first_refused) << "the bounds never refuse this layout";
    if (layout.tight) {
      // The loop goes upwards from one item, so both hold the smallest refused number; equal
      // values mean that the count is neither early nor late.
      EXPECT_EQ(first_counted, first_refused);
    } else if (std::string(layout.name) != "columns that do not fit") {
      EXPECT_TRUE(first_counted) << "the count never refuses this layout";
    } else {
      // The count's refusal says that the report is too large, which would hide the build's
      // message about the width.
      EXPECT_FALSE(first_counted);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Source

TEST(PivotSource, HeaderNamesAreMadeUniqueIgnoringCase) {
  // Names are settled from left to right, each compared with those already given. For A, a, A, A2:
  // the second becomes a2; the third finds A2 taken by a2 and becomes A3; the fourth finds A2
  // taken as well and becomes A22. Each name keeps the letter case of its own header.
  struct Case {
    std::vector<std::string> headers, names;
  } cases[] = {
      {{"Sales", "Sales", "Sales2"}, {"Sales", "Sales2", "Sales22"}},
      {{"Region", "region"}, {"Region", "region2"}},
      {{"A", "a", "A", "A2"}, {"A", "a2", "A3", "A22"}},
      {{" Padded ", "Other"}, {"Padded", "Other"}},
      // Full Unicode lower case, as a saved pivot cache numbers them.
      {{"\xC3\x84rger", "\xC3\xA4rger"}, {"\xC3\x84rger", "\xC3\xA4rger2"}},
  };
  for (const auto& c : cases) {
    Workbook wb;
    fill(wb, 0, {c.headers, std::vector<std::string>(c.headers.size(), "1")});
    // Turns the number of headers into the last column of the range: four headers give column
    // index 3, "D", and so the source A1:D2.
    const std::string last =
        cellwright_core::addr::col_to_letters(static_cast<std::uint32_t>(c.headers.size() - 1));
    EXPECT_EQ(source(wb, "A1:" + last + "2").names, c.names);
  }
  Workbook wb;
  fill(wb, 0, {{"Region", "region"}, {"x", "y"}});
  // A lookup that ignores case still finds the first column, because the second one is now called
  // region2.
  EXPECT_EQ(source(wb, "A1:B2").col("REGION"), std::optional<std::size_t>(0));
}

TEST(PivotSource, ResolvesTextsTablesNamesAndWholeColumns) {
  Workbook wb;
  wb.sheet_mut(0)->name = "Sheet1";
  wb.sheets.push_back(std::make_shared<cellwright_model::sheet::Sheet>("It's"));
  fill(wb, 0, {{"A", "B", "C"}, {"1", "2", "3"}});
  // One cell far from the data stretches the used range down to row 20 and out to column F, so the
  // whole-column cases below can tell the used range from the filled block A1:C2.
  wb.sheet_mut(0)->set_cell(19, 5, Cell(Value::number(9)));  // used range A1:F20
  // Puts the outcome into one string, either the refusal or the sheet's index and the range, so
  // "1:A1:B2" is a range on the second sheet.
  auto place = [&](std::string_view text) {
    auto r = pv::resolve_inner(wb, text, 0, 0);
    if (auto* e = std::get_if<std::string>(&r)) return *e;
    auto [si, range] = std::get<std::pair<std::size_t, RangeRef>>(r);
    return std::to_string(si) + ":" + range.a1();
  };
  EXPECT_EQ(place("=Sheet1!A1:C10"), "0:A1:C10");
  EXPECT_EQ(place("  Sheet1!A1:C10  "), "0:A1:C10");
  EXPECT_EQ(place("'Sheet1'!A1:C10"), "0:A1:C10");
  EXPECT_EQ(place("'It''s'!A1:B2"), "1:A1:B2");
  // Runs to row 20, although columns A to C hold nothing below row 2.
  EXPECT_EQ(place("A:C"), "0:A1:C20");
  // Whole columns meet the used range in its rows however little of its columns they need, and
  // as far as its columns reach.
  EXPECT_EQ(place("B:B"), "0:B1:B20");
  // Columns G and H lie beyond the used range and are cut off.
  EXPECT_EQ(place("E:H"), "0:E1:F20");
  // No column of this reference meets the used range, so nothing is left to read and it is
  // refused.
  EXPECT_EQ(place("G:H"), "The reference isn't valid.");
  EXPECT_EQ(place("It's!A:C"), "The reference isn't valid.");  // an empty sheet
  EXPECT_EQ(place("Nowhere!A1"), "The reference isn't valid.");
  // A source in another workbook is never looked for among this workbook's sheets.
  wb.sheets.push_back(std::make_shared<cellwright_model::sheet::Sheet>("Data"));
  // This workbook now has a sheet called Data too, so a lookup that merely dropped the bracketed
  // book name would find it and read the wrong data.
  EXPECT_EQ(place("'[Book2.xlsx]Data'!$A$1:$C$9"), pv::kOtherWorkbook);
  wb.sheets.pop_back();
  EXPECT_EQ(place(""), "The reference isn't valid.");

  wb.names.push_back({"Data", std::nullopt, "=Sheet1!$A$1:$C$2", "", false});
  // Two names that point at each other: resolving them has to end in a refusal and not go round
  // for ever.
  wb.names.push_back({"Loop1", std::nullopt, "Loop2", "", false});
  wb.names.push_back({"Loop2", std::nullopt, "Loop1", "", false});
  EXPECT_EQ(place("Data"), "0:A1:C2");
  EXPECT_EQ(place("Loop1"), "The reference isn't valid.");

  cellwright_model::features::Table t;
  t.name = "Sales";
  t.range = *RangeRef::parse("A1:C2");
  t.header_row = true;
  t.totals_row = true;
  wb.sheet_mut(0)->tables.push_back(t);
  // The table is found whatever the letter case. Its range is A1:C2, but the last row is the
  // totals row and is left out, which leaves only the header row.
  EXPECT_EQ(place("sales"), "0:A1:C1");
  wb.sheet_mut(0)->tables[0].header_row = false;
  EXPECT_EQ(place("Sales"), "The table needs a header row to be used as a PivotTable source.");
}

TEST(PivotSource, RowsKindsFormatsAndRefusals) {
  Workbook wb;
  // Sheet row 3 is wholly empty and row 4 has a value in the third column alone, so A1:C5 yields
  // three rows: 2, 4 and 5.
  fill(wb, 0, {{"Name", "Amount", "Mixed"}, {"a", "1", "x"}, {}, {"", "", "2"}, {"b", "3", ""}});
  const auto src = source(wb, "A1:C5");
  ASSERT_EQ(src.rows.size(), 3u);  // the empty row is not a row; one value is enough
  // Amount is numeric despite the blank between 1 and 3, whereas a single text, the "x", is enough
  // to make Mixed not numeric.
  EXPECT_EQ(src.numeric, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(src.formats, (std::vector<std::string>{"General", "General", "General"}));

  // A second header line on row 11 with its middle label missing, for the refusal that follows.
  fill(wb, 0, {{"Name", "", "Mixed"}}, 10);
  EXPECT_EQ(source_error(wb, "A11:C12"),
            "The PivotTable field name is not valid. To create a PivotTable, you must use data "
            "that is organized as a list with labeled columns.");
  // Too large is decided from the range alone, before a cell is read.
  // 10,000,001 cells (909,091 rows of 11 columns) are one too many.
  EXPECT_EQ(source_error(wb, "A1:K909091"), "The source range is too large for a PivotTable.");
  // Ten million cells are within the bound: this range fails only on its empty header cells.
  EXPECT_EQ(source_error(wb, "A1:J1000000").substr(0, 38),
            "The PivotTable field name is not valid");
}

TEST(PivotItems, IdentityLabelsAndDateGroups) {
  Workbook wb;
  pv::FieldItems f;
  // intern returns the item's index: a new item is added at the end, a known one gives back its
  // old index. The label stays as first spelled, so "east" finds item 0 and leaves it "East".
  EXPECT_EQ(f.intern(wb, Value::text("East"), PivotDateGroup::None, "General", 0), 0u);
  EXPECT_EQ(f.intern(wb, Value::text("east"), PivotDateGroup::None, "General", 1), 0u);
  EXPECT_EQ(f.items[0].label, "East");
  EXPECT_EQ(f.intern(wb, Value::number(1), PivotDateGroup::None, "General", 2), 1u);
  // The next double after 1. It is an item of its own even though the two differ only in the last
  // bit: numbers are told apart by their exact value and not by how they look.
  EXPECT_EQ(f.intern(wb, Value::number(1.0000000000000002), PivotDateGroup::None, "General", 3),
            2u);
  EXPECT_EQ(f.intern(wb, Value(), PivotDateGroup::None, "General", 4), 3u);
  EXPECT_EQ(f.items[3].label, "(blank)");

  // Months, quarters and days carry no year in their labels, so January 2023 and January 2024 read
  // the same. A serial that can't be a date keeps its plain number whatever the grouping.
  struct Case {
    double serial;
    PivotDateGroup group;
    std::string label;
  } cases[] = {
      {44927, PivotDateGroup::Months, "Jan"},  // 2023-01-01
      {45292, PivotDateGroup::Months, "Jan"},  // 2024-01-01
      {45292, PivotDateGroup::Years, "2024"},
      {45505, PivotDateGroup::Quarters, "Qtr3"},  // 2024-08-01
      {45296, PivotDateGroup::Days, "5-Jan"},     // 2024-01-05
      {-3, PivotDateGroup::Months, "-3"},         // not a date: a plain number
  };
  for (const auto& c : cases)
    EXPECT_EQ(pv::item_label(wb, Value::number(c.serial), c.group, "General"), c.label) << c.serial;
  pv::FieldItems months;
  // The order in which C++ evaluates the two arguments is open, but it doesn't matter: whichever
  // runs first adds the January item and the other must find it.
  EXPECT_EQ(months.intern(wb, Value::number(44927), PivotDateGroup::Months, "General", 0),
            months.intern(wb, Value::number(45292), PivotDateGroup::Months, "General", 1));
  EXPECT_EQ(pv::item_label(wb, Value::number(0.5), PivotDateGroup::None, "0.00%"), "50.00%");
}

// A date grouping between fixed ends puts the dates before the start into one item before
// the groups and those after the end into one after them, each named by its end as Excel
// names them; a date on an end is within the groups. Without fixed ends, every date has its
// group.
TEST(PivotItems, DatesBeyondFixedGroupEndsFallIntoTheirOwnItems) {
  // The amounts 5, 7, 11 and 13 belong to one date each, so a date that falls into the wrong item
  // shows at once. The total stays 36 throughout: dates beyond an end are gathered into an item
  // and not dropped.
  const struct {
    const char* name;
    std::optional<double> start, end;
    Rows want;
  } cases[] = {
      {"both ends fixed",
       45323,  // 2024-02-01
       45352,  // 2024-03-01
       {{"Row Labels", "Sum of Sales"},
        {"<2/1/2024", "5"},
        {"Feb", "7"},
        {"Mar", "11"},
        {">3/1/2024", "13"},
        {"Grand Total", "36"}}},
      {"the start alone fixed",
       45323,
       std::nullopt,
       {{"Row Labels", "Sum of Sales"},
        {"<2/1/2024", "5"},
        {"Feb", "7"},
        {"Mar", "11"},
        {"Apr", "13"},
        {"Grand Total", "36"}}},
      {"no fixed ends",
       std::nullopt,
       std::nullopt,
       {{"Row Labels", "Sum of Sales"},
        {"Jan", "5"},
        {"Feb", "7"},
        {"Mar", "11"},
        {"Apr", "13"},
        {"Grand Total", "36"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Workbook wb;
    // 2024-01-01, 2024-02-01, 2024-03-01 and 2024-04-01, listed latest first.
    fill(wb, 0, {{"Date", "Sales"}, {"45383", "13"}, {"45352", "11"}, {"45323", "7"},
                 {"45292", "5"}});
    PivotTable pt;
    pt.source = "A1:B5";
    // Anchored at E1, to the right of the two source columns.
    pt.anchor = CellRef(0, 4);
    PivotField date = field("Date");
    date.date_group = PivotDateGroup::Months;
    date.group_start = c.start;
    date.group_end = c.end;
    pt.rows = {date};
    pt.values = {value("Sales", PivotFunc::Sum, "Sum of Sales")};
    EXPECT_EQ(shown(wb, computed(wb, pt)), c.want);
  }
  Workbook wb;
  pv::Grouping g(PivotDateGroup::Years);
  g.start = 45323;
  g.end = 45352;
  pv::FieldItems years;
  // Before the start, one item whatever the year; after the end, another.
  EXPECT_EQ(years.intern(wb, Value::number(44927), g, "General", 0),
            years.intern(wb, Value::number(45292), g, "General", 1));
  // 45383 lies after the end and 45292 before the start. Both are in 2024, so only the fixed ends
  // keep them apart.
  EXPECT_NE(years.intern(wb, Value::number(45383), g, "General", 2),
            years.intern(wb, Value::number(45292), g, "General", 3));
  // Values that make one item must hash alike, or a lookup by hash would miss the item already
  // there. These two fall in different years but both lie before the start.
  EXPECT_EQ(pv::item_hash(wb, Value::number(44927), g), pv::item_hash(wb, Value::number(45292), g));
  // The end itself is still inside the groups, so it is labelled by its year and not as a date
  // after the end.
  EXPECT_EQ(pv::item_label(wb, Value::number(45352), g, "General"), "2024");
}

TEST(PivotItems, NaturalOrderAscendingAndDescending) {
  Workbook wb;
  // Ten values but nine items, as "Apple" falls in with "apple". Their order is mixed so that a
  // correct result can only come from the sorting.
  const std::vector<Value> in = {Value::text("apple"),          Value::number(10),
                                 Value::error(CellError::NA),   Value(),
                                 Value::boolean(true),          Value::number(2),
                                 Value::text("Apple"),          Value::boolean(false),
                                 Value::error(CellError::Div0), Value::text("banana")};
  pv::FieldItems f;
  for (std::size_t i = 0; i < in.size(); ++i)
    f.intern(wb, in[i], PivotDateGroup::None, "General", i);
  std::vector<pv::Item> items = f.items;
  // cmp_items gives a negative, zero or positive result. The order is numbers, texts, FALSE before
  // TRUE, errors, and last the blank item.
  std::stable_sort(items.begin(), items.end(),
                   [](const pv::Item& a, const pv::Item& b) { return pv::cmp_items(a, b) < 0; });
  std::vector<std::string> labels;
  for (const auto& i : items) labels.push_back(i.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"2", "10", "apple", "banana", "FALSE", "TRUE",
                                              "#DIV/0!", "#N/A", "(blank)"}));
  // Descending swaps the arguments, which turns the whole order round, kinds included: the blank
  // item comes first and the smallest number last.
  std::stable_sort(items.begin(), items.end(),
                   [](const pv::Item& a, const pv::Item& b) { return pv::cmp_items(b, a) < 0; });
  EXPECT_EQ(items.front().label, "(blank)");
  EXPECT_EQ(items.back().label, "2");

  fill(wb, 0, {{"F"}, {"b"}, {"a"}, {"b"}});
  const auto src = source(wb, "A1:A4");
  // With a last argument of 0 no labels come back; with 5 both do, sorted and once each, although
  // "b" comes first and twice in the source.
  EXPECT_TRUE(pv::distinct_labels(wb, src, 0, PivotDateGroup::None, 0).empty());
  EXPECT_EQ(pv::distinct_labels(wb, src, 0, PivotDateGroup::None, 5),
            (std::vector<std::string>{"a", "b"}));
}

TEST(PivotAcc, ResultsPerFunction) {
  auto acc = [](std::vector<Value> vs) {
    pv::Acc a;
    for (const auto& v : vs) a.add(v);
    return a;
  };
  // Count takes in the text and the error as well as the number, hence 3, CountNumbers only the
  // number, hence 1, and Sum gives the error it met.
  const auto text_and_error =
      acc({Value::text("x"), Value::error(CellError::NA), Value::number(2)});
  // Without any number an average has nothing to divide by and is an error, while Max and Product
  // fall back to 0.
  const auto only_text = acc({Value::text("x")});
  const auto one = acc({Value::number(4)});
  // Eight numbers with the sum 40 and the mean 5. Their squared distances from it add up to 32, so
  // VarP is 32 / 8 = 4 and StdDevP is 2, while StdDev divides by 7 and gives the root of 32 / 7,
  // about 2.138.
  const auto many = acc({Value::number(2), Value::number(4), Value::number(4), Value::number(4),
                         Value::number(5), Value::number(5), Value::number(7), Value::number(9)});
  // Holds its accumulator by reference, so each one must be a named variable that outlives the
  // table.
  struct Case {
    const pv::Acc& a;
    PivotFunc f;
    std::string shown;
  } cases[] = {
      {text_and_error, PivotFunc::Count, "3"},
      {text_and_error, PivotFunc::CountNumbers, "1"},
      {text_and_error, PivotFunc::Sum, "#N/A"},
      {only_text, PivotFunc::Average, "#DIV/0!"},
      {only_text, PivotFunc::Max, "0"},
      {only_text, PivotFunc::Product, "0"},
      {one, PivotFunc::StdDev, "#DIV/0!"},
      {one, PivotFunc::Var, "#DIV/0!"},
      {one, PivotFunc::StdDevP, "0"},
      {many, PivotFunc::StdDevP, "2"},
      {many, PivotFunc::VarP, "4"},
      {many, PivotFunc::Average, "5"},
      {many, PivotFunc::Min, "2"},
      {many, PivotFunc::Max, "9"},
      {many, PivotFunc::Product, "201600"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.a.result(c.f).display(), c.shown) << static_cast<int>(c.f);
  EXPECT_NEAR(many.result(PivotFunc::StdDev).as_number(), 2.138089935299395, 1e-12);
}

// ---------------------------------------------------------------------------------------
// Calculated fields

pc::Resolver resolver(std::vector<std::string> names) {
  // The names are captured by copy because the resolver is used after this function has returned.
  // It trims the name asked for, ignores ASCII letter case and answers in the field's own
  // spelling, or with nullopt if there is no such field.
  return [names](std::string_view n) -> std::optional<std::string> {
    for (const auto& x : names)
      if (plv_base::ascii::iequal(x, plv_base::utf8::trim_white_space(n))) return x;
    return std::nullopt;
  };
}

TEST(PivotCalc, CompileAcceptsFieldsAndRefusesWithTheMessages) {
  const auto resolve = resolver({"Sales", "Unit Price", "Qty", "__pcf0"});
  struct Case {
    std::string formula;
    std::string error;  // empty: compiles
    std::vector<std::string> refs;
  } cases[] = {
      {"=Sales*0.1", "", {"Sales"}},
      {"Sales*0.1", "", {"Sales"}},
      {"'Sales'*2", "", {"Sales"}},
      {"sales+SALES", "", {"Sales"}},
      {"'Unit Price'*Qty", "", {"Unit Price", "Qty"}},
      {"SUM(Sales)", "", {"Sales"}},
      {"IF(TRUE, 1.5e3, \"a\"\"b\")", "", {}},
      {"A1*2", "A calculated field can't refer to cells or tables; use field names.", {}},
      {"Nope+1", "There's no field named 'Nope'.", {}},
      {"'Nope'+1", "There's no field named 'Nope'.", {}},
      {"'Sales", "The formula has an unterminated field name.", {}},
      {"=\"a", "The formula has an unterminated text value.", {}},
      {"=  ", "The formula is empty.", {}},
      {"Sales*(", "The formula contains an error.", {}},
      // A typed generated name is no field, unless a field is really called that.
      {"__pcf7+1", "There's no field named '__pcf7'.", {}},
      {"__pcf0+1", "", {"__pcf0"}},
  };
  for (const auto& c : cases) {
    auto r = pc::compile(c.formula, resolve);
    if (c.error.empty()) {
      // compile returns either a result or a message. The streamed get of the message is evaluated
      // only when the assertion fails, which is exactly when r does hold a string.
      ASSERT_TRUE(std::holds_alternative<pc::Compiled>(r))
          << c.formula << ": " << std::get<std::string>(r);
      // Each field is listed once, in its own spelling and in the order of first use, so
      // "sales+SALES" gives just "Sales".
      EXPECT_EQ(std::get<pc::Compiled>(r).refs, c.refs) << c.formula;
    } else {
      ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.formula;
      EXPECT_EQ(std::get<std::string>(r), c.error) << c.formula;
    }
  }
}

TEST(PivotCalc, LengthIsCheckedBeforeAndAfterTheRewrite) {
  const auto resolve = resolver({"S"});
  // Adding "+1" to "1" always gives an odd length, so the loop stops at 8193. The cut to 8192
  // leaves a "+" at the end, which becomes a "1" to keep the formula valid. This is the longest
  // text accepted; one character more is refused.
  std::string ok8192 = "1";
  while (ok8192.size() < 8192) ok8192 += "+1";
  ok8192.resize(8192);
  if (ok8192.back() == '+') ok8192.back() = '1';
  EXPECT_TRUE(std::holds_alternative<pc::Compiled>(pc::compile(ok8192, resolve)));
  EXPECT_EQ(std::get<std::string>(pc::compile(ok8192 + "1", resolve)), "The formula is too long.");
  // 4096 one-letter fields become 6-byte names: past the limit once rewritten.
  std::string fields = "S";
  while (fields.size() < 8000) fields += "+S";
  // The text as typed is 8001 characters and passes the first check, so the refusal can only come
  // from its length after the rewrite.
  EXPECT_EQ(std::get<std::string>(pc::compile(fields, resolve)), "The formula is too long.");
}

TEST(PivotCalc, ValuesCyclesAndManyFields) {
  PivotTable pt;
  // One field for each case: Margin uses source fields only, Double builds on Margin, A and B
  // refer to each other, and Bad names a field that doesn't exist.
  pt.calculated_fields = {{"Margin", "=Profit/Sales"},
                          {"A", "=B+1"},
                          {"B", "=A+1"},
                          {"Double", "=Margin*2"},
                          {"Bad", "=Nope"}};
  const pc::CalcSet set(pt, {"Sales", "Profit"});
  Workbook wb;
  // Makes the callback that gives a source field's sum: the first amount for "Sales", the second
  // for any other name. It captures by value because it outlives this call.
  auto sums = [](double sales, double profit) {
    return [=](std::string_view n) { return Value::number(n == "Sales" ? sales : profit); };
  };
  // The formula is worked out on the sums: a profit of 5 over sales of 0 is a division by zero.
  EXPECT_EQ(set.value(wb, *set.index("Margin"), sums(0, 5)).display(), "#DIV/0!");
  EXPECT_EQ(set.value(wb, *set.index(" margin "), sums(10, 5)).as_number(), 0.5);
  // Goes through Margin: 5 / 10 is 0.5, and doubled it is 1.
  EXPECT_EQ(set.value(wb, *set.index("Double"), sums(10, 5)).as_number(), 1.0);
  // A cycle ends in an error value for each of its members and is never followed round.
  EXPECT_EQ(set.value(wb, *set.index("A"), sums(1, 1)).display(), "#REF!");
  EXPECT_EQ(set.value(wb, *set.index("B"), sums(1, 1)).display(), "#REF!");
  EXPECT_TRUE(set.is_cyclic(*set.index("A")));
  EXPECT_TRUE(set.is_cyclic(*set.index("B")));
  EXPECT_FALSE(set.is_cyclic(*set.index("Double")));
  // A formula that doesn't compile still has its place in the set and yields an error when asked
  // for its value.
  EXPECT_EQ(set.value(wb, *set.index("Bad"), sums(1, 1)).display(), "#NAME?");
  // Other calculated fields are followed down to the source: Double itself names only Margin,
  // which in turn names Profit and Sales.
  EXPECT_EQ(set.source_refs(*set.index("Double")), (std::vector<std::string>{"Profit", "Sales"}));

  // More fields than a function call may have arguments.
  std::vector<std::string> names;
  // Builds =0+F0+F1 and so on up to F199. With every field at 1 the result is 200, so a field lost
  // on the way would show in the sum.
  std::string formula = "=0";
  for (int i = 0; i < 200; ++i) {
    names.push_back("F" + std::to_string(i));
    formula += "+F" + std::to_string(i);
  }
  PivotTable wide;
  wide.calculated_fields = {{"Total", formula}};
  const pc::CalcSet big(wide, names);
  EXPECT_EQ(big.value(wb, 0, [](std::string_view) { return Value::number(1); }).as_number(), 200);
}

// ---------------------------------------------------------------------------------------
// Layout

struct Layout : ::testing::Test {
  Workbook wb;
  void SetUp() override {
    // East sells 10 + 20 + 5 = 35 and West 30 + 40 = 70, together 105. Boston comes twice, in the
    // first and the last row, so its 15 proves that rows apart from each other are summed into one
    // item.
    fill(wb, 0,
         {{"Region", "City", "Year", "Sales", "Units"},
          {"East", "Boston", "2023", "10", "1"},
          {"East", "NYC", "2024", "20", "2"},
          {"West", "LA", "2023", "30", "3"},
          {"West", "SF", "2024", "40", "4"},
          {"East", "Boston", "2024", "5", "5"}});
  }
  // Names the source and nothing else; each test adds the fields it needs to its own copy.
  PivotTable base() {
    PivotTable pt;
    pt.source = "A1:E6";
    return pt;
  }
};

TEST_F(Layout, FormsSubtotalsAndValuesOnRows) {
  // Each case starts from Region and City on rows with one sum, and set changes only what its
  // layout is about. The numbers stay the same, so just the arrangement differs.
  struct Case {
    const char* what;
    std::function<void(PivotTable&)> set;
    Rows grid;
  } cases[] = {
      {"compact",
       [](PivotTable&) {},
       {{"Row Labels", "Sum of Sales"},
        {"East", "35"},
        {"Boston", "15"},
        {"NYC", "20"},
        {"West", "70"},
        {"LA", "30"},
        {"SF", "40"},
        {"Grand Total", "105"}}},
      {"subtotals at the bottom",
       [](PivotTable& p) { p.subtotals_top = false; },
       {{"Row Labels", "Sum of Sales"},
        {"East"},
        {"Boston", "15"},
        {"NYC", "20"},
        {"East Total", "35"},
        {"West"},
        {"LA", "30"},
        {"SF", "40"},
        {"West Total", "70"},
        {"Grand Total", "105"}}},
      {"outline",
       [](PivotTable& p) { p.layout = PivotLayout::Outline; },
       {{"Region", "City", "Sum of Sales"},
        {"East", "", "35"},
        {"", "Boston", "15"},
        {"", "NYC", "20"},
        {"West", "", "70"},
        {"", "LA", "30"},
        {"", "SF", "40"},
        {"Grand Total", "", "105"}}},
      {"tabular",
       [](PivotTable& p) {
         p.layout = PivotLayout::Tabular;
         p.subtotals_top = false;
       },
       {{"Region", "City", "Sum of Sales"},
        {"East", "Boston", "15"},
        {"", "NYC", "20"},
        {"East Total", "", "35"},
        {"West", "LA", "30"},
        {"", "SF", "40"},
        {"West Total", "", "70"},
        {"Grand Total", "", "105"}}},
      {"no subtotals, collapsed West",
       [](PivotTable& p) {
         // With subtotals off, East shows no number on its own line. West does, because its cities
         // are hidden and the line is then the only place for its 70. The collapsed item is found
         // in spite of its letter case.
         p.subtotals = false;
         p.rows[0].collapsed_items = {"west"};
       },
       {{"Row Labels", "Sum of Sales"},
        {"East"},
        {"Boston", "15"},
        {"NYC", "20"},
        {"West", "70"},
        {"Grand Total", "105"}}},
      {"values on rows",
       [](PivotTable& p) {
         // Takes City away so that Region is the only row field. Each region then has a line
         // without a number followed by one for each value, and the grand total becomes one line
         // for each value too.
         p.rows.pop_back();
         p.values.push_back(value("Units", PivotFunc::Count, "Count of Units"));
         p.values_on_rows = true;
       },
       {{"Row Labels", "Total"},
        {"East"},
        {"Sum of Sales", "35"},
        {"Count of Units", "3"},
        {"West"},
        {"Sum of Sales", "70"},
        {"Count of Units", "2"},
        {"Total Sum of Sales", "105"},
        {"Total Count of Units", "5"}}},
  };
  for (const auto& c : cases) {
    PivotTable pt = base();
    pt.rows = {field("Region"), field("City")};
    pt.values = {value("Sales", PivotFunc::Sum, "Sum of Sales")};
    c.set(pt);
    EXPECT_EQ(shown(wb, computed(wb, pt)), c.grid) << c.what;
  }
}

TEST_F(Layout, ColumnFieldsValuesOnlyPlaceholderAndFilters) {
  PivotTable pt = base();
  pt.rows = {field("Region")};
  pt.columns = {field("Year")};
  pt.values = {value("Sales", PivotFunc::Sum, "Sum of Sales"),
               value("Units", PivotFunc::Count, "Count of Units")};
  auto out = computed(wb, pt);
  EXPECT_EQ(
      shown(wb, out),
      (Rows{{"", "Column Labels"},
            {"", "2023", "", "2024", "", "Total Sum of Sales", "Total Count of Units"},
            {"Row Labels", "Sum of Sales", "Count of Units", "Sum of Sales", "Count of Units"},
            {"East", "10", "1", "25", "2", "35", "3"},
            {"West", "30", "1", "40", "1", "70", "2"},
            {"Grand Total", "40", "2", "65", "3", "105", "5"}}));
  // Two years times two values. The grand total columns are not series.
  ASSERT_EQ(out.series.size(), 4u);
  EXPECT_EQ(out.series[0].name, "2023 - Sum of Sales");
  // Indexes into the grid: three header lines come first, then East and West. The grand total line
  // is not a data row, which keeps it out of charts.
  EXPECT_EQ(out.data_rows, (std::vector<std::size_t>{3, 4}));

  // With no row or column fields the report is one line of totals under the value names, without a
  // column of labels.
  PivotTable only = base();
  only.values = {value("Sales", PivotFunc::Sum, "Sum of Sales"),
                 value("Units", PivotFunc::Max, "Max of Units")};
  EXPECT_EQ(shown(wb, computed(wb, only)), (Rows{{"Sum of Sales", "Max of Units"}, {"105", "5"}}));

  EXPECT_EQ(shown(wb, computed(wb, base())), (Rows{{"PivotTable1 \u2014 choose fields"}}));

  PivotTable filtered = base();
  filtered.rows = {field("City")};
  filtered.values = {value("Sales", PivotFunc::Sum, "Sum of Sales")};
  filtered.filters = {PivotFilter{"Region", std::vector<std::string>{"EAST"}}};
  out = computed(wb, filtered);
  // One line for the filter and an empty one that separates it from the report.
  EXPECT_EQ(out.filter_rows, 2u);
  EXPECT_EQ(shown(wb, out), (Rows{{"Region", "EAST"},
                                  {},
                                  {"Row Labels", "Sum of Sales"},
                                  {"Boston", "15"},
                                  {"NYC", "20"},
                                  {"Grand Total", "35"}}));
  // Two selected items are shown as a group, even though here they are all the regions there are.
  filtered.filters[0].selected = std::vector<std::string>{"East", "West"};
  EXPECT_EQ(shown(wb, computed(wb, filtered))[0],
            (std::vector<std::string>{"Region", "(Multiple Items)"}));
  // An empty selection is not the same as none: it lets no row through, whereas a filter without a
  // selection keeps every row.
  filtered.filters[0].selected = std::vector<std::string>{};
  out = computed(wb, filtered);
  EXPECT_TRUE(out.data_rows.empty());
  // A field the source no longer has drops out without an error.
  filtered.rows.push_back(field("Gone"));
  filtered.filters.clear();
  // Six lines are the header, the four cities and the grand total, the same report as without the
  // vanished field.
  EXPECT_EQ(shown(wb, computed(wb, filtered)).size(), 6u);
}

TEST_F(Layout, ShowAsModes) {
  Workbook w;
  // Item "a" occurs in every region and "b" and "c" only in East, where they tie at 7. Zero has a
  // sum of 0, for the division by a row total of nothing.
  fill(w, 0,
       {{"Region", "Item", "V"},
        {"East", "a", "5"},
        {"East", "b", "7"},
        {"East", "c", "7"},
        {"North", "a", "1"},
        {"West", "a", "2"},
        {"Zero", "a", "0"}});
  PivotTable pt;
  pt.source = "A1:C7";
  pt.rows = {field("Region"), field("Item")};
  pt.subtotals = false;
  // Gives the second cell of each line, or "" where the line has only its label. With subtotals
  // off, that is the case for each region's own line.
  auto column = [&](PivotShowAs show) {
    pt.values = {value("V", PivotFunc::Sum, "V", show)};
    std::vector<std::string> out;
    for (const auto& r : shown(w, computed(w, pt))) out.push_back(r.size() > 1 ? r[1] : "");
    return out;
  };
  // Ranks run within the region, from the largest down: b and c tie for 1 in East, and a comes
  // after both of them as 3. The grand total has no rank.
  EXPECT_EQ(column(PivotShowAs::Rank),
            (std::vector<std::string>{"V", "", "3", "1", "1", "", "1", "", "1", "", "1", ""}));
  // The total runs along each item across the regions and not down the lines: "a" goes 5, 5 + 1 =
  // 6, 6 + 2 = 8, 8 + 0 = 8, while b and c stand at 7 each. The grand total remains the plain 22.
  EXPECT_EQ(column(PivotShowAs::RunningTotal),
            (std::vector<std::string>{"V", "", "5", "7", "7", "", "6", "", "8", "", "8", "22"}));
  pt.rows.pop_back();
  pt.columns = {field("Item")};
  pt.values = {value("V", PivotFunc::Sum, "V", PivotShowAs::PercentOfRowTotal)};
  const auto rows = shown(w, computed(w, pt));
  // The first two lines are captions, so East is at index 2. Its row total is 19: 5 / 19 is 26.32%
  // and 7 / 19 is 36.84%.
  EXPECT_EQ(rows[2], (std::vector<std::string>{"East", "26.32%", "36.84%", "36.84%", "100.00%"}));
  // A combination with no source rows stays blank, as for b and c here; only a, which has a value
  // of 0, is divided by the row total of 0 and shows the error.
  EXPECT_EQ(rows[5], (std::vector<std::string>{"Zero", "#DIV/0!", "", "", "#DIV/0!"}));
}

TEST_F(Layout, LimitsOfFieldsColumnsAndCells) {
  PivotTable pt = base();
  // The same field may be used again and again: the limit is on the number of uses, and exactly 32
  // are still accepted.
  for (int i = 0; i < 32; ++i) pt.rows.push_back(field("Region"));
  EXPECT_EQ(compute_error(wb, pt), "(computed)");
  pt.rows.push_back(field("City"));
  EXPECT_EQ(compute_error(wb, pt), "A PivotTable can have at most 32 row and column fields.");

  Workbook big;
  auto* sh = big.sheet_mut(0);
  sh->set_cell(0, 0, Cell(Value::text("K")));
  sh->set_cell(0, 1, Cell(Value::text("V")));
  for (std::uint32_t r = 1; r <= 20000; ++r) {
    sh->set_cell(r, 0, Cell(Value::number(r)));
    sh->set_cell(r, 1, Cell(Value::number(1)));
  }
  PivotTable cols;
  cols.source = "A1:B20001";
  cols.columns = {field("K")};
  // 20,000 different keys set side by side need more columns than the 16,384 a sheet has.
  EXPECT_EQ(compute_error(big, cols), "The PivotTable report will not fit on the sheet.");
  // 20,001 report cells of 256 value fields each: over five million accumulators.
  PivotTable wide;
  wide.source = "A1:B20001";
  wide.rows = {field("K")};
  for (int i = 0; i < 256; ++i)
    wide.values.push_back(value("V", PivotFunc::Sum, "S" + std::to_string(i)));
  EXPECT_EQ(compute_error(big, wide), "The PivotTable report is too large.");
  wide.values.resize(100);
  EXPECT_EQ(compute_error(big, wide), "The PivotTable report is too large.")
      << "20,001 lines of 100 columns pass the grid's two million cells";
  wide.values.resize(50);
  // 20,001 lines of 50 values are about one million cells, within both the bound on cells and the
  // one on accumulators.
  EXPECT_EQ(compute_error(big, wide), "(computed)");
}

// ---------------------------------------------------------------------------------------
// Refresh

struct Refresh : Layout {
  // Returns a reference into the sheet's vector of pivots, so it is good only until the next pivot
  // is added. Pivots are numbered in the order of these calls, and run() takes that number.
  PivotTable& add(CellRef anchor) {
    PivotTable pt = base();
    // Relies on the first sheet of a new workbook being called Sheet1, as the fixture never names
    // it.
    pt.source = "Sheet1!A1:E6";
    pt.anchor = anchor;
    pt.rows = {field("Region")};
    pt.values = {value("Sales", PivotFunc::Sum, "Sum of Sales")};
    wb.sheet_mut(0)->pivots.push_back(pt);
    return wb.sheet_mut(0)->pivots.back();
  }
  // Refreshes the pivot on the sheet and gives either the range it now covers or the refusal's
  // text. A successful call changes the workbook, so the order of the calls in a test matters.
  std::string run(std::size_t index = 0, bool replace = false) {
    auto r = pv::refresh(wb, 0, index, replace);
    if (auto* e = std::get_if<std::string>(&r)) return *e;
    return std::get<RangeRef>(r).a1();
  }
  std::string text(std::string_view a1) {
    auto c = *CellRef::parse(a1);
    return cellwright_engine::display::cell_text(wb, *wb.sheet(0), c.row, c.col);
  }
};

TEST_F(Refresh, PlacementClearingAndBlockers) {
  // The anchor is H3 and marks the report proper. The filter's line and the empty one below it go
  // above, so the range that was written starts at H1.
  add(CellRef(2, 7)).filters = {PivotFilter{"Year", std::nullopt}};
  EXPECT_EQ(run(), "H1:I6");
  EXPECT_EQ(text("H1"), "Year");
  EXPECT_EQ(text("I1"), "(All)");
  EXPECT_EQ(text("H3"), "Row Labels");
  EXPECT_EQ(text("H6"), "Grand Total");
  // Row 5 and column 7, counted from zero, are H6, the label of the grand total.
  const auto& style = wb.styles.get(wb.sheet(0)->style_id(5, 7));
  EXPECT_TRUE(style.font.bold);
  EXPECT_EQ(style.borders.top.style, cellwright_model::style::BorderStyle::Thin);

  // A smaller report leaves nothing of the larger one behind.
  wb.sheet_mut(0)->pivots[0].filters.clear();
  EXPECT_EQ(run(), "H3:I6");
  EXPECT_EQ(text("H1"), "");
  // The old filter cell must be gone altogether, not merely left behind without a value.
  EXPECT_EQ(wb.sheet(0)->cells.get(0, 7), nullptr);

  // Data just below the report blocks a larger report until replace is given.
  wb.sheet_mut(0)->pivots[0].rows.push_back(field("City"));
  // I8 is outside the present report, H3:I6, but inside the next one: with the cities it has eight
  // lines and reaches row 10.
  wb.sheet_mut(0)->set_cell(7, 8, Cell(Value::text("mine")));
  EXPECT_EQ(run(),
            "There's already data in Sheet1!I8. Do you want to replace it? (Run again with "
            "replace: true to overwrite.)");
  EXPECT_EQ(run(0, true), "H3:I10");

  // I9 lies inside H3:I10, the area that the first report now fills.
  add(CellRef(8, 8));
  EXPECT_EQ(run(1), "A PivotTable report cannot overlap another PivotTable report.");
  // The last column of the sheet. The report is two columns wide, so its values would fall off the
  // edge.
  wb.sheet_mut(0)->pivots[1].anchor = CellRef(0, 16383);
  EXPECT_EQ(run(1),
            "The PivotTable report will not fit on the sheet. Choose a different location.");
  // B3 is in the middle of the source range A1:E6.
  wb.sheet_mut(0)->pivots[1].anchor = CellRef(2, 1);
  EXPECT_EQ(run(1),
            "The PivotTable report can't overlap its source data. Choose a different location.");
}

TEST_F(Refresh, ColumnWidthsGrowButNeverShrinkOrUnhide) {
  auto& cols = wb.sheet_mut(0)->cols;
  cols[7].size = 300;
  cols[7].custom = true;
  cols[8].hidden = true;
  add(CellRef(2, 7));
  EXPECT_EQ(run(), "H3:I6");
  EXPECT_EQ(wb.sheet(0)->cols.at(7).size, std::optional<float>(300));
  EXPECT_TRUE(wb.sheet(0)->cols.at(8).hidden);
  EXPECT_FALSE(wb.sheet(0)->cols.at(8).size.has_value());
}

TEST_F(Refresh, AFieldFilteredByHiddenItemsInAFileShowsItemsNewToTheSource) {
  // The file's cache held East, West and North and hid West; North has left the source since.
  auto& pt = add(CellRef(2, 7));
  pt.filters = {PivotFilter{"Region", std::vector<std::string>{"East", "North"}}};
  auto kept = std::make_shared<cellwright_model::features::PivotKept>();
  // Lists the items the file knew and, of those, the ones it showed. This is what tells an item
  // hidden on purpose from a new one: West is known but not shown, while South isn't known at all.
  kept->known_items = {{"Region", {"East", "West", "North"}, {"East", "North"}}};
  pt.kept = cellwright_model::features::PivotKeptRef(kept);
  // The same table and the same selection without the kept data, to compare with. It is copied
  // before the push_back below, which may move the pivots and leave pt dangling.
  PivotTable made_here = pt;
  made_here.kept.reset();
  made_here.anchor = CellRef(2, 10);
  wb.sheet_mut(0)->pivots.push_back(made_here);
  // Turns the last source row, A6, from East into South. East still has two other rows.
  wb.sheet_mut(0)->set_cell(5, 0, Cell(Value::text("South")));

  // The row labels of the report at `col`, from below its caption to above the grand total.
  const auto labels = [&](std::uint32_t col) {
    std::vector<std::string> out;
    // Starts on sheet row 4, just under the caption, and gives up after row 12 if no grand total
    // turns up.
    for (std::uint32_t r = 3; r < 12; ++r) {
      const std::string t = cellwright_engine::display::cell_text(wb, *wb.sheet(0), r, col);
      if (t == "Grand Total") break;
      out.push_back(t);
    }
    return out;
  };
  struct Case {
    const char* item;
    bool shown;
  };
  const Case cases[] = {
      {"East", true},    // shown in the file and still in the source
      {"West", false},   // hidden in the file
      {"North", false},  // gone from the source
      {"South", true},   // new to the source
  };
  // The caption, East, South and the grand total. Region is on rows as well, so its filter takes
  // no lines above the report and the range starts at the anchor.
  ASSERT_EQ(run(0), "H3:I6");
  ASSERT_EQ(run(1, true), "K3:L5");
  const auto read_kept = labels(7);
  const auto made = labels(10);
  for (const Case& c : cases) {
    const bool in_kept = std::find(read_kept.begin(), read_kept.end(), c.item) != read_kept.end();
    EXPECT_EQ(in_kept, c.shown) << c.item;
  }
  // A selection made here lists the items it shows, so it never takes in a new one.
  EXPECT_EQ(made, std::vector<std::string>{"East"});

  // Once seen, South is an item the user may hide; an item new after that still shows.
  wb.sheet_mut(0)->pivots[0].filters[0].selected = std::vector<std::string>{"East"};
  // The refresh before this one has made South a known item, so leaving it out of the selection
  // now hides it.
  ASSERT_EQ(run(0, true), "H3:I5");
  EXPECT_EQ(labels(7), std::vector<std::string>{"East"});
  // Overwrites West's row for SF, A5, with a region that no refresh has seen yet.
  wb.sheet_mut(0)->set_cell(4, 0, Cell(Value::text("Central")));
  ASSERT_EQ(run(0, true), "H3:I6");
  EXPECT_EQ(labels(7), (std::vector<std::string>{"Central", "East"}));
  // Refreshing again without any change must give the same report: Central is a known item by now,
  // but the user has never hidden it, so it has to stay.
  ASSERT_EQ(run(0, true), "H3:I6");
  EXPECT_EQ(labels(7), (std::vector<std::string>{"Central", "East"}));
}

TEST(PivotLook, PaletteFromTheStyleName) {
  using cellwright_model::style::Color;
  // The expected themes repeat every seven numbers: Light1 and Light15 use theme 1, Medium9 and
  // Light16 theme 4, and Medium3 theme 5. The "PivotStyle" prefix may be missing, and a name that
  // isn't recognised gets the look of PivotStyleLight16.
  struct Case {
    const char* name;
    pv::Look look;
  } cases[] = {
      {"PivotStyleLight16",
       {Color::theme(4, 800), Color(), Color::theme(4, 400), Color::theme(4, 800)}},
      {"PivotStyleMedium9",
       {Color::theme(4), Color::theme(0), Color::theme(4), Color::theme(4, 800)}},
      {"PivotStyleDark1",
       {Color::theme(1), Color::theme(0), Color::theme(1), Color::theme(1, 600)}},
      {"PivotStyleLight15",
       {Color::theme(1, 800), Color(), Color::theme(1, 400), Color::theme(1, 800)}},
      {"PivotStyleLight1",
       {Color::theme(1, 800), Color(), Color::theme(1, 400), Color::theme(1, 800)}},
      {"Medium3", {Color::theme(5), Color::theme(0), Color::theme(5), Color::theme(5, 800)}},
      {"Fancy", {Color::theme(4, 800), Color(), Color::theme(4, 400), Color::theme(4, 800)}},
  };
  for (const auto& c : cases) EXPECT_EQ(pv::look(c.name), c.look) << c.name;
}

// ---------------------------------------------------------------------------------------
// Reference texts and chart links

TEST(PivotRefs, QuotingRangesRowRunsAndLinks) {
  // A name needs quotes when it has a space or an apostrophe, which is doubled inside them, or
  // when a formula could take it for a number, a cell or a truth value.
  struct Q {
    const char* name;
    const char* quoted;
  } quotes[] = {{"Sheet1", "Sheet1"}, {"My Sheet", "'My Sheet'"},
                {"2024", "'2024'"},   {"It's", "'It''s'"},
                {"A1", "'A1'"},       {"TRUE", "'TRUE'"}};
  for (const auto& q : quotes) EXPECT_EQ(pv::quote_sheet(q.name), q.quoted);
  EXPECT_EQ(pv::range_text("My Data", *RangeRef::parse("A1:C10")), "'My Data'!$A$1:$C$10");
  EXPECT_EQ(pv::range_text("S", *RangeRef::parse("B2")), "S!$B$2:$B$2");

  // The rows are offsets from the report's top, so offset 3 is sheet row 4. Neighbours merge into
  // one run, 3 to 8 giving B4:B9, and several runs are joined by commas inside brackets.
  EXPECT_EQ(pv::rows_ref("Sheet1", 0, 0, 1, {3, 4, 5, 6, 7, 8, 10}),
            std::optional<std::string>("(Sheet1!$B$4:$B$9,Sheet1!$B$11)"));
  // A run of one row is written as a single cell, whereas range_text above spells out both ends
  // even for one cell.
  EXPECT_EQ(pv::rows_ref("Sheet1", 0, 0, 1, {8}), std::optional<std::string>("Sheet1!$B$9"));
  EXPECT_EQ(pv::rows_ref("Sheet1", 0, 0, 1, {}), std::nullopt);
  // The sum doesn't fit in 32 bits. If it wrapped round, it would come out as 84 and name a row
  // that has nothing to do with the report.
  EXPECT_EQ(pv::rows_ref("Sheet1", 0xFFFFFFF0u, 0, 1, {100}), std::nullopt);

  // A book name in brackets is dropped, and an opening bracket that is never closed loses just the
  // bracket. Blanks around both parts are trimmed, and a link without a sheet or without a pivot
  // name is none.
  struct L {
    const char* text;
    std::optional<std::pair<std::string, std::string>> link;
  } links[] = {
      {"[Book1]Data!Sales", std::make_pair("Data", "Sales")},
      {"'My ''Data'''!PT", std::make_pair("My 'Data'", "PT")},
      {"  Data ! PT ", std::make_pair("Data", "PT")},
      {"[Book1Data!X", std::make_pair("Book1Data", "X")},
      {"Data!", std::nullopt},
      {"!PT", std::nullopt},
      {"NoBang", std::nullopt},
  };
  for (const auto& l : links) EXPECT_EQ(pv::parse_chart_link(l.text), l.link) << l.text;
  EXPECT_EQ(pv::chart_link("My Data", "PT"), "'My Data'!PT");
  // Links are compared without regard to letter case, so one typed by hand still finds its pivot.
  EXPECT_TRUE(pv::links_to("'my data'!pt", "My Data", "PT"));
}

TEST(PivotChartSeries, LongReferencesStopAtTheLastRunThatFits) {
  pv::Output out;
  out.row_labels = true;
  out.label_col = 0;
  // Columns B and AB: the second one's references are a letter longer in every run, so it is the
  // first to reach the limit on length.
  out.series = {{1, "A"}, {27, "B"}};
  // Taking every other row keeps neighbours from merging. A run in column AB takes about sixteen
  // characters, so only around 500 of the 2,000 fit.
  for (std::size_t r = 0; r < 4000; r += 2) out.data_rows.push_back(r);  // 2000 runs of one row
  const auto series = pv::chart_series("Sheet1", 0, 0, out);
  ASSERT_EQ(series.size(), 2u);
  EXPECT_LE(series[1].values.size(), 8192u);
  // The lower bound shows that the text was cut at the last run that fits and not much too early.
  EXPECT_GT(series[1].values.size(), 8000u);
  // Counts the commas, one fewer than the runs; that is enough for comparing two references.
  auto runs = [](const std::string& s) { return std::count(s.begin(), s.end(), ','); };
  // The shorter references of column B could hold more runs, but all series and the categories
  // must stop at the same one, or values would no longer line up with their labels.
  EXPECT_EQ(runs(series[0].values), runs(series[1].values));
  EXPECT_EQ(runs(*series[0].categories), runs(series[1].values));
  // The series name is a text in quotes, as a formula writes it, and not a cell reference.
  EXPECT_EQ(series[0].name, std::optional<std::string>("\"A\""));
}

}  // namespace pivot_engine_test
