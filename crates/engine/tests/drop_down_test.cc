// The drop-down index: after every kind of edit its list equals the column read in full, it
// follows small edits without reading the column again, and reads it again whenever anything
// besides the cells that decides the list changed.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "cellwright_model/workbook.h"
#include "cmd/data/drop_down.h"
#include "engine_fixture.h"

namespace drop_down_test {

using cellwright_core::value::Value;
using cellwright_engine::cmd::data::DropDownIndex;
using cellwright_engine::cmd::data::DropDownList;
using cellwright_engine::cmd::data::filter_values;
using cellwright_model::workbook::Workbook;
using engine_fixture::ok;
using How = DropDownIndex::How;
using Entries = std::vector<std::pair<std::string, bool>>;

struct Index : engine_fixture::Book {
  DropDownIndex index;
  std::shared_ptr<const DropDownList> shown;

  // The index's list of column A of the first sheet, checked against the full read, and how
  // it was come by.
  How list() {
    const Entries full = filter_values(*doc().workbook, 0, 0);
    const Entries before = shown ? shown->entries() : Entries{};
    const auto previous = shown;
    shown = index.list(doc().workbook, 0, 0);
    EXPECT_EQ(shown->entries(), full);
    EXPECT_EQ(shown->size(), full.size());
    for (std::size_t i = 0; i < full.size(); ++i) {
      EXPECT_EQ(shown->text(i), full[i].first) << i;
      EXPECT_EQ(shown->checked(i), full[i].second) << i;
    }
    // A list handed out earlier is never changed under its holder.
    if (previous) {
      EXPECT_EQ(previous->entries(), before);
    }
    return index.last();
  }
};

// A table of edits on a mixed column A1:A14 (a header, then numbers under formats that show
// alike, texts differing in case, Booleans, errors, a formula over a cell outside the range
// and a blank), each checked against the full read and for the way the list was come by.
TEST_F(Index, FollowsEachEditOrReadsAgain) {
  const char* inputs[] = {"Head", "1", "1", "1.4", "apple", "Apple", "TRUE", "=1/0",
                          "=B1*2", "", "zebra", "-3", "2", "FALSE"};
  for (std::size_t i = 0; i < std::size(inputs); ++i)
    if (*inputs[i]) set("A" + std::to_string(i + 1), inputs[i]);
  set("B1", "5");
  // A3 and A4 show "1" under the whole-number format: A3 folds with A2, A4 keeps its own place.
  ok(s, "home.numberFormat", R"({"range":"A3:A4","code":"0"})");
  ok(s, "data.filter", R"({"range":"A1:A14"})");
  ok(s, "home.insertSheet", R"({"name":"Other"})");
  ok(s, "sheet.activate", R"({"sheet":0})");
  EXPECT_EQ(list(), How::Read);
  EXPECT_EQ(list(), How::Kept);

  struct Step {
    const char* what;
    const char* command;
    const char* params;
    How how;
  };
  const Step steps[] = {
      {"the blank filled with a text between two", "cell.set", R"({"cell":"A10","input":"banana"})",
       How::Updated},
      {"a blank again", "cell.set", R"({"cell":"A10","input":""})", How::Updated},
      {"a value whose entry folds with another's goes", "cell.set", R"({"cell":"A2","input":""})",
       How::Updated},
      {"the last cell of the folded entry goes", "cell.set", R"({"cell":"A3","input":""})",
       How::Updated},
      {"a new smallest entry", "cell.set", R"({"cell":"A2","input":"-100"})", How::Updated},
      {"a new largest entry", "cell.set", R"~({"cell":"A3","input":"=NA()"})~", How::Updated},
      {"an entry the same under another case", "cell.set", R"({"cell":"A5","input":"APPLE"})",
       How::Updated},
      {"a formula's result changes by recalculation", "cell.set", R"({"cell":"B1","input":"7"})",
       How::Updated},
      {"an edit below the range", "cell.set", R"({"cell":"A20","input":"outside"})", How::Updated},
      {"a style that shows the same", "home.numberFormat", R"({"range":"A2","code":"0"})",
       How::Updated},
      {"a style that shows otherwise", "home.numberFormat", R"({"range":"A13","code":"0.00"})",
       How::Updated},
      {"an edit on another sheet", "cell.set", R"({"cell":"Other!A5","input":"apple"})",
       How::Updated},
      {"a criterion", "data.filterBy", R"({"column":"A","values":["apple","2.00"]})", How::Read},
      {"a checked entry under the criterion", "cell.set", R"({"cell":"A11","input":"Apple"})",
       How::Updated},
      {"an unchecked entry under the criterion", "cell.set", R"({"cell":"A12","input":"kiwi"})",
       How::Updated},
      {"another criterion", "data.filterBy", R"({"column":"A","values":["kiwi"]})", How::Read},
      {"the filter off", "data.filter", "{}", How::Read},
      {"the filter on a longer range", "data.filter", R"({"range":"A1:A15"})", How::Read},
      {"shown formulas", "formulas.showFormulas", "{}", How::Read},
      {"an edit under shown formulas", "cell.set", R"({"cell":"A14","input":"=1+1"})", How::Read},
      {"shown values again", "formulas.showFormulas", "{}", How::Read},
      {"a spill into the column", "cell.set", R"~({"cell":"A14","input":"=SEQUENCE(2)"})~", How::Read},
      {"the spill gone", "cell.set", R"({"cell":"A14","input":"x"})", How::Read},
      {"the column sorted", "data.sortAscending", R"({"column":"A"})", How::Updated},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ok(s, step.command, step.params);
    EXPECT_EQ(list(), step.how);
  }
  ok(s, "edit.undo");
  EXPECT_EQ(list(), How::Updated);
  // A sheet inserted in front: the first sheet is another, with no filter.
  ok(s, "home.insertSheet", R"({"name":"Front","before":0})");
  EXPECT_EQ(list(), How::Read);
  EXPECT_TRUE(shown->entries().empty());
}

// Whatever the cells, the list must be read again when the formats or the date system that
// show the cells no edit touched change; the checks are made on workbooks built by hand.
TEST(DropDownIndexFormats, ReadsAgainWhenFormatsOrTheDateSystemChange) {
  auto wb = std::make_shared<Workbook>();
  auto& sheet = *wb->sheet_mut(0);
  cellwright_model::style::Style dated;
  dated.num_fmt = "yyyy-mm-dd";
  const auto date = wb->styles.intern(dated);
  sheet.set_value(0, 0, Value::text("Head"));
  for (std::uint32_t r = 1; r <= 200; ++r)
    sheet.set_cell(r, 0, cellwright_model::cell::Cell(Value::number(40000 + r % 7), {}, r % 2 ? date : 0));
  sheet.autofilter = cellwright_model::features::AutoFilter{{{0, 0}, {200, 0}}, {}};
  DropDownIndex index;
  const auto check = [&](std::shared_ptr<const Workbook> state, How how) {
    EXPECT_EQ(index.list(state, 0, 0)->entries(), filter_values(*state, 0, 0));
    EXPECT_EQ(index.last(), how);
  };
  std::shared_ptr<const Workbook> state = wb;
  check(state, How::Read);
  {
    auto next = std::make_shared<Workbook>(*state);
    next->date_system = cellwright_core::date::DateSystem::D1904;
    state = next;
  }
  check(state, How::Read);
  {
    // The date style's format changed where it stands in the table.
    auto next = std::make_shared<Workbook>(*state);
    std::vector<cellwright_model::style::Style> styles = next->styles.styles();
    styles[date].num_fmt = "dd/mm/yyyy";
    next->styles = cellwright_model::style::StyleTable::from_list(std::move(styles));
    state = next;
  }
  check(state, How::Read);
  {
    // A style added that no cell of the column holds yet changes nothing listed.
    auto next = std::make_shared<Workbook>(*state);
    cellwright_model::style::Style other;
    other.num_fmt = "0.0";
    const auto id = next->styles.intern(other);
    next->sheet_mut(0)->set_cell(5, 0, cellwright_model::cell::Cell(Value::number(3), {}, id));
    state = next;
  }
  check(state, How::Updated);
  {
    // That style's format changed in turn: the cell the edit brought in shows otherwise.
    auto next = std::make_shared<Workbook>(*state);
    std::vector<cellwright_model::style::Style> styles = next->styles.styles();
    styles.back().num_fmt = "0.00";
    next->styles = cellwright_model::style::StyleTable::from_list(std::move(styles));
    state = next;
  }
  check(state, How::Read);
}

// A column of several thousand mostly distinct values (several blocks), edited at random many
// times: a few cells, a run of cells, values, styles and blanks, inside and outside the range.
// After every step the list equals the full read, and every step but a rewrite of more cells
// than the index follows is followed, not read.
TEST(DropDownIndexRandom, EqualsTheFullReadAfterEveryEdit) {
  std::mt19937 rng(20261230);
  auto wb = std::make_shared<Workbook>();
  cellwright_model::style::StyleId styles[3] = {0, 0, 0};
  {
    cellwright_model::style::Style whole, percent;
    whole.num_fmt = "0";
    percent.num_fmt = "0%";
    styles[1] = wb->styles.intern(whole);
    styles[2] = wb->styles.intern(percent);
  }
  const std::uint32_t last = 6000;
  const auto pick = [&]() -> cellwright_model::cell::Cell {
    const std::uint32_t kind = rng() % 20;
    Value v;
    if (kind < 9) {
      v = Value::number(static_cast<double>(rng() % 4000) / 4.0);
    } else if (kind < 16) {
      std::string t = "Item " + std::to_string(rng() % 3000);
      if (rng() % 3 == 0) t[0] = 'i';
      if (rng() % 5 == 0) t = "\xC3\x89" + t;
      v = Value::text(t);
    } else if (kind < 17) {
      v = Value::boolean(rng() % 2 == 0);
    } else if (kind < 18) {
      v = Value::error(rng() % 2 ? cellwright_core::value::CellError::NA : cellwright_core::value::CellError::Div0);
    } else if (kind < 19) {
      v = Value::number(rng() % 2 ? 0.0 : -0.0);
    }
    return cellwright_model::cell::Cell(v, {}, styles[rng() % 3]);
  };
  {
    auto& sheet = *wb->sheet_mut(0);
    sheet.set_value(0, 0, Value::text("Head"));
    for (std::uint32_t r = 1; r <= last; ++r) sheet.set_cell(r, 0, pick());
    sheet.autofilter = cellwright_model::features::AutoFilter{{{0, 0}, {last - 500, 1}}, {}};
  }
  DropDownIndex index;
  std::shared_ptr<const Workbook> state = wb;
  std::shared_ptr<const DropDownList> held = index.list(state, 0, 0);
  ASSERT_EQ(held->entries(), filter_values(*state, 0, 0));
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(step);
    auto next = std::make_shared<Workbook>(*state);
    auto& sheet = *next->sheet_mut(0);
    const std::uint32_t what = step % 50 == 7 ? 0 : step % 50 == 31 ? 1 : 2 + rng() % 38;
    if (what == 0) {
      // A run of new values in one narrow stretch of the order, inserted into one block until
      // it splits.
      const std::uint32_t from = 1 + rng() % (last - 3000);
      const std::uint32_t n = 1000 + rng() % 1500;
      for (std::uint32_t k = 0; k < n; ++k)
        sheet.set_cell(from + k, 0,
                       cellwright_model::cell::Cell(Value::number(500.0 + step * 1e-2 + k * 1e-6), {}, 0));
    } else if (what == 1) {
      // More than the index follows.
      for (std::uint32_t r = 1; r <= DropDownIndex::kMaxChanges + 500; ++r) sheet.set_cell(r, 0, pick());
    } else {
      for (std::uint32_t k = 1 + rng() % 4; k > 0; --k) {
        const std::uint32_t row = 1 + rng() % last;
        if (rng() % 5 == 0) {
          sheet.remove_cell(row, 0);
        } else if (rng() % 7 == 0) {
          sheet.set_style(row, 0, styles[rng() % 3]);
        } else {
          sheet.set_cell(row, rng() % 9 == 0 ? 1 : 0, pick());
        }
      }
    }
    state = next;
    const Entries before = held->entries();
    const auto previous = held;
    held = index.list(state, 0, 0);
    ASSERT_EQ(held->entries(), filter_values(*state, 0, 0));
    ASSERT_EQ(previous->entries(), before);
    // Nothing but the cells changes here, so every edit but the largest is followed.
    ASSERT_EQ(index.last(), what == 1 ? How::Read : How::Updated);
  }
}

}  // namespace drop_down_test
