// `fill::flash_fill`: finds the block of rows beside the anchor, learns a program from the
// rows that already have an output and fills the empty ones.
#include "fill/fill.h"
#include "plv_base/result.h"

namespace cellwright_engine::fill {

namespace {
// The downward scan stops this many rows past the block's first row.
constexpr std::uint32_t kMaxBlockRows = 1000000;
}  // namespace

plv_base::Result<std::size_t, EngineError> flash_fill(cmd::Ctx& ctx, std::size_t si,
                                                      std::uint32_t row, std::uint32_t col) {
  const cmd::Sheet* sheet = ctx.workbook.sheet(si);
  if (sheet == nullptr || col == 0) return std::size_t{0};
  const std::uint32_t in = col - 1;
  std::uint32_t first = row;
  while (first > 0 && !sheet->value(first - 1, in).is_empty()) --first;
  std::uint32_t last = row;
  while (last < cellwright_core::addr::kMaxRow && !sheet->value(last + 1, in).is_empty() &&
         last - first < kMaxBlockRows)
    ++last;

  std::vector<std::pair<std::string, std::string>> examples;
  std::vector<std::pair<std::uint32_t, std::string>> targets;
  for (std::uint32_t r = first; r <= last; ++r) {
    const Value out = sheet->value(r, col);
    std::string input = sheet->value(r, in).display();
    if (!out.is_empty()) {
      examples.emplace_back(std::move(input), out.display());
    } else {
      targets.emplace_back(r, std::move(input));
    }
  }
  if (examples.empty() || targets.empty()) return std::size_t{0};
  const auto prog = learn(examples);
  if (!prog) return std::size_t{0};

  const auto style = sheet->style_id(first, col);
  std::vector<std::pair<std::uint32_t, std::string>> writes;
  for (auto& [r, input] : targets) {
    if (auto text = prog->apply(input)) writes.emplace_back(r, std::move(*text));
  }
  if (writes.empty()) return std::size_t{0};
  auto s = ctx.sheet_mut(si);
  if (auto* e = std::get_if<EngineError>(&s)) return *e;
  cmd::Sheet& outs = *std::get<cmd::Sheet*>(s);
  for (auto& [r, text] : writes) {
    outs.set_cell(r, col, cellwright_model::cell::Cell(Value::text(std::move(text)), {}, style));
    ctx.changed.push_back(cmd::Changed{si, r, col});
  }
  return writes.size();
}

}  // namespace cellwright_engine::fill
