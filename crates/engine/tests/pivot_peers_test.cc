// The pivot engine against LibreOffice's DataPilot: generated sources with text, blanks,
// errors and dates; one or two row fields, a column field, date groups by years, quarters and
// months, and each of the eleven summary functions. Every item, subtotal and grand total that
// LibreOffice reports must equal ours to 1e-9 relative. Skipped without LibreOffice and its
// Python bridge.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "cellwright_engine/pivot.h"
#include "engine_fixture.h"
#include "plv_base/ascii.h"

namespace pivot_peers_test {

namespace pv = cellwright_engine::pivot;
using cellwright_core::value::CellError;
using cellwright_core::value::Value;
using cellwright_model::cell::Cell;
using cellwright_model::features::PivotDateGroup;
using cellwright_model::features::PivotField;
using cellwright_model::features::PivotFilter;
using cellwright_model::features::PivotFunc;
using cellwright_model::features::PivotShowAs;
using cellwright_model::features::PivotTable;
using cellwright_model::features::PivotValue;
using cellwright_model::workbook::Workbook;
using engine_fixture::Json;
using engine_fixture::run;

// The `2>&1` sends the message of a failed import into the captured output, so empty output means
// that the `uno` module loaded.
bool have_peer() {
  return std::filesystem::exists("/usr/bin/soffice") &&
         run("/usr/bin/python3 -c 'import uno' 2>&1").empty();
}

// One pivot layout, given to both engines. `func` and `lo_func` must name the same function, since
// nothing checks that they correspond.
struct Case {
  std::vector<std::string> rows, columns;
  std::string data;
  PivotFunc func;
  const char* lo_func;
  // The field named here must also stand in `rows` or `columns` to have an effect on our side,
  // where it is matched by name against the filtered fields.
  std::optional<std::pair<std::string, PivotDateGroup>> group;
};

// Region (texts and blanks), Product (texts and an error), Date, Sales (numbers, a text and
// blanks), Units (numbers).
void source(Workbook& wb, Json& rows) {
  // Each value goes both to the sheet and to `rows`, the copy LibreOffice gets. The two must stay
  // in step cell by cell, or the engines would summarise different data.
  auto* sh = wb.sheet_mut(0);
  const char* head[] = {"Region", "Product", "Date", "Sales", "Units"};
  Json header = Json::array();
  for (std::uint32_t c = 0; c < 5; ++c) {
    sh->set_cell(0, c, Cell(Value::text(head[c])));
    header.push_back(head[c]);
  }
  rows.push_back(header);
  cellwright_model::style::Style date_style;
  date_style.num_fmt = cellwright_model::style::NumFmtCode("yyyy-mm-dd");
  // The style is interned once and its id is shared by all the date cells, which hold plain serial
  // numbers.
  const auto date_id = wb.styles.intern(date_style);
  const char* regions[] = {"East", "West", "North", "South", ""};
  const char* products[] = {"Pen", "Ink", "Pad", "Clip"};
  // A fixed seed gives the same table on every run. It must not be zero: the xorshift steps below
  // would then yield zero for ever. Each column takes its own bits of `x` by a different shift.
  std::uint64_t x = 88172645463325252ull;
  // With the header this fills rows 1 to 241 of the sheet, the range that `ours` names as its
  // source. A change in the row count must be made there too.
  for (std::uint32_t r = 1; r <= 240; ++r) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    Json row = Json::array();
    const char* region = regions[x % 5];
    // About a fifth of the rows draw the empty name. They set no cell at all, so the sheet has a
    // true blank rather than an empty text, and the JSON has a null.
    if (*region) {
      sh->set_cell(r, 0, Cell(Value::text(region)));
      row.push_back(region);
    } else {
      row.push_back(nullptr);
    }
    // This holds for rows 97 and 194, so the error item has two records to summarise.
    if (r % 97 == 0) {
      sh->set_cell(r, 1, Cell(Value::error(CellError::NA)));
      row.push_back(Json{{"error", "#N/A"}});
    } else {
      const char* p = products[(x >> 8) % 4];
      sh->set_cell(r, 1, Cell(Value::text(p)));
      row.push_back(p);
    }
    const double date = 44562 + static_cast<double>((x >> 16) % 1095);  // 2022 to 2024
    sh->set_cell(r, 2, Cell(Value::number(date), {}, date_id));
    row.push_back(Json{{"date", date}});
    // Rows 41, 82, 123, 164 and 205 stay blank, and rows 53, 106, 159 and 212 get a text. The
    // texts make Count differ from CountNumbers, and the numeric functions have to pass over them.
    if (r % 41 == 0) {
      row.push_back(nullptr);
    } else if (r % 53 == 0) {
      sh->set_cell(r, 3, Cell(Value::text("n/a")));
      row.push_back("n/a");
    } else {
      // Sales run from -200 to 799.99, so sums, minima and products meet both signs.
      const double sales = static_cast<double>((x >> 24) % 100000) / 100.0 - 200;
      sh->set_cell(r, 3, Cell(Value::number(sales)));
      row.push_back(sales);
    }
    const double units = static_cast<double>((x >> 40) % 50 + 1);
    sh->set_cell(r, 4, Cell(Value::number(units)));
    row.push_back(units);
    rows.push_back(row);
  }
}

// Our value of one cell: the items that select it become item filters of axis fields (so a
// date field keeps its grouping), and the report's grand total is that cell.
std::optional<Value> ours(const Workbook& wb, const Case& c,
                          const std::map<std::string, std::string>& filters) {
  PivotTable pt;
  pt.source = "Sheet1!A1:E241";
  // Fields come in the map's alphabetical order, not in the case's order. That does not matter,
  // because only the grand total is read and it depends on the filters alone.
  for (const auto& [field, label] : filters) {
    PivotField f;
    f.source_col = field;
    // Without the grouping, the field's items would be single days and a label such as "2022"
    // would select none of them.
    if (c.group && c.group->first == field) f.date_group = c.group->second;
    pt.rows.push_back(f);
    pt.filters.push_back(PivotFilter{field, std::vector<std::string>{label}});
  }
  pt.values = {PivotValue{c.data, c.func, "v", PivotShowAs::Normal, std::nullopt}};
  auto out = pv::compute(wb, pt, 0);
  // The failure is recorded without stopping the test, as a function that returns a value cannot
  // use ASSERT. The caller then sees the same nullopt as for a cell without data.
  if (auto* e = std::get_if<std::string>(&out)) {
    ADD_FAILURE() << *e;
    return std::nullopt;
  }
  const auto& grid = std::get<pv::Output>(out).grid;
  // The last row is the grand total. Its value follows one label column, even with two row fields,
  // and stands in column 0 when there are no row fields.
  const auto& last = grid.rows.back();
  const Value& v = last[filters.empty() ? 0 : 1].value;
  if (v.is_empty()) return std::nullopt;
  return v;
}

// LibreOffice's item names as ours: a blank is "(blank)", a quarter "Qtr" and its number.
std::string our_label(const std::string& field, const std::string& lo, const Case& c) {
  if (lo.empty()) return "(blank)";
  // "Q3" becomes "Qtr3", but only in the field grouped by quarters, so that an ordinary item of
  // that form keeps its name.
  if (c.group && c.group->first == field && c.group->second == PivotDateGroup::Quarters &&
      lo.size() == 2 && lo[0] == 'Q')
    return "Qtr" + lo.substr(1);
  return lo;
}

TEST(PivotPeers, DataPilotAgreesOnEveryItemSubtotalAndTotal) {
  if (!have_peer()) GTEST_SKIP() << "LibreOffice or its Python bridge is not installed";
  // The process id keeps test processes that run at the same time out of each other's files.
  const auto dir =
      std::filesystem::temp_directory_path() / ("cw_pivot_peer_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Workbook wb;
  Json rows = Json::array();
  source(wb, rows);

  std::vector<Case> cases;
  const std::pair<PivotFunc, const char*> funcs[] = {{PivotFunc::Sum, "SUM"},
                                                     {PivotFunc::Count, "COUNT"},
                                                     {PivotFunc::Average, "AVERAGE"},
                                                     {PivotFunc::Max, "MAX"},
                                                     {PivotFunc::Min, "MIN"},
                                                     {PivotFunc::Product, "PRODUCT"},
                                                     {PivotFunc::CountNumbers, "COUNTNUMS"},
                                                     {PivotFunc::StdDev, "STDEV"},
                                                     {PivotFunc::StdDevP, "STDEVP"},
                                                     {PivotFunc::Var, "VAR"},
                                                     {PivotFunc::VarP, "VARP"}};
  // Eleven cases differ only in the function, over the one column that mixes numbers, texts and
  // blanks. The five after them vary the layout: two nested row fields in both orders, then each
  // date grouping.
  for (const auto& [f, lo] : funcs) cases.push_back({{"Region"}, {"Product"}, "Sales", f, lo, {}});
  cases.push_back({{"Region", "Product"}, {}, "Units", PivotFunc::Sum, "SUM", {}});
  cases.push_back({{"Product", "Region"}, {}, "Sales", PivotFunc::Average, "AVERAGE", {}});
  cases.push_back({{"Date"},
                   {"Region"},
                   "Units",
                   PivotFunc::Sum,
                   "SUM",
                   std::make_pair(std::string("Date"), PivotDateGroup::Years)});
  cases.push_back({{"Region"},
                   {"Date"},
                   "Sales",
                   PivotFunc::Count,
                   "COUNT",
                   std::make_pair(std::string("Date"), PivotDateGroup::Quarters)});
  cases.push_back({{"Date"},
                   {},
                   "Units",
                   PivotFunc::Max,
                   "MAX",
                   std::make_pair(std::string("Date"), PivotDateGroup::Months)});

  Json spec{{"rows", rows}, {"cases", Json::array()}};
  // Indexed by the numeric value of `PivotDateGroup`, so the order here must follow the enum's.
  const char* kBy[] = {"", "YEARS", "QUARTERS", "MONTHS", "DAYS"};
  for (const auto& c : cases) {
    Json g = c.group
                 ? Json{{"field", c.group->first}, {"by", kBy[static_cast<int>(c.group->second)]}}
                 : Json();
    spec["cases"].push_back(Json{{"rows", c.rows},
                                 {"columns", c.columns},
                                 {"data", c.data},
                                 {"func", c.lo_func},
                                 {"group", g}});
  }
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the script opens it.
  std::ofstream(dir / "spec.json") << spec.dump();
  const std::string script = std::string(plv_test_data_dir) + "/../datapilot_peer.py";
  const std::string out = run("/usr/bin/python3 " + script + " " + (dir / "spec.json").string() +
                              " " + (dir / "out.json").string() + " " + dir.string() + " 2>&1");
  // The script must print nothing. Its error output is captured too, so a Python traceback appears
  // in the failure message.
  ASSERT_EQ(out, "");
  std::ifstream in(dir / "out.json");
  const Json results = Json::parse(in);
  ASSERT_EQ(results.size(), cases.size());
  std::size_t compared = 0;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    // An empty result would skip the loop below and let the case pass with nothing compared.
    ASSERT_FALSE(results[k].empty()) << c.lo_func;
    // A cell is named by its `filters`, from field to item: two entries for an item within
    // another, one for a subtotal, none for the grand total. Each cell costs a whole pivot
    // computation of ours.
    for (const auto& cell : results[k]) {
      std::map<std::string, std::string> filters;
      for (auto it = cell["filters"].begin(); it != cell["filters"].end(); ++it)
        filters[it.key()] = our_label(it.key(), it.value().get<std::string>(), c);
      const auto mine = ours(wb, c, filters);
      const std::string where =
          std::string(c.lo_func) + " of " + c.data + " at " + cell["filters"].dump();
      // An overflowing product is an error to both (LibreOffice then reports no data).
      if (cell["error"].get<bool>()) {
        EXPECT_TRUE(mine && mine->is_error()) << where;
        continue;
      }
      if (!cell["data"].get<bool>()) {
        // The streamed text is evaluated only when the check fails, which is when `mine` holds a
        // value to display.
        EXPECT_FALSE(mine.has_value()) << where << ": " << mine->display();
        continue;
      }
      ASSERT_TRUE(mine.has_value()) << where;
      ASSERT_TRUE(mine->is_number()) << where << ": " << mine->display();
      const double theirs = cell["value"].get<double>(), our = mine->as_number();
      // The tolerance is relative from magnitude 1 upwards and absolute below it: 2.5e-4 for
      // 250000, but 1e-9 for 0.5, so results near zero are not held to an impossible precision.
      EXPECT_LE(std::fabs(theirs - our), 1e-9 * std::max(1.0, std::fabs(theirs))) << where;
      ++compared;
    }
  }
  // Cells with an error or without data are not counted, so this fails if too few numbers were
  // really compared.
  EXPECT_GT(compared, 300u);
  // Reached only if no ASSERT ended the test earlier; otherwise the spec and the results stay on
  // disk.
  std::filesystem::remove_all(dir);
}

}  // namespace pivot_peers_test
