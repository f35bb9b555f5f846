// Cell input, the clipboard forms and paste at their sizes: typed input of mixed kinds, an
// external paste of 100,000 lines of 10 fields, the text and HTML forms at their limits, the
// HTML reader at 16 MiB and one edit with and without 1,000 tables to keep in step.
#include <benchmark/benchmark.h>

#include <string>

#include "cellwright_engine/clip_html.h"
#include "cellwright_engine/session.h"
#include "cellwright_formula/model_syntax.h"
#include "cmd/edit/edit.h"

namespace {

using cellwright_core::value::Value;
using cellwright_engine::DocState;
using cellwright_engine::Session;
using cellwright_model::workbook::Workbook;

void BM_InputToCellMixed(benchmark::State& state) {
  cellwright_formula::install_model_syntax();
  Workbook wb;
  // Covers numbers, percent, currency, dates, times, a fraction, a boolean, an error, plain text
  // and formulas, one of them without its closing parenthesis. The loop cycles through the 14
  // inputs, so the reported time is an average over the mix, and adding or dropping one shifts it.
  const char* inputs[] = {"12",       "-3.5",     "1,234.50", "12%",         "$5",
                          "3/14/2024", "9:30 pm", "1 1/2",    "=SUM(A1:B2)", "plain text",
                          "TRUE",     "#N/A",     "=IF(A1>0,B1,C1", "2024-03-14 10:00"};
  std::size_t i = 0;
  for (auto _ : state) {
    auto r = cellwright_engine::cmd::edit::input_to_cell(inputs[i++ % std::size(inputs)], 0, 0, 0,
                                                         wb);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InputToCellMixed);

std::string paste_text(int lines, int fields) {
  std::string t;
  for (int r = 0; r < lines; ++r) {
    for (int c = 0; c < fields; ++c) {
      if (c) t.push_back('\t');
      switch (c % 4) {
        case 0: t += std::to_string(r * 10 + c); break;
        case 1: t += "name " + std::to_string(r); break;
        case 2: t += std::to_string(r % 97) + ".25"; break;
        default: t += "3/14/2024"; break;
      }
    }
    t.push_back('\n');
  }
  return t;
}

void BM_ExternalPaste100kLines(benchmark::State& state) {
  const std::string text = paste_text(100000, 10);
  cellwright_engine::cmd::Json p = cellwright_engine::cmd::Json::object();
  p["at"] = "A1";
  p["text"] = text;
  // The text is built and encoded as JSON once, before the loop, so neither cost enters the
  // measurement.
  const std::string params = p.dump();
  for (auto _ : state) {
    // Each iteration pastes into a new workbook, since a second paste into the same one would
    // overwrite filled cells; the clock stops while that workbook is made.
    state.PauseTiming();
    Session s;
    s.new_workbook();
    state.ResumeTiming();
    auto r = s.execute("edit.paste", params);
    // Success is the JsonText alternative of the result. Anything else marks the run as failed, so
    // the time of a refused paste isn't taken for a paste.
    if (!std::holds_alternative<cellwright_engine::JsonText>(r)) state.SkipWithError("paste failed");
  }
  // 100,000 lines of 10 fields make 1,000,000 cells per iteration; keep this in step with the
  // arguments of paste_text.
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_ExternalPaste100kLines)->Unit(benchmark::kMillisecond);

// A sheet with `rows` x `cols` numbers (and every tenth cell a text).
void fill(Session& s, std::uint32_t rows, std::uint32_t cols) {
  // Fills a copy and swaps it in at the end, so the workbook the document held before is left
  // unchanged.
  auto wb = std::make_shared<Workbook>(*s.active_doc()->workbook);
  auto* sh = wb->sheet_mut(0);
  for (std::uint32_t r = 0; r < rows; ++r)
    for (std::uint32_t c = 0; c < cols; ++c)
      if ((r + c) % 10 == 0) {
        // Texts lie on diagonals where row + column is a multiple of 10: (3,7) holds "t3", while
        // (3,0) holds the number 1.5.
        std::string t = std::to_string(r);
        t.insert(t.begin(), 't');
        sh->set_value(r, c, Value::text(std::move(t)));
      } else {
        sh->set_value(r, c, Value::number(r * 0.5 + c));
      }
  s.active_doc()->workbook = wb;
}

void BM_CopyTextAtLimit(benchmark::State& state) {
  Session s;
  s.new_workbook();
  fill(s, 2000, 1000);  // 2,000,000 cells, the most the text form holds whole
  for (auto _ : state) {
    // ALL is column 1,000, so the range covers just what fill() wrote; the fill size, this range
    // and the item count must change together.
    auto r = s.execute("edit.copy", R"({"range":"A1:ALL2000"})");
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * 2000000);
}
BENCHMARK(BM_CopyTextAtLimit)->Unit(benchmark::kMillisecond);

void BM_CopyHtmlAtLimit(benchmark::State& state) {
  Session s;
  s.new_workbook();
  fill(s, 1000, 10);  // 10,000 cells, the most the HTML form holds
  for (auto _ : state) {
    // J is the tenth column, so this is 1,000 x 10 cells, again tied to fill() and to the item
    // count below.
    auto r = s.execute("edit.copy", R"({"range":"A1:J1000","html":true})");
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_CopyHtmlAtLimit)->Unit(benchmark::kMillisecond);

void BM_HtmlReader16MiB(benchmark::State& state) {
  std::string html = "<table>";
  // Stops 200 bytes short of the limit because the size is checked before a row is added: the last
  // row, about 100 bytes, and the closing tag must still fit. Each row carries a number both as an
  // attribute and as text, and named and numeric entities to decode.
  for (int r = 0; html.size() < cellwright_engine::clip_html::kMaxHtmlBytes - 200; ++r) {
    html += "<tr><td x:num=\"" + std::to_string(r) + ".5\">" + std::to_string(r) +
            ".50</td><td class=\"x\">caf&eacute; &amp; &#233;t&eacute;</td></tr>";
  }
  html += "</table>";
  for (auto _ : state) {
    auto rows = cellwright_engine::clip_html::table_cells(html);
    benchmark::DoNotOptimize(rows);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(html.size()));
}
BENCHMARK(BM_HtmlReader16MiB)->Unit(benchmark::kMillisecond);

// One cell edited in a workbook holding `tables` tables (the header hook runs after it).
void BM_EditWithTables(benchmark::State& state) {
  Session s;
  s.new_workbook();
  auto wb = std::make_shared<Workbook>(*s.active_doc()->workbook);
  auto* sh = wb->sheet_mut(0);
  for (int t = 0; t < state.range(0); ++t) {
    cellwright_model::features::Table table;
    table.id = static_cast<std::uint32_t>(t + 1);
    table.name = "T" + std::to_string(t);
    // Tables are stacked four rows apart and take three, leaving one free row between them: table
    // 1 covers A5:B7 and table 2 starts at row 9.
    const auto row = static_cast<std::uint32_t>(t * 4);
    table.range = {{row, 0}, {row + 2, 1}};
    table.header_row = true;
    table.columns = {"A", "B"};
    // The header cells repeat the names in table.columns, so each table starts in step with its
    // sheet.
    sh->set_value(row, 0, Value::text("A"));
    sh->set_value(row, 1, Value::text("B"));
    sh->tables.push_back(table);
  }
  s.active_doc()->workbook = wb;
  // The workbook was replaced directly, not by a command, so the calculation state is rebuilt from
  // it before timing starts.
  s.active_doc()->calc.rebuild(*wb);
  int i = 0;
  for (auto _ : state) {
    // The counter gives the cell a new input each time, so no edit repeats the previous value. Z1
    // lies outside the tables, which occupy columns A and B.
    const std::string p = R"({"cell":"Z1","input":")" + std::to_string(i++) + "\"}";
    auto r = s.execute("cell.set", p);
    benchmark::DoNotOptimize(r);
  }
}
// The run with no tables is the baseline; the difference between the two is what 1,000 tables add
// to one edit.
BENCHMARK(BM_EditWithTables)->Arg(0)->Arg(1000);

}  // namespace
