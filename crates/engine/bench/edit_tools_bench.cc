// The editing tools at their sizes: the fill engine over 1,000,000 target cells for each kind
// of pattern (and a plain copy), Replace over 1,000,000 text cells without match case, Go To
// Special over a 4,000,000-cell area, and a spelling check of 100,000 words.
#include <benchmark/benchmark.h>

#include <string>

#include "cellwright_engine/session.h"
#include "cmd/spelling/spelling.h"
#include "fill/fill.h"

namespace {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_core::value::Value;
using cellwright_model::cell::Cell;
using cellwright_model::workbook::Workbook;

constexpr std::uint32_t kTarget = 1000000;

// Source values for each pattern kind, in column A rows 1 and 2.
void BM_FillPattern(benchmark::State& state) {
  Workbook wb;
  auto* sheet = wb.sheet_mut(0);
  const auto kind = state.range(0);
  const std::uint32_t width = 4;
  // Each of the four columns gets the same two-cell seed, in rows 1 and 2, so one run measures a
  // single kind of pattern throughout.
  for (std::uint32_t c = 0; c < width; ++c) {
    switch (kind) {
      case 0:  // linear
        sheet->set_cell(0, c, Cell(Value::number(1)));
        sheet->set_cell(1, c, Cell(Value::number(3)));
        break;
      case 1: {  // months
        // The values are plain numbers, as in the linear case; the date format is what marks them
        // as dates. In the 1900 date system, 45322 is 2024-01-31 and 45351 is 2024-02-29, two
        // month ends 29 days apart.
        const auto style = wb.styles.intern([] {
          cellwright_model::style::Style s;
          s.num_fmt = cellwright_model::style::NumFmtCode("yyyy-mm-dd");
          return s;
        }());
        sheet->set_cell(0, c, Cell(Value::number(45322), {}, style));
        sheet->set_cell(1, c, Cell(Value::number(45351), {}, style));
        break;
      }
      case 2:  // list
        sheet->set_cell(0, c, Cell(Value::text("Mon")));
        sheet->set_cell(1, c, Cell(Value::text("Tue")));
        break;
      case 3:  // numbered
        sheet->set_cell(0, c, Cell(Value::text("Item 001")));
        sheet->set_cell(1, c, Cell(Value::text("Item 002")));
        break;
      default:  // no pattern: copied
        sheet->set_cell(0, c, Cell(Value::boolean(true)));
        sheet->set_cell(1, c, Cell(Value::text("x")));
    }
  }
  const RangeRef source(CellRef(0, 0), CellRef(1, width - 1));
  // The target includes the source rows. The last row index is 1000000 / 4 + 1 = 250001, which
  // makes 250,002 rows; less the two source rows, 250,000 rows of four cells remain to fill,
  // exactly kTarget.
  const RangeRef target(CellRef(0, 0), CellRef(kTarget / width + 1, width - 1));
  cellwright_engine::selection::Selection sel;
  for (auto _ : state) {
    // Each pass fills its own copy of the workbook, so it starts from the seed cells alone and not
    // from the last pass's result. The copy is made inside the timed loop and counts towards the
    // time.
    cellwright_engine::cmd::Ctx ctx{Workbook(wb), {}, {}, sel, false, false, {}, {}};
    auto e = cellwright_engine::fill::fill(ctx, 0, source, target,
                                           cellwright_engine::fill::Mode::Series);
    benchmark::DoNotOptimize(e);
    benchmark::DoNotOptimize(ctx.changed.size());
  }
  state.SetItemsProcessed(state.iterations() * kTarget);
}
// The arguments 0 to 4 are the values of kind; 4 has no case of its own and reaches the default.
BENCHMARK(BM_FillPattern)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_ReplaceIgnoringCase(benchmark::State& state) {
  cellwright_engine::Session s;
  s.new_workbook();
  std::string rows = "[";
  // Four texts a row, so kTarget / 4 = 250,000 rows hold kTarget cells.
  for (std::uint32_t r = 0; r < kTarget / 4; ++r) {
    if (r) rows += ",";
    rows += R"(["Alpha beta","Gamma Delta","CAT and dog","no match here"])";
  }
  rows += "]";
  if (!s.execute("range.setValues", R"({"range":"A1","values":)" + rows + "}"))
    state.SkipWithError("set-up failed");
  for (auto _ : state) {
    // Only the third text of a row contains the word, as CAT, so 250,000 cells match. The
    // replacement differs from the search text at most in case, so later passes still find the
    // same cells.
    auto r = s.execute("edit.replace", R"({"what":"cat","with":"cat"})");
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * kTarget);
}
BENCHMARK(BM_ReplaceIgnoringCase)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GoToSpecial(benchmark::State& state) {
  cellwright_engine::Session s;
  s.new_workbook();
  if (!s.execute("cell.set", R"({"cell":"A1","input":"1"})")) state.SkipWithError("set-up failed");
  // With A1 this fills two opposite corners of the area, leaving 3,999,998 of its 4,000,000 cells
  // blank.
  if (!s.execute("cell.set", R"({"cell":"D1000000","input":"x"})"))
    state.SkipWithError("set-up failed");
  for (auto _ : state) {
    // Selecting again makes every pass search the same area, whatever the command before it left
    // selected.
    if (!s.execute("selection.set", R"({"range":"A1:D1000000"})"))
      state.SkipWithError("set-up failed");
    auto r = s.execute("edit.goToSpecial", R"({"kind":"blanks"})");
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * 4000000);
}
BENCHMARK(BM_GoToSpecial)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SpellingCheck(benchmark::State& state) {
  namespace sp = cellwright_engine::cmd::spelling;
  // Read once before the loop, so loading the dictionary is not timed.
  const sp::WordList list = sp::read_word_list({"/usr/share/dict/american-english"});
  cellwright_model::sheet::Sheet sheet("S");
  const char* words[] = {"the",  "quick", "brown", "fox",     "jumps",
                         "over", "lazy",  "dogs",  "running", "parties"};
  // 10,000 cells of ten words.
  for (std::uint32_t r = 0; r < 10000; ++r) {
    std::string text;
    // The starting word moves on by one each row: row 0 begins with "the quick", row 1 with "quick
    // brown" and ends with "the". Row 10 repeats row 0, so the sheet holds ten distinct texts.
    for (int i = 0; i < 10; ++i) text += std::string(words[(r + i) % 10]) + " ";
    sheet.set_cell(r, 0, Cell(Value::text(text)));
  }
  const RangeRef range(CellRef(0, 0), CellRef(9999, 0));
  for (auto _ : state) {
    auto r = sp::check(list, {}, sheet, range);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_SpellingCheck)->Unit(benchmark::kMillisecond);

}  // namespace
